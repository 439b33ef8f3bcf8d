// Start-up of the supercell program: names of the input and result files, the launcher's
// last folder, a missing input, an unknown search kind.
#include "tests/tools/supercell/supercell_fixture.h"

#include <cstdlib>

namespace supercell_test {

using namespace supercell_var;

// Checks how the program finds its input and names its result. Two tests call the name and
// settings functions alone; the others start the whole program through run() and look at its
// status, the lines shown, the waits and the files left behind. A name given as argument is
// completed by the command rule, while a run without arguments asks the file dialog. Tests that
// change the environment or the working directory put them back before they end, since the whole
// process shares both.
TEST(SupercellNames, CommandTextGivesInputAndResult) {
    // Only a lower-case ".sat" at the very end counts as the extension, and only one is replaced:
    // "x.sat.sat" gives "x.sat.sup". "ABC.SAT" is taken as a bare name, so both endings are
    // appended to it.
    struct Case {
        const char *text, *in, *out;
    } cases[] = {{"abc", "abc.sat", "abc.sup"},
                 {"abc.sat", "abc.sat", "abc.sup"},
                 {"x.sat.sat", "x.sat.sat", "x.sat.sup"},
                 {"ABC.SAT", "ABC.SAT.sat", "ABC.SAT.sup"}};
    for (const auto &c : cases) {
        const Run_Names n = names_from_command(c.text);
        EXPECT_EQ(n.In_File, c.in) << c.text;
        EXPECT_EQ(n.Out_File, c.out) << c.text;
    }
    // A chosen path is split after its last slash, and the result name ends at the first dot of
    // the file name: "my.run.sat" gives "my.sup".
    const Run_Names d = names_from_choice("/data/my.run.sat");
    EXPECT_EQ(d.Last_Dir, "/data/");
    EXPECT_EQ(d.In_File, "my.run.sat");
    EXPECT_EQ(d.Out_File, "my.sup");
    EXPECT_EQ(names_from_choice("plain").Out_File, "plain.sup");
}

TEST_F(Supercell_Test, SettingsLineGivesLastDirectory) {
    // A missing slash is added to a folder, but a drive such as "C:" stays as it is and a slash
    // already there is not doubled. A longer key that merely begins with LastDirectory does not
    // match.
    struct Case {
        const char *line, *last;
    } cases[] = {{"LastDirectory  = /data/run", "/data/run/"},
                 {"LastDirectory=C:", "C:"},
                 {"LastDirectory = /data/run/", "/data/run/"},
                 {"LastDirectoryX = /no", ""}};
    for (const auto &c : cases) {
        // The Editor line in front shows that other settings are passed over.
        const std::string f = write("tks.set", std::string("Editor = vi\n") + c.line + "\n");
        EXPECT_EQ(read_last_dir(f), c.last) << c.line;
    }
    EXPECT_EQ(read_last_dir((dir / "none.set").string()), "");
}

TEST_F(Supercell_Test, DialogStartsInLastDirectoryAndWritesThere) {
    // The test's folder plays two parts: KESTRAND points to it as the place of tks.set, and the
    // setting in that file names it as the last directory.
    write("tks.set", "! launcher\nLastDirectory  = " + dir.string() + "\n");
    const std::string sat = copy("hand_supercell.sat");
    fs::rename(sat, dir / "my.run.sat");
    ::setenv("KESTRAND", dir.c_str(), 1);
    chosen = (dir / "my.run.sat").string();
    // A failed EXPECT carries on, so the variable is still removed afterwards.
    EXPECT_EQ(run({}), 0);
    ::unsetenv("KESTRAND");
    ASSERT_EQ(asked_folders.size(), 1u);
    EXPECT_EQ(asked_folders[0], dir.string() + "/");
    EXPECT_TRUE(fs::exists(dir / "my.sup"));
    // The message gives the bare result name, although the file lies in the chosen folder.
    EXPECT_TRUE(shows(" ==> Results stored in the my.sup file ... press <enter> to close"));
    EXPECT_EQ(waits, 1);
}

TEST_F(Supercell_Test, MissingInputWarnsAndWaits) {
    const std::string base = (dir / "abc").string();
    EXPECT_NE(run({base}), 0);
    EXPECT_TRUE(
        shows(" => Warning! ... File: " + base + ".sat not found! ... press <enter> to close"));
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(fs::exists(dir / "abc.sup"));
    // A cancelled dialog leaves the name empty.
    shown.clear();
    // No answer was set in chosen, so the dialog counts as cancelled. The empty name gets no
    // ".sat", which leaves two blanks in the message.
    EXPECT_NE(run({}), 0);
    EXPECT_TRUE(shows(" => Warning! ... File:  not found! ... press <enter> to close"));
}

TEST_F(Supercell_Test, InvalidSearchKindEndsWithCpuTimes) {
    // With Kvt = 2 nothing is read after the observations, so the input is accepted and the kind
    // is refused only later, with status 0.
    write("kv2.sat", "Kvt 2\n1 0.1 5 1 3 2\n4 5 6 90 90 90 1.5406\n30\n");
    EXPECT_EQ(run({(dir / "kv2").string()}), 0);
    EXPECT_TRUE(shows(" => Invalid KV parameter!"));
    // The CPU block once (it was shown twice).
    const std::vector<std::string> tail(shown.end() - 7, shown.end());
    // The times are exactly 0.00 because SetUp() fixed the CPU time.
    const std::vector<std::string> expect = {"                  Total CPU-Time",
                                             "             CPU-seconds:           0.00",
                                             "             CPU-minutes:           0.00",
                                             "             CPU-hours  :           0.00",
                                             "",
                                             " ==> Results stored in the " +
                                                 (dir / "kv2").string() +
                                                 ".sup file ... press <enter> to close"};
    // The first of the seven lines stands before the block and is left out of the comparison.
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, tail.end()), expect);
    const std::string sup = read(dir / "kv2.sup");
    EXPECT_NE(sup.find(" => NO. of observations:    1\n"), std::string::npos);
    // The times are shown on the screen only and do not go into the result file.
    EXPECT_EQ(sup.find("CPU"), std::string::npos);
    EXPECT_EQ(waits, 1);
}

// An empty input, or one whose numbers cannot be read, is refused with its reason before the
// result file is opened: the results of an earlier run stay whole.
TEST_F(Supercell_Test, UnreadableInputLeavesTheResultFileWhole) {
    const struct {
        const char *text, *said;
    } cases[] = {
        {"", "is empty"},
        {"Fe3O4 superstructure\nnot numbers at all\n", " => No observation given"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        write("bad.sat", c.text);
        // Written anew for each case, so that a result damaged by one case cannot affect the next.
        write("bad.sup", "results of the last good run\n");
        shown.clear();
        waits = 0;
        EXPECT_NE(run({(dir / "bad").string()}), 0);
        EXPECT_EQ(read(dir / "bad.sup"), "results of the last good run\n");
        bool said = false;
        // The reason is only part of a line, whereas shows() compares whole lines.
        for (const auto &l : shown)
            said = said || l.find(c.said) != std::string::npos;
        EXPECT_TRUE(said) << ::testing::PrintToString(shown);
        EXPECT_EQ(waits, 1);
        EXPECT_FALSE(shows(" ==> Results stored in the " + (dir / "bad").string() +
                           ".sup file ... press <enter> to close"));
    }
}

// A job named without its extension in a folder whose name holds ".sat": the input is the
// job's .sat file and the result lies beside it, given relative or absolute.
TEST_F(Supercell_Test, AFolderNamedWithSatIsNoExtension) {
    const fs::path back = fs::current_path();
    fs::create_directories(dir / "work");
    // Relative names start from here, and a result written to the working directory by mistake
    // would turn up in this otherwise empty folder.
    fs::current_path(dir / "work");
    // The three names hold ".sat" inside a word, at the end and before another dot.
    for (const std::string folder : {"my.satellite", "run.sat", "obs.sat.d"}) {
        SCOPED_TRACE(folder);
        fs::create_directories(dir / folder);
        fs::copy_file(data("hand_supercell.sat"), dir / folder / "hand.sat");
        for (const std::string &name :
             {"../" + folder + "/hand", (dir / folder / "hand").string()}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(run({name}), 0);
            EXPECT_TRUE(fs::exists(dir / folder / "hand.sup"));
            // Removed so that the absolute name cannot pass on the result of the relative one.
            fs::remove(dir / folder / "hand.sup");
        }
    }
    EXPECT_TRUE(fs::is_empty(dir / "work"));
    // These are the names that would come from cutting the path at the folder's ".sat".
    EXPECT_FALSE(fs::exists(dir / "my.sup") || fs::exists(dir / "run.sup") ||
                 fs::exists(dir / "obs.sup"));
    // Must come before TearDown() removes the folder the process is standing in.
    fs::current_path(back);
}

TEST_F(Supercell_Test, LongPathIsKeptWhole) {
    fs::path deep = dir;
    // Four names of 30 characters add more than 120 to the path, well past the 80 checked below.
    for (int i = 0; i < 4; ++i)
        deep /= "a_folder_name_of_thirty_chars_";
    fs::create_directories(deep);
    fs::copy_file(data("hand_supercell.sat"), deep / "hand.sat");
    ASSERT_GT((deep / "hand").string().size(), 80u);
    EXPECT_EQ(run({(deep / "hand").string()}), 0);
    EXPECT_TRUE(fs::exists(deep / "hand.sup"));
}

} // namespace supercell_test
