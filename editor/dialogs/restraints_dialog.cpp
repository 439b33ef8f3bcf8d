/*
 * Builds the tabbed restraints dialog from the model's tables, lets the user edit it, and on OK
 * reads every tab back into a fresh Restraints that replaces the model's. Opening saves the
 * parameter names, names the refined parameters afresh and builds the "Variable" menu from them,
 * so rows are tied to parameters through that menu. Grid and field calls act on the selected
 * dialog page, so helpers select a page before touching its fields and the handlers go back to the
 * frame afterwards. OK stores only if no tab failed, while Cancel puts the saved names back. The
 * menu and the saved names are shared state that lasts from opening to closing.
 */
#include "editor/dialogs/restraints_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/restraints.h"
#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int D = Restraints_Info_Dialog;
// The formats are used twice: to show a value on opening and, on OK, to decide whether the cell
// still shows that value. Both places must use the same format for a number, or an untouched cell
// would look edited and lose its extra digits.
constexpr const char *Limit_Format = "(f10.5)";
constexpr const char *Soft_Format = "(f8.4)";
constexpr const char *Moment_Format = "(f8.5)";
// These capacities size the grids and bound the count spins, and OK clamps the counts to them
// again, so a row number read back stays within the grid.
constexpr int Soft_Capacity = t::Max_Soft_Restraints;
constexpr int Linear_Capacity = t::Max_Linear_Restraints;
constexpr int Terms = t::Max_Linear_Terms;

// The "Variable" entries: blank, then the refined names of the four kinds.
std::vector<std::string> menu;
// The parameter names as the dialog found them, given back on Cancel, and the number and name
// of each limit row, which OK keeps for a row left on its parameter: the dialog names the
// parameters afresh, and a cancelled or untouched dialog must not rename the file's limits.
std::vector<std::string> held_names;
std::vector<std::pair<int, std::string>> held_rows;

// Must run before Get_Param_Name overwrites NAMPAR. A limit row whose number lies outside 1 to the
// capacity is still recorded, with an empty name, so that held_rows stays indexed by grid row.
void hold_names() {
    const auto &wa = lkrn_work_arrays::Work_Arrays;
    held_names.clear();
    for (std::size_t i = 0; i < wa.NAMPAR.size(); ++i)
        held_names.emplace_back(wa.NAMPAR(i));
    held_rows.clear();
    const int cap = Limit_Capacity();
    for (int i = 1; i <= std::clamp(t::Nre, 0, cap); ++i) {
        const int n = wa.ILI(static_cast<std::size_t>(i - 1));
        held_rows.emplace_back(n, n >= 1 && n <= cap ? held_names[static_cast<std::size_t>(n - 1)]
                                                     : std::string());
    }
}

// Copies the saved names back slot by slot. If the table has changed size since the dialog opened,
// nothing is written, because the saved positions would no longer match its slots.
void give_back_names() {
    auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    if (held_names.size() == names.size())
        for (std::size_t i = 0; i < held_names.size(); ++i)
            names.set(i, held_names[i]);
}

int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
// Grid options count from 1 and the vector from 0, so option k is menu[k - 1]. Option 1 is the
// blank entry, and with three refined names the options run from 1 to 4. The refined name lists
// have to be built before they are copied here.
void build_menu() {
    menu.assign(1, std::string(20, ' '));
    for (const char *k : {"glb", "xl", "par", "nvk"})
        Build_Refined_Name_List(k);
    for (const auto *l :
         {&Refined_Pattern_Names, &Refined_Atom_Names, &Refined_Phase_Names, &Refined_Kvec_Names})
        for (int i = 0; i < l->count && i < static_cast<int>(l->names.size()); ++i)
            menu.push_back(l->names[static_cast<std::size_t>(i)]);
}

// With one phase an entry containing the name matches, with several only an equal one.
int menu_entry(std::string_view name) {
    // Returns a grid option, never 0: an empty or unknown name gives option 1, the blank entry.
    // The search starts behind the blank entry and the first match wins, so a name found in
    // menu[1] gives option 2.
    const std::string wanted(lkrn_text::trim(name));
    if (wanted.empty())
        return 1;
    for (std::size_t k = 1; k < menu.size(); ++k) {
        if (nph() == 1 ? menu[k].find(wanted) != std::string::npos
                       : lkrn_text::trim(menu[k]) == wanted)
            return static_cast<int>(k) + 1;
    }
    return 1;
}

// Turns a parameter number, counted from 1, into its name. A number outside the table gives an
// empty string, which menu_entry then shows as the blank entry.
std::string nampar(int n) {
    const auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    if (n < 1 || static_cast<std::size_t>(n) > names.size())
        return {};
    return std::string(names(static_cast<std::size_t>(n - 1)));
}

// The parameter number behind a "Variable" entry; 0 for the blank entry or a name that does
// not resolve.
int parameter_of(int entry) {
    // Works back from the menu text to the code of the named parameter, and Split_Code takes the
    // parameter number out of that code. The second part of the split is not used here. A result
    // above 0 also proves that entry - 1 is a valid index into menu, which store relies on when it
    // takes the name from there.
    if (entry < 2 || entry > static_cast<int>(menu.size()))
        return 0;
    const float *code = Named_Code(menu[static_cast<std::size_t>(entry - 1)]);
    if (!code)
        return 0;
    int n = 0;
    float m = 0.0f;
    Split_Code(*code, n, m);
    return n;
}

kit::Grid_Column real(const char *h, int width = 10) {
    return {Field_Kind::Real, width, h, ""};
}
kit::Grid_Column text(const char *h, int width) {
    return {Field_Kind::String, width, h, ""};
}
kit::Grid_Column box(const char *h) {
    return {Field_Kind::Check_Box, 2, h, ""};
}
kit::Grid_Column list(const char *h, int width) {
    return {Field_Kind::List, width, h, ""};
}

// The distance, angle and moment pages share this layout and differ in caption, count field,
// label, grid and columns. They also share the ids of the phase spin and phase name, so an id
// alone does not tell which page is meant: the page must be selected first.
kit::Dialog_Resource phase_page(int number, const char *caption, int count, const char *label,
                                int grid, std::vector<kit::Grid_Column> columns) {
    kit::Dialog_Resource p;
    p.number = number;
    p.caption = caption;
    p.fields = {{2001, Field_Kind::Label, "Phase:"},
                {Rst_Phase, Field_Kind::Spin, ""},
                {Rst_Phase_Name, Field_Kind::String, ""},
                {2002, Field_Kind::Label, label},
                {count, Field_Kind::Spin, ""},
                {grid, Field_Kind::Grid, ""}};
    p.companion.grids = {{grid, Soft_Capacity, std::move(columns), 0, {}}};
    p.companion.rows = {{{2001, Rst_Phase, Rst_Phase_Name}}, {{2002, count}}};
    return p;
}

void register_dialogs() {
    kit::Dialog_Resource limits;
    limits.number = Rst_Limits_Page;
    limits.caption = "Range Limits  Relations";
    limits.fields = {{2001, Field_Kind::Label, "Number of  Range Limiting relations:"},
                     {Rst_Limit_Count, Field_Kind::Spin, ""},
                     {Rst_Limits, Field_Kind::Grid, ""}};
    // The grid is declared with at least one row even when the limit capacity is 0. The count spin
    // still uses the real capacity, so no row can be chosen in that case.
    limits.companion.grids = {
        {Rst_Limits,
         std::max(Limit_Capacity(), 1),
         {list("Variable", 20), real("Low Limit"), real("High Limit"), real("Step"), box("BP")},
         12,
         {}}};
    limits.companion.rows = {{{2001, Rst_Limit_Count}}};
    kit::register_dialog(limits);

    kit::Dialog_Resource linear;
    linear.number = Rst_Linear_Page;
    linear.caption = "Linear Restraints Relations";
    linear.fields = {{2001, Field_Kind::Label, "Number of linear restrains:"},
                     {Rst_Linear_Count, Field_Kind::Spin, ""},
                     {Rst_Linear, Field_Kind::Grid, ""}};
    std::vector<kit::Grid_Column> lc = {
        text("Name", 20), {Field_Kind::Integer, 4, "N. Coeff", ""}, real("Value"), real("Sigma")};
    // Registration runs at every opening, so the static list is emptied first. All headings are
    // built before the first column takes one, so growing the vector cannot move a heading already
    // handed over.
    static std::vector<std::string> heads;
    heads.clear();
    for (int k = 1; k <= Terms; ++k) {
        heads.push_back("Coeff " + lkrn_runtime::int_text(k));
        heads.push_back("Variable " + lkrn_runtime::int_text(k));
    }
    // Four fixed columns come first, then a pair for each term: coefficient k is in column 2k + 3
    // and its variable in column 2k + 4. Term 1 has columns 5 and 6, term 10 has 23 and 24.
    // open_linear, store and linear_menu_columns all depend on this layout.
    for (int k = 0; k < Terms; ++k) {
        lc.push_back({Field_Kind::Real, 10, heads[static_cast<std::size_t>(2 * k)], ""});
        lc.push_back({Field_Kind::List, 20, heads[static_cast<std::size_t>(2 * k + 1)], ""});
    }
    linear.companion.grids = {{Rst_Linear, Linear_Capacity, lc, 12, {}}};
    linear.companion.rows = {{{2001, Rst_Linear_Count}}};
    kit::register_dialog(linear);

    kit::register_dialog(
        phase_page(Rst_Distance_Page, "Atoms distance restraints", Rst_Distance_Count,
                   "Number of Distance Restraints:", Rst_Distances,
                   {text("Atom #1", 4), text("Atom #2", 4), list("Rotation Part #2", 16), box("C"),
                    text("Traslation #2", 27), real("Distance"), real("Sigma")}));
    kit::register_dialog(phase_page(
        Rst_Angle_Page, "Atoms angle restraints", Rst_Angle_Count,
        "Number of Angle Restraints:", Rst_Angles,
        {text("Atom #1", 4), text("Atom #2", 4), text("Atom #3", 4), list("Rotation Part #2", 16),
         box("C"), list("Rotarion Part #3", 16), box("C"), text("Traslation #2", 33),
         text("Traslation #3", 33), real("Angle"), real("Sigma")}));
    kit::register_dialog(phase_page(Rst_Moment_Page, "Magnetic momements restraints",
                                    Rst_Moment_Count, "Number of Magnetic Moment Restraints:",
                                    Rst_Moments, {text("Atom", 2), real("Moment"), real("Sigma")}));

    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Restraints Information";
    d.fields = {{Rst_Tabs, Field_Kind::Tab, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.tabs = {
        {Rst_Tabs,
         {Rst_Limits_Page, Rst_Linear_Page, Rst_Distance_Page, Rst_Angle_Page, Rst_Moment_Page},
         {"Range Limits  Relations", "Linear Restraints Relations", "Atoms distance restraints",
          "Atoms angle restraints", "Magnetic momements restraints"}}};
    kit::register_dialog(d);
}

// Acts on the selected page, so the caller selects it first.
void count_spin(int field, int lo, int hi) {
    w::WDialogColour(field, 0, 65535);
    w::WDialogRangeInteger(field, lo, hi);
}

// Rows 1..c of the limits or linear grid, each "Variable" blank again.
void set_menu_rows(int grid, int c, std::initializer_list<int> columns) {
    // Used both on opening and when a count changes. A count of 0 only disables the grid and
    // leaves its rows alone. Otherwise the choice in every "Variable" cell is reset, so code that
    // loads rows must call this first and put the options in afterwards.
    w::WDialogFieldState(grid, c == 0 ? w::Disabled : w::Enabled);
    if (c == 0)
        return;
    w::WGridRows(grid, c);
    for (int r = 1; r <= c; ++r)
        w::WGridLabelRow(grid, r, Relation_Row_Label(r));
    for (int col : columns) {
        w::WGridPutMenu(grid, col, menu, static_cast<int>(menu.size()));
        for (int r = 1; r <= c; ++r)
            w::WGridPutCellOption(grid, col, r, 1);
    }
}
// The variable columns of the linear grid, 2k + 4 for k from 1 to 10. They are written out by hand
// and have to be kept in step with Terms. The list is static because its backing array lives only
// as long as the list it initialized: returning a plain local one would leave the caller with a
// dead array.
std::initializer_list<int> linear_menu_columns() {
    static const std::initializer_list<int> c = {6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
    return c;
}

// Rows 1..c; new rows get the blank rotation part, the others keep their contents.
void set_soft_rows(int grid, int c) {
    w::WDialogFieldState(grid, c == 0 ? w::Disabled : w::Enabled);
    if (c == 0)
        return;
    w::WGridRows(grid, c);
    const auto &o = Rotation_Options();
    // Only the distance and angle grids have rotation columns; for the moment grid the list stays
    // empty and just the row count changes. Each rotation column is followed by its "C" box.
    std::vector<int> rotations;
    if (grid == Rst_Distances)
        rotations = {3};
    else if (grid == Rst_Angles)
        rotations = {4, 6};
    for (int col : rotations) {
        w::WGridPutMenu(grid, col, o, static_cast<int>(o.size()));
        for (int r = 1; r <= c; ++r) {
            int option = 0;
            // Option 0 means that nothing has been chosen in the cell yet, which marks a new row.
            // Setting option 1 only there keeps the rotations of existing rows when the count is
            // raised.
            w::WGridGetCellMenu(grid, col, r, option);
            if (option == 0)
                w::WGridPutCellOption(grid, col, r, 1);
        }
    }
}

// Splits a signed code over two neighbouring cells: the list shows the rotation and the box in the
// next column carries the sign. A code of -3 in column 3 ticks the box in column 4, and
// read_rotation negates the list's code again when it finds the box ticked.
void put_rotation(int grid, int column, int row, int code) {
    w::WGridPutCellOption(grid, column, row, Rotation_Option(code));
    w::WGridPutCellCheckBox(grid, column + 1, row, code < 0 ? 1 : 0);
}

// Fills the upper part of a phase page for phase 1 and leaves that page selected, so the caller
// can go straight on to its grid. The phase range is at least 1 to 1, which keeps it valid without
// phases.
void open_phase_header(int page, int count_field, int count) {
    w::WDialogSelect(page);
    count_spin(Rst_Phase, 1, std::max(nph(), 1));
    w::WDialogPutInteger(Rst_Phase, 1);
    w::WDialogPutString(Rst_Phase_Name, t::Phase_Header(1).Name);
    w::WDialogColour(Rst_Phase_Name, 16711680, -1);
    count_spin(count_field, 0, Soft_Capacity);
    w::WDialogPutInteger(count_field, std::clamp(count, 0, Soft_Capacity));
}

// The rows must be set up before the loop, because set_menu_rows blanks the variables that the
// loop then chooses. A row without a parameter number gets option 1 and still shows its limits and
// step.
void open_limits(const Restraints &loaded) {
    w::WDialogSelect(Rst_Limits_Page);
    count_spin(Rst_Limit_Count, 0, Limit_Capacity());
    const int nre = static_cast<int>(loaded.limits.size());
    w::WDialogPutInteger(Rst_Limit_Count, nre);
    set_menu_rows(Rst_Limits, nre, {1});
    for (int i = 1; i <= nre; ++i) {
        const auto &r = loaded.limits[static_cast<std::size_t>(i - 1)];
        w::WGridPutCellOption(Rst_Limits, 1, i, r.n >= 1 ? menu_entry(r.name) : 1);
        w::WGridPutCellReal(Rst_Limits, 2, i, r.lo, Limit_Format);
        w::WGridPutCellReal(Rst_Limits, 3, i, r.hi, Limit_Format);
        w::WGridPutCellReal(Rst_Limits, 4, i, r.step, Limit_Format);
        w::WGridPutCellCheckBox(Rst_Limits, 5, i, r.bound);
    }
}

void open_linear(const Restraints &loaded) {
    w::WDialogSelect(Rst_Linear_Page);
    count_spin(Rst_Linear_Count, 0, Linear_Capacity);
    const int nli = static_cast<int>(loaded.linear.size());
    w::WDialogPutInteger(Rst_Linear_Count, nli);
    set_menu_rows(Rst_Linear, nli, linear_menu_columns());
    for (int r = 1; r <= nli; ++r) {
        const auto &lr = loaded.linear[static_cast<std::size_t>(r - 1)];
        w::WGridPutCellString(Rst_Linear, 1, r, lkrn_text::trim_right(lr.LR_Identifier));
        w::WGridPutCellInteger(Rst_Linear, 2, r, lr.LR_N_Coeff);
        w::WGridPutCellReal(Rst_Linear, 3, r, lr.LR_Value, Limit_Format);
        w::WGridPutCellReal(Rst_Linear, 4, r, lr.LR_Sigma, Limit_Format);
        // Cells past the row's own number of coefficients are made read-only. With two
        // coefficients, terms 1 and 2 fill columns 5 to 8 and everything from column 9 on is
        // locked. Linear rows hold parameter numbers, so each goes through nampar to find its menu
        // entry.
        for (int k = 1; k <= Terms; ++k) {
            if (k > lr.LR_N_Coeff) {
                w::WGridStateCell(Rst_Linear, 2 * k + 3, r, w::ReadOnly);
                w::WGridStateCell(Rst_Linear, 2 * k + 4, r, w::ReadOnly);
                continue;
            }
            const auto kk = static_cast<std::size_t>(k - 1);
            w::WGridPutCellReal(Rst_Linear, 2 * k + 3, r, lr.LR_Coeff[kk], Limit_Format);
            w::WGridPutCellOption(Rst_Linear, 2 * k + 4, r, menu_entry(nampar(lr.LR_Param[kk])));
        }
    }
}

// The distance page is filled for any phase, but only one of the angle and moment pages is:
// Moments_Kept(1) decides, and the tab of the other is disabled. Without phases all three tabs are
// disabled and their pages are not filled.
void open_phase_pages(const Restraints &loaded) {
    if (nph() == 0) {
        w::WDialogSelect(D);
        for (int p : {Rst_Distance_Page, Rst_Angle_Page, Rst_Moment_Page})
            w::WDialogTabState(Rst_Tabs, p, w::Disabled);
        return;
    }
    const auto &set = loaded.soft;
    open_phase_header(Rst_Distance_Page, Rst_Distance_Count, loaded.dis);
    // The count and the vector are stored separately, so the smaller of the two bounds the loop
    // and no row is read past the end of the vector.
    const int dis = std::min<int>(loaded.dis, static_cast<int>(set.Distances.size()));
    set_soft_rows(Rst_Distances, dis);
    for (int i = 1; i <= dis; ++i) {
        const auto &d = set.Distances[static_cast<std::size_t>(i - 1)];
        w::WGridPutCellString(Rst_Distances, 1, i, lkrn_text::trim_right(d.Dis_Labels[0]));
        w::WGridPutCellString(Rst_Distances, 2, i, lkrn_text::trim_right(d.Dis_Labels[1]));
        put_rotation(Rst_Distances, 3, i, d.Dis_Symop);
        w::WGridPutCellString(Rst_Distances, 5, i, Translation_Text(d.Dis_Trans, 9, 4));
        w::WGridPutCellReal(Rst_Distances, 6, i, d.Dis_Value, Soft_Format);
        w::WGridPutCellReal(Rst_Distances, 7, i, d.Dis_Sigma, Soft_Format);
    }
    // The tab field belongs to the frame, while open_phase_header has left the distance page
    // selected.
    w::WDialogSelect(D);
    if (!Moments_Kept(1)) {
        w::WDialogTabState(Rst_Tabs, Rst_Moment_Page, w::Disabled);
        open_phase_header(Rst_Angle_Page, Rst_Angle_Count, loaded.ang);
        const int ang = std::min<int>(loaded.ang, static_cast<int>(set.Angles.size()));
        set_soft_rows(Rst_Angles, ang);
        for (int i = 1; i <= ang; ++i) {
            const auto &a = set.Angles[static_cast<std::size_t>(i - 1)];
            for (int c = 1; c <= 3; ++c)
                w::WGridPutCellString(
                    Rst_Angles, c, i,
                    lkrn_text::trim_right(a.Ang_Labels[static_cast<std::size_t>(c - 1)]));
            put_rotation(Rst_Angles, 4, i, a.Ang_Symop[0]);
            put_rotation(Rst_Angles, 6, i, a.Ang_Symop[1]);
            w::WGridPutCellString(Rst_Angles, 8, i, Translation_Text(a.Ang_Trans[0], 11, 5));
            w::WGridPutCellString(Rst_Angles, 9, i, Translation_Text(a.Ang_Trans[1], 11, 5));
            w::WGridPutCellReal(Rst_Angles, 10, i, a.Ang_Value, Soft_Format);
            w::WGridPutCellReal(Rst_Angles, 11, i, a.Ang_Sigma, Soft_Format);
        }
    } else {
        w::WDialogTabState(Rst_Tabs, Rst_Angle_Page, w::Disabled);
        open_phase_header(Rst_Moment_Page, Rst_Moment_Count, loaded.mom);
        const int mom = std::min<int>(loaded.mom, static_cast<int>(set.Moments.size()));
        set_soft_rows(Rst_Moments, mom);
        for (int i = 1; i <= mom; ++i) {
            const auto &m = set.Moments[static_cast<std::size_t>(i - 1)];
            w::WGridPutCellString(Rst_Moments, 1, i, lkrn_text::trim_right(m.Mom_Label));
            w::WGridPutCellReal(Rst_Moments, 2, i, m.Mom_Value, Moment_Format);
            w::WGridPutCellReal(Rst_Moments, 3, i, m.Mom_Sigma, Moment_Format);
        }
    }
}

// Leaves the page selected on purpose: the grid reads that follow in store and field_changed need
// it. If the field gives no value the result is 0, so no rows are read.
int spin_value(int page, int field) {
    w::WDialogSelect(page);
    int n = 0;
    w::WDialogGetInteger(field, n);
    return n;
}

// ---- OK: every tab read into new tables, which replace the model's only when all read ----

bool read_real(int grid, int column, int row, float &v) {
    return Read_Grid_Real(grid, column, row, v);
}
// As read_real over the value v holds, shown in format: a cell still showing it keeps its
// digits (the file holds more decimals than the cell shows).
bool read_kept(int grid, int column, int row, float &v, const char *format) {
    // The value v is both input and output: it comes in as the stored number and is left unchanged
    // if the cell cannot be read. A stored 0.1234567 is shown by (f10.5) as 0.12346; if the cell
    // still reads 0.12346, v stays 0.1234567, and if it now reads 0.2, v becomes 0.2.
    float read = 0.0f;
    if (!Read_Grid_Real(grid, column, row, read))
        return false;
    v = Unedited_Value(read, v, format);
    return true;
}
std::string read_text(int grid, int column, int row) {
    std::string s;
    w::WGridGetCellString(grid, column, row, s);
    return s;
}
// The reverse of put_rotation. It returns false when the chosen option stands for no rotation, and
// the box is then not looked at.
bool read_rotation(int grid, int column, int row, int &code) {
    int option = 0, c = 0;
    w::WGridGetCellMenu(grid, column, row, option);
    if (!Rotation_Code(option, code))
        return false;
    w::WGridGetCellCheckBox(grid, column + 1, row, c);
    if (c != 0)
        code = -code;
    return true;
}

// A label cell fitted to its width; words turns false when what was typed is not one word,
// which the control file would read back as another label, the values moved along the line.
std::string label_cell(int grid, int column, int row, std::size_t width, bool &words) {
    // The one-word test looks at the typed text before it is fitted, since cutting could hide a
    // blank: "Fe 1" cut to two characters would pass as "Fe". The flag only ever goes from true to
    // false, so one flag can cover all the labels of a row.
    const std::string typed = lkrn_text::trimmed(read_text(grid, column, row));
    words = words && Reads_As_One_Word(typed);
    return lkrn_text::fit(typed, width);
}

// The first failure's message; an empty one stays silent.
struct Failure {
    bool failed = false;
    std::string message;
    // Later calls change nothing, so the user sees the earliest problem. That also holds after an
    // empty message: the failure is recorded, and a later text does not replace it.
    void set(std::string m) {
        if (!failed) {
            failed = true;
            message = std::move(m);
        }
    }
};

// Works on the local copy typed and returns true only after handing it to Store_Restraints. On
// failure it returns false with the model's restraints untouched, and the dialog stays open with
// what was typed.
bool store() {
    Failure fail;
    std::vector<std::string> skipped;
    Restraints typed;

    const int cap = Limit_Capacity();
    const int nre = std::clamp(spin_value(Rst_Limits_Page, Rst_Limit_Count), 0, cap);
    auto &limits = typed.limits;
    const std::vector<Limit_Row> held_limits = Load_Restraints().limits;
    for (int i = 1; i <= nre; ++i) {
        Limit_Row r{};
        int entry = 0, bp = 0;
        w::WGridGetCellMenu(Rst_Limits, 1, i, entry);
        r.n = parameter_of(entry);
        // A row still on the number it had at opening gets back the name saved then; any other row
        // takes the new name from the menu. The index entry - 1 is valid because parameter_of
        // gives a number above 0 only for entries within the menu.
        if (r.n > 0)
            r.name = static_cast<std::size_t>(i) <= held_rows.size() &&
                             held_rows[static_cast<std::size_t>(i - 1)].first == r.n
                         ? held_rows[static_cast<std::size_t>(i - 1)].second
                         : menu[static_cast<std::size_t>(entry - 1)];
        // A row of the same parameter keeps the digits of the limits and step nobody edited.
        const auto k = static_cast<std::size_t>(i - 1);
        // Rows are matched by position and number together. If row 2 held parameter 5 and is now
        // on 7, its limits and step start from zero and come from the cells alone, not from digits
        // that belonged to parameter 5.
        if (r.n > 0 && k < held_limits.size() && held_limits[k].n == r.n) {
            r.lo = held_limits[k].lo;
            r.hi = held_limits[k].hi;
            r.step = held_limits[k].step;
        }
        // The numbers are read before the parameter is checked, so an unreadable cell stops OK
        // even in a row that would otherwise just be left out.
        if (!read_kept(Rst_Limits, 2, i, r.lo, Limit_Format) ||
            !read_kept(Rst_Limits, 3, i, r.hi, Limit_Format) ||
            !read_kept(Rst_Limits, 4, i, r.step, Limit_Format)) {
            fail.set("There are some fields undefined");
            continue;
        }
        w::WGridGetCellCheckBox(Rst_Limits, 5, i, bp);
        r.bound = bp != 0 ? 1 : 0;
        // A row without a parameter would address the limits by an undefined number.
        if (r.n < 1 || r.n > cap) {
            skipped.push_back("range limit row " + lkrn_runtime::int_text(i));
            continue;
        }
        limits.push_back(r);
    }

    const int nli = std::clamp(spin_value(Rst_Linear_Page, Rst_Linear_Count), 0, Linear_Capacity);
    auto &linear = typed.linear;
    for (int r = 1; r <= nli; ++r) {
        t::Linear_Restraint_Type lr = Linear_Row_Start(r);
        bool word = true;
        lr.LR_Identifier = label_cell(Rst_Linear, 1, r, 8, word);
        // WInfoError returns the pending error and clears it. This first call throws away anything
        // left by earlier calls, so the check after the integer read reports that read alone.
        w::WInfoError();
        int ncoeff = 0;
        w::WGridGetCellInteger(Rst_Linear, 2, r, ncoeff);
        const bool count_read = w::WInfoError() == 0;
        ncoeff = std::clamp(ncoeff, 0, Terms);
        if (!count_read || !read_kept(Rst_Linear, 3, r, lr.LR_Value, Limit_Format) ||
            !read_kept(Rst_Linear, 4, r, lr.LR_Sigma, Limit_Format)) {
            fail.set("There are some fields undefined");
            continue;
        }
        if (!word)
            fail.set("Linear restraint " + lkrn_runtime::int_text(r) +
                     ": the identifier must be one word (no blanks)");
        // Terms without a parameter are left out and the rest close up, so kept can fall behind k.
        // Of three coefficients with the second variable blank, the first goes to slot 0, the
        // third to slot 1, and LR_N_Coeff becomes 2. The held digits are still looked up by k, the
        // position shown in the grid.
        int kept = 0;
        for (int k = 1; k <= ncoeff; ++k) {
            float coeff =
                k <= Terms ? Linear_Row_Start(r).LR_Coeff[static_cast<std::size_t>(k - 1)] : 0.0f;
            int entry = 0;
            if (!read_kept(Rst_Linear, 2 * k + 3, r, coeff, Limit_Format)) {
                fail.set("There are some fields undefined");
                break;
            }
            w::WGridGetCellMenu(Rst_Linear, 2 * k + 4, r, entry);
            const int n = parameter_of(entry);
            if (n < 1) {
                skipped.push_back("linear restraint " + lkrn_runtime::int_text(r) +
                                  ", coefficient " + lkrn_runtime::int_text(k));
                continue;
            }
            lr.LR_Coeff[static_cast<std::size_t>(kept)] = coeff;
            lr.LR_Param[static_cast<std::size_t>(kept)] = n;
            ++kept;
        }
        lr.LR_N_Coeff = kept;
        linear.push_back(lr);
    }

    auto &set = typed.soft;
    int &dis = typed.dis, &ang = typed.ang, &mom = typed.mom;
    if (nph() > 0) {
        const Restraints loaded = Load_Restraints();
        const auto &held = loaded.soft;
        dis = std::clamp(spin_value(Rst_Distance_Page, Rst_Distance_Count), 0, Soft_Capacity);
        // The loop stops at the first failure, including one from the limits or linear tab, since
        // nothing will be stored then. If all rows are read, the vector ends up with exactly dis
        // entries, which keeps count and table in step.
        for (int i = 1; i <= dis && !fail.failed; ++i) {
            // Starting from the loaded row lets read_kept compare with the full digits. Rows added
            // in the dialog have no loaded row and start from an empty one.
            t::Distance_Restraint_Type d = i <= static_cast<int>(held.Distances.size())
                                               ? held.Distances[static_cast<std::size_t>(i - 1)]
                                               : t::Distance_Restraint_Type{};
            bool words = true;
            for (int c = 0; c < 2; ++c)
                d.Dis_Labels[static_cast<std::size_t>(c)] =
                    label_cell(Rst_Distances, c + 1, i, 4, words);
            // The chain reports one problem per row, in this order: rotation, translation,
            // numbers, labels. Unreadable numbers set the empty message, so OK is refused without
            // a message from store.
            if (!read_rotation(Rst_Distances, 3, i, d.Dis_Symop))
                fail.set("Option no valid");
            else if (!Read_Translation(read_text(Rst_Distances, 5, i), d.Dis_Trans))
                fail.set("Three reals are expected");
            else if (!read_kept(Rst_Distances, 6, i, d.Dis_Value, Soft_Format) ||
                     !read_kept(Rst_Distances, 7, i, d.Dis_Sigma, Soft_Format))
                fail.set("");
            else if (!words)
                fail.set("Distance restraint " + lkrn_runtime::int_text(i) +
                         ": the atom labels must be one word each (no blanks)");
            set.Distances.push_back(d);
        }
        // The disabled page's count is 0: the kind the phase does not keep is dropped.
        ang = Moments_Kept(1)
                  ? 0
                  : std::clamp(spin_value(Rst_Angle_Page, Rst_Angle_Count), 0, Soft_Capacity);
        for (int i = 1; i <= ang && !fail.failed; ++i) {
            t::Angle_Restraint_Type a = i <= static_cast<int>(held.Angles.size())
                                            ? held.Angles[static_cast<std::size_t>(i - 1)]
                                            : t::Angle_Restraint_Type{};
            bool words = true;
            for (int c = 0; c < 3; ++c)
                a.Ang_Labels[static_cast<std::size_t>(c)] =
                    label_cell(Rst_Angles, c + 1, i, 4, words);
            if (!read_rotation(Rst_Angles, 4, i, a.Ang_Symop[0]) ||
                !read_rotation(Rst_Angles, 6, i, a.Ang_Symop[1]))
                fail.set("Option no valid");
            else if (!Read_Translation(read_text(Rst_Angles, 8, i), a.Ang_Trans[0]) ||
                     !Read_Translation(read_text(Rst_Angles, 9, i), a.Ang_Trans[1]))
                fail.set("Three reals are expected");
            else if (!read_kept(Rst_Angles, 10, i, a.Ang_Value, Soft_Format) ||
                     !read_kept(Rst_Angles, 11, i, a.Ang_Sigma, Soft_Format))
                fail.set("");
            else if (!words)
                fail.set("Angle restraint " + lkrn_runtime::int_text(i) +
                         ": the atom labels must be one word each (no blanks)");
            set.Angles.push_back(a);
        }
        mom = Moments_Kept(1)
                  ? std::clamp(spin_value(Rst_Moment_Page, Rst_Moment_Count), 0, Soft_Capacity)
                  : 0;
        // Unlike the two loops above, this one runs on after a failure. That does no harm, because
        // the first message is kept and typed is dropped at the end.
        for (int i = 1; i <= mom; ++i) {
            t::Moment_Restraint_Type m;
            bool word = true;
            m.Mom_Label = label_cell(Rst_Moments, 1, i, 2, word);
            if (!read_real(Rst_Moments, 2, i, m.Mom_Value) ||
                !read_real(Rst_Moments, 3, i, m.Mom_Sigma))
                fail.set("Fields undefined");
            else if (!word)
                fail.set("Moment restraint " + lkrn_runtime::int_text(i) +
                         ": the label must be one word (no blanks)");
            set.Moments.push_back(m);
        }
    }

    if (fail.failed) {
        if (!fail.message.empty())
            lkrn_gui_messages::Info_Message(fail.message);
        w::WDialogSelect(D);
        return false;
    }
    // Reached only when nothing failed, so this is a notice and the rest is still stored. Two
    // entries give, for example, "No refined parameter is chosen for range limit row 2; linear
    // restraint 1, coefficient 3: left out".
    if (!skipped.empty()) {
        std::string text = "No refined parameter is chosen for ";
        for (std::size_t k = 0; k < skipped.size(); ++k)
            text += (k == 0 ? "" : "; ") + skipped[k];
        lkrn_gui_messages::Info_Message(text + ": left out");
    }

    Store_Restraints(typed);
    return true;
}

// A field-changed message carries the field left and the field entered. They are equal when the
// content of a field changed, and differ when the focus merely moved, which must not rebuild a
// grid: for the limits and linear grids that would blank the chosen variables.
void field_changed(const w::Win_Message &m) {
    if (m.value1 != m.value2)
        return;
    int c = 0;
    switch (m.value1) {
    case Rst_Limit_Count:
        c = std::clamp(spin_value(Rst_Limits_Page, Rst_Limit_Count), 0, Limit_Capacity());
        set_menu_rows(Rst_Limits, c, {1});
        break;
    case Rst_Linear_Count:
        c = std::clamp(spin_value(Rst_Linear_Page, Rst_Linear_Count), 0, Linear_Capacity);
        set_menu_rows(Rst_Linear, c, linear_menu_columns());
        break;
    case Rst_Distance_Count:
        set_soft_rows(Rst_Distances, std::clamp(spin_value(Rst_Distance_Page, Rst_Distance_Count),
                                                0, Soft_Capacity));
        break;
    case Rst_Angle_Count:
        set_soft_rows(Rst_Angles,
                      std::clamp(spin_value(Rst_Angle_Page, Rst_Angle_Count), 0, Soft_Capacity));
        break;
    case Rst_Moment_Count:
        set_soft_rows(Rst_Moments,
                      std::clamp(spin_value(Rst_Moment_Page, Rst_Moment_Count), 0, Soft_Capacity));
        break;
    default:
        break;
    }
}

// Undoes what opening set up: the field messages, the loaded dialog, the name lists and the menu.
// It returns false so that a button case can pass the result on as its "dialog finished" answer.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    Free_Refined_Name_Lists();
    menu.clear();
    return false;
}

// A message may name one of the tab pages as its window instead of the frame, so all six numbers
// count as this dialog.
bool is_ours(int win) {
    for (int d :
         {D, Rst_Limits_Page, Rst_Linear_Page, Rst_Distance_Page, Rst_Angle_Page, Rst_Moment_Page})
        if (d == win)
            return true;
    return false;
}

} // namespace

// Blank text means no translation and gives three zeros. Otherwise three numbers are taken in
// turn, so "0.5 0.5 0" gives {0.5, 0.5, 0}, and anything after the third is not looked at. They
// are collected in a separate array, so v is unchanged if a read reports an error.
bool Read_Translation(const std::string &text, std::array<float, 3> &v) {
    if (lkrn_text::trim(text).empty()) {
        v = {0.0f, 0.0f, 0.0f};
        return true;
    }
    std::string rest = text;
    std::array<float, 3> read{};
    w::WInfoError();
    for (auto &x : read)
        x = w::INextReal(rest);
    if (w::WInfoError() != 0)
        return false;
    v = read;
    return true;
}

void Open_Restraints_Dialog() {
    // The rows find their parameters by name: the names of the numbers in use now, not
    // those the file's limit lines gave (linear restraints bring none).
    hold_names();
    // The highest number in use is cut to the size of the name table, and with no refined
    // parameters the naming is skipped. This has to come before build_menu and Load_Restraints, so
    // that the menu and the loaded rows work with the same names.
    int highest = 0;
    lkrn_codewords::Max_Codeword_Number(highest);
    highest = std::min(highest, static_cast<int>(lkrn_work_arrays::Work_Arrays.NAMPAR.size()));
    if (highest >= 1)
        lkrn_param_names::Get_Param_Name(highest);
    build_menu();
    register_dialogs();
    w::WDialogLoad(D);
    const Restraints loaded = Load_Restraints();
    open_limits(loaded);
    open_linear(loaded);
    open_phase_pages(loaded);
    w::WDialogSelect(D);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field messages are turned on only after the grids are filled, because handling a count
    // change blanks the "Variable" cells that open_limits and open_linear have just set.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns true while the dialog should stay open and false once it is closed. Messages of other
// windows are passed over.
bool Restraints_Message(int itype, const w::Win_Message &m) {
    if (!is_ours(m.win))
        return true;
    if (itype == w::FieldChanged) {
        field_changed(m);
        // field_changed may have left a tab page selected through spin_value, so the frame is
        // selected again.
        w::WDialogSelect(D);
        return true;
    }
    w::WDialogSelect(D);
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case 9:
        Show_Dialog_Help("dialog_restraints.htm");
        return true;
    case 1:
        // A refused OK returns true, which keeps the dialog open for correction.
        return store() ? close() : true;
    case 2:
        // The names go back before closing, because naming the parameters on opening had already
        // changed the shared table.
        give_back_names();
        return close();
    default:
        return true;
    }
}

void Restraints_Dialog() {
    Open_Restraints_Dialog();
    Run_Dialog_Messages(Restraints_Message);
}

} // namespace lkrn_vosil
