// The step-scan readers of the instrument codes: fixed-column and free blocks after a short
// header, each into the pattern NPAT (INSTRM=14: one pattern a bank).
#include "plotter-older/data-files/cvl_file_instrm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace {

// Turns a step-scan data file, open on unit 1, into abscissae, counts and deviations in the shared
// arrays of curvista_params. A reader takes its header first, which gives scan_start, scan_step
// and a point count, then checks that count against the store, and only then reads the data block.
// The helpers report their own failures and return a bool, so a reader simply stops at the first
// one that goes wrong. Counter or time values pass through tempo_X on their way to the deviations.
// The bank reader at the end works differently: its lines carry their own abscissae, and it moves
// NPAT forward.
constexpr int Unit = 1;
constexpr const char *Range_Line = " Error reading the \"2Theta_min step 2Theta_max\" line";

std::string file_name() {
    return std::string(trim(cp::data_file_name));
}

// A failed read through the error handler; an early end of the file counts as a failure.
bool failed(std::string_view message) {
    // A zero code leaves success_flag as it was, so a passed check never counts as success by
    // itself; the readers set the flag to 1 once their data are in.
    if (cp::ios == 0)
        return false;
    // The end of the file arrives as a negative code and is swapped for a positive one before the
    // handler sees it.
    if (cp::ios < 0)
        cp::ios = rt::IOSTAT_OPTION_CONFLICT;
    macros::gestion_des_erreurs(file_name(), message);
    cp::success_flag = 0;
    return true;
}

// Reads one record and checks it in a single step, so calls can be chained with || and stop at the
// first bad line.
bool header(std::string &line, std::string_view message) {
    cp::ios = rt::read_record(Unit, line);
    return !failed(message);
}

bool skip_lines(int count, std::string_view message) {
    std::string line;
    for (int i = 0; i < count; ++i)
        if (!header(line, message))
            return false;
    return true;
}

// scan_start, scan_step, scan_end from the next line, free.
bool range_line(std::string_view message) {
    std::string line;
    if (!header(line, message))
        return false;
    // The three values go into shared scan variables, which grid_count, ascending and abscissae
    // read later without taking them as arguments.
    cp::ios = rt::read_list(line, {scan_start, scan_step, scan_end});
    return !failed(message);
}

// A refusal of the reader: box, log line, success_flag 0.
void refuse(std::string_view text, std::string_view title, std::string_view log) {
    detail::message(text, std::string(title) + file_name());
    if (!log.empty())
        detail::log_line(log);
    cp::success_flag = 0;
}

bool ascending(std::string_view title, std::string_view log) {
    // The test is strict: equal limits are refused too, and so is a limit that is not a number.
    if (scan_end > scan_start)
        return true;
    refuse("! THmin <= THmax !", title, log);
    return false;
}

// The steps rounded to the nearest integer, plus one; 0 when the step gives no grid.
int grid_count() {
    // The 1.5 is one for the starting point plus a half, so that the cast, which truncates, rounds
    // to nearest. From 10 to 20 by 0.05: 200 + 1.5 = 201.5, giving 201 points. The difference is
    // taken in double to keep rounding from losing a point.
    const double n = (static_cast<double>(scan_end) - scan_start) / scan_step + 1.5;
    // A zero step divides to infinity or NaN, and a step of the wrong sign usually gives a
    // negative number; both become 0, which the callers' minimum-count checks turn away.
    if (!std::isfinite(n) || n < 0)
        return 0;
    // Capped before the cast, because converting a double beyond the range of int is undefined
    // behaviour. The capped value still goes through fits like any other count.
    return n > 2.0e9 ? 2000000000 : static_cast<int>(n);
}

// A count beyond the store's: reported, nothing read.
bool fits(int n, int p, bool store_count = true) {
    if (n <= cp::Max_Points)
        return true;
    if (store_count)
        cp::nombre_de_points(p) = cp::Max_Points;
    increase_maxpoints(n);
    return false;
}

// A step scan needs at least two points here; a 0 from grid_count, meaning an unusable step, is
// also caught at this point.
bool two_points(int n, std::string_view title = "Curvista message: ") {
    if (n >= 2)
        return true;
    refuse("! Problem with THmin, step & THmax !", title, "! Problem with THmin, step & THmax !");
    return false;
}

// Each abscissa is computed from the start rather than by adding the step repeatedly, so rounding
// errors do not pile up along the scan. With start 10 and step 0.05, point 201 lies at 10 + 200 ×
// 0.05 = 20.
void abscissae(int n, int p) {
    for (int i = 1; i <= n; ++i)
        cp::X(i, p) = scan_start + static_cast<float>(i - 1) * scan_step;
}

// The span does not check its length, and a negative n would turn into a huge size, so n must
// already be known to lie between 0 and the column's length.
std::span<float> first(std::span<float> column, int n) {
    return column.first(static_cast<std::size_t>(n));
}

// n free numbers over as many lines as they take; a block that stops early fails.
bool free_block(std::span<float> values, std::string_view message) {
    const rt::In target[] = {rt::In(values)};
    cp::ios = rt::read_list_unit(Unit, target);
    return !failed(message);
}

// n fixed-field values into v, per a record, each record read from a line that holds values.
bool fixed_block(std::span<float> v, int per, std::string_view fmt, std::string_view message) {
    // The last record takes only what is left: 23 values at 10 a record are read as 10, 10 and 3.
    for (std::size_t i = 0; i < v.size(); i += static_cast<std::size_t>(per)) {
        detail::skip_blank_lines(Unit);
        cp::ios = rt::read_fmt_unit(
            Unit, fmt, {rt::In(v.subspan(i, std::min<std::size_t>(per, v.size() - i)))});
        if (failed(message))
            return false;
    }
    return true;
}

// n (counter, count) pairs in the fixed layout of per pairs a record, into tempo_X and Y(., p).
bool pair_block(int n, int p, std::string_view fmt, int per, std::string_view message) {
    const auto k = first(cp::tempo_X.all(), n);
    const auto y = first(cp::Y.column(p), n);
    for (int i = 0; i < n; i += per) {
        const auto at = static_cast<std::size_t>(i);
        const auto m = static_cast<std::size_t>(std::min(per, n - i));
        detail::skip_blank_lines(Unit);
        std::span<float> ks = k.subspan(at, m), ys = y.subspan(at, m);
        // The implied loop alternates between the two spans, counter then count, to follow the
        // order of the fields in the record.
        cp::ios = rt::read_fmt_unit(Unit, fmt, rt::implied_loop(m, ks, ys));
        if (failed(message))
            return false;
    }
    return true;
}

float floor_one(float v, float threshold = 1.0E-5f) {
    return v <= threshold ? 1.0f : v;
}

// Counts divided among counters: zero counts and counters taken as 1 first.
void counter_sigmas(int n, int p, float factor, float threshold, bool strict) {
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
        float &y = cp::Y(i, p);
        float &k = cp::tempo_X(i);
        const bool y_low = strict ? y < threshold : y <= threshold;
        const bool k_low = strict ? k < threshold : k <= threshold;
        if (y_low)
            y = 1.0f;
        if (k_low)
            k = 1.0f;
        sum += k;
        cp::sigY(i, 1) = std::sqrt(std::fabs(y) * factor / k);
    }
    mean_detector_count = n > 0 ? static_cast<float>(sum / n) : 1.0f;
}

} // namespace

void lecture_fichier_instrm0() {
    const int p = cp::NPAT;
    std::string line;
    bool found = false;
    // Searches at most 15 lines for the first one that starts with three readable numbers. Blank
    // lines and lines of text are passed over, but they use up the allowance.
    for (int l = 0; l < 15 && !found; ++l) {
        if (!header(line, "Error reading line 1"))
            return;
        if (trim(line).empty())
            continue;
        int nb = 0;
        // Set to 1 beforehand so that the test below reflects the column count alone and not an
        // earlier state of the flag.
        cp::success_flag = 1;
        macros::nombre_de_colonnes(line, nb);
        if (!cp::success_flag) {
            refuse(Range_Line, "Curvista message: ERROR in file ", "");
            return;
        }
        if (rt::read_list(line, {scan_start, scan_step, scan_end}) != 0)
            continue;
        found = true;
        // Text after the three numbers becomes the title: three blank-separated fields are cut off
        // the front, so "10 0.05 120 Sample A" leaves "Sample A".
        if (nb > 3) {
            std::string rest(trim_left(line));
            for (int f = 0; f < 3; ++f) {
                const std::size_t blank = rest.find(' ');
                rest = blank == std::string::npos ? std::string()
                                                  : std::string(trim_left(rest.substr(blank)));
            }
            cp::title_text = std::string(trim(rest)).substr(0, 256);
        }
    }
    if (!found) {
        // The last record was read without error, so ios is 0 here; without a nonzero code failed
        // would report nothing and return false.
        cp::ios = 99;
        failed(Range_Line);
        return;
    }
    if (!ascending("Curvista message:", "Problem: ! THmin <= THmax !"))
        return;
    const int n = grid_count();
    // Stored before fits, which lowers it to Max_Points when the scan is too long.
    cp::nombre_de_points(p) = n;
    if (!fits(n, p) || !two_points(n))
        return;
    if (!free_block(first(cp::Y.column(p), n), Range_Line))
        return;
    cp::success_flag = 1;
    abscissae(n, p);
    for (int i = 1; i <= n; ++i)
        cp::sigY(i, 1) = detail::derived_sigma(cp::Y(i, p));
}

void lecture_fichier_instrm1() {
    const int p = cp::NPAT;
    const char *message = " Error reading the \"2Theta_min step 2theta_max\" line";
    if (!range_line(message) || !ascending("Curvista message: ", "Problem: THmin <= THmax !"))
        return;
    const int n = grid_count();
    cp::nombre_de_points(p) = n;
    // The order matters: fits and two_points must both pass before pair_block writes into the
    // columns.
    if (!fits(n, p) || !two_points(n) || !pair_block(n, p, "(10(F2.0,F6.0))", 10, message))
        return;
    cp::success_flag = 1;
    cp::raw_sigma(p) = true;
    counter_sigmas(n, p, 1.0f, 1.0E-5f, false);
    abscissae(n, p);
}

void lecture_fichier_instrm3() {
    const int p = cp::NPAT;
    std::string line;
    if (!header(line, "Error reading line 1") || !header(line, "Error reading line 2"))
        return;
    // The title starts at column 33 of the second line; a shorter line gives an empty title.
    cp::title_text = line.size() > 32 ? std::string(trim(line.substr(32))).substr(0, 256) : "";
    if (!header(line, "Error reading line 3") || !header(line, "Error reading line 4"))
        return;
    float v[9] = {};
    cp::ios = rt::read_list(line, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    if (failed("Error reading line 4"))
        return;
    scan_start = v[2];
    scan_step = v[8];
    if (scan_start > 180.0f) {
        refuse("! Erroneous format: THmin > 180.00 !",
               "Curvista message: ", "! Erroneous format: THmin > 180.00 !");
        return;
    }
    if (!header(line, "Error reading line 5"))
        return;
    cp::ios = rt::read_fmt(line, "(I4)", {file_npts});
    if (failed("Error reading line 5"))
        return;
    const int n = file_npts;
    if (!fits(n, p))
        return;
    if (n < 1) {
        detail::no_data(file_name());
        return;
    }
    if (!pair_block(n, p, "(10(F2.0,F8.0))", 10, "Error reading line 5"))
        return;
    cp::success_flag = 1;
    cp::raw_sigma(p) = true;
    // counter_sigmas replaces mean_detector_count with its own average; this format keeps the
    // value from before, so it is saved and put back.
    const float kept = mean_detector_count;
    counter_sigmas(n, p, 1.0f, 1.0E-5f, false);
    mean_detector_count = kept;
    abscissae(n, p);
    // The end of the scan is known only once the abscissae exist. Start 10, step 0.1 and 1801
    // points end at 190 and are refused, which sets success_flag back to 0.
    if (cp::X(n, p) > 180.0f) {
        refuse("! Erroneous format: THmax > 180.00 !",
               "Curvista message: ", "! Erroneous format: THmax > 180.00 !");
        return;
    }
    cp::nombre_de_points(p) = n;
}

void lecture_fichier_instrm4() {
    const int p = cp::NPAT;
    const char *message = "Error reading the \"2Theta_min step 2Theta_max\" line";
    if (!range_line(message))
        return;
    // The limits are not checked for order here: a falling range with a negative step still gives
    // a positive count, and a single point is accepted. A count of 0 is reported as no data.
    const int n = file_npts = grid_count();
    if (!fits(n, p, false))
        return;
    if (n < 1) {
        detail::no_data(file_name());
        return;
    }
    // Counts and deviations alternate line by line, ten at a time, so 23 points take six records.
    // In the F8.1 fields a number written without a decimal point gets one decimal: 125 is read as
    // 12.5.
    for (int i = 0; i < n; i += 10) {
        const int m = std::min(10, n - i);
        const auto y = cp::Y.column(p).subspan(static_cast<std::size_t>(i), m);
        const auto s = cp::sigY.column(1).subspan(static_cast<std::size_t>(i), m);
        detail::skip_blank_lines(Unit);
        cp::ios = rt::read_fmt_unit(Unit, "(10F8.0)", {rt::In(y)});
        if (failed(message))
            return;
        detail::skip_blank_lines(Unit);
        cp::ios = rt::read_fmt_unit(Unit, "(10F8.1)", {rt::In(s)});
        if (failed(message))
            return;
    }
    cp::success_flag = 1;
    cp::raw_sigma(p) = true;
    for (int i = 1; i <= n; ++i) {
        // A count of zero or less takes the value of the point before it, so 50, 0, 0, 60 becomes
        // 50, 50, 50, 60. The first point has no predecessor and stays as read.
        if (i > 1 && cp::Y(i, p) < 1.0E-5f)
            cp::Y(i, p) = cp::Y(i - 1, p);
        if (cp::sigY(i, 1) < 1.0E-5f)
            cp::sigY(i, 1) = 1.0f;
    }
    abscissae(n, p);
    cp::nombre_de_points(p) = n;
}

void lecture_fichier_instrm5() {
    const int p = cp::NPAT;
    std::string line;
    if (!header(line, "Error reading line 1"))
        return;
    cp::title_text = std::string(trim(line)).substr(0, 256);
    if (!skip_lines(2, "Error reading lines 2 & 3") || !header(line, "Error reading line 4"))
        return;
    float r1 = 0, r2 = 0, m1 = 0, m2 = 0;
    int s = 0;
    // The two F10.3 values are read only to reach the fields after them. The flag s tells whether
    // a block of deviations follows the counts.
    cp::ios = rt::read_fmt(line, "(I6,1X,2F10.3,I5,2F10.1)", {file_npts, r1, r2, s, m1, m2});
    if (failed("Error reading line 4"))
        return;
    if (!range_line(Range_Line) || !ascending("Curvista message: ", "! THmin <= THmax !"))
        return;
    const int n = grid_count();
    cp::nombre_de_points(p) = n;
    if (!fits(n, p) || !two_points(n, "Curvista message:"))
        return;
    if (!free_block(first(cp::Y.column(p), n), Range_Line))
        return;
    cp::success_flag = 1;
    abscissae(n, p);
    if (s != 0) {
        if (!fixed_block(first(cp::sigY.column(1), n), 10, "(10F8.2)", Range_Line))
            return;
        cp::raw_sigma(p) = true;
        return;
    }
    // Without deviations in the file they are derived from the counts scaled by the squared
    // monitor ratio: 200 and 100 give a factor of 4. Only the deviations are affected, Y stays as
    // read. Unless both monitors exceed 1, the factor is 1.
    const float f = m1 > 1.0f && m2 > 1.0f ? (m1 / m2) * (m1 / m2) : 1.0f;
    for (int i = 1; i <= n; ++i)
        cp::sigY(i, 1) = detail::derived_sigma(f * cp::Y(i, p));
}

void lecture_fichier_instrm6() {
    const int p = cp::NPAT;
    std::string line;
    if (!header(line, "Error reading line 1"))
        return;
    cp::title_text = std::string(trim(line)).substr(0, 256);
    if (!header(line, "Error reading the \"Step\" parameter"))
        return;
    cp::ios = rt::read_fmt(line, "(16X,F8.3)", {scan_step});
    if (failed("Error reading the \"Step\" parameter") ||
        !header(line, "Error reading the \"2Theta_min\" parameter"))
        return;
    cp::ios = rt::read_fmt(line, "(F8.3)", {scan_start});
    if (failed("Error reading the \"2Theta_min\" parameter") ||
        !header(line, "Error reading the \"Monitor\" parameter"))
        return;
    float m1 = 0, m2 = 0;
    cp::ios = rt::read_fmt(line, "(2F8.3)", {m1, m2});
    if (failed("Error reading the \"Monitor\" parameter"))
        return;
    // Stays 1 when the second monitor is below 1, which also avoids dividing by zero. With
    // monitors 2000 and 1000 the factor is 2, and a count of 200 from one counter gets the
    // deviation √400 = 20.
    float f = 1.0f;
    if (m2 >= 1.0f)
        f = m1 / m2;
    else
        m2 = m1;
    int c = 0;
    bool ended = false;
    // The number of points is not known in advance, so records are read until the data end. The
    // bound keeps each block of ten within Max_Points.
    for (int l = 0; l < cp::Max_Points / 10; ++l) {
        const auto k = cp::tempo_X.all().subspan(static_cast<std::size_t>(c), 10);
        const auto y = cp::Y.column(p).subspan(static_cast<std::size_t>(c), 10);
        detail::skip_blank_lines(Unit);
        cp::ios = rt::read_fmt_unit(Unit, "(10(F2.0,F6.0))", rt::implied_loop(10, k, y));
        // Tested before failed, which would turn this normal end into an error.
        if (cp::ios < 0)
            break; // no end line: the data end with the file
        if (failed("Error reading the \"Monitor\" parameter"))
            return;
        // A first count of -1000 marks the end of the data. The marker record has already been
        // read into the arrays, but c is not advanced, so it is not counted.
        if (std::fabs(y[0] + 1000.0f) < 0.001f) {
            ended = true;
            break;
        }
        c += 10;
    }
    (void)ended;
    const int n = c - 10;
    if (n < 1) {
        detail::no_data(file_name());
        return;
    }
    cp::success_flag = 1;
    cp::raw_sigma(p) = true;
    cp::nombre_de_points(p) = n;
    counter_sigmas(n, p, f, 1.0E-6f, true);
    abscissae(n, p);
}

void lecture_fichier_instrm8() {
    const int p = cp::NPAT;
    std::string line;
    if (!header(line, "Error reading line 1"))
        return;
    cp::title_text = std::string(trim(line)).substr(0, 256);
    if (!header(line, "Error reading line 2") || !range_line(Range_Line))
        return;
    const int n = grid_count();
    cp::nombre_de_points(p) = n;
    if (!fits(n, p) || !two_points(n))
        return;
    // All the counts come first, then all the deviations, each as a free block of n numbers.
    if (!free_block(first(cp::Y.column(p), n), Range_Line) ||
        !free_block(first(cp::sigY.column(1), n), Range_Line))
        return;
    cp::success_flag = 1;
    cp::raw_sigma(p) = true;
    // Deviations of zero or less, or up to 1.0E-5, are replaced by 1.
    for (int i = 1; i <= n; ++i)
        cp::sigY(i, 1) = floor_one(cp::sigY(i, 1));
    abscissae(n, p);
}

void lecture_fichier_instrm11() {
    const int p = cp::NPAT;
    int kind = 1;
    // On the command line nobody can be asked, so type 1 is assumed. An answer of 0 from the hook
    // ends the reading before a line is consumed.
    if (!cp::command_line_mode) {
        kind = curvista_hooks::call("instrm11_data_type", instrm11_data_type);
        if (kind == 0) {
            cp::success_flag = 0;
            return;
        }
    }
    if (!skip_lines(4, "Error reading lines 1-4") || !range_line(Range_Line) ||
        !ascending("Curvista message: ", "Problem: ! THmin <= THmax !"))
        return;
    const int n = grid_count();
    cp::nombre_de_points(p) = n;
    // The first number of each pair is a counting time, kept in tempo_X, and the second the count.
    if (!fits(n, p) || !two_points(n) || !pair_block(n, p, "(5(F6.0,F10.0))", 5, Range_Line))
        return;
    cp::success_flag = 1;
    cp::raw_sigma(p) = true;
    if (kind == 1) {
        // A complete pass over the times comes first: the mean needs them all, and a zero time is
        // refused before any count has been rescaled.
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            if (cp::tempo_X(i) < 1.0E-6f) {
                detail::message(" ! Zero time at " + rt::write_fmt("(I5)", {i}) + "point !", "");
                cp::success_flag = 0;
                return;
            }
            sum += cp::tempo_X(i);
        }
        const float mean = static_cast<float>(sum / n);
        // Normalised counts T·C/t: their deviation is (T/t)·√C, not the root of T·C/t.
        for (int i = 1; i <= n; ++i) {
            const float ratio = mean / cp::tempo_X(i);
            // The raw count is copied because Y is overwritten before the deviation is computed.
            // With times 10 and 30 the mean is 20; a count of 100 in time 10 becomes 200 with
            // deviation 2 × 10 = 20, whereas √200 would be about 14.1.
            const float counts = cp::Y(i, p);
            cp::Y(i, p) = ratio * counts;
            cp::sigY(i, 1) = ratio * std::sqrt(std::fabs(counts));
        }
    } else {
        for (int i = 1; i <= n; ++i)
            cp::sigY(i, 1) = detail::derived_sigma(cp::Y(i, p));
    }
    abscissae(n, p);
}

void lecture_fichier_instrm14() {
    const int first_pattern = cp::NPAT;
    std::string line;
    if (!header(line, "Error reading line 1"))
        return;
    // b is the pattern being filled, j the number of banks seen and m the points in the current
    // bank. Starting one below NPAT makes the first bank land in the current pattern.
    int b = first_pattern - 1, j = 0, m = 0;
    bool ralf = false;
    // Called for a bank when it opens, with a count of 0, and again when it is complete, with its
    // final count.
    const auto set_up = [&](int bank, int count) {
        cp::nombre_de_points(bank) = count;
        cp::KS_format(bank) = 14;
        cp::raw_sigma(bank) = cp::sigma(bank) = true;
        cp::data_file(bank).format_number = cp::current_format;
        cp::data_file(bank).full_name = cp::data_file(bank).name = file_name();
        cp::data_file(bank).legend = " BANK: " + detail::int_text(bank);
    };
    for (;;) {
        // Read directly rather than through header, because here the end of the file is the normal
        // end of the data.
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios < 0)
            break;
        if (cp::ios > 0) {
            macros::gestion_des_erreurs(file_name(), line);
            return;
        }
        const std::string_view l = trim_left(line);
        if (l.empty() || l[0] == '!' || l[0] == '#')
            continue;
        if (l.substr(0, 4) == "BANK") {
            if (j > 0)
                set_up(b, m);
            // Checked before b advances, as set_up would otherwise index a pattern beyond
            // Max_Patterns.
            if (b + 1 > cp::Max_Patterns) {
                refuse("! Too many banks: increase Max_Patterns in \"curvista.set !",
                       "Curvista message: ", "");
                return;
            }
            ++b;
            ++j;
            m = 0;
            set_up(b, 0);
            // The word is found in any letter case, though BANK itself must be in capitals. One
            // bank line carrying it switches on the division by width for all the banks read.
            if (macros::u_case(l).find("RALF") != std::string::npos)
                ralf = true;
            continue;
        }
        if (j == 0)
            continue; // no bank to hold the point yet
        // Tested before the point is stored, so a full column is never written past its end.
        if (m == cp::Max_Points) {
            increase_maxpoints(m + 1);
            return;
        }
        float x = 0, y = 0, s = 0;
        // A line that does not give three numbers ends the data for the whole file, including any
        // banks after it; the points read so far are kept.
        if (rt::read_list(l, {x, y, s}) != 0)
            break;
        ++m;
        cp::X(m, b) = x;
        // Value and deviation are scaled by the same 1000, so their ratio is unchanged: 1.25 and
        // 0.02 become 1250 and 20.
        cp::Y(m, b) = 1000.0f * y;
        cp::sigY(m, b) = 1000.0f * s;
        cp::nombre_de_points(b) = m;
    }
    if (j == 0) {
        detail::no_data(file_name());
        return;
    }
    set_up(b, m);
    if (ralf) {
        // Each value is divided by the distance to the next abscissa: 8 between 100 and 104
        // becomes 2. The last point has no successor, so it is dropped from the count, and a bank
        // with one point or none ends up with 0.
        for (int bank = first_pattern; bank <= b; ++bank) {
            const int n = cp::nombre_de_points(bank);
            for (int i = 1; i < n; ++i) {
                const float width = cp::X(i + 1, bank) - cp::X(i, bank);
                if (std::fabs(width) < 1.0E-12f) {
                    refuse("! Problem with THmin, step & THmax !",
                           "Curvista message: ", "! Problem with THmin, step & THmax !");
                    return;
                }
                cp::Y(i, bank) /= width;
                cp::sigY(i, bank) /= width;
            }
            cp::nombre_de_points(bank) = n > 0 ? n - 1 : 0;
        }
    }
    // Moved to the last bank only after all the checks, so a refusal above leaves NPAT where it
    // was. Starting at pattern 3, four banks end at 6.
    cp::NPAT = first_pattern + j - 1;
    cp::nb_data_files = cp::NPAT;
    cp::data_tof = true;
    cp::data_2theta = cp::data_energy = false;
    cp::success_flag = 1;
}

} // namespace curvista_data_files
