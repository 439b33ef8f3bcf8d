// The dispatcher's contract and the File menu through the program's own readers, dialogs and
// operations on small files, and the window's own ways of sending commands.
#include "plotter-older/app/dispatcher.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "library/runtime/format.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/arithmetic.h"
#include "plotter-older/operations/shifts.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/app/curvista_window.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;
namespace kit = lkrn_gui_kit;

class Dispatcher : public lkrn_test_support::Kit_Test {
protected:
    std::vector<int> formats_offered; // what the format dialogs answer, in turn (0: Cancel)
    int page = -1;      // the orientation dialog's answer: 1 landscape, 0 portrait, -1 as it is
    std::string folder; // the test's files

    // Room for the real patterns the tests open (PbSO4 has over 6000 points).
    static void store_for_real_patterns() {
        cp::Max_Points = 7000;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigma_arrays = false; // one column, whatever an earlier read left
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
    }

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::menu_definition();
        app::powder_toolbar_definition();
        app::single_crystal_toolbar_definition();
        app::install_kit_seam();
        cp::allocate_tmp_arrays();
        // The sigma columns the settings reader makes at start-up.
        cp::sigma_arrays = false; // one column, whatever an earlier read left
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        // The format and orientation dialogs answered as the test says; the others as the kit
        // has them.
        auto &dialog = curvista_seam::seam().dialog_box;
        dialog = [this, kit_dialog = dialog](std::span<curvista_seam::Dialog_Item> items,
                                             std::string_view title) {
            const bool raw = title.find("Format of the raw data file") != std::string_view::npos;
            const bool output = title.find("Format of Rietveld") != std::string_view::npos;
            if (raw || output || title.find("Format of the data file") != std::string_view::npos) {
                const int format = formats_offered.empty() ? 0 : formats_offered.front();
                if (!formats_offered.empty())
                    formats_offered.erase(formats_offered.begin());
                if (format == 0)
                    return curvista_seam::Dialog_Cancel;
                for (auto &it : items)
                    if (it.kind == curvista_seam::Item_Kind::Radio)
                        *it.value = raw ? format - 50 : output ? format - 99 : format;
                return curvista_seam::Dialog_Ok;
            }
            if (title.find("Orientation") != std::string_view::npos) {
                if (page >= 0)
                    *items[0].value = page == 1 ? 1 : 2;
                return curvista_seam::Dialog_Ok;
            }
            return kit_dialog(items, title);
        };
        curvista_dialogs::reset_kept_states();
        lkrn_test_support::fresh_plot_state();
        // No reset clears the kind an earlier read gave.
        cp::data_tof = false;
        cp::data_2theta = true;
        curvista_data_files::scan_start = 0.0f;
        folder = scratch("dispatcher");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // A file of the test's folder, its path.
    std::string put(const std::string &name, const std::string &text) const {
        std::ofstream(folder + "/" + name) << text;
        return folder + "/" + name;
    }
    void TearDown() override {
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        curvista_dialogs::reset_kept_states();
        cp::sigma_arrays = false; // a reader of errors per pattern may have turned it on
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
    void choose_file(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    void cancel_dialog() {
        kit::Kit_Answer a;
        a.cancelled = true;
        answers.push_back(a);
    }
    // The boxes asked from request `from` on.
    std::vector<std::string> boxes(std::size_t from = 0) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < asked().size(); ++i)
            if (asked()[i].kind == kit::Ask_Kind::Message_Box)
                out.push_back(asked()[i].text);
        return out;
    }
    int file_dialogs() const {
        int n = 0;
        for (const auto &r : asked())
            if (r.kind != kit::Ask_Kind::Message_Box)
                ++n;
        return n;
    }
};

TEST_F(Dispatcher, EmptySlotsAndUnknownIdsSayNotYetImplemented) {
    for (int id : {104, 410, 118, 1131, 3000}) {
        answer(1);
        EXPECT_EQ(send(id), 1) << id;
    }
    const auto b = boxes();
    ASSERT_EQ(b.size(), 5u);
    for (const auto &t : b)
        EXPECT_EQ(t, "Command not yet implemented");
    // The commands of the other menus go to their handlers: the zoom, with nothing to zoom.
    answer(1);
    EXPECT_EQ(send(202), 1);
    EXPECT_EQ(boxes().back(), "! No data on screen!");
}

TEST_F(Dispatcher, OpenRefusesPastMaxPatternsWithoutADialog) {
    cp::NPAT = cp::Max_Patterns;
    answer(1);
    EXPECT_EQ(send(101), 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("!! Max_Patterns = "), std::string::npos);
    EXPECT_NE(boxes()[0].find(std::to_string(cp::Max_Patterns) + " in Curvista.set !!"),
              std::string::npos);
    EXPECT_EQ(file_dialogs(), 0);
    EXPECT_EQ(cp::NPAT, cp::Max_Patterns);
}

TEST_F(Dispatcher, TimeOfFlightDataTakeOnlyTheirFormats) {
    struct Case {
        std::vector<int> chosen;
        int refusals;
    };
    // A time-of-flight bank, as GSAS writes it and as three columns.
    const std::string data = std::string(LATKERN_TEST_DATA);
    const std::string gsas = data + "/diffraction_patterns/PG3_22048.gsa",
                      xye = data + "/curvista/PG3_17541_LaB6_310.xye";
    store_for_real_patterns(); // the bank's 6825 channels
    const std::string banks = put("banks.dat", "two banks\nBANK 1\n1000 5 1\n1010 6 1\n");
    curvista_data_files::dialog_box_2theta_tof = [] { return 2; };
    const Case cases[] = {{{11}, 0}, {{1}, 0}, {{14}, 0}, {{2, 11}, 1}, {{2, 3, 0}, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen[0]);
        const std::size_t from = asked().size();
        cp::NPAT = cp::nb_data_files = 1;
        cp::data_tof = true;
        formats_offered = c.chosen;
        for (int i = 0; i < c.refusals; ++i)
            answer(1);
        const int format = c.chosen.back();
        if (format != 0)
            choose_file(format == 11 ? gsas : format == 14 ? banks : xye);
        EXPECT_EQ(send(101), 1);
        EXPECT_EQ(static_cast<int>(boxes(from).size()), c.refusals);
        for (const auto &t : boxes(from))
            EXPECT_EQ(t, "! Constant wavelength data cannot be mixed with time of flight data !");
        if (format == 0) {
            EXPECT_EQ(cp::NPAT, 1);
            continue;
        }
        ASSERT_EQ(cp::NPAT, 2);
        EXPECT_EQ(cp::data_file(2).format_number, format);
        EXPECT_GT(cp::X(1, 2), 180.0f) << "microseconds";
    }
    curvista_data_files::dialog_box_2theta_tof = nullptr;
}

// The patterns go back to 2theta for the read and into Q again after it: the same Q within
// the float round trip.
TEST_F(Dispatcher, AFailedReadInQLeavesThePatternsInQ) {
    cp::NPAT = cp::nb_data_files = 1;
    cp::trace_pattern(1) = true;
    cp::nombre_de_points(1) = 3;
    for (int i = 1; i <= 3; ++i) {
        cp::X(i, 1) = 1.0f * i;
        cp::Y(i, 1) = 100.0f;
    }
    cp::longueur_d_onde(1) = 1.5406f;
    cp::x_space = 2;
    cp::y_scale_linear = false;
    cp::y_scale_log = true;
    formats_offered = {1};
    choose_file(put("broken.dat", "ten one\n"));
    answer(1);
    EXPECT_EQ(send(101), 1);
    EXPECT_EQ(boxes().back(), "Error reading X and Y data");
    EXPECT_EQ(cp::x_space, 2);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(cp::X(i, 1), 1.0f * i, 1e-5) << i;
    EXPECT_TRUE(cp::y_scale_log);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::working_directory, folder + "/");
    EXPECT_EQ(cp::data_file_short_name, "broken.dat");
}

// A file holding a value no measurement gives opens no pattern from the File menu, in any of
// the formats that take one: the box names the value, its point and the file.
TEST_F(Dispatcher, AValueNoMeasurementGivesOpensNoPattern) {
    // Counts, as the settings say: the counts question of the UXD file is not asked.
    cp::data_cps_given = true;
    cp::data_cps = false;
    put("first.dat", "10 100\n11 200\n");
    formats_offered = {1};
    choose_file(folder + "/first.dat");
    ASSERT_EQ(send(101), 1);
    ASSERT_EQ(cp::NPAT, 1);
    struct Case {
        const char *name, *text, *why;
        int format;
    };
    const Case cases[] = {
        {"nan.dat", "10 100\n11 nan\n12 300\n", "the intensity NaN of point 2", 1},
        {"inf.xye", "10 100 10\n11 200 1e39\n", "the standard deviation Infinity of point 2", 1},
        {"nan.uxd", "_START=10\n_STEPSIZE=1\n_2THETACOUNTS\n10 100\n11 NaN\n",
         "the intensity NaN of point 2", 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        formats_offered = {c.format};
        choose_file(put(c.name, c.text));
        answer(1);
        EXPECT_EQ(send(101), 1);
        ASSERT_FALSE(boxes().empty()) << "the file was taken";
        EXPECT_EQ(boxes().back(), "! " + std::string(c.why) + " in " + folder + "/" + c.name +
                                      " is not a finite number: no measurement gives it !");
        EXPECT_EQ(cp::NPAT, 1);
        EXPECT_FLOAT_EQ(cp::Y(2, 1), 200.0f);
    }
    cp::data_cps_given = false;
}

// A multi-column file that fails on a later line, opened from the File menu, leaves the two
// patterns held as they were drawn.
TEST_F(Dispatcher, AFailedMultiColumnFileLeavesTheHeldPatterns) {
    formats_offered = {1};
    choose_file(put("first.dat", "10 100\n11 200\n12 300\n"));
    ASSERT_EQ(send(101), 1);
    formats_offered = {1};
    choose_file(put("second.dat", "10 400\n11 500\n12 600\n"));
    ASSERT_EQ(send(101), 1);
    ASSERT_EQ(cp::NPAT, 2);
    formats_offered = {1};
    choose_file(put("columns.dat", "10 1 2 3\n11 4 5 6\n12 seven 8 9\n"));
    answer(1);
    EXPECT_EQ(send(101), 1);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), "Error reading X and Y data");
    ASSERT_EQ(cp::NPAT, 2);
    for (int k = 1; k <= 2; ++k) {
        ASSERT_EQ(cp::nombre_de_points(k), 3) << k;
        for (int i = 1; i <= 3; ++i)
            EXPECT_FLOAT_EQ(cp::Y(i, k), 100.0f * (3 * (k - 1) + i)) << k << " " << i;
    }
}

TEST_F(Dispatcher, TheFirstFileTakesTheSettingsScaleALaterOneKeepsTheScale) {
    cp::set_y_scale_log = true;
    formats_offered = {1};
    choose_file(put("first.dat", "10 100\n11 200\n"));
    send(101);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_TRUE(cp::y_scale_log);
    EXPECT_FALSE(cp::y_scale_linear);

    cp::y_scale_log = false;
    cp::y_scale_sqrt = true;
    formats_offered = {1};
    choose_file(put("second.dat", "10 300\n11 400\n"));
    send(101);
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_TRUE(cp::y_scale_sqrt);
    EXPECT_FALSE(cp::y_scale_log);
    // A cancelled file dialog forgets the proposed name.
    formats_offered = {1};
    cancel_dialog();
    send(101);
    EXPECT_TRUE(cp::recent_file_name.empty());
}

// The list names its files in the list's folder.
TEST_F(Dispatcher, ABufferWhoseThirdFileFailsEndsWithNothingHeld) {
    put("scan1.dat", "10 1\n11 2\n");
    put("scan2.dat", "10 3\n11 4\n");
    put("scan3.dat", "ten one\n");
    const std::string list = put("list.buf", "scan1.dat\nscan2.dat\nscan3.dat\n");
    formats_offered = {1};
    choose_file(list);
    answer(1);
    EXPECT_EQ(send(110), 1);
    EXPECT_EQ(boxes().back(), "Error reading X and Y data");
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_FALSE(cp::buffer_file_mode);

    put("scan3.dat", "10 5\n11 6\n");
    formats_offered = {1};
    choose_file(list);
    send(110);
    ASSERT_EQ(cp::NPAT, 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(cp::data_file(k).full_name, folder + "/scan" + std::to_string(k) + ".dat");
        EXPECT_FLOAT_EQ(cp::Y(2, k), 2.0f * k);
    }
}

// A name given with its whole path (a list made by ls or find) is read where it says; only a
// name relative to the list lies in the list's folder.
TEST_F(Dispatcher, ABufferNamesWholePathsAsTheyStand) {
    const std::string elsewhere = folder + "/elsewhere";
    std::filesystem::create_directories(elsewhere + "/run 2");
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(elsewhere + "/far.dat") << "10 1\n11 2\n";
    std::ofstream(elsewhere + "/run 2/blank.dat") << "10 1\n11 4\n";
    put("near.dat", "10 1\n11 6\n");
    put("sub/inner.dat", "10 1\n11 8\n");
    const std::string list = put("list.buf", elsewhere + "/far.dat\n" + folder +
                                                 "/near.dat\nnear.dat\nsub/inner.dat\n\"" +
                                                 elsewhere + "/run 2/blank.dat\"\n");
    formats_offered = {1};
    choose_file(list);
    EXPECT_EQ(send(110), 1);
    ASSERT_EQ(cp::NPAT, 5) << (boxes().empty() ? "" : boxes().back());
    const std::string want[] = {elsewhere + "/far.dat", folder + "/near.dat", folder + "/near.dat",
                                folder + "/sub/inner.dat", elsewhere + "/run 2/blank.dat"};
    const float second[] = {2, 6, 6, 8, 4};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(cp::data_file(k).full_name, want[k - 1]) << k;
        EXPECT_FLOAT_EQ(cp::Y(2, k), second[k - 1]) << k;
    }
}

// A layout saved from the menu with its X shift written by hand: the shift stacks pattern 2
// only above 1.0E-6.
TEST_F(Dispatcher, ALayoutFileShiftsOnlyAboveTheThreshold) {
    put("a.dat", "1 10\n2 20\n");
    put("b.dat", "1 30\n2 40\n");
    curvista_render::link_plot_files();
    formats_offered = {1, 1};
    choose_file(folder + "/a.dat");
    send(101);
    choose_file(folder + "/b.dat");
    send(101);
    ASSERT_EQ(cp::NPAT, 2);
    curvista_render::dessin(); // the window the layout keeps
    choose_file(folder + "/plot");
    answers.push_back(kit::Kit_Answer{}); // the "has been created" box
    send(125);
    std::vector<std::string> layout;
    {
        std::ifstream in(folder + "/plot.CVL");
        for (std::string l; std::getline(in, l);)
            layout.push_back(l);
    }
    for (const char *shift : {"2.0E-6", "5.0E-7"}) {
        SCOPED_TRACE(shift);
        {
            std::ofstream out(folder + "/plot.CVL");
            for (const std::string &l : layout)
                out << (l.rfind("[X_shift Y_shift]", 0) == 0
                            ? "[X_shift Y_shift]:   " + std::string(shift) + " 0"
                            : l)
                    << "\n";
        }
        choose_file(folder + "/plot.CVL");
        EXPECT_EQ(send(111), 1);
        ASSERT_EQ(cp::NPAT, 2) << (boxes().empty() ? "" : boxes().back());
        EXPECT_FLOAT_EQ(cp::X(1, 1), 1.0f);
        EXPECT_FLOAT_EQ(cp::X(1, 2), shift[5] == '6' ? 1.0f + 2.0E-6f : 1.0f);
        EXPECT_FALSE(cp::buffer_file_mode || cp::keep_plot_window);
    }
}

TEST_F(Dispatcher, ResetKeepsRedoAndSupSavesTheCalculatedPattern) {
    cp::redo_command = "kstr pbso4";
    cp::redo_after_run = true;
    cp::NPAT = 2;
    EXPECT_EQ(send(127), 1);
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_EQ(cp::redo_command, "kstr pbso4");
    EXPECT_TRUE(cp::redo_after_run);
    const rw::Tool_Bar_Item_Type &redo = app::powder_button(app::Powder_Redo_Position);
    EXPECT_EQ(redo.state, rw::TBSTATE_ENABLED);
    EXPECT_EQ(redo.tooltip, "REDO command: kstr pbso4");

    // Pattern k holds the one point (10 k, k): the file written shows which was saved.
    cp::NPAT = cp::nb_data_files = 3;
    for (int k = 1; k <= 4; ++k) {
        cp::nombre_de_points(k) = 1;
        cp::X(1, k) = 10.0f * k;
        cp::Y(1, k) = static_cast<float>(k);
    }
    cp::nb_extra_patterns = 1;
    cp::selected_pattern = 2;
    auto saved_x = [this](const std::string &name) {
        std::ifstream in(folder + "/" + name);
        float x = 0, y = 0;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '!' && std::sscanf(l.c_str(), "%f %f", &x, &y) == 2)
                return x;
        return 0.0f;
    };
    choose_file(folder + "/sum.XY");
    answer(1); // the "has been created" box
    send(117);
    EXPECT_FLOAT_EQ(saved_x("sum.XY"), 40.0f) << "the calculated pattern after the data";
    cp::nb_extra_patterns = 0;
    cp::nb_data_files = 1;
    choose_file(folder + "/chosen.XY");
    answer(1);
    send(117);
    EXPECT_FLOAT_EQ(saved_x("chosen.XY"), 20.0f) << "one pattern on screen: the selected one";
    cp::nb_data_files = 2;
    const int dialogs = file_dialogs();
    send(117);
    EXPECT_EQ(file_dialogs(), dialogs) << "two patterns on screen: nothing to save";
}

TEST_F(Dispatcher, TheWindowSendsItsMenuAcceleratorAndExit) {
    QMainWindow *frame = lkrn_test_support::open_curvista_window();
    ASSERT_NE(frame, nullptr);
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    flush();
    // ctrl+f is the Run command, which first asks for the control file.
    lkrn_gui_kit::Kit_Answer cancelled;
    cancelled.cancelled = true;
    answers.push_back(cancelled);
    QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier);
    flush();
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().title, "Select Kestrand input file");

    QAction *exit = nullptr;
    for (QAction *a : frame->findChildren<QAction *>())
        if (a->text() == "E&xit")
            exit = a;
    ASSERT_NE(exit, nullptr);
    answer(2); // No: the program stays
    exit->trigger();
    flush();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Do you really want to quit Curvista?");
    EXPECT_TRUE(rw::window_exists(app::main_window));
}

} // namespace

namespace {

// "Save peaks as .PRN file" writes the peak list through the save dialog.
TEST_F(Dispatcher, SavePeaksWritesThePeakList) {
    const std::string folder = scratch("peaks");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    cp::NPAT = 1;
    cp::nombre_de_points(2) = 1;
    cp::position_pic.allocate(4, 0.0f);
    cp::intensite_pic.allocate(4, 0.0f);
    cp::background_pic.allocate(4, 0.0f);
    cp::position_pic(1) = 28.5f;
    cp::intensite_pic(1) = 640.0f;
    cp::peaks_present = true;
    choose_file(folder + "/found");
    EXPECT_EQ(send(404), 1);
    std::ifstream in(folder + "/found.prn");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, std::string(10, ' ') + "         28.50000        640.00000          0.00000");
    EXPECT_FALSE(std::getline(in, line));
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// The text of a file with a line of blanks before its given line (1-based).
std::string with_blank_line(const std::string &path, int line) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    for (int l = 1; l < line; ++l)
        at = text.find('\n', at) + 1;
    return text.insert(at, "   \n");
}

// Files that do not read, chosen in File > Open over two patterns and their sum: the box
// says why, and the patterns, the summed curve after them, the legend's and the zoom's
// ranges stay as they were.
TEST_F(Dispatcher, AFileThatDoesNotReadLosesNothing) {
    store_for_real_patterns();
    curvista_data_files::dialog_box_2theta_tof = [] { return 1; };
    const std::string data = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/";
    formats_offered = {1, 1};
    for (int k = 0; k < 2; ++k) {
        choose_file(data + "PBSO4_XRA.xye");
        send(101);
    }
    ASSERT_EQ(cp::NPAT, 2);
    curvista_operations::addition();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    cp::last_drawn_pattern = 3;
    curvista_render::calcul_extrema();
    struct Seen {
        int npat, files, extra, points3;
        float x3, y3, x_min, x_max, y_min, y_max, wave;
        std::string title, legend3;
        bool tof, multi;
        bool operator==(const Seen &) const = default;
    };
    auto seen = [] {
        curvista_render::calcul_extrema();
        return Seen{cp::NPAT,
                    cp::nb_data_files,
                    cp::nb_extra_patterns,
                    cp::nombre_de_points(3),
                    cp::X(100, 3),
                    cp::Y(100, 3),
                    cp::x_min_data,
                    cp::x_max_data,
                    cp::y_min_data,
                    cp::y_max_data,
                    cp::wave[0],
                    cp::title_text,
                    cp::data_file(3).legend,
                    cp::data_tof,
                    curvista_data_files::is_multi_column_file};
    };
    const Seen before = seen();
    ASSERT_GT(before.points3, 100);

    const std::string dir =
        (std::filesystem::path(::testing::TempDir()) / ("failed_open_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(dir);
    auto put = [&](const std::string &name, const std::string &text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    };
    struct Case {
        int format;
        std::string file, box;
    };
    const Case cases[] = {
        {1, dir + "/none.dat", "! ERROR OPENING THE " + dir + "/none.dat FILE !"},
        {1, put("empty.dat", ""), dir + "/empty.dat file contains no data !!"},
        {1, put("words.dat", "! WAVE: 0.5\nx y z\nnot a number\n"),
         "Error reading X, Y and sigmas data"},
        {1, put("columns.dat", "! WAVE: 0.7\n10.0 1 2 3\n10.1 x\n"), "Error reading X and Y data"},
        // A bank cut to one point: a bank cut short keeps the points it holds, two at least.
        {11, put("cut.gsa", "title\nBANK 1 2000 250 CONST 1000.0 1.0 0 0 STD\n     100\n"),
         "Error reading GSAS data"},
        {9, put("scan.dat", "10 20\n"), "Extension and data file format not compatible"},
        // A line of blanks inside a bank with records after it: the bank ended there, without
        // a word (970 of the 6001 points of the STD bank).
        {11, put("blank_std.gsa", with_blank_line(data + "PBSO4.XRA", 100)),
         "Error reading GSAS data"},
        {11, put("blank_esd.gsa", with_blank_line(data + "LaMnO3_50k.gsas", 40)),
         "Error reading GSAS data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::size_t from = asked().size();
        formats_offered = {c.format};
        choose_file(c.file);
        answers.push_back(kit::Kit_Answer{});
        answers.push_back(kit::Kit_Answer{});
        send(101);
        answers.clear();
        const auto shown = boxes(from);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), c.box);
        EXPECT_TRUE(seen() == before) << shown.front();
    }
    // A raw format that grows the store to its own size before its data fail: the store comes
    // back whole, its work arrays too, so that a pattern longer than the grown store's still
    // reads.
    formats_offered = {53};
    choose_file(put("junk.xkd", "no counters here\n"));
    answers.push_back(kit::Kit_Answer{});
    answers.push_back(kit::Kit_Answer{});
    send(102);
    answers.clear();
    EXPECT_TRUE(seen() == before);
    formats_offered = {11};
    choose_file(data + "PBSO4.XRA");
    send(101);
    EXPECT_EQ(cp::nombre_de_points(3), 6001);
    std::filesystem::remove_all(dir);
    curvista_data_files::dialog_box_2theta_tof = nullptr;
}

// The real GSAS file opened through File > Open with the program's reader: format 11, the
// file, constant wavelength.
TEST_F(Dispatcher, PbSO4GsasOpensAndEnablesTheCalculations) {
    store_for_real_patterns();
    curvista_data_files::dialog_box_2theta_tof = [] { return 1; };
    curvista_data_files::gsas_x_unit = 0;
    formats_offered = {11};
    choose_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4.XRA");
    send(101);
    curvista_data_files::dialog_box_2theta_tof = nullptr;
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 6001);
    EXPECT_FLOAT_EQ(cp::Y(6001, 1), 368.0f);
    for (int id : {605, 606, 607, 610, 611, 612, 616, 617, 618, 619, 620, 627}) {
        const lkrn_realwin::Menu_Item_Type *m = app::menu_item(id);
        ASSERT_NE(m, nullptr) << id;
        EXPECT_EQ(m->flags & lkrn_realwin::MF_GRAYED, 0u) << id;
    }
    cp::Max_Points = 50000;
}

// The same GSAS file opened as constant wavelength, time of flight and constant wavelength
// again in one session: each open draws it in the unit of the kind chosen for it.
TEST_F(Dispatcher, AGsasFileOpenedAgainTakesTheUnitOfTheKindChosen) {
    store_for_real_patterns();
    curvista_data_files::gsas_x_unit = 0;
    for (const auto &[answer, x1, step] :
         {std::tuple{1, 10.0f, 0.025f}, std::tuple{2, 1000.0f, 2.5f},
          std::tuple{1, 10.0f, 0.025f}}) {
        curvista_data_files::dialog_box_2theta_tof = [a = answer] { return a; };
        formats_offered = {11};
        choose_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4.XRA");
        send(101);
        ASSERT_GE(cp::NPAT, 1) << answer;
        const int p = cp::NPAT;
        EXPECT_EQ(cp::nombre_de_points(p), 6001) << answer;
        EXPECT_FLOAT_EQ(cp::X(1, p), x1) << answer;
        EXPECT_NEAR(cp::X(6001, p) - cp::X(6000, p), step, 1e-3f * step) << answer;
        EXPECT_EQ(cp::data_tof, answer == 2) << answer;
    }
    // Constant wavelength held, as the tests after this one expect.
    ASSERT_FALSE(cp::data_tof);
    curvista_data_files::dialog_box_2theta_tof = nullptr;
    cp::Max_Points = 50000;
}

// A free-format constant-wavelength pattern opened after a time-of-flight bank, with the store
// set back in between (File > New): it is 2theta data, its legend 2theta.
TEST_F(Dispatcher, AFreeFormatPatternAfterATimeOfFlightBankIsAngleData) {
    store_for_real_patterns();
    curvista_data_files::legends_fixed = false; // as a result file may have left them
    curvista_data_files::dialog_box_2theta_tof = [] { return 2; };
    formats_offered = {11};
    choose_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PG3_22048.gsa");
    send(101);
    ASSERT_TRUE(cp::data_tof);
    curvista_data_files::dialog_box_2theta_tof = nullptr;
    curvista_defaults::init_param();
    for (const char *file : {"PBSO4_XRA.xye", "PBSO4_CWN.xye"}) {
        SCOPED_TRACE(file);
        formats_offered = {1};
        choose_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/" + file);
        send(101);
        EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes().back());
        ASSERT_GE(cp::NPAT, 1);
        EXPECT_FLOAT_EQ(cp::X(1, cp::NPAT), 10.0f);
        EXPECT_FALSE(cp::data_tof);
        EXPECT_TRUE(cp::data_2theta);
        EXPECT_EQ(cp::x_legend_text, cp::legend_2theta);
    }
    cp::Max_Points = 50000;
}

// A file opened after the store was emptied (a buffer list, a Rietveld file, an XYY file) is
// read as at start-up, whatever the files before it left: an XYY file's fixed legends kept
// the 2theta legend and kind for a time of flight read after them, and its small store the
// copy of pattern 1 too short for a larger pattern.
TEST_F(Dispatcher, AFileReadAfterTheStoreIsEmptiedKeepsNothingOfTheFilesBefore) {
    const std::string data = LATKERN_TEST_DATA;
    const std::string xyy = put("two.xyy", "!2Theta\tY1\n10.0\t100\n10.1\t121\n10.2\t144\n");
    struct Open {
        int command, format;
        std::string file;
        int kind = 0; // the GSAS kind question's answer
    };
    const Open xyy_file{109, 0, xyy};
    const Open prf{103, 101, data + "/output/prf_fixed_cw.prf"};
    const Open tof_bank{101, 11, data + "/diffraction_patterns/PG3_22048.gsa", 2};
    const Open tof_free{101, 1, data + "/curvista/PG3_17541_LaB6_310.xye"};
    const Open cw_free{101, 1, data + "/diffraction_patterns/PBSO4_XRA.xye"};
    // A buffer list of one file, read in its format.
    const auto listed = [](const Open &o) { return Open{110, o.format, o.file}; };
    struct Row {
        std::vector<Open> opened;
        bool tof; // the last file's kind
    };
    for (const Row &r :
         {Row{{xyy_file, listed(tof_free)}, true}, Row{{xyy_file, listed(cw_free)}, false},
          Row{{xyy_file, prf, listed(tof_free)}, true}, Row{{tof_bank, listed(cw_free)}, false},
          Row{{tof_free, listed(cw_free)}, false}, Row{{cw_free, xyy_file, listed(tof_free)}, true},
          Row{{xyy_file, xyy_file, listed(cw_free)}, false}}) {
        std::string names;
        for (const Open &o : r.opened)
            names += std::to_string(o.command) + " " + o.file.substr(o.file.rfind('/') + 1) + ", ";
        SCOPED_TRACE(names);
        store_for_real_patterns();
        for (const Open &o : r.opened) {
            curvista_data_files::dialog_box_2theta_tof = [k = o.kind] { return k; };
            if (o.format != 0)
                formats_offered = {o.format};
            if (o.command == 110) {
                const std::string name = o.file.substr(o.file.rfind('/') + 1);
                std::filesystem::copy_file(o.file, folder + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
                choose_file(put("list.buf", name + "\n"));
            } else {
                choose_file(o.file);
            }
            send(o.command);
            curvista_data_files::dialog_box_2theta_tof = nullptr;
            ASSERT_TRUE(cp::success_flag && boxes().empty())
                << o.file << (boxes().empty() ? "" : ": " + boxes().back());
        }
        EXPECT_EQ(cp::NPAT, 1);
        EXPECT_EQ(cp::data_tof, r.tof);
        EXPECT_EQ(cp::data_2theta, !r.tof);
        EXPECT_EQ(cp::x_legend_text, r.tof ? cp::legend_tof : cp::legend_2theta);
        EXPECT_EQ(cp::y_legend_text, cp::legend_intensity);
    }
    // Constant wavelength and no fixed legends for the tests after this one.
    cp::buffer_file_mode = false;
    store_for_real_patterns();
    curvista_data_files::reset_read_state();
    cp::data_tof = false;
    cp::data_2theta = true;
    cp::Max_Points = 50000;
}

// Each UXD file's constant-time normalised file carries that file's measurement date: one
// without a date took the date of the UXD file read before it.
TEST_F(Dispatcher, TheNormalisedFileOfAUxdCarriesItsOwnDate) {
    store_for_real_patterns();
    // Counts, as the settings say: the counts question is not asked.
    cp::data_cps_given = true;
    cp::data_cps = false;
    struct Row {
        const char *file, *date_line;
    };
    for (const Row &r : {Row{"BT86_.UXD", "! DATE:              '04-Mar-2010 20:59:14'"},
                         Row{"four_counts.uxd", "! DATE:"},
                         Row{"BT86_.UXD", "! DATE:              '04-Mar-2010 20:59:14'"}}) {
        SCOPED_TRACE(r.file);
        const std::string name = r.file;
        std::filesystem::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/" + name,
                                   folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        formats_offered = {56};
        choose_file(folder + "/" + name);
        const std::size_t shown = boxes().size();
        send(102);
        ASSERT_TRUE(cp::success_flag && boxes().size() == shown)
            << (boxes().empty() ? "" : boxes().back());
        answer(1); // the box that says the file was written
        send(609);
        std::ifstream in(folder + "/" + name.substr(0, name.find('.')) + "_INSTRM10.dat");
        std::string line;
        for (int i = 0; i < 3; ++i)
            std::getline(in, line);
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(line, r.date_line);
    }
    cp::data_cps_given = false;
    curvista_defaults::init_param();
    curvista_data_files::reset_read_state();
    cp::Max_Points = 50000;
}

// File > Open a Rietveld file: the format asked, the file chosen, the profile plotted.
TEST_F(Dispatcher, ARietveldFileOpensAsFourCurves) {
    formats_offered = {101};
    choose_file(std::string(LATKERN_TEST_DATA) + "/output/prf_tabbed_3.prf");
    send(103);
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(1), 4);
    EXPECT_EQ(cp::nombre_de_points(4), 3);
    EXPECT_EQ(cp::data_file(4).legend, "Bragg_position");
    EXPECT_TRUE(cp::kestrand_prf_read);
}

// File > Open a WHP file: read as a Williamson-Hall plot.
TEST_F(Dispatcher, AWilliamsonHallFileOpensAsItsPlot) {
    const std::string path = ::testing::TempDir() + "/dispatcher_open.WHP";
    std::ofstream(path) << "! data file: a.mic\n  0.5157 0.0061 2 2 0\n  0.3158 0.0042 1 1 1\n";
    choose_file(path);
    send(106);
    std::filesystem::remove(path);
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_TRUE(cp::microstructure_plot && cp::whp_plot);
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(  1  1  1)");
}

// File > Open a Rietveld file in format 100: the fit result, over the pattern on screen, as
// its profiles and peaks. (The data-format dialog offers formats 1 to 16 only.) Lines of spaces
// and tabs among the records hold none: read as records they gave a point of zeros at 0
// degrees and lost the last one.
TEST_F(Dispatcher, AFitResultOpensAsFiveCurves) {
    const std::string head =
        " => TITLE: t\n => Data file name: a\n => Instrm        :    1\n"
        " => Lambda(1&2)   :   1.54060  1.54440\n => Numb.of.points:        3\n"
        " => Numb.of.peaks :        1\n header\n";
    const std::string first =
        "   20.0000    100.00     98.00      2.00     50.00   20.0100     -5.00  "
        "   1000.00  0.1000  0.5000\n";
    const std::string second = "   20.0200    110.00    108.00      2.00     50.00\n";
    const std::string third = "   20.0400    120.00    117.00      3.00     50.00\n";
    for (const std::string &text :
         {head + first + second + third, head + first + "\n" + second + " \t \n" + third + "\n"}) {
        SCOPED_TRACE(text);
        curvista_result_files::hooks().lecture_fichier_zlt =
            curvista_data_files::lecture_fichier_zlt;
        const std::string path = ::testing::TempDir() + "/dispatcher_fit_PF.ZLT";
        std::ofstream(path) << text;
        cp::NPAT = 1;
        formats_offered = {100};
        choose_file(path);
        send(103);
        std::filesystem::remove(path);
        curvista_result_files::hooks() = {};
        EXPECT_TRUE(boxes().empty());
        ASSERT_EQ(cp::NPAT, 5);
        EXPECT_EQ(cp::nombre_de_points(1), 3);
        EXPECT_FLOAT_EQ(cp::X(2, 1), 20.02f);
        EXPECT_FLOAT_EQ(cp::X(3, 4), 20.04f);
        EXPECT_FLOAT_EQ(cp::Y(3, 3), 3.0f);
        EXPECT_EQ(cp::nombre_de_points(5), 1);
        EXPECT_FLOAT_EQ(cp::X(1, 5), 20.01f);
    }
}

} // namespace

namespace {

// File > Save as .Cgf writes the plot of a real pattern, File > Open .Cgf brings it back after
// a reset, and quitting keeps it as the plotter folder's last.cgf.
TEST_F(Dispatcher, APlotFileSavedFromTheMenuOpensAgainAndQuittingKeepsLastCgf) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("curvista_cgf_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store_for_real_patterns();
    // The plotter folder, which the reset before an open takes from the environment.
    qputenv("CURVISTA", folder.c_str());
    cp::curvista_directory = folder.string();
    curvista_render::link_plot_files();
    formats_offered = {1};
    choose_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye");
    send(101);
    ASSERT_EQ(cp::NPAT, 1);
    cp::pattern(1).color = 255;
    cp::color_changed = true;

    const std::string saved = (folder / "pbso4.CGF").string();
    choose_file((folder / "pbso4").string());
    answers.push_back(kit::Kit_Answer{}); // the "has been created" box
    send(126);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(boxes().back(), saved + " file has been created");

    cp::NPAT = 0;
    cp::X(1, 1) = cp::Y(1, 1) = 0.0f;
    cp::pattern(1).color = 0;
    choose_file(saved);
    send(112);
    ASSERT_EQ(cp::NPAT, 1) << (boxes().empty() ? "" : boxes().back());
    EXPECT_TRUE(cp::cgf_loaded);
    EXPECT_EQ(cp::nombre_de_points(1), 6000);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 179.0f);
    EXPECT_FLOAT_EQ(cp::X(6000, 1), 159.975f);
    EXPECT_EQ(cp::pattern(1).color, 255);

    // File > Export as HPGL: the plot on screen as plotter instructions, .HGL added.
    // No viewer: an earlier start-up in this process may have installed the real one.
    curvista_render::hooks().launch_appli = [](std::string_view) {};
    curvista_render::dessin();
    choose_file((folder / "pbso4").string());
    answers.push_back(kit::Kit_Answer{});
    send(133);
    EXPECT_EQ(boxes().back(), "HPGL pbso4.HGL file has been created");
    {
        std::ifstream hgl(folder / "pbso4.HGL");
        std::string first;
        std::getline(hgl, first);
        EXPECT_EQ(first, " IN; PS4;SP1;RO 0;");
    }

    // File > Export as PostScript: the page in the chosen orientation, .EPS added.
    page = 0;
    choose_file((folder / "pbso4").string());
    answers.push_back(kit::Kit_Answer{});
    send(132);
    EXPECT_EQ(boxes().back(), "PostScript pbso4.EPS file has been created");
    {
        std::ifstream eps(folder / "pbso4.EPS");
        std::vector<std::string> head(10);
        for (std::string &l : head)
            std::getline(eps, l);
        EXPECT_EQ(head[0], "%!PS-Adobe-1.0");
        EXPECT_EQ(head[9], "%%portrait orientation");
    }

    // Rietveld plot options > Save as PRF template, then open and apply it: the look of the
    // plot becomes the profile curves' features.
    cp::pattern(1).color = 65280;
    choose_file((folder / "look").string());
    answers.push_back(kit::Kit_Answer{}); // the "has been created" box
    send(708);
    ASSERT_TRUE(std::filesystem::exists(folder / "look.TPL"));
    cp::PRF_pattern(1).color = 255;
    choose_file((folder / "look.TPL").string());
    send(709);
    const auto opened = std::find_if(asked().rbegin(), asked().rend(), [](const auto &r) {
        return r.kind == kit::Ask_Kind::Open_File;
    });
    ASSERT_NE(opened, asked().rend());
    EXPECT_EQ(opened->title, "Select a PRF template file (.TPL)");
    EXPECT_EQ(cp::PRF_pattern(1).color, 65280);
    EXPECT_EQ(cp::current_file_name, "look.TPL");

    // Yes to the quit question, and no box after it.
    answers.push_back(kit::Kit_Answer{});
    const std::size_t before = boxes().size();
    EXPECT_EQ(app::shutdown_check(app::main_window), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "last.cgf"));
    EXPECT_EQ(boxes().size(), before + 1);
    qunsetenv("CURVISTA");
    std::filesystem::remove_all(folder);
    cp::Max_Points = 50000;
}

} // namespace

namespace {

// A plot's points read back by blanks whatever their size: the real PbSO4 pattern scaled to
// counts of millions (each filled its 15 columns), of hundreds of millions (asterisks),
// shifted below minus a million, and normalised to a monitor of sixty million counts (values
// of 1E-4 and below kept four figures, their sigmas two), saved from the File menu with and
// without its sigmas and opened again, each value within a float's figures.
TEST_F(Dispatcher, APlotFileKeepsCountsOfAnySize) {
    struct Case {
        const char *name;
        double factor, offset;
        bool sigmas;
    };
    const Case cases[] = {
        {"millions", 100.0, 0.0, false},
        {"hundreds_of_millions", 1.0e4, 0.0, true},
        {"below_minus_a_million", 100.0, -3.0e6, true},
        {"normalised_to_a_monitor", 1.0 / 62571476.0, 0.0, true},
    };
    store_for_real_patterns();
    std::vector<std::tuple<double, double, double>> points;
    {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye");
        std::string head;
        std::getline(in, head);
        for (double x, y, s; in >> x >> y >> s;)
            points.emplace_back(x, y, s);
    }
    ASSERT_EQ(points.size(), 6000u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "# PbSO4 X-ray counts scaled\n";
        for (const auto &[x, y, s] : points)
            text += lkrn_runtime::write_fmt("(f10.5,2es16.8)",
                                            {x, y * c.factor + c.offset, s * c.factor}) +
                    "\n";
        const std::string data = put(std::string(c.name) + ".xye", text);
        send(127); // File > Reset: the case's pattern alone
        formats_offered = {1};
        choose_file(data);
        send(101);
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(cp::nombre_de_points(1), 6000);
        cp::error_bars_on = c.sigmas;
        std::vector<float> x, y, s;
        for (int i = 1; i <= 6000; ++i) {
            x.push_back(cp::X(i, 1));
            y.push_back(cp::Y(i, 1));
            s.push_back(cp::sigY(i, 1));
        }

        const std::string saved = folder + "/" + c.name + ".CGF";
        choose_file(folder + "/" + c.name);
        answers.push_back(kit::Kit_Answer{}); // the "has been created" box
        send(126);
        ASSERT_TRUE(std::filesystem::exists(saved));

        cp::NPAT = 0;
        for (int i = 1; i <= 6000; ++i)
            cp::X(i, 1) = cp::Y(i, 1) = cp::sigY(i, 1) = 0.0f;
        choose_file(saved);
        send(112);
        ASSERT_EQ(cp::NPAT, 1) << (boxes().empty() ? "" : boxes().back());
        ASSERT_EQ(cp::nombre_de_points(1), 6000);
        EXPECT_EQ(cp::sigma(1), c.sigmas);
        for (int i = 1; i <= 6000; ++i) {
            ASSERT_EQ(cp::X(i, 1), x[i - 1]) << i;
            ASSERT_NEAR(cp::Y(i, 1), y[i - 1], 1e-5f * std::fabs(y[i - 1])) << i;
            if (c.sigmas)
                ASSERT_NEAR(cp::sigY(i, 1), s[i - 1], 1e-5f * s[i - 1]) << i;
        }
    }
    cp::error_bars_on = false;
    cp::Max_Points = 50000;
}

} // namespace

namespace {

// File > Save as .Cvl of two real patterns, one multiplied and one offset; File > Open .Cvl
// resets, reads both files again from the layout's folder and gives the same plot.
TEST_F(Dispatcher, ALayoutSavedFromTheMenuReadsItsFilesAgain) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("curvista_cvl_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string data = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/";
    for (const char *f : {"PBSO4_XRA.xye", "PBSO4_CWN.xye"})
        std::filesystem::copy_file(data + f, folder / f);
    qputenv("CURVISTA", folder.c_str());
    store_for_real_patterns();
    curvista_render::link_plot_files();
    formats_offered = {1, 1};
    choose_file((folder / "PBSO4_XRA.xye").string());
    send(101);
    choose_file((folder / "PBSO4_CWN.xye").string());
    send(101);
    ASSERT_EQ(cp::NPAT, 2);
    // Pattern 1 times 2 in y, pattern 2 raised by 500; each its own colour.
    for (int i = 1; i <= cp::nombre_de_points(1); ++i)
        cp::Y(i, 1) *= 2.0f;
    cp::total_coef_mult_Y(1) = 2.0f;
    curvista_operations::offset_calc("Y", 500.0f, 2);
    cp::total_offset_Y(2) = 500.0f;
    cp::pattern(1).color = 255;
    cp::pattern(2).color = 65280;
    cp::color_changed = true;
    // Two fonts of their own: a bold title and an italic y legend (turns are the legends').
    const curvista_seam::Font_Description title{"DejaVu Sans", 16, false, false, false, true},
        y_legend{"DejaVu Serif", 11, true, false, false, false};
    cp::title_font = curvista_seam::create_font(title);
    cp::font_y_legend = curvista_seam::create_font(y_legend);
    // The window fitted to the data, whatever an earlier test left frozen.
    cp::keep_plot_window = cp::zoom_active = cp::fixed_limits = false;
    cp::total_shift_X = cp::total_shift_Y = cp::x_shift_value = cp::y_shift_value = 0.0f;
    curvista_render::dessin();
    std::vector<float> x[2], y[2];
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            x[k - 1].push_back(cp::X(i, k));
            y[k - 1].push_back(cp::Y(i, k));
        }

    const std::string saved = (folder / "layout.CVL").string();
    choose_file((folder / "layout").string());
    answers.push_back(kit::Kit_Answer{});
    send(125);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(boxes().back(), "layout.CVL file has been created");

    formats_offered.clear();
    choose_file(saved);
    send(111);
    ASSERT_EQ(cp::NPAT, 2) << (boxes().empty() ? "" : boxes().back());
    for (int k = 1; k <= 2; ++k) {
        ASSERT_EQ(cp::nombre_de_points(k), static_cast<int>(x[k - 1].size())) << k;
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            ASSERT_FLOAT_EQ(cp::X(i, k), x[k - 1][i - 1]) << k << " " << i;
            ASSERT_FLOAT_EQ(cp::Y(i, k), y[k - 1][i - 1]) << k << " " << i;
        }
    }
    EXPECT_EQ(cp::pattern(1).color, 255);
    EXPECT_EQ(cp::pattern(2).color, 65280);
    EXPECT_FLOAT_EQ(cp::total_offset_Y(2), 500.0f);
    for (const auto &[font, want] :
         {std::pair{cp::title_font, title}, {cp::font_y_legend, y_legend}}) {
        const curvista_seam::Font_Description got = curvista_seam::font_data(font);
        EXPECT_EQ(got.typeface, want.typeface);
        EXPECT_EQ(got.points, want.points) << want.typeface;
        EXPECT_EQ(got.bold, want.bold) << want.typeface;
        EXPECT_EQ(got.italic, want.italic) << want.typeface;
    }
    qunsetenv("CURVISTA");
    std::filesystem::remove_all(folder);
    cp::Max_Points = 50000;
}

} // namespace

namespace {

std::vector<std::string> log_lines() {
    std::ifstream in(cp::log_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty())
            lines.push_back(l);
    return lines;
}

// "Save peaks" and its .PRN twin save only a peak list, after their log line; the .PRN
// choice does not outlive its command.
TEST_F(Dispatcher, SavePeaksOnlyWithAPeakList) {
    cp::write_log = true;
    cp::log_file = scratch("curvista.log");
    struct Case {
        int id;
        bool peaks;
        const char *line, *title;
    } const cases[] = {
        {403, false, nullptr, nullptr},
        {404, false, nullptr, nullptr},
        {403, true,
         "> Save results of automatic peak search :", "Save results of peak search (*.APS)"},
        {404, true, "> Save results of automatic peak search in a .PRN file :",
         "Save results of peak search (*.PRN)"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(cp::log_file);
        const std::size_t n = asked().size();
        cp::peaks_present = c.peaks;
        cancel_dialog();
        EXPECT_EQ(send(c.id), 1);
        EXPECT_EQ(log_lines(),
                  c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << c.id;
        ASSERT_EQ(asked().size(), n + (c.title ? 1 : 0)) << c.id;
        if (c.title)
            EXPECT_EQ(asked().back().title, c.title);
        else
            answers.clear();
        EXPECT_FALSE(curvista_data_files::peak_file_prn) << c.id;
    }
    cp::write_log = false;
}

// The two list windows go before a new list is made.
TEST_F(Dispatcher, ReflexionListWindowsAndTheExcludedRegionsColour) {
    cp::write_log = true;
    cp::log_file = scratch("curvista.log");
    namespace render = curvista_render;
    render::hkl_list_window = curvista_seam::create_text_window("old", 0.1f, 0.1f, 0.2f, 0.2f);
    render::positions_window = curvista_seam::create_text_window("old", 0.1f, 0.1f, 0.2f, 0.2f);
    const int hkl = render::hkl_list_window, positions = render::positions_window;
    // The lists are written in the current folder.
    const std::filesystem::path here = std::filesystem::current_path(), folder = scratch("lists");
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    send(701);
    answer(1); // "! Position list is stored in ..."
    send(802);
    std::filesystem::current_path(here);
    EXPECT_FALSE(curvista_seam::window_exists(hkl));
    EXPECT_FALSE(curvista_seam::window_exists(positions));
    const std::vector<std::string> lines = log_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "> Display the Bragg reflexions");
    EXPECT_EQ(lines[1], "> Display the reflexions list");
    if (curvista_seam::window_exists(render::hkl_list_window))
        curvista_seam::destroy_window(render::hkl_list_window);
    if (curvista_seam::window_exists(render::positions_window))
        curvista_seam::destroy_window(render::positions_window);

    kit::Kit_Answer green;
    green.colour = 0x00FF00;
    answers.push_back(green);
    send(217);
    EXPECT_EQ(cp::excluded_region_colour, 0x00FF00);
    cp::write_log = false;
}

} // namespace

namespace {

// File > Export as HPGL after a pattern opened from its own folder: the working folder stays
// the one chosen in the save dialog, and the curves take the page's features, not the
// screen's (the style follows the marker's user flag, the pen width ignores the extra curve).
TEST_F(Dispatcher, HpglExportKeepsTheChosenFolderAndThePagesCurveFeatures) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("curvista_hgl_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store_for_real_patterns();
    curvista_render::hooks().launch_appli = [](std::string_view) {};
    formats_offered = {1};
    choose_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye");
    send(101);
    ASSERT_EQ(cp::NPAT, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 6000);
    // The settings give sticks and pen 1, the user a line and pen 3; only the style is the
    // user's on screen.
    cp::set_pattern(1) = {255, 0, 0.0f, 4, 1};
    cp::pattern(1) = {255, 0, 0.0f, 1, 3};
    cp::marker_changed = cp::color_changed = cp::pen_width_changed = false;
    cp::style_changed = true;
    cp::keep_plot_window = cp::zoom_active = cp::fixed_limits = false;
    curvista_render::dessin();

    auto export_hgl = [&](const std::string &name) {
        choose_file((folder / name).string());
        answers.push_back(kit::Kit_Answer{}); // the "has been created" box
        send(133);
        EXPECT_EQ(boxes().back(), "HPGL " + name + ".HGL file has been created");
        EXPECT_EQ(cp::working_directory, folder.string() + "/");
        // Sticks: a pen-up at the point, a pen-down to the frame's bottom at the same x.
        std::ifstream in(folder / (name + ".HGL"));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        int sticks = 0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (lines[i].rfind(" PD", 0) == 0 && lines[i - 1].rfind(" PU", 0) == 0 &&
                lines[i].substr(3, 7) == lines[i - 1].substr(3, 7) &&
                lines[i].substr(10) == " 1200.")
                ++sticks;
        return sticks;
    };
    EXPECT_GE(export_hgl("sticks"), 6000 - 10);
    EXPECT_EQ(cp::current_style, 4);
    EXPECT_EQ(cp::current_pen_width, 1);

    // With an extra curve held the marker and style are the user's, the pen width still the
    // settings' while the user did not change it.
    cp::nb_extra_patterns = 1;
    cp::trace_pattern(2) = false;
    EXPECT_LE(export_hgl("line"), 10);
    EXPECT_EQ(cp::current_style, 1);
    EXPECT_EQ(cp::current_pen_width, 1);
    std::filesystem::remove_all(folder);
    cp::Max_Points = 50000;
}

} // namespace
