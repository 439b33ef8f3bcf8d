// Float kernels of the structure-factor loops: sine and cosine of 2 pi u and
// exp, branch-free so that one instruction stream serves a vector of atoms.
// The compilers' vector extension keeps them portable (SSE2 on x86-64, NEON
// on ARM); they are written for any vector width, four lanes here and eight
// in the kernels that nuclear_wide.cpp compiles for AVX2, and give the same
// bits in every lane whatever the width (but for the sign of a zero, see
// round_near). Accuracy: within 2 ulp of the float functions over the ranges
// the sums use.
#pragma once

#include <cstring>

namespace lkrn_structure_factors::detail {

typedef float vf __attribute__((vector_size(16)));
typedef int vi __attribute__((vector_size(16)));

inline constexpr int Lanes = 4;

// The integer vector of a float vector's width (what a comparison gives).
template <class V> using lane_ints = decltype(V{} < V{});

// All of them always inlined: an out-of-line copy made in the AVX2 unit must
// never stand in for the one the four-lane code calls.

[[gnu::always_inline]] inline vf splat(float x) {
    return vf{x, x, x, x};
}

template <class V = vf> [[gnu::always_inline]] inline V load(const float *p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V> [[gnu::always_inline]] inline void store(float *p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// Nearest integer for |x| < 2^22 (ties to even), through the float grid at 1.5 * 2^23.
// Eight lanes with AVX round in one instruction (to nearest, no exceptions):
// the same value, though -0 where the grid gives +0 (x in (-0.5, 0]); that
// zero's sign reaches no sum, each starting at +0.
template <class V> [[gnu::always_inline]] inline V round_near(V x) {
#if defined(__AVX__)
    if constexpr (sizeof(V) == 32)
        return __builtin_ia32_roundps256(x, 8);
#endif
    return (x + 12582912.0f) - 12582912.0f;
}

// A cast between vector types of one size reinterprets the bits (GCC and Clang).
template <class V> [[gnu::always_inline]] inline lane_ints<V> bits(V x) {
    return (lane_ints<V>)x;
}
template <class V> [[gnu::always_inline]] inline V floats(lane_ints<V> x) {
    return (V)x;
}

template <class V> [[gnu::always_inline]] inline V vabs(V x) {
    return floats<V>(bits(x) & 0x7fffffff);
}

// s = sin(2 pi u), c = cos(2 pi u). u is reduced to [-1/8, 1/8] around the
// nearest quarter turn j; the quadrant is applied through cos(j pi/2) = 1 - |j|
// and sin(j pi/2) = j (2 - |j|) for j in -2..2, exact in float.
template <class V> [[gnu::always_inline]] inline void sincos_turns(V u, V &s, V &c) {
    const V r = u - round_near(u); // [-0.5, 0.5]
    const V j = round_near(r * 4.0f);
    const V y = r - j * 0.25f;
    // y is exact; the product with 2 pi is the reduced argument's one rounding.
    const V t = y * 6.28318548f;
    const V t2 = t * t;
    const V sp = t + t * t2 *
                         (-1.66666672e-1f +
                          t2 * (8.33333377e-3f + t2 * (-1.98412701e-4f + t2 * 2.75573143e-6f)));
    const V cp =
        1.0f + t2 * (-0.5f + t2 * (4.16666679e-2f + t2 * (-1.38888892e-3f + t2 * 2.48015876e-5f)));
    const V aj = vabs(j);
    const V cq = 1.0f - aj;
    const V sq = j * (2.0f - aj);
    s = sp * cq + cp * sq;
    c = cp * cq - sp * sq;
}

// Lanes of a where the mask is set, of b elsewhere.
template <class V> [[gnu::always_inline]] inline V select(lane_ints<V> mask, V a, V b) {
    return floats<V>((mask & bits(a)) | (~mask & bits(b)));
}

// exp(x) for x in [-87, 88]; below -87 the result flushes to 0.
template <class V> [[gnu::always_inline]] inline V vexp(V x) {
    const V zero{};
    const lane_ints<V> under = x < -87.0f;
    x = select<V>(under, zero - 87.0f, x);
    x = select<V>(x > 88.0f, zero + 88.0f, x);
    const V n = round_near(x * 1.44269504f);
    const V r = (x - n * 0.693145752f) - n * 1.42860677e-6f;
    const V p =
        1.0f +
        r * (1.0f +
             r * (0.5f + r * (1.66666672e-1f +
                              r * (4.16666418e-2f + r * (8.33336636e-3f + r * 1.38877297e-3f)))));
    const lane_ints<V> e = (__builtin_convertvector(n, lane_ints<V>) + 127) << 23;
    const V res = p * floats<V>(e);
    return select<V>(under, zero, res);
}

// Whether the processor has AVX2 (nuclear.cpp, a unit built for any x86-64, so
// that the asking runs no AVX2 instruction); false off x86. Also asked while
// the program's statics are made, before the processor's features were read.
bool processor_has_avx2();

} // namespace lkrn_structure_factors::detail
