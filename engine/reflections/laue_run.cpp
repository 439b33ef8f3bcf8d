/*
 * Drives the Laue part of a run, for the patterns whose Uni is 10. Laue_Setup checks the
 * contributing phases and, once all have passed, builds the reflection assignment; it has to come
 * before the first cycle. Laue_Cycle then computes intensities pattern by pattern, followed by the
 * agreement sums of the contributing phases, and Laue_Chi2 adds up the Chi2_Intens values found in
 * the engine tables.
 */
#include "engine/reflections/laue_run.h"

#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/reflections/laue_assignment.h"
#include "engine/reflections/laue_intensities.h"
#include "engine/reflections/laue_rfactors.h"
#include "engine/reflections/laue_structure_factor.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_laue_run {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
bool laue(int p) {
    return t::Uni(p) == 10;
}
const t::Phase_Pattern_Type &pp(int ph, int p) {
    return t::Phase_Pattern(ph, p);
}

[[noreturn]] void stop(const std::string &text) {
    lkrn_front_end::Stop_Warning(text, 1);
    throw rt::Program_Stop(text, 1); // the role never returns
}

} // namespace

void Laue_Setup() {
    bool any = false;
    for (int p = 1; p <= npatt(); ++p) {
        if (!laue(p))
            continue;
        // Set before any phase is looked at, so one Laue pattern is enough for the assignment
        // below, even when no phase contributes to it.
        any = true;
        const auto ps = static_cast<std::size_t>(p - 1);
        for (int ph = 1; ph <= t::Nph; ++ph) {
            if (pp(ph, p).Contr == 0)
                continue;
            const auto &h = t::Phase_Header(ph);
            if (!lkrn_laue_structure_factor::Laue_Phase_Type_Known(h.Jbt))
                stop(" => Phase " + rt::int_text(ph) + " of type Jbt = " + rt::int_text(h.Jbt) +
                     " has no structure factor for Laue pattern " + rt::int_text(p));
        }
        if (rs::Abs_Model[ps] != 0)
            rt::write_record(lkrn_run_globals::Listing_Unit,
                             " => The absorption model of pattern " + rt::int_text(p) +
                                 " is not applied: its absorption factor is 1");
    }
    // Runs once for all patterns together, after every check has passed, so a refused phase type
    // stops the run before anything is assigned.
    if (any)
        lkrn_laue_assignment::Laue_Wavelength_Histogram();
}

void Laue_Cycle(int npar) {
    for (int p = 1; p <= npatt(); ++p) {
        if (!laue(p) || t::Pattern_Flag(p) == 0)
            continue;
        // Domains are tested first: with them the extended routine runs whatever Cry is, and Cry 4
        // holds back the plain routine alone.
        if (t::Domains_Present)
            lkrn_laue_intensities::Laue_Intensities_Ext(p, npar);
        else if (t::Cry != 4)
            lkrn_laue_intensities::Laue_Intensities(p, npar);
        for (int ph = 1; ph <= t::Nph; ++ph)
            if (pp(ph, p).Contr != 0)
                lkrn_laue_rfactors::Rfactors_Integrated(p, ph, 2, 1);
    }
}

float Laue_Chi2() {
    float chi2 = 0.0f;
    for (int p = 1; p <= npatt(); ++p) {
        if (!laue(p) || t::Pattern_Flag(p) == 0)
            continue;
        // The same pattern and phase tests as in Laue_Cycle, so both cover the same phases. With
        // W_PAT 0.5 and phase values 2 and 4 the pattern adds 3.
        for (int ph = 1; ph <= t::Nph; ++ph)
            if (pp(ph, p).Contr != 0)
                chi2 += t::W_PAT(p) * t::Chi2_Intens(p, ph);
    }
    return chi2;
}

} // namespace lkrn_laue_run
