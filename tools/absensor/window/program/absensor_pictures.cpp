// Writes pictures of absensor's window for review by eye (scripts/screenshots): the dialog
// after Browse has read the reflection file named, then with the ranking of the run.
// Usage: absensor_pictures FOLDER HKL-FILE
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/symmetry_tables/sym_table.h"
#include "tools/absensor/window/absensor_dialog.h"

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argv] {
        namespace ad = lkrn_absensor_window;
        namespace w = lkrn_winteracter;
        int written = 0;
        auto picture = [&](const std::string &name) {
            lkrn_gui_kit::kit_update_windows();
            written += lkrn_gui_kit::save_window_pictures(argv[1], name);
        };
        auto press = [](int button) {
            w::Win_Message m;
            m.value1 = button;
            ad::Absensor_Handle(w::PushButton, m);
        };
        lkrn_gui_kit::answer_for_pictures({argv[2]});
        if (!ad::Absensor_Start({}))
            return 1;
        press(ad::F_Browse);
        picture("absensor-main");
        press(ad::F_Run);
        picture("absensor-run");
        w::WDialogUnload(ad::Dialog_Main);
        lkrn_symmetry_tables::remove_spgr_info();
        return written >= 2 ? 0 : 1;
    });
}
