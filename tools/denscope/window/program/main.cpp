/*
 * Passes the command line to denscope_main and returns its exit status.
 */
#include "tools/denscope/window/denscope_window.h"

int main(int argc, char **argv) {
    return lkrn_denscope::denscope_main(argc, argv);
}
