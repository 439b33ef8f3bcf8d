// Not built yet: a clear stop.
#include "engine/driver/sequential.h"

#include "engine/front_end/front_end.h"

namespace lkrn_sequential {

void Sequential_Refinement(std::string_view) {
    lkrn_front_end::Stop_Warning(" => The sequential mode is not built yet", 1);
}

} // namespace lkrn_sequential
