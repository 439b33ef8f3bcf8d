// Profile files opened through the File menu, the recent-files menu and the command line:
// at most one PRF profile, the question before replacing it, the recent list, and the names
// the recent menu refuses.
#include "plotter/dialogs/prf_open.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/menus/recent_files_menu.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"
#include "tests/plotter/kstr_runs.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

constexpr int Open_Prf = 40016;
constexpr int Recent[] = {40038, 40067, 40068, 40069, 40070};

class Prf_Open : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }
    // A one-phase column-layout file of three points, its title the name.
    fs::path prf(const std::string &name, float x0 = 10) {
        std::string t =
            name + "\n" +
            lkrn_runtime::write_fmt("(I3,I7,5F12.5,I5)", {1, 3, 1.54f, 1.54f, 0.f, 0.f, 0.f, 0}) +
            "\n    1     0     0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
        for (int i = 0; i < 3; ++i)
            t += lkrn_runtime::write_fmt("(f12.4,4('\t',f8.2))",
                                         {x0 + static_cast<float>(i), 10.f, 9.f, 1.f, 2.f}) +
                 "\n";
        t += lkrn_runtime::write_fmt(
                 "(F12.4,'\t        \t        \t        \t        \t',I8,'\t(',3I3,')\t',2I3)",
                 {x0 + 1.f, 0, 1, 1, 1, 0, 1}) +
             "\n";
        const fs::path f = home / "runs" / name;
        fs::create_directories(f.parent_path());
        write_file(f, t);
        return f;
    }
    // box: the answer to the box that follows the dialog, 0 for none.
    void open_by_menu(const fs::path &f, int box = 0) {
        kit::Kit_Answer a;
        a.path = f.string();
        answers.push_back(a);
        if (box != 0)
            answer(box);
        command(Open_Prf);
        flush();
    }
    static const p::Profile_Info &info(int k) { return p::Profile_List.ProfileInfos[k - 1]; }
    std::string last_text() const { return asked().empty() ? "" : asked().back().text; }
};

TEST_F(Prf_Open, OneProfileAtATimeAndTheQuestionBeforeReplacingIt) {
    const fs::path a = prf("a.prf"), b = prf("b.prf", 20);
    open_by_menu(a);
    auto &l = p::Profile_List;
    ASSERT_EQ(l.nperfiles, 1);
    EXPECT_EQ(info(1).kind, "PRF");
    EXPECT_TRUE(l.PrfLoaded);
    EXPECT_EQ(l.ProfilePRFactive, 1);
    EXPECT_EQ(p::Plot_State.xspace, "2theta");
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], a.string());
    EXPECT_EQ(asked().back().filter, "Input PRF File (*.prf)|*.prf;*.zlt|");

    // No: the list as it was, but the name enters the recent list.
    open_by_menu(b, 2);
    EXPECT_EQ(
        last_text(),
        "The main window contain a PRF profile:\r\ra.prf\r\rDo you want overwrite this profile?");
    EXPECT_EQ(asked().back().title, "Warning");
    EXPECT_EQ(l.nperfiles, 1);
    EXPECT_EQ(info(1).file_name, "a.prf");
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], b.string());
    EXPECT_EQ(p::Plot_Config.RecentFiles[1], a.string());

    // Yes with a data profile before it: replaced in place.
    p::Close_All_Profiles();
    add_profile(3, 10, 1);
    open_by_menu(a);
    ASSERT_EQ(l.nperfiles, 2);
    EXPECT_EQ(l.ProfilePRFactive, 2);
    open_by_menu(b, 1);
    EXPECT_EQ(l.nperfiles, 2);
    EXPECT_EQ(l.ProfilePRFactive, 2);
    EXPECT_EQ(info(2).file_name, "b.prf");
    EXPECT_FLOAT_EQ(l.Profiles[1].x[0], 20.0f);
    EXPECT_EQ(info(1).kind, "DATA");
}

// Files the reader refuses, opened from the menu over a loaded profile: the box says why, and
// the profile, the plot's axis and the recent list stay as they were.
TEST_F(Prf_Open, AFileThatDoesNotReadChangesNothing) {
    const fs::path a = prf("a.prf");
    open_by_menu(a);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    const auto recent = p::Plot_Config.RecentFiles;
    const std::string head =
        lkrn_runtime::write_fmt("(I3,I7,5F12.5,I5)", {1, 999999, 1.f, 1.f, 0.f, 0.f, 0.f, 0});
    struct Case {
        std::string name, text, message;
    };
    const Case cases[] = {
        {"none.prf", "", "ERROR 00: File not found"},
        {"empty.prf", "", "ERROR: Reading line 1"},
        {"title.prf", "title\n", "ERROR: Reading line 2"},
        {"igor.prf", "IGOR\nWAVES x\n", "ERROR: file type IGOR"},
        {"columns.prf", "t\n1 2 3\n", "Error in number of columns"},
        // 2.6 KB whose header asks for 10^6 points and 4 x 10^9 reflections.
        {"huge.prf",
         "t\n" + head + "\n2000000000 0 0\n" +
             " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n" + std::string(2600, 'x') +
             "\n",
         "Error reading profile for Prf=+3: 999999 points announced, 1 lines follow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path f = home / c.name;
        if (c.name != "none.prf")
            write_file(f, c.text);
        open_by_menu(f, 1);
        EXPECT_EQ(last_text(), c.message);
        EXPECT_EQ(asked().back().title, "Error Message");
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        EXPECT_TRUE(p::Profile_List.PrfLoaded);
        EXPECT_EQ(p::Profile_List.ProfilePRFactive, 1);
        EXPECT_EQ(info(1).file_name, "a.prf");
        EXPECT_EQ(p::Profile_List.Profiles[0].npts, 3);
        EXPECT_EQ(info(1).nref, 1);
        EXPECT_TRUE(info(2).label.empty());
        EXPECT_EQ(p::Plot_State.xspace, "2theta");
        EXPECT_EQ(p::Plot_Config.RecentFiles, recent);
    }

    // The list full: refused before reading.
    p::Profile_List.nperfiles = p::Max_Profiles;
    answer(1);
    p::Open_Prf_File(prf("b.prf").string());
    EXPECT_EQ(last_text(), "The maximum number of profiles has been attained!");
    EXPECT_EQ(p::Profile_List.nperfiles, p::Max_Profiles);
}

TEST_F(Prf_Open, TerminatorsOfASelection) {
    const fs::path a = prf("a.prf");
    p::Open_Prf_File(a.string() + std::string(2, '\0'));
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], a.string());
    answer(1);
    p::Open_Prf_File(a.string() + '\0' + "b.prf" + std::string(2, '\0'));
    EXPECT_EQ(last_text(), "Trying to select more than one file!");
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
}

TEST_F(Prf_Open, RecentEntriesByTheirExtension) {
    const fs::path a = prf("a.prf");
    p::Plot_Config.RecentFiles = {"/r/one.prf", "/r/two.prf", a.string(), "/r/four.prf",
                                  "/r/five.prf"};
    p::Update_Recent_Files_Menu();
    command(Recent[2]);
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Plot_Config.RecentFiles,
              (std::array<std::string, 5>{a.string(), "/r/two.prf", "/r/one.prf", "/r/four.prf",
                                          "/r/five.prf"}));

    const fs::path folder = home / "old.set";
    fs::create_directories(folder);
    for (const std::string &name :
         {std::string(prf("c.Prf").string()), (home / "runs" / "c.zlt").string(),
          (home / "runs" / "n.xye").string(), (folder / "run").string()}) {
        SCOPED_TRACE(name);
        p::Plot_Config.RecentFiles[0] = name;
        answer(1);
        command(Recent[0]);
        // The box shows the text without its trailing blank.
        EXPECT_EQ(last_text(), "Unknown file extension");
    }
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
    answer(1);
    p::Open_File_By_Extension("   ");
    EXPECT_EQ(last_text(), "Bad name: len_trim=0");
    answer(1);
    p::Open_File_By_Extension("/r/run");
    EXPECT_EQ(last_text(), "Bad name: without extension");
}

TEST_F(Prf_Open, ARefinementOfTwoPhasesIsPlottedWithTwoTickRows) {
    open_by_menu(lkrn_test_support::refined("lamno3n", "lamno3n_two_phases", -3));
    const auto &s = p::Plot_State;
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(s.PlotMode, "single");
    EXPECT_EQ(s.PhaseCount, 2);
    EXPECT_LT(s.TickTop[1], s.TickTop[0]);
    EXPECT_EQ(info(1).file_name, "lamno3n_two_phases.prf");
}

// kstr steps the tick rows of its phases by a sixteenth of the pattern's maximum before it
// rounds that maximum to the decimals it writes: a maximum rounded up to a multiple of 16
// leaves the rows one less apart than the maximum read back gives. One background count of the
// data makes the maximum, its deviation so large that the fit does not feel it.
TEST_F(Prf_Open, TickRowsOfAMaximumRoundedUpToAMultipleOf16) {
    struct Case {
        const char *count; // the count of point 100 (8 degrees), an F8.0 field of the bank
        int code;
    };
    // Written without decimals, with one, and scaled by 0.1 first (a maximum above 1e6).
    const Case cases[] = {{"159999.7", 3}, {"159999.7", -3}, {"15999.97", 3}, {"1599999.", -3}};
    const fs::path data = fs::path(lkrn_test_paths::examples_dir()) / "lamno3n" / "LaMnO3_50k.gsas";
    int run = 0;
    for (const Case &c : cases) {
        const std::string variant = "_max" + std::to_string(++run);
        SCOPED_TRACE(std::string(c.count) + " Prf " + std::to_string(c.code));
        std::string bank = lkrn_test_support::read_text(data);
        std::size_t at = 0;
        for (int line = 0; line < 2 + 100 / 5; ++line)
            at = bank.find('\n', at) + 1;
        bank.replace(at, 16, std::string(c.count) + "  99999.");
        const fs::path f = lkrn_test_support::refined("lamno3n", "lamno3n_two_phases", c.code,
                                                      variant, {}, {{"LaMnO3_50k.gsas", bank}});
        // The reflections of each phase, as the file's third line counts them.
        std::istringstream head(lkrn_test_support::read_text(f));
        std::string line;
        for (int i = 0; i < 3; ++i)
            std::getline(head, line);
        int first = 0, second = 0;
        std::istringstream(line) >> first >> second;
        ASSERT_GT(second, 0);
        open_by_menu(f, p::Profile_List.nperfiles > 0 ? 1 : 0);
        if (p::Profile_List.nperfiles != 1) {
            ADD_FAILURE() << "not opened";
            continue;
        }
        const auto &in = info(1);
        ASSERT_EQ(in.nref, first + second);
        EXPECT_EQ(std::count(in.phase.begin(), in.phase.begin() + in.nref, 1), first);
        EXPECT_EQ(std::count(in.phase.begin(), in.phase.begin() + in.nref, 2), second);
        EXPECT_EQ(p::Plot_State.PhaseCount, 2);
    }
}

// A refinement of two phases on counts of varying counting times whose profile file is asked
// for in each point's own time (Ins -11): the tick rows are stepped by the maximum of the
// counts written, which the plotter reads back (stepped by the maximum at the mean time, the
// rows of a file whose strongest peak was counted longest were refused).
TEST_F(Prf_Open, AVariableTimeRefinementOfTwoPhasesIsPlottedWithTwoTickRows) {
    const fs::path data = fs::path(lkrn_test_paths::examples_dir()) / "lamno3n" / "LaMnO3_50k.gsas";
    std::istringstream bank(lkrn_test_support::read_text(data));
    std::string line;
    std::getline(bank, line);
    std::getline(bank, line);
    // BANK n points records CONST start step (centidegrees) ...
    std::istringstream head(line.substr(4));
    std::string word;
    int points = 0;
    float start = 0, step = 0;
    head >> word >> points >> word >> word >> start >> step;
    std::string vtime = "variable time\nl2\nl3\nl4\n" +
                        lkrn_runtime::write_fmt("(3f10.4)", {start / 100, step / 100,
                                                             (start + (points - 1) * step) / 100}) +
                        "\n";
    int n = 0;
    // Value and sigma, ten fields of eight columns a line; times 1, 1.5, 2, 2.5 in turn.
    while (std::getline(bank, line) && n < points)
        for (std::size_t at = 0; at + 8 <= line.size() && n < points; at += 16) {
            const float t = 1.0f + 0.5f * static_cast<float>(n % 4);
            const float y = std::stof(line.substr(at, 8));
            vtime += lkrn_runtime::write_fmt("(f6.1,f10.0)", {t, std::round(y * t)});
            if (++n % 5 == 0 || n == points)
                vtime += "\n";
        }
    ASSERT_EQ(n, points);
    auto edit = [](std::string &pcr) {
        pcr.replace(pcr.find("\nLaMnO3_50k.gsas\n") + 1, 15, "vtime");
        // Ins, the eighth item of the line after the "!Ipr" heading.
        const std::size_t from = pcr.find('\n', pcr.find("!Ipr")) + 1;
        const std::size_t to = pcr.find('\n', from);
        std::istringstream items(pcr.substr(from, to - from));
        std::string out;
        int k = 0;
        for (std::string x; items >> x;)
            out += "   " + (++k == 8 ? std::string("-11") : x);
        pcr.replace(from, to - from, out);
    };
    const fs::path f = lkrn_test_support::refined("lamno3n", "lamno3n_two_phases", 3, "_time", edit,
                                                  {{"vtime.dat", vtime}});
    std::istringstream counts(lkrn_test_support::read_text(f));
    for (int i = 0; i < 3; ++i)
        std::getline(counts, line);
    int first = 0, second = 0;
    std::istringstream(line) >> first >> second;
    ASSERT_GT(second, 0);
    open_by_menu(f);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    const auto &in = info(1);
    ASSERT_EQ(in.nref, first + second);
    EXPECT_EQ(std::count(in.phase.begin(), in.phase.begin() + in.nref, 1), first);
    EXPECT_EQ(std::count(in.phase.begin(), in.phase.begin() + in.nref, 2), second);
    EXPECT_EQ(p::Plot_State.PhaseCount, 2);
}

// The engine's energy-dispersive profile opens in an energy space, labelled so, with x in keV.
TEST_F(Prf_Open, AnEnergyDispersiveRefinementIsPlottedInKeV) {
    const fs::path dir = home / "eds";
    fs::create_directories(dir);
    for (const char *f : {"nacl_eds.pcr", "nacl_eds.dat"})
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "energy_dispersive" / f, dir / f);
    std::string pcr = lkrn_test_support::read_text(dir / "nacl_eds.pcr");
    const std::string prf1 = "   0   0   1   0   0   0   1  10";
    ASSERT_NE(pcr.find(prf1), std::string::npos);
    pcr.replace(pcr.find(prf1), prf1.size(), "   0   0   1   0   0   0  -3  10");
    lkrn_test_support::write_text(dir / "nacl_eds.pcr", pcr);
    const std::vector<std::string> args{KSTR_PATH, "nacl_eds"};
    ASSERT_TRUE(
        lkrn_runtime::run_process(args, (dir / "screen.txt").string(), true, dir.string()).ok());
    open_by_menu(dir / "nacl_eds.prf");
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Plot_State.xspace, "Energy");
    EXPECT_EQ(p::Plot_State.XLegend, "Energy");
    // The refined zero, 0.05 keV, is the only shift of x.
    EXPECT_NEAR(p::Profile_List.Profiles[0].x[0], 10.0f - 0.05f, 2e-4f);
}

TEST_F(Prf_Open, CommandLineFile) {
    const fs::path a = prf("a.prf");
    w::WindowClose();
    flush();
    reset_records();
    start_plotter({a.string()});
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(info(1).file_name, "a.prf");
    EXPECT_TRUE(p::Profile_List.PrfLoaded);
}

} // namespace
