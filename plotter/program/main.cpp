#include "plotter/curvista_main.h"

int main(int argc, char **argv) {
    return lkrn_plotter::curvista2006_main(argc, argv);
}
