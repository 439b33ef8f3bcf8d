// The Laue path on measured NaCl data (Mo K-alpha, 8578 observations): the
// reader, the unique reflections and the refinement step, with |F|^2 of the
// rock-salt structure from the International Tables (1992) coefficients and
// Sasaki's f', f'' (scripts/fixtures/make_nacl_laue_fixture.py), refine the
// scale and both B to the published displacements.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/reflections/laue_assignment.h"
#include "engine/reflections/laue_data.h"
#include "engine/reflections/laue_intensities.h"
#include "engine/reflections/laue_structure_factor.h"
#include "laue_fixture.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace lt = lkrn_laue_tables;
namespace li = lkrn_laue_intensities;

// Refines the scale and the two displacement parameters of NaCl with a small least-squares loop
// around the engine's Laue step. The reader loads the observations, the assignment gives them
// their unique reflections, and each cycle then calls the step, which gets |F|^2 and its
// derivatives from rock_salt through the Laue_Sf pointer. The test solves the resulting 3 x 3
// normal equations and applies the shifts to the scale in the parameter table and to the
// file-level B, which rock_salt reads in the next cycle. Reading, assignment and refinement must
// run in that order.
struct Species {
    std::array<double, 4> a, b;
    // c is the constant term of f0; fp and fdp are the real and imaginary anomalous terms that
    // rock_salt adds.
    double c, fp, fdp;
};
// At s2 = 0 the a values and c add up to 26.5579 - 9.5574 = 17.0005, the 17 electrons of neutral
// Cl.
const Species Cl{{11.4604, 7.1964, 6.2556, 1.6455},
                 {0.0104, 1.1662, 18.5194, 47.7784},
                 -9.5574,
                 0.132441,
                 0.159129};
// The same sum gives 10.3164 + 0.6760 = 10.9924, close to the 11 electrons of neutral Na.
const Species Na{{4.7626, 3.1736, 1.2674, 1.1128},
                 {3.2850, 8.8422, 0.3136, 129.4240},
                 0.6760,
                 0.030773,
                 0.025051};

// Takes s2 = (sin(theta)/lambda)^2, already squared, and returns c plus the four Gaussians a
// exp(-b s2).
double f0(const Species &s, double s2) {
    double f = s.c;
    for (int i = 0; i < 4; ++i)
        f += s.a[static_cast<std::size_t>(i)] * std::exp(-s.b[static_cast<std::size_t>(i)] * s2);
    return f;
}

// Elements 0 and 1 are refined as parameters 2 and 3; parameter 1 is the scale.
std::array<double, 2> B{1.0, 1.0}; // Cl, Na

// F = 4 (f_Cl T_Cl + (-1)^h f_Na T_Na) for the all-even or all-odd indices of F m -3 m.
void rock_salt(int, int, int, int, int, int, int, const std::array<int, 3> &hkl,
               const lkrn_vec3::Vec3 &, float s2f, float &F2, int) {
    const double s2 = s2f;
    // The parity of h alone decides, because F centring leaves only indices of equal parity: (2 0
    // 0) adds the two species, (1 1 1) subtracts them.
    const double sign = (std::abs(hkl[0]) % 2 == 0) ? 1.0 : -1.0;
    const double tc = std::exp(-B[0] * s2), tn = std::exp(-B[1] * s2);
    // The real and imaginary parts are kept per species, since each B derivative needs the share
    // of its own species.
    const double ac = (f0(Cl, s2) + Cl.fp) * tc, bc = Cl.fdp * tc;
    const double an = sign * (f0(Na, s2) + Na.fp) * tn, bn = sign * Na.fdp * tn;
    const double A = ac + an, Bi = bc + bn;
    // The factor 4 of F, squared, gives 16.
    F2 = static_cast<float>(16.0 * (A * A + Bi * Bi));
    auto &D = wa::Work_Arrays.DERIV;
    // B enters only through exp(-B s2), so d(ac)/dB[0] = -s2 ac and likewise for bc, and the chain
    // rule on A^2 + Bi^2 gives this product. DERIV(1) is parameter 2.
    D(1) += static_cast<float>(16.0 * 2.0 * (A * ac + Bi * bc) * -s2);
    D(2) += static_cast<float>(16.0 * 2.0 * (A * an + Bi * bn) * -s2);
}

class Laue_NaCl : public lkrn_test::Laue_Fixture {
protected:
    // Must hold the 8578 observations; they end up in the highest rows, 423 to 9000.
    static constexpr int Big = 9000;
    void SetUp() override {
        // The base SetUp comes first because it sets the limits and arrays to 64 rows and would
        // undo the larger sizes.
        Laue_Fixture::SetUp();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.MaxREFLX = Big;
        d.MaxPOINT = Big;
        auto &ra = wa::Reflection_Arrays;
        // Every array indexed by row has to grow with MaxREFLX; one left at 64 rows would be
        // overrun.
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->release(), a->allocate({Big, 1, 1});
        ra.Code_ph.release(), ra.Code_ph.allocate({Big, 1, 1});
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.FF, &ra.CORR, &ra.HALFG, &ra.HALFL, &ra.ALFI,
                        &ra.BETI, &ra.SL_I, &ra.DL_I, &ra.ASFA, &ra.BSFA, &ra.PHASEN})
            a->release(), a->allocate({Big, 1, 1});
        ra.REFS.release(), ra.REFS.allocate({Big, 6, 1});
        for (auto *a : {&wa::Point_Arrays.IWW, &wa::Point_Arrays.KR})
            a->release(), a->allocate({Big + 1, 1, 1});
        wa::Point_Arrays.BK.release(), wa::Point_Arrays.BK.allocate({Big + 1, 1, 1});
        rt_phase(1, "F m -3 m", 5.641087f);
        // A narrow window around the Mo K-alpha wavelength of about 0.71 makes the data
        // practically monochromatic.
        t::Lambda_min[0] = 0.7f;
        t::Lambda_max[0] = 0.72f;
        t::Thmin[0] = 0.0f;
        t::Thmax[0] = 1.3f;
        t::SinTL_Step[0] = 0.001f;
        t::Intensity_File_Names[0] = {std::string(LATKERN_TEST_DATA) +
                                      "/single_crystal/NaCl_laue.int"};
        t::Laue_Sets[0] = 1;
        t::Phase_Pattern[0][0].Rmub = 0.0f;
        // SHELX weights of the published refinement: sigma^2 + (0.0178 P)^2.
        t::Iwg[0] = 3;
        // The last coefficient, 1/3, gives P = (Iobs + 2 Icalc) / 3. With sigma 2, Iobs 30 and
        // Icalc 24, P is 26 and the variance 4 + (0.0178 * 26)^2 = 4.21. Since Icalc enters, the
        // weights change from cycle to cycle.
        wa::Reflection_Arrays.WGHT(0).coefficients = {0.0178f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
        li::Laue_Sf = &rock_salt;
    }
    void TearDown() override {
        // The pointer is global, so the engine's own function is put back for the tests that
        // follow.
        li::Laue_Sf = &lkrn_laue_structure_factor::Laue_Structure_Factor;
        Laue_Fixture::TearDown();
    }
};

TEST_F(Laue_NaCl, ScaleAndDisplacementsRefineToThePublishedValues) {
    lkrn_test::Captured_Messages.clear();
    lkrn_laue_data::Read_Laue_Data(1, 1);
    lkrn_laue_assignment::Laue_Wavelength_Histogram();
    lkrn_test::captured_text();
    // Stops the test here if the count differs, because the row range checked at the end is built
    // on 8578.
    ASSERT_EQ(t::Nref_Int[0][0], 8578);
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 1, 1)] = 1;
    t::Phase_Param_Table.code(1, 1, 1) = 1.0f; // its multiplier
    B = {1.0, 1.0};
    auto &w = wa::Work_Arrays;
    // A reference into the table, so that each shift reaches the next call of the step.
    float &scale = t::Phase_Param_Table.value(1, 1, 1);
    double shift_B = 1.0;
    int cycles = 0;
    for (; cycles < 20 && shift_B > 1e-4; ++cycles) {
        for (std::size_t i = 0; i < 3; ++i) {
            w.VX(i) = 0.0f;
            for (std::size_t j = 0; j < 3; ++j)
                w.RJAC(i, j) = 0.0f;
        }
        li::Laue_Intensities(1, 3);
        // Solve the symmetric 3 x 3 system (upper triangle stored) in double.
        double M[3][3], v[3];
        // Mirrors the stored upper triangle: M[2][0] is read from RJAC(0, 2).
        for (int i = 0; i < 3; ++i) {
            v[i] = w.VX(static_cast<std::size_t>(i));
            for (int j = 0; j < 3; ++j)
                M[i][j] = i <= j ? w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j))
                                 : w.RJAC(static_cast<std::size_t>(j), static_cast<std::size_t>(i));
        }
        const double m00 = M[0][0], v0 = v[0];
        // Elimination without pivoting is enough for a normal matrix, which is positive definite
        // as long as the three parameters are independent.
        for (int p = 0; p < 3; ++p)
            for (int r = p + 1; r < 3; ++r) {
                const double f = M[r][p] / M[p][p];
                for (int c = p; c < 3; ++c)
                    M[r][c] -= f * M[p][c];
                v[r] -= f * v[p];
            }
        double x[3];
        for (int r = 2; r >= 0; --r) {
            double s = v[r];
            for (int c = r + 1; c < 3; ++c)
                s -= M[r][c] * x[c];
            x[r] = s / M[r][r];
        }
        // With both B held, v0 / m00 is the least-squares shift of the scale. The B derivatives of
        // the intensity are proportional to the scale, so B shifts taken at a scale far off would
        // be badly sized.
        if (cycles == 0) { // from the far start, the scale alone first
            x[0] = v0 / m00;
            x[1] = x[2] = 0.0;
        }
        scale += static_cast<float>(x[0]);
        B[0] += x[1];
        B[1] += x[2];
        // The first cycle leaves both B unchanged; their zero shifts would end the loop at once,
        // so 1.0 keeps it going.
        shift_B = cycles == 0 ? 1.0 : std::max(std::fabs(x[1]), std::fabs(x[2]));
    }
    // Convergence has to come within 19 cycles, as reaching it in the twentieth also leaves the
    // counter at 20.
    EXPECT_LT(cycles, 20) << "no convergence";
    // Converts displacements with B = 8 pi^2 U: 0.01793 gives about 1.416 for Cl and 0.02129 about
    // 1.681 for Na, each accepted within 5 percent.
    const double pi2 = 8.0 * M_PI * M_PI;
    EXPECT_NEAR(B[0], pi2 * 0.01793, 0.05 * pi2 * 0.01793) << B[0];
    EXPECT_NEAR(B[1], pi2 * 0.02129, 0.05 * pi2 * 0.02129) << B[1];
    // Every observation has its unique reflection.
    int unassigned = 0;
    const int first = Big - 8578 + 1;
    for (int e = first; e <= Big; ++e)
        unassigned += wa::Point_Arrays.KR(row(e), 0) == 0 ? 1 : 0;
    EXPECT_EQ(unassigned, 0);
    EXPECT_EQ(lt::NCORR, 8578);
}

} // namespace
