// The x-space conversions on the real PbSO4 pattern against numpy, their guards, the regions
// and the window, and the questions they put.
#include "plotter-older/operations/x_space.h"

#include <limits>
#include <numbers>

#include "plotter-older/data-files/cvl_file.h"
#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace op = curvista_operations;
namespace cp = curvista_params;
using Conversions = lkrn_test_support::Operations;

// The tolerance is relative because the same check serves spaces of very different scale. The size
// check comes first, as a loop over an empty reference set would pass without comparing anything.
void expect_map(const std::string &map, int k, double rel) {
    const auto r = Conversions::refs(map);
    ASSERT_GT(r.size(), 60u) << map;
    for (const auto &[i, v] : r)
        ASSERT_NEAR(cp::X(i + 1, k), v[0], rel * std::fabs(v[0])) << map << " point " << i;
}

TEST_F(Conversions, TwoThetaToQAndDEqualNumpyAndComeBack) {
    const int k = add_pbso4();
    // The routines overwrite `cp::X` in place, so the round trips need a copy taken beforehand.
    const std::vector<float> start = column_x(k);
    ASSERT_EQ(start.size(), 6000u);
    ASSERT_TRUE(op::passage_2theta_q());
    EXPECT_TRUE(cp::wavelength_ok);
    expect_map("q", k, 1e-5);
    ASSERT_TRUE(op::passage_q_2theta());
    for (std::size_t i = 0; i < start.size(); ++i)
        ASSERT_NEAR(cp::X(static_cast<int>(i) + 1, k), start[i], 1e-4) << i;

    ASSERT_TRUE(op::passage_2theta_d());
    expect_map("d", k, 1e-5);
    // d = lambda / (2 sin(theta)) falls as the angle grows: at 1.5406, 20 degrees gives 4.436 and
    // 30 gives 2.976. The points keep their indices and are not re-sorted, so code that reads x in
    // d space must accept a descending column.
    for (int i = 2; i <= 6000; ++i)
        ASSERT_LT(cp::X(i, k), cp::X(i - 1, k)) << "decreasing in d, point " << i;
    ASSERT_TRUE(op::passage_d_2theta());
    for (std::size_t i = 0; i < start.size(); ++i)
        ASSERT_NEAR(cp::X(static_cast<int>(i) + 1, k), start[i], 1e-4) << i;
    EXPECT_TRUE(std::is_sorted(cp::X.column(k).begin(), cp::X.column(k).begin() + 6000));
    EXPECT_EQ(cp::x_space, 1) << "the routines never set the space";
}

// Each step works on what the previous one left, so the order of the calls matters. The d/Q and
// d/stl routines are their own inverses: 1/(2x) applied twice gives x back, which is why one
// routine serves both directions.
TEST_F(Conversions, ReciprocalMapsEqualNumpy) {
    const int k = add_pbso4();
    ASSERT_TRUE(op::passage_2theta_q());
    ASSERT_TRUE(op::passage_d_q_q_d());
    expect_map("d_q", k, 1e-5);
    ASSERT_TRUE(op::passage_stl_d_d_stl());
    expect_map("stl_q", k, 1e-5);
    // With stl = 1/(2d), doubling gives s = 1/d: for d = 4, 0.125 becomes 0.25. Halving then
    // restores stl for the steps that follow.
    op::multiplication_x(2.0f);
    expect_map("s", k, 1e-5);
    op::multiplication_x(0.5f);
    expect_map("stl_q", k, 1e-5);
    ASSERT_TRUE(op::passage_stl_q());
    expect_map("q", k, 1e-5);
    ASSERT_TRUE(op::passage_q_stl());
    expect_map("stl_q", k, 1e-5);
    ASSERT_TRUE(op::passage_stl_d_d_stl());
    expect_map("d", k, 1e-5);
    ASSERT_TRUE(op::passage_stl_d_d_stl());
    expect_map("stl_d", k, 1e-5);
}

// Inputs at or past the edge of a formula get a fixed value instead of an infinity or a NaN: 180
// for an angle, 99 for d. With lambda 1.5406, Q = 10 gives a sine of 1.226 and d = 0.7 one of
// 1.100, so both end at 180. Energies at or below zero stay as they are.
TEST_F(Conversions, PointsWithoutAnImage) {
    struct Case {
        const char *what;
        bool (*routine)();
        float x, expected;
    } const cases[] = {
        {"Q -> 2theta, lambda Q / 4 pi >= 1", op::passage_q_2theta, 10.0f, 180.0f},
        {"2theta -> d at 0.1", op::passage_2theta_d, 0.1f, 99.0f},
        {"2theta -> d below 0.1", op::passage_2theta_d, -0.05f, 99.0f},
        {"2theta -> Q at 0", op::passage_2theta_q, 0.0f, 0.0f},
        {"2theta -> Q negative", op::passage_2theta_q, -5.0f, 0.0f},
        {"2theta -> Q at 1e-6", op::passage_2theta_q, 1.0E-6f, 0.0f},
        {"d <-> Q at 0", op::passage_d_q_q_d, 0.0f, 99.0f},
        {"d <-> Q at 1e-6", op::passage_d_q_q_d, -1.0E-6f, 99.0f},
        {"energy <-> d at 0", op::passage_energy_d_d_energy, 0.0f, 0.0f},
        {"energy <-> d negative", op::passage_energy_d_d_energy, -3.0f, -3.0f},
        {"d -> 2theta, lambda / 2d >= 1", op::passage_d_2theta, 0.7f, 180.0f},
    };
    for (const Case &c : cases) {
        store(false);
        const int k = add({c.x, 30.0f}, {1.0f, 1.0f});
        // The energy rows need a coefficient; setting it here, with the flag, keeps them from
        // stopping at a question for which no answer is queued.
        cp::p1(k) = 10.0f;
        cp::p1_ok = true;
        ASSERT_TRUE(c.routine()) << c.what;
        // Exact equality is meant: these results are assigned limits or untouched inputs, not
        // rounded computations.
        EXPECT_EQ(cp::X(1, k), c.expected) << c.what;
    }
}

TEST_F(Conversions, RegionsAndWindowFollowWithTheirWavelengths) {
    const int a = add({20.0f, 30.0f}, {1, 1});
    const int b = add({20.0f, 30.0f}, {1, 1});
    cp::longueur_d_onde(b) = 0.70926f;
    cp::nb_excluded_regions = 1;
    cp::ALOW(1) = 22.0f;
    cp::AHIGH(1) = 24.0f;
    cp::x_min_user = 10.0f;
    cp::x_max_user = 100.0f;
    // These two lambdas work in double and restate the formulas independently of the routines. The
    // angle is 2theta in degrees, so pi / 360 both halves it and turns it into radians.
    auto q = [](double tt, double l) {
        return 4 * std::numbers::pi * std::sin(tt * std::numbers::pi / 360) / l;
    };
    auto tt = [](double q, double l) {
        return 360 / std::numbers::pi * std::asin(l * q / (4 * std::numbers::pi));
    };
    ASSERT_TRUE(op::passage_2theta_q());
    EXPECT_NEAR(cp::X(1, a), q(20, 1.5406), 1e-5);
    EXPECT_NEAR(cp::X(1, b), q(20, 0.70926), 1e-5);
    EXPECT_NEAR(cp::ALOW(1), q(22, 1.5406), 1e-5);
    EXPECT_NEAR(cp::AHIGH(1), q(24, 1.5406), 1e-5);
    // The upper end becomes about 6.25 with the wavelength 1.5406; with 0.70926 it would be about
    // 13.6.
    EXPECT_NEAR(cp::x_max_user, q(100, 1.5406), 1e-5);
    EXPECT_EQ(cp::x_max_data, cp::x_max_user);
    EXPECT_EQ(cp::x_min_data, cp::x_min_user);
    // Kept before the way back overwrites the window, since the expected angles are computed from
    // them.
    const double qmin = cp::x_min_user, qmax = cp::x_max_user;

    // Back: each pattern with its own wavelength, the regions with pattern 1's, the window
    // with the smaller of the two.
    ASSERT_TRUE(op::passage_q_2theta());
    EXPECT_NEAR(cp::X(1, a), 20.0, 1e-4);
    EXPECT_NEAR(cp::X(2, b), 30.0, 1e-4);
    EXPECT_NEAR(cp::ALOW(1), 22.0, 1e-4);
    EXPECT_NEAR(cp::AHIGH(1), 24.0, 1e-4);
    // The window does not return to 10 ... 100 here, because it went out with 1.5406 and comes
    // back with 0.70926: its upper end lands near 41.3 degrees. That is why it is set afresh
    // before the next conversion.
    EXPECT_NEAR(cp::x_min_user, tt(qmin, 0.70926), 1e-4);
    EXPECT_NEAR(cp::x_max_user, tt(qmax, 0.70926), 1e-4);

    // A decreasing map swaps the ends of the regions and of the window.
    cp::x_min_user = 10.0f;
    cp::x_max_user = 100.0f;
    ASSERT_TRUE(op::passage_2theta_d());
    // The region 22 ... 24 becomes about 3.705 ... 4.037: the new lower end comes from 24 degrees
    // and the upper from 22, so `ALOW` stays below `AHIGH`.
    EXPECT_NEAR(cp::ALOW(1), 1.5406 / (2 * std::sin(12 * std::numbers::pi / 180)), 1e-5);
    EXPECT_NEAR(cp::AHIGH(1), 1.5406 / (2 * std::sin(11 * std::numbers::pi / 180)), 1e-5);
    EXPECT_LT(cp::x_min_user, cp::x_max_user);
    EXPECT_NEAR(cp::x_min_user, 1.5406 / (2 * std::sin(50 * std::numbers::pi / 180)), 1e-5);
}

// A pattern that is not traced is skipped by the conversion and by the scaling alike, so its x
// remains in the earlier space while the shown patterns move on.
TEST_F(Conversions, HiddenPatternKeepsItsX) {
    add({20.0f, 30.0f}, {1, 1});
    const int hidden = add({20.0f, 30.0f}, {1, 1});
    cp::trace_pattern(hidden) = false;
    ASSERT_TRUE(op::passage_2theta_q());
    EXPECT_EQ(cp::X(1, hidden), 20.0f);
    op::multiplication_x(2.0f);
    EXPECT_EQ(cp::X(2, hidden), 30.0f);
}

TEST_F(Conversions, MissingWavelengthIsAskedAndARefusalConvertsNothing) {
    const int k = add({20.0f, 30.0f}, {1, 1}, {}, "a.dat");
    cp::longueur_d_onde(k) = 0.0f;
    cp::nb_excluded_regions = 1;
    cp::ALOW(1) = 22.0f;
    cp::AHIGH(1) = 24.0f;
    // A value too small, an empty text and a text that is no number all count as refusals. The
    // stored wavelength must stay 0, otherwise the next call would not ask again.
    for (const char *refused : {"0.05", "", "abc"}) {
        answer({refused});
        EXPECT_FALSE(op::passage_2theta_d()) << refused;
        EXPECT_FALSE(cp::wavelength_ok);
        EXPECT_EQ(cp::X(1, k), 20.0f);
        EXPECT_EQ(cp::ALOW(1), 22.0f);
        EXPECT_EQ(cp::longueur_d_onde(k), 0.0f);
    }
    cancel();
    EXPECT_FALSE(op::passage_2theta_d());
    // Three refused answers and one cancel, one dialog each: a refusal ends the call rather than
    // repeating the question.
    ASSERT_EQ(stub.dialogs.size(), 4u);
    EXPECT_EQ(stub.dialogs[0].texts[0], " Enter wavelength (a.dat): ");
    answer({"1.5406"});
    EXPECT_TRUE(op::passage_2theta_d());
    EXPECT_TRUE(cp::wavelength_ok);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(k), 1.5406f);
    EXPECT_NEAR(cp::X(1, k), 1.5406 / (2 * std::sin(10 * std::numbers::pi / 180)), 1e-5);
}

TEST_F(Conversions, EnergyCoefficientIsAskedOnceForTheRun) {
    cp::data_2theta = false;
    cp::data_energy = true;
    const int a = add({10.0f, 20.0f}, {1, 1}, {}, "e1.dat");
    const int b = add({10.0f, 20.0f}, {1, 1}, {}, "e2.dat");
    cp::p1(b) = 30.0f;
    cancel();
    EXPECT_FALSE(op::passage_energy_d_d_energy());
    EXPECT_EQ(cp::X(1, a), 10.0f);
    EXPECT_EQ(cp::X(1, b), 10.0f);
    // The answer serves the first pattern, 50 / 10 = 5, while the second uses the 30 it already
    // has, 30 / 10 = 3.
    answer({"50"});
    ASSERT_TRUE(op::passage_energy_d_d_energy());
    EXPECT_TRUE(cp::p1_ok);
    EXPECT_EQ(cp::SyCos, 50.0f);
    EXPECT_FLOAT_EQ(cp::X(1, a), 5.0f);
    EXPECT_FLOAT_EQ(cp::X(1, b), 3.0f) << "pattern 2 keeps its own p1";
    ASSERT_EQ(stub.dialogs.size(), 2u);
    EXPECT_EQ(stub.dialogs[1].texts[0], "Enter p1 coefficient: energy (KeV) = p1 / d(e1.dat");
    ASSERT_TRUE(op::passage_energy_d_d_energy());
    EXPECT_EQ(stub.dialogs.size(), 2u) << "no second question";
}

TEST_F(Conversions, ARefusedTofCoefficientLeavesEveryPatternInPlace) {
    cp::data_2theta = false;
    cp::data_tof = true;
    // The flag alone does not silence the question: the second pattern's zero coefficient still
    // brings it up.
    cp::p1_ok = true;
    const int a = add({1000.0f, 2000.0f}, {1, 1});
    const int b = add({1000.0f, 2000.0f}, {1, 1}, {}, "bank2.dat");
    cp::p1(a) = 1000.0f;
    cp::p1(b) = 0.0f;
    cp::x_min_user = 1000.0f;
    cancel();
    // All coefficients must be settled before any point is touched. Converting pattern by pattern
    // would leave the first one in d and the second in time of flight when the cancel arrives.
    EXPECT_FALSE(op::passage_tof_d());
    EXPECT_EQ(cp::X(1, a), 1000.0f) << "nothing converted before the refusal";
    EXPECT_EQ(cp::x_min_user, 1000.0f);
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].texts[0], "Enter p1 coefficient: t.o.f. = p1 . d(bank2.dat");
    answer({"500"});
    ASSERT_TRUE(op::passage_tof_d());
    EXPECT_FLOAT_EQ(cp::X(1, a), 1.0f);
    EXPECT_FLOAT_EQ(cp::X(1, b), 2.0f);
    // The window follows the first pattern's coefficient, 1000 / 1000 = 1; the second's 500 would
    // give 2.
    EXPECT_FLOAT_EQ(cp::x_min_user, 1.0f);
    ASSERT_TRUE(op::passage_d_tof());
    EXPECT_FLOAT_EQ(cp::X(2, b), 2000.0f);
}

TEST_F(Conversions, BraggAngleEqualsNumpy) {
    for (const auto &[i, v] : refs("bragg")) {
        float t = 0;
        op::bragg_get_2theta(static_cast<float>(v[0]), t);
        EXPECT_NEAR(t, v[1], 1e-5) << "s = " << v[0];
    }
    // A sine of magnitude 1 or more gives 180, whatever its sign. NaN needs care because every
    // ordered comparison with it is false, so a plain `s >= 1` test would let it through.
    for (float s : {1.0f, -1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
        float t = 0;
        op::bragg_get_2theta(s, t);
        EXPECT_EQ(t, 180.0f) << s;
    }
}

// The switch of the x-space menu and the command files chains these routines.
TEST_F(Conversions, SwitchChainsTheRoutinesAndSetsTheLegend) {
    namespace df = curvista_data_files;
    const int k = add_pbso4();
    const std::vector<float> start = column_x(k);
    df::transf_x_space("2theta", "1sd");
    EXPECT_EQ(cp::x_legend_text, cp::legend_s);
    const auto s = refs("s");
    EXPECT_NEAR(cp::X(1, k), s.at(0)[0], 1e-5 * s.at(0)[0]);
    df::transf_x_space("1sd", "d");
    EXPECT_NEAR(cp::X(1, k), refs("d").at(0)[0], 1e-5 * refs("d").at(0)[0]);
    df::transf_x_space("d", "stl");
    df::transf_x_space("stl", "2theta");
    EXPECT_EQ(cp::x_legend_text, cp::legend_2theta);
    // Every 50th point is compared, 120 of the 6000, after the full circle 2theta, 1/d, d, stl,
    // 2theta.
    for (std::size_t i = 0; i < start.size(); i += 50)
        ASSERT_NEAR(cp::X(static_cast<int>(i) + 1, k), start[i], 1e-4) << i;

    // Identical codes change nothing, 1/d included.
    df::transf_x_space("2theta", "1sd");
    const float before = cp::X(1, k);
    df::transf_x_space("1sd", "1sd");
    EXPECT_EQ(cp::X(1, k), before);

    // A refused wavelength on the way back leaves the points where they were.
    cp::longueur_d_onde(k) = 0.0f;
    cancel();
    df::transf_x_space("1sd", "2theta");
    // Compared exactly, so a chain abandoned halfway would show: neither an intermediate step nor
    // the legend may survive the refusal.
    EXPECT_EQ(cp::X(1, k), before);
    EXPECT_EQ(cp::x_legend_text, cp::legend_s);
}

TEST_F(Conversions, TimeOfFlightReachesQThroughD) {
    namespace df = curvista_data_files;
    cp::data_2theta = false;
    cp::data_tof = true;
    cp::p1_ok = true;
    const int k = add({5000.0f, 10000.0f}, {1, 1});
    cp::p1(k) = 5000.0f;
    // With p1 = 5000 the times 5000 and 10000 are d = 1 and 2, and Q = 2 pi / d gives 2 pi and pi.
    // Backwards, pi gives d = 2 and so 10000 again.
    df::transf_x_space("tof", "q");
    EXPECT_FLOAT_EQ(cp::X(1, k), static_cast<float>(2 * std::numbers::pi));
    EXPECT_FLOAT_EQ(cp::X(2, k), static_cast<float>(std::numbers::pi));
    EXPECT_EQ(cp::x_legend_text, cp::legend_q);
    df::transf_x_space("q", "tof");
    EXPECT_FLOAT_EQ(cp::X(2, k), 10000.0f);
    EXPECT_EQ(cp::x_legend_text, cp::legend_tof);
}

} // namespace
