// Atom lines of the magnetic phases: the atom line with its moment, its
// codewords, the second value line (the rest of the moment, the betas and the
// magnetic phase) and its codewords. The reader converts no description into
// another: the slots keep what the file gives.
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
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_atoms {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;
using lkrn_pcr_lines::Read_Data_Line;

// The second value line holds slots 9, 10, 11, 13, 14, 15 and then 12.
constexpr std::array<int, 7> Second_Line_Slots{
    Atom_Slot::Moment1 + 3, Atom_Slot::Moment1 + 4, Atom_Slot::Moment1 + 5, Atom_Slot::Beta11,
    Atom_Slot::Beta22,      Atom_Slot::Beta33,      Atom_Slot::Mphas};

// Reads one atom of phase j into row a of the atom tables, in file order: the atom line, its
// codewords, then the second value line and its codewords. The first read that fails ends it with
// false, and the values already stored stay in the tables.
bool read_atom(int j, int a) {
    const auto &h = t::Phase_Header[ix(j)];
    auto &at = t::Atom_Param_Table;
    t::N_t[ix(a)] = 1;
    std::string line;
    // The template takes two texts of widths 6 and 4, two integers and eight reals, in the order
    // of the twelve targets: the reals fill X to Occ and the first three moment slots.
    if (!Read_Data_Line(line, "64iiffffffff",
                        {t::Atom[ix(a)], t::Typ[ix(a)], t::Mag[ix(a)], t::Vek[ix(a)],
                         at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y),
                         at.value(a, Atom_Slot::Z), at.value(a, Atom_Slot::Biso),
                         at.value(a, Atom_Slot::Occ), at.value(a, Atom_Slot::Moment1),
                         at.value(a, Atom_Slot::Moment1 + 1), at.value(a, Atom_Slot::Moment1 + 2)}))
        return false;
    t::Atom[ix(a)] = lkrn_text::trim(t::Atom[ix(a)]);
    t::Typ[ix(a)] = lkrn_text::trim(t::Typ[ix(a)]);
    // Taken now because the codeword read below reuses line.
    Keep_Atom_Comment(a, line);
    // Without propagation vectors in the phase, whatever number the file gives is dropped, so it
    // can neither fail the range test nor mark a vector further down.
    if (h.Nvk == 0)
        t::Vek[ix(a)] = 0;
    const int vek = t::Vek[ix(a)];
    // Besides refusing a damaged line, this bounds the index used for Kvec_In_Use below.
    if (vek < 0 || vek > t::Max_Kvectors)
        return Atom_Failure(rt::write_fmt(
            "(a,a,a,i0,a,i0)", {" => Atom ", t::Atom[ix(a)], ": propagation vector number Vek = ",
                                vek, " outside 0..", t::Max_Kvectors}));
    // The codewords come in the order of slots 1 to 8, so they are read into a plain array and
    // copied over one by one.
    std::array<float, 8> c{};
    if (!Read_Data_Line(line, "ffffffff", {std::span<float>(c)}))
        return false;
    for (int s = 1; s <= 8; ++s)
        at.code(a, s) = c[ix(s)];
    // The slot list maps file columns to slots: the fourth column goes to Beta11 and the seventh
    // to Mphas, although Mphas has the lower slot number. The writer walks the same list, so a
    // change there alters both directions together.
    if (!Read_Value_Code_Lines(a, Second_Line_Slots.data(), 7, "fffffff"))
        return false;
    // Only atoms with a nonzero Mag mark a vector, and Vek = 0 counts as vector 1. With Mag = 1,
    // Vek = 0 marks entry 1 and Vek = 3 marks entry 3.
    if (t::Mag[ix(a)] != 0)
        t::Kvec_In_Use[ix(j)][static_cast<std::size_t>(vek == 0 ? 1 : vek)] = 1;
    Check_Atom_Line(a, t::Phase_Commands[ix(j)].Layer_Kind == 0, "coordidate");
    // For other values of Jbt these slots hold angles and other quantities, as the column titles
    // below show, so the moment check is left out.
    if (h.Jbt == 1)
        Check_Moments(a, Atom_Slot::Rx, Atom_Slot::Iz);
    Check_Betas(a, Atom_Slot::Beta11, Atom_Slot::Beta23);
    return true;
}

// The titles of the two value lines of an atom; the codeword lines get none.
struct Header_Pair {
    std::string first, second;
};

// Only the titles depend on the kind of phase; the numbers are written from the same slots in
// every case. The narrower conditions are tested first, so Jbt = 1 with Isy = -2 falls to the C1
// to C9 titles, Jbt = -1 with Hel = 2 to the Mr, Mi, Chi titles, and any other Jbt to the last
// pair.
Header_Pair headers(const t::Phase_Header_Type &h) {
    const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
    if (h.Jbt == 1 && h.Isy != -2)
        return {head + "   Biso    Occ      Rx      Ry      Rz",
                "!     Ix     Iy     Iz    beta11  beta22  "
                "beta33    MagPh"};
    if (h.Jbt == 1)
        return {head + "   Biso    Occ      C1      C2      C3",
                "!     C4     C5     C6      C7      C8      C9      MagPh"};
    if (h.Jbt == -1 && h.Hel != 2)
        return {head + "   Biso    Occ      Rm      Rphi  Rtheta",
                "!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh"};
    if (h.Jbt == -1)
        return {head + "   Biso    Occ      Mr       Mi     Chi",
                "!   Phi    Theta  unused  beta11  beta22  beta33    MagPh"};
    return {head + "   Biso    Occ      Mom     Phic   Phase",
            "!   Phi & Theta  of Cone-axis + unused params"};
}

} // namespace

// Atoms of all phases share one table, and offset is the row just before the first atom of phase
// j. With nat = 0 nothing is read and the result is true.
bool Read_Magnetic_Atoms(int j, int offset, int nat) {
    for (int i = 1; i <= nat; ++i)
        if (!read_atom(j, offset + i))
            return false;
    return true;
}

void Write_Magnetic_Atoms(int unit, int j) {
    const auto &h = t::Phase_Header[ix(j)];
    const Header_Pair hp = headers(h);
    lkrn_pcr_records::Write_Text(unit, hp.first);
    lkrn_pcr_records::Write_Text(unit, hp.second);
    const auto f = Write_Factors(j);
    const int offset = Atom_Offset(j);
    auto &at = t::Atom_Param_Table;
    // Coordinates, moments and angles have room for a sign and two or three
    // integer digits: a full field would run into its neighbour.
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = offset + i;
        const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
        const std::string typ = lkrn_text::fit(t::Typ[ix(a)], 4);
        // The list is filled in the exact order of the format below: 4 leading items, 5 scaled
        // values, 3 moment values, the comment if there is one, 8 codewords, then 7 values and 7
        // codewords of the second line.
        rt::OutList v{label, typ, t::Mag[ix(a)], t::Vek[ix(a)]};
        // The factors apply to X to Occ only; moments, betas and codewords go out as stored. The
        // product goes straight into the output list, so the table keeps its values.
        for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
            v.add(at.value(a, s) * f[ix(s)]);
        for (int s = 6; s <= 8; ++s)
            v.add(at.value(a, s));
        // A blank comment ends the line after the moment.
        const std::string comment(lkrn_text::trim(t::Atom_Comment[ix(a)]));
        // The comment and its ",2x,a" in the format have to appear or vanish together, or every
        // later item would meet the wrong descriptor.
        if (!comment.empty())
            v.add(comment);
        for (int s = 1; s <= 8; ++s)
            v.add(at.code(a, s));
        for (int s : Second_Line_Slots)
            v.add(at.value(a, s));
        for (int s : Second_Line_Slots)
            v.add(at.code(a, s));
        // Each "/" starts a new record, so one call writes the four lines that read_atom expects.
        // The tr18 equals the width before X in the first record (6 + 1 + 4 + 3 + 1 + 2 + 1),
        // which puts each codeword under its value.
        lkrn_pcr_records::Write_Record(unit,
                                       std::string("(a,1x,a,i3,1x,i2,1x,5f10.5,3f9.3") +
                                           (comment.empty() ? "" : ",2x,a") +
                                           "/tr18,5f10.2,3f9.2/tr2,6f9.3,f10.5/tr2,6f9.2,f10.2)",
                                       v);
    }
}

} // namespace lkrn_pcr_atoms
