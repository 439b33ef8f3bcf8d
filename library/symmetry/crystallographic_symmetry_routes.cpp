// The routes of the construction that start from operators: the International Tables
// generators of a group, generators given by the caller, and complete operator lists.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "library/symmetry/symmetry_routes.h"
#include "library/symmetry/symmetry_support.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_crystallographic_symmetry::detail {

namespace tab = lkrn_symmetry_tables;

namespace {

void close_generators(int n, std::span<Rot3> rots, std::span<Vec3f> trs, Route_Result &r) {
    std::string lattice_symbol;
    // r.n takes the number of generators into the call. The lattice symbol that the call also
    // needs an argument for is not used further.
    r.n = n;
    get_so_from_gener(r.system, r.centre, r.lattice, r.n, rots, trs, r.bravais, r.coords, r.ngen,
                      lattice_symbol);
}

// Compares modulo whole lattice steps: 1/3 and -2/3 differ by 1 and count as equal, as do 0 and
// 0.9999. The tolerance of 0.001 is far below 1/24, so different 24ths are kept apart.
bool same_translation(const Vec3f &a, const Vec3f &b) {
    for (int k = 0; k < 3; ++k) {
        const float d = a[k] - b[k];
        if (std::fabs(d - std::round(d)) > 1.0e-3f)
            return false;
    }
    return true;
}

// Packs the nine entries as base-64 digits, which takes 54 bits and fits the 64-bit key. Keys are
// distinct as long as each entry lies between -32 and 31; the search below compares rotations by
// key alone and depends on this.
std::int64_t rotation_key(const Rot3 &r) {
    std::int64_t key = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            key = key * 64 + (r[i][j] + 32);
    return key;
}

std::string op_ref(int i, const std::vector<std::string> &texts) {
    return "operator " + int_text(i + 1) + " (" + std::string(trim(texts[i])) + ")";
}

// The record keeps the caller's list as it stands, so it must already be a whole group:
// the identity, no operator twice, closed under products modulo lattice translations.
bool fix_list_is_group(int n, std::span<const Rot3> rots, std::span<const Vec3f> trs,
                       const std::vector<std::string> &texts) {
    const std::string head = " The operators given do not form a group: ";
    // Sorting pairs of key and index brings equal rotations together, in rising order of index.
    // Each product can then be looked up by binary search instead of a pass over the whole list.
    std::vector<std::pair<std::int64_t, int>> by_rot(n);
    for (int i = 0; i < n; ++i)
        by_rot[i] = {rotation_key(rots[i]), i};
    std::sort(by_rot.begin(), by_rot.end());
    // index of the operator equal to (r, t), or -1
    auto find = [&](const Rot3 &r, const Vec3f &t, int skip) {
        const std::int64_t key = rotation_key(r);
        // Indices start at 0, so the pair with -1 sorts before all entries of this key and the
        // search begins at the first of them. For the same reason a skip of -1 excludes nothing.
        auto it = std::lower_bound(by_rot.begin(), by_rot.end(), std::pair{key, -1});
        for (; it != by_rot.end() && it->first == key; ++it)
            if (it->second != skip && same_translation(trs[it->second], t))
                return it->second;
        return -1;
    };
    // An empty list also ends here, so the steps after this one can count on at least one
    // operator.
    if (find(Rot3::identity(), Vec3f{0, 0, 0}, -1) < 0) {
        set_error(head + "no identity operator (x,y,z)");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // The operator itself is skipped, since it would otherwise match. A pair is reported at
        // its second member: if operators 2 and 5 agree, the message says that 5 repeats 2.
        const int j = find(rots[i], trs[i], i);
        if (j >= 0 && j < i) {
            set_error(head + op_ref(i, texts) + " repeats " + op_ref(j, texts));
            return false;
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Only whole lattice steps are ignored, so centred copies such as x+1/2,y+1/2,z must
            // be listed one by one. Inverses need no test of their own: a finite set of invertible
            // operators closed under products contains them.
            const Symmetry_Operator_Type p = product_symop({rots[i], trs[i]}, {rots[j], trs[j]});
            if (find(p.Rot, p.Tr, -1) < 0) {
                set_error(head + "the product of operators " + int_text(i + 1) + " and " +
                          int_text(j + 1) + " is not in the list");
                return false;
            }
        }
    return true;
}

} // namespace

void route_itc(std::string_view Spg_Text, std::string_view ws, int idx, Space_Group_Type &sg,
               std::span<Rot3> rots, std::span<Vec3f> trs, Route_Result &r) {
    (void)Spg_Text;
    (void)idx;
    std::string text(130, ' ');
    // The flag belongs to the tables and is cleared before the call, so that an error left by an
    // earlier lookup is not taken for one of this symbol.
    tab::ERR_SymTables = false;
    tab::get_generators(fit(ws, 20), text);
    if (tab::ERR_SymTables) {
        set_error(" Problems in SpaceGroup: " + std::string(trim_right(ws)) +
                  " => the HM symbol or the number is incorrect ");
        return;
    }
    const std::string_view t = trim_right(text);
    int n = 0;
    std::size_t start = 0;
    // Splits the text at semicolons. The last piece has none after it, which is what ends the
    // loop; "a;b" gives two pieces.
    while (true) {
        const std::size_t semi = t.find(';', start);
        const std::string_view piece =
            t.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        // Tested before reading, because the next generator is written directly into rots[n] and
        // trs[n].
        if (n >= static_cast<int>(rots.size())) {
            set_error(" Problems in SpaceGroup: too many generators");
            return;
        }
        read_xsym(piece.substr(0, 20), 1, rots[n], &trs[n]);
        if (ERR_Symm)
            return;
        ++n;
        if (semi == std::string_view::npos)
            break;
        start = semi + 1;
    }
    close_generators(n, rots, trs, r);
    sg.Num_Generators = std::max(r.ngen, 0);
}

void route_gen(const std::vector<std::string> &Gen, int N_Gen, Space_Group_Type &sg,
               std::span<Rot3> rots, std::span<Vec3f> trs, Route_Result &r) {
    // The count is limited to the texts that are really there, and a negative one becomes 0.
    const int n = std::min<int>(std::max(N_Gen, 0), static_cast<int>(Gen.size()));
    if (n > static_cast<int>(rots.size())) {
        set_error(" Problems in SpaceGroup: too many generators");
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Read as it stands, such a text would be another operator.
        if (const std::string fault = operator_text_fault(Gen[i]); !fault.empty()) {
            set_error(" Wrong operator (" + fault + "): " + std::string(trim(Gen[i])));
            return;
        }
        bool valid = false;
        check_generator(Gen[i], valid);
        if (!valid)
            return;
        read_xsym(Gen[i], 1, rots[i], &trs[i]);
        if (ERR_Symm)
            return;
        // Checked on the translation as read, before the closure can combine it with others.
        if (!in_24ths(trs[i])) {
            set_error(not_in_24ths_message(Gen[i]));
            return;
        }
    }
    get_gensymb_from_gener(std::span<const std::string>(Gen.data(), n), n, sg.Gen_Hall_Symbol);
    // Both arrays are filled again from the texts, so the closure starts from exactly the
    // generators given, whatever happened to the arrays in between.
    for (int i = 0; i < n; ++i) {
        read_xsym(Gen[i], 1, rots[i], &trs[i]);
        if (ERR_Symm)
            return;
    }
    close_generators(n, rots, trs, r);
    sg.Num_Generators = std::max(r.ngen, 0);
    sg.Setting_Type = "Non-Conventional (user-given operators)";
}

void route_fix(std::string_view Spg_Text, const std::vector<std::string> &Gen, int N_Gen,
               Space_Group_Type &sg, std::span<Rot3> rots, std::span<Vec3f> trs, Route_Result &r) {
    const int n = std::min<int>(std::max(N_Gen, 0), static_cast<int>(Gen.size()));
    if (n > static_cast<int>(rots.size())) {
        set_error(" Problems in SpaceGroup: too many operators for the FIX option");
        return;
    }
    for (int i = 0; i < n; ++i) {
        read_xsym(Gen[i], 1, rots[i], &trs[i]);
        if (ERR_Symm)
            return;
        std::string fault = operator_text_fault(Gen[i]);
        // The determinant needs the matrix, so reading comes first in this route. An operator such
        // as x,x,z has two equal rows and determinant 0; it maps space onto a plane and has no
        // inverse. A fault found in the text takes precedence in the message.
        if (fault.empty() && std::abs(determ(rots[i])) != 1)
            fault = "determinant not +1 or -1";
        if (!fault.empty()) {
            set_error(" Wrong operator (" + fault + "): " + std::string(trim(Gen[i])));
            return;
        }
        // As a list of generators is: the operator texts of the writers hold 24ths only.
        if (!in_24ths(trs[i])) {
            set_error(not_in_24ths_message(Gen[i]));
            return;
        }
    }
    // Runs before the reordering below, while position i in the arrays still belongs to text i, so
    // that the numbers in its messages are those of the caller's list.
    if (!fix_list_is_group(n, rots.first(n), trs.first(n), Gen))
        return;
    // Orbits, multiplicities and absences take the first operator for the identity; the
    // others keep the caller's order.
    for (int k = 0; k < n; ++k)
        if (rots[k] == Rot3::identity() && same_translation(trs[k], Vec3f{0, 0, 0})) {
            // Moves operator k to the front and shifts the ones before it by one place: A, B,
            // identity, D becomes identity, A, B, D. Both arrays need the same rotation to keep
            // each matrix with its translation. From here on the positions no longer match those
            // in Gen.
            std::rotate(rots.begin(), rots.begin() + k, rots.begin() + k + 1);
            std::rotate(trs.begin(), trs.begin() + k, trs.begin() + k + 1);
            break;
        }
    char letter = ' ';
    get_so_from_fix(r.system, r.centre, r.lattice, n, rots.first(n), trs.first(n), r.bravais,
                    r.coords, letter,
                    Spg_Text.substr(0, std::min<std::size_t>(1, Spg_Text.size())));
    if (ERR_Symm)
        return;
    r.n = n;
    // Every operator but the identity counts as a generator, since the list was taken as given and
    // not built from a smaller set.
    r.ngen = std::max(n - 1, 0);
    sg.Num_Generators = r.ngen;
    sg.HM_Symbol = "unknown";
    sg.Hall_Symbol = "unknown";
    sg.Laue_Class.clear();
    sg.Setting_Choice = "Fixed";
    sg.Setting_Type = "Non-Conventional (user-given operators)";
}

} // namespace lkrn_crystallographic_symmetry::detail

namespace lkrn_crystallographic_symmetry::detail {

void fix_laue_pg(Space_Group_Type &sg) {
    std::vector<Rot3> rots;
    for (const auto &o : sg.SymOp)
        rots.push_back(o.Rot);
    // Works on a temporary group made of the reduced rotations with zero translations, because the
    // Laue class and point group depend on rotations only. The operators of sg and its own reduced
    // count are left as they are.
    const std::vector<Rot3> red = reduced_rotations(static_cast<int>(rots.size()), rots);
    Space_Group_Type t;
    t.Centre_Kind = sg.Centre_Kind;
    t.Hexagonal = sg.Hexagonal;
    t.Num_Reduced_Ops = static_cast<int>(red.size());
    for (const Rot3 &r : red)
        t.SymOp.push_back({r, {0, 0, 0}});
    get_laue_pg(t, sg.Laue_Class, sg.Point_Group);
}

// Gives the first operator with rotation part -1, whatever its translation, or -1 if there is
// none. The centre may therefore lie away from the origin.
int inversion_index(const Space_Group_Type &sg) {
    for (std::size_t i = 0; i < sg.SymOp.size(); ++i)
        if (sg.SymOp[i].Rot == negate(Rot3::identity()))
            return static_cast<int>(i);
    return -1;
}

void adopt_matching_setting(Space_Group_Type &sg) {
    Space_Group_Type t;
    t.Lattice_Letter = sg.Lattice_Letter;
    t.Centre_Kind = sg.Centre_Kind;
    t.Centre_Coords = sg.Centre_Coords;
    // The centring too: a table row names the group only when it gives all its operators.
    t.Num_Centring = sg.Num_Centring;
    t.Latt_trans = sg.Latt_trans;
    t.Num_Reduced_Ops = sg.Num_Reduced_Ops;
    // Takes the operators from the front, so the reduced ones must already stand at the start of
    // SymOp.
    t.SymOp.assign(sg.SymOp.begin(),
                   sg.SymOp.begin() + std::min<std::size_t>(sg.Num_Reduced_Ops, sg.SymOp.size()));
    {
        // The block limits the guard to the table search. A group that matches no table row is not
        // an error here, so the search must not disturb the error state of the construction.
        const lkrn_error::State_Guard keep(ERR_Symm, ERR_Symm_Mess);
        get_hallsymb_from_gener(t);
    }
    // Number 0 means that nothing was found. In that case, or when another group was found, sg
    // stays untouched.
    if (t.Number != sg.Number || t.Number == 0)
        return;
    // Only the descriptive fields and the asymmetric unit are taken over; the operators and the
    // centring of sg remain its own.
    sg.HM_Symbol = t.HM_Symbol;
    sg.Hall_Symbol = std::string(trim(t.Hall_Symbol));
    sg.Laue_Class = t.Laue_Class;
    sg.Point_Group = t.Point_Group;
    sg.Setting_Choice = t.Setting_Choice;
    sg.Asym_Unit = t.Asym_Unit;
}

} // namespace lkrn_crystallographic_symmetry::detail

namespace lkrn_crystallographic_symmetry {

// What makes a text that reads without error still no operator: a fourth component (the
// reader stops after three) or a zero denominator (the reader would take the numerator).
std::string operator_text_fault(std::string_view s) {
    const std::string_view t = lkrn_text::trim_right(s);
    int separators = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Comma and asterisk both count as separators. Three components need two, so a trailing
        // comma as in "x,y,z," is already one too many.
        if (t[i] == ',' || t[i] == '*') {
            ++separators;
        } else if (t[i] == '/') {
            // Looks for a digit from 1 to 9 after the slash, passing over blanks and zeros: "1/ 2"
            // and "1/10" are accepted, while "1/0" and a slash without digits are faults.
            bool nonzero = false;
            for (std::size_t j = i + 1;
                 j < t.size() && (t[j] == ' ' || (t[j] >= '0' && t[j] <= '9')); ++j)
                nonzero = nonzero || (t[j] >= '1' && t[j] <= '9');
            if (!nonzero)
                return "zero denominator";
        }
    }
    // An empty result means that no fault was found. A zero denominator returns earlier, so it is
    // the one reported when both faults occur.
    return separators > 2 ? "more than three components" : "";
}

} // namespace lkrn_crystallographic_symmetry
