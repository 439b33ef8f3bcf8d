// vosil: the control-file editor.
#include <string>
#include <vector>

#include "editor/shell/vosil_main.h"
#include "gui-kit/kit_app.h"

// Runs the editor inside the GUI kit's start-up, passing it the command-line arguments without the
// program name.
int main(int argc, char **argv) {
    return lkrn_gui_kit::kit_main(argc, argv, [argc, argv] {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return lkrn_vosil::vosil_main(args);
    });
}
