// gorbisect: the window front end of the irreps program orbisect.
#include "tools/gorbisect/window/gorbisect.h"
#include "gui-kit/kit_app.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::kit_main(argc, argv, [] { return lkrn_gorbisect::gorbisect_main(); });
}
