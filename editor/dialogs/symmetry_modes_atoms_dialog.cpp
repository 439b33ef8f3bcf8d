/*
 * Edits the atoms, polarisation vectors and mode amplitudes of one phase in a single dialog and
 * writes them back on OK. Opening registers and loads the dialog, sizes and fills its grids from
 * the model, then messages go through one handler until it returns false. The phase number is kept
 * in a file-level variable set by the fill, and the toggling, reading and storing code depends on
 * it. The readers return an error text or nothing, so the store step can refuse bad input before
 * it changes the model. Atom cells and their buttons are handed to the code shared with the atoms
 * dialog.
 */
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/dialogs/atom_grids.h"
#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/symmetry_modes_atoms.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int Dialog = Symmetry_Modes_Atoms_Info_Dialog;
constexpr int Grid_Rows = Symmetry_Modes_Rows;
// Used both to write the real cells and to decide in Unedited_Value whether a cell was edited, so
// the two uses must stay the same format.
constexpr const char *Amplitude_Format = "(f11.6)";

// Set by Fill_Symmetry_Modes_Grids, which must therefore run before any message is handled.
int phase = 0;

// Turns a grid row, counted from 1, into a vector index: row 1 gives 0. Row 0 is not allowed, as
// it would wrap to a huge index.
std::size_t ix(int one_based) {
    return static_cast<std::size_t>(one_based - 1);
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Dialog;
    d.caption = "Atoms information (Symmetry Modes)";
    d.fields = {{1015, Field_Kind::Label, "List of Atoms"},
                {1007, Field_Kind::Label, "Number of Atoms:"},
                {At_Count, Field_Kind::Spin, ""},
                {At_Grid, Field_Kind::Grid, ""},
                {1352, Field_Kind::Label, "Anisotropic Thermal Factors / Form Factors"},
                {At_Extra_Grid, Field_Kind::Grid, ""},
                {1079, Field_Kind::Label, "Symmetry Modes Information"},
                {1008, Field_Kind::Label, "Number of Polarisation Vectors"},
                {Sm_Vector_Count, Field_Kind::Spin, ""},
                {Sm_Vector_Grid, Field_Kind::Grid, ""},
                {1009, Field_Kind::Label, "Number of Symmetry Modes"},
                {Sm_Mode_Count, Field_Kind::Spin, ""},
                {Sm_Mode_Grid, Field_Kind::Grid, ""},
                {Sm_Refine_Modes, Field_Kind::Push_Button, "Refine Mode Amplitudes"},
                {Sm_Fix_Modes, Field_Kind::Push_Button, "Fix All"},
                {At_Refine_Positions, Field_Kind::Push_Button, "Refine Positions"},
                {At_Refine_Biso, Field_Kind::Push_Button, "Refine B_iso"},
                {At_Refine_Baniso, Field_Kind::Push_Button, "Refine B_aniso"},
                {At_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    // These limits match the clamps in the read loops, which guard against a count outside the
    // range.
    d.companion.ranges = {{At_Count, 0, Max_Phase_Atoms},
                          {Sm_Vector_Count, 0, Max_Mode_Vectors},
                          {Sm_Mode_Count, 0, Max_Modes}};
    // Column order is a contract with put_vectors and read_vectors, which address cells by number:
    // 1 to 3 are the mode number and labels, 4 to 7 the three components and the coefficient.
    const std::vector<kit::Grid_Column> vectors = {
        {Field_Kind::Integer, 5, "Mode Number", ""},
        {Field_Kind::String, 6, "Atom Label", ""},
        {Field_Kind::String, 12, "Irrep Label", ""},
        {Field_Kind::Real, 11, "Vx", Amplitude_Format},
        {Field_Kind::Real, 11, "Vy", Amplitude_Format},
        {Field_Kind::Real, 11, "Vz", Amplitude_Format},
        {Field_Kind::Real, 11, "Coefficient", Amplitude_Format}};
    // Columns are addressed by number elsewhere: 2 is the amplitude, 3 the box that decides its
    // status, 4 an integer that must be readable on OK.
    const std::vector<kit::Grid_Column> modes = {
        {Field_Kind::String, 14, "Label Amplitude", ""},
        {Field_Kind::Real, 11, "Amplitude", Amplitude_Format},
        {Field_Kind::Check_Box, 2, "", ""},
        {Field_Kind::Spin, 4, "KST Output", ""}};
    d.companion.grids = {{At_Grid, Max_Phase_Atoms, Atom_Grid_Columns(), 10, {}},
                         {At_Extra_Grid, Max_Phase_Atoms, detail::Extra_Grid_Columns(), 10, {}},
                         {Sm_Vector_Grid, Max_Mode_Vectors, vectors, 10, {}},
                         {Sm_Mode_Grid, Max_Modes, modes, 10, {}}};
    d.companion.rows = {{{1015}}, {{1007, At_Count}}};
    kit::register_dialog(d);
}

// The count field takes vector_count while the rows come from the vector list itself, so the loop
// stays within the list whatever the count says.
void put_vectors(const Symmetry_Modes &s) {
    w::WDialogPutInteger(Sm_Vector_Count, s.vector_count);
    for (int i = 1; i <= static_cast<int>(s.vectors.size()); ++i) {
        const auto &r = s.vectors[ix(i)];
        w::WGridLabelRow(Sm_Vector_Grid, i, "Vector #" + lkrn_runtime::write_fmt("(i3)", {i}));
        w::WGridPutCellInteger(Sm_Vector_Grid, 1, i, r.Nm);
        w::WGridPutCellString(Sm_Vector_Grid, 2, i, r.Atm);
        w::WGridPutCellString(Sm_Vector_Grid, 3, i, r.Irrep);
        int c = 4;
        for (float v : {r.Vx, r.Vy, r.Vz, r.Coeff})
            w::WGridPutCellReal(Sm_Vector_Grid, c++, i, v, Amplitude_Format);
    }
}

void put_modes(const Symmetry_Modes &s) {
    const int n = static_cast<int>(s.modes.size());
    w::WDialogPutInteger(Sm_Mode_Count, n);
    Code_Count_Scope counted;
    for (int k = 1; k <= n; ++k) {
        const auto &m = s.modes[ix(k)];
        w::WGridLabelRow(Sm_Mode_Grid, k, "Mode #" + lkrn_runtime::write_fmt("(i3)", {k}));
        w::WGridPutCellString(Sm_Mode_Grid, 1, k, m.name);
        Put_Code_Cell(Sm_Mode_Grid, 2, k, m.value, Code_Status(m.code), Amplitude_Format);
        // A zero is put here so that a loaded row passes the integer check of read_modes.
        w::WGridPutCellInteger(Sm_Mode_Grid, 4, k, 0);
    }
}

// The box of each stored mode row decides the colour of its amplitude at once.
void modes_toggled() {
    // The limit is the number of modes in the model, not the count field: with 3 stored and a
    // count of 5, rows 4 and 5 are left alone.
    const int stored = static_cast<int>(Load_Symmetry_Modes(phase).modes.size());
    for (int k = 1; k <= stored; ++k) {
        float v = 0;
        // An unreadable amplitude is skipped, otherwise the cell would be overwritten with 0.
        if (!Read_Grid_Real(Sm_Mode_Grid, 2, k, v))
            continue;
        int box = 0;
        w::WGridGetCellCheckBox(Sm_Mode_Grid, 3, k, box);
        Put_Code_Cell(Sm_Mode_Grid, 2, k, v, box != 0 ? "refin" : "fixed", Amplitude_Format);
    }
}

// Gives one status to the amplitudes of all rows within the count field, including rows added in
// the dialog and not stored yet, unlike modes_toggled. Rows without a readable amplitude are
// passed over.
void restatus_modes(const char *status) {
    int n = 0;
    w::WDialogGetInteger(Sm_Mode_Count, n);
    for (int k = 1; k <= std::clamp(n, 0, Max_Modes); ++k) {
        float v = 0;
        if (Read_Grid_Real(Sm_Mode_Grid, 2, k, v))
            Put_Code_Cell(Sm_Mode_Grid, 2, k, v, status, Amplitude_Format);
    }
}

// A count above the rows shown gives the grid rows for it; the rows below keep their cells.
void grow_rows(int grid, int count_field) {
    int n = 0;
    w::WDialogGetInteger(count_field, n);
    // Rows are only ever added: with 10 rows a count of 12 gives 12, while a count of 8 leaves 10.
    // Rows past the count are simply not read on OK.
    if (n > w::WGridInfoRows(grid))
        w::WGridRows(grid, n);
}

// Appends one entry per row up to the count and stops at the first bad row with its message. The
// list may then be partly filled, so the caller must drop it on error.
std::optional<std::string> read_vectors(std::vector<t::Mode_Vector_Type> &vectors) {
    int n = 0;
    w::WDialogGetInteger(Sm_Vector_Count, n);
    // Components nobody edited keep the digits the model holds past the ones their cells show.
    const std::vector<t::Mode_Vector_Type> held = Load_Symmetry_Modes(phase).vectors;
    for (int i = 1; i <= std::clamp(n, 0, Max_Mode_Vectors); ++i) {
        t::Mode_Vector_Type r;
        // Discards an error left by an earlier call, so that the test below speaks for this cell
        // alone.
        w::WInfoError();
        w::WGridGetCellInteger(Sm_Vector_Grid, 1, i, r.Nm);
        if (w::WInfoError() != 0)
            return "Some cells are undefined (III)";
        w::WGridGetCellString(Sm_Vector_Grid, 2, i, r.Atm);
        w::WGridGetCellString(Sm_Vector_Grid, 3, i, r.Irrep);
        // Labels are cut to the widths of their grid columns, 6 and 12 characters, without a
        // message.
        r.Atm = std::string(lkrn_text::trim(r.Atm)).substr(0, 6);
        r.Irrep = std::string(lkrn_text::trim(r.Irrep)).substr(0, 12);
        int c = 4;
        for (float *v : {&r.Vx, &r.Vy, &r.Vz, &r.Coeff})
            if (!Read_Grid_Real(Sm_Vector_Grid, c++, i, *v))
                return "Some cells are undefined (III)";
        // Checked once the row's numbers read: a row never filled is undefined.
        if (!Reads_As_One_Word(r.Atm) || !Reads_As_One_Word(r.Irrep))
            return "Vector #" + lkrn_runtime::write_fmt("(i3)", {i}) +
                   ": the atom and irrep labels must be one word each (no blanks)";
        // Rows are matched to the model by position. A held 0.1234567 is shown as 0.123457; if the
        // cell still reads so, the held value is kept. Rows beyond the held list have nothing to
        // compare with and keep what was read.
        if (static_cast<std::size_t>(i) <= held.size()) {
            const auto &was = held[ix(i)];
            for (auto [v, w] : {std::pair{&r.Vx, was.Vx}, std::pair{&r.Vy, was.Vy},
                                std::pair{&r.Vz, was.Vz}, std::pair{&r.Coeff, was.Coeff}})
                *v = Unedited_Value(*v, w, Amplitude_Format);
        }
        vectors.push_back(r);
    }
    return std::nullopt;
}

// Same contract as read_vectors: no value means success, a text means the list is to be dropped.
std::optional<std::string> read_modes(std::vector<Mode_Row> &modes) {
    int n = 0;
    w::WDialogGetInteger(Sm_Mode_Count, n);
    for (int k = 1; k <= std::clamp(n, 0, Max_Modes); ++k) {
        Mode_Row m;
        w::WGridGetCellString(Sm_Mode_Grid, 1, k, m.name);
        m.name = lkrn_text::trim(m.name);
        if (!Read_Grid_Real(Sm_Mode_Grid, 2, k, m.value))
            return "Some cells are undefined (IV)";
        const std::optional<Mode_Row> held = Stored_Mode(phase, k);
        // The code starts from the stored one, or from 0 for a new row, and is then passed to
        // Get_Code_Check together with the box in column 3.
        m.code = held ? held->code : 0.0f;
        if (held)
            m.value = Unedited_Value(m.value, held->value, Amplitude_Format);
        Get_Code_Check(Sm_Mode_Grid, 3, k, m.code);
        int flag = 0;
        w::WInfoError();
        w::WGridGetCellInteger(Sm_Mode_Grid, 4, k, flag);
        if (w::WInfoError() != 0)
            return "Some cells are undefined (IV)";
        // Tested after the numbers, so an empty row is reported as undefined, and before the fit
        // to 14 characters, so the whole label is judged.
        if (!Reads_As_One_Word(m.name))
            return "Mode #" + lkrn_runtime::write_fmt("(i3)", {k}) +
                   ": the label must be one word (no blanks)";
        m.name = lkrn_text::fit(m.name, 14);
        modes.push_back(m);
    }
    return std::nullopt;
}

// Returns true only when everything was stored. All grids are read before the first write, and
// each step runs only if no earlier one failed, so the first error is the one shown.
bool store() {
    std::vector<Atom_Row> rows;
    std::vector<Sash_Rows> shapes;
    std::vector<t::Mode_Vector_Type> vectors;
    std::vector<Mode_Row> modes;
    std::optional<std::string> error = Read_Atom_Grids(rows, shapes);
    if (!error)
        error = read_vectors(vectors);
    if (!error)
        error = read_modes(modes);
    // Needs the number of vectors actually read, hence its place after read_vectors.
    if (!error)
        error = Unreadable_Vector_Count(phase, static_cast<int>(vectors.size()));
    if (error) {
        lkrn_gui_messages::Error_Message(*error);
        // Makes this dialog current again after the message window, as the grid and field calls
        // act on the selected dialog.
        w::WDialogSelect(Dialog);
        return false;
    }
    if (!detail::Atom_Names_Read(Dialog, rows))
        return false;
    // Atoms go first because this store can refuse; returning here leaves the vectors and modes of
    // the model untouched as well.
    if (!Store_Phase_Atoms(phase, rows, nullptr)) {
        detail::Refuse_Atom_Count(Dialog, static_cast<int>(rows.size()));
        return false;
    }
    Store_Symmetry_Modes(phase, vectors, modes);
    return true;
}

// Undoes the message enabling done on opening. The false it returns is passed on by the handler as
// the sign that the dialog has ended.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Dialog);
    return false;
}

} // namespace

// Needs the dialog loaded and its grids already given enough rows. Both mode grids are enabled
// first, since an atom count of 0 may have disabled them earlier.
void Fill_Symmetry_Modes_Grids(int ph) {
    phase = ph;
    w::WDialogFieldState(Sm_Vector_Grid, w::Enabled);
    w::WDialogFieldState(Sm_Mode_Grid, w::Enabled);
    Host_Atom_Grids(Dialog, ph, false);
    const Symmetry_Modes s = Load_Symmetry_Modes(ph);
    put_vectors(s);
    put_modes(s);
}

void Open_Symmetry_Modes_Atoms_Dialog(int ph) {
    register_dialog();
    w::WDialogLoad(Dialog);
    w::WDialogColour(At_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(At_Count, 0, Max_Phase_Atoms);
    w::WDialogTitle("Atoms Information (Symmetry Modes): Phase " +
                    lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    w::WDialogSize(1000, 760);
    const Symmetry_Modes held = Load_Symmetry_Modes(ph);
    // Shows at least Grid_Rows rows, and more when the model holds more, so that the fill has a
    // row for each entry. This must precede the fill.
    w::WGridRows(Sm_Vector_Grid, std::max(Grid_Rows, held.vector_count));
    w::WGridRows(Sm_Mode_Grid, std::max(Grid_Rows, static_cast<int>(held.modes.size())));
    Fill_Symmetry_Modes_Grids(ph);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Enabled last, once the cells are filled and the dialog is shown.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns true to keep the dialog running, also for messages of other windows, and false only
// through close.
bool Symmetry_Modes_Atoms_Message(int itype, const w::Win_Message &m) {
    if (m.win != Dialog)
        return true;
    w::WDialogSelect(Dialog);
    if (itype == w::FieldChanged) {
        // Equal values mean the change happened inside the field rather than by moving to another
        // one, so a ticked box recolours its row without leaving the grid.
        if (m.value1 == m.value2 && m.value1 == Sm_Mode_Grid) {
            modes_toggled();
            return true;
        }
        if (m.value1 == Sm_Vector_Count || m.value1 == Sm_Mode_Count) {
            grow_rows(m.value1 == Sm_Vector_Count ? Sm_Vector_Grid : Sm_Mode_Grid, m.value1);
            return true;
        }
        if (m.value1 == At_Count || m.value2 == At_Count) {
            Atom_Grids_Message(itype, m);
            // Read after the shared handler has run, so the test uses the count as that handler
            // left it. With no atoms the vector and mode grids are disabled; any other count
            // enables them.
            int n = 0;
            w::WDialogGetInteger(At_Count, n);
            for (int g : {Sm_Vector_Grid, Sm_Mode_Grid})
                w::WDialogFieldState(g, n == 0 ? w::Disabled : w::Enabled);
            return true;
        }
        Atom_Grids_Message(itype, m);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Sm_Refine_Modes:
        restatus_modes("refin");
        return true;
    case Sm_Fix_Modes:
        restatus_modes("fixed");
        return true;
    case 9:
        // This dialog has no help page.
        return true;
    case 1:
        // A refused store keeps the dialog open with the entries as typed.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        // The remaining buttons, such as those refining positions or thermal factors, belong to
        // the shared atom grids.
        Atom_Grids_Message(itype, m);
        return true;
    }
}

// Opens the dialog and runs its messages. A caller of the Open function alone has to pass messages
// to the handler itself.
void Symmetry_Modes_Atoms_Dialog(int ph) {
    Open_Symmetry_Modes_Atoms_Dialog(ph);
    Run_Dialog_Messages(Symmetry_Modes_Atoms_Message);
}

} // namespace lkrn_vosil
