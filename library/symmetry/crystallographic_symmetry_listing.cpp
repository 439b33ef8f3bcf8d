// Symmetry elements of operators, and the printed listings of a group and of its
// Wyckoff positions.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

namespace {

// Tolerance for taking coefficients, coordinates and translations as equal. It is far below 1/24
// (about 0.0417), so two different multiples of 1/24 never count as the same.
constexpr float Eps = 0.0002f;

// Blanks are removed first because the sign is looked for at index 0 only. A minus sign stays, and
// an empty text comes back empty.
std::string no_plus(std::string f) {
    f = remove_blanks(f);
    if (!f.empty() && f[0] == '+')
        f.erase(0, 1);
    return f;
}

// The points of an axis, plane or centre. Component i is point[i] plus coef[i] times the free
// coordinate numbered var[i], where 1, 2, 3 stand for x, y, z and 0 for none. The matrix full is
// needed as well because coef and var can describe only one free coordinate per component.
struct Solution {
    Vec3f point{}, coef{};
    lkrn_vec3::Vec3i var{};
    Mat3f full{}; // coefficient of each free coordinate (column) in each component (row)
};

// A fixed point obeys R x + t = x, which is (R - I) x = -t. Callers therefore pass -t as rhs, or
// the screw or glide part minus t when the operator also shifts along its own element.
Solution solve(const Rot3 &R, const Vec3f &rhs) {
    Rot3 w = R;
    for (int i = 0; i < 3; ++i)
        w[i][i] -= 1;
    Solution s;
    lkrn_math_3d::resolv_sist_3x3(w, rhs, s.point, s.coef, s.var, &s.full);
    return s;
}

// A plane that no component follows alone, such as x = y + z: the text of each component
// with every free coordinate it follows ("y+z+1/4,y,z").
std::string plane_coords(const Solution &s) {
    Mat3f c = s.full;
    // A free coordinate with a half among its coefficients is renamed twice itself; the
    // other free coordinates keep theirs ("2x,x,z", never "2x,x,2z").
    for (int j = 0; j < 3; ++j) {
        // The whole column is searched before any of it is scaled, so the column (1, 1/2, 0)
        // becomes (2, 1, 0) as a unit and the described set of points stays the same.
        bool half = false;
        for (int i = 0; i < 3; ++i)
            half = half || get_fraction_2dig(c[i][j]).find("1/2") != std::string::npos;
        if (half)
            for (int i = 0; i < 3; ++i)
                c[i][j] *= 2.0f;
    }
    std::string out;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            out += ',';
        // Each term brings its own sign and the leading plus is dropped at the end: the row (0, 1,
        // 1) with constant 1/4 grows as "+y", "+y+z", "+y+z+1/4" and is stored as "y+z+1/4".
        std::string f;
        for (int j = 0; j < 3; ++j) {
            if (std::fabs(c[i][j]) <= Eps)
                continue;
            if (std::fabs(c[i][j] - 1.0f) <= Eps)
                f += '+';
            else if (std::fabs(c[i][j] + 1.0f) <= Eps)
                f += '-';
            else
                f += remove_blanks(get_fraction_2dig(c[i][j]));
            f += "xyz"[j];
        }
        // A component without a free coordinate prints its constant even when that is zero, so no
        // entry between the commas is left out. Beside a free coordinate a zero constant is
        // dropped.
        if (f.empty())
            f = get_fraction_2dig(s.point[i]);
        else if (std::fabs(s.point[i]) > Eps)
            f += remove_blanks(get_fraction_2dig(s.point[i]));
        out += no_plus(f);
    }
    return remove_blanks(out);
}

// get_string_resolv can write one free coordinate per component, so a single row of full with two
// or more non-zero entries, as in x = y + z, sends the whole solution to plane_coords.
std::string coords(const Solution &s) {
    for (int i = 0; i < 3; ++i) {
        int terms = 0;
        for (int j = 0; j < 3; ++j)
            terms += std::fabs(s.full[i][j]) > Eps;
        if (terms > 1)
            return plane_coords(s);
    }
    return get_string_resolv(s.point, s.coef, {s.var[0], s.var[1], s.var[2]});
}

// Sense of a rotation from the handedness of (axis, Q, image of Q).
char sense(const Rot3 &R, const Vec3f &t, const Solution &axis, bool improper) {
    // p0 and p1 are two points of the axis: p1 is reached by setting the free coordinate to 1, so
    // p1 - p0 is the axis direction.
    Vec3f p0 = axis.point, p1 = axis.point;
    for (int i = 0; i < 3; ++i)
        if (axis.var[i] != 0)
            p1[i] = axis.point[i] + axis.coef[i];
    // k selects the component of p1 that the formulas below divide by, so it must not be zero. If
    // p1 has no usable component, k stays -1 and q keeps its starting value.
    int k = -1;
    for (int i = 0; i < 3 && k < 0; ++i)
        if (p1[i] > 0.0f)
            k = i;
    // No positive component: take the first non-zero one, so that the answer
    // never depends on an earlier call.
    for (int i = 0; i < 3 && k < 0; ++i)
        if (std::fabs(p1[i]) > Eps)
            k = i;
    Vec3f q{0.5f, 1.0f, 1.5f};
    // The three branches solve p1 . q = 0 for component k, after choosing the other two with
    // unequal factors 0.5 and 0.7.
    if (k == 0) {
        q[1] = 0.7f * p1[1];
        q[2] = 0.5f * p1[2];
        q[0] = -(p1[1] * q[1] + p1[2] * q[2]) / p1[0];
    } else if (k == 1) {
        q[0] = 0.5f * p1[0];
        q[2] = 0.7f * p1[2];
        q[1] = -(p1[0] * q[0] + p1[2] * q[2]) / p1[1];
    } else if (k == 2) {
        q[0] = 0.5f * p1[0];
        q[1] = 0.7f * p1[1];
        q[2] = -(p1[0] * q[0] + p1[1] * q[1]) / p1[2];
    }
    // Components of q that coincide with p0 are moved away, since q = p0 would give a zero row and
    // a zero determinant. For the axis 0,0,z the step above leaves q at the origin, and this one
    // turns it into (0.5, 1, 1.5).
    static const float bump[3] = {0.5f, 1.0f, 1.5f};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(q[i] - p0[i]) <= Eps)
            q[i] = q[i] * q[i] + bump[i];
    // The full operator is applied, translation included. A screw shift along the axis does not
    // matter: it adds a multiple of the first matrix row to the third, which leaves the
    // determinant unchanged.
    Vec3f qp = mat_vec(R, q);
    for (int i = 0; i < 3; ++i)
        qp[i] += t[i];
    Mat3f m{};
    for (int j = 0; j < 3; ++j) {
        m[0][j] = p1[j] - p0[j];
        m[1][j] = q[j] - p0[j];
        m[2][j] = qp[j] - p0[j];
    }
    // For the fourfold rotation -y,x,z about 0,0,z the rows are (0, 0, 1), (0.5, 1, 1.5) and (-1,
    // 0.5, 1.5). The determinant is 0.5 * 0.5 + 1 * 1 = 1.25, so the sense is '+'.
    float d = determ(m);
    // A rotoinversion also sends the image to the opposite side of the axis, which flips the sign
    // of the determinant, so the answer is reversed.
    if (improper)
        return d > 0.0f ? '-' : '+';
    return d > 0.0f ? '+' : '-';
}

bool near(const Vec3f &a, float x, float y, float z) {
    return std::fabs(a[0] - x) <= Eps && std::fabs(a[1] - y) <= Eps && std::fabs(a[2] - z) <= Eps;
}

// Tests run one after another and a later match replaces an earlier one; 'g' remains when none
// applies. The letters a, b, c and n are compared with the vector as given, d with the vector
// reduced below.
char glide_letter(const Vec3f &g) {
    char c = 'g';
    if (near(g, 0.5f, 0, 0))
        c = 'a';
    if (near(g, 0, 0.5f, 0))
        c = 'b';
    if (near(g, 0, 0, 0.5f))
        c = 'c';
    static const float n[7][3] = {{0.5f, 0.5f, 0},    {0, 0.5f, 0.5f},     {0.5f, 0, 0.5f},
                                  {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                  {0.5f, 0.5f, -0.5f}};
    for (const auto &v : n)
        if (near(g, v[0], v[1], v[2]))
            c = 'n';
    Vec3f u{};
    // Brings each component into the range above -1/2 up to 1/2, so that whole lattice steps do
    // not hide a diamond glide: 0.75 becomes 10.75, then 0.75, then -0.25.
    for (int i = 0; i < 3; ++i) {
        float w = g[i] + 10.0f;
        u[i] = w - std::floor(w);
        if (u[i] > 0.5f)
            u[i] -= 1.0f;
    }
    static const float d[6][3] = {{0.25f, 0.25f, 0},  {0.25f, -0.25f, 0}, {0, 0.25f, 0.25f},
                                  {0, 0.25f, -0.25f}, {0.25f, 0, 0.25f},  {-0.25f, 0, 0.25f}};
    for (const auto &v : d)
        if (near(u, v[0], v[1], v[2]))
            c = 'd';
    // Vectors with three components of size 1/4 are also d, whatever the mix of signs, except for
    // the one with all three negative.
    bool quarters = true;
    for (int i = 0; i < 3; ++i)
        quarters = quarters && std::fabs(std::fabs(u[i]) - 0.25f) <= Eps;
    if (quarters && !near(u, -0.25f, -0.25f, -0.25f))
        c = 'd';
    return c;
}

void put(int unit, std::string_view text) {
    lkrn_runtime::write_unit(unit, "(a)", {text});
}

// Writes text at column col (1-based) of line, overwriting what is there.
void place(std::string &line, std::size_t col, std::string_view text) {
    // The line is first padded with blanks to the end of the new text, since replace needs an
    // existing start position. Text of 12 characters at column 15 needs a length of 26. The column
    // must be at least 1, because col - 1 is unsigned.
    if (line.size() < col - 1 + text.size())
        line.resize(col - 1 + text.size(), ' ');
    line.replace(col - 1, text.size(), text);
}

} // namespace

// Component i is written as Coef[i] times the coordinate numbered Var_Index[i], plus Point[i].
// With all coefficients zero only the constants remain, which is how symmetry_symbol_str prints
// translation, screw and glide vectors.
std::string get_string_resolv(const Vec3f &Point, const Vec3f &Coef,
                              const std::array<int, 3> &Var_Index) {
    // A coordinate that follows a free one at half its rate makes that free coordinate twice
    // itself, in every component that follows it and in no other: x,x/2,z is "2x,x,z".
    std::array<bool, 3> twice{};
    for (int i = 0; i < 3; ++i)
        if (get_fraction_2dig(Coef[i]).find("1/2") != std::string::npos)
            for (int j = 0; j < 3; ++j)
                twice[j] = twice[j] || Var_Index[j] == Var_Index[i];
    // Scaling waits until all flags are known, so a coordinate is doubled once even if several
    // components follow it at half rate: x/2,x/2,z becomes x,x,z and not 2x,2x,z.
    Vec3f c = Coef;
    for (int i = 0; i < 3; ++i)
        if (twice[i])
            c[i] *= 2.0f;
    std::string out;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            out += ',';
        // Without a coefficient the index is ignored and the constant is written even if it is
        // zero.
        if (std::fabs(c[i]) <= Eps) {
            out += no_plus(get_fraction_2dig(Point[i]));
            continue;
        }
        // A factor of 1 is left unwritten and -1 is reduced to its sign; other factors are written
        // as numbers before the letter.
        if (std::fabs(c[i] - 1.0f) <= Eps) {
        } else if (std::fabs(c[i] + 1.0f) <= Eps) {
            out += '-';
        } else {
            out += no_plus(get_fraction_2dig(c[i]));
        }
        if (Var_Index[i] >= 1 && Var_Index[i] <= 3)
            out += "xyz"[Var_Index[i] - 1];
        if (std::fabs(Point[i]) > Eps)
            out += remove_blanks(get_fraction_2dig(Point[i]));
    }
    return remove_blanks(out);
}

std::string symmetry_symbol_str(const Rot3 &Rot, const Vec3f &Tr) {
    init_err_symm();
    // The signed order selects the case: positive for rotations, negative for rotoinversions, with
    // -2 as a mirror or glide plane.
    const int n = axes_rotation(Rot);
    const Vec3f minus_t = -Tr;
    auto order_text = [](int k) { return int_text(k); };
    switch (n) {
    case 1: {
        if (std::fabs(Tr[0]) + std::fabs(Tr[1]) + std::fabs(Tr[2]) <= 0.0006f)
            return "1";
        return "t (" + get_string_resolv(Tr, Vec3f{0, 0, 0}, {0, 0, 0}) + ")";
    }
    case -1:
        // Inversion maps x to t - x, so its fixed point is t / 2: a translation of 1/2 along x
        // puts the centre at x = 1/4.
        return "-1 " + get_string_resolv(0.5f * Tr, Vec3f{0, 0, 0}, {0, 0, 0});
    case 2:
    case 3:
    case 4:
    case 6: {
        // Applying the operator n times leaves a pure translation, t + R t + R^2 t and so on,
        // which is n times the screw part. For -x,-y+1/2,z+1/2 the sum is (0, 0, 1) and the screw
        // part is (0, 0, 1/2).
        Vec3f w{}, rt = Tr;
        for (int k = 0; k < n; ++k) {
            w += rt;
            rt = mat_vec(Rot, rt);
        }
        const bool pure =
            std::fabs(w[0]) <= Eps && std::fabs(w[1]) <= Eps && std::fabs(w[2]) <= Eps;
        const Vec3f s = w / static_cast<float>(n);
        // The screw part has to be taken out first, because an operator with one has no fixed
        // points. In the example above s - t is (0, -1/2, 0), so -2y = -1/2 and the axis is
        // 0,1/4,z.
        const Solution axis = solve(Rot, pure ? minus_t : s - Tr);
        std::string head = order_text(n);
        // A twofold rotation is the same in both directions and gets no sign.
        if (n != 2)
            head += sense(Rot, Tr, axis, false);
        if (pure)
            return head + " " + coords(axis);
        return head + " (" + get_string_resolv(s, Vec3f{0, 0, 0}, {0, 0, 0}) + ") " + coords(axis);
    }
    case -2: {
        // Applying a reflection twice gives a translation of twice its glide part. For
        // x+1/2,-y+1/2,z this is (1, 0, 0), so the glide is (1/2, 0, 0), the plane lies at y = 1/4
        // and the letter is a.
        Vec3f w = mat_vec(Rot, Tr) + Tr;
        const bool mirror =
            std::fabs(w[0]) <= Eps && std::fabs(w[1]) <= Eps && std::fabs(w[2]) <= Eps;
        if (mirror)
            return "m " + coords(solve(Rot, minus_t));
        const Vec3f g = 0.5f * w;
        const std::string plane = coords(solve(Rot, g - Tr));
        const char c = glide_letter(g);
        // The letters a, b and c already fix the glide vector; for n, d and g it is printed as
        // well.
        if (c == 'a' || c == 'b' || c == 'c')
            return std::string(1, c) + " " + plane;
        return std::string(1, c) + " (" + get_string_resolv(g, Vec3f{0, 0, 0}, {0, 0, 0}) + ") " +
               plane;
    }
    case -3:
    case -4:
    case -6: {
        const Solution centre = solve(Rot, minus_t);
        // The axis comes from the operator applied twice. That is a proper rotation about the same
        // line, with matrix R R and translation R t + t, whose fixed points are the whole axis
        // instead of the centre alone.
        const Rot3 r2 = mat_mul(Rot, Rot);
        const Vec3f t2 = mat_vec(Rot, Tr) + Tr;
        const Solution axis = solve(r2, -t2);
        return order_text(n) + sense(Rot, Tr, axis, true) + " " + coords(axis) + "; " +
               coords(centre);
    }
    default:
        return "";
    }
}

std::string symmetry_symbol_op(const Symmetry_Operator_Type &Op) {
    return symmetry_symbol_str(Op.Rot, Op.Tr);
}

std::string symmetry_symbol_xyz(std::string_view Op_Text) {
    Rot3 r{};
    Vec3f t{};
    read_xsym(Op_Text, 1, r, &t);
    return symmetry_symbol_str(r, t);
}

void write_wyckoff(const Wyckoff_Type &Wyckoff, std::string_view Group_Symbol,
                   std::optional<int> Out_Unit, std::optional<bool> Sort_Orbits) {
    // The limit of 26 matches the local arrays and the number of letters available.
    const int N = std::min(Wyckoff.Orbit_Count, 26);
    if (N <= 0)
        return;
    const int unit = Out_Unit.value_or(6);
    std::array<int, 26> order{}, key{};
    for (int i = 0; i < N; ++i) {
        order[i] = i;
        key[i] = Wyckoff.Orbits[i].Point_Count;
    }
    if (Sort_Orbits && *Sort_Orbits) {
        std::array<int, 26> indx{};
        // The index list from sort_i counts from 1, hence the subtraction.
        lkrn_math_general::sort_i(key, N, indx);
        for (int i = 0; i < N; ++i)
            order[i] = indx[i] - 1;
    }
    put(unit, "");
    put(unit, " => Special Wyckoff Positions for " + std::string(trim(Group_Symbol)));
    put(unit, " ");
    put(unit, "    Multp     Site        Representative Coordinates (centring translations "
              "excluded)");
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    // order is walked from its end, so without sorting the last orbit is printed first and the one
    // with letter a last.
    for (int j = 1; j <= N; ++j) {
        const Wyckoff_Position_Type &o = Wyckoff.Orbits[order[N - j]];
        const std::string mult = lkrn_runtime::write_fmt("(i3)", {o.Orbit_Mult});
        // The letter follows the place of the orbit in the record, not its printed position, so
        // sorting never renames a position.
        const std::string letter = std::string(1, letters[order[N - j]]) + std::string(11, ' ');
        // Rounds up to rows of three: 4 points take 2 rows, and an orbit without points prints
        // only the blank line that follows.
        const int lines = (o.Point_Count + 2) / 3;
        for (int l = 0; l < lines; ++l) {
            std::string line(4, ' ');
            place(line, 5, l == 0 ? mult : std::string(3, ' '));
            place(line, 15, l == 0 ? letter : std::string(12, ' '));
            for (int q = 0; q < 3; ++q) {
                const int p = 3 * l + q;
                const std::string text =
                    fit(p < o.Point_Count && p < 48 ? std::string_view(o.Orbit_Points[p]) : "", 40);
                // Texts start at columns 30, 50 and 70 but are 40 wide, so each one overwrites the
                // second half of the one before. Only the third column can show more than 20
                // characters.
                place(line, 30 + 20 * static_cast<std::size_t>(q), text);
            }
            put(unit, line);
        }
        put(unit, " ");
    }
}

void write_spacegroup(const Space_Group_Type &SpaceGroup, std::optional<int> Out_Unit,
                      std::optional<bool> Full) {
    namespace rt = lkrn_runtime;
    const int u = Out_Unit.value_or(6);
    const Space_Group_Type &g = SpaceGroup;
    put(u, "");
    put(u, "");
    put(u, "        Information on Space Group: ");
    put(u, "        --------------------------- ");
    put(u, "");
    rt::write_unit(u, "(a,i3)", {" =>   Number of Space group: ", g.Number});
    put(u, " =>  Hermann-Mauguin Symbol: " + std::string(trim_right(g.HM_Symbol)));
    put(u, " =>             Hall Symbol: " + std::string(trim_right(g.Hall_Symbol)));
    if (trim_right(g.Gen_Hall_Symbol).size() >= 2)
        put(u, " => Generalized Hall Symbol: " + std::string(trim_right(g.Gen_Hall_Symbol)));
    if (trim_right(g.Setting_Choice).size() >= 2)
        put(u, " =>    Table Setting Choice: " + std::string(trim_right(g.Setting_Choice)));
    put(u, " =>            Setting Type: " + std::string(trim_right(g.Setting_Type)));
    put(u, " =>          Crystal System: " + std::string(trim_right(g.Crystal_System)));
    put(u, " =>              Laue Class: " + std::string(trim_right(g.Laue_Class)));
    put(u, " =>             Point Group: " + std::string(trim_right(g.Point_Group)));
    put(u, " =>         Bravais Lattice: " + std::string(1, g.Lattice_Letter));
    put(u, " =>          Lattice Symbol: " + std::string(trim_right(g.Bravais_Symbol)));
    rt::write_unit(u, "(a,i3)", {" =>  Reduced Number of S.O.: ", g.Num_Reduced_Ops});
    rt::write_unit(u, "(a,i3)", {" =>    General multiplicity: ", g.Multiplicity});
    put(u, " =>          Centrosymmetry: " + std::string(trim_right(g.Centre_Text)));
    rt::write_unit(u, "(a,i3)", {" =>  Generators (exc. -1&L): ", g.Num_Generators});
    static const char axes[3] = {'x', 'y', 'z'};
    // Only the first row carries the label; the 29 blanks have its length and keep the limits
    // aligned.
    for (int i = 0; i < 3; ++i)
        rt::write_unit(
            u, "(a,f6.3,a,f6.3)",
            {i == 0 ? std::string(" =>         Asymmetric unit: ") : std::string(29, ' '),
             g.Asym_Unit[i][0], std::string(" <= ") + axes[i] + " <= ", g.Asym_Unit[i][1]});
    if (g.Centre_Kind == 0)
        put(u, " =>               Centre at: " +
                   std::string(trim_right(frac_trans_1dig(g.Centre_Coords))));

    if (g.Lattice_Letter == 'Z' || Full) {
        if (g.Lattice_Letter == 'Z')
            rt::write_unit(u, "(a,i3)", {" => Non-conventional Centring vectors:", g.Num_Centring});
        else
            rt::write_unit(u, "(a,i3)", {" => Centring vectors:", g.Num_Centring - 1});
        std::vector<std::string> lines(1, std::string(100, ' '));
        // Entry 1 of the list is passed over and i - 1 is the printed number. Odd numbers go to
        // the left half of a row, even ones to the right half, after which a new row is opened.
        for (int i = 2; i <= g.Num_Centring && i <= static_cast<int>(g.Latt_trans.size()); ++i) {
            std::string entry = rt::write_fmt("(a,i2,a)", {" => Latt(", i - 1, "): "}) +
                                std::string(trim_right(frac_trans_1dig(g.Latt_trans[i - 1])));
            entry = fit(entry, 50);
            lines.back().replace((i - 1) % 2 == 1 ? 0 : 50, 50, entry);
            if ((i - 1) % 2 == 0)
                lines.emplace_back(100, ' ');
        }
        for (const auto &l : lines)
            put(u, l);
    }

    if (Full) {
        put(u, "");
        put(u, " => List of all Symmetry Operators and Symmetry Symbols");
        put(u, "");
        for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.SymopSymb.size()); ++i) {
            Rot3 r{};
            Vec3f t{};
            read_xsym(g.SymopSymb[i], 1, r, &t);
            // The symbol is worked out from the printed operator text, not from the matrices in
            // SymOp, so the two parts of a row agree.
            const std::string symbol = symmetry_symbol_str(r, t);
            rt::write_unit(u, "(a,i3,a,a,t50,a,a)",
                           {" => SYMM(", i + 1, "): ", std::string(trim_right(g.SymopSymb[i])),
                            "Symbol: ", std::string(trim_right(symbol))});
        }
        if (g.Wyckoff.Orbit_Count != 0)
            write_wyckoff(g.Wyckoff, trim_right(g.HM_Symbol), u);
        // The reduced list below is an alternative to the full one and is not printed after it.
        return;
    }

    put(u, "");
    put(u, " => List of S.O. without inversion and lattice centring translations");
    std::vector<std::string> lines(1, std::string(100, ' '));
    for (int i = 1; i <= g.Num_Reduced_Ops && i <= static_cast<int>(g.SymopSymb.size()); ++i) {
        std::string entry = rt::write_fmt("(a,i3,a)", {" => SYMM(", i, "): "}) +
                            std::string(trim_right(g.SymopSymb[i - 1]));
        lines.back().replace(i % 2 == 1 ? 0 : 50, 50, fit(entry, 50));
        if (i % 2 == 0) {
            // Row 191 is filled at operator 382. The notice then takes the place of a further row
            // and the listing stops.
            if (lines.size() == 191) {
                lines.emplace_back("   <= Maximum number of lines exhausted!");
                break;
            }
            lines.emplace_back(100, ' ');
        }
    }
    for (const auto &l : lines)
        put(u, trim_right(l));
}

} // namespace lkrn_crystallographic_symmetry
