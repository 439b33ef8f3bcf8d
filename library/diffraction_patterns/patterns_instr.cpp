// Neutron instrument files: three-line header (DMC, HRPT), position-sensitive detector
// (R5M, R92), partner laboratory (H63), multidetector current and old layouts, NLS.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <array>
#include <cmath>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::read_line;
using detail::set_error;

constexpr const char *points_error = " Error in Intensity file, Number of points negative or zero!";
constexpr const char *instr_error = " Error in Intensity file, check your instr parameter!";
constexpr const char *instr_error2 = " Error in  Intensity file, check your instr parameter!";

void zero_header(Diffraction_Pattern &p) {
    p.sample_temperature = p.setpoint_temperature = 0;
    p.scale = p.monitor = 0;
}

// int((last - first) / step + add), 0 for a step of 0.
int point_count(float first, float step, float last, float add) {
    return step != 0 ? detail::int_part((last - first) / step + add) : 0;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The next line that is not one of blanks: such a line holds no record of values, and read as
// one it gave ten zero counts that moved the counts after it on by ten points.
bool read_record_line(int unit, std::string &line) {
    while (read_line(unit, line, 1000000))
        if (!blank(line))
            return true;
    return false;
}

// Reads n values of a fixed format of ten fields of 8 columns a line into v, line by line.
// 0 when all read, IOSTAT_END when the file ended first (read holds how many were read),
// a positive status for a line that does not read. partial: how many of the values of the
// last line read lie in fields that the line holds in part or not at all. negative: the first
// value below zero (a standard deviation that cannot be one), its point and its line.
struct Negative {
    int point = 0;
    long line = 0;
};
int read_tens(int unit, std::string_view fmt, float *v, int n, int &read, int *partial = nullptr,
              Negative *negative = nullptr) {
    std::string line;
    read = 0;
    int cut = 0;
    const auto done = [&](int status) {
        if (partial)
            *partial = cut;
        return status;
    };
    while (read < n) {
        if (!read_record_line(unit, line)) {
            // A file cut inside its block: the fields its last line holds in part (the first
            // digits of a count, or its blanks) are no values.
            if (lkrn_runtime::unit_record_unended(unit))
                read -= cut;
            cut = 0;
            return done(lkrn_runtime::IOSTAT_END);
        }
        const auto k = static_cast<std::size_t>(std::min(10, n - read));
        const int status = lkrn_runtime::read_fmt(line, fmt, {std::span<float>(v + read, k)});
        if (status != 0)
            return done(status);
        cut = std::max(0, static_cast<int>(k) - static_cast<int>(line.size() / 8));
        for (std::size_t j = 0; negative && negative->point == 0 && j < k; ++j)
            if (v[static_cast<std::size_t>(read) + j] < 0.0f)
                *negative = {read + static_cast<int>(j) + 1,
                             lkrn_runtime::unit_record(unit).value_or(0)};
        read += static_cast<int>(k);
    }
    return done(0);
}

void refuse_negative(int unit, const std::vector<float> &sigma, const Negative &negative) {
    set_error(" Error in Intensity file," +
                  detail::negative_sigma(sigma[static_cast<std::size_t>(negative.point - 1)],
                                         negative.point),
              detail::in_file(unit) + ", line " + lkrn_runtime::int_text(negative.line));
}

// Ten (counters, intensity) pairs of one line into c and y, n of them at most.
bool read_pairs(const std::string &line, std::string_view fmt, int *c, float *y, int n) {
    std::array<int, 10> cc{};
    std::array<float, 10> yy{};
    const auto k = static_cast<std::size_t>(std::min(10, n));
    std::span<int> cs(cc.data(), k);
    std::span<float> ys(yy.data(), k);
    if (lkrn_runtime::read_fmt(line, fmt, lkrn_runtime::implied_loop(k, cs, ys)) != 0)
        return false;
    for (std::size_t j = 0; j < k; ++j) {
        c[j] = cc[j];
        y[j] = yy[j];
    }
    return true;
}

void finish(Diffraction_Pattern &p, int n, float first, float step) {
    detail::constant_abscissae(p.x, n, first, step);
    detail::y_range(p.y, n, p.y_min, p.y_max);
}

} // namespace

void Read_Pattern_Three_Line(int unit, Diffraction_Pattern &p) {
    init_err_patterns();
    std::string line;
    if (!read_line(unit, line, 180)) {
        set_error(" Error in Intensity file (first line), check your instr parameter!");
        return;
    }
    p.title = detail::cut(line, 180);
    zero_header(p);
    if (!read_line(unit, line, 180)) {
        set_error(" Error in Intensity file (second line), check your instr parameter!");
        return;
    }
    float first = 0, step = 0, last = 0;
    if (lkrn_runtime::read_list_unit(unit, {first, step, last}) != 0) {
        set_error(" Error reading 2theta_min,step,2theta_max (third line), check your instr "
                  "parameter!");
        return;
    }
    p.x_min = first;
    p.x_max = last;
    p.step = step;
    int n = point_count(first, step, last, 1.005f);
    if (n < 20) {
        set_error(" Number of points too low! check your instr parameter!");
        return;
    }
    if (!detail::allocate_points(
            unit, p, n, " Error in Intensity file (intensities), check your instr parameter!"))
        return;
    int got = 0, partial = 0;
    int status = read_tens(unit, "(10F8.0)", p.y.data(), n, got, &partial);
    if (status > 0) {
        set_error(" Error in Intensity file (intensities), check your instr parameter!");
        return;
    }
    bool sigmas = false;
    if (status == 0) {
        // A further readable line means standard deviations follow.
        std::array<float, 10> probe{};
        const auto k = static_cast<std::size_t>(std::min(10, n));
        const bool more = read_record_line(unit, line);
        if (!more && partial > 0 && lkrn_runtime::unit_record_unended(unit)) {
            // The file ends inside the last line of counts.
            got = n - partial;
            status = lkrn_runtime::IOSTAT_END;
        } else if (more && lkrn_runtime::read_fmt(line, "(10F8.0)",
                                                  {std::span<float>(probe.data(), k)}) == 0) {
            lkrn_runtime::backspace_unit(unit);
            int got_s = 0, cut_s = 0;
            Negative negative;
            // A file that ends inside the last line of deviations has lost the last of them.
            if (read_tens(unit, "(10F8.0)", p.sigma.data(), n, got_s, &cut_s, &negative) != 0 ||
                (cut_s > 0 && lkrn_runtime::unit_record_unended(unit))) {
                set_error(" Error in Intensity file (sigmas), check your instr parameter!");
                return;
            }
            if (negative.point > 0) {
                refuse_negative(unit, p.sigma, negative);
                return;
            }
            sigmas = true;
        }
    }
    if (status != 0) {
        // Cut short by the end of the file: the points read are the pattern, which ends at
        // its last point (as a GSAS bank cut short does).
        n = got;
        p.npts = n;
        if (n > 0)
            p.x_max = first + static_cast<float>(n - 1) * step;
    }
    for (int i = 0; i < n; ++i)
        p.sigma[i] = sigmas ? p.sigma[i] * p.sigma[i] : std::fabs(p.y[i]);
    finish(p, n, first, step);
}

void Read_Pattern_PSD(int unit, Diffraction_Pattern &p) {
    init_err_patterns();
    std::string line, l2, l3;
    if (!read_line(unit, line, 180) || !read_line(unit, l2, 180) || !read_line(unit, l3, 180)) {
        set_error(instr_error2);
        return;
    }
    p.title = detail::cut(
        std::string(lkrn_text::trim_right(l2)) + " " + std::string(lkrn_text::trim_right(l3)), 180);
    float first = 0, step = 0, unused = 0;
    int n = 0;
    if (!read_line(unit, line, 180) ||
        lkrn_runtime::read_fmt(
            line, "(F13.0,10X,F8.3,45X,4F9.3)",
            {p.monitor, first, step, p.setpoint_temperature, unused, p.sample_temperature}) != 0 ||
        !read_line(unit, line, 180) || lkrn_runtime::read_fmt(line, "(I4)", {n}) != 0) {
        set_error(instr_error);
        return;
    }
    p.x_min = first;
    p.step = step;
    if (n < 1) {
        set_error(points_error);
        return;
    }
    if (!detail::allocate_points(unit, p, n, instr_error2))
        return;
    std::vector<int> counters(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i += 10) {
        if (!read_record_line(unit, line) ||
            !read_pairs(line, "(10(I2,F8.0))", counters.data() + i, p.y.data() + i, n - i)) {
            set_error(instr_error2);
            return;
        }
    }
    p.x_max = first + static_cast<float>(n - 1) * step;
    std::string closing;
    if (lkrn_runtime::read_list_unit(unit, {closing}) != 0) {
        set_error(instr_error);
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (counters[i] < 1)
            counters[i] = 1;
        p.sigma[i] = std::fabs(p.y[i]) / static_cast<float>(counters[i]);
    }
    finish(p, n, first, step);
}

void Read_Pattern_Partner_Lab(int unit, Diffraction_Pattern &p) {
    constexpr const char *error = " Error in Intensity file, check your instr parameter! ";
    init_err_patterns();
    std::string line;
    for (int k = 1; k <= 3; ++k) {
        if (!read_line(unit, line, 180)) {
            set_error(error);
            return;
        }
        if (k == 1)
            p.title = detail::cut(line, 180);
    }
    // Comment lines; the end of the file among them is a read error of the header.
    do {
        if (!read_line(unit, line, 180)) {
            set_error(error);
            return;
        }
    } while (lkrn_text::trim_left(line).substr(0, 1) == "!");
    lkrn_runtime::backspace_unit(unit);
    int n = 0, flag = 0;
    float t_sample = 0, t_set = 0, mon = 0, ref = 0;
    if (lkrn_runtime::read_list_unit(unit, {n, t_sample, t_set, flag, mon, ref}) != 0) {
        set_error(error);
        return;
    }
    p.npts = n;
    p.sample_temperature = t_sample;
    p.setpoint_temperature = t_set;
    p.monitor = mon;
    if (n < 1) {
        set_error(points_error);
        return;
    }
    if (!detail::allocate_points(unit, p, n, error))
        return;
    float first = 0, step = 0, last = 0;
    if (lkrn_runtime::read_list_unit(unit, {first, step, last}) != 0) {
        set_error(error);
        return;
    }
    p.x_min = first;
    p.x_max = last;
    p.step = step;
    if (lkrn_runtime::read_list_unit_all(unit, {std::span<float>(p.y.data(), n)}) != 0) {
        set_error(error);
        return;
    }
    if (flag != 0) {
        if (lkrn_runtime::read_list_unit_all(unit, {std::span<float>(p.sigma.data(), n)}) != 0) {
            set_error(error);
            return;
        }
        // Free-format values run across lines: the point names a negative one.
        for (int i = 0; i < n; ++i) {
            if (const std::string why = detail::negative_sigma(p.sigma[i], i + 1); !why.empty()) {
                set_error(" Error in Intensity file," + why, detail::in_file(unit));
                return;
            }
        }
        for (int i = 0; i < n; ++i)
            p.sigma[i] *= p.sigma[i];
    } else {
        const float factor = mon > 1 && ref > 1 ? mon / ref : 1.0f;
        for (int i = 0; i < n; ++i)
            p.sigma[i] = factor * p.y[i];
    }
    finish(p, n, first, step);
}

void Read_Pattern_Multidetector(int unit, Diffraction_Pattern &p) {
    init_err_patterns();
    std::string line;
    if (!read_line(unit, line, 180)) {
        set_error(instr_error);
        return;
    }
    p.title = detail::cut(line, 180);
    zero_header(p);
    float step = 0, first = 0, mon = 0, ref = 0;
    if (!read_line(unit, line, 180) || lkrn_runtime::read_fmt(line, "(16X,F8.3)", {step}) != 0 ||
        !read_line(unit, line, 180) || lkrn_runtime::read_fmt(line, "(F8.3)", {first}) != 0 ||
        !read_line(unit, line, 180) || lkrn_runtime::read_fmt(line, "(2F8.0)", {mon, ref}) != 0) {
        set_error(instr_error);
        return;
    }
    p.step = step;
    p.x_min = first;
    p.monitor = mon;
    const float factor = ref >= 1 ? mon / ref : 1.0f;
    // The lines of a 180-degree scan; a step <= 0 has none.
    const int lines = step > 0 ? lkrn_math_general::nint(18.0f / step) : 0;
    if (lines < 1 || lines > 100000000) {
        set_error(points_error);
        return;
    }
    if (!detail::allocate_points(unit, p, 10 * lines, instr_error))
        return;
    std::vector<int> counters(static_cast<std::size_t>(10 * lines));
    int read = 0;
    for (; read < lines; ++read) {
        const int at = 10 * read;
        if (!read_record_line(unit, line) ||
            !read_pairs(line, "(10(I2,F6.0))", counters.data() + at, p.y.data() + at, 10)) {
            set_error(instr_error);
            return;
        }
        if (std::fabs(p.y[at] + 1000.0f) < 0.001f)
            break;
    }
    // The ten points of the last line before the marker are not kept.
    const int n = std::max(0, 10 * read - 10);
    p.npts = n;
    p.x_max = first + static_cast<float>(n - 1) * step;
    for (int i = 0; i < n; ++i) {
        if (counters[i] == 0)
            counters[i] = 1;
        p.sigma[i] = std::fabs(p.y[i]) * factor / static_cast<float>(counters[i]);
    }
    finish(p, n, first, step);
}

void Read_Pattern_Old_Multidetector(int unit, Diffraction_Pattern &p) {
    init_err_patterns();
    float first = 0, step = 0, last = 0;
    if (lkrn_runtime::read_list_unit(unit, {first, step, last}) != 0) {
        set_error(instr_error);
        return;
    }
    p.x_min = first;
    p.x_max = last;
    p.step = step;
    p.title = " No title: data format -> old R5K";
    zero_header(p);
    const int n = point_count(first, step, last, 1.5f);
    if (n < 1) {
        set_error(points_error);
        return;
    }
    if (!detail::allocate_points(unit, p, n, instr_error))
        return;
    std::vector<int> counters(static_cast<std::size_t>(n));
    std::string line;
    for (int i = 0; i < n; i += 10) {
        if (!read_record_line(unit, line) ||
            !read_pairs(line, "(10(I2,F6.0))", counters.data() + i, p.y.data() + i, n - i)) {
            set_error(instr_error);
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (counters[i] == 0)
            counters[i] = 1;
        p.sigma[i] = std::fabs(p.y[i]) / static_cast<float>(counters[i]);
    }
    finish(p, n, first, step);
}

void Read_Pattern_NLS(int unit, Diffraction_Pattern &p) {
    init_err_patterns();
    zero_header(p);
    std::string line;
    bool first_line = true;
    // Comment lines; the end of the file among them is the format's read error.
    for (;;) {
        if (!read_line(unit, line, 132)) {
            set_error(instr_error2);
            return;
        }
        const std::string l(lkrn_text::trim_left(line));
        if (first_line)
            p.title = detail::cut(l, 132);
        first_line = false;
        if (l.substr(0, 1) != "!")
            break;
    }
    lkrn_runtime::backspace_unit(unit);
    float first = 0, step = 0, last = 0;
    if (lkrn_runtime::read_list_unit(unit, {first, step, last}) != 0) {
        set_error(instr_error2);
        return;
    }
    p.x_min = first;
    p.x_max = last;
    p.step = step;
    const int n = point_count(first, step, last, 1.5f);
    if (n < 1) {
        set_error(points_error);
        return;
    }
    if (!detail::allocate_points(unit, p, n,
                                 " Error in (NLS) Intensity file, check your instr parameter!1"))
        return;
    // Every block of ten, the last one as far as the points go.
    for (int i = 0; i < n; i += 10) {
        const int k = std::min(10, n - i);
        int got = 0;
        if (read_tens(unit, "(10F8.0)", p.y.data() + i, k, got) != 0) {
            set_error(" Error in (NLS) Intensity file, check your instr parameter!1");
            return;
        }
        Negative negative;
        if (read_tens(unit, "(10F8.0)", p.sigma.data() + i, k, got, nullptr, &negative) != 0) {
            set_error(" Error in (NLS) Intensity file, check your instr parameter!2");
            return;
        }
        if (negative.point > 0) {
            negative.point += i;
            refuse_negative(unit, p.sigma, negative);
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        const float s = p.sigma[i] < 1.0e-5f ? 1.0f : p.sigma[i];
        p.sigma[i] = s * s;
    }
    finish(p, n, first, step);
}

} // namespace lkrn_patterns
