// Not built yet: clear stops.
#include "engine/global_opt/global_searches.h"

#include "engine/front_end/front_end.h"

namespace lkrn_global_searches {

void Simulated_Annealing_Run(int, int) {
    lkrn_front_end::Stop_Warning(" => Simulated annealing is not built yet", 1);
}

void Monte_Carlo_Search(int) {
    lkrn_front_end::Stop_Warning(" => The Monte Carlo search is not built yet", 1);
}

} // namespace lkrn_global_searches
