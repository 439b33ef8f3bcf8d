// The conical spiral in P1: orientation factors, the half-angle split between
// fundamentals and satellites, the phase sign, the preparation warnings, an
// explicit sum over eight cells of the turning moments, and derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engine/structure_factors/special_structure_factors.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_runtime;

// Zeroes the marks of every phase, so that the next structure factor call prepares the phase
// again. Needed after a change of parameters and wherever a test expects the preparation warnings
// anew.
void clear_marks() {
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// One magnetic atom: fractional position, occupancy, moment `mu`, half-angle `gamma` of the cone
// in degrees and `phase` in turns, so 0.15 means 54 degrees.
struct Cone_Atom {
    Vec3 x;
    float occ, mu, gamma, phase;
};

// Orthorhombic 4 x 5 x 6, k = (0 0 1/8) and -k, <j0> = 1; the cone axis at
// azimuth phi and polar angle theta (Cartesian frame of the cell).
void cone_phase(const std::vector<Cone_Atom> &atoms, float phi, float theta) {
    // Tables and marks are cleared first, so nothing of an earlier phase remains. The atom slots
    // filled below are 6 moment, 7 half-angle, 8 phase, 9 and 10 the azimuth and polar angle of
    // the axis.
    clear_tables();
    clear_marks();
    set_phase_group(1, "P 1");
    set_phase_cell(1, {4, 5, 6, 90, 90, 90});
    t::Phase_Header[0].Jbt = 5;
    t::Phase_Header[0].Nat = static_cast<int>(atoms.size());
    auto &pv = t::Propagation_Vectors[0];
    pv = {};
    pv.Nvk = 2;
    pv.Mark = 'Y';
    // The order fixes the k index used by the tests: 1 is +k, 2 is -k, and 0 means a fundamental
    // reflection.
    pv.k = {Vec3{0, 0, 0.125f}, Vec3{0, 0, -0.125f}};
    t::Minus_K_Equivalent[0] = {0, 0};
    t::Form_Factor_Tables[0][0] = {};
    t::Form_Factor_Tables[0][0].f[6] = 1.0f;
    auto &at = t::Atom_Param_Table;
    for (std::size_t j = 0; j < atoms.size(); ++j) {
        const int iat = static_cast<int>(j) + 1;
        const Cone_Atom &a = atoms[j];
        set_atom(iat, {"M", "", a.x, a.occ, 0, {}}, 0);
        t::Species_Index[0][j][1] = 1;
        at.value(iat, 6) = a.mu;
        at.value(iat, 7) = a.gamma;
        at.value(iat, 8) = a.phase;
        // The odd angles 77 and 13 on later atoms would change F2 if their own axis were ever
        // read.
        at.value(iat, 9) = j == 0 ? phi : 77.0f; // only the first atom's axis counts
        at.value(iat, 10) = j == 0 ? theta : 13.0f;
    }
}

// `H` holds the integer indices and `hr` the true position of the reflection, k included; the
// caller keeps both consistent with `kidx`. F2 starts at -1, a value no intensity can have, so a
// call that leaves it unset shows up.
float cone(const std::array<int, 3> &H, const Vec3 &hr, int kidx, int icent = 1, int nsym = 0) {
    float F2 = -1;
    const int nat = t::Phase_Header[0].Nat;
    sfac::Sf_Type5_P1(1, 1, 1, nsym, nat, 0, icent, H, hr, ss_of(1, hr), F2, &kidx);
    return F2;
}

TEST(ConicalModel, OrientationFactorsAndTheHalfAngle) {
    allocate_arrays();
    // One atom, mu 2, gamma 30, axis along c; p = 0.269542.
    cone_phase({{{0, 0, 0}, 1, 2, 30, 0}}, 0, 0);
    const double p = 0.269542;
    // Only the part of the moment along the axis, mu cos(gamma), feeds the fundamentals, and the
    // turning part mu sin(gamma) feeds the satellites. Here that gives (1.732 p)^2 = 0.2180 and (1
    // p)^2 = 0.0727.
    const double ax = std::pow(2 * std::cos(30 * M_PI / 180) * p, 2);
    const double sat = std::pow(2 * std::sin(30 * M_PI / 180) * p, 2);
    struct Case {
        std::array<int, 3> H;
        Vec3 hr;
        int kidx;
        double expected;
    };
    // Only components perpendicular to the scattering vector count. Along the axis the constant
    // part vanishes, while the turning part has both its components perpendicular; each satellite
    // carries half the amplitude of each, so the factor is 1/4 + 1/4 = 1/2.
    for (const Case &c : {Case{{0, 0, 1}, {0, 0, 1}, 0, 0.0},            // axis parallel
                          Case{{0, 0, 1}, {0, 0, 1.125f}, 1, 0.5 * sat}, // parallel, satellite
                          Case{{1, 0, 0}, {1, 0, 0}, 0, ax}}) {          // perpendicular
        const float F2 = cone(c.H, c.hr, c.kidx);
        EXPECT_NEAR(F2, c.expected, 1e-6 * (1 + c.expected)) << c.kidx;
    }
    // Perpendicular satellite: q = 1/4 (the axis along a).
    cone_phase({{{0, 0, 0}, 1, 2, 30, 0}}, 0, 90);
    // One of the two turning components now lies along the scattering vector and drops out,
    // leaving 1/4.
    EXPECT_NEAR(cone({0, 0, 1}, {0, 0, 1.125f}, 1), 0.25 * sat, 1e-6);
    // Half-angle 0: everything on the fundamentals.
    cone_phase({{{0, 0, 0}, 1, 2, 0, 0}}, 0, 90);
    EXPECT_NEAR(cone({0, 0, 1}, {0, 0, 1.125f}, 1), 0.0f, 1e-9f);
    // cos(0) = 1 puts the whole moment on the axis, which is perpendicular to 0 0 1 here: (2 p)^2
    // = 0.2906.
    EXPECT_NEAR(cone({0, 0, 1}, {0, 0, 1}, 0), std::pow(2 * p, 2), 1e-6);
    // No atoms: 0.
    t::Phase_Header[0].Nat = 0;
    EXPECT_EQ(cone({0, 0, 1}, {0, 0, 1}, 0), 0.0f);
}

TEST(ConicalModel, WarningsOncePerPreparation) {
    allocate_arrays();
    cone_phase({{{0, 0, 0}, 1, 2, 30, 0}}, 0, 0);
    rt::open_text_unit(lkrn_run_globals::Listing_Unit);
    // ICENT 2 and NSYM 3 are both wrong for this model, so the first call writes two warnings. The
    // second finds the phase already prepared and must add none.
    const float F = cone({1, 0, 0}, {1, 0, 0}, 0, 2, 3);
    cone({1, 0, 0}, {1, 0, 0}, 0, 2, 3);
    // The text is fetched before the unit is closed.
    const std::string text = rt::unit_text(lkrn_run_globals::Listing_Unit).value_or("");
    rt::close_unit(lkrn_run_globals::Listing_Unit);
    EXPECT_EQ(text, " Warning! ICENT should be equal to 1\n Warning! NSYM should be equal to 0\n");
    clear_marks();
    // Exact equality with the correct arguments shows that the wrong ones bring a warning but do
    // not alter the result.
    EXPECT_EQ(cone({1, 0, 0}, {1, 0, 0}, 0), F);
}

// Eight cells along c, moments mu (cos g e + sin g (cos a u + sin a v)) with
// a = 2 pi (k.L + Phi_j): |F_perp|^2 / N^2 of the explicit sum equals F2 at
// H (k index 0), at H + k (index 1, sigma -1) and at H - k (index 2, +1).
TEST(ConicalModel, EqualsTheSumOverEightCells) {
    allocate_arrays();
    // Occupancy, moment, half-angle and phase differ between the atoms, so a mix-up of atoms or a
    // wrong sign of the phase changes the interference and shows.
    const std::vector<Cone_Atom> atoms{Cone_Atom{{0.1f, 0.3f, 0}, 1, 2.2f, 35, 0.15f},
                                       Cone_Atom{{0.6f, 0.75f, 0}, 0.7f, 1.6f, 50, -0.3f}};
    const float phi = 30, theta = 50;
    cone_phase(atoms, phi, theta);
    const double d = M_PI / 180;
    const double e[3] = {std::sin(theta * d) * std::cos(phi * d),
                         std::sin(theta * d) * std::sin(phi * d), std::cos(theta * d)};
    // u, v: any right-handed pair perpendicular to e.
    const double u[3] = {std::cos(theta * d) * std::cos(phi * d),
                         std::cos(theta * d) * std::sin(phi * d), -std::sin(theta * d)};
    const double v[3] = {-std::sin(phi * d), std::cos(phi * d), 0};
    const double cell[3] = {4, 5, 6};
    // With k = 1/8 the moments make one full turn in eight cells. Over that turn the contributions
    // that do not belong to the chosen reflection cancel exactly, so no longer sum is needed.
    const int N = 8;
    // Takes `Q` in reciprocal lattice units, sums the moments as complex vectors, removes the part
    // along Q and returns the squared length per cell squared. Q must not be zero, as its length
    // is a divisor.
    auto explicit_sum = [&](const std::array<double, 3> &Q) {
        std::complex<double> F[3] = {};
        for (int L = 0; L < N; ++L)
            for (const auto &a : atoms) {
                // The turn depends on the cell L and the atom's own phase, but not on the atom's
                // position within the cell.
                const double alpha = 2 * M_PI * (L / 8.0 + a.phase);
                const double g = a.gamma * d;
                const double ph = 2 * M_PI * (Q[0] * a.x[0] + Q[1] * a.x[1] + Q[2] * (a.x[2] + L));
                const std::complex<double> w = a.occ * 0.269542 * std::exp(std::complex(0.0, ph));
                for (int i = 0; i < 3; ++i)
                    F[i] += w * static_cast<double>(a.mu) *
                            (std::cos(g) * e[i] +
                             std::sin(g) * (std::cos(alpha) * u[i] + std::sin(alpha) * v[i]));
            }
        double q[3], qq = 0;
        for (int i = 0; i < 3; ++i) {
            // The axes are orthogonal, so index over edge gives the Cartesian component. The
            // missing factor 2 pi does not matter, since only the direction is used.
            q[i] = Q[static_cast<std::size_t>(i)] / cell[i];
            qq += q[i] * q[i];
        }
        std::complex<double> Fq = 0;
        for (int i = 0; i < 3; ++i)
            Fq += F[i] * q[i] / std::sqrt(qq);
        double s = 0;
        for (int i = 0; i < 3; ++i)
            s += std::norm(F[i] - Fq * q[i] / std::sqrt(qq));
        // A coherent sum grows with N, its square with N * N; the division brings it to the one
        // cell that F2 refers to.
        return s / (N * N);
    };
    for (const std::array<int, 3> &H : {std::array<int, 3>{1, 2, 1}, {2, -1, 3}, {0, 1, 2}}) {
        const Vec3 h{static_cast<float>(H[0]), static_cast<float>(H[1]), static_cast<float>(H[2])};
        for (int kidx : {0, 1, 2}) {
            // For H = 1 2 1 the three passes look at l = 1, 1.125 and 0.875.
            const float dk = kidx == 0 ? 0.0f : kidx == 1 ? 0.125f : -0.125f;
            const Vec3 hr{h[0], h[1], h[2] + dk};
            const double ref = explicit_sum({hr[0], hr[1], hr[2]});
            EXPECT_NEAR(cone(H, hr, kidx), ref, 2e-6 * (1 + ref))
                << H[0] << H[1] << H[2] << " " << kidx;
        }
    }
}

// One call with all parameters refined gives the analytic derivatives; each is then compared with
// the slope from two further calls, with the parameter moved up and down. Done for the fundamental
// and both satellites.
TEST(ConicalModel, DerivativesEqualCentralDifferences) {
    allocate_arrays();
    const std::vector<Cone_Atom> atoms{Cone_Atom{{0.1f, 0.3f, 0.2f}, 0.9f, 2.2f, 35, 0.15f},
                                       Cone_Atom{{0.6f, 0.75f, 0.55f}, 0.7f, 1.6f, 50, -0.3f}};
    for (int kidx : {0, 1, 2}) {
        cone_phase(atoms, 30, 50);
        auto &at = t::Atom_Param_Table;
        at.value(1, 4) = 0.4f;
        at.value(2, 4) = 0.7f;
        const std::array<int, 3> H{1, 2, 1};
        const float dk = kidx == 0 ? 0.0f : kidx == 1 ? 0.125f : -0.125f;
        const Vec3 hr{1, 2, 1 + dk};
        std::vector<std::pair<int, int>> slots;
        for (int a = 1; a <= 2; ++a)
            for (int s = 1; s <= 8; ++s)
                slots.push_back({a, s});
        // The axis angles are refined on the first atom only, since the other atoms' axes have no
        // effect. That makes 2 * 8 + 2 = 18 parameters.
        slots.push_back({1, 9});
        slots.push_back({1, 10});
        int np = 0;
        for (auto [a, s] : slots) {
            at.param_number(a, s) = ++np;
            // Multipliers run 1, 0.5, -1 in turn, so a derivative that leaves out the multiplier
            // or its sign fails.
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] = np % 3 == 0   ? -1.0f
                                                                               : np % 3 == 1 ? 1.0f
                                                                                             : 0.5f;
        }
        lkrn_run_globals::Refined_Parameter_Count = np;
        auto &D = wa::Work_Arrays.DERIV;
        D.fill(0.0f);
        clear_marks();
        const float F0 = cone(H, hr, kidx);
        // The derivatives of the call above stay in `D` until they are compared. The calls below
        // need F2 alone, so refinement is switched off for them.
        lkrn_run_globals::Refined_Parameter_Count = 0;
        // A vanishing reflection would make the comparison meaningless.
        ASSERT_GT(F0, 1e-4f);
        int n = 0;
        for (auto [a, s] : slots) {
            float &v = at.value(a, s);
            const float v0 = v;
            // Steps suit the units: 0.05 for angles in degrees (7, 9, 10), 2e-4 for positions and
            // the phase in turns, 2e-3 for B, occupancy and moment. Smaller ones would drown in
            // float rounding.
            const float step = s >= 7 && s != 8 ? 0.05f : s <= 3 || s == 8 ? 2e-4f : 2e-3f;
            v = v0 + step;
            // Without this the call could go on using what was prepared from the old value.
            clear_marks();
            const double fp = cone(H, hr, kidx);
            v = v0 - step;
            clear_marks();
            const double fm = cone(H, hr, kidx);
            // Restored from the saved copy, not by adding the step back, so rounding does not
            // drift into the later slots.
            v = v0;
            const float m = t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)];
            const float num = m * static_cast<float>((fp - fm) / (2.0 * step));
            // Parameter numbers count from 1 and entries of `D` from 0, in the order of `slots`.
            // F0 in the tolerance covers slopes near zero, where rounding of the two intensities
            // dominates.
            EXPECT_NEAR(D(static_cast<std::size_t>(n)), num, 3e-3f * (std::abs(num) + F0) + 1e-6f)
                << "kidx " << kidx << " atom " << a << " slot " << s;
            ++n;
        }
        // The parameter table is shared with other tests, so no slot may stay marked as refined.
        for (auto [a, s] : slots)
            at.param_number(a, s) = 0;
        clear_marks();
    }
}

} // namespace
