// The two smoothings of a profile's intensities: the five-point polynomial filter and the
// Fourier low-pass filter.
#pragma once

#include <span>

namespace lkrn_plotter {

// Five-point smoothing of y in place; the two end points on each side stay, and so does
// an array of fewer than 5 values.
void Smooth_5_Points(std::span<float> y);
// Low-pass filter of y(1..n) with a window of pts points: zero padding to a power of two,
// no trend removed, gain 1 at zero frequency; the two end values copy their neighbours.
// Fewer than two points are left as they are.
void Fourier_Smooth(std::span<float> y, int n, float pts);

} // namespace lkrn_plotter
