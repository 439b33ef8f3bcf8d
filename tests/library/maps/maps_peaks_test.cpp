// Peak search and statistics: the cctbx map of PbSO4 against its atoms, made Gaussians and
// isolated maxima, and the uniqueness rules.
#include "library/maps/maps.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/library/maps/maps_test_util.h"

namespace {

using namespace lkrn_maps;
using maps_test::make_cell;
using maps_test::make_group;

TEST(MapsStatistics, Pbso4AgreesWithNumpy) {
    const auto &map = maps_test::pbso4_map();
    float mx = 0, mn = 0, avg = 0, sig = 0;
    Map_Statistics(map.rho, map.n, mx, mn, avg, sig);
    EXPECT_FALSE(ERR_Density_Map);
    EXPECT_NEAR(mx, map.stats[0], 1e-3 * map.stats[0]);
    EXPECT_NEAR(mn, map.stats[1], 1e-3 * std::fabs(map.stats[1]));
    EXPECT_NEAR(avg, map.stats[2], 1e-3);
    EXPECT_NEAR(sig, map.stats[3], 1e-3 * map.stats[3]);
    EXPECT_NEAR(mx, 285.86, 0.01);
    EXPECT_NEAR(mn, -14.40, 0.01);
    EXPECT_NEAR(sig, 12.031, 0.001);
}

TEST(MapsStatistics, FlatMapsAndEmptyExtent) {
    std::vector<float> ones(60, 1.0f);
    float mx = 0, mn = 0, avg = 0, sig = -1;
    Map_Statistics(ones, {3, 4, 5}, mx, mn, avg, sig);
    EXPECT_EQ(mx, 1.0f);
    EXPECT_EQ(mn, 1.0f);
    EXPECT_EQ(avg, 1.0f);
    EXPECT_EQ(sig, 0.0f);
    // A spread below 0.01 counts as none.
    std::vector<float> small(60);
    for (std::size_t p = 0; p < small.size(); ++p)
        small[p] = p % 2 ? 0.005f : -0.005f;
    Map_Statistics(small, {3, 4, 5}, mx, mn, avg, sig);
    EXPECT_EQ(sig, 0.0f);
    EXPECT_EQ(mx, 0.005f);
    float a = 7, b = 8, c = 9, d = 10;
    Map_Statistics({}, {3, 0, 5}, a, b, c, d);
    EXPECT_TRUE(ERR_Density_Map);
    EXPECT_EQ(ERR_Density_Map_Mess, "Some dimension on Rho is zero");
    EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({7, 8, 9, 10}));
    // The next call clears the state.
    Map_Statistics(ones, {3, 4, 5}, a, b, c, d);
    EXPECT_FALSE(ERR_Density_Map);
    EXPECT_EQ(ERR_Density_Map_Mess, "");
}

// Shortest distance (angstrom, cctbx's metric) from a point to the fixture's images of an atom.
double nearest_image(const maps_test::Pbso4_Map &map, const std::string &label, const float *x) {
    double best = 1e9;
    for (const auto &im : map.images)
        if (im.label == label)
            best = std::min(best,
                            std::sqrt(map.dist2({x[0] - im.x[0], x[1] - im.x[1], x[2] - im.x[2]})));
    return best;
}

TEST(MapsPeaks, Pbso4PeaksAreItsAtoms) {
    const auto &map = maps_test::pbso4_map();
    const auto cell = make_cell(map.cell);
    const auto group = make_group("P n m a");
    ASSERT_EQ(group.Multiplicity, 8);
    struct Want {
        const char *label;
        float value;
        double within;
    };
    // O1 (14.2) and O2 (13.9) share a band of one per cent of the maximum: storage order puts
    // O2 (z 0.54) before O1's image at z 0.90.
    const Want want[5] = {{"Pb", 285.9f, 0.05},
                          {"S", 46.1f, 0.05},
                          {"O3", 18.5f, 0.15},
                          {"O2", 13.9f, 0.15},
                          {"O1", 14.2f, 0.15}};
    int npeaks = 8;
    Dense_Matrix<float> peaks(5, 8, 3.0f);
    Search_Map_Peaks(map.rho, map.n, group, cell, npeaks, peaks);
    ASSERT_EQ(npeaks, 8);
    for (int p = 0; p < 5; ++p) {
        const float *x = &peaks(0, std::size_t(p));
        EXPECT_NEAR(peaks(3, std::size_t(p)), want[p].value, 0.05) << p;
        EXPECT_LE(nearest_image(map, want[p].label, x), want[p].within) << want[p].label;
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(x[a], 0.0f);
            EXPECT_LT(x[a], 1.0f);
        }
    }
    for (std::size_t p = 5; p < 8; ++p)
        EXPECT_LT(peaks(3, p), 9.0f) << p;
    EXPECT_EQ(peaks(4, 0), 0.0f); // the fifth row is the caller's, zeroed

    // With the absolute option the negated map gives the same positions, values negated.
    std::vector<float> negated(map.rho.size());
    std::transform(map.rho.begin(), map.rho.end(), negated.begin(), [](float v) { return -v; });
    int n1 = 12, n2 = 12;
    Dense_Matrix<float> p1(4, 12), p2(4, 12);
    Search_Map_Peaks(map.rho, map.n, group, cell, n1, p1, true);
    Search_Map_Peaks(negated, map.n, group, cell, n2, p2, true);
    ASSERT_EQ(n1, 12);
    ASSERT_EQ(n2, 12);
    bool has_hole = false;
    for (std::size_t p = 0; p < 12; ++p) {
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_EQ(p2(a, p), p1(a, p));
        EXPECT_EQ(p2(3, p), -p1(3, p));
        has_hole = has_hole || p1(3, p) < -14.0f; // the deepest minimum, -14.40
    }
    EXPECT_TRUE(has_hole);
    EXPECT_EQ(p2(3, 0), -p1(3, 0));
    EXPECT_NEAR(p2(3, 0), -285.86, 0.01);
}

struct Peak_Map {
    Grid_Counts n;
    std::vector<float> rho;
    float &at(int i, int j, int k) { // 1-based
        return rho[std::size_t((i - 1) + n[0] * ((j - 1) + n[1] * (k - 1)))];
    }
};

// A periodic isotropic Gaussian of width 1.5 grid steps centred at c (grid units, 0-based).
Peak_Map gaussian(const Grid_Counts &n, const std::array<double, 3> &c) {
    Peak_Map m{n, std::vector<float>(std::size_t(n[0] * n[1] * n[2]))};
    auto d2 = [&](int i, int a) {
        double d = std::remainder(i - 1 - c[std::size_t(a)], double(n[std::size_t(a)]));
        return d * d;
    };
    for (int k = 1; k <= n[2]; ++k)
        for (int j = 1; j <= n[1]; ++j)
            for (int i = 1; i <= n[0]; ++i)
                m.at(i, j, k) =
                    float(100.0 * std::exp(-(d2(i, 0) + d2(j, 1) + d2(k, 2)) / (2 * 1.5 * 1.5)));
    return m;
}

std::vector<int> scaled(const Peak_Map &m) {
    const float M = *std::max_element(m.rho.begin(), m.rho.end());
    std::vector<int> s(m.rho.size());
    for (std::size_t p = 0; p < s.size(); ++p)
        s[p] = int(std::lround(m.rho[p] * 1000.0f / M));
    return s;
}

TEST(MapsPeaks, RefinedCentreOfAGaussian) {
    const auto cell = make_cell({10, 11, 12, 90, 90, 90});
    const auto p1 = make_group("P 1");
    const Grid_Counts n{20, 24, 18};
    for (const std::array<double, 3> &c :
         {std::array<double, 3>{7.3, 9.6, 11.2}, std::array<double, 3>{10.45, 3.0, 8.81}}) {
        const Peak_Map m = gaussian(n, c);
        int npeaks = 1;
        Dense_Matrix<float> peaks(4, 1);
        Search_Map_Peaks(m.rho, n, p1, cell, npeaks, peaks);
        ASSERT_EQ(npeaks, 1);
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(peaks(a, 0) * float(n[a]), c[a], 0.01) << a;
        const Vec3 x = Refine_Peak_Position(scaled(m), n, int(std::lround(c[0])) + 1,
                                            int(std::lround(c[1])) + 1, int(std::lround(c[2])) + 1);
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(x[a] * float(n[a]), c[a], 0.01) << a;
    }
    // Centred 0.01 steps below x = 1: stored as 0.
    const Peak_Map edge = gaussian(n, {19.99, 5.0, 5.0});
    const Vec3 x = Refine_Peak_Position(scaled(edge), n, 1, 6, 6);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_NEAR(x[1] * 24, 5.0, 0.01);
}

TEST(MapsPeaks, OffsetBeyondOneStepIsDiscarded) {
    // ln of the map: 5 + 0.5 a - 0.1 a^2 - 0.3 (b^2 + c^2) about (4, 4, 4): the fit lands 2.5
    // steps away along x.
    const Grid_Counts n{8, 8, 8};
    std::vector<int> irho(512);
    for (int k = 1; k <= 8; ++k)
        for (int j = 1; j <= 8; ++j)
            for (int i = 1; i <= 8; ++i) {
                const double a = i - 4, b = j - 4, c = k - 4;
                irho[std::size_t((i - 1) + 8 * ((j - 1) + 8 * (k - 1)))] =
                    int(std::lround(std::exp(5 + 0.5 * a - 0.1 * a * a - 0.3 * (b * b + c * c))));
            }
    const Vec3 x = Refine_Peak_Position(irho, n, 4, 4, 4);
    EXPECT_EQ(x, (Vec3{3.0f / 8, 3.0f / 8, 3.0f / 8}));
}

TEST(MapsPeaks, IsolatedMaxima) {
    const auto cell = make_cell({10, 10, 10, 90, 90, 90});
    const auto p1 = make_group("P 1");
    Peak_Map m{{10, 10, 10}, std::vector<float>(1000, 0.0f)};
    m.at(3, 4, 5) = 10.0f;
    m.at(7, 2, 8) = 7.0f;
    m.at(5, 8, 2) = 4.0f;
    struct Case {
        int wanted, found;
    };
    for (const Case &c : {Case{5, 3}, Case{2, 2}, Case{3, 3}}) {
        int npeaks = c.wanted;
        Dense_Matrix<float> peaks(5, 6);
        Search_Map_Peaks(m.rho, m.n, p1, cell, npeaks, peaks);
        ASSERT_EQ(npeaks, c.found) << c.wanted;
        const float values[3] = {10, 7, 4};
        for (int p = 0; p < c.found; ++p)
            EXPECT_EQ(peaks(3, std::size_t(p)), values[p]);
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(peaks(a, 0), 0.2f + 0.1f * float(a), 1e-6f);
    }
    // More wanted than the list holds: it stops when full.
    int npeaks = 3;
    Dense_Matrix<float> two(4, 2);
    Search_Map_Peaks(m.rho, m.n, p1, cell, npeaks, two);
    EXPECT_EQ(npeaks, 2);
    // All equal, or all zero: no maximum.
    for (float v : {0.0f, 2.5f}) {
        std::fill(m.rho.begin(), m.rho.end(), v);
        npeaks = 4;
        Search_Map_Peaks(m.rho, m.n, p1, cell, npeaks, two);
        EXPECT_EQ(npeaks, 0);
    }
    // Two equal neighbours: the first in storage order only.
    std::fill(m.rho.begin(), m.rho.end(), 0.0f);
    m.at(4, 6, 6) = 5.0f;
    m.at(5, 6, 6) = 5.0f;
    npeaks = 2;
    Dense_Matrix<float> peaks(4, 2);
    Search_Map_Peaks(m.rho, m.n, p1, cell, npeaks, peaks);
    ASSERT_EQ(npeaks, 1);
    EXPECT_LT(peaks(0, 0), 0.45f);
    EXPECT_GE(peaks(0, 0), 0.3f);
}

TEST(MapsPeaks, ImagesInTheAsymmetricUnitAndDuplicates) {
    const auto cell = make_cell({10, 10, 10, 90, 90, 90});
    const auto p1 = make_group("P 1");
    const auto pm1 = make_group("P -1");
    int n = 0;
    Dense_Matrix<float> peaks(4, 3);
    Add_Unique_Peak({0.997f, 0.5f, 0.5f, 3.0f}, p1, cell, n, peaks);
    // The image across the cell edge is the same peak (0.06 angstrom away).
    Add_Unique_Peak({0.003f, 0.5f, 0.5f, 2.0f}, p1, cell, n, peaks);
    EXPECT_EQ(n, 1);
    Add_Unique_Peak({0.03f, 0.5f, 0.5f, 2.0f}, p1, cell, n, peaks);
    EXPECT_EQ(n, 2);
    // Full list: nothing more is written.
    Add_Unique_Peak({0.2f, 0.2f, 0.2f, 1.0f}, p1, cell, n, peaks);
    Add_Unique_Peak({0.7f, 0.2f, 0.2f, 1.0f}, p1, cell, n, peaks);
    EXPECT_EQ(n, 3);
    // In P -1 a point and its inverse are one peak, listed inside the asymmetric unit.
    n = 0;
    Add_Unique_Peak({0.8f, 0.7f, 0.9f, 1.0f}, pm1, cell, n, peaks);
    Add_Unique_Peak({0.2f, 0.3f, 0.1f, 1.0f}, pm1, cell, n, peaks);
    EXPECT_EQ(n, 1);
    const auto &au = pm1.Asym_Unit;
    for (std::size_t a = 0; a < 3; ++a) {
        EXPECT_GE(peaks(a, 0), au[a][0]);
        EXPECT_LE(peaks(a, 0), au[a][1] + 1e-5f);
    }
    // A group with no operators keeps the point as given.
    lkrn_crystallographic_symmetry::Space_Group_Type none;
    n = 0;
    Add_Unique_Peak({1.4f, -0.2f, 0.3f, 5.0f}, none, cell, n, peaks);
    ASSERT_EQ(n, 1);
    EXPECT_EQ((Vec3{peaks(0, 0), peaks(1, 0), peaks(2, 0)}), (Vec3{1.4f, -0.2f, 0.3f}));
    EXPECT_EQ(peaks(3, 0), 5.0f);
}

} // namespace
