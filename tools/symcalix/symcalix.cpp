// Symcalix's actions: the group from a symbol or from generators, the cell from six
// parameters, and the setting change of both.
#include "tools/symcalix/symcalix.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"

namespace lkrn_symcalix {

namespace su = lkrn_string_utilities;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

void box(Box_Kind kind, const std::string &text) {
    lkrn_runtime::show_message(Show_Box, text, kind, text);
}

std::string_view head(std::string_view s, std::size_t n) {
    return s.substr(0, std::min(n, s.size()));
}

// The setting text of field 1043 stripped of blanks; a blank field takes the standard one.
std::string packed_setting(std::string &setting_field) {
    if (trim(head(setting_field, 90)).empty())
        setting_field = std::string(Standard_Setting);
    Symcalix.setting_text = su::pack_string(head(setting_field, 90));
    return std::string(trim(Symcalix.setting_text));
}

// Parses the setting into the state's matrix and shift; false (with its box) when it fails.
bool parse_setting(const std::string &text) {
    std::array<std::array<float, 3>, 3> m{};
    std::array<float, 3> o{};
    su::get_transf(text, m, o);
    if (su::ERR_String) {
        box(Box_Kind::Error, su::ERR_String_Mess);
        return false;
    }
    Symcalix.setting_matrix.e = m;
    Symcalix.origin_shift = {o[0], o[1], o[2]};
    return true;
}

// Three reals in free format; false when they cannot be read.
bool read_three(std::string_view text, lkrn_vec3::Vec3 &v) {
    float a = 0, b = 0, c = 0;
    if (rt::read_list_all(text, {a, b, c}) != 0)
        return false;
    v = {a, b, c};
    return true;
}

} // namespace

bool Group_From_Symbol(std::string_view symbol_field) {
    Symcalix.symbol_text = std::string(trim_right(head(symbol_field, 40)));
    if (trim(Symcalix.symbol_text).empty())
        return false;
    // Built apart, so that a symbol that fails leaves the shown group as it was.
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(Symcalix.symbol_text, g);
    if (cs::ERR_Symm) {
        box(Box_Kind::Error, cs::ERR_Symm_Mess);
        return false;
    }
    // A number takes the setting of its symbol: 227 alone gave origin choice 1, "F d -3 m"
    // origin choice 2, two groups for one name.
    const std::string_view typed = trim(Symcalix.symbol_text);
    if (std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::string symbol(trim(g.HM_Symbol));
        if (const std::size_t colon = symbol.find(':'); colon != std::string::npos)
            symbol.erase(colon);
        cs::Space_Group_Type by_symbol;
        cs::Set_SpaceGroup(symbol, by_symbol);
        if (!cs::ERR_Symm && by_symbol.Number == g.Number)
            g = std::move(by_symbol);
        cs::ERR_Symm = false;
    }
    Symcalix.group = std::move(g);
    return true;
}

void Group_From_Generators(std::string_view generator_field) {
    Symcalix_Data &s = Symcalix;
    s.generator_failure = 0;
    s.generator_text.clear();
    s.generators.fill({});
    s.generator_count = 0;
    s.generator_text = std::string(trim_right(head(generator_field, 512)));
    if (trim(s.generator_text).empty()) {
        box(Box_Kind::Info, "You need introduce generators separed by \";\" !");
        return;
    }
    std::string text = lkrn_text::adjust_left(s.generator_text);
    while (s.generator_count < Max_Generators) {
        const auto i = text.find(';');
        if (i != std::string::npos) {
            s.generators[s.generator_count++] =
                std::string(head(text, std::min<std::size_t>(i, 60)));
            text.erase(0, i + 1);
        } else {
            if (!trim(text).empty())
                s.generators[s.generator_count++] = std::string(trim_right(head(text, 60)));
            break;
        }
    }
    const std::vector<std::string> gens(s.generators.begin(),
                                        s.generators.begin() + s.generator_count);
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup("", g, &gens, s.generator_count, "gen");
    if (cs::ERR_Symm) {
        box(Box_Kind::Error, cs::ERR_Symm_Mess);
        s.generator_failure = 1;
        return;
    }
    s.group = std::move(g);
}

namespace {

bool integer_rotations(const cs::NS_Space_Group_Type &g) {
    const std::size_t m = std::min<std::size_t>(std::max(g.Multiplicity, 0), g.SymOp.size());
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c) {
                const double v = g.SymOp[i].Rot(r, c);
                if (std::fabs(v - std::round(v)) > 1.0e-3)
                    return false;
            }
    return true;
}

} // namespace

// The Wyckoff positions of the current group carried into the setting of its operators. The
// table's positions stand on the standard axes and origin: shown beside the new operators they
// would name other points. Each representative x = W u + w becomes the same points on the new
// axes, x' = P^-1 (W u + w - o); they are written with the new coordinates at some of their
// places as parameters (x,y,1/4 on a mirror), as the table writes its own, and the orbit is
// regenerated under the new operators. A position that no choice of parameters writes with
// integer coefficients leaves the group without a list, as a setting outside the table has.
namespace {
using Real3 = lkrn_vec3::Mat3d;
using Real3v = lkrn_vec3::Vec3d;

// The text of the points c + B x' (B with integer entries) with the coordinates of `free` as
// parameters, for the points t + span(A) (A's first `rank` columns); empty when B is not
// integral.
std::string position_text(const Real3 &A, int rank, const Real3v &t,
                          const std::array<int, 3> &free) {
    Real3 B{};
    if (rank == 1) {
        const double d = A[free[0]][0];
        if (std::fabs(d) < 1.0e-6)
            return {};
        for (int i = 0; i < 3; ++i)
            B[i][free[0]] = A[i][0] / d;
    } else if (rank == 2) {
        const int p = free[0], q = free[1];
        const double det = A[p][0] * A[q][1] - A[p][1] * A[q][0];
        if (std::fabs(det) < 1.0e-6)
            return {};
        // The columns of A combined to give e_p and e_q at the free places.
        const double ip[2] = {A[q][1] / det, -A[q][0] / det};
        const double iq[2] = {-A[p][1] / det, A[p][0] / det};
        for (int i = 0; i < 3; ++i) {
            B[i][p] = A[i][0] * ip[0] + A[i][1] * ip[1];
            B[i][q] = A[i][0] * iq[0] + A[i][1] * iq[1];
        }
    } else if (rank == 3) {
        B = Real3::identity();
    }
    cs::Mat3f Bf{};
    cs::Vec3f c{};
    for (int i = 0; i < 3; ++i) {
        double ci = t[i];
        for (int j = 0; j < 3; ++j) {
            if (std::fabs(B[i][j] - std::round(B[i][j])) > 1.0e-4)
                return {};
            Bf[i][j] = static_cast<float>(std::round(B[i][j]));
            ci -= B[i][j] * t[j];
        }
        c[i] = static_cast<float>(ci);
    }
    return cs::get_symsymbr(Bf, lkrn_math_general::modulo_lat(c));
}

// The representative on the new axes: the integral matrix P^-1 W P when it is one, else the
// first choice of free coordinates that writes the points with integer coefficients.
std::string carried_position(const std::string &old_text, const Real3 &P, const Real3 &Q,
                             const Real3v &shift) {
    cs::Rot3 W{};
    cs::Vec3f w{};
    cs::read_xsym(old_text, 1, W, &w);
    cs::ERR_Symm = false; // a special position has a singular matrix by nature
    Real3 Wd;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Wd[i][j] = W[i][j];
    const Real3 QW = Q * Wd, Wn = QW * P;
    // The points in the new coordinates: t + QW u, t the representative's translation less the
    // origin shift on the new axes and, on the new origin's parameters, Q W o, the image of the
    // parameters at the origin shift.
    const Real3v t = Q * (Real3v{w[0], w[1], w[2]} - shift) + QW * shift;
    bool integral = true;
    for (const auto &row : Wn.e)
        for (double v : row)
            integral = integral && std::fabs(v - std::round(v)) <= 1.0e-4;
    if (integral) {
        cs::Mat3f R{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                R[i][j] = static_cast<float>(std::round(Wn[i][j]));
        cs::Vec3f f{static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
        return cs::get_symsymbr(R, lkrn_math_general::modulo_lat(f));
    }
    // Independent columns of the carried directions.
    Real3 A{};
    int rank = 0;
    for (int j = 0; j < 3 && rank < 3; ++j) {
        std::array<double, 3> v{QW[0][j], QW[1][j], QW[2][j]};
        for (int r = 0; r < rank; ++r) {
            double dot = 0, norm = 0;
            for (int i = 0; i < 3; ++i) {
                dot += v[i] * A[i][r];
                norm += A[i][r] * A[i][r];
            }
            for (int i = 0; i < 3; ++i)
                v[i] -= dot / norm * A[i][r];
        }
        if (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) < 1.0e-6)
            continue;
        // Any basis of the directions gives the same text; an orthogonal one tests the next.
        for (int i = 0; i < 3; ++i)
            A[i][rank] = v[i];
        ++rank;
    }
    static constexpr std::array<std::array<int, 3>, 3> singles = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
    static constexpr std::array<std::array<int, 3>, 3> pairs = {{{0, 1, 0}, {0, 2, 0}, {1, 2, 0}}};
    if (rank == 0 || rank == 3)
        return position_text(A, rank, t, {0, 1, 2});
    for (const auto &free : rank == 1 ? singles : pairs)
        if (std::string text = position_text(A, rank, t, free); !text.empty())
            return text;
    return {};
}

void carry_wyckoff_positions() {
    cs::Space_Group_Type &g = Symcalix.group;
    cs::Wyckoff_Type &w = g.Wyckoff;
    const int orbits = std::min<int>(w.Orbit_Count, w.Orbits.size());
    if (orbits <= 0)
        return;
    // The basis matrix of the setting change: the transpose of the typed rows.
    cs::Mat3f Pf{}, Qf{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Pf[i][j] = Symcalix.setting_matrix[j][i];
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(Pf, Qf, ifail);
    Real3 P{}, Q{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            P[i][j] = Pf[i][j];
            Q[i][j] = Qf[i][j];
        }
    const Real3v shift{Symcalix.origin_shift[0], Symcalix.origin_shift[1],
                       Symcalix.origin_shift[2]};
    std::vector<std::string> carried(static_cast<std::size_t>(orbits));
    bool written = ifail == 0;
    for (int k = 0; k < orbits && written; ++k) {
        const cs::Wyckoff_Position_Type &o = w.Orbits[static_cast<std::size_t>(k)];
        if (o.Point_Count > 0) {
            carried[static_cast<std::size_t>(k)] = carried_position(o.Orbit_Points[0], P, Q, shift);
            written = !carried[static_cast<std::size_t>(k)].empty();
        }
    }
    for (int k = 0; k < orbits; ++k) {
        cs::Wyckoff_Position_Type &o = w.Orbits[static_cast<std::size_t>(k)];
        if (!written)
            o = cs::Wyckoff_Position_Type{};
        else if (!carried[static_cast<std::size_t>(k)].empty())
            cs::wyckoff_orbit(g, carried[static_cast<std::size_t>(k)], o.Point_Count,
                              o.Orbit_Points);
        o.Orbit_Mult = g.Num_Centring * o.Point_Count;
    }
    if (!written)
        w.Orbit_Count = 0;
}
} // namespace

void Apply_Group_Setting(std::string &setting_field) {
    Symcalix_Data &s = Symcalix;
    s.group_changed = false;
    const std::string text = packed_setting(setting_field);
    // The whole text: "a,b,c;0,0,0.5" starts like the standard one but moves the origin.
    if (text == Standard_Setting || !parse_setting(text))
        return;
    cs::Setting_Change_NonConv(s.setting_matrix, s.origin_shift, s.group, s.transformed_group);
    if (cs::ERR_Symm) {
        box(Box_Kind::Error, cs::ERR_Symm_Mess);
        return;
    }
    // The group holds integer rotations: rounded, those of a setting such as the
    // orthohexagonal cell of a hexagonal group (halves) would give other operators, orbits
    // and conditions than the group's.
    if (!integer_rotations(s.transformed_group)) {
        box(Box_Kind::Error, "The setting " + text +
                                 " gives rotation matrices with non-integer values: the group "
                                 "stays in its standard setting");
        return;
    }
    s.group_changed = true;
    Copy_Transformed_Group();
    carry_wyckoff_positions();
}

void Apply_Cell_Setting(std::string &setting_field) {
    Symcalix_Data &s = Symcalix;
    s.cell_changed = false;
    const std::string text = packed_setting(setting_field);
    if (text == Standard_Setting || !parse_setting(text))
        return;
    cm::change_setting_cell(s.cell, s.setting_matrix, s.transformed_cell);
    if (cm::ERR_Crys) {
        box(Box_Kind::Error, cm::ERR_Crys_Mess);
        return;
    }
    s.cell_changed = true;
    s.cell = s.transformed_cell;
}

void Copy_Transformed_Group() {
    const cs::NS_Space_Group_Type &t = Symcalix.transformed_group;
    cs::Space_Group_Type &g = Symcalix.group;
    g.Number = t.Number;
    g.HM_Symbol = t.HM_Symbol;
    g.Hall_Symbol = t.Hall_Symbol;
    g.Gen_Hall_Symbol = t.Gen_Hall_Symbol;
    g.Crystal_System = t.Crystal_System;
    g.Laue_Class = t.Laue_Class;
    g.Point_Group = t.Point_Group;
    g.Setting_Choice = t.Setting_Choice;
    g.Setting_Type = t.Setting_Type;
    g.Lattice_Letter = t.Lattice_Letter;
    g.Bravais_Symbol = t.Bravais_Symbol;
    g.Num_Centring = t.Num_Centring;
    g.Latt_trans.clear();
    if (!t.Latt_trans.empty())
        g.Latt_trans.assign(
            t.Latt_trans.begin(),
            t.Latt_trans.begin() +
                std::min<std::size_t>(std::max(t.Num_Centring, 0), t.Latt_trans.size()));
    g.Bravais_Text = t.Bravais_Text;
    g.Centre_Text = t.Centre_Text;
    g.Centre_Kind = t.Centre_Kind;
    g.Centre_Coords = t.Centre_Coords;
    g.Num_Reduced_Ops = t.Num_Reduced_Ops;
    g.Multiplicity = t.Multiplicity;
    g.Num_Generators = t.Num_Generators;
    const std::size_t m = static_cast<std::size_t>(std::max(t.Multiplicity, 0));
    g.SymopSymb.clear();
    if (!t.SymopSymb.empty()) {
        g.SymopSymb.assign(m, std::string());
        for (std::size_t i = 0; i < m && i < t.SymopSymb.size(); ++i)
            g.SymopSymb[i] = std::string(head(t.SymopSymb[i], 50));
    }
    g.SymOp.assign(m, cs::Symmetry_Operator_Type{});
    for (std::size_t i = 0; i < m && i < t.SymOp.size(); ++i) {
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                g.SymOp[i].Rot(r, c) = static_cast<int>(std::lround(t.SymOp[i].Rot(r, c)));
        g.SymOp[i].Tr = t.SymOp[i].Tr;
    }
}

bool Read_Cell(std::string_view lengths_field, std::string_view angles_field) {
    Symcalix_Data &s = Symcalix;
    s.cell_text = std::string(trim_right(head(lengths_field, 40)));
    if (trim(s.cell_text).empty())
        return false;
    if (!read_three(s.cell_text, s.cell_lengths)) {
        box(Box_Kind::Error, "Bad unit cell parameters!");
        return false;
    }
    s.cell_text = std::string(trim_right(head(angles_field, 40)));
    if (trim(s.cell_text).empty())
        return false;
    if (!read_three(s.cell_text, s.cell_angles)) {
        box(Box_Kind::Error, "Bad unit cell angles!");
        return false;
    }
    cm::Cell_Type c;
    cm::set_crystal_cell(s.cell_lengths, s.cell_angles, c);
    if (cm::ERR_Crys) {
        box(Box_Kind::Error, cm::ERR_Crys_Mess);
        return false;
    }
    s.cell = c;
    return true;
}

} // namespace lkrn_symcalix
