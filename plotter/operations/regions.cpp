/*
 * Edits the excluded-region arrays of one profile in place; the first nexcl entries are the live
 * ones.
 */
#include "plotter/operations/regions.h"

#include "library/runtime/format.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace rt = lkrn_runtime;

namespace {

void clear_regions(Profile_Info &info) {
    info.nexcl = 0;
    info.excl_low.fill(0);
    info.excl_high.fill(0);
}

} // namespace

std::string Excluded_Region_Text(int j, float lo, float hi) {
    return rt::write_fmt("(a,i2,a,f12.4,a,f12.4)", {"(", j, ")", lo, " /", hi});
}

void Delete_Excluded_Region(int p, int r) {
    auto &info = Profile_List.ProfileInfos[p - 1];
    if (r == 0) {
        clear_regions(info);
        return;
    }
    if (r < 1 || r > info.nexcl)
        return;
    // With nexcl 3 and r 1, regions 2 and 3 move to places 1 and 2; the old third entry stays in
    // the arrays, past the count.
    for (int k = r; k < info.nexcl; ++k) {
        info.excl_low[k - 1] = info.excl_low[k];
        info.excl_high[k - 1] = info.excl_high[k];
    }
    --info.nexcl;
}

} // namespace lkrn_plotter
