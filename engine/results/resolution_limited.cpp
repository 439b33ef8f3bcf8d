/*
 * Splits the measured widths of one reflection into an instrumental and a sample part, then turns
 * the modelled strain and size widths into a strain and an apparent size. The widths come from the
 * reflection arrays, the model parameters from the phase table and the anisotropic terms from the
 * two broadening models, which must run before the widths are formed. A reflection with a negative
 * remainder leaves early with a short line, and a pattern whose kind is not 0 leaves before any
 * breadth is formed. The sums are only added to, so their starting value belongs to the caller.
 */
#include "engine/results/resolution_limited.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/vec3.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_resolution_limited {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using std::size_t;

constexpr int Mic_Unit = 29;
constexpr float Sqrt_Pi_Ln2 = 2.1289341f;       // sqrt(pi / ln 2)
constexpr float Deg = 0.017453292f;             // pi / 180
// Takes a Gaussian FWHM in degrees straight to an integral breadth in radians: 1 degree gives
// 0.018578 rad, that is 1.0645 degrees.
constexpr float Gauss_Breadth = 0.018578455f;   // pi/180 * sqrt(pi / ln 2) / 2
constexpr float Lorentz_Breadth = 0.027415568f; // pi/180 * pi / 2
constexpr float Fwhm_Of_Sigma = 2.35482f;       // 2 sqrt(2 ln 2)

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = t::Phase_Param_Table;

// (H, eta) of a Gaussian and a Lorentzian width; none for negligible widths.
// A part whose Lorentzian width is below zero broadens nothing, as the profile holds a
// negative width at none: its pseudo-Voigt would have no width (NaN).
void combine(float HG, float HL, float &H, float &eta) {
    HL = std::max(HL, 0.0f);
    // H = 0 yields a zero integral breadth, which the 1e-5 tests further down read as no size or
    // no strain.
    if (std::fabs(HG) + std::fabs(HL) < 1.0e-6f) {
        H = 0.0f;
        eta = 0.0f;
        return;
    }
    lkrn_peak_functions::Tch_Fwhm_Eta(HG, HL, H, eta);
}

} // namespace

// Area over peak height, in the unit of H. With H = 0.2 a pure Lorentzian (eta 1) gives 0.3142 and
// a pure Gaussian (eta 0) gives 0.2129.
float Pv_Integral_Breadth(float H, float eta) {
    return 0.5f * H / (eta / 3.14159265f + (1.0f - eta) / Sqrt_Pi_Ln2);
}

void Resolution_Limited(int pattern, int reflection, float icalc, float iobs, double &size_sum,
                        double &strain_sum, double &size_square_sum, double &strain_square_sum,
                        int &no_size, int &no_strain) {
    // Cleared before the first exit, so the return for other kinds of pattern leaves both at 0
    // with the sums untouched.
    no_size = 0;
    no_strain = 0;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const size_t k = ix(reflection), q = ix(pattern);
    // The reflection and its widths.
    const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(k, q));
    const int ph = u.phase, ivk = ra.IHKL(k, q);
    const int nvk = t::Phase_Header[ix(ph)].Nvk;
    float hr = static_cast<float>(u.h), kr = static_cast<float>(u.k), lr = static_cast<float>(u.l);
    // A vector number outside 1 to Max_Kvectors counts as no satellite, which also keeps the table
    // lookups below within range.
    const bool satellite = nvk != 0 && ivk > 0 && ivk <= t::Max_Kvectors;
    if (satellite) {
        hr += t::Kvec_Param_Table.value(ph, ivk, 1);
        kr += t::Kvec_Param_Table.value(ph, ivk, 2);
        lr += t::Kvec_Param_Table.value(ph, ivk, 3);
    }
    // The metric by its upper triangle, as the broadening models read it.
    lkrn_vec3::Mat3 G{};
    // The lower triangle stays 0, so G cannot be used as a full symmetric matrix.
    G(0, 0) = phase_table.value(ph, Phase_Slot::Cell_A, pattern);
    G(1, 1) = phase_table.value(ph, Phase_Slot::Cell_B, pattern);
    G(2, 2) = phase_table.value(ph, Phase_Slot::Cell_C, pattern);
    G(1, 2) = phase_table.value(ph, Phase_Slot::Cell_D, pattern);
    G(0, 2) = phase_table.value(ph, Phase_Slot::Cell_E, pattern);
    G(0, 1) = phase_table.value(ph, Phase_Slot::Cell_F, pattern);
    const float H = ra.REFS(k, 0, q), tt = ra.REFS(k, 1, q), d = ra.REFS(k, 3, q);
    const float eta = ra.GAM(k, q);
    const int uni = t::Uni[q];
    float HGo = ra.HALFG(k, q), HGi = 0.0f, HLi = 0.0f;
    if (uni == 0) {
        // GGI is a squared width and needs the root; CCI is already a width.
        HGi = std::sqrt(ra.GGI(k, q));
        HLi = ra.CCI(k, q);
    } else if (uni == 1) {
        const auto &ip = lkrn_resolution_tables::Irf_Parameters[q];
        const float d2 = d * d;
        // Here HALFG is a variance: a value of 4 becomes 2.35482 * 2 = 4.7096. The instrumental
        // part is likewise a variance, a polynomial in d squared.
        HGo = Fwhm_Of_Sigma * std::sqrt(ra.HALFG(k, q));
        HGi = Fwhm_Of_Sigma * std::sqrt(ip.Sig0_i + ip.Sig1_i * d2 + ip.Sig2_i * d2 * d2);
        HLi = ip.Gamma0_i + ip.Gamma1_i * d + ip.Gamma2_i * d2;
    }
    const float HLo = ra.HALFL(k, q), s = 1.0f / d;
    // Sample widths.
    const float HG2 = HGo * HGo - HGi * HGi, HLs = HLo - HLi;
    // Gaussian widths subtract as squares, Lorentzian ones directly: 0.10 observed and 0.06
    // instrumental leave 0.08. The absolute value only keeps the root real; the sign of HG2 is
    // tested below.
    const float HGs = std::sqrt(std::fabs(HG2));
    float Hs = 0.0f, etas = 0.0f;
    lkrn_peak_functions::Tch_Fwhm_Eta(HGs, HLs, Hs, etas);
    float betaVo = Pv_Integral_Breadth(H, eta), beta_tch = Pv_Integral_Breadth(Hs, etas);
    // No sample broadening to measure.
    if (HG2 < 0.0f || HLs < 0.0f) {
        // The integer indices are printed even for a satellite, with ivk beside them to tell which
        // vector applies.
        rt::write_unit(
            Mic_Unit, "(7f8.4,3i6,i6,a)",
            {s, HGo, HGi, HLo, HLi, HG2, HLs, u.h, u.k, u.l, ivk, " <- Resolution limited"});
        no_size = 1;
        no_strain = 1;
        return;
    }
    // The anisotropic terms of the reflection.
    const float SQ = 1.0f / (d * d);
    float dst2 = 0.0f, fsz = 0.0f;
    // dst2 comes back as a squared strain width and fsz as a Lorentzian size width; they are
    // combined with U and Y on that footing.
    lkrn_strain_broadening::STRAIN(pattern, reflection, hr, kr, lr, ph, dst2, SQ, G);
    lkrn_size_broadening::Size_Broadening(pattern, reflection, 1, hr, kr, lr, ph, fsz, SQ, G);
    // The breadths below are in 2theta.
    if (uni != 0)
        return;
    // Strain and size widths.
    const float theta = 0.5f * tt;
    const float c = lkrn_math_general::cosd_sp(theta), tn = lkrn_math_general::tand_sp(theta);
    // Only the lowest bit of SPEC_REF is tested. ICOD then leads to two neighbouring phase slots,
    // the first a Gaussian strain term added to U, the second a Lorentzian size term added to Y.
    const bool special = (ra.SPEC_REF(k, q) & 1) != 0;
    const int icod = special ? ra.ICOD(k, q) : 0;
    const float Gsp = special ? phase_table.value(ph, 3 + icod, pattern) : 0.0f;
    const float Lsp = special ? phase_table.value(ph, 4 + icod, pattern) : 0.0f;
    const float U = phase_table.value(ph, Phase_Slot::U, pattern),
                X = phase_table.value(ph, Phase_Slot::X, pattern),
                Y = phase_table.value(ph, Phase_Slot::Y, pattern);
    const float IG = phase_table.value(ph, Phase_Slot::GSize, pattern),
                xi = phase_table.value(ph, Phase_Slot::LorStr, pattern);
    // Strain widths grow with tan(theta), size widths with 1/cos(theta). xi shares out the
    // anisotropic strain: with dst2 = 0.04, xi = 0.25, tn = 1 and the other terms 0, the Gaussian
    // width is 0.75 * 0.2 = 0.15 and the Lorentzian one 0.25 * 0.2 = 0.05.
    const float HGstr = tn * std::sqrt(std::fabs(U + Gsp + (1.0f - xi) * (1.0f - xi) * dst2));
    const float HLstr = tn * (X + xi * std::sqrt(std::fabs(dst2)));
    const float HGsiz = std::sqrt(std::fabs(IG)) / c, HLsiz = (Lsp + fsz + Y) / c;
    float Hstr, etastr, Hsiz, etasiz;
    combine(HGstr, HLstr, Hstr, etastr);
    combine(HGsiz, HLsiz, Hsiz, etasiz);
    // Breadths in reciprocal angstroms.
    const float f = c / t::Lambda[q][0];
    // Both constants already hold pi/180, so these breadths need only f, while the pseudo-Voigt
    // breadths are still in degrees and take Deg too. f follows from s = 2 sin(theta)/lambda,
    // which changes with 2theta by cos(theta)/lambda.
    const float a = Gauss_Breadth * HGo, b = Gauss_Breadth * HGi;
    float betaG = std::sqrt(std::fabs(a * a - b * b)) * f;
    float betaL = Lorentz_Breadth * HLs * f;
    betaVo *= Deg * f;
    beta_tch *= Deg * f;
    float beta;
    // Approximate breadth of the Voigt made of both parts. At kk = 0 the divisor is 1 and beta
    // equals betaG; at kk = 1 it is about 0.423, so beta is about 2.36 betaG. A vanishing betaG
    // cannot be divided by and leaves the Lorentzian alone.
    if (betaG > 1.0e-8f) {
        const float kk = std::fabs(betaL / (1.7724539f * betaG));
        beta = betaG / ((-0.88622695f - 0.234f * std::exp(-2.176f * kk)) * kk +
                        0.5f * std::sqrt(3.14159265f * kk * kk + 4.0f));
    } else {
        beta = betaL;
    }
    // Size and strain rest on these model breadths; the breadths from the measured widths only
    // reach the printed line.
    const float Bstr = Pv_Integral_Breadth(Hstr, etastr) * Deg * f;
    const float Bsiz = Pv_Integral_Breadth(Hsiz, etasiz) * Deg * f;
    // Apparent size and maximum strain.
    float size = 99999.0f, strain = 0.0f;
    // A breadth under 1e-5 would mean a size above 100000 angstroms; the line then shows the
    // preset 99999 and the sums stay as they were.
    if (Bsiz < 1.0e-5f) {
        no_size = 1;
    } else {
        size = 1.0f / Bsiz;
        size_sum += size;
        size_square_sum += static_cast<double>(size) * size;
    }
    if (Bstr < 1.0e-5f) {
        no_strain = 1;
    } else {
        // In units of 1e-4: a breadth of 0.002 at d = 2 gives 20.
        strain = 0.5f * Bstr * d * 10000.0f;
        strain_sum += strain;
        strain_square_sum += static_cast<double>(strain) * strain;
    }
    // The line, breadths x 1000.
    betaG *= 1000.0f;
    betaL *= 1000.0f;
    beta *= 1000.0f;
    betaVo *= 1000.0f;
    beta_tch *= 1000.0f;
    rt::OutList o;
    o.add(s).add(HGo).add(HGi).add(HLo).add(HLi).add(betaG).add(betaL).add(beta).add(betaVo);
    o.add(size).add(strain);
    // The format below is chosen by the same test, three reals for 3f6.2 or three integers for
    // 3i6, so the list and the format must change together.
    if (satellite)
        o.add(hr).add(kr).add(lr);
    else
        o.add(u.h).add(u.k).add(u.l);
    o.add(tt).add(H).add(eta).add(icalc).add(iobs).add(beta_tch);
    rt::write_unit(Mic_Unit,
                   satellite ? "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)"
                             : "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)",
                   o);
}

} // namespace lkrn_resolution_limited
