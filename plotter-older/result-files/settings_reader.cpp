/*
 * Loads the settings file into memory and has a row of small readers pick their sections out of it
 * by title and write the values to the store. Order matters in read_curvista_set: the one-flag
 * sections come before options, which can raise the same flags, and the sigma arrays are allocated
 * after both. The second half hands the same lines to the program and application readers and ends
 * with curvista.dir, whose folder, last file and format override what was set before. Loading
 * another settings file only changes the name and asks for a reset.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_settings {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace detail {

bool Settings_Lines::load(const std::string &file) {
    lines_.clear();
    if (!rt::file_exists(file))
        return false;
    const int unit = rt::free_unit(60, 99);
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, file, in) != 0)
        return false;
    for (std::string l; rt::read_record(unit, l) == 0;) {
        // With Windows line ends a blank line would still hold a carriage return, and options()
        // would not see its section end there.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (l.size() > 132)
            l.resize(132);
        lines_.push_back(std::move(l));
    }
    rt::close_unit(unit);
    return true;
}

int Settings_Lines::find(std::string_view title) const {
    // Titles are compared on 32 characters at most, anywhere in the line: "DETERMINATION OF
    // INTRINSIC PROFILE COMPONENTS" is searched as "determination of intrinsic profi". The cut may
    // leave a blank at the end, which the second trimming takes off. The first match wins, so a
    // title must not contain the words of another that stands further down.
    std::string key = macros::l_case(trim(title));
    if (key.size() > 32)
        key.resize(32);
    key = std::string(lkrn_text::trim_right(key));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string l = macros::l_case(trim_left(lines_[i]));
        // A value line such as "write_Y_negative_graduations=…" may hold a title's words.
        if (l.find(key) == std::string::npos || l.find('=') != std::string::npos)
            continue;
        // The search stops at a title that is commented out, so a later copy of the same title is
        // not reached.
        if (l[0] == '!' || l[0] == '#')
            return -1;
        return static_cast<int>(i + 1);
    }
    return -1;
}

bool Settings_Lines::line(int i, std::string &out) const {
    // find returns the size of the list when the title is the last line; this test turns that
    // index, and its -1, into a plain false.
    if (i < 0 || static_cast<std::size_t>(i) >= lines_.size())
        return false;
    out = lines_[static_cast<std::size_t>(i)];
    return true;
}

Settings_Lines &settings() {
    // One object serves the whole program: run_programs.cpp reads through the same function, so a
    // load here changes what its readers see.
    static Settings_Lines lines;
    return lines;
}

bool flag_of(std::string_view line) {
    // The first character after the blanks decides alone: "yes", "Y" and "10" are true, "true" and
    // "on" are false.
    const std::string_view t = trim_left(line);
    return !t.empty() && (t[0] == 'y' || t[0] == 'Y' || t[0] == '1');
}

} // namespace detail

namespace {

using detail::flag_of;
using detail::settings;

// The field count of a line, 0 when it is empty or does not read.
int fields(std::string_view line) {
    cp::success_flag = 1;
    int n = 0;
    macros::nombre_de_colonnes(line, n);
    return cp::success_flag == 0 ? 0 : n;
}

// The line after the title, or false when the section is absent.
bool section_line(std::string_view title, std::string &line, int *next = nullptr) {
    const int i = settings().find(title);
    if (next)
        *next = i + 1;
    return i >= 0 && settings().line(i, line);
}

// The flag is left as it is when the section is absent, so the caller sets its default first.
void flag_section(std::string_view title, bool &flag) {
    std::string l;
    if (section_line(title, l))
        flag = flag_of(l);
}

// The fields of a line split at blanks and commas. A list-directed read would end a name at
// its first "/", and every absolute path has one.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < line.size();) {
        p = line.find_first_not_of(" ,", p);
        if (p == std::string_view::npos)
            break;
        const std::size_t e = std::min(line.find_first_of(" ,", p), line.size());
        out.emplace_back(line.substr(p, e - p));
        p = e;
    }
    return out;
}

std::string lower_adjusted(std::string_view s) {
    return macros::l_case(trim(s));
}

// The value after the first "=" of a key line, unchanged when it does not read.
template <class... T> void value_after_equal(std::string_view line, T &...v) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    const std::string text(line.substr(eq + 1));
    if (trim(text).empty())
        return;
    // Values are read into copies and handed over together, so a failed read leaves the variables
    // as they were. "prf_tics=25,2" gives tics_shift 25 and tics_interval 2.
    std::tuple<T...> got{v...};
    if (std::apply([&](auto &...g) { return rt::read_list(text, {g...}); }, got) == 0)
        std::tie(v...) = got;
}

void window_placement() {
    float x = 0.1f, y = 0.1f, w = 0.8f, h = 0.8f;
    std::string l;
    if (section_line("MAIN WINDOW POSITION AND SIZE", l) && fields(l) == 4) {
        float a = 0, b = 0, c = 0, d = 0;
        if (rt::read_list(l, {a, b, c, d}) == 0) {
            x = a;
            y = b;
            w = c;
            h = d;
        }
    }
    // Position comes first because the size limits use it. With 0.5 0.1 0.8 0.8 the width exceeds
    // 1 - 0.5 and becomes 0.5, while the height 0.8 fits under 0.9. A position outside 0 to 0.8 is
    // not clamped but replaced by 0.1.
    if (x < 0.0f || x > 0.8f)
        x = 0.1f;
    if (y < 0.0f || y > 0.8f)
        y = 0.1f;
    if (w < 0.0f || w > 1.0f - x)
        w = 1.0f - x;
    if (h < 0.0f || h > 1.0f - y)
        h = 1.0f - y;
    cp::main_window_x = x;
    cp::main_window_y = y;
    cp::main_window_width = w;
    cp::main_window_height = h;
}

// Each scale is stored twice, as the current choice and as its set_ twin. The callers here pass
// exactly one true, which keeps the four flags exclusive.
void y_scale(bool linear, bool sqrt_scale, bool log_scale, bool q2) {
    cp::y_scale_linear = cp::set_y_scale_linear = linear;
    cp::y_scale_sqrt = cp::set_y_scale_sqrt = sqrt_scale;
    cp::y_scale_log = cp::set_y_scale_log = log_scale;
    cp::y_scale_q2 = cp::set_y_scale_q2 = q2;
}

void options() {
    // write_log, help_files and sigma_arrays are not reset here: the sections read earlier may
    // have raised them, and the lines below can raise but not clear them.
    cp::skip_exit_message = cp::pcr_history = cp::locked_cursor = cp::follow_tks_folder = false;
    cp::peak_search_write_d = false;
    cp::copy_new_to_pcr_box = true;
    cp::data_cps = cp::data_cps_given = false;
    y_scale(true, false, false, false);
    cp::command_file_extension = ".cmd";
    int i = settings().find("[OPTIONS]");
    if (i < 0)
        return;
    for (std::string raw; settings().line(i++, raw);) {
        // Blanks are taken out and case is dropped, so "Y_Scale = LOG" compares as "y_scale=log".
        // A line with nothing left ends the section.
        const std::string l = macros::remove_car(macros::l_case(raw), " ");
        if (l.empty())
            return;
        auto is = [&](std::string_view prefix) { return l.starts_with(prefix); };
        // A value has to start with y or 1 to count; "pcr_history=no" matches nothing and leaves
        // the reset value.
        auto yes = [&](std::string_view key) {
            const std::string k(key);
            return is(k + "=y") || is(k + "=1");
        };
        if (yes("write_log_file") || yes("log_file"))
            cp::write_log = true;
        if (yes("help_file"))
            cp::help_files = true;
        if (yes("sigma_arrays"))
            cp::sigma_arrays = true;
        if (yes("skip_exit_message"))
            cp::skip_exit_message = true;
        if (yes("pcr_history"))
            cp::pcr_history = true;
        if (yes("locked_cursor"))
            cp::locked_cursor = true;
        if (yes("follow_tks_folder"))
            cp::follow_tks_folder = true;
        if (yes("peak_search_write_d"))
            cp::peak_search_write_d = true;
        if (yes("peak_search_write_2t"))
            cp::peak_search_write_2t = true;
        if (is("copy_new_to_pcr_box=n") || is("copy_new_to_pcr_box=0"))
            cp::copy_new_to_pcr_box = false;
        if (yes("data_cps"))
            cp::data_cps = true;
        // Records that the key was present, whatever its value, so an explicit no can be told from
        // silence.
        if (is("data_cps="))
            cp::data_cps_given = true;
        if (is("max_write_filenames=") && l.size() > 20) {
            int n = 0;
            if (rt::read_list(l.substr(20), {n}) == 0)
                cp::max_write_filenames = n;
        }
        if (is("y_scale=lin"))
            y_scale(true, false, false, false);
        if (is("y_scale=sqrt"))
            y_scale(false, true, false, false);
        if (is("y_scale=log"))
            y_scale(false, false, true, false);
        if (is("y_scale=yq2"))
            y_scale(false, false, false, true);
        if (is("command_file_extension")) {
            if (const std::size_t eq = l.find('='); eq != std::string::npos) {
                // The text up to "!" is kept, a missing dot is put in front and the result is cut
                // at 16 characters: "cmf!note" becomes ".cmf". It is taken from l, so it is in
                // lower case.
                std::string ext = l.substr(eq + 1);
                ext = ext.substr(0, ext.find('!'));
                if (ext.empty() || ext[0] != '.')
                    ext = "." + ext;
                cp::command_file_extension = ext.substr(0, 16);
            }
        }
    }
}

void sigma_arrays() {
    // Must run after options(), which can still raise the flag. Without sigma arrays the second
    // dimension of sigY is 1 instead of Max_Patterns, so code that indexes it by pattern has to
    // test cp::sigma_arrays. Whatever the arrays held before is lost.
    cp::sigY.free();
    cp::sigma.free();
    cp::raw_sigma.free();
    cp::sigY.allocate(cp::Max_Points, cp::sigma_arrays ? cp::Max_Patterns : 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
}

void screen_resolution() {
    cp::screen_width = 1024.0f;
    cp::screen_height = 768.0f;
    int i = settings().find("SCREEN RESOLUTION");
    if (i < 0)
        return;
    std::string raw;
    for (int k = 0; k < 2 && settings().line(i + k, raw); ++k) {
        const std::string l = lower_adjusted(raw);
        if (l.starts_with("screen_width"))
            value_after_equal(l, cp::screen_width);
        else if (l.starts_with("screen_height"))
            value_after_equal(l, cp::screen_height);
    }
}

void shifts_and_offsets() {
    cp::x_shift_value = cp::y_shift_value = cp::x_offset_value = cp::y_offset_value = 0.0f;
    cp::offset_X.fill(0.0f);
    cp::offset_Y.fill(0.0f);
    cp::tics_shift = 20.0f;
    cp::tics_interval = 1.0f;
    cp::prf_diff_shift = 0.1875f;
    const int i = settings().find("SHIFT AND OFFSET");
    if (i < 0)
        return;
    std::string raw;
    // Six lines are looked at, one for each kind of key below, in whatever order they stand. A
    // blank or unknown line uses up one of the six.
    for (int k = 0; k < 6 && settings().line(i + k, raw); ++k) {
        const std::string l = lower_adjusted(raw);
        auto is = [&](std::string_view a, std::string_view b) {
            return l.starts_with(a) || l.starts_with(b);
        };
        if (is("shift_x", "x_shift")) {
            value_after_equal(l, cp::x_shift_value);
        } else if (is("shift_y", "y_shift")) {
            value_after_equal(l, cp::y_shift_value);
        } else if (is("offset_x", "x_offset")) {
            value_after_equal(l, cp::x_offset_value);
            cp::offset_X.fill(cp::x_offset_value);
        } else if (is("offset_y", "y_offset")) {
            value_after_equal(l, cp::y_offset_value);
            cp::offset_Y.fill(cp::y_offset_value);
        } else if (is("prf_tics", "tics_prf")) {
            value_after_equal(l, cp::tics_shift, cp::tics_interval);
        } else if (is("prf_diff_shift", "shift_prf_diff")) {
            value_after_equal(l, cp::prf_diff_shift);
        }
    }
}

void thresholds() {
    std::string l;
    float a = 0, b = 0;
    if (section_line("PEAK SEARCH DETECTION THRESHOLDS", l) && rt::read_list(l, {a, b}) == 0) {
        cp::peak_threshold = a;
        cp::shoulder_threshold = b;
    } else {
        cp::peak_threshold = 0.02f;
        cp::shoulder_threshold = 2.0f;
    }
    if (section_line("BACKGROUND THRESHOLD", l) && rt::read_list(l, {a}) == 0)
        cp::background_threshold = a;
    else
        cp::background_threshold = 0.05f;
}

struct Format_Default {
    int number;
    const char *label;
    const char *filter;
};

// Row n - 1 must stay format n, because data_file_extensions looks the default up by position.
constexpr Format_Default Pattern_Formats[16] = {
    {1, " 1. X,Y data + INSTRM=10", "*.XY;*.DAT;*.BGR;*.EPF;*.XYN"},
    {2, " 2. INSTRM=0: Free F.(Ti,step,Tf)", "*.DAT;*.SUB;*.SIM;*.BAC"},
    {3, " 3. INSTRM=1: neutron (2 columns)", "*.DAT"},
    {4, " 4. INSTRM=3: neutron (multidet.)", "*.DAT;*.ND"},
    {5, " 5. INSTRM=4: Brookhaven(Synchr.)", "*.DAT"},
    {6, " 6. INSTRM=5: neutron (T,step,T)", "*.DAT"},
    {7, " 7. INSTRM=6: neutron (10 col.)", "*.DAT"},
    {8, " 8. INSTRM=8: HRPT/DMC (PSI)", "*.DAT"},
    {9, " 9. INSTRM=9: RX (BAXS/Socabim)", "*.UXD;*.DQL"},
    {10, "10. INSTRM=11: Variable Time step", "*.DAT"},
    {11, "11. GSAS data", "*.DAT;*.GSS;*.GSA"},
    {12, "12. CPI (Xrays)", "*.CPI"},
    {13, "13. PANalytical / Philips formats", "*.UDF;*.XRDML;*.JCP;*.CSV"},
    {14, "14. INSTRM=14: ISIS norm. data", "*.DAT"},
    {15, "15. Rigaku RINT", "*.TXT"},
    {16, "16. DIFFAX (.spc)", "*.SPC"},
};
constexpr Format_Default Raw_Formats[8] = {
    {51, "51. ESRF multi analysers", "*.DAT"},
    {52, "52. 3T2 multicounter scans", "*.3T2"},
    {53, "53. MPD multicounter scans", "*.MPD"},
    {54, "54. multicounter scans (.00)", "*.00"},
    {55, "55. multicounter scans (any)", "*.*"},
    {56, "56. UXD multiscans (Socabim)", "*.UXD"},
    {57, "57. single or multiple scans", "*.*"},
    {58, "58. XRDML multiscans (Panalytical)", "*.XRDML"},
};
constexpr Format_Default Profile_Formats[7] = {
    {100, "100: Curvista/Zolta XRF file", "*.XRF"},
    {101, "101: Kestrand PRF file", "*.PRF"},
    {102, "102: Jana2000/Jana2006 PRF file", "*.PRF"},
    {103, "103: Rietan2000 PAT file", "*.PAT"},
    {104, "104: Debvin GRA file", "*.GRA"},
    {105, "105: powder CIF file", "*.CIF"},
    {106, "106: XND profile file", "*.PLG"},
};
constexpr Format_Default Mic_Formats[4] = {
    {201, "201: .MIC Kestrand", "*.MIC"},
    {202, "202: Williamson Hall plot file", "*.WHP"},
    {203, "203: Average Size-Strain plot file", "*.ASS"},
    {204, "204: .IPC Curvista", "*.IPC"},
};

// Copies as many rows as both sides have, into a table counted from 1. The entry takes filter
// before label, the reverse of Format_Default.
template <std::size_t N>
void fixed_rows(cp::Array1<cp::format_entry> &table, const Format_Default (&rows)[N]) {
    for (int r = 1; r <= static_cast<int>(N) && r <= table.size(); ++r)
        table(r) = {rows[r - 1].filter, rows[r - 1].label};
}

void data_file_extensions() {
    // The four tables are emptied together, but this method fills just the first; fixed_rows fills
    // the other three, so read_curvista_set must call it afterwards.
    for (auto *t :
         {&cp::curvista_data_file, &cp::curvista_raw_data_file, &cp::prof_fit_file, &cp::MIC_file})
        t->fill({});
    int i = settings().find("DATA FILES EXTENSIONS");
    if (i >= 0) {
        ++i; // the column headings
        for (std::string l; settings().line(i++, l);) {
            const std::size_t bang = l.find('!');
            if (bang == std::string::npos)
                break;
            int n = 0;
            std::string filter;
            // The first line that does not give a number from 1 to 16 and a filter ends the
            // section; formats not yet read fall back to the built-in rows.
            if (rt::read_list(l.substr(0, bang), {n, filter}) != 0 || n < 1 || n > 16)
                break;
            std::string label = l.substr(bang + 1, 37);
            cp::curvista_data_file(n) = {std::string(trim(filter.substr(0, 37))),
                                         std::string(trim(label))};
        }
    }
    // Filter and label fall back separately, so a line with a filter and nothing after its "!"
    // keeps its filter and gets the built-in label.
    for (int n = 1; n <= 16; ++n) {
        cp::format_entry &e = cp::curvista_data_file(n);
        if (e.filter.empty())
            e.filter = Pattern_Formats[n - 1].filter;
        if (e.label.empty())
            e.label = Pattern_Formats[n - 1].label;
    }
}

bool within(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

void default_formats() {
    std::string l;
    int a = 1, b = 56, c = 101;
    bool ok = false;
    if (section_line("DEFAULT FORMAT", l)) {
        // Starting from the stored values lets a shorter line keep the formats it does not name.
        // "3 57" changes the first two; "3 60" fails since 60 is outside 51 to 58, and then the
        // three become 1, 56 and 101.
        a = cp::default_pattern_format;
        b = cp::default_raw_format;
        c = cp::default_profile_format;
        switch (const int n = fields(l)) {
        case 1:
            ok = rt::read_list(l, {a}) == 0;
            break;
        case 2:
            ok = rt::read_list(l, {a, b}) == 0;
            break;
        case 3:
            ok = rt::read_list(l, {a, b, c}) == 0;
            break;
        default:
            ok = n > 0; // other counts keep the values
        }
        ok = ok && within(a, 1, 16) && within(b, 51, 58) && within(c, 100, 106);
    }
    if (!ok) {
        a = 1;
        b = 56;
        c = 101;
    }
    cp::default_pattern_format = a;
    cp::default_raw_format = b;
    cp::default_profile_format = c;
}

void command_line_formats() {
    std::string l;
    int dat = 1, uxd = 56, prf = 101;
    bool ok = false;
    if (section_line("COMMAND LINE DEFAULT FORMATS", l)) {
        const int n = fields(l);
        dat = cp::cmdline_format_dat;
        uxd = cp::cmdline_format_uxd;
        prf = cp::cmdline_format_prf;
        if (n == 1) {
            ok = rt::read_list(l, {dat}) == 0 && within(dat, 1, 16);
        } else if (n == 2) {
            int v = 0;
            ok = rt::read_list(l, {dat, v}) == 0 && within(dat, 1, 16) && v >= 51;
            // With two numbers the second may be of either kind. "1 102" sets the profile format
            // to 102 and the raw one to 56; "1 57" sets the raw format and keeps the stored
            // profile format.
            if (ok && v > 100 && v < 106) {
                prf = v;
                uxd = 56;
            } else if (ok) {
                uxd = v;
            }
        } else if (n >= 3) {
            int second = 0, third = 0;
            ok = rt::read_list(l, {dat, second, third}) == 0;
            // Three numbers are accepted in both orders: "1 101 56" is swapped to raw 56 and
            // profile 101 before the ranges are checked.
            if (second > 100 && second < 106)
                std::swap(second, third);
            uxd = second;
            prf = third;
            ok = ok && within(dat, 1, 16) && within(uxd, 51, 58) && within(prf, 100, 106);
        }
    }
    if (!ok) {
        dat = 1;
        uxd = 56;
        prf = 101;
    }
    cp::cmdline_format_dat = dat;
    cp::cmdline_format_uxd = uxd;
    cp::cmdline_format_prf = prf;
}

void command_line_values() {
    std::string l;
    int sc = 1, mic = 1;
    bool ok = false;
    if (section_line("DEFAULT COMMAND LINE VALUES FOR", l)) {
        const int n = fields(l);
        if (n == 1)
            ok = rt::read_list(l, {sc}) == 0 && within(std::abs(sc), 1, 3);
        else if (n >= 2)
            ok =
                rt::read_list(l, {sc, mic}) == 0 && within(std::abs(sc), 1, 3) && within(mic, 1, 2);
    }
    if (!ok) {
        sc = 1;
        mic = 1;
    }
    cp::cmdline_sc_prf_value = sc;
    cp::cmdline_mic_value = mic;
    // The sign is a separate choice, and only the absolute value has to lie in 1 to 3. With -2,
    // sc_prf_value_2 and sc_prf_value_negative are true and the other two false.
    cp::sc_prf_value_1 = std::abs(sc) == 1;
    cp::sc_prf_value_2 = std::abs(sc) == 2;
    cp::sc_prf_value_3 = std::abs(sc) == 3;
    cp::sc_prf_value_negative = sc < 0;
}

void resolution() {
    float v[6] = {0, 0, 0, 0, 0, 0};
    bool ok = false;
    int i = settings().find("MY RESOLUTION PARAMETERS");
    std::string l;
    while (i >= 0 && settings().line(i, l) && trim_left(l).starts_with('!'))
        ++i;
    if (i >= 0 && settings().line(i, l)) {
        const int n = fields(l);
        auto &[u, vv, w, x, y, z] = v;
        // Three or four numbers mean irf_kind -2, and the fourth goes to z, not x; five or more
        // fill v in order, up to six, with irf_kind 1. A line "0.1 0.2 0.3 0.4" thus gives z 0.4
        // and leaves x and y at 0.
        if (n == 3 || n == 4) {
            ok = (n == 3 ? rt::read_list(l, {u, vv, w}) : rt::read_list(l, {u, vv, w, z})) == 0;
            if (ok)
                cp::irf_kind = -2;
        } else if (n >= 5) {
            ok = (n == 5 ? rt::read_list(l, {u, vv, w, x, y})
                         : rt::read_list(l, {u, vv, w, x, y, z})) == 0;
            if (ok)
                cp::irf_kind = 1;
        }
        // A failed read may have filled part of v, so the lot is zeroed, and irf_loaded becomes
        // false below.
        if (!ok)
            std::fill(std::begin(v), std::end(v), 0.0f);
    }
    cp::resolution_u = v[0];
    cp::resolution_v = v[1];
    cp::resolution_w = v[2];
    cp::resolution_x = v[3];
    cp::resolution_y = v[4];
    cp::resolution_z = v[5];
    cp::irf_loaded = ok;
}

void wavelengths() {
    std::string l;
    bool ok = false;
    float w[4] = {0, 0, 0, 0};
    const bool found =
        section_line("MY X-Rays WAVELENGTHS (A)", l) || section_line("MY WAVELENGTHS (A)", l);
    if (found) {
        switch (fields(l)) {
        case 1:
            ok = rt::read_list(l, {w[0]}) == 0;
            // One wavelength stands for both: "1.54" gives 1.54, 1.54, 1 and 0.
            w[1] = w[0];
            w[2] = 1.0f;
            break;
        case 2:
            ok = rt::read_list(l, {w[0], w[1]}) == 0;
            // Two values closer than epsilon count as one wavelength and get 1 in w[2]; two
            // distinct ones get 0.5.
            if (std::fabs(w[1] - w[0]) < cp::epsilon) {
                w[1] = w[0];
                w[2] = 1.0f;
            } else {
                w[2] = 0.5f;
            }
            break;
        case 3:
            ok = rt::read_list(l, {w[0], w[1], w[2]}) == 0;
            break;
        case 4:
            ok = rt::read_list(l, {w[0], w[1], w[2], w[3]}) == 0;
            break;
        default:
            break;
        }
    }
    if (!ok) {
        w[0] = cp::default_wavelength;
        w[1] = cp::cu_ka2_wavelength;
        w[2] = 0.5f;
        w[3] = 0.0f;
    }
    std::copy(std::begin(w), std::end(w), cp::wave);
}

void irf_file(bool irf_message) {
    cp::irf_file_name.clear();
    std::string l;
    int kind = 0;
    if (!section_line("MY IRF FILE", l))
        return;
    const std::vector<std::string> w = words(l);
    if (w.empty() || rt::read_list(w[0], {kind}) != 0)
        return;
    const std::string name = w.size() > 1 ? w[1] : std::string();
    cp::irf_file_name = std::string(trim(name));
    // Replaces the kind that resolution() may have set, so this reader has to come after it.
    cp::irf_kind = kind;
    // A missing file drops the name only when the message is shown; on a silent reading the name
    // stays.
    if (!cp::irf_file_name.empty() && !rt::file_exists(cp::irf_file_name) && irf_message) {
        cp::message_text = cp::irf_file_name + " Erroneous IRF file defined in Curvista.set !";
        cp::message_answer = curvista_seam::message_box(cp::message_text, "Curvista message:");
        cp::irf_file_name.clear();
    }
}

void directory_file(bool &exists) {
    // exists is left untouched on this return, so the caller must have set it to false.
    if (cp::curvista_directory.empty())
        return;
    cp::curvista_dir_file = cp::curvista_directory + "/curvista.dir";
    exists = rt::file_exists(cp::curvista_dir_file);
    if (!exists)
        return;
    const int unit = rt::free_unit(60, 99);
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, cp::curvista_dir_file, in) != 0)
        return;
    struct Closer {
        int unit;
        ~Closer() { rt::close_unit(unit); }
    } closer{unit};
    std::string l;
    auto next = [&] {
        if (rt::read_record(unit, l) != 0)
            return false;
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        return true;
    };
    if (next()) {
        std::string folder(trim(l));
        // name_from_file in plot_features.cpp also keeps the final slash in working_directory, so
        // both writers give it the same form.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (!folder.empty())
            cp::working_directory = folder;
    }
    // Without a second line the folder alone is taken, and last_file_name and the formats keep
    // their values.
    if (!next() || trim(l).empty())
        return;
    cp::last_file_name = std::string(trim(l));
    if (next()) {
        int n = 0;
        if (rt::read_list(l, {n}) == 0)
            cp::current_format = n;
    }
    cp::last_file_format = cp::current_format;
    const int n = cp::current_format;
    // The number decides which kind of file the name belongs to, and last_file_name is emptied
    // when the name moves. Format 56 gives default_raw_format 56 and puts the name in
    // last_raw_file_name. This replaces the default that default_formats() read from the settings
    // file.
    if (within(n, 51, 58)) {
        cp::default_raw_format = n;
        cp::last_raw_file_name = cp::last_file_name;
        cp::last_file_name.clear();
    } else if (within(n, 100, 106)) {
        cp::default_profile_format = n;
        cp::last_profile_file_name = cp::last_file_name;
        cp::last_file_name.clear();
    } else if (n == -1) {
        cp::last_list_file_name = cp::last_file_name;
        cp::last_file_name.clear();
    } else {
        cp::default_pattern_format = n;
    }
}

} // namespace

void read_curvista_set(bool irf_message, bool restart_log) {
    // When the load fails there are no lines and find returns -1 for each title, so the readers
    // below can still run and leave their defaults in place.
    const bool exists = settings().load(cp::setting_file);

    window_placement();
    cp::write_log = false;
    flag_section("LOG FILE", cp::write_log);
    if (exists) {
        cp::log_file = cp::curvista_directory.substr(0, 256) + "/curvista.log";
        if (restart_log && rt::file_exists(cp::log_file))
            rt::remove_file(cp::log_file);
    }
    cp::help_files = false;
    cp::help_viewer = "xdg-open";
    if (std::string l; section_line("HELP FILES", l)) {
        const int n = fields(l);
        const std::vector<std::string> w = words(l);
        if (n == 1) {
            cp::help_files = flag_of(l);
        } else if (n >= 2 && w.size() >= 2) {
            cp::help_files = flag_of(l);
            cp::help_viewer = w[1];
        }
    }
    cp::sigma_arrays = false;
    flag_section("SIGMA ARRAYS", cp::sigma_arrays);
    options();
    sigma_arrays();
    screen_resolution();
    shifts_and_offsets();
    thresholds();
    detail::read_curve_tables(exists);
    detail::read_3d_options();
    detail::read_edit_files();
    data_file_extensions();
    default_formats();
    command_line_formats();
    command_line_values();
    fixed_rows(cp::curvista_raw_data_file, Raw_Formats);
    fixed_rows(cp::prof_fit_file, Profile_Formats);
    fixed_rows(cp::MIC_file, Mic_Formats);
    detail::read_screen_colours(exists);
    resolution();
    cp::create_ipc_file = false;
    flag_section("DETERMINATION OF INTRINSIC PROFILE COMPONENTS", cp::create_ipc_file);
    wavelengths();
    irf_file(irf_message);
    detail::read_frame();

    bool found = exists;
    read_curvista_set_suite(found);
}

void read_curvista_set_suite(bool &exists) {
    detail::read_text_appearance(exists);
    detail::read_run_programs(exists);
    detail::read_system_applications(exists);
    detail::read_web_sites(exists);
    detail::read_after_run(exists);
    // The readers above need the settings file's answer; from here on exists speaks of
    // curvista.dir, and directory_file may return without writing it.
    exists = false;
    directory_file(exists);
}

int load_setting_file() {
    std::string name = cp::setting_file;
    const curvista_seam::File_Filter filter{"Curvista settings file", "*.set"};
    // On 0 the local name is dropped, and the settings file in use stays.
    if (curvista_seam::open_file_name(name, "Select a Curvista setting file:", "", {&filter, 1}) ==
        0)
        return 0;
    // Stored before the reset, which reads the settings again from this name.
    cp::setting_file = name;
    curvista_seam::reinitialisation();
    return 0;
}

} // namespace curvista_settings
