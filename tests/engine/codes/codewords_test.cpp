// Codewords on models built here: splitting, composing, VALX, exclusion,
// automatic numbering, the range check and the helix constraint.
#include "engine/codes/codewords.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"

namespace t = lkrn_engine_tables;
namespace cwords = lkrn_codewords;

namespace {

// Fixture for a small model of one phase with two atoms, by default in one refined pattern. Tests
// write codewords straight into the tables, call Decode_Codewords, and then read numbers,
// multipliers and VALX. The tables are globals, so state carries over between cases unless start()
// runs again.
class Codewords_Test : public testing::Test {
protected:
    // Tests with several cases call this again in their loops to get a fresh model for each case.
    // Only VALX is given back at the end, by TearDown.
    void SetUp() override { start(1); }
    // A fresh run of that many patterns: the reset sizes the tables for them.
    void start(int npatt) {
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        // Clearing the dimensions first also brings MaxPARAM back to its default after a test has
        // lowered it. NPATT must be set before the reset, which sizes the tables from it.
        d = {};
        d.NPATT = npatt;
        lkrn_run_state::Reset_Run_State();
        auto &v = lkrn_work_arrays::Work_Arrays.VALX;
        // One element more than MaxPARAM, because VALX is indexed by the parameter number itself:
        // element 0 takes the values of unnumbered entries, and the number MaxPARAM must still
        // fit.
        v.allocate({static_cast<std::size_t>(d.MaxPARAM) + 1, 1, 1});
        v.fill(0.0f);
        t::Pattern_Flag.fill(0);
        // Only the first pattern is refined. A test that starts two patterns has the second one
        // excluded unless it sets the flag itself.
        t::Pattern_Flag[0] = 1;
        t::Nph = 1;
        t::Phase_Header[0].Nat = 2;
        t::Phase_Header[0].Jbt = 0;
        t::Phase_Pattern[0][0].Contr = 1;
        t::Aut = false;
        lkrn_run_globals::Refined_Parameter_Count = 0;
        // Clears the error code and message lines of an earlier refusal, so that a test sees only
        // what its own decoding reported.
        lkrn_string_utilities::FindFMT_State = {};
        cwords::Codes_Decoded = false;
        cwords::Maximum_Lcode = 0;
        cwords::No_Atom_Derivatives.fill(false);
    }
    void TearDown() override { lkrn_work_arrays::Work_Arrays.VALX.release(); }

    // The accessors take numbers counted from 1, while the header and flag arrays count from 0. A
    // code cell has two meanings: the whole codeword, such as 31.5, while composed, and only the
    // multiplier 1.5 once decoded, with the number 3 held in a separate table.
    static float &acode(int a, int k) { return t::Atom_Param_Table.code(a, k); }
    static float &aval(int a, int k) { return t::Atom_Param_Table.value(a, k); }
    static int anum(int a, int k) { return t::Atom_Param_Table.param_number(a, k); }
    static float &pcode(int ph, int s, int p) { return t::Phase_Param_Table.code(ph, s, p); }
    static int pnum(int ph, int s, int p) {
        // The phase and pattern numbers lie in flat arrays apart from the codes, so the table's
        // own index function has to find the cell.
        return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(ph, s, p)];
    }
    static float &gcode(int p, int s) { return t::Pattern_Globals.code(p, s); }
    static int gnum(int p, int s) {
        return t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(p, s)];
    }
    static float valx(int n) { return lkrn_work_arrays::Work_Arrays.VALX(std::size_t(n)); }
};

} // namespace

// A codeword is sign * (10 * number + |multiplier|). The number is never negative and the
// multiplier carries the sign: -21.00 gives number 2 and multiplier -1, and 31.50 gives 3 and 1.5.
// A size below 10 has number 0 and is all multiplier.
TEST_F(Codewords_Test, SplitAndJoin) {
    struct Case {
        float c;
        int n;
        float m;
    };
    for (const Case &k : std::vector<Case>{{21.00f, 2, 1.00f},
                                           {-21.00f, 2, -1.00f},
                                           {31.50f, 3, 1.50f},
                                           {20.00f, 2, 0.0f},
                                           {-0.50f, 0, -0.50f},
                                           {9.99f, 0, 9.99f},
                                           {-0.0f, 0, 0.0f},
                                           {5011.00f, 501, 1.0f}}) {
        const cwords::Codeword_Parts p = cwords::Split_Codeword(k.c);
        EXPECT_EQ(p.n, k.n) << k.c;
        EXPECT_NEAR(p.m, k.m, 1e-5f) << k.c;
        // Negative zero compares equal to zero, so only the sign bit shows that -0.0 was split
        // into a plain 0.
        EXPECT_FALSE(std::signbit(p.m) && k.m >= 0.0f) << k.c;
        EXPECT_NEAR(cwords::Join_Codeword(p.n, p.m), k.c, 1e-4f) << k.c;
    }
    // 3.0e10 / 10 = 3e9 does not fit an int, so the split returns a marker value instead of
    // converting it.
    EXPECT_EQ(cwords::Split_Codeword(3.0e10f).n, cwords::Out_Of_Range_Number);
}

// Round trip with Aut off. Entries with a number come back as they were, but -0.50 and 9.99 have
// number 0 and are composed to zero.
TEST_F(Codewords_Test, DecodeThenComposeGivesTheCodewordsBack) {
    const std::vector<float> codes{21.00f, -21.00f, 31.50f, 20.00f, -0.50f, 9.99f};
    for (std::size_t i = 0; i < codes.size(); ++i)
        acode(1, int(i) + 1) = codes[i];
    gcode(1, 1) = 41.0f;
    pcode(1, 6, 1) = -51.25f;
    cwords::Decode_Codewords();
    EXPECT_TRUE(cwords::Codes_Decoded);
    EXPECT_EQ(anum(1, 1), 2);
    EXPECT_EQ(acode(1, 2), -1.0f);
    EXPECT_EQ(anum(1, 3), 3);
    EXPECT_NEAR(acode(1, 3), 1.5f, 1e-6f);
    EXPECT_EQ(anum(1, 5), 0);
    EXPECT_EQ(gnum(1, 1), 4);
    EXPECT_EQ(pnum(1, 6, 1), 5);
    // The sign does not count: -51.25 in the phase table gives the largest number, 5.
    EXPECT_EQ(cwords::Maximum_Lcode, 5);
    cwords::Compose_Codewords();
    EXPECT_FALSE(cwords::Codes_Decoded);
    const std::vector<float> back{21.00f, -21.00f, 31.50f, 20.00f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(acode(1, int(i) + 1), back[i], 1e-4f) << i;
    EXPECT_EQ(gcode(1, 1), 41.0f);
    EXPECT_NEAR(pcode(1, 6, 1), -51.25f, 1e-4f);
}

// The numbers 1 and 4 are taken, which leaves the holes 2 and 3 for the two marks of 1.0. The
// pattern global is reached first and gets 2, the atom then gets 3, and with 1 to 4 in use nothing
// has to move down.
TEST_F(Codewords_Test, AutomaticNumberingFillsTheHolesInWalkOrder) {
    t::Aut = true;
    acode(1, 1) = 11.0f;
    acode(1, 2) = 41.0f;
    acode(2, 1) = 1.0f; // atoms come last in the numbering walk
    gcode(1, 5) = 1.0f; // the pattern globals first
    aval(2, 1) = 0.25f;
    t::Pattern_Globals.value(1, 5) = 3.5f;
    cwords::Decode_Codewords();
    EXPECT_EQ(gnum(1, 5), 2);
    EXPECT_EQ(anum(2, 1), 3);
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 4);
    EXPECT_EQ(cwords::Maximum_Lcode, 4);
    // VALX is filled under the new numbers, so the values of the former marks stand at 2 and 3.
    EXPECT_EQ(valx(2), 3.5f);
    EXPECT_EQ(valx(3), 0.25f);
    cwords::Compose_Codewords();
    EXPECT_EQ(gcode(1, 5), 21.0f);
    EXPECT_EQ(acode(2, 1), 31.0f);
}

// Only 1 and 5 are in use, so 5 moves down to 2. Both entries that share it must move together,
// whatever their table or sign, or they would stop being one parameter.
TEST_F(Codewords_Test, AutomaticNumberingMovesTheTopNumbersDown) {
    t::Aut = true;
    acode(1, 1) = 11.0f;
    acode(1, 4) = 51.0f;
    pcode(1, 1, 1) = -51.0f;
    aval(1, 4) = 0.6f;
    t::Phase_Param_Table.value(1, 1, 1) = 2.0f;
    cwords::Decode_Codewords();
    EXPECT_EQ(anum(1, 4), 2);
    EXPECT_EQ(pnum(1, 1, 1), 2);
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 2);
    EXPECT_EQ(cwords::Maximum_Lcode, 5); // the largest number before renumbering
    EXPECT_EQ(valx(2), 0.6f);            // the negative multiplier does not fill it
    cwords::Compose_Codewords();
    EXPECT_EQ(acode(1, 4), 21.0f);
    EXPECT_EQ(pcode(1, 1, 1), -21.0f);
}

// Each case gives atom codewords before decoding and after composing. The marks are numbered
// before the top numbers move down, which decides who gets a hole.
TEST_F(Codewords_Test, AutomaticNumberingCases) {
    struct Case {
        std::vector<float> codes; // atom 1, kinds 1.. in walk order
        std::vector<float> back;  // composed after numbering
        int refined;
    };
    const std::vector<Case> cases = {
        {{11, 21, 51}, {11, 21, 31}, 3},
        // The mark takes the hole 2, then 5 moves down to 3.
        {{11, 51, 1}, {11, 31, 21}, 3},
        {{2.5f, 1.0005f}, {11.5f, 21.0005f}, 2},
        // A number shared by three entries moves as one.
        {{11, 21, 31, 71, 71, -71}, {11, 21, 31, 41, 41, -41}, 4},
    };
    for (const Case &k : cases) {
        SetUp();
        t::Aut = true;
        for (std::size_t i = 0; i < k.codes.size(); ++i)
            acode(1, int(i) + 1) = k.codes[i];
        cwords::Decode_Codewords();
        EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, k.refined) << k.codes[1];
        cwords::Compose_Codewords();
        for (std::size_t i = 0; i < k.back.size(); ++i)
            EXPECT_NEAR(acode(1, int(i) + 1), k.back[i], 1e-3f) << i << " " << k.codes[1];
    }
    // Composing: a multiplier without a number stays with Aut and goes without.
    for (bool aut : {true, false}) {
        SetUp();
        acode(1, 1) = 1.5f;
        t::Phase_Commands[0].Domain_Set_Slot = 1;
        auto &d = t::Magnetic_Domain_Set[0];
        d.Num_Domains = 2;
        // Number 2 with multiplier -0.5. It has a number, so it must come back unchanged with
        // either setting of Aut.
        d.Pop_Code[0] = {-20.5f, 0.0f};
        cwords::Decode_Codewords();
        // Aut is set only after decoding; set earlier, decoding would have numbered the 1.5.
        t::Aut = aut;
        cwords::Compose_Codewords();
        EXPECT_EQ(acode(1, 1), aut ? 1.5f : 0.0f);
        EXPECT_EQ(d.Pop_Code[0][0], -20.5f);
    }
}

// A multiplier clearly above 1 in size is read as a mark of 1 plus the wanted multiplier, so one
// is taken off its size: 1.5 becomes 0.5 with number 1 (10.5), and -2.5 becomes -1.5 with number 4
// (-41.5). 0.5 is below 1 and stays, giving 30.5.
TEST_F(Codewords_Test, AutomaticNumberingTakesOneOffLargeMultipliers) {
    t::Aut = true;
    acode(1, 1) = 1.5f;
    acode(1, 2) = 2.0f;
    acode(1, 3) = 0.5f;
    acode(1, 4) = -2.5f;
    cwords::Decode_Codewords();
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 4);
    cwords::Compose_Codewords();
    EXPECT_NEAR(acode(1, 1), 10.5f, 1e-5f);
    EXPECT_NEAR(acode(1, 2), 21.0f, 1e-5f);
    EXPECT_NEAR(acode(1, 3), 30.5f, 1e-5f);
    EXPECT_NEAR(acode(1, 4), -41.5f, 1e-5f);
}

TEST_F(Codewords_Test, NumbersAboveMaxParamAreRefused) {
    // The reference stays good across the SetUp calls below, which assign to the same object.
    auto &st = lkrn_string_utilities::FindFMT_State;
    // The largest multiplier on the last allowed number: 5009.99 is number 500 with 9.99.
    acode(1, 1) = 5009.99f;
    cwords::Decode_Codewords();
    EXPECT_EQ(st.error_code, 0);
    EXPECT_EQ(anum(1, 1), 500);

    // Every code is checked before any changes: a refusal leaves the model
    // composed, and the message names the last code refused.
    SetUp();
    acode(1, 1) = 5011.0f;
    acode(2, 1) = 21.0f;
    gcode(1, 1) = 31.0f;
    // Two codes are out of range, 501 in the atom table and 502 here. The message shows this one,
    // so the check goes on after the first refusal.
    pcode(1, 2, 1) = 5021.0f;
    gcode(1, 2) = 41.0f;
    t::Pattern_Flag[0] = 1;
    cwords::Decode_Codewords();
    EXPECT_FALSE(cwords::Codes_Decoded);
    EXPECT_EQ(st.error_code, 100);
    ASSERT_EQ(st.message_lines.line_count, 2);
    EXPECT_EQ(st.message_lines.lines[0], "                        Error in a code:      5021.00");
    EXPECT_EQ(st.message_lines.lines[1], "    The maximum number of parameters is:  500");
    for (auto [code, held] : {std::pair{acode(1, 1), 5011.0f},
                              {acode(2, 1), 21.0f},
                              {gcode(1, 1), 31.0f},
                              {pcode(1, 2, 1), 5021.0f}})
        EXPECT_EQ(code, held);
    // The valid codes beside the refused ones were not split either, so no number was stored for
    // them.
    EXPECT_EQ(anum(2, 1), 0);
    EXPECT_EQ(gnum(1, 1), 0);

    SetUp();
    // The exact limit: 5010.0 is already number 501, with multiplier 0.
    acode(1, 1) = 5010.0f;
    cwords::Decode_Codewords();
    EXPECT_EQ(st.message_lines.lines[0], "                        Error in a code:      5010.00");
    EXPECT_EQ(acode(1, 1), 5010.0f);
}

// The codewords read in are in range, but numbering needs more numbers than there are. 1 and 2 are
// taken, so the mark -1.0 would become number 3, shown as the codeword it would have had, -(30 +
// 1) = -31.00. The 2.5 behind it is not reported and keeps its full multiplier.
TEST_F(Codewords_Test, AutomaticNumbersAboveMaxParamAreRefused) {
    // Lowered after SetUp, so VALX keeps its larger size; the next start() restores the default.
    lkrn_run_dimensions::Run_Dimensions.MaxPARAM = 2;
    t::Aut = true;
    acode(1, 1) = 11.0f;
    acode(1, 2) = 21.0f;
    acode(1, 3) = -1.0f;
    acode(1, 4) = 2.5f;
    cwords::Decode_Codewords();
    auto &st = lkrn_string_utilities::FindFMT_State;
    EXPECT_EQ(st.error_code, 100);
    EXPECT_EQ(st.message_lines.lines[0], "                        Error in a code:       -31.00");
    EXPECT_EQ(st.message_lines.lines[1], "    The maximum number of parameters is:    2");
    // Nothing numbered, the model composed as before.
    EXPECT_FALSE(cwords::Codes_Decoded);
    EXPECT_TRUE(t::Aut);
    const float held[4] = {11.0f, 21.0f, -1.0f, 2.5f};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(acode(1, k), held[k - 1]) << k;
        // The two codewords are whole again, yet the numbers split from them, 1 and 2, remain in
        // the number table. The marks got none.
        EXPECT_EQ(anum(1, k), k <= 2 ? k : 0) << k;
    }
}

// Limits go from the saved cell of a phase to VLIM1 and VLIM2, stored at parameter number minus
// one. Only numbers among the first Nre entries of ILI receive them.
TEST_F(Codewords_Test, CopyCellLimits) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t n = static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxPARAM);
    for (auto *a : {&w.VLIM1, &w.VLIM2}) {
        a->allocate({n, 1, 1});
        // A filler no saved limit equals, so an element still at -7 was not written.
        a->fill(-7.0f);
    }
    w.ILI.allocate({n, 1, 1});
    w.ILI.fill(0);
    // A cubic cell: a = b = c share number 4; gamma has number 9, not listed.
    for (int s : {6, 7, 8})
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 4;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 11, 1)] = 9;
    // Pairs of lower and upper limit in the order a, b, c, alpha, beta, gamma, matching phase
    // slots 6 to 11.
    lkrn_phase_setup_tables::Saved_Cell_Limits[0] = {1, 2, 3, 4, 5, 6, 80, 100, 85, 95, 110, 130};
    w.ILI(0) = 2;
    w.ILI(1) = 4;
    t::Nre = 2;
    t::Pattern_Flag[0] = 0;
    cwords::Copy_Cell_Limits();
    EXPECT_EQ(w.VLIM1(3), -7.0f); // an excluded pattern gives nothing
    t::Pattern_Flag[0] = 1;
    cwords::Copy_Cell_Limits();
    // a, b and c all write to number 4, which is element 3, and the last one written stays: 5 and
    // 6.
    EXPECT_EQ(w.VLIM1(3), 5.0f); // the c limits win
    EXPECT_EQ(w.VLIM2(3), 6.0f);
    // Number 2 is listed but no cell slot has it, and gamma's number 9 has limits but is not
    // listed. Both elements stay untouched.
    EXPECT_EQ(w.VLIM1(1), -7.0f);
    EXPECT_EQ(w.VLIM1(8), -7.0f);
    // The fixture does not release these arrays, so the test empties the list and gives them back
    // itself.
    t::Nre = 0;
    for (auto *a : {&w.VLIM1, &w.VLIM2})
        a->release();
    w.ILI.release();
}

TEST_F(Codewords_Test, ValxTakesTheFirstUsableValueInWalkOrder) {
    struct Case {
        float biso, biso_code, expected;
    };
    // An atom value and a phase value of 7 share number 2. The atom is read first and wins only if
    // it is not zero and its multiplier is positive.
    for (const Case &k : std::vector<Case>{{0.35f, 21.0f, 0.35f},    // atoms before phase slots
                                           {0.0f, 21.0f, 7.0f},      // a zero is replaced
                                           {0.35f, -21.0f, 7.0f}}) { // negative never fills
        SetUp();
        aval(1, 4) = k.biso;
        acode(1, 4) = k.biso_code;
        t::Phase_Param_Table.value(1, 1, 1) = 7.0f;
        pcode(1, 1, 1) = 21.0f;
        cwords::Decode_Codewords();
        EXPECT_EQ(valx(2), k.expected) << k.biso << " " << k.biso_code;
    }
    // An unnumbered entry with a positive multiplier lands in VALX(0).
    SetUp();
    aval(1, 5) = 0.8f;
    acode(1, 5) = 1.0f;
    cwords::Decode_Codewords();
    EXPECT_EQ(valx(0), 0.8f);
}

// Pattern 2 is excluded, so its numbers 2 and 4 are dropped and 1 and 3 remain. They are closed up
// to 1 and 2 although Aut is off on entry. The count held before decoding decides whether Aut and
// the new count stay set afterwards.
TEST_F(Codewords_Test, ExcludedPatternIsZeroedAndCompacted) {
    for (int kase = 0; kase < 2; ++kase) {
        start(2);
        t::Pattern_Flag[0] = 1;
        t::Pattern_Flag[1] = 0;
        t::Phase_Pattern[0][1].Contr = 1;
        lkrn_run_globals::Refined_Parameter_Count = kase == 0 ? 0 : 3;
        gcode(1, 1) = 11.0f;
        gcode(2, 1) = 21.0f;
        pcode(1, 1, 2) = 41.0f;
        pcode(1, 1, 1) = 31.0f;
        cwords::Decode_Codewords();
        EXPECT_EQ(gnum(2, 1), 0);
        EXPECT_EQ(gcode(2, 1), 0.0f);
        EXPECT_EQ(pnum(1, 1, 2), 0);
        EXPECT_EQ(pnum(1, 1, 1), 2); // 3 moved into the hole 2
        EXPECT_FALSE(cwords::Phase_Excluded[0]);
        if (kase == 0) { // nothing automatic was asked for
            EXPECT_FALSE(t::Aut);
            EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 0);
        } else {
            EXPECT_TRUE(t::Aut);
            EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 2);
        }
    }
    // A phase that contributes to no refined pattern loses its atom codes.
    start(2);
    t::Pattern_Flag[1] = 0;
    t::Phase_Pattern[0][0].Contr = 0;
    t::Phase_Pattern[0][1].Contr = 1;
    acode(1, 1) = 11.0f;
    cwords::Decode_Codewords();
    EXPECT_TRUE(cwords::Phase_Excluded[0]);
    EXPECT_EQ(anum(1, 1), 0);
}

// With Jbt 2 decoding passes over the phase's atoms: 11.0 stays a whole codeword without a number,
// and the extras level set beforehand is not worked out again.
TEST_F(Codewords_Test, ProfileMatchingPhaseKeepsItsAtomCodewords) {
    t::Phase_Header[0].Jbt = 2;
    cwords::Atom_Extras_Level[0] = 3;
    acode(1, 1) = 11.0f;
    acode(1, 2) = 1.5f;
    t::Aut = true;
    cwords::Decode_Codewords();
    EXPECT_EQ(acode(1, 1), 11.0f);
    EXPECT_EQ(anum(1, 1), 0);
    EXPECT_EQ(acode(1, 2), 1.5f); // not numbered: it was never a multiplier
    EXPECT_EQ(cwords::Atom_Extras_Level[0], 3);
    t::Aut = false;
    cwords::Compose_Codewords();
    // Composing sees an entry with number 0 and, with Aut off, clears it like a multiplier that
    // never got a number.
    EXPECT_EQ(acode(1, 1), 0.0f);
}

// One atom is enough to raise the level of its whole phase; here it is the second. A value of kind
// 9 counts however small, so 1e-9 gives level 2, but with Jbt 4 even 1.0 leaves the level at 1.
TEST_F(Codewords_Test, AtomExtrasLevel) {
    struct Case {
        int jbt, nt;
        float v9;
        int level;
    };
    for (const Case &k : std::vector<Case>{{0, 0, 0.0f, 0},
                                           {0, 2, 0.0f, 1},
                                           {0, 0, 1e-9f, 2},
                                           {4, 0, 1.0f, 1},
                                           {0, 5, 0.0f, 3}}) {
        SetUp();
        t::Phase_Header[0].Jbt = k.jbt;
        t::N_t[1] = k.nt;
        aval(2, 9) = k.v9;
        cwords::Decode_Codewords();
        EXPECT_EQ(cwords::Atom_Extras_Level[0], k.level) << k.jbt << " " << k.nt << " " << k.v9;
    }
}

// The constraint keeps the two vectors of a helix perpendicular by computing one component from
// the others, and takes that component's codeword away. With Jbt 1 it is kind 11, switched on by a
// number on kind 8; with Jbt -1 it is the angle in kind 10, switched on by kind 7.
TEST_F(Codewords_Test, HelixConstraint) {
    auto set_cell = [](float a, float b, float g) {
        auto &cell = t::Phase_Cell[0][0];
        cell[3] = a;
        cell[4] = b;
        cell[5] = g;
    };
    struct Case {
        int jbt;
        std::vector<float> v; // kinds 6..11
        int numbered;         // the kind whose number switches it on
        int fixed;
        float v10, v11;
    };
    const std::vector<Case> cases{// Real and imaginary parts perpendicular: -(1*3 + 2*1)/4.
                                  {1, {1, 2, 4, 3, 1, 9}, 8, 11, 1.0f, -1.25f},
                                  // Zero denominator: kind 11 keeps its value, fixed.
                                  {1, {0, 0, 0, 3, 1, 9}, 8, 11, 1.0f, 9.0f},
                                  {1, {0, 0, 5e-7f, 3, 1, 9}, 8, 11, 1.0f, 9.0f},
                                  {1, {1, 2, 4, 3, 1, 9}, 0, 0, 1.0f, 9.0f},
                                  // Spherical: far apart angles.
                                  {-1, {2, 30, 10, 0, 5, 120}, 7, 10, 30.0f, 100.0f},
                                  // arccos(-cot 60 cot 60) = arccos(-1/3).
                                  {-1, {2, 30, 60, 0, 5, 60}, 7, 10, 139.47122f, 60.0f},
                                  // -cot 30 cot 30 = -3, clamped: arccos(-1) = 180.
                                  {-1, {2, 30, 30, 0, 5, 30}, 7, 10, 210.0f, 30.0f},
                                  // Moment along the polar axis: cot is infinite.
                                  {-1, {2, 30, 0, 0, 5, 30}, 7, 10, 5.0f, 30.0f},
                                  {10, {1, 2, 4, 3, 1, 9}, 8, 0, 1.0f, 9.0f}};
    for (const Case &k : cases) {
        SetUp();
        set_cell(90.0f, 90.0f, 90.0f);
        t::Phase_Header[0].Jbt = k.jbt;
        t::Phase_Header[0].Hel = 1;
        for (int i = 0; i < 6; ++i) {
            aval(1, 6 + i) = k.v[std::size_t(i)];
            acode(1, 6 + i) = 0.0f;
        }
        if (k.numbered)
            acode(1, k.numbered) = 21.0f;
        // Kinds 10 and 11 get codewords of their own, so the checks below show that the constraint
        // removed one, not that there was none.
        acode(1, 10) = acode(1, 10) == 0.0f ? 31.0f : acode(1, 10);
        acode(1, 11) = acode(1, 11) == 0.0f ? 41.0f : acode(1, 11);
        cwords::Decode_Codewords();
        EXPECT_NEAR(aval(1, 10), k.v10, 1e-4f) << k.jbt << " " << k.v[2];
        EXPECT_NEAR(aval(1, 11), k.v11, 1e-4f) << k.jbt << " " << k.v[2];
        EXPECT_FALSE(std::isnan(aval(1, 10)) || std::isnan(aval(1, 11)));
        if (k.fixed) {
            EXPECT_EQ(anum(1, k.fixed), 0);
            EXPECT_EQ(acode(1, k.fixed), 0.0f);
        }
    }
    // The cell's angles enter the Cartesian form.
    SetUp();
    set_cell(90.0f, 90.0f, 60.0f);
    t::Phase_Header[0].Jbt = 1;
    t::Phase_Header[0].Hel = 1;
    const float v[6] = {1, 2, 4, 3, 1, 9};
    for (int i = 0; i < 6; ++i)
        aval(1, 6 + i) = v[i];
    acode(1, 8) = 21.0f;
    cwords::Decode_Codewords();
    // With gamma at 60 the products across the axes count with cos 60 = 0.5: 1 * 1 + 2 * 3 = 7
    // adds 3.5 to the 5 of the right-angled case, so the result is -8.5 / 4 = -2.125.
    EXPECT_NEAR(aval(1, 11), -(3.0f + 2.0f + (1.0f + 6.0f) * 0.5f) / 4.0f, 1e-5f);
}

TEST_F(Codewords_Test, VectorsAndDomains) {
    t::Phase_Header[0].Nvk = 2;
    t::Kvec_Param_Table.code(1, 2, 3) = 11.0f;
    t::Kvec_Param_Table.value(1, 2, 3) = 0.5f;
    // Slots count from 1, with 0 left for none in the other tests, so slot 2 is element 1 of the
    // domain tables.
    t::Phase_Commands[0].Domain_Set_Slot = 2;
    auto &d = t::Magnetic_Domain_Set[1];
    const auto &dn = t::Domain_Population_Numbers[1];
    d.Num_Domains = 3;
    for (auto &p : d.Pop_Code)
        p = {21.0f, 31.0f};
    d.Pop_Code[1] = {41.0f, 51.0f};
    cwords::Decode_Codewords();
    EXPECT_EQ(t::Kvec_Param_Table.param_number(1, 2, 3), 1);
    EXPECT_EQ(valx(1), 0.5f);
    // The domain numbers are stored as floats, unlike those of the other tables.
    EXPECT_EQ(dn[0][0], 2.0f);
    EXPECT_EQ(dn[1][0], 4.0f);
    EXPECT_EQ(d.Pop_Code[2][0], 0.0f); // the last domain's population is fixed
    EXPECT_EQ(d.Pop_Code[1][1], 0.0f); // no chirality: its populations are fixed
    EXPECT_EQ(dn[1][1], 0.0f);

    SetUp();
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    auto &c = t::Magnetic_Domain_Set[0];
    const auto &cn = t::Domain_Population_Numbers[0];
    c.Num_Domains = 2;
    // With chirality the second population of each domain is free too, and only the very last one,
    // domain 2's second, is fixed. Its number 5 disappears, so the largest left is 4.
    c.Chirality = true;
    c.Pop_Code[0] = {21.0f, 31.0f};
    c.Pop_Code[1] = {41.0f, 51.0f};
    cwords::Decode_Codewords();
    EXPECT_EQ(cn[0][1], 3.0f);
    EXPECT_EQ(cn[1][0], 4.0f);
    EXPECT_EQ(cn[1][1], 0.0f);
    int largest = 0;
    // Max_Codeword_Number reads whole codewords, so they must be composed before it is called.
    cwords::Compose_Codewords();
    cwords::Max_Codeword_Number(largest);
    EXPECT_EQ(largest, 4);
}

TEST_F(Codewords_Test, MarkPhasesWithoutCodes) {
    t::Nph = 3;
    for (int i = 0; i < 3; ++i) {
        t::Phase_Header[std::size_t(i)].Nat = i < 2 ? 1 : 0;
        t::Phase_Header[std::size_t(i)].Jbt = i == 0 ? 0 : 4;
    }
    t::Phase_Header[2].Furth = 2;
    // The fixture enters only phase 1 in the pattern. Without this, decoding would treat phases 2
    // and 3 as excluded.
    t::Phase_Pattern[1][0].Contr = t::Phase_Pattern[2][0].Contr = 1;
    // Atoms are numbered through the phases, so atom 1 is phase 1's and atom 2, without codes, is
    // phase 2's. Phase 3 has no atoms but has a number in slot 99 and is not marked.
    acode(1, 3) = 11.0f;
    pcode(3, 99, 1) = 21.0f;
    cwords::Decode_Codewords();
    cwords::Mark_Phases_Without_Codes();
    EXPECT_FALSE(cwords::No_Atom_Derivatives[0]);
    EXPECT_TRUE(cwords::No_Atom_Derivatives[1]);
    EXPECT_FALSE(cwords::No_Atom_Derivatives[2]);
    // The mark is the one the structure-factor routines read.
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(t::No_Refined_Atom_Params(p), p == 2) << p;
}

// The largest number among the codewords of every table, whatever their sign,
// and the out-of-range number for a codeword too large, infinite or NaN.
TEST_F(Codewords_Test, LargestCodewordNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int out = cwords::Out_Of_Range_Number;
    struct Case {
        float phase_code, atom_code, global_code;
        int want;
    };
    for (const Case &k : std::vector<Case>{{0.0f, 0.0f, 0.0f, 0},
                                           {-0.0f, -0.0f, 0.0f, 0},
                                           {9.99f, -9.99f, 0.0f, 0},
                                           {10.0f, 0.0f, 0.0f, 1},
                                           {-21.5f, 11.0f, 0.0f, 2},
                                           {11.0f, -305.0f, 41.0f, 30},
                                           {0.0f, 0.0f, -1.0e9f, 100000000},
                                           {3.0e10f, 11.0f, 0.0f, out},
                                           {11.0f, -inf, 0.0f, out},
                                           {nan, 11.0f, 0.0f, out},
                                           {11.0f, 0.0f, -nan, out}}) {
        // Nothing is decoded here: the search works on the codewords as entered. -305.0 gives 30
        // and beats the 4 of 41.0, while one unusable codeword outweighs valid ones beside it.
        SetUp();
        pcode(1, 17, 1) = k.phase_code;
        acode(2, 5) = k.atom_code;
        gcode(1, 3) = k.global_code;
        // Starts at a value no case expects, so a model without numbers must have 0 written to it.
        int largest = -1;
        cwords::Max_Codeword_Number(largest);
        EXPECT_EQ(largest, k.want) << k.phase_code << " " << k.atom_code << " " << k.global_code;
    }
}
