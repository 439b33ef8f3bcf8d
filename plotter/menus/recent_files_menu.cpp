/*
 * Rewrites the menu's recent-file items from the configuration's list, numbering them from 1 and
 * disabling those that hold no file.
 */
#include "plotter/menus/recent_files_menu.h"

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/state/plot_config.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

void Update_Recent_Files_Menu() {
    const auto &c = Plot_Config;
    for (int k = 0; k < Recent_Entries; ++k) {
        const std::string number = lkrn_runtime::int_text(k + 1) + ". ";
        // A lone "-" marks a free slot, whose item stays visible but cannot be chosen.
        if (c.RecentFiles[k] == "-") {
            w::WMenuSetString(Recent_Items[k], number + "<Empty>");
            w::WMenuSetState(Recent_Items[k], w::ItemEnabled, 0);
        } else {
            w::WMenuSetString(Recent_Items[k], number + lkrn_text::fit(c.RecentFiles[k], 200));
            w::WMenuSetState(Recent_Items[k], w::ItemEnabled, 1);
        }
    }
}

} // namespace lkrn_plotter
