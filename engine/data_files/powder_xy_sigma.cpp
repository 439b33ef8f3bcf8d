// The free x, y, sigma layout (instrument code 10): one point a line, an
// optional heading with a temperature and an "INTER" line of scale factors
// and interpolation onto a constant step.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "engine/front_end/front_end.h"
#include "engine/model/resolution_tables.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data::detail {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;

void warn(const std::string &text) {
    listing(text);
    lkrn_front_end::Write_Message(text);
}

std::string read_no_recovery(int n) {
    std::string line;
    if (const int ios = read_line(line); ios != 0)
        read_error(n, ios);
    return line;
}

struct Heading {
    float x_factor = 1.0f, y_factor = 1.0f, step = 0.0f;
    int flag = 0;
};

// A line of two or three numbers (x, y and perhaps sigma) is a point, never a comment.
bool reads_as_point(std::string_view line) {
    int fields = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t from = line.find_first_not_of(" \t,", at);
        if (from == std::string_view::npos)
            break;
        const std::size_t to = std::min(line.find_first_of(" \t,", from), line.size());
        float v = 0.0f;
        if (++fields > 3 || !rt::read_number_field(line.substr(from, to - from), v))
            return false;
        at = to;
    }
    return fields >= 2;
}

void read_heading(int n, Heading &h, int &line_counter) {
    const std::string first = read_no_recovery(n);
    if (first.compare(0, 6, "XYDATA") != 0) {
        // Without a heading the first six lines are comments, up to the first point: a file
        // that starts with its points keeps every one of them.
        std::vector<std::string> comments;
        bool point = reads_as_point(first);
        if (!point)
            comments.push_back(first);
        while (!point && comments.size() < 6) {
            std::string line = read_no_recovery(n);
            point = reads_as_point(line);
            if (!point)
                comments.push_back(std::move(line));
        }
        listing(" -> No recognizable heading in input data file X,Y,sigma");
        const std::string count = rt::int_text(static_cast<long long>(comments.size()));
        const std::string start = ": the points start on line " +
                                  rt::int_text(static_cast<long long>(comments.size()) + 1);
        if (comments.size() == 6)
            listing("    First 6 lines are considered as COMMENTS (except for TSAMP keyword)");
        else if (comments.empty())
            listing("    No line is considered as COMMENT" + start);
        else if (comments.size() == 1)
            listing("    First line is considered as COMMENT (except for TSAMP keyword)" + start);
        else
            listing("    First " + count +
                    " lines are considered as COMMENTS (except for TSAMP keyword)" + start);
        for (std::size_t i = 0; i < comments.size(); ++i) {
            if (i > 0)
                temperature_keyword(n, comments[i]);
            listing(" -> COMMENT: " + comments[i]);
        }
        if (point)
            rt::backspace_unit(Data_Unit);
        return;
    }
    listing(" => Heading of input data file X,Y,sigma");
    listing("");
    for (int i = 0; i < 5; ++i) {
        std::string line = read_no_recovery(n);
        listing(" -> " + line);
        ++line_counter;
        if (line.compare(0, 5, "INTER") == 0) {
            rt::backspace_unit(Data_Unit);
            line_counter -= 2;
            su::init_findfmt(line_counter);
            std::string fmt;
            su::FindFMT(Data_Unit, line, "5ffif", fmt);
            if (su::FindFMT_State.error_code != 0)
                free_format_error(n);
            std::string key;
            if (rt::read_fmt(line, fmt, {key, h.x_factor, h.y_factor, h.flag, h.step}) != 0)
                free_format_error(n);
            if (h.x_factor <= 0.0f)
                h.x_factor = 1.0f;
            if (h.y_factor <= 0.0f)
                h.y_factor = 1.0f;
            listing_fmt("(a,f12.4)", {" -> Input X-values multiplied internally by ", h.x_factor});
            listing_fmt("(a,f12.4)",
                        {" -> Input Y & Sigma-values multiplied internally by ", h.y_factor});
        } else if (line.compare(0, 4, "TEMP") == 0) {
            const int ios =
                rt::read_list(std::string_view(line).substr(4), {t::Sample_Temperature(n)});
            if (ios != 0)
                read_error(n, ios);
            Bank_Number = 1;
            t::Numor(n) = 1;
            data_identity_line(n);
        }
    }
}

// The first line that holds two numbers is read again as data.
void find_first_data_line(int n) {
    for (;;) {
        const std::string line(lkrn_text::trim_left(read_no_recovery(n)));
        if (!line.empty() && (line[0] == '!' || line[0] == '#'))
            continue;
        float a = 0, b = 0;
        if (rt::read_list(line, {a, b}) == 0)
            break;
    }
    rt::backspace_unit(Data_Unit);
}

// One data line through the free-format reader: false at the end of the file.
bool next_point(int n, std::string &line, float &x, float &y, float &s) {
    std::string fmt;
    su::FindFMT(Data_Unit, line, "fff", fmt);
    const int code = su::FindFMT_State.error_code;
    if (code == -1)
        return false;
    if (code != 0)
        free_format_error(n);
    x = y = s = 0.0f;
    if (rt::read_fmt(line, fmt, {x, y, s}) != 0)
        free_format_error(n);
    return true;
}

// Whether the line holds one number: an x without its intensity (a line cut short, a count
// of points at the end), which would read as a point of no counts.
bool x_alone(std::string_view line) {
    constexpr std::string_view blanks = " \t";
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return false;
    const std::size_t end = line.find_first_of(blanks, first);
    return end == std::string_view::npos ||
           line.find_first_not_of(blanks, end) == std::string_view::npos;
}

bool rejected(int n, float x, float y, float s) {
    const auto &irf = lkrn_resolution_tables::Irf_Parameters(n);
    const std::array<float, 2> r{irf.Tof_min_i, irf.Tof_max_i};
    if (r[0] > 1.0f && x < r[0])
        return true;
    if (r[1] > 1.0f && x > r[1])
        return true;
    return std::fabs(x) < 1.0e-5f && y < 1.0e-5f && s < 1.0e-5f;
}

// Cubic spline of column f over the n0 points read, evaluated on the grid of
// npts points from x(1) with step h, bounded below by 1.0; bk holds the second
// derivatives, yc the values until they replace f.
void interpolate(const Pattern_View &v, float *f, int n0, int npts, float h) {
    std::span<const float> xs(v.x, static_cast<std::size_t>(n0));
    std::span<const float> fs(f, static_cast<std::size_t>(n0));
    std::span<float> y2(v.bk, static_cast<std::size_t>(n0));
    lkrn_math_general::spline(xs, fs, n0, 9.9e32f, 9.9e32f, y2);
    for (int j = 0; j < npts; ++j) {
        const float x = static_cast<float>(j) * h + v.X(1);
        v.YC(j + 1) = std::max(lkrn_math_general::splint(xs, fs, y2, n0, x), 1.0f);
    }
    for (int i = 1; i <= std::max(npts, n0); ++i) {
        if (i <= npts)
            f[i - 1] = v.YC(i);
        v.BK(i) = 0.0f;
        v.YC(i) = 0.0f;
    }
}

} // namespace

void read_xy_sigma(int n) {
    const Pattern_View v = pattern_view(n);
    const std::size_t k = v.k();
    Heading h;
    int line_counter = 1;
    t::Constant_Step[k] = 0;
    read_heading(n, h, line_counter);
    find_first_data_line(n);
    if (h.flag == 1) {
        listing_fmt("(a,f9.5)", {" -> Internal interpolation for constant STEP =", h.step});
        t::Constant_Step[k] = 1;
    } else if (h.flag == 2) {
        listing_fmt("(a,f9.5)", {" -> XY-DATA are supplied with constant STEP =", h.step});
        t::Constant_Step[k] = 1;
    }
    float &ratio = t::Variance_Ratio[k];
    ratio = 0.0f;
    float S = 0.0f, D = 0.0f;
    int m = 0, steps = 0, fields_before = 0;
    long beyond = 0; // points past a full column, counted for the report
    int zero_sigma = 0;
    long zero_sigma_line = 0;
    std::string line;
    float x = 0, y = 0, s = 0;
    // The reader's line count is the file's: messages name the line as it stands.
    su::init_findfmt(static_cast<int>(data_line()));
    while (next_point(n, line, x, y, s)) {
        if (rejected(n, x, y, s))
            continue;
        if (x_alone(line))
            stop(" => Error in the data file " + data_file_name(n) + ", line " +
                 rt::int_text(data_line()) +
                 ": the point holds its x alone, with no intensity: \"" +
                 std::string(lkrn_text::trim(line)) + "\"");
        refuse_cut_last_line(n, line, 3, fields_before);
        if (m >= max_point()) {
            ++beyond;
            continue;
        }
        ++m;
        refuse_negative_sigma(n, m, s, data_line());
        const float xs = x * h.x_factor;
        v.X(m) = xs;
        const float sig = s * h.y_factor;
        float var = sig * sig;
        S += var;
        const float ys = y * h.y_factor;
        // A sigma however small is the point's own: normalised data keep their weights.
        if (!(var > 0.0f)) {
            var = 1.0f;
            if (zero_sigma++ == 0)
                zero_sigma_line = data_line();
        }
        // A point below 1.0E-5 with its own sigma (background-subtracted data) keeps its
        // intensity; without one it is a count of zero.
        if (ys < 1.0e-5f && !(sig * sig > 0.0f)) {
            v.Y(m) = 1.0e-5f;
            v.VAR(m) = 1.0f;
        } else {
            v.Y(m) = ys;
            v.VAR(m) = var;
        }
        ratio += v.VAR(m) / std::max(v.Y(m), 0.001f);
        if (m >= 2) {
            D += xs - v.X(m - 1);
            ++steps;
        }
    }
    if (beyond > 0)
        too_many_points(m + beyond);
    if (m < 2) // no pattern: every line was rejected
        error_stop();
    int &npts = v.NPTS();
    npts = steps + 1;
    v.THMIN() = v.X(1);
    v.THMAX() = v.X(npts);
    ratio /= static_cast<float>(npts);
    Sigmas_From_File = S > 0.0f;
    if (!(S > 0.0f)) {
        for (int i = 1; i <= npts; ++i)
            v.VAR(i) = v.Y(i);
        ratio = 1.0f;
        warn(" => Warning: no point of " + data_file_name(n) +
             " gives a sigma: each variance is taken as the intensity");
    } else if (zero_sigma > 0) {
        warn(" => Warning: " + rt::int_text(zero_sigma) + " points of " + data_file_name(n) +
             " have zero sigma (the first on line " + rt::int_text(zero_sigma_line) +
             "): their variance is taken as 1");
    }
    if (h.flag == 0) {
        v.STEP() = D / static_cast<float>(steps);
        return;
    }
    // Interpolation onto the constant step of the "INTER" line.
    const int n0 = npts;
    const float step = h.step;
    const float span = (v.X(n0) - v.X(1)) / step;
    if (!(step > 0.0f) || !std::isfinite(span))
        error_stop();
    const float r = span + 1.05f;
    if (r >= static_cast<float>(max_point()) + 1.0f)
        too_many_points(r < 2.0e9f ? static_cast<long>(r) : 2000000000L);
    v.STEP() = step;
    npts = static_cast<int>(r);
    interpolate(v, v.y, n0, npts, step);
    interpolate(v, v.var, n0, npts, step);
    v.THMAX() = static_cast<float>(npts - 1) * step + v.THMIN();
    // The points now lie on the grid that Constant_Step announces.
    for (int i = 1; i <= npts; ++i)
        v.X(i) = v.THMIN() + static_cast<float>(i - 1) * step;
}

} // namespace lkrn_powder_data::detail
