// Groups with real rotation matrices turned into space-group records, and the unformatted
// record of a space group.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "library/runtime/stream_io.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;
namespace rt = lkrn_runtime;

// Every rotation entry must lie within 0.005 of an integer, whatever its size; the arrays
// always hold as many entries as the counts say.
void copy_ns_spg_to_spg(const NS_Space_Group_Type &SpgN, Space_Group_Type &Spg) {
    // The target is cleared before any check, so after a failure it holds no operators and none of
    // its earlier content.
    Spg = Space_Group_Type{};
    init_err_symm();
    // No table gives the asymmetric unit of a new basis: the whole cell, as for a group
    // that matches no table entry (limits of 0 stood for a unit of no volume).
    for (auto &a : Spg.Asym_Unit)
        a[1] = 1.0f;
    // A negative multiplicity counts as an empty operator list for the sizes below.
    const int m = std::max(SpgN.Multiplicity, 0);
    for (int i = 0; i < m && i < static_cast<int>(SpgN.SymOp.size()); ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const float v = SpgN.SymOp[i].Rot[r][c];
                // Written as a negated comparison so that NaN is refused too, since any comparison
                // with NaN is false. An entry of 0.996 passes, 0.5 does not. The check covers all
                // operators before the first field is copied.
                if (!(std::fabs(v - std::round(v)) <= 0.005f)) {
                    set_error("No copy was possible for SpgN to Spg");
                    return;
                }
            }
    Spg.Number = SpgN.Number;
    Spg.HM_Symbol = SpgN.HM_Symbol;
    Spg.Hall_Symbol = SpgN.Hall_Symbol;
    Spg.Gen_Hall_Symbol = SpgN.Gen_Hall_Symbol;
    Spg.Crystal_System = SpgN.Crystal_System;
    Spg.Laue_Class = SpgN.Laue_Class;
    Spg.Point_Group = SpgN.Point_Group;
    Spg.Setting_Choice = SpgN.Setting_Choice;
    Spg.Setting_Type = SpgN.Setting_Type;
    Spg.Lattice_Letter = SpgN.Lattice_Letter;
    Spg.Bravais_Symbol = SpgN.Bravais_Symbol;
    Spg.Num_Centring = SpgN.Num_Centring;
    // The count decides the length: missing vectors stay zero and surplus ones are ignored. The
    // operator texts and operators below are filled in the same way.
    Spg.Latt_trans.assign(std::max(SpgN.Num_Centring, 0), Vec3f{0, 0, 0});
    for (std::size_t i = 0; i < Spg.Latt_trans.size() && i < SpgN.Latt_trans.size(); ++i)
        Spg.Latt_trans[i] = SpgN.Latt_trans[i];
    Spg.Bravais_Text = SpgN.Bravais_Text;
    Spg.Centre_Text = SpgN.Centre_Text;
    Spg.Centre_Kind = SpgN.Centre_Kind;
    Spg.Centre_Coords = SpgN.Centre_Coords;
    Spg.Num_Reduced_Ops = SpgN.Num_Reduced_Ops;
    Spg.Multiplicity = SpgN.Multiplicity;
    Spg.Num_Generators = SpgN.Num_Generators;
    Spg.SymopSymb.assign(m, std::string());
    for (int i = 0; i < m && i < static_cast<int>(SpgN.SymopSymb.size()); ++i)
        Spg.SymopSymb[i] = SpgN.SymopSymb[i];
    Spg.SymOp.assign(m, Symmetry_Operator_Type{});
    for (int i = 0; i < m && i < static_cast<int>(SpgN.SymOp.size()); ++i) {
        // Rounding cannot change an entry by more than 0.005 here, because the loop above has
        // already refused everything else.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Spg.SymOp[i].Rot[r][c] = nint(SpgN.SymOp[i].Rot[r][c]);
        Spg.SymOp[i].Tr = SpgN.SymOp[i].Tr;
    }
}

namespace {

// Largest counts a genuine record holds; anything beyond marks a damaged file.
constexpr int Max_Centring = 192;
// 9216 operators: up to 48 for each of at most 192 centring vectors.
constexpr int Max_Multiplicity = 48 * 192;

// Texts are stored at a fixed width without a length, so put and get must use the same width for
// the same field.
void put(int u, std::string_view text, std::size_t width) {
    rt::stream_write(u, fit(text, width));
}
// The value is stored with 32 bits, whatever the size of int on the platform.
void put(int u, int v) {
    rt::stream_write(u, static_cast<std::int32_t>(v));
}
void put(int u, float v) {
    rt::stream_write(u, v);
}
void put(int u, const Vec3f &v) {
    for (float c : v)
        rt::stream_write(u, c);
}

// Blanks at the end are padding and are removed; leading ones are kept. On a failed read the
// target text is left unchanged.
bool get(int u, std::string &text, std::size_t width) {
    std::string b(width, ' ');
    if (rt::stream_read(u, b) != 0)
        return false;
    text = trim_right(b);
    return true;
}
bool get(int u, int &v) {
    std::int32_t x = 0;
    if (rt::stream_read(u, x) != 0)
        return false;
    v = x;
    return true;
}
bool get(int u, float &v) {
    return rt::stream_read(u, v) == 0;
}
bool get(int u, Vec3f &v) {
    // Components are read in stored order and the first failure ends the reading, so a false
    // result may leave the vector partly filled.
    return get(u, v[0]) && get(u, v[1]) && get(u, v[2]);
}

} // namespace

// The record has no field names or markers: the order, widths and types of these calls are the
// format. Any change here needs the same change at the same place in read_bin_spacegroup, and
// records already written can then no longer be read correctly.
void write_bin_spacegroup(const Space_Group_Type &SpaceGroup, int Unit) {
    const Space_Group_Type &g = SpaceGroup;
    put(Unit, g.Number);
    put(Unit, g.HM_Symbol, 20);
    put(Unit, g.Hall_Symbol, 16);
    put(Unit, g.Crystal_System, 12);
    put(Unit, g.Laue_Class, 5);
    put(Unit, g.Point_Group, 5);
    put(Unit, g.Setting_Choice, 5);
    put(Unit, g.Setting_Type, 90);
    rt::stream_write(Unit, g.Hexagonal);
    put(Unit, std::string(1, g.Lattice_Letter), 1);
    put(Unit, g.Bravais_Symbol, 2);
    // exactly as many items as the counts before them say, so that the reader stays in step
    put(Unit, g.Num_Centring);
    for (int i = 0; i < g.Num_Centring; ++i)
        put(Unit, i < static_cast<int>(g.Latt_trans.size()) ? g.Latt_trans[i] : Vec3f{0, 0, 0});
    put(Unit, g.Bravais_Text, 51);
    put(Unit, g.Centre_Text, 80);
    put(Unit, g.Centre_Kind);
    put(Unit, g.Centre_Coords);
    put(Unit, g.Num_Reduced_Ops);
    put(Unit, g.Multiplicity);
    put(Unit, g.Num_Generators);
    // If the arrays are shorter than the multiplicity, default operators and blank texts fill the
    // gap, so that later fields keep their positions.
    for (int i = 0; i < g.Multiplicity; ++i) {
        const Symmetry_Operator_Type op =
            i < static_cast<int>(g.SymOp.size()) ? g.SymOp[i] : Symmetry_Operator_Type{};
        // The matrix is stored column by column, with the row index running fastest. The reader
        // uses the same nesting; swapping the loops on one side would transpose the rotations
        // without any read error.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                put(Unit, op.Rot[r][c]);
        put(Unit, op.Tr);
        put(Unit, i < static_cast<int>(g.SymopSymb.size()) ? g.SymopSymb[i] : std::string(), 50);
    }
    // All three lower limits come first, then the three upper ones.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            put(Unit, g.Asym_Unit[i][k]);
    // Both this count and the point count below are clamped before they are written, to the ranges
    // the reader accepts. The number on file therefore equals the number of items that follow it.
    const int orbits = std::clamp(g.Wyckoff.Orbit_Count, 0, 26);
    put(Unit, orbits);
    for (int j = 0; j < orbits; ++j) {
        const Wyckoff_Position_Type &o = g.Wyckoff.Orbits[j];
        const int points = std::clamp(o.Point_Count, 0, 48);
        put(Unit, points);
        put(Unit, o.Representative, 40);
        for (int p = 0; p < points; ++p)
            put(Unit, o.Orbit_Points[p], 40);
    }
}

// Counts read from the file are checked before anything is sized by them.
void read_bin_spacegroup(Space_Group_Type &SpaceGroup, int Unit, bool &Ok) {
    // After a failure SpaceGroup keeps whatever was read up to that point, so callers must look at
    // Ok before using it.
    SpaceGroup = Space_Group_Type{};
    Space_Group_Type &g = SpaceGroup;
    Ok = false;
    std::string letter;
    bool hexa = false;
    // The && chain reads from left to right and stops at the first failure, which keeps the fields
    // in the order they were written.
    if (!(get(Unit, g.Number) && get(Unit, g.HM_Symbol, 20) && get(Unit, g.Hall_Symbol, 16) &&
          get(Unit, g.Crystal_System, 12) && get(Unit, g.Laue_Class, 5) &&
          get(Unit, g.Point_Group, 5) && get(Unit, g.Setting_Choice, 5) &&
          get(Unit, g.Setting_Type, 90) && rt::stream_read(Unit, hexa) == 0 &&
          get(Unit, letter, 1) && get(Unit, g.Bravais_Symbol, 2) && get(Unit, g.Num_Centring)))
        return;
    g.Hexagonal = hexa;
    // A blank lattice letter comes back as an empty text because get strips trailing blanks; it is
    // turned into a blank again here.
    g.Lattice_Letter = letter.empty() ? ' ' : letter[0];
    // Must stay ahead of the assign below: a negative count would turn into a huge unsigned size,
    // and a damaged large one could ask for far too much memory.
    if (g.Num_Centring < 0 || g.Num_Centring > Max_Centring)
        return;
    g.Latt_trans.assign(g.Num_Centring, Vec3f{0, 0, 0});
    for (Vec3f &v : g.Latt_trans)
        if (!get(Unit, v))
            return;
    if (!(get(Unit, g.Bravais_Text, 51) && get(Unit, g.Centre_Text, 80) &&
          get(Unit, g.Centre_Kind) && get(Unit, g.Centre_Coords) && get(Unit, g.Num_Reduced_Ops) &&
          get(Unit, g.Multiplicity) && get(Unit, g.Num_Generators)))
        return;
    // The same check for the two operator arrays. It also bounds the loop that reads them.
    if (g.Multiplicity < 0 || g.Multiplicity > Max_Multiplicity)
        return;
    g.SymOp.assign(g.Multiplicity, Symmetry_Operator_Type{});
    g.SymopSymb.assign(g.Multiplicity, std::string());
    for (int i = 0; i < g.Multiplicity; ++i) {
        Symmetry_Operator_Type &op = g.SymOp[i];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                if (!get(Unit, op.Rot[r][c]))
                    return;
        if (!get(Unit, op.Tr) || !get(Unit, g.SymopSymb[i], 50))
            return;
    }
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            if (!get(Unit, g.Asym_Unit[i][k]))
                return;
    if (!get(Unit, g.Wyckoff.Orbit_Count))
        return;
    // The orbit count is set back to 0 so that the rejected record does not claim more orbits than
    // its array holds. An excessive point count below is handled likewise.
    if (g.Wyckoff.Orbit_Count < 0 || g.Wyckoff.Orbit_Count > 26) {
        g.Wyckoff.Orbit_Count = 0;
        return;
    }
    for (int j = 0; j < g.Wyckoff.Orbit_Count; ++j) {
        Wyckoff_Position_Type &o = g.Wyckoff.Orbits[j];
        if (!get(Unit, o.Point_Count))
            return;
        if (o.Point_Count < 0 || o.Point_Count > 48) {
            o.Point_Count = 0;
            return;
        }
        if (!get(Unit, o.Representative, 40))
            return;
        for (int p = 0; p < o.Point_Count; ++p)
            if (!get(Unit, o.Orbit_Points[p], 40))
                return;
    }
    // Reached only when every field was read and every checked count was in range.
    Ok = true;
}

} // namespace lkrn_crystallographic_symmetry
