// The data lines of the old and the new text are matched by their shapes (the words as they
// stand, every number alike): values change in a write-back, labels, names and the count of
// fields do not. Records the writer adds or leaves out fall outside the match, and a comment
// then goes with the nearest data line that is matched on either side.
#include "engine/control_file/pcr_comments.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_comments {

namespace {

namespace rt = lkrn_runtime;

std::vector<std::string> input_lines;

enum class Kind { Data, Comment, Blank };

// Blank lines and lines that begin, after their indent, with "!" or "#" are skipped by the
// reader; the first line is the title whatever it holds.
Kind kind_of(std::string_view line, std::size_t index) {
    if (index == 0)
        return Kind::Data;
    const std::string_view s = lkrn_text::trim_left(line);
    if (s.empty())
        return Kind::Blank;
    return s[0] == '!' || s[0] == '#' ? Kind::Comment : Kind::Data;
}

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A number as the writer writes one, or a field of asterisks.
bool is_number(std::string_view w) {
    if (w.find_first_not_of('*') == std::string_view::npos)
        return true;
    std::size_t i = 0;
    if (w[i] == '+' || w[i] == '-')
        ++i;
    bool digits = false;
    while (i < w.size() && (is_digit(w[i]) || w[i] == '.')) {
        digits = digits || is_digit(w[i]);
        ++i;
    }
    if (!digits)
        return false;
    if (i < w.size() && std::string_view("EeDd").find(w[i]) != std::string_view::npos) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-'))
            ++i;
        const std::size_t e = i;
        while (i < w.size() && is_digit(w[i]))
            ++i;
        if (i == e)
            return false;
    }
    return i == w.size();
}

// The words of a line, blanks collapsed, each number as "#"; in a comment the digits inside
// words too ("Pattern#  2:" is the heading of every pattern).
std::string shape_of(std::string_view line, bool comment) {
    std::string shape;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t b = line.find_first_not_of(" \t", i);
        if (b == std::string_view::npos)
            break;
        const std::size_t e = std::min(line.find_first_of(" \t", b), line.size());
        const std::string_view w = line.substr(b, e - b);
        if (!shape.empty())
            shape += ' ';
        if (is_number(w)) {
            shape += '#';
        } else if (!comment) {
            shape += w;
        } else {
            for (std::size_t k = 0; k < w.size(); ++k)
                if (!is_digit(w[k]))
                    shape += w[k];
                else if (k == 0 || !is_digit(w[k - 1]))
                    shape += '#';
        }
        i = e;
    }
    return shape;
}

// Comments of the writer's own that it leaves out of some new texts: the Chi2 line before any
// cycle, and the headings of the single-pattern layout, which a file leaves when it is
// written in the multi-pattern layout. Their starts, as shapes.
constexpr std::string_view Writer_Heading_Starts[] = {
    "! Current global Chi2 (Bragg contrib.) =",
    "! Files => DAT-file:",
    "!Job Npr Nph Nba Nex Nsc Nor Dum",
    "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3",
    "!NCY Eps R_at R_an R_pr R_gl",
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt",
    "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt",
};

bool writer_heading(const std::string &shape) {
    return std::any_of(std::begin(Writer_Heading_Starts), std::end(Writer_Heading_Starts),
                       [&](std::string_view h) { return shape.starts_with(shape_of(h, true)); });
}

// For each element of a, the index of its partner in b, or -1: a longest common
// subsequence, after the common head and tail are taken off.
std::vector<int> match(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<int> to(n, -1);
    std::size_t head = 0;
    while (head < n && head < m && a[head] == b[head]) {
        to[head] = static_cast<int>(head);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) {
        to[n - 1 - tail] = static_cast<int>(m - 1 - tail);
        ++tail;
    }
    const std::size_t rn = n - head - tail, rm = m - head - tail;
    if (rn == 0 || rm == 0)
        return to;
    // A table past this size (thousands of records changed) is matched line by line.
    if (rn * rm > (std::size_t{1} << 26) || rn > 65535 || rm > 65535) {
        for (std::size_t i = 0; i < std::min(rn, rm); ++i)
            if (a[head + i] == b[head + i])
                to[head + i] = static_cast<int>(head + i);
        return to;
    }
    const std::size_t w = rm + 1;
    std::vector<std::uint16_t> len((rn + 1) * w, 0);
    for (std::size_t i = rn; i-- > 0;)
        for (std::size_t j = rm; j-- > 0;)
            len[i * w + j] = a[head + i] == b[head + j]
                                 ? static_cast<std::uint16_t>(len[(i + 1) * w + j + 1] + 1)
                                 : std::max(len[(i + 1) * w + j], len[i * w + j + 1]);
    std::size_t i = 0, j = 0;
    while (i < rn && j < rm) {
        if (a[head + i] == b[head + j]) {
            to[head + i] = static_cast<int>(head + j);
            ++i;
            ++j;
        } else if (len[(i + 1) * w + j] >= len[i * w + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return to;
}

struct User_Comment {
    std::size_t gap = 0;    // the number of data lines above it
    std::string after;      // the shape of the writer's comment above it in its gap, if any
    std::string before;     // and of the one below it
    std::size_t offset = 0; // the writer's comments above it in its gap
    std::string text;
};

// The gap of the new text (the number of its data lines above) that takes a comment of the
// old gap k: the one above the data line that followed it, else the one below the data line
// it followed, else the nearest matched one. first and last bound the gaps between the
// matched data lines on either side, where the writer may have added records.
struct Gaps {
    std::size_t gap = 0, first = 0, last = 0;
};

Gaps new_gaps(const std::vector<int> &to, std::size_t k, std::size_t m) {
    const std::size_t n = to.size();
    std::optional<std::size_t> below, above;
    for (std::size_t j = std::min(k, n); j-- > 0 && !below;)
        if (to[j] >= 0)
            below = static_cast<std::size_t>(to[j]) + 1;
    for (std::size_t j = k; j < n && !above; ++j)
        if (to[j] >= 0)
            above = static_cast<std::size_t>(to[j]);
    Gaps g;
    g.first = below.value_or(0);
    g.last = above.value_or(m);
    if (k < n && to[k] >= 0)
        g.gap = g.last;
    else if (k > 0 && to[k - 1] >= 0)
        g.gap = g.first;
    else
        g.gap = above ? g.last : g.first;
    return g;
}

} // namespace

void Keep_Input_Lines(int unit) {
    input_lines.clear();
    if (rt::unit_record(unit).value_or(-1) != 0)
        return;
    std::string line;
    while (rt::read_record(unit, line) == 0)
        input_lines.push_back(line);
    rt::rewind_unit(unit);
}

void Forget_Input_Lines() {
    input_lines.clear();
}

const std::vector<std::string> &Input_Lines() {
    return input_lines;
}

std::vector<std::string> With_User_Comments(const std::vector<std::string> &written) {
    if (input_lines.empty())
        return written;
    std::set<std::string> own;
    std::vector<std::string> new_data;
    std::vector<std::size_t> new_at; // the index in written of each new data line
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Kind k = kind_of(written[i], i);
        if (k == Kind::Comment)
            own.insert(shape_of(written[i], true));
        else if (k == Kind::Data) {
            new_data.push_back(shape_of(written[i], false));
            new_at.push_back(i);
        }
    }

    std::vector<std::string> old_data;
    std::vector<User_Comment> users;
    std::string after;
    std::size_t offset = 0, open_from = 0; // the users' comments still without a "before"
    for (std::size_t i = 0; i < input_lines.size(); ++i) {
        const std::string &line = input_lines[i];
        const Kind k = kind_of(line, i);
        if (k == Kind::Data) {
            old_data.push_back(shape_of(line, false));
            after.clear();
            offset = 0;
            open_from = users.size();
        } else if (k == Kind::Comment) {
            const std::string shape = shape_of(line, true);
            if (own.count(shape) != 0 || writer_heading(shape)) {
                for (; open_from < users.size(); ++open_from)
                    users[open_from].before = shape;
                after = shape;
                ++offset;
            } else {
                users.push_back(
                    {old_data.size(), after, {}, offset, std::string(lkrn_text::trim_right(line))});
            }
        }
    }
    if (users.empty())
        return written;

    const std::vector<int> to = match(old_data, new_data);
    const std::size_t m = new_data.size();
    const auto shape_at = [&](std::size_t i) {
        return kind_of(written[i], i) == Kind::Comment ? shape_of(written[i], true) : std::string();
    };
    // Where each comment goes: before written[pos]; the input order breaks ties. Beside the
    // writer's comment it stood beside, else where it stood among them.
    std::vector<std::pair<std::size_t, std::size_t>> places;
    const auto gap_start = [&](std::size_t gap) { return gap == 0 ? 0 : new_at[gap - 1] + 1; };
    const auto gap_end = [&](std::size_t gap) { return gap == m ? written.size() : new_at[gap]; };
    // The first comment of the shape in [from, to): the place after it or before it.
    const auto find = [&](std::size_t from, std::size_t to_, const std::string &shape,
                          bool after_it) -> std::optional<std::size_t> {
        if (!shape.empty())
            for (std::size_t i = from; i < to_; ++i)
                if (shape_at(i) == shape)
                    return after_it ? i + 1 : i;
        return std::nullopt;
    };
    for (std::size_t u = 0; u < users.size(); ++u) {
        const User_Comment &c = users[u];
        const Gaps g = new_gaps(to, c.gap, m);
        const std::size_t start = gap_start(g.gap), end = gap_end(g.gap);
        const std::size_t first = gap_start(g.first), last = gap_end(g.last);
        std::optional<std::size_t> pos = find(start, end, c.after, true);
        if (!pos)
            pos = find(start, end, c.before, false);
        if (!pos)
            pos = find(first, last, c.after, true);
        if (!pos)
            pos = find(first, last, c.before, false);
        places.emplace_back(pos.value_or(start + std::min(c.offset, end - start)), u);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });

    std::vector<std::string> merged;
    merged.reserve(written.size() + users.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i <= written.size(); ++i) {
        while (next < places.size() && places[next].first == i)
            merged.push_back(users[places[next++].second].text);
        if (i < written.size())
            merged.push_back(written[i]);
    }
    return merged;
}

} // namespace lkrn_pcr_comments
