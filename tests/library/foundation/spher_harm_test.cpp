// Tests of the Legendre functions, real and cubic harmonics, densities, Bessel and Slater
// integrals.
#include "library/foundation/spher_harm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/runtime/units.h"
#include "tests/support/number_table.h"

namespace sh = lkrn_spherical_harmonics;
using lkrn_vec3::Vec3;

// The zeros are compared exactly because the function returns a plain 0 as a range marker when m >
// l, when |x| > 1 and when m < 0. The end x = -1 still belongs to the range and gives P_0^0 = 1.
TEST(SpherHarmLegendre, EdgesAndPhase) {
    EXPECT_EQ(sh::Legendre_Plm(1, 1, 0), -1.0f); // Condon-Shortley phase
    EXPECT_EQ(sh::Legendre_Plm(2, 3, 0.5f), 0.0f);
    EXPECT_EQ(sh::Legendre_Plm(2, 0, 1.5f), 0.0f);
    EXPECT_EQ(sh::Legendre_Plm(2, -1, 0.5f), 0.0f);
    EXPECT_EQ(sh::Legendre_Plm(0, 0, -1), 1.0f);
    // P_3^1(x) = -3/2 (5x^2 - 1) sqrt(1 - x^2), P_4^2(x) = 15/2 (7x^2 - 1)(1 - x^2)
    EXPECT_FLOAT_EQ(sh::Legendre_Plm(3, 1, 0.5f), -1.5f * 0.25f * std::sqrt(0.75f));
    // The value is 7.5 * (0.63 - 1) * 0.91 = -2.52525, so the absolute tolerance allows about a
    // dozen float steps at that size.
    EXPECT_NEAR(sh::Legendre_Plm(4, 2, 0.3f), 7.5 * (7 * 0.09 - 1) * 0.91, 3e-6);
}

// Against scipy's sph_harm: sqrt(2) Re / Im of Y_l^m for m > 0, Y_l^0 for m = 0.
TEST(SpherHarmReal, AgreesWithScipy) {
    const auto rows = test_support::read_number_table("math_3D/spher_harm_ylm.txt");
    // Without this check an empty or shortened table would let the loop below pass with little or
    // nothing compared.
    ASSERT_GT(rows.size(), 1000u);
    for (const auto &r : rows) {
        const int l = int(r[0]), m = int(r[1]), p = int(r[2]);
        const Vec3 u{float(r[3]), float(r[4]), float(r[5])};
        const double ref = r[8];
        // The columns are l, m, p, the three components of the direction, the two angles and the
        // reference value. The tolerance is absolute for small references and relative for large
        // ones, so values near a node do not fail on rounding.
        EXPECT_NEAR(sh::Real_Ylm(l, m, p, u), ref, 2e-6 * (1 + std::abs(ref)))
            << "l " << l << " m " << m << " p " << p;
        EXPECT_NEAR(sh::Real_Ylm_Angles(l, m, p, float(r[6]), float(r[7])), ref,
                    5e-6 * (1 + std::abs(ref)))
            << "l " << l << " m " << m << " p " << p;
    }
}

TEST(SpherHarmReal, SpecialDirections) {
    // Y_0^0 = 1 / sqrt(4 pi) is the same in every direction, so l = 0 is answered even for the
    // null vector. For l = 1 a direction is needed, and a vector without one gives 0.
    EXPECT_EQ(sh::Real_Ylm(0, 0, 1, {0, 0, 0}), 0.28209478f);
    EXPECT_EQ(sh::Real_Ylm(1, 0, 1, {0, 0, 0}), 0.0f);
    EXPECT_EQ(sh::Real_Ylm(1, 0, 1, {0, 0, 1e-3f}), 0.0f); // too short to have a direction
    EXPECT_EQ(sh::Real_Ylm(2, 2, 0, {1, 0, 0}), 0.0f);
    // On the x axis the azimuth is 0 and cos(2 phi) = 1, which leaves sqrt(15 / (16 pi)) =
    // 0.5462742. On the y axis phi is 90 degrees and cos(180) = -1 turns the sign.
    EXPECT_FLOAT_EQ(sh::Real_Ylm(2, 2, 1, {1, 0, 0}), 0.5462742f);
    EXPECT_FLOAT_EQ(sh::Real_Ylm(2, 2, 1, {0, 3, 0}), -0.5462742f); // any length
    // near +z the azimuth is taken as 0: the sine part vanishes exactly
    const Vec3 nearz{3e-3f, 3e-3f, 0.999995f};
    // The true azimuth of this vector is 45 degrees, where sin(2 phi) is 1 and cos(2 phi) is 0. A
    // sine part of exactly 0 and a cosine part above 0 can therefore both hold only if the azimuth
    // was replaced by 0.
    EXPECT_EQ(sh::Real_Ylm(2, 2, 0, nearz), 0.0f);
    EXPECT_GT(sh::Real_Ylm(2, 2, 1, nearz), 0.0f);
    // a direction 5E-6 too long is used as it is, one 1E-4 too long is rescaled
    const float n10 = 0.48860251f;
    // Here z is used as 0.8 * 1.000005 = 0.800004, while the next line expects the excess length
    // to be divided out again. The float comparison is fine enough to tell 0.800004 from 0.8.
    EXPECT_FLOAT_EQ(sh::Real_Ylm(1, 0, 1, Vec3{0.6f, 0, 0.8f} * 1.000005f), n10 * 0.800004f);
    EXPECT_FLOAT_EQ(sh::Real_Ylm(1, 0, 1, Vec3{0.6f, 0, 0.8f} * 1.0001f), n10 * 0.8f);
    // no harmonic for l < m or m < 0
    EXPECT_EQ(sh::Real_Ylm(2, 3, 1, {1, 0, 0}), 0.0f);
    EXPECT_EQ(sh::Real_Ylm(2, -1, 1, {1, 0, 0}), 0.0f);
    EXPECT_EQ(sh::Real_Ylm_Angles(2, 3, 1, 90, 0), 0.0f);
}

TEST(SpherHarmDensity, PublishedConstants) {
    struct Entry {
        // The fields stand in the order c, m, l, whereas the functions take l, m, p. A c of 1
        // means the cosine part and 2 the sine part, turned into p = 1 and p = -1 below.
        int c, m, l;
        double d;
    };
    const Entry published[] = {
        {1, 0, 0, 0.28209481},  {1, 0, 1, 0.65147001}, {1, 0, 2, 0.65552908},
        {1, 0, 4, 0.65620995},  {1, 1, 1, 0.65146995}, {2, 1, 1, 0.65147001},
        {1, 2, 2, 0.68646848},  {2, 2, 2, 0.68646848}, {1, 3, 3, 0.71929145},
        {2, 3, 3, 0.71929127},  {1, 4, 4, 0.74899834}, {1, 10, 10, 0.88188988},
        {2, 10, 10, 0.88188988}};
    const Vec3 u{0.3f, -0.5f, 0.81f};
    for (const auto &e : published) {
        const int p = e.c == 1 ? 1 : -1;
        const float y = sh::Real_Ylm(e.l, e.m, p, u);
        // With y = 0 the next comparison would be 0 == 0 for any constant and would prove nothing.
        ASSERT_NE(y, 0.0f);
        // Equality is exact, so the density must be formed in double and rounded to float once. A
        // product taken in float could differ in the last bit.
        EXPECT_EQ(sh::Density_Ylm(e.l, e.m, p, u), float(double(y) * e.d))
            << "D(" << e.c << "," << e.m << "," << e.l << ")";
    }
}

// The definition behind the table: |density| integrates to 2 over the sphere
// (1 for l = 0), for the cosine and the sine parts of every (l, m).
TEST(SpherHarmDensity, NormalisedOverTheSphere) {
    const int nt = 200, np = 719; // np prime: no resonance with cos(m phi)
    const double pi = 3.141592653589793;
    for (int l = 0; l <= 10; ++l)
        for (int m = 0; m <= l; ++m)
            for (int p : {1, -1}) {
                // The sine part is integrated for m = 1, 4, 7 and 10. For m = 0 it vanishes
                // everywhere, so its integral would be 0 and not 2.
                if (p == -1 && (m == 0 || m % 3 != 1)) // sine entries match the cosine ones
                    continue;
                double sum = 0;
                for (int i = 0; i < nt; ++i) {
                    // Midpoints keep the grid off the poles, where the azimuth has no meaning: the
                    // first polar angle is 0.45 degrees.
                    const double th = (i + 0.5) * pi / nt;
                    for (int k = 0; k < np; ++k) {
                        const double ph = (k + 0.5) * 2 * pi / np;
                        const Vec3 u{float(std::sin(th) * std::cos(ph)),
                                     float(std::sin(th) * std::sin(ph)), float(std::cos(th))};
                        // The factor sin(th) is the area weight of the sphere. The absolute value
                        // is needed because the lobes of opposite sign would otherwise cancel to
                        // about 0 for l > 0.
                        sum += std::abs(sh::Density_Ylm(l, m, p, u)) * std::sin(th);
                    }
                }
                sum *= (pi / nt) * (2 * pi / np);
                EXPECT_NEAR(sum, l == 0 ? 1.0 : 2.0, 5e-3) << "l " << l << " m " << m << " p " << p;
            }
}

TEST(SpherHarmDensity, OutOfRangeAndParity) {
    // No component is 0, so the zeros expected below come from the range checks on l and m and not
    // from a node of the harmonic.
    const Vec3 u{0.2f, 0.7f, -0.4f};
    EXPECT_EQ(sh::Density_Ylm(11, 0, 1, u), 0.0f);
    EXPECT_EQ(sh::Density_Ylm(3, 11, 1, u), 0.0f);
    EXPECT_EQ(sh::Density_Ylm(3, 4, 1, u), 0.0f);
    EXPECT_EQ(sh::Density_Ylm(3, -1, 1, u), 0.0f);
    for (int l = 0; l <= 10; ++l)
        EXPECT_EQ(sh::Density_Ylm(l, 0, 0, u), 0.0f) << l;
    // every p >= 1 is the cosine part
    EXPECT_NE(sh::Density_Ylm(4, 3, 1, u), 0.0f);
    EXPECT_EQ(sh::Density_Ylm(4, 3, 3, u), sh::Density_Ylm(4, 3, 1, u));
    // p = 2 as well, where the sine constant differs: D(2,3,3) is not D(1,3,3)
    EXPECT_EQ(sh::Density_Ylm(3, 3, 2, u), float(double(sh::Real_Ylm(3, 3, 1, u)) * 0.71929145));
    EXPECT_EQ(sh::Density_Ylm(4, 3, 7, u), sh::Density_Ylm(4, 3, 1, u));
    // Every p below 1 selects the sine part, and its size does not matter: -2 gives the same as 0.
    EXPECT_EQ(sh::Density_Ylm(4, 3, -2, u), sh::Density_Ylm(4, 3, 0, u));
}

TEST(SpherHarmCubic, InvariantUnderTheCubicGroups) {
    // T for every harmonic of the table; O in addition for those that 432 allows
    auto three = [](Vec3 v) { return Vec3{v[2], v[0], v[1]}; };
    // This half turn about z and the threefold turn above generate the whole group 23, so checking
    // these two covers all of its rotations. Adding the quarter turn below gives 432.
    auto two = [](Vec3 v) { return Vec3{-v[0], -v[1], v[2]}; };
    auto four = [](Vec3 v) { return Vec3{-v[1], v[0], v[2]}; };
    const std::vector<Vec3> dirs{
        {0.3f, -0.5f, 0.81f}, {-0.9f, 0.1f, 0.42f}, {0.57f, 0.57f, -0.59f}};
    const std::vector<std::pair<int, int>> all{
        {0, 1},  {3, 1},  {4, 1},  {6, 1},  {6, 2},  {7, 1},  {8, 1},  {9, 1},  {9, 2},  {10, 1},
        {10, 2}, {12, 1}, {12, 2}, {14, 1}, {16, 1}, {16, 2}, {18, 1}, {18, 2}, {20, 1}, {20, 2}};
    // These are the pairs also checked under the quarter turn. A harmonic such as (3,1), which
    // goes as xyz, changes sign there, so it must stay out of this list.
    const std::vector<std::pair<int, int>> o{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}};
    for (const auto &u : dirs)
        for (auto [l, j] : all) {
            const float k = sh::Cubic_Harmonic(l, j, u);
            EXPECT_NEAR(sh::Cubic_Harmonic(l, j, three(u)), k, 2e-5f) << l << "," << j;
            EXPECT_NEAR(sh::Cubic_Harmonic(l, j, two(u)), k, 2e-5f) << l << "," << j;
            const bool in_o = std::find(o.begin(), o.end(), std::pair{l, j}) != o.end();
            if (in_o) {
                EXPECT_NEAR(sh::Cubic_Harmonic(l, j, four(u)), k, 2e-5f) << l << "," << j;
            }
        }
    EXPECT_FLOAT_EQ(sh::Cubic_Harmonic(4, 1, {0, 0, 1}), sh::Cubic_Harmonic(4, 1, {1, 0, 0}));
    // There is no cubic harmonic for l = 5, and the result is 0. Where an l has a single harmonic,
    // as l = 3, a j of 2 falls back to the first; for l = 6 the index does choose between two.
    EXPECT_EQ(sh::Cubic_Harmonic(5, 1, {0.3f, 0.2f, 0.1f}), 0.0f);
    EXPECT_EQ(sh::Cubic_Harmonic(3, 1, {0.3f, 0.2f, 0.1f}),
              sh::Cubic_Harmonic(3, 2, {0.3f, 0.2f, 0.1f}));
    EXPECT_NE(sh::Cubic_Harmonic(6, 1, {0.3f, 0.2f, 0.1f}),
              sh::Cubic_Harmonic(6, 2, {0.3f, 0.2f, 0.1f}));
}

TEST(SpherHarmCubic, AnglesFormAgrees) {
    const float th = 63.0f, ph = -131.0f, d = 0.017453292f;
    const Vec3 u{std::sin(th * d) * std::cos(ph * d), std::sin(th * d) * std::sin(ph * d),
                 std::cos(th * d)};
    for (int l : {0, 3, 4, 6, 7, 8, 9, 10})
        for (int j : {1, 2})
            EXPECT_NEAR(sh::Cubic_Harmonic_Angles(l, j, th, ph), sh::Cubic_Harmonic(l, j, u), 2e-5f)
                << l << "," << j;
    // The two forms cover different ranges: the vector form goes on beyond l = 10, while the angle
    // form returns 0 at l = 12. A caller cannot swap one for the other at high l.
    EXPECT_NE(sh::Cubic_Harmonic(12, 1, u), 0.0f);
    EXPECT_EQ(sh::Cubic_Harmonic_Angles(12, 1, th, ph), 0.0f);
}

TEST(SpherHarmCubic, AllowedHarmonicsOfThePointGroups) {
    struct Case {
        const char *group;
        int n;
        std::vector<std::array<int, 2>> lj;
    };
    // Group 23 fills all 11 places of the output array. The blanks after "m3m" check that trailing
    // padding is ignored; a leading blank is refused further down.
    const std::vector<Case> cases{
        {"23",
         11,
         {{0, 1},
          {3, 1},
          {4, 1},
          {6, 1},
          {6, 2},
          {7, 1},
          {8, 1},
          {9, 1},
          {9, 2},
          {10, 1},
          {10, 2}}},
        {"m3", 7, {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
        {"432", 6, {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
        {"-43m", 8, {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
        {"m3m   ", 5, {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
    };
    for (const auto &c : cases) {
        std::array<std::array<int, 2>, 11> lj{};
        int nlj = -1;
        sh::pikout_lj_cubic(c.group, lj, nlj);
        EXPECT_FALSE(sh::ERR_Spher_Harm);
        // This must stop the test on a mismatch, because nlj bounds the loop that indexes both
        // lists.
        ASSERT_EQ(nlj, c.n) << c.group;
        for (int i = 0; i < nlj; ++i)
            EXPECT_EQ(lj[i], c.lj[i]) << c.group << " pair " << i + 1;
    }
    for (const char *bad : {"m-3m", " m3m", "", "M3M"}) {
        std::array<std::array<int, 2>, 11> lj{};
        // The marks 7,7 and 42 show that a refused group leaves the caller's array and count as
        // they were. The failure is reported through the global flag and message alone, so a
        // caller has to look at the flag before using the output.
        lj[0] = {7, 7};
        int nlj = 42;
        sh::pikout_lj_cubic(bad, lj, nlj, 6);
        EXPECT_TRUE(sh::ERR_Spher_Harm) << bad;
        EXPECT_EQ(sh::ERR_Spher_Harm_Mess,
                  " Wrong cubic point group passed to subroutine: pikout_lj_cubic");
        EXPECT_EQ(nlj, 42);
        EXPECT_EQ(lj[0], (std::array<int, 2>{7, 7}));
    }
    // The refused groups above leave their message in a global, and this call puts it back to a
    // single blank.
    sh::init_err_spher_harm();
    EXPECT_EQ(sh::ERR_Spher_Harm_Mess, " ");
}

TEST(SpherHarmCubic, ListingOnAUnit) {
    namespace rt = lkrn_runtime;
    const std::string file = testing::TempDir() + "pikout_lj_cubic.txt";
    // The lambda writes the listing through unit 31, closes the unit so that it can be opened
    // again for reading, and returns the records. Status Replace matters because all three calls
    // share one file: the refused group must find it empty, not holding the listing of "23".
    auto listing = [&](const char *group) {
        std::array<std::array<int, 2>, 11> lj{};
        int nlj = 0;
        EXPECT_EQ(rt::open_unit(31, file, {rt::Status::Replace, rt::Action::Write}), 0);
        sh::pikout_lj_cubic(group, lj, nlj, 31);
        rt::close_unit(31);
        std::vector<std::string> lines;
        EXPECT_EQ(rt::open_unit(31, file, {rt::Status::Old, rt::Action::Read}), 0);
        std::string rec;
        while (rt::read_record(31, rec) == 0)
            lines.push_back(rec);
        rt::close_unit(31, false);
        return lines;
    };
    EXPECT_EQ(listing("m3m"),
              (std::vector<std::string>{" => Allowed cubic harmonics for point group < Oh, m3m >",
                                        " => Five coefficients",
                                        "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)"}));
    // The last two literals have no comma between them and join into one record: eleven pairs of
    // 10 characters each, 110 in all.
    EXPECT_EQ(
        listing("23"),
        (std::vector<std::string>{
            " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients",
            "  (  0  1)  (  3  1)  (  4  1)  (  6  1)  (  6  2)  (  7  1)  (  8  1)  (  9  1)"
            "  (  9  2)  ( 10  1)  ( 10  2)"}));
    EXPECT_EQ(listing("m-3m"), std::vector<std::string>{}); // nothing on a wrong group
}

TEST(SpherHarmSlater, AgreesWithQuadrature) {
    const auto rows = test_support::read_number_table("math_3D/spher_harm_slater.txt");
    ASSERT_EQ(rows.size(), 12u);
    for (const auto &r : rows) {
        const float v = sh::Slater_Bessel_Integral(int(r[0]), int(r[1]), float(r[2]), float(r[3]));
        EXPECT_NEAR(v, r[4], 2e-6 * std::abs(r[4]))
            << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    }
    EXPECT_NEAR(sh::Slater_Bessel_Integral(4, 2, 1.5f, 2.0f), 0.14495515f, 2e-8f);
    // The integrand is r^(n+2) exp(-a r) j_l(k r). For l = 0, n = -1 gives 1 / D and n = 0 gives
    // 2a / D^2, with D = a^2 + k^2.
    const float a = 1.3f, k = 0.8f, d = a * a + k * k;
    EXPECT_FLOAT_EQ(sh::Slater_Bessel_Integral(-1, 0, a, k), 1 / d);
    EXPECT_FLOAT_EQ(sh::Slater_Bessel_Integral(0, 0, a, k), 2 * a / (d * d));
    // Zero marks arguments outside 0 <= l <= n + 1, not a vanishing integral. The pairs (-1, 0)
    // above and (12, 13) below lie right on the limit l = n + 1 and are accepted.
    EXPECT_EQ(sh::Slater_Bessel_Integral(0, 2, a, k), 0.0f);
    EXPECT_EQ(sh::Slater_Bessel_Integral(-2, 0, a, k), 0.0f);
    EXPECT_EQ(sh::Slater_Bessel_Integral(3, -1, a, k), 0.0f);
    // beyond 12! the factorial no longer fits 32 bits: the closed form
    // 13! (2k)^13 / D^14 for n = 12, l = 13 still holds
    const double big = 6227020800.0 * std::pow(2.0 * k, 13) / std::pow(double(d), 14);
    EXPECT_NEAR(sh::Slater_Bessel_Integral(12, 13, a, k), big, 1e-5 * big);
}

TEST(SpherHarmBessel, AgreesWithScipy) {
    const auto rows = test_support::read_number_table("math_3D/spher_harm_bessel.txt");
    ASSERT_EQ(rows.size(), 104u);
    std::vector<double> sj(13), dj(13);
    for (const auto &r : rows) {
        const int n = int(r[0]);
        int nm = -1;
        sh::Spherical_Bessel(n, r[1], nm, sj, dj);
        // The vectors are reused from row to row, so if fewer orders were computed sj[n] would
        // still hold a value of an earlier row. The check has to come before the reads.
        ASSERT_EQ(nm, n) << "x " << r[1];
        // The added 1e-300 keeps the tolerance above 0 when the reference itself is 0.
        EXPECT_NEAR(sj[n], r[2], 1e-8 * std::abs(r[2]) + 1e-300) << "n " << n << " x " << r[1];
        EXPECT_NEAR(dj[n], r[3], 1e-8 * std::abs(r[3]) + 1e-300) << "n " << n << " x " << r[1];
    }
}

TEST(SpherHarmBessel, ZeroArgumentAndHighOrders) {
    // The 9s show that the zeros expected at x = 0 are really written. Near 0, j_1(x) is about x /
    // 3, which gives the one nonzero derivative, 1/3.
    std::vector<double> sj(4, 9), dj(4, 9);
    int nm = 0;
    sh::Spherical_Bessel(3, 0, nm, sj, dj);
    EXPECT_EQ(nm, 3);
    EXPECT_EQ(sj, (std::vector<double>{1, 0, 0, 0}));
    EXPECT_EQ(dj, (std::vector<double>{0, 1.0 / 3, 0, 0}));

    sh::Spherical_Bessel(3, 1.0, nm, sj, dj);
    EXPECT_NEAR(sj[0], 0.84147098, 1e-8);
    EXPECT_NEAR(sj[1], 0.30116868, 1e-8);
    EXPECT_NEAR(sj[2], 0.06203505, 1e-8);
    EXPECT_NEAR(sj[3], 0.00900658, 1e-8);

    // j_n(1) falls to 1E-200 near n = 105: higher orders are not computed
    std::vector<double> big(201, -7), dbig(201, -7);
    sh::Spherical_Bessel(200, 1.0, nm, big, dbig);
    EXPECT_GT(nm, 95);
    EXPECT_LT(nm, 115);
    // The highest order kept is the one where the envelope reaches 200. For n = 105 and x = 1 it
    // is 0.5 log10(659.4) + 105 log10(105 / 1.36), about 1.4 + 198.2 = 199.6.
    EXPECT_EQ(nm, sh::Bessel_Start_Magnitude(1.0, 200));
    EXPECT_GT(big[nm], 0.0);
    EXPECT_LT(big[nm], 1e-150);
    // The -7 from the setup survives above nm, so entries beyond nm are not results and callers
    // must stop at nm.
    EXPECT_EQ(big[nm + 1], -7.0);
    EXPECT_EQ(dbig[200], -7.0);
    EXPECT_NEAR(big[3], 0.00900658, 1e-8);
    // the orders kept are right all the way up (scipy spherical_jn)
    EXPECT_NEAR(big[50], 3.615274717489774e-81, 1e-9 * 3.615274717489774e-81);
    EXPECT_NEAR(dbig[50], 1.8072863287389616e-79, 1e-9 * 1.8072863287389616e-79);
    EXPECT_NEAR(big[100], 7.444727741661447e-190, 1e-9 * 7.444727741661447e-190);

    // spans shorter than the order asked for: only what they hold
    std::vector<double> s2(2), d2(2);
    sh::Spherical_Bessel(5, 2.0, nm, s2, d2);
    // Two elements hold the orders 0 and 1, so nm is 1 although order 5 was asked for.
    EXPECT_EQ(nm, 1);
    EXPECT_NEAR(s2[1], 0.43539777497999166, 1e-14);
    sh::Spherical_Bessel(-1, 2.0, nm, s2, d2);
    EXPECT_EQ(nm, -1);
    sh::Spherical_Bessel(-3, 2.0, nm, s2, d2); // nothing to compute: nm is n
    EXPECT_EQ(nm, -3);
}

TEST(SpherHarmBessel, StartingOrders) {
    // 0.5 log10(6.28 n) - n log10(1.36 x / n)
    EXPECT_NEAR(sh::Bessel_Envelope(10, 2.0), 0.5 * std::log10(62.8) - 10 * std::log10(0.272),
                1e-12);
    // the envelope at the starting order meets the target
    const int m = sh::Bessel_Start_Magnitude(5.0, 50);
    // The order is a whole number, and near n = 54 one step moves the envelope by about 1.3. The
    // target 50 can thus be met only to within such a step, hence the tolerance of 2.
    EXPECT_NEAR(sh::Bessel_Envelope(m, 5.0), 50, 2.0);
    const int p = sh::Bessel_Start_Precision(5.0, 10, 15);
    // Besides lying above the order asked for, p must exceed 10 for the next line, since the
    // envelope divides by its order and takes a logarithm.
    EXPECT_GT(p, 10);
    EXPECT_GE(sh::Bessel_Envelope(p - 10, 5.0), 14.0);
}
