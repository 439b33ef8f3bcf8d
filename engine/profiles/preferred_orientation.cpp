/*
 * Corrects the intensity of one reflection for preferred orientation and thermal motion, and in
 * addition for microabsorption and the component weight (CW) or for absorption and extinction
 * (TOF). Each of the three entry points takes PO and its derivatives from orientation(), forms the
 * product C, stores it in CORR and multiplies factor by it. When derivatives are wanted,
 * orientation_derivatives() scales DERIV by C and adds entries for parameters that sit in C
 * itself. DERIV must therefore hold the derivatives of the incoming factor at the time of the
 * call.
 */
#include "engine/profiles/preferred_orientation.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/intensity_corrections.h"

namespace lkrn_preferred_orientation {

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace ic = lkrn_intensity_corrections;

constexpr int Max_Axes = 5;
constexpr float Two_Pi = 6.2831853f;

using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = et::Phase_Param_Table;
const auto &pattern_table = et::Pattern_Globals;

// Sum over i <= j of Q_ij (u_i v_j + u_j v_i) / 2: the scalar product of two
// reciprocal vectors in the phase's metric.
float metric_dot(const lkrn_vec3::Mat3 &Q, const float *u, const float *v) {
    // With u = v the sum is Q(0,0) u0^2 + Q(0,1) u0 u1 + ..., so an off-diagonal element of Q has
    // to hold the whole coefficient of its mixed product, not half of it.
    float d = 0.0f;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i; j < 3; ++j)
            d += Q(i, j) * (u[i] * v[j] + u[j] * v[i]) / 2.0f;
    return d;
}

// One March-Dollase term w^(-3/2) and its derivative by G, added to t and dt.
void march_dollase(float g, float c2, float &t, float &dt) {
    // c2 is the squared cosine between reflection and axis; fabs absorbs a c2 that rounding has
    // pushed just above 1. G = 1 gives w = 1 and a term of 1 at any angle, while G = 0.5 with c2 =
    // 1 gives w = 0.25 and a term of 8. G has to be above 0.
    const float s = std::fabs(1.0f - c2);
    const float w = g * g * c2 + s / g;
    const float r = 1.0f / std::sqrt(w);
    const float r3 = r * r * r;
    t += r3;
    dt += -1.5f * r3 * r * r * (2.0f * g * c2 - s / (g * g));
}

// What one member's models give: PO and its derivatives by G1, G2 and, for
// the multi-axis models, by each axis's March-Dollase parameter and fraction.
struct Orientation {
    // The defaults are the neutral answer, no correction and no slopes, which orientation()
    // returns when no model acts. axes stays 0 for the single-axis models.
    float PO = 1.0f, dG1 = 0.0f, dG2 = 0.0f;
    int axes = 0;
    std::array<float, Max_Axes> dA{}, dB{};
};

// The axes of pattern q, phase ph: their directions, the metric norms.
struct Axis_Set {
    int n = 0;
    std::array<const float *, Max_Axes> P{};
    std::array<float, Max_Axes> PP{};
};

Axis_Set axes_of(int q, int ph, int n, const lkrn_vec3::Mat3 &Q) {
    Axis_Set a;
    // Clamped to 1..Max_Axes because the arrays hold that many; callers read a.n back instead of
    // their own count.
    a.n = n < 1 ? 1 : (n > Max_Axes ? Max_Axes : n);
    const auto &dirs = et::PO_Directions(ph, q);
    for (int i = 0; i < a.n; ++i) {
        a.P[static_cast<std::size_t>(i)] = dirs[static_cast<std::size_t>(i)].data();
        // The norm in the same metric as the scalar product, so that c^2 is a
        // squared cosine whatever cell the cycle has reached.
        a.PP[static_cast<std::size_t>(i)] =
            metric_dot(Q, a.P[static_cast<std::size_t>(i)], a.P[static_cast<std::size_t>(i)]);
    }
    return a;
}

// Number of equivalent reflections the averages run over.
int equivalent_count(int ph) {
    // With the reduced flag set the listed operators are counted once; otherwise they are
    // multiplied by Centre_Kind, and a Centre_Kind of 0 counts as 2. For example, 8 operators with
    // Centre_Kind 0 give 16.
    const auto &G = et::Phase_Symmetry(ph).Space_Group;
    int m;
    if (et::Reduced_Ops_Flag(ph)) {
        m = G.Num_Reduced_Ops;
    } else {
        m = G.Centre_Kind * G.Num_Reduced_Ops;
        if (m == 0)
            m = 2 * G.Num_Reduced_Ops;
    }
    // equivalent() indexes SymOp with each number below m, so m must not exceed the list. If the
    // list is empty the result is 0, and the means then use h alone.
    const int listed = static_cast<int>(G.SymOp.size());
    if (m > listed)
        m = listed;
    return m;
}

// Equivalent op of h: the row vector h times the rotation, so that h' is a
// reciprocal vector of the same length in every crystal system.
void equivalent(int ph, int op, const float *h, float *hp) {
    const auto &R = et::Phase_Symmetry(ph).Space_Group.SymOp[static_cast<std::size_t>(op)].Rot;
    for (std::size_t j = 0; j < 3; ++j)
        hp[j] = h[0] * static_cast<float>(R(0, j)) + h[1] * static_cast<float>(R(1, j)) +
                h[2] * static_cast<float>(R(2, j));
}

// Model 0: the exponential of the angle with axis 1.
void exponential(const float *h, const Axis_Set &ax, const lkrn_vec3::Mat3 &Q, float SQ, float g1,
                 float g2, float limit, Orientation &o) {
    const float dot = metric_dot(Q, h, ax.P[0]);
    const float c2 = dot * dot / (SQ * ax.PP[0]);
    float a2;
    // The angle comes from tan^2 = (1 - c2) / c2, which has no finite value at a right angle;
    // there a2 is set to (pi/2)^2. With c2 = 0.25 the tangent is 1.732, the angle 1.0472 and a2
    // about 1.097.
    if (std::fabs(c2) < limit) {
        a2 = 2.4674013f;
    } else {
        const float at = std::atan(std::sqrt(std::fabs((1.0f - c2) / c2)));
        a2 = at * at;
    }
    const float E = std::exp(g1 * a2);
    // g2 is the share that stays at 1 whatever the angle. On the axis itself a2 = 0 and E = 1, so
    // PO is 1 for any g1.
    o.PO = g2 + (1.0f - g2) * E;
    o.dG1 = a2 * (1.0f - g2) * E;
    o.dG2 = 1.0f - E;
}

// The March-Dollase means of every axis over m equivalents (m 0: h alone), or
// with N > 0 also over N azimuths with the value t.
void march_dollase_means(int ph, int m, const float *h, const Axis_Set &ax,
                         const lkrn_vec3::Mat3 &Q, float SQ, const float *G, int N, float t,
                         std::array<float, Max_Axes> &M, std::array<float, Max_Axes> &dM) {
    M.fill(0.0f);
    dM.fill(0.0f);
    const int count = m > 0 ? m : 1;
    // t2 and u2 add up to 1 for t between -1 and 1. With t = 1 the azimuth term vanishes and the
    // mean equals the plain one; the smaller t is, the more the component across the axis counts.
    const float t2 = t * t, u2 = std::fabs(1.0f - t * t);
    for (int op = 0; op < count; ++op) {
        float hp[3] = {h[0], h[1], h[2]};
        if (m > 0)
            equivalent(ph, op, h, hp);
        for (int i = 0; i < ax.n; ++i) {
            const std::size_t a = static_cast<std::size_t>(i);
            const float dot = metric_dot(Q, hp, ax.P[a]);
            const float c2 = dot * dot / (SQ * ax.PP[a]);
            if (N <= 0) {
                march_dollase(G[a], c2, M[a], dM[a]);
            } else {
                const float s2 = std::fabs(1.0f - c2);
                for (int k = 1; k <= N; ++k) {
                    const float c =
                        std::cos(Two_Pi * static_cast<float>(k) / static_cast<float>(N));
                    march_dollase(G[a], c2 * t2 + s2 * u2 * c * c, M[a], dM[a]);
                }
            }
        }
    }
    // M and dM were sums over equivalents and azimuths, so 8 equivalents with 20 steps are divided
    // by 160.
    const float div = static_cast<float>(count) * static_cast<float>(N > 0 ? N : 1);
    for (int i = 0; i < ax.n; ++i) {
        M[static_cast<std::size_t>(i)] /= div;
        dM[static_cast<std::size_t>(i)] /= div;
    }
}

// Models 2 and 3: the fractions of the axes, the last one the remainder.
void several_axes(int q, int ph, int m, const float *h, const lkrn_vec3::Mat3 &Q, float SQ, int N,
                  float t, Orientation &o) {
    const auto &pp = et::Phase_Pattern(ph, q);
    // No axis, no preferred orientation: before, the model took the unread slots of axis 1
    // and gave every reflection a correction of 0 or NaN.
    if (pp.naxes < 1)
        return;
    const Axis_Set ax = axes_of(q, ph, pp.naxes, Q);
    std::array<float, Max_Axes> A{}, B{}, M{}, dM{};
    // rest is what the other axes leave over: with three axes at 0.5 and 0.3 the last gets 0.2.
    // The fraction slot of the last axis is not read. Parameter and fraction slots alternate,
    // hence the stride of 2.
    float rest = 1.0f;
    for (int i = 1; i <= ax.n; ++i) {
        A[static_cast<std::size_t>(i - 1)] =
            phase_table.value(ph, Phase_Slot::PO_MDol_1 + 2 * (i - 1), q);
        if (i < ax.n) {
            B[static_cast<std::size_t>(i - 1)] =
                phase_table.value(ph, Phase_Slot::PO_Frac_1 + 2 * (i - 1), q);
            rest -= B[static_cast<std::size_t>(i - 1)];
        }
    }
    B[static_cast<std::size_t>(ax.n - 1)] = rest;
    march_dollase_means(ph, m, h, ax, Q, SQ, A.data(), N, t, M, dM);
    // PO starts at 1 in Orientation and must be cleared before the weighted sum.
    o.PO = 0.0f;
    o.axes = ax.n;
    const float Mn = M[static_cast<std::size_t>(ax.n - 1)];
    for (std::size_t i = 0; i < static_cast<std::size_t>(ax.n); ++i) {
        o.PO += B[i] * M[i];
        o.dA[i] = B[i] * dM[i];
        // Raising one fraction lowers the last by the same amount, so its derivative is the
        // difference of the two means. The last fraction is not free and gets 0.
        o.dB[i] = static_cast<int>(i) < ax.n - 1 ? M[i] - Mn : 0.0f;
    }
}

enum class Member { CW, TOF, EDS };

// Steps 1 to 3 of every member; a model the member lacks stops the run.
Orientation orientation(Member who, int q, int ph, float SQ, const float *h,
                        const lkrn_vec3::Mat3 &Q, float t) {
    Orientation o;
    const int nor = et::Nor(q);
    const float g1 = phase_table.value(ph, Phase_Slot::Or1, q),
                g2 = phase_table.value(ph, Phase_Slot::Or2, q);
    const bool fixed = phase_table.number(ph, Phase_Slot::Or1, q) == 0 &&
                       phase_table.number(ph, Phase_Slot::Or2, q) == 0;
    // Zero parameters mean no correction, which also keeps a zero G out of the division in
    // march_dollase. Refined parameters are excluded because their slopes are needed even at the
    // value 0. Models 2 and 3 keep their parameters in other slots, so zeros here say nothing
    // about them, except for EDS, which lacks those models.
    if (std::fabs(g1) < 1e-7f && std::fabs(g2) < 1e-7f && fixed && (who == Member::EDS || nor < 2))
        return o;
    const float limit = who == Member::EDS ? 1e-7f : 1e-8f;
    if (nor == 0) {
        exponential(h, axes_of(q, ph, 1, Q), Q, SQ, g1, g2, limit, o);
    } else if (nor == 1) {
        std::array<float, Max_Axes> M{}, dM{};
        const float G[1] = {g1};
        // EDS passes 0 equivalents and so takes the term of h itself; the others average over the
        // symmetry equivalents.
        march_dollase_means(ph, who == Member::EDS ? 0 : equivalent_count(ph), h,
                            axes_of(q, ph, 1, Q), Q, SQ, G, 0, t, M, dM);
        o.PO = g2 + (1.0f - g2) * M[0];
        o.dG1 = (1.0f - g2) * dM[0];
        o.dG2 = 1.0f - M[0];
    } else if (nor == 2 && who != Member::EDS) {
        several_axes(q, ph, equivalent_count(ph), h, Q, SQ, 0, t, o);
    } else if (nor == 3 && who == Member::CW) {
        // With N at 0 or below, march_dollase_means skips the azimuths and model 3 gives the same
        // result as model 2.
        const int N = et::Phase_Pattern(ph, q).N_Int_steps;
        several_axes(q, ph, equivalent_count(ph), h, Q, SQ, N, t, o);
    } else if (nor == 2 && who == Member::EDS) {
        lkrn_front_end::Stop_Warning(" P.Orient. Model not available ", 1);
    } else if (nor == 3 && who == Member::TOF) {
        lkrn_front_end::Stop_Warning(" Illegal value of NORI for TOF ", 1);
    } else {
        lkrn_front_end::Stop_Warning(" Illegal value of NORI  ", 1);
    }
    return o;
}

// Mirrors the branches of orientation(); a model added to one has to be added to the other.
bool model_of_member(Member who, int nor) {
    switch (who) {
    case Member::CW:
        return nor >= 0 && nor <= 3;
    case Member::TOF:
        return nor >= 0 && nor <= 2;
    default:
        return nor == 0 || nor == 1;
    }
}

void add_entry(int n, float m, float v) {
    // Parameter numbers count from 1 and 0 marks a fixed one, hence the n - 1 and the range test.
    // Entries are added rather than assigned because several slots may carry the same number, each
    // with its own multiplier m.
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    if (n > 0 && n <= npar)
        wa::Work_Arrays.DERIV.data()[n - 1] += m * v;
}
void add_slot(int ph, int s, int q, float v) {
    add_entry(phase_table.number(ph, s, q), phase_table.multiplier(ph, s, q), v);
}
void add_global(int q, int s, float v) {
    add_entry(pattern_table.number(q, s), pattern_table.multiplier(q, s), v);
}

// DERIV times C, then the entries of Bov and of the orientation parameters.
void orientation_derivatives(Member who, int q, int ph, float s2, float C, float F,
                             const Orientation &o) {
    // Tested again because orientation() returns early for EDS when both parameters are zero and
    // fixed, before it looks at the model.
    if (!model_of_member(who, et::Nor(q)))
        lkrn_front_end::Stop_Warning(" P.Orient. Model not available ", 1);
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    float *D = wa::Work_Arrays.DERIV.data();
    // Product rule: the incoming derivatives are scaled by C first. Entries added below already
    // contain the full factor F and would be multiplied twice if this loop came later.
    for (int n = 0; n < npar; ++n)
        D[n] *= C;
    add_slot(ph, Phase_Slot::Bover, q, -2.0f * s2 * F);
    // The entries below divide by PO, since F is proportional to it and dF = F dPO / PO.
    if (o.PO == 0.0f)
        return;
    add_slot(ph, Phase_Slot::Or1, q, F * o.dG1 / o.PO);
    add_slot(ph, Phase_Slot::Or2, q, F * o.dG2 / o.PO);
    for (int i = 1; i <= o.axes; ++i) {
        add_slot(ph, Phase_Slot::PO_MDol_1 + 2 * (i - 1), q,
                 F * o.dA[static_cast<std::size_t>(i - 1)] / o.PO);
        add_slot(ph, Phase_Slot::PO_Frac_1 + 2 * (i - 1), q,
                 F * o.dB[static_cast<std::size_t>(i - 1)] / o.PO);
    }
}

bool wants_derivatives(int derivative) {
    return lkrn_run_globals::Refined_Parameter_Count > 0 && derivative != 0;
}

} // namespace

void Pref_Orient_CW(int pattern, int component, int k, int ph, float SQ, float s2, const float h[3],
                    const lkrn_vec3::Mat3 &Q, float t, float &factor, int derivative) {
    const int q = pattern;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    const Orientation o = orientation(Member::CW, q, ph, SQ, h, Q, t);
    // The factor 2 makes this the thermal factor of an intensity, not of an amplitude: a value of
    // 1 with s2 = 0.25 gives exp(-0.5) = 0.607.
    float C = std::exp(-2.0f * phase_table.value(ph, Phase_Slot::Bover, q) * s2);
    const int ilo = et::Ilo(q), job = et::Job(q);
    const bool micro = (et::MORE(q) == 1 || et::MORE(q) == 3) &&
                       (ilo == 0 || ilo == 3 || ilo == -1 || ilo == -2) && (job == 0 || job == 2);
    // Without microabsorption SR stays 1 and leaves C unchanged.
    float SR = 1.0f, dP0 = 0.0f, dCp = 0.0f, dTau = 0.0f;
    if (micro)
        ic::Microabsorption(pattern_table.value(q, Pattern_Slot::P0_Mabs),
                            pattern_table.value(q, Pattern_Slot::Cp_Mabs),
                            pattern_table.value(q, Pattern_Slot::Tau_Mabs), t, SR, dP0, dCp, dTau);
    const float w = component == 2 ? et::Lambda_Weight(q)[1] : 1.0f;
    C *= o.PO * SR * w;
    // CORR receives the correction alone, without the value factor came in with.
    wa::Reflection_Arrays.CORR(static_cast<std::size_t>(k - 1), qq) = C;
    factor *= C;
    if (!wants_derivatives(derivative))
        return;
    orientation_derivatives(Member::CW, q, ph, s2, C, factor, o);
    // dP0, dCp and dTau are plain derivatives of SR, so each is divided by SR to become relative
    // before it meets the full factor.
    if (micro && SR != 0.0f) {
        add_global(q, Pattern_Slot::P0_Mabs, dP0 * factor / SR);
        add_global(q, Pattern_Slot::Cp_Mabs, dCp * factor / SR);
        add_global(q, Pattern_Slot::Tau_Mabs, dTau * factor / SR);
    }
    // The weight of component 1 is fixed at 1: no entry.
    if (component == 2 && w != 0.0f)
        add_global(q, Pattern_Slot::Lambda_Rat, factor / w);
}

void Pref_Orient_TOF(int pattern, int k, int ph, float SQ, float s2, const float h[3],
                     const lkrn_vec3::Mat3 &Q, float &factor, int derivative) {
    const int q = pattern;
    const std::size_t qq = static_cast<std::size_t>(q - 1), kk = static_cast<std::size_t>(k - 1);
    const Orientation o = orientation(Member::TOF, q, ph, SQ, h, Q, 0.0f);
    const auto &ra = wa::Reflection_Arrays;
    // The slot enters as a plain multiplier of REFS column 3; no sine is taken of it here.
    const float sb = pattern_table.value(q, Pattern_Slot::TOF_2Theta);
    const float lambda = ra.REFS(kk, 3, qq) * sb;
    float A = 1.0f, rho1 = 0.0f, rho2 = 0.0f;
    ic::Tof_Absorption(q, et::Iabscor(q), phase_table.value(ph, Phase_Slot::Shp1, q),
                       phase_table.value(ph, Phase_Slot::Shp2, q), lambda, A, rho1, rho2);
    // The longest wavelength of the first phase met is where the factor stands highest.
    if (auto &f = ic::First_Absorption_Fault;
        A > 1.0f && et::Iabscor(q) == 2 && phase_table.value(ph, Phase_Slot::Shp1, q) > 0.0f &&
        (f.pattern == 0 || (f.pattern == q && f.phase == ph && lambda > f.lambda)))
        f = {q, ph, phase_table.value(ph, Phase_Slot::Shp1, q), lambda, A};
    // Without a positive coefficient E stays 1 and rhoE 0, so the Eta entry below adds nothing.
    float E = 1.0f, rhoE = 0.0f;
    const float extinc = phase_table.value(ph, Phase_Slot::Eta, q);
    if (extinc > 0.0f) {
        const float V = et::Phase_Cell_Volume(ph)[qq][0];
        const float lv = lambda / V;
        // The second argument is FF times (lambda / V)^2, so FF of this reflection must be filled
        // in before the call.
        ic::Tof_Extinction(extinc, ra.FF(kk, qq) * lv * lv, sb * sb / 4.0f, E, rhoE);
    }
    const float C =
        std::exp(-2.0f * phase_table.value(ph, Phase_Slot::Bover, q) * s2) * o.PO * A * E;
    wa::Reflection_Arrays.CORR(kk, qq) = C;
    factor *= C;
    if (!wants_derivatives(derivative))
        return;
    orientation_derivatives(Member::TOF, q, ph, s2, C, factor, o);
    // The rho values are used as relative derivatives: they multiply the finished factor directly,
    // with no division by A or E as SR needs in the CW routine.
    add_slot(ph, Phase_Slot::Shp1, q, rho1 * factor);
    add_slot(ph, Phase_Slot::Shp2, q, rho2 * factor);
    add_slot(ph, Phase_Slot::Eta, q, rhoE * factor);
}

void Pref_Orient_EDS(int pattern, int k, int ph, float SQ, float s2, const float h[3],
                     const lkrn_vec3::Mat3 &Q, float &factor, int derivative) {
    const int q = pattern;
    // The 0 for t has no effect, because EDS does not reach the azimuth model that uses it.
    const Orientation o = orientation(Member::EDS, q, ph, SQ, h, Q, 0.0f);
    const float C = std::exp(-2.0f * phase_table.value(ph, Phase_Slot::Bover, q) * s2) * o.PO;
    wa::Reflection_Arrays.CORR(static_cast<std::size_t>(k - 1), static_cast<std::size_t>(q - 1)) =
        C;
    factor *= C;
    if (!wants_derivatives(derivative))
        return;
    orientation_derivatives(Member::EDS, q, ph, s2, C, factor, o);
}

} // namespace lkrn_preferred_orientation
