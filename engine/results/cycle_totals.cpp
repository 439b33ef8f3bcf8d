/*
 * Closes the results of a cycle in two separate steps. Write_Linear_Restraints prints each
 * restraint with its equation, then the sums, building items and format text side by side so that
 * a quotient without a value can be printed as asterisks. Write_Cycle_Totals decides whether the
 * Bragg R-factors are computed and then calls the background filter for the patterns that use it.
 * The sums and Chi2 are read from shared run state, so they must be up to date before the call.
 */
#include "engine/results/cycle_totals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/codes/codewords.h"
#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/linear_restraints.h"
#include "engine/model/phase_tables.h"
#include "engine/model/printed_units.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/bragg_r_factors.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_cycle_totals {

namespace {

namespace t = lkrn_engine_tables;
namespace lr = lkrn_linear_restraints;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
using std::size_t;

// Value before this cycle's shift of parameter n (0 when n has no entry), in the unit of the
// control file.
float value_before_shift(int n) {
    const auto &w = lkrn_work_arrays::Work_Arrays;
    // The two arrays are indexed differently: parameter n is entry n of VALX but entry n-1 of DVX,
    // so parameter 1 reads VALX(1) and DVX(0). That is why one bound uses >= and the other >.
    if (n < 1 || static_cast<size_t>(n) >= w.VALX.size() || static_cast<size_t>(n) > w.DVX.size())
        return 0.0f;
    return (w.VALX(static_cast<size_t>(n)) - w.DVX(static_cast<size_t>(n - 1))) *
           lkrn_printed_units::Printed_Factor(n);
}

// A quotient for a field of the listing, or the field's asterisks when the
// divisor is zero (or the quotient is not a number).
void add_quotient(rt::OutList &items, std::string &fmt, float num, float den, const char *desc,
                  int width) {
    // Each call adds exactly one item and one descriptor, which keeps the list and the format in
    // step. The caller supplies the commas around it, and width must equal the width in desc (12
    // for f12.5) so that the columns stay aligned.
    const float q = den != 0.0f ? num / den : 0.0f;
    static const std::string stars(32, '*');
    if (den == 0.0f || !std::isfinite(q)) {
        items.add(std::string_view(stars).substr(0, static_cast<size_t>(width)));
        fmt += "a";
    } else {
        items.add(q);
        fmt += desc;
    }
}

// "    - Equation#", w, " -> ", the terms as coefficient*value+, the last "+"
// replaced by " = ", Vcalc, "        Obs:" and Vobs. As long as the terms need.
std::string equation_line(int w, const lkrn_engine_tables::Linear_Restraint_Type &r) {
    std::string line = rt::write_fmt("(a,i2,a)", {"    - Equation#", w, " -> "});
    const int terms = std::clamp(r.LR_N_Coeff, 0, lkrn_engine_tables::Max_Linear_Terms);
    // Every term ends in a plus sign, so coefficients 1 and 2 on values 0.5 and 0.25 give
    // 1*0.5+2*0.25+ before the last sign is cut.
    for (int k = 0; k < terms; ++k)
        rt::write_fmt_append(line, "(f10.5,a,f10.5,a)",
                             {r.LR_Coeff[static_cast<size_t>(k)], "*",
                              value_before_shift(r.LR_Param[static_cast<size_t>(k)]), "+"});
    // Trailing blanks are discounted first, so the character dropped is the final plus sign; the
    // test keeps the length from going below zero on a blank line.
    line.resize(lkrn_text::len_trim(line) > 0 ? lkrn_text::len_trim(line) - 1 : 0);
    rt::write_fmt_append(line, "(2(a,f10.5))",
                         {" = ", r.LR_Calc_Value, "        Obs:", r.LR_Value});
    return std::string(lkrn_text::trim_right(line));
}

} // namespace

void Write_Linear_Restraints(bool listing, bool full) {
    const int nli = std::clamp(t::NLI, 0, lkrn_engine_tables::Max_Linear_Restraints);
    // Leaving here also guarantees that the division by nli below never has a zero divisor.
    if (nli < 1)
        return;
    const int unit = rg::Listing_Unit;
    if (listing) {
        rt::write_unit(unit, "(/,/,a,/)",
                       {" ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm"});
        for (int w = 1; w <= nli; ++w) {
            const auto &r = lkrn_engine_tables::Linear_Restraint_Table[static_cast<size_t>(w - 1)];
            const std::string id = lkrn_text::fit(r.LR_Identifier, 8);
            rt::OutList items{"    Indentifier: ", id, "      ", r.LR_Value, r.LR_Calc_Value};
            std::string fmt = "(a,a,a,2f10.5,";
            // For an observed 0.80, a calculated 0.75 and a sigma of 0.01 the column shows 5; a
            // sigma of 0 gives twelve asterisks.
            add_quotient(items, fmt, r.LR_Value - r.LR_Calc_Value, r.LR_Sigma, "f12.5", 12);
            rt::write_unit(unit, fmt + ")", items);
            rt::write_unit(unit, "(a)", {equation_line(w, r)});
        }
    }
    const float LR = lr::Restraint_Sum_LR, S2 = lkrn_cycle_state::Weighted_Residual_Total;
    const float chi2 = rg::Global_Chi2;
    rt::OutList items{" => Sum Restraints(linear):", "         Sum{W(Vobs-Vcal)**2}/", nli, " ="};
    std::string fmt = "(/,a,/,a,i3,a,";
    // LR already contains the factor Chi2, as its own label says, so dividing by chi2 takes it out
    // again. With LR 6, three restraints and Chi2 2 the field shows 6/3/2 = 1.
    add_quotient(items, fmt, LR / static_cast<float>(nli), chi2, "e12.3", 12);
    items.add(" LR/S2 =");
    fmt += ",4x,a,";
    add_quotient(items, fmt, LR, S2, "f12.5", 12);
    fmt += ",/,a,e12.3,/,a,e12.3)";
    items.add("    LR= Chi2*Sum{W(Vobs-Vcal)**2} =").add(LR);
    items.add("    S2=      Sum{w(yobs-ycal)**2} =").add(S2);
    // The same items and format serve both units, so the sums in the listing and the summary can't
    // differ.
    if (listing)
        rt::write_unit(unit, fmt, items);
    if (full)
        rt::write_unit(8, fmt, items);
}

void Write_Cycle_Totals(int cycle, bool listing, bool full) {
    (void)full;
    // Under Opt the R-factors are left out unless the last phase the cycle
    // results handled is a profile-matching one.
    int last = 0;
    // The loop keeps overwriting last, so it ends at the highest phase that is not excluded: with
    // three phases and the third excluded, last is 2. It stays 0 when all are excluded, and the
    // R-factors are then called even under Opt.
    for (int w = 1; w <= std::clamp(t::Nph, 0, t::Max_Phases); ++w)
        if (!lkrn_codewords::Phase_Excluded[static_cast<size_t>(w - 1)])
            last = w;
    const int jbt = last > 0 ? std::abs(t::Phase_Header[static_cast<size_t>(last - 1)].Jbt) : 0;
    if (!t::Opt || last == 0 || jbt == 2 || jbt == 3)
        lkrn_bragg_r_factors::Bragg_R_Factors(listing ? 1 : 0, cycle);

    // Fourier filtering of the backgrounds with Nba -2 (least squares only).
    if (t::Cry != 0 || Background_Fourier_Filter == nullptr)
        return;
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
    for (int p = 1; p <= npatt; ++p) {
        const size_t pi = static_cast<size_t>(p - 1);
        if (t::Pattern_Flag[pi] == 0 || rg::Integrated_Intensity_Pattern[pi])
            continue;
        // Size and sign are tested apart, so it does not matter whether Nba itself still carries
        // the minus. Nba 2 without the stored sign -1 is a background of interpolation points and
        // must not be filtered.
        if (std::abs(t::Nba[pi]) != 2 || t::Background_Sign[pi] != -1)
            continue;
        const long window = std::lround(t::Fourier_Window[pi]);
        const long npts = lkrn_run_dimensions::Run_Dimensions.NPTS[pi];
        // The work length is four times the window plus the points: a window of 50 and 3000 points
        // give 12200.
        Background_Fourier_Filter(p, static_cast<int>(4 * (window + npts)));
    }
}

} // namespace lkrn_cycle_totals
