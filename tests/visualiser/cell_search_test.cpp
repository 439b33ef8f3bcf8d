// The cell search on a tilt series of PbSO4 (the GSAS-II refined cell of the round-robin data)
// and on bisecting angles of NaCl, both written by make_kalvue_search_fixtures.py; and the
// search's vector rules on hand-made points.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/cell_search.h"
#include "visualiser/diffraction_geometry.h"
#include "visualiser/reflection_lists.h"

namespace {

namespace kv = lkrn_visualiser;
using kv::Vec3;
using kv::Vec3i;
using Cell_Search = lkrn_test_visualiser::Visualiser_Test;

// Matches a fragment anywhere in a line, so a test can pin the fixed wording and leave out the
// numbers printed after it.
bool has_line(const std::vector<std::string> &lines, const std::string &text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &l) { return l.find(text) != std::string::npos; });
}

// Gives the earliest matching line, or an empty string when there is none. Callers that cut
// numbers out of the result assert that it is not empty first, since std::stof throws on text
// without a number.
std::string first_with(const std::vector<std::string> &lines, const std::string &text) {
    for (const std::string &l : lines)
        if (l.find(text) != std::string::npos)
            return l;
    return {};
}

// Every flagged point's indices give back its length in the found cell.
void expect_indexed(const lkrn_crystal_metrics::Cell_Type &cell) {
    // Reads the points, flags and indices the last search left in Vis_Data, so it must run after
    // Find_Cells_From_ED_Planes and before the data are reset.
    const auto &d = kv::Vis_Data;
    int checked = 0;
    for (int p = 0; p < d.n_spots; ++p) {
        if (!d.spot_mask[static_cast<std::size_t>(p)])
            continue;
        const kv::Spot &s = d.spots[static_cast<std::size_t>(p)];
        const Vec3i &h = d.spot_hkl[static_cast<std::size_t>(p)];
        // h G* h summed over the reciprocal metric tensor is the squared length of the reciprocal
        // vector, so it can be compared with |s|² without knowing how the cell is oriented.
        float hgh = 0;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                hgh += static_cast<float>(h[i]) * cell.GR(i, j) * static_cast<float>(h[j]);
        const float s2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
        // The tolerance is relative: 0.2 % of the squared length, or about 0.1 % of the length
        // itself.
        EXPECT_NEAR(hgh, s2, 2e-3f * s2) << "point " << p + 1;
        ++checked;
    }
    // Without this count the check would pass with nothing tested if the search had cleared the
    // flags.
    EXPECT_GT(checked, 20);
}

TEST_F(Cell_Search, PbSO4TiltSeriesAboutAStar) {
    copy_data("pbso4_ed.lkf");
    copy_data("pbso4_eld.txt");
    read("pbso4_ed.lkf");
    auto &d = kv::Vis_Data;
    ASSERT_FALSE(d.data_error);
    ASSERT_EQ(d.n_ed_planes, 6);
    // The search works on the 3D point list, so the planes have to be turned into points first;
    // the angle tests call Spots_From_Angles for the same purpose.
    kv::Build_ED_Points(d.ed_planes, d.n_ed_planes, d.d_min);
    bool found = false;
    kv::Find_Cells_From_ED_Planes(found);
    ASSERT_TRUE(found);

    const auto lines = console();
    const std::string first = first_with(lines, " -> Cell #   1: ");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("Orthorhombic"), std::string::npos) << first;
    EXPECT_NE(first.find("Primitive cell"), std::string::npos) << first;
    // The label is 11 characters long. If it were absent, find would give npos and substr would
    // throw, so this also guards the number read further down.
    EXPECT_EQ(first.substr(first.find("  RFactor: "), 11), "  RFactor: ");
    EXPECT_TRUE(has_line(lines, " => Number of spot + inter-spot vectors: "));
    EXPECT_TRUE(has_line(lines, " non-parallel vectors"));
    EXPECT_TRUE(has_line(lines, " different cells has been found"));
    EXPECT_TRUE(has_line(lines, "Niggli Cell: "));
    EXPECT_TRUE(has_line(lines, " => Printing the list of distinct cells"));

    // Edges in the found cell's order, each matched to one of the refined edges.
    const auto &c = d.cells[0];
    const float refined[3] = {8.48149f, 5.39928f, 6.96101f};
    // The search may order the edges differently from the refinement, so the zone check below
    // needs this map. For found edges 5.40, 6.96, 8.48 it becomes {1, 2, 0}.
    int axis_of[3] = {-1, -1, -1}; // refined axis of each found axis
    for (int i = 0; i < 3; ++i) {
        // A 0.5 % window is at most about 0.04 here, far less than the gaps between the refined
        // edges, so no found edge can match two of them. An unmatched edge stays -1 and the assert
        // stops the test before -1 is used as an index.
        for (int j = 0; j < 3; ++j)
            if (std::abs(c.cell[static_cast<std::size_t>(i)] - refined[j]) < 0.005f * refined[j])
                axis_of[i] = j;
        ASSERT_GE(axis_of[i], 0) << "edge " << c.cell[static_cast<std::size_t>(i)];
        EXPECT_NEAR(c.ang[static_cast<std::size_t>(i)], 90.0f, 0.1f);
    }
    const float r = std::stof(first.substr(first.find("RFactor:") + 8, 9));
    EXPECT_LT(r, 0.01f);
    expect_indexed(c);

    // Plane k is the zone [0 v w] written for it; in the found axis order, up to its sign.
    const int zones[6][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}, {1, 2}, {2, 1}};
    for (int k = 0; k < 6; ++k) {
        const std::string &label = d.plane_labels[static_cast<std::size_t>(k)];
        int v = 0, w = 0;
        ASSERT_EQ(std::sscanf(label.c_str(), " zone [0 %d %d]", &v, &w), 2) << label;
        // Only membership in the list is asked for, not that plane k carries zone k.
        EXPECT_TRUE(std::any_of(std::begin(zones), std::end(zones),
                                [&](const int *z) { return z[0] == v && z[1] == w; }));
        // Zone indices permute along with the cell axes. With axis_of {1, 2, 0}, zone [0 1 2] is
        // expected as [1 2 0].
        const int refined_uvw[3] = {0, v, w};
        Vec3i expected{};
        for (int i = 0; i < 3; ++i)
            expected[static_cast<std::size_t>(i)] = refined_uvw[axis_of[i]];
        // A zone axis and its opposite describe the same plane, so the overall sign is free.
        // Relative signs still count: [0 1 -1] does not pass for [0 1 1].
        const Vec3i got = d.plane_uvw[static_cast<std::size_t>(k)];
        EXPECT_TRUE(got == expected || got == -1 * expected)
            << label << ": " << got[0] << " " << got[1] << " " << got[2];
        EXPECT_TRUE(has_line(lines, "  Reciprocal plane #" + std::string(k + 1 < 10 ? "  " : " ") +
                                        std::to_string(k + 1) + "  basis indices: ("));
    }
}

TEST_F(Cell_Search, NaClFromBisectingAngles) {
    copy_data("nacl_angles.lkf");
    copy_data("nacl_angles.txt");
    read("nacl_angles.lkf");
    auto &d = kv::Vis_Data;
    ASSERT_FALSE(d.data_error);
    ASSERT_EQ(d.n_obs, 40);
    kv::Spots_From_Angles();
    bool found = false;
    kv::Find_Cells_From_ED_Planes(found);
    ASSERT_TRUE(found);
    const std::string first = first_with(console(), " -> Cell #   1: ");
    EXPECT_NE(first.find("Cubic, F-centred cell"), std::string::npos) << first;
    for (std::size_t i = 0; i < 3; ++i) {
        // This is the edge of the F-centred cell. The primitive one would be 5.641 / √2 = 3.989,
        // so stopping at the primitive cell fails here.
        EXPECT_NEAR(d.cells[0].cell[i], 5.641087f, 0.005f * 5.641087f);
        EXPECT_NEAR(d.cells[0].ang[i], 90.0f, 0.1f);
    }
    expect_indexed(d.cells[0]);
}

// Point-detector angles of four-circle (code 1) and normal-beam (code 3) instruments, written
// from a Busing-Levy UB of each cell: the search finds a cell of the same volume and lengths
// (cctbx's Niggli cell) and indexes every point.
TEST_F(Cell_Search, LowSymmetryCellsFromPointDetectorAngles) {
    struct Case {
        const char *file;
        std::array<float, 3> lengths; // sorted
        float volume;
    };
    const Case cases[] = {{"triclinic_g1", {5.1f, 6.3f, 7.4f}, 219.721f},
                          {"triclinic_g3", {5.1f, 6.3f, 7.4f}, 219.721f},
                          {"monoclinic_g3", {5.6f, 7.9f, 9.2f}, 394.044f},
                          {"hexagonal_g1", {4.9f, 4.9f, 5.4f}, 112.284f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Resets the fixture by hand so that no case sees the points or cell of the one before.
        // The calls stay paired with the SetUp and TearDown that gtest makes around the whole
        // test.
        TearDown();
        SetUp();
        copy_data(std::string(c.file) + ".lkf");
        copy_data(std::string(c.file) + ".txt");
        read(std::string(c.file) + ".lkf");
        auto &d = kv::Vis_Data;
        ASSERT_FALSE(d.data_error);
        ASSERT_EQ(d.n_obs, 60);
        kv::Spots_From_Angles();
        bool found = false;
        kv::Find_Cells_From_ED_Planes(found);
        ASSERT_TRUE(found);
        std::array<float, 3> l{d.cells[0].cell[0], d.cells[0].cell[1], d.cells[0].cell[2]};
        // Sorted because the order of the found edges is not part of the check.
        std::sort(l.begin(), l.end());
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(l[i], c.lengths[i], 1e-3f * c.lengths[i]);
        // The volume brings in the angles, which the lengths leave open: 4.9 × 4.9 × 5.4 × sin
        // 120° = 112.284, where right angles would give 129.654.
        EXPECT_NEAR(d.cells[0].CellVol, c.volume, 2e-3f * c.volume);
        expect_indexed(d.cells[0]);
    }
}

// Points of the 3D list for the vector rules: flagged, d-spacing 1/|x|.
void points(const std::vector<Vec3> &xs, float d_min) {
    auto &d = kv::Vis_Data;
    d.d_min = d_min;
    d.ed_loaded = false;
    d.spots.clear();
    for (const Vec3 &x : xs)
        d.spots.push_back({x[0], x[1], x[2], 100.0f, 1.0f});
    // Flags, indices and n_spots must match the point list in size, because they are indexed
    // together by point number.
    d.spot_mask.assign(xs.size(), true);
    d.spot_hkl.assign(xs.size(), Vec3i{});
    d.n_spots = static_cast<int>(xs.size());
}

// At least the angle asked for, once rounded to single precision.
Vec3 turned(float length, double degrees) {
    // Rounding to float can leave a vector just under the angle asked for, which would put the 5.0
    // degree case on the wrong side of the grouping limit. For such small angles, raising y one
    // float step at a time widens the angle until it is reached.
    const double a = degrees * std::numbers::pi / 180.0;
    Vec3 v{static_cast<float>(length * std::cos(a)), static_cast<float>(length * std::sin(a)), 0};
    while (std::atan2(double(v[1]), double(v[0])) < a)
        v[1] = std::nextafter(v[1], 1.0f);
    return v;
}

TEST_F(Cell_Search, VectorRules) {
    struct Case {
        const char *name;
        std::vector<Vec3> xs;
        float d_min;
        const char *count_line; // the vector count and the non-parallel count
        const char *nrep_line;
        const char *first_rep; // start of the first averaged line, or empty
    };
    // With d_min = 2 the upper length limit is 1/2 = 0.5. The differences of the paired vectors
    // are 2 × 0.09 × sin(half the angle): 0.0077 at 4.9 degrees and 0.0079 at 5.0, both dropped,
    // but 0.18 at 175.1, which makes the third vector.
    const Case cases[] = {
        {"0.008 kept", {{0.008f, 0, 0}}, 2, "vectors:      1", "There are      0 non", ""},
        {"0.0079 dropped", {{0.0079f, 0, 0}}, 2, "vectors:      0", "There are      0 non", ""},
        {"Lmax kept", {{0, 0.5f, 0}}, 2, "vectors:      1", "There are      0 non", ""},
        {"above Lmax dropped", {{0, 0.5001f, 0}}, 2, "vectors:      0", "There are      0 non", ""},
        // Equal lengths whose difference is shorter than 0.008: two vectors.
        {"4.9 degrees grouped",
         {turned(0.09f, 0), turned(0.09f, 4.9f)},
         2,
         "vectors:      2",
         "There are      1 non",
         "     1     2    0.0900"},
        {"5.0 degrees apart",
         {turned(0.09f, 0), turned(0.09f, 5.0f)},
         2,
         "vectors:      2",
         "There are      1 non",
         "     1     1    0.0900"},
        // The difference (0.18) is parallel but of another length: grouped, not averaged.
        {"175.1 degrees antiparallel",
         {turned(0.09f, 0), turned(0.09f, 175.1f)},
         2,
         "vectors:      3",
         "There are      1 non",
         "     1     2    0.0900"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        console(); // flush
        const auto before = console().size();
        points(c.xs, c.d_min);
        // Starts true so that the search itself has to clear it.
        bool found = true;
        kv::Find_Cells_From_ED_Planes(found);
        // All the points lie in the plane z = 0, so no three vectors can span a cell.
        EXPECT_FALSE(found);
        auto lines = console();
        // The console text accumulates over the cases; dropping the earlier lines makes lines[0]
        // the first one of this search.
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_NE(lines[0].find(c.count_line), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find(c.nrep_line), std::string::npos) << lines[1];
        // The non-parallel count is 1 for 4.9 and 5.0 degrees alike, so only the second number of
        // this line, 2 or 1, tells grouped from apart.
        if (*c.first_rep) {
            ASSERT_GE(lines.size(), 4u);
            EXPECT_EQ(lines[2].substr(0, std::string(c.first_rep).size()), c.first_rep);
        }
        EXPECT_NE(lines.back().find(" => A total of    0 different cells has been found"),
                  std::string::npos);
    }
}

TEST_F(Cell_Search, AntiparallelAverageTakesTheSecondReversed) {
    points({turned(0.09f, 0), turned(0.09f, 175.1f)}, 2);
    bool found = true;
    kv::Find_Cells_From_ED_Planes(found);
    const std::string line = first_with(console(), "     1     2    0.0900: [");
    // The searched prefix is 25 characters long, so x and y are the two 10-character columns right
    // after it.
    ASSERT_FALSE(line.empty());
    // (v1 - v2) / 2 or its opposite, by which of the equal lengths sorts first.
    const float x = std::stof(line.substr(25, 10)), y = std::stof(line.substr(35, 10));
    // Adding the vectors without reversing one would nearly cancel x, leaving about 0.0002.
    EXPECT_NEAR(std::abs(x), 0.0898f, 1e-4f) << line; // 0.09 (1 + cos 4.9) / 2
    EXPECT_NEAR(std::abs(y), 0.0038f, 1e-4f) << line; // 0.09 sin 4.9 / 2
    // Reversing the whole average changes both signs, so the product is negative whichever vector
    // came first.
    EXPECT_LT(x * y, 0.0f);
}

TEST_F(Cell_Search, NoPlaneTakesTheResolutionLimit) {
    points({{0, 0.4f, 0}}, 2);
    // Set after points(), which resets ed_loaded to false.
    kv::Vis_Data.ed_loaded = true;
    kv::Vis_Data.n_ed_planes = 0;
    bool found = true;
    kv::Find_Cells_From_ED_Planes(found);
    EXPECT_FALSE(found);
    // The limit still comes from d_min, 1/2 = 0.5, so the vector of length 0.4 is kept.
    EXPECT_TRUE(has_line(console(), "vectors:      1"));
}

} // namespace
