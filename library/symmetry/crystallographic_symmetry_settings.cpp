// Setting changes: between the conventional settings of the equivalent-symbols table, to
// any basis and origin with real rotations, and the rebuilt group of a similar setting.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/symmetry/symmetry_operator_24.h"
#include "library/symmetry/symmetry_support.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;
namespace tab = lkrn_symmetry_tables;
namespace rt = lkrn_runtime;

namespace {

// Callers pass one of the four codes ML, KO, BC or ZA, already checked by known(), so the last
// return stands for ZA. IT has no text of its own: each table entry is an operator between IT and
// the named setting.
std::string_view code_text(const tab::System_Equiv_Type &e, std::string_view code) {
    if (code == "ML")
        return e.ML_Transf;
    if (code == "KO")
        return e.KO_Transf;
    if (code == "BC")
        return e.BC_Transf;
    return e.ZA_Transf;
}

// Gives the 1-based place in PABCIRFZ, so R at index 5 gives 6. An unknown letter gets 8, the same
// as Z, which keeps the index into Lattice_Texts in range.
int lattice_number(char letter) {
    const std::size_t p = std::string_view("PABCIRFZ").find(letter);
    return p == std::string_view::npos ? 8 : static_cast<int>(p) + 1;
}

} // namespace

// Only transformations of determinant +1 or -1 keep the cell; the others are refused. The
// centring, the centre and the lattice letter follow the operators, and the Wyckoff data,
// which belong to the old setting, are dropped.
void setting_change_conv(std::string_view From_Setting, std::string_view To_Setting,
                         Space_Group_Type &SpaceGroup, std::string &Transf_Text,
                         std::string &Inverse_Text) {
    init_err_symm();
    tab::set_system_equiv();
    // Two characters are taken before trimming and upper-casing, so a longer name is judged by its
    // first two letters and lower case is accepted.
    const std::string from = upper(trim(From_Setting.substr(0, 2)));
    const std::string to = upper(trim(To_Setting.substr(0, 2)));
    Transf_Text.clear();
    Inverse_Text.clear();
    if (from.empty() || to.empty()) {
        set_error(" Blank Option");
        return;
    }
    Space_Group_Type &g = SpaceGroup;
    if (g.Number < 1 || g.Number > 230) {
        set_error(" Space Group Not Defined...");
        return;
    }
    auto known = [](const std::string &c) {
        return c == "IT" || c == "ML" || c == "KO" || c == "BC" || c == "ZA";
    };
    if (!known(from) || !known(to)) {
        set_error(" Unknown setting code: " + (known(from) ? to : from));
        return;
    }
    // Equal codes stop just below: the operators stay as they are, both transformation texts stay
    // empty and this text alone changes.
    g.Setting_Type = "Changed from " + from + " to " + to;
    if (from == to)
        return;
    const tab::System_Equiv_Type *row = tab::find_system_equiv(g.Number);
    if (!row) {
        set_error(" Space Group Not Defined...");
        return;
    }
    const tab::System_Equiv_Type &e = *row;
    // Parses one table entry into an exact operator. On a determinant other than +1 or -1 it sets
    // the error and returns false, and the caller must then return, before any operator of the
    // group has been touched.
    auto read = [&](std::string_view code, Op24 &op) {
        const std::string_view text = code_text(e, code);
        Rot3 R{};
        Vec3f t{};
        read_xsym(text, 1, R, &t);
        op = op24_of(R, t);
        if (std::abs(determ(R)) != 1) {
            set_error(" Setting change refused: the transformation " + std::string(trim(text)) +
                      " changes the cell volume");
            return false;
        }
        return true;
    };
    // w carries coordinates from the old setting to the new one and goes through IT when neither
    // end is IT: ML to KO gives w = KO * inverse(ML). shown is the table operator whose text is
    // returned, so for ML to IT the caller gets the ML entry and its inverse, although w is that
    // inverse.
    Op24 w{Rot3::identity(), {}}, shown{};
    if (from == "IT") {
        if (!read(to, w))
            return;
        Transf_Text = trim_right(code_text(e, to));
        shown = w;
    } else {
        Op24 tx{};
        if (!read(from, tx))
            return;
        // The inverse can be dereferenced at once because read() has just ensured a determinant of
        // +1 or -1.
        w = *inverse(tx);
        Transf_Text = trim_right(code_text(e, from));
        shown = tx;
        if (to != "IT") {
            Op24 ty{};
            if (!read(to, ty))
                return;
            w = compose(ty, w);
            Transf_Text = trim_right(code_text(e, to));
            shown = ty;
        }
    }
    const Op24 shown_inv = *inverse(shown);
    Inverse_Text = get_symsymbi(shown_inv.R, from24(shown_inv.t));
    const Op24 winv = *inverse(w);
    // Each operator becomes w * S * inverse(w), worked out in the exact form and then turned back.
    // With w a pure shift of 1/4 along x, the inversion -x turns into -(x - 1/4) + 1/4 = -x + 1/2.
    for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.SymOp.size()); ++i) {
        const Op24 c = compose(compose(w, op24_of(g.SymOp[i].Rot, g.SymOp[i].Tr)), winv);
        g.SymOp[i] = {c.R, from24(c.t)};
    }
    g.SymopSymb.resize(g.SymOp.size());
    for (std::size_t i = 0; i < g.SymOp.size(); ++i)
        g.SymopSymb[i] = get_symsymbi(g.SymOp[i].Rot, g.SymOp[i].Tr).substr(0, 50);
    // centring vectors carried by the linear part
    std::vector<Vec3f> centring;
    for (std::size_t c = 0; c < g.Latt_trans.size(); ++c) {
        // A lattice vector is a difference of two points, so the origin shift of w cancels and
        // must be left out here. Entry 0, the null translation, is transformed too but is not
        // handed on as centring.
        Op24 v = compose({w.R, {}}, op24_of(Rot3::identity(), g.Latt_trans[c]));
        g.Latt_trans[c] = from24(v.t);
        if (c > 0)
            centring.push_back(g.Latt_trans[c]);
    }
    std::string letter = "P";
    if (!centring.empty())
        get_lattice_type(static_cast<int>(centring.size()), centring, letter);
    g.Lattice_Letter = letter.empty() ? 'Z' : letter[0];
    g.Bravais_Symbol = g.Bravais_Symbol.substr(0, 1) + g.Lattice_Letter;
    g.Bravais_Text = Lattice_Texts[lattice_number(g.Lattice_Letter) - 1];
    // The operator at index Num_Reduced_Ops is the inversion, as it follows the reduced set. Kind
    // 1 means no centre, 2 a centre at the origin, 0 a centre elsewhere.
    if (g.Centre_Kind != 1 && g.Num_Reduced_Ops < static_cast<int>(g.SymOp.size())) {
        const Vec3f t = g.SymOp[g.Num_Reduced_Ops].Tr;
        // A translation that is integral, or equal to a centring vector up to integers, still
        // means a centre at the origin. Otherwise -x + t leaves t/2 fixed: t = (1/2,0,0) puts the
        // centre at (1/4,0,0).
        bool origin = zbelongv(t);
        for (const Vec3f &c : centring)
            origin = origin || zbelongv(t - c);
        g.Centre_Kind = origin ? 2 : 0;
        g.Centre_Coords = origin ? Vec3f{0, 0, 0} : 0.5f * t;
        g.Centre_Text = Centre_Texts[g.Centre_Kind];
        if (g.Centre_Kind == 0)
            g.Centre_Text = (g.Centre_Text + "  Gen(-1):" + fit(g.SymopSymb[g.Num_Reduced_Ops], 50))
                                .substr(0, 80);
        g.Centre_Text = trim_right(g.Centre_Text);
    }
    g.Hexagonal = false;
    for (int i = 1; i < g.Num_Reduced_Ops && i < static_cast<int>(g.SymOp.size()); ++i)
        g.Hexagonal =
            g.Hexagonal || is_hexa(2, std::array<Rot3, 2>{g.SymOp[0].Rot, g.SymOp[i].Rot});
    g.Wyckoff = Wyckoff_Type{};
    // the symbols of the new setting, when the settings table has it
    const bool err = ERR_Symm;
    // A setting without a known symbol does not make the change fail, so an error raised by this
    // call is cleared. One that was already standing before it, recorded in err, is kept.
    get_hallsymb_from_gener(g);
    if (!err && ERR_Symm)
        init_err_symm();
}

// Builds the text by writing the matrix as a symmetry symbol and cutting it at its first and last
// comma: x,y,z becomes a'=x, b'=y, c'=z, and then a'=a, b'=b, c'=c. The letters are swapped last,
// so the inserted labels are not affected.
void get_setting_info(const Mat3f &Mat, const Vec3f &Orig, std::string &Setting_Text,
                      std::optional<std::string_view> Mat_Kind) {
    // In the IT kind the new basis vectors are the columns; they are turned into rows here because
    // each printed part describes one new vector.
    const bool it = Mat_Kind && (Mat_Kind->substr(0, 2) == "IT" || Mat_Kind->substr(0, 2) == "it");
    Mat3f L = Mat;
    if (it)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                L[i][j] = Mat[j][i];
    std::string s(trim_right(get_symsymbr(L, {0, 0, 0})));
    const std::size_t i = s.find(',');
    if (i != std::string::npos)
        s = "a'=" + s.substr(0, i + 1) + " b'=" + s.substr(i + 1);
    const std::size_t j = s.rfind(',');
    if (j != std::string::npos)
        s = s.substr(0, j + 1) + " c'=" + s.substr(j + 1);
    for (char &c : s)
        c = c == 'x' ? 'a' : c == 'y' ? 'b' : c == 'z' ? 'c' : c;
    std::string o;
    lkrn_string_utilities::frac_trans_2dig({Orig[0], Orig[1], Orig[2]}, o);
    Setting_Text = s + "  -> Origin: " + std::string(trim(o.substr(0, 22)));
}

namespace {

// P from the matrix as given (rows are the new basis vectors unless the kind is IT).
Mat3f basis_matrix(const Mat3f &Mat, std::optional<std::string_view> kind) {
    // P ends up with the new basis vectors in its columns, so old = P * new + Orig and new = Pinv
    // * (old - Orig). The transformation formulas in both functions below rest on this: doubling a
    // takes x = 1/2 to 1/4.
    const bool it = kind && (kind->substr(0, 2) == "IT" || kind->substr(0, 2) == "it");
    Mat3f P{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            P[i][j] = it ? Mat[i][j] : Mat[j][i];
    return P;
}

Mat3f fmul(const Mat3f &a, const Mat3f &b) {
    Mat3f c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}
Vec3f fmulv(const Mat3f &a, const Vec3f &v) {
    return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2],
            a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
            a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}
Mat3f to_real(const Rot3 &R) {
    Mat3f m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = static_cast<float>(R[i][j]);
    return m;
}
float abs_sum(const Vec3f &v) {
    return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
}

// A group keeps at most 192 centring vectors: a new cell that holds more points of the old
// lattice would be given a part of them, a group it is not (and the search for them, some
// ndet^3 trials, would not end for a determinant of thousands).
constexpr int Max_Centring = 192;
constexpr const char *Too_Large_Cell =
    "The new cell holds more than 192 points of the old lattice on: ";
// The product is the number of centring points the new cell would hold; the extra 0.5 absorbs
// rounding at the limit. An F cell (4 points) with determinant 48 gives 192 and passes, with 49 it
// gives 196 and is refused.
bool room_for_centring(const Space_Group_Type &g, float det) {
    return std::fabs(det) * static_cast<float>(std::max(g.Num_Centring, 1)) <
           static_cast<float>(Max_Centring) + 0.5f;
}

// Centring vectors of the new cell: the old centring, the old basis vectors and, for a
// larger cell, the lattice points inside it.
std::vector<Vec3f> new_cell_centring(const Space_Group_Type &g, const Mat3f &Pinv, int ndet) {
    std::vector<Vec3f> list;
    // Reduces the vector into the cell, skips null translations and stops at the cap. The
    // duplicate check is asked for in the trial search alone, since there its count ends the
    // loops; the first two sources may enter repeats.
    auto add = [&](const Vec3f &v0, bool unique) {
        const Vec3f v = modulo_lat(v0);
        if (v[0] + v[1] + v[2] < 0.0002f || list.size() >= Max_Centring)
            return;
        if (unique)
            for (const Vec3f &w : list)
                if (abs_sum(w - v) < 0.0002f)
                    return;
        list.push_back(v);
    };
    for (int j = 1; j < g.Num_Centring && j < static_cast<int>(g.Latt_trans.size()); ++j)
        add(fmulv(Pinv, g.Latt_trans[j]), false);
    for (int l = 0; l < 3; ++l)
        add({Pinv[0][l], Pinv[1][l], Pinv[2][l]}, false);
    // A cell ndet times larger holds ndet - 1 old lattice points besides the origin, so the search
    // stops once that many more are found. Indices up to ndet - 1 are enough for an integral
    // basis, as ndet times any old lattice vector is a vector of the new lattice.
    if (ndet > 1) {
        const std::size_t limit = list.size() + static_cast<std::size_t>(ndet - 1);
        for (int i1 = 0; i1 < ndet && list.size() < limit; ++i1)
            for (int i2 = 0; i2 < ndet && list.size() < limit; ++i2)
                for (int i3 = 0; i3 < ndet && list.size() < limit; ++i3)
                    if (i1 || i2 || i3)
                        add(fmulv(Pinv, Vec3f{static_cast<float>(i1), static_cast<float>(i2),
                                              static_cast<float>(i3)}),
                            true);
    }
    return list;
}

} // namespace

// Rebuilds the group from its reduced operators, its centre and the centring of the new cell, and
// multiplies these out into the full list. The source group is not changed. A singular matrix or
// too large a cell sets the error and leaves New_Group empty.
void Setting_Change_NonConv(const Mat3f &Mat, const Vec3f &Orig, const Space_Group_Type &SpaceGroup,
                            NS_Space_Group_Type &New_Group,
                            std::optional<std::string_view> Mat_Kind) {
    New_Group = NS_Space_Group_Type{};
    init_err_symm();
    const Space_Group_Type &g = SpaceGroup;
    NS_Space_Group_Type &n = New_Group;
    std::string desc;
    get_setting_info(Mat, Orig, desc, Mat_Kind);
    const std::string packed = remove_blanks(g.HM_Symbol);
    const Mat3f P = basis_matrix(Mat, Mat_Kind);
    desc += " det:";
    const bool identity = lkrn_math_general::equal_matrix_r(P, Mat3f::identity(), 3);
    const float det = lkrn_math_3d::determ_a_r(Mat);
    desc += " " + rt::write_fmt("(f6.2)", {det});
    Mat3f Pinv{};
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(P, Pinv, ifail);
    if (ifail != 0) {
        set_error("Inversion Matrix Failed on: Setting_Change_NonConv");
        return;
    }
    // This must come before new_cell_centring, whose trial loops grow with the cube of the
    // determinant and whose list is capped.
    if (!room_for_centring(g, det)) {
        set_error(Too_Large_Cell + std::string("Setting_Change_NonConv"));
        return;
    }
    std::vector<Vec3f> cand = new_cell_centring(g, Pinv, nint(det));
    int count = static_cast<int>(cand.size());
    std::string letter;
    get_centring_vectors(count, cand, letter);
    latsym(letter, count,
           std::span<const Vec3f>(cand.data(), std::min<std::size_t>(count, cand.size())));
    n.Lattice_Letter = letter.empty() ? 'Z' : letter[0];
    n.Bravais_Symbol = g.Bravais_Symbol.substr(0, 1) + n.Lattice_Letter;

    std::vector<Real_Operator_Type> red;
    // The first operator is the identity, which no change of basis or origin alters, so it is
    // copied untransformed.
    if (!g.SymOp.empty())
        red.push_back({to_real(g.SymOp[0].Rot), g.SymOp[0].Tr});
    for (int i = 1; i < g.Num_Reduced_Ops && i < static_cast<int>(g.SymOp.size()); ++i) {
        const Mat3f R = to_real(g.SymOp[i].Rot);
        const Mat3f Rn = fmul(fmul(Pinv, R), P);
        // One operator is kept for each distinct rotation part, the first one met. The
        // translations are not compared.
        bool dup = false;
        for (auto it = red.rbegin(); it != red.rend() && !dup; ++it)
            dup = lkrn_math_general::equal_matrix_r(Rn, it->Rot, 3);
        if (dup)
            continue;
        // Substituting old = P * new + Orig into R * old + t gives Pinv * (t + R * Orig - Orig),
        // reduced here into the cell.
        red.push_back({Rn, modulo_lat(fmulv(Pinv, g.SymOp[i].Tr + fmulv(R, Orig) - Orig))});
    }
    const int m = static_cast<int>(red.size());
    n.Centre_Kind = g.Centre_Kind;
    n.Centre_Coords = g.Centre_Coords;
    if (g.Centre_Kind != 1 && g.Num_Reduced_Ops < static_cast<int>(g.SymOp.size())) {
        const Symmetry_Operator_Type &c = g.SymOp[g.Num_Reduced_Ops];
        // The inversion gets the same formula. Moving the origin to (1/4,0,0) from a centre at 0,
        // with the basis unchanged, gives -1/4 - 1/4 = -1/2, reduced to 1/2, so the centre is
        // recorded at 1/4 with kind 0.
        const Vec3f t = modulo_lat(fmulv(Pinv, c.Tr + fmulv(to_real(c.Rot), Orig) - Orig));
        if (abs_sum(t) > 0.0006f) {
            n.Centre_Kind = 0;
            n.Centre_Coords = 0.5f * t;
        } else {
            n.Centre_Kind = 2;
            n.Centre_Coords = {0, 0, 0};
        }
    }
    const int U = n.Centre_Kind == 1 ? 1 : 2;
    // Lat_Count, Lat_Vectors and Lat_Number are shared state and not results of a call in this
    // function, so no other lattice work may come between latsym and these reads.
    const int L = std::max(Lat_Count, 1);
    n.Multiplicity = m * L * U;
    n.Num_Reduced_Ops = m;
    // The list is laid out in blocks: m reduced operators, then m more multiplied by the centre if
    // there is one, then a copy of that whole block for each further centring vector. With m = 4,
    // a centre and L = 2 this makes 16.
    n.SymOp.assign(n.Multiplicity, Real_Operator_Type{});
    std::copy(red.begin(), red.end(), n.SymOp.begin());
    n.Num_Centring = L;
    n.Latt_trans.assign(Lat_Vectors.begin(), Lat_Vectors.begin() + L);
    n.Crystal_System = g.Crystal_System;
    n.Setting_Type = desc.substr(0, 90);
    n.Bravais_Text = Lattice_Texts[std::clamp(Lat_Number, 1, 8) - 1];
    if (n.Centre_Kind == 1) {
        n.Centre_Text = "Acentric";
    } else {
        std::string c;
        lkrn_string_utilities::frac_trans_2dig(
            {n.Centre_Coords[0], n.Centre_Coords[1], n.Centre_Coords[2]}, c);
        n.Centre_Text = "Centric, -1 at " + std::string(trim(c.substr(0, 40)));
    }
    n.Num_Generators = g.Num_Generators;
    n.Point_Group = g.Point_Group;
    n.Laue_Class = g.Laue_Class;
    n.Number = g.Number;
    // An inversion at c maps x to 2c - x, so after {R, t} it gives {-R, 2c - t}. With c = 1/4 and
    // t = 1/2 the new translation is 0.
    if (U == 2)
        for (int i = 0; i < m; ++i)
            n.SymOp[m + i] = {-1.0f * red[i].Rot, modulo_lat(2.0f * n.Centre_Coords - red[i].Tr)};
    // Entries below m * U must be complete by now, since the copies are read from them. The loops
    // write exactly the remaining m * U * (L - 1) places.
    int next = m * U;
    for (int c = 1; c < L; ++c)
        for (int j = 0; j < m * U; ++j)
            n.SymOp[next++] = {n.SymOp[j].Rot, modulo_lat(n.SymOp[j].Tr + n.Latt_trans[c])};
    n.SymopSymb.resize(n.Multiplicity);
    for (int i = 0; i < n.Multiplicity; ++i)
        n.SymopSymb[i] = get_symsymbr(n.SymOp[i].Rot, n.SymOp[i].Tr).substr(0, 50);
    n.Hall_Symbol = ("From:" + std::string(trim(g.Hall_Symbol))).substr(0, 16);
    n.HM_Symbol = ("From:" + std::string(trim(g.HM_Symbol))).substr(0, 20);
    // With an unchanged basis the symbol is kept without the From: mark. Only the matrix is
    // compared, so a pure origin shift comes here as well.
    if (identity)
        n.HM_Symbol = packed.substr(0, 20);
    else if (n.Number == 0)
        n.HM_Symbol = ("From:" + packed).substr(0, 20);
    // generator texts: the lattice prefix, then up to two operators that exist
    std::vector<std::string> gens;
    const std::string lat(1, n.Lattice_Letter);
    // A centre off the origin cannot be told by the minus sign before the lattice letter, so the
    // inversion itself, at index m, is given as a generator. The size test covers a group without
    // operators, where m and Multiplicity are both 0.
    if (n.Centre_Kind == 0) {
        gens.push_back(lat);
        if (m < n.Multiplicity)
            gens.push_back(n.SymopSymb[m]);
    } else
        gens.push_back(n.Centre_Kind == 1 ? lat : "-" + lat);
    if (n.Num_Reduced_Ops >= 1 && n.Multiplicity > 1)
        gens.push_back(n.SymopSymb[1]);
    if (n.Num_Reduced_Ops > 3 && n.Multiplicity > 2)
        gens.push_back(n.SymopSymb[2]);
    get_gensymb_from_gener(gens, static_cast<int>(gens.size()), n.Gen_Hall_Symbol);
}

} // namespace lkrn_crystallographic_symmetry

namespace lkrn_crystallographic_symmetry {

namespace {

// A range for the components of a translation. Values within 0.0002 of 0 or 1 count as no
// translation and pass whatever the range, so {0.5, 0.5} admits 0 and 1/2 but refuses 1/4.
struct Window {
    double lo, hi;
    bool fits(float c) const {
        if (c < 0.0002f || c > 0.9998f)
            return true;
        return static_cast<double>(c) >= lo && static_cast<double>(c) <= hi;
    }
    bool fits(const Vec3f &t) const { return fits(t[0]) && fits(t[1]) && fits(t[2]); }
};

constexpr double Sixth = static_cast<double>(1.0f / 6.0f),
                 Five_Sixths = static_cast<double>(5.0f / 6.0f);

// The system numbers are those of system_of_name. The flag second matters for an unknown system
// alone: the first pass then admits 0 and 1/2, the second any translation. Orthorhombic F also
// needs quarters, which other orthorhombic lattices are refused.
Window window_of_system(int system, char letter, bool second) {
    switch (system) {
    case 1:
        return {0, 1};
    case 2:
        return {0.5, 0.5};
    case 3:
        return letter == 'F' ? Window{0.25, 0.75} : Window{0.5, 0.5};
    case 4:
    case 7:
        return {0.25, 0.75};
    case 5:
    case 6:
        return {Sixth, Five_Sixths};
    default:
        return second ? Window{0, 1} : Window{0.5, 0.5};
    }
}

int system_of_name(std::string_view name) {
    const std::string n(trim(name));
    if (n == "Triclinic")
        return 1;
    if (n == "Monoclinic")
        return 2;
    if (n == "Orthorhombic")
        return 3;
    if (n == "Tetragonal")
        return 4;
    if (n == "Rhombohedral" || n == "Trigonal")
        return 5;
    if (n == "Hexagonal")
        return 6;
    if (n == "Cubic")
        return 7;
    return 0;
}

// Generators are enough, as the closure supplies the rest: the two F vectors add up to
// (1,1/2,1/2), which is (0,1/2,1/2), and twice the R vector is (1/3,2/3,2/3). P and unknown
// letters add nothing.
std::vector<std::string> centring_generators(char letter) {
    switch (letter) {
    case 'A':
        return {"x,y+1/2,z+1/2"};
    case 'B':
        return {"x+1/2,y,z+1/2"};
    case 'C':
        return {"x+1/2,y+1/2,z"};
    case 'I':
        return {"x+1/2,y+1/2,z+1/2"};
    case 'F':
        return {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
    case 'R':
        return {"x+2/3,y+1/3,z+1/3"};
    default:
        return {};
    }
}

char classify_z(const std::vector<Vec3f> &v) {
    bool a = false, b = false, c = false, i = false, r = false;
    for (const Vec3f &x : v) {
        const std::array<int, 3> t{nint(12.0f * x[0]), nint(12.0f * x[1]), nint(12.0f * x[2])};
        a = a || t == std::array<int, 3>{0, 6, 6};
        b = b || t == std::array<int, 3>{6, 0, 6};
        c = c || t == std::array<int, 3>{6, 6, 0};
        i = i || t == std::array<int, 3>{6, 6, 6};
        r = r || t == std::array<int, 3>{8, 4, 4} || t == std::array<int, 3>{4, 8, 8};
    }
    if ((a && b) || (a && c) || (b && c))
        return 'F';
    char l = 'P';
    if (a)
        l = 'A';
    if (b)
        l = 'B';
    if (c)
        l = 'C';
    if (i)
        l = 'I';
    if (r)
        l = 'R';
    return l;
}

} // namespace

// Operators that the new cell cannot hold with integral rotations, or whose translations
// fall outside the window of the crystal system, are left out; when any is, the error pair
// says how many, as the group built is then a subgroup of the transformed one.
void zazizad_transf_sg(const Mat3f &Mat, const Vec3f &Orig, const Space_Group_Type &SpaceGroup,
                       Space_Group_Type &New_Group, std::optional<std::string_view> Mat_Kind,
                       std::optional<char> New_Lattice) {
    // The result is cleared before the source is read, so New_Group and SpaceGroup must be
    // different objects.
    New_Group = Space_Group_Type{};
    ERR_Symm = false;
    const Space_Group_Type &g = SpaceGroup;
    std::string desc;
    get_setting_info(Mat, Orig, desc, Mat_Kind);
    const std::string packed = remove_blanks(g.HM_Symbol);
    const Mat3f P = basis_matrix(Mat, Mat_Kind);
    const float det = lkrn_math_3d::determ_a_r(Mat);
    // Past the centring a group keeps, no count of the new cell's points is needed.
    const int ndet = room_for_centring(g, det) ? static_cast<int>(det) : 0;
    Mat3f Pinv{};
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(P, Pinv, ifail);
    if (ifail != 0) {
        set_error("Inversion Matrix Failed on: zazizad_SG");
        return;
    }
    char letter = 'P';
    // A letter given by the caller is taken as it is and skips both the centring search and its
    // size limit.
    if (New_Lattice) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*New_Lattice)));
    } else {
        if (!room_for_centring(g, det)) {
            set_error(Too_Large_Cell + std::string("zazizad_SG"));
            return;
        }
        std::vector<Vec3f> cand = new_cell_centring(g, Pinv, ndet);
        int count = static_cast<int>(cand.size());
        std::string l;
        get_centring_vectors(count, cand, l);
        letter = l.empty() ? 'Z' : l[0];
        // Z means the centring has no standard letter; the vectors are then classified here, or P
        // is taken when there are none.
        if (letter == 'Z')
            letter = count == 0
                         ? 'P'
                         : classify_z(std::vector<Vec3f>(cand.begin(), cand.begin() + count));
    }
    std::vector<std::string> gens = centring_generators(letter);
    int left_out = 0;
    const Window first = window_of_system(system_of_name(g.Crystal_System), letter, false);
    for (int j = 1; j < g.Num_Reduced_Ops && j < static_cast<int>(g.SymOp.size()); ++j) {
        const Symmetry_Operator_Type &op = g.SymOp[j];
        const Mat3f R = to_real(op.Rot);
        // The rotation must come out integral with entries of -1, 0 or 1. Doubling a alone turns
        // the -1 of a fourfold rotation about z into -1/2, so that operator is left out.
        const Mat3f C = fmul(fmul(Pinv, R), P);
        Rot3 Ci{};
        bool integral = lkrn_math_general::zbelongm(C);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                Ci[r][c] = nint(C[r][c]);
                integral = integral && std::abs(Ci[r][c]) <= 1;
            }
        const Vec3f t = modulo_lat(fmulv(Pinv, op.Tr + fmulv(R, Orig) - Orig));
        if (!integral || !first.fits(t)) {
            ++left_out;
            continue;
        }
        gens.push_back(get_symsymbi(Ci, t).substr(0, 40));
    }
    // The crystal system is found again from the surviving rotations, since the new cell may have
    // lost some and the old system need not hold.
    std::vector<Rot3> rots;
    for (const std::string &s : gens) {
        Rot3 r{};
        read_xsym(s, 1, r);
        rots.push_back(r);
    }
    int system = 0;
    char family = ' ';
    get_crystal_system_r_op(static_cast<int>(rots.size()), rots, system, family);
    const Window second = window_of_system(system, letter, true);
    std::vector<std::string> kept;
    for (const std::string &s : gens) {
        Rot3 r{};
        Vec3f t{};
        read_xsym(s, 1, r, &t);
        const std::size_t f = s.find(','), l = s.rfind(',');
        const std::string a = s.substr(0, f), b = s.substr(f + 1, l - f - 1), c = s.substr(l + 1);
        auto has = [](const std::string &x, std::string_view chars) {
            return x.find_first_of(chars) != std::string::npos;
        };
        bool drop = !second.fits(t);
        // Up to orthorhombic, each row may hold its own axis only; from tetragonal to hexagonal, x
        // and y may mix but z must stand apart. So y,x,-z is dropped in the first case and kept in
        // the second. Cubic and unknown systems are tested by translation alone.
        if (system >= 1 && system <= 3)
            drop = drop || has(a, "yz") || has(s.substr(f, l - f + 1), "xz") || has(c, "xy");
        else if (system >= 4 && system <= 6)
            drop = drop || has(s.substr(0, l), "z") || has(c, "xy");
        (void)b;
        if (drop)
            ++left_out;
        else
            kept.push_back(s);
    }
    // Errors left by the trial steps above are cleared, so that they are not taken for a failure
    // of the group built below.
    ERR_Symm = false;
    if (g.Centre_Kind != 1 && g.Num_Reduced_Ops < static_cast<int>(g.SymOp.size())) {
        const Symmetry_Operator_Type &op = g.SymOp[g.Num_Reduced_Ops];
        Vec3f t = modulo_lat(fmulv(Pinv, op.Tr + fmulv(to_real(op.Rot), Orig) - Orig));
        // A lattice translation is set to zero so that the centre counts as lying at the origin.
        // The rotation part is used unchanged because -1 commutes with every basis change.
        if (lattice_trans(t, std::string(1, letter)))
            t = {0, 0, 0};
        if (second.fits(t))
            kept.push_back(get_symsymbi(op.Rot, t).substr(0, 40));
        else
            ++left_out;
    }
    // close, and drop the last generator while the closure holds translations that are
    // not lattice translations of the new cell
    while (true) {
        // The order of kept matters, because generators are removed from the end: the centre goes
        // first, then the later operators, and the centring last. Each round removes one, so the
        // loop ends.
        Set_SpaceGroup("  ", New_Group, &kept, static_cast<int>(kept.size()), "GEN");
        bool stray = false;
        for (int i = 0; i < New_Group.Multiplicity && !stray; ++i) {
            const std::string el(trim(symmetry_symbol_op(New_Group.SymOp[i]).substr(0, 40)));
            stray = !el.empty() && el[0] == 't' &&
                    !lattice_trans(New_Group.SymOp[i].Tr, std::string(1, New_Group.Lattice_Letter));
        }
        if (!stray || kept.empty())
            break;
        kept.pop_back();
        ++left_out;
    }
    // Saved now because the symbol search below may change the flag. The symbol and setting text
    // are written after the closure, which fills New_Group anew in each round.
    const bool failed = ERR_Symm;
    New_Group.HM_Symbol = (New_Lattice ? "From(" + packed + ") Lat:" + std::string(1, *New_Lattice)
                                       : "From(" + packed + ")")
                              .substr(0, 20);
    get_hallsymb_from_gener(New_Group);
    New_Group.Setting_Type = desc;
    // The count is reported only when no other error stands, so it does not replace a more serious
    // message. The group is still returned in this case.
    if (!failed && !ERR_Symm && left_out > 0)
        set_error(" zazizad_SG: " + int_text(left_out) +
                  " operators left out; the group built is a subgroup of the transformed group");
}

} // namespace lkrn_crystallographic_symmetry
