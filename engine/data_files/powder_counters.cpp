// Fixed-column counter files with instrument header records: the 400-cell
// detector (code 2), the two-axis scan (3), the marker-ended scan with
// monitors (6) and the x, intensity, sigma triplets (7).
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data::detail {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

// The next line, or the error stop at a failure or the end of the file.
std::string next_line() {
    // The result is used without a check by the callers, which rely on the error stop to end the
    // reading.
    std::string line;
    if (read_line(line) != 0)
        error_stop();
    return line;
}

// Gives header lines one fixed width, so that the listing does not depend on the length of the
// line in the file.
std::string fixed80(std::string_view line) {
    return lkrn_text::fit(line, 80);
}

// Columns a..b of a line (1-based, b = 0 for the rest of it), blanks past its end.
std::string columns(std::string_view line, std::size_t a, std::size_t b = 0) {
    // Nothing is padded here: a short line gives a shorter or empty piece, and the caller widens
    // it where a fixed width matters. columns("ABCDEF", 2, 4) gives "BCD".
    if (a > line.size())
        return {};
    const std::size_t len = b == 0 ? std::string_view::npos : b - a + 1;
    return std::string(line.substr(a - 1, len));
}

// One fixed-column record of the next line; error stop when it does not read.
void read_record_fmt(std::string_view fmt, rt::InList targets) {
    // For header records, where a blank line counts as a record; skipping it would shift the
    // header lines that follow.
    if (rt::read_fmt(next_line(), fmt, targets) != 0)
        error_stop();
}

// One record of counts from the next line that holds values: a line of blanks holds none, and
// read as a record it gave ten zero counts that moved the counts after it on by ten points.
std::string next_data_line() {
    // The loop cannot run past the end of the file, because next_line stops there.
    std::string line;
    do
        line = next_line();
    while (line.find_first_not_of(" \t") == std::string::npos);
    return line;
}
void read_data_record_fmt(std::string_view fmt, rt::InList targets) {
    if (rt::read_fmt(next_data_line(), fmt, targets) != 0)
        error_stop();
}
// The same for a target list built at run time, such as the interleaved lists that implied_loop
// gives.
void read_data_record_fmt(std::string_view fmt, std::span<const rt::In> targets) {
    if (rt::read_fmt(next_data_line(), fmt, targets) != 0)
        error_stop();
}

// NPTS, THMIN and STEP must be set before. Each x is computed from the start instead of by
// repeated addition, so rounding errors do not build up: 10 with a step of 0.05 gives 10.1 at
// point 3.
void constant_step_x(const Pattern_View &v) {
    for (int i = 1; i <= v.NPTS(); ++i)
        v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
}

void summary_numor(std::string_view head, int n, std::string_view temp_fmt) {
    rt::write_unit(Summary, std::string("(a,i6,") + std::string(temp_fmt) + ")",
                   {head, t::Numor(n), t::Sample_Temperature(n)});
}

} // namespace

// Reads date, title, the run number line and two more text lines, then 40 lines of ten counts. The
// order of the reads is the layout of the file, so none can be moved.
void read_psd_cells(int n) {
    const Pattern_View v = pattern_view(n);
    const std::size_t k = v.k();
    constexpr int Cells = 400;
    // Checked before any count is read, since the counts go straight into the pattern's arrays.
    check_point_count(Cells);
    listing("  -> Parameters from *.dat file:");
    const std::string date = fixed80(next_line());
    listing("");
    listing("=> Date of experiment: " + date);
    const std::string title = fixed80(next_line());
    int io = 0;
    if (rt::read_list_unit(Data_Unit, {io, t::Numor[k]}) != 0)
        error_stop();
    Bank_Number = 1;
    // The layout has no temperature: the run number stands in for it.
    t::Sample_Temperature[k] = static_cast<float>(t::Numor[k]);
    data_identity_line(n);
    summary_numor(" -> Numor & Tsample: ", n, "f8.2");
    const std::string third = fixed80(next_line());
    const std::string fourth = fixed80(next_line());
    listing_fmt(
        "(a,i7,a,a/11x,a/11x,a,a,i5)",
        {" => Numor: ", t::Numor[k], " Title of experiment: ", title, third, fourth, "IO: ", io});
    float angle = 0.0f;
    for (int line = 0; line < Cells / 10; ++line) {
        float a = 0.0f;
        std::span<float> counts(v.y + 10 * line, 10);
        read_data_record_fmt("(f7.3,10f6.0)", {a, counts});
        // Each line starts with an angle, but only the first is kept; the step is constant and
        // gives the rest.
        if (line == 0)
            angle = a;
    }
    // The edge cells take their neighbours' counts.
    v.Y(1) = v.Y(2);
    v.Y(Cells) = v.Y(Cells - 1);
    // The file's angle is doubled to give the start of the scan. The end lies 399 steps of 0.2, or
    // 79.8, further on: an angle of 5 gives 10 to 89.8.
    v.THMIN() = 2.0f * angle;
    v.STEP() = 0.2f;
    v.NPTS() = Cells;
    v.THMAX() = v.THMIN() + 79.8f;
    for (int i = 1; i <= Cells; ++i) {
        // The variance of a plain count is the count itself.
        v.VAR(i) = v.Y(i);
        v.X(i) = v.THMIN() + 0.2f * static_cast<float>(i - 1);
    }
}

void read_two_axis(int n) {
    const Pattern_View v = pattern_view(n);
    const std::size_t k = v.k();
    listing("  -> Parameters from *.dat file:");
    int nset = 0;
    read_record_fmt("(i5)", {nset});
    listing_fmt("(a,i5)", {"     Nset:", nset});
    const std::string head = next_line();
    // The three pieces of the line are widened to fixed lengths, so a short line still lists in
    // columns.
    listing(lkrn_text::fit(columns(head, 2, 19), 18) + " " +
            lkrn_text::fit(columns(head, 20, 29), 10) + " " +
            lkrn_text::fit(columns(head, 30), 72));
    int kk = 0;
    if (rt::read_list_unit(Data_Unit, {kk, t::Numor[k]}) != 0)
        error_stop();
    listing_fmt("(2i8)", {kk, t::Numor[k]});
    std::array<float, 12> s{};
    // A window on elements 3 to 12 of s, so that one format reads all twelve values into the same
    // array.
    std::span<float> s3_12(s.data() + 2, 10);
    read_record_fmt("(f13.0,f9.0,1x,10(f8.3,1x))", {s[0], s[1], s3_12});
    {
        rt::OutList items;
        for (float x : s)
            items.add(x);
        listing_fmt("(f13.3,f9.3,1x,10(f8.3,1x))", items);
    }
    // The start, step and temperature are the 3rd, 9th and 12th values of the record.
    v.THMIN() = s[2];
    v.STEP() = s[8];
    t::Sample_Temperature[k] = s[11];
    const std::string count_line = next_line();
    // The point count fills the first four columns and the title starts right after it, so the
    // line is kept and read twice.
    if (rt::read_fmt(count_line, "(i4)", {v.NPTS()}) != 0)
        error_stop();
    const std::string title = columns(count_line, 5);
    const int np = v.NPTS();
    listing_fmt("(i4,1x,a)", {np, title});
    listing_fmt("(a,i6,f8.4)", {" -> Numor & Tsample: ", t::Numor[k], t::Sample_Temperature[k]});
    if (t::Rpa >= 1)
        rt::write_unit(Rpa_Unit, "(a,i8,i4,f12.2,7f8.3,a)",
                       {"DATT ", t::Numor[k], 1, t::Sample_Temperature[k], s[9], s[10], s[3], s[4],
                        s[5], s[6], s[7], title});
    summary_numor(" => Numor & Tsample: ", n, "f8.2");
    // The count comes from the file, so it is tested against the capacity before it bounds any
    // write.
    check_point_count(np);
    if (np < 2)
        error_stop();
    // Ten pairs a line: a last partial line is read whole, its rows beyond
    // NPTS dropped.
    const int lines = (np + 9) / 10;
    listing_fmt("(a,i5)", {" => Number of data lines: ", lines});
    listing("");
    v.THMAX() = static_cast<float>(np - 1) * v.STEP() + v.THMIN();
    // Each line is read into these buffers first, so a full last line cannot write beyond the last
    // point.
    std::array<int, 10> counters{};
    std::array<float, 10> counts{};
    for (int line = 0; line < lines; ++line) {
        read_data_record_fmt("(10(i2,f8.0))", rt::implied_loop(10, counters, counts));
        for (int j = 0; j < 10 && 10 * line + j < np; ++j) {
            v.IWW(10 * line + j + 1) = counters[static_cast<std::size_t>(j)];
            v.Y(10 * line + j + 1) = counts[static_cast<std::size_t>(j)];
        }
    }
    // The bank number follows the counts, so it can be read only after every data line has been
    // taken.
    read_record_fmt("(i10)", {Bank_Number});
    for (int i = 1; i <= np; ++i) {
        // A count of zero would give a variance of zero and so no finite weight; it is raised to
        // 1, and a missing number of counters is taken as 1 to keep the division valid.
        if (v.Y(i) <= 1.0e-5f)
            v.Y(i) = 1.0f;
        if (v.IWW(i) <= 0)
            v.IWW(i) = 1;
        // The value is a mean over IWW counters, so its variance falls with their number: 100 from
        // 4 counters has a variance of 25.
        v.VAR(i) = v.Y(i) / static_cast<float>(v.IWW(i));
    }
    constant_step_x(v);
}

void read_marker_scan(int n) {
    const Pattern_View v = pattern_view(n);
    const std::size_t k = v.k();
    listing(" -> Heading of input data:");
    listing("");
    const std::string title = next_line();
    // The title also supplies the temperature, and the reading stops when the keyword is not
    // accepted.
    if (!temperature_keyword(n, title))
        error_stop();
    listing("   ->   Title: " + title);
    listing("");
    read_record_fmt("(16x,f8.3)", {v.STEP()});
    listing_fmt("(a,f6.3)", {"   ->    Step: ", v.STEP()});
    read_record_fmt("(f8.3)", {v.THMIN()});
    listing_fmt("(a,f8.3)", {"   ->   Thmin: ", v.THMIN()});
    float m1 = 0.0f, m2 = 0.0f;
    read_record_fmt("(2f8.0)", {m1, m2});
    // A second monitor below 1 counts as not given: the ratio is 1, and no division by zero can
    // arise. Otherwise 2000 and 1000 give a ratio of 2, which multiplies the variances below.
    if (m2 < 1.0f) {
        m2 = m1;
        t::Variance_Ratio[k] = 1.0f;
    } else {
        t::Variance_Ratio[k] = m1 / m2;
    }
    listing_fmt("(a,2f8.0)", {"   -> Monitors: ", m1, m2});
    // The step fixes how many lines the scan may hold.
    if (!(v.STEP() > 0.0f))
        error_stop();
    // Ten points a line over 180 degrees: a step of 0.1 allows 180 lines, or 1800 points.
    const long max_lines = std::lround(18.0 / static_cast<double>(v.STEP()));
    const int mp = max_point();
    std::array<int, 10> counters{};
    std::array<float, 10> counts{};
    // Stays at the limit when no marker turns up, so the last line allowed is then treated like
    // the one before a marker.
    long before_marker = max_lines;
    for (long line = 0; line < max_lines; ++line) {
        read_data_record_fmt("(10(i2,f6.0))", rt::implied_loop(10, counters, counts));
        // A first value of -1000 ends the scan; the tolerance allows for the rounding of the
        // number read.
        if (std::fabs(counts[0] + 1000.0f) <= 0.001f) {
            before_marker = line;
            break;
        }
        // Points beyond the capacity are read but not stored, so the marker can still be found;
        // the point count is tested afterwards.
        for (int j = 0; j < 10 && 10 * line + j < mp; ++j) {
            v.IWW(static_cast<int>(10 * line) + j + 1) = counters[static_cast<std::size_t>(j)];
            v.Y(static_cast<int>(10 * line) + j + 1) = counts[static_cast<std::size_t>(j)];
        }
    }
    // The points of the line before the marker are not kept: a marker on the
    // first or second line leaves no pattern.
    const long np = 10 * (before_marker - 1);
    if (np < 1)
        error_stop();
    check_point_count(np);
    v.NPTS() = static_cast<int>(np);
    v.THMAX() = static_cast<float>(np - 1) * v.STEP() + v.THMIN();
    for (int i = 1; i <= v.NPTS(); ++i) {
        if (v.Y(i) <= 1.0e-5f)
            v.Y(i) = 1.0f;
        if (v.IWW(i) == 0)
            v.IWW(i) = 1;
        // With a ratio of 2, a count of 100 from 4 counters gets a variance of 100 * 2 / 4 = 50.
        // The count and the counter number are mended first, so neither is 0 here.
        v.VAR(i) = v.Y(i) * t::Variance_Ratio[k] / static_cast<float>(v.IWW(i));
    }
    constant_step_x(v);
    data_identity_line(n);
}

void read_xy_triplets(int n) {
    const Pattern_View v = pattern_view(n);
    const std::size_t k = v.k();
    float temp = 0.0f;
    read_record_fmt("(i5,1x,f5.0)", {v.NPTS(), temp});
    t::Sample_Temperature[k] = temp;
    const int np = v.NPTS();
    // Tested before the windows on the arrays are made, since their length comes from the file. At
    // least two points are needed for the step taken from X(2) - X(1).
    check_point_count(np);
    if (np < 2)
        error_stop();
    const std::size_t rows = static_cast<std::size_t>(np);
    // The sigmas are read into the variance array and are turned into variances in place further
    // down; until then VAR holds sigma.
    std::span<float> x(v.x, rows), y(v.y, rows), sigma(v.var, rows);
    for (std::size_t i = 0; i < rows; i += 5) {
        // The last line may be short: 12 points are read as 5, 5 and 2.
        const std::size_t m = std::min<std::size_t>(5, rows - i);
        std::span<float> xs = x.subspan(i, m), ys = y.subspan(i, m), ss = sigma.subspan(i, m);
        read_data_record_fmt("(5(f7.2,1x,f8.1,1x,f5.1))", rt::implied_loop(m, xs, ys, ss));
        // Checked while the line is still the current one, so the refusal can point to it; the
        // squaring below would hide the sign. With i = 5 and j = 2 the point reported is 8.
        for (std::size_t j = 0; j < m; ++j)
            refuse_negative_sigma(n, static_cast<int>(i + j) + 1, ss[j], data_line());
    }
    // The x values are used as read and need not be evenly spaced; STEP is then only the first
    // interval, not a rule for the others.
    t::Constant_Step[k] = 0;
    v.THMIN() = v.X(1);
    v.STEP() = v.X(2) - v.X(1);
    v.THMAX() = v.X(np);
    Sigmas_From_File = true;
    float sum = 0.0f;
    for (int i = 1; i <= np; ++i) {
        v.VAR(i) = 0.5f * v.VAR(i) * v.VAR(i);
        // The ratio kept for the pattern is the mean of variance over intensity; the floor of
        // 0.001 keeps zero or negative intensities from spoiling the quotient.
        sum += v.VAR(i) / std::max(v.Y(i), 0.001f);
    }
    t::Variance_Ratio[k] = sum / static_cast<float>(np);
    data_identity_line(n);
}

} // namespace lkrn_powder_data::detail
