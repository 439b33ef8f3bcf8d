// The range sums of fast_rows.h, four doubles a lane group. This unit alone
// is compiled for AVX2 (CMakeLists.txt); fast_structure_factors.cpp calls in
// only on a processor that has it and sums one reflection at a time
// elsewhere.
#include "engine/structure_factors/fast_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace lkrn_structure_factors::detail {

#if defined(__AVX2__)

const bool wide_rows_built = true;

namespace {

typedef double vd __attribute__((vector_size(32)));

// Everything here is always inlined and file-local: no out-of-line copy
// compiled for AVX2 may stand in for a function another unit calls.
[[gnu::always_inline]] inline vd vload(const double *p) {
    vd v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void vstore(double *p, vd v) {
    std::memcpy(p, &v, sizeof v);
}

// Four floats from p widened, in one instruction (the generic conversion goes by halves).
[[gnu::always_inline]] inline vd vwiden(const float *p) {
    return static_cast<vd>(_mm256_cvtps_pd(_mm_loadu_ps(p)));
}

[[gnu::always_inline]] inline vd vsplat(double x) {
    return vd{x, x, x, x};
}

// Nearest integer for |x| < 2^51, through the double grid at 1.5 * 2^52.
[[gnu::always_inline]] inline vd vround(vd x) {
    return (x + 6755399441055744.0) - 6755399441055744.0;
}

[[gnu::always_inline]] inline vd vabs(vd x) {
    typedef long long vl __attribute__((vector_size(32)));
    vl b;
    std::memcpy(&b, &x, sizeof b);
    b &= 0x7fffffffffffffffLL;
    vd r;
    std::memcpy(&r, &b, sizeof r);
    return r;
}

// A sine-cosine pair to form: s, c = sin, cos(2 pi u).
struct Sincos_Ask {
    vd u;
    vd *s, *c;
};

// N pairs side by side, s = sin(2 pi u), c = cos(2 pi u) of each: u reduced to [-1/8, 1/8]
// turn around the nearest quarter turn j, then the Taylor series to t^17 and t^18, whose
// first omitted terms are below 1e-19 at pi/4; the quadrant through cos(j pi/2) = 1 - |j|
// and sin(j pi/2) = j (2 - |j|), exact. Each pair takes the same operations in the same
// order: one is a chain of some twenty products and sums, which alone leaves the units idle.
template <int N> [[gnu::always_inline]] inline void vsincos_n(const Sincos_Ask *ask) {
    vd t[N], t2[N], j[N], sp[N], cp[N];
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q) {
        const vd u = ask[q].u;
        const vd r = u - vround(u);
        j[q] = vround(r * 4.0);
        t[q] = (r - j[q] * 0.25) * 6.283185307179586;
        t2[q] = t[q] * t[q];
    }
    constexpr double sin_c[8] = {
        1.0 / 355687428096000, -1.0 / 1307674368000, 1.0 / 6227020800, -1.0 / 39916800,
        1.0 / 362880,          -1.0 / 5040,          1.0 / 120,        -1.0 / 6};
    constexpr double cos_c[9] = {1.0 / 20922789888000,
                                 -1.0 / 87178291200,
                                 1.0 / 479001600,
                                 -1.0 / 3628800,
                                 1.0 / 40320,
                                 -1.0 / 720,
                                 1.0 / 24,
                                 -0.5,
                                 1.0};
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q)
        sp[q] = vsplat(sin_c[0]);
#pragma GCC unroll 8
    for (int i = 1; i < 8; ++i)
#pragma GCC unroll 4
        for (int q = 0; q < N; ++q)
            sp[q] = sin_c[i] + t2[q] * sp[q];
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q) {
        sp[q] = t[q] + t[q] * t2[q] * sp[q];
        cp[q] = vsplat(cos_c[0]);
    }
#pragma GCC unroll 8
    for (int i = 1; i < 9; ++i)
#pragma GCC unroll 4
        for (int q = 0; q < N; ++q)
            cp[q] = cos_c[i] + t2[q] * cp[q];
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q) {
        const vd aj = vabs(j[q]);
        const vd cq = 1.0 - aj, sq = j[q] * (2.0 - aj);
        *ask[q].s = sp[q] * cq + cp[q] * sq;
        *ask[q].c = cp[q] * cq - sp[q] * sq;
    }
}

// One pair: s = sin(2 pi u), c = cos(2 pi u).
[[gnu::always_inline]] inline void vsincos(vd u, vd &s, vd &c) {
    const Sincos_Ask ask{u, &s, &c};
    vsincos_n<1>(&ask);
}

// exp(x): x = n ln 2 + r with |r| <= ln 2 / 2 (ln 2 in two parts, n times
// the first exact), the Taylor series of exp(r) to r^13 (the first omitted
// term below 1e-17), then n added to the exponent's bits. Below -708 the
// result is 0 (std::exp is there below the smallest normal double), above
// 709 the value at 709.
[[gnu::always_inline]] inline vd vexp(vd x) {
    const auto under = x < -708.0;
    x = x > 709.0 ? vsplat(709.0) : x;
    x = under ? vsplat(0.0) : x;
    const vd n = vround(x * 1.4426950408889634);
    const vd r = (x - n * 0.693147180369123816490) - n * 1.90821492927058770002e-10;
    vd p = vsplat(1.0 / 6227020800);
    constexpr double inv_fact[13] = {1.0 / 479001600,
                                     1.0 / 39916800,
                                     1.0 / 3628800,
                                     1.0 / 362880,
                                     1.0 / 40320,
                                     1.0 / 5040,
                                     1.0 / 720,
                                     1.0 / 120,
                                     1.0 / 24,
                                     1.0 / 6,
                                     0.5,
                                     1.0,
                                     1.0};
    for (double c : inv_fact)
        p = p * r + c;
    typedef long long vl __attribute__((vector_size(32)));
    const vl e = (__builtin_convertvector(n, vl) + 1023) << 52;
    vd scale;
    std::memcpy(&scale, &e, sizeof scale);
    return under ? vsplat(0.0) : p * scale;
}

// exp(-B ss) of every group at every reflection.
void weights(const Row_Job &job) {
    const auto ng = static_cast<std::size_t>(job.ngroups);
    for (std::size_t k = 0; k < ng; ++k) {
        const vd b = vsplat(-job.b[k]);
        int r = 0;
        for (; r + Row_Lanes <= job.nref; r += Row_Lanes) {
            typedef float vf4 __attribute__((vector_size(16)));
            vf4 s4;
            std::memcpy(&s4, job.ss + r, sizeof s4);
            const vd w = vexp(b * __builtin_convertvector(s4, vd));
            for (int l = 0; l < Row_Lanes; ++l)
                job.weight[static_cast<std::size_t>(r + l) * ng + k] = w[l];
        }
        for (; r < job.nref; ++r) {
            const vd w = vexp(b * static_cast<double>(job.ss[r]));
            job.weight[static_cast<std::size_t>(r) * ng + k] = w[0];
        }
    }
}

// The rows of the refinement's sums: entry i - lo of position p is
// exp(2 pi i (i x_p)) times w (where not null), formed from the nearest
// multiple of Reseed_Steps at or below i by the products of the step,
// whatever lo is: an entry has the same bits in a row of any span, down to a
// row of that index alone.
void build_grid_rows(const double *x, const double *w, std::size_t np, std::size_t natpad, int lo,
                     int hi, double *re, double *im) {
    const int first = (lo >= 0 ? lo : lo - (Reseed_Steps - 1)) / Reseed_Steps * Reseed_Steps;
    for (std::size_t p = 0; p < np; p += Row_Lanes) {
        const vd xp = vload(x + p);
        const vd wp = w ? vload(w + p % natpad) : vsplat(1.0);
        vd sr{}, cr{};
        if (hi > first)
            vsincos(xp, sr, cr); // the step from one index to the next
        vd er{}, ei{};
        for (int i = first; i <= hi; ++i) {
            if (i % Reseed_Steps == 0) {
                if (i == 0) {
                    er = vsplat(1.0);
                    ei = vsplat(0.0);
                } else {
                    vsincos(xp * static_cast<double>(i), ei, er);
                }
            } else {
                const vd nr = er * cr - ei * sr;
                ei = er * sr + ei * cr;
                er = nr;
            }
            if (i < lo)
                continue;
            const std::size_t at = static_cast<std::size_t>(i - lo) * np + p;
            vstore(re + at, er * wp);
            vstore(im + at, ei * wp);
        }
    }
}

// The rows of one axis: entry i - lo of position p is exp(2 pi i (i x_p)),
// times the atom's occupancy on the first axis (so that every term carries
// it once). The seeds at indices 0 and 1 are 1 and the step itself (what the series
// gives there), so that a row from 0 or 1 costs one sine-cosine pair. Q lane groups
// from p0 go together: each entry hangs on the one before by a product, so that
// one group alone waits on its chain, and several fill the units. Between two seeds
// the entries are products alone, taken in loops that test nothing an entry. The step
// and the first seed of every group come formed (Row_Chunk), so that the chains hold
// only their entries in registers.
struct Row_Chunk {
    static constexpr std::size_t Groups = 20;
    vd sr[Groups + 1], cr[Groups + 1], er0[Groups + 1], ei0[Groups + 1];
};

template <int Q, bool Occ>
[[gnu::always_inline]] inline void build_row_groups(const Row_Job &job, int axis, std::size_t p0,
                                                    const Row_Chunk &chunk, std::size_t c0) {
    const std::size_t np = static_cast<std::size_t>(job.nops) * job.natpad;
    const double *x = job.x[axis];
    double *re = job.row_re[axis] + p0, *im = job.row_im[axis] + p0;
    const int lo = job.lo[axis], hi = job.hi[axis];
    const vd *sr = chunk.sr + c0, *cr = chunk.cr + c0;
    const double *occ[Q];
    vd er[Q], ei[Q];
#pragma GCC unroll 8
    for (int q = 0; q < Q; ++q) {
        const std::size_t p = p0 + static_cast<std::size_t>(q) * Row_Lanes;
        occ[q] = job.occ + p % job.natpad;
        er[q] = chunk.er0[c0 + static_cast<std::size_t>(q)];
        ei[q] = chunk.ei0[c0 + static_cast<std::size_t>(q)];
    }
    // The seed of entry i of every group, past the first.
    auto seed = [&](int i) __attribute__((always_inline)) {
#pragma GCC unroll 8
        for (int q = 0; q < Q; ++q) {
            if (i == 0) {
                er[q] = vsplat(1.0);
                ei[q] = vsplat(0.0);
            } else if (i == 1 && hi > lo) {
                er[q] = cr[q];
                ei[q] = sr[q];
            } else {
                const vd xp = vload(x + p0 + static_cast<std::size_t>(q) * Row_Lanes);
                vsincos(xp * static_cast<double>(i), ei[q], er[q]);
            }
        }
    };
    // Every group's next entry from the one before.
    auto step = [&]() __attribute__((always_inline)) {
#pragma GCC unroll 8
        for (int q = 0; q < Q; ++q) {
            const vd nr = er[q] * cr[q] - ei[q] * sr[q];
            ei[q] = er[q] * sr[q] + ei[q] * cr[q];
            er[q] = nr;
        }
    };
    auto store = [&](int s) __attribute__((always_inline)) {
        const std::size_t at = static_cast<std::size_t>(s) * np;
#pragma GCC unroll 8
        for (int q = 0; q < Q; ++q) {
            const std::size_t o = at + static_cast<std::size_t>(q) * Row_Lanes;
            if constexpr (Occ) {
                const vd w = vload(occ[q]);
                vstore(re + o, er[q] * w);
                vstore(im + o, ei[q] * w);
            } else {
                vstore(re + o, er[q]);
                vstore(im + o, ei[q]);
            }
        }
    };
    // Entry lo + s, s from 0 to hi - lo: a seed where s is a multiple of Reseed_Steps, else
    // the product of the step; the entries below the least index read are stepped
    // through, not stored.
    const int len = hi - lo, first = std::max(std::min(job.first[axis], hi + 1), lo) - lo;
    for (int s = 0; s <= len;) {
        if (s > 0)
            seed(lo + s);
        if (s >= first)
            store(s);
        const int end = std::min(s + Reseed_Steps - 1, len);
        int k = s + 1;
        for (const int stop = std::min(end + 1, std::max(first, k)); k < stop; ++k)
            step();
        for (; k <= end; ++k) {
            step();
            store(k);
        }
        s = end + 1;
    }
}

// The groups c0 .. c0 + n - 1 of a chunk, from position p, Q at a time: a last group left
// alone would wait on its chain by itself, and joins the block before.
template <bool Occ>
void build_chunk_rows(const Row_Job &job, int axis, std::size_t p, const Row_Chunk &chunk,
                      std::size_t n) {
    constexpr std::size_t Q = 4;
    const std::size_t whole = n % Q == 1 && n > Q ? n / Q - 1 : n / Q;
    std::size_t c = 0;
    for (std::size_t b = 0; b < whole; ++b, p += Q * Row_Lanes, c += Q)
        build_row_groups<Q, Occ>(job, axis, p, chunk, c);
    switch (n - c) {
    case 5:
        build_row_groups<5, Occ>(job, axis, p, chunk, c);
        break;
    case 3:
        build_row_groups<3, Occ>(job, axis, p, chunk, c);
        break;
    case 2:
        build_row_groups<2, Occ>(job, axis, p, chunk, c);
        break;
    case 1:
        build_row_groups<1, Occ>(job, axis, p, chunk, c);
        break;
    default:
        break;
    }
}

// The step and the first seed of group c0 + k of an axis: the pairs they need are asked
// (ask, n_ask), the others set.
[[gnu::always_inline]] inline void chunk_seeds(const Row_Job &job, int axis, std::size_t c0,
                                               std::size_t k, Row_Chunk &chunk, Sincos_Ask *ask,
                                               int &n_ask) {
    const int lo = job.lo[axis], hi = job.hi[axis];
    const vd xp = vload(job.x[axis] + (c0 + k) * Row_Lanes);
    if (hi > lo)
        ask[n_ask++] = {xp, &chunk.sr[k], &chunk.cr[k]}; // the step from one index to the next
    else
        chunk.sr[k] = chunk.cr[k] = vd{};
    if (lo == 0) {
        chunk.er0[k] = vsplat(1.0);
        chunk.ei0[k] = vsplat(0.0);
    } else if (lo == 1 && hi > lo) {
        // The step itself, once formed.
        chunk.er0[k] = vd{};
        chunk.ei0[k] = vd{};
    } else {
        ask[n_ask++] = {xp * static_cast<double>(lo), &chunk.ei0[k], &chunk.er0[k]};
    }
}

// The rows of every axis not known, a chunk of lane groups at a time: the chunk's steps and
// first seeds of every axis first, each a sine-cosine pair of its own that the processor
// overlaps with the others (formed inside the chains' blocks they ran out of registers, and
// an axis alone waited on their latency), then the chains of each axis.
void build_rows(const Row_Job &job) {
    const std::size_t np = static_cast<std::size_t>(job.nops) * job.natpad;
    const std::size_t groups = np / Row_Lanes;
    Row_Chunk chunk[3];
    Sincos_Ask ask[3 * 2 * (Row_Chunk::Groups + 1)];
    for (std::size_t c0 = 0; c0 < groups;) {
        // A last chunk of one group joins the one before, as a last group its block.
        const std::size_t rest = groups - c0;
        const std::size_t n =
            rest == Row_Chunk::Groups + 1 ? rest : std::min(Row_Chunk::Groups, rest);
        int n_ask = 0;
        for (int a = 0; a < 3; ++a)
            if (!job.rows_known[a])
                for (std::size_t k = 0; k < n; ++k)
                    chunk_seeds(job, a, c0, k, chunk[a], ask, n_ask);
        int i = 0;
        for (; i + 4 <= n_ask; i += 4)
            vsincos_n<4>(ask + i);
        for (; i < n_ask; ++i)
            vsincos(ask[i].u, *ask[i].s, *ask[i].c);
        for (int a = 0; a < 3; ++a)
            if (!job.rows_known[a] && job.lo[a] == 1 && job.hi[a] > 1)
                for (std::size_t k = 0; k < n; ++k) {
                    chunk[a].er0[k] = chunk[a].cr[k];
                    chunk[a].ei0[k] = chunk[a].sr[k];
                }
        const std::size_t p = c0 * Row_Lanes;
        if (!job.rows_known[0])
            build_chunk_rows<true>(job, 0, p, chunk[0], n);
        for (int a = 1; a < 3; ++a)
            if (!job.rows_known[a])
                build_chunk_rows<false>(job, a, p, chunk[a], n);
        c0 += n;
    }
}

// The four sums of a reflection from their lane vectors, each as
// (v0 + v1) + (v2 + v3), in the order of Row_Sums.
// Lanes I0..I3 of the eight of a and b; the two compilers spell the shuffle apart.
template <int I0, int I1, int I2, int I3> [[gnu::always_inline]] inline vd pick(vd a, vd b) {
#if defined(__clang__)
    return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
    typedef long long vl __attribute__((vector_size(32)));
    return __builtin_shuffle(a, b, vl{I0, I1, I2, I3});
#endif
}

[[gnu::always_inline]] inline vd reduce4(vd A, vd B, vd Ap, vd Bp) {
    const vd t0 = pick<0, 4, 2, 6>(A, B) + pick<1, 5, 3, 7>(A, B);
    const vd t1 = pick<0, 4, 2, 6>(Ap, Bp) + pick<1, 5, 3, 7>(Ap, Bp);
    return pick<0, 1, 4, 5>(t0, t1) + pick<2, 3, 6, 7>(t0, t1);
}

// With Along_Rows, the products of the first two axes' entries are kept
// while successive reflections share h and k (a row along l): a term is then
// one complex product. With One_Group the atoms share one B, whose weight
// multiplies the four sums once; otherwise each atom's weight multiplies its
// factors. With One_Fpp (and One_Group) they share one f'' too, which
// multiplies the sums of the terms once. Two reflections go side by side where
// they can (along a row, where they share h and k): each is summed as alone,
// and its chain of additions no longer waits by itself. With One_Op the phase lists one
// operator: a lane group's sums are its one term, with no loop over the operators.
template <bool Acentric, bool Along_Rows, bool One_Group, bool One_Fpp, bool One_Op>
void sums(const Row_Job &job, Row_Sums *out) {
    static_assert(One_Group || !One_Fpp);
    // The job's fields as locals: the stores below cannot change them.
    const std::size_t natpad = static_cast<std::size_t>(job.natpad);
    const std::size_t np = One_Op ? natpad : static_cast<std::size_t>(job.nops) * natpad;
    const auto nat = static_cast<std::size_t>(job.nat);
    const std::size_t full = nat / Row_Lanes * Row_Lanes;
    const int nref = job.nref, ngroups = job.ngroups;
    const int lo0 = job.lo[0], lo1 = job.lo[1], lo2 = job.lo[2];
    const int *const H = job.h;
    const double *const xr0 = job.row_re[0], *const xi0 = job.row_im[0];
    const double *const yr0 = job.row_re[1], *const yi0 = job.row_im[1];
    const double *const zr0 = job.row_re[2], *const zi0 = job.row_im[2];
    const float *const ftab = job.f;
    const double *const weight = job.weight, *const fpp = job.fpp;
    double *const xy_re = job.xy_re, *const xy_im = job.xy_im;
    const double *const atom_weight = job.atom_weight;
    // The sums of reflections r .. r + K - 1.
    auto block = [&]<int K>(int r) {
        const double *xr[K], *xi[K], *yr[K], *yi[K], *zr[K], *zi[K], *w[K], *wt[K];
        const float *f[K];
#pragma GCC unroll 2
        for (int q = 0; q < K; ++q) {
            const int *h = H + 3 * (r + q);
            if constexpr (!Along_Rows) {
                const std::size_t o0 = static_cast<std::size_t>(h[0] - lo0) * np,
                                  o1 = static_cast<std::size_t>(h[1] - lo1) * np;
                xr[q] = xr0 + o0;
                xi[q] = xi0 + o0;
                yr[q] = yr0 + o1;
                yi[q] = yi0 + o1;
            }
            const std::size_t o2 = static_cast<std::size_t>(h[2] - lo2) * np;
            zr[q] = zr0 + o2;
            zi[q] = zi0 + o2;
            f[q] = ftab + static_cast<std::size_t>(r + q) * nat;
            w[q] = weight + static_cast<std::size_t>(r + q) * ngroups;
            wt[q] = nullptr;
            if constexpr (!One_Group)
                wt[q] = atom_weight + static_cast<std::size_t>(r + q) * natpad;
        }
        // The term of position o: exp(2 pi i h.x) as the product of its
        // three entries (the occupancy in the first).
        auto term = [&](int q, std::size_t o, vd &tr, vd &ti) {
            vd pr, pi;
            if constexpr (Along_Rows) {
                pr = vload(xy_re + o);
                pi = vload(xy_im + o);
            } else {
                const vd ar = vload(xr[q] + o), ai = vload(xi[q] + o);
                const vd br = vload(yr[q] + o), bi = vload(yi[q] + o);
                pr = ar * br - ai * bi;
                pi = ar * bi + ai * br;
            }
            const vd cr = vload(zr[q] + o), ci = vload(zi[q] + o);
            tr = pr * cr - pi * ci;
            if constexpr (Acentric)
                ti = pr * ci + pi * cr;
        };
        vd A[K], B[K], Ap[K], Bp[K];
#pragma GCC unroll 2
        for (int q = 0; q < K; ++q)
            A[q] = B[q] = Ap[q] = Bp[q] = vd{};
        // The sums of lane group g of reflection r + q, wf the factors of its atoms.
        auto group = [&](int q, std::size_t g, vd wf) __attribute__((always_inline)) {
            vd C, S{};
            term(q, g, C, S);
            for (std::size_t o = g + natpad; !One_Op && o < np; o += natpad) {
                vd tr, ti{};
                term(q, o, tr, ti);
                C = C + tr;
                if constexpr (Acentric)
                    S = S + ti;
            }
            if constexpr (One_Fpp) {
                // Ap and Bp: the sums of C and S.
                A[q] = A[q] + C * wf;
                Ap[q] = Ap[q] + C;
                if constexpr (Acentric) {
                    B[q] = B[q] + S * wf;
                    Bp[q] = Bp[q] + S;
                }
                return;
            }
            vd wfpp = vload(fpp + g);
            if constexpr (!One_Group) {
                const vd t = vload(wt[q] + g);
                wf = wf * t;
                wfpp = wfpp * t;
            }
            A[q] = A[q] + C * wf;
            Ap[q] = Ap[q] + C * wfpp;
            if constexpr (Acentric) {
                B[q] = B[q] + S * wf;
                Bp[q] = Bp[q] + S * wfpp;
            }
        };
        // The factors of the reflection's atoms: four at a time from the table's row, then
        // those of the last group, past the atoms 0 (the groups in their order).
        for (std::size_t g = 0; g < full; g += Row_Lanes) {
#pragma GCC unroll 2
            for (int q = 0; q < K; ++q)
                group(q, g, vwiden(f[q] + g));
        }
        if (full < natpad) {
#pragma GCC unroll 2
            for (int q = 0; q < K; ++q) {
                vd tail{};
                for (std::size_t j = full; j < nat; ++j)
                    tail[j - full] = static_cast<double>(f[q][j]);
                group(q, full, tail);
            }
        }
#pragma GCC unroll 2
        for (int q = 0; q < K; ++q) {
            vd s = reduce4(A[q], B[q], Ap[q], Bp[q]);
            if constexpr (One_Fpp)
                s = s * vd{w[q][0], w[q][0], w[q][0] * fpp[0], w[q][0] * fpp[0]};
            else if constexpr (One_Group)
                s = s * w[q][0];
            out[r + q] = {s[0], s[1], s[2], s[3]};
        }
    };
    // With many operators a reflection's own terms fill the units, and two side by
    // side run out of registers.
    const bool pairs = job.nops <= 4;
    int kept_h = lo0 - 1, kept_k = 0;
    for (int r = 0; r < nref;) {
        const int *h = H + 3 * r;
        bool two = pairs && r + 1 < nref;
        if constexpr (Along_Rows) {
            if (h[0] != kept_h || h[1] != kept_k) {
                kept_h = h[0];
                kept_k = h[1];
                const std::size_t o0 = static_cast<std::size_t>(h[0] - lo0) * np,
                                  o1 = static_cast<std::size_t>(h[1] - lo1) * np;
                const double *xr = xr0 + o0, *xi = xi0 + o0;
                const double *yr = yr0 + o1, *yi = yi0 + o1;
                for (std::size_t o = 0; o < np; o += Row_Lanes) {
                    const vd ar = vload(xr + o), ai = vload(xi + o);
                    const vd br = vload(yr + o), bi = vload(yi + o);
                    vstore(xy_re + o, ar * br - ai * bi);
                    vstore(xy_im + o, ar * bi + ai * br);
                }
            }
            two = two && h[3] == h[0] && h[4] == h[1];
        }
        if (two) {
            block.template operator()<2>(r);
            r += 2;
        } else {
            block.template operator()<1>(r);
            ++r;
        }
    }
}

// The refinement's per-atom sums of Atom_Rows_Job, four atoms a lane group.
template <bool Acentric, bool Deriv, bool Along_Rows> void atom_sums(const Atom_Rows_Job &job) {
    const std::size_t natpad = static_cast<std::size_t>(job.natpad);
    const std::size_t np = static_cast<std::size_t>(job.nops) * natpad;
    const std::size_t block = job.block;
    const int lo0 = job.lo[0], lo1 = job.lo[1], lo2 = job.lo[2];
    const double *const xr0 = job.row_re[0], *const xi0 = job.row_im[0];
    const double *const yr0 = job.row_re[1], *const yi0 = job.row_im[1];
    const double *const zr0 = job.row_re[2], *const zi0 = job.row_im[2];
    double *const xy_re = job.xy_re, *const xy_im = job.xy_im;
    double *const hp = job.hp;
    const int nops = job.nops;
    typedef float vf4 __attribute__((vector_size(16)));
    int kept_h = lo0 - 1, kept_k = 0;
    for (int r = 0; r < job.nref; ++r) {
        const int *h = job.h + 3 * r;
        const std::size_t o0 = static_cast<std::size_t>(h[0] - lo0) * np,
                          o1 = static_cast<std::size_t>(h[1] - lo1) * np,
                          o2 = static_cast<std::size_t>(h[2] - lo2) * np;
        const double *xr = xr0 + o0, *xi = xi0 + o0;
        const double *yr = yr0 + o1, *yi = yi0 + o1;
        const double *zr = zr0 + o2, *zi = zi0 + o2;
        if constexpr (Along_Rows)
            if (h[0] != kept_h || h[1] != kept_k) {
                kept_h = h[0];
                kept_k = h[1];
                for (std::size_t o = 0; o < np; o += Row_Lanes) {
                    const vd ar = vload(xr + o), ai = vload(xi + o);
                    const vd br = vload(yr + o), bi = vload(yi + o);
                    vstore(xy_re + o, ar * br - ai * bi);
                    vstore(xy_im + o, ar * bi + ai * br);
                }
            }
        if constexpr (Deriv)
            for (int n = 0; n < nops; ++n) {
                const int *R = job.rot + 9 * n;
                for (int i = 0; i < 3; ++i)
                    hp[3 * n + i] =
                        static_cast<double>(h[0] * R[i] + h[1] * R[3 + i] + h[2] * R[6 + i]);
            }
        auto term = [&](std::size_t o, vd &tr, vd &ti) {
            vd pr, pi;
            if constexpr (Along_Rows) {
                pr = vload(xy_re + o);
                pi = vload(xy_im + o);
            } else {
                const vd ar = vload(xr + o), ai = vload(xi + o);
                const vd br = vload(yr + o), bi = vload(yi + o);
                pr = ar * br - ai * bi;
                pi = ar * bi + ai * br;
            }
            const vd cr = vload(zr + o), ci = vload(zi + o);
            tr = pr * cr - pi * ci;
            ti = pr * ci + pi * cr;
        };
        float *out = job.out + static_cast<std::size_t>(r) * job.stride;
        auto put = [&](int b, std::size_t g, vd v) {
            const vf4 f = __builtin_convertvector(v, vf4);
            std::memcpy(out + static_cast<std::size_t>(b) * block + g, &f, sizeof f);
        };
        for (std::size_t g = 0; g < natpad; g += Row_Lanes) {
            vd C{}, S{}, ds0{}, ds1{}, ds2{}, dc0{}, dc1{}, dc2{};
            for (int n = 0; n < nops; ++n) {
                vd tr, ti;
                term(static_cast<std::size_t>(n) * natpad + g, tr, ti);
                C = C + tr;
                if constexpr (Acentric)
                    S = S + ti;
                if constexpr (Deriv) {
                    const double *a = hp + 3 * n;
                    ds0 = ds0 + ti * a[0];
                    ds1 = ds1 + ti * a[1];
                    ds2 = ds2 + ti * a[2];
                    if constexpr (Acentric) {
                        dc0 = dc0 + tr * a[0];
                        dc1 = dc1 + tr * a[1];
                        dc2 = dc2 + tr * a[2];
                    }
                }
            }
            put(0, g, C);
            put(1, g, S);
            if constexpr (Deriv) {
                put(2, g, ds0);
                put(3, g, ds1);
                put(4, g, ds2);
                put(5, g, dc0);
                put(6, g, dc1);
                put(7, g, dc2);
            }
        }
        for (int b = 0; b < (Deriv ? Atom_Row_Blocks : 2); ++b)
            for (std::size_t j = natpad; j < block; ++j)
                out[static_cast<std::size_t>(b) * block + j] = 0.0f;
    }
}

} // namespace

void wide_row_sums(const Row_Job &job, Row_Sums *out) {
    const auto nat = static_cast<std::size_t>(job.nat),
               natpad = static_cast<std::size_t>(job.natpad);
    if (!job.weights_known) {
        weights(job);
        // Each atom's weight, so that a lane group loads its four.
        const auto ng = static_cast<std::size_t>(job.ngroups);
        if (ng > 1)
            for (std::size_t r = 0; r < static_cast<std::size_t>(job.nref); ++r)
                for (std::size_t j = 0; j < natpad; ++j)
                    job.atom_weight[r * natpad + j] =
                        j < nat ? job.weight[r * ng + static_cast<std::size_t>(job.group[j])] : 0.0;
    }
    build_rows(job);
    // One B, and one f'' besides: the sums that need no weight a term.
    const bool one = job.ngroups == 1;
    bool one_fpp = one;
    for (int j = 1; j < job.nat && one_fpp; ++j)
        one_fpp = job.fpp[j] == job.fpp[0];
    auto run = [&]<bool Acentric, bool Along_Rows>() {
        auto with = [&]<bool One_Op>() {
            if (one_fpp)
                sums<Acentric, Along_Rows, true, true, One_Op>(job, out);
            else if (one)
                sums<Acentric, Along_Rows, true, false, One_Op>(job, out);
            else
                sums<Acentric, Along_Rows, false, false, One_Op>(job, out);
        };
        job.nops == 1 ? with.template operator()<true>() : with.template operator()<false>();
    };
    if (job.acentric)
        job.along_rows ? run.template operator()<true, true>()
                       : run.template operator()<true, false>();
    else
        job.along_rows ? run.template operator()<false, true>()
                       : run.template operator()<false, false>();
}

void wide_atom_row_sums(const Atom_Rows_Job &job) {
    const std::size_t np = static_cast<std::size_t>(job.nops) * job.natpad;
    for (int a = 0; a < 3; ++a)
        build_grid_rows(job.x[a], a == 0 ? job.mask : nullptr, np,
                        static_cast<std::size_t>(job.natpad), job.lo[a], job.hi[a], job.row_re[a],
                        job.row_im[a]);
    auto run = [&]<bool Acentric, bool Deriv>() {
        if (job.along_rows)
            atom_sums<Acentric, Deriv, true>(job);
        else
            atom_sums<Acentric, Deriv, false>(job);
    };
    if (job.acentric)
        job.deriv ? run.template operator()<true, true>() : run.template operator()<true, false>();
    else
        job.deriv ? run.template operator()<false, true>()
                  : run.template operator()<false, false>();
}

#else

const bool wide_rows_built = false;

void wide_row_sums(const Row_Job &, Row_Sums *) {}

void wide_atom_row_sums(const Atom_Rows_Job &) {}

#endif

} // namespace lkrn_structure_factors::detail
