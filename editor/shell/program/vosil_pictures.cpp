// Writes pictures of vosil's main window for review by eye (scripts/screenshots), once the
// command line's file is loaded.
// Usage: vosil_pictures FOLDER ARGUMENTS-OF-VOSIL...
#include <string>
#include <vector>

#include "editor/shell/vosil_main.h"
#include "gui-kit/kit_app.h"

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argc, argv] {
        const std::string folder = argv[1];
        const std::vector<std::string> args(argv + 2, argv + argc);
        int written = 0;
        lkrn_vosil::detail::Start_Hook = [&] {
            lkrn_gui_kit::kit_update_windows();
            written += lkrn_gui_kit::save_window_pictures(folder, args.empty() ? "vosil-empty"
                                                                                : "vosil-" + args[0]);
            return true;
        };
        const int status = lkrn_vosil::vosil_main(args);
        return status != 0 ? status : (written > 0 ? 0 : 1);
    });
}
