// Pieces shared by the magnetic routines of the special descriptions: the
// magnetic form factor, the propagation-vector weight and sign, the atom
// filter by Vek, the metric of the interaction vector and its gradient, and
// small complex 3-vector helpers.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>

#include "engine/data_files/scattering_species.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/vec3.h"

namespace lkrn_structure_factors::magnetic_support {

namespace t = lkrn_engine_tables;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using cf = std::complex<float>;
using CVec3 = std::array<cf, 3>;

inline constexpr float Two_Pi = 6.2831855f;
inline constexpr float Deg = 0.017453292f;
inline constexpr double K_Full = 0.26954200863838196;
inline constexpr double K_Half = 0.13477100431919098;

// <j0> of magnetic species q for pattern ipat at ss, or the user table at x_tab.
inline float magnetic_form_factor(int ipat, int q, float ss, float x_tab) {
    if (q < 1)
        return 1.0f;
    const int nsc = t::Nsc(ipat);
    if (nsc < 0 && q <= -nsc) {
        float f = 1.0f;
        lkrn_scattering_species::Form_Factor_Table_Interp(ipat, x_tab, q, f);
        return f;
    }
    const auto &c = t::Form_Factor_Tables(ipat, q).f;
    return c[0] * std::exp(-c[1] * ss) + c[2] * std::exp(-c[3] * ss) + c[4] * std::exp(-c[5] * ss) +
           c[6];
}

// Weight w and sign s of the propagation vector kidx (0 counts as "-k
// equivalent": a fundamental reflection has no entry of its own).
struct K_Signs {
    float w = 1.0f, s = -1.0f;
};

inline int minus_k_equivalent(int iph, int kidx) {
    const auto &mke = t::Minus_K_Equivalent(iph);
    return kidx >= 1 && static_cast<std::size_t>(kidx) <= mke.size()
               ? mke[static_cast<std::size_t>(kidx - 1)]
               : 1;
}

inline K_Signs k_signs(int iph, int kidx) {
    const int nvk = t::Propagation_Vectors(iph).Nvk;
    const int mk = minus_k_equivalent(iph, kidx);
    K_Signs r;
    if (nvk != 0 && (t::Phase_Header(iph).Hel == 1 || mk == 0))
        r.w = 0.5f;
    r.s = kidx <= nvk / 2 ? -1.0f : (mk == 0 ? 1.0f : -1.0f);
    return r;
}

// The atom takes part for vector index kidx (filters of N_t and Vek).
inline bool atom_selected(int iph, int iat, int kidx) {
    if (t::N_t(iat) == 0 || t::N_t(iat) == 2)
        return false;
    const int v = t::Vek(iat);
    if (v > 0)
        return kidx == v;
    if (v < 0) {
        const auto &pv = t::Propagation_Vectors(iph);
        const int partner = pv.Mark == 'Y' ? -v + pv.Nvk / 2 : -v + 1;
        return kidx == -v || kidx == partner;
    }
    return true;
}

// h D as a row vector: h'_i = sum_j D(j, i) h_j.
inline Vec3 row_times(const Vec3 &h, const Mat3i &D) {
    Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = h[0] * static_cast<float>(D(0, i)) + h[1] * static_cast<float>(D(1, i)) +
               h[2] * static_cast<float>(D(2, i));
    return r;
}

inline Vec3 mat_vec(const Mat3 &m, const Vec3 &v) {
    Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = m(i, 0) * v[0] + m(i, 1) * v[1] + m(i, 2) * v[2];
    return r;
}

inline Vec3 mat_vec(const Mat3i &m, const Vec3 &v) {
    Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = static_cast<float>(m(i, 0)) * v[0] + static_cast<float>(m(i, 1)) * v[1] +
               static_cast<float>(m(i, 2)) * v[2];
    return r;
}

inline Mat3 to_real(const Mat3i &m) {
    Mat3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            r(i, k) = static_cast<float>(m(i, k));
    return r;
}

inline Mat3 mat_mul(const Mat3 &a, const Mat3 &b) {
    Mat3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            r(i, k) = a(i, 0) * b(0, k) + a(i, 1) * b(1, k) + a(i, 2) * b(2, k);
    return r;
}

using lkrn_vec3::dot;

// The operator columns of the lane loops: h R_o and h t_o for operators
// 0..ns-1 (the first the identity), zeros up to the padded count n4.
template <class Ops, std::size_t N>
void operator_columns(const Vec3 &h, const Ops &ops, int ns, int n4,
                      std::array<std::array<float, N>, 3> &hc, std::array<float, N> &tau) {
    for (int o = 0; o < n4; ++o) {
        const auto oo = static_cast<std::size_t>(o);
        Vec3 ho{};
        float t_o = 0.0f;
        if (o == 0) {
            ho = h;
        } else if (o < ns) {
            ho = row_times(h, ops[oo].Rot);
            t_o = dot(h, ops[oo].Tr);
        }
        for (std::size_t m = 0; m < 3; ++m)
            hc[m][oo] = ho[m];
        tau[oo] = t_o;
    }
}

// Components along the cell axes (in units of the moment) of a Cartesian vector.
inline Vec3 to_cell_axes(const lkrn_crystal_metrics::Cell_Type &cell, const Vec3 &m) {
    const Vec3 f = mat_vec(cell.Orth_Cr_cel, m);
    return {f[0] * cell.cell[0], f[1] * cell.cell[1], f[2] * cell.cell[2]};
}

// The metric of the interaction vector of the phase in pattern ipat, from h.
struct Interaction_Metric {
    float ca = 1, cb = 1, cg = 1, ss = 1;
    Vec3 g{};

    Interaction_Metric(const std::array<float, 6> &cell, const Vec3 &h, float s)
        : ca(std::cos(cell[3] * Deg)), cb(std::cos(cell[4] * Deg)), cg(std::cos(cell[5] * Deg)),
          ss(s), g{h[0] / cell[0], h[1] / cell[1], h[2] / cell[2]} {}

    float norm2(const Vec3 &v) const {
        return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 2.0f * v[0] * v[1] * cg +
               2.0f * v[0] * v[2] * cb + 2.0f * v[1] * v[2] * ca;
    }
    // |v|^2 - (v along the scattering vector)^2.
    float perp2(const Vec3 &v) const {
        const float q = dot(g, v);
        return norm2(v) - 0.25f * q * q / ss;
    }
    Vec3 grad(const Vec3 &v) const {
        const float q = dot(g, v) * 0.25f / ss;
        return Vec3{2.0f * ((v[0] + v[1] * cg + v[2] * cb) - g[0] * q),
                    2.0f * ((v[1] + v[0] * cg + v[2] * ca) - g[1] * q),
                    2.0f * ((v[2] + v[0] * cb + v[1] * ca) - g[2] * q)};
    }
};

inline Vec3 re(const CVec3 &v) {
    return {v[0].real(), v[1].real(), v[2].real()};
}
inline Vec3 im(const CVec3 &v) {
    return {v[0].imag(), v[1].imag(), v[2].imag()};
}

// The derivative condition of the atom routines.
inline bool derivatives_wanted(int iph) {
    return lkrn_run_globals::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2 &&
           !t::No_Refined_Atom_Params(iph);
}

inline void add_deriv(int np, float d) {
    if (np > 0)
        lkrn_work_arrays::Work_Arrays.DERIV(static_cast<std::size_t>(np - 1)) += d;
}

// Refined MagPh (or another phase slot) reduced to its fractional part.
inline void reduce_phase_slot(int iat, int slot) {
    auto &at = t::Atom_Param_Table;
    if (at.param_number(iat, slot) != 0) {
        float &v = at.value(iat, slot);
        v = v - std::trunc(v);
    }
}

} // namespace lkrn_structure_factors::magnetic_support
