// The message loop of the plotter's semi-modeless dialogs.
#pragma once

#include "gui-kit/winteracter.h"
#include "plotter/drawing/plot_canvas.h"

namespace lkrn_plotter::detail {

// The next message of dialog `dialog`; while it is open the main window may be exposed, and
// is repainted from its bitmap here; messages of other windows are passed over.
inline void wait_dialog_message(int dialog, int &itype, lkrn_winteracter::Win_Message &m) {
    for (;;) {
        lkrn_winteracter::WMessage(itype, m);
        if (m.win == 0 && itype == lkrn_winteracter::Expose) {
            Plot_Refresh();
            continue;
        }
        if (m.win == dialog)
            return;
    }
}

} // namespace lkrn_plotter::detail
