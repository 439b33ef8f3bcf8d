// Shubnikov symbols with primes: time reversal of every operator, against spglib.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "tests/library/magnetic_symmetry/magnetic_spglib_fixture.h"

namespace ms = lkrn_magnetic_symmetry;

namespace {

ms::Shubnikov_Group_Type decode(const std::string &symbol) {
    ms::Init_Err_MagSym();
    ms::Shubnikov_Group_Type g;
    ms::Magnetic_Symmetry_K_Type k;
    k.NumOps = 5;
    ms::Set_Shubnikov_Group(symbol, g, k);
    EXPECT_EQ(k.NumOps, 0); // the record is reset
    return g;
}

// Sign of spglib's operator with the same rotation and translation (modulo lattice
// translations of the primitive lattice).
int spglib_sign(int uni, const lkrn_crystallographic_symmetry::Symmetry_Operator_Type &op) {
    for (const auto &grp : magnetic_test::spglib_groups()) {
        if (grp.uni != uni)
            continue;
        for (const auto &o : grp.ops) {
            if (!(o.R == op.Rot))
                continue;
            bool same = true;
            for (int j = 0; j < 3; ++j) {
                const float d = op.Tr[j] - o.t12[j] / 12.0f;
                same = same && std::abs(d - std::round(d)) < 1e-4f;
            }
            if (same)
                return o.sign;
        }
    }
    return 0;
}

} // namespace

TEST(ShubnikovGroup, PnmaFamilyMatchesSpglib) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"P n m a", 539},   {"P n' m a", 541},  {"P n m' a", 542},  {"P n m a'", 543},
        {"P n' m' a", 544}, {"P n m' a'", 545}, {"P n' m a'", 546}, {"P n' m' a'", 547}};
    for (const auto &[symbol, uni] : cases) {
        const auto g = decode(symbol);
        ASSERT_FALSE(ms::ERR_MagSym) << symbol << ms::ERR_MagSym_Mess;
        ASSERT_EQ(g.Group.Multiplicity, 8) << symbol;
        for (int w = 0; w < 8; ++w)
            EXPECT_EQ(g.Time_Inversion[w], spglib_sign(uni, g.Group.SymOp[w]))
                << symbol << " operator " << g.Group.SymopSymb[w];
        for (int w = 8; w < 192; ++w)
            ASSERT_EQ(g.Time_Inversion[w], 1);
    }
    // Pn'ma': 2-fold screws along x and z, the n and the a glides.
    const auto g = decode("P n' m a'");
    std::vector<std::string> primed;
    for (int w = 0; w < 8; ++w)
        if (g.Time_Inversion[w] == -1)
            primed.push_back(g.Group.SymopSymb[w]);
    EXPECT_EQ(primed, (std::vector<std::string>{"x+1/2,-y+1/2,-z+1/2", "-x+1/2,-y,z+1/2",
                                                "-x+1/2,y+1/2,z+1/2", "x+1/2,y,-z+1/2"}));
    EXPECT_EQ(g.Symbol, "P n' m a'");
}

TEST(ShubnikovGroup, InversionAndCase) {
    const auto g = decode("P -1'");
    EXPECT_EQ(g.Group.Multiplicity, 2);
    EXPECT_EQ(g.Time_Inversion[0], 1);
    EXPECT_EQ(g.Time_Inversion[1], -1); // the operator after the reduced set
    // Letters after the lattice letter are lower-cased: M' is m'.
    const auto m = decode("P n M' a");
    EXPECT_EQ(m.Symbol, "P n m' a");
    for (int w = 0; w < 8; ++w)
        EXPECT_EQ(m.Time_Inversion[w], spglib_sign(542, m.Group.SymOp[w]));
    // No primes: all +1; a tetragonal symbol with a primed fourfold axis.
    const auto p = decode("P 4/m m m");
    for (int w = 0; w < 192; ++w)
        ASSERT_EQ(p.Time_Inversion[w], 1);
    const auto t = decode("P 4'/m m m'");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    int n = 0;
    for (int w = 0; w < t.Group.Multiplicity; ++w)
        n += t.Time_Inversion[w] == -1;
    EXPECT_EQ(n, 8);                    // a subgroup of index 2 keeps its sign
    EXPECT_EQ(t.Time_Inversion[1], -1); // 4+
    EXPECT_EQ(t.Time_Inversion[2], 1);  // 2 along z
}

TEST(ShubnikovGroup, ContradictorySignsAreRefused) {
    const auto g = decode("P 2' 2 2");
    EXPECT_TRUE(ms::ERR_MagSym);
    EXPECT_EQ(ms::ERR_MagSym_Mess,
              " Contradictory time reversals in the Shubnikov symbol: P 2' 2 2");
    for (int w = 0; w < 192; ++w)
        ASSERT_EQ(g.Time_Inversion[w], 1);
}

// Across the crystal systems: the signs form a homomorphism of the group onto {+1, -1} and a
// symbol with a prime primes exactly half of the operators.
TEST(ShubnikovGroup, SignsAreAHomomorphism) {
    for (const std::string symbol :
         {"P 21/c'", "C 2'/m", "P 4' 2 2'", "I 4/m' m m", "P 4'/n b' m", "R -3' m", "R -3 m'",
          "P 6'/m m' m", "P 6/m' m m", "P 63'/m' c m'", "P -6' m' 2", "F m' -3' m", "P m -3 m'",
          "I a' -3' d", "P 41' 3 2'", "F d -3 m'"}) {
        const auto g = decode(symbol);
        ASSERT_FALSE(ms::ERR_MagSym) << symbol << ms::ERR_MagSym_Mess;
        const auto &G = g.Group;
        ASSERT_GT(G.Multiplicity, 1) << symbol;
        int primed = 0;
        for (int a = 0; a < G.Multiplicity; ++a) {
            primed += g.Time_Inversion[a] == -1;
            for (int b = 0; b < G.Multiplicity; ++b) {
                const auto p =
                    lkrn_crystallographic_symmetry::product_symop(G.SymOp[a], G.SymOp[b]);
                int c = -1;
                for (int k = 0; k < G.Multiplicity && c < 0; ++k) {
                    bool same = G.SymOp[k].Rot == p.Rot;
                    for (int j = 0; j < 3 && same; ++j) {
                        const float d = p.Tr[j] - G.SymOp[k].Tr[j];
                        same = std::abs(d - std::round(d)) < 1e-4f;
                    }
                    if (same)
                        c = k;
                }
                ASSERT_GE(c, 0) << symbol;
                ASSERT_EQ(g.Time_Inversion[c], g.Time_Inversion[a] * g.Time_Inversion[b])
                    << symbol << ": " << G.SymopSymb[a] << " . " << G.SymopSymb[b];
            }
        }
        EXPECT_EQ(2 * primed, G.Multiplicity) << symbol;
    }
}

// The axis of a field is found by its direction: in P 4' 2' 2 the twofold axes along a are
// primed and those along [110] are not ("2 x,0,0" and "2 x,x,0" both hold an x).
TEST(ShubnikovGroup, TwofoldAxesByDirection) {
    const auto g = decode("P 4' 2' 2");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    std::map<std::string, int> sign;
    for (int w = 0; w < g.Group.Multiplicity; ++w)
        sign[g.Group.SymopSymb[w]] = g.Time_Inversion[w];
    EXPECT_EQ(sign["-y,x,z"], -1);  // 4+
    EXPECT_EQ(sign["-x,-y,z"], 1);  // 2 along c
    EXPECT_EQ(sign["x,-y,-z"], -1); // 2 along a
    EXPECT_EQ(sign["-x,y,-z"], -1); // 2 along b
    EXPECT_EQ(sign["y,x,-z"], 1);   // 2 along [110]
    EXPECT_EQ(sign["-y,-x,-z"], 1); // 2 along [1-10]
    // Trigonal groups (hexagonal axes): R -3 m' primes the mirrors and the twofold axes.
    const auto r = decode("R -3 m'");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    std::map<std::string, int> rs;
    for (int w = 0; w < r.Group.Multiplicity; ++w)
        rs[r.Group.SymopSymb[w]] = r.Time_Inversion[w];
    EXPECT_EQ(rs["-y,x-y,z"], 1);   // 3+
    EXPECT_EQ(rs["-x,-y,-z"], 1);   // -1
    EXPECT_EQ(rs["-y,-x,z"], -1);   // m
    EXPECT_EQ(rs["x-y,-y,-z"], -1); // 2 along a
}
