#include "engine/results/cycle_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/codes/codewords.h"
#include "engine/results/global_results.h"
#include "engine/results/profile_results.h"
#include "engine/results/shift_update.h"
#include "tests/engine/results/results_reference_values.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace shu = lkrn_shift_update;

using Cycle_Results_Test = Results_Test;

TEST_F(Cycle_Results_Test, CycleHeaderAndConvergenceNotice) {
    struct Case {
        int flag;
        bool notice;
    };
    for (const Case c : {Case{0, false}, Case{123, true}}) {
        lkrn_test::open_run_units();
        lkrn_cycle_results::Write_Cycle_Results(3, c.flag);
        const auto out = unit_lines(7);
        ASSERT_GE(out.size(), 5u);
        EXPECT_EQ(out[0], " " + std::string(120, '+'));
        EXPECT_EQ(out[1], "");
        EXPECT_EQ(out[2], " => CYCLE No.:    3");
        EXPECT_EQ(out[3] == " =>  Convergence reached at this CYCLE !!!!", c.notice);
        if (c.notice) {
            EXPECT_EQ(out[4], " =>  Parameter shifts set to zero");
            // The convergence call writes the summary even before the last cycle.
            EXPECT_TRUE(has_line(unit_lines(8), " ==> RESULTS OF REFINEMENT:"));
            EXPECT_TRUE(has_message(" Convergence reached at this CYCLE !!!!: CYCLE No."));
        } else {
            EXPECT_EQ(lkrn_test::unit_contents(8), "");
        }
    }
}

TEST_F(Cycle_Results_Test, UpdateStepRecordsTheFirstPositiveMultiplier) {
    set_param(3, 0.2f, 4e-4f);
    shu::Start_Cycle_Call();
    int count = 0;
    float v = 1.0f;
    const shu::Value_Update u = shu::Update_Value(v, 3, 0.5f, 0.8f, count);
    EXPECT_FLOAT_EQ(v, 1.08f);
    EXPECT_FLOAT_EQ(u.sigma, 0.01f);
    EXPECT_FLOAT_EQ(u.shift, 0.08f);
    EXPECT_FLOAT_EQ(valx(3), 1.08f);
    EXPECT_FLOAT_EQ(svalx(3), 0.01f);
    EXPECT_FLOAT_EQ(dvx(3), 0.08f);

    // A value with m -1 met first does not fill the record; the next one does.
    shu::Start_Cycle_Call();
    work().VALX(3) = 7.0f;
    float w = 2.0f;
    shu::Update_Value(w, 3, -1.0f, 1.0f, count);
    EXPECT_FLOAT_EQ(w, 1.8f);
    EXPECT_FLOAT_EQ(valx(3), 7.0f);
    float x = 3.0f;
    shu::Update_Value(x, 3, 1.0f, 1.0f, count);
    EXPECT_FLOAT_EQ(valx(3), 3.2f);
    // A fixed value is left alone with shift and sigma 0.
    float f = 5.0f;
    const shu::Value_Update z = shu::Update_Value(f, 0, 1.0f, 1.0f, count);
    EXPECT_EQ(f, 5.0f);
    EXPECT_EQ(z.sigma, 0.0f);
    EXPECT_EQ(z.shift, 0.0f);
}

TEST_F(Cycle_Results_Test, BoxLimitsClampTheFirstValueAndReportIt) {
    t::Nre = 1;
    work().NUMPAR(2) = 1;
    work().VLIM1(2) = 0.0f;
    work().VLIM2(2) = 1.0f;
    set_param(3, 0.1f, 1e-4f);
    shu::Start_Cycle_Call();
    int count = 0;
    float v = 0.95f;
    shu::Update_Value(v, 3, 1.0f, 1.0f, count);
    EXPECT_FLOAT_EQ(v, 1.0f);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(work().JPOUT(0), 3);
    // A later value of the parameter follows its change, not its own shift.
    float w = 0.5f;
    shu::Update_Value(w, 3, -1.0f, 1.0f, count);
    EXPECT_NEAR(w, 0.45f, 1e-6f);
    EXPECT_EQ(count, 1);

    shu::Report_Fixed_At_Limits(true, count, 5);
    const std::vector<std::string> expected{
        "", " => WARNING!! the following parameters have gone out of limits!", "",
        "  -> Parameter no.:   3 Fixed to:     1.0000", " "};
    EXPECT_EQ(unit_lines(7), expected);
    EXPECT_EQ(unit_lines(8), expected);

    // A value on its lower limit with no shift is not clamped (strict test).
    shu::Start_Cycle_Call();
    set_param(3, 0.0f, 1e-4f);
    count = 0;
    float l = 0.0f;
    shu::Update_Value(l, 3, 1.0f, 1.0f, count);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(count, 0);
}

TEST_F(Cycle_Results_Test, LaterValuesMoveByTheirMultiplierTimesTheParametersChange) {
    t::Nre = 1;
    work().NUMPAR(0) = 1;
    work().VLIM1(0) = -10.0f;
    work().VLIM2(0) = 1.0f;
    set_param(1, 0.1f, 1e-4f);
    shu::Start_Cycle_Call();
    int count = 0;
    float first = 0.9f; // m 2: proposed 0.2, clamped after 0.1, so the parameter moved 0.05
    shu::Update_Value(first, 1, 2.0f, 1.0f, count);
    EXPECT_FLOAT_EQ(first, 1.0f);
    float second = 0.0f; // m 1, R 0.5
    shu::Update_Value(second, 1, 1.0f, 0.5f, count);
    EXPECT_NEAR(second, 0.025f, 1e-7f);
    // Without limits both would have moved by R m VX: the unclamped path agrees.
    work().VLIM2(0) = 100.0f;
    shu::Start_Cycle_Call();
    float a = 0.0f, b = 0.0f;
    shu::Update_Value(a, 1, 2.0f, 1.0f, count);
    shu::Update_Value(b, 1, 1.0f, 0.5f, count);
    EXPECT_NEAR(a, 0.2f, 1e-7f);
    EXPECT_NEAR(b, 0.05f, 1e-7f);
}

TEST_F(Cycle_Results_Test, LimitReportKeepsFourDigitParameterNumbers) {
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_run_dimensions::Run_Dimensions.MaxPARAM = 1300;
    lkrn_work_arrays::Allocate_Work_Arrays();
    clear_work_arrays();
    work().JPOUT(0) = -1234;
    work().VLIM1(1233) = -0.5f;
    shu::Report_Fixed_At_Limits(false, 1, 1300);
    EXPECT_TRUE(has_line(unit_lines(7), "  -> Parameter no.: 1234 Fixed to:    -0.5000"));
    EXPECT_EQ(lkrn_test::unit_contents(8), "");
}

TEST_F(Cycle_Results_Test, GlobalChi2AndTheShortListing) {
    t::Sho = 1;
    set_global(1, 0.0f, 1, 1.0f);
    set_param(1, 0.01f, 1e-6f);
    for (int cycle = 1; cycle <= 4; ++cycle)
        lkrn_cycle_results::Write_Cycle_Results(cycle, 0);
    EXPECT_EQ(lkrn_test::unit_contents(7), "");
    EXPECT_EQ(lkrn_test::unit_contents(8), "");
    EXPECT_NEAR(t::Pattern_Globals.value(1, 1), 0.04f, 1e-6f);
    lkrn_cycle_results::Write_Cycle_Results(5, 0);
    const std::string chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):  0.156E+01";
    EXPECT_TRUE(has_line(unit_lines(7), chi2));
    EXPECT_TRUE(has_line(unit_lines(8), chi2));
    EXPECT_TRUE(has_line(unit_lines(8), " => No. of fitted parameters:    5"));
    EXPECT_TRUE(has_message(" => Global user-weigthed Chi2 (Bragg contrib.): "));
}

TEST_F(Cycle_Results_Test, MethodLabelsOnlyForRefinedMaximumLikelihoodPatterns) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    t::Iwg[0] = 1;
    t::Iwg[1] = 1;
    t::Pattern_Flag[1] = 0;
    lkrn_cycle_results::Write_Cycle_Results(1, 0);
    EXPECT_EQ(rs::Fit_Method_Label[0], "M.L.");
    EXPECT_EQ(rs::Fit_Method_Label[1], "L.S.");
}

TEST_F(Cycle_Results_Test, GlobalParametersAndRefinedWavelength) {
    set_global(1, 0.0113f, 1, 1.0f);
    set_param(1, 0.001f, 2.5e-7f);
    set_global(9, 1.5412f, 2, 1.0f);
    set_param(2, 0.0f, 1e-8f);
    int count = 0;
    shu::Start_Cycle_Call();
    lkrn_global_results::Write_Global_Results(1, 5, count, true, true);
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, " ==> GLOBAL PARAMETERS FOR PATTERN#  1"));
    EXPECT_TRUE(has_line(out, " => Zero-point:     0.0123    0.0010    0.0005"));
    EXPECT_TRUE(has_line(unit_lines(8), " => Zero-point:     0.0123    0.0005"));
    EXPECT_FLOAT_EQ(t::Lambda[0][0], 1.5412f);
    EXPECT_FLOAT_EQ(t::Lambda[0][1], 1.5412f);
    // A refined wavelength that is not positive leaves the pair as it was.
    t::Lambda[0] = {1.54f, 1.544f};
    set_global(9, -1.0f, 2, 1.0f);
    shu::Start_Cycle_Call();
    lkrn_global_results::Write_Global_Results(1, 5, count, false, false);
    EXPECT_FLOAT_EQ(t::Lambda[0][0], 1.54f);
    EXPECT_FLOAT_EQ(t::Lambda[0][1], 1.544f);
}

TEST_F(Cycle_Results_Test, MicroabsorptionGuardTakesAShiftBackOnceAndRecordsAfterIt) {
    t::MORE[0] = 1;
    set_global(10, 0.9f, 1, 1.0f); // P0 goes to 1.2
    set_param(1, 0.3f, 1e-4f);
    set_global(11, -0.2f, 2, 1.0f); // Cp stays negative without a shift
    set_param(2, 0.0f, 1e-4f);
    int count = 0;
    shu::Start_Cycle_Call();
    lkrn_global_results::Write_Global_Results(1, 5, count, false, false);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 10), 0.9f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 10), 0.5f);
    EXPECT_FLOAT_EQ(valx(1), 0.9f); // recorded after the guard
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 11), 0.5f);
    EXPECT_TRUE(
        has_message(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !"));
    EXPECT_TRUE(has_message(" Warning! Some microabsorption parameter < 0"));
    // The listing gets the guard lines without the listing flag.
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, " ----> Warning! Microabsorption parameter P0 >1 !"));
    EXPECT_TRUE(has_line(out, " ----> Warning! Some microabsorption parameter is negative!"));

    // P0 whose earlier value was negative and that goes above 1 is restored
    // once, not twice.
    set_global(10, -0.5f, 1, 1.0f);
    set_param(1, 2.0f, 1e-4f);
    set_global(11, 0.1f, 2, 1.0f);
    shu::Start_Cycle_Call();
    lkrn_global_results::Write_Global_Results(1, 5, count, false, false);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 10), -0.5f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 10), 0.5f);
}

TEST_F(Cycle_Results_Test, ProfileGuards) {
    t::Nph = 1;
    cubic_cell();
    t::Phase_Pattern[0][0].Npr = 7;
    set_phase_slot(1, 0.001f, 1, 1.0f);
    set_param(1, -0.002f, 1e-8f);
    set_phase_slot(13, 0.05f, 2, 1.0f);
    set_param(2, -0.15f, 1e-6f);
    set_phase_slot(15, 0.01f, 3, 1.0f);
    set_param(3, -0.02f, 1e-6f);
    int count = 0;
    shu::Start_Cycle_Call();
    lkrn_profile_results::Write_Profile_Results(1, 1, count, true, true, rs::Param_Stored_Mark);
    EXPECT_FLOAT_EQ(phase_value(1), 1.E-10f);
    EXPECT_FLOAT_EQ(lkrn_codewords::Join_Codeword(1, phase_mult(1)), 10.5f);
    EXPECT_TRUE(has_message(" WARNING, Negative Scale factor for phase:"));
    EXPECT_TRUE(has_message(
        " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts"));
    const auto out = unit_lines(7);
    EXPECT_TRUE(
        has_line(out, " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"));
    EXPECT_EQ(phase_value(13), 0.0f);
    EXPECT_TRUE(
        has_line(out, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2"));
    EXPECT_FALSE(has_line(
        out, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2"));
    EXPECT_FLOAT_EQ(phase_value(15), 0.0001f);
    EXPECT_FLOAT_EQ(rs::Phase_Slot_Sigma[14], 1.0f);
    EXPECT_FLOAT_EQ(valx(3), 0.0001f);
    EXPECT_FLOAT_EQ(svalx(3), 1.0f);
    EXPECT_TRUE(has_message(" WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2"));

    // With box limits the in-loop guard leaves X to the limit machinery.
    t::Nre = 1;
    set_phase_slot(15, 0.01f, 3, 1.0f);
    shu::Start_Cycle_Call();
    lkrn_profile_results::Write_Profile_Results(1, 1, count, false, false, rs::Param_Stored_Mark);
    EXPECT_FLOAT_EQ(phase_value(15), -0.01f);
}

// The time-of-flight Gam-1 and Sig-1 guards put back a shift that takes the value below 0
// (multiplier halved, sigma 0, the warning); a value already below 0 at the start of the
// cycle moves, up or down, as its shift says, or it could never refine. With a resolution
// file, and for the constant-wavelength V of the same slot, no guard acts.
TEST_F(Cycle_Results_Test, TofWidthGuardsPutBackOnlyAShiftThatCrossesZero) {
    struct Case {
        const char *name;
        int uni, res, slot;
        float start, shift, end;
        bool fired;
    };
    const char *sig1 =
        " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2";
    const char *gam1 =
        " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2";
    const Case cases[] = {
        {"Sig-1 crosses 0", 1, 0, 4, 2.0f, -5.0f, 2.0f, true},
        {"Sig-1 lands on 0", 1, 0, 4, 2.0f, -2.0f, 0.0f, false},
        {"Sig-1 below 0, down", 1, 0, 4, -2.0f, -1.0f, -3.0f, false},
        {"Sig-1 below 0, up", 1, 0, 4, -2.0f, 1.0f, -1.0f, false},
        {"Sig-1 below 0, across", 1, 0, 4, -2.0f, 3.0f, 1.0f, false},
        {"Sig-1 with a resolution file", 1, 1, 4, 2.0f, -5.0f, -3.0f, false},
        {"Gam-1 crosses 0", 1, 0, 47, 1.0f, -4.0f, 1.0f, true},
        {"Gam-1 below 0, down", 1, 0, 47, -1.0f, -0.5f, -1.5f, false},
        {"Gam-1 below 0, up", 1, 0, 47, -1.0f, 0.25f, -0.75f, false},
        {"constant wavelength V", 0, 0, 4, 0.002f, -0.01f, -0.008f, false},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        t::Nph = 1;
        cubic_cell();
        t::Phase_Pattern[0][0].Npr = c.uni == 1 ? 9 : 5;
        t::Uni[0] = c.uni;
        t::Res[0] = c.res;
        set_phase_slot(1, 1.0f);
        set_phase_slot(c.slot, c.start, 1, 1.0f);
        set_param(1, c.shift, 1e-4f);
        int count = 0;
        shu::Start_Cycle_Call();
        lkrn_profile_results::Write_Profile_Results(1, 1, count, false, false,
                                                    rs::Param_Stored_Mark);
        EXPECT_FLOAT_EQ(phase_value(c.slot), c.end);
        EXPECT_FLOAT_EQ(phase_mult(c.slot), c.fired ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(valx(1), c.end);
        EXPECT_FLOAT_EQ(rs::Phase_Slot_Sigma[static_cast<std::size_t>(c.slot - 1)],
                        c.fired ? 0.0f : 0.01f);
        EXPECT_EQ(has_message(c.slot == 4 ? sig1 : gam1), c.fired);
    }
}

TEST_F(Cycle_Results_Test, CellStepSnapsAnglesAndStoresVolume) {
    t::Nph = 1;
    // A zero metric has no cell: the stored one stays.
    t::Phase_Cell[0][0] = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
    int none = 0;
    lkrn_profile_results::Write_Profile_Results(1, 1, none, false, false, rs::Param_Stored_Mark);
    EXPECT_EQ(t::Phase_Cell[0][0][0], 4.0f);
    // Monoclinic with beta a hundred-thousandth of a degree below 90.
    const float c = std::cos(89.99999f * 3.14159265f / 180.0f);
    const float s2 = 1.0f - c * c;
    set_phase_slot(6, 1.0f / (25.0f * s2));
    set_phase_slot(7, 1.0f / 36.0f);
    set_phase_slot(8, 1.0f / (49.0f * s2));
    set_phase_slot(10, -2.0f * c / (5.0f * 7.0f * s2));
    int count = 0;
    shu::Start_Cycle_Call();
    lkrn_profile_results::Write_Profile_Results(1, 1, count, false, false, rs::Param_Stored_Mark);
    EXPECT_EQ(t::Phase_Cell[0][0][4], 90.0f);

    // Hexagonal a 3, c 5: gamma snapped to 120 and the cctbx volume.
    const float A = 4.0f / 27.0f;
    set_phase_slot(6, A);
    set_phase_slot(7, A);
    set_phase_slot(8, 1.0f / 25.0f);
    set_phase_slot(10, 0.0f);
    set_phase_slot(11, A);
    t::Phase_Symmetry[0].Laue = 12;
    lkrn_profile_results::Write_Profile_Results(1, 1, count, false, false, rs::Param_Stored_Mark);
    EXPECT_EQ(t::Phase_Cell[0][0][5], 120.0f);
    EXPECT_NEAR(t::Phase_Cell[0][0][0], 3.0f, 1e-5f);
    EXPECT_NEAR(rs::Phase_Volume_Table[0][0].V, results_reference::Hex_Volume, 1e-3);
    EXPECT_NEAR(t::Phase_Cell_Type[0].CellVol, results_reference::Hex_Volume, 1e-3);
}

TEST_F(Cycle_Results_Test, PropagationVectorsAreSizedByTheirCountAndCarryTheMultiplier) {
    t::Nph = 1;
    cubic_cell();
    t::Phase_Header[0].Nvk = 30;
    auto &kv = t::Kvec_Param_Table;
    kv.value(1, 30, 2) = 0.25f;
    kv.code(1, 30, 2) = -2.0f;
    kv.param_number(1, 30, 2) = 4;
    set_param(4, 0.01f, 1e-6f);
    int count = 0;
    shu::Start_Cycle_Call();
    lkrn_profile_results::Write_Profile_Results(1, 1, count, false, false, rs::Param_Stored_Mark);
    ASSERT_EQ(rs::Kvec_Sigma.size(), 30u);
    EXPECT_FLOAT_EQ(rs::Kvec_Sigma[29][1], 0.002f);
    EXPECT_FLOAT_EQ(rs::Kvec_Shift[29][1], -0.02f);
    EXPECT_FLOAT_EQ(kv.value(1, 30, 2), 0.23f);
}

} // namespace
