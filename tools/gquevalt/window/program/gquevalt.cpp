// gquevalt: the window front end of the bond-valence program quevalt.
#include "tools/gquevalt/window/gquevalt.h"
#include "gui-kit/kit_app.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::kit_main(argc, argv, [] { return lkrn_gquevalt::gquevalt_main(); });
}
