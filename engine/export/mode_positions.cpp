/*
 * Turns refined symmetry-mode amplitudes into atom positions and reports them in the listing, the
 * summary and structure files. A snapshot of the phase is taken first: reference positions, modes,
 * mode vectors and symmetry lines. Structures that apply one mode or one irreducible
 * representation are then built from it, each with an optional drawing file, where the
 * displacements may be shown as arrows. Last, all modes are applied together, the standard
 * deviations are propagated, and the resulting positions replace the reference ones in the shared
 * atom table. A drawing or structure file that cannot be opened is skipped while the reports go
 * on.
 */
#include "engine/export/mode_positions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export/cif_detail.h"
#include "engine/export/studio_detail.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_mode_positions {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace su = lkrn_string_utilities;
namespace sd = lkrn_studio_file::detail;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Vec3;
using std::size_t;
using std::string;
using std::string_view;

constexpr int Listing = lkrn_run_globals::Listing_Unit;
constexpr int Summary = lkrn_run_globals::Summary_Unit;
const string Rule = "   " + string(71, '=');
// The captions stand over the columns that single_structure fills, after the five blanks its
// listing format puts in front; changing one means changing the other.
const string Mode_Header =
    "                         X           Y           Z           dx         dy"
    "        dz       Dist(A)";
const string Box_Line = "box -0.29 1.29  -0.31 1.31 -0.25 1.25";

// Numbers are one-based as in the model tables. A 0 would wrap to a huge index, so callers check
// the range first.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

string value_text(float v, float s) {
    return string(lkrn_text::trim_right(su::value_text_kept(v, s)));
}

// text(1:c) // trim(value)
void place(string &text, size_t c, string_view value) {
    // fit pads or cuts to c columns, so the value starts in column c + 1 and whatever the previous
    // field wrote beyond c is lost.
    text = lkrn_text::fit(text, c) + string(lkrn_text::trim_right(value));
}

// param is the number of the refined parameter behind the amplitude, 0 when there is none. flag
// selects the drawing output: its size chooses between modes and representations, its sign and
// value what the files show.
struct Mode {
    float amplitude = 0.0f, su = 0.0f;
    string name;
    int param = 0, flag = 0;
};

// Snapshot that the writers work from. reference keeps the positions as they were before
// final_structure overwrites the atom table, while arrows is a work area that each
// single_structure call refills.
struct Phase_Data {
    int ph = 0, offset = 0, n = 0;
    string base, spaceg, cell;
    std::vector<string> symm, msym;
    std::vector<Mode> modes;
    std::vector<t::Mode_Vector_Type> records;
    std::vector<Vec3> reference, arrows;
    char lattice = 'P';
};

Vec3 reference_of(int a) {
    auto &at = t::Atom_Param_Table;
    return {at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z)};
}

float distance(int ph, const Vec3 &d) {
    // Length of a fractional displacement through the metric tensor, which also holds for oblique
    // axes. For a cubic cell of 4 the diagonal is 16, and d = (0.01, 0, 0) gives the root of
    // 0.0016, that is 0.04.
    const auto &G = t::Phase_Cell_Type[ix(ph)].GD;
    float s = 0.0f;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            s += d[i] * G(i, j) * d[j];
    // Rounding can leave a tiny negative sum, which would make the root NaN.
    return std::sqrt(std::max(s, 0.0f));
}

string atom_head(int a, string_view species) {
    // Fills exactly 16 columns (5 + 6 + 1 + 4), which is where single_structure places its first
    // coordinate.
    return "Atom " + lkrn_text::fit(t::Atom[ix(a)], 6) + " " + lkrn_text::fit(species, 4);
}

void write_drawings(int unit, const Phase_Data &pd) {
    for (int i = 1; i <= pd.n; ++i) {
        const string &note = t::Atom_Comment[ix(pd.offset + i)];
        // Atoms with a blank comment add no drawing record.
        if (!lkrn_text::trim(note).empty())
            sd::write_drawing_records(unit, note);
    }
}

// Draws the displacements as if they were magnetic moments with a zero propagation vector. It uses
// what the last single_structure call left in pd.arrows, so it must run before the next one.
void write_arrows(int unit, const Phase_Data &pd) {
    float M = 0.0f;
    for (const auto &d : pd.arrows)
        for (size_t k = 0; k < 3; ++k)
            M = std::max(M, std::fabs(d[k]));
    // Brings the largest component to a length of 1.2: a maximum of 0.6 gives a scale of 2. With
    // no displacement at all the scale is 0, and each atom is then skipped below.
    const float scale = M > 0.0f ? 1.2f / M : 0.0f;
    rt::write_record(unit, "arrow_disp");
    rt::write_record(unit, "{");
    rt::write_record(unit, string("LATTICE ") + pd.lattice);
    rt::write_record(unit, "K   0.0   0.0   0.0");
    // symm and msym are filled in pairs, so one index serves both and each operator is followed by
    // its displacement counterpart.
    for (size_t k = 0; k < pd.symm.size(); ++k) {
        rt::write_record(unit, pd.symm[k]);
        rt::write_record(unit, pd.msym[k]);
    }
    for (int i = 1; i <= pd.n; ++i) {
        const Vec3 &d = pd.arrows[ix(i)];
        if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 1.0E-5f)
            continue;
        const int a = pd.offset + i;
        // Arrows start from the undisplaced position, which is why files with arrows list the
        // reference coordinates for their atoms.
        const Vec3 &r = pd.reference[ix(i)];
        string text =
            "MATOM " + lkrn_text::fit(t::Atom[ix(a)], 6) + " " + lkrn_text::fit(t::Typ[ix(a)], 4);
        text = lkrn_text::fit(text, 17) + rt::write_fmt("(3f10.5)", {r[0], r[1], r[2]});
        rt::write_unit(unit, "(a,f8.4)",
                       {string(lkrn_text::trim_right(text)) + "   Scale ", scale});
        // The second triple is the imaginary part, left at zero since the displacements are real.
        rt::write_unit(
            unit, "(a,3f10.5,a)",
            {"SKP    1   1  ", d[0], d[1], d[2], "  0.00000  0.00000  0.00000    0.00000"});
    }
    rt::write_record(unit, "}");
}

// Replaces an existing file. On failure it returns -1, which callers test before each write to the
// file, so the listing is still produced.
int open_file(const string &name) {
    const int unit = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::Write;
    if (unit < 0 || rt::open_unit(unit, name, opt) != 0)
        return -1;
    return unit;
}

void close_file(int unit) {
    rt::flush_unit(unit);
    rt::close_unit(unit);
}

// One single structure: the atoms moved by the records that select(rec)
// accepts; show_reference writes the reference positions in the lines.
template <class Select>
void single_structure(Phase_Data &pd, int unit, bool show_reference, Select &&select) {
    // Refills every entry of pd.arrows, also for atoms that no accepted record moves; these get
    // zeros.
    for (int i = 1; i <= pd.n; ++i) {
        const int a = pd.offset + i;
        const Vec3 &ref = pd.reference[ix(i)];
        Vec3 P = ref;
        const string label = lkrn_text::fit(t::Atom[ix(a)], 6);
        for (const auto &rec : pd.records) {
            // Records are matched by label, not by atom number, and only the first six characters
            // count. The range test on Nm must come before the mode is looked up.
            if (lkrn_text::fit(rec.Atm, 6) != label || rec.Nm < 1 ||
                rec.Nm > static_cast<int>(pd.modes.size()) || !select(rec))
                continue;
            // A record adds vector x amplitude x coefficient: Vx = 0.02, an amplitude of 0.5 and a
            // coefficient of 1 move x by 0.01. Several records of one atom add up.
            const float amp = pd.modes[ix(rec.Nm)].amplitude;
            P[0] += rec.Vx * amp * rec.Coeff;
            P[1] += rec.Vy * amp * rec.Coeff;
            P[2] += rec.Vz * amp * rec.Coeff;
        }
        // Only the printed coordinates change with show_reference; the displacement columns and
        // arrows below use P in both cases.
        const Vec3 &shown = show_reference ? ref : P;
        string text = atom_head(a, t::Typ[ix(a)]);
        place(text, 16, value_text(shown[0], 0.0f));
        place(text, 28, value_text(shown[1], 0.0f));
        place(text, 40, value_text(shown[2], 0.0f));
        if (unit >= 0)
            rt::write_record(
                unit, string(lkrn_text::trim_right(text)) + "  " +
                          string(lkrn_text::trim_right(sd::display_text(t::Atom_Comment[ix(a)]))));
        const Vec3 d{P[0] - ref[0], P[1] - ref[1], P[2] - ref[2]};
        // Added after the file line is written, so these columns appear in the listing alone.
        text = lkrn_text::fit(text, 51) +
               rt::write_fmt("(3f10.5,f12.5)", {d[0], d[1], d[2], distance(pd.ph, d)});
        rt::write_unit(Listing, "(5x,a)", {lkrn_text::trim_right(text)});
        const auto &cell = t::Phase_Cell_Type[ix(pd.ph)].cell;
        // Displacements along the axes in tenths of an angstrom: 0.01 on an edge of 5 gives 0.5.
        // The factor cancels in the arrow scale but gives more figures in five decimals and sets
        // how small a shift still gets an arrow.
        pd.arrows[ix(i)] = {d[0] * 10.0f * cell[0], d[1] * 10.0f * cell[1], d[2] * 10.0f * cell[2]};
    }
}

void kst_head(int unit, const Phase_Data &pd) {
    rt::write_record(unit, pd.spaceg);
    rt::write_record(unit, pd.cell);
    rt::write_record(unit, Box_Line);
}

// A negative flag gives the listing without a file, 0 a file with the displaced atoms, and 1 a
// file with the reference atoms and arrows.
void single_modes(Phase_Data &pd) {
    for (int D = 1; D <= static_cast<int>(pd.modes.size()); ++D) {
        const Mode &m = pd.modes[ix(D)];
        const string with = " with amplitude " + string(lkrn_text::trim(m.name)) + " :";
        int unit = -1;
        if (m.flag >= 0) {
            unit = open_file(pd.base + "_mode_" + rt::int_text(D) + ".kst");
            if (unit >= 0) {
                rt::write_unit(
                    unit, "(a,i3,a,f10.5)",
                    {"!Title: Structure corresponding to the single mode #", D, with, m.amplitude});
                kst_head(unit, pd);
            }
        }
        rt::write_unit(Listing, "(/,a,i3,a,f10.5)",
                       {" => Structure corresponding to the single mode #", D, with, m.amplitude});
        rt::write_record(Listing, Mode_Header);
        // Must come before write_arrows, which draws the displacements computed here.
        single_structure(pd, unit, m.flag == 1,
                         [&](const t::Mode_Vector_Type &rec) { return rec.Nm == D; });
        if (unit >= 0) {
            write_drawings(unit, pd);
            if (m.flag == 1)
                write_arrows(unit, pd);
            close_file(unit);
        }
        rt::write_record(Listing, "");
    }
}

void single_irreps(Phase_Data &pd, int F) {
    // A vector searched in order, not a set, so that the representations appear in the sequence of
    // the records. Names are compared on 12 characters.
    std::vector<string> irreps;
    for (const auto &rec : pd.records)
        if (std::find(irreps.begin(), irreps.end(), lkrn_text::fit(rec.Irrep, 12)) == irreps.end())
            irreps.push_back(lkrn_text::fit(rec.Irrep, 12));
    // Shared by all representations, so a mode enters a single global amplitude even though it has
    // one record per atom it moves.
    std::set<int> counted;
    for (const string &irrep : irreps) {
        // Each mode once, with its own amplitude; a fixed one has su 0.
        float G = 0.0f, S = 0.0f;
        for (const auto &rec : pd.records) {
            // The order of the tests matters: the insertion comes last, so a mode is marked as
            // counted only when its record belongs to this representation and its number is valid.
            if (lkrn_text::fit(rec.Irrep, 12) != irrep || rec.Nm < 1 ||
                rec.Nm > static_cast<int>(pd.modes.size()) || !counted.insert(rec.Nm).second)
                continue;
            const Mode &m = pd.modes[ix(rec.Nm)];
            const float su_m = m.su;
            // For amplitudes 0.3 and 0.4 with deviations 0.01 and 0.02, G becomes 0.5 and S the
            // root of 0.003² + 0.008², about 0.0085, divided by 0.5, or about 0.017.
            G += m.amplitude * m.amplitude;
            S += (m.amplitude * su_m) * (m.amplitude * su_m);
        }
        G = std::sqrt(G);
        // Skipping the division for a vanishing amplitude avoids dividing by zero.
        if (G > 1.0E-6f)
            S = std::sqrt(S) / G;
        const string name(lkrn_text::trim(irrep));
        // Opened for F = 2 and F = -2 alike; the sign only decides between reference atoms with
        // arrows and displaced atoms without them.
        const int unit = open_file(pd.base + "_Irrep_" + name + ".kst");
        if (unit >= 0) {
            rt::write_record(
                unit,
                "!Title: Structure corresponding to the single Irreducible representation:" + name);
            kst_head(unit, pd);
        }
        rt::write_record(Listing, "");
        rt::write_record(Listing,
                         " => Structure corresponding to the single Irreducible representation:" +
                             name);
        rt::write_record(Listing, Mode_Header);
        single_structure(pd, unit, F == 2, [&](const t::Mode_Vector_Type &rec) {
            return lkrn_text::fit(rec.Irrep, 12) == irrep;
        });
        const string global =
            "   => Global Amplitude of Representation " + irrep + " : " + value_text(G, S);
        rt::write_unit(Listing, "(/,a)", {global});
        rt::write_record(Summary, global);
        if (unit >= 0) {
            write_drawings(unit, pd);
            if (F == 2)
                write_arrows(unit, pd);
            close_file(unit);
        }
        rt::write_record(Listing, "");
    }
    rt::write_record(Summary, " ");
}

string species_of(int ph, int a) {
    const auto &h = t::Phase_Header[ix(ph)];
    // Outside bond-valence runs the atom's type name serves as its species.
    if (lkrn_text::trim(h.Bv_Calc) != "BVS")
        return t::Typ[ix(a)];
    const int s = t::Spc[ix(a)];
    if (s >= 1 && s <= h.N_cations && s <= 16)
        return h.Cation_Names[ix(s)];
    // Species numbers run through the cations first and then the anions: with two cations, number
    // 3 is the first anion. Numbers outside both lists fall back to the type name.
    const int k = s - h.N_cations;
    return k >= 1 && k <= 16 ? h.Anion_Names[ix(k)] : t::Typ[ix(a)];
}

// Adds the contributions of all modes and stores the result back in the atom table. A snapshot
// taken afterwards would use the moved positions as its reference and add the modes a second time.
void final_structure(Phase_Data &pd, int lkf) {
    rt::write_unit(Listing, "(/,a)",
                   {" => Final Complete Structure with contribution of all modes "});
    rt::write_record(Listing, "                           X             Y             Z           "
                              "Biso           Occ             dx        dy        dz"
                              "       Dist(A)");
    rt::write_unit(Summary, "(/,a)",
                   {"                           X             Y             Z           Biso      "
                    "     Occ     "});
    if (lkf >= 0)
        rt::write_record(
            lkf,
            "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    auto &at = t::Atom_Param_Table;
    for (int i = 1; i <= pd.n; ++i) {
        const int a = pd.offset + i;
        const Vec3 &ref = pd.reference[ix(i)];
        Vec3 P = ref, var{};
        const string label = lkrn_text::fit(t::Atom[ix(a)], 6);
        for (const auto &rec : pd.records) {
            if (lkrn_text::fit(rec.Atm, 6) != label || rec.Nm < 1 ||
                rec.Nm > static_cast<int>(pd.modes.size()))
                continue;
            const Mode &m = pd.modes[ix(rec.Nm)];
            const float v[3] = {rec.Vx, rec.Vy, rec.Vz};
            const float s = m.su;
            for (size_t k = 0; k < 3; ++k) {
                P[k] += v[k] * rec.Coeff * m.amplitude;
                // The contributions are summed as squares, so modes are treated as uncorrelated; a
                // vector of 0.02, a coefficient of 1 and a deviation of 0.1 add 0.002². Modes
                // without a refined parameter add nothing.
                if (m.param != 0)
                    var[k] += (v[k] * rec.Coeff * s) * (v[k] * rec.Coeff * s);
            }
        }
        string text = atom_head(a, species_of(pd.ph, a));
        // The deviation is the root of the summed variance, and stays 0 for a coordinate that no
        // refined mode moves.
        place(text, 18, value_text(P[0], std::sqrt(var[0])));
        place(text, 32, value_text(P[1], std::sqrt(var[1])));
        place(text, 46, value_text(P[2], std::sqrt(var[2])));
        place(text, 60,
              value_text(at.value(a, Atom_Slot::Biso),
                         lkrn_cif_detail::value_sigma(at.param_number(a, Atom_Slot::Biso),
                                                      at.code(a, Atom_Slot::Biso))));
        place(text, 74,
              value_text(at.value(a, Atom_Slot::Occ),
                         lkrn_cif_detail::value_sigma(at.param_number(a, Atom_Slot::Occ),
                                                      at.code(a, Atom_Slot::Occ))));
        // Written before the displacement columns are added, so the structure file and the summary
        // hold only the atom fields.
        if (lkf >= 0)
            rt::write_record(lkf, lkrn_text::trim_right(text));
        rt::write_unit(Summary, "(5x,a)", {lkrn_text::trim_right(text)});
        const Vec3 d{P[0] - ref[0], P[1] - ref[1], P[2] - ref[2]};
        text = lkrn_text::fit(text, 87) +
               rt::write_fmt("(3f10.5,f12.5)", {d[0], d[1], d[2], distance(pd.ph, d)});
        rt::write_unit(Listing, "(5x,a)", {lkrn_text::trim_right(text)});
        // Safe for the atoms still to come, because their positions are taken from pd.reference
        // and not from this table.
        at.value(a, Atom_Slot::X) = P[0];
        at.value(a, Atom_Slot::Y) = P[1];
        at.value(a, Atom_Slot::Z) = P[2];
    }
}

Phase_Data phase_data(int ph, int natoms) {
    Phase_Data pd;
    pd.ph = ph;
    pd.n = std::max(natoms, 0);
    // The atoms of all phases share one table; with 3 and 5 atoms in the first two phases, phase 3
    // starts after 8. Negative counts are taken as 0.
    for (int q = 1; q < ph; ++q)
        pd.offset += std::max(t::Phase_Header[ix(q)].Nat, 0);
    pd.base = string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0])) + "_" + rt::int_text(ph);
    const auto &s = t::Phase_Symmetry[ix(ph)];
    const auto &g = s.Space_Group;
    const auto &cell = t::Phase_Cell_Type[ix(ph)];
    pd.spaceg = lkrn_text::fit("SPACEG " + lkrn_text::fit(s.Spg_Symbol, 20), 80);
    pd.cell = lkrn_text::fit(
        rt::write_fmt("(a,3f11.5,3f11.4)", {"CELL ", cell.cell[0], cell.cell[1], cell.cell[2],
                                            cell.ang[0], cell.ang[1], cell.ang[2]}),
        80);
    const string_view sym = lkrn_text::trim_left(s.Spg_Symbol);
    pd.lattice = sym.empty() ? 'P' : sym[0];
    int v = g.Centre_Kind * g.Num_Reduced_Ops;
    // A Centre_Kind of 0 also counts the reduced operators twice: four of them give 8, as they do
    // for a kind of 2.
    if (v == 0)
        v = 2 * g.Num_Reduced_Ops;
    // The count may not exceed either array, since the loop below reads both with the same index.
    v = std::min(v, static_cast<int>(std::min(g.SymOp.size(), g.SymopSymb.size())));
    for (int k = 1; k <= v; ++k) {
        pd.symm.push_back(lkrn_text::fit("SYMM " + g.SymopSymb[ix(k)], 80));
        pd.msym.push_back(lkrn_text::fit(Mode_Msym_Line(g.SymOp[ix(k)].Rot), 80));
    }
    const int M = std::max(t::N_Amplitudes[ix(ph)], 0);
    const auto &names = t::Amplitude_Names[ix(ph)];
    const auto &sel = t::Mode_Selection[ix(ph)];
    // Amplitudes follow the fixed slots of the phase, so mode k is in slot Fixed_Phase_Slots + k;
    // the second test stops at the end of the table.
    for (int k = 1; k <= M && t::Fixed_Phase_Slots + k <= t::Phase_Slots; ++k) {
        Mode m;
        const int slot = t::Fixed_Phase_Slots + k;
        m.amplitude = t::Phase_Param_Table.value(ph, slot, 1);
        // The name and selection lists may be shorter than the number of modes; missing entries
        // become an empty name and flag 0.
        m.name = ix(k) < names.size() ? names[ix(k)] : string();
        m.param = t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(ph, slot, 1)];
        m.su = lkrn_cif_detail::value_sigma(m.param, t::Phase_Param_Table.code(ph, slot, 1));
        m.flag = ix(k) < sel.size() ? sel[ix(k)] : 0;
        pd.modes.push_back(m);
    }
    auto &table = t::Mode_Vector_Table;
    const int R = std::min(t::N_vector_modes[ix(ph)], table.rows);
    // A phase beyond the table's extent gets no records, so its atoms stay at their reference
    // positions.
    if (ph <= table.phases)
        for (int i = 1; i <= R; ++i)
            pd.records.push_back(table.at(i, ph));
    for (int i = 1; i <= pd.n; ++i)
        pd.reference.push_back(reference_of(pd.offset + i));
    pd.arrows.assign(static_cast<size_t>(pd.n), Vec3{});
    return pd;
}

} // namespace

string Mode_Msym_Line(const cs::Rot3 &R) {
    // A zero translation leaves the rotation part alone, as a displacement is a difference and is
    // not shifted. The letters are then renamed: x,y,z gives "MSYM u,v,w, 0.0".
    string text = cs::get_symsymbi(R, cs::Vec3f{});
    for (char &c : text)
        c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    return "MSYM " + text + ", 0.0";
}

void Write_Mode_Positions(int phase, int natoms) {
    // A phase number out of range returns without any output.
    if (phase < 1 || phase > t::Max_Phases)
        return;
    // Taken before anything is written back, so that the reference positions are the ones the
    // modes act on.
    Phase_Data pd = phase_data(phase, natoms);
    const auto &h = t::Phase_Header[ix(phase)];
    // 1. Headings.
    rt::write_unit(Listing, "(/,a)", {Rule});
    rt::write_unit(
        Listing, "(a,i3)",
        {"   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase});
    rt::write_record(Listing,
                     "   ===    Preceded by the structures corresponding to single modes     ===");
    rt::write_unit(Listing, "(a,/)", {Rule});
    rt::write_unit(Summary, "(/,a)", {Rule});
    rt::write_unit(
        Summary, "(a,i3)",
        {"   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase});
    rt::write_unit(Summary, "(a,/)", {Rule});
    // 2. The structure file.
    const int lkf = open_file(pd.base + ".lkf");
    if (lkf >= 0) {
        const auto &cell = t::Phase_Cell_Type[ix(phase)];
        rt::write_record(lkf, "!");
        rt::write_record(lkf, "Title  LKF-file generated from Kestrand for phase: " +
                                  string(lkrn_text::trim_right(h.Name)));
        string line = "CELL";
        for (size_t k = 0; k < 3; ++k)
            line += " " + value_text(cell.cell[k], cell.cell_std[k]);
        for (size_t k = 0; k < 3; ++k)
            line += " " + value_text(cell.ang[k], cell.ang_std[k]);
        rt::write_record(lkf, line);
        rt::write_record(lkf, "!");
        rt::write_record(
            lkf, "SpGR  " + string(lkrn_text::trim_right(t::Phase_Symmetry[ix(phase)].Spg_Symbol)));
        rt::write_record(lkf, "!");
    }
    // 4. Single structures.
    if (pd.n > 0 && !pd.modes.empty()) {
        // The flag of the first mode decides for the whole phase: sizes 0 and 1 give one structure
        // per mode, 2 one per representation, and larger ones go straight to the final structure.
        const int F = pd.modes[0].flag;
        if (std::abs(F) < 2)
            single_modes(pd);
        else if (std::abs(F) == 2)
            single_irreps(pd, F);
    }
    // 5. The final structure; 6. the trailer.
    final_structure(pd, lkf);
    rt::write_record(Summary, "");
    rt::write_record(Listing, "");
    if (lkf >= 0) {
        rt::write_record(lkf, "!");
        rt::write_record(lkf, "!   QueVALT instructions ");
        // For a Jdi of 4 these two instructions are left out, while the distance limits and the
        // tolerance are still written.
        if (h.Jdi != 4) {
            rt::write_record(lkf, "DISTANCE ");
            rt::write_record(lkf, "RESTRAINTS ");
        }
        rt::write_unit(lkf, "(a,2f8.4)", {"DMAX ", h.Max_dst, h.Max_Angle});
        rt::write_unit(lkf, "(a,f8.4)", {"TOL  ", h.Tolerance});
        close_file(lkf);
    }
}

} // namespace lkrn_mode_positions
