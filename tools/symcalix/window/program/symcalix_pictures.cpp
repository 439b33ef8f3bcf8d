// Writes pictures of Symcalix's window for review by eye (scripts/screenshots): P n m a with
// its operators and symbols, its Wyckoff positions, and the metrics of a monoclinic cell.
// Usage: symcalix_pictures FOLDER
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/symcalix/window/symcalix_window.h"

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argv] {
        namespace sx = lkrn_symcalix;
        namespace w = lkrn_winteracter;
        const std::string folder = argv[1];
        int written = 0;
        auto picture = [&](const std::string &name) {
            lkrn_gui_kit::kit_update_windows();
            written += lkrn_gui_kit::save_window_pictures(folder, name);
        };
        sx::Open_Symcalix_Window();
        w::WDialogPutString(sx::F_Symbol, "P n m a");
        sx::Symmetry_Actions(sx::B_Go);
        sx::Symmetry_Actions(sx::B_Symbol_Operators);
        picture("symcalix-operators");
        sx::Symmetry_Actions(sx::B_Wyckoff);
        picture("symcalix-wyckoff");
        w::WDialogPutString(sx::F_Cell_Axes, "5.1 6.2 7.3");
        w::WDialogPutString(sx::F_Cell_Angles, "90 103.5 90");
        sx::Symmetry_Actions(sx::B_Metrics);
        picture("symcalix-metrics");
        w::WindowClose();
        return written == 3 ? 0 : 1;
    });
}
