// The <j> magnetic form factor with the atom's refinable combination coefficients.
#include "engine/form_factors/form_factors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"

namespace lkrn_form_factors {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;

// Sums four radial averages, each weighted by one of the atom's combination coefficients. The
// species table holds them in groups of seven numbers, so group g starts at 7 g: three exponential
// pairs and a constant. The result is real, and D2 is only zeroed. Either derivative array may be
// empty.
void Magnetic_Form_Factor(int P, int J, int n, float s2, float &F, float &Fi, std::span<float> D1,
                          std::span<float> D2) {
    const auto &c = t::Form_Factor_Tables(P, J).f;
    std::array<float, 4> jl{};
    for (std::size_t g = 0; g < 4; ++g) {
        const float *b = c.data() + 7 * g;
        float v = b[0] * std::exp(-b[1] * s2) + b[2] * std::exp(-b[3] * s2) +
                  b[4] * std::exp(-b[5] * s2) + b[6];
        // The expansions of <j2>, <j4>, <j6> are stored divided by s^2.
        jl[g] = g == 0 ? v : s2 * v;
    }
    auto &at = t::Atom_Param_Table;
    float sum = 0.0f;
    for (std::size_t g = 0; g < 4; ++g)
        sum += at.value(n, Atom_Slot::FF1 + static_cast<int>(g)) * jl[g];
    F = Magnetic_Scattering_Factor * sum;
    Fi = 0.0f;
    std::fill(D1.begin(), D1.end(), 0.0f);
    std::fill(D2.begin(), D2.end(), 0.0f);
    // F is linear in the coefficients, so each derivative is just the scaled average. Positions
    // count from 1: g = 2 is position 21, at index 20.
    for (std::size_t g = 0; g < 4; ++g) {
        const int pos = 19 + static_cast<int>(g);
        if (at.param_number(n, pos) != 0 && static_cast<std::size_t>(pos) <= D1.size())
            D1[static_cast<std::size_t>(pos - 1)] = Magnetic_Scattering_Factor * jl[g];
    }
}

} // namespace lkrn_form_factors
