// Configuration, folders and the recent-files list, on the records alone.
#include "plotter/state/plot_config.h"

#include <filesystem>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
namespace fs = std::filesystem;
using lkrn_test_support::Records_Test;

using Plot_Config_Test = Records_Test;

TEST_F(Plot_Config_Test, IdentityAndSettingsFileNames) {
    configure();
    const auto &c = p::Plot_Config;
    EXPECT_EQ(c.ProgramName, "Curvista-2006");
    EXPECT_EQ(c.VersionText, "Version: 0.50");
    EXPECT_EQ(c.OsTag, "LINU");
    EXPECT_EQ(c.PathSeparator, '/');
    EXPECT_EQ(c.LineEnd, "\r\n");
    // The digits 050 match the 0.50 of the version text, so the two expectations have to change
    // together.
    EXPECT_EQ(c.SettingsFileName, "cvplt050.set");
    EXPECT_EQ(c.RecentListFileName, "curvista.mlf");
    for (const auto &e : c.RecentFiles)
        EXPECT_EQ(e, "-");
    EXPECT_EQ(c.WorkDirAtStart, fs::current_path().string());
    EXPECT_EQ(p::Plot_Preferences.text_editor, "xdg-open");
    EXPECT_EQ(p::Plot_Preferences.console_prefix, "xterm -e");
    EXPECT_EQ(p::Plot_Preferences.refinement_exe, "wkstr");
}

TEST_F(Plot_Config_Test, LastDirectoryFromTheLauncherOrTheLastRun) {
    const fs::path a = home / "a", b = home / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    struct Case {
        const char *what;
        std::string tks;      // "" none
        std::string last_run; // curvista.dir, "" none
        fs::path expect;
    };
    // An empty tks means that the file does not exist, which differs from a file without the LASTD
    // entry. Only a missing tks.set lets curvista.dir decide; a present one without the entry
    // leaves the folder empty.
    const Case cases[] = {
        {"LASTD in any case, blanks around it; a later one ignored",
         "! launcher\n\n  LastDirectory =  " + a.string() + "  \nLASTD=" + b.string() + "\n",
         b.string() + "\n", a},
        {"tks.set without LASTD: curvista.dir not read", "! nothing\nOTHER = 1\n",
         b.string() + "\n", ""},
        {"no tks.set: the last run's folder", "", b.string() + "\n", b},
    };
    for (const Case &k : cases) {
        // Init_Directories() may have changed the working folder in the round before, and
        // configure() takes the present folder as its start. Without the way back, a case would
        // begin in the folder of its predecessor.
        fs::current_path(start);
        // Both files are removed first, because a case with an empty text writes none and would
        // otherwise read those of an earlier case.
        fs::remove(suite / "tks.set");
        fs::remove(suite / "curvista.dir");
        if (!k.tks.empty())
            write_file(suite / "tks.set", k.tks);
        if (!k.last_run.empty())
            write_file(suite / "curvista.dir", k.last_run);
        p::Plot_Config = {};
        configure();
        p::Init_Directories();
        EXPECT_EQ(p::Plot_Config.SuiteFolder, suite.string()) << k.what;
        EXPECT_EQ(p::Plot_Config.SettingsFolder, suite.string()) << k.what;
        EXPECT_EQ(p::Plot_Config.LastDirectory, k.expect.string()) << k.what;
        // With no folder found, the working folder must stay where it was, at start.
        EXPECT_EQ(fs::current_path(), k.expect.empty() ? start : k.expect) << k.what;
    }
}

TEST_F(Plot_Config_Test, LastControlFileOfTheRefinementProgram) {
    struct Case {
        std::string file;
        std::string expect;
    };
    // The first line is a folder and the second a file name. They are joined unless the name is an
    // absolute path, which then stands alone. A missing or blank second line gives no control
    // file, not the bare folder.
    const Case cases[] = {
        {"/data/run 1/\nni.pcr\n", "/data/run 1/ni.pcr"},
        {"/data/run 1/\n/other/pb.pcr\n", "/other/pb.pcr"},
        {"/data/run 1/\n", ""},
        {"/data/\n   \n", ""},
    };
    for (const Case &k : cases) {
        write_file(suite / ".kestrand_dir", k.file);
        p::Plot_Config = {};
        configure();
        p::Init_Directories();
        EXPECT_EQ(p::Plot_Config.LastControlFile, k.expect) << k.file;
    }
}

// Taking the variable away does not affect other tests, since SetUp() sets it anew for each one.
TEST_F(Plot_Config_Test, WithoutTheSuiteVariableTheHomeSettingsFolderServes) {
    ::unsetenv("KESTRAND");
    const fs::path kss = home / ".kss";
    fs::create_directories(kss);
    fs::create_directories(home / "w");
    write_file(kss / "curvista.dir", (home / "w").string() + "\n");
    configure();
    p::Init_Directories();
    EXPECT_EQ(p::Plot_Config.SuiteFolder, "");
    EXPECT_EQ(p::Plot_Config.SettingsFolder, kss.string());
    EXPECT_EQ(fs::current_path(), home / "w");
}

TEST_F(Plot_Config_Test, RecentFilesOrder) {
    struct Case {
        std::vector<std::string> before;
        std::string added;
        std::vector<std::string> after;
    };
    // A name already in the list changes places with the first entry and the others stay: adding C
    // to A B C D E gives C B A D E, not C A B D E. A new name moves all down and drops the last.
    // In the fourth case the blanks around C are cut off and the last of the two matches is the
    // one exchanged, so A lands at the end.
    const Case cases[] = {
        {{"A", "B", "C", "D", "E"}, "C", {"C", "B", "A", "D", "E"}},
        {{"A", "B", "C", "D", "E"}, "X", {"X", "A", "B", "C", "D"}},
        {{"A", "B", "C", "D", "E"}, "A", {"A", "B", "C", "D", "E"}},
        {{"A", "B", "C", "D", "C"}, " C ", {"C", "B", "C", "D", "A"}},
        {{"-", "-", "-", "-", "-"}, "N", {"N", "-", "-", "-", "-"}},
    };
    for (const Case &k : cases) {
        for (int i = 0; i < 5; ++i)
            p::Plot_Config.RecentFiles[i] = k.before[i];
        p::Add_Recent_File(k.added);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(p::Plot_Config.RecentFiles[i], k.after[i]) << k.added << " entry " << i;
    }
}

TEST_F(Plot_Config_Test, RecentListIsKeptInTheStartFolder) {
    configure();
    // The list file does not exist yet; reading must leave the entries at "-" and not fail.
    p::Read_Recent_Files();
    for (const auto &e : p::Plot_Config.RecentFiles)
        EXPECT_EQ(e, "-");
    write_file(start / "curvista.mlf", "/x/one.prf\n  /x/two.dat  \n");
    p::Read_Recent_Files();
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], "/x/one.prf");
    EXPECT_EQ(p::Plot_Config.RecentFiles[1], "/x/two.dat");
    EXPECT_EQ(p::Plot_Config.RecentFiles[2], "-");
    // Leaving the start folder shows that the list is written where the program started, not in
    // the folder that is current at the time.
    fs::current_path(home);
    p::Add_Recent_File("/x/three.xy");
    p::Write_Recent_Files();
    // Five lines are written even with three names, and the unused entries appear as "-". The new
    // name pushed the two older ones down by one.
    EXPECT_EQ(read_file(start / "curvista.mlf"), "/x/three.xy\n/x/one.prf\n/x/two.dat\n-\n-\n");
    EXPECT_FALSE(fs::exists(home / "curvista.mlf"));

    // A write that fails keeps the old list whole.
    lkrn_runtime::fail_next_write(ENOSPC);
    p::Add_Recent_File("/x/four.xy");
    p::Write_Recent_Files();
    // The name four.xy is in the list in memory but not in the file, which still has the content
    // of the last write that succeeded.
    EXPECT_EQ(read_file(start / "curvista.mlf"), "/x/three.xy\n/x/one.prf\n/x/two.dat\n-\n-\n");
    fs::remove(start / "curvista.mlf");
}

} // namespace
