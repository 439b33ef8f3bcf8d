/*
 * Starts the studio window program and passes on its exit code.
 */
#include "tools/ks_studio/window/studio_window.h"

int main(int argc, char **argv) {
    return lkrn_ks_studio_window::ks_studio_main(argc, argv);
}
