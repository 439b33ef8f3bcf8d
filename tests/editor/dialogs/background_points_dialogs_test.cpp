// The background points and background definition dialogs of the refinement dialog: modes,
// the .bgr import, the 277 points of the model, the coefficient slots by kind, and storing
// only what reads.
#include <array>
#include <sstream>

#include "editor/dialogs/background_definition_dialog.h"
#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/background_points_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// The fixture drives both dialogs the way a user does, on pattern 1 of the loaded model. A helper
// changes a field and hands the matching message to the dialog's handler, and the tests then look
// at the grids, at the message boxes and at the engine tables.
class Background_Points_Test : public Dialog_Test {
protected:
    // Gives back the handler's own answer: true while the dialog stays open, as after Import or a
    // refused OK, and false once button 1 is accepted or button 2 cancels.
    static bool press(int button) {
        return v::Background_Points_Message(w::PushButton,
                                            message(v::Background_Points_Info_Dialog, button));
    }
    static bool press_definition(int button) {
        return v::Background_Definition_Message(
            w::PushButton, message(v::Background_Definition_Info_Dialog, button));
    }
    // Two steps: the button is set, then the change is reported to the handler by hand, so that
    // the handler's reaction to the new mode has run when the helper returns.
    static void choose(int radio) {
        w::WDialogPutRadioButton(radio);
        v::Background_Points_Message(w::FieldChanged,
                                     message(v::Background_Points_Info_Dialog, radio));
    }
    // Works like choose: the handler reads the new number from the field when the message arrives,
    // and may put a lower one back, which count() then shows.
    static void set_count(int n) {
        w::WDialogPutInteger(v::Bgp_Count, n);
        v::Background_Points_Message(w::FieldChanged,
                                     message(v::Background_Points_Info_Dialog, v::Bgp_Count));
    }
    // The group is asked through Bgp_Linear, and the answer is the identifier of the chosen
    // button, so it compares directly with Bgp_Linear or Bgp_Splines.
    static int radio() {
        int r = 0;
        w::WDialogGetRadioButton(v::Bgp_Linear, r);
        return r;
    }
    static int count() {
        int n = 0;
        w::WDialogGetInteger(v::Bgp_Count, n);
        return n;
    }
    static std::string cell(int grid, int column, int row) {
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    // n points at 10, 20, ... with intensities 100, 101, ... and codes 10 k + 1.
    static void points(int nba) {
        // The sign of nba is kept in the model, while the loop fills as many points as its
        // absolute value. Point i lies at index i - 1 of the positions but in slot 13 + i of the
        // values and codes: point 2 has position 20, intensity 101 in slot 15 and code 421.
        v::Store_Signed_Nba(1, nba);
        for (int i = 1; i <= std::abs(nba); ++i) {
            t::Background_Position(1)[static_cast<std::size_t>(i - 1)] = 10.0f * i;
            t::Pattern_Globals.value(1, 13 + i) = 99.0f + i;
            t::Pattern_Globals.code(1, 13 + i) = 10.0f * (i + 40) + 1;
        }
    }
    // Columns and rows count from 1 here and from 0 in Qt, hence the subtractions. One flag is
    // enough, as a number cell is editable and a box cell is checkable; a grid or cell that is not
    // found counts as not editable.
    static bool cell_editable(int dialog, int grid, int column, int row) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(dialog, grid));
        auto *it = g ? g->item(row - 1, column - 1) : nullptr;
        return it && (it->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    }
};

TEST_F(Background_Points_Test, LinearAndSplineModes) {
    open_example("pbso4n", "pbso4n");
    // The sign of Nba picks the mode: 7 opens as linear interpolation and -7 as splines over the
    // same seven points. The refinement boxes and Refine All can be used in the linear mode and
    // are locked for splines.
    const struct {
        int nba, radio;
        bool boxes;
        const char *title;
    } cases[] = {{7, v::Bgp_Linear, true,
                  "Linear interpolation between a set of Background Points: Pattern 1"},
                 {-7, v::Bgp_Splines, false,
                  "Interpolation by Cubic splines between a set of Background Points: Pattern 1"}};
    for (const auto &c : cases) {
        points(c.nba);
        v::Open_Background_Points_Dialog(1);
        EXPECT_EQ(title_of(v::Background_Points_Info_Dialog), c.title);
        EXPECT_EQ(radio(), c.radio);
        EXPECT_EQ(w::WGridInfoRows(v::Bgp_Grid), 7);
        EXPECT_EQ(row_label(v::Background_Points_Info_Dialog, v::Bgp_Grid, 7), "  7");
        EXPECT_EQ(cell(v::Bgp_Grid, 1, 2), "      20.000");
        EXPECT_EQ(cell(v::Bgp_Grid, 2, 2), "     101.000");
        EXPECT_EQ(cell_editable(v::Background_Points_Info_Dialog, v::Bgp_Grid, 3, 1), c.boxes);
        EXPECT_EQ(enabled(v::Background_Points_Info_Dialog, v::Bgp_Refine_All), c.boxes);
        // Cancel closes the dialog, so the next case opens it afresh on its own points.
        EXPECT_FALSE(press(2));
    }
    // Ticked points keep their number, a newly ticked one gets a fresh one on save.
    points(7);
    // Point 2 loses its code, so its box starts unticked. Below, row 2 is ticked, row 3 is
    // unticked and row 4 gets a new intensity, which belong to slots 15, 16 and 17.
    t::Pattern_Globals.code(1, 15) = 0.0f;
    v::Open_Background_Points_Dialog(1);
    w::WGridPutCellCheckBox(v::Bgp_Grid, 3, 2, 1);
    w::WGridPutCellCheckBox(v::Bgp_Grid, 3, 3, 0);
    w::WGridPutCellString(v::Bgp_Grid, 2, 4, "150.5");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(v::Signed_Nba(1), 7);
    // After OK a ticked point holds the bare codeword 1, whether it had no code before, as slot
    // 15, or held 411, as slot 14. The unticked slot 16 holds 0.
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 15), 1.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 16), 0.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 14), 1.0f);
    save_and_reopen();
    EXPECT_EQ(v::Signed_Nba(1), 7);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 17), 150.5f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 16), 0.0f);
    // A codeword is ten times the parameter number plus the factor, so 11 is number 1 with factor
    // 1. Anything from 11 up shows that the saved file carries a real number in place of the bare
    // 1.
    EXPECT_GE(t::Pattern_Globals.code(1, 15), 11.0f);
    // The saved file must also be one that kstr reads and refines without an error status.
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

// Points whose file holds four decimals, shown in three: an OK that edits nothing (or only
// ticks a box) keeps every digit, an edited cell takes what was typed; on every kind of
// pattern and in both modes.
TEST_F(Background_Points_Test, UneditedPointsKeepTheFourDecimalsOfTheirFile) {
    // The odd digits go to point 2 and have more decimals than its cells show: 10.1234 appears as
    // 10.123, so a plain read back of the cell would lose the last digit.
    const struct {
        const char *example;
        int nba;
        float position, height;
    } cases[] = {{"pbso4n", 7, 10.1234f, 99.8765f},
                 {"pbso4x", -7, 20.0625f, 1234.5678f},
                 {"lab6tof", 7, 25.4321f, 12345.6787f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        open_example(c.example, c.example);
        points(c.nba);
        t::Background_Position(1)[1] = c.position;
        t::Pattern_Globals.value(1, 15) = c.height;
        // The first save turns the constants into what the file can hold. The numbers read after
        // it are the reference for the exact comparison at the end, which would otherwise also
        // measure the rounding of the file.
        save_and_reopen();
        const float position = t::Background_Position(1)[1],
                    height = t::Pattern_Globals.value(1, 15);
        // The tolerance grows with the value above 1: about 0.001 for 10.1234 and about 1.2 for
        // 12345.6787.
        EXPECT_NEAR(position, c.position, 1e-4f * std::max(1.0f, c.position));
        EXPECT_NEAR(height, c.height, 1e-4f * std::max(1.0f, c.height));
        v::Open_Background_Points_Dialog(1);
        // Spline points have no usable boxes, so the tick is tried in the linear cases alone.
        if (c.nba > 0) {
            // A box ticked: the value cell is coloured again through its three decimals.
            w::WGridPutCellCheckBox(v::Bgp_Grid, 3, 2, 1);
            w::Win_Message m = message(v::Background_Points_Info_Dialog, v::Bgp_Grid);
            // The same cell in value3 and value4 marks a change inside one cell, here the box in
            // column 3 of row 2.
            m.value3 = m.value4 = w::Grid_Cell(3, 2);
            v::Background_Points_Message(w::FieldChanged, m);
        }
        // Row 3 is edited while the numbers of row 2 stay untouched, so one OK has to store a
        // typed value and preserve its neighbour.
        w::WGridPutCellString(v::Bgp_Grid, 2, 3, "150.5");
        EXPECT_FALSE(press(1));
        save_and_reopen();
        // Exact equality on purpose: both sides were read from a saved file, so a single digit
        // lost in the dialog or in the second save fails here.
        EXPECT_EQ(t::Background_Position(1)[1], position);
        EXPECT_EQ(t::Pattern_Globals.value(1, 15), height);
        EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 16), 150.5f);
    }
}

TEST_F(Background_Points_Test, MinimumPointsOfEachMode) {
    open_example("pbso4n", "pbso4n");
    // Three points are accepted for linear interpolation but are too few for splines, so the
    // message already comes when the mode is chosen, and again on OK.
    points(3);
    v::Open_Background_Points_Dialog(1);
    choose(v::Bgp_Splines);
    EXPECT_EQ(boxes().back(), "Error Message: You need 6 points as minimum");
    // Three spline points would store Nba -3, the 12-coefficient polynomial: OK is refused.
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: You need 6 points as minimum");
    EXPECT_EQ(v::Signed_Nba(1), 3);
    EXPECT_FALSE(press(2));
    // Five is the Chebyshev series' Nba: still too few, even when the count drops after the
    // splines were chosen.
    points(6);
    // With six points the choice of splines is allowed, so the check made at that moment passes.
    // OK has to count again, because five points would be stored as -5.
    v::Open_Background_Points_Dialog(1);
    choose(v::Bgp_Splines);
    set_count(5);
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: You need 6 points as minimum");
    EXPECT_EQ(v::Signed_Nba(1), 6);
    // Going back to six adds a row at the end, and its two cells are typed so that OK does not
    // stop at an undefined field. Six points with splines chosen are then stored as -6.
    set_count(6);
    w::WGridPutCellString(v::Bgp_Grid, 1, 6, "60.0");
    w::WGridPutCellString(v::Bgp_Grid, 2, 6, "105.0");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(v::Signed_Nba(1), -6);
    points(3);
    v::Open_Background_Points_Dialog(1);
    // An empty point keeps the dialog open and stores nothing.
    set_count(4);
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined");
    EXPECT_EQ(v::Signed_Nba(1), 3);
    EXPECT_FALSE(press(2));
}

TEST_F(Background_Points_Test, ImportFromABgrFile) {
    open_example("pbso4n", "pbso4n");
    points(7);
    // Two points are expected from this text: the comment, the empty line and the words add none,
    // and the third number on the second point's line is ignored. A leading blank does no harm.
    write_text(dir / "part.bgr", "! a comment\n\n 10.0 55.0\n20.0 60.0 0.0\nnot numbers\n");
    write_text(dir / "two.bgr", "30.0 70.0\n40.0 80.0\n");
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += lkrn_runtime::int_text(i + 1) + " 5.0\n";
    write_text(dir / "many.bgr", many);
    // The two files made of number pairs alone expect the linear button; the one with other lines
    // in it and the missing one expect splines. The order of the cases matters: an import writes
    // positions and values into the model at once and Cancel does not take them back, so the
    // missing file still finds the first point of many.bgr, 1 and 5.
    const struct {
        const char *file;
        int n, radio;
        float x1, y1;
        bool refused;
    } cases[] = {{"part.bgr", 2, v::Bgp_Splines, 10.0f, 55.0f, false},
                 {"two.bgr", 2, v::Bgp_Linear, 30.0f, 70.0f, false},
                 {"many.bgr", 277, v::Bgp_Linear, 1.0f, 5.0f, true},
                 {"missing.bgr", 0, v::Bgp_Splines, 1.0f, 5.0f, false}};
    for (const auto &c : cases) {
        v::Open_Background_Points_Dialog(1);
        // The path has to be queued before the button is pressed, because the import is finished
        // when press returns.
        files.push_back((dir / c.file).string());
        // The boxes of earlier cases stay in the list, so a refusal is recognised by the list
        // growing during this import.
        const auto asked = boxes().size();
        EXPECT_TRUE(press(v::Bgp_Import));
        EXPECT_EQ(w::WGridInfoRows(v::Bgp_Grid), c.n) << c.file;
        EXPECT_EQ(radio(), c.radio) << c.file;
        EXPECT_EQ(boxes().size() > asked, c.refused) << c.file;
        if (c.refused) {
            EXPECT_EQ(boxes().back(),
                      "Error Message: A pattern holds at most 277 background points");
        }
        EXPECT_FLOAT_EQ(t::Background_Position(1)[0], c.x1) << c.file;
        EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 14), c.y1) << c.file;
        // Imported points come in unrefined: points(7) had put the codes 411 and 421 in these two
        // slots.
        EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 14), 0.0f) << c.file;
        EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 15), 0.0f) << c.file;
        // Nba changes on OK only.
        EXPECT_FALSE(press(2));
        EXPECT_EQ(v::Signed_Nba(1), 7);
    }
    // The count stops at the model's 277 too.
    v::Open_Background_Points_Dialog(1);
    set_count(300);
    EXPECT_EQ(count(), 277);
    EXPECT_EQ(boxes().back(), "Error Message: A pattern holds at most 277 background points");
    EXPECT_FALSE(press(2));
}

TEST_F(Background_Points_Test, DefinitionSlotsByKind) {
    open_example("pbso4n", "pbso4n");
    // Each slot holds its own number, so the text of a cell tells which slot it shows: 26.000
    // comes from slot 26.
    for (int s = 14; s <= 37; ++s) {
        t::Pattern_Globals.value(1, s) = static_cast<float>(s);
        t::Pattern_Globals.code(1, s) = 0.0f;
    }
    v::Store_Signed_Nba(1, -1);
    v::Open_Background_Definition_Dialog(1);
    EXPECT_EQ(title_of(v::Background_Definition_Info_Dialog),
              "Debye-like (12 Coeff.) + Polynomial Function: Pattern 1");
    // Values stand in the odd columns with their boxes to the right, so coefficient k, counted
    // from 0, is in column 2 k + 1. Column 11 of the second Debye grid is its sixth value, slot
    // 37, and column 5 its third, slot 34.
    EXPECT_EQ(cell(v::Bgd_Debye_Low, 1, 1), "  26.000    ");
    EXPECT_EQ(cell(v::Bgd_Debye_High, 11, 1), "  37.000    ");
    // Refine All shows the stored values again, ticked.
    w::WGridPutCellString(v::Bgd_Polynomial, 1, 1, "5");
    EXPECT_TRUE(press_definition(v::Bgd_Refine_All));
    EXPECT_EQ(cell(v::Bgd_Polynomial, 1, 1), "  14.000    ");
    // An unreadable cell stores nothing.
    w::WGridPutCellString(v::Bgd_Polynomial, 3, 1, "1.5");
    w::WGridPutCellString(v::Bgd_Debye_High, 5, 1, "?");
    // OK stores everything or nothing. The 1.5 in the polynomial grid reads well, yet slot 15
    // keeps 15 because a cell of another grid does not read, and the box ticked by Refine All
    // leaves code 14 at 0.
    EXPECT_TRUE(press_definition(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined");
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 15), 15.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 14), 0.0f);
    w::WGridPutCellString(v::Bgd_Debye_High, 5, 1, "34.5");
    EXPECT_FALSE(press_definition(1));
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 15), 1.5f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 34), 34.5f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 14), 1.0f);
    // Slot 20 lies past the polynomial's six values, slots 14 to 19, and before the first Debye
    // slot, 26, so OK must leave it as it was.
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 20), 20.0f);

    // Nba 1: four editable coefficients.
    v::Store_Signed_Nba(1, 1);
    v::Open_Background_Definition_Dialog(1);
    EXPECT_FALSE(enabled(v::Background_Definition_Info_Dialog, v::Bgd_Debye_Low));
    // Column 7 holds the fourth value and column 9 the fifth, so these two lines mark the border
    // between the coefficients in use and the rest.
    EXPECT_TRUE(cell_editable(v::Background_Definition_Info_Dialog, v::Bgd_Polynomial, 7, 1));
    EXPECT_FALSE(cell_editable(v::Background_Definition_Info_Dialog, v::Bgd_Polynomial, 9, 1));
    EXPECT_FALSE(press_definition(2));
}

// Coefficients the cells show in five figures, read from the saved file with four decimals:
// an OK that edits nothing keeps them (it stored 1234.6 for 1234.5678), on every kind.
TEST_F(Background_Points_Test, UneditedCoefficientsKeepTheDigitsOfTheirFile) {
    const struct {
        const char *example;
        int nba;
    } cases[] = {{"pbso4x", -5}, {"pbso4n", 0}, {"lab6tof", -5}, {"pbso4n", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.example) + " " + std::to_string(c.nba));
        open_example(c.example, c.example);
        v::Store_Signed_Nba(1, c.nba);
        t::Pattern_Globals.value(1, 14) = 1234.5678f;
        t::Pattern_Globals.value(1, 16) = -98.7654f;
        // Saving first makes b0 and b2 the numbers of the file, which are then compared exactly.
        save_and_reopen();
        const float b0 = t::Pattern_Globals.value(1, 14), b2 = t::Pattern_Globals.value(1, 16);
        // Guards the test itself: had the file already rounded the value to 1234.6, about 0.03
        // away, the comparison after OK would prove nothing.
        ASSERT_NEAR(b0, 1234.5678f, 1e-3f);
        v::Open_Background_Definition_Dialog(1);
        EXPECT_EQ(cell(v::Bgd_Polynomial, 1, 1), "  1234.6    ");
        EXPECT_FALSE(press_definition(1));
        EXPECT_EQ(t::Pattern_Globals.value(1, 14), b0);
        EXPECT_EQ(t::Pattern_Globals.value(1, 16), b2);
    }
}

// The shipped X-ray example's Nba -5 is the Chebyshev series the refinement reads: its
// Background button shows the file's coefficients and codes, not spline points at 0.000, and
// what is typed there is what kstr then reads from the saved file.
TEST_F(Background_Points_Test, ChebyshevSeriesOfTheShippedExample) {
    open_example("pbso4x", "pbso4x");
    ASSERT_EQ(v::Signed_Nba(1), -5);
    // The file's own two lines of values and codes after its background header.
    std::istringstream file(read_text(dir / "pbso4x.pcr"));
    std::string line;
    // The loop has no body: it stops just after the header line, or at the end of the file. In the
    // second case the reads below fail and the assertion on the stream reports it.
    while (std::getline(file, line) && line.find("Background coefficients/codes") == line.npos) {
    }
    std::array<float, 6> values{}, codes{};
    file >> values[0] >> values[1] >> values[2] >> values[3] >> values[4] >> values[5];
    file >> codes[0] >> codes[1] >> codes[2] >> codes[3] >> codes[4] >> codes[5];
    ASSERT_TRUE(file) << "no background block in the example";
    // A first coefficient well away from zero, so that a grid showing 0.000 could not pass the
    // comparison with the file.
    ASSERT_GT(values[0], 1.0f);

    v::Open_Refinement_Dialog();
    const int dlg = v::Background_Definition_Info_Dialog;
    std::string title, header, last_header;
    std::array<float, 6> shown{};
    std::array<int, 6> ticked{};
    bool grids_enabled = true;
    // The block is set up now and runs while the dialog waits, before button 1 is pressed. What it
    // finds is kept in the locals declared above and checked after the dialog has closed.
    press_later(dlg, 1, [&] {
        title = title_of(dlg);
        w::WDialogSelect(dlg);
        for (int k = 0; k < 6; ++k) {
            w::WGridGetCellReal(v::Bgd_Polynomial, 2 * k + 1, 1, shown[static_cast<size_t>(k)]);
            w::WGridGetCellCheckBox(v::Bgd_Polynomial, 2 * k + 2, 1,
                                    ticked[static_cast<size_t>(k)]);
        }
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(dlg, v::Bgd_Polynomial));
        auto *g4 =
            qobject_cast<QTableWidget *>(w::detail::field_widget(dlg, v::Bgd_Chebyshev_Last));
        // Qt counts header items from 0, so item 2 is column 3, the second coefficient, B_1. Item
        // 10 of the last grid is column 11, its sixth coefficient: four grids of six run from B_0
        // to B_23.
        header = g && g->horizontalHeaderItem(2) ? g->horizontalHeaderItem(2)->text().toStdString()
                                                 : "<none>";
        last_header = g4 && g4->horizontalHeaderItem(10)
                          ? g4->horizontalHeaderItem(10)->text().toStdString()
                          : "<none>";
        for (int grid :
             {v::Bgd_Polynomial, v::Bgd_Debye_Low, v::Bgd_Debye_High, v::Bgd_Chebyshev_Last})
            grids_enabled = grids_enabled && enabled(dlg, grid);
        // B_1 and B_23 typed, B_23 ticked for refinement.
        w::WGridPutCellString(v::Bgd_Polynomial, 3, 1, "12.5");
        w::WGridPutCellString(v::Bgd_Chebyshev_Last, 11, 1, "3.25");
        w::WGridPutCellCheckBox(v::Bgd_Chebyshev_Last, 12, 1, 1);
    });
    // This press opens the background dialog and returns after it is closed; true means that the
    // refinement dialog itself is still open. Its own OK follows and closes it.
    EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                      message(v::Refinement_Info_Dialog, v::Ref_Background)));
    EXPECT_FALSE(v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, 1)));
    EXPECT_EQ(title, "24 Coefficients Chebyshev polynomials background: Pattern 1");
    EXPECT_EQ(header, "B_1");
    EXPECT_EQ(last_header, "B_23");
    EXPECT_TRUE(grids_enabled);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(shown[k], values[k]) << k;
        EXPECT_EQ(ticked[k], codes[k] != 0.0f ? 1 : 0) << k;
    }
    EXPECT_EQ(v::Signed_Nba(1), -5);

    save_and_reopen();
    EXPECT_EQ(v::Signed_Nba(1), -5);
    // kstr's own listing of the series it read from the saved file.
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::istringstream out(read_text(dir / "pbso4x.out"));
    while (std::getline(out, line) &&
           line.find("Background parameters and codes for Chebychev polynomials") == line.npos) {
    }
    // The listing alternates a line of six values with a line of six codes, four times over. Row 3
    // with k 5 fills element 23, the coefficient typed in the last grid.
    std::array<float, 24> b{}, c{};
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t k = 0; k < 6; ++k)
            out >> b[6 * row + k];
        for (std::size_t k = 0; k < 6; ++k)
            out >> c[6 * row + k];
    }
    ASSERT_TRUE(out) << "no Chebyshev listing in pbso4x.out";
    EXPECT_FLOAT_EQ(b[0], values[0]);
    EXPECT_FLOAT_EQ(b[1], 12.5f);
    EXPECT_FLOAT_EQ(b[23], 3.25f);
    // The codes are compared with zero alone, since the parameter number inside them depends on
    // the numbering. B_23 was ticked in the dialog, B_22 was not, and B_0 came refined with the
    // example.
    EXPECT_NE(c[23], 0.0f);
    EXPECT_EQ(c[22], 0.0f);
    EXPECT_NE(c[0], 0.0f);
}

TEST_F(Background_Points_Test, OpenedByTheRefinementDialogsBackgroundButton) {
    open_example("pbso4n", "pbso4n");
    // Signed Nba decides which dialog opens: 2 and -6 are sets of points, while -3 and -5 are
    // coefficient series. Spline points therefore begin at -6, the reason for the minimum of six.
    const struct {
        int nba, dialog;
    } cases[] = {{-6, v::Background_Points_Info_Dialog},
                 {-5, v::Background_Definition_Info_Dialog},
                 {2, v::Background_Points_Info_Dialog},
                 {-3, v::Background_Definition_Info_Dialog}};
    for (const auto &c : cases) {
        points(c.nba);
        v::Open_Refinement_Dialog();
        std::string title;
        // The title is taken while the dialog waits and Cancel follows. If the expected dialog
        // never appears the string stays empty, which the check below catches.
        press_later(c.dialog, 2, [&] { title = title_of(c.dialog); });
        EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                          message(v::Refinement_Info_Dialog, v::Ref_Background)));
        EXPECT_FALSE(title.empty()) << c.nba;
        // Field calls act on the selected dialog, so the selection has to return to the refinement
        // dialog once the inner one closes.
        EXPECT_EQ(w::WInfoDialogSelected(), v::Refinement_Info_Dialog);
        EXPECT_FALSE(v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, 2)));
    }
}

} // namespace
