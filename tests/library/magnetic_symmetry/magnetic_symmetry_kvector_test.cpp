// The group of a propagation vector, its star and the equivalence of propagation vectors.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "tests/library/magnetic_symmetry/magnetic_test_support.h"
#include "tests/support/text_table.h"

namespace ms = lkrn_magnetic_symmetry;
namespace sym = lkrn_crystallographic_symmetry;
using ms::Vec3f;

namespace {

// Builds a space group from its symbol and fails the calling test if the symbol is not understood,
// so a later mismatch is not blamed on the k-vector code.
sym::Space_Group_Type group(const std::string &symbol) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(sym::ERR_Symm) << symbol << ": " << sym::ERR_Symm_Mess;
    return g;
}

// Gives the number of operators that the group of k and its star must share out between them: the
// reduced ones, doubled when Centre_Kind is other than 1. Lattice translations are left out, as
// they do not act on k.
int operators_examined(const sym::Space_Group_Type &g) {
    return g.Centre_Kind == 1 ? g.Num_Reduced_Ops : 2 * g.Num_Reduced_Ops;
}

// The structure every result must have: ngk x nk operators, arms pairwise inequivalent,
// every co-set entry carrying k into its arm.
void check_cosets(const ms::Kvector_Group_Type &gk, const Vec3f &k, const std::string &what) {
    // The lattice letter is a single char without a terminator, so the view is given its length of
    // 1.
    const std::string_view lat(&gk.G0.Lattice_Letter, 1);
    // The orbit rule: operators that keep k times the number of arms equals the operators
    // examined. Pnma with k = (0.3,0,0) gives 4 * 2 = 8.
    EXPECT_EQ(gk.ngk * gk.nk, operators_examined(gk.G0)) << what;
    for (int i = 0; i < gk.nk; ++i)
        for (int j = i + 1; j < gk.nk; ++j)
            EXPECT_FALSE(ms::Is_K_Equivalent(gk.stark[i], gk.stark[j], lat)) << what;
    // Starts at the second arm, because the first is k itself and its co-set row stays empty. A
    // row ends at its first 0, or after 48 entries when it is full.
    for (int i = 1; i < gk.nk; ++i)
        for (int r = 0; r < 48 && gk.co[i][r] != 0; ++r) {
            // Co-set entries are operator numbers counted from 1, hence the -1.
            const auto &R = gk.G0.SymOp[gk.co[i][r] - 1].Rot;
            Vec3f v{};
            // k is a row vector multiplied from the left, v = k R, because components in
            // reciprocal space transform by the columns of R. Using R k instead would give wrong
            // arms in non-orthogonal settings.
            for (int c = 0; c < 3; ++c)
                v[c] = k[0] * R(0, c) + k[1] * R(1, c) + k[2] * R(2, c);
            EXPECT_TRUE(ms::Is_K_Equivalent(v, gk.stark[i], lat)) << what;
        }
}

} // namespace

TEST(GroupOfK, LittleCoGroupsOfTextbookCases) {
    struct Case {
        const char *group;
        Vec3f k;
        int ngk, nk;
        bool minus;
    };
    // In P the vector (0.5,0,0) equals its negative, as they differ by (1,0,0). In I 4/m m m that
    // difference has an odd sum and is no reciprocal lattice vector, so minus is false. For F the
    // vectors (1,0,0) and (-1,0,0) differ by (2,0,0), which is all even and allowed.
    const Case cases[] = {
        {"P m -3 m", {0.5f, 0, 0}, 16, 3, true},       {"P m -3 m", {0.1f, 0, 0}, 8, 6, false},
        {"P m -3 m", {0.5f, 0.5f, 0.5f}, 48, 1, true}, {"I 4/m m m", {0.5f, 0, 0}, 4, 4, false},
        {"F m -3 m", {1, 0, 0}, 16, 3, true},          {"P n m a", {0.3f, 0, 0}, 4, 2, false},
        {"P m -3 m", {0, 0, 0}, 48, 1, true},
    };
    for (const auto &c : cases) {
        const auto g = group(c.group);
        ms::Kvector_Group_Type gk;
        ms::Set_Group_Of_K(c.k, g, gk);
        EXPECT_EQ(gk.ngk, c.ngk) << c.group;
        EXPECT_EQ(gk.nk, c.nk) << c.group;
        EXPECT_EQ(gk.k_equiv_minusk, c.minus) << c.group;
        EXPECT_EQ(gk.p[0], 1);
        EXPECT_EQ(gk.p[191], 1);
        // 0 ends the row at once: the operators that keep k are listed in p, not in the co-set
        // table.
        EXPECT_EQ(gk.co[0][0], 0);
        check_cosets(gk, c.k, c.group);
        // a second call gives the same table
        ms::Kvector_Group_Type again;
        // A fresh record is filled, so a difference would mean that the routine carries something
        // over from the call before.
        ms::Set_Group_Of_K(c.k, g, again);
        EXPECT_EQ(again.co, gk.co) << c.group;
    }
}

// Compares the order of the group of k with counts computed independently, over a grid of vectors
// for each setting in the table.
TEST(GroupOfK, EverySettingAgainstGemmi) {
    // Six values for each component give 6 * 6 * 6 = 216 vectors, mixing special points with
    // general ones such as 0.23.
    const float values[] = {0.0f, 0.5f, 1.0f / 3.0f, 0.25f, 0.1f, 0.23f};
    // Of the fields, row[1] is the Hall symbol, row[2] the lattice letter and row[3] the expected
    // counts separated by blanks.
    const auto rows = test_support::read_text_table("magnetic_symmetry/group_of_k_gemmi.txt", '|');
    ASSERT_GT(rows.size(), 600u);
    for (const auto &row : rows) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(row[1], g, nullptr, std::nullopt, "HAL");
        ASSERT_FALSE(sym::ERR_Symm) << row[1];
        // Confirms that both sides describe the same centring before the counts are compared,
        // since equivalence of k depends on it.
        ASSERT_EQ(std::string(1, g.Lattice_Letter), row[2]) << row[1];
        std::stringstream counts(row[3]);
        int n = 0;
        // The nesting is part of the data format: the counts are consumed one after another with
        // the third component running fastest, so changing the loop order would pair them with the
        // wrong vectors.
        for (float k1 : values)
            for (float k2 : values)
                for (float k3 : values) {
                    // If a row runs out of counts this stays 0, which cannot match, because the
                    // identity keeps k and ngk is at least 1.
                    int expected = 0;
                    counts >> expected;
                    const Vec3f k{k1, k2, k3};
                    ms::Kvector_Group_Type gk;
                    ms::Set_Group_Of_K(k, g, gk);
                    ASSERT_EQ(gk.ngk, expected) << row[1] << " k " << k1 << " " << k2 << " " << k3;
                    ASSERT_EQ(gk.ngk * gk.nk, operators_examined(g)) << row[1];
                    ++n;
                }
        ASSERT_EQ(n, 216);
    }
}

// Two vectors are equivalent when their difference is a reciprocal lattice vector, which means
// integers that also obey the extinction rule of the centring.
TEST(GroupOfK, EquivalenceRules) {
    struct Case {
        Vec3f k1, k2;
        const char *lattice;
        bool equivalent;
    };
    // The difference must satisfy: integers for P, h+k even for C, k+l even for A, h+l even for B,
    // an even sum for I, equal parity for F, and -h+k+l divisible by 3 for R. So for R (-1,1,1)
    // gives 3 and passes while (1,1,1) gives 1 and fails. An unknown letter is refused even for
    // equal vectors.
    const Case cases[] = {
        {{0.5f, 0, 0}, {-0.5f, 0, 0}, "P", true},
        {{0.5f, 0, 0}, {-0.5f, 0, 0}, "I", false},
        {{0.5f, 0, 0}, {-0.5f, 0, 0}, "C", false},
        {{0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, "C", true},
        {{0, 0.5f, 0.5f}, {0, -0.5f, -0.5f}, "A", true},
        {{0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, "b", true},
        {{1, 1, 1}, {0, 0, 0}, "F", true},
        {{1, 1, 0}, {0, 0, 0}, "F", false},
        {{1, 1, 1}, {0, 0, 0}, "R", false},
        {{-1, 1, 0}, {0, 0, 0}, "R", false},
        {{-1, 1, 1}, {0, 0, 0}, "R", true},
        {{0, 0, 1}, {0, 0, 0}, "R", false},
        {{1, 2, 2}, {0, 0, 0}, "R", true},
        {{0.1f, 0, 0}, {0, 0, 0}, "P", false},
        {{1.000001f, 0, 0}, {0, 0, 0}, "P", true},
        {{0, 0, 0}, {0, 0, 0}, "X", false},
        // Differences past int (3e9 and 3e9 + 256 are even, 2^31 + 3 x 2^8 is 2 modulo 3).
        {{3.0e9f, 0, 0}, {0, 0, 0}, "C", true},
        {{3.0e9f, 3.0e9f + 256.0f, 0}, {0, 0, 0}, "I", true},
        {{0, 2147484416.0f, 0}, {0, 0, 0}, "R", false},
        {{0, 2147484416.0f, 1}, {0, 0, 0}, "R", true},
        {{1.0e30f, -1.0e30f, 1.0e30f}, {0, 0, 0}, "F", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ms::Is_K_Equivalent(c.k1, c.k2, c.lattice), c.equivalent)
            << c.lattice << " " << c.k1[0] << " " << c.k1[1] << " " << c.k1[2];
    EXPECT_FALSE(ms::Is_Minus_K_Equivalent({0.5f, 0, 0}, "I"));
    EXPECT_TRUE(ms::Is_Minus_K_Equivalent({0.5f, 0, 0}, "P"));
    // 2k = (2/3,2/3,0) is not made of integers, so it fails before the rule for R matters.
    EXPECT_FALSE(ms::Is_Minus_K_Equivalent({1.0f / 3, 1.0f / 3, 0}, "R"));
}

TEST(GroupOfK, ImagesAndMinusK) {
    const auto g = group("P 2 2 2");
    ms::Kvector_Group_Type gk;
    const Vec3f k{0.5f, 0.3f, 0};
    ms::Set_Group_Of_K(k, g, gk);
    EXPECT_FALSE(gk.k_equiv_minusk);
    EXPECT_TRUE(ms::Is_K_Image(k, k, gk));
    // The two-fold along x does turn k into this vector, but it moves k by (0,0.6,0) and so is not
    // in the group of k; that operator therefore cannot supply the image.
    EXPECT_FALSE(ms::Is_K_Image(k, {0.5f, -0.3f, 0}, gk, true)); // -k not equivalent
    const Vec3f k2{0.5f, 0, 0};
    // Reuses the record, so the flag checked next has to be recomputed for the new vector.
    ms::Set_Group_Of_K(k2, g, gk);
    EXPECT_TRUE(gk.k_equiv_minusk);
    EXPECT_TRUE(ms::Is_K_Image(k2, {-0.5f, 0, 0}, gk)); // 2-fold along z
    // Deviations of 0.0001 and 0.0003 are already outside the tolerance, which sets an upper limit
    // on how loose the comparison may become.
    EXPECT_FALSE(ms::Is_K_Image(k2, {0.5f, 0.0001f, 0.0003f}, gk));
}

// Builds a space group from the operators that keep k and compares the two operator lists as sets,
// because the new group may order them differently.
TEST(GroupOfK, SpaceGroupOfKHoldsEveryOperatorOfGk) {
    const auto g = group("P n m a");
    ms::Kvector_Group_Type gk;
    ms::Set_Group_Of_K({0.3f, 0, 0}, g, gk);
    ASSERT_EQ(gk.ngk, 4);
    std::set<std::string> expected;
    // p holds operator numbers counted from 1, while SymopSymb is indexed from 0.
    for (int i = 0; i < gk.ngk; ++i)
        expected.insert(g.SymopSymb[gk.p[i] - 1]);
    sym::Space_Group_Type sg;
    ms::Set_SpaceGroup_Of_K(gk, sg);
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(sg.Multiplicity, 4);
    std::set<std::string> got;
    for (int i = 0; i < sg.Multiplicity; ++i) {
        sym::Rot3 r{};
        Vec3f t{};
        // Each text is parsed and written again, here and for the expected set, so that different
        // spellings of one operator do not count as a difference.
        sym::read_xsym(sg.SymopSymb[i], 1, r, &t);
        got.insert(sym::get_symsymbi(r, t));
    }
    std::set<std::string> want;
    for (const auto &s : expected) {
        sym::Rot3 r{};
        Vec3f t{};
        sym::read_xsym(s, 1, r, &t);
        want.insert(sym::get_symsymbi(r, t));
    }
    EXPECT_EQ(got, want);

    // the lattice centring is carried over
    ms::Set_Group_Of_K({0, 0, 0.5f}, group("I 4/m m m"), gk);
    ms::Set_SpaceGroup_Of_K(gk, sg);
    EXPECT_EQ(sg.Lattice_Letter, 'I');
    EXPECT_EQ(sg.Multiplicity, 16); // 8 rotations keep k, -k is not equivalent
}

TEST(GroupOfK, Listing) {
    const auto g = group("P n m a");
    ms::Kvector_Group_Type gk;
    // 2k = (1,0,0) is a reciprocal vector of the primitive lattice, so k equals -k, all 8
    // operators keep it and the star has a single arm.
    ms::Set_Group_Of_K({0.5f, 0, 0}, g, gk);
    const auto lines =
        magnetic_test::capture([&] { ms::Write_Group_Of_K(gk, magnetic_test::Unit); });
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "      PROPAGATION VECTOR GROUP INFORMATION");
    EXPECT_EQ(lines[2], "      ====================================");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], " => The input propagation vector is: K=(  0.5000  0.0000  0.0000 )");
    EXPECT_EQ(lines[5], " => K .. IS .. equivalent to -K ");
    EXPECT_EQ(lines[8], " => The star of K is formed by the following   1 vectors:");
    EXPECT_EQ(lines[11], "  Eqv. -K: k_1  = (  0.5000  0.0000  0.0000 )    Op: (  1) x,y,z");
    // The list of operators of the group closes the listing, and its last entry is number 8
    // because the whole group keeps k.
    EXPECT_EQ(lines.back(), "      8 SYMM(  8) = " + g.SymopSymb[7]);

    // acentric group, k not equivalent to -k: the closing advice
    ms::Set_Group_Of_K({0.3f, 0.1f, 0}, group("P 2 2 2"), gk);
    const auto more =
        magnetic_test::capture([&] { ms::Write_Group_Of_K(gk, magnetic_test::Unit); });
    EXPECT_EQ(more[5], " => K .. IS NOT .. equivalent to -K ");
    // The advice is found from the end, as the number of lines before it depends on the group.
    EXPECT_EQ(more[more.size() - 2], "    to be real values.   ");
    // co-set rows: the operator text as wide as the longest of the group, then k.R
    ms::Set_Group_Of_K({0.3f, 0, 0}, g, gk);
    const auto rows =
        magnetic_test::capture([&] { ms::Write_Group_Of_K(gk, magnetic_test::Unit); });
    ASSERT_GT(rows.size(), 13u);
    EXPECT_EQ(rows[12], "                                                 Op: (  2) "
                        "x+1/2,-y+1/2,-z+1/2  -> (   0.3000  0.0000  0.0000 )");
    // The shorter text is padded on the left to the width of the longest one, so the arrows line
    // up. Neither operator changes the sign of x, hence the unchanged vector in both rows.
    EXPECT_EQ(rows[13], "                                                 Op: (  7)          "
                        "x,-y+1/2,z  -> (   0.3000  0.0000  0.0000 )");
}

// A general vector is kept by the identity alone, which leaves no other operator to generate the
// space group from; the result must still be a valid group with one operator.
TEST(GroupOfK, SpaceGroupOfKWithTheIdentityAlone) {
    ms::Kvector_Group_Type gk;
    ms::Set_Group_Of_K({0.1f, 0.2f, 0.3f}, group("P 2 2 2"), gk);
    ASSERT_EQ(gk.ngk, 1);
    sym::Space_Group_Type sg;
    ms::Set_SpaceGroup_Of_K(gk, sg);
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(sg.Multiplicity, 1);
}
