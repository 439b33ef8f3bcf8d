// The iso-surface mesh: the cube case table, the cube helpers and the vertex lists of
// Calculate_Map_Contour, on made maps and on the cctbx map of PbSO4.
#include "library/maps/maps.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/library/maps/maps_test_util.h"

namespace {

using namespace lkrn_maps;

// Checks the iso-surface mesh from the bottom up: first the table of 256 cube cases, then the
// small cube helpers, then whole surfaces from Calculate_Map_Contour. The edge numbering below
// yields an independent list of cut edges to hold the table against. Made_Map and Contour carry
// the synthetic maps and the returned vertices, whose fourth row holds the item kind. The last
// test compares a real map's vertices with the crossing edges listed in the fixture.
// Init_Cube_Cases has to run before Cube_Cases is read directly.
constexpr int Corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Edges are numbered from 1, so entry 0 is a filler. Each pair runs from the lower to the higher
// coordinate: edge 3 joins corner 3 to corner 2 along x. Edges 9 to 12 run along z.
constexpr int Edge[13][2] = {{0, 0}, {0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                             {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
// Number of edge slots one item takes, indexed by kind. The table repeats an item Count times, so
// entry 27 with two items of kind 5 fills 2 * 4 = 8 slots.
constexpr int Slots[7] = {0, 3, 4, 7, 10, 4, 7};

// Bit v of c is the flag of corner v, and an edge is cut when its two ends differ. For c = 1 only
// corner 0 is set, which gives edges 1, 4 and 9.
std::set<int> cut_edges(int c) {
    std::set<int> s;
    for (int e = 1; e <= 12; ++e)
        if (((c >> Edge[e][0]) & 1) != ((c >> Edge[e][1]) & 1))
            s.insert(e);
    return s;
}

// The set drops repeats, since an item may name an edge twice: entry 31 lists seven slots but five
// distinct edges. Kind must lie within 0 to 6 to index Slots.
std::set<int> used_edges(const Cube_Case &cc) {
    const int n = cc.Count * Slots[cc.Kind];
    return {cc.Edges.begin(), cc.Edges.begin() + n};
}

TEST(MapsCubeCases, EveryEntrySeparatesItsCorners) {
    Init_Cube_Cases();
    for (int c = 0; c < 256; ++c) {
        const Cube_Case &cc = Cube_Cases[std::size_t(c)];
        EXPECT_EQ(used_edges(cc), cut_edges(c)) << "entry " << c;
        // Flipping all eight corner flags leaves the same edges cut, so entries c and 255 - c must
        // use the same set even where they divide the surface differently.
        EXPECT_EQ(used_edges(cc), used_edges(Cube_Cases[std::size_t(255 - c)])) << "entry " << c;
        const int n = cc.Count * Slots[cc.Kind];
        // Twelve slots hold the largest case, four triangles of three edges. The slots past the
        // used ones must be zero.
        for (int s = n; s < 12; ++s)
            EXPECT_EQ(cc.Edges[std::size_t(s)], 0) << "entry " << c;
    }
}

TEST(MapsCubeCases, KindsAndCountsOfTheTwoHalves) {
    Init_Cube_Cases();
    std::map<std::pair<int, int>, int> tri, poly; // (kind, count) -> entries
    std::vector<int> kind5, kind6;
    for (int c = 0; c < 256; ++c) {
        // The table has two halves: entries from 128 up are built of triangles alone, those below
        // may also use the larger kinds. Entry 255 - c in one half describes the same cut as entry
        // c in the other.
        const Cube_Case &cc = Cube_Cases[std::size_t(c)];
        (c >= 128 ? tri : poly)[{cc.Kind, cc.Count}]++;
        if (cc.Kind == 5)
            kind5.push_back(c);
        if (cc.Kind == 6)
            kind6.push_back(c);
    }
    const std::map<std::pair<int, int>, int> want_tri = {
        {{0, 0}, 1}, {{1, 1}, 8}, {{1, 2}, 31}, {{1, 3}, 68}, {{1, 4}, 20}};
    const std::map<std::pair<int, int>, int> want_poly = {
        {{0, 0}, 1}, {{1, 1}, 8},  {{1, 2}, 16}, {{1, 3}, 20}, {{1, 4}, 1}, {{2, 1}, 15},
        {{2, 2}, 3}, {{3, 1}, 45}, {{4, 1}, 12}, {{5, 2}, 4},  {{6, 1}, 3}};
    EXPECT_EQ(tri, want_tri);
    EXPECT_EQ(poly, want_poly);
    EXPECT_EQ(kind5, (std::vector<int>{27, 39, 78, 114}));
    EXPECT_EQ(kind6, (std::vector<int>{31, 55, 59}));
    EXPECT_EQ(Cube_Cases[0].Count, 0);
    EXPECT_EQ(Cube_Cases[255].Count, 0);
}

TEST(MapsCubeCases, ListedEntriesSlotBySlot) {
    struct Row {
        int entry, count, kind;
        std::vector<int> slots;
    };
    // Slot order matters here, unlike in the set comparison above. Entry 3 has corners 0 and 1 set
    // and becomes one four-edge item, while its complement 252 covers the same four edges with two
    // triangles.
    const std::vector<Row> rows = {
        {1, 1, 1, {1, 4, 9}},
        {3, 1, 2, {2, 4, 9, 10}},
        {5, 2, 1, {1, 4, 9, 2, 3, 12}},
        {7, 1, 3, {9, 10, 12, 3, 4, 9, 12}},
        {15, 1, 2, {9, 10, 12, 11}},
        {22, 1, 3, {5, 8, 9, 1, 3, 12, 10}},
        {27, 2, 5, {2, 5, 10, 3, 8, 11, 3, 5}},
        {30, 1, 4, {5, 8, 9, 10, 11, 12, 1, 10, 11, 4}},
        {31, 1, 6, {5, 10, 8, 11, 12, 10, 8}},
        {90, 4, 1, {1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}},
        {127, 1, 1, {7, 8, 11}},
        {128, 1, 1, {7, 8, 11}},
        {135, 4, 1, {3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}},
        {248, 3, 1, {3, 4, 12, 4, 9, 12, 9, 10, 12}},
        {252, 2, 1, {2, 4, 9, 2, 9, 10}},
        {254, 1, 1, {1, 4, 9}},
    };
    Init_Cube_Cases();
    for (const Row &r : rows) {
        const Cube_Case &cc = Cube_Cases[std::size_t(r.entry)];
        EXPECT_EQ(cc.Count, r.count) << r.entry;
        EXPECT_EQ(cc.Kind, r.kind) << r.entry;
        EXPECT_EQ(std::vector<int>(cc.Edges.begin(), cc.Edges.begin() + long(r.slots.size())),
                  r.slots)
            << r.entry;
    }
}

TEST(MapsCubeCases, Helpers) {
    // Corner 0 is the lowest bit: 5 = 1 + 4 sets corners 0 and 2, and 200 = 8 + 64 + 128 sets
    // corners 3, 6 and 7.
    EXPECT_EQ(Cube_Corner_Flags(5), (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Cube_Corner_Flags(200), (std::array<int, 8>{0, 0, 0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(Cube_Case_Index({}, false), 0);
    EXPECT_EQ(Cube_Case_Index({}, true), 255);
    // The second argument picks the half of the table. With false the index stays below 128, with
    // true it is 128 or more, and the flags are complemented when needed: 5 becomes 255 - 5 = 250.
    EXPECT_EQ(Cube_Case_Index({1, 0, 1, 0, 0, 0, 0, 0}, false), 5);
    EXPECT_EQ(Cube_Case_Index({1, 0, 1, 0, 0, 0, 0, 0}, true), 250);
    // Corner 7 alone would be 128, which lies in the triangle half, so it folds to 255 - 128 =
    // 127.
    EXPECT_EQ(Cube_Case_Index({0, 0, 0, 0, 0, 0, 0, 1}, false), 127);
    std::array<float, 8> v{};
    v[0] = 10.0f;
    // Edge 1 falls from 10 at corner 0 to 0 at corner 1, so level 2 is met at (10 - 2) / (10 - 0)
    // = 0.8 along x.
    const Vec3 p = Edge_Crossing_Point(1, 2.0f, v);
    EXPECT_FLOAT_EQ(p[0], 0.8f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], 0.0f);
    // Edge 12 joins corners 2 and 6 along z; equal values give the midpoint.
    v.fill(3.0f);
    EXPECT_EQ(Edge_Crossing_Point(12, 1.0f, v), (Vec3{1, 1, 0.5f}));
    // Numbers outside 1 to 12 name no edge and give the zero vector.
    EXPECT_EQ(Edge_Crossing_Point(13, 1.0f, v), Vec3{});
    EXPECT_EQ(Edge_Midpoint(7), (Vec3{0.5f, 1, 1}));
    EXPECT_EQ(Edge_Midpoint(0), Vec3{});
}

struct Made_Map {
    Grid_Counts n;
    std::vector<float> rho;
    // The first index runs fastest. In an 8 x 7 x 9 map the point (4, 3, 5) is element 3 + 8 * (2
    // + 7 * 4) = 243. Indices are not wrapped or checked.
    float &at(int i, int j, int k) { // 1-based
        return rho[std::size_t((i - 1) + n[0] * ((j - 1) + n[1] * (k - 1)))];
    }
};

Made_Map zero_map(int na, int nb, int nc) {
    return {{na, nb, nc}, std::vector<float>(std::size_t(na * nb * nc), 0.0f)};
}

// npoints has one counter for each level. Each used column of points is a vertex: rows 0 to 2 are
// fractions of the cell, row 3 is the kind of the item it belongs to.
struct Contour {
    std::vector<int> npoints;
    Dense_Matrix<float> points{4, std::size_t(Max_Map_Points)};
    int total() const {
        int t = 0;
        for (int v : npoints)
            t += v;
        return t;
    }
};

Contour contour(const Made_Map &m, std::vector<float> levels, std::string_view mode,
                std::optional<std::array<int, 3>> step = std::nullopt) {
    Contour c;
    // Starting at -1 tells a counter that was set to zero from one that was left alone.
    c.npoints.assign(levels.size(), -1);
    Calculate_Map_Contour(m.rho, m.n, int(levels.size()), levels, mode, c.npoints, c.points,
                          std::nullopt, step);
    return c;
}

TEST(MapsContour, OnePointAboveTheLevel) {
    Made_Map m = zero_map(8, 7, 9);
    m.at(4, 3, 5) = 2.0f;
    const float px = 3.0f / 8, py = 2.0f / 7, pz = 4.0f / 9;
    for (const char *mode : {"TT", "TR"}) {
        const Contour c = contour(m, {1.0f}, mode);
        // The point is a corner of eight cells, and each of them has a single corner above the
        // level: 8 triangles of 3 vertices. Both modes agree because such a cell has no larger
        // item.
        ASSERT_EQ(c.total(), 24) << mode;
        for (std::size_t v = 0; v < 24; ++v) {
            EXPECT_EQ(c.points(3, v), 1.0f);
            // Half a step from the point along one axis.
            const float d[3] = {std::fabs(c.points(0, v) - px) * 8,
                                std::fabs(c.points(1, v) - py) * 7,
                                std::fabs(c.points(2, v) - pz) * 9};
            const int off = (d[0] > 1e-4f) + (d[1] > 1e-4f) + (d[2] > 1e-4f);
            EXPECT_EQ(off, 1) << mode << " vertex " << v;
            EXPECT_NEAR(d[0] + d[1] + d[2], 0.5f, 1e-4f);
        }
    }
}

TEST(MapsContour, PlaneGivesQuadrilateralsOnBothSidesAndItsCopy) {
    Made_Map m = zero_map(4, 5, 6);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 5; ++j)
            m.at(i, j, 1) = 1.0f;
    const Contour c = contour(m, {0.5f}, "TT");
    ASSERT_GT(c.total(), 0);
    EXPECT_EQ(c.total() % 4, 0);
    const float dz = 1.0f / 6;
    std::set<int> planes;
    for (std::size_t v = 0; v < std::size_t(c.total()); ++v) {
        EXPECT_EQ(c.points(3, v), 2.0f);
        // Doubling the grid coordinate turns the half-step positions into integers that can be
        // compared exactly.
        planes.insert(int(std::lround(c.points(2, v) / dz * 2)));
    }
    // z = -dz/2, dz/2, 1 - dz/2 and 1 + dz/2, in half steps.
    EXPECT_EQ(planes, (std::set<int>{-1, 1, 11, 13}));
    // Default box: x from -2 dx to 1 + dx has 7 cells, y 8 cells, two cells at each plane.
    EXPECT_EQ(c.total(), 4 * 7 * 8 * 4);
}

TEST(MapsContour, ModeLettersAndLevels) {
    Made_Map m = zero_map(6, 6, 6);
    m.at(3, 3, 3) = 1.0f;
    m.at(4, 3, 3) = 1.0f;
    m.at(3, 4, 4) = 0.7f;
    auto kinds = [](const Contour &c) {
        std::set<int> k;
        for (std::size_t v = 0; v < std::size_t(c.total()); ++v)
            k.insert(int(c.points(3, v)));
        return k;
    };
    EXPECT_EQ(kinds(contour(m, {0.5f}, "TR")), std::set<int>{1});
    EXPECT_EQ(kinds(contour(m, {0.5f}, "tr")), std::set<int>{1});
    // Triangles alone need both letters in the same case, "TR" or "tr". Mixed case, a short string
    // or an empty one gives the larger kinds as well.
    for (const char *mode : {"TT", "Tr", "", "T"})
        EXPECT_GT(kinds(contour(m, {0.5f}, mode)).size(), 1u) << "'" << mode << "'";
    // Two levels, counted apart: the 0.8 surface holds only the pair of points.
    const Contour two = contour(m, {0.5f, 0.8f}, "TR");
    const Contour high = contour(m, {0.8f}, "TR");
    EXPECT_EQ(two.npoints[1], high.npoints[0]);
    EXPECT_GT(two.npoints[0], two.npoints[1]);
    // Nothing at a level above or below every value.
    for (float level : {2.0f, -1.0f})
        for (const char *mode : {"TT", "TR"})
            EXPECT_EQ(contour(m, {level}, mode).total(), 0);
    // No level: the counters stay as they were.
    Contour none;
    none.npoints = {-7};
    Calculate_Map_Contour(m.rho, m.n, 0, {}, "TT", none.npoints, none.points);
    EXPECT_EQ(none.npoints[0], -7);
}

TEST(MapsContour, StepBelowOneReturnsWithZeroCounters) {
    Made_Map m = zero_map(6, 6, 6);
    m.at(3, 3, 3) = 1.0f;
    // The helper presets the counter to -1, so 0 shows that it is cleared before the bad step ends
    // the call.
    EXPECT_EQ(contour(m, {0.5f}, "TT", std::array<int, 3>{1, 0, 1}).npoints[0], 0);
    EXPECT_EQ(contour(m, {0.5f}, "TT", std::array<int, 3>{1, 1, -2}).npoints[0], 0);
    // A step of two spans two grid intervals a cell.
    const Contour c = contour(m, {0.5f}, "TR", std::array<int, 3>{2, 2, 2});
    EXPECT_GT(c.total(), 0);
    // The middle of a cell edge two intervals long falls on a grid point, so x * 6 is whole.
    // Adding 10 keeps the argument of fmod positive for vertices left of the origin.
    for (std::size_t v = 0; v < std::size_t(c.total()); ++v)
        EXPECT_NEAR(std::fmod(c.points(0, v) * 6 + 10, 1.0f), 0.0f, 1e-4);
}

TEST(MapsContour, CapacityDropsWholeItems) {
    // A chequerboard: every cell is four single triangles.
    Made_Map m = zero_map(24, 24, 24);
    // An even grid size keeps the alternation unbroken across the periodic boundary.
    for (int k = 1; k <= 24; ++k)
        for (int j = 1; j <= 24; ++j)
            for (int i = 1; i <= 24; ++i)
                m.at(i, j, k) = float((i + j + k) % 2);
    const Contour c = contour(m, {0.5f}, "TT");
    EXPECT_EQ(c.total(), Max_Map_Points);
    // A smaller array of the caller: a cell's triangles stop at the first that does not fit.
    Contour small;
    small.points.assign(4, 100);
    small.npoints = {0};
    const std::vector<float> level = {0.5f};
    Calculate_Map_Contour(m.rho, m.n, 1, level, "TT", small.npoints, small.points);
    // The limit is the column count of the array passed in. Eight cells fill 8 * 12 = 96 columns,
    // one more triangle makes 99, and the next would need 102.
    EXPECT_EQ(small.npoints[0], 99);
}

TEST(MapsContour, Pbso4SurfaceLiesOnCrossingEdges) {
    const auto &map = maps_test::pbso4_map();
    float mx = 0, mn = 0, avg = 0, sig = 0;
    Map_Statistics(map.rho, map.n, mx, mn, avg, sig);
    const std::vector<float> level = {avg + 3 * sig};
    ASSERT_NEAR(level[0], map.level, 1e-3);
    std::vector<int> np(1);
    Dense_Matrix<float> pts(4, std::size_t(Max_Map_Points));
    Calculate_Map_Contour(map.rho, map.n, 1, level, "TT", np, pts);
    ASSERT_GT(np[0], 0);
    std::set<std::tuple<int, int, int, int>> want;
    for (const auto &e : map.edges)
        want.insert({e.i, e.j, e.k, e.axis});
    std::set<std::tuple<int, int, int, int>> got;
    for (std::size_t v = 0; v < std::size_t(np[0]); ++v) {
        // Twice the grid coordinate: odd along the edge's axis, even along the others.
        int h[3], axis = -1;
        for (int a = 0; a < 3; ++a) {
            const float t = pts(std::size_t(a), v) * float(map.n[std::size_t(a)]) * 2;
            h[a] = int(std::lround(t));
            // The mesh puts vertices at edge midpoints, not at the interpolated crossing, so twice
            // the grid coordinate has to be whole even for measured values.
            ASSERT_NEAR(t, float(h[a]), 1e-3f);
            if (h[a] % 2 != 0) {
                ASSERT_EQ(axis, -1) << "vertex " << v;
                axis = a;
            }
        }
        ASSERT_NE(axis, -1);
        int g[3];
        for (int a = 0; a < 3; ++a) {
            const int n = map.n[std::size_t(a)];
            // Gives the lower grid point of the edge, brought back into the cell. The value halved
            // is even, so the division is exact for negatives too: h = -1 along the axis gives -1,
            // which wraps to n - 1.
            g[a] = ((((a == axis ? h[a] - 1 : h[a]) / 2) % n) + n) % n;
        }
        const auto key = std::make_tuple(g[0], g[1], g[2], axis);
        ASSERT_TRUE(want.count(key)) << g[0] << " " << g[1] << " " << g[2] << " axis " << axis;
        got.insert(key);
    }
    // The loop showed that each vertex lies on an expected edge; equality adds that no expected
    // edge is missed. Repeats from neighbouring cells and periodic copies merge in the set.
    EXPECT_EQ(got, want);
}

} // namespace
