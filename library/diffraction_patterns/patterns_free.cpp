// The free-format pattern file: a few text lines, a line "first step last [title]",
// then the intensities in free format.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::set_error;

// The rest of line after the keyword at pos, skipping `skip` characters, left-adjusted.
std::string after(const std::string &line, std::size_t pos, std::size_t skip) {
    // skip counts from the start of the keyword, so it covers the keyword and its separator: 9 for
    // the eight letters of Legend_X and one blank. A line that ends there gives an empty text.
    const std::size_t from = pos + skip;
    if (from >= line.size())
        return {};
    return std::string(lkrn_text::trim(std::string_view(line).substr(from)));
}

// The tests are independent, so one comment line can set several fields, and a later line
// overwrites what an earlier one set.
void keyword_line(const std::string &line, Diffraction_Pattern &p, bool &title_given) {
    if (auto k = line.find("Legend_X"); k != std::string::npos)
        p.legend_x = detail::cut(after(line, k, 9), 30);
    if (auto k = line.find("Legend_Y"); k != std::string::npos)
        p.legend_y = detail::cut(after(line, k, 9), 30);
    if (auto k = line.find("Scattering variable:"); k != std::string::npos)
        p.scattering_variable = detail::cut(after(line, k, 20), 20);
    if (auto k = line.find("TSAMP"); k != std::string::npos) {
        float t = 0;
        if (lkrn_runtime::read_list(std::string_view(line).substr(k + 5), {t}) != 0)
            t = 0;
        p.sample_temperature = t;
    }
    if (auto k = line.find("TITLE"); k != std::string::npos) {
        // The position is clamped because substr throws when it starts past the end, as it would
        // for a line ending in TITLE.
        const std::size_t from = std::min(line.size(), k + 6);
        p.title = detail::cut(std::string_view(line).substr(from), 180);
        // Once this is set, a later plain text line no longer replaces the title.
        title_given = true;
    }
}

// Columns from..to (1-based) of line, blank beyond its end.
std::string_view columns(std::string_view line, std::size_t from, std::size_t to) {
    if (line.size() < from)
        return {};
    return line.substr(from - 1, to - from + 1);
}

// End (0-based, one past) of the third blank-separated word of a left-adjusted line.
std::size_t end_of_third_word(std::string_view line) {
    std::size_t pos = 0;
    for (int w = 0; w < 3; ++w) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        while (pos < line.size() && line[pos] != ' ')
            ++pos;
    }
    // For "10 0.05 100 Sample" this returns 11, so the caller finds the title in what follows.
    return pos;
}

} // namespace

// The header loop runs until a BANK line or a range line fixes first, step, last and count. Only
// then are the arrays allocated and the intensities read, and x, sigma and the y range come last
// because they depend on them. An error returns with the message set and may leave the pattern
// partly filled.
void Read_Pattern_Free(int unit, Diffraction_Pattern &p) {
    init_err_patterns();
    p.scattering_variable = "2theta";
    p.sample_temperature = p.setpoint_temperature = 0;
    p.scale = p.monitor = 0;
    p.x_min = p.x_max = p.step = 0;

    bool title_given = false;
    int text_lines = 0;
    float first = 0, step = 0, last = 0;
    int count = 0;
    std::string line;
    for (;;) {
        if (!detail::read_line(unit, line, 180)) {
            set_error(" End of file *.dat");
            return;
        }
        // A tab parts the words of a header line as a blank does, as it parts the intensities
        // read after it: "10.0<tab>0.05<tab>100.0" is the range line, not a text line.
        std::replace(line.begin(), line.end(), '\t', ' ');
        // The tests for '!', '#' and BANK look at the first character, so leading blanks have to
        // go first.
        line = lkrn_text::adjust_left(line);
        if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
            keyword_line(line, p, title_given);
            continue;
        }
        if (line.rfind("BANK", 0) == 0) {
            int bank = 0;
            float x1 = 0, dx = 0;
            if (lkrn_runtime::read_list(columns(line, 5, 41), {bank, count}) != 0 ||
                lkrn_runtime::read_list(columns(line, 47, 90), {x1, dx}) != 0) {
                set_error(" Error in Intensity file, unreadable BANK line", detail::where(unit));
                return;
            }
            first = x1;
            step = dx;
            // A BANK line carries the number of points instead of the end, so the end is derived:
            // 101 points from 10 in steps of 0.1 end at 20.
            last = first + static_cast<float>(count - 1) * step;
            break;
        }
        std::array<std::string, 10> words;
        int nw = 0;
        lkrn_string_utilities::getword(line, words, nw);
        if (nw >= 3) {
            const std::string joined = words[0] + " " + words[1] + " " + words[2];
            std::array<float, 3> v{};
            std::array<int, 3> iv{};
            int n = 0;
            lkrn_string_utilities::getnum(joined, v, iv, n);
            // Three words are a range line only if all three read as numbers; otherwise the line
            // is treated as text below.
            if (n == 3) {
                first = v[0];
                step = v[1];
                last = v[2];
                // The negated comparison also rejects a NaN step, which a plain "step <= 1.0e-6"
                // would let through to the division.
                if (!(step > 1.0e-6f)) {
                    set_error(" Error in Intensity file, Step value was zero!");
                    return;
                }
                // The quotient is rounded, not truncated, since a float division can land just
                // below the whole number. The range 10 to 100 in steps of 0.05 gives 1801 points.
                count = lkrn_math_general::nint((last - first) / step + 1.0f);
                const std::string_view rest =
                    lkrn_text::trim(std::string_view(line).substr(end_of_third_word(line)));
                if (!rest.empty())
                    p.title = detail::cut(rest, 180);
                break;
            }
            if (auto k = line.find("TSAMP"); k != std::string::npos) {
                float t = 0;
                if (lkrn_runtime::read_list(std::string_view(line).substr(k + 5), {t}) != 0)
                    t = 0;
                p.sample_temperature = t;
            }
        }
        // The first plain text line becomes the title unless a TITLE keyword came earlier. A title
        // at the end of the range line still replaces either.
        if (!title_given) {
            p.title = detail::cut(line, 180);
            title_given = true;
        }
        // Seven plain text lines are allowed and the eighth is an error. Lines starting with '!'
        // or '#' never get here and are not counted; blank lines are.
        if (++text_lines > 7) {
            set_error(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
            return;
        }
    }

    // This check covers both kinds of header and comes before anything is allocated: at least 11
    // points are required, and first and step may not exceed last.
    if (count < 11 || first > last || step > last) {
        set_error(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
        return;
    }
    p.x_min = first;
    p.x_max = last;
    p.step = step;
    // The announced count is checked against the size of the file here, so a damaged header does
    // not lead to a huge allocation.
    if (!detail::allocate_points(
            unit, p, count, " Error in Intensity file, Number of intensities values is wrong!!"))
        return;
    if (lkrn_runtime::read_list_unit_all(
            unit, {std::span<float>(p.y.data(), static_cast<std::size_t>(count))}) != 0) {
        set_error(" Error in Intensity file, Number of intensities values is wrong!!");
        return;
    }
    // Every intensity is checked before sigma and the y range are derived, so one NaN or infinity
    // cannot spread into them. The message counts points from 1.
    for (int i = 0; i < count; ++i)
        if (const std::string why = detail::not_finite("intensity", p.y[i]); !why.empty()) {
            set_error(" Error in Intensity file," + why + " at point " +
                      lkrn_runtime::int_text(i + 1) + " of " +
                      lkrn_runtime::unit_file(unit).value_or("the file"));
            return;
        }
    // Counting statistics: the variance is the count's size, never negative (a count below
    // zero, background taken off, gave a negative variance and a standard deviation NaN).
    for (int i = 0; i < count; ++i) {
        // sigma holds a variance at this stage: a count of 400 gets 400, which corresponds to a
        // standard deviation of 20.
        p.sigma[i] = std::fabs(p.y[i]);
        // Each position is computed from the index instead of by adding step repeatedly, so
        // rounding errors do not build up along the pattern.
        p.x[i] = first + static_cast<float>(i) * step;
    }
    detail::y_range(p.y, count, p.y_min, p.y_max);
    // An angle 2theta cannot exceed 180, so a longer range under that label is taken as time of
    // flight. Any other variable named in the header is kept.
    if (p.scattering_variable == "2theta" && last > 180.0f)
        p.scattering_variable = "TOF";
}

} // namespace lkrn_patterns
