/*
 * Shows, edits and stores the refinable values of one phase in one pattern, on a main dialog with
 * three tab pages. Opening sets the file-level phase and pattern, registers and loads the
 * resources, fits headings and locks to the pattern, then fills the cells from a list of
 * Profile_Value records. Lists of the same kind drive Refine All, Fix All and OK, with place_of
 * turning a record's grid into the page and field to address. Field calls act on the selected
 * dialog, so a page is selected before its fields are touched. OK writes the model after the whole
 * list has been read.
 */
#include "editor/dialogs/profile_parameters_dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/profile_parameters.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int D = Profile_Info_Dialog;
// Fallback of format_of for a cell that matches no record.
constexpr const char *Value_Format = "(f12.6)";
constexpr int Max_Axes = Max_Orientation_Axes;

// Set by Open_Profile_Parameters_Dialog before anything else, since the helpers below read them
// instead of taking arguments. One pair serves the whole file, so two of these dialogs cannot be
// open for different patterns.
int phase = 0, pattern = 0;

// Energy-dispersive patterns are read by the engine as constant-wavelength ones: they take
// that layout whole, headings and slots alike.
bool tof() {
    return t::Uni(pattern) == 1;
}
int npr() {
    return t::Phase_Pattern(phase, pattern).Npr;
}
int nor() {
    return t::Nor(pattern);
}
bool has_second_wavelength() {
    return t::Lambda_Weight(pattern)[1] != 0.0f;
}

// The page and field of each grid the values are placed in.
struct Grid_Place {
    // A field is reached through its page, which has to be selected first; hence the two travel
    // together.
    int page, field;
};
// In the order of the grids.
constexpr Grid_Place Places[] = {{D, Prf_Factors},
                                 {D, Prf_Cell},
                                 {Prf_Fwhm_Page, Prf_Fwhm},
                                 {Prf_Fwhm_Page, Prf_Shape},
                                 {Prf_Fwhm_Page, Prf_Lambda2},
                                 {Prf_Asymmetry_Page, Prf_Asymmetry},
                                 {Prf_Asymmetry_Page, Prf_Decay_Thermal},
                                 {Prf_Asymmetry_Page, Prf_Asymmetry_Extra},
                                 {Prf_Orientation_Page, Prf_Axes},
                                 {Prf_Orientation_Page, Prf_Orientation}};
// Stops the build when the table and the enumeration differ in length, but not when two rows are
// swapped: place_of indexes by the enum value, so the order must be kept by hand.
static_assert(std::size(Places) == static_cast<std::size_t>(Profile_Grid::Orientation) + 1);
Grid_Place place_of(Profile_Grid g) {
    return Places[static_cast<std::size_t>(g)];
}

// The arguments are not read from the model here because restatus and store pass what the screen
// shows, which the model may not hold yet.
std::vector<Profile_Value> values(int naxes, bool lambda2) {
    return Load_Profile_Values(phase, pattern, naxes, lambda2);
}

// Asks for the fullest list, so that a cell of an axis or a second-wavelength width just opened by
// the user is found even if the model does not use it yet. The column is that of the number, not
// of its box.
const char *format_of(int grid, int column, int row) {
    for (const auto &e : values(Max_Axes, true))
        if (place_of(e.grid).field == grid && e.column == column && e.row == row)
            return e.format;
    return Value_Format;
}

// Heading k, counted from 1, becomes column 2k-1 for the number and column 2k for its refine box.
// In {"U", "V", "W"} the W value is in column 5 and its box in column 6. The column arithmetic in
// the rest of the file rests on this.
std::vector<kit::Grid_Column> pairs(std::initializer_list<const char *> headings) {
    std::vector<kit::Grid_Column> c;
    for (const char *h : headings) {
        c.push_back({Field_Kind::Real, 12, h, ""});
        c.push_back({Field_Kind::Check_Box, 2, "", ""});
    }
    return c;
}
// Ten headings make twenty columns. The list is built once and shared, so a caller that wants
// fewer takes a copy or a shorter span.
const std::vector<kit::Grid_Column> &fwhm_columns() {
    static const auto c = pairs({"U", "V", "W", "GauSiz", "Ur", "Vr", "Wr", "S_L", "D_L", " "});
    return c;
}
const std::vector<kit::Grid_Column> &tof_fwhm_columns() {
    static const auto c =
        pairs({"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz", " "});
    return c;
}

kit::Grid_Resource one_row(int field, std::vector<kit::Grid_Column> columns,
                           const char *label = "Coefficients") {
    return {field, 1, std::move(columns), 12, {label}};
}

// Runs again at each opening because the caption of the second tab depends on tof(), and so on the
// pattern set just before.
void register_dialogs() {
    kit::Dialog_Resource fwhm;
    fwhm.number = Prf_Fwhm_Page;
    fwhm.caption = "FWHM / Shape Parameters";
    fwhm.fields = {{1007, Field_Kind::Label, "FWHM Parameters"},
                   {Prf_Fwhm, Field_Kind::Grid, ""},
                   {1010, Field_Kind::Label, "Shape Parameters"},
                   {Prf_Shape, Field_Kind::Grid, ""},
                   {Prf_Lambda2_Check, Field_Kind::Check_Box, "Refine FWHM for second wavelength"},
                   {Prf_Lambda2, Field_Kind::Grid, ""}};
    // This is a copy, so the shared list keeps its twenty columns. Cutting to 18 drops the blank
    // tenth pair and leaves U to D_L.
    auto fwhm18 = fwhm_columns();
    fwhm18.resize(18);
    fwhm.companion.grids = {one_row(Prf_Fwhm, fwhm18),
                            one_row(Prf_Shape, pairs({"Shape1", "X", "Y", "Shp1"})),
                            one_row(Prf_Lambda2, pairs({"U-Lam2", "V-Lam2", "W-Lam2"}))};
    kit::register_dialog(fwhm);

    kit::Dialog_Resource asym;
    asym.number = Prf_Asymmetry_Page;
    asym.caption = "Asymmetry Parameters";
    asym.fields = {{Prf_Asymmetry_Extra, Field_Kind::Grid, ""},
                   {Prf_Asymmetry, Field_Kind::Grid, ""},
                   {Prf_Decay_Thermal, Field_Kind::Grid, ""}};
    asym.companion.grids = {
        one_row(Prf_Asymmetry_Extra, pairs({"S_L", "D_L"})),
        one_row(Prf_Asymmetry, pairs({"Asym1", "Asym2", "Asym3", "Asym4"})),
        one_row(Prf_Decay_Thermal, pairs({"Alph0T", "Beta0T", "Alph1T", "Beta1T"}), "Coefficents")};
    kit::register_dialog(asym);

    kit::Dialog_Resource po;
    po.number = Prf_Orientation_Page;
    po.caption = "Preferred Orientation";
    po.fields = {{Prf_Orientation, Field_Kind::Grid, ""},
                 {2001, Field_Kind::Label, "N. of Preferred Orientations:"},
                 {Prf_Axes_Count, Field_Kind::Spin, ""},
                 {2002, Field_Kind::Label, "Integration Step:"},
                 {Prf_Int_Steps, Field_Kind::Spin, ""},
                 {Prf_Axes, Field_Kind::Grid, ""}};
    po.companion.ranges = {{Prf_Axes_Count, 0, Max_Axes}, {Prf_Int_Steps, 0, 1000}};
    // The three indices have no box, which breaks the odd and even pattern of the other grids: h,
    // k, l are columns 1 to 3, MD-r is 4 with its box in 5, Fraction is 6 with its box in 7.
    std::vector<kit::Grid_Column> axes = {{Field_Kind::Real, 8, "h", ""},
                                          {Field_Kind::Real, 8, "k", ""},
                                          {Field_Kind::Real, 8, "l", ""}};
    for (const auto &c : pairs({"MD-r", "Fraction"}))
        axes.push_back(c);
    // The row labels are written out one by one and have to be extended by hand if Max_Axes grows.
    po.companion.grids = {
        one_row(Prf_Orientation, pairs({"Pref1", "Pref2"})),
        {Prf_Axes, Max_Axes, axes, 8, {"Axis 1", "Axis 2", "Axis 3", "Axis 4", "Axis 5"}}};
    po.companion.rows = {{{2001, Prf_Axes_Count, 2002, Prf_Int_Steps}}};
    kit::register_dialog(po);

    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Profile Parameters";
    d.fields = {{1017, Field_Kind::Label, "Factors"},
                {Prf_Factors, Field_Kind::Grid, ""},
                {1025, Field_Kind::Label, "Cell Parameters"},
                {Prf_Cell, Field_Kind::Grid, ""},
                {Prf_Tabs, Field_Kind::Tab, ""},
                {Prf_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Prf_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.grids = {one_row(Prf_Factors, pairs({"Scale", "Bov"})),
                         one_row(Prf_Cell, pairs({"a", "b", "c", "alpha", "beta", "gamma"}))};
    d.companion.tabs = {{Prf_Tabs,
                         {Prf_Fwhm_Page, Prf_Asymmetry_Page, Prf_Orientation_Page},
                         {"FWHM / Shape Parameters",
                          tof() ? "Exponential Decay Parameters" : "Asymmetry Parameters",
                          "Preferred Orientation"}}};
    kit::register_dialog(d);
}

// Passes on the first n columns of the list: fwhm_columns() with n = 8 leaves U, V, W and GauSiz
// with their boxes. A grid that already has n columns is left alone.
void set_columns(int grid, const std::vector<kit::Grid_Column> &all, int n) {
    if (w::WGridInfoColumns(grid) != n)
        w::WGridColumns(grid, n, std::span(all.data(), std::min<std::size_t>(n, all.size())));
}

// Steps by two to land on the number columns, so the third text goes to column 5 and the box
// columns keep their empty titles.
void headings(int grid, std::initializer_list<const char *> texts) {
    int c = 1;
    for (const char *s : texts) {
        w::WGridLabelColumn(grid, c, s);
        c += 2;
    }
}

// Both ends are included. A blank pair is closed this way: 5 to 8 shuts the third and fourth
// values with their boxes.
void lock_columns(int grid, int from, int to) {
    for (int c = from; c <= to; ++c)
        w::WGridState(grid, c, w::ReadOnly);
}

// Rows 1..n of the axes open, the last fraction's box locked (the fractions sum to one),
// the rest locked whole.
void lock_axes(int n) {
    // Both states are written, so a count that grows or shrinks needs no other reset. With n = 2,
    // row 1 is open in columns 1 to 7 and row 2 in columns 1 to 6; with n = 0 the whole grid is
    // closed.
    for (int r = 1; r <= Max_Axes; ++r)
        for (int c = 1; c <= 7; ++c)
            w::WGridStateCell(Prf_Axes, c, r,
                              r <= n && !(r == n && c == 7) ? w::Enabled : w::ReadOnly);
}

// Has to run after the dialog is loaded and before put_values, because it can change the number of
// columns the values are placed in.
void lay_out_fwhm_page() {
    w::WDialogSelect(Prf_Fwhm_Page);
    if (tof()) {
        set_columns(Prf_Fwhm, tof_fwhm_columns(), 20);
        headings(Prf_Fwhm,
                 {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
        headings(Prf_Shape, {"Extinc", "Abs1", "Abs2", " "});
        lock_columns(Prf_Shape, 7, 8);
        w::WDialogFieldState(Prf_Lambda2_Check, w::Disabled);
        w::WDialogFieldState(Prf_Lambda2, w::Disabled);
    } else {
        // Npr 11 keeps the 18 columns registered for this grid and retitles the first three
        // values; the other shapes are cut to four values.
        if (npr() == 11) {
            headings(Prf_Fwhm, {"Ul", "Vl", "Wl"});
        } else {
            set_columns(Prf_Fwhm, fwhm_columns(), 8);
        }
        // The meaning of the four shape slots changes with Npr, while their columns do not. A slot
        // without a meaning gets a blank title and is locked. A number not listed keeps the titles
        // and open cells given at registration.
        switch (npr()) {
        case 0:
        case 1:
        case 2:
        case 3:
            headings(Prf_Shape, {" ", " ", " ", " "});
            lock_columns(Prf_Shape, 1, 8);
            break;
        case 4:
            headings(Prf_Shape, {"Eta_0", "X", "Y", "Shp1"});
            break;
        case 5:
        case 12:
            headings(Prf_Shape, {"Eta_0", "X", " ", " "});
            lock_columns(Prf_Shape, 5, 8);
            break;
        case 6:
            headings(Prf_Shape, {"m_0", "X", "Y", " "});
            lock_columns(Prf_Shape, 7, 8);
            break;
        case 7:
            headings(Prf_Shape, {"X", "Y", "SZ", " "});
            lock_columns(Prf_Shape, 7, 8);
            break;
        case 8:
        case 9:
        case 10:
            headings(Prf_Shape, {"Shp1", "Shp2", " ", " "});
            lock_columns(Prf_Shape, 5, 8);
            break;
        case 11:
            headings(Prf_Shape, {"Eta_0l", "X_l", "Eta_0r", "X_r "});
            break;
        default:
            break;
        }
    }
    const bool lambda2 = t::Second_Wavelength_Flag(pattern) == 1;
    w::WDialogPutCheckBox(Prf_Lambda2_Check, lambda2 ? 1 : 0);
    // For a time-of-flight pattern the grid was disabled above and must not be opened again by the
    // flag.
    if (!tof())
        w::WDialogFieldState(Prf_Lambda2, lambda2 ? w::Enabled : w::Disabled);
    // The file carries the flag as the sign of the intensity ratio: a pattern without a
    // second wavelength cannot hold it, and its width lines would be misread.
    if (!has_second_wavelength())
        w::WDialogFieldState(Prf_Lambda2_Check, w::Disabled);
}

void lay_out_asymmetry_page() {
    w::WDialogSelect(Prf_Asymmetry_Page);
    // Closed first for all patterns, then opened again for the one case that uses it, time of
    // flight with Npr 10.
    w::WDialogFieldState(Prf_Decay_Thermal, w::Disabled);
    if (tof()) {
        headings(Prf_Asymmetry, {"Alph0", "Beta0", "Alph1", npr() == 13 ? "kappa" : "Beta1"});
        if (npr() == 10) {
            w::WDialogFieldState(Prf_Decay_Thermal, w::Enabled);
            headings(Prf_Decay_Thermal, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
        }
    } else {
        headings(Prf_Asymmetry, {"Asym1", "Asym2", "Asym3", "Asym4"});
    }
    if (npr() != 7 && npr() != 12)
        w::WDialogFieldState(Prf_Asymmetry_Extra, w::Disabled);
}

// Returns how many axes are to be filled, which the caller passes to values().
int lay_out_orientation_page() {
    w::WDialogSelect(Prf_Orientation_Page);
    const auto &pp = t::Phase_Pattern(phase, pattern);
    // One axis is shown with only h, k and l open. The 1 put in the count is for display: with
    // nor() below 2, store() keeps the model's own naxes.
    if (nor() < 2) {
        w::WDialogPutInteger(Prf_Axes_Count, 1);
        w::WDialogFieldState(Prf_Axes_Count, w::Disabled);
        w::WDialogFieldState(Prf_Int_Steps, w::Disabled);
        lock_axes(1);
        for (int c = 4; c <= 7; ++c)
            w::WGridStateCell(Prf_Axes, c, 1, w::ReadOnly);
        return 1;
    }
    const int n = std::clamp(pp.naxes, 0, Max_Axes);
    w::WDialogPutInteger(Prf_Axes_Count, n);
    if (nor() == 2)
        w::WDialogFieldState(Prf_Int_Steps, w::Disabled);
    else
        w::WDialogPutInteger(Prf_Int_Steps, pp.N_Int_steps);
    lock_axes(n);
    return n;
}

// A coded record fills two cells, the number and the box beside it, in its own format; an uncoded
// one fills just the number.
void put_values(const std::vector<Profile_Value> &shown) {
    Code_Count_Scope counted;
    for (const auto &e : shown) {
        const Grid_Place at = place_of(e.grid);
        w::WDialogSelect(at.page);
        if (e.coded)
            Put_Code_Cell(at.field, e.column, e.row, e.value, Code_Status(e.code), e.format);
        else
            w::WGridPutCellReal(at.field, e.column, e.row, e.value);
    }
    w::WDialogSelect(D);
}

int current_page() {
    w::WDialogSelect(D);
    int page = 0;
    w::WDialogGetTab(Prf_Tabs, page);
    return page;
}

// Leaves the given page selected, so the caller has to select again before it addresses a field
// elsewhere.
bool grid_enabled(int page, int grid) {
    w::WDialogSelect(page);
    int state = 0;
    w::WDialogGetFieldState(grid, state);
    return state == w::Enabled;
}

// Refine All / Fix All: the factors, the cell and row 1 of the enabled grids of the page
// shown; each value keeps its own format, so that no digit is lost by OK.
void restatus(const char *status) {
    // Works on the screen and not on the model, so Cancel still undoes it. The number comes from
    // the cell, which keeps what the user has typed, and a cell that cannot be read is left as it
    // is.
    const int page = current_page();
    int lambda2 = 0;
    w::WDialogSelect(Prf_Fwhm_Page);
    w::WDialogGetCheckBox(Prf_Lambda2_Check, lambda2);
    const bool fixing = std::string(status) == "fixed";
    for (const auto &e : values(Max_Axes, lambda2 != 0)) {
        if (!e.coded)
            continue;
        const Grid_Place at = place_of(e.grid);
        // Records of the main dialog pass unconditionally. The page test comes before
        // grid_enabled, so that one is asked about the shown page only. The axes grid takes part
        // in Fix All but not in Refine All.
        if (at.page != D && (at.page != page || e.row != 1 || !grid_enabled(at.page, at.field) ||
                             (at.field == Prf_Axes && !fixing)))
            continue;
        w::WDialogSelect(at.page);
        float v = 0.0f;
        if (Read_Grid_Real(at.field, e.column, e.row, v))
            Put_Code_Cell(at.field, e.column, e.row, v, status, e.format);
    }
    w::WDialogSelect(D);
}

const char *block_message(int block) {
    switch (block) {
    case 1:
        return "Undefine Scale or Overall Displacement parameters";
    case 2:
        return "Undefine Cell parameters";
    case 3:
        return "Some fields are undefined (1)";
    case 4:
        return "Some fields are undefined (2)";
    default:
        return "Some fields are undefined (3)";
    }
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store() {
    auto &pp = t::Phase_Pattern(phase, pattern);
    // Starting from the model's values means that a count or step number whose field is disabled
    // is written back unchanged.
    int lambda2 = 0, naxes = pp.naxes, steps = pp.N_Int_steps;
    w::WDialogSelect(Prf_Fwhm_Page);
    w::WDialogGetCheckBox(Prf_Lambda2_Check, lambda2);
    w::WDialogSelect(Prf_Orientation_Page);
    if (nor() >= 2) {
        w::WDialogGetInteger(Prf_Axes_Count, naxes);
        naxes = std::clamp(naxes, 0, Max_Axes);
        if (nor() == 3)
            w::WDialogGetInteger(Prf_Int_Steps, steps);
    }
    // Built with the count on the screen: if the user goes from three axes to two, the cells of
    // axis 3 are no longer read and cannot cause a refusal.
    std::vector<Profile_Value> read = values(naxes, lambda2 != 0);
    int failed = 0;
    for (auto &e : read) {
        const Grid_Place at = place_of(e.grid);
        w::WDialogSelect(at.page);
        float v = 0.0f;
        if (!Read_Grid_Real(at.field, e.column, e.row, v)) {
            // The loop goes on after a failure, but the message names the block of the first one.
            if (failed == 0)
                failed = e.block;
            continue;
        }
        // A held 0.12345678 shows as 0.123457 in (f12.6); the held number and the format go along
        // so that an untouched cell does not lose digits. A record with an empty format takes the
        // number as read.
        e.value = *e.format ? Unedited_Value(v, e.value, e.format) : v;
        if (e.coded)
            Get_Code_Check(at.field, e.column + 1, e.row, e.code);
    }
    // Nothing has been stored yet at this point, and returning false keeps the dialog open for
    // correction.
    if (failed != 0) {
        lkrn_gui_messages::Error_Message(block_message(failed));
        w::WDialogSelect(D);
        return false;
    }
    Store_Profile_Values(phase, pattern, naxes, lambda2 != 0, read);
    Store_Profile_Options(phase, pattern, {lambda2 != 0, naxes, steps});
    return true;
}

// The false goes back through the message handler and ends the loop. Field messages are switched
// off here; a calling dialog that needs them has to switch them on again.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    return false;
}

// Expects the page that sent the message to be selected already, as the handler does.
void field_changed(const w::Win_Message &m) {
    const int page = m.win, field = m.value1;
    if (page == Prf_Fwhm_Page && field == Prf_Lambda2_Check) {
        if (!has_second_wavelength())
            return;
        int on = 0;
        w::WDialogGetCheckBox(Prf_Lambda2_Check, on);
        if (!tof())
            w::WDialogFieldState(Prf_Lambda2, on ? w::Enabled : w::Disabled);
        return;
    }
    if (page == Prf_Orientation_Page && field == Prf_Axes_Count) {
        int n = 0;
        w::WDialogGetInteger(Prf_Axes_Count, n);
        // The last open row moves with the count, so the locks are set anew: going from 2 to 3
        // opens the fraction box of row 2 and closes that of row 3.
        lock_axes(std::clamp(n, 0, Max_Axes));
        return;
    }
    // Different numbers mean that the focus went from one field to another; equal ones mean a
    // change inside the same grid.
    if (m.value1 != m.value2)
        return;
    // The cell is packed as column * 262144 + row. 1048577 is column 4, row 1, the box of the
    // second value in a paired grid, so the format is looked up one column to the left, at 3.
    const int column = m.value3 / 262144, row = m.value3 % 262144;
    const char *format = format_of(field, column - 1, row);
    if (field == Prf_Axes) {
        Code_Check_Changed(m, 5, format);
        Code_Check_Changed(m, 7, format);
        return;
    }
    Code_Check_Changed(m, 2, format);
}

} // namespace

void Open_Profile_Parameters_Dialog(int ph, int p) {
    // These two come first because register_dialogs and the layout helpers already depend on them.
    phase = ph;
    pattern = p;
    register_dialogs();
    w::WDialogLoad(D);
    w::WDialogTitle(Profile_Parameters_Title(ph, p));
    lay_out_fwhm_page();
    lay_out_asymmetry_page();
    const int naxes = lay_out_orientation_page();
    put_values(values(naxes, t::Second_Wavelength_Flag(p) == 1));
    w::WDialogSelect(D);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Profile_Parameters_Message(int itype, const w::Win_Message &m) {
    if (m.win != D && m.win != Prf_Fwhm_Page && m.win != Prf_Asymmetry_Page &&
        m.win != Prf_Orientation_Page)
        return true;
    // The field numbers in the message belong to the sending page, so it is selected while the
    // change is handled and the main dialog afterwards.
    w::WDialogSelect(m.win);
    if (itype == w::FieldChanged) {
        field_changed(m);
        w::WDialogSelect(D);
        return true;
    }
    w::WDialogSelect(D);
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Prf_Refine_All:
        restatus("refin");
        return true;
    case Prf_Fix_All:
        restatus("fixed");
        return true;
    case 9:
        Show_Dialog_Help(t::Uni(pattern) == 0 ? "dialog_refphapatprofile.htm"
                                              : "dialog_refphapatprofiletof.htm");
        return true;
    case 1:
        // A refused store returns true, which keeps the loop running with the user's input still
        // in the cells.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

// Opens the dialog and returns when the handler has answered false, that is after a successful OK
// or a Cancel.
void Profile_Parameters_Dialog(int ph, int p) {
    Open_Profile_Parameters_Dialog(ph, p);
    Run_Dialog_Messages(Profile_Parameters_Message);
}

} // namespace lkrn_vosil
