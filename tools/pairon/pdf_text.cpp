/*
 * Cuts blank-padded texts into words, edits them in place and converts them to and from numbers.
 * Several in-place editors collect the characters they keep and write them back through one helper
 * that restores the old length. Both word splitters squeeze the text first and then share a single
 * scan that honours backslash escapes. The number readers go through one double-precision read, to
 * which the narrower types add a range check, and the writers share one formatted write. Nothing
 * is remembered between calls, and a reader status of 0 means success.
 */
#include "tools/pairon/pdf_text.h"

#include <cmath>
#include <limits>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pdf_text {

namespace rt = lkrn_runtime;
using lkrn_text::adjust_left;
using lkrn_text::len_trim;

namespace {

constexpr char Tab = '\t';
constexpr char Backslash = '\\';

bool is_blank_or_tab(char c) {
    return c == ' ' || c == Tab;
}
// The cast matters where char is signed: codes 128 to 255 would compare as negative and be dropped
// with the control characters.
bool is_printable(char c) {
    return static_cast<unsigned char>(c) > 32;
}

// The characters kept, left-adjusted, in a text of the old length.
void replace_keeping_length(std::string &text, const std::string &kept) {
    text = lkrn_text::fit(lkrn_text::trim_left(kept), text.size());
}

bool has_digit_end(std::string_view t) {
    const std::size_t n = len_trim(t);
    return n > 0 && Char_Is_Digit(t[n - 1]);
}

// A double read free-format, with the dangling-exponent rule of all the readers.
int read_double(std::string_view text, double &v) {
    // A text such as "1.5E" is refused here, before the list read sees it; "1.5E2 " passes because
    // trailing blanks are ignored. On failure v keeps its old value.
    if (text.find_first_of("eE") != std::string_view::npos && !has_digit_end(text))
        return Status_Dangling_Exponent;
    double x = 0.0;
    const int st = rt::read_list(text, {x});
    if (st == 0)
        v = x;
    return st;
}

// One step of the word scan: the word before the first delimiter (backslashes kept),
// and the rest of the work after that delimiter.
void scan_word(std::string_view work, std::string_view delimiters, std::string &word,
               std::string &rest, char &found) {
    // word is cleared before work is read, so it must not be the string that work views.
    word.clear();
    found = ' ';
    const std::size_t n = len_trim(work);
    bool escaped = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = work[i];
        // The character after a backslash is ordinary text even when it is a delimiter: cut at
        // commas, "a\,b,c" gives the word "a\,b" and the rest "c".
        if (escaped) {
            word.push_back(c);
            escaped = false;
        } else if (c == Backslash) {
            word.push_back(c);
            escaped = true;
        } else if (delimiters.find(c) != std::string_view::npos) {
            std::size_t next = i + 1;
            found = c;
            // A blank just before another delimiter makes one cut with it: with blank and comma as
            // delimiters, "a ,b" gives "a" and "b" with found set to the comma, and no empty word
            // between them. One character of look-ahead is enough because the callers squeeze runs
            // of blanks beforehand.
            if (c == ' ' && next < n && delimiters.find(work[next]) != std::string_view::npos) {
                found = work[next];
                ++next;
            }
            rest.assign(work.substr(std::min(next, work.size())));
            return;
        } else {
            word.push_back(c);
        }
    }
    rest.clear();
}

std::string squeezed(std::string_view t) {
    std::string s(t);
    Squeeze_Blanks(s);
    return s;
}

template <class F> std::string case_unquoted(std::string_view text, F convert) {
    std::string out(text.substr(0, len_trim(text)));
    char quote = 0;
    for (char &c : out) {
        // Only the quote character that opened a part closes it, so a double quote between
        // apostrophes is plain text. A quote left open keeps the remainder of the text
        // unconverted.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            c = convert(c);
        }
    }
    return out;
}

// text is replaced by the trimmed number and takes its length, unlike the texts edited in place.
template <class T> void write_text(T value, std::string &text, std::string_view edit) {
    const std::string fmt = "(" + std::string(lkrn_text::trim(edit)) + ")";
    text = std::string(lkrn_text::trim(rt::write_fmt(fmt, {value})));
}

template <class T>
void write_named(int unit, std::string_view name, T value, std::string_view edit) {
    std::string number;
    write_text(value, number, edit);
    number = lkrn_text::fit(number, 32);
    Strip_Trailing_Zeros(number);
    rt::write_record(unit, " " + std::string(lkrn_text::trim_right(name)) + " = " +
                               std::string(lkrn_text::trim(number)));
}

} // namespace

void Squeeze_Blanks(std::string &text) {
    const std::string work = adjust_left(text);
    std::string out;
    out.reserve(work.size());
    // A dropped control character does not end a run, so a blank, code 1 and another blank still
    // yield one blank.
    bool in_run = false;
    for (std::size_t i = 0; i < len_trim(work); ++i) {
        const char c = work[i];
        if (is_blank_or_tab(c)) {
            if (!in_run)
                out.push_back(' ');
            in_run = true;
        } else if (is_printable(c)) {
            out.push_back(c);
            in_run = false;
        }
    }
    replace_keeping_length(text, out);
}

// Tabs and control characters go as well as blanks.
void Strip_All_Blanks(std::string &text) {
    std::string out;
    for (char c : text)
        if (is_printable(c))
            out.push_back(c);
    replace_keeping_length(text, out);
}

void Keep_Letters(std::string &text) {
    std::string out;
    for (char c : text)
        if (Char_Is_Letter(c))
            out.push_back(c);
    replace_keeping_length(text, out);
}

// Of a doubled backslash the second is kept, since the first marks it as escaped; an unescaped
// backslash in the very last position just disappears.
void Drop_Escape_Backslashes(std::string &text) {
    std::string out;
    bool escaped = false;
    for (char c : text) {
        if (!escaped && c == Backslash) {
            escaped = true;
            continue;
        }
        out.push_back(c);
        escaped = false;
    }
    replace_keeping_length(text, out);
}

void Split_Words(std::string_view text, std::string_view delimiters, std::span<std::string> words,
                 int &n, std::size_t word_length) {
    n = 0;
    for (std::string &w : words)
        w.clear();
    std::string work = squeezed(text.substr(0, len_trim(text)));
    std::string word, rest;
    char found = ' ';
    // Each pass either uses up a delimiter or empties rest, so the loop ends. Neighbouring
    // delimiters give an empty word that is counted too: cut at commas, "a,,b" gives n = 3, while
    // "a," gives n = 1.
    while (len_trim(work) > 0) {
        ++n;
        // rest may start with a blank, as after the comma of "a, b"; without this squeeze a blank
        // delimiter would cut an empty word there.
        work = squeezed(work);
        scan_word(work, delimiters, word, rest, found);
        work = rest;
        // The escapes are removed before the cut, so word_length counts characters of the final
        // word.
        Drop_Escape_Backslashes(word);
        // n goes on counting when words is full, so a caller can compare it with the size to see
        // that words were left out.
        if (static_cast<std::size_t>(n) <= words.size())
            words[static_cast<std::size_t>(n - 1)] =
                std::string(lkrn_text::trim(std::string_view(word).substr(0, word_length)));
    }
}

void Take_Word_Before_Delimiter(std::string &text, std::string_view delimiters, std::string &before,
                                char *found) {
    Squeeze_Blanks(text);
    char f = ' ';
    if (len_trim(text) > 0) {
        std::string word, rest;
        scan_word(text, delimiters, word, rest, f);
        before = std::string(lkrn_text::trim(word));
        // The rest moves to the front and is padded again, so repeated calls take the words one
        // after another until text is blank.
        text = lkrn_text::fit(lkrn_text::trim_left(rest), text.size());
    }
    if (found)
        *found = f;
}

std::string Upper_Case_Unquoted(std::string_view text) {
    return case_unquoted(text, [](char c) { return lkrn_text::upper(c); });
}

std::string Lower_Case_Unquoted(std::string_view text) {
    return case_unquoted(text, [](char c) { return lkrn_text::lower(c); });
}

// The erased part stops at the last non-blank character of sub, so trailing blanks that had to
// match stay: removing "ab " from "xab y" gives "x y" followed by two blanks.
void Remove_First_Substring(std::string &text, std::string_view sub) {
    if (sub.empty())
        return;
    const std::size_t at = text.find(sub);
    if (at == std::string::npos)
        return;
    const std::size_t size = text.size();
    text.erase(at, len_trim(sub));
    text.resize(size, ' ');
}

void Remove_All_Substrings(std::string &text, std::string_view sub) {
    // Each removal takes the last non-blank character of sub away with it, so the loop
    // ends; a blank sub would remove nothing and is refused at once.
    if (len_trim(sub) == 0)
        return;
    // The search starts again from the front, so an occurrence formed by a removal goes as well:
    // taking "ab" out of "aabb" leaves "ab" first and then only blanks.
    while (text.find(sub) != std::string::npos)
        Remove_First_Substring(text, sub);
}

// A positive n shifts right and a negative one left: "abcd" becomes " abc" for 1 and "bcd " for
// -1. Characters pushed over an end are lost.
void Shift_Text_By(std::string &text, int n) {
    const std::size_t size = text.size();
    const std::size_t k = static_cast<std::size_t>(std::abs(n));
    if (k >= size) {
        text.assign(size, ' ');
    } else if (n > 0) {
        text = std::string(k, ' ') + text.substr(0, size - k);
    } else if (n < 0) {
        text = text.substr(k) + std::string(k, ' ');
    }
}

// A pos below 1 means the front. Inserting "XY" at 2 in "abcd" gives "aXYb"; with pos beyond the
// end, the resize cuts the insertion off again.
void Insert_Text_At(std::string &text, std::string_view ins, int pos) {
    const std::size_t size = text.size();
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(pos, 1) - 1), size);
    text.insert(at, ins.substr(0, len_trim(ins)));
    text.resize(size, ' ');
}

void Find_Matching_Bracket(std::string_view text, int pos, int &match) {
    static constexpr std::string_view Open = "([{<";
    static constexpr std::string_view Close = ")]}>";
    // A pos outside the text yields a blank, which leads to the message below instead of an
    // out-of-range access.
    const char c = pos >= 1 && static_cast<std::size_t>(pos) <= text.size() ? text[pos - 1] : ' ';
    const std::size_t o = Open.find(c), k = Close.find(c);
    if (o == std::string_view::npos && k == std::string_view::npos) {
        rt::write_record(6, std::string(1, c) + " is not a valid delimiter");
        return;
    }
    const bool forward = o != std::string_view::npos;
    const char same = c;
    const char other = forward ? Close[o] : Open[k];
    const int n = static_cast<int>(len_trim(text));
    const int step = forward ? 1 : -1;
    // Only the two characters of this bracket kind are counted. From pos 1 of "(a(b)c)" the depth
    // goes to 2 at position 3, to 1 at 5 and to 0 at 7, so match is 7.
    int depth = 1;
    for (int i = pos + step; i >= 1 && i <= n; i += step) {
        if (text[i - 1] == same)
            ++depth;
        else if (text[i - 1] == other && --depth == 0) {
            match = i;
            return;
        }
    }
    rt::write_record(6, std::string(1, c) + " has no matching delimiter");
}

// Reads on until a record has text left or the read gives a nonzero status, in which case line
// keeps its old content.
void Read_Command_Line(int unit, std::string &line, int &status) {
    for (;;) {
        std::string rec;
        status = rt::read_record(unit, rec);
        if (status != 0)
            return;
        rec = std::string(lkrn_text::trim_left(rec));
        if (const std::size_t bang = rec.find('!'); bang != std::string::npos) {
            if (bang == 0)
                continue;
            rec.resize(bang);
        }
        if (len_trim(rec) > 0) {
            line = std::string(lkrn_text::trim_right(rec));
            return;
        }
    }
}

void Read_Real8_Text(std::string_view text, double &value, int &status) {
    status = read_double(text, value);
}

void Read_Real4_Text(std::string_view text, float &value, int &status) {
    double v = 0.0;
    status = read_double(text, v);
    if (status != 0)
        return;
    // The check comes before the cast, so a magnitude that no float can hold gives a status and
    // leaves value unchanged.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        status = Status_Out_Of_Range;
        return;
    }
    value = static_cast<float>(v);
}

void Read_Int8_Text(std::string_view text, std::int64_t &value, int &status) {
    double v = 0.0;
    status = read_double(text, v);
    if (status != 0)
        return;
    // 2^63 itself has no 64-bit value either.
    if (!(std::fabs(v) < 9223372036854775808.0)) {
        status = Status_Out_Of_Range;
        return;
    }
    value = static_cast<std::int64_t>(std::llround(v));
}

void Read_Int4_Text(std::string_view text, int &value, int &status) {
    double v = 0.0;
    status = read_double(text, v);
    if (status != 0)
        return;
    if (!(std::fabs(v) <= 2147483647.0)) {
        status = Status_Out_Of_Range;
        return;
    }
    // Halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3. The range check above
    // keeps the sum within what the truncating cast can hold.
    value = static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

void Write_Real8_Text(double value, std::string &text, std::string_view edit) {
    write_text(value, text, edit);
}
void Write_Real4_Text(float value, std::string &text, std::string_view edit) {
    write_text(value, text, edit);
}
void Write_Int8_Text(std::int64_t value, std::string &text, std::string_view edit) {
    // std::int64_t is long on some platforms, a type distinct from long long even at equal size,
    // so the cast settles which type the template gets.
    write_text(static_cast<long long>(value), text, edit);
}
void Write_Int4_Text(int value, std::string &text, std::string_view edit) {
    write_text(value, text, edit);
}

void Write_Named_Real8(int unit, std::string_view name, double value, std::string_view edit) {
    write_named(unit, name, value, edit);
}
void Write_Named_Real4(int unit, std::string_view name, float value, std::string_view edit) {
    write_named(unit, name, value, edit);
}
void Write_Named_Int8(int unit, std::string_view name, std::int64_t value, std::string_view edit) {
    write_named(unit, name, static_cast<long long>(value), edit);
}
void Write_Named_Int4(int unit, std::string_view name, int value, std::string_view edit) {
    write_named(unit, name, value, edit);
}

// Works on the mantissa and puts the exponent back: "1.500E+03" becomes "1.5E+03" and "2.000"
// becomes "2.0". A text without a point is left alone, because the zeros of "100" carry value.
void Strip_Trailing_Zeros(std::string &text) {
    if (text.find('.') == std::string::npos)
        return;
    const std::size_t size = text.size();
    std::string exponent;
    std::string mantissa = text;
    if (const std::size_t e = text.find_first_of("eE"); e != std::string::npos) {
        exponent = std::string(lkrn_text::trim_right(text.substr(e, 10)));
        mantissa = text.substr(0, e);
    }
    std::size_t n = len_trim(mantissa);
    while (n > 0 && mantissa[n - 1] == '0')
        --n;
    mantissa.resize(n);
    if (n > 0 && mantissa[n - 1] == '.')
        mantissa.push_back('0');
    // The length grows when the added zero needs room, so "5." becomes "5.0" instead of being cut
    // back.
    text = lkrn_text::fit(mantissa + exponent, std::max(size, mantissa.size() + exponent.size()));
}

bool Char_Is_Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Char_Is_Digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace lkrn_pdf_text
