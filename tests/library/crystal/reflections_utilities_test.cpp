// Tests of the reflections module: asymmetric units, relations, conditions, generation, lists and
// magnetic reflections.
#include "library/crystal/reflections_utilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "library/crystal/reflections_utilities_detail.h"
#include "tests/support/atoms_refl_test_util.h"
#include "tests/support/param_names.h"

namespace {

namespace ru = lkrn_reflections_utilities;
using ar_test::capture;
using ar_test::cell;
using ar_test::group;
using ru::Hkl_Reflection_Type;
using ru::Vec3;
using ru::Vec3i;

// ------------------------------------------------------ cctbx reference sets

struct Reference {
    // Passed to group() to build the space group, so the fixture and the tested code start from
    // the same symbol.
    std::string hall;
    std::array<float, 6> cellp{};
    // Upper limit of sin(theta)/lambda for the generated list. The tests use it directly or as the
    // smallest d-spacing, 1 / (2 smax).
    float smax = 0;
    std::vector<std::tuple<Vec3i, int, double>> generated; // h, multiplicity, d
    std::vector<std::tuple<Vec3i, bool, int, int>> small;  // h, absent, mult Friedel, anomalous
};

// Layout of a fixture: the symbol, a line with six cell parameters and smax, a count followed by
// that many generated reflections, then a second count followed by that many small reflections.
// The index i moves through the lines in this order, so the reads cannot be rearranged.
Reference read_reference(const std::string &name) {
    const auto lines = ar_test::fixture_lines("reflections/" + name + ".txt");
    Reference r;
    std::size_t i = 0;
    r.hall = lines[i++];
    {
        std::istringstream s(lines[i++]);
        for (float &v : r.cellp)
            s >> v;
        s >> r.smax;
    }
    const int n = std::stoi(lines[i++]);
    for (int j = 0; j < n; ++j) {
        std::istringstream s(lines[i++]);
        Vec3i h;
        int m;
        double d;
        s >> h[0] >> h[1] >> h[2] >> m >> d;
        r.generated.emplace_back(h, m, d);
    }
    const int m = std::stoi(lines[i++]);
    for (int j = 0; j < m; ++j) {
        std::istringstream s(lines[i++]);
        Vec3i h;
        int a, mf, ma;
        s >> h[0] >> h[1] >> h[2] >> a >> mf >> ma;
        // The absence flag is a number in the file and becomes a bool here.
        r.small.emplace_back(h, a != 0, mf, ma);
    }
    return r;
}

// The parameter is the name of a fixture under reflections/, without its extension.
class CctbxReference : public ::testing::TestWithParam<const char *> {};

TEST_P(CctbxReference, PowderListMatchesInLoopOrder) {
    const Reference ref = read_reference(GetParam());
    const auto g = group(ref.hall, true);
    const auto c =
        cell(ref.cellp[0], ref.cellp[1], ref.cellp[2], ref.cellp[3], ref.cellp[4], ref.cellp[5]);
    ru::init_err_refl();
    std::vector<Hkl_Reflection_Type> out(4000);
    // Starting from -1 makes a call that leaves n untouched fail the count check below, which also
    // bounds the loop.
    int n = -1;
    ru::hkl_gen(c, g, true, 0.0f, ref.smax, n, out);
    EXPECT_FALSE(ru::ERR_Refl);
    ASSERT_EQ(n, static_cast<int>(ref.generated.size()));
    for (int i = 0; i < n; ++i) {
        const auto &[h, m, d] = ref.generated[static_cast<std::size_t>(i)];
        const auto &r = out[static_cast<std::size_t>(i)];
        // Entries are compared by position, so this test fixes the loop order of hkl_gen as well
        // as the set it yields.
        EXPECT_EQ(r.H, h) << "entry " << i + 1;
        EXPECT_EQ(r.Mult, m) << h[0] << h[1] << h[2];
        // S is sin(theta)/lambda = 1 / (2 d), hence d = 1 / (2 S).
        EXPECT_NEAR(1.0 / (2.0 * r.S), d, 2e-5 * d);
        // A generated reflection must be its own representative; otherwise the generator and
        // asu_hkl would disagree on the asymmetric unit.
        EXPECT_EQ(ru::asu_hkl(r.H, g), r.H);
    }
}

TEST_P(CctbxReference, UniqueListIsTheSameSetSortedBySinThetaOverLambda) {
    const Reference ref = read_reference(GetParam());
    const auto g = group(ref.hall, true);
    const auto c =
        cell(ref.cellp[0], ref.cellp[1], ref.cellp[2], ref.cellp[3], ref.cellp[4], ref.cellp[5]);
    std::vector<Hkl_Reflection_Type> out(4000);
    int n = -1;
    // Limits as d-spacings, given in the reverse order.
    ru::hkl_uni_reflect(c, g, true, 100.0f, 1.0f / (2.0f * ref.smax), "R", n, out);
    ASSERT_EQ(n, static_cast<int>(ref.generated.size()));
    // Sorting by S leaves the order of reflections with equal S open, so the lists are compared as
    // sets. The multiplicity is part of the key, and with the equal counts a duplicate would leave
    // the set got too small.
    std::set<std::array<int, 4>> want, got;
    for (const auto &[h, m, d] : ref.generated)
        want.insert({h[0], h[1], h[2], m});
    for (int i = 0; i < n; ++i) {
        const auto &r = out[static_cast<std::size_t>(i)];
        got.insert({r.H[0], r.H[1], r.H[2], r.Mult});
        if (i > 0) {
            // Not strictly increasing: different reflections such as (3 3 3) and (5 1 1) of a
            // cubic cell share the same S.
            EXPECT_LE(out[static_cast<std::size_t>(i - 1)].S, r.S);
        }
    }
    EXPECT_EQ(got, want);
}

TEST_P(CctbxReference, AbsencesAndMultiplicitiesOfSmallReflections) {
    const Reference ref = read_reference(GetParam());
    const auto g = group(ref.hall, true);
    // Each small reflection carries two multiplicities: mf counts h and -h as equivalent, ma does
    // not. They differ where the group has no operation that turns h into -h.
    for (const auto &[h, absent, mf, ma] : ref.small) {
        EXPECT_EQ(ru::hkl_absenti(h, g), absent) << h[0] << " " << h[1] << " " << h[2];
        EXPECT_EQ(ru::hkl_multi(h, g, true), mf) << h[0] << " " << h[1] << " " << h[2];
        EXPECT_EQ(ru::hkl_multi(h, g, false), ma) << h[0] << " " << h[1] << " " << h[2];
        // The versions for real indices must agree with the integer ones when they are given whole
        // numbers.
        const Vec3 hr{float(h[0]), float(h[1]), float(h[2])};
        EXPECT_EQ(ru::hkl_absentr(hr, g), absent);
        EXPECT_EQ(ru::hkl_multr(hr, g, true), mf);
        // The representative that get_hequiv_asu finds is an accepted equivalent.
        const Vec3i a = ru::get_hequiv_asu(h, g);
        EXPECT_EQ(ru::asu_hkl(a, g), a);
        // The last argument admits Friedel mates. It is needed because the representative may be
        // equivalent to -h only.
        EXPECT_TRUE(ru::hkl_equivi(h, a, g, true));
    }
}

// Each name is both a fixture file and a test name. GoogleTest allows no hyphen in a parameter
// name, so names such as "Fm-3m" need the name generator given last.
INSTANTIATE_TEST_SUITE_P(Groups, CctbxReference,
                         ::testing::Values("P21c", "Fm-3m", "I41amd", "R-3c_hex", "R-3c_rho",
                                           "P63mmc", "Ia-3d", "P1", "P-3", "R-3_rho", "P-31m",
                                           "P6m", "P4m", "Pm-3", "P21", "Pmmm", "P1_thin",
                                           "P21c_thin"),
                         lkrn_test_support::Param_Name());

// ---------------------------------------------------- asymmetric-unit tests

TEST(AsymmetricUnit, ClassTestsOnWorkedReflections) {
    // A result of (0 0 0) means that the triple has no representative: neither it nor its opposite
    // lies in the asymmetric unit of the class.
    struct Case {
        const char *cls;
        Vec3i h, want;
    };
    // For "-1" the last non-zero choice decides the sign: (1 2 -3) turns over because l is
    // negative, (-1 2 0) because l is 0 and h negative, (0 -1 0) because just k is left. For
    // "mmm", (1 -2 3) fails as its opposite (-1 2 -3) has negative indices too.
    const Case cases[] = {
        {"-1", {0, 0, 0}, {0, 0, 0}},    {"-1", {0, -1, 0}, {0, 1, 0}},
        {"-1", {1, 2, 0}, {1, 2, 0}},    {"-1", {-1, 2, 0}, {1, -2, 0}},
        {"-1", {1, 2, -3}, {-1, -2, 3}}, {"mmm", {-1, -2, -3}, {1, 2, 3}},
        {"mmm", {1, -2, 3}, {0, 0, 0}},  {"b", {-1, 2, 0}, {0, 0, 0}},
        {"b", {1, 2, 0}, {1, 2, 0}},     {"b", {-1, 2, 3}, {-1, 2, 3}},
        {"b", {1, -2, 3}, {0, 0, 0}},    {"a", {1, -2, 0}, {0, 0, 0}},
        {"a", {1, 2, 0}, {1, 2, 0}},     {"a", {0, -2, 1}, {0, -2, 1}},
        {"a", {0, 2, -1}, {0, -2, 1}},   {"4/m", {1, 0, 0}, {0, 0, 0}},
        {"4/m", {0, 1, 0}, {0, 1, 0}},   {"4/MMM", {1, 2, 0}, {0, 0, 0}},
        {"4/mmm", {2, 1, 0}, {2, 1, 0}}, {"m-3", {2, 1, 1}, {2, 1, 1}},
        {"m-3", {1, 2, 1}, {0, 0, 0}},   {"m-3m", {3, 2, 1}, {3, 2, 1}},
        {"m-3m", {3, 1, 2}, {0, 0, 0}},  {"-3m1", {1, 0, 0}, {0, 0, 0}},
        {"-3m", {2, 2, -1}, {2, 2, -1}}, {"-3m", {2, 2, 1}, {2, 2, 1}},
        {"6/mmm", {0, 0, 0}, {0, 0, 0}}, {"m-3m", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        const std::string s = c.cls;
        Vec3i r;
        // The order of these tests matters. "-1" must be taken before the trigonal classes, which
        // end up in the last branch, and "mmm" before the check for a leading m, which would send
        // it to the cubic function.
        if (s == "-1")
            r = ru::asu_hkl_triclinic(c.h);
        else if (s == "a" || s == "b")
            r = ru::asu_hkl_monoclinic(c.h, s);
        else if (s == "mmm")
            r = ru::asu_hkl_orthorhombic(c.h);
        else if (s[0] == '4')
            r = ru::asu_hkl_tetragonal(c.h, s);
        else if (s[0] == 'm')
            r = ru::asu_hkl_cubic(c.h, s);
        else if (s[0] == '6')
            r = ru::asu_hkl_hexagonal(c.h, s);
        else
            r = ru::asu_hkl_trigonal(c.h, s);
        EXPECT_EQ(r, c.want) << c.cls << " " << c.h[0] << c.h[1] << c.h[2];
    }
    EXPECT_EQ(ru::asu_hkl_monoclinic({1, 2, 0}), (Vec3i{1, 2, 0}));
    // An unknown axis letter gives no representative, even for a triple that the default axis
    // accepts in the line above.
    EXPECT_EQ(ru::asu_hkl_monoclinic({1, 2, 0}, "x"), (Vec3i{}));
    // An index whose opposite is no int, as a damaged file gives it: without a representative
    // when it would be turned over, kept when it need not be, and no overflow on the way.
    EXPECT_EQ(ru::asu_hkl_triclinic({1, 1, INT_MIN}), (Vec3i{}));
    // l is positive here, so the triple is kept as it stands and INT_MIN never has to be negated.
    // Its opposite, 2147483648, is one more than the largest int.
    EXPECT_EQ(ru::asu_hkl_triclinic({INT_MIN, 1, 1}), (Vec3i{INT_MIN, 1, 1}));
    EXPECT_EQ(ru::asu_hkl_orthorhombic({-1, INT_MIN, 2}), (Vec3i{}));
    EXPECT_EQ(ru::asu_hkl_monoclinic({0, 0, INT_MIN}), (Vec3i{}));
    EXPECT_EQ(ru::asu_hkl_cubic({INT_MIN, INT_MIN, INT_MIN}, "m-3m"), (Vec3i{}));
}

TEST(AsymmetricUnit, GroupsOutsideTheTablesChooseByLaueSymbol) {
    auto g = group("P 2/m");
    // Number 0 marks a group outside the tables. The unit is then chosen from Laue_Class alone.
    g.Number = 0;
    g.Setting_Choice = "c";
    EXPECT_EQ(ru::asu_hkl({-1, 2, 3}, g), (Vec3i{-1, 2, 3})); // axis b whatever the setting
    g.Laue_Class = "-31m";
    EXPECT_EQ(ru::asu_hkl({1, 1, 1}, g), (Vec3i{}));
    // Without operators there is nothing to search for equivalents, and get_hequiv_asu hands the
    // reflection back unchanged.
    g.SymOp.clear();
    g.Num_Reduced_Ops = 0;
    EXPECT_EQ(ru::get_hequiv_asu({-1, -2, -3}, g), (Vec3i{-1, -2, -3}));
}

TEST(AsymmetricUnit, MonoclinicUniqueAxisFromTheSetting) {
    auto g = group("P 2/m");
    // Here Number keeps its value from the tables, so the setting text counts. The axis letter has
    // to be found behind the sign and in front of the digit.
    g.Setting_Choice = "-a1";
    EXPECT_EQ(ru::asu_hkl({1, -2, 0}, g), (Vec3i{}));
    g.Setting_Choice = "c";
    // The rule for axis b, k >= 0 and l >= 0, would admit (-1 0 2). The zero result thus shows
    // that axis c is in use, where h may not be negative for this triple.
    EXPECT_EQ(ru::asu_hkl({-1, 0, 2}, g), (Vec3i{}));
    EXPECT_EQ(ru::asu_hkl({1, 0, 2}, g), (Vec3i{1, 0, 2}));
}

// ------------------------------------------------------- relations

TEST(Relations, RealEqualityHoldsWithinTwoTenThousandthsInSinglePrecision) {
    EXPECT_TRUE(ru::hkl_equalr({1, 0, 0}, {1.0001f, 0, 0}));
    EXPECT_FALSE(ru::hkl_equalr({1, 0, 0}, {1.0003f, 0, 0}));
    // In single precision 1.0002f is 1 + 1678 * 2^-23, a difference of about 2.00033e-4, which is
    // just over the limit of 2e-4. The comparison would look like a tie in decimal numbers but is
    // not one.
    EXPECT_FALSE(ru::hkl_equalr({1, 0, 0}, {1.0002f, 0, 0}));
    EXPECT_TRUE(ru::hkl_equali({1, 2, 3}, {1, 2, 3}));
    EXPECT_FALSE(ru::hkl_equali({1, 2, 3}, {1, 2, -3}));
}

TEST(Relations, MonoclinicMultiplicitiesAndEquivalentList) {
    const auto p2 = group("P 1 2 1");
    // The twofold axis along b takes (1 0 1) to (-1 0 -1), which is already its Friedel mate, so
    // counting mates adds nothing. For (1 1 1) the axis gives (-1 1 -1), and the mates raise the
    // count from 2 to 4.
    EXPECT_EQ(ru::hkl_multi({1, 0, 1}, p2, false), 2);
    EXPECT_EQ(ru::hkl_multi({1, 0, 1}, p2, true), 2);
    EXPECT_EQ(ru::hkl_multi({1, 1, 1}, p2, false), 2);
    EXPECT_EQ(ru::hkl_multi({1, 1, 1}, p2, true), 4);
    EXPECT_FALSE(ru::hkl_equivi({1, 1, 1}, {-1, -1, -1}, p2));
    EXPECT_TRUE(ru::hkl_equivi({1, 1, 1}, {-1, -1, -1}, p2, true));
    EXPECT_TRUE(ru::hkl_equivi({1, 1, 1}, {1, 1, 1}, p2));
    const auto p2m = group("P 1 2/m 1");
    // 2/m contains the inversion, so both mates are counted even when Friedel's law is not asked
    // for.
    EXPECT_EQ(ru::hkl_multi({1, 0, 1}, p2m, false), 2);
    EXPECT_EQ(ru::hkl_multi({1, 1, 1}, p2m, false), 4);
    EXPECT_EQ(ru::hkl_multi({0, 1, 0}, p2m, false), 2);
    // Filled with a value that cannot be a result, so an entry left unset would show.
    std::vector<Vec3i> list(4, Vec3i{9, 9, 9});
    int mul = 0;
    ru::hkl_equiv_listi({1, 1, 1}, p2m, false, mul, list);
    EXPECT_EQ(mul, 4);
    // The order follows the operators: identity, twofold axis, inversion, mirror plane. The list
    // is compared exactly, so the order counts.
    EXPECT_EQ(list, (std::vector<Vec3i>{{1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, 1}}));
    std::vector<Vec3> listr(4);
    ru::hkl_equiv_listr({1, 1, 1}, p2m, false, mul, listr);
    EXPECT_EQ(mul, 4);
    EXPECT_FLOAT_EQ(listr[1][0], -1.0f);
}

TEST(Relations, AbsencesFromCentringAndScrewTranslations) {
    const auto c2 = group("C 1 2 1");
    // The C centring (1/2 1/2 0) gives a phase of h/2 + k/2. This is 1/2 for (1 0 0), which is
    // extinct, and 1 for (1 1 0).
    EXPECT_TRUE(ru::hkl_absenti({1, 0, 0}, c2));
    EXPECT_FALSE(ru::hkl_absenti({1, 1, 0}, c2));
    const auto p21 = group("P 1 21 1");
    // The screw axis leaves (0 k 0) in place and shifts its phase by k/2, so odd k is extinct. (1
    // 1 0) is moved to (-1 1 0), so the translation puts no condition on it.
    EXPECT_TRUE(ru::hkl_absenti({0, 1, 0}, p21));
    EXPECT_FALSE(ru::hkl_absenti({0, 2, 0}, p21));
    EXPECT_FALSE(ru::hkl_absenti({1, 1, 0}, p21));
}

TEST(Relations, LatticeAbsenceTestsEveryCentringVector) {
    const std::vector<Vec3> I = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    EXPECT_TRUE(ru::hkl_lat_absent({1, 0, 0}, I, 2));
    EXPECT_FALSE(ru::hkl_lat_absent({1, 1, 0}, I, 2));
    // The last argument is how many vectors to use. With 1 just the zero vector is tested, and
    // nothing can be extinct.
    EXPECT_FALSE(ru::hkl_lat_absent({1, 0, 0}, I, 1));
    const std::vector<Vec3> F = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}};
    // (0 1 1) passes the first translation and is extinguished by the second and third.
    EXPECT_TRUE(ru::hkl_lat_absent({0, 1, 1}, F, 4));
    EXPECT_TRUE(ru::hkl_lat_absent({1, 0, 0}, F, 4));
    EXPECT_FALSE(ru::hkl_lat_absent({1, 1, 1}, F, 4));
    EXPECT_FALSE(ru::hkl_lat_absent({2, 0, 0}, F, 4));
    // (1 0 0) gives 2/3 and is extinct, (1 1 0) gives 1 for both vectors and (0 0 3) gives 1 and
    // 2. Thirds have no exact float value, so the test for a whole number needs a tolerance.
    const std::vector<Vec3> R = {
        {0, 0, 0}, {2.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 2.0f / 3, 2.0f / 3}};
    EXPECT_TRUE(ru::hkl_lat_absent({1, 0, 0}, R, 3));
    EXPECT_FALSE(ru::hkl_lat_absent({1, 1, 0}, R, 3));
    EXPECT_FALSE(ru::hkl_lat_absent({0, 0, 3}, R, 3));
}

TEST(Relations, PhaseShiftedEquivalent) {
    ru::Symmetry_Operator_Type id;
    id.Rot = lkrn_vec3::Mat3i::identity();
    Vec3i k;
    float ph = -1;
    // The identity without a translation must return the indices and the phase as they were,
    // including values close to 360.
    for (float phi : {0.0f, 45.5f, 359.0f}) {
        ru::hkl_rpi({1, 2, 3}, phi, id, k, ph);
        EXPECT_EQ(k, (Vec3i{1, 2, 3}));
        EXPECT_FLOAT_EQ(ph, phi);
    }
    ru::Symmetry_Operator_Type t = id;
    // The numbers fit phi - 360 h.t + 360, reduced by 360. For (1 0 0) that is 0 - 180 + 360 =
    // 180; with phi = 90 it is 270, as the version for real indices gives below.
    t.Tr = {0.5f, 0, 0};
    ru::hkl_rpi({1, 0, 0}, 0.0f, t, k, ph);
    EXPECT_FLOAT_EQ(ph, 180.0f);
    // The truncated remainder keeps the sign of a dividend that went negative.
    ru::hkl_rpi({25, 0, 0}, 0.0f, t, k, ph);
    EXPECT_FLOAT_EQ(ph, -180.0f);
    Vec3 kr;
    ru::hkl_rpr({1, 0, 0}, 90.0f, t, kr, ph);
    EXPECT_FLOAT_EQ(ph, 270.0f);
}

TEST(Relations, SinThetaOverLambdaUnitVectorsAndEstimatedCounts) {
    const auto c = cell(4, 4, 4);
    // S = |h| / (2 a), so (1 0 0) with a = 4 gives 1/8, and (1 1 0) gives sqrt(2) / 8.
    EXPECT_FLOAT_EQ(ru::hs_i({1, 0, 0}, c), 0.125f);
    // Indices whose squares pass the range of int: |h| / (2 a) all the same.
    EXPECT_FLOAT_EQ(ru::hs_i({-999999, 0, 0}, c), 999999.0f / 8.0f);
    EXPECT_FLOAT_EQ(ru::hs_i({0, 0, 2147483647}, c), 2147483647.0f / 8.0f);
    EXPECT_FLOAT_EQ(ru::hs_r({1, 1, 0}, c), 0.125f * std::sqrt(2.0f));
    // In a hexagonal cell c* is parallel to z and a* perpendicular to it. The first vector must
    // therefore point along z, and the second have unit length with no z component.
    const auto hx = cell(3, 3, 5, 90, 90, 120);
    const Vec3 u = ru::unit_cart_hkli({0, 0, 1}, hx);
    EXPECT_NEAR(u[2], 1.0f, 1e-6f);
    const Vec3 v = ru::unit_cart_hklr({1, 0, 0}, hx);
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-6f);
    EXPECT_NEAR(v[2], 0.0f, 1e-6f);
    // The numbers fit the volume of the reciprocal sphere times the cell volume plus five per
    // cent: 4.18879 * (2 * 0.5)^3 * 100 * 1.05 = 439.8, cut to 439. A multiplicity m gives 2 * 439
    // / m, so 4 gives 219, and 0 is treated like 1 and gives 878.
    EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f), 439);
    EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f, std::nullopt, 4), 219);
    EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f, 0.0f, 0), 878);
    // Past int the count is the largest int, with and without the multiplicity.
    EXPECT_EQ(ru::get_maxnumref(4.7e4f, 347.0f), std::numeric_limits<int>::max());
    EXPECT_EQ(ru::get_maxnumref(4.7e4f, 347.0f, std::nullopt, 48), std::numeric_limits<int>::max());
    // A NaN converted to int is undefined behaviour, so it has to be caught before the conversion
    // and yields 0.
    EXPECT_EQ(ru::get_maxnumref(std::nanf(""), 100.0f), 0);
}

// ---------------------------------------------------------- generation

TEST(Generation, PowderListInPm3mKeepsTheAsymmetricUnitMembers) {
    const auto g = group("P m -3 m");
    const auto c = cell(4, 4, 4);
    std::vector<Hkl_Reflection_Type> out(200);
    int n = 0;
    // The limits are given with the larger one first and hkl_gen accepts that. With a = 4, S =
    // sqrt(N) / 8 for N = h^2 + k^2 + l^2, so S <= 0.5 means N <= 16, and (3 2 1) with N = 14 is
    // inside.
    ru::hkl_gen(c, g, true, 0.5f, 0.0f, n, out);
    ASSERT_GT(n, 10);
    for (int i = 0; i < n; ++i) {
        const Vec3i h = out[static_cast<std::size_t>(i)].H;
        // The asymmetric unit of m-3m is h >= k >= l >= 0, and (0 0 0) must never be listed
        // although it satisfies this.
        EXPECT_TRUE(h[0] >= h[1] && h[1] >= h[2] && h[2] >= 0);
        EXPECT_NE(h, (Vec3i{}));
    }
    EXPECT_EQ(out[0].H, (Vec3i{1, 0, 0}));
    EXPECT_EQ(out[0].Mult, 6);
    const auto it = std::find_if(out.begin(), out.begin() + n, [](const auto &r) {
        return r.H == Vec3i{3, 2, 1};
    });
    ASSERT_NE(it, out.begin() + n);
    // A general reflection of m-3m: six permutations times eight sign choices.
    EXPECT_EQ(it->Mult, 48);
    // Both limits are inclusive: (1 0 0) has s = 0.125 exactly.
    ru::hkl_gen(c, g, true, 0.125f, 0.125f, n, out);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(out[1].Mult, 0); // the rest of the array is reset
}

// The generators test absences on operators grouped by rotation; the answer
// must be hkl_absenti's for every group and every triple.
TEST(Generation, GroupedAbsenceTestAgreesWithHklAbsentiInEveryGroup) {
    for (int n = 1; n <= 230; ++n) {
        const auto g = group(std::to_string(n));
        // Built once for each group and then asked for 9 * 9 * 13 = 1053 triples. l runs to 6 so
        // that a sixfold screw axis, which lets (0 0 l) through only for l = 6n, shows both
        // outcomes.
        const ru::detail::Absence_Table table(g);
        int absent = 0;
        for (int h = -4; h <= 4; ++h)
            for (int k = -4; k <= 4; ++k)
                for (int l = -6; l <= 6; ++l) {
                    const Vec3i t{h, k, l};
                    const bool a = ru::hkl_absenti(t, g);
                    absent += a;
                    ASSERT_EQ(table.absent(t), a)
                        << "group " << n << ": " << h << " " << k << " " << l;
                }
        // Group 225 is F-centred and must have absences in this range. The check makes sure that
        // the agreement above is not just two functions that both answer false.
        if (n == 225) {
            EXPECT_GT(absent, 0);
        }
    }
}

TEST(Generation, FullArrayStopsWithTheOverflowFlag) {
    const auto g = group("P 1");
    const auto c = cell(5, 6, 7, 80, 85, 95);
    std::vector<Hkl_Reflection_Type> out(10);
    int n = 0;
    ru::init_err_refl();
    ru::hkl_gen(c, g, true, 0.0f, 0.5f, n, out);
    // On overflow n is the capacity, not the number of reflections there would have been. The
    // entries stored are valid, and only the error flag tells that the list is cut.
    EXPECT_EQ(n, 10);
    EXPECT_TRUE(ru::ERR_Refl);
    EXPECT_EQ(ru::ERR_Refl_Mess,
              " Reflection array full: generation stopped at its capacity of 10 reflections");
    // The first ten of the loop order, before the sort of the unique generator.
    std::vector<Hkl_Reflection_Type> big(5000);
    int nb = 0;
    ru::init_err_refl();
    // The final true leaves the result in loop order. The short array must then be the beginning
    // of the long one; after a sort by S the two would have no such relation.
    ru::hkl_uni_reflect(c, g, true, 0.0f, 0.5f, "s", nb, big, true);
    EXPECT_FALSE(ru::ERR_Refl);
    ru::hkl_uni_reflect(c, g, true, 0.0f, 0.5f, "s", n, out, true);
    EXPECT_TRUE(ru::ERR_Refl);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)].H, big[static_cast<std::size_t>(i)].H);
}

TEST(Generation, RejectsAZeroDSpacingAndNeverCountsBelowZero) {
    const auto g = group("P 1");
    const auto c = cell(5, 6, 7);
    std::vector<Hkl_Reflection_Type> out(100);
    int n = -1;
    ru::init_err_refl();
    // Code "r" turns each limit into S = 1 / (2 d), so d = 0 would be infinite and is refused. n
    // must be set to 0 and not keep the -1.
    ru::hkl_uni_reflect(c, g, true, 0.0f, 2.0f, "r", n, out);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ru::ERR_Refl);
    EXPECT_EQ(ru::ERR_Refl_Mess, " The d-spacing limits must be positive");
    // Code "d" is not a d-spacing code: the same values are sin(theta)/lambda.
    ru::init_err_refl();
    ru::hkl_uni_reflect(c, g, true, 0.0f, 0.2f, "d", n, out);
    EXPECT_FALSE(ru::ERR_Refl);
    EXPECT_GT(n, 0);
    ru::Reflection_List_Type list;
    // There are reflections to store but no room, so both a zero and a negative maximum must give
    // an empty list together with the error, and never a negative NRef.
    for (int maxref : {0, -5}) {
        ru::init_err_refl();
        ru::hkl_uni_refllist(c, g, true, 0.0f, 0.3f, "s", maxref, list);
        EXPECT_EQ(list.NRef, 0);
        EXPECT_TRUE(list.Ref.empty());
        EXPECT_TRUE(ru::ERR_Refl);
    }
    ru::init_err_refl();
    // The longest axis is 7, so the smallest S is 1 / 14, about 0.071, far above the limit of
    // 0.01. With nothing to store, even a negative maximum is no error.
    ru::hkl_uni_refllist(c, g, true, 0.0f, 0.01f, "s", -5, list);
    EXPECT_EQ(list.NRef, 0);
    EXPECT_FALSE(ru::ERR_Refl);
    ru::hkl_uni_refllist(c, g, true, 0.0f, 0.3f, "s", 1000, list);
    EXPECT_GT(list.NRef, 0);
    // maxref is an upper bound. The list ends up with exactly as many records as reflections were
    // found.
    EXPECT_EQ(list.NRef, static_cast<int>(list.Ref.size()));
}

TEST(Generation, FriedelFalseKeepsBothMatesInP1) {
    const auto g = group("P 1");
    const auto c = cell(5, 6, 7);
    std::vector<Hkl_Reflection_Type> out(2000);
    int nf = 0, nn = 0;
    ru::hkl_uni_reflect(c, g, true, 0.0f, 0.25f, "s", nf, out);
    ru::hkl_uni_reflect(c, g, false, 0.0f, 0.25f, "s", nn, out);
    // P 1 has no operation that links h and -h. With Friedel's law off both are kept, and as (0 0
    // 0) is not listed the count is exactly doubled, with multiplicity 1 each.
    EXPECT_EQ(nn, 2 * nf);
    std::set<std::array<int, 3>> seen;
    for (int i = 0; i < nn; ++i) {
        const Vec3i h = out[static_cast<std::size_t>(i)].H;
        // insert reports false in second when the triple was already there, so this checks that no
        // reflection is listed twice.
        EXPECT_TRUE(seen.insert({h[0], h[1], h[2]}).second);
        EXPECT_EQ(out[static_cast<std::size_t>(i)].Mult, 1);
    }
}

TEST(Generation, ReflectionRecordsKeepTheirOtherFields) {
    const auto g = group("P m -3 m");
    const auto c = cell(4, 4, 4);
    std::vector<ru::Reflection_Type> out(50);
    // Marks a field that the generator does not compute. It must still be 7 afterwards, so callers
    // can keep their own data in the records of the array.
    for (auto &r : out)
        r.Fo = 7.0f;
    int n = 0;
    ru::hkl_uni_reflection(c, g, true, 0.0f, 0.3f, "s", n, out);
    // S = sqrt(N) / 8 <= 0.3 admits N up to 5: (1 0 0), (1 1 0), (1 1 1), (2 0 0) and (2 1 0).
    ASSERT_GT(n, 3);
    EXPECT_EQ(out[0].H, (Vec3i{1, 0, 0}));
    EXPECT_EQ(out[0].Mult, 6);
    EXPECT_FLOAT_EQ(out[0].S, 0.125f);
    EXPECT_FLOAT_EQ(out[0].Fo, 7.0f);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(n)].S, 0.0f);
    ru::Reflection_List_Type list;
    // The list form makes its own records, so Fo is 0 here and not the 7 of the array above. Count
    // and order must be the same in both forms.
    ru::hkl_uni_refllist(c, g, true, 0.0f, 0.3f, "s", 50, list);
    ASSERT_EQ(list.NRef, n);
    EXPECT_FLOAT_EQ(list.Ref[0].Fo, 0.0f);
    EXPECT_EQ(list.Ref[static_cast<std::size_t>(n - 1)].H, out[static_cast<std::size_t>(n - 1)].H);
}

TEST(Generation, SingleCrystalSphereOrderAndLimits) {
    const auto g = group("P 1");
    const auto c = cell(5, 5, 5);
    std::vector<Hkl_Reflection_Type> out(1000);
    int n = 0;
    // With a = 5 the six axis reflections have S = 0.1, exactly the limit, which counts as inside;
    // the next ones lie at sqrt(2) / 10 = 0.141. The output is not reduced by symmetry.
    ru::hkl_gen_sxtal_reflection(c, g, 0.0f, 0.1f, n, out);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(out[0].H, (Vec3i{-1, 0, 0}));
    EXPECT_EQ(out[1].H, (Vec3i{0, -1, 0}));
    EXPECT_EQ(out[5].H, (Vec3i{1, 0, 0}));
    // The optional order changes the nesting of the loops. By default h varies slowest, so (-1 0
    // 0) comes first; with {1, 2, 3} l varies slowest and (0 0 -1) leads.
    ru::hkl_gen_sxtal_reflection(c, g, 0.0f, 0.1f, n, out, std::array<int, 3>{1, 2, 3});
    EXPECT_EQ(out[0].H, (Vec3i{0, 0, -1}));
    EXPECT_EQ(out[1].H, (Vec3i{0, -1, 0}));
    // Unlike hkl_gen, this generator does not swap reversed limits: a minimum above the maximum
    // gives no reflections.
    ru::hkl_gen_sxtal_reflection(c, g, 0.2f, 0.1f, n, out);
    EXPECT_EQ(n, 0);
    // A limit box wider than the sphere's: the work array is sized by the sphere's
    // box, which holds every reflection of the sphere, so nothing is cut.
    ru::Reflection_List_Type list;
    ru::init_err_refl();
    ru::hkl_gen_sxtal_list(c, g, 0.0f, 0.1f, n, list, std::nullopt,
                           ru::Index_Limits{{{-30, 30}, {-30, 30}, {-30, 30}}});
    EXPECT_EQ(n, 6);
    EXPECT_EQ(list.NRef, 6);
    EXPECT_EQ(list.Ref.size(), 6u);
    EXPECT_FALSE(ru::ERR_Refl);
}

// ------------------------------------------------------- records and lists

TEST(ReflectionLists, InitReflistStates) {
    ru::Reflection_List_Type l;
    ru::init_reflist(l, 3);
    EXPECT_EQ(l.NRef, 3);
    // Marks an old value. Calling init_reflist again must reset the records and not just cut the
    // list, or the 5 would still be in entry 1.
    l.Ref[1].S = 5;
    ru::init_reflist(l, 2);
    ASSERT_EQ(l.Ref.size(), 2u);
    EXPECT_EQ(l.Ref[1].S, 0.0f);
    // A negative count is stored as given while Ref is empty, so NRef is not a valid size for Ref
    // in this state.
    ru::init_reflist(l, -4);
    EXPECT_EQ(l.NRef, -4);
    EXPECT_TRUE(l.Ref.empty());
    ru::init_reflist(l);
    EXPECT_EQ(l.NRef, 0);
}

TEST(ReflectionLists, ListingLayout) {
    ru::Reflection_List_Type l;
    ru::init_reflist(l, 1);
    l.Ref[0].H = {1, -2, 3};
    l.Ref[0].Mult = 4;
    l.Ref[0].S = 0.25f;
    l.Ref[0].Fo = 10.0f;
    l.Ref[0].Fc = 12.5f;
    // The text "nuc" selects the neutron heading. The output has 14 lines: 11 as for an empty list
    // without a text, two more ahead of the heading, and one reflection.
    auto lines = capture([&](int u) { ru::write_reflist_info(l, u, "nuc"); });
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    EXPECT_EQ(lines[7],
              "   1  -2   3    4     0.25000    10.00000     0.00000    12.50000    -2.50000");
    EXPECT_EQ(lines[8], " ");
    EXPECT_EQ(lines[10], " => Number of Reflections:      1");
    // With a single reflection both the highest and the lowest indices are its own, and the -2
    // must not be replaced by a starting value of 0.
    EXPECT_EQ(lines[11], " => H_max:    1    K_max:   -2    L_max:    3");
    EXPECT_EQ(lines[12], " => H_min:    1    K_min:   -2    L_min:    3");
    ru::Reflection_List_Type empty;
    lines = capture([&](int u) { ru::write_reflist_info(empty, u); });
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    EXPECT_EQ(lines[7], " => Number of Reflections:      0");
    // No reflection has set the extremes, and their starting values are too wide for the field,
    // which is then filled with asterisks in the Fortran manner.
    EXPECT_EQ(lines[8], " => H_max: ****    K_max: ****    L_max: ****");
    lines = capture([&](int u) { ru::write_reflist_info(empty, u, "Nuc"); });
    // The comparison with "nuc" minds the case: "Nuc" gets the X-ray heading, but as a text was
    // passed the two extra lines are still written.
    EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
}

// ------------------------------------------------------------- magnetic

ru::Magnetic_Space_Group_Type magnetic_from(const ru::Space_Group_Type &g, int type) {
    // Builds a magnetic group from an ordinary one with the same operators and lattice.
    // Anti-translations are left to the caller, who must add them for type 4.
    ru::Magnetic_Space_Group_Type m;
    m.MagType = type;
    m.Num_Lat = static_cast<int>(g.Latt_trans.size());
    m.Latt_trans = g.Latt_trans;
    m.NumOps = g.Num_Reduced_Ops;
    m.Multip = g.Multiplicity;
    m.SymOp = g.SymOp;
    // MSymOp gets one entry for each entry of SymOp, in the same order, since the two arrays are
    // read by the same index.
    for (const auto &op : g.SymOp) {
        lkrn_magnetic_symmetry::Magnetic_Rotation_Type mo;
        mo.Phase = 1.0f;
        const auto &R = op.Rot;
        // The determinant is +1 for a rotation and -1 for an operation with inversion. A mirror
        // diag(1, -1, 1) thus becomes diag(-1, 1, -1) for the moment: the component along the
        // normal is kept and the others are reversed.
        const int det = R(0, 0) * (R(1, 1) * R(2, 2) - R(1, 2) * R(2, 1)) -
                        R(0, 1) * (R(1, 0) * R(2, 2) - R(1, 2) * R(2, 0)) +
                        R(0, 2) * (R(1, 0) * R(2, 1) - R(1, 1) * R(2, 0));
        mo.Rot = R;
        mo.Rot *= det; // moments are axial vectors
        m.MSymOp.push_back(mo);
    }
    return m;
}

TEST(MagneticReflections, StatusByGroupType) {
    const auto p1 = group("P 1");
    auto m = magnetic_from(p1, 1);
    EXPECT_FALSE(ru::Hkl_Mag_Status({1, 2, 3}, m)); // S = 3
    m.MagType = 2;
    // A true status means that there is no magnetic contribution. Type 2 answers so for a
    // reflection that type 1 lets through.
    EXPECT_TRUE(ru::Hkl_Mag_Status({1, 2, 3}, m));
    m.MagType = 4;
    m.Num_aLat = 1;
    // With the anti-translation (0 0 1/2) a magnetic contribution needs a half-integer phase. (0 0
    // 1) gives 1/2 and is present, (0 0 2) gives 1 and is absent.
    m.aLatt_trans = {{0, 0, 0.5f}};
    EXPECT_FALSE(ru::Hkl_Mag_Status({0, 0, 1}, m));
    EXPECT_TRUE(ru::Hkl_Mag_Status({0, 0, 2}, m));
    // An unknown type applies no rule, so the reflection that was absent a moment ago now passes.
    m.MagType = 7;
    EXPECT_FALSE(ru::Hkl_Mag_Status({0, 0, 2}, m));
    // Friedel mates count as equivalent here even though P 1 has no inversion.
    EXPECT_TRUE(ru::Hkl_Equiv_Mag({1, 2, 3}, {-1, -2, -3}, m));
}

TEST(MagneticReflections, TypeTwoAndTypeOneContributions) {
    const auto g = group("P 1 21 1");
    const auto c = cell(5, 6, 7, 90, 100, 90);
    auto m = magnetic_from(g, 2);
    std::vector<Hkl_Reflection_Type> out;
    int n = 0;
    ru::Gen_Mag_Reflections(c, m, 0.3f, n, out);
    ASSERT_GT(n, 0);
    // The vector starts empty and is sized by the generator, unlike the arrays of fixed capacity
    // used by hkl_gen.
    EXPECT_EQ(n, static_cast<int>(out.size()));
    for (const auto &r : out) {
        EXPECT_EQ(r.Contribution, 0);
        EXPECT_FALSE(ru::Hkl_Absent_Mag(r.H, m));
        EXPECT_GE(r.H[1], 0);
    }
    // No reflection has S below 0.01 in this cell, as the smallest is about 0.07. The results of
    // the first call must be cleared, not left in place.
    ru::Gen_Mag_Reflections(c, m, 0.01f, n, out);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(out.empty());
}

TEST(MagneticReflections, AntiCentringMarksMagneticOnlyReflections) {
    const auto g = group("P 1");
    const auto c = cell(4, 5, 6);
    auto m = magnetic_from(g, 4);
    // The anti-centring has to be entered everywhere it is used: as an operator with its
    // translation, as a partner in MSymOp, in the multiplicity and in the list of
    // anti-translations.
    ru::Symmetry_Operator_Type anti = g.SymOp[0];
    anti.Tr = {0, 0, 0.5f};
    m.SymOp.push_back(anti);
    m.MSymOp.push_back(m.MSymOp[0]);
    m.Multip = 2;
    m.Num_aLat = 1;
    m.aLatt_trans = {{0, 0, 0.5f}};
    std::vector<Hkl_Reflection_Type> out;
    int n = 0;
    ru::Gen_Mag_Reflections(c, m, 0.3f, n, out);
    ASSERT_GT(n, 0);
    int odd = 0;
    for (const auto &r : out) {
        // For odd l the translation c/2 gives a half-integer phase: the nuclear part is extinct
        // and the reflection is purely magnetic, marked 1. The comparison is with != 0 because -3
        // % 2 is -1 in C++.
        EXPECT_EQ(r.Contribution, r.H[2] % 2 != 0 ? 1 : 0) << r.H[0] << r.H[1] << r.H[2];
        EXPECT_EQ(r.Mult, 2); // h and -h
        odd += r.H[2] % 2 != 0;
    }
    // Makes sure that the loop above has met at least one reflection marked 1.
    EXPECT_GT(odd, 0);
}

TEST(MagneticReflections, FCentredGroupNeverMarksLatticeForbiddenReflections) {
    const auto g = group("F m -3 m");
    const auto c = cell(5, 5, 5);
    auto m = magnetic_from(g, 1);
    std::vector<Hkl_Reflection_Type> out;
    int n = 0;
    ru::Gen_Mag_Reflections(c, m, 0.6f, n, out);
    ASSERT_GT(n, 0);
    for (const auto &r : out) {
        // F centring allows only indices that are all even or all odd, so the count of odd ones is
        // 0 or 3. The bit test also works for negative numbers, where % would give -1 and spoil
        // the sum.
        const int odd = (r.H[0] & 1) + (r.H[1] & 1) + (r.H[2] & 1);
        EXPECT_TRUE(odd == 0 || odd == 3) << r.H[0] << r.H[1] << r.H[2];
    }
}

TEST(MagneticReflections, CubicSetOfOneOneZeroHasTwelveMembers) {
    const auto g = group("P m -3 m");
    const auto c = cell(4, 4, 4);
    auto m = magnetic_from(g, 1);
    std::vector<Hkl_Reflection_Type> out;
    int n = 0;
    ru::Gen_Mag_Reflections(c, m, 0.19f, n, out);
    // With a = 4, {100} lies at S = 0.125 and {110} at 0.177, while {111} at 0.217 is beyond the
    // limit of 0.19.
    ASSERT_EQ(n, 2); // {100} and {110}
    EXPECT_EQ(out[0].Mult, 6);
    EXPECT_EQ(out[1].Mult, 12);
    const Vec3i h = out[1].H;
    // The representative chosen for the set has two positive indices, so it is (1 1 0) or a
    // permutation and none with a minus sign.
    EXPECT_EQ((h[0] > 0) + (h[1] > 0) + (h[2] > 0), 2);
}

// ------------------------------------------------------ reflection conditions

std::vector<std::string> search_lines(const ru::Space_Group_Type &g) {
    // 80 entries are the capacity offered. The function sets n to the lines written, and the
    // vector is cut to that length so the tests can compare it as a whole.
    std::vector<std::string> lines(80);
    int n = 0;
    ru::search_extinctions_file(g, n, lines);
    lines.resize(static_cast<std::size_t>(n));
    return lines;
}

// Picks the numbers out of lines such as "     #12: ...". The number has two columns, and stoi
// skips the blank in front of a single digit as in "# 5". Headings and messages do not start with
// this pattern.
std::vector<int> condition_numbers(const std::vector<std::string> &lines) {
    std::vector<int> out;
    for (const auto &l : lines)
        if (l.rfind("     #", 0) == 0)
            out.push_back(std::stoi(l.substr(6, 2)));
    return out;
}

TEST(ReflectionConditions, P21cListing) {
    const auto lines = search_lines(group("P 1 21/c 1"));
    // Filevar keeps the lines without their trailing blanks.
    const std::vector<std::string> want = {
        "",
        "  >>> Integral reflections conditions for centred lattices:",
        " " + std::string(58, '-'),
        "",
        "      =====>>> no general reflection condition",
        "",
        "  >>> Zonal reflections conditions for glide planes:",
        " " + std::string(51, '-'),
        "",
        "     #12: (  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
        "",
        "  >>> Serial reflections conditions for screw axes:",
        " " + std::string(51, '-'),
        "",
        "     #44: (0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
        "     #48: (0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    };
    EXPECT_EQ(lines, want);
    // The unit form writes the same lines, the texts blank-filled to 80 characters.
    const auto unit = capture([](int u) { ru::search_extinctions_iunit(group("P 1 21/c 1"), u); });
    ASSERT_EQ(unit.size(), want.size());
    // A blank text in list form is a blank ahead of the blank (as gfortran writes it).
    EXPECT_EQ(unit[0], "  ");
    EXPECT_EQ(unit[3], "  ");
    EXPECT_EQ(unit[4], "      =====>>> no general reflection condition");
    // Ten characters of prefix, "     #12: ", and a text filled to 80 make 90. The blanks at the
    // end are the only difference from the line kept by the other form.
    EXPECT_EQ(unit[9].size(), 90u);
    EXPECT_EQ(unit[9].substr(0, want[9].size()), want[9]);
}

TEST(ReflectionConditions, Fd3mListing) {
    const auto g = group("F d -3 m");
    const auto lines = search_lines(g);
    // The whole list is compared, in order, so a condition that is reported in excess fails the
    // test just as a missing one does.
    EXPECT_EQ(condition_numbers(lines),
              (std::vector<int>{1,  2,  3,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "     # 5: (h k l)  h,k,l same parity: all-face centred (F)"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "     #10: (  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 "
                        "translations (d)"),
              lines.end());
}

TEST(ReflectionConditions, OtherGroups) {
    const auto p1 = search_lines(group("P 1"));
    // Three blocks of five lines: blank, heading, dashes, blank and the message that there is no
    // condition.
    EXPECT_EQ(p1.size(), 15u);
    EXPECT_TRUE(condition_numbers(p1).empty());
    EXPECT_EQ(
        condition_numbers(search_lines(group("F m -3 m"))),
        (std::vector<int>{1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 40, 41, 44, 45, 48, 49}));
    EXPECT_EQ(condition_numbers(search_lines(group("P 63/m m c"))),
              (std::vector<int>{22, 23, 24, 25, 52}));
    // The sixfold screw axis lets (0 0 l) through only for l = 6n, which also satisfies the weaker
    // conditions l = 2n and l = 3n. A group therefore lists several conditions for one axis.
    const auto p61 = condition_numbers(search_lines(group("P 61")));
    EXPECT_EQ(p61, (std::vector<int>{52, 53, 54, 55, 56, 57, 58}));
    // The table is filled once; a small Filevar bounds the count.
    std::vector<std::string> few(3);
    int n = 0;
    ru::search_extinctions_file(group("P 1"), n, few);
    EXPECT_EQ(n, 3);
}

TEST(ReflectionConditions, HoldingConditionsMatchCctbxAbsences) {
    const auto lines = ar_test::fixture_lines("reflections/conditions.txt");
    ASSERT_GE(lines.size(), 20u);
    // Lines come in pairs, a group symbol and the numbers of the conditions that hold. An empty
    // second line means none, and the test i + 1 < size leaves out a last line without a partner.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::vector<int> want;
        std::istringstream s(lines[i + 1]);
        int n;
        while (s >> n)
            want.push_back(n);
        EXPECT_EQ(condition_numbers(search_lines(group(lines[i], true))), want) << lines[i];
    }
}

TEST(ReflectionConditions, ReciprocalAsymmetricUnitLine) {
    auto lines = capture([](int u) { ru::write_asu(group("F m -3 m"), u); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
    std::string want = " [m-3m ]  hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    // The rule text is filled to 120 characters and follows three blanks, so the trailing blanks
    // are part of what is compared.
    want.resize(120, ' ');
    EXPECT_EQ(lines[1], "   " + want);
    auto g = group("P 1 21/c 1");
    // The sign in the setting is skipped and the letter b selects the rule for that axis.
    g.Setting_Choice = "-b";
    lines = capture([&](int u) { ru::write_asu(g, u); });
    EXPECT_EQ(lines[1].substr(0, 43), "    [2/m  ]  hkl: k >=0, l >=0   hk0: h >=0");
    // With Number 0 the text is chosen by Laue_Class, as in the tests of asu_hkl for groups
    // outside the tables.
    g.Number = 0;
    g.Laue_Class = "4/mmm";
    lines = capture([&](int u) { ru::write_asu(g, u); });
    EXPECT_EQ(lines[1].substr(12, 35), " hkl: h >=0, k >=0, l >=0 and h >=k");
    g.Laue_Class = "xyz";
    // Cleared first so that the flag seen below comes from this call. An unknown Laue class sets
    // the error and writes nothing, not even the heading.
    ru::init_err_refl();
    lines = capture([&](int u) { ru::write_asu(g, u); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(ru::ERR_Refl);
    EXPECT_EQ(ru::ERR_Refl_Mess, " SpaceGroup Laue Wrong");
}

} // namespace
