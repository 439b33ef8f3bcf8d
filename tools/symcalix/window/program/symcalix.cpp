// Symcalix: the symmetry-operations calculator.
#include "gui-kit/kit_app.h"
#include "tools/symcalix/window/symcalix_window.h"

// Runs symcalix_main under kit_main, whose result becomes the exit status of the program.
int main(int argc, char **argv) {
    return lkrn_gui_kit::kit_main(argc, argv, [] { return lkrn_symcalix::symcalix_main(); });
}
