/*
 * Shows and edits the symmetry of one phase on three tab pages: operators, rotation or
 * displacement matrices, and basis functions. A working state is copied from the phase on opening;
 * its isy selects the source of the symmetry and, together with the job number j, which pages are
 * enabled and filled. Changing the source reads the symbol and option back and fills the pages
 * anew, while changing a count resizes the grid that depends on it. OK collects all the cells into
 * one record and hands it to Store_Symmetry, and the dialog closes only if that succeeds. Cell and
 * field calls act on the selected page, so the page must be selected before its helpers run.
 */
#include "editor/dialogs/symmetry_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/symmetry.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

// Upper limit per operator; it sets the range of the count fields, the clamp in read_entries() and
// the number of rows registered.
constexpr int Max_Matrices = 8;
constexpr int Max_Irreps = 9;
// As many basis functions as the model and kstr hold (Orbisect writes twelve for a
// two-dimensional representation): a count capped lower would drop functions on OK.
constexpr int Max_Basis_Functions = 12;
// The grids hold every operator the model can: fewer rows would drop operators on OK.
constexpr int Operator_Rows = (t::Max_Operators + 1) / 2;
constexpr int Matrix_Rows = t::Max_Operators * Max_Matrices;
// Each operator takes two rows, real and imaginary part, for each representation.
constexpr int Basis_Rows = 2 * t::Max_Operators * Max_Irreps;
constexpr int Pages[] = {Sym_Operators_Page, Sym_Matrices_Page, Sym_Irreps_Page};

// Working copy for the dialog that is open. Changes of count and source go here and leave the
// phase's own tables alone.
struct Open_State {
    int phase = 0, j = 0;
    std::string symbol; // as shown: read again from 1233 on every refill
    std::string opened_symbol;
    // isy is 0 for operators generated from the symbol, 1 or -1 for user-given ones, and 2 or -2
    // for basis functions.
    int isy = 0, nsym = 0, magmat = 0, depmat = 0;
};
Open_State open;

void register_dialogs() {
    kit::Dialog_Resource ops;
    ops.number = Sym_Operators_Page;
    ops.caption = "Symmetry operators";
    ops.fields = {{0, Field_Kind::Label, "Laue Class:"},
                  {Sym_Laue, Field_Kind::Combo, ""},
                  {0, Field_Kind::Label, "Number of Symmetry Operators:"},
                  {Sym_Count, Field_Kind::Spin, ""},
                  {Sym_Centric, Field_Kind::Check_Box, "Centrosymmetric Case"},
                  {Sym_Grid, Field_Kind::Grid, ""},
                  {Sym_Inversion_Tr, Field_Kind::Check_Box, "Time Reversal for Inversion operator"},
                  {0, Field_Kind::Label, "TR=Time reversal associated to symmetry operator"}};
    ops.companion.menus = {{Sym_Laue,
                            {"-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1",
                             "-31m", "6/m", "6/mmm", "m3", "m3m"}}};
    // Two operators share a row, each with number, text and TR box: the first starts at column 1,
    // the second at column 4. operator_row() and operator_column() depend on this layout.
    ops.companion.grids = {{Sym_Grid,
                            Operator_Rows,
                            {{Field_Kind::Integer, 4, "Num", ""},
                             {Field_Kind::String, 24, "Symmetry", ""},
                             {Field_Kind::Check_Box, 3, "TR", ""},
                             {Field_Kind::Integer, 4, "Num", ""},
                             {Field_Kind::String, 24, "Symmetry", ""},
                             {Field_Kind::Check_Box, 3, "TR", ""}},
                            0,
                            {}}};
    ops.companion.rows = {{{0, Sym_Laue}}};
    kit::register_dialog(ops);

    // Both matrix grids have the same three columns, which lets filling and reading treat them
    // with one piece of code each.
    auto matrix_grid = [](int field, const char *heading) {
        return kit::Grid_Resource{field,
                                  Matrix_Rows,
                                  {{Field_Kind::Integer, 4, "Num", ""},
                                   {Field_Kind::String, 24, heading, ""},
                                   {Field_Kind::Real, 8, "Phase", "(f8.3)"}},
                                  0,
                                  {}};
    };
    kit::Dialog_Resource mats;
    mats.number = Sym_Matrices_Page;
    mats.caption = "Magnetic/Displacement Operators";
    mats.fields = {
        {0, Field_Kind::Label, "Number of Magnetic Rotation Matrices for each symmetry operator:"},
        {Sym_Mag_Count, Field_Kind::Spin, ""},
        {Sym_Mag_Grid, Field_Kind::Grid, ""},
        {0, Field_Kind::Label,
         "Number of Atomic Displacement rotation matrices for each symmetry operator:"},
        {Sym_Dep_Count, Field_Kind::Spin, ""},
        {Sym_Dep_Grid, Field_Kind::Grid, ""}};
    mats.companion.grids = {matrix_grid(Sym_Mag_Grid, "Rotation"),
                            matrix_grid(Sym_Dep_Grid, "Displacement")};
    kit::register_dialog(mats);

    kit::Dialog_Resource irreps;
    irreps.number = Sym_Irreps_Page;
    irreps.caption = "Irreducible representations";
    irreps.fields = {{0, Field_Kind::Label, "Number of Irreducible Representations:"},
                     {Sym_Irreps, Field_Kind::Spin, ""},
                     {Sym_Complex, Field_Kind::Check_Box, "Complex basis functions"},
                     {Sym_Basis_Grid, Field_Kind::Grid, ""},
                     {0, Field_Kind::Label, "Number of Atomic basis functions:"},
                     {Sym_Bas_Count, Field_Kind::Spin, ""},
                     {Sym_Kind_Grid, Field_Kind::Grid, ""}};
    // Rows alternate from the top: r = 0 is Real, r = 1 is Imag, and so on through the grid.
    std::vector<std::string> labels;
    for (int r = 0; r < Basis_Rows; ++r)
        labels.emplace_back(r % 2 == 0 ? "Real" : "Imag");
    irreps.companion.grids = {
        {Sym_Basis_Grid,
         Basis_Rows,
         {{Field_Kind::Integer, 4, "Num", ""}, {Field_Kind::String, 40, "Expresion", ""}},
         5,
         labels},
        {Sym_Kind_Grid,
         Max_Basis_Functions,
         {{Field_Kind::Integer, 4, "Num", ""}, {Field_Kind::Combo, 10, "", ""}},
         0,
         {}}};
    kit::register_dialog(irreps);

    kit::Dialog_Resource d;
    d.number = Symmetry_Info_Dialog;
    d.caption = "Symmetry Information";
    d.fields = {{0, Field_Kind::Label, "Spacegroup:"},
                {Sym_Symbol, Field_Kind::String, ""},
                {0, Field_Kind::Label, "Symmetry Operators:"},
                {Sym_Source, Field_Kind::Combo, ""},
                {Sym_Automatic, Field_Kind::Push_Button, "Symm.Op. Automatic"},
                {Sym_Tabs, Field_Kind::Tab, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"},
                {9, Field_Kind::Push_Button, "Help"}};
    // The order of the entries is fixed by isy: fill() shows entry |isy| + 1, and read_source()
    // turns entries 1, 2 and 3 back into 0, -1 and -2.
    d.companion.menus = {
        {Sym_Source,
         {"Generated automatically from the symbol", "User defined",
          "Basis functions of the irreducible representations of the propagation vector "
          "group"}}};
    d.companion.tabs = {
        {Sym_Tabs,
         {Sym_Operators_Page, Sym_Matrices_Page, Sym_Irreps_Page},
         {"Symmetry operators", "Magnetic/Displacement Operators", "Irreducible representations"}}};
    d.companion.rows = {{{0, Sym_Symbol}}, {{0, Sym_Source, Sym_Automatic}}};
    kit::register_dialog(d);
}

// Does not select anything: the page that owns the field must be the selected one.
void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Used to compare symbols, so that a change of case or of outer blanks does not count as a new
// symbol.
std::string upper_trimmed(std::string_view s) {
    return lkrn_string_utilities::u_case(lkrn_text::trim(s));
}

// Rows needed for n operators at two per row: 5 operators need 3 rows, and 0 need none.
int ceil_half(int n) {
    return (n + 1) / 2;
}

// Grid 1237: the row and the columns (number, text, TR) of operator k.
int operator_row(int k) {
    // Operators run across and then down: operator 5 is in row 3 from column 1, operator 6 in row
    // 3 from column 4.
    return (k + 1) / 2;
}
int operator_column(int k) {
    return k % 2 == 1 ? 1 : 4;
}

// A grid without rows is disabled too, and a negative count is treated as zero.
void grid_rows(int grid, int n) {
    set_state(grid, n >= 1);
    w::WGridRows(grid, std::max(n, 0));
}

void put_operator(int k, std::string_view text) {
    w::WGridPutCellInteger(Sym_Grid, operator_column(k), operator_row(k), k);
    w::WGridPutCellString(Sym_Grid, operator_column(k) + 1, operator_row(k), text);
}

// Clears and disables everything first, because the page is filled again whenever the source
// changes and must not keep marks from the previous one. For user-given symmetry only the operator
// numbers are put here; fill_lines() adds the texts.
void fill_operators_page() {
    const auto &s = t::Phase_Symmetry(open.phase);
    const bool magnetic = Carries_Time_Reversal(open.phase, open.j);
    w::WDialogSelect(Sym_Operators_Page);
    w::WDialogPutCheckBox(Sym_Centric, 0);
    w::WDialogPutCheckBox(Sym_Inversion_Tr, 0);
    w::WDialogPutInteger(Sym_Count, 0);
    w::WGridRows(Sym_Grid, 0);
    for (int f : {Sym_Laue, Sym_Count, Sym_Centric, Sym_Grid, Sym_Inversion_Tr})
        set_state(f, false);
    int listed = 0;
    if (open.isy == 0) {
        // Uses the symbol as last read from the dialog, which may differ from the one stored with
        // the phase.
        const Generated_Symmetry g = Generate_Symmetry(open.symbol);
        // Without a valid class the menu is left alone, since its entries count from 1.
        if (g.laue >= 1)
            w::WDialogPutOption(Sym_Laue, g.laue);
        w::WDialogPutCheckBox(Sym_Centric, g.centring == 2 ? 1 : 0);
        w::WDialogPutInteger(Sym_Count, g.multiplicity);
        listed = static_cast<int>(g.operators.size());
        grid_rows(Sym_Grid, ceil_half(listed));
        for (int k = 1; k <= listed; ++k)
            put_operator(k, g.operators[static_cast<std::size_t>(k - 1)]);
        // Generated operators can be looked at but not typed over. The loop over columns 3 and 6
        // further down must come later, as it decides the final state of the TR boxes.
        for (int c : {2, 3, 5, 6})
            w::WGridState(Sym_Grid, c, w::ReadOnly);
    } else {
        for (int f : {Sym_Laue, Sym_Centric, Sym_Count})
            set_state(f, true);
        listed = open.nsym;
        w::WDialogPutInteger(Sym_Count, open.nsym);
        grid_rows(Sym_Grid, ceil_half(open.nsym));
        for (int k = 1; k <= open.nsym; ++k)
            w::WGridPutCellInteger(Sym_Grid, operator_column(k), operator_row(k), k);
        w::WDialogPutCheckBox(Sym_Centric, s.Cen == 2 ? 1 : 0);
        // A stored class outside the menu is not shown, and the menu stays as it is.
        if (s.Laue >= 1 && s.Laue <= Laue_Entries)
            w::WDialogPutOption(Sym_Laue, s.Laue);
    }
    for (int c : {3, 6})
        w::WGridState(Sym_Grid, c, magnetic ? w::Enabled : w::Disabled);
    if (!magnetic)
        return;
    set_state(Sym_Inversion_Tr, true);
    // Asks for as many flags as there are operators listed, whether generated or given by the
    // user.
    const Time_Reversal tr = Load_Time_Reversal(open.phase, listed);
    // The TR box is the third column of an operator's group: operator 3 is ticked in row 2, column
    // 3, and operator 4 in row 2, column 6.
    for (int k = 1; k <= static_cast<int>(tr.reversed.size()); ++k)
        if (tr.reversed[static_cast<std::size_t>(k - 1)])
            w::WGridPutCellCheckBox(Sym_Grid, operator_column(k) + 2, operator_row(k), 1);
    if (tr.inversion)
        w::WDialogPutCheckBox(Sym_Inversion_Tr, 1);
}

void fill_matrices_page() {
    const auto &s = t::Phase_Symmetry(open.phase);
    const int isy = std::abs(open.isy);
    // Matrices apply to user-given operators, and to basis-function phases unless j is 1: isy = -1
    // opens the page for any j, isy = -2 with j = 1 leaves its tab disabled.
    if (!(isy == 1 || (isy == 2 && open.j != 1)))
        return;
    w::WDialogTabState(Sym_Tabs, Sym_Matrices_Page, w::Enabled);
    w::WDialogSelect(Sym_Matrices_Page);
    for (int f : {Sym_Dep_Count, Sym_Mag_Grid, Sym_Dep_Grid})
        set_state(f, false);
    w::WDialogPutInteger(Sym_Mag_Count, s.MagMat);
    w::WGridRows(Sym_Mag_Grid, 0);
    w::WGridRows(Sym_Dep_Grid, 0);
    // One row for each matrix of each operator: 4 operators with 2 matrices give 8 rows.
    if (s.MagMat > 0)
        grid_rows(Sym_Mag_Grid, open.nsym * s.MagMat);
    // Displacement matrices are offered only for user-given symmetry with j equal to 15; otherwise
    // their count and grid stay disabled.
    if (isy == 1 && open.j == 15) {
        set_state(Sym_Dep_Count, true);
        w::WDialogPutInteger(Sym_Dep_Count, s.DepMat);
        if (s.DepMat > 0)
            grid_rows(Sym_Dep_Grid, open.nsym * s.DepMat);
    }
}

void fill_irreps_page() {
    const auto &s = t::Phase_Symmetry(open.phase);
    // Lets through isy = -2 with any j, and isy = 2 only with j = 1. The two blocks below are
    // independent: -2 fills the list of kinds, j = 1 the basis functions, and a phase with both
    // gets both.
    if (std::abs(open.isy) != 2 || !(open.isy == -2 || open.j == 1))
        return;
    w::WDialogTabState(Sym_Tabs, Sym_Irreps_Page, w::Enabled);
    w::WDialogSelect(Sym_Irreps_Page);
    static const std::vector<std::string> kinds = {"Real", "Imaginary"};
    w::WGridPutMenu(Sym_Kind_Grid, 2, kinds, 2);
    if (open.isy == -2) {
        const int n = std::clamp(s.N_Bas, 0, Max_Basis_Functions);
        w::WDialogPutInteger(Sym_Bas_Count, n);
        grid_rows(Sym_Kind_Grid, n);
        for (int k = 1; k <= n; ++k) {
            w::WGridPutCellInteger(Sym_Kind_Grid, 1, k, k);
            // Menu entries count from 1 and the indicator from 0, so 0 shows Real and 1 shows
            // Imaginary.
            w::WGridPutCellOption(Sym_Kind_Grid, 2, k,
                                  s.Basis_Indicator[static_cast<std::size_t>(k - 1)] + 1);
        }
    }
    if (open.j == 1) {
        // The sign of MagMat carries the complex flag: -3 is shown as 3 representations with the
        // box ticked.
        w::WDialogPutInteger(Sym_Irreps, std::abs(s.MagMat));
        w::WDialogPutCheckBox(Sym_Complex, s.MagMat < 0 ? 1 : 0);
        // Real and imaginary rows for each operator and representation: 4 operators and 2
        // representations give 16 rows.
        grid_rows(Sym_Basis_Grid, 2 * open.nsym * std::abs(s.MagMat));
    }
}

// The stored lines, in order, into the grids.
void fill_lines() {
    // Has to run after the page functions, which set the number of rows these texts go into.
    const Symmetry_Lines lines = Load_Symmetry_Lines(open.phase, open.isy);
    w::WDialogSelect(Sym_Operators_Page);
    // Stops at the last cell the grid has, two operators to a row.
    for (int k = 1; k <= std::min<int>(static_cast<int>(lines.operators.size()), 2 * Operator_Rows);
         ++k)
        put_operator(k, lines.operators[static_cast<std::size_t>(k - 1)]);
    w::WDialogSelect(Sym_Matrices_Page);
    // The address of the list tells which of the two grids it belongs to. Each line carries its
    // own row, so its place does not depend on its position in the list.
    for (const auto *rows : {&lines.magnetic, &lines.displacement}) {
        const int grid = rows == &lines.magnetic ? Sym_Mag_Grid : Sym_Dep_Grid;
        for (const auto &m : *rows) {
            w::WGridPutCellInteger(grid, 1, m.row, m.op);
            w::WGridPutCellString(grid, 2, m.row, m.text);
            w::WGridPutCellReal(grid, 3, m.row, m.phase, "(f8.3)");
        }
    }
    w::WDialogSelect(Sym_Irreps_Page);
    for (const auto &b : lines.basis) {
        w::WGridPutCellInteger(Sym_Basis_Grid, 1, b.row, b.op);
        w::WGridPutCellString(Sym_Basis_Grid, 2, b.row, b.text);
    }
}

// Builds all pages from the working state and the phase's tables, not from what the cells hold.
// All tabs are disabled first; the operators page is always enabled again, and the other two
// enable themselves only if they apply.
void fill() {
    for (int page : Pages)
        w::WDialogTabState(Sym_Tabs, page, w::Disabled);
    w::WDialogSelect(Symmetry_Info_Dialog);
    w::WDialogPutOption(Sym_Source, std::abs(open.isy) + 1);
    set_state(Sym_Automatic, open.isy == 0);
    // A blank symbol is not written, so the field keeps its present text.
    if (!lkrn_text::trim(open.symbol).empty())
        w::WDialogPutString(Sym_Symbol, lkrn_text::trim_left(open.symbol));
    w::WDialogTabState(Sym_Tabs, Sym_Operators_Page, w::Enabled);
    w::WDialogSetTab(Sym_Tabs, Sym_Operators_Page);
    fill_operators_page();
    fill_matrices_page();
    fill_irreps_page();
    // With isy = 0 the operators have just been generated from the symbol, and putting stored
    // lines over them would undo that.
    if (open.isy != 0)
        fill_lines();
    w::WDialogSelect(Symmetry_Info_Dialog);
}

// Reads from the selected page; v starts at zero so that a result is defined even if the call does
// not set it.
int integer_of(int field) {
    int v = 0;
    w::WDialogGetInteger(field, v);
    return v;
}

bool ticked(int field) {
    int on = 0;
    w::WDialogGetCheckBox(field, on);
    return on != 0;
}

// The symbol and the option as the dialog shows them; the working Isy follows the option.
void read_source() {
    w::WDialogSelect(Symmetry_Info_Dialog);
    w::WDialogGetString(Sym_Symbol, open.symbol);
    int option = 0;
    w::WDialogGetMenu(Sym_Source, option);
    // The results are zero or negative, so a phase opened with isy = 1 works on as -1 once this
    // has run. An option outside the menu leaves isy unchanged.
    if (option >= 1 && option <= 3)
        open.isy = option == 1 ? 0 : (option == 2 ? -1 : -2);
}

// Collects the cells as they stand, with counts clamped to what the grids can hold; whether the
// result is acceptable is left to Store_Symmetry. It must run before the dialog is unloaded, and
// it leaves the main dialog selected.
Symmetry_Entries read_entries() {
    Symmetry_Entries e;
    w::WDialogSelect(Symmetry_Info_Dialog);
    w::WDialogGetString(Sym_Symbol, e.symbol);
    w::WDialogGetMenu(Sym_Source, e.option);
    w::WDialogSelect(Sym_Operators_Page);
    w::WDialogGetMenu(Sym_Laue, e.laue);
    e.centric = ticked(Sym_Centric);
    e.nsym = std::clamp(integer_of(Sym_Count), 0, t::Max_Operators);
    e.inversion_reversed = ticked(Sym_Inversion_Tr);
    // Flags are read for all cells of the grid but texts only up to nsym: 5 operators fill 3 rows,
    // which gives 5 texts and 6 flags. The larger of the two bounds makes sure that there are
    // never fewer flags than operators.
    const int cells = 2 * w::WGridInfoRows(Sym_Grid);
    for (int k = 1; k <= std::max(cells, e.nsym); ++k) {
        std::string text;
        int tr = 0;
        w::WGridGetCellString(Sym_Grid, operator_column(k) + 1, operator_row(k), text);
        w::WGridGetCellCheckBox(Sym_Grid, operator_column(k) + 2, operator_row(k), tr);
        if (k <= e.nsym)
            e.operators.push_back(text);
        e.reversed.push_back(tr != 0);
    }
    w::WDialogSelect(Sym_Matrices_Page);
    e.magmat = std::clamp(integer_of(Sym_Mag_Count), 0, Max_Matrices);
    e.depmat = std::clamp(integer_of(Sym_Dep_Count), 0, Max_Matrices);
    // A phase nobody edited keeps the digits of its line past the three its cell shows.
    const Symmetry_Lines held = Load_Symmetry_Lines(open.phase, open.isy);
    // Row r is matched with stored line r - 1. Rows past the end of the stored list have nothing
    // to compare with and take the number as read.
    auto matrices = [&](int grid, int count, const std::vector<Symmetry_Line> &was,
                        std::vector<Symmetry_Entries::Matrix> &out) {
        for (int r = 1; r <= e.nsym * count; ++r) {
            Symmetry_Entries::Matrix m;
            w::WGridGetCellString(grid, 2, r, m.rotation);
            float phase = 0.0f;
            // Drops any earlier error, so that the check below concerns this phase cell only. If
            // the cell cannot be read, m.phase keeps its initial value.
            w::WInfoError();
            w::WGridGetCellReal(grid, 3, r, phase);
            const auto k = static_cast<std::size_t>(r - 1);
            if (w::WInfoError() == 0)
                m.phase = k < was.size() ? Unedited_Value(phase, was[k].phase, "(f8.3)") : phase;
            // Added even when the cells are blank, so that the position in the list still tells
            // the operator and matrix.
            out.push_back(m);
        }
    };
    matrices(Sym_Mag_Grid, e.magmat, held.magnetic, e.magnetic);
    matrices(Sym_Dep_Grid, e.depmat, held.displacement, e.displacement);
    w::WDialogSelect(Sym_Irreps_Page);
    e.irreps = std::clamp(integer_of(Sym_Irreps), 0, Max_Irreps);
    e.complex = ticked(Sym_Complex);
    e.n_bas = std::clamp(integer_of(Sym_Bas_Count), 0, Max_Basis_Functions);
    // The same product that sized the grid: real and imaginary rows for each operator in each
    // representation.
    for (int r = 1; r <= 2 * e.nsym * e.irreps; ++r) {
        std::string text;
        w::WGridGetCellString(Sym_Basis_Grid, 2, r, text);
        e.basis.push_back(text);
    }
    for (int k = 1; k <= e.n_bas; ++k) {
        int choice = 0;
        w::WGridGetCellMenu(Sym_Kind_Grid, 2, k, choice);
        // Holds the menu entry itself, which is one more than the Basis_Indicator value it was
        // shown from.
        e.kinds.push_back(choice);
    }
    w::WDialogSelect(Symmetry_Info_Dialog);
    return e;
}

// The page of a count field whose change resizes a grid (0: none).
int page_of_count(int field) {
    switch (field) {
    case Sym_Count:
        return Sym_Operators_Page;
    case Sym_Mag_Count:
    case Sym_Dep_Count:
        return Sym_Matrices_Page;
    case Sym_Irreps:
    case Sym_Complex:
    case Sym_Bas_Count:
        return Sym_Irreps_Page;
    default:
        return 0;
    }
}

// The page of the field must already be selected, since both the count and the grid are reached
// through it. A count below 1 empties and disables the grid.
void count_changed(int field) {
    const int n = integer_of(field);
    switch (field) {
    case Sym_Count:
        // The clamped number is kept in the working state because the matrix and basis grids
        // multiply by it when they are resized.
        open.nsym = std::clamp(n, 0, t::Max_Operators);
        grid_rows(Sym_Grid, n < 1 ? 0 : ceil_half(open.nsym));
        break;
    case Sym_Mag_Count:
    case Sym_Dep_Count: {
        const int grid = field == Sym_Mag_Count ? Sym_Mag_Grid : Sym_Dep_Grid;
        (field == Sym_Mag_Count ? open.magmat : open.depmat) = n;
        // Count times operators: 3 matrices with 4 operators give 12 rows.
        grid_rows(grid, n < 1 ? 0 : n * open.nsym);
        break;
    }
    case Sym_Bas_Count:
        // Capped at the number of rows the grid was registered with.
        grid_rows(Sym_Kind_Grid, n < 1 ? 0 : std::min(n, Max_Basis_Functions));
        break;
    case Sym_Irreps:
        open.magmat = n;
        grid_rows(Sym_Basis_Grid, n < 1 ? 0 : 2 * n * open.nsym);
        break;
    case Sym_Complex:
        set_state(Sym_Basis_Grid, true);
        if (ticked(Sym_Complex))
            open.magmat = -integer_of(Sym_Irreps);
        break;
    default:
        break;
    }
}

} // namespace

void Open_Symmetry_Dialog(int p, int jbt) {
    const auto &s = t::Phase_Symmetry(p);
    // Starts from a clean state, so that nothing from a dialog opened earlier carries over.
    open = {};
    open.phase = p;
    // Only the size of the job number matters here: -15 and 15 both pass the tests for 15.
    open.j = std::abs(jbt);
    open.symbol = lkrn_text::trimmed(s.Spg_Symbol);
    // Kept unchanged while symbol is read again, to tell later whether the user has altered it.
    open.opened_symbol = open.symbol;
    open.isy = t::Phase_Header(p).Isy;
    open.nsym = s.Nsym;
    open.magmat = s.MagMat;
    open.depmat = s.DepMat;
    // The resources must be registered before the dialog is loaded by its number.
    register_dialogs();
    w::WDialogLoad(Symmetry_Info_Dialog);
    w::WDialogColour(Sym_Symbol, 0, 65535);
    w::WDialogSelect(Sym_Operators_Page);
    // The ranges set here and on the other pages have the same limits as the clamps in
    // read_entries().
    w::WDialogRangeInteger(Sym_Count, 0, t::Max_Operators);
    w::WDialogColour(Sym_Count, 0, 65535);
    w::WDialogSelect(Sym_Matrices_Page);
    w::WDialogRangeInteger(Sym_Mag_Count, 0, Max_Matrices);
    w::WDialogRangeInteger(Sym_Dep_Count, 0, Max_Matrices);
    w::WDialogColour(Sym_Mag_Count, 0, 65535);
    w::WDialogColour(Sym_Dep_Count, 0, 65535);
    w::WDialogSelect(Sym_Irreps_Page);
    w::WDialogRangeInteger(Sym_Irreps, 0, Max_Irreps);
    w::WDialogRangeInteger(Sym_Bas_Count, 0, Max_Basis_Functions);
    w::WDialogColour(Sym_Irreps, 0, 65535);
    w::WDialogColour(Sym_Bas_Count, 0, 65535);
    fill();
    w::WDialogSelect(Symmetry_Info_Dialog);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Enabled only after fill(), so that the values written on opening are not handled as changes.
    w::WMessageEnable(w::FieldChanged, 1);
}

// True keeps the dialog running; false is returned only once it has been unloaded.
bool Symmetry_Message(int itype, const w::Win_Message &m) {
    if (m.win != Symmetry_Info_Dialog)
        return true;
    if (itype == w::FieldChanged) {
        // Here value2 is tested for the source list and value1 for the field paired with it, so
        // coming from the symbol field can be told apart.
        if (m.value2 == Sym_Source) {
            read_source();
            fill();
            // Must follow fill(), which sets the button from isy alone and would disable it again
            // for user-given symmetry.
            if (m.value1 == Sym_Symbol &&
                upper_trimmed(open.symbol) != upper_trimmed(open.opened_symbol))
                set_state(Sym_Automatic, true);
        } else if (const int page = page_of_count(m.value1); page != 0) {
            // count_changed() reads the field from the selected page; the main dialog is selected
            // again afterwards.
            w::WDialogSelect(page);
            count_changed(m.value1);
            w::WDialogSelect(Symmetry_Info_Dialog);
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    w::WDialogSelect(Symmetry_Info_Dialog);
    switch (m.value1) {
    case Sym_Automatic:
        // Takes in the typed symbol first, so that fill() generates from it when the source is the
        // symbol.
        read_source();
        fill();
        // fill() enables the button whenever isy is 0, so it has to be switched off after that
        // call.
        set_state(Sym_Automatic, false);
        return true;
    case 9:
        Show_Dialog_Help("dialog_phasymmetry.htm");
        return true;
    case 1:
        // If the entries are refused, the dialog stays open with its cells as they were typed.
        if (!Store_Symmetry(open.phase, open.j, read_entries())) {
            lkrn_gui_messages::Info_Message("Symmetry Operators undefined");
            w::WDialogSelect(Symmetry_Info_Dialog);
            return true;
        }
        [[fallthrough]];
    // Reached by Cancel directly, which stores nothing, and by OK after a successful store. Change
    // messages are turned off before the dialog goes.
    case 2:
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(Symmetry_Info_Dialog);
        return false;
    default:
        return true;
    }
}

void Symmetry_Dialog(int p, int jbt) {
    Open_Symmetry_Dialog(p, jbt);
    Run_Dialog_Messages(Symmetry_Message);
}

} // namespace lkrn_vosil
