// Fast Fourier transforms: the one-dimensional power-of-two transform with the
// convolutions of peak functions built on it, the packed real transform of the
// filters, the mixed-radix transform of flat arrays of one to seven dimensions,
// and the in-place three-dimensional power-of-two transform of density maps.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lkrn_fft {

using Complex = std::complex<float>;

// A peak function of an abscissa and its parameter vector.
using Peak_Function = std::function<float(float x, std::span<const float> p)>;

struct Sample_Interval {
    int npts = 0; // a power of two from 2 to 2^20
    float xmin = 0.0f;
    float xmax = 0.0f;
};

// Status values of the convolutions and of the mixed-radix layers.
inline constexpr int FFT_OK = 0;
inline constexpr int FFT_ALLOCATION_FAILED = 1; // work arrays could not be had
inline constexpr int FFT_BAD_ARGUMENTS = 2;     // lengths, extents or dimension list invalid
inline constexpr int FFT_ZERO_AREA = 3;         // the convolution cannot be normalised

// Power-of-two transform and convolutions: fft.cpp ------------------------------

// In-place transform of a vector whose length is 2^l, l = 1..20; mode "INV"
// (trailing blanks ignored, case significant) for the inverse, scaled by 1/N.
// Any other length leaves the array untouched and sets err (when given) to 1.
void Fft_Pow2_Sub(std::span<Complex> array, std::optional<std::string_view> mode = std::nullopt,
                  int *err = nullptr);
// The same on a copy; an invalid length returns the argument unchanged.
std::vector<Complex> Fft_Pow2(std::span<const Complex> array,
                              std::optional<std::string_view> mode = std::nullopt,
                              int *err = nullptr);

// Convolution of f and g sampled on the interval, normalised to unit area.
// An invalid npts gives an empty result; a zero or non-finite area gives zeros.
std::vector<float> Convolve_Functions(const Peak_Function &f, std::span<const float> pf,
                                      const Peak_Function &g, std::span<const float> pg,
                                      const Sample_Interval &interval, int *status = nullptr);
// Convolution on [-pf(1)*wd, +pf(1)*wd], resampled onto npts points.
std::vector<float> Convolve_Peaks(const Peak_Function &f, std::span<const float> pf,
                                  const Peak_Function &g, std::span<const float> pg, float wd,
                                  int npts, int *status = nullptr);

// Mixed-radix transforms: fft_mixed_radix.cpp (function forms inline) ------------

// Unscaled transform of the dimension of extent n (elements nspan/n apart) of a
// flat array of ntot values; exponent sign + when inv. stat receives 0, or
// FFT_ALLOCATION_FAILED (the data then stay untransformed) or FFT_BAD_ARGUMENTS.
void Fft_Mixed_Radix(std::span<Complex> array, int ntot, int n, int nspan, bool inv,
                     int *stat = nullptr);

// Unitary transform (scale 1/sqrt of the product of the transformed extents) of
// the dimensions named in dim (1-based, in order; all when absent) of a flat
// array, first index fastest. Invalid extents or entries leave the array
// unchanged with stat = FFT_BAD_ARGUMENTS.
void Fft_Nd_Driver(std::span<Complex> array, std::span<const int> dims,
                   std::optional<std::span<const int>> dim = std::nullopt,
                   std::optional<bool> inv = std::nullopt, int *stat = nullptr);

namespace detail {
template <std::size_t R>
std::vector<Complex> fft_nd_copy(std::span<const Complex> array, const std::array<int, R> &dims,
                                 std::optional<std::span<const int>> dim, std::optional<bool> inv,
                                 int *stat) {
    std::vector<Complex> work(array.begin(), array.end());
    int st = FFT_OK;
    Fft_Nd_Driver(work, dims, dim, inv, &st);
    if (st != FFT_OK)
        work.assign(array.begin(), array.end()); // never hand back scaled, untransformed data
    if (stat)
        *stat = st;
    return work;
}
} // namespace detail

// Function forms: the transform of a flat array of the given extents; array is
// unchanged. On failure the result is a copy of array and stat is non-zero.
inline std::vector<Complex> Fft_1D(std::span<const Complex> array,
                                   std::optional<std::span<const int>> dim = std::nullopt,
                                   std::optional<bool> inv = std::nullopt, int *stat = nullptr) {
    return detail::fft_nd_copy<1>(array, {static_cast<int>(array.size())}, dim, inv, stat);
}
inline std::vector<Complex> Fft_2D(std::span<const Complex> array, const std::array<int, 2> &dims,
                                   std::optional<std::span<const int>> dim = std::nullopt,
                                   std::optional<bool> inv = std::nullopt, int *stat = nullptr) {
    return detail::fft_nd_copy<2>(array, dims, dim, inv, stat);
}
inline std::vector<Complex> Fft_3D(std::span<const Complex> array, const std::array<int, 3> &dims,
                                   std::optional<std::span<const int>> dim = std::nullopt,
                                   std::optional<bool> inv = std::nullopt, int *stat = nullptr) {
    return detail::fft_nd_copy<3>(array, dims, dim, inv, stat);
}
inline std::vector<Complex> Fft_4D(std::span<const Complex> array, const std::array<int, 4> &dims,
                                   std::optional<std::span<const int>> dim = std::nullopt,
                                   std::optional<bool> inv = std::nullopt, int *stat = nullptr) {
    return detail::fft_nd_copy<4>(array, dims, dim, inv, stat);
}
inline std::vector<Complex> Fft_5D(std::span<const Complex> array, const std::array<int, 5> &dims,
                                   std::optional<std::span<const int>> dim = std::nullopt,
                                   std::optional<bool> inv = std::nullopt, int *stat = nullptr) {
    return detail::fft_nd_copy<5>(array, dims, dim, inv, stat);
}
inline std::vector<Complex> Fft_6D(std::span<const Complex> array, const std::array<int, 6> &dims,
                                   std::optional<std::span<const int>> dim = std::nullopt,
                                   std::optional<bool> inv = std::nullopt, int *stat = nullptr) {
    return detail::fft_nd_copy<6>(array, dims, dim, inv, stat);
}
inline std::vector<Complex> Fft_7D(std::span<const Complex> array, const std::array<int, 7> &dims,
                                   std::optional<std::span<const int>> dim = std::nullopt,
                                   std::optional<bool> inv = std::nullopt, int *stat = nullptr) {
    return detail::fft_nd_copy<7>(array, dims, dim, inv, stat);
}

// Packed real and radix-2 complex transforms: fft_real.cpp ------------------------

// data: nn complex values as (re, im) pairs, nn a power of two; the transform
// sum_j data_j exp(2 pi i isign j k / nn), unnormalised.
void Complex_Fft(std::span<float> data, int nn, int isign);

// n real values, n a power of two: isign 1 gives F_0, F_{n/2}, then Re, Im of
// F_1 .. F_{n/2-1} (kernel exp(+2 pi i j k / n)); isign -1 inverts that, giving
// n/2 times the values. Fewer than 2 values, or an array shorter than n, is left as is.
void Real_Fft(std::span<float> data, int n, int isign);

// Three-dimensional power-of-two transform: fft_3d_pow2.cpp -----------------------

// In-place transform of a flat n1 x n2 x n3 array (first index fastest), each
// extent 2^m with m = 3..20. direction +1: unscaled, positive exponent; -1:
// scaled by 1/N, negative exponent; 0: tables only. err = 1 for invalid
// extents (or an array of another size), 2 for another direction; the array
// is then unchanged.
void Fft_3D_Pow2(std::span<Complex> array, int n1, int n2, int n3, int direction, int &err);

} // namespace lkrn_fft
