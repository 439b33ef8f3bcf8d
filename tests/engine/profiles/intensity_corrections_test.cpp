/*
 * Checks the scalar intensity corrections against closed forms, a numerical cylinder transmission
 * and central differences. Absorption_Coeffs_MuR fills a shared coefficient row, which the
 * cylinder form of Tof_Absorption reads, so it has to be called first. The time-of-flight routines
 * return logarithmic derivatives, which the tests multiply by the factor itself, while the
 * Becker-Coppens routine returns plain ones.
 */
#include "engine/profiles/intensity_corrections.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/engine/support/cylinder_transmission.h"

namespace ic = lkrn_intensity_corrections;

namespace {

TEST(IntensityCorrections, CylinderFactorsAgainstTheTransmissionOfACylinder) {
    // Hewat's terms at a = sin(theta) = 0.5.
    ic::Absorption_Coeffs_MuR(1, 0.5f);
    EXPECT_NEAR(ic::Cylinder_Abs_Coeffs[0][0], 1.70213f, 6e-6f);
    EXPECT_NEAR(ic::Cylinder_Abs_Coeffs[0][1], -0.18645f, 6e-6f);
    // The stored row and the returned coefficients have to be identical, because the loop below
    // tests only the returned ones.
    EXPECT_EQ(ic::Cylinder_Abs_Coeffs[0], ic::Cylinder_Coeffs(0.5f));
    // Lobanov and Alte da Veiga: within 1.5 % of the quadrature on both branches at every angle,
    // the low angles of a strongly absorbing sample among them.
    for (double muR : {0.3, 1.0, 2.0, 2.99, 3.0, 5.0, 8.0})
        for (double tth : {10.0, 20.0, 60.0, 90.0, 140.0, 170.0}) {
            // Dividing by 360 instead of 180 halves the scattering angle while converting to
            // radians: 60 degrees gives sin(30 degrees) = 0.5.
            const float s = static_cast<float>(std::sin(tth * 3.14159265358979 / 360.0));
            const double A =
                ic::Cylinder_Absorption(ic::Cylinder_Coeffs(s), static_cast<float>(muR));
            EXPECT_NEAR(A / lkrn_test::cylinder_transmission(muR, tth), 1.0, 0.015)
                << muR << " " << tth;
        }
}

TEST(IntensityCorrections, TofAbsorptionTypesAndTheirDerivatives) {
    ic::Absorption_Coeffs_MuR(1, 0.5f);
    float A, r1, r2;
    ic::Tof_Absorption(1, 1, 0.0f, 0.0f, 1.3f, A, r1, r2);
    EXPECT_FLOAT_EQ(A, 1.0f);
    EXPECT_FLOAT_EQ(r2, -1.0f);
    // At zero absorption the logarithmic slope in the first coefficient is minus the wavelength,
    // -1.3, and in the second it is -1.
    EXPECT_FLOAT_EQ(r1, -1.3f);
    for (int type : {0, 5}) {
        ic::Tof_Absorption(1, type, 0.3f, 0.1f, 1.3f, A, r1, r2);
        EXPECT_EQ(A, 1.0f);
        EXPECT_EQ(r1, 0.0f);
    }
    ic::Tof_Absorption(1, 4, 3.0f, 0.0f, 1.0f, A, r1, r2); // u = 3: power form, v = 1
    EXPECT_FLOAT_EQ(A, ic::Cylinder_Abs_Coeffs[0][6]);
    // With lam = 1.2 the products a1 * lam are 0.24, 1.8 and 3.12, so the last lies past the
    // switch at u = 3 and both forms are differentiated.
    for (int type : {1, 2, 3, 4})
        for (float a1 : {0.2f, 1.5f, 2.6f}) {
            const float lam = 1.2f, a2 = 0.05f, h = 1e-3f;
            ic::Tof_Absorption(1, type, a1, a2, lam, A, r1, r2);
            float up, dn, x, y;
            ic::Tof_Absorption(1, type, a1 + h, a2, lam, up, x, y);
            ic::Tof_Absorption(1, type, a1 - h, a2, lam, dn, x, y);
            EXPECT_NEAR(r1 * A, (up - dn) / (2 * h), 2e-3f) << type << " " << a1;
            ic::Tof_Absorption(1, type, a1, a2 + h, lam, up, x, y);
            ic::Tof_Absorption(1, type, a1, a2 - h, lam, dn, x, y);
            EXPECT_NEAR(r2 * A, (up - dn) / (2 * h), 2e-3f) << type << " " << a1;
        }
}

TEST(IntensityCorrections, TofExtinction) {
    float E, rho;
    ic::Tof_Extinction(0.0f, 3.0f, 0.5f, E, rho);
    EXPECT_EQ(E, 1.0f);
    EXPECT_EQ(rho, 0.0f);
    // Here x = 2.0 * 0.5 = 1, and the pure back-scattering term is 1 / sqrt(1 + x).
    ic::Tof_Extinction(2.0f, 0.5f, 1.0f, E, rho); // back-scattering: E = E_B
    EXPECT_FLOAT_EQ(E, 1.0f / std::sqrt(2.0f));
    ic::Tof_Extinction(2.0f, 0.5f, 0.0f, E, rho); // x = 1: the asymptotic form
    EXPECT_NEAR(E, 0.7978846f * (1.0f - 1.0f / 8 - 3.0f / 128 - 15.0f / 1024), 1e-6f);
    // The values lie on both sides of x = 1, where the form changes, and far enough from it that
    // the step in ext does not cross over.
    for (float x : {0.3f, 0.8f, 4.0f}) {
        const float q = 0.5f, S = 0.4f, ext = x / q, h = 1e-3f;
        ic::Tof_Extinction(ext, q, S, E, rho);
        float up, dn, r;
        ic::Tof_Extinction(ext + h, q, S, up, r);
        ic::Tof_Extinction(ext - h, q, S, dn, r);
        EXPECT_NEAR(rho * E, (up - dn) / (2 * h), 1e-3f) << x;
    }
}

TEST(IntensityCorrections, MicroabsorptionAndBeckerCoppens) {
    float SR, a, b, c;
    ic::Microabsorption(0.1f, 0.3f, 0.0f, 0.2f, SR, a, b, c);
    EXPECT_FLOAT_EQ(SR, 0.9f);
    ic::Becker_Coppens_Terms R{0.01f, 1.2f, 0.2f, 0.1f};
    float y, dr, dg;
    // Model 0 has to write its neutral outputs, y = 1 and zero slopes, since the variables start
    // uninitialized.
    ic::Becker_Coppens_Extinction(100.0f, R, 0.5f, 0.3f, 0, y, &dr, &dg);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(dr, 0.0f);
    EXPECT_EQ(dg, 0.0f);
    for (int model : {1, 2}) {
        const float r = 0.5f, g = 0.3f, h = 1e-3f;
        ic::Becker_Coppens_Extinction(100.0f, R, r, g, model, y, &dr, &dg);
        float up, dn;
        // The derivative pointers are optional, and the shifted calls omit them so that dr and dg
        // keep their analytic values.
        ic::Becker_Coppens_Extinction(100.0f, R, r + h, g, model, up);
        ic::Becker_Coppens_Extinction(100.0f, R, r - h, g, model, dn);
        EXPECT_NEAR(dr, (up - dn) / (2 * h), 2e-3f) << model;
        ic::Becker_Coppens_Extinction(100.0f, R, r, g + h, model, up);
        ic::Becker_Coppens_Extinction(100.0f, R, r, g - h, model, dn);
        EXPECT_NEAR(dg, (up - dn) / (2 * h), 2e-3f) << model;
    }
}

} // namespace
