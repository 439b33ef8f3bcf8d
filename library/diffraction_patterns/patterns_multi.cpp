// Several patterns of one file: the multi-bank time-of-flight file, one pattern a bank.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <cmath>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::set_error;
namespace rt = lkrn_runtime;

// A match on the first four letters after any indent, in capitals only, so "BANK 1" and "BANKS"
// both open a bank.
bool is_bank(const std::string &line) {
    return lkrn_text::trim_left(line).substr(0, 4) == "BANK";
}

// A blank line is no comment here; the empty test also guards l[0].
bool is_comment(const std::string &line) {
    const auto l = lkrn_text::trim_left(line);
    return !l.empty() && (l[0] == '!' || l[0] == '#');
}

} // namespace

// Reads the file twice: one pass sizes the arrays, then, after a rewind, the header and the banks
// are read in order. pattern_count comes in as the number of patterns the caller offers and leaves
// as the number of banks found; an error before that point leaves it as it was. Errors are
// reported through set_error only.
void Read_Isis_Banks(int unit, std::span<Diffraction_Pattern> patterns, int &pattern_count) {
    init_err_patterns();
    float fac_y = 1000.0f;
    bool ralf = false;

    // Counting pass. BANK lines are known by their left-adjusted text in every pass.
    std::vector<int> lines;
    std::string line;
    // The count takes in comments, blank lines and terminators, so lines[k] is an upper bound on
    // the points of bank k, not their number.
    while (detail::read_line(unit, line, 120)) {
        if (is_bank(line))
            lines.push_back(0);
        else if (!lines.empty())
            ++lines.back();
    }
    rt::rewind_unit(unit);
    for (auto &p : patterns) {
        p.constant_step = false;
        p.sample_temperature = p.setpoint_temperature = p.scale = p.monitor = 0;
    }
    const int banks = static_cast<int>(lines.size());
    if (pattern_count < 1 || pattern_count < banks ||
        static_cast<std::size_t>(pattern_count) > patterns.size()) {
        set_error(" Error in Intensity file, wrong number of patterns !");
        return;
    }
    if (banks == 0) {
        set_error(" Error in Intensity file, no BANK line" + std::string(" in ") +
                  rt::unit_file(unit).value_or("the file"));
        return;
    }
    for (int k = 0; k < banks; ++k) {
        if (lines[k] < 1) {
            set_error(" Error in Intensity file, BANK " + rt::int_text(k + 1) +
                      " holds no line in " + rt::unit_file(unit).value_or("the file"));
            return;
        }
    }
    pattern_count = banks;
    for (int k = 0; k < banks; ++k) {
        Allocate_Diffraction_Pattern(patterns[k], lines[k]);
        if (patterns[k].y.size() != static_cast<std::size_t>(lines[k]))
            return;
    }

    // Header pass.
    bool first_line = true;
    // This pass stops just after the first BANK line, where the data loop expects to start. A
    // fac_y is therefore heeded only ahead of the first bank, and the last one given wins.
    for (;;) {
        if (!detail::read_line(unit, line, 120)) {
            set_error(" Error in Intensity file, no BANK line", detail::where(unit));
            return;
        }
        if (first_line) {
            patterns[0].title = detail::cut(line, 180);
            first_line = false;
        }
        if (is_bank(line))
            break;
        if (auto k = line.find("fac_y"); k != std::string::npos) {
            float f = 0;
            if (rt::read_list(std::string_view(line).substr(k + 5), {f}) != 0) {
                set_error(" Error in Intensity file, unreadable fac_y", detail::where(unit));
                return;
            }
            fac_y = f;
        }
    }
    // Only the first BANK line is searched, and the answer holds for all banks.
    ralf = line.find("RALF") != std::string::npos;

    for (int k = 0; k < banks; ++k) {
        Diffraction_Pattern &p = patterns[k];
        p.title = patterns[0].title;
        int i = 0, steps = 0;
        double step_sum = 0;
        float sum_sq = 0;
        bool ended = false;
        // The BANK line that ends this bank is consumed here, which leaves the unit on the first
        // data line of the next one.
        while (detail::read_line(unit, line, 132)) {
            if (is_bank(line))
                break;
            // Once ended is set, the rest of the bank is skipped up to the next BANK line.
            if (ended || is_comment(line))
                continue;
            if (ralf && lkrn_text::trim(line).empty()) {
                ended = true;
                continue;
            }
            float a = 0, b = 0, c = 0;
            if (i >= lines[k] || rt::read_list(line, {a, b, c}) != 0) {
                set_error(" Error reading an ISIS profile DATA file", detail::where(unit));
                return;
            }
            // A line of near zeros closes the data and is not stored as a point.
            if (std::fabs(a) < 0.1f && b < 0.1f && c < 0.1f) {
                ended = true;
                continue;
            }
            // The test must come before the squaring below, which would hide the sign of c.
            if (const std::string why = detail::negative_sigma(c, i + 1); !why.empty()) {
                set_error(" Error reading an ISIS profile DATA file," + why, detail::where(unit));
                return;
            }
            // RALF counts become counts per unit of time over each channel's width: two
            // channels at one time of flight, or out of order, gave infinite or negative ones.
            if (ralf && i > 0 && !(a > p.x[i - 1])) {
                set_error(" Error reading an ISIS profile DATA file, the time of flight of point " +
                              rt::int_text(i + 1) + " is not above that of point " +
                              rt::int_text(i),
                          detail::where(unit));
                return;
            }
            p.x[i] = a;
            p.y[i] = fac_y * b;
            // sigma holds variances, so the scaled error is squared: with fac_y 1000, b = 2 and c
            // = 0.1 give y = 2000 and sigma = 10000. A square under 0.1 is replaced by fac_y,
            // which keeps a zero error from becoming a zero variance.
            const float s = (fac_y * c) * (fac_y * c);
            sum_sq += s;
            p.sigma[i] = s < 0.1f ? fac_y : s;
            if (i > 0) {
                step_sum += p.x[i] - p.x[i - 1];
                ++steps;
            }
            ++i;
        }
        int m = steps;
        if (ralf) {
            // Each x is the lower edge of a channel and the next x its upper edge. The variance is
            // divided by the width twice, as it scales with the square: over 100 to 110, y = 50
            // and sigma = 50 become 5 and 0.5.
            for (int j = 0; j < m; ++j) {
                const float d = p.x[j + 1] - p.x[j];
                p.y[j] = p.y[j] / d;
                p.sigma[j] = p.sigma[j] / d / d;
            }
            // The last edge opens no channel, so it is dropped: three edges give steps = 2, m = 1
            // and npts = 2.
            m = m - 1;
        }
        // A bank without a kept point (or bin) has no step.
        if (i == 0 || m < 0) {
            // A RALF bank with a single edge comes here too, with m = -1. The banks after it are
            // still read.
            p.npts = 0;
            p.step = 0;
            p.x_min = p.x_max = p.y_min = p.y_max = 0;
            continue;
        }
        p.npts = m + 1;
        p.x_min = p.x[0];
        p.x_max = p.x[p.npts - 1];
        p.step = m > 0 ? static_cast<float>(step_sum / m) : 0.0f;
        // sum_sq gathers the squares before their replacement by fac_y, so it shows whether the
        // bank gave any errors at all. Without them the variance is taken from the intensity
        // itself, after any division by channel width.
        if (sum_sq < 0.1f)
            for (int j = 0; j < p.npts; ++j)
                p.sigma[j] = std::fabs(p.y[j]);
        detail::y_range(p.y, p.npts, p.y_min, p.y_max);
    }
}

// Without a mode the file is only opened and closed, and the patterns receive just its name and
// folder.
void Read_Multi_Patterns(std::string_view filename, std::span<Diffraction_Pattern> patterns,
                         int &pattern_count, std::optional<std::string_view> mode) {
    init_err_patterns();
    const std::string fname(lkrn_text::trim_right(filename));
    if (!rt::file_exists(fname)) {
        set_error(" The file " + fname + " doesn't exist");
        return;
    }
    const int unit = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, fname, opt) != 0) {
        set_error(" Error opening the file " + fname);
        return;
    }
    std::string name, folder;
    detail::split_path(fname, name, folder);
    for (auto &p : patterns) {
        p.file_name = name;
        p.file_folder = folder;
    }
    if (!mode) {
        if (rt::close_unit(unit) != 0)
            set_error(" Problems closing data file");
        return;
    }
    const std::string m(lkrn_text::trim_right(lkrn_text::upper(*mode)));
    if (m == "ISIS") {
        Read_Isis_Banks(unit, patterns, pattern_count);
        // The label keeps the caller's spelling of the mode, while the comparison above ignores
        // case and trailing blanks.
        const std::string label = detail::cut(" 14  - " + std::string(*mode), 20);
        // These fields are set on every pattern offered, beyond the banks found and after a failed
        // read as well.
        for (auto &p : patterns) {
            p.experiment_kind = "neutrons_tof";
            p.scattering_variable = "TOF";
            p.legend_x = "TOF (micro-seconds)";
            p.legend_y = "Intensity (arb. units)";
            p.instrument_label = label;
        }
    } else if (m != "XYSIGMA" && m != "GSAS") {
        set_error("Invalid Mode");
    }
    // Failed reads and an invalid mode also arrive here, so the unit is closed on those paths too.
    rt::close_unit(unit);
}

} // namespace lkrn_patterns
