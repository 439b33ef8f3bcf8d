// The <j> magnetic form factor and the radial integrals: International Tables
// coefficients of Fe3+, closed forms, and scipy quadrature of the normalised
// densities (radial_references.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/runtime/program_stop.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tests/engine/form_factors/ff_support.h"
#include "tests/engine/form_factors/radial_references.h"

namespace {

using namespace ff_test;
namespace st = lkrn_scattering_tables;

// Magnetic species 2 of pattern 1 from the library's <j0>..<j6> rows of a key.
void set_magnetic_species(const std::string &key, int J = 2) {
    // Row numbers count from 1, and 0 means the key has no row of that order; the copy loop below
    // therefore subtracts 1 and skips zeros. The <j0> row must exist, since every expected value
    // in these tests is built on it.
    const auto rows = st::find_magnetic_form_rows(key);
    ASSERT_GT(rows.j0, 0);
    auto &f = t::Form_Factor_Tables[0][static_cast<std::size_t>(J - 1)].f;
    // Cleared first because an order without a row is skipped below: its seven coefficients then
    // stay zero and the term adds nothing, instead of keeping values from an earlier key.
    f.fill(0.0f);
    const std::array<const std::vector<st::Magnetic_Form_Factor_Type> *, 4> tab{
        &st::Magnetic_j0, &st::Magnetic_j2, &st::Magnetic_j4, &st::Magnetic_j6};
    const std::array<int, 4> row{rows.j0, rows.j2, rows.j4, rows.j6};
    // Group g takes seven consecutive places, so <j0> fills f[0..6], <j2> f[7..13], <j4> f[14..20]
    // and <j6> f[21..27].
    for (std::size_t g = 0; g < 4; ++g)
        if (row[g] > 0)
            for (std::size_t i = 0; i < 7; ++i)
                f[7 * g + i] = (*tab[g])[static_cast<std::size_t>(row[g] - 1)].Coeff[i];
}

TEST(MagneticFormFactor, FerricIronJ0WithUnitCoefficient) {
    start();
    set_magnetic_species("MFE3");
    // The <j0> row of International Tables C 4.4.5 for Fe3+.
    const auto &f = t::Form_Factor_Tables[0][1].f;
    // The order is three pairs of amplitude and exponent, then a constant. At s2 = 0 the
    // exponentials are 1 and the sum is 0.3972 + 0.6295 - 0.0314 + 0.0044 = 0.9997, which times
    // 0.269542 gives the 0.269461 expected below.
    const std::array<float, 7> it{0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(f[i], it[i]);
    clear_atom(3);
    t::Atom_Param_Table.value(3, 19) = 1.0f;
    // Starting from -1 shows that both results are written, the imaginary part as an exact zero.
    float F = -1, Fi = -1;
    ff::Magnetic_Form_Factor(1, 2, 3, 0.0f, F, Fi);
    EXPECT_NEAR(F, 0.269461f, 1e-6f);
    EXPECT_EQ(Fi, 0.0f);
    // At s2 = 0.1 the three terms are about 0.1056, 0.3855 and -0.0303; with the constant they sum
    // to 0.4652, and times 0.269542 this is 0.1254.
    ff::Magnetic_Form_Factor(1, 2, 3, 0.1f, F, Fi);
    EXPECT_NEAR(F, 0.125400f, 1e-6f);
}

TEST(MagneticFormFactor, HigherTermsVanishAtZeroAndDerivativesFollowTheCodes) {
    start();
    set_magnetic_species("MFE3");
    clear_atom(3);
    auto &at = t::Atom_Param_Table;
    // Positions 19 to 22 get 2.6, 2.7, 2.8 and 2.9. All four are nonzero, so a higher term that
    // failed to vanish at s2 = 0 would show up in F.
    for (int k = 19; k <= 22; ++k)
        at.value(3, k) = 0.7f + 0.1f * static_cast<float>(k);
    float F = 0, Fi = 0;
    Slots D1, D2;
    // The filler 5 makes the zeros checked below proof that the call clears both arrays.
    D1.fill(5.0f);
    D2.fill(5.0f);
    ff::Magnetic_Form_Factor(1, 2, 3, 0.0f, F, Fi, D1, D2);
    const auto &c = t::Form_Factor_Tables[0][1].f;
    EXPECT_FLOAT_EQ(F, 0.269542f * at.value(3, 19) * (c[0] + c[2] + c[4] + c[6]));
    for (float d : D1)
        EXPECT_EQ(d, 0.0f); // nothing refined
    for (float d : D2)
        EXPECT_EQ(d, 0.0f);

    // Refined 20 and 21 only: the slot is 0.269542 <jl>, and F is linear in them.
    at.param_number(3, 20) = 4;
    // The numbers 4 and 7 differ from the positions on purpose: a nonzero number only marks the
    // position as refined, and the derivative goes to the slot of the position, D1[19] and D1[20].
    at.param_number(3, 21) = 7;
    const float s2 = 0.15f;
    D2.fill(5.0f);
    ff::Magnetic_Form_Factor(1, 2, 3, s2, F, Fi, D1, D2);
    for (int k = 1; k <= 64; ++k) {
        const float d = D1[static_cast<std::size_t>(k - 1)];
        if (k == 20 || k == 21) {
            // F is linear in the coefficients, so the central difference has no truncation error
            // and the large step 1e-2 just keeps float rounding small.
            const double num = central(3, k, 1e-2, [&] {
                float f2 = 0, fi2 = 0;
                ff::Magnetic_Form_Factor(1, 2, 3, s2, f2, fi2);
                return static_cast<double>(f2);
            });
            EXPECT_NEAR(d, num, 1e-5) << k;
            EXPECT_NE(d, 0.0f) << k;
        } else {
            EXPECT_EQ(d, 0.0f) << k;
        }
        // The imaginary part is zero for any coefficient, so its derivatives are zero in the
        // refined slots too.
        EXPECT_EQ(D2[static_cast<std::size_t>(k - 1)], 0.0f);
    }
}

TEST(RadialIntegrals, TabulatedFillsAsManyAsTheArrayHolds) {
    start();
    set_magnetic_species("MFE3");
    const auto &c = t::Form_Factor_Tables[0][1].f;
    std::array<float, 2> two{9, 9}, dtwo{9, 9};
    // The array length decides how many orders are returned: two elements give <j0> and <j2>. The
    // 9s must be overwritten in both arrays.
    ff::Tabulated_Radial_Integrals(1, 2, 0.0f, two, dtwo);
    EXPECT_FLOAT_EQ(two[0], c[0] + c[2] + c[4] + c[6]);
    EXPECT_EQ(two[1], 0.0f);
    EXPECT_EQ(dtwo[0], 0.0f);
    EXPECT_EQ(dtwo[1], 0.0f);

    // Four elements agree with the magnetic form factor of unit coefficients,
    // and a shorter array gets the same leading values.
    std::array<float, 4> four{}, dfour{};
    const float s2 = 0.2f;
    ff::Tabulated_Radial_Integrals(1, 2, s2, four, dfour);
    ff::Tabulated_Radial_Integrals(1, 2, s2, two, dtwo);
    // Exact equality is intended: a shorter array cuts the list of orders but must not change the
    // arithmetic of those that remain.
    EXPECT_EQ(two[0], four[0]);
    EXPECT_EQ(two[1], four[1]);
    clear_atom(3);
    for (int g = 0; g < 4; ++g) {
        // One coefficient is 1 and the other three are 0, so F isolates a single order; g = 2 sets
        // position 21 and must return 0.269542 times four[2].
        for (int k = 19; k <= 22; ++k)
            t::Atom_Param_Table.value(3, k) = k == 19 + g ? 1.0f : 0.0f;
        float F = 0, Fi = 0;
        ff::Magnetic_Form_Factor(1, 2, 3, s2, F, Fi);
        EXPECT_NEAR(F, 0.269542f * four[static_cast<std::size_t>(g)], 1e-7f) << g;
    }
}

TEST(RadialIntegrals, HydrogenAgainstQuadrature) {
    start();
    // 16 / (4 + a0^2)^2 for 1s at Z = 1, k = 1.
    std::array<float, 1> j1s{}, d1s{};
    // The arguments are n, l, Lmax, Z and k. With k in inverse angstrom and Z in units of the Bohr
    // radius a0, the closed form is 16 / 4.280028^2 = 0.87343.
    ff::Hydrogen_Radial_Integrals(1, 0, 0, 1.0f, 1.0f, j1s, d1s);
    const double a0 = 0.52917725;
    EXPECT_NEAR(j1s[0], 16.0 / ((4.0 + a0 * a0) * (4.0 + a0 * a0)), 1e-6);
    for (const auto &c : radial_references::Hydrogen) {
        const int n = static_cast<int>(c.args[0]), l = static_cast<int>(c.args[1]),
                  Lmax = static_cast<int>(c.args[2]);
        std::array<float, 4> jl{}, djl{};
        ff::Hydrogen_Radial_Integrals(n, l, Lmax, static_cast<float>(c.args[3]),
                                      static_cast<float>(c.args[4]), jl, djl);
        for (std::size_t J = 0; J < 4; ++J) {
            // Element J belongs to order L = 2J. Reference lists may be shorter than four, and the
            // elements past their end must come back as zero.
            const double ref = J < c.jl.size() ? c.jl[J] : 0.0;
            // The absolute part of the tolerance carries references near zero, where a relative
            // bound alone would be tighter than float precision.
            EXPECT_NEAR(jl[J], ref, 2e-6 + 1e-5 * std::abs(ref)) << n << " " << l << " J " << J;
        }
    }
}

TEST(RadialIntegrals, SlaterAgainstQuadratureAndClosedForm) {
    start();
    for (const auto &c : radial_references::Slater) {
        const int n = static_cast<int>(c.args[0]), Lmax = static_cast<int>(c.args[1]);
        std::array<float, 4> jl{}, djl{};
        ff::Slater_Radial_Integrals(n, Lmax, static_cast<float>(c.args[2]),
                                    static_cast<float>(c.args[3]), jl, djl);
        for (std::size_t J = 0; J < 4; ++J) {
            const double ref = J < c.jl.size() ? c.jl[J] : 0.0;
            EXPECT_NEAR(jl[J], ref, 2e-6 + 1e-5 * std::abs(ref)) << n << " J " << J;
        }
    }
    // n 0, zeta 1, k 1: 4 Im 1/(2 - i)^2 = 16/25.
    std::array<float, 1> j{}, dj{};
    // Unlike the hydrogen-like case no a0 enters: zeta and k share one unit. The squared orbital
    // is exp(-2r), its norm integral is 1/4, hence the factor 4, and 1/(2 - i)^2 = (3 + 4i)/25 has
    // the imaginary part 4/25.
    ff::Slater_Radial_Integrals(0, 0, 1.0f, 1.0f, j, dj);
    EXPECT_NEAR(j[0], 0.64f, 1e-6f);
}

TEST(RadialIntegrals, UnitNormAtZeroMomentum) {
    start();
    for (int n = 1; n <= 6; ++n)
        for (int l = 0; l < n; ++l) {
            std::array<float, 4> jl{}, djl{};
            // At k = 0 the Bessel function j0 is 1 and the higher ones are 0, so the first element
            // is the norm of the radial function. The loops cover every l below n up to n = 6.
            ff::Hydrogen_Radial_Integrals(n, l, 6, 1.7f, 0.0f, jl, djl);
            EXPECT_NEAR(jl[0], 1.0f, 1e-6f) << n << " " << l;
            for (std::size_t J = 1; J < 4; ++J)
                EXPECT_EQ(jl[J], 0.0f) << n << " " << l;
        }
    for (int n = 0; n <= 9; ++n) {
        std::array<float, 3> jl{}, djl{};
        ff::Slater_Radial_Integrals(n, 4, 3.3f, 0.0f, jl, djl);
        EXPECT_NEAR(jl[0], 1.0f, 1e-6f) << n;
        EXPECT_EQ(jl[1], 0.0f);
    }
}

TEST(RadialIntegrals, LmaxSetsTheFilledElements) {
    start();
    // An odd Lmax fills no more than the even number below it: 2 and 3 both give the elements for
    // L = 0 and L = 2.
    for (int Lmax : {2, 3}) {
        std::array<float, 4> jl{}, djl{}, sl{}, dsl{};
        // With 7 as filler, the zeros expected beyond Lmax must have been written by the call.
        jl.fill(7.0f);
        sl.fill(7.0f);
        ff::Hydrogen_Radial_Integrals(3, 1, Lmax, 2.0f, 3.0f, jl, djl);
        ff::Slater_Radial_Integrals(2, Lmax, 2.0f, 3.0f, sl, dsl);
        EXPECT_NE(jl[1], 0.0f);
        EXPECT_NE(sl[1], 0.0f);
        EXPECT_EQ(jl[2], 0.0f);
        EXPECT_EQ(jl[3], 0.0f);
        EXPECT_EQ(sl[2], 0.0f);
        EXPECT_EQ(dsl[3], 0.0f);
    }
}

TEST(RadialIntegrals, DerivativesEqualCentralDifferences) {
    start();
    struct H {
        int n, l;
        float Z, k;
    };
    for (const H c :
         {H{1, 0, 1.0f, 1.0f}, H{2, 1, 1.0f, 2.0f}, H{3, 2, 3.0f, 4.0f}, H{4, 0, 2.0f, 3.0f}}) {
        // The even multipoles of the squared orbital, L up to 2l.
        std::array<float, 3> jl{}, djl{}, up{}, dn{}, dummy{};
        const int Lmax = 2 * c.l;
        ff::Hydrogen_Radial_Integrals(c.n, c.l, Lmax, c.Z, c.k, jl, djl);
        // The step scales with Z, so its relative size is 1e-3 in each case, for example 0.003 at
        // Z = 3.
        const float h = 1e-3f * c.Z;
        ff::Hydrogen_Radial_Integrals(c.n, c.l, Lmax, c.Z + h, c.k, up, dummy);
        ff::Hydrogen_Radial_Integrals(c.n, c.l, Lmax, c.Z - h, c.k, dn, dummy);
        for (std::size_t J = 0; J <= static_cast<std::size_t>(c.l); ++J)
            EXPECT_NEAR(djl[J], (up[J] - dn[J]) / (2 * h), 2e-3 * (std::abs(djl[J]) + 0.01))
                << c.n << " " << c.l << " J " << J;
    }
    for (int n : {0, 2, 5}) {
        const float z = 2.5f, k = 3.0f, h = 2e-3f;
        // The limit 4 keeps the orders within the three elements: n = 0 gives Lmax 0 and one
        // comparison, n = 2 and n = 5 give Lmax 4 and three.
        const int Lmax = std::min(2 * n, 4);
        std::array<float, 3> jl{}, djl{}, up{}, dn{}, dummy{};
        ff::Slater_Radial_Integrals(n, Lmax, z, k, jl, djl);
        ff::Slater_Radial_Integrals(n, Lmax, z + h, k, up, dummy);
        ff::Slater_Radial_Integrals(n, Lmax, z - h, k, dn, dummy);
        for (std::size_t J = 0; J <= static_cast<std::size_t>(Lmax / 2); ++J)
            EXPECT_NEAR(djl[J], (up[J] - dn[J]) / (2 * h), 2e-3 * (std::abs(djl[J]) + 0.01))
                << n << " J " << J;
    }
}

TEST(RadialIntegrals, CrossIntegralAgainstQuadrature) {
    start();
    for (const auto &c : radial_references::Cross) {
        const int n = static_cast<int>(c.args[0]);
        const auto Zp = static_cast<float>(c.args[1]), Zs = static_cast<float>(c.args[2]),
                   k = static_cast<float>(c.args[3]);
        std::array<float, 1> j1{};
        std::array<float, 2> dj1{};
        // The cross integral has one value, of order 1, but two derivatives: dj1[0] by Zp and
        // dj1[1] by Zs. Each charge is therefore shifted on its own below while the other stays
        // fixed.
        ff::Hydrogen_Cross_Radial_Integral(n, Zp, Zs, k, j1, dj1);
        EXPECT_NEAR(j1[0], c.j1[0], 2e-6 + 1e-5 * std::abs(c.j1[0])) << n;
        std::array<float, 1> up{}, dn{};
        std::array<float, 2> dummy{};
        const float h = 1e-3f;
        ff::Hydrogen_Cross_Radial_Integral(n, Zp + h, Zs, k, up, dummy);
        ff::Hydrogen_Cross_Radial_Integral(n, Zp - h, Zs, k, dn, dummy);
        EXPECT_NEAR(dj1[0], (up[0] - dn[0]) / (2 * h), 2e-3 * (std::abs(dj1[0]) + 0.01)) << n;
        ff::Hydrogen_Cross_Radial_Integral(n, Zp, Zs + h, k, up, dummy);
        ff::Hydrogen_Cross_Radial_Integral(n, Zp, Zs - h, k, dn, dummy);
        EXPECT_NEAR(dj1[1], (up[0] - dn[0]) / (2 * h), 2e-3 * (std::abs(dj1[1]) + 0.01)) << n;
    }
}

TEST(RadialIntegrals, InvalidQuantumNumbersAndChargesStop) {
    struct Case {
        int which, n, l;
        float Z;
        const char *text;
    };
    // The field which selects the function: 0 the single-orbital integrals, 1 the cross integral,
    // which ignores l and takes Z as its second charge. The limits are tested from just outside,
    // such as l = n = 2, or n = 1 for the cross integral, whose p orbital needs n of at least 2.
    // Texts are compared exactly, including leading and trailing blanks.
    const Case cases[] = {
        {0, 2, 2, 1.0f, " Invalid n in hydrogen-like radial function"},
        {0, 3, 1, 0.0f, "Zeff smaller or equal zero in hydrogen-like radial function"},
        {0, 3, 1, -2.0f, "Zeff smaller or equal zero in hydrogen-like radial function"},
        {1, 1, 0, 1.0f, " Invalid n in hydrogen-like radial function "},
        {1, 2, 0, 0.0f, "Zeff smaller or equal zero in hydrogen-like radial function"},
    };
    for (const Case &c : cases) {
        start();
        // The 3s show that the results are already zeroed when the stop is thrown, so a caller
        // that catches it finds no stale values.
        std::array<float, 2> jl{3, 3}, djl{3, 3};
        bool stopped = false;
        try {
            if (c.which == 0)
                ff::Hydrogen_Radial_Integrals(c.n, c.l, 2, c.Z, 1.0f, jl, djl);
            else
                ff::Hydrogen_Cross_Radial_Integral(c.n, 1.0f, c.Z, 1.0f, jl, djl);
        } catch (const lkrn_runtime::Program_Stop &) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << c.text;
        // ASSERT rather than EXPECT, because the next line reads element 0 and needs the message
        // to be there.
        ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
        EXPECT_EQ(lkrn_test::Captured_Messages[0], c.text);
        EXPECT_EQ(jl[0], 0.0f);
    }
}

} // namespace
