// Irreps of the little group by Zak's procedure: along the composition series, each step of
// index 2 or 3 extends a self-conjugate irrep or induces one from an orbit of conjugates.
// Phases are in 24ths of a turn here.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/runtime/format.h"
#include "tools/orbisect/orbisect.h"

namespace lkrn_orbisect {

namespace {

using cf = std::complex<float>;
// Radians in one 24th of a turn: 6 units times Step is pi/2, a quarter turn.
constexpr float Step = std::numbers::pi_v<float> / 12.0f;
constexpr int Level_Irreps = 12, Level_Dim = 6;

// Two levels of at most 12 irreps of dimension at most 6 on 48 elements.
struct Level_Store {
    // Matrix elements are kept as modulus mm and phase mp, and characters as cm and cp. Phases are
    // in 24ths of a turn and convert to radians only when a complex value is formed.
    std::vector<float> mm, mp, cm, cp;
    std::array<std::array<int, Level_Irreps>, 2> dim{};
    std::array<int, 2> num{};
    // All arguments count from 1 and the column runs fastest. Nothing is range-checked, so a
    // column above 6 would land in the next row of the same matrix rather than fail.
    static std::size_t mi(int r, int c, int i, int e, int l) {
        return static_cast<std::size_t>(
            ((((l - 1) * Max_Ops + (e - 1)) * Level_Irreps + (i - 1)) * Level_Dim + (r - 1)) *
                Level_Dim +
            (c - 1));
    }
    static std::size_t ci(int i, int e, int l) {
        return static_cast<std::size_t>(((l - 1) * Max_Ops + (e - 1)) * Level_Irreps + (i - 1));
    }
    void reset() {
        // Level 3 does not exist; the index of its first element is the size of levels 1 and 2
        // together. The same trick sizes the characters.
        mm.assign(mi(1, 1, 1, 1, 3), 0);
        mp = mm;
        cm.assign(ci(1, 1, 3), 0);
        cp = cm;
        dim = {};
        num = {};
    }
    cf element(int r, int c, int i, int e, int l) const {
        return std::polar(mm[mi(r, c, i, e, l)], mp[mi(r, c, i, e, l)] * Step);
    }
    void set(int r, int c, int i, int e, int l, cf z) {
        Complex_To_Modulus_Phase(z, mm[mi(r, c, i, e, l)], mp[mi(r, c, i, e, l)]);
    }
};

Level_Store store;
// Level, 1 or 2, that holds the finished irreps. Generate_Little_Group_Irreps sets it after each
// step and Export_Irreps reads it, so the export has to follow the generation for the same k.
int current_level = 1;

[[noreturn]] void level_full(int step) {
    stop_run(" => Irreps of the little group: more than 12 irreps or a dimension above 6 at "
             "generator step " +
             lkrn_runtime::int_text(step));
}

cf cis(float phase24) {
    return {std::cos(phase24 * Step), std::sin(phase24 * Step)};
}

// Snaps rounding residue to exact zero in each part separately, so elements that should cancel do
// not survive as tiny numbers in the elimination.
cf cleared(cf z) {
    return {std::fabs(z.real()) < 1e-6f ? 0.0f : z.real(),
            std::fabs(z.imag()) < 1e-6f ? 0.0f : z.imag()};
}

} // namespace

// The arc cosine covers only half a turn, 0 to 12, so the sine is compared with y to choose the
// half. For z = -i, acos gives 6 and the sine 1 is far from -1, so the phase becomes 24 - 6 = 18.
// A zero modulus gets phase 0, which also avoids dividing by it.
void Complex_To_Modulus_Phase(std::complex<float> z, float &modulus, float &phase) {
    const float x = z.real(), y = z.imag();
    modulus = std::sqrt(x * x + y * y);
    if (modulus == 0) {
        phase = 0;
        return;
    }
    // x / r can round past 1 by an ulp.
    float a = std::acos(std::clamp(x / modulus, -1.0f, 1.0f)) / Step;
    a = std::fmod(a + 24.0f, 24.0f);
    phase = std::fabs(modulus * std::sin(a * Step) - y) > 0.1f ? 24.0f - a : a;
}

// Finds U with U A[s] = B[s] U for every s by solving a homogeneous linear system in the d * d
// elements of U, then takes U^n and records one nonzero element of it with its phase. Returns
// false when only U = 0 solves the system. d may be at most 3, since a row has room for 9
// unknowns.
bool Intertwining_Matrix(int d, const std::vector<Cmat3> &A, const std::vector<Cmat3> &B, int n,
                         Intertwiner &out) {
    // One equation per matrix element and generator: d = 2 with 3 generators gives 4 unknowns and
    // 12 equations.
    const int nv = d * d, neq = nv * static_cast<int>(A.size());
    std::vector<std::array<cf, 9>> a(static_cast<std::size_t>(neq));
    for (std::size_t s = 0; s < A.size(); ++s)
        for (int r = 0; r < d; ++r)
            for (int b = 0; b < d; ++b) {
                auto &row =
                    a[s * static_cast<std::size_t>(nv) + static_cast<std::size_t>(r * d + b)];
                row.fill(0);
                for (int l = 0; l < d; ++l) {
                    // Element (r, b) of U A - B U. Unknown U[r][c] sits in column r * d + c. Both
                    // sums reach the unknown U[r][b], at l = b and at l = r, so the coefficients
                    // must be accumulated, not assigned.
                    row[static_cast<std::size_t>(r * d + l)] += A[s][l][b];
                    row[static_cast<std::size_t>(l * d + b)] -= B[s][r][l];
                }
            }
    // Scale factors weigh rows only in the choice of pivot; the equations themselves are not
    // multiplied. A row of zeros keeps the factor 1, which avoids a division by zero.
    std::vector<double> scale(static_cast<std::size_t>(neq), 1.0);
    for (int r = 0; r < neq; ++r) {
        double mx = 0;
        for (int c = 0; c < nv; ++c)
            mx = std::max(mx, std::abs(std::complex<double>(a[r][c])));
        if (mx > 0)
            scale[r] = 1.0 / mx;
    }
    std::vector<int> pivots, free_cols;
    int prow = 0;
    for (int c = 0; c < nv; ++c) {
        int best = -1;
        double bv = -1;
        for (int r = prow; r < neq; ++r) {
            const double v = std::abs(std::complex<double>(a[r][c])) * scale[r];
            if (v > bv) {
                bv = v;
                best = r;
            }
        }
        // No usable pivot is left in this column, or no rows are left at all. The unknown is free
        // and prow stays put, so the next column tries the same row.
        if (best < 0 || bv < 1e-6) {
            free_cols.push_back(c);
            continue;
        }
        std::swap(a[prow], a[best]);
        std::swap(scale[prow], scale[best]);
        pivots.push_back(c);
        // A copy is needed: the loop below overwrites a[prow][c] with 1 while later elements of
        // the row still need the old pivot. The factors f further down are copied for the same
        // reason.
        const std::complex<double> pv(a[prow][c]);
        for (int j = 0; j < nv; ++j)
            a[prow][j] = cleared(cf(std::complex<double>(a[prow][j]) / pv));
        for (int r = prow + 1; r < neq; ++r) {
            const cf f = a[r][c];
            for (int j = 0; j < nv; ++j)
                a[r][j] = cleared(a[r][j] - f * a[prow][j]);
        }
        ++prow;
    }
    // Back substitution clears each pivot column in the rows above it. Row p belongs to pivots[p]
    // because prow advances once per pivot.
    if (pivots.size() > 1)
        for (std::size_t p = 0; p < pivots.size(); ++p)
            for (std::size_t r = 0; r < p; ++r) {
                const cf f = a[r][pivots[p]];
                for (int j = 0; j < nv; ++j)
                    a[r][j] = cleared(a[r][j] - f * a[p][j]);
            }
    if (free_cols.empty())
        return false;
    // For equivalent irreps Schur's lemma leaves one free unknown, the overall factor of U. Should
    // there be more, the first is used and the others stay 0.
    const int f = free_cols.front();
    std::array<cf, 9> x{};
    // A reduced row reads x[pivot] + a[p][f] * x[f] = 0, so choosing x[f] = -1 makes each pivot
    // unknown equal to a[p][f] without a sign change.
    x[static_cast<std::size_t>(f)] = -1;
    for (std::size_t p = 0; p < pivots.size(); ++p)
        x[static_cast<std::size_t>(pivots[p])] = a[p][f];
    // Length of the first row of U. With unitary A and B the solution is a multiple of a unitary
    // matrix, so one row is enough to scale all of it. A vanishing first row leaves U unscaled.
    double norm = 0;
    for (int b = 0; b < d; ++b)
        norm += std::norm(std::complex<double>(x[static_cast<std::size_t>(b)]));
    norm = std::sqrt(norm);
    const float div = norm < 1e-6 ? 1.0f : static_cast<float>(norm);
    out.U = {};
    for (int r = 0; r < d; ++r)
        for (int c = 0; c < d; ++c)
            out.U[r][c] = x[static_cast<std::size_t>(r * d + c)] / div;
    Cmat3 pw = out.U;
    for (int s = 2; s <= n; ++s) {
        Cmat3 q{};
        for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c)
                for (int l = 0; l < d; ++l)
                    q[r][c] += pw[r][l] * out.U[l][c];
        pw = q;
    }
    // U^n is proportional to the matrix of g^n, so one nonzero element is enough to compare their
    // phases. The first in row order is taken and its position is stored counting from 1, as
    // Level_Store expects.
    for (int r = 0; r < d; ++r)
        for (int c = 0; c < d; ++c)
            if (std::abs(pw[r][c]) != 0.0f) {
                float m = 0;
                out.r0 = r + 1;
                out.c0 = c + 1;
                Complex_To_Modulus_Phase(pw[r][c], m, out.psi0);
                return true;
            }
    out.r0 = out.c0 = 1;
    out.psi0 = 0;
    return true;
}

// Builds the irreps of a growing subgroup, reading level cur and writing level nw at each step.
// G[p] is the number of the generator added at step p, and elements 1 to G[p] - 1 must be the
// subgroup before it. Within a step, element s * M + m must be g times element (s - 1) * M + m, as
// the matrices are multiplied in that order without a further phase.
void Generate_Little_Group_Irreps(const Vec3f &k, const std::vector<int> &G, int num_steps, int N,
                                  int num_gens, const Seitz_Table &seitz, int &order_out) {
    store.reset();
    auto &S = store;
    // Start from the group of the identity alone: one irrep of dimension 1 with matrix and
    // character 1. With no generators this is already the result.
    S.mm[Level_Store::mi(1, 1, 1, 1, 1)] = 1;
    S.dim[0][0] = 1;
    S.cm[Level_Store::ci(1, 1, 1)] = 1;
    S.num[0] = 1;
    current_level = 1;
    if (num_gens == 0) {
        order_out = 1;
        return;
    }
    Seitz_Table w{};
    int cur = 1, nw = 2;
    for (int p = 1; p <= num_steps; ++p) {
        const Seitz &g = seitz[static_cast<std::size_t>(G[static_cast<std::size_t>(p)])];
        // M is the order of the subgroup H and n its index in the enlarged group. With G[p] = 5
        // and G[p + 1] = 9, M = 4, order_out = 8 and n = 2. n must be 2 or 3, as the conjugation
        // tables end at c = 3.
        const int M = G[static_cast<std::size_t>(p)] - 1;
        order_out = p < num_steps ? G[static_cast<std::size_t>(p + 1)] - 1 : N;
        const int n = order_out / M;
        // Layout of the scratch table: w[1] is g^-1, w[0] and w[49] are g^-2 and g^2, w[48] is a
        // partial product, and the conjugates fill w[47 - m]. M is at most 24, so these ranges do
        // not meet.
        w[1] = Seitz_Inverse(g);
        std::array<std::array<int, 49>, 4> conj_index{}, conj_phase{};
        // c = 1 is conjugation by the identity: each element maps to itself with phase 0. The
        // induced case relies on this for its first block.
        for (int m = 1; m <= M; ++m)
            conj_index[1][static_cast<std::size_t>(m)] = m;
        for (int c = 2; c <= n; ++c) {
            if (c == 3) {
                w[0] = Seitz_Mul(w[1], w[1]);
                w[49] = Seitz_Mul(g, g);
            }
            for (int m = 1; m <= M; ++m) {
                const Seitz &h = seitz[static_cast<std::size_t>(m)];
                if (c == 2) {
                    w[48] = Seitz_Mul(h, g);
                    // The conjugate g^-(c-1) h g^(c-1) of element m, by g for c = 2 and by g^2 for
                    // c = 3.
                    w[static_cast<std::size_t>(47 - m)] = Seitz_Mul(w[1], w[48]);
                } else {
                    w[48] = Seitz_Mul(w[0], h);
                    w[static_cast<std::size_t>(47 - m)] = Seitz_Mul(w[48], w[49]);
                }
                int found = 0;
                for (int j = 1; j <= M && found == 0; ++j)
                    if (Same_Rotation(w[static_cast<std::size_t>(47 - m)],
                                      seitz[static_cast<std::size_t>(j)]))
                        found = j;
                // H must be normal in the larger group. A conjugate with a rotation outside H
                // means that the generators are in an unsuitable order.
                if (found == 0)
                    stop_run(" => Irreps of the little group: the generators do not form a "
                             "composition series at generator step " +
                             lkrn_runtime::int_text(p));
                conj_index[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)] = found;
            }
            // The conjugate may differ from the listed element by a translation, which contributes
            // a phase that depends on k. It is rounded to a whole 24th of a turn.
            for (int j = 1; j <= M; ++j)
                conj_phase[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] =
                    static_cast<int>(std::lround(Translation_Phase(
                        k, w[static_cast<std::size_t>(47 - j)],
                        seitz[static_cast<std::size_t>(conj_index[static_cast<std::size_t>(c)]
                                                                 [static_cast<std::size_t>(j)])])));
        }
        S.num[static_cast<std::size_t>(nw - 1)] = 0;
        const int nirr = S.num[static_cast<std::size_t>(cur - 1)];
        // Irreps of H not yet assigned to an orbit. An orbit is handled at its lowest member, and
        // the others are then skipped.
        std::array<bool, Level_Irreps> pending{};
        pending.fill(true);

        // g^n and the element of H with its rotation.
        if (n == 2) {
            w[48] = Seitz_Mul(g, g);
        } else {
            w[47] = Seitz_Mul(g, g);
            w[48] = Seitz_Mul(g, w[47]);
        }
        int mn = 0;
        for (int j = 1; j <= M && mn == 0; ++j)
            if (Same_Rotation(w[48], seitz[static_cast<std::size_t>(j)]))
                mn = j;
        if (mn == 0)
            stop_run(
                " => Irreps of the little group: g^n is not in the subgroup at generator step " +
                lkrn_runtime::int_text(p));
        // Phase of the translation left over between g^n and listed element mn, so the matrix of
        // g^n is that of mn times this phase.
        const float phin = Translation_Phase(k, w[48], seitz[static_cast<std::size_t>(mn)]);

        auto cidx = [&](int c, int m) {
            return conj_index[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)];
        };
        auto cph = [&](int c, int m) {
            return conj_phase[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)];
        };

        for (int i = 1; i <= nirr; ++i) {
            if (!pending[static_cast<std::size_t>(i - 1)])
                continue;
            const int d = S.dim[static_cast<std::size_t>(cur - 1)][static_cast<std::size_t>(i - 1)];
            std::array<int, 4> conj_irrep{};
            std::vector<int> test;
            // A one-dimensional irrep is fixed by its values on the generators, so those suffice.
            // For larger dimensions the characters of all M elements are compared.
            if (d > 1)
                for (int m = 1; m <= M; ++m)
                    test.push_back(m);
            else
                for (int q = 0; q < p; ++q)
                    test.push_back(G[static_cast<std::size_t>(q)]);
            // Looks for the irrep i2 whose character at m equals that of i at the conjugate of m.
            // The search can start at i, since a match with an earlier irrep would already have
            // cleared pending for i.
            for (int c = 2; c <= n; ++c)
                for (int i2 = i; i2 <= nirr; ++i2) {
                    if (S.dim[static_cast<std::size_t>(cur - 1)]
                             [static_cast<std::size_t>(i2 - 1)] != d)
                        continue;
                    bool same = true;
                    for (int m : test) {
                        const int T = cidx(c, m);
                        const float mT = S.cm[Level_Store::ci(i, T, cur)];
                        if (std::fabs(S.cm[Level_Store::ci(i2, m, cur)] - mT) >= 0.0001f) {
                            same = false;
                            break;
                        }
                        // A zero character has no meaningful phase, so only the moduli are
                        // compared then.
                        if (mT >= 0.0001f) {
                            float psi = std::fmod(static_cast<float>(cph(c, m)) + 24.0f +
                                                      S.cp[Level_Store::ci(i, T, cur)],
                                                  24.0f);
                            // Phases just below a full turn count as 0; otherwise 23.99999 and 0
                            // would look different.
                            if (24.0f - psi < 0.0001f)
                                psi = 0;
                            if (std::fabs(psi - S.cp[Level_Store::ci(i2, m, cur)]) >= 0.0001f) {
                                same = false;
                                break;
                            }
                        }
                    }
                    if (same) {
                        pending[static_cast<std::size_t>(i2 - 1)] = false;
                        conj_irrep[static_cast<std::size_t>(c)] = i2;
                    }
                }
            // Reserves the next irrep of the new level and returns its number from 1. The limits
            // are checked before anything is written, so it must be called before the matrices are
            // filled.
            auto new_irrep = [&](int dim) {
                int &cnt = S.num[static_cast<std::size_t>(nw - 1)];
                if (cnt >= Level_Irreps || dim > Level_Dim)
                    level_full(p);
                ++cnt;
                S.dim[static_cast<std::size_t>(nw - 1)][static_cast<std::size_t>(cnt - 1)] = dim;
                return cnt;
            };
            // Irrep i is its own conjugate, so it extends to n irreps of the same dimension.
            // Otherwise its conjugates merge into one irrep of dimension n * d.
            if (conj_irrep[2] == i) {
                Intertwiner U;
                if (d == 1) {
                    // Numbers commute, so U = 1 will do. r0, c0 and psi0 keep their declared
                    // defaults, and lam below needs them to be 1, 1 and 0.
                    U.U[0][0] = 1;
                } else {
                    if (d > 3)
                        level_full(p);
                    std::vector<Cmat3> A, B;
                    // A is the irrep at the conjugate g^-1 h g and B at h itself, for the
                    // generators h of H. The solution U then transforms them as the matrix of g
                    // must, up to a phase.
                    for (int s = 1; s <= p - 1; ++s) {
                        const int e = G[static_cast<std::size_t>(s)], T = cidx(2, e);
                        Cmat3 a{}, b{};
                        for (int r = 1; r <= d; ++r)
                            for (int c = 1; c <= d; ++c) {
                                const auto at = Level_Store::mi(r, c, i, T, cur);
                                a[r - 1][c - 1] = cleared(std::polar(
                                    S.mm[at],
                                    std::fmod(S.mp[at] + static_cast<float>(cph(2, e)) + 24.0f,
                                              24.0f) *
                                        Step));
                                const auto bt = Level_Store::mi(r, c, i, e, cur);
                                b[r - 1][c - 1] = cleared(std::polar(S.mm[bt], S.mp[bt] * Step));
                            }
                        A.push_back(a);
                        B.push_back(b);
                    }
                    if (!Intertwining_Matrix(d, A, B, n, U))
                        stop_run(" => Irreps of the little group: no intertwining matrix at "
                                 "generator step " +
                                 lkrn_runtime::int_text(p));
                }
                for (int j = 1; j <= n; ++j) {
                    const int I = new_irrep(d);
                    // Chooses the phase so that (cis(lam) U)^n equals the matrix of g^n, compared
                    // at element (r0, c0). Adding j - 1 full turns before dividing by n gives the
                    // n different roots: with the other terms 0, n = 2 yields 0 and 12, and n = 3
                    // yields 0, 8 and 16.
                    const float lam = (24.0f * static_cast<float>(j - 1) - U.psi0 + phin +
                                       S.mp[Level_Store::mi(U.r0, U.c0, i, mn, cur)]) /
                                      static_cast<float>(n);
                    Cmat3 gen{};
                    for (int r = 0; r < d; ++r)
                        for (int c = 0; c < d; ++c)
                            gen[r][c] = cis(lam) * U.U[r][c];
                    // On H the new irrep is unchanged, so matrices and characters are copied.
                    for (int m = 1; m <= M; ++m) {
                        for (int r = 1; r <= d; ++r)
                            for (int c = 1; c <= d; ++c) {
                                S.mm[Level_Store::mi(r, c, I, m, nw)] =
                                    S.mm[Level_Store::mi(r, c, i, m, cur)];
                                S.mp[Level_Store::mi(r, c, I, m, nw)] =
                                    S.mp[Level_Store::mi(r, c, i, m, cur)];
                            }
                        S.cm[Level_Store::ci(I, m, nw)] = S.cm[Level_Store::ci(i, m, cur)];
                        S.cp[Level_Store::ci(I, m, nw)] = S.cp[Level_Store::ci(i, m, cur)];
                    }
                    // Each coset is g times the one before, so s must ascend: e0 is read from the
                    // level being written. With M = 4, s = 1 and m = 1, element 5 is gen times the
                    // identity, which is gen itself.
                    for (int s = 1; s <= n - 1; ++s)
                        for (int m = 1; m <= M; ++m) {
                            const int e = s * M + m, e0 = (s - 1) * M + m;
                            cf tr = 0;
                            for (int r = 1; r <= d; ++r)
                                for (int c = 1; c <= d; ++c) {
                                    cf z = 0;
                                    for (int l = 1; l <= d; ++l)
                                        z += gen[r - 1][l - 1] * S.element(l, c, I, e0, nw);
                                    S.set(r, c, I, e, nw, z);
                                    if (r == c)
                                        tr += z;
                                }
                            Complex_To_Modulus_Phase(tr, S.cm[Level_Store::ci(I, e, nw)],
                                                     S.cp[Level_Store::ci(I, e, nw)]);
                        }
                }
            } else {
                const int D = n * d;
                // This check also protects gn, which has room for 3 by 3: d = 4 would give D of at
                // least 8 and stop here. Dimension 3 passes for n = 2 but not for n = 3.
                const int I = new_irrep(D);
                Cmat3 gn{};
                for (int r = 1; r <= d; ++r)
                    for (int c = 1; c <= d; ++c)
                        gn[r - 1][c - 1] = cis(phin) * S.element(r, c, i, mn, cur);
                for (int m = 1; m <= M; ++m) {
                    cf tr = 0;
                    for (int b = 1; b <= n; ++b) {
                        // Diagonal block b is the irrep at the element conjugated by g^(b-1), with
                        // its translation phase. The character is the sum of the traces of the n
                        // blocks.
                        const int T = cidx(b, m);
                        for (int r = 1; r <= d; ++r)
                            for (int c = 1; c <= d; ++c) {
                                const auto from = Level_Store::mi(r, c, i, T, cur);
                                const auto to =
                                    Level_Store::mi((b - 1) * d + r, (b - 1) * d + c, I, m, nw);
                                S.mm[to] = S.mm[from];
                                S.mp[to] = std::fmod(
                                    S.mp[from] + static_cast<float>(cph(b, m)) + 24.0f, 24.0f);
                                if (r == c)
                                    tr += std::polar(S.mm[to], S.mp[to] * Step);
                            }
                    }
                    Complex_To_Modulus_Phase(tr, S.cm[Level_Store::ci(I, m, nw)],
                                             S.cp[Level_Store::ci(I, m, nw)]);
                }
                for (int s = 1; s <= n - 1; ++s)
                    for (int m = 1; m <= M; ++m) {
                        const int e = s * M + m, e0 = (s - 1) * M + m;
                        for (int b = 1; b <= n; ++b)
                            for (int r = 1; r <= d; ++r)
                                for (int c = 1; c <= D; ++c) {
                                    cf z;
                                    // Multiplying by g moves each block row down by one, and the
                                    // last returns to the top multiplied by the matrix of g^n. For
                                    // n = 3, rows 2 and 3 come from 1 and 2 of the previous coset,
                                    // and row 1 is gn times its row 3.
                                    if (b >= 2) {
                                        z = S.element((b - 2) * d + r, c, I, e0, nw);
                                    } else {
                                        z = 0;
                                        for (int l = 1; l <= d; ++l)
                                            z += gn[r - 1][l - 1] *
                                                 S.element((n - 1) * d + l, c, I, e0, nw);
                                    }
                                    S.set((b - 1) * d + r, c, I, e, nw, z);
                                }
                        // Outside H the blocks are shifted off the diagonal, so the trace is
                        // exactly 0 and need not be summed.
                        S.cm[Level_Store::ci(I, e, nw)] = 0;
                        S.cp[Level_Store::ci(I, e, nw)] = 0;
                    }
            }
        }
        // Swaps the roles of the two levels: 1 becomes 2 and 2 becomes 1. The old level is
        // overwritten in the next step.
        cur = cur % 2 + 1;
        nw = nw % 2 + 1;
        current_level = cur;
    }
}

// Copies the finished level into the shared result tables, turning phases from 24ths into whole
// turns: 6 becomes 0.25. N must be the order reached by the generation, and gk_seitz must number
// the operations as the table used there, since element i is matched to operation i.
void Export_Irreps(const Vec3f &k, int N) {
    const auto &S = store;
    const int l = current_level;
    num_irreps = S.num[static_cast<std::size_t>(l - 1)];
    num_gk_ops = N;
    irrep_modulus.clear();
    irrep_phase.clear();
    // Clears the slots beyond num_irreps and N as well, so no characters remain from a k with more
    // irreps.
    irrep_characters = {};
    for (int j = 1; j <= num_irreps; ++j)
        irrep_dims[static_cast<std::size_t>(j - 1)] =
            S.dim[static_cast<std::size_t>(l - 1)][static_cast<std::size_t>(j - 1)];
    for (int i = 1; i <= N; ++i) {
        const Seitz &s = gk_seitz[static_cast<std::size_t>(i)];
        const auto ii = static_cast<std::size_t>(i - 1);
        // Measured against operation 1, the identity, so this is the phase of the operation's own
        // translation at k.
        gk_phases[ii] = Translation_Phase(k, s, gk_seitz[1]) / 24.0f;
        for (int r = 0; r < 3; ++r) {
            // Column 3 of a Seitz operation is the translation in whole 24ths, and columns 0 to 2
            // are the rotation.
            gk_translations[ii][r] = static_cast<float>(s[r][3]) / 24.0f;
            for (int c = 0; c < 3; ++c)
                gk_rotations[ii](r, c) = s[r][c];
        }
        gk_op_names[ii] = Op_Name(i);
        for (int j = 1; j <= num_irreps; ++j) {
            const auto jj = static_cast<std::size_t>(j - 1);
            irrep_characters[0][jj][ii] = S.cm[Level_Store::ci(j, i, l)];
            irrep_characters[1][jj][ii] = S.cp[Level_Store::ci(j, i, l)] / 24.0f;
            for (int r = 1; r <= Level_Dim; ++r)
                for (int c = 1; c <= Level_Dim; ++c) {
                    irrep_modulus(r, c, j, i) = S.mm[Level_Store::mi(r, c, j, i, l)];
                    irrep_phase(r, c, j, i) = S.mp[Level_Store::mi(r, c, j, i, l)] / 24.0f;
                }
        }
    }
}

} // namespace lkrn_orbisect
