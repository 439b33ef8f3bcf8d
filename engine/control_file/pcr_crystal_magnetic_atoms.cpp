// Atom lines of the crystal+magnetic and form-factor phases: per atom its
// line and codewords, then by N_type a moment pair, a beta pair and the
// form-factor lines of its Typ, with the multipolar record (exponents and
// local frame) or the spherical-harmonic shape. Records are numbered in file
// order over all phases; the writer numbers them again in the same order.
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
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_atoms {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
using lkrn_model_slots::Atom_Slot;
using lkrn_pcr_lines::Read_Data_Line;

// The types that own a record in Multipole_Atom_Table. Reader and writer both decide by this test,
// so the numbering of the records stays in step only while the two share it. SASH is left out
// because it carries a shape instead of exponents and a frame.
bool is_multipolar(const std::string &typ) {
    return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

// The frame line: an angle and an axis, or two integers and four labels
// kept as text for the form-factor code.
bool read_frame(t::Multipole_Atom_Type &r) {
    std::string line;
    // The form with four reals is tried first, since nothing earlier in the file says which form
    // the line has. Only a line that fails this format is tried as two integers and four labels.
    if (Read_Data_Line(line, "ffff", {r.angle, r.axis[0], r.axis[1], r.axis[2]})) {
        // Checked below.
    } else {
        // The failed first attempt leaves its result in this shared state. A negative code ends
        // the read; any other is cleared together with its message, so that it is not reported for
        // a line which the second form accepts.
        auto &st = su::FindFMT_State;
        if (st.error_code < 0)
            return false;
        st.error_code = 0;
        st.message_lines.line_count = 0;
        // The same line again, counted once.
        su::inc_linenum(-1);
        std::string fmt;
        su::FindFMT(0, line, "ii6666", fmt);
        if (st.error_code != 0)
            return false;
        // These values serve only to prove that the line reads as integers and labels. They are
        // dropped afterwards, and the text itself is what the record keeps.
        int ia = 0, ip = 0;
        std::array<std::string, 4> names;
        if (rt::read_fmt(line, fmt, {ia, ip, names[0], names[1], names[2], names[3]}) != 0) {
            lkrn_pcr_lines::Set_Pcr_Failure(
                " => Unreadable field in the line: \"" +
                    std::string(lkrn_text::trim_right(line)).substr(0, 110) + "\"",
                st.line_number);
            return false;
        }
        // The flag -1 marks the label form: write_frame then puts frame_line back as it stands and
        // ignores angle and axis. The text is trimmed and cut at 80 characters.
        r.frame_flag = -1;
        r.frame_line = std::string(lkrn_text::trim(line)).substr(0, 80);
    }
    // An axis of practically zero length gives no direction, so z takes its place: 0 0 0 becomes 0
    // 0 1. The label form passes through here as well.
    if (std::abs(r.axis[0]) + std::abs(r.axis[1]) + std::abs(r.axis[2]) <= 1.0e-7f)
        r.axis = {0.0f, 0.0f, 1.0f};
    return true;
}

// Appends one record for atom a and stores its number, counted from 1, in Spc, replacing what the
// atom line gave there. The limit is tested before the append, so the table never grows past
// Max_Multipole_Atoms through this function.
bool read_multipole_block(int a) {
    auto &tab = t::Multipole_Atom_Table;
    if (tab.count >= t::Max_Multipole_Atoms)
        return Atom_Failure(
            rt::write_fmt("(a,a,a,i0,a)", {" => Atom ", t::Atom[ix(a)], ": more than ",
                                           t::Max_Multipole_Atoms, " multipolar atoms"}));
    tab.records.emplace_back();
    tab.count = static_cast<int>(tab.records.size());
    t::Spc[ix(a)] = tab.count;
    // A reference into the vector: it holds only until the next record is appended, so nothing
    // below may add one.
    auto &r = tab.records.back();
    std::string line;
    // Six integers are named in the format for every type, though the writer puts out 2 for DIPO,
    // QUAD and HXAP and 3 for DISP.
    if (!Read_Data_Line(line, "iiiiii", {std::span<int>(r.exponents)}))
        return false;
    return read_frame(r);
}

// Reads the value and code pairs first, then what the type adds: a shape for SASH, exponents and
// frame for a multipolar type, nothing for the rest. Typ must already be trimmed, as it is
// compared whole.
bool read_form_factor_block(int a) {
    const std::string &typ = t::Typ[ix(a)];
    // Each pair covers seven slots from 19 on: i = 1 gives 19..25, i = 2 gives 26..32 and i = 5
    // gives 47..53. A type not named here has two pairs. The count must agree with the pairs
    // written in write_form_factor_block, or the lines after them are read as the wrong records.
    const int pairs = typ == "MULT" ? 5 : typ == "HXAP" ? 3 : 2;
    for (int i = 1; i <= pairs; ++i)
        if (!Read_Slot_Pair(a, 12 + 7 * i, 18 + 7 * i, "fffffff"))
            return false;
    if (typ == "SASH")
        return Read_Shape(a);
    if (is_multipolar(typ))
        return read_multipole_block(a);
    return true;
}

// Reads all lines of one atom in their fixed order. N_type decides what follows the codewords: 1 a
// moment pair, 2 a beta pair, 3 both in that order, 4 and -5 the form-factor block, 5 that block
// and then betas. Any other value adds nothing. Write_Crystal_Magnetic_Atoms follows the same
// order.
bool read_atom(int j, int a) {
    const auto &h = t::Phase_Header[ix(j)];
    auto &at = t::Atom_Param_Table;
    std::string line;
    if (!Read_Data_Line(line, "64iifffffii",
                        {t::Atom[ix(a)], t::Typ[ix(a)], t::Mag[ix(a)], t::Vek[ix(a)],
                         at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y),
                         at.value(a, Atom_Slot::Z), at.value(a, Atom_Slot::Biso),
                         at.value(a, Atom_Slot::Occ), t::N_t[ix(a)], t::Spc[ix(a)]}))
        return false;
    t::Atom[ix(a)] = lkrn_text::trim(t::Atom[ix(a)]);
    t::Typ[ix(a)] = lkrn_text::trim(t::Typ[ix(a)]);
    // Done before the range test below, so in a phase without propagation vectors a leftover
    // number such as 7 becomes 0 and does not stop the read.
    if (h.Nvk == 0)
        t::Vek[ix(a)] = 0;
    Keep_Atom_Comment(a, line);
    const int vek = t::Vek[ix(a)];
    // The bound is the size limit Max_Kvectors, not the phase's own Nvk. The number serves as an
    // index into Kvec_In_Use further down, so it must be checked before that.
    if (vek < 0 || vek > t::Max_Kvectors)
        return Atom_Failure(rt::write_fmt(
            "(a,a,a,i0,a,i0)", {" => Atom ", t::Atom[ix(a)], ": propagation vector number Vek = ",
                                vek, " outside 0..", t::Max_Kvectors}));
    // Coordinates in Angstrom of a layered phase are tested as well.
    Check_Atom_Line(a, true, "coordinate");
    // The codewords go through a buffer of exactly five, which relies on X to Occ being five
    // consecutive slots that ix maps to 0..4.
    std::array<float, 5> c{};
    if (!Read_Data_Line(line, "fffff", {std::span<float>(c)}))
        return false;
    for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
        at.code(a, s) = c[ix(s)];
    const int nt = t::N_t[ix(a)];
    if (nt == 1 || nt == 3) {
        if (!Read_Slot_Pair(a, 6, 12, "fffffff"))
            return false;
        // The moments are checked only after their pair is read, and only for phases with Jbt 10;
        // other phases keep the values unchecked here.
        if (h.Jbt == 10)
            Check_Moments(a, Atom_Slot::Rx, Atom_Slot::Iz);
    }
    if ((nt == 2 || nt == 3) && !Read_Betas(a))
        return false;
    if (nt == 4 || nt == 5 || nt == -5) {
        if (!read_form_factor_block(a))
            return false;
        if (nt == 5 && !Read_Betas(a))
            return false;
    }
    // Only an atom with a nonzero Mag marks a vector as used. Vek 0 counts as the first one: Vek 0
    // and Vek 1 both set entry 1, Vek 2 sets entry 2.
    if (t::Mag[ix(a)] != 0)
        t::Kvec_In_Use[ix(j)][static_cast<std::size_t>(vek == 0 ? 1 : vek)] = 1;
    return true;
}

// One headed pair of the form-factor block: slots from..to, the mark after
// the values of the first pair.
void ff_pair(int unit, int a, const char *header, int from, int to, const char *mark = nullptr) {
    // Without a header the pair follows the previous one directly, as the second pair of DIPO
    // does.
    if (header)
        lkrn_pcr_records::Write_Record(unit, "(a)", {header});
    Write_Value_Code_Pair(unit, a, from, to, mark, 0);
}

// Writes the first n exponents, three columns each: 4, 4, 6 gives "  4  4  6". n must not exceed
// the size of exponents.
void write_exponents(int unit, const t::Multipole_Atom_Type &r, int n) {
    rt::OutList v;
    for (int k = 0; k < n; ++k)
        v.add(r.exponents[static_cast<std::size_t>(k)]);
    lkrn_pcr_records::Write_Record(unit, "(6i3)", v);
}

void write_frame(int unit, const t::Multipole_Atom_Type &r) {
    // The flag set by read_frame selects the form, so a frame goes back in the form it was read
    // in.
    if (r.frame_flag == -1) {
        lkrn_pcr_records::Write_Record(
            unit, "(a)",
            {"! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local "
             "Cartesian frame"});
        lkrn_pcr_records::Write_Record(unit, "(a)",
                                       {std::string(lkrn_text::trim_right(r.frame_line))});
        return;
    }
    lkrn_pcr_records::Write_Record(
        unit, "(a)", {"! Angle and axis of rotation matrix to local orthogonal frame"});
    // An angle of -180 needs nine columns.
    lkrn_pcr_records::Write_Record(unit, "(f9.4,2x,3f8.4)",
                                   {r.angle, r.axis[0], r.axis[1], r.axis[2]});
}

void write_form_factor_block(int unit, int a) {
    const std::string &typ = t::Typ[ix(a)];
    const t::Multipole_Atom_Type *r = nullptr;
    if (is_multipolar(typ)) {
        // The counter must be drawn once for each multipolar atom, in file order, because it pairs
        // atoms with records by position and not by Spc. A missed or extra call would give every
        // later multipolar atom another atom's exponents and frame.
        const int n = Next_Multipole_Record();
        const auto &recs = t::Multipole_Atom_Table.records;
        if (n >= 1 && n <= static_cast<int>(recs.size()))
            r = &recs[ix(n)];
    }
    // Stands in when the number has no record. The exponent and frame lines are then still written
    // with default values, so the block keeps the number of lines the reader expects.
    static const t::Multipole_Atom_Type none{};
    const t::Multipole_Atom_Type &rec = r ? *r : none;
    // The slot ranges start where the reader's sevens start, but a last pair may be shorter: MULT
    // ends with 47..50 where the reader takes 47..53, and HXAP with slot 33 alone.
    if (typ == "MULT") {
        ff_pair(unit, a,
                "!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ", 19, 25,
                " <-Multipole");
        ff_pair(unit, a, "!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ",
                26, 32);
        ff_pair(unit, a, "!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ",
                33, 39);
        ff_pair(unit, a, "!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ",
                40, 46);
        ff_pair(unit, a, "!   A(42+)    A(43+)    A(44+)    Zed(4)", 47, 50);
        lkrn_pcr_records::Write_Record(unit, "(a)",
                                       {"! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):"});
        write_exponents(unit, rec, 6);
    } else if (typ == "DIPO") {
        ff_pair(unit, a, "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff",
                19, 25, " <- p-orbital");
        ff_pair(unit, a, nullptr, 26, 32);
        lkrn_pcr_records::Write_Record(unit, "(a)", {"! Exponent(n) & Radial Model :"});
        write_exponents(unit, rec, 2);
    } else if (typ == "QUAD") {
        ff_pair(unit, a, "!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)",
                19, 25, " <- d-orbital");
        ff_pair(unit, a, "! Phi(21-)    A(20+)  Phi(20+)      Zeff", 26, 29);
        lkrn_pcr_records::Write_Record(unit, "(a)", {"! Exponent(n) & Radial Model :"});
        write_exponents(unit, rec, 2);
    } else if (typ == "HXAP") {
        ff_pair(unit, a, "!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)",
                19, 25, " <- f-orbital");
        ff_pair(unit, a, "! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)",
                26, 32);
        ff_pair(unit, a, "!     Zeff", 33, 33);
        lkrn_pcr_records::Write_Record(unit, "(a)", {"! Exponent(n) & Radial Model :"});
        write_exponents(unit, rec, 2);
    } else if (typ == "DISP") {
        ff_pair(unit, a, "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ",
                19, 25, " <- sp-hybrid orbital");
        ff_pair(unit, a, "! Phi(00+)   Zeff(p)   Zeff(s)", 26, 28);
        lkrn_pcr_records::Write_Record(unit, "(a)", {"! Exponents(np, ns) & Radial Model :"});
        write_exponents(unit, rec, 3);
    } else {
        Write_Form_Factor_Pairs(unit, a);
    }
    // The frame comes after the exponents and the shape after the pairs, the order in which
    // read_form_factor_block takes them.
    if (is_multipolar(typ))
        write_frame(unit, rec);
    else if (typ == "SASH")
        Write_Shape(unit, a);
}

} // namespace

// Atoms of the phase occupy offset + 1 to offset + nat in the shared tables. The first failing
// atom ends the read, and the atoms before it stay stored.
bool Read_Crystal_Magnetic_Atoms(int j, int offset, int nat) {
    for (int i = 1; i <= nat; ++i)
        if (!read_atom(j, offset + i))
            return false;
    return true;
}

void Write_Crystal_Magnetic_Atoms(int unit, int j) {
    const auto &h = t::Phase_Header[ix(j)];
    lkrn_pcr_records::Write_Text(
        unit, "!Atom   Typ    Mag Vek      X         Y    "
              "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
    // The narrower test on Hel has to come first, since the next branch accepts every phase with
    // Jbt -10. The choice changes only the column names; the moment slots written below are the
    // same 6..12.
    if (h.Jbt == -10 && h.Hel == 2)
        lkrn_pcr_records::Write_Text(unit, "!       Mr       Mi        Chi        Phi   "
                                           "   Theta   unused      MagPh  / Line below:Codes");
    else if (h.Jbt == -10)
        lkrn_pcr_records::Write_Text(unit, "!       Rm      Rphi   Rtheta        Im   "
                                           "    Rphi     Rtheta      MagPh  / Line below:Codes");
    else if (h.Isy == -2)
        lkrn_pcr_records::Write_Text(unit, "!       C1       C2        C3        C4   "
                                           "     C5        C6      MagPh  / Line below:Codes");
    else
        lkrn_pcr_records::Write_Text(unit, "!       Rx       Ry        Rz        Ix   "
                                           "     Iy        Iz      MagPh  / Line below:Codes");
    lkrn_pcr_records::Write_Text(unit, "!      beta11   beta22   beta33   beta12"
                                       "   beta13   beta23  / Line below:Codes");
    const int offset = Atom_Offset(j);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = offset + i;
        Write_Atom_Record(unit, j, a, t::Spc[ix(a)]);
        const int nt = t::N_t[ix(a)];
        if (nt == 1 || nt == 3)
            Write_Value_Code_Pair(unit, a, 6, 12, " <-MagPar", 2);
        if (nt == 2 || nt == 3)
            Write_Beta_Pair(unit, a, 2);
        if (nt == 4 || nt == 5 || nt == -5) {
            write_form_factor_block(unit, a);
            // Only 5 has betas after the block; 4 and -5 end with it. They get a heading of their
            // own here, since the form-factor lines separate them from the headings at the top.
            if (nt == 5) {
                lkrn_pcr_records::Write_Record(
                    unit, "(a)",
                    {"! Anisotropic displacement parameters (bet11, bet22, bet33, "
                     "bet12, bet13, bet23)"});
                Write_Beta_Pair(unit, a, 0);
            }
        }
    }
}

} // namespace lkrn_pcr_atoms
