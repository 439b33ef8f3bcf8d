// supercell: supercells and propagation vectors from superstructure reflections, in a
// scroll window.
#include "gui-kit/kit_app.h"
#include "tools/supercell/window/supercell_window.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return lkrn_gui_kit::kit_main(argc, argv,
                                  [&] { return supercell_window::supercell_window_main(args); });
}
