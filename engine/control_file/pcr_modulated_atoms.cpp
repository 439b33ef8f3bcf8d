// Atom lines of the modulated phases: per atom its line and codewords, the
// lines its N_type asks for, then its modulation components, each a value
// line with its displacement matrix and propagation vector, and codewords.
// Component j shares slots 19-32 with the form-factor lines for j 1 and 2.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/control_file/pcr_atom_kinds.h"
#include "engine/control_file/pcr_atom_lines.h"
#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_atoms {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;
using lkrn_pcr_lines::Read_Data_Line;

// Returns a reference into the shared results state, so the Nki that read_atom reads lands there
// directly and Write_Modulated_Atoms takes its count from the same place.
int &components(int a) {
    return lkrn_results_state::Displacement_Waves[ix(a)];
}

// Both ends of 0..Max_Kvectors pass. The callers run this before the number indexes a vector
// table, where a negative one would turn into a huge unsigned index.
bool vector_number_fits(int a, const char *what, int v) {
    if (v >= 0 && v <= t::Max_Kvectors)
        return true;
    return Atom_Failure(rt::write_fmt("(a,a,a,a,a,i0,a,i0)",
                                      {" => Atom ", t::Atom[ix(a)], ": propagation vector number ",
                                       what, " = ", v, " outside 0..", t::Max_Kvectors}));
}

// Fills slots 6 to 12 through one Read_Slot_Pair call and, for phase kind 15, has Check_Moments
// look at Rx to Iz. Slot 12, the MagPh column of the writer's heading, lies outside that check.
bool read_moments(int j, int a) {
    if (!Read_Slot_Pair(a, 6, 12, "fffffff"))
        return false;
    // Kind -15 holds angles in slots 7, 8, 10 and 11.
    if (t::Phase_Header[ix(j)].Jbt == 15)
        Check_Moments(a, Atom_Slot::Rx, Atom_Slot::Iz);
    return true;
}

// Reads component c as a value line of seven numbers with Dep and Dvek, then a code line of seven
// numbers alone. The caller must keep c within Max_Modulation_Components, since c alone sets the
// slots written.
bool read_component(int j, int a, int c) {
    auto &at = t::Atom_Param_Table;
    // Seven slots for each component, the first beginning at 19: c = 1 takes 19-25, c = 2 takes
    // 26-32 and c = 6 takes 54-60.
    const int first = 7 * c + 12;
    std::array<float, 7> v{};
    int &dep = t::Dep[ix(a)][ix(c)];
    int &dvek = t::Dvek[ix(a)][ix(c)];
    // Both names are references into the tables, so this clears what an earlier read left for this
    // atom and component.
    dep = dvek = 0;
    std::string line;
    if (!Read_Data_Line(line, "fffffffii", {std::span<float>(v), dep, dvek}))
        return false;
    for (int k = 0; k < 7; ++k)
        at.value(a, first + k) = v[static_cast<std::size_t>(k)];
    if (!vector_number_fits(a, "Dvek", dvek))
        return false;
    // The same buffer now takes the codes; clearing it keeps a value of the line before from
    // standing in as a code.
    v.fill(0.0f);
    if (!Read_Data_Line(line, "fffffff", {std::span<float>(v)}))
        return false;
    for (int k = 0; k < 7; ++k)
        at.code(a, first + k) = v[static_cast<std::size_t>(k)];
    // A component with Dep 0 marks no vector. The range check above is what makes dvek a valid
    // index here.
    if (dep != 0)
        t::Kvec_Component_In_Use[ix(j)][static_cast<std::size_t>(dvek)] = 1;
    return true;
}

// Reads one atom in the order the file gives its lines: atom line, codes, the lines of its N_type,
// then Nki components. Numbers go straight into the tables, so a failure halfway leaves the atom
// partly filled.
bool read_atom(int j, int a) {
    auto &at = t::Atom_Param_Table;
    std::string line;
    int &nki = components(a);
    if (!Read_Data_Line(line, "44iifffffii",
                        {t::Atom[ix(a)], t::Typ[ix(a)], t::Mag[ix(a)], t::Vek[ix(a)],
                         at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y),
                         at.value(a, Atom_Slot::Z), at.value(a, Atom_Slot::Biso),
                         at.value(a, Atom_Slot::Occ), t::N_t[ix(a)], nki}))
        return false;
    t::Atom[ix(a)] = lkrn_text::trim(t::Atom[ix(a)]);
    t::Typ[ix(a)] = lkrn_text::trim(t::Typ[ix(a)]);
    // Must come before the code line is read, because that read reuses the same string.
    Keep_Atom_Comment(a, line);
    const int vek = t::Vek[ix(a)];
    if (!vector_number_fits(a, "Vek", vek))
        return false;
    // Six components fill the atom's slots up to 60.
    if (nki > t::Max_Modulation_Components)
        return Atom_Failure(rt::write_fmt(
            "(a,a,a,i0,a,i0)", {" => Atom ", t::Atom[ix(a)], ": Nki = ", nki,
                                " modulation components, at most ", t::Max_Modulation_Components}));
    Check_Atom_Line(a, t::Phase_Commands[ix(j)].Layer_Kind == 0, "coordidate");
    std::array<float, 5> c{};
    if (!Read_Data_Line(line, "fffff", {std::span<float>(c)}))
        return false;
    // Each code goes to the slot number of its value, X to Occ, in the order of the atom line.
    for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
        at.code(a, s) = c[ix(s)];
    // A magnetic atom with Vek 0 counts as using vector 1; with Vek 3 it marks vector 3. An atom
    // with Mag 0 marks nothing.
    if (t::Mag[ix(a)] != 0)
        t::Kvec_In_Use[ix(j)][static_cast<std::size_t>(vek == 0 ? 1 : vek)] = 1;
    // N_type picks the lines that follow: 4 the two form-factor pairs, 5 those and the betas, 2
    // the betas, 3 the moments and the betas, 0 nothing, any other value the moments.
    // Write_Modulated_Atoms repeats this choice, so a change here needs the same change there.
    const int nt = t::N_t[ix(a)];
    if (nt == 4 || nt == 5) {
        if (!Read_Slot_Pair(a, 19, 25, "fffffff") || !Read_Slot_Pair(a, 26, 32, "fffffff"))
            return false;
        if (nt == 5 && !Read_Betas(a))
            return false;
    } else if (nt == 2) {
        if (!Read_Betas(a))
            return false;
    } else if (nt == 3) {
        if (!read_moments(j, a) || !Read_Betas(a))
            return false;
    } else if (nt != 0) {
        if (!read_moments(j, a))
            return false;
    }
    // Components come last, so where they share slots with the form-factor lines their numbers are
    // the ones that remain.
    for (int k = 1; k <= nki; ++k)
        if (!read_component(j, a, k))
            return false;
    return true;
}

} // namespace

// Atoms of phase j sit at offset + 1 to offset + nat in the shared atom tables. Reading stops at
// the first atom that fails, and a nat of zero succeeds without reading a line.
bool Read_Modulated_Atoms(int j, int offset, int nat) {
    // Entry 0 is marked for the phase whatever its atoms hold, even when there are none.
    t::Kvec_Component_In_Use[ix(j)][0] = 1;
    for (int i = 1; i <= nat; ++i)
        if (!read_atom(j, offset + i))
            return false;
    return true;
}

void Write_Modulated_Atoms(int unit, int j) {
    const auto &h = t::Phase_Header[ix(j)];
    lkrn_pcr_records::Write_Text(unit, "!Atom   Typ    Mag Vek      X         Y    "
                                       "     Z       Biso      Occ    N_type"
                                       " Nki");
    lkrn_pcr_records::Write_Text(unit, "!Line below:Codes");
    // Kind 15 gets headings for x, y, z moment components, the other kinds for a modulus with two
    // angles. The number lines below have one layout for both.
    if (h.Jbt == 15) {
        lkrn_pcr_records::Write_Text(unit, "!       Rx       Ry        Rz        Ix   "
                                           "     Iy        Iz      MagPh"
                                           "  Dep  Dvek");
        lkrn_pcr_records::Write_Text(unit, "!Line below:Codes ");
    } else {
        lkrn_pcr_records::Write_Text(unit, "!       Rm      Rphi   Rtheta        Im   "
                                           "    Rphi     Rtheta      MagPh"
                                           "  Dep  Dvek");
        lkrn_pcr_records::Write_Text(unit, "!Line below:Codes");
    }
    lkrn_pcr_records::Write_Text(unit, "!      beta11   beta22   beta33   beta12"
                                       "   beta13   beta23  /Line below:Codes");
    const int offset = Atom_Offset(j);
    auto &at = t::Atom_Param_Table;
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = offset + i;
        const int nki = components(a);
        Write_Atom_Record(unit, j, a, nki);
        const int nt = t::N_t[ix(a)];
        if (nt == 4 || nt == 5) {
            Write_Form_Factor_Pairs(unit, a);
            if (nt == 5)
                Write_Beta_Pair(unit, a, 0);
        }
        // The moments go before the betas, as read_atom expects for N_type 3. The excluded types
        // are those for which it reads no moment line.
        if (nt != 0 && nt != 2 && nt != 4 && nt != 5)
            Write_Value_Code_Pair(unit, a, 6, 12, " <-MagPar", 0);
        if (nt == 2 || nt == 3)
            Write_Beta_Pair(unit, a, 0);
        // The stored count is capped again here, so that a larger one cannot lead past the last
        // component slot.
        for (int c = 1; c <= std::min(nki, t::Max_Modulation_Components); ++c) {
            const int first = 7 * c + 12;
            rt::OutList v;
            for (int s = first; s < first + 7; ++s)
                v.add(at.value(a, s));
            v.add(t::Dep[ix(a)][ix(c)]).add(t::Dvek[ix(a)][ix(c)]).add(" <-DepPar");
            // Seven values, Dep and Dvek in the order read_component takes them; the code record
            // that follows has no integers.
            lkrn_pcr_records::Write_Record(unit, "(7f11.5,2i5,a)", v);
            rt::OutList cw;
            for (int s = first; s < first + 7; ++s)
                cw.add(at.code(a, s));
            lkrn_pcr_records::Write_Record(unit, "(7f11.2)", cw);
        }
    }
}

} // namespace lkrn_pcr_atoms
