/*
 * Builds the output dialog with its nested tab pages, fills it from the engine tables and writes
 * the choices back on "OK". The page handlers share one mode letter: 'F' fills the grids from the
 * tables, 'S' stores them, 'M' reacts to a changed cell. Grid calls act on the dialog last
 * selected, so a page is selected before its cells are touched and the main dialog is selected
 * again afterwards. Several pages share a table value (Ls2, Ipr, Rpa, Plot_Range), which makes the
 * order of the stores in store_all matter.
 */
#include "editor/shell/output_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/output.h"
#include "editor/shell/output_pages.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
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
using namespace output_detail;

// The least number of rows a range grid shows; with fewer patterns the spare rows are blanked and
// locked by fill_ranges.
constexpr int Grid_Pattern_Rows = 4;
// One format serves the column definition, the cells put and the comparison in read_range; they
// must agree, or an untouched cell could look edited.
constexpr const char *Range_Format = "(f10.3)";
// Replaces the label of the first HKL row when a pattern with Hkl of 1 or -1 has a Job beyond 1 in
// magnitude.
constexpr const char *Hkl_Calc_Row = "h,k,l,mult,I_calc,2TH,d_hkl";

// The order is the code: row r stands for an Hkl of magnitude r (see hkl_row), so a row moved here
// changes what is stored.
const std::vector<std::string> Hkl_Rows{"Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)",
                                        "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
                                        "h,k,l,mult,F_real,F_imag,2Theta,Intensity",
                                        "h,k,l,F**2,Sigma(F**2)",
                                        "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"};

kit::Dialog_Resource page(int number, const char *caption,
                          std::vector<kit::Field_Resource> fields) {
    kit::Dialog_Resource d;
    d.number = number;
    d.caption = caption;
    d.fields = std::move(fields);
    return d;
}

// A page holding one grid of check boxes, with the options down the rows and the patterns across
// the columns.
kit::Dialog_Resource grid_page(int number, const char *caption, int grid,
                               std::vector<std::string> rows, int columns = Max_Grid_Patterns) {
    kit::Dialog_Resource d = page(number, caption, {{grid, Field_Kind::Grid, ""}});
    d.companion.grids = {check_grid(grid, columns, std::move(rows))};
    return d;
}

// Turned round against grid_page: here the patterns are the rows, and the columns are the tick,
// TH_min and TH_max. Cell calls on these grids therefore take (1, p) where the others take (p,
// row).
kit::Dialog_Resource range_page(int number, const char *caption, int grid) {
    kit::Dialog_Resource d = page(number, caption, {{grid, Field_Kind::Grid, ""}});
    kit::Grid_Resource g;
    g.field = grid;
    g.max_rows = Max_Grid_Patterns;
    g.columns = {{Field_Kind::Check_Box, 3, "", ""},
                 {Field_Kind::Real, 10, "TH_min", Range_Format},
                 {Field_Kind::Real, 10, "TH_max", Range_Format}};
    g.label_width = 10;
    for (int p = 1; p <= Max_Grid_Patterns; ++p)
        g.row_labels.push_back("Pattern " + lkrn_runtime::int_text(p));
    d.companion.grids = {g};
    return d;
}

// The pages and captions are parallel lists: the n-th caption belongs to the n-th page number.
kit::Dialog_Resource tab_page(int number, const char *caption, int tabs, std::vector<int> pages,
                              std::vector<std::string> captions) {
    kit::Dialog_Resource d = page(number, caption, {{tabs, Field_Kind::Tab, ""}});
    d.companion.tabs = {{tabs, std::move(pages), std::move(captions)}};
    return d;
}

// Pattern p's range cells enabled or locked.
void range_state(int grid, int p, bool on) {
    // Columns 2 and 3 are the two limits; the tick in column 1 keeps its state, so that a locked
    // range can be ticked again.
    for (int c = 2; c <= 3; ++c)
        w::WGridStateCell(grid, c, p, on ? w::Enabled : w::ReadOnly);
}

// Needs the grid's page selected by the caller. ticked_for decides per pattern whether the range
// is in use, as the two range pages keep that in different variables.
void fill_ranges(int grid, bool (*ticked_for)(int)) {
    const int n = patterns();
    w::WGridRows(grid, std::max(n, Grid_Pattern_Rows));
    // With two patterns, rows 1 and 2 are filled and rows 3 and 4 lose their label and are locked
    // in all three columns.
    for (int p = 1; p <= std::max(n, Grid_Pattern_Rows); ++p) {
        if (p > n) {
            w::WGridLabelRow(grid, p, "");
            for (int c = 1; c <= 3; ++c)
                w::WGridStateCell(grid, c, p, w::ReadOnly);
            continue;
        }
        const bool on = ticked_for(p);
        w::WGridPutCellCheckBox(grid, 1, p, on ? 1 : 0);
        // The limits are put only for a ticked pattern; an unticked one gets no numbers, only
        // locked cells.
        if (on) {
            w::WGridPutCellReal(grid, 2, p, t::Plot_Range(p)[0], Range_Format);
            w::WGridPutCellReal(grid, 3, p, t::Plot_Range(p)[1], Range_Format);
        }
        range_state(grid, p, on);
    }
}

// Takes pattern p's limits from the selected page into Plot_Range, both or neither: if one cell
// does not read, the stored pair stays as it was.
void read_range(int grid, int p) {
    float a = 0, b = 0;
    // Called for its side effect: reading the error code clears it, so the test below sees only
    // errors of the two cell reads.
    w::WInfoError();
    w::WGridGetCellReal(grid, 2, p, a);
    w::WGridGetCellReal(grid, 3, p, b);
    // The cells show three decimals of what the file may hold to more.
    const auto held = t::Plot_Range(p);
    if (w::WInfoError() == 0)
        t::Plot_Range(p) = {Unedited_Value(a, held[0], Range_Format),
                            Unedited_Value(b, held[1], Range_Format)};
}

// The caption and pattern of the first range ticked for storing whose cells do not both read,
// as the message; none when every such range reads.
std::optional<std::string> unread_range() {
    // Run before anything is stored, because read_range passes over an unreadable cell without a
    // message. It leaves one of the range pages selected, so the caller has to select the main
    // dialog again.
    const int n = patterns();
    const struct {
        int page, grid;
        const char *caption;
    } pages[] = {{Out_Page_Sav, Grid_Sav, "List Reflections File (SAV)"},
                 {Out_Page_Plot, Grid_Plot, "Refinement Plot on Screen"}};
    for (const auto &g : pages) {
        w::WDialogSelect(g.page);
        for (int p = 1; p <= n; ++p) {
            // An unticked range is not stored, so its cells may hold anything.
            if (!cell_ticked(g.grid, 1, p))
                continue;
            float a = 0, b = 0;
            // Clears an error left by an earlier call, which would otherwise be blamed on this
            // pattern.
            w::WInfoError();
            w::WGridGetCellReal(g.grid, 2, p, a);
            w::WGridGetCellReal(g.grid, 3, p, b);
            if (w::WInfoError() != 0)
                return std::string(g.caption) + ", pattern " + lkrn_runtime::int_text(p) +
                       ": a range of two numbers is needed";
        }
    }
    return std::nullopt;
}

// Acts on a field of the dialog selected at the time.
void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

bool any_atoms() {
    // Nph is bounded by the size of the phase table, so a larger count cannot index past it.
    for (int j = 1; j <= std::min(t::Nph, t::Max_Phases); ++j)
        if (t::Phase_Header(j).Nat > 0)
            return true;
    return false;
}

// The SAV page stores its choice as Rpa = 2, while a magnitude of 1 locks the page on opening; one
// variable cannot hold both. The tab is therefore locked while the RPA or CIF box is ticked and
// freed when neither is.
void sav_tab_follows_checks() {
    w::WDialogSelect(Output_Info_Dialog);
    int rpa = 0, cif = 0;
    w::WDialogGetCheckBox(Out_Rpa, rpa);
    w::WDialogGetCheckBox(Out_Cif, cif);
    // The tab field 1552 sits on the patterns page, not on the main dialog, so that page must be
    // selected for the call.
    w::WDialogSelect(Out_Pattern_Page);
    w::WDialogTabState(1552, Out_Page_Sav, rpa || cif ? w::Disabled : w::Enabled);
    w::WDialogSelect(Output_Info_Dialog);
}

// The general page must be stored before the pattern page: it writes 0 or 1 to Ls2 and Ipr, and
// the pattern page then overrides them with 4 for a screen plot or with 2 or 3 for a SUB file. In
// the other order those choices would be lost.
void store_all() {
    // Cleared first because the pattern page only ever sets Rpa to 2 and leaves it alone when no
    // SAV row is ticked.
    t::Rpa = 0;
    Output_General_Page('S');
    Output_Pattern_Page('S');
    Output_Phase_Page('S');
    // The page handlers leave their own pages selected; the boxes read below belong to the main
    // dialog.
    w::WDialogSelect(Output_Info_Dialog);
    Output_Options o;
    w::WDialogGetMenu(Out_Pcr_Update, o.pcr);
    int classical = 0, rpa = 0, cif = 0, sym = 0;
    w::WDialogGetCheckBox(Out_Classical, classical);
    w::WDialogGetCheckBox(Out_Rpa, rpa);
    w::WDialogGetCheckBox(Out_Cif, cif);
    w::WDialogGetCheckBox(Out_Sym, sym);
    o.classical = classical != 0;
    o.rpa = rpa != 0;
    o.cif = cif != 0;
    o.sym = sym != 0;
    Store_Output_Options(o);
}

void close_dialog() {
    // Undoes the enabling done at the end of Open_Output_Dialog, before the fields go away.
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Output_Info_Dialog);
}

} // namespace

namespace output_detail {

// The grids have Max_Grid_Patterns columns, so patterns beyond that have no cell and are neither
// shown nor stored here. A negative count gives 0 and the loops over patterns do nothing.
int patterns() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, Max_Grid_Patterns);
}

// The columns are headed 1, 2, 3 and so on for the patterns; the label column is as wide as the
// longest row text, counted in characters.
kit::Grid_Resource check_grid(int field, int columns, std::vector<std::string> rows) {
    kit::Grid_Resource g;
    g.field = field;
    g.max_rows = static_cast<int>(rows.size());
    for (int c = 1; c <= columns; ++c)
        g.columns.push_back({Field_Kind::Check_Box, 3, lkrn_runtime::int_text(c), ""});
    g.label_width = 0;
    for (const std::string &r : rows)
        g.label_width = std::max(g.label_width, static_cast<int>(r.size()));
    // Moved last, since the row count and the label width above are taken from the same vector.
    g.row_labels = std::move(rows);
    return g;
}

// The box of a grid on the selected page; the order is column, then row.
bool cell_ticked(int grid, int column, int row) {
    int s = 0;
    w::WGridGetCellCheckBox(grid, column, row, s);
    return s != 0;
}

void tick(int grid, int column, int row, bool on) {
    w::WGridPutCellCheckBox(grid, column, row, on ? 1 : 0);
}

// The columns of absent patterns stay in the grid, headed "-" and read only: with two patterns,
// columns 3 onward are locked.
void lock_columns_after(int grid, int used, int columns) {
    for (int c = used + 1; c <= columns; ++c) {
        w::WGridLabelColumn(grid, c, "-");
        w::WGridState(grid, c, w::ReadOnly);
    }
}

// The rows of the FOU, HKL and PRF pages that show the model's values, 0 for none.
int fou_row(int p) {
    // Fou codes 1 to 4 are the row numbers themselves; a 5 or a negative code gives 0 and leaves
    // the column without a tick.
    return t::Fou(p) >= 1 && t::Fou(p) <= 4 ? t::Fou(p) : 0;
}
// The sign is dropped for display: an Hkl of -3 ticks row 3, and a 7 ticks none. The store
// compares with this same row, which is how the sign survives an unedited page.
int hkl_row(int p) {
    return std::abs(t::Hkl(p)) <= 5 ? std::abs(t::Hkl(p)) : 0;
}
// A Prf of -3 shares row 1 with a Prf of 1, so the row alone does not tell the two apart.
int prf_row(int p) {
    return t::Prf(p) == -3 ? 1 : t::Prf(p) >= 1 && t::Prf(p) <= 5 ? t::Prf(p) : 0;
}

// The single ticked row of a column, or 0 when none is ticked or more than one is; an ambiguous
// column thus counts as no choice.
int ticked_row(int grid, int column, int rows) {
    int found = 0;
    for (int r = 1; r <= rows; ++r)
        if (cell_ticked(grid, column, r)) {
            if (found != 0)
                return 0;
            found = r;
        }
    return found;
}

// Leaves the page selected, which callers rely on for the grid calls that follow.
void show_rows(int page, int grid, int rows) {
    w::WDialogSelect(page);
    w::WGridRows(grid, rows);
}

// Makes a column of check boxes work as a choice of one: the row just ticked clears the others.
// Unticking a row returns early, so a column may also end with no choice at all.
void only_this_row(int grid, int column, int row, int rows) {
    if (row < 1 || !cell_ticked(grid, column, row))
        return;
    for (int r = 1; r <= rows; ++r)
        if (r != row)
            tick(grid, column, r, false);
}

} // namespace output_detail

// The button numbers 1 and 2 given here are the values Output_Message switches on, and the tab
// fields 1551 and 1552 are also addressed by number elsewhere.
void Register_Output_Dialogs() {
    kit::Dialog_Resource d =
        page(Output_Info_Dialog, "Output Information",
             {{0, Field_Kind::Label, "PCR Update:"},
              {Out_Pcr_Update, Field_Kind::Combo, ""},
              {Out_Classical, Field_Kind::Check_Box,
               "Classical Output Format for a Single Pattern in PCR File"},
              {Out_Rpa, Field_Kind::Check_Box, "Summary of refined parameters (RPA)"},
              {Out_Cif, Field_Kind::Check_Box, "Crystallographic Information File (CIF)"},
              {Out_Sym, Field_Kind::Check_Box, "List of Symmetry operators on file (SYM)"},
              {Out_Tabs, Field_Kind::Tab, ""},
              {1, Field_Kind::Push_Button, "OK"},
              {2, Field_Kind::Push_Button, "Cancel"}});
    d.companion.menus = {{Out_Pcr_Update, {"Overwrite PCR File", "Create CODFIL.NEW"}}};
    d.companion.tabs = {{Out_Tabs,
                         {Out_General_Page, Out_Pattern_Page, Out_Phase_Page},
                         {"General Output Information", "Patterns Output Information",
                          "Phases Output Information"}}};
    kit::Dialog_Resource out =
        page(Out_Page_Out, "Output Information File (OUT)",
             {{Out_Sho, Field_Kind::Check_Box, "Only Information from the last cycle is printed"},
              {0, Field_Kind::Label, "Correlation Matrix Ouput:"},
              {Out_Mat, Field_Kind::Combo, ""},
              {Grid_Out, Field_Kind::Grid, ""}});
    // The menu order follows Mat, with options counted from 1: Mat 0 is option 1, "None", and Mat
    // 2 is option 3.
    out.companion.menus = {
        {Out_Mat, {"None", "Correlation Matrix", "Diagonal L.S. Matrix (every cycle)"}}};
    // Rows 1 to 6 are stored by number in Output_General_Page: Ls1, Ls2, Ls3, Ipr, then two rows
    // that share Ioc. A change of order here needs the same change there.
    out.companion.grids = {check_grid(Grid_Out, Max_Grid_Patterns,
                                      {"Reflection list is written before starting cycle",
                                       "Corrected profile intensities are written",
                                       "Merged reflections list is written",
                                       "Cal. and Obs. profile intensities are written",
                                       "Cal. and Obs. integrated intensities are written",
                                       "List reflec. from second wavelength is written"})};
    const std::vector<kit::Dialog_Resource> pages{
        out,
        grid_page(Out_Page_Sim, "Simulated Diffraction File (SIM)", Grid_Sim,
                  {"Simulation diffraction pattern File"}),
        grid_page(Out_Page_Sum, "Summary Parameters File (SUM)", Grid_Sum,
                  {"Analysis of the goodness of the refinement"}),
        tab_page(Out_General_Page, "General Output Information", 1551,
                 {Out_Page_Out, Out_Page_Sim, Out_Page_Sum},
                 {"Output Information File (OUT)", "Simulated Diffraction File (SIM)",
                  "Summary Parameters File (SUM)"}),
        grid_page(Out_Page_Bac, "Background File (BAC)", Grid_Bac,
                  {"Background File", "Difference pattern File"}),
        grid_page(Out_Page_Fou, "Structure Factors File (FOU)", Grid_Fou,
                  {"CAMBRIDGE", "SHELX (hkl, ins)", "FOURIER (fou, inp)", "DENSCOPE (fou,inp)"}),
        grid_page(Out_Page_Hkl, "Reflections File (HKL)", Grid_Hkl, Hkl_Rows),
        grid_page(
            Out_Page_Prf, "Refinement Profile File (PRF)", Grid_Prf,
            {"CURVISTA", "CURVISTA+IGOR", "CURVISTA+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"}),
        grid_page(
            Out_Page_Sub, "Calculated Profile File (SUB)", Grid_Sub,
            {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}),
        range_page(Out_Page_Sav, "List Reflections File (SAV)", Grid_Sav),
        range_page(Out_Page_Plot, "Refinement Plot on Screen", Grid_Plot),
        tab_page(Out_Pattern_Page, "Patterns Output Information", 1552,
                 {Out_Page_Bac, Out_Page_Fou, Out_Page_Hkl, Out_Page_Prf, Out_Page_Sub,
                  Out_Page_Sav, Out_Page_Plot},
                 {"Background File (BAC)", "Structure Factors File (FOU)", "Reflections File (HKL)",
                  "Refinement Profile File (PRF)", "Calculated Profile File (SUB)",
                  "List Reflections File (SAV)", "Refinement Plot on Screen"})};
    // The pages are registered before the main dialog, whose tabs name them by number.
    for (const auto &p : pages)
        kit::register_dialog(p);
    Register_Phase_Output_Pages();
    kit::register_dialog(d);
}

// The unnamed parameter is the column, which this page does not need: the rule between rows 5 and
// 6 is applied to all patterns, and columns that already keep it do not change.
void Output_General_Page(char mode, int grid, int, int row) {
    const int n = patterns();
    mode = lkrn_text::upper(mode);
    if (mode == 'F') {
        show_rows(Out_Page_Out, Grid_Out, 6);
        show_rows(Out_Page_Sim, Grid_Sim, 1);
        show_rows(Out_Page_Sum, Grid_Sum, 1);
        w::WDialogSelect(Out_Page_Out);
        w::WDialogPutCheckBox(Out_Sho, t::Sho != 0 ? 1 : 0);
        // Options count from 1 and the value is held to the three there are, so a Mat of 5 shows
        // as option 3.
        w::WDialogPutOption(Out_Mat, std::clamp(t::Mat, 0, 2) + 1);
        lock_columns_after(Grid_Out, n, Max_Grid_Patterns);
        for (int p = 1; p <= n; ++p) {
            // Ls2 and Ipr tick their rows only at 1; their other values belong to the plot and SUB
            // pages. Ioc fills two rows: 1 ticks row 5, and 2 ticks rows 5 and 6.
            const std::array<bool, 6> rows{t::Ls1(p) == 1,
                                           t::Ls2(p) == 1,
                                           t::Ls3(p) == 1,
                                           t::Ipr(p) == 1,
                                           t::Ioc(p) == 1 || t::Ioc(p) == 2,
                                           t::Ioc(p) == 2};
            for (int r = 1; r <= 6; ++r)
                tick(Grid_Out, p, r, rows[static_cast<std::size_t>(r - 1)]);
        }
        w::WDialogSelect(Out_Page_Sim);
        lock_columns_after(Grid_Sim, n, Max_Grid_Patterns);
        for (int p = 1; p <= n; ++p) {
            // A pattern whose Job is below 2 in magnitude has no simulation box: its cell is
            // emptied and locked, and the store passes over it by the same test.
            if (std::abs(t::Job(p)) < 2) {
                w::WGridPutCellString(Grid_Sim, p, 1, "");
                w::WGridState(Grid_Sim, p, w::ReadOnly);
            } else {
                // Dum is one value for the whole run, so the patterns that have a box all show the
                // same tick.
                tick(Grid_Sim, p, 1, t::Dum == 1);
            }
        }
        w::WDialogSelect(Out_Page_Sum);
        lock_columns_after(Grid_Sum, n, Max_Grid_Patterns);
        for (int p = 1; p <= n; ++p)
            tick(Grid_Sum, p, 1, t::Ana(p) != 0);
    } else if (mode == 'S') {
        w::WDialogSelect(Out_Page_Out);
        int sho = 0, mat = 1;
        w::WDialogGetCheckBox(Out_Sho, sho);
        w::WDialogGetMenu(Out_Mat, mat);
        t::Sho = sho;
        // A menu with nothing chosen (0) is taken as the first option, so Mat does not become -1.
        t::Mat = std::max(mat, 1) - 1;
        for (int p = 1; p <= n; ++p) {
            t::Ls1(p) = cell_ticked(Grid_Out, p, 1);
            t::Ls2(p) = cell_ticked(Grid_Out, p, 2);
            t::Ls3(p) = cell_ticked(Grid_Out, p, 3);
            t::Ipr(p) = cell_ticked(Grid_Out, p, 4);
            // Row 6 is asked first because it includes row 5: with both ticked the value must be
            // 2, not 1.
            t::Ioc(p) = cell_ticked(Grid_Out, p, 6) ? 2 : cell_ticked(Grid_Out, p, 5) ? 1 : 0;
        }
        w::WDialogSelect(Out_Page_Sim);
        for (int p = 1; p <= n; ++p)
            if (std::abs(t::Job(p)) >= 2 && cell_ticked(Grid_Sim, p, 1))
                t::Dum = 1;
        w::WDialogSelect(Out_Page_Sum);
        for (int p = 1; p <= n; ++p)
            t::Ana(p) = cell_ticked(Grid_Sum, p, 1);
    } else if (mode == 'M' && grid == Grid_Out) {
        w::WDialogSelect(Out_Page_Out);
        for (int p = 1; p <= n; ++p) {
            // Keeps row 6 from standing without row 5, as Ioc has no value for that: ticking 6
            // ticks 5, and unticking 5 unticks 6.
            if (row == 6 && cell_ticked(Grid_Out, p, 6))
                tick(Grid_Out, p, 5, true);
            if (row == 5 && !cell_ticked(Grid_Out, p, 5))
                tick(Grid_Out, p, 6, false);
        }
    }
}

// Handles the five grids where a pattern picks at most one row, and the two range grids, whose
// rows are the patterns. For a range grid the row argument is thus a pattern number.
void Output_Pattern_Page(char mode, int grid, int column, int row) {
    const int n = patterns();
    mode = lkrn_text::upper(mode);
    struct One_Of {
        int page, grid, rows;
    };
    // The row counts must match the labels registered for these grids; both the filling and the
    // one-choice rule depend on them.
    static const std::array<One_Of, 5> one_of{{{Out_Page_Bac, Grid_Bac, 2},
                                               {Out_Page_Fou, Grid_Fou, 4},
                                               {Out_Page_Hkl, Grid_Hkl, 5},
                                               {Out_Page_Prf, Grid_Prf, 5},
                                               {Out_Page_Sub, Grid_Sub, 2}}};
    if (mode == 'F') {
        for (const One_Of &o : one_of) {
            show_rows(o.page, o.grid, o.rows);
            lock_columns_after(o.grid, n, Max_Grid_Patterns);
        }
        for (int p = 1; p <= n; ++p) {
            w::WDialogSelect(Out_Page_Bac);
            // The rows stand for Ppl 2 and 3; any other value leaves both unticked.
            tick(Grid_Bac, p, 1, t::Ppl(p) == 2);
            tick(Grid_Bac, p, 2, t::Ppl(p) == 3);
            w::WDialogSelect(Out_Page_Fou);
            for (int r = 1; r <= 4; ++r)
                tick(Grid_Fou, p, r, fou_row(p) == r);
            w::WDialogSelect(Out_Page_Hkl);
            for (int r = 1; r <= 5; ++r)
                tick(Grid_Hkl, p, r, hkl_row(p) == r);
            // The grid has one set of row labels for all patterns, so a single pattern that meets
            // this changes the label for the whole grid.
            if (std::abs(t::Hkl(p)) == 1 && std::abs(t::Job(p)) > 1)
                w::WGridLabelRow(Grid_Hkl, 1, Hkl_Calc_Row);
            w::WDialogSelect(Out_Page_Prf);
            for (int r = 1; r <= 5; ++r)
                tick(Grid_Prf, p, r, prf_row(p) == r);
            w::WDialogSelect(Out_Page_Sub);
            // The SUB rows are Ipr 2 and 3; an Ipr of 1 is the fourth row of the OUT page instead.
            tick(Grid_Sub, p, 1, t::Ipr(p) == 2);
            tick(Grid_Sub, p, 2, t::Ipr(p) == 3);
        }
        w::WDialogSelect(Out_Page_Sav);
        // Rpa is not kept per pattern, so the SAV rows are ticked all together or not at all,
        // whereas the plot below has a mark for each pattern in Ls2.
        fill_ranges(Grid_Sav, [](int) { return t::Rpa == 2; });
        w::WDialogSelect(Out_Page_Plot);
        fill_ranges(Grid_Plot, [](int p) { return std::abs(t::Ls2(p)) == 4; });
    } else if (mode == 'S') {
        for (int p = 1; p <= n; ++p) {
            w::WDialogSelect(Out_Page_Bac);
            const int bac = ticked_row(Grid_Bac, p, 2);
            // Row 1 stores 2 and row 2 stores 3, the reverse of the filling; no row stores 0.
            t::Ppl(p) = bac == 0 ? 0 : bac + 1;
            // A value the page shows by another row or by none (Fou 5, a negative Hkl, Prf -3)
            // stays as long as the rows do as they were filled.
            w::WDialogSelect(Out_Page_Fou);
            if (const int r = ticked_row(Grid_Fou, p, 4); r != fou_row(p))
                t::Fou(p) = r;
            w::WDialogSelect(Out_Page_Hkl);
            // For example, an Hkl of -3 was shown as row 3: if row 3 is still ticked, nothing is
            // written and the sign stays; if row 2 is ticked now, Hkl becomes 2.
            if (const int r = ticked_row(Grid_Hkl, p, 5); r != hkl_row(p))
                t::Hkl(p) = r;
            w::WDialogSelect(Out_Page_Prf);
            if (const int r = ticked_row(Grid_Prf, p, 5); r != prf_row(p))
                t::Prf(p) = r;
            w::WDialogSelect(Out_Page_Sub);
            // Written only when a row is ticked, because the general page has already stored its
            // own 0 or 1 in Ipr and a 0 here would wipe it.
            if (const int sub = ticked_row(Grid_Sub, p, 2); sub != 0)
                t::Ipr(p) = sub + 1;
        }
        w::WDialogSelect(Out_Page_Sav);
        bool sav = false;
        for (int p = 1; p <= n; ++p)
            sav = sav || cell_ticked(Grid_Sav, 1, p);
        // One ticked row is enough to set Rpa, and then the ranges of all patterns are read, as
        // the ticks are meant to go together.
        if (sav) {
            t::Rpa = 2;
            for (int p = 1; p <= n; ++p)
                read_range(Grid_Sav, p);
        }
        w::WDialogSelect(Out_Page_Plot);
        for (int p = 1; p <= n; ++p)
            if (cell_ticked(Grid_Plot, 1, p)) {
                // Replaces the 0 or 1 that the general page stored in Ls2. The range goes to the
                // same Plot_Range the SAV page uses, so where both are ticked the plot's cells,
                // read last, are the ones kept.
                t::Ls2(p) = 4;
                read_range(Grid_Plot, p);
            }
    } else if (mode == 'M') {
        for (const One_Of &o : one_of)
            if (o.grid == grid) {
                w::WDialogSelect(o.page);
                only_this_row(o.grid, column, row, o.rows);
            }
        // A tick in one SAV row is copied to all patterns and opens or locks their limits, since
        // Rpa can only say yes or no for the whole run.
        if (grid == Grid_Sav && column == 1) {
            w::WDialogSelect(Out_Page_Sav);
            const bool on = cell_ticked(Grid_Sav, 1, row);
            for (int p = 1; p <= n; ++p) {
                tick(Grid_Sav, 1, p, on);
                range_state(Grid_Sav, p, on);
            }
        } else if (grid == Grid_Plot && column == 1 && row <= n) {
            // The row was checked against the pattern count, so the blank spare rows of a short
            // list are not unlocked.
            w::WDialogSelect(Out_Page_Plot);
            range_state(Grid_Plot, row, cell_ticked(Grid_Plot, 1, row));
        }
    }
}

// Expects the engine tables to be filled already. It fills the pages while they are loaded but not
// yet shown, and returns with the dialog open, leaving its messages to Output_Message.
void Open_Output_Dialog() {
    Register_Output_Dialogs();
    w::WDialogLoad(Output_Info_Dialog);
    const Output_Options o = Load_Output_Options();
    w::WDialogPutOption(Out_Pcr_Update, o.pcr);
    // The classical format is for a single pattern, so with two or more the box is locked and left
    // unfilled.
    if (lkrn_run_dimensions::Run_Dimensions.NPATT >= 2)
        set_state(Out_Classical, false);
    else
        w::WDialogPutCheckBox(Out_Classical, o.classical ? 1 : 0);
    w::WDialogPutCheckBox(Out_Cif, o.cif ? 1 : 0);
    w::WDialogPutCheckBox(Out_Rpa, o.rpa ? 1 : 0);
    w::WDialogPutCheckBox(Out_Sym, o.sym ? 1 : 0);
    Output_General_Page('F');
    w::WDialogSelect(Out_Pattern_Page);
    // The same lock as in sav_tab_follows_checks, taken here from the stored Rpa.
    if (std::abs(t::Rpa) == 1)
        w::WDialogTabState(1552, Out_Page_Sav, w::Disabled);
    Output_Pattern_Page('F');
    w::WDialogSelect(Out_Phase_Page);
    bool profile_matching = false;
    for (int j = 1; j <= std::min(t::Nph, t::Max_Phases); ++j)
        profile_matching = profile_matching || t::Phase_Header(j).Jbt == 2;
    // Without an atom in any phase, the Dis and Atm pages are locked; the Int page below needs at
    // least one phase with Jbt 2.
    if (!any_atoms()) {
        w::WDialogTabState(1553, Out_Page_Dis, w::Disabled);
        w::WDialogTabState(1553, Out_Page_Atm, w::Disabled);
    }
    if (!profile_matching)
        w::WDialogTabState(1553, Out_Page_Int, w::Disabled);
    Output_Phase_Page('F');
    w::WDialogSelect(Output_Info_Dialog);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field changes are reported only from here on, after the filling, so that the 'M' handling
    // answers the user's edits.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns true while the dialog stays open, also for messages of other windows, and false once it
// has been unloaded.
bool Output_Message(int itype, const w::Win_Message &m) {
    if (m.win != Output_Info_Dialog)
        return true;
    if (itype == w::FieldChanged) {
        const int id = m.value2;
        w::WDialogSelect(Output_Info_Dialog);
        if (id == Out_Rpa || id == Out_Cif) {
            int on = 0;
            // RPA and CIF exclude each other: ticking one clears the other, while unticking leaves
            // the other as it is. The SAV tab is brought into line after either change.
            w::WDialogGetCheckBox(id, on);
            if (on)
                w::WDialogPutCheckBox(id == Out_Rpa ? Out_Cif : Out_Rpa, 0);
            sav_tab_follows_checks();
            return true;
        }
        // A grid message packs the cell into one number, column times 262144 plus row: 524291 is
        // column 2, row 3. The test on Grid_Bac to Grid_Sub below relies on the identifiers of the
        // five one-choice grids lying in that range.
        const int column = m.value4 / 262144, row = m.value4 % 262144;
        if (id == Grid_Out || id == Grid_Sim)
            Output_General_Page('M', id, column, row);
        else if (id >= Grid_Bac && id <= Grid_Sub)
            Output_Pattern_Page('M', id, column, row);
        else if (id == Grid_Sav || id == Grid_Plot)
            Output_Pattern_Page('M', id, column, row);
        else if (id == Grid_Int || id == Grid_Atm || id == Grid_Sch || id == Grid_Dis)
            Output_Phase_Page('M', id, column, row);
        w::WDialogSelect(Output_Info_Dialog);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case 9: {
        Show_Help_Page("dialog_output.htm");
        w::WDialogSelect(Output_Info_Dialog);
        int tab = 0;
        // The number of the open tab page picks the help text; anything but the pattern and phase
        // pages gets the general one.
        w::WDialogGetTab(Out_Tabs, tab);
        Show_Help_Page(tab == Out_Pattern_Page ? "dialog_outputpattern.htm"
                       : tab == Out_Phase_Page ? "dialog_outputphase.htm"
                                               : "dialog_outputgeneral.htm");
        return true;
    }
    case 1:
        // The distance cells are asked about only when the ranges read, so one message is shown at
        // a time. On a message nothing has been stored and the dialog stays open for correction.
        if (auto unread = unread_range(); unread || (unread = Unread_Distance_Cell())) {
            lkrn_gui_messages::Error_Message(*unread);
            w::WDialogSelect(Output_Info_Dialog);
            return true;
        }
        // "OK" stores and then falls into the "Cancel" case, which closes without storing.
        store_all();
        [[fallthrough]];
    case 2:
        close_dialog();
        return false;
    default:
        return true;
    }
}

void Output_Dialog_Loop() {
    Open_Output_Dialog();
    Run_Dialog_Messages(Output_Message);
}

} // namespace lkrn_vosil
