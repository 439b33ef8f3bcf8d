// Atoms of a rigid-body phase in a best-configuration phase block, in the
// lines of the control file's rigid-body block. The label decides the form:
// no digit 1-9, an ordinary atom; the number 1 after its letters, the head
// of a group; any other number, a member. The run holds the angles of
// groups with DEG > 0 in radians; the block gives them in degrees, as the
// control file does, so that it can be pasted back.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/global_opt/so_sections.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_global_searches::so_detail {
namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;

// Degrees in one radian: an angle held as 1.5708 is written as 90.000.
constexpr float To_Degrees = 57.29577951308232f;

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

using Rigid_Kind = lkrn_pcr_labels::Rigid_Atom_Kind;

// What the control-file reader found the atom (1-based) to be, so that the block reads back.
Rigid_Kind classify(int a) {
    return lkrn_pcr_labels::Rigid_Kind_Of_Atom(a);
}

// A blank note ends the first record after its last number.
std::string with_note(std::string fmt, const std::string &note, rt::OutList &o) {
    // Must be called after the last number of the first record is added and before the items that
    // follow, because the note takes its place in the list at this point.
    if (note.empty()) {
        // With no note, its text field has to leave the format too, or it would take the next
        // item, such as the first codeword of a head. The five characters erased are exactly the
        // search text, so "i3,2x,a/13x" becomes "i3/13x".
        if (const auto k = fmt.find(",2x,a"); k != std::string::npos)
            fmt.erase(k, 5);
    } else {
        o.add(note);
    }
    return fmt;
}

} // namespace

void Write_Rigid_Atoms(int iph, int iat0, int nat) {
    (void)iph;
    auto &at = t::Atom_Param_Table;
    Put_Record("(a)", {"!Atom   Typ       x        y        z         B      Occ       P6     "
                       "THETA     PHI  Spc"});
    // A single atom whose option rounds to 4 in size switches the heading for the whole phase. The
    // numbers below do not depend on it.
    bool torsion = false;
    for (int a = iat0 + 1; a <= iat0 + nat; ++a)
        torsion = torsion || std::lround(std::abs(at.value(a, Atom_Slot::RGB_Option))) == 4;
    Put_Record("(a)", {torsion ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      "
                                 "CHI    Connectiv DEG  KIND"
                               : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      "
                                 "CHI    P16:SAT   DEG  KIND"});
    for (int a = iat0 + 1; a <= iat0 + nat; ++a) {
        const auto ia = ix(a);
        const int deg = t::DEG[ia];
        const int kind = t::KIND[ia];
        const Rigid_Kind what = classify(a);
        // A working copy with one element more than the 16 slots, so that the index is the slot
        // number and element 0 stays unused. The degrees are formed here, and the tables keep
        // their radians.
        std::array<float, 17> v{};
        for (int s = 1; s <= 16; ++s)
            v[static_cast<std::size_t>(s)] = at.value(a, s);
        if (deg > 0) {
            // Only a head has its three group angles converted; a member goes straight to the test
            // of its own coordinates.
            if (what == Rigid_Kind::Head)
                for (int s : {Atom_Slot::ThRGB, Atom_Slot::PhRGB, Atom_Slot::ChRGB})
                    v[static_cast<std::size_t>(s)] *= To_Degrees;
            if (what != Rigid_Kind::Ordinary) {
                // KIND tells which of the atom's own coordinates are angles: slots 10 and 11 for 0
                // and 3, slot 10 alone for 2, none for 1. The formats below follow the same split,
                // with f9.3 for degrees and f9.5 for the rest.
                if (kind == 0 || kind == 3) {
                    v[10] *= To_Degrees;
                    v[11] *= To_Degrees;
                } else if (kind == 2) {
                    v[10] *= To_Degrees;
                }
            }
        }
        const std::string note(lkrn_text::trim(t::Atom_Comment[ia]));
        // The list refers to its texts: they must outlive it.
        const std::string label = lkrn_text::fit(t::Atom[ia], 6),
                          type = lkrn_text::fit(t::Typ[ia], 4);
        rt::OutList o{label, type};
        if (what == Rigid_Kind::Head) {
            const char *fmt = nullptr;
            if (deg <= 0)
                fmt = "(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/4x,7f9.2)";
            else if (kind == 1)
                fmt = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,6f9.5,2f9.3,2i6,/,4x,7f9.2)";
            else if (kind == 2)
                fmt = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,f9.5,f9.3,4f9.5,2f9.3,2i6,/,"
                      "4x,7f9.2)";
            else if (kind == 0 || kind == 3)
                fmt =
                    "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,f9.5,2f9.3,3f9.5,2f9.3,2i6,/,"
                    "4x,7f9.2)";
            // No format is set when DEG is above 0 and KIND lies outside 0 to 3; such a head is
            // passed over before anything is written.
            if (fmt == nullptr)
                continue;
            // From here the order of the items must follow the format: slots 1 to 8, Spc, the note
            // if there is one, eight codewords, slots 9 to 16, DEG and KIND, then seven codewords.
            // Slot 16 has a value but no codeword, hence 8 in one loop and 7 in the last.
            for (int s = 1; s <= 8; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            o.add(t::Spc[ia]);
            const std::string f = with_note(fmt, note, o);
            for (int s = 1; s <= 8; ++s)
                o.add(Slot_Codeword(a, s));
            for (int s = 9; s <= 16; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            o.add(deg).add(kind);
            for (int s = 9; s <= 15; ++s)
                o.add(Slot_Codeword(a, s));
            Put_Record(f, o);
        } else if (what == Rigid_Kind::Ordinary) {
            for (int s = 1; s <= 5; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            // The two constant zeros fill the middle columns of the four integers, between N_t and
            // Spc.
            o.add(t::N_t[ia]).add(0).add(0).add(t::Spc[ia]);
            const std::string f = with_note("(a,1x,a,2x,5f9.5,20x,4i3,2x,a,/,13x,5f9.2)", note, o);
            for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
                o.add(Slot_Codeword(a, s));
            Put_Record(f, o);
            // An ordinary atom with N_t 2 gets a further record of six betas and their codewords.
            // They are read from the table, since v holds slots 1 to 16 only.
            if (t::N_t[ia] == 2) {
                rt::OutList b;
                for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                    b.add(at.value(a, s));
                for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                    b.add(Slot_Codeword(a, s));
                Put_Record("(4x,6f9.5,/,4x,6f9.2)", b);
            }
        } else {
            // This format belongs to the member's second record, but it is chosen first, so that a
            // member without a fitting one is skipped whole and not left with half its lines.
            const char *fmt = nullptr;
            if (deg <= 0 || kind == 1)
                fmt = "(13x,5f9.2,/,4x,3f9.5,/,4x,3f9.2)";
            else if (kind == 2)
                fmt = "(13x,5f9.2,/,4x,f9.5,f9.3,f9.5,/,4x,3f9.2)";
            else if (kind == 0 || kind == 3)
                fmt = "(13x,5f9.2,/,4x,f9.5,2f9.3,/,4x,3f9.2)";
            if (fmt == nullptr)
                continue;
            for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            // The three connection numbers are stored as reals and printed as integers; rounding
            // keeps a stored 2.9999 as 3, where a cast would give 2.
            for (int s = Atom_Slot::ZM_Connect; s <= Atom_Slot::ZM_Connect + 2; ++s)
                o.add(static_cast<int>(std::lround(v[static_cast<std::size_t>(s)])));
            o.add(t::Spc[ia]);
            const std::string f = with_note("(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)", note, o);
            Put_Record(f, o);
            // The second record carries five codewords for the line above, then three internal
            // coordinates and their codewords. The coordinates come from v, so angles converted to
            // degrees go out that way.
            rt::OutList c;
            for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
                c.add(Slot_Codeword(a, s));
            for (int s = Atom_Slot::Dm_In; s <= Atom_Slot::PhiIn; ++s)
                c.add(v[static_cast<std::size_t>(s)]);
            for (int s = Atom_Slot::Dm_In; s <= Atom_Slot::PhiIn; ++s)
                c.add(Slot_Codeword(a, s));
            Put_Record(fmt, c);
        }
    }
}

} // namespace lkrn_global_searches::so_detail
