// The end of the set-up: limits, optimisation settings and parameter names,
// the end-of-set-up checks and the calculation modes for routine tasks.
#include "engine/setup/limits_and_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/printed_units.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/flipping_ratio_start.h"
#include "engine/setup/phase_common.h"
#include "engine/setup/phase_steps.h"
#include "engine/structure_factors/powder_phase_f2.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
namespace pst = lkrn_phase_setup_tables;
namespace refl = lkrn_reflection_tables;
using detail::ix;
using detail::Listing;
using detail::out;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
int refined_count() {
    return lkrn_run_globals::Refined_Parameter_Count;
}
// The atoms of all phases lie one after another in the atom table, so a phase starts after the
// atoms of the phases before it. With 4 and 7 atoms in phases 1 and 2, phase 3 has offset 11 and
// its second atom is row 13.
int atom_offset(int iph) {
    int n = 0;
    for (int p = 1; p < iph; ++p)
        n += t::Phase_Header[ix(p)].Nat;
    return n;
}

// Indexed directly by Calculation_Mode, so the order is fixed: entry k is the general family and
// entry 10 + k its pseudo-Voigt counterpart. Set_Calculation_Modes produces 0, 1, 5, 10, 11 and
// 15.
constexpr std::array<std::string_view, 19> Mode_Names = {
    "CM_GENERAL     ", "CM_NEUTRONS_N  ", "CM_NEUTRONS_NM ", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB ",
    "CM_XRAYS       ", "CM_XRAYS_MIC   ", "CM_XRAYS_RB    ", "CM_PROFILEMATCH", "CM_GENERAL     ",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N  ", "PV_NEUTRONS_NM ", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB ",
    "PV_XRAYS       ", "PV_XRAYS_MIC   ", "PV_XRAYS_RB    ", "PV_PROFILEMATCH"};

// Reciprocal metric term of cell index i (1..6): G*11, G*22, G*33, 2G*23,
// 2G*13, 2G*12 for a, b, c, alpha, beta, gamma.
float metric_term(const lkrn_crystal_metrics::Cell_Type &c, int i) {
    switch (i) {
    case 1:
        return c.GR[0][0];
    case 2:
        return c.GR[1][1];
    case 3:
        return c.GR[2][2];
    case 4:
        // The factor 2 is there because a mixed term such as kl occurs twice in the quadratic form
        // of the symmetric metric.
        return 2.0f * c.GR[1][2];
    case 5:
        return 2.0f * c.GR[0][2];
    default:
        return 2.0f * c.GR[0][1];
    }
}

} // namespace

// Replaces the limits of cell parameters, read as lengths and angles, by limits on reciprocal
// metric terms, and returns whether any phase had one. It works in place on VLIM1 and VLIM2, so it
// must run once per reading of the limits: a second call would take metric terms for lengths.
bool Convert_Cell_Limits() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    bool found = false;
    // A cell parameter that several phases or patterns share (a joint X-ray and neutron
    // refinement, a magnetic phase on the nuclear cell) is converted from the lengths and
    // angles the file gave each time, never from the metric terms an earlier one made.
    const std::vector<float> given_low(w.VLIM1.data(), w.VLIM1.data() + w.VLIM1.size()),
        given_high(w.VLIM2.data(), w.VLIM2.data() + w.VLIM2.size());
    for (int p = 1; p <= npatt(); ++p) {
        if (t::Pattern_Flag[ix(p)] == 0)
            continue;
        for (int f = 1; f <= t::Nph; ++f) {
            std::array<float, 6> low{}, high{};
            const auto &cell = t::Phase_Cell[ix(f)][ix(p)];
            // Both cells start from the current values, and only limited parameters move away from
            // them. A reciprocal metric term depends on the whole cell, so each bound needs all
            // six numbers.
            for (std::size_t i = 0; i < 6; ++i)
                low[i] = high[i] = cell[i];
            bool limited = false;
            for (int k = 1; k <= t::Nre; ++k) {
                // ILI gives the parameter number of limit entry k; the limits themselves are
                // stored by that number, not by k.
                const int n = w.ILI(ix(k));
                for (int i = 1; i <= 6; ++i)
                    if (n > 0 && ix(n) < given_low.size() &&
                        t::Phase_Param_Table.number(f, Phase_Slot::Cell_A - 1 + i, p) == n) {
                        // One number may sit in several cell slots, as when a and b are refined
                        // together; each of them then takes the same pair of limits.
                        limited = true;
                        low[ix(i)] = given_low[ix(n)];
                        high[ix(i)] = given_high[ix(n)];
                    }
            }
            if (!limited)
                continue;
            found = true;
            lkrn_crystal_metrics::Cell_Type lo, hi;
            lkrn_crystal_metrics::set_crystal_cell({low[0], low[1], low[2]},
                                                   {low[3], low[4], low[5]}, lo, 'A');
            lkrn_crystal_metrics::set_crystal_cell({high[0], high[1], high[2]},
                                                   {high[3], high[4], high[5]}, hi, 'A');
            // A second pass is needed because the metric terms exist only after every limit of
            // this phase has gone into the two cells.
            for (int k = 1; k <= t::Nre; ++k) {
                const int n = w.ILI(ix(k));
                for (int i = 1; i <= 6; ++i)
                    if (n > 0 &&
                        t::Phase_Param_Table.number(f, Phase_Slot::Cell_A - 1 + i, p) == n) {
                        // Lengths and angles do not order the metric terms the
                        // same way: the limits keep the smaller term first.
                        const float a = metric_term(lo, i), b = metric_term(hi, i);
                        w.VLIM1(ix(n)) = std::min(a, b);
                        w.VLIM2(ix(n)) = std::max(a, b);
                        // The reports give the limits as read.
                        const bool kept = a <= b;
                        // The given limits are swapped together with the terms, so each stays
                        // paired with its own term. In a right-angled cell with a from 4 to 5, the
                        // terms are 0.0625 and 0.04: VLIM1 gets 0.04, and 5 is handed over before
                        // 4.
                        lkrn_printed_units::Keep_Given_Cell_Limits(
                            n, kept ? low[ix(i)] : high[ix(i)], kept ? high[ix(i)] : low[ix(i)]);
                    }
            }
            // Twelve numbers as low and high pairs, a at 0 and 1 up to gamma at 10 and 11, in
            // lengths and angles and not reordered. There is one set per phase, so with several
            // patterns the last limited one stays.
            auto &saved = pst::Saved_Cell_Limits[ix(f)];
            for (std::size_t i = 0; i < 6; ++i) {
                saved[2 * i] = low[i];
                saved[2 * i + 1] = high[i];
            }
        }
    }
    return found;
}

void Get_Param_Name(int n) {
    lkrn_param_names::Get_Param_Name(n);
}

// Drops the phase 1 tag and all that follows it from a name, then pushes the first eight
// characters to the right. For example, Scale_ph1_pat1 is cut to Scale, which then ends at column
// 8 of the 20. A name without the tag comes back only fitted to 20 characters.
std::string Short_Global_Name(const std::string &name) {
    std::string s = lkrn_text::fit(name, 20);
    std::size_t k = std::string::npos;
    // The following character is checked so that _ph1 inside _ph12 does not count as phase 1. The
    // search runs on to the end, so the last true tag decides where to cut.
    for (std::size_t pos = s.find("_ph1"); pos != std::string::npos; pos = s.find("_ph1", pos + 1))
        if (pos + 4 >= s.size() || s[pos + 4] < '0' || s[pos + 4] > '9')
            k = pos;
    if (k == std::string::npos)
        return s;
    // Fitted to 20 again because the cut can leave fewer than 8 characters, and substr(8) throws
    // on a string that short.
    s = lkrn_text::fit(s.substr(0, k), 20);
    const std::string head = lkrn_text::fit_right(lkrn_text::trim_right(s.substr(0, 8)), 8);
    return head + s.substr(8);
}

// Looks for numbers from 1 to the refined count that no parameter carries; such a number would
// leave an empty row and column in the normal matrix. If 5 parameters are declared and only 1, 2,
// 3 and 5 are used, element 4 is reported. The same scan also counts the atom parameters of each
// phase in Npar_Phase.
bool Report_Normal_Matrix_Holes() {
    const int n = refined_count();
    const int nph = t::Nph;
    // Which value carries each number first, in the fixed order of the scan:
    // 0 none yet, 1 pattern or phase slot, 2 + k an atom of phase k, 100 other.
    std::vector<int> owner(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
    // The first carrier wins, so the order of the scans below matters: a number shared by a phase
    // slot and an atom stays with the slot and is not counted for the atom's phase. Numbers
    // outside 1 to n are ignored here; those beyond n belong to Report_Codes_Beyond_Count.
    auto mark = [&](int num, int who) {
        if (num >= 1 && num <= n && owner[static_cast<std::size_t>(num)] == 0)
            owner[static_cast<std::size_t>(num)] = who;
    };
    for (int p = 1; p <= npatt(); ++p) {
        for (int s = 1; s <= t::Pattern_Slots; ++s)
            mark(t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(p, s)], 1);
        for (int ph = 1; ph <= nph; ++ph)
            for (int s = 1; s <= t::Phase_Slots; ++s)
                mark(t::Phase_Param_Table.number(ph, s, p), 1);
    }
    for (int ph = 1; ph <= nph; ++ph) {
        const int n0 = atom_offset(ph);
        for (int i = 1; i <= t::Phase_Header[ix(ph)].Nat; ++i)
            for (int s = 1; s <= t::Atom_Slots; ++s)
                mark(t::Atom_Param_Table.param_number(n0 + i, s), 2 + ph);
    }
    for (int ph = 1; ph <= nph; ++ph)
        for (int j = 1; j <= t::Phase_Header[ix(ph)].Nvk && j <= t::Max_Kvectors; ++j)
            for (int c = 1; c <= 3; ++c)
                mark(t::Kvec_Param_Table.param_number(ph, j, c), 100);
    for (const auto &set : t::Domain_Population_Numbers)
        for (const auto &d : set)
            for (float v : d) {
                // Kept as reals; a number equals n when it holds exactly n.
                const float r = std::trunc(v);
                if (r == v)
                    mark(static_cast<int>(r), 100);
            }
    // Reset here because the loop below only adds; otherwise a repeated check would double the
    // counts.
    pst::Npar_Phase.fill(0);
    bool hole = false;
    for (int k = 1; k <= n; ++k) {
        const int who = owner[static_cast<std::size_t>(k)];
        // Atom owners were stored as 2 + phase, so owner 3 is phase 1 and owner 4 is phase 2; 100
        // is left for the other carriers and must stay above every atom owner.
        if (who >= 3 && who < 100)
            ++pst::Npar_Phase[ix(who - 2)];
        if (who != 0)
            continue;
        hole = true;
        // The scan goes on after a hole, so one run reports every missing element, both as a
        // message and in the listing.
        lkrn_front_end::Write_Message_Value(" => Hole in the matrix!, missing element:", k, 0.0f,
                                            1);
        out(Listing, "(a,i3,a)",
            {" => Hole in the matrix!, element ", k, "in the Normal matrix is missing"});
    }
    return hole;
}

// The counterpart of the hole check: it reports parameters whose number exceeds the refined count,
// which the hole scan passes over in silence. It returns true when at least one was found and
// leaves stopping to the caller.
bool Report_Codes_Beyond_Count() {
    const int n = refined_count();
    // A run that refines nothing keeps its codes for a later one.
    if (n <= 0)
        return false;
    const auto beyond = lkrn_param_names::Names_Beyond(n);
    for (const auto &b : beyond) {
        const std::string text = lkrn_runtime::write_fmt(
            "(a,a,a,i0,a,i0,a)", {" => Refinement code of ", b.name, ": parameter number ",
                                  b.number, " is beyond the ", n, " refined parameters declared"});
        lkrn_front_end::Write_Message(text);
        detail::line(Listing, text);
    }
    return !beyond.empty();
}

namespace {

// The conditions of a Monte Carlo search (Cry 2) or an annealing run (Cry 3).
void Search_Settings() {
    const auto &c = t::Search_Conditions;
    // The two kinds of run share the Search_Conditions record but list different parts of it;
    // other values of Cry print nothing.
    if (t::Cry == 2) {
        detail::line(Listing, "");
        out(Listing, "(a,i8,a,i6,a)",
            {"  => A number of ", c.NCyclM, " random configurations will be tested on ", t::Num_Ref,
             " observations"});
        out(Listing, "(a,i3,a)", {"     The best ", c.Nsolu, " solutions will be printed"});
        if (c.Nscalef != 0)
            detail::line(Listing, "     The scale factor will be calculated automatically");
        return;
    }
    if (t::Cry != 3)
        return;
    detail::line(Listing, "");
    detail::line(Listing, "  => SIMULATED ANNELING PARAMETERS    ");
    detail::line(Listing, "");
    out(Listing, "(a,f10.4)", {"  => The Initial temperature for SA is    :", c.T_ini});
    out(Listing, "(a,f10.4)", {"  => The annealing parameter        is    :", c.Anneal});
    out(Listing, "(a,f10.4)", {"  => The minimun accepted conf.(%)  is    :", c.Accept});
    out(Listing, "(a,i6)", {"  => The maximum number of temperatures is:", c.NumTemps});
    detail::line(Listing, c.InitConf == 0 ? "  => The initial configuration is selected at random"
                                          : "  => The initial configuration is read from PCR file");
    out(Listing, "(a,i6,a,i6,a)",
        {"  => A number of ", c.NCyclM, " cycles/temperature will be performed on ", t::Num_Ref,
         " observations"});
    out(Listing, "(a,i6,a)",
        {"  => A number of ", c.NumThCyc,
         " thermalization cycles will be performed before taking averages"});
    out(Listing, "(a,i3,a)", {"     The best ", c.Nsolu, " solutions will be printed"});
    if (c.ISwap != 0)
        detail::line(Listing, "  => Swaping of coordinates are allowed in this SAn run");
    if (c.Var_Real_Imag != 0) {
        std::string list = " => Coefficients allowed to switch Real/Imaginary:";
        // Var_Real_Imag is both the switch and the length of the list. It is held between 0 and
        // Max_Switch_Coefficients, so a negative value prints the heading without numbers.
        const int n = std::min(std::max(c.Var_Real_Imag, 0), t::Max_Switch_Coefficients);
        for (int i = 0; i < n; ++i)
            list += lkrn_runtime::write_fmt("(i4)",
                                            {c.RealImag_Switch_List[static_cast<std::size_t>(i)]});
        detail::line(Listing, list);
    }
    detail::line(Listing, c.Nscalef != 0
                              ? "     The scale factor will be calculated automatically"
                              : "     The scale factor is fixed (or in the parameter set)");
    detail::line(Listing, c.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                                        : "     The steps in parameter space are fixed by user");
}

} // namespace

// Prints the limits, the search settings and the names with starting values of the refined
// parameters. The order matters: limits are listed as read before Convert_Cell_Limits overwrites
// them, and names must exist before they are shortened and printed.
void Limits_Settings_And_Names() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    lkrn_codewords::Mark_Phases_Without_Codes();
    if (t::Nre != 0) {
        detail::line(Listing, "");
        detail::line(Listing, " => The following parameter limits have been read:");
        detail::line(Listing, "");
        for (int i = 1; i <= t::Nre; ++i) {
            const int n = w.ILI(ix(i));
            // As read: limits that follow a rigid group's angle are held in radians.
            const float f = lkrn_printed_units::Limit_Factor(n);
            // Two indexings meet here: limits are found by parameter number n, while the step and
            // the boundary condition belong to limit entry i. With entry 2 for parameter 7, the
            // limits come from place 7 and the step from place 2.
            out(Listing, "(a,i4,a,2f14.4,a,f14.4,i4)",
                {"  -> Parameter no.: ", n, " Limits: ", w.VLIM1(ix(n)) * f, w.VLIM2(ix(n)) * f,
                 " Step for SA & BoundaryCond: ", w.DVX(ix(i)) * f, w.JPOUT(ix(i))});
        }
        // The converted limits are listed separately, once for each phase, pattern and cell slot
        // that carries the number, so a shared parameter appears more than once.
        if (Convert_Cell_Limits())
            for (int p = 1; p <= npatt(); ++p)
                for (int f = 1; f <= t::Nph; ++f)
                    for (int i = 1; i <= t::Nre; ++i)
                        for (int s = 6; s <= 11; ++s) {
                            const int n = w.ILI(ix(i));
                            if (n > 0 && t::Phase_Param_Table.number(f, s, p) == n)
                                out(Listing, "(a,i4,a,2f14.6)",
                                    {"  -> Modified internal limit for cell parameter no.: ", n,
                                     " Limits: ", w.VLIM1(ix(n)), w.VLIM2(ix(n))});
                        }
    }
    Search_Settings();
    // The search settings are already printed at this point; a run without refined parameters ends
    // here, with no name table.
    const int n = refined_count();
    if (n <= 0)
        return;
    Get_Param_Name(n);
    if (t::Cry != 0)
        for (int i = 1; i <= n; ++i)
            w.NAMPAR.set(ix(i), Short_Global_Name(std::string(w.NAMPAR(ix(i)))));
    const std::string dashes = "     " + std::string(62, '-');
    detail::line(Listing, "");
    detail::line(Listing, dashes);
    detail::line(Listing, "      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
    detail::line(Listing, dashes);
    detail::line(Listing, "");
    for (int p = 1; p <= npatt(); ++p)
        for (int f = 1; f <= t::Nph; ++f) {
            const int laue = t::Phase_Symmetry[ix(f)].Laue;
            // In these Laue classes only a and c supply a starting value; a number found in
            // another cell slot leaves VALX untouched here.
            const bool hexa = laue >= 8 && laue <= 12;
            for (int i = 1; i <= 6; ++i) {
                if (hexa && i != 1 && i != 3)
                    continue;
                const int num = t::Phase_Param_Table.number(f, Phase_Slot::Cell_A - 1 + i, p);
                // A cell parameter starts from the phase's current cell. If several phases or
                // patterns share the number, the last one scanned decides the value.
                if (num >= 1 && num <= n)
                    w.VALX(static_cast<std::size_t>(num)) = t::Phase_Cell[ix(f)][ix(p)][ix(i)];
            }
        }
    // Printed_Factor scales only the printed number; VALX keeps its internal unit.
    for (int i = 1; i <= n; ++i)
        out(Listing, "(5x,a,i5,a,a,e18.8)",
            {" ->  Parameter number ", i,
             "   -> Symbolic Name: ", lkrn_text::fit_right(lkrn_text::trim(w.NAMPAR(ix(i))), 20),
             w.VALX(static_cast<std::size_t>(i)) * lkrn_printed_units::Printed_Factor(i)});
}

// Runs the last checks and corrections before calculation: parameter numbering, points without
// variance, reflection settings and array room, then the start of flipping-ratio phases. The first
// checks can stop the run; the later ones rewrite data that the final step may use, so keep this
// order.
void End_Of_Setup_Checks() {
    // Applies for Cry from -1 to 1. Each report lists all its findings before the stop, but a hole
    // ends the checks before codes beyond the count are looked at.
    if (std::abs(t::Cry) < 2 && Report_Normal_Matrix_Holes())
        detail::stop(" Hole(s) in the Normal Matrix ");
    if (std::abs(t::Cry) < 2 && Report_Codes_Beyond_Count())
        detail::stop(" Refinement code(s) beyond the number of refined parameters ");
    auto &pts = lkrn_work_arrays::Point_Arrays;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    if (t::Cry == 0)
        for (int p = 1; p <= npatt(); ++p) {
            const std::size_t q = ix(p);
            // These patterns are left out of the correction, which is meant for profile points.
            if (lkrn_run_globals::Integrated_Intensity_Pattern[q])
                continue;
            for (int i = 1; i <= dim.NPTS[q]; ++i) {
                const std::size_t j = ix(i);
                // Anything not greater than zero falls through to the correction, which includes
                // negative variances and NaN.
                if (pts.VAR(j, q) > 0.0f)
                    continue;
                out(Listing, "(a,i7,a,f14.4,a)",
                    {" => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ", pts.TXV(j, q),
                     "  Intensity fixed to 1.0 and variance to 1E6"});
                pts.Y(j, q) = 1.0f;
                // A variance of 1E6 is a standard deviation of 1000 on an intensity of 1, so the
                // point stays in the pattern but says almost nothing about the model.
                pts.VAR(j, q) = 1.0e6f;
            }
        }
    // The starting rescale of flipping-ratio phases simulates their ratios: the structure
    // factors read their own copies of the species and scattering lengths, which the run
    // driver makes only after the set-up. Without them every nuclear part is 0, every ratio 1
    // and the factor the mean observed ratio.
    bool simulated = false;
    // Only asks whether at least one phase needs the simulation, so the tables are refreshed once
    // and not per phase. Phase_Pattern is indexed by phase first, Itypdata by pattern first.
    for (int p = 1; p <= npatt(); ++p)
        for (int ph = 1; ph <= t::Nph; ++ph)
            simulated = simulated || (t::Phase_Pattern[ix(ph)][ix(p)].Irf == 4 && t::Cry != 4 &&
                                      t::Itypdata[ix(p)][ix(ph)] == 2);
    if (simulated)
        lkrn_powder_phase_f2::Refresh_Structure_Factor_Tables();
    bool flipping = false;
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t q = ix(p);
        int nref = 0, nint = 0;
        for (int ph = 1; ph <= t::Nph; ++ph) {
            auto &pp = t::Phase_Pattern[ix(ph)][q];
            // Phases with Jbt 2 or -2 are forced to Irf 2 whatever was read. This comes before
            // Flipping_Ratio_Start, which therefore runs with the corrected value.
            if (std::abs(t::Phase_Header[ix(ph)].Jbt) == 2 && pp.Irf != 2)
                pp.Irf = 2;
            nref += refl::phase_in_pattern(ph, p).NREF_PH;
            nint += t::Nref_Int[q][ix(ph)];
        }
        // Points, reflections and integrated intensities of all phases together must stay below
        // MaxPOINT, and equality is refused. With MaxPOINT 10000, 1500 reflections and 500
        // intensities, 7999 points pass and 8000 do not.
        if (dim.NPTS[q] >= dim.MaxPOINT - nref - nint)
            detail::stop(" Too many reflections or too many points! ");
        lkrn_flipping_ratio_start::Flipping_Ratio_Start(p, flipping);
    }
}

// Chooses a calculation mode for each pattern from what its contributing phases have in common.
// The mode is a sum: 10 if the pseudo-Voigt family applies, plus 1 or 5 if all phases agree on
// that fast case, and 0 overall when a phase needs the general code.
void Set_Calculation_Modes() {
    detail::line(Listing, " ");
    // Filled before the test of Opt, so switching optimisation off leaves every pattern in general
    // mode 0.
    pst::Calculation_Mode.fill(0);
    std::array<int, t::Max_Phases> code{};
    if (!t::Opt) {
        detail::line(Listing, " => No optimization for routine tasks");
        return;
    }
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t q = ix(p);
        bool all_pv = true, general = false, no_pv = false;
        // -1 marks that no contributing phase has been seen yet; it cannot clash with a real code,
        // since k runs from 0 to 7.
        int agree = -1;
        bool same = true;
        for (int f = 1; f <= t::Nph; ++f) {
            const auto &pp = t::Phase_Pattern[ix(f)][q];
            // A phase that does not contribute has no say, so it cannot hold the pattern back from
            // a fast mode.
            if (pp.Contr == 0)
                continue;
            const auto &h = t::Phase_Header[ix(f)];
            // One phase with another profile number is enough to rule out the pseudo-Voigt family
            // for the whole pattern.
            if (pp.Npr != 7)
                all_pv = false;
            // Requires no size, strain or Str model and one of three profile numbers, of which 7
            // counts only when Uni is 0. It separates code 1 from 3 and code 5 from 6 below.
            const bool simple = h.Size_Model == 0 && h.Str == 0 && h.Strain_Model == 0 &&
                                (pp.Npr == 5 || pp.Npr == 12 || (pp.Npr == 7 && t::Uni[q] == 0));
            const int jt = pp.Jtyp, kind = std::abs(h.Jbt);
            int k = 0;
            // With Jbt 4, the sign of Jtyp is ignored for 1 and 3, so -1 gives 4. In the next
            // branch -1 gives 0, while Jtyp 1 gives 1 for a simple phase and 3 otherwise.
            // Combinations not listed keep 0, which rules out the fast cases.
            if (h.Jbt == 4)
                k = (jt == 0 || jt == 2) ? 7 : (std::abs(jt) == 1 || std::abs(jt) == 3) ? 4 : 0;
            else if (h.Jbt == 0 || kind == 2 || kind == 3)
                k = (jt == 0 || jt == 2)   ? (simple ? 5 : 6)
                    : (jt == 1 || jt == 3) ? (simple ? 1 : 3)
                                           : 0;
            else if (kind == 1)
                k = 2;
            code[ix(f)] = k;
            // The fast families have no layer term and no phase zero; the
            // pseudo-Voigt family has no special reflections either.
            const bool layer = t::Phase_Commands[ix(f)].Layer_Kind != 0;
            const bool own_zero = t::Phase_Own_Zero[ix(f)][q];
            // Special reflections matter only for profile 7. They bar the pseudo-Voigt family
            // through no_pv and leave the choice between the 0, 1 and 5 cases open.
            if (pp.Nsp_Ref > 0 && pp.Npr == 7)
                no_pv = true;
            if (layer || own_zero || (pp.Nsp_Ref > 0 && pp.Npr == 7)) {
                // Only a layer term or an own zero forces mode 0 for the pattern, and once set the
                // flag stays set whatever the later phases are.
                general = general || layer || own_zero;
                out(Listing, "(a,i2,a,i3,a)",
                    {" => Phase", f, " in pattern#", p,
                     " uses terms the fast calculation modes lack: general mode used"});
            }
            // The first contributing phase sets the code to match; a single different code later
            // clears same for the whole pattern.
            if (agree < 0)
                agree = k;
            else if (agree != k)
                same = false;
        }
        const int B = all_pv && !no_pv ? 10 : 0;
        // Codes other than 1 and 5 give 0 even when all phases agree, so two phases of code 3 get
        // no fast case.
        const int A = (same && (agree == 1 || agree == 5)) ? agree : 0;
        // Two phases with profile 7, Uni 0, no size or strain model, Jbt 0 and Jtyp 0 both have
        // code 5, giving 10 + 5 = 15, listed as PV_XRAYS. If one had Jtyp 1 instead, the codes 5
        // and 1 would differ and the mode would be 10.
        pst::Calculation_Mode[q] = general ? 0 : B + A;
    }
    detail::line(Listing, " => Optimizations for routine tasks applied:");
    for (int p = 1; p <= npatt(); ++p)
        out(Listing, "(a,i3,2x,a)",
            {" => Calculation mode for patter#: ", p,
             Mode_Names[static_cast<std::size_t>(pst::Calculation_Mode[ix(p)])]});
    detail::line(Listing, " ");
}

} // namespace lkrn_setup_phases
