// The symbolic Fourier coefficients: the common factor of the component texts, the merge of
// real and imaginary parts and the phase form, and the sublattice lines of the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/tools/orbisect/orbisect_run_support.h"
#include "tools/orbisect/orbisect.h"

namespace ob = lkrn_orbisect;

TEST(OrbisectTexts, CommonFactorOfTheComponents) {
    struct Case {
        const char *x, *y, *z, *want;
    };
    const std::array<Case, 6> cases = {{
        {" u", " v", "0", "( u, v,0)"},
        {" r0.u", "-r0.v", "0", "r0.(u,-v,0)"},
        {" r0.u+r0.w", " r0.v", "-r0.u", "r0.(u+w,v,-u)"},
        // A term without the constant: nothing is factored.
        {" r0.u+v", " r0.v", "0", "( r0.u+v, r0.v,0)"},
        // Eight terms: every one is checked, the last lacks r0.
        {" r0.u-r0.v+r0.w-r0.p+r0.q-r0.r+r0.a-b", "0", "0",
         "( r0.u-r0.v+r0.w-r0.p+r0.q-r0.r+r0.a-b,0,0)"},
        {" r0.u-r0.v+r0.w-r0.p+r0.q-r0.r+r0.a-r0.b", "0", "0", "r0.(u-v+w-p+q-r+a-b,0,0)"},
    }};
    for (const Case &c : cases)
        EXPECT_EQ(ob::Factor_Common_Symbol(c.x, c.y, c.z), c.want) << c.x;
}

TEST(OrbisectTexts, MergedAndPhaseForms) {
    // r0 = 0.8, r1 = 0.6: atan2(0.6, 0.8) / 2 pi = 0.1024164 turns.
    const std::vector<float> constants = {0.8f, 0.6f};
    struct Case {
        const char *combined, *want;
    };
    const std::array<Case, 5> cases = {{
        {"Sk(1):r0.(u,v,0)+ir1.(u,v,0)",
         "Sk(1): (r0+i.r1).(u,v,0) = (u,v,0) . exp{ 2.pi.i. 0.1024164}"},
        {"Sk(2):r0.(u,v,0)+ir1.(-u,-v,0)",
         "Sk(2): (r0-i.r1).(u,v,0) = (u,v,0) . exp{-2.pi.i. 0.1024164}"},
        {"Sk(3):i(u,v,0)", "Sk(3): i.(u,v,0)"},
        {"Sk(4):(u,v,0)", "Sk(4): (u,v,0)"},
        // No basis function: the line ends at the colon.
        {"Sk(5):", "Sk(5):"},
    }};
    for (const Case &c : cases)
        EXPECT_EQ(ob::Rewrite_Combined_Line(c.combined, constants), c.want) << c.combined;
}

TEST(OrbisectTexts, TextPositions) {
    std::vector<int> pos = {99};
    int n = -1;
    ob::Substring_Positions("r0.u+r0.v-aaa", " r0 ", n, pos);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(pos, (std::vector<int>{1, 6}));
    ob::Substring_Positions("aaaa", "aa", n, pos);
    EXPECT_EQ(pos, (std::vector<int>{1, 2, 3}));
    ob::Sign_Positions("-u+v-w  - ", n, pos);
    EXPECT_EQ(pos, (std::vector<int>{1, 3, 5, 9}));
    ob::Char_Positions("a.b.c.", '.', n, pos, 4);
    EXPECT_EQ(pos, (std::vector<int>{2, 4}));
    ob::Char_Positions("a.b.c.", '.', n, pos, 0);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(pos.empty());
}

TEST(OrbisectTexts, SixSublatticesTakeTwoLines) {
    // A given site of six positions: the general position of P 6 (a position a period from
    // another would be the same atom, and is refused).
    lkrn_test::Scratch_Dir dir;
    const auto r = orbisect_test::run_orbisect(
        "SPGR P 6\nBASIR AXIAL\nKVEC 0 0 0\nSUBL Mn 6\nMn_1 0.1 0.3 0.2\nMn_2 -0.1 -0.3 0.2\n"
        "Mn_3 -0.3 -0.2 0.2\nMn_4 0.3 0.2 0.2\nMn_5 0.2 -0.1 0.2\nMn_6 -0.2 0.1 0.2\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.obr.find("\n BsV( 1, 1: 4):Re "), std::string::npos) << r.obr;
    EXPECT_NE(r.obr.find("\n BsV( 1, 5: 6):Re "), std::string::npos);
    EXPECT_NE(r.obr.find("\n              Atoms:      Mn_5              Mn_6    "),
              std::string::npos);
    EXPECT_NE(r.ks.find("\n     6     1     1    -1"), std::string::npos);
}

// The table of coset representatives: each element stands left in columns 10 to 49 and its
// position starts in column 50, under "Eqv. Positions", apart from the element's text. Rows
// of P n m a as by hand (a mirror x,-y-1/2,z lies at y = -1/4), and every row of hexagonal,
// rhombohedral and cubic groups, whose elements are long.
TEST(OrbisectTexts, CosetTableKeepsElementAndPositionApart) {
    lkrn_test::Scratch_Dir dir;
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"P n m a",
         {" (  2)   2 (0,0,1/2) 1/4,0,z                     -x+1/2,-y,z+1/2",
          " (  5)   -1 0,0,0                                -x,-y,-z",
          " (  7)   m x,-1/4,z                              x,-y-1/2,z"}},
        {"P 63/m m c", {}},
        {"R -3 c", {}},
        {"I a -3 d", {}},
    };
    for (const auto &[group, rows] : groups) {
        SCOPED_TRACE(group);
        const auto out = orbisect_test::run_orbisect(
            "TITLE cosets\nSPGR " + group + "\nKVEC 0 0 0 GM\nATOM A Fe 0.125 0.125 0.125\n");
        ASSERT_EQ(out.status, 0) << out.screen;
        for (const std::string &row : rows)
            EXPECT_TRUE(out.has(row)) << row;
        const std::vector<std::string> lines = out.obr_lines();
        std::size_t at = 0;
        while (at < lines.size() && lines[at].find("TRANSLATIONAL COSET") == std::string::npos)
            ++at;
        ASSERT_LT(at + 4, lines.size());
        EXPECT_EQ(lines[at + 2].find("Eqv. Positions"), 49u);
        int count = 0;
        for (std::size_t i = at + 4; i < lines.size() && !lines[i].empty(); ++i, ++count) {
            const std::string &l = lines[i];
            ASSERT_GT(l.size(), 50u) << l;
            EXPECT_NE(l[9], ' ') << l;
            EXPECT_EQ(l[48], ' ') << l;
            const std::string position = l.substr(49);
            EXPECT_EQ(position.find(' '), std::string::npos) << l;
            EXPECT_EQ(std::count(position.begin(), position.end(), ','), 2) << l;
        }
        EXPECT_GT(count, 1);
    }
}
