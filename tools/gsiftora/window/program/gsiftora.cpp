// gsiftora: the window front end of the single-crystal data-reduction program siftora.
#include "tools/gsiftora/window/gsiftora.h"
#include "gui-kit/kit_app.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::kit_main(argc, argv, [] { return lkrn_gsiftora::gsiftora_main(); });
}
