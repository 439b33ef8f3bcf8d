/*
 * Supplies the helpers that pattern readers and writers share, and sizes and frees the point lists
 * of a Diffraction_Pattern. Failures are put through set_error into one shared error pair, which
 * stays set until init_err_patterns clears it. A reader checks a count against the file through
 * allocate_points, which passes it on to Allocate_Diffraction_Pattern; that returns nothing, so a
 * refusal shows in the error pair and in the size of the lists.
 */
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_Patterns, ERR_Patterns_Mess, text);
}

void set_error(std::string_view message, std::string_view location) {
    constexpr std::string_view in = " in ", dots = "...";
    // Searched from the end, since the path itself may hold the same words.
    const std::size_t line = location.rfind(", line ");
    std::string text = std::string(message) + std::string(location);
    if (text.size() > lkrn_error::Message_Length && location.starts_with(in) &&
        line != std::string_view::npos && line > in.size()) {
        const std::string_view path = location.substr(in.size(), line - in.size());
        const std::size_t fixed =
            message.size() + in.size() + dots.size() + (location.size() - line);
        // A message too long for any of its path keeps its line no better than its text.
        if (fixed < lkrn_error::Message_Length) {
            const std::size_t keep = lkrn_error::Message_Length - fixed;
            if (keep < path.size())
                text = std::string(message) + std::string(in) + std::string(dots) +
                       std::string(path.substr(path.size() - keep)) +
                       std::string(location.substr(line));
        }
    }
    set_error(text);
}

// The cut comes before the trim, so blanks left at the new end go too: "ab  cd" at width 4 gives
// "ab".
std::string cut(std::string_view text, std::size_t width) {
    return std::string(lkrn_text::trim_right(text.substr(0, std::min(width, text.size()))));
}

bool read_line(int unit, std::string &line, std::size_t width) {
    if (lkrn_runtime::read_record(unit, line) != 0)
        return false;
    if (line.size() > width)
        line.resize(width);
    return true;
}

// An empty result means the value is good; otherwise the leading blank lets the text follow a
// message.
std::string not_finite(std::string_view what, float v) {
    if (std::isfinite(v))
        return {};
    return " the " + std::string(what) + " " +
           std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {v}))) +
           " is not a finite number";
}

std::string negative_sigma(float s, int i) {
    // A NaN passes this test, so not_finite has to be asked first.
    if (!(s < 0.0f))
        return {};
    return " the standard deviation " +
           std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {s}))) +
           " is negative at point " + lkrn_runtime::int_text(i);
}

std::string in_file(int unit) {
    return " in " + lkrn_runtime::unit_file(unit).value_or("the file");
}

// The two-part set_error looks for exactly this " in " and ", line " when it shortens a path, so
// the wording must change in both places.
std::string where(int unit) {
    std::string s = " in ";
    s += lkrn_runtime::unit_file(unit).value_or("the file");
    s += ", line ";
    s += lkrn_runtime::int_text(lkrn_runtime::unit_record(unit).value_or(0));
    return s;
}

long long points_room(int unit) {
    // A line of ten fixed fields may be empty: ten points a byte at the most.
    const auto file = lkrn_runtime::unit_file(unit);
    const auto size = file ? lkrn_runtime::file_size(*file) : std::nullopt;
    // A file of 99 bytes gives room for 1000 points; one of unknown size is held only to the int
    // range.
    return size ? 10 * (static_cast<long long>(*size) + 1) : std::numeric_limits<int>::max();
}

// The message chooses what an excessive count does: 5000 points announced in a file of 99 bytes
// become 1000 when it is empty, and are refused with an error otherwise.
bool allocate_points(int unit, Diffraction_Pattern &p, long long n, std::string_view message) {
    const long long room = points_room(unit);
    if (n > room) {
        if (message.empty()) {
            n = room; // a reader that keeps the points a short file holds
        } else {
            set_error(std::string(message) + " (" + lkrn_runtime::int_text(n) +
                      " points announced, more than the file " +
                      lkrn_runtime::unit_file(unit).value_or("") + " holds)");
            return false;
        }
    }
    const int k = static_cast<int>(std::min<long long>(n, room));
    Allocate_Diffraction_Pattern(p, k);
    // A count the memory cannot hold is refused there: nothing is read into lists not sized.
    return k < 1 || p.y.size() == static_cast<std::size_t>(k);
}

// The folder ends in a slash, so folder + name is again a path: "C:\data\run.dat" gives "C:/data/"
// and "run.dat".
void split_path(std::string_view path, std::string &name, std::string &folder) {
    path = lkrn_text::trim_right(path);
    const auto i = path.find_last_of("/\\");
    if (i == std::string_view::npos) {
        name = std::string(path);
        folder = "./";
        return;
    }
    // path is still needed for the folder after this assignment, so it must not view the string
    // behind name.
    name = std::string(lkrn_text::trim_right(path.substr(i + 1)));
    folder = std::string(path.substr(0, i + 1));
    std::replace(folder.begin(), folder.end(), '\\', '/');
}

void y_range(const std::vector<float> &y, int n, float &y_min, float &y_max) {
    y_min = 0;
    y_max = 0;
    if (n < 1)
        return;
    // Starting from the first point, not from 0, keeps the minimum of 5 and 9 at 5. The caller
    // ensures that n does not exceed the list.
    y_min = y[0];
    y_max = y[0];
    for (int i = 1; i < n; ++i) {
        y_min = std::min(y_min, y[i]);
        y_max = std::max(y_max, y[i]);
    }
}

// Converting a double outside the int range is undefined in C++, hence the limits and the 0 for
// NaN. Other values lose their fraction towards zero: -2.7 gives -2.
int int_part(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

bool read_value(std::string_view text, float &v) {
    // Read into a local, so that v keeps its value when the text does not read.
    float t = 0;
    if (lkrn_runtime::read_list(text, {t}) != 0)
        return false;
    v = t;
    return true;
}

bool read_value(std::string_view text, int &v) {
    int t = 0;
    if (lkrn_runtime::read_list(text, {t}) != 0)
        return false;
    v = t;
    return true;
}

void constant_abscissae(std::vector<float> &x, int n, float first, float step) {
    // Each abscissa comes from its index, not from the one before, so rounding errors do not add
    // up along the scan.
    for (int i = 0; i < n && static_cast<std::size_t>(i) < x.size(); ++i)
        x[i] = first + static_cast<float>(i) * step;
}

} // namespace detail

void init_err_patterns() {
    lkrn_error::clear_error_pair(ERR_Patterns, ERR_Patterns_Mess);
}

void Allocate_Diffraction_Pattern(Diffraction_Pattern &p, std::optional<int> npts) {
    // Stored before the checks: after a refusal npts holds the new count while the lists keep
    // their old size.
    if (npts)
        p.npts = *npts;
    const int n = p.npts;
    if (n <= 0) {
        detail::set_error(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
        return;
    }
    // Five lists of floats and two of integers: a count the memory cannot hold sizes nothing.
    if (!lkrn_runtime::memory_allows(
            lkrn_runtime::array_bytes({n}, 5 * sizeof(float) + 2 * sizeof(int)))) {
        detail::set_error(" Attempt to allocate Diffraction_Pattern with " +
                          lkrn_runtime::int_text(n) + " points: more than the memory holds");
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    // assign resets every value even when the size is unchanged, so earlier data are lost. A list
    // added here must also enter the byte estimate above.
    p.y.assign(un, 0.0f);
    p.y_in_use = p.y_allocated = true;
    p.calculated.assign(un, 0.0f);
    p.calculated_in_use = p.calculated_allocated = true;
    p.background.assign(un, 0.0f);
    p.background_in_use = p.background_allocated = true;
    p.x.assign(un, 0.0f);
    p.x_allocated = true;
    p.sigma.assign(un, 0.0f);
    p.sigma_in_use = p.sigma_allocated = true;
    p.status.assign(un, 1);
    p.status_allocated = true;
    p.contributions.assign(un, 0);
}

namespace {
template <class T> void drop(std::vector<T> &a) {
    // clear() would keep the capacity; the swap hands the memory to a temporary that frees it.
    std::vector<T>().swap(a);
}
} // namespace

// The mode ignores case and trailing blanks, and an unknown one frees nothing. DATAS differs from
// DATA in keeping sigma. No mode touches x, y, contributions or npts, so npts does not tell
// whether the other lists still exist.
void Deallocate_Diffraction_Pattern(Diffraction_Pattern &p, std::string_view mode) {
    const std::string m(lkrn_text::trim_right(lkrn_text::upper(mode)));
    const bool data = m == "DATA", datas = m == "DATAS", graph = m == "GRAPH";
    if (data || datas || graph) {
        drop(p.calculated);
        p.calculated_in_use = p.calculated_allocated = false;
        drop(p.background);
        p.background_in_use = p.background_allocated = false;
    }
    if (data) {
        drop(p.sigma);
        p.sigma_in_use = p.sigma_allocated = false;
    }
    if (data || datas || m == "RIETV") {
        drop(p.status);
        p.status_allocated = false;
    }
}

} // namespace lkrn_patterns
