/*
 * Edits the scattering sets of one pattern, as analytical rows with up to eleven numbers each and
 * as tabulated sets spread over several grid rows. Opening loads the sets and writes them to the
 * two grids, which then hold the working state until OK. Storing first looks for mistyped numbers
 * and unusable names, and only then gathers the rows and sets and passes them to
 * Store_Scattering_Sets. Which cells are blank carries meaning in both grids, so cells are read as
 * text and blanks are never shown as zeros.
 */
#include "editor/dialogs/scattering_sets_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/scattering_sets.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

constexpr int Spin_Limit = 60;
// Equal to the spin's limit, so that each row the count can ask for exists in the grid.
constexpr int Analytical_Rows = 60;
// A tabulated set takes one row for each of its points, so this grid needs far more rows than
// there can be sets.
constexpr int Tabulated_Rows = 600;
// One name, f', f'' and nine coefficients.
constexpr int Analytical_Columns = 12;
constexpr const char *Real_Format = "(f12.5)";

// Set on opening; fill loads from this pattern and store writes to it.
int pattern = 0;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Scattering_Sets_Dialog_Number;
    d.caption = "User given Scattering Sets";
    std::vector<kit::Grid_Column> analytical = {{Field_Kind::String, 6, "Name", ""},
                                                {Field_Kind::Real, 10, "f'", Real_Format},
                                                {Field_Kind::Real, 10, "f''", Real_Format}};
    for (int k = 1; k <= 9; ++k)
        analytical.push_back(
            {Field_Kind::Real, 10, "Coeff " + lkrn_runtime::int_text(k), Real_Format});
    d.fields = {{1010, Field_Kind::Label, "Total Number of Scattering Sets:"},
                {Sc_Total, Field_Kind::Integer, ""},
                {Sc_Analytical, Field_Kind::Check_Box,
                 "Analytical Function / Df',Df'' + internal exponential expansion coefficients"},
                {Sc_Analytical_Count, Field_Kind::Spin, ""},
                {Sc_Analytical_Grid, Field_Kind::Grid, ""},
                {Sc_Tabulated, Field_Kind::Check_Box, "Tabulated Form Factors"},
                {Sc_Tabulated_Count, Field_Kind::Spin, ""},
                {Sc_Tabulated_Grid, Field_Kind::Grid, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{Sc_Analytical_Count, 0, Spin_Limit},
                          {Sc_Tabulated_Count, 0, Spin_Limit}};
    d.companion.grids = {{Sc_Analytical_Grid, Analytical_Rows, analytical, 0, {}},
                         {Sc_Tabulated_Grid,
                          Tabulated_Rows,
                          {{Field_Kind::String, 6, "Name", ""},
                           {Field_Kind::Real, 10, "f'", Real_Format},
                           {Field_Kind::Real, 10, "f''", Real_Format},
                           {Field_Kind::Real, 10, "X", Real_Format},
                           {Field_Kind::Real, 10, "Value", Real_Format}},
                          0,
                          {}}};
    d.companion.rows = {{{1010, Sc_Total}},
                        {{Sc_Analytical, Sc_Analytical_Count}},
                        {{Sc_Tabulated, Sc_Tabulated_Count}}};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Value i stands in column i + 2. Columns without a value get an empty text and not 0, because
// read_rows takes the filled cells as the row's values: a row of two values fills columns 2 and 3
// and leaves 4 to 12 blank.
void put_row(int row, const Analytical_Row &r) {
    w::WGridPutCellString(Sc_Analytical_Grid, 1, row, r.name);
    for (int c = 2; c <= Analytical_Columns; ++c) {
        const auto i = static_cast<std::size_t>(c - 2);
        if (i >= r.values.size())
            w::WGridPutCellString(Sc_Analytical_Grid, c, row, "");
        else
            w::WGridPutCellReal(Sc_Analytical_Grid, c, row, r.values[i], Real_Format);
    }
}

void fill() {
    const Scattering_Sets s = Load_Scattering_Sets(pattern);
    w::WDialogPutInteger(Sc_Total, s.total);
    w::WGridRows(Sc_Analytical_Grid, Analytical_Rows);
    w::WGridRows(Sc_Tabulated_Grid, Tabulated_Rows);
    const int na = static_cast<int>(s.rows.size()), nt = static_cast<int>(s.sets.size());
    for (int r = 1; r <= na; ++r)
        put_row(r, s.rows[static_cast<std::size_t>(r - 1)]);
    int row = 0;
    // A set without points still takes one row, so that its name is shown: sets of 3 and 0 points
    // occupy rows 1 to 3 and row 4. Filling stops when the grid's last row is used.
    for (const auto &set : s.sets)
        for (std::size_t i = 0;
             i < std::max<std::size_t>(set.points.size(), 1) && row < Tabulated_Rows; ++i) {
            ++row;
            // Name, f' and f'' stand on the first row of a set only. read_sets takes each named
            // row as the start of a new set, so repeating the name would split the set.
            if (i == 0) {
                w::WGridPutCellString(Sc_Tabulated_Grid, 1, row, set.name);
                w::WGridPutCellReal(Sc_Tabulated_Grid, 2, row, set.fp, Real_Format);
                w::WGridPutCellReal(Sc_Tabulated_Grid, 3, row, set.fpp, Real_Format);
            }
            if (i < set.points.size()) {
                w::WGridPutCellReal(Sc_Tabulated_Grid, 4, row, set.points[i].first, Real_Format);
                w::WGridPutCellReal(Sc_Tabulated_Grid, 5, row, set.points[i].second, Real_Format);
            }
        }
    // With a total of 0 both counts and both grids are disabled. Otherwise each kind is judged by
    // itself below, and a kind that is present gets its box ticked.
    if (s.total == 0)
        for (int f :
             {Sc_Analytical_Count, Sc_Tabulated_Count, Sc_Analytical_Grid, Sc_Tabulated_Grid})
            set_state(f, false);
    if (na == 0) {
        set_state(Sc_Analytical_Count, false);
        set_state(Sc_Analytical_Grid, false);
    } else {
        w::WDialogPutCheckBox(Sc_Analytical, 1);
    }
    if (nt == 0) {
        set_state(Sc_Tabulated_Count, false);
        set_state(Sc_Tabulated_Grid, false);
    } else {
        w::WDialogPutCheckBox(Sc_Tabulated, 1);
    }
    w::WDialogPutInteger(Sc_Analytical_Count, na);
    w::WDialogPutInteger(Sc_Tabulated_Count, nt);
}

// Numeric cells are fetched as text too, since a number read could not tell a blank cell from a
// mistyped one or from a zero.
std::string cell_text(int grid, int column, int row) {
    std::string s;
    w::WGridGetCellString(grid, column, row, s);
    return lkrn_text::trimmed(s);
}

// One finite number, the whole cell: "1,5" or "2 3" is none (a list read took 1 or 2).
bool number_of(const std::string &text, float &v) {
    // The caller's value is changed only on success. Blank text, infinity and not-a-number all
    // count as no number.
    float x = 0;
    if (text.empty() || !lkrn_runtime::read_number_field(text, x) || !std::isfinite(x))
        return false;
    v = x;
    return true;
}

// The first cell holding a text that is no number, by its grid, row and heading: the number
// of a row's filled cells gives its kind, so a mistyped one would store another kind.
std::optional<std::string> mistyped(int na) {
    static const char *const tabulated[] = {"", "f'", "f''", "X", "Value"};
    const struct {
        int grid, rows, columns;
        const char *name;
    } grids[] = {{Sc_Analytical_Grid, na, Analytical_Columns, "Analytical"},
                 {Sc_Tabulated_Grid, Tabulated_Rows, 5, "Tabulated"}};
    // Analytical rows are searched only up to the count, the tabulated grid over its full height,
    // matching what read_rows and read_sets will read. Blank cells pass here.
    for (const auto &g : grids)
        for (int r = 1; r <= g.rows; ++r)
            for (int c = 2; c <= g.columns; ++c) {
                const std::string text = cell_text(g.grid, c, r);
                float v = 0;
                if (text.empty() || number_of(text, v))
                    continue;
                // The coefficients start at column 4, so a bad cell in row 2, column 6 is reported
                // as "Analytical row 2, Coeff 3".
                const std::string heading = g.grid == Sc_Tabulated_Grid ? tabulated[c - 1]
                                            : c <= 3                    ? (c == 2 ? "f'" : "f''")
                                                     : "Coeff " + lkrn_runtime::int_text(c - 3);
                return std::string(g.name) + " row " + lkrn_runtime::int_text(r) + ", " + heading;
            }
    return std::nullopt;
}

// Returns exactly na rows. A row without a name stays in the list with no values, so the rows
// behind it keep their positions.
std::vector<Analytical_Row> read_rows(int na) {
    std::vector<Analytical_Row> rows;
    for (int r = 1; r <= na; ++r) {
        Analytical_Row row;
        row.name = cell_text(Sc_Analytical_Grid, 1, r);
        if (!row.name.empty())
            for (int c = 2; c <= Analytical_Columns; ++c) {
                float v = 0;
                // The values end at the first blank cell: with columns 2, 3 and 5 filled, two
                // values are taken. store has run mistyped before this, so a cell that fails here
                // is blank.
                if (!number_of(cell_text(Sc_Analytical_Grid, c, r), v))
                    break;
                row.values.push_back(v);
            }
        rows.push_back(row);
    }
    return rows;
}

// The blocks of the tabulated grid: each starts at a named row and ends before the next
// one; the last ends at the last row with an abscissa.
std::vector<Tabulated_Set> read_sets() {
    std::vector<int> starts;
    int last = 0;
    for (int r = 1; r <= Tabulated_Rows; ++r) {
        if (!cell_text(Sc_Tabulated_Grid, 1, r).empty())
            starts.push_back(r);
        if (!cell_text(Sc_Tabulated_Grid, 4, r).empty())
            last = r;
    }
    std::vector<Tabulated_Set> sets;
    for (std::size_t b = 0; b < starts.size(); ++b) {
        const int first = starts[b];
        // The maximum matters when the last name stands below the last abscissa: the set then
        // still covers its own row.
        const int end = b + 1 < starts.size() ? starts[b + 1] - 1 : std::max(last, first);
        Tabulated_Set s;
        s.name = cell_text(Sc_Tabulated_Grid, 1, first);
        // A set is complete only if f', f'' and both numbers of each of its rows can be read.
        s.complete = number_of(cell_text(Sc_Tabulated_Grid, 2, first), s.fp) &&
                     number_of(cell_text(Sc_Tabulated_Grid, 3, first), s.fpp);
        for (int r = first; r <= end; ++r) {
            float x = 0, v = 0;
            // A row lacking either number gives no point and marks the set incomplete, but the
            // rows after it are still read. A blank row between two sets therefore marks the upper
            // one.
            if (!number_of(cell_text(Sc_Tabulated_Grid, 4, r), x) ||
                !number_of(cell_text(Sc_Tabulated_Grid, 5, r), v)) {
                s.complete = false;
                continue;
            }
            s.points.emplace_back(x, v);
        }
        sets.push_back(s);
    }
    return sets;
}

// The first set's name that kstr would not read back as one word, by its grid and row: "O 2"
// would be the name O and the value 2. An empty name leaves the row out.
std::optional<std::string> misnamed(int na) {
    const struct {
        int grid, rows;
        const char *name;
    } grids[] = {{Sc_Analytical_Grid, na, "Analytical"},
                 {Sc_Tabulated_Grid, Tabulated_Rows, "Tabulated"}};
    // Uses the same row limits as mistyped, so a name left in an analytical row beyond the count
    // is not looked at.
    for (const auto &g : grids)
        for (int r = 1; r <= g.rows; ++r)
            if (const std::string name = cell_text(g.grid, 1, r);
                !name.empty() && !Reads_As_One_Word(name))
                return std::string(g.name) + " row " + lkrn_runtime::int_text(r) + ", Name";
    return std::nullopt;
}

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

// A count can be edited while its box is ticked, and a grid only if the count is also not zero.
// Unticking leaves the count and the cells as they are, so ticking again brings them back into
// use.
void field_changed(int id) {
    if (id == Sc_Analytical_Count || id == Sc_Analytical) {
        const bool on = ticked(Sc_Analytical);
        set_state(Sc_Analytical_Count, on);
        set_state(Sc_Analytical_Grid, on && integer_of(Sc_Analytical_Count) != 0);
    } else if (id == Sc_Tabulated_Count || id == Sc_Tabulated) {
        const bool on = ticked(Sc_Tabulated);
        set_state(Sc_Tabulated_Count, on);
        set_state(Sc_Tabulated_Grid, on && integer_of(Sc_Tabulated_Count) != 0);
    }
}

bool store() {
    const int na = std::max(integer_of(Sc_Analytical_Count), 0);
    const int nt = std::max(integer_of(Sc_Tabulated_Count), 0);
    // Both checks come before anything is gathered, because read_rows ends a row at a cell it
    // cannot read and would silently drop the values after it.
    if (const auto m = mistyped(na)) {
        Refuse_Unread_Field(Scattering_Sets_Dialog_Number, *m);
        return false;
    }
    if (const auto m = misnamed(na)) {
        Refuse_Unread_Field(Scattering_Sets_Dialog_Number, *m, "a name of one word (no blanks)");
        return false;
    }
    const auto result = Store_Scattering_Sets(pattern, read_rows(na), nt, read_sets());
    w::WDialogSelect(Scattering_Sets_Dialog_Number);
    // One message appears for each incompatible row. The general message is kept for a refusal
    // that names no row, so the user does not get both.
    for (std::size_t k = 0; k < result.incompatible_rows.size(); ++k)
        lkrn_gui_messages::Error_Message("Format is incompatible");
    if (result.refused && result.incompatible_rows.empty())
        lkrn_gui_messages::Error_Message("Input values are incorrect");
    w::WDialogSelect(Scattering_Sets_Dialog_Number);
    // Only a refusal keeps the dialog open; incompatible rows alone do not.
    return !result.refused;
}

} // namespace

void Open_Scattering_Sets_Dialog(int p) {
    pattern = p;
    register_dialog();
    w::WDialogLoad(Scattering_Sets_Dialog_Number);
    for (int f : {Sc_Analytical_Count, Sc_Tabulated_Count}) {
        w::WDialogColour(f, 0, kit::rgb(255, 255, 0));
        w::WDialogRangeInteger(f, 0, Spin_Limit);
    }
    w::WDialogTitle("User given Scattering Sets: Pattern " + lkrn_runtime::int_text(p));
    fill();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field messages start only after fill has set the counts and ticks, and closing switches them
    // off again.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Scattering_Sets_Message(int itype, const w::Win_Message &m) {
    if (m.win != Scattering_Sets_Dialog_Number)
        return true;
    w::WDialogSelect(Scattering_Sets_Dialog_Number);
    if (itype == w::FieldChanged) {
        field_changed(m.value1);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case 9:
        Show_Dialog_Help("dialog_patscatterform.htm");
        return true;
    case 1:
        // When storing fails, the dialog stays open with its entries. When it succeeds, OK goes on
        // into the closing steps it shares with Cancel.
        if (!store())
            return true;
        [[fallthrough]];
    case 2:
        // Messages are switched off before the unload, and false then tells the message loop that
        // the dialog is done.
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(Scattering_Sets_Dialog_Number);
        return false;
    default:
        return true;
    }
}

void Scattering_Sets_Dialog(int p) {
    // The dialog has to be loaded and filled before the loop starts; the loop then hands its
    // messages to Scattering_Sets_Message.
    Open_Scattering_Sets_Dialog(p);
    Run_Dialog_Messages(Scattering_Sets_Message);
}

} // namespace lkrn_vosil
