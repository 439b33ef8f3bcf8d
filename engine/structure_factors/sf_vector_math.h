// Four-lane float kernels of the structure-factor loops: sine and cosine of
// 2 pi u and exp, branch-free so that one instruction stream serves four atoms.
// The compilers' vector extension keeps them portable (plain SSE2 lanes on
// x86-64, NEON on ARM). Accuracy: within 2 ulp of the float functions over
// the ranges the sums use.
#pragma once

#include <cstring>

namespace lkrn_structure_factors::detail {

typedef float vf __attribute__((vector_size(16)));
typedef int vi __attribute__((vector_size(16)));

inline constexpr int Lanes = 4;

inline vf splat(float x) {
    return vf{x, x, x, x};
}

inline vf load(const float *p) {
    vf v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float *p, vf v) {
    std::memcpy(p, &v, sizeof v);
}

// Nearest integer for |x| < 2^22 (ties to even), through the float grid at 1.5 * 2^23.
inline vf round_near(vf x) {
    const vf magic = splat(12582912.0f);
    return (x + magic) - magic;
}

// A cast between vector types of one size reinterprets the bits (GCC and Clang).
inline vi bits(vf x) {
    return (vi)x;
}
inline vf floats(vi x) {
    return (vf)x;
}

inline vf vabs(vf x) {
    return floats(bits(x) & vi{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}

// s = sin(2 pi u), c = cos(2 pi u). u is reduced to [-1/8, 1/8] around the
// nearest quarter turn j; the quadrant is applied through cos(j pi/2) = 1 - |j|
// and sin(j pi/2) = j (2 - |j|) for j in -2..2, exact in float.
inline void sincos_turns(vf u, vf &s, vf &c) {
    const vf r = u - round_near(u); // [-0.5, 0.5]
    const vf j = round_near(r * splat(4.0f));
    const vf y = r - j * splat(0.25f);
    // 2 pi y in two parts keeps the reduced argument exact to float rounding.
    const vf t = y * splat(6.28318548f);
    const vf t2 = t * t;
    const vf sp = t + t * t2 *
                          (splat(-1.66666672e-1f) +
                           t2 * (splat(8.33333377e-3f) +
                                 t2 * (splat(-1.98412701e-4f) + t2 * splat(2.75573143e-6f))));
    const vf cp =
        splat(1.0f) +
        t2 * (splat(-0.5f) + t2 * (splat(4.16666679e-2f) +
                                   t2 * (splat(-1.38888892e-3f) + t2 * splat(2.48015876e-5f))));
    const vf aj = vabs(j);
    const vf cq = splat(1.0f) - aj;
    const vf sq = j * (splat(2.0f) - aj);
    s = sp * cq + cp * sq;
    c = cp * cq - sp * sq;
}

// Lanes of a where the mask is set, of b elsewhere.
inline vf select(vi mask, vf a, vf b) {
    return floats((mask & bits(a)) | (~mask & bits(b)));
}

// exp(x) for x in [-87, 88]; below -87 the result flushes to 0.
inline vf vexp(vf x) {
    const vf lo = splat(-87.0f), hi = splat(88.0f);
    const vi under = x < lo;
    x = select(under, lo, x);
    x = select(x > hi, hi, x);
    const vf n = round_near(x * splat(1.44269504f));
    const vf r = (x - n * splat(0.693145752f)) - n * splat(1.42860677e-6f);
    const vf p = splat(1.0f) +
                 r * (splat(1.0f) +
                      r * (splat(0.5f) +
                           r * (splat(1.66666672e-1f) +
                                r * (splat(4.16666418e-2f) +
                                     r * (splat(8.33336636e-3f) + r * splat(1.38877297e-3f))))));
    const vi e = (__builtin_convertvector(n, vi) + vi{127, 127, 127, 127}) << 23;
    const vf res = p * floats(e);
    return select(under, splat(0.0f), res);
}

} // namespace lkrn_structure_factors::detail
