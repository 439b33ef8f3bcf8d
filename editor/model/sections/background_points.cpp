/*
 * Moves background points between the pattern tables and the editor's list, and reads them from a
 * text file. Position, height and code of a point share one index across the tables, and Nba gives
 * their number, negative for splines. Storing checks the whole list before writing. Importing
 * writes the points directly and returns their number without setting Nba, so
 * Held_Background_Points takes the number as an argument.
 */
#include "editor/model/sections/background_points.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "editor/model/sections/background.h"
#include "engine/model/engine_tables.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

constexpr int Max_Points = t::Max_Background_Points;
constexpr int Background_Slot = 13; // point j is pattern slot 13 + j

} // namespace

std::vector<Background_Point> Held_Background_Points(int p, int n) {
    std::vector<Background_Point> points;
    for (int i = 1; i <= std::min(n, Max_Points); ++i)
        points.push_back({t::Background_Position(p)[static_cast<std::size_t>(i - 1)],
                          t::Pattern_Globals.value(p, Background_Slot + i),
                          t::Pattern_Globals.code(p, Background_Slot + i)});
    return points;
}

Background_Points Load_Background_Points(int p) {
    const int nba = Signed_Nba(p);
    // A function (Nba -5 to 1) has no points: its slots hold coefficients.
    if (nba > -Min_Spline_Points && nba < 2)
        return {nba < 1, {}};
    // An Nba of -8 gives eight spline points, and 8 gives eight linear ones.
    return {nba < 1, Held_Background_Points(p, std::abs(nba))};
}

bool Store_Background_Points(int p, const Background_Points &typed) {
    const auto &points = typed.points;
    if (!std::all_of(points.begin(), points.end(),
                     [](const Background_Point &b) { return b.position && b.height; }))
        return false;
    // Points beyond the table's size are dropped. Five spline points are refused, as -5 would mean
    // the Chebyshev series, and one linear point is refused, as 1 would mean a file.
    const int n = std::min(static_cast<int>(points.size()), Max_Points);
    // Fewer would store another kind: Nba -5 to -1 are functions.
    if (n < (typed.splines ? Min_Spline_Points : 2))
        return false;
    for (int i = 1; i <= n; ++i) {
        const Background_Point &b = points[static_cast<std::size_t>(i - 1)];
        t::Background_Position(p)[static_cast<std::size_t>(i - 1)] = *b.position;
        t::Pattern_Globals.value(p, Background_Slot + i) = *b.height;
        // For splines the codes already in the slots stay as they are.
        if (!typed.splines)
            t::Pattern_Globals.code(p, Background_Slot + i) = b.code;
    }
    Store_Signed_Nba(p, typed.splines ? -n : n);
    return true;
}

int Import_Background_File(int p, const std::string &file, bool &three, bool &truncated) {
    three = true;
    truncated = false;
    const int unit = rt::free_unit();
    const rt::Open_Options old{rt::Status::Old, rt::Action::Read, rt::Position::Rewind};
    if (rt::open_unit(unit, file, old) != 0)
        return 0;
    int n = 0;
    bool any_three = false;
    std::string record;
    while (rt::read_record(unit, record) == 0) {
        const std::string line(
            lkrn_text::trim(record.substr(0, std::min<std::size_t>(150, record.size()))));
        if (line.empty() || line[0] == '!')
            continue;
        std::array<float, 3> v{};
        std::array<int, 3> iv{};
        int count = 0;
        lkrn_string_utilities::getnum(line, v, iv, count);
        // A record that does not give two or three numbers is passed over, so heading lines do no
        // harm.
        if (count != 2 && count != 3)
            continue;
        // Reached only by a further valid record, so a file with exactly Max_Points points is not
        // reported as truncated.
        if (n == Max_Points) {
            truncated = true;
            break;
        }
        ++n;
        any_three = any_three || count == 3;
        t::Background_Position(p)[static_cast<std::size_t>(n - 1)] = v[0];
        t::Pattern_Globals.value(p, Background_Slot + n) = v[1];
        t::Pattern_Globals.code(p, Background_Slot + n) = count == 3 ? v[2] : 0.0f;
    }
    rt::close_unit(unit);
    // One record with a code is enough to set three; a file without points also leaves it true.
    three = any_three || n == 0;
    return n;
}

} // namespace lkrn_vosil
