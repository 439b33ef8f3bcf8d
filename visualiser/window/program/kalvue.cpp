/*
 * Passes the command line to kalvue_main and returns its result.
 */
#include "visualiser/window/kalvue_window.h"

int main(int argc, char **argv) {
    return lkrn_kalvue::kalvue_main(argc, argv);
}
