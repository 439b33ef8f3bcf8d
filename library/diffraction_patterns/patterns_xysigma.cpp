// The X-Y-sigma file: one point a line (x, y, sigma, optional fourth value), with a free
// header, an "XYDATA" block of five lines, or the header of a pair-distribution file.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::set_error;
namespace su = lkrn_string_utilities;

constexpr const char *header_error = " Error reading a profile DATA file of XYSigma format";

std::string rest_after(const std::string &line, std::size_t from) {
    if (from >= line.size())
        return {};
    return std::string(lkrn_text::trim(std::string_view(line).substr(from)));
}

void add_header(std::string *header, const std::string &line) {
    if (!header)
        return;
    *header += lkrn_text::trim_right(line);
    *header += '\0';
}

struct Inter {
    float x_factor = 1, y_factor = 1, wanted_step = 0;
    int code = 0;
};

// One line of the XYDATA block: every keyword that it holds applies.
bool block_line(std::string &line, Diffraction_Pattern &p, Inter &in) {
    if (auto k = line.find("TITLE"); k != std::string::npos)
        p.title = detail::cut(rest_after(line, k + 5), 180);
    if (auto k = line.find("Scattering variable:"); k != std::string::npos)
        p.scattering_variable = detail::cut(rest_after(line, k + 20), 20);
    if (auto k = line.find("Legend_X"); k != std::string::npos)
        p.legend_x = detail::cut(rest_after(line, k + 9), 30);
    if (auto k = line.find("Legend_Y"); k != std::string::npos)
        p.legend_y = detail::cut(rest_after(line, k + 9), 30);
    if (line.rfind("INTER", 0) == 0) {
        std::string fmt;
        std::string given = line;
        su::init_findfmt();
        su::FindFMT(0, given, "5ffif", fmt);
        std::string word;
        if (su::FindFMT_State.error_code != 0 ||
            lkrn_runtime::read_fmt(
                given, fmt, {word, in.x_factor, in.y_factor, in.code, in.wanted_step}) != 0) {
            set_error(" Error reading");
            return false;
        }
        if (!(in.x_factor > 0))
            in.x_factor = 1;
        if (!(in.y_factor > 0))
            in.y_factor = 1;
    }
    if (line.rfind("TEMP", 0) == 0) {
        float t = 0;
        const std::string_view cols =
            line.size() > 4 ? std::string_view(line).substr(4, 76) : std::string_view{};
        if (lkrn_runtime::read_list(cols, {t}) == 0) {
            p.sample_temperature = t;
            p.setpoint_temperature = t;
        } else {
            p.sample_temperature = p.setpoint_temperature = 0;
        }
    }
    return true;
}

// One line of a free header; true when it is the first data line.
bool free_header_line(const std::string &line, Diffraction_Pattern &p) {
    if (auto k = line.find("TITLE"); k != std::string::npos) {
        p.title = detail::cut(rest_after(line, k + 5), 180);
    } else if (auto k2 = line.find("Scattering variable:"); k2 != std::string::npos) {
        p.scattering_variable = detail::cut(rest_after(line, k2 + 20), 20);
    } else if (auto k3 = line.find("Legend_X"); k3 != std::string::npos) {
        p.legend_x = detail::cut(rest_after(line, k3 + 9), 30);
    } else if (auto k4 = line.find("Legend_Y"); k4 != std::string::npos) {
        p.legend_y = detail::cut(rest_after(line, k4 + 9), 30);
    } else if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
    } else {
        float a = 0, b = 0;
        return lkrn_runtime::read_list(line, {a, b}) == 0;
    }
    return false;
}

// A line of two to four numbers and nothing else: a point, not a title.
bool is_point_line(std::string_view line) {
    int fields = 0;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::size_t e = i;
        while (e < line.size() && !blank(line[e]))
            ++e;
        // The numbers of free-format input, as the data lines read them: "1.79D2" is one.
        double v = 0;
        if (!lkrn_runtime::read_number_field(line.substr(i, e - i), v))
            return false;
        ++fields;
        i = e;
    }
    return fields >= 2 && fields <= 4;
}

// One number on the line (blanks, commas, tabs and a closing CR apart).
bool x_alone(std::string_view lead) {
    constexpr std::string_view blanks = " ,\t\r";
    const std::size_t first = lead.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return false;
    const std::size_t end = lead.find_first_of(blanks, first);
    return end == std::string_view::npos ||
           lead.find_first_not_of(blanks, end) == std::string_view::npos;
}

// The values of a data line: its words between blanks, tabs and commas.
int field_count(std::string_view line) {
    constexpr std::string_view blanks = " ,\t\r";
    int n = 0;
    for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;
         at = line.find_first_not_of(blanks, at)) {
        ++n;
        at = line.find_first_of(blanks, at);
    }
    return n;
}

} // namespace

void Read_Pattern_XYSigma(int unit, Diffraction_Pattern &p, bool pair_distribution,
                          std::string *header) {
    init_err_patterns();
    p.sample_temperature = p.setpoint_temperature = 0;
    p.scale = p.monitor = 0;
    p.scattering_variable.clear();
    if (header)
        header->clear();
    Inter in;

    // Counting pass: the lines after the last "#L r(A)" line bound the points.
    std::string line;
    int count = 0, header_lines = 0;
    while (lkrn_runtime::read_record(unit, line) == 0) {
        ++count;
        if (line.find("#L r(A)") != std::string::npos) {
            header_lines += count;
            count = 0;
        }
    }
    const int provisional = count;
    if (provisional < 1) {
        set_error(" Error in Intensity/Profile file, Number of points negative or zero!");
        return;
    }
    lkrn_runtime::rewind_unit(unit);

    if (!pair_distribution) {
        if (!detail::read_line(unit, line, 180)) {
            set_error(header_error);
            return;
        }
        p.title = detail::cut(line, 180);
        if (is_point_line(line)) {
            // A file without a heading starts with its first point.
            p.title.clear();
            lkrn_runtime::backspace_unit(unit);
        } else if (line.rfind("XYDATA", 0) == 0) {
            for (int k = 0; k < 5; ++k) {
                if (!detail::read_line(unit, line, 180)) {
                    set_error(header_error);
                    return;
                }
                add_header(header, line);
                if (!block_line(line, p, in))
                    return;
            }
        } else {
            for (;;) {
                if (!detail::read_line(unit, line, 180)) {
                    set_error(header_error);
                    return;
                }
                line = lkrn_text::adjust_left(line);
                add_header(header, line);
                if (free_header_line(line, p))
                    break;
            }
            lkrn_runtime::backspace_unit(unit);
            if (header) {
                // Drop the data line again, with its separator.
                const auto cut_at = header->rfind('\0', header->size() - 2);
                header->resize(cut_at == std::string::npos ? 0 : cut_at + 1);
            }
        }
        if (in.code == 0)
            p.constant_step = false;
        else if (in.code == 1 || in.code == 2)
            p.constant_step = true;
    } else {
        for (int k = 0; k < header_lines; ++k) {
            if (!detail::read_line(unit, line, 180)) {
                set_error(header_error);
                return;
            }
            add_header(header, line);
            if (auto t = line.find("title="); t != std::string::npos)
                p.title = detail::cut(rest_after(line, t + 6), 180);
        }
        p.legend_x = "Distance R(Angstroms)";
        p.legend_y = "G(R)x1000";
        p.scattering_variable = "Distance";
    }

    Allocate_Diffraction_Pattern(p, provisional);
    if (p.y.size() != static_cast<std::size_t>(std::max(provisional, 0)))
        return;
    int n = 0, fields_before = 0;
    double step_sum = 0;
    float sum_sq = 0;
    std::string fmt;
    su::init_findfmt();
    for (int k = 0; k < provisional; ++k) {
        // Four fields need a short format; the default length is trimmed on every line.
        su::FindFMT(unit, line, "ffff", fmt, std::nullopt, 80);
        const int code = su::FindFMT_State.error_code;
        if (code == -1)
            break;
        if (code != 0) {
            // The line that does not read is named, as for a point of no intensity.
            set_error(" Error reading X,Y, Sigma Ycalc in profile DATA file", detail::where(unit));
            return;
        }
        const std::string_view lead = lkrn_text::trim_left(line);
        if (!lead.empty() && (lead[0] == '!' || lead[0] == '#'))
            continue;
        // A line of blanks and tabs holds no point: read as one it gave a point of zeros at
        // x = 0, or after ten points ended the data there without a word.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        float a = 0, b = 0, c = 0, d = 0;
        const int ios = pair_distribution ? lkrn_runtime::read_fmt(line, fmt, {a, b, d, c})
                                          : lkrn_runtime::read_fmt(line, fmt, {a, b, c, d});
        if (ios != 0) {
            set_error(" Error in Intensity file, check your instr parameter!");
            return;
        }
        std::string why = detail::not_finite(pair_distribution ? "distance" : "abscissa", a);
        if (why.empty())
            why = detail::not_finite("intensity", b);
        if (why.empty())
            why = detail::not_finite("standard deviation", c);
        if (!why.empty()) {
            set_error(" Error in Intensity file," + why, detail::where(unit));
            return;
        }
        if (n >= 10 && std::fabs(a) < 1.0e-6f && b < 1.0e-6f && c < 1.0e-6f)
            break;
        if (const std::string why = detail::negative_sigma(c, n + 1); !why.empty()) {
            set_error(" Error in Intensity file," + why, detail::where(unit));
            return;
        }
        // A line cut short, a file cut in its last line: the intensity it lacks is no zero.
        if (x_alone(line)) {
            set_error(" Error reading X,Y, Sigma Ycalc in profile DATA file, no intensity",
                      detail::where(unit));
            return;
        }
        // A file that ends inside its last line, that line short of the values of the point
        // before it, was cut in it (a copy that stopped): its intensity may be the first digits
        // of a count, and its lost sigma no zero.
        const int fields = std::min(field_count(line), 4); // the values read
        if (fields < fields_before && lkrn_runtime::unit_record_unended(unit)) {
            set_error(" Error reading X,Y, Sigma Ycalc in profile DATA file, line cut short",
                      detail::where(unit));
            return;
        }
        fields_before = fields;
        p.x[n] = a * in.x_factor;
        p.y[n] = b * in.y_factor;
        if (!pair_distribution)
            p.calculated[n] = d * in.y_factor;
        const float s = (in.y_factor * c) * (in.y_factor * c);
        sum_sq += s;
        p.sigma[n] = s >= 1.0e-6f ? s : 1.0f;
        if (n > 0)
            step_sum += p.x[n] - p.x[n - 1];
        ++n;
    }

    if (sum_sq < 1.0e-6f && n > 0)
        for (int i = 0; i < n; ++i)
            p.sigma[i] = std::fabs(p.y[i]);
    int points = n;
    float step = n > 1 ? static_cast<float>(step_sum / (n - 1)) : 0.0f;
    // Re-sampling needs a positive step and two points; otherwise the mean step stays.
    if (in.code != 0 && in.code != 2 && n > 1 && in.wanted_step > 0) {
        // The resampling runs up the abscissae: a scan written from its high end is turned
        // (it gave a negative number of points, reported as read); one in no order is refused.
        bool up = true, down = true;
        for (int i = 1; i < n; ++i) {
            up = up && p.x[i] >= p.x[i - 1];
            down = down && p.x[i] <= p.x[i - 1];
        }
        if (!up && !down) {
            set_error(" The abscissae of the profile DATA file " +
                      lkrn_runtime::unit_file(unit).value_or("") +
                      " are in no order: they cannot be resampled");
            return;
        }
        if (!up) {
            std::reverse(p.x.begin(), p.x.begin() + n);
            std::reverse(p.y.begin(), p.y.begin() + n);
            std::reverse(p.sigma.begin(), p.sigma.begin() + n);
            if (!pair_distribution)
                std::reverse(p.calculated.begin(), p.calculated.begin() + n);
        }
        const float span = p.x[n - 1] - p.x[0];
        const int m = static_cast<int>(span / in.wanted_step + 1.05f);
        if (m > provisional) {
            step = span / static_cast<float>(n - 1);
        } else {
            step = in.wanted_step;
            points = m;
        }
        const std::vector<float> x0(p.x.begin(), p.x.begin() + n);
        const std::vector<float> y0(p.y.begin(), p.y.begin() + n);
        const std::vector<float> v0(p.sigma.begin(), p.sigma.begin() + n);
        std::vector<float> d2y(static_cast<std::size_t>(n)), d2v(static_cast<std::size_t>(n));
        lkrn_math_general::spline(x0, y0, n, 9.9e32f, 9.9e32f, d2y);
        lkrn_math_general::spline(x0, v0, n, 9.9e32f, 9.9e32f, d2v);
        for (int k = 0; k < points; ++k) {
            const float xk = x0[0] + static_cast<float>(k) * step;
            p.x[k] = xk;
            p.y[k] = lkrn_math_general::splint(x0, y0, d2y, n, xk);
            p.sigma[k] = std::fabs(lkrn_math_general::splint(x0, v0, d2v, n, xk));
        }
    }
    p.npts = points;
    p.step = step;
    if (points > 0) {
        p.x_min = p.x[0];
        p.x_max = p.x[points - 1];
    }
    detail::y_range(p.y, points, p.y_min, p.y_max);
}

} // namespace lkrn_patterns
