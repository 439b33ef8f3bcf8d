// The background of a pattern found by Fourier filtering: after a cycle the
// residual Y - YC - BK (zero inside excluded regions) is smoothed and twice the
// result is added to BK.
#pragma once

namespace lkrn_background_fourier_filter {

// Pattern q (1-based), n the work length the caller gives the filter,
// 4 (NPTS + nint(window)). Stops the run when the filter needs more.
void Background_Fourier_Filter(int pattern, int n);

} // namespace lkrn_background_fourier_filter
