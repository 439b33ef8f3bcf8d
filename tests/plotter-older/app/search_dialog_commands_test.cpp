// The data and search dialogs reached from curvista's menus and tool bars: the excluded
// regions, the background removal on the real PbSO4 pattern read by the program's reader,
// the scan stepping through numbered and multi-scan files, and the HKL panorama on the kit
// (its one-second steps, its Stop box, a second start while it runs).
#include "plotter-older/app/dispatcher.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <cmath>
#include <sstream>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/app/search_dialog_commands.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/searches.h"
#include "plotter-older/peak-fitting/background_removal.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/programs/stop_boxes.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace dl = curvista_dialogs;
namespace df = curvista_data_files;
namespace seam = curvista_seam;
namespace fs = std::filesystem;
namespace rw = lkrn_realwin;
using Clock = std::chrono::steady_clock;

// The visible dialogs' buttons of this text.
std::vector<QPushButton *> buttons(const QString &label) {
    // Hidden dialogs are passed over, so an empty result means that no dialog on screen has such a
    // button. The label has to match in full, case and blanks included.
    std::vector<QPushButton *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == label)
                    out.push_back(b);
    return out;
}

// One 2theta scan of the 7M5 layout, its reflection in the header.
std::string scan_text(int h) {
    // The number h goes into the name line, the reflection (h 0 0) and the first two counts, so a
    // later check can tell from one Y value which scan was read. With h = 4 the points are 1000,
    // 1010 and 1020 with counts 14, 24 and 5; the last count is the same for every scan.
    return "FILE 7m5.000" + std::to_string(h) + "\n  run\n3\n header\nSCAN TYPE: 1\n  a\n  b\n" +
           " 0.0 0.0 10.0 300.0 " + std::to_string(h) + " 0 0\n" + "1000 1 1 " +
           std::to_string(10 + h) + "\n1010 1 1 " + std::to_string(20 + h) + "\n1020 1 1 5\n";
}

// Fixture that answers curvista's own dialogs from a queue instead of opening them, and records
// what the commands did: the title and width of each dialog asked for, and the file current at
// each redraw. A test fills typed in the order the dialogs will come, sends a menu identifier,
// then compares titles, drawn and the program's global state. That state is shared by all tests,
// so SetUp and TearDown both reset it.
class Search_Dialogs_Menu : public lkrn_test_support::Kit_Test {
protected:
    // One scripted answer. With ok false the dialog is cancelled and the rest is ignored. A radio
    // or list of 0 leaves the value the command proposed, and so do edit boxes beyond the end of
    // fields.
    struct Typed {
        bool ok = true;
        std::vector<std::string> fields{};
        int radio = 0;
        int list = 0;
    };
    std::deque<Typed> typed;
    std::vector<std::string> titles;
    std::vector<int> widths;        // of each dialog, in dialog units (0: the kit's)
    std::vector<std::string> drawn; // the current file at each redraw of the plot routine
    // Filled together with drawn, so the same index in both gives a redraw's file and its time.
    std::vector<Clock::time_point> drawn_at;
    std::function<void()> toolbar_state; // the window's, put back after the test
    fs::path folder, here;

    void SetUp() override {
        // The base class comes first here and last in TearDown, so the kit's support surrounds all
        // that this fixture sets up.
        Kit_Test::SetUp();
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        // The arrays are sized by the two maxima, which therefore have to be set before this call.
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::NPAT = cp::nb_extra_patterns = 0;
        cp::command_line_mode = true;
        dl::reset_kept_states();
        app::install_kit_seam();
        lkrn_test_support::fresh_plot_state();
        // The plot routine brings the tool bar in line once a drawing: seen on its way.
        toolbar_state = curvista_render::hooks().toolbar_state;
        // The hook in place is called at the end, so the tool bar is still updated and the
        // recording only adds to it. The lambda holds this fixture's address, which is why
        // TearDown has to put the saved hook back before the fixture goes.
        curvista_render::hooks().toolbar_state = [this] {
            drawn.push_back(fs::path(cp::current_file_name).filename().string());
            drawn_at.push_back(Clock::now());
            toolbar_state();
        };
        dl::dessin = app::dessin;
        // Set after install_kit_seam so that this function is the one the commands find. It stands
        // in for the whole dialog: it writes the scripted values straight into the caller's items
        // and returns the button pressed.
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item> items,
                                         std::string_view title) {
            // Recorded before the answer is looked up, so cancelled dialogs count in titles as
            // well.
            titles.emplace_back(title);
            widths.push_back(seam::dialog_width());
            // A dialog nobody scripted is cancelled at once. Tests use this on purpose when they
            // send a command with an empty queue, and a dialog that was not expected shows up as
            // an extra title.
            if (typed.empty())
                return seam::Dialog_Cancel;
            const Typed t = typed.front();
            typed.pop_front();
            if (!t.ok)
                return seam::Dialog_Cancel;
            // Counts edit boxes only, so fields line up with the first, second and later edit
            // items whatever labels, radios or lists stand between them.
            std::size_t f = 0;
            for (auto &it : items) {
                if (it.kind == seam::Item_Kind::Edit && f < t.fields.size())
                    *it.buffer = t.fields[f++];
                if (it.kind == seam::Item_Kind::Radio && t.radio)
                    *it.value = t.radio;
                if (it.kind == seam::Item_Kind::List && t.list)
                    *it.value = t.list;
            }
            return seam::Dialog_Ok;
        };
        folder = scratch("data");
        fs::create_directories(folder);
        // The searches write their lists in the current folder.
        here = fs::current_path();
        fs::current_path(folder);
        curvista_fit::excluded_regions_on = false;
        curvista_fit::background_hooks() = {};
        app::install_data_dialog_links();
    }
    void TearDown() override {
        // The current folder belongs to the whole process: it is put back first, so that nothing
        // after this works in the scratch folder.
        fs::current_path(here);
        curvista_render::hooks().toolbar_state = toolbar_state;
        dl::dessin = nullptr;
        dl::reset_kept_states();
        dl::hklrama_direction = dl::hklrama_at_end = 0;
        curvista_fit::excluded_regions_on = false;
        df::replace_last_pattern = df::is_7m5_file = false;
        cp::scan_series_data = false;
        curvista_operations::search_link() = {};
        curvista_operations::peaks_search_mode = curvista_operations::background_search_mode =
            false;
        // The searches leave their points in these arrays; they are freed so that the next test
        // starts with none held. A count left standing would matter too, since the background
        // selection asks nothing while points are held.
        for (auto *a : {&cp::background_X, &cp::background_Y, &cp::position_pic, &cp::intensite_pic,
                        &cp::background_pic})
            a->free();
        cp::background_points_count = 0;
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        cp::write_log = false;
        Kit_Test::TearDown();
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
    // Writes one file per number and returns the common start of their names, dot included, so a
    // caller adds the three digits. Only the last digit goes into the contents: scan.099 holds the
    // counts of h = 9 and scan.100 those of h = 0.
    std::string scans(const std::vector<int> &numbers) {
        for (int n : numbers) {
            char ext[8];
            std::snprintf(ext, sizeof ext, "%03d", n);
            std::ofstream(folder / ("scan." + std::string(ext))) << scan_text(n % 10);
        }
        return (folder / "scan.").string();
    }
    // Reads a file as the program would, as pattern 1 of an empty plot. The ASSERT leaves only
    // this helper, so after a failed read the test itself goes on and its later checks may fail as
    // well.
    void read(const std::string &name, int format) {
        cp::NPAT = 0;
        cp::data_file_name = name;
        cp::current_format = format;
        df::lecture_fichier();
        ASSERT_EQ(cp::success_flag, 1) << name;
        cp::current_file_name = name;
    }
    std::string current() const { return fs::path(cp::current_file_name).filename().string(); }
};

TEST_F(Search_Dialogs_Menu, ExcludedRegionsAskTheirCountThenTheirLimits) {
    // Two answers for two dialogs: first the number of regions, then a lower and an upper limit
    // for each region, in that order.
    typed.push_back({true, {"2"}});
    typed.push_back({true, {"10", "20", "35", "30"}});
    EXPECT_EQ(send(216), 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"", "Enter excluded regions limits:"}));
    EXPECT_EQ(cp::nb_excluded_regions, 2);
    // The second region was typed as 35 to 30. An upper limit below the lower one is raised to it,
    // which gives the empty range 35 to 35 and not a swapped pair.
    EXPECT_EQ((std::vector<float>{cp::ALOW(1), cp::AHIGH(1), cp::ALOW(2), cp::AHIGH(2)}),
              (std::vector<float>{10, 20, 35, 35}));
    EXPECT_TRUE(curvista_fit::excluded_regions_on);
    EXPECT_EQ(drawn.size(), 1u);

    // No region: the plot is drawn again at once; a cancelled count asks nothing more.
    titles.clear();
    typed.push_back({true, {"0"}});
    send(216);
    EXPECT_EQ(titles.size(), 1u);
    EXPECT_EQ(drawn.size(), 2u);
    typed.push_back({false, {}});
    send(216);
    EXPECT_EQ(titles.size(), 2u);
    EXPECT_EQ(drawn.size(), 2u);
}

// A refused, cancelled or unreadable dialog leaves the regions that were in force: their count,
// their limits and whether their points are drawn. Every limit read brings in the new ones.
TEST_F(Search_Dialogs_Menu, ExcludedRegionsComeIntoForceOnlyWhenEveryLimitIsRead) {
    cp::write_log = true;
    cp::log_file = (folder / "curvista.log").string();
    typed.push_back({true, {"2"}});
    typed.push_back({true, {"10", "20", "35", "30"}});
    send(216);
    std::ifstream in(cp::log_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"", "> Excluded regions:  2",
                                               "    1     10.0000     20.0000",
                                               "    2     35.0000     35.0000"}));
    const std::vector<float> limits = {10, 20, 35, 35};
    // A function and not a stored vector, because the limits have to be read afresh after each
    // refused dialog.
    auto held = [] {
        return std::vector<float>{cp::ALOW(1), cp::AHIGH(1), cp::ALOW(2), cp::AHIGH(2)};
    };
    struct Case {
        const char *what;
        std::vector<Typed> answers;
        const char *named; // the limit the box names, or none
    } const refused[] = {
        {"count cancelled", {{false}}, nullptr},
        {"limits cancelled", {{true, {"3"}}, {false}}, nullptr},
        {"a limit unreadable", {{true, {"1"}}, {true, {"abc", "5"}}}, "Region 1, lower limit"},
        {"a later limit unreadable",
         {{true, {"2"}}, {true, {"1", "2", "3", "x"}}},
         "Region 2, upper limit"},
        {"a decimal comma",
         {{true, {"2"}}, {true, {"1", "2,5", "3", "4"}}},
         "Region 1, upper limit"},
    };
    for (const Case &c : refused) {
        // Raised before each case because regions that come into force clear it, as the end of
        // this test shows. Still finding it true after the command means the refusal came before
        // that step.
        curvista_render::show_excluded_points = true;
        const std::size_t draws = drawn.size(), boxes = asked().size();
        // Replaces whatever an earlier case left in the queue, so one case that stops short cannot
        // feed its answers to the next.
        typed.assign(c.answers.begin(), c.answers.end());
        // An answer is prepared only where a message box is due; the count of boxes just below
        // then checks that a cancelled dialog raises none. The box names the first limit that
        // cannot be read, and "2,5" is refused as a whole, not cut to 2.
        if (c.named)
            answer(1);
        EXPECT_EQ(send(216), 1) << c.what;
        ASSERT_EQ(asked().size(), boxes + (c.named ? 1 : 0)) << c.what;
        if (c.named) {
            EXPECT_EQ(asked().back().text, std::string(c.named) + ": a number is needed");
        }
        EXPECT_EQ(cp::nb_excluded_regions, 2) << c.what;
        EXPECT_EQ(held(), limits) << c.what;
        EXPECT_TRUE(curvista_render::show_excluded_points) << c.what;
        EXPECT_EQ(drawn.size(), draws) << c.what;
    }
    typed.push_back({true, {"1"}});
    typed.push_back({true, {"40", "50"}});
    send(216);
    EXPECT_EQ(cp::nb_excluded_regions, 1);
    EXPECT_EQ(cp::ALOW(1), 40.0f);
    EXPECT_FALSE(curvista_render::show_excluded_points);
}

// "selected (hkl) reflexion" is the command's also without multi-scan data: its log line,
// its list of the patterns held, and nothing without data.
TEST_F(Search_Dialogs_Menu, SelectedReflexionWithoutScans) {
    cp::write_log = true;
    cp::log_file = (folder / "curvista.log").string();
    // With no pattern held the command still counts as handled and writes its heading to the log,
    // but opens no dialog. That is why the log further down holds the heading twice while titles
    // holds one entry.
    EXPECT_EQ(send(220), 1);
    EXPECT_TRUE(titles.empty());
    const fs::path data = folder / "PBSO4_XRA.xye";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye", data);
    read(data.string(), 1);
    typed.push_back({false});
    EXPECT_EQ(send(220), 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"Select reflexion to plot:"}));
    std::ifstream in(cp::log_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"", "> Select (hkl) reflexion:", "",
                                               "> Select (hkl) reflexion:"}));
}

// The peak-search dialog shows its help section at its first opening only.
TEST_F(Search_Dialogs_Menu, PeakThresholdsShowTheirHelpSectionOnce) {
    const fs::path data = folder / "PBSO4_XRA.xye";
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye", data);
    read(data.string(), 1);
    cp::curvista_directory = (folder / "plotter").string();
    fs::create_directories(folder / "plotter" / "docs");
    // The help window is expected to show 4.1 and 4.2 but neither the chapter line above nor 4.4,
    // so the text has a line on either side of the wanted part to catch a section cut at the wrong
    // place.
    std::ofstream(folder / "plotter" / "docs" / "curvista.ins")
        << "4. Points\n 4.1 Automatic peak search\n  thresholds\n 4.2 Satellites\n"
           " 4.4 Select background\n  points\n";
    cp::help_files = true;
    send(401); // the dialog cancelled
    ASSERT_EQ(titles.size(), 1u);
    ASSERT_TRUE(rw::window_exists(app::help_window));
    EXPECT_EQ(rw::scroll_text(app::help_window),
              " 4.1 Automatic peak search\n  thresholds\n 4.2 Satellites");
    // The window is destroyed and its handle cleared by hand, so that a handle still 0 after the
    // second opening means that no new help window was made.
    rw::destroy_window(app::help_window);
    app::help_window = 0;
    send(401);
    EXPECT_EQ(titles.size(), 2u);
    EXPECT_EQ(app::help_window, 0);
    cp::help_files = false;
}

TEST_F(Search_Dialogs_Menu, BackgroundRemovalOnTheReadPattern) {
    const fs::path data = folder / "PBSO4_XRA.xye";
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye", data);
    read(data.string(), 1);
    cp::trace_pattern(1) = true;
    curvista_render::x_min_plot = cp::x_min_user = 10.0f;
    curvista_render::x_max_plot = cp::x_max_user = 150.0f;
    cp::write_log = true;
    cp::log_file = (folder / "curvista.log").string();
    const int n = cp::nombre_de_points(1);

    // The automatic way, its threshold accepted: the points found are the last pattern.
    typed.push_back({true, {}, 1});
    typed.push_back({true, {"0.05", "3"}});
    send(621);
    ASSERT_GT(cp::background_points_count, 1);
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::data_file(2).name, "background");
    // Kept now because the removal sets the count back to 0, while the loop at the end still needs
    // to know how many points there were.
    const int points = cp::background_points_count;
    // Points held: a second selection asks nothing.
    send(621);
    EXPECT_EQ(titles, (std::vector<std::string>{"Select your background selection:", ""}));

    typed.push_back({true, {}, 2});
    // Despite its name this is the number of data files, not of redraws. It grows by one when the
    // difference curve is added as pattern 3.
    const int drawn_before = cp::nb_data_files;
    send(622);
    EXPECT_EQ(titles.back(), "Select your interpolation type:");
    EXPECT_EQ(cp::nb_data_files, drawn_before + 1) << "the difference is drawn too";
    EXPECT_EQ(cp::data_file(2).name, "background (spline interpol.)");
    EXPECT_EQ(cp::data_file(3).name, "data - background");
    // Pattern 2 held only the points found; it now holds the background worked out at every x of
    // the data, hence the n points of pattern 1.
    EXPECT_EQ(cp::nombre_de_points(2), n);
    EXPECT_EQ(cp::nb_extra_patterns, 1);
    EXPECT_EQ(cp::background_points_count, 0);
    // The spline goes through the points found.
    for (int j = 1; j <= points; ++j) {
        int i = 1;
        // Walks up to the first x not below the background point, which relies on x rising through
        // the pattern. Only a point lying exactly on a data x is compared; the tolerance is a
        // thousandth of its height, so 0.5 at a background of 500.
        while (i < n && cp::X(i, 1) < cp::background_X(j))
            ++i;
        if (cp::X(i, 1) == cp::background_X(j)) {
            EXPECT_NEAR(cp::Y(i, 2), cp::background_Y(j), 1e-3f * cp::background_Y(j));
        }
    }
    std::ifstream in(cp::log_file);
    std::vector<std::string> log;
    for (std::string l; std::getline(in, l);)
        log.push_back(l);
    // The log sets each command off by a blank line.
    const std::vector<std::string> expected{"",
                                            "> Background points selection:",
                                            "   . automatic background points selection",
                                            "",
                                            "> Background points selection:",
                                            "",
                                            "> Remove background contribution:",
                                            "   . background points determination by Spline "
                                            "interpolation",
                                            "   . data - background calculation"};
    EXPECT_EQ(log, expected);
}

// Five points clicked out of order on the real LaB6 scan, as the picker takes them: the linear
// background is numpy's interp through them sorted, the errors carry the background's counts.
TEST_F(Search_Dialogs_Menu, ClickedBackgroundPointsMatchNumpyInterp) {
    namespace r = curvista_render;
    // The scan has 8378 points, more than the 6100 SetUp makes room for, so the arrays are
    // allocated again before reading. The errors get a column for each pattern here, because the
    // test reads those of pattern 3, the difference.
    cp::Max_Points = 9000;
    cp::allocate_arrays();
    cp::allocate_tmp_arrays();
    curvista_defaults::init_param();
    cp::sigma_arrays = true;
    cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "NIST660CBI.xye";
    read(data.string(), 1);
    ASSERT_EQ(cp::nombre_de_points(1), 8378);
    cp::trace_pattern(1) = true;
    ASSERT_TRUE(cp::sigma(1));
    typed.push_back({true, {}, 2});
    send(621);
    EXPECT_TRUE(r::mode_background);
    // The plot window the clicks are made in, over the one the redraw left.
    r::x_min_plot = 15.0f;
    r::x_max_plot = 125.0f;
    r::y_min_plot = 0.0f;
    r::y_max_plot = 4000.0f;
    // The scales follow from the limits just set, over spans of 110 in x and 4000 in y. Keeping
    // the redraw's scales would leave them at odds with the new limits when the clicks are
    // converted to window positions.
    r::x_scale = (r::frame_x_right - cp::frame_x_left) / (r::x_max_plot - r::x_min_plot);
    r::y_scale = (r::frame_y_bottom - r::frame_y_top) / (r::y_max_plot - r::y_min_plot);
    const float xs[5] = {60.0f, 15.5f, 124.5f, 40.0f, 95.0f};
    const float ys[5] = {1000.0f, 2300.0f, 350.0f, 1200.0f, 500.0f};
    for (int i = 0; i < 5; ++i)
        r::background_event(lkrn_realwin::Mouse_Left_Click, r::window_x(xs[i]), r::window_y(ys[i]));
    // The right click adds no point of its own: the count stays at the five left clicks.
    r::background_event(lkrn_realwin::Mouse_Right_Click, 0.5f, 0.5f);
    ASSERT_EQ(cp::background_points_count, 5);
    ASSERT_EQ(cp::NPAT, 2);
    std::vector<std::string> args{(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" /
                                   "fixtures" / "curvista_background_check.py")
                                      .string(),
                                  data.string()};
    // The script gets the points as the program stored them, x then y for each, not the values in
    // xs and ys: going through window positions and back can change the last digits, and that
    // would count against the interpolation. Nine significant digits are enough to restore a float
    // exactly.
    for (int i = 1; i <= 5; ++i)
        for (float v : {cp::X(i, 2), cp::Y(i, 2)}) {
            std::ostringstream t;
            t.precision(9);
            t << v;
            args.push_back(t.str());
        }

    typed.push_back({true, {}, 1});
    send(622);
    EXPECT_FALSE(r::mode_background);
    EXPECT_EQ(cp::data_file(2).name, "background (linear interpol.)");
    EXPECT_EQ(cp::data_file(3).name, "data - background");
    const lkrn_test::Process_Result ref = lkrn_test::run_process("/usr/bin/python3", args, folder);
    ASSERT_EQ(ref.status, 0) << "numpy and scipy are needed (scripts/fixtures/install-references)";
    std::istringstream out(ref.out);
    int i = 0;
    double worst = 0;
    // Each output line holds x, the linear and the spline background. The spline value is read
    // only to get past it, since this test chose linear interpolation.
    for (double x, lin, spl; out >> x >> lin >> spl;) {
        ++i;
        // Relative where the background is above 1 and absolute below, so values near zero do not
        // blow up the ratio. At a background of 2000 the limit of 1e-6 allows a difference of
        // 0.002.
        worst = std::max(worst, std::fabs(cp::Y(i, 2) - lin) / std::max(1.0, std::fabs(lin)));
    }
    // Needed beside the next check: with no output at all, worst would still be 0 and pass.
    EXPECT_EQ(i, 8378);
    EXPECT_LT(worst, 1e-6);
    for (int k : {1, 4000, 8378}) {
        EXPECT_EQ(cp::Y(k, 3), cp::Y(k, 1) - cp::Y(k, 2));
        // The errors add as squares, and the background's own square is taken as its counts. An
        // error of 30 over a background of 700 gives the root of 900 + 700, which is 40.
        EXPECT_FLOAT_EQ(cp::sigY(k, 3),
                        std::sqrt(cp::sigY(k, 1) * cp::sigY(k, 1) + std::fabs(cp::Y(k, 2))));
    }
    cp::sigma_arrays = false;
}

TEST_F(Search_Dialogs_Menu, NumberedScansStepAndStopAtTheMissingFile) {
    // The gaps are deliberate: 005 is missing after 004 to end a forward step, and 099 next to 100
    // checks the step that changes all three digits.
    const std::string base = scans({0, 1, 2, 3, 4, 99, 100});
    read(base + "003", 57);
    ASSERT_TRUE(df::is_7m5_file);
    EXPECT_EQ(send(2014), 1);
    EXPECT_EQ(current(), "scan.004");
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 14.0f);
    EXPECT_EQ(drawn, std::vector<std::string>{"scan.004"});
    int at_end = 0;
    // There is no scan.005, so the step reports the end and keeps scan.004 as the current file.
    dl::plot_another_hkl(+1, at_end);
    EXPECT_EQ(at_end, 1);
    EXPECT_EQ(current(), "scan.004");
    send(2013);
    EXPECT_EQ(current(), "scan.003");

    read(base + "000", 57);
    at_end = 0;
    dl::plot_another_hkl(-1, at_end);
    EXPECT_EQ(at_end, 1) << "-1 has no three digits";
    EXPECT_EQ(current(), "scan.000");
    read(base + "099", 57);
    // at_end still holds 1 from the step below 000, so finding 0 afterwards shows that a
    // successful step clears it.
    dl::plot_another_hkl(+1, at_end);
    EXPECT_EQ(at_end, 0);
    EXPECT_EQ(current(), "scan.100");

    // A name without "." is not stepped.
    fs::copy_file(base + "001", folder / "scan");
    read((folder / "scan").string(), 57);
    const std::size_t draws = drawn.size();
    // A value that a step does not set, so that finding it unchanged shows the call returned
    // before touching the flag.
    at_end = 5;
    dl::plot_another_hkl(+1, at_end);
    EXPECT_EQ(at_end, 5);
    EXPECT_EQ(drawn.size(), draws);
}

TEST_F(Search_Dialogs_Menu, MultiScanFileClampsAndTheListChoosesByNumber) {
    std::ofstream(folder / "five.7m5")
        << scan_text(1) + scan_text(2) + scan_text(3) + scan_text(4) + scan_text(5);
    read((folder / "five.7m5").string(), 57);
    ASSERT_EQ(cp::NPAT, 5);
    ASSERT_TRUE(cp::scan_series_data);
    // Scans inside one file are patterns 1 to 5, and stepping past either end stays on the last or
    // first one. The scan shown is the only one traced of the two checked.
    cp::selected_pattern = 5;
    send(2014);
    EXPECT_EQ(cp::selected_pattern, 5);
    EXPECT_TRUE(cp::trace_pattern(5));
    EXPECT_FALSE(cp::trace_pattern(4));
    EXPECT_EQ(cp::pattern(5).color, 255);
    cp::selected_pattern = 1;
    send(2013);
    EXPECT_EQ(cp::selected_pattern, 1);

    // The entry "#3 (...)" chosen while scan 5 is shown moves by -2.
    cp::selected_pattern = 5;
    // The fourth member is the list entry, counted from 1; the radio stays 0 because this dialog
    // is answered by its list.
    typed.push_back({true, {}, 0, 3});
    cp::write_log = true;
    cp::log_file = (folder / "curvista.log").string();
    send(220);
    std::ifstream log(cp::log_file);
    std::string blank, first;
    std::getline(log, blank);
    std::getline(log, first);
    EXPECT_EQ(first, "> Select (hkl) reflexion:");
    EXPECT_EQ(titles.back(), "Select reflexion to plot:");
    EXPECT_EQ(widths.back(), 100);
    EXPECT_EQ(cp::selected_pattern, 3);
    EXPECT_TRUE(cp::trace_pattern(3));
    // The points handed on are those of scan 3, whose first count is 10 + 3.
    EXPECT_FLOAT_EQ(cp::tmp_Y(1), 13.0f);
    // Cancel moves nothing.
    send(220);
    EXPECT_EQ(cp::selected_pattern, 3);
}

// The scan stepped to becomes the one pattern drawn and the pattern the fits take: its points,
// title, format, x kind, file name and the last file chosen.
TEST_F(Search_Dialogs_Menu, TheScanSteppedToBecomesTheCurrentPattern) {
    const fs::path file = folder / "five.7m5";
    std::ofstream(file) << scan_text(1) + scan_text(2) + scan_text(3) + scan_text(4) + scan_text(5);
    read(file.string(), 57);
    ASSERT_TRUE(cp::scan_series_data);
    // The blanks at the end check that the name is trimmed: the current file name is expected
    // without them further down.
    cp::recent_file_name = file.string() + "   ";
    // A time-of-flight axis, unlike the saved pattern 1's.
    cp::data_2theta = false, cp::data_tof = true;
    // Set opposite to the axis in use, like the wrong file name below, so each value checked
    // afterwards can only be right if the step wrote it.
    df::pattern1_2theta = true, df::pattern1_tof = false;
    cp::current_file_name = "other.dat";
    cp::selected_pattern = 2;
    send(2014);
    ASSERT_EQ(cp::selected_pattern, 3);
    EXPECT_EQ(cp::nb_data_files, 1);
    EXPECT_EQ(df::tmp_npts, 3);
    // The second count of scan 3, 20 + 3.
    EXPECT_FLOAT_EQ(cp::tmp_Y(2), 23.0f);
    EXPECT_FALSE(df::pattern1_2theta);
    EXPECT_TRUE(df::pattern1_tof);
    EXPECT_EQ(cp::title_text, cp::data_file(3).legend);
    EXPECT_EQ(cp::title_text.substr(0, 3), "#3 ");
    EXPECT_EQ(df::pattern1_title, cp::title_text);
    EXPECT_EQ(df::current_file_format, 57);
    EXPECT_EQ(cp::current_file_name, file.string());
    EXPECT_EQ(df::pattern1_file_name, file.string());
    // These globals are not among those TearDown names, so the test puts them back itself.
    df::pattern1_2theta = cp::data_2theta = true;
    df::pattern1_tof = cp::data_tof = false;
    df::tmp_npts = df::current_file_format = 0;
    df::pattern1_title.clear();
    df::pattern1_file_name.clear();
}

TEST_F(Search_Dialogs_Menu, PanoramaShowsAScanASecondAndEndsAtTheMissingFile) {
    const std::string base = scans({0, 1, 2, 3});
    read(base + "000", 57);
    std::size_t boxes_seen = 0;
    // The command below does not return until the panorama has ended, so the box can be counted
    // only from a timer that fires during the run, here halfway through the first second.
    later([&] { boxes_seen = buttons("Stop HKLrama").size(); }, 500);
    send(2033);
    EXPECT_EQ(boxes_seen, 1u);
    // scan.001 to scan.003 shown; scan.004 is missing and ends the run.
    EXPECT_EQ(drawn, (std::vector<std::string>{"scan.001", "scan.002", "scan.003"}));
    // Each scan should stay for one second; the 50 ms of slack allow for timers that fire slightly
    // early or a redraw that takes uneven time.
    for (std::size_t i = 1; i < drawn_at.size(); ++i)
        EXPECT_GE(drawn_at[i] - drawn_at[i - 1], std::chrono::milliseconds(950));
    EXPECT_EQ(current(), "scan.003");
    flush();
    EXPECT_TRUE(buttons("Stop HKLrama").empty());
    EXPECT_EQ(curvista_programs::hklrama_box, 0);
    EXPECT_EQ(curvista_programs::hklrama_window, 0);
}

TEST_F(Search_Dialogs_Menu, StopButtonEndsThePanoramaAndASecondStartOnlyTurnsIt) {
    // Starting at 004 among ten scans leaves room on both sides, so the run ends through the Stop
    // button and not at a missing file.
    const std::string base = scans({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    read(base + "004", 57);
    std::size_t boxes_seen = 0;
    // While it runs forward: rewind only turns it, and leaves one loop and one box.
    later(
        [&] {
            // Sent from inside the running panorama, about halfway between the redraws of 006 and
            // the next scan. It has to return at once: the box is counted right after it, and a
            // second loop would add redraws beyond the four allowed below.
            send(2031);
            boxes_seen = buttons("Stop HKLrama").size();
        },
        1500);
    later(
        [] {
            const auto stop = buttons("Stop HKLrama");
            ASSERT_EQ(stop.size(), 1u);
            stop[0]->click();
        },
        2500);
    send(2033);
    EXPECT_EQ(boxes_seen, 1u);
    // The direction given by the second start outlasts the run, which is why TearDown sets it back
    // to 0.
    EXPECT_EQ(dl::hklrama_direction, -1);
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], "scan.005");
    EXPECT_EQ(drawn[1], "scan.006");
    EXPECT_EQ(drawn[2], "scan.005") << "turned back by the second start";
    EXPECT_LE(drawn.size(), 4u) << "the run ends after the step during which Stop was pressed";
    flush();
    EXPECT_TRUE(buttons("Stop HKLrama").empty());
    EXPECT_EQ(curvista_programs::hklrama_box, 0);
    EXPECT_EQ(curvista_programs::hklrama_window, 0);
    EXPECT_TRUE(dl::stop_hklrama);
}

} // namespace
