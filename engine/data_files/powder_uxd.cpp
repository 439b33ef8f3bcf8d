// UXD step-scan files: a header of keyword lines, then a count section of
// counts or counts per second, with or without an angle column, separated by
// blanks, tabs, ";" or ",".
#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "engine/front_end/front_end.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using namespace detail;

[[noreturn]] void uxd_error() {
    stop(" Error on Socabim UXD Intensity file, check your instr parameter! ");
}

bool starts(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

// The text without the blanks, tabs and carriage return around it.
std::string_view trim_blanks(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    return first == std::string_view::npos
               ? std::string_view()
               : s.substr(first, s.find_last_not_of(" \t\r") + 1 - first);
}

// The value after the first "=" of a value keyword line; false when the text
// there is blank (the line is then ignored). A line without "=" or with text
// that is not a number ends the run with the read error.
template <class T> bool keyword_value(int p, std::string_view line, T &target) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        stop(" => Error reading the data file " + data_file_name(p) + " at line " +
             rt::int_text(data_line()) + ": no \"=\" after the keyword");
    std::string text(trim_blanks(line.substr(eq + 1)));
    if (text.empty())
        return false;
    // A real with a decimal comma ("_2THETA=10,5") is that number, not 10.
    if constexpr (std::is_floating_point_v<T>)
        text = rt::decimal_point_real(text);
    T value{};
    if (const int ios = rt::read_list(text, {value}); ios != 0)
        read_error(p, ios);
    target = value;
    return true;
}

// Blanks and tabs around a count line's values (an indent, a tab after the last value) are
// no separators of it.
void trim_around(std::string &line) {
    const std::size_t first = line.find_first_not_of(" \t");
    line.erase(first == std::string::npos ? 0 : line.find_last_not_of(" \t") + 1);
    line.erase(0, first == std::string::npos ? 0 : first);
}

// A separator after a count line's last value (a spreadsheet's export ends its rows so)
// opens no field: the line's values are those before it.
void drop_trailing(std::string &line, char separator) {
    while (!line.empty() && line.back() == separator) {
        line.pop_back();
        trim_around(line);
    }
}

enum class Separator { None, Tab, Semicolon, Comma };

char separator_char(Separator s) {
    switch (s) {
    case Separator::Tab:
        return '\t';
    case Separator::Semicolon:
        return ';';
    case Separator::Comma:
        return ',';
    default:
        return ' ';
    }
}

// Stores one more intensity at row n + 1, refusing a row beyond the column.
void store(const Pattern_View &v, int &n, float value) {
    if (n + 1 > max_point())
        too_many_points(n + 1);
    ++n;
    v.Y(n) = value;
}

// Whether the line holds numbers only, parted by blanks, tabs or the separator, and counts
// among them (past the angle of an angle column).
bool holds_counts(std::string_view line, char separator, bool angle_column) {
    std::string delimiters = " \t\r";
    delimiters += separator;
    std::size_t values = 0;
    for (std::size_t b = 0, e = 0;; b = e) {
        b = line.find_first_not_of(delimiters, b);
        if (b == std::string_view::npos)
            break;
        e = std::min(line.find_first_of(delimiters, b), line.size());
        float value = 0.0f;
        if (rt::read_list(line.substr(b, e - b), {value}) != 0)
            return false;
        ++values;
    }
    return values > (angle_column ? 1u : 0u);
}

} // namespace

void Count_Words(std::string_view line, int &count) {
    const std::string_view s = lkrn_text::trim(line);
    count = 1;
    for (std::size_t j = 1; j < s.size(); ++j)
        if (s[j] != ' ' && s[j - 1] == ' ')
            ++count;
}

void Read_UXD_Data(int p) {
    const Pattern_View v = pattern_view(p);
    const std::size_t k = v.k();
    listing("");
    listing(" => Reading intensity in a UXD file, the heading of the file is written below:");
    listing("");
    bool angle_column = false, cps = false;
    bool step_time_given = false;
    float step_time = 0.0f;
    std::string line;
    // 2. The header.
    for (;;) {
        if (read_line(line) != 0)
            uxd_error();
        if (const std::size_t at = line.find("TSAMP"); at != std::string::npos) {
            float temp = 0.0f;
            if (rt::read_list(std::string_view(line).substr(at + 5), {temp}) != 0)
                uxd_error();
            t::Sample_Temperature[k] = temp;
        }
        listing("    " + std::string(lkrn_text::trim(line)));
        bool count_keyword = true;
        if (starts(line, "_COUNTS") || starts(line, "_CPS")) {
            angle_column = false;
            cps = false;
        } else if (starts(line, "_2THETACOUNTS")) {
            angle_column = true;
            cps = false;
        } else if (starts(line, "_2THETACPS")) {
            angle_column = true;
            cps = true;
        } else {
            count_keyword = false;
            if (starts(line, "_2THETA") || starts(line, "_START")) {
                keyword_value(p, line, v.THMIN());
            } else if (starts(line, "_STEPSIZE")) {
                keyword_value(p, line, v.STEP());
            } else if (starts(line, "_STEPTIME")) {
                if (keyword_value(p, line, step_time))
                    step_time_given = true;
            } else if (starts(line, "_STEPCOUNT")) {
                if (keyword_value(p, line, v.NPTS()) && v.NPTS() > max_point())
                    too_many_points(v.NPTS());
            }
        }
        if (!count_keyword)
            continue;
        if (line.find('=') != std::string::npos && read_line(line) != 0)
            uxd_error();
        break;
    }
    // Counts per second need the time of a step.
    if (cps && !step_time_given) {
        lkrn_front_end::Write_Message(" => _2THETACPS data of " + data_file_name(p) +
                                      " need a _STEPTIME line in the header");
        uxd_error();
    }
    // 3. The first count line fixes the layout.
    if (read_line(line) != 0)
        uxd_error();
    trim_around(line);
    Separator sep = Separator::None;
    if (line.find('\t') != std::string::npos)
        sep = Separator::Tab;
    else if (line.find(';') != std::string::npos)
        sep = Separator::Semicolon;
    else if (line.find(',') != std::string::npos)
        sep = Separator::Comma;
    drop_trailing(line, separator_char(sep));
    int separators = 0;
    for (char c : line)
        if (sep != Separator::None && c == separator_char(sep))
            ++separators;
    rt::backspace_unit(Data_Unit);
    // 4. The data.
    const char sc = separator_char(sep);
    int n = 0;
    float angle = 0.0f;
    bool damaged = false;
    while (!damaged && read_line(line) == 0) {
        trim_around(line);
        drop_trailing(line, sc);
        // A line of blanks holds no counts: read as a line of no angle it ended the scan there.
        if (line.empty())
            continue;
        std::string_view rest = line;
        if (sep == Separator::None) {
            int words = 0;
            Count_Words(line, words);
            if (angle_column)
                --words;
            if (words < 0)
                break;
            if (n + words > max_point())
                too_many_points(n + words);
            std::span<float> values(v.y + n, static_cast<std::size_t>(words));
            const int ios =
                angle_column ? rt::read_list(rest, {angle, values}) : rt::read_list(rest, {values});
            damaged = ios != 0;
            if (!damaged)
                n += words;
            continue;
        }
        if (angle_column) {
            const std::size_t at = rest.find(sc);
            if ((damaged = rt::read_list(rest.substr(0, at), {angle}) != 0))
                continue;
            rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
        }
        if (separators > 1) {
            for (int f = 0; f < separators; ++f) {
                const std::size_t at = rest.find(sc);
                if (at == std::string_view::npos)
                    break;
                float value = 0.0f;
                if (rt::read_list(rest.substr(0, at), {value}) != 0)
                    break;
                store(v, n, value);
                rest = rest.substr(at + 1);
            }
        }
        float value = 0.0f;
        if ((damaged = rt::read_list(rest, {value}) != 0))
            continue;
        store(v, n, value);
    }
    // A line that does not read after counts ends the scan only where no counts follow it: a
    // damaged count among the others lost the points after it without a word. Before any
    // count, it makes a scan of no points.
    if (damaged && n > 0) {
        const long at = data_line();
        const std::string text = line;
        while (read_line(line) == 0) {
            trim_around(line);
            if (line.empty())
                continue;
            if (line[0] != ';' && holds_counts(line, sc, angle_column))
                stop(" => Error reading the data file " + data_file_name(p) + " at line " +
                     rt::int_text(at) + ": counts follow a line that does not read: \"" + text +
                     "\"");
            rt::backspace_unit(Data_Unit);
            break;
        }
    }
    if (n < 1)
        uxd_error();
    // 5-7.
    v.NPTS() = n;
    v.THMAX() = v.THMIN() + static_cast<float>(n - 1) * v.STEP();
    if (cps)
        for (int i = 1; i <= n; ++i)
            v.Y(i) = v.Y(i) * step_time;
    for (int i = 1; i <= n; ++i)
        v.VAR(i) = v.Y(i);
    for (int i = 1; i <= max_point(); ++i)
        if (v.VAR(i) <= 1.0e-5f)
            v.VAR(i) = 1.0f;
}

} // namespace lkrn_powder_data
