// Command files run on a scratch folder holding copies of the PbSO4 X-ray pattern, through the
// program's own readers, operations and writers.
#include "plotter-older/app/command_file.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;

class Command_File : public lkrn_test_support::Kit_Test {
protected:
    fs::path root, here;
    int saved_points = 0, saved_patterns = 0;

    void SetUp() override {
        Kit_Test::SetUp();
        root = fs::path(scratch("cmdfile"));
        fs::remove_all(root);
        fs::create_directories(root);
        here = fs::current_path();
        const fs::path pattern =
            fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye";
        for (const char *copy : {"a.xye", "b.xye", "PbSO4.xye"})
            fs::copy_file(pattern, root / copy);
        std::ofstream(root / "one.xy") << "32.5 100 10\n";
        fs::current_path(root);
        // Room for the 6000 points whatever dimensions an earlier test left.
        saved_points = cp::Max_Points;
        saved_patterns = cp::Max_Patterns;
        cp::Max_Points = 10000;
        cp::Max_Patterns = 15;
        cp::allocate_arrays();
        curvista_defaults::init_param();
        cp::allocate_tmp_arrays();
        // The sigma columns the settings reader makes at start-up.
        cp::sigma_arrays = false; // one column, whatever an earlier read left
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        app::install_kit_seam();
        lkrn_test_support::fresh_plot_state();
    }
    void TearDown() override {
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        curvista_defaults::init_param();
        cp::command_line_mode = false;
        cp::deallocate_arrays();
        cp::Max_Points = saved_points;
        cp::Max_Patterns = saved_patterns;
        fs::current_path(here);
        fs::remove_all(root);
        Kit_Test::TearDown();
    }
    void run(const std::string &lines) {
        std::ofstream(root / "job.cmd") << lines;
        cp::command_line_mode = true;
        app::run_command_file("job.cmd");
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto &r : asked())
            out.push_back(r.text);
        return out;
    }
    // The files of the patterns held, in pattern order.
    static std::vector<std::string> reads() {
        std::vector<std::string> out;
        for (int k = 1; k <= cp::NPAT; ++k)
            out.push_back(cp::data_file(k).full_name);
        return out;
    }
    // The data lines of a written file (not its "!" header).
    static std::vector<std::string> data_lines(const fs::path &p) {
        std::ifstream in(p);
        std::vector<std::string> r;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '!')
                r.push_back(l);
        return r;
    }
    static void close_window_later() {
        later([] {
            if (rw::window_exists(app::main_window))
                rw::destroy_window(app::main_window);
        });
    }
};

TEST_F(Command_File, FileThenPlotShowsThePattern) {
    bool shown = false;
    later([&shown] {
        shown = rw::window_exists(app::main_window) && lkrn_test_support::plot_laid_out(1);
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
    });
    lkrn_test_support::forget_plot_layout();
    run("FILE a.xye 1\nPLOT\n");
    EXPECT_EQ(reads(), (std::vector<std::string>{"a.xye"}));
    EXPECT_TRUE(shown);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 6000);
    EXPECT_FLOAT_EQ(cp::x_limit_min, 10.0f);
    EXPECT_FLOAT_EQ(cp::x_limit_max, 159.975f);
    EXPECT_NEAR(cp::x_step, 0.025f, 1e-6);
    EXPECT_EQ(cp::selected_pattern, 1);
    EXPECT_EQ(cp::data_file_short_name, "a.xye");
    EXPECT_FALSE(rw::window_exists(app::main_window));
}

TEST_F(Command_File, FileArgumentsInEitherOrderAndNamesAsTyped) {
    for (const char *line : {"FILE a.xye 1", "FILE 1 a.xye", "FILE a.xye,1", "file a.xye 1"}) {
        curvista_defaults::init_param();
        run(std::string(line) + "\n");
        EXPECT_EQ(reads(), (std::vector<std::string>{"a.xye"})) << line;
        EXPECT_EQ(cp::nombre_de_points(1), 6000) << line;
    }
    curvista_defaults::init_param();
    run("FILE PbSO4.xye 1\n");
    EXPECT_EQ(reads(), (std::vector<std::string>{"PbSO4.xye"}));

    curvista_defaults::init_param();
    answer(1);
    run("FILE a.xye\nFILE b.xye 1\n");
    EXPECT_TRUE(reads().empty());
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{" ! Error reading 'FILE' arguments in job.cmd !"}));
}

// Rule: a file name is read whole, its folders with it, relative or from the root, in either
// order of the arguments and quoted or not; a "/" does not end it.
TEST_F(Command_File, FileAndSubstractNamesWithTheirFolders) {
    fs::create_directories(root / "sub" / "run 2");
    for (const char *copy : {"sub/a.xye", "sub/run 2/b.xye"})
        fs::copy_file(root / "a.xye", root / copy);
    const std::string whole = (root / "sub" / "a.xye").string();
    struct Case {
        std::string line, read;
    };
    const Case cases[] = {
        {"FILE sub/a.xye 1", "sub/a.xye"},
        {"FILE 1 sub/a.xye", "sub/a.xye"},
        {"FILE sub/a.xye,1", "sub/a.xye"},
        {"FILE " + whole + " 1", whole},
        {"FILE 1 " + whole, whole},
        {"FILE './sub/a.xye' 1", "./sub/a.xye"},
        {"FILE \"sub/run 2/b.xye\" 1", "sub/run 2/b.xye"},
    };
    for (const Case &c : cases) {
        curvista_defaults::init_param();
        const std::size_t from = asked().size();
        run(c.line + "\n");
        EXPECT_EQ(reads(), (std::vector<std::string>{c.read})) << c.line;
        EXPECT_EQ(cp::NPAT >= 1 ? cp::nombre_de_points(1) : 0, 6000) << c.line;
        EXPECT_EQ(asked().size(), from) << c.line;
    }
    curvista_defaults::init_param();
    run("SUBSTRACT sub/a.xye " + whole + " 1 0.5\n");
    const auto diff = data_lines(root / "a-a.xy");
    ASSERT_EQ(diff.size(), 6000u);
    float x = 0, y = 1;
    ASSERT_EQ(std::sscanf(diff[2999].c_str(), "%f %f", &x, &y), 2) << diff[2999];
    EXPECT_EQ(y, 0.0f);
}

// Two copies of one pattern: half their difference is zero at each of its points.
TEST_F(Command_File, SubstractReadsBothSavesTheDifferenceAndClearsThePlot) {
    run("SUBSTRACT a.xye b.xye 1 0.5\n");
    const auto diff = data_lines(root / "a-b.xy");
    ASSERT_EQ(diff.size(), 6000u);
    for (std::size_t i : {std::size_t{0}, std::size_t{2999}, std::size_t{5999}}) {
        float x = 0, y = 1;
        ASSERT_EQ(std::sscanf(diff[i].c_str(), "%f %f", &x, &y), 2) << diff[i];
        EXPECT_FLOAT_EQ(x, 10.0f + 0.025f * static_cast<float>(i));
        EXPECT_EQ(y, 0.0f) << diff[i];
    }
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_FLOAT_EQ(cp::x_limit_max, 159.975f);

    struct Case {
        const char *line, *message;
    };
    const Case refused[] = {
        {"SUBSTRACT a.xye b.xye",
         " ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !"},
        {"SUBSTRACT a.xye b.xye 14", "! Wrong format (#14) for SUBSTRACT routine !"},
        {"SUBSTRACT a.xye b.xye 20", "! Erroneous Curvista format number !"},
        {"SUBSTRACT c.xye b.xye 1", " ==> c.xye does not exist in the current directory"},
        {"FILE c.xye 1", " ==> c.xye does not exist in the current directory"},
    };
    for (const Case &c : refused) {
        const std::size_t from = asked().size();
        answer(1);
        curvista_defaults::init_param();
        run(std::string(c.line) + "\nFILE a.xye 1\n");
        ASSERT_EQ(asked().size(), from + 1) << c.line;
        EXPECT_EQ(asked().back().text, c.message);
        EXPECT_TRUE(reads().empty()) << c.line;
    }
}

// Rule: each pattern keeps its own sigmas whatever is held beside it, whichever reader filled
// it. The PbSO4 X-ray pattern minus the neutron one (steps 0.025 and 0.05 degrees from 10),
// each written in a format of counts: the difference carries sqrt(counts_x + counts_n) at every
// point the two share.
TEST_F(Command_File, SubstractCarriesTheSigmasOfBothPatterns) {
    struct Pattern {
        float start, step;
        std::vector<float> x, counts;
    };
    const auto counts_of = [](const char *name) {
        std::ifstream in(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / name);
        Pattern p{10.0f, 0, {}, {}};
        float x = 0, y = 0, s = 0, first = 0;
        for (std::string l; std::getline(in, l);)
            if (l[0] != '#' && std::sscanf(l.c_str(), "%f %f %f", &x, &y, &s) == 3) {
                if (p.counts.empty())
                    first = x;
                else if (p.counts.size() == 1)
                    p.step = x - first;
                p.x.push_back(x);
                p.counts.push_back(y);
            }
        return p;
    };
    const Pattern xray = counts_of("PBSO4_XRA.xye"), neutron = counts_of("PBSO4_CWN.xye");
    ASSERT_EQ(xray.counts.size(), 6000u);
    ASSERT_EQ(neutron.counts.size(), 2918u);
    const auto uxd = [](const Pattern &p) {
        std::ostringstream o;
        o << "_WL1=1.54\n; (Data for Range)\n_DRIVE='COUPLED'\n_STEPTIME=1.0\n_STEPSIZE=" << p.step
          << "\n_START=10\n_COUNTS\n";
        for (float c : p.counts)
            o << ' ' << c << '\n';
        return o.str();
    };
    const auto csv = [](const Pattern &p) {
        std::ostringstream o;
        o << "Title 1,PbSO4\nK-Alpha1 wavelength,1.5406\nScan step size," << p.step
          << "\nNo. of points," << p.counts.size() << "\n[Scan points]\nAngle,Intensity\n";
        for (std::size_t i = 0; i < p.counts.size(); ++i)
            o << p.x[i] << ',' << p.counts[i] << '\n';
        return o.str();
    };
    struct Case {
        int format;
        const char *ext;
        std::function<std::string(const Pattern &)> text;
    };
    const Case cases[] = {{9, ".uxd", uxd}, {13, ".csv", csv}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext);
        std::ofstream(root / (std::string("x") + c.ext)) << c.text(xray);
        std::ofstream(root / (std::string("n") + c.ext)) << c.text(neutron);
        curvista_defaults::init_param();
        run("SUBSTRACT x" + std::string(c.ext) + " n" + c.ext + " " + std::to_string(c.format) +
            "\n");
        const auto diff = data_lines(root / "x-n.xy");
        ASSERT_EQ(diff.size(), neutron.counts.size());
        for (std::size_t j = 0; j < diff.size(); ++j) {
            float x = 0, y = 0, s = 0;
            ASSERT_EQ(std::sscanf(diff[j].c_str(), "%f %f %f", &x, &y, &s), 3) << diff[j];
            const float a = xray.counts[2 * j], b = neutron.counts[j];
            EXPECT_NEAR(x, 10.0f + 0.05f * static_cast<float>(j), 1e-3f);
            EXPECT_EQ(y, a - b) << x;
            EXPECT_NEAR(s, std::sqrt(a + b), 1e-4f * std::sqrt(a + b)) << x;
        }
        fs::remove(root / "x-n.xy");
    }
}

// Rule: a read that fails part-way leaves the patterns held as they were, their sigmas
// included: the X-ray pattern saved after a neutron file that breaks at its sixth line keeps
// the sigmas of its own file.
TEST_F(Command_File, AFailedReadLeavesTheHeldSigmas) {
    std::vector<float> want;
    {
        std::ifstream in(root / "a.xye");
        float x = 0, y = 0, s = 0;
        for (std::string l; std::getline(in, l);)
            if (l[0] != '#' && std::sscanf(l.c_str(), "%f %f %f", &x, &y, &s) == 3)
                want.push_back(s);
    }
    const char *cases[] = {("10.00 220 14.8324\n10.05 214 14.6287\n10.10 219 14.7986\n"
                            "10.15 224 14.9666\n10.20 198 14.0712\n10.25 abc 12\n"),
                           "10.00 220\n10.05 214\n10.10 219\n10.15 224\n10.20 198\n10.25 abc\n",
                           // A multi-column file writes from pattern 1 on: its first lines
                           // stood in the pattern held, which was saved so.
                           "10.00 220 14 3\n10.05 214 14 3\n10.10 abc 14 3\n"};
    for (const char *bad : cases) {
        SCOPED_TRACE(bad);
        std::ofstream(root / "bad.xye") << bad;
        answer(1);
        curvista_defaults::init_param();
        run("FILE a.xye 1\nFILE bad.xye 1\nSAVE_AS_XY\n");
        ASSERT_EQ(cp::NPAT, 1);
        // The command file names the saved file after the last file it was given.
        const auto saved = data_lines(root / "bad_xye.XY");
        ASSERT_EQ(saved.size(), want.size());
        for (std::size_t i = 0; i < 8; ++i) {
            float x = 0, y = 0, s = 0;
            ASSERT_EQ(std::sscanf(saved[i].c_str(), "%f %f %f", &x, &y, &s), 3) << saved[i];
            EXPECT_NEAR(s, want[i], 1e-4f) << x;
        }
        fs::remove(root / "bad_xye.XY");
    }
}

TEST_F(Command_File, PatternChangesReadTheirValues) {
    // With nothing loaded they have no pattern to change.
    run("WAVE 1.2\nMULTIPLY_Y 2\nOFFSET_X 1\n");
    EXPECT_EQ(cp::NPAT, 0);
    // The shifts stack the patterns: pattern k moves by k-1 times the value. Values of at
    // most 1.0E-6 and a factor that is no number change nothing; the factors apply to the last
    // pattern; a shift without its value takes the one the line before gave.
    run("FILE a.xye 1\nFILE b.xye 1\nSHIFT_X 0\nSHIFT_X 1.0E-7\nMULTIPLY_Y ABC\nMULTIPLY_X 2\n");
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 179.0f);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(cp::X(1, 2), 20.0f);
    EXPECT_FLOAT_EQ(cp::X(6000, 2), 319.95f);
    run("SHIFT_X 3\nSHIFT_Y\nSHIFT_Y -4\nWAVE 0.0005\n");
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(cp::X(1, 2), 23.0f);
    EXPECT_FLOAT_EQ(cp::X(6000, 2), 322.95f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 179.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 179.0f + 3 - 4);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(2), 1.5406f);
    run("WAVE 1.54056\n");
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(2), 1.54056f);
    run("WAVE ABC\n");
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(2), 1.5406f);
}

// The fits of a command file are Fit_Single_Peak's. The conversions take the spaces their
// keywords name, whatever the patterns are in: S to sin(theta)/lambda halves the Q values.
TEST_F(Command_File, ConversionsAndPlotLimits) {
    run("FILE a.xye 1\nTRANSF_2THETA_TO_Q\nTRANSF_S_STL\n");
    const double lambda = cp::longueur_d_onde(1);
    EXPECT_NEAR(cp::X(1, 1), 2 * std::numbers::pi * std::sin(5.0 * std::numbers::pi / 180) / lambda,
                1e-5);

    // The plot between two X (in either order) takes the Y range of the points strictly
    // between them, as the test reads them from the file.
    float y_low = 1e9f, y_high = -1e9f;
    std::ifstream in(root / "b.xye");
    for (std::string l; std::getline(in, l);) {
        float x = 0, y = 0;
        if (std::sscanf(l.c_str(), "%f %f", &x, &y) == 2 && x > 20.0f && x < 40.0f) {
            y_low = std::min(y_low, y);
            y_high = std::max(y_high, y);
        }
    }
    float shown_low = 0, shown_high = 0;
    later([&] {
        shown_low = cp::y_min_user;
        shown_high = cp::y_max_user;
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
    });
    curvista_defaults::init_param();
    run("FILE b.xye 1\nPLOT 40 20\n");
    EXPECT_FLOAT_EQ(cp::x_min_user, 20.0f);
    EXPECT_FLOAT_EQ(cp::x_max_user, 40.0f);
    EXPECT_TRUE(cp::fixed_limits);
    EXPECT_FLOAT_EQ(shown_low, y_low);
    EXPECT_FLOAT_EQ(shown_high, y_high);
}

TEST_F(Command_File, WhatEndsARun) {
    // Eleven words stop the run whatever the first word is.
    answer(1);
    run("! a b c d e f g h i j k\nFILE a.xye 1\n");
    EXPECT_TRUE(reads().empty());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], " Too much arguments in the command! !!");
    // An empty line ends it; a comment of ten words does not.
    run("! one two three four five six seven eight nine ten\nFILE a.xye 1\n\nFILE b.xye 1\n");
    EXPECT_EQ(reads(), (std::vector<std::string>{"a.xye"}));
    answer(1);
    app::run_command_file("none.cmd");
    EXPECT_EQ(boxes().back(), "! none.cmd command file does not exist !");
    // A one-point pattern has no step; PLOT with nothing loaded opens no window.
    cp::NPAT = 0;
    run("FILE one.xy 1\n");
    EXPECT_EQ(cp::x_step, 0.0f);
    cp::NPAT = 0;
    run("PLOT\n");
    EXPECT_FALSE(cp::command_line_mode);
}

TEST_F(Command_File, TheProgramRunsACommandFileAndEndsWithoutAWindow) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    std::ofstream(root / "job.cmd") << "FILE a.xye 1\nMULTIPLY_Y 2\n";
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    EXPECT_EQ(reads(), (std::vector<std::string>{"a.xye"}));
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 358.0f);
    EXPECT_FALSE(rw::window_exists(app::main_window));
    cp::command_file_mode = false;
}

// Rule: a command file runs with nobody at the desk. Every message it would box is written on
// standard output and the run goes on, with a display or none (the program then draws off any
// screen); a full disk ends the run with status 1, as the suite's writers do.
TEST_F(Command_File, TheProgramWritesItsMessagesAndGoesOnWithNobodyAtTheDesk) {
    fs::create_directories(root / "plotter");
    std::ofstream(root / "job.cmd")
        << "FILE a.xye 1\nSAVE_AS_XY\nFILE b.xye 1\nSAVE_AS_XY\nFILE none.xye 1\nFILE a.xye 1\n";
    const struct {
        bool display, full_disk;
    } cases[] = {{true, true}, {false, true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.display ? "display" : "no display") +
                     (c.full_disk ? ", full disk" : ""));
        for (const char *f : {"a_xye.XY", "b_xye.XY"})
            fs::remove(root / f);
        std::vector<std::string> env = {"CURVISTA=" + (root / "plotter").string(),
                                        "KESTRAND=" + (root / "plotter").string()};
        if (!c.display)
            for (const char *v : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
                env.push_back(v);
        if (c.full_disk)
            env.push_back("LATKERN_WRITE_FAULT=28");
        const auto run = lkrn_test::run_process(CURVISTA_PATH, {"job.cmd"}, root, "", env);
        EXPECT_EQ(run.status, c.full_disk ? 1 : 0) << run.out;
        const std::string missing = "Curvista WARNING:  ==> none.xye does not exist in the current "
                                    "directory";
        EXPECT_NE(run.out.find(missing), std::string::npos) << run.out;
        for (const char *f : {"a_xye.XY", "b_xye.XY"}) {
            const std::string failed = std::string("! Problem writing the ") + f + " file !";
            EXPECT_EQ(run.out.find(failed) != std::string::npos, c.full_disk) << run.out;
            EXPECT_EQ(fs::exists(root / f), !c.full_disk) << f;
        }
    }
}

// A command that would ask for a value in a dialog (a conversion of a pattern whose
// wavelength is not known: the settings give none) writes the question and goes on without
// it: no run waits.
TEST_F(Command_File, TheProgramWritesItsQuestionsAndGoesOn) {
    fs::create_directories(root / "plotter");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "curvista" / "lab6_20_80.xye", root / "lab6.xye");
    for (const char *folder : {".", "plotter"})
        std::ofstream(root / folder / "curvista.set") << "[MY WAVELENGTHS (A)]\n0\n";
    // A reset between the commands leaves the run a command file's.
    for (const std::string first : {"", "RESET\n"}) {
        SCOPED_TRACE(first);
        fs::remove(root / "lab6_xye.XY");
        std::ofstream(root / "ask.cmd") << first + "FILE lab6.xye 1\nTRANSF_2THETA_S\nSAVE_AS_XY\n";
        const auto run = lkrn_test::run_process(
            CURVISTA_PATH, {"ask.cmd"}, root, "",
            {"CURVISTA=" + (root / "plotter").string(), "KESTRAND=" + (root / "plotter").string(),
             "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
        EXPECT_EQ(run.status, 0) << run.out;
        const std::size_t asked = run.out.find(" Enter wavelength (");
        ASSERT_NE(asked, std::string::npos) << run.out;
        EXPECT_NE(run.out.find("1- lab6.xye", asked), std::string::npos) << run.out;
        EXPECT_TRUE(fs::exists(root / "lab6_xye.XY"));
    }
}

} // namespace

namespace {

// SAVE_AS_XY writes every point it was given as a number that a free-format reader takes
// back: a time of flight past 100000 microseconds (POWGEN, up to 103794) and an angle alike.
// Held against the columns of the data files themselves.
TEST_F(Command_File, SavedXyPointsAreTheFilesOwnAtEveryWidth) {
    fs::create_directories(root / "plotter");
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "diffraction_patterns";
    fs::copy_file(data / "PG3_22048.gsa", root / "PG3_22048.gsa");
    struct Case {
        const char *file, *format, *xy;
        std::size_t points;
    };
    const Case cases[] = {{"PG3_22048.gsa", "11", "PG3_22048_gsa.XY", 6825},
                          {"a.xye", "1", "a_xye.XY", 6000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(root / "xy.cmd") << "FILE " << c.file << " " << c.format << "\nSAVE_AS_XY\n";
        const auto run = lkrn_test::run_process(
            CURVISTA_PATH, {"xy.cmd"}, root, "",
            {"CURVISTA=" + (root / "plotter").string(), "KESTRAND=" + (root / "plotter").string(),
             "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
        ASSERT_EQ(run.status, 0) << run.out;
        // The data file's own points: after the BANK line of the GSAS file, after the comment
        // line of the .xye.
        std::vector<std::array<double, 3>> want;
        {
            std::ifstream in(root / c.file);
            bool body = std::string(c.format) != "11";
            for (std::string l; std::getline(in, l);) {
                if (l.rfind("BANK", 0) == 0) {
                    body = true;
                    continue;
                }
                std::istringstream w(l);
                std::array<double, 3> v{};
                if (body && l[0] != '#' && (w >> v[0] >> v[1] >> v[2]))
                    want.push_back(v);
            }
        }
        ASSERT_EQ(want.size(), c.points);
        std::vector<std::array<double, 3>> got;
        std::ifstream in(root / c.xy);
        for (std::string l; std::getline(in, l);) {
            if (l.empty() || l[0] == '!')
                continue;
            ASSERT_EQ(l.find('*'), std::string::npos) << l;
            std::istringstream w(l);
            std::array<double, 3> v{};
            ASSERT_TRUE(w >> v[0] >> v[1] >> v[2]) << l;
            std::string more;
            ASSERT_FALSE(w >> more) << l;
            got.push_back(v);
        }
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_NEAR(got[i][0], want[i][0], 5e-5 + 1e-7 * want[i][0]) << i;
            // The GSAS reader takes an empty bin (one, at 102863 microseconds) as one count.
            if (want[i][1] != 0.0) {
                ASSERT_NEAR(got[i][1], want[i][1], 5e-6 + 1e-6 * std::fabs(want[i][1])) << i;
            }
            ASSERT_NEAR(got[i][2], want[i][2], 5e-6 + 1e-6 * want[i][2]) << i;
        }
    }
}

// The program's own reader, which start-up installs in place of none.
TEST_F(Command_File, TheProgramReadsThePatternWithItsOwnReader) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    std::ofstream(root / "job.cmd") << "FILE a.xye 1\n";
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 6000);
    EXPECT_FLOAT_EQ(cp::X(6000, 1), 159.975f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 179.0f);
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 13.3791f);
    EXPECT_EQ(cp::data_file(1).legend, "a.xye");
    cp::command_file_mode = false;
}

} // namespace

namespace {

// Start-up also installs the pattern operations the command files call.
TEST_F(Command_File, TheProgramShiftsAndConvertsWithItsOwnOperations) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    std::ofstream(root / "job.cmd")
        << "FILE a.xye 1\nFILE b.xye 1\nSHIFT_Y 100\nOFFSET_X 0.5\nTRANSF_2THETA_TO_D\n";
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    ASSERT_EQ(cp::NPAT, 2);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 179.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 279.0f);
    const double lambda = cp::longueur_d_onde(1);
    EXPECT_NEAR(cp::X(1, 1), lambda / (2 * std::sin(5.0 * std::numbers::pi / 180)), 1e-5);
    EXPECT_NEAR(cp::X(1, 2), lambda / (2 * std::sin(5.25 * std::numbers::pi / 180)), 1e-5);
    EXPECT_EQ(cp::x_legend_text, cp::legend_d);
    cp::command_file_mode = false;
}

} // namespace

namespace {

// Vendor scans from a command file, through the program's own readers; nothing is asked.
TEST_F(Command_File, TheProgramReadsVendorScans) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    for (const char *name : {"empyrean.xrdml", "BT86_.UXD"})
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / name, root / name);
    std::ofstream(root / "job.cmd") << "FILE empyrean.xrdml 13\nFILE BT86_.UXD 9\n";
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    ASSERT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::nombre_de_points(1), 196);
    EXPECT_EQ(cp::nombre_de_points(2), 2374);
    EXPECT_EQ(cp::KS_format(1), 13);
    EXPECT_EQ(cp::KS_format(2), 9);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 8.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 187.0f);
    EXPECT_EQ(cp::data_file(2).legend, "BT86_.UXD");
    cp::command_file_mode = false;
}

} // namespace

namespace {

// The XY file saved from an XRDML scan of the K-alpha doublet (its wavelength "intended"
// K-Alpha 1, the one angles convert with): its header gives the file's K-alpha2 and ratio.
TEST_F(Command_File, TheXyHeaderOfAnXrdmlScanGivesItsDoublet) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "empyrean.xrdml",
                  root / "empyrean.xrdml");
    std::ofstream(root / "job.cmd") << "FILE empyrean.xrdml 13\nSAVE_AS_XY\n";
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    cp::command_file_mode = false;
    std::vector<std::string> waves;
    for (const auto &entry : fs::directory_iterator(root)) {
        if (entry.path().extension() != ".XY")
            continue;
        std::ifstream in(entry.path());
        for (std::string l; std::getline(in, l);)
            if (l.rfind("! WAVE (A): ", 0) == 0)
                waves.push_back(l);
    }
    ASSERT_EQ(waves.size(), 1u);
    float l1 = 0, l2 = 0, ratio = 0;
    ASSERT_EQ(std::sscanf(waves[0].c_str() + 12, "%f %f %f", &l1, &l2, &ratio), 3) << waves[0];
    // <kAlpha1> 1.5405980, <kAlpha2> 1.5444260, <ratioKAlpha2KAlpha1> 0.5000, to five decimals.
    EXPECT_FLOAT_EQ(l1, 1.54060f);
    EXPECT_FLOAT_EQ(l2, 1.54443f);
    EXPECT_FLOAT_EQ(ratio, 0.5f);
}

} // namespace

namespace {

// An FXYE bank holds one point a line: points past the count its BANK line declares (11-BM's
// files hold one line more than their NCHAN) are not read, and a box says so, naming the line
// of the first, as kstr's listing does. Comments and lines of blanks after the bank are no
// points. The points read are those of the plain file.
TEST_F(Command_File, AnFxyeBankLongerThanItsCountIsReadToItWithAWarning) {
    const fs::path data(LATKERN_TEST_DATA);
    const auto text_of = [](const fs::path &f) {
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string nac = text_of(data / "data_files" / "11BM_NAC_head.fxye"),
                      pg3 = text_of(data / "diffraction_patterns" / "PG3_22048.gsa");
    const std::string nac_past = "          150.1        215.442       15.12\n",
                      pg3_past = "      103858.573215604         641.030144135"
                                 "         212.342180103            \n";
    const struct {
        const char *what;
        std::string text;
        int bank, points;
        long bank_line, line; // of the BANK line, of the first point not read (0: none)
    } cases[] = {
        {"11-BM, a point past the count", nac + nac_past, 1, 1000, 17, 1018},
        {"11-BM, a comment and a blank line before it", nac + "# end\n\n" + nac_past, 1, 1000, 17,
         1020},
        {"11-BM, only a comment and blank lines after the bank", nac + "# end\n\n  \n", 1, 1000, 17,
         0},
        {"POWGEN, two points past the count", pg3 + pg3_past + pg3_past, 2, 6825, 14, 6840},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(root / "plain.gsa", std::ios::binary) << (c.bank == 1 ? nac : pg3);
        std::ofstream(root / "long.gsa", std::ios::binary) << c.text;
        curvista_defaults::init_param();
        run("FILE plain.gsa 11\n");
        ASSERT_EQ(cp::NPAT, 1);
        std::vector<std::array<float, 3>> plain;
        for (int i = 1; i <= cp::nombre_de_points(1); ++i)
            plain.push_back({cp::X(i, 1), cp::Y(i, 1), cp::sigY(i, 1)});
        const std::size_t before = boxes().size();
        curvista_defaults::init_param();
        if (c.line != 0)
            answer(1);
        run("FILE long.gsa 11\n");
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(cp::nombre_de_points(1), c.points);
        ASSERT_EQ(plain.size(), static_cast<std::size_t>(c.points));
        for (int i = 1; i <= c.points; ++i) {
            const auto &q = plain[static_cast<std::size_t>(i - 1)];
            ASSERT_EQ(cp::X(i, 1), q[0]) << i;
            ASSERT_EQ(cp::Y(i, 1), q[1]) << i;
            ASSERT_EQ(cp::sigY(i, 1), q[2]) << i;
        }
        const std::vector<std::string> all = boxes(),
                                       shown(all.begin() + static_cast<long>(before), all.end());
        if (c.line == 0) {
            EXPECT_TRUE(shown.empty()) << shown.front();
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], " => Warning: BANK " + std::to_string(c.bank) + " (line " +
                                std::to_string(c.bank_line) + ") of long.gsa declares " +
                                std::to_string(c.points) +
                                " points, the file holds more: those from line " +
                                std::to_string(c.line) + " on are not read");
    }
}

// GSAS files as POWGEN and 11-BM write them (BANK lines after 13 and 16 lines of heading),
// from a command file through the program's own reader: nothing is asked (the harness fails
// on any dialog left unanswered), the kind of each file is its binning's.
TEST_F(Command_File, TheProgramReadsGsasFilesWithoutAsking) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    const fs::path data(LATKERN_TEST_DATA);
    fs::copy_file(data / "data_files" / "11BM_NAC_head.fxye", root / "nac.fxye");
    fs::copy_file(data / "diffraction_patterns" / "PG3_22048.gsa", root / "pg3.gsa");
    for (const char *job : {"FILE nac.fxye 11\n", "FILE pg3.gsa 11\n"}) {
        SCOPED_TRACE(job);
        curvista_defaults::init_param();
        std::ofstream(root / "job.cmd") << job;
        char program[] = "curvista", file[] = "JOB.CMD";
        char *argv[] = {program, file, nullptr};
        EXPECT_EQ(app::curvista_main(2, argv), 0);
        ASSERT_EQ(cp::NPAT, 1);
        if (job[5] == 'n') {
            EXPECT_EQ(cp::nombre_de_points(1), 1000);
            EXPECT_FLOAT_EQ(cp::X(2, 1), 0.501f); // degrees, from the file's centidegrees
            EXPECT_FLOAT_EQ(cp::Y(2, 1), 244.123f);
            EXPECT_FLOAT_EQ(cp::sigY(2, 1), 16.18f);
            EXPECT_FALSE(cp::data_tof);
        } else {
            EXPECT_EQ(cp::nombre_de_points(1), 6825);
            EXPECT_FLOAT_EQ(cp::X(1, 1), 6777.081541902f);
            EXPECT_FLOAT_EQ(cp::Y(1, 1), 117.138863759f);
            EXPECT_TRUE(cp::data_tof);
        }
        EXPECT_EQ(cp::data_file(1).legend, "BANK_1");
        cp::command_file_mode = false;
    }
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    for (const auto &r : asked())
        EXPECT_EQ(lkrn_gui_kit::describe(r).find("GSAS"), std::string::npos)
            << lkrn_gui_kit::describe(r);
}

} // namespace

namespace {

// The program's own writers from a command file: the pattern saved as .XY and INSTRM=0 into
// the working folder, and SUBSTRACT's difference as a-b.xy.
TEST_F(Command_File, TheProgramWritesThePatternFiles) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/PBSO4_XRA_b.xye", root / "b07.xye");
    std::ofstream(root / "job.cmd") << "SUBSTRACT a.xye b07.xye 1 0.5\n"
                                       "FILE a.xye 1\nSAVE_AS_XY\nSAVE_AS_INSTRM_0\n";
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    cp::command_file_mode = false;
    const auto data_lines = [](const fs::path &p) {
        std::ifstream in(p);
        std::vector<std::string> r;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '!')
                r.push_back(l);
        return r;
    };
    const auto xy = data_lines(root / "a_xye.XY");
    ASSERT_EQ(xy.size(), 6000u);
    float x = 0, y = 0, s = 0;
    ASSERT_EQ(std::sscanf(xy[0].c_str(), "%f %f %f", &x, &y, &s), 3);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, 179.0f);
    EXPECT_NEAR(s, 13.3791f, 1e-4);
    // 6000 points: a step of (X(n) - X(1))/5989 over the whole range, 5990 counts after the
    // grid line.
    const auto counts = data_lines(root / "a_INSTRM0.dat");
    ASSERT_EQ(counts.size(), 600u);
    float lo = 0, step = 0, hi = 0;
    ASSERT_EQ(std::sscanf(counts[0].c_str(), "%f %f %f", &lo, &step, &hi), 3);
    EXPECT_FLOAT_EQ(lo, 10.0f);
    EXPECT_NEAR(step, (159.975f - 10.0f) / 5989.0f, 1e-6);
    EXPECT_EQ(counts[599].size(), 80u);
    const auto diff = data_lines(root / "a-b07.xy");
    ASSERT_EQ(diff.size(), 6000u);
    std::ifstream refs(std::string(LATKERN_TEST_DATA) + "/curvista/operations_refs.txt");
    std::string map;
    int checked = 0;
    for (std::string line; std::getline(refs, line);) {
        std::istringstream st(line);
        int i = 0;
        double v = 0;
        if (st >> map >> i >> v && map == "substract") {
            ASSERT_EQ(std::sscanf(diff[static_cast<std::size_t>(i)].c_str(), "%f %f", &x, &y), 2);
            ASSERT_NEAR(y, v, 1e-3) << i;
            ++checked;
        }
    }
    EXPECT_GT(checked, 60);
}

} // namespace

namespace {

// SUBSTRACT writes at every paired point factor (y1 - y2) and factor sqrt(s1^2 + s2^2), the
// sigmas of the two points it pairs, as numpy finds them: X-ray, neutron grids offset by ten
// steps, time of flight, and unequal steps; the file reads back whole.
TEST_F(Command_File, SubstractedSigmasAddInQuadrature) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    // A copy of a pattern without its first `skip` points and every `drop`-th point, y and
    // sigma scaled.
    auto derived = [&](const fs::path &from, const std::string &to, int skip, int drop, float fy,
                       float fe) {
        std::ifstream in(from);
        std::ofstream out(root / to);
        out.precision(9);
        int i = 0;
        for (std::string l; std::getline(in, l);) {
            if (l.empty() || l[0] == '#')
                continue;
            ++i;
            if (i <= skip || (drop && i % drop == 0))
                continue;
            std::istringstream row(l);
            float x = 0, y = 0, e = 0;
            row >> x >> y >> e;
            out << x << ' ' << fy * y << ' ' << fe * e << '\n';
        }
    };
    const fs::path cwn = data / "diffraction_patterns/PBSO4_CWN.xye";
    const fs::path tof = data / "curvista/PG3_17541_LaB6_310.xye";
    fs::copy_file(data / "curvista/PBSO4_XRA_b.xye", root / "b07.xye");
    derived(cwn, "n1.xye", 0, 0, 1, 1);
    derived(cwn, "n2.xye", 10, 0, 0.8f, 0.9f);
    derived(tof, "t1.xye", 0, 0, 1, 1);
    derived(tof, "t2.xye", 0, 0, 0.5f, 0.7f);
    derived(cwn, "u1.xye", 0, 3, 1, 1);
    derived(cwn, "u2.xye", 0, 3, 0.6f, 0.5f);
    struct Case {
        const char *what, *first, *second, *factor, *written;
        std::size_t points;
    } const cases[] = {
        {"X-ray", "a.xye", "b07.xye", "0.5", "a-b07.xy", 6000},
        {"neutron, offset grids", "n1.xye", "n2.xye", "1", "n1-n2.xy", 2908},
        {"time of flight", "t1.xye", "t2.xye", "2", "t1-t2.xy", 210},
        {"unequal steps", "u1.xye", "u2.xye", "1", "u1-u2.xy", 1946},
    };
    for (const Case &c : cases) {
        curvista_defaults::init_param();
        run(std::string("SUBSTRACT ") + c.first + " " + c.second + " 1 " + c.factor + "\n");
        const auto ref = lkrn_test::run_fixture_script(
            "curvista_operations_check.py", {"difference", c.first, c.second, c.factor}, root);
        ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
        const auto written = data_lines(root / c.written);
        std::istringstream want(ref.out);
        std::size_t n = 0;
        double worst_y = 0, worst_s = 0;
        for (double x, y, e; want >> x >> y >> e; ++n) {
            ASSERT_LT(n, written.size()) << c.what;
            std::istringstream row(written[n]);
            double wx = 0, wy = 0, we = 0;
            ASSERT_TRUE(row >> wx >> wy >> we) << c.what << ": " << written[n];
            ASSERT_NEAR(wx, x, 6e-5 * std::max(1.0, std::fabs(x) * 1e-3)) << c.what;
            worst_y = std::max(worst_y, std::fabs(wy - y) / std::max(1.0, std::fabs(y)));
            worst_s = std::max(worst_s, std::fabs(we - e) / std::max(1.0, e));
        }
        EXPECT_EQ(n, c.points) << c.what;
        EXPECT_EQ(written.size(), n) << c.what;
        EXPECT_LT(worst_y, 2e-6) << c.what;
        EXPECT_LT(worst_s, 2e-6) << c.what;
    }
}

// A difference file is data for the rest of the suite: its sigmas are |factor| sqrt(s1^2 +
// s2^2) whatever the factor's sign, its header records the factor, the program reads it back
// with those sigmas, and kstr (INSTRM=10) reads every point with them, which its expected
// R-factor, 100 sqrt((N - P)/sum w y^2), shows against numpy. The second file is the first
// scaled down, so that a negative factor gives positive counts that kstr weighs.
TEST_F(Command_File, DifferenceFilesReadBackWithTheirSigmas) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    auto derived = [&](const fs::path &from, const std::string &to, int drop, float fy, float fe) {
        std::ifstream in(from);
        std::ofstream out(root / to);
        out.precision(9);
        int i = 0;
        for (std::string l; std::getline(in, l);) {
            if (l.empty() || l[0] == '#' || (drop && ++i % drop == 0))
                continue;
            std::istringstream row(l);
            float x = 0, y = 0, e = 0;
            row >> x >> y >> e;
            out << x << ' ' << fy * y << ' ' << fe * e << '\n';
        }
    };
    const fs::path cwn = data / "diffraction_patterns/PBSO4_CWN.xye";
    const fs::path tof = data / "curvista/PG3_17541_LaB6_310.xye";
    fs::copy_file(data / "curvista/PBSO4_XRA_b.xye", root / "b07.xye");
    derived(cwn, "n1.xye", 0, 1, 1);
    derived(cwn, "n2.xye", 0, 0.8f, 0.9f);
    derived(tof, "t1.xye", 0, 1, 1);
    derived(tof, "t2.xye", 0, 0.5f, 0.7f);
    derived(cwn, "u1.xye", 3, 1, 1);
    derived(cwn, "u2.xye", 3, 0.6f, 0.5f);
    struct Case {
        // The example whose control file kstr runs on the file in place of its data.
        const char *what, *first, *second, *factor, *written, *example;
    } const cases[] = {
        {"X-ray", "a.xye", "b07.xye", "1", "a-b07.xy", "pbso4x"},
        {"X-ray, the factor's sign turned", "b07.xye", "a.xye", "-1", "b07-a.xy", "pbso4x"},
        {"neutron", "n2.xye", "n1.xye", "-0.5", "n2-n1.xy", "pbso4n"},
        {"time of flight", "t2.xye", "t1.xye", "-2", "t2-t1.xy", nullptr},
        {"unequal steps", "u2.xye", "u1.xye", "-3", "u2-u1.xy", "pbso4n"},
    };
    for (const Case &c : cases) {
        curvista_defaults::init_param();
        run(std::string("SUBSTRACT ") + c.first + " " + c.second + " 1 " + c.factor + "\n");
        const auto ref = lkrn_test::run_fixture_script(
            "curvista_operations_check.py", {"difference", c.first, c.second, c.factor}, root);
        ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
        std::vector<std::array<double, 3>> want;
        std::istringstream rows(ref.out);
        for (double x, y, e; rows >> x >> y >> e;)
            want.push_back({x, y, e});
        ASSERT_GT(want.size(), 100u) << c.what;
        const std::string text = lkrn_test::read_file(root / c.written);
        char rem[80];
        std::snprintf(rem, sizeof rem, "! REM : data (and sigmas) have been multiplied by %10.4f",
                      std::stod(c.factor));
        EXPECT_NE(text.find(rem), std::string::npos) << c.what;

        // Read back by the program as an X, Y, sigma file.
        curvista_defaults::init_param();
        run(std::string("FILE ") + c.written + " 1\n");
        ASSERT_EQ(cp::NPAT, 1) << c.what;
        ASSERT_EQ(static_cast<std::size_t>(cp::nombre_de_points(1)), want.size()) << c.what;
        double worst = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            const double e = want[i][2];
            EXPECT_NEAR(cp::X(k, 1), want[i][0], 6e-5 * std::max(1.0, want[i][0] * 1e-3)) << c.what;
            worst = std::max(worst, std::fabs(cp::sigY(k, 1) - e) / std::max(1.0, e));
        }
        EXPECT_LT(worst, 2e-6) << c.what;
        if (!c.example)
            continue;

        // Read by kstr in place of the example's data, one cycle.
        const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / c.example;
        std::string t = lkrn_test::read_file(example / (std::string(c.example) + ".pcr"));
        const bool xray = c.example == std::string("pbso4x");
        auto swap = [&](const std::string &from, const std::string &to) {
            const std::size_t at = t.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            t.replace(at, from.size(), to);
        };
        swap(xray ? "\nPBSO4.XRA\n" : "\nPBSO4.CWN\n", std::string("\n") + c.written + "\n");
        swap("   1   0   0   0   1  12   0", "   1   0   0   0   1  10   0");
        swap(xray ? "\n 20  0.10" : "\n 30  0.10", "\n  1  0.10");
        lkrn_test::write_file(root / "diff.pcr", t);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"diff"}, root);
        ASSERT_EQ(r.status, 0) << c.what << r.out;
        const std::string out = lkrn_test::read_file(root / "diff.out");
        const std::size_t at = out.find("No. of points:");
        ASSERT_NE(at, std::string::npos) << c.what;
        EXPECT_EQ(std::stoul(out.substr(at + 14)), want.size()) << c.what;
        // kstr's weights: a point below 1.0E-5 counts 1.0E-5 with variance 1.
        double sw = 0;
        for (const auto &[x, y, e] : want)
            sw += y < 1e-5 ? 1e-10 : y * y / std::max(e * e, 1.0);
        const double rexp = 100 * std::sqrt((static_cast<double>(want.size()) - 31) / sw);
        const std::string sum = lkrn_test::read_file(root / "diff.sum");
        const std::size_t r_at = sum.find("Rexp:");
        ASSERT_NE(r_at, std::string::npos) << c.what;
        EXPECT_NEAR(std::stod(sum.substr(r_at + 5)), rexp, 0.006 + 2e-3 * rexp) << c.what;
    }
}

// MULTIPLY_Y scales the sigmas of the pattern by |factor| with its intensities, so that the
// file SAVE_AS_XY writes pairs each y with its own sigma: X-ray, neutron and TOF patterns, a
// negative factor, the second of two files, with one sigma column or one per pattern.
TEST_F(Command_File, MultipliedIntensitiesKeepTheirSigmas) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    fs::copy_file(data / "diffraction_patterns/PBSO4_CWN.xye", root / "n.xye");
    fs::copy_file(data / "curvista/PG3_17541_LaB6_310.xye", root / "t.xye");
    auto columns = [](const fs::path &p) {
        std::vector<std::array<double, 3>> rows;
        std::ifstream in(p);
        for (std::string l; std::getline(in, l);) {
            std::array<double, 3> v{};
            if (!l.empty() && l[0] != '#' && l[0] != '!' &&
                std::sscanf(l.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3)
                rows.push_back(v);
        }
        return rows;
    };
    struct Case {
        const char *what, *lines, *read, *written;
        double factor;
        bool arrays;
    } const cases[] = {
        {"X-ray", "FILE a.xye 1\nMULTIPLY_Y 2\n", "a.xye", "a_xye.XY", 2, false},
        {"neutron", "FILE n.xye 1\nMULTIPLY_Y 0.5\n", "n.xye", "n_xye.XY", 0.5, false},
        {"time of flight", "FILE t.xye 1\nMULTIPLY_Y 3\n", "t.xye", "t_xye.XY", 3, false},
        {"negative", "FILE a.xye 1\nMULTIPLY_Y -1\n", "a.xye", "a_xye.XY", -1, false},
        {"second of two", "FILE a.xye 1\nFILE n.xye 1\nMULTIPLY_Y 4\n", "n.xye", "n_xye.XY", 4,
         false},
        {"sigma arrays", "FILE a.xye 1\nFILE n.xye 1\nMULTIPLY_Y 4\n", "n.xye", "n_xye.XY", 4,
         true},
    };
    for (const Case &c : cases) {
        curvista_defaults::init_param();
        cp::sigma_arrays = c.arrays;
        cp::sigY.allocate(cp::Max_Points, c.arrays ? cp::Max_Patterns : 1, 0.0f);
        fs::remove(root / c.written);
        run(std::string(c.lines) + "SAVE_AS_XY\n");
        const auto in = columns(root / c.read), out = columns(root / c.written);
        ASSERT_EQ(out.size(), in.size()) << c.what;
        double worst = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const double y = c.factor * in[i][1], e = std::fabs(c.factor) * in[i][2];
            worst = std::max({worst, std::fabs(out[i][1] - y) / std::max(1.0, std::fabs(y)),
                              std::fabs(out[i][2] - e) / std::max(1.0, e)});
        }
        EXPECT_LT(worst, 1e-5) << c.what;
    }
}

// A multi-scan file normalised from a command file: the merged file beside it.
TEST_F(Command_File, TheProgramNormalisesMultiScanFiles) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    std::ofstream(root / "two.uxd") << "_STEPTIME=1\n_STEPSIZE=1\n_START=10\n_COUNTS\n 4 9\n;\n"
                                       "_STEPTIME=3\n_STEPSIZE=1\n_START=20\n_COUNTS\n 6 3\n";
    std::ofstream(root / "job.cmd") << "FILE two.uxd 56\nNORM_UXD\n";
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    cp::command_file_mode = false;
    std::ifstream in(root / "two_INSTRM10.dat");
    std::vector<std::array<float, 3>> points;
    for (std::string l; std::getline(in, l);) {
        std::array<float, 3> v{};
        if (!l.empty() && l[0] != '!' &&
            std::sscanf(l.c_str(), "%f %f %f", &v[0], &v[1], &v[2]) == 3)
            points.push_back(v);
    }
    // T = 2 s: the first scan doubled, the second times 2/3.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points[1][1], 18.0f);
    EXPECT_FLOAT_EQ(points[1][2], 6.0f);
    EXPECT_FLOAT_EQ(points[2][1], 4.0f);
    EXPECT_FLOAT_EQ(points[3][0], 21.0f);
}

} // namespace

namespace {

// The command files' bitmap export, which start-up installs: named after the data file.
TEST_F(Command_File, TheProgramExportsTheBitmapNamedAfterTheData) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    std::ofstream(root / "job.cmd") << "FILE a.xye 1\nBMP\n";
    close_window_later();
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    const QImage im(QString::fromStdString((root / "a.BMP").string()));
    ASSERT_FALSE(im.isNull());
    EXPECT_EQ(im.height(), static_cast<int>(std::lround(cp::screen_height)));
    EXPECT_EQ(im.width(), static_cast<int>(std::lround(cp::screen_width * cp::main_window_width /
                                                       cp::main_window_height)));
    cp::command_file_mode = false;
}

// The command files' PostScript export: the page named after the data file, in landscape,
// which Ghostscript renders without an error.
// Rule: the landscape page shows a profile's title whole, its cell, space group and
// temperature at the end of a long line included, as Ghostscript reads the page back.
TEST_F(Command_File, TheLandscapePageKeepsTheWholeTitle) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/output/prf_tabbed_3.prf");
    std::string first, rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    first = rest.substr(0, rest.find('\n'));
    rest = rest.substr(rest.find('\n'));
    const struct {
        const char *title;
        std::vector<const char *> shown;
    } cases[] = {
        {"", {"PbSO4", "SPGR:", "TEMP:", "295.50"}}, // the file's own first line
        {"PbSO4, CPD Rietveld round robin: Cu K-alpha X-ray data, starting model of Wyckoff    "
         "CELL:    8.48208   5.39974   6.96149   90.0000   90.0000   90.0000   SPGR: P n m a"
         "                TEMP:      0.00",
         {"Wyckoff", "SPGR:", "TEMP:", "0.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.front());
        std::ofstream(root / "t.prf") << (*c.title ? std::string(c.title) : first) << rest;
        std::ofstream(root / "job.cmd") << "FILE t.prf 101\nEPS\n";
        close_window_later();
        char program[] = "curvista", file[] = "JOB.CMD";
        char *argv[] = {program, file, nullptr};
        EXPECT_EQ(app::curvista_main(2, argv), 0);
        cp::command_file_mode = false;
        ASSERT_TRUE(fs::exists(root / "t.EPS"));
        const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile='" +
                                (root / "page.txt").string() + "' '" + (root / "t.EPS").string() +
                                "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream page(root / "page.txt");
        const std::string text((std::istreambuf_iterator<char>(page)),
                               std::istreambuf_iterator<char>());
        for (const char *word : c.shown)
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text.substr(0, 800);
        fs::remove(root / "t.EPS");
    }
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
}

TEST_F(Command_File, TheProgramExportsThePostScriptPageNamedAfterTheData) {
    fs::create_directories(root / "plotter");
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    std::ofstream(root / "job.cmd") << "FILE a.xye 1\nEPS\n";
    close_window_later();
    char program[] = "curvista", file[] = "JOB.CMD";
    char *argv[] = {program, file, nullptr};
    EXPECT_EQ(app::curvista_main(2, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    cp::command_file_mode = false;
    std::ifstream eps(root / "a.EPS");
    std::vector<std::string> head(10);
    for (std::string &l : head)
        std::getline(eps, l);
    EXPECT_EQ(head[0], "%!PS-Adobe-1.0");
    EXPECT_EQ(head[9], "%%landscape orientation");
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter -dFIXEDMEDIA "
                            "-sDEVICE=nullpage '" +
                            (root / "a.EPS").string() + "' > '" + (root / "gs.log").string() +
                            "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream log(root / "gs.log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
}

} // namespace

namespace {

double s_of(double two_theta, double lambda) {
    return std::sin(two_theta * std::numbers::pi / 360) / lambda;
}

// A conversion in a command file leaves the pattern whole for the SAVE_AS_XY that follows:
// every point is written, at its abscissa in the space reached (the map worked here in double
// from the data file's own angles), in order and each apart from its neighbours, and the
// plotter's reader takes the file back with the same points. X-ray and neutron scans, one way
// and back. The save kept no point of a converted pattern (its range stayed in 2theta), and
// four decimals merged neighbouring points of a fine scan in d, sin(theta)/lambda and 1/d.
TEST_F(Command_File, ConvertedPatternsSaveEveryPointApart) {
    fs::create_directories(root / "plotter");
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "diffraction_patterns";
    fs::copy_file(data / "PBSO4_CWN.xye", root / "n.xye");
    using Map = double (*)(double, double);
    struct Case {
        const char *file, *lines;
        double lambda;
        Map image;
        std::size_t points;
    };
    const Case cases[] = {
        {"a.xye", "TRANSF_2THETA_TO_D", 1.5405,
         [](double t, double l) { return 1 / (2 * s_of(t, l)); }, 6000},
        {"a.xye", "TRANSF_2THETA_TO_Q", 1.5405,
         [](double t, double l) { return 4 * std::numbers::pi * s_of(t, l); }, 6000},
        {"a.xye", "TRANSF_2THETA_TO_STL", 1.5405, [](double t, double l) { return s_of(t, l); },
         6000},
        {"a.xye", "TRANSF_2THETA_TO_S", 1.5405, [](double t, double l) { return 2 * s_of(t, l); },
         6000},
        {"n.xye", "TRANSF_2THETA_TO_D", 1.909,
         [](double t, double l) { return 1 / (2 * s_of(t, l)); }, 2918},
        {"n.xye", "TRANSF_2THETA_TO_STL\nTRANSF_STL_TO_Q", 1.909,
         [](double t, double l) { return 4 * std::numbers::pi * s_of(t, l); }, 2918},
        {"a.xye", "TRANSF_2THETA_TO_D\nTRANSF_D_2THETA", 1.5405, [](double t, double) { return t; },
         6000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.lines);
        const std::string saved = c.file[0] == 'a' ? "a_xye.XY" : "n_xye.XY";
        fs::remove(root / saved);
        std::ofstream(root / "job.cmd") << "FILE " << c.file << " 1\nWAVE " << c.lambda << "\n"
                                        << c.lines << "\nSAVE_AS_XY\n";
        const auto program = lkrn_test::run_process(
            CURVISTA_PATH, {"job.cmd"}, root, "",
            {"CURVISTA=" + (root / "plotter").string(), "KESTRAND=" + (root / "plotter").string()});
        ASSERT_EQ(program.status, 0) << program.out;
        std::vector<double> angles;
        {
            std::ifstream in(root / c.file);
            for (std::string l; std::getline(in, l);)
                if (double t = 0, y = 0; std::sscanf(l.c_str(), "%lf %lf", &t, &y) == 2)
                    angles.push_back(t);
        }
        const auto lines = data_lines(root / saved);
        ASSERT_EQ(lines.size(), c.points);
        ASSERT_EQ(angles.size(), c.points);
        std::vector<float> written;
        double worst = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            float x = 0;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), "%f", &x), 1) << lines[i];
            const double want = c.image(angles[i], c.lambda);
            worst = std::max(worst, std::fabs(x - want) / want);
            if (!written.empty()) {
                EXPECT_NE(x, written.back()) << "line " << i;
            }
            written.push_back(x);
        }
        EXPECT_LT(worst, 1.5e-5);
        curvista_defaults::init_param();
        run("FILE " + saved + " 1\n");
        ASSERT_EQ(cp::nombre_de_points(cp::NPAT), static_cast<int>(c.points));
        for (int i = 1; i <= static_cast<int>(c.points); ++i)
            ASSERT_EQ(cp::X(i, cp::NPAT), written[static_cast<std::size_t>(i - 1)]) << i;
        curvista_defaults::init_param();
    }
}

} // namespace

namespace {

// SAVE_AS_INSTRM_0 resamples a pattern whose x runs downwards (d after a conversion, or a
// scan written from its end) as it does the same points upwards, from its lowest x to its
// highest: scipy's clamped spline of the points, and the reader of format 2 takes the
// grid back. The save wrote no file and said nothing.
TEST_F(Command_File, TheConstantStepSaveTakesPatternsRunningDownwards) {
    fs::create_directories(root / "plotter");
    const fs::path curvista_data = fs::path(LATKERN_TEST_DATA) / "curvista";
    {
        std::ifstream in(curvista_data / "instrm0_111.xy");
        std::vector<std::string> points;
        for (std::string l; std::getline(in, l);)
            points.push_back(l);
        std::ofstream out(root / "down.xy");
        for (auto l = points.rbegin(); l != points.rend(); ++l)
            out << *l << "\n";
    }
    std::vector<int> scipy;
    {
        std::ifstream ref(curvista_data / "instrm0_111_counts.txt");
        int count = 0;
        for (double v = 0; ref >> count >> v;)
            scipy.push_back(count);
    }
    struct Case {
        const char *file, *lines, *saved;
        std::size_t counts;
        float lowest, highest;
    };
    const Case cases[] = {
        {"down.xy", "", "down_INSTRM0.dat", 101, 20.0f, 25.5f},
        {"a.xye", "WAVE 1.5405\nTRANSF_2THETA_TO_D\n", "a_INSTRM0.dat", 5990,
         static_cast<float>(1.5405 / (2 * std::sin(159.975 * std::numbers::pi / 360))),
         static_cast<float>(1.5405 / (2 * std::sin(10.0 * std::numbers::pi / 360)))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove(root / c.saved);
        std::ofstream(root / "job.cmd") << "FILE " << c.file << " 1\n"
                                        << c.lines << "SAVE_AS_INSTRM_0\n";
        const auto program = lkrn_test::run_process(
            CURVISTA_PATH, {"job.cmd"}, root, "",
            {"CURVISTA=" + (root / "plotter").string(), "KESTRAND=" + (root / "plotter").string()});
        ASSERT_EQ(program.status, 0) << program.out;
        const auto lines = data_lines(root / c.saved);
        ASSERT_FALSE(lines.empty());
        float lo = 0, step = 0, hi = 0;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "%f %f %f", &lo, &step, &hi), 3);
        EXPECT_NEAR(lo, c.lowest, 2e-5 * c.lowest);
        EXPECT_NEAR(hi, c.highest, 2e-5 * c.highest);
        std::vector<int> counts;
        for (std::size_t l = 1; l < lines.size(); ++l)
            for (std::size_t k = 0; k + 8 <= lines[l].size(); k += 8)
                counts.push_back(std::stoi(lines[l].substr(k, 8)));
        ASSERT_EQ(counts.size(), c.counts);
        if (c.counts == scipy.size()) {
            for (std::size_t k = 0; k < counts.size(); ++k)
                EXPECT_NEAR(counts[k], scipy[k], 1) << k;
        }
        curvista_defaults::init_param();
        run(std::string("FILE ") + c.saved + " 2\n");
        ASSERT_EQ(cp::nombre_de_points(cp::NPAT), static_cast<int>(c.counts));
        EXPECT_NEAR(cp::X(1, cp::NPAT), lo, 1e-5 * lo);
        EXPECT_EQ(cp::Y(1, cp::NPAT), static_cast<float>(counts.front()));
        EXPECT_EQ(cp::Y(static_cast<int>(c.counts), cp::NPAT), static_cast<float>(counts.back()));
        curvista_defaults::init_param();
    }
}

} // namespace

// Scans as other programs export them save the scan of their plain export. A UXD header real
// with a decimal comma ("_START=10,5", a European locale's export) was read as its digits
// before the comma, the scan saved from 10 degrees on a step of 0; XRDML counts parted by
// tabs (XML white space) were read as half the points, on twice the step; a UXD scan that gives
// its start as _2THETA alone began at 0 degrees (an omega scan keeps its _START); a CSV scan cut
// short of its "No. of points" got a point (0, 0) for each line it lacked, and a GSAS bank cut
// short a point of no counts for each blank field of its last record; a line of blanks, or an
// empty row of a comma, among a CSV scan's points ended the scan there.
TEST_F(Command_File, ScansFromOtherProgramsSaveThePlainScan) {
    const auto uxd = [](const char *start, const char *step, const char *wave) {
        return std::string("; (Data for Range)\n_WL1=") + wave +
               "\n_STEPTIME=1\n_STEPSIZE=" + step + "\n_START=" + start +
               "\n_2THETACOUNTS\n10.50\t100\n10.52\t121\n10.54\t144\n";
    };
    const auto xrdml = [](const char *counts, const char *eol) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements>\n"
                           "<xrdMeasurement measurementType=\"Scan\">\n"
                           "<usedWavelength intended=\"K-Alpha 1\">\n"
                           "<kAlpha1 unit=\"Angstrom\">1.5406</kAlpha1>\n</usedWavelength>\n"
                           "<scan><dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
                           "<startPosition>10.50</startPosition>\n"
                           "<endPosition>10.54</endPosition>\n</positions>\n"
                           "<commonCountingTime unit=\"seconds\">1.00</commonCountingTime>\n"
                           "<intensities unit=\"counts\">" +
                           std::string(counts) +
                           "</intensities>\n</dataPoints></scan>\n</xrdMeasurement>\n"
                           "</xrdMeasurements>\n";
        return std::regex_replace(text, std::regex("\n"), eol);
    };
    // A CSV scan of three points that promises `promised`.
    const auto csv = [](int promised, const char *tail) {
        return "Title 1,Quartz\nK-Alpha1 wavelength,1.5406\nScan step size,0.02\nNo. of points," +
               std::to_string(promised) +
               "\n[Scan points]\nAngle,Intensity\n10.50,100\n10.52,121\n10.54,144\n" + tail;
    };
    struct Case {
        const char *name;
        int format;
        std::string text;
    };
    const Case cases[] = {
        {"point.uxd", 9, uxd("10.5", "0.02", "1.5406")},
        {"comma.uxd", 9, uxd("10,5", "0,02", "1,5406")},
        {"padded.uxd", 9, uxd(" 10,50 ", "\t0,020", "1,54060 ")},
        {"two_theta.uxd", 9,
         std::regex_replace(uxd("10.5", "0.02", "1.5406"), std::regex("_START="), "_2THETA=")},
        {"both.uxd", 9,
         std::regex_replace(uxd("10.5", "0.02", "1.5406"), std::regex("_START="),
                            "_2THETA=30\n_DRIVE='OMEGA'\n_START=")},
        {"blanks.xrdml", 13, xrdml("100 121 144", "\n")},
        {"tabs.xrdml", 13, xrdml("100\t121\t144", "\n")},
        {"tabs_crlf.xrdml", 13, xrdml("\t100 121\t144\t", "\r\n")},
        {"plain.csv", 13, csv(3, "")},
        {"short.csv", 13, csv(5, "")},
        {"ended.csv", 13, csv(4, "end of scan\n")},
        {"blank_lines.csv", 13,
         std::regex_replace(csv(3, "\n\n"), std::regex("\n10\\.52"), "\n\n \t\n10.52")},
        {"empty_row.csv", 13,
         std::regex_replace(csv(3, ""), std::regex("\n10\\.52"), "\n,\n10.52")},
        {"blank_line_crlf.csv", 13,
         std::regex_replace(std::regex_replace(csv(3, ""), std::regex("\n10\\.54"), "\n\n10.54"),
                            std::regex("\n"), "\r\n")},
        {"short.gsas", 11, "GSAS\nBANK 1 4 1 CONST 1050 2 0 0 STD\n     100     121     144\n"},
        {"short_esd.gsas", 11,
         "GSAS\nBANK 1 4 1 CONST 1050 2 0 0 ESD\n"
         "    100.     10.    121.     11.    144.     12.\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(root / c.name) << c.text;
        curvista_defaults::init_param();
        run("FILE " + std::string(c.name) + " " + std::to_string(c.format) + "\nSAVE_AS_XY\n");
        ASSERT_EQ(cp::NPAT, 1);
        if (c.format != 11)
            EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.5406f);
        std::string saved_name = c.name;
        saved_name[saved_name.find('.')] = '_';
        const auto saved = data_lines(root / (saved_name + ".XY"));
        ASSERT_EQ(saved.size(), 3u);
        const float counts[] = {100, 121, 144};
        for (std::size_t i = 0; i < saved.size(); ++i) {
            float x = 0, y = 0, s = 0;
            ASSERT_EQ(std::sscanf(saved[i].c_str(), "%f %f %f", &x, &y, &s), 3) << saved[i];
            EXPECT_NEAR(x, 10.5f + 0.02f * static_cast<float>(i), 1e-4f) << saved[i];
            EXPECT_EQ(y, counts[i]) << saved[i];
            EXPECT_NEAR(s, std::sqrt(counts[i]), 1e-4f) << saved[i];
        }
    }
}

// A UXD scan whose first count line does not read is refused: it was loaded as a pattern of no
// points, and saved as an empty file.
TEST_F(Command_File, AUxdScanWithoutCountsIsRefused) {
    const std::string head = "_WL1=1.5406\n_STEPTIME=1\n_STEPSIZE=0.02\n_START=10.5\n";
    for (const std::string data : {"_COUNTS\n 100 121 X 81\n", "_COUNTS\nno counts\n 100 121\n",
                                   "_2THETACOUNTS\n10.50\tx\n10.52\t121\n"}) {
        SCOPED_TRACE(data);
        std::ofstream(root / "bad.uxd") << head + data;
        curvista_defaults::init_param();
        const std::size_t before = asked().size();
        answer(1);
        run("FILE bad.uxd 9\n");
        EXPECT_EQ(cp::NPAT, 0);
        ASSERT_GT(asked().size(), before);
        EXPECT_EQ(asked()[before].text, "! Erroneous format !");
    }
}

// A line of tabs, or of tabs and spaces, among the counts of a UXD scan holds none: it ended the
// counts there without a word. Scans of blank- and tab-separated counts load with it as without.
TEST_F(Command_File, UxdCountsWithLinesOfTabsLoadAsThePlain) {
    const std::string head = "_WL1=1.5406\n_STEPTIME=1\n_STEPSIZE=0.02\n_START=10.5\n";
    const struct {
        std::string plain, spaced;
    } cases[] = {
        {"_COUNTS\n 100 121 144\n 169 196\n 225\n",
         "_COUNTS\n 100 121 144\n\t\n 169 196\n \t \n 225\n"},
        {"_2THETACOUNTS\n10.50\t100\n10.52\t121\n10.54\t144\n10.56\t169\n10.58\t196\n10.60\t225\n",
         "_2THETACOUNTS\n10.50\t100\n10.52\t121\n\t\n10.54\t144\n10.56\t169\n \t\n10.58\t196\n"
         "10.60\t225\n"},
    };
    for (const auto &c : cases)
        for (const std::string *data : {&c.plain, &c.spaced}) {
            SCOPED_TRACE(*data);
            std::ofstream(root / "scan.uxd") << head + *data;
            curvista_defaults::init_param();
            answer(1);
            run("FILE scan.uxd 9\n");
            ASSERT_EQ(cp::NPAT, 1);
            ASSERT_EQ(cp::nombre_de_points(1), 6);
            for (int i = 1; i <= 6; ++i) {
                EXPECT_FLOAT_EQ(cp::Y(i, 1), static_cast<float>((9 + i) * (9 + i))) << i;
                EXPECT_NEAR(cp::X(i, 1), 10.5 + 0.02 * (i - 1), 1e-4) << i;
            }
        }
}

// Lines of blanks among the counts of a UDF scan hold no counts: each was read as a record of
// zero counts, and the counts of the scan's last line were lost past its end. The points are
// those xyconv reads from the same files.
TEST_F(Command_File, UdfCountsWithLinesOfBlanksLoadAsThePlainScan) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/twenty.udf.xyconv");
    std::vector<std::pair<float, float>> ref;
    for (float x = 0, y = 0; in >> x >> y;)
        ref.emplace_back(x, y);
    ASSERT_EQ(ref.size(), 20u);
    const std::string head = "SampleIdent,Quartz standard ,/\nLabdaAlpha1,          1.54060,/\n"
                             "DataAngleRange,10.0000,10.1900,/\nScanStepSize,0.0100,/\nRawScan\n";
    const std::string
        l1 = "     100,      96,      92,     121,     117,     113,     142,     138,\n",
        l2 = "     134,     163,     159,     155,     184,     180,     176,     205,\n",
        l3 = "     201,     197,     226,     222/\n";
    const std::pair<const char *, std::string> cases[] = {
        {"after.udf", head + "\n" + l1 + l2 + l3},
        {"between.udf", head + l1 + "\n" + l2 + l3},
        {"tab.udf", head + l1 + l2 + "  \t  \n" + l3},
        {"crlf.udf", std::regex_replace(head + l1 + "\n" + l2 + l3, std::regex("\n"), "\r\n")},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        std::ofstream(root / name, std::ios::binary) << text;
        curvista_defaults::init_param();
        run(std::string("FILE ") + name + " 13\n");
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(cp::nombre_de_points(1), 20);
        for (int i = 1; i <= 20; ++i) {
            EXPECT_NEAR(cp::X(i, 1), ref[static_cast<std::size_t>(i - 1)].first, 1e-4) << i;
            EXPECT_EQ(cp::Y(i, 1), ref[static_cast<std::size_t>(i - 1)].second) << i;
        }
    }
}

// Lines of blanks among the fixed fields of the two-axis layouts hold no values: each was read as
// a record of no counts, moving the counts after it on. The PbSO4 scan in the layouts of
// counters and counts (formats 3, 4 and 7) and of counts and deviations (format 5) loads with
// blank lines as without.
TEST_F(Command_File, CounterLayoutsWithLinesOfBlanksLoadAsThePlainScan) {
    const fs::path dir = fs::path(LATKERN_TEST_DATA) / "data_files" / "instrument";
    const auto text_of = [](const fs::path &f) {
        std::ifstream in(f);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string layout6 = text_of(dir / "pbso4_layout6.dat");
    // The pairs of layout 6 under a free range line (format 3), and its counts as alternate
    // lines of ten counts and ten standard deviations (format 5).
    std::string pairs, tens;
    std::istringstream rows(layout6);
    int l = 0;
    for (std::string line; std::getline(rows, line) && l < 604; ++l) {
        if (l < 4)
            continue;
        pairs += line + "\n";
        std::string counts, sigmas;
        for (std::size_t k = 0; k < 10; ++k) {
            counts += "  " + line.substr(8 * k + 2, 6);
            char sigma[16];
            std::snprintf(sigma, sizeof sigma, "%8.1f", 1.0 + static_cast<double>(k));
            sigmas += sigma;
        }
        tens += counts + "\n" + sigmas + "\n";
    }
    const struct {
        const char *name, *format;
        std::string text;
    } cases[] = {
        {"layout3", "4", text_of(dir / "pbso4_layout3.dat")},
        {"layout6", "7", layout6},
        {"pairs", "3", "10.0 0.025 159.975\n" + pairs},
        {"tens", "5", "10.0 0.025 159.975\n" + tens},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string spaced;
        std::istringstream in(c.text);
        l = 0;
        for (std::string line; std::getline(in, line); ++l) {
            spaced += line + "\n";
            if (l == 30)
                spaced += "  \t \n";
            else if (l >= 8 && l % 50 == 8)
                spaced += "\n";
        }
        std::ofstream(root / "plain.dat") << c.text;
        std::ofstream(root / "spaced.dat") << spaced;
        curvista_defaults::init_param();
        run(std::string("FILE plain.dat ") + c.format + "\n");
        ASSERT_EQ(cp::NPAT, 1);
        const int n = cp::nombre_de_points(1);
        ASSERT_GE(n, 6000);
        std::vector<float> y(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            y[static_cast<std::size_t>(i - 1)] = cp::Y(i, 1);
            s[static_cast<std::size_t>(i - 1)] = cp::sigY(i, 1);
        }
        curvista_defaults::init_param();
        run(std::string("FILE spaced.dat ") + c.format + "\n");
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(cp::nombre_de_points(1), n);
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(cp::Y(i, 1), y[static_cast<std::size_t>(i - 1)]) << i;
            ASSERT_EQ(cp::sigY(i, 1), s[static_cast<std::size_t>(i - 1)]) << i;
        }
    }
}

// Lines of spaces and tabs among the records of the two-axis neutron and ESRF files hold no
// values: read as records they gave points of zeros, or of the counts of the line before, or
// made a real record the last one that is not counted, or refused a 7M5 scan (a monitor of 0, a
// line of no counts). Each file loads with such lines as without,
// to the hand count of its points.
TEST_F(Command_File, NeutronRawFilesWithLinesOfBlanksLoadAsThePlain) {
    const auto counts = [](int k, int m) {
        std::string r;
        for (int j = 1; j <= m; ++j)
            r += " " + std::to_string(10 * j + k);
        return r;
    };
    struct Case {
        const char *format;
        std::string header;
        std::vector<std::string> records;
        int patterns, points;
    };
    std::vector<Case> cases;
    {
        Case esrf{"51", "", {}, 8, 4};
        for (int k = 0; k < 4; ++k)
            esrf.records.push_back(std::to_string(10 + k) + ".5 1 2.0 3" + counts(k, 8) + " 7 8");
        cases.push_back(esrf);
    }
    {
        // Twenty detector shifts; the last of five data lines is not counted.
        Case h9{"52", "title\nD1B lambda : 2.52\nl3\nl4\n", {}, 20, 4};
        for (int j = 1; j <= 20; ++j)
            h9.header += " 0." + std::to_string(j % 10);
        h9.header += "\nl6\nl7\nl8\nl9\nl10\nl11\nl12\n";
        for (int k = 0; k < 5; ++k)
            h9.records.push_back(std::to_string(20 + k) + counts(k, 20) + " 9");
        cases.push_back(h9);
    }
    {
        Case xkd{"53", "h1\nh2\nh3\nh4\nh5\nh6\nh7\n", {}, 70, 3};
        for (int k = 0; k < 3; ++k) {
            std::string angles = std::to_string(k + 1) + " 1000.0";
            for (int b = 0; b < 7; ++b)
                angles += " " + std::to_string(10 + 20 * b + k);
            xkd.records.push_back(angles);
            for (int t = 0; t < 7; ++t)
                xkd.records.push_back(counts(k + 10 * t, 10));
        }
        cases.push_back(xkd);
    }
    {
        Case t51{"54", "T51 run\nh2\nh3\nh4\nh5\nh6\nh7\n", {}, 1, 24};
        for (int l = 1; l <= 3; ++l) {
            char line[96];
            std::snprintf(line, sizeof line, "%3d%9d%9d%9d%9d%9d%9d%9d%9d", l, l, 4, 9, 16, 25, 36,
                          49, 100 + l);
            t51.records.push_back(line);
        }
        cases.push_back(t51);
    }
    {
        Case m2{"55", "head\nFILE 7\n1\n2\n3\n4\n5\n6\n", {}, 1, 4};
        for (int k = 0; k < 4; ++k)
            m2.records.push_back(std::to_string(1000 + 10 * k) + " 1 2 3 " +
                                 std::to_string(25 + k));
        cases.push_back(m2);
    }
    // 7M5 scans of four points: a Q scan along Qk (fixed fields, monitors that normalise), a
    // 2theta scan of integers and a count.
    const std::string head_7m5 = "FILE 7m5.0001\n  run\n4\n header\nSCAN TYPE: ";
    const std::string tail_7m5 = "\n  a\n  b\n 0.0 0.0 10.0 300.0 1 0 0\n";
    {
        Case q{"57", head_7m5 + "0" + tail_7m5, {}, 1, 4};
        for (int k = 0; k < 4; ++k) {
            char line[64];
            std::snprintf(line, sizeof line, "%7.3f%7.3f%7.3f%6d%7d", 1.0, 0.1 * (k + 1), 0.0,
                          1000 * (k + 1), 50 + 7 * k);
            q.records.push_back(line);
        }
        cases.push_back(q);
    }
    {
        Case t{"57", head_7m5 + "1" + tail_7m5, {}, 1, 4};
        for (int k = 0; k < 4; ++k)
            t.records.push_back(std::to_string(1000 + 10 * k) + " 3 4 " + std::to_string(120 + k));
        cases.push_back(t);
    }
    // Each case on its own, so that one refused file leaves the others checked.
    const auto check = [&](const Case &c) {
        std::string plain = c.header, spaced = c.header;
        for (std::size_t r = 0; r < c.records.size(); ++r) {
            plain += c.records[r] + "\n";
            spaced += c.records[r] + "\n";
            if (r == 0)
                spaced += "\n";
            else if (r == 1)
                spaced += "  \t \n";
        }
        spaced += " \n";
        std::ofstream(root / "plain.dat") << plain;
        std::ofstream(root / "spaced.dat") << spaced;
        curvista_defaults::init_param();
        run(std::string("FILE plain.dat ") + c.format + "\n");
        ASSERT_EQ(cp::NPAT, c.patterns);
        std::vector<std::array<float, 2>> held;
        for (int p = 1; p <= c.patterns; ++p) {
            ASSERT_EQ(cp::nombre_de_points(p), c.points) << p;
            for (int i = 1; i <= c.points; ++i)
                held.push_back({cp::X(i, p), cp::Y(i, p)});
        }
        curvista_defaults::init_param();
        run(std::string("FILE spaced.dat ") + c.format + "\n");
        ASSERT_EQ(cp::NPAT, c.patterns);
        std::size_t at = 0;
        for (int p = 1; p <= c.patterns; ++p) {
            ASSERT_EQ(cp::nombre_de_points(p), c.points) << p;
            for (int i = 1; i <= c.points; ++i, ++at) {
                ASSERT_EQ(cp::X(i, p), held[at][0]) << p << " " << i;
                ASSERT_EQ(cp::Y(i, p), held[at][1]) << p << " " << i;
            }
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        check(c);
    }
}

// A line of tabs, or of tabs and spaces, among the points of a Rigaku scan holds none: in a text
// scan it ended the points there without a word, in an ASCII scan it refused the file. Both load
// with it as without, to the hand count of their points.
TEST_F(Command_File, RigakuScansWithLinesOfTabsLoadAsThePlain) {
    const struct {
        const char *name;
        std::string plain, spaced;
        int points;
        float last_x, last_y;
    } cases[] = {
        {"r.txt",
         "Sample\tquartz\nStart\t5\nStop\t90\nStep\t9\nCounts\n10.00\t100\n10.02\t121\n"
         "10.04\t144\n",
         "Sample\tquartz\nStart\t5\nStop\t90\nStep\t9\nCounts\n10.00\t100\n10.02\t121\n\t\n \t "
         "\n10.04\t144\n",
         3, 10.04f, 144.0f},
        {"r.asc",
         "*SAMPLE\t= corundum\n*START\t= 20\n*STOP\t= 20.18\n*STEP\t= 0.02\n*COUNT\t= 10\n"
         "1, 2, 3, 4, 5, 6, 7, 8\n9, 10\n*END\n",
         "*SAMPLE\t= corundum\n*START\t= 20\n*STOP\t= 20.18\n*STEP\t= 0.02\n*COUNT\t= 10\n"
         "1, 2, 3, 4, 5, 6, 7, 8\n\t\n9, 10\n*END\n",
         10, 20.18f, 10.0f},
    };
    for (const auto &c : cases) {
        for (const std::string *text : {&c.plain, &c.spaced}) {
            SCOPED_TRACE(*text);
            std::ofstream(root / c.name) << *text;
            curvista_defaults::init_param();
            run(std::string("FILE ") + c.name + " 15\n");
            EXPECT_TRUE(boxes().empty());
            ASSERT_EQ(cp::NPAT, 1);
            EXPECT_EQ(cp::nombre_de_points(1), c.points);
            EXPECT_NEAR(cp::X(c.points, 1), c.last_x, 1e-4);
            EXPECT_FLOAT_EQ(cp::Y(c.points, 1), c.last_y);
        }
    }
}

// The PbSO4 UXD exports with a damaged count (a letter for a digit) on their third line of
// counts: the scan ended there, 16 of its 6001 points loaded and the others lost without a word.
// The file is refused at the line of its block, and nothing is loaded.
TEST_F(Command_File, AUxdCountThatDoesNotReadIsRefusedAtItsLine) {
    const struct {
        const char *scan, *from, *to, *box;
    } cases[] = {
        {"pbso4_counts.uxd", "\n149 156 143 166", "\n149 156 1x3 166", " Error at line #:      3"},
        {"pbso4_2thetacounts_semi.uxd", "\n10.400;149;156;143;166", "\n10.400;149;156;1x3;166",
         " Error at line #:      5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scan);
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/data_files/instrument/" + c.scan);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::ofstream(root / "plain.uxd", std::ios::binary) << text;
        curvista_defaults::init_param();
        run("FILE plain.uxd 9\n");
        ASSERT_EQ(cp::NPAT, 1);
        EXPECT_EQ(cp::nombre_de_points(1), 6001);
        std::ofstream(root / "damaged.uxd", std::ios::binary)
            << std::regex_replace(text, std::regex(c.from), c.to);
        curvista_defaults::init_param();
        const std::size_t before = asked().size();
        answer(1);
        run("FILE damaged.uxd 9\n");
        EXPECT_EQ(cp::NPAT, 0);
        ASSERT_GT(asked().size(), before);
        EXPECT_EQ(asked()[before].text, c.box);
    }
}

// A UDF scan whose angle range ends off the grid of its steps, by part of a step either way:
// the count of the range made a point of no counts past the last or lost the last. The points
// are the 20 counts of the block, as xyconv reads the same files.
TEST_F(Command_File, UdfScansWithRangesOffTheGridLoadTheirCounts) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/twenty.udf.xyconv");
    std::vector<std::pair<float, float>> ref;
    for (float x = 0, y = 0; in >> x >> y;)
        ref.emplace_back(x, y);
    ASSERT_EQ(ref.size(), 20u);
    std::ifstream udf(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/twenty.udf");
    const std::string text((std::istreambuf_iterator<char>(udf)), std::istreambuf_iterator<char>());
    for (const char *end : {"10.1850", "10.1970", "10.1990"}) {
        SCOPED_TRACE(end);
        std::ofstream(root / "off.udf", std::ios::binary)
            << std::regex_replace(text, std::regex("10\\.1900"), end);
        curvista_defaults::init_param();
        run("FILE off.udf 13\n");
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(cp::nombre_de_points(1), 20);
        for (int i = 1; i <= 20; ++i) {
            EXPECT_NEAR(cp::X(i, 1), ref[static_cast<std::size_t>(i - 1)].first, 1e-4) << i;
            EXPECT_EQ(cp::Y(i, 1), ref[static_cast<std::size_t>(i - 1)].second) << i;
        }
    }
}

// A UDF scan of fewer counts than its range fixes is refused: the counts it lacks were taken
// for zeros, and saved with the others.
TEST_F(Command_File, AUdfScanCutShortIsRefused) {
    const std::string head = "SampleIdent,Quartz ,/\nLabdaAlpha1,          1.54060,/\n"
                             "DataAngleRange,10.0000,10.0600,/\nScanStepSize,0.0200,/\nRawScan\n";
    for (const std::string data : {"     100,     121,     144,/\n", ""}) {
        SCOPED_TRACE(data);
        std::ofstream(root / "cut.udf") << head + data;
        curvista_defaults::init_param();
        const std::size_t before = asked().size();
        answer(1);
        run("FILE cut.udf 13\n");
        EXPECT_EQ(cp::NPAT, 0);
        ASSERT_GT(asked().size(), before);
        EXPECT_EQ(asked()[before].text, "! Erroneous format !");
    }
    // The whole scan reads.
    std::ofstream(root / "whole.udf") << head + "     100,     121,     144,      81/\n";
    curvista_defaults::init_param();
    run("FILE whole.udf 13\n");
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 4);
    EXPECT_EQ(cp::Y(4, 1), 81.0f);
}
