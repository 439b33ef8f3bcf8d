// The local frames of multipolar atoms at the set-up: a frame given by atoms
// is built from their positions and is the one the form factors use; a frame
// by angle and axis is listed as the form factors build it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/form_factors/form_factors_detail.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/setup/multipole_frames.h"
#include "tests/engine/form_factors/ff_support.h"

namespace {

using namespace ff_test;

void atom(int n, const char *label, const char *typ, const Vec3 &x, int spc = 0) {
    clear_atom(n);
    t::Atom[static_cast<std::size_t>(n - 1)] = label;
    t::Typ[static_cast<std::size_t>(n - 1)] = typ;
    t::Spc[static_cast<std::size_t>(n - 1)] = spc;
    for (int c = 1; c <= 3; ++c)
        t::Atom_Param_Table.value(n, c) = x[static_cast<std::size_t>(c - 1)];
}

TEST(Multipole_Frames, FrameByAtomsIsBuiltUsedAndListed) {
    start();
    set_cell(1, {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
    t::Phase_Header[0] = {};
    t::Phase_Header[0].Nat = 4;
    auto &recs = t::Multipole_Atom_Table.records;
    recs.assign(2, {});
    recs[0].frame_flag = -1;
    recs[0].frame_line = "3 1 Cu1 O1 Cu1 O2";
    recs[1].angle = 90.0f;
    recs[1].axis = {0.0f, 0.0f, 1.0f};
    atom(1, "Cu1", "MULT", {0.0f, 0.0f, 0.0f}, 1);
    atom(2, "O1", "O", {0.25f, 0.25f, 0.0f});
    atom(3, "O2", "O", {0.0f, 0.0f, 0.25f});
    atom(4, "Cu2", "DIPO", {0.5f, 0.5f, 0.5f}, 2);
    lkrn_multipole_frames::Multipole_Frames(1);

    // Axis 3 along Cu1->O1, axis 2 normal to Cu1->O1 and Cu1->O2, axis 1 completing them.
    const float r = 1.0f / std::sqrt(2.0f);
    const float want[3][3] = {{0.0f, r, r}, {0.0f, -r, r}, {1.0f, 0.0f, 0.0f}};
    const lkrn_vec3::Mat3 L = ff::detail::local_frame(1);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(L(i, j), want[i][j], 1e-6f) << i << " " << j;
    EXPECT_TRUE(recs[0].atoms_frame_set);
    EXPECT_FALSE(recs[1].atoms_frame_set);
    const std::string out = listing();
    // The first entry is a negative zero (-r times 0), written with its sign.
    EXPECT_NE(out.find("\n => Rotation matrix to local cartesian axis for atom: Cu1  MULT\n"
                       "     -0.0000      0.7071      0.7071\n"
                       "      0.0000     -0.7071      0.7071\n"
                       "      1.0000      0.0000      0.0000\n"),
              std::string::npos)
        << out;
    // 90 degrees about z: the frame's x axis is the cell's y axis.
    EXPECT_NE(out.find(" => Rotation matrix to local cartesian axis for atom: Cu2  DIPO\n"
                       "      0.0000     -1.0000      0.0000\n"
                       "      1.0000      0.0000      0.0000\n"
                       "      0.0000      0.0000      1.0000\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("atom: O1"), std::string::npos);
    recs.clear();
}

// A line whose labels name no atom leaves the unit matrix, with the warning.
TEST(Multipole_Frames, UnknownLabelKeepsTheUnitMatrix) {
    start();
    t::Phase_Header[0] = {};
    t::Phase_Header[0].Nat = 1;
    auto &recs = t::Multipole_Atom_Table.records;
    recs.assign(1, {});
    recs[0].frame_flag = -1;
    recs[0].frame_line = "1 2 Cu1 Xx Cu1 Yy";
    atom(1, "Cu1", "QUAD", {0.0f, 0.0f, 0.0f}, 1);
    lkrn_multipole_frames::Multipole_Frames(1);
    const lkrn_vec3::Mat3 L = ff::detail::local_frame(1);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(L(i, j), i == j ? 1.0f : 0.0f);
    EXPECT_NE(listing().find("  => WARNING! The given atom information cannot be used for "
                             "calculating the rotation matrix"),
              std::string::npos);
    recs.clear();
}

} // namespace
