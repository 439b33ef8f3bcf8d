/*
 * Refines the background of one pattern by smoothing what the model leaves unexplained. The
 * residual is built in a buffer shared by all calls, emptied inside excluded regions, filtered in
 * place and added back to BK. As BK is both read and updated, each call continues from the result
 * of the one before.
 */
#include "engine/output/background_fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/excluded_points.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/output/fourier_filter.h"

namespace lkrn_background_fourier_filter {

namespace {

namespace t = lkrn_engine_tables;

// Kept for the run: the residual of the largest pattern so far.
std::vector<float> work;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int nint(float x) {
    return static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f);
}

} // namespace

void Background_Fourier_Filter(int pattern, int n) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const std::size_t len = static_cast<std::size_t>(std::max({n, npts, 0}));
    // The buffer only grows, so a smaller pattern reuses it. Its first len values are cleared each
    // time, or the tail of an earlier pattern would enter the transform.
    if (work.size() < len)
        work.resize(len);
    std::fill(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(len), 0.0f);
    for (int i = 0; i < npts; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        work[k] = pa.Y(k, q) - pa.YC(k, q) - pa.BK(k, q);
    }

    // Excluded regions: no residual, every region whatever the order of the list.
    const int nex = std::clamp(t::Nex[q], 0, t::Max_Excluded_Regions);
    for (int e = 0; e < nex; ++e) {
        const std::size_t ei = static_cast<std::size_t>(e);
        const auto span = lkrn_excluded_points::Excluded_Points(
            pattern, npts, t::Excluded_Low[q][ei], t::Excluded_High[q][ei]);
        // Points are numbered from 1 with both ends included; a span whose last lies below its
        // first clears nothing.
        for (int i = span.first; i <= span.last; ++i)
            work[static_cast<std::size_t>(i - 1)] = 0.0f;
    }

    const float window = t::Fourier_Window[q];
    // With 1000 points and a window of 10 the filter needs 2020 values, rounded up to 2048, and
    // the work length is 4040. The factor 4 leaves room for that rounding, which can almost double
    // the length.
    lkrn_fourier_filter::Fourier_Filter_Background(std::span<float>(work.data(), len), 2 * npts,
                                                   window, 4 * (nint(window) + npts), n);
    for (int i = 0; i < npts; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        pa.BK(k, q) += 2.0f * work[k];
    }
}

} // namespace lkrn_background_fourier_filter
