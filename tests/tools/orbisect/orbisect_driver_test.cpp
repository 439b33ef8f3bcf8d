// orbisect from its command line: the choice of the input file, the headers of the two
// outputs, the keywords and their stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tools/orbisect/orbisect.h"

namespace fs = std::filesystem;
namespace ob = lkrn_orbisect;

namespace {

std::string read_text(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

lkrn_test::Process_Result run(const lkrn_test::Scratch_Dir &dir,
                              const std::vector<std::string> &args, const std::string &input = {}) {
    return lkrn_test::run_process(ORBISECT_PATH, args, dir.path(), input);
}

const std::string Pnma = "TITLE test\nSPGR P n m a\nKVEC 0 0 0 GM\n";

const std::vector<std::string> Ks_Header{
    "   -------------------------------",
    "   Output of OrbISECT for Kestrand",
    "   -------------------------------",
    "   The group of lines starting with the symbol of space groups and ",
    "   finishing with the last keyword BASI, may be pasted into the PCR file",
    "  ",
};

} // namespace

TEST(OrbisectDriver, ChoiceOfTheInputFile) {
    {
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "Ho2.smb", Pnma);
        const auto r = run(dir, {"Ho2.smb"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(fs::exists(dir.path() / "Ho2.obr"));
        EXPECT_TRUE(fs::exists(dir.path() / "Ho2.ks"));
        EXPECT_NE(r.out.find(" => Normal End ... Results in file: Ho2.obr"), std::string::npos);
        EXPECT_EQ(lkrn_test::lines_of(read_text(dir.path() / "Ho2.ks")), Ks_Header);
    }
    {
        // XX.lkf wins over XX.smb; a comment after the code is dropped.
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "XX.lkf", "TITLE from lkf\nSPGR P -1\nKVEC 0 0 0\n");
        lkrn_test::write_file(dir.path() / "XX.smb", "TITLE from smb\nSPGR P -1\nKVEC 0 0 0\n");
        const auto r = run(dir, {"XX ! test"});
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string obr = read_text(dir.path() / "XX.obr");
        EXPECT_NE(obr.find(" => Title:from lkf"), std::string::npos);
        EXPECT_EQ(obr.find("from smb"), std::string::npos);
    }
    {
        // The prompt, when no argument is given.
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "typed.smb", Pnma);
        const auto r = run(dir, {}, "typed\n");
        EXPECT_NE(r.out.find(" => Code of the Input file (XX for XX.opr or XX.smb): "),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(dir.path() / "typed.obr"));
    }
}

TEST(OrbisectDriver, MissingFileCreatesNothing) {
    lkrn_test::Scratch_Dir dir;
    const auto r = run(dir, {"nothing"});
    EXPECT_EQ(r.status, 1);
    // Said once, with the file.
    EXPECT_EQ(lkrn_test::lines_of(r.out).back(),
              " => nothing.smb: Error opening the input file of code: nothing");
    EXPECT_EQ(r.out.find("Error opening"), r.out.rfind("Error opening")) << r.out;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Each stop ends with status 1 and its message once, on the console line that names the input
// and the line at fault; the input is left as it was.
TEST(OrbisectDriver, StopsOfTheKeywords) {
    struct Case {
        std::string input, screen;
        int line = 0;
    };
    const std::string site = "SPGR P n m a\nKVEC 0 0 0\n";
    const std::vector<Case> cases{
        {"TITLE t\nSPGR P n m a\n!KVEC 0 0 0\n# KVEC 0 0 0\n",
         " => Calculation of IRreps omitted ... no KVEC keyword given! "},
        {"KVEC 0 0 0\nSPGR P n m a\n",
         " => No information on space group is given, please provide SPGR/GEN before KVEC !", 1},
        // A group given after the vector has no G_k of its own until a KVEC follows it: the
        // sites given after it were analysed with the earlier group's operators.
        {site + "SPGR I 4/m m m\nATOM O O 0.1 0.25 0.3\n",
         " => Calculation of IRreps omitted ... no KVEC keyword given! "},
        {site + "ATOM O O 0.1 0.25 0.3\nGEN  x,y,z;-x,-y,-z\n",
         " => Calculation of IRreps omitted ... no KVEC keyword given! "},
        {"GEN  x,y,z;-x,-y,-z\nKVEC 0 0 0\nSPGR P n m a\nATOM Mn Mn 0 0 0\n",
         " => Calculation of IRreps omitted ... no KVEC keyword given! "},
        {"SPGR P n m a\nKVEC 0.5 0\n", " => Error reading KVEC 0.5 0", 2},
        // A fraction read 1 and stopped the read: k = (1, 0, 0), and (0, 0, 1), passed as read.
        {"SPGR P n m a\nKVEC 1/2 0 1/2 X\n", " => Error reading KVEC 1/2 0 1/2 X", 2},
        {"TITLE t\nSPGR P n m a\nKVEC 0 0 1/2 Z\n", " => Error reading KVEC 0 0 1/2 Z", 3},
        {"GEN x,y,z; foo\nKVEC 0 0 0\n", " => Please provide the generators in a XX.in file", 1},
        // Values that are no position: not finite, or beyond the reach of a real's fraction
        // (reducing 1e30 into the cell by steps of 1 never ended).
        {"SPGR P n m a\nKVEC nan 0 0\n", " => Error reading KVEC nan 0 0", 2},
        {"SPGR P n m a\nKVEC 0 1e40 0\n", " => Error reading KVEC 0 1e40 0", 2},
        {site + "ATOM Mn2 Mn 1e40 0 0.5\n", " => Error reading ATOM Mn2 Mn 1e40 0 0.5", 3},
        {site + "ATOM Mn2 Mn 0 1e30 0.5\n", " => Error reading ATOM Mn2 Mn 0 1e30 0.5", 3},
        {site + "ATOM Mn Mn 0.0 0.x 0.5\n",
         " => Error reading ATOM Mn Mn 0.0 0.x 0.5: \"0.x\" is not a number", 3},
        {site + "SUBL Mn 2\nMn_1 0 0 0.5\nMn_2 0.1 0.2 0.3\n",
         " => The program has finished with errors!", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "s.smb", c.input);
        const auto r = run(dir, {"s"});
        EXPECT_EQ(r.status, 1);
        const std::string where = c.line > 0 ? ", line " + std::to_string(c.line) : "";
        std::string reason = c.screen.substr(4);
        reason.erase(reason.find_last_not_of(' ') + 1);
        EXPECT_EQ(lkrn_test::lines_of(r.out).back(), " => s.smb" + where + ": " + reason);
        EXPECT_EQ(r.out.find(reason), r.out.rfind(reason)) << r.out;
        EXPECT_EQ(read_text(dir.path() / "s.smb"), c.input);
        // Nothing is written: no listing or block cut short at the line at fault.
        std::vector<std::string> left;
        for (const auto &e : fs::directory_iterator(dir.path()))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"s.smb"});
    }
}

// A group that cannot be set up is named at the SPGR or GEN line that gives it, wherever the
// KVEC that sets it up stands; a later SPGR takes over the line. The numbers are counted by hand.
TEST(OrbisectDriver, AGroupThatCannotBeSetUpIsNamedAtItsLine) {
    struct Case {
        std::string input, group;
        int line;
    };
    const std::string tail = "BASIR AXIAL\nKVEC 0.5 0.5 0.5 L\nATOM Mn Mn 0 0 0\n";
    const std::vector<Case> cases{
        {"TITLE MnO\nSPGR Q 7\n" + tail, "Q 7", 2},
        {"TITLE MnO\n! a remark\n\nSPGR 999\n" + tail, "999", 4},
        {"SPGR P 4/q\n" + tail, "P 4/q", 1},
        {"TITLE t\nGEN  x,y,z; foo\n" + tail, "x,y,z; foo", 2},
        // A group given twice: the second, refused one is named.
        {"TITLE t\nSPGR F m -3 m\nBASIR AXIAL\nSPGR R -3 q\nKVEC 0 0 0\n", "R -3 q", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "g.smb", c.input);
        const auto r = run(dir, {"g"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(" => Generators of the Space group: " + c.group + " not determined!"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(lkrn_test::lines_of(r.out).back(),
                  " => g.smb, line " + std::to_string(c.line) +
                      ": Please provide the generators in a XX.in file");
    }
    // The same inputs with a group the tables know run to their end.
    for (const std::string group : {"SPGR F m -3 m", "SPGR I 41/a m d:2", "SPGR R -3 c"}) {
        SCOPED_TRACE(group);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "g.smb", "TITLE t\n" + group + "\n" + tail);
        const auto r = run(dir, {"g"});
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

// The generators are the text after GEN and its blanks, however many, as the window reads
// them: with one blank the first character was lost, and "-x,-y,z;-x,y,-z" (P 2 2 2) built
// the group of x,-y,z and -x,y,-z (P 1 2/m 1) without a word. The operators of G_k at k = 0
// are those of the group, closed by hand.
TEST(OrbisectDriver, GeneratorsFollowTheKeywordWhateverItsBlanks) {
    struct Case {
        std::string line;
        std::vector<std::string> ops;
    };
    const std::vector<Case> cases{
        {"GEN -x,-y,z;-x,y,-z", {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}},
        {"GEN  -x,-y,z;-x,y,-z", {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}},
        {"GEN    -x,-y,z;-x,y,-z", {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}},
        {"gen x+1/2,-y+1/2,-z;-x,y+1/2,-z+1/2",
         {"x,y,z", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x-1/2,-y+1,z+1/2"}},
        {"GEN -x,-y,-z", {"x,y,z", "-x,-y,-z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "g.smb",
                              "TITLE gen\n" + c.line + "\nKVEC 0 0 0 GM\nATOM A Fe 0.1 0.2 0.3\n");
        const auto r = run(dir, {"g"});
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string obr = read_text(dir.path() / "g.obr");
        const std::string given = c.line.substr(c.line.find_first_not_of(' ', 3));
        EXPECT_NE(obr.find(" => List of space group generators: " + given + "\n"),
                  std::string::npos);
        std::vector<std::string> ops;
        for (const std::string &l : lkrn_test::lines_of(obr))
            if (l.rfind("  Operator of Gk Number(", 0) == 0)
                ops.push_back(l.substr(l.find("): ") + 3));
        EXPECT_EQ(ops, c.ops);
    }
}

TEST(OrbisectDriver, KeywordsAndValues) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file(
        dir.path() / "k.smb",
        "title lower\nGEN  x,y,z;-x,-y,-z\nbasir axial\nkvec 0.4999 0 0.3333 GM\n");
    const auto r = run(dir, {"k"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string obr = read_text(dir.path() / "k.obr");
    EXPECT_NE(obr.find(" => Title:lower"), std::string::npos);
    EXPECT_NE(obr.find(" => List of space group generators: x,y,z;-x,-y,-z"), std::string::npos);
    EXPECT_NE(obr.find(" => Propagation vector:   0.5000  0.0000  0.3333"), std::string::npos);
    EXPECT_NE(obr.find(" => BZ-point labelled as GM"), std::string::npos);
}

TEST(OrbisectKvec, SnapsToSpecialFractions) {
    const ob::Vec3f a = ob::snap_kvec({0.4999f, 0.0f, 0.3333f});
    EXPECT_EQ(a[0], 0.5f);
    EXPECT_EQ(a[1], 0.0f);
    EXPECT_EQ(a[2], 1.0f / 3.0f);
    EXPECT_EQ(ob::snap_kvec({-0.2501f, 0, 0})[0], -0.25f);
    EXPECT_EQ(ob::snap_kvec({0.0005f, 0, 0})[0], 0.0005f);
    EXPECT_EQ(ob::snap_kvec({0.9995f, 0, 0})[0], 0.9995f);
}
