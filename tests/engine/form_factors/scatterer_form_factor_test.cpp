// Spherical-harmonic scatterers: the isotropic term is a spherical shell of
// weight w, odd terms enter the imaginary part, the frame rotation and the
// cubic harmonics are applied, and every derivative equals a central
// difference when both arrays are present.
#include <array>
#include <cmath>
#include <complex>
#include <string>

#include <gtest/gtest.h>

#include "library/foundation/spher_harm.h"
#include "tests/engine/form_factors/ff_support.h"

namespace {

using namespace ff_test;
// Full double precision matters here: the expected values are worked out in double and compared
// with float results to about one part in a million.
constexpr double Pi_Scatterer = 3.14159265358979323846;

// One harmonic of the record with its coefficient c. For kind "ylmp" the three integers are l, m
// and p; for "klj" the second one carries j and p stays 0.
struct Term {
    int l, m, p;
    float c;
};

// Atom 20 of type "SASH" with one harmonic record.
void set_sash(const std::string &kind, std::initializer_list<Term> terms, float R, float w,
              const std::array<float, 9> &frame = {1, 0, 0, 0, 1, 0, 0, 0, 1}) {
    // Clearing comes first, so values left by an earlier set_sash cannot leak into this record. It
    // also means that parameter numbers have to be set after this call.
    clear_atom(20);
    // The plain tables count atoms from 0, so atom 20 is index 19, while Atom_Param_Table is
    // addressed with the atom number 20 itself.
    t::Typ[19] = "SASH";
    t::Sash_Shape_Table.assign(1, {});
    auto &rec = t::Sash_Shape_Table[0];
    rec.kind = kind;
    rec.nterms = static_cast<int>(terms.size());
    rec.frame = frame;
    int k = 0;
    for (const Term &tm : terms) {
        rec.indices[static_cast<std::size_t>(k)] = {tm.l, tm.m, tm.p};
        // The coefficient of term k sits in slot 21 + k, so four terms fill slots 21 to 24, right
        // behind the radius (19) and the weight (20).
        t::Atom_Param_Table.value(20, 21 + k) = tm.c;
        ++k;
    }
    t::Spc[19] = 1;
    t::Atom_Param_Table.value(20, 19) = R;
    t::Atom_Param_Table.value(20, 20) = w;
}

// Evaluates atom 20 and returns F as one complex number. A null pointer becomes an empty span,
// which is how the tests ask for no derivatives, or for one of the two arrays alone.
std::complex<double> sash(float s2, const Vec3 &h, Slots *dre = nullptr, Slots *dim = nullptr) {
    float re = 0, im = 0;
    ff::Scatterer_Form_Factor(1, 1, -1, 20, s2, h, re, im,
                              dre ? std::span<float>(*dre) : std::span<float>(),
                              dim ? std::span<float>(*dim) : std::span<float>());
    return {re, im};
}

// s^2 of h in the cubic cell of side 5.
float cubic_s2_of(const Vec3 &h) {
    // s^2 = |h|^2 / (4 a^2) with a = 5 gives the divisor 100; h = (1,2,2) has 9 / 100 = 0.09, so s
    // = 0.3.
    return (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / 100.0f;
}

TEST(ScattererFormFactor, IsotropicTermIsAShellOfWeightW) {
    start();
    const float fp = 0.35f, fpp = 0.8f;
    set_xray_species(1, Oxygen, 8.0f, fp, fpp);
    for (const float R : {0.7f, 1.4f, 2.9f}) {
        set_sash("ylmp", {{0, 0, 1, 1.0f}}, R, 0.6f);
        const Vec3 h{1, 2, 2};
        const float s2 = cubic_s2_of(h);
        const std::complex<double> F = sash(s2, h);
        // x is Q R with Q = 4 pi s. For s = 0.3 and R = 0.7 it is 2.639, and sin(x) / x is the
        // spherical Bessel function j0 of the shell.
        const double x = 4 * Pi_Scatterer * std::sqrt(static_cast<double>(s2)) * R;
        const std::complex<double> expected =
            0.6 * std::complex<double>(f0_of(Oxygen, s2) + fp, fpp) * std::sin(x) / x;
        EXPECT_NEAR(F.real(), expected.real(), 1e-6 * std::abs(expected)) << R;
        EXPECT_NEAR(F.imag(), expected.imag(), 1e-6 * std::abs(expected)) << R;
    }
    // Electrons: Mott-Bethe on f, f'' as it is.
    t::Phase_Pattern[0][0].Jtyp = -4;
    set_sash("ylmp", {{0, 0, 1, 1.0f}}, 1.1f, 1.0f);
    const Vec3 h{2, 0, 1};
    const float s2 = cubic_s2_of(h);
    const std::complex<double> F = sash(s2, h);
    const double x = 4 * Pi_Scatterer * std::sqrt(static_cast<double>(s2)) * 1.1;
    const double fe = (8.0 - (f0_of(Oxygen, s2) + fp)) * 0.023934 / s2;
    // Here s^2 = 0.05 and x is about 3.09, close to pi, so sin(x) / x is only about 0.016. The
    // tolerance is therefore scaled by fe and not by the small product.
    EXPECT_NEAR(F.real(), fe * std::sin(x) / x, 1e-5 * std::abs(fe));
    EXPECT_NEAR(F.imag(), fpp * std::sin(x) / x, 1e-6);
}

TEST(ScattererFormFactor, OddTermsAreImaginaryAndTheFrameIsApplied) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.0f, 0.0f);
    const double y10 = std::sqrt(3.0 / (4.0 * Pi_Scatterer)); // Y10 along its axis
    // Along c* with the identity frame, and along a* with a frame that takes x to z.
    struct Case {
        Vec3 h;
        std::array<float, 9> frame;
    };
    // Both reflections have s^2 = 0.04 and must give the same F. The sign fixes how the nine
    // numbers are stored: taken column by column the second frame sends a* to +z, while taken row
    // by row it would send it to -z and flip the odd term.
    const Case cases[] = {{{0, 0, 2}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
                          {{2, 0, 0}, {0, 0, 1, 0, 1, 0, -1, 0, 0}}};
    for (const Case &c : cases) {
        set_sash("ylmp", {{1, 0, 1, 0.9f}}, 1.3f, 0.7f, c.frame);
        const float s2 = cubic_s2_of(c.h);
        const std::complex<double> F = sash(s2, c.h);
        const double x = 4 * Pi_Scatterer * std::sqrt(static_cast<double>(s2)) * 1.3;
        const double j1 = std::sin(x) / (x * x) - std::cos(x) / x;
        // The factor 2 sqrt(pi) is 1 / Y00. It makes a lone l = 0 term with coefficient 1 reduce
        // to w f j0, the shell of the first test, and it scales the higher terms alike.
        const double expected =
            2 * std::sqrt(Pi_Scatterer) * 0.7 * f0_of(Oxygen, s2) * 0.9 * y10 * j1;
        EXPECT_NEAR(F.real(), 0.0, 1e-6);
        EXPECT_NEAR(F.imag(), expected, 1e-5 * std::abs(expected));
    }
    // Cubic harmonics take the (l, j) of the term; l = 4 is real (i^4 = 1).
    set_sash("klj", {{4, 1, 0, 1.2f}}, 1.0f, 1.0f);
    const Vec3 h{1, 2, 3};
    const float s2 = cubic_s2_of(h);
    const std::complex<double> F = sash(s2, h);
    const lkrn_vec3::Vec3 u{1, 2, 3};
    const double K = lkrn_spherical_harmonics::Cubic_Harmonic(4, 1, u);
    // With K = 0 the expected value would vanish and the comparison below would prove nothing
    // about the harmonic.
    ASSERT_NE(K, 0.0);
    const double x = 4 * Pi_Scatterer * std::sqrt(static_cast<double>(s2));
    // Closed form of the spherical Bessel function j4; with R = 1, x is simply 4 pi s.
    const double j4 = (105 / std::pow(x, 5) - 45 / std::pow(x, 3) + 1 / x) * std::sin(x) -
                      (105 / std::pow(x, 4) - 10 / std::pow(x, 2)) * std::cos(x);
    const double expected = 2 * std::sqrt(Pi_Scatterer) * f0_of(Oxygen, s2) * 1.2 * K * j4;
    EXPECT_NEAR(F.real(), expected, 1e-5 * std::abs(expected) + 1e-7);
    EXPECT_NEAR(F.imag(), 0.0, 1e-7);
}

TEST(ScattererFormFactor, DerivativesEqualCentralDifferences) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.2f, 0.6f);
    // The orders 0 to 3 put two terms in the real part (l = 0, 2) and two in the imaginary part (l
    // = 1, 3), so both derivative arrays are exercised.
    set_sash("ylmp", {{0, 0, 1, 1.0f}, {1, 1, 1, 0.3f}, {2, 1, 0, -0.4f}, {3, 2, 1, 0.25f}}, 1.2f,
             0.8f);
    // A nonzero parameter number marks a slot as refined; a slot numbered 0 gets no derivative, as
    // the weight shows further down.
    for (int pos = 19; pos <= 24; ++pos)
        t::Atom_Param_Table.param_number(20, pos) = pos;
    const Vec3 h{1, -2, 2};
    const float s2 = cubic_s2_of(h);
    Slots dre, dim;
    // The fill value 9 makes a slot that is not cleared visible in the zero checks below.
    dre.fill(9);
    dim.fill(9);
    sash(s2, h, &dre, &dim);
    for (int pos = 19; pos <= 24; ++pos)
        for (int part = 0; part < 2; ++part) {
            // The lambda recomputes F without derivative arrays and picks the part that belongs to
            // the array under test.
            const double num = central(20, pos, 1e-3, [&] {
                const auto F = sash(s2, h);
                return part == 0 ? F.real() : F.imag();
            });
            const float d = (part == 0 ? dre : dim)[static_cast<std::size_t>(pos - 1)];
            // The added 0.01 leaves an absolute margin of 2e-5 for derivatives that are zero or
            // nearly so, such as those of an even term in the imaginary part.
            EXPECT_NEAR(d, num, 2e-3 * (std::abs(num) + 0.01)) << pos << " part " << part;
        }
    for (int k = 1; k <= 64; ++k)
        if (k < 19 || k > 24) {
            EXPECT_EQ(dre[static_cast<std::size_t>(k - 1)], 0.0f) << k;
            EXPECT_EQ(dim[static_cast<std::size_t>(k - 1)], 0.0f) << k;
        }

    // Weight not refined: only the radius and the coefficients are written.
    t::Atom_Param_Table.param_number(20, 20) = 0;
    // The arrays still hold the previous derivatives, so a zero at index 19 also shows that the
    // call clears old values.
    sash(s2, h, &dre, &dim);
    EXPECT_EQ(dre[19], 0.0f);
    EXPECT_EQ(dim[19], 0.0f);
    EXPECT_NE(dre[18], 0.0f);
    EXPECT_NE(dre[20], 0.0f);

    // One array only: cleared, nothing written; the same when not refining.
    Slots only;
    only.fill(9);
    sash(s2, h, &only, nullptr);
    for (float d : only)
        EXPECT_EQ(d, 0.0f);
    // The parameter numbers of the atom stay set; the zero count alone has to suppress the
    // derivatives.
    g::Refined_Parameter_Count = 0;
    dre.fill(9);
    dim.fill(9);
    sash(s2, h, &dre, &dim);
    for (std::size_t k = 0; k < 64; ++k) {
        EXPECT_EQ(dre[k], 0.0f);
        EXPECT_EQ(dim[k], 0.0f);
    }
}

TEST(ScattererFormFactor, NoTermsAndZeroWeight) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.0f, 0.5f);
    // With no terms the sum is empty, so F and the derivatives by radius and weight must be zero
    // although both parameters are refined.
    set_sash("ylmp", {}, 1.0f, 1.0f);
    t::Atom_Param_Table.param_number(20, 19) = 1;
    t::Atom_Param_Table.param_number(20, 20) = 2;
    Slots dre, dim;
    const Vec3 h{1, 1, 1};
    std::complex<double> F = sash(cubic_s2_of(h), h, &dre, &dim);
    EXPECT_EQ(F, std::complex<double>(0, 0));
    EXPECT_EQ(dre[18], 0.0f);
    EXPECT_EQ(dre[19], 0.0f);
    // Weight 0: F = 0 and dF/dw is F of unit weight.
    set_sash("ylmp", {{0, 0, 1, 1.0f}}, 1.0f, 0.0f);
    t::Atom_Param_Table.param_number(20, 20) = 2;
    // F is linear in w, but its derivative cannot be formed as F / w here, since that would be 0 /
    // 0. The call with w = 1 below supplies the reference value.
    F = sash(cubic_s2_of(h), h, &dre, &dim);
    EXPECT_EQ(F, std::complex<double>(0, 0));
    t::Atom_Param_Table.value(20, 20) = 1.0f;
    const std::complex<double> unit = sash(cubic_s2_of(h), h);
    EXPECT_NEAR(dre[19], unit.real(), 1e-6);
    EXPECT_NEAR(dim[19], unit.imag(), 1e-6);
    // Q = 0: the isotropic term is w (f + i f'').
    t::Phase_Pattern[0][0].Jtyp = 0;
    // At Q = 0 the ratio sin(x) / x has to take its limit 1 and h has no direction. The weight is
    // still the 1 set above.
    F = sash(0.0f, {0, 0, 0});
    EXPECT_NEAR(F.real(), f0_of(Oxygen, 0.0f), 1e-5);
    EXPECT_NEAR(F.imag(), 0.5, 1e-6);
}

} // namespace
