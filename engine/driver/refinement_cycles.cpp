// Not built yet: a clear stop.
#include "engine/driver/refinement_cycles.h"

#include "engine/front_end/front_end.h"

namespace lkrn_refinement_cycles {

void Refinement_Cycles(int &, int) {
    lkrn_front_end::Stop_Warning(" => The refinement cycles are not built yet", 1);
}

} // namespace lkrn_refinement_cycles
