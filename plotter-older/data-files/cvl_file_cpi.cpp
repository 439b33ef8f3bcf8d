// Laboratory X-ray scans: CPI files and the Rigaku RINT text and ASCII files.
#include "plotter-older/data-files/cvl_file_cpi.h"

#include <cmath>
#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// The three readers here each fill one pattern, slot cp::NPAT, from unit 1, which must already be
// open. CPI and RINT ASCII files list intensities alone, so their x values are computed from the
// start and step of the header; the RINT text reader takes x and y from each line and works out
// the limits afterwards. Status travels through cp::ios: after a read, failed() turns a nonzero
// value into an error box and a cleared success_flag, and the reader returns at once. The flag is
// set to 1 at the end, once the points are in place.
constexpr int Unit = 1;

std::string file_name() {
    return std::string(trim(cp::data_file_name));
}

// Tests the status left in cp::ios by the read just before it, so it must be called before another
// read replaces that value. A zero status changes nothing and gives false.
bool failed(std::string_view message) {
    if (cp::ios == 0)
        return false;
    // Negative means the file or the line ended early. The readers expect a value at this point,
    // so it becomes a positive error code before the handler sees it.
    if (cp::ios < 0)
        cp::ios = rt::IOSTAT_OPTION_CONFLICT;
    macros::gestion_des_erreurs(file_name(), message);
    cp::success_flag = 0;
    return true;
}

// The next line and its first free value.
bool value_line(float &v, std::string_view message) {
    std::string line;
    cp::ios = rt::read_record(Unit, line);
    if (cp::ios == 0)
        cp::ios = rt::read_list(line, {v});
    return !failed(message);
}

void refuse(std::string_view text, std::string_view title, std::string_view log) {
    detail::message(text, std::string(title) + file_name());
    detail::log_line(log);
    cp::success_flag = 0;
}

// Each x is computed from its index rather than by adding the step repeatedly, so rounding does
// not build up: start 10 and step 0.02 give 10.04 for i = 3. The intensities must already be
// stored, because the sigmas are derived from them; these go to column 1 whatever the pattern.
void constant_step(int n, int p) {
    for (int i = 1; i <= n; ++i) {
        cp::X(i, p) = scan_start + static_cast<float>(i - 1) * scan_step;
        cp::sigY(i, 1) = detail::derived_sigma(cp::Y(i, p));
    }
}

bool has_letter(std::string_view line) {
    for (char c : line) {
        int ok = 0;
        macros::test_alpha_character(c, ok);
        if (ok)
            return true;
    }
    return false;
}

// Comments, and lines of spaces and tabs: such a line holds no point, and read as one it ended
// the points there or refused the file.
bool skipped(std::string_view l) {
    return l.find_first_not_of(" \t") == std::string_view::npos || l[0] == '!' || l[0] == '#';
}

} // namespace

void data_cpi() {
    const int p = cp::NPAT;
    std::string line;
    cp::ios = rt::read_record(Unit, line);
    if (failed(": line 1 (comment)") || !value_line(scan_start, ": line 2 (2Theta_min)") ||
        !value_line(scan_end, ": line3 (2Theta_max"))
        return;
    // Written as a negation so that a limit that is not a number is refused too, along with equal
    // or reversed limits.
    if (!(scan_end > scan_start)) {
        refuse("! THmin <= THmax !", "Curvista message: ", "Problem: ! THmin <= THmax !");
        return;
    }
    if (!value_line(scan_step, ": line 4 (2theta_step)"))
        return;
    // One is added because both ends count as points, and a half so that the truncation below
    // rounds to nearest: 10 to 20 by 0.5 gives 21.5, hence 21 points.
    const double steps = (static_cast<double>(scan_end) - scan_start) / scan_step + 1.5;
    // A zero step makes the quotient infinite and a negative step makes it negative; both give 0
    // points and are refused below. The cap keeps the conversion within the range of an int.
    const int n = std::isfinite(steps) && steps > 0 ? static_cast<int>(std::min(steps, 2.0e9)) : 0;
    cp::nombre_de_points(p) = n;
    // The count is brought back to the capacity before the store is asked to grow, and nothing is
    // read in this call.
    if (n > cp::Max_Points) {
        cp::nombre_de_points(p) = cp::Max_Points;
        increase_maxpoints(n);
        return;
    }
    if (n <= 1) {
        refuse("! Problem with THmin, step & THmax !",
               "Curvista message:", "! Problem with THmin, step & THmax !");
        return;
    }
    cp::ios = rt::read_record(Unit, line);
    if (failed(": line 5 (target)") || !value_line(cp::longueur_d_onde(p), ": line 6 (wavelength)"))
        return;
    for (;;) {
        if (rt::read_record(Unit, line) != 0) {
            // No SCANDATA line: nothing to read.
            detail::no_data(file_name());
            return;
        }
        // Leading blanks and whatever follows the first eight characters do not matter, so the
        // keyword may carry more text on its line.
        if (trim_left(line).substr(0, 8) == "SCANDATA")
            break;
    }
    for (int i = 1; i <= n; ++i)
        if (!value_line(cp::Y(i, p), "Error reading Y data"))
            return;
    // Comes after the loop because the sigmas need every Y of the pattern.
    constant_step(n, p);
    cp::success_flag = 1;
}

void data_rigaku_txt() {
    const int p = cp::NPAT;
    std::string line;
    bool step_found = false;
    // Header fields are a name, a tab and a value. Step ends the header, so Start and Stop are
    // taken only from lines before it.
    while (!step_found) {
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios > 0 && failed("Error reading comment line"))
            return;
        // The end of the file is no error here: a file without a Step field is simply a list of
        // points, read again from its first line after the rewind.
        if (cp::ios != 0)
            break;
        const std::string l(trim_left(line).substr(0, 256));
        const std::size_t tab = l.find('\t');
        if (trim(l).empty() || tab == std::string::npos || tab == 0)
            continue;
        const std::string_view key = trim_right(std::string_view(l).substr(0, tab));
        const std::string value = l.substr(tab + 1);
        if (key == "Sample") {
            cp::title_text = std::string(trim(value));
        } else if (key == "Start") {
            cp::ios = rt::read_list(value, {scan_start});
            if (failed("Error readind the \"Start\" field"))
                return;
        } else if (key == "Stop") {
            cp::ios = rt::read_list(value, {scan_end});
            if (failed("Error readind the \"Stop\" field"))
                return;
        } else if (key == "Step") {
            cp::ios = rt::read_list(value, {scan_step});
            if (failed("Error readind the \"Step\" field"))
                return;
            step_found = true;
        }
    }
    if (!step_found)
        rt::rewind_unit(Unit);
    int c = 0;
    while (rt::read_record(Unit, line) == 0) {
        const std::string_view l = trim_left(line);
        if (skipped(trim_right(l)) || has_letter(l))
            continue;
        // A tab takes precedence over a comma as the separator. With neither, both numbers are
        // read from the whole line in free format.
        std::size_t sep = l.find('\t');
        if (sep == std::string_view::npos)
            sep = l.find(',');
        float x = 0, y = 0;
        if (sep != std::string_view::npos && sep >= 1) {
            cp::ios = rt::read_list(l.substr(0, sep), {x});
            // An empty field ends the data without an error, and the points stored so far are
            // kept.
            if (cp::ios < 0)
                break;
            if (failed("Error reading X data"))
                return;
            cp::ios = rt::read_list(l.substr(sep + 1), {y});
            if (cp::ios < 0)
                break;
            if (failed("Error reading Y data"))
                return;
        } else {
            cp::ios = rt::read_list(l, {x, y});
            if (cp::ios < 0)
                break;
            if (failed("Error reading X and Y data"))
                return;
        }
        ++c;
        cp::X(c, p) = x;
        cp::Y(c, p) = y;
        cp::sigY(c, 1) = detail::derived_sigma(y);
        // Tested right after storing, so c can never index past the last row. The request is for
        // one point more than the store now holds.
        if (c == cp::Max_Points) {
            cp::nombre_de_points(p) = c;
            increase_maxpoints(c + 1);
            return;
        }
    }
    cp::nombre_de_points(p) = c;
    if (c == 0) {
        detail::no_data(file_name());
        return;
    }
    // The step comes from the data; one point has none.
    if (c < 2) {
        refuse("! Problem with THmin, step & THmax !",
               "Curvista message: ", "! Problem with THmin, step & THmax !");
        return;
    }
    // The limits and step of the header are replaced by those of the points: five points from
    // 10.00 to 10.08 give a step of 0.02. The test above keeps the divisor from being zero.
    scan_start = cp::X(1, p);
    scan_end = cp::X(c, p);
    scan_step = (scan_end - scan_start) / static_cast<float>(c - 1);
    cp::success_flag = 1;
}

void data_rigaku_asc() {
    const int p = cp::NPAT;
    std::string line;
    bool counted = false;
    // Cleared first, so that a header that reaches *END or *EOF before *COUNT leaves zero points
    // instead of the count of an earlier file.
    file_npts = 0;
    while (!counted) {
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios > 0 && failed("Error reading comment line"))
            return;
        if (cp::ios != 0) {
            detail::no_data(file_name());
            return;
        }
        const std::string l(trim_left(line).substr(0, 256));
        const std::size_t tab = l.find('\t');
        if (trim(l).empty() || tab == std::string::npos || tab == 0)
            continue;
        const std::string_view key = trim_right(std::string_view(l).substr(0, tab));
        const std::size_t eq = l.find('=');
        // The key ends at the first tab but the value starts after the equals sign, so a field
        // line needs both.
        const std::string value = eq == std::string::npos ? std::string() : l.substr(eq + 1);
        const auto number = [&](float &v, std::string_view message) {
            cp::ios = rt::read_list(value, {v});
            return !failed(message);
        };
        if (key == "*SAMPLE") {
            cp::title_text = std::string(trim(value));
        } else if (key == "*WAVE_LENGTH1") {
            if (!number(cp::wave[0], "Error readind the \"*WAVE_LENGTH1\" field"))
                return;
            // The first wavelength also becomes that of the pattern; the second is kept in
            // cp::wave alone.
            cp::longueur_d_onde(p) = cp::wave[0];
        } else if (key == "*WAVE_LENGTH2") {
            if (!number(cp::wave[1], "Error readind the \"*WAVE_LENGTH2\" field"))
                return;
        } else if (key == "*START") {
            if (!number(scan_start, "Error readind the \"*START\" field"))
                return;
        } else if (key == "*STOP") {
            if (!number(scan_end, "Error readind the \"*STOP\" field"))
                return;
        } else if (key == "*STEP") {
            if (!number(scan_step, "Error readind the \"*STEP\" field"))
                return;
        } else if (key == "*COUNT") {
            cp::ios = rt::read_list(value, {file_npts});
            if (failed("Error readind the \"*COUNT\" field"))
                return;
            if (file_npts >= cp::Max_Points) {
                increase_maxpoints(file_npts);
                return;
            }
            counted = true;
        } else if (l.rfind("*END", 0) == 0 || l.rfind("*EOF", 0) == 0) {
            break;
        }
    }
    const int n = std::max(file_npts, 0);
    int k = 0;
    // The count is tested before the read, so no line past the last expected value is consumed.
    while (k < n && rt::read_record(Unit, line) == 0) {
        std::string l(trim_left(line));
        if (l.rfind("*END", 0) == 0)
            break;
        if (skipped(trim_right(l)))
            continue;
        macros::replace_car(l, ",", " ");
        int m = 0;
        cp::success_flag = 1;
        macros::nombre_de_colonnes(l, m);
        // Values beyond the declared count are dropped: with a count of 10 and lines of four, k
        // goes 4, 8, 10 and the last line gives only two. This also keeps the target below inside
        // the counted points.
        m = std::min(m, n - k);
        // The span starts at k because it counts from 0, while cp::Y(i, p) counts from 1.
        const rt::In target[] = {rt::In(cp::Y.column(p).subspan(static_cast<std::size_t>(k), m))};
        cp::ios = rt::read_list(l, target);
        if (failed("Error reading Y data"))
            return;
        k += m;
    }
    // Fewer values than the count would leave the rest of an earlier pattern.
    if (k < n || n == 0) {
        cp::ios = rt::IOSTAT_END;
        if (n == 0)
            detail::no_data(file_name());
        else
            failed("Error reading Y data");
        cp::success_flag = 0;
        return;
    }
    // The x values rest on *START and *STEP; *STOP does not enter into them.
    constant_step(n, p);
    cp::nombre_de_points(p) = n;
    cp::success_flag = 1;
}

} // namespace curvista_data_files
