/*
 * Moves the atoms of one phase between the control file and the shared atom tables, where the
 * atoms of all phases stand one after another and Atom_Offset finds the start of a phase.
 * Read_Pcr_Atoms and Write_Pcr_Atoms both branch on the absolute Jbt: 0, 2 and 6 are handled here,
 * the rest goes to the branch of its kind. Reading stops at the first failing line and hands back
 * no result, so the failure state is what tells the caller. Writing must begin with phase 1 and
 * keep the order of reading, because shape and multipolar records are matched to atoms by
 * counting.
 */
#include "engine/control_file/pcr_atoms.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/control_file/pcr_atom_kinds.h"
#include "engine/control_file/pcr_atom_lines.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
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

// The writer's record counters: the n-th shape or multipolar atom written
// takes record n, as it did when the file was read.
int shapes_written = 0;
int multipoles_written = 0;

} // namespace

void Atom_Warning(std::string_view prefix, int a, std::string_view suffix) {
    lkrn_front_end::Write_Message(lkrn_text::fit(
        std::string(prefix) + lkrn_text::fit(t::Atom[ix(a)], 6) + std::string(suffix), 80));
}

// The result is false in every case, so that a reader can record the failure and leave in one
// return statement.
bool Atom_Failure(const std::string &text) {
    lkrn_pcr_lines::Set_Pcr_Failure(text, 0);
    return false;
}

// The kept text starts with the "#" itself and holds at most 80 characters. With the line "Fe#1 FE
// 0 0 0 #site" the search begins behind "FE", so "#site" is kept and the "#" of the label is
// passed over. A line without a later "#" leaves the table entry as it was.
void Keep_Atom_Comment(int a, const std::string &line) {
    // Past the label and the type, which may hold a "#" of their own: a comment taken from
    // there would grow by the line at each save.
    std::size_t from = 0;
    // Each turn steps over blanks to the start of a word and then to the blank that ends it; a
    // line that ends within these two words has no comment to keep.
    for (int word = 0; word < 2; ++word) {
        from = line.find_first_not_of(' ', from);
        if (from == std::string::npos)
            return;
        from = line.find(' ', from);
        if (from == std::string::npos)
            return;
    }
    if (const auto hash = line.find('#', from); hash != std::string::npos)
        t::Atom_Comment[ix(a)] = lkrn_text::trim_right(line.substr(hash, 80));
}

void Check_Atom_Line(int a, bool check_coordinates, std::string_view word) {
    auto &at = t::Atom_Param_Table;
    const std::string prefix = " Warning!!, Fractional " + std::string(word) + " of atom ";
    if (check_coordinates)
        for (int s = Atom_Slot::X; s <= Atom_Slot::Z; ++s)
            if (std::abs(at.value(a, s)) > 1.2f)
                Atom_Warning(prefix, a, " exceeds 1.2!");
    if (at.value(a, Atom_Slot::Biso) < -1.0f)
        Atom_Warning(" Warning!!, Isotropic temperature factor of atom ", a,
                     " is strongly negative !");
    if (at.value(a, Atom_Slot::Occ) < 0.0f)
        Atom_Warning(" Warning!!, Occupation factor of atom ", a, " is negative !");
}

// Each slot over the limit gives its own message, so an atom with three large components is named
// three times.
void Check_Moments(int a, int from, int to) {
    for (int s = from; s <= to; ++s)
        if (std::abs(t::Atom_Param_Table.value(a, s)) > 14.0f)
            Atom_Warning(" Warning!!, Some magnetic moment component of atom ", a,
                         " exceeds 14 muB!");
}

void Check_Betas(int a, int from, int to) {
    for (int s = from; s <= to; ++s)
        if (std::abs(t::Atom_Param_Table.value(a, s)) > 0.5f)
            Atom_Warning(" Warning!!, Some anisotropic Beta of atom ", a, " exceeds 0.5!");
}

// n may be at most 14, the size of the buffer. The values reach the table before the codeword line
// is read, so a failure on that second line leaves the new values beside the old codewords.
bool Read_Value_Code_Lines(int a, const int *slots, int n, std::string_view templ) {
    std::string line;
    auto &at = t::Atom_Param_Table;
    std::array<float, 14> v{};
    const auto m = static_cast<std::size_t>(n);
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), m)}))
        return false;
    for (std::size_t k = 0; k < m; ++k)
        at.value(a, slots[k]) = v[k];
    // Clears the values just read, so that a field missing from the codeword line cannot take one
    // of them as its codeword.
    v.fill(0.0f);
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), m)}))
        return false;
    for (std::size_t k = 0; k < m; ++k)
        at.code(a, slots[k]) = v[k];
    return true;
}

// Slots 19 to 25 become the list 19, 20, ... 25 with n = 7. A range may hold at most 14 slots.
bool Read_Slot_Pair(int a, int from, int to, std::string_view templ) {
    std::array<int, 14> slots{};
    for (int s = from; s <= to; ++s)
        slots[ix(s - from + 1)] = s;
    return Read_Value_Code_Lines(a, slots.data(), to - from + 1, templ);
}

bool Read_Betas(int a) {
    std::string line;
    auto &at = t::Atom_Param_Table;
    std::array<float, 6> v{};
    if (!Read_Data_Line(line, "ffffff", {std::span<float>(v)}))
        return false;
    for (int k = 0; k < 6; ++k)
        at.value(a, Atom_Slot::Beta11 + k) = v[static_cast<std::size_t>(k)];
    Check_Betas(a, Atom_Slot::Beta11, Atom_Slot::Beta23);
    v.fill(0.0f);
    if (!Read_Data_Line(line, "ffffff", {std::span<float>(v)}))
        return false;
    for (int k = 0; k < 6; ++k)
        at.code(a, Atom_Slot::Beta11 + k) = v[static_cast<std::size_t>(k)];
    return true;
}

// The record is appended before its line is read, and its number is the new table size: the third
// shape gets number 3, stored in the atom's Spc. A later failure leaves the record in the table.
bool Read_Shape(int a) {
    if (t::Sash_Count >= t::Max_Atoms)
        return Atom_Failure(" => Too many spherical-harmonic shapes (SASH atoms)");
    t::Sash_Shape_Table.emplace_back();
    t::Sash_Count = static_cast<int>(t::Sash_Shape_Table.size());
    t::Spc[ix(a)] = t::Sash_Count;
    auto &r = t::Sash_Shape_Table.back();
    std::string line;
    auto &f = r.frame;
    if (!Read_Data_Line(line, "4ifffffffff",
                        {r.kind, r.nterms, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]}))
        return false;
    float sum = 0.0f;
    for (float x : f)
        sum += std::abs(x);
    // The cast drops the fraction, so a frame whose absolute values add up to less than 1, as one
    // left out or all zero does, becomes the identity matrix.
    if (static_cast<int>(sum) == 0)
        f = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (auto &tr : r.indices)
        tr.fill(0);
    // Stored in lower case because the comparisons here and in Write_Shape know only that form;
    // "YLMP" is accepted too.
    r.kind = su::l_case(lkrn_text::trim(r.kind));
    if (r.kind != "ylmp" && r.kind != "klj")
        return Atom_Failure(" Error in the type of SASH! allowed types: ylmp or klj ! ");
    // Twelve terms of three indices fill the 36 places read below, so a larger count would run
    // past the buffer.
    if (r.nterms < 0 || r.nterms > 12)
        return Atom_Failure(rt::write_fmt(
            "(a,a,a,i0,a)", {" => Atom ", t::Atom[ix(a)],
                             ": the SASH shape has nterms = ", r.nterms, ", outside 0..12"}));
    // A shape without terms has no index line (an empty one would be skipped
    // as blank and the next line taken for it).
    if (r.nterms == 0)
        return true;
    std::array<int, 36> v{};
    if (!Read_Data_Line(line, std::string(36, 'i'), {std::span<int>(v)}))
        return false;
    // The indices stand on one line, term after term. For "ylmp" the second term (k = 1) takes
    // v[3] to v[5], for "klj" v[2] and v[3]. Terms past nterms keep the zeros set above.
    const int per = r.kind == "ylmp" ? 3 : 2;
    for (int k = 0; k < r.nterms; ++k)
        for (int m = 0; m < per; ++m)
            r.indices[static_cast<std::size_t>(k)][static_cast<std::size_t>(m)] =
                v[static_cast<std::size_t>(per * k + m)];
    return true;
}

// The order is fixed: two form-factor pairs, then the shape, then the betas.
// Write_Form_Factor_Lines writes the same order, so a change here needs one there. N_t 5 ends with
// betas, while 4, -4 and -5 do not.
bool Read_Extra_Lines(int a) {
    const int nt = t::N_t[ix(a)];
    if (nt == 2)
        return Read_Betas(a);
    if (nt != 4 && nt != -4 && nt != 5 && nt != -5)
        return true;
    if (!Read_Slot_Pair(a, 19, 25, "fffffff") || !Read_Slot_Pair(a, 26, 32, "fffffff"))
        return false;
    if (t::Typ[ix(a)] == "SASH" && !Read_Shape(a))
        return false;
    return nt != 5 || Read_Betas(a);
}

std::array<float, 5> Write_Factors(int j) {
    std::array<float, 5> f{1, 1, 1, 1, 1};
    const int layer = t::Phase_Commands[ix(j)].Layer_Kind;
    if (layer >= 1 && layer <= 3)
        f[ix(layer)] = t::Phase_Cell[ix(j)][0][ix(layer)];
    return f;
}

// Without this, a second save would go on counting where the first one ended, and Write_Shape
// would find no record left.
void Restart_Record_Counters() {
    shapes_written = 0;
    multipoles_written = 0;
}

int Next_Multipole_Record() {
    return ++multipoles_written;
}

// The record comes from the running counter, not from the atom's Spc. Once the table is used up
// nothing is written.
void Write_Shape(int unit, int a) {
    (void)a;
    if (shapes_written >= static_cast<int>(t::Sash_Shape_Table.size()))
        return;
    const auto &r = t::Sash_Shape_Table[static_cast<std::size_t>(shapes_written++)];
    rt::OutList v{r.kind, r.nterms};
    for (float f : r.frame)
        v.add(f);
    lkrn_pcr_records::Write_Record(unit, "(a,i3,9f8.4)", v);
    // A shape without terms gets no index line, since Read_Shape does not look for one.
    if (r.nterms <= 0)
        return;
    const int per = r.kind == "ylmp" ? 3 : r.kind == "klj" ? 2 : 0;
    rt::OutList idx;
    for (int k = 0; k < r.nterms; ++k)
        for (int m = 0; m < per; ++m)
            idx.add(r.indices[static_cast<std::size_t>(k)][static_cast<std::size_t>(m)]);
    // Twelve groups, the largest number of terms, fit on a single line; Read_Shape reads all
    // indices from one line.
    if (per == 3)
        lkrn_pcr_records::Write_Record(unit, "(12(1x,3i3))", idx);
    else if (per == 2)
        lkrn_pcr_records::Write_Record(unit, "(12(2x,2i3))", idx);
}

namespace {

// Values and codewords go out in one call, the "/" starting the second line. The mark is an item
// between them, so the format must hold its "a" exactly when marked is set.
void write_betas(int unit, int a, bool marked) {
    auto &at = t::Atom_Param_Table;
    rt::OutList v;
    for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
        v.add(at.value(a, s));
    if (marked)
        v.add(" <- Betas 11,22,33,12,13,21");
    for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
        v.add(at.code(a, s));
    lkrn_pcr_records::Write_Record(
        unit, marked ? "(4x,5f9.5,f10.5,a,/,4x,5f9.2,f10.2)" : "(4x,5f9.5,f10.5,/,4x,5f9.2,f10.2)",
        v);
}

} // namespace

void Write_Form_Factor_Lines(int unit, int a) {
    const int nt = t::N_t[ix(a)];
    if (std::abs(nt) != 4 && std::abs(nt) != 5)
        return;
    auto &at = t::Atom_Param_Table;
    lkrn_pcr_records::Write_Text(unit, "! Form-factor refinable parameters");
    for (int from : {19, 26}) {
        rt::OutList v;
        for (int s = from; s < from + 7; ++s)
            v.add(at.value(a, s));
        for (int s = from; s < from + 7; ++s)
            v.add(at.code(a, s));
        lkrn_pcr_records::Write_Record(unit, "(7f10.4,/,7f10.2)", v);
    }
    if (t::Typ[ix(a)] == "SASH")
        Write_Shape(unit, a);
    if (nt == 5)
        write_betas(unit, a, true);
}

namespace {

// The first line gives the label, type, values and flags, the second the five codewords; the lines
// that N_t asks for follow.
bool read_nuclear_atom(int j, int a) {
    std::string line;
    auto &at = t::Atom_Param_Table;
    if (!Read_Data_Line(line, "64fffffiiii",
                        {t::Atom[ix(a)], t::Typ[ix(a)], at.value(a, Atom_Slot::X),
                         at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z),
                         at.value(a, Atom_Slot::Biso), at.value(a, Atom_Slot::Occ), t::In[ix(a)],
                         t::Fin[ix(a)], t::N_t[ix(a)], t::Spc[ix(a)]}))
        return false;
    t::Atom[ix(a)] = lkrn_text::trim(t::Atom[ix(a)]);
    t::Typ[ix(a)] = lkrn_text::trim(t::Typ[ix(a)]);
    // Must come before the next read, which puts the codeword line into the same string.
    Keep_Atom_Comment(a, line);
    Check_Atom_Line(a, t::Phase_Commands[ix(j)].Layer_Kind == 0, "coordidate");
    std::array<float, 5> c{};
    if (!Read_Data_Line(line, "fffff", {std::span<float>(c)}))
        return false;
    for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
        at.code(a, s) = c[ix(s)];
    if (!Read_Extra_Lines(a))
        return false;
    // For Jbt 2 and -2 every codeword becomes 0, whatever the file held. This stands after the
    // extra lines because those bring codewords of their own.
    if (std::abs(t::Phase_Header[ix(j)].Jbt) == 2)
        for (int s = 1; s <= t::Atom_Slots; ++s)
            at.code(a, s) = 0.0f;
    return true;
}

// The identity with a zero origin is set for each phase, so the table also holds a usable matrix
// when Jdi asks for no lines. With Jdi 2 or -2 three lines follow, each a matrix row and an origin
// component.
bool read_cell_transformation(int j) {
    auto &m = t::Cell_Transformation[ix(j)];
    m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    if (std::abs(t::Phase_Header[ix(j)].Jdi) != 2)
        return true;
    std::string line;
    for (auto &row : m)
        if (!Read_Data_Line(line, "ffff", {std::span<float>(row)}))
            return false;
    return true;
}

bool is_sign(char c) {
    return c == '+' || c == '-';
}

} // namespace

// With 3, 5 and 2 atoms in the phases, phase 3 has offset 8 and its atoms are entries 9 and 10.
// The Nat of every earlier phase must already be set.
int Atom_Offset(int j) {
    int offset = 0;
    for (int q = 1; q < j; ++q)
        offset += t::Phase_Header[ix(q)].Nat;
    return offset;
}

// "#CONN FE+3 O-2 0 2.5" becomes "#CONN Fe   O   0 2.5": the case of the symbols is set and a sign
// with the character after it is blanked, so the columns behind do not move. The word is found in
// any case and is itself left unchanged.
void Normalise_Conn_Symbols(std::string &comment) {
    const auto k = su::u_case(comment).find("CONN");
    if (k == std::string::npos)
        return;
    const std::size_t last = lkrn_text::len_trim(comment);
    if (last <= k + 4)
        return;
    // Scanned within the 80 columns of the comment.
    if (comment.size() < 80)
        comment.resize(80, ' ');
    // Gives a blank past the end, so a letter in the last column counts as a one-letter symbol and
    // comment[c + 1] is not touched.
    const auto col = [&](std::size_t c) { return c < comment.size() ? comment[c] : ' '; };
    const auto up = [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    const auto low = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    int symbols = 0;
    for (std::size_t c = k + 4; c < last && c < 80 && symbols < 2;) {
        if (comment[c] == ' ') {
            ++c;
            continue;
        }
        ++symbols;
        comment[c] = up(comment[c]);
        if (col(c + 1) == ' ') {
            c += 1;
        } else if (is_sign(col(c + 1))) {
            for (std::size_t b = c + 1; b <= c + 2 && b < comment.size(); ++b)
                comment[b] = ' ';
            c += 3;
        } else {
            comment[c + 1] = low(comment[c + 1]);
            if (is_sign(col(c + 2))) {
                for (std::size_t b = c + 2; b <= c + 3 && b < comment.size(); ++b)
                    comment[b] = ' ';
                // Passes two letters, the sign, its digit and the blank behind: from "FE+3 O" the
                // scan goes on at "O".
                c += 5;
            } else {
                c += 2;
            }
        }
    }
    comment = lkrn_text::trim_right(comment);
}

// Kind 6 is read like a nuclear phase, with the mode block after its last atom. An absolute Jbt
// not listed, such as 1, goes to the magnetic reader.
void Read_Pcr_Atoms(int j, int nat) {
    const int offset = Atom_Offset(j);
    const int kind = std::abs(t::Phase_Header[ix(j)].Jbt);
    bool done = false;
    switch (kind) {
    case 0:
    case 2:
    case 6:
        done = true;
        for (int i = 1; i <= nat && done; ++i)
            done = read_nuclear_atom(j, offset + i);
        if (done && kind == 6)
            done = Read_Mode_Block(j);
        break;
    case 4:
        done = Read_Rigid_Atoms(j, offset, nat);
        break;
    case 10:
        done = Read_Crystal_Magnetic_Atoms(j, offset, nat);
        break;
    case 15:
        done = Read_Modulated_Atoms(j, offset, nat);
        break;
    default:
        done = Read_Magnetic_Atoms(j, offset, nat);
        break;
    }
    // After a failure the transformation lines are not read and the comments stay as they were
    // kept.
    if (!done || !read_cell_transformation(j))
        return;
    for (int i = 1; i <= nat; ++i)
        Normalise_Conn_Symbols(t::Atom_Comment[ix(offset + i)]);
}

// Phase 1 restarts the record counters, so the phases must follow in ascending order. The kinds 0,
// 2 and 6 go on below the switch; the others return from it.
void Write_Pcr_Atoms(int unit, int j) {
    if (j == 1)
        Restart_Record_Counters();
    switch (std::abs(t::Phase_Header[ix(j)].Jbt)) {
    case 0:
    case 2:
    case 6:
        break;
    case 4:
        Write_Rigid_Atoms(unit, j);
        return;
    case 10:
        Write_Crystal_Magnetic_Atoms(unit, j);
        return;
    case 15:
        Write_Modulated_Atoms(unit, j);
        return;
    default:
        Write_Magnetic_Atoms(unit, j);
        return;
    }
    lkrn_pcr_records::Write_Text(
        unit, "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc "
              "/Codes");
    if (t::Extra_Lines_Mark[ix(j)] != 0)
        lkrn_pcr_records::Write_Text(
            unit, "!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
    const int offset = Atom_Offset(j);
    const int layer = t::Phase_Commands[ix(j)].Layer_Kind;
    auto &at = t::Atom_Param_Table;
    for (int i = 1; i <= t::Phase_Header[ix(j)].Nat; ++i) {
        const int a = offset + i;
        std::array<float, 3> xyz{at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y),
                                 at.value(a, Atom_Slot::Z)};
        // The layer coordinate is multiplied by its cell length, as Write_Factors does for the
        // other kinds, but on a copy: the table keeps the unscaled number.
        if (layer >= 1 && layer <= 3)
            xyz[static_cast<std::size_t>(layer - 1)] *=
                t::Phase_Cell[ix(j)][0][static_cast<std::size_t>(layer - 1)];
        // The 13 blanks after the "/" equal the width of label, type and gaps (6+1+4+2), so the
        // codewords stand under their values.
        lkrn_pcr_records::Write_Record(
            unit, "(a,1x,a,2x,4f9.5,f10.5,3i4,i5,2x,a/13x,4f9.2,f10.2)",
            {lkrn_text::fit(t::Atom[ix(a)], 6), lkrn_text::fit(t::Typ[ix(a)], 4), xyz[0], xyz[1],
             xyz[2], at.value(a, Atom_Slot::Biso), at.value(a, Atom_Slot::Occ), t::In[ix(a)],
             t::Fin[ix(a)], t::N_t[ix(a)], t::Spc[ix(a)],
             std::string(lkrn_text::trim(t::Atom_Comment[ix(a)])), at.code(a, Atom_Slot::X),
             at.code(a, Atom_Slot::Y), at.code(a, Atom_Slot::Z), at.code(a, Atom_Slot::Biso),
             at.code(a, Atom_Slot::Occ)});
        const int nt = t::N_t[ix(a)];
        // Betas go with N_t 2 and 5 only, as the reader reads them.
        if (nt == 2)
            write_betas(unit, a, false);
        else
            Write_Form_Factor_Lines(unit, a);
    }
    if (std::abs(t::Phase_Header[ix(j)].Jbt) == 6)
        Write_Mode_Block(unit, j);
}

// Only the comment line depends on the sign of Jdi; the matrix is written as stored. This must
// directly follow the atoms of the phase, where Read_Pcr_Atoms expects the three lines.
void Write_Pcr_Cell_Transformation(int unit, int j) {
    const int jdi = t::Phase_Header[ix(j)].Jdi;
    if (std::abs(jdi) != 2)
        return;
    lkrn_pcr_records::Write_Text(unit, "! Multiple Cell Transformation (origin in old cell)");
    lkrn_pcr_records::Write_Text(
        unit, jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                       : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
    // Six decimals: a third must come back as a third, not as 0.3.
    for (const auto &row : t::Cell_Transformation[ix(j)])
        lkrn_pcr_records::Write_Record(unit, "(3f10.6,f12.6)", {row[0], row[1], row[2], row[3]});
}

} // namespace lkrn_pcr_atoms
