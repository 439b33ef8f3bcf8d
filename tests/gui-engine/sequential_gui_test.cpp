// The sequential mode of wkstr: the series followed through the engine's run hook, its log,
// the result lines and the kept files, the options dialog, and one real series.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>

#include "engine/data_files/agreement_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_status.h"
#include "gui-engine/sequential_gui.h"
#include "gui-kit/kit_app.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "tests/functional/process.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace g = lkrn_run_globals;
namespace sgui = lkrn_sequential_gui;
namespace w = lkrn_winteracter;
using lkrn_test_support::lines_of;
using lkrn_test_support::pane_lines;
using lkrn_test_support::read_text;
using lkrn_test_support::write_text;

class Sequential_Gui : public lkrn_test_support::Wkstr_Test {
protected:
    std::vector<std::string> runs; // data file of each run, as the engine would open it
    void SetUp() override {
        Wkstr_Test::SetUp();
        lkrn_front_end::install_roles(lkrn_gui_roles::Gui_Roles());
        w::WindowOpen(-1, -1, 800, 600, 0, "Kestrand Program");
        const int sizes[] = {1024, 1024};
        w::WindowSplit(sizes);
        w::WindowSelect(lkrn_gui_roles::Text_Pane);
        w::WEditString(1, "");
        lkrn_engine_tables::Nph = 2;
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        lkrn_sequential::detail::Run_Hook = [this] {
            runs.push_back(g::Run_File_Names[1] + g::Data_File_Extension[0]);
            EXPECT_EQ(g::Message_Unit, g::Log_Unit);
            lkrn_agreement_factors::agreement_of(1).All.Chi2 = 1.25f;
            // What a run leaves: listing, summary, profile file, reflections of phase 1.
            for (const char *f : {"ctl.out", "ctl.sum", "ctl.prf", "ctl1.hkl"})
                write_text(dir / f, "x\n");
        };
        write_text(dir / "ctl.pcr", "control\n");
    }
    void files(const std::string &root, int from, int to, int width, const std::string &ext) {
        for (int i = from; i <= to; ++i) {
            std::string n = std::to_string(i);
            if (width > 0)
                n.insert(0, static_cast<std::size_t>(std::max(0, width - (int)n.size())), '0');
            write_text(dir / (root + n + ext), "data\n");
        }
    }
};

TEST_F(Sequential_Gui, SeriesNamesAndOrder) {
    struct Case {
        std::string line;
        std::vector<std::string> expected;
    };
    files("abc", 1, 12, 2, ".dat");
    files("run", 1, 3, 0, ".xye");
    fs::create_directories(dir / "d.1");
    files("d.1/run", 1, 2, 0, ".xye");
    files("d.1/abc", 1, 2, 0, ".dat");
    files("pat", 1, 2, 0, ".gsas_c");
    const std::vector<Case> cases{
        {"ctl abc 1 12",
         {"abc01.dat", "abc02.dat", "abc03.dat", "abc04.dat", "abc05.dat", "abc06.dat", "abc07.dat",
          "abc08.dat", "abc09.dat", "abc10.dat", "abc11.dat", "abc12.dat"}},
        {"ctl abc.dat 3 1", {"abc03.dat", "abc02.dat", "abc01.dat"}},
        {"ctl run.xye 2 2", {"run2.xye"}},
        {"ctl run.xye 1 5", {"run1.xye", "run2.xye", "run3.xye"}},
        // The point of a folder is no extension.
        {"ctl d.1/run.xye 1 2", {"d.1/run1.xye", "d.1/run2.xye"}},
        {"ctl d.1/abc 1 2", {"d.1/abc1.dat", "d.1/abc2.dat"}},
        // An extension past six characters that the files have is kept whole.
        {"ctl pat.gsas_c 1 2", {"pat1.gsas_c", "pat2.gsas_c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        runs.clear();
        sgui::Run_Sequential_Gui(c.line);
        EXPECT_EQ(runs, c.expected);
        EXPECT_EQ(g::Message_Unit, 6);
    }
    // The extension typed without its point in the dialog form.
    runs.clear();
    QTimer::singleShot(0, [] {
        static_cast<QLineEdit *>(
            w::detail::field_widget(sgui::Options_Dialog, sgui::Field_Pcr_Code))
            ->setText("ctl");
        static_cast<QLineEdit *>(
            w::detail::field_widget(sgui::Options_Dialog, sgui::Field_Data_Code))
            ->setText("run");
        static_cast<QLineEdit *>(
            w::detail::field_widget(sgui::Options_Dialog, sgui::Field_Extension))
            ->setText("xye");
        static_cast<QSpinBox *>(w::detail::field_widget(sgui::Options_Dialog, sgui::Field_First))
            ->setValue(1);
        static_cast<QSpinBox *>(w::detail::field_widget(sgui::Options_Dialog, sgui::Field_Last))
            ->setValue(3);
        QTest::mouseClick(static_cast<QCheckBox *>(
                              w::detail::field_widget(sgui::Options_Dialog, sgui::Field_Save_Prf)),
                          Qt::LeftButton);
        QTest::mouseClick(
            static_cast<QPushButton *>(w::detail::field_widget(sgui::Options_Dialog, 1)),
            Qt::LeftButton);
    });
    sgui::Run_Sequential_Gui("");
    EXPECT_EQ(runs, (std::vector<std::string>{"run1.xye", "run2.xye", "run3.xye"}));
    EXPECT_TRUE(fs::exists(dir / "run3.prf"));
    EXPECT_FALSE(fs::exists(dir / "run3_1.hkl"));
}

TEST_F(Sequential_Gui, LogResultLinesAndKeptFiles) {
    files("abc", 1, 3, 2, ".dat");
    const auto hook = lkrn_sequential::detail::Run_Hook;
    lkrn_sequential::detail::Run_Hook = [&] {
        EXPECT_TRUE(g::Save_Calc_Files);
        hook();
    };
    sgui::Run_Sequential_Gui("ctl abc 1 3 y y n n y");
    lkrn_runtime::close_unit(g::Log_Unit);
    const std::vector<std::string> log = lines_of(read_text(dir / "ctl.log"));
    const std::string star = "        " + std::string(58, '*');
    const std::vector<std::string> head{
        "",
        "",
        star,
        "        ** PROGRAM Kestrand (Version 1.00 - Dec2026)            **",
        star,
        "           Rietveld, Profile Matching & Integrated Intensity",
        "                Refinement of X-ray and/or Neutron Data",
        "             (Multi_Pattern: Windows-version - Sequential mode)",
        "",
        "                     L O G   F I L E",
        "",
        "",
        " => Analysis of data files of code: abc",
        "    between  numbers    1 and    3",
        " => The code of the starting *.pcr file is:ctl"};
    ASSERT_GE(log.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 15), head);
    EXPECT_EQ(log.back(), std::string(80, '-'));
    // The result line: ": Chi2 = " from column 60 of the line before the prefix.
    std::string expected = std::string(5, ' ') + " ## Kestrand processing abc01.dat";
    expected.resize(59, ' ');
    expected = " =>" + expected + ": Chi2 =     1.25";
    std::vector<std::string> results;
    for (const std::string &l : pane_lines())
        if (l.find("## Kestrand processing") != std::string::npos)
            results.push_back(l);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[0].find(": Chi2 = "), 3u + 59u);
    EXPECT_EQ(pane_lines().back(), " => Normal end...Details in ctl.log file");
    for (const char *f : {"abc01.prf", "abc03.prf", "abc03_1.hkl", "ctl_init_save.pcr"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    for (const char *f : {"ctl.out", "ctl.sum", "abc03_2.hkl"})
        EXPECT_FALSE(fs::exists(dir / f)) << f;
    // The series' alone.
    EXPECT_FALSE(g::Save_Calc_Files);
}

// A kept copy is of a file the run wrote: reflections that an earlier run left under the
// series' name are not copied as each file's.
TEST_F(Sequential_Gui, OnlyFilesTheRunWroteAreKept) {
    lkrn_sequential::detail::Run_Hook = [this] {
        runs.push_back(g::Run_File_Names[1] + g::Data_File_Extension[0]);
        for (const char *f : {"ctl.out", "ctl.sum", "ctl.prf"})
            write_text(dir / f, "x\n");
    };
    write_text(dir / "ctl1.hkl", "left by an earlier run\n");
    files("abc", 1, 2, 0, ".dat");
    sgui::Run_Sequential_Gui("ctl abc 1 2 y y n n n");
    EXPECT_EQ(runs.size(), 2u);
    for (const char *f : {"abc1.prf", "abc2.prf"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    for (const char *f : {"abc1_1.hkl", "abc2_1.hkl"})
        EXPECT_FALSE(fs::exists(dir / f)) << f;
    EXPECT_EQ(read_text(dir / "ctl1.hkl"), "left by an earlier run\n");
    EXPECT_EQ(pane_lines().back(), " => Normal end...Details in ctl.log file");
}

TEST_F(Sequential_Gui, TemperatureFileWithoutOptionCharacters) {
    files("data", 1, 1, 0, ".dat");
    const auto hook = lkrn_sequential::detail::Run_Hook;
    lkrn_sequential::detail::Run_Hook = [&] {
        EXPECT_TRUE(lkrn_setup_tables::Temperature_From_File);
        EXPECT_EQ(lkrn_setup_tables::Temperature_File, "t.txt");
        hook();
    };
    sgui::Run_Sequential_Gui("ctl data 1 5 -temp t.txt");
    EXPECT_EQ(runs, std::vector<std::string>{"data1.dat"});
    // The series' alone.
    EXPECT_FALSE(lkrn_setup_tables::Temperature_From_File);
}

TEST_F(Sequential_Gui, NamesNotFoundNothingFoundCancelAndErrors) {
    sgui::Run_Sequential_Gui("ctl abc 0 0");
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Error Message: Abnormal end... Illegal format of data files' "
                           "names!: abc00000000"});
    files("abc", 1, 1, 0, ".dat");
    sgui::Run_Sequential_Gui("ctl abc 5 7");
    EXPECT_EQ(boxes().size(), 2u);
    // A first file number of -1 counts the one run as 0: nothing processed, it says.
    sgui::Run_Sequential_Gui("ctl abc 1 1 n n n n n -1");
    EXPECT_EQ(pane_lines().back(),
              " => WARNING!: No file processed! Check the input code for data files!");
    lkrn_runtime::close_unit(g::Log_Unit);
    // A second series closed the first log: both logs have their headers.
    EXPECT_EQ(lines_of(read_text(dir / "ctl.log"))[12], " => Analysis of data files of code: abc");

    QTimer::singleShot(0, [] {
        QTest::mouseClick(
            static_cast<QPushButton *>(w::detail::field_widget(sgui::Options_Dialog, 2)),
            Qt::LeftButton);
    });
    sgui::Run_Sequential_Gui("");
    EXPECT_EQ(pane_lines().back(), " =>  Sequential run of Kestrand cancelled!");

    try {
        sgui::Run_Sequential_Gui("ctl abc");
        ADD_FAILURE() << "a command-line error did not stop";
    } catch (const lkrn_runtime::Program_Stop &s) {
        EXPECT_NE(s.status, 0);
    }
    EXPECT_EQ(boxes().back(), "Stop/Warning Box: Kestrand stopped!");
}

TEST_F(Sequential_Gui, TwoCopiesOfPbso4RefineInTurn) {
    lkrn_sequential::detail::Run_Hook = nullptr;
    copy_example();
    fs::copy_file(dir / "pbso4n.pcr", dir / "pb.pcr");
    fs::copy_file(dir / "PBSO4.CWN", dir / "pb1.CWN");
    fs::copy_file(dir / "PBSO4.CWN", dir / "pb2.CWN");
    g::Sequential_Mode = 1;
    sgui::Run_Sequential_Gui("pb pb.CWN 1 2 y");
    std::vector<std::string> results;
    for (const std::string &l : pane_lines())
        if (l.find("## Kestrand processing") != std::string::npos)
            results.push_back(l);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[1].find("pb2.CWN"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "pb1.prf"));
    EXPECT_TRUE(fs::exists(dir / "pb2.prf"));
    // Cycles of each run in the log: the second starts where the first converged.
    lkrn_runtime::close_unit(g::Log_Unit);
    std::vector<int> cycles(1, 0);
    for (const std::string &l : lines_of(read_text(dir / "pb.log"))) {
        if (l == std::string(80, '-'))
            cycles.push_back(0);
        else if (l.find(">>> CYCLE:") != std::string::npos)
            ++cycles.back();
    }
    ASSERT_EQ(cycles.size(), 3u);
    EXPECT_GE(cycles[0], 4);
    EXPECT_LT(cycles[1], cycles[0]);
    EXPECT_NE(read_text(dir / "pb.pcr"), read_text(dir / "pbso4n.pcr"));
}

// A run whose cycles end abnormally (a singular matrix on a pattern without counts) writes
// nothing back: its file is named as left out with the reason, no copy is kept of it, the next
// file starts from the last good model, and the series ends as one with files left out.
TEST_F(Sequential_Gui, ARunWithoutResultsIsLeftOut) {
    lkrn_sequential::detail::Run_Hook = nullptr;
    copy_example();
    fs::copy_file(dir / "pbso4n.pcr", dir / "pb.pcr");
    const std::string pattern = read_text(dir / "PBSO4.CWN");
    std::string flat;
    int n = 0;
    for (std::string l : lines_of(pattern)) {
        if (++n > 2)
            for (char &c : l)
                if (c >= '1' && c <= '9')
                    c = '0';
        flat += l + "\n";
    }
    write_text(dir / "pb1.CWN", pattern);
    write_text(dir / "pb2.CWN", flat);
    write_text(dir / "pb3.CWN", pattern);
    g::Sequential_Mode = 1;
    sgui::Run_Sequential_Gui("pb pb.CWN 1 3 y");
    const std::vector<std::string> pane = pane_lines();
    const auto line_of = [&](const std::string &file) {
        return std::find_if(pane.begin(), pane.end(), [&](const std::string &l) {
            return l.find("## Kestrand processing " + file) != std::string::npos;
        });
    };
    for (const char *good : {"pb1.CWN", "pb3.CWN"}) {
        const auto at = line_of(good);
        ASSERT_NE(at, pane.end());
        EXPECT_NE(at->find(": Chi2 = "), std::string::npos) << *at;
    }
    const auto at = line_of("pb2.CWN");
    ASSERT_NE(at, pane.end());
    EXPECT_EQ(at->substr(at->size() - 10), ": left out");
    ASSERT_NE(at + 1, pane.end());
    EXPECT_EQ(*(at + 1), " => The refinement of pb2.CWN ended abnormally: nothing is written back "
                         "(details in pb.log)");
    ASSERT_GE(pane.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(pane.end() - 4, pane.end() - 1),
              (std::vector<std::string>{" => Data files left out:           1", " =>    pb2.CWN",
                                        " => Number of processed files:       2"}));
    EXPECT_EQ(pane.back(), " => Data files left out...Details in pb.log file");
    EXPECT_TRUE(g::Run_Failed);
    EXPECT_EQ(g::Sequential_File_Counter, 2);
    EXPECT_TRUE(fs::exists(dir / "pb1.prf"));
    EXPECT_TRUE(fs::exists(dir / "pb3.prf"));
    EXPECT_FALSE(fs::exists(dir / "pb2.prf"));
    // The third run starts where the first converged: one cycle more at most.
    lkrn_runtime::close_unit(g::Log_Unit);
    std::vector<int> cycles(1, 0);
    for (const std::string &l : lines_of(read_text(dir / "pb.log"))) {
        if (l == std::string(80, '-'))
            cycles.push_back(0);
        else if (l.find(">>> CYCLE:") != std::string::npos)
            ++cycles.back();
    }
    ASSERT_EQ(cycles.size(), 4u);
    EXPECT_LT(cycles[2], cycles[0]);
}

} // namespace

namespace {

// Every regular file of a folder, by name, with its bytes.
std::map<std::string, std::string> files_of(const fs::path &d) {
    std::map<std::string, std::string> out;
    for (const auto &e : fs::directory_iterator(d))
        if (e.is_regular_file())
            out[e.path().filename().string()] = read_text(e.path());
    return out;
}

const std::vector<std::string> Series_Args{"seq", "pb", "pb.CWN", "1", "2", "y"};

} // namespace

// A full disk through the run-time's fault seam, every write failing: the series keeps every
// earlier result whole (the kept .prf copies, the series table, the log, the control files), names
// on its pane each file it lost and ends with status 1. The program is wkstr's own frame run as a
// process of its own, the seam being read once a process.
TEST_F(Sequential_Gui, AFullDiskKeepsEveryEarlierResult) {
    if (const char *folder = std::getenv("LATKERN_TEST_WKSTR_FOLDER")) {
        // The child: wkstr on the series' command line, its pane on standard output.
        lkrn_sequential::detail::Run_Hook = nullptr;
        fs::current_path(folder);
        lkrn_gui_main::detail::Start_Hook = [] {
            for (const std::string &l : pane_lines())
                std::cout << l << "\n";
            return true;
        };
        std::vector<std::string> words{"wkstr"};
        words.insert(words.end(), Series_Args.begin(), Series_Args.end());
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        const int status = lkrn_gui_kit::kit_main(static_cast<int>(argv.size()), argv.data(), [&] {
            return lkrn_gui_main::Gui_Main(
                std::vector<std::string>(words.begin() + 1, words.end()));
        });
        std::cout.flush();
        // The fixture's own folder: the child ends before its tear-down.
        fs::remove_all(dir);
        std::_Exit(status);
    }
    copy_example();
    fs::copy_file(dir / "pbso4n.pcr", dir / "pb.pcr");
    fs::copy_file(dir / "PBSO4.CWN", dir / "pb1.CWN");
    fs::copy_file(dir / "PBSO4.CWN", dir / "pb2.CWN");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::vector<std::string> child{
        "--gtest_filter=Sequential_Gui.AFullDiskKeepsEveryEarlierResult",
        "LATKERN_TEST_WKSTR_FOLDER=" + dir.string()};
    const std::vector<std::string> args{child[0]};
    const auto good = lkrn_test::run_process(self, args, dir, "", {child[1]});
    ASSERT_EQ(good.status, 0) << good.out;
    ASSERT_NE(good.out.find(" => Normal end...Details in pb.log file"), std::string::npos)
        << good.out;
    const auto before = files_of(dir);
    for (const char *f : {"pb1.prf", "pb2.prf", "pb.seq", "pb.log", "pb_init_save.pcr"})
        ASSERT_GT(before.count(f) ? before.at(f).size() : 0u, 0u) << f;

    const auto full =
        lkrn_test::run_process(self, args, dir, "", {child[1], "LATKERN_WRITE_FAULT=28"});
    EXPECT_EQ(full.status, 1) << full.out;
    EXPECT_EQ(full.out.find("Normal end"), std::string::npos) << full.out;
    EXPECT_NE(full.out.find(" => Files not written...Details in pb.log file"), std::string::npos)
        << full.out;
    for (const char *lost :
         {"pb.prf (No space left on device)", "pb.log (No space left on device)"})
        EXPECT_NE(full.out.find(" => Error writing file: " + std::string(lost)), std::string::npos)
            << lost << "\n"
            << full.out;
    const auto after = files_of(dir);
    for (const auto &[name, text] : after)
        EXPECT_TRUE(before.count(name)) << name << " is new";
    for (const auto &[name, text] : before) {
        ASSERT_TRUE(after.count(name)) << name << " is gone";
        EXPECT_TRUE(after.at(name) == text) << name << " changed";
    }
}

namespace {

// A damaged data file in the series stops the program with the engine's stop box. Its log,
// where the run's messages went, ended on "Reading intensity file" without the cause of a GSAS
// file's stop, and the box of a free-format file (XYE) said only " Program interrupted", the
// file and line being in the log alone. The box now shows the run's last messages above its
// text, the log ends on that text, and the earlier file's results stay.
TEST_F(Sequential_Gui, ADamagedDataFileIsNamedInTheBoxAndTheLog) {
    struct Case {
        const char *name;
        const char *example, *control, *data, *ext;
        int line;             // the line of the second file replaced, 0 to cut it after line 40
        const char *replaced; // its new text
        std::vector<std::string> named; // what the box and the log's last lines say
    };
    const std::vector<Case> cases = {
        {"GSAS, a count that is no number",
         "pbso4n",
         "pbso4n.pcr",
         "PBSO4.CWN",
         ".CWN",
         40,
         " 1   220 1   2x4 1   219",
         {"Error in the input GSAS-file s2.CWN, line 40: the value set of point 372 (columns "
          "9-16) does not read: \" 1   2x4\""}},
        {"GSAS, a BANK line that is no number",
         "pbso4n",
         "pbso4n.pcr",
         "PBSO4.CWN",
         ".CWN",
         2,
         "BANK 1 29x9 292 CONST 1000 5 0 0",
         {"Error in the input GSAS-file s2.CWN, line 2: the item NCHAN does not read: \"29x9\""}},
        {"GSAS, a file cut short",
         "pbso4n",
         "pbso4n.pcr",
         "PBSO4.CWN",
         ".CWN",
         0,
         "",
         {"s2.CWN, line 2: the BANK line declares 2919 points, the file ends after 380 (line "
          "40)"}},
        {"XYE, an intensity that is no number",
         "lab6tof",
         "lab6tof.pcr",
         "PG3_17541.xye",
         ".xye",
         30,
         "6839.705798029 34.1x8664 2.001835",
         {"Error reading a profile DATA file: s2.xye\nFindFMT: invalid character in a numeric "
          "field !\n'6839.705798029 34.1x8664 2.001835'",
          "Please check your input file at line:     30 !\nProgram interrupted"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_sequential::detail::Run_Hook = nullptr;
        copy_example(c.example);
        fs::copy_file(dir / c.control, dir / "s.pcr", fs::copy_options::overwrite_existing);
        const std::string pattern = read_text(dir / c.data);
        std::string damaged;
        int n = 0;
        for (const std::string &l : lines_of(pattern)) {
            if (++n == c.line)
                damaged += std::string(c.replaced) + "\n";
            else if (c.line != 0 || n <= 40)
                damaged += l + "\n";
        }
        const std::string ext = c.ext;
        write_text(dir / ("s1" + ext), pattern);
        write_text(dir / ("s2" + ext), damaged);
        g::Sequential_Mode = 1;
        bool stopped = false;
        try {
            sgui::Run_Sequential_Gui("s s" + ext + " 1 2 y");
        } catch (const lkrn_runtime::Program_Stop &) {
            stopped = true;
        }
        EXPECT_TRUE(stopped);
        ASSERT_FALSE(boxes().empty());
        const std::string box = boxes().back();
        EXPECT_EQ(box.find("Stop/Warning Box: "), 0u) << box;
        lkrn_runtime::close_unit(g::Log_Unit);
        const std::vector<std::string> log = lines_of(read_text(dir / "s.log"));
        ASSERT_GE(log.size(), 6u);
        std::string log_end;
        for (auto l = log.end() - 6; l != log.end(); ++l)
            log_end +=
                std::string(lkrn_text::trim(l->substr(l->rfind("=>", 3) == 1 ? 3 : 0))) + "\n";
        for (const std::string &named : c.named) {
            EXPECT_NE(box.find(named), std::string::npos) << box;
            EXPECT_NE(log_end.find(named), std::string::npos) << log_end;
        }
        EXPECT_TRUE(fs::exists(dir / "s1.prf"));
        EXPECT_FALSE(fs::exists(dir / "s2.prf"));
        for (const std::string &f :
             {"s1" + ext, "s2" + ext, std::string("s1.prf"), std::string("s.log")})
            fs::remove(dir / f);
    }
}

} // namespace
