// Laboratory X-ray exports: Socabim UXD, PANalytical CSV, UDF, JCAMP and XRDML, and the
// variable-counting-time file.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::read_line;
using detail::read_value;
using detail::set_error;

bool begins(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

bool blank(std::string_view line) {
    return lkrn_text::len_trim(line) == 0;
}

// Columns from..to (1-based, inclusive) of the line; empty when out of the line.
std::string_view columns(std::string_view line, std::size_t from, std::size_t to) {
    if (from < 1 || from > line.size() || to < from)
        return {};
    return line.substr(from - 1, std::min(to, line.size()) - from + 1);
}

void variances_abs(Diffraction_Pattern &p, int n) {
    for (int i = 0; i < n; ++i)
        p.sigma[i] = std::fabs(p.y[i]);
}

void zero_header(Diffraction_Pattern &p) {
    p.sample_temperature = p.setpoint_temperature = 0;
    p.scale = p.monitor = 0;
}

// A real of the header; a decimal comma ("_WL1=1,5406") is a decimal point.
void read_header_real(std::string_view text, float &v) {
    read_value(lkrn_runtime::decimal_point_real(text), v);
}

// Reads the numbers of one UXD data line; false when one of them does not read.
// Blanks and tabs around a count line's values (an indent, a tab after the last value) are
// no separators of it.
std::string trimmed_around(const std::string &line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos
               ? std::string()
               : line.substr(first, line.find_last_not_of(" \t") + 1 - first);
}

bool uxd_values(const std::string &text, char sep, std::vector<float> &vals) {
    std::string line = trimmed_around(text);
    // A separator after the last value (a spreadsheet's export ends its rows so) opens no
    // field: the line's values are those before it.
    while (sep != ' ' && !line.empty() && line.back() == sep)
        line = trimmed_around(line.substr(0, line.size() - 1));
    vals.clear();
    if (sep == ' ') {
        std::array<std::string, 30> words;
        int nw = 0;
        lkrn_string_utilities::getword(line, words, nw);
        for (int k = 0; k < nw; ++k) {
            float v = 0;
            if (lkrn_runtime::read_list(words[k], {v}) != 0)
                return false;
            vals.push_back(v);
        }
        return true;
    }
    std::size_t start = 0;
    for (;;) {
        const auto end = line.find(sep, start);
        const auto piece = std::string_view(line).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        float v = 0;
        if (lkrn_runtime::read_list(piece, {v}) != 0)
            return false;
        vals.push_back(v);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

} // namespace

void Read_Pattern_Socabim(int unit, Diffraction_Pattern &p) {
    constexpr const char *mode_error =
        " Error on Socabim UXD Intensity file, check your mode parameter!";
    constexpr const char *instr_error =
        " Error on Socabim UXD Intensity file, check your instr parameter!";
    init_err_patterns();
    zero_header(p);
    float first = 0, step = 0;
    // Counts per second without a step time: taken as counts of one second.
    float step_time = 1;
    int count = 0, kind = 0;
    std::string line;
    while (kind == 0) {
        if (!read_line(unit, line, 132)) {
            set_error(mode_error);
            return;
        }
        if (blank(line))
            continue;
        // The kind keywords first: "_2THETACOUNTS" must not be taken for "_2THETA".
        if (begins(line, "_2THETACOUNTS"))
            kind = 3;
        else if (begins(line, "_2THETACPS"))
            kind = 4;
        else if (begins(line, "_COUNTS"))
            kind = 1;
        else if (begins(line, "_CPS"))
            kind = 2;
        if (kind != 0) {
            if (line.find('=') != std::string::npos && !read_line(unit, line, 132)) {
                set_error(mode_error);
                return;
            }
            break;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string_view value = std::string_view(line).substr(eq + 1);
        if (begins(line, "_2THETA") || begins(line, "_START"))
            read_header_real(value, first);
        else if (begins(line, "_STEPSIZE"))
            read_header_real(value, step);
        else if (begins(line, "_STEPTIME"))
            read_header_real(value, step_time);
        else if (begins(line, "_STEPCOUNT"))
            read_value(value, count);
        else if (begins(line, "_WL1"))
            read_header_real(value, p.conversion[0]);
        else if (begins(line, "_WL2"))
            read_header_real(value, p.conversion[1]);
        else if (begins(line, "_WLRATIO"))
            read_header_real(value, p.conversion[2]);
    }
    if (!(step_time > 0))
        step_time = 1;
    const bool counts = kind == 1 || kind == 3;
    const bool angle_column = kind == 3 || kind == 4;

    int allocated = count;
    if (count < 1) {
        if (step <= 1.0e-6f) {
            set_error(" Error in Intensity file, Number of points negative or zero!");
            return;
        }
        allocated = lkrn_math_general::nint((160.0f - first) / step + 1.0f);
    }
    if (allocated < 1) {
        set_error(" Error in Intensity file, Number of points negative or zero!");
        return;
    }
    do {
        if (!read_line(unit, line, 132)) {
            set_error(instr_error);
            return;
        }
    } while (blank(line) || (kind != 2 && line.find('=') != std::string::npos));
    // The count from the step is an estimate (the arrays grow for more values): only one
    // beyond any file is cut to what the file can hold.
    allocated = static_cast<int>(
        std::min<long long>(allocated, std::max<long long>(detail::points_room(unit), 1 << 22)));
    Allocate_Diffraction_Pattern(p, allocated);
    if (p.y.size() != static_cast<std::size_t>(allocated))
        return;

    char sep = ' ';
    if (trimmed_around(line).find('\t') != std::string::npos)
        sep = '\t';
    else if (line.find(';') != std::string::npos)
        sep = ';';
    else if (line.find(',') != std::string::npos)
        sep = ',';

    // Values are gathered first: a file may hold more points than the step count implies.
    std::vector<float> intensities, vals;
    intensities.reserve(static_cast<std::size_t>(allocated));
    bool have = true;
    while (have) {
        if (!blank(line)) {
            if (!uxd_values(line, sep, vals)) {
                // A line that does not read after counts ends the scan only where no counts
                // follow it: a damaged count among the others lost the points after it without
                // a word. Before any count, it makes a scan of no points.
                if (intensities.empty())
                    break;
                const std::string at = detail::where(unit), damaged = trimmed_around(line);
                bool more = false;
                while ((more = read_line(unit, line, 132)) && blank(line)) {
                }
                if (more && line[0] != ';' && uxd_values(line, sep, vals) &&
                    vals.size() > (angle_column ? 1u : 0u)) {
                    set_error(" Error on Socabim UXD Intensity file, counts follow a line that "
                              "does not read: \"" +
                                  damaged + "\"",
                              at);
                    return;
                }
                break;
            }
            for (std::size_t k = angle_column ? 1 : 0; k < vals.size(); ++k)
                intensities.push_back(vals[k]);
        }
        have = read_line(unit, line, 132);
    }
    const int n = static_cast<int>(intensities.size());
    // Data whose first line gives no intensity are no scan of no points.
    if (n == 0) {
        set_error(instr_error);
        return;
    }
    if (n > allocated) {
        Allocate_Diffraction_Pattern(p, n);
        if (p.y.size() != static_cast<std::size_t>(n))
            return;
    }
    p.npts = n;
    for (int i = 0; i < n; ++i) {
        p.y[i] = intensities[i];
        // Counting statistics: the variance is the count's size, never negative.
        p.sigma[i] = counts ? std::fabs(p.y[i]) : std::fabs(p.y[i]) / step_time;
    }
    p.step = step;
    p.x_min = first;
    p.x_max = first + static_cast<float>(n - 1) * step;
    detail::constant_abscissae(p.x, n, first, step);
    detail::y_range(p.y, n, p.y_min, p.y_max);
}

void Read_Pattern_CSV(int unit, Diffraction_Pattern &p) {
    init_err_patterns();
    p.constant_step = false;
    zero_header(p);
    std::string line;
    int count = 0;
    for (;;) {
        if (!read_line(unit, line, 180)) {
            set_error(" Error reading a profile CSV-DATA file: end of file");
            return;
        }
        const std::string_view l = line;
        if (begins(l, "[Scan points]"))
            break;
        if (begins(l, "Title 1")) {
            p.title = detail::cut(columns(l, 9, l.size()), 180);
        } else if (begins(l, "K-Alpha1 wavelength")) {
            read_value(columns(l, 21, l.size()), p.conversion[0]);
        } else if (begins(l, "K-Alpha2 wavelength")) {
            read_value(columns(l, 21, l.size()), p.conversion[1]);
        } else if (begins(l, "Ratio K-Alpha2/K-Alpha1")) {
            read_value(columns(l, 25, l.size()), p.conversion[2]);
        } else if (begins(l, "Data angle range")) {
            float a = 0, b = 0;
            if (lkrn_runtime::read_list(columns(l, 18, l.size()), {a, b}) == 0) {
                p.x_min = a;
                p.x_max = b;
            }
        } else if (begins(l, "Scan step size")) {
            read_value(columns(l, 16, l.size()), p.step);
        } else if (begins(l, "No. of points")) {
            read_value(columns(l, 15, l.size()), count);
        }
    }
    if (!read_line(unit, line, 180))
        return;
    if (count < 1) {
        set_error(" Error in (Csv)Intensity file, Number of points negative or zero!");
        return;
    }
    if (!detail::allocate_points(unit, p, count, ""))
        return;
    for (int i = 0; i < count; ++i) {
        // The data end at the last line that reads: a short file keeps what it holds. A line
        // of blanks, or an empty row of commas alone, is no point and no end: the points after
        // it are read.
        int status = 0;
        do
            status = read_line(unit, line, 180) ? 0 : 1;
        while (status == 0 && line.find_first_not_of(" \t,") == std::string::npos);
        if (status == 0) {
            const auto comma = line.find(',');
            if (comma != std::string::npos)
                status =
                    lkrn_runtime::read_list(std::string_view(line).substr(0, comma), {p.x[i]}) |
                    lkrn_runtime::read_list(std::string_view(line).substr(comma + 1), {p.y[i]});
            else
                status = lkrn_runtime::read_list(line, {p.x[i], p.y[i]});
        }
        if (status != 0) {
            p.npts = i;
            break;
        }
        p.sigma[i] = std::fabs(p.y[i]);
    }
    detail::y_range(p.y, p.npts, p.y_min, p.y_max);
}

namespace {

// The counts of a UDF block closed by "/": eight a record before the closing one, and the
// fields of 8 columns and a separator before the "/" on it.
int udf_block_values(const std::vector<std::string> &records) {
    const std::string &last = records.back();
    const std::size_t end =
        last.substr(0, last.find('/')).find_last_not_of(" \t\r,") + 1; // npos + 1 is 0
    return 8 * static_cast<int>(records.size() - 1) + static_cast<int>((end + 8) / 9);
}

// Whether n points from first in steps of step end within a step of last (to a hundredth of
// a step, for the rounding of the header's figures).
bool udf_count_fits_range(float first, float last, float step, int n) {
    const double steps = (static_cast<double>(last) - first) / step;
    return n > 0 && std::fabs(static_cast<double>(n - 1) - steps) < 0.99;
}

} // namespace

void Read_Pattern_UDF(int unit, Diffraction_Pattern &p) {
    constexpr const char *udf_error = " Error reading a profile UDF-DATA file: end of file";
    init_err_patterns();
    p.constant_step = true;
    zero_header(p);
    std::string line;
    int count = 0;
    bool first_line = true;
    for (;;) {
        if (!read_line(unit, line, 132)) {
            set_error(udf_error);
            return;
        }
        if (first_line)
            p.title = detail::cut(line, 180);
        first_line = false;
        const std::string_view l = line;
        if (begins(l, "RawScan"))
            break;
        // Values stand from a fixed column up to the ",/" that ends such lines.
        const std::size_t n = lkrn_text::len_trim(l);
        const std::size_t last = n >= 2 ? n - 2 : 0;
        if (begins(l, "LabdaAlpha1,")) {
            read_value(columns(l, 23, last), p.conversion[0]);
        } else if (begins(l, "LabdaAlpha2,")) {
            read_value(columns(l, 23, last), p.conversion[1]);
        } else if (begins(l, "RatioAlpha21,")) {
            read_value(columns(l, 14, last), p.conversion[2]);
        } else if (begins(l, "DataAngleRange,")) {
            const std::string_view v = columns(l, 16, last);
            const auto comma = v.find(',');
            if (comma != std::string_view::npos) {
                read_value(v.substr(0, comma), p.x_min);
                read_value(v.substr(comma + 1), p.x_max);
            }
        } else if (begins(l, "ScanStepSize,")) {
            read_value(columns(l, 14, last), p.step);
            count = p.step > 0 ? detail::int_part((p.x_max - p.x_min) / p.step + 1.2f) : 0;
            if (count < 1) {
                set_error(udf_error);
                return;
            }
        }
    }
    if (count < 1) {
        set_error(udf_error);
        return;
    }
    // The block's records up to the one that closes it with "/" (or the end of the file). A
    // line of blanks holds no record: it is passed over, not read as eight zero counts that
    // push the counts after it past the end of the scan.
    std::vector<std::string> records;
    bool ended = false;
    const auto read_records = [&](auto more) {
        while (more() && !(ended = !read_line(unit, line, 132)))
            if (line.find_first_not_of(" \t") != std::string::npos)
                records.push_back(line);
    };
    const auto closed = [&] {
        return !records.empty() && records.back().find('/') != std::string::npos;
    };
    read_records([&] { return !closed(); });
    // The counts of a closed block are the points, each at its step from the start, where its
    // last lies within a step of the range's end: a range whose end is off the grid of steps
    // gives a count one off either way. A block a whole step short is a scan cut short.
    if (closed()) {
        const int n = udf_block_values(records);
        if (n != count && udf_count_fits_range(p.x_min, p.x_max, p.step, n))
            count = n;
    }
    // Records of eight past a "/" that closed the block too early for its range.
    read_records(
        [&] { return !ended && records.size() < static_cast<std::size_t>((count + 7) / 8); });
    if (!detail::allocate_points(unit, p, count, udf_error))
        return;
    for (int i = 0; i < count; i += 8) {
        const std::size_t k = static_cast<std::size_t>(std::min(8, count - i));
        const auto r = static_cast<std::size_t>(i / 8);
        if (r >= records.size() ||
            lkrn_runtime::read_fmt(records[r], "(7(F8.0,1X),F8.0)",
                                   {std::span<float>(p.y.data() + i, k)}) != 0) {
            set_error(udf_error);
            return;
        }
    }
    variances_abs(p, count);
    detail::constant_abscissae(p.x, count, p.x_min, p.step);
    detail::y_range(p.y, count, p.y_min, p.y_max);
}

void Read_Pattern_JCAMP(int unit, Diffraction_Pattern &p) {
    constexpr const char *jcp_error = " Error reading a profile JCP-DATA file: end of file";
    init_err_patterns();
    p.constant_step = false;
    zero_header(p);
    std::string line;
    int count = 0;
    bool first_line = true;
    for (;;) {
        if (!read_line(unit, line, 132)) {
            set_error(jcp_error);
            return;
        }
        if (first_line)
            p.title = detail::cut(line, 180);
        first_line = false;
        const std::string_view l = line;
        if (begins(l, "## END="))
            break;
        const std::size_t n = lkrn_text::len_trim(l);
        auto value = [&](std::size_t from, float &v, std::string_view what) {
            if (read_value(columns(l, from, n), v))
                return true;
            set_error(std::string(" Error reading a profile JCP-DATA file: unreadable ") +
                      std::string(what));
            return false;
        };
        bool ok = true;
        if (begins(l, "##$WAVELENGTH ALPHA1=")) {
            if (!read_value(columns(l, 22, n), p.conversion[0])) {
                set_error(" Error reading a profile  file: end of file");
                return;
            }
        } else if (begins(l, "##$WAVELENGTH ALPHA2=")) {
            ok = value(22, p.conversion[1], "second wavelength");
        } else if (begins(l, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
            ok = value(34, p.conversion[2], "intensity ratio");
        } else if (begins(l, "## FIRSTX=")) {
            ok = value(11, p.x_min, "FIRSTX");
        } else if (begins(l, "## LASTX=") && l.size() > 9 && l[9] == ' ') {
            ok = value(11, p.x_max, "LASTX");
        } else if (begins(l, "## DELTAX=")) {
            ok = value(11, p.step, "DELTAX");
        } else if (begins(l, "## NPOINTS=")) {
            if (!read_value(columns(l, 12, n), count)) {
                set_error(" Error reading a profile JCP-DATA file: unreadable NPOINTS");
                return;
            }
        } else if (begins(l, "## XYDATA= X++<Y..Y>")) {
            if (count < 1) {
                set_error(" Error in (JCP)Intensity file, Number of points negative or zero!");
                return;
            }
            if (!detail::allocate_points(unit, p, count, jcp_error))
                return;
            std::array<float, 5> v{};
            for (int i = 0; i < count; i += 5) {
                float xi = 0;
                if (!read_line(unit, line, 132)) {
                    set_error(jcp_error);
                    return;
                }
                if (lkrn_runtime::read_fmt(line, "(F9.3,1X,5F11.3)", {xi, std::span<float>(v)}) !=
                    0) {
                    set_error(" Error reading a profile JCP-DATA file: unreadable data line ",
                              detail::where(unit));
                    return;
                }
                // Blank fields read as zero: a point the line does not give (its angle or
                // its intensity) is refused, not made a point of no counts.
                for (int k = 0; k < 5 && i + k < count; ++k)
                    if (lkrn_text::blank_columns(line, 11 + 11 * k, 11) ||
                        lkrn_text::blank_columns(line, 1, 9)) {
                        set_error(" Error reading a profile JCP-DATA file: no value for point " +
                                      lkrn_runtime::int_text(i + k + 1),
                                  detail::where(unit));
                        return;
                    }
                for (int k = 0; k < 5 && i + k < count; ++k) {
                    p.x[i + k] = xi + static_cast<float>(k) * p.step;
                    p.y[i + k] = v[k];
                }
            }
        }
        if (!ok)
            return;
    }
    if (!p.y_allocated || static_cast<int>(p.y.size()) < count || count < 1) {
        set_error(" Error reading a profile JCP-DATA file: no XYDATA block");
        return;
    }
    variances_abs(p, count);
    detail::y_range(p.y, count, p.y_min, p.y_max);
}

namespace {

// The text between the tag and its closing tag (or the line's end).
std::string_view tag_value(std::string_view line, std::string_view tag, std::string_view close) {
    const auto k = line.find(tag);
    if (k == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(k + tag.size());
    const auto e = rest.find(close);
    return e == std::string_view::npos ? rest : rest.substr(0, e);
}

bool holds(std::string_view line, std::string_view tag) {
    return line.find(tag) != std::string_view::npos;
}

} // namespace

void Read_Pattern_XRDML(int unit, Diffraction_Pattern &p) {
    constexpr std::string_view scan_tag = "<intensities unit=\"counts\">";
    constexpr std::string_view prefix = " Error reading a profile XRDML-DATA file: ";
    init_err_patterns();
    zero_header(p);
    auto fail = [&](std::string_view why, std::string_view at = {}) {
        set_error(std::string(prefix) + std::string(why), at);
    };
    // Whole lines: one XML line holds a whole scan, however long.
    std::string line;
    int scans = 0;
    while (lkrn_runtime::read_record(unit, line) == 0 && !holds(line, "</xrdMeasurement>"))
        if (holds(line, scan_tag))
            ++scans;
    lkrn_runtime::rewind_unit(unit);

    auto next = [&]() { return lkrn_runtime::read_record(unit, line) == 0; };
    constexpr std::string_view wl_error = "end of file while trying to read Wavelength";
    for (bool done = false; !done;) {
        if (!next()) {
            fail(wl_error);
            return;
        }
        if (!holds(line, "<kAlpha1 unit=\"Angstrom\">"))
            continue;
        read_value(tag_value(line, "<kAlpha1 unit=\"Angstrom\">", "</kAlpha1>"), p.conversion[0]);
        if (!next()) {
            fail(wl_error);
            return;
        }
        if (!holds(line, "<kAlpha2 unit=\"Angstrom\">"))
            continue;
        read_value(tag_value(line, "<kAlpha2 unit=\"Angstrom\">", "</kAlpha2>"), p.conversion[1]);
        if (!next()) {
            fail(wl_error);
            return;
        }
        if (!holds(line, "<kBeta unit=\"Angstrom\">"))
            continue;
        read_value(tag_value(line, "<kBeta unit=\"Angstrom\">", "</kBeta>"), p.conversion[3]);
        if (!next()) {
            fail(wl_error);
            return;
        }
        if (!holds(line, "<ratioKAlpha2KAlpha1>"))
            continue;
        read_value(tag_value(line, "<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>"),
                   p.conversion[2]);
        done = true;
    }
    do {
        if (!next()) {
            fail("end of file while trying to read positions axis=\"2Theta\" ");
            return;
        }
    } while (!holds(line, "<positions axis=\"2Theta\" unit=\"deg\">"));
    do {
        if (!next()) {
            fail("end of file while trying to read 2Theta_min");
            return;
        }
    } while (!holds(line, "<startPosition>"));
    float first = 0, last = 0;
    read_value(tag_value(line, "<startPosition>", "</startPosition>"), first);
    do {
        if (!next()) {
            fail("end of file while trying to read <endPosition>");
            return;
        }
    } while (!holds(line, "<endPosition>"));
    read_value(tag_value(line, "<endPosition>", "</endPosition>"), last);
    p.x_min = first;
    p.x_max = last;

    // A file without any scan of counts ends before its first one.
    std::vector<std::string> texts;
    while (static_cast<int>(texts.size()) < std::max(scans, 1)) {
        if (!next()) {
            fail("end of file while trying to read <intensities unit=\"counts\">");
            return;
        }
        if (!holds(line, scan_tag))
            continue;
        // Counts that run on to the end of the file (a file cut in its scan) are not a scan.
        if (!holds(line.substr(line.find(scan_tag)), "</intensities>")) {
            fail("no </intensities>", detail::where(unit));
            return;
        }
        // A tab is XML white space, as a blank: the counts are counted and read alike.
        texts.push_back(
            lkrn_runtime::xml_blank_separated(tag_value(line, scan_tag, "</intensities>")));
    }
    int n = 0;
    if (!texts.empty()) {
        const std::string &t = texts[0];
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] != ' ' && (i == 0 || t[i - 1] == ' '))
                ++n;
    }
    if (n <= 0) {
        fail("npts <= 0 !!! ");
        return;
    }
    if (!detail::allocate_points(unit, p, n, ""))
        return;
    p.step = n > 1 ? (last - first) / static_cast<float>(n - 1) : 0.0f;
    std::vector<int> c(static_cast<std::size_t>(n));
    for (const std::string &t : texts) {
        if (lkrn_runtime::read_list(t, {std::span<int>(c)}) != 0) {
            fail("end of file while trying to read \"counts\"");
            return;
        }
        for (int i = 0; i < n; ++i)
            p.y[i] += static_cast<float>(c[i]);
    }
    variances_abs(p, n);
    detail::constant_abscissae(p.x, n, first, p.step);
    detail::y_range(p.y, n, p.y_min, p.y_max);
}

void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern &p) {
    constexpr const char *instr_error = " Error in  Intensity file, check your instr parameter!";
    init_err_patterns();
    zero_header(p);
    std::string line;
    for (int k = 1; k <= 4; ++k) {
        if (!read_line(unit, line, k == 1 ? 180 : 132)) {
            set_error(instr_error);
            return;
        }
        if (k == 1)
            p.title = detail::cut(line, 180);
    }
    float first = 0, step = 0, last = 0;
    if (lkrn_runtime::read_list_unit(unit, {first, step, last}) != 0) {
        set_error(instr_error);
        return;
    }
    p.x_min = first;
    p.x_max = last;
    p.step = step;
    const int n = step != 0 ? detail::int_part((last - first) / step + 1.5f) : 0;
    if (n < 1) {
        set_error(instr_error);
        return;
    }
    if (!detail::allocate_points(unit, p, n, instr_error))
        return;
    std::vector<float> time(static_cast<std::size_t>(n));
    std::array<float, 10> pair{};
    for (int i = 0; i < n; i += 5) {
        const int k = std::min(5, n - i);
        if (!read_line(unit, line, 1000000) ||
            lkrn_runtime::read_fmt(line, "(5(F6.0,F10.0))",
                                   {std::span<float>(pair.data(), 2 * k)}) != 0) {
            set_error(instr_error);
            return;
        }
        for (int j = 0; j < k; ++j) {
            time[i + j] = pair[2 * j];
            p.y[i + j] = pair[2 * j + 1];
        }
    }
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        if (time[i] < 1.0e-6f) {
            set_error(" Zero time in *.DAT ");
            return;
        }
        sum += time[i];
        p.x[i] = first + static_cast<float>(i) * step;
    }
    const float mean = static_cast<float>(sum / n);
    for (int i = 0; i < n; ++i) {
        // counts * f with f = mean / t: the variance of counts scaled by f is counts * f^2.
        const float f = mean / time[i];
        const float counts = p.y[i];
        p.y[i] = counts * f;
        p.sigma[i] = std::fabs(counts) * f * f; // never negative, below zero too
    }
    detail::y_range(p.y, n, p.y_min, p.y_max);
}

} // namespace lkrn_patterns
