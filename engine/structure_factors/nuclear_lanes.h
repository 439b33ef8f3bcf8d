// Private to nuclear.cpp and nuclear_wide.cpp: the lane kernels of
// Sf_Nuclear, written once for any vector width. nuclear.cpp runs them on
// four lanes; nuclear_wide.cpp, compiled for AVX2, on eight, where the
// processor has it. Each lane does the same operations in the same order
// whatever the width, and the weighted sums are gathered four atoms at a time
// in both, so that both forms give the same bits.
//
// The kernels see plain arrays only, and this header includes no table of
// the engine: a unit compiled for AVX2 must hold no code that runs before
// the processor has been asked (a table's initialisation would), nor any
// inline function that another unit also emits.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/structure_factors/sf_vector_math.h"

namespace lkrn_structure_factors::detail {

inline constexpr int Wide_Lanes = 8;
// Derivative slots of the sums: x, y, z, then beta11 .. beta23.
inline constexpr int Sum_Slots = 9;

// What the lane sums read and write. Operators: rotated indices h', hr.t and
// the six products of h' of the thermal factor. Atoms: the parameters of the
// lane atoms slot by slot, readable up to the next multiple of the width.
// Sums: the cosine and sine sums and their derivative sums, in lane order.
struct Lane_Sums_Io {
    const float *h1, *h2, *h3, *tau;
    const float *q[6];
    const float *x, *y, *z;
    const float *beta[6];
    float *crr, *srr;
    float *ds[Sum_Slots], *dc[Sum_Slots];
};

// aniso: some lane atom has a beta other than zero; beta_sums: the
// derivative sums by the betas are wanted (some atom is anisotropic, its
// betas zero or not).
struct Lane_Job {
    int nlane, nsym;
    bool acentric, aniso, deriv, beta_sums;
};

// The scalar x in every lane, exactly (a product by 1 keeps -0).
template <class V> [[gnu::always_inline]] inline V broadcast(float x) {
    return (V{} + 1.0f) * x;
}

// Sums of the lane atoms j0 .. j0 + width - 1 over the whole operator list;
// with Deriv, their derivative sums too. Aniso is job.aniso and Beta_Sums
// job.beta_sums, fixed at compile time so that isotropic atoms carry no beta
// registers through the loop (the beta sums then stay zero, and are stored as
// such without living in a stack array that each group clears).
template <class V, bool Deriv, bool Aniso, bool Beta_Sums>
[[gnu::always_inline]] inline void lane_group(const Lane_Sums_Io &io, const Lane_Job &job,
                                              std::size_t o, V &crr_out, V &srr_out) {
    const V zero{};
    const V x = load<V>(io.x + o), y = load<V>(io.y + o), z = load<V>(io.z + o);
    V b[Aniso ? 6 : 1];
    if constexpr (Aniso)
        for (int k = 0; k < 6; ++k)
            b[k] = load<V>(io.beta[k] + o);
    V crr = zero, srr = zero;
    constexpr int Kept_Slots = !Deriv ? 1 : Beta_Sums ? Sum_Slots : 3;
    V ds[Kept_Slots], dc[Kept_Slots];
    for (V &d : ds)
        d = zero;
    for (V &d : dc)
        d = zero;
    for (int n = 0; n < job.nsym; ++n) {
        const float a1 = io.h1[n], a2 = io.h2[n], a3 = io.h3[n];
        const V u = ((broadcast<V>(a1) * x + broadcast<V>(a2) * y) + broadcast<V>(a3) * z) +
                    broadcast<V>(io.tau[n]);
        V s, c;
        sincos_turns(u, s, c);
        if constexpr (Aniso) {
            const V arg = ((b[0] * io.q[0][n] + b[1] * io.q[1][n]) +
                           (b[2] * io.q[2][n] + b[3] * io.q[3][n])) +
                          (b[4] * io.q[4][n] + b[5] * io.q[5][n]);
            const V tt = vexp(-arg);
            s = s * tt;
            c = c * tt;
        }
        crr = crr + c;
        srr = srr + s;
        if constexpr (Deriv) {
            ds[0] = ds[0] + s * a1;
            ds[1] = ds[1] + s * a2;
            ds[2] = ds[2] + s * a3;
            dc[0] = dc[0] + c * a1;
            dc[1] = dc[1] + c * a2;
            dc[2] = dc[2] + c * a3;
            if constexpr (Beta_Sums) {
                const float qq[6] = {a1 * a1, a2 * a2, a3 * a3, a1 * a2, a1 * a3, a2 * a3};
                for (int k = 0; k < 6; ++k) {
                    dc[3 + k] = dc[3 + k] + c * qq[k];
                    ds[3 + k] = ds[3 + k] + s * qq[k];
                }
            }
        }
    }
    crr_out = crr;
    srr_out = job.acentric ? srr : zero;
    store(io.crr + o, crr_out);
    store(io.srr + o, srr_out);
    if constexpr (Deriv) {
        // The sine sums of a centric phase are left out: so are their derivatives.
        for (int k = 0; k < Sum_Slots; ++k) {
            const bool sine_sum = k >= 3; // beta slots: derivatives of srr
            const V dsk = k < Kept_Slots ? ds[k < Kept_Slots ? k : 0] : zero;
            const V dck = k < Kept_Slots ? dc[k < Kept_Slots ? k : 0] : zero;
            store(io.ds[k] + o, !job.acentric && sine_sum ? zero : dsk);
            store(io.dc[k] + o, !job.acentric && !sine_sum ? zero : dck);
        }
    }
}

// The weight exp(-B s^2) that all the atoms of a reflection's call share,
// kept by the caller under the reflection's s^2: it holds for the bits of B.
struct Shared_Weight {
    std::uint32_t b = 0;
    float w = 0;
    bool known = false;
};

// What the weighted sums read (per atom: B, occupancy, f, f'', the cosine and
// sine sums, readable up to the next multiple of the width and finite there)
// and write (exp(-B s^2) per atom, kept for the derivatives). kept, where not
// null, is the shared weight of the reflection as last formed.
struct Weight_Io {
    const float *b, *occ, *f, *fpp, *crr, *srr;
    float *w0;
    Shared_Weight *kept;
};

// The four weighted sums A' = sum wf C, B'' = sum wf'' S, A'' = sum wf'' C,
// B' = sum wf S, lane l holding atoms l, l + 4, l + 8 ... added in that order.
struct Lane_Partials {
    vf s1{}, s2{}, s3{}, s4{};
};

// Four lanes of v from lane 4 q.
template <class V> [[gnu::always_inline]] inline vf quarter(V v, int q) {
    vf r;
    std::memcpy(&r, reinterpret_cast<const char *>(&v) + sizeof r * q, sizeof r);
    return r;
}

// exp(-B s^2) of every atom, formed apart from the sums: one short
// independent chain an atom rather than one in each group's sums.
template <class V>
[[gnu::always_inline]] inline void thermal_weights(const Weight_Io &io, int nat, V vss) {
    constexpr int L = sizeof(V) / sizeof(float);
    using VI = lane_ints<V>;
    // Atoms that share one B (often all of a call) share its weight: one exp
    // for them all. Only the call's atoms are compared; the lanes past the
    // last read other entries, weighted by f = 0.
    if (nat <= 0)
        return; // io.b may point past the table's last atom
    VI lane{};
    for (int l = 0; l < L; ++l)
        lane[l] = l;
    const V b0 = broadcast<V>(io.b[0]);
    VI same = VI{} - 1;
    for (int j0 = 0; j0 < nat; j0 += L)
        same &= (bits(load<V>(io.b + j0)) == bits(b0)) | (lane + j0 >= nat);
    bool shared = true;
    for (int l = 0; l < L; ++l)
        shared = shared && same[l] != 0;
    if (shared) {
        std::uint32_t b0_bits;
        std::memcpy(&b0_bits, io.b, sizeof b0_bits);
        V w;
        if (io.kept && io.kept->known && io.kept->b == b0_bits) {
            w = broadcast<V>(io.kept->w);
        } else {
            w = vexp(b0 * vss);
            if (io.kept)
                *io.kept = {b0_bits, w[0], true};
        }
        for (int j0 = 0; j0 < nat; j0 += L)
            store(io.w0 + j0, w);
        return;
    }
    for (int j0 = 0; j0 < nat; j0 += L) {
        const auto o = static_cast<std::size_t>(j0);
        store(io.w0 + o, vexp(load<V>(io.b + o) * vss));
    }
}

// The weights of the atoms o .. o + width - 1 against their sums c and sn,
// added to p.
template <class V>
[[gnu::always_inline]] inline void weight_group(const Weight_Io &io, std::size_t o, int nat, V c,
                                                V sn, Lane_Partials &p) {
    constexpr int L = sizeof(V) / sizeof(float);
    const V wt = load<V>(io.occ + o) * load<V>(io.w0 + o);
    const V wf = wt * load<V>(io.f + o), wfpp = wt * load<V>(io.fpp + o);
    const V t1 = wf * c, t2 = wfpp * sn, t3 = wfpp * c, t4 = wf * sn;
    const int j0 = static_cast<int>(o);
    for (int q = 0; q < L / 4 && j0 + 4 * q < nat; ++q) {
        p.s1 = p.s1 + quarter(t1, q);
        p.s2 = p.s2 + quarter(t2, q);
        p.s3 = p.s3 + quarter(t3, q);
        p.s4 = p.s4 + quarter(t4, q);
    }
}

template <class V> Lane_Partials weighted_partials(const Weight_Io &io, int nat, float ss) {
    constexpr int L = sizeof(V) / sizeof(float);
    thermal_weights(io, nat, broadcast<V>(-ss));
    Lane_Partials p;
    for (int j0 = 0; j0 < nat; j0 += L) {
        const auto o = static_cast<std::size_t>(j0);
        weight_group(io, o, nat, load<V>(io.crr + o), load<V>(io.srr + o), p);
    }
    return p;
}

template <class V, bool Deriv, bool Aniso, bool Beta_Sums>
[[gnu::always_inline]] inline Lane_Partials lane_loop(const Lane_Sums_Io &io, const Lane_Job &job,
                                                      const Weight_Io *weights) {
    constexpr int L = sizeof(V) / sizeof(float);
    // A local record, kept in registers: the returned one lives in memory,
    // and each group's sums would wait on the store of the last.
    Lane_Partials acc;
    for (int j0 = 0; j0 < job.nlane; j0 += L) {
        const auto o = static_cast<std::size_t>(j0);
        V c, sn;
        lane_group<V, Deriv, Aniso, Beta_Sums>(io, job, o, c, sn);
        if (weights)
            weight_group(*weights, o, job.nlane, c, sn, acc);
    }
    return acc;
}

// Sums of the lane atoms over the whole operator list. With weights (the lane
// atoms are then the call's atoms, in order), their weighted sums as well,
// each group's while its sums are at hand.
template <class V>
Lane_Partials lane_sums(const Lane_Sums_Io &io, const Lane_Job &job, const Weight_Io *weights,
                        float ss) {
    if (weights)
        thermal_weights(*weights, job.nlane, broadcast<V>(-ss));
    if (job.deriv && job.beta_sums)
        return job.aniso ? lane_loop<V, true, true, true>(io, job, weights)
                         : lane_loop<V, true, false, true>(io, job, weights);
    if (job.deriv)
        return job.aniso ? lane_loop<V, true, true, false>(io, job, weights)
                         : lane_loop<V, true, false, false>(io, job, weights);
    return job.aniso ? lane_loop<V, false, true, false>(io, job, weights)
                     : lane_loop<V, false, false, false>(io, job, weights);
}

// The four weighted sums of whole reflections, the lanes over reflections: what
// lane_sums and weighted_partials give one reflection at a time for isotropic
// atoms on the whole operator list, by the same operations in the same order
// (an atom's terms in operator order; atoms l, l + 4 ... into partial l; the
// partials added in double in lane order), so the same bits. Each atom's four
// terms are kept; those of the atoms not marked redo are those of the last
// call, for the same reflections, factors and operators.
struct Reflection_Sums_Io {
    int nref = 0; // a multiple of Wide_Lanes
    int nat = 0, nsym = 0;
    bool acentric = true;
    // Operator n at reflection r: [n * nref + r].
    const float *h1 = nullptr, *h2 = nullptr, *h3 = nullptr, *tau = nullptr;
    // Per atom (the atom table's slots), and its species' row of f.
    const float *x = nullptr, *y = nullptr, *z = nullptr, *b = nullptr, *occ = nullptr;
    const float *fpp = nullptr;
    const int *row = nullptr;
    const unsigned char *redo = nullptr;
    const float *f = nullptr;   // rows of nref
    const float *mss = nullptr; // -ss per reflection
    float *terms = nullptr;     // term k of atom j at reflection r: [(4 j + k) * nref + r]
    // Sum k of the atoms j = q mod 4 at reflection r: [(4 k + q) * nref + r]. Those of a
    // class with no atom redone are the last call's, kept.
    float *partials = nullptr;
    double *U = nullptr; // U1 .. U4 of reflection r at r, nref + r ...
    float *w = nullptr;  // scratch of nref: the thermal weights of one B
};

template <class V> void reflection_sums(const Reflection_Sums_Io &io) {
    constexpr int L = sizeof(V) / sizeof(float);
    const V zero{};
    // Locals: the stores through io's arrays could otherwise change io itself.
    const auto nref = static_cast<std::size_t>(io.nref);
    const int nat = io.nat, nsym = io.nsym;
    const bool acentric = io.acentric;
    const float *h1 = io.h1, *h2 = io.h2, *h3 = io.h3, *tau = io.tau;
    const float *ax = io.x, *ay = io.y, *az = io.z, *ab = io.b, *aocc = io.occ, *afpp = io.fpp;
    const int *arow = io.row;
    const unsigned char *redo = io.redo;
    const float *af = io.f, *amss = io.mss;
    float *T = io.terms, *KP = io.partials;
    double *aU = io.U;
    // The classes whose partials are formed again: those with an atom redone, and those
    // with none (zero, whatever an earlier structure left).
    bool class_redo[4];
    for (int q = 0; q < 4; ++q) {
        class_redo[q] = q >= nat;
        for (int j = q; j < nat && !class_redo[q]; j += 4)
            class_redo[q] = redo[j] != 0;
    }
    float *W = io.w;
    // Atom by atom, the reflections in the inner loop: their terms are independent of one
    // another, so that the chains of the sines and cosines of several reflections overlap.
    // One exp for each run of atoms of one B, as thermal_weights shares it.
    std::uint32_t wb = 0;
    bool have_w = false;
    for (int j = 0; j < nat; ++j) {
        if (!redo[j])
            continue;
        std::uint32_t bj;
        std::memcpy(&bj, ab + j, sizeof bj);
        if (!have_w || bj != wb)
            for (std::size_t o = 0; o < nref; o += L)
                store(W + o, vexp(broadcast<V>(ab[j]) * load<V>(amss + o)));
        wb = bj;
        have_w = true;
        const V x = broadcast<V>(ax[j]), y = broadcast<V>(ay[j]), z = broadcast<V>(az[j]);
        const V occ = broadcast<V>(aocc[j]), fpp = broadcast<V>(afpp[j]);
        const float *fj = af + static_cast<std::size_t>(arow[j]) * nref;
        float *t = T + 4 * static_cast<std::size_t>(j) * nref;
        for (std::size_t o = 0; o < nref; o += L) {
            V crr = zero, srr = zero;
            for (int n = 0; n < nsym; ++n) {
                const std::size_t p = static_cast<std::size_t>(n) * nref + o;
                const V u = ((load<V>(h1 + p) * x + load<V>(h2 + p) * y) + load<V>(h3 + p) * z) +
                            load<V>(tau + p);
                V s, c;
                sincos_turns(u, s, c);
                crr = crr + c;
                srr = srr + s;
            }
            const V sn = acentric ? srr : zero;
            const V wt = occ * load<V>(W + o);
            const V wf = wt * load<V>(fj + o);
            const V wfpp = wt * fpp;
            store(t + o, wf * crr);
            store(t + nref + o, wfpp * sn);
            store(t + 2 * nref + o, wfpp * crr);
            store(t + 3 * nref + o, wf * sn);
        }
    }
    for (std::size_t o = 0; o < nref; o += L) {
        // The partials of each class of atoms, then added in double in class order.
        for (int q = 0; q < 4; ++q) {
            if (!class_redo[q])
                continue;
            V s1 = zero, s2 = zero, s3 = zero, s4 = zero;
            for (int j = q; j < nat; j += 4) {
                const float *t = T + 4 * static_cast<std::size_t>(j) * nref + o;
                s1 = s1 + load<V>(t);
                s2 = s2 + load<V>(t + nref);
                s3 = s3 + load<V>(t + 2 * nref);
                s4 = s4 + load<V>(t + 3 * nref);
            }
            const auto qq = static_cast<std::size_t>(q);
            store(KP + qq * nref + o, s1);
            store(KP + (4 + qq) * nref + o, s2);
            store(KP + (8 + qq) * nref + o, s3);
            store(KP + (12 + qq) * nref + o, s4);
        }
        typedef double vd __attribute__((vector_size(32)));
        for (int i = 0; i < 4; ++i)
            for (int h = 0; h < L; h += 4) {
                vd u{};
                for (int q = 0; q < 4; ++q)
                    u = u + __builtin_convertvector(
                                load<vf>(KP + static_cast<std::size_t>(4 * i + q) * nref + o +
                                         static_cast<std::size_t>(h)),
                                vd);
                std::memcpy(aU + static_cast<std::size_t>(i) * nref + o +
                                static_cast<std::size_t>(h),
                            &u, sizeof u);
            }
    }
}

// What the kept sums of a call are formed from in the atom tables: per atom
// x, y, z, B and occupancy (slots 1 to 5 of the atom table, Table_Stride
// apart), In, Fin and the species pair; and the six betas (slots 13 to 18),
// which are all zero, of either sign. The kept words lie as the table's:
// stream i (the five slots, In, Fin) at i * Table_Stride, the pairs from
// 7 * Table_Stride, so that every address of the comparison is one of two
// bases and a constant (the stride is the atom table's, nuclear.cpp checks).
inline constexpr int State_Slots = 5;
inline constexpr int Beta_Slot = 13;
inline constexpr int State_Words_Per_Atom = State_Slots + 2 + 2;
inline constexpr std::size_t Table_Stride = 830;
struct State_Words {
    const float *slot1 = nullptr;
    const int *in = nullptr, *fin = nullptr, *pairs = nullptr;
    int nat = 0;
};

template <class VI> [[gnu::always_inline]] inline VI words_at(const void *a) {
    VI x;
    std::memcpy(&x, a, sizeof x);
    return x;
}

// Whether the words are those kept and the betas zero.
template <class V>
[[gnu::always_inline]] inline bool same_state_words(const State_Words &s,
                                                    const std::uint32_t *kept) {
    using VI = lane_ints<V>;
    constexpr int L = sizeof(V) / sizeof(float);
    constexpr std::size_t S = Table_Stride;
    const int n = s.nat;
    const float *t = s.slot1;
    const int *in = s.in, *fin = s.fin, *pairs = s.pairs;
    const std::uint32_t *kin = kept + State_Slots * S, *kfin = kin + S, *kpairs = kfin + S;
    const float *beta = t + static_cast<std::size_t>(Beta_Slot - 1) * S;
    if (n < L) {
        std::uint32_t d = 0, b = 0;
        auto run = [&d](const void *a, const std::uint32_t *k, int m) {
            for (int j = 0; j < m; ++j) {
                std::uint32_t x;
                std::memcpy(&x, static_cast<const char *>(a) + 4 * j, sizeof x);
                d |= x ^ k[j];
            }
        };
        for (std::size_t i = 0; i < State_Slots; ++i)
            run(t + i * S, kept + i * S, n);
        run(in, kin, n);
        run(fin, kfin, n);
        run(pairs, kpairs, 2 * n);
        for (std::size_t i = 0; i < 6; ++i)
            for (int j = 0; j < n; ++j) {
                std::uint32_t x;
                std::memcpy(&x, beta + i * S + static_cast<std::size_t>(j), sizeof x);
                b |= x;
            }
        return d == 0 && (b << 1) == 0;
    }
    VI d0{}, d1{}, b0{}, b1{};
    // Whole vectors, the last overlapping the one before it.
    for (int j = 0; j < n; j += L) {
        const auto at = static_cast<std::size_t>(j + L <= n ? j : n - L);
        d0 |= words_at<VI>(t + at) ^ words_at<VI>(kept + at);
        d1 |= words_at<VI>(t + S + at) ^ words_at<VI>(kept + S + at);
        d0 |= words_at<VI>(t + 2 * S + at) ^ words_at<VI>(kept + 2 * S + at);
        d1 |= words_at<VI>(t + 3 * S + at) ^ words_at<VI>(kept + 3 * S + at);
        d0 |= words_at<VI>(t + 4 * S + at) ^ words_at<VI>(kept + 4 * S + at);
        d1 |= words_at<VI>(in + at) ^ words_at<VI>(kin + at);
        d0 |= words_at<VI>(fin + at) ^ words_at<VI>(kfin + at);
        const float *q = beta + at;
        b0 |= words_at<VI>(q) | words_at<VI>(q + S);
        b1 |= words_at<VI>(q + 2 * S) | words_at<VI>(q + 3 * S);
        b0 |= words_at<VI>(q + 4 * S) | words_at<VI>(q + 5 * S);
    }
    int j = 0;
    for (; j + L <= 2 * n; j += L)
        d1 |= words_at<VI>(pairs + j) ^ words_at<VI>(kpairs + j);
    if (j < 2 * n)
        d1 |= words_at<VI>(pairs + 2 * n - L) ^ words_at<VI>(kpairs + 2 * n - L);
    const VI d = (d0 | d1) | ((b0 | b1) << 1);
    std::uint32_t r = 0;
    for (int l = 0; l < L; ++l)
        r |= static_cast<std::uint32_t>(d[l]);
    return r == 0;
}

// The eight-lane forms (nuclear_wide.cpp): wide_lanes_built tells whether
// that unit was compiled for AVX2; they may run only where
// wide_lanes_available() says the processor has it.
extern const bool wide_lanes_built;
Lane_Partials wide_lane_sums(const Lane_Sums_Io &io, const Lane_Job &job, const Weight_Io *weights,
                             float ss);
Lane_Partials wide_weighted_partials(const Weight_Io &io, int nat, float ss);
void wide_reflection_sums(const Reflection_Sums_Io &io);
bool wide_same_state_words(const State_Words &s, const std::uint32_t *kept);

// The kinds of atoms 0 .. n - 1 (n a multiple of the width): the range of
// their species codes (the first of each pair), whether every one takes the
// whole list of nsym operators (operator range 0, or 1 to nsym or more), and
// whether any of their six betas is not zero, of either sign (their bits
// or-ed, then those below the sign). The flags are ints: so the record comes
// back from the eight-lane unit in two registers, where two bools are packed
// through memory and the caller's read of them waits on the packing stores.
struct Atom_Kinds {
    int lo = INT_MAX, hi = INT_MIN;
    int all_whole = 1, any_beta = 0;
};

// Four-lane pieces of an integer vector of four or eight lanes, and the
// lane swaps that fold four lanes into one.
template <class VI> [[gnu::always_inline]] inline vi lower4(VI v) {
    if constexpr (sizeof(VI) == sizeof(vi))
        return v;
    else
        return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}
template <class VI> [[gnu::always_inline]] inline vi upper4(VI v) {
    return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline vi swap_pairs(vi v) {
    return __builtin_shufflevector(v, v, 2, 3, 0, 1);
}
[[gnu::always_inline]] inline vi swap_lanes(vi v) {
    return __builtin_shufflevector(v, v, 1, 0, 3, 2);
}
// No std::min: an out-of-line copy made in the AVX2 unit could serve the other.
[[gnu::always_inline]] inline vi vmin(vi a, vi b) {
    return a < b ? a : b;
}
[[gnu::always_inline]] inline vi vmax(vi a, vi b) {
    return a > b ? a : b;
}

template <class V>
[[gnu::always_inline]] inline Atom_Kinds atom_kinds(const int *pairs, const int *in, const int *fin,
                                                    const float *const (&beta)[6], int n,
                                                    int nsym) {
    using VI = lane_ints<V>;
    constexpr int L = sizeof(V) / sizeof(float);
    VI lo = VI{} + INT_MAX, hi = VI{} + INT_MIN, whole = VI{} - 1, any{};
    for (int j = 0; j < n; j += L) {
        VI a, b, s, z;
        std::memcpy(&a, pairs + 2 * j, sizeof a);
        std::memcpy(&b, pairs + 2 * j + L, sizeof b);
        std::memcpy(&s, in + j, sizeof s);
        std::memcpy(&z, fin + j, sizeof z);
        VI sp;
        if constexpr (L == 4)
            sp = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        else // the codes in any order, one in-lane shuffle: 0 1 4 5 2 3 6 7
            sp = __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14);
        lo = sp < lo ? sp : lo;
        hi = sp > hi ? sp : hi;
        whole &= (s == 0) | (z == 0) | ((s == 1) & (z >= nsym));
        any |= ((bits(load<V>(beta[0] + j)) | bits(load<V>(beta[1] + j))) |
                (bits(load<V>(beta[2] + j)) | bits(load<V>(beta[3] + j)))) |
               (bits(load<V>(beta[4] + j)) | bits(load<V>(beta[5] + j)));
    }
    // Folded in the registers, halves against each other (through memory
    // the lanes wait on the store of the whole vector).
    vi lo4 = lower4(lo), hi4 = lower4(hi), whole4 = lower4(whole), any4 = lower4(any);
    if constexpr (L == 8) {
        lo4 = vmin(lo4, upper4(lo));
        hi4 = vmax(hi4, upper4(hi));
        whole4 &= upper4(whole);
        any4 |= upper4(any);
    }
    lo4 = vmin(lo4, swap_pairs(lo4));
    hi4 = vmax(hi4, swap_pairs(hi4));
    whole4 &= swap_pairs(whole4);
    any4 |= swap_pairs(any4);
    lo4 = vmin(lo4, swap_lanes(lo4));
    hi4 = vmax(hi4, swap_lanes(hi4));
    whole4 &= swap_lanes(whole4);
    any4 |= swap_lanes(any4);
    Atom_Kinds r;
    r.lo = lo4[0];
    r.hi = hi4[0];
    r.all_whole = whole4[0] != 0;
    r.any_beta = any4[0] != 0;
    return r;
}

// Species codes that the eight-lane lookup of the atoms' scattering factors
// takes: 1 .. Permuted_Species.
inline constexpr int Permuted_Species = 8;
// f and f'' of the atoms from their species codes (the first of each pair)
// and the factors by code, eight atoms at a time, where every code lies in
// 1 .. Permuted_Species; returns how many atoms it filled, a multiple of
// eight (none when built without AVX2). The rest are the caller's.
Atom_Kinds wide_atom_kinds(const int *pairs, const int *in, const int *fin,
                           const float *const (&beta)[6], int n, int nsym);
int wide_species_factors(const int *pairs, int nat, const float *f_of, const float *fpp_of,
                         float *fa, float *fppa);

// nuclear.cpp: whether Sf_Nuclear takes the eight-lane forms: where
// available, unless turned off (the tests hold one form against the other).
bool wide_lanes_available();
void use_wide_lanes(bool on);
// Whether the species' scattering factors are kept by reflection (on unless
// turned off: the tests hold it against the factors computed at each call).
void use_factor_memo(bool on);
// Whether Sf_Nuclear takes the rows of phases where they serve (on unless
// turned off: the tests hold them against plain sums), and from how many
// eight-atom groups times operators a call (0: the default, 8); either way
// what the rows kept is dropped, and the next passes start afresh.
void use_nuclear_rows(bool on, int min_groups = 0);
// The calls of Sf_Nuclear the rows have served, since the process began.
std::uint64_t nuclear_rows_served();
// Whether Sf_Nuclear keeps the weighted sums of the calls too small for the
// rows (on unless turned off: the tests hold them against sums formed at each
// call); either way what was kept is dropped. The calls they served, since the
// process began.
void use_kept_results(bool on);
std::uint64_t kept_results_served();
// The calls of Sf_Nuclear that took the kept state on a sweep's word (Nuclear_Sweep), since the
// process began.
std::uint64_t kept_results_trusted();
// Asked at every call: a flag rather than a function.
extern bool wide_lanes_on;
[[gnu::always_inline]] inline bool wide_lanes_in_use() {
    return wide_lanes_on;
}

} // namespace lkrn_structure_factors::detail
