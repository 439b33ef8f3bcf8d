// Contour lines of sections: the CONREC cases on small sections and on a plane of the cctbx
// map of PbSO4.
#include "library/maps/maps.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/library/maps/maps_test_util.h"

namespace {

using namespace lkrn_maps;

struct Segments {
    int npts = 0;
    Dense_Matrix<float> points{3, std::size_t(Max_Map_Points)};
    std::array<float, 3> at(int c) const {
        return {points(0, std::size_t(c)), points(1, std::size_t(c)), points(2, std::size_t(c))};
    }
};

TEST(MapsSectionContours, SmallSections) {
    // Rows j = 1 (0, 0) and j = 2 (1, 1); x and y from 0 to 1.
    const Dense_Matrix<float> d{{0, 1}, {0, 1}};
    const std::vector<float> x = {0, 1}, y = {0, 1};
    Segments s;
    const std::vector<float> half = {0.5f};
    Contour_Section(d, 1, 2, 1, 2, x, y, half, 1, s.npts, s.points);
    ASSERT_EQ(s.npts, 4);
    // Case 5 in triangles 2 and 4: the centre to the middle of the right, then the left side.
    EXPECT_EQ(s.at(0), (std::array<float, 3>{0.5f, 0.5f, 1}));
    EXPECT_EQ(s.at(1), (std::array<float, 3>{1.0f, 0.5f, 1}));
    EXPECT_EQ(s.at(2), (std::array<float, 3>{0.5f, 0.5f, 1}));
    EXPECT_EQ(s.at(3), (std::array<float, 3>{0.0f, 0.5f, 1}));

    // All four corners at the level: the four sides, from vertex m + 1 to vertex m.
    const Dense_Matrix<float> flat{{2, 2}, {2, 2}};
    Segments f;
    f.npts = 6; // appended after what the list holds
    const std::vector<float> two = {2.0f};
    Contour_Section(flat, 1, 2, 1, 2, x, y, two, 1, f.npts, f.points);
    ASSERT_EQ(f.npts, 14);
    const float sides[4][4] = {{1, 0, 0, 0}, {1, 1, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}};
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(f.at(6 + 2 * m), (std::array<float, 3>{sides[m][0], sides[m][1], 1})) << m;
        EXPECT_EQ(f.at(7 + 2 * m), (std::array<float, 3>{sides[m][2], sides[m][3], 1})) << m;
    }

    struct Nothing {
        const char *what;
        int jub, npts;
        std::vector<float> levels;
    };
    for (const Nothing &c :
         {Nothing{"single row", 1, 0, {0.5f}}, Nothing{"level above", 2, 0, {1.5f}},
          Nothing{"levels outside", 2, 0, {-1.0f, 3.0f}},
          Nothing{"no room", 2, Max_Map_Points - 1, {0.5f}}}) {
        Segments n;
        n.npts = c.npts;
        Contour_Section(d, 1, 2, 1, c.jub, x, y, c.levels, int(c.levels.size()), n.npts, n.points);
        EXPECT_EQ(n.npts, c.npts) << c.what;
    }
    // Room for exactly one more segment.
    Segments last;
    last.npts = Max_Map_Points - 2;
    Contour_Section(d, 1, 2, 1, 2, x, y, half, 1, last.npts, last.points);
    EXPECT_EQ(last.npts, Max_Map_Points);
}

TEST(MapsSectionContours, CrossingFormula) {
    const std::array<float, 5> h = {0, -1, 3, 0, 0}, c = {0, 2, 6, 0, 0};
    EXPECT_FLOAT_EQ(Level_Crossing(1, 2, h, c), 3.0f);
}

// Distance from p to the segment a-b, and the fraction along it of the nearest point.
double along(const std::array<double, 2> &p, const std::array<double, 2> &a,
             const std::array<double, 2> &b, double &t) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    t = ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1]);
}

TEST(MapsSectionContours, Pbso4PlaneEndsLieOnTheLevel) {
    const auto &map = maps_test::pbso4_map();
    const int na = map.n[0], nb = map.n[1], k = 10; // the plane z = 9/36, through Pb's image
    Dense_Matrix<float> d(std::size_t(na + 1), std::size_t(nb + 1));
    std::vector<float> x(std::size_t(na + 1)), y(std::size_t(nb + 1));
    for (int i = 0; i <= na; ++i)
        x[std::size_t(i)] = float(i) / float(na) * map.cell[0];
    for (int j = 0; j <= nb; ++j)
        y[std::size_t(j)] = float(j) / float(nb) * map.cell[1];
    for (int i = 0; i <= na; ++i)
        for (int j = 0; j <= nb; ++j)
            d(std::size_t(i), std::size_t(j)) = map.rho[map.at(i, j, k - 1)];
    const std::vector<float> z = {-5.0f, 10.0f, 40.0f};
    Segments s;
    Contour_Section(d, 0, na, 0, nb, x, y, z, 3, s.npts, s.points);
    ASSERT_GT(s.npts, 100);
    // Each end on a side of one of the four triangles of some rectangle, where the linear
    // interpolation of that side's end values (the centre the mean of the corners) is the level.
    for (int c = 0; c < s.npts; ++c) {
        const auto p3 = s.at(c);
        const std::array<double, 2> p = {p3[0], p3[1]};
        const double level = z[std::size_t(p3[2] - 1)];
        const int i = std::min(int(p[0] / map.cell[0] * na), na - 1);
        const int j = std::min(int(p[1] / map.cell[1] * nb), nb - 1);
        bool ok = false;
        for (int di = -1; di <= 0 && !ok; ++di)
            for (int dj = -1; dj <= 0 && !ok; ++dj) {
                const int ii = i + di, jj = j + dj;
                if (ii < 0 || jj < 0)
                    continue;
                std::array<std::array<double, 3>, 5> v; // x, y, value: centre, then corners
                const int ci[4] = {ii, ii + 1, ii + 1, ii}, cj[4] = {jj, jj, jj + 1, jj + 1};
                double mean = 0;
                for (int m = 0; m < 4; ++m) {
                    const double val = d(std::size_t(ci[m]), std::size_t(cj[m]));
                    v[std::size_t(m + 1)] = {x[std::size_t(ci[m])], y[std::size_t(cj[m])], val};
                    mean += val / 4;
                }
                v[0] = {(v[1][0] + v[2][0]) / 2, (v[1][1] + v[4][1]) / 2, mean};
                for (int a = 0; a < 5 && !ok; ++a)
                    for (int b = a + 1; b < 5 && !ok; ++b) {
                        double t = 0;
                        if (along(p, {v[a][0], v[a][1]}, {v[b][0], v[b][1]}, t) > 1e-4)
                            continue;
                        // 1e-4 of the side's values: the ends are single precision.
                        const double scale = std::max(std::fabs(v[a][2]), std::fabs(v[b][2]));
                        ok = std::fabs(v[a][2] + t * (v[b][2] - v[a][2]) - level) <= 1e-4 * scale;
                    }
            }
        EXPECT_TRUE(ok) << "point " << c << " at " << p[0] << " " << p[1] << " level " << level;
    }
}

} // namespace
