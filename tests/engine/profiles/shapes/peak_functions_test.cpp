/*
 * Checks the closed-form peak-shape functions against hand-worked values, limiting cases and
 * numerical derivatives. Widths are combined into one FWHM and a mixing parameter, and a separate
 * fit splits a pseudo-Voigt back into its Gaussian and Lorentzian widths. Analytic derivatives are
 * compared with central differences of the value functions, so an error in a value and its
 * derivative together is caught only by the fixed numbers. The tests share no state and can run in
 * any order.
 */
#include "engine/profiles/shapes/peak_functions.h"

#include <cmath>

#include <gtest/gtest.h>

namespace pf = lkrn_peak_functions;

namespace {

TEST(TchFwhmEta, CombinesWidthsAndKeepsTheLimits) {
    struct Case {
        float HG, HL, H, eta;
    };
    // (1, 1) by hand from the five-term sum; one width alone is that width,
    // Gaussian (1e-6) or Lorentzian (1.36603 - 0.47719 + 0.11116 = 1).
    const Case cases[] = {{1.0f, 1.0f, 1.634643f, 0.682539f},
                          {0.37f, 0.0f, 0.37f, 1.0e-6f},
                          {0.0f, 0.25f, 0.25f, 1.0f},
                          {0.0f, 0.0f, 0.0f, 1.0e-6f}};
    for (const Case &c : cases) {
        // Starting from -1 makes an output that was left unwritten fail the comparison.
        float H = -1, eta = -1;
        pf::Tch_Fwhm_Eta(c.HG, c.HL, H, eta);
        EXPECT_NEAR(H, c.H, 2e-6f) << c.HG << " " << c.HL;
        EXPECT_NEAR(eta, c.eta, 2e-6f) << c.HG << " " << c.HL;
        EXPECT_FALSE(std::isnan(H) || std::isnan(eta));
    }
}

TEST(TchFwhmEta, DerivativesMatchCentralDifferences) {
    const float HG = 0.21f, HL = 0.08f, h = 1e-3f;
    float H, eta, dHG, dHL, deG, deL;
    pf::Tch_Fwhm_Eta(HG, HL, H, eta);
    // H is an input here, so Tch_Fwhm_Eta has to run first with the same widths.
    pf::Tch_Derivatives(HG, HL, H, dHG, dHL, deG, deL);
    auto at = [](float g, float l, bool want_eta) {
        float H2, e2;
        pf::Tch_Fwhm_Eta(g, l, H2, e2);
        return want_eta ? e2 : H2;
    };
    EXPECT_NEAR(dHG, (at(HG + h, HL, false) - at(HG - h, HL, false)) / (2 * h), 2e-3f);
    EXPECT_NEAR(dHL, (at(HG, HL + h, false) - at(HG, HL - h, false)) / (2 * h), 2e-3f);
    EXPECT_NEAR(deG, (at(HG + h, HL, true) - at(HG - h, HL, true)) / (2 * h), 1e-2f);
    EXPECT_NEAR(deL, (at(HG, HL + h, true) - at(HG, HL - h, true)) / (2 * h), 1e-2f);

    // The first argument selects what is returned: 0 gives eta, 1 the width derivatives and 2 the
    // derivative of eta by q. Outputs that are not wanted are passed as null or left at their
    // defaults.
    float H0, q, e0, a, b, dq;
    pf::Tch_Pv_Parameters(0, HG, HL, H0, q, &e0);
    EXPECT_FLOAT_EQ(H0, H);
    EXPECT_FLOAT_EQ(e0, eta);
    pf::Tch_Pv_Parameters(1, HG, HL, H0, q, nullptr, &a, &b);
    EXPECT_FLOAT_EQ(a, dHG);
    EXPECT_FLOAT_EQ(b, dHL);
    pf::Tch_Pv_Parameters(2, HG, HL, H0, q, nullptr, nullptr, nullptr, &dq);
    // Term by term the derivative of 1.36603 q - 0.47719 q^2 + 0.11116 q^3, with 2 * 0.47719 =
    // 0.95438 and 3 * 0.11116 = 0.33348.
    EXPECT_FLOAT_EQ(dq, 1.36603f - 0.95438f * q + 0.33348f * q * q);
}

TEST(PseudoVoigt, ValueSlopeAndEtaDerivativeAgree) {
    for (float eta : {0.0f, 0.3f, 1.0f}) {
        for (float X : {0.0f, 0.4f, 3.0f}) {
            const float h = 1e-3f;
            // Pv_Slope returns the negative of the derivative, hence the leading minus.
            float slope = -(pf::Pv_Value(eta, X + h) - pf::Pv_Value(eta, X - h)) / (2 * h);
            EXPECT_NEAR(pf::Pv_Slope(eta, X), slope, 2e-3f);
            // The profile is linear in eta, so its eta derivative is the pure Lorentzian minus the
            // pure Gaussian: 0.63662 - 0.93944 = -0.30282 at X = 0.
            EXPECT_NEAR(pf::Pv_Eta_Derivative(X), pf::Pv_Value(1, X) - pf::Pv_Value(0, X), 1e-6f);
            EXPECT_NEAR(pf::Pv_Eta_Derivative_Unnormalized(X),
                        pf::Pv_Value_Unnormalized(1, X) - pf::Pv_Value_Unnormalized(0, X), 1e-6f);
        }
    }
    // Peak heights for unit area and unit FWHM: 2 sqrt(ln 2 / pi) for the Gaussian and 2 / pi for
    // the Lorentzian.
    EXPECT_FLOAT_EQ(pf::Pv_Value(0, 0), 0.93943727f);
    EXPECT_FLOAT_EQ(pf::Pv_Value(1, 0), 0.63661975f);
}

TEST(PearsonVII, RatioEqualsTheGammaQuotientAndItsDerivative) {
    auto ratio = [](double m) { return std::exp(std::lgamma(m) - std::lgamma(m - 0.5)); };
    for (int i = 1; i <= pf::Pearson_VII_Rows; ++i) {
        // Row 1 is m = 0.60. Gamma(m - 0.5) needs m above 0.5, which the table start respects.
        double m = 0.58 + 0.02 * i;
        const auto &row = pf::Pearson_VII_Table[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(row.R, ratio(m), 1e-6) << i;
        double d = (ratio(m + 1e-5) - ratio(m - 1e-5)) / 2e-5;
        EXPECT_NEAR(row.dR, d, 1e-4) << i;
    }
    // Table interpolation, then one and three recurrence steps.
    for (float m : {0.6f, 0.93f, 1.0f, 2.25f, 4.1f}) {
        // 0.93 lies midway between the rows at 0.92 and 0.94, where linear interpolation is
        // weakest.
        float R, dR;
        pf::Pearson_VII_Ratio(m, R, dR);
        EXPECT_NEAR(R, ratio(m), 1e-4 * ratio(m)) << m; // linear in steps of 0.02
        double d = (ratio(m + 1e-5) - ratio(m - 1e-5)) / 2e-5;
        EXPECT_NEAR(dR, d, 1e-3 * std::fabs(d) + 1e-4) << m;
    }
}

TEST(AsymFaFb, BerarBaldinozziFunctions) {
    float Fa, Fb;
    pf::Asym_Fa_Fb(0.5f, Fa, Fb);
    EXPECT_NEAR(Fa, std::exp(-0.25f), 1e-6f);
    // Built from the returned Fa, so this line tests only the ratio of -2.
    EXPECT_NEAR(Fb, Fa * (1.0f - 3.0f), 1e-6f);
}

TEST(PvToVoigtWidths, DeKeijserFits) {
    struct Case {
        float eta, HG, HL;
    };
    // The fits at eta 1 give -0.0047 H for the Gaussian width.
    const Case cases[] = {
        {0.0f, 1.0028f, 0.0017f}, {1.0f, -0.0047f, 0.9953f}, {0.5f, 0.7375f, 0.4359f}};
    for (const Case &c : cases) {
        float HG, HL;
        // A width of 2 instead of 1 also shows that both results scale with H: eta 0.5 gives about
        // 1.475 and 0.872 before the division.
        pf::Pv_To_Voigt_Widths(2.0f, c.eta, HG, HL);
        EXPECT_NEAR(HG / 2.0f, c.HG, 5e-4f) << c.eta;
        EXPECT_NEAR(HL / 2.0f, c.HL, 5e-4f) << c.eta;
    }
    float HG, HL;
    pf::Pv_To_Voigt_Widths(1.0f, 1.2f, HG, HL); // phi below 2/pi
    EXPECT_EQ(HL, 0.0f);
    EXPECT_GT(HG, 0.0f);
}

} // namespace
