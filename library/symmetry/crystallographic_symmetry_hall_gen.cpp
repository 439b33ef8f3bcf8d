// The Hall symbol of a group known by its operators, and its place in the settings table.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cstdlib>

#include "library/symmetry/symmetry_operator_24.h"
#include "library/symmetry/symmetry_routes.h"
#include "library/symmetry/symmetry_support.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;
namespace tab = lkrn_symmetry_tables;

namespace {

struct Basis {
    int order;
    std::string_view code;
    Rot3 rot;
};

// Rows as x', y', z'.
const std::array<Basis, 19> Hall_Basis_Rotations = {{
    {2, "x", {1, 0, 0, 0, -1, 0, 0, 0, -1}},   {2, "y", {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
    {2, "z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}},   {2, "'x", {-1, 0, 0, 0, 0, -1, 0, -1, 0}},
    {2, "'y", {0, 0, -1, 0, -1, 0, -1, 0, 0}}, {2, "'z", {0, -1, 0, -1, 0, 0, 0, 0, -1}},
    {2, "\"x", {-1, 0, 0, 0, 0, 1, 0, 1, 0}},  {2, "\"y", {0, 0, 1, 0, -1, 0, 1, 0, 0}},
    {2, "\"z", {0, 1, 0, 1, 0, 0, 0, 0, -1}},  {3, "x", {1, 0, 0, 0, 0, -1, 0, 1, -1}},
    {3, "y", {-1, 0, 1, 0, 1, 0, -1, 0, 0}},   {3, "z", {0, -1, 0, 1, -1, 0, 0, 0, 1}},
    {3, "*", {0, 0, 1, 1, 0, 0, 0, 1, 0}},     {4, "x", {1, 0, 0, 0, 0, -1, 0, 1, 0}},
    {4, "y", {0, 0, 1, 0, 1, 0, -1, 0, 0}},    {4, "z", {0, -1, 0, 1, 0, 0, 0, 0, 1}},
    {6, "x", {1, 0, 0, 0, 1, -1, 0, 1, 0}},    {6, "y", {0, 0, 1, 0, 1, 0, -1, 0, 1}},
    {6, "z", {1, -1, 0, 1, 0, 0, 0, 0, 1}},
}};

constexpr std::string_view Hall_Translation_Letters = "NABCDUVW";
constexpr std::array<T24, 8> Letter_Vectors = {
    {{12, 12, 12}, {12, 0, 0}, {0, 12, 0}, {0, 0, 12}, {6, 6, 6}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}}};

std::vector<T24> centring_of(char letter) {
    switch (letter) {
    case 'A':
        return {{0, 12, 12}};
    case 'B':
        return {{12, 0, 12}};
    case 'C':
        return {{12, 12, 0}};
    case 'I':
        return {{12, 12, 12}};
    case 'R':
        return {{16, 8, 8}, {8, 16, 16}};
    case 'F':
        return {{12, 12, 0}, {12, 0, 12}, {0, 12, 12}};
    default:
        return {};
    }
}

T24 shorten(const T24 &s, char letter) {
    T24 cur = s;
    auto sum = [](const T24 &t) { return t[0] + t[1] + t[2]; };
    for (const T24 &L : centring_of(letter)) {
        T24 c{mod24(s[0] - L[0]), mod24(s[1] - L[1]), mod24(s[2] - L[2])};
        if (sum(c) < sum(cur))
            cur = c;
    }
    return cur;
}

void add_letters(T24 &s, std::string &text) {
    for (int pass = 0; pass < 3 && s != T24{0, 0, 0}; ++pass)
        for (std::size_t l = 0; l < Letter_Vectors.size(); ++l) {
            const T24 &v = Letter_Vectors[l];
            if (s[0] >= v[0] && s[1] >= v[1] && s[2] >= v[2]) {
                for (int i = 0; i < 3; ++i)
                    s[i] -= v[i];
                text += lower(Hall_Translation_Letters.substr(l, 1));
                break;
            }
        }
}

struct Entry {
    int order = 0;
    std::string code, trans;
};

int iabs(int v) {
    return v < 0 ? -v : v;
}

// The selection rules by crystal family: whether the operator's entry goes into the list.
bool rule_takes(int N, const std::array<int, 7> &cnt, int ao, const std::string &code, bool star,
                const std::string &diag_choice, bool &both) {
    bool take = false;
    both = false;
    if (N == 1) {
        take = true;
    } else {
        if (cnt[6] > 0) {
            if (ao == 6 && code == "z")
                take = true;
            else if (ao == 2 && (code == "'z" || code == "\"z"))
                take = both = true;
        }
        if (!take && cnt[4] > 0)
            take = (ao == 4 && code == "z") || (ao == 3 && code == "*") || (ao == 2 && code == "x");
        if (!take && cnt[3] > 0 && cnt[4] == 0) {
            if (ao == 3 && (code == "z" || code == "*")) {
                take = true;
            } else if (ao == 2 && !code.empty() &&
                       (code[0] == 'z' || code[0] == 'x' || code[0] == '\'' || code[0] == '"')) {
                const bool diagonal = code[0] == '\'' || code[0] == '"';
                take = !star || !diagonal || code == diag_choice;
                both = true;
            }
        }
        if (!take && cnt[2] > 0 && cnt[3] == 0 && cnt[4] == 0 && cnt[6] == 0)
            take = ao == 2 && (code == "z" || code == "x");
    }
    return take;
}

// Face-diagonal pair, order of the entries and the text of the symbol.
std::string compose_text(const std::string &lattice_part, std::vector<Entry> list) {
    // face-diagonal pair
    if (list.size() >= 2) {
        int ip = -1, id = -1;
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            if (!list[i].code.empty() && list[i].code[0] == '\'')
                ip = i;
            if (!list[i].code.empty() && list[i].code[0] == '"')
                id = i;
        }
        if (ip >= 0 && id >= 0)
            list.erase(list.begin() + (list[ip].code == "'z" ? id : ip));
    }

    const std::size_t m = list.size();
    auto ord = [&](std::size_t i) { return iabs(list[i].order); };
    if (m == 3) {
        if (ord(0) == 1 || ord(0) == 3)
            std::rotate(list.begin(), list.begin() + 1, list.end());
        if (ord(1) == 1 || ord(1) == 3)
            std::swap(list[1], list[2]);
    } else if (m == 4) {
        if (ord(0) == 1)
            std::rotate(list.begin(), list.begin() + 1, list.end());
        if (ord(1) == 1)
            std::rotate(list.begin() + 1, list.begin() + 2, list.end());
        if (ord(2) == 1)
            std::swap(list[2], list[3]);
        if (ord(0) == 3)
            std::rotate(list.begin(), list.begin() + 1, list.begin() + 3);
        if (ord(1) == 3)
            std::swap(list[1], list[2]);
    }
    if (m >= 2 && m <= 4 &&
        (ord(0) < ord(1) || (ord(0) == ord(1) && !list[1].code.empty() && list[1].code[0] == 'z')))
        std::swap(list[0], list[1]);

    std::string text(trim_right(lattice_part));
    for (std::size_t i = 0; i < m; ++i) {
        const Entry &e = list[i];
        text += ' ';
        text += int_text(e.order);
        const char ax = e.code.empty() ? ' ' : e.code[0];
        const int a = iabs(e.order);
        bool write = false;
        if (i == 0) {
            write = ax != 'z';
        } else if (i == 1) {
            if (a == 2) {
                const int a0 = iabs(list[0].order);
                write = a0 != 1 && !(ax == 'x' && (a0 == 2 || a0 == 4)) &&
                        !(ax == '\'' && (a0 == 3 || a0 == 6));
            } else {
                write = a != 1;
            }
        } else if (i == 2) {
            write = a != 1 && a != 3;
        }
        if (write && ax != ' ')
            text += ax;
        text += trim_right(e.trans);
    }
    return text;
}

// The symbol of the group seen from an origin shifted by v (twelfths, as the symbol writes
// it; the operators are held in 24ths); leftover tells a
// translation that no letter could write, overflow a fifth entry.
std::string compose_symbol(const Space_Group_Type &SpaceGroup, const T24 &v, bool &leftover,
                           bool &overflow) {
    leftover = overflow = false;
    const char letter = SpaceGroup.Lattice_Letter;
    std::string lattice_part;
    if (SpaceGroup.Centre_Kind == 0 || SpaceGroup.Centre_Kind == 1)
        lattice_part = std::string(1, letter);
    else if (SpaceGroup.Centre_Kind == 2)
        lattice_part = std::string("-") + letter;
    std::vector<Entry> list;
    T24 tinv{0, 0, 0};
    if (SpaceGroup.Centre_Kind == 0) {
        // the inversion's translation is 2c brought into the cell before it is written
        for (int i = 0; i < 3; ++i)
            tinv[i] = mod24(nint(48.0f * SpaceGroup.Centre_Coords[i]));
        for (int i = 0; i < 3; ++i)
            tinv[i] = mod24(tinv[i] - 4 * v[i]);
        T24 s = shorten(tinv, letter);
        Entry e{-1, "z", ""};
        add_letters(s, e.trans);
        leftover = leftover || s != T24{0, 0, 0};
        list.push_back(e);
    }

    // The reduced set; in a centric group each improper operator is replaced by its proper
    // partner, so that the symbol carries proper rotations and the centre alone.
    struct Kept {
        Rot3 R;
        T24 t;
    };
    std::vector<Kept> ops;
    const int nred = std::min<int>(SpaceGroup.Num_Reduced_Ops, SpaceGroup.SymOp.size());
    for (int i = 0; i < nred; ++i) {
        Rot3 R = SpaceGroup.SymOp[i].Rot;
        T24 t{};
        for (int k = 0; k < 3; ++k)
            t[k] = mod24(nint(24.0f * SpaceGroup.SymOp[i].Tr[k]) +
                         2 * (R[k][0] * v[0] + R[k][1] * v[1] + R[k][2] * v[2] - v[k]));
        if (SpaceGroup.Centre_Kind != 1 && determ(R) < 0) {
            R = negate(R);
            for (int k = 0; k < 3; ++k)
                t[k] = mod24(tinv[k] - t[k]);
        }
        bool basis = false;
        for (const Basis &b : Hall_Basis_Rotations)
            basis = basis || R == b.rot || R == negate(b.rot);
        if (basis)
            ops.push_back({R, t});
    }
    const int N = static_cast<int>(ops.size());
    int next = 0;
    for (int j = 6; j >= 1; --j)
        for (int i = next; i < N; ++i)
            if (iabs(axes_rotation(ops[i].R)) == j)
                std::swap(ops[i], ops[next++]);
    if (N == 0)
        list.push_back({1, "z", ""});
    std::array<int, 7> cnt{};
    for (const Kept &k : ops)
        ++cnt[std::min(iabs(axes_rotation(k.R)), 6)];
    if (cnt[6] > 0)
        cnt[3] = 0;

    // With a three-fold along a+b+c only one face-diagonal two-fold is needed: the one
    // along a-b when there is one.
    bool star = false;
    std::string diag_choice;
    auto code_of = [](const Rot3 &R, int o) -> std::string {
        const Rot3 p = o > 0 ? R : negate(R);
        for (const Basis &b : Hall_Basis_Rotations)
            if (b.order == iabs(o) && b.rot == p)
                return std::string(b.code);
        return "";
    };
    for (const Kept &k : ops) {
        const int o = axes_rotation(k.R);
        if (iabs(o) == 3 && code_of(k.R, o) == "*")
            star = true;
    }
    if (star)
        for (const Kept &k : ops) {
            const int o = axes_rotation(k.R);
            const std::string c = code_of(k.R, o);
            if (iabs(o) == 2 && (c == "'z" || (diag_choice.empty() && c == "\"z")))
                diag_choice = c;
        }

    for (const Kept &k : ops) {
        const int o = axes_rotation(k.R);
        const int ao = iabs(o);
        if (ao > 6 || cnt[ao] == 0)
            continue;
        const std::string code = code_of(k.R, o);
        T24 s = shorten(k.t, letter);
        std::string text;
        if ((ao == 3 || ao == 6) && (code == "x" || code == "y" || code == "z")) {
            const int ax = code[0] - 'x';
            const int a1 = (ax + 1) % 3, a2 = (ax + 2) % 3;
            if (s[a1] == 0 && s[a2] == 0) {
                int digit = 0;
                if (ao == 3)
                    digit = s[ax] == 8 ? 1 : s[ax] == 16 ? 2 : 0;
                else
                    digit = s[ax] == 4 ? 1 : s[ax] == 8 ? 2 : s[ax] == 16 ? 4 : s[ax] == 20 ? 5 : 0;
                if (digit) {
                    text = int_text(digit);
                    s[ax] = 0;
                }
            }
        }
        add_letters(s, text);
        const bool rest = s != T24{0, 0, 0};
        bool both = false;
        const bool take = rule_takes(N, cnt, ao, code, star, diag_choice, both);
        if (!take || code.empty())
            continue;
        if (N != 1 && list.size() >= 4) {
            overflow = true;
            return "";
        }
        leftover = leftover || rest;
        list.push_back({o, both ? code : code.substr(0, 1), text});
    }

    return compose_text(lattice_part, list);
}

} // namespace

void get_hallsymb_from_gener(Space_Group_Type &SpaceGroup, std::string *Hall_Text) {
    bool leftover = false, overflow = false;
    std::string text = compose_symbol(SpaceGroup, {0, 0, 0}, leftover, overflow);
    if (overflow) {
        set_error(" Error in generators");
        return;
    }
    // Translations that no letter writes (screws and glides off the origin of the
    // symbol) need the change of basis that moves the origin.
    for (int r = 1; leftover && r <= 18; ++r)
        for (int a = -6; a <= 6 && leftover; ++a)
            for (int b = -6; b <= 6 && leftover; ++b)
                for (int c = -6; c <= 6 && leftover; ++c) {
                    if (std::abs(a) + std::abs(b) + std::abs(c) != r)
                        continue;
                    bool left = false, over = false;
                    const std::string t = compose_symbol(SpaceGroup, {a, b, c}, left, over);
                    if (left || over)
                        continue;
                    const std::string cand =
                        t + " (" + int_text(a) + " " + int_text(b) + " " + int_text(c) + ")";
                    if (hall_symbol_gives(cand, SpaceGroup)) {
                        text = cand;
                        leftover = false;
                    }
                }
    text = text.substr(0, 20);
    // The symbol keeps only the operators a Hall symbol can write: one of a group in a
    // basis no symbol writes (a centred group in its primitive cell) names a smaller group,
    // and its table row would give the wrong number, Laue class and point group.
    const tab::Spgr_Info_Type *row = tab::find_spgr_info_hall(text);
    if (row && !hall_symbol_gives(row->Hall_Symbol, SpaceGroup))
        row = nullptr;
    int match = row ? static_cast<int>(row - tab::Spgr_Info.data()) : -1;
    if (row)
        text = trim_right(row->Hall_Symbol); // the table's case
    // The same operators can be written by more than one symbol (translations equal modulo
    // the centring, an inversion written apart): a table symbol of the same lattice that
    // gives the same operators names the same setting.
    const auto tokens = [](std::string_view h) {
        std::vector<std::string> t;
        std::size_t p = 0;
        h = trim(h);
        while (p < h.size()) {
            const std::size_t q = std::min(h.find(' ', p), h.size());
            if (q > p)
                t.emplace_back(h.substr(p, q - p));
            p = q + 1;
        }
        return t;
    };
    const std::vector<std::string> mine = tokens(text);
    for (std::size_t k = 0; k < tab::Spgr_Info.size() && match < 0 && !mine.empty(); ++k) {
        const std::vector<std::string> theirs = tokens(tab::Spgr_Info[k].Hall_Symbol);
        if (theirs[0].back() == mine[0].back() &&
            hall_symbol_gives(tab::Spgr_Info[k].Hall_Symbol, SpaceGroup)) {
            match = static_cast<int>(k);
            text = trim_right(tab::Spgr_Info[k].Hall_Symbol);
        }
    }
    if (text.empty() || text[0] != '-')
        text = (" " + text).substr(0, 20);
    // Sixteen characters of the symbol itself: the leading blank of an acentric symbol cut
    // the last of the two 16-character ones ("P 32 2c (0 0 -1)"), which no reader then took.
    SpaceGroup.Hall_Symbol =
        trim_right(std::string_view(text).substr(0, text.starts_with(' ') ? 17 : 16));
    if (match >= 0) {
        const tab::Spgr_Info_Type &e = tab::Spgr_Info[match];
        SpaceGroup.Number = e.IT_Num;
        SpaceGroup.HM_Symbol = trim_right(e.HM_Symbol.substr(0, 12));
        get_laue_str(e.Laue_Num, SpaceGroup.Laue_Class);
        get_pointgroup_str(e.PG_Num, SpaceGroup.Point_Group);
        SpaceGroup.Setting_Choice = trim_right(e.Setting_Info.substr(0, 5));
        for (int i = 0; i < 3; ++i) {
            SpaceGroup.Asym_Unit[i][0] = static_cast<float>(e.Asu_Box[i]) / 24.0f;
            SpaceGroup.Asym_Unit[i][1] = static_cast<float>(e.Asu_Box[i + 3]) / 24.0f;
        }
    } else {
        SpaceGroup.HM_Symbol = "Unknown";
        SpaceGroup.Setting_Choice = "User-";
    }
    if (Hall_Text)
        *Hall_Text = trim_right(text);
}

} // namespace lkrn_crystallographic_symmetry
