#include "editor/model/sections/profile_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

int count_in(const std::vector<v::Profile_Value> &values, v::Profile_Grid grid) {
    int n = 0;
    for (const auto &e : values)
        n += e.grid == grid ? 1 : 0;
    return n;
}

// The values each profile function uses, grid by grid: factors and cell always, the widths,
// shape and asymmetry by data kind and Npr, the axes by Nor.
TEST_F(Profile_Parameters_Test, ValuesByProfileFunction) {
    using enum v::Profile_Grid;
    const struct {
        int uni, npr, nor, naxes;
        bool lambda2;
        int fwhm, shape, second, decay, extra, axes, total;
    } cases[] = {
        {0, 7, 0, 0, false, 4, 3, 0, 0, 2, 3, 26},  {0, 7, 0, 0, true, 4, 3, 3, 0, 2, 3, 29},
        {0, 5, 0, 0, false, 4, 2, 0, 0, 0, 3, 23},  {0, 11, 0, 0, false, 9, 4, 0, 0, 0, 3, 30},
        {0, 2, 2, 2, false, 4, 0, 0, 0, 0, 10, 28}, {1, 10, 0, 0, false, 9, 3, 0, 4, 0, 3, 33},
        {1, 9, 3, 5, false, 9, 3, 0, 0, 0, 25, 51}, {2, 12, 0, 0, false, 4, 2, 0, 0, 2, 3, 25},
    };
    for (const auto &c : cases) {
        t::Uni(1) = c.uni;
        t::Nor(1) = c.nor;
        t::Phase_Pattern(1, 1).Npr = c.npr;
        const auto values = v::Load_Profile_Values(1, 1, c.naxes, c.lambda2);
        const std::string at = "Uni " + std::to_string(c.uni) + " Npr " + std::to_string(c.npr);
        EXPECT_EQ(count_in(values, Factors), 2) << at;
        EXPECT_EQ(count_in(values, Cell), 6) << at;
        EXPECT_EQ(count_in(values, Fwhm), c.fwhm) << at;
        EXPECT_EQ(count_in(values, Shape), c.shape) << at;
        EXPECT_EQ(count_in(values, Second_Wavelength), c.second) << at;
        EXPECT_EQ(count_in(values, Asymmetry), 4) << at;
        EXPECT_EQ(count_in(values, Decay_Thermal), c.decay) << at;
        EXPECT_EQ(count_in(values, Asymmetry_Extra), c.extra) << at;
        EXPECT_EQ(count_in(values, Axes), c.axes) << at;
        EXPECT_EQ(count_in(values, Orientation), 2) << at;
        EXPECT_EQ(static_cast<int>(values.size()), c.total) << at;
    }
}

// Each value goes back where it was read from: slots with their codewords, the cell with the
// codes of slots 6 to 11, the single orientation and the axes as plain values.
TEST_F(Profile_Parameters_Test, ValuesStoredWhereTheyLive) {
    t::Uni(1) = 0;
    t::Nor(1) = 0;
    t::Phase_Pattern(1, 1).Npr = 7;
    auto values = v::Load_Profile_Values(1, 1, 0, false);
    for (std::size_t k = 0; k < values.size(); ++k) {
        values[k].value = static_cast<float>(k + 1);
        values[k].code = values[k].coded ? 10.0f + static_cast<float>(k) : 0.0f;
    }
    v::Store_Profile_Values(1, 1, 0, false, values);
    auto &table = t::Phase_Param_Table;
    EXPECT_EQ(table.value(1, 1, 1), 1.0f);   // Scale
    EXPECT_EQ(table.code(1, 2, 1), 11.0f);   // Bov
    EXPECT_EQ(t::Phase_Cell(1, 1)[3], 6.0f); // alpha
    EXPECT_EQ(table.code(1, 9, 1), 15.0f);
    EXPECT_EQ(table.value(1, 34, 1), 12.0f); // GauSiz
    EXPECT_EQ(table.value(1, 51, 1), 15.0f); // SZ, the third shape value of Npr 7
    EXPECT_EQ(table.value(1, 42, 1), 21.0f); // D_L
    EXPECT_EQ(t::Phase_Pattern(1, 1).Pr2, 23.0f);
    EXPECT_EQ(table.value(1, 13, 1), 26.0f); // Pref2
    const auto back = v::Load_Profile_Values(1, 1, 0, false);
    for (std::size_t k = 0; k < back.size(); ++k) {
        EXPECT_EQ(back[k].value, values[k].value) << k;
        EXPECT_EQ(back[k].code, values[k].code) << k;
    }

    // Nor 2: the axes of the count, each with its MD-r and fraction slots.
    t::Nor(1) = 2;
    values = v::Load_Profile_Values(1, 1, 2, false);
    for (auto &e : values)
        if (e.grid == v::Profile_Grid::Axes && e.row == 2)
            e.value = static_cast<float>(e.column);
    v::Store_Profile_Values(1, 1, 2, false, values);
    EXPECT_EQ(t::PO_Directions(1, 1)[1][2], 3.0f);
    EXPECT_EQ(table.value(1, 87, 1), 4.0f);
    EXPECT_EQ(table.value(1, 88, 1), 6.0f);
}

} // namespace
