// The moment part of an operator is formed from its integer rotation: the
// text rule of the operator symbol (strike signs, digits and slashes) loses
// terms such as the v of -x+y and leaves a sign behind a translation.
#include "engine/global_opt/current_structure.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/export/studio_file.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_state.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_global_searches {
namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;

// Turns a number counted from 1 into an index from 0. A 0 would wrap to a huge index, so n has to
// be at least 1.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// The slot just before the first mode amplitude: adding an amplitude number Nm, counted from 1,
// lands behind the fixed phase slots.
constexpr int Amplitude_Slot0 = t::Fixed_Phase_Slots;

// Coordinate c (1..3) of atom a moved by the modes of its phase.
float moved(int iph, int a, int c) {
    // Starts from the stored coordinate and adds Coeff * component * amplitude for each mode whose
    // label matches the atom's. With x = 0.25, Coeff 0.5, Vx 1 and amplitude 0.02 the result is
    // 0.26. The table itself is not changed.
    float v = t::Atom_Param_Table.value(a, c);
    const auto &modes = t::Mode_Vector_Table;
    const std::string label = lkrn_text::fit(t::Atom(a), 6);
    for (int i = 1; i <= t::N_vector_modes(iph) && modes.rows > 0; ++i) {
        // The const_cast is there only to call at(); nothing is written through m.
        const auto &m = const_cast<t::Mode_Vector_Table_Type &>(modes).at(i, iph);
        if (lkrn_text::fit(m.Atm, 6) != label)
            continue;
        const float p = c == 1 ? m.Vx : (c == 2 ? m.Vy : m.Vz);
        v += m.Coeff * p * t::Phase_Param_Table.value(iph, Amplitude_Slot0 + m.Nm, 1);
    }
    return v;
}

// The note after its "#", up to BOND, CONN or POLY; a colour name after
// COLOR becomes its four values.
std::string display_text(const std::string &note) {
    const std::string n = lkrn_text::fit(note, 80);
    const auto hash = n.find('#');
    if (hash == std::string::npos)
        return {};
    std::string s = n.substr(hash + 1);
    // Keywords are looked up in an upper-case copy, while the text returned is cut from s and so
    // keeps the user's spelling.
    const std::string up = lkrn_text::upper(s);
    std::size_t end = std::string::npos;
    for (const char *k : {"BOND", "CONN", "POLY"})
        if (const auto p = up.find(k); p != std::string::npos) {
            end = p;
            break;
        }
    if (end != std::string::npos)
        s.resize(end);
    const std::string u2 = lkrn_text::upper(s);
    if (const auto c = u2.find("COLOR"); c != std::string::npos) {
        const auto &tab = lkrn_studio_file::Viewer_Colour_Table;
        // Runs from the last colour to the first and stops at the first hit, so when several names
        // occur the later table entry wins. Only text behind the word COLOR is searched.
        for (int i = static_cast<int>(tab.size()); i >= 1; --i) {
            const auto &col = tab[ix(i)];
            const auto p = u2.find(col.name, c + 5);
            if (p == std::string::npos)
                continue;
            // Each value takes five characters, the fourth being a fixed 1.00: a colour of 1, 0, 0
            // becomes " 1.00 0.00 0.00 1.00". The replacement shifts the positions found in u2, so
            // the loop has to end here.
            s.replace(p, col.name.size(), rt::write_fmt("(4f5.2)", {col.r, col.g, col.b, 1.0f}));
            break;
        }
    }
    return std::string(lkrn_text::trim(s));
}

// The BOND, CONN and POLY records of a note, each from its keyword (any
// case) to the 80th character of the note, blanks kept, in that order.
void drawing_records(int unit, const std::string &note) {
    if (lkrn_text::trim(note).empty())
        return;
    const std::string n = lkrn_text::fit(note, 80);
    const std::string up = lkrn_text::upper(n);
    for (const char *k : {"BOND", "CONN", "POLY"})
        if (const auto p = up.find(k); p != std::string::npos)
            rt::write_unit(unit, "(a)", {n.substr(p)});
}

// Holds the flag in a function-local static, so it exists whenever the reset or the first write
// asks for it.
bool &first_cell_call() {
    static bool first = true;
    return first;
}
// Every run's first cell call writes the labels.
void reset_first_call() {
    first_cell_call() = true;
}
// The initialiser is run for its side effect, registering the reset at program start; the value is
// never read.
[[maybe_unused]] const bool reset_registered = lkrn_run_state::Register_Run_Reset(reset_first_call);

} // namespace

// Builds one term per non-zero element, row by row, with the digit left out for 1. A row (-1, 1,
// 0) gives "-u+v", (2, 0, -1) gives "2u-w" and a row of zeros gives "0". The plus sign is written
// only between terms, never in front of the first.
std::string Msym_Line(const cs::Rot3 &R) {
    static constexpr std::array<char, 3> axis{'u', 'v', 'w'};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        std::string row;
        for (int j = 0; j < 3; ++j) {
            const int r = R(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
            if (r == 0)
                continue;
            if (r < 0)
                row += '-';
            else if (!row.empty())
                row += '+';
            if (std::abs(r) != 1)
                row += rt::int_text(std::abs(r));
            row += axis[static_cast<std::size_t>(j)];
        }
        text += (i > 0 ? "," : "") + (row.empty() ? std::string("0") : row);
    }
    return "MSYM " + text + ", 0.0";
}

void Write_Current_Structure(int iph, int unit) {
    const auto ph = ix(iph);
    const auto &sy = t::Phase_Symmetry[ph];
    const auto &c = t::Phase_Cell[ph][0];
    const std::string cell = lkrn_text::fit(
        rt::write_fmt("(a,3f12.5,3f12.3)", {"CELL ", c[0], c[1], c[2], c[3], c[4], c[5]}), 80);
    const std::string spg = lkrn_text::fit("SPACEG " + lkrn_text::fit(sy.Spg_Symbol, 20), 80);
    const int nat = t::Phase_Header[ph].Nat;
    // Returns before the first write, so a phase without atoms leaves nothing on the unit.
    if (nat <= 0)
        return;
    // The atoms of all phases stand in one list, phase after phase, so this phase's atoms begin
    // behind those of the earlier phases.
    int iat0 = 0;
    for (int k = 1; k < iph; ++k)
        iat0 += t::Phase_Header(k).Nat;
    rt::write_unit(unit, "(a)", {"!Title: Current Structure output by Simulated Annealing"});
    rt::write_unit(unit, "(a)", {spg});
    rt::write_unit(unit, "(a)", {cell});
    rt::write_unit(unit, "(a)", {"box -0.29 1.29  -0.31 1.31 -0.25 1.25"});
    for (int a = iat0 + 1; a <= iat0 + nat; ++a) {
        std::string line =
            "Atom " + lkrn_text::fit(t::Atom(a), 6) + " " + lkrn_text::fit(t::Typ(a), 4);
        for (int k = 1; k <= 3; ++k) {
            std::string v;
            lkrn_string_utilities::setnum_std(moved(iph, a, k), 0.0f, v);
            // The head of the line is 5 + 6 + 1 + 4 = 16 characters, and the line is brought to
            // 16, 28 and 40 characters before each value. The coordinates therefore start in
            // columns 17, 29 and 41 whatever the length of the previous one.
            line = lkrn_text::fit(line, static_cast<std::size_t>(16 + 12 * (k - 1))) +
                   std::string(lkrn_text::trim(v));
        }
        line += "  " + display_text(t::Atom_Comment(a));
        rt::write_unit(unit, "(a)", {std::string(lkrn_text::trim_right(line))});
    }
    // A second pass over the same atoms, so the drawing records come after the last atom line.
    for (int a = iat0 + 1; a <= iat0 + nat; ++a)
        drawing_records(unit, t::Atom_Comment(a));
}

void Write_Cell_Atoms(int iph, int atom_offset, int unit) {
    const auto ph = ix(iph);
    const auto &g = t::Phase_Symmetry[ph].Space_Group;
    // Read once before the loops, so the whole first call carries labels; the flag is cleared only
    // after the last atom.
    const bool labels = first_cell_call();
    rt::write_unit(unit, "(a)", {"   "});
    std::vector<cs::Vec3f> orbit;
    for (int a = atom_offset + 1; a <= atom_offset + t::Phase_Header[ph].Nat; ++a) {
        const cs::Vec3f x{t::Atom_Param_Table.value(a, Atom_Slot::X),
                          t::Atom_Param_Table.value(a, Atom_Slot::Y),
                          t::Atom_Param_Table.value(a, Atom_Slot::Z)};
        int mult = 0;
        cs::get_orbit(x, g, mult, orbit);
        // Type, two blanks and name make 12 characters, filled to 16. Later calls write 16 blanks
        // instead, which keeps the record length equal.
        const std::string label =
            labels ? lkrn_text::fit(
                         lkrn_text::fit(t::Typ(a), 4) + "  " + lkrn_text::fit(t::Atom(a), 6), 16)
                   : std::string(16, ' ');
        // Bounded by the multiplicity and by the vector's size, so neither can lead the loop past
        // the end of orbit.
        for (int i = 0; i < mult && static_cast<std::size_t>(i) < orbit.size(); ++i) {
            const auto &p = orbit[static_cast<std::size_t>(i)];
            rt::write_unit(unit, "(3f14.8,10x,a)", {p[0], p[1], p[2], label});
        }
    }
    first_cell_call() = false;
}

} // namespace lkrn_global_searches
