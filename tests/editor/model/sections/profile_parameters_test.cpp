#include "editor/model/sections/profile_parameters.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Profile_Parameters_Test = lkrn_test::Small_Model_Test;

TEST_F(Profile_Parameters_Test, TitleBlocksPhaseAndPattern) {
    struct Case {
        int phase, pattern;
        const char *title;
    } cases[] = {{3, 2, "Profile Parameters: Phase  3   Pattern 2"},
                 {12, 1, "Profile Parameters: Phase 12   Pattern 1"},
                 {1, 7, "Profile Parameters: Phase  1   Pattern 7"}};
    for (const auto &c : cases)
        EXPECT_EQ(v::Profile_Parameters_Title(c.phase, c.pattern), c.title);
}

// Nor 3 stores the axes, cut to five, and the steps; Nor 2 the axes only; below 2 the first
// axis takes the single orientation.
TEST_F(Profile_Parameters_Test, OrientationOptionsByNor) {
    auto &pp = t::Phase_Pattern(1, 1);
    pp.naxes = 1;
    pp.N_Int_steps = 10;
    t::Nor(1) = 3;
    v::Store_Profile_Options(1, 1, {true, 9, 40});
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 1);
    EXPECT_EQ(pp.naxes, 5);
    EXPECT_EQ(pp.N_Int_steps, 40);
    t::Nor(1) = 2;
    v::Store_Profile_Options(1, 1, {false, 2, 80});
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 0);
    EXPECT_EQ(pp.naxes, 2);
    EXPECT_EQ(pp.N_Int_steps, 40);
    t::Nor(1) = 0;
    pp.Pr1 = 0.0f;
    pp.Pr2 = 1.0f;
    pp.Pr3 = 2.0f;
    v::Store_Profile_Options(1, 1, {false, 4, 0});
    EXPECT_EQ(pp.naxes, 2);
    const auto &axis = t::PO_Directions(1, 1)[0];
    EXPECT_EQ(axis[0], 0.0f);
    EXPECT_EQ(axis[1], 1.0f);
    EXPECT_EQ(axis[2], 2.0f);
}

} // namespace
