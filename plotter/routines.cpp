#include "plotter/routines.h"

#include "plotter/plot_engine.h"

namespace lkrn_plotter {

void Install_Plotter_Routines() {
    // One line a routine, as its part lands: Routines.Open_Data_Files = &Open_Data_Files;
    Routines.plot_graph2d = &plot_graph2d;
}

} // namespace lkrn_plotter
