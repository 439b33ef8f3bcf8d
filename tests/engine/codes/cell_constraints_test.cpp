// The crystal-system constraints on a phase's cell and codewords, in both forms.
#include "engine/codes/cell_constraints.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace t = lkrn_engine_tables;

namespace {

void set_cell(const std::array<float, 6> &cell, const std::array<float, 6> &codes) {
    for (std::size_t k = 0; k < 6; ++k) {
        t::Working_Cell[k] = cell[k];
        t::Phase_Param_Table.code(1, 6 + static_cast<int>(k), 1) = codes[k];
    }
}
std::array<float, 6> codes() {
    std::array<float, 6> c{};
    for (std::size_t k = 0; k < 6; ++k)
        c[k] = t::Phase_Param_Table.code(1, 6 + static_cast<int>(k), 1);
    return c;
}

} // namespace

TEST(Cell_Constraints, CodewordsAndValuesByLaueClass) {
    auto &sym = t::Phase_Symmetry[0];
    // Hexagonal: gamma takes the codeword of a, b too; alpha and beta none.
    sym.Laue = 12;
    set_cell({3.1f, 3.0f, 5, 90.5f, 90, 119}, {21, 0, 31, 0, 0, 0.5f});
    lkrn_cell_constraints::Set_Cell_Constraints(1, 1);
    EXPECT_EQ(codes(), (std::array<float, 6>{21, 21, 31, 0, 0, 21}));
    EXPECT_EQ(t::Working_Cell[1], 3.1f);
    EXPECT_EQ(t::Working_Cell[5], 120.0f);
    EXPECT_EQ(t::Working_Cell[3], 90.0f);
    // Monoclinic with a setting "-c1": unique axis c.
    sym.Laue = 2;
    sym.Space_Group.Setting_Choice = "-c1";
    set_cell({5, 6, 7, 91, 92, 100}, {11, 21, 31, 41, 51, 61});
    lkrn_cell_constraints::Set_Cell_Constraints(1, 1);
    EXPECT_EQ(codes(), (std::array<float, 6>{11, 21, 31, 0, 0, 61}));
    EXPECT_EQ(t::Working_Cell[4], 90.0f);
    EXPECT_EQ(t::Working_Cell[5], 100.0f);
    // Rhombohedral, counter form: alpha without a number gets the next one.
    sym.Laue = 7;
    int counter = 4;
    set_cell({5, 5, 5, 80, 81, 82}, {21, 0, 0, 1.0f, 0, 0});
    lkrn_cell_constraints::Set_Cell_Constraints(1, 1, &counter);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(codes(), (std::array<float, 6>{21, 21, 21, 51, 51, 51}));
    EXPECT_EQ(t::Working_Cell[5], 80.0f);
}

TEST(Cell_Constraints, ThePhaseCellIsBuiltOnce) {
    t::Cell_Constraint_Flag[1] = false;
    t::Phase_Symmetry[1].Laue = 1;
    for (std::size_t k = 0; k < 6; ++k)
        t::Working_Cell[k] = std::array<float, 6>{4, 5, 6, 80, 85, 95}[k];
    lkrn_cell_constraints::Set_Cell_Constraints(2, 1);
    EXPECT_TRUE(t::Cell_Constraint_Flag[1]);
    EXPECT_EQ(t::Phase_Cell_Type[1].cell[0], 4.0f);
    const float g11 = t::Working_Cell[6];
    EXPECT_NEAR(g11, t::Phase_Cell_Type[1].GR[0][0], 1e-7f);
    t::Working_Cell[0] = 8.0f;
    lkrn_cell_constraints::Set_Cell_Constraints(2, 1);
    EXPECT_EQ(t::Phase_Cell_Type[1].cell[0], 4.0f); // kept
    EXPECT_LT(t::Working_Cell[6], g11);             // the working metric follows the new cell
}
