/*
 * Checks the printed valence report, its summary file and the cost functions on a cubic cell small
 * enough to work out by hand. prepare sets up species, pair tables and neighbour lists, and a test
 * then changes single fields of the atom list before it calls Calc_BVS or a cost function. Those
 * changes must come after prepare, which fills the same fields. Reports go through text unit 61,
 * which is read back before it is closed, and failures show in the shared ERR_BVS state.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/library/bond_valence/bond_valence_test_util.h"

using namespace lkrn_bond_valence;
using bv_test::Cubic_FeO;
using bv_test::lines_of;

namespace {

// Species, pair tables and neighbour lists of the cubic cell.
void prepare(Cubic_FeO &s) {
    init_err_bvs();
    Set_Species_From_Atoms(s.A);
    Set_Species_Tables_BVS(s.A);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    lkrn_geometry::init_err_geom();
    // The limit of 3.0 takes in the Fe-O bonds at 2.0 and also the O-O contacts at 2.828, which
    // the repulsion terms need.
    lkrn_geometry::Write_Dist_Angle_Restraints(3.0f, 0.0f, s.cell, s.group, s.atoms);
    ASSERT_FALSE(lkrn_geometry::ERR_Geom) << lkrn_geometry::ERR_Geom_Mess;
}

std::vector<std::string> sum_file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

bool has(const std::vector<std::string> &v, const std::string &l) {
    return std::find(v.begin(), v.end(), l) != v.end();
}

bool ends_with(const std::string &l, const std::string &tail) {
    // The length is tested first, because the unsigned difference would wrap round for a line
    // shorter than the tail.
    return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(BondValenceSums, CubicFeOReport) {
    bv_test::Temp_Folder tmp("sums");
    Cubic_FeO s;
    prepare(s);
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    Calc_BVS(s.A, 61, std::nullopt, std::nullopt, std::string_view("C"));
    EXPECT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    const auto L = lines_of(bv_test::unit_text(61));
    lkrn_runtime::close_unit(61);
    // Iron has six oxygens and each oxygen two irons, so the same bond of 0.521 is printed six
    // times and twice. The sums are 6 x 0.5213 = 3.128 and 2 x 0.5213 = 1.043.
    EXPECT_EQ(std::count(L.begin(), L.end(), " (Fe1 )-(O1  ) :  2.0000(   0)   0.521(  0)"), 6);
    EXPECT_EQ(std::count(L.begin(), L.end(), " (O1  )-(Fe1 ) :  2.0000(   0)   0.521(  0)"), 2);
    EXPECT_TRUE(has(L, std::string(41, ' ') + "Sums:    3.128(  0)"));
    EXPECT_TRUE(has(L, std::string(41, ' ') + "Sums:    1.043(  0)"));
    // Charge 3 over six bonds is 0.5 per bond, and 1.759 - 0.37 x ln(0.5) = 2.0155.
    EXPECT_TRUE(has(L, " Predicted distance:  2.0155        Single bond-valence S= 0.500"));
    const auto type = std::find_if(L.begin(), L.end(), [](const std::string &l) {
        return l.rfind(
                   "   Type  1: FE+3 with type  2: O-2  d0= 1.759    B0= 0.370   => Reference: ",
                   0) == 0;
    });
    ASSERT_NE(type, L.end());
    EXPECT_GT(type->size(), 80u);
    EXPECT_EQ(*(type + 1),
              "   Cation (Eff. radius): FE+3( 0.640)      Anion  (Eff. radius): O-2 ( 1.400)");
    std::vector<std::string> idx;
    for (const auto &l : L)
        if (l.rfind(" =>  ", 0) == 0)
            idx.push_back(l);
    ASSERT_EQ(idx.size(), 4u);
    // With one Fe and three O, the deviations are 0.128 and 0.957. Their mean over four atoms is
    // 0.75, printed as 75.00, and their root mean square is 0.8315, printed as 83.15.
    const char *tails[] = {"  68.30 /100", "  75.00 /100", "  36.97 %", "  83.15 /100"};
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(ends_with(idx[k], tails[k])) << idx[k];

    const auto S = sum_file_lines("C_sum.bvs");
    // Three heading lines, one row for each of the two atoms and the four index lines, which must
    // equal those of the report.
    ASSERT_EQ(S.size(), 9u);
    EXPECT_EQ(S[0], "  Subroutine Calc_BVS (LKRN, version: Dec-2026)");
    EXPECT_EQ(S[1], "  Title: Summary of Bond-Valence calculations for file: C.lkf");
    EXPECT_EQ(S[3], "    Fe1       6.00  2.0000(   0)         0.000       3.000       3.128(  0)");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(S[5 + k], idx[k]);
}

TEST(BondValenceSums, NonCoordinatedAtomAndZeroCell) {
    bv_test::Temp_Folder tmp("sums0");
    Cubic_FeO s;
    prepare(s);
    // Two radii of 0.1 and no tolerance reach only 0.2, far short of the bond at 2.0, so no
    // contact counts as a bond.
    s.A.Tolerance = 0.0f;
    s.A.Radius[0] = 0.1f;
    s.A.Radius[1] = 0.1f;
    // The indices are divided by this total, so a zero must be caught before it can print as NaN.
    s.A.Total_Atoms = 0.0f;
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    Calc_BVS(s.A, 61);
    const auto L = lines_of(bv_test::unit_text(61));
    lkrn_runtime::close_unit(61);
    EXPECT_TRUE(has(L, "  => Warning!! atom: Fe1                  is non-coordinated"));
    EXPECT_TRUE(has(L, "     Increase the tolerance factor for ionic radii"));
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, " The number of atoms in the cell is 0: normalized indices set to 0");
    for (const auto &l : L)
        EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    const auto S = sum_file_lines("summary.bvs");
    // Two lines fewer than in the full summary, which matches its two atom rows. Without a code
    // name the file is called summary.bvs.
    ASSERT_EQ(S.size(), 7u);
    EXPECT_EQ(S[1], "  Title: Summary of Bond-Valence calculations ");
}

TEST(BondValenceSums, SummaryFileThatCannotBeOpened) {
    bv_test::Temp_Folder tmp("sumsx");
    Cubic_FeO s;
    prepare(s);
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    Calc_BVS(s.A, 61, std::nullopt, std::nullopt, std::string_view("nodir/x"));
    lkrn_runtime::close_unit(61);
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, " The summary file nodir/x_sum.bvs cannot be opened");
}

TEST(BondValenceSums, SingleBond) {
    float s = 0, ss = 0;
    Bond_Valence_Value(1.759f, 0.37f, 2.0f, 0.01f, s, ss);
    EXPECT_NEAR(s, std::exp(-0.241 / 0.37), 1e-6);
    // The error of a bond valence is the valence times the distance error over b: 0.521 x 0.01 /
    // 0.37 = 0.0141.
    EXPECT_NEAR(ss, s * 0.01f / 0.37f, 1e-7);
}

TEST(BondValenceCosts, CubicFeO) {
    bv_test::Temp_Folder tmp("cost");
    Cubic_FeO s;
    prepare(s);
    float cost = 0, rep = 0;
    Cost_BVS(s.A, cost, &rep);
    EXPECT_NEAR(cost, 75.00f, 5e-3f);
    // Eight O-O contacts at a/sqrt(2), radius 1.40.
    const double d = 4.0 / std::sqrt(2.0);
    // The eight contacts are counted once for the listed oxygen, not again for its multiplicity.
    // The radii sum 2.8 is scaled by 0.8, which gives about 0.12 in all.
    EXPECT_NEAR(rep, 8 * std::pow(0.8 * 2.8 / d, 18), 1e-5);
    Cost_BVS(s.A, cost, nullptr, true);
    EXPECT_NEAR(cost, 83.15f, 5e-3f);
    // Cost_BVS stores the number of bonds it found in Free[2].
    EXPECT_FLOAT_EQ(s.A.Atom[0].Free[2], 6.0f);
    EXPECT_FLOAT_EQ(s.A.Atom[1].Free[2], 2.0f);

    // A 1 in Free[4] leaves the atom out of the cost. Only iron remains, 0.128 / 4 = 3.20 in
    // hundredths, and the -7 shows that Free[2] of a skipped atom is not written.
    s.A.Atom[1].Free[4] = 1.0f;
    s.A.Atom[1].Free[2] = -7.0f;
    Cost_BVS(s.A, cost);
    EXPECT_NEAR(cost, 3.20f, 5e-3f);
    EXPECT_FLOAT_EQ(s.A.Atom[1].Free[2], -7.0f);

    float coul = 0;
    Cost_BVS_CoulombRep(s.A, cost, coul);
    // Free[4] of the oxygen is still 1, yet the cost is back at 75.00, so this function does not
    // heed that mark.
    EXPECT_NEAR(cost, 75.00f, 5e-3f);
    // Each contact adds the charge product 4 over the distance and an unscaled repulsion term,
    // about 17.98 for all eight.
    EXPECT_NEAR(coul, 8 * (4.0 / d + std::pow(2.8 / d, 18)), 1e-4);

    s.A.Total_Atoms = 0.0f;
    Cost_BVS(s.A, cost);
    EXPECT_EQ(cost, 0.0f);
}

TEST(BondValenceSums, UserParametersReplaceTableValues) {
    bv_test::Temp_Folder tmp("sumsu");
    Cubic_FeO s;
    prepare(s);
    const std::vector<std::string> user = {"fe+3 O-2 1.8"};
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    // The user line is applied on top of the tables from prepare, so 1.8 replaces 1.759 for this
    // pair.
    Calc_BVS(s.A, 61, 1, std::span<const std::string>(user));
    EXPECT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    const auto L = lines_of(bv_test::unit_text(61));
    lkrn_runtime::close_unit(61);
    EXPECT_TRUE(has(L, "   (read from external conditions)"));
    // exp(-0.2 / 0.37)
    EXPECT_EQ(std::count(L.begin(), L.end(), " (Fe1 )-(O1  ) :  2.0000(   0)   0.582(  0)"), 6);

    const std::vector<std::string> bad = {"O-2 O-2 1.8"};
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    Calc_BVS(s.A, 61, 1, std::span<const std::string>(bad));
    lkrn_runtime::close_unit(61);
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, "One of the given cations is not found in the atom list");
}

TEST(BondValenceSums, AtomsWithoutSpeciesHaveNoBonds) {
    bv_test::Temp_Folder tmp("sumsn");
    Cubic_FeO s;
    prepare(s);
    // Species numbers start at 1, so 0 means none and must not be used to index the pair tables.
    // The iron loses its bonds too, since its only partners have no species.
    s.A.Atom[1].Ind[0] = 0; // as left by a species scan that stopped
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    Calc_BVS(s.A, 61);
    const auto L = lines_of(bv_test::unit_text(61));
    lkrn_runtime::close_unit(61);
    EXPECT_TRUE(has(L, "  => Warning!! atom: Fe1                  is non-coordinated"));
    EXPECT_TRUE(has(L, "  => Warning!! atom: O1                   is non-coordinated"));
    float cost = 0, coul = 0;
    Cost_BVS(s.A, cost);
    // Iron misses its whole charge of 3, spread over four atoms. The oxygen adds nothing, and its
    // O-O contacts give no repulsion either.
    EXPECT_NEAR(cost, 100.0f * 3.0f / 4.0f, 1e-4f);
    Cost_BVS_CoulombRep(s.A, cost, coul);
    EXPECT_EQ(coul, 0.0f);
}
