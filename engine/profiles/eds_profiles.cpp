#include "engine/profiles/eds_profiles.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/pv_family_common.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "library/foundation/vec3.h"
#include "library/runtime/format.h"

namespace lkrn_eds_profiles {

namespace {

using namespace lkrn_pv_family;
namespace wa = lkrn_work_arrays;
namespace pf = lkrn_peak_functions;
namespace ps = lkrn_peak_shape;

// The quantities of the codes other than 7 (code 7 takes the asymmetric
// family's step). Built from the last row of the table to the first, so that
// where one number stands for several rows the first row decides.
Quantity_Map quantities;
// The map follows the parameter numbers of a run: the next run builds its own.
void reset_quantities() {
    quantities.pattern = 0;
}
[[maybe_unused]] const bool reset_registered = lkrn_run_state::Register_Run_Reset(reset_quantities);

void build_quantities(int q) {
    quantities.reset(q);
    for (int ph = 1; ph <= et::Max_Phases; ++ph) {
        auto slot = [&](int s, Quantity what) {
            quantities.set(ph, phase_table.number(ph, s, q), what);
        };
        slot(Phase_Slot::X, Q_SHAPE1);
        slot(Phase_Slot::Eta, Q_SHAPE1);
        for (int j = 1; j <= et::Phase_Header(ph).Nvk && j <= et::Max_Kvectors; ++j)
            for (int c = 1; c <= 3; ++c)
                quantities.set(ph, et::Kvec_Param_Table.param_number(ph, j, c), Q_POSITION);
        for (int s = Phase_Slot::Cell_A; s <= Phase_Slot::Cell_F; ++s)
            slot(s, Q_POSITION);
        if (et::Ishif(ph) != 0) {
            for (int s = Phase_Slot::Shift1; s <= Phase_Slot::Shift1 + 2; ++s)
                slot(s, Q_POSITION);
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
    }
}

using lkrn_front_end::Stop_Run;

} // namespace

void Calc_Peaks_EDS(int i, int m, int &negative_gaussian, int &negative_lorentzian) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    float *D = w.DERIV.data();
    for (std::size_t n = 0; n < w.DERIV.size(); ++n)
        D[n] = 0.0f;
    if (i == 1 || quantities.stale(m))
        build_quantities(m);
    const std::size_t kk = static_cast<std::size_t>(i - 1), qq = static_cast<std::size_t>(m - 1);
    const Decoded r = decode(ra.IREFS(kk, qq));
    const int ph = r.phase;
    const std::size_t pp = static_cast<std::size_t>(ph - 1);
    if (et::Phase_Pattern[pp][qq].Contr == 0)
        return;
    const int code = et::Phase_Pattern[pp][qq].Npr;
    // Only the pseudo-Voigt shapes have their mixing formed for these patterns.
    if (code != 5 && code != 7)
        Stop_Run(" => Energy-dispersive patterns take profile codes 5 and 7 only: phase " +
                 lkrn_runtime::int_text(ph) + " has code " + lkrn_runtime::int_text(code));
    const int kv = ra.IHKL(kk, qq);
    float hv[3] = {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    if (kv != 0)
        for (int c = 0; c < 3; ++c)
            hv[c] += et::Kvec_Param_Table.value(ph, kv, c + 1);
    const float A = phase_table.value(ph, Phase_Slot::Cell_A, m),
                B = phase_table.value(ph, Phase_Slot::Cell_B, m),
                Cc = phase_table.value(ph, Phase_Slot::Cell_C, m),
                Dd = phase_table.value(ph, Phase_Slot::Cell_D, m),
                E = phase_table.value(ph, Phase_Slot::Cell_E, m),
                F = phase_table.value(ph, Phase_Slot::Cell_F, m);
    const float h = hv[0], k = hv[1], l = hv[2];
    const float Q = A * h * h + B * k * k + Cc * l * l + Dd * k * l + E * h * l + F * h * k;
    const float sstar = std::sqrt(Q);
    const float d = 1.0f / sstar;
    const float s2 = 0.25f * Q;
    // StE1 and StE2 with the instrument's part, as the reader and the cycle keep them.
    const float ste1 = et::Dtt1_Effective[qq], ste2 = et::Dtt2_Effective[qq];
    const float E0 = ste1 * sstar;
    const std::size_t s = static_cast<std::size_t>(i % dim.MaxOVERL);
    w.TANN(s) = E0;

    lkrn_vec3::Mat3 Qf{};
    Qf(0, 0) = A;
    Qf(1, 1) = B;
    Qf(2, 2) = Cc;
    Qf(1, 2) = Dd;
    Qf(0, 2) = E;
    Qf(0, 1) = F;
    float S = 0.0f, L = 0.0f, shift = 0.0f;
    std::array<float, 21> dS{}, dL{}, dshift{};
    lkrn_strain_broadening::STRAIN(m, i, h, k, l, ph, S, Q, Qf, &dS);
    lkrn_size_broadening::Size_Broadening(m, i, r.component, h, k, l, ph, L, Q, Qf, &dL);
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(m, i, r.component, h, k, l, ph, sstar, shift, Q, Qf,
                                        &dshift);
    float L1 = 0.0f, L0 = 0.0f;
    const float zeta = phase_table.value(ph, Phase_Slot::LorStr, m);
    if (code == 7) {
        w.HSS(s) = std::sqrt(std::fabs(S));
        L1 = zeta * w.HSS(s) + phase_table.value(ph, Phase_Slot::X, m);
        L0 = L + phase_table.value(ph, Phase_Slot::Y, m);
        S *= (1.0f - zeta) * (1.0f - zeta);
    }
    const float estar = shift + E0;
    ra.REFS(kk, 1, qq) = estar;
    ra.REFS(kk, 3, qq) = d;

    const float hg2 = ra.GGI(kk, qq) + phase_table.value(ph, Phase_Slot::W, m) +
                      phase_table.value(ph, Phase_Slot::GSize, m) +
                      phase_table.value(ph, Phase_Slot::V, m) * E0 +
                      (S + phase_table.value(ph, Phase_Slot::U, m)) * E0 * E0;
    if (hg2 < 0.0f) {
        negative_gaussian = -1;
        ra.HALFG(kk, qq) = 1.0e-10f;
        negative_width_line(" => Square of FWHM(G) < 0 at Energy: ", estar, ph,
                            " -> Fixing to HG=1.0e-10");
    } else {
        ra.HALFG(kk, qq) = std::sqrt(hg2);
    }
    if (code == 7) {
        float HL = L1 * E0 + ra.CCI(kk, qq) + L0;
        if (HL < 0.0f) {
            HL = 1.0e-10f;
            negative_lorentzian = -1;
            negative_width_line(" => Lorentzian FWHM < 0 at Energy: ", estar, ph,
                                " -> Fixing to HL=1.0e-10");
        }
        ra.HALFL(kk, qq) = HL;
        float H, eta;
        pf::Tch_Fwhm_Eta(ra.HALFG(kk, qq), HL, H, eta);
        ra.GAM(kk, qq) = eta;
        ra.REFS(kk, 0, qq) = H;
    } else {
        ra.REFS(kk, 0, qq) = ra.HALFG(kk, qq);
    }

    const int jbt = et::Phase_Header[pp].Jbt;
    float F2 = 0.0f;
    if (lkrn_cw_profiles::Computed_Phase_Type(jbt)) {
        lkrn_powder_f2::Powder_F2(m, i, ph, hv, s2, F2);
    } else if (jbt == 2 || jbt == 3 || jbt == -2 || jbt == -3) {
        F2 = ra.FF(kk, qq);
    }
    ra.FF(kk, qq) = F2;
    float I = F2;
    lkrn_preferred_orientation::Pref_Orient_EDS(m, i, ph, Q, s2, hv, Qf, I, npar != 0 ? 1 : 0);
    if (npar <= 0)
        return;

    auto add = [&](int n, float mu, float value) {
        if (n > 0 && n <= npar)
            D[n - 1] += mu * value;
    };
    auto slot = [&](int sl, float value) {
        add(phase_table.number(ph, sl, m), phase_table.multiplier(ph, sl, m), value);
    };
    auto glob = [&](int sl, float value) {
        add(pattern_table.number(m, sl), pattern_table.multiplier(m, sl), value);
    };
    const float scale = phase_table.value(ph, Phase_Slot::Scale, m);
    if (scale != 0.0f)
        slot(Phase_Slot::Scale, I / scale);
    if (et::Ishif[pp] != 0) {
        for (int j = 0; j < 3; ++j)
            slot(Phase_Slot::Shift1 + j, I * dshift[static_cast<std::size_t>(j)]);
        for (int j = 0; j < 21; ++j)
            slot(Phase_Slot::Shf1 + j, I * dshift[static_cast<std::size_t>(j)]);
    }
    slot(Phase_Slot::U, I * E0 * E0);
    slot(Phase_Slot::V, I * E0);
    slot(Phase_Slot::W, I);
    slot(Phase_Slot::GSize, I);
    for (int j = 0; j < 15; ++j)
        slot(Phase_Slot::Strain1 + j,
             (code == 7 ? 0.5f * E0 : E0 * E0) * I * dS[static_cast<std::size_t>(j)]);
    if (code == 7) {
        slot(Phase_Slot::LorStr, w.HSS(s) * E0 * I);
        slot(Phase_Slot::X, I);
        slot(Phase_Slot::Y, I);
        const auto &hd = et::Phase_Header[pp];
        if (hd.Size_Model != 0 || hd.Str == 2 || hd.Str == 3)
            for (int j = 0; j < 9; ++j)
                slot(Phase_Slot::Size1 + j, I * dL[static_cast<std::size_t>(j)]);
    } else {
        slot(Phase_Slot::X, E0 * I);
        slot(Phase_Slot::Eta, I);
    }
    glob(Pattern_Slot::Zero, I);
    glob(Pattern_Slot::SyCos, I * sstar);
    glob(Pattern_Slot::SySin, I * Q);
    const float dEdQ = 0.5f * ste1 * d + ste2;
    const float mono[6] = {h * h, k * k, l * l, k * l, h * l, h * k};
    for (int j = 0; j < 6; ++j)
        slot(Phase_Slot::Cell_A + j, I * dEdQ * mono[j]);
    if (kv != 0) {
        const float dq[3] = {2 * A * h + F * k + E * l, F * h + 2 * B * k + Dd * l,
                             E * h + Dd * k + 2 * Cc * l};
        for (int c = 1; c <= 3; ++c) {
            const float sig = et::Kvec_Param_Table.code(ph, kv, c) < 0.0f ? -1.0f : 1.0f;
            const int n = et::Kvec_Param_Table.param_number(ph, kv, c);
            if (n > 0 && n <= npar)
                D[n - 1] += I * dEdQ * sig * dq[c - 1];
        }
    }
    float *row = w.DERSTO.data() + s;
    const std::size_t O = static_cast<std::size_t>(dim.MaxOVERL);
    for (int n = 0; n < npar; ++n)
        row[static_cast<std::size_t>(n) * O] = D[n];
}

void Calc_Yi_EDS(int i, int m, float x) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const std::size_t qq = static_cast<std::size_t>(m - 1);
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const bool refine = std::abs(et::Job[qq]) < 2 && npar > 0;
    float *D = w.DERIV.data();
    if (std::abs(et::Job[qq]) < 2)
        for (int n = 0; n < npar; ++n)
            D[n] = 0.0f;
    if (refine && quantities.stale(m))
        build_quantities(m);
    cp.X_POINT = x;
    float y = 0.0f;
    const float wdt2 = et::Wdt[qq] * et::Wdt[qq];
    const float zero = pattern_table.value(m, Pattern_Slot::Zero), ste2 = et::Dtt2_Effective[qq];
    const std::size_t O = static_cast<std::size_t>(dim.MaxOVERL);
    const auto range = lkrn_cw_profiles::Current_Range;
    for (int k = range.first; k >= 1 && k <= range.last; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k - 1);
        const int ph = decode(ra.IREFS(kk, qq)).phase;
        const std::size_t pp = static_cast<std::size_t>(ph - 1);
        cp.IPH = ph;
        const auto &hd = et::Phase_Header[pp];
        const bool no_size_model = hd.Size_Model == 0 && hd.Str < 2;
        const int code = et::Phase_Pattern[pp][qq].Npr;
        const float estar = ra.REFS(kk, 1, qq);
        ps::Shape_Values &sv = ps::shape_of(m, ph);
        if (code == 5)
            sv.SHAPE_PAR = phase_table.value(ph, Phase_Slot::X, m) * estar +
                           phase_table.value(ph, Phase_Slot::Eta, m);
        const float H = ra.REFS(kk, 0, qq);
        cp.FWHM = H;
        const float d = ra.REFS(kk, 3, qq);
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
        if (X > wdt2)
            continue;
        const float omega = ps::Peak_Shape(m, code, X, Ek);
        const float ck = phase_table.value(ph, Phase_Slot::Scale, m) * omega * ra.REFS(kk, 2, qq);
        y += ra.FF(kk, qq) * ck * ra.CORR(kk, qq);
        if (!refine)
            continue;
        const std::size_t s = static_cast<std::size_t>(k % dim.MaxOVERL);
        if (code == 7) {
            lkrn_asym_profiles::Tch_Axial_Derivatives(m, k, static_cast<int>(s), 0, ck, omega, 0.0f,
                                                      0.0f, 1.0f, no_size_model, 1.0f);
            continue;
        }
        std::array<float, Q_COUNT> Sq{};
        Sq.fill(1.0f);
        const float dprdt = cp.DPRDT;
        Sq[Q_UVW] = (2.0f * X * dprdt - 1.0f) / (2.0f * H * H);
        Sq[Q_POSITION] = 2.0f * delta * dprdt / (H * H);
        // A profile that underflows inside the range gives no mixing sensitivity.
        Sq[Q_SHAPE1] = code == 5 && omega > 1.0e-10f ? pf::Pv_Eta_Derivative(X) / H / omega : 1.0f;
        const float *row = w.DERSTO.data() + s;
        const std::uint8_t *qmap = quantities.row(ph);
        for (int n = 0; n < npar; ++n) {
            const float e = row[static_cast<std::size_t>(n) * O];
            if (e != 0.0f)
                D[n] += e * ck * Sq[qmap[n]];
        }
    }
    lkrn_cw_profiles::End_Of_Point_CW(i, m, x, y);
}

} // namespace lkrn_eds_profiles
