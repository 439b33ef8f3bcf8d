// Interpolation and resampling of density maps against scipy (RegularGridInterpolator and
// map_coordinates with order 1 and grid-wrap).
#include "library/maps/maps.h"

#include <gtest/gtest.h>

#include "tests/library/maps/maps_test_util.h"

namespace {

using namespace lkrn_maps;
using maps_test::interpolation_rows;

// Checks the interpolation functions at cell corners and inner points, then the two resampling
// routines built for whole maps, Build_Extended_Map and Map_Section. Reference numbers come from
// interpolation_rows as keyed rows, which small_map gathers into one record for the map tests.
// Periodicity is tested by asking for points one past the end of an axis, which must repeat the
// first.
TEST(MapsInterpolation, CornersAreExact) {
    // These values are exact in binary and all different, so equality can be demanded and a
    // swapped corner shows up.
    const float c[8] = {1.5f, -2.0f, 3.25f, 4.0f, -5.5f, 6.0f, 7.75f, -8.0f};
    EXPECT_EQ(Linear_Value(0, c[0], c[1]), c[0]);
    EXPECT_EQ(Linear_Value(1, c[0], c[1]), c[1]);
    // Corners with the second coordinate fastest: c00, c01, c10, c11.
    for (int t = 0; t < 2; ++t)
        for (int u = 0; u < 2; ++u)
            EXPECT_EQ(Bilinear_Value(float(t), float(u), c[0], c[1], c[2], c[3]), c[2 * t + u]);
    // The last coordinate runs fastest: t = 1, u = 0, w = 1 must return c[5] = 6.
    for (int t = 0; t < 2; ++t)
        for (int u = 0; u < 2; ++u)
            for (int w = 0; w < 2; ++w)
                EXPECT_EQ(Trilinear_Value(float(t), float(u), float(w), c[0], c[1], c[2], c[3],
                                          c[4], c[5], c[6], c[7]),
                          c[4 * t + 2 * u + w]);
}

TEST(MapsInterpolation, InnerPointsMatchScipy) {
    const auto rows = interpolation_rows();
    int cases = 0;
    // A case is three rows in sequence: corners, point, expected values. Writing the bound as r +
    // 2 avoids the unsigned wrap that size() - 2 would have on a short list.
    for (std::size_t r = 0; r + 2 < rows.size(); ++r) {
        if (rows[r].first != "corners")
            continue;
        const auto &c = rows[r].second;
        const auto &p = rows[r + 1].second;
        const auto &v = rows[r + 2].second;
        auto f = [&](int i) { return float(c[std::size_t(i)]); };
        // One set of corners serves all three functions: the linear one takes the first two
        // values, the bilinear one four, the trilinear one eight.
        EXPECT_NEAR(Linear_Value(float(p[0]), f(0), f(1)), v[0], 1e-6);
        EXPECT_NEAR(Bilinear_Value(float(p[0]), float(p[1]), f(0), f(1), f(2), f(3)), v[1], 1e-6);
        EXPECT_NEAR(Trilinear_Value(float(p[0]), float(p[1]), float(p[2]), f(0), f(1), f(2), f(3),
                                    f(4), f(5), f(6), f(7)),
                    v[2], 1e-6);
        ++cases;
    }
    // Without this count, a fixture with no matching rows would pass unnoticed.
    EXPECT_EQ(cases, 6);
}

// The small random map of the fixture and its resampled values.
struct Small_Map {
    Grid_Counts n{};
    std::vector<float> rho;
    std::vector<double> extended;
    std::vector<std::vector<double>> sections;
};

// Rows with other keys, such as the corner cases, are skipped. Each section row is kept as its own
// entry, while a repeated key of another kind would replace the earlier one.
Small_Map small_map() {
    Small_Map m;
    for (const auto &[key, v] : interpolation_rows()) {
        if (key == "map")
            m.n = {int(v[0]), int(v[1]), int(v[2])};
        else if (key == "rho")
            m.rho.assign(v.begin(), v.end());
        else if (key == "extended")
            m.extended = v;
        else if (key == "section")
            m.sections.push_back(v);
    }
    return m;
}

// Does no wrapping, so callers turn index n + 1 into 1 themselves.
float rho_at(const Small_Map &m, int i, int j, int k) { // 1-based, within the map
    return m.rho[std::size_t((i - 1) + m.n[0] * ((j - 1) + m.n[1] * (k - 1)))];
}

TEST(MapsExtendedMap, WholeCellIsThePeriodicCopy) {
    const Small_Map m = small_map();
    const auto [na, nb, nc] = m.n;
    // Both ends of the box are sampled, hence n + 1 points along each axis. The -99 fill exposes
    // elements that were not written.
    std::vector<float> ext(std::size_t((na + 1) * (nb + 1) * (nc + 1)), -99.0f);
    Build_Extended_Map(m.rho, m.n, {0, 1, 0, 1, 0, 1}, ext);
    for (int k = 1; k <= nc + 1; ++k)
        for (int j = 1; j <= nb + 1; ++j)
            for (int i = 1; i <= na + 1; ++i)
                ASSERT_EQ(ext[std::size_t((i - 1) + (na + 1) * ((j - 1) + (nb + 1) * (k - 1)))],
                          rho_at(m, i > na ? 1 : i, j > nb ? 1 : j, k > nc ? 1 : k))
                    << i << " " << j << " " << k;
}

TEST(MapsExtendedMap, ShiftedBoxMatchesScipy) {
    const Small_Map m = small_map();
    const auto [na, nb, nc] = m.n;
    std::vector<float> ext(std::size_t((na + 1) * (nb + 1) * (nc + 1)));
    // The limits are pairs of minimum and maximum for each axis, so this moves the box half a cell
    // along the first axis and makes it cross the periodic boundary.
    Build_Extended_Map(m.rho, m.n, {0.5f, 1.5f, 0, 1, 0, 1}, ext);
    ASSERT_EQ(m.extended.size(), ext.size());
    for (std::size_t p = 0; p < ext.size(); ++p)
        EXPECT_NEAR(ext[p], m.extended[p], 1e-5) << p;
}

TEST(MapsSection, PlanesMatchScipy) {
    const Small_Map m = small_map();
    ASSERT_EQ(m.sections.size(), 3u);
    for (const auto &s : m.sections) {
        // Layout of a row: axis code, section number, four limits, two point counts, then the
        // expected values from position 8 with the second index fastest.
        const int axis = int(s[0]), sec = int(s[1]);
        const std::array<float, 4> lim = {float(s[2]), float(s[3]), float(s[4]), float(s[5])};
        const std::array<int, 2> np = {int(s[6]), int(s[7])};
        // The matrix is larger than the section and filled with 5, so the zeros checked below must
        // have been written by the call.
        Dense_Matrix<float> out(std::size_t(np[0] + 2), std::size_t(np[1] + 1), 5.0f);
        Map_Section(m.rho, m.n, axis, sec, lim, np, out);
        std::size_t at = 8;
        for (int i = 0; i < np[0]; ++i)
            for (int j = 0; j < np[1]; ++j)
                EXPECT_NEAR(out(std::size_t(i), std::size_t(j)), s[at++], 1e-5)
                    << "axis " << axis << " at " << i << "," << j;
        // Beyond npts the matrix is zero.
        EXPECT_EQ(out(std::size_t(np[0] + 1), 0), 0.0f);
        EXPECT_EQ(out(0, std::size_t(np[1])), 0.0f);
    }
}

TEST(MapsSection, GridPlaneAndItsPeriodicIndex) {
    const Small_Map m = small_map();
    const auto [na, nb, nc] = m.n;
    Dense_Matrix<float> plane(std::size_t(na + 1), std::size_t(nb + 1));
    Dense_Matrix<float> again(std::size_t(na + 1), std::size_t(nb + 1));
    // Here the limits hold both minima first and then both maxima, unlike the pairs of
    // Build_Extended_Map. With n + 1 points from 0 to 1 the samples fall on grid points.
    Map_Section(m.rho, m.n, 1, 1, {0, 0, 1, 1}, {na + 1, nb + 1}, plane);
    Map_Section(m.rho, m.n, 1, nc + 1, {0, 0, 1, 1}, {na + 1, nb + 1}, again);
    EXPECT_EQ(plane, again);
    for (int i = 1; i <= na + 1; ++i)
        for (int j = 1; j <= nb + 1; ++j)
            EXPECT_NEAR(plane(std::size_t(i - 1), std::size_t(j - 1)),
                        rho_at(m, i > na ? 1 : i, j > nb ? 1 : j, 1), 1e-5);
    // An axis code other than 1, 2 or 3 reads nothing.
    Map_Section(m.rho, m.n, 4, 1, {0, 0, 1, 1}, {na + 1, nb + 1}, plane);
    // plane still held the earlier section, so an unknown axis code clears the output instead of
    // leaving old values.
    EXPECT_EQ(plane, Dense_Matrix<float>(std::size_t(na + 1), std::size_t(nb + 1)));
}

} // namespace
