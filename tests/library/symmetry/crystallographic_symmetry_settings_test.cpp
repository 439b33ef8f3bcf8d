// Every setting of the settings table built by Hermann-Mauguin symbol, by Hall symbol and
// by number, against the operator sets that gemmi generates (fixture made by
// scripts/fixtures/spacegroup_settings.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/library/symmetry/symmetry_test_support.h"

namespace sym = lkrn_crystallographic_symmetry;

using symmetry_test::load_settings;
using symmetry_test::Reference;
using symmetry_test::split;

namespace {

int settings_in24(float t) {
    int v = static_cast<int>(std::lround(t * 24.0f)) % 24;
    return v < 0 ? v + 24 : v;
}

std::string op_key(const sym::Rot3 &r, const sym::Vec3f &t) {
    std::string s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s += std::to_string(r[i][j]) + " ";
    return s + std::to_string(settings_in24(t[0])) + " " + std::to_string(settings_in24(t[1])) +
           " " + std::to_string(settings_in24(t[2]));
}

void compare(const sym::Space_Group_Type &g, const Reference &r, const std::string &route) {
    SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hm + " / " + r.hall + " by " + route);
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(g.Number, r.number);
    EXPECT_EQ(g.Multiplicity, r.order);
    ASSERT_EQ(static_cast<int>(g.SymOp.size()), g.Multiplicity);
    std::vector<std::string> ops;
    for (const auto &op : g.SymOp)
        ops.push_back(op_key(op.Rot, op.Tr));
    std::sort(ops.begin(), ops.end());
    EXPECT_EQ(ops, r.ops);
    std::set<std::string> cen;
    for (const auto &v : g.Latt_trans)
        cen.insert(std::to_string(settings_in24(v[0])) + " " + std::to_string(settings_in24(v[1])) +
                   " " + std::to_string(settings_in24(v[2])));
    EXPECT_EQ(cen, r.centring);
    EXPECT_EQ(g.Num_Centring, static_cast<int>(r.centring.size()));
    EXPECT_EQ(g.Centre_Kind != 1, r.centric);
    EXPECT_EQ(g.Centre_Kind == 2, r.inversion_at_origin);
    if (g.Centre_Kind == 0) {
        sym::Vec3f t = 2.0f * g.Centre_Coords;
        EXPECT_TRUE(
            std::binary_search(r.ops.begin(), r.ops.end(), op_key(-sym::Rot3::identity(), t)))
            << "no -1 through the centre given";
    }
    EXPECT_EQ(g.Laue_Class, r.laue);
    if (r.row == 457 || r.row == 463) // the table names the class as in the standard cell
        EXPECT_EQ(g.Point_Group, r.pg == "-42m" ? "-4m2" : "-42m");
    else
        EXPECT_EQ(g.Point_Group, r.pg);
    // The Laue class and point group derived from the operators alone, in the names
    // that routine uses (no rhombohedral-axes forms, "-3m" for the -3m1 family).
    std::string laue, pg;
    sym::get_laue_pg(g, laue, pg);
    std::string want = r.laue == "-3 R"    ? "-3"
                       : r.laue == "-3m R" ? "-3m"
                       : r.laue == "-3m1"  ? "-3m"
                                           : r.laue;
    EXPECT_EQ(laue, want);
    EXPECT_EQ(pg, r.pg);
    // Entry Num_Reduced_Ops + 1 is the inversion partner of the identity.
    if (g.Centre_Kind != 1) {
        EXPECT_EQ(g.SymOp[g.Num_Reduced_Ops].Rot, -sym::Rot3::identity());
    }
}

class Settings : public ::testing::Test {
protected:
    static void SetUpTestSuite() { refs = load_settings(); }
    static std::vector<Reference> refs;
};
std::vector<Reference> Settings::refs;

TEST_F(Settings, FixtureCoversEveryRow) {
    EXPECT_EQ(refs.size(), 612u);
}

TEST_F(Settings, ByHermannMauguinSymbol) {
    std::set<std::string> seen;
    for (const Reference &r : refs) {
        if (!seen.insert(r.hm).second)
            continue; // a repeated symbol finds its first row
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(r.hm, g);
        compare(g, r, "HM symbol");
    }
}

TEST_F(Settings, ByHallSymbol) {
    for (const Reference &r : refs) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(r.hall, g, nullptr, std::nullopt, "HAL");
        compare(g, r, "Hall symbol");
        EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
        // Without a mode a Hall symbol is found after the HM symbols: "P 2" is P 1 2 1.
        sym::Set_SpaceGroup(r.hall, g);
        if (g.Setting_Type == "Generated from Hall symbol" && g.Hall_Symbol == r.hall)
            compare(g, r, "Hall symbol without mode");
    }
}

TEST_F(Settings, ByNumber) {
    int last = 0;
    for (const Reference &r : refs) {
        if (r.number == last)
            continue;
        last = r.number;
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(std::to_string(r.number), g);
        compare(g, r, "number");
    }
}

} // namespace
