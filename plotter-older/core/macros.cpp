/*
 * Small helpers for text, number formats, axis limits and error reports, using Fortran's rules for
 * list reading and edit descriptors. Several report through success_flag in curvista_params rather
 * than a return value, so a caller must test the flag before the next helper overwrites it. The
 * number helpers form a chain: determ_format counts the decimals, format_ecriture builds a format
 * from that count, and transf_variable_text_formate writes the number with it.
 */
#include "plotter-older/core/macros.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"

namespace macros {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::len_trim;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace {

std::string left_adjusted(std::string_view s) {
    return std::string(trim(s));
}

// Fortran's nint: halves away from zero.
long long nearest(float v) {
    return static_cast<long long>(std::llround(v));
}

} // namespace

void nombre_de_colonnes(std::string_view line, int &nb_columns) {
    const std::string text = left_adjusted(line);
    nb_columns = 1;
    if (text.empty()) {
        cp::success_flag = 0;
        return;
    }
    // A quoted label before the data counts as one column, whatever blanks it holds.
    const std::size_t quote = text.rfind('"');
    const std::size_t start = quote == std::string::npos ? 0 : quote + 1;
    for (std::size_t i = std::max<std::size_t>(start, 1); i < text.size(); ++i)
        if (text[i] != ' ' && text[i - 1] == ' ')
            ++nb_columns;
    if (cp::uxd_reading || cp::xrdml_file) {
        cp::success_flag = 1;
        return;
    }
    // List reading takes a comma as a separator and an apostrophe as the start of a quoted string.
    // Both are swapped, in a copy, so that the items match the blank-separated columns counted
    // above.
    std::string copy(line);
    replace_car(copy, ",", "_");
    replace_car(copy, "'", " ");
    std::vector<std::string> items;
    for (int k = 1; k <= nb_columns; ++k) {
        // Each pass reads the line again from its start with one item more, so the last item is
        // column k and the message can name it. A read error ends the check without failing the
        // line.
        items.assign(static_cast<std::size_t>(k), std::string());
        if (rt::read_list(copy, {rt::In(std::span<std::string>(items))}) > 0)
            break;
        if (trim(items.back()) == "-NaN") {
            cp::message_text =
                " ==> Error reading: string " + rt::write_fmt("(i2)", {k}) + " is -NaN !!";
            cp::message_answer = curvista_seam::message_box(lkrn_text::trim_right(cp::message_text),
                                                            "Curvista WARNING:");
            cp::success_flag = 0;
            return;
        }
    }
    cp::success_flag = 1;
}

// Blanks uncovered by a removal go too: '#' taken from "# # text" leaves "text".
void remove_character_left(char c, std::string &string) {
    while (!string.empty() && string[0] == c)
        string = left_adjusted(std::string_view(string).substr(1));
}

// Skips lines that begin with "!" but hands back an empty line as a normal result; only a read
// that fails or meets the end of the file clears the text and sets the flag to 0.
void get_texte(int unit, std::string &text) {
    std::string record;
    for (;;) {
        if (rt::read_record(unit, record) != 0) {
            text.clear();
            cp::success_flag = 0;
            return;
        }
        text = left_adjusted(record);
        if (text.empty() || text[0] != '!')
            break;
    }
    cp::success_flag = 1;
}

void chaine_caractere(float value, std::string &text) {
    text = left_adjusted(rt::list_directed(value)).substr(0, 16);
}

// Scales the fraction to max_decimals digits and drops the trailing zeros: 12.25 with a maximum of
// 4 gives 2500, which has two zeros, so 2 decimals. A fraction that rounds to nothing gives 0.
void determ_format(float value, int &nb_decimals, int max_decimals) {
    const int m = max_decimals;
    const float a = std::fabs(value);
    const float f = a - std::trunc(a);
    const float scaled = f * std::pow(10.0f, static_cast<float>(m));
    const long long n = nearest(scaled);
    if (n == 0) {
        nb_decimals = 0;
        return;
    }
    const std::string digits = rt::write_fmt("(i" + rt::int_text(m) + ")", {n});
    const std::string_view t = lkrn_text::trim_right(digits);
    int zeros = 0;
    for (std::size_t i = t.size(); i > 0 && t[i - 1] == '0'; --i)
        ++zeros;
    nb_decimals = m - zeros;
}

// Writes the value once in a field of 16 and takes the trimmed length as the width, sign and point
// included: 12.5 with 1 decimal gives "(F4.1)", -7 with 0 gives "(I2)".
void format_ecriture(float value, int nb_decimals, std::string &format) {
    if (nb_decimals == 0) {
        const auto whole = static_cast<long long>(std::trunc(value));
        const std::string w = left_adjusted(rt::write_fmt("(i16)", {whole}));
        format = "(I" + rt::int_text(static_cast<long long>(w.size())) + ")";
        return;
    }
    const std::string d = rt::int_text(nb_decimals);
    const std::string w = left_adjusted(rt::write_fmt("(f16." + d + ")", {value}));
    format = "(F" + rt::int_text(static_cast<long long>(w.size())) + "." + d + ")";
}

void transf_variable_text_formate(float value, std::string &text) {
    int nb = 0;
    determ_format(value, nb);
    std::string format;
    format_ecriture(value, nb, format);
    if (format.size() > 1 && format[1] == 'I')
        text = rt::write_fmt(format, {static_cast<long long>(std::trunc(value))});
    else
        text = rt::write_fmt(format, {value});
}

namespace {
void clamp_axis(float &lo, float &hi, float data_lo, float data_hi) {
    // Only a window wholly to one side of the data is reset; one that overlaps the data is kept,
    // even where it reaches beyond.
    if ((lo < data_lo && hi < data_lo) || (lo > data_hi && hi > data_hi)) {
        lo = data_lo;
        hi = data_hi;
    }
    if (std::fabs(hi - lo) < 1.0E-4f) {
        // Around zero a percentage would not open the window, so 1 is added on each side: 0 to 0
        // becomes -1 to 1.
        if (lo > -1.0E-4f && lo < 1.0E-4f && hi > -1.0E-4f && hi < 1.0E-4f) {
            lo -= 1.0f;
            hi += 1.0f;
        } else {
            lo *= 0.95f;
            hi *= 1.05f;
        }
    }
}
} // namespace

void test_min_max(float &x_min, float &x_max, float &y_min, float &y_max) {
    clamp_axis(x_min, x_max, cp::x_min_data, cp::x_max_data);
    clamp_axis(y_min, y_max, cp::y_min_data, cp::y_max_data);
}

// The directory keeps its slash: "/a/b.dat" gives "/a/" and "b.dat". path must not view the
// directory string itself, which is overwritten before the file name is cut out.
void get_name_directory(std::string_view path, std::string &file_name, std::string &directory) {
    const std::string_view p = lkrn_text::trim_right(path);
    const std::size_t i = p.rfind('/');
    if (i == std::string_view::npos) {
        directory.clear();
        file_name = std::string(p);
        return;
    }
    directory = std::string(p.substr(0, i + 1));
    file_name = std::string(p.substr(i + 1));
}

// Searches from the unit's current position and leaves it just after the matching line, so the
// caller can read what follows. Both the line and the caller's own keyword string come back in
// lower case.
void recherche(int unit, std::string &keyword, int &found, std::string &line) {
    lower_case(keyword);
    const std::string_view key = lkrn_text::trim_right(keyword);
    found = 0;
    std::string record;
    for (;;) {
        if (rt::read_record(unit, record) != 0)
            return;
        line = left_adjusted(record);
        lower_case(line);
        if (line.find(key) != std::string::npos)
            break;
    }
    // A match on a line that begins with "!" or "#" ends the search as not found.
    found = (!line.empty() && (line[0] == '!' || line[0] == '#')) ? 0 : 1;
}

// The comparison is strict: with points at 10, 20, 30 and x = 20 the index is 3. When no point
// lies beyond x, or no valid pattern is selected, index keeps the caller's value.
void determine_indice(float x, int &index) {
    const int k = cp::selected_pattern;
    if (k < 1 || k > cp::nombre_de_points.size())
        return;
    // The first point beyond x the way the points run: a pattern in d runs downwards.
    const int n = cp::nombre_de_points(k);
    const bool downwards = n > 1 && cp::X(1, k) > cp::X(n, k);
    for (int i = 1; i <= n; ++i)
        if (downwards ? cp::X(i, k) < x : x < cp::X(i, k)) {
            index = i;
            return;
        }
}

void lower_case(std::string &string) {
    for (char &c : string)
        c = lkrn_text::lower(c);
}

void upper_case(std::string &string) {
    for (char &c : string)
        c = lkrn_text::upper(c);
}

std::string l_case(std::string_view string) {
    return lkrn_text::lower(string);
}

std::string u_case(std::string_view string) {
    return lkrn_text::upper(string);
}

void without_car(std::string &string, std::string_view substring) {
    if (substring.empty())
        return;
    for (std::size_t i = string.find(substring); i != std::string::npos; i = string.find(substring))
        string.erase(i, 1);
}

// The search restarts after each removal, so matches formed by one go too: "ab" from "aabb" leaves
// nothing. Trailing blanks of the key are ignored, an all-blank key means one blank, and blanks at
// the end of the text stay.
std::string remove_car(std::string_view string, std::string_view substring) {
    std::string work(string);
    const std::size_t l = std::max<std::size_t>(len_trim(substring), 1);
    const std::string key(substring.substr(0, std::min(l, substring.size())));
    if (key.empty())
        return work;
    for (;;) {
        const std::size_t i = work.find(key);
        if (i == std::string::npos || i >= len_trim(work))
            break;
        work.erase(i, l);
    }
    return work;
}

// A bare "/" ends a list read, so a word holding one is put in double quotes: a /x/y 3 becomes a
// "/x/y" 3. Separators and words already quoted are copied unchanged, and an unclosed quote runs
// to the end of the text.
std::string quoted_paths(std::string_view text) {
    const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (separator(text[i])) {
            out += text[i++];
            continue;
        }
        const char q = text[i];
        std::size_t j = i + 1;
        if (q == '\'' || q == '"') {
            // A delimited word runs to its closing quote; a doubled quote is one quote.
            while (j < text.size()) {
                if (text[j] == q && j + 1 < text.size() && text[j + 1] == q)
                    j += 2;
                else if (text[j++] == q)
                    break;
            }
            out += text.substr(i, j - i);
        } else {
            while (j < text.size() && !separator(text[j]))
                ++j;
            const std::string_view word = text.substr(i, j - i);
            if (word.find('/') == std::string_view::npos) {
                out += word;
            } else {
                out += '"';
                // A double quote inside the word is doubled, which list reading takes as one.
                for (char c : word)
                    out.append(c == '"' ? 2 : 1, c);
                out += '"';
            }
        }
        i = j;
    }
    return out;
}

void replace_car(std::string &string, std::string_view old_text, std::string_view new_text) {
    const std::size_t l = len_trim(old_text) ? len_trim(old_text) : old_text.size();
    const std::string_view key = old_text.substr(0, l);
    if (key.empty())
        return;
    // A new text holding the old one would match again for ever: then each occurrence of the
    // original is replaced once, left to right.
    const bool once = new_text.find(key) != std::string_view::npos;
    // Past the longest text the plotter declares, a fixed-length text would have been cut.
    const std::size_t limit = std::max<std::size_t>(string.size(), 512);
    std::size_t from = 0;
    while (string.size() <= limit) {
        const std::size_t i = string.find(key, from);
        if (i == std::string::npos || i >= len_trim(string))
            break;
        string.replace(i, l, new_text);
        // Starting again from 0 lets a replacement take part in the next match: replacing two
        // blanks by one reduces a run of three blanks to a single one.
        from = once ? i + new_text.size() : 0;
    }
}

// Spins on the clock instead of sleeping. A negative span, as after the counter starts over, ends
// the wait at once.
void wait(float seconds) {
    const rt::Clock_Count start = rt::system_clock();
    for (;;) {
        const rt::Clock_Count now = rt::system_clock();
        const double elapsed =
            static_cast<double>(now.count - start.count) / static_cast<double>(now.rate);
        if (elapsed > seconds || elapsed < 0)
            return;
    }
}

void test_extension(std::string &file_name, std::string_view extension) {
    if (file_name.find('.') == std::string::npos)
        file_name =
            std::string(lkrn_text::trim_right(file_name)) + std::string(lkrn_text::trim(extension));
}

void test_alpha_character(char c, int &ok) {
    ok = ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? 1 : 0;
}

// Red is the lowest byte: "RGB(255,128,0)" gives 255 + 256 * 128 = 33023. colour is written only
// when ok becomes 1.
void decode_rgb_color(std::string_view text, int &colour, int &ok) {
    const std::size_t open = text.find('('), first = text.find(','), last = text.rfind(','),
                      close = text.find(')');
    ok = 0;
    if (open == std::string_view::npos || first == std::string_view::npos ||
        close == std::string_view::npos || !(open < first && first <= last && last < close))
        return;
    int c[3] = {0, 0, 0};
    const std::string_view parts[3] = {text.substr(open + 1, first - open - 1),
                                       text.substr(first + 1, last - first - 1),
                                       text.substr(last + 1, close - last - 1)};
    // A component beyond a byte is no colour (and its sum ran past an int).
    for (int k = 0; k < 3; ++k)
        if (trim(parts[k]).empty() || rt::read_list(parts[k], {c[k]}) != 0 || c[k] < 0 ||
            c[k] > 255)
            return;
    ok = 1;
    colour = c[0] + 256 * c[1] + 65536 * c[2];
}

// Undoes decode_rgb_color for colours from 0 to 16777215: 33023 gives 255, 128 and 0, each padded
// with blanks to three places.
void get_rgb_color(int colour, std::string &text) {
    const int b = colour / 65536;
    const int g = (colour - 65536 * b) / 256;
    const int r = colour - 65536 * b - 256 * g;
    text = rt::write_fmt("(a,i3,a,i3,a,i3,a)", {"RGB(", r, ",", g, ",", b, ")"});
}

void verif_logical_item(int flag, char &c) {
    c = flag != 0 ? 'T' : 'F';
}

// Judges the status left in ios, so it must run before another operation overwrites that. Zero and
// negative values pass as success.
void gestion_des_erreurs(std::string_view file_name, std::optional<std::string_view> message) {
    if (cp::ios <= 0) {
        cp::success_flag = 1;
        return;
    }
    cp::success_flag = 0;
    const std::string name(lkrn_text::trim_right(file_name));
    if (message) {
        const std::string text(lkrn_text::trim_right(*message));
        cp::message_answer =
            curvista_seam::message_box(text, "Curvista message: ERROR in file " + name);
        if (cp::write_log) {
            curvista_log::write_log_file(" => ERROR in file " + name + " : " + text);
            curvista_log::write_log_file(" ");
        }
    } else {
        cp::message_answer = curvista_seam::message_box("! Problem !", "Curvista message:" + name);
        if (cp::write_log) {
            curvista_log::write_log_file(" => ! Problem !");
            curvista_log::write_log_file(" ");
        }
    }
}

// The bracketed digits apply to the last decimals of the value: "1.234(5)" has 3 decimals, so
// "5E-3" gives an esd of 0.005, while "12(3)" gives 3. Without brackets the esd is 0; when ")" is
// missing the digits run to the end.
void get_value_esd(std::string_view text_in, float &value, float &esd) {
    const std::string text = left_adjusted(text_in);
    cp::success_flag = 0;
    const std::size_t i = text.find('(');
    if (i == std::string::npos) {
        if (text.empty() || rt::read_list(text, {value}) != 0)
            return;
        esd = 0.0f;
        cp::success_flag = 1;
        return;
    }
    std::size_t j = text.find(')', i);
    if (j == std::string::npos)
        j = text.size();
    std::string value_text, esd_digits;
    if (rt::read_list(std::string_view(text).substr(0, i), {value_text}) != 0 ||
        rt::read_list(std::string_view(text).substr(i + 1, j - i - 1), {esd_digits}) != 0)
        return;
    value_text = value_text.substr(0, 32);
    if (trim(esd_digits).empty())
        return;
    const std::size_t dot = value_text.find('.');
    const long long d =
        dot == std::string::npos ? 0 : static_cast<long long>(len_trim(value_text) - dot - 1);
    // Read into locals first, so that a failure here leaves value and esd as they were.
    float v = 0.0f, e = 0.0f;
    if (rt::read_list(value_text, {v}) != 0 ||
        rt::read_list(std::string(trim(esd_digits)) + "E-" + rt::int_text(d), {e}) != 0)
        return;
    value = v;
    esd = e;
    cp::success_flag = 1;
}

} // namespace macros
