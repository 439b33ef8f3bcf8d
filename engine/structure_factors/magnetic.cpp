// Magnetic_Sf_Components and its fast form: the magnetic structure-factor
// vector of moments given by components (Jbt > 0) or in spherical form, summed
// over the listed operators with the magnetic matrices of each atom's set, and
// projected perpendicular to the scattering vector. The derivatives are formed
// from the derivatives of the per-atom sums A, B, of the weight and of the
// moment, so that every slot follows the value exactly (also at Occ, Rm or
// Im 0, with a domain translation and for centric sums).
#include "engine/structure_factors/structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/data_files/scattering_species.h"
#include "engine/form_factors/form_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/magnetic_support.h"
#include "engine/structure_factors/magnetic_vectors.h"
#include "engine/structure_factors/sf_vector_math.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_structure_factors {
namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

constexpr float Two_Pi = 6.2831855f;
constexpr float Deg = 0.017453292f;
constexpr int Max_Ops = t::Max_Phase_Operators;

// Moments of one atom: R and I along the unit cell axes, the same per unit
// modulus, and the angle derivatives (per degree) in the same components.
struct Moment {
    Vec3 R{}, I{}, R_unit{}, I_unit{}, dR_phi{}, dR_theta{}, dI_phi{}, dI_theta{};
};

struct Moment_Store {
    std::array<Moment, t::Max_Atoms> m{};
};

// The full and fast forms have separate stores because each has its own preparation mark. Both are
// static and indexed by the atom number over all phases, so several phases can be prepared at the
// same time.
Moment_Store &store_of(bool fast) {
    static Moment_Store full_store, fast_store;
    return fast ? fast_store : full_store;
}

// Operator tables; the per-operator columns (rotated indices, phase shifts,
// the nine entries of every magnetic matrix) are also kept one array per
// entry, zero past the last operator, so that the atom sums run four
// operators at a time.
struct Magnetic_Scratch {
    // h and M are indexed by operator first, while hc and Mk hold the same numbers with the
    // operator index last, so that one load takes an entry for consecutive operators. Code that
    // changes one form must change the other.
    std::array<Vec3, Max_Ops> h{};
    std::array<float, Max_Ops> tau{};
    std::array<std::array<Mat3, Max_Ops>, t::Max_Magnetic_Sets> M{};
    std::array<std::array<float, Max_Ops>, 3> hc{};
    std::array<std::array<std::array<float, Max_Ops>, 9>, t::Max_Magnetic_Sets> Mk{};
};

// There is one static table for all calls. fill_operator_tables rewrites it for each reflection,
// so its contents are valid until the next reflection starts, and the routines cannot run in
// parallel threads.
Magnetic_Scratch &scratch() {
    static Magnetic_Scratch w;
    return w;
}

// This is the ordinary product with a column vector, used for moments. Indices are transformed
// elsewhere as a row vector, h R, with the matrix subscripts the other way round.
Vec3 mat_vec(const Mat3 &m, const Vec3 &v) {
    Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = m(i, 0) * v[0] + m(i, 1) * v[1] + m(i, 2) * v[2];
    return r;
}

Vec3 add(const Vec3 &a, const Vec3 &b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 scale(float s, const Vec3 &a) {
    return {s * a[0], s * a[1], s * a[2]};
}

// Components along the cell axes of a Cartesian vector.
Vec3 to_cell_axes(const lkrn_crystal_metrics::Cell_Type &cell, const Vec3 &m) {
    // The matrix gives fractional components, and multiplying by the cell lengths turns them into
    // components along axes of unit length. A fractional 0.4 on an axis of length 5 becomes 2.0.
    // metric_dot and the moments given by components use the same convention.
    const Vec3 f = mat_vec(cell.Orth_Cr_cel, m);
    return {f[0] * cell.cell[0], f[1] * cell.cell[1], f[2] * cell.cell[2]};
}

// theta is measured from the Cartesian z axis and phi from x in the xy plane. For mod = 2, phi = 0
// and theta = 90 the Cartesian unit vector is (1, 0, 0), d_phi is (0, 0.0349, 0) and d_theta is
// (0, 0, -0.0349), before the change to cell axes.
void spherical(const lkrn_crystal_metrics::Cell_Type &cell, float mod, float phi_deg,
               float theta_deg, Vec3 &v, Vec3 &unit, Vec3 &d_phi, Vec3 &d_theta) {
    const float phi = phi_deg * Deg, theta = theta_deg * Deg;
    const float sp = std::sin(phi), cp = std::cos(phi), st = std::sin(theta), ct = std::cos(theta);
    // The unit vector is formed independently of the modulus, because it is the derivative by the
    // modulus and must exist at mod = 0. The angle derivatives carry mod, and the factor Deg makes
    // them per degree.
    unit = to_cell_axes(cell, Vec3{st * cp, st * sp, ct});
    v = scale(mod, unit);
    d_phi = to_cell_axes(cell, Vec3{-mod * st * sp * Deg, mod * st * cp * Deg, 0.0f});
    d_theta = to_cell_axes(cell, Vec3{mod * ct * cp * Deg, mod * ct * sp * Deg, -mod * st * Deg});
}

void fill_moments(Moment_Store &st, int iph, int nat, int iat0) {
    const auto &cell = t::Phase_Cell_Type(iph);
    auto &at = t::Atom_Param_Table;
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        // A refined magnetic phase is reduced to its fraction in the table itself: 1.25 becomes
        // 0.25 and -1.25 becomes -0.25. The phase is counted in turns, so dropping whole turns
        // changes no structure factor and keeps the value from growing over the cycles.
        if (at.param_number(iat, Atom_Slot::Mphas) != 0) {
            float &ph12 = at.value(iat, Atom_Slot::Mphas);
            ph12 = ph12 - std::trunc(ph12);
        }
        Moment &m = st.m[static_cast<std::size_t>(iat - 1)];
        if (t::Phase_Header(iph).Jbt >= 1) {
            m.R = {at.value(iat, Atom_Slot::Rx), at.value(iat, Atom_Slot::Ry),
                   at.value(iat, Atom_Slot::Rz)};
            m.I = {at.value(iat, Atom_Slot::Ix), at.value(iat, Atom_Slot::Iy),
                   at.value(iat, Atom_Slot::Iz)};
        } else {
            spherical(cell, at.value(iat, Atom_Slot::Rmom), at.value(iat, Atom_Slot::RPhi),
                      at.value(iat, Atom_Slot::RThet), m.R, m.R_unit, m.dR_phi, m.dR_theta);
            spherical(cell, at.value(iat, Atom_Slot::Imom), at.value(iat, Atom_Slot::IPhi),
                      at.value(iat, Atom_Slot::IThet), m.I, m.I_unit, m.dI_phi, m.dI_theta);
        }
    }
}

using magnetic_support::magnetic_form_factor;

// The form factor of atom iat: an "MPOL" atom (magnetic species -n) combines
// <j0> .. <j6> of its record n with its coefficients at slots 19..22 (dfm: the
// derivatives by them), or takes <j0> when it has none; other atoms take their
// species' <j0>. The scattering factor 0.269542 is applied by the caller.
float atom_form_factor(int ipat, int iat, int q, float ss, float x_tab, float (&dfm)[4]) {
    // The early returns leave dfm untouched, so the caller has to pass it zeroed. A negative q
    // marks a magnetic species record, and its sign is removed before the record is used.
    if (q >= 0 || t::Typ(iat) != "MPOL")
        return magnetic_form_factor(ipat, q, ss, x_tab);
    auto &at = t::Atom_Param_Table;
    bool coefficients = false;
    for (int k = 19; k <= 22; ++k)
        coefficients = coefficients || at.value(iat, k) != 0.0f;
    if (!coefficients)
        return magnetic_form_factor(ipat, -q, ss, x_tab);
    // The routine returns values that already contain the magnetic scattering factor. Both F and
    // the derivatives are divided by it, since atom_weight multiplies by its own constant. d1 is
    // indexed from 0, so slots 19..22 are found at 18..21.
    std::array<float, t::Atom_Slots> d1{};
    float F = 0, Fi = 0;
    lkrn_form_factors::Magnetic_Form_Factor(ipat, -q, iat, ss, F, Fi, d1);
    constexpr float m = lkrn_form_factors::Magnetic_Scattering_Factor;
    for (std::size_t k = 0; k < 4; ++k)
        dfm[k] = d1[18 + k] / m;
    return F / m;
}

// This is the scalar product of vectors given along unit axes that need not be perpendicular. For
// u = v = (1, 1, 0) and gamma = 120 degrees, cg is -0.5 and the result is 1 + 1 - 1 = 1.
float metric_dot(const Vec3 &u, const Vec3 &v, float ca, float cb, float cg) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + (u[0] * v[1] + u[1] * v[0]) * cg +
           (u[0] * v[2] + u[2] * v[0]) * cb + (u[1] * v[2] + u[2] * v[1]) * ca;
}

// One reflection of a magnetic phase as the sums see it: its indices (in the
// domain's frame), operators and centring, weights and signs.
struct Magnetic_Reflection {
    bool fast = false;
    int ipat = 0, iref = 0, iph = 0, offset = 0;
    std::size_t ph = 0, ps = 0, ri = 0;
    char mark = 'N';
    int kidx = 0;
    Vec3 h{};
    int NS = 0, IC = 0, jbt = 0, nvk = 0, nsets = 0, NS4 = 0;
    bool type10 = false, deriv = false;
    // sigma is the chirality sign, wgt the weight of the sums and sk the sign of the propagation
    // vector. Their product is kept in c_sign, which multiplies the terms in I, while the terms in
    // R take wgt alone.
    float sigma = 1, wgt = 1, sk = 1, ca = 0, cb = 0, cg = 0, x_tab = 0, ss = 0;
    double cst = 0;
    float c_sign = 0, fic = 0;
    // Points to the caller's domain matrix, so the options must outlive the reflection. Null means
    // no domain.
    const Mat3i *Dm = nullptr;
};

// The reflection's indices, operator count and centring (a type-10 phase
// whose last operator reverses time takes both halves, acentric, at half
// weight), the propagation vector's sign and the metric.
Magnetic_Reflection begin_magnetic_reflection(bool fast, int ipat, int offset, int iref, int iph,
                                              int NSYM, int ICENT, const Vec3 &hr, float ss,
                                              const Magnetic_Options &opt) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    Magnetic_Reflection r;
    r.fast = fast;
    r.ipat = ipat;
    r.iref = iref;
    r.iph = iph;
    r.offset = offset;
    r.ph = static_cast<std::size_t>(iph - 1);
    r.ps = static_cast<std::size_t>(ipat - 1);
    r.ri = static_cast<std::size_t>(iref - 1);
    r.ss = ss;
    r.sigma = opt.chirality ? -1.0f : 1.0f;
    r.mark = opt.domain && opt.mark ? *opt.mark : 'N';
    // The fast form ignores a k index given in the options and uses the stored one of the
    // reflection.
    r.kidx = !fast && opt.k_index ? *opt.k_index : ra.IHKL(r.ri, r.ps);
    r.h = hr;
    // With mark 'T' the domain matrix turns the indices, h' = h D, and the operators then act on
    // h'. With any other mark the indices stay, and fill_operator_tables puts the matrix into the
    // magnetic matrices instead, so that a domain is applied once.
    if (r.mark == 'T') {
        const Mat3i &D = *opt.domain;
        for (std::size_t i = 0; i < 3; ++i)
            r.h[i] = hr[0] * static_cast<float>(D(0, i)) + hr[1] * static_cast<float>(D(1, i)) +
                     hr[2] * static_cast<float>(D(2, i));
    }
    r.NS = NSYM;
    r.IC = ICENT;
    r.wgt = 1.0f;
    r.jbt = t::Phase_Header(iph).Jbt;
    r.type10 = std::abs(r.jbt) == 10 || std::abs(r.jbt) == 15;
    // The symbol at index NSYM belongs to the first operator after the NSYM counted ones. If it is
    // -1, a count of 4 becomes 8, the sums turn acentric and each term gets half weight. The
    // bounds are tested first so that the table is not read outside its range.
    if (r.type10 && NSYM >= 0 && NSYM < Max_Ops &&
        t::Time_Reversal_Symbols(iph)[static_cast<std::size_t>(NSYM)] == -1) {
        r.NS = 2 * NSYM;
        r.IC = 1;
        r.wgt = 0.5f;
    }
    r.nvk = t::Propagation_Vectors(iph).Nvk;
    // A fundamental reflection (k index 0) counts as -k equivalent.
    const auto &mke = t::Minus_K_Equivalent(iph);
    const int mk = r.kidx >= 1 && static_cast<std::size_t>(r.kidx) <= mke.size()
                       ? mke[static_cast<std::size_t>(r.kidx - 1)]
                       : 1;
    // The half is assigned, not multiplied in: a type-10 phase already at 0.5 stays at 0.5.
    if (r.nvk != 0 && (t::Phase_Header(iph).Hel == 1 || mk == 0))
        r.wgt = 0.5f;
    // The first half of the k indices takes sign -1. With Nvk = 2 and vectors not equivalent to
    // their negatives, index 1 gives -1 and index 2 gives +1. Index 0 falls under the first case,
    // and a vector equivalent to its negative gives -1 as well.
    const int half = r.nvk / 2;
    r.sk = r.kidx <= half ? -1.0f : (mk == 0 ? 1.0f : -1.0f);
    const auto &pc = t::Phase_Cell(iph, ipat);
    r.ca = std::cos(pc[3] * Deg);
    r.cb = std::cos(pc[4] * Deg);
    r.cg = std::cos(pc[5] * Deg);
    // A negative Nsc asks for tabulated form factors, read at 2000 sin(theta)/lambda: ss = 0.25
    // gives 0.5 and so 1000. Otherwise the coordinate is 0.
    r.x_tab = t::Nsc(ipat) < 0 ? 2000.0f * std::sqrt(ss) : 0.0f;
    r.deriv = !fast && lkrn_run_globals::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2 &&
              !t::No_Refined_Atom_Params(iph);
    // Centric sums multiply A by IC = 2. The halved constant cancels this for type 10, as 2 *
    // 0.134771 = 0.269542. The test uses the IC set above, so a phase switched to acentric takes
    // the full constant.
    r.cst = r.type10 && r.IC == 2 ? 0.134771 : 0.269542;
    r.c_sign = r.sigma * r.wgt * r.sk;
    r.fic = static_cast<float>(r.IC);
    r.Dm = opt.domain;
    return r;
}

// The moments of the phase's atoms, formed once per preparation of the phase.
Moment_Store &prepared_moments(bool fast, int iph, int nat, int iat0) {
    // ready refers to the mark of this phase, and the moments are formed only while it is 0. A
    // changed moment parameter therefore takes effect after the mark has been cleared, not at the
    // next reflection.
    Moment_Store &st = store_of(fast);
    int &ready = t::Phase_Preparation_Marks[fast ? t::Mark_Magnetic_Moments_Fast
                                                 : t::Mark_Magnetic_Moments][iph - 1];
    if (ready == 0) {
        fill_moments(st, iph, nat, iat0);
        ready = 1;
    }
    return st;
}

// Per operator the magnetic matrix of every set (times a domain that does
// not turn the indices), the rotated indices and the phase shift.
void fill_operator_tables(Magnetic_Reflection &r, const Magnetic_Options &opt) {
    Magnetic_Scratch &w = scratch();
    const auto &ops = t::Phase_Symmetry(r.iph).Space_Group.SymOp;
    // The count is limited to the operators that exist and to the size of the scratch arrays. The
    // reflection is changed here, so this step must come before sum_atoms, which relies on nsets
    // and NS4.
    r.NS = std::clamp(r.NS, 0, std::min(Max_Ops, static_cast<int>(ops.size())));
    r.nsets = std::clamp(t::Phase_Symmetry(r.iph).MagMat, 0, t::Max_Magnetic_Sets);
    const auto &rot_table = lkrn_crystallographic_symmetry::Rot_Table;
    const int NS = r.NS, nsets = r.nsets;
    const Vec3 &h = r.h;
    for (int n = 0; n < NS; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        for (int s = 0; s < nsets; ++s) {
            // The magnitude of the code picks one of 36 rotation matrices and its sign multiplies
            // the matrix: code -3 gives the third matrix negated. The clamp makes code 0 read the
            // first matrix with a positive sign.
            const int code = t::Magnetic_Matrices(r.iph).code[static_cast<std::size_t>(s)][nn];
            const int ac = std::clamp(std::abs(code), 1, 36);
            const Mat3i &rm = rot_table[static_cast<std::size_t>(ac - 1)];
            const float sg = code < 0 ? -1.0f : 1.0f;
            Mat3 m{};
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t k = 0; k < 3; ++k)
                    m(i, k) = sg * static_cast<float>(rm(i, k));
            if (opt.domain && r.mark != 'T') {
                const Mat3i &D = *opt.domain;
                Mat3 md{};
                // The domain matrix stands on the right of the operator matrix, so it acts on the
                // moment first and the symmetry operator afterwards.
                for (std::size_t i = 0; i < 3; ++i)
                    for (std::size_t k = 0; k < 3; ++k)
                        md(i, k) = m(i, 0) * static_cast<float>(D(0, k)) +
                                   m(i, 1) * static_cast<float>(D(1, k)) +
                                   m(i, 2) * static_cast<float>(D(2, k));
                m = md;
            }
            w.M[static_cast<std::size_t>(s)][nn] = m;
            // The nine entries are numbered by rows: e = 5 is row 1, column 2, counted from 0.
            // operator_sums takes them apart with the same e / 3 and e % 3.
            for (std::size_t e = 0; e < 9; ++e)
                w.Mk[static_cast<std::size_t>(s)][e][nn] = m(e / 3, e % 3);
        }
        // The first operator is taken as the identity without reading it, so the symmetry list has
        // to start with it.
        if (n == 0) {
            w.h[0] = h;
            w.tau[0] = 0.0f;
        } else {
            const auto &R = ops[nn].Rot;
            // Since h (R x + t) = (h R) x + h t, the rotated indices and the shift are formed once
            // per reflection, and each atom then needs just a product with its own position.
            for (std::size_t m = 0; m < 3; ++m)
                w.h[nn][m] = h[0] * static_cast<float>(R(0, m)) +
                             h[1] * static_cast<float>(R(1, m)) +
                             h[2] * static_cast<float>(R(2, m));
            w.tau[nn] = lkrn_vec3::dot(h, ops[nn].Tr);
        }
        for (std::size_t m = 0; m < 3; ++m)
            w.hc[m][nn] = w.h[nn][m];
    }
    // Lanes past the last operator add nothing: their matrices are zero.
    r.NS4 = (NS + detail::Lanes - 1) / detail::Lanes * detail::Lanes;
    // With 6 operators and 4 lanes the sums run to 8, so entries 6 and 7 are cleared. This is
    // needed for each reflection, because a phase with more operators may have left its values
    // there.
    for (int n = NS; n < r.NS4; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        w.tau[nn] = 0.0f;
        for (std::size_t m = 0; m < 3; ++m)
            w.hc[m][nn] = 0.0f;
        for (int s = 0; s < nsets; ++s)
            for (std::size_t e = 0; e < 9; ++e)
                w.Mk[static_cast<std::size_t>(s)][e][nn] = 0.0f;
    }
}

struct Atom_Sums {
    Mat3 A{}, Bs{}, Bc{}; // IC sum M C, sum M S, sum M C
    // Sj and Cj hold, for each index q, the sums of h_q M S and h_q M C. They give the derivatives
    // by position and are 0 when no derivatives are wanted.
    std::array<Mat3, 3> Sj{}, Cj{};
    float p = 0, p_unit = 0;
    // dp by the <j> coefficients of slots 19..22 ("MPOL" atoms).
    std::array<float, 4> dp_coeff{};
    // The other members are left as they were when an atom is skipped, so a reader must test this
    // flag first.
    bool used = false;
};
// Indexed by the atom's place within the phase, unlike the moments. The sums last until the next
// reflection, so the derivatives must be formed directly after the structure factor.
std::array<Atom_Sums, t::Max_Atoms> &atom_sums() {
    static std::array<Atom_Sums, t::Max_Atoms> sums;
    return sums;
}

// Whether atom iat scatters into the reflection's propagation vector.
bool atom_in_reflection(const Magnetic_Reflection &r, int iat) {
    const auto ia = static_cast<std::size_t>(iat - 1);
    if (t::N_t[ia] == 0 || t::N_t[ia] == 2)
        return false;
    // A Vek of 0 lets the atom take part for any k index and a positive one for that index alone.
    // A negative one admits a pair: with Vek = -1 and Nvk = 4 these are indices 1 and 3 for Mark
    // 'Y', and 1 and 2 otherwise.
    const int v = t::Vek[ia];
    if (v > 0 && r.kidx != v)
        return false;
    if (v < 0) {
        const int partner = t::Propagation_Vectors(r.iph).Mark == 'Y' ? -v + r.nvk / 2 : -v + 1;
        if (r.kidx != -v && r.kidx != partner)
            return false;
    }
    return true;
}

// The atom's operator sums of its magnetic matrices times cos and sin of the
// phase (and their index-weighted forms for the derivatives), four operators
// at a time.
void operator_sums(const Magnetic_Reflection &r, Atom_Sums &as, const Vec3 &x, std::size_t si,
                   float magph, const std::array<float, 6> &b, bool aniso) {
    using detail::load;
    using detail::splat;
    using detail::vf;
    // The loop goes to NS4, past the real operators. What the phases give in the extra lanes does
    // not matter, since the matrix entries that multiply them are zero.
    const Magnetic_Scratch &w = scratch();
    const bool deriv = r.deriv;
    const int IC = r.IC;
    const vf zero = splat(0.0f);
    std::array<vf, 9> vc, vs;
    std::array<std::array<vf, 9>, 3> vsj, vcj;
    vc.fill(zero);
    vs.fill(zero);
    for (auto &a : vsj)
        a.fill(zero);
    for (auto &a : vcj)
        a.fill(zero);
    const float *phs = t::Magnetic_Matrices(r.iph).phase[si].data();
    const vf vsk = splat(r.sk), vmag = splat(magph);
    const vf x0 = splat(x[0]), x1 = splat(x[1]), x2 = splat(x[2]);
    const auto &Mk = w.Mk[si];
    for (int n = 0; n < r.NS4; n += detail::Lanes) {
        const auto nn = static_cast<std::size_t>(n);
        const vf h1 = load(&w.hc[0][nn]), h2 = load(&w.hc[1][nn]), h3 = load(&w.hc[2][nn]);
        // The phase is counted in turns, not radians. The sign sk applies to the operator phase
        // and the atom's magnetic phase, but not to the geometric part. With sk = -1, phases 0 and
        // 0.25, tau = 0.5 and h x = 0, u is 0.25, so C = 0 and S = 1.
        const vf u =
            (vsk * (load(phs + nn) + vmag) + load(&w.tau[nn])) + ((h1 * x0 + h2 * x1) + h3 * x2);
        vf S, C;
        detail::sincos_turns(u, S, C);
        // The anisotropic factor depends on the rotated indices and differs between operators, so
        // it has to be applied inside the sum, unlike the isotropic one in atom_weight. The mixed
        // terms are doubled because each stands for two equal elements of the symmetric tensor.
        if (aniso) {
            const vf arg = splat(b[0]) * h1 * h1 + splat(b[1]) * h2 * h2 + splat(b[2]) * h3 * h3 +
                           splat(2.0f * b[3]) * h1 * h2 + splat(2.0f * b[4]) * h1 * h3 +
                           splat(2.0f * b[5]) * h2 * h3;
            const vf T = detail::vexp(-arg);
            C = C * T;
            S = S * T;
        }
        const std::array<vf, 3> hq{h1, h2, h3};
        for (std::size_t e = 0; e < 9; ++e) {
            const vf m = load(&Mk[e][nn]);
            vc[e] = vc[e] + C * m;
            vs[e] = vs[e] + S * m;
            // The derivative of the cosine by x_q brings h_q S and that of the sine h_q C. The
            // second is needed only for acentric sums, as B does not enter the value otherwise.
            if (deriv)
                for (std::size_t q = 0; q < 3; ++q) {
                    vsj[q][e] = vsj[q][e] + (hq[q] * S) * m;
                    if (IC == 1)
                        vcj[q][e] = vcj[q][e] + (hq[q] * C) * m;
                }
        }
    }
    auto hsum = [](vf v) { return (v[0] + v[1]) + (v[2] + v[3]); };
    for (std::size_t e = 0; e < 9; ++e) {
        as.Bc(e / 3, e % 3) = hsum(vc[e]);
        as.Bs(e / 3, e % 3) = hsum(vs[e]);
        // Zeros are written when no derivatives are wanted, so that the static sums keep nothing
        // from an earlier reflection.
        for (std::size_t q = 0; q < 3; ++q) {
            as.Sj[q](e / 3, e % 3) = deriv ? hsum(vsj[q][e]) : 0.0f;
            as.Cj[q](e / 3, e % 3) = deriv && IC == 1 ? hsum(vcj[q][e]) : 0.0f;
        }
    }
    // The centring factor goes into A alone; Bs and Bc stay plain sums. The derivative by the
    // magnetic phase uses them and applies the factor itself.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            as.A(i, k) = r.fic * as.Bc(i, k);
}

// The atom's weight p: occupancy, isotropic factor and form factor (the fast
// form takes the tabulated one of row (offset - iref) nat + j), with its
// value per unit occupancy and its derivatives by the <j> coefficients.
void atom_weight(const Magnetic_Reflection &r, Atom_Sums &as, int iat, int j, int nat) {
    auto &at = t::Atom_Param_Table;
    const auto ia = static_cast<std::size_t>(iat - 1);
    const double cst = r.cst;
    const float iso = std::exp(-at.value(iat, Atom_Slot::Biso) * r.ss);
    const int q = t::Species_Index(r.ipat)[ia][1];
    // The rows of the table run backwards in the reflection number: with offset 100, iref 98, nat
    // 5 and j = 2 the row is (100 - 98) * 5 + 2 = 12. The early return leaves out p_unit and
    // dp_coeff, which are read only for derivatives, and the fast form computes none.
    if (r.fast) {
        const auto row = static_cast<std::size_t>((r.offset - r.iref) * nat + j);
        const float fm = Fast_Atom_Table.fm[row];
        const float base = static_cast<float>(
            cst * static_cast<double>(at.value(iat, Atom_Slot::Occ)) * static_cast<double>(iso));
        as.p = base * fm;
        return;
    }
    float dfm[4] = {0, 0, 0, 0};
    const float fm = atom_form_factor(r.ipat, iat, q, r.ss, r.x_tab, dfm);
    for (std::size_t k = 0; k < 4; ++k)
        as.dp_coeff[k] =
            static_cast<float>(cst * static_cast<double>(at.value(iat, Atom_Slot::Occ)) *
                               static_cast<double>(iso) * static_cast<double>(dfm[k]));
    // The weight without the occupancy is the derivative by it. Forming it directly, rather than
    // as p divided by Occ, keeps it defined at Occ = 0.
    as.p_unit = static_cast<float>(cst * static_cast<double>(iso) * static_cast<double>(fm));
    as.p = static_cast<float>(cst * static_cast<double>(at.value(iat, Atom_Slot::Occ)) *
                              static_cast<double>(iso) * static_cast<double>(fm));
}

// F and G, the real and imaginary magnetic structure-factor vectors, summed
// over the atoms that scatter into the reflection.
void sum_atoms(const Magnetic_Reflection &r, const Moment_Store &st, int nat, int iat0,
               const Magnetic_Options &opt, Vec3 &F, Vec3 &G) {
    auto &at = t::Atom_Param_Table;
    auto &sums = atom_sums();
    const int IC = r.IC;
    const float wgt = r.wgt, c_sign = r.c_sign;
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const auto ia = static_cast<std::size_t>(iat - 1);
        Atom_Sums &as = sums[static_cast<std::size_t>(j)];
        as.used = atom_in_reflection(r, iat);
        if (!as.used)
            continue;
        Vec3 x{at.value(iat, Atom_Slot::X), at.value(iat, Atom_Slot::Y),
               at.value(iat, Atom_Slot::Z)};
        // The domain moves the atom to x' = D x + t only when a translation is given; without one
        // the position stays, even if there is a matrix. atom_derivatives must use the same
        // condition.
        if (opt.translation) {
            Vec3 xd = x;
            if (r.Dm)
                for (std::size_t i = 0; i < 3; ++i)
                    xd[i] = static_cast<float>((*r.Dm)(i, 0)) * x[0] +
                            static_cast<float>((*r.Dm)(i, 1)) * x[1] +
                            static_cast<float>((*r.Dm)(i, 2)) * x[2];
            x = add(xd, *opt.translation);
        }
        // Mag is forced into 1..nsets, so a value of 0 or one too large uses the first or last
        // set. The inner maximum keeps the range valid when there is no set at all.
        const int s = std::clamp(t::Mag[ia], 1, std::max(r.nsets, 1));
        const auto si = static_cast<std::size_t>(s - 1);
        std::array<float, 6> b{};
        bool aniso = false;
        for (std::size_t k = 0; k < 6; ++k) {
            b[k] = at.value(iat, Atom_Slot::Beta11 + static_cast<int>(k));
            aniso = aniso || b[k] != 0.0f;
        }
        operator_sums(r, as, x, si, at.value(iat, Atom_Slot::Mphas), b, aniso);
        atom_weight(r, as, iat, j, nat);
        const Moment &mo = st.m[ia];
        const Mat3 &B = as.Bs;
        F = add(F, scale(as.p, add(scale(wgt, mat_vec(as.A, mo.R)),
                                   IC == 1 ? scale(c_sign, mat_vec(B, mo.I)) : Vec3{})));
        if (IC == 1)
            G = add(G, scale(as.p, add(scale(wgt, mat_vec(B, mo.R)),
                                       scale(-c_sign, mat_vec(as.A, mo.I)))));
    }
}

// The scattering vector's reciprocal components g of the reflection.
Vec3 reciprocal_direction(const Magnetic_Reflection &r) {
    // The moments are components along unit axes, so each index is divided by its cell length to
    // make the product with F equal to q F. The indices are those in the domain's frame.
    const auto &pc = t::Phase_Cell(r.iph, r.ipat);
    return Vec3{r.h[0] / pc[0], r.h[1] / pc[1], r.h[2] / pc[2]};
}

// |F_perp|^2 times the phase factor; F and G times Afact are kept as the
// reflection's magnetic vector.
float store_magnetic_vector(const Magnetic_Reflection &r, const Vec3 &F, const Vec3 &G) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const Vec3 g = reciprocal_direction(r);
    const float gF = lkrn_vec3::dot(g, F), gG = lkrn_vec3::dot(g, G);
    const float nf = static_cast<float>(t::Nfact(r.iph));
    // 4 ss is the squared length of q, so the last term removes the part along q. For an
    // orthogonal cell with a = 5 and h = (1, 0, 0), ss is 0.01 and g is 0.2. A vector F = (3, 0,
    // 0) gives 9 - 0.25 * 0.36 / 0.01 = 0, as a moment along q does not scatter. ss must not be 0.
    const float F2 = nf * (metric_dot(F, F, r.ca, r.cb, r.cg) + metric_dot(G, G, r.ca, r.cb, r.cg) -
                           0.25f * (gF * gF + gG * gG) / r.ss);
    const float afact = t::Afact(r.iph);
    for (std::size_t i = 0; i < 3; ++i) {
        // The stored vectors are the full F and G, with the part along q still in them. A reader
        // that needs the interaction vector has to project them itself.
        ra.Mhv(i, r.ri) = {F[i] * afact, G[i] * afact};
        lkrn_magnetic_vectors::Store(r.ipat, r.iref, ra.Mhv.extent(1), i, ra.Mhv(i, r.ri));
    }
    return F2;
}

// The derivatives of |F_perp|^2 by the refined parameters of one atom: its
// position, form-factor coefficients, B, occupancy, moment (by components or
// spherical) and magnetic phase, from the changes of its sums, weight and
// moment.
void atom_derivatives(const Magnetic_Reflection &r, const Atom_Sums &as, const Moment &mo, int iat,
                      const Vec3 &dYdF, const Vec3 &dYdG, const Magnetic_Options &opt) {
    auto &at = t::Atom_Param_Table;
    auto &D = lkrn_work_arrays::Work_Arrays.DERIV;
    const int IC = r.IC;
    const float wgt = r.wgt, c_sign = r.c_sign, fic = r.fic, sk = r.sk, ss = r.ss;
    const float nf = static_cast<float>(t::Nfact(r.iph));
    const bool spher = r.jbt < 0;
    const Mat3i *Dm = r.Dm;
    const Mat3 &A = as.A;
    // For a centric sum B is replaced by zero, because the value left it out. The terms of dF that
    // contain it then vanish without a separate test.
    const Mat3 Bm = IC == 1 ? as.Bs : Mat3{};
    // dF, dG of the atom from dp, dA, dB, dR, dI.
    auto contribution = [&](float dp, const Mat3 *dA, const Mat3 *dB, const Vec3 *dR,
                            const Vec3 *dI) {
        // The lambda applies the product rule to the F and G of sum_atoms: each argument changes
        // one factor while the others keep their values. A null pointer or dp = 0 means that this
        // factor does not change, so several changes could be passed in one call.
        Vec3 dF{}, dG{};
        if (dp != 0.0f) {
            dF = add(
                dF, scale(dp, add(scale(wgt, mat_vec(A, mo.R)), scale(c_sign, mat_vec(Bm, mo.I)))));
            dG = add(dG, scale(dp, add(scale(wgt, mat_vec(Bm, mo.R)),
                                       scale(-c_sign, mat_vec(A, mo.I)))));
        }
        if (dA) {
            dF = add(dF, scale(as.p * wgt, mat_vec(*dA, mo.R)));
            dG = add(dG, scale(-as.p * c_sign, mat_vec(*dA, mo.I)));
        }
        if (dB) {
            dF = add(dF, scale(as.p * c_sign, mat_vec(*dB, mo.I)));
            dG = add(dG, scale(as.p * wgt, mat_vec(*dB, mo.R)));
        }
        if (dR) {
            dF = add(dF, scale(as.p * wgt, mat_vec(A, *dR)));
            dG = add(dG, scale(as.p * wgt, mat_vec(Bm, *dR)));
        }
        if (dI) {
            dF = add(dF, scale(as.p * c_sign, mat_vec(Bm, *dI)));
            dG = add(dG, scale(-as.p * c_sign, mat_vec(A, *dI)));
        }
        // The chain rule: the change of the intensity is the gradient by F times dF plus the
        // gradient by G times dG. G is constant zero for centric sums and is left out there. nf is
        // applied here because the gradients do not contain it.
        float d = lkrn_vec3::dot(dYdF, dF);
        if (IC == 1)
            d += lkrn_vec3::dot(dYdG, dG);
        return nf * d;
    };
    // Position derivatives with respect to the displaced position x'.
    std::array<float, 3> dpos{};
    for (std::size_t q = 0; q < 3; ++q) {
        Mat3 dA{}, dB{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t k = 0; k < 3; ++k) {
                // These are the derivatives of the cosine and sine sums: -2 pi h_q S and 2 pi h_q
                // C. A contains the centring factor, so its derivative has it as well.
                dA(i, k) = -fic * Two_Pi * as.Sj[q](i, k);
                dB(i, k) = IC == 1 ? Two_Pi * as.Cj[q](i, k) : 0.0f;
            }
        dpos[q] = contribution(0.0f, &dA, &dB, nullptr, nullptr);
    }
    for (int k = 0; k < 4; ++k) {
        const int np = at.param_number(iat, Atom_Slot::FF1 + k);
        const float dp = as.dp_coeff[static_cast<std::size_t>(k)];
        if (np == 0 || dp == 0.0f)
            continue;
        // The contribution is added, not assigned, since parameters bound together share one
        // number. The multiplier scales the change of the parameter to that of this slot. dp
        // already contains the occupancy and the isotropic factor.
        D(static_cast<std::size_t>(np - 1)) +=
            t::Atom_Param_Table.sf_multiplier(iat, Atom_Slot::FF1 + k) *
            contribution(dp, nullptr, nullptr, nullptr, nullptr);
    }
    // Slots 1..3 are the position, 4 is B, 5 the occupancy, 6..8 belong to R, 9..11 to I, and 12
    // is the magnetic phase. A slot without a parameter number is not refined and is skipped.
    for (int slot = 1; slot <= 12; ++slot) {
        const int np = at.param_number(iat, slot);
        if (np == 0)
            continue;
        const float mult = t::Atom_Param_Table.sf_multiplier(iat, slot);
        float d = 0;
        if (slot <= 3) {
            const auto q = static_cast<std::size_t>(slot - 1);
            // dpos refers to x' = D x + t, so the derivative by x_q takes column q of D: the sum
            // over i of D(i, q) dpos[i]. If the position was not displaced in sum_atoms, x' is x
            // and dpos applies directly.
            if (opt.translation && Dm)
                d = static_cast<float>((*Dm)(0, q)) * dpos[0] +
                    static_cast<float>((*Dm)(1, q)) * dpos[1] +
                    static_cast<float>((*Dm)(2, q)) * dpos[2];
            else
                d = dpos[q];
        } else if (slot == 4) {
            // B appears in the weight as exp(-B ss), so the weight changes by -ss p. The
            // anisotropic factor is in the sums and is not affected.
            d = contribution(-ss * as.p, nullptr, nullptr, nullptr, nullptr);
        } else if (slot == 5) {
            d = contribution(as.p_unit, nullptr, nullptr, nullptr, nullptr);
        } else if (slot == 12) {
            Mat3 dA{}, dB{};
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t k = 0; k < 3; ++k) {
                    // The magnetic phase is in turns and enters multiplied by sk, which gives the
                    // factor 2 pi sk. It is the same for all operators, so the plain sums are
                    // enough and no index-weighted ones are needed.
                    dA(i, k) = -fic * Two_Pi * sk * as.Bs(i, k);
                    dB(i, k) = IC == 1 ? Two_Pi * sk * as.Bc(i, k) : 0.0f;
                }
            d = contribution(0.0f, &dA, &dB, nullptr, nullptr);
        } else if (!spher) {
            Vec3 e{};
            // The unit vector selects the component: slot 7 gives (7 - 6) % 3 = 1, the second
            // component of R, and slot 10 gives 1 as well, the second one of I. The value is
            // linear in the moment, so the derivative does not depend on its size.
            e[static_cast<std::size_t>((slot - 6) % 3)] = 1.0f;
            d = slot <= 8 ? contribution(0.0f, nullptr, nullptr, &e, nullptr)
                          : contribution(0.0f, nullptr, nullptr, nullptr, &e);
        } else {
            // The derivative by the modulus is the direction vector, which exists for a zero
            // moment too. The angle derivatives were formed per degree, the unit in which the
            // parameters are held.
            const Vec3 *dv = nullptr;
            switch (slot) {
            case 6:
                dv = &mo.R_unit;
                break;
            case 7:
                dv = &mo.dR_phi;
                break;
            case 8:
                dv = &mo.dR_theta;
                break;
            case 9:
                dv = &mo.I_unit;
                break;
            case 10:
                dv = &mo.dI_phi;
                break;
            default:
                dv = &mo.dI_theta;
                break;
            }
            d = slot <= 8 ? contribution(0.0f, nullptr, nullptr, dv, nullptr)
                          : contribution(0.0f, nullptr, nullptr, nullptr, dv);
        }
        D(static_cast<std::size_t>(np - 1)) += mult * d;
    }
}

void add_magnetic_derivatives(const Magnetic_Reflection &r, const Moment_Store &st, int nat,
                              int iat0, const Vec3 &F, const Vec3 &G, const Magnetic_Options &opt) {
    const Vec3 g = reciprocal_direction(r);
    const float gF = lkrn_vec3::dot(g, F), gG = lkrn_vec3::dot(g, G);
    const float ca = r.ca, cb = r.cb, cg = r.cg, ss = r.ss;
    // This is the gradient of |V|^2 - (g V)^2 / (4 ss). In the example of a = 5 and h = (1, 0, 0),
    // V = (3, 0, 0) has gV = 0.6, and the first component is 2 (3 - 0.2 * 0.6 * 0.25 / 0.01) = 0,
    // so a change along q has no effect on the intensity.
    auto grad = [&](const Vec3 &V, float gV) {
        return Vec3{2.0f * ((V[0] + V[1] * cg + V[2] * cb) - g[0] * gV * 0.25f / ss),
                    2.0f * ((V[1] + V[0] * cg + V[2] * ca) - g[1] * gV * 0.25f / ss),
                    2.0f * ((V[2] + V[0] * cb + V[1] * ca) - g[2] * gV * 0.25f / ss)};
    };
    const Vec3 dYdF = grad(F, gF), dYdG = grad(G, gG);
    const auto &sums = atom_sums();
    for (int j = 0; j < nat; ++j) {
        const Atom_Sums &as = sums[static_cast<std::size_t>(j)];
        if (!as.used)
            continue;
        const int iat = iat0 + j + 1;
        atom_derivatives(r, as, st.m[static_cast<std::size_t>(iat - 1)], iat, dYdF, dYdG, opt);
    }
}

void magnetic_sum(bool fast, int ipat, int offset, int iref, int iph, int NSYM, int nat, int iat0,
                  int ICENT, const Vec3 &hr, float ss, float &F2, const Magnetic_Options &opt) {
    // The steps depend on each other: the operator tables complete r, sum_atoms needs them
    // together with the moments, and the derivatives reuse the sums that sum_atoms left in its
    // static store. F2 is assigned, so its value on entry does not matter.
    Magnetic_Reflection r =
        begin_magnetic_reflection(fast, ipat, offset, iref, iph, NSYM, ICENT, hr, ss, opt);
    const Moment_Store &st = prepared_moments(fast, iph, nat, iat0);
    fill_operator_tables(r, opt);
    Vec3 F{}, G{};
    sum_atoms(r, st, nat, iat0, opt, F, G);
    F2 = store_magnetic_vector(r, F, G);
    // deriv is false for the fast form, so the derivatives never meet weights whose parts
    // atom_weight has not filled.
    if (r.deriv)
        add_magnetic_derivatives(r, st, nat, iat0, F, G, opt);
}

} // namespace

void Magnetic_Sf_Components(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                            const Vec3 &hr, float ss, float &F2, const Magnetic_Options &opt) {
    // The offset of 0 is a filler, since the row it would select is used by the fast form alone.
    magnetic_sum(false, ipat, 0, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F2, opt);
}

void Magnetic_Sf_Components_Fast(int ipat, int offset, int iref, int iph, int NSYM, int nat,
                                 int iat0, int ICENT, const Vec3 &hr, float ss, float &F2,
                                 const Magnetic_Options &opt) {
    // Fast_Atom_Table must hold the form factors of this phase's reflections before the call.
    // offset is the reflection number whose atoms occupy the first nat rows, so iref must not
    // exceed it.
    magnetic_sum(true, ipat, offset, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F2, opt);
}

} // namespace lkrn_structure_factors
