// The profile parameters of a phase in a pattern: PbSO4's constant-wavelength widths and
// shapes, LaB6's time-of-flight layout, refine boxes into codewords, preferred-orientation
// axes by the spinner, all-or-nothing storing, and freed widths refined by kstr.
#include "editor/dialogs/profile_parameters_dialog.h"

#include <QTableWidget>

#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Types into the grids of the profile parameter dialog and checks how their text and refine boxes
// become values and codewords in the phase parameter table. Grid columns come in pairs, a value
// followed by its box, and each pair stands for a numbered slot whose place depends on the peak
// shape or on time of flight. Tests usually set the tables first, open the dialog for phase 1 and
// pattern 1, edit cells and press OK (1) or Cancel (2). Pressing OK returns true when it is
// refused and the dialog stays open. The last tests carry the result through the saved file and
// kstr.
class Profile_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Profile_Info_Dialog;
    static bool press(int button) {
        return v::Profile_Parameters_Message(w::PushButton, message(D, button));
    }
    // Returns the text with its padding, so comparisons also check the number format. Rows and
    // columns count from 1.
    static std::string cell(int page, int grid, int column, int row = 1) {
        w::WDialogSelect(page);
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    static void put(int page, int grid, int column, int row, const char *text) {
        w::WDialogSelect(page);
        w::WGridPutCellString(grid, column, row, text);
    }
    static int box(int page, int grid, int column, int row = 1) {
        w::WDialogSelect(page);
        int s = 0;
        w::WGridGetCellCheckBox(grid, column, row, s);
        return s;
    }
    static void tick(int page, int grid, int column, int state, int row = 1) {
        w::WDialogSelect(page);
        w::WGridPutCellCheckBox(grid, column, row, state);
    }
    // Reads the Qt header directly. Qt counts columns from 0, hence the minus one, and a missing
    // grid or header gives a text that no expected heading matches.
    static std::string heading(int page, int grid, int column) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(page, grid));
        auto *h = g ? g->horizontalHeaderItem(column - 1) : nullptr;
        return h ? h->text().toStdString() : "<none>";
    }
    static int columns(int page, int grid) {
        w::WDialogSelect(page);
        return w::WGridInfoColumns(grid);
    }
    // Accepts either flag so that one check serves value cells, which are editable, and box cells,
    // which are checkable. A cell without an item counts as locked.
    static bool editable(int page, int grid, int column, int row) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(page, grid));
        QTableWidgetItem *i = g ? g->item(row - 1, column - 1) : nullptr;
        return i && (i->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    }
    // Putting the number is followed by an explicit FieldChanged message, which is what makes the
    // dialog open or lock the axis rows.
    static void set_axes(int n) {
        w::WDialogSelect(v::Prf_Orientation_Page);
        w::WDialogPutInteger(v::Prf_Axes_Count, n);
        auto m = message(v::Prf_Orientation_Page, v::Prf_Axes_Count);
        v::Profile_Parameters_Message(w::FieldChanged, m);
    }
    // Both helpers read phase 1, pattern 1; s is the slot number in the table.
    static float code(int s) { return t::Phase_Param_Table.code(1, s, 1); }
    static float value(int s) { return t::Phase_Param_Table.value(1, s, 1); }
};

TEST_F(Profile_Dialog_Test, Pbso4NeutronValuesFormatsAndBoxes) {
    open_example("pbso4n", "pbso4n");
    v::Open_Profile_Parameters_Dialog(1, 1);
    EXPECT_EQ(title_of(D), "Profile Parameters: Phase  1   Pattern 1");
    constexpr int F = v::Prf_Fwhm_Page, A = v::Prf_Asymmetry_Page;
    // Column is that of the value; its box is read at column + 1. Y shows why both are checked:
    // its value is 0 but its code is 281, so the box is ticked.
    struct Case {
        int page, grid, column;
        const char *text;
        int ticked;
    } cases[] = {
        {D, v::Prf_Factors, 1, "  1.0000    ", 1},   // Scale 241, "(g12.5)"
        {D, v::Prf_Factors, 3, "  0.0000    ", 0},   // Bov
        {D, v::Prf_Cell, 1, "   8.480000", 1},       // a, "(f11.6)"
        {D, v::Prf_Cell, 5, "   6.958000", 1},       // c
        {D, v::Prf_Cell, 7, "     90.000", 0},       // alpha, "(f11.3)"
        {F, v::Prf_Fwhm, 1, "    0.196316", 1},      // U, "(f12.6)"
        {F, v::Prf_Fwhm, 3, "   -0.421658", 1},      // V
        {F, v::Prf_Fwhm, 5, "    0.361319", 1},      // W
        {F, v::Prf_Fwhm, 7, "    0.000000", 0},      // GauSiz
        {F, v::Prf_Shape, 1, "    0.000000", 0},     // X (Npr 7)
        {F, v::Prf_Shape, 3, "    0.000000", 1},     // Y, code 281
        {F, v::Prf_Shape, 5, "    0.000000", 0},     // SZ: LorSiz
        {A, v::Prf_Asymmetry, 1, "    0.000000", 0}, // Asy1
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cell(c.page, c.grid, c.column), c.text) << c.grid << " " << c.column;
        EXPECT_EQ(box(c.page, c.grid, c.column + 1), c.ticked) << c.grid << " " << c.column;
    }
    // Four pairs, U, V, W and GauSiz, make eight columns.
    EXPECT_EQ(columns(F, v::Prf_Fwhm), 8);
    EXPECT_EQ(heading(F, v::Prf_Shape, 1), "X");
    EXPECT_EQ(heading(F, v::Prf_Shape, 3), "Y");
    EXPECT_EQ(heading(F, v::Prf_Shape, 5), "SZ");
    // X, Y and SZ fill columns 1 to 6, so the fourth pair is locked for this shape.
    EXPECT_FALSE(editable(F, v::Prf_Shape, 7, 1));
    EXPECT_TRUE(enabled(A, v::Prf_Asymmetry_Extra)); // S_L, D_L of Npr 7
    EXPECT_FALSE(enabled(A, v::Prf_Decay_Thermal));
    EXPECT_FALSE(enabled(F, v::Prf_Lambda2));
    // Nor 0: one direction, the spinners off, the MD-r and fraction cells locked.
    EXPECT_FALSE(enabled(v::Prf_Orientation_Page, v::Prf_Axes_Count));
    EXPECT_FALSE(editable(v::Prf_Orientation_Page, v::Prf_Axes, 4, 1));
    EXPECT_FALSE(editable(v::Prf_Orientation_Page, v::Prf_Axes, 1, 2));
    EXPECT_FALSE(press(2));
}

TEST_F(Profile_Dialog_Test, Lab6TimeOfFlightLayout) {
    open_example("lab6tof", "lab6tof");
    // The layout below depends on this unit, so the test stops here if the example is not time of
    // flight.
    ASSERT_EQ(t::Uni(1), 1);
    v::Open_Profile_Parameters_Dialog(1, 1);
    constexpr int F = v::Prf_Fwhm_Page;
    EXPECT_EQ(columns(F, v::Prf_Fwhm), 20);
    const char *headings[] = {"Sig_2", "Sig_1", "Sig_0", "Z1",  "Gam_2",
                              "Gam_1", "Gam_0", "LStr",  "LSiz"};
    // Headings sit on the value columns: k = 0 gives column 1, and k = 5 gives column 11 for
    // Gam_1, with its box in column 12.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(heading(F, v::Prf_Fwhm, 2 * k + 1), headings[k]);
    EXPECT_EQ(heading(F, v::Prf_Shape, 1), "Extinc");
    EXPECT_FALSE(enabled(F, v::Prf_Lambda2_Check));
    EXPECT_EQ(heading(v::Prf_Asymmetry_Page, v::Prf_Asymmetry, 1), "Alph0");
    EXPECT_EQ(heading(v::Prf_Asymmetry_Page, v::Prf_Asymmetry, 7), "Beta1");
    // Gam-1 (slot 47) is refined in the file and shown in column 11.
    EXPECT_EQ(box(F, v::Prf_Fwhm, 12), code(47) != 0.0f ? 1 : 0);
    // Compared as numbers because the cell holds formatted text.
    EXPECT_FLOAT_EQ(std::stof(cell(F, v::Prf_Fwhm, 11)), value(47));
    // OK with nothing edited keeps every value to the last digit, the box 1104 stored.
    const auto values = t::Phase_Param_Table.values;
    const auto codes = t::Phase_Param_Table.codes;
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Param_Table.values, values);
    EXPECT_EQ(t::Phase_Param_Table.codes, codes);
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 0);
}

TEST_F(Profile_Dialog_Test, BoxesBecomeCodewordsAndRefineAllKeepsDigits) {
    open_example("pbso4n", "pbso4n");
    // U gets a code other than the one in the file, so its survival shows that OK keeps an
    // existing codeword when the box stays ticked.
    t::Phase_Param_Table.code(1, 3, 1) = 21.0f;
    v::Open_Profile_Parameters_Dialog(1, 1);
    constexpr int F = v::Prf_Fwhm_Page;
    tick(F, v::Prf_Fwhm, 4, 0);  // V, 261: unticked
    tick(F, v::Prf_Shape, 2, 1); // X, 0: newly ticked
    EXPECT_FALSE(press(1));
    // The three outcomes of a box: still ticked keeps its number (21, and 271 for W), unticked
    // becomes 0, and newly ticked becomes 1.
    EXPECT_FLOAT_EQ(code(3), 21.0f);
    EXPECT_FLOAT_EQ(code(4), 0.0f);
    EXPECT_FLOAT_EQ(code(15), 1.0f);
    EXPECT_FLOAT_EQ(code(5), 271.0f);
    // Fix All on the asymmetry page leaves the widths' boxes; the factors and cell follow.
    v::Open_Profile_Parameters_Dialog(1, 1);
    // Fix All and Refine All act on the current tab, so the tab is set before each press. The tab
    // control belongs to the main dialog, which has to be selected first.
    w::WDialogSelect(D);
    w::WDialogSetTab(v::Prf_Tabs, v::Prf_Asymmetry_Page);
    EXPECT_TRUE(press(v::Prf_Fix_All));
    // U's box must stay ticked here, while the factors and cell lie outside the tabs and are
    // cleared whichever tab is current.
    EXPECT_EQ(box(F, v::Prf_Fwhm, 2), 1);
    EXPECT_EQ(box(D, v::Prf_Factors, 2), 0);
    EXPECT_EQ(box(D, v::Prf_Cell, 2), 0);
    // Refine All on the widths' page rewrites U in its own format: OK keeps its digits.
    w::WDialogSelect(D);
    w::WDialogSetTab(v::Prf_Tabs, F);
    EXPECT_TRUE(press(v::Prf_Refine_All));
    EXPECT_EQ(cell(F, v::Prf_Fwhm, 1), "    0.196316");
    // GauSiz was not refined before, so its box turns on here and slot 34 gets the new code 1
    // below.
    EXPECT_EQ(box(F, v::Prf_Fwhm, 8), 1);
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(value(3), 0.196316f);
    EXPECT_FLOAT_EQ(code(34), 1.0f);
    // Fixed, then refined again before OK: the stored numbers stay.
    EXPECT_FLOAT_EQ(code(1), 241.0f);
    EXPECT_FLOAT_EQ(code(6), 291.0f);
}

TEST_F(Profile_Dialog_Test, FailedOkStoresNothingAndCancelIsTrue) {
    open_example("pbso4n", "pbso4n");
    // Snapshots of everything OK could write, compared after each refusal and again after Cancel.
    const auto values = t::Phase_Param_Table.values;
    const auto codes = t::Phase_Param_Table.codes;
    const auto cellv = t::Phase_Cell(1, 1);
    v::Open_Profile_Parameters_Dialog(1, 1);
    // One cell from each of five grids, with the message its emptiness must raise. The numbers in
    // brackets tell the tab pages apart.
    struct Case {
        int page, grid, column;
        const char *message;
    } cases[] = {
        {D, v::Prf_Factors, 3, "Undefine Scale or Overall Displacement parameters"},
        {D, v::Prf_Cell, 9, "Undefine Cell parameters"},
        {v::Prf_Fwhm_Page, v::Prf_Shape, 5, "Some fields are undefined (1)"},
        {v::Prf_Asymmetry_Page, v::Prf_Asymmetry_Extra, 3, "Some fields are undefined (2)"},
        {v::Prf_Orientation_Page, v::Prf_Orientation, 1, "Some fields are undefined (3)"},
    };
    // Two valid edits stay in place through all the rounds. If OK stored grids one by one as it
    // read them, an error in a later grid would leave 2.5 or 8.5 in the tables.
    put(D, v::Prf_Factors, 1, 1, "2.5");
    put(D, v::Prf_Cell, 1, 1, "8.5");
    for (const auto &c : cases) {
        // The text is put back at the end of each round, so exactly one cell is empty at a time
        // and the message can be tied to it.
        const std::string kept = cell(c.page, c.grid, c.column);
        put(c.page, c.grid, c.column, 1, "");
        // True means the dialog is still open, which the next round relies on.
        EXPECT_TRUE(press(1)) << c.message;
        EXPECT_EQ(boxes().back(), std::string("Error Message: ") + c.message);
        EXPECT_EQ(t::Phase_Param_Table.values, values) << c.message;
        EXPECT_EQ(t::Phase_Cell(1, 1), cellv);
        put(c.page, c.grid, c.column, 1, kept.c_str());
    }
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Phase_Param_Table.values, values);
    EXPECT_EQ(t::Phase_Param_Table.codes, codes);
    // With every cell readable again, OK stores the edits.
    v::Open_Profile_Parameters_Dialog(1, 1);
    // Typed again because Cancel dropped the earlier edits.
    put(D, v::Prf_Factors, 1, 1, "2.5");
    put(v::Prf_Fwhm_Page, v::Prf_Shape, 5, 1, "0.125");
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(value(1), 2.5f);
    // For this peak shape, column 5 of the shape grid is slot 51.
    EXPECT_FLOAT_EQ(value(51), 0.125f);
}

TEST_F(Profile_Dialog_Test, OrientationAxesFollowTheSpinner) {
    open_example("pbso4n", "pbso4n");
    // The example has no such axes, so the model is set by hand before opening. Each axis uses two
    // slots from 85 on, its MD-r and then its fraction: 85 and 86 for axis 1, 87 and 88 for axis
    // 2. The fractions 0.9 and 0.1 add up to 1.
    t::Nor(1) = 2;
    auto &pp = t::Phase_Pattern(1, 1);
    pp.naxes = 2;
    auto &axes = t::PO_Directions(1, 1);
    axes[0] = {0.0f, 0.0f, 1.0f, 0.0f};
    axes[1] = {1.0f, 0.0f, 0.0f, 0.0f};
    for (int s : {85, 86, 87})
        t::Phase_Param_Table.value(1, s, 1) = 0.9f;
    t::Phase_Param_Table.value(1, 88, 1) = 0.1f;
    // A codeword on the first axis, to check that changing the number of axes does not renumber
    // it.
    t::Phase_Param_Table.code(1, 85, 1) = 21.0f;
    constexpr int P = v::Prf_Orientation_Page;
    v::Open_Profile_Parameters_Dialog(1, 1);
    w::WDialogSelect(P);
    int n = 0;
    w::WDialogGetInteger(v::Prf_Axes_Count, n);
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(enabled(P, v::Prf_Int_Steps)); // Nor 2
    EXPECT_EQ(cell(P, v::Prf_Axes, 4, 1), "    0.900000");
    EXPECT_EQ(box(P, v::Prf_Axes, 5, 1), 1);
    // Column 7 is the box of the fraction in column 6. It is locked on the last axis in use, so
    // the lock must move when the count changes.
    EXPECT_TRUE(editable(P, v::Prf_Axes, 7, 1));
    EXPECT_FALSE(editable(P, v::Prf_Axes, 7, 2)); // the last fraction
    EXPECT_FALSE(editable(P, v::Prf_Axes, 1, 3));
    // From 2 to 4: rows 3 and 4 open but empty, OK refused until they are filled.
    set_axes(4);
    EXPECT_TRUE(editable(P, v::Prf_Axes, 1, 4));
    // Row 2 is no longer the last axis, so its fraction box opens and row 4's is locked instead.
    EXPECT_TRUE(editable(P, v::Prf_Axes, 7, 2));
    EXPECT_FALSE(editable(P, v::Prf_Axes, 7, 4));
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined (3)");
    // The refused OK leaves the count in the model at 2, although the spinner already says 4.
    EXPECT_EQ(pp.naxes, 2);
    for (int r : {3, 4}) {
        // Row 3 becomes 1 0 0 and row 4 becomes 0 1 0, since the 1 goes into column r - 2. That is
        // why the second component of the fourth axis is checked below.
        for (int c = 1; c <= 3; ++c)
            put(P, v::Prf_Axes, c, r, c == r - 2 ? "1" : "0");
        put(P, v::Prf_Axes, 4, r, "0.8");
        put(P, v::Prf_Axes, 6, r, "0.2");
    }
    EXPECT_FALSE(press(1));
    EXPECT_EQ(pp.naxes, 4);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.code(1, 85, 1), 21.0f);
    // Slot of axis 4: 85 + 2 * (4 - 1) = 91, with its fraction in 92.
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 91, 1), 0.8f); // MD-r of axis 4
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 92, 1), 0.2f);
    EXPECT_FLOAT_EQ(axes[3][1], 1.0f);
    // Spinner 0: no row read, naxes 0.
    v::Open_Profile_Parameters_Dialog(1, 1);
    set_axes(0);
    EXPECT_FALSE(editable(P, v::Prf_Axes, 1, 1));
    // An empty MD-r would make OK fail if row 1 were still read. It succeeds, and slot 85 keeps
    // its 0.9.
    put(P, v::Prf_Axes, 4, 1, "");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(pp.naxes, 0);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 85, 1), 0.9f);
}

TEST_F(Profile_Dialog_Test, SecondWavelengthWidthsByTheCheckBox) {
    constexpr int F = v::Prf_Fwhm_Page;
    // PbSO4 neutron has one wavelength (Ratio 0): the file could not carry the flag.
    open_example("pbso4n", "pbso4n");
    v::Open_Profile_Parameters_Dialog(1, 1);
    EXPECT_FALSE(enabled(F, v::Prf_Lambda2_Check));
    EXPECT_FALSE(press(2));
    // This example has a second wavelength, so the check box is available, but its flag starts at
    // 0 and the width cells stay off.
    open_example("pbso4x", "pbso4x");
    ASSERT_EQ(t::Second_Wavelength_Flag(1), 0);
    v::Open_Profile_Parameters_Dialog(1, 1);
    EXPECT_TRUE(enabled(F, v::Prf_Lambda2_Check));
    EXPECT_FALSE(enabled(F, v::Prf_Lambda2));
    w::WDialogSelect(F);
    // The cells are enabled by the FieldChanged message sent next, so setting the box has to be
    // followed by it.
    w::WDialogPutCheckBox(v::Prf_Lambda2_Check, 1);
    v::Profile_Parameters_Message(w::FieldChanged, message(F, v::Prf_Lambda2_Check));
    EXPECT_TRUE(enabled(F, v::Prf_Lambda2));
    // The enabled cells are still empty, so OK is refused, and the flag must not be stored ahead
    // of the widths.
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined (1)");
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 0);
    // Columns 1, 3 and 5 are the values, with their boxes between them; columns 1 and 5 end up in
    // slots 43 and 45.
    put(F, v::Prf_Lambda2, 1, 1, "0.3");
    put(F, v::Prf_Lambda2, 3, 1, "-0.2");
    put(F, v::Prf_Lambda2, 5, 1, "0.1");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 1);
    save_and_reopen();
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 1);
    EXPECT_FLOAT_EQ(value(43), 0.3f);
    EXPECT_FLOAT_EQ(value(45), 0.1f);
    // The weight must come back positive after the file round trip, with the second-wavelength
    // setting held in the flag alone.
    EXPECT_FLOAT_EQ(t::Lambda_Weight(1)[1], 0.5f);
}

TEST_F(Profile_Dialog_Test, FreedWidthsAreRefinedByKstr) {
    open_example("pbso4n", "pbso4n");
    // Fixes U (slot 3) and W (slot 5) in the file first, so that any later movement comes from
    // ticking their boxes.
    for (int s : {3, 5})
        t::Phase_Param_Table.code(1, s, 1) = 0.0f;
    save_and_reopen();
    ASSERT_FLOAT_EQ(code(3), 0.0f);
    v::Open_Refinement_Dialog();
    std::string title;
    // Prepared before the Profile button is pressed, because the profile dialog opens and closes
    // within that call. The boxes are ticked while it is open, then button 1 stores them.
    press_later(D, 1, [&] {
        title = title_of(D);
        tick(v::Prf_Fwhm_Page, v::Prf_Fwhm, 2, 1);
        tick(v::Prf_Fwhm_Page, v::Prf_Fwhm, 6, 1);
    });
    EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                      message(v::Refinement_Phase_Pages[0], v::Ref_Profile)));
    EXPECT_EQ(title, "Profile Parameters: Phase  1   Pattern 1");
    // A newly ticked box gives the plain code 1. After the save and reopen below it has become a
    // numbered codeword of at least 11.
    EXPECT_FLOAT_EQ(code(3), 1.0f);
    EXPECT_FLOAT_EQ(code(5), 1.0f);
    // The refinement dialog is still open underneath and is closed with OK before saving.
    v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, 1));
    save_and_reopen();
    EXPECT_GE(code(3), 11.0f);
    EXPECT_GE(code(5), 11.0f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // kstr writes its results to the files, so the editor has to reload before the tables show the
    // refined values.
    ASSERT_TRUE(command(lkrn_vosil::Cmd_Reload));
    // The starting values are those of the example, printed to six decimals. A change above 1e-5
    // is larger than that rounding, so it shows that kstr really moved the widths.
    EXPECT_GT(std::abs(value(3) - 0.196316f), 1e-5f);
    EXPECT_GT(std::abs(value(5) - 0.361319f), 1e-5f);
}

} // namespace
