// Magnetic_Sf_Basis and its fast form: moments as linear combinations of the
// basis functions of the atom's representation, summed over the listed
// operators. Per atom the sums T_j = sum_o E_o S_j,o of every function are
// formed once (E_o the phase factor), so that the moment, the coefficient
// derivatives and the position derivatives follow from them without a second
// pass over the operators. A centric sum carries its factor 2 on the real part
// of the vector and on every derivative, like the moment-component routine.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_structure_factors.h"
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
using msup::cf;
using msup::CVec3;

// Computes the magnetic structure factor vector and intensity of one reflection for one phase
// whose moments are given by basis function coefficients. Both public entries run basis_sum, which
// prepares the operator columns, sums phase factor times basis function for each selected atom,
// and adds the weighted atom vectors into F. The slow entry works out form factors itself and may
// then run a second atom loop for derivatives. The fast entry reads form factors from a table
// filled beforehand and gives no derivatives. Scratch columns and atom terms are static and
// overwritten by the next call, so calls must not overlap.
constexpr int Max_Ops = t::Max_Phase_Operators;
constexpr int Max_Coefficients = 9; // an atom holds C1..C9
constexpr int Max_Reps = 9;

// Slot of coefficient j (1..9): C1..C6 in 6..11, C7..C9 in 13..15.
constexpr int coefficient_slot(int j) {
    // Slot 12 is stepped over because it holds the magnetic phase: j = 6 gives 11, j = 7 gives 13.
    // The derivative loop inverts this mapping, so the two must change together.
    return j <= 6 ? 5 + j : 6 + j;
}

// Operator columns (zero past the last operator, so that lanes past it add
// nothing) and the basis functions of the representations met in the call,
// operator-major, the imaginary parts already multiplied by -sigma.
struct Basis_Scratch {
    std::array<std::array<float, Max_Ops>, 3> hc{};
    std::array<float, Max_Ops> tau{}, C{}, S{};
    std::array<bool, Max_Reps> loaded{};
    std::array<std::array<std::array<std::array<float, Max_Ops>, 3>, Max_Coefficients>, Max_Reps>
        br{}, bi{};
};

// Static storage keeps these large arrays off the stack, but old contents survive between calls,
// which is why basis_sum clears the loaded flags.
Basis_Scratch &scratch() {
    static Basis_Scratch w;
    return w;
}

// What the derivatives need of one atom: weights, the atom sum and the
// per-function and per-coordinate vectors, all after the domain rotation.
struct Atom_Terms {
    // False for a skipped atom. The other fields may then still hold values of an earlier
    // reflection and must not be read.
    bool used = false;
    // p is the full weight including occupancy. p_unit leaves occupancy out and is set in the slow
    // form only.
    float p = 0, p_unit = 0;
    CVec3 fat{};
    std::array<CVec3, Max_Coefficients> dC{};
    std::array<CVec3, 3> pos{};
};

// Indexed by the atom's position within the phase, so nat must not exceed Max_Atoms.
std::array<Atom_Terms, t::Max_Atoms> &atom_terms() {
    static std::array<Atom_Terms, t::Max_Atoms> a;
    return a;
}

CVec3 rotate(const Mat3 &M, const CVec3 &v) {
    CVec3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = M(i, 0) * v[0] + M(i, 1) * v[1] + M(i, 2) * v[2];
    return r;
}

// Copies one representation from the global table into the scratch slot rep_local (from 0).
// rep_global, the function, the component and the operator all count from 1 in the table. Lanes
// from NS to NS4 are zeroed, and an empty table gives zeros throughout, hence no moment.
void load_representation(Basis_Scratch &w, int rep_local, int rep_global, int nb, int NS4, int NS,
                         float sigma) {
    const auto &bf = t::Basis_Functions;
    auto &br = w.br[static_cast<std::size_t>(rep_local)];
    auto &bi = w.bi[static_cast<std::size_t>(rep_local)];
    const bool have = !bf.re.empty();
    for (int j = 1; j <= nb; ++j)
        for (int c = 1; c <= 3; ++c) {
            auto &r = br[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c - 1)];
            auto &i = bi[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c - 1)];
            for (int o = 0; o < NS4; ++o) {
                const auto oo = static_cast<std::size_t>(o);
                if (o < NS && have) {
                    const std::size_t k = bf.index(c, j, rep_global, o + 1);
                    r[oo] = bf.re[k];
                    i[oo] = -sigma * bf.im[k];
                } else {
                    r[oo] = 0.0f;
                    i[oo] = 0.0f;
                }
            }
        }
    w.loaded[static_cast<std::size_t>(rep_local)] = true;
}

void basis_sum(bool fast, int ipat, int offset, int iref, int iph, int NSYM, int nat, int iat0,
               int ICENT, const Vec3 &hr, float ss, float &F2, const Magnetic_Options &opt) {
    using detail::load;
    using detail::splat;
    using detail::vf;
    Basis_Scratch &w = scratch();
    auto &terms = atom_terms();
    const auto ph = static_cast<std::size_t>(iph - 1);
    const auto ps = static_cast<std::size_t>(ipat - 1);
    auto &at = t::Atom_Param_Table;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(iref - 1);
    const auto &sym = t::Phase_Symmetry[ph];

    // Reflection and domain.
    const char mark = opt.domain && opt.mark ? *opt.mark : 'N';
    Vec3 h = hr;
    Mat3 MD = msup::to_real(Mat3i{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}});
    if (opt.domain) {
        // With 'T' the domain acts on the indices and MD stays the identity. Otherwise h is
        // unchanged and MD turns the summed vectors. The metric and operator columns below use h,
        // so this choice has to come first.
        if (mark == 'T')
            h = msup::row_times(hr, *opt.domain);
        else
            MD = msup::to_real(*opt.domain);
    }
    // Propagation vector.
    const int kidx = !fast && opt.k_index ? *opt.k_index : ra.IHKL(ri, ps);
    const msup::K_Signs ks = msup::k_signs(iph, kidx);
    // Chirality flips only sigma, the sign on the imaginary basis parts. The phase shift and the
    // -i multiplier further down keep the unflipped s.
    const float s = ks.s, sigma = opt.chirality ? -s : s;
    // Centric flag.
    const int jbt = t::Phase_Header[ph].Jbt;
    const bool type10 = std::abs(jbt) == 10 || std::abs(jbt) == 15;
    int c = ICENT;
    // The table is read at index NSYM itself, hence the range check. A value of -1 makes the sum
    // acentric whatever ICENT says.
    if (type10 && NSYM >= 0 && NSYM < Max_Ops &&
        t::Time_Reversal_Symbols[ph][static_cast<std::size_t>(NSYM)] == -1)
        c = 1;
    // Cell.
    const msup::Interaction_Metric metric(t::Phase_Cell[ph][ps], h, ss);
    const float x_tab = t::Nsc[ps] < 0 ? 2000.0f * std::sqrt(ss) : 0.0f;
    // Moments-ready step.
    int &ready = t::Phase_Preparation_Marks[t::Mark_Magnetic_Moments][ph];
    // Runs once per phase until the mark is set back to 0. It has to precede the atom loop, which
    // reads slot 12 as Mphas.
    if (ready == 0) {
        for (int j = 0; j < nat; ++j)
            msup::reduce_phase_slot(iat0 + j + 1, 12);
        ready = 1;
    }
    const bool deriv = !fast && nat >= 1 && msup::derivatives_wanted(iph);

    // Operators.
    const auto &ops = sym.Space_Group.SymOp;
    const int NS = std::clamp(NSYM, 0, std::min(Max_Ops, static_cast<int>(ops.size())));
    // Rounds up to whole vector lanes: with 4 lanes, NS = 6 gives (6 + 3) / 4 * 4 = 8. Max_Ops
    // must be a multiple of Lanes, or a full operator list would round past the end of the
    // columns.
    const int NS4 = (NS + detail::Lanes - 1) / detail::Lanes * detail::Lanes;
    msup::operator_columns(h, ops, NS, NS4, w.hc, w.tau);
    // The loaded functions depend on the phase and on sigma, so none may be carried over from the
    // previous call.
    w.loaded.fill(false);
    const int nb = std::clamp(sym.N_Bas, 0, Max_Coefficients);
    const int nreps = std::clamp(std::abs(sym.MagMat), 0, Max_Reps);
    // Uses c after the time reversal override: a type 10 phase switched to c = 1 gets K_Full, not
    // K_Half.
    const double K = type10 && c == 2 ? msup::K_Half : msup::K_Full;

    // Atoms.
    CVec3 F{};
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        Atom_Terms &A = terms[static_cast<std::size_t>(j)];
        // Cleared before the skips below, so that the derivative loop passes over atoms left out
        // here.
        A.used = false;
        if (!msup::atom_selected(iph, iat, kidx))
            continue;
        const int rep = t::Mag(iat);
        // rep counts from 1 within the phase; Basis_Place shifts it to the global table. With
        // Basis_Place = 2, rep = 3 reads global representation 5 into local slot 2. Numbers
        // outside either range leave the atom out.
        if (rep < 1 || rep > nreps || sym.Basis_Place + rep > Max_Reps)
            continue;
        const auto rl = static_cast<std::size_t>(rep - 1);
        // Loaded at first use, so atoms sharing a representation share one copy.
        if (!w.loaded[rl])
            load_representation(w, rep - 1, sym.Basis_Place + rep, nb, NS4, NS, sigma);
        A.used = true;
        Vec3 x{at.value(iat, Atom_Slot::X), at.value(iat, Atom_Slot::Y),
               at.value(iat, Atom_Slot::Z)};
        // With mark 'T' MD is the identity, and only the translation moves the atom.
        if (fast && opt.translation) {
            x = msup::mat_vec(MD, x);
            for (std::size_t i = 0; i < 3; ++i)
                x[i] += (*opt.translation)[i];
        }
        const float shift = s * at.value(iat, Atom_Slot::Mphas);
        // Phase factors of every operator.
        {
            const vf x0 = splat(x[0]), x1 = splat(x[1]), x2 = splat(x[2]), vs = splat(shift);
            for (int o = 0; o < NS4; o += detail::Lanes) {
                const auto oo = static_cast<std::size_t>(o);
                // The phase is in turns, not radians; the factor 2 pi therefore appears only in
                // the derivatives.
                const vf u = ((load(&w.hc[0][oo]) * x0 + load(&w.hc[1][oo]) * x1) +
                              load(&w.hc[2][oo]) * x2) +
                             vs + load(&w.tau[oo]);
                vf Sv, Cv;
                detail::sincos_turns(u, Sv, Cv);
                detail::store(&w.C[oo], Cv);
                detail::store(&w.S[oo], Sv);
            }
            // Padded lanes have zero hc and tau but still receive the shift, so a zero shift would
            // leave a cosine of 1 there. Clearing them keeps the padding at zero.
            for (int o = NS; o < NS4; ++o) {
                w.C[static_cast<std::size_t>(o)] = 0.0f;
                w.S[static_cast<std::size_t>(o)] = 0.0f;
            }
        }
        // T_j = sum_o E_o S_j,o and, for the positions, sum_o h_o,k E_o S_j,o.
        std::array<CVec3, Max_Coefficients> T{};
        std::array<std::array<CVec3, Max_Coefficients>, 3> Th{};
        const auto &br = w.br[rl];
        const auto &bi = w.bi[rl];
        // Adds exactly four lanes, so it must change if detail::Lanes does.
        auto hsum = [](vf v) { return (v[0] + v[1]) + (v[2] + v[3]); };
        for (int fn = 0; fn < nb; ++fn) {
            const auto fi = static_cast<std::size_t>(fn);
            for (std::size_t m = 0; m < 3; ++m) {
                const float *r = br[fi][m].data();
                const float *im = bi[fi][m].data();
                vf sr = splat(0.0f), si = splat(0.0f);
                std::array<vf, 3> hr_{splat(0.0f), splat(0.0f), splat(0.0f)};
                std::array<vf, 3> hi_{hr_};
                for (int o = 0; o < NS4; o += detail::Lanes) {
                    const auto oo = static_cast<std::size_t>(o);
                    const vf Cv = load(&w.C[oo]), Sv = load(&w.S[oo]);
                    const vf R = load(r + oo), I = load(im + oo);
                    // Complex product (C + iS)(R + iI), split into real and imaginary parts.
                    const vf er = Cv * R - Sv * I, ei = Cv * I + Sv * R;
                    sr = sr + er;
                    si = si + ei;
                    if (deriv)
                        for (std::size_t k = 0; k < 3; ++k) {
                            const vf hk = load(&w.hc[k][oo]);
                            // The derivative of the phase factor by coordinate k is 2 pi i h_k
                            // times the factor. Only h_k is applied here; 2 pi i follows in the
                            // derivative loop.
                            hr_[k] = hr_[k] + hk * er;
                            hi_[k] = hi_[k] + hk * ei;
                        }
                }
                T[fi][m] = {hsum(sr), hsum(si)};
                if (deriv)
                    for (std::size_t k = 0; k < 3; ++k)
                        Th[k][fi][m] = {hsum(hr_[k]), hsum(hi_[k])};
            }
        }
        // Coefficients with their unit multipliers.
        CVec3 fat{};
        std::array<CVec3, 3> pos{};
        for (int fn = 0; fn < nb; ++fn) {
            const auto fi = static_cast<std::size_t>(fn);
            // An indicator of 1 multiplies the function by -i s: with s = 1, T = 2 + 3i becomes 3
            // - 2i.
            const cf u = sym.Basis_Indicator[fi] == 1 ? cf(0.0f, -s) : cf(1.0f, 0.0f);
            // ks.w enters fat and pos through cj, but not dC, which stays the derivative by the
            // bare coefficient. The coefficient branch of the derivative loop therefore multiplies
            // by ks.w itself.
            const float cj = ks.w * at.value(iat, coefficient_slot(fn + 1));
            CVec3 uT{};
            for (std::size_t m = 0; m < 3; ++m) {
                uT[m] = u * T[fi][m];
                fat[m] += cj * uT[m];
                if (deriv)
                    for (std::size_t k = 0; k < 3; ++k)
                        pos[k][m] += cj * u * Th[k][fi][m];
            }
            if (deriv)
                A.dC[fi] = rotate(MD, uT);
        }
        // Clears entries that a call with more basis functions may have left behind.
        for (int fn = nb; fn < Max_Coefficients; ++fn)
            A.dC[static_cast<std::size_t>(fn)] = {};
        A.fat = rotate(MD, fat);
        if (deriv)
            for (std::size_t k = 0; k < 3; ++k)
                A.pos[k] = rotate(MD, pos[k]);
        // Amplitude.
        const float iso = std::exp(-at.value(iat, Atom_Slot::Biso) * ss);
        const double occ = at.value(iat, Atom_Slot::Occ);
        if (fast) {
            // Rows run atom by atom within a reflection: offset - iref = 2, nat = 3 and j = 1 give
            // row 7. offset must not lie below iref, and nat must match the value the table was
            // filled with.
            const auto row = static_cast<std::size_t>((offset - iref) * nat + j);
            const float fm = Fast_Atom_Table.fm[row];
            A.p = static_cast<float>(K * occ * static_cast<double>(iso)) * fm;
        } else {
            const float fm =
                msup::magnetic_form_factor(ipat, t::Species_Index[ps](iat)[1], ss, x_tab);
            // Kept separately because the occupancy derivative cannot be had as p / occ when the
            // occupancy is zero.
            A.p_unit = static_cast<float>(K * static_cast<double>(iso) * static_cast<double>(fm));
            A.p = static_cast<float>(K * occ * static_cast<double>(iso) * static_cast<double>(fm));
        }
        for (std::size_t m = 0; m < 3; ++m)
            F[m] += A.p * A.fat[m];
    }

    // Stored vector and 9. intensity; a centric sum doubles the real part.
    const float fc = static_cast<float>(c);
    // With c = 2 and a component F = 3 + 0.5i, A is 6 and the imaginary part is dropped, so B is
    // 0.
    const Vec3 Av{fc * F[0].real(), fc * F[1].real(), fc * F[2].real()};
    const Vec3 Bv = c == 1 ? msup::im(F) : Vec3{};
    const float nf = static_cast<float>(t::Nfact[ph]);
    F2 = nf * (metric.perp2(Av) + (c == 1 ? metric.perp2(Bv) : 0.0f));
    const float afact = t::Afact[ph];
    // Afact scales the stored vector only; F2 is formed from the unscaled one.
    for (std::size_t m = 0; m < 3; ++m)
        ra.Mhv(m, ri) = {Av[m] * afact, Bv[m] * afact};
    if (!deriv)
        return;

    // Derivatives.
    const Vec3 gA = metric.grad(Av);
    const Vec3 gB = c == 1 ? metric.grad(Bv) : Vec3{};
    // Chain rule from a change in F to a change in F2. dF is taken before the centric doubling, so
    // fc is applied here; for c = 2 gB is zero and the imaginary part drops out.
    auto project = [&](const CVec3 &dF) {
        return nf * (fc * msup::dot(gA, msup::re(dF)) + msup::dot(gB, msup::im(dF)));
    };
    for (int j = 0; j < nat; ++j) {
        const Atom_Terms &A = terms[static_cast<std::size_t>(j)];
        if (!A.used)
            continue;
        const int iat = iat0 + j + 1;
        for (int slot = 1; slot <= 15; ++slot) {
            // A parameter number of 0 means no derivative is collected for this slot.
            const int np = at.param_number(iat, slot);
            if (np == 0)
                continue;
            CVec3 dF{};
            if (slot <= 3) {
                const cf f(0.0f, msup::Two_Pi * A.p);
                for (std::size_t m = 0; m < 3; ++m)
                    dF[m] = f * A.pos[static_cast<std::size_t>(slot - 1)][m];
            } else if (slot == 4) {
                // Slot 4 is Biso: differentiating exp(-B ss) brings down -ss.
                for (std::size_t m = 0; m < 3; ++m)
                    dF[m] = -ss * A.p * A.fat[m];
            } else if (slot == 5) {
                for (std::size_t m = 0; m < 3; ++m)
                    dF[m] = A.p_unit * A.fat[m];
            } else if (slot == 12) {
                // The shift is s times Mphas, so s appears here besides 2 pi i.
                const cf f(0.0f, msup::Two_Pi * s * A.p);
                for (std::size_t m = 0; m < 3; ++m)
                    dF[m] = f * A.fat[m];
            } else {
                // Inverse of coefficient_slot: slot 11 gives function 6, slot 13 gives 7.
                // Coefficients beyond nb never entered the sum and are skipped.
                const int fn = slot <= 11 ? slot - 5 : slot - 6;
                if (fn > nb)
                    continue;
                for (std::size_t m = 0; m < 3; ++m)
                    dF[m] = ks.w * A.p * A.dC[static_cast<std::size_t>(fn - 1)][m];
            }
            msup::add_deriv(np, t::Atom_Param_Table.sf_multiplier(iat, slot) * project(dF));
        }
    }
}

} // namespace

// Passes offset 0, which the slow path never reads. Besides F2 it writes the reflection's stored
// vector and, when wanted, the derivatives.
void Magnetic_Sf_Basis(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                       const Vec3 &hr, float ss, float &F2, const Magnetic_Options &opt) {
    basis_sum(false, ipat, 0, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F2, opt);
}

// Needs Fast_Atom_Table.fm filled for this reflection and atom list before the call. It still
// updates F2 and the stored vector.
void Magnetic_Sf_Basis_Fast(int ipat, int offset, int iref, int iph, int NSYM, int nat, int iat0,
                            int ICENT, const Vec3 &hr, float ss, float &F2,
                            const Magnetic_Options &opt) {
    basis_sum(true, ipat, offset, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F2, opt);
}

} // namespace lkrn_structure_factors
