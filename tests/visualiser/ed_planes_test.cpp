// The electron-diffraction plane block: letters, labels, the camera constant, the order, the
// parameters' fallbacks and the limit of 40 planes.
#include <string>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/ed_planes.h"

namespace {

namespace kv = lkrn_visualiser;
namespace rt = lkrn_runtime;
using Ed_Planes = lkrn_test_visualiser::Visualiser_Test;

// Writes the text over planes.txt and lets the reader take it from unit 26. The unit is closed
// again because a test may call this several times. ASSERT_EQ needs a function that returns void
// and leaves just this one on failure, so the caller's checks still run.
void read_block(const std::string &text) {
    lkrn_test::write_file("planes.txt", text);
    ASSERT_EQ(
        rt::open_unit(26, "planes.txt", {.status = rt::Status::Old, .action = rt::Action::Read}),
        0);
    kv::Read_ED_Planes(26);
    rt::close_unit(26);
}

TEST_F(Ed_Planes, LettersLabelsAndReferenceAngles) {
    struct Case {
        const char *what;
        std::string text;
        float u1, u2, angle, ref;
        char letter;
        std::string label;
    };
    // The constant 2.0 turns 0.1 and 0.2 into 0.2 and 0.4. Centred planes come back as primitive
    // ones, hence the letter P throughout: C turns 0.1 and 0.1 into 0.1 * 2 = 0.2 and 0.1 *
    // sqrt(2) = 0.141421, and L turns 0.3 into 0.6.
    const std::vector<Case> cases = {
        {"primitive, scaled", "camera_constant 2.0\nreciprocal_bases\n0.1 0.2 60.0 15.0 P\n", 0.2f,
         0.4f, 60.0f, 15.0f, 'P', " Input plane number:   1"},
        {"centred with a label",
         "camera_constant 1.0\nreciprocal_bases\n0.1 0.1 45 0 C ! zone 110\n", 0.2f, 0.141421f,
         45.0f, 0.0f, 'P', " zone 110"},
        {"three numbers", "reciprocal_bases\n0.3 0.2 70\n", 0.3f, 0.2f, 70.0f, 0.0f, 'P',
         " Input plane number:   1"},
        {"a letter needs t before it", "reciprocal_bases\n0.3 0.2 70 C\n", 0.3f, 0.2f, 70.0f, 0.0f,
         'P', " Input plane number:   1"},
        {"L doubles the first", "reciprocal_bases\n0.3 0.2 70 5 l\nend_reciprocal_bases\n", 0.6f,
         0.2f, 70.0f, 5.0f, 'P', " Input plane number:   1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Three cases give no camera_constant, so it is set to 1 here and the 2.0 of the first
        // case cannot scale their moduli.
        kv::Vis_Data.camera_constant = 1.0f;
        read_block(c.text);
        ASSERT_EQ(kv::Vis_Data.n_ed_planes, 1);
        const kv::ED_Plane &p = kv::Vis_Data.ed_planes[0];
        EXPECT_NEAR(p.u1_module, c.u1, 1e-5);
        EXPECT_NEAR(p.u2_module, c.u2, 1e-5);
        EXPECT_NEAR(p.angle, c.angle, 1e-4);
        EXPECT_FLOAT_EQ(p.ref_angle, c.ref);
        EXPECT_EQ(p.centring, c.letter);
        EXPECT_TRUE(p.selected);
        EXPECT_EQ(kv::Vis_Data.plane_labels[0], c.label);
    }
}

TEST_F(Ed_Planes, OrderByFirstThenSecondModule) {
    // The planes come in falling order, and b and c share 0.3, so the second modulus has to decide
    // between them. The labels must move with their planes.
    read_block("reciprocal_bases\n0.5 0.9 90 0 P ! a\n0.3 0.8 90 0 P ! b\n0.3 0.7 90 0 P ! c\n");
    const auto &d = kv::Vis_Data;
    ASSERT_EQ(d.n_ed_planes, 3);
    const float expected[3][2] = {{0.3f, 0.7f}, {0.3f, 0.8f}, {0.5f, 0.9f}};
    const char *labels[3] = {" c", " b", " a"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(d.ed_planes[static_cast<std::size_t>(i)].u1_module, expected[i][0]);
        EXPECT_FLOAT_EQ(d.ed_planes[static_cast<std::size_t>(i)].u2_module, expected[i][1]);
        EXPECT_EQ(d.plane_labels[static_cast<std::size_t>(i)], labels[i]);
    }
}

TEST_F(Ed_Planes, ParametersFallBackAndFortyPlanesAtMost) {
    std::string text =
        "Camera_Constant two\nmax_unindexed 7\nangular_tolerance x\nreciprocal_bases\n";
    // One plane more than the limit. The 41st is dropped without a message, as the two console
    // lines below both concern parameters.
    for (int i = 0; i < 41; ++i)
        text += std::to_string(0.1 + 0.01 * i) + " 0.2 90\n";
    read_block(text);
    const auto &d = kv::Vis_Data;
    // A value that is not a number leaves 1 and 3 in place, and reading goes on: max_unindexed
    // stands between the two bad lines and still arrives.
    EXPECT_FLOAT_EQ(d.camera_constant, 1.0f);
    EXPECT_EQ(d.max_unindexed, 7);
    EXPECT_FLOAT_EQ(d.angular_tolerance, 3.0f);
    EXPECT_EQ(d.n_ed_planes, 40);
    const auto lines = console();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " => Error reading camera_constant, line-> camera_constant two");
    EXPECT_EQ(lines[1], " => Error reading angular_tolerance, line-> angular_tolerance x");
}

TEST_F(Ed_Planes, AFileWithoutPlanesKeepsTheEarlierOnesUnscaled) {
    read_block("camera_constant 2.0\nreciprocal_bases\n0.1 0.2 60 0 P\n");
    ASSERT_FLOAT_EQ(kv::Vis_Data.ed_planes[0].u1_module, 0.2f);
    // Without new planes the constant must not be applied a second time, which would turn 0.2 into
    // 0.4.
    read_block("camera_constant 2.0\n");
    EXPECT_EQ(kv::Vis_Data.n_ed_planes, 1);
    EXPECT_FLOAT_EQ(kv::Vis_Data.ed_planes[0].u1_module, 0.2f);
}

} // namespace
