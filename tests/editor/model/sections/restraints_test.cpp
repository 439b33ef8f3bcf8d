#include "editor/model/sections/restraints.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
