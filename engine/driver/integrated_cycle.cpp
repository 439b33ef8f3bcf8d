/*
 * Runs the least-squares pass of the integrated intensities and gathers their part of Chi2, in
 * loops over 1-based patterns that skip the Laue ones. Integrated_Passes works on the normal
 * equations of the cycle, and Integrated_Chi2 then sums weighted per-phase values held in the
 * engine tables. A call without evaluate reads what an earlier evaluation left there, so the order
 * of the calls matters.
 */
#include "engine/driver/integrated_cycle.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/profiles/bragg_r_factors.h"
#include "engine/structure_factors/integrated_intensities.h"
#include "engine/structure_factors/phase_r_factors.h"

namespace lkrn_integrated_cycle {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;

std::size_t idx(int n) {
    return static_cast<std::size_t>(n - 1);
}
int npatt() {
    // Clamped to the table size, so that the loops over patterns stay inside the fixed arrays; a
    // count of 0 or less runs none.
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
}
int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
bool refined(int p) {
    return t::Pattern_Flag[idx(p)] != 0;
}
bool integrated(int p) {
    return g::Integrated_Intensity_Pattern[idx(p)];
}
bool laue(int p) {
    return t::Uni[idx(p)] == 10;
}

void report_mode(int pattern, int phase, int mode, int cycle) {
    lkrn_phase_r_factors::Phase_R_Factors(pattern, phase, mode, cycle);
}

// The patterns whose phases enter the Chi2: the integrated ones, or every
// refined pattern of a one-pattern single-crystal file.
bool in_chi2(int p) {
    if (!refined(p))
        return false;
    if (t::Cry == 0)
        return integrated(p);
    return integrated(p) || t::Single_Pattern_Layout;
}

} // namespace

void Install_Report_Routine() {
    lkrn_bragg_r_factors::Phase_R_Factors = report_mode;
}

void Integrated_Passes(int n_params) {
    if (t::Irf4_Flag == 0 || t::Cry == 4)
        return;
    for (int p = 1; p <= npatt(); ++p) {
        if (!refined(p) || laue(p))
            continue;
        if (t::Single_Pattern_Layout)
            lkrn_front_end::Write_Message(" Calculation of Integrated intensities/Flipping "
                                          "ratios + Normal Matrix & vector...");
        if (t::Domains_Present)
            lkrn_structure_factors::Calc_Integrated_Intensities_Opt(p, n_params);
        else
            lkrn_structure_factors::Calc_Integrated_Intensities(p, n_params);
    }
}

float Integrated_Chi2(int cycle, bool evaluate) {
    float chi2 = 0.0f;
    for (int p = 1; p <= npatt(); ++p) {
        if (!in_chi2(p) || laue(p))
            continue;
        for (int ph = 1; ph <= nph(); ++ph) {
            const auto &pp = t::Phase_Pattern[idx(ph)][idx(p)];
            if (pp.Contr == 0)
                continue;
            // Has to come before the sum, which reads the stored value. It runs for phases of any
            // Irf that contribute, though only those with |Irf| 4 add below.
            if (evaluate)
                lkrn_phase_r_factors::Phase_R_Factors(p, ph, 2, cycle);
            // With a pattern weight of 0.5, two such phases at 2.0 and 4.0 add 1.0 and 2.0, so
            // 3.0.
            if (std::abs(pp.Irf) == 4)
                chi2 += t::W_PAT[idx(p)] * t::Chi2_Intens[idx(p)][idx(ph)];
        }
    }
    return chi2;
}

} // namespace lkrn_integrated_cycle
