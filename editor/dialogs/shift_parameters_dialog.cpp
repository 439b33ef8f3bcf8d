/*
 * Shows and edits the shift parameters of one phase in one pattern: three coefficients plus one of
 * three models, each model on its own tab page. Opening registers the resources, fills the cells
 * from a loaded copy and only then turns on change messages, which the message handler passes on
 * to the helpers here. On OK the page in front decides which model is kept, and the cells are read
 * into a fresh copy that is written back only if none of them failed. The window calls act on
 * whichever dialog or page is selected, so most helpers select first and leave that selection
 * behind. The phase and pattern are held at file scope, so one dialog can be open at a time.
 */
#include "editor/dialogs/shift_parameters_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/dialogs/microstructure_dialog.h"
#include "editor/dialogs/pair_grids.h"
#include "editor/model/sections/shift_parameters.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

constexpr int D = Shift_Info_Dialog;
constexpr const char *Shift_Format = "(f10.5)";
constexpr const char *Value_Format = "(f12.5)";
constexpr const char *Vector_Format = "(f8.4)";
constexpr int Max_Rules = Max_Shift_Rules;

// Set on opening and read again by store(), which has no other way to know what the dialog is
// editing.
int phase = 0, pattern = 0;

// A field that is not listed belongs to the main dialog, so Shf_Coefficients falls through to D.
int page_of(int field) {
    switch (field) {
    case Shf_Axis:
        return Shf_Axis_Page;
    case Shf_Rules:
        return Shf_Rules_Page;
    case Shf_Laue:
    case Shf_General:
        return Shf_General_Page;
    default:
        return D;
    }
}
void select_for(int field) {
    w::WDialogSelect(page_of(field));
}
void field_state(int field, int state) {
    select_for(field);
    w::WDialogFieldState(field, state);
}
// Leaves the field's page selected; restatus() relies on that when it reads the coefficient cells
// straight afterwards.
bool field_enabled(int field) {
    select_for(field);
    int state = 0;
    w::WDialogGetFieldState(field, state);
    return state == w::Enabled;
}
// Returns the dialog number of the page, comparable with the Shf_*_Page constants, and leaves D
// selected, so callers must select the page again before touching its cells.
int front_page() {
    w::WDialogSelect(D);
    int page = 0;
    w::WDialogGetTab(Shf_Tabs, page);
    return page;
}
int in_use() {
    w::WDialogSelect(D);
    int on = 0;
    w::WDialogGetCheckBox(Shf_In_Use, on);
    return on != 0 ? 1 : 0;
}
// Turns the chosen menu entry into the model number kept in mods; Label_Shift_Grid does the
// reverse through Shift_Class_Entry.
int chosen_mods() {
    w::WDialogSelect(Shf_General_Page);
    int k = 0;
    w::WDialogGetMenu(Shf_Laue, k);
    return Shift_Class_Mods(k);
}

kit::Grid_Resource one_row(int field, std::vector<kit::Grid_Column> columns,
                           const char *label = "Coefficients") {
    return {field, 1, std::move(columns), 12, {label}};
}

void register_dialogs() {
    kit::Dialog_Resource axis;
    axis.number = Shf_Axis_Page;
    axis.caption = "Shift Axis Vector";
    axis.fields = {{Shf_Axis, Field_Kind::Grid, ""}};
    axis.companion.grids = {one_row(Shf_Axis,
                                    {{Field_Kind::Real, 10, "Sh1", ""},
                                     {Field_Kind::Real, 10, "Sh2", ""},
                                     {Field_Kind::Real, 10, "Sh3", ""}},
                                    "Parameters")};
    kit::register_dialog(axis);

    kit::Dialog_Resource rules;
    rules.number = Shf_Rules_Page;
    rules.caption = "Rules for Shifts on Bragg Pos.";
    rules.fields = {{1011, Field_Kind::Label, "n1 H+ n2 K+ n3 L=n4 N + n5"},
                    {Shf_Rules, Field_Kind::Grid, ""}};
    // Column order is relied on elsewhere: 1 to 5 are the integers of the rule, 6 is its shift and
    // 7 the check box, the column number handed to Code_Check_Changed.
    std::vector<kit::Grid_Column> columns;
    for (const char *h : {"n1", "n2", "n3", "n4", "n5"})
        columns.push_back({Field_Kind::Integer, 4, h, ""});
    columns.push_back({Field_Kind::Real, 12, "Shift", ""});
    columns.push_back({Field_Kind::Check_Box, 2, "", ""});
    std::vector<std::string> labels;
    for (int r = 1; r <= Max_Rules; ++r)
        labels.push_back("#" + lkrn_runtime::int_text(r));
    rules.companion.grids = {{Shf_Rules, Max_Rules, columns, 4, labels}};
    kit::register_dialog(rules);

    kit::Dialog_Resource general;
    general.number = Shf_General_Page;
    general.caption = "General Shift Formulation";
    general.fields = {{1010, Field_Kind::Label, "Laue Class:"},
                      {Shf_Laue, Field_Kind::Combo, ""},
                      {Shf_General, Field_Kind::Grid, ""}};
    general.companion.menus = {{Shf_Laue,
                                {"-1", "1 2/m 1", "1 1 2/m", "mmm", "4/m", "4/mmm", "-3R", "-3mR",
                                 "-3H", "-3m1", "-31m", "6/m", "6/mmm", "m3", "m3m"}}};
    // Headings to start with; Label_Shift_Grid puts those of the actual class in their place.
    std::vector<std::string> names;
    for (const auto &n : Shift_Class_Names(101))
        names.push_back(n.name);
    // Each name takes two columns, a value and its check box, so the values stand in columns 1, 3,
    // 5 and so on.
    general.companion.grids = {one_row(Shf_General, Pair_Columns(names))};
    general.companion.rows = {{{1010, Shf_Laue}}};
    kit::register_dialog(general);

    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Shift Parameters";
    d.fields = {{Shf_In_Use, Field_Kind::Check_Box, "Shift Parameters in use"},
                {1050, Field_Kind::Label, "hkl-dependent shift parameters"},
                {Shf_Coefficients, Field_Kind::Grid, ""},
                {Shf_Tabs, Field_Kind::Tab, ""},
                {Shf_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Shf_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.grids = {
        one_row(Shf_Coefficients, Pair_Columns({"Shf1", "Shf2", "Shf3"}), "Coefficents")};
    d.companion.tabs = {
        {Shf_Tabs,
         {Shf_Axis_Page, Shf_Rules_Page, Shf_General_Page},
         {"Shift Axis Vector", "Rules for Shifts on Bragg Pos.", "General Shift Formulation"}}};
    kit::register_dialog(d);
}

// Box 1386: the coefficients, the tab control with its pages and the grid in front.
void use_state(bool on) {
    const int state = on ? w::Enabled : w::Disabled;
    field_state(Shf_Coefficients, state);
    w::WDialogSelect(D);
    for (int p : {Shf_Axis_Page, Shf_Rules_Page, Shf_General_Page})
        w::WDialogTabState(Shf_Tabs, p, state);
    w::WDialogFieldState(Shf_Tabs, state);
    // Only the fields of the page in front are switched here; the other two pages are reached
    // through their tab state alone. This may leave a page selected instead of D.
    switch (front_page()) {
    case Shf_Rules_Page:
        field_state(Shf_Rules, state);
        break;
    case Shf_General_Page:
        field_state(Shf_Laue, state);
        field_state(Shf_General, state);
        break;
    default:
        field_state(Shf_Axis, state);
        break;
    }
}

// Leaves D selected, so a caller that goes on to fill the page has to select that page itself.
void show_page(int page) {
    w::WDialogSelect(D);
    w::WDialogSetTab(Shf_Tabs, page);
}

// Picks the page from mods: 1 or -1 is the axis, -2 down to -Max_Rules is a count of rules, and
// another number with class names is a Laue class. With mods = -3 the rules page opens and rows 1
// to 3 take rules[0..2] and shifts[0..2].
void open_model(const Shift_Parameters &s) {
    const auto names = Shift_Class_Names(s.mods);
    // Takes positions counted from 1, as rows and class names give them, while the array counts
    // from 0.
    auto shift = [&s](int q) { return s.shifts[static_cast<std::size_t>(q - 1)]; };
    if (std::abs(s.mods) == 1) {
        show_page(Shf_Axis_Page);
        w::WDialogSelect(Shf_Axis_Page);
        for (int c = 1; c <= 3; ++c)
            w::WGridPutCellReal(Shf_Axis, c, 1, s.axis[static_cast<std::size_t>(c - 1)],
                                Vector_Format);
    } else if (s.mods <= -2 && s.mods >= -Max_Rules) {
        show_page(Shf_Rules_Page);
        w::WDialogSelect(Shf_Rules_Page);
        for (int r = 1; r <= -s.mods; ++r) {
            const auto &n = s.rules[static_cast<std::size_t>(r - 1)];
            for (int c = 1; c <= 5; ++c)
                w::WGridPutCellInteger(Shf_Rules, c, r, n[static_cast<std::size_t>(c - 1)]);
            Put_Code_Cell(Shf_Rules, 6, r, shift(r).value, Code_Status(shift(r).code),
                          Value_Format);
        }
    } else if (!names.empty()) {
        show_page(Shf_General_Page);
        // Also sets the Laue menu to this class, so that chosen_mods() on OK returns the class
        // whose names head the grid.
        Label_Shift_Grid(s.mods);
        w::WDialogSelect(Shf_General_Page);
        int column = 1;
        // The columns follow the order of the names, but each value comes from the name's own
        // position in shifts; store() uses the same mapping to put it back.
        for (const auto &n : names) {
            Put_Code_Cell(Shf_General, column, 1, shift(n.position).value,
                          Code_Status(shift(n.position).code), Value_Format);
            column += 2;
        }
    } else {
        // No page fits this number: the axis page is put in front with its grid and the tabs
        // disabled.
        w::WDialogSelect(D);
        w::WDialogFieldState(Shf_Tabs, w::Disabled);
        show_page(Shf_Axis_Page);
        field_state(Shf_Axis, w::Disabled);
    }
}

bool read_pair(int grid, int column, int row, Shift_Entry &e, const char *format) {
    return Read_Pair_Cell(grid, column, row, e.value, e.code, format);
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store() {
    // Starting from the loaded parameters keeps whatever the dialog does not overwrite. With the
    // box unticked, only in_use differs from what was loaded.
    Shift_Parameters s = Load_Shift_Parameters(phase, pattern);
    s.in_use = in_use() == 1;
    const char *failure = nullptr;
    // Keeps the first message only; reading goes on after a failure, but a single box is shown at
    // the end.
    auto fail = [&failure](const char *message) {
        if (!failure)
            failure = message;
    };
    if (s.in_use) {
        w::WDialogSelect(D);
        // Coefficient k has its value in column 2k - 1, so the three are read from columns 1, 3
        // and 5.
        for (int k = 1; k <= 3; ++k)
            if (!read_pair(Shf_Coefficients, 2 * k - 1, 1,
                           s.coefficients[static_cast<std::size_t>(k - 1)], Shift_Format))
                fail("Some cells are undefined");
        // The model is whatever page is in front when OK is pressed; cells filled on the other
        // pages are not read.
        switch (front_page()) {
        case Shf_Rules_Page: {
            w::WDialogSelect(Shf_Rules_Page);
            int g = 0;
            for (int r = 1; r <= Max_Rules; ++r) {
                std::array<int, 5> n{};
                // Clears an error left by earlier calls, so that the test after the five reads
                // speaks of this row alone.
                w::WInfoError();
                for (int c = 1; c <= 5; ++c)
                    w::WGridGetCellInteger(Shf_Rules, c, r, n[static_cast<std::size_t>(c - 1)]);
                if (w::WInfoError() != 0 ||
                    !read_pair(Shf_Rules, 6, r, s.shifts[static_cast<std::size_t>(r - 1)],
                               Value_Format)) {
                    // An empty cell ends the rules; a mistyped one is refused, so that the
                    // rows after it are not dropped unseen.
                    for (int c = 1; c <= 6; ++c)
                        if (Grid_Cell_Mistyped(Shf_Rules, c, r, c <= 5))
                            fail("Some cells are undefined");
                    break;
                }
                // Reached only when all five integers and the shift were read, so g counts
                // complete rows without a gap.
                s.rules[static_cast<std::size_t>(r - 1)] = n;
                g = r;
            }
            // One rule cannot be stored as such: it would give mods = -1, which open_model() takes
            // for the axis model.
            if (g < 2)
                fail("Insufficient number of relations");
            // The negative count is both the model and the number of rows: three complete rows
            // give -3, and reopening shows those three.
            s.mods = -g;
            break;
        }
        case Shf_General_Page: {
            // The class comes from the menu and decides which names, and so how many value
            // columns, are read.
            s.mods = chosen_mods();
            w::WDialogSelect(Shf_General_Page);
            int column = 1;
            for (const auto &n : Shift_Class_Names(s.mods)) {
                if (!read_pair(Shf_General, column, 1,
                               s.shifts[static_cast<std::size_t>(n.position - 1)], Value_Format))
                    fail("Some Cells are undefined");
                column += 2;
            }
            break;
        }
        default:
            s.mods = -1;
            w::WDialogSelect(Shf_Axis_Page);
            for (std::size_t c = 0; c < 3; ++c) {
                // The read overwrites s.axis[c], so the loaded value is saved first. The cell
                // shows four decimals: a stored 0.33333 appears as 0.3333, and Unedited_Value
                // gives back 0.33333 if the cell was left alone.
                const float held = s.axis[c];
                if (!Read_Grid_Real(Shf_Axis, static_cast<int>(c) + 1, 1, s.axis[c])) {
                    fail("Some cells are undefined in axis vector");
                    break;
                }
                s.axis[c] = Unedited_Value(s.axis[c], held, Vector_Format);
            }
            break;
        }
    }
    // Nothing has been stored at this point, and returning false keeps the dialog open for
    // correction.
    if (failure) {
        lkrn_gui_messages::Error_Message(failure);
        w::WDialogSelect(D);
        return false;
    }
    Store_Shift_Parameters(phase, pattern, s);
    return true;
}

// Rewrites each readable value with the new status, keeping the number; a cell that yields no
// number is skipped and so gets no code.
void restatus(const char *status) {
    auto cells = [status](int grid, int column, int row) {
        float v = 0.0f;
        if (Read_Grid_Real(grid, column, row, v))
            Put_Code_Cell(grid, column, row, v, status,
                          grid == Shf_Coefficients ? Shift_Format : Value_Format);
    };
    if (field_enabled(Shf_Coefficients))
        for (int c : {1, 3, 5})
            cells(Shf_Coefficients, c, 1);
    if (in_use() == 1) {
        // Only the model in front is changed. The axis page has no branch because its cells are
        // plain numbers without codes.
        const int page = front_page();
        if (page == Shf_Rules_Page) {
            w::WDialogSelect(Shf_Rules_Page);
            for (int r = 1; r <= Max_Rules; ++r)
                cells(Shf_Rules, 6, r);
        } else if (page == Shf_General_Page) {
            w::WDialogSelect(Shf_General_Page);
            // Steps over the value columns and stops before the last column, which is a check box:
            // with 8 columns it visits 1, 3, 5 and 7.
            for (int c = 1; c < w::WGridInfoColumns(Shf_General); c += 2)
                cells(Shf_General, c, 1);
        }
    }
    w::WDialogSelect(D);
}

void field_changed(const w::Win_Message &m) {
    // Only a message that names the same field twice is treated as an edit of that field.
    if (m.value1 != m.value2)
        return;
    switch (m.value1) {
    case Shf_In_Use:
        use_state(in_use() == 1);
        break;
    case Shf_Coefficients:
    case Shf_General:
        select_for(m.value1);
        Code_Check_Changed(m, 2, Value_Format);
        break;
    case Shf_Rules:
        select_for(m.value1);
        Code_Check_Changed(m, 7, Value_Format);
        break;
    case Shf_Laue:
        Label_Shift_Grid(chosen_mods());
        break;
    default:
        break;
    }
}

// The false returned here goes out through the message handler, where it means the dialog is gone;
// true means it stays open.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    return false;
}

} // namespace

// Numbers without class names leave the menu and the grid as they are. Selects the general page
// and does not go back to D.
void Label_Shift_Grid(int mods) {
    const auto names = Shift_Class_Names(mods);
    if (names.empty())
        return;
    std::vector<std::string> heads;
    for (const auto &n : names)
        heads.push_back(n.name);
    w::WDialogSelect(Shf_General_Page);
    w::WDialogPutOption(Shf_Laue, Shift_Class_Entry(mods));
    // Two columns per name, with a floor of eight: three names still ask for 8, six names ask for
    // 12.
    Label_Pair_Columns(Shf_General, heads, std::max<int>(8, 2 * static_cast<int>(heads.size())));
}

std::string Shift_Parameters_Title(int ph, int p) {
    return "HKL Shifts: " + Phase_Pattern_Fields(ph, p);
}

void Open_Shift_Parameters_Dialog(int ph, int p) {
    phase = ph;
    pattern = p;
    register_dialogs();
    w::WDialogLoad(D);
    w::WDialogTitle(Shift_Parameters_Title(ph, p));
    const Shift_Parameters s = Load_Shift_Parameters(ph, p);
    // Parameters not in use are not written into the cells; the grids are only disabled.
    if (!s.in_use) {
        w::WDialogPutCheckBox(Shf_In_Use, 0);
        show_page(Shf_Axis_Page);
        use_state(false);
        show_page(Shf_Axis_Page); // disabling the pages moves the kit's tab off it
    } else {
        w::WDialogPutCheckBox(Shf_In_Use, 1);
        // Lives to the end of this block, so it covers the coefficients as well as the cells that
        // open_model() writes.
        Code_Count_Scope counted;
        w::WDialogSelect(D);
        for (int k = 1; k <= 3; ++k) {
            const auto &e = s.coefficients[static_cast<std::size_t>(k - 1)];
            Put_Code_Cell(Shf_Coefficients, 2 * k - 1, 1, e.value, Code_Status(e.code),
                          Shift_Format);
        }
        open_model(s);
    }
    w::WDialogSelect(D);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Turned on last, so that filling the cells above is not taken for edits by the user.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns false only after the dialog has been unloaded. The pages have window numbers of their
// own, so messages from all four are accepted.
bool Shift_Parameters_Message(int itype, const w::Win_Message &m) {
    if (m.win != D && m.win != Shf_Axis_Page && m.win != Shf_Rules_Page &&
        m.win != Shf_General_Page)
        return true;
    if (itype == w::FieldChanged) {
        field_changed(m);
        // field_changed() may leave one of the pages selected.
        w::WDialogSelect(D);
        return true;
    }
    w::WDialogSelect(D);
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Shf_Refine_All:
        restatus("refin");
        return true;
    case Shf_Fix_All:
        restatus("fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphapatshifts.htm");
        return true;
    case 1:
        // A failed store() keeps the dialog and its cells; only a successful one closes it.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Shift_Parameters_Dialog(int ph, int p) {
    Open_Shift_Parameters_Dialog(ph, p);
    Run_Dialog_Messages(Shift_Parameters_Message);
}

} // namespace lkrn_vosil
