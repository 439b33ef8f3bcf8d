// The data dialogs reached from curvista's menus and readers: the format question and the
// reading box of an open, the column and range questions of the savers, the pattern and
// section selections, the x-space and wavelength questions and the linear-fit points, on the
// real PbSO4 pattern read by the program's own reader.
#include "plotter-older/app/data_dialogs_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/programs/stop_boxes.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace seam = curvista_seam;
namespace dl = curvista_dialogs;
namespace df = curvista_data_files;
namespace fs = std::filesystem;
namespace rw = lkrn_realwin;
namespace kit = lkrn_gui_kit;

class Data_Dialogs : public lkrn_test_support::Kit_Test {
protected:
    struct Typed {
        bool ok = true;
        std::vector<std::string> fields = {};
        int radio = 0;
        std::vector<int> checks = {};
        int button = 0;
    };
    std::deque<Typed> typed;
    std::vector<std::string> titles;
    struct Box {
        std::string title, text;
        int window = 0;
    };
    std::vector<Box> reading_boxes;
    std::string folder, data;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::Max_Patterns = 80;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        // One sigma column: the readers that carry errors widen it and say so.
        cp::sigma_arrays = false;
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::NPAT = cp::nb_extra_patterns = 0;
        cp::command_line_mode = false;
        cp::data_cps_given = false; // a settings file loaded by another test may give it
        cp::curvista_data_file(1) = {"*.xye", " 1. X,Y data + INSTRM=10"};
        dl::reset_kept_states();
        app::install_kit_seam();
        lkrn_test_support::fresh_plot_state();
        dl::dessin = app::dessin;
        app::install_data_dialog_hooks();
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item> items,
                                         std::string_view title) {
            titles.emplace_back(title);
            if (typed.empty())
                return seam::Dialog_Cancel;
            const Typed t = typed.front();
            typed.pop_front();
            if (!t.ok)
                return seam::Dialog_Cancel;
            if (t.button)
                return t.button;
            std::size_t f = 0, c = 0;
            for (auto &it : items) {
                if (it.kind == seam::Item_Kind::Edit && f < t.fields.size())
                    *it.buffer = t.fields[f++];
                if (it.kind == seam::Item_Kind::Radio && t.radio)
                    *it.value = t.radio;
                if (it.kind == seam::Item_Kind::Check_Box && c < t.checks.size())
                    *it.value = t.checks[c++];
            }
            return seam::Dialog_Ok;
        };
        // The reading boxes are the kit's own windows; what they say is noted on the way.
        seam::seam().modeless_box =
            [this, shown = seam::seam().modeless_box](std::span<seam::Dialog_Item> items,
                                                      std::string_view title) {
                const int w = shown(items, title);
                reading_boxes.push_back({std::string(title), items[0].text, w});
                return w;
            };
        folder = scratch("data");
        fs::create_directories(folder);
        data = folder + "/PBSO4_XRA.xye";
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye", data);
    }
    void TearDown() override {
        dl::close_reading_data_box();
        df::dialog_hooks = {};
        df::instrm11_data_type = nullptr;
        curvista_operations::dialog_hooks = {};
        dl::dessin = nullptr;
        dl::box_owner_window = nullptr;
        dl::sequential_mode = nullptr;
        dl::reset_kept_states();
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
    void read_pbso4(int times) {
        for (int n = 0; n < times; ++n) {
            cp::data_file_name = data;
            cp::current_format = 1;
            df::lecture_fichier();
            ASSERT_TRUE(cp::success_flag);
        }
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::trace_pattern(k) = true;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box)
                out.push_back(r.text);
        return out;
    }
    static std::vector<std::string> lines(const std::string &file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
};

TEST_F(Data_Dialogs, OpenAsksTheFormatAndShowsTheReadingBox) {
    lkrn_test_support::forget_plot_layout();
    typed.push_back({true, {}, 1});
    choose_file(data);
    send(101);
    ASSERT_GE(titles.size(), 1u);
    EXPECT_EQ(titles[0], "      Format of the data file      ");
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_GT(cp::nombre_de_points(1), 1000) << "the real pattern read";
    ASSERT_EQ(reading_boxes.size(), 2u);
    EXPECT_EQ(reading_boxes[0].title, data + ":");
    EXPECT_EQ(reading_boxes[0].text, "Curvista is reading the data");
    EXPECT_EQ(reading_boxes[1].text, "Processing data for plot. Please wait ...");
    EXPECT_NE(reading_boxes[0].window, 0);
    // One box at a time, and none once the plot is drawn.
    EXPECT_FALSE(rw::window_exists(reading_boxes[0].window));
    EXPECT_FALSE(rw::window_exists(reading_boxes[1].window));
    EXPECT_TRUE(lkrn_test_support::plot_laid_out(1));
    EXPECT_EQ(dl::reading_data_box, 0);
    EXPECT_EQ(curvista_programs::box_owner_window, 0);

    // Cancelled, nothing is asked further.
    titles.clear();
    typed.push_back({false});
    send(101);
    EXPECT_EQ(titles.size(), 1u);
    EXPECT_EQ(cp::NPAT, 1);
}

TEST_F(Data_Dialogs, AFileOfColumnsAsksWhichToDraw) {
    const std::string cols = folder + "/cols.dat";
    {
        std::ofstream out(cols);
        for (int i = 0; i < 10; ++i)
            out << 10 + i << " 1 2 3 4\n";
    }
    typed.push_back({true, {}, 1});
    typed.push_back({true, {}, 0, {1, 0, 0, 1}});
    choose_file(cols);
    send(101);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], "Select columns to plot -");
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_TRUE(cp::files_chosen);
    EXPECT_EQ(cp::nb_data_files, 2);
    EXPECT_TRUE(cp::trace_pattern(1));
    EXPECT_FALSE(cp::trace_pattern(2));
    EXPECT_FALSE(cp::trace_pattern(3));
    EXPECT_TRUE(cp::trace_pattern(4));
    // The menu's selection then names them columns too.
    typed.push_back({false});
    send(113);
    EXPECT_EQ(titles.back(), "Select columns to plot -");
}

TEST_F(Data_Dialogs, AnXrdmlReadAsksCountsOrCountsPerSecond) {
    const std::string scan = folder + "/empyrean.xrdml";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/empyrean.xrdml", scan);
    cp::curvista_data_file(13) = {"*.xrdml", "13. PANalytical"};
    cp::data_cps = false;
    typed.push_back({true, {}, 13});
    typed.push_back({true, {}, 2});
    choose_file(scan);
    send(101);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], "empyrean.xrdml :");
    EXPECT_TRUE(cp::data_cps);
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 196);
    // Per second over its 0.44 s a step: the first count of the scan divided by it.
    std::ifstream in(std::string(LATKERN_TEST_DATA) +
                     "/diffraction_patterns/empyrean.xrdml.xyconv");
    float x = 0, counts = 0;
    for (std::string l; std::getline(in, l);)
        if (std::sscanf(l.c_str(), "%f %f", &x, &counts) == 2)
            break;
    EXPECT_FLOAT_EQ(cp::Y(1, 1), counts / 0.44f);
}

// The PbSO4 UXD export with a separator after each line's last count, as spreadsheets write
// their rows: the open showed the first line's four points. It shows the plain file's 6001.
TEST_F(Data_Dialogs, UxdCountsWithASeparatorAfterTheLastOpenAsThePlainFile) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) +
                     "/data_files/instrument/pbso4_2thetacounts_semi.uxd");
    std::vector<std::string> plain;
    for (std::string l; std::getline(in, l);)
        plain.push_back(l);
    cp::curvista_data_file(9) = {"*.uxd", " 9. Socabim UXD"};
    std::vector<float> y[2];
    for (int k = 0; k < 2; ++k) {
        const std::string scan = folder + (k == 0 ? "/plain.uxd" : "/trailing.uxd");
        {
            std::ofstream out(scan);
            for (const std::string &l : plain)
                out << l << (k == 1 && std::isdigit(static_cast<unsigned char>(l[0])) ? ";" : "")
                    << '\n';
        }
        typed.push_back({true, {}, 9});
        typed.push_back({true, {}, 1}); // counts
        choose_file(scan);
        send(101);
        ASSERT_EQ(cp::NPAT, k + 1);
        for (int i = 1; i <= cp::nombre_de_points(k + 1); ++i)
            y[k].push_back(cp::Y(i, k + 1));
    }
    ASSERT_EQ(y[0].size(), 6001u);
    EXPECT_EQ(y[1], y[0]);
}

// The 11-BM FXYE scan of NAC cut short by a copy that stopped: the open refused it. It shows
// the points the file holds, each as written.
TEST_F(Data_Dialogs, AnFxyeScanCutShortShowsThePointsItHolds) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/data_files/11BM_NAC_head.fxye");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::size_t bank = 0;
    while (lines[bank].rfind("BANK", 0) != 0)
        ++bank;
    // The bank promises 1000 points; the copy holds 700.
    const std::string scan = folder + "/cut.fxye";
    {
        std::ofstream out(scan);
        for (std::size_t k = 0; k <= bank + 700; ++k)
            out << lines[k] << '\n';
    }
    cp::curvista_data_file(11) = {"*.fxye", "11. GSAS data"};
    df::dialog_box_2theta_tof = [] { return 1; };
    typed.push_back({true, {}, 11});
    choose_file(scan);
    send(101);
    df::dialog_box_2theta_tof = nullptr;
    ASSERT_EQ(cp::NPAT, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 700);
    for (int i = 1; i <= 700; ++i) {
        double x = 0, y = 0, s = 0;
        ASSERT_EQ(std::sscanf(lines[bank + static_cast<std::size_t>(i)].c_str(), "%lf %lf %lf", &x,
                              &y, &s),
                  3);
        ASSERT_FLOAT_EQ(cp::X(i, 1), static_cast<float>(x / 100.0)) << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), static_cast<float>(y)) << i;
    }
}

// The PbSO4 JCP export with a data line short of its points, or a field left blank: the open
// showed the points it lacks as points of no counts. It is refused at the line.
TEST_F(Data_Dialogs, AJcpScanShortOfItsPointsIsRefusedAtItsLine) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/data_files/instrument/pbso4.jcp");
    std::vector<std::string> plain;
    for (std::string l; std::getline(in, l);)
        plain.push_back(l);
    ASSERT_EQ(plain[1209].substr(0, 9), "   159875");
    const struct {
        int line;       // 1-based
        std::size_t at; // the line kept to this column
        const char *box;
    } cases[] = {
        {1210, 32, "No value for point 5998 at line 1210"},
        {11, 9, "No value for point 1 at line 11"},
    };
    cp::curvista_data_file(13) = {"*.jcp", "13. PANalytical"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        const std::string scan = folder + "/pbso4.jcp";
        {
            std::ofstream out(scan);
            for (std::size_t k = 0; k < plain.size(); ++k)
                out << (k + 1 == static_cast<std::size_t>(c.line) ? plain[k].substr(0, c.at)
                                                                  : plain[k])
                    << '\n';
        }
        typed.push_back({true, {}, 13});
        choose_file(scan);
        answers.push_back(kit::Kit_Answer{}); // the refusal's box
        send(101);
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), c.box);
        EXPECT_EQ(cp::NPAT, 0);
    }
}

TEST_F(Data_Dialogs, TheOtherFormatsAndTheMicrostructureChoice) {
    typed.push_back({false});
    send(102);
    typed.push_back({false});
    send(103);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "      Format of the raw data file      ");
    EXPECT_EQ(titles[1], "      Format of Rietveld data file      ");
    EXPECT_EQ(cp::current_format, 0);

    // A Williamson-Hall plot is shown: the size-strain choice is refused before any read.
    cp::whp_plot = true;
    const std::string mic = folder + "/a.mic";
    std::ofstream(mic) << "x\n";
    choose_file(mic);
    typed.push_back({true, {}, 2});
    answer(1);
    send(105);
    EXPECT_EQ(titles.back(), "- Select microstructural plot - ");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "WHP and ASS plots can not be mixed: please Reset !!");
    EXPECT_FALSE(cp::ass_plot);
    EXPECT_TRUE(reading_boxes.empty()) << "nothing read";
}

// With the help option on, the format dialogs show their section of the help file while they
// are open and close it afterwards.
TEST_F(Data_Dialogs, FormatDialogsShowTheirHelpSection) {
    cp::curvista_directory = folder + "/plotter";
    fs::create_directories(cp::curvista_directory + "/docs");
    std::ofstream(cp::curvista_directory + "/docs/curvista.ins")
        << "1.1 open\n the data files format:\n  1. X,Y\n  2. GSAS\n  1.2  open pattern file\n"
           " the raw data files format:\n  51. D1A\n1.2  open\n  after\n";
    std::vector<std::string> help;
    auto kit = seam::seam().dialog_box;
    seam::seam().dialog_box = [&](std::span<seam::Dialog_Item> items, std::string_view title) {
        help.push_back(rw::window_exists(app::help_window) ? rw::scroll_text(app::help_window)
                                                           : std::string("none"));
        return kit(items, title);
    };
    const std::vector<std::tuple<bool, int, std::string>> cases = {
        {true, 101, " the data files format:\n  1. X,Y\n  2. GSAS"},
        // A bare "1.2  open" ends the section too: the line counts as blank-padded.
        {true, 102, " the raw data files format:\n  51. D1A"},
        {false, 101, "none"},
    };
    for (const auto &[on, id, shown] : cases) {
        help.clear();
        cp::help_files = on;
        typed.push_back({false});
        send(id);
        ASSERT_EQ(help.size(), 1u) << id;
        EXPECT_EQ(help[0], shown) << id;
        EXPECT_FALSE(rw::window_exists(app::help_window)) << id;
        EXPECT_EQ(cp::current_format, 0);
    }
    cp::help_files = false;
}

TEST_F(Data_Dialogs, SavingAsksTheColumnsAndTheRange) {
    read_pbso4(2);
    // X,Y file in 20-30 degrees, written into the working folder.
    const fs::path kept = fs::current_path();
    fs::current_path(folder);
    const std::string xy = folder + "/PBSO4_XRA_xye.XY";
    typed.push_back({true, {"20", "30"}});
    answer(1);
    send(121);
    fs::current_path(kept);
    ASSERT_FALSE(boxes().empty());
    // The pattern's step is 0.025 degrees: 401 points from 20 to 30.
    EXPECT_EQ(boxes()[0], " The PBSO4_XRA_xye.XY has been created: it contains   401 points");
    EXPECT_EQ(titles.back(), "Save data as XY file in a selected X range:");
    ASSERT_TRUE(fs::exists(xy));
    float first = 0, last = 0;
    int points = 0;
    for (const std::string &l : lines(xy)) {
        float x = 0;
        if (l.empty() || std::sscanf(l.c_str(), "%f", &x) != 1)
            continue;
        if (points++ == 0)
            first = x;
        last = x;
    }
    EXPECT_GE(first, 20.0f);
    EXPECT_LE(last, 30.0f);
    EXPECT_GT(points, 100);

    // A range above the data is refused with the limit quoted, and nothing is asked further.
    const std::size_t asked_before = asked().size();
    typed.push_back({true, {"10", "200", "0.05"}});
    answer(1); // the saver's own warning on sigmas, first
    answer(1);
    send(122);
    EXPECT_EQ(titles.back(), "Create INSTRM_0 file:");
    ASSERT_EQ(asked().size(), asked_before + 2);
    EXPECT_EQ(asked().back().text, " !! 2theta_max >   159.975006     !!");

    // The multicolumn file with the Y of pattern 2 only.
    const std::string xyn = folder + "/two.xyn";
    typed.push_back({true, {}, 0, {0, 0, 0, 1}});
    choose_file(xyn);
    answer(1);
    send(119);
    EXPECT_EQ(titles.back(), "Select X and Y columns to save:");
    ASSERT_TRUE(fs::exists(xyn));
    const auto written = lines(xyn);
    ASSERT_GE(written.size(), 3u);
    // One column: pattern 2's counts.
    float y = 0, extra = 0;
    EXPECT_EQ(std::sscanf(written[2].c_str(), "%f %f", &y, &extra), 1) << written[2];
    EXPECT_FLOAT_EQ(y, cp::Y(1, 2));
    // Nothing ticked: the message, and no file dialog.
    const std::size_t before = asked().size();
    typed.push_back({true, {}, 0, {0, 0, 0, 0}});
    answer(1);
    send(119);
    ASSERT_EQ(asked().size(), before + 1);
    EXPECT_EQ(asked().back().text, "! No selected column !") << "the kit trims the text";
}

TEST_F(Data_Dialogs, SelectionsFromTheMenu) {
    read_pbso4(3);
    lkrn_test_support::forget_plot_layout();
    typed.push_back({true, {}, 0, {0, 1, 0}});
    send(113);
    EXPECT_EQ(titles.back(), "Select files to plot -");
    EXPECT_FALSE(cp::trace_pattern(1));
    EXPECT_TRUE(cp::trace_pattern(2));
    EXPECT_EQ(cp::nb_data_files, 1);
    EXPECT_EQ(cp::selected_pattern, 2);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out(2));

    typed.push_back({true, {}, 0, {0, 1, 0, 0, 1, 0, 0}});
    send(114);
    EXPECT_EQ(titles.back(), "- Select sections to plot - ");
    EXPECT_EQ(cp::title_text, "Sections no: 2,5");
    EXPECT_EQ(cp::detector_mode, 2);
}

TEST_F(Data_Dialogs, XSpacesAndWavelengths) {
    read_pbso4(1);
    cp::x_space = 2;
    typed.push_back({true});
    lkrn_test_support::forget_plot_layout();
    const int n = cp::nombre_de_points(1);
    const float q_first = cp::X(1, 1), q_last = cp::X(n, 1);
    send(507);
    EXPECT_EQ(titles.back(), "X space transformation");
    // From Q to d: d = 2 pi / Q, the legend to match.
    const auto [d_low, d_high] = std::minmax(cp::X(1, 1), cp::X(n, 1));
    EXPECT_NEAR(d_low, 2.0 * std::numbers::pi / q_last, 1e-4);
    EXPECT_NEAR(d_high, 2.0 * std::numbers::pi / q_first, 1e-4);
    EXPECT_EQ(cp::x_legend_text, cp::legend_d);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out(1));

    // X of unknown kind: the kind is asked.
    cp::x_space = 1;
    cp::data_2theta = cp::data_tof = cp::data_energy = false;
    typed.push_back({true, {}, 2});
    lkrn_test_support::forget_plot_layout();
    send(502);
    EXPECT_EQ(titles.back(), "Select the X data space:");
    EXPECT_TRUE(cp::data_tof);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out(1));
    // Once the kind is known the command converts back without asking: from d, times the
    // pattern's DIFC.
    cp::x_space = 3;
    cp::p1(1) = 5000.0f;
    const float d_first = cp::X(1, 1);
    const std::size_t asked_titles = titles.size();
    send(502);
    EXPECT_EQ(titles.size(), asked_titles);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 5000.0f * d_first);
    EXPECT_EQ(cp::x_legend_text, cp::legend_tof);

    // The wavelength change asks the pattern's wavelength, then the new one.
    cp::data_tof = false;
    cp::data_2theta = true;
    cp::selected_pattern = 1;
    cp::longueur_d_onde(1) = 0.0f;
    titles.clear();
    typed.push_back({true, {"1.5406"}});
    typed.push_back({true, {"0.7093"}});
    answer(1);
    send(512);
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], " Enter wavelength (\xC5): ");
    EXPECT_EQ(titles[1], " Enter new wavelength (\xC5): ");
}

TEST_F(Data_Dialogs, EnterWavelengthForAllEachOrOne) {
    read_pbso4(3);
    cp::nb_data_files = 3;
    // One for all.
    typed.push_back({true, {}, 1});
    typed.push_back({true, {"1.2"}});
    send(501);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Select wavelength");
    EXPECT_EQ(titles[1], " Enter wavelength (\xC5): ");
    for (int k = 1; k <= 3; ++k)
        EXPECT_FLOAT_EQ(cp::longueur_d_onde(k), 1.2f) << k;
    // One each: a refused answer goes on with the next pattern.
    typed.push_back({true, {}, 2});
    typed.push_back({true, {"0.05"}});
    typed.push_back({true, {"2.0"}});
    typed.push_back({false});
    send(501);
    EXPECT_EQ(titles.size(), 6u);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.2f);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(2), 2.0f);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(3), 1.2f);
    // The one chosen.
    typed.push_back({true, {}, 3});
    typed.push_back({true, {"3"}});
    typed.push_back({true, {"0.9"}});
    send(501);
    EXPECT_EQ(titles.size(), 9u);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(3), 0.9f);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(2), 2.0f);
}

TEST_F(Data_Dialogs, LinearFitPoints) {
    read_pbso4(1);
    cp::nombre_de_points(1) = 45;
    cp::selected_pattern = 1;
    typed.push_back({true, {}, 0, {}, 7}); // NO: the point list
    std::vector<int> ticks(45, 1);
    ticks[0] = 0;
    typed.push_back({true, {}, 0, ticks});
    send(626);
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Fit all points ?");
    EXPECT_EQ(titles[1], "Select points for the linear fit");
    EXPECT_EQ(cp::fit_point(1), 0);
    EXPECT_EQ(cp::fit_point(2), 1);
}

} // namespace
