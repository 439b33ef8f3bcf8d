// The efficiency correction and the multiply grid: a file written by "Fourier filtering" turns
// profile 1 into its smoothed copy, the reader's free format and its limits, and dialog 159's
// normalisation, repeated Apply, Save and refusals, all through their menu commands.
#include "plotter/profiles/profile_efficiency.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include "library/runtime/format.h"
#include "pbso4_fixture.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/operations/efficiency.h"
#include "plotter/profiles/profile_smoothing.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Plotter_Test;

// Menu command numbers that the tests hand to command(); the dialogs' own field numbers stay
// inline below.
constexpr int Fourier = 40020, Apply_Efficiency = 40163, Multiply = 40162;

// The fixture resets the cumulative shifts and multipliers because they are global to the plotter
// and outlive a dialog: Save writes them, so a multiplication left over from one test would change
// the file another test compares.
class Efficiency : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        // The neutral values are 0 for a shift, which is added, and 1 for a multiplier, which
        // accumulates as a product and is written as its reciprocal.
        std::fill(p::Cumulative_X_Shift.begin(), p::Cumulative_X_Shift.end(), 0.0f);
        std::fill(p::Cumulative_Y_Multiplier.begin(), p::Cumulative_Y_Multiplier.end(), 1.0f);
    }
    // Queues the reply to the file question, so it has to be called before the command that asks
    // it.
    void choose(const std::filesystem::path &file) {
        kit::Kit_Answer a;
        a.path = file.string();
        answers.push_back(a);
    }
    // The cast is unchecked: field must be a push button of dialog 159, and the dialog must be
    // open when this runs.
    static void click(int field) {
        static_cast<QPushButton *>(w::detail::field_widget(159, field))->click();
    }
};

TEST_F(Efficiency, FourierRatiosTurnProfileOneIntoItsSmoothedCopy) {
    start_plotter();
    load_pbso4("a.xye");
    auto &l = p::Profile_List;
    p::Plot_ReMake();
    // The answers are scheduled before command() because the dialog opens inside it. They set a
    // window of 5, ask for a new profile and for the efficiency file, then press OK.
    later([] {
        static_cast<QSpinBox *>(w::detail::field_widget(140, 1282))->setValue(5);
        static_cast<QCheckBox *>(w::detail::field_widget(140, 1330))->setChecked(true);
        static_cast<QCheckBox *>(w::detail::field_widget(140, 1647))->setChecked(true);
        static_cast<QPushButton *>(w::detail::field_widget(140, 1))->click();
    });
    command(Fourier);
    ASSERT_EQ(l.nperfiles, 2);
    // These are copies, not references, since Apply changes both profiles in place and the
    // originals are needed for comparison.
    const auto raw = l.Profiles[0].y, variance = l.Profiles[0].sigma, smooth = l.Profiles[1].y;
    // The sigma check below divides by the ratio squared, which is right only while the field
    // holds variances.
    ASSERT_TRUE(l.Profiles[0].sigma_is_variance);

    choose(start / "curvista-2006.eff");
    command(Apply_Efficiency);
    const auto &one = l.Profiles[0];
    float lo = one.y[0], hi = one.y[0];
    for (std::size_t k = 0; k < raw.size(); ++k) {
        // The file keeps five decimals of the ratio.
        const float eff = raw[k] / smooth[k];
        // Dividing by raw/smooth gives smooth back: 110 over a smoothed 100 is a ratio of 1.1, and
        // 110/1.1 is 100. An error d in the ratio moves the quotient by raw*d/eff^2, so the
        // tolerance grows with the counts; 1e-5 is twice the largest rounding error of five
        // decimals.
        ASSERT_NEAR(one.y[k], smooth[k], 1e-5f * raw[k] / (eff * eff) + 1e-3f) << k;
        ASSERT_NEAR(one.sigma[k], variance[k] / (eff * eff), 2e-5f * variance[k]) << k;
        // The smoothed profile is divided by the same ratios.
        ASSERT_NEAR(l.Profiles[1].y[k], smooth[k] / eff, 1e-4f * smooth[k]) << k;
        lo = std::min(lo, one.y[k]);
        hi = std::max(hi, one.y[k]);
    }
    // Exact equality is intended: the limits have to be recomputed from the corrected points, not
    // scaled from the old ones.
    EXPECT_EQ(one.y_min, lo);
    EXPECT_EQ(one.y_max, hi);
}

TEST_F(Efficiency, ReaderTakesFreeFormatUpToTheFirstNonNumber) {
    start_plotter();
    add_profile(5, 10, 1, "a.dat"); // y = 0 1 2 3 4
    add_profile(3, 10, 1, "b.dat");
    auto &l = p::Profile_List;
    // With sigma at 4, a ratio of 2 must leave 4/2^2 = 1, which tells a variance apart from a
    // standard deviation, where 2 would remain.
    for (auto &v : l.Profiles[0].sigma)
        v = 4;
    // A record is a point number, an x shift and a ratio. The text mixes trailing words, a blank
    // line, commas and a record continued on the next line. Point 99 lies beyond both profiles and
    // must touch nothing.
    write_file(start / "e.eff", "    2   0.50000   2.00000 trailing words\n"
                                "\n"
                                "3, 0.0,\n"
                                "  0.0\n"
                                "   99   1.0   4.0\n"
                                "4 0.0 0.00005\n"
                                "5 0.0 -2\n"
                                "1.5 0 8\n"
                                "1 0.0 8\n");
    choose(start / "e.eff");
    command(Apply_Efficiency);
    const auto &a = l.Profiles[0];
    // The second column is added to x: point 2 moves from 11 to 11 + 0.5 = 11.5.
    EXPECT_EQ(a.x, (std::vector<float>{10, 11.5f, 12, 13, 14}));
    // Point 2 halved; 3 (efficiency 0), 4 (below 1e-4) and 5 (negative) kept; the record
    // with a decimal point in its index ended the reading, so point 1 is kept too.
    EXPECT_EQ(a.y, (std::vector<float>{0, 0.5f, 2, 3, 4}));
    EXPECT_EQ(a.sigma, (std::vector<float>{4, 1, 4, 4, 4}));
    // The same file is applied to the shorter profile, where points 4 and 5 are out of range as
    // well.
    EXPECT_EQ(l.Profiles[1].y, (std::vector<float>{0, 0.5f, 2}));
    EXPECT_EQ(a.y_max, 4);

    // Cancel: nothing; a file that is not there: named.
    kit::Kit_Answer none;
    none.cancelled = true;
    answers.push_back(none);
    command(Apply_Efficiency);
    EXPECT_EQ(l.Profiles[0].y[1], 0.5f);
    choose(start / "missing.eff");
    // Queues the reply that closes the error message; asked() then holds its text.
    answer(1);
    command(Apply_Efficiency);
    EXPECT_EQ(asked().back().text, "ERROR opening the file " + (start / "missing.eff").string());
}

TEST_F(Efficiency, MultiplyGridNormalisesAppliesTwiceAndSaves) {
    start_plotter();
    add_profile(5, 10, 1, "a.dat"); // y_max 4
    add_profile(9, 10, 1, "b.dat"); // y_max 8
    auto &l = p::Profile_List;
    for (auto &v : l.Profiles[0].sigma)
        v = 1;
    p::Plot_ReMake();
    // Steps that depend on the dialog having handled a click are nested in a further later(), so
    // the grid is read and Apply pressed again after the previous action took effect.
    later([this] {
        EXPECT_EQ(w::WGridInfoRows(1527), 2);
        // The target maximum of 1000 is turned into one multiplier per row, 1000/4 = 250 and
        // 1000/8 = 125, without changing the profiles yet.
        w::WDialogPutReal(1666, 1000.0f);
        click(1665);
        later([this] {
            float g1 = 0, g2 = 0;
            w::WGridGetCellReal(1527, 4, 1, g1);
            w::WGridGetCellReal(1527, 4, 2, g2);
            EXPECT_FLOAT_EQ(g1, 250);
            EXPECT_FLOAT_EQ(g2, 125);
            // Ticks the rows; Apply refuses a grid with no tick, as the end of this test shows.
            click(1332);
            click(1532);
            later([this] {
                EXPECT_FLOAT_EQ(p::Profile_List.Profiles[0].y_max, 1000);
                EXPECT_FLOAT_EQ(p::Profile_List.Profiles[1].y_max, 1000);
                click(1532); // again: the multiplier squared
                later([this] { click(1533); });
            });
        });
    });
    command(Multiply);
    // Point 1 started at y = 1 and sigma = 1. Two passes of 250 give 250^2 for y and 250^4 for the
    // variance.
    EXPECT_FLOAT_EQ(l.Profiles[0].y[1], 250.0f * 250.0f);
    EXPECT_FLOAT_EQ(l.Profiles[0].sigma[1], 250.0f * 250.0f * 250.0f * 250.0f);
    EXPECT_FLOAT_EQ(p::Cumulative_Y_Multiplier[0], 62500.0f);
    EXPECT_FLOAT_EQ(p::Cumulative_Y_Multiplier[1], 125.0f * 125.0f);
    EXPECT_TRUE(asked().empty()); // "Cancelled" is not shown

    // Multiplier -1 and shift 0.5 on profile 2 only, then Save: the file holds 1/multiplier.
    later([this] {
        // The two values are entered above the grid and copied into its columns by 1529 and 1528.
        // Both rows receive them, so the tick in row 2 alone decides which profile moves.
        w::WDialogPutReal(1531, -1.0f);
        click(1529);
        w::WDialogPutReal(1530, 0.5f);
        click(1528);
        w::WGridPutCellCheckBox(1527, 2, 2, 1);
        click(1532);
        later([this] {
            // Save waits for its own step because it writes the cumulative values, which Apply has
            // to update first.
            click(1534);
            later([this] { click(1533); });
        });
    });
    // Read before command(), since the scheduled callback changes them while it runs.
    const float hi = l.Profiles[1].y_max, lo = l.Profiles[1].y_min;
    command(Multiply);
    EXPECT_EQ(l.Profiles[1].y_max, -hi);
    EXPECT_EQ(l.Profiles[1].y_min, -lo);
    EXPECT_FLOAT_EQ(l.Profiles[1].x[0], 10.5f);
    const std::string saved = read_file(start / "curvista-2006.eff");
    // Row 1 keeps the 62500 of the earlier dialog, so its reciprocal 0.000016 prints as 0.00002.
    // Row 2 has 15625 times -1, and -0.000064 prints as -0.00006.
    const std::string want =
        lkrn_runtime::write_fmt("(i5,2f14.5)", {1, 0.0f, 1.0f / 62500.0f}) + "\n" +
        lkrn_runtime::write_fmt("(i5,2f14.5)", {2, 0.5f, -1.0f / (125.0f * 125.0f)}) + "\n";
    EXPECT_EQ(saved, want);

    // Nothing ticked: refused, and the dialog closes.
    answer(1);
    later([this] { click(1532); });
    command(Multiply);
    EXPECT_EQ(asked().back().text, "ERROR: No profile selected to multiply");
}

// A ticked row whose shift or multiplier reads as no number is named; no profile moves and
// the cumulative shifts and multipliers that Save writes stay, until the cell is mended.
TEST_F(Efficiency, MultiplyGridCellThatDoesNotReadAppliesNothing) {
    // Column 3 is the shift and column 4 the multiplier. The texts cover letters, a decimal comma,
    // an empty cell, a number too large for a float, and "nan", which some parsers accept.
    const struct {
        int column, row;
        const char *text, *message;
    } cases[] = {{3, 2, "abc", "X shift of b.dat: a number is needed"},
                 {4, 1, "1,5", "Y multiplier of a.dat: a number is needed"},
                 {4, 2, "", "Y multiplier of b.dat: a number is needed"},
                 {3, 1, "1e400", "X shift of a.dat: a number is needed"},
                 {4, 2, "nan", "Y multiplier of b.dat: a number is needed"}};
    start_plotter();
    add_profile(5, 10, 1, "a.dat");
    add_profile(9, 10, 1, "b.dat");
    auto &l = p::Profile_List;
    p::Plot_ReMake();
    const auto x = l.Profiles[0].x, y = l.Profiles[0].y, x2 = l.Profiles[1].x, y2 = l.Profiles[1].y;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        answer(1);
        later([this, c] {
            // Both rows are refilled with good values, so a single cell is wrong in each case and
            // the other row would move if Apply worked row by row.
            for (int r = 1; r <= 2; ++r) {
                w::WGridPutCellCheckBox(1527, 2, r, 1);
                w::WGridPutCellString(1527, 3, r, "0.5");
                w::WGridPutCellString(1527, 4, r, "2");
            }
            w::WGridPutCellString(1527, c.column, c.row, c.text);
            click(1532);
            // This refusal leaves the dialog open for mending, so it still has to be closed here.
            later([this] { click(1533); });
        });
        command(Multiply);
        ASSERT_FALSE(asked().empty());
        EXPECT_EQ(asked().back().text, c.message);
        EXPECT_EQ(l.Profiles[0].x, x);
        EXPECT_EQ(l.Profiles[0].y, y);
        EXPECT_EQ(l.Profiles[1].x, x2);
        EXPECT_EQ(l.Profiles[1].y, y2);
        EXPECT_EQ(p::Cumulative_X_Shift[0], 0.0f);
        EXPECT_EQ(p::Cumulative_Y_Multiplier[1], 1.0f);
    }
    // Mended (" 2 " with its blanks reads): both profiles move.
    later([this] {
        for (int r = 1; r <= 2; ++r) {
            w::WGridPutCellCheckBox(1527, 2, r, 1);
            w::WGridPutCellString(1527, 3, r, "0.5");
            w::WGridPutCellString(1527, 4, r, " 2 ");
        }
        click(1532);
        later([this] { click(1533); });
    });
    command(Multiply);
    // One shift of 0.5 and one factor of 2 from the starting values show that the five refused
    // attempts left nothing behind.
    EXPECT_FLOAT_EQ(l.Profiles[1].x[0], x2[0] + 0.5f);
    EXPECT_FLOAT_EQ(l.Profiles[0].y[1], 2 * y[1]);
    EXPECT_FLOAT_EQ(p::Cumulative_Y_Multiplier[1], 2.0f);
}

TEST_F(Efficiency, SaveOfAMultiplierOfTwo) {
    start_plotter();
    add_profile(5, 10, 1, "a.dat");
    p::Plot_ReMake();
    // Kept per slot from earlier runs of the dialog.
    p::Cumulative_Y_Multiplier[0] = 2;
    p::Cumulative_X_Shift[0] = 0.25f;
    later([this] {
        // Save is pressed without Apply, so the file must come from the stored values and not from
        // the grid.
        click(1534);
        later([this] { click(1533); });
    });
    command(Multiply);
    // The expected line is spelled out here, which pins the column widths of 5, 14 and 14
    // independently of write_fmt. The multiplier 2 appears as 1/2.
    EXPECT_EQ(read_file(start / "curvista-2006.eff"), "    1       0.25000       0.50000\n");
}

} // namespace
