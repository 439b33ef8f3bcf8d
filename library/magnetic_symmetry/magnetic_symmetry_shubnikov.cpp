// Shubnikov groups from symbols with primes.
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;

bool contains(std::string_view s, std::string_view key) {
    return s.find(key) != std::string_view::npos;
}

// One generator of the symbol: its text (4 characters, blank-padded), its direction field
// and whether it carries a prime.
struct Generator {
    std::string g;
    int cls = 1;
    bool primed = false;
    bool matched = false;
};

using Dir = std::array<int, 3>;

// The axis of a twofold rotation, or the normal of a plane (the axis of -R): a lattice
// direction with coprime components, the first non-zero one positive. Zero when the
// operator is neither.
Dir twofold_direction(const Rot3 &R, bool plane) {
    const int det = R(0, 0) * (R(1, 1) * R(2, 2) - R(1, 2) * R(2, 1)) -
                    R(0, 1) * (R(1, 0) * R(2, 2) - R(1, 2) * R(2, 0)) +
                    R(0, 2) * (R(1, 0) * R(2, 1) - R(1, 1) * R(2, 0));
    if (det != (plane ? -1 : 1))
        return {};
    Rot3 P{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            P(i, j) = plane ? -R(i, j) : R(i, j);
    // An involution other than the identity: P P = I, trace -1.
    if (P(0, 0) + P(1, 1) + P(2, 2) != -1)
        return {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int v = 0;
            for (int k = 0; k < 3; ++k)
                v += P(i, k) * P(k, j);
            if (v != (i == j ? 1 : 0))
                return {};
        }
    // Columns of P + I lie along the axis.
    for (int j = 0; j < 3; ++j) {
        Dir d{P(0, j) + (j == 0), P(1, j) + (j == 1), P(2, j) + (j == 2)};
        if (d == Dir{})
            continue;
        int g = 0;
        for (int v : d)
            g = std::gcd(g, std::abs(v));
        int sign = 0;
        for (int v : d)
            if (sign == 0 && v != 0)
                sign = v > 0 ? 1 : -1;
        for (int &v : d)
            v = sign * v / g;
        return d;
    }
    return {};
}

// The lattice directions of direction field c (1..3) of a symbol of the system key.
std::vector<Dir> field_directions(std::string_view key, int c) {
    if (key == "Orth")
        return {c == 1 ? Dir{1, 0, 0} : c == 2 ? Dir{0, 1, 0} : Dir{0, 0, 1}};
    if (key == "Tetr") {
        if (c == 1)
            return {{0, 0, 1}};
        if (c == 2)
            return {{1, 0, 0}, {0, 1, 0}};
        return {{1, 1, 0}, {1, -1, 0}};
    }
    if (key == "Hexa" || key == "Trig" || key == "Rhom") {
        if (c == 1)
            return {{0, 0, 1}};
        if (c == 2)
            return {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        return {{1, -1, 0}, {1, 2, 0}, {2, 1, 0}};
    }
    if (key == "Cubi") {
        if (c == 1)
            return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        if (c == 2)
            return {{1, 1, 1}, {1, -1, -1}, {1, -1, 1}, {1, 1, -1}};
        return {{1, 1, 0}, {1, -1, 0}, {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1}};
    }
    return {};
}

// Whether operator Op, of symmetry-element symbol S, is the element of generator l.
bool matches(std::string_view key, const Generator &l, std::string_view S, const Rot3 &R) {
    const std::string &g = l.g;
    const char g1 = g[0];
    const std::string s1(1, g1);
    auto one_of = [&](std::initializer_list<std::string_view> list) {
        for (std::string_view x : list)
            if (g == x)
                return true;
        return false;
    };
    if (g1 == '-') {
        if (!contains(S, g.substr(0, 2) + "+"))
            return false;
        return key != "Cubi" || contains(S, "x,x,x");
    }
    const bool axis2 = one_of({"2   ", "21  "});
    const bool plane = one_of({"m   ", "a   ", "b   ", "c   ", "d   ", "n   ", "e   "});
    if (key == "Mono")
        return contains(S, s1);
    // Twofold axes and planes by the direction of the element: the texts of the element
    // symbols do not tell [100] from [110] ("2 x,0,0" and "2 x,x,0" both hold an x).
    if (axis2 || plane) {
        if (S.empty() || S[0] != g1)
            return false;
        const Dir d = twofold_direction(R, plane);
        for (const Dir &f : field_directions(key, l.cls))
            if (d == f)
                return true;
        return false;
    }
    if (one_of({"4   ", "41  ", "42  ", "43  "})) {
        if (key == "Tetr")
            return contains(S, s1 + "+");
        if (key == "Cubi")
            return contains(S, s1 + "+") && contains(S, "z");
        return false;
    }
    if ((key == "Rhom" || key == "Trig") && one_of({"3   ", "31  ", "32  "}))
        return contains(S, s1 + "+");
    if (key == "Hexa" &&
        one_of({"3   ", "31  ", "32  ", "6   ", "61  ", "62  ", "63  ", "64  ", "65  "}))
        return contains(S, s1 + "+");
    if (key == "Cubi" && g == "3   ")
        return contains(S, "3+") && contains(S, "x,x,x");
    return false;
}

Rot3 product(const Rot3 &a, const Rot3 &b) {
    Rot3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
    return c;
}

// The operator of the list equal to (R, t) modulo integer translations, or -1.
int find_operator(const Space_Group_Type &G, const Rot3 &R, const Vec3f &t) {
    for (int i = 0; i < G.Multiplicity && i < static_cast<int>(G.SymOp.size()); ++i) {
        if (!(G.SymOp[i].Rot == R))
            continue;
        bool same = true;
        for (int j = 0; j < 3; ++j) {
            const float d = t[j] - G.SymOp[i].Tr[j];
            same = same && std::abs(d - std::round(d)) < 1.0e-4f;
        }
        if (same)
            return i;
    }
    return -1;
}

// Gives every operator generated by the signed generators the product of the signs it is
// built from; false when two products of one operator carry different signs.
bool propagate(const Space_Group_Type &G, const std::vector<std::pair<int, int>> &gens,
               std::vector<int> &sign) {
    const int n = G.Multiplicity;
    sign.assign(static_cast<std::size_t>(n), 0);
    if (n == 0)
        return true;
    sign[0] = 1;
    std::vector<int> known = {0};
    for (const auto &[i, s] : gens) {
        if (sign[i] != 0 && sign[i] != s)
            return false;
        if (sign[i] == 0) {
            sign[i] = s;
            known.push_back(i);
        }
    }
    for (std::size_t k = 0; k < known.size(); ++k) {
        const auto &a = G.SymOp[known[k]];
        for (const auto &[gi, gs] : gens) {
            const auto &b = G.SymOp[gi];
            const Rot3 R = product(a.Rot, b.Rot);
            Vec3f t{};
            for (int r = 0; r < 3; ++r)
                t[r] = a.Tr[r] + static_cast<float>(a.Rot(r, 0)) * b.Tr[0] +
                       static_cast<float>(a.Rot(r, 1)) * b.Tr[1] +
                       static_cast<float>(a.Rot(r, 2)) * b.Tr[2];
            const int j = find_operator(G, R, t);
            if (j < 0)
                continue;
            const int s = sign[known[k]] * gs;
            if (sign[j] == 0) {
                sign[j] = s;
                known.push_back(j);
            } else if (sign[j] != s) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void Set_Shubnikov_Group(std::string_view Symbol, Shubnikov_Group_Type &Shub_Group,
                         Magnetic_Symmetry_K_Type &Mag_Struct) {
    Shub_Group = Shubnikov_Group_Type{};
    std::string sym = lkrn_text::fit(lkrn_text::trim_left(Symbol), 30);
    if (const std::size_t b = sym.find(' '); b != std::string::npos)
        for (std::size_t i = b; i < sym.size(); ++i)
            sym[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(sym[i])));
    Shub_Group.Symbol = std::string(lkrn_text::trim_right(sym));

    // The generators of the direction fields, primed or not: "4'/m" gives 4' and m.
    std::vector<Generator> gens;
    std::string unprimed;
    {
        const std::string s = Shub_Group.Symbol;
        int field = 0;
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && s[i] == ' ')
                ++i;
            std::size_t j = i;
            while (j < s.size() && s[j] != ' ')
                ++j;
            if (j == i)
                break;
            const std::string word = s.substr(i, j - i);
            if (field >= 1 && field <= 3) {
                std::size_t p = 0;
                while (p <= word.size()) {
                    const std::size_t q = std::min(word.find('/', p), word.size());
                    std::string part = word.substr(p, q - p);
                    Generator gen;
                    gen.primed = part.find('\'') != std::string::npos;
                    std::erase(part, '\'');
                    gen.g = lkrn_text::fit(part, 4);
                    gen.cls = field;
                    if (!part.empty())
                        gens.push_back(gen);
                    p = q + 1;
                }
            }
            ++field;
            i = j;
        }
        for (char ch : s)
            if (ch != '\'')
                unprimed += ch;
        // A lattice part longer than one letter keeps its letter only.
        const std::size_t b = unprimed.find(' ');
        if (b != std::string::npos && b >= 2)
            unprimed = unprimed.substr(0, 1) + unprimed.substr(b);
    }

    Space_Group_Type &G = Shub_Group.Group;
    cs::Set_SpaceGroup(unprimed, G);
    Shub_Group.Time_Inversion.fill(1);
    const std::string key = G.Crystal_System.substr(0, 4);

    // Each generator names the first operator of its element; the -1 generator the inversion
    // that follows the reduced set.
    std::vector<std::pair<int, int>> signed_ops;
    for (Generator &l : gens) {
        if (lkrn_text::trim(l.g) == "-1" && G.Num_Reduced_Ops < G.Multiplicity) {
            l.matched = true;
            signed_ops.emplace_back(G.Num_Reduced_Ops, l.primed ? -1 : 1);
        }
    }
    for (int w = 1; w < G.Multiplicity && w < static_cast<int>(G.SymopSymb.size()); ++w) {
        bool open = false;
        for (const Generator &l : gens)
            open = open || !l.matched;
        if (!open)
            break;
        const std::string S = cs::symmetry_symbol_xyz(G.SymopSymb[w]);
        for (Generator &l : gens) {
            if (l.matched || !matches(key, l, S, G.SymOp[w].Rot))
                continue;
            l.matched = true;
            signed_ops.emplace_back(w, l.primed ? -1 : 1);
            break;
        }
    }
    // The centring translations carry no time reversal.
    const Rot3 one{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int w = 1; w < G.Multiplicity && w < static_cast<int>(G.SymOp.size()); ++w)
        if (G.SymOp[w].Rot == one)
            signed_ops.emplace_back(w, 1);

    std::vector<int> sign;
    if (!propagate(G, signed_ops, sign)) {
        detail::set_error(" Contradictory time reversals in the Shubnikov symbol: " +
                          Shub_Group.Symbol);
    } else {
        for (int w = 0; w < static_cast<int>(sign.size()) && w < 192; ++w)
            if (sign[w] != 0)
                Shub_Group.Time_Inversion[w] = sign[w];
    }
    Init_Magnetic_Symmetry_K(Mag_Struct);
}

} // namespace lkrn_magnetic_symmetry
