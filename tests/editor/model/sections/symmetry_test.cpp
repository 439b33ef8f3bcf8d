#include "editor/model/sections/symmetry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Symmetry_Test = lkrn_test::Small_Model_Test;

// The Laue classes' entries of the dialog's 14-entry list, m-3m the last.
TEST_F(Symmetry_Test, LaueEntries) {
    const struct {
        const char *laue;
        int entry;
    } cases[] = {{"-1", 1}, {"2/m", 2}, {"mmm", 3}, {"4/m", 4}, {"4/mmm", 5}, {"m-3m", 14}};
    for (const auto &c : cases)
        EXPECT_EQ(v::Symmetry_Laue_Entry(c.laue), c.entry) << c.laue;
}

// From the symbol: the reduced operators of P n m a (four, centric, Laue mmm).
TEST_F(Symmetry_Test, GeneratedFromTheSymbol) {
    v::Symmetry_Entries e;
    e.symbol = " P n m a";
    ASSERT_TRUE(v::Store_Symmetry(1, 0, e));
    const auto &s = t::Phase_Symmetry(1);
    EXPECT_EQ(t::Phase_Header(1).Isy, 0);
    EXPECT_EQ(s.Spg_Symbol, "P n m a");
    EXPECT_EQ(s.Nsym, 4);
    EXPECT_EQ(s.Cen, 2);
    EXPECT_EQ(s.Laue, 3);
}

// What symbols generate (International Tables, Vol. A): the multiplicity of the general
// position, the operators without the inversion and the lattice translations, the Laue class.
TEST_F(Symmetry_Test, OperatorsGeneratedBySymbols) {
    const struct {
        const char *symbol;
        int laue, centring, multiplicity, reduced;
    } cases[] = {
        {"P n m a", 3, 2, 8, 4},       {"P 21 21 21", 3, 1, 4, 4},   {"P 21/c", 2, 2, 4, 2},
        {"P 63/m m c", 12, 2, 24, 12}, {"F d -3 m", 14, 2, 192, 24}, {"I 4/m", 4, 2, 16, 4},
    };
    for (const auto &c : cases) {
        const v::Generated_Symmetry g = v::Generate_Symmetry(c.symbol);
        EXPECT_EQ(g.laue, c.laue) << c.symbol;
        EXPECT_EQ(g.centring, c.centring) << c.symbol;
        EXPECT_EQ(g.multiplicity, c.multiplicity) << c.symbol;
        EXPECT_EQ(g.reduced, c.reduced) << c.symbol;
        ASSERT_EQ(static_cast<int>(g.operators.size()), c.reduced) << c.symbol;
    }
}

// The signs of a magnetic phase as boxes: one per operator shown, the inversion's after
// them when the group is not centric, the model's last sign at most.
TEST_F(Symmetry_Test, TimeReversalAsBoxes) {
    auto &s = t::Phase_Symmetry(1);
    EXPECT_FALSE(v::Carries_Time_Reversal(1, 10));
    s.Mag_Flag = 1;
    for (int j : {10, 15})
        EXPECT_TRUE(v::Carries_Time_Reversal(1, j)) << j;
    for (int j : {0, 1, 2})
        EXPECT_FALSE(v::Carries_Time_Reversal(1, j)) << j;
    s.TR.fill(1);
    s.TR[1] = -1;
    s.TR[4] = -1;
    s.Cen = 2;
    v::Time_Reversal tr = v::Load_Time_Reversal(1, 4);
    EXPECT_EQ(tr.reversed, (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(tr.inversion);
    s.Cen = 1;
    EXPECT_FALSE(v::Load_Time_Reversal(1, 4).inversion);
    s.Cen = 2;
    s.TR[v::Max_Tr_Signs - 1] = -1;
    tr = v::Load_Time_Reversal(1, 48);
    EXPECT_EQ(tr.reversed.size(), static_cast<std::size_t>(v::Max_Tr_Signs));
    EXPECT_TRUE(tr.inversion);
}

// Only a profile-matching phase (|Jbt| 2) loses its Irf, and only for a symbol other than the
// held one however it is spaced or cased.
TEST_F(Symmetry_Test, NewSymbolOfAProfileMatchingPhase) {
    const struct {
        int jbt;
        const char *symbol;
        int irf;
    } cases[] = {{2, "P b n m", 0},
                 {2, "p n m a", 2},
                 {2, "P 21/n 21/m 21/a", 0},
                 {15, "P b n m", 2},
                 {0, "P b n m", 2}};
    for (const auto &c : cases) {
        t::Phase_Symmetry(1).Spg_Symbol = "P n m a";
        for (int p = 1; p <= 7; ++p)
            t::Phase_Pattern(1, p).Irf = 2;
        v::Symmetry_Entries e;
        e.symbol = c.symbol;
        ASSERT_TRUE(v::Store_Symmetry(1, c.jbt, e));
        EXPECT_EQ(t::Phase_Pattern(1, 1).Irf, c.irf) << c.symbol;
        EXPECT_EQ(t::Phase_Pattern(1, 7).Irf, c.irf) << c.symbol;
        EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, c.symbol);
    }
}

// Listed operators with one magnetic matrix each; an operator or a matrix that is undefined
// stores nothing.
TEST_F(Symmetry_Test, AnUndefinedOperatorOrMatrixStoresNothing) {
    v::Symmetry_Entries e;
    e.symbol = "P 1";
    e.option = 2;
    e.nsym = 2;
    e.magmat = 1;
    e.operators = {"x,y,z", " -x,-y,-z "};
    e.magnetic = {{"u,v,w", 0.0f}, {"-u,-v,-w", 0.5f}};
    ASSERT_TRUE(v::Store_Symmetry(1, 1, e));
    auto &s = t::Phase_Symmetry(1);
    const std::vector<std::string> lines = {"SYMM x,y,z", "MSYM u,v,w, 0.000", "SYMM -x,-y,-z",
                                            "MSYM -u,-v,-w, 0.500"};
    EXPECT_EQ(s.Symmetry_Lines, lines);
    EXPECT_EQ(t::Phase_Header(1).Isy, -1);
    EXPECT_EQ(s.Cen, 1);

    auto no_phase = e, blank_operator = e, too_few = e;
    no_phase.magnetic[1].phase.reset();
    blank_operator.operators[1] = "  ";
    blank_operator.symbol = "P -1";
    too_few.magnetic.pop_back();
    for (const auto &bad : {no_phase, blank_operator, too_few}) {
        EXPECT_FALSE(v::Store_Symmetry(1, 1, bad));
        EXPECT_EQ(s.Symmetry_Lines, lines);
        EXPECT_EQ(s.Spg_Symbol, "P 1");
    }
}

// A complex representation stores its Imag rows after the Real ones of each operator; the
// kinds are stored as indicators, and a missing row stores nothing.
TEST_F(Symmetry_Test, ComplexBasisFunctions) {
    v::Symmetry_Entries e;
    e.symbol = "P 1";
    e.option = 3;
    e.nsym = 1;
    e.irreps = 2;
    e.complex = true;
    e.n_bas = 3;
    e.kinds = {2, 1, 2};
    e.operators = {"x,y,z"};
    e.basis = {"1 0 0", "0 1 0", "0 0 1", "1 1 0"};
    ASSERT_TRUE(v::Store_Symmetry(1, 1, e));
    const auto &s = t::Phase_Symmetry(1);
    EXPECT_EQ(s.Symmetry_Lines, (std::vector<std::string>{"SYMM x,y,z", "BASR 1 0 0", "BASI 0 1 0",
                                                          "BASR 0 0 1", "BASI 1 1 0"}));
    EXPECT_EQ(t::Phase_Header(1).Isy, -2);
    EXPECT_EQ(s.MagMat, -2);
    EXPECT_EQ(s.N_Bas, 3);
    EXPECT_EQ((std::vector<int>(s.Basis_Indicator.begin(), s.Basis_Indicator.begin() + 3)),
              (std::vector<int>{1, 0, 1}));
    e.basis.pop_back();
    EXPECT_FALSE(v::Store_Symmetry(1, 1, e));
    EXPECT_EQ(s.Symmetry_Lines.size(), 5u);
}

// A magnetic phase from its symbol takes one time-reversal sign per operator and one for the
// inversion after them.
TEST_F(Symmetry_Test, TimeReversalSigns) {
    auto &s = t::Phase_Symmetry(1);
    s.Mag_Flag = 1;
    v::Symmetry_Entries e;
    e.symbol = "P n m a";
    e.reversed = {false, true, true, false};
    e.inversion_reversed = false;
    ASSERT_TRUE(v::Store_Symmetry(1, 10, e));
    EXPECT_EQ((std::vector<int>(s.TR.begin(), s.TR.begin() + 5)),
              (std::vector<int>{1, -1, -1, 1, 1}));
    s.Mag_Flag = 0;
    s.TR.fill(0);
    ASSERT_TRUE(v::Store_Symmetry(1, 10, e));
    EXPECT_EQ(s.TR[1], 0);
}

// The stored lines read back as the grids show them: matrices under the number of their
// operator, a phase that does not read as 0, and the basis functions at their rows.
TEST_F(Symmetry_Test, StoredLinesLoadBack) {
    auto &s = t::Phase_Symmetry(1);
    s.Symmetry_Lines = {"SYMM x,y,z",   "MSYM u,v,w, 0.000", "DSYM u,v,w, 0.250",
                        "SYMM -x,-y,z", "msym -u,-v,w,x",    "BASR 1 0 0"};
    const v::Symmetry_Lines m = v::Load_Symmetry_Lines(1, -1);
    EXPECT_EQ(m.operators, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
    ASSERT_EQ(m.magnetic.size(), 2u);
    EXPECT_EQ(m.magnetic[1].op, 2);
    EXPECT_EQ(m.magnetic[1].row, 2);
    EXPECT_EQ(m.magnetic[1].text, "-u,-v,w");
    EXPECT_EQ(m.magnetic[1].phase, 0.0f);
    ASSERT_EQ(m.displacement.size(), 1u);
    EXPECT_FLOAT_EQ(m.displacement[0].phase, 0.25f);
    EXPECT_TRUE(m.basis.empty());

    s.Symmetry_Lines = {"SYMM x,y,z", "BASR 1 0 0", "BASI 0 1 0", "SYMM -x,-y,z", "BASR 0 0 1"};
    const v::Symmetry_Lines b = v::Load_Symmetry_Lines(1, -2);
    ASSERT_EQ(b.basis.size(), 3u);
    EXPECT_EQ(b.basis[1].row, 2);
    EXPECT_EQ(b.basis[2].row, 3);
    EXPECT_EQ(b.basis[2].op, 2);
    EXPECT_EQ(b.basis[2].text, "0 0 1");
    EXPECT_TRUE(b.magnetic.empty());
}

} // namespace
