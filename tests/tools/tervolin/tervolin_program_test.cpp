// Tervolin as a process: the menu answered on standard input, the screen and the report file.
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/tervolin/tervolin_test_util.h"

namespace fs = std::filesystem;

namespace {

#ifdef TERVOLIN_PATH

// A run in the test's folder, with a suite folder holding Docs/magnetic_data.txt; the first
// answer (the moment form) is given here.
lkrn_test::Process_Result tervolin(const std::string &answers, const std::string &form = "1",
                                   std::vector<std::string> env = {}) {
    // Built on the first call in a scratch folder and reused by later ones, so a test can run the
    // program several times.
    const fs::path suite = fs::current_path() / "suite";
    if (!fs::exists(suite / "Docs"))
        fs::create_directories(suite / "Docs");
    // A link to the committed database, so the program reads that very file and not a copy of it.
    if (!fs::exists(suite / "Docs" / "magnetic_data.txt"))
        fs::create_symlink(tervolin_test::committed_database(),
                           suite / "Docs" / "magnetic_data.txt");
    // A caller that passes its own environment replaces this entry altogether; the test of where
    // the database is found uses that to point KESTRAND at an empty folder.
    if (env.empty())
        env.push_back("KESTRAND=" + suite.string());
    // The moment form goes ahead of the answers because the program asks for it before its menu.
    return lkrn_test::run_process(TERVOLIN_PATH, {}, fs::current_path(), form + "\n" + answers,
                                  env);
}

// The search resumes one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}

TEST(TervolinProgram, SelectionsOfPnmaPrimePrime) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string answers;
    };
    // Five ways to reach entry 546: BNS number, BNS symbol, OG number, Litvin number (the 509 that
    // ends 62.8.509), and the BNS number again with stray blanks around the answers.
    for (const std::string answers :
         {"5\n62.448\n", "4\nPn'ma'\n", "3\n62.8.509\n", "1\n509\n", " 5\n62.448   \n"}) {
        SCOPED_TRACE(answers);
        // The blank lines keep the standard setting and lead back to the menu, where 0 ends the
        // program with status 0.
        const auto r = tervolin(answers + "\n\n0\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(has(r.out, " Group Ordering Number (BNS):  546\n"
                               "         Magnetic Group type:    3\n"
                               "      Magnetic Group Symbols: BNS:62.448 Pn'ma'                "
                               "  OG:62.8.509 Pn'ma'               \n"))
            << r.out;
        EXPECT_TRUE(has(r.out, "   Number of operators:   8\n"
                               "   #  1:                 (1|0,0,0)   #  2:              "
                               "(2y|0,1/2,0)   #  3:                (-1|0,0,0)   #  4:     "
                               "         (my|0,1/2,0)  \n"));
        EXPECT_TRUE(has(r.out, "   Wyckoff site #  1:    8   8d\n"));
        // The count is exact, so a site printed twice or left out fails even though the first one
        // is right.
        EXPECT_EQ(count(r.out, "   Wyckoff site #"), 4);
    }
}

TEST(TervolinProgram, ReportFileOfPnmaPrimePrime) {
    lkrn_test::Scratch_Dir dir;
    tervolin("5\n62.448\n\n\n0\n");
    const std::string f = lkrn_test::read_file("tervolin_debug.txt");
    // The start of the report, compared line by line; blank lines and trailing blanks count, since
    // whole strings are compared.
    const std::vector<std::string> expected{
        " ",
        "",
        " Group Ordering Number (BNS):  546",
        "         Magnetic Group type:    3",
        "      Magnetic Group Symbols: BNS:62.448 Pn'ma'                  OG:62.8.509 Pn'ma'  "
        "             ",
        "",
        "   ------------------------- ",
        "   Common BNS-OG Description ",
        "   ------------------------- ",
        "",
        "   Number of operators:   8",
        "   #  1:                 (1|0,0,0)   #  2:              (2y|0,1/2,0)   #  3:          "
        "      (-1|0,0,0)   #  4:              (my|0,1/2,0)  ",
        "   #  5:         (2x|1/2,1/2,1/2)'   #  6:           (2z|1/2,0,1/2)'   #  7:         "
        "(mx|1/2,1/2,1/2)'   #  8:           (mz|1/2,0,1/2)'  ",
        "  ",
        "  Number of lattice translations:   3",
        "   #  1:             ( 1,0,0)      1.0000  0.0000  0.0000",
        "   #  2:             (0, 1,0)      0.0000  1.0000  0.0000",
        "   #  3:             (0,0, 1)      0.0000  0.0000  1.0000",
        "  ",
        "  Number of Wyckoff positions:   4",
        "  ",
        "   Wyckoff site #  1:    8   8d",
        "   #  1:                       (x,y,z;u,v,w)   Cryst:  1  0  0  0  1  0  0  0  1  Mag: "
        " 1  0  0  0  1  0  0  0  1  Tr:  0.0000  0.0000  0.0000",
    };
    const std::vector<std::string> lines = lkrn_test::lines_of(f);
    // Asserted because the loop indexes lines up to expected.size() - 1.
    ASSERT_GE(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // Site 4c has y fixed at 1/4: the middle row of Cryst is zero and the constant appears under
    // Tr as 0.2500, while Mag keeps just its middle entry.
    EXPECT_TRUE(has(f, "   #  1:                     (x,1/4,z;0,v,0)   Cryst:  1  0  0  0  0  0 "
                       " 0  0  1  Mag:  0  0  0  0  1  0  0  0  0  Tr:  0.0000  0.2500  0.0000\n"));
    // A type-3 group has one description common to BNS and OG, so the OG heading must not appear.
    EXPECT_FALSE(has(f, "Opechowski"));

    // The moment form of the positions.
    tervolin("5\n62.448\n\n\n0\n", "2");
    // Form 2 writes the moment as 0,my,0 followed by a sign, where form 1 has 0,v,0 inside the
    // brackets.
    EXPECT_TRUE(has(lkrn_test::read_file("tervolin_debug.txt"),
                    "   #  1:                   x,1/4,z 0,my,0 -1   Cryst:"));
}

TEST(TervolinProgram, TypeFourGroupsHaveTheirOgDescription) {
    lkrn_test::Scratch_Dir dir;
    // Litvin 1270 is entry 1262; its OG family 153 takes the hexagonal labels.
    auto r = tervolin("1\n1270\n\n\n0\n");
    EXPECT_TRUE(
        has(r.out, " Group Ordering Number (BNS): 1262\n         Magnetic Group type:    4\n"));
    // The 2c agrees with the third OG lattice vector (0,0,2) that the database test checks for
    // this entry.
    EXPECT_TRUE(has(r.out, "       OG-BNS transformation: (0,0,0; a,b,2c)\n"));
    EXPECT_TRUE(has(r.out, "#  2:              (3z|0,0,1/3)"));
    EXPECT_TRUE(has(r.out, "   Number of OG operators:  12\n"));

    r = tervolin("5\n62.456\n\n\n0\n");
    // The two numberings may place a type-4 group in different families: here 62 in BNS and 74 in
    // OG.
    EXPECT_TRUE(has(r.out, "BNS:62.456 P_Inma                  OG:74.11.660 I_Pm'ma'"));
    EXPECT_TRUE(has(r.out, "   Belov-Neronova-Smirnova Description \n"));
    EXPECT_TRUE(has(r.out, "  Number of BNS Wyckoff positions:  10\n"));
    EXPECT_TRUE(has(r.out, "   Opechowski-Guccione Description \n"));
    EXPECT_TRUE(has(r.out, "  Number of OG lattice translations:"));
    // The OG description has operators and lattice only.
    EXPECT_FALSE(has(r.out, "Number of OG Wyckoff"));
    // The file is read after the second run. A count of exactly 10 shows that nothing of the first
    // run's sites is left in it and that the OG part adds none.
    const std::string f = lkrn_test::read_file("tervolin_debug.txt");
    EXPECT_EQ(count(f, "   Wyckoff site #"), 10);
}

// A site's line gives its positions, then its multiplicity with its letter (International
// Tables' label): centred, type-4 and hexagonal groups.
TEST(TervolinProgram, WyckoffSitesShowTheirMultiplicity) {
    lkrn_test::Scratch_Dir dir;
    // The second number is the listed positions times the centring vectors that repeat them: 48 *
    // 4 = 192 and 1 * 4 = 4 for the F-centred 225.116, 8 * 2 = 16 for the C-centred 63.457.
    // Without centring the two numbers are equal, as in 24 and 24l.
    const std::vector<std::array<std::string, 2>> cases{
        {"225.116", "   Wyckoff site #  1:   48 192l\n"},
        {"225.116", "   Wyckoff site # 12:    1   4a\n"},
        {"63.457", "   Wyckoff site #  1:    8  16h\n"},
        {"62.456", "   Wyckoff site #  1:   16  16j\n"},
        {"194.263", "   Wyckoff site #  1:   24  24l\n"},
    };
    for (const auto &[group, line] : cases) {
        SCOPED_TRACE(group);
        const auto r = tervolin("5\n" + group + "\n\n\n0\n");
        EXPECT_TRUE(has(r.out, line)) << r.out.substr(0, 4000);
    }
}

TEST(TervolinProgram, DialogueAnswersAndMessages) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string answers;
        std::vector<std::string> shown;
    };
    const std::string error = " => Error in the previous command ...";
    // 0 and 1652 lie just outside the range. Refused symbols are echoed as typed, so " Pnma" shows
    // up with its leading blank, and case matters in pn'ma'. "01" is not taken for menu choice 1.
    const std::vector<Case> cases{
        {"1\n0\n1652\n\n",
         {" => The number of the Shubnikov group should be between 1 and 1651!", error}},
        {"1\nword\n", {error}},
        // Litvin 553 lies 200 entries away from its number.
        {"1\n553\n\n\n", {" Group Ordering Number (BNS):  353"}},
        {"2\n Pnma\n\n", {" => The OG symbol:  Pnma is illegal! ", error}},
        {"4\npn'ma'\n\n", {" => The BNS symbol: pn'ma' is illegal! "}},
        {"3\n62.448\n\n", {" => The Litvin (OG) number: 62.448 is not correct! "}},
        {"5\n45.237\n\n\n", {" Group Ordering Number (BNS):  335"}},
        {"01\n", {error}},
        {"9\n", {error}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers);
        // The extra blank line and 0 bring the dialogue to its end from wherever the case left it,
        // and the status must be 0 even after an error.
        const auto r = tervolin(c.answers + "\n0\n");
        EXPECT_EQ(r.status, 0);
        // On failure the last 3000 characters are printed. The size is tested first because the
        // subtraction is unsigned and would wrap round for a shorter output.
        for (const std::string &s : c.shown)
            EXPECT_TRUE(has(r.out, s + "\n"))
                << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    }
}

TEST(TervolinProgram, FamilyListingsAndTypeFourTransformations) {
    lkrn_test::Scratch_Dir dir;
    auto r = tervolin("7\n62\n\n0\n");
    // BNS family 62 runs from 62.441 to 62.456, which is 16 groups; 62.448 is the eighth of them,
    // hence "#   8" in the line below.
    EXPECT_EQ(count(r.out, " -> Group Number: "), 16);
    EXPECT_TRUE(has(r.out, "  #   8 -> Group Number:  546 BNS: 62.448       Pn'ma'        "
                           "  OG: 62.8.509     Pn'ma'             Magnetic Group type:3\n"));
    EXPECT_TRUE(has(r.out, "           OG-BNS transformation: (0,0,0; a,b,c)\n"));
    // By symbol, and the OG family (type-4 groups of other BNS families join it).
    const auto s = tervolin("7\nPnma\n\n0\n");
    // The symbol must select the same family as the number did.
    EXPECT_EQ(count(s.out, " -> Group Number: "), 16);
    r = tervolin("6\n62\n\n0\n");
    EXPECT_GT(count(r.out, " -> Group Number: "), 0);
    EXPECT_TRUE(has(r.out, "BNS: 62.448"));

    r = tervolin("8\n\n0\n");
    // One line per type-4 group; the database test counts the same 517 in the tables.
    EXPECT_EQ(count(r.out, "  BNS:"), 517);
    EXPECT_TRUE(has(r.out,
                    "\n  554  BNS:62.456 P_Inma                OG:74.11.660 I_Pm'ma'          "
                    "    (0,0,0; a,b,c)\n"));
}

// A family answer that lists nothing says why, in both numberings; one that lists says
// nothing more. The prompt comes again either way.
TEST(TervolinProgram, FamilyAnswersThatListNothingSaySo) {
    lkrn_test::Scratch_Dir dir;
    const std::string range = " => The number of the space group should be between 1 and 230!";
    struct Case {
        std::string answer, said; // said empty: the family is listed
    };
    // 0 and 231 are the nearest numbers outside the range, 1 and 230 the nearest inside. Symbols
    // must match in case and spacing: "Pnma" is listed, while "pnma" and "P n m a" are refused.
    const Case cases[] = {
        {"0", range},
        {"231", range},
        {"-3", range},
        {"P n m a", " => The space group symbol: P n m a is illegal! "},
        {"pnma", " => The space group symbol: pnma is illegal! "},
        {"Fm-3x", " => The space group symbol: Fm-3x is illegal! "},
        {"1", ""},
        {"230", ""},
        {"Pnma", ""},
        {"P6_3/mmc", ""},
    };
    // Both options run the same cases, 6 for the OG families and 7 for the BNS ones.
    for (const char *option : {"6", "7"})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(option) + " " + c.answer);
            const auto r = tervolin(std::string(option) + "\n" + c.answer + "\n\n0\n");
            EXPECT_EQ(r.status, 0);
            const int prompts = count(r.out, " => Enter the symbol (or the number)");
            // One prompt when the option is chosen and a second after the answer, listed or
            // refused; the blank line then leaves it for the menu.
            EXPECT_EQ(prompts, 2);
            if (c.said.empty()) {
                // A family that is listed must come without a refusal, so both messages are
                // checked to be absent.
                EXPECT_GT(count(r.out, " -> Group Number: "), 0);
                EXPECT_FALSE(has(r.out, range));
                EXPECT_FALSE(has(r.out, "is illegal!"));
            } else {
                // A refused answer must list no group at all, besides giving its reason.
                EXPECT_EQ(count(r.out, " -> Group Number: "), 0);
                EXPECT_TRUE(has(r.out, c.said + "\n")) << r.out;
            }
        }
}

// Each type-4 group's OG-BNS transformation is the setting change (P, p) from OG to BNS
// that numpy checks on the operators of both descriptions
// (scripts/fixtures/make_tervolin_og_bns.py): in the list of option 8 for all 517 groups,
// and in a group's report and its family's listing, where the stored matrix is not a
// rotation (its transpose is then no transformation of the group).
TEST(TervolinProgram, OgBnsTransformationsMapTheOperators) {
    lkrn_test::Scratch_Dir dir;
    std::map<std::string, std::string> expected;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/tervolin/og_bns.txt");
    // Extraction stops at the blank after the label, so the rest of the row begins with that blank
    // and substr(1) drops it.
    for (std::string label, text; in >> label && std::getline(in, text);)
        expected[label] = text.substr(1);
    ASSERT_EQ(expected.size(), 517u);
    auto r = tervolin("8\n\n0\n");
    int checked = 0;
    for (const std::string &l : lkrn_test::lines_of(r.out)) {
        const std::size_t at = l.find("  BNS:");
        // Skips the menu and other lines; a row of the list carries both a BNS and an OG label.
        if (at == std::string::npos || l.find(" OG:") == std::string::npos)
            continue;
        // "  BNS:" is 6 characters long, so the label starts at at + 6 and ends at the next blank:
        // "  554  BNS:62.456 P_Inma" gives "62.456".
        const std::string label = l.substr(at + 6, l.find(' ', at + 6) - at - 6);
        SCOPED_TRACE(label);
        // Asserted first, because operator[] below would add an empty entry for an unknown label.
        ASSERT_TRUE(expected.count(label));
        // The transformation closes the line, so the text from the last '(' is compared to the
        // very end.
        EXPECT_EQ(l.substr(l.rfind('(')), expected[label]);
        ++checked;
    }
    // Without this count, a list whose rows were not recognised would pass with nothing compared.
    EXPECT_EQ(checked, 517);

    r = tervolin("5\n18.20\n\n\n0\n");
    EXPECT_TRUE(has(r.out, "       OG-BNS transformation: " + expected["18.20"] + "\n"));
    // The axes change places here, so a transposed matrix shows: with the new axes as columns,
    // c,2a,b would turn into 2b,c,a.
    EXPECT_EQ(expected["18.20"], "(1/2,0,1/4; c,2a,b)");
    r = tervolin("7\n18\n\n0\n");
    EXPECT_TRUE(has(r.out, "           OG-BNS transformation: " + expected["18.20"] + "\n"));
}

// The database is found without a copy in the suite folder: run from the build tree, the
// source tree's; a program elsewhere names every file it looked for.
TEST(TervolinProgram, DatabaseWhereverTheSuiteKeepsIt) {
    lkrn_test::Scratch_Dir dir;
    fs::create_directories("empty_suite");
    // HOME also points into the scratch folder, so a database under the user's own home directory
    // is not found by way of it.
    const std::vector<std::string> env{"KESTRAND=" + (fs::current_path() / "empty_suite").string(),
                                       "HOME=" + fs::current_path().string()};
    // tervolin() still makes its suite folder, but this environment does not name it, so the
    // database has to come from the source tree.
    auto r = tervolin("5\n62.448\n\n\n0\n", "1", env);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, " Group Ordering Number (BNS):  546\n")) << r.out;

    // The first run left a report; it is removed so that the last check can tell whether the
    // failing run writes one.
    fs::remove("tervolin_debug.txt");
    // Running a copy from the scratch folder takes the program's own location out of the build
    // tree, and with it the way to the source tree.
    fs::copy_file(TERVOLIN_PATH, "Tervolin");
    r = lkrn_test::run_process((fs::current_path() / "Tervolin").string(), {}, fs::current_path(),
                               "1\n\n", env);
    // A database installed on the machine would let this run succeed and make the remaining checks
    // pointless, so the test stops here and says why.
    ASSERT_FALSE(has(r.out, " ... done ....")) << "an installed database was found";
    EXPECT_EQ(r.status, 1);
    const std::string suite_file =
        (fs::current_path() / "empty_suite" / "Docs" / "magnetic_data.txt").string();
    // The suite folder's path must come first among the places named; the check below covers the
    // last, under share/latkern.
    EXPECT_TRUE(has(r.out, " ... Error reading the database ....\n"
                           "     Error opening the data base magnetic_data.txt, looked for as: " +
                               suite_file + ", "))
        << r.out;
    EXPECT_TRUE(has(r.out, "/share/latkern/magnetic_data.txt\n ... Press <cr> to finish")) << r.out;
    // A run that cannot load the database must end before it creates the report file.
    EXPECT_FALSE(fs::exists("tervolin_debug.txt"));
}

#endif

} // namespace
