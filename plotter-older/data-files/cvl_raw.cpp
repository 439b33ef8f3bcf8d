// Raw files of two-axis neutron diffractometers (4H9, XKD, T51/T71, 7M2) and of the ESRF
// multi-analyser instrument.
#include "plotter-older/data-files/cvl_raw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

namespace {

// The readers and their helpers share this unit's record position: a line taken by next_line is
// gone for the reads after it unless the unit is rewound or the file opened again.
constexpr int Unit = 1;

std::string file_name() {
    return std::string(trim(cp::data_file_name));
}

// Shows text, logs log and lowers success_flag. It does not stop the reader, so the caller must
// return by itself after the call. An empty title gives the usual one with the file name.
void refuse(std::string_view text, std::string_view log, std::string_view title = {}) {
    detail::message(text, title.empty() ? "Curvista message: " + file_name() : std::string(title));
    detail::log_line(log);
    cp::success_flag = 0;
}

// A line for the error handler; false at the end (ios < 0) or on an error (shown).
bool next_line(std::string &line, std::string_view message) {
    // The status stays in cp::ios after the return, so a loop that stops on false can still tell
    // the end of the file (negative) from a failed read (positive).
    cp::ios = rt::read_record(Unit, line);
    if (cp::ios > 0)
        macros::gestion_des_erreurs(file_name(), message);
    return cp::ios == 0;
}

bool skip_lines(int n, std::string_view message) {
    std::string line;
    for (int i = 0; i < n; ++i)
        if (!next_line(line, message)) {
            // next_line is silent at the end of the file, which is normal after data but not
            // inside a header. The end code is therefore replaced by an error code and shown here.
            if (cp::ios < 0) {
                cp::ios = rt::IOSTAT_OPTION_CONFLICT;
                macros::gestion_des_erreurs(file_name(), message);
            }
            return false;
        }
    return true;
}

// Points beyond the store are not read: the message, and false.
bool room_for(int k) {
    // k is the count the store must hold, so callers ask with the new point included and before
    // they raise their own count. On false they leave their loop and keep the points already
    // stored.
    if (k <= cp::Max_Points)
        return true;
    increase_maxpoints(k);
    return false;
}

// A line of spaces and tabs holds no record; read as one it gave a point of zeros, or of the
// counts of the line before.
bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Without separate sigma arrays, or when the store has fewer sigma columns than p, the sigmas go
// to column 1: pattern 3 with two columns writes there, over what column 1 held.
int sigma_column(int p) {
    return cp::sigma_arrays && cp::sigY.extent2() >= p ? p : 1;
}

} // namespace

// Turns each record into one point of every analyser's pattern. The patterns are numbered from 1,
// whatever NPAT was on entry, and have the same angles.
void data_esrf_multi_analysers() {
    std::string line;
    if (!next_line(line, "Error reading \"ESRF multi analysers\" format ")) {
        cp::success_flag = 0;
        return;
    }
    int c = 0;
    macros::nombre_de_colonnes(line, c);
    // A record has six values besides the counts, four before them and two after, as the read
    // below lists them. A first line of 15 columns gives 9 analysers; one of 6 columns or fewer is
    // refused.
    const int analysers = c - 6;
    if (analysers < 1 || analysers > cp::Max_Patterns) {
        refuse("! Erroneous format !", "! Erroneous format !");
        return;
    }
    cp::NPAT = analysers;
    // The first line was read just to count its columns. After the rewind the loop meets it again
    // as a record, or passes it over if it opens with '#'.
    rt::rewind_unit(Unit);
    std::vector<float> y(static_cast<std::size_t>(analysers));
    int k = 0;
    while (next_line(line, "Error reading \"ESRF multi analysers\" format ")) {
        const std::string_view l = trim_left(line);
        // blank must be tested first: it is true for an empty line, where l[0] would not exist.
        if (blank(l) || l[0] == '#')
            continue;
        if (!room_for(k + 1))
            break;
        float x = 0, r = 0;
        int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
        cp::ios = rt::read_list(l, {x, i1, r, i2, std::span<float>(y), i3, i4});
        if (cp::ios != 0) {
            // A record that runs out of values gives the same negative status as the end of the
            // file. Made positive, it is reported as an error and not taken for the normal end of
            // the data.
            if (cp::ios < 0)
                cp::ios = rt::IOSTAT_OPTION_CONFLICT;
            macros::gestion_des_erreurs(file_name(),
                                        "Error reading \"ESRF multi analysers\" format ");
            return;
        }
        ++k;
        for (int j = 1; j <= analysers; ++j) {
            cp::X(k, j) = x;
            cp::Y(k, j) = y[static_cast<std::size_t>(j - 1)];
        }
    }
    if (cp::ios > 0)
        return;
    for (int j = 1; j <= analysers; ++j)
        cp::nombre_de_points(j) = k;
}

// Reads blocks of seven bank angles and 70 counts, one block giving one point to each of patterns
// 1 to 70. The store must already have 70 patterns, since Max_Patterns is not tested here, and
// NPAT is left as it was.
void read_xkd() {
    if (!skip_lines(7, " "))
        return;
    constexpr int Detectors = 70;
    float a[7], counts[Detectors];
    int k = 0;
    for (;;) {
        int step = 0;
        float r = 0;
        cp::ios = rt::read_list_unit(Unit, {step, r, std::span<float>(a, 7)});
        if (cp::ios < 0)
            break;
        if (cp::ios == 0 && a[0] > 360.0f) {
            refuse("! Erroneous format: 2THETA > 360. !",
                   "Problem: ! Erroneous format: 2THETA > 360. !", "Curvista message:");
            return;
        }
        // The counts are read only when the angles were, so cp::ios holds the first failure of the
        // two reads and the tests below serve both. A block cut short by the end of the file is
        // dropped, as k is not yet raised.
        if (cp::ios == 0)
            cp::ios = rt::read_list_unit(Unit, {std::span<float>(counts, Detectors)});
        if (cp::ios < 0)
            break;
        if (cp::ios > 0) {
            refuse("! Problem !", "Problem !");
            return;
        }
        if (!room_for(k + 1))
            break;
        ++k;
        for (int b = 0; b < 7; ++b)
            for (int j = 0; j < 10; ++j) {
                // A bank is ten detectors 2 degrees apart, starting at the bank's angle. For b = 2
                // and j = 3, d is 24 and its angle is a[2] + 6.
                const int d = 10 * b + j + 1;
                cp::X(k, d) = a[b] + 2.0f * static_cast<float>(j);
                cp::Y(k, d) = counts[d - 1];
            }
    }
    for (int d = 1; d <= Detectors; ++d)
        cp::nombre_de_points(d) = k;
}

// Stores the counts first, then uses their number to tell which header line holds the start angle,
// and computes the angles last.
void data_t51_t71() {
    const int p = cp::NPAT;
    std::string line;
    if (!next_line(line, " ")) {
        cp::success_flag = 0;
        return;
    }
    cp::title_text = std::string(
        trim(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 132))));
    if (!skip_lines(6, " "))
        return;
    int n = 0;
    while (next_line(line, " ")) {
        if (blank(line))
            continue;
        // A line that is not blank adds eight points whatever it holds, so room is asked for the
        // whole line and n stays a multiple of eight.
        if (!room_for(n + 8))
            break;
        int number = 0;
        float v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        rt::read_fmt(line, "(I3,8F9.0)", {number, std::span<float>(v, 8)});
        for (int j = 0; j < 8; ++j)
            cp::Y(++n, p) = v[j];
    }
    if (cp::ios > 0)
        return;
    // start is in hundredths of scan_start's unit. If no header value replaces it, the factor 0.01
    // below brings back the scan_start set before the call.
    float start = scan_start * 100.0f;
    // The header has been passed by the time n is known, so the file is opened again to reach the
    // line with the start. For other values of n, both scan_step and scan_start stay as they were
    // on entry.
    if ((n == 400 || n == 800) && detail::reopen_past(Unit, file_name(), n == 400 ? 7 : 6, " ") &&
        next_line(line, " ")) {
        if (n == 400) {
            scan_step = 0.2f;
            float v = 0;
            // The field is columns 19 to 25, and the min keeps substr from throwing on a shorter
            // line. A value of 22957 gives start = 22957 + 343 - 22300 = 1000, so scan_start
            // becomes 10.
            if (rt::read_list(
                    std::string_view(line).substr(std::min<std::size_t>(18, line.size()), 7),
                    {v}) == 0)
                start = v + 343.0f - 22300.0f;
        } else {
            scan_step = 0.1f;
            const std::size_t at = line.find("DETEC. MOVE");
            float v = 0;
            // The key has 11 characters, so at + 12 also passes the one after it. The length is
            // tested first because substr throws when it starts beyond the line's end.
            if (at != std::string::npos && at + 12 < line.size() &&
                rt::read_list(std::string_view(line).substr(at + 12, 8), {v}) == 0)
                start = v;
        }
    }
    rt::close_unit(Unit);
    scan_start = 0.01f * start;
    cp::nombre_de_points(p) = n;
    const int s = sigma_column(p);
    for (int i = 1; i <= n; ++i) {
        cp::X(i, p) = scan_start + static_cast<float>(i - 1) * scan_step;
        cp::sigY(i, s) = detail::derived_sigma(cp::Y(i, p));
    }
    cp::success_flag = 1;
}

void read_7m2() {
    const int p = cp::NPAT;
    std::string line;
    for (;;) {
        cp::ios = rt::read_record(Unit, line);
        // The end of the file is refused here as an error is: without a FILE line there is no scan
        // to read.
        if (cp::ios != 0) {
            refuse("=> Erroneous format !", "Erroneous format !", "Curvista message: 7M2 data");
            return;
        }
        if (line.rfind("FILE", 0) == 0)
            break;
    }
    if (!skip_lines(6, " "))
        return;
    const int s = sigma_column(p);
    int n = 0;
    while (next_line(line, "! Problem !")) {
        if (blank(line))
            continue;
        float x = 0, y = 0;
        int a = 0, b = 0, c = 0;
        if (rt::read_list(line, {x, a, b, c, y}) > 0) {
            refuse("! Problem !", "! Problem !");
            return;
        }
        if (!room_for(n + 1))
            break;
        ++n;
        // The file's angle is in hundredths: 1250 becomes 12.5.
        cp::X(n, p) = 0.01f * x;
        cp::Y(n, p) = y;
        cp::sigY(n, s) = detail::derived_sigma(y);
    }
    if (cp::ios > 0)
        return;
    cp::nombre_de_points(p) = n;
    if (n >= 1) {
        scan_start = cp::X(1, p);
        scan_end = cp::X(n, p);
        // The mean step, from the first and last angles: three points from 10 to 10.2 give 0.1. A
        // single point has no interval, and 0 avoids a division by zero.
        scan_step = n > 1 ? (scan_end - scan_start) / static_cast<float>(n - 1) : 0.0f;
    }
}

// n is an output, the number of detectors, known from the fifth header line. Patterns 1 to n are
// filled; a return before that line leaves the caller's value in n.
void read_4h9(int &n) {
    static const char *const messages[] = {" line #1",
                                           " line #2",
                                           " line #3",
                                           " line #4: detectors efficiency",
                                           " line #5: detectors shift",
                                           " line #6: alpha1 divergency",
                                           " line #7: monitor",
                                           " line #8: omega",
                                           " line #9: sample temperature",
                                           " line #10: sample owner",
                                           " line #11: separator",
                                           " line 12: 2Theta_#1"};
    std::string line;
    std::vector<float> shift(50, 0.0f);
    for (int l = 1; l <= 12; ++l) {
        if (!next_line(line, messages[l - 1])) {
            if (cp::ios < 0) {
                cp::ios = rt::IOSTAT_OPTION_CONFLICT;
                macros::gestion_des_erreurs(file_name(), messages[l - 1]);
            }
            return;
        }
        if (line.size() > 400)
            line.resize(400);
        if (l == 2) {
            const std::size_t at = line.find("lambda :");
            if (at != std::string::npos) {
                const std::size_t colon = line.find(':');
                float w = cp::wave[0];
                if (rt::read_list(std::string_view(line).substr(colon + 1), {w}) == 0)
                    cp::wave[0] = w;
            }
        } else if (l == 5) {
            // The number of detectors is found by trial: if 50 shifts can be read there are 50,
            // otherwise 20 are assumed and the line is read again for that many.
            n = rt::read_list(line, {std::span<float>(shift)}) == 0 ? 50 : 20;
            if (n == 20)
                rt::read_list(line, {std::span<float>(shift.data(), 20)});
        }
    }
    if (n > cp::Max_Patterns) {
        refuse("! Erroneous format !", "! Erroneous format !");
        return;
    }
    std::vector<float> counts(static_cast<std::size_t>(n));
    int k = 0;
    while (next_line(line, " ")) {
        if (blank(line))
            continue;
        float two_theta = 0, extra = 0;
        // extra takes a value that may follow the counts. A line without it ends the read with a
        // negative status, which is accepted; a positive one refuses the file.
        if (rt::read_list(line, {two_theta, std::span<float>(counts), extra}) > 0) {
            refuse("! Problem !", "! Problem !");
            return;
        }
        if (!room_for(k + 1))
            break;
        ++k;
        for (int j = 1; j <= n; ++j) {
            // The shift is a detector's own offset from the line's angle: at 30 with a shift of
            // 2.5 the point is placed at 27.5.
            cp::X(k, j) = two_theta - shift[static_cast<std::size_t>(j - 1)];
            cp::Y(k, j) = counts[static_cast<std::size_t>(j - 1)];
        }
    }
    if (cp::ios > 0)
        return;
    // The last data line is read but not counted.
    for (int j = 1; j <= n; ++j)
        cp::nombre_de_points(j) = std::max(k - 1, 0);
}

namespace {

// The lines of the 7M5 file and the next one to read.
struct Lines_7m5 {
    std::vector<std::string> lines;
    // Moved by next() alone. The counting pass of read_7m5 goes through lines by index, so the
    // second pass still starts from the first line.
    std::size_t at = 0;
    bool next(std::string &line) {
        if (at >= lines.size())
            return false;
        line = lines[at++];
        return true;
    }
};

void erroneous_7m5() {
    refuse("=> Erroneous format !", "Erroneous format !", "Curvista message: 7M5 data");
}

// The free integer of a line; false when there is none.
bool count_of(const std::string &line, int &n) {
    // The blank test is needed because a list read of an empty field succeeds and keeps the old
    // value, which would pass for a count.
    return !trim(line).empty() && rt::read_list(line, {n}) == 0;
}

// One scan of n points into pattern p: Q (type 0), 2theta (1) or omega (2) scans.
void read_7m5_scan(Lines_7m5 &in, int type, int n, int p) {
    const int s = sigma_column(p);
    std::vector<float> monitors;
    float q_first[3] = {}, q[3] = {};
    // The index of the Q component that is scanned, unknown (-1) until two points can be compared.
    int component = -1, i = 0;
    std::string line;
    while (i < n && in.next(line)) {
        // A line of blanks holds no point: read in the fixed fields it gave a monitor of 0 (a
        // refused Q scan), and in the others a line of no counts (a refused scan).
        if (blank(line))
            continue;
        float mon = 0, counts = 0, x = 0;
        if (type == 0) {
            if (rt::read_fmt(line, "(3f7.3,f6.0,f7.0)", {q[0], q[1], q[2], mon, counts}) > 0) {
                refuse("! Problem !", "! Problem !");
                return;
            }
            // The monitor becomes a divisor in the scaling after the loop, so a value near zero is
            // refused here.
            if (mon < 0.01f) {
                refuse("! Problem with monitor value !", "! Problem with monitor value!");
                return;
            }
            if (i == 0) {
                std::copy(q, q + 3, q_first);
            } else if (i == 1) {
                // The first component that moved by more than 0.01 becomes the x axis. From (1, 0,
                // 2) to (1, 0.02, 2) it is the second, and X(1, p), stored as 0 for want of a
                // component, is then set from q_first.
                for (int c = 0; c < 3 && component < 0; ++c)
                    if (std::fabs(q[c] - q_first[c]) > 0.01f)
                        component = c;
                if (component < 0) {
                    refuse("! Problem with Q scan", "! Problem !");
                    return;
                }
                cp::X(1, p) = q_first[component];
            }
            x = component >= 0 ? q[component] : 0.0f;
        } else {
            // Integers, then the counts.
            std::vector<std::string> items;
            for (std::size_t b = 0, e; b < line.size(); b = e) {
                b = line.find_first_not_of(" \t,", b);
                if (b == std::string::npos)
                    break;
                e = std::min(line.find_first_of(" \t,", b), line.size());
                items.push_back(line.substr(b, e - b));
            }
            int first = 0;
            // Just the first and last items are used, so the number of columns between them is
            // free. Two are required, or one number would serve as both angle and counts.
            if (items.size() < 2 || rt::read_list(items.front(), {first}) != 0 ||
                rt::read_list(items.back(), {counts}) != 0) {
                refuse("! Problem !", "! Problem !");
                return;
            }
            x = 0.01f * static_cast<float>(first);
        }
        if (!room_for(i + 1))
            break;
        ++i;
        cp::X(i, p) = x;
        cp::Y(i, p) = counts;
        cp::sigY(i, s) = detail::derived_sigma(counts);
        monitors.push_back(mon);
    }
    // One point shows no component moving, so the legend below could not be chosen.
    if (type == 0 && i == 1) {
        refuse("! Problem with Q scan", "! Problem !");
        return;
    }
    // The points really stored, which may be fewer than the header's n if the lines end early or
    // the store is full.
    cp::nombre_de_points(p) = i;
    if (type == 0) {
        float mean = 0;
        for (float m : monitors)
            mean += m;
        mean /= static_cast<float>(std::max<std::size_t>(monitors.size(), 1));
        if (mean > 0)
            for (int k = 1; k <= i; ++k) {
                // Brings the points to the mean monitor: with monitors of 100 and 300 the mean is
                // 200, and the factors are 2 and 0.667. The sigmas come from the unscaled counts,
                // so they take the same factor.
                const float f = mean / monitors[static_cast<std::size_t>(k - 1)];
                cp::Y(k, p) *= f;
                cp::sigY(k, s) *= f;
            }
        const char *legends[3] = {" Qh (r.l.u.)", " Qk (r.l.u.)", " Ql (r.l.u.)"};
        cp::x_legend_text = legends[component];
        cp::x_space = 7;
        cp::data_2theta = false;
    } else if (type == 1) {
        cp::x_space = 1;
    } else {
        cp::x_legend_text = " Omega (deg.)";
        cp::x_space = 6;
        cp::data_2theta = false;
    }
    cp::success_flag = 1;
}

} // namespace

void read_7m5() {
    const std::string name = file_name();
    Lines_7m5 in;
    // The file from its first line: pass 1 counts the scans and their largest size.
    if (!detail::open_read(Unit, name)) {
        erroneous_7m5();
        return;
    }
    for (std::string line; (cp::ios = rt::read_record(Unit, line)) == 0;)
        in.lines.push_back(line);
    if (cp::ios > 0) {
        erroneous_7m5();
        return;
    }
    int scans = 0, largest = 0;
    for (std::size_t j = 0; j < in.lines.size(); ++j) {
        if (in.lines[j].rfind("FILE", 0) != 0)
            continue;
        int n = 0;
        // The number of points stands two lines below FILE. Checking it for every scan here
        // refuses a bad file before the store is rebuilt.
        if (j + 2 >= in.lines.size() || !count_of(in.lines[j + 2], n) || n < 0) {
            erroneous_7m5();
            return;
        }
        ++scans;
        largest = std::max(largest, n);
    }
    if (scans == 0) {
        erroneous_7m5();
        return;
    }
    const bool several = scans > 1;
    replace_last_pattern = several;
    if (several) {
        // The store must be rebuilt before any point is written, and its size comes from the first
        // pass. With several scans the patterns are numbered again from 1; a single scan goes into
        // the current pattern.
        detail::rebuild_store(2 * scans, 2 * largest);
        cp::NPAT = 0;
    }
    std::string line;
    for (int scan = 1; scan <= scans; ++scan) {
        // Up to the scan's FILE line.
        while (in.next(line) && line.rfind("FILE", 0) != 0)
            continue;
        int n = 0, type = -1;
        std::string skipped, kind, a, b, hkl_line;
        // The order of these calls is the layout of the lines after FILE, so none can be moved.
        // The type is the number after the first colon of its line, and read_7m5_scan handles 0 to
        // 2.
        if (!in.next(skipped) || !in.next(line) || !count_of(line, n) || !in.next(skipped) ||
            !in.next(kind) || kind.find(':') == std::string::npos ||
            rt::read_list(kind.substr(kind.find(':') + 1), {type}) != 0 || type < 0 || type > 2 ||
            !in.next(a) || !in.next(b) || !in.next(hkl_line)) {
            erroneous_7m5();
            return;
        }
        float v[4] = {}, h = 0, k = 0, l = 0;
        if (rt::read_list(hkl_line, {v[0], v[1], v[2], v[3], h, k, l}) != 0) {
            erroneous_7m5();
            return;
        }
        if (several) {
            ++cp::NPAT;
            cp::nb_data_files = cp::NPAT;
        }
        const int p = cp::NPAT;
        cp::data_file(p).format_number = cp::current_format;
        cp::data_file(p).name = cp::data_file(p).full_name = name;
        if (several)
            cp::data_file(p).legend = "#" + detail::int_text(p) + " (" +
                                      rt::write_fmt("(3i4)", {static_cast<int>(std::lround(h)),
                                                              static_cast<int>(std::lround(k)),
                                                              static_cast<int>(std::lround(l))}) +
                                      ")";
        if (p <= cp::sigma.size())
            cp::sigma(p) = true;
        read_7m5_scan(in, type, n, p);
        // read_7m5_scan reports through success_flag alone: refuse lowers it and a completed scan
        // sets it to 1. Scans stored before a refused one stay in the store.
        if (!cp::success_flag)
            return;
    }
    cp::selected_pattern = several ? 1 : cp::NPAT;
    cp::y_legend_text = "Neutrons count (a.u.)";
    cp::success_flag = 1;
}

} // namespace curvista_data_files
