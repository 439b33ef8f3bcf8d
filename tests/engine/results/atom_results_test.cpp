#include "engine/results/atom_results.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/phase_setup_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/results/shift_update.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;

class Atom_Results_Test : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        t::Nph = 1;
        t::Phase_Header[0].Nat = 1;
        t::Phase_Header[0].Name = "Silicon";
        t::Phase_Pattern[0][0].Contr = 1;
        t::Atom[0] = "Si";
        t::Phase_Cell_Type[0].cell = {5.43f, 5.43f, 5.43f};
        auto &at = t::Atom_Param_Table;
        const float v[5] = {0.125f, 0.25f, 0.375f, 0.5f, 1.0f};
        for (int k = 1; k <= 5; ++k)
            at.value(1, k) = v[k - 1];
        at.param_number(1, 1) = 1;
        at.code(1, 1) = 1.0f;
        set_param(1, 0.0f, 0.00012f * 0.00012f);
        at.param_number(1, 4) = 2;
        at.code(1, 4) = 1.0f;
        set_param(2, 0.0f, 0.02f * 0.02f);
        lkrn_phase_setup_tables::Mult[0] = 8; // the set-up's site multiplicity
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 120;
    }
    void run(bool listing, bool full) {
        int count = 0;
        lkrn_shift_update::Start_Cycle_Call();
        lkrn_atom_results::Write_Atom_Results(1, 0, count, listing, full);
    }
};

TEST_F(Atom_Results_Test, SummaryLineCountsUnitsOfTheLastDigitInSinglePrecision) {
    run(true, true);
    const auto sum = unit_lines(8);
    EXPECT_TRUE(has_line(sum, " Si      0.12500(  12)  0.25000(   0)  0.37500(   0)  0.500( 20)  "
                              "1.000(  0)    8"));
    EXPECT_TRUE(has_line(sum, " =>  No. of reflections for pattern#:   1:   120  "));
    EXPECT_TRUE(has_line(sum, " => Phase No.  1 Silicon                                 P 1      "
                              "           "));
    EXPECT_TRUE(has_line(unit_lines(7), " => Phase  1 Name: " + lkrn_text::fit("Silicon", 70)));
}

TEST_F(Atom_Results_Test, LargeSigmaIsBoundedInTheListingOnly) {
    set_param(1, 0.0f, 1.7f * 1.7f);
    t::Lambda[0] = {1.54f, 1.544f};
    run(true, true);
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, " Si       0.12500 0.00000 1.00000  0.25000 0.00000 0.00000  0.37500 "
                              "0.00000 0.00000  0.50000 0.00000 0.02000  1.00000 0.00000 0.00000"));
    EXPECT_NE(lkrn_test::unit_contents(8).find(" 0.12500(****)"), std::string::npos);
    EXPECT_FLOAT_EQ(svalx(1), 1.7f);
    EXPECT_TRUE(has_line(unit_lines(8), " =>  No. of reflections for pattern#:   1:   120/2"));
}

TEST_F(Atom_Results_Test, LayerAxisScalesTheListedCoordinateOnly) {
    t::Phase_Commands[0].Layer_Kind = 3;
    t::Phase_Cell_Type[0].cell = {5.0f, 5.0f, 10.0f};
    t::Atom_Param_Table.value(1, 3) = 0.05f;
    run(true, false);
    const auto out = unit_lines(7);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().substr(0, 67),
              " Si       0.12500 0.00000 0.00012  0.25000 0.00000 0.00000  0.50000");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 3), 0.05f);
    EXPECT_EQ(lkrn_test::unit_contents(8), "");
}

TEST_F(Atom_Results_Test, RecordFileOnlyOnTheFullCall) {
    t::Rpa = 1;
    run(true, false);
    EXPECT_EQ(lkrn_test::unit_contents(2), "");
    run(true, true);
    const auto rpa = unit_lines(2);
    ASSERT_GE(rpa.size(), 6u);
    EXPECT_EQ(rpa[0].substr(0, 12), "PHAS1 Silico");
    EXPECT_EQ(rpa[2], "NATM    1");
    EXPECT_EQ(rpa[4].substr(0, 5), "ATOM ");
    EXPECT_EQ(rpa[5], "SIGM        0.00012   0.00000   0.00000   0.02000   0.00000");
}

TEST_F(Atom_Results_Test, ProfileMatchingPhaseHasHeadersButNoAtomColumns) {
    t::Phase_Header[0].Jbt = 2;
    run(true, true);
    const std::string out = lkrn_test::unit_contents(7);
    EXPECT_NE(out.find(" => Phase  1 Name: Silicon"), std::string::npos);
    EXPECT_EQ(out.find(" => New parameters"), std::string::npos);
    EXPECT_EQ(lkrn_test::unit_contents(8).find("ATOM PARAMETERS"), std::string::npos);
}

} // namespace

// A moment set of a modulated atom: the summary shows each value with its sigma in units of
// the last digit, numbers only in the formatted record.
TEST_F(Atom_Results_Test, DisplacementSetsOfAModulatedAtomReachTheSummary) {
    t::Phase_Header[0].Jbt = 15;
    t::Phase_Symmetry[0].DepMat = 1;
    rs::Displacement_Waves[0] = 1;
    auto &at = t::Atom_Param_Table;
    at.value(1, 19) = 0.01f;
    at.param_number(1, 19) = 3;
    at.code(1, 19) = 1.0f;
    set_param(3, 0.0f, 0.00012f * 0.00012f);
    at.value(1, 25) = 0.25f;
    run(false, true);
    const std::string sum = lkrn_test::unit_contents(8);
    EXPECT_NE(sum.find(" Si       0.01000(  12)  0.00000(   0)  0.00000(   0) "), std::string::npos)
        << sum;
    EXPECT_NE(sum.find("  0.00000(   0)  0.25000(   0)  <-- imaginary components"),
              std::string::npos)
        << sum;
}
