// The end-of-run reflection pass on small patterns built here: the observed
// intensities shared out from the profile, the phase R-factors, the listing's
// reflection table and the reflection files.
#include "engine/results/reflection_listings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/peak_shape.h"
#include "engine/results/reflection_intensities.h"
#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "tests/engine/results/final_tables_reference_values.h"
#include "tests/engine/results/results_test_support.h"
#include "tests/engine/support/tabulated_f2.h"

namespace {

using namespace results_test;
namespace rlist = lkrn_reflection_listings;
namespace ri = lkrn_reflection_intensities;
namespace rt = lkrn_runtime;

// Each test builds a small pattern in the global work arrays in a fixed order: SetUp lays the grid
// and background, add_reflection adds peaks to YC, observe turns YC into Y, and then the listing
// pass runs. The tests read back the agreement tables and the text units.
class Reflection_Pass : public Results_Test {
protected:
    // The grid runs from 20.0 to 20 + 0.05 * 199 = 29.95 degrees, so a reflection placed above
    // 29.95 lies outside the pattern.
    static constexpr int Points = 200;
    void SetUp() override {
        Results_Test::SetUp();
        auto &pa = lkrn_work_arrays::Point_Arrays;
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = Points;
        t::Constant_Step[0] = 1;
        t::Thmin[0] = 20.0f;
        t::Step[0] = 0.05f;
        t::Thmax[0] = 20.0f + 0.05f * (Points - 1);
        t::Wdt[0] = 8.0f;
        t::AsyLim[0] = 0.0f;
        t::Nex.fill(0);
        t::Ymax_Observed[0] = 1000.0f;
        t::Ioc.fill(1);
        t::Hkl.fill(0);
        t::Fou.fill(0);
        t::Nba.fill(0);
        for (int i = 0; i < Points; ++i) {
            pa.TXV(static_cast<std::size_t>(i), 0) = 20.0f + 0.05f * static_cast<float>(i);
            // Every point gets the same nonzero word. PointsWithoutReflectionsGiveTheFloorValues
            // sets it to zero to say that no reflection reaches a point.
            pa.KR(static_cast<std::size_t>(i), 0) = 1 + 400 * 100;
            pa.BK(static_cast<std::size_t>(i), 0) = 10.0f;
            pa.VAR(static_cast<std::size_t>(i), 0) = 1.0f;
        }
        // Only phases 1 to 3 are prepared here. A test that uses a higher phase must set its Contr
        // and scale itself, as the packed-word test does for phase 12.
        for (int ph = 1; ph <= 3; ++ph) {
            t::Phase_Pattern[ix(ph)][0].Contr = 1;
            t::Phase_Pattern[ix(ph)][0].Npr = 0;
            set_scale(ph, 1.0f);
        }
        rt::open_text_unit(10);
    }
    void TearDown() override {
        rt::close_unit(10);
        // A test's writer may capture that test's locals by reference, so it must not outlive the
        // test.
        rlist::Grouped_Writer = nullptr;
        lkrn_test::remove_tabulated_f2();
        Results_Test::TearDown();
    }
    // Turns a 1-based number into an array index. The argument must be at least 1, since 0 would
    // wrap to a huge unsigned value.
    static std::size_t ix(int n) { return static_cast<std::size_t>(n - 1); }
    static void set_scale(int ph, float s) { t::Phase_Param_Table.value(ph, 1, 1) = s; }
    // Reflection k (1-based) of a phase, with its profile added to YC.
    void add_reflection(int k, int ph, int h, int kk, int l, float tt, float H, float F2,
                        int code = 1) {
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        const std::size_t i = ix(k);
        // The phase travels inside the packed word together with the indices and the code, so the
        // word alone tells to which phase entry k belongs.
        ra.IREFS(i, 0) = lkrn_packed_hkl::Pack_Hkl(h, kk, l, code, ph);
        ra.REFS(i, 0, 0) = H;
        ra.REFS(i, 1, 0) = tt;
        ra.REFS(i, 2, 0) = 1.0f;
        // Bragg's law, d = lambda / (2 sin theta). Half of tt is theta and 0.017453292 is pi/180;
        // tt = 25 gives d of about 3.559.
        ra.REFS(i, 3, 0) = 1.5406f / (2.0f * std::sin(tt * 0.5f * 0.017453292f));
        ra.FF(i, 0) = F2;
        ra.CORR(i, 0) = 1.0f;
        ra.MLT(i, 0) = 8;
        // The count grows on each call, even when k is reused. To replace a reflection, set
        // NREF_PH back to zero first.
        lkrn_reflection_tables::phase_in_pattern(ph, 1).NREF_PH += 1;
        auto &pa = lkrn_work_arrays::Point_Arrays;
        for (int p = 0; p < Points; ++p) {
            const float d = pa.TXV(static_cast<std::size_t>(p), 0) - tt;
            // A Gaussian of unit area and full width H at half height: 2.7725887 is 4 ln 2 and
            // 0.93943727 is 2 sqrt(ln 2 / pi). F2 = 100 with H = 0.2 peaks at about 469.7, and its
            // integral over 2theta is F2, which is why the tests can expect Icalc = F^2.
            pa.YC(static_cast<std::size_t>(p), 0) +=
                F2 * 0.93943727f * std::exp(-2.7725887f * d * d / (H * H)) / H;
        }
    }
    // Y - b = factor (YC - b), YC holding the background.
    void observe(float factor) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        for (int p = 0; p < Points; ++p) {
            float &yc = pa.YC(static_cast<std::size_t>(p), 0);
            // Call this once, after the last add_reflection: YC must hold peaks alone, and a
            // second call would add the background again. The 10 must equal the BK of SetUp. With
            // factor 2, a peak of 469.7 gives YC = 479.7 and Y = 949.4.
            yc += 10.0f;
            pa.Y(static_cast<std::size_t>(p), 0) = 10.0f + factor * (yc - 10.0f);
        }
    }
};

// With Y - b twice YC - b, the summed observed intensity is 300 against 150 calculated, so R_Bragg
// = 100 * (300 - 150) / 300 = 50.
TEST_F(Reflection_Pass, DoubledCountsGiveTwiceTheCalculatedIntensityAndFiftyPercent) {
    t::Nph = 1;
    add_reflection(1, 1, 1, 0, 0, 25.0f, 0.2f, 100.0f);
    add_reflection(2, 1, 1, 1, 0, 26.0f, 0.2f, 50.0f);
    observe(2.0f);
    rlist::Reflection_Listing(1, 1);
    auto &a = rs::Phase_Agreement_Tables;
    EXPECT_NEAR(a.R_Bragg[0][0], 50.0f, 1.0e-3f);
    // The result is stored twice, in the agreement tables and in the pattern tables, and both
    // copies must agree.
    EXPECT_NEAR(t::R_Bragg[0][0], 50.0f, 1.0e-3f);
    // The profile integral over the points is one: Iobs = 2 Icalc = 2 F^2.
    EXPECT_NEAR(a.Sum_Iobs[0][0], 300.0f, 0.3f);
    // RF from the moduli: |sqrt 2 - 1| / sqrt 2.
    EXPECT_NEAR(a.RF[0][0], 100.0f * (1.0f - 1.0f / std::sqrt(2.0f)), 1.0e-2f);
    ri::Reflection_Values v;
    ri::Phase_Sums s;
    // The assertion ends the test if the reflection is refused, so the intensity checks below run
    // only on an accepted v.
    ASSERT_TRUE(ri::Reflection_In_Range(1, 1, v));
    ri::Reflection_Intensity(1, 1, 1, v, s);
    EXPECT_NEAR(v.Iobs, 2.0f * v.Icalc, 1.0e-3f * v.Icalc);
    // q is the square root of calculated over observed intensity, here sqrt(1/2) or about 0.707.
    EXPECT_FLOAT_EQ(v.q, std::sqrt(0.5f));
}

TEST_F(Reflection_Pass, APerfectFitGivesZeroAndDroppedReflectionsAddNothing) {
    t::Nph = 1;
    add_reflection(1, 1, 1, 0, 0, 25.0f, 0.2f, 100.0f);
    add_reflection(2, 1, 2, 0, 0, 27.0f, 0.2f, 100.0f); // inside the excluded region
    add_reflection(3, 1, 3, 0, 0, 40.0f, 0.2f, 100.0f); // beyond Thmax
    observe(1.0f);
    // The second reflection's points count as if it had been observed twice.
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // The extra 500 counts lie within one degree of the second reflection. If that reflection
    // entered the sums, R_Bragg would leave zero. The first one, at 25.0, is five widths away from
    // the raised points and is not touched.
    for (int p = 0; p < Points; ++p) {
        const float x = pa.TXV(static_cast<std::size_t>(p), 0);
        if (x > 26.0f && x < 28.0f)
            pa.Y(static_cast<std::size_t>(p), 0) += 500.0f;
    }
    // SetUp clears the count of excluded regions, so it has to be set along with the limits. The
    // region 26.9 to 27.1 holds the centre at 27.0 but not the whole peak.
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 26.9f;
    t::Excluded_High[0][0] = 27.1f;
    rlist::Reflection_Listing(1, 1);
    EXPECT_NEAR(rs::Phase_Agreement_Tables.R_Bragg[0][0], 0.0f, 1.0e-3f);
    const auto lines = unit_lines(7);
    int rows = 0;
    // A table row begins with its number in seven columns; the length test keeps short lines that
    // happen to start alike out of the count.
    for (const auto &l : lines)
        if (l.size() > 30 && l.compare(0, 7, "      1") == 0)
            ++rows;
    EXPECT_EQ(rows, 1);
    for (const auto &l : lines)
        EXPECT_EQ(l.find("      2   1"), std::string::npos) << l;
}

// The pattern is flat background with no reflection. The zero sum is replaced by one before the
// division, so R_Bragg comes out as 0 and not as NaN.
TEST_F(Reflection_Pass, AnEmptyPhaseSaysSoAndDividesByOne) {
    t::Nph = 1;
    observe(1.0f);
    rlist::Reflection_Listing(1, 1);
    EXPECT_TRUE(has_message("Sum(Iobs)=0 for one of the phases: have you really reflections?"));
    EXPECT_FLOAT_EQ(rs::Phase_Agreement_Tables.Sum_Iobs[0][0], 1.0f);
    EXPECT_FLOAT_EQ(rs::Phase_Agreement_Tables.R_Bragg[0][0], 0.0f);
}

TEST_F(Reflection_Pass, PointsWithoutReflectionsGiveTheFloorValues) {
    t::Nph = 1;
    add_reflection(1, 1, 1, 0, 0, 25.0f, 0.2f, 100.0f);
    observe(1.0f);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // The reflection itself stays inside the pattern, so the range check still accepts it; only
    // the points no longer refer to it. The intensity then has no point to sum over.
    for (int p = 0; p < Points; ++p)
        pa.KR(static_cast<std::size_t>(p), 0) = 0;
    ri::Reflection_Values v;
    ri::Phase_Sums s;
    ASSERT_TRUE(ri::Reflection_In_Range(1, 1, v));
    ri::Reflection_Intensity(1, 1, 1, v, s);
    // The profile sum and the raw intensity end at a small positive floor instead of zero, and the
    // ratio q is then exactly one.
    EXPECT_FLOAT_EQ(v.Sp, 1.0e-8f);
    EXPECT_FLOAT_EQ(v.Iraw, 1.0e-8f);
    EXPECT_FLOAT_EQ(v.q, 1.0f);
}

// The packed words of the phases above 8 are negative; the phase is
// 8 - trunc(word / 2^27) and the indices come from |word|.
TEST_F(Reflection_Pass, PackedWordsSelectThePhaseAndIndices) {
    t::Nph = 16;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    add_reflection(1, 3, 1, -2, 0, 25.0f, 0.2f, 100.0f);
    add_reflection(2, 12, 1, 0, 0, 28.0f, 0.2f, 100.0f);
    // The word is 3 * 2^27 + 25263744: a positive word holds the phase directly, and the remainder
    // holds the code and the indices.
    EXPECT_EQ(ra.IREFS(0, 0), 427916928);
    // This replaces the word written for (1 0 0). It is -(4 * 2^27 + 25263744), so the phase is 8
    // + 4 = 12, and the remainder equals that of the first word, which gives 1 -2 0 again.
    ra.IREFS(1, 0) = -562134656;
    t::Phase_Pattern[11][0].Contr = 1;
    set_scale(12, 1.0f);
    observe(1.0f);
    rlist::Reflection_Listing(1, 3);
    auto lines = unit_lines(7);
    ASSERT_GE(lines.size(), 4u);
    // Three header lines come before the first row. The 26 characters are the number (7), the code
    // (4) and H, K, L (7, 4, 4).
    EXPECT_EQ(lines[3].substr(0, 26), "      1   1      1  -2   0");
    // -562134656: phase 12, the same indices.
    rt::close_unit(7);
    // Reopening the unit after closing it starts an empty listing, so the row of phase 12 is again
    // at index 3.
    rt::open_text_unit(7);
    rlist::Reflection_Listing(1, 12);
    lines = unit_lines(7);
    ASSERT_GE(lines.size(), 4u);
    // The number counts within the phase: this reflection is the second in the arrays but is
    // listed as 1.
    EXPECT_EQ(lines[3].substr(0, 26), "      1   1      1  -2   0");
    EXPECT_NEAR(rs::Phase_Agreement_Tables.Sum_Iobs[11][0], 100.0f, 0.2f);
}

TEST_F(Reflection_Pass, TheHeaderRepeatsBeforeTheSixtyFirstReflection) {
    t::Nph = 1;
    // The positions run from 21.12 to 21 + 0.12 * 61 = 28.32, all inside the pattern, so none of
    // the 61 rows is dropped.
    for (int k = 1; k <= 61; ++k)
        add_reflection(k, 1, k, 0, 0, 21.0f + 0.12f * static_cast<float>(k), 0.05f, 10.0f);
    observe(1.0f);
    rlist::Reflection_Listing(1, 1);
    const auto lines = unit_lines(7);
    const std::string head = "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF";
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, head.size(), head) == 0)
            at.push_back(i);
    ASSERT_EQ(at.size(), 2u);
    // Around the second header the order is row 60, a blank line, the header, a blank line, row
    // 61.
    EXPECT_EQ(lines[at[1] - 1], "");
    EXPECT_EQ(lines[at[1] + 1], "");
    EXPECT_EQ(lines[at[1] + 2].substr(0, 7), "     61");
    EXPECT_EQ(lines[at[1] - 2].substr(0, 7), "     60");
}

// Si (1 1 1) at 1.5406 A: the position from the phase's metric through the
// profile code, listed in the .hkl file of kind 2 (cctbx gives d and 2theta).
TEST_F(Reflection_Pass, SiliconOneOneOneListsSinThetaOverLambdaAndTwoTheta) {
    namespace ftref = final_tables_ref;
    t::Nph = 1;
    t::Hkl[0] = 2;
    rg::Refined_Parameter_Count = 0;
    const float a2 = 1.0f / (ftref::Si_a * ftref::Si_a);
    // Parameters 6 to 8 are the squared terms of the reciprocal metric. For a cubic cell each is
    // 1/a^2, so (1 1 1) has 1/d^2 = 3/a^2.
    for (int s = 6; s <= 8; ++s)
        t::Phase_Param_Table.value(1, s, 1) = a2;
    t::Phase_Param_Table.value(1, 5, 1) = 0.01f; // W: a width
    t::Phase_Header[0].Jbt = 0;
    // The position 28.0 is only a placeholder that Calc_Peaks_CW must replace by the one from the
    // metric. With F2 = 0 the call registers the reflection but adds nothing to YC.
    add_reflection(1, 1, 1, 1, 1, 28.0f, 0.1f, 0.0f);
    lkrn_test::install_tabulated_f2();
    lkrn_test::Tabulated_F2.assign(400, 0.0f);
    lkrn_test::Tabulated_F2[0] = 100.0f;
    int ng = 0, nl = 0;
    lkrn_cw_profiles::Calc_Peaks_CW(1, 1, ng, nl);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    EXPECT_NEAR(ra.REFS(0, 1, 0), ftref::Si_111_two_theta, 2.0e-4f);
    EXPECT_NEAR(ra.REFS(0, 3, 0), ftref::Si_111_d, 2.0e-6f);
    observe(1.0f);
    rlist::Reflection_Listing(1, 1);
    const auto lines = unit_lines(10);
    ASSERT_GE(lines.size(), 4u);
    const std::string row = lines[3];
    EXPECT_EQ(row.substr(0, 20), "   1   1   1       8");
    // sin(theta)/lambda equals 1/(2d): sin(14.2213 degrees) / 1.5406 = 0.15946.
    EXPECT_EQ(row.substr(20, 10), "   0.15946");
    EXPECT_EQ(row.substr(30, 10), "   28.4426");
}

// A profile-matching phase with grouped reflections keeps its hand-over in a
// list of its own: the reflection arrays of the next phase are left alone.
TEST_F(Reflection_Pass, GroupedHandOverLeavesOtherPhasesArraysAlone) {
    t::Nph = 2;
    t::Phase_Header[0].Jbt = 2;
    t::Phase_Header[0].Jvi = 11;
    t::Phase_Pattern[0][0].Jtyp = -1;
    // Phase 2 takes the first array slot and phase 1 the second and third. A hand-over written
    // from slot 0 of the shared arrays would therefore damage phase 2.
    add_reflection(1, 2, 1, 0, 0, 24.0f, 0.2f, 80.0f);
    add_reflection(2, 1, 1, 0, 0, 25.0f, 0.2f, 100.0f);
    add_reflection(3, 1, 1, 1, 0, 26.0f, 0.2f, 50.0f);
    observe(1.0f);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    // Marker values in the slot of phase 2; they must come through the pass for phase 1 unchanged.
    ra.PHASEN(0, 0) = 1.25f;
    ra.FOBS(0, 0) = 7.0f;
    ra.SIGM(0, 0) = 0.5f;
    std::vector<rlist::Grouped_Reflection> got;
    rlist::Grouped_Writer = [&](int ph, int p, const std::vector<rlist::Grouped_Reflection> &l) {
        EXPECT_EQ(ph, 1);
        EXPECT_EQ(p, 1);
        // The list arrives by reference, so it is copied for the checks made after the pass has
        // returned.
        got = l;
    };
    rt::open_text_unit(16);
    rlist::Reflection_Listing(1, 1);
    // The pass itself closes unit 16, which the test opened.
    EXPECT_FALSE(rt::unit_opened(16));
    ASSERT_EQ(got.size(), 2u);
    // k is the position in the shared arrays, not the number within the phase, hence 2 and 3.
    EXPECT_EQ(got[0].k, 2);
    EXPECT_EQ(got[1].k, 3);
    EXPECT_NEAR(got[0].obs, 100.0f, 0.2f);
    EXPECT_FLOAT_EQ(ra.PHASEN(0, 0), 1.25f);
    EXPECT_FLOAT_EQ(ra.FOBS(0, 0), 7.0f);
    EXPECT_FLOAT_EQ(ra.SIGM(0, 0), 0.5f);
}

TEST_F(Reflection_Pass, ListingSwitchOffStillWritesTheReflectionFile) {
    t::Nph = 1;
    t::Ioc[0] = 0;
    t::Hkl[0] = 1;
    add_reflection(1, 1, 1, 0, 0, 25.0f, 0.2f, 100.0f);
    // The second reflection lies half a width from the first and has code 2, so the file must keep
    // a record that is both overlapped and of another code.
    add_reflection(2, 1, 1, 0, 0, 25.1f, 0.2f, 100.0f, 2);
    observe(1.0f);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    ra.FOBS(0, 0) = 3.0f;
    rlist::Reflection_Listing(1, 1);
    EXPECT_TRUE(unit_lines(7).empty());
    // With Fou at zero, the marker in FOBS must survive the pass.
    EXPECT_FLOAT_EQ(ra.FOBS(0, 0), 3.0f);
    const auto lines = unit_lines(10);
    // Header (3 lines), both reflections (code 2 included), the closing blanks.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3].substr(0, 3), "  1");
    EXPECT_EQ(lines[4].substr(0, 3), "  2");
    EXPECT_EQ(lines[5], "        ");
}

} // namespace

namespace {

// A phase without scale has no structure-factor moduli: the fields show
// asterisks, never NaN.
TEST_F(Reflection_Pass, MissingModuliPrintAsAsterisks) {
    t::Nph = 1;
    t::Fou[0] = 1;
    add_reflection(1, 1, 1, 0, 0, 25.0f, 0.2f, 100.0f);
    observe(1.0f);
    // The scale is cleared only after the pattern is built, so the points still hold the peak and
    // only the step to moduli has nothing to divide by.
    set_scale(1, 0.0f);
    rt::open_text_unit(9);
    rlist::Reflection_Listing(1, 1);
    const auto lines = unit_lines(9);
    rt::close_unit(9);
    ASSERT_EQ(lines.size(), 2u);
    // Three fields of 5 for the indices, then four of 10; the second of these is an ordinary zero
    // and the other three are asterisks.
    EXPECT_EQ(lines[1], "    1    0    0**********    0.0000********************");
    for (const auto &l : unit_lines(7))
        EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
}

} // namespace

namespace {

// Every table variant, .hkl kind and .fou kind writes its lines (a format the
// run-time layer refused would write nothing).
TEST_F(Reflection_Pass, EveryTableAndFileLayoutIsWritten) {
    struct Case {
        int npr, nvk, jbt, uni, hkl, fou, job;
    } cases[] = {
        {7, 1, 0, 1, 1, 1, 0},     {7, 1, 0, 0, 1, -1, 0},   {9, 0, 10, 1, 2, 2, 0},
        {7, 0, -10, 0, -2, -2, 0}, {13, 0, 0, 0, 3, 3, 0},   {10, 0, 0, 1, -3, 4, 0},
        {11, 1, 0, 0, 4, 6, 0},    {11, 0, 10, 0, 4, -6, 0}, {11, 0, 0, 0, 5, 7, 0},
        {5, 1, 0, 0, 5, -4, 0},    {6, 0, 10, 0, 1, 1, 2},   {0, 0, 0, 0, 1, 1, 0},
    };
    t::Nph = 1;
    add_reflection(1, 1, 1, 0, 0, 25.0f, 0.2f, 100.0f);
    // Called once, outside the loop: the cases change only the layout switches and share one
    // pattern.
    observe(1.0f);
    t::Propagation_Vectors[0].Nvk = 0;
    lkrn_work_arrays::Reflection_Arrays.IHKL(0, 0) = 1;
    t::Phase_Param_Table.value(1, 17, 1) = 1.0f; // Pearson VII m
    for (const Case &c : cases) {
        for (int u : {7, 9, 10})
            rt::close_unit(u);
        // Units are emptied for each case, since the line counts below are for one pass alone.
        for (int u : {7, 9, 10})
            rt::open_text_unit(u);
        auto &pp = t::Phase_Pattern[0][0];
        pp.Npr = c.npr;
        t::Phase_Header[0].Nvk = c.nvk;
        t::Phase_Header[0].Jbt = c.jbt;
        t::Uni[0] = c.uni;
        t::Hkl[0] = c.hkl;
        t::Fou[0] = c.fou;
        t::Job[0] = c.job;
        lkrn_work_arrays::Reflection_Arrays.HALFL(0, 0) = 0.2f;
        lkrn_work_arrays::Reflection_Arrays.HALFG(0, 0) = 0.2f;
        rlist::Reflection_Listing(1, 1);
        const auto table = unit_lines(7), fou = unit_lines(9), hkl = unit_lines(10);
        const std::string label = "Npr " + rt::int_text(c.npr) + " Nvk " + rt::int_text(c.nvk) +
                                  " Jbt " + rt::int_text(c.jbt) + " Hkl " + rt::int_text(c.hkl) +
                                  " Fou " + rt::int_text(c.fou);
        // Three header lines and one row, whatever the variant.
        ASSERT_EQ(table.size(), 4u) << label;
        EXPECT_EQ(table[3].substr(0, 7), "      1") << label;
        // The charge-flipping and SHELX-type files hold records alone.
        EXPECT_EQ(fou.size(), c.fou == 7 || std::abs(c.fou) == 2 ? 1u : 2u) << label;
        EXPECT_GE(hkl.size(), 2u) << label;
        EXPECT_EQ(hkl.back().find("NaN"), std::string::npos) << label;
    }
    // The fixture's own SetUp does not set these two switches, so they are put back here.
    t::Uni[0] = 0;
    t::Job[0] = 0;
}

// Every variant of the table (T1 to T12 in the order of the cases), and the Hkl 1 records,
// keep each number apart from the next when the counts are summed over many detectors: the
// line of F^2 = 1e9 holds as many numbers as the line of F^2 = 100, and none is asterisks.
TEST_F(Reflection_Pass, IntensitiesOfSummedCountsKeepTheirFiguresInEveryVariant) {
    struct Case {
        int npr, nvk, jbt, uni;
    } cases[] = {
        {7, 1, 0, 1},  {7, 1, 0, 0},   {7, 0, 10, 1}, {7, 0, -10, 0}, {7, 0, 0, 0},  {7, 0, 0, 1},
        {11, 1, 0, 0}, {11, 0, 10, 0}, {11, 0, 0, 0}, {5, 1, 0, 0},   {6, 0, 10, 0}, {0, 0, 0, 0},
    };
    t::Nph = 1;
    t::Propagation_Vectors[0].Nvk = 0;
    lkrn_work_arrays::Reflection_Arrays.IHKL(0, 0) = 1;
    t::Phase_Param_Table.value(1, 17, 1) = 1.0f; // Pearson VII m
    t::Hkl[0] = 1;
    // Counts runs of non-blank characters. "12 3.5" gives 2 but "123.5" gives 1, so two numbers
    // that touch show up as a lower count.
    auto count = [](const std::string &line) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < line.size(); ++i)
            n += line[i] != ' ' && (i == 0 || line[i - 1] == ' ');
        return n;
    };
    for (const Case &c : cases) {
        std::string lines[2][2]; // table and Hkl 1 record, of F^2 100 and 1e9
        for (int big = 0; big < 2; ++big) {
            auto &pa = lkrn_work_arrays::Point_Arrays;
            // add_reflection and observe both add to YC, so the pattern of the previous pass has
            // to be cleared first.
            for (int i = 0; i < Points; ++i)
                pa.YC(static_cast<std::size_t>(i), 0) = 0.0f;
            // Brings the count back to zero so that the next call leaves one reflection in the
            // phase, not one more per pass.
            lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 0;
            add_reflection(1, 1, 1, 0, 0, 25.0f, 0.2f, big ? 1.0e9f : 100.0f);
            observe(1.0f);
            for (int u : {7, 10})
                rt::close_unit(u);
            for (int u : {7, 10})
                rt::open_text_unit(u);
            auto &pp = t::Phase_Pattern[0][0];
            pp.Npr = c.npr;
            t::Phase_Header[0].Nvk = c.nvk;
            t::Phase_Header[0].Jbt = c.jbt;
            t::Uni[0] = c.uni;
            lkrn_work_arrays::Reflection_Arrays.HALFL(0, 0) = 0.2f;
            lkrn_work_arrays::Reflection_Arrays.HALFG(0, 0) = 0.2f;
            rlist::Reflection_Listing(1, 1);
            const auto table = unit_lines(7), hkl = unit_lines(10);
            ASSERT_EQ(table.size(), 4u);
            ASSERT_GE(hkl.size(), 2u);
            lines[big][0] = table[3];
            lines[big][1] = hkl[hkl.size() - 2]; // the record before the closing blank line
        }
        // f = 0 compares the table rows and f = 1 the Hkl records, the small intensity against the
        // large one.
        for (int f = 0; f < 2; ++f) {
            const std::string label = "Npr " + rt::int_text(c.npr) + " Nvk " + rt::int_text(c.nvk) +
                                      " Jbt " + rt::int_text(c.jbt) + " Uni " +
                                      rt::int_text(c.uni) + ":\n" + lines[0][f] + "\n" +
                                      lines[1][f];
            EXPECT_EQ(lines[1][f].find('*'), std::string::npos) << label;
            EXPECT_EQ(count(lines[1][f]), count(lines[0][f])) << label;
        }
    }
    t::Uni[0] = 0;
    t::Hkl[0] = 0;
}

} // namespace
