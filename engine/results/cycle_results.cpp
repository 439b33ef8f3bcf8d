/*
 * Runs the reporting that follows a solved cycle: headers first, then the phases, the global
 * parameters, the linear restraints, the limit report and Chi2, and last the cycle totals. The
 * work on each group is left to other modules, which all receive the same listing and full flags.
 * They also share one counter of parameters held at their limits, which is complete only after the
 * global parameters, so the limit report must stay behind them. A running atom offset tells the
 * phase modules where each phase's atoms begin.
 */
#include "engine/results/cycle_results.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/codes/codewords.h"
#include "engine/data_files/agreement_factors.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/results/anisotropic_results.h"
#include "engine/results/atom_results.h"
#include "engine/results/cycle_totals.h"
#include "engine/results/final_tables.h"
#include "engine/results/global_results.h"
#include "engine/results/magnetic_results.h"
#include "engine/results/profile_results.h"
#include "engine/results/restraint_results.h"
#include "engine/results/shift_update.h"
#include "library/runtime/units.h"

namespace lkrn_cycle_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;

std::size_t ix(int one_based) {
    return static_cast<std::size_t>(one_based - 1);
}
int npatt() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
}
bool refined(int p) {
    return t::Pattern_Flag(p) != 0;
}
bool integrated(int p) {
    return rg::Integrated_Intensity_Pattern(p);
}

} // namespace

void Write_Cycle_Results(int cycle, int convergence_flag) {
    // Method labels; marks, limit list and handled marks.
    rs::Fit_Method_Label.fill("L.S.");
    // The label of every pattern was just set back to L.S., so a pattern shows M.L. only if it is
    // refined and has Iwg 1 in this call.
    for (int p = 1; p <= npatt(); ++p)
        if (refined(p) && t::Iwg(p) == 1)
            rs::Fit_Method_Label(p) = "M.L.";
    lkrn_shift_update::Start_Cycle_Call();
    // A reference, not a copy: what is stored in count below, the recalled number included, lands
    // in the shared results state.
    int &count = rs::Fixed_At_Limit_Count;

    // Flags of the call.
    const bool full = cycle == t::NCY || convergence_flag == 123 || rg::Last_Cycle_Asked;
    // A full call lists whatever Sho says. With Sho 1 and NCY 10, and neither convergence nor an
    // asked last cycle, listing is false for cycles 1 to 9 and true for cycle 10.
    const bool listing = full || t::Sho == 0;
    const int npar = rg::Refined_Parameter_Count;

    // Cycle header and convergence notice.
    if (listing)
        rt::write_unit(7, "(' ',120('+'),/,/,a,i4)", {" => CYCLE No.: ", cycle});
    if (convergence_flag == 123) {
        lkrn_front_end::Write_Message(" ");
        lkrn_front_end::Write_Message_Value(" Convergence reached at this CYCLE !!!!: CYCLE No.",
                                            cycle, 0.0f, 1);
        rt::write_unit(
            7, "(a,/,a)",
            {" =>  Convergence reached at this CYCLE !!!!", " =>  Parameter shifts set to zero"});
        rt::write_unit(8, "(/,a,i4)",
                       {" => Convergence reached at this CYCLE !!!!: CYCLE No.", cycle});
    }
    // Summary header.
    if (full) {
        rt::write_unit(8, "(/,a,/)", {" ==> RESULTS OF REFINEMENT:"});
        rt::write_unit(8, "(/,a,i4,/)", {" => No. of fitted parameters: ", npar});
        // The summary lists a held parameter with a sigma of 0, which reads as exact.
        if (const std::string held = lkrn_final_tables::Held_Parameters_Line(); !held.empty())
            rt::write_unit(8, "(a,/)", {held});
        for (const std::string &line : lkrn_final_tables::Nearly_Dependent_Lines())
            rt::write_unit(8, "(a,/)", {line});
    }
    // Expected R-factors of the profile patterns.
    if (t::Cry == 0)
        for (int p = 1; p <= npatt(); ++p)
            if (refined(p) && !integrated(p))
                lkrn_agreement_factors::Rexp_DW_Indicators(p);

    // Phases.
    int offset = 0;
    for (int w = 1; w <= std::clamp(t::Nph, 0, t::Max_Phases); ++w) {
        // A negative Nat counts as no atoms, so it can't move the offset back.
        const int nat = std::max(t::Phase_Header(w).Nat, 0);
        // An excluded phase writes nothing, but its atoms keep their places in the numbering. With
        // 3, 5 and 2 atoms and the second phase excluded, the third still starts at offset 8;
        // without this step it would read the second phase's atoms.
        if (lkrn_codewords::Phase_Excluded[ix(w)]) {
            offset += nat;
            continue;
        }
        lkrn_atom_results::Write_Atom_Results(w, offset, count, listing, full);
        lkrn_anisotropic_results::Write_Anisotropic_Results(w, offset, count, listing, full);
        lkrn_restraint_results::Write_Restraint_Results(w, listing, full);
        const lkrn_atom_results::Phase_Kind kind = lkrn_atom_results::Classify_Phase(w);
        if (kind.magnetic)
            lkrn_magnetic_results::Write_Magnetic_Results(nat, w, offset, count,
                                                          kind.negative_magnetic ? 1 : 0, listing,
                                                          full, rs::Param_Stored_Mark);
        for (int p = 1; p <= npatt(); ++p)
            if (refined(p) && t::Phase_Pattern(w, p).Contr != 0)
                lkrn_profile_results::Write_Profile_Results(p, w, count, listing, full,
                                                            rs::Param_Stored_Mark);
        offset += nat;
    }

    // Global parameters of every pattern.
    for (int p = 1; p <= npatt(); ++p)
        if (refined(p) && (!integrated(p) || t::Uni(p) == 10))
            lkrn_global_results::Write_Global_Results(p, cycle, count, listing, full);

    // General linear restraints.
    if (t::NLI > 0)
        lkrn_cycle_totals::Write_Linear_Restraints(listing, full);

    // A call that applies no shift (the convergence call, or cycles taken back to their best
    // point) leaves what the last cycle held at its limits there: its listing and summary
    // tell it.
    if (t::Nre != 0) {
        bool shifted = false;
        const auto &vx = lkrn_work_arrays::Work_Arrays.VX;
        // The scan stops at the shorter of VX and the parameter count, so an empty VX or no
        // parameters counts as no shift applied.
        for (std::size_t i = 0;
             i < std::min(vx.size(), static_cast<std::size_t>(std::max(npar, 0))); ++i)
            shifted = shifted || vx(i) != 0.0f;
        // The remembered list is recalled only when this call found nothing at a limit; a count
        // above 0 is kept instead, even on the convergence call. This has to come before the
        // reports below, which test count.
        if ((convergence_flag == 123 || !shifted) && count == 0)
            count = lkrn_shift_update::Recall_Fixed_At_Limits();
        else
            lkrn_shift_update::Keep_Fixed_At_Limits(count);
    }

    // 11-13. Limit report and global Chi2.
    const char *chi2 = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    if (listing) {
        if (t::Nre != 0 && count > 0)
            lkrn_shift_update::Report_Fixed_At_Limits(full, count, npar);
        rt::write_unit(7, "(/,a,e10.3)", {chi2, rg::Global_Chi2});
    }
    // In a sequential run this happens on each cycle with something at a limit, even when listing
    // is off.
    if (t::Nre != 0 && count > 0 && rg::Sequential_Mode != 0)
        lkrn_shift_update::Tell_Fixed_At_Limits(count);
    if (full)
        rt::write_unit(8, "(/,a,e10.3)", {chi2, rg::Global_Chi2});
    // Chi2 goes to the messages on every call, whatever the two flags say.
    lkrn_front_end::Write_Message_Value(chi2, 0, rg::Global_Chi2, 2);

    // Bragg R-factors and the background filter.
    lkrn_cycle_totals::Write_Cycle_Totals(cycle, listing, full);
}

} // namespace lkrn_cycle_results
