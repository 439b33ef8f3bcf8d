// Powdraw: the powder pattern calculator.
#include "gui-kit/kit_app.h"
#include "tools/powdraw/window/powdraw_window.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::kit_main(argc, argv, [] { return lkrn_powdraw_window::powdraw_main(); });
}
