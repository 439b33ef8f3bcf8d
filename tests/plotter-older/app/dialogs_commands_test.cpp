// The small dialogs reached from curvista's menus: shifts and offsets through the
// apply-to-all question and the integer prompt, the zero shift, the graduation switches and
// the export orientation, on the real PbSO4 pattern read by the program's own reader.
#include "plotter-older/app/dispatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/programs/utilities.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/settings_file.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace seam = curvista_seam;
namespace fs = std::filesystem;
namespace rw = lkrn_realwin;

// Fixture that drives menu commands by their number and answers the dialogs they open. Two routes
// exist: SetUp puts a scripted function behind the seam that feeds answers from typed, while tests
// that call install_kit_seam again get the kit's real Qt dialogs and work them from a later()
// callback. The program state lives in globals, so SetUp and TearDown both reset it, and a test
// calls forget_plot_layout after a redraw check so that the next check sees only a later redraw.
class Dialogs_Menu : public lkrn_test_support::Kit_Test {
protected:
    // One scripted reply to one dialog. With ok false the dialog is refused and the other members
    // are ignored; fields fill the Edit items in order, and a radio of 0 leaves the dialog's own
    // choice alone.
    struct Typed {
        bool ok = true;
        std::vector<std::string> fields{};
        int radio = 0;
    };
    // Replies are taken from the front, one per dialog opened, so a test must push them in the
    // order the command asks.
    std::deque<Typed> typed;
    // A title is recorded before the reply is looked at, so refused dialogs are counted here too.
    std::vector<std::string> titles;
    std::string data;

    void SetUp() override {
        Kit_Test::SetUp();
        // The two limits must be set before the allocation calls below, which take no sizes of
        // their own.
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        // One sigma column: another test's reads may have left the sigma arrays on.
        cp::sigma_arrays = false;
        cp::NPAT = cp::nb_extra_patterns = 0;
        cp::command_line_mode = true;
        cp::same_for_all = cp::particular_file = false;
        cp::shift_X_done = cp::shift_Y_done = false; // no reset clears them
        curvista_dialogs::reset_kept_states();
        // The kit's seam goes in first and its dialog_box is then replaced below; in the other
        // order the scripted function would be overwritten.
        app::install_kit_seam();
        lkrn_test_support::fresh_plot_state();
        lkrn_test_support::forget_plot_layout();
        curvista_dialogs::dessin = app::dessin;
        // Stands in for the dialog on screen: it edits the items' buffers and values in place, as
        // a user would, and returns OK or Cancel. An empty queue counts as Cancel, so a command
        // that asks more often than the test foresaw ends instead of waiting.
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item> items,
                                         std::string_view title) {
            titles.emplace_back(title);
            if (typed.empty())
                return seam::Dialog_Cancel;
            // Copied, not referenced: pop_front destroys the element that front() refers to.
            const Typed t = typed.front();
            typed.pop_front();
            if (!t.ok)
                return seam::Dialog_Cancel;
            std::size_t f = 0;
            // Edit items beyond the given fields keep the text the dialog put there, so {"9"}
            // changes the first field alone. The radio number is written to every Radio item of
            // the dialog.
            for (auto &it : items) {
                if (it.kind == seam::Item_Kind::Edit && f < t.fields.size())
                    *it.buffer = t.fields[f++];
                if (it.kind == seam::Item_Kind::Radio && t.radio)
                    *it.value = t.radio;
            }
            return seam::Dialog_Ok;
        };
        // The pattern is copied to a scratch folder so the commands work on a private file.
        // copy_file throws if the target already exists, so the folder must not hold one from
        // before.
        const std::string folder = scratch("data");
        fs::create_directories(folder);
        data = folder + "/PBSO4_XRA.xye";
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye", data);
    }
    // Undoes the global state before the base class is taken down. The redraw hook is cleared
    // first, so nothing that follows can draw through it.
    void TearDown() override {
        curvista_dialogs::dessin = nullptr;
        curvista_dialogs::reset_kept_states();
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        cp::write_log = false;
        Kit_Test::TearDown();
    }
    // Reads the same file several times, each read adding one pattern, so the patterns start out
    // identical and a value taken from pattern 1 serves as the reference for the others. They are
    // then all marked as traced. A failed ASSERT leaves this helper only, not the calling test.
    void read_pbso4(int times) {
        for (int n = 0; n < times; ++n) {
            cp::data_file_name = data;
            cp::current_format = 1;
            curvista_data_files::lecture_fichier();
            ASSERT_TRUE(cp::success_flag);
        }
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::trace_pattern(k) = true;
    }
    // Sends a menu command as the window would, with its three further arguments zero, and returns
    // the dispatcher's result. When the command opens a dialog, the call comes back after that
    // dialog is answered.
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
};

TEST_F(Dialogs_Menu, ShiftAndOffsetCommands) {
    read_pbso4(4);
    ASSERT_EQ(cp::NPAT, 4);
    // Taken before any command. The four patterns are copies, so these two numbers are the
    // starting point of each of them.
    const float y1 = cp::Y(1, 1), x1 = cp::X(1, 1);
    // A shift of 10 in Y is multiplied by the distance from the first pattern: pattern 1 moves by
    // 0, pattern 3 by 2 x 10 = 20 and pattern 4 by 3 x 10 = 30.
    typed.push_back({true, {"0", "10"}});
    EXPECT_EQ(send(204), 1);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), y1);
    EXPECT_FLOAT_EQ(cp::Y(1, 3), y1 + 20);
    EXPECT_FLOAT_EQ(cp::Y(1, 4), y1 + 30);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    // Clears the record of the redraw just checked; without this the next plot_laid_out would
    // still report the old one.
    lkrn_test_support::forget_plot_layout();

    // One offset per file, asked in pattern order until one is cancelled.
    cp::write_log = true;
    // Logging starts only now, so the shift command above leaves nothing in the file compared at
    // the end.
    cp::log_file = scratch("curvista.log");
    titles.clear();
    // Radio 2 picks one question per file. Pattern 1 gets X + 1, the refusal at pattern 2 ends the
    // round, and patterns 3 and 4 are not asked, which is why three titles are expected.
    typed.push_back({true, {}, 2});
    typed.push_back({true, {"1", "0"}});
    typed.push_back({false, {}});
    send(205);
    EXPECT_EQ(titles, (std::vector<std::string>{"Select offset value", "  1- PBSO4_XRA.xye",
                                                "  2- PBSO4_XRA.xye"}));
    EXPECT_FLOAT_EQ(cp::X(1, 1), x1 + 1);
    EXPECT_FLOAT_EQ(cp::X(1, 2), x1);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    // A particular file: the number is held to the patterns there are.
    titles.clear();
    typed.push_back({true, {}, 3});
    // With four patterns read, the 9 is brought down to 4. The offset then adds to the earlier
    // shift: 30 - 5 = 25 above the starting value.
    typed.push_back({true, {"9"}});
    typed.push_back({true, {"0", "-5"}});
    send(205);
    EXPECT_EQ(cp::chosen_pattern, 4);
    EXPECT_EQ(titles.back(), "  4- PBSO4_XRA.xye");
    EXPECT_FLOAT_EQ(cp::Y(1, 4), y1 + 25);
    // The running total counts offsets alone: the shift of 30 made by the other command is not
    // part of it.
    EXPECT_FLOAT_EQ(cp::total_offset_Y(4), -5.0f);

    // Same for all, with the hidden pattern left in place.
    cp::trace_pattern(2) = false;
    typed.push_back({true, {}, 1});
    // An empty Y field counts as zero, as the last line of the expected log shows.
    typed.push_back({true, {"0.5", ""}});
    send(205);
    EXPECT_FLOAT_EQ(cp::X(1, 1), x1 + 1.5f);
    EXPECT_FLOAT_EQ(cp::X(1, 2), x1);
    EXPECT_FLOAT_EQ(cp::X(1, 3), x1 + 0.5f);

    std::ifstream in(cp::log_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const std::string asked = "> Offset X and Y values for all the patterns";
    // Each of the three offset commands opens with a blank line and the same heading. The refused
    // pattern 2 leaves no entry, and the common offset names no file.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "", asked, "     .   1- PBSO4_XRA.xye", "                  X:    1.0000",
                  "                  Y:    0.0000", "", asked, "     .   4- PBSO4_XRA.xye",
                  "                  X:    0.0000", "                  Y:   -5.0000", "", asked,
                  "                  X:    0.5000", "                  Y:    0.0000"}));
}

TEST_F(Dialogs_Menu, ZeroShiftOnTimeOfFlightDataOnlyStores) {
    read_pbso4(1);
    // With the data marked as time of flight, the 2theta correction must not touch the abscissae.
    // The X check is therefore an exact comparison, not one with a float tolerance.
    cp::data_2theta = false;
    cp::data_tof = true;
    const float x1 = cp::X(1, 1);
    // The fields are the constant, cosine and sine terms. The constant 0.1 is kept in Zero
    // although no point moves, and the plot is still redrawn.
    typed.push_back({true, {"0.1", "0", "0"}});
    send(203);
    EXPECT_EQ(titles.back(), "Enter 2theta zero shift values:");
    EXPECT_EQ(cp::X(1, 1), x1);
    EXPECT_FLOAT_EQ(cp::Zero, 0.1f);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

// Colours through the kit's colour dialog, one per curve; markers for all with the log.
TEST_F(Dialogs_Menu, ColourAndMarkerCommands) {
    read_pbso4(2);
    lkrn_gui_kit::Kit_Answer red, cancelled;
    red.colour = 255;
    cancelled.cancelled = true;
    // These replies serve the kit's own colour dialog and are a separate queue from typed, which
    // answers the program's dialogs. Here typed picks "one by one" and the two kit answers follow,
    // one per curve.
    answers = {red, cancelled};
    typed.push_back({true, {}, 2});
    // A recognisable colour set beforehand, so the cancelled second dialog can be seen to leave it
    // alone. The first curve's change is enough to set color_changed and redraw.
    cp::pattern(2).color = 99;
    send(308);
    EXPECT_EQ(titles.back(), "Select color");
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[0].kind, lkrn_gui_kit::Ask_Kind::Colour);
    EXPECT_EQ(cp::pattern(1).color, 255);
    EXPECT_EQ(cp::pattern(2).color, 99);
    EXPECT_TRUE(cp::color_changed);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    cp::write_log = true;
    cp::log_file = scratch("curvista.log");
    typed.push_back({true, {}, 1});
    // One dialog with both kinds of item: 1.5 goes to the size field and 5 to the marker radio.
    // Both reach each of the two patterns.
    typed.push_back({true, {"1.5"}, 5});
    send(309);
    EXPECT_EQ(titles.back(), "Same marker for all curves");
    EXPECT_EQ(cp::pattern(2).marker_type, 5);
    EXPECT_FLOAT_EQ(cp::pattern(1).marker_size, 1.5f);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    std::ifstream in(cp::log_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // A blank line, the heading and one line for each of the two patterns, so lines[3] belongs to
    // pattern 2.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "> Change patterns markers");
    // F4.0 rounds 1.5 to "  2."; the marker name fills 16 columns, then 3 blanks.
    EXPECT_EQ(lines[3], "          2            PBSO4_XRA.xyeFilled Circle        2.");
}

TEST_F(Dialogs_Menu, StylePenWidthAndThreeDimensionalCommands) {
    read_pbso4(4);
    const float x1 = cp::X(1, 1), y1 = cp::Y(1, 1);
    // The two settings are scaled differently on the way to the points: for pattern 3 the X
    // setting of 40 gives a move of 2.0, the Y setting of 1000 a move of 1000.
    cp::offset_3d_x = 40.0f;
    cp::offset_3d_y = 1000.0f;
    send(208);
    EXPECT_FLOAT_EQ(cp::X(1, 3), x1 + 2.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 3), y1 + 1000.0f);
    EXPECT_TRUE(cp::hidden_parts_shown);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    // Each curve in turn; the second cancelled keeps the first one's change drawn.
    typed.push_back({true, {}, 2});
    typed.push_back({true, {}, 4});
    // Unlike the offsets, a refusal here does not end the round: curves 3 and 4 are still asked.
    // That makes five titles, one for the question and four for the curves. The three-dimensional
    // command before it opened no dialog, or the count would be higher.
    typed.push_back({false, {}});
    typed.push_back({true, {}, 4});
    typed.push_back({true, {}, 4});
    send(310);
    EXPECT_EQ(titles.size(), 5u);
    EXPECT_EQ(cp::pattern(1).style, 4);
    EXPECT_EQ(cp::pattern(4).style, 4);
    EXPECT_TRUE(cp::style_changed);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    // The width for all curves is stored twice, as the common value and in each pattern, and the
    // checks below cover both.
    typed.push_back({true, {}, 1});
    typed.push_back({true, {"3"}});
    send(311);
    EXPECT_EQ(titles.back(), "For all curves:");
    EXPECT_EQ(cp::common_pen_width, 3);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(cp::pattern(k).pen_width, 3);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

TEST_F(Dialogs_Menu, FocusAndReferenceLineCommands) {
    read_pbso4(1);
    // The focus command works from extrema that a first drawing would have computed. Nothing has
    // been drawn yet in this test, so they are computed by hand.
    curvista_render::calcul_extrema(); // as the first drawing does
    typed.push_back({true, {"30", "40"}});
    send(201);
    EXPECT_EQ(titles.back(), "Select X plot extrema:");
    EXPECT_TRUE(cp::zoom_active);
    EXPECT_FLOAT_EQ(cp::x_min_user, 30.0f);
    // Works out the expected upper Y limit independently: the highest point lying strictly between
    // 30 and 40. The start value is far below any measured intensity, so the first point in range
    // replaces it.
    float top = -1.0E9f;
    for (int i = 1; i <= cp::nombre_de_points(1); ++i)
        if (cp::X(i, 1) > 30.0f && cp::X(i, 1) < 40.0f)
            top = std::max(top, cp::Y(i, 1));
    EXPECT_FLOAT_EQ(cp::y_max_user, top);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    // Depends on the focus set above: 35 lies inside 30 to 40 and is drawn, while 45 further down
    // lies outside and must not cause a redraw.
    typed.push_back({true, {"35"}});
    send(219);
    EXPECT_EQ(titles.back(), "Draw vertical line:");
    EXPECT_FLOAT_EQ(cp::vertical_line_position, 35.0f);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    typed.push_back({true, {"45"}});
    send(219);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out()) << "outside the plotted range: no redraw";
    lkrn_test_support::forget_plot_layout();
}

// Finds the visible dialog while a command is waiting in it. Qt gives no order for
// topLevelWidgets, so this relies on one dialog being open at a time. Returns null when there is
// none, which callers must check.
QDialog *open_dialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Clicks by the exact button text. If no button matches, nothing happens and the dialog stays
// open, so the text must agree with the dialog's letter for letter.
void press(QDialog *d, const char *button) {
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button)
            QTest::mouseClick(b, Qt::LeftButton);
}

// The kit's own dialogs: check boxes and radio buttons read back through the seam.
TEST_F(Dialogs_Menu, GraduationsAndOrientationOnTheKit) {
    read_pbso4(1); // a pattern for the redraw to lay out
    // Puts the kit's dialog back in place of the scripted one from SetUp; typed plays no part from
    // here on.
    app::install_kit_seam();
    // The callback has to be set up before send, because send does not return until the dialog is
    // closed, and it is the callback's OK that closes it.
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "- Write graduations -");
        for (QCheckBox *c : d->findChildren<QCheckBox *>())
            if (c->text() == "Write Y graduations")
                QTest::mouseClick(c, Qt::LeftButton);
        press(d, "OK");
    });
    send(806);
    EXPECT_TRUE(cp::write_x_grad);
    EXPECT_FALSE(cp::write_y_grad);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        // The second opening must show what the first one stored: the X box is ticked and any
        // other box is not.
        for (QCheckBox *c : d->findChildren<QCheckBox *>())
            EXPECT_EQ(c->isChecked(), c->text() == "Write X graduations");
        press(d, "OK");
    });
    send(806);

    // A known start value, matched in the callback by "Portrait (Half)" being the one button that
    // is on.
    cp::ps_orientation = 0;
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            EXPECT_EQ(r->isChecked(), r->text() == "Portrait (Half)");
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == "Lanscape") // on its round button
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
        press(d, "OK");
    });
    // The export then asks for the file's name: cancelled.
    lkrn_gui_kit::Kit_Answer cancelled;
    cancelled.cancelled = true;
    answers.push_back(cancelled);
    send(132);
    // The orientation is kept although the export itself was given up at the file name.
    EXPECT_EQ(cp::ps_orientation, 1);
}

} // namespace

namespace {

// The per-phase reflection texts of a refinement plot, on the kit's own dialog.
TEST_F(Dialogs_Menu, ReflexionTextsOfARefinementPlot) {
    read_pbso4(1);
    app::install_kit_seam();
    // The dialog is sized from the loaded refinement: three phases with three boxes each give the
    // nine expected below.
    cp::rietveld_file_loaded = true;
    cp::nb_phases = 3;
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        const auto boxes = d->findChildren<QCheckBox *>();
        ASSERT_EQ(boxes.size(), 9);
        // Boxes come in rows of three per phase, counted from 0, so index 5 = 3 x 1 + 2 is the
        // last box of phase 2. That is why write_d_reflexion(2) turns on and phase 1 stays off.
        boxes[5]->click(); // a box without a label has no place to click
        press(d, "OK");
    });
    send(801);
    EXPECT_TRUE(cp::write_d_reflexion(2));
    EXPECT_FALSE(cp::write_d_reflexion(1));
    EXPECT_TRUE(curvista_render::write_positions);
    EXPECT_FALSE(cp::reflexion_texts_from_file);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    // Both are globals that outlive the fixture object, so the test switches them off itself.
    curvista_render::write_positions = false;
    cp::rietveld_file_loaded = false;
}

} // namespace

namespace {

// The legend positions from their menu entry; the kit's fonts carry the new angles.
TEST_F(Dialogs_Menu, LegendPositionsTurnTheKitsFonts) {
    read_pbso4(1);
    // Gives each legend its own font handle, bold, 11 points and unrotated. The checks after the
    // command can then show that a new angle leaves weight and size as they were.
    for (int *font : {&cp::font_x_legend, &cp::font_symbol, &cp::font_y_legend, &cp::title_font,
                      &cp::font_file_name})
        *font = rw::create_font("DejaVu Sans", 11, false, false, false, true, 0.0f);
    cp::main_legend_position[0] = 0.5f;
    // Twelve fields in four groups of three, two position values and then an angle. The angles 80,
    // 15 and 30 end up in the fonts of the Y legend, the title and the file name.
    typed.push_back(
        {true, {"0.5", "0.9", "0", "0.1", "0.5", "80", "0.5", "0.05", "15", "0.7", "0.3", "30"}});
    send(821);
    EXPECT_EQ(titles.back(), "Enter positions and rotation values:");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    EXPECT_FLOAT_EQ(rw::font_data(cp::font_y_legend).rotation, 80.0f);
    EXPECT_FLOAT_EQ(rw::font_data(cp::title_font).rotation, 15.0f);
    EXPECT_FLOAT_EQ(rw::font_data(cp::font_file_name).rotation, 30.0f);
    EXPECT_FLOAT_EQ(rw::font_data(cp::font_symbol).rotation, 0.0f);
    EXPECT_TRUE(rw::font_data(cp::font_x_legend).bold);
    EXPECT_EQ(rw::font_data(cp::font_x_legend).points, 11);

    // A refused value: its message, and no redraw.
    answers.push_back({});
    // 400 is the first group's angle and lies beyond 360. The default answer pushed above closes
    // the message box that the refusal opens.
    typed.push_back({true, {"0.5", "0.9", "400"}});
    send(821);
    EXPECT_EQ(asked().back().text, "!! Rotation value 0. - 360. range !!");
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

} // namespace

namespace {

TEST_F(Dialogs_Menu, FrameWidthAndLegendTextCommands) {
    read_pbso4(1);
    // Changing the width also moves the Y legend. With the frame centred, as the spin test further
    // down shows, its left edge is at (1 - 0.6) / 2 = 0.2, and the legend at 0.12 lies 0.08 to the
    // left of that.
    typed.push_back({true, {"0.6"}});
    send(212);
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.6f);
    EXPECT_FLOAT_EQ(cp::y_legend_position[0], 0.12f);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    typed.push_back({true, {"d (A)", "Counts", "PbSO4"}});
    send(805);
    EXPECT_EQ(titles.back(), "Enter plot legend:");
    EXPECT_EQ(cp::y_legend_text, "Counts");
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    curvista_data_files::legends_fixed = false;
    typed.push_back({false, {}});
    send(805);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

} // namespace

namespace {

// Rows are counted from 0 in the order findChildren returns the bars. Null for a row beyond the
// last one.
QScrollBar *bar(QDialog *d, int row) {
    const auto bars = d->findChildren<QScrollBar *>();
    return row < bars.size() ? bars[row] : nullptr;
}

// Compares the whole text, padding included: a number beside a bar is right-aligned in four
// columns, so 5 has to be given as "   5".
bool shows_label(QDialog *d, const std::string &text) {
    for (QLabel *l : d->findChildren<QLabel *>())
        if (l->text().toStdString() == text)
            return true;
    return false;
}

// Frame features and graduations on the kit's own dialog: a moved bar rewrites the number
// beside it at once; OK stores the positions and redraws, Cancel stores nothing.
TEST_F(Dialogs_Menu, FrameFeaturesAndGraduationsOnTheKit) {
    read_pbso4(1);
    app::install_kit_seam();
    cp::frame_line_thickness = 3;
    cp::frame_right_side = true;
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Select frame features:");
        ASSERT_EQ(d->findChildren<QScrollBar *>().size(), 9);
        ASSERT_NE(bar(d, 0), nullptr);
        EXPECT_EQ(bar(d, 0)->value(), 3);
        EXPECT_EQ(bar(d, 0)->maximum(), 9);
        // Two single steps take the thickness from 3 to 5 as clicks on the bar's arrow would. The
        // label is read before OK is pressed, so it shows the bar's own update and not the stored
        // value.
        bar(d, 0)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        bar(d, 0)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_TRUE(shows_label(d, "   5"));
        for (QCheckBox *c : d->findChildren<QCheckBox *>())
            if (c->text() == "Draw right Y line")
                c->click(); // the box spans two columns: its middle may miss the label
        press(d, "OK");
    });
    send(316);
    EXPECT_EQ(cp::frame_line_thickness, 5);
    EXPECT_FALSE(cp::frame_right_side);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    // A manual count of 4 to start from. Moving the bar to 0 is how the dialog expresses
    // "automatic", so OK must turn x_grad_auto on.
    cp::x_grad_auto = false;
    cp::nb_x_grad = 4;
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->findChildren<QScrollBar *>().size(), 4);
        EXPECT_EQ(bar(d, 0)->value(), 4);
        bar(d, 0)->setValue(0);
        EXPECT_TRUE(shows_label(d, "   0"));
        bar(d, 3)->setValue(10);
        press(d, "OK");
    });
    send(306);
    EXPECT_TRUE(cp::x_grad_auto);
    EXPECT_EQ(cp::nb_minor_y_intervals, 10);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    // The settings file keeps what the two dialogs set.
    const auto lines = curvista_settings::settings_file_lines();
    // Returns the line after a section heading, or an empty string if the heading is missing or is
    // the last line. The test against end() comes first because at + 1 may not be formed from it.
    const auto section = [&lines](const std::string &name) {
        const auto at = std::find(lines.begin(), lines.end(), name);
        return at == lines.end() || at + 1 == lines.end() ? std::string() : *(at + 1);
    };
    // Nine bar values followed by the four sides, each right-aligned in five columns. The leading
    // 5 is the thickness just set and the closing 0 the right side just switched off.
    EXPECT_EQ(section("[FRAME FEATURES]"),
              "    5    3    3    1    1    4    4    3    3    1    1    1    0");
    // The automatic X count is written as 0; the earlier manual 4 does not appear.
    EXPECT_EQ(section("[GRADUATIONS]"), "   0  0");

    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(bar(d, 0)->value(), 0) << "automatic shows 0";
        bar(d, 1)->setValue(9);
        press(d, "Cancel");
    });
    // Read before send, since the callback moves the bar to 9 while send is running.
    const int y_before = cp::nb_y_grad;
    send(306);
    EXPECT_EQ(cp::nb_y_grad, y_before);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

// The frame's four sides go through the settings file after its nine values: written by
// the save-settings command, read again when that file is loaded.
TEST_F(Dialogs_Menu, FrameSidesGoThroughTheSettingsFile) {
    app::install_kit_seam();
    cp::setting_file = scratch("curvista.set");
    cp::frame_line_thickness = 5;
    cp::frame_bottom_side = cp::frame_left_side = true;
    cp::frame_top_side = cp::frame_right_side = false;
    answer(1); // "Do you want to save settings ?"
    answer(1); // saved
    send(129);
    std::ifstream in(cp::setting_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const auto at = std::find(lines.begin(), lines.end(), "[FRAME FEATURES]");
    ASSERT_TRUE(at != lines.end() && at + 1 != lines.end());
    // With bottom and left on, top and right off, the four side flags read 1 0 1 0: the sides do
    // not stand in the order in which the code above assigns them.
    EXPECT_EQ(*(at + 1), "    5    3    3    1    1    4    4    3    3    1    0    1    0");

    // Thickness and three of the sides are changed from what was saved, so that the values checked
    // afterwards can only have come from the file.
    cp::frame_line_thickness = 3;
    cp::frame_bottom_side = false;
    cp::frame_top_side = cp::frame_right_side = true;
    lkrn_gui_kit::Kit_Answer chosen;
    chosen.path = cp::setting_file;
    answers.push_back(chosen);
    send(128);
    EXPECT_EQ(cp::frame_line_thickness, 5);
    EXPECT_TRUE(cp::frame_bottom_side && cp::frame_left_side);
    EXPECT_FALSE(cp::frame_top_side || cp::frame_right_side);
}

// Finds the Browse button of a row, counted from 0. The counter rises only when the text matches,
// because && skips the right-hand side otherwise; OK and Cancel therefore do not upset the count.
QPushButton *browse(QDialog *d, int row) {
    int n = 0;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == "Browse" && n++ == row)
            return b;
    return nullptr;
}

// Define applications: Browse on a quoted setting opens the file dialog on the unquoted file
// and writes the choice into the field before the button; OK stores the fields and saves the
// settings file with its keys; Cancel stores and saves nothing.
TEST_F(Dialogs_Menu, ApplicationsDialogOnTheKit) {
    app::install_kit_seam();
    cp::setting_file = scratch("curvista.set");
    // An existing settings file is needed for the .bak checked below to appear. The unnamed stream
    // is closed at the end of the statement, so the text is on disk before the command runs.
    std::ofstream(cp::setting_file) << "old\n";
    cp::bmp_viewer = "\"/opt/x y/viewer\"";
    // Trailing blanks on purpose: OK trims the fields, including this one, which the callback does
    // not touch.
    cp::editor_program = "xdg-open  ";
    lkrn_gui_kit::Kit_Answer chosen;
    chosen.path = "/usr/bin/feh";
    // The order of the three answers matters: the file dialog opens from inside the applications
    // dialog, and the two save questions follow after OK.
    answers.push_back(chosen);
    answer(1); // "Do you want to save settings ?"
    answer(1); // saved
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Define system applications:");
        const auto fields = d->findChildren<QLineEdit *>();
        ASSERT_EQ(fields.size(), 7);
        ASSERT_NE(browse(d, 4), nullptr);
        QTest::mouseClick(browse(d, 4), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // Browse row 4 writes into field 4, and the dialog is still open at this point; the
        // setting itself changes only on OK.
        EXPECT_EQ(fields[4]->text().toStdString(), "/usr/bin/feh");
        fields[6]->setText("vesta  ");
        press(d, "OK");
    });
    send(943);
    ASSERT_GE(asked().size(), 2u);
    EXPECT_EQ(asked()[0].kind, lkrn_gui_kit::Ask_Kind::Open_File);
    EXPECT_EQ(asked()[0].title, "Select BMP viewer");
    EXPECT_EQ(asked()[0].initial, "/opt/x y/viewer");
    EXPECT_EQ(asked()[1].text, "Do you want to save settings ?");
    EXPECT_EQ(cp::bmp_viewer, "/usr/bin/feh");
    EXPECT_EQ(cp::cif_viewer, "vesta");
    EXPECT_EQ(cp::editor_program, "xdg-open");
    std::ifstream in(cp::setting_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BMPviewer        = /usr/bin/feh"),
              lines.end());
    // Cutting the four characters of ".set" leaves the stem to which ".bak" is added.
    EXPECT_TRUE(fs::exists(cp::setting_file.substr(0, cp::setting_file.size() - 4) + ".bak"));

    // Cancel after a Browse: nothing stored, nothing saved.
    std::ofstream(cp::setting_file) << "kept\n";
    chosen.path = "/usr/bin/okular";
    answers.push_back(chosen);
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(browse(d, 3), Qt::LeftButton);
        press(d, "Cancel");
    });
    const std::string pdf = cp::pdf_reader;
    // Exactly one more question is allowed after this count, the file dialog. A second one would
    // mean that Cancel had gone on to ask about saving.
    const auto n = asked().size();
    send(943);
    EXPECT_EQ(asked().size(), n + 1) << "the file dialog only";
    EXPECT_EQ(cp::pdf_reader, pdf);
    std::ifstream kept(cp::setting_file);
    std::string first;
    std::getline(kept, first);
    EXPECT_EQ(first, "kept");
}

// Create buffer file: the extension typed in the kit's dialog lists the folder's files of
// that kind, sorted, into data_xy.buf.
TEST_F(Dialogs_Menu, BufferFileThroughTheExtensionBox) {
    app::install_kit_seam();
    app::install_dialog_hooks();
    const std::string folder = scratch("buffer");
    fs::create_directories(folder);
    // Created out of order and with one foreign extension, so the result shows both the sorting
    // and the filter: a.xy, b.xy and a count of 2.
    for (const char *f : {"b.xy", "a.xy", "c.dat"})
        std::ofstream(folder + "/" + f) << "1 2\n";
    // The closing slash is part of the value, unlike in the folder string used to build the other
    // paths.
    cp::working_directory = folder + "/";
    answer(1); // created
    answer(2); // no editor
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Curvista: create buffer file");
        auto *e = d->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr);
        e->setText(".xy");
        press(d, "OK");
    });
    send(1001);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked()[0].text,
              " data.buf buffer file has been created (   2 with files extension = *.xy).");
    std::ifstream in(folder + "/data_xy.buf");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"a.xy", "b.xy"}));
    // TearDown clears the dessin hook by name but not this one, so it is dropped here.
    curvista_dialogs::launch_appli = nullptr;
}

} // namespace

namespace {

// The frame width on the kit's own spin field: its range and step, and the text it hands
// back read by the dialog.
TEST_F(Dialogs_Menu, FrameWidthSpinOnTheKit) {
    read_pbso4(1);
    app::install_kit_seam();
    curvista_render::frame_x_width = 0.7f;
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        auto *spin = d->findChild<QDoubleSpinBox *>();
        ASSERT_NE(spin, nullptr);
        // Two decimals, and a step of 0.01: one step down from 0.70 gives 0.69.
        EXPECT_EQ(spin->text().toStdString(), "0.70");
        EXPECT_DOUBLE_EQ(spin->minimum(), 0.2);
        spin->stepDown();
        press(d, "OK");
    });
    send(212);
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.69f);
    // The frame is centred across the page: (1 - 0.69) / 2 = 0.155 is left on each side.
    EXPECT_FLOAT_EQ(cp::frame_x_left, 0.155f);
}

} // namespace

namespace {

// Each command's log line comes first (212's, which carries the width, follows its dialog), in
// the texts users read in their log files (odd spacing kept), also when its dialog is refused.
TEST_F(Dialogs_Menu, CommandsLogTheirLineFirst) {
    read_pbso4(3);
    cp::write_log = true;
    cp::log_file = scratch("curvista.log");
    // One command with its scripted replies and the first lines its log must hold. The cases run
    // in sequence on the same patterns without a reset between them, so a confirmed one affects
    // the state the later ones start from.
    struct Case {
        int id;
        std::vector<Typed> answers;
        std::vector<std::string> lines;
    } const cases[] = {
        {201, {{false}}, {"", "> Focus on plot:"}},
        {203, {{false}}, {"", "> Zero shift on 2theta: constant, COS, SIN"}},
        {204, {{false}}, {"", "> Shifts X and Y values with respect to the first pattern"}},
        {205, {{false}}, {"", "> Offset X and Y values for all the patterns"}},
        {210, {{false}}, {}},
        {210, {{true, {"2"}}}, {"", "> Plot 3d lines: step = 2"}},
        {210, {{true, {"0"}}}, {"", "> Don't plot 3d lines"}},
        {212, {{true, {"0.6"}}}, {"     . frame width =  0.600", "", "> Enter frame width: 0.600"}},
        {218, {{false}}, {"", "> Draw an horizontal line (Y constant):"}},
        {219, {{false}}, {"", "> Draw a vertical line (X constant):"}},
        {306, {{false}}, {"", "> Select number of X and Y graduations"}},
        {307, {{true}}, {"", "> Grid:", "        no grid on X axis", "        no grid on Y axis"}},
        {308, {{false}}, {"", "> Change patterns colors"}},
        {309, {{false}}, {"", "> Change patterns markers"}},
        {310, {{false}}, {"", "> Change patterns styles:"}},
        {311, {{false}}, {"", "> Change pen width:"}},
        {805, {{false}}, {" Enter X, Y, main legends"}},
        {806, {{false}}, {"", "> Write or not graduations:", " . on X axis: Y", " . on Y axis: Y"}},
        {821, {{false}}, {" > Change X_axis, Y_axis, main legend positions and rotation values:"}},
        {943, {{false}}, {"", "> Define applications for Curvista."}},
    };
    for (const Case &c : cases) {
        // Each case starts without a log file. A missing file is no error for remove, and if the
        // command writes nothing the read below gives an empty list, as the refused 210 expects.
        std::filesystem::remove(cp::log_file);
        // assign also discards replies left over from the case before, which would otherwise
        // answer this command's dialog.
        typed.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(send(c.id), 1) << c.id;
        std::ifstream in(cp::log_file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        // Some dialogs log their own lines after the command's.
        if (!c.lines.empty() && lines.size() > c.lines.size())
            lines.resize(c.lines.size());
        EXPECT_EQ(lines, c.lines) << c.id;
    }
}

// Offsets: a zero offset moves nothing; the frame width redraws only a confirmed width with
// data in use, the frame features only when confirmed.
TEST_F(Dialogs_Menu, OffsetsOfZeroAndTheFrameWidthRedraw) {
    read_pbso4(1);
    struct Case {
        std::string x, y;
        // The last two numbers are the moves expected. An offset of 0.0000001 must leave Y where
        // it was, while the X given with it still applies.
        float dx, dy;
    } const cases[] = {{"0", "5", 0, 5}, {"3", "0.0000001", 3, 0}, {"0", "0", 0, 0}};
    for (const Case &c : cases) {
        titles.clear();
        // Read afresh in each round because the offsets add up: after the first case Y is already
        // 5 higher.
        const float x = cp::X(100, 1), y = cp::Y(100, 1);
        // With a single pattern the apply-to-all question is skipped, so the first reply goes
        // straight to the X and Y fields.
        typed.push_back({true, {c.x, c.y}});
        send(205);
        EXPECT_EQ(titles.size(), 1u) << "one pattern: one question";
        EXPECT_FLOAT_EQ(cp::X(100, 1), x + c.dx) << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(cp::Y(100, 1), y + c.dy) << c.x << " " << c.y;
    }

    lkrn_test_support::forget_plot_layout();
    typed.push_back({false});
    send(212);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out()) << "refused";
    lkrn_test_support::forget_plot_layout();
    // The width is confirmed this time, so the missing redraw comes from the count of data files
    // alone. The same reply with the count back at 1 does redraw.
    cp::nb_data_files = 0;
    typed.push_back({true, {"0.5"}});
    send(212);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out()) << "no data in use";
    lkrn_test_support::forget_plot_layout();
    cp::nb_data_files = 1;
    typed.push_back({true, {"0.5"}});
    send(212);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    // Data are in use again here, which leaves the refusal as the one reason for no redraw.
    typed.push_back({false});
    send(316);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out()) << "frame features refused";
    lkrn_test_support::forget_plot_layout();
}

} // namespace
