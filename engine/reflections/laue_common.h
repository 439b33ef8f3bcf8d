// Pieces the Laue intensity, twin and agreement routines share: the
// observation range of a phase, the indices of an observation, the scale of a
// reflection and the variance models of integrated intensities.
#pragma once

#include <array>

#include "library/foundation/vec3.h"

namespace lkrn_laue_common {

// Observations of the phase in the pattern, 1-based rows first..last (empty
// when last < first); phase 1 highest.
struct Observation_Range {
    int first = 1, last = 0;
};
Observation_Range phase_range(int pattern, int phase);

// h, k, l of a packed code.
std::array<int, 3> unpack(int code);

// The scattering vector h + k_kv of the phase (k_kv only for kv in 1..Nvk).
lkrn_vec3::Vec3 scattering_vector(int phase, const std::array<int, 3> &h, int kv);

// Sc1 and the domain fractions of a twinned phase, Fr(1..23) at [1..23],
// Fr(N) the complement, with their parameter numbers (0 not refined).
struct Phase_Scales {
    int n_domains = 0;
    float sc1 = 0.0f;
    int sc1_number = 0;
    std::array<float, 24> fr{};
    std::array<int, 24> pn{};
    std::array<float, 25> slot_value{}; // Scale_Slot(k) values, k = 0..24
    std::array<int, 25> slot_number{};
    // The multipliers of their codewords, which the derivatives carry as the atoms' do.
    std::array<float, 25> slot_mult{};
    float sc1_mult = 0.0f;
    std::array<float, 24> fr_mult{};
};
Phase_Scales phase_scales(int pattern, int phase);
// The scale of scale number (or domain) code: Sc1 Fr(code) with twin domains,
// else the Scale_Slot(code) value.
float scale_of(const Phase_Scales &s, int code);

// Variance of an observed group and its factor q by the pattern's Iwg; X is
// sin(theta)/lambda of the closing observation.
struct Variance {
    float var = 0.0f, q = 1.0f;
};
Variance variance(int pattern, int phase, float sigma, float iobs, float G, float X);
// The variance rescaled by Chi2_Intens when Rmuc > 0.9 and Chi2_Intens > 0.1.
float rescaled(int pattern, int phase, float var);

} // namespace lkrn_laue_common
