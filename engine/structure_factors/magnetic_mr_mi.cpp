// Magnetic_Sf_Mr_Mi: the Fourier component Mr u + i Mi v of every atom, u and
// v the unit vectors of the plane with normal (Theta, Phi) turned by Chi,
// summed over the listed operators with the magnetic matrices of the atom's
// set. The derivatives are formed from the derivatives of the per-atom sums,
// of the weight and of the moment, so that every slot follows the value (also
// for centric sums, at Occ or Mr 0, and with a domain translation).
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/magnetic_support.h"
#include "engine/structure_factors/sf_vector_math.h"
#include "engine/structure_factors/special_structure_factors.h"

namespace lkrn_structure_factors {
namespace {

namespace msup = magnetic_support;
namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

// Computes one reflection's magnetic vector, its intensity and, when wanted, the parameter
// derivatives. Magnetic_Sf_Mr_Mi first makes sure fill_cache has put the moment vectors of the
// phase in moment_cache, then loads the operator columns and matrices for the current indices into
// scratch. A first loop over atoms leaves cosine and sine matrix sums in atom_sums and adds them
// into U and V. A second loop turns the same sums into derivatives; it has to come after the first
// because the gradients need the finished totals. All three buffers are static and overwritten in
// place, so calls must not overlap.
constexpr int Max_Ops = t::Max_Phase_Operators;

// Per atom, components along the cell axes: R, I, the unit vectors u, v and
// the derivatives (per degree) of R and I by Chi, Phi and Theta.
struct Plane_Moment {
    Vec3 R{}, I{}, u{}, v{};
    std::array<Vec3, 3> dR{}, dI{};
};

// Indexed by the global atom number less one, so entries of several phases can stand side by side.
// The sums in atom_sums are indexed by the atom's place in the phase instead and hold for one
// call.
std::array<Plane_Moment, t::Max_Atoms> &moment_cache() {
    static std::array<Plane_Moment, t::Max_Atoms> m;
    return m;
}

// Depends on the atom parameters and the cell but not on the indices, so one run serves many
// reflections. Atoms count from 1 across phases: with iat0 = 5 the first atom handled is 6, cached
// at index 5.
void fill_cache(int iph, int nat, int iat0) {
    const auto &cell = t::Phase_Cell_Type(iph);
    auto &at = t::Atom_Param_Table;
    auto &cache = moment_cache();
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        msup::reduce_phase_slot(iat, 12);
        const float mr = at.value(iat, Atom_Slot::Mr), mi = at.value(iat, Atom_Slot::Mi);
        const float chi = at.value(iat, Atom_Slot::HChi) * msup::Deg,
                    phi = at.value(iat, Atom_Slot::HPhi) * msup::Deg,
                    theta = at.value(iat, Atom_Slot::HThet) * msup::Deg;
        const float sx = std::sin(chi), cx = std::cos(chi), sp = std::sin(phi), cp = std::cos(phi),
                    st = std::sin(theta), ct = std::cos(theta);
        // With e1 = (ct cp, ct sp, -st) and e2 = (-sp, cp, 0), u is cx e1 + sx e2 and v is -sx e1
        // + cx e2, so the pair stays orthonormal at every angle. All three angles at 0 give u =
        // (1, 0, 0) and v = (0, 1, 0).
        const Vec3 u{cx * ct * cp - sx * sp, cx * ct * sp + sx * cp, -cx * st};
        const Vec3 v{-sx * ct * cp - cx * sp, -sx * ct * sp + cx * cp, sx * st};
        auto cart = [&](float f, const Vec3 &a) {
            return msup::to_cell_axes(cell, Vec3{f * a[0], f * a[1], f * a[2]});
        };
        Plane_Moment &m = cache[static_cast<std::size_t>(iat - 1)];
        m.u = msup::to_cell_axes(cell, u);
        m.v = msup::to_cell_axes(cell, v);
        m.R = cart(mr, u);
        m.I = cart(mi, v);
        const float d = msup::Deg;
        // A turn by Chi carries u into v and v into -u, hence the swapped vectors and the minus
        // sign. Deg makes the result per degree.
        m.dR[0] = cart(mr * d, v);
        m.dI[0] = cart(-mi * d, u);
        // Phi turns about the Cartesian z axis, so a vector a changes by (-a[1], a[0], 0). At
        // Theta 0 this equals the Chi derivative, since the two angles then act as one.
        m.dR[1] = cart(mr * d, Vec3{-u[1], u[0], 0.0f});
        m.dI[1] = cart(mi * d, Vec3{-v[1], v[0], 0.0f});
        // Theta enters through e1 alone, whose derivative is (-st cp, -st sp, -ct); u takes it
        // times cx and v times -sx.
        m.dR[2] = cart(mr * d, Vec3{-cx * st * cp, -cx * st * sp, -cx * ct});
        m.dI[2] = cart(mi * d, Vec3{sx * st * cp, sx * st * sp, sx * ct});
    }
}

struct Scratch {
    // Stored by component first, so that one vector load takes neighbouring operators. Loads and
    // stores run to the operator count rounded up to whole vectors, which requires Max_Ops to be a
    // multiple of the lane count.
    std::array<std::array<float, Max_Ops>, 3> hc{};
    std::array<float, Max_Ops> tau{}, C{}, S{};
    std::array<std::array<Mat3, Max_Ops>, t::Max_Magnetic_Sets> Q{};
};

Scratch &scratch() {
    static Scratch w;
    return w;
}

// Per-atom sums: A0 = sum Q C, B0 = sum Q S, and the same weighted by h_o,k.
struct Atom_Sums {
    // Set anew for each atom of a call. Where it is false the other members still hold values of
    // an earlier call, so the derivative loop must test it first.
    bool used = false;
    float p = 0, p_unit = 0;
    Mat3 C0{}, S0{};
    std::array<Mat3, 3> Ck{}, Sk{};
};

std::array<Atom_Sums, t::Max_Atoms> &atom_sums() {
    static std::array<Atom_Sums, t::Max_Atoms> a;
    return a;
}

Mat3 scaled(float f, const Mat3 &m) {
    Mat3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            r(i, k) = f * m(i, k);
    return r;
}

Vec3 add(const Vec3 &a, const Vec3 &b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vec3 times(float f, const Vec3 &a) {
    return {f * a[0], f * a[1], f * a[2]};
}

} // namespace

void Magnetic_Sf_Mr_Mi(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                       const Vec3 &hr, float ss, float &F2, const Magnetic_Options &opt) {
    using detail::load;
    using detail::splat;
    using detail::vf;
    Scratch &w = scratch();
    auto &sums = atom_sums();
    const auto ph = static_cast<std::size_t>(iph - 1);
    const auto ps = static_cast<std::size_t>(ipat - 1);
    auto &at = t::Atom_Param_Table;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(iref - 1);

    // 1.-4. Domain, centric flag, signs, cell.
    const char mark = opt.domain && opt.mark ? *opt.mark : 'N';
    // Mark T turns the indices by the domain; with any other mark the indices stay and the moment
    // matrices are turned further down. The rotation must enter by one of these ways, not both.
    const Vec3 h = opt.domain && mark == 'T' ? msup::row_times(hr, *opt.domain) : hr;
    const int jbt = t::Phase_Header[ph].Jbt;
    const bool type10 = std::abs(jbt) == 10 || std::abs(jbt) == 15;
    int c = ICENT;
    // The listed operators take entries 0 to NSYM - 1, so index NSYM is the entry just after them.
    // The range test stands first to keep that read inside the table.
    if (type10 && NSYM >= 0 && NSYM < Max_Ops &&
        t::Time_Reversal_Symbols[ph][static_cast<std::size_t>(NSYM)] == -1)
        c = 1;
    const int kidx = opt.k_index ? *opt.k_index : ra.IHKL(ri, ps);
    const float s = msup::k_signs(iph, kidx).s;
    const float sigma = opt.chirality ? -s : s;
    const msup::Interaction_Metric metric(t::Phase_Cell[ph][ps], h, ss);
    const float x_tab = t::Nsc[ps] < 0 ? 2000.0f * std::sqrt(ss) : 0.0f;
    // Moment cache.
    int &ready = t::Phase_Preparation_Marks[t::Mark_Magnetic_Moments][ph];
    // A changed modulus or angle takes effect only after this mark is back at 0; until then the
    // cached vectors are used as they are.
    if (ready == 0) {
        fill_cache(iph, nat, iat0);
        ready = 1;
    }
    const bool deriv = msup::derivatives_wanted(iph);

    // Operators and magnetic matrices.
    const auto &ops = t::Phase_Symmetry[ph].Space_Group.SymOp;
    const int NS = std::clamp(NSYM, 0, std::min(Max_Ops, static_cast<int>(ops.size())));
    // Rounds up to whole vectors: with 4 lanes, NS = 6 gives 8. The matrix sums further down stop
    // at NS, so the padded lanes do not enter them.
    const int NS4 = (NS + detail::Lanes - 1) / detail::Lanes * detail::Lanes;
    const int nsets = std::clamp(t::Phase_Symmetry[ph].MagMat, 0, t::Max_Magnetic_Sets);
    const auto &rot_table = lkrn_crystallographic_symmetry::Rot_Table;
    const bool rotate_moments = opt.domain && mark != 'T';
    const Mat3 Dr = opt.domain ? msup::to_real(*opt.domain) : Mat3{};
    msup::operator_columns(h, ops, NS, NS4, w.hc, w.tau);
    for (int o = 0; o < NS; ++o) {
        const auto oo = static_cast<std::size_t>(o);
        for (int set = 0; set < nsets; ++set) {
            // The code is a signed number counted from 1: -3 takes rot_table[2] and negates it.
            // The clamp makes a code of 0 read entry 0 instead of index -1.
            const int code = t::Magnetic_Matrices[ph].code[static_cast<std::size_t>(set)][oo];
            const int ac = std::clamp(std::abs(code), 1, 36);
            Mat3 q = scaled(code < 0 ? -1.0f : 1.0f,
                            msup::to_real(rot_table[static_cast<std::size_t>(ac - 1)]));
            // Multiplying on the right lets the domain act on the moment before the operator's
            // matrix does.
            if (rotate_moments)
                q = msup::mat_mul(q, Dr);
            w.Q[static_cast<std::size_t>(set)][oo] = q;
        }
    }

    // Atoms.
    const double K = type10 && c == 2 ? msup::K_Half : msup::K_Full;
    // With c = 2 each operator stands for itself and its inverse: the cosines double and the sines
    // cancel, so A = 2 C0 and B = 0. With c = 1, A = C0 and B = S0.
    const float fc = static_cast<float>(c);
    const auto &cache = moment_cache();
    Vec3 U{}, V{};
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const auto ia = static_cast<std::size_t>(iat - 1);
        Atom_Sums &as = sums[static_cast<std::size_t>(j)];
        as.used = false;
        if (!msup::atom_selected(iph, iat, kidx))
            continue;
        as.used = true;
        Vec3 x{at.value(iat, Atom_Slot::X), at.value(iat, Atom_Slot::Y),
               at.value(iat, Atom_Slot::Z)};
        // The atom moves only when both a domain and a translation are given. Dm repeats this
        // condition for the derivatives, and the two must agree.
        if (opt.domain && opt.translation)
            x = add(msup::mat_vec(*opt.domain, x), *opt.translation);
        const int set = std::clamp(t::Mag[ia], 1, std::max(nsets, 1));
        const auto si = static_cast<std::size_t>(set - 1);
        std::array<float, 6> b{};
        bool aniso = false;
        for (std::size_t k = 0; k < 6; ++k) {
            b[k] = at.value(iat, Atom_Slot::Beta11 + static_cast<int>(k));
            aniso = aniso || b[k] != 0.0f;
        }
        {
            const float *phs = t::Magnetic_Matrices[ph].phase[si].data();
            const vf x0 = splat(x[0]), x1 = splat(x[1]), x2 = splat(x[2]), vs = splat(s),
                     vm = splat(at.value(iat, Atom_Slot::Mphas));
            for (int o = 0; o < NS4; o += detail::Lanes) {
                const auto oo = static_cast<std::size_t>(o);
                const vf h1 = load(&w.hc[0][oo]), h2 = load(&w.hc[1][oo]), h3 = load(&w.hc[2][oo]);
                // The phase is in turns, not radians: h'.x = 0.25 with the other terms 0 gives C =
                // 0 and S = 1. Mphas is multiplied by s here, so its derivative carries s as well.
                const vf u = (vs * (load(phs + oo) + vm) + load(&w.tau[oo])) +
                             ((h1 * x0 + h2 * x1) + h3 * x2);
                vf Sv, Cv;
                detail::sincos_turns(u, Sv, Cv);
                // With all six betas 0 the factor T would be 1, so the exponential can be skipped.
                // The mixed terms count twice, as in a symmetric quadratic form.
                if (aniso) {
                    const vf arg = splat(b[0]) * h1 * h1 + splat(b[1]) * h2 * h2 +
                                   splat(b[2]) * h3 * h3 + splat(2.0f * b[3]) * h1 * h2 +
                                   splat(2.0f * b[4]) * h1 * h3 + splat(2.0f * b[5]) * h2 * h3;
                    const vf T = detail::vexp(-arg);
                    Cv = Cv * T;
                    Sv = Sv * T;
                }
                detail::store(&w.C[oo], Cv);
                detail::store(&w.S[oo], Sv);
            }
        }
        as.C0 = {};
        as.S0 = {};
        for (std::size_t k = 0; k < 3; ++k) {
            as.Ck[k] = {};
            as.Sk[k] = {};
        }
        for (int o = 0; o < NS; ++o) {
            const auto oo = static_cast<std::size_t>(o);
            const Mat3 &q = w.Q[si][oo];
            const float Co = w.C[oo], So = w.S[oo];
            for (std::size_t e = 0; e < 9; ++e) {
                const float m = q(e / 3, e % 3);
                as.C0(e / 3, e % 3) += Co * m;
                as.S0(e / 3, e % 3) += So * m;
                // A derivative by position brings down the rotated index, which differs between
                // operators and so has to be multiplied in before summing.
                if (deriv)
                    for (std::size_t k = 0; k < 3; ++k) {
                        as.Ck[k](e / 3, e % 3) += w.hc[k][oo] * Co * m;
                        as.Sk[k](e / 3, e % 3) += w.hc[k][oo] * So * m;
                    }
            }
        }
        const float iso = std::exp(-at.value(iat, Atom_Slot::Biso) * ss);
        const float fm = msup::magnetic_form_factor(ipat, t::Species_Index[ps][ia][1], ss, x_tab);
        // Leaves out the occupancy, so that the derivative by Occ needs no division and stays
        // finite at Occ 0.
        as.p_unit = static_cast<float>(K * static_cast<double>(iso) * static_cast<double>(fm));
        as.p = static_cast<float>(K * static_cast<double>(at.value(iat, Atom_Slot::Occ)) *
                                  static_cast<double>(iso) * static_cast<double>(fm));
        const Plane_Moment &mo = cache[ia];
        const Mat3 A = scaled(fc, as.C0);
        const Mat3 B = c == 1 ? as.S0 : Mat3{};
        // U and V are the real and imaginary parts of p/2 (A + iB)(R - i sigma I). When c is not
        // 1, V keeps its initial zero and is stored as such.
        U = add(U, times(0.5f * as.p,
                         add(msup::mat_vec(A, mo.R), times(sigma, msup::mat_vec(B, mo.I)))));
        if (c == 1)
            V = add(V, times(0.5f * as.p,
                             add(msup::mat_vec(B, mo.R), times(-sigma, msup::mat_vec(A, mo.I)))));
    }

    // Stored vector and intensity.
    const float nf = static_cast<float>(t::Nfact[ph]);
    F2 = nf * (metric.perp2(U) + (c == 1 ? metric.perp2(V) : 0.0f));
    const float afact = t::Afact[ph];
    for (std::size_t m = 0; m < 3; ++m)
        ra.Mhv(m, ri) = {U[m] * afact, V[m] * afact};
    if (!deriv)
        return;

    // Derivatives from dp, dA, dB, dR and dI of each atom.
    const Vec3 gU = metric.grad(U);
    const Vec3 gV = c == 1 ? metric.grad(V) : Vec3{};
    const Mat3i *Dm = opt.domain && opt.translation ? opt.domain : nullptr;
    for (int j = 0; j < nat; ++j) {
        const Atom_Sums &as = sums[static_cast<std::size_t>(j)];
        if (!as.used)
            continue;
        const int iat = iat0 + j + 1;
        const Plane_Moment &mo = cache[static_cast<std::size_t>(iat - 1)];
        const Mat3 A = scaled(fc, as.C0);
        const Mat3 B = c == 1 ? as.S0 : Mat3{};
        // Applies the product rule: each argument that is not null, or not 0 for dp, adds the term
        // in which that one factor changes and the others keep their values. The result already
        // includes nf, as F2 does.
        auto contribution = [&](float dp, const Mat3 *dA, const Mat3 *dB, const Vec3 *dR,
                                const Vec3 *dI) {
            Vec3 dU{}, dV{};
            const float hp = 0.5f * as.p;
            if (dp != 0.0f) {
                dU = times(0.5f * dp,
                           add(msup::mat_vec(A, mo.R), times(sigma, msup::mat_vec(B, mo.I))));
                dV = times(0.5f * dp,
                           add(msup::mat_vec(B, mo.R), times(-sigma, msup::mat_vec(A, mo.I))));
            }
            if (dA) {
                dU = add(dU, times(hp, msup::mat_vec(*dA, mo.R)));
                dV = add(dV, times(-hp * sigma, msup::mat_vec(*dA, mo.I)));
            }
            if (dB) {
                dU = add(dU, times(hp * sigma, msup::mat_vec(*dB, mo.I)));
                dV = add(dV, times(hp, msup::mat_vec(*dB, mo.R)));
            }
            if (dR) {
                dU = add(dU, times(hp, msup::mat_vec(A, *dR)));
                dV = add(dV, times(hp, msup::mat_vec(B, *dR)));
            }
            if (dI) {
                dU = add(dU, times(hp * sigma, msup::mat_vec(B, *dI)));
                dV = add(dV, times(-hp * sigma, msup::mat_vec(A, *dI)));
            }
            return nf * (msup::dot(gU, dU) + (c == 1 ? msup::dot(gV, dV) : 0.0f));
        };
        std::array<float, 3> dpos{};
        for (std::size_t k = 0; k < 3; ++k) {
            // Differentiating the phase in turns gives 2 pi h'_k, so cosine sums become -2 pi Sk
            // and sine sums 2 pi Ck. The results are derivatives by the moved position.
            const Mat3 dA = scaled(-fc * msup::Two_Pi, as.Sk[k]);
            const Mat3 dB = c == 1 ? scaled(msup::Two_Pi, as.Ck[k]) : Mat3{};
            dpos[k] = contribution(0.0f, &dA, &dB, nullptr, nullptr);
        }
        for (int slot = 1; slot <= 12; ++slot) {
            const int np = at.param_number(iat, slot);
            if (np == 0 || slot == 11)
                continue;
            float d = 0;
            if (slot <= 3) {
                const auto q = static_cast<std::size_t>(slot - 1);
                // The moved position is D x + t, so the derivative by coordinate q collects column
                // q of D over the three entries of dpos.
                d = Dm ? static_cast<float>((*Dm)(0, q)) * dpos[0] +
                             static_cast<float>((*Dm)(1, q)) * dpos[1] +
                             static_cast<float>((*Dm)(2, q)) * dpos[2]
                       : dpos[q];
            } else if (slot == 4) {
                // The weight contains exp(-B ss), hence dp = -ss p: ss = 0.04 and p = 2 give
                // -0.08.
                d = contribution(-ss * as.p, nullptr, nullptr, nullptr, nullptr);
            } else if (slot == 5) {
                d = contribution(as.p_unit, nullptr, nullptr, nullptr, nullptr);
            } else if (slot == 6) {
                d = contribution(0.0f, nullptr, nullptr, &mo.u, nullptr);
            } else if (slot == 7) {
                d = contribution(0.0f, nullptr, nullptr, nullptr, &mo.v);
            } else if (slot <= 10) {
                // Slots 8, 9 and 10 select Chi, Phi and Theta in the order fill_cache writes them.
                // Each angle turns u and v together, so both dR and dI are passed.
                const auto a = static_cast<std::size_t>(slot - 8);
                d = contribution(0.0f, nullptr, nullptr, &mo.dR[a], &mo.dI[a]);
            } else {
                // Slot 12 is Mphas. It shifts the phase of every operator by the same s Mphas, so
                // the unweighted sums are enough.
                const Mat3 dA = scaled(-fc * msup::Two_Pi * s, as.S0);
                const Mat3 dB = c == 1 ? scaled(msup::Two_Pi * s, as.C0) : Mat3{};
                d = contribution(0.0f, &dA, &dB, nullptr, nullptr);
            }
            msup::add_deriv(np, t::Atom_Param_Table.sf_multiplier(iat, slot) * d);
        }
    }
}

} // namespace lkrn_structure_factors
