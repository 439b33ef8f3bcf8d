// Special positions derived from the operators alone, compared with the group's own Wyckoff
// table; the two lists go to Wyckoff_Positions.inf when their lengths differ.
#include "tools/tabulon/tabulon.h"

#include <cmath>
#include <span>
#include <string>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/symmetry_tables/sym_table.h"
#include "tools/tabulon/tabulon_console.h"
#include "tools/tabulon/tabulon_detail.h"

namespace lkrn_tabulon {

namespace {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
using cs::Space_Group_Type;
using cs::Wyckoff_Position_Type;
using cs::Wyckoff_Type;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_vec3::Vec3;

constexpr int Max_Positions = 26;
constexpr int Max_Orbit = 48;

float mod1(float v) {
    return (v + 10.0f) - std::trunc(v + 10.0f);
}

Vec3 mod1(const Vec3 &v) {
    return {mod1(v[0]), mod1(v[1]), mod1(v[2])};
}

bool equal_r(const Vec3 &a, const Vec3 &b) {
    return lkrn_math_general::equal_vector_r(std::span<const float>(a.data(), 3),
                                             std::span<const float>(b.data(), 3), 3);
}

// A fractional coordinate compared modulo 1.
bool same_mod1(float a, float b) {
    // The difference is reduced first, so values on either side of a cell edge agree: 0.99999
    // against 0.00001 gives about 0.99998, caught by the second test.
    const float d = mod1(a - b);
    return d < 1.0e-4f || d > 1.0f - 1.0e-4f;
}

// One position description: particular point, coefficients and variable numbers.
struct Description {
    // Variable numbers run from 1 to 3, and 0 marks a fixed coordinate. For x,-x,1/4 var is
    // {1,1,0}, coef {1,-1,0} and ts {0,0,0.25}.
    Vec3 ts{};
    Vec3 coef{};
    std::array<int, 3> var{};
};

Description parse(std::string_view text) {
    Description d;
    Parse_Position_Text(text, d.ts, d.coef, d.var);
    return d;
}

// Counts coordinates, not distinct variables: x,x,0 gives 2 and x,0,0 gives 1.
int free_count(const std::array<int, 3> &var) {
    return (var[0] != 0) + (var[1] != 0) + (var[2] != 0);
}

// Two descriptions of the same point set: the same variables, the same sign pattern where
// coordinates share a variable, and equal fixed coordinates; of the coordinates following one
// variable only the first has its offset ignored.
bool same_description(const Description &a, const Description &b) {
    if (!lkrn_math_general::equal_vector_i(a.var, b.var, 3))
        return false;
    // Indexed by variable number, so slot 0 stays unused.
    std::array<bool, 4> seen{};
    for (int i = 0; i < 3; ++i) {
        const int v = a.var[i];
        if (v == 0) {
            if (!same_mod1(a.ts[i], b.ts[i]))
                return false;
            continue;
        }
        // An offset here merely moves the starting point along the variable: x+1/4,0,0 and x,0,0
        // run through the same points.
        if (!seen[v]) {
            seen[v] = true;
            continue;
        }
        int first = 0;
        // Ends before i, because seen[v] was set by an earlier coordinate with the same variable.
        while (a.var[first] != v)
            ++first;
        // Comparing products makes the test blind to a reversed variable: x,-x and -x,x both give
        // a negative product and match, while x,x does not.
        if ((a.coef[i] * a.coef[first] > 0) != (b.coef[i] * b.coef[first] > 0) ||
            !same_mod1(a.ts[i], b.ts[i]))
            return false;
    }
    return true;
}

// Compares spelling only, apart from outer blanks; the same position written with other signs or
// offsets is left to orbit_listed.
bool in_orbits(const Wyckoff_Type &list, std::string_view text) {
    for (int k = 0; k < list.Orbit_Count; ++k)
        for (int p = 0; p < list.Orbits[k].Point_Count; ++p)
            if (trim(list.Orbits[k].Orbit_Points[p]) == trim(text))
                return true;
    return false;
}

// The read-back comparison: some point of the orbit of d is a point of a position listed.
bool orbit_listed(const Space_Group_Type &g, const Wyckoff_Type &list, const std::string &text) {
    std::array<std::string, Max_Orbit> orbit;
    int n = 0;
    cs::wyckoff_orbit(g, text, n, orbit);
    for (int o = 0; o < n; ++o) {
        const Description d = parse(orbit[o]);
        for (int k = 0; k < list.Orbit_Count; ++k)
            for (int p = 0; p < list.Orbits[k].Point_Count; ++p)
                if (same_description(d, parse(list.Orbits[k].Orbit_Points[p])))
                    return true;
    }
    return false;
}

// Looks for c in the list in steps of rising cost: its text as it stands, then its copies moved by
// each centring vector, then the whole orbit of such a copy.
bool is_duplicate(const Space_Group_Type &g, const Wyckoff_Type &list, const Description &c,
                  const std::string &text, int fixed) {
    if (in_orbits(list, text))
        return true;
    // At least one vector is tried even when Num_Centring is zero, and the second bound in the
    // loop keeps l inside Latt_trans.
    const int nlat = std::max(g.Num_Centring, 1);
    for (int l = 0; l < nlat && l < static_cast<int>(g.Latt_trans.size()); ++l) {
        const Vec3 &L = g.Latt_trans[l];
        Vec3 p = c.ts;
        p += L;
        std::string last = cs::get_string_resolv(mod1(p), c.coef, c.var);
        if (in_orbits(list, last))
            return true;
        // With a free coordinate left, the fixed values are also tried negated: for a zero L, 1/4
        // becomes -1/4, which mod1 turns into 3/4. Isolated points, with fixed equal to 3, skip
        // this.
        if (fixed != 3) {
            Vec3 q = L;
            q -= c.ts;
            last = cs::get_string_resolv(mod1(q), c.coef, c.var);
            if (in_orbits(list, last))
                return true;
        }
        // Here last is the negated spelling if the block above ran, otherwise the translated one.
        if (orbit_listed(g, list, last))
            return true;
    }
    return false;
}

// Appends a position with its orbit; false when the list is full.
bool append(const Space_Group_Type &g, Wyckoff_Type &list, const std::string &text) {
    if (list.Orbit_Count >= Max_Positions)
        return false;
    Wyckoff_Position_Type &w = list.Orbits[list.Orbit_Count++];
    // Clears the slot first, so nothing of an earlier use remains behind the points of a shorter
    // orbit.
    w = {};
    int n = 0;
    cs::wyckoff_orbit(g, text, n, w.Orbit_Points);
    w.Point_Count = std::min(n, Max_Orbit);
    // The orbit is multiplied by the number of centring vectors: 4 points with 2 vectors give 8.
    w.Orbit_Mult = std::max(g.Num_Centring, 1) * w.Point_Count;
    return true;
}

// The candidates of one operator over the eight lattice shifts.
void positions_of_operator(const Space_Group_Type &g, const cs::Symmetry_Operator_Type &op,
                           Wyckoff_Type &list) {
    // A point x stays in place up to a lattice shift s when Rot x + Tr + s = x, that is (Rot - 1)
    // x = -(Tr + s). For a mirror taking x to -x with no translation this reads -2x = -sx, giving
    // x = 0 and, for sx = 1, x = 1/2.
    lkrn_vec3::Mat3i a = op.Rot;
    for (int i = 0; i < 3; ++i)
        a(i, i) -= 1;
    for (int sx = 0; sx <= 1; ++sx)
        for (int sy = 0; sy <= 1; ++sy)
            for (int sz = 0; sz <= 1; ++sz) {
                const Vec3 b{-(op.Tr[0] + sx), -(op.Tr[1] + sy), -(op.Tr[2] + sz)};
                Description c;
                lkrn_vec3::Vec3i var{};
                lkrn_math_3d::resolv_sist_3x3(a, b, c.ts, c.coef, var);
                // A shift along an axis leaves no fixed point.
                if (lkrn_math_3d::ERR_Math3D)
                    continue;
                c.var = {var[0], var[1], var[2]};
                // Reduced to the cell before the text is built, so solutions a whole cell apart
                // get one spelling.
                c.ts = mod1(c.ts);
                // Changes c in place, so the text must be made after it, and is_duplicate works on
                // the changed values.
                const int fixed = Mark_Free_Coordinates(c.var, c.coef, c.ts);
                const std::string text = cs::get_string_resolv(c.ts, c.coef, c.var);
                if (!is_duplicate(g, list, c, text, fixed))
                    append(g, list, text);
            }
}

// Points of a line that more operators fix than the line's own position.
void special_points_on_lines(const Space_Group_Type &g, Wyckoff_Type &list) {
    // Fixed before the loop, so points appended below are not taken as lines in their turn.
    const int start_count = list.Orbit_Count;
    const int nlat = std::max(g.Num_Centring, 1);
    for (int k = 0; k < start_count; ++k) {
        if (list.Orbits[k].Orbit_Mult == 1)
            continue;
        // A copy, independent of the list that append changes below.
        Description d = parse(list.Orbits[k].Orbit_Points[0]);
        if (free_count(d.var) != 1)
            continue;
        const int free = d.var[0] ? 0 : d.var[1] ? 1 : 2;
        for (int step = 0; step < 8; ++step) {
            Vec3 p = d.ts;
            p[free] = static_cast<float>(step) / 8.0f;
            p = mod1(p);
            int fixing = 0;
            // Counts the operators that leave p in place modulo 1; Multiplicity divided by that
            // count is the number of its images. With 16 operators of which 4 fix p there are 4,
            // so p is kept on a line of multiplicity 8 but not on one of 4.
            for (int j = 0; j < g.Multiplicity; ++j)
                fixing += equal_r(mod1(cs::applyso(g.SymOp[j], p)), p);
            if (fixing == 0 || g.Multiplicity / fixing >= list.Orbits[k].Orbit_Mult)
                continue;
            const std::string text = cs::get_string_resolv(p, Vec3{}, {0, 0, 0});
            bool known = in_orbits(list, text);
            // A point already listed under a centring translation is the same position: 0,0,0 and
            // 1/2,1/2,1/2 when L is half of each axis.
            for (int l = 0; !known && l < nlat && l < static_cast<int>(g.Latt_trans.size()); ++l) {
                Vec3 q = p;
                q += g.Latt_trans[l];
                known = in_orbits(list, cs::get_string_resolv(mod1(q), Vec3{}, {0, 0, 0}));
            }
            if (!known)
                append(g, list, text);
        }
    }
}

constexpr std::string_view Wyckoff_File = "Wyckoff_Positions.inf";

} // namespace

void Parse_Position_Text(std::string_view Text, Vec3 &T, Vec3 &Coef, std::array<int, 3> &Var) {
    cs::Rot3 r{};
    cs::read_xsym(Text, 1, r, &T);
    Coef = {};
    Var = {0, 0, 0};
    // One variable is kept per coordinate, the last one found: for x-y the pass for y replaces x,
    // leaving Var 2 and Coef -1.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (r(i, j) != 0) {
                Var[i] = j + 1;
                Coef[i] = static_cast<float>(r(i, j));
            }
}

// Brings a solution to a standard form and returns the number of fixed coordinates. Those with a
// variable lose their sign and offset, so -x+1/2 becomes x.
int Mark_Free_Coordinates(std::array<int, 3> &Var, Vec3 &Coef, Vec3 &Ts) {
    int following = 0;
    for (int i = 0; i < 3; ++i)
        if (Var[i] != 0) {
            Coef[i] = 1.0f;
            Ts[i] = 0.0f;
            ++following;
        }
    // A lone free coordinate is named after its own axis, so 0,x,0 becomes 0,y,0; with two or
    // three, shared variables must stay shared.
    if (following == 1)
        for (int i = 0; i < 3; ++i)
            if (Var[i] != 0)
                Var[i] = i + 1;
    return 3 - following;
}

Wyckoff_Type detail::derived_wyckoff_positions(const Space_Group_Type &SpG) {
    Wyckoff_Type derived;
    for (int i = 2; i <= SpG.Multiplicity && i <= static_cast<int>(SpG.SymOp.size()); ++i) {
        // Operators without fixed points: translations, glides and screws.
        const std::string symbol(trim_left(cs::symmetry_symbol_op(SpG.SymOp[i - 1])));
        if (symbol.empty() ||
            std::string_view("tabcdng").find(symbol[0]) != std::string_view::npos ||
            symbol.find('(') != std::string::npos)
            continue;
        positions_of_operator(SpG, SpG.SymOp[i - 1], derived);
    }
    // Must follow the loop, since it starts from the lines found there.
    special_points_on_lines(SpG, derived);
    return derived;
}

void Write_Wyckoff_Positions(const Space_Group_Type &SpG) {
    const int u = rt::free_unit();
    const bool open =
        u > 0 && rt::open_unit(u, Wyckoff_File, {rt::Status::Replace, rt::Action::Write}) == 0;
    const Wyckoff_Type derived = detail::derived_wyckoff_positions(SpG);
    // Only the counts are compared. The group's own table is written first, the derived one after
    // it.
    if (open && derived.Orbit_Count != SpG.Wyckoff.Orbit_Count) {
        cs::write_wyckoff(SpG.Wyckoff, SpG.HM_Symbol, u);
        cs::write_wyckoff(derived, SpG.HM_Symbol, u);
    }
    if (open)
        rt::close_unit(u);
}

void Wyckoff_Information() {
    lkrn_symmetry_tables::set_spgr_info();
    // A symbol that is not accepted leads to a new question; a blank answer or one finished group
    // leaves the loop.
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "             Wyckoff Information ",
                   "        ===========================", " ", " "});
        prompt(" Space Group (HM/Hall/Num): ");
        const std::string answer = read_answer(40);
        if (trim(answer).empty())
            return;
        Space_Group_Type group;
        cs::Set_SpaceGroup(trim_left(answer), group);
        if (cs::ERR_Symm) {
            put_message(cs::ERR_Symm_Mess);
            wait_continue();
            continue;
        }
        Write_Wyckoff_Positions(group);
        put(" ");
        wait_continue();
        return;
    }
}

void Wyckoff_Information_File() {
    lkrn_symmetry_tables::set_spgr_info();
    clear_screen();
    put_lines({" ", "     TABULON ", " ", "             Wyckoff Information ",
               "         ===========================", " ", " "});
    const int u = rt::free_unit();
    // A missing file is created empty, and then read as such.
    if (u < 0 || rt::open_unit(u, "itgen.spg", {rt::Status::Unknown, rt::Action::ReadWrite}) != 0) {
        put_lines({" ", " The file ITGEN.SPG is not present or some problems are present", " "});
        return;
    }
    std::string line;
    while (rt::read_record(u, line) == 0) {
        // The symbol is 29 characters from index 11, which ends exactly at 40; substr would throw
        // on a record shorter than 11.
        line = lkrn_text::fit(line, 40);
        if (line.compare(0, 4, "SPGR") != 0)
            continue;
        const std::string symbol = line.substr(11, 29);
        put(" Grupo Espacial: " + lkrn_text::fit(symbol, 40));
        Space_Group_Type group;
        cs::Set_SpaceGroup(trim_left(symbol), group);
        Write_Wyckoff_Positions(group);
    }
    rt::close_unit(u);
    put(" ");
    wait_continue();
}

} // namespace lkrn_tabulon
