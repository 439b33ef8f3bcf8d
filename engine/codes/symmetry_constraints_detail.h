// Helpers shared by the site-constraint routines.
#pragma once

#include <array>
#include <cmath>
#include <span>

#include "engine/codes/codewords.h"

namespace lkrn_symmetry_constraints::detail {

// Splits each codeword into number and signed multiplier; an unnumbered one
// whose multiplier exceeds the threshold gets the next number.
template <std::size_t N>
void number_codewords(std::span<float> codes, float threshold, int &Maximum_Lcode,
                      std::array<int, N> &num, std::array<float, N> &mul) {
    for (std::size_t i = 0; i < N; ++i) {
        const auto parts = lkrn_codewords::Split_Codeword(codes[i]);
        num[i] = parts.n;
        mul[i] = parts.m;
        if (num[i] == 0 && std::fabs(mul[i]) > threshold)
            num[i] = ++Maximum_Lcode;
    }
}

// sign(m)·(10·n + |m|), or 0 when |m| is below the threshold.
inline float join_or_zero(int n, float m, float threshold) {
    if (std::fabs(m) < threshold)
        return 0.0f;
    return lkrn_codewords::Join_Codeword(n, m);
}

// Ties of a probe (β or moment): letter 0 fixes, otherwise the term follows
// its master with a factor. Fixed or tied to an unrefined master, or not
// asked for by its own multiplier, the codeword is 0.
template <std::size_t N> struct Ties {
    std::array<int, N> master{};
    std::array<float, N> factor{};
    std::array<bool, N> fixed{};
    Ties() {
        for (std::size_t i = 0; i < N; ++i) {
            master[i] = static_cast<int>(i);
            factor[i] = 1.0f;
        }
    }
    void tie(int i, int m, float f = 1.0f) {
        master[static_cast<std::size_t>(i)] = m;
        factor[static_cast<std::size_t>(i)] = f;
    }
    void fix(int i) { fixed[static_cast<std::size_t>(i)] = true; }
};

template <std::size_t N, class Values>
void apply_ties(const Ties<N> &t, Values &values, std::span<float> codes,
                const std::array<int, N> &num, const std::array<float, N> &mul) {
    std::array<float, N> v{};
    std::array<int, N> n{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto m = static_cast<std::size_t>(t.master[i]);
        v[i] = t.fixed[i] ? 0.0f : values[m] * t.factor[i];
        n[i] = t.fixed[i] ? 0 : num[m];
    }
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = v[i];
        const bool tied = t.master[i] != static_cast<int>(i);
        if (t.fixed[i] || std::fabs(mul[i]) < 0.01f || (tied && n[i] == 0))
            codes[i] = 0.0f;
        else
            codes[i] = lkrn_codewords::Join_Codeword(n[i], t.factor[i]);
    }
}

} // namespace lkrn_symmetry_constraints::detail
