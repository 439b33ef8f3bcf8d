/*
 * Runs the editor for instrumental resolution files (.irf): a main dialog with name, title and
 * IRESO, and three tab pages of which the IRESO enables at most one. Opening it registers and
 * loads the dialogs; after that one message handler browses, loads, saves, or brings the controls
 * into line with the tick boxes. Values travel through an Irf_Values: a load parses the file into
 * it and shows it, a save collects it from the enabled page and writes its text. Field calls act
 * on the currently selected dialog, so code that switches to a page has to select the main dialog
 * again before touching its fields. Two variables are shared: the last accepted IRESO and the
 * caption of the first unreadable number of a save.
 */
#include "editor/shell/irf_editor.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "editor/dialogs/dialog_messages.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
using kit::Field_Kind;

constexpr const char *No_Name = "You need introduce the name of the IRF file";
constexpr const char *Misfit = "JOBT and IRESO are incompatibles!";
// A row holds two points side by side, so 30 rows have room for 60. Irf_Max_Points must not exceed
// that, or the loops over points would address rows the grid does not have.
constexpr int Table_Rows = 30;

// A keyword box of a page and the controls it enables.
struct Keyword_Box {
    int box;
    std::vector<int> controls;
};
// The same ids stand as literals in the collect, show, register and open functions below, so a
// changed id has to be changed there as well.
const std::vector<Keyword_Box> Cw_Boxes{{1501, {1465}},       {1467, {1470, 1461}}, {1466, {1469}},
                                        {1496, {1499, 1500}}, {1502, {1503}},       {1494, {1497}},
                                        {1495, {1498}},       {1468, {1471}},       {1484, {1485}}};
// 1501 and 1465 occur on both pages; the page selected at the time of a call decides which pair is
// meant.
const std::vector<Keyword_Box> Tof_Boxes{{1501, {1465}}, {1475, {1481}}, {1504, {1505}},
                                         {1472, {1480}}, {1476, {1482}}, {1477, {1483}},
                                         {1474, {1462}}, {1478, {1464}}, {1479, {1473}}};

// The position in this list, counted from 1, is the job number kept in Irf_Values: show_cw accepts
// 1 to 4 and show_tof 5 and up, so the order must not change. Both pages offer all six entries,
// and a choice that does not go with the IRESO is turned down when the values are collected.
const std::vector<std::string> Job_Texts{"X-Ray",   "X-Ray - Pattern calculation",
                                         "Neutron", "Neutron - Pattern Calculation",
                                         "T.O.F.",  "T.O.F. - Pattern Calculation"};
// Entry c of this list stands for the code at index c - 1 of Irf_Profile_Codes, so the two must
// keep the same order and length.
const std::vector<std::string> Profile_Texts{
    "Cauchy (Lorentzian)",
    "Gaussian",
    "Modified 1 Lorentzian",
    "Modified 2 Lorentzian",
    "Numerical profile",
    "Pearson VII",
    "Pseudo-Voigt",
    "Pseudo-Voigt * Axial divergence asymmetry",
    "Split pseudo-Voigt",
    "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
    "Tripled pseudo-Voigt",
    "T.O.F. pseudo-Voigt * Exponential function",
    "T.O.F. pseudo-Voigt * D-Spacing"};
// has_value picks out entries 3, 4 and 6 by position; reordering the list means changing it too.
const std::vector<std::string> Geometry_Texts{"Bragg-Bretano (BB)",
                                              "Debye-Scherrer (DS)",
                                              "Synchroton (BB, DS)",
                                              "Flat plate PSD Geometry",
                                              "Transmission bisecting Geometry",
                                              "Transmission fixed Geometry"};
// Position, counted from 1, of the Thompson-Cox-Hastings entry in Profile_Texts. With it chosen
// the shape grid is disabled.
constexpr int Tch_Option = 10;

// The column headings of the pages' grids.
const std::vector<const char *> Shape_Heads{"Shape_1", "Shape_2", "Shape_3"},
    Wave_Heads{"Lambda1", "Lambda2", "Ratio"}, Range_Heads{"Th_min", "Step", "Th_max"},
    Asym_Heads{"S_L", "D_L"}, Uvw_Heads{"U_ins", "V_ins", "W_ins", "X_ins", "Y_ins", "Z_ins"},
    Tof_Range_Heads{"TOF_min", "Step", "TOF_max"}, D2tof_Heads{"Dtt1_i", "Dtt2_i"},
    Sigma_Heads{"Sig2_i", "Sig1_i", "Sig0_i"}, Gamma_Heads{"Gamma2_i", "Gamma1_i", "Gamma0_i"},
    D2tot_Heads{"Dtt1t_i", "Dtt2t_i", "Xcross_i", "Width"},
    Alfbe_Heads{"Alfa0_i", "Beta0_i", "Alfa1_i", "Beta1_i"},
    Alfbt_Heads{"Alfa0t_i", "Beta0t_i", "Alfa1t_i", "Beta1t_i"},
    Point_Heads{"N", "2Theta", "HG(2Th)", "HL(2Th)"};

// The IRESO the tabs were last set for. ireso_changed compares against it, so code that puts
// another IRESO in the field and shows its page has to update it too.
int last_ireso = 1;

// Right-justified in two characters, so 7 becomes " 7" and lines up with 12 in the number columns
// of the table.
std::string rt_int(int k) {
    return rt::write_fmt("(i2)", {k});
}

// Describes a grid of real-number columns that share one format, one column per heading. The label
// column gets a width only when row labels are given, as for the two wavelengths of UVW.
kit::Grid_Resource grid(int field, std::vector<const char *> headings, int rows = 1,
                        std::vector<std::string> labels = {}, const char *format = "(f10.4)") {
    kit::Grid_Resource g;
    g.field = field;
    g.max_rows = rows;
    for (const char *h : headings)
        g.columns.push_back({Field_Kind::Real, 10, h, format});
    g.label_width = labels.empty() ? 0 : 8;
    g.row_labels = std::move(labels);
    return g;
}

// True for the geometries that take an extra number: entries 3, 4 and 6 of Geometry_Texts. It
// decides both whether field 1500 is enabled and whether it is read.
bool has_value(int ireso, int option) {
    (void)ireso;
    return option == 3 || option == 4 || option == 6;
}

// Maps an IRESO to its page: 4 to the table, 5 and 6 to time of flight, -1, 1, 2 and 3 to constant
// wavelength. 0 and anything outside -1 to 6 give 0, meaning no page, which callers have to
// handle.
int page_of(int ireso) {
    if (ireso == 4)
        return Irf_Page_Table;
    if (ireso == 5 || ireso == 6)
        return Irf_Page_Tof;
    if (ireso >= -1 && ireso <= 3 && ireso != 0)
        return Irf_Page_Cw;
    return 0;
}

// The first field or cell of a save that reads as no number, by its caption: the file is not
// written with a 0 for it.
std::optional<std::string> unread;

// Reads a number from the selected dialog. A failed read gives 0 and leaves its caption in
// `unread`, by which Collect_Irf_Values refuses the whole save.
float real_of_field(int field, const char *caption) {
    // The result is dropped on purpose: the call clears an error left by earlier calls, so that
    // the check below speaks for this read alone.
    w::WInfoError();
    float x = 0;
    w::WDialogGetReal(field, x);
    if (w::WInfoError() == 0)
        return x;
    // A later failure does not replace the first, so the user is pointed to one field at a time.
    if (!unread)
        unread = caption;
    return 0.0f;
}
// Same error handling as real_of_field, but it leaves `unread` alone, since the caption depends on
// the caller. On failure x is set to 0 and the result is false.
bool real_of_cell(int field, int column, int row, float &x) {
    w::WInfoError();
    w::WGridGetCellReal(field, column, row, x);
    if (w::WInfoError() != 0) {
        x = 0;
        return false;
    }
    return true;
}
// A cell of a grid whose column headings are `headings`, named by keyword and heading.
void cell_of(int field, int column, int row, float &x, const char *keyword,
             const std::vector<const char *> &headings, const std::string &suffix = {}) {
    // The read comes first in the condition, so x is filled even when an earlier failure is
    // already noted.
    if (real_of_cell(field, column, row, x) || unread)
        return;
    const auto c = static_cast<std::size_t>(column - 1);
    // Gives captions such as "WAVE Lambda2" or "UVW V_ins (Lambda2)". Columns count from 1 and
    // headings from 0; a column without a heading is named by its keyword only.
    unread = std::string(keyword) + " " + (c < headings.size() ? headings[c] : "") + suffix;
}
template <std::size_t N>
void cells(int field, std::array<float, N> &out, const char *keyword,
           const std::vector<const char *> &headings, int row = 1, std::size_t n = N,
           const std::string &suffix = {}) {
    // Going on after a failure is harmless, as cell_of keeps the first caption. n below N leaves
    // the remaining elements as they were, which D2TOF uses to read one column instead of two.
    for (std::size_t k = 0; k < n; ++k)
        cell_of(field, static_cast<int>(k) + 1, row, out[k], keyword, headings, suffix);
}
// Each value with the decimals it needs to read back, at least those of its column: what
// the page shows is what a save writes.
template <std::size_t N>
void put_cells(int field, const std::array<float, N> &in, const char *base, int row = 1,
               std::size_t n = N) {
    // `base` is the column's usual format; Irf_Format works from it for each single value, so
    // cells of one row may end up with different formats.
    for (std::size_t k = 0; k < n; ++k)
        w::WGridPutCellReal(field, static_cast<int>(k) + 1, row, in[k], Irf_Format(in[k], base));
}
void put_real(int field, float x) {
    w::WDialogPutReal(field, x, Irf_Format(x, "(f10.4)"));
}

bool ticked(int box) {
    int s = 0;
    w::WDialogGetCheckBox(box, s);
    return s != 0;
}

int choice_of(int field) {
    int c = 0;
    w::WDialogGetMenu(field, c);
    return c;
}

// Acts on the selected dialog, so the page that owns the field must be selected first.
void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// The controls of a page as its boxes and choices say.
void sync_page(int page) {
    w::WDialogSelect(page);
    for (const Keyword_Box &k : page == Irf_Page_Cw ? Cw_Boxes : Tof_Boxes) {
        // This first pass enables whatever belongs to a ticked box; the special cases after it
        // then narrow that, so they have to come second.
        const bool on = ticked(k.box);
        for (int c : k.controls)
            set_state(c, on);
    }
    if (page == Irf_Page_Cw) {
        // The shape grid needs both its box ticked and a profile other than the tenth entry.
        // Without the check on the box, an unticked PROF would get its grid enabled again here.
        if (ticked(1467))
            set_state(1461, choice_of(1470) != Tch_Option);
        // With GEOM ticked, the number beside it opens only for a geometry that uses one: entry 3
        // enables field 1500, entry 5 disables it.
        if (ticked(1496))
            set_state(1500, has_value(0, choice_of(1499)));
    }
    w::WDialogSelect(Irf_Dialog);
}

// Opens the cells for the first n points and blanks and locks the rest. Lowering the count
// therefore erases the points beyond it: going from 5 to 4 empties the left half of row 3.
void sync_table() {
    w::WDialogSelect(Irf_Page_Table);
    int n = 0;
    w::WDialogGetInteger(Irf_Points, n);
    // The field's content is not relied on to be in range, since n decides which rows are opened
    // below.
    n = std::clamp(n, 0, Irf_Max_Points);
    set_state(Irf_Table, n >= 1);
    // Rows in use, rounded up: 5 points need (5 + 1) / 2 = 3 rows, and 0 points need none.
    const int used = (n + 1) / 2;
    for (int r = 1; r <= Table_Rows; ++r)
        for (int c = 1; c <= 8; ++c) {
            // Rows before the last used one are open in full. In the last one the left half,
            // columns 1 to 4, is open, and the right half only when n is even: with n = 5, row 3
            // keeps columns 5 to 8 closed.
            const bool open = r < used || (r == used && (c <= 4 || n % 2 == 0));
            if (!open && r >= used) {
                w::WGridPutCellString(Irf_Table, c, r, "");
                w::WGridStateCell(Irf_Table, c, r, w::ReadOnly);
            } else {
                // Columns 1 and 5 hold the point numbers and stay read-only even in open rows.
                w::WGridStateCell(Irf_Table, c, r, c == 1 || c == 5 ? w::ReadOnly : w::Enabled);
            }
        }
    w::WDialogSelect(Irf_Dialog);
}

// The tabs of an IRESO: its page enabled and shown, the others disabled.
void show_pages(int ireso) {
    // Page 0 matches none of the tabs, so all three are disabled and the current tab is left as it
    // is.
    const int page = page_of(ireso);
    w::WDialogSelect(Irf_Dialog);
    for (int p : {Irf_Page_Cw, Irf_Page_Tof, Irf_Page_Table})
        w::WDialogTabState(Irf_Tabs, p, p == page ? w::Enabled : w::Disabled);
    if (page != 0)
        w::WDialogSetTab(Irf_Tabs, page);
}

// Switches the tabs when the IRESO really differs from the last accepted one. Field messages also
// arrive for moves that change nothing, and those must not pull the user to another tab.
void ireso_changed() {
    w::WDialogSelect(Irf_Dialog);
    int ireso = 0;
    w::WDialogGetInteger(Irf_Ireso, ireso);
    if (ireso == last_ireso)
        return;
    // The spin field runs from -1 to 6 and so lets 0 through. last_ireso is left unchanged here:
    // stepping back to the former value needs no page switch, while any other value still gets
    // one.
    if (ireso == 0) {
        lkrn_gui_messages::Error_Message("Zero value is not permitted");
        return;
    }
    last_ireso = ireso;
    show_pages(ireso);
}

// Reads the constant-wavelength page. The assignments inside the conditions are intended: each
// stores the tick in v.Ticked and at once decides whether the fields behind it are read, so
// unreadable text behind an unticked box does not block a save.
void collect_cw(Irf_Values &v) {
    w::WDialogSelect(Irf_Page_Cw);
    auto &t = v.Ticked;
    if ((t.JOBT = ticked(1501)))
        v.Job = choice_of(1465);
    if ((t.PROF = ticked(1467))) {
        const int c = choice_of(1470);
        // The menu counts from 1 and gives 0 when nothing is chosen, so c = 0 must not reach the
        // index c - 1; it becomes code 0 instead.
        v.Profile_Code = c >= 1 ? Irf_Profile_Codes[static_cast<std::size_t>(c - 1)] : 0;
        // Code 7 takes no shape values; v.Shape then keeps what a fresh Irf_Values holds. show_cw
        // skips the grid for the same code.
        if (v.Profile_Code != 7)
            cells(1461, v.Shape, "PROF", Shape_Heads);
    }
    if ((t.WAVE = ticked(1466)))
        cells(1469, v.Wave, "WAVE", Wave_Heads);
    if ((t.GEOM = ticked(1496))) {
        v.Geometry = choice_of(1499);
        if (has_value(0, v.Geometry))
            v.Geometry_Value = real_of_field(1500, "GEOM");
    }
    if ((t.THRG = ticked(1502)))
        cells(1503, v.Range, "THRG", Range_Heads);
    if ((t.CTHM = ticked(1494)))
        v.Cthm = real_of_field(1497, "CTHM");
    if ((t.RKK = ticked(1495)))
        v.Rkk = real_of_field(1498, "RKK");
    if ((t.ASYM = ticked(1468)))
        cells(1471, v.Asym, "ASYM", Asym_Heads);
    if ((t.UVW = ticked(1484))) {
        cells(1485, v.Uvw[0], "UVW", Uvw_Heads);
        // The second wavelength's row is written when anything is typed in it.
        v.Uvw_Rows = 1;
        bool typed = false;
        // The cells are read as text here because a failed or empty number would come back as 0
        // and could not be told from a typed 0.
        for (int c = 1; c <= 6; ++c) {
            std::string text;
            w::WGridGetCellString(1485, c, 2, text);
            typed = typed || !lkrn_text::trim(text).empty();
        }
        if (typed) {
            v.Uvw_Rows = 2;
            // Once one cell of the second row is filled, all six are read as numbers, and a
            // failure is named with the suffix to tell it from the first row.
            cells(1485, v.Uvw[1], "UVW", Uvw_Heads, 2, 6, " (Lambda2)");
        }
    }
}

// Reads the time-of-flight page in the same way as collect_cw. v.Ireso has to be set beforehand,
// as it decides how much of D2TOF is read.
void collect_tof(Irf_Values &v) {
    w::WDialogSelect(Irf_Page_Tof);
    auto &t = v.Ticked;
    if ((t.JOBT = ticked(1501)))
        v.Job = choice_of(1465);
    if ((t.TWOTH = ticked(1475)))
        v.Twoth = real_of_field(1481, "TWOTH");
    if ((t.TOFRG = ticked(1504)))
        cells(1505, v.Range, "TOFRG", Tof_Range_Heads);
    // IRESO 5 uses both columns, Dtt1_i and Dtt2_i; otherwise the first alone is read. show_tof
    // makes the same choice.
    if ((t.D2TOF = ticked(1472)))
        cells(1480, v.D2tof, "D2TOF", D2tof_Heads, 1, v.Ireso == 5 ? 2 : 1);
    if ((t.SIGMA = ticked(1476)))
        cells(1482, v.Sigma, "SIGMA", Sigma_Heads);
    if ((t.GAMMA = ticked(1477)))
        cells(1483, v.Gamma, "GAMMA", Gamma_Heads);
    if ((t.D2TOT = ticked(1474)))
        cells(1462, v.D2tot, "D2TOT", D2tot_Heads);
    if ((t.ALFBE = ticked(1478)))
        cells(1464, v.Alfbe, "ALFBE", Alfbe_Heads);
    if ((t.ALFBT = ticked(1479)))
        cells(1473, v.Alfbt, "ALFBT", Alfbt_Heads);
}

// Reads the points two to a row. Point 6, for instance, comes up with k = 5 and half = 1: row 3,
// columns 6 to 8, stored at index 5.
void collect_table(Irf_Values &v) {
    w::WDialogSelect(Irf_Page_Table);
    w::WDialogGetInteger(Irf_Points, v.Points);
    v.Points = std::clamp(v.Points, 0, Irf_Max_Points);
    for (int k = 1; k <= v.Points; k += 2) {
        const int row = (k + 1) / 2;
        // The second test stops an odd count at the left half: with 5 points, k = 5 and half = 1
        // would be point 6.
        for (int half = 0; half < 2 && k + half <= v.Points; ++half) {
            auto &q = v.Point[static_cast<std::size_t>(k - 1 + half)];
            // The read stands first in the condition, so each value is stored whether or not an
            // earlier one failed. Heading 0 is "N", hence the + 1 that names a failure like
            // "HG(2Th) of point 6".
            for (int c = 0; c < 3; ++c)
                if (!real_of_cell(Irf_Table, 2 + c + 4 * half, row,
                                  q[static_cast<std::size_t>(c)]) &&
                    !unread)
                    unread = std::string(Point_Heads[static_cast<std::size_t>(c) + 1]) +
                             " of point " + rt::int_text(k + half);
        }
    }
}

// Empties a page before new values are shown, so that nothing of the former file remains behind
// boxes that are now unticked.
void clear_page(int page) {
    w::WDialogSelect(page);
    for (const Keyword_Box &k : page == Irf_Page_Cw ? Cw_Boxes : Tof_Boxes) {
        w::WDialogPutCheckBox(k.box, 0);
        for (int c : k.controls)
            if (c == 1465 || c == 1470 || c == 1499)
                w::WDialogPutOption(c, 0); // a list keeps its entries
            else
                w::WDialogClearField(c);
    }
}

void box(int field, bool on) {
    w::WDialogPutCheckBox(field, on ? 1 : 0);
}

// Shows the values on the constant-wavelength page: clear, then fill what is ticked, and bring the
// enabled states into line last, since sync_page reads the boxes and choices just put in.
void show_cw(const Irf_Values &v) {
    clear_page(Irf_Page_Cw);
    const auto &t = v.Ticked;
    box(1501, t.JOBT);
    // Jobs 5 and 6 are time-of-flight ones; such a number leaves the list without a choice on this
    // page.
    if (t.JOBT && v.Job >= 1 && v.Job <= 4)
        w::WDialogPutOption(1465, v.Job);
    box(1467, t.PROF);
    if (t.PROF) {
        // The reverse of the lookup in collect_cw: the code's index plus 1 is the menu entry. A
        // code not in the table gives 0, that is, no choice.
        const auto it =
            std::find(Irf_Profile_Codes.begin(), Irf_Profile_Codes.end(), v.Profile_Code);
        const int option = it == Irf_Profile_Codes.end()
                               ? 0
                               : static_cast<int>(it - Irf_Profile_Codes.begin()) + 1;
        w::WDialogPutOption(1470, option);
        if (v.Profile_Code != 7)
            put_cells(1461, v.Shape, "(f10.4)");
    }
    box(1466, t.WAVE);
    if (t.WAVE)
        put_cells(1469, v.Wave, "(f10.6)");
    box(1496, t.GEOM);
    if (t.GEOM) {
        w::WDialogPutOption(1499, v.Geometry);
        put_real(1500, v.Geometry_Value);
    }
    box(1502, t.THRG);
    if (t.THRG)
        put_cells(1503, v.Range, "(f10.6)");
    box(1494, t.CTHM);
    if (t.CTHM)
        put_real(1497, v.Cthm);
    box(1495, t.RKK);
    if (t.RKK)
        put_real(1498, v.Rkk);
    box(1468, t.ASYM);
    if (t.ASYM)
        put_cells(1471, v.Asym, "(f10.4)");
    box(1484, t.UVW);
    // The row count drives this loop and is capped at the rows the grid has; r counts from 1, the
    // array from 0.
    for (int r = 1; r <= std::min(v.Uvw_Rows, Irf_Max_Rows); ++r)
        put_cells(1485, v.Uvw[static_cast<std::size_t>(r - 1)], "(f10.5)", r);
    sync_page(Irf_Page_Cw);
}

// Counterpart of show_cw for the time-of-flight page, with the same order of clearing, filling and
// syncing.
void show_tof(const Irf_Values &v) {
    clear_page(Irf_Page_Tof);
    const auto &t = v.Ticked;
    box(1501, t.JOBT);
    if (t.JOBT && v.Job >= 5)
        w::WDialogPutOption(1465, v.Job);
    box(1475, t.TWOTH);
    if (t.TWOTH)
        put_real(1481, v.Twoth);
    box(1504, t.TOFRG);
    if (t.TOFRG)
        put_cells(1505, v.Range, "(f12.4)");
    box(1472, t.D2TOF);
    if (t.D2TOF)
        put_cells(1480, v.D2tof, "(f12.5)", 1, v.Ireso == 5 ? 2 : 1);
    box(1476, t.SIGMA);
    if (t.SIGMA)
        put_cells(1482, v.Sigma, "(f12.5)");
    box(1477, t.GAMMA);
    if (t.GAMMA)
        put_cells(1483, v.Gamma, "(f12.5)");
    box(1474, t.D2TOT);
    if (t.D2TOT)
        put_cells(1462, v.D2tot, "(f12.5)");
    box(1478, t.ALFBE);
    if (t.ALFBE)
        put_cells(1464, v.Alfbe, "(f12.5)");
    box(1479, t.ALFBT);
    if (t.ALFBT)
        put_cells(1473, v.Alfbt, "(f12.5)");
    sync_page(Irf_Page_Tof);
}

// Writes the points two to a row, odd ones in columns 1 to 4 and even ones in columns 5 to 8. Rows
// left from a longer table are not cleared here; sync_table blanks them at the end.
void show_table(const Irf_Values &v) {
    w::WDialogSelect(Irf_Page_Table);
    // Has to be in the field before sync_table runs, because that reads the count back from the
    // field and not from v.
    w::WDialogPutInteger(Irf_Points, v.Points);
    for (int k = 1; k <= v.Points; k += 2) {
        const int row = (k + 1) / 2;
        w::WGridPutCellString(Irf_Table, 1, row, rt_int(k));
        const auto &p = v.Point[static_cast<std::size_t>(k - 1)];
        for (int c = 0; c < 3; ++c)
            w::WGridPutCellReal(Irf_Table, 2 + c, row, p[static_cast<std::size_t>(c)],
                                Irf_Format(p[static_cast<std::size_t>(c)], "(f10.4)"));
        // With an odd count the last row has no right half; index k would then lie one past the
        // last point.
        if (k < v.Points) {
            w::WGridPutCellString(Irf_Table, 5, row, rt_int(k + 1));
            const auto &q = v.Point[static_cast<std::size_t>(k)];
            for (int c = 0; c < 3; ++c)
                w::WGridPutCellReal(Irf_Table, 6 + c, row, q[static_cast<std::size_t>(c)],
                                    Irf_Format(q[static_cast<std::size_t>(c)], "(f10.4)"));
        }
    }
    sync_table();
}

// Gives the name without surrounding blanks, and empty when nothing was typed. It leaves the main
// dialog selected.
std::string name_field() {
    w::WDialogSelect(Irf_Dialog);
    std::string name;
    w::WDialogGetString(Irf_Name, name);
    return std::string(lkrn_text::trim(name));
}

// Only puts the chosen name in the name field; the file is read when Load is pressed.
void browse() {
    std::string name;
    w::WSelectFile("Name of Instrumental Resolution File|*.irf|", w::LoadDialog | 8192, name,
                   "Template Files for Kestrand");
    // Any exit other than 1 means no file was chosen, and the name field keeps its text.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    name = std::string(lkrn_text::trim(name));
    const std::size_t dot = name.rfind('.');
    const std::size_t sep = name.rfind('/');
    // The extension goes because Load and Save append ".irf" themselves. The dot has to come after
    // the last slash: "/data/abc.irf" becomes "/data/abc", while "/data/run.1/abc" keeps its full
    // path.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        name.resize(dot);
    w::WDialogSelect(Irf_Dialog);
    w::WDialogPutString(Irf_Name, name);
}

// Loads in two steps: the first record is read here to find the IRESO and set up the page for it,
// then Load_Irf_File reads the file by name.
void load_named() {
    const std::string name = name_field();
    if (name.empty()) {
        lkrn_gui_messages::Error_Message(No_Name);
        return;
    }
    const std::string file = name + ".irf";
    const int unit = rt::free_unit();
    std::string first;
    const rt::Open_Options old{rt::Status::Old, rt::Action::Read, rt::Position::Rewind};
    // The test for a negative unit comes first, so no open is tried when no unit is free. Both
    // failures give the same message.
    if (unit < 0 || rt::open_unit(unit, file, old) != 0) {
        lkrn_gui_messages::Error_Message("The required input file wasn't found: " + file);
        return;
    }
    const bool read = rt::read_record(unit, first) == 0;
    // Closed before the result is checked, so a failed read does not leave the unit open.
    rt::close_unit(unit);
    if (!read) {
        lkrn_gui_messages::Error_Message("Error reading IRF File! ");
        return;
    }
    const int ireso = Irf_Ireso_Of(first.substr(0, std::min<std::size_t>(first.size(), 150)));
    // With 0 the field and tabs stay as they are, and the 0 is passed on to Load_Irf_File.
    if (ireso != 0) {
        w::WDialogSelect(Irf_Dialog);
        w::WDialogPutInteger(Irf_Ireso, ireso);
        // Set together with the field, so that a field message following the load does not count
        // as a change by the user.
        last_ireso = ireso;
        show_pages(ireso);
    }
    Load_Irf_File(name, ireso);
}

} // namespace

// Describes the main dialog and its three pages and registers them; it has to run before the main
// dialog is loaded. The pages are dialogs of their own, tied to the tab field by their numbers.
void Register_Irf_Dialogs() {
    kit::Dialog_Resource d;
    d.number = Irf_Dialog;
    d.caption = "Visualize | Create | Modify Instrumental Resolution File";
    d.fields = {{0, Field_Kind::Label, "IRF File"},
                {Irf_Name, Field_Kind::String, ""},
                {Irf_Browse, Field_Kind::Push_Button, "Browse"},
                {Irf_Load, Field_Kind::Push_Button, "Load"},
                {Irf_Save, Field_Kind::Push_Button, "Save"},
                {Irf_Exit, Field_Kind::Push_Button, "Exit"},
                {0, Field_Kind::Label, "TITLE"},
                {Irf_Title, Field_Kind::String, ""},
                {0, Field_Kind::Label, "IRESO"},
                {Irf_Ireso, Field_Kind::Spin, ""},
                {Irf_Tabs, Field_Kind::Tab, ""}};
    d.companion.tabs = {{Irf_Tabs,
                         {Irf_Page_Cw, Irf_Page_Tof, Irf_Page_Table},
                         {"X-Ray / Neutron (CW)", "T.O.F.", "Gaussian - Lorentzian Table"}}};
    d.companion.ranges = {{Irf_Ireso, -1, 6}};
    d.companion.lengths = {{Irf_Name, 255}, {Irf_Title, 150}};

    kit::Dialog_Resource cw;
    cw.number = Irf_Page_Cw;
    cw.caption = "X-Ray / Neutron (CW)";
    cw.fields = {{1501, Field_Kind::Check_Box, "JOBT"}, {1465, Field_Kind::Combo, ""},
                 {1467, Field_Kind::Check_Box, "PROF"}, {1470, Field_Kind::Combo, ""},
                 {1461, Field_Kind::Grid, ""},          {1466, Field_Kind::Check_Box, "WAVE"},
                 {1469, Field_Kind::Grid, ""},          {1496, Field_Kind::Check_Box, "GEOM"},
                 {1499, Field_Kind::Combo, ""},         {1500, Field_Kind::Real, ""},
                 {1502, Field_Kind::Check_Box, "THRG"}, {1503, Field_Kind::Grid, ""},
                 {1494, Field_Kind::Check_Box, "CTHM"}, {1497, Field_Kind::Real, ""},
                 {1495, Field_Kind::Check_Box, "RKK"},  {1498, Field_Kind::Real, ""},
                 {1468, Field_Kind::Check_Box, "ASYM"}, {1471, Field_Kind::Grid, ""},
                 {1484, Field_Kind::Check_Box, "UVW"},  {1485, Field_Kind::Grid, ""}};
    cw.companion.menus = {{1465, Job_Texts}, {1470, Profile_Texts}, {1499, Geometry_Texts}};
    // Row counts here match the use of the grids: one row each, except UVW with a labelled row per
    // wavelength. The formats are the same ones show_cw passes as base.
    cw.companion.grids = {grid(1461, Shape_Heads), grid(1469, Wave_Heads, 1, {}, "(f10.6)"),
                          grid(1503, Range_Heads, 1, {}, "(f10.6)"), grid(1471, Asym_Heads),
                          grid(1485, Uvw_Heads, 2, {"Lambda1", "Lambda2"}, "(f10.5)")};
    cw.companion.formats = {{1500, "(f10.4)"}, {1497, "(f10.4)"}, {1498, "(f10.4)"}};

    kit::Dialog_Resource tof;
    tof.number = Irf_Page_Tof;
    tof.caption = "T.O.F.";
    tof.fields = {{1501, Field_Kind::Check_Box, "JOBT"},  {1465, Field_Kind::Combo, ""},
                  {1475, Field_Kind::Check_Box, "TWOTH"}, {1481, Field_Kind::Real, ""},
                  {1504, Field_Kind::Check_Box, "TOFRG"}, {1505, Field_Kind::Grid, ""},
                  {1472, Field_Kind::Check_Box, "D2TOF"}, {1480, Field_Kind::Grid, ""},
                  {1476, Field_Kind::Check_Box, "SIGMA"}, {1482, Field_Kind::Grid, ""},
                  {1477, Field_Kind::Check_Box, "GAMMA"}, {1483, Field_Kind::Grid, ""},
                  {1474, Field_Kind::Check_Box, "D2TOT"}, {1462, Field_Kind::Grid, ""},
                  {1478, Field_Kind::Check_Box, "ALFBE"}, {1464, Field_Kind::Grid, ""},
                  {1479, Field_Kind::Check_Box, "ALFBT"}, {1473, Field_Kind::Grid, ""}};
    tof.companion.menus = {{1465, Job_Texts}};
    tof.companion.grids = {
        grid(1505, Tof_Range_Heads, 1, {}, "(f12.4)"), grid(1480, D2tof_Heads, 1, {}, "(f12.5)"),
        grid(1482, Sigma_Heads, 1, {}, "(f12.5)"),     grid(1483, Gamma_Heads, 1, {}, "(f12.5)"),
        grid(1462, D2tot_Heads, 1, {}, "(f12.5)"),     grid(1464, Alfbe_Heads, 1, {}, "(f12.5)"),
        grid(1473, Alfbt_Heads, 1, {}, "(f12.5)")};
    tof.companion.formats = {{1481, "(f10.4)"}};

    kit::Dialog_Resource table;
    table.number = Irf_Page_Table;
    table.caption = "Gaussian - Lorentzian Table";
    table.fields = {{0, Field_Kind::Label, "N. of Points:"},
                    {Irf_Points, Field_Kind::Spin, ""},
                    {Irf_Table, Field_Kind::Grid, ""}};
    kit::Grid_Resource g;
    g.field = Irf_Table;
    g.max_rows = Table_Rows;
    // Both halves get the same four columns, which gives the layout the table functions count on:
    // numbers in columns 1 and 5, values in 2 to 4 and 6 to 8.
    for (int half = 0; half < 2; ++half) {
        g.columns.push_back({Field_Kind::String, 4, "N", ""});
        g.columns.push_back({Field_Kind::Real, 10, "2Theta", "(f10.4)"});
        g.columns.push_back({Field_Kind::Real, 10, "HG(2Th)", "(f10.4)"});
        g.columns.push_back({Field_Kind::Real, 10, "HL(2Th)", "(f10.4)"});
    }
    table.companion.grids = {g};
    table.companion.ranges = {{Irf_Points, 0, Irf_Max_Points}};

    kit::register_dialog(cw);
    kit::register_dialog(tof);
    kit::register_dialog(table);
    kit::register_dialog(d);
}

// Fills v from the dialog and returns true if it can be written. On false the user has been told
// why, and v may be partly filled and should not be used.
bool Collect_Irf_Values(Irf_Values &v) {
    v = Irf_Values{};
    w::WDialogSelect(Irf_Dialog);
    w::WDialogGetString(Irf_Title, v.Title);
    v.Title = v.Title.substr(0, std::min<std::size_t>(v.Title.size(), 150));
    w::WDialogGetInteger(Irf_Ireso, v.Ireso);
    // A caption left from an earlier refused save would otherwise refuse this one too.
    unread.reset();
    switch (page_of(v.Ireso)) {
    case Irf_Page_Cw:
        collect_cw(v);
        break;
    case Irf_Page_Tof:
        collect_tof(v);
        break;
    case Irf_Page_Table:
        collect_table(v);
        break;
    default:
        break;
    }
    w::WDialogSelect(Irf_Dialog);
    // Unreadable fields are reported before the check of the job against the IRESO, so the user
    // gets one message at a time.
    if (unread) {
        Refuse_Unread_Field(Irf_Dialog, *unread);
        return false;
    }
    if (!Irf_Job_Fits(v)) {
        lkrn_gui_messages::Error_Message(Misfit);
        return false;
    }
    return true;
}

// Shows v on the page of its IRESO. The tabs and last_ireso are not touched; load_named sets them
// before it gets here.
void Show_Irf_Values(const Irf_Values &v) {
    w::WDialogSelect(Irf_Dialog);
    w::WDialogClearField(Irf_Title);
    w::WDialogPutString(Irf_Title, v.Title);
    w::WDialogPutInteger(Irf_Ireso, v.Ireso);
    switch (page_of(v.Ireso)) {
    case Irf_Page_Cw:
        show_cw(v);
        break;
    case Irf_Page_Tof:
        show_tof(v);
        break;
    case Irf_Page_Table:
        show_table(v);
        break;
    default:
        break;
    }
    w::WDialogSelect(Irf_Dialog);
}

// `name` comes without the extension. If the values cannot be collected nothing is written, and
// Collect_Irf_Values has already given the message.
void Save_Irf_File(const std::string &name) {
    Irf_Values v;
    if (!Collect_Irf_Values(v))
        return;
    const std::string file = name + ".irf";
    const int err = rt::replace_file_text(file, Irf_File_Text(v));
    if (err != 0)
        lkrn_gui_messages::Error_Message("The file " + file +
                                         " could not be written: " + rt::file_error_message(err));
}

void Load_Irf_File(const std::string &name, int ireso) {
    Irf_Values v;
    const Irf_Read r = Read_Irf_File(name + ".irf", ireso, v);
    if (!r.ok) {
        lkrn_gui_messages::Error_Message(r.error);
        return;
    }
    std::string dropped;
    // Joins the notes, one to a line, into a single message; the values that could be read are
    // still shown afterwards.
    for (const std::string &d : r.dropped)
        dropped += (dropped.empty() ? "" : "\n") + d;
    if (!dropped.empty())
        lkrn_gui_messages::Error_Message(dropped);
    Show_Irf_Values(v);
}

// Loads the dialog with IRESO 1 and the constant-wavelength page in front. No box is ticked yet,
// so the controls behind the boxes start disabled, as sync_page would leave them.
void Open_Irf_Dialog() {
    Register_Irf_Dialogs();
    w::WDialogLoad(Irf_Dialog);
    w::WDialogPutInteger(Irf_Ireso, 1);
    last_ireso = 1;
    show_pages(1);
    w::WDialogSelect(Irf_Page_Cw);
    for (int g : {1461, 1469, 1503, 1471})
        w::WGridRows(g, 1);
    w::WGridRows(1485, Irf_Max_Rows);
    for (int c : {1465, 1470, 1461, 1469, 1499, 1500, 1503, 1497, 1498, 1471, 1485})
        set_state(c, false);
    w::WDialogSelect(Irf_Page_Tof);
    for (int g : {1505, 1480, 1482, 1483, 1462, 1464, 1473})
        w::WGridRows(g, 1);
    for (const Keyword_Box &k : Tof_Boxes)
        for (int c : k.controls)
            set_state(c, false);
    w::WDialogSelect(Irf_Page_Table);
    w::WGridRows(Irf_Table, Table_Rows);
    // Closes the table's cells according to the count in the field; it also selects the main
    // dialog again.
    sync_table();
    w::WDialogSelect(Irf_Dialog);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field messages are switched on last, after the starting values are in; Exit switches them
    // off again.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Handles one message and returns false only after Exit has unloaded the dialog. In the other
// cases it leaves the main dialog selected for the next message.
bool Irf_Dialog_Message(int itype, const w::Win_Message &m) {
    if (itype == w::PushButton && m.win == Irf_Dialog) {
        switch (m.value1) {
        case Irf_Browse:
            browse();
            break;
        case Irf_Save: {
            const std::string name = name_field();
            if (name.empty())
                lkrn_gui_messages::Error_Message(No_Name);
            else
                Save_Irf_File(name);
            break;
        }
        case Irf_Load:
            load_named();
            break;
        case Irf_Exit:
            w::WMessageEnable(w::FieldChanged, 0);
            w::WDialogUnload(Irf_Dialog);
            return false;
        default:
            break;
        }
    } else if (itype == w::FieldChanged && m.win == Irf_Dialog) {
        // A field message names two fields and either may be the one edited, so both are checked.
        // If they are the same, the second becomes 0, so that one change is not handled twice.
        for (int id : {m.value1, m.value1 == m.value2 ? 0 : m.value2})
            if (id == Irf_Ireso)
                ireso_changed();
            else if (id == Irf_Points)
                sync_table();
        // Both pages are synced whichever field changed, so a new tick or choice takes effect
        // without tracing it to its page.
        sync_page(Irf_Page_Cw);
        sync_page(Irf_Page_Tof);
    }
    w::WDialogSelect(Irf_Dialog);
    return true;
}

void Irf_Editor_Dialog() {
    Open_Irf_Dialog();
    Run_Dialog_Messages(Irf_Dialog_Message);
}

} // namespace lkrn_vosil
