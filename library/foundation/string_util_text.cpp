// Text utilities of the string module: case, packing, counting, word splitting, separators and file
// names.
#include "library/foundation/string_util.h"

#include <algorithm>

#include "library/foundation/string_util_detail.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/format.h"

namespace lkrn_string_utilities {

namespace detail {

// Records a failure in ERR_String and ERR_String_Mess instead of throwing. It does not end the
// caller, so the routines below return right after it, with the words or positions stored so far
// left in place.
void set_err(std::string_view message) {
    lkrn_error::set_error_pair(ERR_String, ERR_String_Mess, message);
}

} // namespace detail

using lkrn_text::len_trim;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

// getword calls this on entry, but get_separator_pos and get_substring_positions do not, so a flag
// raised earlier survives those two. Call it first when the flag is to be tested after them.
void init_err_string() {
    ERR_String = false;
    ERR_String_Mess.clear();
}

std::string u_case(std::string_view text) {
    std::string r(text);
    ucase(r);
    return r;
}

std::string l_case(std::string_view text) {
    std::string r(text);
    lcase(r);
    return r;
}

// Stops at the trimmed length, since the trailing blanks beyond it have no case to change; the
// line keeps its length.
void ucase(std::string &line) {
    std::size_t n = len_trim(line);
    for (std::size_t i = 0; i < n; ++i)
        line[i] = lkrn_text::upper(line[i]);
}

void lcase(std::string &line) {
    std::size_t n = len_trim(line);
    for (std::size_t i = 0; i < n; ++i)
        line[i] = lkrn_text::lower(line[i]);
}

// Drops inner blanks as well as outer ones, but only the character ' ': a tab stays. "P 21 21 21"
// becomes "P212121".
std::string pack_string(std::string_view string) {
    std::string r;
    r.reserve(string.size());
    for (char c : string)
        if (c != ' ')
            r.push_back(c);
    return r;
}

// Trailing blanks of both arguments are ignored, and a blank substr counts as 0. "aba" occurs
// twice in "ababa", as step is 2 and the search resumes at index 2. "aaa" in "aaaaa" also gives 2,
// at 0 and 2; the match at 1 is passed over.
int string_count(std::string_view string, std::string_view substr) {
    std::string_view s = trim_right(string);
    std::string_view t = trim_right(substr);
    if (t.empty())
        return 0;
    // Resume at the last character of each match, and past a one-character
    // match, so that the count always advances.
    const std::size_t step = std::max<std::size_t>(t.size() - 1, 1);
    int count = 0;
    std::size_t from = 0;
    for (;;) {
        std::size_t i = s.find(t, from);
        if (i == std::string_view::npos)
            return count;
        ++count;
        from = i + step;
    }
}

// Cuts from the last occurrence of to_strip to the end, whatever follows it: "data.cfl.bak"
// without ".cfl" gives "data". With no match only trailing blanks go; a match at index 0 leaves an
// empty string.
std::string strip_string(std::string_view string, std::string_view to_strip) {
    std::string_view r = trim_right(string);
    std::string_view t = trim_right(to_strip);
    if (t.empty())
        return std::string(r);
    std::size_t i = string.rfind(t);
    if (i != std::string_view::npos && i > 0)
        r = trim_right(string.substr(0, std::min(i, r.size())));
    else if (i == 0)
        r = {};
    return std::string(r);
}

bool equal_sets_text(std::span<const std::string> text1, int count1,
                     std::span<const std::string> text2, int count2) {
    // Texts are stored trimmed, so no declared length is left to compare.
    if (count1 != count2)
        return false;
    if (count1 <= 0)
        return true;
    // A count may exceed its span, so it is cut to the span's size before the loops index by it.
    // Both counts are positive here, so the casts cannot wrap.
    const std::size_t n1 = std::min<std::size_t>(static_cast<std::size_t>(count1), text1.size());
    const std::size_t n2 = std::min<std::size_t>(static_cast<std::size_t>(count2), text2.size());
    for (std::size_t i = 0; i < n1; ++i) {
        bool found = false;
        for (std::size_t j = 0; j < n2 && !found; ++j)
            found = lkrn_text::equal_trimmed(text1[i], text2[j]);
        if (!found)
            return false;
    }
    return true;
}

// Moves the first word of line1 into line2 and keeps the trimmed remainder, so repeated calls
// consume a line. With "abc" taken from "abc  def g", nlong2 is 3, line1 "def g" and nlong1 5. The
// pointers may be null, but line2 must not point to line1, because it is cleared before line1 is
// read.
void cutst(std::string &line1, int *nlong1, std::string *line2, int *nlong2) {
    if (nlong1)
        *nlong1 = 0;
    if (nlong2)
        *nlong2 = 0;
    if (line2)
        line2->clear();
    std::string_view s = line1;
    std::size_t pos = 0;
    std::string_view word = detail::next_word(s, pos);
    if (word.empty()) {
        line1.clear();
        return;
    }
    if (nlong2)
        *nlong2 = static_cast<int>(word.size());
    if (line2)
        line2->assign(word);
    // Copied into its own string first, because s is a view into line1, which the next statement
    // overwrites.
    std::string rest(trim_right(trim_left(s.substr(pos))));
    line1 = std::move(rest);
    if (nlong1)
        *nlong1 = static_cast<int>(line1.size());
}

void getword(std::string_view line, std::span<std::string> dire, int &iwrd) {
    init_err_string();
    iwrd = 0;
    std::size_t pos = 0;
    for (;;) {
        // Blanks are skipped here so that the quote test below sees the first character of the
        // word.
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        std::string_view word;
        if (pos < line.size() && line[pos] == '"') {
            std::size_t close = line.find('"', pos + 1);
            if (close == std::string_view::npos) {
                detail::set_err("Non balanced quotes!");
                return;
            }
            // Leading blanks inside the quotes are kept, trailing ones dropped.
            word = trim_right(line.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else {
            word = detail::next_word(line, pos);
        }
        if (word.empty())
            return;
        // Tested only once a further word is found, so a line with exactly as many words as dire
        // has elements raises no error.
        if (static_cast<std::size_t>(iwrd) >= dire.size()) {
            detail::set_err("Dimension of DIRE exceeded");
            return;
        }
        dire[static_cast<std::size_t>(iwrd)].assign(word);
        ++iwrd;
    }
}

// Quotes a name only if a blank remains after trimming, so that getword and first_name_word read
// it back as one word.
std::string name_word(std::string_view name) {
    name = trim(name);
    if (name.find(' ') == std::string_view::npos)
        return std::string(name);
    return "\"" + std::string(name) + "\"";
}

// Without a closing quote the text is split as an ordinary word and no error is set, unlike in
// getword.
std::string first_name_word(std::string_view s) {
    s = trim_left(s);
    if (!s.empty() && s[0] == '"') {
        if (const std::size_t close = s.find('"', 1); close != std::string_view::npos)
            return std::string(trim(s.substr(1, close - 1)));
    }
    std::size_t pos = 0;
    return std::string(detail::next_word(s, pos));
}

// Positions are 1-based and separators between quotes are skipped: for commas in a,"b,c",d the
// result is 2 and 8, with ncar 2. An unclosed quote ends the scan without an error, keeping the
// positions found so far.
void get_separator_pos(std::string_view line, char car, std::span<int> pos, int &ncar) {
    ncar = 0;
    const std::size_t n = len_trim(line);
    for (std::size_t i = 0; i < n; ++i) {
        if (line[i] == '"') {
            std::size_t close = line.substr(0, n).find('"', i + 1);
            if (close == std::string_view::npos)
                return;
            // The loop's ++i then steps past the closing quote, which would otherwise be taken as
            // an opening one.
            i = close;
            continue;
        }
        if (line[i] == car) {
            if (static_cast<std::size_t>(ncar) >= pos.size()) {
                detail::set_err("Dimension of POS exceeded in GET_SEPARATOR_POS");
                return;
            }
            pos[static_cast<std::size_t>(ncar++)] = static_cast<int>(i) + 1;
        }
    }
}

// Advances one character at a time, so overlapping matches all count: "aaa" in "aaaaa" gives 1, 2
// and 3, where string_count returns 2.
void get_substring_positions(std::string_view string, std::string_view substr, std::span<int> pos,
                             int &nsubs) {
    nsubs = 0;
    std::string_view t = trim_right(substr);
    if (t.empty())
        return;
    const std::size_t n = len_trim(string);
    for (std::size_t i = 0; i < n && i + t.size() <= string.size(); ++i) {
        if (string.compare(i, t.size(), t) != 0)
            continue;
        if (static_cast<std::size_t>(nsubs) >= pos.size()) {
            detail::set_err("Dimension of POS exceeded in GET_SUBSTRING_POSITIONS");
            return;
        }
        pos[static_cast<std::size_t>(nsubs++)] = static_cast<int>(i) + 1;
    }
}

void sstring_replace(std::string &string, std::string_view substr, std::string_view repl,
                     std::string &warning) {
    warning.clear();
    if (substr.empty())
        return;
    // The result is built apart and assigned last, since the matches and pieces are still being
    // read from string.
    std::string out;
    if (repl.find(substr) == std::string_view::npos) {
        // One pass from left to right: rescanning from the start after each
        // replacement can grow the text without end (ab -> bbaa in aab).
        std::size_t from = 0;
        for (;;) {
            std::size_t i = string.find(substr, from);
            if (i == std::string::npos)
                break;
            out.append(string, from, i - from);
            out.append(repl);
            from = i + substr.size();
        }
        // substr is not empty, so from is above 0 after any match. Zero means none was found, and
        // the string then keeps even its trailing blanks.
        if (from == 0)
            return;
        out.append(string, from, std::string::npos);
        out.resize(len_trim(out));
        string = std::move(out);
        return;
    }
    // The replacement holds the substring: cut the text into the pieces between
    // occurrences of the trimmed substring (an occurrence inside the previous
    // one is not taken) and rebuild it; the pieces lose their trailing blanks.
    std::string_view t = trim_right(substr);
    std::string_view s = trim_right(string);
    if (t.empty())
        return;
    std::size_t from = 0;
    bool any = false;
    for (;;) {
        std::size_t i = s.find(t, from);
        if (i == std::string_view::npos)
            break;
        any = true;
        std::string_view piece = s.substr(from, i - from);
        out.resize(len_trim(out));
        out.append(trim_right(piece));
        out.append(repl);
        // The untrimmed length of substr can reach past the trimmed text: "ab " in "x ab" gives 2
        // + 3 = 5, cut to 4. Without the cut, s.substr(from) below would throw.
        from = std::min(i + substr.size(), s.size());
    }
    if (!any)
        return;
    out.resize(len_trim(out));
    out.append(trim_right(s.substr(from)));
    string = std::move(out);
}

// Expects a one-character separator, since i + 1 skips one character: dir/a.cfl with / has i = 3
// and gives a.cfl. An empty separator matches at the end of the name, where the min keeps substr
// from throwing.
void get_basename(std::string_view filename, std::string_view separator, std::string &basename) {
    std::size_t i = filename.rfind(trim_right(separator));
    if (i == std::string_view::npos)
        basename.assign(trim_right(filename));
    else
        basename.assign(trim_right(filename.substr(std::min(i + 1, filename.size()))));
}

void get_dirname(std::string_view filename, std::string &dirname) {
    std::size_t i = filename.rfind('\\');
    if (i == std::string_view::npos)
        dirname.assign(trim_right(filename));
    else
        dirname.assign(trim_right(filename.substr(0, i)));
}

// Only the last dot counts: data.tar.gz gives .gz with dotinc and gz without. For a name ending in
// a dot, i + 1 equals the size, which substr accepts, and the result is empty.
void get_extension(std::string_view filename, std::string &extension, bool dotinc) {
    std::size_t i = filename.rfind('.');
    if (i == std::string_view::npos) {
        extension.clear();
        return;
    }
    extension.assign(trim_right(filename.substr(dotinc ? i : i + 1)));
}

} // namespace lkrn_string_utilities
