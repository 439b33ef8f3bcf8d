// The closing blocks of the profile results: overall parameters of
// integrated-intensity phases, phase shifts, the multi-axial March-Dollase
// model and its guards, the hkl-dependent shifts, the strain and size models
// and the special reflections.
#include "engine/results/phase_model_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/restraint_tables.h"
#include "engine/results/profile_listings.h"
#include "library/runtime/text_units.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace pmr = lkrn_phase_model_results;

// A unit's text emptied: the next block starts it afresh.
void clear_unit(int u) {
    lkrn_runtime::open_text_unit(u);
}
// Gives the index of the first line equal to text, or the number of lines if there is none.
// Callers that look at following lines therefore check the index plus their offset against the
// size first.
std::size_t find_line(const std::vector<std::string> &l, const std::string &text) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == text)
            return i;
    return l.size();
}
// Counts the lines that start with head. A line shorter than head just compares unequal, so empty
// lines need no special case.
int count_prefix(const std::vector<std::string> &l, const std::string &head) {
    int n = 0;
    for (const auto &x : l)
        n += x.compare(0, head.size(), head) == 0;
    return n;
}
// Sets a slot of phase 1 by its number counted from 1, while the shift and sigma arrays count from
// 0. Shift and sigma left out are set to zero, which clears the values of an earlier call.
void slot(int s, float v, float shift = 0.0f, float sigma = 0.0f) {
    set_phase_slot(s, v);
    rs::Phase_Slot_Shift[static_cast<std::size_t>(s - 1)] = shift;
    rs::Phase_Slot_Sigma[static_cast<std::size_t>(s - 1)] = sigma;
}
// Returned by reference, as the tests set the fields of phase 1 in pattern 1 through it.
auto &pp() {
    return t::Phase_Pattern[0][0];
}
auto &hd() {
    return t::Phase_Header[0];
}

// Puts back the tables that decide which blocks are written, so that a block appears only when its
// test asks for it. The tests then set slots and switches, call one writer and compare the listing
// on unit 7, the summary on unit 8 or the records on unit 2.
class Phase_Model_Results : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        t::Lambda2_Widths.fill(false);
        t::Ishif.fill(0);
        t::Phase_Slot_Count.fill(t::Fixed_Phase_Slots);
        // The lists of special reflections are emptied for every phase and pattern, as one left
        // from an earlier test would add lines.
        for (auto &p : t::Special_Reflections)
            for (auto &v : p)
                v.clear();
        lkrn_test::Captured_Messages.clear();
    }
};

// ---------------------------------------------------------------- block 1

TEST_F(Phase_Model_Results, IntegratedPhaseListsScaleGroupsByCount) {
    pp().Irf = 4;
    // This profile code and the second-wavelength switch would otherwise ask for more lines; their
    // absence below is then due to Irf 4.
    pp().Npr = 7;
    t::Lambda2_Widths[0] = true;
    // Each value is a hundredth of its slot number, so a printed 0.12 can only come from slot 12.
    // This is how the checks below tell which slot a line shows.
    for (int s = 1; s <= 38; ++s)
        slot(s, 0.01f * static_cast<float>(s), 0.0f, 0.001f);
    struct Case {
        int nsf, groups;
        bool slot35;
    };
    // The counts lie just past each multiple of six, where one more group of six has to start: 1
    // gives one group, 7 two, 13 three and 19 four.
    for (Case c : {Case{1, 1, false}, Case{7, 2, false}, Case{13, 3, false}, Case{19, 4, false}}) {
        SCOPED_TRACE(c.nsf);
        clear_unit(8);
        pp().Num_ScaleFact = c.nsf;
        pmr::Write_Overall_Parameters(1, 1, true);
        const auto l = unit_lines(8);
        EXPECT_EQ(l[1], " ==> OVERALL PARAMETERS:");
        EXPECT_EQ(count_prefix(l, " => Scale factors ("), c.groups);
        const std::size_t first = find_line(l, " => Scale factors ( 1: 6): ");
        // The index is checked before the lines after the heading are read, as a missing heading
        // would otherwise lead past the end.
        ASSERT_LT(first + 6, l.size());
        // The sixth entry of the first group is slot 12.
        EXPECT_EQ(l[first + 6], "             0.120000        0.001000");
        const std::size_t ext = find_line(l, " => Extinction parameters: ");
        ASSERT_LT(ext + 7, l.size());
        EXPECT_EQ(l[ext + 1], "             0.130000        0.001000");
        // The seven extinction lines run from slot 13 to slot 19, in order.
        EXPECT_EQ(l[ext + 7], "             0.190000        0.001000");
        // Neither second-wavelength widths nor shape parameters.
        EXPECT_EQ(count_prefix(l, " => U,V,W"), 0);
        EXPECT_EQ(count_prefix(l, " => Add. shape"), 0);
        if (c.groups == 4) {
            const std::size_t g4 = find_line(l, " => Scale factors (19:24): ");
            ASSERT_LT(g4 + 6, l.size());
            // The third entry of the last group is slot 34 and the fourth is slot 36.
            EXPECT_EQ(l[g4 + 3], "             0.340000        0.001000");
            EXPECT_EQ(l[g4 + 4], "             0.360000        0.001000"); // 35 is skipped
        }
    }
}

TEST_F(Phase_Model_Results, DomainFractionsFollowTheSingleScale) {
    pp().Irf = 4;
    slot(1, 2.5f, 0.0f, 0.1f);
    auto &d = lkrn_profile_listings::Domain_Fractions;
    // Two fractions are stored here and stay stored through both halves of the test, so the change
    // in output comes from N_Domains alone.
    d.count = 2;
    d.value[0] = 0.7f;
    d.value[1] = 0.3f;
    d.sigma[1] = 0.01f;
    hd().N_Domains = 2;
    pmr::Write_Overall_Parameters(1, 1, true);
    auto l = unit_lines(8);
    EXPECT_TRUE(has_line(l, " => Scale factor           :         2.500000        0.100000"));
    EXPECT_TRUE(has_line(l, " => Domain fraction (  2):          0.300000        0.010000"));
    // With a single scale the line has its own wording and the numbered group heading is not used.
    EXPECT_EQ(count_prefix(l, " => Scale factors"), 0);
    clear_unit(8);
    // A negative number of domains drops the fraction lines only; the scale and the extinction
    // parameters are still listed.
    hd().N_Domains = -1;
    pmr::Write_Overall_Parameters(1, 1, true);
    l = unit_lines(8);
    EXPECT_EQ(count_prefix(l, " => Scale factor           :"), 1);
    EXPECT_EQ(count_prefix(l, " => Domain fraction"), 0);
    EXPECT_EQ(count_prefix(l, " => Extinction parameters: "), 1);
}

TEST_F(Phase_Model_Results, ShapeParametersByProfileCodeAndDataKind) {
    slot(41, 0.5f, 0.0f, 0.01f);
    slot(42, -0.25f, 0.0f, 0.02f);
    struct Case {
        int npr, uni;
        const char *head; // null: no line
    };
    // Profile codes 5 and 6 have no line here, 4 and 7 list the two slots as shape parameters, and
    // 9 with Uni 1 lists the same two slots as absorption parameters.
    for (Case c :
         {Case{5, 0, nullptr}, Case{6, 0, nullptr}, Case{4, 0, " => Add. shape parameters: "},
          Case{7, 0, " => Add. shape parameters: "}, Case{9, 1, " => Absorption parameters: "}}) {
        SCOPED_TRACE(c.npr);
        clear_unit(8);
        pp().Npr = c.npr;
        t::Uni[0] = c.uni;
        pmr::Write_Overall_Parameters(1, 1, true);
        const auto l = unit_lines(8);
        if (!c.head) {
            // Nothing at all is written, not even the blank line that opens the block in the other
            // cases.
            EXPECT_TRUE(l.empty());
            continue;
        }
        ASSERT_EQ(l.size(), 6u);
        EXPECT_EQ(l[1], c.head);
        EXPECT_EQ(l[2], "                              0.50000   0.01000");
        EXPECT_EQ(l[3], "                             -0.25000   0.02000");
    }
    // Only the summary switch writes this block.
    clear_unit(8);
    pmr::Write_Overall_Parameters(1, 1, false);
    EXPECT_TRUE(unit_lines(8).empty());
}

// ---------------------------------------------------------------- block 2

TEST_F(Phase_Model_Results, PhaseShiftsListValueShiftAndSigma) {
    pp().Ph_Shift = 1;
    // Slot 95 is the phase's own zero shift. Three different numbers show whether value, shift and
    // sigma keep their columns.
    slot(95, 0.012f, 0.001f, 0.0005f);
    pmr::Write_Phase_Shifts(1, 1, true, true);
    const auto l = unit_lines(7);
    EXPECT_TRUE(has_line(l, " =>  Phase-dependent shift parameters "));
    EXPECT_TRUE(has_line(l, "       Zero_Ph:       0.012000      0.001000      0.000500"));
    EXPECT_TRUE(has_line(l, "      SySin_Ph:       0.000000      0.000000      0.000000"));
    // The summary leaves out the shift and gives value and sigma only.
    EXPECT_TRUE(has_line(unit_lines(8), "       Zero_Ph:       0.012000      0.000500"));
}

// ---------------------------------------------------------------- block 3

class Multiaxial : public Phase_Model_Results {
protected:
    void SetUp() override {
        Phase_Model_Results::SetUp();
        // The tests of this group start with a preferred orientation along h, the first entry of
        // the directions table; single tests change Nor when they need to.
        t::Nor[0] = 2;
        t::PO_Directions[0][0][0] = {1.0f, 0.0f, 0.0f, 1.0f};
    }
    // Direction j with its ratio and fraction as refined in this call.
    static void direction(int j, float r, float dr, float f, float df) {
        // The ratio of direction j is slot 83 + 2j and its fraction the slot after it: 85 and 86
        // for the first, 87 and 88 for the second, 89 and 90 for the third.
        slot(83 + 2 * j, r, dr, 0.01f);
        // The second call gives the slot a code of its own and a multiplier of 1, so that a
        // halving by the guards can be seen as 0.5.
        set_phase_slot(83 + 2 * j, r, 10 * (2 * j) + 1, 1.0f);
        slot(84 + 2 * j, f, df, 0.02f);
        set_phase_slot(84 + 2 * j, f, 10 * (2 * j + 1) + 1, 1.0f);
    }
};

const char *const Diverged_R = " WARNING, March-Dollase parameter diverging, fixed to previous "
                               "value: Multiplier divided by 2";
const char *const Diverged_F = " WARNING, Multi-axial MD fraction parameter diverging, fixed to "
                               "previous value: Multiplier divided by 2";
const char *const Inconsistent =
    " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes";

TEST_F(Multiaxial, RatioBoundsPassAndABeyondOneIsSetBack) {
    pp().naxes = 2;
    struct Case {
        float r;
        bool set_back;
    };
    // Both ends of the range 0 to 3 are allowed. Just outside, the last shift is taken off again:
    // 3.0001 with a shift of 0.5 goes back to 2.5001, and the multiplier drops from 1 to 0.5.
    for (Case c : {Case{3.0f, false}, Case{0.0f, false}, Case{3.0001f, true}, Case{-0.1f, true}}) {
        SCOPED_TRACE(c.r);
        // Cleared for each case, as the warning of one case would otherwise count for the next.
        lkrn_test::Captured_Messages.clear();
        direction(1, c.r, 0.5f, 0.6f, 0.0f);
        // The fractions 0.6 and 0.4 add up to 1, so only the ratio can raise a warning.
        direction(2, 1.0f, 0.0f, 0.4f, 0.0f);
        pmr::Write_Multiaxial_Orientation(1, 1, false, false);
        EXPECT_EQ(has_message(Diverged_R), c.set_back);
        EXPECT_FLOAT_EQ(phase_value(85), c.set_back ? c.r - 0.5f : c.r);
        EXPECT_FLOAT_EQ(phase_mult(85), c.set_back ? 0.5f : 1.0f);
    }
    // The warning reaches the listing whatever the switches.
    EXPECT_TRUE(has_line(unit_lines(7), Diverged_R));
}

TEST_F(Multiaxial, ListingShowsTheKeptCopies) {
    pp().naxes = 2;
    direction(1, 1.2f, 0.0f, 0.7f, 0.0f);
    slot(85, 1.2f, 0.0f, 0.01f);
    // The 0.9 given here does not survive: the fraction of the last direction is what the others
    // leave of 1.
    direction(2, 1.0f, 0.0f, 0.9f, 0.0f);
    t::Nor[0] = 3;
    pp().N_Int_steps = 12;
    pmr::Write_Multiaxial_Orientation(1, 1, true, true);
    // Listing and summary share this layout, unlike the other blocks, where the summary is
    // shorter.
    for (int u : {7, 8}) {
        const auto l = unit_lines(u);
        EXPECT_TRUE(has_line(l, " =>  March-Dollase multi-axial model for preferred orientation "));
        EXPECT_TRUE(has_line(l, "     Number of Preferred Orientation Directions:     2"));
        EXPECT_TRUE(
            has_line(l, "     Number of Steps for Integration of cones around (hkl):    12"));
        EXPECT_TRUE(has_line(l, "     Pref-hkl         March-Dollase(r)          Fraction  "));
        EXPECT_TRUE(has_line(l, "  1.00  0.00  0.00      1.2000   0.0100      0.7000   0.0200"));
    }
    // The stored fraction is 1 - 0.7 = 0.3.
    EXPECT_FLOAT_EQ(phase_value(88), 0.3f);
}

TEST_F(Multiaxial, InconsistentFractionsAreSharedEqually) {
    pp().naxes = 3;
    // The first two fractions add up to 1.3, which leaves 1 - 1.3 = -0.3 for the third. The 0.1
    // given below plays no part, and the negative remainder makes the set inconsistent.
    direction(1, 1.0f, 0.0f, 0.7f, 0.0f);
    direction(2, 1.0f, 0.0f, 0.6f, 0.0f);
    direction(3, 1.0f, 0.0f, 0.1f, 0.0f);
    pmr::Write_Multiaxial_Orientation(1, 1, true, false);
    EXPECT_TRUE(has_message(Inconsistent));
    // The slots hold a third each after the call, while the lines checked below still show 0.7,
    // 0.6 and -0.3. The listing thus shows what led to the warning.
    for (int s : {86, 88, 90})
        EXPECT_FLOAT_EQ(phase_value(s), 1.0f / 3.0f);
    const auto l = unit_lines(7);
    const std::size_t h =
        find_line(l, "     Pref-hkl         March-Dollase(r)          Fraction  ");
    ASSERT_LT(h + 3, l.size());
    // The first 39 characters hold the direction and its ratio with sigma; the rest is the
    // fraction.
    EXPECT_EQ(l[h + 1].substr(39), "      0.7000   0.0200");
    EXPECT_EQ(l[h + 2].substr(39), "      0.6000   0.0200");
    EXPECT_EQ(l[h + 3].substr(39), "     -0.3000   0.0200");
}

TEST_F(Multiaxial, SetBackFractionCountsWithItsGuardedValue) {
    // f(1) 1.2 returns to 0.8, so f(2) is 0.2 and the set stays consistent.
    pp().naxes = 2;
    direction(1, 1.0f, 0.0f, 1.2f, 0.4f);
    direction(2, 1.0f, 0.0f, 0.5f, 0.0f);
    pmr::Write_Multiaxial_Orientation(1, 1, true, false);
    EXPECT_TRUE(has_message(Diverged_F));
    // Had the unguarded 1.2 been used, the remainder would be -0.2 and this warning would follow.
    // The guard on a single fraction must therefore run before the remainder is taken.
    EXPECT_FALSE(has_message(Inconsistent));
    EXPECT_FLOAT_EQ(phase_value(86), 0.8f);
    EXPECT_FLOAT_EQ(phase_value(88), 1.0f - 0.8f);
    EXPECT_FLOAT_EQ(phase_mult(86), 0.5f);
}

TEST_F(Multiaxial, OneDirectionIsForcedToOneAndNoneChangesNothing) {
    pp().naxes = 1;
    // With one direction there is nothing to subtract from 1, so its fraction becomes 1 whatever
    // was given.
    direction(1, 1.0f, 0.0f, 0.4f, 0.0f);
    pmr::Write_Multiaxial_Orientation(1, 1, false, false);
    EXPECT_FLOAT_EQ(phase_value(86), 1.0f);
    // No direction: headings only, and slot 84 (a shift coefficient) is left alone.
    pp().naxes = 0;
    // Working out a last fraction for zero directions would address slot 84 + 0, which belongs to
    // another model. The value has to come through unchanged.
    slot(84, 0.25f);
    pmr::Write_Multiaxial_Orientation(1, 1, true, false);
    EXPECT_FLOAT_EQ(phase_value(84), 0.25f);
    const auto l = unit_lines(7);
    EXPECT_TRUE(has_line(l, "     Number of Preferred Orientation Directions:     0"));
    EXPECT_EQ(l.back(), "     Pref-hkl         March-Dollase(r)          Fraction  ");
}

// ---------------------------------------------------------------- 14.131

TEST_F(Phase_Model_Results, ShiftParametersOfModelOne) {
    hd().Sol = 1;
    // Model 1 takes its three shift parameters from slots 38 to 40.
    t::Ishif[0] = 1;
    slot(38, 0.01f, 0.001f, 0.0005f);
    slot(39, 0.02f);
    slot(40, -0.03f, 0.002f, 0.001f);
    pmr::Write_Peak_Shift_Results(1, 1, true, true);
    const auto l = unit_lines(7);
    EXPECT_TRUE(has_line(l,
                         "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   "
                         "Sigma "));
    EXPECT_TRUE(
        has_line(l, "   0.0100  0.0010  0.0005   0.0200  0.0000  0.0000  -0.0300  0.0020  0.0010"));
    // The summary has no room for the shifts: one line of values, then one of sigmas.
    const auto s = unit_lines(8);
    EXPECT_TRUE(has_line(s, "                       Shift1    Shift2    Shift3"));
    EXPECT_TRUE(has_line(s, "                         0.01000   0.02000  -0.03000"));
    EXPECT_TRUE(has_line(s, "                         0.00050   0.00000   0.00100"));
}

TEST_F(Phase_Model_Results, LaueClassShiftRowsTakeTheirSlots) {
    hd().Sol = 1;
    // Each slot holds its own number, so a printed row reads as the list of slots it was taken
    // from.
    for (int s = 64; s <= 84; ++s)
        slot(s, static_cast<float>(s));
    struct Case {
        int mods;
        std::vector<std::vector<int>> rows; // slots listed on each value line
    };
    // The rows show which slots each Laue class uses; unused ones are left out, not printed as
    // zero. The sign of the model does not matter here: 102 and -102 give the same rows.
    const std::vector<Case> cases = {
        {113, {{64}, {70, 71}}},
        {102, {{64, 65, 66, 67}, {70, 71, 72, 73, 74}, {75, 76, 77, 78}}},
        {-102, {{64, 65, 66, 67}, {70, 71, 72, 73, 74}, {75, 76, 77, 78}}},
        {103, {{64, 65, 66}, {70, 71, 72, 73, 74}, {75}}},
        {108, {{64, 65}, {70, 71, 72}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mods);
        clear_unit(7);
        clear_unit(8);
        t::Ishif[0] = c.mods;
        pmr::Write_Peak_Shift_Results(1, 1, true, true);
        const auto l = unit_lines(7);
        // Heading block, then header and value line per row, then the closing blank lines.
        ASSERT_EQ(l.size(), 4 + 2 * c.rows.size() + 3);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            std::string expect;
            // Each slot gives three numbers, value, shift and sigma; the last two are zero as
            // slot() left them.
            for (int s : c.rows[r])
                expect +=
                    " " + lkrn_runtime::write_fmt("(3f8.4)", {static_cast<float>(s), 0.0f, 0.0f});
            EXPECT_EQ(l[5 + 2 * r], expect);
        }
        // The summary of a Laue class has its heading only.
        EXPECT_EQ(unit_lines(8).size(), 3u);
    }
    // Class 101 is checked apart because its numbers have three decimals, not four, and its header
    // is a line of its own.
    t::Ishif[0] = 101;
    clear_unit(7);
    pmr::Write_Peak_Shift_Results(1, 1, true, false);
    const auto l = unit_lines(7);
    EXPECT_TRUE(has_line(l,
                         " =>        D4_022                   D4_211                   D4_121    "
                         "               D4_112                     D4_310 "));
    EXPECT_EQ(l[5].substr(0, 23), "  64.000  0.000  0.000 ");
}

TEST_F(Phase_Model_Results, ShiftConditionsByCount) {
    hd().Sol = 1;
    // All ten conditions are filled, so the number of lines follows from the model number and not
    // from where the table ends.
    for (int i = 0; i < 10; ++i)
        t::Shift_Conditions[0][static_cast<std::size_t>(i)] = {1, 0, 0, 2, i};
    slot(64, 0.5f, 0.01f, 0.02f);
    struct Case {
        int mods, lines;
    };
    // The count is the negative of the model number, from -2 to -10 in the cases here. A model of
    // -1 lists no condition at all, just as 0 does.
    for (Case c : {Case{-2, 2}, Case{-10, 10}, Case{-1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.mods);
        clear_unit(7);
        clear_unit(8);
        t::Ishif[0] = c.mods;
        pmr::Write_Peak_Shift_Results(1, 1, true, true);
        EXPECT_EQ(count_prefix(unit_lines(7), "     1H + "), c.lines);
        EXPECT_EQ(count_prefix(unit_lines(8), "     1H + "), c.lines);
    }
    t::Ishif[0] = -2;
    clear_unit(7);
    pmr::Write_Peak_Shift_Results(1, 1, true, false);
    // The five integers of a condition are the factors of H, K and L, the factor of n and the
    // offset. The first condition takes its parameter from slot 64.
    EXPECT_TRUE(has_line(unit_lines(7), "     1H +   0K +   0L =   2n +/-   0   Shift-param:     "
                                        "0.50000     0.01000     0.02000"));
    // No Sol: nothing.
    hd().Sol = 0;
    clear_unit(7);
    clear_unit(8);
    pmr::Write_Peak_Shift_Results(1, 1, true, true);
    EXPECT_TRUE(unit_lines(7).empty());
    EXPECT_TRUE(unit_lines(8).empty());
}

// ---------------------------------------------------------------- 14.132

TEST_F(Phase_Model_Results, StrainModelNineByStr) {
    hd().Strain_Model = 9;
    // The values go up by 0.1 from slot 18, so the 0.40 found three lines below the heading is
    // slot 21.
    for (int s = 18; s <= 25; ++s)
        slot(s, 0.1f * static_cast<float>(s - 17), 0.0f, 0.01f);
    pmr::Write_Strain_Size_Results(1, 1, true, true);
    auto l = unit_lines(7);
    EXPECT_TRUE(has_line(l, " => Additional strain parameters:"));
    EXPECT_EQ(l[find_line(l, " => Additional strain parameters:") + 3].substr(0, 25),
              "     0.40    0.00    0.01");
    clear_unit(7);
    clear_unit(8);
    // The same strain model now gives the S_hkl coefficients instead of the additional strain
    // parameters; Str decides which of the two layouts is written.
    hd().Str = 1;
    pmr::Write_Strain_Size_Results(1, 1, true, true);
    l = unit_lines(7);
    EXPECT_FALSE(has_line(l, " => Additional strain parameters:"));
    EXPECT_TRUE(has_line(l, " =>             S_400                        S_004                    "
                            "    S_112"));
    EXPECT_TRUE(has_line(unit_lines(8), " =>    S_400       S_004       S_112"));
}

TEST_F(Phase_Model_Results, TriclinicSummaryDecimalsAndRecords) {
    hd().Str = 1;
    hd().Strain_Model = 1;
    t::Rpa = 1;
    // Fifteen coefficients in slots 18 to 32, each a thousandth of its slot number with a sigma a
    // tenth of that. They are written five to a row.
    for (int s = 18; s <= 32; ++s)
        slot(s, 0.001f * static_cast<float>(s), 0.0f, 0.0001f * static_cast<float>(s));
    pmr::Write_Strain_Size_Results(1, 1, false, true);
    const auto l = unit_lines(8);
    const std::size_t r1 =
        find_line(l, " =>    S_400       S_040       S_004       S_220       S_202 ");
    ASSERT_LT(r1 + 5, l.size());
    // The decimals change between the rows: values have six and sigmas five in the first, and the
    // other way round in the second. Slots 18 to 22 fill the first row and 23 to 27 the second.
    EXPECT_EQ(l[r1 + 1], "    0.018000    0.019000    0.020000    0.021000    0.022000");
    EXPECT_EQ(l[r1 + 2], "     0.00180     0.00190     0.00200     0.00210     0.00220");
    EXPECT_EQ(l[r1 + 3], " =>    S_022       S_211       S_121       S_112       S_310 ");
    EXPECT_EQ(l[r1 + 4], "     0.02300     0.02400     0.02500     0.02600     0.02700");
    EXPECT_EQ(l[r1 + 5], "    0.002300    0.002400    0.002500    0.002600    0.002700");
    const auto r = unit_lines(2);
    // Unit 2 takes a GSTR record of values and a SIGM record of sigmas for each row of five: 3 x 2
    // = 6.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], "GSTR     0.018000    0.019000    0.020000    0.021000    0.022000");
    EXPECT_EQ(r[5].substr(0, 5), "SIGM ");
    // No records without Rpa.
    t::Rpa = 0;
    clear_unit(2);
    pmr::Write_Strain_Size_Results(1, 1, false, true);
    EXPECT_TRUE(unit_lines(2).empty());
}

TEST_F(Phase_Model_Results, GeneralizedStrainThenSizeWithoutMixing) {
    hd().Str = 3;
    pp().Npr = 7;
    t::Rpa = 1;
    pmr::Write_Strain_Size_Results(1, 1, true, true);
    const auto l = unit_lines(7);
    const std::size_t gs = find_line(l, " => Generalized strain parameters:");
    const std::size_t gz = find_line(l, " => Generalized size parameters ==>");
    // find_line gives the size of the list for a missing line, so the two comparisons together
    // show that both headings are there and in this order.
    EXPECT_LT(gs, gz);
    EXPECT_LT(gz, l.size());
    EXPECT_EQ(count_prefix(l, " =>   Lorentzian-Anisotropic"), 0);
    // The size summary once, and no size record.
    const auto s = unit_lines(8);
    EXPECT_EQ(count_prefix(s, " => Generalized size parameters ==>"), 1);
    // All size slots are zero, so the line of values and the line of sigmas look alike. Two
    // matches mean that the block was written once.
    EXPECT_EQ(count_prefix(s, "    0.000000    0.000000    0.000000    0.000000    0.000000    "
                              "0.000000"),
              2);
    EXPECT_EQ(unit_lines(2).size(), 4u); // two strain record pairs
    // Str 2 with a strain model and Npr 7: mixing parameter, generalized size.
    clear_unit(7);
    hd().Str = 2;
    hd().Strain_Model = 15;
    // Slot 33 is the mixing parameter, listed with value, shift and sigma.
    slot(33, 0.25f, 0.01f, 0.02f);
    pmr::Write_Strain_Size_Results(1, 1, true, false);
    const auto m = unit_lines(7);
    EXPECT_TRUE(has_line(m, "         0.250000    0.010000    0.020000"));
    EXPECT_TRUE(has_line(m, " => Generalized size parameters ==>"));
}

TEST_F(Phase_Model_Results, SizeConditionsAndHarmonics) {
    // Nine conditions are filled with the same numbers, so that each line written starts alike and
    // can be counted by its prefix.
    for (int c = 0; c < 9; ++c)
        t::Size_Conditions[0][static_cast<std::size_t>(c)].n = {1.0f, 1.0f, 0.0f, 2.0f, 0.0f};
    slot(51, 12.5f, 0.1f, 0.2f);
    struct Case {
        int model, lines;
    };
    // Models -2 to -9 list as many conditions as their number says. At -10 the range is over and
    // nothing is listed, while the shift conditions above still accept -10. A positive model does
    // not list conditions.
    for (Case c : {Case{-2, 2}, Case{-9, 9}, Case{-10, 0}, Case{14, 0}}) {
        SCOPED_TRACE(c.model);
        clear_unit(7);
        hd().Size_Model = c.model;
        pmr::Write_Strain_Size_Results(1, 1, true, false);
        EXPECT_EQ(count_prefix(unit_lines(7), "     1.00 H +   1.00 K + "), c.lines);
    }
    hd().Size_Model = -2;
    clear_unit(7);
    pmr::Write_Strain_Size_Results(1, 1, true, false);
    EXPECT_TRUE(has_line(unit_lines(7), "     1.00 H +   1.00 K +   0.00 L =   2.00 n +/-   0.00   "
                                        "Size-param:    12.50000     0.10000     0.20000"));
    // The quadratic form and the spherical harmonics have the same layout starting at slot 51;
    // only the heading tells them apart.
    for (int model : {30, 16}) {
        clear_unit(7);
        hd().Size_Model = model;
        pmr::Write_Strain_Size_Results(1, 1, true, false);
        const auto l = unit_lines(7);
        EXPECT_EQ(l[1], model == 30
                            ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                            : " => Spherical Harmonics coeff.(size):");
        EXPECT_EQ(l[3].substr(0, 43), "      12.500000      0.100000      0.200000");
        EXPECT_EQ(l.size(), 6u);
    }
}

TEST_F(Phase_Model_Results, SpecialReflectionsByDataKind) {
    pp().Nsp_Ref = 1;
    hd().Furth = 0;
    // The four integers are h, k, l and nvk, as the first columns of the table show.
    t::Special_Reflections[0][0] = {{1, 1, 0, 0}};
    // With Furth 0 the parameters of the first special reflection start at slot 98, with D-HG^2
    // there and D-HL in slot 99.
    slot(98, 0.01f, 0.0f, 0.001f);
    slot(99, 0.02f);
    pmr::Write_Strain_Size_Results(1, 1, true, false);
    auto l = unit_lines(7);
    EXPECT_TRUE(has_line(l, " => Parameters of special reflections selected by the user:"));
    EXPECT_TRUE(has_line(l, "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       "
                            "Shift       Sigma     Del_U/sig1    Sigma     Del_Y/gam2    Sigma"));
    EXPECT_EQ(l.back().substr(0, 53), "   1   1   0    0     0.01000     0.00100     0.02000");
    // For Uni 1 the same slots are printed with three decimals instead of five.
    t::Uni[0] = 1;
    clear_unit(7);
    pmr::Write_Strain_Size_Results(1, 1, true, false);
    EXPECT_EQ(unit_lines(7).back().substr(0, 41), "   1   1   0    0       0.010       0.001");
    // A negative count: the heading only; the summary never lists them.
    pp().Nsp_Ref = -1;
    clear_unit(7);
    pmr::Write_Strain_Size_Results(1, 1, true, true);
    l = unit_lines(7);
    // The last line is the column heading, so no reflection was listed although one is still
    // stored.
    EXPECT_EQ(l.back().substr(0, 16), "   h   k   l  nv");
    EXPECT_TRUE(unit_lines(8).empty());
}

} // namespace
