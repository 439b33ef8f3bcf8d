// Writes pictures of absensor's window for review by eye (scripts/screenshots): the dialog
// after Browse has read the reflection file named, then with the ranking of the run.
// Usage: absensor_pictures FOLDER HKL-FILE
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/symmetry_tables/sym_table.h"
#include "tools/absensor/window/absensor_dialog.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::pictures_main(argc, argv, 2, [](const std::vector<std::string> &a) {
        namespace ad = lkrn_absensor_window;
        namespace w = lkrn_winteracter;
        auto press = [](int button) {
            w::Win_Message m;
            m.value1 = button;
            ad::Absensor_Handle(w::PushButton, m);
        };
        lkrn_gui_kit::answer_for_pictures({a[1]});
        if (!ad::Absensor_Start({}))
            return 1;
        press(ad::F_Browse);
        int written = lkrn_gui_kit::save_window_pictures(a[0], "absensor-main");
        press(ad::F_Run);
        written += lkrn_gui_kit::save_window_pictures(a[0], "absensor-run");
        w::WDialogUnload(ad::Dialog_Main);
        lkrn_symmetry_tables::remove_spgr_info();
        return written >= 3 ? 0 : 1;
    });
}
