// The pattern block of the set-up report: separator, global parameters and
// codes, instrument constants and background parameters, the observed data
// with their ranges and the sample temperature, and the point check.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "engine/codes/param_names.h"
#include "engine/data_files/powder_data.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/integrated_pattern_report.h"
#include "engine/setup/pattern_setup.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_run_setup {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
using lkrn_model_slots::Pattern_Slot;
namespace rt = lkrn_runtime;

namespace {

constexpr int Temperature_Unit = 53;

// Patterns are numbered from 1 and most per-pattern arrays from 0; p must be at least 1.
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}
auto &pattern_table = t::Pattern_Globals;

// Six values (general fields) and their codes.
// The Chebyshev coefficients in six fields of five decimals, where each fits: a coefficient of
// data summed over many counters (1.5E7) overflowed them, one of normalised data (3E-6) read
// 0.00000; such a value takes the general field of the other value lines.
std::string chebyshev_format(int p, int first) {
    // Builds a format for the six slots from first on, choosing the field of each value by
    // printing it on trial.
    std::string fmt = "(";
    for (int s = first; s < first + 6; ++s) {
        const float v = pattern_table.value(p, s);
        const std::string f = rt::write_fmt("(f12.5)", {v});
        // A leading blank is required as well as the absence of asterisks: 123456 prints as
        // 123456.00000, which fills all twelve columns and would run into the field before it.
        const bool held = !f.empty() && f.front() == ' ' && f.find('*') == std::string::npos;
        // Zero may print as zeros, but another value must show at least one nonzero digit.
        const bool shown = v == 0.0f || f.find_first_of("123456789") != std::string::npos;
        fmt += s > first ? "," : "";
        fmt += held && shown ? "f12.5" : "g12.5";
    }
    return fmt + ")";
}

// Writes the slots first to first+5 as one row of values and one row of codes beneath it, so each
// code stands under its parameter. The codes keep their fixed two decimals whatever format the
// values take.
void six_values_codes(int p, int first, std::string_view value_fmt = "(6g12.5)") {
    rt::OutList v, c;
    for (int s = first; s < first + 6; ++s) {
        v.add(pattern_table.value(p, s));
        c.add(pattern_table.code(p, s));
    }
    fmt7(value_fmt, v);
    fmt7("(6f12.2)", c);
}

// Serves the backgrounds coded 0 and -3. Both write six coefficients; -3 adds the next six in
// wider fields.
void polynomial_block(int p) {
    out7(" => Background parameters and codes ==>");
    // A time-of-flight origin outgrows the eight columns of an angle.
    fmt7("(a," + rt::widened_f(8, 3, t::Bkpos[idx(p)]) + ")",
         {" => Origin of polynomial at 2theta/TOF/E(KeV): ", t::Bkpos[idx(p)]});
    six_values_codes(p, Pattern_Slot::Background);
    if (Nba_Written(p) == -3)
        six_values_codes(p, Pattern_Slot::Background + 6, "(6g15.6)");
}

void range_lines(int unit, int p) {
    const std::size_t q = idx(p);
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    // Binds the unit, so that the same lines can go to the summary and to the listing.
    auto w = [unit](std::string_view fmt, const rt::OutList &items) {
        rt::write_unit(unit, fmt, items);
    };
    // The time-of-flight and energy ranges are listed without a step; any other unit code is
    // treated as angular.
    switch (t::Uni[q]) {
    case 1:
        rt::write_record(unit, " ==> T.O.F. range, and number of points:");
        w("(a,f14.6,a,f14.6)", {"    TOFmin: ", t::Thmin[q], "  TOFmax: ", t::Thmax[q]});
        w("(a,i6)", {"    No. of points: ", npts});
        break;
    case 2:
        rt::write_record(unit, " ==> Energy range, and number of points:");
        w("(a,f14.6,a,f14.6)", {"   Emin: ", t::Thmin[q], "  Emax: ", t::Thmax[q]});
        w("(a,i6)", {"    No. of points: ", npts});
        break;
    default:
        rt::write_record(unit, " ==> Angular range, step and number of points:");
        w("(a,f14.6,a,f14.6,a,f14.6,a,i6)",
          {"     2Thmin: ", t::Thmin[q], "  2Thmax: ", t::Thmax[q], "  Step: ", t::Step[q],
           "  No. of points: ", npts});
        break;
    }
}

// True when word stands in line as a whole blank-separated word.
bool has_word(std::string_view line, std::string_view word) {
    // An empty word would be found at position 0 and pass as a whole word in a line that starts
    // with a blank.
    if (word.empty())
        return false;
    std::size_t at = 0;
    // Hits inside longer words are passed over. For ab.dat in "xab.dat ab.dat", the hit at 1 fails
    // because x precedes it, and the search resumes at 2 and accepts the hit at 8.
    while ((at = line.find(word, at)) != std::string_view::npos) {
        const bool left = at == 0 || line[at - 1] == ' ';
        const std::size_t end = at + word.size();
        const bool right = end == line.size() || line[end] == ' ';
        if (left && right)
            return true;
        ++at;
    }
    return false;
}

} // namespace

// Tells whether the pattern's points are generated from its range and step instead of being read
// from a file. The sign matters for 4 alone: job 4 reads data, while -4, like 2, -2, 3 and -3, is
// calculated.
bool Pattern_Calculation(int p) {
    const int job = t::Job[idx(p)];
    return std::abs(job) >= 2 && job != 4;
}

bool Any_Pattern_Calculation() {
    const int n = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= n; ++p)
        if (Pattern_Calculation(p))
            return true;
    return false;
}

void Microabsorption_Lines(int p) {
    const std::size_t q = idx(p);
    const int more = t::MORE[q], ilo = t::Ilo[q];
    // Nothing is written unless MORE is 1 or 3 and Ilo is 0, 3 or -1.
    if ((more != 1 && more != 3) || (ilo != 0 && ilo != 3 && ilo != -1))
        return;
    out8(" => Microabsorption is refined");
    // Three pairs follow, each a value in four decimals and its code in two.
    fmt7("(a,3(f8.4,f8.2))", {" => Microabsorption parameters P0,Cp,Tau: ",
                              pattern_table.value(p, Pattern_Slot::P0_Mabs),
                              pattern_table.code(p, Pattern_Slot::P0_Mabs),
                              pattern_table.value(p, Pattern_Slot::Cp_Mabs),
                              pattern_table.code(p, Pattern_Slot::Cp_Mabs),
                              pattern_table.value(p, Pattern_Slot::Tau_Mabs),
                              pattern_table.code(p, Pattern_Slot::Tau_Mabs)});
}

// Writes the background lines for the codes 1, -1, -2, -4 and -5. Codes 0 and -3 fall to the
// default and write nothing here, because Pattern_Block sends them to polynomial_block.
void Background_Model_Lines(int p) {
    const std::size_t q = idx(p);
    switch (Nba_Written(p)) {
    case 1: {
        out7("");
        out7(" => Background read from file and transformed according to:");
        out7("    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
        out7("");
        out7(" => Background coefficients a,b,c,d and codes ==>");
        out7("");
        // This model has four coefficients, so the rows are written directly instead of through
        // six_values_codes, which would take in two further slots.
        fmt7("(10x,4f12.6)", {pattern_table.value(p, Pattern_Slot::Background),
                              pattern_table.value(p, Pattern_Slot::Background + 1),
                              pattern_table.value(p, Pattern_Slot::Background + 2),
                              pattern_table.value(p, Pattern_Slot::Background + 3)});
        fmt7("(10x,4f12.2)", {pattern_table.code(p, Pattern_Slot::Background),
                              pattern_table.code(p, Pattern_Slot::Background + 1),
                              pattern_table.code(p, Pattern_Slot::Background + 2),
                              pattern_table.code(p, Pattern_Slot::Background + 3)});
        break;
    }
    case -1:
        out7(" => Background Polynomial parameters and codes ==>");
        out7("");
        six_values_codes(p, Pattern_Slot::Background);
        out7(" => Background Bc(i) parameters and codes ==>");
        out7("");
        // The second group starts twelve slots after the first: for this model the slots 6 to 11
        // are not listed.
        six_values_codes(p, Pattern_Slot::Background + 12);
        out7(" => Background D(i) parameters and codes ==>");
        out7("");
        six_values_codes(p, Pattern_Slot::Background + 18);
        break;
    case -2: {
        // Formatted once, so that the listing and the summary carry the same text.
        const std::string line =
            rt::write_fmt("(a,f8.2)", {" => Window for Fourier filtering :", t::Fourier_Window[q]});
        out7(line);
        out8(line);
        break;
    }
    case -4:
        out7(" => Background parameters and codes for cosine Fourier series ==>");
        six_values_codes(p, Pattern_Slot::Background);
        six_values_codes(p, Pattern_Slot::Background + 6);
        six_values_codes(p, Pattern_Slot::Background + 12);
        break;
    case -5:
        out7(" => Background parameters and codes for Chebychev polynomials ==>");
        // Four rows cover 24 coefficients. Each row gets its own format, so one very large or very
        // small coefficient changes its own field and leaves the others in five decimals.
        for (int s = Pattern_Slot::Background; s <= Pattern_Slot::Background + 18; s += 6)
            six_values_codes(p, s, chebyshev_format(p, s));
        break;
    default:
        break;
    }
}

// Writes the constants that fit the pattern's units. Energy and time-of-flight patterns share the
// slots Dtt1 and Dtt2 under different labels and return early; the remaining patterns use SyCos
// and SySin.
void Instrument_Constant_Lines(int p) {
    const std::size_t q = idx(p);
    if (t::Uni[q] == 2) {
        fmt7("(a,f10.3,f10.3)", {" =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ",
                                 pattern_table.value(p, Pattern_Slot::Dtt1),
                                 pattern_table.code(p, Pattern_Slot::Dtt1)});
        fmt7("(a,f10.3,f10.3)", {" =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ",
                                 pattern_table.value(p, Pattern_Slot::Dtt2),
                                 pattern_table.code(p, Pattern_Slot::Dtt2)});
        fmt7("(a,f10.3)",
             {" => X-rays Energy Dispersive 2theta detector angle: ", t::Bank_Two_Theta[q]});
        return;
    }
    if (t::Uni[q] == 1) {
        fmt7("(a,f10.3,f10.3)", {" => D-spacing to T.O.F. coefficient dtt1 and code: ",
                                 pattern_table.value(p, Pattern_Slot::Dtt1),
                                 pattern_table.code(p, Pattern_Slot::Dtt1)});
        fmt7("(a,f10.3,f10.3)", {" => D-spacing to T.O.F. coefficient dtt2 and code: ",
                                 pattern_table.value(p, Pattern_Slot::Dtt2),
                                 pattern_table.code(p, Pattern_Slot::Dtt2)});
        fmt7("(a,f10.3)",
             {" => T.O.F. 2theta average detector angle      : ", t::Bank_Two_Theta[q]});
        // Profile code 10 has five further parameters in consecutive slots from Ztherm, so the
        // order of the texts must follow the order of the slots.
        if (t::Npr[q] == 10) {
            static constexpr std::string_view texts[5] = {
                " => T.O.F. Zero for Thermal spectrum and code : ",
                " => D-spacing to T.O.F. coefficient 1 and code: ",
                " => D-spacing to T.O.F. coefficient 2 and code: ",
                " => Cross-over position in s=1/d      and code: ",
                " => Width of the cross-over region    and code: "};
            for (int k = 0; k < 5; ++k)
                fmt7("(a,2f10.3)", {texts[k], pattern_table.value(p, Pattern_Slot::Ztherm + k),
                                    pattern_table.code(p, Pattern_Slot::Ztherm + k)});
            out7("");
        }
        return;
    }
    // The same two slots are listed either way; the flag changes only what they are called.
    if (t::Job_Ilo_Flag[q]) {
        fmt7("(a,2f8.2)", {" => Perpendicular Displacement parameter and code: ",
                           pattern_table.value(p, Pattern_Slot::SyCos),
                           pattern_table.code(p, Pattern_Slot::SyCos)});
        fmt7("(a,2f8.2)", {" => Parallel      Displacement parameter and code: ",
                           pattern_table.value(p, Pattern_Slot::SySin),
                           pattern_table.code(p, Pattern_Slot::SySin)});
    } else {
        fmt7("(a,2f8.2)", {" => Displacement peak-shift parameter and code: ",
                           pattern_table.value(p, Pattern_Slot::SyCos),
                           pattern_table.code(p, Pattern_Slot::SyCos)});
        fmt7("(a,2f8.2)", {" => Transparency peak-shift parameter and code: ",
                           pattern_table.value(p, Pattern_Slot::SySin),
                           pattern_table.code(p, Pattern_Slot::SySin)});
    }
}

// Ends the run when there are more points than the arrays are dimensioned for; a count equal to
// MaxPOINT passes. Both numbers are written before the stop, so the listing shows how far the
// limit was exceeded.
void Check_Point_Count(int p, int npts) {
    (void)p;
    const int max_point = lkrn_run_dimensions::Run_Dimensions.MaxPOINT;
    if (npts <= max_point)
        return;
    fmt7("(a,1x,i0,a)", {" => Program can handle only", max_point, " points"});
    fmt7("(5x,i0,a)", {npts, " points were input"});
    lkrn_front_end::Write_Message(" Too many data points NPTS>MaxPOINT!");
    lkrn_front_end::Stop_Warning(" Too many data points ", 1);
}

// Ends the run with the three values that define the grid, written to the listing and as a
// message, so that the faulty one can be found.
void No_Calculated_Points(int p) {
    const std::size_t q = idx(p);
    const std::string values =
        rt::write_fmt("(a,i0,a,3f14.5)", {" => Pattern#", p, ": Thmin, Step, Thmax:", t::Thmin[q],
                                          t::Step[q], t::Thmax[q]});
    fmt7("(a)", {values});
    lkrn_front_end::Write_Message(values);
    lkrn_front_end::Write_Message(
        " The calculated pattern has no points: Step must be above 0 and Thmax not below Thmin");
    lkrn_front_end::Stop_Warning(" No points to calculate the pattern on ", 1);
}

// Provides the observation points of a pattern. A calculated pattern gets an even grid made from
// Thmin, Step and Thmax; another pattern is read from its file, corrected, given its variances and
// then reported. The sample temperature is looked up afterwards in both cases.
void Pattern_Data(int p) {
    const std::size_t q = idx(p);
    auto &dims = lkrn_run_dimensions::Run_Dimensions;
    auto &pts = lkrn_work_arrays::Point_Arrays;
    if (Pattern_Calculation(p)) {
        t::Constant_Step[q] = 1;
        // Of the 1.5, one counts the first point and the half absorbs rounding in the division.
        // From 10 to 20 in steps of 0.05 the span is 201.5, which truncates to 201 points.
        const float span = (t::Thmax[q] - t::Thmin[q]) / t::Step[q] + 1.5f;
        int npts = 0;
        // Converting a NaN or a value beyond the int range is undefined in C++, so both are caught
        // before the cast. A huge span becomes the largest int and is then refused by the point
        // check; a span below 1 leaves 0.
        if (std::isnan(span))
            npts = 0;
        else if (span >= static_cast<float>(std::numeric_limits<int>::max()))
            npts = std::numeric_limits<int>::max();
        else if (span >= 1.0f)
            npts = static_cast<int>(span);
        // A step that is not positive, or a range without a point, leaves no
        // grid to calculate on: the ordering of the reflections ran past the
        // point columns (a negative step) or the run stopped later on another
        // complaint.
        if (!(t::Step[q] > 0.0f) || npts < 1)
            No_Calculated_Points(p);
        // Checked before the grid is written: the columns hold MaxPOINT + 1 rows.
        Check_Point_Count(p, npts);
        dims.NPTS[q] = npts;
        // Each abscissa is computed from its index instead of by repeated addition, so rounding
        // errors do not build up along the pattern.
        for (int i = 1; i <= npts; ++i)
            pts.TXV(std::size_t(i - 1), q) = t::Thmin[q] + static_cast<float>(i - 1) * t::Step[q];
    } else {
        std::string msg = rt::write_fmt("(a,i2)", {" => Reading intensity file of pattern ", p});
        msg += "  ";
        // The file names are indexed by the pattern number itself, while the extensions use the
        // zero-based q.
        msg += lkrn_text::trim(g::Run_File_Names[std::size_t(p)]);
        if (!lkrn_text::trim(g::Data_File_Extension[q]).empty())
            msg += lkrn_text::trim(g::Data_File_Extension[q]);
        lkrn_front_end::Write_Message(msg);
        lkrn_powder_data::Read_Powder_Data(p);
        // The correction comes after the reading and before the variances are replaced or modified
        // below.
        if (t::Cor[q] == 2)
            Correct_Observed_Data(p);
        // Output code 1 is replaced by -3 when the points are not evenly spaced.
        if (t::Constant_Step[q] == 0 && t::Prf[q] == 1)
            t::Prf[q] = -3;
        // Fetched after the reading and the correction, so the loops below run over the count
        // those steps left.
        int npts = dims.NPTS[q];
        if (t::Iwg[q] == 2) {
            // Unit variances give the points equal weight, whatever was read for them.
            for (int i = 1; i <= npts; ++i)
                pts.VAR(std::size_t(i - 1), q) = 1.0f;
        } else if (t::Iwg[q] == 3) {
            int pp = p;
            Modify_Variances(pp, npts);
        }
        if (t::Ste[q] > 1)
            fmt7("(a,i2)",
                 {" => The number of data points has been reduced by a factor of ", t::Ste[q]});
        // Reported last, so that the range and the count are those in force after reading.
        range_lines(g::Summary_Unit, p);
        range_lines(g::Listing_Unit, p);
    }
    if (lkrn_setup_tables::Temperature_From_File)
        Read_Sample_Temperature(p);
}

// Looks in the temperature file for the line that names this pattern's data file and carries
// TSAMP. A failure does not stop the run: it is reported, and the temperature of the pattern keeps
// the value it had.
void Read_Sample_Temperature(int p) {
    const std::size_t q = idx(p);
    const std::string file(lkrn_text::trim(lkrn_setup_tables::Temperature_File));
    out7(" => Trying to read temperature in the external file: " + file);
    std::string name(lkrn_text::trim(g::Run_File_Names[std::size_t(p)]));
    name += lkrn_text::trim(g::Data_File_Extension[q]);
    rt::Open_Options opt;
    // An existing file is required, so a wrong name fails to open instead of creating an empty
    // file.
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    bool found = false;
    const bool opened = rt::open_unit(Temperature_Unit, file, opt) == 0;
    if (opened) {
        std::string line;
        while (rt::read_record(Temperature_Unit, line) == 0) {
            line = lkrn_text::fit(line, 132);
            const std::size_t key = line.find("TSAMP");
            // Both the keyword and the full data file name must be in the line, and the name must
            // stand as a separate word, so run1.dat does not match a line for myrun1.dat.
            if (key == std::string::npos || !has_word(line, name))
                continue;
            float temp = 0.0f;
            // Reading starts just behind the five letters of the keyword: "run1.dat TSAMP 295.0"
            // gives 295.
            if (rt::read_list(std::string_view(line).substr(key + 5), {temp}) == 0) {
                t::Sample_Temperature[q] = temp;
                fmt7("(a,i3,a,f8.2)", {" => The temperature of pattern ", p, " is ", temp});
                found = true;
            }
            // The first line that matches decides, even when its number cannot be read; later
            // lines are not tried.
            break;
        }
    }
    if (!found) {
        const std::string text = rt::write_fmt(
            "(a,i3,a)", {" => Unable to read the temperature of pattern ", p, ":  " + file});
        fmt7("(a)", {text});
        // A series deletes its runs' listings: its log tells which file kept no temperature
        // of its own, and why.
        lkrn_front_end::Write_Message(
            text + (opened ? " (no line names " + name + " with TSAMP and a number)"
                           : " (the file cannot be opened)"));
    }
    // Frees the unit for the next pattern, which opens the file anew.
    rt::close_unit(Temperature_Unit);
}

namespace {

// A refined wavelength starts from one: from a value not above 0.01 the profiles keep the
// wavelength line's while its shifts go on into the slot, and the shifts of the terms
// correlated with it (cell, zero) follow a change that never comes; the value written back
// is no wavelength either.
void refined_wavelength_starts(int p) {
    const int n = pattern_table.number(p, Pattern_Slot::Lambda);
    const float v = pattern_table.value(p, Pattern_Slot::Lambda);
    // The check concerns patterns of unit code 0 whose wavelength has a positive parameter number;
    // a start above 0.01 passes.
    if (t::Uni[idx(p)] != 0 || n <= 0 || v > 0.01f)
        return;
    std::string name;
    lkrn_param_names::Pattern_Param_Name(Pattern_Slot::Lambda, p, name);
    const std::string line =
        rt::write_fmt("(a,i3,a)", {" => Pattern", p, ": the refined wavelength "}) +
        std::string(lkrn_text::trim(name)) + " starts from " +
        std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {v}))) + ": it must be above 0.01";
    rt::write_record(g::Listing_Unit, line);
    lkrn_front_end::Write_Message(line);
    lkrn_front_end::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
}

// The cylinder absorption of Hewat is an attenuation, exp((-1.7133 + 0.0368 s^2 + (0.0927 +
// 0.375 s^2) muR) muR) with s = sin theta: past the muR at which it reaches 1 at the
// pattern's last angle it amplifies the high angles by orders of magnitude, no scale or B
// can follow it, and the cycles diverge through whichever term moves most.
void hewat_absorption_within_range(int p) {
    const std::size_t q = idx(p);
    const int ilo = t::Ilo[q];
    // Applies to unit code 0 with absorption code 2 and Ilo 0, 3 or -2; other patterns are not
    // checked.
    if (t::Uni[q] != 0 || t::Iabscor[q] != 2 || (ilo != 0 && ilo != 3 && ilo != -2))
        return;
    // Half of the last 2theta in radians, held to 90 degrees so that the sine does not fall again
    // beyond it.
    const float theta = std::min(0.5f * t::Thmax[q], 90.0f) * 0.017453292f;
    const float s2 = std::sin(theta) * std::sin(theta);
    // The exponent is zero at this muR. With Thmax 120, theta is 60 degrees and s2 is 0.75, so the
    // limit is 1.6857 / 0.37395, about 4.51; at s2 = 1 it drops to about 3.58.
    const float largest = (1.7133f - 0.0368f * s2) / (0.0927f + 0.375f * s2);
    // Relies on Pattern_Block having set the ratio for this pattern beforehand. Exactly 1 is what
    // doublet_ratio returns when there is no second component.
    const bool doublet = t::Lambda_Doublet_Ratio[q] != 1.0f;
    // The index hides the namespace alias g, but a name before :: is looked up among namespaces
    // and types, so g::Listing_Unit still resolves inside the loop.
    for (int g = 0; g < (doublet ? 2 : 1); ++g) {
        const float mu = t::MuR[q][static_cast<std::size_t>(g)];
        if (!(mu > largest))
            continue;
        // The factor at the last angle, for the message: muR 5 with s2 = 0.75 gives exp(0.184 *
        // 5), about 2.5.
        const float factor =
            std::exp((-1.7133f + 0.0368f * s2 + (0.0927f + 0.375f * s2) * mu) * mu);
        auto g14 = [](float v) {
            return std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {v})));
        };
        const std::string line =
            rt::write_fmt("(a,i3,a)", {" => Pattern", p, ": "}) +
            (g == 0 ? "muR = " : "2nd-muR = ") + g14(mu) +
            " is beyond the range of the cylinder absorption formula (Hewat): its " +
            "absorption factor comes out " + g14(factor) + ", above 1, at 2theta " +
            g14(2.0f * theta * 57.29578f) + "; up to that angle it holds for muR up to " +
            g14(largest);
        rt::write_record(g::Listing_Unit, line);
        lkrn_front_end::Write_Message(line);
        lkrn_front_end::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
    }
}

// Returns the second wavelength divided by the first, or 1 when the pattern has a single
// component. Wavelengths 1.5406 and 1.5444 give about 1.00247; a second wavelength with no weight
// gives 1.
float doublet_ratio(const std::array<float, 2> &lambda, float ratio) {
    const auto [l1, l2] = lambda;
    // The engine's own test for a second component, and one that carries intensity.
    const bool doublet = l1 > 0.0f && l2 >= 0.001f && std::abs(l2 - l1) >= 1.0e-6f && ratio > 0.0f;
    // Divided in double and rounded once; the test on l1 above also keeps a zero out of the
    // denominator.
    return doublet ? static_cast<float>(double(l2) / double(l1)) : 1.0f;
}

} // namespace

// Writes the report of one pattern and prepares its data along the way. The wavelengths are
// settled first, then the checks that can end the run, then the background and instrument lines,
// and finally the points with the checks that depend on their number.
void Pattern_Block(int p) {
    const std::size_t q = idx(p);
    out7("");
    out7(" =>--------------------------->");
    fmt7("(a,i3)", {" =>------->  PATTERN number:", p});
    out7(" =>--------------------------->");
    // An integrated-intensity pattern has its own report and takes none of the steps below.
    if (t::Uni[q] == 10) {
        Integrated_Pattern_Report(p);
        return;
    }
    out7(" => Global parameters and codes ==>");
    fmt7("(a,2f10.4)", {" => Zero-point: ", pattern_table.value(p, Pattern_Slot::Zero),
                        pattern_table.code(p, Pattern_Slot::Zero)});
    // Must be taken before the refined value replaces the wavelengths below, and before the
    // absorption check, which reads it.
    t::Lambda_Doublet_Ratio[q] = doublet_ratio(t::Lambda[q], t::Lambda_Weight[q][1]);
    if (pattern_table.code(p, Pattern_Slot::Lambda) > 0.5f &&
        pattern_table.value(p, Pattern_Slot::Lambda) > 0.01f && t::Uni[q] == 0) {
        const float v = pattern_table.value(p, Pattern_Slot::Lambda);
        // The second wavelength follows the refined first one at a fixed ratio: 1.5410 with a
        // ratio of 1.00247 gives about 1.5448.
        t::Lambda[q] = {v, static_cast<float>(double(v) * t::Lambda_Doublet_Ratio[q])};
        out8(" => Wavelength is refined");
        fmt7("(a,f9.6,f8.2)",
             {" => Refined Wavelength: ", pattern_table.value(p, Pattern_Slot::Lambda),
              pattern_table.code(p, Pattern_Slot::Lambda)});
    }
    // Both checks can stop the run, and they come before any data file is read.
    refined_wavelength_starts(p);
    hewat_absorption_within_range(p);
    Microabsorption_Lines(p);
    const int nba = Nba_Written(p);
    // Code -2 matches neither branch of the test that follows, so its lines are written once.
    if (nba == -2)
        Background_Model_Lines(p);
    if (nba == 0 || nba == -3)
        polynomial_block(p);
    else if (nba == 1 || nba == -1 || nba == -4 || nba == -5)
        Background_Model_Lines(p);
    Instrument_Constant_Lines(p);
    Pattern_Data(p);
    // Pattern_Data checks the count of a calculated grid before filling it; this call covers the
    // patterns read from a file.
    Check_Point_Count(p, lkrn_run_dimensions::Run_Dimensions.NPTS[q]);
    // Left to the end because the number of points is settled only by then.
    if (nba == -2)
        Fourier_Size_Check(p);
}

// Gives the number, from 1 to 4, of the first tabulated wavelength below lambda1 + 0.1, or 5 when
// none of the four is. For 1.54 that is the first entry under 1.64, so the order of the table
// decides the result.
int Anomalous_Column(float lambda1) {
    const float limit = lambda1 + 0.1f;
    for (int k = 0; k < 4; ++k)
        if (Anomalous_Wavelengths[std::size_t(k)] < limit)
            return k + 1;
    return 5;
}

void Set_Anomalous_Indices() {
    auto &index = lkrn_setup_tables::Anomalous_Index;
    // Cleared first, so patterns that get no column below keep 0.
    index = {};
    const int n = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        const int job = t::Job[q];
        // Jobs 0, 2, 4 and -4 take a column. The first wavelength is used as it stands at the
        // call, including a refined value that Pattern_Block has already put there.
        if (job == 0 || job == 2 || std::abs(job) == 4)
            index[q] = Anomalous_Column(t::Lambda[q][0]);
    }
}

} // namespace lkrn_run_setup
