#include "tools/phasmoro/phasmoro.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "editor/control_file/editor_read.h"
#include "editor/control_file/editor_save.h"
#include "editor/model/editor_model.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/messages.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/file_names.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_phasmoro {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace sf = lkrn_structure_files;
namespace cm = lkrn_crystal_metrics;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_model_slots::Atom_Slot;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;

constexpr int Console = 6;
constexpr int Model_Patterns = 7;
constexpr std::size_t Irf_Name_Length = 512;
constexpr std::size_t Title_Length = 150;
constexpr std::size_t Phase_Name_Length = 164;
constexpr const char *Invocation =
    " => The program should be invoked with the name of a CIF file or a buffer file!";

void put(std::string_view s) {
    rt::write_record(Console, s);
}

void set_error(const std::string &message) {
    ERR_Phasmoro = true;
    ERR_Phasmoro_Mess = message.substr(0, std::min(message.size(), Phasmoro_Message_Length));
}

std::string cut(std::string_view s, std::size_t n) {
    return lkrn_text::trimmed(s.substr(0, std::min(n, s.size())));
}

// The atoms of the phases before `phase` come first in the model's one atom list.
int atoms_before(int phase) {
    int n = 0;
    for (int j = 1; j < phase; ++j)
        n += t::Phase_Header(j).Nat;
    return n;
}

// The control file's type of an atom: the ion of a charged type word (Ca2+, O2-, Fe+3)
// where the X-ray form-factor table has that ion ("Ca+2"), else the element.
std::string atom_type(const lkrn_atoms::Atom_Type &a) {
    const std::string word = lkrn_text::trimmed(a.Scatt_Symbol);
    if (const std::string element = lkrn_scattering_tables::magnetic_key_element(word);
        !element.empty())
        return element;
    const std::string element = cut(a.Chem_Symbol, 2);
    if (word.size() <= element.size() ||
        lkrn_text::lower(word.substr(0, element.size())) != lkrn_text::lower(element))
        return element;
    const std::string charge = word.substr(element.size());
    char sign = ' ';
    std::string digits;
    for (char c : charge) {
        if ((c == '+' || c == '-') && sign == ' ')
            sign = c;
        else if (c >= '0' && c <= '9' && digits.empty())
            digits = c;
        else
            return element;
    }
    if (sign == ' ')
        return element;
    const std::string ion = element + sign + (digits.empty() ? "1" : digits);
    return lkrn_scattering_tables::find_xray_form_row(ion) > 0 ? ion : element;
}

// An occupancy or a B as a crystallographer writes it: most are computed (the site's share of
// the general position, 8 pi^2 U), and past the six significant figures that single precision
// holds of any decimal their last figures are binary noise. They are written to six figures,
// in the field's five decimals at least: 0.333333, not 0.33333334; 0.3925 from 0.785 on half a
// site, not 0.39249998. Fewer figures would move the structure factors (1/48 as 0.02083 is
// 1.6e-4 short).
float shown_value(float v) {
    if (!std::isfinite(v) || v == 0.0f)
        return v;
    const int decimals = std::max(5, 5 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    const double scale = std::pow(10.0, decimals);
    return static_cast<float>(std::round(static_cast<double>(v) * scale) / scale);
}

void store_atom(int i, const lkrn_atoms::Atom_Type &a, const cm::Cell_Type &cell) {
    t::Atom(i) = cut(a.Label, 6);
    t::Typ(i) = atom_type(a);
    for (int k = 0; k < 3; ++k)
        t::Atom_Param_Table.value(i, Atom_Slot::X + k) =
            sf::value_as_given(a.X[static_cast<std::size_t>(k)]);
    t::Atom_Param_Table.value(i, Atom_Slot::Occ) = shown_value(a.Occ);
    if (a.Thermal_Kind.substr(0, 5) == "aniso") {
        t::N_t(i) = 2;
        // The structure-file readers hand anisotropic atoms over as betas already.
        const std::string kind = lkrn_text::trimmed(a.U_Kind);
        const cm::Tensor6 beta = kind == "u_ij"   ? cm::convert_u_betas(a.U, cell)
                                 : kind == "b_ij" ? cm::convert_b_betas(a.U, cell)
                                                  : a.U;
        for (int k = 0; k < 6; ++k)
            t::Atom_Param_Table.value(i, Atom_Slot::Beta11 + k) = beta[static_cast<std::size_t>(k)];
        t::Atom_Param_Table.value(i, Atom_Slot::Biso) = 0.0f;
    } else {
        t::N_t(i) = 0;
        t::Atom_Param_Table.value(i, Atom_Slot::Biso) =
            a.Biso < 0.005f ? 1.0f : shown_value(a.Biso);
    }
}

// A group that no tabulated symbol gives goes by all its operators, its lattice translations
// among them: the reader keeps them as listed, the structure factor is the sum over the
// whole list, and the refinement program takes the reflections of a lattice letter alone
// from the operators' group.
void store_operators(int phase, const cs::Space_Group_Type &spg) {
    t::Phase_Header(phase).Isy = -1;
    auto &sym = t::Phase_Symmetry(phase);
    sym.Spg_Kind = 2;
    sym.Spg_Symbol = "P";
    sym.Nsym = sym.NumOps = spg.Multiplicity;
    sym.Cen = 1;
    sym.Laue = cs::get_laue_num(spg.Laue_Class);
    sym.MagMat = 0;
    sym.Symmetry_Lines.clear();
    for (int k = 0; k < spg.Multiplicity; ++k)
        sym.Symmetry_Lines.push_back(
            "SYMM " + lkrn_text::trimmed(spg.SymopSymb[static_cast<std::size_t>(k)]));
}

// The rotations of a group with their negatives, sorted: its Laue class in its axes.
std::vector<cs::Rot3> laue_rotations(const cs::Space_Group_Type &g) {
    std::vector<cs::Rot3> r;
    for (int k = 0; k < g.Multiplicity && k < static_cast<int>(g.SymOp.size()); ++k) {
        const cs::Rot3 &a = g.SymOp[static_cast<std::size_t>(k)].Rot;
        cs::Rot3 m = a;
        m *= -1;
        r.push_back(a);
        r.push_back(m);
    }
    const auto less = [](const cs::Rot3 &a, const cs::Rot3 &b) {
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                if (a(i, j) != b(i, j))
                    return a(i, j) < b(i, j);
        return false;
    };
    std::sort(r.begin(), r.end(), less);
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

// Whether a group listed without lattice translations has the rotations of its Laue class in
// a tabulated setting. The refinement program takes the reflections, their equivalents and the
// cell constraints of a group given by its operators from its Laue class in that orientation:
// a centred group written in its primitive cell (a C, I, F or R lattice as a P one) has
// rotations no such setting has, and would list reflections its lattice forbids. A list with
// its own lattice translations (the nuclear cell of a magnetic structure) is left as it was.
bool tabulated_axes(const cs::Space_Group_Type &spg) {
    int pure = 0;
    for (int k = 0; k < spg.Multiplicity && k < static_cast<int>(spg.SymOp.size()); ++k)
        pure += spg.SymOp[static_cast<std::size_t>(k)].Rot == cs::Rot3::identity() ? 1 : 0;
    if (pure > 1)
        return true;
    static constexpr std::string_view Classes[] = {
        "P -1",      "P 1 2/m 1", "P 1 1 2/m", "P 2/m 1 1", "P m m m", "P 4/m",
        "P 4/m m m", "P -3",      "P -3 m 1",  "P -3 1 m",  "R -3 :R", "R -3 m :R",
        "P 6/m",     "P 6/m m m", "P m -3",    "P m -3 m"};
    // The module's record of the last group built stays that of the file's group.
    const lkrn_error::State_Guard keep(cs::Lat_Symbol, cs::Lat_Number, cs::Lat_Count,
                                       cs::Lat_Vectors, cs::Hexa_Mode, cs::ERR_Symm,
                                       cs::ERR_Symm_Mess);
    const std::vector<cs::Rot3> mine = laue_rotations(spg);
    bool found = false;
    for (std::string_view symbol : Classes) {
        cs::Space_Group_Type g;
        cs::Set_SpaceGroup(symbol, g);
        found = found || (!cs::ERR_Symm && laue_rotations(g) == mine);
    }
    return found;
}

bool finite_cell(const cm::Cell_Type &cell) {
    for (std::size_t k = 0; k < 3; ++k)
        if (!std::isfinite(cell.cell[k]) || !std::isfinite(cell.ang[k]))
            return false;
    return true;
}

bool finite_atom(const lkrn_atoms::Atom_Type &a) {
    bool ok = std::isfinite(a.Occ) && std::isfinite(a.Biso);
    for (float v : a.X)
        ok = ok && std::isfinite(v);
    for (float v : a.U)
        ok = ok && std::isfinite(v);
    return ok;
}

// A real of 2^23 or more has no fraction left: a coordinate that large is no position in the
// cell, and would reach the control file as a number of thirty digits.
constexpr float Max_Coordinate = 8388608.0f;

bool within_cells(const lkrn_atoms::Atom_Type &a) {
    for (float v : a.X)
        if (!(std::fabs(v) < Max_Coordinate))
            return false;
    return true;
}

// The reader's mode for an extension, empty for one no reader takes.
std::string reader_mode(const std::string &extension) {
    if (extension == "lkf" || extension == "cif" || extension == "pcr")
        return extension;
    if (extension == "ins" || extension == "res")
        return "shx";
    return {};
}

// Every pattern slot gets the pattern's flags; pattern 1 its range, background and files.
void set_pattern_values(int irf, const std::string &code, const std::string &irf_file) {
    for (int p = 1; p <= Model_Patterns; ++p) {
        t::Job(p) = 0;
        t::Npr(p) = 7;
        // Chebychev polynomial of 5 coefficients: the model keeps the count and its sign apart.
        t::Nba(p) = 5;
        t::Background_Sign(p) = -1;
        t::Nex(p) = 2;
        t::Nsc(p) = 0;
        t::Nor(p) = 1;
        t::Iwg(p) = 0;
        t::Res(p) = irf;
        t::Prf(p) = 3;
        t::Ins(p) = 10;
        t::Ls1(p) = 0;
        t::Ls2(p) = 0;
        t::Ls3(p) = 0;
        t::Hkl(p) = 0;
        t::Fou(p) = 0;
        t::Ana(p) = 0;
    }
    t::Thmin(1) = 4.0f;
    t::Step(1) = 0.02f;
    t::Thmax(1) = 120.0f;
    t::Wdt(1) = 15.0f;
    // A laboratory tube without monochromator: unpolarised, 1 + cos^2 2theta.
    t::Cthm(1) = 1.0f;
    t::MuR(1) = {0.0f, 0.0f};
    t::AsyLim(1) = 180.0f;
    t::Rpolarz(1) = 0.0f;
    t::Pattern_Globals.value(1, Pattern_Slot::Background) = 100.0f;
    g::Run_File_Names[0] = code;
    g::Run_File_Names[1] = code;
    g::Data_File_Extension(1) = ".dat";
    g::Irf_File_Name(1) = irf_file;
}

void set_phase_slots() {
    for (int j = 1; j <= t::Max_Phases; ++j) {
        t::Phase_Header(j).Nat = 0;
        t::Phase_Header(j).Jbt = 0;
        for (int p = 1; p <= Model_Patterns; ++p)
            t::Phase_Pattern(j, p).Irf = 0;
        t::Phase_Pattern(j, 1).Contr = 1;
        t::Phase_Pattern(j, 1).Npr = 7;
    }
}

void set_file_values(const std::string &title) {
    t::Title = cut(title, Title_Length);
    g::Global_Chi2 = 99999.0f;
    t::Single_Pattern_Layout = true;
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    t::Dum = 0;
    t::Opt = false;
    t::Aut = true;
    t::Pcr = 1;
    t::NLI = 0;
    t::Rpa = 0;
    t::Sym = 0;
    t::Sho = 0;
}

// The editor's model with its limits and work arrays, reset to its start values.
void start_model() {
    lkrn_editor_model::Set_Editor_Limits();
    lkrn_run_dimensions::Read_Dimension_File();
    lkrn_work_arrays::Deallocate_Work_Arrays();
    if (!lkrn_editor_model::Run_Allocating_Step([] { lkrn_work_arrays::Allocate_Work_Arrays(); },
                                                [](const std::string &report) { put(report); }))
        throw rt::Program_Stop("Allocation error", 1);
    lkrn_editor_read::Reset_Editor_Model();
}

// The buffer file's names, echoed; a file that cannot be read ends the run.
std::vector<std::string> read_buffer(const std::string &file) {
    const int unit = rt::free_unit(10);
    if (unit < 0 || rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read}) != 0) {
        lkrn_console_messages::write_file_failure(file, 0,
                                                  rt::file_exists(file)
                                                      ? "the buffer file cannot be opened"
                                                      : "the buffer file is not found");
        throw rt::Program_Stop("buffer file", 1);
    }
    std::vector<std::string> names;
    for (std::string line; rt::read_record(unit, line) == 0;) {
        // Names are taken whole: a cut one is another file.
        names.push_back(lkrn_text::trimmed(line));
        if (static_cast<int>(names.size()) == Max_Phase_Files)
            break;
        put(rt::write_fmt("(a,i2,a,a)", {" => Phase #", static_cast<int>(names.size()),
                                         "  file: ", names.back()}));
    }
    rt::close_unit(unit);
    put(rt::write_fmt("(a,i3)", {" => TOTAL number of phases: ", static_cast<int>(names.size())}));
    return names;
}

} // namespace

void init_err_phasmoro() {
    ERR_Phasmoro = false;
    ERR_Phasmoro_Mess.clear();
}

lkrn_front_end::Front_End_Roles Phasmoro_Roles() {
    return lkrn_editor_model::Editor_Roles();
}

void Load_Phase_From_File(int phase, const std::string &name, int label_mode) {
    (void)label_mode; // the labels are always kept as read
    // The extension is the file's own: a folder's point (run.2/, data.cif/) names no kind.
    const std::size_t dot = rt::last_extension_point(name);
    if (dot == std::string::npos) {
        set_error("Impossible to detect the type of atoms data");
        return;
    }
    // An mCIF by its own extension, as kstr and the magnetic databases name it, is a CIF.
    const std::string extension = lkrn_text::lower(name.substr(dot + 1));
    const std::string mode =
        extension == "mcif" ? std::string("cif") : reader_mode(extension.substr(0, 3));
    if (mode.empty()) {
        set_error("Unknown kind of structure file (not lkf, cif, pcr, ins or res): " + name);
        return;
    }
    cm::Cell_Type cell;
    cs::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    sf::init_err_form();
    const int first = atoms_before(phase);
    {
        // The reader stops at the first atom the control file has no room for, so that a
        // file of a million atoms is refused without taking them all.
        struct Room_Guard {
            ~Room_Guard() { sf::Atom_Room = 0; }
        } guard;
        sf::Atom_Room = std::max(t::Max_Atoms - first, 0) + 1;
        sf::Read_Structure_File(name, cell, spg, atoms, mode);
    }
    if (sf::ERR_Form && sf::ERR_Form_Place.field == sf::Atom_Room_Field) {
        set_error(name + ", line " + rt::int_text(sf::ERR_Form_Place.line) + ": at least " +
                  rt::write_fmt("(i0)", {t::Max_Atoms + 2}) + " atoms in all, more than the " +
                  rt::write_fmt("(i0)", {t::Max_Atoms}) + " a control file can hold");
        return;
    }
    if (sf::ERR_Form) {
        // A reader that knows the line at fault names it with the file.
        const std::string why = lkrn_text::trimmed(sf::ERR_Form_Mess);
        const int line = sf::ERR_Form_Place.line;
        std::string reason = lkrn_text::trimmed(why.starts_with("=>") ? why.substr(2) : why);
        // The file is named once, with its line.
        if (reason.starts_with(name + ": "))
            reason.erase(0, name.size() + 2);
        set_error(line > 0 ? name + ", line " + rt::int_text(line) + ": " + reason
                  : why.find(name) != std::string::npos ? why
                                                        : name + ": " + reason);
        return;
    }
    if (!sf::Form_Remark.empty())
        put(" => " + name + ":" + sf::Form_Remark.substr(3));
    // The control file names the group by a text that builds the same operators again: the
    // symbol with its setting, or a tabulated Hall symbol. The refinement program generates
    // reflections only for tabulated settings, so a group in another origin goes by all its
    // operators under a primitive lattice, rather than under a symbol that puts the atoms
    // elsewhere.
    std::optional<cs::Group_Text> group = cs::group_text_of(spg);
    if (group && group->hall) {
        cs::Space_Group_Type rebuilt;
        cs::Set_SpaceGroup(group->text, rebuilt, nullptr, std::nullopt, std::string_view("HAL"));
        if (cs::ERR_Symm || rebuilt.Number == 0)
            group.reset();
        cs::init_err_symm();
    }
    if (!group && spg.Multiplicity > 0 && !tabulated_axes(spg)) {
        set_error(name + ": operators of point group " + lkrn_text::trimmed(spg.Point_Group) +
                  " in axes no tabulated setting has (a centred cell written as a primitive "
                  "one): give the structure in its conventional cell");
        return;
    }
    if (!group && (spg.Multiplicity <= 0 || spg.Multiplicity > t::Max_Operators)) {
        set_error(name +
                  ": no space-group symbol gives the operators of the file (an origin that no "
                  "symbol names); give the structure in a tabulated setting");
        return;
    }
    // A value past the range of a real (1e40 in a CIF) would reach the control file as
    // "Infinity", which no reader of the suite takes.
    if (!finite_cell(cell)) {
        set_error(name + ": the cell parameters are not finite numbers");
        return;
    }
    for (int i = 0; i < atoms.Natoms; ++i)
        if (!finite_atom(atoms.Atom[static_cast<std::size_t>(i)])) {
            set_error(name + ": the values of the atom " +
                      lkrn_text::trimmed(atoms.Atom[static_cast<std::size_t>(i)].Label) +
                      " are not finite numbers");
            return;
        }
    for (int i = 0; i < atoms.Natoms; ++i)
        if (!within_cells(atoms.Atom[static_cast<std::size_t>(i)])) {
            set_error(name + ": a coordinate of the atom " +
                      lkrn_text::trimmed(atoms.Atom[static_cast<std::size_t>(i)].Label) +
                      " lies 8388608 cells or more from the origin: no position in the cell");
            return;
        }
    if (atoms.Natoms <= 0) {
        set_error(name + ": the file holds no atoms");
        return;
    }
    // A NaN occupancy or an infinite B reads as no value at all, which the readers replace
    // with their defaults: refused with its line.
    if (const auto bad = rt::first_non_finite_in_file(name)) {
        set_error(name + ", line " + rt::int_text(bad->line) + ": " +
                  rt::non_finite_reason(bad->item));
        return;
    }
    if (first + atoms.Natoms > t::Max_Atoms) {
        set_error(name + ": " + rt::write_fmt("(i0)", {first + atoms.Natoms}) +
                  " atoms in all, more than the " + rt::write_fmt("(i0)", {t::Max_Atoms}) +
                  " a control file can hold");
        return;
    }
    auto &head = t::Phase_Header(phase);
    head.Name = cut(name, Phase_Name_Length);
    head.Nat = atoms.Natoms;
    for (int i = 1; i <= atoms.Natoms; ++i)
        store_atom(first + i, atoms.Atom[static_cast<std::size_t>(i - 1)], cell);
    // The cell and the positions as the file gave them; the betas come from the cell held.
    t::Phase_Cell(phase, 1) = {sf::value_as_given(cell.cell[0]), sf::value_as_given(cell.cell[1]),
                               sf::value_as_given(cell.cell[2]), sf::value_as_given(cell.ang[0]),
                               sf::value_as_given(cell.ang[1]),  sf::value_as_given(cell.ang[2])};
    // The reset gives only phase 1 a working profile; a later phase with zero widths and no
    // resolution file would make the refinement program refuse the file.
    if (phase > 1)
        for (int s :
             {Phase_Slot::Scale, Phase_Slot::U, Phase_Slot::V, Phase_Slot::W, Phase_Slot::X})
            t::Phase_Param_Table.value(phase, s, 1) = t::Phase_Param_Table.value(1, s, 1);
    auto &sym = t::Phase_Symmetry(phase);
    sym.Space_Group = spg;
    if (group) {
        head.Isy = 0;
        sym.Spg_Symbol = group->hall ? group->text : cut(group->text, 20);
        sym.Spg_Kind = group->hall ? 1 : 0;
    } else {
        store_operators(phase, spg);
    }
    lkrn_atoms::Deallocate_Atom_List(atoms);
}

int phasmoro_main(const std::vector<std::string> &args) {
    lkrn_front_end::install_roles(Phasmoro_Roles());
    if (args.empty()) {
        put(Invocation);
        return 1;
    }
    // Taken whole: a cut name is another file.
    const std::string arg = lkrn_text::trimmed(args[0]);
    std::vector<std::string> files;
    std::string code, title = "COMM  Phases extracted from file: ";
    // Looked for in the file's own name: a folder's (my.bufs/, data.cif.d/) would name the
    // control file after the folder, beside it.
    const std::size_t slash = arg.find_last_of("/\\");
    const std::size_t own = slash == std::string::npos ? 0 : slash + 1;
    if (const std::size_t at = arg.find(".buf", own); at != std::string::npos) {
        code = arg.substr(0, at);
        title += arg;
        files = read_buffer(arg);
    } else if (std::size_t at = arg.find(".cif", own);
               at != std::string::npos || (at = arg.find(".mcif", own)) != std::string::npos) {
        // The launcher starts Phasmoro on the code's .mcif.
        code = arg.substr(0, at);
        title += code;
        files.push_back(arg);
    } else {
        put(Invocation);
        return 1;
    }
    // The control file written is named after the buffer: a buffer that lists it would have the
    // user's own file replaced by the one made from it.
    const std::string written = code + ".pcr";
    for (const std::string &file : files) {
        std::error_code ec;
        if (std::filesystem::equivalent(file, written, ec)) {
            put(" => " + file + " is one of the files to read: " + written +
                " is not written over it");
            return 1;
        }
    }
    int irf = 0;
    std::string irf_file;
    if (args.size() >= 2) {
        if (rt::read_list(args[1], {irf}) != 0) {
            put(" => Bad number for the IRF file !");
            return 1;
        }
        if (args.size() >= 3)
            irf_file = cut(args[2], Irf_Name_Length);
    }
    start_model();
    set_file_values(title);
    set_pattern_values(irf, code, irf_file);
    set_phase_slots();
    // A phase that does not load is left out: the phases after it move up.
    int loaded = 0;
    for (const std::string &file : files) {
        init_err_phasmoro();
        Load_Phase_From_File(loaded + 1, file, Labels_As_Read);
        if (ERR_Phasmoro) {
            // Said once: the message names the file (and the line where the reader knows it).
            put(" => ERROR: " + lkrn_text::trimmed(ERR_Phasmoro_Mess));
            t::Phase_Header(loaded + 1).Nat = 0;
            continue;
        }
        ++loaded;
    }
    if (loaded == 0) {
        put(" => No phase could be loaded: " + code + ".pcr is not written");
        return 1;
    }
    t::Nph = loaded;
    const auto saved = lkrn_editor_save::Save_Control_File(code + ".pcr");
    if (saved.error_code != 0) {
        for (const std::string &line : saved.messages)
            put(line);
        put(" => The control file " + code + ".pcr could not be written");
        return 1;
    }
    return 0;
}

} // namespace lkrn_phasmoro
