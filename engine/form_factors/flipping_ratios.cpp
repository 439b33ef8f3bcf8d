// Flipping ratios of polarised-neutron single-crystal reflections: the nuclear
// and magnetic structure factors of a phase with magnetic ("MPOL") and
// multipolar atoms, the extinction factors of the two spin states and of the
// spin-flip part, the ratio R = I+ / I- and its derivatives.
//
// Frames: a copy of an atom made by the operator (S, t) has the density
// rho(S_c^-1 r), whose form factor at the Cartesian scattering vector k is the
// reference atom's at S_c^T k; S_c^T k is the Cartesian vector of h' = h.S. So
// the direction handed to a model is u'' = L^T u(h') with u(h') the unit
// Cartesian vector of h' and L the atom's local frame (its axes as columns).
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/form_factors/form_factors.h"
#include "engine/form_factors/form_factors_detail.h"
#include "engine/front_end/front_end.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/intensity_corrections.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/messages.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
using lkrn_model_slots::Atom_Slot;
using Cf = std::complex<float>;
using lkrn_vec3::Mat3;

constexpr float Two_Pi = 6.2831855f;
constexpr int Rows = 50; // atom positions that receive derivatives

bool multipolar(std::string_view key) {
    for (std::string_view k : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"})
        if (key == k)
            return true;
    return false;
}

// Per state k = 1, 2, 3 of the extinction: y, dy/dI, and the derivatives by
// the six extinction slots.
struct Extinction {
    std::array<float, 3> y{1.0f, 1.0f, 1.0f}, dy_dI{};
    std::array<std::array<float, 6>, 3> D{};
};

// The factors for the three intensities I; false when the reflection takes
// no extinction (000, data code above 1, no model).
bool extinction(int P, int iref, int phase, const Vec3 &h, float s2, const std::array<float, 3> &I,
                Extinction &e) {
    e = {};
    const auto ps = static_cast<std::size_t>(P - 1), ph = static_cast<std::size_t>(phase - 1);
    if (std::lround(std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2])) == 0 ||
        std::abs(t::Int_Data_Type[ps][ph]) > 1)
        return false;
    const int model = Flipping_Ratio_Settings.extinction_model[ph];
    if (model < 1 || model > 4)
        return false;
    const float lambda = t::Lambda_Int[ps][ph];
    const float sl2 = s2 * lambda * lambda;
    float sin2t = model == 4 ? std::sin(2.0f * std::asin(std::min(1.0f, lambda * std::sqrt(s2))))
                             : 2.0f * std::sqrt(std::max(0.0f, sl2 * (1.0f - sl2)));
    // Degenerate geometry: no extinction (the ratio reports the reflection).
    if (sl2 >= 1.0f || !(sin2t > 0.0f))
        return false;
    auto x = [&](int slot) { return t::Phase_Param_Table.value(phase, slot, P); };
    const float c = 0.001f * lambda * lambda * lambda / sin2t;
    if (model == 1 || model == 4) {
        const std::array<float, 6> q{h[0] * h[0], h[1] * h[1], h[2] * h[2],
                                     h[0] * h[1], h[0] * h[2], h[1] * h[2]};
        float X = x(13), cc = c;
        if (model == 4) {
            X = 0.0f;
            for (int j = 0; j < 6; ++j)
                X += x(13 + j) * q[static_cast<std::size_t>(j)];
            cc = c * 0.25f / s2;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            const float z = X * cc * I[k];
            const float y = 1.0f / std::sqrt(1.0f + z);
            const float half = -0.5f * y * y * y;
            e.y[k] = y;
            e.dy_dI[k] = half * X * cc;
            if (model == 1)
                e.D[k][0] = half * cc * I[k];
            else
                for (std::size_t j = 0; j < 6; ++j)
                    e.D[k][j] = half * cc * I[k] * q[j];
        }
        return true;
    }
    const auto &d = Flipping_Ratio_Data[ps][static_cast<std::size_t>(iref - 1)];
    const lkrn_intensity_corrections::Becker_Coppens_Terms R{d.T, lambda / sin2t, d.A, d.B};
    const float g13 = x(13), r14 = x(14);
    for (std::size_t k = 0; k < 3; ++k) {
        float dr = 0.0f, dg = 0.0f;
        lkrn_intensity_corrections::Becker_Coppens_Extinction(I[k], R, r14, g13, model - 1, e.y[k],
                                                              &dr, &dg);
        e.D[k][0] = dg;
        e.D[k][1] = dr;
        // dy/dI by a central difference: the routine gives only its parameter
        // derivatives.
        const float hI = std::max(1e-3f * std::abs(I[k]), 1e-6f);
        float up = 1.0f, down = 1.0f;
        lkrn_intensity_corrections::Becker_Coppens_Extinction(I[k] + hI, R, r14, g13, model - 1,
                                                              up);
        lkrn_intensity_corrections::Becker_Coppens_Extinction(I[k] - hI, R, r14, g13, model - 1,
                                                              down);
        e.dy_dI[k] = (up - down) / (2.0f * hI);
    }
    return true;
}

// The three intensities and their partials by (Re FN, Im FN, Re FM, Im FM).
void intensities(float q, Cf FN, Cf FM, std::array<float, 3> &I,
                 std::array<std::array<float, 4>, 3> &dI) {
    const float a = FN.real(), b = FN.imag(), c = FM.real(), d = FM.imag();
    const float FN2 = a * a + b * b, FM2 = c * c + d * d, rho = a * c + b * d;
    I = {FN2 + q * (FM2 + 2 * rho), FN2 + q * (FM2 - 2 * rho), q * (1 - q) * FM2};
    dI[0] = {2 * a + 2 * q * c, 2 * b + 2 * q * d, q * (2 * c + 2 * a), q * (2 * d + 2 * b)};
    dI[1] = {2 * a - 2 * q * c, 2 * b - 2 * q * d, q * (2 * c - 2 * a), q * (2 * d - 2 * b)};
    dI[2] = {0, 0, 2 * q * (1 - q) * c, 2 * q * (1 - q) * d};
}

// Per-atom work rows: the structure-factor parts of each atom and their
// derivatives by positions 1..50, sized once for the largest atom count.
struct Atom_Rows {
    std::vector<Cf> FN, FM;
    std::vector<std::array<Cf, Rows>> dFN, dFM;
    void size(int nat) {
        const auto n = static_cast<std::size_t>(std::max(nat, 1));
        if (FN.size() >= n)
            return;
        FN.resize(n);
        FM.resize(n);
        dFN.resize(n);
        dFM.resize(n);
    }
};

Atom_Rows &rows() {
    static Atom_Rows r;
    return r;
}

// Centre times lattice points of the phase, the factor of its nuclear structure factors.
float cell_factor(std::size_t ph) {
    const float f = t::Afact[ph];
    return f > 0.0f ? f : 1.0f;
}

float sign_of_code(float code) {
    return code < 0.0f ? -1.0f : 1.0f;
}

} // namespace

Mat3 detail::local_frame(int n) {
    Mat3 L{};
    L(0, 0) = L(1, 1) = L(2, 2) = 1.0f;
    const int rec = t::Spc(n);
    const auto &recs = t::Multipole_Atom_Table.records;
    if (rec < 1 || static_cast<std::size_t>(rec) > recs.size())
        return L;
    const auto &r = recs[static_cast<std::size_t>(rec - 1)];
    if (r.frame_flag == -1) {
        // Built by the set-up from the atoms the frame line names.
        if (r.atoms_frame_set)
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t i = 0; i < 3; ++i)
                    L(i, j) = r.atoms_frame[3 * j + i];
        return L;
    }
    // A rotation by the angle (degrees) about the axis: the local axes as columns.
    std::array<double, 3> a{r.axis[0], r.axis[1], r.axis[2]};
    double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (std::abs(a[0]) + std::abs(a[1]) + std::abs(a[2]) <= 1.0e-7) {
        a = {0, 0, 1};
        na = 1;
    }
    for (auto &v : a)
        v /= na;
    const double th = r.angle * 0.017453292519943295, c = std::cos(th), s = std::sin(th);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            double v = (1 - c) * a[i] * a[j] + (i == j ? c : 0.0);
            if (i != j) {
                const std::size_t k = 3 - i - j;
                const double e = (i + 1) % 3 == j ? -1.0 : 1.0; // epsilon_ijk sign
                v += e * s * a[k];
            }
            L(i, j) = static_cast<float>(v);
        }
    return L;
}

void Flipping_Ratio_Extinction(int P, int iref, int phase, const Vec3 &h, float s2, float ReFN,
                               float ImFN, float ReFM, float ImFM, float &y1, float &y2, float &y3,
                               std::array<float, 6> &D1, std::array<float, 6> &D2,
                               std::array<float, 6> &D3, std::array<float, 6> &G) {
    D1.fill(0.0f);
    D2.fill(0.0f);
    D3.fill(0.0f);
    G.fill(0.0f);
    const float q =
        Flipping_Ratio_Data[static_cast<std::size_t>(P - 1)][static_cast<std::size_t>(iref - 1)].q;
    std::array<float, 3> I{};
    std::array<std::array<float, 4>, 3> dI{};
    intensities(q, {ReFN, ImFN}, {ReFM, ImFM}, I, dI);
    Extinction e;
    const bool any = extinction(P, iref, phase, h, s2, I, e);
    y1 = e.y[0];
    y2 = e.y[1];
    y3 = e.y[2];
    if (!any)
        return;
    D1 = e.D[0];
    D2 = e.D[1];
    D3 = e.D[2];
    const int model = Flipping_Ratio_Settings.extinction_model[static_cast<std::size_t>(phase - 1)];
    if (model != 1 && model != 4)
        return;
    for (std::size_t k = 0; k < 3; ++k) {
        const bool formed = model == 1 ? std::abs(I[k]) > 0.001f : I[k] >= 1e-5f;
        if (!formed)
            continue;
        G[2 * k] = e.dy_dI[k] * dI[k][2];
        G[2 * k + 1] = e.dy_dI[k] * dI[k][3];
    }
}

void Flipping_Ratio_Structure_Factor(int P, int iref, int phase, int nsym, int nat, int iat0,
                                     int icent, const Vec3 &h, float s2, float &R) {
    const auto ps = static_cast<std::size_t>(P - 1), ph = static_cast<std::size_t>(phase - 1);
    if (iref < 1 || static_cast<std::size_t>(iref) > Flipping_Ratio_Data[ps].size()) {
        // The reader gives q and the scale of every reflection: without them
        // there is no ratio to compute.
        lkrn_front_end::Stop_Warning(" => No flipping-ratio data (q, scale) for reflection " +
                                         lkrn_runtime::int_text(iref) + " of pattern " +
                                         lkrn_runtime::int_text(P),
                                     1);
        throw lkrn_runtime::Program_Stop("flipping-ratio data", 1);
    }
    auto &data = Flipping_Ratio_Data[ps][static_cast<std::size_t>(iref - 1)];
    const auto &S = Flipping_Ratio_Settings;
    const bool active = g::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2;
    const bool acentric = icent == 1;
    const auto &cell = t::Phase_Cell_Type[ph];
    const auto &ops = t::Phase_Symmetry[ph].Space_Group.SymOp;
    const int nop = std::min(nsym, static_cast<int>(ops.size()));
    auto &at = t::Atom_Param_Table;
    Atom_Rows &w = rows();
    w.size(nat);
    std::array<float, t::Atom_Slots> dre{}, dim{}, dfm{};
    Cf FN{}, FM{};
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const auto ia = static_cast<std::size_t>(iat - 1), ja = static_cast<std::size_t>(j);
        const bool rows_wanted = active && t::N_t[ia] > 3;
        auto &dN = w.dFN[ja];
        auto &dM = w.dFM[ja];
        if (rows_wanted) {
            dN.fill({});
            dM.fill({});
        }
        const int J = t::Species_Index[ps][ia][0];
        const int Jm = std::abs(t::Species_Index[ps][ia][1]);
        const std::string_view key = t::Typ[ia];
        Cf b{};
        if (J != 0) {
            const auto js = static_cast<std::size_t>(std::abs(J) - 1);
            b = {t::Dfp[ps][js], t::Dfpp[ps][js]};
        }
        float fM = 0.0f;
        bool mpol = false, multi = false;
        if (key == "MPOL" && Jm >= 1) {
            float Fi = 0.0f;
            Magnetic_Form_Factor(P, Jm, iat, s2, fM, Fi,
                                 rows_wanted ? std::span<float>(dfm) : std::span<float>());
            mpol = true;
        } else if (J < 0) {
            fM = 1.0f;
            multi = multipolar(key);
        }
        const Mat3 L = multi ? detail::local_frame(iat) : Mat3{};
        const float x = at.value(iat, Atom_Slot::X), y = at.value(iat, Atom_Slot::Y),
                    z = at.value(iat, Atom_Slot::Z);
        std::array<float, 6> beta{};
        for (int k = 0; k < 6; ++k)
            beta[static_cast<std::size_t>(k)] = at.value(iat, Atom_Slot::Beta11 + k);
        const float occ = at.value(iat, Atom_Slot::Occ),
                    tau = std::exp(-at.value(iat, Atom_Slot::Biso) * s2);
        Cf SN{}, SM{};
        // Sums of the derivative rows: positions 1..3, 13..18 and the model's 19..50.
        std::array<Cf, 3> dSNx{}, dSMx{};
        std::array<Cf, 6> dSNb{}, dSMb{};
        for (int n = 0; n < nop; ++n) {
            const auto &op = ops[static_cast<std::size_t>(n)];
            Vec3 hp{};
            float ht = 0.0f;
            for (std::size_t m = 0; m < 3; ++m) {
                for (std::size_t i = 0; i < 3; ++i)
                    hp[m] += h[i] * static_cast<float>(op.Rot(i, m));
                ht += h[m] * op.Tr[m];
            }
            const float psi = Two_Pi * (hp[0] * x + hp[1] * y + hp[2] * z + ht);
            const std::array<float, 6> q{hp[0] * hp[0],        hp[1] * hp[1],
                                         hp[2] * hp[2],        2.0f * hp[0] * hp[1],
                                         2.0f * hp[0] * hp[2], 2.0f * hp[1] * hp[2]};
            float arg = 0.0f;
            for (std::size_t k = 0; k < 6; ++k)
                arg += beta[k] * q[k];
            const float T = std::exp(-arg);
            const Cf e = Cf(std::cos(psi), acentric ? std::sin(psi) : 0.0f) * T;
            // d e / dx_i = 2 pi h'_i de: de = i e = -sin + i cos, of which a centric phase,
            // whose e is the cosine alone, keeps the -sin.
            const Cf de = Cf(-std::sin(psi), acentric ? std::cos(psi) : 0.0f) * T;
            Cf gN(1.0f, 0.0f);
            if (J < 0 && !S.stored_nuclear) {
                float gr = 1.0f, gi = 0.0f;
                Form_Factor_Option(P, phase, J, iat, s2, hp, gr, gi);
                gN = {gr, gi};
            }
            Cf m{};
            if (mpol) {
                m = 1.0f;
            } else if (multi) {
                const Vec3 u2 = lkrn_reflections_utilities::unit_cart_hklr(hp, cell) * L;
                float mr = 0.0f, mi = 0.0f;
                if (rows_wanted)
                    Multipole_Form_Factor_Model(P, iat, s2, u2, mr, mi, dre, dim);
                else
                    Multipole_Form_Factor_Model(P, iat, s2, u2, mr, mi);
                m = {mr, mi};
                if (rows_wanted)
                    for (int k = 19; k <= Rows; ++k) {
                        const auto kk = static_cast<std::size_t>(k - 1);
                        dM[kk] += Cf(dre[kk], dim[kk]) * e;
                    }
            }
            SN += gN * e;
            SM += m * e;
            if (!rows_wanted)
                continue;
            for (std::size_t i = 0; i < 3; ++i) {
                dSNx[i] += gN * de * (Two_Pi * hp[i]);
                dSMx[i] += m * de * (Two_Pi * hp[i]);
            }
            for (std::size_t k = 0; k < 6; ++k) {
                dSNb[k] -= gN * e * q[k];
                dSMb[k] -= m * e * q[k];
            }
        }
        const Cf aN = occ * tau * b, aM = occ * tau * fM;
        w.FN[ja] = aN * SN;
        w.FM[ja] = aM * SM;
        FN += w.FN[ja];
        FM += w.FM[ja];
        if (!rows_wanted)
            continue;
        for (std::size_t i = 0; i < 3; ++i) {
            dN[i] = aN * dSNx[i];
            dM[i] = aM * dSMx[i];
        }
        dN[3] = -s2 * w.FN[ja];
        dM[3] = -s2 * w.FM[ja];
        dN[4] = tau * b * SN;
        dM[4] = tau * fM * SM;
        for (std::size_t k = 0; k < 6; ++k) {
            dN[12 + k] = aN * dSNb[k];
            dM[12 + k] = aM * dSMb[k];
        }
        for (std::size_t k = 18; k < static_cast<std::size_t>(Rows); ++k)
            dM[k] *= aM;
        if (mpol)
            for (std::size_t k = 18; k < 22; ++k)
                dM[k] = occ * tau * dfm[k] * SM;
    }
    // The sums run over the reduced operators; the whole cell's structure factors carry the
    // centre and the lattice points, as the nuclear structure factors do. The extinction
    // factors, the stored nuclear factor and the values written back are those of the cell,
    // so that a structure gives the same ratios in its group as in P 1.
    const float cw = cell_factor(ph);
    FN *= cw;
    FM *= cw;
    if (S.stored_nuclear)
        FN = {data.FN_re, data.FN_im};

    // Scale of the magnetic part.
    const int si = std::abs(data.scale);
    int scale_slot = 0;
    if (si >= 1 && si <= 5)
        scale_slot = si;
    else if (si == 6)
        scale_slot = 12;
    else
        lkrn_console_messages::Error_Message(
            "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
    const float scale = scale_slot ? t::Phase_Param_Table.value(phase, scale_slot, P) : 0.0f;
    const Cf FMs = scale * FM;
    data.FM2 = std::norm(FMs);
    data.cFN_re = FN.real();
    data.cFN_im = FN.imag();
    data.cFM_re = FMs.real();
    data.cFM_im = FMs.imag();
    // The listing of the run and the flipping-ratio file print them from the
    // reflection arrays: nuclear A, B and magnetic A, B.
    {
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        const auto ri = static_cast<std::size_t>(iref - 1);
        for (auto [a, v] : {std::pair{&ra.GGI, data.cFN_re}, std::pair{&ra.CCI, data.cFN_im},
                            std::pair{&ra.ASFA, data.cFM_re}, std::pair{&ra.BSFA, data.cFM_im}})
            if (a->allocated() && ri < a->extent(0) && ps < a->extent(1))
                (*a)(ri, ps) = v;
    }

    // Intensities of the two flipper states, with the extinction factors.
    const float q = data.q, Pp = S.P_plus, Pm = S.P_minus;
    std::array<float, 3> I{};
    std::array<std::array<float, 4>, 3> dI{};
    intensities(q, FN, FMs, I, dI);
    Extinction e;
    const bool ext = extinction(P, iref, phase, h, s2, I, e);
    const float y1 = e.y[0], y2 = e.y[1], y3 = e.y[2];
    const float ep = 0.5f * (y1 * (1 + Pp) + y2 * (1 - Pp)),
                dp = 0.5f * (y1 * (1 + Pp) - y2 * (1 - Pp));
    const float em = 0.5f * (y1 * (1 - Pm) + y2 * (1 + Pm)),
                dm = 0.5f * (y1 * (1 - Pm) - y2 * (1 + Pm));
    const float a = FN.real(), bb = FN.imag(), cr = FMs.real(), ci = FMs.imag();
    const float FN2 = a * a + bb * bb, FM2 = cr * cr + ci * ci, rho = a * cr + bb * ci;
    const float base = FN2 + q * q * FM2, flip = q * (1 - q) * FM2;
    const float Ip = base * ep + 2 * q * dp * rho + y3 * flip;
    const float Im = base * em + 2 * q * dm * rho + y3 * flip;
    const float sl2 = s2 * t::Lambda_Int[ps][ph] * t::Lambda_Int[ps][ph];
    const int model = S.extinction_model[ph];
    const bool degenerate = !(std::abs(Im) > 0.0f) || !std::isfinite(Ip / Im) ||
                            (model >= 1 && model <= 4 && sl2 >= 1.0f);
    if (degenerate) {
        R = 1.0f;
        lkrn_console_messages::Error_Message(lkrn_runtime::write_fmt(
            "(a,3f8.3,a)", {"  Warning!!, flipping ratio of reflection", h[0], h[1], h[2],
                            " not defined (I- = 0 or no scattering angle): R = 1 is assumed."}));
        return;
    }
    R = Ip / Im;

    if (S.phase_angle[ph]) {
        float angle;
        if (acentric) {
            const float m2 = FM2;
            float v = m2 >= 1.0e-5f ? ci / std::sqrt(m2) : 0.0f;
            v = std::clamp(v, -1.0f, 1.0f);
            angle = m2 >= 1.0e-5f ? std::asin(v) : 0.0f;
            if (cr < 0.0f)
                angle = 3.14159265f - angle;
            if (angle < 0.0f)
                angle += 2.0f * 3.14159265f;
        } else {
            angle = cr < 0.0f ? 3.14159265f : 0.0f;
        }
        data.angle = angle;
        auto &ph_array = lkrn_work_arrays::Reflection_Arrays.PHASEN;
        const auto ri = static_cast<std::size_t>(iref - 1);
        if (ph_array.allocated() && ri < ph_array.extent(0) && ps < ph_array.extent(1))
            ph_array(ri, ps) = angle;
    }
    if (!active)
        return;

    // dR = (dI+ I- - I+ dI-) / I-^2 with I+- of (FN, FM', y1, y2, y3).
    const float inv = 1.0f / Im, Rv = R;
    auto dR = [&](float dIp, float dIm) { return (dIp - Rv * dIm) * inv; };
    // Partials of I+ and I- by the extinction factors.
    const std::array<float, 3> dIp_dy{0.5f * (1 + Pp) * (base + 2 * q * rho),
                                      0.5f * (1 - Pp) * (base - 2 * q * rho), flip};
    const std::array<float, 3> dIm_dy{0.5f * (1 - Pm) * (base + 2 * q * rho),
                                      0.5f * (1 + Pm) * (base - 2 * q * rho), flip};
    // Partials of R by (Re FN, Im FN, Re FM', Im FM'), the extinction's
    // dependence on the intensities included.
    std::array<float, 4> dR_dF{};
    {
        const std::array<float, 4> dbase{2 * a, 2 * bb, 2 * q * q * cr, 2 * q * q * ci};
        const std::array<float, 4> drho{cr, ci, a, bb};
        const std::array<float, 4> dflip{0, 0, 2 * q * (1 - q) * cr, 2 * q * (1 - q) * ci};
        for (std::size_t v = 0; v < 4; ++v) {
            float dIp = dbase[v] * ep + 2 * q * dp * drho[v] + y3 * dflip[v];
            float dIm = dbase[v] * em + 2 * q * dm * drho[v] + y3 * dflip[v];
            if (ext)
                for (std::size_t k = 0; k < 3; ++k) {
                    const float dy = e.dy_dI[k] * dI[k][v];
                    dIp += dIp_dy[k] * dy;
                    dIm += dIm_dy[k] * dy;
                }
            dR_dF[v] = dR(dIp, dIm);
        }
    }
    auto &D = lkrn_work_arrays::Work_Arrays.DERIV;
    auto add_phase = [&](int slot, float d) {
        const int np = t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(phase, slot, P)];
        if (np != 0)
            D(static_cast<std::size_t>(np - 1)) +=
                sign_of_code(t::Phase_Param_Table.code(phase, slot, P)) * d;
    };
    // Through FM' = scale FM at any scale: a scale of 0 or below (a moment started against
    // the field) had no derivative, and the matrix was singular.
    if (scale_slot)
        add_phase(scale_slot, dR_dF[2] * FM.real() + dR_dF[3] * FM.imag());
    if (ext)
        for (int j = 0; j < 6; ++j) {
            float dIp = 0.0f, dIm = 0.0f;
            for (std::size_t k = 0; k < 3; ++k) {
                dIp += dIp_dy[k] * e.D[k][static_cast<std::size_t>(j)];
                dIm += dIm_dy[k] * e.D[k][static_cast<std::size_t>(j)];
            }
            if (dIp != 0.0f || dIm != 0.0f)
                add_phase(13 + j, dR(dIp, dIm));
        }
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const auto ia = static_cast<std::size_t>(iat - 1), ja = static_cast<std::size_t>(j);
        if (t::N_t[ia] <= 3)
            continue;
        for (int k = 1; k <= Rows; ++k) {
            const int np = at.param_number(iat, k);
            if (np == 0)
                continue;
            const auto kk = static_cast<std::size_t>(k - 1);
            const Cf dn = S.stored_nuclear ? Cf{} : cw * w.dFN[ja][kk];
            const Cf dm = cw * scale * w.dFM[ja][kk];
            const float d = dR_dF[0] * dn.real() + dR_dF[1] * dn.imag() + dR_dF[2] * dm.real() +
                            dR_dF[3] * dm.imag();
            const float mult = t::Atom_Param_Table.sf_multiplier(iat, k);
            D(static_cast<std::size_t>(np - 1)) += (mult < 0.0f ? -1.0f : 1.0f) * d;
        }
    }
}

} // namespace lkrn_form_factors
