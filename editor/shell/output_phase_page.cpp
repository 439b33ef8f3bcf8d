// The phase page of the output dialog: drawing formats, overlapped peaks, geometric and
// bond-valence calculations, and atom lists, per phase.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/output.h"
#include "editor/shell/output_dialog.h"
#include "editor/shell/output_pages.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;
using namespace output_detail;

// Seven fixed columns come first, so the cation names start at column 8 and the anion names at 8 +
// cations. The order in define_columns and the 7 in lock_row_from must agree with this.
constexpr int Name_Column = 8;
// The largest numbers of cations and anions over the phases: the distance grid's layout.
int cations = 0, anions = 0;
// The layout the grid had before a change of a count.
int cations_before_rebuild = 0, anions_before_rebuild = 0;

// Clamped to the 16 phases a grid has room for, so a loop over the phases never addresses a cell
// past the last row or column.
int phases() {
    return std::clamp(t::Nph, 0, Max_Grid_Phases);
}

// Guards the distance and atom pages alike when filling, storing and checking. The three must
// agree, since without atoms those grids are never given their contents and must not be read back.
bool any_atoms() {
    for (int j = 1; j <= phases(); ++j)
        if (t::Phase_Header(j).Nat > 0)
            return true;
    return false;
}

// The first WInfoError call discards an error left by earlier work, so the second one tells only
// about this read. A cell that gives no number yields 0 with set false, which keeps it apart from
// a typed 0.
float real_cell(int c, int r, bool &set) {
    float x = 0;
    w::WInfoError();
    w::WGridGetCellReal(Grid_Dis, c, r, x);
    set = w::WInfoError() == 0;
    return set ? x : 0.0f;
}

// An unreadable cell counts as 0 here, the same as a typed 0. Where the difference matters,
// cell_reads is asked instead.
int int_cell(int c, int r) {
    int x = 0;
    w::WInfoError();
    w::WGridGetCellInteger(Grid_Dis, c, r, x);
    return w::WInfoError() == 0 ? x : 0;
}

// Names are trimmed and cut to four characters, the width of the name columns.
std::string name_cell(int c, int r) {
    std::string s;
    w::WGridGetCellString(Grid_Dis, c, r, s);
    return std::string(lkrn_text::trim(s)).substr(0, 4);
}

// Reads a row under the layout that cations and anions describe at that moment, so both must match
// the columns the grid really has. Distances are read only with GC or BVS ticked, counts and
// tolerance only with BVS.
Distance_Row read_row(int r) {
    Distance_Row d;
    d.gc = cell_ticked(Grid_Dis, 1, r);
    d.bvs = cell_ticked(Grid_Dis, 4, r);
    if (d.gc || d.bvs) {
        bool a = false, b = false;
        d.dist = real_cell(2, r, a);
        d.angle = real_cell(3, r, b);
        // One readable distance is enough to mark the pair as set; the other is then 0.
        d.distances_set = a || b;
    }
    if (d.bvs) {
        d.nc = Held_Distance_Names(int_cell(5, r));
        d.na = Held_Distance_Names(int_cell(6, r));
        // The tolerance goes with the names: with both counts 0 it is not read and stays unset.
        if (d.nc + d.na >= 1)
            d.tolerance = real_cell(7, r, d.tolerance_set);
    }
    for (int k = 0; k < cations; ++k)
        d.cat[static_cast<std::size_t>(k)] = name_cell(Name_Column + k, r);
    for (int k = 0; k < anions; ++k)
        d.an[static_cast<std::size_t>(k)] = name_cell(Name_Column + cations + k, r);
    return d;
}

// The distances and the tolerance nobody edited keep the digits the model holds past the
// ones their cells show.
Distance_Row unedited_kept(const Distance_Row &held, Distance_Row d) {
    // Held digits are considered only when the model had the values set; otherwise what was read
    // from the cell stands.
    if (held.distances_set) {
        d.dist = Unedited_Value(d.dist, held.dist, "(f8.4)");
        d.angle = Unedited_Value(d.angle, held.angle, "(f8.4)");
    }
    if (held.tolerance_set)
        d.tolerance = Unedited_Value(d.tolerance, held.tolerance, "(f8.3)");
    return d;
}

// Tells whether a cell holds a number of the wanted kind without keeping the value, using the same
// clear, read and test sequence as real_cell and int_cell.
bool cell_reads(int c, int r, bool integer) {
    w::WInfoError();
    if (integer) {
        int x = 0;
        w::WGridGetCellInteger(Grid_Dis, c, r, x);
    } else {
        float x = 0;
        w::WGridGetCellReal(Grid_Dis, c, r, x);
    }
    return w::WInfoError() == 0;
}

// Runs to the last name column: with 2 cations and 1 anion, a call with first = 5 locks columns 5
// to 10.
void lock_row_from(int r, int first) {
    for (int c = first; c <= 7 + cations + anions; ++c)
        w::WGridStateCell(Grid_Dis, c, r, w::ReadOnly);
}

// Writes one row and locks the cells its ticks and counts leave unused. It only locks and never
// reopens a cell, so both callers define the columns afresh beforehand.
void put_row(int r, const Distance_Row &d) {
    w::WGridPutCellCheckBox(Grid_Dis, 1, r, d.gc ? 1 : 0);
    w::WGridPutCellCheckBox(Grid_Dis, 4, r, d.bvs ? 1 : 0);
    if (d.gc || d.bvs) {
        if (d.distances_set) {
            w::WGridPutCellReal(Grid_Dis, 2, r, d.dist, "(f8.4)");
            w::WGridPutCellReal(Grid_Dis, 3, r, d.angle, "(f8.4)");
        }
    } else {
        w::WGridStateCell(Grid_Dis, 2, r, w::ReadOnly);
        w::WGridStateCell(Grid_Dis, 3, r, w::ReadOnly);
    }
    // Without BVS nothing from column 5 on applies, so the rest of the row is locked and no
    // counts, tolerance or names are written.
    if (!d.bvs) {
        lock_row_from(r, 5);
        return;
    }
    w::WGridPutCellInteger(Grid_Dis, 5, r, d.nc);
    w::WGridPutCellInteger(Grid_Dis, 6, r, d.na);
    if (d.tolerance_set)
        w::WGridPutCellReal(Grid_Dis, 7, r, d.tolerance, "(f8.3)");
    // The grid is as wide as the phase with the most names. With 4 cation columns and nc = 2,
    // columns 8 and 9 stay open while 10 and 11 are locked.
    for (int k = 0; k < cations; ++k) {
        w::WGridPutCellString(Grid_Dis, Name_Column + k, r, d.cat[static_cast<std::size_t>(k)]);
        if (k >= d.nc)
            w::WGridStateCell(Grid_Dis, Name_Column + k, r, w::ReadOnly);
    }
    for (int k = 0; k < anions; ++k) {
        const int c = Name_Column + cations + k;
        w::WGridPutCellString(Grid_Dis, c, r, d.an[static_cast<std::size_t>(k)]);
        if (k >= d.na)
            w::WGridStateCell(Grid_Dis, c, r, w::ReadOnly);
    }
}

// Lays out the grid from the current cations and anions, which the caller must have set first. The
// order of this list fixes the column numbers used throughout, such as 1 for GC, 4 for BVS, and 5
// and 6 for the counts.
void define_columns(int n) {
    std::vector<kit::Grid_Column> cols{{Field_Kind::Check_Box, 3, "GC", ""},
                                       {Field_Kind::Real, 8, "Max. Distance", "(f8.4)"},
                                       {Field_Kind::Real, 8, "Max. Distance (Angle)", "(f8.4)"},
                                       {Field_Kind::Check_Box, 3, "BVS", ""},
                                       {Field_Kind::Integer, 4, "N. Cations", ""},
                                       {Field_Kind::Integer, 4, "N. Anions", ""},
                                       {Field_Kind::Real, 8, "(%) Tolerance", "(f8.3)"}};
    for (int k = 0; k < cations; ++k)
        cols.push_back({Field_Kind::String, 4, "Cation", ""});
    for (int k = 0; k < anions; ++k)
        cols.push_back({Field_Kind::String, 4, "Anion", ""});
    w::WGridColumns(Grid_Dis, static_cast<int>(cols.size()), cols);
    w::WGridRows(Grid_Dis, n);
    for (int r = 1; r <= n; ++r)
        w::WGridLabelRow(Grid_Dis, r, "Phase " + lkrn_runtime::int_text(r));
}

// The maximum is taken over all phases, not just the edited row: if one phase drops from 3 to 1
// while another still has 2, two columns remain. Unreadable cells count as 0.
int column_max(int c) {
    int m = 0;
    for (int r = 1; r <= phases(); ++r)
        m = std::max(m, int_cell(c, r));
    return Held_Distance_Names(m);
}

} // namespace

namespace output_detail {

void Register_Phase_Output_Pages() {
    kit::Dialog_Resource sch;
    sch.number = Out_Page_Sch;
    sch.caption = "Graphical Format (SCH)";
    sch.fields = {{Grid_Sch, Field_Kind::Grid, ""}};
    sch.companion.grids = {
        check_grid(Grid_Sch, Max_Grid_Phases, {"SCHAKAL Format", "STRUPLO Format"})};
    kit::Dialog_Resource in;
    in.number = Out_Page_Int;
    in.caption = "Overlapped peaks List (INT)";
    in.fields = {{Grid_Int, Field_Kind::Grid, ""}};
    in.companion.grids = {check_grid(Grid_Int, Max_Grid_Phases, {"Overlapped peaks"})};
    kit::Dialog_Resource dis;
    dis.number = Out_Page_Dis;
    dis.caption = "Geometric Calculations (DIS)";
    dis.fields = {{0, Field_Kind::Label, "GC= Active the Geometric Calculations"},
                  {0, Field_Kind::Label, "BVS= Active the Bond Valence Sum calculations"},
                  {Grid_Dis, Field_Kind::Grid, ""}};
    kit::Grid_Resource dg;
    dg.field = Grid_Dis;
    dg.max_rows = Max_Grid_Phases;
    // A placeholder column only; the real ones depend on the counts of the phases and are set by
    // define_columns when the page is filled.
    dg.columns = {{Field_Kind::Check_Box, 3, "GC", ""}};
    dg.label_width = 8;
    dis.companion.grids = {dg};
    kit::Dialog_Resource atm;
    atm.number = Out_Page_Atm;
    atm.caption = "Atoms Information File (ATM)";
    atm.fields = {{Grid_Atm, Field_Kind::Grid, ""}};
    atm.companion.grids = {check_grid(Grid_Atm, Max_Grid_Phases,
                                      {"Atoms within a primitive cell for magnetic phase",
                                       "Magnetic phase information for PELVARO program",
                                       "Atoms inside a conventional cell"})};
    kit::Dialog_Resource page;
    page.number = Out_Phase_Page;
    page.caption = "Phases Output Information";
    page.fields = {{1553, Field_Kind::Tab, ""}};
    // The page numbers and the tab titles are paired by position, so both lists must be kept in
    // the same order.
    page.companion.tabs = {{1553,
                            {Out_Page_Sch, Out_Page_Int, Out_Page_Dis, Out_Page_Atm},
                            {"Graphical Format (SCH)", "Overlapped peaks List (INT)",
                             "Geometric Calculations (DIS)", "Atoms Information File (ATM)"}}};
    for (const auto &d : {sch, in, dis, atm, page})
        kit::register_dialog(d);
}

} // namespace output_detail

// Any mode but "modify" just defines empty columns and leaves the filling to the caller. "modify"
// expects the new counts in cations and anions and the old ones in the two before_rebuild
// variables.
void Rebuild_Distance_Grid(int n, const std::string &mode) {
    w::WDialogSelect(Out_Page_Dis);
    if (mode != "modify") {
        define_columns(n);
        return;
    }
    // The rows as the present layout holds them, put back in the new one.
    const int new_c = cations, new_a = anions;
    std::vector<Distance_Row> rows;
    // The old counts are put back while reading because the anion columns move with the cation
    // count. Going from 2 to 3 cations, the first anion is read from column 10 and written to
    // column 11.
    cations = cations_before_rebuild;
    anions = anions_before_rebuild;
    for (int r = 1; r <= n; ++r)
        rows.push_back(read_row(r));
    cations = new_c;
    anions = new_a;
    define_columns(n);
    for (int r = 1; r <= n; ++r)
        put_row(r, rows[static_cast<std::size_t>(r - 1)]);
}

void Output_Phase_Page(char mode, int grid, int column, int row) {
    const int n = phases();
    mode = lkrn_text::upper(mode);
    if (mode == 'F') {
        show_rows(Out_Page_Int, Grid_Int, 1);
        show_rows(Out_Page_Atm, Grid_Atm, 3);
        // This page is shown last because show_rows leaves its page selected, and the locking and
        // ticking that follow go to Grid_Sch.
        show_rows(Out_Page_Sch, Grid_Sch, 2);
        lock_columns_after(Grid_Sch, n, Max_Grid_Phases);
        for (int j = 1; j <= n; ++j)
            for (int r = 1; r <= 2; ++r)
                tick(Grid_Sch, j, r, t::Phase_Header(j).Jvi == r);
        w::WDialogSelect(Out_Page_Int);
        lock_columns_after(Grid_Int, n, Max_Grid_Phases);
        // Jvi serves two pages: 1 and 2 tick a row of the drawing formats, 11 ticks the overlapped
        // peaks.
        for (int j = 1; j <= n; ++j)
            tick(Grid_Int, j, 1, t::Phase_Header(j).Jvi == 11);
        if (!any_atoms())
            return;
        // The widest phase decides the layout: phases with 2 and 4 cations give four cation
        // columns. This has to be known before the grid is defined and its rows are put in.
        cations = anions = 0;
        for (int j = 1; j <= n; ++j) {
            cations = std::max(cations, Held_Distance_Names(t::Phase_Header(j).N_cations));
            anions = std::max(anions, Held_Distance_Names(t::Phase_Header(j).N_anions));
        }
        Rebuild_Distance_Grid(n, "ini");
        for (int j = 1; j <= n; ++j) {
            const Distance_Row d = Load_Distance_Row(j);
            put_row(j, d);
            if (!d.distances_set) {
                w::WGridStateCell(Grid_Dis, 2, j, w::ReadOnly);
                w::WGridStateCell(Grid_Dis, 3, j, w::ReadOnly);
            }
        }
        w::WDialogSelect(Out_Page_Atm);
        // The grid has at least ten columns. With 3 phases, columns 4 to 10 are headed "-" and
        // locked; with 12 phases there are twelve and none is spare.
        const std::vector<kit::Grid_Column> atm(static_cast<std::size_t>(std::max(n, 10)),
                                                {Field_Kind::Check_Box, 3, "", ""});
        w::WGridColumns(Grid_Atm, static_cast<int>(atm.size()), atm);
        for (int j = 1; j <= static_cast<int>(atm.size()); ++j)
            w::WGridLabelColumn(Grid_Atm, j, lkrn_runtime::int_text(j));
        lock_columns_after(Grid_Atm, n, std::max(n, 10));
        for (int j = 1; j <= n; ++j) {
            const int jdi = t::Phase_Header(j).Jdi;
            tick(Grid_Atm, j, 1, jdi == 1);
            tick(Grid_Atm, j, 2, jdi == -1);
            tick(Grid_Atm, j, 3, jdi == 2);
            // These two values have no row on this page, so the column is closed. Nothing is
            // ticked in it, and storing then leaves Jdi as it was.
            if (jdi == 3 || jdi == 4) {
                w::WGridLabelColumn(Grid_Atm, j, "-");
                w::WGridState(Grid_Atm, j, w::ReadOnly);
            }
        }
    } else if (mode == 'S') {
        w::WDialogSelect(Out_Page_Sch);
        // Written first for every phase, with 0 when no single format is ticked. The overlapped
        // peaks are stored afterwards, so for a phase with Jbt 2 their tick wins over a drawing
        // format.
        for (int j = 1; j <= n; ++j)
            t::Phase_Header(j).Jvi = ticked_row(Grid_Sch, j, 2);
        w::WDialogSelect(Out_Page_Int);
        for (int j = 1; j <= n; ++j)
            if (t::Phase_Header(j).Jbt == 2 && cell_ticked(Grid_Int, j, 1))
                t::Phase_Header(j).Jvi = 11;
        if (any_atoms()) {
            w::WDialogSelect(Out_Page_Dis);
            // The held row is loaded before it is overwritten, since it supplies the digits that
            // the cells do not show.
            for (int j = 1; j <= n; ++j)
                Store_Distance_Row(j, unedited_kept(Load_Distance_Row(j), read_row(j)));
            w::WDialogSelect(Out_Page_Atm);
            for (int j = 1; j <= n; ++j) {
                // Indexed by the ticked row less one, the reverse of the ticks set when filling:
                // row 2 stores -1. Without exactly one tick Jdi is left alone.
                static constexpr std::array<int, 3> jdi{1, -1, 2};
                if (const int r = ticked_row(Grid_Atm, j, 3); r != 0)
                    t::Phase_Header(j).Jdi = jdi[static_cast<std::size_t>(r - 1)];
            }
        }
        Announce_Phase_Outputs(n);
    } else if (mode == 'M') {
        if (grid == Grid_Sch) {
            w::WDialogSelect(Out_Page_Sch);
            only_this_row(Grid_Sch, column, row, 2);
        } else if (grid == Grid_Atm) {
            w::WDialogSelect(Out_Page_Atm);
            only_this_row(Grid_Atm, column, row, 3);
        } else if (grid == Grid_Dis && row >= 1) {
            w::WDialogSelect(Out_Page_Dis);
            const bool gc = cell_ticked(Grid_Dis, 1, row), bvs = cell_ticked(Grid_Dis, 4, row);
            // GC and BVS both use the distances, so unticking one keeps the two cells open as long
            // as the other is ticked.
            const int dist_state = gc || bvs ? w::Enabled : w::ReadOnly;
            if (column == 1 || column == 4) {
                w::WGridStateCell(Grid_Dis, 2, row, dist_state);
                w::WGridStateCell(Grid_Dis, 3, row, dist_state);
            }
            if (column == 4) {
                if (bvs) {
                    w::WGridStateCell(Grid_Dis, 5, row, w::Enabled);
                    w::WGridStateCell(Grid_Dis, 6, row, w::Enabled);
                } else {
                    lock_row_from(row, 5);
                }
            }
            if (column == 5 || column == 6) {
                // The old layout must be saved before either count changes, because the rebuild
                // reads the present cells by it. Only the count belonging to the edited column is
                // worked out again.
                cations_before_rebuild = cations;
                anions_before_rebuild = anions;
                if (column == 5)
                    cations = column_max(5);
                else
                    anions = column_max(6);
                Rebuild_Distance_Grid(n, "modify");
            }
        }
    }
}

namespace {

// The names of a list are written one after another on one line, which the control file reads
// as words: the first of n names (from 1) that would not come back as it is, a name with a
// blank inside, or an empty one before a name or alone on the line (the reader skips a blank
// line); 0 when all do. Empty names at the end read back as they are.
int unread_name(int r, int first, int n) {
    bool named_after = false;
    int fault = 0;
    for (int k = n - 1; k >= 0; --k) {
        std::string typed;
        w::WGridGetCellString(Grid_Dis, first + k, r, typed);
        typed = lkrn_text::trimmed(typed);
        if (typed.empty() ? named_after || k == 0 : !Reads_As_One_Word(typed))
            fault = k + 1;
        named_after = named_after || !typed.empty();
    }
    return fault;
}

} // namespace

// Follows the conditions of read_row, so a cell that would not be used cannot cause a refusal. It
// stops at the first fault, phase by phase.
std::optional<std::string> output_detail::Unread_Distance_Cell() {
    if (!any_atoms())
        return std::nullopt;
    w::WDialogSelect(Out_Page_Dis);
    static const struct {
        int column;
        bool integer;
        const char *caption;
    } cells[] = {{2, false, "Max. Distance"},
                 {3, false, "Max. Distance (Angle)"},
                 {5, true, "N. Cations"},
                 {6, true, "N. Anions"},
                 {7, false, "(%) Tolerance"}};
    for (int r = 1; r <= phases(); ++r) {
        const bool gc = cell_ticked(Grid_Dis, 1, r), bvs = cell_ticked(Grid_Dis, 4, r);
        if (!gc && !bvs)
            continue;
        // An unreadable count adds 0 here, but it is still reported by itself, as columns 5 and 6
        // are checked before the tolerance in column 7.
        const bool names = bvs && int_cell(5, r) + int_cell(6, r) >= 1;
        for (const auto &c : cells) {
            if ((c.column >= 5 && !bvs) || (c.column == 7 && !names))
                continue;
            if (!cell_reads(c.column, r, c.integer))
                return std::string("Geometric Calculations (DIS), phase ") +
                       lkrn_runtime::int_text(r) + ", " + c.caption +
                       (c.integer ? ": a whole number is needed" : ": a number is needed");
        }
        if (!bvs)
            continue;
        // Limited to the name columns that the grid has at present, so no cell outside the layout
        // is read.
        const int nc = std::min(Held_Distance_Names(int_cell(5, r)), cations),
                  na = std::min(Held_Distance_Names(int_cell(6, r)), anions);
        for (const auto &[first, n, kind] : {std::tuple{Name_Column, nc, "Cation "},
                                             std::tuple{Name_Column + cations, na, "Anion "}})
            if (const int k = unread_name(r, first, n); k != 0)
                return std::string("Geometric Calculations (DIS), phase ") +
                       lkrn_runtime::int_text(r) + ", " + kind + lkrn_runtime::int_text(k) +
                       ": a name of one word (no blanks) is needed";
    }
    return std::nullopt;
}

} // namespace lkrn_vosil
