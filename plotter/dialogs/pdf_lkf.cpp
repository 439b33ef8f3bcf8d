/*
 * Builds an LKF file from a dialog where a structure is imported or typed and the calculation
 * settings are entered. Prepare_PDF_LKF_File runs the message loop; an import button fills the
 * structure records kept in state(), and Fill_PDF_Dialog turns them into the three texts on show.
 * Saving goes the other way: save reads the values and texts back, rebuilds the records from the
 * texts and writes the file from them. The shared Pdf_State outlives the dialog, so a later
 * opening can show the former work. A failed import or save shows a message and leaves the dialog
 * open.
 */
#include "plotter/dialogs/pdf_lkf.h"

#include <array>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "plotter/dialogs/dialog_messages.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace sf = lkrn_structure_files;
using lkrn_gui_messages::Error_Message;

namespace {

constexpr int Cancel_Button = 2;
constexpr int Cif_Button = 1452, Lkf_Button = 1681, Pcr_Button = 1685, Shelx_Button = 1686;
constexpr int Cell_Field = 1709, Group_Field = 1373, Neutrons = 1700, Xrays = 1701;
constexpr int Run_Button = 1708, Atoms_Field = 1687, Save_Button = 1706, Name_Field = 1707;
// Rmin, Rmax, step, Qmax, Qdamp, Qbroad, linear and quadratic sharpening.
constexpr std::array<int, 8> Value_Fields = {1689, 1691, 1693, 1695, 1697, 1699, 1703, 1705};
// Runs parallel to Value_Fields and Value_Labels: index i means the same setting in all three and
// in Pdf_State::values, so an insertion or a new order has to be made in each of them.
constexpr std::array<float, 8> Value_Starts = {0.5f,   20.0f, 0.01f, 30.0f,
                                               0.012f, 0.02f, 0.1f,  0.2f};
constexpr std::array<const char *, 8> Value_Labels = {
    "Rmin",
    "Rmax",
    "step",
    "Qmax",
    "Qdamp",
    "Qbroad",
    "Linear correlation sharpening coefficient",
    "Quadratic correlation sharpening coefficient"};
constexpr std::size_t Max_Lines = 400, Line_Length = 132;

// The texts are what the user sees and edits; the three records are the structure behind them. An
// import goes from records to texts, a save from texts to records. radiation is 1 for neutrons and
// 2 for X-rays.
struct Pdf_State {
    std::string cell, group, atoms; // 132, 132, 8000
    std::array<float, 8> values = Value_Starts;
    int radiation = 1;
    std::string output = "PDF_LKF_File.lkf";
    std::string import_name;
    lkrn_crystal_metrics::Cell_Type cell_record;
    lkrn_crystallographic_symmetry::Space_Group_Type group_record;
    lkrn_atoms::Atom_List_Type atom_list;
};
Pdf_State &state() {
    static Pdf_State s;
    return s;
}

std::string trim(std::string_view s) {
    return lkrn_text::trimmed(s);
}
std::string trim_right(std::string_view s) {
    return lkrn_text::trimmed_right(s);
}

// Pads with blanks or cuts to exactly n characters: "C" with n = 2 becomes "C ", which keeps the
// columns after a species aligned.
std::string fixed(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// One import button: the selector's filter and title, the mode passed to Read_Structure_File, and
// in zero the message for a read that gives no atom and no error text of its own.
struct Import {
    int button;
    const char *filter, *title, *mode, *zero;
};
constexpr Import Imports[] = {
    {Cif_Button, "Select a CIF file (*.cif)|*.cif|", "Import a CIF to a LKF file", "CIF",
     "The number of atoms is zero!, Check the CIF file "},
    {Lkf_Button, "Select a LKF file (*.lkf)|*.lkf|", "Import a LKF file", "LKF",
     "The number of atoms is zero!, Check the CIF file "},
    {Pcr_Button, "Select a PCR file (*.pcr)|*.pcr|", "Import a PCR file", "PCR",
     "The number of atoms is zero!, Check the PCR file "},
    {Shelx_Button, "Select a SHELX file (*.res,*.inp)|*.res;*.inp|", "Import a SHELX file", "SHX",
     "The number of atoms is zero!, Check the SHELX file "},
};

// Reads the chosen file into the kept records and shows them. After a cancelled selector nothing
// kept has changed; after a failed read the dialog's texts stay as they were, because
// Fill_PDF_Dialog is reached only on success.
void import_structure(const Import &im) {
    auto &s = state();
    std::string name = s.import_name;
    w::WSelectFile(im.filter, w::LoadDialog, name, im.title);
    // The file selector came in between, so the dialog is made current again before its fields are
    // used.
    w::WDialogSelect(Pdf_Lkf_Dialog);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || trim(name).empty())
        return;
    // Kept for two uses: it is the name the selector starts from next time, and it goes into the
    // Title line of the saved file.
    s.import_name = trim(name);
    // The error state is reset first, so that ERR_Form tested after the read tells of this file
    // and not of an earlier one.
    sf::init_err_form();
    // Emptied before the read, so that nothing of the former structure can mix with the new one,
    // such as atoms left over from a longer list.
    s.cell_record = {};
    s.group_record = {};
    s.atom_list = {};
    sf::Read_Structure_File(s.import_name, s.cell_record, s.group_record, s.atom_list, im.mode);
    w::WDialogSelect(Pdf_Lkf_Dialog);
    // A read without an error but with no atoms counts as a failure too. The reader's own message
    // is preferred, and im.zero stands in when there is none.
    if (sf::ERR_Form || s.atom_list.Natoms <= 0) {
        const std::string m = sf::ERR_Form ? trim(sf::ERR_Form_Mess) : std::string();
        Error_Message(m.empty() ? std::string(im.zero) : m);
        w::WDialogSelect(Pdf_Lkf_Dialog);
        return;
    }
    Fill_PDF_Dialog(s.cell, s.group, s.atoms);
}

// The kept values into the dialog.
void put_values() {
    const auto &s = state();
    for (std::size_t i = 0; i < Value_Fields.size(); ++i)
        w::WDialogPutReal(Value_Fields[i], s.values[i]);
    w::WDialogPutString(Name_Field, s.output);
    w::WDialogPutRadioButton(s.radiation == 2 ? Xrays : Neutrons);
}

// Reads the dialog back, rebuilds the structure and writes the file; false (with the
// message shown) when the atoms panel or the file fails.
bool save(bool imported, std::string &name) {
    auto &s = state();
    // The numbers are collected apart and stored together after the loop: if the fifth field
    // cannot be read, the four before it have not changed s.values either.
    std::array<float, Value_Fields.size()> typed{};
    for (std::size_t i = 0; i < Value_Fields.size(); ++i) {
        const auto v = detail::read_real_field(Value_Fields[i]);
        if (!v) {
            Error_Message(detail::unread_field_message(Value_Labels[i]));
            return false;
        }
        typed[i] = *v;
    }
    s.values = typed;
    w::WDialogGetString(Name_Field, s.output);
    s.output = trim(s.output);
    name = s.output;
    int which = Neutrons;
    w::WDialogGetRadioButton(Neutrons, which);
    // Any button other than Xrays counts as neutrons.
    s.radiation = which == Xrays ? 2 : 1;
    w::WDialogGetString(Cell_Field, s.cell);
    w::WDialogGetString(Group_Field, s.group);
    w::WDialogGetString(Atoms_Field, s.atoms);

    std::array<float, 6> c{};
    // The structure is rebuilt from the texts on show, not taken from the imported records, so
    // that corrections typed after an import reach the file.
    rt::read_list(s.cell, {c[0], c[1], c[2], c[3], c[4], c[5]});
    lkrn_crystal_metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, s.cell_record);
    s.group_record = {};
    lkrn_crystallographic_symmetry::Set_SpaceGroup(trim(s.group), s.group_record);

    std::vector<std::string> lines;
    // Cuts the text at line feeds, drops a carriage return before them and skips blank lines,
    // which do not count towards Max_Lines. With "Atom A", an empty line and "Atom B", each of the
    // first two ended by CR LF, the line feeds are at 7 and 9; the last line has none, so to
    // becomes the size, 16, and from = 17 ends the loop with two lines kept.
    for (std::size_t from = 0; from < s.atoms.size() && lines.size() < Max_Lines;) {
        std::size_t to = s.atoms.find('\n', from);
        if (to == std::string::npos)
            to = s.atoms.size();
        std::string line = s.atoms.substr(from, to - from);
        from = to + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (trim(line).empty())
            continue;
        lines.push_back(line.substr(0, std::min<std::size_t>(line.size(), Line_Length)));
    }
    // The atom list needs its size before it is filled, so the lines starting with ATOM in any
    // case are counted first. An anisotropic atom takes two lines, "Atom ..." and its U values,
    // but adds one to the count.
    int count = 0;
    for (const std::string &line : lines) {
        std::string head = trim(line).substr(0, 4);
        for (char &ch : head)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        count += head == "ATOM" ? 1 : 0;
    }
    int failed = 0;
    sf::init_err_form();
    lkrn_atoms::Allocate_Atom_List(count, s.atom_list, &failed);
    // The range handed over counts lines from 1 to lines.size(), both ends included.
    if (failed == 0 && count > 0)
        sf::Read_LKF_Atoms(lines, 1, static_cast<int>(lines.size()), s.atom_list);
    // No atom at all is refused too: a file without atoms is no input for the program.
    if (failed != 0 || sf::ERR_Form || count == 0) {
        Error_Message("Error reading the atoms panel!");
        return false;
    }

    const auto &v = s.values;
    // err carries the code of the open or, if that went well, of the close, so the one test after
    // the block reports both. Nothing is written when the open fails.
    const int unit = rt::free_unit(10, 99);
    int err = rt::open_unit_replacing(unit, name);
    if (err == 0) {
        rt::write_record(unit, "PATTERN_1   1.00");
        rt::write_record(
            unit, imported ? "Title   LKF-file imported from file:" + trim_right(s.import_name)
                           : std::string("Title   LKF-file created by Curvista-2006:"));
        rt::write_record(unit, "!           Rmin    Rstep     Rmax ");
        // The file wants the step between the limits, while values holds Rmin, Rmax, step; hence
        // the order 0, 2, 1. The starting values give 0.5000, 0.0100 and 20.0000 in columns nine
        // wide, under the heading written before.
        rt::write_record(unit, rt::write_fmt("(a,3f9.4)", {"PDF_RANGE ", v[0], v[2], v[1]}));
        rt::write_record(unit, rt::write_fmt("(a,f9.4)", {"QMAX  ", v[3]}));
        rt::write_record(unit, rt::write_fmt("(a,f9.4)", {"DAMP  ", v[4]}));
        rt::write_record(unit, rt::write_fmt("(a,f9.4)", {"BROAD ", v[5]}));
        rt::write_record(unit,
                         std::string("JOBTYPE ") + (s.radiation == 2 ? "X-rays" : "Neutrons"));
        // The pattern's settings come first and the phase follows: its heading, the structure from
        // the rebuilt records, and last the two sharpening coefficients v[6] and v[7].
        rt::write_record(unit, "PHASE_01   1.00");
        sf::Write_LKF(unit, s.cell_record, s.group_record, s.atom_list);
        rt::write_record(unit, rt::write_fmt("(a,2f9.4)", {"DELTAS", v[6], v[7]}));
        err = rt::close_unit(unit);
    }
    if (err != 0) {
        Error_Message("Error writing the file " + name + ": " + rt::file_error_message(err));
        return false;
    }
    return true;
}

} // namespace

// Goes from the records in state() to the texts and fields. The arguments are overwritten, not
// read; callers here pass the state's own strings, so the kept texts and the dialog agree
// afterwards.
void Fill_PDF_Dialog(std::string &cell, std::string &group, std::string &atoms) {
    const auto &s = state();
    const auto &c = s.cell_record;
    cell = rt::write_fmt("(3f12.5,3f10.4)",
                         {c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]});
    group = fixed(s.group_record.HM_Symbol, 20);
    atoms.clear();
    for (int i = 0; i < s.atom_list.Natoms; ++i) {
        const auto &a = s.atom_list.Atom[static_cast<std::size_t>(i)];
        // Builds the same layout that save takes apart: a line starting with "Atom", ended by CR
        // LF, with the coordinates, Biso and occupancy in that order.
        atoms += "Atom " + trim_right(a.Label) + "  " + fixed(a.Chem_Symbol, 2) + "  " +
                 rt::write_fmt("(5f9.5)", {a.X[0], a.X[1], a.X[2], a.Biso, a.Occ}) + "\r\n";
        // An anisotropic atom gets a second line with the kind of its U values and the six values.
        // It must follow its atom directly, since it carries no label of its own.
        if (trim(a.Thermal_Kind) == "aniso")
            atoms += fixed(a.U_Kind, 4) + "    " +
                     rt::write_fmt("(6f12.6)", {a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]}) +
                     "\r\n";
    }
    w::WDialogPutString(Cell_Field, cell);
    w::WDialogPutString(Group_Field, group);
    w::WDialogPutString(Atoms_Field, atoms);
}

void Prepare_PDF_LKF_File(std::string &name, int &run) {
    name.clear();
    run = 0;
    bool imported = false;
    auto &s = state();
    w::WDialogLoad(Pdf_Lkf_Dialog);
    // The starting settings go in first and stay on show unless the kept work replaces them below.
    for (std::size_t i = 0; i < Value_Fields.size(); ++i)
        w::WDialogPutReal(Value_Fields[i], Value_Starts[i]);
    w::WDialogPutString(Name_Field, "PDF_LKF_File.lkf");
    w::WDialogPutRadioButton(Neutrons);
    // The kept work returns only when cell, group and atoms are all non-blank; with one of them
    // blank, the starting values put above remain.
    if (!trim(s.cell).empty() && !trim(s.group).empty() && !trim(s.atoms).empty()) {
        Fill_PDF_Dialog(s.cell, s.group, s.atoms);
        put_values();
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Pdf_Lkf_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button)) {
            name.clear();
            break;
        }
        if (itype != w::PushButton)
            continue;
        bool done = false;
        for (const Import &im : Imports)
            if (m.value1 == im.button) {
                imported = true;
                import_structure(im);
                done = true;
            }
        if (done)
            continue;
        if (m.value1 == Save_Button || m.value1 == Run_Button) {
            // save writes into a separate string, so that name stays blank until a file has really
            // been written. After a failure the dialog is made current again and the loop goes on.
            std::string written;
            if (!save(imported, written)) {
                w::WDialogSelect(Pdf_Lkf_Dialog);
                continue;
            }
            name = written;
            // The caller tells the two buttons apart by run alone: both save the file in the same
            // way, and starting the program is left to the caller.
            run = m.value1 == Run_Button ? -1 : 0;
            break;
        }
    }
    w::WDialogUnload(Pdf_Lkf_Dialog);
}

void Reset_PDF_LKF_State() {
    state() = Pdf_State{};
}

void Register_Pdf_Lkf_Resources() {
    using K = kit::Field_Kind;
    // Labels take the number of their field plus 1000, so the Rmin field 1689 has label 2689; a
    // new field must keep clear of that range.
    kit::Dialog_Resource r;
    r.number = Pdf_Lkf_Dialog;
    r.caption = "Preparation of a LKF file appropriate for Pairon";
    r.fields = {{Cif_Button, K::Push_Button, "Import Cif"},
                {Lkf_Button, K::Push_Button, "Import LKF"},
                {Pcr_Button, K::Push_Button, "Import PCR"},
                {Shelx_Button, K::Push_Button, "Import SHELX"},
                {Cell_Field + 1000, K::Label, "Cell parameters   a  b  c  alpha  beta  gamma"},
                {Cell_Field, K::String, ""},
                {Group_Field + 1000, K::Label, "Space Group:"},
                {Group_Field, K::String, ""},
                {Neutrons, K::Radio, "Neutrons"},
                {Xrays, K::Radio, "X-rays"},
                {Run_Button, K::Push_Button, "Run Pairon"},
                {Atoms_Field + 1000, K::Label,
                 "Atoms window.        Enter atom strings as:     Label     Species       x/a     "
                 "y/b     z/c     Biso    Occ"},
                {Atoms_Field, K::Text, ""}};
    for (std::size_t i = 0; i < Value_Fields.size(); ++i) {
        r.fields.push_back({Value_Fields[i] + 1000, K::Label, Value_Labels[i]});
        r.fields.push_back({Value_Fields[i], K::Real, ""});
        r.companion.formats.push_back({Value_Fields[i], "(f10.4)"});
    }
    r.fields.push_back({Name_Field + 1000, K::Label, "Name of the output LKF file"});
    r.fields.push_back({Name_Field, K::String, ""});
    r.fields.push_back({Save_Button, K::Push_Button, "Save LKF"});
    r.fields.push_back({Cancel_Button, K::Push_Button, "Cancel"});
    kit::register_dialog(r);
}

} // namespace lkrn_plotter
