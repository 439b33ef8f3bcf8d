/*
 * Carries one magnetic phase through a cycle: it shifts and renormalises the domain populations,
 * writes the headings of the chosen moment form, then shifts, guards, records and lists its atoms
 * one after another. The populations, atom parameters and phase headers live in shared engine
 * tables that are changed in place, so the order of the steps matters. Positions found in an
 * earlier symmetry-mode phase are copied in before an atom is shifted, and helical constraints act
 * after its last shift and before its listing. The magnetic restraints come last, when the phase
 * has some.
 */
#include "engine/results/magnetic_results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/results/magnetic_forms.h"
#include "engine/results/shift_update.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_results {

namespace {

namespace t = lkrn_engine_tables;
namespace mf = lkrn_magnetic_forms;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;
using std::size_t;

// Turns the 1-based numbers used throughout into array indices. The argument must be at least 1:
// zero would wrap to the largest size_t, which is why slots are tested before they are passed
// here.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// Step 2: shifts, renormalisation and listing of the domain populations.
void domain_populations(int phase, int &count, bool listing, bool full) {
    const int slot = t::Phase_Commands[ix(phase)].Domain_Set_Slot;
    if (slot < 1 || slot > static_cast<int>(t::Magnetic_Domain_Set.size()))
        return;
    auto &set = t::Magnetic_Domain_Set[ix(slot)];
    const auto &numbers = t::Domain_Population_Numbers[ix(slot)];
    // The clamp keeps the loops inside the fixed arrays whatever count the set carries.
    const int n = std::clamp(set.Num_Domains, 0, t::Max_Magnetic_Domains);
    // A set without domains has no population to set.
    if (n == 0)
        return;
    // Both columns are shifted even without chirality; the second one is then neither summed nor
    // listed.
    std::array<std::array<float, 2>, t::Max_Magnetic_Domains> sig{}, sh{};
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= 2; ++j) {
            const int p = static_cast<int>(numbers[ix(i)][ix(j)]);
            const float m = set.Pop_Code[ix(i)][ix(j)];
            // The standard deviation takes |m|: a negative multiplier gives no
            // negative sigma.
            const lkrn_shift_update::Value_Update u =
                lkrn_shift_update::Update_Value(set.Pop[ix(i)][ix(j)], p, m, t::R_pr, count);
            sig[ix(i)][ix(j)] = u.sigma;
            sh[ix(i)][ix(j)] = u.shift;
        }
    float sum1 = 0.0f;
    // The condition reads as (i < n || Chirality). Without chirality the last domain is left out
    // because it is about to be derived; with chirality the whole first column counts, since the
    // derived value then sits in the second column.
    for (int i = 1; i <= n; ++i)
        sum1 += i < n || set.Chirality ? set.Pop[ix(i)][0] : 0.0f;
    if (!set.Chirality) {
        // The populations must add up to one, so the last one takes the remainder: with three
        // domains at 0.5 and 0.3 the third becomes 0.2, whatever its own shift gave.
        set.Pop[ix(n)][0] = 1.0f - sum1;
    } else {
        float sum2 = 0.0f;
        for (int i = 1; i < n; ++i)
            sum2 += set.Pop[ix(i)][1];
        // With two chiral domains, a first column of 0.4 and 0.3 and a first chirality partner of
        // 0.2 leave 0.1 for the last partner.
        set.Pop[ix(n)][1] = 1.0f - sum1 - sum2;
    }
    if (listing) {
        rt::write_unit(7, "(/,/,a,/)",
                       {" ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "});
        for (int i = 1; i <= n; ++i) {
            rt::write_unit(
                7, "(a,i2,a,3f12.5)",
                {"      Domain #", i, " Pop:", set.Pop[ix(i)][0], sh[ix(i)][0], sig[ix(i)][0]});
            if (set.Chirality)
                rt::write_unit(
                    7, "(a,i2,a,3f12.5)",
                    {" Chir-Domain #", i, " Pop:", set.Pop[ix(i)][1], sh[ix(i)][1], sig[ix(i)][1]});
        }
        rt::write_unit(7, "(a)", {" "});
    }
    if (full) {
        rt::write_unit(8, "(/,/,a,/)", {" ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): "});
        for (int i = 1; i <= n; ++i) {
            rt::write_unit(8, "(a,i2,a,2f12.5)",
                           {"      Domain #", i, " Pop:", set.Pop[ix(i)][0], sig[ix(i)][0]});
            if (set.Chirality)
                rt::write_unit(8, "(a,i2,a,2f12.5)",
                               {" Chir-Domain #", i, " Pop:", set.Pop[ix(i)][1], sig[ix(i)][1]});
        }
        rt::write_unit(8, "(a)", {" "});
    }
}

// Step 4: positions of a symmetry-mode phase whose name carries the tag
// "magph" with its own number.
struct Partner {
    std::vector<std::array<float, 3>> position;
    std::vector<std::string> label;
};
// Works on copies, so the atom table keeps the undisplaced positions of the partner. An empty
// result means that no position is lent. The search covers earlier phases alone and stops at the
// lowest-numbered match.
Partner find_partner(int phase) {
    Partner pt;
    if (!t::Symmetry_Modes_Present || phase <= 1)
        return pt;
    for (int i = 1; i < phase; ++i) {
        if (std::abs(t::Phase_Header[ix(i)].Jbt) != 6)
            continue;
        const std::string tag = lkrn_text::fit("magph" + rt::int_text(i), 7);
        const std::string name = lkrn_text::fit(t::Phase_Header[ix(i)].Name, 164);
        if (name.find(tag) == std::string::npos)
            continue;
        int off = 0;
        // The atom table is one run over the phases, so the partner's first atom comes after the
        // atoms of the phases before it; a negative count adds nothing.
        for (int q = 1; q < i; ++q)
            off += std::max(t::Phase_Header[ix(q)].Nat, 0);
        const int nat = std::clamp(t::Phase_Header[ix(i)].Nat, 0, t::Max_Atoms - off);
        auto &at = t::Atom_Param_Table;
        auto &mv = t::Mode_Vector_Table;
        const int rows = std::min(t::N_vector_modes[ix(i)], mv.rows);
        for (int w = off + 1; w <= off + nat; ++w) {
            std::array<float, 3> x{at.value(w, Atom_Slot::X), at.value(w, Atom_Slot::Y),
                                   at.value(w, Atom_Slot::Z)};
            const std::string lab = lkrn_text::fit(t::Atom[ix(w)], 6);
            if (i <= mv.phases)
                for (int e = 1; e <= rows; ++e) {
                    const auto &m = mv.at(e, i);
                    // A mode row counts when it names this atom and its mode number has a slot
                    // behind the fixed phase parameters; otherwise the amplitude lookup would
                    // leave the phase's slots.
                    if (lkrn_text::fit(m.Atm, 6) != lab || m.Nm < 1 ||
                        t::Fixed_Phase_Slots + m.Nm > t::Phase_Slots)
                        continue;
                    // The displacements of the modes add up: a coefficient of 0.5, an amplitude of
                    // 0.2 and a Vx of 0.1 move x by 0.01.
                    const float amp = t::Phase_Param_Table.value(i, t::Fixed_Phase_Slots + m.Nm, 1);
                    x[0] += m.Coeff * amp * m.Vx;
                    x[1] += m.Coeff * amp * m.Vy;
                    x[2] += m.Coeff * amp * m.Vz;
                }
            pt.position.push_back(x);
            pt.label.push_back(lab);
        }
        break;
    }
    return pt;
}

// Rules of the magnetic kinds after the shift of kind i.
void guard_kind(int a, int i, int jbt, int hel, int spherical) {
    auto &at = t::Atom_Param_Table;
    auto v = [&](int k) -> float & { return at.value(a, k); };
    if (hel == 2) {
        if (std::fabs(v(6)) < 1.0E-4f)
            v(6) = 1.0E-4f;
        if (std::fabs(v(7)) < 1.0E-4f)
            v(7) = 1.0E-4f;
        // fmod keeps the sign: 370 becomes 10 and -370 becomes -10. The early return keeps kind 12
        // from the whole-number wrap at the end.
        if (i >= 8 && i <= 10)
            v(i) = std::fmod(v(i), 360.0f);
        return;
    }
    if (spherical == 1 && i > 6 && i != 9 && i != 12)
        v(i) = std::fmod(v(i), 360.0f);
    if (jbt < 0) {
        if (std::fabs(v(6)) < 0.001f)
            v(6) = 0.001f;
    } else if (jbt == 5) {
        // Kind 12 wraps at 360 here, and the return keeps it from also being cut to its fraction.
        if (i == 7 || i >= 9)
            v(i) = std::fmod(v(i), 360.0f);
        return;
    }
    // Drops whole turns and keeps the sign: 1.25 becomes 0.25 and -1.25 becomes -0.25.
    if (i == 12)
        v(12) = v(12) - std::trunc(v(12));
}

// Whether the imaginary components of atom a are listed: not when the
// propagation vector of its slot is marked real. A slot below 1 marks nothing.
bool imaginary_listed(int phase, int a) {
    const int vek = t::Vek[ix(a)];
    if (vek == 0)
        return true;
    const auto &pv = t::Propagation_Vectors[ix(phase)];
    // A negative number is mapped to another slot: -2 with 6 vectors gives slot 5 when the mark is
    // Y and slot 3 otherwise.
    const int s = vek > 0 ? vek : (pv.Mark == 'Y' ? -vek + pv.Nvk / 2 : -vek + 1);
    const auto &real = t::Minus_K_Equivalent[ix(phase)];
    if (s < 1 || static_cast<size_t>(s) > real.size())
        return true;
    return real[ix(s)] != 1;
}

} // namespace

void Write_Magnetic_Results(int atoms, int phase, int atom_offset, int &count, int spherical,
                            bool listing, bool full, std::vector<int> &) {
    const auto &h = t::Phase_Header[ix(phase)];
    const int jbt = h.Jbt, hel = h.Hel, isy = h.Isy;
    // The phase cell at entry.
    const auto &cell = t::Phase_Cell_Type[ix(phase)];
    mf::Magnetic_Atom base;
    base.phase = phase;
    base.abc = cell.cell;
    base.cr_orth = cell.Cr_Orth_cel;
    base.orth_cr = cell.Orth_Cr_cel;
    base.listing = listing;
    base.full = full;

    // Domain populations.
    domain_populations(phase, count, listing, full);

    // Headings and the last kind.
    int last = 12;
    mf::Heading head = mf::Heading::Cartesian;
    if (std::abs(jbt) == 5) {
        head = mf::Heading::User;
        // Kinds 13 to 15 are shifted for the user and basis forms alone; the other forms stop at
        // 12.
        last = 15;
    } else if (spherical == 0) {
        if (isy == -2) {
            head = mf::Heading::Basis;
            last = 15;
        }
    } else {
        head = hel == 2 ? mf::Heading::Mr_Mi : mf::Heading::Spherical;
    }
    mf::Write_Headings(head, phase, listing, full);

    // Symmetry-mode partner.
    const Partner partner = find_partner(phase);

    // Atoms.
    auto &at = t::Atom_Param_Table;
    const int nat = std::clamp(atoms, 0, t::Max_Atoms - atom_offset);
    for (int k = 1; k <= nat; ++k) {
        const int a = atom_offset + k;
        if (t::N_t[ix(a)] == 0 || t::N_t[ix(a)] == 2)
            continue;
        // Each atom starts from a fresh copy, so sigmas and shifts of the previous atom cannot
        // reach its listing.
        mf::Magnetic_Atom m = base;
        m.atom = a;
        m.label = lkrn_text::fit(t::Atom[ix(a)], 6);
        m.imaginary = imaginary_listed(phase, a);
        for (size_t w = 0; w < partner.label.size(); ++w)
            if (partner.label[w] == m.label) {
                // The lent position replaces the atom's own; the first partner atom with the same
                // label wins.
                for (int c = Atom_Slot::X; c <= Atom_Slot::Z; ++c)
                    at.value(a, c) = partner.position[w][ix(c)];
                break;
            }
        for (int i = 6; i <= last; ++i) {
            const int p = at.param_number(a, i);
            const float mu = at.code(a, i);
            const lkrn_shift_update::Value_Update u =
                lkrn_shift_update::Shift_Value(at.value(a, i), p, mu, t::R_at, count);
            m.sigma[ix(i)] = u.sigma;
            m.shift[ix(i)] = u.shift;
            guard_kind(a, i, jbt, hel, spherical);
            // Recorded after the guard, so the parameter list receives the limited or wrapped
            // value that the table holds. Number 0 has no entry to record.
            if (p != 0)
                lkrn_shift_update::Record_Value(p, mu, at.value(a, i), u.sigma, u.shift);
        }
        // The dependent component is computed from the others, so this has to wait until the loop
        // has shifted them all.
        if (hel == 1 && std::abs(isy) != 2)
            mf::Apply_Helical_Constraints(m);
        // The order of the tests is a priority: the user form wins over Mr/Mi, and Mr/Mi over the
        // basis form.
        if (std::abs(jbt) == 5)
            mf::Write_User_Atom(m);
        else if (hel == 2)
            mf::Write_Mr_Mi_Atom(m);
        else if (std::abs(jbt) == 1 && isy == -2)
            mf::Write_Basis_Atom(m);
        else if (spherical == 0)
            mf::Write_Cartesian_Atom(m);
        else
            mf::Write_Spherical_Atom(m);
    }

    // Magnetic restraints.
    if (h.Mom != 0)
        mf::Write_Magnetic_Restraints(phase, listing, full);
}

} // namespace lkrn_magnetic_results
