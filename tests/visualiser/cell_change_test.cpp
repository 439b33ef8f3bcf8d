// The dynamic cell change without a window: the ties of each crystal system, the field
// states, what a slider move sets, the space group kept on a rejected symbol, and the first
// cell keeping the view's turn, against hand values and cctbx's crystal systems.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/cell_change.h"
#include "visualiser/section_frames.h"

namespace {

namespace kv = lkrn_visualiser;
namespace cs = lkrn_crystallographic_symmetry;
using Cell_Change = lkrn_test_visualiser::Visualiser_Test;
using P = kv::Cell_Parameters;

TEST_F(Cell_Change, EachCrystalSystemTiesItsParameters) {
    const P fields{4.1f, 3.0f, 7.0f, 80, 85, 100};
    const struct {
        const char *system;
        P tied;
    } cases[] = {
        {"Cubic", {4.1f, 4.1f, 4.1f, 90, 90, 90}},
        {"Hexagonal", {4.1f, 4.1f, 7.0f, 90, 90, 120}},
        {"Trigonal", {4.1f, 4.1f, 7.0f, 90, 90, 120}},
        {"Tetragonal", {4.1f, 4.1f, 7.0f, 90, 90, 90}},
        {"Orthorhombic", {4.1f, 3.0f, 7.0f, 90, 90, 90}},
        {"Monoclinic", {4.1f, 3.0f, 7.0f, 90, 85, 90}},
        {"Triclinic", fields},
        {"cubic", fields}, // names are compared exactly
    };
    for (const auto &c : cases) {
        P p = fields;
        kv::Constrain_Cell_Parameters(c.system, p);
        EXPECT_EQ(p, c.tied) << c.system;
    }
}

TEST_F(Cell_Change, FieldStatesFollowTheCrystalSystem) {
    const auto mono = kv::Field_States_For("Monoclinic");
    EXPECT_EQ(mono.edit, (std::array<int, 6>{1, 1, 1, 2, 1, 2}));
    EXPECT_EQ(mono.slider, (std::array<int, 6>{1, 1, 1, 0, 1, 0}));
    EXPECT_EQ(mono.check, (std::array<int, 6>{1, 1, 1, 2, 1, 2}));
    const auto cubic = kv::Field_States_For("Cubic");
    EXPECT_EQ(cubic.edit, (std::array<int, 6>{1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(cubic.slider, (std::array<int, 6>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(kv::Field_States_For("Trigonal").slider, (std::array<int, 6>{1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(kv::Field_States_For("Triclinic").slider, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
    // An unknown name: sliders off, boxes read-only, the edit fields as they were.
    const auto other = kv::Field_States_For("Unknown");
    EXPECT_EQ(other.edit, (std::array<int, 6>{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(other.slider, (std::array<int, 6>{}));
    EXPECT_EQ(other.check, (std::array<int, 6>{2, 2, 2, 2, 2, 2}));
}

// The rhombohedral group in its hexagonal and rhombohedral settings is trigonal: hexagonal
// axes either way.
TEST_F(Cell_Change, ARhombohedralGroupGetsHexagonalAxes) {
    for (const char *symbol : {"R -3 m", "R -3 m:R"}) {
        cs::Space_Group_Type g;
        cs::Set_SpaceGroup(symbol, g);
        ASSERT_FALSE(cs::ERR_Symm) << symbol;
        EXPECT_EQ(lkrn_text::trimmed(g.Crystal_System), "Trigonal") << symbol;
        P p{5.0f, 5.0f, 5.0f, 70, 70, 70};
        kv::Constrain_Cell_Parameters(lkrn_text::trimmed(g.Crystal_System), p);
        EXPECT_EQ(p, (P{5, 5, 5, 90, 90, 120})) << symbol;
    }
}

TEST_F(Cell_Change, SlidersScaleTheirBaseAndTakeTheTiedOnesAlong) {
    EXPECT_FLOAT_EQ(kv::Slider_Value(50, 100, 4), 6.0f);
    EXPECT_FLOAT_EQ(kv::Slider_Value(-50, 100, 4), 2.0f);
    EXPECT_FLOAT_EQ(kv::Slider_Value(25, 100, 4), 5.0f);
    // Fine: the whole slider reaches 5 % of a length and 25 % of an angle.
    EXPECT_FLOAT_EQ(kv::Slider_Value(50, kv::Slider_Divisor(0, true), 4), 4.2f);
    EXPECT_FLOAT_EQ(kv::Slider_Value(-50, kv::Slider_Divisor(4, true), 100), 75.0f);
    EXPECT_EQ(kv::Slider_Range_Text(2, true), "10%");
    EXPECT_EQ(kv::Slider_Range_Text(3, true), "20%");
    EXPECT_EQ(kv::Slider_Range_Text(3, false), "100%");

    const auto tetra_a = kv::Slider_Targets(0, "Tetragonal");
    EXPECT_TRUE(tetra_a.acts);
    EXPECT_EQ(tetra_a.follows, (std::array<bool, 6>{false, true, false, false, false, false}));
    const auto cubic_a = kv::Slider_Targets(0, "Cubic");
    EXPECT_EQ(cubic_a.follows, (std::array<bool, 6>{false, true, true, false, false, false}));
    const struct {
        int p;
        const char *system;
        bool acts;
    } cases[] = {{1, "Tetragonal", false}, {1, "Orthorhombic", true}, {2, "Cubic", false},
                 {2, "Hexagonal", true},   {4, "Monoclinic", true},   {3, "Monoclinic", false},
                 {5, "Triclinic", true},   {0, "Unknown", false}};
    for (const auto &c : cases)
        EXPECT_EQ(kv::Slider_Targets(c.p, c.system).acts, c.acts) << c.p << " " << c.system;
}

TEST_F(Cell_Change, ARejectedSymbolKeepsTheGroupAndTheSameSymbolIsNotSetAgain) {
    auto &g = kv::Vis_Data.space_group;
    cs::Set_SpaceGroup("P 4/m m m", g);
    ASSERT_FALSE(cs::ERR_Symm);
    const int ops = g.Multiplicity;
    EXPECT_FALSE(kv::Change_Space_Group("P 4/m m m   "));
    EXPECT_FALSE(kv::Change_Space_Group("   "));
    EXPECT_TRUE(errors.empty());

    EXPECT_TRUE(kv::Change_Space_Group("X 9 q"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(lkrn_text::trimmed(g.HM_Symbol), "P 4/m m m");
    EXPECT_EQ(lkrn_text::trimmed(g.Crystal_System), "Tetragonal");
    EXPECT_EQ(g.Multiplicity, ops);
    EXPECT_FALSE(cs::ERR_Symm);

    // Another case is another text: set again, with the same group.
    EXPECT_TRUE(kv::Change_Space_Group("p 4/m m m"));
    EXPECT_EQ(lkrn_text::trimmed(g.HM_Symbol), "P 4/m m m");
    EXPECT_EQ(errors.size(), 1u);
}

// The changed cell keeps the view's turn: its axes are the turn times the new layout.
TEST_F(Cell_Change, TheFirstCellKeepsTheTurnOfTheView) {
    auto &d = kv::Vis_Data;
    auto &v = kv::Vis_View;
    cs::Set_SpaceGroup("F m -3 m", d.space_group);
    d.n_cells = 1;
    lkrn_crystal_metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, d.cells[0]);
    kv::Set_Cell_Axes();
    // A quarter turn about z.
    v.view_cell_basis = kv::Mat3::from_rows({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    kv::Change_First_Cell({4.1f, 3.0f, 7.0f, 80, 85, 100});
    EXPECT_EQ(kv::Dynamic_Cell.crystal_system, "Cubic");
    EXPECT_EQ(kv::Dynamic_Cell.working, (P{4.1f, 4.1f, 4.1f, 90, 90, 90}));
    EXPECT_FLOAT_EQ(d.cells[0].cell[1], 4.1f);
    EXPECT_FLOAT_EQ(d.cells[0].ang[2], 90.0f);
    const float s = 1.0f / 4.1f;
    const auto &a = v.cell_axes[0];
    // a* (s, 0, 0) turned to (0, s, 0); b* (0, s, 0) to (-s, 0, 0); c* stays.
    EXPECT_NEAR(a[3], 0, 1e-6f);
    EXPECT_NEAR(a[4], s, 1e-6f);
    EXPECT_NEAR(a[6], -s, 1e-6f);
    EXPECT_NEAR(a[7], 0, 1e-6f);
    EXPECT_NEAR(a[11], s, 1e-6f);
    EXPECT_EQ(v.reference_axes[0], a);
}

} // namespace
