// The free-format field reader FindFMT, its messages, and the column count of numeric format texts.
#include "library/foundation/string_util.h"

#include <algorithm>
#include <limits>

#include "library/foundation/string_util_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_string_utilities {

namespace {

constexpr char Tab = '\t';
// Numeric codes are negative so that they cannot collide with character-field codes, which
// sgetftmfield builds as 49 to 62, or with 0, which it returns when no field was read.
constexpr int Code_Integer = -1;
constexpr int Code_Real = -2;
constexpr std::size_t Message_Line_Length = 132;
constexpr int Max_Message_Lines = 5;

// Rows -2 to 12 of the message table.
constexpr std::array<std::string_view, 15> Message_Table = {
    "FindFMT: data line FORTRAN read error nber:",
    "FindFMT: End of file !",
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
};

// The code must lie between -2 and 12: adding 2 maps -2 to index 0 and 12 to index 14. findfmt_err
// sorts out other codes before it calls this.
std::string_view message_row(int code) {
    return Message_Table[static_cast<std::size_t>(code + 2)];
}

bool is_sign(char c) {
    return c == '+' || c == '-';
}
bool is_exp(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
bool is_numeric_code(int code) {
    return code == Code_Integer || code == Code_Real;
}

// Stores line k, counted from 1, cut to the line length. The line count is left alone, so callers
// set it themselves.
void set_message_line(int k, std::string text) {
    if (text.size() > Message_Line_Length)
        text.resize(Message_Line_Length);
    FindFMT_State.message_lines.lines[static_cast<std::size_t>(k - 1)] = std::move(text);
}

// Appends a line to the message record; a full record keeps what it holds.
void append_message_line(std::string text) {
    FindFMT_Message_Lines &m = FindFMT_State.message_lines;
    if (m.line_count >= Max_Message_Lines)
        return;
    ++m.line_count;
    set_message_line(m.line_count, std::move(text));
}

std::string fmt_int(std::string_view fmt, int n) {
    return lkrn_runtime::write_fmt(fmt, {n});
}

void report(std::string_view line, int column) {
    findfmt_err(line, column);
    append_message_line(" => Please check your input file at line: " +
                        fmt_int("(i6)", FindFMT_State.line_number) + " !");
}

} // namespace

void init_findfmt(std::optional<int> nline) {
    FindFMT_State.line_number = nline.value_or(0);
    FindFMT_State.message_lines.line_count = 0;
    for (std::string &l : FindFMT_State.message_lines.lines)
        l.clear();
}

// Moves the counter without reading, so that a caller who consumed records itself can keep later
// messages on the right line number.
void inc_linenum(int n) {
    FindFMT_State.line_number += n;
}

// Rewrites the message record from the current error code: the message, an echo of the data line
// and, for p of 1 or more, a pointer under column p. Codes 0 and -1 leave the record untouched,
// which is why FindFMT writes the end-of-file text itself.
void findfmt_err(std::string_view line, int p) {
    const int code = FindFMT_State.error_code;
    if (code == 0 || code == -1)
        return;
    FindFMT_Message_Lines &m = FindFMT_State.message_lines;
    std::string l1(" ");
    if (code <= -2) {
        l1.append(message_row(-2));
        // Undoes the encoding made in FindFMT: a read status of 5 is stored as -105 and printed as
        // 5 again.
        l1.append(fmt_int("(i4)", -100 - code));
    } else if (code <= 12) {
        l1.append(message_row(code));
    } else {
        l1 = " FMT decode error number:" + fmt_int("(i2)", code);
    }
    m.line_count = 1;
    set_message_line(1, std::move(l1));
    // At least one column is echoed, so a blank line shows as one quoted blank; the padding below
    // covers an empty line, which has no character to echo.
    const std::size_t lt = std::max<std::size_t>(lkrn_text::len_trim(line), 1);
    std::string_view echo = line.substr(0, std::min(lt, line.size()));
    std::string l2, l3;
    // The blank and two quotes add three columns, so 129 is the longest line that still fits the
    // 132 of a message line.
    if (lt <= 129) {
        l2 = " '";
        l2.append(echo);
        l2.append(lt - echo.size(), ' ');
        l2.push_back('\'');
        // The echo starts after a blank and a quote, so column p stands at place p + 2. For p = 4
        // the pointer is a blank, four dashes and the caret in place 6; column 1 has its own form
        // with the caret in place 3.
        if (p == 1)
            l3 = "  ^----";
        else if (p >= 2)
            l3 = " " + std::string(static_cast<std::size_t>(p), '-') + "^";
    } else {
        // Without quotes the echo is shifted by one place only, hence p - 1 dashes before the
        // caret.
        l2 = " ";
        l2.append(echo);
        if (p >= 1)
            l3 = " " + std::string(static_cast<std::size_t>(p - 1), '-') + "^";
    }
    m.line_count = 2;
    set_message_line(2, std::move(l2));
    if (!l3.empty()) {
        m.line_count = 3;
        set_message_line(3, std::move(l3));
    }
}

void sgetftmfield(int &code, std::string_view templ, int &position, int templ_length) {
    ++position;
    code = 0;
    if (position > templ_length || position > static_cast<int>(templ.size()))
        return;
    const char c = lkrn_text::upper(templ[static_cast<std::size_t>(position - 1)]);
    if (c == 'I')
        code = Code_Integer;
    else if (c == 'F')
        code = Code_Real;
    else if (c >= '1' && c <= '9')
        code = c;
    else if (c >= 'A' && c <= 'E')
        code = 58 + (c - 'A');
    else
        FindFMT_State.error_code = 6;
}

// Measures the numeric field that starts after column position, without converting it. The width
// includes the leading blanks: "12 7" read with II gives width 2 for "12" and width 2 for " 7". On
// success position is the last column taken, or one past line_length when the line ended inside
// the field.
void treatnumerfield(int code, std::string &line, int line_length, int &position, int &width) {
    // The column and the width are kept in locals and stored on the way out:
    // through the references every character read would reload them.
    int q = position;
    int w = width;
    // The destructor runs on each return below, error or not, so position and width reach the
    // caller in all cases. It must be declared after q and w, which it refers to.
    struct Store_On_Exit {
        int &position, &width;
        const int &q, &w;
        ~Store_On_Exit() {
            position = q;
            width = w;
        }
    } store{position, width, q, w};
    const int q0 = q;
    const int L = line_length;
    const bool real = code == Code_Real;
    int &err = FindFMT_State.error_code;
    auto at = [&](int col) { return line[static_cast<std::size_t>(col - 1)]; };
    w = 0;
    bool sign = false;
    bool point = false;
    char c = ' ';
    // Blanks and signs before the number.
    for (;;) {
        ++q;
        if (q > L)
            return;
        ++w;
        c = at(q);
        if (c == Tab) {
            // Any tab before the number separates like a blank, the line's first one too (an
            // editor's indent): ending the field at a tab that follows blanks would read a zero
            // there and shift every later value one field on.
            line[static_cast<std::size_t>(q - 1)] = ' ';
            c = ' ';
        }
        if (c == ' ') {
            // A sign has to touch its number, so "- 5" is an incomplete number.
            if (sign) {
                err = 12;
                return;
            }
            // A run of blanks at once: each would take this branch again.
            while (q < L && line[static_cast<std::size_t>(q)] == ' ') {
                ++q;
                ++w;
            }
            continue;
        }
        if (is_sign(c)) {
            sign = true;
            continue;
        }
        // Past column 1 a field must open with a blank, a tab or a sign. Template 2I on "ab7"
        // fails here, since the 7 directly follows the text. A sign has already gone round the
        // loop, so the digit after it arrives with w at 2 and passes.
        if (q0 > 1 && w == 1) {
            err = 10;
            return;
        }
        if (c == '.') {
            if (!real) {
                err = 3;
                return;
            }
            point = true;
        } else if (is_exp(c)) {
            err = real ? 11 : 5;
            return;
        } else if (!detail::is_digit(c)) {
            err = 7;
            return;
        }
        break;
    }
    // The number itself.
    for (;;) {
        // A run of digits at once: a digit after any character of a number is
        // taken as it is, and only the last one matters to what follows.
        int j = q;
        while (j < L && detail::is_digit(line[static_cast<std::size_t>(j)]))
            ++j;
        if (j > q) {
            w += j - q;
            q = j;
            c = at(q);
        }
        // After a run of digits this is the last digit. The tests below need it to tell the
        // exponent sign in "1e-5" from the sign that opens a new number in "1-5".
        const char prev = c;
        ++q;
        if (q > L)
            return;
        ++w;
        c = at(q);
        if (c == '.') {
            if (point) {
                err = 4;
                return;
            }
            if (!real) {
                err = 3;
                return;
            }
            point = true;
        } else if (c == ' ' || c == Tab) {
            // A number ending in a sign, as in "1e- ", is incomplete. Otherwise the blank is
            // handed back by stepping q and w down, so that the next field finds it as its
            // separator.
            if (is_sign(prev)) {
                err = 12;
            } else {
                --q;
                --w;
            }
            return;
        } else if (is_sign(c)) {
            if (is_sign(prev)) {
                err = 4;
                return;
            }
            if (real && is_exp(prev))
                continue;
            // The sign opens the next field: 1.5-2.3 holds two numbers.
            --q;
            --w;
            return;
        } else if (is_exp(c)) {
            if (is_sign(prev)) {
                err = 11;
                return;
            }
            if (prev == c) {
                err = 4;
                return;
            }
        } else if (!detail::is_digit(c)) {
            err = 7;
            return;
        }
    }
}

// Measures a text field of up to code - 48 characters. Unlike in treatnumerfield, width counts
// just the columns skipped before the text, while the length of the text goes back through code.
// For "ab  xyz" with template 23 the second field gives width 2 and code 51, which buildfmt writes
// as tr2,a3.
void treatmcharfield(int &code, std::string_view line, int line_length, int &position, int &width) {
    int &q = position;
    int &w = width;
    const int L = line_length;
    const int m = code - 48;
    auto at = [&](int col) { return line[static_cast<std::size_t>(col - 1)]; };
    w = 0;
    if (q >= L)
        return;
    // A field that begins past column 1 must first cross one blank or tab; that column counts as
    // skipped.
    if (q > 1) {
        ++q;
        if (at(q) != ' ' && at(q) != Tab) {
            FindFMT_State.error_code = 10;
            return;
        }
        ++w;
    }
    for (;;) {
        if (q >= L)
            return; // the line ended among the blanks
        ++q;
        if (at(q) == ' ') {
            ++w;
            continue;
        }
        // The first column that is not blank is handed back, because the loop below advances
        // before it looks.
        --q;
        break;
    }
    int n = 0;
    while (q < L && n < m) {
        ++q;
        ++n;
        if (at(q) == ' ' || at(q) == Tab) {
            --q;
            --n;
            break;
        }
    }
    // The code shrinks to the characters found: a field of 3 that meets "ab " goes from 51 to 50
    // and is written as a2.
    if (n == 0)
        FindFMT_State.error_code = 8;
    else
        code = 48 + n;
}

// Appends one descriptor and a comma to fmt. fmt_position is the count of characters written so
// far and thus the index of the next one. fmt keeps its size throughout, so the pointer taken from
// it stays valid; a full buffer sets error 9 and stops.
void buildfmt(int code, int width, int &fmt_position, std::string &fmt) {
    const int len = static_cast<int>(fmt.size());
    // The position is kept in a local and stored on the way out, as each
    // character stored would otherwise reload it.
    int at = fmt_position;
    struct Store_On_Exit {
        int &position;
        const int &at;
        ~Store_On_Exit() { position = at; }
    } store{fmt_position, at};
    char *const text = fmt.data();
    auto put = [&](char c) {
        if (at + 1 > len) {
            FindFMT_State.error_code = 9;
            return false;
        }
        text[at] = c;
        ++at;
        return true;
    };
    // Widths and counts in full decimal, however many digits they need.
    auto put_number = [&](int n) {
        char digits[12];
        int k = 0;
        // Digits come out lowest first and are then written in reverse. The test at the end lets 0
        // give one digit.
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && k < 12);
        while (k > 0)
            if (!put(digits[--k]))
                return false;
        return true;
    };
    if (is_numeric_code(code)) {
        if (!put(code == Code_Integer ? 'i' : 'f') || !put_number(std::max(width, 0)))
            return;
        // By Fortran's input rules a point written in the data overrides the decimals of the
        // descriptor, so f3.0 reads "1.5" as 1.5 and " 15" as 15.
        if (code == Code_Real && (!put('.') || !put('0')))
            return;
    } else {
        if (width > 0) {
            if (!put('t') || !put('r') || !put_number(width) || !put(','))
                return;
        }
        if (!put('a') || !put_number(code - 48))
            return;
    }
    put(',');
}

// Builds a Fortran format that fits one free-format line, so that the caller can read the line
// with it. For a positive unit it first reads records up to a data line; otherwise it uses the
// line passed in. Each template character then goes through sgetftmfield, one of the two field
// scanners and buildfmt, with q as the last data column taken and k as the last template column.
// "12 7" with II gives "(i2,i2)". The line may come back changed, with tabs turned into blanks.
void FindFMT(int unit, std::string &line, std::string_view templ, std::string &fmt,
             std::optional<int> echo_unit, int fmt_length) {
    FindFMT_State_Type &st = FindFMT_State;
    fmt.assign(static_cast<std::size_t>(std::max(fmt_length, 2)), ' ');
    fmt[0] = '(';
    fmt[1] = ')';
    // The buffer has at least two characters while "()" is written; this sets the length that
    // buildfmt checks against.
    fmt.resize(static_cast<std::size_t>(std::max(fmt_length, 0)));
    int fpos = 1;
    st.error_code = 0;
    ++st.line_number;
    // Only the first fpos characters are ever written: trimming the rest of
    // the blank buffer on every line cost more than reading the line.
    auto finish = [&] {
        // Two characters at least keep the "()" of a call that wrote no field. After an error
        // further on, fmt holds an unfinished text such as "(i2,", so error_code must be checked
        // before fmt is used.
        const std::size_t written = static_cast<std::size_t>(std::max(fpos, 2));
        fmt.resize(lkrn_text::len_trim(std::string_view(fmt).substr(0, written)));
    };
    if (detail::is_blank(templ)) {
        st.error_code = 1;
        report(line, 0);
        finish();
        return;
    }
    const int T = static_cast<int>(lkrn_text::len_trim(templ));
    if (unit > 0) {
        for (;;) {
            const int ios = lkrn_runtime::read_record(unit, line);
            if (ios == lkrn_runtime::IOSTAT_END) {
                st.error_code = -1;
                append_message_line(" => Non FATAL End of file !,  logical unit: " +
                                    fmt_int("(i4)", unit));
                finish();
                return;
            }
            if (ios != 0) {
                st.error_code = -100 - ios;
                report(line, 0);
                finish();
                return;
            }
            // The echo comes before the comment test, so skipped comment and blank lines are
            // echoed too.
            if (echo_unit && *echo_unit > 0)
                lkrn_runtime::write_record(*echo_unit, lkrn_text::trim_right(line));
            // Skipped lines are counted as well, so messages name the position of the data line
            // among the records read.
            if (!line.empty() && (line[0] == '!' || line[0] == '#'))
                ++st.line_number;
            else if (detail::is_blank(line))
                ++st.line_number;
            else
                break;
        }
    }
    const int L = static_cast<int>(lkrn_text::len_trim(line));
    int q = 0;
    int k = 0;
    int code = 0;
    int w = 0;
    bool exhausted = false;
    while (!exhausted) {
        // Once the template is used up, the rest of the line is not looked at.
        if (k + 1 > T)
            break;
        sgetftmfield(code, templ, k, T);
        if (st.error_code != 0) {
            report(line, q);
            finish();
            return;
        }
        if (is_numeric_code(code))
            treatnumerfield(code, line, L, q, w);
        else
            treatmcharfield(code, line, L, q, w);
        if (st.error_code != 0) {
            report(line, q);
            finish();
            return;
        }
        // An empty line passed in by the caller ends up here: the scanner returns at once with
        // width 0 and no error of its own.
        if (is_numeric_code(code) && w == 0) {
            st.error_code = 8;
            report(line, q);
            finish();
            return;
        }
        buildfmt(code, w, fpos, fmt);
        if (st.error_code != 0) {
            report(line, q);
            finish();
            return;
        }
        exhausted = q >= L;
    }
    if (exhausted) {
        // Missing trailing values read as one blank column each.
        while (k < T) {
            sgetftmfield(code, templ, k, T);
            // "7" with III gives "(i1,i1,i1)". For a text field the 1 is a skipped column, so tr1
            // comes before its full length.
            if (st.error_code == 0)
                buildfmt(code, 1, fpos, fmt);
            if (st.error_code != 0) {
                report(line, q);
                finish();
                return;
            }
        }
    }
    // Replaces the comma that buildfmt left after the last descriptor.
    fmt[static_cast<std::size_t>(fpos - 1)] = ')';
    finish();
}

// Adds up the columns of a numeric format: "(I5,2X,3F8.4)" gives 5 + 2 + 24 = 31. On failure
// columns is 0 and the error message is set; an item without one of the letters F, I, G, E or X is
// a failure, and so is a total of 0.
void NumCol_from_NumFmt(std::string_view fmt, int &columns) {
    std::string s = pack_string(u_case(lkrn_text::trim_left(fmt)));
    columns = 0;
    // Summed wide: three fields of 99999 x 9999 columns already pass the int range.
    long long total = 0;
    auto fail = [&] {
        columns = 0;
        detail::set_err("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
    };
    if (s.size() < 2)
        return fail();
    std::string_view body = std::string_view(s).substr(1, s.size() - 2);
    std::size_t from = 0;
    for (;;) {
        std::size_t comma = body.find(',', from);
        std::string item(body.substr(from, comma == std::string_view::npos ? std::string_view::npos
                                                                           : comma - from));
        if (item.size() > 10)
            item.resize(10);
        // Decimals do not add to the width, so F8.4 is cut to F8.
        if (std::size_t dot = item.find('.'); dot != std::string::npos)
            item.resize(dot);
        std::size_t p = item.find_first_of("FIGEX");
        if (p == std::string::npos)
            return fail();
        const char letter = item[p];
        // Blanking the letter leaves numbers that a list-directed read can split: "3F8" becomes "3
        // 8", repeat and width.
        item[p] = ' ';
        if (p == 0) {
            int wd = 0;
            if (lkrn_runtime::read_list(item, {lkrn_runtime::In(wd)}) == 0)
                total += wd;
        } else if (letter == 'X') {
            int count = 0;
            if (lkrn_runtime::read_list(std::string_view(item).substr(0, p),
                                        {lkrn_runtime::In(count)}) == 0)
                total += count;
        } else {
            int r = 0, wd = 0;
            if (lkrn_runtime::read_list(item, {lkrn_runtime::In(r), lkrn_runtime::In(wd)}) == 0)
                total += static_cast<long long>(r) * wd;
        }
        if (total > std::numeric_limits<int>::max())
            return fail();
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    if (total <= 0 || total > std::numeric_limits<int>::max())
        return fail();
    columns = static_cast<int>(total);
}

} // namespace lkrn_string_utilities
