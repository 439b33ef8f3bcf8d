// The pseudo-Voigt family's nuclear structure factor against python3-cctbx
// direct sums (fixtures of scripts/fixtures/make_engine_structure_factor_fixtures.py),
// against the engine's structure-factor routine, hand values and central
// differences.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/profiles/pv_profiles.h"
#include "engine/structure_factors/structure_factors.h"
#include "tests/engine/structure_factors/sf_support.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using namespace sf_test;
namespace pv = lkrn_pv_profiles;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;

// Atoms, symmetry and options are read from the global tables at the time of the call, so a test
// edits a table and calls again to see the effect. F2 starts at -1, a value no intensity can have,
// which exposes an output left unwritten. A negative icent means the phase's own Cen.
float pv_f2(const Vec3 &h, int icent = -1, int iref = 1) {
    float F2 = -1;
    const float hh[3] = {h[0], h[1], h[2]};
    pv::Sf_Nuclear_Pv(1, iref, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0,
                      icent < 0 ? t::Phase_Symmetry[0].Cen : icent, hh, ss_of(1, h), F2);
    return F2;
}

float engine_f2(const Vec3 &h, int iref = 1) {
    float F2 = -1;
    sfac::Sf_Nuclear(1, iref, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0,
                     t::Phase_Symmetry[0].Cen, h, ss_of(1, h), F2);
    return F2;
}

Vec3 hv(int h, int k, int l) {
    return Vec3{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
}

// Every fixture reflection: cctbx within 1e-4 and the engine's routine within
// 1e-5 relative (above 1e-3 of the largest value).
void expect_model(const Model &m, bool exact) {
    // The largest reference sets an absolute floor for the tolerances. A reference of zero would
    // otherwise demand exact equality from single-precision sums; with fmax = 10000 the floor is
    // 0.002.
    double fmax = 0;
    for (const auto &r : m.refl)
        fmax = std::max(fmax, exact ? r.f2_exact : r.f2_friedel);
    for (const auto &r : m.refl) {
        const double ref = exact ? r.f2_exact : r.f2_friedel;
        const Vec3 h = hv(r.h, r.k, r.l);
        const float ours = pv_f2(h);
        const float engine = engine_f2(h);
        const double floor = 2e-7 * fmax;
        EXPECT_NEAR(ours, ref, std::max(1e-4 * ref, floor)) << r.h << " " << r.k << " " << r.l;
        EXPECT_NEAR(ours, engine, std::max(1e-5 * std::fabs(engine), floor))
            << r.h << " " << r.k << " " << r.l;
    }
}

class Pv_Structure_Factor : public ::testing::Test {
protected:
    // Runs before each test: the capture must be in place for the test that reads
    // Captured_Messages, and the arrays must exist before load_phase or a direct table edit
    // touches them.
    void SetUp() override {
        lkrn_test::install_capture_roles();
        allocate_arrays();
    }
};

TEST_F(Pv_Structure_Factor, NaClHandValuesAndCctbx) {
    const Model m = load_phase("nacl_xray", 0);
    ASSERT_EQ(t::Phase_Symmetry[0].Nsym, 24);
    ASSERT_EQ(t::Nfact[0], 64);
    ASSERT_EQ(t::Afact[0], 8.0f);
    // Slot 5 is the weight of one operator's term: 24 operators times 1/48 times the part factor 8
    // gives 4, the number of Na atoms in the rock-salt cell. Nfact is the square of the part
    // factor, 8 * 8 = 64.
    ASSERT_NEAR(t::Atom_Param_Table.value(1, 5), 1.0f / 48.0f, 1e-7f);
    EXPECT_NEAR(pv_f2(hv(1, 1, 1)), 324.933f, 0.002f);
    EXPECT_NEAR(pv_f2(hv(2, 0, 0)), 7290.81f, 0.02f);
    EXPECT_NEAR(pv_f2(hv(2, 2, 0)), 5317.42f, 0.02f);
    expect_model(m, false);
    // The phase angle of F(111): the sum over the 24 rotations times the part
    // factor 8 is F = -18.03.
    t::Fou[0] = 1;
    // Called for the parts it stores, not for its result. They agree with the hand value above,
    // since 18.026 squared is 324.93, and a negative real part with a zero imaginary part has the
    // phase pi.
    pv_f2(hv(1, 1, 1));
    EXPECT_NEAR(wa::Reflection_Arrays.ASFA(0, 0), -18.026f, 0.001f);
    EXPECT_EQ(wa::Reflection_Arrays.BSFA(0, 0), 0.0f);
    EXPECT_NEAR(wa::Reflection_Arrays.PHASEN(0, 0), 3.14159265f, 1e-6f);
}

TEST_F(Pv_Structure_Factor, ZnSFriedelAverageAndExactIntegratedValue) {
    // Each pair is f' and f''. A nonzero f'' in an acentric phase makes the intensities of h and
    // -h differ, so the averaged and the exact reference are distinct here.
    const std::map<std::string, std::array<float, 2>> disp{{"zn", {-1.5f, 0.68f}},
                                                           {"s", {0.3f, 0.56f}}};
    const Model m = load_phase("zns_anomalous", 0, nullptr, &disp);
    expect_model(m, false);
    // Irf 4 together with data type 1 switches from the Friedel average to the intensity of h
    // itself. The phase stays loaded, so the same reflections are compared again, now with
    // f2_exact.
    t::Phase_Pattern[0][0].Irf = 4;
    t::Int_Data_Type[0][0] = 1;
    expect_model(m, true);
}

TEST_F(Pv_Structure_Factor, PbSO4NeutronAndXray) {
    const std::map<std::string, float> b{{"pb", 0.9405f}, {"s", 0.2847f}, {"o", 0.5803f}};
    Model m = load_phase("pbso4_neutron", 0, &b);
    expect_model(m, false);
    m = load_phase("pbso4_xray_cu", 3);
    expect_model(m, false);
}

// A centric flag drops the sine sums: B = B'' = 0, so the stored parts are A
// and A'' and the intensity is (A^2 + A''^2) M; Irf 3 adds the stored parts.
TEST_F(Pv_Structure_Factor, CentricFlagAndStoredParts) {
    const std::map<std::string, std::array<float, 2>> disp{{"zn", {-1.5f, 0.68f}},
                                                           {"s", {0.3f, 0.56f}}};
    load_phase("zns_anomalous", 0, nullptr, &disp);
    auto &ra = wa::Reflection_Arrays;
    // Stored parts carry the factor cM and the intensity carries M, so the parts are divided by cM
    // before they are squared and multiplied by M.
    const float cM = t::Afact[0], M = static_cast<float>(t::Nfact[0]);
    const float F2 = pv_f2(hv(1, 1, 1), 2);
    const float a = ra.ASFA(0, 0) / cM, app = ra.BSFA(0, 0) / cM;
    // Without this the intensity check below would still pass if f'' had been ignored, because it
    // would shrink to a * a * M.
    EXPECT_NE(app, 0.0f);
    EXPECT_NEAR(F2, (a * a + app * app) * M, 1e-5f * F2);
    // Stored parts: added to A and B, and left as they are.
    load_phase("nacl_xray", 0);
    // The bare sum A0 has to be taken before Irf becomes 3 and the stored parts are replaced by
    // the test's own numbers.
    const float F0 = pv_f2(hv(1, 1, 1));
    const float A0 = ra.ASFA(0, 0) / t::Afact[0];
    t::Phase_Pattern[0][0].Irf = 3;
    ra.ASFA(0, 0) = 40.0f;
    ra.BSFA(0, 0) = -24.0f;
    const float F3 = pv_f2(hv(1, 1, 1));
    // A0 is -18.026 / 8 = -2.253, so A = -2.253 + 5 = 2.747 and B = -3, as NaCl has no sine part
    // of its own. The intensity is then (7.545 + 9) * 64, about 1059.
    const float A = A0 + 40.0f / 8.0f, B = -24.0f / 8.0f;
    EXPECT_NEAR(F3, (A * A + B * B) * 64.0f, 1e-4f * F3);
    EXPECT_EQ(ra.ASFA(0, 0), 40.0f);
    EXPECT_EQ(ra.BSFA(0, 0), -24.0f);
    EXPECT_GT(F0, 0.0f);
}

// Every atom derivative is m times the central difference of the intensity,
// an empty site included.
TEST_F(Pv_Structure_Factor, DerivativesEqualCentralDifferences) {
    const std::map<std::string, std::array<float, 2>> disp{
        {"pb", {-4.8f, 8.5f}}, {"s", {0.3f, 0.56f}}, {"o", {0.05f, 0.03f}}};
    load_phase("pbso4_xray_cu", 0, nullptr, &disp);
    // With Pb on its mirror, shifts of +d and -d in slot 2 give mirror images of equal intensity.
    // The derivative would be zero and its check would prove little, hence the move to 0.27.
    auto &at = t::Atom_Param_Table;
    // Pb off its mirror, atom 2 anisotropic, atom 3 empty.
    at.value(1, 2) = 0.27f;
    const float beta[6] = {0.004f, 0.006f, 0.005f, 0.001f, -0.0007f, 0.0005f};
    for (int k = 0; k < 6; ++k)
        at.value(2, 13 + k) = beta[k];
    // Entry 1 belongs to atom 2, as this array counts from zero while the parameter table counts
    // atoms from one. The value 2 selects the anisotropic form that uses slots 13 to 18.
    t::N_t[1] = 2;
    at.value(3, 5) = 0.0f;
    struct Refined {
        int atom, slot;
        float m;
    };
    // The empty atom 3 still has an occupancy derivative, which a shortcut that skips zero weights
    // or divides by them would lose. Multipliers of 0.5, -1 and 2 show that both scale and sign
    // reach the result.
    const Refined refined[] = {{1, 1, 1.0f},  {1, 2, 0.5f},  {1, 3, -1.0f}, {1, 4, 1.0f},
                               {1, 5, 1.0f},  {2, 1, 1.0f},  {2, 13, 1.0f}, {2, 14, 1.0f},
                               {2, 15, 1.0f}, {2, 16, 1.0f}, {2, 17, 2.0f}, {2, 18, 1.0f},
                               {3, 5, 1.0f},  {3, 1, 1.0f},  {4, 3, 1.0f}};
    int n = 0;
    for (const Refined &r : refined) {
        // Parameter numbers start at 1 and follow the order of the list, so the derivative of
        // refined[p] is found at DERIV[p]. The 15 entries give n = 15.
        at.param_number(r.atom, r.slot) = ++n;
        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(r.atom, r.slot)] = r.m;
    }
    lkrn_run_globals::Refined_Parameter_Count = n;
    for (bool exact : {false, true}) {
        t::Phase_Pattern[0][0].Irf = exact ? 4 : 0;
        t::Int_Data_Type[0][0] = exact ? 1 : 0;
        for (const Vec3 &h : {hv(1, 1, 1), hv(2, 1, 3), hv(4, 0, 2), hv(3, 2, 1)}) {
            auto &D = wa::Work_Arrays.DERIV;
            D.fill(0.0f);
            const double F2 = pv_f2(h);
            // The analytic derivatives are copied out first because the shifted calls below run
            // the same routine on the same DERIV array.
            std::vector<float> d(D.data(), D.data() + n);
            D.fill(0.0f);
            for (int p = 0; p < n; ++p) {
                const Refined &r = refined[p];
                float &v = at.value(r.atom, r.slot);
                // Slots from 13 up must be tested first, since they also satisfy slot >= 4. The
                // wide step in slot 5 costs no truncation error: the intensity is quadratic in an
                // occupancy, and a central difference is exact for a quadratic.
                const float step = r.slot >= 13 ? 1e-3f : (r.slot >= 4 ? 2e-2f : 2e-3f);
                const float v0 = v;
                v = v0 + step;
                const double up = pv_f2(h);
                v = v0 - step;
                const double dn = pv_f2(h);
                // Restoring the saved value, instead of adding the step back, keeps rounding from
                // drifting into the next parameter's check.
                v = v0;
                const double fd = r.m * (up - dn) / (2.0 * step);
                // The single-precision sums (several atoms cancelling) bound the
                // difference.
                const double noise = 1e-6 * std::max(F2, 1e4) * std::fabs(r.m) / step;
                // For F2 up to 1e4, a multiplier of 1 and the coordinate step 2e-3, noise is 0.01
                // / 0.002 = 5. The constant 0.05 leaves room where the derivative itself vanishes.
                EXPECT_NEAR(d[static_cast<std::size_t>(p)], fd, 2e-3 * std::fabs(fd) + noise + 0.05)
                    << "atom " << r.atom << " slot " << r.slot << " exact " << exact << " h "
                    << h[0] << h[1] << h[2];
            }
        }
    }
}

TEST_F(Pv_Structure_Factor, FormFactorOptionStopsNamingTheAtom) {
    load_phase("nacl_xray", 0);
    // Index 1 is the second atom, so the message has to name t::Atom[1]; naming the first atom
    // would fail the comparison.
    t::Species_Index[0][1][0] = -1;
    EXPECT_THROW(pv_f2(hv(1, 1, 1)), lkrn_runtime::Program_Stop);
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " => Form-factor options are not available in the pseudo-Voigt structure factor: "
              "atom " +
                  t::Atom[1] + " of phase 1");
}

} // namespace

namespace {

float options_f2(const Vec3 &h, int icent) {
    float F2 = -1;
    const float hh[3] = {h[0], h[1], h[2]};
    pv::Sf_Nuclear_Options(1, 1, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0, icent, hh,
                           ss_of(1, h), F2);
    return F2;
}

// The variant: no phase factor, per-atom operator ranges, user tables of a
// negative Nsc, and Irf -4 storing its parts.
TEST_F(Pv_Structure_Factor, VariantWithRangesTablesAndNoPhaseFactor) {
    const std::map<std::string, std::array<float, 2>> disp{{"zn", {-1.5f, 0.68f}},
                                                           {"s", {0.3f, 0.56f}}};
    load_phase("zns_anomalous", 0, nullptr, &disp);
    const Vec3 h = hv(3, 1, 1);
    const float M = static_cast<float>(t::Nfact[0]);
    // The variant leaves out the factor M, so it is multiplied in here. Both calls use centricity
    // 1, the phase's own value.
    EXPECT_NEAR(options_f2(h, 1) * M, pv_f2(h), 1e-5f * pv_f2(h));
    // Zn alone over operator 5 alone: |F|^2 = (f^2 + f''^2) o^2 whatever the phase.
    t::Phase_Header[0].Nat = 1;
    // The range is one-based and includes both ends. A single term has a phase factor of modulus
    // 1, which therefore drops out of the intensity.
    t::In[0] = t::Fin[0] = 5;
    const float s2 = ss_of(1, h);
    const auto &c = t::Form_Factor_Tables[0][0].f;
    float f = c[8] - 1.5f;
    for (std::size_t k = 0; k < 4; ++k)
        f += c[2 * k] * std::exp(-c[2 * k + 1] * s2);
    const float o = t::Atom_Param_Table.value(1, 5);
    EXPECT_NEAR(options_f2(h, 1), (f * f + 0.68f * 0.68f) * o * o, 1e-5f * f * f * o * o);
    // A first operator beyond the last leaves an empty sum, which has to be written as 0 and not
    // leave the preset -1.
    t::In[0] = 6;
    t::Fin[0] = 2;
    EXPECT_EQ(options_f2(h, 1), 0.0f);
    // A user table of species 1 (Nsc -1): inside, below and above it.
    t::In[0] = t::Fin[0] = 1;
    t::Nsc[0] = -1;
    auto &rec = t::Form_Factor_Tables[0][0];
    rec.count = 3;
    rec.x[0] = 0.0f;
    // The lookup abscissa is 2000 * sqrt(s2), so this entry at twice that value puts the
    // reflection midway between 10 and 8.
    rec.x[1] = 2000.0f * std::sqrt(s2) * 2.0f;
    rec.x[2] = rec.x[1] * 2.0f;
    rec.f[0] = 10.0f;
    rec.f[1] = 8.0f;
    rec.f[2] = 6.0f;
    const float fi = 9.0f - 1.5f; // half-way between the first two, plus f'
    EXPECT_NEAR(options_f2(h, 1), (fi * fi + 0.68f * 0.68f) * o * o, 1e-5f * fi * fi * o * o);
    rec.x[0] = rec.x[1] * 0.9f; // the abscissa now lies below the first entry
    // The first value is held below the table: 10 - 1.5 = 8.5. Extending the first segment would
    // give 18 - 1.5 = 16.5 instead.
    EXPECT_NEAR(options_f2(h, 1), (8.5f * 8.5f + 0.68f * 0.68f) * o * o, 1e-4f);
    t::Nsc[0] = 0; // the Gaussian row again
    rec.f[0] = c[0];
    rec.f[1] = c[1];
    rec.f[2] = c[2];
    rec.count = 0;
    // Irf -4 stores A - B'' and B + A'' without the part factor.
    t::Phase_Header[0].Nat = 2;
    t::In[0] = t::Fin[0] = 0;
    t::Phase_Pattern[0][0].Irf = -4;
    auto &ra = wa::Reflection_Arrays;
    // The large preset tells overwriting from adding: had the parts been added to it, as Irf 3
    // adds them, the bound on a below would be at risk.
    ra.ASFA(0, 0) = ra.BSFA(0, 0) = 1000.0f;
    const float F2 = options_f2(h, 1);
    const float a = ra.ASFA(0, 0), b = ra.BSFA(0, 0);
    EXPECT_LT(std::fabs(a), 1000.0f);
    t::Int_Data_Type[0][0] = 1; // exact: |F(h)|^2 is the square of the stored parts
    EXPECT_NEAR(options_f2(h, 1), a * a + b * b, 1e-4f * F2);
}

} // namespace

namespace {

// The same for an acentric phase (ZnS, F-43m, with f''), whose sine sums carry
// half of every derivative.
TEST_F(Pv_Structure_Factor, AcentricDerivativesEqualCentralDifferences) {
    const std::map<std::string, std::array<float, 2>> disp{{"zn", {-1.5f, 0.68f}},
                                                           {"s", {0.3f, 0.56f}}};
    load_phase("zns_anomalous", 0, nullptr, &disp);
    ASSERT_EQ(t::Phase_Symmetry[0].Cen, 1);
    auto &at = t::Atom_Param_Table;
    // The zinc-blende site symmetry makes the coordinate derivatives zero, so small unequal shifts
    // give slots 1 to 3 something to check.
    at.value(1, 1) = 0.02f;
    at.value(1, 2) = 0.01f;
    at.value(1, 3) = -0.015f;
    const float beta[6] = {0.004f, 0.006f, 0.005f, 0.001f, -0.0007f, 0.0005f};
    for (int k = 0; k < 6; ++k)
        at.value(2, 13 + k) = beta[k];
    t::N_t[1] = 2;
    const int refined[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 13}, {2, 16}, {2, 18}};
    int n = 0;
    for (const auto &r : refined) {
        at.param_number(r[0], r[1]) = ++n;
        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(r[0], r[1])] = 1.0f;
    }
    lkrn_run_globals::Refined_Parameter_Count = n;
    // Without a centre the two modes have different derivatives when f'' is present, so each needs
    // its own comparison.
    for (bool exact : {false, true}) {
        t::Phase_Pattern[0][0].Irf = exact ? 4 : 0;
        t::Int_Data_Type[0][0] = exact ? 1 : 0;
        for (const Vec3 &h : {hv(1, 1, 1), hv(3, 1, 1), hv(4, 2, 0), hv(3, 3, 1)}) {
            auto &D = wa::Work_Arrays.DERIV;
            D.fill(0.0f);
            const double F2 = pv_f2(h);
            std::vector<float> d(D.data(), D.data() + n);
            D.fill(0.0f);
            for (int p = 0; p < n; ++p) {
                float &v = at.value(refined[p][0], refined[p][1]);
                const int slot = refined[p][1];
                const float step = slot >= 13 ? 1e-3f : (slot >= 4 ? 2e-2f : 2e-3f);
                const float v0 = v;
                v = v0 + step;
                const double up = pv_f2(h);
                v = v0 - step;
                const double dn = pv_f2(h);
                v = v0;
                const double fd = (up - dn) / (2.0 * step);
                const double noise = 1e-6 * std::max(F2, 1e4) / step;
                EXPECT_NEAR(d[static_cast<std::size_t>(p)], fd, 2e-3 * std::fabs(fd) + noise + 0.05)
                    << "atom " << refined[p][0] << " slot " << slot << " exact " << exact;
            }
        }
    }
}

} // namespace
