#include "engine/profiles/cw_profiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/tabulated_f2.h"

namespace cw = lkrn_cw_profiles;
namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

namespace {

int cw_packed(int h, int k, int l, int component, int phase) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + component * 16777216 +
           phase * 134217728;
}

// One value a refined parameter moves: where it lives and its multiplier.
struct Cw_Refined_Value {
    std::function<float &()> at;
    float m;
};

// Silicon, Cu K-alpha 1 and 2 with separate widths for component 2, phase 1 of
// pattern 1, six reflections.
class CwProfiles : public ::testing::Test {
protected:
    static constexpr int Npts = 400;
    void SetUp() override {
        lkrn_test::install_capture_roles();
        lkrn_test::install_tabulated_f2();
        if (!lkrn_powderprofiles_finger::Tables_Ready)
            lkrn_powderprofiles_finger::init_prof_val();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.NPATT = 1;
        d.MaxPOINT = Npts;
        d.MaxREFLX = 12;
        d.MaxPARAM = 60;
        d.MaxOVERL = 8;
        d.NPTS[0] = Npts;
        lkrn_run_state::Reset_Run_State();
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_run_globals::Refined_Parameter_Count = 0;
        et::Phase_Pattern[0][0].Contr = 1;
        et::Phase_Header[0].Jbt = 0;
        et::Lambda[0] = {1.5406f, 1.5444f};
        et::Lambda_Weight[0] = {1.0f, 0.5f};
        et::Lambda2_Widths[0] = true;
        et::Wdt[0] = 40.0f;
        et::AsyLim[0] = 0.0f;
        et::Iwg[0] = 0;
        et::W_PAT[0] = 1.0f;
        et::Job[0] = 0;
        et::Nba[0] = 0;
        const float a = 5.4309f;
        for (int s : {6, 7, 8})
            phase(s) = 1.0f / (a * a);
        phase(1) = 0.5f;
        phase(3) = 0.02f;
        phase(4) = -0.015f;
        phase(5) = 0.012f;
        phase(43) = 0.03f;
        phase(44) = -0.02f;
        phase(45) = 0.015f;
        phase(15) = 0.002f;
        phase(16) = 0.03f;
        phase(17) = 0.35f;
        phase(2) = 0.3f;
        phase(34) = 0.0005f;
        phase(41) = 0.02f;
        phase(42) = 0.015f;
        phase(46) = 0.03f;
        phase(47) = -0.01f;
        phase(48) = 0.02f;
        phase(49) = 0.6f;
        phase(50) = 0.002f;
        glob(1) = 0.01f;
        glob(2) = 0.02f;
        glob(3) = -0.01f;
        const int hkl[3][3] = {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}};
        auto &ra = wa::Reflection_Arrays;
        lkrn_test::Tabulated_F2.assign(12, 0.0f);
        int k = 0;
        for (const auto &r : hkl)
            for (int c = 1; c <= 2; ++c, ++k) {
                ra.IREFS(static_cast<std::size_t>(k), 0) = cw_packed(r[0], r[1], r[2], c, 1);
                ra.REFS(static_cast<std::size_t>(k), 2, 0) = c == 1 ? 8.0f : 4.0f;
                ra.SPEC_REF(static_cast<std::size_t>(k), 0) = 0;
                ra.IHKL(static_cast<std::size_t>(k), 0) = 0;
                ra.GGI(static_cast<std::size_t>(k), 0) = ra.CCI(static_cast<std::size_t>(k), 0) =
                    0.0f;
                ra.SL_I(static_cast<std::size_t>(k), 0) = ra.DL_I(static_cast<std::size_t>(k), 0) =
                    0.0f;
                lkrn_test::Tabulated_F2[static_cast<std::size_t>(k)] =
                    1000.0f / static_cast<float>(k / 2 + 1);
            }
        auto &pa = wa::Point_Arrays;
        for (int i = 0; i < Npts; ++i) {
            pa.TXV(static_cast<std::size_t>(i), 0) = 27.6f + 0.025f * static_cast<float>(i);
            pa.Y(static_cast<std::size_t>(i), 0) = 100.0f;
            pa.VAR(static_cast<std::size_t>(i), 0) = 100.0f;
            pa.BK(static_cast<std::size_t>(i), 0) = 10.0f;
            pa.IWW(static_cast<std::size_t>(i), 0) = 1;
        }
    }
    void TearDown() override {
        lkrn_test::remove_tabulated_f2();
        wa::Deallocate_Work_Arrays();
        et::Phase_Header[0].Str = et::Phase_Header[0].Strain_Model = 0;
        et::MORE[0] = 0;
        et::Ishif[0] = 0;
        et::Phase_Header[0].Size_Model = 0;
        et::Phase_Param_Table.value(1, 12, 1) = et::Phase_Param_Table.value(1, 13, 1) = 0.0f;
    }
    static float &phase(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    static float &glob(int s) { return et::Pattern_Globals.value(1, s); }
    // Refines the phase slot or global slot as parameter n with multiplier m.
    static Cw_Refined_Value refine_phase(int s, int n, float m) {
        et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(1, s, 1)] = n;
        et::Phase_Param_Table.code(1, s, 1) = m;
        return {[s]() -> float & { return phase(s); }, m};
    }
    static Cw_Refined_Value refine_global(int s, int n, float m) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = n;
        et::Pattern_Globals.code(1, s) = m;
        return {[s]() -> float & { return glob(s); }, m};
    }
    static void reflections() {
        int ng = 0, nl = 0;
        for (int k = 1; k <= 6; ++k)
            cw::Calc_Peaks_CW(k, 1, ng, nl);
    }
    // YC of point i after a full reflection pass; DERIV then holds its derivatives.
    static float point(int i) {
        reflections();
        cw::Current_Range = {1, 6};
        float x = wa::Point_Arrays.TXV(static_cast<std::size_t>(i - 1), 0);
        cw::Calc_Yi_CW(i, 1, x);
        return wa::Point_Arrays.YC(static_cast<std::size_t>(i - 1), 0);
    }
    // YC and the first n derivatives of every point, the reflections as they
    // stand, the points taken last first when reversed.
    static void all_points(int n, std::vector<float> &yc, std::vector<float> &deriv,
                           bool reversed = false) {
        const std::size_t nn = static_cast<std::size_t>(n);
        yc.assign(Npts, 0.0f);
        deriv.assign(Npts * nn, 0.0f);
        for (int j = 1; j <= Npts; ++j) {
            const int i = reversed ? Npts + 1 - j : j;
            cw::Current_Range = {1, 6};
            const std::size_t ii = static_cast<std::size_t>(i - 1);
            cw::Calc_Yi_CW(i, 1, wa::Point_Arrays.TXV(ii, 0));
            yc[ii] = wa::Point_Arrays.YC(ii, 0);
            std::copy_n(wa::Work_Arrays.DERIV.data(), nn, deriv.begin() + ii * nn);
        }
    }
    // The first n derivatives of point i and the largest of them in size.
    static std::vector<float> point_derivatives(int i, int n, float &largest) {
        point(i);
        std::vector<float> deriv(wa::Work_Arrays.DERIV.data(), wa::Work_Arrays.DERIV.data() + n);
        largest = 0;
        for (float d : deriv)
            largest = std::max(largest, std::fabs(d));
        return deriv;
    }
};

TEST_F(CwProfiles, BraggAngleOfSilicon111) {
    reflections();
    // d(111) of a = 5.4309 is 3.135532 (cctbx); 2theta at 1.5406 A.
    EXPECT_NEAR(wa::Reflection_Arrays.REFS(0, 1, 0), 28.4426f, 2e-4f);
    EXPECT_NEAR(wa::Reflection_Arrays.REFS(0, 3, 0), 3.135532f, 2e-6f);
    EXPECT_GT(wa::Reflection_Arrays.REFS(1, 1, 0), wa::Reflection_Arrays.REFS(0, 1, 0));
}

TEST_F(CwProfiles, NegativeGaussianWidthIsFixedAndReported) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(lkrn_runtime::open_unit(7, "run.out"), 0);
    // (100) at 35.5 degrees with a negative W.
    const float s = std::sin(35.5f / 2 * 3.14159265f / 180) / 1.5406f;
    for (int sl : {6, 7, 8})
        phase(sl) = 4 * s * s;
    phase(5) = -1.0f;
    wa::Reflection_Arrays.IREFS(0, 0) = cw_packed(1, 0, 0, 1, 1);
    int ng = 0, nl = 0;
    et::Phase_Pattern[0][0].Npr = 0;
    cw::Calc_Peaks_CW(1, 1, ng, nl);
    lkrn_runtime::close_unit(7);
    EXPECT_EQ(ng, -1);
    EXPECT_EQ(nl, 0);
    EXPECT_EQ(wa::Reflection_Arrays.HALFG(0, 0), 1.0e-10f);
    std::ifstream in("run.out");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, " => Square of FWHM(G) < 0 at 2theta:   35.500 for phase no.    1 -> "
                    "Fixing to HG=1.0e-10");
}

// A reflection whose HG^2 is negative is held at HG = 1e-10: U, V, W and
// GauSiz no longer move it, so the floored profile's central differences are
// 0 and so must its derivatives be (not those of HG = 1e-10 taken as a
// width, 1e10 times too large); the scale still has its own.
TEST_F(CwProfiles, HeldGaussianWidthAddsNoWidthDerivative) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(lkrn_runtime::open_unit(7, "run.out"), 0);
    phase(5) = -1.0f;
    phase(45) = -1.0f;
    const std::vector<Cw_Refined_Value> params = {
        refine_phase(3, 1, 1.0f), refine_phase(4, 2, 1.0f), refine_phase(5, 3, 1.0f),
        refine_phase(34, 4, 1.0f), refine_phase(1, 5, 1.0f)};
    lkrn_run_globals::Refined_Parameter_Count = 5;
    for (int code : {7, 11}) {
        et::Phase_Pattern[0][0].Npr = code;
        // Code 11's right-hand side keeps its width, which GauSiz enters too.
        const std::size_t held = code == 11 ? 3 : 4;
        float largest;
        int seen = 0;
        for (int i = 20; i <= 400; i += 4) {
            const std::vector<float> deriv = point_derivatives(i, 5, largest);
            ASSERT_LT(wa::Reflection_Arrays.HALFG(0, 0), 1.1e-10f);
            if (deriv[4] != 0.0f)
                ++seen;
            for (std::size_t p = 0; p < held; ++p) {
                const float h = 1e-3f;
                params[p].at() += h;
                const float up = point(i);
                params[p].at() -= 2 * h;
                const float dn = point(i);
                params[p].at() += h;
                EXPECT_EQ((up - dn) / (2 * h), 0.0f) << "code " << code << " point " << i;
                EXPECT_EQ(deriv[p], 0.0f) << "code " << code << " point " << i << " param " << p;
            }
        }
        EXPECT_GT(seen, 10) << "code " << code;
    }
    lkrn_runtime::close_unit(7);
}

TEST_F(CwProfiles, IllegalOrientationModelStops) {
    et::Nor[0] = 5;
    phase(12) = 0.2f;
    int ng = 0, nl = 0;
    EXPECT_THROW(cw::Calc_Peaks_CW(1, 1, ng, nl), lkrn_runtime::Program_Stop);
    EXPECT_EQ(lkrn_test::Captured_Messages.back(), " Illegal value of NORI  ");
    et::Nor[0] = 0;
}

TEST_F(CwProfiles, OtherPhaseTypesStopWithTheirType) {
    // Magnetic, mode and modulated types go to the structure-factor routine
    // as nuclear ones do; a type with no rule stops.
    for (int jbt : {1, -1, 5, 6, 10, -10, 15})
        EXPECT_TRUE(cw::Computed_Phase_Type(jbt)) << jbt;
    et::Phase_Header[0].Jbt = 7;
    int ng = 0, nl = 0;
    EXPECT_THROW(cw::Calc_Peaks_CW(1, 1, ng, nl), lkrn_runtime::Program_Stop);
    ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " Structure factors of phase type 7 are not available in the constant-wavelength "
              "profiles");
}

// A profile with no structure factor installed stops: it never goes on with F^2 = 0.
TEST_F(CwProfiles, MissingStructureFactorStops) {
    lkrn_test::remove_tabulated_f2();
    int ng = 0, nl = 0;
    EXPECT_THROW(cw::Calc_Peaks_CW(1, 1, ng, nl), lkrn_runtime::Program_Stop);
    ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " => No structure-factor routine for the profiles of phase   1 in pattern   1");
}

TEST_F(CwProfiles, DerivativesEqualCentralDifferences) {
    std::vector<std::vector<Cw_Refined_Value>> params;
    int n = 0;
    auto add = [&](std::vector<Cw_Refined_Value> v) { params.push_back(std::move(v)); };
    add({refine_phase(1, ++n, 1.0f)});
    add({refine_phase(3, ++n, 1.0f)});
    add({refine_phase(4, ++n, -1.0f)});
    add({refine_phase(5, ++n, 0.5f)});
    add({refine_phase(43, ++n, 1.0f)});
    add({refine_phase(45, ++n, 1.0f)});
    add({refine_phase(6, ++n, 1.0f), refine_phase(7, n, 1.0f), refine_phase(8, n, 1.0f)});
    add({refine_global(1, ++n, 1.0f)});
    add({refine_global(2, ++n, -1.0f)});
    add({refine_global(3, ++n, 1.0f)});
    add({refine_phase(15, ++n, 1.0f)});
    add({refine_phase(16, ++n, 1.0f)});
    add({refine_phase(17, ++n, 1.0f)});
    add({refine_phase(2, ++n, 1.0f)});
    add({refine_phase(34, ++n, 1.0f)});
    add({refine_phase(14, ++n, 1.0f)});
    add({refine_phase(35, ++n, 1.0f)});
    add({refine_phase(41, ++n, 1.0f)});
    add({refine_phase(42, ++n, 1.0f)});
    add({refine_phase(46, ++n, 1.0f)});
    add({refine_phase(48, ++n, 1.0f)});
    add({refine_phase(49, ++n, 1.0f)});
    add({refine_phase(50, ++n, 1.0f)});
    // Cubic quartic strain.
    et::Phase_Header[0].Str = 1;
    et::Phase_Header[0].Strain_Model = 13;
    phase(18) = 0.2f;
    phase(19) = 0.1f;
    add({refine_phase(18, ++n, 1.0f)});
    add({refine_phase(19, ++n, -1.0f)});
    // Microabsorption and the weight of the second wavelength.
    et::MORE[0] = 1;
    et::Ilo[0] = 0;
    glob(10) = 0.1f;
    glob(11) = 0.3f;
    glob(12) = 0.2f;
    add({refine_global(10, ++n, 1.0f)});
    add({refine_global(11, ++n, 1.0f)});
    add({refine_global(12, ++n, -0.5f)});
    et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, 13)] = ++n;
    et::Pattern_Globals.code(1, 13) = 1.0f;
    add({Cw_Refined_Value{[]() -> float & { return et::Lambda_Weight[0][1]; }, 1.0f}});
    // hkl shifts of the tetragonal quadratic form (D2 and D4 blocks).
    et::Ishif[0] = 104;
    phase(64) = 0.02f;
    phase(70) = 0.01f;
    add({refine_phase(64, ++n, 1.0f)});
    add({refine_phase(70, ++n, 1.0f)});
    // Cubic harmonic size broadening (code 7 only).
    et::Phase_Header[0].Size_Model = 17;
    et::Phase_Cell[0][0] = {5.4309f, 5.4309f, 5.4309f, 90, 90, 90};
    phase(51) = 0.05f;
    phase(52) = 0.02f;
    add({refine_phase(51, ++n, 1.0f)});
    add({refine_phase(52, ++n, 1.0f)});
    // Exponential preferred orientation along [001].
    et::Nor[0] = 0;
    et::PO_Directions[0][0][0] = {0.0f, 0.0f, 1.0f, 1.0f / (5.4309f * 5.4309f)};
    phase(12) = 0.3f;
    phase(13) = 0.1f;
    add({refine_phase(12, ++n, 1.0f)});
    add({refine_phase(13, ++n, -1.0f)});
    // The wavelength: both components move, their ratio kept.
    et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, 9)] = ++n;
    et::Pattern_Globals.code(1, 9) = 1.0f;
    add({Cw_Refined_Value{[]() -> float & { return et::Lambda[0][0]; }, 1.0f},
         Cw_Refined_Value{[]() -> float & { return et::Lambda[0][1]; }, 1.5444f / 1.5406f}});
    add({refine_phase(36, ++n, 1.0f)});
    add({refine_phase(37, ++n, -1.0f)});
    phase(33) = 0.1f;
    add({refine_phase(33, ++n, 1.0f)});
    et::Phase_Own_Zero[0][0] = true;
    phase(95) = 0.005f;
    phase(96) = 0.01f;
    phase(97) = -0.005f;
    add({refine_phase(95, ++n, 1.0f)});
    add({refine_phase(96, ++n, -1.0f)});
    add({refine_phase(97, ++n, 1.0f)});
    add({refine_phase(47, ++n, 1.0f)});
    // (220) of component 1 is a special reflection with five slots from 120.
    wa::Reflection_Arrays.SPEC_REF(2, 0) = 1;
    wa::Reflection_Arrays.ICOD(2, 0) = 120;
    const float special[5] = {0.002f, 0.01f, 0.01f, 0.005f, 0.01f};
    for (int j = 0; j < 5; ++j) {
        phase(120 + j) = special[j];
        add({refine_phase(120 + j, ++n, j == 2 ? -1.0f : 1.0f)});
    }
    // (311) of component 1 carries a propagation vector.
    et::Phase_Header[0].Nvk = 1;
    wa::Reflection_Arrays.IHKL(4, 0) = 1;
    const float kvec[3] = {0.02f, 0.01f, 0.03f};
    for (int c = 1; c <= 3; ++c) {
        et::Kvec_Param_Table.value(1, 1, c) = kvec[c - 1];
        et::Kvec_Param_Table.param_number(1, 1, c) = ++n;
        et::Kvec_Param_Table.code(1, 1, c) = c == 2 ? -1.0f : 1.0f;
        add({Cw_Refined_Value{[c]() -> float & { return et::Kvec_Param_Table.value(1, 1, c); },
                              c == 2 ? -1.0f : 1.0f}});
    }
    // March-Dollase over the equivalent reflections of Fd-3m for some codes.
    lkrn_crystallographic_symmetry::Set_SpaceGroup("F d -3 m", et::Phase_Symmetry[0].Space_Group);
    lkrn_run_globals::Refined_Parameter_Count = n;
    const char *names[] = {
        "Scale",    "U",        "V",       "W",        "U2",         "W2",     "metric", "Zero",
        "SyCos",    "SySin",    "X",       "Y",        "Shape1",     "Bov",    "GauSiz", "Asy1",
        "Asy2",     "S_L",      "D_L",     "U_R",      "W_R",        "eta0_R", "eta1_R", "S400",
        "S220",     "P0_mabs",  "Cp_mabs", "Tau_mabs", "Lambda_rat", "D2_1",   "D4_1",   "Siz0",
        "K41",      "Pref1",    "Pref2",   "Lambda",   "Asy3",       "Asy4",   "z",      "Zero_ph",
        "SyCos_ph", "SySin_ph", "V_R",     "D-HG2",    "D-HL",       "Shift",  "Del_U",  "Del_Y",
        "kx",       "ky",       "kz"};
    static_assert(sizeof(names) / sizeof(names[0]) == 51);
    ASSERT_EQ(params.size(), 51u);
    const auto is_vector = [](std::size_t p) { return p >= 48; };
    for (int code : {0, 4, 5, 6, 7, 11, 12}) {
        // Both displacement forms and both orientation models across the codes.
        et::COS2T_SHIFT[0] = code == 5 || code == 7 || code == 11;
        et::Nor[0] = code == 4 || code == 6 || code == 11 || code == 12 ? 1 : 0;
        for (float asylim : {0.0f, 180.0f}) {
            et::Phase_Pattern[0][0].Npr = code;
            et::AsyLim[0] = asylim;
            phase(14) = asylim > 0 ? 0.05f : 0.0f;
            phase(35) = asylim > 0 ? 0.02f : 0.0f;
            phase(36) = asylim > 0 ? 0.03f : 0.0f;
            phase(37) = asylim > 0 ? 0.01f : 0.0f;
            // Outside code 7, eta follows z H; that coupling of the widths is
            // not carried, so z is tested at 0 there.
            phase(33) = code == 7 ? 0.1f : 0.0f;
            phase(17) = code == 6 ? 1.4f : 0.35f;
            phase(15) = code == 6 || code == 4 ? 0.2f : 0.002f;
            phase(16) = code == 6 ? 2.0f : code == 4 ? 0.1f : 0.03f;
            for (int i = 20; i <= 140; i += 6) {
                float largest;
                const std::vector<float> deriv = point_derivatives(i, n, largest);
                for (std::size_t p = 0; p < params.size(); ++p) {
                    float scale = std::fabs(params[p][0].at());
                    float h = 1e-3f * std::max(scale, 0.01f);
                    // The axial-divergence quadrature changes its rule with the
                    // integration width, so its steps must span the jumps.
                    const bool axial = (code == 7 || code == 12) && asylim > 0;
                    if (p == 6 || p == 35)
                        h = (axial ? 1e-4f : 1e-5f) * scale;
                    else if (is_vector(p))
                        h = axial ? 1e-3f : 1e-4f;
                    else if (axial && (p == 7 || p == 8 || p == 9 || p == 17 || p == 18 ||
                                       p == 39 || p == 40 || p == 41 || p == 45))
                        h = 2e-3f;
                    else if (axial && (p == 29 || p == 30))
                        h = 2e-2f;
                    auto move = [&](float by) {
                        for (auto &v : params[p])
                            v.at() += v.m * by;
                    };
                    move(h);
                    float up = point(i);
                    move(-2 * h);
                    float dn = point(i);
                    move(h);
                    float fd = (up - dn) / (2 * h);
                    // The metric entries leave out the widths' change with the
                    // angle; the axial-divergence position derivative treats the
                    // asymmetric peak as shifted rigidly.
                    // Likewise the vector components, and the orientation,
                    // strain and shift of the moved indices are not followed.
                    float rel = p == 6 || p == 35 || is_vector(p) ? 5e-2f : 2e-3f;
                    // With asymmetry the tan(theta) of the asymmetry factor and
                    // of code 4's separation move with the wavelength as well.
                    if (p == 35 && asylim > 0)
                        rel = 0.2f;
                    float abs_part = is_vector(p) ? 1e-2f : 3e-3f;
                    if (axial && (p == 6 || p == 7 || p == 8 || p == 9 || p == 17 || p == 18 ||
                                  p == 29 || p == 30 || p == 35 || is_vector(p) || p == 39 ||
                                  p == 40 || p == 41 || p == 45)) {
                        rel = 0.3f;
                        abs_part = 0.03f;
                    }
                    EXPECT_NEAR(deriv[p], fd, abs_part * largest + rel * std::fabs(fd) + 1e-3f)
                        << "code " << code << " asym " << asylim << " point " << i << " "
                        << names[p];
                }
            }
        }
    }
}

} // namespace

namespace {

TEST_F(CwProfiles, SimulationLeavesTheNormalEquationsAlone) {
    refine_phase(1, 1, 1.0f);
    lkrn_run_globals::Refined_Parameter_Count = 1;
    et::Phase_Pattern[0][0].Npr = 5;
    et::Job[0] = 2;
    auto &w = wa::Work_Arrays;
    reflections();
    w.DERIV(0) = 7.0f;
    w.VX(0) = 8.0f;
    w.RJAC(0, 0) = 9.0f;
    cw::Current_Range = {1, 6};
    cw::Calc_Yi_CW(36, 1, wa::Point_Arrays.TXV(35, 0));
    float y = wa::Point_Arrays.YC(35, 0);
    EXPECT_GT(y, 0.0f);
    EXPECT_EQ(w.DERIV(0), 7.0f);
    EXPECT_EQ(w.VX(0), 8.0f);
    EXPECT_EQ(w.RJAC(0, 0), 9.0f);
    EXPECT_EQ(wa::Point_Arrays.VAR(35, 0), 100.0f);
}

TEST_F(CwProfiles, WeightingsAndTheNormalEquations) {
    refine_phase(1, 1, 1.0f);
    refine_phase(3, 2, 1.0f);
    lkrn_run_globals::Refined_Parameter_Count = 2;
    et::Phase_Pattern[0][0].Npr = 5;
    et::W_PAT[0] = 0.5f;
    et::VAR_FACTOR[0] = 2.0f;
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    ra.WGHT(0).coefficients = {0.1f, 0.2f, 0.0f, 3.0f, 0.0f, 0.4f};
    const int i = 36;
    const float yobs = 100.0f, var = 100.0f, b = 10.0f;
    for (int iwg : {0, 1, 2, 3}) {
        et::Iwg[0] = iwg;
        wa::Point_Arrays.VAR(i - 1, 0) = var;
        wa::Point_Arrays.IWW(i - 1, 0) = 2;
        w.VX(0) = w.VX(1) = 0.0f;
        w.RJAC(0, 0) = w.RJAC(0, 1) = w.RJAC(1, 0) = w.RJAC(1, 1) = 0.0f;
        float y = point(i);
        float d0 = w.DERIV(0), d1 = w.DERIV(1);
        float model = y + b, wt;
        switch (iwg) {
        case 1:
            wt = 1.0f / (model / 2.0f * 2.0f);
            EXPECT_FLOAT_EQ(wa::Point_Arrays.VAR(i - 1, 0), model);
            break;
        case 2: {
            float e = 0.2f * (2.0f * model + yobs) / 3.0f;
            wt = 1.0f / (e * e + var);
            break;
        }
        case 3: {
            float v = yobs * 0.4f + model * 0.6f;
            wt = 1.0f / ((0.1f * v) * (0.1f * v) + var + 0.2f * v + 3.0f);
            break;
        }
        default:
            wt = 1.0f / var;
        }
        float r = yobs - model;
        EXPECT_NEAR(w.VX(0), r * d0 * wt * 0.5f, 1e-4f * std::fabs(r * d0 * wt)) << iwg;
        EXPECT_NEAR(w.VX(1), r * d1 * wt * 0.5f, 1e-4f * std::fabs(r * d1 * wt)) << iwg;
        EXPECT_NEAR(w.RJAC(0, 0), d0 * d0 * wt * 0.5f, 1e-4f * d0 * d0 * wt) << iwg;
        EXPECT_NEAR(w.RJAC(0, 1), d0 * d1 * wt * 0.5f, 1e-4f * std::fabs(d0 * d1 * wt)) << iwg;
        EXPECT_NEAR(w.RJAC(1, 1), d1 * d1 * wt * 0.5f, 1e-4f * d1 * d1 * wt) << iwg;
        EXPECT_EQ(w.RJAC(1, 0), 0.0f) << iwg; // the lower triangle is never written
    }
    // A model variance of zero is raised to 1.
    et::Iwg[0] = 1;
    lkrn_test::Tabulated_F2.assign(12, 0.0f);
    wa::Point_Arrays.BK(i - 1, 0) = 0.0f;
    point(i);
    EXPECT_EQ(wa::Point_Arrays.VAR(i - 1, 0), 1.0f);
}

// Columns longer than four rows, with a parameter of no effect among them: the
// normal matrix is D(n) D(m) w W_PAT over the upper triangle.
TEST_F(CwProfiles, NormalMatrixOfManyParameters) {
    int n = 0;
    for (int s : {1, 3, 4, 5, 14, 43, 45})
        refine_phase(s, ++n, 1.0f);
    for (int s : {1, 2, 3})
        refine_global(s, ++n, 1.0f);
    lkrn_run_globals::Refined_Parameter_Count = n;
    et::Phase_Pattern[0][0].Npr = 7;
    et::AsyLim[0] = 0.0f; // Asym1 (slot 14) has no effect
    et::W_PAT[0] = 0.5f;
    auto &w = wa::Work_Arrays;
    for (int m = 0; m < n; ++m) {
        w.VX(static_cast<std::size_t>(m)) = 0.0f;
        for (int r = 0; r < n; ++r)
            w.RJAC(static_cast<std::size_t>(r), static_cast<std::size_t>(m)) = 0.0f;
    }
    const int i = 40;
    const float y = point(i);
    const float wt = 0.5f / 100.0f, res = 100.0f - y - 10.0f;
    ASSERT_EQ(w.DERIV(4), 0.0f);
    for (int m = 0; m < n; ++m) {
        const std::size_t mm = static_cast<std::size_t>(m);
        const double dm = w.DERIV(mm);
        if (m != 4) {
            ASSERT_NE(dm, 0.0) << m;
        }
        EXPECT_NEAR(w.VX(mm), res * dm * wt, 1e-5 * std::fabs(res * dm * wt)) << m;
        for (int r = 0; r < n; ++r) {
            const std::size_t rr = static_cast<std::size_t>(r);
            const double want = r <= m ? w.DERIV(rr) * dm * wt : 0.0;
            EXPECT_NEAR(w.RJAC(rr, mm), want, 1e-5 * std::fabs(want)) << r << " " << m;
        }
    }
}

// The window test by the offset limit is the division's, at the limit and
// one step short of it, on both sides; no limit where the division is not
// monotone or the window is empty.
TEST(CwWindowLimit, SameAsTheDivision) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float H, wdt2;
        bool limited;
    };
    const Case cases[] = {{0.1f, 4.0f, true},      {0.2537f, 9.0f, true}, {1.7f, 16.0f, true},
                          {3.1e-3f, 2.25f, true},  {55.5f, 12.25f, true}, {0.0731f, 1.0e4f, true},
                          {1.0e-25f, 4.0f, false}, {0.2f, 0.0f, false},   {0.2f, -1.0f, false},
                          {0.2f, inf, false},      {inf, 4.0f, false},    {0.0f, 4.0f, false}};
    for (const Case &c : cases) {
        const float L = cw::Window_Limit(c.H, c.wdt2);
        const auto outside = [&](float d) { return d * d / (c.H * c.H) > c.wdt2; };
        if (!c.limited) {
            EXPECT_EQ(L, 0.0f) << "H " << c.H << ", wdt2 " << c.wdt2;
            continue;
        }
        ASSERT_GT(L, 0.0f) << "H " << c.H;
        const float below = std::nextafter(L, 0.0f);
        for (float d : {L, below, std::nextafter(L, inf), 0.5f * L, 3.0f * L, 0.0f})
            for (float sd : {d, -d})
                EXPECT_EQ(std::fabs(sd) >= L, outside(sd)) << "H " << c.H << ", offset " << sd;
        EXPECT_TRUE(outside(L) && !outside(below)) << "H " << c.H;
    }
    // The last point before the window on the side of smaller x.
    struct Before {
        float x, xk, limit;
    };
    for (const Before &b : {Before{10.0f, 12.5f, 0.75f}, Before{-3.0f, 0.01f, 2.0f},
                            Before{88.123f, 91.7f, 3.5f}, Before{15.2f, 15.9f, 0.6f}}) {
        const float v = cw::Last_Before(b.x, b.xk, b.limit);
        EXPECT_GE(v, b.x);
        EXPECT_TRUE(v - b.xk <= -b.limit) << b.xk;
        EXPECT_FALSE(std::nextafter(v, inf) - b.xk <= -b.limit) << b.xk;
    }
}

// The points skip reflections outside their windows by what the overlap slots
// keep only for the phases of the run: with none counted every reflection
// goes the whole way, and every point's intensity and derivatives are the
// same to the bit, for each shape that takes the short way. So too in a pass
// whose points carry what they found on to the next (in order, and last
// first, where nothing may carry).
TEST_F(CwProfiles, ShortWayOutOfTheWindowAsTheWholeWay) {
    const int n = 4;
    refine_phase(1, 1, 1.0f);
    refine_phase(3, 2, 1.0f);
    refine_phase(17, 3, 1.0f);
    refine_global(1, 4, 1.0f);
    lkrn_run_globals::Refined_Parameter_Count = n;
    et::Wdt[0] = 3.0f;
    et::AsyLim[0] = 180.0f;
    for (int code : {0, 2, 4, 5, 7, 12}) {
        et::Phase_Pattern[0][0].Npr = code;
        et::Nph = 1;
        reflections();
        std::vector<float> whole_yc, whole_d, short_yc, short_d;
        et::Nph = 0;
        all_points(n, whole_yc, whole_d);
        et::Nph = 1;
        const auto same = [&](const char *how) {
            for (int i = 0; i < Npts; ++i) {
                const std::size_t ii = static_cast<std::size_t>(i);
                ASSERT_EQ(short_yc[ii], whole_yc[ii])
                    << how << ", code " << code << ", point " << i;
                for (std::size_t m = 0; m < n; ++m)
                    ASSERT_EQ(short_d[ii * n + m], whole_d[ii * n + m])
                        << how << ", code " << code << ", point " << i << ", parameter " << m;
            }
        };
        all_points(n, short_yc, short_d);
        same("cold");
        // Again, with every slot's place kept from the pass before.
        all_points(n, short_yc, short_d);
        same("warm");
        for (bool reversed : {false, true}) {
            const lkrn_profile_pass::Point_Pass_Scope pass;
            all_points(n, short_yc, short_d, reversed);
            same(reversed ? "pass, last first" : "pass");
        }
        int empty = 0;
        for (float v : whole_yc)
            empty += v == 0.0f ? 1 : 0;
        // Points outside every window: there was something to skip.
        EXPECT_GT(empty, Npts / 4) << "code " << code;
    }
}

// Each overlap slot keeps where its peak lies for the points outside its
// window. After the zeros, displacements or cell change between two passes
// over the points, every point's intensity and derivatives are those of the
// same steps without the first pass, and the window has moved over points
// where the first pass had no peak.
TEST_F(CwProfiles, KeptPlacesFollowChangesBetweenPasses) {
    struct Case {
        const char *what;
        void (*change)();
        bool reflections_again;
    };
    const Case cases[] = {
        {"zero", [] { glob(1) = 0.4f; }, false},
        {"displacements",
         [] {
             glob(2) = -0.3f;
             glob(3) = 0.25f;
         },
         false},
        {"phase's own zero",
         [] {
             et::Phase_Own_Zero[0][0] = true;
             phase(95) = -0.35f;
         },
         false},
        {"cell",
         [] {
             for (int s : {6, 7, 8})
                 phase(s) = 1.0f / (5.6f * 5.6f);
         },
         true},
    };
    const int n = 3;
    auto configure = [&](int code) {
        refine_phase(1, 1, 1.0f);
        refine_phase(3, 2, 1.0f);
        refine_global(1, 3, 1.0f);
        lkrn_run_globals::Refined_Parameter_Count = n;
        et::Phase_Pattern[0][0].Npr = code;
        et::Nph = 1;
        et::Wdt[0] = 3.0f;
        // Displacements large enough that a stale tan(theta) misplaces the
        // window's edge by a point or more.
        glob(2) = 1.5f;
        glob(3) = 4.0f;
    };
    auto pass = [&](std::vector<float> &yc, std::vector<float> &deriv) {
        all_points(n, yc, deriv);
    };
    for (int code : {0, 5, 7})
        for (const Case &c : cases) {
            std::vector<float> want_yc, want_d, before_yc, before_d, yc, d;
            SetUp();
            configure(code);
            reflections();
            c.change();
            if (c.reflections_again)
                reflections();
            pass(want_yc, want_d);
            SetUp();
            configure(code);
            reflections();
            pass(before_yc, before_d);
            c.change();
            if (c.reflections_again)
                reflections();
            pass(yc, d);
            et::Phase_Own_Zero[0][0] = false;
            int reached = 0;
            for (int i = 0; i < Npts; ++i) {
                const std::size_t ii = static_cast<std::size_t>(i);
                ASSERT_EQ(yc[ii], want_yc[ii]) << c.what << ", code " << code << ", point " << i;
                for (std::size_t m = 0; m < n; ++m)
                    ASSERT_EQ(d[ii * n + m], want_d[ii * n + m])
                        << c.what << ", code " << code << ", point " << i;
                reached += before_yc[ii] == 0.0f && yc[ii] != 0.0f ? 1 : 0;
            }
            EXPECT_GT(reached, 0) << c.what << ", code " << code;
        }
}

// Asymmetry coefficients refined from zero: their derivatives are not those
// of a flat peak.
TEST_F(CwProfiles, AsymmetryRefinedFromZero) {
    std::vector<Cw_Refined_Value> params;
    int n = 0;
    for (int s : {14, 35, 36, 37})
        params.push_back(refine_phase(s, ++n, 1.0f));
    lkrn_run_globals::Refined_Parameter_Count = n;
    et::AsyLim[0] = 180.0f;
    for (int code : {5, 7}) {
        et::Phase_Pattern[0][0].Npr = code;
        for (int i = 20; i <= 140; i += 30) {
            float largest;
            const std::vector<float> deriv = point_derivatives(i, n, largest);
            for (std::size_t p = 0; p < params.size(); ++p) {
                const float h = 1e-2f;
                params[p].at() = h;
                const float up = point(i);
                params[p].at() = -h;
                const float dn = point(i);
                params[p].at() = 0.0f;
                const float fd = (up - dn) / (2 * h);
                EXPECT_NEAR(deriv[p], fd, 5e-3f * largest + 2e-3f * std::fabs(fd) + 1e-3f)
                    << "code " << code << " point " << i << " parameter " << p;
                if (std::fabs(fd) > 1.0f) {
                    EXPECT_NE(deriv[p], 0.0f);
                }
            }
        }
    }
}

TEST_F(CwProfiles, BackgroundDerivativesByKind) {
    lkrn_run_globals::Refined_Parameter_Count = 6;
    et::Phase_Pattern[0][0].Npr = 0;
    et::Background_Refined[0] = true;
    et::Bkpos[0] = 30.0f;
    refine_global(14, 1, 1.0f);
    refine_global(16, 2, -1.0f);
    refine_global(23, 3, 0.5f);
    const int i = 200;
    const float x = wa::Point_Arrays.TXV(i - 1, 0);
    point(i);
    auto &D = wa::Work_Arrays.DERIV;
    const float r = x / 30.0f - 1.0f;
    EXPECT_FLOAT_EQ(D(0), 1.0f);
    EXPECT_FLOAT_EQ(D(1), -r * r);
    EXPECT_FLOAT_EQ(D(2), 0.5f / x);
    // Chebyshev terms.
    et::Nba[0] = 5;
    et::BKG_MODE[0] = -1;
    et::Thmin[0] = 27.6f;
    et::Thmax[0] = 37.575f;
    point(i);
    const float t = 2.0f * (x - (27.6f + 37.575f) / 2.0f) / (37.575f - 27.6f);
    EXPECT_NEAR(D(1), -(2 * t * t - 1), 1e-6f);
    // T9 by the recurrence, among coefficients mostly not refined.
    double tm = 1.0, tn = t;
    for (int n = 1; n < 9; ++n) {
        const double next = 2.0 * t * tn - tm;
        tm = tn;
        tn = next;
    }
    EXPECT_NEAR(D(2), 0.5 * tn, 2e-6);
    // Interpolated background points.
    et::Nba[0] = 3;
    et::BKG_MODE[0] = 0;
    et::BKG_POINTS[0] = true;
    et::Background_Position[0][0] = 27.0f;
    et::Background_Position[0][1] = 30.0f;
    et::Background_Position[0][2] = 40.0f;
    refine_global(15, 4, 1.0f); // height of point 2
    point(1);
    point(i); // x = 32.575: interval 2
    EXPECT_FLOAT_EQ(D(3), 1.0f - (x - 30.0f) / 10.0f);
    EXPECT_FLOAT_EQ(D(1), (x - 30.0f) / 10.0f * -1.0f);
}

TEST_F(CwProfiles, TabulatedBackgroundDerivatives) {
    lkrn_run_globals::Refined_Parameter_Count = 4;
    et::Phase_Pattern[0][0].Npr = 0;
    et::Nba[0] = 1;
    et::BKG_MODE[0] = 1;
    et::Constant_Step[0] = 1;
    et::Thmin[0] = 27.6f;
    et::Step[0] = 0.025f;
    et::BKG_FILE_TRANSFORM[0] = true;
    for (int s = 14; s <= 17; ++s)
        refine_global(s, s - 13, 1.0f);
    glob(14) = 2.0f;
    glob(15) = 5.0f;
    glob(16) = 0.001f;
    glob(17) = 0.0f;
    auto &pa = wa::Point_Arrays;
    for (int j = 0; j < Npts; ++j)
        pa.BK(static_cast<std::size_t>(j), 0) = 10.0f + 0.5f * static_cast<float>(j);
    // Each derivative against a central difference of the background itself.
    for (int i : {100, Npts}) {
        point(i);
        auto &D = wa::Work_Arrays.DERIV;
        for (int s = 14; s <= 17; ++s) {
            float h = s == 16 ? 1e-4f : s == 17 ? 1e-2f : 1e-3f * std::fabs(glob(s));
            glob(s) += h;
            float up = lkrn_profile_background::Background_At_Point(i, 1);
            glob(s) -= 2 * h;
            float dn = lkrn_profile_background::Background_At_Point(i, 1);
            glob(s) += h;
            EXPECT_NEAR(D(static_cast<std::size_t>(s - 14)), (up - dn) / (2 * h),
                        2e-3f * std::fabs((up - dn) / (2 * h)) + 1e-3f)
                << i << " slot " << s;
        }
    }
}

TEST_F(CwProfiles, AdditionalBackgroundProfiles) {
    lkrn_run_globals::Refined_Parameter_Count = 3;
    et::Phase_Pattern[0][0].Npr = 0;
    refine_global(291, 1, 1.0f);
    refine_global(292, 2, -1.0f);
    refine_global(293, 3, 1.0f);
    auto &bp = lkrn_setup_tables::Background_Profiles;
    bp.points = Npts;
    bp.profiles = 2;
    bp.patterns = 1;
    bp.values.assign(2 * Npts, 0.0f);
    for (int i = 1; i <= Npts; ++i) {
        bp.at(i, 1, 1) = 0.5f * static_cast<float>(i);
        bp.at(i, 2, 1) = 3.0f;
    }
    et::Background_Profile_Count[0] = 3; // the third profile is not stored
    auto &D = wa::Work_Arrays.DERIV;
    for (int more : {2, 3, 1, 0}) {
        et::MORE[0] = more;
        point(40);
        const bool on = more >= 2;
        EXPECT_EQ(D(0), on ? 20.0f : 0.0f) << more;
        EXPECT_EQ(D(1), on ? -3.0f : 0.0f) << more;
        EXPECT_EQ(D(2), 0.0f) << more;
    }
    et::Background_Profile_Count[0] = 0;
    bp = {};
}

} // namespace
