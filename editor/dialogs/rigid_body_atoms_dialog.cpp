/*
 * Shows a phase's atoms in three linked grids, for free atoms, rigid blocks and the internal
 * coordinates of the block atoms, and writes them back to the phase on OK. Opening sorts the atoms
 * with Classify_Rigid_Atoms and fills the grids, remembering which atom each row came from. From
 * then on the grids and spins are the working state, which the message handler resizes and
 * relabels. The two spins and the "N. Atoms" cells together decide how many atoms store reads, so
 * the internal grid is laid out again whenever the blocks change.
 */
#include "editor/dialogs/rigid_body_atoms_dialog.h"

#include <algorithm>
#include <string>

#include "editor/dialogs/atom_grids.h"
#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/rigid_body_atoms.h"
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

constexpr int Dialog = Rigid_Body_Atoms_Info_Dialog;
// A block row shows its slots in columns 3, 5, ... 13, a block atom row its own in 2, 4, ... 10.

int phase = 0, offset = 0;
// The atom each row of the three grids was filled from (the first atom for a block).
std::vector<int> free_source, block_source, internal_source;

// Returns 0 for a row beyond those filled, which tells a row added with a spin from one that has a
// stored atom behind it. Rows count from 1, the vectors from 0.
int source(int grid, int row) {
    const auto &v = grid == Rb_Free_Grid    ? free_source
                    : grid == Rb_Block_Grid ? block_source
                                            : internal_source;
    return row >= 1 && row <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(row - 1)] : 0;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Dialog;
    d.caption = "Atoms Information";
    d.fields = {{1015, Field_Kind::Label, "Free Atoms"},
                {1007, Field_Kind::Label, "Number of free Atoms:"},
                {Rb_Free_Count, Field_Kind::Spin, ""},
                {Rb_Free_Grid, Field_Kind::Grid, ""},
                {1050, Field_Kind::Label, "Rigid Block Definition"},
                {1011, Field_Kind::Label, "Number of rigid blocks:"},
                {Rb_Block_Count, Field_Kind::Spin, ""},
                {Rb_Block_Grid, Field_Kind::Grid, ""},
                {1010, Field_Kind::Label, "Internal Coordinates"},
                {Rb_Z_Matrix, Field_Kind::Check_Box, "Z Matrix Representation"},
                {Rb_Internal_Grid, Field_Kind::Grid, ""},
                {At_Refine_Positions, Field_Kind::Push_Button, "Refine Positions"},
                {At_Refine_Biso, Field_Kind::Push_Button, "Refine B_iso"},
                {At_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{Rb_Free_Count, 0, Max_Phase_Atoms},
                          {Rb_Block_Count, 0, Max_Phase_Atoms}};
    // The column order is relied on by number in the rest of the file. The free and block grids
    // have two leading columns, so their values start at column 3; the internal grid has one, so
    // its values start at column 2. Each value is followed by its code column. A column added in
    // front would shift the index formulas in fill and read_rows, the tests in the message handler
    // and the column lists of the buttons.
    d.companion.grids = {{Rb_Free_Grid, Max_Phase_Atoms, detail::Atom_List_Columns(false), 10, {}},
                         {Rb_Block_Grid,
                          Max_Phase_Atoms,
                          detail::Code_Pair_Columns({{Field_Kind::String, 6, "Name", ""},
                                                     {Field_Kind::Spin, 5, "N. Atoms", ""}},
                                                    {"X", "Y", "Z", "Theta", "Phi", "Chi"}),
                          6,
                          {}},
                         {Rb_Internal_Grid,
                          Max_Phase_Atoms,
                          detail::Code_Pair_Columns({{Field_Kind::String, 4, "Type", ""}},
                                                    {"R", "Theta", "Phi", "B", "Occ"}),
                          6,
                          {}}};
    d.companion.rows = {{{1015}},
                        {{1007, Rb_Free_Count}},
                        {{1050}},
                        {{1011, Rb_Block_Count}},
                        {{1010, Rb_Z_Matrix}}};
    kit::register_dialog(d);
}

// The clamp keeps row loops between 0 and Max_Phase_Atoms, the height the grids are registered
// with, whatever number the field returns.
int spin(int field) {
    int n = 0;
    w::WDialogGetInteger(field, n);
    return std::clamp(n, 0, Max_Phase_Atoms);
}

int block_atoms(int b) {
    int n = 0;
    // The first call discards an error left by earlier work, so that the second one tells about
    // this cell alone. A cell that cannot be read, or holds a negative number, counts as no atoms.
    w::WInfoError();
    w::WGridGetCellInteger(Rb_Block_Grid, 2, b, n);
    return w::WInfoError() == 0 ? std::max(0, n) : 0;
}

void label_rows(int grid, int n, const char *prefix) {
    for (int r = 1; r <= n; ++r)
        w::WGridLabelRow(grid, r, prefix + lkrn_runtime::int_text(r));
}

// Gives the internal grid one row for each block atom: blocks of 3 and 4 atoms make 7 rows,
// labelled #1 to #7 without a restart at the second block. With no block atoms the grid is only
// disabled and its row count stays as it was.
void lay_out_internal() {
    int n = 0;
    for (int b = 1; b <= spin(Rb_Block_Count); ++b)
        n += block_atoms(b);
    w::WDialogFieldState(Rb_Internal_Grid, n > 0 ? w::Enabled : w::Disabled);
    if (n > 0) {
        w::WGridRows(Rb_Internal_Grid, n);
        label_rows(Rb_Internal_Grid, n, "#");
    }
    // The tick changes the headings of columns 2, 4 and 6 and nothing else; the numbers in the
    // cells are not converted.
    int z = 0;
    w::WDialogGetCheckBox(Rb_Z_Matrix, z);
    // The connectivity numbers have no place in the model: the B and Occ columns stay.
    const char *titles[3] = {z ? "Distance" : "R", z ? "Angle" : "Theta", z ? "Torsion" : "Phi"};
    for (int k = 0; k < 3; ++k)
        w::WGridLabelColumn(Rb_Internal_Grid, 2 * k + 2, titles[k]);
}

void fill() {
    std::vector<int> free_atoms;
    std::vector<Rigid_Block> blocks;
    // A failed classification is reported, and filling then goes on with what the two lists hold.
    // The dialog is selected again after the message because the field and grid calls below do not
    // name it.
    if (!Classify_Rigid_Atoms(phase, free_atoms, blocks)) {
        lkrn_gui_messages::Error_Message("Bad Format for Rigid Body");
        w::WDialogSelect(Dialog);
    }
    const int nfree = static_cast<int>(free_atoms.size()),
              nblocks = static_cast<int>(blocks.size());
    // A block is represented by its first atom, while internal_source lists the block atoms end to
    // end. Blocks made of atoms 5, 6, 7 and 8, 9 give block_source 5, 8 and internal_source 5, 6,
    // 7, 8, 9.
    free_source = free_atoms;
    block_source.clear();
    internal_source.clear();
    for (const auto &b : blocks) {
        block_source.push_back(b.atoms.front());
        internal_source.insert(internal_source.end(), b.atoms.begin(), b.atoms.end());
    }
    Code_Count_Scope counted;
    auto put = [](int grid, int column, int row, int a, int s) {
        Put_Code_Cell(grid, column, row, t::Atom_Param_Table.value(a, s),
                      Code_Status(t::Atom_Param_Table.code(a, s)), "(f10.5)");
    };
    w::WDialogPutInteger(Rb_Free_Count, nfree);
    w::WDialogFieldState(Rb_Free_Grid, nfree > 0 ? w::Enabled : w::Disabled);
    if (nfree > 0) {
        w::WGridRows(Rb_Free_Grid, nfree);
        for (int i = 1; i <= nfree; ++i) {
            const int a = free_atoms[static_cast<std::size_t>(i - 1)];
            w::WGridLabelRow(Rb_Free_Grid, i, detail::Atom_Row_Label(i));
            w::WGridPutCellString(Rb_Free_Grid, 1, i, t::Atom(a));
            w::WGridPutCellString(Rb_Free_Grid, 2, i, t::Typ(a));
            // Slot s goes to column 2s + 1: slot 1 to column 3, slot 5 to column 11, each with its
            // code in the column after it.
            for (int s = 1; s <= 5; ++s)
                put(Rb_Free_Grid, 2 * s + 1, i, a, s);
        }
    }
    w::WDialogPutInteger(Rb_Block_Count, nblocks);
    w::WDialogFieldState(Rb_Block_Grid, nblocks > 0 ? w::Enabled : w::Disabled);
    int row = 0;
    if (nblocks > 0) {
        w::WGridRows(Rb_Block_Grid, nblocks);
        label_rows(Rb_Block_Grid, nblocks, "#");
    }
    for (int b = 1; b <= nblocks; ++b) {
        const auto &block = blocks[static_cast<std::size_t>(b - 1)];
        const int first = block.atoms.front();
        w::WGridPutCellString(Rb_Block_Grid, 1, b, block.name);
        w::WGridPutCellInteger(Rb_Block_Grid, 2, b, static_cast<int>(block.atoms.size()));
        // The six values come from the block's first atom alone, and read_rows puts them back into
        // that atom.
        for (int k = 0; k < 6; ++k)
            put(Rb_Block_Grid, 2 * k + 3, b, first, Rigid_Block_Slots[static_cast<std::size_t>(k)]);
        for (int a : block.atoms) {
            ++row;
            // The grid grows by one row before the cells of that row are written, since the number
            // of block atoms is only summed up afterwards.
            w::WGridRows(Rb_Internal_Grid, row);
            w::WGridPutCellString(Rb_Internal_Grid, 1, row, t::Typ(a));
            for (int k = 0; k < 5; ++k)
                put(Rb_Internal_Grid, 2 * k + 2, row, a,
                    Rigid_Internal_Slots[static_cast<std::size_t>(k)]);
        }
    }
    // This has to come last: it adds up the block spin and the atom counts written above, then
    // sets the final row count, labels and headings.
    lay_out_internal();
}

// Every cell read first; the phase's atoms are rebuilt only when all of them hold numbers.
std::string read_rows(std::vector<Atom_Row> &rows) {
    // held: the atom the row was filled from (0 for a new one).
    auto read_pair = [](int grid, int column, int row, int held, int slot, Atom_Row &r) {
        // The code starts as the one the row already carries; the check box next to the value is
        // then read into it.
        float value = 0, code = r.codes[static_cast<std::size_t>(slot - 1)];
        if (!Read_Grid_Real(grid, column, row, value))
            return false;
        Get_Code_Check(grid, column + 1, row, code);
        // The cell shows five decimals, so a stored 0.3333333 appears as 0.33333. The stored value
        // and the format go along so that a cell nobody edited need not lose the remaining digits.
        // A new row has no stored value to compare with.
        if (held > 0)
            value = Unedited_Value(value, t::Atom_Param_Table.value(held, slot), "(f10.5)");
        r.set(slot, value, code);
        return true;
    };
    // Free atoms come first in the result and block atoms after them, block by block. This order
    // is the one handed to Store_Phase_Atoms.
    for (int i = 1; i <= spin(Rb_Free_Count); ++i) {
        Atom_Row r = Rigid_Row_Start(phase, i);
        w::WGridGetCellString(Rb_Free_Grid, 1, i, r.label);
        w::WGridGetCellString(Rb_Free_Grid, 2, i, r.typ);
        // Labels are cut to six characters and types to four, after the blanks around them are
        // removed.
        r.label = std::string(lkrn_text::trim(r.label)).substr(0, 6);
        r.typ = std::string(lkrn_text::trim(r.typ)).substr(0, 4);
        for (int s = 1; s <= 5; ++s)
            if (!read_pair(Rb_Free_Grid, 2 * s + 1, i, source(Rb_Free_Grid, i), s, r))
                return "Some Cells are undefined in free atoms area";
        rows.push_back(r);
    }
    int row = 0;
    for (int b = 1; b <= spin(Rb_Block_Count); ++b) {
        std::string name;
        w::WGridGetCellString(Rb_Block_Grid, 1, b, name);
        for (int j = 1; j <= block_atoms(b); ++j) {
            // The position goes on from the rows already read: with 4 free atoms the first block
            // atom is number 5.
            Atom_Row r = Rigid_Row_Start(phase, static_cast<int>(rows.size()) + 1);
            r.label = Rigid_Block_Atom_Label(name, j);
            // This row number runs on through all the blocks, in the order fill wrote them. With
            // blocks of 3 and 2 atoms, the second block starts at internal row 4.
            ++row;
            w::WGridGetCellString(Rb_Internal_Grid, 1, row, r.typ);
            r.typ = std::string(lkrn_text::trim(r.typ)).substr(0, 4);
            for (int k = 0; k < 5; ++k)
                if (!read_pair(Rb_Internal_Grid, 2 * k + 2, row, source(Rb_Internal_Grid, row),
                               Rigid_Internal_Slots[static_cast<std::size_t>(k)], r))
                    return "Some Cells are undefined in ridig blocks area";
            // The group's position and orientation are its first atom's: the others hold
            // their own numbers in those columns (a Z-matrix's bonds), which kstr reads.
            for (int k = 0; k < 6 && j == 1; ++k)
                if (!read_pair(Rb_Block_Grid, 2 * k + 3, b, source(Rb_Block_Grid, b),
                               Rigid_Block_Slots[static_cast<std::size_t>(k)], r))
                    return "Some Cells are undefined in ridig blocks area";
            rows.push_back(r);
        }
    }
    // An empty text means that each row was read; any other result is the message for the user,
    // and the rows gathered so far are to be dropped.
    return {};
}

// Returns true only when the phase's atoms were replaced. Cells, names and the atom count are
// checked in turn, and a failure at any of them returns false, which leaves the dialog open with
// the user's entries.
bool store() {
    std::vector<Atom_Row> rows;
    const std::string error = read_rows(rows);
    if (!error.empty()) {
        lkrn_gui_messages::Error_Message(error);
        w::WDialogSelect(Dialog);
        return false;
    }
    if (!detail::Atom_Names_Read(Dialog, rows))
        return false;
    if (!Store_Phase_Atoms(phase, rows, nullptr)) {
        detail::Refuse_Atom_Count(Dialog, static_cast<int>(rows.size()));
        return false;
    }
    return true;
}

// Field messages are switched off before the dialog goes away, undoing what opening switched on.
// The result is always false, so the handler can return it directly to say that the dialog is
// finished.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Dialog);
    return false;
}

// A count that would pass the model's atoms is refused; the spin goes back.
void count_changed(int field, int &held) {
    // The check uses the total of both kinds of atom, since 10 free atoms and blocks of 3 and 4
    // ask for 17. held is the last accepted count of the field and moves on only when the new
    // total fits.
    int free_n = spin(Rb_Free_Count), blocks = 0;
    for (int b = 1; b <= spin(Rb_Block_Count); ++b)
        blocks += block_atoms(b);
    if (Atoms_With_Count(phase, free_n + blocks) > t::Max_Atoms) {
        detail::Refuse_Atom_Count(Dialog, free_n + blocks);
        w::WDialogPutInteger(field, held);
        return;
    }
    held = spin(field);
}

int held_free = 0, held_blocks = 0;

} // namespace

void Open_Rigid_Body_Atoms_Dialog(int ph) {
    phase = ph;
    offset = 0;
    for (int k = 1; k < ph; ++k)
        offset += std::max(0, t::Phase_Header(k).Nat);
    // An empty phase skips fill, so without this the rows would still point at atoms of the phase
    // opened before.
    free_source.clear();
    block_source.clear();
    internal_source.clear();
    register_dialog();
    w::WDialogLoad(Dialog);
    for (int f : {Rb_Free_Count, Rb_Block_Count}) {
        w::WDialogColour(f, 0, kit::rgb(255, 255, 0));
        w::WDialogRangeInteger(f, 0, Max_Phase_Atoms);
    }
    w::WDialogTitle("Atoms Information: Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    w::WDialogSize(1000, 700);
    if (t::Phase_Header(ph).Nat <= 0) {
        for (int f : {Rb_Free_Grid, Rb_Block_Grid, Rb_Internal_Grid, Rb_Z_Matrix})
            w::WDialogFieldState(f, w::Disabled);
    } else {
        fill();
    }
    // Taken after filling, so that the first refused change goes back to the count the dialog
    // opened with.
    held_free = spin(Rb_Free_Count);
    held_blocks = spin(Rb_Block_Count);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Switched on only when the grids are filled and the starting counts are held, because
    // count_changed relies on both.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Rigid_Body_Atoms_Message(int itype, const w::Win_Message &m) {
    if (m.win != Dialog)
        return true;
    w::WDialogSelect(Dialog);
    if (itype == w::FieldChanged) {
        // The column is packed above the low 18 bits of the value: 1310720 / 262144 gives column
        // 5.
        const int column = m.value3 / 262144;
        // Equal field numbers mean a change within one field, not a move from one field to
        // another.
        const bool inside = m.value1 == m.value2;
        if (m.value2 == Rb_Free_Count) {
            count_changed(Rb_Free_Count, held_free);
            // The spin is read again because count_changed may have put the old count back; the
            // grid has to follow the accepted one.
            const int n = spin(Rb_Free_Count);
            w::WDialogFieldState(Rb_Free_Grid, n > 0 ? w::Enabled : w::Disabled);
            if (n > 0) {
                w::WGridRows(Rb_Free_Grid, n);
                for (int i = 1; i <= n; ++i)
                    w::WGridLabelRow(Rb_Free_Grid, i, detail::Atom_Row_Label(i));
            }
        } else if (m.value2 == Rb_Block_Count) {
            count_changed(Rb_Block_Count, held_blocks);
            const int n = spin(Rb_Block_Count);
            w::WDialogFieldState(Rb_Block_Grid, n > 0 ? w::Enabled : w::Disabled);
            if (n > 0) {
                w::WGridRows(Rb_Block_Grid, n);
                label_rows(Rb_Block_Grid, n, "#");
            }
            lay_out_internal();
        } else if (inside && m.value1 == Rb_Z_Matrix) {
            lay_out_internal();
        } else if (inside && m.value1 == Rb_Block_Grid && column == 2) {
            // Column 2 holds a block's number of atoms, so an edit there changes both the phase
            // total and the number of internal rows.
            count_changed(Rb_Block_Count, held_blocks);
            lay_out_internal();
        } else if (inside && (m.value1 == Rb_Free_Grid || m.value1 == Rb_Block_Grid) &&
                   column > 3) {
            Code_Check_Changed(m, 2, "(f10.5)");
        } else if (inside && m.value1 == Rb_Internal_Grid && column >= 3 && column % 2 == 1) {
            // Here the boxes stand in the odd columns.
            Code_Check_Changed(m, 1, "(f10.5)");
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    const int nfree = spin(Rb_Free_Count), nblocks = spin(Rb_Block_Count),
              ninternal = w::WGridInfoRows(Rb_Internal_Grid);
    switch (m.value1) {
    case At_Refine_Positions:
        // Columns 3, 5 and 7 are the first three values of a free atom. A block gets all six of
        // its columns, position and orientation, and an internal row its R, Theta and Phi.
        for (int i = 1; i <= nfree; ++i)
            detail::Restatus_Cells(Rb_Free_Grid, i, {3, 5, 7}, "refin");
        for (int b = 1; b <= nblocks; ++b)
            detail::Restatus_Cells(Rb_Block_Grid, b, {3, 5, 7, 9, 11, 13}, "refin");
        for (int r = 1; r <= ninternal; ++r)
            detail::Restatus_Cells(Rb_Internal_Grid, r, {2, 4, 6}, "refin");
        return true;
    case At_Refine_Biso:
        // B is the fourth value of a row: column 9 for free atoms and column 8 in the internal
        // grid. The block grid has no such column and is left out.
        for (int i = 1; i <= nfree; ++i)
            detail::Restatus_Cells(Rb_Free_Grid, i, {9}, "refin");
        for (int r = 1; r <= ninternal; ++r)
            detail::Restatus_Cells(Rb_Internal_Grid, r, {8}, "refin");
        return true;
    case At_Fix_All:
        // Covers each value column of the three grids, occupancies included (11 and 10). Like the
        // two refine buttons it leaves storing to OK.
        for (int i = 1; i <= nfree; ++i)
            detail::Restatus_Cells(Rb_Free_Grid, i, {3, 5, 7, 9, 11}, "fixed");
        for (int b = 1; b <= nblocks; ++b)
            detail::Restatus_Cells(Rb_Block_Grid, b, {3, 5, 7, 9, 11, 13}, "fixed");
        for (int r = 1; r <= ninternal; ++r)
            detail::Restatus_Cells(Rb_Internal_Grid, r, {2, 4, 6, 8, 10}, "fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphaatm3.htm");
        return true;
    case 1:
        // A failed store returns true, which keeps the message loop running on the open dialog.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Rigid_Body_Atoms_Dialog(int ph) {
    Open_Rigid_Body_Atoms_Dialog(ph);
    Run_Dialog_Messages(Rigid_Body_Atoms_Message);
}

} // namespace lkrn_vosil
