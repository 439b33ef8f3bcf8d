// Wyckoff positions derived from the operators, against hand values and cctbx's Wyckoff table.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/support/scratch_dir.h"
#include "tests/tools/tabulon/tabulon_test_util.h"
#include "tools/tabulon/tabulon_detail.h"

namespace {

using namespace tabulon_test;
namespace cs = lkrn_crystallographic_symmetry;

// Set_SpaceGroup fills g through its second argument; the caller gets the filled group by value.
cs::Space_Group_Type group_of(const char *symbol) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(symbol, g);
    return g;
}

// Each position as the sorted set of its orbit points in the references' form.
std::set<std::string> orbit_sets(const cs::Wyckoff_Type &w) {
    // Both levels are sets, so neither the order of the positions nor that of their points
    // matters. op_key brings translations into 0..23, so -1/2 and 1/2 both give 12 and count as
    // one point.
    std::set<std::string> out;
    for (int k = 0; k < w.Orbit_Count; ++k) {
        std::set<std::string> points;
        for (int p = 0; p < w.Orbits[k].Point_Count; ++p)
            points.insert(op_key(w.Orbits[k].Orbit_Points[p]));
        // The points are joined in text order, where "-1" comes before "0"; a reference record
        // must list them in that same order to match.
        std::string joined;
        for (const std::string &p : points)
            joined += (joined.empty() ? "" : ",") + p;
        out.insert(joined);
    }
    return out;
}

// Inversion fixes x when 2x is a whole number, so each coordinate is 0 or 1/2, which gives 2*2*2 =
// 8 positions of one point each.
TEST(TabulonWyckoff, InversionGivesTheEightPointsOfPMinus1) {
    lkrn_test::Scratch_Dir dir;
    const cs::Space_Group_Type g = group_of("P -1");
    const cs::Wyckoff_Type w = lkrn_tabulon::detail::derived_wyckoff_positions(g);
    // This must stop the test on failure, since the loop below reads eight entries whatever the
    // count is.
    ASSERT_EQ(w.Orbit_Count, 8);
    std::set<std::string> points;
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(w.Orbits[k].Orbit_Mult, 1);
        ASSERT_EQ(w.Orbits[k].Point_Count, 1);
        points.insert(w.Orbits[k].Orbit_Points[0]);
    }
    EXPECT_EQ(points, (std::set<std::string>{"0,0,0", "0,0,1/2", "0,1/2,0", "0,1/2,1/2", "1/2,0,0",
                                             "1/2,0,1/2", "1/2,1/2,0", "1/2,1/2,1/2"}));
    // The counts agree with the group's table: the file is made, and left empty.
    lkrn_test::write_file("Wyckoff_Positions.inf", "old\n");
    // The file already holds four bytes, so a size of zero shows that the old text was dropped,
    // not just that nothing was added.
    lkrn_tabulon::Write_Wyckoff_Positions(g);
    // An assertion, because file_size throws when the file is absent.
    ASSERT_TRUE(std::filesystem::exists("Wyckoff_Positions.inf"));
    EXPECT_EQ(std::filesystem::file_size("Wyckoff_Positions.inf"), 0u);
}

TEST(TabulonWyckoff, DerivedPositionsAreThoseOfCctbx) {
    for (const char *name : {"P 2/m", "P m m m"}) {
        const cs::Wyckoff_Type w = lkrn_tabulon::detail::derived_wyckoff_positions(group_of(name));
        // A key absent from the fixture comes back as "<missing ...>", which then fails the
        // comparison and shows the key in the message.
        const auto ref = split(reference(std::string("wyckoff|") + name), ';');
        EXPECT_EQ(orbit_sets(w), std::set<std::string>(ref.begin(), ref.end())) << name;
    }
}

TEST(TabulonWyckoff, ListsStayWithinTheirBounds) {
    // The cubic groups have the most special positions and the longest orbits.
    for (const char *name : {"P m -3 m", "F m -3 m", "I m -3 m", "P 6/m m m"}) {
        // Only upper limits are checked. The point group m-3m has 48 operations, so 48 points
        // suffice when centring translations are left out; with them F m -3 m would reach 4*48 =
        // 192.
        const cs::Wyckoff_Type w = lkrn_tabulon::detail::derived_wyckoff_positions(group_of(name));
        EXPECT_LE(w.Orbit_Count, 26) << name;
        for (int k = 0; k < w.Orbit_Count; ++k)
            EXPECT_LE(w.Orbits[k].Point_Count, 48) << name;
    }
}

TEST(TabulonWyckoff, FileOfGroupsRunsOneDerivationAGroup) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("itgen.spg",
                          "SPGR       P -1\nother line\nSPGR       P 2/m\nSPGR       P m m m\n");
    // The single empty line answers the one prompt, which comes once for the whole file and not
    // once a group.
    const std::string out = run_with_input("\n", lkrn_tabulon::Wyckoff_Information_File);
    EXPECT_EQ(count_of(out, " Grupo Espacial: "), 3);
    // The symbol is padded with blanks to 40 characters: 7 for "P m m m" and 33 more.
    EXPECT_EQ(count_of(out, " Grupo Espacial: P m m m" + std::string(33, ' ') + "\n"), 1);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 1);
    EXPECT_TRUE(std::filesystem::exists("Wyckoff_Positions.inf"));
    // A missing file is created empty.
    std::filesystem::remove("itgen.spg");
    // Unit 6 is opened afresh here, so the groups of the first run are not counted again.
    const std::string none = run_with_input("\n", lkrn_tabulon::Wyckoff_Information_File);
    EXPECT_EQ(count_of(none, " Grupo Espacial: "), 0);
    EXPECT_TRUE(std::filesystem::exists("itgen.spg"));
}

TEST(TabulonWyckoff, OneGroupFromTheConsole) {
    lkrn_test::Scratch_Dir dir;
    // Two rounds of a symbol followed by enter: "X 9" leads back to a second heading, where "P -1"
    // is typed, hence two headings and two prompts.
    const std::string out = run_with_input("X 9\n\nP -1\n\n", lkrn_tabulon::Wyckoff_Information);
    EXPECT_EQ(count_of(out, "             Wyckoff Information "), 2);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 2);
    EXPECT_TRUE(std::filesystem::exists("Wyckoff_Positions.inf"));
}

} // namespace
