/*
 * Lists the settings of one integrated-intensity pattern and, for the fixed-histogram spectrum,
 * also loads that spectrum. Integrated_Pattern_Report goes through the data files, the
 * sinTheta/Lambda range and then the incident-spectrum, absorption and detector models, each
 * chosen by an integer selector of the pattern; a selector value without a branch prints nothing.
 * Text goes through line and fmt to the listing unit, and most coefficients are written in blocks
 * by six. The call also changes shared state: the histogram and tabulated-spectrum cases set the
 * wavelength limits and their midpoint.
 */
#include "engine/setup/integrated_pattern_report.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_run_setup {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace it = lkrn_integrated_tables;
namespace rt = lkrn_runtime;

constexpr int Listing = 7;
using lkrn_model_slots::Pattern_Slot;

void line(std::string_view text) {
    rt::write_record(Listing, text);
}
void fmt(std::string_view f, const rt::OutList &items) {
    rt::write_unit(Listing, f, items);
}
auto &pattern_table = t::Pattern_Globals;
// The throw after Stop_Warning keeps the noreturn promise, so callers need no path for a failed
// check. read_histogram relies on this: the code after a stop call takes an open unit, room in BK
// and at least one point for granted.
[[noreturn]] void stop(const std::string &text) {
    lkrn_front_end::Stop_Warning(text, 1);
    throw rt::Program_Stop(text, 1);
}

// Six values of slots s..s+5, then their six codewords.
void six(int p, int s) {
    rt::OutList v, c;
    for (int i = 0; i < 6; ++i) {
        v.add(pattern_table.value(p, s + i));
        c.add(pattern_table.code(p, s + i));
    }
    fmt("(6f12.5)", v);
    fmt("(6f12.2)", c);
}

// The fixed histogram: every readable data line is a point; an empty file and
// a file beyond the rows of BK are refused.
void read_histogram(int p) {
    // Patterns count from 1 and the tables from 0; q is also the column of BK that receives the
    // fluxes.
    const auto q = static_cast<std::size_t>(p - 1);
    const std::string name(lkrn_text::trim(t::Flux_Histogram_File[q]));
    if (rt::open_unit(Histogram_Unit, name, {rt::Status::Old, rt::Action::Read}) != 0)
        stop(" => Error opening the histogram file: " + name);
    const int max_point = lkrn_run_dimensions::Run_Dimensions.MaxPOINT;
    auto &lam = it::Hist_Lambda[q];
    // Clearing first lets a repeated read replace the wavelengths instead of adding to them. n
    // restarts at 0 as well, so entry i of lam and row i of BK stay the same point.
    lam.clear();
    auto &bk = lkrn_work_arrays::Point_Arrays.BK;
    std::string text;
    int n = 0;
    while (rt::read_record(Histogram_Unit, text) == 0) {
        // Leading blanks go before the tests, so an indented ! comment or an XY or TIT heading is
        // skipped too. The match is case-sensitive.
        const std::string_view v = lkrn_text::trim_left(text);
        if (v.empty() || v[0] == '!' || v.substr(0, 2) == "XY" || v.substr(0, 3) == "TIT")
            continue;
        float x = 0, f = 0;
        if (rt::read_list(v, {x, f}) != 0)
            continue; // an unreadable line takes no point
        // Tested before the row is written: with max_point 5000, rows 0 to 4999 are filled and the
        // next readable point is refused. The unit is closed first because stop does not return.
        if (n >= max_point) {
            rt::close_unit(Histogram_Unit);
            stop(" => Histogram file " + name + " holds more than " + rt::int_text(max_point) +
                 " points (MaxPOINT)");
        }
        lam.push_back(x);
        bk(static_cast<std::size_t>(n), q) = f;
        ++n;
    }
    rt::close_unit(Histogram_Unit);
    if (n == 0)
        stop(" => The histogram file " + name + " holds no point");
    it::Hist_Points[q] = n;
    // The limits are the first and last points in file order, with no search for the extremes, so
    // the wavelengths have to ascend for Lambda_min to be the smaller. A file running from 0.8 to
    // 2.6 gives the midpoint 1.7.
    t::Lambda_min[q] = lam.front();
    t::Lambda_max[q] = lam.back();
    t::Lambda_norm[q] = 0.5f * (t::Lambda_min[q] + t::Lambda_max[q]);
}

} // namespace

void Integrated_Pattern_Report(int p) {
    const auto q = static_cast<std::size_t>(p - 1);
    const int nfiles = t::Laue_Sets[q];
    line("");
    fmt("(a,i4)", {" => Number of Integrated intensity files to be read: ", nfiles});
    const auto &names = t::Intensity_File_Names[q];
    // Bounded by the name list as well as the declared count: with 3 files declared and 2 names
    // stored, the heading says 3 and two names follow.
    for (int i = 1; i <= nfiles && static_cast<std::size_t>(i) <= names.size(); ++i)
        fmt("(a,i4,a)",
            {"      -> File #", i,
             ":" + std::string(lkrn_text::trim(names[static_cast<std::size_t>(i - 1)]))});
    line("");
    fmt("(a,2f9.5,a)", {" => Calculated intensities to be generated in the sinTheta/Lambda range: ",
                        t::Thmin[q], t::Thmax[q], " reciprocal angstroms"});
    fmt("(a,f9.5,a)", {" => The width for indexing is Delta(sinTheta/Lambda): ", t::SinTL_Step[q],
                       " reciprocal angstroms"});

    const int inc = rs::Inc_Spect[q];
    if (inc == 0) {
        line("");
        line(" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
    } else if (inc == 1) {
        line("");
        line(" => Modelling of incident spectrum with exponential of Chebychev polynomials");
        line("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
        // These limits are printed as the tables hold them; the histogram and tabulated cases
        // derive theirs in this call.
        fmt("(3f20.5)", {t::Lambda_min[q], t::Lambda_max[q], t::Lambda_norm[q]});
        line(" -> Chebychev coefficients and refinement codes:  ");
        // Ten calls, at offsets 1, 7 and so on to 55, cover the slots Laue_Flux + 1 to Laue_Flux +
        // 60.
        for (int s = Pattern_Slot::Laue_Flux + 1; s <= Pattern_Slot::Laue_Flux + 55; s += 6)
            six(p, s);
    } else if (inc == 2) {
        // Read before this case prints anything: the point count and limits listed below are
        // results of the read, and a refused file stops the run ahead of the heading.
        read_histogram(p);
        line("");
        line(" => Modelling of incident spectrum with FIXED Histogram");
        line("    The histogram is stored in file: " +
             std::string(lkrn_text::trim(t::Flux_Histogram_File[q])));
        fmt("(a,i5,a,f10.5,a,f10.5,a)", {"    It contains ", it::Hist_Points[q],
                                         " points between Lambda_min =", t::Lambda_min[q],
                                         " and lambda_max =", t::Lambda_max[q], " angstroms"});
    } else if (inc >= 3) {
        line("");
        line("=> Histogram coefficients for interpolating the incident spectrum ");
        line("    Wavelength       Flux             Code ");
        const auto &w = t::Background_Position[q];
        // From 3 upwards the selector is itself the number of tabulated points, cut to the
        // wavelengths stored: 12 with 10 wavelengths lists 10.
        const int n = std::min<int>(inc, static_cast<int>(w.size()));
        for (int i = 1; i <= n; ++i)
            fmt("(f15.5,f15.5,f15.2)", {w[static_cast<std::size_t>(i - 1)],
                                        pattern_table.value(p, Pattern_Slot::Laue_Flux + i),
                                        pattern_table.code(p, Pattern_Slot::Laue_Flux + i)});
        t::Lambda_min[q] = w[0];
        // The last listed point closes the range, not the last stored one: a selector of 8 with 10
        // wavelengths ends at the eighth.
        t::Lambda_max[q] = w[static_cast<std::size_t>(n - 1)];
        t::Lambda_norm[q] = 0.5f * (t::Lambda_min[q] + t::Lambda_max[q]);
    }

    const int abs_model = rs::Abs_Model[q];
    if (abs_model == 0) {
        line("");
        line(" => No absorption correction (Transmission factor A=1)");
    } else if (abs_model == 1) {
        line("!");
        line(" => Coefficients for modelling the absorption correction");
        line(" -> A, B, C, D coefficients (exponential) and codes");
        fmt("(4f12.5)", {pattern_table.value(p, Pattern_Slot::Laue_Abs + 1),
                         pattern_table.value(p, Pattern_Slot::Laue_Abs + 2),
                         pattern_table.value(p, Pattern_Slot::Laue_Abs + 3),
                         pattern_table.value(p, Pattern_Slot::Laue_Abs + 4)});
        fmt("(4f12.2)", {pattern_table.code(p, Pattern_Slot::Laue_Abs + 1),
                         pattern_table.code(p, Pattern_Slot::Laue_Abs + 2),
                         pattern_table.code(p, Pattern_Slot::Laue_Abs + 3),
                         pattern_table.code(p, Pattern_Slot::Laue_Abs + 4)});
        line(" -> Absorption Chebychev coefficients for horizontal variable ");
        // Offsets 5 to 16 hold the horizontal set and 17 to 28 the vertical one, directly after
        // the four exponential coefficients at 1 to 4.
        six(p, Pattern_Slot::Laue_Abs + 5);
        six(p, Pattern_Slot::Laue_Abs + 11);
        line(" -> Absorption Chebychev coefficients for vertical variable ");
        six(p, Pattern_Slot::Laue_Abs + 17);
        six(p, Pattern_Slot::Laue_Abs + 23);
        line(" ");
    } else if (abs_model == 2) {
        line("");
        line(" =>  Absorption Coefficients for pseudo-spherical correction ");
        // This model reads offsets 1 to 6, which overlap the exponential and first horizontal
        // coefficients of model 1, so what those slots mean depends on abs_model.
        six(p, Pattern_Slot::Laue_Abs + 1);
    }

    const int det = rs::Det_Eff[q];
    if (det == 0) {
        line("");
        line(" => No Efficiency correction (just use 1/cos(Nu))");
    } else if (det == 1) {
        line("");
        line(" => Detector Efficiency correction coefficients and codes");
        if (t::Job[q] == 0 || t::Job[q] == 2)
            line(" -> The First coefficient is the synchrotron polarisation: rho ");
        // Twelve coefficients in two blocks, offsets 1 to 6 and 7 to 12.
        six(p, Pattern_Slot::Laue_DEff + 1);
        six(p, Pattern_Slot::Laue_DEff + 7);
    }
}

} // namespace lkrn_run_setup
