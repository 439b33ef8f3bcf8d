/*
 * Hands the command line to the probe and returns its status.
 */
#include "gui-kit/probe/probe.h"

int main(int argc, char **argv) {
    return lkrn_kit_probe::Probe_Main(argc, argv);
}
