// The pseudo-Voigt and asymmetric families against the general family on the
// same arrays, against central differences and against hand values; their
// nuclear structure factor against the structure-factor routine and cctbx.
#include "engine/profiles/pv_profiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace cw = lkrn_cw_profiles;
namespace pv = lkrn_pv_profiles;
namespace as = lkrn_asym_profiles;
namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

namespace {

// Same packing as the reflection codes of the engine's arrays, with the phase as an argument. For
// (2,2,0), component 2, phase 1: 130*65536 + 130*256 + 128 + 2*16777216 + 134217728 = 176325248.
// Phase 15 is the highest that still fits a signed 32-bit integer.
int pv_packed(int h, int k, int l, int component, int phase) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + component * 16777216 +
           phase * 134217728;
}

// One table value tied to a refined parameter. Several of these can share a parameter number, in
// which case they move together, each by its own multiplier.
struct Pv_Refined_Value {
    // Returns a reference into the live table, so a test changes the model by assigning through
    // it.
    std::function<float &()> at;
    // Change of the value per unit change of the parameter. The derivative by the parameter is
    // therefore m times the derivative by the value, which is how signs and factors other than 1
    // get tested.
    float m;
};

enum class Pv_Family { General, PV, Asym };

// Silicon (Fd-3m, one atom, IT92 X-ray factors) with Cu K-alpha 1 and 2 and
// separate widths for component 2, phase 1 of pattern 1, six reflections. The
// structure factor of every family is the pseudo-Voigt family's own.
class Families : public ::testing::Test {
protected:
    // The points run from 27.6 to 27.6 + 399*0.025 = 37.575 degrees, which takes in the (111) pair
    // near 28.44 and 28.51 but neither of the other two reflections' positions.
    static constexpr int Npts = 400;
    // Three hkl times two wavelength components.
    static constexpr int Nref = 6;
    // Rebuilds the whole global state for each test, so changes made by one test to the tables or
    // profile code do not reach the next. The dimensions come before the allocation, and the
    // parameter values after the reset.
    void SetUp() override {
        lkrn_test::install_capture_roles();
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
        et::Nph = 1;
        et::Phase_Pattern[0][0].Contr = 1;
        et::Phase_Pattern[0][0].Npr = 5;
        et::Phase_Pattern[0][0].Irf = 0;
        et::Phase_Pattern[0][0].Jtyp = 0;
        et::Phase_Header[0].Jbt = 0;
        et::Phase_Header[0].Nat = 1;
        et::Phase_Header[0].Isy = 0;
        lkrn_crystallographic_symmetry::Set_SpaceGroup("F d -3 m",
                                                       et::Phase_Symmetry[0].Space_Group);
        const auto &g = et::Phase_Symmetry[0].Space_Group;
        et::Phase_Symmetry[0].Nsym = g.Num_Reduced_Ops;
        et::Phase_Symmetry[0].Cen = g.Centre_Kind == 2 ? 2 : 1;
        // A group with no listed centring counts as one lattice, so the factor cannot become zero.
        // Nfact is the square of Afact, in integers.
        const int nlat = std::max(g.Num_Centring, 1);
        et::Afact[0] = static_cast<float>(et::Phase_Symmetry[0].Cen * nlat);
        et::Nfact[0] = et::Phase_Symmetry[0].Cen * nlat * et::Phase_Symmetry[0].Cen * nlat;
        // Si at 8a (origin choice 2), site fraction 8/192; IT92 coefficients.
        auto &at = et::Atom_Param_Table;
        at.value(1, 1) = at.value(1, 2) = at.value(1, 3) = 0.125f;
        at.value(1, 4) = 0.45f;
        at.value(1, 5) = 1.0f / 24.0f;
        et::Atom[0] = "Si";
        et::N_t[0] = 0;
        et::Species_Index[0][0][0] = 1;
        auto &rec = et::Form_Factor_Tables[0][0];
        // Four amplitude and exponent pairs followed by the constant. At zero angle the
        // exponentials are 1, and 6.2915 + 3.0353 + 1.9891 + 1.5410 + 1.1407 = 13.9976, close to
        // silicon's 14 electrons.
        const float si[9] = {6.2915f, 2.4386f, 3.0353f,  32.3337f, 1.9891f,
                             0.6785f, 1.5410f, 81.6937f, 1.1407f};
        for (int j = 0; j < 9; ++j)
            rec.f[static_cast<std::size_t>(j)] = si[j];
        rec.f[10] = 14.0f;
        et::Dfp[0][0] = 0.244f;
        et::Dfpp[0][0] = 0.330f;
        lkrn_powder_f2::Install_Powder_F2(
            [](int q, int k, int ph, const float h[3], float s2, float &F2) {
                pv::Sf_Nuclear_Pv(q, k, ph, et::Phase_Symmetry[0].Nsym, 1, 0, 2, h, s2, F2);
            });
        et::Lambda[0] = {1.5406f, 1.5444f};
        et::Lambda_Weight[0] = {1.0f, 0.5f};
        // Makes component 2 take its U, V and W from slots 43 to 45 instead of 3 to 5. The two
        // sets below differ, so mixing them up shows in the widths.
        et::Lambda2_Widths[0] = true;
        // Reach of a peak in units of its width H. With H near 0.1 degrees, 40 lets the (111) pair
        // contribute several degrees into the tail.
        et::Wdt[0] = 40.0f;
        et::AsyLim[0] = 0.0f;
        et::Iwg[0] = 0;
        et::W_PAT[0] = 1.0f;
        et::Job[0] = 0;
        et::Nba[0] = 0;
        et::Fou[0] = 0;
        const float a = 5.4309f;
        for (int s : {6, 7, 8})
            phase(s) = 1.0f / (a * a);
        phase(1) = 0.05f;
        phase(3) = 0.02f;
        phase(4) = -0.015f;
        phase(5) = 0.012f;
        phase(43) = 0.03f;
        phase(44) = -0.02f;
        phase(45) = 0.015f;
        phase(15) = 0.002f;
        phase(16) = 0.03f;
        phase(17) = 0.35f;
        phase(34) = 0.0005f;
        phase(41) = 0.02f;
        phase(42) = 0.015f;
        glob(1) = 0.01f;
        glob(2) = 0.02f;
        glob(3) = -0.01f;
        // Rows follow hkl first and component second: rows 0 and 1 are (111), 2 and 3 are (220), 4
        // and 5 are (311), with component 1 on the even rows. The tests below address rows by this
        // order.
        const int hkl[3][3] = {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}};
        auto &ra = wa::Reflection_Arrays;
        int k = 0;
        for (const auto &r : hkl)
            for (int c = 1; c <= 2; ++c, ++k) {
                const auto kk = static_cast<std::size_t>(k);
                ra.IREFS(kk, 0) = pv_packed(r[0], r[1], r[2], c, 1);
                // Component 2 carries the intensity weight of 0.5 already in this factor: 4
                // against 8.
                ra.REFS(kk, 2, 0) = c == 1 ? 8.0f : 4.0f;
                ra.SPEC_REF(kk, 0) = 0;
                ra.IHKL(kk, 0) = 0;
                // A different Gaussian term on each row, 0.001 to 0.006, makes a wrong row index
                // visible in the width.
                ra.GGI(kk, 0) = 0.001f * static_cast<float>(k + 1);
                ra.CCI(kk, 0) = 0.002f;
                ra.SL_I(kk, 0) = ra.DL_I(kk, 0) = 0.0f;
            }
        auto &pa = wa::Point_Arrays;
        for (int i = 0; i < Npts; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            pa.TXV(ii, 0) = 27.6f + 0.025f * static_cast<float>(i);
            pa.Y(ii, 0) = 100.0f;
            pa.VAR(ii, 0) = 100.0f;
            pa.BK(ii, 0) = 10.0f;
            pa.IWW(ii, 0) = 1;
        }
    }
    void TearDown() override {
        lkrn_powder_f2::Install_Powder_F2(nullptr);
        wa::Deallocate_Work_Arrays();
    }
    static float &phase(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    static float &glob(int s) { return et::Pattern_Globals.value(1, s); }
    // Gives slot s of the phase the parameter number n and multiplier m, and returns the handle
    // through which the finite differences move it. Calling it for several slots with one n ties
    // them to a single parameter.
    static Pv_Refined_Value refine_phase(int s, int n, float m) {
        et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(1, s, 1)] = n;
        et::Phase_Param_Table.code(1, s, 1) = m;
        return {[s]() -> float & { return phase(s); }, m};
    }
    static Pv_Refined_Value refine_global(int s, int n, float m) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = n;
        et::Pattern_Globals.code(1, s) = m;
        return {[s]() -> float & { return glob(s); }, m};
    }
    // Always atom 1, the only one in this phase.
    static Pv_Refined_Value refine_atom(int s, int n, float m) {
        et::Atom_Param_Table.param_number(1, s) = n;
        et::Atom_Param_Multipliers[et::Atom_Param_Table_Type::index(1, s)] = m;
        return {[s]() -> float & { return et::Atom_Param_Table.value(1, s); }, m};
    }
    // Recomputes all six reflections from the current tables. The two width counters start at zero
    // on each call, so one pass does not inherit held widths from another.
    static void reflections(Pv_Family f) {
        int ng = 0, nl = 0;
        for (int k = 1; k <= Nref; ++k) {
            if (f == Pv_Family::General)
                cw::Calc_Peaks_CW(k, 1, ng, nl);
            else if (f == Pv_Family::PV)
                pv::Calc_Peaks_PV(k, 1, ng, nl);
            else
                as::Calc_Peaks_Asym(k, 1, ng, nl);
        }
    }
    // YC of point i after a full reflection pass; DERIV then holds its derivatives.
    static float point(Pv_Family f, int i) {
        // The peaks are recomputed for each call because the tests change parameters in between,
        // and the point routine works from the stored positions and widths. The point number i
        // counts from 1, the arrays from 0.
        reflections(f);
        cw::Current_Range = {1, Nref};
        const float x = wa::Point_Arrays.TXV(static_cast<std::size_t>(i - 1), 0);
        if (f == Pv_Family::General)
            cw::Calc_Yi_CW(i, 1, x);
        else if (f == Pv_Family::PV)
            pv::Calc_Yi_PV(i, 1, x);
        else
            as::Calc_Yi_Asym(i, 1, x);
        return wa::Point_Arrays.YC(static_cast<std::size_t>(i - 1), 0);
    }
    // Returns a copy, which must be taken before the next call of point(), since that overwrites
    // DERIV.
    static std::vector<float> deriv(int n) {
        return {wa::Work_Arrays.DERIV.data(), wa::Work_Arrays.DERIV.data() + n};
    }

    // The parameters both families carry, refined one per number.
    std::vector<std::vector<Pv_Refined_Value>> params;
    // Runs parallel to params: entry p of both belongs to parameter number p + 1 and so to
    // DERIV(p). Extra parameters have to be appended to both in the order of their numbers.
    std::vector<std::string> names;
    // Numbers 23 parameters in the order of the calls. Tests use the resulting positions directly:
    // DERIV(15) to DERIV(18) are Asy1 to Asy4, DERIV(19) is S_L and DERIV(20) is D_L. Inserting a
    // parameter earlier in the list would shift them.
    int refine_common() {
        int n = 0;
        auto add = [&](const char *name, std::vector<Pv_Refined_Value> v) {
            params.push_back(std::move(v));
            names.emplace_back(name);
        };
        add("Scale", {refine_phase(1, ++n, 1.0f)});
        add("U", {refine_phase(3, ++n, 1.0f)});
        add("V", {refine_phase(4, ++n, -1.0f)});
        add("W", {refine_phase(5, ++n, 0.5f)});
        add("U2", {refine_phase(43, ++n, 1.0f)});
        add("V2", {refine_phase(44, ++n, 1.0f)});
        add("W2", {refine_phase(45, ++n, 1.0f)});
        // Three slots share one number, which keeps the cell cubic as it moves. Only the first
        // entry increments n; a braced list is evaluated from left to right, so the other two see
        // the new number.
        add("metric",
            {refine_phase(6, ++n, 1.0f), refine_phase(7, n, 1.0f), refine_phase(8, n, 1.0f)});
        add("Zero", {refine_global(1, ++n, 1.0f)});
        add("SyCos", {refine_global(2, ++n, -1.0f)});
        add("SySin", {refine_global(3, ++n, 1.0f)});
        add("X", {refine_phase(15, ++n, 1.0f)});
        add("Y", {refine_phase(16, ++n, 1.0f)});
        add("Shape1", {refine_phase(17, ++n, 1.0f)});
        add("GauSiz", {refine_phase(34, ++n, 1.0f)});
        add("Asy1", {refine_phase(14, ++n, 1.0f)});
        add("Asy2", {refine_phase(35, ++n, 1.0f)});
        add("Asy3", {refine_phase(36, ++n, 1.0f)});
        add("Asy4", {refine_phase(37, ++n, -1.0f)});
        add("S_L", {refine_phase(41, ++n, 1.0f)});
        add("D_L", {refine_phase(42, ++n, 1.0f)});
        add("Biso", {refine_atom(4, ++n, 1.0f)});
        add("Occ", {refine_atom(5, ++n, 1.0f)});
        lkrn_run_globals::Refined_Parameter_Count = n;
        return n;
    }
    // S_L and D_L keep their values from SetUp either way, so switching off rests on AsyLim = 0
    // for them, while the four Asy slots are also zeroed.
    void set_asymmetry(bool on) {
        et::AsyLim[0] = on ? 180.0f : 0.0f;
        phase(14) = on ? 0.05f : 0.0f;
        phase(35) = on ? 0.02f : 0.0f;
        phase(36) = on ? 0.03f : 0.0f;
        phase(37) = on ? 0.01f : 0.0f;
    }
    // Central differences of YC over every refined value at point i.
    void expect_central_differences(Pv_Family f, int i, const std::vector<float> &d,
                                    const std::string &what, float rel_axial) {
        float largest = 0;
        for (float v : d)
            largest = std::max(largest, std::fabs(v));
        // With all derivatives zero the tolerances below would shrink to a bare constant and the
        // check would say nothing about the profile.
        ASSERT_GT(largest, 0.0f) << what;
        const int code = et::Phase_Pattern[0][0].Npr;
        // Axial divergence acts in codes 7 and 12 and in the asymmetric family. Code 5 ignores S_L
        // and D_L even with the asymmetry on, so it keeps the tighter steps and limits.
        const bool axial = (code == 7 || code == 12 || f == Pv_Family::Asym) && et::AsyLim[0] > 0;
        for (std::size_t p = 0; p < params.size(); ++p) {
            const float scale = std::fabs(params[p][0].at());
            // The floor of 0.01 gives a parameter that is zero, such as Asy1 with the asymmetry
            // off, a step of 1e-5 instead of none.
            float h = 1e-3f * std::max(scale, 0.01f);
            // The position responds strongly to the metric: 2theta shifts by tan(theta)*dQ/Q
            // radians. At (111), with tan(theta) 0.253, a relative step of 1e-5 moves the peak
            // about 0.00015 degrees and 1e-4 about 0.0015.
            if (names[p] == "metric")
                h = (axial ? 1e-4f : 1e-5f) * scale;
            else if (axial && (names[p] == "Zero" || names[p] == "SyCos" || names[p] == "SySin" ||
                               names[p] == "S_L" || names[p] == "D_L"))
                h = 2e-3f;
            // Steps the parameter, not the value: each tied value moves by its multiplier times
            // the step. The difference quotient is then directly comparable with DERIV, with no
            // further factor.
            auto move = [&](float by) {
                for (auto &v : params[p])
                    v.at() += v.m * by;
            };
            move(h);
            const float up = point(f, i);
            move(-2 * h);
            const float dn = point(f, i);
            // Brings the values back after +h and -2h, so the next parameter is differenced around
            // the same model.
            move(h);
            const float fd = (up - dn) / (2 * h);
            float rel = names[p] == "metric" ? 5e-2f : 2e-3f;
            float abs_part = 3e-3f;
            if (axial && (names[p] == "metric" || names[p] == "Zero" || names[p] == "SyCos" ||
                          names[p] == "SySin" || names[p] == "S_L" || names[p] == "D_L")) {
                rel = rel_axial;
                abs_part = 0.03f;
            }
            // The allowance has a share of the largest derivative, a share of the difference
            // quotient itself and a small constant. The first covers parameters whose effect at
            // this point is lost in single-precision noise of YC.
            EXPECT_NEAR(d[p], fd, abs_part * largest + rel * std::fabs(fd) + 1e-3f)
                << what << " point " << i << " " << names[p];
        }
    }
};

// By hand: d = 5.4309/sqrt(3) = 3.1355, sin(theta) = 1.5406/(2*3.1355) = 0.24567, hence theta =
// 14.221 and 2theta = 28.443 degrees.
TEST_F(Families, BraggAngleAndDSpacingOfSilicon111) {
    reflections(Pv_Family::PV);
    EXPECT_NEAR(wa::Reflection_Arrays.REFS(0, 1, 0), 28.4426f, 2e-4f);
    EXPECT_NEAR(wa::Reflection_Arrays.REFS(0, 3, 0), 3.13553f, 2e-5f);
}

TEST_F(Families, SecondComponentTakesItsOwnWidths) {
    reflections(Pv_Family::PV);
    const auto &ra = wa::Reflection_Arrays;
    for (int k = 0; k < 2; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        const double th = static_cast<double>(ra.REFS(kk, 1, 0)) / 2 * M_PI / 180;
        const double t = std::tan(th), c2 = std::cos(th) * std::cos(th);
        // First slot of the component's U, V, W triple: 3 for component 1 and 43 for component 2.
        const int su = k == 0 ? 3 : 43;
        // For component 1, tan(theta) is 0.2534, so the sum is 0.0013 - 0.0038 + 0.012 from U, V
        // and W, plus 0.001 from GGI and 0.0005 from the size term. That gives 0.0110 and a width
        // of 0.105 degrees.
        const double hg2 =
            phase(su + 2) + ra.GGI(kk, 0) + phase(34) / c2 + (phase(su + 1) + phase(su) * t) * t;
        EXPECT_NEAR(ra.HALFG(kk, 0), std::sqrt(hg2), 1e-6) << "component " << k + 1;
        // The profile code is 5 here, for which the total width is the Gaussian width itself, so
        // the two must agree exactly.
        EXPECT_EQ(ra.REFS(kk, 0, 0), ra.HALFG(kk, 0));
    }
    // Derivative entries of component 2 go to the Lambda2 set only.
    refine_phase(3, 1, 1.0f);
    refine_phase(43, 2, 1.0f);
    lkrn_run_globals::Refined_Parameter_Count = 2;
    int ng = 0, nl = 0;
    // Only the peak routine runs, and only for reflection 2, the K-alpha 2 line of (111). DERIV
    // then shows which width set it wrote to: U is parameter 1 and U2 is parameter 2.
    pv::Calc_Peaks_PV(2, 1, ng, nl);
    EXPECT_EQ(wa::Work_Arrays.DERIV(0), 0.0f);
    EXPECT_GT(wa::Work_Arrays.DERIV(1), 0.0f);
}

TEST_F(Families, NegativeWidthsAreFixedAndReported) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(lkrn_runtime::open_unit(7, "run.out"), 0);
    // W = -1 outweighs the other terms, so HG^2 is negative and the width is held at 1e-10. The
    // Lorentzian counter stays at 0, as code 5 is a Gaussian-width-only case here.
    phase(5) = -1.0f;
    int ng = 0, nl = 0;
    pv::Calc_Peaks_PV(1, 1, ng, nl);
    EXPECT_EQ(ng, -1);
    EXPECT_EQ(nl, 0);
    EXPECT_EQ(wa::Reflection_Arrays.HALFG(0, 0), 1.0e-10f);
    EXPECT_EQ(wa::Reflection_Arrays.REFS(0, 0, 0), 1.0e-10f);
    // The Gaussian width is made valid again and Y is turned negative, so this call can add only
    // the Lorentzian message.
    et::Phase_Pattern[0][0].Npr = 7;
    phase(5) = 0.012f;
    phase(16) = -1.0f;
    pv::Calc_Peaks_PV(1, 1, ng, nl);
    EXPECT_EQ(nl, -1);
    EXPECT_EQ(wa::Reflection_Arrays.HALFL(0, 0), 1.0e-10f);
    // Cleared so that both -1 results below can come only from the asymmetric call. Y is still
    // negative, and with W at -1 again both widths fail at once.
    ng = nl = 0;
    phase(5) = -1.0f;
    as::Calc_Peaks_Asym(1, 1, ng, nl);
    EXPECT_EQ(ng, -1);
    EXPECT_EQ(nl, -1);
    // The unit is closed before the file is read back. Four lines are expected in call order, and
    // the wording differs slightly between the two families, so each text is checked in full.
    lkrn_runtime::close_unit(7);
    std::ifstream in("run.out");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " => Square of FWHM(G) < 0 at 2theta:   28.443 for phase no.    1  "
                        "Fixing to HG=1.0e-10");
    EXPECT_EQ(lines[1], " => Lorentzian FWHM <0 at 2theta:   28.443 for phase no.    1  "
                        "Fixing to HL=1.0e-10");
    EXPECT_EQ(lines[2], " => Square of FWHM(G) < 0 at 2theta:   28.443 for phase no.    1 -> "
                        "Fixing to HG=1.0e-10");
    EXPECT_EQ(lines[3], " => Lorentzian FWHM < 0 at 2theta:   28.443 for phase no.    1 -> "
                        "Fixing to HL=1.0e-10");
}

TEST_F(Families, IllegalProfileCodeStops) {
    et::Phase_Pattern[0][0].Npr = 6;
    // The peak pass must get through with the bad code; only the point routine is expected to
    // stop. A throw from this line would fail the test, as it lies outside EXPECT_THROW.
    reflections(Pv_Family::PV);
    cw::Current_Range = {1, Nref};
    EXPECT_THROW(pv::Calc_Yi_PV(30, 1, wa::Point_Arrays.TXV(29, 0)), lkrn_runtime::Program_Stop);
    EXPECT_EQ(lkrn_test::Captured_Messages.back(), " Illegal profile function request");
}

// YC and every DERIV entry of the fast families equal the general family's.
TEST_F(Families, SameAsTheGeneralFamily) {
    const int n = refine_common();
    struct Case {
        Pv_Family f;
        int code;
        bool asym;
    };
    const Case cases[] = {{Pv_Family::PV, 5, false},   {Pv_Family::PV, 5, true},
                          {Pv_Family::PV, 7, false},   {Pv_Family::PV, 7, true},
                          {Pv_Family::PV, 12, false},  {Pv_Family::PV, 12, true},
                          {Pv_Family::Asym, 7, false}, {Pv_Family::Asym, 7, true}};
    for (const Case &c : cases) {
        et::Phase_Pattern[0][0].Npr = c.code;
        set_asymmetry(c.asym);
        // The shift option is on for code 7 alone, so the comparison covers both of its settings.
        et::COS2T_SHIFT[0] = c.code == 7;
        float ymax = 0;
        // Samples every third point for the height of the pattern. The YC tolerance is taken from
        // this peak height, so tail points are not judged against their own small values.
        for (int i = 1; i <= Npts; i += 3)
            ymax = std::max(ymax, point(Pv_Family::General, i));
        ASSERT_GT(ymax, 50.0f);
        // Points 20 to 200 run from 28.075 to 32.575 degrees: across the (111) pair and far out on
        // its high-angle tail.
        for (int i = 20; i <= 200; i += 9) {
            const float yg = point(Pv_Family::General, i);
            // Copied before the other family runs, because both write the same DERIV and YC.
            const std::vector<float> dg = deriv(n);
            const float yf = point(c.f, i);
            const std::vector<float> df = deriv(n);
            EXPECT_NEAR(yf, yg, 1e-5f * ymax) << "code " << c.code << " point " << i;
            float largest = 0;
            for (float v : dg)
                largest = std::max(largest, std::fabs(v));
            for (int p = 0; p < n; ++p)
                EXPECT_NEAR(df[static_cast<std::size_t>(p)], dg[static_cast<std::size_t>(p)],
                            1e-4f * largest + 1e-4f * std::fabs(dg[static_cast<std::size_t>(p)]))
                    << (c.f == Pv_Family::PV ? "PV" : "Asym") << " code " << c.code << " asym "
                    << c.asym << " point " << i << " " << names[static_cast<std::size_t>(p)];
        }
    }
}

TEST_F(Families, DerivativesEqualCentralDifferences) {
    const int n = refine_common();
    for (Pv_Family f : {Pv_Family::PV, Pv_Family::Asym})
        for (int code : {5, 7, 12}) {
            // The asymmetric family is checked under one code only; repeating it under 5 and 12 is
            // left out.
            if (f == Pv_Family::Asym && code != 7)
                continue;
            for (bool asym : {false, true}) {
                et::Phase_Pattern[0][0].Npr = code;
                set_asymmetry(asym);
                for (int i = 20; i <= 140; i += 12) {
                    point(f, i);
                    // The differences below call point() many times, so the analytic values must
                    // be saved first, while they still belong to the unchanged model.
                    const std::vector<float> d = deriv(n);
                    expect_central_differences(f, i, d,
                                               std::string(f == Pv_Family::PV ? "PV" : "Asym") +
                                                   " code " + std::to_string(code) + " asym " +
                                                   std::to_string(asym),
                                               0.3f);
                }
            }
        }
}

TEST_F(Families, EdgeCasesOfThePoint) {
    const int n = refine_common();
    (void)n;
    // An empty range: YC = 0 and no peak derivative.
    reflections(Pv_Family::PV);
    // The peak pass has just left its own entries in DERIV, so the zeros checked below show that
    // the point routine clears them. YC is 0 although BK is 10 at this point: the background is
    // not part of it.
    cw::Current_Range = {0, 0};
    pv::Calc_Yi_PV(5, 1, wa::Point_Arrays.TXV(4, 0));
    EXPECT_EQ(wa::Point_Arrays.YC(4, 0), 0.0f);
    for (int p = 0; p < n; ++p)
        EXPECT_EQ(wa::Work_Arrays.DERIV(static_cast<std::size_t>(p)), 0.0f);
    // Beyond Wdt H a reflection adds nothing.
    et::Wdt[0] = 0.5f;
    // Point 2 lies at 27.625, about 0.82 degrees below the peak, while half of a 0.105 degree
    // width reaches only 0.05.
    EXPECT_EQ(point(Pv_Family::PV, 2), 0.0f);
    et::Wdt[0] = 40.0f;
    // Code 5 with asymmetry on: S_L and D_L move nothing.
    et::Phase_Pattern[0][0].Npr = 5;
    // Asy1, at DERIV(15), still acts under code 5, so its non-zero derivative proves that the
    // asymmetry really is on while S_L and D_L stay at zero.
    set_asymmetry(true);
    point(Pv_Family::PV, 40);
    EXPECT_EQ(wa::Work_Arrays.DERIV(19), 0.0f);
    EXPECT_EQ(wa::Work_Arrays.DERIV(20), 0.0f);
    EXPECT_NE(wa::Work_Arrays.DERIV(15), 0.0f);
    // Above AsyLim no asymmetry parameter has a derivative.
    et::Phase_Pattern[0][0].Npr = 12;
    // The limit of 10 degrees is below the peak at 28.4, so the asymmetry values set above no
    // longer apply. Entries 15 to 20 are Asy1 to Asy4, S_L and D_L.
    et::AsyLim[0] = 10.0f;
    point(Pv_Family::PV, 40);
    for (int p = 15; p <= 20; ++p)
        EXPECT_EQ(wa::Work_Arrays.DERIV(static_cast<std::size_t>(p)), 0.0f) << names[p];
}

} // namespace

namespace {

// The asymmetric family with strain, its mixing z, size, hkl shifts, a special
// reflection and a satellite equals the general family's code 7, and its
// derivatives the central differences.
TEST_F(Families, AsymmetricMicrostructureAsTheGeneralFamily) {
    // Numbering continues from the 23 common parameters up to 37, and each name is appended along
    // with its number so that failures are labelled correctly.
    int n = refine_common();
    auto add = [&](const char *name, std::vector<Pv_Refined_Value> v) {
        params.push_back(std::move(v));
        names.emplace_back(name);
    };
    et::Phase_Header[0].Str = 1;
    et::Phase_Header[0].Strain_Model = 13;
    phase(18) = 0.2f;
    phase(19) = 0.1f;
    add("S400", {refine_phase(18, ++n, 1.0f)});
    add("S220", {refine_phase(19, ++n, -1.0f)});
    phase(33) = 0.3f;
    add("z", {refine_phase(33, ++n, 1.0f)});
    et::Ishif[0] = 104;
    phase(64) = 0.02f;
    add("D2_1", {refine_phase(64, ++n, 1.0f)});
    et::Phase_Header[0].Size_Model = 17;
    et::Phase_Cell[0][0] = {5.4309f, 5.4309f, 5.4309f, 90, 90, 90};
    phase(51) = 0.05f;
    phase(52) = 0.02f;
    add("Siz0", {refine_phase(51, ++n, 1.0f)});
    add("K41", {refine_phase(52, ++n, 1.0f)});
    // Row 2 is component 1 of (220). ICOD holds the first of five consecutive phase slots, here
    // 120 to 124, from which the reflection takes its own terms.
    wa::Reflection_Arrays.SPEC_REF(2, 0) = 1;
    wa::Reflection_Arrays.ICOD(2, 0) = 120;
    const float special[5] = {0.002f, 0.01f, 0.01f, 0.005f, 0.01f};
    const char *special_names[5] = {"e0", "e1", "e2", "e3", "e4"};
    for (int j = 0; j < 5; ++j) {
        phase(120 + j) = special[j];
        add(special_names[j], {refine_phase(120 + j, ++n, j == 2 ? -1.0f : 1.0f)});
    }
    et::Phase_Header[0].Nvk = 1;
    // Makes row 4, component 1 of (311), a satellite of the first propagation vector. The other
    // rows keep 0 and do not depend on the vector.
    wa::Reflection_Arrays.IHKL(4, 0) = 1;
    const float kvec[3] = {0.02f, 0.01f, 0.03f};
    for (int c = 1; c <= 3; ++c) {
        // The vector sits in its own table, outside the reach of the refine helpers, so number,
        // multiplier and handle are written out here. The multiplier in the handle has to match
        // the one in the table.
        et::Kvec_Param_Table.value(1, 1, c) = kvec[c - 1];
        et::Kvec_Param_Table.param_number(1, 1, c) = ++n;
        et::Kvec_Param_Table.code(1, 1, c) = c == 2 ? -1.0f : 1.0f;
        add(c == 1   ? "kx"
            : c == 2 ? "ky"
                     : "kz",
            {Pv_Refined_Value{[c]() -> float & { return et::Kvec_Param_Table.value(1, 1, c); },
                              c == 2 ? -1.0f : 1.0f}});
    }
    lkrn_run_globals::Refined_Parameter_Count = n;
    et::Phase_Pattern[0][0].Npr = 7;
    for (bool asym : {false, true}) {
        set_asymmetry(asym);
        // The special reflection moves by e2 and broadens.
        reflections(Pv_Family::Asym);
        const float tt_special = wa::Reflection_Arrays.REFS(2, 1, 0);
        // Slots 120 to 122 are zeroed and the pass repeated. The position drops by exactly the
        // 0.01 of e2, so that term is added to 2theta in degrees; the stored widths serve as the
        // reference for e0 and e1.
        phase(122) = 0.0f;
        phase(120) = phase(121) = 0.0f;
        reflections(Pv_Family::Asym);
        EXPECT_NEAR(tt_special - wa::Reflection_Arrays.REFS(2, 1, 0), 0.01f, 1e-5f);
        const float hg = wa::Reflection_Arrays.HALFG(2, 0), hl = wa::Reflection_Arrays.HALFL(2, 0);
        // The values must be back before the comparison of the families below, or the special
        // reflection would enter it without its shift and broadening.
        for (int j = 0; j < 5; ++j)
            phase(120 + j) = special[j];
        reflections(Pv_Family::Asym);
        EXPECT_GT(wa::Reflection_Arrays.HALFG(2, 0), hg);
        EXPECT_GT(wa::Reflection_Arrays.HALFL(2, 0), hl);
        for (int i = 20; i <= 200; i += 15) {
            const float yg = point(Pv_Family::General, i);
            const std::vector<float> dg = deriv(n);
            const float ya = point(Pv_Family::Asym, i);
            const std::vector<float> da = deriv(n);
            EXPECT_NEAR(ya, yg, 1e-5f * std::max(std::fabs(yg), 100.0f)) << "point " << i;
            float largest = 0;
            for (float v : dg)
                largest = std::max(largest, std::fabs(v));
            for (int p = 0; p < n; ++p)
                EXPECT_NEAR(da[static_cast<std::size_t>(p)], dg[static_cast<std::size_t>(p)],
                            1e-4f * largest + 1e-4f * std::fabs(dg[static_cast<std::size_t>(p)]))
                    << "asym " << asym << " point " << i << " "
                    << names[static_cast<std::size_t>(p)];
        }
    }
    et::Phase_Header[0].Str = et::Phase_Header[0].Strain_Model = 0;
    et::Phase_Header[0].Size_Model = 0;
    et::Phase_Header[0].Nvk = 0;
    et::Ishif[0] = 0;
}

// z = 0 puts the strain into HG^2 alone, z = 1 into HL alone.
TEST_F(Families, StrainMixingSplitsTheStrain) {
    et::Phase_Pattern[0][0].Npr = 7;
    // Recomputes the peaks from the current tables and returns HG and HL of reflection 1, so each
    // call reflects the strain and mixing set just before it.
    auto widths = [] {
        reflections(Pv_Family::Asym);
        return std::pair<float, float>{wa::Reflection_Arrays.HALFG(0, 0),
                                       wa::Reflection_Arrays.HALFL(0, 0)};
    };
    phase(33) = 0.0f;
    const auto plain = widths();
    et::Phase_Header[0].Str = 1;
    et::Phase_Header[0].Strain_Model = 13;
    phase(18) = 0.2f;
    phase(19) = 0.1f;
    const auto gauss = widths();
    const float S = wa::Work_Arrays.HSS(1) * wa::Work_Arrays.HSS(1);
    // Without a positive strain the expected changes would be zero and the checks below would pass
    // with the strain ignored.
    ASSERT_GT(S, 0.0f);
    const float t = wa::Work_Arrays.TANN(1);
    // The Gaussian part adds in squares: HG^2 grows by S*tan^2(theta), while HL must not change.
    EXPECT_NEAR(gauss.first * gauss.first - plain.first * plain.first, S * t * t, 1e-6f);
    EXPECT_FLOAT_EQ(gauss.second, plain.second);
    phase(33) = 1.0f;
    const auto lor = widths();
    EXPECT_FLOAT_EQ(lor.first, plain.first);
    // The Lorentzian part adds linearly, so HL grows by sqrt(S)*tan(theta) and HG returns to its
    // value without strain.
    EXPECT_NEAR(lor.second - plain.second, std::sqrt(S) * t, 1e-6f);
    et::Phase_Header[0].Str = et::Phase_Header[0].Strain_Model = 0;
}

// D_L + DL_I below 1e-5 profiles the reflection in the paired mode with no
// second parameter; the next reflection takes S_L and D_L as they are.
TEST_F(Families, PairedAxialModePerReflection) {
    et::Phase_Pattern[0][0].Npr = 7;
    set_asymmetry(true);
    // The per-reflection term nearly cancels D_L: 0.015 - 0.015 + 5e-6 leaves 5e-6, under the
    // threshold of 1e-5. Row 2 keeps a DL_I of 0 and so a sum of 0.015.
    wa::Reflection_Arrays.DL_I(0, 0) = -phase(42) + 5e-6f;
    reflections(Pv_Family::Asym);
    auto &cp = lkrn_peak_shape::Current_Peak;
    // A range of one reflection, so Current_Peak and YC describe that reflection alone after the
    // call.
    cw::Current_Range = {1, 1};
    as::Calc_Yi_Asym(10, 1, wa::Point_Arrays.TXV(9, 0));
    const float paired = wa::Point_Arrays.YC(9, 0);
    EXPECT_EQ(cp.AX_A2, 0.0f);
    EXPECT_EQ(cp.AX_A1, phase(41));
    float d0, dh, de, d1, d2, P;
    lkrn_powderprofiles_finger::prof_val(wa::Reflection_Arrays.GAM(0, 0),
                                         wa::Reflection_Arrays.REFS(0, 0, 0), phase(41), 0.0f,
                                         cp.X_POINT, cp.X_PEAK, d0, dh, de, d1, d2, P, true, true);
    // Rebuilds the intensity as profile value times scale, the factor 8 of the row, structure
    // factor and correction. The 5 per cent allowance makes this a check of size, not of the last
    // digits.
    EXPECT_NEAR(paired,
                P * phase(1) * 8.0f * wa::Reflection_Arrays.FF(0, 0) *
                    wa::Reflection_Arrays.CORR(0, 0) * 1.0f,
                paired * 0.05f + 1e-3f);
    // Row 2 is profiled next to show that the paired mode does not stick: the flag is down again
    // and the second parameter is D_L itself.
    cw::Current_Range = {3, 3};
    as::Calc_Yi_Asym(60, 1, wa::Point_Arrays.TXV(59, 0));
    EXPECT_FALSE(cp.ASYM_PAIRED);
    EXPECT_EQ(cp.AX_A1, phase(41));
    EXPECT_EQ(cp.AX_A2, phase(42));
}

} // namespace

namespace {

// The derivatives at 2theta 10, 30 and 150 degrees: the cell is set so that
// (111) lies there; only its two wavelength components are profiled.
TEST_F(Families, DerivativesAtLowMiddleAndHighAngle) {
    const int n = refine_common();
    const float lambda = 1.5406f;
    for (float target : {10.0f, 30.0f, 150.0f}) {
        const float s = std::sin(target / 2.0f * 3.14159265f / 180.0f);
        // From sin(theta) = sqrt(3)*lambda/(2a). The targets of 10, 30 and 150 degrees give cells
        // of about 15.31, 5.15 and 1.38.
        const float a = std::sqrt(3.0f) * lambda / (2.0f * s);
        for (int sl : {6, 7, 8})
            phase(sl) = 1.0f / (a * a);
        auto &pa = wa::Point_Arrays;
        // The grid moves along with the peak, in steps of 0.004 degrees. Points 100 to 220 then
        // lie from 0.204 below the target to 0.276 above it.
        for (int i = 0; i < Npts; ++i)
            pa.TXV(static_cast<std::size_t>(i), 0) = target - 0.6f + 0.004f * static_cast<float>(i);
        for (Pv_Family f : {Pv_Family::PV, Pv_Family::Asym})
            for (int code : {5, 7, 12}) {
                if (f == Pv_Family::Asym && code != 7)
                    continue;
                for (bool asym : {false, true}) {
                    et::Phase_Pattern[0][0].Npr = code;
                    set_asymmetry(asym);
                    for (int i = 100; i <= 220; i += 30) {
                        const float x = pa.TXV(static_cast<std::size_t>(i - 1), 0);
                        auto at = [&]() {
                            int ng = 0, nl = 0;
                            // Only the (111) pair is computed. At 150 degrees sin(theta) is 0.966,
                            // and (220) would need 0.966*sqrt(8/3) = 1.58, which has no Bragg
                            // angle.
                            for (int k = 1; k <= 2; ++k) {
                                if (f == Pv_Family::PV)
                                    pv::Calc_Peaks_PV(k, 1, ng, nl);
                                else
                                    as::Calc_Peaks_Asym(k, 1, ng, nl);
                            }
                            cw::Current_Range = {1, 2};
                            if (f == Pv_Family::PV)
                                pv::Calc_Yi_PV(i, 1, x);
                            else
                                as::Calc_Yi_Asym(i, 1, x);
                            return pa.YC(static_cast<std::size_t>(i - 1), 0);
                        };
                        // Called for its effect on DERIV alone; the copy on the next line must
                        // come before any parameter is moved.
                        at();
                        const std::vector<float> d = deriv(n);
                        float largest = 0;
                        for (float v : d)
                            largest = std::max(largest, std::fabs(v));
                        ASSERT_GT(largest, 0.0f);
                        const bool axial = (code != 5 || f == Pv_Family::Asym) && asym;
                        for (std::size_t p = 0; p < params.size(); ++p) {
                            const float scale = std::fabs(params[p][0].at());
                            float h = 1e-3f * std::max(scale, 0.01f);
                            // Steps that span the axial quadrature's rule changes.
                            if (names[p] == "metric")
                                h = (axial ? 1e-3f * 10.0f / target : 1e-5f) * scale;
                            else if (axial && (names[p] == "Zero" || names[p] == "SyCos" ||
                                               names[p] == "SySin" || names[p] == "S_L" ||
                                               names[p] == "D_L"))
                                h = 2e-3f;
                            auto move = [&](float by) {
                                for (auto &v : params[p])
                                    v.at() += v.m * by;
                            };
                            move(h);
                            const float up = at();
                            move(-2 * h);
                            const float dn = at();
                            move(h);
                            const float fd = (up - dn) / (2 * h);
                            float rel = names[p] == "metric" ? 5e-2f : 3e-3f;
                            // The metric entries move the position only; with the
                            // asymmetry on, its 1/tan(theta) moves as well (large at 10).
                            // Nor do they carry the widths' change with the angle,
                            // which at 150 degrees (tan theta 7.6) is some per cent.
                            if (names[p] == "metric" && (asym || target > 90.0f))
                                rel = 0.2f;
                            float abs_part = 3e-3f;
                            if (axial && (names[p] == "metric" || names[p] == "Zero" ||
                                          names[p] == "SyCos" || names[p] == "SySin" ||
                                          names[p] == "S_L" || names[p] == "D_L")) {
                                // The axial profile is integrated numerically and its rule can
                                // change between the two ends of a step, so position and axial
                                // parameters get a much wider limit than the rest.
                                rel = 0.3f;
                                abs_part = 0.03f;
                            }
                            EXPECT_NEAR(d[p], fd, abs_part * largest + rel * std::fabs(fd) + 1e-3f)
                                << (f == Pv_Family::PV ? "PV" : "Asym") << " code " << code
                                << " asym " << asym << " at " << target << " point " << i << " "
                                << names[p];
                        }
                    }
                }
            }
    }
}

} // namespace
