/*
 * Copies the cycle settings and each pattern's reduction and weighting to a record and back.
 * Numbers that did not read leave the model's alone, while the two flags and the stop entry are
 * always written.
 */
#include "editor/model/sections/refinement.h"

#include <algorithm>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

void keep_or(float &held, const std::optional<float> &typed) {
    if (typed)
        held = *typed;
}

} // namespace

Refinement_Settings Load_Refinement() {
    Refinement_Settings s;
    s.cycles = t::NCY;
    s.eps = t::Eps;
    s.r_at = t::R_at;
    s.r_an = t::R_an;
    s.r_pr = t::R_pr;
    s.r_gl = t::R_gl;
    s.each_cycle = t::Ias == 1;
    // Dum holds two choices in one number. A Dum of 3 sets this flag and shows stop entry 3; if
    // the flag is then cleared, storing gives Dum 2.
    s.bragg_excluded = t::Dum == 3;
    s.stop = std::clamp(t::Dum, 0, 2) + 1;
    // An Iwg of 3 is shown as 2. Storing 2 again leaves the 3, whereas storing 1 replaces it.
    for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p)
        s.patterns.push_back({t::Ste(p), std::clamp(t::Iwg(p), 0, 2)});
    return s;
}

void Store_Refinement(const Refinement_Settings &s) {
    if (s.cycles)
        t::NCY = *s.cycles;
    keep_or(t::Eps, s.eps);
    keep_or(t::R_at, s.r_at);
    keep_or(t::R_an, s.r_an);
    keep_or(t::R_pr, s.r_pr);
    keep_or(t::R_gl, s.r_gl);
    t::Ias = s.each_cycle ? 1 : 0;
    t::Dum = s.bragg_excluded ? 3 : std::clamp(s.stop, 1, 3) - 1;
    // Patterns without a record, or records without a pattern, are passed over.
    const int n =
        std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, static_cast<int>(s.patterns.size()));
    for (int p = 1; p <= n; ++p) {
        const auto &typed = s.patterns[static_cast<std::size_t>(p - 1)];
        if (typed.reduction)
            t::Ste(p) = *typed.reduction;
        // A weighting the dialog has no choice for (3, SHELX weights) is kept as long as the
        // choice shown for it is.
        if (typed.weighting >= 0 && typed.weighting <= 2 &&
            typed.weighting != std::clamp(t::Iwg(p), 0, 2))
            t::Iwg(p) = typed.weighting;
    }
}

} // namespace lkrn_vosil
