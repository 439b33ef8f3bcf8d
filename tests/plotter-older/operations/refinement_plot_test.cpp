// The refinement-plot geometry: the zero shift, the linearised time of flight against numpy's
// root, and the difference curve and tick rows of the engine's tabbed profile file.
#include "plotter-older/operations/refinement_plot.h"

#include <numbers>

#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace op = curvista_operations;
namespace cp = curvista_params;
using Geometry = lkrn_test_support::Operations;

// Sets one term at a time to pin down the shift, Zero + SyCos cos(theta) + SySin sin(2theta), for
// an argument given as 2theta in degrees.
TEST_F(Geometry, ZeroShift) {
    cp::Zero = 0.1f;
    cp::SyCos = cp::SySin = 0.0f;
    for (float tt : {0.0f, 45.0f, 90.0f, 180.0f})
        EXPECT_FLOAT_EQ(op::decalage_angulaire(tt), 0.1f) << tt;
    cp::Zero = 0.0f;
    cp::SyCos = 1.0f;
    EXPECT_FLOAT_EQ(op::decalage_angulaire(0.0f), 1.0f);
    EXPECT_NEAR(op::decalage_angulaire(180.0f), 0.0f, 1e-7);
    // The cosine takes half the argument: 60 gives cos 30 = 0.866, and 180 above gives cos 90 = 0.
    EXPECT_NEAR(op::decalage_angulaire(60.0f), std::cos(std::numbers::pi / 6), 1e-7);
    cp::SyCos = 0.0f;
    cp::SySin = 2.0f;
    // The sine takes the full argument: 30 gives 2 sin 30 = 1, where half the angle would give
    // 0.518.
    EXPECT_NEAR(op::decalage_angulaire(30.0f), 2 * std::sin(std::numbers::pi / 6), 1e-6);
}

// For time of flight the same three globals hold the zero, dtt1 and dtt2. The routine solves t + a
// t^2 = tof - zero with a = dtt2 / dtt1^2 and returns d = t / dtt1. First case: a = 10 / 100^2 =
// 0.001, and t = 100 fits because 100 + 0.001 * 10000 = 110. When a is as small as 1e-5 the
// quadratic term is dropped, so 1010 comes back unchanged.
TEST_F(Geometry, LinearisedTimeOfFlight) {
    struct Case {
        float zero, dtt1, dtt2, tof, t, d;
    } const cases[] = {
        {0, 100, 10, 110, 100, 1},        // a = 1e-3, the quadratic root
        {0, 1000, 10, 1010, 1010, 1.01f}, // |a| = 1e-5: linear
        {5, 1000, 0, 1005, 1000, 1},      // no quadratic term
        {3, 500, 50, 0.05f, 0, 0},        // below 0.1
    };
    for (const Case &c : cases) {
        cp::Zero = c.zero;
        cp::SyCos = c.dtt1;
        cp::SySin = c.dtt2;
        // Starting from -1 shows that the zeros expected below 0.1 are written by the call and not
        // left over.
        float t = -1, d = -1;
        op::calcul_tof(c.tof, t, d);
        EXPECT_FLOAT_EQ(t, c.t) << c.tof;
        EXPECT_FLOAT_EQ(d, c.d) << c.tof;
    }
    cp::Zero = 5;
    cp::SyCos = 100;
    cp::SySin = 5;
    // In this map the index is the time of flight itself and not a point number. With these
    // constants a = 5 / 100^2 = 5e-4, so the quadratic branch is the one compared.
    for (const auto &[tof, v] : refs("tof")) {
        float t = 0, d = 0;
        op::calcul_tof(static_cast<float>(tof), t, d);
        EXPECT_NEAR(t, v[0], 2e-6 * v[0]) << tof;
        EXPECT_FLOAT_EQ(d, t / 100.0f);
    }
}

// The engine's tabbed profile file as a reader leaves it: curves 1-3 on the points, curve 4
// one point a reflection, the file's excluded region.
class Profile : public Geometry {
protected:
    void SetUp() override {
        // The base class comes first, since it allocates the arrays filled below.
        Geometry::SetUp();
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/output/prf_tabbed_3.prf");
        std::string line;
        for (int i = 0; i < 5; ++i) {
            std::getline(in, line);
            // The fourth of the five heading lines opens with the limits of the excluded region.
            if (i == 3) {
                std::istringstream s(line);
                s >> cp::ALOW(1) >> cp::AHIGH(1);
                cp::nb_excluded_regions = 1;
            }
        }
        int n = 0, r = 0;
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::istringstream s(line);
            for (std::string c; std::getline(s, c, '\t');)
                cells.push_back(c);
            // A row is a profile point when it has at least five cells and its second is not
            // blank; any other row with cells is taken as a reflection, with its position in the
            // first cell.
            if (cells.size() >= 5 && cells[1].find_first_not_of(' ') != std::string::npos) {
                ++n;
                for (int k = 1; k <= 3; ++k) {
                    cp::X(n, k) = std::stof(cells[0]);
                    // Curves 1 to 3 share the x of cell 0 and take their y from cells 1 to 3.
                    cp::Y(n, k) = std::stof(cells[static_cast<std::size_t>(k)]);
                }
            } else if (!cells.empty()) {
                ++r;
                cp::X(r, 4) = std::stof(cells[0]);
                // A height no placed tick gets here, so a tick still at -7 was left alone by
                // position_y3y4.
                cp::Y(r, 4) = -7.0f;
                cp::H_ref(r).tick_row = r; // phases 1, 2, 3
            }
        }
        for (int k = 1; k <= 3; ++k)
            cp::nombre_de_points(k) = n;
        cp::nombre_de_points(4) = r;
        cp::NPAT = 4;
        cp::nb_phases = 2;
        // Both limits fall exactly on data points, which lets the first test show that the window
        // leaves out its edges.
        cp::x_min_user = 20.0f;
        cp::x_max_user = 20.15f;
    }
};

TEST_F(Profile, DifferenceAndTicksFromThePointsStrictlyInsideTheWindow) {
    ASSERT_EQ(cp::nombre_de_points(1), 4);
    ASSERT_EQ(cp::nombre_de_points(4), 3);
    op::position_y3y4();
    // Only 20.05 counts: 20.0 and 20.15 are on the edges, 20.1 in the excluded region.
    EXPECT_FLOAT_EQ(cp::diff_offset, static_cast<float>(refs("prf_offset").at(0)[0]));
    // Point indices in the references start at 0 and those of the store at 1.
    for (const auto &[i, v] : refs("prf_diff"))
        EXPECT_FLOAT_EQ(cp::Y(i + 1, 3), static_cast<float>(v[0])) << "point " << i;
    // The tick references are numbered by phase from 1. The setup put reflection r in row r, so p
    // also serves as the point index.
    for (const auto &[p, v] : refs("prf_tick"))
        EXPECT_FLOAT_EQ(cp::Y(p, 4), static_cast<float>(v[0])) << "phase " << p;

    // ymin 44 and R 1: rows at ymin - R/20, - 4R/20, - 6R/20 with the interval 2.
    cp::tics_interval = 2.0f;
    op::position_y3y4();
    EXPECT_FLOAT_EQ(cp::Y(1, 4), 44.0f - 1.0f / 20);
    EXPECT_FLOAT_EQ(cp::Y(2, 4), 44.0f - 4.0f / 20);
    EXPECT_FLOAT_EQ(cp::Y(3, 4), 44.0f - 6.0f / 20);

    // In this mode the ticks ignore their row and share the height of the first, 43.95.
    cp::pdf_plot = true;
    op::position_y3y4();
    for (int j = 1; j <= 3; ++j)
        EXPECT_FLOAT_EQ(cp::Y(j, 4), 44.0f - 1.0f / 20) << j;
}

// Ticks keep the heights from the file for the program's own column layout (3) and for DEBVIN. The
// last case has both the DEBVIN and XND flags set, and there the XND reflection list wins, so the
// ticks are placed.
TEST_F(Profile, WhichFilesKeepTheirTickHeights) {
    struct Case {
        const char *what;
        bool prf, debvin, xnd, xnd_hkl;
        int layout;
        bool placed;
    } const cases[] = {
        {"other refinement programs", false, false, false, false, 0, true},
        {"own column layout", true, false, false, false, 3, false},
        {"own old fixed layout 3111", true, false, false, false, 1, true},
        {"own IGOR or G(r) file", true, false, false, false, 0, true},
        {"DEBVIN", false, true, false, false, 0, false},
        {"XND with its reflection list, a DEBVIN flag left", false, true, true, true, 0, true},
    };
    for (const Case &c : cases) {
        // An earlier case may have moved the ticks, so the marker value is put back each time.
        for (int j = 1; j <= 3; ++j)
            cp::Y(j, 4) = -7.0f;
        cp::kestrand_prf_read = c.prf;
        cp::debvin_gra_read = c.debvin;
        cp::xnd_prf_read = c.xnd;
        cp::xnd_hkl_file = c.xnd_hkl;
        cp::prf_layout = c.layout;
        op::position_y3y4();
        EXPECT_EQ(cp::Y(1, 4) != -7.0f, c.placed) << c.what;
    }
}

TEST_F(Profile, AWindowWithoutPointsTakesEveryPoint) {
    // The points lie near 20, so nothing falls between 0 and 1 and the extrema are taken over the
    // whole curves.
    cp::x_min_user = 0.0f;
    cp::x_max_user = 1.0f;
    // Even with no phases the ticks are placed, in the first row.
    cp::nb_phases = 0;
    op::position_y3y4();
    // ymin 38, ymax 45 over both curves: K = 0.2 R = 1.4.
    EXPECT_FLOAT_EQ(cp::diff_offset, 38.0f - 1.4f);
    // The offset 36.6 is subtracted from the difference 40 - 38 = 2, which puts the curve at
    // -34.6, well below the data.
    EXPECT_FLOAT_EQ(cp::Y(1, 3), 40.0f - 38.0f - (38.0f - 1.4f));
    EXPECT_FLOAT_EQ(cp::Y(1, 4), 38.0f - 7.0f / 20);
}

} // namespace

namespace {

// The full new shift is taken off the angles, not its change from the old one: 20 - 0.1 = 19.9,
// where the change from 0.05 would have given 19.95.
TEST_F(Geometry, ZeroShiftDialogTakesTheShiftOffThe2ThetaValues) {
    add({20.0f, 60.0f}, {1, 1});
    cp::Zero = 0.05f;
    // The middle field is left empty to show that this is accepted, unlike the x of the second
    // round.
    answer({"0.1", "", "0"});
    op::dialog_box_zero_shifts();
    ASSERT_TRUE(cp::dialog_ok);
    EXPECT_EQ(stub.dialogs[0].texts[0], "Enter 2theta zero shift values:");
    EXPECT_EQ(stub.dialogs[0].shown, (std::vector<std::string>{"0.05", "0", "0"}));
    EXPECT_FLOAT_EQ(cp::Zero, 0.1f);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 19.9f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 59.9f);
    answer({"0.2", "x", "0"}); // a field that does not read: nothing changes
    op::dialog_box_zero_shifts();
    EXPECT_FALSE(cp::dialog_ok);
    // The first field, 0.2, was readable, yet Zero keeps 0.1: nothing is stored unless all the
    // fields can be read.
    EXPECT_FLOAT_EQ(cp::Zero, 0.1f);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 19.9f);
}

} // namespace
