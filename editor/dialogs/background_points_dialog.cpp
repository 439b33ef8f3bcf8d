/*
 * Edits the points between which a pattern's background is interpolated, linearly or by cubic
 * splines. Opening fills the grid from the model, the count field adds or drops rows, and an
 * import replaces the rows and the mode together. The mode shown is kept in a flag that decides
 * whether heights can be refined, which is possible only in linear mode. OK reads every row first,
 * checks the number of points for the mode, and hands the whole set over in one call.
 */
#include "editor/dialogs/background_points_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/background_points.h"
#include "engine/model/engine_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using kit::Field_Kind;

// The model's points: the count may say 1000, the import more, the model holds this many.
constexpr int Max_Points = t::Max_Background_Points;

// Set on opening for the functions that read or write the model later, as messages do not name a
// pattern.
int pattern = 0;
// The mode the grid is drawn for, set on opening, by the two radio choices and by an import.
// store() asks the radio button instead.
bool splines = false;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Background_Points_Info_Dialog;
    d.caption = "Background Points";
    d.fields = {{1015, Field_Kind::Label, "Interpolation Method"},
                {Bgp_Linear, Field_Kind::Radio, "Linear Interpolation"},
                {Bgp_Splines, Field_Kind::Radio, "Cubic Splines Interpolation"},
                {1007, Field_Kind::Label, "Number of Points:"},
                {Bgp_Count, Field_Kind::Spin, ""},
                {Bgp_Grid, Field_Kind::Grid, ""},
                {Bgp_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Bgp_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {Bgp_Import, Field_Kind::Push_Button, "Import from Background File"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"},
                {9, Field_Kind::Push_Button, "Help"}};
    d.companion.ranges = {{Bgp_Count, 2, 1000}};
    // The columns are addressed by number in the rest of the code: 1 is the position, 2 the
    // height, 3 the refine box.
    d.companion.grids = {{Bgp_Grid,
                          Max_Points,
                          {{Field_Kind::Real, 12, "2Theta", "(f12.3)"},
                           {Field_Kind::Real, 12, "Counts", "(f12.3)"},
                           {Field_Kind::Check_Box, 2, "", ""}},
                          4,
                          {}}};
    d.companion.rows = {{{1015}}, {{1007, Bgp_Count}}, {{Bgp_Import}}};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Labels are written again for every row, so rows gained by a higher count get their number too.
void set_rows(int n) {
    w::WGridRows(Bgp_Grid, n);
    for (int i = 1; i <= n; ++i)
        w::WGridLabelRow(Bgp_Grid, i, rt::write_fmt("(i3)", {i}));
}

// Has to follow each change of the splines flag, since it reads the flag to close or open the box
// column and the two buttons that act on it.
void mode_states() {
    w::WGridState(Bgp_Grid, 3, splines ? w::ReadOnly : w::Enabled);
    set_state(Bgp_Refine_All, !splines);
    set_state(Bgp_Fix_All, !splines);
}

// The grid must already have n rows. The points are indexed without a test, so n has to be a
// number the model can supply; callers pass the loaded size or the count an import returned.
void fill_rows(int n) {
    Code_Count_Scope counted;
    const std::vector<Background_Point> now = Held_Background_Points(pattern, n);
    for (int i = 1; i <= n; ++i) {
        const Background_Point &b = now[static_cast<std::size_t>(i - 1)];
        w::WGridPutCellReal(Bgp_Grid, 1, i, *b.position, "(f12.3)");
        // Spline heights are written as plain numbers, without a refinement status.
        if (splines)
            w::WGridPutCellReal(Bgp_Grid, 2, i, *b.height, "(f12.3)");
        else
            Put_Code_Cell(Bgp_Grid, 2, i, *b.height, Code_Status(b.code), "(f12.3)");
    }
}

// Keeps the count usable as a loop limit: a negative entry gives 0, and one above the model's
// capacity gives that capacity.
int shown_count() {
    int n = 0;
    w::WDialogGetInteger(Bgp_Count, n);
    return std::clamp(n, 0, Max_Points);
}

void too_many() {
    lkrn_gui_messages::Error_Message("A pattern holds at most " + rt::int_text(Max_Points) +
                                     " background points");
    w::WDialogSelect(Background_Points_Info_Dialog);
}

// Reads the field directly rather than through shown_count(), whose clamping would hide that too
// many points were asked for.
void count_changed() {
    int n = 0;
    w::WDialogGetInteger(Bgp_Count, n);
    if (n > Max_Points) {
        too_many();
        n = Max_Points;
        // The field is corrected as well, so that it agrees with the rows set below.
        w::WDialogPutInteger(Bgp_Count, n);
    }
    set_rows(std::max(n, 0));
    mode_states();
}

// Nba -5 to -1 are functions, so splines take six points at least.
std::string minimum_message(bool of_splines) {
    return "You need " + rt::int_text(of_splines ? Min_Spline_Points : 2) + " points as minimum";
}

// The count is tested before anything changes, so a refusal leaves the flag and the grid as they
// were.
void choose_linear() {
    if (shown_count() < 2) {
        lkrn_gui_messages::Error_Message(minimum_message(false));
        w::WDialogSelect(Background_Points_Info_Dialog);
        return;
    }
    splines = false;
    mode_states();
    // Heights filled in spline mode carry no status, so each is written again with the one its box
    // gives. The number comes from the cell, not from the model, which preserves typed heights; a
    // cell that does not read as a number is left alone.
    for (int i = 1; i <= shown_count(); ++i) {
        float code = 0.0f, y = 0.0f;
        Get_Code_Check(Bgp_Grid, 3, i, code);
        if (Read_Grid_Real(Bgp_Grid, 2, i, y))
            Put_Code_Cell(Bgp_Grid, 2, i, y, Code_Status(code), "(f12.3)");
    }
}

void choose_splines() {
    if (shown_count() < Min_Spline_Points) {
        lkrn_gui_messages::Error_Message(minimum_message(true));
        w::WDialogSelect(Background_Points_Info_Dialog);
        return;
    }
    // Heights and ticks stay in the grid; only the box column and its buttons are closed.
    splines = true;
    mode_states();
}

void import_file() {
    std::string name;
    w::WSelectFile("Background Input File|*.bgr|", w::LoadDialog, name,
                   "Importing Background File");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    bool truncated = false;
    // The import reports the mode and any cut through its last two arguments. An empty name counts
    // as an import of no points, in spline mode.
    const int n = name.empty() ? 0 : Import_Background_File(pattern, name, splines, truncated);
    if (name.empty())
        splines = true;
    if (truncated)
        too_many();
    w::WDialogPutInteger(Bgp_Count, n);
    // The mode follows the file: no check of the point count for it.
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogPutRadioButton(splines ? Bgp_Splines : Bgp_Linear);
    w::WMessageEnable(w::FieldChanged, 1);
    // Rows must exist before they are filled. fill_rows takes its values from the pattern, so the
    // import has to come first.
    set_rows(n);
    mode_states();
    fill_rows(n);
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store() {
    const int n = shown_count();
    int radio = 0;
    // Taken from the button because a refused choice returns without changing the splines flag.
    // The minimum is therefore tested again below, for the mode that is really ticked.
    w::WDialogGetRadioButton(Bgp_Linear, radio);
    Background_Points typed;
    typed.splines = radio != Bgp_Linear;
    // A cell still showing the model's value in its three decimals keeps the value's digits
    // (the file holds four).
    const std::vector<Background_Point> held = Held_Background_Points(pattern, n);
    // A held 12.3456 is shown as 12.346: reading 12.346 gives 12.3456 back, and a typed 12.350 is
    // taken as it stands. Without a held value the cell's number is used.
    const auto kept = [](float read, const std::optional<float> &was) {
        return was ? Unedited_Value(read, *was, "(f12.3)") : read;
    };
    for (int i = 1; i <= n; ++i) {
        Background_Point b;
        // The grid may have more rows than the model has points. With 8 rows over 5 points, rows 6
        // to 8 are compared with a blank point.
        const Background_Point was = static_cast<std::size_t>(i) <= held.size()
                                         ? held[static_cast<std::size_t>(i - 1)]
                                         : Background_Point{};
        // Shared by both reads, but used only after a successful one. A cell that fails leaves its
        // member of b unset, which Store_Background_Points is left to refuse.
        float v = 0.0f;
        if (Read_Grid_Real(Bgp_Grid, 1, i, v))
            b.position = kept(v, was.position);
        if (Read_Grid_Real(Bgp_Grid, 2, i, v))
            b.height = kept(v, was.height);
        // A ticked point gets a fresh number on the next save.
        int ticked = 0;
        w::WGridGetCellCheckBox(Bgp_Grid, 3, i, ticked);
        b.code = ticked != 0 ? 1.0f : 0.0f;
        typed.points.push_back(b);
    }
    // Five rows are enough for linear interpolation but are refused for splines. The model has not
    // been touched at this point.
    if (n < (typed.splines ? Min_Spline_Points : 2)) {
        lkrn_gui_messages::Error_Message(minimum_message(typed.splines));
        w::WDialogSelect(Background_Points_Info_Dialog);
        return false;
    }
    if (Store_Background_Points(pattern, typed))
        return true;
    lkrn_gui_messages::Error_Message("Some fields are undefined");
    w::WDialogSelect(Background_Points_Info_Dialog);
    return false;
}

// Gives false so that OK and Cancel can return it as the end of the loop.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Background_Points_Info_Dialog);
    return false;
}

} // namespace

// The pattern and the splines flag must be set before the grid is filled, because fill_rows and
// mode_states read them.
void Open_Background_Points_Dialog(int p) {
    pattern = p;
    register_dialog();
    w::WDialogLoad(Background_Points_Info_Dialog);
    w::WDialogRangeInteger(Bgp_Count, 2, 1000);
    const Background_Points now = Load_Background_Points(p);
    w::WDialogTitle((now.splines ? "Interpolation by Cubic splines between a set of Background "
                                   "Points: "
                                 : "Linear interpolation between a set of Background Points: ") +
                    std::string("Pattern ") + rt::write_fmt("(i1)", {p}));
    const int n = static_cast<int>(now.points.size());
    splines = now.splines;
    // A pattern without points has nothing to edit or tick, so the grid and both refine buttons
    // are disabled; the import button stays available.
    if (n < 1) {
        set_state(Bgp_Grid, false);
        set_state(Bgp_Refine_All, false);
        set_state(Bgp_Fix_All, false);
    } else {
        w::WDialogPutRadioButton(splines ? Bgp_Splines : Bgp_Linear);
        w::WDialogPutInteger(Bgp_Count, n);
        set_rows(n);
        mode_states();
        fill_rows(n);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Enabled after the fields are filled, so that setting the count and the radio button is not
    // meant to run the handlers for user changes.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Background_Points_Message(int itype, const w::Win_Message &m) {
    if (m.win != Background_Points_Info_Dialog)
        return true;
    w::WDialogSelect(Background_Points_Info_Dialog);
    if (itype == w::FieldChanged) {
        // Grid edits and radio choices need both field numbers to agree, meaning a change within
        // the field. The count is handled whenever value2 names it, so arriving there from another
        // field also sets the rows again.
        if (m.value1 == Bgp_Grid && m.value2 == Bgp_Grid)
            Code_Check_Changed(m, 3, "(f12.3)");
        else if (m.value2 == Bgp_Count)
            count_changed();
        else if (m.value1 == Bgp_Linear && m.value2 == Bgp_Linear)
            choose_linear();
        else if (m.value1 == Bgp_Splines && m.value2 == Bgp_Splines)
            choose_splines();
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Bgp_Refine_All:
    case Bgp_Fix_All:
        // Works on the heights in the grid, so typed ones are kept, and passes over rows whose
        // height is not a number.
        for (int i = 1; i <= w::WGridInfoRows(Bgp_Grid); ++i) {
            float y = 0;
            if (Read_Grid_Real(Bgp_Grid, 2, i, y))
                Put_Code_Cell(Bgp_Grid, 2, i, y, m.value1 == Bgp_Refine_All ? "refin" : "fixed",
                              "(f12.3)");
        }
        return true;
    case Bgp_Import:
        import_file();
        return true;
    case 9:
        Show_Dialog_Help("dialog_refpatbackground.htm");
        return true;
    case 1:
        // The dialog closes only if the points were stored; otherwise the user can go on
        // correcting the rows.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Background_Points_Dialog(int p) {
    Open_Background_Points_Dialog(p);
    Run_Dialog_Messages(Background_Points_Message);
}

} // namespace lkrn_vosil
