// Line files and keyword lines: counting and reading lines, and the keyword readers.
#include "library/foundation/string_util.h"

#include <algorithm>

#include "library/foundation/string_util_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_string_utilities {

using lkrn_text::len_trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// Limits only the part of a record compared with the stop text in number_lines; longer records are
// still read and counted whole.
constexpr std::size_t Count_Buffer_Length = 256;

// Comment character of the keyword search under way.
char Key_Comment = ' ';

int open_old(int lun, std::string_view filename) {
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Old;
    opt.action = lkrn_runtime::Action::Read;
    opt.position = lkrn_runtime::Position::Rewind;
    return lkrn_runtime::open_unit(lun, filename, opt);
}

// First line from nline_ini to nline_end that holds the keyword; returns its
// 1-based number (0 when none) and the text after the keyword's word, as
// written and lower-cased.
int key_search(std::span<const std::string> filevar, int nline_ini, int nline_end,
               std::string_view keyword, char comment, std::string &rest, std::string &rest_lower) {
    Key_Comment = comment;
    const int nt = std::min(static_cast<int>(filevar.size()), nline_end);
    // The key keeps the keyword's full length: leading blanks move to its end.
    std::string_view kl = trim_left(keyword);
    std::string key(kl);
    key.append(keyword.size() - kl.size(), ' ');
    lcase(key);
    std::string lower;
    for (int i = std::max(nline_ini, 1); i <= nt; ++i) {
        std::string_view work = trim_left(filevar[static_cast<std::size_t>(i - 1)]);
        // After trim_left a non-blank line cannot start with a blank, so the default comment
        // character ' ' excludes nothing and only '!' marks comments.
        if (detail::is_blank(work) || work[0] == '!' || work[0] == Key_Comment)
            continue;
        // A line is blank beyond its text, so a key ending in blanks matches
        // where the line ends.
        lower.assign(work);
        lcase(lower);
        lower.append(key.size(), ' ');
        // The key may match anywhere in the line, also inside a longer word, so a short keyword
        // can be caught by an earlier line that merely contains it.
        std::size_t p = lower.find(key);
        if (p == std::string::npos)
            continue;
        // Blanks were added only at the end of lower, so p is the same column in work. The rest of
        // the matched word is dropped with the keyword: for keyword "cell" and line "CELLS 5.4
        // 90", p is 0, next_word stops at 5 and rest becomes "5.4 90".
        std::size_t pos = p;
        detail::next_word(work, pos);
        rest.assign(trim_right(trim_left(work.substr(pos))));
        rest_lower.assign(trim_right(trim_left(std::string_view(lower).substr(pos))));
        return i;
    }
    return 0;
}

} // namespace

// The unit is not reserved: it stays free until it is opened, so open it before asking again.
// Callers must test for -1.
void get_logunit(int &lun) {
    for (lun = 1; lun <= 499; ++lun)
        if (!lkrn_runtime::unit_opened(lun))
            return;
    lun = -1;
}

// A file that does not exist gives n = 0 without setting the error pair, whereas one that cannot
// be opened sets it.
void number_lines(std::string_view filename, int &n, std::optional<std::string_view> input_string) {
    int lun;
    get_logunit(lun);
    n = 0;
    // Trailing blanks of input_string do not count. A blank one gives c = 0 and an empty key,
    // which the first record matches, so n stays 0.
    const std::size_t c = input_string ? len_trim(*input_string) : 0;
    std::string_view name = trim_right(filename);
    if (!lkrn_runtime::file_exists(name))
        return;
    if (lun < 0 || open_old(lun, name) != 0) {
        detail::set_err("The file" + std::string(name) + " cannot be opened ");
        return;
    }
    const std::string key = input_string ? u_case(input_string->substr(0, c)) : std::string();
    std::string record;
    for (;;) {
        int ios = lkrn_runtime::read_record(lun, record);
        if (ios == lkrn_runtime::IOSTAT_END)
            break;
        if (ios != 0) {
            // A short count must not pass for the length of the file.
            detail::set_err("Error reading line " + lkrn_runtime::int_text(n + 1) +
                            " of the file " + std::string(name));
            break;
        }
        if (input_string) {
            std::string_view buf =
                std::string_view(record).substr(0, std::min(record.size(), Count_Buffer_Length));
            // Only the first c characters are compared, so the key "LOOP" also stops at a line
            // starting with "loop_1". The stopping line itself is not counted.
            std::string head(trim_left(buf).substr(0, std::min(c, trim_left(buf).size())));
            head.append(c - head.size(), ' ');
            if (u_case(head) == key)
                break;
        }
        ++n;
    }
    lkrn_runtime::close_unit(lun);
}

// The error state is reset first, so the ERR_String test at the end sees only failures of this
// call.
void reading_lines(std::string_view filename, int nlines, std::span<std::string> filevar) {
    init_err_string();
    int lun;
    get_logunit(lun);
    std::string_view name = trim_right(filename);
    if (!lkrn_runtime::file_exists(name)) {
        detail::set_err("The file" + std::string(name) + " does not exist ");
        return;
    }
    if (lun < 0 || open_old(lun, name) != 0) {
        detail::set_err("The file" + std::string(name) + " cannot be opened ");
        return;
    }
    const int n = std::min(nlines, static_cast<int>(filevar.size()));
    int j = 0;
    for (; j < n; ++j) {
        std::string &line = filevar[static_cast<std::size_t>(j)];
        int ios = lkrn_runtime::read_record(lun, line);
        if (ios == 0)
            continue;
        // j is the count of lines read so far. With nlines = 5 and a file of three lines, the end
        // is met at j = 3: the message reports 3 lines and entries 3 and 4 are cleared below.
        line.clear();
        if (ios == lkrn_runtime::IOSTAT_END)
            detail::set_err("The file" + std::string(name) + " holds only " +
                            lkrn_runtime::int_text(j) + " lines ");
        else
            detail::set_err("Error reading line " + lkrn_runtime::int_text(j + 1) +
                            " of the file " + std::string(name));
        break;
    }
    // Lines not read are blank.
    for (int k = j; k < n; ++k)
        filevar[static_cast<std::size_t>(k)].clear();
    lkrn_runtime::close_unit(lun);
    // Reported only when no read failed, so that an earlier message is not overwritten. The lines
    // that fit are still delivered.
    if (!ERR_String && nlines > static_cast<int>(filevar.size()))
        detail::set_err("Dimension of FILEVAR exceeded in READING_LINES");
}

// The search includes line nline_ini itself, and a hit leaves nline_ini on the matching line. To
// find the next occurrence the caller must advance it by one. Without a hit nline_ini is unchanged
// and string is empty.
void read_key_str(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                  std::string_view keyword, std::string &string, char comment) {
    string.clear();
    std::string lower;
    int i = key_search(filevar, nline_ini, nline_end, keyword, comment, string, lower);
    if (i > 0)
        nline_ini = i;
}

void read_key_strval(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                     std::string_view keyword, std::string &string, std::span<float> vet,
                     std::span<int> ivet, int *iv, char comment) {
    string.clear();
    // An empty array stands for one not given: the numbers need all three.
    const bool numbers = iv && !vet.empty() && !ivet.empty();
    if (numbers) {
        std::fill(vet.begin(), vet.end(), 0.0f);
        std::fill(ivet.begin(), ivet.end(), 0);
        *iv = 0;
    }
    std::string lower;
    int i = key_search(filevar, nline_ini, nline_end, keyword, comment, string, lower);
    if (i == 0)
        return;
    // Moves on any hit, even if the numbers after the keyword cannot be read, unlike in
    // read_key_value.
    nline_ini = i;
    if (numbers && !detail::is_blank(string)) {
        getnum(string, vet, ivet, *iv);
        // With a zero count no partly read values are left for the caller.
        if (*iv == 0) {
            std::fill(vet.begin(), vet.end(), 0.0f);
            std::fill(ivet.begin(), ivet.end(), 0);
        }
    }
}

// iv = 0 can mean that the keyword is absent or that no number follows it. line_key tells them
// apart only if the caller presets it, since it is written, in lower case, only on a hit.
void read_key_value(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                    std::string_view keyword, std::span<float> vet, std::span<int> ivet, int &iv,
                    char comment, std::string *line_key) {
    iv = 0;
    std::fill(vet.begin(), vet.end(), 0.0f);
    std::fill(ivet.begin(), ivet.end(), 0);
    std::string rest, lower;
    int i = key_search(filevar, nline_ini, nline_end, keyword, comment, rest, lower);
    if (i == 0)
        return;
    getnum(lower, vet, ivet, iv);
    if (line_key)
        *line_key = lower;
    // nline_ini advances only while the error flag is clear, so after a failed read it still holds
    // the start of the search.
    if (!ERR_String)
        nline_ini = i;
}

// Works as read_key_value does, but getnum_std splits each word into a value in vet1 and its
// deviation in vet2 at the same index.
void read_key_valuestd(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                       std::string_view keyword, std::span<float> vet1, std::span<float> vet2,
                       int &iv, char comment) {
    iv = 0;
    std::fill(vet1.begin(), vet1.end(), 0.0f);
    std::fill(vet2.begin(), vet2.end(), 0.0f);
    std::string rest, lower;
    int i = key_search(filevar, nline_ini, nline_end, keyword, comment, rest, lower);
    if (i == 0)
        return;
    getnum_std(lower, vet1, vet2, iv);
    if (!ERR_String)
        nline_ini = i;
}

} // namespace lkrn_string_utilities
