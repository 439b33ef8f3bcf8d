/*
 * Exercises the conversion of powder numors into a Diffraction_Pattern: summing, normalising,
 * applying a calibration and merging the frames of R5K and T8 records. Records come from fixture
 * files or from simple(), pass through the conversion with a count and a set of active flags, and
 * the resulting points are compared with worked values or with reference files. Errors arrive
 * through the globals ERR_Numor and ERR_Numor_Mess, which have to be looked at before the next
 * call replaces them. The failure tests damage copies of good records and expect a pattern without
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "library/raw_data/raw_data.h"
#include "library/runtime/memory_check.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;
using lkrn_patterns::Diffraction_Pattern;
using raw_test::data_path;

// EXPECT rather than ASSERT, since the function returns a value; after a failed read the test goes
// on with the returned record.
Powder_Numor_Type numor_of(const char *file, const char *instrument) {
    Powder_Numor_Type n;
    Read_Powder_Numor(data_path(file), instrument, n);
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    return n;
}

// A one-frame record of the given cells.
Powder_Numor_Type simple(int numor, const char *instrument, std::vector<float> counts) {
    Powder_Numor_Type n;
    Init_Powder_Numor(n, 0, static_cast<int>(counts.size()), 1);
    n.numor = numor;
    n.instrument = instrument;
    n.title = "sum";
    n.monitor = 500;
    n.time = 30;
    n.wavelength = 1.5f;
    n.scan = {10.0f, 0.5f, 0};
    for (std::size_t c = 0; c < counts.size(); ++c)
        n.counts(c, 0) = counts[c];
    return n;
}

TEST(NumorsToPattern, OneR92Numor) {
    const std::vector<Powder_Numor_Type> list = {numor_of("r92.num", "R92")};
    // A plain array, because std::vector<bool> packs its flags and cannot be viewed as a span of
    // bool.
    const bool active[] = {true};
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(list, 1, active, p);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    ASSERT_EQ(p.npts, 1600);
    for (int i : {0, 1, 799, 1599}) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_FLOAT_EQ(p.x[u], 0.05f + static_cast<float>(i) * 0.1f);
        EXPECT_EQ(p.y[u], list[0].counts(u, 0));
        // Without normalisation sigma holds the counts themselves, so it is the variance of the
        // point and not its square root.
        EXPECT_EQ(p.sigma[u], p.y[u]);
        EXPECT_EQ(p.contributions[u], 1);
    }
    EXPECT_EQ(p.extra_real_1, list[0].monitor);
    EXPECT_EQ(p.monitor, list[0].monitor);
    EXPECT_EQ(p.extra_real_2, 3600.0f);
    EXPECT_EQ(p.x_min, 0.05f);
    EXPECT_EQ(p.x_max, p.x[1599]);
    EXPECT_FLOAT_EQ(p.step, 0.1f);
    EXPECT_EQ(p.conversion[0], list[0].wavelength);
    EXPECT_EQ(p.sample_temperature, 296.0f);
    EXPECT_EQ(p.setpoint_temperature, 295.0f);
    EXPECT_EQ(p.experiment_kind, "neutrons_cw");
    EXPECT_EQ(p.scattering_variable, "2theta");
    EXPECT_EQ(p.instrument_label, "R92");
    EXPECT_EQ(p.title, "corundum--Al2O3, Instr: R92, Header:Smith_Exp1   12-Feb-26 08:00:00  "
                       "Numors added from  123456 to  123456");
}

TEST(NumorsToPattern, SumNormaliseAndSelect) {
    std::vector<Powder_Numor_Type> list = {simple(11, "R5M", {10, 20, 30}),
                                           simple(12, "R5M", {1, 2, 3}),
                                           simple(13, "R5M", {100, 200, 300})};
    const bool all[] = {true, true, true};
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(list, 3, all, p);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    // The active numors are added cell by cell, 10 + 1 + 100 = 111, and so are the monitors, 3 *
    // 500, and the times, 3 * 30; no average is taken.
    EXPECT_EQ(p.y, (std::vector<float>{111, 222, 333}));
    EXPECT_EQ(p.monitor, 1500.0f);
    EXPECT_EQ(p.extra_real_2, 90.0f);
    EXPECT_EQ(p.title, "sum, Instr: R5M, Header:  Numors added from      11 to      13");

    // Only the third numor: its number is both ends of the range.
    const bool third[] = {false, false, true};
    Powder_Numors_To_Pattern(list, 3, third, p);
    EXPECT_EQ(p.y, (std::vector<float>{100, 200, 300}));
    EXPECT_EQ(p.title, "sum, Instr: R5M, Header:  Numors added from      13 to      13");

    // Normalisation to monitor (1000 on 500) and to time (-60 on 30 s).
    const Powder_Numor_Type &n = list[0];
    // The factor is 1000 / 500 = 2. Counts scale with it and sigma with its square: 10 becomes 20
    // in y and 10 * 4 = 40 in sigma.
    Numor_To_Pattern(n, p, 1000.0f);
    EXPECT_EQ(p.y, (std::vector<float>{20, 40, 60}));
    EXPECT_EQ(p.sigma, (std::vector<float>{40, 80, 120}));
    EXPECT_EQ(p.extra_real_1, 1000.0f);
    // A negative norm selects the time: 60 / 30 = 2 again, and extra_real_1 is the monitor scaled
    // by that factor, 500 * 2.
    Numor_To_Pattern(n, p, -60.0f);
    EXPECT_EQ(p.y, (std::vector<float>{20, 40, 60}));
    EXPECT_EQ(p.extra_real_1, 1000.0f);
    // A norm of zero is accepted and differs from giving no norm: the factor is 0 and wipes out
    // both counts and sigma.
    Numor_To_Pattern(n, p, 0.0f);
    EXPECT_EQ(p.y, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(p.sigma, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(p.y_min, 0.0f);
    EXPECT_EQ(p.y_max, 0.0f);
}

TEST(NumorsToPattern, R92Calibration) {
    std::vector<Powder_Numor_Type> list = {numor_of("r92_small.num", "R92")};
    const bool active[] = {true};
    Detector_Calibration_Type cal;
    Read_Calibration_File(data_path("r92_3.cal"), "R92", cal);
    ASSERT_FALSE(ERR_Numor);
    const float c1 = list[0].counts(0, 0), s0 = list[0].scan[0];
    // Order (2, 3, 1): cells 2 and 3 are inactive, cell 1 has efficiency 2 (stored 0.5).
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(list, 1, active, p, std::nullopt, std::nullopt, &cal, true);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    ASSERT_EQ(p.npts, 3);
    EXPECT_EQ(p.x, (std::vector<float>{10.0f + s0, 20.5f + s0, 30.1f + s0}));
    EXPECT_EQ(p.y, (std::vector<float>{0, 0, c1 / 0.5f}));
    EXPECT_EQ(p.sigma, (std::vector<float>{1, 1, c1 / 0.5f}));
    EXPECT_EQ(p.contributions, (std::vector<int>{0, 0, 1}));
    // The first flag after the calibration takes the positions from it, the second leaves them on
    // the regular grid of start and step; with either one the counts are put in calibration order.
    Powder_Numors_To_Pattern(list, 1, active, p, std::nullopt, std::nullopt, &cal, false, true);
    EXPECT_FLOAT_EQ(p.x[1], s0 + list[0].scan[1]);
    EXPECT_EQ(p.y[2], c1 / 0.5f);
    // Without a switch the cells keep their order.
    Powder_Numors_To_Pattern(list, 1, active, p, 1000.0f, std::nullopt, &cal);
    EXPECT_EQ(p.contributions, (std::vector<int>{1, 0, 0}));
    // An inactive cell has y 0, sigma 1 and no contribution, and the norm given here must not
    // scale that sigma.
    EXPECT_EQ(p.sigma[1], 1.0f);
}

TEST(NumorsToPattern, Failures) {
    const bool one[] = {true}, two[] = {true, true}, none[] = {false, false};
    std::vector<Powder_Numor_Type> pair = {simple(1, "R5M", {1, 2}), simple(2, "R5M", {1, 2})};
    Diffraction_Pattern p;
    // Each case owns its list, so damage done for one does not reach the next. The flags are a
    // span and own nothing: the arrays above must outlive the cases.
    struct Case {
        std::vector<Powder_Numor_Type> list;
        int count;
        std::span<const bool> active;
        std::optional<float> norm;
        std::string mess;
    };
    std::vector<Case> cases;
    // The count argument decides and not the size of the list, which holds two numors here.
    cases.push_back({pair, 0, two, {}, " Number of Numors in the List was zero!"});
    cases.push_back({pair, 2, none, {}, " Number of active Numors in the List was zero!"});
    cases.push_back(
        {pair, 2, one, {}, " The list of active flags is shorter than the list of numors!"});
    auto blank = pair;
    blank[0].instrument = "  ";
    cases.push_back(
        {blank, 2, two, {}, " The Instrument name for the first active numor was empty!"});
    // Later active numors are held against the first one, so the second is altered.
    auto wl = pair;
    wl[1].wavelength += 0.2f;
    cases.push_back({wl,
                     2,
                     two,
                     {},
                     "Impossible to add the numors selected. Not all Numors have the same "
                     "Wavelength!"});
    auto angle = pair;
    angle[1].scan[0] += 0.2f;
    cases.push_back({angle,
                     2,
                     two,
                     {},
                     "Impossible to add the numors selected. Not all Numors have the same "
                     "initial Angle!"});
    auto fewer = pair;
    fewer[1] = simple(2, "R5M", {1});
    cases.push_back({fewer,
                     2,
                     two,
                     {},
                     " Numor 2 does not hold the counts of every cell of the first active numor!"});
    auto header_only = pair;
    header_only[0].counts = {};
    cases.push_back({header_only,
                     1,
                     one,
                     {},
                     " Numor 1 does not hold the counts of every cell of the first active numor!"});
    // Both monitors are cleared because monitors are added up: with one left at 500 the sum would
    // not be zero.
    auto no_monitor = pair;
    no_monitor[0].monitor = no_monitor[1].monitor = 0;
    cases.push_back({no_monitor, 2, two, 100.0f,
                     " The monitor of the numor is zero: no normalisation to monitor!"});
    auto no_time = pair;
    no_time[0].time = no_time[1].time = 0;
    cases.push_back({no_time, 2, two, -100.0f,
                     " The counting time of the numor is zero: no normalisation to time!"});
    for (const Case &c : cases) {
        Powder_Numors_To_Pattern(c.list, c.count, c.active, p, c.norm);
        EXPECT_TRUE(ERR_Numor) << c.mess;
        EXPECT_EQ(ERR_Numor_Mess, c.mess);
        EXPECT_EQ(p.npts, 0) << c.mess;
        EXPECT_TRUE(p.y.empty());
    }
    // R6K: no conversion and no error; the title holds only the range.
    std::vector<Powder_Numor_Type> r6k = {simple(7, "R6K", {1})};
    Powder_Numors_To_Pattern(r6k, 1, one, p);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(p.npts, 0);
    EXPECT_EQ(p.title, "  Numors added from       7 to       7");
}

// x y sigma contributions of a merge reference, after its header line npts x_min x_max.
struct Reference {
    // Kept apart from the vectors, so that expect_merge can tell a truncated reference file from a
    // full one.
    int npts = 0;
    float x_min = 0, x_max = 0;
    std::vector<double> x, y, sigma;
    std::vector<int> contributions;
};

Reference reference(const char *name) {
    std::ifstream in(data_path(name));
    Reference r;
    in >> r.npts >> r.x_min >> r.x_max;
    double x, y, s;
    int c;
    // Stops at the end of the file or at the first row that does not parse; a file that cannot be
    // opened leaves a Reference with no points.
    while (in >> x >> y >> s >> c) {
        r.x.push_back(x);
        r.y.push_back(y);
        r.sigma.push_back(s);
        r.contributions.push_back(c);
    }
    return r;
}

void expect_merge(const Diffraction_Pattern &p, const Reference &r) {
    // These checks stop this helper and not the calling test, and they have to come first because
    // the loop indexes the pattern by the size of the reference.
    ASSERT_EQ(p.npts, r.npts);
    ASSERT_EQ(r.x.size(), static_cast<std::size_t>(r.npts));
    EXPECT_FLOAT_EQ(p.x_min, r.x_min);
    EXPECT_FLOAT_EQ(p.x_max, r.x_max);
    int bad = 0;
    for (std::size_t i = 0; i < r.x.size() && bad < 5; ++i) {
        // Positions are compared absolutely, y and sigma relatively with a floor of one: at y =
        // 500 a difference of 0.1 passes, at y = 0.5 just 2e-4. A NaN fails the comparison and so
        // counts as bad.
        const bool ok = std::fabs(p.x[i] - r.x[i]) <= 1e-4 &&
                        std::fabs(p.y[i] - r.y[i]) <= 2e-4 * std::max(1.0, std::fabs(r.y[i])) &&
                        std::fabs(p.sigma[i] - r.sigma[i]) <= 2e-4 * std::max(1.0, r.sigma[i]) &&
                        p.contributions[i] == r.contributions[i];
        if (!ok) {
            ++bad;
            ADD_FAILURE() << "point " << i << ": x " << p.x[i] << " / " << r.x[i] << ", y "
                          << p.y[i] << " / " << r.y[i] << ", sigma " << p.sigma[i] << " / "
                          << r.sigma[i] << ", n " << p.contributions[i] << " / "
                          << r.contributions[i];
        }
    }
}

TEST(NumorMerges, R5K) {
    const std::vector<Powder_Numor_Type> list = {numor_of("r5k_merge.num", "R5K")};
    const bool active[] = {true};
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(list, 1, active, p);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(p.npts, 2980);
    EXPECT_NEAR(p.step, 0.05f, 1e-5f); // 150.05 - 150 in single precision
    // Row 1 of frame_values is the monitor, so the first frame supplies the monitor that the
    // pattern reports.
    EXPECT_EQ(p.monitor, list[0].frame_values(1, 0));
    EXPECT_EQ(p.instrument_label, "R5K");
    EXPECT_FLOAT_EQ(p.extra_real_2, list[0].time);
    expect_merge(p, reference("r5k_merge_ref.txt"));

    // Calibration P(1) = 0.1, P(q) = -4.5 (q - 1): neighbouring cells overlap, cell 5 is off.
    Detector_Calibration_Type cal;
    // Cells are 4.5 degrees apart while the frames sweep from 150 to 154.95, so neighbours share
    // about 0.45 degrees of the grid.
    Read_Calibration_File(data_path("r5k_merge.cal"), "R5K", cal);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    Powder_Numors_To_Pattern(list, 1, active, p, std::nullopt, std::nullopt, &cal);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    const Reference r = reference("r5k_merge_cal_ref.txt");
    expect_merge(p, r);
    // Checks the reference itself: without a point fed by two cells it would not test the overlap.
    EXPECT_EQ(*std::max_element(r.contributions.begin(), r.contributions.end()), 2);
    // Cell 1 spans the frame angles + 0.1.
    EXPECT_FLOAT_EQ(p.x_max, 154.95f + 0.1f);
}

TEST(NumorMerges, T8) {
    const std::vector<Powder_Numor_Type> list = {numor_of("t8.num", "T8")};
    const bool active[] = {true};
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(list, 1, active, p);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(p.npts, 1024);
    EXPECT_EQ(p.x_min, 10.0f);
    // 127.875 / 0.125 = 1023 steps make the 1024 points; such eighths are exact in float, so plain
    // equality works.
    EXPECT_EQ(p.x_max, 137.875f);
    EXPECT_EQ(p.instrument_label, "T8");
    expect_merge(p, reference("t8_merge_ref.txt"));
    // x = 18.0 lies between the first bank's last cell and the second bank's first.
    EXPECT_EQ(p.x[64], 18.0f);
    EXPECT_EQ(p.y[64], 0.0f);
    EXPECT_EQ(p.sigma[64], 1.0f);
    EXPECT_EQ(p.contributions[64], 0);

    Powder_Numors_To_Pattern(list, 1, active, p, std::nullopt, 3);
    expect_merge(p, reference("t8_merge_bank3_ref.txt"));
    // The numor has nine banks, so 10 selects none: the grid keeps its full length and no point
    // has a contribution.
    Powder_Numors_To_Pattern(list, 1, active, p, std::nullopt, 10);
    EXPECT_EQ(p.npts, 1024);
    EXPECT_EQ(*std::max_element(p.contributions.begin(), p.contributions.end()), 0);
    Powder_Numors_To_Pattern(list, 1, active, p, 2 * list[0].monitor);
    EXPECT_EQ(p.monitor, 2 * list[0].monitor);
    expect_merge(p, reference("t8_merge_norm2_ref.txt"));
}

TEST(NumorMerges, Failures) {
    const bool one[] = {true};
    Powder_Numor_Type r5k = numor_of("r5k_merge.num", "R5K");
    Powder_Numor_Type t8 = numor_of("t8.num", "T8");
    struct Case {
        Powder_Numor_Type numor;
        std::string mess;
    };
    std::vector<Case> cases;
    Powder_Numor_Type c = r5k;
    // The frame count alone is lowered; the arrays still hold the remaining frames.
    c.frame_count = 1;
    cases.push_back({c, " Numor 54400: fewer than two frames to merge!"});
    c = r5k;
    // The grid step is the difference between the angles of the first two frames, found in row 2
    // of frame_values.
    c.frame_values(2, 1) = c.frame_values(2, 0);
    cases.push_back({c, " The frame angles of the first active numor give a zero grid step!"});
    c = r5k;
    // A single zero in the sixth frame is enough to refuse the numor.
    c.frame_values(1, 5) = 0;
    cases.push_back({c, " Numor 54400 has a zero monitor: its counts cannot be normalised!"});
    c = r5k;
    c.counts.assign(10, 100, 0.0f);
    cases.push_back({c, " Numor 54400 does not hold the counts and frame values of its cells!"});
    c = t8;
    c.counts.assign(64, 8, 0.0f);
    cases.push_back({c, " Numor 8008 does not hold 64 cells in 9 frames!"});
    c = t8;
    // T8 uses the monitor of the record, where R5K looks at the monitors in frame_values.
    c.monitor = 0;
    cases.push_back({c, " Numor 8008 has a zero monitor: its counts cannot be normalised!"});
    Diffraction_Pattern p;
    for (const Case &k : cases) {
        const std::vector<Powder_Numor_Type> list = {k.numor};
        Powder_Numors_To_Pattern(list, 1, one, p);
        EXPECT_TRUE(ERR_Numor) << k.mess;
        EXPECT_EQ(ERR_Numor_Mess, k.mess);
        EXPECT_EQ(p.npts, 0);
    }
    // Frame angles 1e-4 degrees apart (a damaged frame) give a grid of some 1e5 points a degree:
    // beyond the budget, the merge is refused before the pattern is sized.
    {
        // Puts the shared budget back when the block ends, also if the test is left early, so the
        // calls after it run with the normal limit.
        struct Budget {
            std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
            ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
        } budget;
        lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{1} << 20;
        c = r5k;
        // Near 150 a float moves in steps of about 1.5e-5, so the added 1e-4 survives as roughly
        // 1.07e-4. Over some 149 degrees that makes about 1.4 million points, too many for 1 MiB
        // even at one byte each.
        c.frame_values(2, 1) = c.frame_values(2, 0) + 1.0e-4f;
        const std::vector<Powder_Numor_Type> fine = {c};
        Powder_Numors_To_Pattern(fine, 1, one, p);
        EXPECT_TRUE(ERR_Numor);
        EXPECT_EQ(ERR_Numor_Mess.rfind(" Attempt to allocate Diffraction_Pattern with ", 0), 0u)
            << ERR_Numor_Mess;
        EXPECT_NE(ERR_Numor_Mess.find(" points: more than the memory holds"), std::string::npos)
            << ERR_Numor_Mess;
        EXPECT_EQ(p.npts, 0);
    }
    // A calibration that does not cover the cells, and a bank with a single active cell.
    Detector_Calibration_Type cal;
    Read_Calibration_File(data_path("t8.cal"), "T8", cal);
    ASSERT_FALSE(ERR_Numor);
    const std::vector<Powder_Numor_Type> list = {t8};
    Detector_Calibration_Type single = cal;
    // Leaves the first cell of bank 5 as the one active cell; cells and banks are indexed from
    // zero here.
    for (std::size_t cell = 1; cell < 64; ++cell)
        single.active(cell, 4) = 0;
    T8_Numors_To_Pattern(list, 1, one, p, std::nullopt, std::nullopt, &single);
    EXPECT_EQ(ERR_Numor_Mess,
              " Bank 5 of the calibration has a single active cell: no spline through it!");
    Detector_Calibration_Type small = cal;
    small.efficiencies.assign(64, 8, 1.0f);
    T8_Numors_To_Pattern(list, 1, one, p, std::nullopt, std::nullopt, &small);
    EXPECT_EQ(ERR_Numor_Mess, " The calibration does not cover every cell of the numors!");
    // With the full calibration: the inactive cell 5 of bank 2 is skipped, the rest merged.
    T8_Numors_To_Pattern(list, 1, one, p, std::nullopt, std::nullopt, &cal);
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    // From 10.01 to 137.875 + 0.09 is 127.955 degrees, which needs 1024 steps of 0.125, one more
    // than without a calibration.
    EXPECT_EQ(p.npts, 1025); // the banks move by their calibrated 0.01 to 0.09
    EXPECT_FLOAT_EQ(p.x_min, 10.01f);
}

} // namespace
