// Groups from generators and from complete operator lists: closure of generators,
// generator checks, generator symbols and the characterisation of fixed operator lists.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/symmetry/symmetry_operator_24.h"
#include "library/symmetry/symmetry_routes.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

namespace {

// Numerators in 24ths, reduced modulo whole cells.
T24 reduced24(const Vec3f &t) {
    return mod24(to24(t));
}
// Products are brought back into the cell at once, so that operators differing by whole lattice
// vectors get the same key in close_group.
Op24 compose_reduced(const Op24 &a, const Op24 &b) {
    return reduced(compose(a, b));
}

int tsum(const T24 &t) {
    return t[0] + t[1] + t[2];
}
// A strict order on translations: the smaller sum of components wins, and equal sums fall back to
// comparing component by component. (0,0,12) with sum 12 comes before (12,12,0) with sum 24, and
// (0,12,0) before (12,0,0). coset_rep needs the tie rule so that its answer does not depend on the
// order in which the group was generated.
bool smaller(const T24 &a, const T24 &b) {
    return tsum(a) != tsum(b) ? tsum(a) < tsum(b) : a < b;
}

// The largest crystallographic point group has 48 rotations, and 192 translations are allowed for,
// the zero one included: 9216 operators in all.
constexpr std::size_t Max_Closure = 48 * 192;

// The whole group generated, modulo whole lattice vectors. False when it outgrows any
// space group (a non-crystallographic or inconsistent generator set).
bool close_group(const std::vector<Op24> &gens, std::vector<Op24> &group) {
    group.clear();
    std::unordered_set<unsigned long long> seen;
    // The identity seeds the list, so even an empty generator set closes, to a group of one
    // operator.
    Op24 e{Rot3::identity(), {0, 0, 0}};
    unsigned long long k = 0;
    key_of(e, k);
    seen.insert(k);
    group.push_back(e);
    // The list grows while it is walked, hence the index instead of iterators, which push_back
    // could invalidate. Multiplying each member by each generator from one side is enough: in a
    // finite group every element, inverses included, is a product of generators. The loop ends
    // once no member gives a new key.
    for (std::size_t i = 0; i < group.size(); ++i)
        for (const Op24 &g : gens) {
            const Op24 p = compose_reduced(g, group[i]);
            // An operator that does not fit a key ends the closure with a partial list in group;
            // callers may only use its size, for the message.
            if (!key_of(p, k))
                return false;
            if (seen.insert(k).second) {
                group.push_back(p);
                if (group.size() > Max_Closure)
                    return false;
            }
        }
    return true;
}

// Centring translations in 24ths, where 12 is 1/2, 16 is 2/3 and 8 is 1/3. The order matters, as
// lattice_number_of picks entries by index: A, B, C, I, then the pair that makes R.
constexpr std::array<T24, 6> Std_Centrings = {
    {{0, 12, 12}, {12, 0, 12}, {12, 12, 0}, {12, 12, 12}, {16, 8, 8}, {8, 16, 16}}};

// The letter of a closed set of non-zero centring translations, Z when it is none of the
// conventional ones.
int lattice_number_of(std::vector<T24> v) {
    // Both sides are sorted, so the comparison is between sets written in any order. The list must
    // hold no zero vector and no duplicate, and must already be closed: two of the three F vectors
    // alone would match nothing.
    std::sort(v.begin(), v.end());
    auto is = [&](std::vector<T24> w) {
        std::sort(w.begin(), w.end());
        return v == w;
    };
    if (v.empty())
        return 1;
    if (is({Std_Centrings[0]}))
        return 2;
    if (is({Std_Centrings[1]}))
        return 3;
    if (is({Std_Centrings[2]}))
        return 4;
    if (is({Std_Centrings[3]}))
        return 5;
    // Only this pair counts as R. The other rhombohedral setting, (8,16,8) with (16,8,16), falls
    // through to 8 and is written Z, with its own vectors kept.
    if (is({Std_Centrings[4], Std_Centrings[5]}))
        return 6;
    if (is({Std_Centrings[0], Std_Centrings[1], Std_Centrings[2]}))
        return 7;
    return 8;
}

// Indexed directly by the lattice number: 1 is P, 2 is A, 7 is F. Both 0 (not set) and 8
// (unconventional) give Z.
constexpr std::string_view Lattice_Letters = "ZPABCIRFZ";

} // namespace

namespace {

// An all-zero matrix marks a generator slot that has been emptied; no real operator has it, since
// its determinant is 0.
const Rot3 Zero_Rot{};

// True for what clean_pairs leaves alone: emptied slots, pure translations and inversions.
bool is_special(const Rot3 &r) {
    return r == Zero_Rot || r == Rot3::identity() || r == negate(Rot3::identity());
}

// Two generators with the same rotation leave a pure translation (their difference); with
// opposite rotations they leave an inversion (their translations summed).
void clean_pairs(std::vector<Op24> &g) {
    const Rot3 I = Rot3::identity(), mI = negate(I);
    // Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned subtraction
    // size - 1.
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
        if (is_special(g[i].R))
            continue;
        for (std::size_t j = i + 1; j < g.size(); ++j) {
            if (is_special(g[j].R))
                continue;
            // The sign is -1 for equal rotations, 1 for opposite ones and 0 for unrelated ones. It
            // then serves as the factor on the earlier translation, since (R,tj)(R,ti)^-1 = (I,
            // tj-ti) and (-R,tj)(R,ti)^-1 = (-I, tj+ti).
            const int sign = g[i].R == g[j].R ? -1 : g[i].R == negate(g[j].R) ? 1 : 0;
            if (sign == 0)
                continue;
            T24 d{};
            for (int k = 0; k < 3; ++k)
                d[k] = mod24(g[j].t[k] + sign * g[i].t[k]);
            // The earlier generator stays and the later one is replaced, so the pair still
            // generates the same group. Translations (0,0,12) and (12,12,12) on one rotation leave
            // the centring (12,12,0); an exact repeat leaves an empty slot. The replaced entry is
            // special from here on, so later passes skip it.
            if (sign < 0)
                g[j] = d == T24{0, 0, 0} ? Op24{Zero_Rot, {0, 0, 0}} : Op24{I, d};
            else
                g[j] = Op24{mI, d};
        }
    }
}

// The vectors written for a named lattice: the standard lists; Z keeps those found.
std::vector<Vec3f> lattice_vectors(int lattice, const std::vector<T24> &centring) {
    // The named cases fix the order of the vectors whatever order the closure found: F is written
    // C, B, A, while the sorted centring has A first. Number 1 reaches the default with an empty
    // centring and so returns no vectors.
    switch (lattice) {
    case 2:
        return {Centring_Table_A.begin() + 1, Centring_Table_A.end()};
    case 3:
        return {Centring_Table_B.begin() + 1, Centring_Table_B.end()};
    case 4:
        return {Centring_Table_C.begin() + 1, Centring_Table_C.end()};
    case 5:
        return {Centring_Table_I.begin() + 1, Centring_Table_I.end()};
    case 6:
        return {Centring_Table_R.begin() + 1, Centring_Table_R.end()};
    case 7:
        return {{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}};
    default: {
        std::vector<Vec3f> v;
        for (const T24 &t : centring)
            v.push_back(from24(t));
        return v;
    }
    }
}

// The rotations in the order of generation: identity, generators, their powers, then
// products pass by pass.
std::vector<Rot3> generation_order(const std::vector<Op24> &proper) {
    const Rot3 I = Rot3::identity();
    std::vector<Rot3> rl{I};
    // Keeps the first occurrence only, so the position of a rotation tells when it was first
    // reached. The linear search is cheap for lists of this size.
    auto add_rot = [&](const Rot3 &r) {
        if (std::find(rl.begin(), rl.end(), r) == rl.end())
            rl.push_back(r);
    };
    for (const Op24 &o : proper)
        add_rot(o.R);
    for (const Op24 &o : proper) {
        Rot3 q = o.R;
        // A crystallographic rotation has order 1, 2, 3, 4 or 6, so six steps reach the identity;
        // the bound also stops a matrix of any other order from looping on. Powers of a -3 include
        // the inversion itself, which the caller filters out.
        for (int k = 0; k < 6 && q != I; ++k, q = mat_mul(q, o.R))
            add_rot(q);
    }
    // c0 is frozen for a pass, so rotations added during it are multiplied only in the next one.
    // The loop ends when a pass adds nothing, or when the list passes 48 and can no longer be a
    // crystallographic point group.
    for (std::size_t c0 = 0; c0 != rl.size() && rl.size() <= 48;) {
        c0 = rl.size();
        for (std::size_t i = 0; i < c0; ++i)
            for (std::size_t j = i; j < c0; ++j)
                add_rot(mat_mul(rl[i], rl[j]));
    }
    return rl;
}

// Coset representative of a rotation: its smallest translation in the closed group.
T24 coset_rep(const std::vector<Op24> &group, const Rot3 &r, bool &found) {
    // The start value lies above any reduced translation, whose components stay below 24. It is
    // returned unchanged when the rotation is absent, so found must be checked unless the rotation
    // is known to be in the group.
    T24 best{24, 24, 24};
    found = false;
    for (const Op24 &o : group)
        if (o.R == r && (!found || smaller(o.t, best))) {
            best = o.t;
            found = true;
        }
    return best;
}

void table_exceeded(std::size_t count) {
    set_error(" Dimension of Table exceeded (II): " +
              lkrn_runtime::write_fmt("(i5)", {static_cast<int>(count)}));
}

} // namespace

// The group is closed exactly (24ths, modulo whole cells) before anything is named:
// the centring is the closed set of pure translations, the centre comes from the closed
// set of inversions, and the reduced list holds one operator of each coset of the
// centring and of each pair related by the inversion.
void get_so_from_gener(int &System_Number, int &Centre_Kind, int &Lattice_Number, int &Num_Ops,
                       std::span<Rot3> Rotations, std::span<Vec3f> Translations,
                       std::string &Bravais_Symbol, Vec3f &Centre_Coords, int &Num_Generators,
                       std::string &Lattice_Symbol, int *Num_Vectors, std::vector<Vec3f> *Vectors) {
    // All outputs and the shared Lat_ variables are reset before the first check, so an early
    // return with an error leaves defaults and not the lattice of a previous call.
    System_Number = 0;
    Centre_Kind = 1;
    Lattice_Number = 0;
    Bravais_Symbol.clear();
    Lattice_Symbol.clear();
    Centre_Coords = {0, 0, 0};
    Lat_Count = 0;
    Lat_Vectors.fill(Vec3f{0, 0, 0});
    const int n_in = std::max(Num_Ops, 0);
    const Rot3 I = Rot3::identity(), mI = negate(I);
    // Both spans need 24 places even for a single generator, because they are input and output at
    // once: the reduced operators, up to 24, are written over the generators.
    if (static_cast<int>(Rotations.size()) < std::max(n_in, 24) ||
        static_cast<int>(Translations.size()) < std::max(n_in, 24)) {
        set_error(" Dimension of Table exceeded (I)");
        return;
    }
    std::vector<Op24> g;
    for (int i = 0; i < n_in; ++i)
        g.push_back({Rotations[i], reduced24(Translations[i])});
    // Pairs are cleaned before the split below, since cleaning can turn an ordinary generator into
    // a translation, an inversion or an empty slot.
    clean_pairs(g);
    // gens feeds the closure and must keep translations and inversions, or centring and centre
    // would be lost. proper only sets the order of the rotations and the generator count.
    std::vector<Op24> proper, gens; // neither translations nor inversions; all non-empty
    for (const Op24 &o : g) {
        if (!is_special(o.R))
            proper.push_back(o);
        if (o.R != Zero_Rot)
            gens.push_back(o);
    }
    // the cleaned generators are written back, as callers see them changed in place
    for (int i = 0; i < n_in; ++i) {
        const bool p = i < static_cast<int>(proper.size());
        Rotations[i] = p ? proper[i].R : Zero_Rot;
        Translations[i] = p ? from24(proper[i].t) : Vec3f{0, 0, 0};
    }
    Num_Generators = static_cast<int>(proper.size());

    std::vector<Op24> group;
    if (!close_group(gens, group))
        return table_exceeded(group.size());
    std::vector<T24> centring;
    for (const Op24 &o : group)
        if (o.R == I && o.t != T24{0, 0, 0})
            centring.push_back(o.t);
    std::sort(centring.begin(), centring.end());
    // The zero translation is not in this list, so 191 here is the same limit as 192 translations
    // in all.
    if (centring.size() > 191)
        return table_exceeded(centring.size());
    Lattice_Number = lattice_number_of(centring);
    const std::vector<Vec3f> vecs = lattice_vectors(Lattice_Number, centring);
    Lattice_Symbol = std::string(1, Lattice_Letters[Lattice_Number]);
    const int L = static_cast<int>(vecs.size());
    if (Num_Vectors && Vectors) {
        *Num_Vectors = L;
        *Vectors = vecs;
    }
    latsym(Lattice_Symbol, L, std::span<const Vec3f>(vecs));

    bool has_inv = false;
    // coset_rep returns the smallest translation, and zero is the smallest of all, so an inversion
    // at the origin is found even when the generators gave it only combined with a centring
    // vector.
    const T24 tinv = coset_rep(group, mI, has_inv);
    if (has_inv && tinv == T24{0, 0, 0}) {
        Centre_Kind = 2;
    } else if (has_inv) {
        Centre_Kind = 0;
        // The operator -x + t leaves x = t/2 fixed, so a translation in 24ths is divided by 48: 12
        // (half a cell) puts the centre at 0.25.
        Centre_Coords = {tinv[0] / 48.0f, tinv[1] / 48.0f, tinv[2] / 48.0f};
    }
    std::vector<Rot3> kept;
    // With an inversion present, the first rotation of each pair r, -r in generation order is
    // kept. The identity comes first, so the inversion itself is dropped here and is recorded only
    // through Centre_Kind.
    for (const Rot3 &r : generation_order(proper))
        if (!has_inv || std::find(kept.begin(), kept.end(), negate(r)) == kept.end())
            kept.push_back(r);
    // The largest group of 48 rotations contains the inversion and halves to 24, and those without
    // it have at most 24, so more than 24 means that the rotations do not form a crystallographic
    // point group.
    if (kept.size() > 24)
        return table_exceeded(kept.size());
    Num_Ops = static_cast<int>(kept.size());
    for (int k = 0; k < Num_Ops; ++k) {
        bool f = false;
        // Rotation and translation must come from the same closed group: the product order that
        // gave the rotation says nothing about its translation. The flag is not read, as each kept
        // rotation is a product of generators and so occurs in the group.
        const T24 t = coset_rep(group, kept[k], f);
        Rotations[k] = kept[k];
        Translations[k] = from24(t);
    }
    char family = ' ';
    get_crystal_system_r_op(Num_Ops, Rotations.first(Num_Ops), System_Number, family);
    Bravais_Symbol = std::string(1, family) + Lattice_Letters[Lattice_Number];
}

// ------------------------------------------------------------------ generator checks

namespace {

// A component without its constant term, so that only the x, y, z terms remain.
std::string strip_constant(std::string c) {
    auto has_letter = [](std::string_view s) {
        return s.find_first_of("xyz") != std::string_view::npos;
    };
    const std::size_t len0 = c.size();
    // A constant is removed once at most: when the '+' pass has shortened the text, the '-' pass
    // is skipped. "x+1/2" gives "x" and "1/2+x" gives "x", both in the first pass; "1/2-x" is left
    // for the second, which gives "-x".
    for (char sign : {'+', '-'}) {
        if (c.size() != len0)
            break;
        const std::size_t k = c.rfind(sign);
        if (k == std::string::npos)
            continue;
        if (has_letter(std::string_view(c).substr(k + 1))) {
            // Here the text after the last sign holds a letter, so a constant can only stand in
            // front. f >= 1 protects a leading sign, as in "-x", and the letter test protects
            // "x-y". A '+' is dropped with the constant, but a '-' belongs to the next term and
            // stays.
            const std::size_t f = c.find(sign);
            if (f >= 1 && !has_letter(std::string_view(c).substr(0, f)))
                c = sign == '+' ? c.substr(f + 1) : c.substr(f);
        } else {
            c = c.substr(0, k);
        }
    }
    return c;
}

} // namespace

// Rebuilds the rotation matrix from the text, names the kind of element from trace and
// determinant, then accepts only integer matrices of determinant 1 or -1. Translations are
// stripped first and play no part in the verdict.
void check_generator(std::string_view Generator, bool &Valid, std::string *Element_Text) {
    init_err_symm();
    Valid = false;
    const std::size_t f = Generator.find(','), l = Generator.rfind(',');
    std::array<std::string, 3> comp;
    if (f == std::string_view::npos) {
        comp[0] = Generator;
    } else {
        comp[0] = Generator.substr(0, f);
        // With a single comma f equals l, and the middle component is left empty.
        comp[1] = f < l ? Generator.substr(f + 1, l - f - 1) : std::string();
        comp[2] = Generator.substr(l + 1);
    }
    Mat3f M{};
    for (int i = 0; i < 3; ++i) {
        std::string c = strip_constant(lower(remove_blanks(comp[i])));
        std::array<float, 3> v{};
        lkrn_string_utilities::get_num_string(c, v, "xyz");
        for (int j = 0; j < 3; ++j)
            M[i][j] = v[j];
    }
    // Sums the distance of all nine entries from their nearest integers, so one tolerance covers
    // the whole matrix.
    float dev = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            dev += std::fabs(std::round(M[i][j]) - M[i][j]);
    const float det = determ(M);
    if (Element_Text) {
        const int tr = nint(M[0][0] + M[1][1] + M[2][2]);
        const int d = nint(det);
        std::string_view kind;
        if (d == -1) {
            // Indexed by trace + 3: -3 is the inversion, -2 is -6, -1 is -4, 0 is -3 and 1 a
            // mirror or glide.
            constexpr std::array<std::string_view, 5> k = {"-1", "-6", "-4", "-3", "m or g"};
            if (tr >= -3 && tr <= 1)
                kind = k[tr + 3];
        } else if (d == 1) {
            // Indexed by trace + 1: -1 is a twofold axis, 0 threefold, 1 fourfold, 2 sixfold and 3
            // the identity. The trace cannot tell a rotation from a screw axis, hence the paired
            // names.
            constexpr std::array<std::string_view, 5> k = {"2 or 21", "3 or 31/32", "4 or 41,42...",
                                                           "6 or 61,62,...", "1"};
            if (tr >= -1 && tr <= 3)
                kind = k[tr + 1];
        }
        // When trace and determinant match no element, the caller's own text stays and only gets
        // the suffix. This is also written for a generator that the tests below reject.
        if (!kind.empty())
            *Element_Text = kind;
        *Element_Text = std::string(trim_right(*Element_Text)) + "  [undet. loc.]";
    }
    if (dev > 0.0002f)
        set_error("The matrix corresponding to a generator has non-integer values!");
    else if (std::fabs(std::fabs(det) - 1.0f) > 0.0002f)
        set_error("The matrix corresponding to a generator has a determinant with absolute "
                  "value different of 1.0");
    else
        Valid = true;
}

// ------------------------------------------------------------------ generator symbols

void get_gensymb_from_gener(std::span<const std::string> Generators, int Num_Gen,
                            std::string &Gen_Symbol) {
    Gen_Symbol.clear();
    char letter = 'P';
    std::string inv_text;
    const int n = std::min<int>(Num_Gen, static_cast<int>(Generators.size()));
    if (n <= 0)
        return;
    // A lattice prefix is a text without a comma; an operator text always has two.
    const std::string &first = Generators[0];
    if (first.find(',') == std::string::npos) {
        // The signed prefixes are tried first, because "-I" also contains "I" and would otherwise
        // lose its sign.
        for (std::string_view p : {"-I", "-A", "-B", "-C", "-R", "-F", "-Z", "-P"})
            if (first.find(p) != std::string::npos) {
                Gen_Symbol = p;
                break;
            }
        if (Gen_Symbol.empty())
            for (std::string_view p : {"I", "A", "B", "C", "R", "F", "P", "Z"})
                if (first.find(p) != std::string::npos) {
                    Gen_Symbol = p;
                    break;
                }
    }
    int start = 0;
    if (Gen_Symbol.size() == 1) {
        letter = Gen_Symbol[0];
        start = 1;
    } else if (Gen_Symbol.size() == 2) {
        start = 1;
    }
    std::vector<Symmetry_Operator_Type> ops;
    for (int i = start; i < n; ++i) {
        Symmetry_Operator_Type o;
        read_xsym(Generators[i], 1, o.Rot, &o.Tr, true);
        // A translation that is no multiple of 1/24 cannot be expressed, so the symbol built so
        // far is cleared and only the error is left.
        if (!in_24ths(o.Tr)) {
            set_error(not_in_24ths_message(Generators[i]));
            Gen_Symbol.clear();
            return;
        }
        ops.push_back(o);
    }
    const Rot3 zero{};
    // Without a prefix the lattice is named from the pure translations among the operators. Their
    // rotations are then zeroed, so that the element loop below does not write them a second time.
    if (start == 0) {
        int nv = 0;
        std::vector<Vec3f> vecs;
        for (auto &o : ops)
            if (o.Rot == Rot3::identity()) {
                vecs.push_back(o.Tr);
                ++nv;
                o.Rot = zero;
            }
        if (nv > 0) {
            std::string ls;
            get_centring_vectors(nv, vecs, ls);
            if (!ls.empty())
                letter = ls[0];
        }
    }
    bool inv_found = false;
    Vec3f tinv{};
    for (auto &o : ops)
        if (o.Rot == negate(Rot3::identity())) {
            inv_found = true;
            tinv = o.Tr;
            o.Rot = zero;
            break;
        }
    if (inv_found && std::fabs(tinv[0]) + std::fabs(tinv[1]) + std::fabs(tinv[2]) < 0.0002f) {
        Gen_Symbol = std::string("-") + letter;
    } else if (inv_found) {
        // the lattice leads here too, as in every other symbol
        if (start == 0)
            Gen_Symbol = std::string(1, letter);
        std::string t;
        // The centre lies at half the translation of the inversion: (1/2,0,0) is written as a
        // centre at 1/4. The text is held back and appended after all the other elements.
        lkrn_string_utilities::frac_trans_2dig({tinv[0] / 2, tinv[1] / 2, tinv[2] / 2}, t);
        inv_text = "-1" + std::string(trim_right(t));
    } else if (start == 0) {
        Gen_Symbol = std::string(1, letter);
    }
    for (const auto &o : ops) {
        if (o.Rot == zero)
            continue;
        std::string el(trim(symmetry_symbol_str(o.Rot, o.Tr)));
        // A symbol with a parenthesis, such as "2 (0,0,1/2) 0,0,z", is cut after the ')' and
        // closed up to "2(0,0,1/2)", dropping the location. Without one, only the part before the
        // first blank or '+' is kept, so "3+ x,x,x" becomes "3". Blanks must go because they
        // separate the elements of the generator symbol.
        if (!el.empty() && el.find(')') != std::string::npos) {
            el = el.substr(0, el.find(')') + 1);
            const std::size_t p = el.find('+');
            if (p != std::string::npos)
                el[p] = ' ';
            el = remove_blanks(el);
        } else if (!el.empty()) {
            el = el.substr(0, el.find(' '));
            el = el.substr(0, el.find('+'));
        } else {
            el = lkrn_runtime::write_fmt("(i2)", {axes_rotation(o.Rot)});
            el = std::string(trim(el)) + "[]";
        }
        Gen_Symbol = std::string(trim_right(Gen_Symbol)) + " " + el;
    }
    Gen_Symbol = std::string(trim_right(Gen_Symbol)) + " " + inv_text;
    Gen_Symbol = std::string(trim_right(Gen_Symbol)).substr(0, 90);
}

// ------------------------------------------------------------------ fixed operators

// The centring is the closed set of pure translations reduced into the cell, named from
// that set as a whole.
void get_so_from_fix(int &System_Number, int &Centre_Kind, int &Lattice_Number, int Num_Ops,
                     std::span<const Rot3> Rotations, std::span<const Vec3f> Translations,
                     std::string &Bravais_Symbol, Vec3f &Centre_Coords, char &Lattice_Symbol,
                     std::optional<std::string_view> Hint) {
    System_Number = 0;
    Centre_Kind = 1;
    Lattice_Number = 0;
    Bravais_Symbol = "  ";
    Centre_Coords = {0, 0, 0};
    Lattice_Symbol = ' ';
    const int n = std::min<int>(std::max(Num_Ops, 0),
                                static_cast<int>(std::min(Rotations.size(), Translations.size())));
    const Rot3 I = Rot3::identity(), mI = negate(I);
    const char hint = Hint && !Hint->empty() ? (*Hint)[0] : ' ';
    // Z names translations that only the operators can give
    if (hint != 'P' && hint != 'p' && hint != ' ' && hint != 'Z' && hint != 'z') {
        // A hint other than P, Z or blank decides the lattice by itself; the translations in the
        // list are not consulted. A letter outside the list gives number 0, which later leaves the
        // second character of Bravais_Symbol blank.
        Lattice_Symbol = static_cast<char>(std::toupper(static_cast<unsigned char>((*Hint)[0])));
        const std::size_t p = std::string_view("PABCIRFZ").find(Lattice_Symbol);
        Lattice_Number = p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
        latsym(std::string(1, Lattice_Symbol));
    } else {
        std::vector<Op24> gens;
        // Closing the listed translations supplies sums that the list leaves out: (0,12,12) and
        // (12,0,12) also yield (12,12,0), and the three together are named F.
        for (int i = 0; i < n; ++i)
            if (Rotations[i] == I)
                gens.push_back({I, reduced24(Translations[i])});
        std::vector<Op24> group;
        if (!close_group(gens, group) || group.size() > 192) {
            set_error(" Too many centring translations in the operator list");
            return;
        }
        std::vector<T24> centring;
        for (const Op24 &o : group)
            if (o.t != T24{0, 0, 0})
                centring.push_back(o.t);
        std::sort(centring.begin(), centring.end());
        // A Z hint keeps number 8 even when the set found has a conventional letter.
        Lattice_Number = hint == 'Z' || hint == 'z' ? 8 : lattice_number_of(centring);
        Lattice_Symbol = Lattice_Letters[Lattice_Number];
        std::vector<Vec3f> vecs;
        for (const T24 &t : centring)
            vecs.push_back({t[0] / 12.0f, t[1] / 12.0f, t[2] / 12.0f});
        latsym(std::string(1, Lattice_Symbol), static_cast<int>(vecs.size()),
               std::span<const Vec3f>(vecs));
    }
    // An inversion counts as at the origin when a centring translation takes it there.
    const std::vector<Vec3f> cvecs(Lat_Vectors.begin(),
                                   Lat_Vectors.begin() + std::max(Lat_Count, 1));
    // An inversion at the origin is final: once Centre_Kind is 2, later inversions are ignored,
    // while a centre found elsewhere can still be replaced by it.
    for (int i = 0; i < n; ++i)
        if (Rotations[i] == mI && Centre_Kind != 2) {
            const T24 t = reduced24(Translations[i]);
            bool origin = false;
            for (const Vec3f &c : cvecs)
                origin = origin || reduced24(c) == t;
            if (origin) {
                Centre_Kind = 2;
                Centre_Coords = {0, 0, 0};
            } else {
                Centre_Kind = 0;
                Centre_Coords = 0.5f * Translations[i];
            }
        }
    const std::vector<Rot3> red = reduced_rotations(n, Rotations);
    char family = ' ';
    get_crystal_system_r_op(static_cast<int>(red.size()), red, System_Number, family);
    Bravais_Symbol = std::string(1, family) + (Lattice_Number >= 1 && Lattice_Number <= 8
                                                   ? std::string(1, "PABCIRFZ"[Lattice_Number - 1])
                                                   : std::string(" "));
}

// Distinct rotations, without the partner of one already kept when the list holds the
// inversion: the list a classification of a full operator list needs.
std::vector<Rot3> detail::reduced_rotations(int n, std::span<const Rot3> rots) {
    const Rot3 mI = negate(Rot3::identity());
    // Only the first n entries are searched, so n must not exceed the size of the span.
    const bool inv = std::find(rots.begin(), rots.begin() + n, mI) != rots.begin() + n;
    std::vector<Rot3> out;
    for (int i = 0; i < n; ++i) {
        const Rot3 &r = rots[i];
        // A full list repeats each rotation once per centring translation. A face-centred cubic
        // list of 192 operators thus shrinks to 48 distinct rotations, and to 24 once the partners
        // under inversion are left out.
        if (std::find(out.begin(), out.end(), r) != out.end())
            continue;
        if (inv && std::find(out.begin(), out.end(), negate(r)) != out.end())
            continue;
        out.push_back(r);
    }
    return out;
}

namespace {

// Sorted keys make two groups comparable whatever generators they came from. An empty result means
// that the closure failed, because a closed group holds at least the identity.
std::vector<unsigned long long> closed_keys(std::vector<Op24> gens) {
    std::vector<Op24> group;
    std::vector<unsigned long long> keys;
    if (!close_group(gens, group))
        return keys;
    for (const Op24 &o : group) {
        unsigned long long k = 0;
        key_of(o, k);
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<Op24> generators_of(int n, std::span<const Rot3> rots, std::span<const Vec3f> trs,
                                std::span<const Vec3f> centring, int centre, const Vec3f &c) {
    std::vector<Op24> g;
    for (int i = 0; i < n; ++i)
        g.push_back({rots[i], reduced24(trs[i])});
    for (const Vec3f &v : centring)
        g.push_back({Rot3::identity(), reduced24(v)});
    // Kinds 0 and 2 both add an inversion. One centred at c maps x to 2c - x, so c = 1/4 becomes
    // the translation 1/2, or 12 in 24ths; this undoes the halving done when the centre was
    // recorded.
    if (centre == 0 || centre == 2)
        g.push_back({negate(Rot3::identity()), reduced24(centre == 0 ? 2.0f * c : Vec3f{0, 0, 0})});
    return g;
}

} // namespace

bool detail::hall_symbol_gives(std::string_view Hall_Text, const Space_Group_Type &sg) {
    // Working out the trial symbol writes the shared lattice and error variables, so they are put
    // under a guard first. The results needed from them are read while it is still in scope.
    const lkrn_error::State_Guard keep(Lat_Symbol, Lat_Number, Lat_Count, Lat_Vectors, ERR_Symm,
                                       ERR_Symm_Mess);
    std::array<Rot3, 384> rots{};
    std::array<Vec3f, 384> trs{};
    int system = 0, centre = 1, lattice = 0, n = 0, ngen = 0;
    std::string bravais;
    Vec3f coords{};
    get_so_from_hall(system, centre, lattice, n, rots, trs, bravais, coords, ngen, Hall_Text);
    const bool ok = !ERR_Symm;
    // The first lattice vector is skipped, and the maximum with 1 gives an empty range, not a
    // reversed one, when the count is 0.
    const std::vector<Vec3f> cen(Lat_Vectors.begin() + 1,
                                 Lat_Vectors.begin() + std::max(Lat_Count, 1));
    bool same = false;
    if (ok) {
        const int m = std::min<int>(sg.Num_Reduced_Ops, sg.SymOp.size());
        std::vector<Rot3> r0;
        std::vector<Vec3f> t0;
        for (int i = 0; i < m; ++i) {
            r0.push_back(sg.SymOp[i].Rot);
            t0.push_back(sg.SymOp[i].Tr);
        }
        const std::vector<Vec3f> cen0(sg.Latt_trans.begin() +
                                          std::min<std::size_t>(1, sg.Latt_trans.size()),
                                      sg.Latt_trans.end());
        // Comparing closed groups and not the reduced lists lets the two sides differ in the order
        // of operators, in the representative chosen from each coset and in which of r and -r was
        // kept.
        same = closed_keys(generators_of(n, rots, trs, cen, centre, coords)) ==
               closed_keys(generators_of(m, r0, t0, cen0, sg.Centre_Kind, sg.Centre_Coords));
    }
    return same;
}

} // namespace lkrn_crystallographic_symmetry
