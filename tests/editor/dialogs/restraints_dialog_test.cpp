// The restraints dialog on PbSO4: rotation parts and translation texts, limit rows stored
// under the numbers of the chosen names, rows without a parameter left out, counts held at
// the model's capacities, the moment and angle pages by Jbt, all-or-nothing storing, and a
// distance restraint added, saved and refined by kstr.
#include "editor/dialogs/restraints_dialog.h"

#include <QComboBox>
#include <QTableWidget>
#include <fstream>
#include <sstream>

#include "editor/dialogs/code_cells.h"
#include "editor/model/sections/restraints.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Fills in the restraints dialog through its grids and combo boxes, presses OK or Cancel, and
// compares the engine tables with what was typed. A count has to be set first, since its message
// makes the rows that the cell helpers then write to. OK ends the dialog with false, or returns
// true with a message when an entry is refused. Parameters are chosen by name but stored by
// number, so the tests look the number up again before comparing. Several tests also save and
// reopen the model, and the last one runs kstr on the saved file.
class Restraints_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Restraints_Info_Dialog;
    void open_pbso4() { open_example("pbso4n", "pbso4n"); }
    static bool press(int button) {
        return v::Restraints_Message(w::PushButton, message(D, button));
    }
    // The put alone is not enough: the handler reacts to the FieldChanged message, which enables
    // the grid and fits its rows to the count.
    static void count(int page, int spin, int n) {
        w::WDialogSelect(page);
        w::WDialogPutInteger(spin, n);
        v::Restraints_Message(w::FieldChanged, message(D, spin));
    }
    static int spin(int page, int field) {
        w::WDialogSelect(page);
        int n = 0;
        w::WDialogGetInteger(field, n);
        return n;
    }
    static void put(int page, int grid, int column, int row, const std::string &text) {
        w::WDialogSelect(page);
        w::WGridPutCellString(grid, column, row, text);
    }
    // Grid cells count from 1 with the column first, while Qt counts from 0 with the row first:
    // column 3, row 2 becomes cellWidget(1, 2). The result is null when the field is no table or
    // the cell holds no combo box.
    static QComboBox *combo(int page, int grid, int column, int row) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(page, grid));
        return g ? qobject_cast<QComboBox *>(g->cellWidget(row - 1, column - 1)) : nullptr;
    }
    // Picks the entry by its text, so a test does not depend on the order of the list. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    static void choose(int page, int grid, int column, int row, const char *entry) {
        QComboBox *c = combo(page, grid, column, row);
        ASSERT_NE(c, nullptr);
        const int k = c->findText(entry);
        ASSERT_GE(k, 0) << entry;
        c->setCurrentIndex(k);
    }
    static std::string shown(int page, int grid, int column, int row) {
        QComboBox *c = combo(page, grid, column, row);
        return c ? c->currentText().toStdString() : "<none>";
    }
    // Gives the parameter number held in the code of that name, or 0 when there is no such code.
    // Callers check for a result above 0 before using n - 1 as an index.
    static int number_of(const char *name) {
        int n = 0;
        float m = 0.0f;
        const float *c = v::Named_Code(name);
        if (c)
            v::Split_Code(*c, n, m);
        return n;
    }
    static void put_distance(int row, const char *a1, const char *a2, const char *rotation,
                             const char *translation, const char *d, const char *sigma) {
        put(v::Rst_Distance_Page, v::Rst_Distances, 1, row, a1);
        put(v::Rst_Distance_Page, v::Rst_Distances, 2, row, a2);
        w::WDialogSelect(v::Rst_Distance_Page);
        // Entry 1 is the blank rotation. It is set first so that a null rotation leaves the row
        // without one, whatever it showed before.
        w::WGridPutCellOption(v::Rst_Distances, 3, row, 1);
        if (rotation)
            choose(v::Rst_Distance_Page, v::Rst_Distances, 3, row, rotation);
        put(v::Rst_Distance_Page, v::Rst_Distances, 5, row, translation);
        put(v::Rst_Distance_Page, v::Rst_Distances, 6, row, d);
        put(v::Rst_Distance_Page, v::Rst_Distances, 7, row, sigma);
    }
};

// The translation cells read as the kit reads numbers.
TEST_F(Restraints_Dialog_Test, TranslationsReadBack) {
    struct Translation {
        const char *text;
        bool ok;
        std::array<float, 3> v;
    };
    // Blank text means no translation and gives zeros, two numbers are refused, and a fourth
    // number is ignored. Commas separate as blanks do.
    for (const auto &c : {Translation{"0.5 0 0.25", true, {0.5f, 0.0f, 0.25f}},
                          {"   ", true, {0.0f, 0.0f, 0.0f}},
                          {"0.5 0", false, {9.0f, 9.0f, 9.0f}},
                          {"1 2 3 4", true, {1.0f, 2.0f, 3.0f}},
                          {"0.5,-1,2", true, {0.5f, -1.0f, 2.0f}}}) {
        // The nines show that a refused text leaves the caller's array untouched: "0.5 0" must not
        // store its first two numbers.
        std::array<float, 3> got{9.0f, 9.0f, 9.0f};
        EXPECT_EQ(v::Read_Translation(c.text, got), c.ok) << c.text;
        // Exact comparison works because every expected number has an exact binary form.
        EXPECT_EQ(got, c.v) << c.text;
    }
}

TEST_F(Restraints_Dialog_Test, LimitRowsStoredUnderTheChosenNumbers) {
    open_pbso4();
    ASSERT_EQ(t::Nre, 0);
    v::Open_Restraints_Dialog();
    EXPECT_FALSE(enabled(v::Rst_Limits_Page, v::Rst_Limits));
    count(v::Rst_Limits_Page, v::Rst_Limit_Count, 3);
    EXPECT_TRUE(enabled(v::Rst_Limits_Page, v::Rst_Limits));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(row_label(v::Rst_Limits_Page, v::Rst_Limits, r),
                  lkrn_text::trim_right(v::Relation_Row_Label(r)));
    // The rows name parameters of different atoms and kinds, so a limit stored under the wrong
    // number would show.
    const char *names[] = {"X_Pb_ph1", "Z_S_ph1", "Biso_O3_ph1"};
    for (int r = 1; r <= 3; ++r) {
        choose(v::Rst_Limits_Page, v::Rst_Limits, 1, r, names[r - 1]);
        put(v::Rst_Limits_Page, v::Rst_Limits, 2, r, "0.1");
        // The high limit equals the row number, which lets each stored limit be traced back to its
        // row.
        put(v::Rst_Limits_Page, v::Rst_Limits, 3, r, std::to_string(r));
        put(v::Rst_Limits_Page, v::Rst_Limits, 4, r, "0");
    }
    // An empty cell stores nothing at all.
    put(v::Rst_Limits_Page, v::Rst_Limits, 3, 2, "");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Information Message: There are some fields undefined");
    EXPECT_EQ(t::Nre, 0);
    // The refused dialog keeps the other cells, so filling the one gap is enough.
    put(v::Rst_Limits_Page, v::Rst_Limits, 3, 2, "2");
    EXPECT_FALSE(press(1));
    ASSERT_EQ(t::Nre, 3);
    const auto &wa = lkrn_work_arrays::Work_Arrays;
    for (int r = 1; r <= 3; ++r) {
        const int n = number_of(names[r - 1]);
        ASSERT_GT(n, 0);
        // ILI is indexed by row and holds the parameter number; the limits are indexed by that
        // number, not by row. For row 2, ILI(1) is the number n of Z_S_ph1, and VLIM2(n - 1) is 2.
        EXPECT_EQ(wa.ILI(static_cast<std::size_t>(r - 1)), n);
        EXPECT_FLOAT_EQ(wa.VLIM2(static_cast<std::size_t>(n - 1)), static_cast<float>(r));
    }
    // Reopened, each row shows its parameter; a changed count blanks every "Variable".
    v::Open_Restraints_Dialog();
    EXPECT_EQ(shown(v::Rst_Limits_Page, v::Rst_Limits, 1, 2), "Z_S_ph1");
    count(v::Rst_Limits_Page, v::Rst_Limit_Count, 4);
    EXPECT_EQ(shown(v::Rst_Limits_Page, v::Rst_Limits, 1, 2), "");
    // A row without a parameter is left out, with a message naming it.
    choose(v::Rst_Limits_Page, v::Rst_Limits, 1, 1, "X_Pb_ph1");
    for (int r = 1; r <= 4; ++r)
        for (int c = 2; c <= 4; ++c)
            put(v::Rst_Limits_Page, v::Rst_Limits, c, r, "0.5");
    // A missing parameter is treated more mildly than an empty cell: OK still ends the dialog and
    // stores the rest. Of 4 rows only row 1 has a parameter, so Nre becomes 1.
    EXPECT_FALSE(press(1));
    EXPECT_EQ(boxes().back(),
              "Information Message: No refined parameter is chosen for range limit row 2; range "
              "limit row 3; range limit row 4: left out");
    EXPECT_EQ(t::Nre, 1);
    // Counts stop at what the model holds.
    v::Open_Restraints_Dialog();
    count(v::Rst_Linear_Page, v::Rst_Linear_Count, 40);
    EXPECT_EQ(spin(v::Rst_Linear_Page, v::Rst_Linear_Count), 30);
    count(v::Rst_Distance_Page, v::Rst_Distance_Count, 600);
    EXPECT_EQ(spin(v::Rst_Distance_Page, v::Rst_Distance_Count), 500);
    // Cancel, because these counts were raised only to read the spins back.
    EXPECT_FALSE(press(2));
}

// Limits too wide for the column's ten characters (a TOF constant's, a scale's) are shown
// with their digits, not as stars that read as no number: reopened from the saved file, OK
// stores them again unchanged.
TEST_F(Restraints_Dialog_Test, LimitsWiderThanTheirColumnReadBack) {
    // The wide number stands in both limits, then only in the high one, then only in the low one,
    // so each column is tried by itself too.
    const struct {
        const char *low, *high;
        float lo, hi;
    } cases[] = {{"-10000.25", "12345.5", -10000.25f, 12345.5f},
                 {"0.1", "99999.5", 0.1f, 99999.5f},
                 {"-123456", "1", -123456.0f, 1.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.high);
        // Every case starts again from the example, so no limit of the case before is left in the
        // model.
        open_pbso4();
        v::Open_Restraints_Dialog();
        count(v::Rst_Limits_Page, v::Rst_Limit_Count, 1);
        choose(v::Rst_Limits_Page, v::Rst_Limits, 1, 1, "Biso_O3_ph1");
        put(v::Rst_Limits_Page, v::Rst_Limits, 2, 1, c.low);
        put(v::Rst_Limits_Page, v::Rst_Limits, 3, 1, c.high);
        put(v::Rst_Limits_Page, v::Rst_Limits, 4, 1, "0");
        EXPECT_FALSE(press(1));
        save_and_reopen();
        // Looked up after reopening, because the index has to match the model as it was just read.
        const int n = number_of("Biso_O3_ph1");
        ASSERT_GT(n, 0);
        const auto &wa = lkrn_work_arrays::Work_Arrays;
        v::Open_Restraints_Dialog();
        std::string shown_high;
        w::WDialogSelect(v::Rst_Limits_Page);
        w::WGridGetCellString(v::Rst_Limits, 3, 1, shown_high);
        // A number too wide for a Fortran field prints as stars, and the next OK could not read
        // those back.
        EXPECT_EQ(shown_high.find('*'), std::string::npos) << shown_high;
        EXPECT_FALSE(press(1)) << ::testing::PrintToString(boxes());
        ASSERT_EQ(t::Nre, 1);
        // Compared exactly rather than within a tolerance, since passing through the file and the
        // cell must not change the number at all.
        EXPECT_EQ(wa.VLIM1(static_cast<std::size_t>(n - 1)), c.lo);
        EXPECT_EQ(wa.VLIM2(static_cast<std::size_t>(n - 1)), c.hi);
    }
}

TEST_F(Restraints_Dialog_Test, LinearRestraintsSkipUnchosenCoefficients) {
    open_pbso4();
    v::Open_Restraints_Dialog();
    count(v::Rst_Linear_Page, v::Rst_Linear_Count, 1);
    put(v::Rst_Linear_Page, v::Rst_Linear, 1, 1, "SumOcc_long");
    // Two coefficients are announced, as pairs of factor and parameter from column 5 on. The
    // second factor is in column 7, but its parameter is never chosen.
    put(v::Rst_Linear_Page, v::Rst_Linear, 2, 1, "2");
    put(v::Rst_Linear_Page, v::Rst_Linear, 3, 1, "1.0");
    put(v::Rst_Linear_Page, v::Rst_Linear, 4, 1, "0.01");
    put(v::Rst_Linear_Page, v::Rst_Linear, 5, 1, "1.0");
    choose(v::Rst_Linear_Page, v::Rst_Linear, 6, 1, "X_Pb_ph1");
    put(v::Rst_Linear_Page, v::Rst_Linear, 7, 1, "-1.0");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(boxes().back(), "Information Message: No refined parameter is chosen for linear "
                              "restraint 1, coefficient 2: left out");
    ASSERT_EQ(t::NLI, 1);
    const auto &lr = t::Linear_Restraint_Table[0];
    // The label is cut to eight characters, so "SumOcc_long" becomes "SumOcc_l".
    EXPECT_EQ(lr.LR_Identifier, "SumOcc_l");
    // The stored count is what remains after dropping the incomplete pair, 1 instead of the 2
    // typed.
    EXPECT_EQ(lr.LR_N_Coeff, 1);
    EXPECT_EQ(lr.LR_Param[0], number_of("X_Pb_ph1"));
    // Reopened: the coefficients past the count are locked.
    v::Open_Restraints_Dialog();
    EXPECT_EQ(shown(v::Rst_Linear_Page, v::Rst_Linear, 6, 1), "X_Pb_ph1");
    EXPECT_FALSE(press(2));
}

// Values with more decimals than their cells show (a distance's sigma of 0.00125, a linear
// coefficient of 1/3), read from the saved file: an OK that edits nothing saves the same file.
TEST_F(Restraints_Dialog_Test, UneditedRestraintsKeepTheDigitsOfTheirFile) {
    open_pbso4();
    v::Open_Restraints_Dialog();
    // The second distance and the linear restraint are there so that the unedited OK has several
    // rows and two grids to carry through.
    count(v::Rst_Distance_Page, v::Rst_Distance_Count, 2);
    put_distance(1, "S", "O1", "( x, y, z)", "", "1.47125", "0.00125");
    put_distance(2, "Pb", "O3", "( x, y, z)", "", "2.61234", "0.01");
    count(v::Rst_Linear_Page, v::Rst_Linear_Count, 1);
    put(v::Rst_Linear_Page, v::Rst_Linear, 1, 1, "Ratio");
    put(v::Rst_Linear_Page, v::Rst_Linear, 2, 1, "1");
    put(v::Rst_Linear_Page, v::Rst_Linear, 3, 1, "0.123456");
    put(v::Rst_Linear_Page, v::Rst_Linear, 4, 1, "0.000125");
    put(v::Rst_Linear_Page, v::Rst_Linear, 5, 1, "0.333333");
    choose(v::Rst_Linear_Page, v::Rst_Linear, 6, 1, "X_Pb_ph1");
    EXPECT_FALSE(press(1));
    save_and_reopen();
    // Taken after the first save, so the comparison below is between two files written by the same
    // program.
    const std::string before = read_text(dir / "pbso4n.pcr");
    // Makes sure the long sigma really is in the file; if it had been rounded already, the
    // comparison would prove nothing.
    ASSERT_NE(before.find("0.00125"), std::string::npos);
    v::Open_Restraints_Dialog();
    EXPECT_FALSE(press(1));
    ASSERT_TRUE(command(lkrn_vosil::Cmd_Save));
    // Comparing the whole text also catches a change in any other part of the model. It holds only
    // if OK keeps the stored number for a cell nobody edited, instead of reading back its
    // shortened text.
    EXPECT_EQ(read_text(dir / "pbso4n.pcr"), before);
    // An edited cell takes what was typed.
    v::Open_Restraints_Dialog();
    put(v::Rst_Distance_Page, v::Rst_Distances, 7, 1, "0.002");
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(t::Soft_Restraint_Table(1).Distances[0].Dis_Sigma, 0.002f);
    // Editing the sigma must not cost its neighbour any digits: the distance in the same row keeps
    // 1.47125.
    EXPECT_FLOAT_EQ(t::Soft_Restraint_Table(1).Distances[0].Dis_Value, 1.47125f);
}

TEST_F(Restraints_Dialog_Test, SoftRestraintsOfPhaseOne) {
    open_pbso4();
    auto &h = t::Phase_Header(1);
    // The count in the header and the length of the list are separate, so both are set by hand to
    // 1.
    h.Dis = 1;
    t::Distance_Restraint_Type d;
    d.Dis_Labels = {"S   ", "O1  "};
    // The sign and the number are shown apart: 26 selects the rotation "(  -y, x-y, z)" and the
    // minus sign ticks the box in column 4.
    d.Dis_Symop = -26;
    d.Dis_Trans = {0.5f, 0.0f, 0.25f};
    d.Dis_Value = 1.47f;
    d.Dis_Sigma = 0.01f;
    t::Soft_Restraint_Table(1).Distances = {d};
    v::Open_Restraints_Dialog();
    EXPECT_EQ(shown(v::Rst_Distance_Page, v::Rst_Distances, 3, 1), "(  -y, x-y, z)");
    int c = 0;
    w::WDialogSelect(v::Rst_Distance_Page);
    w::WGridGetCellCheckBox(v::Rst_Distances, 4, 1, c);
    EXPECT_EQ(c, 1);
    std::string tr;
    w::WGridGetCellString(v::Rst_Distances, 5, 1, tr);
    // Each part takes nine characters with four decimals, and Read_Translation has to accept this
    // text again at the next OK.
    EXPECT_EQ(tr, "   0.5000   0.0000   0.2500");
    EXPECT_FALSE(enabled(v::Rst_Moment_Page, v::Rst_Moments));
    // A second row with the blank rotation is refused, and nothing is stored.
    count(v::Rst_Distance_Page, v::Rst_Distance_Count, 2);
    // The null rotation leaves the blank entry chosen, which is the reason for the refusal.
    put_distance(2, "O1", "O2", nullptr, "", "2.5", "0.1");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Information Message: Option no valid");
    EXPECT_EQ(h.Dis, 1);
    // The rotation is now valid, so the check moves on to the translation, where "0.5 0" has one
    // number too few.
    put_distance(2, "O1_long", "O2", "( x, y, z)", "0.5 0", "2.5", "0.1");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Information Message: Three reals are expected");
    put_distance(2, "O1_long", "O2", "( x, y, z)", "", "2.5", "0.1");
    EXPECT_FALSE(press(1));
    ASSERT_EQ(h.Dis, 2);
    const auto &list = t::Soft_Restraint_Table(1).Distances;
    ASSERT_EQ(list.size(), 2u);
    // Row 1 was never edited and keeps its -26, so the sign and the rotation are joined again on
    // OK.
    EXPECT_EQ(list[0].Dis_Symop, -26);
    // Atom labels hold four characters, so "O1_long" is stored as "O1_l". The identity rotation
    // with its box unticked gives a plain 1.
    EXPECT_EQ(list[1].Dis_Labels[0], "O1_l");
    EXPECT_EQ(list[1].Dis_Symop, 1);
    EXPECT_FLOAT_EQ(list[1].Dis_Value, 2.5f);

    // Jbt -5 keeps moments: the angle page is off and OK sets Ang to 0.
    h.Jbt = -5;
    h.Ang = 1;
    h.Mom = 1;
    // Angles and moments are put in together to show that OK clears the count of the locked page
    // while the moments stay.
    t::Soft_Restraint_Table(1).Angles.resize(1);
    t::Soft_Restraint_Table(1).Moments = {{"Pb", 3.5f, 0.1f}};
    v::Open_Restraints_Dialog();
    EXPECT_FALSE(enabled(v::Rst_Angle_Page, v::Rst_Angles));
    EXPECT_EQ(spin(v::Rst_Moment_Page, v::Rst_Moment_Count), 1);
    put(v::Rst_Moment_Page, v::Rst_Moments, 1, 1, "Pb2+");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(h.Ang, 0);
    EXPECT_EQ(h.Mom, 1);
    // The typed "Pb2+" ends up as "Pb", and the moment beside it keeps its 3.5.
    EXPECT_EQ(t::Soft_Restraint_Table(1).Moments[0].Mom_Label, "Pb");
    EXPECT_FLOAT_EQ(t::Soft_Restraint_Table(1).Moments[0].Mom_Value, 3.5f);
}

// A phase's 500 distance and 500 angle restraints, the model's limit, typed from the main
// window's button, saved and read back in order.
TEST_F(Restraints_Dialog_Test, RestraintsAtTheModelsLimitReadBack) {
    open_pbso4();
    constexpr int n = t::Max_Soft_Restraints;
    // The whole filling runs inside the dialog that Main_Button opens, after which button 1 is
    // pressed. It must be queued before that call.
    press_later(D, 1, [&] {
        // Both counts are set before the loop, as rows must exist before their cells can be
        // written.
        count(v::Rst_Distance_Page, v::Rst_Distance_Count, n);
        count(v::Rst_Angle_Page, v::Rst_Angle_Count, n);
        for (int r = 1; r <= n; ++r) {
            // Every row gets its own distance, from 1.0010 in row 1 to 1.5000 in row 500, so a
            // lost or moved row changes what is read back.
            const std::string d = lkrn_runtime::write_fmt("(f7.4)", {1.0f + 0.001f * r});
            put_distance(r, "S", "O1", "( x, y, z)", "", d.c_str(), "0.0100");
            for (int c = 1; c <= 3; ++c)
                put(v::Rst_Angle_Page, v::Rst_Angles, c, r, c == 2 ? "S" : "O1");
            // Both rotation columns need a choice, since the blank entry is refused on OK.
            for (int c : {4, 6})
                choose(v::Rst_Angle_Page, v::Rst_Angles, c, r, "( x, y, z)");
            put(v::Rst_Angle_Page, v::Rst_Angles, 10, r,
                lkrn_runtime::write_fmt("(f8.3)", {100.0f + 0.01f * r}));
            put(v::Rst_Angle_Page, v::Rst_Angles, 11, r, "0.5");
        }
    });
    v::Main_Button(v::Btn_Restraints);
    // Prints the message boxes on failure, because a refusal inside the queued dialog would
    // otherwise show only as a wrong count.
    ASSERT_EQ(t::Phase_Header(1).Dis, n) << ::testing::PrintToString(boxes());
    save_and_reopen();
    ASSERT_EQ(t::Phase_Header(1).Dis, n);
    ASSERT_EQ(t::Phase_Header(1).Ang, n);
    const auto &set = t::Soft_Restraint_Table(1);
    ASSERT_EQ(set.Distances.size(), std::size_t(n));
    ASSERT_EQ(set.Angles.size(), std::size_t(n));
    // The last row must read 1.5 and its angle 105, which shows that the order survived up to the
    // limit. The small tolerances allow for float rounding.
    EXPECT_NEAR(set.Distances[n - 1].Dis_Value, 1.0f + 0.001f * n, 1e-6f);
    EXPECT_NEAR(set.Angles[n - 1].Ang_Value, 100.0f + 0.01f * n, 1e-4f);
    EXPECT_EQ(set.Angles[n - 1].Ang_Labels[1], "S   ");
}

TEST_F(Restraints_Dialog_Test, DistanceRestraintRefinedByKstr) {
    open_pbso4();
    std::string title;
    press_later(D, 1, [&] {
        title = title_of(D);
        count(v::Rst_Distance_Page, v::Rst_Distance_Count, 1);
        put_distance(1, "S", "O1", "( x, y, z)", "", "1.4700", "0.0100");
    });
    v::Main_Button(v::Btn_Restraints);
    EXPECT_EQ(title, "Restraints Information");
    ASSERT_EQ(t::Phase_Header(1).Dis, 1);
    // kstr is a separate process working on the files in this directory, so the restraint has to
    // be saved before it runs.
    save_and_reopen();
    ASSERT_EQ(t::Phase_Header(1).Dis, 1);
    EXPECT_EQ(t::Soft_Restraint_Table(1).Distances[0].Dis_Labels[1], "O1  ");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dir / "pbso4n.out");
    std::stringstream listing;
    listing << in.rdbuf();
    const std::string out = listing.str();
    // The search starts from the last restraint heading, and the S - O1 line must come after it,
    // so an earlier block in the listing cannot satisfy the test.
    const auto at = out.rfind(" => Distance  restraints:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(out.find("    (S    - O1  ):          1.47000", at), std::string::npos)
        << out.substr(at, 400);
}

} // namespace
