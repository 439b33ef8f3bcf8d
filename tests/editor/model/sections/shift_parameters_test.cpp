#include "editor/model/sections/shift_parameters.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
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

using Shift_Store_Test = lkrn_test::Small_Model_Test;

float shift_value(int q) {
    return t::Phase_Param_Table.value(1, 63 + q, 1);
}

// Unused, only Sol is stored; in use, More rises to carry it and only what the model in use
// holds is written: the first -ModS rules, or the positions of the class's names.
TEST_F(Shift_Store_Test, OnlyTheModelInUseIsStored) {
    auto &h = t::Phase_Header(1);
    h.Sol = 1;
    h.More = 0;
    v::Shift_Parameters s = v::Load_Shift_Parameters(1, 1);
    s.in_use = false;
    s.mods = -3;
    s.coefficients[0].value = 0.5f;
    v::Store_Shift_Parameters(1, 1, s);
    EXPECT_EQ(h.Sol, 0);
    EXPECT_EQ(h.More, 0);
    EXPECT_EQ(t::Ishif(1), 0);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 38, 1), 0.0f);

    s.in_use = true;
    s.mods = -2;
    s.rules[0] = {1, 0, 0, 2, 0};
    s.rules[2] = {0, 0, 1, 2, 0};
    for (int q = 1; q <= v::Max_Shift_Positions; ++q)
        s.shifts[static_cast<std::size_t>(q - 1)] = {0.01f * float(q), 1.0f};
    v::Store_Shift_Parameters(1, 1, s);
    EXPECT_EQ(h.Sol, 1);
    EXPECT_EQ(h.More, 1);
    EXPECT_EQ(t::Ishif(1), -2);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 38, 1), 0.5f);
    EXPECT_EQ(t::Shift_Conditions(1)[0][3], 2);
    EXPECT_EQ(t::Shift_Conditions(1)[2][2], 0); // beyond the two rules
    EXPECT_FLOAT_EQ(shift_value(2), 0.02f);
    EXPECT_EQ(shift_value(3), 0.0f);

    // Class 114: D2_200 at 1, D4_400 and D4_220 at 7 and 8.
    s.mods = 114;
    v::Store_Shift_Parameters(1, 1, s);
    EXPECT_FLOAT_EQ(shift_value(1), 0.01f);
    EXPECT_FLOAT_EQ(shift_value(8), 0.08f);
    EXPECT_EQ(shift_value(9), 0.0f);
    EXPECT_EQ(v::Load_Shift_Parameters(1, 1).mods, 114);

    // An axis: its three components, the fourth kept.
    t::Shift_Axis(1)[3] = 7.0f;
    s.mods = -1;
    s.axis = {0, 0, 1};
    v::Store_Shift_Parameters(1, 1, s);
    EXPECT_EQ(t::Shift_Axis(1)[2], 1.0f);
    EXPECT_EQ(t::Shift_Axis(1)[3], 7.0f);
    EXPECT_EQ(v::Load_Shift_Parameters(1, 1).axis[2], 1.0f);
}

} // namespace
