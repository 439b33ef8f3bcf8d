// Sf_Commensurate_Modulated: the nuclear structure factor of a displacively
// modulated phase, summed explicitly over the supercell that its commensurate
// propagation vectors define. The lattice centrings are summed as cells of
// their own (cell origin L + t_c), and the inversion partners of a centric
// parent are added explicitly, so that the sum is divided by the cell count
// alone and an unmodulated phase gives Sf_Nuclear's value. A phase whose
// vectors have no fraction, or whose supercell is too large, is refused when
// it is prepared.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_files/scattering_species.h"
#include "engine/front_end/front_end.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_structure_factors {
namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

// One atom's derivative row is indexed by parameter slot minus 1, with wave number w in slots 19 +
// 7 w to 25 + 7 w. Slots must therefore be at least 18 + 7 * Max_Waves: 64 has room for six waves
// (slot 60), while a seventh would reach slot 67.
constexpr float Two_Pi = 6.2831855f;
constexpr int Max_Ops = t::Max_Phase_Operators;
constexpr int Max_Waves = t::Max_Modulation_Components;
constexpr int Slots = 64;

using lkrn_front_end::Stop_Run;

// Denominator of one component, 0 when no fraction t/u (t <= 500, u <= 1000)
// comes within 0.001: the first pair found wins, t outer.
int denominator(float k) {
    // The search below starts at u = 2, so a denominator of 1 comes from this branch alone.
    if (lkrn_math_general::zbelongn(k))
        return 1;
    const float a = std::abs(k);
    // With t outermost a small numerator is preferred to a small denominator. For k = 0.4, t = 1
    // passes 1/2 and 1/3 without a match, then 2/5 fits and 5 is returned. Components above 1 also
    // work: 1.5 matches 3/2 and gives 2. The sign was dropped because it does not change the
    // period.
    for (int tt = 1; tt <= 500; ++tt)
        for (int u = 2; u <= 1000; ++u)
            if (std::abs(static_cast<float>(tt) / static_cast<float>(u) - a) < 0.001f)
                return u;
    return 0;
}

// Multiplicities of the first n vectors; false with the failing vector and
// component when one has no fraction.
bool multiplicity(int iph, int n, std::array<int, 3> &mult, int &bad_v, int &bad_m) {
    mult = {1, 1, 1};
    const auto &pv = t::Propagation_Vectors(iph);
    for (int v = 1; v <= n; ++v) {
        const auto vi = static_cast<std::size_t>(v - 1);
        // A vector flagged as integral skips the fraction search and leaves the multiplicities as
        // they are. An entry beyond the end of pv.k is read as zero instead of out of bounds.
        const bool integral = vi < pv.Integral.size() && pv.Integral[vi] != 0;
        for (int m = 0; m < 3; ++m) {
            const float k = vi < pv.k.size() ? pv.k[vi][static_cast<std::size_t>(m)] : 0.0f;
            const int den = integral ? 1 : denominator(k);
            if (den == 0) {
                // The failing vector and component are reported 1-based, ready for the message in
                // prepare. The multiplicities fall back to a single cell, so a caller that ignores
                // the result still has usable loop limits and a nonzero divisor.
                bad_v = v;
                bad_m = m + 1;
                mult = {1, 1, 1};
                return false;
            }
            auto &N = mult[static_cast<std::size_t>(m)];
            // Each axis keeps one running count, folded with the denominator of every vector in
            // turn, so that the supercell suits all n vectors together and not just the last one.
            N = lkrn_math_general::ppcm(den, N);
        }
    }
    return true;
}

// Number of leading vectors that shape the supercell. With Mark 'Y' the list is two halves paired
// index by index (v with v + Nvk / 2, as in atom_selected), so the first half is enough. With Nvk
// 0 the first vector is still examined, because waves are checked against the size of pv.k and not
// against Nvk.
int vector_count(int iph) {
    const auto &pv = t::Propagation_Vectors(iph);
    int n = pv.Mark == 'Y' ? pv.Nvk / 2 : pv.Nvk;
    if (pv.Nvk == 0)
        n = 1;
    return n;
}

// The magnitude of code is a 1-based entry of Rot_Table and its sign negates the matrix: -5 gives
// minus Rot_Table[4]. Magnitudes outside 1 to 36 are clamped, so 0 gives the first entry and the
// lookup stays within those 36.
Mat3i displacement_matrix(int code) {
    const int ac = std::clamp(std::abs(code), 1, 36);
    Mat3i m = lkrn_crystallographic_symmetry::Rot_Table[static_cast<std::size_t>(ac - 1)];
    if (code < 0)
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                m(i, j) = -m(i, j);
    return m;
}

// f and f'' of a species (index 0: f 1 and no dispersion).
void scattering_factor(int ipat, int iph, int s, float ss, float &f, float &fpp) {
    f = 1.0f;
    fpp = 0.0f;
    if (s < 1)
        return;
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto si = static_cast<std::size_t>(s - 1);
    const auto &rec = t::Form_Factor_Tables[ps][si];
    const int nsc = t::Nsc[ps];
    fpp = t::Dfpp[ps][si];
    // Tabulated species are read at 2000 * sqrt(ss), for example 1000 at ss = 0.25, and f' is
    // added. The return skips the Jtyp 4 conversion at the end, which therefore applies to the
    // exponential form alone.
    if (nsc < 0 && s <= -nsc && rec.count > 0) {
        float tab = 1.0f;
        lkrn_scattering_species::Form_Factor_Table_Interp(ipat, 2000.0f * std::sqrt(ss), s, tab);
        f = tab + t::Dfp[ps][si];
        return;
    }
    const auto &c = rec.f;
    // f starts from f' plus the constant term c[8]; the loop then adds four exponentials whose
    // amplitude and exponent sit in neighbouring entries of c.
    f = t::Dfp[ps][si] + c[8];
    for (std::size_t i = 0; i < 4; ++i)
        f += c[2 * i] * std::exp(-c[2 * i + 1] * ss);
    // This is the Mott-Bethe form, which turns an X-ray factor into an electron one with c[10] in
    // the place of the nuclear charge. It divides by ss, so ss must not be zero here.
    if (std::abs(t::Phase_Pattern(iph)[ps].Jtyp) == 4)
        f = 0.023934f * (c[10] - f) / ss;
}

// Work space of one structure-factor call. HR, ht and Z are indexed by operator, the other arrays
// by the atom's position within the phase (0 for iat0 + 1), and da and db then by slot minus 1.
// The atom loop fills the per-atom arrays and the derivative loop at the end reads them back.
struct Scratch {
    std::array<Vec3, Max_Ops> HR{};
    std::array<float, Max_Ops> ht{};
    std::array<std::array<Vec3, 8>, Max_Ops> Z{};
    std::array<std::array<float, Slots>, t::Max_Atoms> da{}, db{};
    std::array<float, t::Max_Atoms> a{}, b{}, fr{}, fi{}, fr_unit{}, fi_unit{};
};

// The one static instance keeps these large arrays off the stack. Since calls share it, two of
// them must not overlap, and old contents survive until they are overwritten.
Scratch &scratch() {
    static Scratch w;
    return w;
}

// Preparation: the reduction of the moment phases and the checks of the
// supercell, once per mark.
void prepare(int iph, int nat, int iat0) {
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        auto &at = t::Atom_Param_Table;
        // A phase without a parameter number is left as entered. Truncation keeps the sign: 1.25
        // becomes 0.25 and -1.25 becomes -0.25.
        if (at.param_number(iat, Atom_Slot::Mphas) != 0) {
            float &v = at.value(iat, Atom_Slot::Mphas);
            v = v - std::trunc(v);
        }
    }
    std::array<int, 3> N{};
    int bv = 0, bm = 0;
    const std::string phase = lkrn_runtime::int_text(iph);
    if (!multiplicity(iph, vector_count(iph), N, bv, bm))
        Stop_Run(" No commensurate fraction for component " + lkrn_runtime::int_text(bm) +
                 " of propagation vector " + lkrn_runtime::int_text(bv) + ". Phase: " + phase);
    // The limit bounds the innermost loops of the sum, which run once per cell for each atom,
    // operator and centring. Multiplicities 2, 1 and 3 make 6 cells.
    const long cells = static_cast<long>(N[0]) * N[1] * N[2];
    if (cells > Max_Supercell_Cells)
        Stop_Run(" Supercell of " + lkrn_runtime::int_text(static_cast<int>(cells)) +
                 " cells above " + lkrn_runtime::int_text(Max_Supercell_Cells) +
                 ". Phase: " + phase);
}

} // namespace

// Entry point for callers that choose the number of vectors themselves. With n of 0 or less the
// answer is one cell and success. On failure it returns false with mult at {1, 1, 1}, and which
// component failed is not passed on.
bool Supercell_Multiplicity(int iph, int n, std::array<int, 3> &mult) {
    int bv = 0, bm = 0;
    if (n <= 0) {
        mult = {1, 1, 1};
        return true;
    }
    return multiplicity(iph, n, mult, bv, bm);
}

// Displacement of atom iat under operator op (1-based) in cell (L1, L2, L3), as fractions of the
// cell edges. It sums the atom's waves, each a cosine and a sine amplitude vector turned by the
// operator's matrix. An atom without usable waves gives zero. The edges are those of the phase's
// first pattern.
void Modulated_Displacement(Vec3 &u, int iph, int iat, int op, int L1, int L2, int L3) {
    u = {0, 0, 0};
    const int nw = std::clamp(lkrn_results_state::Displacement_Waves(iat), 0, Max_Waves);
    const auto &cell = t::Phase_Cell(iph)[0];
    const auto &pv = t::Propagation_Vectors(iph);
    const auto &dep = t::Phase_Symmetry(iph).Dep_Matrix;
    auto &at = t::Atom_Param_Table;
    for (int w = 0; w < nw; ++w) {
        const auto wi = static_cast<std::size_t>(w);
        // The wave's matrix set and vector number are both 1-based. A wave that points outside the
        // tables is skipped and contributes nothing, while the atom's other waves still count.
        const int j1 = t::Dep(iat)[wi], j2 = t::Dvek(iat)[wi];
        if (j1 < 1 || j1 > 8 || j2 < 1 || static_cast<std::size_t>(j2) > pv.k.size() ||
            static_cast<std::size_t>(op) > dep.size() || op < 1)
            continue;
        const auto &e = dep[static_cast<std::size_t>(op - 1)][static_cast<std::size_t>(j1 - 1)];
        const Mat3i D = displacement_matrix(e.index);
        const Vec3 &k = pv.k[static_cast<std::size_t>(j2 - 1)];
        // First of the wave's seven 1-based slots: three cosine amplitudes, three sine amplitudes,
        // then the phase in turns. Wave 1 uses slots 26 to 32.
        const int s0 = 19 + 7 * w;
        const float alpha =
            Two_Pi * (k[0] * static_cast<float>(L1) + k[1] * static_cast<float>(L2) +
                      k[2] * static_cast<float>(L3) + e.phase + at.value(iat, s0 + 6));
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t m = 0; m < 3; ++m) {
                const int sm = s0 + static_cast<int>(m);
                // Amplitudes are lengths along the cell edges, so the division by cell[m] makes
                // them fractional before D, which acts on fractional components, mixes the axes.
                u[i] += static_cast<float>(D(i, m)) *
                        (at.value(iat, sm) * std::cos(alpha) +
                         at.value(iat, sm + 3) * std::sin(alpha)) /
                        cell[m];
            }
    }
}

// Builds the reciprocal rows per operator, sums each atom over operators, centrings and supercell
// cells, and combines the atoms into A and B. It then stores A, B and the phase angle, sets F2 and
// adds to the derivatives. ipat, iref and iph are 1-based; the phase's atoms are iat0 + 1 to iat0
// + nat. The derivative pass depends on the per-atom values left in the scratch arrays.
void Sf_Commensurate_Modulated(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                               const Vec3 &hr, float ss, float &F2) {
    Scratch &w = scratch();
    const auto ph = static_cast<std::size_t>(iph - 1);
    const auto ps = static_cast<std::size_t>(ipat - 1);
    auto &at = t::Atom_Param_Table;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(iref - 1);
    const auto &sym = t::Phase_Symmetry[ph];

    // Preparation (the checks run before any sum).
    int &mark = t::Phase_Preparation_Marks[t::Mark_Modulated][ph];
    // The mark makes the preparation run on the first call for the phase; setting it back to 0
    // elsewhere makes the next call repeat the checks, which is needed after the vectors change.
    if (mark == 0) {
        prepare(iph, nat, iat0);
        mark = 1;
    }
    // Supercell.
    std::array<int, 3> N{};
    // The multiplicities are worked out again on each call because prepare does not keep them. The
    // result can be ignored, as prepare has already stopped on a vector without a fraction.
    int bv = 0, bm = 0;
    (void)multiplicity(iph, vector_count(iph), N, bv, bm);
    // Operator rows.
    const auto &ops = sym.Space_Group.SymOp;
    const int NS = std::clamp(NSYM, 0, std::min(Max_Ops, static_cast<int>(ops.size())));
    const int ndep = std::clamp(sym.DepMat, 0, 8);
    // The operators are moved onto h: h . (R x + t) = (h R) . x + h . t. The atom loop can then
    // use the untransformed x, and these rows are computed once per reflection instead of once per
    // atom.
    for (int o = 0; o < NS; ++o) {
        const auto oo = static_cast<std::size_t>(o);
        // The first operator is taken as the identity without reading its matrices, so its row and
        // its displacement rows are hr itself.
        if (o == 0) {
            w.HR[0] = hr;
            w.ht[0] = 0.0f;
            for (int j = 0; j < ndep; ++j)
                w.Z[0][static_cast<std::size_t>(j)] = hr;
            continue;
        }
        const auto &R = ops[oo].Rot;
        for (std::size_t m = 0; m < 3; ++m)
            w.HR[oo][m] = hr[0] * static_cast<float>(R(0, m)) +
                          hr[1] * static_cast<float>(R(1, m)) + hr[2] * static_cast<float>(R(2, m));
        w.ht[oo] = hr[0] * ops[oo].Tr[0] + hr[1] * ops[oo].Tr[1] + hr[2] * ops[oo].Tr[2];
        for (int j = 0; j < ndep; ++j) {
            // Z holds h D, so that h . (D u) becomes Z . u. An operator without a row in
            // Dep_Matrix gets a zero matrix, and waves then do not move its atoms.
            const Mat3i D =
                oo < sym.Dep_Matrix.size()
                    ? displacement_matrix(sym.Dep_Matrix[oo][static_cast<std::size_t>(j)].index)
                    : Mat3i{};
            for (std::size_t m = 0; m < 3; ++m)
                w.Z[oo][static_cast<std::size_t>(j)][m] = hr[0] * static_cast<float>(D(0, m)) +
                                                          hr[1] * static_cast<float>(D(1, m)) +
                                                          hr[2] * static_cast<float>(D(2, m));
        }
    }
    // Centring translations, each a cell origin of its own.
    const auto &lat = sym.Space_Group.Latt_trans;
    // At least one pass is made even when the list of translations is empty; the cell loop then
    // uses a zero vector.
    const int nlat = std::max(
        1, std::min(std::max(sym.Space_Group.Num_Centring, 1), static_cast<int>(lat.size())));
    // The centring count is left out of the divisor on purpose: two translations in phase
    // contribute 2, not 1. With one wave-free atom and N[0] = 2, hr[0] = 1 adds 1 + 1 and gives 1
    // after division, while hr[0] = 0.5 adds 1 - 1 and vanishes.
    const float invN = 1.0f / static_cast<float>(N[0] * N[1] * N[2]);
    const auto &cell = t::Phase_Cell[ph][ps];
    const auto &pv = t::Propagation_Vectors[ph];
    const bool centric = ICENT == 2;

    // Atoms.
    float Ar = 0, Br = 0, Ai = 0, Bi = 0;
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const int species = t::Species_Index[ps](iat)[0];
        if (species < 0)
            Stop_Run(" Special form factors are not available in Sf_Commensurate_Modulated: atom " +
                     t::Atom(iat) + " of phase " + lkrn_runtime::int_text(iph));
        float f = 1, fpp = 0;
        scattering_factor(ipat, iph, species, ss, f, fpp);
        const float Ti = std::exp(-ss * at.value(iat, Atom_Slot::Biso));
        const int nw = std::clamp(lkrn_results_state::Displacement_Waves(iat), 0, Max_Waves);
        // Usable waves are packed to the front of these arrays, so the cell loop runs over used
        // entries without repeating the range checks.
        std::array<int, Max_Waves> j1{}, j2{};
        std::array<std::array<float, 7>, Max_Waves> wv{};
        int used = 0;
        for (int q = 0; q < nw; ++q) {
            const auto qi = static_cast<std::size_t>(q);
            const int d = t::Dep(iat)[qi], v = t::Dvek(iat)[qi];
            // The upper limit here is ndep and not 8, because Z was filled for the first ndep sets
            // alone. A skipped wave keeps the zero derivatives set by the fill below.
            if (d < 1 || d > ndep || v < 1 || static_cast<std::size_t>(v) > pv.k.size())
                continue;
            const auto ui = static_cast<std::size_t>(used);
            // The low byte of j1 holds the matrix set (0 to 7) and the bits above it the wave
            // number, which packing would otherwise lose. Set 2 of wave 1 is stored as 258.
            j1[ui] = d - 1;
            j2[ui] = v - 1;
            for (int s = 0; s < 7; ++s)
                wv[ui][static_cast<std::size_t>(s)] = at.value(iat, 19 + 7 * q + s);
            // Keep the wave's own slot numbers: wave q of the atom.
            j1[ui] |= q << 8;
            ++used;
        }
        std::array<float, 6> beta{};
        for (std::size_t k = 0; k < 6; ++k)
            beta[k] = at.value(iat, Atom_Slot::Beta11 + static_cast<int>(k));
        const Vec3 x{at.value(iat, Atom_Slot::X), at.value(iat, Atom_Slot::Y),
                     at.value(iat, Atom_Slot::Z)};
        auto &da = w.da[static_cast<std::size_t>(j)];
        auto &db = w.db[static_cast<std::size_t>(j)];
        // The rows still hold the previous call's values and everything below adds to them, so
        // they must be cleared first.
        da.fill(0.0f);
        db.fill(0.0f);
        float ai = 0, bi = 0;
        for (int o = 0; o < NS; ++o) {
            const auto oo = static_cast<std::size_t>(o);
            const Vec3 &H = w.HR[oo];
            const float phi0 = Two_Pi * (x[0] * H[0] + x[1] * H[1] + x[2] * H[2] + w.ht[oo]);
            // The exponent is quadratic in H, so the same factor serves the inversion partner at
            // -H, and it can be taken outside the cell loops. The cross terms run in the order 12,
            // 13, 23.
            const float Wo =
                std::exp(-(beta[0] * H[0] * H[0] + beta[1] * H[1] * H[1] + beta[2] * H[2] * H[2] +
                           2.0f * beta[3] * H[0] * H[1] + 2.0f * beta[4] * H[0] * H[2] +
                           2.0f * beta[5] * H[1] * H[2]));
            float ao = 0, bo = 0;
            // These hold the derivatives of the current cell's phase angle by wave parameter, dTh
            // for the atom and dTh2 for its inversion partner. Waves own separate slots, so plain
            // assignment in each cell is enough.
            std::array<float, Slots> dTh{}, dTh2{};
            for (int c = 0; c < nlat; ++c)
                for (int L1 = 0; L1 < N[0]; ++L1)
                    for (int L2 = 0; L2 < N[1]; ++L2)
                        for (int L3 = 0; L3 < N[2]; ++L3) {
                            const Vec3 tc = c < static_cast<int>(lat.size())
                                                ? lat[static_cast<std::size_t>(c)]
                                                : Vec3{};
                            const Vec3 Lc{static_cast<float>(L1) + tc[0],
                                          static_cast<float>(L2) + tc[1],
                                          static_cast<float>(L3) + tc[2]};
                            float S1 = 0, S2 = 0;
                            for (int q = 0; q < used; ++q) {
                                const auto qi = static_cast<std::size_t>(q);
                                const int set = j1[qi] & 0xff, wave = j1[qi] >> 8;
                                const Vec3 &k = pv.k[static_cast<std::size_t>(j2[qi])];
                                const Vec3 &Z = w.Z[oo][static_cast<std::size_t>(set)];
                                const float phs =
                                    oo < sym.Dep_Matrix.size()
                                        ? sym.Dep_Matrix[oo][static_cast<std::size_t>(set)].phase
                                        : 0.0f;
                                const auto &p = wv[qi];
                                const float th =
                                    Two_Pi * (k[0] * Lc[0] + k[1] * Lc[1] + k[2] * Lc[2]);
                                const float psi = Two_Pi * (p[6] + phs);
                                const float psi2 = Two_Pi * (p[6] + phs - (k[0] + k[1] + k[2]));
                                const float c1 = std::cos(psi + th), s1 = std::sin(psi + th);
                                const float c2 = std::cos(psi2 + th), s2 = std::sin(psi2 + th);
                                const int s0 = 18 + 7 * wave; // 0-based slot of Dc_x
                                float dphi1 = 0, dphi2 = 0;
                                for (std::size_t m = 0; m < 3; ++m) {
                                    const float zm = Z[m] / cell[m];
                                    // S1 collects 2 pi h . u for the displacement u of this cell,
                                    // with Z already carrying the operator's matrix.
                                    S1 += Two_Pi * zm * (p[m] * c1 + p[m + 3] * s1);
                                    dTh[static_cast<std::size_t>(s0) + m] = Two_Pi * zm * c1;
                                    dTh[static_cast<std::size_t>(s0) + m + 3] = Two_Pi * zm * s1;
                                    // The wave's phase is given in turns, so its derivative
                                    // carries a second factor 2 pi; the cosine amplitude yields
                                    // -sin and the sine amplitude +cos.
                                    dphi1 += Two_Pi * Two_Pi * zm * (p[m + 3] * c1 - p[m] * s1);
                                    // The partner's displacement enters with the opposite sign.
                                    // Without a centre S2 and dTh2 stay zero.
                                    if (centric) {
                                        S2 -= Two_Pi * zm * (p[m] * c2 + p[m + 3] * s2);
                                        dTh2[static_cast<std::size_t>(s0) + m] = -Two_Pi * zm * c2;
                                        dTh2[static_cast<std::size_t>(s0) + m + 3] =
                                            -Two_Pi * zm * s2;
                                        dphi2 -= Two_Pi * Two_Pi * zm * (p[m + 3] * c2 - p[m] * s2);
                                    }
                                }
                                dTh[static_cast<std::size_t>(s0) + 6] = dphi1;
                                dTh2[static_cast<std::size_t>(s0) + 6] = dphi2;
                            }
                            const float hL =
                                Two_Pi * (hr[0] * Lc[0] + hr[1] * Lc[1] + hr[2] * Lc[2]);
                            const float Th = phi0 + hL + S1;
                            const float cT = std::cos(Th), sT = std::sin(Th);
                            float cT2 = 0, sT2 = 0;
                            if (centric) {
                                // Inversion reverses the position phase phi0 but not hL, since the
                                // partner is placed in the same cell.
                                const float Th2 = -phi0 + hL + S2;
                                cT2 = std::cos(Th2);
                                sT2 = std::sin(Th2);
                            }
                            // cT2 and sT2 are zero without a centre, so one expression serves both
                            // cases.
                            ao += Wo * (cT + cT2) * invN;
                            bo += Wo * (sT + sT2) * invN;
                            // Phase derivatives of this cell.
                            for (std::size_t m = 0; m < 3; ++m) {
                                // A shift of x changes the angle by 2 pi H for the atom and by the
                                // opposite amount for its partner.
                                const float d1 = Two_Pi * H[m], d2 = -Two_Pi * H[m];
                                da[m] += -Wo * (sT * d1 + sT2 * d2) * invN;
                                db[m] += Wo * (cT * d1 + cT2 * d2) * invN;
                            }
                            for (int q = 0; q < used; ++q) {
                                const int wave = j1[static_cast<std::size_t>(q)] >> 8;
                                for (int s = 0; s < 7; ++s) {
                                    const auto si = static_cast<std::size_t>(18 + 7 * wave + s);
                                    da[si] += -Wo * (sT * dTh[si] + sT2 * dTh2[si]) * invN;
                                    db[si] += Wo * (cT * dTh[si] + cT2 * dTh2[si]) * invN;
                                }
                            }
                        }
            ai += ao;
            bi += bo;
            // Anisotropic factors: dW/dbeta = -q(HR) W.
            const std::array<float, 6> qv{H[0] * H[0],        H[1] * H[1],
                                          H[2] * H[2],        2.0f * H[0] * H[1],
                                          2.0f * H[0] * H[2], 2.0f * H[1] * H[2]};
            // The anisotropic factor depends on the operator but not on the cell, so its
            // derivative uses this operator's sums ao and bo, once the cell loops are complete.
            // Using ai and bi would mix in other operators. Entries 12 to 17 are slots 13 to 18.
            for (std::size_t k = 0; k < 6; ++k) {
                da[12 + k] -= qv[k] * ao;
                db[12 + k] -= qv[k] * bo;
            }
        }
        w.a[static_cast<std::size_t>(j)] = ai;
        w.b[static_cast<std::size_t>(j)] = bi;
        const float occ = at.value(iat, Atom_Slot::Occ);
        // The factors without occupancy are kept for the occupancy derivative, which could not be
        // recovered by division when the occupancy is zero.
        w.fr_unit[static_cast<std::size_t>(j)] = Ti * f;
        w.fi_unit[static_cast<std::size_t>(j)] = Ti * fpp;
        const float fr = occ * Ti * f, fi = occ * Ti * fpp;
        w.fr[static_cast<std::size_t>(j)] = fr;
        w.fi[static_cast<std::size_t>(j)] = fi;
        // The parts from f (Ar, Br) and from f'' (Ai, Bi) stay apart because the two forms of F2
        // below combine them differently.
        Ar += fr * ai;
        Br += fr * bi;
        Ai += fi * ai;
        Bi += fi * bi;
    }

    // Results.
    const auto &pp = t::Phase_Pattern[ph][ps];
    // In these modes the stored values are an input: they are added to the part without dispersion
    // and are not overwritten afterwards.
    const bool partial = pp.Irf == 3 || pp.Irf == -4;
    if (partial) {
        Ar += ra.ASFA(ri, ps);
        Br += ra.BSFA(ri, ps);
    }
    // Real and imaginary parts of (f + i f'')(a + i b) summed over the atoms.
    const float A = Ar - Bi, B = Ai + Br;
    if (!partial) {
        ra.ASFA(ri, ps) = A;
        ra.BSFA(ri, ps) = B;
    }
    if (t::Fou[ps] != 0) {
        const float m = A * A + B * B;
        float angle = 0.0f;
        if (m >= 1.0E-5f) {
            // asin covers -pi/2 to pi/2; the sign of A moves the angle to the right quadrant and
            // negative angles gain a full turn. A = -1, B = -1 gives -pi/4, then 5 pi/4. The clamp
            // absorbs rounding just beyond 1, and a square below 1.0E-5 leaves the angle at 0.
            angle = std::asin(std::clamp(B / std::sqrt(m), -1.0f, 1.0f));
            if (A < 0.0f)
                angle = 3.14159265f - angle;
            if (angle < 0.0f)
                angle += 2.0f * 3.14159265f;
        }
        ra.PHASEN(ri, ps) = angle;
    }
    const bool exact = std::abs(pp.Irf) == 4 && std::abs(t::Int_Data_Type[ps][ph]) < 2;
    // The second form is the mean of the squares for h and -h, where b changes sign and the cross
    // terms cancel. With Ar = 3, Bi = 1 and the rest zero, h gives 4 and -h gives 16; the mean is
    // 10 = 9 + 1.
    F2 = exact ? A * A + B * B : Ar * Ar + Br * Br + Ai * Ai + Bi * Bi;

    // Derivatives (multiplier with its value).
    if (lkrn_run_globals::Refined_Parameter_Count == 0 || std::abs(t::Cry) >= 2)
        return;
    // Chain rule from the changes da and db of an atom's sums to the change of F2. It must branch
    // on exact just as F2 does, otherwise the derivatives would belong to a different quantity.
    auto D_of = [&](float fr, float fi, float da, float db) {
        return exact ? 2.0f * (A * (fr * da - fi * db) + B * (fi * da + fr * db))
                     : 2.0f * (fr * (Ar * da + Br * db) + fi * (Ai * da + Bi * db));
    };
    auto &deriv = lkrn_work_arrays::Work_Arrays.DERIV;
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const auto ji = static_cast<std::size_t>(j);
        const int nw = std::clamp(lkrn_results_state::Displacement_Waves(iat), 0, Max_Waves);
        const bool aniso = t::N_t(iat) == 2 || t::N_t(iat) == 3;
        // The slots run through the three coordinates, Biso, occupancy, the anisotropic terms and
        // seven per wave. Those without a parameter number are passed over.
        for (int slot = 1; slot <= 18 + 7 * nw; ++slot) {
            const int np = at.param_number(iat, slot);
            if (np == 0)
                continue;
            if (slot >= 6 && slot <= 12)
                continue; // moments and moment phase: the magnetic part's
            if (slot >= 13 && slot <= 18 && !aniso)
                continue;
            const auto si = static_cast<std::size_t>(slot - 1);
            float d = 0.0f;
            // Biso acts through exp(-ss B), whose derivative is -ss times the factor itself, so
            // the atom's sums are scaled and no separate array is needed.
            if (slot == 4)
                d = D_of(w.fr[ji], w.fi[ji], -ss * w.a[ji], -ss * w.b[ji]);
            else if (slot == 5)
                d = D_of(w.fr_unit[ji], w.fi_unit[ji], w.a[ji], w.b[ji]);
            else
                d = D_of(w.fr[ji], w.fi[ji], w.da[ji][si], w.db[ji][si]);
            // Parameter numbers are 1-based. Adding instead of assigning lets several slots share
            // one parameter, with the multiplier scaling each slot's share.
            deriv(static_cast<std::size_t>(np - 1)) +=
                t::Atom_Param_Table.sf_multiplier(iat, slot) * d;
        }
    }
}

} // namespace lkrn_structure_factors
