// The static per-pattern tables are those of the model's registry, moved in
// its order (the point counts last); the work arrays follow through the
// pattern-array shrinking.
#include "engine/resize/delete_pattern.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/table_registry.h"
#include "engine/resize/resize.h"
#include "library/runtime/format.h"

namespace lkrn_delete_pattern {

void Delete_Pattern(int n) {
    const int npatt = std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, 80);
    if (n < 1 || n > npatt) {
        lkrn_front_end::Write_Message(" => Error deleting the Pattern. There is no Pattern#" +
                                      lkrn_runtime::int_text(n));
        return;
    }
    // Entry NPATT keeps its values until the caller's next pattern fills it.
    const auto q = static_cast<std::size_t>(n);
    const auto count = static_cast<std::size_t>(npatt - n);
    for (const auto &table : lkrn_table_registry::Pattern_Tables())
        table.move(q - 1, q, count);
    lkrn_resize::Decrease_Number_Patterns(n);
}

} // namespace lkrn_delete_pattern
