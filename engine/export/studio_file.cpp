/*
 * Writes one viewer text file per phase, holding a header with symmetry and cell, the atoms, and a
 * magnetic block between braces. Viewer_Mode turns the model type of a phase into a mode: 0 writes
 * atoms alone, -10 atoms and moments, -1 the header and moments, and a positive number adds the
 * moments to the still open file of that earlier phase. Write_Viewer_Files opens unit 130 plus the
 * phase number, calls Write_Studio_File, and closes the units after the last phase. Atoms of all
 * phases share flat tables, so an offset travels with the phase number.
 */
#include "engine/export/studio_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/export/cif_detail.h"
#include "engine/export/studio_detail.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_studio_file {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace mg = lkrn_math_general;
using namespace detail;
using lkrn_vec3::Vec3;
using std::size_t;
using std::string;
using std::string_view;

// Phases, atoms and operators count from 1 here, the tables from 0. The argument must be at least
// 1: 0 would wrap to the largest size_t.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// The view and background texts that the phase title carries.
struct Title_Texts {
    // Both stay empty when the title has no such keyword, and a blank text later writes no record.
    string view, background;
};

// Searches an upper-case copy but cuts the view text out of the title itself, so that text keeps
// its case. Positions agree because the copy starts at the same character.
Title_Texts title_texts(int ph) {
    Title_Texts tt;
    const string title = full_title(ph);
    // Only the first 132 characters of the title are searched.
    const string up = lkrn_text::upper(string_view(title).substr(0, 132));
    // Each keyword found overwrites the one before, so the last in this list wins, wherever it
    // stands in the title. SVIEW has to follow VIEW: in "SVIEW 1 0 0" the search for VIEW also
    // succeeds, one character in, and the SVIEW pass then restores the full word.
    for (string_view key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"}) {
        const size_t k = up.find(key);
        if (k != string::npos)
            tt.view = title.substr(k, 132);
    }
    // A background given after the view belongs to the same tail of the title. It is cut off there
    // so that it does not appear again in the view record; without a view the whole searched title
    // is tried.
    if (!lkrn_text::trim(tt.view).empty()) {
        const size_t k = tt.view.find("BKG");
        if (k != string::npos) {
            tt.background = tt.view.substr(k + 3);
            tt.view.resize(k);
        }
    } else {
        const size_t k = up.find("BKG");
        if (k != string::npos)
            tt.background = up.substr(k + 3);
    }
    if (!lkrn_text::trim(tt.background).empty()) {
        size_t pos = 0;
        // A colour name becomes its four values; with no name found (-1) the text stays as
        // written, so plain numbers pass through.
        const int c = find_colour(lkrn_text::upper(tt.background), pos);
        if (c >= 0)
            tt.background = colour_values(c);
    }
    return tt;
}

// Time-reversal sign of operator op (1-based). A nonzero entry in TR takes precedence; otherwise
// the sign comes from the symbol table, where a negative entry gives -1. An operator outside both
// ranges counts as 1.
int sign_of(int ph, int op) {
    const auto &s = t::Phase_Symmetry[ix(ph)];
    if (op >= 1 && op <= static_cast<int>(s.TR.size()) && s.TR[ix(op)] != 0)
        return s.TR[ix(op)];
    if (op >= 1 && op <= t::Max_Phase_Operators)
        return t::Time_Reversal_Symbols[ix(ph)][ix(op)] < 0 ? -1 : 1;
    return 1;
}

bool centric_at_origin(int ph) {
    return t::Phase_Symmetry[ix(ph)].Cen == 2;
}

// First non-blank character of the space group symbol in upper case, or P when the symbol is
// blank, so the records that need a lattice letter have one.
char lattice_letter(int ph) {
    const string &sym = t::Phase_Symmetry[ix(ph)].Spg_Symbol;
    const string_view s = lkrn_text::trim_left(sym);
    return s.empty() ? 'P' : lkrn_text::upper(s[0]);
}

// Without full, just the lattice centring survives: a symbol starting with F gives "SPACEG F 1",
// which adds no rotations to the atoms.
void write_spaceg(int unit, int ph, bool full) {
    if (full)
        rt::write_record(unit,
                         "SPACEG " + lkrn_text::fit(t::Phase_Symmetry[ix(ph)].Spg_Symbol, 20));
    else
        rt::write_record(unit, string("SPACEG ") + lattice_letter(ph) + " 1");
}

// Mode -10 with listed operators: the operators as GENR records.
void write_generators(int unit, int ph) {
    for (const auto &line : t::Phase_Symmetry[ix(ph)].Symmetry_Lines) {
        // MSYM lines act on moments and are no generators of the atom positions.
        if (line.find("MSYM") != string::npos)
            continue;
        // Drops the leading keyword and keeps the text up to the next blank: "SYMM -x,y+1/2,-z"
        // becomes "GENR -x,y+1/2,-z". An operator must therefore be written without inner blanks.
        const string_view l = lkrn_text::trim_left(line);
        const size_t blank = l.find(' ');
        const string_view rest =
            blank == string_view::npos ? string_view() : lkrn_text::trim_left(l.substr(blank));
        rt::write_record(unit, "GENR " + string(rest.substr(0, rest.find(' '))));
    }
    if (centric_at_origin(ph))
        rt::write_record(unit, "GENR -x,-y,-z");
    // The listed operators do not carry the lattice centring, so its translations are added as
    // generators; P needs none.
    switch (lattice_letter(ph)) {
    case 'A':
        rt::write_record(unit, "GENR x,y+1/2,z+1/2");
        break;
    case 'B':
        rt::write_record(unit, "GENR x+1/2,y,z+1/2");
        break;
    case 'C':
        rt::write_record(unit, "GENR x+1/2,y+1/2,z");
        break;
    case 'I':
        rt::write_record(unit, "GENR x+1/2,y+1/2,z+1/2");
        break;
    case 'R':
        rt::write_record(unit, "GENR x+2/3,y+1/3,z+1/3");
        rt::write_record(unit, "GENR x+1/3 ,y+2/3,z+2/3");
        break;
    // Two vectors are enough for F: their sum (1, 1/2, 1/2) equals the third centring (0, 1/2,
    // 1/2) up to a lattice translation.
    case 'F':
        rt::write_record(unit, "GENR x+1/2,y+1/2,z");
        rt::write_record(unit, "GENR x+1/2,y,z+1/2");
        break;
    default:
        break;
    }
}

// The stored SYMM and MSYM lines; a centric group repeats them with the
// rotations of the SYMM lines negated.
void write_stored_symmetry(int unit, int ph) {
    const auto &lines = t::Phase_Symmetry[ix(ph)].Symmetry_Lines;
    for (const auto &line : lines)
        rt::write_record(unit, lkrn_text::trim_right(line));
    if (!centric_at_origin(ph))
        return;
    // The second pass keeps the order of the lines, so each repeated MSYM still follows the SYMM
    // it belongs to.
    for (const auto &line : lines) {
        const string l = lkrn_text::adjust_left(line);
        if (lkrn_text::upper(string_view(l).substr(0, 4)) == "SYMM") {
            cs::Rot3 r{};
            cs::Vec3f tr{};
            cs::read_xsym(l.size() > 4 ? string_view(l).substr(4) : string_view(), 1, r, &tr);
            for (auto &row : r.e)
                for (auto &v : row)
                    v = -v;
            rt::write_record(unit, "SYMM " + cs::get_symsymbi(r, tr));
        } else {
            // Other lines, MSYM among them, are repeated unchanged: a moment is an axial vector,
            // which inversion leaves as it is.
            rt::write_record(unit, lkrn_text::trim_right(l));
        }
    }
}

void write_identity_pair(int unit) {
    rt::write_record(unit, Identity_Symm);
    rt::write_record(unit, Identity_Msym);
}

// Mode -10 without stored lines: the group's operators with their magnetic
// actions, the inversion partners after them.
void write_group_symmetry(int unit, int ph) {
    const auto &g = t::Phase_Symmetry[ix(ph)].Space_Group;
    // The reduced count is limited by the operators really stored, so the loops below cannot index
    // past SymOp.
    const int n = std::min(g.Num_Reduced_Ops, static_cast<int>(g.SymOp.size()));
    // Writes operator i with sign s as a SYMM and MSYM pair. The stored symbol is used when there
    // is one, else it is built from the matrix and translation.
    auto pair = [&](int i, int s) {
        const string symb = i <= static_cast<int>(g.SymopSymb.size())
                                ? g.SymopSymb[ix(i)]
                                : cs::get_symsymbi(g.SymOp[ix(i)].Rot, g.SymOp[ix(i)].Tr);
        rt::write_record(unit, "SYMM " + lkrn_text::fit(symb, 50));
        string m;
        Magnetic_Rotation_Symbol(g.SymOp[ix(i)].Rot, s, m);
        rt::write_record(unit, "MSYM " + m + ",0.0");
    };
    for (int i = 1; i <= n; ++i)
        pair(i, sign_of(ph, i));
    // Partners are taken from positions n+1 to 2n, with n+1 as the inversion itself. The sign is
    // the product of the inversion's and the operator's: with n = 4, operator 7 gets sign(5) *
    // sign(3). The caller comes here only when operator 1 has sign 1, so operator n+1 keeps its
    // own sign.
    if (centric_at_origin(ph))
        for (int i = 1; i <= n && n + i <= static_cast<int>(g.SymOp.size()); ++i)
            pair(n + i, sign_of(ph, n + 1) * sign_of(ph, i));
}

// Takes the atom's number in the flat tables, phase offset included; N_t codes 1 and 3 count as
// magnetic.
bool magnetic_atom(int a) {
    const int nt = t::N_t[ix(a)];
    return nt == 1 || nt == 3;
}

Vec3 position(int a) {
    auto &at = t::Atom_Param_Table;
    return {at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z)};
}

// Number of the propagation vector an SKP record refers to. The sign of Vek is dropped and 0 means
// the first vector: -2 gives 2, 0 gives 1.
int k_number(int a) {
    const int v = std::abs(t::Vek[ix(a)]);
    return v == 0 ? 1 : v;
}

// Used for Isy -2. Each magnetic atom is written once per symmetry operator, because the basis
// functions give every operator its own moment.
void write_basis_atoms(int unit, int ph, int offset, int nat) {
    const auto &g = t::Phase_Symmetry[ix(ph)];
    const int nops = std::min(g.NumOps, static_cast<int>(g.Space_Group.SymOp.size()));
    string envelope, display;
    for (int i = 1; i <= nat; ++i) {
        const int a = offset + i;
        const int nt = t::N_t[ix(a)];
        if (nt == 0 || nt == 2)
            continue;
        magnetic_texts(t::Atom_Comment[ix(a)], envelope, display);
        const string symbol = element_symbol(t::Typ[ix(a)], true);
        const Vec3 r = position(a);
        const string label(lkrn_text::trim(t::Atom[ix(a)]));
        for (int j = 1; j <= nops; ++j) {
            const auto &op = g.Space_Group.SymOp[ix(j)];
            // Rotation times position plus translation. The result is not brought back into the
            // cell: x = 0.7 under -x is written as -0.7.
            Vec3 rj;
            for (size_t c = 0; c < 3; ++c)
                rj[c] = static_cast<float>(op.Rot(c, 0)) * r[0] +
                        static_cast<float>(op.Rot(c, 1)) * r[1] +
                        static_cast<float>(op.Rot(c, 2)) * r[2] + op.Tr[c];
            Vec3 re, im;
            basis_moment(ph, a, j, re, im);
            // The operator number keeps the names distinct, as in Fe1_1 and Fe1_2; blanks are
            // removed so the name stays one word.
            string name = label + "_" + rt::int_text(j);
            name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
            write_matom(unit, name, 10, symbol, rj, envelope);
            write_skp(unit, k_number(a), 1, re, im, t::Atom_Param_Table.value(a, Atom_Slot::Mphas),
                      display);
        }
    }
}

void write_model_atoms(int unit, int ph, int offset, int nat, int mode) {
    const int jbt = t::Phase_Header[ix(ph)].Jbt;
    // A negative Jbt marks moments held as spherical values. Which number to compare with depends
    // on the mode, since mode -10 belongs to Jbt 10 or -10.
    const bool spherical = mode == -10 ? jbt == -10 : jbt == -1;
    string envelope, display;
    for (int i = 1; i <= nat; ++i) {
        const int a = offset + i;
        if (mode == -10 && !magnetic_atom(a))
            continue;
        magnetic_texts(t::Atom_Comment[ix(a)], envelope, display);
        const string symbol = element_symbol(t::Typ[ix(a)], true);
        Vec3 re, im;
        atom_moment(ph, a, spherical, re, im);
        const Vec3 r = position(a);
        bool seen = false;
        // Compares with the earlier atoms of the phase, so that one site can carry several SKP
        // records under a single MATOM. Positions match when their coordinate differences sum to
        // less than 0.001: 0.2500 and 0.2504 do, 0 and 1 do not, as lattice translations are not
        // considered.
        for (int j = 1; j < i && !seen; ++j) {
            const Vec3 q = position(offset + j);
            seen =
                std::fabs(q[0] - r[0]) + std::fabs(q[1] - r[1]) + std::fabs(q[2] - r[2]) < 0.001f;
        }
        if (!seen)
            write_matom(unit, t::Atom[ix(a)], 6, symbol, r, envelope);
        write_skp(unit, k_number(a), t::Mag[ix(a)], re, im,
                  t::Atom_Param_Table.value(a, Atom_Slot::Mphas), display);
    }
}

// Writes the rotating part of a cone on the phase's first propagation vector and, when Irf of the
// first pattern is 0, the fixed part on a zero vector.
void write_cone_block(int unit, int ph, int offset, int nat, bool appended) {
    const int irf = t::Phase_Pattern[ix(ph)][0].Irf;
    auto &kv = t::Kvec_Param_Table;
    const Vec3 k{kv.value(ph, 1, 1), kv.value(ph, 1, 2), kv.value(ph, 1, 3)};
    // The zero vector must come before k: the SKP records below refer to vectors by their order,
    // fixed part 1 and rotating part 2. Without it k itself is number 1.
    if (irf == 0)
        rt::write_record(unit, Zero_K);
    rt::write_unit(unit, "(a,3f10.5)", {"K  ", k[0], k[1], k[2]});
    write_identity_pair(unit);
    if (nat <= 0)
        return;
    string envelope, display;
    for (int i = 1; i <= nat; ++i) {
        const int a = offset + i;
        magnetic_texts(t::Atom_Comment[ix(a)], envelope, display);
        const string symbol = element_symbol(t::Typ[ix(a)], true);
        const Cone_Moment c = cone_moment(ph, offset, a);
        const Vec3 &re = c.re, &im = c.im;
        const float phase = c.phase;
        const Vec3 r = position(a);
        write_matom(unit, t::Atom[ix(a)], 6, symbol, r, envelope);
        if (irf == 0) {
            write_skp(unit, 1, 1, c.fixed, Vec3{}, 0.0f, display);
            // In a file of its own the second record leaves the display blank, since the fixed
            // part already carries it; an appended block gives it on both.
            write_skp(unit, 2, 1, re, im, phase, appended ? display : string());
        } else {
            write_skp(unit, 1, 1, re, im, phase, display);
        }
    }
}

// Writes one complete block in braces, either into the phase's own file or behind what another
// phase has written there.
void write_magnetic_block(int unit, int ph, int offset, int mode) {
    const auto &h = t::Phase_Header[ix(ph)];
    const auto &s = t::Phase_Symmetry[ix(ph)];
    const int nat = std::max(h.Nat, 0);
    rt::write_record(unit, " ");
    rt::write_record(unit, "{");
    rt::write_record(unit, string("LATTICE ") + lattice_letter(ph));
    if (std::abs(h.Jbt) == 5 && mode != -10) {
        write_cone_block(unit, ph, offset, nat, mode >= 1);
        rt::write_record(unit, "}");
        return;
    }
    write_k_records(unit, ph);
    // Stored lines come first, except for Isy -2. Otherwise mode -10 takes the group's operators,
    // provided the first has sign 1, and what remains gets the identity pair.
    if (!s.Symmetry_Lines.empty() && h.Isy != -2)
        write_stored_symmetry(unit, ph);
    else if (mode == -10 && sign_of(ph, 1) == 1)
        write_group_symmetry(unit, ph);
    else
        write_identity_pair(unit);
    if (h.Isy == -2)
        write_basis_atoms(unit, ph, offset, nat);
    else
        write_model_atoms(unit, ph, offset, nat, mode);
    rt::write_record(unit, "}");
}

} // namespace

// Writes how a rotation acts on a moment and returns the length of the text. A moment is an axial
// vector, so the matrix is multiplied by the sign of its determinant as well as by s. A mirror
// x,y,-z with s = 1 has determinant -1 and gives -u,-v,w.
int Magnetic_Rotation_Symbol(const cs::Rot3 &R, int s, string &text) {
    const int det = R(0, 0) * (R(1, 1) * R(2, 2) - R(1, 2) * R(2, 1)) -
                    R(0, 1) * (R(1, 0) * R(2, 2) - R(1, 2) * R(2, 0)) +
                    R(0, 2) * (R(1, 0) * R(2, 1) - R(1, 1) * R(2, 0));
    const int f = det > 0 ? s : -s;
    cs::Rot3 m = R;
    for (auto &row : m.e)
        for (auto &v : row)
            v *= f;
    text = lkrn_text::fit(cs::get_symsymbi(m, cs::Vec3f{}), 20);
    text.resize(lkrn_text::len_trim(text));
    // The symbol routine writes x, y, z; they are renamed afterwards to the moment components u,
    // v, w.
    for (char &c : text)
        c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    return static_cast<int>(text.size());
}

// The unit must already be open, and atom_offset is the number of atoms in the phases before this
// one. A phase out of range writes nothing.
void Write_Studio_File(int phase, int atom_offset, int unit, int mode) {
    if (phase < 1 || phase > t::Max_Phases)
        return;
    const int ph = phase;
    // The file already has its header from the phase it was opened for, so just the block is
    // added.
    if (mode >= 1) {
        write_magnetic_block(unit, ph, atom_offset, mode);
        return;
    }
    const auto &h = t::Phase_Header[ix(ph)];
    const Title_Texts tt = title_texts(ph);
    rt::write_record(unit, "!   FILE for Kestrand Studio: generated automatically by Kestrand ");
    const string title = full_title(ph);
    rt::write_record(unit,
                     "!Title: " + (mode == -10 ? string(lkrn_text::trim_right(title)) : title));
    // For these Isy values mode -10 describes the symmetry by the listed operators instead of a
    // space group symbol.
    if (mode == -10 && (h.Isy == -1 || h.Isy == 2))
        write_generators(unit, ph);
    else
        write_spaceg(unit, ph, mode != -1 || centric_at_origin(ph));
    write_cell_and_box(unit, ph);
    if (!lkrn_text::trim(tt.view).empty())
        rt::write_record(unit, lkrn_text::trim_right(tt.view));
    if (!lkrn_text::trim(tt.background).empty())
        rt::write_record(unit, "BKG " + string(lkrn_text::trim_right(tt.background)));
    const int nat = std::max(h.Nat, 0);
    if (mode == 0 || mode == -10) {
        for (int i = 1; i <= nat; ++i) {
            const int a = atom_offset + i;
            // An atom of its own form factor (ANOM, MPOL) is the element of its label.
            const bool own = lkrn_cif_detail::Own_Form_Factor(t::Typ[ix(a)], true);
            // Decides which characters of the type name the element: two and three for a magnetic
            // form factor, so "MFE3" gives Fe. With an own form factor the label is read instead,
            // from its first character.
            const bool magnetic = mode == -10 && magnetic_atom(a) && !own;
            const Vec3 r = position(a);
            rt::write_unit(unit, "(a,a,2x,a,2x,3f9.5,2x,a)",
                           {"ATOM ", lkrn_text::fit(t::Atom[ix(a)], 6),
                            element_symbol(own ? t::Atom[ix(a)] : t::Typ[ix(a)], magnetic), r[0],
                            r[1], r[2],
                            lkrn_text::trim_right(display_text(t::Atom_Comment[ix(a)]))});
        }
        // A second loop, so that the drawing records follow all ATOM records instead of mixing
        // with them.
        for (int i = 1; i <= nat; ++i) {
            const string &note = t::Atom_Comment[ix(atom_offset + i)];
            if (!lkrn_text::trim(note).empty())
                write_drawing_records(unit, note);
        }
        if (mode == 0)
            return;
    }
    write_magnetic_block(unit, ph, atom_offset, mode);
}

// Chooses the mode from Jbt. For Jbt 1 or 5 of either sign it looks for an earlier phase whose
// name holds the key of this one, such as "magph2 " for phase 2. The blank keeps "magph1 " from
// matching "magph12".
int Viewer_Mode(int phase, const std::function<bool(int)> &opened) {
    const int jbt = std::abs(t::Phase_Header[ix(phase)].Jbt);
    if (jbt == 10)
        return -10;
    if (jbt != 1 && jbt != 5)
        return 0;
    // Seven characters: a blank completes a one-digit number; case counts.
    const string key = lkrn_text::fit("magph" + rt::int_text(phase), 7);
    // The first phase with the key decides. If its file is not open the result is -1, and this
    // phase gets a file of its own.
    for (int u = 1; u < phase; ++u)
        if (t::Phase_Header[ix(u)].Name.find(key) != string::npos)
            return opened(u) ? u : -1;
    return -1;
}

// Phases are handled in ascending order, because a magnetic phase can be added only to a file
// opened before it.
void Write_Viewer_Files(string_view run_code, const std::function<bool(int)> &skip) {
    const int nph = std::clamp(t::Nph, 0, t::Max_Phases);
    std::array<bool, t::Max_Phases> open{};
    const string code(lkrn_text::trim(run_code));
    int offset = 0;
    for (int ph = 1; ph <= nph; ++ph) {
        const int nat = std::max(t::Phase_Header[ix(ph)].Nat, 0);
        if (!skip(ph)) {
            const int mode = Viewer_Mode(ph, [&](int u) { return open[ix(u)]; });
            if (mode >= 1) {
                // A positive mode is returned only for a phase marked open, so this unit is ready
                // for writing.
                Write_Studio_File(ph, offset, 130 + mode, mode);
            } else {
                rt::Open_Options opt;
                opt.status = rt::Status::Replace;
                opt.action = rt::Action::Write;
                // Run code "abc" and phase 2 give "abc2.kst". A failed open leaves the phase
                // unmarked, so no later phase is added to it.
                const string file = code + rt::int_text(ph) + ".kst";
                if (const int st = rt::open_unit(130 + ph, file, opt); st == 0) {
                    open[ix(ph)] = true;
                    Write_Studio_File(ph, offset, 130 + ph, mode);
                } else {
                    // Not written, the run goes on; its end names the file and fails.
                    rt::note_write_failure(file, st);
                }
            }
        }
        // Advances for skipped phases too, since their atoms still occupy the shared tables.
        offset += nat;
    }
    // Units are closed only now, because any later phase may still have added its block to an
    // earlier file.
    for (int ph = 1; ph <= nph; ++ph)
        if (open[ix(ph)]) {
            rt::flush_unit(130 + ph);
            rt::close_unit(130 + ph);
        }
}

} // namespace lkrn_studio_file
