// Sf_Nuclear: the sum over atoms and listed operators. Per call the rotated
// indices and phase shifts of the operators are formed once; atoms whose
// operator list is the whole list are gathered into contiguous lanes and summed
// four at a time (eight with AVX2, nuclear_wide.cpp), the others one by one.
// Every partial sum of an atom is kept
// with its derivatives, so that the value and the derivatives of the Friedel
// average are formed exactly, cross terms included. Atoms with a special form
// factor (species code below 1) take a complex factor per operator and are
// summed one by one beside the lanes.
#include "engine/structure_factors/structure_factors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/data_files/scattering_species.h"
#include "engine/form_factors/form_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_rows.h"
#include "engine/structure_factors/nuclear_lanes.h"
#include "engine/structure_factors/sf_vector_math.h"

namespace lkrn_structure_factors {
namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
const auto &atoms = t::Atom_Param_Table;
using detail::Lanes;
using detail::vf;

using detail::Sum_Slots;

constexpr float Two_Pi = 6.2831855f;
// Room for the padding lanes of the widest form.
constexpr int Pad = t::Max_Atoms + detail::Wide_Lanes;
static_assert(detail::Table_Stride == static_cast<std::size_t>(t::Max_Atoms),
              "the kept state's words are laid out as the atom table's slots");

// Scratch of one call, sized for the largest phase once for the process.
struct Nuclear_Scratch {
    // Operators: rotated indices h' = hr.R, hr.t, and the six products of h'.
    std::array<float, t::Max_Phase_Operators> h1{}, h2{}, h3{}, tau{};
    std::array<std::array<float, t::Max_Phase_Operators>, 6> q{};
    // Atoms summed in lanes: their index in the phase and their parameters.
    std::array<int, Pad> lane_atom{};
    std::array<float, Pad> x{}, y{}, z{};
    std::array<std::array<float, Pad>, 6> beta{};
    // Per atom of the phase: cosine and sine sums, and the derivative sums
    // (sine-weighted and cosine-weighted) of every derivative slot.
    std::array<float, Pad> crr{}, srr{};
    std::array<std::array<float, Pad>, Sum_Slots> ds{}, dc{};
    // The same in lane order, as the lane loop leaves them.
    std::array<float, Pad> lane_crr{}, lane_srr{};
    std::array<float, Pad> w0{};         // exp(-Biso ss) per atom
    std::array<float, Pad> fa{}, fppa{}; // f and f'' per atom
    std::array<std::array<float, Pad>, Sum_Slots> lane_ds{}, lane_dc{};
    // Per atom: the derivatives by x, y, z, B and occupancy (atom_derivatives).
    std::array<std::array<float, Pad>, 5> d{};
};

Nuclear_Scratch &scratch() {
    static Nuclear_Scratch s;
    return s;
}

// Operator list of an atom as (first stored operator after 1, last); the
// whole list is (2, NSYM); an empty list has last < 1.
struct Op_Range {
    bool whole;
    int from, to; // operators 1 and from..to (1-based), when not whole
    bool empty;
};

Op_Range op_range(int iat, int nsym) {
    const int in = t::In(iat);
    const int fin = t::Fin(iat);
    if (nsym <= 0)
        return {false, 0, 0, true};
    if (in == 0 || fin == 0)
        return {true, 2, nsym, false};
    if (fin < in)
        return {false, 0, 0, true};
    const int last = std::min(fin, nsym);
    if (in == 1 && last == nsym)
        return {true, 2, nsym, false};
    return {false, in + 1, last, false};
}

// f and f'' of a species for the pattern.
void scattering_factor(int ipat, int iph, int s, float ss, float &f, float &fpp) {
    if (s < 1) {
        f = 1.0f;
        fpp = 0.0f;
        return;
    }
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto ss_i = static_cast<std::size_t>(s - 1);
    const auto &rec = t::Form_Factor_Tables[ps][ss_i];
    const int nsc = t::Nsc[ps];
    fpp = t::Dfpp[ps][ss_i];
    if (nsc < 0 && s <= -nsc && rec.count > 0) {
        float tab = 1.0f;
        lkrn_scattering_species::Form_Factor_Table_Interp(ipat, 2000.0f * std::sqrt(ss), s, tab);
        f = tab + t::Dfp[ps][ss_i];
        return;
    }
    const auto &c = rec.f;
    f = t::Dfp[ps][ss_i] + c[8];
    for (int i = 0; i < 4; ++i)
        f += c[static_cast<std::size_t>(2 * i)] *
             std::exp(-c[static_cast<std::size_t>(2 * i + 1)] * ss);
    if (std::abs(t::Phase_Pattern(iph)[ps].Jtyp) == 4)
        f = 0.023934f * (c[10] - f) / ss;
}

// The factors f of species 1..Memo_Species by reflection. The same reflection
// meets the same ss cycle after cycle, and f depends only on ss and on what
// the species' inputs are; an entry holds only under the bits of both. The
// inputs as last seen are kept per pattern and compared once a call; any
// change gives the pattern a new generation, which every entry made before
// fails to match. f'' is the input itself: its row is the kept copy's.
constexpr int Memo_Species = detail::Permuted_Species;
// What scattering_factor reads of a species, as bits: the mode (table or
// coefficients, electrons or not), f', f'', the coefficients, and in table
// mode the table's pairs.
struct Species_Inputs {
    std::uint32_t mode = ~0u, fp = 0, fpp = 0; // no mode before the first call
    std::array<float, 11> c{};
    int count = 0;
    std::array<float, t::Max_Form_Factor_Pairs> x{}, f{};
};

struct Memo_Pattern {
    std::array<Species_Inputs, Memo_Species + 1> kept{};
    std::array<float, Memo_Species + 1> fpp{};
    std::uint64_t gen = 0; // none before the first comparison
};

struct Memo_Row {
    std::uint32_t ss = 0, known = 0; // bits of ss; species whose f is held
    std::uint64_t gen = 0;
    std::array<float, Memo_Species + 1> f{};
    detail::Shared_Weight weight; // under the same ss
};

struct Factor_Memo {
    bool on = true;
    std::uint64_t next_gen = 1;
    std::array<Memo_Pattern, t::Max_Patterns> patterns{};
    std::vector<Memo_Row> rows; // as the reflection arrays ASFA(iref, pattern)
};

// Constant-initialised, so that the calls find it without a guard.
constinit Factor_Memo factor_memo_store{};

[[gnu::always_inline]] inline Factor_Memo &factor_memo() {
    return factor_memo_store;
}

std::uint32_t float_bits(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Keeps the inputs of a species (table_bytes of its table's pairs).
[[gnu::noinline]] void take_inputs(Species_Inputs &kept, const t::Scattering_Entry_Type &rec,
                                   std::uint32_t mode, std::uint32_t fp, std::uint32_t fpp,
                                   std::size_t table_bytes) {
    kept.mode = mode;
    kept.fp = fp;
    kept.fpp = fpp;
    std::memcpy(kept.c.data(), rec.f.data(), sizeof kept.c);
    kept.count = static_cast<int>(table_bytes / sizeof(float));
    std::memcpy(kept.x.data(), rec.x.data(), table_bytes);
    std::memcpy(kept.f.data(), rec.f.data(), table_bytes);
}

// Whether the inputs of species s are those kept; if not, they are kept.
[[gnu::always_inline]] inline bool same_inputs(int ipat, int iph, int s, Species_Inputs &kept) {
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto si = static_cast<std::size_t>(s - 1);
    const auto &rec = t::Form_Factor_Tables[ps][si];
    const int nsc = t::Nsc[ps];
    const bool table = nsc < 0 && s <= -nsc && rec.count > 0;
    const bool electrons = std::abs(t::Phase_Pattern(iph)[ps].Jtyp) == 4;
    const std::uint32_t mode = (table ? 1u : 0u) | (electrons ? 2u : 0u);
    const std::uint32_t fp = float_bits(t::Dfp[ps][si]), fpp = float_bits(t::Dfpp[ps][si]);
    const std::size_t pairs =
        table ? static_cast<std::size_t>(std::min(rec.count, t::Max_Form_Factor_Pairs)) : 0;
    const std::size_t table_bytes = sizeof(float) * pairs;
    // The eleven coefficients as words 0-3, 4-7 and 7-10: no call of memcmp.
    static_assert(std::tuple_size_v<decltype(kept.c)> == 11);
    auto quad = [](const float *a) {
        detail::vi v;
        std::memcpy(&v, a, sizeof v);
        return v;
    };
    const float *rc = rec.f.data(), *kc = kept.c.data();
    const detail::vi dc =
        ((quad(rc) ^ quad(kc)) | (quad(rc + 4) ^ quad(kc + 4))) | (quad(rc + 7) ^ quad(kc + 7));
    bool same = mode == kept.mode && fp == kept.fp && fpp == kept.fpp &&
                ((dc[0] | dc[1]) | (dc[2] | dc[3])) == 0;
    if (same && table)
        same = static_cast<std::size_t>(kept.count) == pairs &&
               std::memcmp(rec.x.data(), kept.x.data(), table_bytes) == 0 &&
               std::memcmp(rec.f.data(), kept.f.data(), table_bytes) == 0;
    if (same) [[likely]]
        return true;
    take_inputs(kept, rec, mode, fp, fpp, table_bytes);
    return false;
}

// The pattern's kept inputs of species lo..hi, compared with the tables and
// taken where they differ (the pattern then has a new generation).
[[gnu::always_inline]] inline Memo_Pattern &memo_inputs(Factor_Memo &m, int ipat, int iph, int lo,
                                                        int hi) {
    const auto ps = static_cast<std::size_t>(ipat - 1);
    Memo_Pattern &p = m.patterns[ps];
    for (int s = lo; s <= hi; ++s) {
        if (same_inputs(ipat, iph, s, p.kept[static_cast<std::size_t>(s)]))
            continue;
        p.fpp[static_cast<std::size_t>(s)] = t::Dfpp[ps][static_cast<std::size_t>(s - 1)];
        p.gen = m.next_gen++;
    }
    return p;
}

// The memo's row of reflection iref, or null where it has none.
[[gnu::always_inline]] inline Memo_Row *memo_row(Factor_Memo &m, int ipat, int iref) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    if (!m.on || ipat < 1 || ipat > t::Max_Patterns || iref < 1)
        return nullptr;
    if (m.rows.size() != ra.ASFA.size())
        m.rows.assign(ra.ASFA.size(), Memo_Row{});
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const std::size_t at = static_cast<std::size_t>(iref - 1) + ra.ASFA.extent(0) * ps;
    return at < m.rows.size() ? &m.rows[at] : nullptr;
}

// Row r's factors of species lo..hi under generation gen and ss, the missing
// ones computed.
[[gnu::always_inline]] inline void fill_memo_row(Memo_Row &r, std::uint64_t gen, int ipat, int iph,
                                                 int lo, int hi, float ss) {
    const std::uint32_t ss_bits = float_bits(ss);
    if (r.gen != gen || r.ss != ss_bits) {
        r.gen = gen;
        r.ss = ss_bits;
        r.known = 0;
        r.weight.known = false;
    }
    for (int s = lo; s <= hi; ++s) {
        const std::uint32_t bit = 1u << s;
        if ((r.known & bit) != 0)
            continue;
        float fpp = 0.0f;
        scattering_factor(ipat, iph, s, ss, r.f[static_cast<std::size_t>(s)], fpp);
        r.known |= bit;
    }
}

// The rows of f and f'' by code for the call's species lo..hi (1 <= lo,
// hi <= Memo_Species) from the memo, the missing entries computed; the
// reflection's entry, or null where the memo is off or the reflection has
// none. A function of its own: inlined into the calls' path it slowed the calls with
// derivatives by a tenth.
[[gnu::noinline]] Memo_Row *memo_factors(int ipat, int iph, int iref, int lo, int hi, float ss,
                                         const float *&f_row, const float *&fpp_row) {
    Factor_Memo &m = factor_memo();
    Memo_Row *row = memo_row(m, ipat, iref);
    if (!row)
        return nullptr;
    Memo_Pattern &p = memo_inputs(m, ipat, iph, lo, hi);
    Memo_Row &r = *row;
    fill_memo_row(r, p.gen, ipat, iph, lo, hi, ss);
    f_row = r.f.data();
    fpp_row = p.fpp.data();
    return &r;
}

// Atoms with a special form factor. Their factor fr + i fi depends on the
// operator (it is a function of h' = h.R), so each operator's term carries it:
// sums Crr, Cri, Srr, Sri of T fr c, T fi c, T fr s, T fi s, and the
// derivatives of the four sums by slot: x, y, z, the six betas, then the
// form-factor slots 19..64.
constexpr int Ff_First = 19;
constexpr int Ff_Slots = t::Atom_Slots - Ff_First + 1;
constexpr int Special_Slots = Sum_Slots + Ff_Slots;

struct Special_Atom {
    int j = 0;                  // index in the phase
    std::array<float, 4> sum{}; // Crr, Cri, Srr, Sri
    std::array<std::array<float, 4>, Special_Slots> d{};
};

struct Special_Scratch {
    std::array<Special_Atom, t::Max_Atoms> atoms{};
    int count = 0;
    std::array<bool, Pad> special{}; // per atom of the phase, set when count > 0
    std::array<float, t::Atom_Slots> dfr{}, dfi{};
};

Special_Scratch &special_scratch() {
    static Special_Scratch s;
    return s;
}

// Sums of special atom iat (index j of the phase, species code sp) over its
// operator list.
void special_sums(const Nuclear_Scratch &w, Special_Scratch &sw, Special_Atom &a, int ipat, int iph,
                  int sp, int iat, const Op_Range &r, int nsym, float ss, bool acentric,
                  bool deriv) {
    a.sum = {};
    if (deriv)
        for (auto &d : a.d)
            d = {};
    if (r.empty)
        return;
    const float x = atoms.value(iat, Atom_Slot::X), y = atoms.value(iat, Atom_Slot::Y),
                z = atoms.value(iat, Atom_Slot::Z);
    std::array<float, 6> b{};
    for (int k = 0; k < 6; ++k)
        b[static_cast<std::size_t>(k)] = atoms.value(iat, Atom_Slot::Beta11 + k);
    const bool sash = t::Typ(iat) == "SASH";
    const std::span<float> dr = deriv ? std::span<float>(sw.dfr) : std::span<float>();
    const std::span<float> di = deriv ? std::span<float>(sw.dfi) : std::span<float>();
    auto one = [&](int n) {
        const auto nn = static_cast<std::size_t>(n - 1);
        const float a1 = w.h1[nn], a2 = w.h2[nn], a3 = w.h3[nn];
        const float u = ((a1 * x + a2 * y) + a3 * z) + w.tau[nn];
        detail::vf vs, vc;
        detail::sincos_turns(detail::splat(u), vs, vc);
        float arg = 0;
        for (std::size_t k = 0; k < 6; ++k)
            arg += b[k] * w.q[k][nn];
        const float T = std::exp(-arg);
        const float tc = vc[0] * T, ts = acentric ? vs[0] * T : 0.0f;
        float fr = 1.0f, fi = 0.0f;
        const lkrn_vec3::Vec3 hp{a1, a2, a3};
        if (sash)
            lkrn_form_factors::Scatterer_Form_Factor(ipat, iph, sp, iat, ss, hp, fr, fi, dr, di);
        else
            lkrn_form_factors::Form_Factor_Option(ipat, iph, sp, iat, ss, hp, fr, fi, dr, di);
        a.sum[0] += fr * tc;
        a.sum[1] += fi * tc;
        a.sum[2] += fr * ts;
        a.sum[3] += fi * ts;
        if (!deriv)
            return;
        // dc/dx_i = -2 pi h'_i s, ds/dx_i = 2 pi h'_i c; dT/dbeta = -q T.
        const std::array<float, 3> hh{a1, a2, a3};
        for (std::size_t i = 0; i < 3; ++i) {
            // The cosine sums move with the sine also in a centric phase.
            const float gs = Two_Pi * hh[i] * vs[0] * T;
            const float gc = acentric ? Two_Pi * hh[i] * tc : 0.0f;
            a.d[i][0] -= fr * gs;
            a.d[i][1] -= fi * gs;
            a.d[i][2] += fr * gc;
            a.d[i][3] += fi * gc;
        }
        for (std::size_t k = 0; k < 6; ++k) {
            const float q = w.q[k][nn];
            a.d[3 + k][0] -= q * fr * tc;
            a.d[3 + k][1] -= q * fi * tc;
            a.d[3 + k][2] -= q * fr * ts;
            a.d[3 + k][3] -= q * fi * ts;
        }
        for (std::size_t k = 0; k < static_cast<std::size_t>(Ff_Slots); ++k) {
            const float dfr = sw.dfr[Ff_First - 1 + k], dfi = sw.dfi[Ff_First - 1 + k];
            if (dfr == 0.0f && dfi == 0.0f)
                continue;
            auto &d = a.d[Sum_Slots + k];
            d[0] += dfr * tc;
            d[1] += dfi * tc;
            d[2] += dfr * ts;
            d[3] += dfi * ts;
        }
    };
    one(1);
    const int from = r.whole ? 2 : r.from;
    const int to = r.whole ? nsym : r.to;
    for (int n = from; n <= to; ++n)
        one(n);
}

// What one call works on.
struct Nuclear_Call {
    int ipat, iref, iph, nsym, nat, iat0;
    std::size_t ps;
    float ss;
    bool acentric, deriv;
};

// Whether some atom of the call is anisotropic: its beta derivatives are read
// even where all its betas are zero.
bool any_anisotropic(const Nuclear_Call &k) {
    for (int j = 0; j < k.nat; ++j)
        if (t::N_t(k.iat0 + j + 1) > 1)
            return true;
    return false;
}

// Sums of the lane atoms over the whole operator list, stored in lane order
// (lane_crr ... at the lane's index), then in atom order unless the lanes are
// the atoms. With weights (the lanes are then the atoms), their weighted sums.
// io holds the lane atoms' parameters (table_lanes, gathered_lanes).
detail::Lane_Partials lane_sums(Nuclear_Scratch &w, detail::Lane_Sums_Io &io, int nlane,
                                const Nuclear_Call &k, bool aniso, bool in_atom_order,
                                const detail::Weight_Io *weights) {
    io.h1 = w.h1.data();
    io.h2 = w.h2.data();
    io.h3 = w.h3.data();
    io.tau = w.tau.data();
    io.crr = w.lane_crr.data();
    io.srr = w.lane_srr.data();
    for (std::size_t n = 0; n < 6; ++n)
        io.q[n] = w.q[n].data();
    // The derivative sums are read only with derivatives.
    if (k.deriv)
        for (std::size_t n = 0; n < Sum_Slots; ++n) {
            io.ds[n] = w.lane_ds[n].data();
            io.dc[n] = w.lane_dc[n].data();
        }
    const bool beta_sums = k.deriv && (aniso || any_anisotropic(k));
    const detail::Lane_Job job{nlane, k.nsym, k.acentric, aniso, k.deriv, beta_sums};
    const detail::Lane_Partials p = detail::wide_lanes_in_use()
                                        ? detail::wide_lane_sums(io, job, weights, k.ss)
                                        : detail::lane_sums<vf>(io, job, weights, k.ss);
    if (in_atom_order)
        return p;
    for (int l = 0; l < nlane; ++l) {
        const auto lj = static_cast<std::size_t>(l);
        const auto ja = static_cast<std::size_t>(w.lane_atom[lj]);
        w.crr[ja] = w.lane_crr[lj];
        w.srr[ja] = w.lane_srr[lj];
        if (k.deriv)
            for (std::size_t n = 0; n < Sum_Slots; ++n) {
                w.ds[n][ja] = w.lane_ds[n][lj];
                w.dc[n][ja] = w.lane_dc[n][lj];
            }
    }
    return p;
}

// Sums of one atom over operator 1 and operators from..to (or the whole list).
void atom_sums(Nuclear_Scratch &w, int j, int iat, const Op_Range &r, int nsym, bool acentric,
               bool deriv) {
    const auto ja = static_cast<std::size_t>(j);
    float crr = 0, srr = 0;
    std::array<float, Sum_Slots> ds{}, dc{};
    const float x = atoms.value(iat, Atom_Slot::X), y = atoms.value(iat, Atom_Slot::Y),
                z = atoms.value(iat, Atom_Slot::Z);
    std::array<float, 6> b{};
    for (int k = 0; k < 6; ++k)
        b[static_cast<std::size_t>(k)] = atoms.value(iat, Atom_Slot::Beta11 + k);
    auto one = [&](int n) {
        const auto nn = static_cast<std::size_t>(n - 1);
        const float a1 = w.h1[nn], a2 = w.h2[nn], a3 = w.h3[nn];
        const float u = ((a1 * x + a2 * y) + a3 * z) + w.tau[nn];
        detail::vf vs, vc;
        detail::sincos_turns(detail::splat(u), vs, vc);
        float arg = 0;
        for (std::size_t k = 0; k < 6; ++k)
            arg += b[k] * w.q[k][nn];
        const float tt = std::exp(-arg);
        const float s = vs[0] * tt, c = vc[0] * tt;
        crr += c;
        if (acentric)
            srr += s;
        if (!deriv)
            return;
        const std::array<float, 3> hh{a1, a2, a3};
        const std::array<float, 6> qq{a1 * a1, a2 * a2, a3 * a3, a1 * a2, a1 * a3, a2 * a3};
        for (std::size_t i = 0; i < 3; ++i) {
            ds[i] += s * hh[i];
            if (acentric)
                dc[i] += c * hh[i];
        }
        for (std::size_t k = 0; k < 6; ++k) {
            dc[3 + k] += c * qq[k];
            if (acentric)
                ds[3 + k] += s * qq[k];
        }
    };
    if (!r.empty) {
        one(1);
        const int from = r.whole ? 2 : r.from;
        const int to = r.whole ? nsym : r.to;
        for (int n = from; n <= to; ++n)
            one(n);
    }
    w.crr[ja] = crr;
    w.srr[ja] = srr;
    for (std::size_t k = 0; k < Sum_Slots; ++k) {
        w.ds[k][ja] = ds[k];
        w.dc[k][ja] = dc[k];
    }
}

// The atom table's slot of the call's first atom: the slots of the phase's
// atoms lie one after another from there.
const float *slot_ptr(int iat0, int slot) {
    const auto &at = t::Atom_Param_Table;
    return &at.values[t::Atom_Param_Table_Type::index(iat0 + 1, slot)];
}

// Rotated indices, phase shifts and products of h' per operator; the first is
// the identity whatever is stored, as in the magnetic sums.
void rotate_operators(Nuclear_Scratch &w, int iph, int nsym, const lkrn_vec3::Vec3 &hr) {
    const auto &ops = t::Phase_Symmetry(iph).Space_Group.SymOp;
    for (int n = 0; n < nsym; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        const auto &R = ops[nn].Rot;
        const auto &tr = ops[nn].Tr;
        const bool first = n == 0;
        const float a1 = first ? hr[0] : hr[0] * R(0, 0) + hr[1] * R(1, 0) + hr[2] * R(2, 0);
        const float a2 = first ? hr[1] : hr[0] * R(0, 1) + hr[1] * R(1, 1) + hr[2] * R(2, 1);
        const float a3 = first ? hr[2] : hr[0] * R(0, 2) + hr[1] * R(1, 2) + hr[2] * R(2, 2);
        w.h1[nn] = a1;
        w.h2[nn] = a2;
        w.h3[nn] = a3;
        w.tau[nn] = first ? 0.0f : hr[0] * tr[0] + hr[1] * tr[1] + hr[2] * tr[2];
        w.q[0][nn] = a1 * a1;
        w.q[1][nn] = a2 * a2;
        w.q[2][nn] = a3 * a3;
        w.q[3][nn] = 2.0f * a1 * a2;
        w.q[4][nn] = 2.0f * a1 * a3;
        w.q[5][nn] = 2.0f * a2 * a3;
    }
}

// Per atom: its scattering factors (formed once per species); the special
// atoms are summed here on their own. True when every atom takes the whole
// operator list.
bool atom_factors_one_by_one(Nuclear_Scratch &w, Special_Scratch &sw, const Nuclear_Call &k) {
    std::array<float, t::Max_Species + 1> f_of{}, fpp_of{};
    std::array<bool, t::Max_Species + 1> known{};
    bool all_whole = true;
    sw.count = 0;
    for (int j = 0; j < k.nat; ++j) {
        const int iat = k.iat0 + j + 1;
        const int sp = t::Species_Index[k.ps](iat)[0];
        const auto jj = static_cast<std::size_t>(j);
        sw.special[jj] = sp < 0;
        if (sp < 0) {
            // Out of the lanes' weights: summed on its own.
            Special_Atom &a = sw.atoms[static_cast<std::size_t>(sw.count++)];
            a.j = j;
            special_sums(w, sw, a, k.ipat, k.iph, sp, iat, op_range(iat, k.nsym), k.nsym, k.ss,
                         k.acentric, k.deriv);
            w.fa[jj] = 0.0f;
            w.fppa[jj] = 0.0f;
            const int in = t::In(iat), fin = t::Fin(iat);
            all_whole = all_whole && (in == 0 || fin == 0 || (in == 1 && fin >= k.nsym));
            continue;
        }
        const auto si = static_cast<std::size_t>(std::min(sp, t::Max_Species));
        if (!known[si]) {
            scattering_factor(k.ipat, k.iph, static_cast<int>(si), k.ss, f_of[si], fpp_of[si]);
            known[si] = true;
        }
        w.fa[static_cast<std::size_t>(j)] = f_of[si];
        w.fppa[static_cast<std::size_t>(j)] = fpp_of[si];
        const int in = t::In(iat), fin = t::Fin(iat);
        all_whole = all_whole && (in == 0 || fin == 0 || (in == 1 && fin >= k.nsym));
    }
    return all_whole;
}

// The kinds of a call's atoms, eight or four at a time, the last few one by
// one.
detail::Atom_Kinds atom_kinds(const Nuclear_Call &k) {
    const auto first = static_cast<std::size_t>(k.iat0);
    // The species codes are the first of each atom's pair (pointer
    // arithmetic: a call without atoms may start past the last one).
    const int *pairs = t::Species_Index[k.ps].data()->data() + 2 * first;
    const int *in = t::In.data() + first, *fin = t::Fin.data() + first;
    const float *const beta[6] = {slot_ptr(k.iat0, 13), slot_ptr(k.iat0, 14), slot_ptr(k.iat0, 15),
                                  slot_ptr(k.iat0, 16), slot_ptr(k.iat0, 17), slot_ptr(k.iat0, 18)};
    detail::Atom_Kinds r;
    auto add = [&r](const detail::Atom_Kinds &g) {
        r.lo = std::min(r.lo, g.lo);
        r.hi = std::max(r.hi, g.hi);
        r.all_whole = r.all_whole && g.all_whole;
        r.any_beta = r.any_beta || g.any_beta;
    };
    const int wide =
        detail::wide_lanes_in_use() ? k.nat / detail::Wide_Lanes * detail::Wide_Lanes : 0;
    if (wide > 0)
        add(detail::wide_atom_kinds(pairs, in, fin, beta, wide, k.nsym));
    const int full = wide + (k.nat - wide) / Lanes * Lanes;
    const float *const rest[6] = {beta[0] + wide, beta[1] + wide, beta[2] + wide,
                                  beta[3] + wide, beta[4] + wide, beta[5] + wide};
    add(detail::atom_kinds<vf>(pairs + 2 * wide, in + wide, fin + wide, rest, full - wide, k.nsym));
    std::uint32_t tail = 0;
    for (int j = full; j < k.nat; ++j) {
        const int sp = pairs[2 * j];
        const int a = in[j], z = fin[j];
        r.lo = std::min(r.lo, sp);
        r.hi = std::max(r.hi, sp);
        r.all_whole = r.all_whole && (a == 0 || z == 0 || (a == 1 && z >= k.nsym));
        for (const float *b : beta) {
            std::uint32_t u;
            std::memcpy(&u, b + j, sizeof u);
            tail |= u;
        }
    }
    r.any_beta = r.any_beta || (tail << 1) != 0;
    return r;
}

// kept: the reflection's shared thermal weight where the memo holds its
// factors, else null.
bool atom_factors(Nuclear_Scratch &w, Special_Scratch &sw, const Nuclear_Call &k,
                  const detail::Atom_Kinds &kinds, detail::Shared_Weight *&kept) {
    kept = nullptr;
    bool all_whole = kinds.all_whole;
    const auto nat = static_cast<std::size_t>(std::max(k.nat, 0));
    if (nat > 0 && kinds.lo < 0) {
        all_whole = atom_factors_one_by_one(w, sw, k);
    } else if (nat > 0) {
        // The factors of every species code in the atoms' range (a code above
        // Max_Species takes its row); only those entries are read.
        const int lo = std::min(kinds.lo, t::Max_Species), hi = std::min(kinds.hi, t::Max_Species);
        // Cleared: the eight-lane look-up reads the whole row 1..8.
        std::array<float, t::Max_Species + 1> f_of{}, fpp_of{};
        const float *f_row = f_of.data(), *fpp_row = fpp_of.data();
        Memo_Row *row = lo < 1 || hi > Memo_Species
                            ? nullptr
                            : memo_factors(k.ipat, k.iph, k.iref, lo, hi, k.ss, f_row, fpp_row);
        if (row)
            kept = &row->weight;
        else
            for (int s = lo; s <= hi; ++s)
                scattering_factor(k.ipat, k.iph, s, k.ss, f_of[static_cast<std::size_t>(s)],
                                  fpp_of[static_cast<std::size_t>(s)]);
        const auto &species = t::Species_Index[k.ps];
        const auto first = static_cast<std::size_t>(k.iat0);
        std::size_t j = 0;
        if (lo >= 1 && hi <= detail::Permuted_Species && detail::wide_lanes_in_use()) {
            // The last eight may run past the call's atoms where the table
            // has room: their lanes are cleared below.
            const int whole_groups =
                (k.nat + detail::Wide_Lanes - 1) / detail::Wide_Lanes * detail::Wide_Lanes;
            const bool room = k.iat0 + whole_groups <= t::Max_Atoms;
            j = static_cast<std::size_t>(
                detail::wide_species_factors(species[first].data(), room ? whole_groups : k.nat,
                                             f_row, fpp_row, w.fa.data(), w.fppa.data()));
        }
        for (; j < nat; ++j) {
            const auto si =
                static_cast<std::size_t>(std::min(species[first + j][0], t::Max_Species));
            w.fa[j] = f_row[si];
            w.fppa[j] = fpp_row[si];
        }
        sw.count = 0;
    } else {
        sw.count = 0;
    }
    for (std::size_t j = nat; j % detail::Wide_Lanes != 0; ++j) {
        w.fa[j] = 0.0f;
        w.fppa[j] = 0.0f;
    }
    return all_whole;
}

// The parameters of the lane atoms, slot by slot, are written into io one
// pointer at a time: a record of them built apart and copied in is read back
// in wider pieces than it was written, which stalls the copy.

// Every atom takes the whole list: the lanes read the atom table itself (the
// lanes past the last atom read the following entries and are not used).
void table_lanes(detail::Lane_Sums_Io &io, const Nuclear_Call &k) {
    io.x = slot_ptr(k.iat0, 1);
    io.y = slot_ptr(k.iat0, 2);
    io.z = slot_ptr(k.iat0, 3);
    for (int n = 0; n < 6; ++n)
        io.beta[n] = slot_ptr(k.iat0, 13 + n);
}

// Some atoms take part of the list: those are summed one by one, the
// whole-list ones gathered into lanes.
void gathered_lanes(detail::Lane_Sums_Io &io, Nuclear_Scratch &w, const Special_Scratch &sw,
                    const Nuclear_Call &k, int &nlane, bool &aniso) {
    for (int j = 0; j < k.nat; ++j) {
        const int iat = k.iat0 + j + 1;
        if (sw.count > 0 && sw.special[static_cast<std::size_t>(j)]) {
            w.crr[static_cast<std::size_t>(j)] = 0.0f;
            w.srr[static_cast<std::size_t>(j)] = 0.0f;
            continue;
        }
        const Op_Range r = op_range(iat, k.nsym);
        if (!r.whole) {
            atom_sums(w, j, iat, r, k.nsym, k.acentric, k.deriv);
            continue;
        }
        const auto l = static_cast<std::size_t>(nlane++);
        w.lane_atom[l] = j;
        w.x[l] = atoms.value(iat, Atom_Slot::X);
        w.y[l] = atoms.value(iat, Atom_Slot::Y);
        w.z[l] = atoms.value(iat, Atom_Slot::Z);
        for (std::size_t b = 0; b < 6; ++b) {
            w.beta[b][l] = atoms.value(iat, Atom_Slot::Beta11 + static_cast<int>(b));
            aniso = aniso || w.beta[b][l] != 0.0f;
        }
    }
    // Padding lanes repeat the last atom so that their numbers stay finite.
    for (int l = nlane; l % detail::Wide_Lanes != 0; ++l) {
        const auto d = static_cast<std::size_t>(l), s = static_cast<std::size_t>(nlane - 1);
        w.x[d] = w.x[s];
        w.y[d] = w.y[s];
        w.z[d] = w.z[s];
        for (std::size_t b = 0; b < 6; ++b)
            w.beta[b][d] = w.beta[b][s];
    }
    io.x = w.x.data();
    io.y = w.y.data();
    io.z = w.z.data();
    for (std::size_t b = 0; b < 6; ++b)
        io.beta[b] = w.beta[b].data();
}

// The four sums U1 = P1 - P2, U2 = P3 + P4, U3 = Q1 + Q2, U4 = Q3 - Q4.
struct Weighted_Sums {
    double U1 = 0, U2 = 0, U3 = 0, U4 = 0;
};

// Weights and the four sums, four atoms at a time (the padding lanes and the
// special atoms have f = 0 there; the special atoms, with f = 1 and f'' = 0,
// add their own Cri and Sri after).
[[gnu::always_inline]] inline Weighted_Sums weighted_sums(const detail::Lane_Partials &p,
                                                          const Nuclear_Scratch &w,
                                                          const Special_Scratch &sw,
                                                          const Nuclear_Call &k) {
    Weighted_Sums U;
    for (int l = 0; l < Lanes; ++l) {
        U.U1 += static_cast<double>(p.s1[l]);
        U.U2 += static_cast<double>(p.s2[l]);
        U.U3 += static_cast<double>(p.s3[l]);
        U.U4 += static_cast<double>(p.s4[l]);
    }
    for (int n = 0; n < sw.count; ++n) {
        const Special_Atom &a = sw.atoms[static_cast<std::size_t>(n)];
        const auto ja = static_cast<std::size_t>(a.j);
        const double wt =
            static_cast<double>(atoms.value(k.iat0 + a.j + 1, Atom_Slot::Occ)) * w.w0[ja];
        U.U1 += wt * a.sum[0];
        U.U2 += wt * a.sum[3];
        U.U3 += wt * a.sum[1];
        U.U4 += wt * a.sum[2];
    }
    return U;
}

// F2 and its derivative by the four sums: exact, or the Friedel average with
// its cross terms.
struct Intensity {
    float A = 0, B = 0, u1 = 0, u2 = 0, u3 = 0, u4 = 0, nf = 0;
    bool exact = false;

    float operator()(float d1, float d2, float d3, float d4) const {
        const float inner =
            exact ? A * (d1 - d2) + B * (d3 + d4) : (u1 * d1 + u2 * d2) + (u3 * d3 + u4 * d4);
        return 2.0f * nf * inner;
    }
};

// A and B of the reflection (the partial structure factor read with the
// reflections added, or A and B stored), and F2.
[[gnu::always_inline]] inline Intensity store_structure_factor(const Nuclear_Call &k,
                                                               Weighted_Sums U, float &F2) {
    const float afact = t::Afact(k.iph);
    const auto &pp = t::Phase_Pattern(k.iph)[k.ps];
    const bool partial = pp.Irf == 3 || pp.Irf == -4;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(k.iref - 1);
    if (partial) {
        U.U1 += static_cast<double>(ra.ASFA(ri, k.ps) / afact);
        U.U3 += static_cast<double>(ra.BSFA(ri, k.ps) / afact);
    }
    Intensity I;
    I.A = static_cast<float>(U.U1 - U.U2);
    I.B = static_cast<float>(U.U3 + U.U4);
    if (!partial) {
        ra.ASFA(ri, k.ps) = I.A * afact;
        ra.BSFA(ri, k.ps) = I.B * afact;
    }
    I.exact = std::abs(pp.Irf) == 4 && std::abs(t::Int_Data_Type[k.ps](k.iph)) < 2;
    I.nf = static_cast<float>(t::Nfact(k.iph));
    I.u1 = static_cast<float>(U.U1);
    I.u2 = static_cast<float>(U.U2);
    I.u3 = static_cast<float>(U.U3);
    I.u4 = static_cast<float>(U.U4);
    const float V =
        I.exact ? I.A * I.A + I.B * I.B : (I.u1 * I.u1 + I.u2 * I.u2) + (I.u3 * I.u3 + I.u4 * I.u4);
    F2 = V * I.nf;
    return I;
}

// Whether the phases are wanted, for the Fourier files.
[[gnu::always_inline]] inline bool phase_angle_wanted(std::size_t ps) {
    return t::Fou[ps] != 0 || t::Rpa == -1;
}

// The phase of A + iB in [0, 2 pi), for the Fourier files.
[[gnu::always_inline]] inline void put_phase_angle(int iref, std::size_t ps, float A, float B) {
    const float m = A * A + B * B;
    float v = m >= 1.0E-5f ? B / std::sqrt(m) : 0.0f;
    v = std::clamp(v, -1.0f, 1.0f);
    const float alpha = m >= 1.0E-6f ? std::asin(v) : 0.0f;
    float angle = A >= 0.0f ? alpha : 3.14159265f - alpha;
    if (angle < 0.0f)
        angle += 2.0f * 3.14159265f;
    lkrn_work_arrays::Reflection_Arrays.PHASEN(static_cast<std::size_t>(iref - 1), ps) = angle;
}

[[gnu::always_inline]] inline void store_phase_angle(const Nuclear_Call &k, float A, float B) {
    if (phase_angle_wanted(k.ps))
        put_phase_angle(k.iref, k.ps, A, B);
}

void special_atom_derivatives(const Nuclear_Scratch &w, const Special_Scratch &sw,
                              const Nuclear_Call &k, const Intensity &D_of) {
    auto &deriv_arr = lkrn_work_arrays::Work_Arrays.DERIV;
    for (int n = 0; n < sw.count; ++n) {
        const Special_Atom &a = sw.atoms[static_cast<std::size_t>(n)];
        const int iat = k.iat0 + a.j + 1;
        const float w0 = w.w0[static_cast<std::size_t>(a.j)];
        const float wt = atoms.value(iat, Atom_Slot::Occ) * w0;
        // dU1..dU4 = wt (dCrr, dSri, dCri, dSrr).
        auto D_sums = [&](float f, const std::array<float, 4> &d) {
            return D_of(f * d[0], f * d[3], f * d[1], f * d[2]);
        };
        const int last_slot = t::N_t(iat) > 1 ? t::Atom_Slots : 5;
        for (int slot = 1; slot <= last_slot; ++slot) {
            if (slot > 5 && slot < 13)
                continue;
            const int np = t::Atom_Param_Table.param_number(iat, slot);
            if (np == 0)
                continue;
            const float mult = t::Atom_Param_Table.sf_multiplier(iat, slot);
            float D;
            if (slot <= 3)
                D = D_sums(wt, a.d[static_cast<std::size_t>(slot - 1)]);
            else if (slot == 4)
                D = D_sums(-k.ss * wt, a.sum);
            else if (slot == 5)
                D = D_sums(w0, a.sum);
            else if (slot <= 18)
                D = D_sums(wt, a.d[static_cast<std::size_t>(slot - 13 + 3)]);
            else
                D = D_sums(wt, a.d[static_cast<std::size_t>(Sum_Slots + slot - Ff_First)]);
            deriv_arr(static_cast<std::size_t>(np - 1)) += mult * D;
        }
    }
}

// The derivative sums in atom order: the lane arrays themselves when every
// atom is a lane.
struct Atom_Order_Sums {
    const float *crr, *srr;
    std::array<const float *, Sum_Slots> ds, dc;
};

Atom_Order_Sums atom_order_sums(const Nuclear_Scratch &w, bool all_whole, bool deriv) {
    // Set member by member, the derivative sums only with derivatives (the
    // only case that reads them): a value-initialised record costs a clear
    // of its twenty pointers at every reflection.
    Atom_Order_Sums o;
    o.crr = all_whole ? w.lane_crr.data() : w.crr.data();
    o.srr = all_whole ? w.lane_srr.data() : w.srr.data();
    for (std::size_t n = 0; deriv && n < Sum_Slots; ++n) {
        o.ds[n] = all_whole ? w.lane_ds[n].data() : w.ds[n].data();
        o.dc[n] = all_whole ? w.lane_dc[n].data() : w.dc[n].data();
    }
    return o;
}

// The derivatives of F2 by x, y, z, B and occupancy of every atom into w.d, four atoms at a
// time by the operations that atom_derivatives took one atom at a time (the lanes past the
// last atom read the padding of the sums, finite, and are not used).
void slot_derivatives(Nuclear_Scratch &w, const Nuclear_Call &k, const Atom_Order_Sums &o,
                      const Intensity &I) {
    const float *occ = slot_ptr(k.iat0, Atom_Slot::Occ);
    const vf two_nf = detail::splat(2.0f * I.nf);
    const vf A = detail::splat(I.A), B = detail::splat(I.B), u1 = detail::splat(I.u1),
             u2 = detail::splat(I.u2), u3 = detail::splat(I.u3), u4 = detail::splat(I.u4);
    auto D_of = [&](vf d1, vf d2, vf d3, vf d4) {
        const vf inner =
            I.exact ? A * (d1 - d2) + B * (d3 + d4) : (u1 * d1 + u2 * d2) + (u3 * d3 + u4 * d4);
        return two_nf * inner;
    };
    const vf two_pi = detail::splat(Two_Pi), minus_two_pi = detail::splat(-Two_Pi),
             minus_ss = detail::splat(-k.ss);
    for (int j0 = 0; j0 < k.nat; j0 += Lanes) {
        const auto o0 = static_cast<std::size_t>(j0);
        const vf w0 = detail::load(w.w0.data() + o0), fa = detail::load(w.fa.data() + o0),
                 fppa = detail::load(w.fppa.data() + o0);
        const vf wt = detail::load(occ + o0) * w0;
        const vf wf = wt * fa, wfpp = wt * fppa;
        const vf crr = detail::load(o.crr + o0), srr = detail::load(o.srr + o0);
        // x, y, z: d crr = -2 pi sum T s h'_i, d srr = 2 pi sum T c h'_i
        for (std::size_t n = 0; n < 3; ++n) {
            const vf dcrr = minus_two_pi * detail::load(o.ds[n] + o0),
                     dsrr = two_pi * detail::load(o.dc[n] + o0);
            detail::store(w.d[n].data() + o0, D_of(wf * dcrr, wfpp * dsrr, wfpp * dcrr, wf * dsrr));
        }
        detail::store(w.d[3].data() + o0,
                      minus_ss * D_of(wf * crr, wfpp * srr, wfpp * crr, wf * srr));
        const vf f0 = w0 * fa, fpp0 = w0 * fppa;
        detail::store(w.d[4].data() + o0, D_of(f0 * crr, fpp0 * srr, fpp0 * crr, f0 * srr));
    }
}

void atom_derivatives(Nuclear_Scratch &w, const Special_Scratch &sw, const Nuclear_Call &k,
                      const Atom_Order_Sums &o, const Intensity &D_of) {
    auto &deriv_arr = lkrn_work_arrays::Work_Arrays.DERIV;
    slot_derivatives(w, k, o, D_of);
    auto &at = t::Atom_Param_Table;
    for (int j = 0; j < k.nat; ++j) {
        const auto ja = static_cast<std::size_t>(j);
        if (sw.count > 0 && sw.special[ja])
            continue;
        const int iat = k.iat0 + j + 1;
        for (int slot = 1; slot <= 5; ++slot) {
            const int np = at.param_number(iat, slot);
            if (np != 0)
                deriv_arr(static_cast<std::size_t>(np - 1)) +=
                    at.sf_multiplier(iat, slot) * w.d[static_cast<std::size_t>(slot - 1)][ja];
        }
        if (t::N_t(iat) <= 1)
            continue;
        const float w0 = w.w0[ja]; // per unit occupancy
        const float occ = atoms.value(iat, Atom_Slot::Occ);
        const float wf = occ * w0 * w.fa[ja], wfpp = occ * w0 * w.fppa[ja];
        for (int slot = 13; slot <= 18; ++slot) {
            const int np = at.param_number(iat, slot);
            if (np == 0)
                continue;
            // dT/dbeta = -g q T
            const auto n = static_cast<std::size_t>(slot - 13 + 3);
            const float g = slot >= 16 ? 2.0f : 1.0f;
            const float dcrr = -g * o.dc[n][ja], dsrr = -g * o.ds[n][ja];
            const float D = D_of(wf * dcrr, wfpp * dsrr, wfpp * dcrr, wf * dsrr);
            deriv_arr(static_cast<std::size_t>(np - 1)) += at.sf_multiplier(iat, slot) * D;
        }
    }
}

// The refinement asks for a pattern's reflections one call at a time, cycle
// after cycle, with the same indices. Where the rows serve (every atom
// isotropic, of an ordinary species and on the whole operator list; indices
// whole numbers within 64; enough atoms and operators; AVX2), each atom's cosine and sine sums and
// their derivative sums come from rows of phases along each index (fast_rows.h), in double
// precision: for every reflection the phase has been asked for before, in one pass at the first
// call that finds its reflection's sums out of date, read by the calls after it while the
// positions, the operators and the kind of sum are those they were formed for; a reflection first
// seen, or asked with other indices, alone. A row's entries are those of its index alone, whatever
// range the row spans (wide_atom_row_sums), so that a reflection's sums have the same bits either
// way.
constexpr std::size_t Min_Row_Reflections = 16;
// Below this many eight-atom groups times operators a call's own lanes are
// quicker than reading its sums (PbSO4: 4, FOX's P 1 case: 3).
constexpr int Min_Row_Groups = 8;
int min_row_groups = Min_Row_Groups;
constexpr std::size_t Max_Row_Bytes = std::size_t{64} << 20;
constexpr std::size_t Max_Row_Sum_Bytes = std::size_t{256} << 20;

struct Row_Entry {
    std::array<float, 3> hr{};
    std::uint64_t epoch = 0; // of the pass that formed its sums; 0: none
    int slot = 0;
    bool seen = false;
};

// What a reflection's sums are formed from besides its indices.
struct Row_State {
    int nat = -1, iat0 = -1, nsym = -1;
    bool acentric = false, deriv = false;
    std::vector<int> rot; // 9 an operator, row by row; the first the identity
    std::vector<float> tr, xyz;
};

struct Row_Cache {
    Row_State kept; // of the last pass
    bool refused = false;
    std::uint64_t epoch = 0;
    // Reflections seen, by index, and in the order first seen, since the
    // call's atoms, operators or kind of phase were last other than these.
    std::vector<Row_Entry> entries;
    std::vector<int> seen;
    int seen_nat = -1, seen_iat0 = -1, seen_nsym = -1;
    bool seen_acentric = false;
    // Calls served since the last pass, and calls left to be summed alone
    // after a pass that served too few.
    std::size_t served = 0, backoff = 0;
    std::vector<float> sums;
    std::size_t stride = 0, block = 0;
    // A reflection summed alone: the state of its call and its sums.
    Row_State now;
    std::vector<float> lone;
    // The work space, grown to the largest and reused.
    std::vector<int> h;
    std::array<std::vector<double>, 3> x, re, im;
    std::vector<double> mask, xy_re, xy_im, hp;
};

bool nuclear_rows_wanted = true;
std::uint64_t rows_served = 0;

std::array<std::unique_ptr<Row_Cache>, t::Max_Patterns * t::Max_Phases> &row_caches() {
    static std::array<std::unique_ptr<Row_Cache>, t::Max_Patterns * t::Max_Phases> caches;
    return caches;
}

Row_Cache *row_cache(int ipat, int iph) {
    if (ipat < 1 || ipat > t::Max_Patterns || iph < 1 || iph > t::Max_Phases)
        return nullptr;
    auto &c = row_caches()[static_cast<std::size_t>((ipat - 1) * t::Max_Phases + iph - 1)];
    if (!c)
        c = std::make_unique<Row_Cache>();
    return c.get();
}

bool whole_indices(const lkrn_vec3::Vec3 &hr) {
    for (int i = 0; i < 3; ++i) {
        const float v = hr[i];
        if (!(std::fabs(v) <= static_cast<float>(detail::Max_Row_Index)) ||
            static_cast<float>(static_cast<int>(v)) != v)
            return false;
    }
    return true;
}

bool same_bits(const std::array<float, 3> &a, const lkrn_vec3::Vec3 &b) {
    return float_bits(a[0]) == float_bits(b[0]) && float_bits(a[1]) == float_bits(b[1]) &&
           float_bits(a[2]) == float_bits(b[2]);
}

// The operators as a kept state (the rows' or the weighted sums') holds them; the first is
// the identity whatever is stored, as in rotate_operators.
template <class Kept> bool same_operators(const Kept &c, const Nuclear_Call &k) {
    const auto &ops = t::Phase_Symmetry(k.iph).Space_Group.SymOp;
    for (int n = 1; n < k.nsym; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        const auto &op = ops[nn];
        for (int i = 0; i < 3; ++i) {
            if (float_bits(op.Tr[static_cast<std::size_t>(i)]) != float_bits(c.tr[3 * nn + i]))
                return false;
            for (int j = 0; j < 3; ++j)
                if (op.Rot(i, j) != c.rot[9 * nn + static_cast<std::size_t>(3 * i + j)])
                    return false;
        }
    }
    return true;
}

bool same_state(const Row_State &c, const Nuclear_Call &k) {
    if (c.nat != k.nat || c.iat0 != k.iat0 || c.nsym != k.nsym || c.acentric != k.acentric ||
        c.deriv != k.deriv)
        return false;
    const auto n = static_cast<std::size_t>(k.nat);
    for (std::size_t a = 0; a < 3; ++a)
        if (std::memcmp(c.xyz.data() + a * n, slot_ptr(k.iat0, static_cast<int>(a) + 1),
                        n * sizeof(float)) != 0)
            return false;
    return same_operators(c, k);
}

void take_state(Row_State &c, const Nuclear_Call &k) {
    const auto &ops = t::Phase_Symmetry(k.iph).Space_Group.SymOp;
    const auto n = static_cast<std::size_t>(k.nat), ns = static_cast<std::size_t>(k.nsym);
    c.nat = k.nat;
    c.iat0 = k.iat0;
    c.nsym = k.nsym;
    c.acentric = k.acentric;
    c.deriv = k.deriv;
    c.xyz.resize(3 * n);
    for (std::size_t a = 0; a < 3; ++a)
        std::memcpy(c.xyz.data() + a * n, slot_ptr(k.iat0, static_cast<int>(a) + 1),
                    n * sizeof(float));
    c.rot.resize(9 * ns);
    c.tr.resize(3 * ns);
    for (std::size_t m = 0; m < ns; ++m)
        for (int i = 0; i < 3; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            c.tr[3 * m + ii] = m == 0 ? 0.0f : ops[m].Tr[ii];
            for (int j = 0; j < 3; ++j)
                c.rot[9 * m + static_cast<std::size_t>(3 * i + j)] =
                    m == 0 ? (i == j ? 1 : 0) : ops[m].Rot(i, j);
        }
}

template <class T> T *grown(std::vector<T> &v, std::size_t n) {
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

// As grown, the first of the n doubles on a 32-byte boundary, so that no lane group of four
// straddles two cache lines. The offset moves only where the vector grows, and it grows only
// for a new layout or index range, whose rows are all formed again.
double *grown_aligned(std::vector<double> &v, std::size_t n) {
    constexpr std::size_t Lane_Bytes = 4 * sizeof(double);
    double *p = grown(v, n + 3);
    const auto at = reinterpret_cast<std::uintptr_t>(p) % Lane_Bytes / sizeof(double);
    return at == 0 ? p : p + (4 - at);
}

// The sums of nref reflections (three indices each in h) under state s, to
// out at c.stride floats a reflection; false where the rows or the sums would
// not stay within their bounds.
bool row_sums_of(Row_Cache &c, const Row_State &s, const int *h, std::size_t nref,
                 std::vector<float> &out) {
    detail::Atom_Rows_Job job;
    const auto nat = static_cast<std::size_t>(s.nat);
    const std::size_t natpad =
        (nat + detail::Row_Lanes - 1) / detail::Row_Lanes * detail::Row_Lanes;
    const std::size_t ns = static_cast<std::size_t>(s.nsym), np = ns * natpad;
    if (nref * c.stride * sizeof(float) > Max_Row_Sum_Bytes)
        return false;
    std::array<int, 3> lo{detail::Max_Row_Index, detail::Max_Row_Index, detail::Max_Row_Index};
    std::array<int, 3> hi{-detail::Max_Row_Index, -detail::Max_Row_Index, -detail::Max_Row_Index};
    std::size_t in_row = 0;
    for (std::size_t r = 0; r < nref; ++r) {
        for (std::size_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], h[3 * r + a]);
            hi[a] = std::max(hi[a], h[3 * r + a]);
        }
        in_row += r > 0 && h[3 * r] == h[3 * r - 3] && h[3 * r + 1] == h[3 * r - 2];
    }
    std::size_t row_entries = 0;
    for (std::size_t a = 0; a < 3; ++a)
        row_entries += static_cast<std::size_t>(hi[a] - lo[a] + 1) * np;
    if (row_entries * 2 * sizeof(double) > Max_Row_Bytes)
        return false;
    job.nref = static_cast<int>(nref);
    job.nat = s.nat;
    job.natpad = static_cast<int>(natpad);
    job.nops = s.nsym;
    job.acentric = s.acentric;
    job.deriv = s.deriv;
    job.h = h;
    job.rot = s.rot.data();
    for (std::size_t a = 0; a < 3; ++a) {
        job.lo[a] = lo[a];
        job.hi[a] = hi[a];
        const std::size_t n_rows = static_cast<std::size_t>(hi[a] - lo[a] + 1);
        job.row_re[a] = grown(c.re[a], n_rows * np);
        job.row_im[a] = grown(c.im[a], n_rows * np);
    }
    // The positions R x + t of every operator, block by block.
    std::array<double *, 3> x{grown(c.x[0], np), grown(c.x[1], np), grown(c.x[2], np)};
    for (std::size_t m = 0; m < ns; ++m) {
        const int *R = s.rot.data() + 9 * m;
        const float *T = s.tr.data() + 3 * m;
        for (std::size_t j = 0; j < natpad; ++j) {
            const std::size_t p = m * natpad + j;
            if (j >= nat) {
                x[0][p] = x[1][p] = x[2][p] = 0.0;
                continue;
            }
            const std::array<double, 3> r{s.xyz[j], s.xyz[nat + j], s.xyz[2 * nat + j]};
            for (std::size_t i = 0; i < 3; ++i)
                x[i][p] = ((R[3 * i] * r[0] + R[3 * i + 1] * r[1]) + R[3 * i + 2] * r[2]) +
                          static_cast<double>(T[i]);
        }
    }
    for (std::size_t a = 0; a < 3; ++a)
        job.x[a] = x[a];
    double *mask = grown(c.mask, natpad);
    for (std::size_t j = 0; j < natpad; ++j)
        mask[j] = j < nat ? 1.0 : 0.0;
    job.mask = mask;
    job.hp = grown(c.hp, 3 * ns);
    job.along_rows = 2 * in_row >= nref;
    job.xy_re = grown(c.xy_re, np);
    job.xy_im = grown(c.xy_im, np);
    job.block = c.block;
    job.stride = c.stride;
    job.out = grown(out, nref * c.stride);
    detail::wide_atom_row_sums(job);
    return true;
}

// Whether the rows of any reflections of the call (indices within 64) and the
// sums of as many as the reflection arrays hold stay within their bounds: a
// question of the call and the run's dimensions alone, so that no pass is
// refused for the reflections it meets.
bool rows_fit(const Nuclear_Call &k) {
    const auto nat = static_cast<std::size_t>(k.nat);
    const std::size_t natpad =
        (nat + detail::Row_Lanes - 1) / detail::Row_Lanes * detail::Row_Lanes;
    const std::size_t block =
        (nat + detail::Wide_Lanes - 1) / detail::Wide_Lanes * detail::Wide_Lanes;
    const std::size_t np = natpad * static_cast<std::size_t>(k.nsym);
    const std::size_t span = 2 * detail::Max_Row_Index + 1;
    const std::size_t nref = lkrn_work_arrays::Reflection_Arrays.ASFA.extent(0);
    return np * 3 * span * 2 * sizeof(double) <= Max_Row_Bytes &&
           nref * (k.deriv ? detail::Atom_Row_Blocks : 2) * block * sizeof(float) <=
               Max_Row_Sum_Bytes;
}

// The layout of the sums for the call's atoms and kind of sum.
void size_blocks(Row_Cache &c, const Nuclear_Call &k) {
    const auto nat = static_cast<std::size_t>(k.nat);
    c.block = (nat + detail::Wide_Lanes - 1) / detail::Wide_Lanes * detail::Wide_Lanes;
    c.stride = (k.deriv ? detail::Atom_Row_Blocks : 2) * c.block;
}

// The pass over every reflection seen, under the state just kept.
bool row_pass(Row_Cache &c) {
    const std::size_t nref = c.seen.size();
    int *h = grown(c.h, 3 * nref);
    for (std::size_t r = 0; r < nref; ++r) {
        const Row_Entry &e = c.entries[static_cast<std::size_t>(c.seen[r] - 1)];
        for (std::size_t a = 0; a < 3; ++a)
            h[3 * r + a] = static_cast<int>(e.hr[a]);
    }
    if (!row_sums_of(c, c.kept, h, nref, c.sums))
        return false;
    for (std::size_t r = 0; r < nref; ++r) {
        Row_Entry &e = c.entries[static_cast<std::size_t>(c.seen[r] - 1)];
        e.epoch = c.epoch;
        e.slot = static_cast<int>(r);
    }
    return true;
}

// The sums of the call's reflection from the rows (block floats a block, as
// Atom_Rows_Job writes them), or null where they do not serve it.
const float *row_sums(const Nuclear_Call &k, const lkrn_vec3::Vec3 &hr, std::size_t &block) {
    if (!nuclear_rows_wanted || !detail::wide_rows_available() || k.nat <= 0 || k.nsym <= 0 ||
        k.iref < 1 || !whole_indices(hr))
        return nullptr;
    Row_Cache *cp = row_cache(k.ipat, k.iph);
    if (!cp)
        return nullptr;
    Row_Cache &c = *cp;
    const std::size_t limit = lkrn_work_arrays::Reflection_Arrays.ASFA.extent(0);
    const auto ri = static_cast<std::size_t>(k.iref - 1);
    if (ri >= limit)
        return nullptr;
    if (c.entries.size() < limit) {
        c.entries.resize(limit);
        c.seen.reserve(limit);
    }
    if (c.seen_nat != k.nat || c.seen_iat0 != k.iat0 || c.seen_nsym != k.nsym ||
        c.seen_acentric != k.acentric) {
        // Another structure: what was seen before is no guide to what comes.
        for (int iref : c.seen)
            c.entries[static_cast<std::size_t>(iref - 1)] = {};
        c.seen.clear();
        c.seen_nat = k.nat;
        c.seen_iat0 = k.iat0;
        c.seen_nsym = k.nsym;
        c.seen_acentric = k.acentric;
        c.served = c.backoff = 0;
        c.epoch = 0;
        c.kept.nat = -1;
    }
    Row_Entry &e = c.entries[ri];
    const bool same_hr = e.seen && same_bits(e.hr, hr);
    const bool same = same_state(c.kept, k);
    if (same && same_hr && e.epoch == c.epoch && e.epoch != 0) {
        ++c.served;
        ++rows_served;
        block = c.block;
        return c.sums.data() + static_cast<std::size_t>(e.slot) * c.stride;
    }
    if (c.backoff > 0) {
        --c.backoff;
    } else if (same_hr && c.seen.size() >= Min_Row_Reflections && !(same && c.refused)) {
        // A pass that served few calls before the next was asked for (the
        // positions move from call to call): calls alone for a while.
        if (c.epoch != 0 && c.served < c.seen.size() / 8) {
            c.backoff = c.seen.size();
            c.served = 0;
        } else {
            take_state(c.kept, k);
            size_blocks(c, k);
            ++c.epoch;
            c.served = 0;
            c.refused = !row_pass(c);
            if (!c.refused) {
                ++c.served;
                ++rows_served;
                block = c.block;
                return c.sums.data() + static_cast<std::size_t>(e.slot) * c.stride;
            }
        }
    }
    if (!e.seen) {
        e.seen = true;
        c.seen.push_back(k.iref);
    }
    if (!same_hr)
        e.epoch = 0;
    e.hr = {hr[0], hr[1], hr[2]};
    // The reflection alone, with the layout of the call (the pass's sums are
    // kept as they are).
    take_state(c.now, k);
    const std::size_t kept_block = c.block, kept_stride = c.stride;
    size_blocks(c, k);
    const std::array<int, 3> h{static_cast<int>(hr[0]), static_cast<int>(hr[1]),
                               static_cast<int>(hr[2])};
    const bool done = row_sums_of(c, c.now, h.data(), 1, c.lone);
    block = c.block;
    c.block = kept_block;
    c.stride = kept_stride;
    return done ? c.lone.data() : nullptr;
}

// F2, A, B and the derivatives from the rows where they serve the call;
// false, and nothing written, where they do not.
[[gnu::noinline]] bool rows_structure_factor(Nuclear_Scratch &w, const Special_Scratch &sw,
                                             const Nuclear_Call &k, const lkrn_vec3::Vec3 &hr,
                                             detail::Shared_Weight *kept_weight, float &F2) {
    if ((k.deriv && any_anisotropic(k)) || !rows_fit(k))
        return false;
    std::size_t block = 0;
    const float *rows = row_sums(k, hr, block);
    if (!rows)
        return false;
    Atom_Order_Sums o;
    o.crr = rows;
    o.srr = rows + block;
    for (std::size_t n = 0; k.deriv && n < 3; ++n) {
        o.ds[n] = rows + (2 + n) * block;
        o.dc[n] = rows + (5 + n) * block;
    }
    const detail::Weight_Io weights{
        slot_ptr(k.iat0, 4), slot_ptr(k.iat0, 5), w.fa.data(), w.fppa.data(), o.crr, o.srr,
        w.w0.data(),         kept_weight};
    const detail::Lane_Partials p = detail::wide_lanes_in_use()
                                        ? detail::wide_weighted_partials(weights, k.nat, k.ss)
                                        : detail::weighted_partials<vf>(weights, k.nat, k.ss);
    const Intensity I = store_structure_factor(k, weighted_sums(p, w, sw, k), F2);
    store_phase_angle(k, I.A, I.B);
    if (k.deriv)
        atom_derivatives(w, sw, k, o, I);
    return true;
}

// Where the calls of a phase are too small for the rows (fewer eight-atom
// groups times operators than min_row_groups) their own work around the
// terms (the factors, the weights, the checks) outweighs the terms. Where
// every atom is isotropic, of a species the factor memo holds and on the whole
// operator list, the four weighted sums of every reflection the phase was
// asked for are then kept: formed in one pass, the lanes over reflections, at
// the first call that finds its reflection's sums out of date under a new
// state of the atoms, and read by the calls after it while the atoms' slots,
// species, operator ranges and the operators, the species' inputs, the
// reflection's indices and s^2 are those they were formed for (compared at
// each call). The pass does what the call's lanes do, in the same order: the
// same bits whichever forms a reflection. It keeps each atom's terms, and
// forms again only those of the atoms whose words have changed since the pass
// before, where the reflections, their factors and the operators are the same.
bool results_wanted = true;
std::uint64_t results_served = 0;
// The sweep open (Nuclear_Sweep), 0 outside one, and the count of sweeps
// opened: a kept state compared or taken under the open sweep holds for its
// calls.
std::uint64_t open_sweep = 0, sweeps_opened = 0, results_trusted = 0;
// The last sweep under which a phase's kept sums were armed (Result_Cache::armed), never 0:
// the calls of other sweeps, and outside one, pass by the armed entries at one test.
constexpr std::uint64_t No_Sweep = ~std::uint64_t{0};
std::uint64_t armed_sweep = No_Sweep;

struct Result_Entry {
    std::array<std::uint32_t, 3> hr{};
    std::uint32_t ss = 0;
    std::uint64_t epoch = 0; // of the state its sums were formed under; 0: none
    std::array<double, 4> U{};
    bool seen = false;
};

struct Result_Cache {
    int nat = -1, iat0 = -1, nsym = -1, lo = 0, hi = 0;
    bool acentric = false, valid = false;
    std::uint64_t gen = 0, epoch = 0; // epochs only grow
    std::uint64_t confirmed = 0;      // the sweep the state was compared or taken under
    // The sweep under which a call of the kept kind found the state confirmed for its atoms,
    // operators and kind of sum, with its NSYM as given: the calls after it in the sweep with
    // the same arguments take their entries without the kind's tests (0: none). Cleared where
    // the state is taken or let go, and where the kinds the kept sums take change.
    std::uint64_t armed = 0;
    int armed_nsym = 0;
    std::size_t limit = 0;            // the reflection arrays' extent the entries were for
    std::vector<std::uint32_t> words; // as same_state_words lays them
    std::vector<int> rot;             // 9 an operator (2 .. nsym)
    std::vector<float> tr;
    std::vector<Result_Entry> entries; // by reflection
    std::vector<int> seen;             // reflections in the order first seen
    // Calls compared and served under the state; calls left to run alone, and
    // how many the next time a state serves too few.
    std::size_t calls = 0, served = 0, backoff = 0, backoff_len = 0;
    // The pass's work space, grown to the largest and reused; the atoms'
    // terms, and whether they hold for the reflections seen, the factors and
    // the operators (the atoms whose words are those of the last pass keep
    // theirs).
    std::vector<float> h1, h2, h3, tau, mss, f, fpp, terms, partials, w;
    std::vector<int> row;
    std::vector<unsigned char> redo;
    std::vector<double> U;
    bool terms_hold = false;
    // The atoms whose words the last state taken changed.
    std::size_t moved = 0;
    // Grows whenever a reflection's indices or s^2 are taken, or the reflections seen
    // are dropped.
    std::uint64_t list_gen = 1;
    // The rows' pass (result_rows): its arrays as the searches' range sums lay them. The
    // indices and s^2 (list_gen), the factors (the memo's generation and the species
    // codes too) and the weights (the groups' B and the atoms' groups too) are those of
    // the pass before while what they are formed from is.
    struct Rows {
        std::vector<int> h, group, codes, kept_group;
        std::array<std::vector<double>, 3> x, re, im;
        std::vector<double> occ, fpp, b, kept_b, weight, atom_weight, fr, xy_re, xy_im;
        std::vector<float> f, ss;
        std::vector<detail::Row_Sums> sums;
        // What the rows of each axis were last formed from: the positions, their layout
        // and index range, and the occupancies (the first axis carries them).
        std::array<std::vector<double>, 3> formed_x;
        std::vector<double> formed_occ;
        std::array<int, 3> formed_lo{}, formed_hi{}, formed_first{};
        std::size_t formed_np = 0;
        std::array<int, 3> lo{}, hi{}, first{};
        std::size_t in_row = 0;
        std::uint64_t list_gen = 0, f_list_gen = 0, f_gen = 0, w_list_gen = 0;
        bool whole = false;
        // The pass's job, every field set at each pass (a fresh one cost a clear of the
        // whole record a pass).
        detail::Row_Job job;
    } rows;

    void reset() { *this = Result_Cache{}; }
};

// Constant-initialised, so that the calls find it without a guard.
constinit std::array<std::unique_ptr<Result_Cache>, t::Max_Patterns * t::Max_Phases>
    result_cache_store{};

[[gnu::always_inline]] inline auto &result_caches() {
    return result_cache_store;
}

Result_Cache *result_cache(int ipat, int iph) {
    if (ipat < 1 || ipat > t::Max_Patterns || iph < 1 || iph > t::Max_Phases)
        return nullptr;
    auto &c = result_caches()[static_cast<std::size_t>((ipat - 1) * t::Max_Phases + iph - 1)];
    if (!c)
        c = std::make_unique<Result_Cache>();
    return c.get();
}

// A run starts with nothing kept: what the run before served, and the calls it then
// left to run alone, are no guide to this one's (a process may run many).
void forget_kept_sums() {
    for (auto &c : result_caches())
        if (c)
            c->reset();
    for (auto &c : row_caches())
        if (c)
            *c = Row_Cache{};
    armed_sweep = No_Sweep;
}

// The kinds of call the kept sums take have changed: no call is served before its kind is
// tested again.
void disarm_kept_sums() {
    for (auto &c : result_caches())
        if (c)
            c->armed = 0;
    armed_sweep = No_Sweep;
}
[[maybe_unused]] const bool kept_sums_reset = lkrn_run_state::Register_Run_Reset(forget_kept_sums);

// Where what a call's sums are formed from lies in the atom tables.
[[gnu::always_inline]] inline detail::State_Words state_words(const Nuclear_Call &k) {
    detail::State_Words s;
    const auto first = static_cast<std::size_t>(k.iat0);
    s.slot1 = slot_ptr(k.iat0, 1);
    s.in = t::In.data() + first;
    s.fin = t::Fin.data() + first;
    s.pairs = t::Species_Index[k.ps].data()->data() + 2 * first;
    s.nat = k.nat;
    return s;
}

// The call's counts come apart from k, as the caller's registers hold them: k
// lies in memory, where its ints stored one by one are read back in pairs.
[[gnu::always_inline]] inline bool same_result_state(Result_Cache &c, const Nuclear_Call &k,
                                                     int nat, int iat0, int nsym, bool acentric) {
    if (!c.valid || c.nat != nat || c.iat0 != iat0 || c.nsym != nsym || c.acentric != acentric)
        return false;
    Factor_Memo &m = factor_memo();
    if (!m.on || memo_inputs(m, k.ipat, k.iph, c.lo, c.hi).gen != c.gen)
        return false;
    const detail::State_Words r = state_words(k);
    const bool same = detail::wide_lanes_in_use() ? detail::wide_same_state_words(r, c.words.data())
                                                  : detail::same_state_words<vf>(r, c.words.data());
    return same && same_operators(c, k);
}

// The words of n atoms (per_atom each) from the table into kept, the bits that differed or'd
// into each atom's diff, four atoms a vector (this unit's optimisation widens no loop of
// unknown count).
template <std::size_t Per_Atom>
[[gnu::always_inline]] inline void take_words_of(std::uint32_t *__restrict kept,
                                                 const char *__restrict from,
                                                 std::uint32_t *__restrict diff, std::size_t n) {
    typedef std::uint32_t vu __attribute__((vector_size(16)));
    constexpr std::size_t L = sizeof(vu) / sizeof(std::uint32_t);
    std::size_t i = 0;
    for (; i + L <= n; i += L) {
        vu d;
        std::memcpy(&d, diff + i, sizeof d);
        if constexpr (Per_Atom == 1) {
            vu v, k;
            std::memcpy(&v, from + 4 * i, sizeof v);
            std::memcpy(&k, kept + i, sizeof k);
            d |= k ^ v;
            std::memcpy(kept + i, &v, sizeof v);
        } else {
            static_assert(Per_Atom == 2);
            vu v0, v1, k0, k1;
            std::memcpy(&v0, from + 8 * i, sizeof v0);
            std::memcpy(&v1, from + 8 * i + sizeof v0, sizeof v1);
            std::memcpy(&k0, kept + 2 * i, sizeof k0);
            std::memcpy(&k1, kept + 2 * i + L, sizeof k1);
            const vu d0 = k0 ^ v0, d1 = k1 ^ v1;
            // An atom's two words lie side by side; the two compilers spell the shuffle apart.
#if defined(__clang__)
            d |= __builtin_shufflevector(d0, d1, 0, 2, 4, 6) |
                 __builtin_shufflevector(d0, d1, 1, 3, 5, 7);
#else
            d |= __builtin_shuffle(d0, d1, vu{0, 2, 4, 6}) |
                 __builtin_shuffle(d0, d1, vu{1, 3, 5, 7});
#endif
            std::memcpy(kept + 2 * i, &v0, sizeof v0);
            std::memcpy(kept + 2 * i + L, &v1, sizeof v1);
        }
        std::memcpy(diff + i, &d, sizeof d);
    }
    for (; i < n; ++i) {
        std::uint32_t d = 0;
        for (std::size_t w = 0; w < Per_Atom; ++w) {
            std::uint32_t v;
            std::memcpy(&v, from + 4 * (Per_Atom * i + w), sizeof v);
            d |= kept[Per_Atom * i + w] ^ v;
            kept[Per_Atom * i + w] = v;
        }
        diff[i] |= d;
    }
}

inline void take_words(std::uint32_t *kept, const void *from, std::uint32_t *diff, std::size_t n,
                       std::size_t per_atom) {
    const char *bytes = static_cast<const char *>(from);
    if (per_atom == 1)
        take_words_of<1>(kept, bytes, diff, n);
    else
        take_words_of<2>(kept, bytes, diff, n);
}

void take_result_state(Result_Cache &c, const Nuclear_Call &k, const detail::Atom_Kinds &kinds) {
    const bool same_structure =
        c.nat == k.nat && c.iat0 == k.iat0 && c.nsym == k.nsym && c.acentric == k.acentric;
    if (!same_structure) {
        // Another structure: what was seen before is no guide to what comes.
        for (int iref : c.seen)
            c.entries[static_cast<std::size_t>(iref - 1)] = {};
        c.seen.clear();
        ++c.list_gen;
    }
    const std::uint64_t gen = factor_memo().patterns[k.ps].gen;
    c.terms_hold = c.terms_hold && same_structure && c.gen == gen && c.lo == kinds.lo &&
                   c.hi == kinds.hi && same_operators(c, k);
    const detail::State_Words r = state_words(k);
    const auto n = static_cast<std::size_t>(k.nat);
    constexpr std::size_t S = detail::Table_Stride;
    c.words.resize(detail::State_Words_Per_Atom * S);
    c.redo.resize(n);
    // An atom's terms are formed again where any of its words has changed: the bits that
    // differ, gathered by atom a stream at a time.
    std::array<std::uint32_t, S> diff;
    std::fill_n(diff.data(), n, 0u);
    for (std::size_t slot = 0; slot < detail::State_Slots; ++slot)
        take_words(c.words.data() + slot * S, r.slot1 + slot * S, diff.data(), n, 1);
    take_words(c.words.data() + detail::State_Slots * S, r.in, diff.data(), n, 1);
    take_words(c.words.data() + (detail::State_Slots + 1) * S, r.fin, diff.data(), n, 1);
    take_words(c.words.data() + (detail::State_Slots + 2) * S, r.pairs, diff.data(), n, 2);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < n; ++i) {
        c.redo[i] = diff[i] != 0;
        moved += diff[i] != 0;
    }
    c.moved = moved;
    if (!c.terms_hold)
        std::fill(c.redo.begin(), c.redo.end(), 1);
    c.nat = k.nat;
    c.iat0 = k.iat0;
    c.nsym = k.nsym;
    c.acentric = k.acentric;
    c.lo = kinds.lo;
    c.hi = kinds.hi;
    c.gen = gen;
    const auto &ops = t::Phase_Symmetry(k.iph).Space_Group.SymOp;
    const auto ns = static_cast<std::size_t>(k.nsym);
    c.rot.assign(9 * ns, 0);
    c.tr.assign(3 * ns, 0.0f);
    for (std::size_t m = 1; m < ns; ++m)
        for (int i = 0; i < 3; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            c.tr[3 * m + ii] = ops[m].Tr[ii];
            for (int j = 0; j < 3; ++j)
                c.rot[9 * m + static_cast<std::size_t>(3 * i + j)] = ops[m].Rot(i, j);
        }
    ++c.epoch;
    c.valid = true;
    c.confirmed = open_sweep;
    c.armed = 0;
    c.calls = c.served = 0;
}

// The rows' sums of the reflections seen into their entries under the state's epoch: out of
// line, where the pass's registers leave the loop its own.
[[gnu::noinline]] void put_row_sums(Result_Entry *__restrict entries, const int *__restrict seen,
                                    const detail::Row_Sums *__restrict sums, std::size_t nref,
                                    std::uint64_t epoch) {
    for (std::size_t r = 0; r < nref; ++r) {
        Result_Entry &e = entries[static_cast<std::size_t>(seen[r] - 1)];
        e.U = {sums[r].A, sums[r].Bp, sums[r].Ap, sums[r].B};
        e.epoch = epoch;
    }
}

// The sums of every reflection seen under the state just kept, from rows of
// phases along each index (fast_rows.h): one complex product a term and axis
// in double precision in place of a sine and a cosine in float, where the
// processor has AVX2 and every reflection's indices are whole numbers within
// the rows' reach. The sums are within 1e-14 of the exact ones, where the
// lanes' own are within their float rounding (a few ulp of each term): the
// two differ in the last bits of A and B. False, nothing written, where the
// rows do not serve.
bool result_rows(Result_Cache &c, const Nuclear_Call &k) {
    if (!detail::wide_rows_available())
        return false;
    Factor_Memo &m = factor_memo();
    const Memo_Pattern &p = m.patterns[k.ps];
    Result_Cache::Rows &w = c.rows;
    const std::size_t nref = c.seen.size();
    const auto nat = static_cast<std::size_t>(k.nat), ns = static_cast<std::size_t>(k.nsym);
    const std::size_t natpad =
        (nat + detail::Row_Lanes - 1) / detail::Row_Lanes * detail::Row_Lanes;
    const std::size_t np = ns * natpad;
    if (w.list_gen != c.list_gen) {
        w.list_gen = c.list_gen;
        w.whole = false;
        int *h = grown(w.h, 3 * nref);
        float *ss = grown(w.ss, nref);
        std::array<int, 3> lo{detail::Max_Row_Index, detail::Max_Row_Index, detail::Max_Row_Index};
        std::array<int, 3> hi{-detail::Max_Row_Index, -detail::Max_Row_Index,
                              -detail::Max_Row_Index};
        std::size_t in_row = 0;
        for (std::size_t r = 0; r < nref; ++r) {
            const Result_Entry &e = c.entries[static_cast<std::size_t>(c.seen[r] - 1)];
            for (std::size_t a = 0; a < 3; ++a) {
                const float v = std::bit_cast<float>(e.hr[a]);
                if (!(std::fabs(v) <= static_cast<float>(detail::Max_Row_Index)))
                    return false;
                const int n = static_cast<int>(v);
                if (static_cast<float>(n) != v)
                    return false;
                h[3 * r + a] = n;
                lo[a] = std::min(lo[a], n);
                hi[a] = std::max(hi[a], n);
            }
            ss[r] = std::bit_cast<float>(e.ss);
            in_row += r > 0 && h[3 * r] == h[3 * r - 3] && h[3 * r + 1] == h[3 * r - 2];
        }
        // The rows start at a multiple of their reseeding, so that a reflection's bits do
        // not depend on the others seen (a run after others writes what it writes alone);
        // the entries below the least index met are stepped through, not stored.
        w.first = lo;
        for (std::size_t a = 0; a < 3; ++a) {
            constexpr int R = detail::Reseed_Steps;
            lo[a] = (lo[a] >= 0 ? lo[a] : lo[a] - (R - 1)) / R * R;
        }
        w.lo = lo;
        w.hi = hi;
        w.in_row = in_row;
        w.whole = true;
    }
    if (!w.whole || nref == 0)
        return false;
    const std::array<int, 3> lo = w.lo, hi = w.hi;
    const int *h = w.h.data();
    const float *ss = w.ss.data();
    std::size_t row_entries = 0;
    for (std::size_t a = 0; a < 3; ++a)
        row_entries += static_cast<std::size_t>(hi[a] - lo[a] + 1) * np;
    if (row_entries * 2 * sizeof(double) > Max_Row_Bytes)
        return false;
    detail::Row_Job &job = w.job;
    job.nref = static_cast<int>(nref);
    job.nat = k.nat;
    job.natpad = static_cast<int>(natpad);
    job.nops = k.nsym;
    job.acentric = k.acentric;
    job.h = h;
    job.ss = ss;
    for (std::size_t a = 0; a < 3; ++a) {
        job.lo[a] = lo[a];
        job.hi[a] = hi[a];
        const std::size_t n_rows = static_cast<std::size_t>(hi[a] - lo[a] + 1);
        job.row_re[a] = grown_aligned(w.re[a], n_rows * np);
        job.row_im[a] = grown_aligned(w.im[a], n_rows * np);
    }
    // The positions R x + t of every operator, block by block.
    const auto &ops = t::Phase_Symmetry(k.iph).Space_Group.SymOp;
    const float *px = slot_ptr(k.iat0, 1), *py = slot_ptr(k.iat0, 2), *pz = slot_ptr(k.iat0, 3);
    std::array<double *, 3> x{grown(w.x[0], np), grown(w.x[1], np), grown(w.x[2], np)};
    for (std::size_t n = 0; n < ns; ++n) {
        // The operator's rotation and translation in double once (exactly as each product
        // converts them).
        std::array<std::array<double, 3>, 3> R;
        std::array<double, 3> tr;
        for (int i = 0; i < 3; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            for (int j = 0; j < 3; ++j)
                R[ii][static_cast<std::size_t>(j)] = ops[n].Rot(i, j);
            tr[ii] = static_cast<double>(ops[n].Tr[ii]);
        }
        // Four atoms a vector, each lane as the scalar tail forms it.
        typedef double vd4 __attribute__((vector_size(32)));
        for (std::size_t i = 0; i < 3; ++i) {
            const double r0 = R[i][0], r1 = R[i][1], r2 = R[i][2], ti = tr[i];
            double *xi = x[i] + n * natpad;
            std::size_t j = 0;
            for (; j + 4 <= nat; j += 4) {
                vf ax, ay, az;
                std::memcpy(&ax, px + j, sizeof ax);
                std::memcpy(&ay, py + j, sizeof ay);
                std::memcpy(&az, pz + j, sizeof az);
                const vd4 v = ((r0 * __builtin_convertvector(ax, vd4) +
                                r1 * __builtin_convertvector(ay, vd4)) +
                               r2 * __builtin_convertvector(az, vd4)) +
                              ti;
                std::memcpy(xi + j, &v, sizeof v);
            }
            for (; j < nat; ++j)
                xi[j] = ((r0 * static_cast<double>(px[j]) + r1 * static_cast<double>(py[j])) +
                         r2 * static_cast<double>(pz[j])) +
                        ti;
            for (; j < natpad; ++j)
                xi[j] = 0.0;
        }
    }
    for (std::size_t a = 0; a < 3; ++a)
        job.x[a] = x[a];
    // Per atom: occupancy, f'' and its group of one B (tried first: the group of the atom
    // before, the B values of the groups being distinct); the factors by reflection.
    double *occ = grown(w.occ, natpad), *fpp = grown(w.fpp, natpad), *b = grown(w.b, natpad);
    int *group = grown(w.group, natpad);
    int *codes = grown(w.codes, nat);
    const float *pb = slot_ptr(k.iat0, 4), *pocc = slot_ptr(k.iat0, 5);
    const auto *species = t::Species_Index[k.ps].data() + k.iat0;
    const float *memo_fpp = p.fpp.data();
    bool same_codes = w.f_list_gen == c.list_gen && w.f_gen == p.gen;
    int ngroups = 0, g = 0;
    for (std::size_t j = 0; j < nat; ++j) {
        const int code = species[j][0];
        same_codes = same_codes && codes[j] == code;
        codes[j] = code;
        occ[j] = pocc[j];
        fpp[j] = memo_fpp[static_cast<std::size_t>(code)];
        const double bj = pb[j];
        if (ngroups == 0 || std::memcmp(&b[g], &bj, sizeof bj) != 0) {
            g = 0;
            while (g < ngroups && std::memcmp(&b[g], &bj, sizeof bj) != 0)
                ++g;
            if (g == ngroups)
                b[ngroups++] = bj;
        }
        group[j] = g;
    }
    for (std::size_t j = nat; j < natpad; ++j) {
        occ[j] = fpp[j] = 0.0;
        group[j] = 0;
    }
    float *f = grown(w.f, nref * nat);
    if (!same_codes) {
        for (std::size_t r = 0; r < nref; ++r) {
            Memo_Row &row = *memo_row(m, k.ipat, c.seen[r]);
            fill_memo_row(row, p.gen, k.ipat, k.iph, c.lo, c.hi, ss[r]);
            for (std::size_t j = 0; j < nat; ++j)
                f[r * nat + j] = row.f[static_cast<std::size_t>(codes[j])];
        }
        w.f_list_gen = c.list_gen;
        w.f_gen = p.gen;
    }
    const auto ng = static_cast<std::size_t>(ngroups);
    job.f = f;
    job.occ = occ;
    job.fpp = fpp;
    job.group = group;
    job.ngroups = ngroups;
    job.b = b;
    job.weight = grown(w.weight, nref * ng);
    job.atom_weight = ngroups > 1 ? grown(w.atom_weight, nref * natpad) : nullptr;
    job.weights_known = w.w_list_gen == c.list_gen && w.kept_b.size() == ng &&
                        w.kept_group.size() == natpad &&
                        std::memcmp(w.kept_b.data(), b, ng * sizeof(double)) == 0 &&
                        std::memcmp(w.kept_group.data(), group, natpad * sizeof(int)) == 0;
    if (!job.weights_known) {
        w.w_list_gen = c.list_gen;
        w.kept_b.assign(b, b + ng);
        w.kept_group.assign(group, group + natpad);
    }
    job.fr = grown(w.fr, natpad);
    // An axis whose positions are those of the pass before (a refinement that moves some
    // coordinates, a structure whose atoms keep theirs on an axis) keeps its rows.
    const bool same_layout = w.formed_np == np;
    w.formed_np = np;
    const bool same_occ = same_layout && w.formed_occ.size() == natpad &&
                          std::memcmp(w.formed_occ.data(), occ, natpad * sizeof(double)) == 0;
    if (!same_occ)
        w.formed_occ.assign(occ, occ + natpad);
    for (std::size_t a = 0; a < 3; ++a) {
        std::vector<double> &formed = w.formed_x[a];
        const bool same_x = same_layout && formed.size() == np &&
                            std::memcmp(formed.data(), x[a], np * sizeof(double)) == 0;
        if (!same_x)
            formed.assign(x[a], x[a] + np);
        job.rows_known[a] = same_x && w.formed_lo[a] == lo[a] && w.formed_hi[a] == hi[a] &&
                            w.formed_first[a] == w.first[a] && (a > 0 || same_occ);
        w.formed_lo[a] = lo[a];
        w.formed_hi[a] = hi[a];
        w.formed_first[a] = w.first[a];
        job.first[a] = w.first[a];
    }
    job.along_rows = 2 * w.in_row >= nref;
    job.xy_re = grown_aligned(w.xy_re, np);
    job.xy_im = grown_aligned(w.xy_im, np);
    detail::Row_Sums *sums = grown(w.sums, nref);
    detail::wide_row_sums(job, sums);
    put_row_sums(c.entries.data(), c.seen.data(), sums, nref, c.epoch);
    // The atoms' kept terms were not formed: the lanes' pass, where it serves
    // next, forms them all.
    c.terms_hold = false;
    return true;
}

// The sums of every reflection seen under the state just kept.
void result_pass(Result_Cache &c, const Nuclear_Call &k) {
    // The lanes form again only the atoms moved (all of them after a pass of rows, once),
    // the rows every one, at about 0.6 of the lanes' time an atom (P 1, 20 atoms): the
    // rows where more atoms than that moved.
    const std::size_t natpad = (static_cast<std::size_t>(k.nat) + detail::Row_Lanes - 1) /
                               detail::Row_Lanes * detail::Row_Lanes;
    if (5 * c.moved >= 3 * natpad && result_rows(c, k))
        return;
    Factor_Memo &m = factor_memo();
    const Memo_Pattern &p = m.patterns[k.ps];
    const std::size_t nref = c.seen.size();
    constexpr std::size_t L = detail::Wide_Lanes;
    const std::size_t nrp = (nref + L - 1) / L * L;
    const auto ns = static_cast<std::size_t>(k.nsym), nat = static_cast<std::size_t>(k.nat);
    const auto nspecies = static_cast<std::size_t>(c.hi - c.lo + 1);
    float *h1 = grown(c.h1, ns * nrp), *h2 = grown(c.h2, ns * nrp), *h3 = grown(c.h3, ns * nrp),
          *tau = grown(c.tau, ns * nrp), *mss = grown(c.mss, nrp), *f = grown(c.f, nspecies * nrp);
    const auto &ops = t::Phase_Symmetry(k.iph).Space_Group.SymOp;
    // Where the terms hold, so do the indices and factors they were formed from.
    for (std::size_t r = 0; !c.terms_hold && r < nrp; ++r) {
        // The padding repeats the first reflection.
        const int iref = c.seen[r < nref ? r : 0];
        const Result_Entry &e = c.entries[static_cast<std::size_t>(iref - 1)];
        const lkrn_vec3::Vec3 hr{std::bit_cast<float>(e.hr[0]), std::bit_cast<float>(e.hr[1]),
                                 std::bit_cast<float>(e.hr[2])};
        const float ss = std::bit_cast<float>(e.ss);
        // As rotate_operators forms them.
        for (std::size_t n = 0; n < ns; ++n) {
            const auto &R = ops[n].Rot;
            const auto &tr = ops[n].Tr;
            const bool first = n == 0;
            const std::size_t at = n * nrp + r;
            h1[at] = first ? hr[0] : hr[0] * R(0, 0) + hr[1] * R(1, 0) + hr[2] * R(2, 0);
            h2[at] = first ? hr[1] : hr[0] * R(0, 1) + hr[1] * R(1, 1) + hr[2] * R(2, 1);
            h3[at] = first ? hr[2] : hr[0] * R(0, 2) + hr[1] * R(1, 2) + hr[2] * R(2, 2);
            tau[at] = first ? 0.0f : hr[0] * tr[0] + hr[1] * tr[1] + hr[2] * tr[2];
        }
        mss[r] = -ss;
        Memo_Row &row = *memo_row(m, k.ipat, iref);
        fill_memo_row(row, p.gen, k.ipat, k.iph, c.lo, c.hi, ss);
        for (std::size_t s = 0; s < nspecies; ++s)
            f[s * nrp + r] = row.f[static_cast<std::size_t>(c.lo) + s];
    }
    int *rows = grown(c.row, nat);
    float *fpp = grown(c.fpp, nat);
    const auto &species = t::Species_Index[k.ps];
    for (std::size_t j = 0; j < nat; ++j) {
        const int code = species[static_cast<std::size_t>(k.iat0) + j][0];
        rows[j] = code - c.lo;
        fpp[j] = p.fpp[static_cast<std::size_t>(code)];
    }
    detail::Reflection_Sums_Io io;
    io.nref = static_cast<int>(nrp);
    io.nat = k.nat;
    io.nsym = k.nsym;
    io.acentric = k.acentric;
    io.h1 = h1;
    io.h2 = h2;
    io.h3 = h3;
    io.tau = tau;
    io.x = slot_ptr(k.iat0, 1);
    io.y = slot_ptr(k.iat0, 2);
    io.z = slot_ptr(k.iat0, 3);
    io.b = slot_ptr(k.iat0, 4);
    io.occ = slot_ptr(k.iat0, 5);
    io.fpp = fpp;
    io.row = rows;
    io.f = f;
    io.mss = mss;
    io.redo = c.redo.data();
    io.terms = grown(c.terms, 4 * nat * nrp);
    io.partials = grown(c.partials, 16 * nrp);
    io.w = grown(c.w, nrp);
    io.U = grown(c.U, 4 * nrp);
    if (detail::wide_lanes_in_use())
        detail::wide_reflection_sums(io);
    else
        detail::reflection_sums<vf>(io);
    for (std::size_t r = 0; r < nref; ++r) {
        Result_Entry &e = c.entries[static_cast<std::size_t>(c.seen[r] - 1)];
        for (std::size_t i = 0; i < 4; ++i)
            e.U[i] = io.U[i * nrp + r];
        e.epoch = c.epoch;
    }
    c.terms_hold = true;
}

// What the first look at the kept sums found for a call.
struct Result_Ask {
    Result_Cache *cache = nullptr;
    Result_Entry *entry = nullptr;
    bool same_hs = false, same = false, record = false;
};

Weighted_Sums kept_sums(const Result_Entry &e) {
    return {e.U[0], e.U[1], e.U[2], e.U[3]};
}

// True, F2 and the reflection's arrays written, where the kept sums serve the
// call as the state stands.
[[gnu::always_inline]] inline bool kept_result(const Nuclear_Call &k, const lkrn_vec3::Vec3 &hr,
                                               int nat, int iat0, int nsym, bool acentric,
                                               Result_Ask &a, float &F2) {
    Result_Cache *c = result_cache(k.ipat, k.iph);
    if (!c || k.iref < 1)
        return false;
    if (c->backoff > 0) {
        --c->backoff;
        return false;
    }
    const std::size_t limit = lkrn_work_arrays::Reflection_Arrays.ASFA.extent(0);
    const auto ri = static_cast<std::size_t>(k.iref - 1);
    if (ri >= limit)
        return false;
    if (c->limit != limit) {
        // Arrays of another size: the reflections seen are not these.
        c->reset();
        c->limit = limit;
        c->entries.resize(limit);
        c->seen.reserve(limit);
    }
    Result_Entry &e = c->entries[ri];
    a.cache = c;
    a.entry = &e;
    a.same_hs = e.seen && e.ss == float_bits(k.ss) && e.hr[0] == float_bits(hr[0]) &&
                e.hr[1] == float_bits(hr[1]) && e.hr[2] == float_bits(hr[2]);
    // Within a sweep the state compared once holds for the calls after.
    const bool confirmed = open_sweep != 0 && c->confirmed == open_sweep && c->valid &&
                           c->nat == nat && c->iat0 == iat0 && c->nsym == nsym &&
                           c->acentric == acentric && factor_memo().on;
    a.same = confirmed || same_result_state(*c, k, nat, iat0, nsym, acentric);
    if (a.same)
        c->confirmed = open_sweep;
    results_trusted += confirmed;
    ++c->calls;
    if (a.same && a.same_hs && e.epoch == c->epoch) {
        ++c->served;
        ++results_served;
        c->backoff_len = 0;
        const Intensity I = store_structure_factor(k, kept_sums(e), F2);
        store_phase_angle(k, I.A, I.B);
        return true;
    }
    return false;
}

// kept_result with a record of the call of its own, in Sf_Nuclear itself: the
// calls the kept sums do not take run out of line (nuclear_call).
[[gnu::always_inline]] inline bool kept_result_call(int ipat, int iref, int iph, int nsym, int nat,
                                                    int iat0, bool acentric,
                                                    const lkrn_vec3::Vec3 &hr, float ss,
                                                    Result_Ask &a, float &F2) {
    const Nuclear_Call k{ipat, iref,     iph,  nsym, nat, iat0, static_cast<std::size_t>(ipat - 1),
                         ss,   acentric, false};
    return kept_result(k, hr, nat, iat0, nsym, acentric, a, F2);
}

// A call the kept sums did not serve, of the kind they take: a pass under its
// state where its reflection was seen before (true: served), else it is to be
// summed by its lanes and kept (a.record). Under states that serve few calls
// (s^2 or the indices change from call to call) the calls run alone for a
// while, longer each time.
bool result_step(Result_Ask &a, const Nuclear_Call &k, const lkrn_vec3::Vec3 &hr,
                 const detail::Atom_Kinds &kinds, float &F2) {
    Result_Cache &c = *a.cache;
    Result_Entry &e = *a.entry;
    const std::size_t nseen = c.seen.size();
    if (c.calls >= nseen + Min_Row_Reflections && c.served * 8 < c.calls) {
        c.backoff_len = std::min(std::max(nseen, 2 * c.backoff_len), 64 * nseen);
        c.backoff = c.backoff_len;
        c.calls = c.served = 0;
        c.valid = false; // compared afresh after
        c.armed = 0;
        return false;
    }
    if (!a.same) {
        const bool pass = a.same_hs && nseen >= Min_Row_Reflections && c.nat == k.nat &&
                          c.iat0 == k.iat0 && c.nsym == k.nsym && c.acentric == k.acentric;
        take_result_state(c, k, kinds);
        if (pass) {
            result_pass(c, k);
            ++c.calls;
            ++c.served;
            ++results_served;
            const Intensity I = store_structure_factor(k, kept_sums(e), F2);
            store_phase_angle(k, I.A, I.B);
            return true;
        }
    }
    if (!a.same_hs)
        c.terms_hold = false; // the pass's reflections are not those of its terms
    if (!e.seen) {
        e.seen = true;
        c.seen.push_back(k.iref);
    }
    e.hr = {float_bits(hr[0]), float_bits(hr[1]), float_bits(hr[2])};
    e.ss = float_bits(k.ss);
    e.epoch = 0;
    ++c.list_gen;
    a.record = true;
    return false;
}

} // namespace

namespace detail {

bool processor_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

bool wide_lanes_available() {
    return wide_lanes_built && processor_has_avx2();
}

namespace {
bool wide_wanted = true;
} // namespace

bool wide_lanes_on = wide_lanes_available();

void use_wide_lanes(bool on) {
    wide_wanted = on;
    wide_lanes_on = wide_wanted && wide_lanes_available();
}

void use_factor_memo(bool on) {
    factor_memo().on = on;
    disarm_kept_sums();
}

void use_nuclear_rows(bool on, int min_groups) {
    nuclear_rows_wanted = on;
    min_row_groups = min_groups > 0 ? min_groups : Min_Row_Groups;
    for (auto &c : row_caches())
        c.reset();
    disarm_kept_sums();
}

std::uint64_t nuclear_rows_served() {
    return rows_served;
}

void use_kept_results(bool on) {
    results_wanted = on;
    for (auto &c : result_caches())
        if (c)
            c->reset();
}

std::uint64_t kept_results_served() {
    return results_served;
}

std::uint64_t kept_results_trusted() {
    return results_trusted;
}

} // namespace detail

namespace {

// A call of the kind the kept sums take that their look did not serve goes to result_step
// where the memo holds the reflection's factors (as atom_factors finds them), under the
// species' inputs as they stand: true where a pass served it (the pass reads none of the
// call's own factors or rotated indices). ask.cache stays only where the call's own sums are
// to be kept.
[[gnu::noinline]] bool kept_call_step(Result_Ask &ask, const Nuclear_Call &k,
                                      const lkrn_vec3::Vec3 &hr, float &F2) {
    const detail::Atom_Kinds kinds = atom_kinds(k);
    Factor_Memo &m = factor_memo();
    if (kinds.all_whole && kinds.lo >= 1 && kinds.hi <= Memo_Species && !kinds.any_beta &&
        memo_row(m, k.ipat, k.iref)) {
        memo_inputs(m, k.ipat, k.iph, kinds.lo, kinds.hi);
        if (result_step(ask, k, hr, kinds, F2))
            return true;
    }
    if (!ask.record)
        ask.cache = nullptr;
    return false;
}

// The call the kept sums did not serve (ask: what their look found), out of
// line: the calls they serve do not pay for its frame.
[[gnu::noinline]] void nuclear_call(const Nuclear_Call &k, const lkrn_vec3::Vec3 &hr,
                                    bool row_sized, Result_Ask &ask, float &F2) {
    if (ask.cache && kept_call_step(ask, k, hr, F2))
        return;
    Nuclear_Scratch &w = scratch();
    Special_Scratch &sw = special_scratch();
    rotate_operators(w, k.iph, k.nsym, hr);
    const detail::Atom_Kinds kinds = atom_kinds(k);
    detail::Shared_Weight *kept_weight;
    const bool all_whole = atom_factors(w, sw, k, kinds, kept_weight);
    // Out of line: the calls the rows do not serve keep their own code as it was.
    if (nuclear_rows_wanted && all_whole && kinds.lo >= 0 && !kinds.any_beta && row_sized &&
        rows_structure_factor(w, sw, k, hr, kept_weight, F2))
        return;
    int nlane = 0;
    bool aniso = false;
    // Filled member by member: a value-initialised record costs a clear of
    // its forty pointers at every reflection.
    detail::Lane_Sums_Io io;
    if (all_whole) {
        nlane = k.nat;
        table_lanes(io, k);
        aniso = kinds.any_beta;
    } else {
        gathered_lanes(io, w, sw, k, nlane, aniso);
    }
    const Atom_Order_Sums o = atom_order_sums(w, all_whole, k.deriv);
    const detail::Weight_Io weights{
        slot_ptr(k.iat0, 4), slot_ptr(k.iat0, 5), w.fa.data(), w.fppa.data(), o.crr, o.srr,
        w.w0.data(),         kept_weight};
    // Lanes in atom order take their weights as they go; the others after.
    detail::Lane_Partials p =
        lane_sums(w, io, nlane, k, aniso, all_whole, all_whole ? &weights : nullptr);
    if (!all_whole)
        p = detail::wide_lanes_in_use() ? detail::wide_weighted_partials(weights, k.nat, k.ss)
                                        : detail::weighted_partials<vf>(weights, k.nat, k.ss);
    const Weighted_Sums U = weighted_sums(p, w, sw, k);
    if (ask.cache) {
        ask.entry->U = {U.U1, U.U2, U.U3, U.U4};
        ask.entry->epoch = ask.cache->epoch;
    }
    const Intensity I = store_structure_factor(k, U, F2);
    store_phase_angle(k, I.A, I.B);
    if (!k.deriv)
        return;
    special_atom_derivatives(w, sw, k, I);
    atom_derivatives(w, sw, k, o, I);
}

} // namespace

Nuclear_Sweep::Nuclear_Sweep() : saved_(open_sweep) {
    if (open_sweep == 0)
        open_sweep = ++sweeps_opened;
}

Nuclear_Sweep::~Nuclear_Sweep() {
    open_sweep = saved_;
}

namespace {

// The kept entry a call takes on its sweep's word, or null: the phase's kept sums were armed
// under the open sweep by a call of the kept kind with these counts and kind of sum, and the
// reflection's entry holds its sums under their state for these indices and s^2. The arming
// stands for what the kind's tests would find (no derivatives apart, the kept sums wanted, the
// rows not, the state valid, the memo on, nsym from NSYM), so that the served calls of a sweep
// take no frame and no record of the call. c is the phase's kept sums where served.
[[gnu::always_inline]] inline const Result_Entry *armed_entry(int ipat, int iref, int iph, int NSYM,
                                                              int nat, int iat0, int ICENT,
                                                              const lkrn_vec3::Vec3 &hr, float ss,
                                                              Result_Cache *&c) {
    // The calls with derivatives take their own work.
    if (lkrn_run_globals::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2 &&
        !t::No_Refined_Atom_Params(iph))
        return nullptr;
    // Never 0 where anything is armed, so that no call outside a sweep passes.
    const std::uint64_t sweep = open_sweep;
    if (sweep != armed_sweep || static_cast<unsigned>(ipat - 1) >= unsigned{t::Max_Patterns} ||
        static_cast<unsigned>(iph - 1) >= unsigned{t::Max_Phases})
        return nullptr;
    c = result_caches()[static_cast<std::size_t>((ipat - 1) * t::Max_Phases + iph - 1)].get();
    if (!c || c->armed != sweep || c->armed_nsym != NSYM || c->nat != nat || c->iat0 != iat0 ||
        c->acentric != (ICENT == 1))
        return nullptr;
    const std::size_t limit = lkrn_work_arrays::Reflection_Arrays.ASFA.extent(0);
    // iref below 1 wraps past every limit.
    const auto ri = static_cast<std::size_t>(iref) - 1;
    if (ri >= limit || c->limit != limit)
        return nullptr;
    // Only entries seen carry an epoch (the state's are 1 and up).
    const Result_Entry &e = c->entries[ri];
    if (e.epoch != c->epoch || e.ss != float_bits(ss) || e.hr[0] != float_bits(hr[0]) ||
        e.hr[1] != float_bits(hr[1]) || e.hr[2] != float_bits(hr[2]))
        return nullptr;
    return &e;
}

// The phase of a served call, out of line: the calls that store none keep no registers
// across it.
[[gnu::noinline]] void phase_angle_of_served(int iref, std::size_t ps, float A, float B) {
    put_phase_angle(iref, ps, A, B);
}

// F2 and the reflection's arrays from its armed entry, as kept_result writes them. Apart from
// the tests, so that these take only the registers the call came with.
// Its first three arguments lie where Sf_Nuclear's came.
[[gnu::noinline]] void serve_armed(int ipat, int iref, int iph, const Result_Entry &e,
                                   Result_Cache &c, float &F2) {
    ++results_trusted;
    ++c.calls;
    ++c.served;
    ++results_served;
    c.backoff_len = 0;
    const Nuclear_Call k{
        ipat, iref,       iph,  c.nsym, c.nat, c.iat0, static_cast<std::size_t>(ipat - 1),
        0.0f, c.acentric, false};
    const Intensity I = store_structure_factor(k, kept_sums(e), F2);
    if (phase_angle_wanted(k.ps))
        phase_angle_of_served(iref, k.ps, I.A, I.B);
}

// After a call of the kept kind: its phase's kept sums are armed for the calls after it in the
// sweep where their state stands confirmed under it for the call's counts and kind of sum.
void arm_kept_sums(int ipat, int iph, int NSYM, int nsym, int nat, int iat0, bool acentric) {
    const std::uint64_t sweep = open_sweep;
    if (sweep == 0 || static_cast<unsigned>(ipat - 1) >= unsigned{t::Max_Patterns} ||
        static_cast<unsigned>(iph - 1) >= unsigned{t::Max_Phases})
        return;
    Result_Cache *c =
        result_caches()[static_cast<std::size_t>((ipat - 1) * t::Max_Phases + iph - 1)].get();
    if (!c || c->confirmed != sweep || !c->valid || c->nat != nat || c->iat0 != iat0 ||
        c->nsym != nsym || c->acentric != acentric || !factor_memo().on)
        return;
    c->armed = sweep;
    c->armed_nsym = NSYM;
    armed_sweep = sweep;
}

// A call of the kind the kept sums take, past the calls served on their sweep's word.
[[gnu::noinline]] void sf_nuclear_call(int ipat, int iref, int iph, int NSYM, int nsym, int nat,
                                       int iat0, int ICENT, const lkrn_vec3::Vec3 &hr, float ss,
                                       float &F2) {
    Result_Ask ask;
    if (!kept_result_call(ipat, iref, iph, nsym, nat, iat0, ICENT == 1, hr, ss, ask, F2)) {
        const Nuclear_Call k{
            ipat, iref,       iph,  nsym, nat, iat0, static_cast<std::size_t>(ipat - 1),
            ss,   ICENT == 1, false};
        // The kept kind is below the rows' size, or the rows are not wanted.
        nuclear_call(k, hr, false, ask, F2);
    }
    arm_kept_sums(ipat, iph, NSYM, nsym, nat, iat0, ICENT == 1);
}

// Every call but those served on their sweep's word.
[[gnu::noinline]] void sf_nuclear_kinds(int ipat, int iref, int iph, int NSYM, int nat, int iat0,
                                        int ICENT, const lkrn_vec3::Vec3 &hr, float ss, float &F2) {
    const auto &ops = t::Phase_Symmetry(iph).Space_Group.SymOp;
    const int nsym = std::min(NSYM, static_cast<int>(ops.size()));
    const bool deriv = lkrn_run_globals::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2 &&
                       !t::No_Refined_Atom_Params(iph);
    const bool row_sized =
        (nat + detail::Wide_Lanes - 1) / detail::Wide_Lanes * nsym >= min_row_groups;
    if (!deriv && results_wanted && nat > 0 && !(row_sized && nuclear_rows_wanted)) {
        sf_nuclear_call(ipat, iref, iph, NSYM, nsym, nat, iat0, ICENT, hr, ss, F2);
        return;
    }
    // The kinds the kept sums do not take go to their own work at once, as they did.
    Result_Ask ask;
    const Nuclear_Call k{
        ipat, iref,       iph,  nsym, nat, iat0, static_cast<std::size_t>(ipat - 1),
        ss,   ICENT == 1, deriv};
    nuclear_call(k, hr, row_sized, ask, F2);
}

} // namespace

void Sf_Nuclear(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                const lkrn_vec3::Vec3 &hr, float ss, float &F2) {
    Result_Cache *c;
    if (const Result_Entry *e = armed_entry(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, c))
        serve_armed(ipat, iref, iph, *e, *c, F2);
    else
        sf_nuclear_kinds(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F2);
}

} // namespace lkrn_structure_factors
