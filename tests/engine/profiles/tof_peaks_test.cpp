/*
 * Checks the time-of-flight peak preparation and the per-point intensity sum on one reflection of
 * one phase. Each test fills program-wide tables, lets Calc_Peaks_TOF turn them into the
 * reflection's position, widths and decay rates, and then has Calc_Yi_TOF evaluate the intensity
 * at a chosen time, so the preparation has to come first. Shapes are held against tabulated
 * references or another routine, and derivative rows against differences of the intensity itself.
 * The tear-down clears state that later tests would otherwise inherit.
 */
#include "engine/profiles/tof_peaks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/export/spr_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace resol = lkrn_resolution_tables;
using namespace lkrn_tof_peaks;

namespace {

// Packs a reflection into one integer: l, k and h take eight bits each, offset by 128 so that -128
// to 127 fit, the component starts at bit 24 and the phase at bit 27. An index outside that range
// would spill into its neighbour. (2 0 0) with component 1 and phase 1 gives 8552576 + 16777216 +
// 134217728 = 159547520.
int tof_packed(int h, int k, int l, int component, int phase) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + component * 16777216 +
           phase * 134217728;
}

// A refined table entry: how to reach the stored value, and the multiplier m by which it moves
// when its refined parameter moves by one.
struct Tof_Refined_Value {
    std::function<float &()> at;
    float m;
};

// Reads rows of shape name, time offset from the peak and value, grouped by name in file order. A
// file that cannot be opened gives an empty map, and the callers' at() then throws, so a missing
// table fails the test instead of passing with nothing compared.
std::map<std::string, std::vector<std::pair<float, double>>> reference_shapes() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/profiles/tof_peak_shapes.txt");
    std::map<std::string, std::vector<std::pair<float, double>>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string c;
        float dt = 0;
        double v = 0;
        s >> c >> dt >> v;
        out[c].push_back({dt, v});
    }
    return out;
}

// One reflection (2 0 0) at d = 2 A of a profile-matching phase in a
// time-of-flight pattern with the calibration of the POWGEN 1066 instrument
// parameters as a resolution file would give them:
//   ZD2TOF -8.51764 22600.24792 -0.90092
//   SIGMA 281.38552 -167.42185 56.03190
//   ALFBE 0 0.11160 0.13250 0.0027273
class TofPeaks : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        // The tables of prof_val are filled once per process; code 7 and its reference call both
        // draw on them.
        if (!lkrn_powderprofiles_finger::Tables_Ready)
            lkrn_powderprofiles_finger::init_prof_val();
        // Allocate_Work_Arrays takes no arguments, so the sizes must stand here before it is
        // called. The loops below rely on the 200 points.
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.NPATT = 1;
        d.MaxPOINT = 200;
        d.MaxREFLX = 4;
        d.MaxPARAM = 64;
        d.MaxOVERL = 4;
        d.NPTS[0] = 200;
        lkrn_run_state::Reset_Run_State();
        // Arrays of an earlier test, or of an earlier case that ran the set-up again, are released
        // before new ones are made.
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_run_globals::Refined_Parameter_Count = 0;
        et::Uni[0] = 1;
        et::Job[0] = -1;
        et::Iwg[0] = 0;
        et::W_PAT[0] = 1.0f;
        et::Nba[0] = 0;
        // Background switches other tests of this program may have left.
        et::BKG_MODE[0] = 0;
        et::BKG_POINTS[0] = et::BKG_FILE_TRANSFORM[0] = et::Background_Refined[0] = false;
        et::MORE[0] = 0;
        std::fill(et::Pattern_Param_Numbers.begin(), et::Pattern_Param_Numbers.begin() + 300, 0);
        et::Phase_Pattern[0][0].Contr = 1;
        et::Phase_Pattern[0][0].Npr = 9;
        et::Phase_Header[0].Jbt = 2;
        auto &ip = resol::Irf_Parameters[0];
        ip.Zero_i = -8.51764f;
        ip.Dtt1_i = 22600.24792f;
        ip.Dtt2_i = -0.90092f;
        ip.Sig2_i = 281.38552f;
        ip.Sig1_i = -167.42185f;
        ip.Sig0_i = 56.03190f;
        ip.Alpha0_i = 0.0f;
        ip.Beta0_i = 0.11160f;
        ip.Alpha1_i = 0.13250f;
        ip.Beta1_i = 0.0027273f;
        et::Dtt1_Effective[0] = ip.Dtt1_i;
        et::Dtt2_Effective[0] = ip.Dtt2_i;
        // Twice the sine of half the scattering angle, 1.41421 for a bank at 90 degrees;
        // 0.017453292 turns degrees into radians.
        glob(9) = 2.0f * std::sin(45.0f * 0.017453292f);
        phase(1) = 0.5f;
        phase(3) = phase(4) = phase(5) = phase(15) = 0.0f; // the reset's working profile
        phase(6) = 0.0625f;                                // (2 0 0) at d = 2
        auto &ra = wa::Reflection_Arrays;
        // The allocation leaves the arrays unset.
        for (auto *a : {&ra.IREFS, &ra.MLT, &ra.ICOD, &ra.IHKL})
            a->fill(0);
        for (auto *a : {&ra.FF, &ra.HALFL, &ra.HALFG, &ra.GAM, &ra.GGI, &ra.CCI, &ra.ALFI, &ra.BETI,
                        &ra.SL_I, &ra.DL_I, &ra.CORR, &ra.REFS})
            a->fill(0.0f);
        ra.SPEC_REF.fill(0);
        for (auto *a : {&wa::Point_Arrays.BK, &wa::Point_Arrays.YC, &wa::Point_Arrays.TXV})
            a->fill(0.0f);
        // The indices packed here and the cell term in slot 6 fix the spacing together: 1/d^2 = 4
        // x 0.0625 = 0.25, so d = 2.
        ra.IREFS(0, 0) = tof_packed(2, 0, 0, 1, 1);
        ra.REFS(0, 2, 0) = 8.0f;
        ra.FF(0, 0) = 1000.0f;
        auto &pa = wa::Point_Arrays;
        for (int i = 0; i < 200; ++i) {
            pa.Y(static_cast<std::size_t>(i), 0) = 50.0f;
            pa.VAR(static_cast<std::size_t>(i), 0) = 50.0f;
            pa.IWW(static_cast<std::size_t>(i), 0) = 1;
        }
        // Restricts the sum over reflections to the single one prepared here.
        lkrn_cw_profiles::Current_Range = {1, 1};
        // Unit 7 collects the warnings about negative widths, which one test reads back as text.
        lkrn_runtime::open_text_unit(7);
    }
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        wa::Deallocate_Work_Arrays();
        resol::Reset_Resolution_Tables();
        et::Phase_Header[0] = {};
        et::Phase_Pattern[0][0] = {};
        lkrn_run_globals::Refined_Parameter_Count = 0;
        et::Uni[0] = 0;
        et::Background_Refined[0] = false;
        for (auto *a :
             {&et::Dtt1_Effective, &et::Dtt2_Effective, &et::Dtt1t_Effective, &et::Dtt2t_Effective})
            (*a)[0] = 0.0f;
        std::fill(et::Pattern_Param_Numbers.begin(), et::Pattern_Param_Numbers.begin() + 300, 0);
        std::fill(et::Pattern_Globals.values.begin(), et::Pattern_Globals.values.begin() + 300,
                  0.0f);
    }
    static float &phase(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    static float &glob(int s) { return et::Pattern_Globals.value(1, s); }
    // Makes a phase slot refinable: n, counted from 1, says which derivative column it feeds, and
    // m scales its share. The returned accessor reads the live table, so a test can shift the
    // value in place.
    static Tof_Refined_Value refine_phase(int s, int n, float m) {
        const auto i = et::Phase_Param_Table_Type::index(1, s, 1);
        et::Phase_Param_Numbers[i] = n;
        et::Phase_Param_Table.codes[i] = m;
        return {[s]() -> float & { return phase(s); }, m};
    }
    static Tof_Refined_Value refine_global(int s, int n, float m) {
        const auto i = et::Pattern_Globals_Type::index(1, s);
        et::Pattern_Param_Numbers[i] = n;
        et::Pattern_Globals.codes[i] = m;
        return {[s]() -> float & { return glob(s); }, m};
    }
    static int code() { return et::Phase_Pattern[0][0].Npr; }
    static void set_code(int c) { et::Phase_Pattern[0][0].Npr = c; }
    // Prepares the reflection; the peak position the point routine uses.
    static float prepare() {
        // The two flags for negative widths are dropped here; the test that needs them calls
        // Calc_Peaks_TOF itself.
        int g = 0, l = 0;
        Calc_Peaks_TOF(1, 1, g, l);
        const auto &ra = wa::Reflection_Arrays;
        const float d = ra.REFS(0, 3, 0);
        // For code 10 the stored time is already complete, zero points and crossover included.
        if (code() == 10)
            return ra.REFS(0, 1, 0);
        // For the other codes only the part linear in d is stored, and the zeros and the quadratic
        // part are added here: 45200.496 - 8.518 - 0.90092 x 4 = 45188.37 for the set-up's values.
        return glob(1) + resol::Irf_Parameters[0].Zero_i + ra.REFS(0, 1, 0) +
               et::Dtt2_Effective[0] * d * d;
    }
    // Always evaluates into the first point. Each call replaces the intensity of the one before,
    // which the repeated calls at different times rely on.
    static float yc_at(float x) {
        Calc_Yi_TOF(1, 1, x);
        return wa::Point_Arrays.YC(0, 0);
    }
    // Calculated intensity per unit of the reflection's intensity.
    static double unit(float x) {
        // Dividing by scale, the two reflection factors and CORR leaves the bare profile. The
        // set-up fills CORR with 0, so prepare() must have run before this is called.
        const auto &ra = wa::Reflection_Arrays;
        return yc_at(x) / (phase(1) * ra.REFS(0, 2, 0) * ra.FF(0, 0) * ra.CORR(0, 0));
    }
};

TEST_F(TofPeaks, StoredValuesAndGaussianShape) {
    const float T = prepare();
    const auto &ra = wa::Reflection_Arrays;
    EXPECT_NEAR(ra.REFS(0, 1, 0), 45200.496f, 0.005f);
    EXPECT_NEAR(ra.REFS(0, 3, 0), 2.0f, 1e-6f);
    // By hand, alpha0 + alpha1/d at d = 2 exactly: 0.13250/2 (0.066252 is d = 1.99994).
    EXPECT_NEAR(ra.REFS(0, 4, 0), 0.06625f, 1e-7f);
    EXPECT_NEAR(ra.REFS(0, 5, 0), 0.1117705f, 1e-6f); // by hand, beta0 + beta1/d^4 at d = 2
    // The Gaussian variance at d = 2 is 281.38552 x 16 - 167.42185 x 4 + 56.0319 = 3888.51, and
    // the full width stored in REFS(0, 0, 0) is sqrt(8 ln 2 x 3888.51) = 146.842.
    EXPECT_NEAR(ra.HALFG(0, 0), 3888.51f, 0.01f);
    EXPECT_NEAR(ra.REFS(0, 0, 0), 146.842f, 0.001f);
    EXPECT_EQ(ra.GAM(0, 0), 0.0f);
    EXPECT_NEAR(T, 45188.37f, 0.01f);
    const auto ref = reference_shapes().at("9G");
    // A fixed row count keeps a truncated table from passing with only part of the shape compared.
    ASSERT_EQ(ref.size(), 56u);
    double peak = 0;
    for (const auto &[dt, v] : ref)
        peak = std::max(peak, v);
    // The bound is a share of the highest tabulated value; one relative to each value would be far
    // too strict in the tails.
    for (const auto &[dt, v] : ref)
        EXPECT_NEAR(unit(T + dt), v, 1e-4 * peak) << dt;
}

// The per-point reflection contribution of the .spr writer is the profile
// pass's term of that reflection and point, for every time-of-flight shape; with
// narrow ranges, 0 at the points beyond the peak's range, as there.
TEST_F(TofPeaks, ReflectionContributionIsTheProfileTerm) {
    struct Case {
        const char *name;
        int code;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"9 Gaussian", 9, [] {}},
        {"9 with gamma", 9, [] { phase(48) = 20.0f; }},
        {"13", 13,
         [] {
             auto &ip = resol::Irf_Parameters[0];
             ip.Sig2_i = ip.Sig1_i = 0.0f;
             ip.Sig0_i = 162.30f;
             ip.Alpha0_i = ip.Alpha1_i = ip.Beta0_i = ip.Beta1_i = 0.0f;
             phase(14) = 5.0f;
             phase(35) = 20.0f;
             phase(37) = 20.0f;
         }},
        {"10", 10,
         [] {
             glob(4) = 5.0f;
             et::Dtt1t_Effective[0] = 22000.0f;
             et::Dtt2t_Effective[0] = 10.0f;
             phase(14) = 10.0f;
             phase(35) = 8.0f;
         }},
        {"9 narrow", 9, [] { et::Wdt[0] = 1.0f; }},
        {"13 narrow", 13,
         [] {
             auto &ip = resol::Irf_Parameters[0];
             ip.Alpha0_i = ip.Alpha1_i = ip.Beta0_i = ip.Beta1_i = 0.0f;
             phase(14) = 5.0f;
             phase(35) = 20.0f;
             phase(37) = 20.0f;
             et::Wdt[0] = 1.0f;
         }},
        {"10 narrow", 10,
         [] {
             glob(4) = 5.0f;
             et::Dtt1t_Effective[0] = 22000.0f;
             phase(14) = 10.0f;
             phase(35) = 8.0f;
             et::Wdt[0] = 1.0f;
         }},
    };
    // The set-up does not touch Wdt, so the narrow cases must not leave their 1.0 behind; the
    // saved value is put back before each case and at the end.
    const float wdt = et::Wdt[0];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits the instrument and phase tables, so it starts from a complete reset
        // instead of the previous case's leftovers.
        TearDown();
        SetUp();
        et::Wdt[0] = wdt;
        set_code(c.code);
        c.set();
        const float T = prepare();
        const auto &ra = wa::Reflection_Arrays;
        for (float dt : {-300.0f, -60.0f, 0.0f, 25.0f, 150.0f, 600.0f}) {
            const float x = T + dt;
            // The export routine takes a point number, not a time, so the time has to stand in the
            // point table.
            wa::Point_Arrays.TXV(0, 0) = x;
            const float yc = yc_at(x);
            // Guards against agreement between two zeros.
            if (dt == 0.0f) {
                EXPECT_GT(yc, 1.0f); // the peak is there
            }
            // Starts negative so that a share left unwritten could not match an intensity.
            float share = -1.0f;
            lkrn_spr_file::Tof_Reflection_Contribution(1, 1, 1, share);
            // The share already holds REFS(0, 2, 0) and CORR, so only the scale and FF are applied
            // here.
            EXPECT_NEAR(phase(1) * ra.FF(0, 0) * share, yc, 1e-4f * std::fabs(yc) + 1e-6f) << dt;
        }
    }
    et::Wdt[0] = wdt;
}

TEST_F(TofPeaks, PseudoVoigtShapeWithGamma) {
    phase(48) = 20.0f; // Gam-0
    const float T = prepare();
    const auto &ra = wa::Reflection_Arrays;
    // The Lorentzian part of 20 widens the Gaussian 146.842 to 157.58. With q = 20 / 157.58 =
    // 0.1269 the mixing is 1.36603 q - 0.47719 q^2 + 0.11116 q^3 = 0.1659.
    EXPECT_NEAR(ra.REFS(0, 0, 0), 157.58f, 0.01f);
    EXPECT_NEAR(ra.GAM(0, 0), 0.1659f, 1e-4f);
    const auto ref = reference_shapes().at("9L");
    double peak = 0;
    for (const auto &[dt, v] : ref)
        peak = std::max(peak, v);
    for (const auto &[dt, v] : ref)
        EXPECT_NEAR(unit(T + dt), v, 1e-4 * peak) << dt;
}

TEST_F(TofPeaks, IkedaCarpenterShape) {
    set_code(13);
    auto &ip = resol::Irf_Parameters[0];
    ip.Sig2_i = ip.Sig1_i = 0.0f;
    ip.Sig0_i = 162.30f;
    ip.Alpha0_i = ip.Alpha1_i = ip.Beta0_i = ip.Beta1_i = 0.0f;
    phase(14) = 5.0f;  // alpha = 1/5
    phase(35) = 20.0f; // beta = 1/20
    phase(37) = 20.0f; // kappa
    const float T = prepare();
    const auto &ra = wa::Reflection_Arrays;
    EXPECT_NEAR(ra.REFS(0, 4, 0), 0.2f, 1e-6f);
    EXPECT_NEAR(ra.REFS(0, 5, 0), 0.05f, 1e-7f);
    const auto ref = reference_shapes().at("13");
    double peak = 0;
    for (const auto &[dt, v] : ref)
        peak = std::max(peak, v);
    for (const auto &[dt, v] : ref)
        EXPECT_NEAR(unit(T + dt), v, 3e-3 * peak) << dt;
}

TEST_F(TofPeaks, CrossoverAndPseudoVoigtCodes) {
    // Code 10 with wcross 0: n = 0.5 at every d.
    set_code(10);
    glob(4) = 5.0f;
    et::Dtt1t_Effective[0] = 22000.0f;
    et::Dtt2t_Effective[0] = 10.0f;
    phase(14) = 10.0f;
    phase(35) = 8.0f;
    phase(60) = 12.0f;
    phase(61) = 9.0f;
    auto &ip = resol::Irf_Parameters[0];
    ip.Alpha0_i = ip.Alpha1_i = ip.Beta0_i = ip.Beta1_i = 0.0f;
    prepare();
    const auto &ra = wa::Reflection_Arrays;
    // TE carries no term in d^2: half of -0.90092 x 4 would move the mean by 1.8, far outside the
    // tolerance of 0.02. TT is 5 + 44000 - 5 = 44000, so the stored time is the mean of 45191.98
    // and 44000, or 44595.99.
    const float TE = -8.51764f + 22600.24792f * 2.0f, TT = 5.0f + 22000.0f * 2.0f - 10.0f / 2.0f;
    EXPECT_NEAR(ra.REFS(0, 1, 0), 0.5f * TE + 0.5f * TT, 0.02f);
    // The decay times are mixed first and then inverted: 1 / (5 + 6) = 0.0909 here, and 1 / (4 +
    // 4.5) = 0.1176 for the other rate. Mixing the rates instead would give different numbers.
    EXPECT_NEAR(ra.REFS(0, 4, 0), 1.0f / (0.5f * 10.0f + 0.5f * 12.0f), 1e-6f);
    EXPECT_NEAR(ra.REFS(0, 5, 0), 1.0f / (0.5f * 8.0f + 0.5f * 9.0f), 1e-6f);
    // Code 7: the pseudo-Voigt of prof_val, no exponentials.
    set_code(7);
    phase(48) = 30.0f;
    const float T = prepare();
    EXPECT_EQ(ra.REFS(0, 4, 0), 0.0f);
    // The stored mixing and width go straight into prof_val, so this ties the point routine to
    // that shape without a table.
    for (float dt : {-200.0f, -50.0f, 0.0f, 80.0f}) {
        float a = 0, b = 0, c = 0, e = 0, f = 0, P = 0;
        lkrn_powderprofiles_finger::prof_val(ra.GAM(0, 0), ra.REFS(0, 0, 0), 0, 0, T + dt, T, a, b,
                                             c, e, f, P, false, false);
        EXPECT_NEAR(unit(T + dt), P, 1e-6 * P + 1e-12) << dt;
    }
    // Another code contributes nothing.
    set_code(5);
    prepare();
    EXPECT_EQ(yc_at(T), 0.0f);
}

TEST_F(TofPeaks, NegativeWidthsAreFixedAndListed) {
    auto &ip = resol::Irf_Parameters[0];
    // With the d-dependent terms at zero the variance is just Sig0_i = -12.5, a value whose square
    // root does not exist. The routine has to flag it with -1, substitute a tiny width and list
    // the original value.
    ip.Sig2_i = ip.Sig1_i = 0.0f;
    ip.Sig0_i = -12.5f;
    phase(48) = -3.0f;
    int g = 0, l = 0;
    Calc_Peaks_TOF(1, 1, g, l);
    const auto &ra = wa::Reflection_Arrays;
    EXPECT_EQ(g, -1);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(ra.HALFG(0, 0), 1.0e-10f);
    EXPECT_EQ(ra.HALFL(0, 0), 1.0e-10f);
    EXPECT_EQ(lkrn_runtime::unit_text(7).value_or(""),
              " => Square of Gaussian-FWHM <0 : -12.500 for phase no.    1 at TOF:    45200.4961 "
              "Fixing to HG=1.0e-10\n"
              " => Lorentzian-FWHM <0 :  -3.000 for phase no.    1 at TOF:    45200.4961 Fixing "
              "to HL=1.0e-10\n");
}

TEST_F(TofPeaks, TchDerivativesEqualCentralDifferences) {
    // Goes from variance and Lorentzian width to total width and mixing, by way of the Gaussian
    // full width sqrt(8 ln 2 s); the differences below are taken through this function.
    auto H_eta = [](double s, double g, double &H, double &eta) {
        float h = 0, e = 0;
        lkrn_peak_functions::Tch_Fwhm_Eta(static_cast<float>(std::sqrt(5.5451775 * s)),
                                          static_cast<float>(g), h, e);
        H = h;
        eta = e;
    };
    // The Gaussian full width is 146.8, so the three values run from a nearly Gaussian peak to one
    // that is mostly Lorentzian.
    for (float gam : {5.0f, 60.0f, 300.0f}) {
        const float s2 = 3888.51f;
        double H = 0, eta = 0;
        H_eta(s2, gam, H, eta);
        float dHG, dHL, des, deg, deH;
        Tch_Derivatives_TOF(s2, gam, static_cast<float>(H), dHG, dHL, des, deg, deH);
        double Hp, Hm, ep, em;
        // The steps are about 0.1 % of the variance and 0.2 % of gam. Smaller ones would drown in
        // the single-precision results: near 147 a float resolves about 1.5e-5.
        const double hs = 4.0, hg = 0.002 * gam;
        H_eta(s2 + hs, gam, Hp, ep);
        H_eta(s2 - hs, gam, Hm, em);
        const double HG = std::sqrt(5.5451775 * s2);
        EXPECT_NEAR(des, (ep - em) / (2 * hs), 5e-3 * std::fabs(des)) << gam;
        // dHG is the slope by the Gaussian full width; the factor 4 ln 2 / HG, here 0.0189, turns
        // it into the slope by the variance.
        EXPECT_NEAR(dHG * 2.7725887 / HG, (Hp - Hm) / (2 * hs), 5e-3 * dHG * 2.7725887 / HG) << gam;
        // At fixed gam the mixing depends on the variance only through H, so the chain of the two
        // slopes must give des again.
        EXPECT_NEAR(deH * dHG * 2.7725887 / HG, des, 1e-4 * std::fabs(des)) << gam;
        H_eta(s2, gam + hg, Hp, ep);
        H_eta(s2, gam - hg, Hm, em);
        EXPECT_NEAR(deg, (ep - em) / (2 * hg), 5e-3 * std::fabs(deg)) << gam;
        EXPECT_NEAR(dHL, (Hp - Hm) / (2 * hg), 5e-3 * dHL) << gam;
    }
}

// The point's DERIV against central differences of YC for every refined
// parameter, relative to the parameter's largest derivative over the points.
class TofDerivatives : public TofPeaks {
protected:
    // Entry p belongs to refined parameter p + 1. The order of the add() calls and the numbers
    // handed out by ++n must therefore stay in step.
    std::vector<std::pair<std::string, Tof_Refined_Value>> values;
    // Position steps must be large against the rounding of times near 45000
    // us; the others small against the curvature of the shape.
    static double step_target(const std::string &name) {
        // These parameters move the peak in time, where floats near 45188 are 0.0039 apart, so
        // they get the larger target. Cell terms join them below because they change d.
        for (const char *p :
             {"Zero", "Dtt1", "Dtt2", "Zerot", "Dtt1t", "Dtt2t", "xcross", "wcross", "Shft"})
            if (name == p)
                return 0.01;
        return name.rfind("Cell", 0) == 0 ? 0.01 : 0.002;
    }
    int n = 0;
    void add(const std::string &name, Tof_Refined_Value v) {
        values.push_back({name, std::move(v)});
    }
    // Takes the analytic row at every offset first, then shifts one parameter at a time, prepares
    // the reflection again and differences the intensity at the same times.
    void check(const std::vector<float> &offsets, float tol, const std::string &what) {
        lkrn_run_globals::Refined_Parameter_Count = n;
        // Held fixed throughout: if the times followed the shifted peak, a position parameter
        // would appear to have no effect.
        const float T = prepare();
        std::vector<std::vector<float>> D(offsets.size());
        double ymax = 0;
        for (std::size_t j = 0; j < offsets.size(); ++j) {
            ymax = std::max(ymax, static_cast<double>(yc_at(T + offsets[j])));
            // Copied at once, since the next evaluation writes its own derivatives into the same
            // array.
            D[j].assign(wa::Work_Arrays.DERIV.data(), wa::Work_Arrays.DERIV.data() + n);
        }
        for (int p = 0; p < n; ++p) {
            const Tof_Refined_Value &v = values[static_cast<std::size_t>(p)].second;
            const std::string &name = values[static_cast<std::size_t>(p)].first;
            // Below the Lorentzian threshold a width cannot go lower: the gamma rows carry
            // the slope on the side where the width grows, a forward difference.
            const bool at_zero = name.size() > 6 && name.substr(name.size() - 6) == "(at 0)";
            float &x = v.at();
            const float x0 = x;
            // A step that moves the profile by a small share of its largest value.
            double dmax = 0;
            for (std::size_t j = 0; j < offsets.size(); ++j)
                dmax = std::max(dmax, std::fabs(double(D[j][p])));
            // Chosen so that the intensity changes by the target share of its maximum: with ymax
            // 1000, dmax 50 and target 0.01 the step is 0.2, a change of about 10. An all-zero row
            // falls back to a step from the value itself, so that a slope missing from the row
            // still shows up in the difference.
            const double step =
                dmax > 0 ? step_target(name) * ymax / dmax : std::max(std::fabs(x0) * 1e-3, 1e-3);
            // The step is one of the refined parameter, so the stored value moves by m times it.
            // The one-sided case takes the size of m instead, so that the width grows even for a
            // negative multiplier.
            const float xp = static_cast<float>(at_zero ? x0 + std::fabs(v.m) * step
                                                        : x0 + v.m * step),
                        xm = at_zero ? x0 : static_cast<float>(x0 - v.m * step);
            std::vector<double> num(offsets.size());
            double big = dmax;
            for (std::size_t j = 0; j < offsets.size(); ++j) {
                // The time constants used for the position are derived values, so they are
                // refreshed before the reflection is prepared again; the position that prepare()
                // returns is not needed.
                auto eval = [&](float value) {
                    x = value;
                    sync();
                    prepare();
                    return static_cast<double>(yc_at(T + offsets[j]));
                };
                const double yp = eval(xp), ym = eval(xm);
                x = x0;
                sync();
                // Uses the difference the floats really hold, not twice the nominal step, and
                // divides by m to get back to the refined parameter. For the forward difference
                // with m = -1 this also gives the slope its sign.
                num[j] = (yp - ym) / ((double(xp) - double(xm)) / v.m);
                // Counting the numerical slopes too keeps the bound meaningful when the analytic
                // row is zero.
                big = std::max(big, std::fabs(num[j]));
            }
            for (std::size_t j = 0; j < offsets.size(); ++j)
                EXPECT_NEAR(D[j][p], num[j], tol * big + 1e-6)
                    << what << ": " << name << " at " << offsets[j];
        }
        // The loop leaves the reflection prepared for the last shifted value; this brings it back
        // to the unshifted state.
        prepare();
    }
    // Values the set-up derives from refined ones.
    float dtt1_0 = 0, dtt2_0 = 0, dtt1t_0 = 0, dtt2t_0 = 0;
    // Adds the refinable constants to those of the instrument. Without this call a shift of Dtt1
    // would change the table but not the peak.
    void sync() {
        et::Dtt1_Effective[0] = glob(2) + resol::Irf_Parameters[0].Dtt1_i;
        et::Dtt2_Effective[0] = glob(3) + resol::Irf_Parameters[0].Dtt2_i;
        et::Dtt1t_Effective[0] = glob(5) + resol::Irf_Parameters[0].Dtt1t_i;
        et::Dtt2t_Effective[0] = glob(6) + resol::Irf_Parameters[0].Dtt2t_i;
    }
    // Parameters of every code; the d-dependent width terms stay 0 when the
    // metric rows are checked.
    void common(bool metric, bool lorentzian = true) {
        // check() recognises this ending and switches to a forward difference for the Lorentzian
        // widths.
        const std::string off = lorentzian ? "" : " (at 0)";
        // Multipliers other than 1, one of them negative, are mixed in so that a row that forgets
        // its multiplier or takes its size alone is found out.
        add("Scale", refine_phase(1, ++n, 1.0f));
        add("Sig-0", refine_phase(5, ++n, 0.5f));
        add("Gam-0" + off, refine_phase(48, ++n, -1.0f));
        add("Zero", refine_global(1, ++n, 1.0f));
        add("Dtt1", refine_global(2, ++n, 1.0f));
        // Code 10 takes no term in d^2 for its first time, so this row is left out there.
        if (code() != 10)
            add("Dtt2", refine_global(3, ++n, 1.0f));
        if (metric) {
            for (int s = 6; s <= 11; ++s)
                add("Cell " + lkrn_runtime::int_text(s),
                    refine_phase(s, ++n, s == 8 ? 0.5f : 1.0f));
            return;
        }
        add("Sig-2", refine_phase(3, ++n, 1.0f));
        add("Sig-1", refine_phase(4, ++n, 1.0f));
        add("Z1", refine_phase(34, ++n, 1.0f));
        add("Gam-2" + off, refine_phase(46, ++n, 1.0f));
        add("Gam-1" + off, refine_phase(47, ++n, 1.0f));
        add("LStr" + off, refine_phase(49, ++n, 1.0f));
    }
    // Moves the calibration from the instrument values to refinable slots, so that the rows act on
    // nonzero values. gamma0 sets Gam-0 and thereby decides whether the peak has a Lorentzian
    // part.
    void setup_code(int c, float gamma0) {
        set_code(c);
        auto &ip = resol::Irf_Parameters[0];
        ip.Sig2_i = 0.0f;
        ip.Sig1_i = 0.0f;
        ip.Sig0_i = 1500.0f;
        ip.Alpha0_i = ip.Alpha1_i = ip.Beta0_i = ip.Beta1_i = 0.0f;
        ip.Dtt1_i = 0.0f;
        ip.Dtt2_i = 0.0f;
        glob(2) = 22600.0f;
        glob(3) = -0.9f;
        glob(1) = -8.5f;
        phase(5) = 30.0f;
        phase(48) = gamma0;
        if (c == 9) {
            // For code 9 slots 14 and 35 are rates, 36 and 37 their changes with d: at d = 2 alpha
            // is 0.02 + 0.1/2 = 0.07 and beta 0.1 + 0.004/16 = 0.10025.
            phase(14) = 0.02f;
            phase(36) = 0.1f;
            phase(35) = 0.1f;
            phase(37) = 0.004f;
        } else if (c == 13) {
            // Here slots 14 and 35 are times, the inverse of the rates, so 5 means alpha = 0.2.
            // Slot 37 is kappa for this code.
            phase(14) = 5.0f;
            phase(36) = 0.0f;
            phase(35) = 20.0f;
            phase(37) = 30.0f;
        } else if (c == 10) {
            phase(14) = 10.0f;
            phase(36) = 1.0f;
            phase(35) = 8.0f;
            phase(37) = 0.5f;
            phase(60) = 12.0f;
            phase(61) = 9.0f;
            phase(62) = 1.0f;
            phase(63) = 0.5f;
            glob(4) = 5.0f;
            glob(5) = 22000.0f;
            glob(6) = 10.0f;
            glob(7) = 0.45f;
            glob(8) = 3.0f;
        }
        sync();
    }
    // Sets the indices and a cubic cell with a = 4. For (1 2 3) this gives 1/d^2 = 14 x 0.0625 =
    // 0.875, so d is about 1.069.
    static void ra_hkl(int h, int k, int l) {
        wa::Reflection_Arrays.IREFS(0, 0) = tof_packed(h, k, l, 1, 1);
        phase(6) = phase(7) = phase(8) = 0.0625f;
    }
    // Registers the slots that the current code reads, so set_code() must come first. Code 7 has
    // no exponentials and adds nothing.
    void shape_parameters() {
        const int c = code();
        if (c == 9 || c == 10 || c == 13) {
            add("alph0", refine_phase(14, ++n, 1.0f));
            add("beta0", refine_phase(35, ++n, 1.0f));
            add(c == 13 ? "Kappa" : "beta1", refine_phase(37, ++n, 1.0f));
            add("alph1", refine_phase(36, ++n, -0.5f));
        }
        if (c == 10) {
            add("alph0t", refine_phase(60, ++n, 1.0f));
            add("beta0t", refine_phase(61, ++n, 1.0f));
            add("alph1t", refine_phase(62, ++n, 1.0f));
            add("beta1t", refine_phase(63, ++n, 1.0f));
            add("Zerot", refine_global(4, ++n, 1.0f));
            add("Dtt1t", refine_global(5, ++n, 1.0f));
            add("Dtt2t", refine_global(6, ++n, 1.0f));
            add("xcross", refine_global(7, ++n, 1.0f));
            add("wcross", refine_global(8, ++n, 1.0f));
        }
    }
};

// Times relative to the peak on both flanks and at its centre; the slopes by position and by width
// differ in sign among them.
const std::vector<float> Offsets = {-150.0f, -60.0f, -15.0f, 0.0f, 20.0f, 70.0f, 200.0f};

TEST_F(TofDerivatives, WidthPositionAndShapeRows) {
    struct Case {
        int code;
        float gamma0;
    };
    // The gamma0 of 0.0009 is not zero but lies below the threshold of 0.001, so it must behave as
    // a peak without a Lorentzian part.
    for (const Case &c : std::vector<Case>{{9, 0.0f},
                                           {9, 0.0009f},
                                           {9, 40.0f},
                                           {10, 0.0f},
                                           {10, 40.0f},
                                           {13, 0.0f},
                                           {13, 40.0f},
                                           {7, 40.0f}}) {
        const std::string what = "code " + lkrn_runtime::int_text(c.code) +
                                 (c.gamma0 > 0.001f ? " with" : " without") + " Lorentzian";
        // The list and the counter restart together; otherwise the entries would no longer line up
        // with the derivative columns.
        values.clear();
        n = 0;
        setup_code(c.code, c.gamma0);
        const bool lor = c.gamma0 > 0.001f;
        // The d-dependent Lorentzian terms are set only when there is a Lorentzian part; in the
        // other cases they would lift the width over the threshold.
        if (lor) {
            phase(46) = 0.5f;
            phase(47) = 1.0f;
            phase(49) = 0.5f;
        }
        phase(3) = 1.0f;
        phase(4) = 2.0f;
        phase(34) = 0.5f;
        common(false, lor);
        shape_parameters();
        check(Offsets, 3e-3f, what);
        for (int s : {3, 4, 34, 46, 47, 49})
            phase(s) = 0.0f;
        // All cases share one set-up. A slot that kept its number, such as 60 from code 10, would
        // otherwise stay tied to a column that the next case gives to another parameter.
        std::fill(et::Phase_Param_Numbers.begin(), et::Phase_Param_Numbers.begin() + 100, 0);
        std::fill(et::Pattern_Param_Numbers.begin(), et::Pattern_Param_Numbers.begin() + 20, 0);
    }
}

TEST_F(TofDerivatives, MetricRowsWithDIndependentWidths) {
    auto &ra = wa::Reflection_Arrays;
    // (2 0 0) would leave every cell term but the first without effect. With (1 1 2) all six
    // products of indices are nonzero, so each metric row has something to compare.
    ra.IREFS(0, 0) = tof_packed(1, 1, 2, 1, 1);
    for (int c : {9, 13, 7}) {
        values.clear();
        n = 0;
        setup_code(c, c == 7 ? 40.0f : 0.0f);
        if (c == 9)
            phase(36) = phase(37) = 0.0f; // alpha, beta independent of d
        phase(6) = phase(7) = 0.0625f;
        phase(8) = 0.09f;
        phase(9) = 0.002f;
        phase(10) = -0.003f;
        phase(11) = 0.004f;
        if (c == 13)
            phase(37) = 3000.0f; // R barely moves with d
        // Codes 9 and 13 have no Lorentzian width: Gam-0 starts at 0.
        common(true, c == 7);
        check(Offsets, c == 13 ? 2e-2f : 3e-3f, "metric code " + lkrn_runtime::int_text(c));
        std::fill(et::Phase_Param_Numbers.begin(), et::Phase_Param_Numbers.begin() + 100, 0);
        std::fill(et::Pattern_Param_Numbers.begin(), et::Pattern_Param_Numbers.begin() + 20, 0);
    }
}

// Cubic quartic strain: the strain rows and the Lorentzian strain fraction.
TEST_F(TofDerivatives, StrainRows) {
    // Both terms of the cubic model are nonzero for (1 2 3): the fourth powers sum to 98 and the
    // products of squares to 49, so the values below give 0.2 x 98 + 0.1 x 49 = 24.5 before
    // scaling.
    ra_hkl(1, 2, 3);
    for (int c : {9, 13}) {
        values.clear();
        n = 0;
        setup_code(c, 5.0f);
        et::Phase_Header[0].Str = 1;
        et::Phase_Header[0].Strain_Model = 13;
        phase(18) = 0.2f;
        phase(19) = 0.1f;
        phase(33) = 0.3f;
        add("Str1", refine_phase(18, ++n, 1.0f));
        add("Str2", refine_phase(19, ++n, -1.0f));
        add("LorStr", refine_phase(33, ++n, 1.0f));
        check(Offsets, 3e-3f, "strain code " + lkrn_runtime::int_text(c));
        std::fill(et::Phase_Param_Numbers.begin(), et::Phase_Param_Numbers.begin() + 100, 0);
    }
    et::Phase_Header[0].Str = et::Phase_Header[0].Strain_Model = 0;
}

TEST_F(TofDerivatives, IndividualReflectionParameters) {
    setup_code(9, 10.0f);
    auto &ra = wa::Reflection_Arrays;
    // Marks the reflection as one with parameters of its own; ICOD then names the first of the
    // five consecutive slots, 200 to 204, whose order the names follow.
    ra.SPEC_REF(0, 0) = 1;
    ra.ICOD(0, 0) = 200;
    const char *names[5] = {"DHG2", "DHLo", "Shft", "DUS1", "DYG2"};
    for (int j = 0; j < 5; ++j) {
        phase(200 + j) = 1.0f + static_cast<float>(j);
        add(names[j], refine_phase(200 + j, ++n, 1.0f));
    }
    check(Offsets, 3e-3f, "individual");
}

TEST_F(TofDerivatives, SimulationLeavesTheNormalEquations) {
    setup_code(9, 10.0f);
    common(false);
    lkrn_run_globals::Refined_Parameter_Count = n;
    // Set before prepare(), so both routines run as a simulation although refined parameters are
    // registered.
    et::Job[0] = 2;
    const float T = prepare();
    auto &w = wa::Work_Arrays;
    // Markers are written after the preparation, so a changed one points to the point routine. The
    // intensity must still come out positive.
    w.DERIV.fill(7.0f);
    w.VX.fill(3.0f);
    w.RJAC(0, 0) = 5.0f;
    wa::Point_Arrays.VAR(0, 0) = 9.0f;
    et::Iwg[0] = 1;
    EXPECT_GT(yc_at(T), 0.0f);
    EXPECT_EQ(w.DERIV(0), 7.0f);
    EXPECT_EQ(w.VX(0), 3.0f);
    EXPECT_EQ(w.RJAC(0, 0), 5.0f);
    EXPECT_EQ(wa::Point_Arrays.VAR(0, 0), 9.0f);
}

TEST_F(TofDerivatives, PolynomialBackgroundRows) {
    setup_code(9, 0.0f);
    et::Background_Refined[0] = true;
    et::Bkpos[0] = 40000.0f;
    for (int s = 14; s <= 25; ++s) {
        // Slots 14 to 25 get parameters 1 to 12, so column j below is the coefficient Bj.
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = s - 13;
        et::Pattern_Globals.code(1, s) = 1.0f;
    }
    lkrn_run_globals::Refined_Parameter_Count = 12;
    prepare();
    Calc_Yi_TOF(1, 1, 44000.0f);
    // The terms of the background as computed: B0 + sum of Bn r^n to n = 8, B9/x, B10/x^2 and
    // B11/x^3 (r in single precision, as the background takes it).
    const double x = 44000.0, r = 44000.0f / 40000.0f - 1.0f;
    // At x = 44000 the ratio r is 0.1. The terms fall from 1 through 1e-8 at j = 8 to about
    // 1.2e-14 at j = 11, so the bound has to be relative to each term; a fixed one would let the
    // small terms pass unchecked.
    for (int j = 0; j <= 11; ++j) {
        const double want = j <= 8 ? std::pow(r, j) : std::pow(x, 8 - j);
        EXPECT_NEAR(wa::Work_Arrays.DERIV(static_cast<std::size_t>(j)), want, 1.0e-5 * want) << j;
    }
    et::Background_Refined[0] = false;
}

} // namespace
