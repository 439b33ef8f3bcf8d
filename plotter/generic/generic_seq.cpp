/*
 * Turns a file of repeated refinement blocks into the curves of Generic_Graphics_State, one point
 * per block. Read_Seq_File loads the lines, read_tables finds the blocks and the names of their
 * quantities, a dialog takes the abscissa, the ordinates and the plot type, and fill_curves reads
 * the picked quantities out of every block. Sequential_Tables keeps block ranges, names and check
 * marks between calls, so the dialog can be shown again without a new reading. The file lines must
 * be kept along with it, since values are parsed from them only when the curves are filled.
 */
#include <algorithm>
#include <cctype>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "plotter/generic/generic_graphics.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace su = lkrn_string_utilities;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

constexpr int Seq_Dialog = 175, Ok_Button = 1, Cancel_Button = 2;
constexpr int X_Grid = 1633, Y_Grid = 1634, Title_Field = 1635, X_Legend_Field = 1636,
              Y_Legend_Field = 1637, Radio_Line = 1638, Radio_Histogram = 1639, Radio_Polar = 1640;
// The group frames and captions of the dialog, numbered apart from its fields.
constexpr int Label_Fields = 17501;
constexpr int Name_Width = 50;
constexpr int Min_Grid_Rows = 4;

// Returns false so that a caller can show the message, set status and leave in one return
// statement.
bool fail(int &status, std::string_view message) {
    Error_Message(message);
    status = 1;
    return false;
}

// A block starts where the first seven characters after leading spaces spell new_ref in upper or
// lower case, so "  NEW_REFINEMENT" matches. Only spaces are skipped; a line indented by a tab
// does not match.
bool starts_block(std::string_view line) {
    const auto at = line.find_first_not_of(' ');
    if (at == std::string_view::npos)
        return false;
    std::string head(line.substr(at, 7));
    for (char &c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "new_ref";
}

// Up to four words of line l (1-based); count 0 for a line outside the file.
int words_of(int l, std::array<std::string, 4> &words) {
    const auto &g = Generic_Graphics_State;
    words = {};
    int count = 0;
    if (l < 1 || l > g.line_count)
        return 0;
    const std::string &line = g.file_lines[static_cast<std::size_t>(l - 1)];
    su::getword(line, words, count);
    // The refinement program writes a parameter's index (i6) and its name with nothing
    // between: "    12Z_S_ph1". Its name then starts after the index's digits.
    const std::string &first = words[0];
    const auto digits = first.find_first_not_of("0123456789");
    // Three words are the sign of a joined index, as a full line has four: "12Z_S_ph1 0.5 0.01"
    // becomes 12, Z_S_ph1, 0.5 and 0.01. The letter or underscore after the digits is required so
    // that a number such as 12.5 stays whole.
    if (count == 3 && digits != std::string::npos && digits > 0 &&
        (std::isalpha(static_cast<unsigned char>(first[digits])) || first[digits] == '_')) {
        // first refers into words, so both parts are copied out before words is overwritten.
        const std::string head = first.substr(0, digits), name = first.substr(digits);
        std::array<std::string, 4> split{head, name, words[1], words[2]};
        words = split;
        count = 4;
    }
    return count;
}

// A word that is no number counts 0.
float number_of(const std::string &word) {
    std::string text = word;
    // The result is dropped on purpose: the call clears an earlier error, which would otherwise be
    // taken for this word's.
    w::WInfoError();
    const float v = w::INextReal(text);
    return w::WInfoError() == w::ErrNoNumber ? 0.0f : v;
}

std::string name_before_colon(const std::string &word) {
    // Without a colon find gives npos and the minimum falls to Name_Width, so a name is cut at 50
    // characters at the latest.
    return std::string(trim(word.substr(0, std::min(word.find(':'), std::size_t{Name_Width}))));
}

// Succeeds only if the keyword yields exactly one number between the two lines; value is assigned
// even on failure.
bool one_number(int first, int last, std::string_view keyword, int &value) {
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    su::read_key_value(Generic_Graphics_State.file_lines, first, last, keyword, v, iv, n);
    value = iv[0];
    return n == 1;
}

// Quantity k (1-based) in block b: its value and standard deviation.
void quantity(int k, int b, float &value, float &sigma) {
    const auto &t = Sequential_Tables;
    const int s = t.blocks[static_cast<std::size_t>(b - 1)][0] - 1; // offset 0 at s + 1
    std::array<std::string, 4> words;
    // The first two quantities have no deviation read for them, so their sigma stays 0.
    value = sigma = 0;
    if (k == 1) {
        words_of(s + 1 + 4, words);
        value = number_of(words[2]);
    } else if (k == 2) {
        words_of(s + 1 + 5, words);
        value = number_of(words[1]);
    } else {
        // Quantities 3 to 5 are at offsets 6 to 8. From 6 on, the three lines of each phase are
        // passed over: quantity 6 is at offset 9 with one phase and at 12 with two. This must
        // agree with the order in which read_tables collects the names.
        words_of(s + 1 + (k <= 5 ? k + 3 : 3 * t.phase_count + k), words);
        value = number_of(words[2]);
        sigma = number_of(words[3]);
    }
}

// Takes counts and names from the first block alone; quantity then applies the same layout to
// every block. The counts must be read before the names, because they fix the size of the table
// and where the parameters begin.
bool read_tables(int &status) {
    auto &g = Generic_Graphics_State;
    auto &t = Sequential_Tables;
    t.blocks.clear();
    for (int l = 1; l <= g.line_count; ++l)
        if (starts_block(g.file_lines[static_cast<std::size_t>(l - 1)]))
            t.blocks.push_back({l, 0});
    t.block_count = static_cast<int>(t.blocks.size());
    if (t.block_count == 0)
        return fail(status, "No Sequential Blocks was found!");
    // A block ends just before the next one starts, and the last ends with the file: starts at 1
    // and 41 in 80 lines give 1 to 40 and 41 to 80.
    for (std::size_t k = 0; k < t.blocks.size(); ++k)
        t.blocks[k][1] = k + 1 < t.blocks.size() ? t.blocks[k + 1][0] - 1 : g.line_count;
    const int a = t.blocks[0][0], b = t.blocks[0][1];
    // A title that is already set is kept; only a blank one is taken from the file.
    if (trim(g.title).empty()) {
        int first = a;
        std::string text;
        su::read_key_str(g.file_lines, first, b, "NEW_REFINEMENT", text);
        g.title = std::string(trim(text.substr(0, std::min<std::size_t>(text.size(), 132))));
    }
    int patterns = 0;
    if (!one_number(a, b, "NUMPAR", t.parameter_count))
        return fail(status, "Error reading the number of Parameters!");
    if (!one_number(a, b, "N_PATT", patterns))
        return fail(status, "Error reading the number of Patterns!");
    if (!one_number(a, b, "NPHASE", t.phase_count))
        return fail(status, "Error reading the number of Phases!");
    // Five names precede the parameters: the two set here and three phase parameters. A negative
    // count still leaves room for these.
    t.names.assign(static_cast<std::size_t>(std::max(0, t.parameter_count) + 5), std::string());
    t.names[0] = "Temperature";
    t.names[1] = "Global Chi**2";
    t.name_count = 2;
    // Only the line is wanted: the library's number reader takes no "E+01" and would not
    // report where the value stands.
    int gline = a;
    std::string chi2;
    // gline goes in as the start of the search and is used afterwards as the keyword's line, from
    // which the name lines are counted.
    su::read_key_str(g.file_lines, gline, b, "GLOBAL_CHI_2", chi2);
    std::array<std::string, 4> words;
    for (int l = gline + 1; l <= gline + 3; ++l) {
        if (words_of(l, words) != 4)
            return fail(status, "Error reading the Phase Parameters!");
        t.names[static_cast<std::size_t>(t.name_count++)] = name_before_colon(words[1]);
    }
    const int from = gline + 3 * t.phase_count + 1;
    for (int l = from; l < from + t.parameter_count; ++l) {
        if (words_of(l, words) != 4)
            return fail(status, "Error reading the Plot Parameters!");
        t.names[static_cast<std::size_t>(t.name_count++)] = name_before_colon(words[1]);
    }
    // New tables drop the earlier check marks, since a row may now stand for another quantity.
    for (auto *c : {&t.x_choice, &t.y_choice, &t.error_choice, &t.marker_choice, &t.legend_choice})
        c->assign(static_cast<std::size_t>(t.name_count), 0);
    t.x_choice[0] = 1;
    return true;
}

int checked(int grid, int column, int row) {
    int state = 0;
    w::WGridGetCellCheckBox(grid, column, row, state);
    return state;
}

// Choices count from 0 and grid rows from 1, so entry 0 belongs to row 1.
void put_column(int grid, int column, const std::vector<int> &choice) {
    for (std::size_t r = 0; r < choice.size(); ++r)
        w::WGridPutCellCheckBox(grid, column, static_cast<int>(r) + 1, choice[r]);
}

void get_column(int grid, int column, std::vector<int> &choice) {
    for (std::size_t r = 0; r < choice.size(); ++r)
        choice[r] = checked(grid, column, static_cast<int>(r) + 1);
}

// Rows beyond the quantities cannot be checked.
void lock_spare_rows() {
    for (int r = Sequential_Tables.name_count + 1; r <= Min_Grid_Rows; ++r) {
        for (int c = 1; c <= 2; ++c)
            w::WGridStateCell(X_Grid, c, r, w::ReadOnly);
        for (int c = 1; c <= 5; ++c)
            w::WGridStateCell(Y_Grid, c, r, w::ReadOnly);
    }
}

// Error bars and markers can be chosen for the line plot only. The spare rows are locked again
// because the state is set for whole columns.
void error_marker_columns(int state) {
    w::WGridState(Y_Grid, 3, state);
    w::WGridState(Y_Grid, 4, state);
    lock_spare_rows();
}

void fill_dialog() {
    const auto &g = Generic_Graphics_State;
    const auto &t = Sequential_Tables;
    w::WDialogPutString(Title_Field, g.title);
    if (!trim(g.x_legend).empty())
        w::WDialogPutString(X_Legend_Field, g.x_legend);
    if (!trim(g.y_legend).empty())
        w::WDialogPutString(Y_Legend_Field, g.y_legend);
    const int rows = std::max(t.name_count, Min_Grid_Rows);
    w::WGridRows(X_Grid, rows);
    w::WGridRows(Y_Grid, rows);
    w::WGridState(X_Grid, 2, w::ReadOnly);
    w::WGridState(Y_Grid, 2, w::ReadOnly);
    for (int r = 1; r <= t.name_count; ++r) {
        w::WGridPutCellString(X_Grid, 2, r, t.names[static_cast<std::size_t>(r - 1)]);
        w::WGridPutCellString(Y_Grid, 2, r, t.names[static_cast<std::size_t>(r - 1)]);
    }
    for (int r = t.name_count + 1; r <= rows; ++r)
        for (int grid : {X_Grid, Y_Grid})
            w::WGridPutCellCheckBox(grid, 1, r, 0);
    lock_spare_rows();
    const bool line = g.plot_type == "polyl";
    if (!line)
        error_marker_columns(w::ReadOnly);
    // The marks come from the tables, so a dialog opened again without a new reading shows the
    // previous choices.
    put_column(X_Grid, 1, t.x_choice);
    put_column(Y_Grid, 1, t.y_choice);
    put_column(Y_Grid, 5, t.legend_choice);
    if (line) {
        put_column(Y_Grid, 4, t.marker_choice);
        put_column(Y_Grid, 3, t.error_choice);
    }
    w::WDialogPutRadioButton(g.plot_type == "histo"   ? Radio_Histogram
                             : g.plot_type == "polar" ? Radio_Polar
                                                      : Radio_Line);
}

// Keeps the grids to their limits while the dialog is open: one abscissa at most, and no more than
// Max_Generic_Curves ordinates.
void same_cell_change(const w::Win_Message &m) {
    auto &t = Sequential_Tables;
    // Column and row are packed in one number: 262147 is column 1, row 3.
    const int column = m.value4 / 262144, row = m.value4 % 262144;
    if (m.value1 == X_Grid && m.value3 == m.value4 && column == 1) {
        // The state is read before the column is cleared and put back afterwards, so checking a
        // row unchecks the others, while unchecking the checked row leaves none.
        const int state = checked(X_Grid, 1, row);
        for (int r = 1; r <= t.name_count; ++r)
            w::WGridPutCellCheckBox(X_Grid, 1, r, 0);
        w::WGridPutCellCheckBox(X_Grid, 1, row, state);
    } else if (m.value1 == Y_Grid && m.value3 == m.value4 && column == 1) {
        get_column(Y_Grid, 1, t.y_choice);
        if (std::count(t.y_choice.begin(), t.y_choice.end(), 1) > Max_Generic_Curves) {
            lkrn_gui_messages::Info_Message("Maximum number of curves attained!");
            // The box just checked is the one over the limit, so it is undone both in the grid and
            // in y_choice, which was read before the count.
            w::WGridPutCellCheckBox(Y_Grid, 1, row, 0);
            if (row >= 1 && row <= t.name_count)
                t.y_choice[static_cast<std::size_t>(row - 1)] = 0;
        }
    } else if (m.value1 == Radio_Line) {
        error_marker_columns(w::Enabled);
    } else if (m.value1 == Radio_Histogram || m.value1 == Radio_Polar) {
        error_marker_columns(w::ReadOnly);
    }
}

// The dialog's own loop; false on Cancel.
bool run_dialog() {
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field changes are wanted for this dialog only; Cancel switches them off below, and
    // take_choices does so after OK.
    w::WMessageEnable(w::FieldChanged, 1);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (itype == w::PushButton && m.value1 == Cancel_Button) {
            w::WMessageEnable(w::FieldChanged, 0);
            w::WDialogUnload(Seq_Dialog);
            return false;
        }
        // The dialog stays loaded on OK, because take_choices has still to read its fields.
        if (itype == w::PushButton && m.value1 == Ok_Button)
            return true;
        if (itype == w::FieldChanged && m.value1 == m.value2)
            same_cell_change(m);
    }
}

void take_choices() {
    auto &g = Generic_Graphics_State;
    auto &t = Sequential_Tables;
    int radio = Radio_Line;
    w::WDialogGetRadioButton(Radio_Line, radio);
    g.plot_type = radio == Radio_Histogram ? "histo" : radio == Radio_Polar ? "polar" : "polyl";
    for (auto [field, text] :
         {std::pair{Title_Field, &g.title}, std::pair{X_Legend_Field, &g.x_legend},
          std::pair{Y_Legend_Field, &g.y_legend}}) {
        w::WDialogGetString(field, *text);
        *text = std::string(trim(text->substr(0, std::min<std::size_t>(text->size(), 132))));
    }
    get_column(X_Grid, 1, t.x_choice);
    get_column(Y_Grid, 5, t.legend_choice);
    // For a histogram or polar plot the marker and error marks are left as they were, ready for
    // the next line plot.
    if (g.plot_type == "polyl") {
        get_column(Y_Grid, 4, t.marker_choice);
        get_column(Y_Grid, 3, t.error_choice);
    }
    get_column(Y_Grid, 1, t.y_choice);
    // Each checked row makes one curve, and every curve has one point per block.
    g.curve_count = static_cast<int>(std::count(t.y_choice.begin(), t.y_choice.end(), 1));
    g.point_count.fill(t.block_count);
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Seq_Dialog);
}

void fill_curves() {
    auto &g = Generic_Graphics_State;
    const auto &t = Sequential_Tables;
    // With no abscissa checked the dialog's default, the temperature, serves.
    const auto first = std::find(t.x_choice.begin(), t.x_choice.end(), 1);
    const int abscissa =
        first == t.x_choice.end() ? 1 : static_cast<int>(first - t.x_choice.begin()) + 1;
    g.allocate(t.block_count, g.curve_count);
    float value = 0, sigma = 0;
    // All curves share the abscissa, so it is parsed once per block and copied to each; with no
    // curve checked the loop is skipped.
    for (int i = 1; i <= t.block_count && g.curve_count >= 1; ++i) {
        quantity(abscissa, i, value, sigma);
        for (int j = 1; j <= g.curve_count; ++j)
            g.x(i, j) = value;
    }
    g.legend = {};
    g.error_bar = {};
    g.marker = {};
    int j = 0;
    for (int k = 1; k <= t.name_count; ++k) {
        const auto q = static_cast<std::size_t>(k - 1);
        if (t.y_choice[q] != 1)
            continue;
        // Curves are numbered in the order of the checked rows: rows 2 and 6 become curves 1 and
        // 2.
        ++j;
        const auto c = static_cast<std::size_t>(j - 1);
        g.legend[c] = t.legend_choice[q] == 1;
        g.marker[c] = t.marker_choice[q] == 1;
        g.error_bar[c] = t.error_choice[q] == 1;
        g.curve_name[c] = t.names[q].substr(0, std::min<std::size_t>(t.names[q].size(), 40));
        for (int i = 1; i <= t.block_count; ++i) {
            quantity(k, i, value, sigma);
            g.y(i, j) = value;
            g.e(i, j) = sigma;
        }
    }
}

} // namespace

// Leaves status 0 when the curves are filled and 1 on an error or Cancel. With read false the
// tables of the last reading are used again, with their check marks.
void Read_Seq_File(std::string_view file_name, bool read, int &status) {
    auto &g = Generic_Graphics_State;
    status = 0;
    const std::string file(trim(file_name));
    int nlines = 0;
    // The lines are counted even when read is false, so the file must still be there for the
    // tables to be used again.
    su::number_lines(file, nlines);
    if (nlines < 1) {
        fail(status, "No lines could be read");
        return;
    }
    if (read) {
        g.file_lines.assign(static_cast<std::size_t>(nlines), std::string());
        su::reading_lines(file, nlines, g.file_lines);
        for (auto &l : g.file_lines)
            l = l.substr(0, std::min<std::size_t>(l.size(), Generic_Line_Width));
        // Must be set before read_tables, which scans this many lines and whose words_of calls
        // reject any line beyond it.
        g.line_count = nlines;
        if (!read_tables(status))
            return;
    } else if (Sequential_Tables.block_count < 1) {
        fail(status, "No Sequential Blocks was found!");
        return;
    }
    w::WDialogLoad(Seq_Dialog);
    fill_dialog();
    if (!run_dialog()) {
        // Cancel gives no message, and the tables stay for a later call with read false.
        status = 1;
        return;
    }
    // take_choices comes first, as it sets the curve count by which fill_curves allocates.
    take_choices();
    fill_curves();
}

// The tables hold line numbers into file_lines, so the two are emptied together.
void Free_Generic_Tables() {
    auto &g = Generic_Graphics_State;
    g.file_lines.clear();
    g.line_count = 0;
    Sequential_Tables = {};
}

void Register_Generic_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Seq_Dialog;
    d.caption = "Generic Graphics Plots";
    d.fields = {{Label_Fields + 0, K::Label, "Plot Type"},
                {Radio_Line, K::Radio, "PolyLine"},
                {Radio_Histogram, K::Radio, "Histogram"},
                {Radio_Polar, K::Radio, "Polar"},
                {Label_Fields + 1, K::Label, "Legends"},
                {Label_Fields + 2, K::Label, "Title:"},
                {Title_Field, K::String, ""},
                {Label_Fields + 3, K::Label, "X axis:"},
                {X_Legend_Field, K::String, ""},
                {Label_Fields + 4, K::Label, "Y axis:"},
                {Y_Legend_Field, K::String, ""},
                {Label_Fields + 5, K::Label, "X Axis Plot"},
                {X_Grid, K::Grid, ""},
                {Label_Fields + 6, K::Label, "Y Axis Plot"},
                {Y_Grid, K::Grid, ""},
                {Label_Fields + 7, K::Label, "E=Error bar;  M= Marker;   L=Legend"},
                {Ok_Button, K::Push_Button, "OK"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    // The same 132 characters to which take_choices cuts the texts.
    d.companion.lengths = {{Title_Field, 132}, {X_Legend_Field, 132}, {Y_Legend_Field, 132}};
    // The column order is what the grid calls above count on: 1 the choice, 2 the name, then in
    // the Y grid 3 error bar, 4 marker and 5 legend.
    d.companion.grids = {
        {X_Grid, 0, {{K::Check_Box, 3, "", ""}, {K::String, 30, "Parameter", ""}}, 0, {}},
        {Y_Grid,
         0,
         {{K::Check_Box, 3, "", ""},
          {K::String, 30, "Parameter", ""},
          {K::Check_Box, 3, "E", ""},
          {K::Check_Box, 3, "M", ""},
          {K::Check_Box, 3, "L", ""}},
         0,
         {}}};
    kit::register_dialog(d);
}

} // namespace lkrn_plotter
