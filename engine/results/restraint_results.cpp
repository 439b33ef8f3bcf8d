/*
 * Prints the soft restraints of a phase on the listing (unit 7), the summary (unit 8) or both. The
 * entry point handles one unit at a time, and for each kind of restraint present writes a heading,
 * one line per restraint and the closing statistic. Targets come from the engine tables and
 * calculated values from the restraint sums, paired by position, so the sums must be formed
 * earlier and in the same order.
 */
#include "engine/results/restraint_results.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_globals.h"
#include "engine/results/result_fields.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_restraint_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rf = lkrn_result_fields;
using std::size_t;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// A restraint beyond the calculated values gets 0, so its line shows the whole observed value as
// the difference.
float calc_of(const std::vector<float> &calc, size_t r) {
    return r < calc.size() ? calc[r] : 0.0f;
}

// The two constants below fill this by position, so a new member has to be placed alike in both.
struct Texts {
    const char *heading, *title, *sm, *s2, *rms;
};
constexpr Texts Dist_Texts{" => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/",
                           "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =",
                           "    S2=      Sum{w(yobs-ycal)**2} =", "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"};
constexpr Texts Angle_Texts{
    " => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/",
    "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2}     =",
    "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"};

// The statistic lines of one kind of restraint on unit u.
void statistic(int u, const Texts &x, const lkrn_restraint_sums::Restraint_Statistic &st) {
    const float chi2 = lkrn_run_globals::Global_Chi2;
    const float s2 = lkrn_cycle_state::Weighted_Residual_Total;
    // Mean times the number used gives back the weighted sum: 4 restraints with mean 1.5 and chi2
    // of 2 give 12.
    const float sm = static_cast<float>(st.Used) * chi2 * st.Mean;
    rt::OutList o{x.heading, x.title, st.Used, " ="};
    // The format stays open and grows in step with the list, because add_real chooses between a
    // number's descriptor and a text field. The bracket is closed only after the last item.
    std::string fmt = "(/,a,/,a,i3,a";
    rf::add_real(o, fmt, st.Mean, "e12.3", 12);
    fmt += ",4x,a";
    o.add(" SM/S2 =");
    // A zero profile sum prints as twelve asterisks here, and the rest of the record is still
    // written.
    rf::add_real(o, fmt, rf::quotient(sm, s2), "f12.5", 12);
    fmt += ",/,a";
    o.add(x.sm);
    rf::add_real(o, fmt, sm, "e12.3", 12);
    fmt += ",/,a";
    o.add(x.s2);
    rf::add_real(o, fmt, s2, "e12.3", 12);
    fmt += ")";
    rt::write_unit(u, fmt, o);
    rt::OutList r{x.rms, st.Used, "}="};
    std::string rfmt = "(a,i3,a";
    rf::add_real(r, rfmt, st.Rms, "f10.4", 10);
    rfmt += ")";
    rt::write_unit(u, rfmt, r);
}

void distances(int phase, int u) {
    const auto &list = t::Soft_Restraint_Table[ix(phase)].Distances;
    const auto &sums = lkrn_restraint_sums::Phase_Restraint_Sums[ix(phase)];
    rt::write_unit(u, "(/,a,/)", {" => Distance  restraints:      Dobs     Dcalc  diff/sigma"});
    // The smaller of the header's count and the table's size bounds the loop, as list is indexed
    // without a check.
    const int n = std::min<int>(t::Phase_Header[ix(phase)].Dis, static_cast<int>(list.size()));
    for (int r = 1; r <= n; ++r) {
        const auto &d = list[ix(r)];
        const float calc = calc_of(sums.Dis_Calc, ix(r));
        const std::string n1 = lkrn_text::fit(d.Dis_Labels[0], 4);
        const std::string n2 = lkrn_text::fit(d.Dis_Labels[1], 4);
        rt::OutList o{"    (", n1, " - ", n2, "):       ", d.Dis_Value, calc};
        std::string fmt = "(a,a,a,a,a,2f10.5";
        // Deviation in units of sigma: 2.00 observed, 1.95 calculated and sigma 0.02 give 2.5. A
        // zero sigma prints asterisks.
        rf::add_real(o, fmt, rf::quotient(d.Dis_Value - calc, d.Dis_Sigma), "f12.5", 12);
        fmt += ")";
        rt::write_unit(u, fmt, o);
    }
    statistic(u, Dist_Texts, sums.Distances);
}

void angles(int phase, int u) {
    const auto &list = t::Soft_Restraint_Table[ix(phase)].Angles;
    const auto &sums = lkrn_restraint_sums::Phase_Restraint_Sums[ix(phase)];
    rt::write_unit(u, "(/,a,/)", {" => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    "});
    const int n = std::min<int>(t::Phase_Header[ix(phase)].Ang, static_cast<int>(list.size()));
    for (int r = 1; r <= n; ++r) {
        const auto &g = list[ix(r)];
        const float calc = calc_of(sums.Ang_Calc, ix(r));
        const std::string n1 = lkrn_text::fit(g.Ang_Labels[0], 4);
        const std::string n2 = lkrn_text::fit(g.Ang_Labels[1], 4);
        const std::string n3 = lkrn_text::fit(g.Ang_Labels[2], 4);
        rt::OutList o{"    (", n1, " - ", n2, " - ", n3, "):", g.Ang_Value, calc};
        // The repeated group takes the six texts up to the third label and the next a takes the
        // closing bracket, so a change to the list must keep seven texts before the two reals.
        std::string fmt = "(3(a,a),a,2f10.2";
        rf::add_real(o, fmt, rf::quotient(g.Ang_Value - calc, g.Ang_Sigma), "f12.5", 12);
        fmt += ")";
        rt::write_unit(u, fmt, o);
    }
    statistic(u, Angle_Texts, sums.Angles);
}

} // namespace

// A kind whose header count is 0 is left out altogether, heading and statistic included.
void Write_Restraint_Results(int phase, bool listing, bool full) {
    const auto &h = t::Phase_Header[ix(phase)];
    for (int u : {7, 8}) {
        if ((u == 7 && !listing) || (u == 8 && !full))
            continue;
        if (h.Dis != 0)
            distances(phase, u);
        if (h.Ang != 0)
            angles(phase, u);
    }
}

} // namespace lkrn_restraint_results
