// The fast tables and sums. The table is built once per phase before a
// search; every later evaluation is a sum of products over atoms and
// operators with one exponential and one sine-cosine pair per term.
#include "engine/structure_factors/fast_structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/data_files/extinction_correction.h"
#include "engine/data_files/scattering_species.h"
#include "engine/front_end/front_end.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_rows.h"
#include "engine/structure_factors/magnetic_support.h"
#include "engine/structure_factors/sf_vector_math.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_structure_factors {
namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
using lkrn_model_slots::Atom_Slot;

constexpr int Amplitude_Slot0 = t::Fixed_Phase_Slots; // amplitude m at slot 97 + m

// Turns a number counted from 1 into an index from 0. A 0 would wrap round to a huge index, which
// is why species numbers are tested with g >= 1 before they come here.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// Per operator: the rotated indices h' = hr.R and hr.t, formed once per call.
struct Operator_Scratch {
    // Padded to whole lanes; mask is 1 on the operators in use, 0 beyond.
    std::array<float, t::Max_Phase_Operators + 4> h1{}, h2{}, h3{}, tau{}, mask{}, T{};
    int padded = 0;
};
// One static object shared by prepare_operators, which fills it, and atom_sums, which reads it.
// The next call overwrites it, so two evaluations must not overlap.
Operator_Scratch &op_scratch() {
    static Operator_Scratch s;
    return s;
}

// The moved positions of the symmetry-mode phases.
std::array<std::array<float, 3>, t::Max_Atoms> &mode_positions() {
    static std::array<std::array<float, 3>, t::Max_Atoms> p{};
    return p;
}

// Must run before atom_sums with the same reflection's indices, since the sum takes the operators
// from the scratch and not as arguments. The count returned is NSYM cut to the group's own
// operators and the array size; a negative NSYM gives 0.
int prepare_operators(int iph, int NSYM, const lkrn_vec3::Vec3 &hr) {
    Operator_Scratch &w = op_scratch();
    const auto &ops = t::Phase_Symmetry(iph).Space_Group.SymOp;
    const int nsym = std::clamp(
        NSYM, 0, std::min(static_cast<int>(ops.size()), static_cast<int>(t::Max_Phase_Operators)));
    for (int n = 0; n < nsym; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        const auto &R = ops[nn].Rot;
        const auto &tr = ops[nn].Tr;
        // The row vector h times R. As h.(R x + t) = (h R).x + h.t, rotating the indices once per
        // operator spares rotating each atom's position.
        w.h1[nn] = hr[0] * R(0, 0) + hr[1] * R(1, 0) + hr[2] * R(2, 0);
        w.h2[nn] = hr[0] * R(0, 1) + hr[1] * R(1, 1) + hr[2] * R(2, 1);
        w.h3[nn] = hr[0] * R(0, 2) + hr[1] * R(1, 2) + hr[2] * R(2, 2);
        w.tau[nn] = hr[0] * tr[0] + hr[1] * tr[1] + hr[2] * tr[2];
        w.mask[nn] = 1.0f;
    }
    // Rounds up to whole lanes: with four lanes, 6 operators give (6 + 3) / 4 * 4 = 8. The 4 spare
    // entries of the arrays leave room for this.
    w.padded = (nsym + detail::Lanes - 1) / detail::Lanes * detail::Lanes;
    // An earlier call with more operators may have left values here. The zero mask matters most: a
    // zero phase still has cosine 1, which would otherwise be added to the sum.
    for (int n = nsym; n < w.padded; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        w.h1[nn] = w.h2[nn] = w.h3[nn] = w.tau[nn] = w.mask[nn] = 0.0f;
    }
    return nsym;
}

// f (with f') of species g for the pattern, or 0 without a species.
float table_scattering_factor(int ipat, int iph, int g, float ss) {
    if (g < 1)
        return 0.0f;
    const auto ps = ix(ipat);
    const auto gs = ix(g);
    const auto &rec = t::Form_Factor_Tables[ps][gs];
    const int nsc = t::Nsc[ps];
    // A negative Nsc marks the first -Nsc species as tabulated: with Nsc = -2, species 1 and 2 are
    // interpolated if their table has points, and species 3 goes on to the exponentials below.
    if (nsc < 0 && g <= -nsc && rec.count > 0) {
        float tab = 0.0f;
        lkrn_scattering_species::Form_Factor_Table_Interp(ipat, 2000.0f * std::sqrt(ss), g, tab);
        return tab + t::Dfp[ps][gs];
    }
    const auto &c = rec.f;
    // Four pairs of amplitude and exponent lie in c[0] to c[7] and the constant in c[8]. At ss = 0
    // the result is c[0] + c[2] + c[4] + c[6] + c[8] plus f'.
    float f = c[8] + t::Dfp[ps][gs];
    for (std::size_t i = 0; i < 4; ++i)
        f += c[2 * i] * std::exp(-c[2 * i + 1] * ss);
    // Here f already includes f'. The division needs a non-zero ss.
    if (std::abs(t::Phase_Pattern(iph)[ps].Jtyp) == 4)
        f = 0.023934f * (c[10] - f) / ss;
    return f;
}

// A and B are the cosine and sine sums weighted with f, Ap and Bp the same two sums weighted with
// f''. They stay apart because finish combines them differently by pattern.
struct Sums {
    float A = 0, B = 0, Ap = 0, Bp = 0; // A, B, A'', B''
};

// The sum over atoms and operators; pos(j) gives the position of atom j.
template <class Pos>
Sums atom_sums(int ipat, int last, int iref, int nsym, int nat, int iat0, bool acentric, float ss,
               Pos pos) {
    // Filled by prepare_operators just before; a stale scratch would give the sum of another
    // reflection.
    const Operator_Scratch &w = op_scratch();
    const auto &at = t::Atom_Param_Table;
    const auto ps = ix(ipat);
    const auto &tab = Fast_Atom_Table;
    Sums s;
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const int g = t::Species_Index[ps][ix(iat)][0];
        // The row was written by Fast_Sf_Atom_Tables, so last and nat must be those the table was
        // built with, or another atom's factor is read.
        const float f = tab.f[fast_row(last, iref, nat, j)];
        const float fpp = g >= 1 ? t::Dfpp[ps][ix(g)] : 0.0f;
        // Occupancy times the isotropic factor exp(-B ss), which does not depend on the operator
        // and so stays outside the operator loop.
        const float wt =
            at.value(iat, Atom_Slot::Occ) * std::exp(-at.value(iat, Atom_Slot::Biso) * ss);
        const std::array<float, 3> r = pos(j, iat);
        std::array<float, 6> b{};
        // Six betas of exactly zero would give a factor of 1 for each operator, so such an atom
        // skips the exponentials.
        bool aniso = false;
        for (int k = 0; k < 6; ++k) {
            b[static_cast<std::size_t>(k)] =
                at.values[t::Atom_Param_Table_Type::index(iat, Atom_Slot::Beta11 + k)];
            aniso = aniso || b[static_cast<std::size_t>(k)] != 0.0f;
        }
        // Four operators at a time: the phase in turns, one sine-cosine pair
        // per operator, the Debye-Waller factor only for anisotropic atoms.
        Operator_Scratch &wm = op_scratch();
        // The factor is formed from the rotated indices because an anisotropic atom's ellipsoid
        // turns with the operator. The betas come in the order 11, 22, 33, 12, 13, 23, and the
        // mixed ones count twice, as in any symmetric quadratic form.
        if (aniso)
            for (int n = 0; n < nsym; ++n) {
                const auto nn = static_cast<std::size_t>(n);
                const float a1 = w.h1[nn], a2 = w.h2[nn], a3 = w.h3[nn];
                wm.T[nn] = std::exp(-(b[0] * a1 * a1 + b[1] * a2 * a2 + b[2] * a3 * a3 +
                                      2.0f * b[3] * a1 * a2 + 2.0f * b[4] * a1 * a3 +
                                      2.0f * b[5] * a2 * a3));
            }
        using detail::load;
        using detail::splat;
        const detail::vf r0 = splat(r[0]), r1 = splat(r[1]), r2 = splat(r[2]);
        detail::vf Cv = splat(0.0f), Sv = splat(0.0f);
        for (int n = 0; n < w.padded; n += detail::Lanes) {
            const auto nn = static_cast<std::size_t>(n);
            // h'.r + h.t for four operators. The result stays in turns, so no factor of two pi
            // appears before sincos_turns.
            const detail::vf u = load(&w.tau[nn]) + ((load(&w.h1[nn]) * r0 + load(&w.h2[nn]) * r1) +
                                                     load(&w.h3[nn]) * r2);
            detail::vf sn, cs;
            detail::sincos_turns(u, sn, cs);
            detail::vf m = load(&w.mask[nn]);
            if (aniso)
                m = m * load(&wm.T[nn]);
            Cv += m * cs;
            Sv += m * sn;
        }
        const float C = (Cv[0] + Cv[1]) + (Cv[2] + Cv[3]);
        // With a centre of symmetry the sines of inverted positions cancel, so S is set to zero
        // and B and Bp keep their initial 0.
        const float S = acentric ? (Sv[0] + Sv[1]) + (Sv[2] + Sv[3]) : 0.0f;
        s.A += C * f * wt;
        s.Ap += C * fpp * wt;
        if (acentric) {
            s.B += S * f * wt;
            s.Bp += S * fpp * wt;
        }
    }
    return s;
}

// What the end of a sum reads of the phase and pattern, the same for every
// reflection of a call.
struct Finish_Rules {
    std::size_t ps;
    bool stored, cross; // stored parts added (Irf 3, -4); the Friedel cross term
    float nfact;
};

Finish_Rules finish_rules(int ipat, int iph) {
    const auto ph = ix(iph);
    const auto ps = ix(ipat);
    const int irf = t::Phase_Pattern[ph][ps].Irf;
    // Irf 3 adds the stored parts without the cross term, Irf 4 has the cross term without them,
    // and Irf -4 has both; the cross term also needs a data type of -1, 0 or 1.
    return {ps, irf == 3 || irf == -4, std::abs(irf) == 4 && std::abs(t::Int_Data_Type[ps][ph]) < 2,
            static_cast<float>(t::Nfact[ph])};
}

// asfa and bsfa: the reflection's ASFA and BSFA.
inline float finish(const Finish_Rules &f, float &asfa, float &bsfa, Sums s) {
    // Stored parts are read and left unchanged, so repeated evaluations add the same amounts.
    // Otherwise both are overwritten with the real and imaginary parts of (f + i f'')(C + i S),
    // summed over the atoms.
    if (f.stored) {
        s.A += asfa;
        s.B += bsfa;
    } else {
        asfa = s.A - s.Bp;
        bsfa = s.B + s.Ap;
    }
    // Without the cross term this is the mean over a Friedel pair, whose cross terms have opposite
    // signs. With A = 3, B = 4, Ap = 1, Bp = 0.5 it gives 26.25; the cross term adds 2 (4 - 1.5) =
    // 5, making 31.25 = 2.5² + 5², the squared modulus of one member.
    float F2 = s.A * s.A + s.B * s.B + s.Ap * s.Ap + s.Bp * s.Bp;
    if (f.cross)
        F2 += 2.0f * (s.B * s.Ap - s.Bp * s.A);
    return F2 * f.nfact;
}

float finish(const Finish_Rules &f, int iref, Sums s) {
    auto &ra = wa::Reflection_Arrays;
    const auto ri = ix(iref);
    return finish(f, ra.ASFA(ri, f.ps), ra.BSFA(ri, f.ps), s);
}

// Stored parts, the Friedel cross term and the phase's multiplier.
float finish(int ipat, int iref, int iph, Sums s) {
    return finish(finish_rules(ipat, iph), iref, s);
}

// The range sums' arrays, grown to the largest call and reused.
struct Row_Scratch {
    // Apart from the kept vectors, these are work space whose size may exceed what the current
    // call uses.
    std::vector<int> h, group;
    std::array<std::vector<double>, 3> x, re, im;
    std::vector<double> occ, fpp, weight, plain_weight, atom_weight, fr, b, xy_re, xy_im;
    std::vector<float> hkl;
    std::vector<detail::Row_Sums> sums;
    // A search asks for the same range at every move: the indices as last
    // scanned (and whether the rows serve them), and the ss and B values and
    // the atoms' groups the weights were last formed from by the rows' kernel.
    std::vector<float> kept_hkl, kept_ss;
    std::vector<double> kept_b;
    std::vector<int> kept_group;
    // list_ok is false for a list that was scanned and refused; weights_kept says that the weight
    // array belongs to kept_ss, kept_b and kept_group.
    bool list_ok = false, along_rows = false, weights_kept = false;
    std::array<int, 3> lo{}, hi{};
};
Row_Scratch &row_scratch() {
    static Row_Scratch s;
    return s;
}

// Grows and never shrinks, so the vector's size says nothing about the current call. Growing keeps
// the old contents but may move them: take the pointer again after each call.
template <class T> T *sized(std::vector<T> &v, std::size_t n) {
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

// Past this the rows would not stay in the caches: one reflection at a time.
constexpr std::size_t Max_Row_Bytes = std::size_t{64} << 20;

// Read by fast_nuclear_range alone; range_sums called directly takes no notice of it.
bool wide_rows_wanted = true;

// The plain sums: one sine and cosine a term, in double precision.
void plain_sums(const detail::Row_Job &job, detail::Row_Sums *out) {
    const auto nat = static_cast<std::size_t>(job.nat);
    const auto natpad = static_cast<std::size_t>(job.natpad);
    constexpr double two_pi = 6.283185307179586;
    for (int r = 0; r < job.nref; ++r) {
        const int *h = job.h + 3 * r;
        detail::Row_Sums s;
        for (std::size_t j = 0; j < nat; ++j) {
            double C = 0, S = 0;
            for (int n = 0; n < job.nops; ++n) {
                // Positions are stored operator by operator in blocks of natpad, while the factor
                // table below has rows of nat without padding. The two strides must not be mixed.
                const std::size_t p = static_cast<std::size_t>(n) * natpad + j;
                double u = (h[0] * job.x[0][p] + h[1] * job.x[1][p]) + h[2] * job.x[2][p];
                // Whole turns change neither sine nor cosine, so the phase is brought into -0.5 to
                // 0.5, where two_pi * u loses less precision: 7.75 becomes -0.25.
                u -= std::nearbyint(u);
                C += std::cos(two_pi * u);
                S += std::sin(two_pi * u);
            }
            if (!job.acentric)
                S = 0;
            // Weights are held per reflection and B group, not per atom: with 3 groups, reflection
            // 2 and group 1 read entry 7.
            const double wt =
                job.occ[j] * job.weight[static_cast<std::size_t>(r * job.ngroups + job.group[j])];
            const double wf =
                wt * static_cast<double>(job.f[static_cast<std::size_t>(r) * nat + j]);
            const double wfpp = wt * job.fpp[j];
            s.A += C * wf;
            s.B += S * wf;
            s.Ap += C * wfpp;
            s.Bp += S * wfpp;
        }
        out[r] = s;
    }
}

} // namespace

namespace detail {

bool wide_rows_available() {
    return wide_rows_built && processor_has_avx2();
}

void use_wide_rows(bool on) {
    wide_rows_wanted = on;
}

// Entry r of hkl, ss and out belongs to reflection last - r. A false return means that out was not
// filled and the caller must sum another way; plain asks for plain_sums whatever the processor.
bool range_sums(int ipat, int last, int first, int iph, int nsym, int nat, int iat0, bool acentric,
                const float *hkl, const float *ss, bool plain, Row_Sums *out) {
    const int nref = last - first + 1;
    const auto &ops = t::Phase_Symmetry(iph).Space_Group.SymOp;
    nsym = std::min({nsym, static_cast<int>(ops.size()), t::Max_Phase_Operators});
    const auto &tab = Fast_Atom_Table;
    // The last test makes sure the factor table has an entry for each atom of each reflection
    // before any pointer into it is handed on.
    if (nref <= 0 || nat <= 0 || nsym <= 0 ||
        tab.f.size() < static_cast<std::size_t>(nref) * static_cast<std::size_t>(nat))
        return false;
    Row_Scratch &w = row_scratch();
    Row_Job job;
    const auto nh = static_cast<std::size_t>(3 * nref);
    int *h = sized(w.h, nh);
    // For an unchanged list the integers in w.h, the bounds and along_rows from the last scan
    // still hold, so the scan is skipped.
    if (w.kept_hkl.size() != nh || std::memcmp(w.kept_hkl.data(), hkl, nh * sizeof(float)) != 0) {
        w.kept_hkl.assign(hkl, hkl + nh);
        // Set before the scan, so that an early return leaves the list marked as refused. The same
        // list is then turned away at the list_ok test without a new scan.
        w.list_ok = false;
        w.lo.fill(Max_Row_Index);
        w.hi.fill(-Max_Row_Index);
        for (std::size_t i = 0; i < nh; ++i) {
            const float v = hkl[i];
            // Written as a negated <= so that a NaN fails too. It has to come before the cast,
            // which is undefined for a value that does not fit an int.
            if (!(std::fabs(v) <= static_cast<float>(Max_Row_Index)))
                return false;
            const int n = static_cast<int>(v);
            // The rows are tabulated for whole indices. An index of 1.5, as a propagation vector
            // can give, casts to 1, differs, and sends the range back to the caller.
            if (static_cast<float>(n) != v)
                return false;
            h[i] = n;
            w.lo[i % 3] = std::min(w.lo[i % 3], n);
            w.hi[i % 3] = std::max(w.hi[i % 3], n);
        }
        // Most reflections following one of the same h and k: rows along l.
        int in_row = 0;
        for (int i = 1; i < nref; ++i)
            in_row += h[3 * i] == h[3 * i - 3] && h[3 * i + 1] == h[3 * i - 2];
        // Of 10 reflections, 5 that repeat the h and k of the one before are enough; a single
        // reflection never counts as a row.
        w.along_rows = 2 * in_row >= nref;
        w.list_ok = true;
    }
    if (!w.list_ok)
        return false;
    for (std::size_t a = 0; a < 3; ++a) {
        job.lo[a] = w.lo[a];
        job.hi[a] = w.hi[a];
    }
    const auto &at = t::Atom_Param_Table;
    // A slot of the phase's atoms, one after another.
    auto column = [&](int slot) {
        // Relies on the table keeping one slot's values for successive atoms side by side, so that
        // column(slot)[j] is atom iat0 + 1 + j.
        return at.values.data() + t::Atom_Param_Table_Type::index(iat0 + 1, slot);
    };
    bool aniso = false;
    for (int k = 0; k < 6; ++k) {
        const float *beta = column(Atom_Slot::Beta11 + k);
        for (int j = 0; j < nat; ++j)
            aniso |= beta[j] != 0.0f;
    }
    if (aniso)
        return false; // the rows hold no Debye-Waller factor of an operator
    const int natpad = (nat + Row_Lanes - 1) / Row_Lanes * Row_Lanes;
    const std::size_t np = static_cast<std::size_t>(nsym) * static_cast<std::size_t>(natpad);
    std::size_t entries = 0;
    // Each axis needs a row for every index from lo to hi, and a row has one entry per operator
    // and padded atom. Bounds of -10 to 10 on three axes make 63 rows; with np = 800 that is 50400
    // entries.
    for (int a = 0; a < 3; ++a)
        entries += static_cast<std::size_t>(job.hi[a] - job.lo[a] + 1) * np;
    // An entry is a real and an imaginary double, so the 50400 entries above take 806400 bytes.
    // Tested before the arrays grow, so a refused range costs no memory.
    if (entries * 2 * sizeof(double) > Max_Row_Bytes)
        return false;
    job.nref = nref;
    job.nat = nat;
    job.natpad = natpad;
    job.nops = nsym;
    job.acentric = acentric;
    job.h = h;
    job.f = tab.f.data();
    // The positions R x + t of every operator, block by block.
    std::array<double *, 3> x;
    for (std::size_t a = 0; a < 3; ++a) {
        x[a] = sized(w.x[a], np);
        job.x[a] = x[a];
        const std::size_t n_rows = static_cast<std::size_t>(job.hi[a] - job.lo[a] + 1);
        // Room for the cosine and sine rows is set aside here but not filled; plain_sums does
        // without them.
        job.row_re[a] = sized(w.re[a], n_rows * np);
        job.row_im[a] = sized(w.im[a], n_rows * np);
    }
    for (int n = 0; n < nsym; ++n) {
        const auto &op = ops[static_cast<std::size_t>(n)];
        std::array<std::array<double, 4>, 3> m; // R and t of the operator, row by row
        for (int i = 0; i < 3; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            for (int c = 0; c < 3; ++c)
                m[ii][static_cast<std::size_t>(c)] = op.Rot(i, c);
            m[ii][3] = op.Tr[ii];
        }
        const float *px = column(Atom_Slot::X), *py = column(Atom_Slot::Y),
                    *pz = column(Atom_Slot::Z);
        // The padded places get zeros without reading the atom table, whose next entries are not
        // atoms of this phase.
        for (int j = 0; j < natpad; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            const std::size_t p = static_cast<std::size_t>(n * natpad + j);
            const std::array<double, 3> r =
                j < nat ? std::array<double, 3>{px[jj], py[jj], pz[jj]} : std::array<double, 3>{};
            for (std::size_t i = 0; i < 3; ++i)
                x[i][p] =
                    j < nat ? ((m[i][0] * r[0] + m[i][1] * r[1]) + m[i][2] * r[2]) + m[i][3] : 0.0;
        }
    }
    // Per atom: occupancy, f'' and the group of atoms that share its B (one
    // exponential a group and reflection).
    double *occ = sized(w.occ, static_cast<std::size_t>(natpad));
    double *fpp = sized(w.fpp, static_cast<std::size_t>(natpad));
    int *group = sized(w.group, static_cast<std::size_t>(natpad));
    double *b = sized(w.b, static_cast<std::size_t>(natpad));
    const auto ps = ix(ipat);
    int ngroups = 0;
    for (int j = 0; j < natpad; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        if (j >= nat) {
            // Zero occupancy keeps the padding out of the sums; group 0 is merely a valid index.
            occ[jj] = fpp[jj] = 0.0;
            group[jj] = 0;
            continue;
        }
        const int iat = iat0 + j + 1;
        const int g = t::Species_Index[ps][ix(iat)][0];
        occ[jj] = at.value(iat, Atom_Slot::Occ);
        fpp[jj] = g >= 1 ? t::Dfpp[ps][ix(g)] : 0.0f;
        const double bj = at.value(iat, Atom_Slot::Biso);
        int k = 0;
        // Compares bits, not values, so that a NaN finds its own group again. B values 0.5, 0.5,
        // 1.2, 0.5 give groups 0, 0, 1, 0 and b = {0.5, 1.2}. There are at most nat groups, so b
        // has room.
        while (k < ngroups && std::memcmp(&b[k], &bj, sizeof bj) != 0)
            ++k;
        if (k == ngroups)
            b[ngroups++] = bj;
        group[jj] = k;
    }
    // The plain sums' weights apart: the kernel's stay as it left them.
    double *weight = sized(plain ? w.plain_weight : w.weight,
                           static_cast<std::size_t>(nref) * static_cast<std::size_t>(ngroups));
    // The rows' kernel forms them itself, four at a time, unless they are
    // those it formed last.
    const auto nw = static_cast<std::size_t>(nref);
    const auto nb = static_cast<std::size_t>(ngroups);
    const auto na = static_cast<std::size_t>(natpad);
    // The sizes are compared first so that memcmp never reads past a kept vector. The positions
    // play no part: moving atoms leaves the weights valid, while a changed B or ss does not.
    job.weights_known = !plain && w.weights_kept && w.kept_ss.size() == nw &&
                        w.kept_b.size() == nb && w.kept_group.size() == na &&
                        std::memcmp(w.kept_ss.data(), ss, nw * sizeof(float)) == 0 &&
                        std::memcmp(w.kept_b.data(), b, nb * sizeof(double)) == 0 &&
                        std::memcmp(w.kept_group.data(), group, na * sizeof(int)) == 0;
    if (!plain && !job.weights_known) {
        // Without the wide kernel this call ends by returning false and no weights are formed, so
        // they must not be marked as kept.
        w.weights_kept = wide_rows_available();
        w.kept_ss.assign(ss, ss + nw);
        w.kept_b.assign(b, b + nb);
        w.kept_group.assign(group, group + na);
    }
    if (plain)
        for (int r = 0; r < nref; ++r)
            for (int k = 0; k < ngroups; ++k)
                weight[r * ngroups + k] = std::exp(-b[k] * static_cast<double>(ss[r]));
    job.ss = ss;
    job.b = b;
    job.occ = occ;
    job.fpp = fpp;
    job.group = group;
    job.ngroups = ngroups;
    job.weight = weight;
    // Needed when atoms of one reflection can have different weights; with a single group they
    // share one.
    if (!plain && ngroups > 1)
        job.atom_weight = sized(w.atom_weight, nw * na);
    job.fr = sized(w.fr, static_cast<std::size_t>(natpad));
    job.along_rows = w.along_rows;
    job.xy_re = sized(w.xy_re, np);
    job.xy_im = sized(w.xy_im, np);
    if (plain)
        plain_sums(job, out);
    else if (wide_rows_available())
        wide_row_sums(job, out);
    else
        return false;
    return true;
}

} // namespace detail

void Fast_Sf_Atom_Tables(int ipat, int iph, int iat0, int last, int first,
                         const lkrn_vec3::Mat3 &metric) {
    const auto ph = ix(iph);
    const auto ps = ix(ipat);
    const int natm = t::Phase_Header[ph].Nat;
    // Formed in 64 bits, since reflections times atoms may exceed an int before the limit is
    // checked.
    const long long need = static_cast<long long>(last - first + 1) * natm;
    const int max_point = lkrn_run_dimensions::Run_Dimensions.MaxPOINT;
    if (max_point < need) {
        lkrn_front_end::Write_Message_Value(
            "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
            static_cast<int>(need), 0.0f, 1);
        lkrn_front_end::Stop_Warning(
            " To overcome this problem increase MaxPOINT above NATM x NREF in kestrand.dim", 1);
        return;
    }
    auto &tab = Fast_Atom_Table;
    // Sized to the limit and not to this phase's need, so that a later, larger phase within the
    // same limit causes no new allocation.
    const auto rows = static_cast<std::size_t>(std::max(max_point, 1));
    if (tab.f.size() < rows) {
        tab.f.resize(rows, 0.0f);
        tab.fm.resize(rows, 0.0f);
    }
    tab.rows = static_cast<int>(need);
    auto &ra = wa::Reflection_Arrays;
    const auto &kv = t::Propagation_Vectors[ph].k;
    const int jtyp = t::Phase_Pattern[ph][ps].Jtyp;
    std::size_t n = 0;
    // Runs downwards with n counting on through both loops, atoms fastest. With 5 atoms,
    // reflection last - 2 fills entries 10 to 14, the order in which the sums read the table.
    for (int j = last; j >= first; --j) {
        const auto jj = ix(j);
        const int nvk = ra.IHKL(jj, ps);
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(jj, ps));
        std::array<float, 3> q{static_cast<float>(u.h), static_cast<float>(u.k),
                               static_cast<float>(u.l)};
        if (nvk != 0) {
            // Propagation vectors are numbered from 1: nvk = 2 adds kv[1]. A number beyond the
            // list leaves the whole indices as they are.
            const auto kk = static_cast<std::size_t>(std::max(nvk, 1) - 1);
            if (kk < kv.size())
                for (std::size_t i = 0; i < 3; ++i)
                    q[i] += kv[kk][i];
        }
        // A quarter of the quadratic form in q. Each mixed term is taken once, so the metric must
        // already hold it doubled, unlike the betas in atom_sums.
        const float ss =
            (metric(0, 0) * q[0] * q[0] + metric(1, 1) * q[1] * q[1] + metric(2, 2) * q[2] * q[2] +
             metric(1, 2) * q[1] * q[2] + metric(0, 2) * q[0] * q[2] + metric(0, 1) * q[0] * q[1]) /
            4.0f;
        // With Jtyp -1 each reflection brings its own wavelength; otherwise the one of the pattern
        // and phase serves them all.
        const float lambda = jtyp == -1 ? ra.REFS(jj, 4, ps) : t::Lambda_Int[ps][ph];
        lkrn_extinction::Extinction_Correction(ipat, j, iph, q, ss, lambda);
        const float x_tab = 2000.0f * std::sqrt(ss);
        for (int a = 1; a <= natm; ++a, ++n) {
            const auto ia = ix(iat0 + a);
            tab.f[n] = table_scattering_factor(ipat, iph, t::Species_Index[ps][ia][0], ss);
            // An atom with L = 0 has no magnetic factor, and its entry in fm keeps whatever it
            // held.
            const int L = t::Species_Index[ps][ia][1];
            if (L != 0)
                tab.fm[n] = magnetic_support::magnetic_form_factor(ipat, L, ss, x_tab);
        }
    }
}

// One reflection at a time, for isotropic and anisotropic atoms and for fractional indices alike.
// It also updates ASFA and BSFA through finish, unless the pattern's Irf makes them an input.
void Sf_Nuclear_Fast(int ipat, int last, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                     const lkrn_vec3::Vec3 &hr, float ss, float &F2) {
    const int nsym = prepare_operators(iph, NSYM, hr);
    const auto &at = t::Atom_Param_Table;
    const Sums s = atom_sums(ipat, last, iref, nsym, nat, iat0, ICENT == 1, ss, [&](int, int iat) {
        return std::array<float, 3>{at.value(iat, Atom_Slot::X), at.value(iat, Atom_Slot::Y),
                                    at.value(iat, Atom_Slot::Z)};
    });
    F2 = finish(ipat, iref, iph, s);
}

// Entry i of hr, ss and F2 belongs to reflection last - i. The row kernel is tried first for the
// whole range.
void fast_nuclear_range(int ipat, int last, int first, int iph, int NSYM, int nat, int iat0,
                        int ICENT, const lkrn_vec3::Vec3 *hr, const float *ss, float *F2) {
    const int nref = last - first + 1;
    if (nref <= 0)
        return;
    if (wide_rows_wanted && detail::wide_rows_available()) {
        Row_Scratch &w = row_scratch();
        float *hkl = sized(w.hkl, static_cast<std::size_t>(3 * nref));
        // The copy below takes the vectors as one flat run of floats, which holds only while Vec3
        // is three floats without padding.
        static_assert(sizeof(lkrn_vec3::Vec3) == 3 * sizeof(float));
        std::memcpy(hkl, hr, static_cast<std::size_t>(nref) * sizeof(lkrn_vec3::Vec3));
        detail::Row_Sums *sums = sized(w.sums, static_cast<std::size_t>(nref));
        const int nsym = std::clamp(NSYM, 0, t::Max_Phase_Operators);
        // On a refusal neither F2 nor the stored parts have been touched, so the loop at the end
        // can redo the range from the start without adding anything twice.
        if (detail::range_sums(ipat, last, first, iph, nsym, nat, iat0, ICENT == 1, hkl, ss, false,
                               sums)) {
            // The rules depend on phase and pattern alone, so they are formed once for the range
            // and not per reflection.
            const Finish_Rules rules = finish_rules(ipat, iph);
            auto &ra = wa::Reflection_Arrays;
            // Reflection last - i is entry last - 1 - i of the pattern's column.
            float *asfa = &ra.ASFA(0, rules.ps), *bsfa = &ra.BSFA(0, rules.ps);
            for (int i = 0; i < nref; ++i) {
                const detail::Row_Sums &d = sums[i];
                const auto ri = ix(last - i);
                F2[i] = finish(rules, asfa[ri], bsfa[ri],
                               {static_cast<float>(d.A), static_cast<float>(d.B),
                                static_cast<float>(d.Ap), static_cast<float>(d.Bp)});
            }
            return;
        }
    }
    for (int i = 0; i < nref; ++i)
        Sf_Nuclear_Fast(ipat, last, last - i, iph, NSYM, nat, iat0, ICENT, hr[i], ss[i], F2[i]);
}

void Sf_Symmetry_Modes_Fast(int ipat, int last, int iref, int iph, int NSYM, int nat, int iat0,
                            int ICENT, const lkrn_vec3::Vec3 &hr, float ss, float &F2) {
    const auto ph = ix(iph);
    auto &mark = t::Phase_Preparation_Marks[t::Mark_Mode_Caches][ph];
    auto &P = mode_positions();
    auto &at = t::Atom_Param_Table;
    // The moved positions are kept between calls. Whoever changes a mode amplitude or an atom's
    // position must set the mark back to 0, or the sums go on using the old ones.
    if (mark == 0) {
        auto &modes = t::Mode_Vector_Table;
        const int nm = t::N_vector_modes[ph];
        for (int j = 0; j < nat; ++j) {
            const int iat = iat0 + j + 1;
            auto &r = P[static_cast<std::size_t>(j)];
            for (int c = 0; c < 3; ++c)
                r[static_cast<std::size_t>(c)] = at.value(iat, c + 1);
            const std::string_view label = t::Atom(iat);
            for (int i = 1; i <= nm && modes.rows > 0; ++i) {
                const auto &m = modes.at(i, iph);
                // Modes are tied to atoms by label, both brought to six characters, so atoms that
                // share a label all receive the displacement.
                if (lkrn_text::fit(m.Atm, 6) != lkrn_text::fit(label, 6))
                    continue;
                const float amp = t::Phase_Param_Table.value(iph, Amplitude_Slot0 + m.Nm, 1);
                // Adds up over the matching entries, so several modes can move one atom. Coeff
                // 0.5, Vx 0.2 and amplitude 0.1 shift x by 0.01; the atom table itself keeps the
                // unmoved position.
                r[0] += m.Coeff * m.Vx * amp;
                r[1] += m.Coeff * m.Vy * amp;
                r[2] += m.Coeff * m.Vz * amp;
            }
        }
        mark = 1;
    }
    const int nsym = prepare_operators(iph, NSYM, hr);
    // Differs from Sf_Nuclear_Fast only in where the positions come from: j counts within the
    // phase, as the moved positions do, so the atom's table number is ignored.
    const Sums s = atom_sums(ipat, last, iref, nsym, nat, iat0, ICENT == 1, ss,
                             [&](int j, int) { return P[static_cast<std::size_t>(j)]; });
    F2 = finish(ipat, iref, iph, s);
}

} // namespace lkrn_structure_factors
