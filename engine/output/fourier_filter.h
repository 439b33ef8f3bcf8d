// Low-pass Fourier smoothing of a sampled curve, in place: zero padding to a
// power of two, real FFT, a window falling off with the square of the
// frequency, inverse real FFT. The background filter of the profile code uses it.
#pragma once

#include <span>

namespace lkrn_fourier_filter {

// Smooths y in place: n values count as data, pts is the window width in
// points, L the capacity of y (extra is not used). The first m/2 values come
// back as half the smoothed curve, m the padded length. A padded length above
// L stops the run with "=> Too many points for Fourier filtering!".
void Fourier_Filter_Background(std::span<float> y, int n, float pts, int extra, int L);

// data: nn complex values as (re, im) pairs, nn a power of two; the transform
// sum_j data_j exp(2 pi i isign j k / nn), unnormalised.
void Complex_Fft(std::span<float> data, int nn, int isign);

// n real values, n a power of two: isign 1 gives F_0, F_{n/2}, then Re, Im of
// F_1 .. F_{n/2-1}; isign -1 inverts that, giving n/2 times the values.
void Real_Fft(std::span<float> data, int n, int isign);

} // namespace lkrn_fourier_filter
