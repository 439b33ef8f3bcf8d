#include "editor/model/sections/microstructure.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace v = lkrn_vosil;

namespace {

TEST(Microstructure_Section_Test, ClassTablesAndTitle) {
    EXPECT_EQ(v::Microstructure_Title(1, 1), "Size / Strain Information: Phase  1   Pattern  1");
    EXPECT_EQ(v::Microstructure_Title(12, 3), "Size / Strain Information: Phase 12   Pattern  3");
    struct Strain_Case {
        int model, entry;
        std::size_t names;
    };
    for (const auto &c : {Strain_Case{1, 1, 15},
                          {2, 2, 9},
                          {-2, 3, 9},
                          {3, 4, 6},
                          {5, 6, 4},
                          {7, 8, 4},
                          {12, 13, 3},
                          {14, 15, 2},
                          {-1, 0, 0},
                          {0, 0, 0},
                          {15, 0, 0}}) {
        EXPECT_EQ(v::Strain_Class_Entry(c.model), c.entry) << c.model;
        EXPECT_EQ(v::Strain_Class_Names(c.model).size(), c.names) << c.model;
    }
    // Size classes reopen at the first entry of their row.
    struct Size_Case {
        int model, entry;
        const char *last;
    };
    for (const auto &c : {Size_Case{22, 1, "Y22-"},
                          {15, 2, "Y40"},
                          {16, 3, "Y66+"},
                          {17, 4, "K81"},
                          {18, 6, "Y44+"},
                          {19, 7, "Y66-"},
                          {20, 9, "Y43-"},
                          {21, 10, "Y64-"}}) {
        EXPECT_EQ(v::Size_Class_Entry(c.model), c.entry) << c.model;
        EXPECT_EQ(v::Size_Class_Names(c.model).back(), c.last) << c.model;
    }
    EXPECT_EQ(v::Size_Class_Entry(30), 0);
}

} // namespace
