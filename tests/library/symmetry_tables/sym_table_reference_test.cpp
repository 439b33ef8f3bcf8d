// The tables against independent references: fixtures computed with cctbx and gemmi by
// scripts/fixtures/make_symmetry_tables_reference.py.
#include "library/symmetry_tables/sym_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/text_table.h"

namespace tab = lkrn_symmetry_tables;

namespace {

std::vector<std::vector<std::string>> read_tsv(const std::string &name) {
    return test_support::read_text_table("symmetry_tables/" + name, '\t');
}

} // namespace

// Every setting's Hall symbol builds, in cctbx, a group of the row's IT number, point group and
// Laue class (with their orientation); every HM symbol cctbx or gemmi knows names that group.
TEST(SpgrInfoReference, HallSymbolsBuildTheStoredGroups) {
    tab::set_spgr_info();
    const auto ref = read_tsv("spgr_info_reference.tsv");
    ASSERT_EQ(ref.size(), 612u);
    // Rows 457 ("C -4 B 2", axes turned by 45 degrees) and 463 ("F -4 D 2") keep the point group
    // of their type's standard setting rather than of their own orientation.
    const std::set<int> standard_orientation{457, 463};
    int hm_checked = 0;
    for (const auto &f : ref) {
        ASSERT_EQ(f.size(), 8u);
        const int n = std::stoi(f[0]);
        const auto &row = tab::Spgr_Info.at(static_cast<std::size_t>(n) - 1);
        SCOPED_TRACE("row " + f[0] + " " + f[1]);
        ASSERT_EQ(row.HM_Symbol, f[1]) << "fixture out of date";
        ASSERT_EQ(row.Hall_Symbol, f[2]) << "fixture out of date";
        EXPECT_EQ(row.IT_Num, std::stoi(f[3]));
        EXPECT_EQ(tab::Laue_Class_Names.at(static_cast<std::size_t>(row.Laue_Num) - 1), f[5]);
        const auto pg = tab::Point_Group_Names.at(static_cast<std::size_t>(row.PG_Num) - 1);
        if (standard_orientation.count(n))
            EXPECT_NE(pg, f[4]);
        else
            EXPECT_EQ(pg, f[4]);
        for (const auto &verdict : {f[6], f[7]}) {
            EXPECT_NE(verdict, "other") << "the HM symbol names another group";
            hm_checked += verdict == "same";
        }
    }
    EXPECT_GT(hm_checked, 1000);
    tab::remove_spgr_info();
}

// For n = 1..230 the generators generate type n in the table's setting (cctbx's reference
// setting: unique axis b cell choice 1, origin choice 2, hexagonal axes).
TEST(ItGeneratorsReference, GeneratorsGenerateTheirType) {
    const auto ref = read_tsv("it_generators_reference.tsv");
    ASSERT_EQ(ref.size(), 230u);
    for (const auto &f : ref) {
        ASSERT_EQ(f.size(), 6u);
        const int n = std::stoi(f[0]);
        SCOPED_TRACE("group " + f[0]);
        std::string gen;
        tab::get_generators(f[0], gen);
        ASSERT_FALSE(tab::ERR_SymTables);
        const std::string &text = tab::IT_Generators[static_cast<std::size_t>(n) - 1];
        EXPECT_EQ(text.substr(0, text.find(':')).substr(0, f[1].size()), f[1]);
        EXPECT_EQ(gen.substr(0, gen.find_last_not_of(' ') + 1), " " + f[2])
            << "fixture out of date";
        EXPECT_EQ(std::stoi(f[3]), n);
        EXPECT_EQ(f[5], "yes") << "not the table's setting";
    }
}

// Every transformation of the equivalent-settings table keeps the space-group type in cctbx and
// has the determinant its column allows: ML 1; KO 1, -1 where x and y are exchanged, 3 for the
// rhombohedral groups; BC to a primitive cell (1 for P, 2 for A, C, I, 4 for F, 3 for R);
// ZA 1, 3 for the rhombohedral groups. The KO and ZA texts of the rhombohedral groups are cell
// changes of determinant 3 that cctbx reads as leading to the primitive subgroup type.
TEST(SystemEquivReference, TransformationsKeepTheType) {
    tab::set_system_equiv();
    const auto ref = read_tsv("system_equiv_reference.tsv");
    ASSERT_EQ(ref.size(), 4u * 230u);
    const std::set<int> rhombohedral{146, 148, 155, 160, 161, 166, 167};
    const std::set<int> ko_swapped{26, 30, 62, 63, 64};
    for (const auto &f : ref) {
        ASSERT_EQ(f.size(), 6u);
        const int n = std::stoi(f[0]);
        const std::string &code = f[1];
        SCOPED_TRACE(f[0] + " " + code);
        const auto &row = tab::System_Equiv.at(static_cast<std::size_t>(n) - 1);
        const std::string_view text = code == "ML"   ? row.ML_Transf
                                      : code == "KO" ? row.KO_Transf
                                      : code == "BC" ? row.BC_Transf
                                                     : row.ZA_Transf;
        ASSERT_EQ(text, f[2]) << "fixture out of date";
        const int det = std::stoi(f[3]);
        const bool r_group = rhombohedral.count(n) > 0;
        int want = 1;
        if (code == "KO")
            want = r_group ? 3 : ko_swapped.count(n) ? -1 : 1;
        else if (code == "BC")
            want = f[5] == "P" ? 1 : f[5] == "F" ? 4 : f[5] == "R" ? 3 : 2;
        else if (code == "ZA")
            want = r_group ? 3 : 1;
        EXPECT_EQ(det, want);
        if (r_group && (code == "KO" || code == "ZA"))
            EXPECT_NE(std::stoi(f[4]), n);
        else
            EXPECT_EQ(std::stoi(f[4]), n);
    }
    tab::remove_system_equiv();
}
