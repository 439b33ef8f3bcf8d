#include "editor/shell/structure_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "editor/control_file/editor_read.h"
#include "editor/shell/file_commands.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;
namespace su = lkrn_string_utilities;
namespace sf = lkrn_structure_files;
namespace cs = lkrn_crystallographic_symmetry;
namespace cm = lkrn_crystal_metrics;
using Lines = std::vector<std::string>;

constexpr const char *Missing_File = "The required input file wasn't found";
constexpr float Eight_Pi2 = 78.956825f;
// Atom slots of the model.
constexpr int Slot_X = 1, Slot_Biso = 4, Slot_Occ = 5, Slot_Beta11 = 13;

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}

// <code><ext>, or the file of that name whose extension differs only in case (NaCl.RES,
// PBSO4.CIF): the file dialog chose it. Empty when there is none.
std::string existing_file(const std::string &code, std::string_view ext) {
    return rt::file_of_extension_any_case(code, ext).value_or(std::string());
}

// The box of a structure file that is not there, naming it.
void missing_file(const std::string &names) {
    lkrn_gui_messages::Error_Message(std::string(Missing_File) + "\n" + names);
    Shell_State.Current_Code.clear();
}

std::string cut(std::string_view s, std::size_t n) {
    return std::string(lkrn_text::trim(s.substr(0, std::min(n, s.size()))));
}

// The lines of the file, blank-filled to length (or only cut there); false (the box shown,
// the model untouched) when there are none.
bool read_file_lines(const std::string &file, std::size_t length, Lines &lines, bool pad = true) {
    int n = 0;
    su::number_lines(file, n);
    if (n < 1) {
        lkrn_gui_messages::Error_Message("No lines could be read");
        return false;
    }
    lines.assign(static_cast<std::size_t>(n), std::string());
    su::reading_lines(file, n, lines);
    for (std::string &l : lines)
        // Cut between characters: a title's accented letter at the cut is not split.
        l = pad ? lkrn_text::fit(lkrn_text::cut_whole(l, length), length)
                : std::string(lkrn_text::cut_whole(l, length));
    return true;
}

// The new model's fixed fields: one pattern, one phase contributing to it.
void start_model() {
    Ensure_Work_Arrays();
    lkrn_editor_read::Reset_Unread_Model();
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    t::Nph = 1;
    t::Pcr = 1;
    t::Aut = true;
    t::Single_Pattern_Layout = true;
    g::Run_File_Names[1].clear();
    t::Phase_Pattern(1, 1).Contr = 1;
}

void set_title(const std::string &title) {
    t::Title = "COMM " + trimmed(title);
}

void set_cell(const std::array<float, 6> &cell, cm::Cell_Type &celda) {
    // The cell the control file gets as the file gave it; the metrics (and betas) are the
    // reader's.
    for (std::size_t k = 0; k < 6; ++k)
        t::Phase_Cell(1, 1)[k] = sf::value_as_given(cell[k]);
    cm::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, celda);
}

void set_group(const cs::Space_Group_Type &spg) {
    auto &sym = t::Phase_Symmetry(1);
    sym.Space_Group = spg;
    sym.Spg_Symbol = cut(spg.HM_Symbol, 20);
}

// The control file names the group by a text that builds its operators again (its symbol
// with its setting, or a tabulated Hall symbol), else by all its operators under a lattice
// letter, as Phasmoro writes it.
void set_group_by_text(const cs::Space_Group_Type &spg) {
    auto &sym = t::Phase_Symmetry(1);
    sym.Space_Group = spg;
    std::optional<cs::Group_Text> group = cs::group_text_of(spg);
    if (group && group->hall) {
        cs::Space_Group_Type rebuilt;
        cs::Set_SpaceGroup(group->text, rebuilt, nullptr, std::nullopt, std::string_view("HAL"));
        if (cs::ERR_Symm || rebuilt.Number == 0)
            group.reset();
        cs::init_err_symm();
    }
    if (group || spg.Multiplicity > t::Max_Operators) {
        t::Phase_Header(1).Isy = 0;
        sym.Spg_Symbol =
            group ? (group->hall ? group->text : cut(group->text, 20)) : cut(spg.HM_Symbol, 20);
        sym.Spg_Kind = group && group->hall ? 1 : 0;
        return;
    }
    t::Phase_Header(1).Isy = -1;
    sym.Spg_Kind = 2;
    sym.Spg_Symbol = "P";
    sym.Nsym = sym.NumOps = spg.Multiplicity;
    sym.Cen = 1;
    sym.Laue = cs::get_laue_num(spg.Laue_Class);
    sym.MagMat = 0;
    sym.Symmetry_Lines.clear();
    for (int k = 0; k < spg.Multiplicity; ++k)
        sym.Symmetry_Lines.push_back("SYMM " + trimmed(spg.SymopSymb[static_cast<std::size_t>(k)]));
}

// More atoms than the model holds would overrun it: the import is refused.
bool atoms_fit(const std::string &file, int natoms) {
    if (natoms <= t::Max_Atoms)
        return true;
    lkrn_gui_messages::Error_Message(
        file + ": " + lkrn_runtime::int_text(natoms) + " atoms, more than the " +
        lkrn_runtime::int_text(t::Max_Atoms) + " a control file can hold");
    t::Phase_Header(1).Nat = 0;
    return false;
}

void put_atom(int i, const sf::Atom_Type &a, const std::string &typ) {
    t::Atom(i) = cut(a.Label, 6);
    t::Typ(i) = typ;
    for (int k = 0; k < 3; ++k)
        t::Atom_Param_Table.value(i, Slot_X + k) =
            sf::value_as_given(a.X[static_cast<std::size_t>(k)]);
}

void put_betas(int i, const sf::Atom_Type &a, const cm::Cell_Type &celda) {
    t::N_t(i) = 2;
    const cm::Tensor6 b = cm::convert_u_betas(a.U, celda);
    for (int k = 0; k < 6; ++k)
        t::Atom_Param_Table.value(i, Slot_Beta11 + k) = b[static_cast<std::size_t>(k)];
}

// The text after the keyword on the first line from `first` on that starts with it, as the
// library's LKF reader finds its keywords (a title "NaCl unit cell" is no cell line); the
// line's number, 0 (and a blank text) when there is none.
int keyword_text(const Lines &lines, int first, std::string_view keyword, std::string &text) {
    text.clear();
    int at = sf::lkf_keyword_line(lines, first, static_cast<int>(lines.size()), keyword);
    if (at > 0)
        su::read_key_str(lines, at, at, keyword, text);
    return at;
}

void set_current_from(const std::string &name) {
    Vosil_Settings.Last_Directory = Folder_Of(name);
    Shell_State.Current_Code = Without_Extension(name);
}

// The file dialog of a chooser; the chosen name, blank when cancelled.
std::string choose(std::string start, const char *filter) {
    constexpr int May_Create = 8192;
    w::WSelectFile(filter, w::LoadDialog | May_Create, start, "Kestrand Editor Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return {};
    start = trimmed(start);
    const std::string folder = Folder_Of(start);
    if (!folder.empty())
        w::IOsDirChange(folder);
    return start;
}

std::string last_directory_and(const char *pattern) {
    return trimmed(Vosil_Settings.Last_Directory) + Vosil_Settings.Path_Separator + pattern;
}

} // namespace

void Import_Shelx_File() {
    const std::string code = trimmed(Shell_State.Current_Code);
    if (code.empty())
        return;
    std::string file = existing_file(code, ".ins");
    if (file.empty())
        file = existing_file(code, ".res");
    if (file.empty()) {
        missing_file(code + ".ins or " + code + ".res");
        return;
    }
    Lines lines;
    if (!read_file_lines(file, 80, lines))
        return;
    start_model();
    const int n = static_cast<int>(lines.size());
    int first = 1;
    std::string title;
    sf::Read_Shelx_Title(lines, first, n, title, 150);
    t::Phase_Header(1).Name = trimmed(title);
    set_title(title);
    // The instructions as SHELX reads them, as Phasmoro's reader takes them: a remark, a tab
    // or a title naming an instruction left a line unread or was read for it.
    const std::vector<std::string> code_lines = sf::Shelx_Instruction_Lines(lines, n);
    const sf::Lines instructions(code_lines);
    sf::init_err_form();
    std::array<float, 6> cell{};
    float wave = 0.0f;
    first = 1;
    sf::Read_Shelx_Cell(instructions, first, n, cell, nullptr, &wave);
    t::Lambda(1) = {wave, wave};
    t::Lambda_Weight(1) = {1.0f, 1.0f};
    cm::Cell_Type celda;
    set_cell(cell, celda);
    int latt = 1, nsym = 0;
    first = 1;
    sf::Read_Shelx_Latt(instructions, first, n, latt);
    std::vector<std::string> ops(48 + 4);
    first = 1;
    sf::Read_Shelx_Symm(instructions, first, n, nsym, std::span<std::string>(ops.data(), 48), 40);
    ops.resize(static_cast<std::size_t>(nsym));
    if (latt > 0)
        ops.emplace_back("-X,-Y,-Z");
    static const std::vector<std::vector<std::string>> centring{
        {},
        {},
        {"X+1/2,Y+1/2,Z+1/2"},
        {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"},
        {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"},
        {"X,Y+1/2,Z+1/2"},
        {"X+1/2,Y,Z+1/2"},
        {"X+1/2,Y+1/2,Z"}};
    const int kind = std::abs(latt);
    if (kind < static_cast<int>(centring.size()))
        for (const std::string &c : centring[static_cast<std::size_t>(kind)])
            ops.push_back(c);
    cs::Space_Group_Type spg;
    // The build from generators derives the Hall symbol and the table's spelling of the
    // Hermann-Mauguin symbol itself; a second derivation would give it in capitals.
    cs::Set_SpaceGroup("", spg, &ops, static_cast<int>(ops.size()), "gen");
    set_group(spg);
    std::array<std::string, 15> species;
    // Room for every free variable a sof can name (10m + p, m up to 99): one past the tenth
    // was refused as missing.
    std::array<float, 99> fvar{};
    int nelem = 0, nfvar = 0;
    first = 1;
    sf::Read_Shelx_Sfac_Unit(instructions, first, n, nelem, species, {}, 2);
    first = 1;
    sf::Read_Shelx_Fvar(instructions, first, n, nfvar, fvar);
    sf::Atom_List_Type atoms;
    sf::Read_Shelx_Atoms(
        instructions, 1, n, nfvar, fvar,
        std::span<const std::string>(species.data(), static_cast<std::size_t>(std::max(nelem, 0))),
        celda, atoms);
    // An atom that does not read, or names a type or free variable the file lacks, was left
    // out without a word: the file is refused as Phasmoro refuses it, with its line.
    if (sf::ERR_Form) {
        const int line = sf::ERR_Form_Place.line;
        lkrn_gui_messages::Error_Message(
            file + (line > 0 ? ", line " + rt::int_text(line) : std::string()) + ": " +
            trimmed(sf::ERR_Form_Mess));
        sf::init_err_form();
        t::Phase_Header(1).Nat = 0;
        return;
    }
    if (!atoms_fit(file, atoms.Natoms))
        return;
    t::Phase_Header(1).Nat = atoms.Natoms;
    for (int i = 1; i <= atoms.Natoms; ++i) {
        const sf::Atom_Type &a = atoms.Atom[static_cast<std::size_t>(i - 1)];
        put_atom(i, a, cut(a.Chem_Symbol, 2));
        t::Atom_Param_Table.value(i, Slot_Occ) = a.Occ;
        // The refinement adds an atom's Biso to its betas: an anisotropic atom with the B of its
        // Ueq had its displacement counted twice, as the CIF import and Phasmoro do not.
        if (trimmed(a.Thermal_Kind).substr(0, 5) == "aniso") {
            put_betas(i, a, celda);
            t::Atom_Param_Table.value(i, Slot_Biso) = 0.0f;
            continue;
        }
        t::N_t(i) = 0;
        const float biso = Eight_Pi2 * a.Ueq;
        t::Atom_Param_Table.value(i, Slot_Biso) = biso < 0.0f ? 1.0f : biso;
    }
    Enable_File_Commands(true);
}

void Import_Cif_File() {
    const std::string code = trimmed(Shell_State.Current_Code);
    if (code.empty())
        return;
    const std::string file = existing_file(code, ".cif");
    if (file.empty()) {
        missing_file(code + ".cif");
        return;
    }
    Lines lines;
    // A CIF line may be 2048 characters long (a row cut at 132 lost its last values).
    if (!read_file_lines(file, 2048, lines, false))
        return;
    const int n = static_cast<int>(lines.size());
    // The structure as Phasmoro takes it: the operators, where the file lists them, over a
    // symbol that names another origin, a plain R symbol over a rhombohedral cell in those
    // axes, an mCIF's operators with its centrings, DDLm names, elements from labels; a
    // file that cannot give it whole (a row cut short) is refused, the model untouched.
    cm::Cell_Type read_cell;
    cs::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
    sf::init_err_form();
    sf::Read_Cif_Structure(lines, n, read_cell, spg, atoms, std::nullopt, std::nullopt, file);
    if (sf::ERR_Form) {
        const int line = sf::ERR_Form_Place.line;
        std::string why = trimmed(sf::ERR_Form_Mess);
        if (why.starts_with(file + ": "))
            why.erase(0, file.size() + 2);
        lkrn_gui_messages::Error_Message(
            file + (line > 0 ? ", line " + rt::int_text(line) : std::string()) + ": " + why);
        sf::init_err_form();
        return;
    }
    if (!atoms_fit(file, atoms.Natoms))
        return;
    start_model();
    int first = 1;
    std::string title;
    sf::Read_Cif_Title(lines, first, n, title, 150);
    t::Phase_Header(1).Name = trimmed(title);
    set_title(title);
    // The cell the structure reader took: read again from the lines as they stand, a cell
    // under DDLm names (_cell.length_a, as cctbx and gemmi write it) or after a tab was none.
    const std::array<float, 6> cell{read_cell.cell[0], read_cell.cell[1], read_cell.cell[2],
                                    read_cell.ang[0],  read_cell.ang[1],  read_cell.ang[2]};
    cm::Cell_Type celda;
    set_cell(cell, celda);
    set_group_by_text(spg);
    t::Phase_Header(1).Nat = atoms.Natoms;
    for (int i = 1; i <= atoms.Natoms; ++i) {
        const sf::Atom_Type &a = atoms.Atom[static_cast<std::size_t>(i - 1)];
        // Charges and oxidation states are no scattering types of the control file.
        std::string typ = lkrn_text::fit(a.Scatt_Symbol, 4);
        for (char &c : typ)
            if ((c >= '0' && c <= '9') || c == '+' || c == '-')
                c = ' ';
        const std::string element =
            lkrn_scattering_tables::magnetic_key_element(trimmed(a.Scatt_Symbol));
        put_atom(i, a, element.empty() ? trimmed(typ) : element);
        // The reader gives the site's share of the general position, and betas.
        t::Atom_Param_Table.value(i, Slot_Occ) = a.Occ;
        if (trimmed(a.Thermal_Kind).substr(0, 5) == "aniso") {
            t::N_t(i) = 2;
            for (int k = 0; k < 6; ++k)
                t::Atom_Param_Table.value(i, Slot_Beta11 + k) = a.U[static_cast<std::size_t>(k)];
            t::Atom_Param_Table.value(i, Slot_Biso) = 0.0f;
        } else {
            t::N_t(i) = 0;
            t::Atom_Param_Table.value(i, Slot_Biso) = a.Biso;
        }
    }
    Enable_File_Commands(true);
}

void Import_Text_File(const std::string &file) {
    Lines lines;
    if (!read_file_lines(file, 80, lines))
        return;
    start_model();
    const int n = static_cast<int>(lines.size());
    std::string text;
    keyword_text(lines, 1, "title", text);
    set_title(text);
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int count = 0;
    if (int at = sf::lkf_keyword_line(lines, 1, n, "cell"); at > 0)
        su::read_key_value(lines, at, at, "cell", v, iv, count);
    if (count != 6) {
        lkrn_gui_messages::Error_Message("Cannot read Cell parameters!");
        return;
    }
    cm::Cell_Type celda;
    set_cell({v[0], v[1], v[2], v[3], v[4], v[5]}, celda);
    keyword_text(lines, 1, "spgr", text);
    auto &sym = t::Phase_Symmetry(1);
    sym.Spg_Symbol = cut(trimmed(text), 20);
    cs::Set_SpaceGroup(sym.Spg_Symbol, sym.Space_Group);
    // Without a symbol the group stands on the file's SYMM or GEN lines, as the suite writes an
    // LKF file of a group no symbol names: the structure reader's group, as a CIF's operators
    // are taken (the group was left empty without a word).
    if (sym.Spg_Symbol.empty()) {
        cs::Space_Group_Type lkf_group;
        {
            const lkrn_error::State_Guard keep(cs::ERR_Symm, cs::ERR_Symm_Mess, sf::ERR_Form,
                                               sf::ERR_Form_Mess, sf::ERR_Form_Place,
                                               sf::Form_Remark);
            cm::Cell_Type lkf_cell;
            sf::Atom_List_Type lkf_atoms;
            sf::init_err_form();
            sf::Read_Structure_File(file, lkf_cell, lkf_group, lkf_atoms, "LKF");
        }
        if (lkf_group.Multiplicity > 0)
            set_group_by_text(lkf_group);
    }
    int nat = 0;
    for (int line = keyword_text(lines, 1, "atom", text); line > 0;
         line = keyword_text(lines, line + 1, "atom", text)) {
        std::string label, symbol;
        su::cutst(text, nullptr, &label);
        su::cutst(text, nullptr, &symbol);
        int k = 0;
        su::getnum(text, v, iv, k);
        if (k < 3)
            continue;
        if (nat + 1 > t::Max_Atoms) {
            atoms_fit(file, nat + 1);
            return;
        }
        const int i = ++nat;
        t::Atom(i) = cut(label, 6);
        t::Typ(i) = cut(symbol, 2);
        t::N_t(i) = 0;
        for (int c = 0; c < 3; ++c)
            t::Atom_Param_Table.value(i, Slot_X + c) =
                sf::value_as_given(v[static_cast<std::size_t>(c)]);
        t::Atom_Param_Table.value(i, Slot_Biso) = k >= 4 ? v[3] : 1.0f;
        // An atom given without its occupancy fills its site: m/M, as the structure-file
        // readers and the CIF import give it; 1.0 would count a special site M/m times over.
        const auto &spg = sym.Space_Group;
        t::Atom_Param_Table.value(i, Slot_Occ) = k >= 5 ? v[4]
                                                 : spg.Multiplicity > 0
                                                     ? cs::get_occ_site({v[0], v[1], v[2]}, spg)
                                                     : 1.0f;
    }
    t::Phase_Header(1).Nat = nat;
    Enable_File_Commands(true);
}

void Choose_Cif_File() {
    const std::string name =
        choose(last_directory_and("*.cif"), "Crystallographic Input File|*.cif|");
    if (name.empty())
        return;
    set_current_from(name);
    Import_Cif_File();
    Refresh_Status_Bar();
}

void Choose_Shelx_File() {
    const std::string last = trimmed(Vosil_Settings.Last_Directory);
    const std::string name =
        choose(last.empty() ? std::string() : last + Vosil_Settings.Path_Separator,
               "SHELX Input File|*.ins;*.res|");
    if (name.empty())
        return;
    set_current_from(name);
    Import_Shelx_File();
    Refresh_Status_Bar();
}

void Choose_Ascii_File() {
    const std::string name = choose(last_directory_and("*.*"), "Ascii Input File|*.*|");
    if (name.empty())
        return;
    set_current_from(name);
    Import_Text_File(name);
    Refresh_Status_Bar();
}

} // namespace lkrn_vosil
