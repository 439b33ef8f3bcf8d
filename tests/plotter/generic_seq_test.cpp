// The sequential-results reader on files that kstr writes when its control file asks for
// the sequential summary (Rpa -3, then -2 in the file written back, so that a second run
// appends), and its selection dialog 175 driven as a person would.
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <fstream>
#include <map>
#include <sstream>

#include "plotter/generic/generic_graphics.h"
#include "plotter_test.h"
#include "sequential_runs.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;
using lkrn_test_support::sequential_run;
using lkrn_test_support::words;

// Column 1 of either grid holds the choice itself: the abscissa in X_Grid, a curve in Y_Grid. In
// Y_Grid columns 3, 4 and 5 are E, M and the legend.
constexpr int Dialog = 175, X_Grid = 1633, Y_Grid = 1634, Ok = 1, Cancel = 2, Histogram = 1639;

// A newline at the end of the text adds no empty line, and an empty text gives no lines.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        v.push_back(l);
    return v;
}

// Null when the dialog is not loaded or the field is not a table, which the last test uses to see
// that the dialog has gone.
QTableWidget *grid(int field) {
    return qobject_cast<QTableWidget *>(w::detail::field_widget(Dialog, field));
}
// Columns and rows count from 1 as in the dialog, and Qt's from 0: tick(Y_Grid, 1, 2) changes
// item(1, 0). The item's change signal fires as it does for a click, so the dialog can react.
void tick(int field, int column, int row, bool on = true) {
    grid(field)->item(row - 1, column - 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
// Asks through the Winteracter call and not the Qt item, so the test sees the state the dialog's
// own code would read.
bool ticked(int field, int column, int row) {
    int s = 0;
    w::WGridGetCellCheckBox(field, column, row, s);
    return s == 1;
}
// The cast is unchecked: the field must exist and be a button, so the dialog has to be open.
void press(int field) {
    static_cast<QAbstractButton *>(w::detail::field_widget(Dialog, field))->click();
}

// Read_Seq_File doesn't return until its dialog is closed, so a test hands over its clicks
// beforehand as steps. The last step must press Ok or Cancel, or the read would go on waiting.
class Generic_Seq : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        p::Generic_Graphics_State = {};
        p::Sequential_Tables = {};
    }

    // Reads the file, running steps in the dialog one after the other once it waits.
    int read(const std::string &file, bool first, std::vector<std::function<void()>> steps) {
        // Has to come before the read, which blocks; nothing placed after that call could work the
        // dialog.
        schedule(std::move(steps), 0);
        int status = -5;
        p::Read_Seq_File(file, first, status);
        return status;
    }
    // Runs step k and then arranges step k + 1, so control goes back to the event loop between
    // steps and the dialog can handle one click before the next. An index past the end stops the
    // chain.
    void schedule(std::vector<std::function<void()>> steps, std::size_t k) {
        if (k >= steps.size())
            return;
        // The lambda holds its own copy of steps because this call has returned by the time it
        // runs.
        later(
            [this, steps, k] {
                steps[k]();
                schedule(steps, k + 1);
            },
            20);
    }
};

TEST_F(Generic_Seq, TwoRunsOfKstrGiveTwoPointsPerQuantityAsTheFileHoldsThem) {
    const fs::path seq = sequential_run(2, false);
    // Expected values come from the file kstr has just written, so the test doesn't depend on
    // fixed refinement results.
    const auto text = lines_of(read_file(seq));
    // The file's own values, by their keywords and the lines after them.
    std::vector<float> chi2, volume, volume_sd;
    std::vector<std::string> parameters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto w = words(text[i]);
        if (!w.empty() && w[0] == "GLOBAL_CHI_2")
            chi2.push_back(std::stof(w[1]));
        if (w.size() == 4 && w[1] == "Unit_Cell_Volume:") {
            volume.push_back(std::stof(w[2]));
            volume_sd.push_back(std::stof(w[3]));
        }
        // Parameter names are gathered between the first block's volume and the second block's
        // chi-square, so they are counted once. The digits in front of the name are cut off: a
        // word like 7abc would give abc.
        if (chi2.size() == 1 && volume.size() == 1 && w.size() == 3 && i > 8)
            parameters.push_back(w[0].substr(w[0].find_first_not_of("0123456789")));
    }
    // The loop at the end indexes chi2 by block, so a short list must stop the test here.
    ASSERT_EQ(chi2.size(), 2u);
    ASSERT_EQ(parameters.size(), 31u);

    // Rows follow the order of the names: row 2 is Global Chi**2 and row 4 is Unit_Cell_Volume.
    // The third tick asks for a legend on row 4.
    const int status = read(seq.string(), true, {[] {
                                tick(Y_Grid, 1, 2);
                                tick(Y_Grid, 1, 4);
                                tick(Y_Grid, 5, 4);
                                press(Ok);
                            }});
    ASSERT_EQ(status, 0);
    const auto &t = p::Sequential_Tables;
    const auto &g = p::Generic_Graphics_State;
    EXPECT_EQ(t.block_count, 2);
    // Five fixed quantities come ahead of the refined parameters, so 5 + 31 = 36 names are
    // expected.
    std::vector<std::string> expected{"Temperature", "Global Chi**2", "R_Bragg(%)",
                                      "Unit_Cell_Volume", "Weight_Fraction"};
    expected.insert(expected.end(), parameters.begin(), parameters.end());
    EXPECT_EQ(std::vector<std::string>(t.names.begin(), t.names.begin() + t.name_count), expected);
    EXPECT_EQ(g.title, "PBSO4.CWN");
    EXPECT_EQ(g.plot_type, "polyl");
    ASSERT_EQ(g.curve_count, 2);
    EXPECT_EQ(g.point_count[0], 2);
    // Curves are numbered by the rows chosen: rows 2 and 4 become curves 1 and 2, at indices 0 and
    // 1.
    EXPECT_EQ(g.curve_name[0], "Global Chi**2");
    EXPECT_EQ(g.curve_name[1], "Unit_Cell_Volume");
    // The flags follow the curve number and not the grid row, so the tick on row 4 lands at index
    // 1.
    EXPECT_TRUE(g.legend[1]);
    EXPECT_FALSE(g.legend[0]);
    // x, y and e take the point first and then the curve, both from 1, while the vectors read from
    // the file start at 0.
    for (int i = 1; i <= 2; ++i) {
        auto &s = p::Generic_Graphics_State;
        EXPECT_FLOAT_EQ(s.y(i, 1), chi2[i - 1]);
        // Chi-square has no deviation in the file and gets 0, whereas the volume brings its own.
        EXPECT_FLOAT_EQ(s.e(i, 1), 0);
        EXPECT_FLOAT_EQ(s.y(i, 2), volume[i - 1]);
        EXPECT_FLOAT_EQ(s.e(i, 2), volume_sd[i - 1]);
        EXPECT_FLOAT_EQ(s.x(i, 1), 0); // the temperature the data file gives
        EXPECT_FLOAT_EQ(s.x(i, 2), s.x(i, 1));
    }
}

TEST_F(Generic_Seq, BlocksSplitByAnyNewRefinementLineAndWordsThatAreNoNumbersReadZero) {
    const auto text = lines_of(read_file(sequential_run(2, false)));
    std::size_t second = 1;
    while (words(text[second]).front() != "NEW_REFINEMENT")
        ++second;
    // One block only; then the second block opened in lower case after blanks, with its
    // temperature 295 and a chi-square that is no number.
    std::string one, two;
    // one stops before the second block. two keeps the whole file, with three lines replaced at
    // fixed distances from that block's opening: 0, 4 and 5.
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string l = text[i];
        if (i < second)
            one += l + "\n";
        if (i == second)
            l = "   new_refinement       second";
        if (i == second + 4)
            l = "PARVAL     0    295.0000        0";
        // Asterisks are what Fortran prints when a number is too wide for its field; the reader is
        // expected to turn them into 0.
        if (i == second + 5)
            l = "GLOBAL_CHI_2  ********";
        two += l + "\n";
    }
    const std::string f1 = scratch("one.seq"), f2 = scratch("two.seq");
    write_file(f1, one);
    write_file(f2, two);
    const auto chi2_only = [] {
        tick(Y_Grid, 1, 2);
        press(Ok);
    };
    ASSERT_EQ(read(f1, true, {chi2_only}), 0);
    EXPECT_EQ(p::Sequential_Tables.block_count, 1);
    EXPECT_EQ(p::Generic_Graphics_State.point_count[0], 1);
    EXPECT_GT(p::Generic_Graphics_State.y(1, 1), 0);

    // A title already set stays; with no abscissa checked the temperature serves.
    p::Generic_Graphics_State.title = "Kept";
    ASSERT_EQ(read(f2, true, {[] {
                       // Takes away the abscissa that is checked when the dialog opens.
                       tick(X_Grid, 1, 1, false);
                       tick(Y_Grid, 1, 2);
                       press(Ok);
                   }}),
              0);
    auto &g = p::Generic_Graphics_State;
    EXPECT_EQ(p::Sequential_Tables.block_count, 2);
    EXPECT_EQ(g.title, "Kept");
    EXPECT_EQ(g.point_count[0], 2);
    // Point 2 is the second block, so 295 comes from the replaced PARVAL line, and the chi-square
    // below from the asterisks.
    EXPECT_FLOAT_EQ(g.x(2, 1), 295);
    EXPECT_FLOAT_EQ(g.y(2, 1), 0);
}

TEST_F(Generic_Seq, DialogKeepsOneAbscissaFortyCurvesAndItsChoicesUntilOk) {
    const std::string seq = sequential_run(1, true).string();
    bool x_first = true, x_third = false;
    int checked = 0;
    // Queued ahead for the box that the forty-first curve raises while the dialog is still open.
    answer(1); // the information box
    ASSERT_EQ(read(seq, true,
                   {[] { tick(X_Grid, 1, 3); },
                    [&] {
                        // Looked at one step after the tick, when the dialog has had time to clear
                        // the earlier abscissa.
                        x_first = ticked(X_Grid, 1, 1);
                        x_third = ticked(X_Grid, 1, 3);
                        for (int r = 1; r <= 40; ++r)
                            tick(Y_Grid, 1, r);
                        tick(Y_Grid, 4, 2);
                    },
                    [] { tick(Y_Grid, 1, 41); },
                    [&] {
                        // Counts over all 41 rows, so a result of 40 means the last tick was taken
                        // back.
                        for (int r = 1; r <= 41; ++r)
                            checked += ticked(Y_Grid, 1, r) ? 1 : 0;
                        press(Ok);
                    }}),
              0);
    EXPECT_FALSE(x_first);
    EXPECT_TRUE(x_third);
    EXPECT_EQ(checked, 40);
    ASSERT_EQ(p::Sequential_Tables.name_count, 41);
    EXPECT_EQ(asked().back().text, "Maximum number of curves attained!");
    EXPECT_EQ(asked().back().title, "Information Message");
    auto &g = p::Generic_Graphics_State;
    EXPECT_EQ(g.curve_count, 40);
    // Row 2 was ticked in the M column, and as the rows are chosen from the first one on, it is
    // curve 2 at index 1.
    EXPECT_TRUE(g.marker[1]);
    // The abscissa is the third quantity, R_Bragg.
    EXPECT_FLOAT_EQ(g.x(1, 1), g.y(1, 3));

    // Reopened: Histogram greys E and M, and the marker choice still applies.
    bool greyed = false;
    // Passing false for first reopens the dialog on the tables already read, with the earlier
    // choices still checked.
    ASSERT_EQ(read(seq, false,
                   {[] { press(Histogram); },
                    [&] {
                        greyed = !(grid(Y_Grid)->item(0, 3)->flags() & Qt::ItemIsUserCheckable) &&
                                 !(grid(Y_Grid)->item(0, 2)->flags() & Qt::ItemIsUserCheckable);
                        press(Ok);
                    }}),
              0);
    EXPECT_TRUE(greyed);
    EXPECT_EQ(g.plot_type, "histo");
    EXPECT_TRUE(g.marker[1]);

    // Cancel changes nothing of the curves.
    const auto before = g;
    // before is a full copy while g still refers to the live state. Cancel gives status 1, and the
    // unticked curve must not reach the arrays.
    ASSERT_EQ(read(seq, false, {[] {
                       tick(Y_Grid, 1, 1, false);
                       press(Cancel);
                   }}),
              1);
    EXPECT_EQ(g.curve_count, before.curve_count);
    EXPECT_EQ(g.point_count, before.point_count);
    EXPECT_EQ(g.Y, before.Y);
    EXPECT_EQ(g.X, before.X);
    EXPECT_EQ(g.E, before.E);
    EXPECT_EQ(g.marker, before.marker);
    EXPECT_EQ(g.plot_type, "histo");
}

TEST_F(Generic_Seq, FewerThanFourQuantitiesStillShowFourRowsThatCannotBeChecked) {
    const std::string seq = sequential_run(2, false).string();
    ASSERT_EQ(read(seq, true, {[] { press(Ok); }}), 0);
    // Cuts the tables down to two quantities by hand. The five choice vectors have to shrink with
    // name_count, and the read below passes false so that the cut tables are used.
    p::Sequential_Tables.name_count = 2;
    for (auto *c : {&p::Sequential_Tables.x_choice, &p::Sequential_Tables.y_choice,
                    &p::Sequential_Tables.error_choice, &p::Sequential_Tables.marker_choice,
                    &p::Sequential_Tables.legend_choice})
        c->resize(2);
    int rows = 0;
    bool locked = false, open = false;
    ASSERT_EQ(read(seq, false, {[&] {
                       rows = grid(Y_Grid)->rowCount();
                       const auto checkable = [](int field, int column, int row) {
                           return bool(grid(field)->item(row - 1, column - 1)->flags() &
                                       Qt::ItemIsUserCheckable);
                       };
                       // Rows 3 and 4 are filler without a quantity, so their cells must refuse a
                       // check; rows 1 and 2 still accept one.
                       locked = !checkable(X_Grid, 1, 3) && !checkable(Y_Grid, 1, 4) &&
                                !checkable(Y_Grid, 5, 3);
                       open = checkable(Y_Grid, 1, 2) && checkable(X_Grid, 1, 1);
                       tick(Y_Grid, 1, 1);
                       press(Ok);
                   }}),
              0);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(grid(X_Grid), nullptr); // unloaded
    EXPECT_TRUE(locked);
    EXPECT_TRUE(open);
    EXPECT_EQ(p::Generic_Graphics_State.curve_count, 1);
}

} // namespace
