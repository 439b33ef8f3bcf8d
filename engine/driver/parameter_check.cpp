#include "engine/driver/parameter_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_parameter_check {

void Stop_If_Not_Finite(int n, int cycle) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    const long last = std::min<long>(n, static_cast<long>(w.VALX.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const float v = w.VALX(static_cast<std::size_t>(i));
        if (std::isfinite(v))
            continue;
        const std::string name(static_cast<std::size_t>(i) <= w.NAMPAR.size()
                                   ? lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(i - 1)))
                                   : std::string_view());
        const std::string when = cycle == 0
                                     ? " at the start of the refinement"
                                     : lkrn_runtime::write_fmt("(a,i0)", {" after cycle ", cycle});
        const std::string text =
            lkrn_runtime::write_fmt("(a,i0,a,a,a,a)", {" => Parameter ", i, " (", name, ") is ",
                                                       std::isnan(v) ? "NaN" : "Infinity"}) +
            when;
        lkrn_runtime::write_record(lkrn_run_globals::Listing_Unit, text);
        lkrn_front_end::Write_Message(text);
        lkrn_front_end::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
    }
}

} // namespace lkrn_parameter_check
