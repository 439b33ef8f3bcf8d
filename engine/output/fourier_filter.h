// Low-pass Fourier smoothing of a sampled curve, in place: zero padding to a
// power of two, real FFT, a window falling off with the square of the
// frequency, inverse real FFT. The background filter of the profile code uses it.
#pragma once

#include <span>

#include "library/foundation/fft.h"

namespace lkrn_fourier_filter {

// Smooths y in place: n values count as data, pts is the window width in
// points, L the capacity of y (extra is not used). The first m/2 values come
// back as half the smoothed curve, m the padded length. A padded length above
// L stops the run with "=> Too many points for Fourier filtering!".
void Fourier_Filter_Background(std::span<float> y, int n, float pts, int extra, int L);

// The transforms the filter runs on live in the foundation.
using lkrn_fft::Complex_Fft;
using lkrn_fft::Real_Fft;

} // namespace lkrn_fourier_filter
