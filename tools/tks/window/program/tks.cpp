/*
 * Passes the command line to tks_main and returns its result.
 */
#include "tools/tks/window/tks.h"

int main(int argc, char **argv) {
    return lkrn_tks::tks_main(argc, argv);
}
