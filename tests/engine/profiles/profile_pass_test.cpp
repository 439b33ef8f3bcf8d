#include "engine/profiles/profile_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/cycle_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/pv_profiles.h"
#include "library/runtime/format.h"

namespace {

namespace wa = lkrn_work_arrays;
namespace cstate = lkrn_cycle_state;
using lkrn_profile_pass::Profile_Pass;
using lkrn_profile_pass::Profile_Routines;

// Calls in order: "R k" for a reflection, "Y i first-last" for a point.
std::vector<std::string> calls;
void peaks(int k, int, int &, int &) {
    calls.push_back("R " + lkrn_runtime::int_text(k));
}
void point(int i, int, float) {
    const auto &r = lkrn_cw_profiles::Current_Range;
    calls.push_back("Y " + lkrn_runtime::int_text(i) + " " + lkrn_runtime::int_text(r.first) + "-" +
                    lkrn_runtime::int_text(r.last));
}
const Profile_Routines Recording{peaks, point};

class Profile_Pass_Test : public ::testing::Test {
protected:
    void SetUp() override {
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.NPATT = 1;
        d.MaxPOINT = 10;
        d.MaxREFLX = 20000;
        d.MaxPARAM = 4;
        d.MaxOVERL = 8;
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_run_state::Reset_Run_State();
        calls.clear();
    }
    void TearDown() override { wa::Deallocate_Work_Arrays(); }
    // Point codes of the pattern, x = 10 + i.
    static void points(const std::vector<int> &kr) {
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = static_cast<int>(kr.size());
        for (std::size_t i = 0; i < kr.size(); ++i) {
            wa::Point_Arrays.KR(i, 0) = kr[i];
            wa::Point_Arrays.TXV(i, 0) = 10.0f + static_cast<float>(i);
            wa::Point_Arrays.YC(i, 0) = 7.0f;
        }
    }
    static int code(int first, int last) { return first + 20000 * last; }
    void pass() {
        int g = 0, l = 0;
        Profile_Pass(Recording, 1, g, l);
    }
};

// Each reflection once, just before the first point that needs it; a point
// whose last reflection is already prepared prepares nothing.
TEST_F(Profile_Pass_Test, ReflectionsPreparedOnceBeforeTheirFirstPoint) {
    points({code(1, 2), code(1, 2), code(2, 4), code(3, 3), code(4, 6)});
    pass();
    EXPECT_EQ(calls, (std::vector<std::string>{"R 1", "R 2", "Y 1 1-2", "Y 2 1-2", "R 3", "R 4",
                                               "Y 3 2-4", "Y 4 3-3", "R 5", "R 6", "Y 5 4-6"}));
    EXPECT_EQ(cstate::Points_Used[0], 5);
    EXPECT_EQ(cstate::Points_Bragg[0], 5);
}

// The packing first + MaxREFLX * last: 180005 is 5..9; MaxREFLX itself is an
// excluded point, neither counted nor calculated; a last reflection equal to
// MaxREFLX decodes as 0 (no reflection).
TEST_F(Profile_Pass_Test, PointCodesDecodedAndExcludedPointsSkipped) {
    points({180005, 20000, 180005, code(1, 20000)});
    pass();
    EXPECT_EQ(calls, (std::vector<std::string>{"R 1", "R 2", "R 3", "R 4", "R 5", "R 6", "R 7",
                                               "R 8", "R 9", "Y 1 5-9", "Y 3 5-9"}));
    EXPECT_EQ(cstate::Points_Used[0], 3);
    EXPECT_EQ(cstate::Points_Bragg[0], 2);
    EXPECT_EQ(wa::Point_Arrays.YC(1, 0), 7.0f); // excluded point left alone
}

// A point without reflections reaches the point routine only when the
// background is recomputed; otherwise its peak part is cleared.
TEST_F(Profile_Pass_Test, PointsWithoutReflections) {
    for (bool recalc : {true, false}) {
        SCOPED_TRACE(recalc);
        calls.clear();
        cstate::Points_Used[0] = cstate::Points_Bragg[0] = 0;
        cstate::Bkg_Recalc[0] = recalc;
        points({0, code(1, 1), 20000 * 3, code(2, 0)});
        pass();
        if (recalc)
            EXPECT_EQ(calls, (std::vector<std::string>{"Y 1 0-0", "R 1", "Y 2 1-1", "Y 3 0-3",
                                                       "Y 4 2-0"}));
        else
            EXPECT_EQ(calls, (std::vector<std::string>{"R 1", "Y 2 1-1"}));
        EXPECT_EQ(cstate::Points_Used[0], 4);
        EXPECT_EQ(cstate::Points_Bragg[0], 1);
        for (std::size_t i : {0u, 2u, 3u})
            EXPECT_EQ(wa::Point_Arrays.YC(i, 0), recalc ? 7.0f : 0.0f);
    }
}

// The constant-wavelength pair by calculation mode: the general routines, the
// pseudo-Voigt pair for modes 1 and 5, the asymmetric pair from 10.
TEST(Profile_Pass_Routines, PairByCalculationMode) {
    const Profile_Routines general = lkrn_profile_pass::General_CW_Routines();
    EXPECT_EQ(general.Calc_Peaks, &lkrn_cw_profiles::Calc_Peaks_CW);
    EXPECT_EQ(general.Calc_Yi, &lkrn_cw_profiles::Calc_Yi_CW);
    for (int mode = 0; mode <= 18; ++mode) {
        const Profile_Routines r = lkrn_profile_pass::CW_Routines(mode);
        if (mode == 1 || mode == 5) {
            EXPECT_EQ(r.Calc_Peaks, &lkrn_pv_profiles::Calc_Peaks_PV) << mode;
            EXPECT_EQ(r.Calc_Yi, &lkrn_pv_profiles::Calc_Yi_PV) << mode;
        } else if (mode >= 10) {
            EXPECT_EQ(r.Calc_Peaks, &lkrn_asym_profiles::Calc_Peaks_Asym) << mode;
            EXPECT_EQ(r.Calc_Yi, &lkrn_asym_profiles::Calc_Yi_Asym) << mode;
        } else {
            EXPECT_EQ(r.Calc_Peaks, general.Calc_Peaks) << mode;
            EXPECT_EQ(r.Calc_Yi, general.Calc_Yi) << mode;
        }
    }
}

} // namespace
