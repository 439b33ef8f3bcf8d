#include "library/raw_data/raw_data.h"

#include <algorithm>

#include "library/foundation/string_util.h"
#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_raw_data {

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_Numor, ERR_Numor_Mess, text);
}

std::string_view numor_line(std::span<const std::string> lines, int L) {
    if (L < 1 || static_cast<std::size_t>(L) > lines.size())
        return {};
    const std::string &s = lines[static_cast<std::size_t>(L - 1)];
    return std::string_view(s).substr(0, std::min<std::size_t>(s.size(), Numor_Line_Length));
}

void read_numor_lines(std::string_view path, std::vector<std::string> &lines, int &n) {
    lines.clear();
    lkrn_string_utilities::number_lines(path, n);
    if (n < 1) {
        n = 0;
        return;
    }
    lines.assign(static_cast<std::size_t>(n), std::string());
    lkrn_string_utilities::reading_lines(path, n, lines);
    for (std::string &s : lines)
        if (s.size() > Numor_Line_Length)
            s.resize(Numor_Line_Length);
}

std::string numor6(int numor) {
    return lkrn_runtime::write_fmt("(i6.6)", {numor});
}

std::string_view columns(std::string_view text, int i, int j) {
    if (i < 1)
        i = 1;
    if (j > static_cast<int>(text.size()))
        j = static_cast<int>(text.size());
    if (j < i)
        return {};
    return text.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i + 1));
}

} // namespace detail

namespace {

constexpr char Block_Letters[7] = {'R', 'A', 'S', 'F', 'I', 'J', 'V'};

// Type index 1..7 of the marker that starts the line, 0 when it is no marker.
int marker_type(std::string_view line) {
    if (line.size() < 10)
        return 0;
    const char c = line[0];
    for (int t = 0; t < 7; ++t) {
        if (c != Block_Letters[t])
            continue;
        for (std::size_t i = 1; i < 10; ++i)
            if (line[i] != c)
                return 0;
        return t + 1;
    }
    return 0;
}

std::string bad_block(int type) {
    return std::string(" A bad Block ") + Block_Letters[type - 1] + "-Type has been found";
}

void unreadable(int type, int line) {
    detail::set_error(std::string(" Unreadable number in the ") + Block_Letters[type - 1] +
                      "-Block at line " + lkrn_runtime::int_text(line));
}

// Entry common to every block reader: clears the pair, releases the text, checks the marker.
bool start_block(std::span<const std::string> lines, int first, int type) {
    ERR_Numor = false;
    ERR_Numor_Mess.clear();
    std::vector<std::string>().swap(Block_Text);
    Block_NText = 0;
    if (marker_type(detail::numor_line(lines, first)) != type || first < 1) {
        detail::set_error(bad_block(type));
        return false;
    }
    return true;
}

// The ten 8-column fields of the count line (first + 1); a count line outside the block
// reads as blank.
bool count_line(std::span<const std::string> lines, int first, int last, int type,
                std::array<int, 10> &f) {
    f.fill(0);
    if (first + 1 > last)
        return true;
    std::span<int> fields(f);
    if (lkrn_runtime::read_fmt(detail::numor_line(lines, first + 1), "(10i8)", {fields}) != 0) {
        f.fill(0);
        unreadable(type, first + 1);
        return false;
    }
    return true;
}

int block_end(std::span<const std::string> lines, int last) {
    return std::min(last, static_cast<int>(lines.size()));
}

// Text lines of R, A and S blocks: line first + 1 + i, trimmed, never past last.
bool trimmed_text_lines(std::span<const std::string> lines, int first, int last,
                        std::string_view message) {
    if (Block_NText < 1)
        return true;
    const int end = block_end(lines, last);
    // A count beyond every line of the file would size the table from the header alone.
    if (Block_NText > static_cast<int>(lines.size())) {
        detail::set_error(message);
        return false;
    }
    Block_Text.assign(static_cast<std::size_t>(Block_NText), std::string());
    for (int i = 1; i <= Block_NText; ++i) {
        const int L = first + 1 + i;
        if (L > end) {
            detail::set_error(message);
            return false;
        }
        Block_Text[static_cast<std::size_t>(i - 1)] =
            std::string(lkrn_text::trim_right(detail::numor_line(lines, L)));
    }
    return true;
}

// F, I and J blocks: text lines kept as their 80 columns, then the values, exactly as many
// as declared, the lines filling them in order; surplus lines are not read.
template <class T>
void value_block(std::span<const std::string> lines, int first, int last, int type,
                 std::string_view fmt, int per_line, std::vector<T> &values, int &nvalues) {
    std::array<int, 10> f{};
    if (!count_line(lines, first, last, type, f))
        return;
    nvalues = std::max(f[0], 0);
    Block_NText = std::max(f[1], 0);
    const int end = block_end(lines, last);
    // The counts are checked against the lines of the file before anything is sized by them.
    if (Block_NText > static_cast<int>(lines.size())) {
        detail::set_error(" Impossible to read a line for this block!");
        return;
    }
    const long long room = static_cast<long long>(per_line) * static_cast<long long>(lines.size());
    if (nvalues > room) {
        detail::set_error(" The block announces " + lkrn_runtime::int_text(nvalues) +
                          " values, more than its lines hold");
        return;
    }
    if (Block_NText > 0) {
        Block_Text.assign(static_cast<std::size_t>(Block_NText),
                          std::string(Numor_Line_Length, ' '));
        for (int i = 1; i <= Block_NText; ++i) {
            const int L = first + 1 + i;
            if (L > end) {
                detail::set_error(" Impossible to read a line for this block!");
                return;
            }
            const std::string_view s = detail::numor_line(lines, L);
            Block_Text[static_cast<std::size_t>(i - 1)].replace(0, s.size(), s);
        }
    }
    if (nvalues < 1)
        return;
    values.assign(static_cast<std::size_t>(nvalues), T{});
    std::array<T, 10> v{};
    std::span<T> fields(v.data(), static_cast<std::size_t>(per_line));
    int stored = 0;
    for (int L = first + Block_NText + 2; L <= end && stored < nvalues; ++L) {
        v.fill(T{});
        if (lkrn_runtime::read_fmt(detail::numor_line(lines, L), fmt, {fields}) != 0) {
            unreadable(type, L);
            return;
        }
        const int take = std::min(per_line, nvalues - stored);
        std::copy_n(v.begin(), take, values.begin() + stored);
        stored += take;
    }
}

} // namespace

void init_err_numor() {
    lkrn_error::clear_error_pair(ERR_Numor, ERR_Numor_Mess);
}

void Count_Numor_Blocks(std::span<const std::string> lines, int n) {
    Block_Count.fill(0);
    for (int L = 1; L <= n; ++L)
        if (const int t = marker_type(detail::numor_line(lines, L)))
            ++Block_Count[static_cast<std::size_t>(t - 1)];
}

void Locate_Numor_Blocks(std::span<const std::string> lines, int n) {
    Block_Position.release();
    const int largest = *std::max_element(Block_Count.begin(), Block_Count.end());
    if (largest <= 0)
        return;
    Block_Position.allocate(largest);
    for (int t = 1; t <= 7; ++t) {
        const int count = Block_Count[static_cast<std::size_t>(t - 1)];
        if (count <= 0 || n <= 0)
            continue;
        int k = 1;
        for (int L = 1; L <= n; ++L) {
            const int m = marker_type(detail::numor_line(lines, L));
            if (Block_Position(t, k, 1) != 0) {
                if (m != 0) {
                    Block_Position.at(t, k, 2) = L - 1;
                    if (count < k + 1)
                        break;
                    ++k;
                }
                if (m == t)
                    Block_Position.at(t, k, 1) = L;
            } else if (m == t) {
                Block_Position.at(t, k, 1) = L;
            }
        }
        for (int j = 1; j <= count; ++j)
            if (Block_Position(t, j, 1) != 0 && Block_Position(t, j, 2) == 0) {
                Block_Position.at(t, j, 2) = n;
                break;
            }
    }
}

void Read_Numor_R_Block(std::span<const std::string> lines, int first, int last, int &numor,
                        int &run_value) {
    numor = 0;
    run_value = 0;
    if (!start_block(lines, first, 1))
        return;
    std::array<int, 10> f{};
    if (!count_line(lines, first, last, 1, f))
        return;
    numor = f[0];
    Block_NText = std::max(f[1], 0);
    run_value = f[2];
    trimmed_text_lines(lines, first, last, "  Impossible to read a line for this block!");
}

void Read_Numor_A_Block(std::span<const std::string> lines, int first, int last, int &char_count,
                        std::string &text, int text_length) {
    char_count = 0;
    text.clear();
    if (!start_block(lines, first, 2))
        return;
    std::array<int, 10> f{};
    if (!count_line(lines, first, last, 2, f))
        return;
    char_count = f[0];
    Block_NText = std::max(f[1], 0);
    trimmed_text_lines(lines, first, last, " Impossible to read a line for this block!");
    if (char_count < 1)
        return;
    const int nlines = (char_count + Numor_Line_Length - 1) / Numor_Line_Length;
    const int end = block_end(lines, last);
    const auto width = static_cast<std::size_t>(std::max(text_length, 0));
    for (int i = 1; i <= nlines; ++i) {
        const int L = first + Block_NText + 1 + i;
        if (L > end)
            break;
        text.resize(lkrn_text::len_trim(text));
        text += lkrn_text::fit(detail::numor_line(lines, L), Numor_Line_Length);
        text += '\n';
        if (text.size() > width)
            text.resize(width);
    }
    text.resize(lkrn_text::len_trim(text));
}

void Read_Numor_S_Block(std::span<const std::string> lines, int first, int last, int &s1, int &s2,
                        int &s3, int &s4, int &s6) {
    s1 = s2 = s3 = s4 = s6 = 0;
    if (!start_block(lines, first, 3))
        return;
    std::array<int, 10> f{};
    if (!count_line(lines, first, last, 3, f))
        return;
    s1 = f[0];
    s2 = f[1];
    s3 = f[2];
    s4 = f[3];
    Block_NText = std::max(f[4], 0);
    s6 = f[5];
    trimmed_text_lines(lines, first, last, " Impossible to read a line for this block!");
}

void Read_Numor_F_Block(std::span<const std::string> lines, int first, int last) {
    Block_NRValues = 0;
    std::vector<float>().swap(Block_RValues);
    if (!start_block(lines, first, 4))
        return;
    value_block(lines, first, last, 4, "(5e16.8)", 5, Block_RValues, Block_NRValues);
}

void Read_Numor_I_Block(std::span<const std::string> lines, int first, int last) {
    Block_NIValues = 0;
    std::vector<int>().swap(Block_IValues);
    if (!start_block(lines, first, 5))
        return;
    value_block(lines, first, last, 5, "(10i8)", 10, Block_IValues, Block_NIValues);
}

void Read_Numor_J_Block(std::span<const std::string> lines, int first, int last) {
    Block_NIValues = 0;
    std::vector<int>().swap(Block_IValues);
    if (!start_block(lines, first, 6))
        return;
    value_block(lines, first, last, 6, "(8i10)", 8, Block_IValues, Block_NIValues);
}

// Every line after the marker up to the block's last line.
void Read_Numor_V_Block(std::span<const std::string> lines, int first, int last) {
    if (!start_block(lines, first, 7))
        return;
    const int end = block_end(lines, last);
    Block_NText = std::max(end - first, 0);
    if (Block_NText < 1)
        return;
    Block_Text.assign(static_cast<std::size_t>(Block_NText), std::string());
    for (int i = 1; i <= Block_NText; ++i)
        Block_Text[static_cast<std::size_t>(i - 1)] =
            std::string(lkrn_text::trim_right(detail::numor_line(lines, first + i)));
}

} // namespace lkrn_raw_data
