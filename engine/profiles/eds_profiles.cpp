/*
 * Works out energy-dispersive powder peaks in two stages that meet in shared arrays.
 * Calc_Peaks_EDS turns one reflection into an energy, widths, an intensity and derivative entries.
 * Calc_Yi_EDS then goes through the reflections in Current_Range at one energy, sums their profile
 * values from those arrays, adds the derivatives when refining, and hands the sum to
 * End_Of_Point_CW. A reflection therefore has to be prepared before a point in its range is
 * evaluated. The first peak without a usable width is recorded in First_Reflection_Fault.
 */
#include "engine/profiles/eds_profiles.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/pv_family_common.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "library/foundation/vec3.h"
#include "library/runtime/format.h"

namespace lkrn_eds_profiles {

namespace {

using namespace lkrn_pv_family;

// The quantities of the codes other than 7 (code 7 takes the asymmetric
// family's step). Built from the last row of the table to the first, so that
// where one number stands for several rows the first row decides.
Quantity_Map quantities;

// Gives each parameter number the quantity whose sensitivity will multiply its stored entries in
// Calc_Yi_EDS. The order of the assignments matters: a number shared by U and X ends as Q_UVW
// because U is assigned last. Cell and propagation-vector numbers get Q_METRIC rather than
// Q_POSITION because they change the intensity factor as well as the energy.
void build_quantities(int q) {
    quantities.rebuild(q, Q_INTENSITY, [&](int ph, auto slot) {
        slot(Phase_Slot::X, Q_SHAPE1);
        slot(Phase_Slot::Eta, Q_SHAPE1);
        for (int j = 1; j <= et::Phase_Header(ph).Nvk && j <= et::Max_Kvectors; ++j)
            for (int c = 1; c <= 3; ++c)
                quantities.set(ph, et::Kvec_Param_Table.param_number(ph, j, c), Q_METRIC);
        for (int s = Phase_Slot::Cell_A; s <= Phase_Slot::Cell_F; ++s)
            slot(s, Q_METRIC);
        if (et::Ishif(ph) != 0) {
            for (int s = Phase_Slot::Shift1; s <= Phase_Slot::Shift1 + 2; ++s)
                slot(s, Q_POSITION);
            // These 21 slots match the 21 elements of dshift that Hkl_Peak_Shift fills: six
            // quadratic and fifteen quartic coefficients.
            for (int s = Phase_Slot::Shf1; s <= Phase_Slot::Shf1 + 20; ++s)
                slot(s, Q_POSITION);
        }
        for (int s : {Pattern_Slot::Zero, Pattern_Slot::SyCos, Pattern_Slot::SySin})
            quantities.set(ph, pattern_table.number(q, s), Q_POSITION);
        slot(Phase_Slot::GSize, Q_UVW);
        for (int s = Phase_Slot::Strain1; s <= Phase_Slot::Strain1 + 14; ++s)
            slot(s, Q_UVW);
        for (int s : {Phase_Slot::W, Phase_Slot::V, Phase_Slot::U})
            slot(s, Q_UVW);
    });
}

using lkrn_front_end::Stop_Run;

// A peak of no width (every width term 0, of the phase and of the resolution file) has its
// whole intensity at one energy that no point holds: every reflection was listed with Hw 0
// and Icalc 0 and the pattern was the background alone. Kept for the caller, which stops.
void watch_width(const Reflection_Context &c, float E0, float d, float energy) {
    // A nonzero pattern number marks the record as taken, so later faults do not replace the first
    // one.
    if (lkrn_profile_pass::First_Reflection_Fault.pattern != 0)
        return;
    const auto &ra = wa::Reflection_Arrays;
    const float H = ra.REFS(c.kk, 0, c.qq);
    // Written so that NaN is caught too: it fails H > 0 and goes on to be recorded, as do zero,
    // negative and infinite widths.
    if (H > 0.0f && std::isfinite(H))
        return;
    lkrn_profile_pass::Reflection_Fault f;
    f.what = "FWHM";
    f.value = H;
    f.pattern = c.q;
    f.phase = c.ph;
    f.code = c.code;
    f.d = d;
    f.tof = energy;
    auto term = [&](int slot, const char *name, float weight) {
        f.terms[static_cast<std::size_t>(f.n_terms++)] = {slot, name, weight};
    };
    // The weight is the factor with which the parameter enters its width expression at this
    // reflection. At E0 = 50 a U of 0.0001 adds 0.25 to the squared Gaussian width.
    term(Phase_Slot::U, "U", E0 * E0);
    term(Phase_Slot::V, "V", E0);
    term(Phase_Slot::W, "W", 1.0f);
    term(Phase_Slot::GSize, "GauSiz", 1.0f);
    if (c.code == 7) {
        term(Phase_Slot::X, "X", E0);
        term(Phase_Slot::Y, "Y", 1.0f);
    }
    if (et::Res[c.qq] != 0) {
        // The two file terms differ in kind: GGI is a squared width, added to hg2, while CCI is a
        // plain width, added to HL.
        f.from_file = true;
        f.file_gauss = ra.GGI(c.kk, c.qq);
        f.file_lorentz = ra.CCI(c.kk, c.qq);
    }
    lkrn_profile_pass::First_Reflection_Fault = f;
}

} // namespace

// Strain, size and index-dependent shift come first because the position and the widths are built
// from them. The derivative entries hold just the part that depends on the reflection; Calc_Yi_EDS
// supplies the factor that depends on the distance from the peak.
void Calc_Peaks_EDS(int i, int m, int &negative_gaussian, int &negative_lorentzian) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    // Static, so one context object serves successive calls, and calls must not overlap.
    static Reflection_Context c;
    if (!begin_reflection(i, m, c, quantities, build_quantities))
        return;
    const int ph = c.ph, code = c.code;
    // Only the pseudo-Voigt shapes have their mixing formed for these patterns.
    if (code != 5 && code != 7)
        Stop_Run(" => Energy-dispersive patterns take profile codes 5 and 7 only: phase " +
                 lkrn_runtime::int_text(ph) + " has code " + lkrn_runtime::int_text(code));
    const std::size_t kk = c.kk, qq = c.qq, s = c.s;
    const float h = c.h[0], k = c.h[1], l = c.h[2], Q = c.Q;
    const float sstar = std::sqrt(Q);
    const float d = 1.0f / sstar;
    // StE1 and StE2 with the instrument's part, as the reader and the cycle keep them.
    const float ste1 = et::Dtt1_Effective(m), ste2 = et::Dtt2_Effective(m);
    // E0 is the linear part of the energy, ste1 / d; with ste1 = 6 and d = 2 it is 3. The widths
    // are polynomials in E0, not in the shifted energy.
    const float E0 = ste1 * sstar;
    w.TANN(s) = E0;

    float S = 0.0f, L = 0.0f, shift = 0.0f;
    std::array<float, 21> dS{}, dL{}, dshift{};
    lkrn_strain_broadening::STRAIN(m, i, h, k, l, ph, S, Q, c.metric, &dS);
    lkrn_size_broadening::Size_Broadening(m, i, c.component, h, k, l, ph, L, Q, c.metric, &dL);
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(m, i, c.component, h, k, l, ph, sstar, shift, Q, c.metric,
                                        &dshift);
    float L1 = 0.0f, L0 = 0.0f;
    const float zeta = phase_table.value(ph, Phase_Slot::LorStr, m);
    // Code 7 splits the strain width: the share zeta goes to the Lorentzian, and the rest stays in
    // S, which is a squared width and so takes (1 - zeta)^2. HSS has to be taken before S is
    // scaled. With S = 4 and zeta = 0.25 the Lorentzian gets 0.5 and S becomes 2.25.
    if (code == 7) {
        w.HSS(s) = std::sqrt(std::fabs(S));
        L1 = zeta * w.HSS(s) + phase_table.value(ph, Phase_Slot::X, m);
        L0 = L + phase_table.value(ph, Phase_Slot::Y, m);
        S *= (1.0f - zeta) * (1.0f - zeta);
    }
    const float estar = shift + E0;
    // The intensity factor (d^2) follows the refined cell; the peak moves
    // with d as the metric's entries take it, dE/dQ dQ/dd.
    const float dEdQ = 0.5f * ste1 * d + ste2;
    lkrn_lorentz_follow::Follow_Intensity_Factor_D(i, m, ph, d, estar, -2.0f * dEdQ * Q * sstar,
                                                   static_cast<int>(s));
    // Column 1 leaves out the zero shift and ste2 / d^2; Calc_Yi_EDS adds both, taking d from
    // column 3.
    ra.REFS(kk, 1, qq) = estar;
    ra.REFS(kk, 3, qq) = d;

    const float hg2 = ra.GGI(kk, qq) + phase_table.value(ph, Phase_Slot::W, m) +
                      phase_table.value(ph, Phase_Slot::GSize, m) +
                      phase_table.value(ph, Phase_Slot::V, m) * E0 +
                      (S + phase_table.value(ph, Phase_Slot::U, m)) * E0 * E0;
    // The polynomial can go below zero during refinement. A tiny positive width keeps the square
    // root and the later division by H^2 defined. A value of exactly zero is not replaced here, so
    // for code 5 it reaches watch_width as a zero width.
    if (hg2 < 0.0f) {
        ra.HALFG(kk, qq) = 1.0e-10f;
        report_negative_width(negative_gaussian, " => Square of FWHM(G) < 0 at Energy: ", estar, ph,
                              " -> Fixing to HG=1.0e-10");
    } else {
        ra.HALFG(kk, qq) = std::sqrt(hg2);
    }
    if (code == 7) {
        float HL = L1 * E0 + ra.CCI(kk, qq) + L0;
        if (HL < 0.0f) {
            HL = 1.0e-10f;
            report_negative_width(negative_lorentzian, " => Lorentzian FWHM < 0 at Energy: ", estar,
                                  ph, " -> Fixing to HL=1.0e-10");
        }
        ra.HALFL(kk, qq) = HL;
        float H, eta;
        // Both widths are merged into one total FWHM and one mixing value, which GAM keeps for the
        // points. Code 5 forms its mixing at the point instead, from X and Eta.
        pf::Tch_Fwhm_Eta(ra.HALFG(kk, qq), HL, H, eta);
        ra.GAM(kk, qq) = eta;
        ra.REFS(kk, 0, qq) = H;
    } else {
        ra.REFS(kk, 0, qq) = ra.HALFG(kk, qq);
    }
    watch_width(c, E0, d, pattern_table.value(m, Pattern_Slot::Zero) + estar + ste2 / (d * d));

    // A phase type without an intensity here contributes nothing.
    const float F2 = phase_f2(c, installed_f2(nullptr));
    const float I = oriented_intensity(c, Data_Kind::Energy_Dispersive, F2);
    Derivative_Sink sink(c);
    const int npar = sink.npar();
    // With nothing to refine, the position and the widths are already stored, so just the
    // derivative work is skipped.
    if (npar <= 0)
        return;
    sink.scale(I);
    sink.shifts(dshift, I);
    sink.slot(Phase_Slot::U, I * E0 * E0);
    sink.slot(Phase_Slot::V, I * E0);
    sink.slot(Phase_Slot::W, I);
    sink.slot(Phase_Slot::GSize, I);
    for (int j = 0; j < 15; ++j)
        sink.slot(Phase_Slot::Strain1 + j,
                  (code == 7 ? 0.5f * E0 : E0 * E0) * I * dS[static_cast<std::size_t>(j)]);
    if (code == 7) {
        sink.slot(Phase_Slot::LorStr, w.HSS(s) * E0 * I);
        sink.slot(Phase_Slot::X, I);
        sink.slot(Phase_Slot::Y, I);
        const auto &hd = et::Phase_Header(ph);
        if (hd.Size_Model != 0 || lkrn_size_broadening::Quadratic_Size_Form(ph))
            for (int j = 0; j < 9; ++j)
                sink.slot(Phase_Slot::Size1 + j, I * dL[static_cast<std::size_t>(j)]);
    } else {
        sink.slot(Phase_Slot::X, E0 * I);
        sink.slot(Phase_Slot::Eta, I);
    }
    // The peak energy contains the zero as it is, ste1 times sqrt(Q) and ste2 times Q, which gives
    // the factors 1, sstar and Q.
    sink.glob(Pattern_Slot::Zero, I);
    sink.glob(Pattern_Slot::SyCos, I * sstar);
    sink.glob(Pattern_Slot::SySin, I * Q);
    sink.cell(I * dEdQ);
    if (c.kv != 0) {
        // Only the sign of a propagation-vector multiplier enters here, as
        // this family has always taken it.
        float dq[3];
        metric_gradient(c, dq);
        for (int j = 1; j <= 3; ++j) {
            const float sig = et::Kvec_Param_Table.code(ph, c.kv, j) < 0.0f ? -1.0f : 1.0f;
            sink.add(et::Kvec_Param_Table.param_number(ph, c.kv, j), 1.0f,
                     I * dEdQ * sig * dq[j - 1]);
        }
    }
    sink.store();
}

// Whether derivatives are formed is decided by begin_point; without them y is still summed.
// End_Of_Point_CW is reached in either case, also when the range is empty and y stays 0.
void Calc_Yi_EDS(int i, int m, float x) {
    auto &ra = wa::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const std::size_t qq = static_cast<std::size_t>(m - 1);
    const bool refine = begin_point(m, quantities, build_quantities);
    cp.X_POINT = x;
    float y = 0.0f;
    const float wdt2 = et::Wdt(m) * et::Wdt(m);
    const float zero = pattern_table.value(m, Pattern_Slot::Zero), ste2 = et::Dtt2_Effective(m);
    const auto range = lkrn_cw_profiles::Current_Range;
    // A first number below 1 ends the loop at once, which is how an empty range is passed over.
    for (int k = range.first; k >= 1 && k <= range.last; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k - 1);
        const int ph = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq)).phase;
        cp.IPH = ph;
        const auto &hd = et::Phase_Header(ph);
        const bool no_size_model =
            hd.Size_Model == 0 && hd.Str < 2 && !lkrn_size_broadening::Quadratic_Size_Form(ph);
        const int code = et::Phase_Pattern(ph, m).Npr;
        const float estar = ra.REFS(kk, 1, qq);
        ps::Shape_Values &sv = ps::shape_of(m, ph);
        if (code == 5)
            sv.SHAPE_PAR = phase_table.value(ph, Phase_Slot::X, m) * estar +
                           phase_table.value(ph, Phase_Slot::Eta, m);
        const float H = ra.REFS(kk, 0, qq);
        cp.FWHM = H;
        const float d = ra.REFS(kk, 3, qq);
        // Completes the energy left in REFS: with zero = 0.01, estar = 3, ste2 = 0.04 and d = 2
        // the peak lies at 3.02.
        const float Ek = zero + estar + ste2 / (d * d);
        const float delta = x - Ek;
        cp.DELTA = delta;
        cp.X_PEAK = Ek;
        cp.ASYM_ON = false;
        cp.ASYM_PAIRED = false;
        cp.AX_A1 = cp.AX_A2 = 0.0f;
        if (code == 7)
            sv.SHAPE_PAR = ra.GAM(kk, qq);
        const float X = delta * delta / (H * H);
        // Wdt counts full widths: with Wdt = 10 and H = 0.2 a peak more than 2 away from x is
        // skipped before its shape is computed.
        if (X > wdt2)
            continue;
        const float omega = ps::Peak_Shape(m, code, X, Ek);
        // FF and CORR enter y but not ck, since the entries that ck multiplies already carry the
        // intensity I.
        const float ck = phase_table.value(ph, Phase_Slot::Scale, m) * omega * ra.REFS(kk, 2, qq);
        y += ra.FF(kk, qq) * ck * ra.CORR(kk, qq);
        if (!refine)
            continue;
        // Slot numbers repeat after MaxOVERL reflections: with MaxOVERL = 100, reflections 7 and
        // 107 share slot 7. Entries are therefore good only while the reflections in range span
        // fewer than that.
        const std::size_t s = static_cast<std::size_t>(k % dim.MaxOVERL);
        if (code == 7) {
            // The asymmetric family does the whole derivative step for code 7, so the
            // sensitivities below serve code 5.
            lkrn_asym_profiles::Tch_Axial_Derivatives(
                m, k, static_cast<int>(s), 0, ck, omega, 0.0f, 0.0f, 1.0f, no_size_model, 1.0f,
                lkrn_lorentz_follow::Slot_Slope(static_cast<int>(s)));
            continue;
        }
        std::array<float, Q_COUNT> Sq{};
        Sq.fill(1.0f);
        const float dprdt = cp.DPRDT;
        // Relative change of omega = f(X) / H by H^2, with DPRDT standing for minus the slope of
        // ln f by X. The -1 comes from the 1 / H in front.
        Sq[Q_UVW] = (2.0f * X * dprdt - 1.0f) / (2.0f * H * H);
        Sq[Q_POSITION] = 2.0f * delta * dprdt / (H * H);
        // A cell change moves the peak and also alters the intensity factor; the slope kept in the
        // slot adds the second effect.
        Sq[Q_METRIC] = Sq[Q_POSITION] + lkrn_lorentz_follow::Slot_Slope(static_cast<int>(s));
        // A profile that underflows inside the range gives no mixing sensitivity.
        Sq[Q_SHAPE1] = code == 5 && omega > 1.0e-10f ? pf::Pv_Eta_Derivative(X) / H / omega : 1.0f;
        add_sensitivities(s, quantities.row(ph), ck, Sq.data());
    }
    lkrn_cw_profiles::End_Of_Point_CW(i, m, x, y);
}

} // namespace lkrn_eds_profiles
