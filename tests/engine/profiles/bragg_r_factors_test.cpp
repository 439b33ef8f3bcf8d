/*
 * Loads one powder pattern with two phases into the engine's global tables and checks the Bragg
 * and structure-factor R values formed from it. The expected numbers stand in the same text file
 * as the pattern, so input and answers are read together. SetUp writes the file into run
 * dimensions, work arrays and phase tables, and each test changes a few of those globals before
 * calling the sums for one phase or the pass that reports them. Reported lines are read back from
 * text unit 7 and from the captured messages. As this state is global, TearDown frees the arrays
 * and resets the switches the tests move.
 */
#include "engine/profiles/bragg_r_factors.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/profile_pass.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace br = lkrn_bragg_r_factors;
namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

namespace {

// Packs a reflection into one int: l in the lowest 8 bits, then k, then h, each shifted by 128 so
// that -128 to 127 fits, then 3 bits of component from bit 24 and the phase from bit 27. For (1 1
// 1), component 1, phase 1 this gives 129 * 65536 + 129 * 256 + 129 + 16777216 + 134217728 =
// 159482241. A phase of 16 would overflow a 32-bit int.
int packed(int h, int k, int l, int component, int phase) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + component * 16777216 +
           phase * 134217728;
}

// The pattern of scripts/fixtures/bragg_r_factors_reference.py, with the sums
// numpy formed from it.
std::map<std::string, std::vector<double>> fixture() {
    // A file that can't be opened makes the first getline fail, so the map comes back empty and
    // SetUp stops the test on that.
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/bragg_r_factors_pattern.txt");
    std::string line;
    int r = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string key;
        s >> key;
        // Reflection lines share one key, so each gets a running number from 0 (refl0, refl1,
        // ...). Other keys that occur twice have their values joined in file order.
        if (key == "refl")
            key += std::to_string(r++);
        double v;
        // Reading ends at the first word that is not a number. A key without numbers gets no entry
        // at all.
        while (s >> v)
            out[key].push_back(v);
    }
    return out;
}

// Trailing blanks are cut so that padding doesn't matter in comparisons; a blank line stays in the
// list as an empty string and still counts. If the unit has no text the list is empty.
std::vector<std::string> listing_lines() {
    std::vector<std::string> v;
    std::istringstream in(lkrn_runtime::unit_text(7).value_or(""));
    std::string l;
    while (std::getline(in, l)) {
        while (!l.empty() && l.back() == ' ')
            l.pop_back();
        v.push_back(l);
    }
    return v;
}

class BraggRFactors : public ::testing::Test {
protected:
    std::map<std::string, std::vector<double>> f = fixture();
    int npts = 0, nref = 0;

    void SetUp() override {
        ASSERT_FALSE(f.empty()) << "fixture missing";
        lkrn_test::install_capture_roles();
        npts = static_cast<int>(f["dims"][0]);
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        // The dimensions are cleared and filled before the work arrays are freed and allocated
        // again, so that the new arrays belong to this pattern's sizes and not to those of an
        // earlier test.
        d = {};
        d.NPATT = 1;
        d.MaxPOINT = npts;
        d.MaxREFLX = static_cast<int>(f["dims"][1]);
        d.MaxPARAM = 10;
        d.MaxOVERL = 8;
        d.NPTS[0] = npts;
        lkrn_run_state::Reset_Run_State();
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_reflection_tables::Phase_Pattern = {};
        et::Nph = 2;
        et::Cry = 0;
        et::Dum = 0;
        et::Opt = false;
        et::Pattern_Flag[0] = 1;
        et::Uni[0] = 0;
        et::Constant_Step[0] = 0;
        et::COS2T_SHIFT[0] = false;
        et::Nba[0] = 0;
        et::AsyLim[0] = 180.0f;
        // The values are not taken in file order: g[4] is the phase value for slot 1, given to
        // both phases in the loop below, while g[5] is the largest observed intensity.
        const auto &g = f["globals"];
        et::Wdt[0] = static_cast<float>(g[0]);
        et::Pattern_Globals.value(1, 1) = static_cast<float>(g[1]);
        et::Pattern_Globals.value(1, 2) = static_cast<float>(g[2]);
        et::Pattern_Globals.value(1, 3) = static_cast<float>(g[3]);
        et::Ymax_Observed[0] = static_cast<float>(g[5]);
        for (int ph = 1; ph <= 2; ++ph) {
            et::Phase_Pattern[static_cast<std::size_t>(ph - 1)][0].Contr = 1;
            et::Phase_Pattern[static_cast<std::size_t>(ph - 1)][0].Npr = 0;
            et::Phase_Header[static_cast<std::size_t>(ph - 1)].Jbt = 0;
            et::Phase_Param_Table.value(ph, 1, 1) = static_cast<float>(g[4]);
        }
        // The four asymmetry coefficients are not adjacent in the parameter table, hence the list
        // of slots. They are set for phase 1.
        const int asy_slots[4] = {14, 35, 36, 37};
        for (int j = 0; j < 4; ++j)
            et::Phase_Param_Table.value(1, asy_slots[j], 1) =
                static_cast<float>(f["asym"][static_cast<std::size_t>(j)]);
        et::Nex[0] = 1;
        et::Excluded_Low[0][0] = static_cast<float>(f["excluded"][0]);
        et::Excluded_High[0][0] = static_cast<float>(f["excluded"][1]);

        auto &pa = wa::Point_Arrays;
        // Runs to npts inclusive, so the file's x list needs one value more than y, yc, bk and kr.
        for (int i = 0; i <= npts; ++i)
            pa.TXV(static_cast<std::size_t>(i), 0) =
                static_cast<float>(f["x"][static_cast<std::size_t>(i)]);
        for (int i = 0; i < npts; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            pa.Y(ii, 0) = static_cast<float>(f["y"][ii]);
            pa.YC(ii, 0) = static_cast<float>(f["yc"][ii]);
            pa.BK(ii, 0) = static_cast<float>(f["bk"][ii]);
            pa.KR(ii, 0) = static_cast<int>(f["kr"][ii]);
        }
        auto &ra = wa::Reflection_Arrays;
        int counts[2] = {0, 0};
        // Tests with count because operator[] would insert an empty entry for the first missing
        // number. The loop variable is the member nref, which is left holding the number of
        // reflections of both phases together.
        for (nref = 0; f.count("refl" + std::to_string(nref)) != 0; ++nref) {
            const auto &r = f["refl" + std::to_string(nref)];
            const std::size_t k = static_cast<std::size_t>(nref);
            const int ph = static_cast<int>(r[0]);
            // The phase number must be 1 or 2, since it indexes the two counters that become each
            // phase's NREF_PH.
            ++counts[ph - 1];
            ra.IREFS(k, 0) = packed(static_cast<int>(r[2]), static_cast<int>(r[3]),
                                    static_cast<int>(r[4]), static_cast<int>(r[1]), ph);
            ra.IHKL(k, 0) = 0;
            ra.REFS(k, 1, 0) = static_cast<float>(r[5]);
            ra.REFS(k, 0, 0) = static_cast<float>(r[6]);
            ra.FF(k, 0) = static_cast<float>(r[7]);
            ra.CORR(k, 0) = static_cast<float>(r[8]);
            ra.REFS(k, 2, 0) = static_cast<float>(r[9]);
        }
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = counts[0];
        lkrn_reflection_tables::phase_in_pattern(2, 1).NREF_PH = counts[1];
        lkrn_runtime::open_text_unit(7);
    }
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        wa::Deallocate_Work_Arrays();
        et::Nex[0] = 0;
        et::Dum = 0;
        et::Nph = 0;
        et::Phase_Header[0].Jbt = 0;
    }
    // The tolerance is relative for values above 1 in size and absolute below: with tol 2e-5, a
    // wanted 100 allows 2e-3, while a wanted 0.1 allows 2e-5 and not 2e-6. This keeps a wanted
    // value near 0 from demanding an exact match.
    static void expect_rel(double got, double want, double tol, const char *what) {
        EXPECT_NEAR(got, want, tol * std::max(std::fabs(want), 1.0)) << what;
    }
};

TEST_F(BraggRFactors, SumsMatchTheNumpyEvaluation) {
    const br::Phase_Sums s = br::Phase_Bragg_Sums(1, 1);
    const auto &want = f["sums"];
    expect_rel(s.S_Io, want[0], 2e-5, "S_Io");
    expect_rel(s.S_dI, want[1], 2e-5, "S_dI");
    expect_rel(s.S_Fo, want[2], 2e-5, "S_Fo");
    expect_rel(s.S_dF, want[3], 2e-5, "S_dF");
    EXPECT_EQ(s.reflections, 6); // the one in the excluded region adds nothing
    expect_rel(s.R_B(), f["R"][0], 2e-5, "R_B");
    expect_rel(s.R_F(), f["R"][1], 2e-5, "R_F");
}

TEST_F(BraggRFactors, ReportAndStoredValue) {
    br::Bragg_R_Factors(1, 3);
    const float rb = et::R_Bragg[0][0];
    EXPECT_NEAR(rb, f["R"][0], 2e-4);
    const auto lines = listing_lines();
    // G10.3: 7.87 and 4.75 in the fixed form.
    const std::vector<std::string> want = {"",
                                           " => ---------> Pattern#  1",
                                           " => Phase:  1",
                                           " =>    Bragg R-factor:  7.87",
                                           " =>    RF-factor     :  4.75",
                                           " => Phase:  2"};
    // Fatal on purpose, as the loop below indexes lines up to want.size(). Lines after the heading
    // of phase 2 are not compared.
    ASSERT_GE(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(lines[i], want[i]) << i;
    EXPECT_EQ(lkrn_test::Captured_Messages.front(), " => ---------> Pattern#");

    // Without bit 0 only the console gets the lines.
    lkrn_runtime::close_unit(7);
    // Closing and reopening the unit separates the two calls; text left from the first would make
    // the emptiness check below fail.
    lkrn_runtime::open_text_unit(7);
    lkrn_test::Captured_Messages.clear();
    br::Bragg_R_Factors(2, 3);
    EXPECT_TRUE(listing_lines().empty());
    // One pattern heading and three lines for each of the two phases make 7; the blank line that
    // opens the listing is not among them.
    EXPECT_EQ(lkrn_test::Captured_Messages.size(), 7u);
}

TEST_F(BraggRFactors, DoubledObservedIntensityGivesFifty) {
    auto &pa = wa::Point_Arrays;
    for (std::size_t i = 0; i < static_cast<std::size_t>(npts); ++i) {
        // Raising YC to at least 1 before Y is built from it makes the net observed intensity
        // exactly twice a positive calculated one at each point, whatever the peak shape.
        pa.YC(i, 0) = std::max(pa.YC(i, 0), 1.0f);
        pa.Y(i, 0) = pa.BK(i, 0) + 2.0f * pa.YC(i, 0);
    }
    const br::Phase_Sums s = br::Phase_Bragg_Sums(1, 1);
    // With I_obs = 2 I_calc, R_B is 100 * (2 - 1) / 2 = 50. Amplitudes go with the square root, so
    // R_F is 100 * (sqrt(2) - 1) / sqrt(2), about 29.29.
    EXPECT_NEAR(s.R_B(), 50.0f, 1e-3);
    EXPECT_NEAR(s.R_F(), 100.0 * (1.0 - 1.0 / std::sqrt(2.0)), 1e-3);
}

TEST_F(BraggRFactors, ExcludedRegionsAndUnusablePoints) {
    // Every reflection inside an excluded region: R-factors 0.
    et::Excluded_Low[0][0] = 0.0f;
    et::Excluded_High[0][0] = 100.0f;
    br::Bragg_R_Factors(1, 1);
    // No reflection contributes here, so the denominator is 0 too; the result must be a plain 0
    // and not the NaN of 0 / 0.
    EXPECT_EQ(et::R_Bragg[0][0], 0.0f);
    const br::Phase_Sums none = br::Phase_Bragg_Sums(1, 1);
    EXPECT_EQ(none.reflections, 0);
    EXPECT_EQ(none.R_F(), 0.0f);

    // A region just below the 33.5 reflection: counted with Dum 0, skipped
    // with Dum 3 (it lies within Wdt widths of the region).
    et::Excluded_Low[0][0] = 33.0f;
    et::Excluded_High[0][0] = 33.3f;
    EXPECT_EQ(br::Phase_Bragg_Sums(1, 1).reflections, 7);
    et::Dum = 3;
    EXPECT_EQ(br::Phase_Bragg_Sums(1, 1).reflections, 6);

    // No usable point anywhere: I_calc = I_obs = 1e-8 for each reflection.
    et::Dum = 0;
    wa::Point_Arrays.KR.fill(0);
    const br::Phase_Sums empty = br::Phase_Bragg_Sums(1, 1);
    // Reflections without points still count, each adding 1e-8 to S_Io, hence 7e-8 for the seven.
    // Observed and calculated are equal, so the difference sum is exactly 0.
    EXPECT_EQ(empty.reflections, 7);
    EXPECT_NEAR(empty.S_Io, 7e-8, 1e-12);
    EXPECT_EQ(empty.S_dI, 0.0);
    EXPECT_EQ(empty.R_B(), 0.0f);
}

TEST_F(BraggRFactors, ProfileMatchingTakesTheApportionedIntensities) {
    et::Phase_Header[0].Jbt = 2;
    auto &ra = wa::Reflection_Arrays;
    std::vector<float> before;
    // The sums overwrite FF in place for this phase type, so the old values must be copied before
    // the call.
    for (int k = 0; k < nref; ++k)
        before.push_back(ra.FF(static_cast<std::size_t>(k), 0));
    br::Phase_Bragg_Sums(1, 1);
    const auto &ratios = f["ratios"];
    std::size_t j = 0;
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        if (static_cast<int>(f["refl" + std::to_string(k)][0]) != 1) {
            EXPECT_EQ(ra.FF(kk, 0), before[kk]) << "phase 2 untouched";
            continue;
        }
        // The ratios have one entry for each phase 1 reflection, K-alpha2 ones included, so j must
        // advance before the component is looked at. A negative entry marks an excluded
        // reflection. The K-alpha2 check compares with entry kk - 1, so a partner must directly
        // follow its K-alpha1 reflection.
        const double r = ratios[j++];
        if (static_cast<int>(f["refl" + std::to_string(k)][1]) == 2)
            EXPECT_EQ(ra.FF(kk, 0), ra.FF(kk - 1, 0)) << "K-alpha2 takes the K-alpha1 value";
        else if (r < 0)
            EXPECT_EQ(ra.FF(kk, 0), before[kk]) << "excluded reflection untouched";
        else
            expect_rel(ra.FF(kk, 0), before[kk] * r, 2e-5, "FF times ratio");
    }
}

// The point pass of the cycle keeps each reflection's peak values, and the
// R-factor pass takes them back instead of evaluating the profile again: the
// sums of a fresh evaluation, and still the pass's own after the parameters
// moved (the shifts are applied between the two passes).
TEST_F(BraggRFactors, TakesThePeakValuesOfThePointPass) {
    auto &pa = wa::Point_Arrays;
    auto &ra = wa::Reflection_Arrays;
    // Each point's range: the reflections whose window (Wdt FWHM, and a
    // margin for the zero and displacements) holds it.
    const std::size_t n_points = static_cast<std::size_t>(npts);
    for (std::size_t i = 0; i < n_points; ++i) {
        int first = 0, last = 0;
        for (int k = 1; k <= nref; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k - 1);
            if (std::fabs(pa.TXV(i, 0) - ra.REFS(kk, 1, 0)) <=
                et::Wdt[0] * ra.REFS(kk, 0, 0) + 0.2f) {
                first = first == 0 ? k : first;
                last = k;
            }
        }
        // Packs the 1-based first and last reflection into one number: 2 and 5 give 2 + 20 * 5 =
        // 102. Both stay 0 for a point in no window, which gives KR = 0. A reflection between the
        // two belongs to the range even if its own window misses the point.
        pa.KR(i, 0) = first + 20 * last;
    }
    // Static so that the lambda below can use it without a capture. The assignment is separate
    // because a static's initializer runs once, while the dimension is set anew for each test.
    static std::size_t overlap = 0;
    overlap = static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxOVERL);
    // Stands in for the peak calculation and supplies just the two tangents, stored in the slot k
    // modulo MaxOVERL: with 8 slots, reflection 8 uses slot 0 and reflection 9 shares slot 1 with
    // reflection 1. The factor halves 2theta and turns degrees into radians.
    auto peaks = [](int k, int, int &, int &) {
        const float theta =
            0.5f * wa::Reflection_Arrays.REFS(static_cast<std::size_t>(k - 1), 1, 0) * 0.017453292f;
        const std::size_t s = static_cast<std::size_t>(k) % overlap;
        wa::Work_Arrays.TANN(s) = std::tan(theta);
        wa::Work_Arrays.TANN2(s) = std::tan(2.0f * theta);
    };
    et::Job[0] = 2; // values only, no normal equations
    int ng = 0, nl = 0;
    lkrn_profile_pass::Profile_Pass({peaks, lkrn_cw_profiles::Calc_Yi_CW}, 1, ng, nl);
    et::Job[0] = 0;
    auto &pv = wa::Peak_Values;
    // Without this flag the first sums would be a fresh evaluation as well, and comparing the two
    // would prove nothing.
    ASSERT_EQ(pv.Ready[0], 1);
    const br::Phase_Sums kept = br::Phase_Bragg_Sums(1, 1);
    // Clearing the flag makes the next sums evaluate the profile again; setting it back further
    // down returns to the stored values, which are still in the arrays.
    pv.Ready[0] = 0;
    const br::Phase_Sums fresh = br::Phase_Bragg_Sums(1, 1);
    EXPECT_EQ(kept.reflections, fresh.reflections);
    expect_rel(kept.S_Io, fresh.S_Io, 1e-5, "S_Io");
    expect_rel(kept.S_dI, fresh.S_dI, 1e-4, "S_dI");
    expect_rel(kept.S_Fo, fresh.S_Fo, 1e-5, "S_Fo");

    // The asymmetry moved after the pass: a fresh evaluation differs, the
    // kept values do not.
    et::Phase_Param_Table.value(1, 14, 1) += 0.05f;
    const br::Phase_Sums moved = br::Phase_Bragg_Sums(1, 1);
    EXPECT_GT(std::fabs(moved.S_dI - kept.S_dI), 1e-3 * kept.S_dI);
    pv.Ready[0] = 1;
    const br::Phase_Sums again = br::Phase_Bragg_Sums(1, 1);
    // Exact equality is right here, as both sums come from the same stored numbers; the comparison
    // with a fresh evaluation above needs a tolerance.
    EXPECT_EQ(again.S_Io, kept.S_Io);
    EXPECT_EQ(again.S_dI, kept.S_dI);

    // Nothing is kept for a reflection outside a point's range, nor once the
    // point's reflections were ordered anew.
    std::size_t at = 0;
    // Finds the first point at or beyond the position of reflection 1, where its peak value must
    // be above 0. The bound on at keeps the index inside the arrays if no such point exists.
    while (at + 1 < n_points && pa.TXV(at, 0) < ra.REFS(0, 1, 0))
        ++at;
    const int i = static_cast<int>(at) + 1;
    float v = 0.0f;
    EXPECT_TRUE(lkrn_profile_pass::Kept_Peak_Value(i, 1, 1, v));
    EXPECT_GT(v, 0.0f);
    EXPECT_FALSE(lkrn_profile_pass::Kept_Peak_Value(i, 1, 2, v));
    // Adding 20 raises the last reflection of the range by one and leaves the first as it was.
    // Reflection 1 is still in the range, yet its value must no longer be given out.
    pa.KR(at, 0) += 20;
    EXPECT_FALSE(lkrn_profile_pass::Kept_Peak_Value(i, 1, 1, v));
}

TEST_F(BraggRFactors, MagneticPhaseReportsOnlyItsFactor) {
    et::Phase_Header[0].Jbt = -1;
    // Takes phase 2 out of the pattern, so the listing is just the blank line, the pattern
    // heading, the phase line and one factor. The value is still 7.87 because the intensities are
    // the same as in the nuclear case; no RF-factor line follows.
    et::Phase_Pattern[1][0].Contr = 0;
    br::Bragg_R_Factors(1, 1);
    const auto lines = listing_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], " => Phase:  1");
    EXPECT_EQ(lines[3], " => Magnetic R-factor:  7.87");
}

} // namespace
