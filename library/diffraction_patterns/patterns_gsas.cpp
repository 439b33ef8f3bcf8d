// One bank of a GSAS raw-data file: title, BANK line, fixed-width data records of the
// types STD, ESD and ALT.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::set_error;
namespace rt = lkrn_runtime;

struct Bank_Line {
    int bank = 0, count = 0, records = 0;
    std::string bintyp, type = "STD";
    std::array<float, 4> bcoef{};
};

// Words of columns 5..80; false (with the error set) when a number cannot be read.
bool bank_number(int unit, const std::string &line, std::array<std::string, 12> &words, int &nw,
                 int &bank) {
    const std::string_view cols =
        line.size() > 4 ? std::string_view(line).substr(4) : std::string_view{};
    lkrn_string_utilities::getword(cols, words, nw);
    if (nw < 1 || rt::read_list(words[0], {bank}) != 0) {
        set_error(" Error in Intensity file, unreadable BANK number", detail::where(unit));
        return false;
    }
    return true;
}

bool bank_values(int unit, const std::array<std::string, 12> &w, int nw, Bank_Line &b) {
    bool ok = true;
    if (nw >= 2)
        ok = ok && rt::read_list(w[1], {b.count}) == 0;
    if (nw >= 3)
        ok = ok && rt::read_list(w[2], {b.records}) == 0;
    if (nw >= 4)
        b.bintyp = w[3];
    // GSAS reads four characters of BINTYP: APS 11-BM writes CONS for CONST.
    if (b.bintyp == "CONS")
        b.bintyp = "CONST";
    for (int k = 0; k < 4 && 4 + k < nw; ++k)
        ok = ok && rt::read_list(w[4 + k], {b.bcoef[k]}) == 0;
    if (nw >= 9)
        b.type = w[8];
    if (!ok)
        set_error(" Error in Intensity file, unreadable BANK line", detail::where(unit));
    return ok;
}

// Whether a record of data comes before the file's end or the next BANK line, blank
// records passed over.
bool data_follows(int unit) {
    std::string rec;
    while (rt::read_record(unit, rec) == 0) {
        if (rec.rfind("BANK", 0) == 0)
            return false;
        if (lkrn_text::len_trim(rec) > 0)
            return true;
    }
    return false;
}

// " in FILE, line N" of a line of the unit's file.
std::string at_line(int unit, long line) {
    return " in " + lkrn_runtime::unit_file(unit).value_or("the file") + ", line " +
           rt::int_text(line);
}

// Reads records of `per` groups under fmt (one group under group_fmt) into the arrays from
// point `done` on, until `total` points are in or a record ends the block (end of file or the
// next BANK line: it is stepped back). A record that ends before its groups, with data after
// it, lost values (a line cut or emptied), and a record with a group that does not read
// ("NaN10" over a counter and its count) holds no values GSAS reads: the error names its line
// and, for the second, the group (the points after it were dropped without a word). first_line
// receives the line of the block's first record. Returns the points read.
template <class... A>
int read_block(int unit, std::string_view fmt, std::string_view group_fmt, int per, int width,
               int total, long &first_line, A &...arrays) {
    int done = 0;
    first_line = 0;
    std::string rec;
    std::vector<rt::In> items;
    items.reserve(static_cast<std::size_t>(per) * sizeof...(A));
    const auto short_record = [&] {
        const std::string at = detail::where(unit);
        if (data_follows(unit))
            set_error(" Error in Intensity file, a record ends before its values", at);
    };
    while (done < total) {
        if (rt::read_record(unit, rec) != 0)
            break;
        // Groups past the end of a short record are not data: the block ends there.
        const std::size_t len = lkrn_text::len_trim(rec), w = static_cast<std::size_t>(width);
        int in_record = static_cast<int>((len + w - 1) / w);
        // A file cut inside a count: the group its last record holds in part is no value.
        if (len % w != 0 && rt::unit_record_unended(unit))
            in_record = static_cast<int>(len / w);
        const int k = std::min({per, total - done, in_record});
        if (k == 0) {
            short_record();
            break;
        }
        const auto u = static_cast<std::size_t>(done);
        items.clear();
        for (int i = 0; i < k; ++i)
            (items.emplace_back(arrays[u + static_cast<std::size_t>(i)]), ...);
        if (rt::read_fmt(rec, fmt, std::span<const rt::In>(items)) != 0) {
            if (rec.rfind("BANK", 0) == 0) {
                rt::backspace_unit(unit);
                break;
            }
            int bad = 0;
            for (; bad + 1 < k; ++bad) {
                const auto w = static_cast<std::size_t>(width);
                const std::size_t from = static_cast<std::size_t>(bad) * w;
                items.clear();
                (items.emplace_back(arrays[u + static_cast<std::size_t>(bad)]), ...);
                if (rt::read_fmt(from < rec.size() ? rec.substr(from, w) : std::string(), group_fmt,
                                 std::span<const rt::In>(items)) != 0)
                    break;
            }
            const std::size_t from = static_cast<std::size_t>(bad * width);
            set_error(" Error in Intensity file, the values of point " +
                          rt::int_text(done + bad + 1) + " (columns " +
                          rt::int_text(static_cast<long long>(from) + 1) + "-" +
                          rt::int_text(static_cast<long long>(from) + width) + ") do not read: \"" +
                          (from < rec.size() ? rec.substr(from, static_cast<std::size_t>(width))
                                             : std::string()) +
                          "\"",
                      detail::where(unit));
            break;
        }
        if (first_line == 0)
            first_line = rt::unit_record(unit).value_or(0);
        done += k;
        if (k < std::min(per, total - done + k)) {
            short_record();
            break;
        }
    }
    return done;
}

// Values no measurement gives: an intensity that is not a finite number ("NaN" as a program
// writes a point it lacks), a standard deviation that is not one or is negative (squared, a
// damaged one would pass for a good one). False, with the error naming the point and its line,
// for the first of the n read per a record from first_line on; sigma may be empty.
bool values_measured(int unit, std::span<const float> y, std::span<const float> sigma, int n,
                     int per, long first_line) {
    const auto text = [](float v) {
        return std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", rt::OutList{v})));
    };
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        std::string why;
        if (!std::isfinite(y[k]))
            why = "intensity " + text(y[k]) + " is not a finite number";
        else if (!sigma.empty() && !std::isfinite(sigma[k]))
            why = "standard deviation " + text(sigma[k]) + " is not a finite number";
        else if (!sigma.empty() && sigma[k] < 0.0f)
            why = "standard deviation " + text(sigma[k]) + " is negative";
        if (why.empty())
            continue;
        set_error(" Error in Intensity file, the " + why + " at point " + rt::int_text(i + 1) +
                  at_line(unit, first_line + i / per));
        return false;
    }
    return true;
}

} // namespace

void Read_Pattern_GSAS(int unit, Diffraction_Pattern &p,
                       std::optional<std::string_view> bank_selector) {
    init_err_patterns();
    p.sample_temperature = p.setpoint_temperature = 0;
    p.scale = p.monitor = 0;
    int wanted = 1;
    float divisor = 100;
    if (bank_selector) {
        divisor = 1;
        const std::string_view sel = lkrn_text::trim_right(*bank_selector);
        if (sel.size() > 3) {
            int b = 0;
            if (rt::read_list(sel.substr(3), {b}) == 0)
                wanted = b;
        }
    }

    std::string line;
    bool found = false;
    // The first BANK line after the title, after a heading of any length (instruments write
    // a dozen lines and more).
    for (int read = 0; !found; ++read) {
        if (!detail::read_line(unit, line, 80))
            break;
        if (read == 0)
            p.title = detail::cut(line, 80);
        found = line.rfind("BANK", 0) == 0;
    }
    if (!found) {
        set_error(" => Error in the input GSAS-file: BANK not found!");
        return;
    }
    std::array<std::string, 12> words;
    int nw = 0, bank = 0;
    if (!bank_number(unit, line, words, nw, bank))
        return;
    while (bank != wanted) {
        bool next = false;
        while (detail::read_line(unit, line, 80)) {
            if (line.rfind("BANK", 0) == 0) {
                next = true;
                break;
            }
        }
        if (!next) {
            set_error(" Error in Intensity file, BANK number: " +
                      rt::write_fmt("(i2)", rt::OutList{wanted}) + " not found!");
            return;
        }
        if (!bank_number(unit, line, words, nw, bank))
            return;
    }
    Bank_Line b;
    b.bank = bank;
    if (!bank_values(unit, words, nw, b))
        return;
    const std::string bank_at = detail::where(unit);
    p.npts = b.count;
    if (b.count < 1) {
        set_error(" Error in Intensity file, check your instr parameter!");
        return;
    }
    const std::string bank_text = rt::int_text(b.bank);
    // A bank refused for what its BANK line declares is named at that line (the unit's last
    // record): a heading of any length, and banks before it, leave it anywhere in the file.
    if (b.type != "STD" && b.type != "ESD" && b.type != "ALT") {
        set_error(" Error in Intensity file, data TYPE " + b.type + " of BANK " + bank_text +
                      " cannot be read (only STD, ESD and ALT)",
                  detail::where(unit));
        return;
    }
    if (b.type == "STD" && b.bintyp != "CONST") {
        set_error(" => Only BINTYP=CONST is allowed for STD data", detail::where(unit));
        return;
    }
    if (b.type == "ESD" && b.bintyp != "CONST") {
        set_error(" => Only BINTYP=CONST is allowed for ESD data");
        return;
    }
    if (b.type == "ALT" && b.bintyp != "RALF" && b.bintyp != "CONST") {
        set_error(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
        return;
    }
    if (!detail::allocate_points(unit, p, b.count,
                                 " Error in Intensity file, check your instr parameter!"))
        return;
    const int n = b.count;
    int got = 0;
    long first_line = 0;
    float first = 0, step = 0;
    if (b.type == "STD" || b.type == "ESD") {
        p.constant_step = true;
        first = b.bcoef[0] / divisor;
        step = b.bcoef[1] / divisor;
        if (b.type == "STD") {
            std::vector<int> counters(static_cast<std::size_t>(n), 1);
            if (divisor == 100)
                got = read_block(unit, "(10(i2,f6.0))", "(i2,f6.0)", 10, 8, n, first_line, counters,
                                 p.y);
            else
                got = read_block(unit, "(10f8.0)", "(f8.0)", 10, 8, n, first_line, p.y);
            if (!ERR_Patterns && !values_measured(unit, p.y, {}, got, 10, first_line))
                return;
            // A count's variance is the count over its counters: a negative number of them
            // (a damaged record) gave a negative variance.
            for (int i = 0; !ERR_Patterns && i < got; ++i) {
                if (counters[i] >= 0)
                    continue;
                set_error(" Error in Intensity file, the number of counters " +
                          rt::int_text(counters[i]) + " is negative at point " +
                          rt::int_text(i + 1) + at_line(unit, first_line + i / 10));
                return;
            }
            for (int i = 0; i < got; ++i) {
                if (counters[i] == 0)
                    counters[i] = 1;
                p.sigma[i] = std::fabs(p.y[i]) / static_cast<float>(counters[i]);
            }
        } else {
            got = read_block(unit, "(10f8.0)", "(2f8.0)", 5, 16, n, first_line, p.y, p.sigma);
            if (!ERR_Patterns && !values_measured(unit, p.y, p.sigma, got, 5, first_line))
                return;
            for (int i = 0; i < got; ++i)
                p.sigma[i] = p.sigma[i] * p.sigma[i];
        }
        if (ERR_Patterns)
            return;
        for (int i = 0; i < got; ++i)
            p.x[i] = first + static_cast<float>(i) * step;
        p.npts = got;
        p.x_min = first;
        p.x_max = first + static_cast<float>(got - 1) * step;
    } else {
        // GSAS writes ALT counts and deviations as F7.4 and F5.4: a field without a decimal
        // point carries four implied decimals, as kstr and the older plotter read it.
        got = read_block(unit, "(4(f8.0,f7.4,f5.4))", "(f8.0,f7.4,f5.4)", 4, 20, n, first_line, p.x,
                         p.y, p.sigma);
        if (ERR_Patterns || !values_measured(unit, p.y, p.sigma, got, 4, first_line))
            return;
        for (int i = 0; i < got; ++i)
            p.x[i] /= 32.0f;
        if (b.bintyp == "CONST") {
            p.constant_step = true;
            for (int i = 0; i < got; ++i)
                p.sigma[i] = p.sigma[i] * p.sigma[i];
            first = b.bcoef[0];
            step = b.bcoef[1];
            p.npts = got;
        } else {
            p.constant_step = false;
            // The counts become counts per unit of time over each channel's width: two
            // channels at one time of flight, or out of order, gave infinite or negative ones.
            for (int i = 0; i + 1 < got; ++i) {
                if (p.x[i + 1] > p.x[i])
                    continue;
                set_error(" Error in Intensity file, the time of flight of point " +
                          rt::int_text(i + 2) + " is not above that of point " +
                          rt::int_text(i + 1) + at_line(unit, first_line + (i + 1) / 4));
                return;
            }
            for (int i = 0; i + 1 < got; ++i) {
                const float dx = p.x[i + 1] - p.x[i];
                p.y[i] = 1000.0f * p.y[i] / dx;
                const float s = 1000.0f * p.sigma[i] / dx;
                p.sigma[i] = s * s;
            }
            p.npts = got > 0 ? got - 1 : 0;
            first = b.bcoef[0] / 32.0f;
            step = b.bcoef[1] / 32.0f;
        }
        p.x_min = first;
        p.x_max = p.npts > 0 ? p.x[p.npts - 1] : first;
    }
    // A bank of no point (its BANK line before the file's end or the next bank) is no pattern:
    // opened, it gave an empty plot whose last x stood before its first.
    if (p.npts < 1) {
        const bool ralf = b.type == "ALT" && b.bintyp == "RALF";
        set_error(" Error in Intensity file, BANK " + bank_text + " holds " +
                      (ralf ? "fewer than two points" : "no point"),
                  bank_at);
        return;
    }
    p.step = step;
    detail::y_range(p.y, p.npts, p.y_min, p.y_max);
}

} // namespace lkrn_patterns
