// The structure factor of a type-4 phase: free atoms as in a nuclear phase,
// group atoms at their regenerated positions, TLS atoms with the betas of
// their group's tensors. Every partial sum of an atom is kept with its
// derivatives, so that the derivatives of F2 (the Friedel mean, or |F|^2 of
// integrated intensities) are exact, anomalous terms included; group
// parameters get them through the chain rule of x = M v + origin, satellites
// through their reference atoms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/form_factors/form_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/rigid_bodies/rigid_detail.h"
#include "library/foundation/math_3D.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_rigid_bodies {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace m3 = lkrn_math_3d;
using detail::cross;
using detail::dot;
using lkrn_model_slots::Atom_Slot;

constexpr float Two_Pi = 6.2831855f;
constexpr float Two_Pi2 = 19.7392088f;
constexpr int Ff_First = 19, Ff_Slots = 46; // columns 19..64

std::size_t ix(int a) {
    return static_cast<std::size_t>(a - 1);
}

// The derivatives of the four sums of an atom (cosine and sine with Re g,
// cosine and sine with Im g) with respect to one quantity.
struct D4 {
    float c = 0, s = 0, c2 = 0, s2 = 0;
};

enum class Kind { Group, Free, Tls };

struct Atom_Work {
    Kind kind = Kind::Group;
    bool special = false; // per-operator form factor
    bool aniso = false;
    float f = 0, fpp = 0, tiso = 0, occ = 0;
    Vec3 x{};
    std::array<float, 6> beta{};
    Vec3 r{}; // TLS vector
    const Rigid_Body_Group *tls = nullptr;
    float c = 0, s = 0, c2 = 0, s2 = 0;
    std::array<D4, 3> dx{};         // by x, y, z (fractional)
    std::array<D4, 6> db{};         // by beta11 .. beta23
    std::array<D4, 21> dt{};        // by the TLS terms
    std::array<D4, 3> dr{};         // by the TLS vector
    std::array<D4, Ff_Slots> dff{}; // by columns 19..64
};

struct Op {
    Vec3 H{};
    float tau = 0;
    Vec3 q{}; // H M, the reflection in the Cartesian frame
};

struct Sf_Scratch {
    std::array<Atom_Work, t::Max_Atoms> atoms;
    std::array<Op, t::Max_Phase_Operators> ops;
    std::array<float, 64> dre{}, dim{};
    // Fractional position gradients of the atoms (satellites push into their
    // reference atoms), and per group the angle accumulators.
    std::array<Vec3, t::Max_Atoms> grad{};
    std::array<Vec3, t::Max_Atoms> grad_r{};    // TLS vector gradients
    std::array<Vec3, t::Max_Atoms> grad_w{};    // Cartesian, through the TLS vectors
    std::array<Vec3, t::Max_Atoms> grad_cart{}; // Cartesian, Z-matrix members
    std::array<Vec3, Max_Groups> angle_acc{};
    std::array<std::array<float, 21>, Max_Groups> tls_acc{};
};

Sf_Scratch &scratch() {
    static Sf_Scratch s;
    return s;
}

// f and f'' of species s for the pattern.
void scattering_factor(int ipat, int iph, int s, float ss, float &f, float &fpp) {
    if (s < 1) {
        f = 1.0f;
        fpp = 0.0f;
        return;
    }
    const auto ps = ix(ipat);
    const auto si = ix(std::min(s, t::Max_Species));
    const auto &rec = t::Form_Factor_Tables[ps][si];
    fpp = t::Dfpp[ps][si];
    const int nsc = t::Nsc[ps];
    if (nsc < 0 && s <= -nsc && rec.count > 0) {
        // Linear interpolation in the species' table at 2000 sin(theta)/lambda.
        const float xv = 2000.0f * std::sqrt(ss);
        const int n = std::min(rec.count, t::Max_Form_Factor_Pairs);
        float tab = rec.f[0];
        if (xv >= rec.x[ix(n)]) {
            tab = rec.f[ix(n)];
        } else {
            for (int k = 1; k < n; ++k)
                if (xv < rec.x[ix(k + 1)]) {
                    if (xv >= rec.x[ix(k)]) {
                        const float w = (xv - rec.x[ix(k)]) / (rec.x[ix(k + 1)] - rec.x[ix(k)]);
                        tab = rec.f[ix(k)] + w * (rec.f[ix(k + 1)] - rec.f[ix(k)]);
                    }
                    break;
                }
        }
        f = tab + t::Dfp[ps][si];
        return;
    }
    const auto &c = rec.f;
    f = t::Dfp[ps][si] + c[8];
    for (std::size_t i = 0; i < 4; ++i)
        f += c[2 * i] * std::exp(-c[2 * i + 1] * ss);
    if (std::abs(t::Phase_Pattern(iph)[ps].Jtyp) == 4)
        f = 0.023934f * (c[10] - f) / ss;
}

// The group whose TLS tensors an atom of group g uses, or null.
const Rigid_Body_Group *tls_group(int g) {
    if (g < 1)
        return nullptr;
    const Rigid_Body_Group &r = Rigid_Body_Groups[ix(g)];
    if (std::abs(r.option) == 5 && r.tls == 1)
        return &r;
    if (std::abs(r.option) == 2 && r.ipg >= 1 && r.ipg <= Max_Groups) {
        const Rigid_Body_Group &m = Rigid_Body_Groups[ix(r.ipg)];
        if (std::abs(m.option) == 5 && m.tls == 1)
            return &m;
    }
    return nullptr;
}

Mat3 full_s(const std::array<float, 9> &S) {
    return Mat3::from_rows(Vec3{S[0], S[3], S[4]}, Vec3{S[6], S[1], S[5]}, Vec3{S[7], S[8], S[2]});
}
Mat3 sym(const std::array<float, 6> &v) {
    return Mat3::from_rows(Vec3{v[0], v[3], v[4]}, Vec3{v[3], v[1], v[5]}, Vec3{v[4], v[5], v[2]});
}

// The 21 derivatives of -2 pi^2 q U q^T (q = H M) and the three by the TLS
// vector, for TLS tensors L, S and vector r.
void tls_derivatives(const Vec3 &q, const Vec3 &r, const Mat3 &L, const Mat3 &S,
                     std::array<float, 21> &D, Vec3 *dr) {
    const Vec3 p = cross(r, q); // A^T q
    const float k = -Two_Pi2;
    const std::array<std::array<int, 2>, 6> pairs{{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
    for (std::size_t m = 0; m < 6; ++m) {
        const auto a = static_cast<std::size_t>(pairs[m][0]),
                   b = static_cast<std::size_t>(pairs[m][1]);
        const float g = a == b ? 1.0f : 2.0f;
        D[m] = k * g * q[a] * q[b];
        D[6 + m] = k * g * p[a] * p[b];
    }
    // S(a, b) enters as 2 p_a q_b; storage S11 S22 S33 S12 S13 S23 S21 S31 S32.
    const std::array<std::array<int, 2>, 9> s_ab{
        {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}}};
    for (std::size_t m = 0; m < 9; ++m)
        D[12 + m] = k * 2.0f * p[ix(s_ab[m][0] + 1)] * q[ix(s_ab[m][1] + 1)];
    // The diagonal three sum to zero (a common shift leaves U alone).
    D[14] = -(D[12] + D[13]);
    if (dr) {
        const Vec3 w = L * p + S * q;
        *dr = (2.0f * k) * cross(q, w);
    }
}

// Sums of one atom over the operators.
void atom_sums(Atom_Work &w, int ipat, int iph, int iat, int sp, int nsym, float ss, bool acentric,
               bool deriv, bool fast, const Mat3 &L, const Mat3 &S, Sf_Scratch &sc) {
    w.c = w.s = w.c2 = w.s2 = 0;
    if (deriv) {
        w.dx = {};
        w.db = {};
        w.dt = {};
        w.dr = {};
        if (w.special)
            w.dff = {};
    }
    const bool tls = w.kind == Kind::Tls && !fast;
    std::array<float, 21> D{};
    Vec3 drv{};
    for (int n = 0; n < nsym; ++n) {
        const Op &o = sc.ops[ix(n + 1)];
        const Vec3 &H = o.H;
        const float u = dot(H, w.x) + o.tau;
        const float ph = Two_Pi * (u - std::floor(u));
        const float cs = std::cos(ph), sn = std::sin(ph);
        float e = 0;
        if (w.aniso || tls) {
            const auto &b = w.beta;
            e = b[0] * H[0] * H[0] + b[1] * H[1] * H[1] + b[2] * H[2] * H[2] +
                2.0f * (b[3] * H[0] * H[1] + b[4] * H[0] * H[2] + b[5] * H[1] * H[2]);
        }
        const float T = e == 0.0f ? 1.0f : std::exp(-e);
        float gr = 1.0f, gi = 0.0f;
        if (w.special && !fast) {
            const std::span<float> dre = deriv ? std::span<float>(sc.dre) : std::span<float>();
            const std::span<float> dim = deriv ? std::span<float>(sc.dim) : std::span<float>();
            if (lkrn_text::trim(t::Typ(iat)) == "SASH")
                lkrn_form_factors::Scatterer_Form_Factor(ipat, iph, sp, iat, ss, H, gr, gi, dre,
                                                         dim);
            else
                lkrn_form_factors::Form_Factor_Option(ipat, iph, sp, iat, ss, H, gr, gi, dre, dim);
        }
        const float Tc = T * cs, Ts = acentric ? T * sn : 0.0f;
        w.c += gr * Tc;
        w.c2 += gi * Tc;
        w.s += gr * Ts;
        w.s2 += gi * Ts;
        if (!deriv)
            continue;
        // d cos = -sin d phi, d sin = cos d phi.
        const float Tsn = T * sn, Tcs = acentric ? T * cs : 0.0f;
        // The imaginary form-factor parts exist for special scatterers only.
        const bool im = w.special;
        for (std::size_t i = 0; i < 3; ++i) {
            const float k = Two_Pi * H[i];
            w.dx[i].c -= k * gr * Tsn;
            w.dx[i].s += k * gr * Tcs;
            if (im) {
                w.dx[i].c2 -= k * gi * Tsn;
                w.dx[i].s2 += k * gi * Tcs;
            }
        }
        const float rc = gr * Tc, rs = gr * Ts;
        auto add = [&](D4 &d, float factor) {
            d.c += factor * rc;
            d.s += factor * rs;
            if (im) {
                d.c2 += factor * gi * Tc;
                d.s2 += factor * gi * Ts;
            }
        };
        if (w.kind == Kind::Free && w.aniso) {
            const std::array<float, 6> qq{H[0] * H[0],        H[1] * H[1],
                                          H[2] * H[2],        2.0f * H[0] * H[1],
                                          2.0f * H[0] * H[2], 2.0f * H[1] * H[2]};
            for (std::size_t m = 0; m < 6; ++m)
                add(w.db[m], -qq[m]);
        }
        if (tls) {
            tls_derivatives(o.q, w.r, L, S, D, &drv);
            for (std::size_t m = 0; m < 21; ++m)
                add(w.dt[m], D[m]);
            for (std::size_t i = 0; i < 3; ++i)
                add(w.dr[i], drv[i]);
        }
        if (w.special)
            for (std::size_t p = 0; p < Ff_Slots; ++p) {
                const float a = sc.dre[p + Ff_First - 1], b = sc.dim[p + Ff_First - 1];
                auto &d = w.dff[p];
                d.c += a * Tc;
                d.c2 += b * Tc;
                d.s += a * Ts;
                d.s2 += b * Ts;
            }
    }
}

void write_ort_records(int unit, int i, int iat, const Atom_Work &w) {
    const std::string sp = lkrn_text::fit(t::Typ(iat), 2);
    rt::write_unit(unit, "(a,a2,i2,3f8.5,/,a,a2,i2,1x,6f8.5)",
                   {"ATOM      ", sp, i, w.x[0], w.x[1], w.x[2], "BETA      ", sp, i, w.beta[0],
                    w.beta[1], w.beta[2], w.beta[3], w.beta[4], w.beta[5]});
}

void refresh(int ipat, int iph, int nat, int iat0, bool fast) {
    const int cycle = lkrn_run_globals::Cycle_Number;
    if (cycle != Rigid_Body_Refresh_Cycle) {
        Setup_Flag.fill(0);
        Rigid_Body_Refresh_Cycle = cycle;
    }
    if (Setup_Flag[ix(iph)] == 1)
        return;
    if (fast)
        Rigid_Body_Setup_Fast(iph, nat, iat0);
    else
        rigid_body_tls(ipat, iph, nat, iat0);
    if (Zmatrix_Groups_Per_Phase[ix(iph)] != 0)
        Build_Group_Molecules(iph);
}

struct Totals {
    double P[8]{};
};

// Coefficients of the four sums of an atom in dF2 (per unit of f w).
struct Alpha {
    float c, s, c2, s2;
    float of(const D4 &d) const { return c * d.c + s * d.s + c2 * d.c2 + s2 * d.s2; }
};

void add_deriv(int np, float sign, float value) {
    if (np > 0)
        lkrn_work_arrays::Work_Arrays.DERIV(ix(np)) += sign * value;
}

struct Deriv_Context {
    int ipat, iph, nat, iat0;
    float nfact;
    float G[8];
    const Mat3 *A, *M;
};

float atom_sign(int a, int s) {
    return t::Atom_Param_Table.sf_multiplier(a, s) < 0.0f ? -1.0f : 1.0f;
}

void atom_deriv(int a, int s, float value, float nfact) {
    const int np = t::Atom_Param_Table.param_number(a, s);
    if (np != 0)
        add_deriv(np, atom_sign(a, s) * nfact, value);
}

Vec3 s0_of(int a) {
    const Vec3 &sp = Group_Atom_Spherical[ix(a)];
    return m3::get_cart_from_spher_sp(sp[0], sp[1], sp[2]);
}

// d v / d (internal coordinate k) of a member of a group with rotation Q.
Vec3 internal_direction(const Rigid_Body_Group &g, int a, int k) {
    const int kind = t::KIND(a);
    if (kind == 1) {
        Vec3 e{};
        e[ix(k + 1)] = 1.0f;
        return g.Q * e;
    }
    if (kind == 2) {
        const float rho = t::Atom_Param_Table.value(a, Atom_Slot::Dm_In),
                    ph = t::Atom_Param_Table.value(a, Atom_Slot::TheIn);
        const Vec3 d = k == 0   ? Vec3{std::cos(ph), std::sin(ph), 0.0f}
                       : k == 1 ? Vec3{-rho * std::sin(ph), rho * std::cos(ph), 0.0f}
                                : Vec3{0.0f, 0.0f, 1.0f};
        return g.Q * d;
    }
    const Vec3 &sp = Group_Atom_Spherical[ix(a)];
    const float r = sp[0], th = sp[1], ph = sp[2];
    const float st = std::sin(th), ct = std::cos(th), sf = std::sin(ph), cf = std::cos(ph);
    const Vec3 d = k == 0   ? Vec3{st * cf, st * sf, ct}
                   : k == 1 ? Vec3{r * ct * cf, r * ct * sf, -r * st}
                            : Vec3{-r * st * sf, r * st * cf, 0.0f};
    return g.Q * d;
}

// A Z-matrix member's internal values move the members that hang on it:
// the gradient of each refined column sums over the group (Jacobian of
// the set-up).
void zmatrix_derivatives(int first_atom, const Sf_Scratch &sc, float nfact) {
    int m = 0;
    for (int g = 1; g <= Max_Groups && m == 0; ++g)
        if (Zmatrix_Group_First_Atom[ix(g)] == first_atom && Zmatrix_Group_Atom_Count[ix(g)] > 0)
            m = g;
    if (m == 0)
        return;
    const int n = Zmatrix_Group_Atom_Count[ix(m)];
    const auto un = static_cast<std::size_t>(n);
    const auto &J = Zmatrix_Jacobian[ix(m)];
    const auto &refined = Zmatrix_Column_Refined[ix(m)];
    if (J.size() != un * 3 * un || refined.size() != un * 3)
        return;
    for (std::size_t q = 0; q < un * 3; ++q) {
        if (!refined[q])
            continue;
        const Vec3 *row = J.data() + q * un;
        float v = 0.0f;
        for (std::size_t j = 0; j < un; ++j)
            v += dot(sc.grad_cart[ix(first_atom) + j], row[j]);
        atom_deriv(first_atom + static_cast<int>(q / 3), 9 + static_cast<int>(q % 3), v, nfact);
    }
}

// The TLS vector of an atom is r = w - c: w its Cartesian offset from the
// main group's origin (a satellite's v plus its reference atom's v), c the
// centre of mass of the main group and its satellites when IPG is 1, else 0.
// grad_w receives dF/dv of every atom through the vectors: each atom's own
// term, less its mass share of all, and a satellite's term again on its
// reference atom.
void tls_vector_gradients(const Deriv_Context &d, Sf_Scratch &sc) {
    const int g_first = Groups_Before[ix(d.iph)] + 1, g_last = Groups_After[ix(d.iph)];
    for (int i = 1; i <= d.nat; ++i)
        sc.grad_w[ix(d.iat0 + i)] = Vec3{};
    for (int g = g_first; g <= g_last; ++g) {
        const Rigid_Body_Group &main = Rigid_Body_Groups[ix(g)];
        if (!(std::abs(main.option) == 5 && main.tls == 1))
            continue;
        const bool weighted = main.ipg == 1 && main.mass > 0.0f;
        Vec3 sum_r{};
        if (weighted)
            for (int i = 1; i <= d.nat; ++i)
                if (sc.atoms[ix(i)].kind == Kind::Tls && sc.atoms[ix(i)].tls == &main)
                    sum_r += sc.grad_r[ix(d.iat0 + i)];
        for (int i = 1; i <= d.nat; ++i) {
            const int a = d.iat0 + i;
            if (!(sc.atoms[ix(i)].kind == Kind::Tls && sc.atoms[ix(i)].tls == &main))
                continue;
            Vec3 Gw = sc.grad_r[ix(a)];
            if (weighted)
                Gw -= (Group_Atom_Mass[ix(a)] / main.mass) * sum_r;
            sc.grad_w[ix(a)] += Gw;
            const Rigid_Body_Group &own = Rigid_Body_Groups[ix(Atom_Group[ix(a)])];
            if (std::abs(own.option) == 2 && own.ref_atom[0] >= 1)
                sc.grad_w[ix(own.ref_atom[0])] += Gw;
        }
    }
}

void group_derivatives(const Deriv_Context &d, Sf_Scratch &sc) {
    const int g_first = Groups_Before[ix(d.iph)] + 1, g_last = Groups_After[ix(d.iph)];
    const Mat3 Mt = lkrn_vec3::transpose(*d.M), At = lkrn_vec3::transpose(*d.A);
    for (int g = g_first; g <= g_last; ++g) {
        sc.angle_acc[ix(g)] = Vec3{};
        Rigid_Body_Groups[ix(g)].origin_grad = Vec3{};
    }
    tls_vector_gradients(d, sc);
    // Satellites first, the last one first: they push into their references.
    for (int g = g_last; g >= g_first; --g) {
        Rigid_Body_Group &rg = Rigid_Body_Groups[ix(g)];
        if (std::abs(rg.option) != 2)
            continue;
        float gth = 0, gph = 0, gch = 0;
        for (int i = 1; i <= d.nat; ++i) {
            const int a = d.iat0 + i;
            if (Atom_Group[ix(a)] != g)
                continue;
            const Vec3 G = Mt * sc.grad[ix(a)] + sc.grad_w[ix(a)];
            sc.grad[ix(rg.ref_atom[0])] += sc.grad[ix(a)];
            const Vec3 s0 = s0_of(a);
            gth += dot(G, rg.dQ_dtheta * s0);
            gph += dot(G, rg.dQ_dphi * s0);
            gch += dot(G, rg.dQ_dchi * s0);
            for (int k = 0; k < 3; ++k)
                atom_deriv(a, 9 + k, dot(G, internal_direction(rg, a, k)), d.nfact);
        }
        atom_deriv(rg.first_atom, 15, gch, d.nfact);
        if (rg.ref_atom[1] == 0) {
            if (rg.ipg >= 1 && rg.ipg <= Max_Groups) {
                sc.angle_acc[ix(rg.ipg)][0] += gth;
                sc.angle_acc[ix(rg.ipg)][1] += gph;
            }
        } else {
            // theta and phi are the polar angles of A (x1 - x2).
            const Vec3 dv = *d.A * (rg.ref_pos[0] - rg.ref_pos[1]);
            float r = 0, th = 0, ph = 0;
            m3::get_spheric_coord_sp(dv, r, th, ph);
            if (r > detail::Degenerate_Length) {
                const float st = std::sin(th);
                const Vec3 e_th{std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -st};
                const Vec3 e_ph{-std::sin(ph), std::cos(ph), 0.0f};
                Vec3 Gd = (gth / r) * e_th;
                if (std::abs(st) > detail::Degenerate_Length)
                    Gd += (gph / (r * st)) * e_ph;
                const Vec3 gf = At * Gd;
                sc.grad[ix(rg.ref_atom[0])] += gf;
                sc.grad[ix(rg.ref_atom[1])] -= gf;
            }
        }
    }
    // Groups placed by their own origin and angles.
    for (int g = g_first; g <= g_last; ++g) {
        Rigid_Body_Group &rg = Rigid_Body_Groups[ix(g)];
        const int op = std::abs(rg.option);
        if (op == 2)
            continue;
        Vec3 &acc = sc.angle_acc[ix(g)];
        for (int i = 1; i <= d.nat; ++i) {
            const int a = d.iat0 + i;
            if (Atom_Group[ix(a)] != g)
                continue;
            rg.origin_grad += sc.grad[ix(a)];
            // The position and, for TLS members, the TLS vectors move with v.
            const Vec3 Gv = Mt * sc.grad[ix(a)] + sc.grad_w[ix(a)];
            const Vec3 s0 = s0_of(a);
            acc[0] += dot(Gv, rg.dQ_dtheta * s0);
            acc[1] += dot(Gv, rg.dQ_dphi * s0);
            acc[2] += dot(Gv, rg.dQ_dchi * s0);
            if (op != 4)
                for (int k = 0; k < 3; ++k)
                    atom_deriv(a, 9 + k, dot(Gv, internal_direction(rg, a, k)), d.nfact);
            else
                sc.grad_cart[ix(a)] = Gv;
        }
        if (op == 4)
            zmatrix_derivatives(rg.first_atom, sc, d.nfact);
        for (int k = 0; k < 3; ++k)
            atom_deriv(rg.first_atom, 12 + k, rg.origin_grad[ix(k + 1)], d.nfact);
        atom_deriv(rg.first_atom, 7, acc[0], d.nfact);
        atom_deriv(rg.first_atom, 8, acc[1], d.nfact);
        atom_deriv(rg.first_atom, 15, acc[2], d.nfact);
    }
}

} // namespace

namespace {

struct Call {
    int ipat, iref, iph, NSYM, nat, iat0, ICENT;
    const Vec3 &hr;
    float ss;
};

// Per atom: role, scattering factor, position, exponent terms.
void prepare_atoms(const Call &c, bool fast, Sf_Scratch &sc) {
    const auto ps = ix(c.ipat);
    const Mat3 &M = t::Phase_Cell_Type(c.iph).Orth_Cr_cel;
    for (int i = 1; i <= c.nat; ++i) {
        const int a = c.iat0 + i;
        Atom_Work &w = sc.atoms[ix(i)];
        const int g = Atom_Label_Number[ix(a)] == 0 ? 0 : Atom_Group[ix(a)];
        w.tls = fast ? nullptr : tls_group(g);
        w.kind = g == 0 ? Kind::Free : (w.tls ? Kind::Tls : Kind::Group);
        const int sp = t::Species_Index[ps][ix(a)][0];
        w.special = sp < 1;
        scattering_factor(c.ipat, c.iph, sp, c.ss, w.f, w.fpp);
        w.tiso = std::exp(-t::Atom_Param_Table.value(a, Atom_Slot::Biso) * c.ss);
        w.occ = t::Atom_Param_Table.value(a, Atom_Slot::Occ);
        w.x = Vec3{t::Atom_Param_Table.value(a, Atom_Slot::X),
                   t::Atom_Param_Table.value(a, Atom_Slot::Y),
                   t::Atom_Param_Table.value(a, Atom_Slot::Z)};
        w.beta = {};
        w.aniso = false;
        if (w.kind == Kind::Free) {
            for (int k = 0; k < 6; ++k)
                w.beta[ix(k + 1)] = t::Atom_Param_Table.value(a, Atom_Slot::Beta11 + k);
            for (float b : w.beta)
                w.aniso = w.aniso || b != 0.0f;
        } else if (w.kind == Kind::Tls) {
            Vec3 r = Group_Atom_Cartesian[ix(a)];
            const Rigid_Body_Group &own = Rigid_Body_Groups[ix(g)];
            if (std::abs(own.option) == 2)
                r += Group_Atom_Cartesian[ix(own.ref_atom[0])];
            // Measured from the libration centre (Schomaker-Trueblood).
            w.r = r - w.tls->com;
            w.beta = Cartesian_U_To_Betas(Tls_U(*w.tls, w.r), M);
            w.aniso = true;
        }
    }
}

float sf_call(const Call &c, bool fast) {
    refresh(c.ipat, c.iph, c.nat, c.iat0, fast);
    Sf_Scratch &sc = scratch();
    const auto ph = ix(c.iph);
    const auto ps = ix(c.ipat);
    const auto &ops = t::Phase_Symmetry[ph].Space_Group.SymOp;
    const int nsym =
        std::clamp(std::min(c.NSYM, static_cast<int>(ops.size())), 0, t::Max_Phase_Operators);
    const Mat3 &A = t::Phase_Cell_Type[ph].Cr_Orth_cel;
    const Mat3 &M = t::Phase_Cell_Type[ph].Orth_Cr_cel;
    const bool acentric = c.ICENT == 1;
    const bool deriv = !fast && lkrn_run_globals::Refined_Parameter_Count != 0 &&
                       std::abs(t::Job[0]) <= 1 && !t::No_Refined_Atom_Params[ph];
    for (int n = 0; n < nsym; ++n) {
        const auto &R = ops[ix(n + 1)].Rot;
        const auto &tr = ops[ix(n + 1)].Tr;
        Op &o = sc.ops[ix(n + 1)];
        for (std::size_t i = 0; i < 3; ++i)
            o.H[i] = c.hr[0] * static_cast<float>(R(0, i)) + c.hr[1] * static_cast<float>(R(1, i)) +
                     c.hr[2] * static_cast<float>(R(2, i));
        o.tau = dot(c.hr, tr);
        o.q = o.H * M;
    }
    prepare_atoms(c, fast, sc);
    const bool ort = !fast && !Ort_Written && Ort_Unit != 0;
    Totals P;
    for (int i = 1; i <= c.nat; ++i) {
        const int a = c.iat0 + i;
        Atom_Work &w = sc.atoms[ix(i)];
        Mat3 L{}, S{};
        if (w.tls) {
            L = sym(w.tls->L);
            S = full_s(w.tls->S);
        }
        atom_sums(w, c.ipat, c.iph, a, t::Species_Index[ps][ix(a)][0], nsym, c.ss, acentric, deriv,
                  fast, L, S, sc);
        if (ort && w.kind != Kind::Group)
            write_ort_records(Ort_Unit, i, a, w);
        const double fw = static_cast<double>(w.f * w.occ * w.tiso);
        const double fppw = static_cast<double>(w.fpp * w.occ * w.tiso);
        P.P[0] += fw * w.c;
        P.P[1] += fppw * w.c2;
        P.P[2] += fppw * w.c;
        P.P[3] += fw * w.c2;
        P.P[4] += fw * w.s2;
        P.P[5] += fppw * w.s;
        P.P[6] += fppw * w.s2;
        P.P[7] += fw * w.s;
    }
    if (ort) {
        rt::close_unit(Ort_Unit);
        Ort_Unit = 0;
        Ort_Written = true;
    }
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto ri = ix(c.iref);
    const float afact = t::Afact[ph];
    const int irf = t::Phase_Pattern[ph][ps].Irf;
    if (irf == 3 || irf == -4) {
        P.P[0] += static_cast<double>(ra.ASFA(ri, ps) / afact);
        P.P[2] += static_cast<double>(ra.BSFA(ri, ps) / afact);
    }
    const double *p = P.P;
    const float A_ = static_cast<float>(p[0] - p[4] - p[5] - p[1]);
    const float B_ = static_cast<float>(p[2] - p[6] + p[7] + p[3]);
    if (!(irf == 3 || irf == -4)) {
        ra.ASFA(ri, ps) = A_ * afact;
        ra.BSFA(ri, ps) = B_ * afact;
    }
    const bool exact =
        std::abs(t::Phase_Pattern[ph][ps].Jtyp) == 4 && std::abs(t::Int_Data_Type[ps][ph]) < 2;
    const double F2d = exact ? static_cast<double>(A_) * A_ + static_cast<double>(B_) * B_
                             : (p[0] - p[1]) * (p[0] - p[1]) + (p[2] + p[3]) * (p[2] + p[3]) +
                                   (p[4] + p[5]) * (p[4] + p[5]) + (p[6] - p[7]) * (p[6] - p[7]);
    const float nfact = static_cast<float>(t::Nfact[ph]);
    const float F2 = static_cast<float>(F2d) * nfact;
    if (!fast && (t::Fou[ps] != 0 || t::Rpa == -1)) {
        const float m = A_ * A_ + B_ * B_;
        float v = m >= 1.0E-5f ? B_ / std::sqrt(m) : 0.0f;
        v = std::clamp(v, -1.0f, 1.0f);
        float psi = m >= 1.0E-6f ? std::asin(v) : 0.0f;
        if (A_ < 0.0f)
            psi = 3.14159265f - psi;
        if (psi < 0.0f)
            psi += 2.0f * 3.14159265f;
        ra.PHASEN(ri, ps) = psi;
    }
    if (!deriv)
        return F2;

    // dF2 / dP_k.
    float G[8];
    if (exact) {
        const float a2 = 2.0f * A_, b2 = 2.0f * B_;
        const float g[8] = {a2, -a2, b2, b2, -a2, -a2, -b2, b2};
        std::copy(g, g + 8, G);
    } else {
        const auto f = [](double v) { return static_cast<float>(2.0 * v); };
        const float g[8] = {f(p[0] - p[1]), f(p[1] - p[0]), f(p[2] + p[3]), f(p[3] + p[2]),
                            f(p[4] + p[5]), f(p[5] + p[4]), f(p[6] - p[7]), f(p[7] - p[6])};
        std::copy(g, g + 8, G);
    }
    const int g_first = Groups_Before[ph] + 1, g_last = Groups_After[ph];
    for (int g = g_first; g <= g_last; ++g)
        sc.tls_acc[ix(g)] = {};
    for (int i = 1; i <= c.nat; ++i) {
        const int a = c.iat0 + i;
        const Atom_Work &w = sc.atoms[ix(i)];
        const float f0 = w.f * w.tiso, fpp0 = w.fpp * w.tiso; // per unit occupancy
        const Alpha u{G[0] * f0 + G[2] * fpp0, G[7] * f0 + G[5] * fpp0, G[3] * f0 + G[1] * fpp0,
                      G[4] * f0 + G[6] * fpp0};
        const Alpha al{u.c * w.occ, u.s * w.occ, u.c2 * w.occ, u.s2 * w.occ};
        const D4 base{w.c, w.s, w.c2, w.s2};
        const float dbase = u.of(base);
        Vec3 gx{};
        for (std::size_t k = 0; k < 3; ++k)
            gx[k] = al.of(w.dx[k]);
        sc.grad[ix(a)] = gx;
        Vec3 gr{};
        if (w.kind == Kind::Tls)
            for (std::size_t k = 0; k < 3; ++k)
                gr[k] = al.of(w.dr[k]);
        sc.grad_r[ix(a)] = gr;
        for (int s = 1; s <= 3; ++s)
            atom_deriv(a, s, gx[ix(s)], nfact);
        atom_deriv(a, 4, -c.ss * w.occ * dbase, nfact);
        atom_deriv(a, 5, dbase, nfact);
        if (w.kind == Kind::Free) {
            if (t::N_t(a) > 1)
                for (int s = 13; s <= 18; ++s)
                    atom_deriv(a, s, al.of(w.db[ix(s - 12)]), nfact);
            if (w.special)
                for (int s = Ff_First; s <= 64; ++s)
                    atom_deriv(a, s, al.of(w.dff[ix(s - Ff_First + 1)]), nfact);
        } else if (w.kind == Kind::Tls) {
            const int tg = static_cast<int>(w.tls - Rigid_Body_Groups.data()) + 1;
            for (std::size_t m = 0; m < 21; ++m)
                sc.tls_acc[ix(tg)][m] += al.of(w.dt[m]);
        }
    }
    const Deriv_Context dc{c.ipat, c.iph, c.nat, c.iat0, nfact, {}, &A, &M};
    group_derivatives(dc, sc);
    for (int g = g_first; g <= g_last; ++g) {
        const Rigid_Body_Group &rg = Rigid_Body_Groups[ix(g)];
        if (!(std::abs(rg.option) == 5 && rg.tls == 1))
            continue;
        const auto &acc = sc.tls_acc[ix(g)];
        for (int m = 1; m <= 21; ++m) {
            // S22 follows S11 and S33: the refined pair carries the constrained model.
            float v = acc[ix(m)];
            if (m == 13 || m == 15)
                v -= acc[13];
            else if (m == 14)
                v = 0.0f; // rewritten from S11 and S33 at every set-up
            const int slot = rg.tls_slot + m;
            const auto at = t::Phase_Param_Table_Type::index(c.iph, slot, c.ipat);
            const int np = t::Phase_Param_Numbers[at];
            const float sign = t::Phase_Param_Table.codes[at] < 0.0f ? -1.0f : 1.0f;
            if (np != 0)
                add_deriv(np, sign * nfact, v);
        }
    }
    return F2;
}

} // namespace

void Sf_Rigid_Body(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                   const Vec3 &hr, float ss, float &F2) {
    F2 = sf_call(Call{ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss}, false);
}

void Sf_Rigid_Body_Fast(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                        const Vec3 &hr, float ss, float &F2) {
    F2 = sf_call(Call{ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss}, true);
}

std::array<float, 6> Tls_U(const Rigid_Body_Group &g, const Vec3 &r) {
    const float x = r[0], y = r[1], z = r[2];
    const Mat3 A = Mat3::from_rows(Vec3{0, z, -y}, Vec3{-z, 0, x}, Vec3{y, -x, 0});
    const Mat3 At = lkrn_vec3::transpose(A);
    const Mat3 S = full_s(g.S);
    const Mat3 U = sym(g.T) + A * sym(g.L) * At + A * S + lkrn_vec3::transpose(S) * At;
    return {U(0, 0), U(1, 1), U(2, 2), U(0, 1), U(0, 2), U(1, 2)};
}

void Tls_Exponent_Derivatives(const Vec3 &H, const Mat3 &M, float x, float y, float z,
                              std::array<float, 21> &D) {
    // Only the upper triangle of M is read.
    const Mat3 Mu = Mat3::from_rows(Vec3{M(0, 0), M(0, 1), M(0, 2)}, Vec3{0, M(1, 1), M(1, 2)},
                                    Vec3{0, 0, M(2, 2)});
    const Vec3 q = H * Mu;
    tls_derivatives(q, Vec3{x, y, z}, Mat3{}, Mat3{}, D, nullptr);
}

void Rigid_Body_Jacobian(float theta, float phi, float chi, float r, float theta_a, float phi_a,
                         Jacobian_3x6 &J) {
    using namespace detail;
    const float st = std::sin(theta_a), ct = std::cos(theta_a);
    const float sf = std::sin(phi_a + chi), cf = std::cos(phi_a + chi);
    const Vec3 s{r * st * cf, r * st * sf, r * ct};
    const Mat3 R = rz(phi) * ry(theta);
    const std::array<Vec3, 6> cols{rz(phi) * dry(theta) * s,
                                   drz(phi) * ry(theta) * s,
                                   R * Vec3{-r * st * sf, r * st * cf, 0.0f},
                                   R * Vec3{st * cf, st * sf, ct},
                                   R * Vec3{r * ct * cf, r * ct * sf, -r * st},
                                   R * Vec3{-r * st * sf, r * st * cf, 0.0f}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 6; ++k)
            J[i][k] = cols[k][i];
}

void Rigid_Body_Atom_Jacobian(int g, int a, Jacobian_3x6 &J) {
    const Rigid_Body_Group &rg = Rigid_Body_Groups[ix(g)];
    const Vec3 s0 = s0_of(a);
    const std::array<Vec3, 6> cols{rg.dQ_dtheta * s0,
                                   rg.dQ_dphi * s0,
                                   rg.dQ_dchi * s0,
                                   internal_direction(rg, a, 0),
                                   internal_direction(rg, a, 1),
                                   internal_direction(rg, a, 2)};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 6; ++k)
            J[i][k] = cols[k][i];
}

} // namespace lkrn_rigid_bodies
