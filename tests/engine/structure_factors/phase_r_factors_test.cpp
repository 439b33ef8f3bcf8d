// The agreement factors of an integrated-intensity phase: the report block of
// the least-squares fixture, the NaCl factors against numpy over SHELXL's
// list, groups, negative observations, flipping ratios, undefined factors,
// the modes and the calculation-only rewrite of the .int file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/structure_factors/phase_r_factors.h"
#include "library/runtime/units.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace wa = lkrn_work_arrays;
namespace it = lkrn_integrated_tables;
namespace prf = lkrn_phase_r_factors;

// Each test fills the shared reflection and phase tables, calls Phase_R_Factors and checks the
// stored factors, the captured messages or the text written to units 7 and 8. Those tables are
// global, so SetUp puts back every value a test here may have changed, and a test sets its own
// departures from these defaults after that.
class Phase_R : public ::testing::Test {
protected:
    // Leaves one phase in one pattern, with every parameter zero except the first. The arrays come
    // first because the later steps write into them, and both output units are opened with Replace
    // so that line counts start from an empty file.
    void SetUp() override {
        allocate_arrays();
        auto &ra = wa::Reflection_Arrays;
        // WGHT and GAM are released and allocated again with the shapes used here; the weight
        // record is then cleared, so coefficients set by one test don't reach the next.
        ra.WGHT.release();
        ra.WGHT.allocate({2, 1, 1});
        ra.GAM.release();
        ra.GAM.allocate({Max_Refl, 2, 1});
        ra.WGHT(0) = {};
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.MaxREFLX = Max_Refl;
        d.MaxPOINT = 2 * Max_Refl;
        lkrn_test::install_capture_roles();
        lkrn_test::Captured_Messages.clear();
        it::Reset_Integrated_Tables();
        t::Nref_Int = {};
        t::Nph = 1;
        t::Cry = 0;
        t::Iwg[0] = 0;
        t::Ls2[0] = 0;
        t::N_Sigma[0][0] = 0.0f;
        t::Sigma_Scaling[0][0] = 0.0f;
        t::Chi2_Intens[0][0] = 0.0f;
        t::Itypdata[0][0] = 0;
        t::Phase_Header[0] = {};
        for (int s = 1; s <= 40; ++s) {
            t::Phase_Param_Table.value(1, s, 1) = 0.0f;
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 0;
        }
        // Parameter 1 multiplies the calculated F^2, so at 1 the FF values given to data() are
        // compared as they stand. CalculationOnlyRunsWriteTheirValues sets it to 2 to make it
        // visible.
        t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
        // One parameter is the P in Chi2 = sum / (N-P): the three-observation fixture gives 2 /
        // (3-1) = 1.
        lkrn_phase_setup_tables::Npar_Phase[0] = 1;
        lkrn_runtime::open_unit(7, "out.txt",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
        lkrn_runtime::open_unit(8, "sum.txt",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    }
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        lkrn_runtime::close_unit(8);
        // Unit 15 is not opened by SetUp; it belongs to the .int file of the calculation-only
        // runs.
        lkrn_runtime::close_unit(15);
        t::Cry = 0;
        t::Itypdata[0][0] = 0; // the driver's tests read these
        t::Phase_Header[0].Nvk = 0;
    }
    // Observations top down: FOBS, SIGM and the calculated F^2 (FF, CORR 1);
    // the reader's sums over those with FOBS >= 0.
    static void data(const std::vector<float> &fo, const std::vector<float> &sg,
                     const std::vector<float> &ff) {
        // The three vectors run in parallel, and sg and ff must be at least as long as fo. Only
        // the All sums are rebuilt here, so a test that needs other sums, or the Fund and Sat
        // ones, must set them after this call.
        auto &ra = wa::Reflection_Arrays;
        auto &F = it::int_file(1, 1);
        F.All = {};
        for (std::size_t i = 0; i < fo.size(); ++i) {
            // Observation 0 goes to the last row, Max_Refl - 1, and observation 1 to the row below
            // it. The count must not exceed Max_Refl, since the unsigned index would wrap.
            const std::size_t r = Max_Refl - 1 - i;
            ra.IREFS(r, 0) = lkrn_packed_hkl::Pack_Hkl(1, 0, static_cast<int>(i), 1, 1);
            ra.FOBS(r, 0) = fo[i];
            ra.SIGM(r, 0) = sg[i];
            ra.FF(r, 0) = ff[i];
            ra.CORR(r, 0) = 1.0f;
            ra.ICOD(r, 0) = 1;
            ra.IHKL(r, 0) = 0;
            // This value comes back as the last column of the reflection listing, 0.10000.
            ra.REFS(r, 3, 0) = 0.1f;
            if (fo[i] >= 0.0f) {
                F.All.Nobs += 1;
                F.All.SumF += std::sqrt(fo[i]);
                F.All.SumF2 += fo[i];
            }
        }
        // The count takes in negative observations too, unlike F.All.Nobs.
        t::Nref_Int[0][0] = static_cast<int>(fo.size());
    }
    // The unit is still open while its file is read, so it is flushed first; otherwise the last
    // lines could be missing.
    static std::vector<std::string> lines(const char *file, int unit) {
        lkrn_runtime::flush_unit(unit);
        std::ifstream in(file);
        std::vector<std::string> l;
        for (std::string s; std::getline(in, s);)
            l.push_back(s);
        return l;
    }
    // The last n lines: the report block follows the reflection listing.
    static std::vector<std::string> tail(const std::vector<std::string> &l, std::size_t n) {
        // With fewer than n lines the whole file is returned, so a short report fails the
        // comparison instead of reading before the start.
        return {l.end() - static_cast<std::ptrdiff_t>(std::min(n, l.size())), l.end()};
    }
    lkrn_test::Scratch_Dir dir_;
};

TEST_F(Phase_R, FinalBlockOfTheLeastSquaresFixture) {
    // With w = 1/sigma^2, RF2 is 15 / 175 = 8.57 %, and RF2w is sqrt(2 / 225) = 9.43 %, from
    // weighted squares 1 + 1 + 0 over 100 + 100 + 25.
    data({100, 50, 25}, {10, 5, 5}, {90, 55, 25});
    prf::Phase_R_Factors(1, 1, 1);
    const std::vector<std::string> head{
        "", "     -----------------------------------------------------",
        "     R-Factors and Chi2 for Integrated Intensity Pattern #  1",
        "     -----------------------------------------------------"};
    // RF: sum |sqrt Fo2 - sqrt Fc2| / sum sqrt Fo2 = 0.8581 / 22.071.
    const std::vector<std::string> block{
        " => Phase:  1", " =>    RF2 -factor :   8.57    ", " =>    RF2w-factor :   9.43    ",
        " =>    RF  -factor :   3.89    ", " =>    Chi2(Intens):   1.00    "};
    std::vector<std::string> expect = head;
    expect.insert(expect.end(), block.begin(), block.end());
    const auto out = lines("out.txt", 7);
    EXPECT_EQ(tail(out, expect.size()), expect);
    // The listing before it: heading and title, one line per observation.
    ASSERT_EQ(out.size(), expect.size() + 5);
    EXPECT_EQ(out[0], " => F2cal= scale*Corr*F2");
    // Index 3 is the second observation, after two heading lines and the first. Its -1.0000 is (50
    // - 55) / 5, the difference in units of sigma.
    EXPECT_EQ(out[3].substr(0, 107),
              "   1   0   1   0     1      50.0000      55.0000        0.0000  "
              "     -1.0000     1.00000            0.10000");
    // The summary file gets the header and block but not the listing.
    EXPECT_EQ(lines("sum.txt", 8), expect);
    EXPECT_FLOAT_EQ(t::Chi2_Intens[0][0], 1.0f);
}

TEST_F(Phase_R, ModesAndUndefinedFactors) {
    data({100, 50, 25}, {10, 5, 5}, {90, 55, 25});
    // A marker value: mode 2 must leave it alone as well as write nothing, while mode 0 replaces
    // it with the largest |Fo2 - Fc2| / sigma, here 10 / 10 = 5 / 5 = 1.
    prf::Max_Dif_Sigma = 7.0f;
    prf::Phase_R_Factors(1, 1, 2);
    EXPECT_TRUE(lines("out.txt", 7).empty());
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(prf::Max_Dif_Sigma, 7.0f);
    prf::Phase_R_Factors(1, 1, 0);
    EXPECT_FLOAT_EQ(prf::Max_Dif_Sigma, 1.0f);
    EXPECT_EQ(lkrn_test::Captured_Messages.front(), " => Phase:");
    // Two heading lines and three observations: mode 0 sends the listing to unit 7, but not the
    // factor block.
    EXPECT_EQ(lines("out.txt", 7).size(), 5u);

    // Nobserv = Npar_Phase and no sums: asterisks, never Inf or NaN.
    lkrn_phase_setup_tables::Npar_Phase[0] = 3;
    it::int_file(1, 1).All.SumF = 0.0f;
    prf::Phase_R_Factors(1, 1, 1);
    // The file still holds the listing from the mode 0 call, so the lines are counted from the
    // end.
    const auto l = lines("out.txt", 7);
    EXPECT_EQ(l.at(l.size() - 2), " =>    RF  -factor : **********");
    EXPECT_EQ(l.back(), " =>    Chi2(Intens): **********");
    EXPECT_EQ(t::Chi2_Intens[0][0], 0.0f);
}

// Members (negative FOBS, iPow not 0) add to the next observation; with
// iPow 0 a negative FOBS is an observation below its threshold.
TEST_F(Phase_R, GroupsAndNegativeObservations) {
    data({-1, -1, 150}, {1, 1, 5}, {50, 50, 45});
    it::int_file(1, 1).iPow = 1;
    it::int_file(1, 1).All = {1, std::sqrt(150.0f), 150.0f, 0, 0};
    prf::Phase_R_Factors(1, 1, 2);
    // The group's calculated sum is 50 + 50 + 45 = 145 against 150, a difference of 5. SumF2w is
    // 150^2 / 5^2 = 900, with the sigma of the closing observation.
    EXPECT_NEAR(prf::Phase_R(1, 1).RF2, 100.0f * 5.0f / 150.0f, 1e-4f);
    EXPECT_NEAR(prf::Phase_R(1, 1).SumF2w, 900.0f, 1e-3f);
    it::int_file(1, 1).iPow = 0;
    prf::Phase_R_Factors(1, 1, 2);
    // Without grouping, 105 is |150 - 45| alone: the two negative observations add nothing to the
    // sum of differences, although their calculated values are 50 each.
    EXPECT_NEAR(prf::Phase_R(1, 1).RF2, 100.0f * 105.0f / 150.0f, 1e-3f);
}

// Fundamental and satellite factors apart; a part whose sum of |F| is at
// most 1 reports 0.
TEST_F(Phase_R, FundamentalAndSatelliteFactors) {
    data({100, 50, 25}, {10, 5, 5}, {90, 55, 25});
    t::Phase_Header[0].Nvk = 1;
    // Row Max_Refl - 2 holds the second observation. The sums below must follow this split: 100
    // and 25 are fundamental (sqrt sum 10 + 5 = 15), 50 is the satellite.
    wa::Reflection_Arrays.IHKL(Max_Refl - 2, 0) = 1; // the second is a satellite
    auto &F = it::int_file(1, 1);
    F.Fund = {2, 15.0f, 125.0f, 0, 0};
    F.Sat = {1, std::sqrt(50.0f), 50.0f, 0, 0};
    prf::Phase_R_Factors(1, 1, 1);
    const auto &R = prf::Phase_R(1, 1);
    EXPECT_NEAR(R.RF2_Fund, 100.0f * 10.0f / 125.0f, 1e-4f);
    EXPECT_NEAR(R.RF2_Sat, 100.0f * 5.0f / 50.0f, 1e-4f);
    EXPECT_NEAR(R.RF2w_Sat, 100.0f * std::sqrt(1.0f / 100.0f), 1e-4f);
    // In mode 1 the report goes to the files only; the messages are sent in mode 0.
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    const auto l = lines("out.txt", 7);
    EXPECT_EQ(l.at(l.size() - 3), " =>    RF2 - satellite   reflections:   10.0    ");
    // The limit itself is tested: exactly 1 still gives 0, for the satellite part alone.
    F.Sat.SumF = 1.0f;
    prf::Phase_R_Factors(1, 1, 2);
    EXPECT_EQ(prf::Phase_R(1, 1).RF2_Sat, 0.0f);
    EXPECT_EQ(prf::Phase_R(1, 1).RF_Sat, 0.0f);
    EXPECT_EQ(prf::Phase_R(1, 1).RF2w_Sat, 0.0f);
    EXPECT_GT(prf::Phase_R(1, 1).RF2_Fund, 0.0f);
}

TEST_F(Phase_R, FlippingRatioLines) {
    data({1.2f, 0.8f}, {0.1f, 0.1f}, {1.1f, 0.85f});
    t::Itypdata[0][0] = 2;
    // With no parameters N-P is 2, so Chi2 is 1.25 / 2 = 0.6250.
    lkrn_phase_setup_tables::Npar_Phase[0] = 0;
    auto &F = it::int_file(1, 1);
    // Replaces the plain sum 2.0 left by data(): |1.2 - 1| + |0.8 - 1| = 0.4. The differences sum
    // to 0.15, which gives 0.15 / 2.0 = 7.5 % and 0.15 / 0.4 = 37.5 %.
    F.All.SumF2 = 0.4f; // sum |R - 1|
    prf::Phase_R_Factors(1, 1, 1);
    const auto l = lines("out.txt", 7);
    const std::vector<std::string> expect{
        " => Phase:  1",
        " =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        "
        "=   7.500    ",
        " =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     "
        "=   7.752    ",
        " =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    "
        "=   37.50    ",
        " =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) "
        "=   39.53    ",
        " =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  "
        "=  0.6250    "};
    ASSERT_EQ(l.size(), 14u); // listing heading (2) and lines (2), head (4), block (6)
    EXPECT_EQ(tail(l, 6), expect);
    // Sums of |Flipobs| below 1 count 1.
    data({0.3f, 0.2f}, {0.1f, 0.1f}, {0.35f, 0.2f});
    prf::Phase_R_Factors(1, 1, 2);
    // The difference is 0.05 and the ratios sum to 0.5, which would give 10 %; with the divisor
    // raised to 1 it is 5 %.
    EXPECT_NEAR(prf::Phase_R(1, 1).RFlip, 5.0f, 1e-4f);
}

// SHELXL's NaCl list: Fo^2, sigma and Fc^2; numpy gives the references
// (scripts/fixtures/nacl_phase_r_factors.py; R1 0.0096 and wR2 0.0267 of NaCl.res).
TEST_F(Phase_R, NaClAgainstNumpy) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/single_crystal/NaCl.fcf");
    std::vector<float> fo, sg, fc;
    // Turned on by the last column name of the reflection loop, so that header lines before it are
    // not parsed. Later lines without six numbers are skipped.
    bool on = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" _refln_observed_status", 0) == 0) {
            on = true;
            continue;
        }
        std::istringstream s(line);
        int h, k, l;
        float c, o, e;
        if (on && s >> h >> k >> l >> c >> o >> e) {
            // The calculated value stands before the observed one in the file, so the reading
            // order differs from the argument order of data().
            fc.push_back(c);
            fo.push_back(o);
            sg.push_back(e);
        }
    }
    // Guards the references below: a missing or partly read file stops the test here.
    ASSERT_EQ(fo.size(), 111u);
    data(fo, sg, fc);
    lkrn_phase_setup_tables::Npar_Phase[0] = 3;
    prf::Phase_R_Factors(1, 1, 1);
    auto l = lines("out.txt", 7);
    EXPECT_EQ(tail(l, 4), (std::vector<std::string>{" =>    RF2 -factor :   1.61    ",
                                                    " =>    RF2w-factor :   2.23    ",
                                                    " =>    RF  -factor :  0.958    ",
                                                    " =>    Chi2(Intens):   22.6    "}));
    // Switches from 1/sigma^2 to the SHELXL weighting, with 0.0178 as its a and 1/3 as the share
    // of Fo^2 in P. RF2w and Chi2 change with the weights; Chi2 drops from 22.6 to 1.82.
    t::Iwg[0] = 3;
    auto &cf = wa::Reflection_Arrays.WGHT(0).coefficients;
    cf = {0.0178f, 0, 0, 0, 0, 1.0f / 3.0f};
    prf::Phase_R_Factors(1, 1, 1);
    l = lines("out.txt", 7);
    EXPECT_EQ(l.at(l.size() - 3), " =>    RF2w-factor :   2.68    ");
    EXPECT_EQ(l.back(), " =>    Chi2(Intens):   1.82    ");
}

TEST_F(Phase_R, CalculationOnlyRunsWriteTheirValues) {
    data({100, 50}, {10, 5}, {90, 55});
    t::Cry = 4;
    t::Phase_Param_Table.value(1, 1, 1) = 2.0f;
    lkrn_run_globals::Run_File_Names[0] = "calc";
    for (int mode : {2, 0}) {
        // Removed before each mode, so that the file found afterwards was written by that call and
        // not by the one before.
        std::filesystem::remove("calc.int");
        prf::Phase_R_Factors(1, 1, mode);
        // FOBS is overwritten with scale times calculated value, 2 * 90 = 180 and 2 * 55 = 110.
        // The second pass starts from these values and must give the same, as the result doesn't
        // depend on FOBS.
        EXPECT_EQ(wa::Reflection_Arrays.FOBS(Max_Refl - 1, 0), 180.0f);
        EXPECT_EQ(wa::Reflection_Arrays.FOBS(Max_Refl - 2, 0), 110.0f);
        lkrn_runtime::close_unit(15);
        EXPECT_TRUE(std::filesystem::exists("calc.int")) << mode;
    }
}

} // namespace
