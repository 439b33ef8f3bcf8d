/*
 * Reads a generic data file into Generic_Graphics_State, the shared store that the generic plots
 * are drawn from. Read_Gdf_File loads the file as lines, takes the title, curve count, legends and
 * plot type from their keywords, locates the curve blocks, sizes the tables by the largest point
 * count and then fills them block by block. A failure shows its message, sets status to 1 and ends
 * the read, leaving whatever was stored so far. Reading only switches curve flags on, so
 * Reset_Generic_Graphics is what clears those of an earlier file.
 */
#include "plotter/generic/generic_graphics.h"

#include <algorithm>
#include <cctype>

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace su = lkrn_string_utilities;
using lkrn_text::trim;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string left_adjusted(std::string_view s) {
    // Strips leading blanks only, so a tab stays in front. A line of blanks gives an empty string.
    const auto at = s.find_first_not_of(' ');
    return at == std::string_view::npos ? std::string() : std::string(s.substr(at));
}

std::string cut(std::string_view s, std::size_t width) {
    // The width limit applies before the trimming, so leading blanks use up part of it.
    return std::string(trim(s.substr(0, std::min(s.size(), width))));
}

bool fail(int &status, std::string_view message) {
    // Returns false so that a reader can show the message, set the status and leave in one return
    // statement.
    lkrn_gui_messages::Error_Message(message);
    status = 1;
    return false;
}

// The one number after a keyword in lines first..last (1-based); false unless exactly one.
bool one_number(const std::vector<std::string> &lines, int &first, int last,
                std::string_view keyword, float &value) {
    // first is passed on by reference and may be moved by the search: read_curve counts its data
    // lines from where it ends up. value is written even when the result is false, so callers must
    // test the result first.
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    su::read_key_value(lines, first, last, keyword, v, iv, n);
    value = v[0];
    return n == 1;
}

// The option keyword of a block line: its first seven non-blank characters, lower case.
void apply_option(std::string_view line, int n) {
    auto &g = Generic_Graphics_State;
    // Seven characters fit the longest option, "scatter". The cut also keeps a longer word apart:
    // "LEGEND_X" becomes "legend_" and does not match "legend", while "Marker 2" becomes "marker"
    // and does.
    const std::string key(trim(lower(left_adjusted(line).substr(0, 7))));
    const auto k = static_cast<std::size_t>(n - 1);
    if (key == "marker") {
        g.marker[k] = true;
    } else if (key == "scatter") {
        g.marker[k] = true;
        g.scatter[k] = true;
    } else if (key == "errbar") {
        g.error_bar[k] = true;
    } else if (key == "legend") {
        g.legend[k] = true;
    }
}

// Counts every block opened, also past the 40 the table holds.
int scan_blocks() {
    auto &g = Generic_Graphics_State;
    // Cleared first, because complete_blocks takes an entry of two zeros as the end of the list.
    g.blocks = {};
    int opened = 0;
    for (int l = 1; l <= g.line_count; ++l) {
        const std::string line = left_adjusted(g.file_lines[static_cast<std::size_t>(l - 1)]);
        if (line.starts_with("{/")) {
            ++opened;
            if (opened <= Max_Generic_Curves)
                g.blocks[static_cast<std::size_t>(opened - 1)][0] = l;
        } else if (line.starts_with("/}") && opened >= 1 && opened <= Max_Generic_Curves) {
            // A closing line belongs to the block opened last, so blocks cannot be nested. One
            // that comes before any opening line is ignored.
            g.blocks[static_cast<std::size_t>(opened - 1)][1] = l;
        }
    }
    return opened;
}

int complete_blocks() {
    int complete = 0;
    for (const auto &b : Generic_Graphics_State.blocks) {
        if (b[0] == 0 && b[1] == 0)
            break;
        // A block never closed keeps 0 as its last line and is not counted: {12, 30} is complete,
        // {31, 0} is not.
        if (b[0] < b[1])
            ++complete;
    }
    return complete;
}

// Data line l of curve n, point i; false on a line that is not data (or not in the file).
bool read_point(int l, int i, int n, bool pie) {
    auto &g = Generic_Graphics_State;
    if (l < 1 || l > g.line_count)
        return false;
    const std::string &line = g.file_lines[static_cast<std::size_t>(l - 1)];
    if (pie) {
        std::array<std::string, 3> words;
        int count = 0;
        su::getword(line, words, count);
        count = std::min(count, 3);
        std::array<float, 2> value{};
        for (int k = 0; k < 2; ++k) {
            std::array<float, 1> v{};
            std::array<int, 1> iv{};
            int got = 0;
            if (k < count)
                su::getnum(words[static_cast<std::size_t>(k)], v, iv, got);
            // The first two words must each read as exactly one number; a missing word leaves got
            // at 0 and fails the same way.
            if (got != 1)
                return false;
            value[static_cast<std::size_t>(k)] = v[0];
        }
        g.x(i, n) = value[0];
        g.y(i, n) = value[1];
        // Only the first curve is drawn: its labels are the legend's. The label table has
        // 40 entries: later segments go unlabelled.
        if (n == 1 && i <= Max_Generic_Curves)
            g.curve_name[static_cast<std::size_t>(i - 1)] =
                count >= 3 ? cut(words[2], Generic_Name_Width) : std::string();
        return true;
    }
    std::array<float, 20> v{};
    std::array<int, 20> iv{};
    int got = 0;
    su::getnum(line, v, iv, got);
    if (got < 1)
        return false;
    // One number is enough. "5 12 0.3" fills x, y and e, while "5" sets x alone and leaves y and e
    // at the 0 that allocate gave them.
    g.x(i, n) = v[0];
    if (got >= 2)
        g.y(i, n) = v[1];
    if (got >= 3)
        g.e(i, n) = v[2];
    return true;
}

bool read_curve(int n, int &status) {
    auto &g = Generic_Graphics_State;
    const int a = g.blocks[static_cast<std::size_t>(n - 1)][0];
    const int b = g.blocks[static_cast<std::size_t>(n - 1)][1];
    const bool pie = g.plot_type == "piech";
    int first = a;
    std::string name;
    su::read_key_str(g.file_lines, first, b - 1, "{/", name);
    // In a pie chart the table holds the first curve's segment labels, the only ones shown.
    if (!pie || n == 1)
        g.curve_name[static_cast<std::size_t>(n - 1)] = cut(name, Generic_Name_Width);
    first = a + 1;
    float count = 0;
    if (!one_number(g.file_lines, first, b - 1, "N_POINTS", count))
        return fail(status, "Error in the number of points for this data set");
    // A negative count becomes 0, which makes an empty curve and not an error.
    const int points = std::max(0, static_cast<int>(count));
    // A count beyond the rows made from the block's first count has no room.
    if (points > g.rows)
        return fail(status, "Error in the number of points for this data set");
    g.point_count[static_cast<std::size_t>(n - 1)] = points;
    for (int i = 1; i <= points; ++i)
        if (!read_point(first + i, i, n, pie))
            return fail(status, "Error reading data!");
    // Goes through the whole block, so option lines may stand before N_POINTS or after the data.
    // Lines that match no option change nothing.
    for (int l = a + 1; l <= b - 1; ++l)
        apply_option(g.file_lines[static_cast<std::size_t>(l - 1)], n);
    return true;
}

} // namespace

void Generic_Graphics_State_Type::allocate(int nrows, int ncols) {
    rows = std::max(0, nrows);
    columns = std::max(0, ncols);
    const auto size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    // assign drops the old contents as well as resizing. The zeros matter: short curves and
    // missing columns are never written afterwards.
    X.assign(size, 0.0f);
    Y.assign(size, 0.0f);
    E.assign(size, 0.0f);
}

void Reset_Generic_Graphics() {
    auto &g = Generic_Graphics_State;
    g.plot_type = "polyl";
    g.legend = {};
    g.error_bar = {};
    g.marker = {};
    g.scatter = {};
    g.curve_name = {};
    g.curve_count = 0;
    g.point_count = {};
    g.title.clear();
    g.x_legend.clear();
    g.y_legend.clear();
    g.file_name.clear();
    // The kit clears to white.
    w::IGrUnits(0, 0, 1, 1);
    w::IGrArea(0, 0, 1, 1);
}

void Read_Gdf_File(std::string_view file_name, int &status) {
    auto &g = Generic_Graphics_State;
    status = 0;
    const std::string file(trim(file_name));
    int nlines = 0;
    su::number_lines(file, nlines);
    if (nlines < 1) {
        fail(status, "No lines could be read");
        return;
    }
    g.file_lines.assign(static_cast<std::size_t>(nlines), std::string());
    su::reading_lines(file, nlines, g.file_lines);
    for (auto &l : g.file_lines)
        l = l.substr(0, std::min<std::size_t>(l.size(), Generic_Line_Width));
    g.line_count = nlines;

    int first = 1;
    std::string text;
    su::read_key_str(g.file_lines, first, nlines, "TITLE", text);
    g.title = cut(text, Generic_Line_Width);
    first = 1;
    float plots = 0;
    if (!one_number(g.file_lines, first, nlines, "N_PLOTS", plots)) {
        fail(status, "Error reading the number of Plots!");
        return;
    }
    g.curve_count = static_cast<int>(plots);
    if (g.curve_count < 1) {
        fail(status, "Number of plots to draw is zero!");
        return;
    }
    first = 1;
    su::read_key_str(g.file_lines, first, nlines, "LEGEND_X", text);
    g.x_legend = cut(text, Generic_Line_Width);
    first = 1;
    su::read_key_str(g.file_lines, first, nlines, "LEGEND_Y", text);
    g.y_legend = cut(text, Generic_Line_Width);
    first = 1;
    su::read_key_str(g.file_lines, first, nlines, "PLOT_TYPE", text);
    // Seven characters are kept, then leading blanks removed, then five letters used: "PIECHART"
    // ends as "piech". A blank type leaves plot_type as it was.
    text = text.substr(0, std::min<std::size_t>(text.size(), 7));
    if (!trim(text).empty())
        g.plot_type = lower(left_adjusted(text)).substr(0, 5);

    // More blocks than the table holds can never match a valid curve count.
    const int opened = scan_blocks();
    // Since the table has 40 entries, agreement with complete_blocks also keeps curve_count within
    // 40, which the indexing below relies on.
    if (opened > Max_Generic_Curves || complete_blocks() != g.curve_count) {
        fail(status, "Plot information incompatible with the number of curves!");
        return;
    }
    int largest = 0;
    for (int n = 1; n <= g.curve_count; ++n) {
        const auto &b = g.blocks[static_cast<std::size_t>(n - 1)];
        first = b[0];
        float count = 0;
        // A block whose count does not read is passed over here; read_curve refuses it later.
        // Counts of 3, 5 and 4 give tables of 5 rows.
        if (one_number(g.file_lines, first, b[1], "N_POINTS", count))
            largest = std::max(largest, static_cast<int>(count));
    }
    if (largest < 1) {
        fail(status, "Error reading the maximum points for curves!");
        return;
    }
    g.allocate(largest, g.curve_count);
    for (int n = 1; n <= g.curve_count; ++n)
        if (!read_curve(n, status))
            return;
}

} // namespace lkrn_plotter
