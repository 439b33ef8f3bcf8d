#include "editor/model/sections/shift_parameters.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace v = lkrn_vosil;

namespace {

// The D2 parameters take positions 1 to 6 and the D4 ones 7 to 21, each class its own subset.
TEST(Shift_Parameters_Test, ClassNamesAndPositions) {
    struct Case {
        int mods;
        std::size_t names;
        int last_position;
    };
    for (const auto &c : {Case{101, 21, 21},
                          {102, 13, 15},
                          {-102, 13, 15},
                          {103, 9, 12},
                          {105, 6, 10},
                          {107, 6, 10},
                          {112, 5, 9},
                          {114, 3, 8},
                          {0, 0, 0},
                          {-1, 0, 0}}) {
        const auto names = v::Shift_Class_Names(c.mods);
        ASSERT_EQ(names.size(), c.names) << c.mods;
        if (!names.empty()) {
            EXPECT_EQ(names.back().position, c.last_position) << c.mods;
        }
    }
    EXPECT_EQ(v::Shift_Class_Names(102)[4].position, 7);
    EXPECT_EQ(v::Shift_Class_Names(-102)[3].name, "D2_110");
}

// The list's entries and the ModS they stand for, both ways; outside the list none.
TEST(Shift_Parameters_Test, ListEntries) {
    EXPECT_EQ(v::Shift_Class_Entry(-102), 3);
    EXPECT_EQ(v::Shift_Class_Entry(112), 13);
    EXPECT_EQ(v::Shift_Class_Entry(-1), 0);
    for (int e = 1; e <= 15; ++e)
        EXPECT_EQ(v::Shift_Class_Entry(v::Shift_Class_Mods(e)), e) << e;
    EXPECT_EQ(v::Shift_Class_Mods(0), 0);
    EXPECT_EQ(v::Shift_Class_Mods(16), 0);
}

} // namespace
