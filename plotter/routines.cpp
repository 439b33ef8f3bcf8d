#include "plotter/routines.h"

namespace lkrn_plotter {

void Install_Plotter_Routines() {
    // One line a routine, as its part lands: Routines.Open_Data_Files = &Open_Data_Files;
}

} // namespace lkrn_plotter
