/*
 * Works out the closing numbers of a run and writes them to its output units.
 * Compute_Weight_Fractions turns scales, cell volumes and ATZ into percentages with deviations and
 * leaves them in the shared Weight_Fractions, so it has to run before Write_Bragg_Table and
 * Write_Sequential_Summary, which only read them. The names listing and the sequential file both
 * take their parameter values from final_value, so the two agree on sign record and unit.
 * Rescale_To_Monitor is the one routine that changes the calculated profile, in place, and it
 * hands back the factors it used. The header and terminator of unit 11 frame what is written to
 * that unit between them.
 */
#include "engine/results/final_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/printed_units.h"
#include "engine/model/profile_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/least_squares/cell_covariance.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"
#include "engine/results/final_output.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_final_tables {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rg = lkrn_run_globals;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Phase_Slot;
using std::size_t;

// Units 4 and 35 are opened and closed within one function each. Unit 11 stays open from
// Write_Sav_Header to Write_Sav_Terminator, and the header does not open it, so that must be done
// beforehand.
constexpr int Sav_Unit = 11, Dat_Unit = 4, Seq_Unit = 35;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
// The clamp keeps every loop over phases inside arrays of Max_Phases entries, whatever Nph holds.
// The printed phase counts use Nph itself.
int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
int npatt() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
}
// VALX is indexed from 1, so its last usable index is its size less one, while NAMPAR is indexed
// from 0 and counts in full. With 20 refined parameters, a VALX of 11 and 12 names the result is
// 10. Before VALX is allocated the result is 0 and the loops over parameters do nothing.
int nparams() {
    const auto &w = lkrn_work_arrays::Work_Arrays;
    const int n = rg::Refined_Parameter_Count;
    const int cap = w.VALX.allocated() ? static_cast<int>(w.VALX.size()) - 1 : 0;
    return std::clamp(n, 0, std::min(cap, static_cast<int>(w.NAMPAR.size())));
}
// Pattern 1's job makes the run one pass of calculation, without cycle results.
bool calculation_run() {
    // Only the value 4 is exempt, not its negative: jobs 0, 1 and 4 give false, while 2, 3 and -4
    // give true.
    const int job = t::Job[0];
    return std::abs(job) >= 2 && job != 4;
}
bool magnetic_only(int jbt) {
    return std::abs(jbt) == 1 || std::abs(jbt) == 5;
}
// The message goes out through the front end in any case, and to the listing only if that unit is
// already open.
void tell(const std::string &text) {
    lkrn_front_end::Write_Message(text);
    if (rt::unit_opened(rg::Listing_Unit))
        rt::write_unit(rg::Listing_Unit, "(a)", {text});
}

// A value that is not a number is shown as a field of asterisks: an E field
// of its own, a fixed-point field through the largest float, which none holds.
std::string e10_3(float v) {
    // The asterisks fill the same ten columns as the number would, so the callers can print either
    // through an a10 field.
    return std::isfinite(v) ? rt::write_fmt("(e10.3)", {v}) : std::string(10, '*');
}
float shown(float v) {
    return std::isfinite(v) ? v : std::numeric_limits<float>::max();
}

// The change of n = S V ATZ / B with each refined parameter of the phase: its scale and the
// coefficients of its cell (V goes as den^(-1/2), den four times the determinant of the
// reciprocal metric), each through its multiplier.
std::map<int, double> fraction_gradient(int p, int pattern, double n) {
    // The map is keyed by parameter number and sums its entries, because several coefficients may
    // share one parameter. In a cell whose three edges carry the same number, their three
    // derivatives end up in one entry.
    std::map<int, double> g;
    const auto &table = t::Phase_Param_Table;
    const auto add = [&](int slot, double d) {
        const int k = table.number(p, slot, pattern);
        // The control file written back, the codes are codewords again.
        const float c = table.multiplier(p, slot, pattern);
        // The stored code is either a plain multiplier or a codeword that still contains the
        // parameter number. Using an undivided codeword as the multiplier would inflate the
        // derivative by that number.
        const float m = lkrn_codewords::Codes_Decoded ? c : lkrn_codewords::Split_Codeword(c).m;
        // Number 0 marks a coefficient that is not refined; it adds nothing to the gradient.
        if (k > 0)
            g[k] += d * m;
    };
    // n is proportional to S, so its derivative is n/S. A zero scale is left out to avoid the
    // division.
    const double S = table.value(p, Phase_Slot::Scale, pattern);
    if (S != 0.0)
        add(Phase_Slot::Scale, n / S);
    std::array<double, 6> x{};
    for (size_t i = 0; i < 6; ++i)
        x[i] = table.value(p, Phase_Slot::Cell_A + static_cast<int>(i), pattern);
    std::array<double, 6> dden{};
    // The determinant call also fills dden with the derivative of den by each of the six cell
    // coefficients, which the loop below needs.
    const double den = lkrn_cell_covariance::Metric_Determinant(x, dden);
    // Written as a negation so that a determinant that is not a number is caught too. The gradient
    // then holds the scale's part alone.
    if (!(den > 0.0))
        return g;
    // From V = den^(-1/2) follows dn = -n dden / (2 den). With n = 10, den = 4 and dden = 0.8 the
    // derivative is -1.
    for (size_t i = 0; i < 6; ++i)
        add(Phase_Slot::Cell_A + static_cast<int>(i), -0.5 * n * dden[i] / den);
    return g;
}

} // namespace

// Works in two passes. The first gathers each phase's n, its relative variance r and the totals N
// and T; the second needs the finished totals to form 100 n/N. Phases with n of 30 and 10 give 75
// and 25 percent. A phase the first pass skips keeps n = 0 and so gets fraction 0.
int Compute_Weight_Fractions(int pattern) {
    const size_t h = ix(pattern);
    std::array<float, t::Max_Phases> n{}, r{};
    int nref = 0;
    float T = 0.0f, N = 0.0f;
    for (int p = 1; p <= nph(); ++p) {
        const size_t pi = ix(p);
        if (lkrn_codewords::Phase_Excluded[pi])
            continue;
        // No cycle of a pattern calculation records the cell: the table and the fractions
        // the scales give take the set-up one, exact.
        auto &volume = rs::Phase_Volume_Table[pi][h];
        if (volume.V == 0.0f && calculation_run())
            volume = {t::Phase_Cell_Volume[pi][h][0], 0.0f, 0.0f};
        // The count is taken before the tests below, so magnetic phases and phases that do not
        // contribute to the fractions still add their reflections. Excluded phases have already
        // left the loop.
        nref += lkrn_reflection_tables::phase_in_pattern(p, pattern).NREF_PH;
        const int jbt = t::Phase_Header[pi].Jbt;
        if (magnetic_only(jbt))
            continue;
        auto &pp = t::Phase_Pattern[pi][h];
        // pp is a reference, so the replacement stays in the table and is the value printed later.
        // It also keeps the divisor of n away from zero, and it catches negative coefficients as
        // well.
        if (pp.Brind < 1.0E-4f)
            pp.Brind = 1.0f;
        const int a = std::abs(jbt);
        // The sign of Jbt is ignored. A phase enters the fractions only if it has one of these
        // types and Contr is exactly 1.
        const bool kind = jbt == 0 || a == 3 || a == 4 || a == 6 || a == 10;
        if (pp.Contr != 1 || !kind)
            continue;
        const float S = t::Phase_Param_Table.value(p, Phase_Slot::Scale, pattern);
        const auto &vt = rs::Phase_Volume_Table[pi][h];
        n[pi] = S * vt.V * t::Phase_Header[pi].ATZ / pp.Brind;
        // A phase without scale or volume has no weight and no variance.
        if (n[pi] != 0.0f)
            r[pi] = vt.Var_Scale / (S * S) + vt.Var_V / (vt.V * vt.V);
        // Multiplying the relative variance by n squared makes it absolute, so T is the variance
        // of N for independent phases.
        T += n[pi] * n[pi] * r[pi];
        N += n[pi];
    }
    // With no contributing phase every n is 0, and the replacement makes the fractions 0 instead
    // of 0/0.
    if (N < 1.0E-11f)
        N = 1.0f;
    // After least squares the covariance of the refined parameters is at hand: the fractions
    // share the scales and cells of all phases, whose correlations (strong between phases
    // whose peaks overlap) enter their variance. Without it the parameters are taken as
    // independent.
    const auto &rj = lkrn_work_arrays::Work_Arrays.RJAC;
    const int np = rg::Refined_Parameter_Count;
    // RJAC is read as a covariance matrix only if it is allocated and has a row and a column for
    // every refined parameter; otherwise the independent form is used for all phases.
    const bool covariance_at_hand =
        std::abs(t::Cry) < 2 && lkrn_work_arrays::Work_Arrays.RJAC_allocated && np > 0 &&
        static_cast<size_t>(np) <= rj.rows() && static_cast<size_t>(np) <= rj.cols();
    std::array<std::map<int, double>, t::Max_Phases> dn{};
    std::map<int, double> dN;
    bool covariance = covariance_at_hand;
    // Collects the gradient of each n and, summed over the phases, that of N. The loop ends as
    // soon as one phase rules the covariance out, since mixing the two forms within one pattern
    // would make the deviations inconsistent.
    for (int p = 1; covariance && p <= nph(); ++p)
        if (n[ix(p)] != 0.0f) {
            dn[ix(p)] = fraction_gradient(p, pattern, n[ix(p)]);
            // A variance that no refined parameter of the phase accounts for: the
            // independent form, which takes the variances as they were recorded.
            if (dn[ix(p)].empty() && r[ix(p)] != 0.0f)
                covariance = false;
            for (const auto &[k, d] : dn[ix(p)])
                dN[k] += d;
        }
    for (int p = 1; p <= nph(); ++p) {
        const size_t pi = ix(p);
        const float w = 100.0f * n[pi] / N;
        Weight_Fractions.w[pi] = w;
        // For a single phase w is 100 and T/N² equals r, so the terms cancel to 0. Two equal
        // phases with r = 0.0001 leave 0.00005 under the root, a deviation of about 0.35 on 50
        // percent.
        if (!covariance) {
            // The variance of n_p/N with the covariance of n_p and N kept: the
            // fraction of a phase that makes up the whole pattern has none.
            Weight_Fractions.sw[pi] =
                std::sqrt(std::fabs(r[pi] * (1.0f - 2.0f * w / 100.0f) + T / (N * N))) * w;
            continue;
        }
        // d(n_p/N) = (dn_p N - n_p dN) / N^2, over every parameter of any phase.
        std::map<int, double> g;
        // The factor 100 puts the gradient in percent from the start, so the root of the variance
        // needs no further scaling.
        for (const auto &[k, d] : dn[pi])
            g[k] += 100.0 * d / N;
        for (const auto &[k, d] : dN)
            g[k] -= 100.0 * static_cast<double>(n[pi]) * d / (static_cast<double>(N) * N);
        // Sums gradient times covariance times gradient over all pairs of parameters. Parameter
        // numbers start at 1 and the matrix at 0, hence the shift; numbers above np have no row
        // and are passed over.
        double var = 0.0;
        for (const auto &[k, gk] : g)
            for (const auto &[l, gl] : g)
                if (k <= np && l <= np)
                    var += gk * gl * rj(static_cast<size_t>(k - 1), static_cast<size_t>(l - 1));
        // The absolute value keeps the root real should rounding leave a tiny negative sum.
        Weight_Fractions.sw[pi] = static_cast<float>(std::sqrt(std::fabs(var)));
    }
    return nref;
}

// Prints whatever Weight_Fractions holds at the moment, so Compute_Weight_Fractions must have been
// called last for this same pattern. Units 7 and 8 receive identical text.
void Write_Bragg_Table(int pattern) {
    const size_t h = ix(pattern);
    const std::string dashes = "     -----------------------------------------------------";
    const auto &a = rs::Phase_Agreement_Tables;
    for (int u : {7, 8}) {
        rt::write_unit(u, "(/,a)", {dashes});
        rt::write_unit(u, "(a,i3)",
                       {"     BRAGG R-Factors and weight fractions for Pattern #", pattern});
        rt::write_unit(u, "(a)", {dashes});
    }
    for (int p = 1; p <= nph(); ++p) {
        const size_t pi = ix(p);
        const auto &pp = t::Phase_Pattern[pi][h];
        // Leaving here also suppresses the phase's BRAG record at the end of the loop.
        if (std::abs(pp.Irf) == 4)
            continue;
        const auto &hd = t::Phase_Header[pi];
        const std::string name(lkrn_text::trim(hd.Name));
        const float rb = a.R_Bragg[pi][h], rf = a.RF[pi][h];
        // Such a phase never enters the weight fractions, so only its R-factor is printed in the
        // tables.
        if (magnetic_only(hd.Jbt)) {
            for (int u : {7, 8})
                rt::write_unit(u, "(/,' => Phase:',i3,5x,a,/,' => Magnetic R-factor: ',a10)",
                               {p, name, e10_3(rb)});
        } else {
            const auto &vt = rs::Phase_Volume_Table[pi][h];
            // The table stores a variance; the printed deviation is its root.
            const float sv = std::sqrt(std::fabs(vt.Var_V));
            for (int u : {7, 8})
                rt::write_unit(u,
                               "(/,' => Phase:',i3,5x,a,/,' => Bragg R-factor: ',a10,'   Vol:',"
                               "f9.3,'(',f6.3,')  Fract(%): ',f7.2,'(',f5.2,')',/,' => "
                               "Rf-factor=',a10,'         ATZ:',f16.3,'   Brindley: ',f7.4)",
                               {p, name, e10_3(rb), shown(vt.V), shown(sv),
                                shown(Weight_Fractions.w[pi]), shown(Weight_Fractions.sw[pi]),
                                e10_3(rf), shown(hd.ATZ), shown(pp.Brind)});
        }
        // This record is written for magnetic phases too, with the weight fraction of 0 that the
        // computation left for them.
        if (t::Rpa > 0)
            rt::write_unit(2, "('BRAG',i1,2f9.3,4f12.3)",
                           {p, shown(rb), shown(rf), shown(rs::Phase_Volume_Table[pi][h].V),
                            shown(Weight_Fractions.w[pi]), shown(hd.ATZ), shown(pp.Brind)});
    }
}

void Write_Sav_Header(int pattern) {
    const std::string title = lkrn_text::fit(t::Title, 150);
    // A leading COMM is cut off and the rest is kept as it stands: "COMM Sample" is written as "
    // Sample", blank included.
    rt::write_unit(Sav_Unit, "(a)", {title.compare(0, 4, "COMM") == 0 ? title.substr(4) : title});
    rt::write_unit(Sav_Unit, "(2i8,f8.2)",
                   {t::Nph, t::Numor[ix(pattern)], t::Sample_Temperature[ix(pattern)]});
}

// The line with -100 ends the data, and the unit is closed at once, so it has to be the last thing
// written to the file.
void Write_Sav_Terminator() {
    rt::write_unit(Sav_Unit, "(i4)", {-100});
    rt::close_unit(Sav_Unit);
}

// A file that cannot be opened stops the run, whereas unusable contents only give up the rescaling
// and return an empty vector. Callers can therefore take an empty result as a profile left
// unchanged.
std::vector<float> Rescale_To_Monitor(int pattern) {
    const size_t q = ix(pattern);
    // The names are indexed by the pattern number directly, without ix, because entry 0 is the
    // run's own name, which the sequential file uses.
    const std::string file = rg::Run_File_Names[static_cast<size_t>(pattern)] + ".dat";
    const std::string head = " => Pattern#" + rt::int_text(pattern) + ": ";
    rt::Open_Options o;
    o.status = rt::Status::Old;
    o.action = rt::Action::Read;
    if (rt::open_unit(Dat_Unit, file, o) != 0)
        lkrn_front_end::Stop_Warning(" => Error opening the file: " + file, 1);
    std::string record;
    bool ok = true;
    // Four records are passed over; the fifth carries the start, step and end of the scan.
    for (int i = 0; i < 4 && ok; ++i)
        ok = rt::read_record(Dat_Unit, record) == 0;
    float x0 = 0.0f, step = 0.0f, x1 = 0.0f;
    ok = ok && rt::read_record(Dat_Unit, record) == 0 && rt::read_list(record, {x0, step, x1}) == 0;
    // The count is (x1 - x0)/step + 1, and the extra half makes the later truncation round to
    // nearest: from 10 to 20 in steps of 0.05 the span is 201.5, which gives 201 points. A zero
    // step gives 0 and is refused below.
    const float span = step != 0.0f ? (x1 - x0) / step + 1.5f : 0.0f;
    if (!ok || !std::isfinite(span) || span < 1.0f) {
        rt::close_unit(Dat_Unit);
        tell(head + "the header of the monitor file " + file +
             " cannot be read: the calculated profile is not rescaled");
        return {};
    }
    const int points = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    // Converting a float too large for an int is undefined, so a huge span is replaced by one
    // point more than the pattern has, which is enough to trigger the message and the cut below.
    int n = span > 2.0e9f ? points + 1 : static_cast<int>(span);
    if (n > points) {
        tell(head + "the monitor file " + file + " announces " +
             (span > 2.0e9f ? std::string("more") : rt::int_text(n)) + " points, the pattern has " +
             rt::int_text(points) + ": only those are used");
        n = points;
    }
    // The monitor counts and the intensities of the file, kept apart from the
    // pattern's observed data.
    std::vector<float> monitor, counts;
    monitor.reserve(static_cast<size_t>(std::max(n, 0)));
    counts.reserve(monitor.capacity());
    std::array<float, 10> pair{};
    // Each record holds up to five pairs of monitor and intensity. For n = 12 the reads ask for 5,
    // 5 and 2 pairs, so a short last record is not asked for fields it lacks. An early end of file
    // or an unreadable record ends the loop, and the points read so far are still used.
    while (static_cast<int>(monitor.size()) < n && rt::read_record(Dat_Unit, record) == 0) {
        const size_t want = std::min<size_t>(5, static_cast<size_t>(n) - monitor.size());
        pair.fill(0.0f);
        if (rt::read_fmt(record, "(5(f6.0,f10.0))", {std::span<float>(pair.data(), 2 * want)}) != 0)
            break;
        for (size_t j = 0; j < want; ++j) {
            monitor.push_back(pair[2 * j]);
            counts.push_back(pair[2 * j + 1]);
        }
    }
    rt::close_unit(Dat_Unit);
    if (monitor.empty())
        return {};
    double sum = 0.0;
    for (float m : monitor)
        sum += m;
    // The mean covers only the points actually read, so the factors average to 1 over them.
    const float m = static_cast<float>(sum / static_cast<double>(monitor.size()));
    if (m == 0.0f || !std::isfinite(m)) {
        tell(head + "the mean monitor count of " + file +
             " is zero: the calculated profile is not rescaled");
        return {};
    }
    auto &pa = lkrn_work_arrays::Point_Arrays;
    std::vector<float> factors(monitor.size());
    // Monitors of 90 and 110 have mean 100 and give factors 0.9 and 1.1. Points past the last one
    // read keep their calculated value and have no factor in the result.
    for (size_t i = 0; i < monitor.size(); ++i) {
        factors[i] = monitor[i] / m;
        pa.YC(i, q) = pa.YC(i, q) * monitor[i] / m;
    }
    return factors;
}

namespace {
// VALX and SVALX of parameter i, or, when the last cycle met only values of negative
// multiplier for it, the first of those; in the unit of the control file (a rigid group's
// angles in degrees).
std::array<float, 2> final_value(int i) {
    const auto &w = lkrn_work_arrays::Work_Arrays;
    const auto k = static_cast<size_t>(i);
    const float f = lkrn_printed_units::Printed_Factor(i);
    // Both size tests come before their reads, so a parameter outside the record tables falls back
    // to VALX. The printed factor is applied on either path, to value and deviation alike.
    if (k < rs::Param_Stored_Mark.size() && rs::Param_Stored_Mark[k] == 1 &&
        k < rs::Negative_Record.size())
        return {rs::Negative_Record[k][0] * f, rs::Negative_Record[k][1] * f};
    return {w.VALX(k) * f, w.SVALX(k) * f};
}
} // namespace

void Write_Symbolic_Names() {
    const int n = nparams();
    // Simulated annealing, Cry of 3 or -3, changes the heading and the width of the rules. It also
    // makes both notes after the list empty.
    const bool annealing = std::abs(t::Cry) == 3;
    const std::string dashes(annealing ? 87 : 65, '-');
    rt::write_unit(7, "(/,5x,a)", {dashes});
    rt::write_unit(7, "(5x,a)",
                   {annealing
                        ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED "
                          "IN SIMULATED ANNEALING:"
                        : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"});
    rt::write_unit(7, "(5x,a,/)", {dashes});
    const auto &w = lkrn_work_arrays::Work_Arrays;
    for (int i = 1; i <= n; ++i) {
        const auto [v, s] = final_value(i);
        rt::write_unit(7, "(5x,a,i4,a,a,e18.8,a,e18.8,a)",
                       {" ->  Parameter number ", i, " : ", lkrn_text::fit(w.NAMPAR(ix(i)), 20), v,
                        "( +/-", s, " )"});
    }
    // A sigma of 0 beside a parameter the last cycle held reads as exactly determined.
    if (const std::string line = Held_Parameters_Line(); !line.empty())
        rt::write_unit(7, "(/,a)", {line});
    for (const std::string &line : Nearly_Dependent_Lines())
        rt::write_unit(7, "(a)", {line});
}

// Lines are built rather than printed, so an empty result tells the caller that there is nothing
// to report.
std::vector<std::string> Nearly_Dependent_Lines() {
    std::vector<std::string> lines;
    if (std::abs(t::Cry) == 3)
        return lines;
    const auto &w = lkrn_work_arrays::Work_Arrays;
    const int n = std::min(nparams(), static_cast<int>(w.NAMPAR.size()));
    // The indexes are 0-based and go straight into NAMPAR. The pair is taken as ordered, lower
    // index first, so one test at each end bounds both.
    for (const auto &pair : lkrn_normal_matrix_inversion::Nearly_Dependent_Last_Cycle())
        if (pair.first >= 0 && pair.second < n)
            lines.push_back(
                " ==> Nearly dependent, correlation" +
                rt::write_fmt("(f11.7)", {static_cast<float>(pair.correlation)}) +
                " (the data hardly tell them apart: their values and sigmas say "
                "little): " +
                std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(pair.first)))) + " " +
                std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(pair.second)))));
    return lines;
}

// The empty string is the signal for no line; Write_Symbolic_Names tests for it before writing.
std::string Held_Parameters_Line() {
    const auto &held = lkrn_normal_matrix_inversion::Held_Last_Cycle();
    if (held.empty() || std::abs(t::Cry) == 3)
        return {};
    const auto &w = lkrn_work_arrays::Work_Arrays;
    const int n = nparams();
    std::string line = " ==> Held in the last cycle as linearly dependent (its sigma is "
                       "not determined):";
    // The held indexes are 0-based, unlike the numbers printed in the list of names, and those
    // outside the known parameters are skipped.
    for (int k : held)
        if (k >= 0 && k < n) {
            line += ' ';
            line += lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(k)));
        }
    return line;
}

void Write_Sequential_Summary() {
    const std::string file = rg::Run_File_Names[0] + ".seq";
    // Rpa has to be read before it is changed: -3 opens the file anew, then becomes -2 so that the
    // next call appends its block instead of wiping this one.
    const bool fresh = t::Rpa == -3;
    lkrn_final_output::detail::Open_Output_File(Seq_Unit, file, !fresh);
    if (fresh)
        t::Rpa = -2;
    const int n = nparams();
    rt::write_unit(
        Seq_Unit, "(a)",
        {"NEW_REFINEMENT       " +
         std::string(lkrn_text::trim(rg::Run_File_Names[1] + rg::Data_File_Extension[0]))});
    rt::write_unit(Seq_Unit, "(a,i5)", {"NUMPAR ", n});
    rt::write_unit(Seq_Unit, "(a,i5)", {"N_PATT ", npatt()});
    rt::write_unit(Seq_Unit, "(a,i5)", {"NPHASE ", t::Nph});
    // The line starts with the sequential counter, or 0 outside sequential mode, followed by one
    // pair of temperature and Numor per pattern. The format below has room for 25 such pairs.
    rt::OutList par{"PARVAL ", rg::Sequential_Mode != 0 ? rg::Sequential_File_Counter : 0};
    for (int p = 1; p <= npatt(); ++p)
        par.add(t::Sample_Temperature[ix(p)]).add(t::Numor[ix(p)]);
    rt::write_unit(Seq_Unit, "(a,i5,2x,25(f10.4,i9))", par);
    rt::write_unit(Seq_Unit, "(a,e17.6)", {"GLOBAL_CHI_2 ", rg::Global_Chi2});
    const auto &a = rs::Phase_Agreement_Tables;
    for (int p = 1; p <= nph(); ++p) {
        const size_t pi = ix(p);
        // The volume and the R-factors in this block are those of pattern 1.
        const auto &vt = rs::Phase_Volume_Table[pi][0];
        rt::write_unit(Seq_Unit, "(i6,a,2e18.8)",
                       {p, "         R_Bragg(%):", a.R_Bragg[pi][0], a.RF[pi][0]});
        rt::write_unit(Seq_Unit, "(i6,a,2e18.8)",
                       {p, "   Unit_Cell_Volume:", vt.V, std::sqrt(std::fabs(vt.Var_V))});
        rt::write_unit(
            Seq_Unit, "(i6,a,2e18.8)",
            {p, "    Weight_Fraction:", Weight_Fractions.w[pi], Weight_Fractions.sw[pi]});
    }
    const auto &w = lkrn_work_arrays::Work_Arrays;
    for (int i = 1; i <= n; ++i) {
        // The pair is a copy, so the adjustment below affects the file only and leaves VALX and
        // SVALX alone.
        auto [v, s] = final_value(i);
        // A value smaller than half its deviation is recorded as 0 with the
        // value as its deviation.
        if (s > 2.0f * std::fabs(v)) {
            s = std::fabs(v);
            v = 0.0f;
        }
        rt::write_unit(Seq_Unit, "(i6,a,2e18.8)", {i, lkrn_text::fit(w.NAMPAR(ix(i)), 20), v, s});
    }
    rt::close_unit(Seq_Unit);
}

} // namespace lkrn_final_tables
