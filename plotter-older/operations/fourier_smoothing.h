// The Fourier low-pass filter under the plotter's Fourier filtering (fourier_smoothing.cpp). Its
// transforms are the foundation's Complex_Fft and Real_Fft (sign +1 forward, real32 data,
// half-length packed spectrum).
#pragma once

#include <span>

namespace curvista_operations {

// Filters y(1 .. n), padded with zeros to m, the first power of two not below n + 2 pts, by a
// real transform of the first m / 2 values; the result is at half scale. Returns m; when m
// exceeds mmax the message is shown and y is left as it was.
int smooft(std::span<float> y, int n, float pts, int mmax);

} // namespace curvista_operations
