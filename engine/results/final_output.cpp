// Not built yet: a clear stop.
#include "engine/results/final_output.h"

#include "engine/front_end/front_end.h"

namespace lkrn_final_output {

void Final_Output(int) {
    lkrn_front_end::Stop_Warning(" => The final output is not built yet: nothing is written back",
                                 1);
}

} // namespace lkrn_final_output
