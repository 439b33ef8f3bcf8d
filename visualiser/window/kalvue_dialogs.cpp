// Kalvue's dialogs: resolution circles (its own loop), zone axis, space group, resolution and
// wavelength, unit cells and XYZ limits (modal), the reciprocal-cell settings, the plane
// angles and the dynamic cell (modeless, their changes through the main loop).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>

#include "gui-kit/dialog_resources.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "visualiser/cell_change.h"
#include "visualiser/cell_search.h"
#include "visualiser/lattice_view_3d.h"
#include "visualiser/reflection_lists.h"
#include "visualiser/section_frames.h"
#include "visualiser/visualiser_records.h"
#include "visualiser/window/kalvue_window.h"

namespace lkrn_kalvue {

namespace {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace kv = lkrn_visualiser;
namespace rt = lkrn_runtime;
namespace cm = lkrn_crystal_metrics;
namespace cs = lkrn_crystallographic_symmetry;
using K = kit::Field_Kind;

constexpr int White = 16777215;
// Just below the largest finite float (about 3.4028e38); as the upper end of a field range it
// leaves the value bounded from below alone.
constexpr float Largest = 3.4e38f;

// Dialog 103.
constexpr int Circle_Grid = 1009, Circle_D_Min = 1005;
// Dialog 105, 106, 109, 110, 111.
constexpr int Zone_Text = 1034;
constexpr int Shown_Grid = 1035, Moving_Grid = 1036, Range_Grid = 1046, Exit_Button = 1037;
constexpr int Group_Text = 1039;
constexpr int D_Min_Field = 1040, D_Max_Field = 1065, Wave_Field = 1041;
// Numbers are not consecutive by line, since 1044 is the check box, so the third line cannot be
// reached by adding to the first. They are also not unique across dialogs: a field is identified
// by its number together with its window.
constexpr int Cell_Line_1 = 1042, Cell_Line_2 = 1043, Cell_Line_3 = 1045, Multiple_Cells = 1044;
// Dialog 112.
constexpr int Plane_Grid = 1043, Check_All = 1047, Only_Plane = 1048, Plane_Number = 1049;
constexpr int Calculate_Button = 1066;
// Dialog 115: per parameter a, b, c, alpha, beta, gamma.
constexpr int Symbol_Field = 1050;
// This and the four arrays after it are parallel: index 0 to 5 is the same parameter in each, and
// the handlers pass that index on to the working, base and divisor values of the dynamic cell.
constexpr std::array<int, 6> Value_Field{1051, 1052, 1053, 1054, 1055, 1056};
constexpr std::array<int, 6> Slider{1057, 1058, 1059, 1060, 1061, 1062};
// The numbers do not rise with the index (c has 1510, alpha 1509), so a parameter is found by
// searching the array, never by subtracting the first number.
constexpr std::array<int, 6> Fine_Box{1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> Lower_Label{1513, 1514, 1516, 1515, 1518, 1517};
// Runs downwards, from 1524 for a to 1519 for gamma.
constexpr std::array<int, 6> Upper_Label{1524, 1523, 1522, 1521, 1520, 1519};
// Dialog 116.
constexpr int Limits_Grid = 1063, Default_Limits = 1064;

// The ten colours of dialog 103 while it is open.
std::array<int, 10> circle_colours{};

// Shorthand for a column without limits of its own; a column that needs them is written out as a
// full initializer, as X is in the range grid.
kit::Grid_Column column(K kind, int width, const char *heading, const char *format = "") {
    return {kind, width, heading, format};
}

// Ten circles share five rows: columns 1 to 5 hold circles 1 to 5 and columns 6 to 10 hold circles
// 6 to 10. Within a half come the number, the on/off box, the spacing, the colour swatch and a box
// that serves as a button for choosing the colour. The handlers below rely on these positions, so
// a column added here shifts their numbers.
void register_circles() {
    kit::Dialog_Resource r{Circles_Dialog,
                           "Resolution Circles Plot",
                           {{Circle_Grid, K::Grid, ""},
                            {0, K::Label, "Resolution d_min:"},
                            {Circle_D_Min, K::Real, ""},
                            {1, K::Push_Button, "OK"},
                            {2, K::Push_Button, "Cancel"}},
                           {}};
    kit::Grid_Resource g{Circle_Grid, 5, {}, 0, {}};
    for (int half = 0; half < 2; ++half) {
        g.columns.push_back(column(K::Label, 3, "N"));
        g.columns.push_back(column(K::Check_Box, 3, ""));
        g.columns.push_back(column(K::Real, 8, "D", "(f8.2)"));
        g.columns.push_back(column(K::Label, 6, "Color"));
        g.columns.push_back(column(K::Check_Box, 3, ""));
    }
    r.companion.grids.push_back(g);
    r.companion.formats.push_back({Circle_D_Min, "(f10.2)"});
    // This range starts at 0; that the value is above 0 is tested by read_d_min when OK is
    // pressed.
    r.companion.ranges.push_back({Circle_D_Min, 0, Largest});
    kit::register_dialog(r);
}

// These dialogs share one convention: button 1 is OK and 2 is Cancel. Their callers compare the
// exit button with 1 and take any other way out as a cancel, so a new button must not reuse number
// 1.
void register_modal_dialogs() {
    kit::register_dialog({Zone_Dialog,
                          "Zone Axis Direction",
                          {{0, K::Label, "Direction [uvw]:"},
                           {Zone_Text, K::String, ""},
                           {1, K::Push_Button, "OK"},
                           {2, K::Push_Button, "Cancel"}},
                          {}});
    kit::register_dialog({Group_Dialog,
                          "Space Group",
                          {{0, K::Label, "Space Group Symbol or number"},
                           {Group_Text, K::String, ""},
                           {1, K::Push_Button, "OK"},
                           {2, K::Push_Button, "Cancel"}},
                          {}});
    kit::Dialog_Resource res{Resolution_Dialog,
                             "Resolution and Wavelength",
                             {{0, K::Label, "D_Min (Angstroms)"},
                              {D_Min_Field, K::Real, ""},
                              {0, K::Label, "D_Max (Angstroms)"},
                              {D_Max_Field, K::Real, ""},
                              {0, K::Label, "Wavelength"},
                              {Wave_Field, K::Real, ""},
                              {1, K::Push_Button, "OK"},
                              {2, K::Push_Button, "Cancel"}},
                             {}};
    for (int f : {D_Min_Field, D_Max_Field, Wave_Field})
        res.companion.formats.push_back({f, "(f10.4)"});
    kit::register_dialog(res);
    kit::Dialog_Resource cells{
        Unit_Cells_Dialog_Number,
        "Unit Cell Parameters",
        {{0, K::Label, "Cell Parameters (1)"},
         {Cell_Line_1, K::String, ""},
         {0, K::Label, "Cell Parameters (2)"},
         {Cell_Line_2, K::String, ""},
         {0, K::Label, "Cell Parameters (3)"},
         {Cell_Line_3, K::String, ""},
         {Multiple_Cells, K::Check_Box,
          "Use multiple unit cells for 3d representations. If not checked only the first cell "
          "parameters are read."},
         {1, K::Push_Button, "OK"},
         {2, K::Push_Button, "Cancel"}},
        {}};
    // Cell_Line_Text writes 3 x 11 + 3 x 10 = 63 characters, which fits the 80 allowed here and
    // the 80 to which the dialog brings the text on reading. The fixed pitch keeps the six columns
    // of the three lines under one another.
    for (int f : {Cell_Line_1, Cell_Line_2, Cell_Line_3}) {
        cells.companion.lengths.push_back({f, 80});
        cells.companion.fixed_pitch.push_back(f);
    }
    kit::register_dialog(cells);
    kit::Dialog_Resource limits{
        Limits_Dialog,
        "XYZ Limits",
        {{0, K::Label,
          "Limits in reciprocal Angstroms along Cartesian XYZ axes.                Default "
          "values:( -1/dmin, +1/dmin)"},
         {Limits_Grid, K::Grid, ""},
         {Default_Limits, K::Check_Box, "Default Values"},
         {1, K::Push_Button, "OK"},
         {2, K::Push_Button, "Cancel"}},
        {}};
    // Rows are X, Y, Z in the index order of xyz_min and xyz_max; column 1 is the minimum and
    // column 2 the maximum.
    limits.companion.grids.push_back(
        {Limits_Grid,
         3,
         {column(K::Real, 10, "Minimum", "(f10.4)"), column(K::Real, 10, "Maximum", "(f10.4)")},
         2,
         {"X", "Y", "Z"}});
    kit::register_dialog(limits);
}

// These dialogs stay open while the main loop runs. They have no reading step at closing: their
// edits are taken up as they happen, through Kalvue_Field_Changed.
void register_modeless_dialogs() {
    kit::Dialog_Resource cells{Cells_Dialog,
                               "Reciprocal Cells Settings",
                               {{0, K::Label, "Plotting Units Cells"},
                                {Shown_Grid, K::Grid, ""},
                                {0, K::Label, "Movement Selection"},
                                {Moving_Grid, K::Grid, ""},
                                {0, K::Label, "Cell-1 (range), Cell-2 (range), Cell-3 (range)"},
                                {Range_Grid, K::Grid, ""},
                                {Exit_Button, K::Push_Button, "Exit"}},
                               {}};
    // Both grids have one row and six columns, of which the code fills and reads at most the first
    // three, one per cell.
    for (int g : {Shown_Grid, Moving_Grid}) {
        kit::Grid_Resource gr{g, 1, {}, 0, {}};
        for (const char *h : {"1", "2", "3", "4", "5", "6"})
            gr.columns.push_back(column(K::Check_Box, 3, h));
        cells.companion.grids.push_back(gr);
    }
    // Rows go in pairs, minimum then maximum, for cells 1 to 3, and the columns are the three
    // axes. Reciprocal_Cells_Dialog and Read_Cell_Ranges_Grid both compute their indices from this
    // layout and must change with it.
    cells.companion.grids.push_back(
        {Range_Grid,
         6,
         {{K::Spin, 5, "X", "", -25, 25}, column(K::Spin, 5, "Y"), column(K::Spin, 5, "Z")},
         12,
         {"Cell-1 Min", "Cell-1 Max", "Cell-2 Min", "Cell-2 Max", "Cell-3 Min", "Cell-3 Max"}});
    kit::register_dialog(cells);

    kit::Dialog_Resource planes{
        ED_Angles_Dialog,
        "Angles between ED reciprocal planes",
        {{0, K::Label, "Check box for visualize the plane. Change the angle at your will."},
         {Plane_Grid, K::Grid, ""},
         {0, K::Label, "Calculate unit cell and index all the planes"},
         {Check_All, K::Check_Box, "Check All"},
         {Only_Plane, K::Check_Box, "UnCheck all except plane #"},
         {Plane_Number, K::Integer, "1"},
         {Exit_Button, K::Push_Button, "Exit"},
         {Calculate_Button, K::Push_Button, "Calculate Cell"}},
        {}};
    // The grid has a row for the largest possible number of planes; rows after n_ed_planes are
    // neither filled nor read. Columns 1 to 4 are filled on opening, 3 and 4 are read back at a
    // change, and 5 and 6 wait for Show_Calculated_Cell.
    kit::Grid_Resource pg{Plane_Grid,
                          kv::Max_ED_Planes,
                          {column(K::String, 16, "Label of the Reciprocal Plane"),
                           column(K::String, 26, "Basis Vectors"), column(K::Check_Box, 3, ""),
                           column(K::Real, 8, "Angle", "(f8.2)"),
                           column(K::String, 32, "Indices of basis vectors"),
                           column(K::String, 16, "Zone Axis")},
                          3,
                          {}};
    for (int i = 1; i <= kv::Max_ED_Planes; ++i)
        pg.row_labels.push_back(rt::int_text(i));
    planes.companion.grids.push_back(pg);
    planes.companion.rows.push_back({{Only_Plane, Plane_Number}});
    // The upper end is the largest int, because the number of planes is not known at registration;
    // plane_boxes_changed compares the entry with the actual count.
    planes.companion.ranges.push_back({Plane_Number, 1, 2147483647});
    kit::register_dialog(planes);

    kit::Dialog_Resource dyn{Dynamic_Dialog,
                             "Dynamic Change of Unit Cell",
                             {{0, K::Label, "Space group :"}, {Symbol_Field, K::String, ""}},
                             {}};
    dyn.fields.push_back({0, K::Label, "Cell parameters          0%          Fine"});
    const std::array<const char *, 6> names{"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};
    for (std::size_t p = 0; p < 6; ++p) {
        // The name labels get numbers of their own, 1600 to 1605, instead of the 0 of other
        // labels, because the row entry below refers to its members by number.
        const int name = 1600 + static_cast<int>(p);
        dyn.fields.push_back({name, K::Label, names[p]});
        dyn.fields.push_back({Value_Field[p], K::Real, ""});
        dyn.fields.push_back({Lower_Label[p], K::Label, "-100%"});
        dyn.fields.push_back({Slider[p], K::Track_Bar, ""});
        dyn.fields.push_back({Upper_Label[p], K::Label, "+100%"});
        dyn.fields.push_back({Fine_Box[p], K::Check_Box, ""});
        dyn.companion.rows.push_back(
            {{name, Value_Field[p], Lower_Label[p], Slider[p], Upper_Label[p], Fine_Box[p]}});
        dyn.companion.formats.push_back({Value_Field[p], p < 3 ? "(f12.4)" : "(f10.3)"});
        // Lower ends are 0.5 for a and b, 0.00001 for c and 1 for the angles; upper ends are 1000
        // for lengths and 179 for angles, which keeps an angle strictly between 0 and 180 degrees.
        dyn.companion.ranges.push_back(
            {Value_Field[p], p < 2 ? 0.5 : (p == 2 ? 0.00001 : 1.0), p < 3 ? 1000.0 : 179.0});
    }
    dyn.fields.push_back({2, K::Push_Button, "Close"});
    kit::register_dialog(dyn);
}

bool blank(const std::string &s) {
    return lkrn_text::trim(s).empty();
}

// The numbers of a text, as getnum reads them.
int numbers(const std::string &text, std::array<float, 20> &v) {
    // getnum also delivers integer readings, which are dropped here. The error text is cleared
    // straight away, so callers judge a line by the returned count alone: 3 for a zone axis, 6 for
    // a cell. The array gives room for 20 numbers.
    std::array<int, 20> iv{};
    int n = 0;
    lkrn_string_utilities::getnum(text, v, iv, n);
    lkrn_string_utilities::init_err_string();
    return n;
}

// The grid cell a field change happened in, when it stayed in one cell.
bool one_cell(const w::Win_Message &m, int &col, int &row) {
    // The message carries the cell that was left and the cell entered. If they differ, or the
    // first is 0, the message is a move through the grid and not an edit; col and row are then
    // left untouched.
    if (m.value3 == 0 || m.value3 != m.value4)
        return false;
    // A cell is packed as column x 262144 + row. Column 7, row 3 arrives as 1835011: the division
    // gives 7 and the remainder 3.
    col = m.value4 / 262144;
    row = m.value4 % 262144;
    return true;
}

// Every list is built to 1/d_min: a d_min that is no positive number keeps the old one.
void read_d_min(int field) {
    // Asking for the error once before the read clears whatever an earlier call left behind;
    // otherwise a good number could be refused for an old error. The same pair of calls surrounds
    // the other numeric reads here.
    float d_min = 0;
    w::WInfoError(1);
    w::WDialogGetReal(field, d_min);
    // Written as a negated comparison so that a NaN is refused as well as 0 and negative values.
    if (w::WInfoError(1) != 0 || !(d_min > 0)) {
        kv::report_error("The resolution limit d_min must be positive");
        return;
    }
    kv::Vis_Data.d_min = d_min;
}

// Shows or hides the swatch of a circle whose on/off box was changed. The colour stays in
// circle_colours while the swatch is white, so ticking the box again brings the same colour back.
void circle_check_changed(int col, int row) {
    int state = 0;
    w::WGridGetCellCheckBox(Circle_Grid, col, row, state);
    // Column 2 is the left half and 7 the right: column 7, row 3 gives 2 + 5 = 7, the eighth
    // circle. The swatch lies two columns further on, in 4 or 9.
    const int i = row - 1 + (col == 7 ? 5 : 0);
    w::WGridColourCell(Circle_Grid, col + 2, row, -1,
                       state ? circle_colours[static_cast<std::size_t>(i)] : White);
}

// The box in column 5 or 10 acts as a button. A change that leaves it empty is ignored, which also
// covers a message caused by the clearing below.
void circle_colour_chosen(int col, int row) {
    int state = 0;
    w::WGridGetCellCheckBox(Circle_Grid, col, row, state);
    if (!state)
        return;
    // Cleared before the colour chooser opens, so the box can be ticked again for another choice
    // even if the chooser is cancelled.
    w::WGridPutCellCheckBox(Circle_Grid, col, row, 0);
    const auto i = static_cast<std::size_t>(row - 1 + (col == 10 ? 5 : 0));
    int colour = circle_colours[i];
    w::WSelectColour(colour);
    // Any way out of the colour chooser other than its OK leaves both the swatch and the stored
    // colour as they were.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    w::WGridColourCell(Circle_Grid, col - 1, row, -1, colour);
    circle_colours[i] = colour;
}

// Takes the dialog's values into the records; it reads the grid, so it has to run before the
// dialog is unloaded. A refused d_min is reported, but the circles are still read.
void read_circles() {
    kv::Visualiser_View &v = kv::Vis_View;
    read_d_min(Circle_D_Min);
    // Counting restarts at 0 and ticked circles are packed to the front. With circles 2 and 7
    // ticked, they become entries 0 and 1 and appear as circles 1 and 2 when the dialog is next
    // opened. Ten boxes mean the count cannot pass the ten array places.
    v.n_circles = 0;
    for (int half = 0; half < 2; ++half)
        for (int row = 1; row <= 5; ++row) {
            int state = 0;
            w::WGridGetCellCheckBox(Circle_Grid, 2 + 5 * half, row, state);
            if (!state)
                continue;
            float d = 0;
            w::WInfoError(1);
            w::WGridGetCellReal(Circle_Grid, 3 + 5 * half, row, d);
            // A ticked circle whose spacing cannot be read is passed over without a message and
            // takes up no entry.
            if (w::WInfoError(1) != 0)
                continue;
            const auto n = static_cast<std::size_t>(v.n_circles++);
            v.circle_d[n] = d;
            // Read from the separate working copy, not from the view's own array: packing
            // overwrites the front of that array while later circles are still to come.
            v.circle_colour[n] = circle_colours[static_cast<std::size_t>(row - 1 + 5 * half)];
        }
}

} // namespace

// The functions below load their dialogs by number alone, so this has to run before the first of
// them is opened.
void Register_Kalvue_Dialogs() {
    register_circles();
    register_modal_dialogs();
    register_modeless_dialogs();
}

// ---- Resolution circles --------------------------------------------------------------------

void Resolution_Circles_Dialog() {
    kv::Visualiser_View &v = kv::Vis_View;
    // Colour choices are made on this copy; read_circles carries them to the view on OK, so Cancel
    // or closing the window drops them.
    circle_colours = v.circle_colour;
    w::WDialogLoad(Circles_Dialog);
    w::WDialogPutReal(Circle_D_Min, kv::Vis_Data.d_min);
    // The number and swatch columns of both halves are display only; the swatches change through
    // the box beside them.
    w::WGridState(Circle_Grid, 1, w::ReadOnly);
    w::WGridState(Circle_Grid, 6, w::ReadOnly);
    w::WGridState(Circle_Grid, 4, w::ReadOnly);
    w::WGridState(Circle_Grid, 9, w::ReadOnly);
    for (int r = 1; r <= 5; ++r) {
        w::WGridPutCellString(Circle_Grid, 1, r, rt::write_fmt("(i2)", {r}));
        w::WGridPutCellString(Circle_Grid, 6, r, rt::write_fmt("(i2)", {r + 5}));
        for (int c : {2, 5, 7, 10})
            w::WGridPutCellCheckBox(Circle_Grid, c, r, 0);
    }
    // The limit of 10 keeps the index inside the circle arrays whatever the stored count is.
    for (int i = 1; i <= std::min(v.n_circles, 10); ++i) {
        // The reverse of the index sum used on reading: circle 8 goes to row 3 with base 5, that
        // is to columns 7, 8 and 9.
        const int row = i <= 5 ? i : i - 5, base = i <= 5 ? 0 : 5;
        const auto k = static_cast<std::size_t>(i - 1);
        w::WGridPutCellCheckBox(Circle_Grid, 2 + base, row, 1);
        w::WGridPutCellReal(Circle_Grid, 3 + base, row, v.circle_d[k]);
        w::WGridColourCell(Circle_Grid, 4 + base, row, -1, v.circle_colour[k]);
    }
    // Shown semi-modeless with its own message loop, because the swatches must react while the
    // dialog is still open; a plain modal call would return only at the end. The function returns
    // once the dialog is finished.
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // The loop takes messages from the common queue and acts just on those of this dialog;
    // messages of other windows read here are passed over.
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (itype == w::PushButton && m.win == Circles_Dialog) {
            if (m.value1 == 2)
                break;
            if (m.value1 == 1) {
                // Reading comes before the break because the unload after the loop takes the
                // fields away.
                read_circles();
                break;
            }
        } else if (itype == w::CloseRequest && m.win == Circles_Dialog) {
            break;
        } else if (itype == w::FieldChanged && m.win == Circles_Dialog && m.value1 == Circle_Grid &&
                   m.value2 == Circle_Grid) {
            int col = 0, row = 0;
            if (!one_cell(m, col, row))
                continue;
            if (col == 2 || col == 7)
                circle_check_changed(col, row);
            else if (col == 5 || col == 10)
                circle_colour_chosen(col, row);
        }
    }
    w::WDialogUnload(Circles_Dialog);
}

// ---- Zone axis -----------------------------------------------------------------------------

void Zone_Axis_Dialog(int &result) {
    kv::Visualiser_View &v = kv::Vis_View;
    // The result is -1 after a cancel or when the text holds fewer than three numbers, 0 when a
    // basis for the zone was found and 1 when it was not.
    result = -1;
    w::WDialogLoad(Zone_Dialog);
    w::WDialogShow(-1, -1, 0, w::Modal);
    if (w::WInfoDialog(w::ExitButton) != 1) {
        w::WDialogUnload(Zone_Dialog);
        return;
    }
    std::string text;
    // The text is fetched before the unload; from then on the work is on the copy.
    w::WDialogGetString(Zone_Text, text);
    w::WDialogUnload(Zone_Dialog);
    text = lkrn_text::fit(text, 40);
    std::array<float, 20> n{};
    if (blank(text) || numbers(text, n) < 3)
        return;
    // The conversion cuts towards zero: 1.9 becomes 1 and -1.9 becomes -1. Numbers after the third
    // are ignored.
    const kv::Vec3i uvw{static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2])};
    cm::Zone_Basis_Type zone;
    bool ok = false;
    // The search uses the first cell and the current d_min, so the basis belongs to those values
    // and does not follow when they change later.
    cm::get_basis_from_uvw(kv::Vis_Data.d_min, uvw, kv::Vis_Data.cells[0], zone, ok);
    // Success is carried by ok, so the library's error state is cleared here rather than left for
    // the next caller that tests it.
    cm::init_err_crys();
    // The view takes the axis returned by the search, not the numbers as typed. Axis and basis are
    // stored for either outcome, while section_kind becomes 4 on success alone, so after a result
    // of 1 the former kind of section stays.
    v.zone_uvw = zone.axis;
    v.user_u1 = zone.basis_1;
    v.user_u2 = zone.basis_2;
    if (ok) {
        result = 0;
        v.section_kind = 4;
    } else {
        result = 1;
    }
}

// ---- Space group, resolution, cells, limits -------------------------------------------------

void Space_Group_Dialog(int &result) {
    kv::Visualiser_Data &d = kv::Vis_Data;
    // Set_SpaceGroup writes straight into the record, so a full copy is needed to go back to when
    // the symbol is refused.
    const cs::Space_Group_Type kept = d.space_group;
    w::WDialogLoad(Group_Dialog);
    w::WDialogPutString(Group_Text,
                        lkrn_text::trim_right(lkrn_text::fit(d.space_group.HM_Symbol, 20)));
    w::WDialogShow(-1, -1, 0, w::Modal);
    // The result tells how the dialog was left, not whether the group changed: OK gives 0 even for
    // an empty or refused symbol, Cancel gives -1.
    result = -1;
    if (w::WInfoDialog(w::ExitButton) == 1) {
        result = 0;
        std::string text;
        w::WDialogGetString(Group_Text, text);
        text = lkrn_text::fit(text, 30);
        if (!blank(text)) {
            cs::init_err_symm();
            cs::Set_SpaceGroup(lkrn_text::trim_right(text), d.space_group);
            // On an error the message is shown first, then the old group is put back and the error
            // state cleared, so that later symmetry calls do not meet it.
            if (cs::ERR_Symm) {
                kv::report_error(cs::ERR_Symm_Mess.substr(0, 150));
                d.space_group = kept;
                cs::init_err_symm();
            }
        }
    }
    // Runs after Cancel as well; by now the record holds either the new group or the restored one.
    Show_Space_Group_Status(d.space_group);
    w::WDialogUnload(Group_Dialog);
}

void Resolution_Wavelength_Dialog(int &result) {
    kv::Visualiser_Data &d = kv::Vis_Data;
    w::WDialogLoad(Resolution_Dialog);
    w::WDialogPutReal(D_Min_Field, d.d_min);
    w::WDialogPutReal(D_Max_Field, d.d_max);
    w::WDialogPutReal(Wave_Field, d.wavelength);
    // Taken before the reading, since the limits below depend on whether d_min became smaller.
    const float old_d_min = d.d_min;
    w::WDialogShow(-1, -1, 0, w::Modal);
    result = -1;
    if (w::WInfoDialog(w::ExitButton) == 1) {
        result = 0;
        read_d_min(D_Min_Field);
        // A value that reads as no number keeps the old one, as a refused d_min does.
        for (const auto &[field, value, caption] :
             {std::tuple{D_Max_Field, &d.d_max, "D_Max (Angstroms)"},
              std::tuple{Wave_Field, &d.wavelength, "Wavelength"}}) {
            float v = 0;
            w::WInfoError(1);
            w::WDialogGetReal(field, v);
            if (w::WInfoError(1) != 0)
                kv::report_error(std::string(caption) + ": a number is needed");
            else
                *value = v;
        }
        // A smaller d_min reaches further into reciprocal space, so the limits are set anew to
        // +-1/d_min, replacing any the user had entered: from 1.0 to 0.5 they become -2 and 2. An
        // equal or larger d_min leaves them alone. read_d_min stores positive values alone, so a
        // new d_min cannot make the division fail.
        if (d.d_min < old_d_min)
            for (std::size_t i = 0; i < 3; ++i) {
                d.xyz_min[i] = -1.0f / d.d_min;
                d.xyz_max[i] = 1.0f / d.d_min;
            }
    }
    w::WDialogUnload(Resolution_Dialog);
}

std::string Cell_Line_Text(const cm::Cell_Type &c) {
    return rt::write_fmt("(3f11.5,3f10.3)",
                         {c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]});
}

namespace {

// A further cell from a line of six numbers; a line without them is passed over.
void read_extra_cell(int field, int index, const cm::Cell_Type &first) {
    // The index counts from 0, so the second cell has index 1. A blank line, or one with fewer
    // than six numbers, changes neither the cell nor the count and gives no message.
    kv::Visualiser_Data &d = kv::Vis_Data;
    std::string text;
    w::WDialogGetString(field, text);
    std::array<float, 20> n{};
    if (blank(text) || numbers(lkrn_text::fit(text, 80), n) < 6)
        return;
    cm::Cell_Type &cell = d.cells[static_cast<std::size_t>(index)];
    cm::init_err_crys();
    cm::set_crystal_cell({n[0], n[1], n[2]}, {n[3], n[4], n[5]}, cell);
    if (cm::ERR_Crys) {
        kv::report_error(cm::ERR_Crys_Mess.substr(0, 150));
        // A cell the library refuses is replaced by the first cell as it was when the dialog
        // opened, and it still counts in n_cells.
        cell = first;
        cm::init_err_crys();
    }
    d.n_cells = index + 1;
}

} // namespace

void Unit_Cells_Dialog(int &result) {
    kv::Visualiser_Data &d = kv::Vis_Data;
    w::WDialogLoad(Unit_Cells_Dialog_Number);
    w::WDialogPutString(Cell_Line_1, Cell_Line_Text(d.cells[0]));
    if (d.n_cells > 1)
        w::WDialogPutString(Cell_Line_2, Cell_Line_Text(d.cells[1]));
    if (d.n_cells > 2)
        w::WDialogPutString(Cell_Line_3, Cell_Line_Text(d.cells[2]));
    // set_crystal_cell works directly on cells[0]; this copy restores it after a refusal and also
    // stands in for a refused second or third cell.
    const cm::Cell_Type kept = d.cells[0];
    w::WDialogShow(-1, -1, 0, w::Modal);
    result = -1;
    if (w::WInfoDialog(w::ExitButton) == 1) {
        result = 0;
        int multiple = 0;
        w::WDialogGetCheckBox(Multiple_Cells, multiple);
        std::string text;
        w::WDialogGetString(Cell_Line_1, text);
        text = lkrn_text::fit(text, 80);
        std::array<float, 20> n{};
        if (!blank(text)) {
            // Fewer than six numbers are reported and the first cell stays as it was. A blank line
            // also keeps it, without a message.
            if (numbers(text, n) < 6) {
                kv::report_error("6 real numbers should be given for the cell parameters");
            } else {
                cm::init_err_crys();
                cm::set_crystal_cell({n[0], n[1], n[2]}, {n[3], n[4], n[5]}, d.cells[0]);
                if (cm::ERR_Crys) {
                    kv::report_error(cm::ERR_Crys_Mess.substr(0, 150));
                    d.cells[0] = kept;
                    cm::init_err_crys();
                }
            }
        }
        if (multiple) {
            read_extra_cell(Cell_Line_2, 1, kept);
            read_extra_cell(Cell_Line_3, 2, kept);
        }
    }
    // The axes are derived from the cells and have to be renewed after them. This and the status
    // line run after Cancel too.
    kv::Set_Cell_Axes();
    Show_Cell_Status(d.cells[0]);
    w::WDialogUnload(Unit_Cells_Dialog_Number);
}

void XYZ_Limits_Dialog(int &result) {
    kv::Visualiser_Data &d = kv::Vis_Data;
    w::WDialogLoad(Limits_Dialog);
    for (int r = 1; r <= 3; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        w::WGridPutCellReal(Limits_Grid, 1, r, d.xyz_min[i]);
        w::WGridPutCellReal(Limits_Grid, 2, r, d.xyz_max[i]);
    }
    w::WDialogShow(-1, -1, 0, w::Modal);
    result = -1;
    if (w::WInfoDialog(w::ExitButton) == 1) {
        result = 0;
        int defaults = 0;
        w::WDialogGetCheckBox(Default_Limits, defaults);
        for (int r = 1; r <= 3; ++r) {
            const auto i = static_cast<std::size_t>(r - 1);
            // With the box ticked the grid is not read at all, so typed limits are ignored: a
            // d_min of 0.8 gives -1.25 and 1.25 on the three axes.
            if (defaults) {
                d.xyz_min[i] = -1.0f / d.d_min;
                d.xyz_max[i] = 1.0f / d.d_min;
                continue;
            }
            // A limit that reads as no number is named and keeps the one it had, as the
            // resolution's values do.
            for (int c = 1; c <= 2; ++c) {
                float v = 0;
                w::WInfoError(1);
                w::WGridGetCellReal(Limits_Grid, c, r, v);
                if (w::WInfoError(1) != 0)
                    kv::report_error(std::string(c == 1 ? "Minimum " : "Maximum ") + "XYZ"[i] +
                                     ": a number is needed");
                else
                    (c == 1 ? d.xyz_min : d.xyz_max)[i] = v;
            }
        }
    }
    w::WDialogUnload(Limits_Dialog);
}

// ---- Reciprocal cells settings --------------------------------------------------------------

void Reciprocal_Cells_Dialog() {
    const kv::Visualiser_View &v = kv::Vis_View;
    w::WDialogLoad(Cells_Dialog);
    // Boxes are filled for the cells that exist, three at most, whereas the range grid below is
    // filled for all three cells.
    for (int i = 0; i < std::min(kv::Vis_Data.n_cells, 3); ++i) {
        const auto k = static_cast<std::size_t>(i);
        w::WGridPutCellCheckBox(Shown_Grid, i + 1, 1, v.cell_shown[k] ? 1 : 0);
        w::WGridPutCellCheckBox(Moving_Grid, i + 1, 1, v.cell_moving[k] ? 1 : 0);
    }
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 6; ++j) {
            // Row j and column k are turned into a cell and a place in its six limits, ordered
            // min, max for X, then Y, then Z. Row 4, column 3 (Cell-2 Max, Z) gives cell 4 / 2
            // rounded down, less 1, so index 1, and place 2 x 2 + 1 = 5.
            const auto cell = static_cast<std::size_t>((j + 1) / 2 - 1);
            const auto e = static_cast<std::size_t>(2 * (k - 1) + (j % 2 == 1 ? 0 : 1));
            w::WGridPutCellInteger(Range_Grid, k, j, v.cell_range[cell][e]);
        }
    w::WDialogShow(-1, -1, 0, w::Modeless);
}

void Read_Cell_Ranges_Grid() {
    // Reads from whichever dialog is currently selected, so the caller has to select the cell
    // settings first. Rows are read for existing cells only: with one cell, rows 1 and 2.
    kv::Visualiser_View &v = kv::Vis_View;
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 2 * std::min(kv::Vis_Data.n_cells, 3); ++j) {
            int value = 0;
            w::WInfoError(1);
            w::WGridGetCellInteger(Range_Grid, k, j, value);
            // An entry that is not a number keeps its old limit without a message, since this runs
            // during editing, when a field may be half typed.
            if (w::WInfoError(1) != 0)
                continue;
            const auto cell = static_cast<std::size_t>((j + 1) / 2 - 1);
            const auto e = static_cast<std::size_t>(2 * (k - 1) + (j % 2 == 1 ? 0 : 1));
            v.cell_range[cell][e] = value;
        }
}

// ---- Plane angles ---------------------------------------------------------------------------

void ED_Plane_Angles_Dialog() {
    const kv::Visualiser_Data &d = kv::Vis_Data;
    w::WDialogLoad(ED_Angles_Dialog);
    // Wide enough for the six columns and a dozen planes.
    w::WDialogSize(1000, 520);
    // Gives the plane number a valid start, so ticking the box beside it at once picks plane 1.
    w::WDialogPutInteger(Plane_Number, 1);
    for (int i = 1; i <= d.n_ed_planes; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const kv::ED_Plane &p = d.ed_planes[k];
        w::WGridPutCellString(Plane_Grid, 1, i, lkrn_text::trim_right(d.plane_labels[k]));
        // Column 2 shows the two basis lengths and the angle between them as text; the angle the
        // user can change is ref_angle in column 4.
        w::WGridPutCellString(Plane_Grid, 2, i,
                              rt::write_fmt("(2f8.4,f8.2)", {p.u1_module, p.u2_module, p.angle}));
        w::WGridPutCellCheckBox(Plane_Grid, 3, i, p.selected ? 1 : 0);
        w::WGridPutCellReal(Plane_Grid, 4, i, p.ref_angle);
    }
    w::WDialogShow(-1, -1, 0, w::Modeless);
}

void Read_ED_Plane_Grid() {
    // Takes ticks and angles into the planes, then rebuilds the points from them. Like the range
    // reader it works on the currently selected dialog, so the angles dialog must be selected
    // beforehand.
    kv::Visualiser_Data &d = kv::Vis_Data;
    for (int i = 1; i <= d.n_ed_planes; ++i) {
        kv::ED_Plane &p = d.ed_planes[static_cast<std::size_t>(i - 1)];
        int state = 0;
        w::WGridGetCellCheckBox(Plane_Grid, 3, i, state);
        p.selected = state != 0;
        // The angle of an unticked plane is not read: ref_angle keeps its last value, and an edit
        // in that row counts once the plane is ticked and the grid read again.
        if (!p.selected)
            continue;
        float angle = 0;
        w::WInfoError(1);
        w::WGridGetCellReal(Plane_Grid, 4, i, angle);
        if (w::WInfoError(1) == 0)
            p.ref_angle = angle;
    }
    // The rotation comes first because the points are then built with view_reference as it stands
    // after it. Both use the selections and angles just read.
    kv::Rotate_Reference_Basis();
    kv::Build_ED_Points(d.ed_planes, d.n_ed_planes, d.d_min, kv::Vis_View.view_reference);
}

void Show_Calculated_Cell() {
    const kv::Visualiser_Data &d = kv::Vis_Data;
    bool found = false;
    // The search reports through found. On failure the function ends before touching the grid, so
    // indices from an earlier success remain on show.
    kv::Find_Cells_From_ED_Planes(found);
    if (!found) {
        kv::report_error(" Problem! The unit cell has not been determined! ");
        return;
    }
    w::WDialogSelect(ED_Angles_Dialog);
    for (int i = 1; i <= d.n_ed_planes; ++i) {
        const kv::ED_Plane &p = d.ed_planes[static_cast<std::size_t>(i - 1)];
        // Spot rows count from 1 and 0 means none, hence the shift by one for the mask. A plane
        // whose second basis vector has no spot, or one masked out, is skipped and its columns 5
        // and 6 keep their text.
        const int spot = p.basis2_spot;
        if (spot < 1 || spot > static_cast<int>(d.spot_mask.size()) ||
            !d.spot_mask[static_cast<std::size_t>(spot - 1)])
            continue;
        const auto &h1 = p.basis1_hkl, &h2 = p.basis2_hkl;
        const auto &z = d.plane_uvw[static_cast<std::size_t>(i - 1)];
        // Each index takes four places: 1, 0, -2 appears as "(   1   0  -2)".
        w::WGridPutCellString(Plane_Grid, 5, i,
                              "(" + rt::write_fmt("(3i4)", {h1[0], h1[1], h1[2]}) + ")  (" +
                                  rt::write_fmt("(3i4)", {h2[0], h2[1], h2[2]}) + ")");
        w::WGridPutCellString(Plane_Grid, 6, i,
                              "[" + rt::write_fmt("(3i4)", {z[0], z[1], z[2]}) + "]");
    }
}

// ---- Dynamic cell ---------------------------------------------------------------------------

void Put_Cell_Fields() {
    const kv::Visualiser_Data &d = kv::Vis_Data;
    // The other modeless dialogs may be the current one, so this one is selected before its fields
    // are written.
    w::WDialogSelect(Dynamic_Dialog);
    w::WDialogPutString(Symbol_Field, lkrn_text::trim_right(d.space_group.HM_Symbol));
    const cm::Cell_Type &c = d.cells[0];
    // The order a, b, c, alpha, beta, gamma is that of Value_Field; the loop pairs the two by
    // index.
    const kv::Cell_Parameters p{c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]};
    for (std::size_t i = 0; i < 6; ++i)
        w::WDialogPutReal(Value_Field[i], p[i]);
}

void Set_Cell_Field_States() {
    kv::Dynamic_Cell_State &s = kv::Dynamic_Cell;
    w::WDialogSelect(Dynamic_Dialog);
    w::WDialogPutString(Symbol_Field, lkrn_text::trim_right(kv::Vis_Data.space_group.HM_Symbol));
    s.crystal_system = lkrn_text::trimmed(kv::Vis_Data.space_group.Crystal_System);
    // The crystal system decides which sliders, fine boxes and value fields can be used.
    const kv::Cell_Field_States states = kv::Field_States_For(s.crystal_system);
    for (std::size_t i = 0; i < 6; ++i) {
        w::WDialogFieldState(Slider[i], states.slider[i]);
        w::WDialogFieldState(Fine_Box[i], states.check[i]);
        // A negative edit state means that the value field is left in the state it has.
        if (states.edit[i] >= 0)
            w::WDialogFieldState(Value_Field[i], states.edit[i]);
    }
    // The working values are brought into line with the crystal system, so they must have been set
    // before this function is called.
    kv::Constrain_Cell_Parameters(s.crystal_system, s.working);
}

void Apply_Cell_Change(int &status, std::string &message) {
    // The status is -1 on entry and 0 once the function has run through; the message goes back as
    // 100 blanks.
    status = -1;
    message = std::string(100, ' ');
    w::WDialogSelect(Dynamic_Dialog);
    std::string symbol;
    w::WDialogGetString(Symbol_Field, symbol);
    kv::Change_Space_Group(lkrn_text::fit(symbol, 80));
    // A field that holds no number keeps its working value rather than giving the cell -999.
    kv::Cell_Parameters fields = kv::Dynamic_Cell.working;
    for (std::size_t i = 0; i < 6; ++i) {
        float x = 0;
        w::WInfoError(1);
        w::WDialogGetReal(Value_Field[i], x);
        if (w::WInfoError(1) == 0)
            fields[i] = x;
    }
    // The six values are handed over together, after the space group, and the status line then
    // shows the cell that resulted.
    kv::Change_First_Cell(fields);
    Show_Cell_Status(kv::Vis_Data.cells[0]);
    status = 0;
}

void Dynamic_Cell_Dialog() {
    kv::Dynamic_Cell_State &s = kv::Dynamic_Cell;
    const cm::Cell_Type &c = kv::Vis_Data.cells[0];
    w::WDialogLoad(Dynamic_Dialog);
    for (std::size_t i = 0; i < 6; ++i) {
        // The coarse setting goes in as a set: range labels, slider at 0, fine box empty and the
        // matching divisor. They must agree, or the labels would promise a range the slider does
        // not give.
        const std::string range = kv::Slider_Range_Text(static_cast<int>(i), false);
        w::WDialogPutString(Lower_Label[i], "-" + range);
        w::WDialogPutString(Upper_Label[i], "+" + range);
        w::WDialogRangeTrackBar(Slider[i], -50, 50);
        w::WDialogPutTrackBar(Slider[i], 0);
        w::WDialogPutCheckBox(Fine_Box[i], 0);
        s.divisor[i] = kv::Slider_Divisor(static_cast<int>(i), false);
    }
    s.crystal_system =
        lkrn_text::trimmed(lkrn_text::fit(kv::Vis_Data.space_group.Crystal_System, 12));
    Put_Cell_Fields();
    // The present cell becomes both the working values and the base from which slider moves are
    // reckoned. This has to precede Set_Cell_Field_States, which constrains the working values.
    s.working = {c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]};
    s.base = s.working;
    Set_Cell_Field_States();
    w::WDialogShow(-1, -1, 0, w::Modeless);
}

namespace {

void slider_moved(std::size_t p) {
    kv::Dynamic_Cell_State &s = kv::Dynamic_Cell;
    w::WDialogSelect(Dynamic_Dialog);
    const std::string system = lkrn_text::trimmed(s.crystal_system);
    // Asks whether this slider acts in the present crystal system and which other parameters go
    // along with it.
    const kv::Slider_Effect e = kv::Slider_Targets(static_cast<int>(p), system);
    if (e.acts) {
        int position = 0;
        w::WDialogGetTrackBar(Slider[p], position);
        // The value is computed from the base and not from the last working value, so repeated
        // moves do not add up and the same position gives the same value.
        const float value = kv::Slider_Value(position, s.divisor[p], s.base[p]);
        s.working[p] = value;
        w::WDialogPutReal(Value_Field[p], value);
        // A following parameter takes this slider's position and value outright; its own base and
        // divisor play no part.
        for (std::size_t q = 0; q < 6; ++q)
            if (e.follows[q]) {
                w::WDialogPutTrackBar(Slider[q], position);
                s.working[q] = value;
                w::WDialogPutReal(Value_Field[q], value);
            }
    }
    int status = 0;
    std::string message;
    // Apply_Cell_Change reads the cell from the value fields, which is why the new values were
    // written there first. It also runs when the slider does not act.
    Apply_Cell_Change(status, message);
}

void fine_toggled(std::size_t p) {
    kv::Dynamic_Cell_State &s = kv::Dynamic_Cell;
    w::WDialogSelect(Dynamic_Dialog);
    // The slider goes back to 0 and the current value becomes the new base. Later moves are then
    // measured from here with the new divisor; keeping the old base and position would make the
    // parameter jump when the step size changes.
    w::WDialogPutTrackBar(Slider[p], 0);
    s.base[p] = s.working[p];
    int fine = 0;
    w::WDialogGetCheckBox(Fine_Box[p], fine);
    // Divisor and labels are renewed together for this parameter alone; parameters that follow it
    // keep their own.
    s.divisor[p] = kv::Slider_Divisor(static_cast<int>(p), fine != 0);
    const std::string range = kv::Slider_Range_Text(static_cast<int>(p), fine != 0);
    w::WDialogPutString(Lower_Label[p], "-" + range);
    w::WDialogPutString(Upper_Label[p], "+" + range);
}

void cells_grid_changed(int field) {
    kv::Visualiser_View &v = kv::Vis_View;
    w::WDialogSelect(Cells_Dialog);
    // One reader serves both grids, which have the same shape; the field number selects the array
    // that receives the states. Columns beyond the existing cells are not read.
    for (int i = 0; i < std::min(kv::Vis_Data.n_cells, 3); ++i) {
        int state = 0;
        w::WGridGetCellCheckBox(field, i + 1, 1, state);
        (field == Shown_Grid ? v.cell_shown : v.cell_moving)[static_cast<std::size_t>(i)] =
            state != 0;
    }
}

void plane_boxes_changed(int field) {
    const int n = kv::Vis_Data.n_ed_planes;
    w::WDialogSelect(ED_Angles_Dialog);
    int state = 0;
    w::WDialogGetCheckBox(field, state);
    // The two boxes exclude each other: ticking one clears the other. Clearing a box by hand
    // leaves the plane ticks as they are.
    if (state && field == Check_All) {
        w::WDialogPutCheckBox(Only_Plane, 0);
        for (int i = 1; i <= n; ++i)
            w::WGridPutCellCheckBox(Plane_Grid, 3, i, 1);
    } else if (state && field == Only_Plane) {
        w::WDialogPutCheckBox(Check_All, 0);
        for (int i = 1; i <= n; ++i)
            w::WGridPutCellCheckBox(Plane_Grid, 3, i, 0);
        int plane = 0;
        w::WDialogGetInteger(Plane_Number, plane);
        // A number outside 1 to n matches no plane, so with five planes an entry of 9 leaves them
        // all unticked.
        if (plane >= 1 && plane <= n)
            w::WGridPutCellCheckBox(Plane_Grid, 3, plane, 1);
    }
    // The boxes merely set ticks in the grid; this call carries them into the planes and rebuilds
    // the points, as a direct edit of the grid would.
    Read_ED_Plane_Grid();
}

} // namespace

void Kalvue_Field_Changed() {
    const w::Win_Message &m = Kalvue_Current_Message();
    // Fields of the modal dialogs reach the queue too; 1043 is also a field of dialog 111.
    if (m.value1 != m.value2 ||
        (m.win != Cells_Dialog && m.win != ED_Angles_Dialog && m.win != Dynamic_Dialog))
        return;
    const int field = m.value1;
    // Gives the parameter index of the field, or 6 if the array does not contain it, so a result
    // below 6 means a match. Field 1509 in Fine_Box gives 3, which is alpha.
    const auto in = [field](const std::array<int, 6> &fields) {
        return static_cast<std::size_t>(std::find(fields.begin(), fields.end(), field) -
                                        fields.begin());
    };
    if (field == Shown_Grid || field == Moving_Grid) {
        cells_grid_changed(field);
    } else if (field == Range_Grid) {
        // The grid readers take no dialog argument and work on the current one, so the selection
        // has to come before the call; the other handlers select for themselves.
        w::WDialogSelect(Cells_Dialog);
        Read_Cell_Ranges_Grid();
    } else if (field == Plane_Grid) {
        w::WDialogSelect(ED_Angles_Dialog);
        Read_ED_Plane_Grid();
    } else if (field == Check_All || field == Only_Plane) {
        plane_boxes_changed(field);
    } else if (in(Slider) < 6) {
        slider_moved(in(Slider));
    } else if (in(Fine_Box) < 6) {
        fine_toggled(in(Fine_Box));
    } else if (field == Symbol_Field) {
        Set_Cell_Field_States();
        int status = 0;
        std::string message;
        Apply_Cell_Change(status, message);
    }
    // One redraw closes the handling of any message that passed the test at the top, so the
    // handlers above need not draw and the view shows the records after their changes.
    Draw_3D_View();
}

} // namespace lkrn_kalvue
