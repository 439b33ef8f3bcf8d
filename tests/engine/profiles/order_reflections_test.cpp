/*
 * Runs Order_Reflections on a grid of twenty points from 10.0 to 19.5 and checks the range of
 * contributing reflections it leaves for each point in KR, along with its stops and listings.
 * Everything passes through shared engine tables: SetUp fills them with a neutral state,
 * reflections() adds positions and widths, a test changes a flag or limit, and the call then packs
 * first + R * last into KR. The tables must be ready before the call, which takes only the pattern
 * number and the point count. Stops arrive as Program_Stop exceptions, and their wording is
 * compared with unit 7 and the captured messages.
 */
#include "engine/profiles/order_reflections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using lkrn_order_reflections::Order_Reflections;
// Must equal the size given to start_small_run, because the expected codes are packed with it:
// first 2 and last 2 give 2 + 400 * 2 = 802.
constexpr int R = 400; // MaxREFLX of the small run

class Order_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(R, 200, 1);
        t::Uni.fill(0);
        t::Nex.fill(0);
        t::Ls2.fill(0);
        t::Ls3.fill(0);
        t::Nba.fill(0);
        t::Constant_Step.fill(1);
        // Point n lies at 10.0 + 0.5 * (n - 1), so 12.0 is point 5. These bounds have to agree
        // with NPTS and the TXV values filled in below.
        t::Thmin[0] = 10.0f;
        t::Step[0] = 0.5f;
        t::Thmax[0] = 19.5f;
        t::Wdt[0] = 1.0f;
        // Lies above all positions used in these tests, so the asymmetry check stays quiet until a
        // test lowers it.
        t::AsyLim[0] = 100.0f;
        std::fill(t::Pattern_Globals.values.begin(), t::Pattern_Globals.values.end(), 0.0f);
        std::fill(t::Phase_Param_Table.values.begin(),
                  t::Phase_Param_Table.values.begin() + t::Phase_Slots, 0.0f);
        std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.begin() + t::Phase_Slots,
                  0);
        auto &p = lkrn_work_arrays::Point_Arrays;
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 20;
        for (std::size_t i = 0; i < 20; ++i) {
            p.TXV(i, 0) = 10.0f + 0.5f * static_cast<float>(i);
            p.Y(i, 0) = 100.0f;
            p.VAR(i, 0) = 100.0f;
        }
    }
    void TearDown() override { lkrn_test::end_small_run(); }

    // Reflections of phase 1 at positions x with FWHM H.
    static void reflections(const std::vector<float> &x, float H) {
        auto &r = lkrn_work_arrays::Reflection_Arrays;
        // The count replaces the earlier one, so a test may call this again with another list and
        // then reorder.
        refl::phase_in_pattern(1, 1).NREF_PH = static_cast<int>(x.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            // The running index goes in as l, which keeps the indices distinct; the first
            // reflection is 1 0 0, as the listing test expects.
            r.IREFS(k, 0) = lkrn_packed_hkl::Pack_Hkl(1, 0, static_cast<int>(k), 1, 1);
            r.REFS(k, 0, 0) = H;
            r.REFS(k, 1, 0) = x[k];
        }
    }
    static int KR(int i) {
        return lkrn_work_arrays::Point_Arrays.KR(static_cast<std::size_t>(i - 1), 0);
    }
    // A refused run is reported by an exception; a run that completes falls through to the return
    // after the catch.
    static std::string stop_text(int npts = 20) {
        try {
            Order_Reflections(1, npts);
        } catch (const lkrn_runtime::Program_Stop &s) {
            return s.what();
        }
        return "";
    }
};

} // namespace

TEST_F(Order_Test, HalfAStepPastAPointIncludesItAndTheFirstPointStartsAtTheLowestReflection) {
    // Reflection 1 lies below the pattern and reaches no point; reflection 2 at
    // point 5 with half a step on each side reaches points 5 and 6 (rounding by
    // + 1.5), and is the lowest reflection that reaches a point.
    reflections({5.0f, 12.0f}, 0.25f);
    Order_Reflections(1, 20);
    EXPECT_EQ(KR(4), 0);
    EXPECT_EQ(KR(5), 2 + R * 2);
    EXPECT_EQ(KR(6), 2 + R * 2);
    EXPECT_EQ(KR(7), 0);
    EXPECT_EQ(lkrn_test::Captured_Messages.at(0),
              " Ordering reflections contributing to each point for pattern:");
    // With reflection 1 at the first point, the lowest point whose first is above it
    // starts at reflection 1.
    reflections({10.0f, 12.0f}, 0.25f);
    Order_Reflections(1, 20);
    EXPECT_EQ(KR(1), 1 + R * 1);
    EXPECT_EQ(KR(5), 1 + R * 2); // first reset to 1 at the lowest covered point
    EXPECT_EQ(KR(6), 2 + R * 2);
}

TEST_F(Order_Test, ExcludedRegionsAndReflectionsAboveTheRange) {
    reflections({11.0f, 25.0f}, 1.0f);
    t::Nex[0] = 2;
    // Points 1 and 2 (10.0 and 10.5) fall in the first region, points 17 and 18 (18.0 and 18.5) in
    // the second. Reflection 1 spans 10.0 to 12.0, so only the exclusion keeps it from points 1
    // and 2.
    t::Excluded_Low[0] = {5.0f, 18.0f};
    t::Excluded_High[0] = {10.6f, 18.6f};
    Order_Reflections(1, 20);
    // The excluded code is 0 + 400 * 1 = 400, distinct from the 0 of a point that no reflection
    // reaches.
    EXPECT_EQ(KR(1), R); // first 0, last 1
    EXPECT_EQ(KR(2), R);
    EXPECT_EQ(KR(3), 1 + R * 1);
    EXPECT_EQ(KR(17), R);
    EXPECT_EQ(KR(18), R);
    // A reflection wholly above the range reaches no point, the last one neither.
    EXPECT_EQ(KR(20), 0);
}

TEST_F(Order_Test, OverlapLimitIsMaxOverlAndOneMoreStops) {
    const int overl = lkrn_run_dimensions::Run_Dimensions.MaxOVERL;
    std::vector<float> x(static_cast<std::size_t>(overl), 12.0f);
    reflections(x, 0.5f);
    Order_Reflections(1, 20);
    EXPECT_EQ(KR(5), 1 + R * overl);

    x.push_back(12.0f);
    // Equal positions pile all reflections on the same points. A reach of 0.5 around 12.0 covers
    // points 4 to 6, so point 4 is the first over the limit and the report names the 4th step.
    reflections(x, 0.5f);
    // Unit 7 is compared as a whole below, so it has to hold the text of this stop alone.
    lkrn_test::open_run_units();
    EXPECT_EQ(stop_text(), " Excessive peak overlap");
    const auto &m = lkrn_test::Captured_Messages;
    // Protects the index m.size() - 2, which would wrap around on a shorter list.
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2], " Excessive peak overlap! (see *.OUT)");
    EXPECT_EQ(lkrn_test::unit_contents(7),
              " => Excessive peak overlap for pattern   1\n"
              "    at the     4th step there are    11 reflections\n"
              " => Solutions: \n"
              "    Decrease the value of *WDT* which is now    1.000\n"
              "    Perhaps the FWHM parameters give too broad peaks\n"
              "    Change the starting values of FWHM parameters!\n"
              "    The maximun allowed number of reflections contributing\n"
              "    to a single point is:     10\n");
}

TEST_F(Order_Test, NoReflectionsAnywhereStops) {
    // The higher reflection reaches only 3.5, well below the first point at 10.0.
    reflections({2.0f, 3.0f}, 0.5f);
    EXPECT_EQ(stop_text(), " NO REFLECTIONS FOUND -> Check your input data");
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(KR(i), 0);
}

TEST_F(Order_Test, AsymmetryAndOrientationChecks) {
    reflections({12.0f}, 0.5f);
    // The only reflection, at 12.0, now lies above the limit while slot 14 carries a parameter
    // number; the two together cause the stop.
    t::AsyLim[0] = 11.0f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 14, 1)] = 3;
    EXPECT_EQ(stop_text(), " Asymmetry parameters usage invalid !!");
    EXPECT_EQ(lkrn_test::unit_contents(7), " => Asymmetry parameters usage invalid !!\n");
    EXPECT_EQ(lkrn_test::Captured_Messages.at(1),
              " Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");

    // Slot 14 keeps its number, so the limit must go back above 12.0 before the run can get as far
    // as the orientation check.
    t::AsyLim[0] = 100.0f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 13, 1)] = 4;
    lkrn_test::open_run_units();
    // Messages are indexed from the start, with the ordering heading at 0 and the stop text at 1,
    // so old entries would shift them.
    lkrn_test::Captured_Messages.clear();
    EXPECT_EQ(stop_text(), " Preferred orientation usage invalid !!");
    EXPECT_EQ(lkrn_test::unit_contents(7), " => Preferred orientation usage invalid !!\n");
    EXPECT_EQ(lkrn_test::Captured_Messages.at(1), " Preferred orientation usage invalid !!");
    // A non-zero orientation parameter may be refined.
    t::Phase_Param_Table.value(1, 12, 1) = 0.5f;
    EXPECT_EQ(stop_text(), "");
}

TEST_F(Order_Test, ReflectionListingHeaderAndLine) {
    reflections({12.0f}, 0.5f);
    // Ls3 asks for the listing by reflection, and Ls2 in the next test for the one by point. SetUp
    // zeroes both.
    t::Ls3[0] = 1;
    Order_Reflections(1, 20);
    EXPECT_EQ(lkrn_test::unit_contents(7),
              " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   \n"
              "\n"
              "    1   1      1   0   0     1       0.500      12.000       0.000       0.000"
              "       0.000       0.000\n");
}

TEST_F(Order_Test, PointListingTitleHeaderAndPoints) {
    reflections({12.0f}, 0.5f);
    t::Ls2[0] = 1;
    Order_Reflections(1, 20);
    const std::string text = lkrn_test::unit_contents(7);
    const std::string head = "\n"
                             " Pattern from       10.000000 to      19.500000 in steps of "
                             "   0.500000   2theta  \n"
                             "     2theta         Ytotal         Backg         Ynet      "
                             "Variance  K11  K21\n"
                             "       10.000        100.00          0.00        100.00     "
                             "100.000    0    0\n";
    // Only the beginning is compared here. The first point has no reflection and ends in 0 0; the
    // line at 12.0 is searched for separately because three points come between.
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("       12.000        100.00          0.00        100.00     100.000"
                        "    1    1\n"),
              std::string::npos);
}
