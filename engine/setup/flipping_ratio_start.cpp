/*
 * Simulates the flipping ratios of a pattern once and uses the resulting ratio per phase to
 * correct its starting values. A first pass over the phases sets the flag and looks for domains,
 * which rule the simulation out. A second pass multiplies either the refined scales or the refined
 * moments, directly in the shared parameter tables.
 */
#include "engine/setup/flipping_ratio_start.h"

#include <cmath>
#include <cstdlib>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/structure_factors/integrated_simulation.h"

namespace lkrn_flipping_ratio_start {

namespace {
namespace t = lkrn_engine_tables;

// The scales do not lie side by side in the phase parameters, so their slots are listed. Scale
// number c counts from 1: c = 6 is slot 12.
constexpr std::array<int, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

int scale_number(int k, int c, int p) {
    return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(
        k, Scale_Slots[static_cast<std::size_t>(c - 1)], p)];
}

// Jbt 1 and 10 scale slots 6 to 11, while -1 and -10 scale only slots 6 and 9. Parameters with
// number 0 are not refined and keep their values.
void rescale_moments(int k, int iat0, float f) {
    const int jbt = t::Phase_Header(k).Jbt;
    const bool all = jbt == 1 || jbt == 10;
    if (!all && jbt != -1 && jbt != -10)
        return;
    auto &at = t::Atom_Param_Table;
    for (int i = 1; i <= t::Phase_Header(k).Nat; ++i) {
        const int a = iat0 + i;
        const int nt = t::N_t(a);
        if (nt != 1 && nt != 3)
            continue;
        for (int s = 6; s <= 11; ++s)
            if ((all || s == 6 || s == 9) && at.param_number(a, s) != 0)
                at.value(a, s) *= f;
    }
}

} // namespace

void Flipping_Ratio_Start(int p, bool &flag) {
    bool domains = false;
    for (int k = 1; k <= t::Nph; ++k) {
        const auto c = static_cast<std::size_t>(k - 1);
        // Irf 4 is every kind of integrated data here: only flipping ratios
        // (Itypdata 2) are simulated, or a single-crystal scale would be
        // rescaled by a ratio of quantities it does not have.
        if (t::Phase_Pattern[c](p).Irf == 4 && t::Cry != 4 && t::Itypdata(p)[c] == 2)
            flag = true;
        domains = domains || t::Phase_Header[c].N_Domains != 0;
    }
    // Leaving only after the loop lets the flag be set even when no simulation follows.
    if (!flag || domains || lkrn_run_dimensions::Run_Dimensions.NPATT != 1 || t::Uni(p) == 10)
        return;
    lkrn_integrated_simulation::Flip_Ratio_Factors_Type r{};
    // A ratio of 1 means no correction, so a phase that the simulation leaves alone is not
    // rescaled.
    r.fill(1.0f);
    lkrn_integrated_simulation::Simulate_Flipping_Ratios(p, r);
    int iat0 = 0;
    for (int k = 1; k <= t::Nph; ++k) {
        const auto c = static_cast<std::size_t>(k - 1);
        // The atom offset is advanced before any continue, so that skipped phases still count
        // their atoms.
        const int offset = iat0;
        iat0 += t::Phase_Header[c].Nat;
        const float rk = r[c];
        // Only a deviation above 50 percent counts: 1.4 changes nothing, 1.6 or 0.4 rescales.
        if (t::Phase_Pattern[c](p).Irf != 4 || t::Itypdata(p)[c] != 2 ||
            !(std::fabs(rk - 1.0f) * 100.0f > 50.0f))
            continue;
        // The first scale decides. A phase with Jbt 1 or -1 whose first scale is refined gets
        // neither correction.
        if (scale_number(k, 1, p) != 0 && std::abs(t::Phase_Header[c].Jbt) != 1) {
            for (int s = 1; s <= 24; ++s)
                if (scale_number(k, s, p) != 0)
                    t::Phase_Param_Table.value(k, Scale_Slots[static_cast<std::size_t>(s - 1)],
                                               p) *= rk;
        } else if (scale_number(k, 1, p) == 0 && lkrn_run_globals::Refined_Parameter_Count > 0) {
            // Magnetic intensity goes with the square of the moment, so a ratio of 4 doubles the
            // moments.
            rescale_moments(k, offset, std::sqrt(std::max(rk, 0.0f)));
        }
    }
}

} // namespace lkrn_flipping_ratio_start
