#include "plotter/detector/detector_mode.h"
#include "plotter/program/detector_pictures.h"
#include "plotter/window/curvista_main.h"
#include "plotter/window/win_root.h"

int main(int argc, char **argv) {
    // The 2D-detector mode lies above the plotter's library, so the program hands it over.
    lkrn_plotter::Detector_Mode_Hook = &lkrn_plotter::detector::Graphics_2D_Mode;
    lkrn_plotter::Detector_Pictures = &lkrn_plotter::Detector_Mode_Pictures;
    return lkrn_plotter::curvista2006_main(argc, argv);
}
