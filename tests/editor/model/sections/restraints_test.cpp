#include "editor/model/sections/restraints.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

// The 24 rotations of the non-hexagonal frames, then the 12 of the hexagonal ones, each list
// under its heading; codes out of range show the blank option.
TEST(Restraints_Test, RotationPartsAndTheirTexts) {
    struct Rotation {
        int code, option;
        const char *text;
    };
    for (const auto &c : {Rotation{1, 3, "( x, y, z)"},
                          {-24, 26, "(-z,-y,-x)"},
                          {25, 28, "( x,    y, z)"},
                          {-26, 29, "(  -y, x-y, z)"},
                          {36, 39, "( x   , x-y,-z)"},
                          {0, 1, " "},
                          {40, 1, " "}}) {
        EXPECT_EQ(v::Rotation_Option(c.code), c.option) << c.code;
        EXPECT_EQ(v::Rotation_Option_Text(c.option), c.text) << c.code;
        int back = 0;
        if (c.option > 1) {
            ASSERT_TRUE(v::Rotation_Code(c.option, back));
            EXPECT_EQ(back, std::abs(c.code));
        }
    }
    int code = 0;
    for (int bad : {1, 2, 27, 40})
        EXPECT_FALSE(v::Rotation_Code(bad, code)) << bad;
    EXPECT_EQ(v::Rotation_Options().size(), 39u);
    EXPECT_EQ(v::Rotation_Option_Text(2), "Non-Hexagonal Frames");
    EXPECT_EQ(v::Rotation_Option_Text(27), "Hexagonal Frames");
}

TEST(Restraints_Test, TranslationsAndRowLabels) {
    EXPECT_EQ(v::Translation_Text({0.5f, 0.0f, -0.25f}, 9, 4), "   0.5000   0.0000  -0.2500");
    EXPECT_EQ(v::Translation_Text({1.0f, -0.5f, 0.125f}, 11, 5),
              "    1.00000   -0.50000    0.12500");
    EXPECT_EQ(v::Relation_Row_Label(1), "Relation #1 ");
    EXPECT_EQ(v::Relation_Row_Label(12), "Relation #12");
}

using Restraints_Store_Test = lkrn_test::Small_Model_Test;

// The limits go to the parameters they name, the linear restraints replace the model's and the
// soft ones are phase 1's; all read back as stored. A limit on a number past the work arrays
// loads with no parameter.
TEST_F(Restraints_Store_Test, StoredRestraintsLoadBack) {
    lkrn_work_arrays::Allocate_Work_Arrays();
    ASSERT_GE(v::Limit_Capacity(), 12);
    t::Nph = 1;
    v::Restraints r;
    r.limits = {{12, 0.1f, 0.9f, 0.05f, 1, "Occ_S"}, {3, -1.0f, 1.0f, 0.0f, 0, "Scale"}};
    t::Linear_Restraint_Type lr;
    lr.LR_Value = 1.0f;
    lr.LR_N_Coeff = 1;
    lr.LR_Param[0] = 12;
    r.linear = {lr};
    r.dis = 1;
    r.soft.Distances.resize(1);
    r.soft.Distances[0].Dis_Value = 1.48f;
    v::Store_Restraints(r);
    EXPECT_EQ(t::Nre, 2);
    EXPECT_EQ(t::NLI, 1);
    EXPECT_EQ(t::Phase_Header(1).Dis, 1);

    v::Restraints back = v::Load_Restraints();
    ASSERT_EQ(back.limits.size(), 2u);
    EXPECT_EQ(back.limits[0].n, 12);
    EXPECT_FLOAT_EQ(back.limits[0].hi, 0.9f);
    EXPECT_EQ(back.limits[0].bound, 1);
    EXPECT_EQ(back.limits[1].n, 3);
    EXPECT_FLOAT_EQ(back.limits[1].lo, -1.0f);
    ASSERT_EQ(back.linear.size(), 1u);
    EXPECT_EQ(back.linear[0].LR_Param[0], 12);
    EXPECT_EQ(back.dis, 1);
    ASSERT_EQ(back.soft.Distances.size(), 1u);
    EXPECT_FLOAT_EQ(back.soft.Distances[0].Dis_Value, 1.48f);

    lkrn_work_arrays::Work_Arrays.ILI(1) = v::Limit_Capacity() + 1;
    back = v::Load_Restraints();
    EXPECT_EQ(back.limits[1].n, 0);
    EXPECT_EQ(back.limits[1].lo, 0.0f);
}

// A row read from the grid starts from the model's restraint at that row, past the count
// too, keeping the computed value the grid does not show.
TEST_F(Restraints_Store_Test, LinearRowsStartFromTheModelsRow) {
    t::Linear_Restraint_Type a, b;
    a.LR_Identifier = "first";
    a.LR_Calc_Value = 0.5f;
    b.LR_Identifier = "second";
    b.LR_Calc_Value = 0.75f;
    v::Restraints r;
    r.linear = {a, b};
    v::Store_Restraints(r);
    r.linear = {a};
    v::Store_Restraints(r);
    ASSERT_EQ(t::NLI, 1);
    EXPECT_EQ(v::Linear_Row_Start(1).LR_Calc_Value, 0.5f);
    EXPECT_EQ(v::Linear_Row_Start(2).LR_Identifier, "second");
    EXPECT_EQ(v::Linear_Row_Start(2).LR_Calc_Value, 0.75f);
    EXPECT_EQ(v::Linear_Row_Start(3).LR_Calc_Value, 0.0f);
    t::Linear_Restraint_Table.fill({});
    t::NLI = 0;
}

// The magnetic phases (Jbt 1) and the conical ones (5) keep moments; the others angles.
TEST_F(Restraints_Store_Test, MomentsKeptByTheMagneticKinds) {
    const struct {
        int jbt;
        bool moments;
    } cases[] = {{1, true}, {-1, true}, {5, true}, {-5, true}, {0, false}, {10, false}, {4, false}};
    for (const auto &c : cases) {
        t::Phase_Header(1).Jbt = c.jbt;
        EXPECT_EQ(v::Moments_Kept(1), c.moments) << c.jbt;
    }
}

} // namespace
