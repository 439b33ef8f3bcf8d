// absensor: the space-group check.
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "tools/absensor/window/absensor_dialog.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::kit_main(argc, argv, [argc, argv] {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return lkrn_absensor_window::absensor_main(args);
    });
}
