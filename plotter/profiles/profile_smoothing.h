// Smoothing of the loaded profiles: the five-point smoothing of "Polynomial filtering" and
// the Fourier low-pass filter of "Fourier filtering", on the first profile (in place or on a
// new copy) or on all of them, chosen in dialog 140; the Fourier command can also write the
// raw-to-smoothed ratios as an efficiency file.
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

// "Polynomial filtering" and "Fourier filtering"; they report their errors themselves.
void Smooth_Profiles();
void Fourier_Filter_Profiles();
void Register_Smoothing_Resources();

} // namespace lkrn_plotter
