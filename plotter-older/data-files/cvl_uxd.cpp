// Bruker scans: the Socabim .UXD file (one scan or every scan of the file) and the BAXS .DQL
// file.
#include "plotter-older/data-files/cvl_uxd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// Turns Bruker text exports into patterns in the shared store: abscissae, intensities, sigmas and
// limits per pattern number. The readers expect the file already open on this unit and step back
// over records they only peeked at. For a UXD file each scan passes through uxd_header, which
// fills the scan start, step and time, then uxd_block, which fills Y, and data_socabim then
// derives X, sigma and the limits. Failures travel through cp::success_flag and cp::ios, not
// exceptions. The normalisation works on scans already in the store, merges them into one file and
// can load that file in their place.
constexpr int Unit = 1;

std::string file_name() {
    return std::string(trim(cp::data_file_name));
}

// A pure prefix test: "_2THETA" also matches "_2THETACOUNTS", so a caller must exclude the longer
// keywords or test them first. A line shorter than the key does not match.
bool starts(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

// Only flags and reports the failure; the caller still has to return or leave its loop.
void erroneous_format() {
    cp::success_flag = 0;
    detail::message("! Erroneous format !", "Curvista message: " + file_name());
    detail::log_line("! Erroneous format !");
}

// Without a sigma column for p, column 1 serves in its place. Several scans then overwrite one
// another's sigmas there, and the column holds those of the last one read.
int sigma_column(int p) {
    return cp::sigma_arrays && cp::sigY.extent2() >= p ? p : 1;
}

// A header value: the text after the first "="; an empty or unreadable one keeps v. A real
// with a decimal comma ("_START=10,5", a European locale's export) is that number, not 10.
template <class T> void header_value(std::string_view line, T &v) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    std::string text(line.substr(eq + 1));
    if constexpr (std::is_floating_point_v<T>)
        text = rt::decimal_point_real(text);
    // The value is read into a copy, so a failed read cannot leave v half changed. Callers rely on
    // this to keep a previous or default value.
    T read = v;
    if (rt::read_list(text, {read}) == 0)
        v = read;
}

// Gives an empty string both for a missing "=" and for nothing after it; callers take that as "not
// given" and keep the old text.
std::string header_text(std::string_view line) {
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(trim(line.substr(eq + 1)));
}

// None is only the starting value: uxd_header returns true only once a data keyword has set Counts
// or Cps. Cps values are already divided by the step time, which decides how data_socabim derives
// intensity and sigma.
enum class Data { None, Counts, Cps };

// Passed from uxd_header to uxd_block for one scan. With x_column each line starts with an angle,
// which is skipped: X is computed from the scan's start and step in either case.
struct Scan_Layout {
    Data data = Data::None;
    bool x_column = false;
};

// The header of one scan up to its data keyword: false when the reader is to stop (the
// failure shown, or, with end_quietly, the end of the file before any line of a new scan).
bool uxd_header(int p, float &step_time, Scan_Layout &layout, bool end_quietly) {
    std::string line;
    bool any = false;
    // A header without "_START" (as other programs export a 2theta scan) starts at its
    // "_2THETA", the start the library and kstr read; a scan of another drive does not.
    bool start_given = false, other_drive = false;
    std::optional<float> two_theta;
    // With "_2THETA=10" and no "_START", the scan starts at 10; with "_START=5" as well, it starts
    // at 5. The choice waits for the data keyword because the header lines may come in any order.
    const auto header_end = [&] {
        if (!start_given && two_theta && !other_drive)
            scan_start = *two_theta;
    };
    for (;;) {
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios != 0) {
            // A negative ios is the end of the file. Blank lines do not set any, so a file that
            // ends in blank lines after its last scan still ends quietly, while one cut inside a
            // header is reported.
            if (cp::ios < 0 && end_quietly && !any)
                return false;
            erroneous_format();
            return false;
        }
        if (line.size() > 512)
            line.resize(512);
        // A line of spaces and tabs holds no counts: read as counts it ended the scan there.
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        any = true;
        const std::string_view l = line;
        if (starts(l, "_DRIVE")) {
            std::string drive = header_text(l);
            if (const std::size_t eq = l.find('='); eq != std::string_view::npos)
                rt::read_list(l.substr(eq + 1), {drive});
            drive = std::string(trim(drive));
            // Apostrophes that are still around the name are removed, because the comparisons
            // below use the bare word.
            if (!drive.empty() && drive.front() == '\'')
                drive.erase(0, 1);
            if (!drive.empty() && drive.back() == '\'')
                drive.pop_back();
            if (drive == "COUPLED") {
                cp::x_legend_text = cp::legend_2theta;
                cp::x_space = 1;
                cp::data_2theta = true;
            } else if (drive == "PHI" || drive == "OMEGA") {
                other_drive = true;
                cp::x_legend_text = drive == "PHI" ? cp::legend_phi : cp::legend_omega;
                cp::x_space = drive == "PHI" ? 8 : 6;
                cp::data_2theta = false;
                cp::scan_axis_data = true;
            }
        } else if (starts(l, "_DATEMEASURED")) {
            if (const std::string v = header_text(l); !v.empty())
                date_measured = v;
        } else if (starts(l, "_SAMPLE=")) {
            if (const std::string v = header_text(l); !v.empty())
                cp::title_text = v;
        } else if (starts(l, "_START")) {
            // Set by the keyword itself, even if its value cannot be read, so "_2THETA" does not
            // take over in that case.
            start_given = true;
            header_value(l, scan_start);
        } else if (starts(l, "_2THETA") && !starts(l, "_2THETACOUNTS") &&
                   !starts(l, "_2THETACPS")) {
            // header_value leaves its argument alone when there is nothing to read, so NaN
            // surviving the call means that no angle was given.
            float v = std::numeric_limits<float>::quiet_NaN();
            header_value(l, v);
            if (!std::isnan(v))
                two_theta = v;
        } else if (starts(l, "_STEPSIZE")) {
            header_value(l, scan_step);
            cp::step_size(p) = scan_step;
        } else if (starts(l, "_STEPTIME")) {
            header_value(l, step_time);
            cp::Moniteur(p) = step_time;
        } else if (starts(l, "_STEPCOUNT")) {
            // This count is provisional: data_socabim replaces it with the number of values
            // actually read. Starting from the present count keeps it when the keyword has no
            // readable value.
            int n = cp::nombre_de_points(p);
            header_value(l, n);
            if (n > cp::Max_Points) {
                // The stored count is held within the store before increase_maxpoints is called
                // with the larger count of the file. The scan is not read on this pass.
                cp::nombre_de_points(p) = cp::Max_Points;
                increase_maxpoints(n);
                return false;
            }
            cp::nombre_de_points(p) = n;
        } else if (starts(l, "_WL1")) {
            header_value(l, cp::wave[0]);
            cp::longueur_d_onde(p) = cp::wave[0];
        } else if (starts(l, "_WL2")) {
            header_value(l, cp::wave[1]);
        } else if (starts(l, "_WLRATIO")) {
            header_value(l, cp::wave[2]);
        } else if (starts(l, "_TEMPERATURE")) {
            header_value(l, cp::temperature(p));
        } else if (starts(l, "_COUNTS") || starts(l, "_CPS") || starts(l, "_2THETACOUNTS") ||
                   starts(l, "_2THETACPS")) {
            // The data keyword ends the header. The two "_2THETA..." keywords get this far only
            // because the "_2THETA" branch above excludes them.
            layout.data =
                starts(l, "_COUNTS") || starts(l, "_2THETACOUNTS") ? Data::Counts : Data::Cps;
            layout.x_column = starts(l, "_2THETA");
            header_end();
            // l is a view of line, so everything needed from the keyword is taken before the next
            // read_record overwrites that buffer. For "_COUNTS=..." the next line that is not
            // blank is consumed here, and uxd_block starts on the record after it.
            if (!starts(l, "_CPS") && l.find('=') != std::string_view::npos) {
                // The keyword's own value line comes before the data.
                do {
                    cp::ios = rt::read_record(Unit, line);
                    if (cp::ios != 0) {
                        erroneous_format();
                        return false;
                    }
                } while (trim(line).empty());
            }
            return true;
        }
    }
}

// Whether the next line that is not blank holds counts (and an angle before them): a line
// that does not read after counts ends the scan only where none follow it (a first line that
// does not read makes no scan of no points). A line of another kind (the
// next scan's ";" or keywords) is stepped back over for the next scan's header.
bool counts_follow(char separator, bool x_column) {
    // On true the line tested stays consumed, which does no harm because the caller then refuses
    // the file. At the end of the file nothing is stepped back.
    std::string line;
    do
        if (rt::read_record(Unit, line) != 0)
            return false;
    while (line.find_first_not_of(" \t") == std::string::npos);
    // Blanks, tabs and a carriage return always split fields, whatever the separator of the block,
    // so the end of a line does not spoil its last number.
    std::string delimiters = " \t\r";
    if (separator != 0)
        delimiters += separator;
    std::size_t values = 0;
    bool numbers = line[0] != ';';
    for (std::size_t b = 0, e = 0; numbers; b = e) {
        b = line.find_first_not_of(delimiters, b);
        if (b == std::string::npos)
            break;
        e = std::min(line.find_first_of(delimiters, b), line.size());
        float v = 0.0f;
        numbers = rt::read_list(std::string_view(line).substr(b, e - b), {v}) == 0;
        ++values;
    }
    // With an angle column a lone number is only an angle: at least two values are needed for the
    // line to count as data, otherwise one is enough.
    if (numbers && values > (x_column ? 1u : 0u))
        return true;
    rt::backspace_unit(Unit);
    return false;
}

// A line among the counts that does not read: the file is refused at it, not cut there.
void refuse_damaged_line(const std::string &at_line) {
    // The record itself was read without error, so ios is set by hand to a bad value before the
    // error is reported.
    cp::ios = rt::IOSTAT_BAD_VALUE;
    macros::gestion_des_erreurs(file_name(), at_line);
    cp::success_flag = 0;
}

// The data block of one scan into Y(1..m, p); false when the reader is to stop. In mode
// "single" a ";" line means the file has further scans.
bool uxd_block(int p, const Scan_Layout &layout, bool multi, int &m) {
    m = 0;
    std::string line;
    cp::ios = rt::read_record(Unit, line);
    if (cp::ios != 0) {
        if (cp::ios > 0)
            macros::gestion_des_erreurs(file_name(), " ");
        else
            erroneous_format();
        return false;
    }
    // The separator is chosen once, from the first data line, and holds for the whole block. Tab
    // wins over ";" and ";" over ",", so a line with tabs and commas is split at the tabs. Zero
    // means columns separated by blanks.
    char separator = 0;
    if (line.find('\t') != std::string::npos)
        separator = '\t';
    else if (line.find(';') != std::string::npos)
        separator = ';';
    else if (line.find(',') != std::string::npos)
        separator = ',';
    if (separator == 0 && trim(line).empty()) {
        cp::success_flag = 0;
        return false;
    }
    // The first line was read only to find the separator; stepping back lets the loop read it
    // again as data.
    rt::backspace_unit(Unit);

    // n counts the records of this block, blank ones included, so the number in an error message
    // is relative to the first data line and not to the top of the file.
    for (int n = 1;; ++n) {
        const std::string at_line = " Error at line #: " + rt::write_fmt("(I6)", {n});
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios > 0) {
            macros::gestion_des_erreurs(file_name(), at_line);
            break;
        }
        if (cp::ios < 0)
            break;
        if (line.size() > 512)
            line.resize(512);
        // A line of spaces and tabs holds no counts: read as counts it ended the scan there.
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // The ";" line is consumed: in a multiple read the next header starts with the record
        // after it.
        if (line[0] == ';') {
            if (!multi)
                detail::message(
                    " ! Only the first scan of this multiple scan file can be displayed  !",
                    "Curvista message: " + file_name());
            break;
        }
        if (separator == 0) {
            int k = 0;
            macros::nombre_de_colonnes(line, k);
            // k becomes the number of intensities on the line, which are read in one go. With m =
            // 16 and 8 values they fill Y(17..24, p), and m moves to 24 only once the whole line
            // has read, so a line that fails adds no points.
            if (layout.x_column)
                --k;
            if (k <= 0) {
                cp::success_flag = 0;
                return false;
            }
            // Lines that do not fit the store are not counted.
            if (m + k > cp::Max_Points) {
                increase_maxpoints(cp::Max_Points);
                break;
            }
            float x = 0.0f;
            auto y =
                cp::Y.column(p).subspan(static_cast<std::size_t>(m), static_cast<std::size_t>(k));
            const int st = layout.x_column ? rt::read_list(line, {x, y}) : rt::read_list(line, {y});
            if (st != 0) {
                // A line that does not read has two meanings: with more counts after it the file
                // is damaged and is refused, otherwise it marks the end of the scan. With no point
                // yet, the test is skipped and the block ends empty.
                if (m > 0 && counts_follow(separator, layout.x_column)) {
                    refuse_damaged_line(at_line);
                    return false;
                }
                break;
            }
            m += k;
            continue;
        }
        // Blanks and tabs after the last value, and a separator there (a spreadsheet's
        // export ends its rows so), open no field: the line's values are those before them.
        std::string_view rest = line;
        while (!rest.empty() &&
               (rest.back() == ' ' || rest.back() == '\t' || rest.back() == separator))
            rest.remove_suffix(1);
        // Cuts the angle off: "10.0,5,7," has lost its last comma above, becomes "5,7" here and
        // gives two intensities.
        if (layout.x_column) {
            const std::size_t s = rest.find(separator);
            rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
        }
        bool stop = false;
        for (;;) {
            const std::size_t s = rest.find(separator);
            const std::string_view field = rest.substr(0, s);
            // Tested before each value, since m is raised and used as an index in the same
            // statement below.
            if (m + 1 > cp::Max_Points) {
                increase_maxpoints(cp::Max_Points);
                stop = true;
                break;
            }
            float v = 0.0f;
            if (rt::read_list(field, {v}) != 0) {
                if (m > 0 && counts_follow(separator, layout.x_column)) {
                    refuse_damaged_line(at_line);
                    return false;
                }
                stop = true;
                break;
            }
            // Values are stored one at a time, so those before an unreadable field on the same
            // line stay counted, unlike in the blank-separated case.
            cp::Y(++m, p) = v;
            // No further separator means that this field was the last one; substr with npos above
            // had already taken the whole rest.
            if (s == std::string_view::npos)
                break;
            rest = rest.substr(s + 1);
        }
        if (stop)
            break;
    }
    // Data whose first line gives no intensity are no scan of no points.
    if (m == 0 && cp::success_flag && (!multi || p == 1)) {
        // Applies to a single read and to the first scan of a multiple one. A later scan without
        // points returns true and the reading goes on.
        erroneous_format();
        return false;
    }
    return true;
}

} // namespace

// In "multi" mode the patterns are refilled from number 1 until the file ends, one per scan; any
// other mode reads one scan into the current pattern. The loop must be left by break, not return,
// so that cp::uxd_reading is lowered again at the end.
void data_socabim(std::string_view mode) {
    const bool multi = mode.substr(0, 5) == "multi";
    // Each file has its own step time: one without "_STEPTIME" is not divided by another's.
    float t = 0.0f;
    bool unit_asked = false;
    // Nor has one without "_DATEMEASURED" the date of another: its normalised file wrote it.
    date_measured.clear();
    cp::uxd_reading = true;
    int p = cp::NPAT;
    if (multi)
        cp::NPAT = 0;
    for (;;) {
        if (multi) {
            std::string peek;
            if (rt::read_record(Unit, peek) != 0)
                break;
            rt::backspace_unit(Unit);
            // The number of scans stops one short of the limit: with Max_Patterns = 100 at most 99
            // are read, and the rest of the file is left with a warning.
            if (cp::NPAT + 1 == cp::Max_Patterns) {
                const std::string text =
                    "!! Max_Patterns = " + rt::write_fmt("(I3)", {cp::Max_Patterns}) +
                    " in Curvista.set !!";
                detail::message(text, "Curvista warning:");
                if (cp::write_log)
                    detail::log_line("WARNING: " + text);
                break;
            }
            p = ++cp::NPAT;
        }
        Scan_Layout layout;
        // t is kept from scan to scan within the file, so a later scan without "_STEPTIME" uses
        // the time of the one before. On failure NPAT steps back, so the pattern just opened is
        // not counted.
        if (!uxd_header(p, t, layout, multi && p > 1)) {
            if (multi)
                --cp::NPAT;
            break;
        }
        // Asked once per file, after the first header and before any data are converted, so all
        // its scans share one unit. Command modes and a unit already given skip the dialog, and an
        // answer of 0 abandons the read.
        if (!unit_asked && !cp::command_line_mode && !cp::command_file_mode &&
            !cp::data_cps_given) {
            unit_asked = true;
            std::string shown, dir;
            macros::get_name_directory(file_name(), shown, dir);
            if (dialog_box_cps(shown + " !") == 0) {
                cp::success_flag = 0;
                break;
            }
        }
        // With cps wanted, t is a divisor for both kinds of data: for the sigma even when the
        // intensities are already in cps.
        if (cp::data_cps && t < 1.0E-6f) {
            detail::message(" \"STEP_TIME\" item not defined in the .UXD file !",
                            "Curvista message: ");
            cp::success_flag = 0;
            rt::close_unit(Unit);
            break;
        }
        int m = 0;
        const bool go_on = uxd_block(p, layout, multi, m);
        if (!go_on && m == 0) {
            if (multi && cp::success_flag)
                --cp::NPAT;
            break;
        }
        // A scan refused part way, with m above 0, still gets its abscissae, sigmas and limits
        // below; the flag then keeps the failure and ends the loop.
        const int kept = cp::success_flag;
        cp::nombre_de_points(p) = m;
        const int s = sigma_column(p);
        constexpr float big = std::numeric_limits<float>::max();
        cp::Xmin(p) = cp::Ymin(p) = big;
        cp::Xmax(p) = cp::Ymax(p) = -big;
        for (int i = 1; i <= m; ++i) {
            // Computed from the index and not by adding steps, so rounding does not build up:
            // start 10, step 0.02 gives 10.04 at i = 3.
            cp::X(i, p) = scan_start + static_cast<float>(i - 1) * scan_step;
            float &y = cp::Y(i, p);
            float &sy = cp::sigY(i, s);
            // The sigma always comes from the raw counts, so the order of steps matters. For 400
            // counts in 4 s: counts shown as cps give y = 100 and sigma 20/4 = 5; cps data of 100
            // give sqrt(4*100)/4 = 5 too; cps data turned into counts give y = 400 and sigma 20.
            if (layout.data == Data::Counts) {
                // The sigma of C/t is sqrt(C)/t.
                sy = std::sqrt(std::fabs(y));
                if (cp::data_cps) {
                    y /= t;
                    sy /= t;
                }
            } else if (cp::data_cps) {
                sy = std::sqrt(std::fabs(t * y)) / t;
            } else {
                y *= t;
                sy = std::sqrt(std::fabs(y));
            }
            // A zero count would have sigma 0 and so an infinite weight; it gets 1. A NaN sigma is
            // left as it is, to stay visible.
            if (!(sy > 1.0E-5f) && !std::isnan(sy))
                sy = 1.0f;
            cp::Xmin(p) = std::min(cp::Xmin(p), cp::X(i, p));
            cp::Xmax(p) = std::max(cp::Xmax(p), cp::X(i, p));
            cp::Ymin(p) = std::min(cp::Ymin(p), y);
            cp::Ymax(p) = std::max(cp::Ymax(p), y);
        }
        cp::success_flag = kept;
        if (!multi || !go_on || !kept)
            break;
    }
    cp::uxd_reading = false;
}

// Skips to "[Data]", picking up the wavelength on the way, then reads one point a line until the
// end of the file. The point count is set only at that end or when the store is full.
void data_baxs_dql() {
    const int p = cp::NPAT;
    std::string line;
    const auto next = [&] {
        if (rt::read_record(Unit, line) != 0)
            return false;
        if (line.size() > 256)
            line.resize(256);
        line = std::string(trim_left(line));
        return true;
    };
    for (;;) {
        if (!next()) {
            cp::success_flag = 0;
            return;
        }
        if (starts(line, "Alpha1="))
            header_value(line, cp::longueur_d_onde(p));
        else if (starts(line, "[Data]"))
            break;
    }
    // The record right after "[Data]" is read and dropped; the points start on the next one.
    if (!next()) {
        cp::success_flag = 0;
        return;
    }
    const int s = sigma_column(p);
    int k = 0;
    while (next()) {
        // The intensity is the text between the first and the last comma: "10.0,120," gives "120".
        // With a single comma, last - first - 1 wraps round to the largest size_t and substr takes
        // all that is left, so "10.0,120" gives "120" too.
        const std::size_t first = line.find(','), last = line.rfind(',');
        // Any line without a comma, a blank one included, fails the read.
        if (first == std::string::npos) {
            cp::success_flag = 0;
            return;
        }
        if (k + 1 > cp::Max_Points) {
            cp::nombre_de_points(p) = k;
            increase_maxpoints(cp::Max_Points);
            return;
        }
        ++k;
        rt::read_list(std::string_view(line).substr(0, first), {cp::X(k, p)});
        rt::read_list(std::string_view(line).substr(first + 1, last - first - 1), {cp::Y(k, p)});
        // A zero count gets the floor of the other readers, not an infinite weight.
        cp::sigY(k, s) = detail::derived_sigma(cp::Y(k, p));
    }
    cp::nombre_de_points(p) = k;
}

// Scales every scan to one common counting time, writes the merged points to a file beside the
// data and, except in "CMD" mode, loads that file. All scans are checked for a time before the
// window or the file is made, so a refusal leaves nothing behind.
void constant_time_normalization(std::string_view mode) {
    namespace seam = curvista_seam;
    const bool cmd = !mode.empty() && mode.substr(0, 3) == "CMD";
    const int format = cp::current_format;
    if (format != 56 && format != 58) {
        detail::message("This routine is adapted for multiscans data files !",
                        "Curvista message: constant time normalization");
        return;
    }
    const int scans = cp::NPAT;
    long total_points = 0;
    double weighted_time = 0.0;
    for (int i = 1; i <= scans; ++i) {
        // A scan without counting time cannot be brought to a common one.
        if (!(cp::Moniteur(i) > 0.0f)) {
            detail::message("! Scan #" + detail::int_text(i) +
                                " has no counting time: the data cannot be normalised !",
                            "Curvista message: constant time normalization");
            return;
        }
        total_points += cp::nombre_de_points(i);
        weighted_time += static_cast<double>(cp::Moniteur(i)) * cp::nombre_de_points(i);
    }
    if (total_points == 0)
        return;
    // The common time is the mean over points, not over scans: 100 points at 1 s and 300 at 3 s
    // give 1000/400 = 2.5 s. This keeps the total counting time unchanged.
    const float T = static_cast<float>(weighted_time / static_cast<double>(total_points));

    // The window number outlives the call, so the window of an earlier run is closed before a new
    // one takes its place.
    if (normalization_window != 0 && seam::window_exists(normalization_window))
        seam::destroy_window(normalization_window);
    normalization_window =
        seam::create_text_window(format == 56 ? " Constant time normalization of UXD data:  "
                                              : " Constant time normalization of XRDML data:  ",
                                 0.1f, 0.1f, 0.8f, 0.5f);
    const auto window = [](std::string_view text) {
        seam::text_window_line(normalization_window, text);
    };

    std::string shown, folder;
    macros::get_name_directory(file_name(), shown, folder);
    // Cut at the first dot, not the last: "a.b.uxd" gives "a_INSTRM10.dat".
    const std::string base = shown.substr(0, shown.find('.'));
    const std::string out_name = base + "_INSTRM10.dat";
    // Written beside the data file, where it is read back from.
    const std::string path = folder + out_name;
    constexpr int Out = 2;
    rt::Open_Options replace;
    replace.status = rt::Status::Replace;
    replace.action = rt::Action::Write;
    if (rt::open_unit(Out, path, replace) != 0) {
        detail::message("! Problem creating the " + path + " file !", "Curvista message:");
        return;
    }
    const auto put = [](std::string_view text) { rt::write_record(Out, text); };
    put("! file created from: " + base + (format == 56 ? ".uxd" : ".xrdml"));
    put("! ");
    put("! DATE:              " + std::string(trim(date_measured)));
    put("! SAMPLE:            " + std::string(trim(cp::title_text)));
    put("! DIFFRACTOMETER:    " + std::string(trim(cp::diffractometer(1))));
    rt::write_unit(Out, "(a,3(2x,f10.5))",
                   {"! WAVE (A):          ", cp::wave[0], cp::wave[1], cp::wave[2]});
    put("! ");
    put("!   Scan number       2Theta_min       2Theta_max             Step        time(sec)    "
        "npts      total_time (min)");
    window(" ");
    window("   Scan number       2Theta_min       2Theta_max             Step        time(sec)     "
           "npts      total_time (min)");
    window(" ");
    double total_time = 0.0;
    for (int i = 1; i <= scans; ++i) {
        const float minutes = cp::Moniteur(i) * static_cast<float>(cp::nombre_de_points(i)) / 60.0f;
        total_time += static_cast<double>(cp::Moniteur(i)) * cp::nombre_de_points(i);
        const std::string values = rt::write_fmt(
            "(i3,5x,4(2x,f15.5),i8,10x,f8.0)", {i, cp::Xmin(i), cp::Xmax(i), cp::step_size(i),
                                                cp::Moniteur(i), cp::nombre_de_points(i), minutes});
        put("!     #" + values);
        window("      #" + values);
    }
    const std::string summary[] = {
        "!",
        rt::write_fmt("(a,f15.5,a)",
                      {"! data are normalised to a constant acquisition time: ", T, " sec."}),
        rt::write_fmt("(a,i8)",
                      {"! total number of points     : ", static_cast<int>(total_points)}),
        rt::write_fmt("(a,f8.1)", {"! total counting time (hours): ",
                                   static_cast<float>(total_time / 3600.0)})};
    for (const std::string &l : summary) {
        put(l);
        // The window shows the same text with its "!" replaced by a blank, so each summary line
        // must start with that character.
        window(" " + l.substr(1));
    }
    put("!");
    put("!" + std::string(120, '-'));

    const auto n = static_cast<std::size_t>(total_points);
    std::vector<float> xs(n), ys(n), ss(n);
    std::size_t m = 0;
    for (int i = 1; i <= scans; ++i) {
        // With T = 2.5 s, a scan of 1 s has f = 2.5: 400 counts become 1000 and their sigma of 20
        // becomes 50. The sigma is scaled, not taken as the root of the scaled value, which would
        // understate it here.
        const float f = T / cp::Moniteur(i);
        for (int j = 1; j <= cp::nombre_de_points(i); ++j, ++m) {
            xs[m] = cp::X(j, i);
            ys[m] = cp::Y(j, i) * f;
            ss[m] = std::sqrt(std::fabs(cp::Y(j, i))) * f;
        }
    }
    const auto point = [&](float x, float y, float s) {
        rt::write_unit(Out, "(3(1x,f15.5))", {x, y, s});
    };
    // A single scan keeps its own order and no points are merged.
    if (scans == 1) {
        for (std::size_t k = 0; k < n; ++k)
            point(xs[k], ys[k], ss[k]);
    } else {
        std::vector<int> order(n);
        // The order holds indices from 1, hence the - 1 at each use. Sorting brings equal
        // abscissae of different scans together.
        lkrn_math_general::sort_r(xs, static_cast<int>(n), order);
        for (std::size_t k = 0; k < n;) {
            const std::size_t first = static_cast<std::size_t>(order[k] - 1);
            double sum_y = 0.0, sum_s2 = 0.0;
            std::size_t count = 0;
            while (k + count < n) {
                const std::size_t at = static_cast<std::size_t>(order[k + count] - 1);
                // Each point is compared with the first of its group, not with its neighbour, so a
                // run of close points cannot stretch a group. The first always passes against
                // itself, so count is at least 1 and k moves on.
                if (std::fabs(xs[at] - xs[first]) >= 1.0E-6f)
                    break;
                sum_y += ys[at];
                // Variances add, not sigmas: values 90 and 110 with sigmas 3 and 4 give a mean of
                // 100 and a sigma of sqrt(25)/2 = 2.5.
                sum_s2 += static_cast<double>(ss[at]) * ss[at];
                ++count;
            }
            // The sigma of the mean of k values is sqrt(sum of their variances)/k.
            point(xs[first], static_cast<float>(sum_y / static_cast<double>(count)),
                  static_cast<float>(std::sqrt(sum_s2) / static_cast<double>(count)));
            k += count;
        }
    }
    // Buffered output may fail only when it is flushed, so the file counts as written, and may be
    // read back, only after a good close.
    if (rt::close_unit(Out) != 0) {
        detail::message("! Problem writing the " + path + " file !", "Curvista message:");
        return;
    }
    if (cmd)
        return;
    detail::message(" >> The " + out_name + " file has been created. ", "Curvista message:");
    // The pattern and file counts are cleared before the new file is read through the ordinary
    // entry, so it replaces the scans it was made from. Menus and plot are refreshed only if that
    // read succeeds.
    cp::current_format = 1;
    cp::NPAT = 0;
    cp::nb_data_files = 0;
    cp::data_file_name = path;
    lecture_fichier();
    if (cp::success_flag) {
        seam::update_menus();
        seam::redraw();
    }
}

} // namespace curvista_data_files
