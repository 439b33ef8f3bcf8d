// The principal menu and the console conventions, through tabulon_main and as a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/functional/process.h"
#include "tests/tools/tabulon/tabulon_test_util.h"
#include "tools/tabulon/tabulon_console.h"

namespace {

using tabulon_test::count_of;
using tabulon_test::lines_of;
using tabulon_test::run_with_input;

const std::vector<std::string> Principal_Menu = {" ",
                                                 "     TABULON ",
                                                 " ",
                                                 "     Principal Menu ",
                                                 " ======================",
                                                 " ",
                                                 " ",
                                                 " [0] Exit",
                                                 " ",
                                                 " [1] Space Groups",
                                                 " [2] Reflections",
                                                 " [3] Atomistics Calculations",
                                                 " [4] Chemical Information",
                                                 " [5] Geometry calculations",
                                                 " "};

constexpr const char *Close = " => Press <enter> to close the program ...";

TEST(TabulonMain, EmptyAnswerShowsTheMenuOnceAndCloses) {
    const auto lines = lines_of(run_with_input("\n\n"));
    ASSERT_EQ(lines.size(), 17u);
    for (std::size_t i = 0; i < Principal_Menu.size(); ++i)
        EXPECT_EQ(lines[i], Principal_Menu[i]) << "line " << i + 1;
    // The prompt's line goes on with the wait's blank line, as on a console.
    EXPECT_EQ(lines[15], " OPTION:  ");
    EXPECT_EQ(lines[16], Close);
}

TEST(TabulonMain, SubMenusShowTheirLinesExactly) {
    struct Case {
        std::string answer;
        std::vector<std::string> menu;
    };
    const Case cases[] = {
        {"1",
         {"     TABULON ", " ", "     Space Groups Menu ", " =========================", " ", " ",
          " [0] Back...", " ", " [ 1] Space Group Information (Complete information on the Screen)",
          " [ 2] List of the full list of Symmetry Operators (File/Screen)",
          " [ 3] Construct a Space Group from a set of Generators",
          " [ 4] Hall Symbol from a set of Generators", " [ 5] Comparison of Two Space Groups",
          " [ 6] Determination of the Laue class and Point Group",
          " [ 7] Determination of the Symbol for Symmetry Operators",
          " [ 8] Conversions: IT -> Kovalev, Miller&Love, Zack, etc...",
          " [ 9] Non-conventional space groups", " [10] Space Group in a new base and origin",
          " "}},
        {"2",
         {" ", "     TABULON ", " ", "     Reflections Menu ", " ========================", " ",
          " ", " [0] Back...", " ", " [1] Asymmetric Unit in Reciprocal Space",
          " [2] Change an arbitrary reflection to the Asymmetric Unit",
          " [3] Systematic Absence of Reflections", " [4] List of Equivalent Reflections",
          " [5] List of unique reflections within a range of S or D (output to a File)",
          " [6] Multiplicity of reflections", " "}},
        {"3",
         {" ", "     TABULON ", " ", "     Atomistic Calculations ",
          " ==============================", " ", " ", " [0] Back...", " ",
          " [1] Multiplicity of an atom position",
          " [2] Read a LKF or CIF file to load a crystal structure",
          " [3] Show current structure information",
          " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single unit cell",
          " "}},
        {"4",
         {" ", "     TABULON ", " ", "            Chemical Information ",
          "        ============================", " ", " ", " [0] Back...", " ",
          " [1] International Table", " "}},
        {"5",
         {" ",
          "     TABULON ",
          " ",
          "       Geometrical Calculations Menu ",
          "   ======================================",
          " ",
          " ",
          "  [0] Back...",
          "  ",
          "  [1] Enter unit cell parameters (or show current cell)",
          "  [2] Zone axis common to two planes",
          "  [3] Angle between two directions in direct space",
          "  [4] Angle between two directions in reciprocal space",
          "  [5] Angle between two directions one reciprocal space and the other in direct space",
          "  [6] Direction in direct space => unitary direction in reciprocal space",
          "  [7] Direction in reciprocal space => unitary direction in direct space",
          "  [8] Basis change matrix => get new unit cell parameters",
          "  [9] Zone axis: list of zone planes and angles,... special angles",
          " [10] Indexing edges of a trapezoidal plane",
          " [11] List of planes intersecting a given one at a particular Zone Axis",
          " [12] Get a new Cartesian system <u,v,w> entering Euler angles Chi, Phi, Theta",
          " "}},
    };
    for (const Case &c : cases) {
        const auto lines = lines_of(run_with_input(c.answer + "\n\n\n\n"));
        // The prompt's line goes on with the first line of the screen that follows.
        ASSERT_GT(lines.size(), 15 + c.menu.size());
        EXPECT_EQ(lines[15], " OPTION: " + c.menu[0]) << c.answer;
        for (std::size_t i = 1; i < c.menu.size(); ++i)
            EXPECT_EQ(lines[15 + i], c.menu[i]) << c.answer << " line " << i + 1;
    }
    // The clearing command is kept as data.
    EXPECT_EQ(lkrn_tabulon::Clear_Screen_Command, "cls  ");
}

// Answers at the principal menu, then "0" at whatever menu they reached and an empty line.
TEST(TabulonMain, OnlyTheFirstTwoCharactersCount) {
    struct Case {
        std::string answer;
        int principal_menus; // displays of the principal menu
        int space_group_menus;
    };
    const Case cases[] = {
        {" 1", 2, 1}, {"1", 2, 1},    {"  1", 1, 0}, {"1x", 2, 0},
        {"12", 2, 0}, {"1234", 2, 0}, {"0", 1, 0},   {"01", 2, 0},
    };
    for (const Case &c : cases) {
        const std::string out = run_with_input(c.answer + "\n0\n\n\n");
        EXPECT_EQ(count_of(out, "     Principal Menu "), c.principal_menus) << c.answer;
        EXPECT_EQ(count_of(out, "     Space Groups Menu "), c.space_group_menus) << c.answer;
        EXPECT_EQ(count_of(out, Close), 1) << c.answer;
    }
}

TEST(TabulonMain, SpaceGroupMenuReadsTwoCharacters) {
    const std::string heading10 = "     Space Group in a new base and origin";
    struct Case {
        std::string answer;
        int option10;
        int menus;
    };
    const Case cases[] = {{"10", 1, 2}, {"100", 1, 2}, {"01", 0, 2}, {"11", 0, 2}};
    for (const Case &c : cases) {
        // Option 10 leaves on the blank group answer.
        const std::string out = run_with_input("1\n" + c.answer + "\n\n0\n\n\n");
        EXPECT_EQ(count_of(out, heading10), c.option10) << c.answer;
        EXPECT_EQ(count_of(out, "     Space Groups Menu "), c.menus) << c.answer;
    }
}

// A script that stops anywhere still ends the program: every read at the end of input is
// a blank answer.
TEST(TabulonMain, EndOfInputEndsTheProgramFromAnyScreen) {
    const std::string scripts[] = {
        "",
        "1\n",
        "1\n1\nP n m a\n",
        "1\n3\n",
        "1\n3\nn\n2\n-x,-y,z\n",
        "1\n5\n2\n",
        "1\n7\ny\n",
        "1\n9\n-x,-y,z\n",
        "1\n10\nP 1\n1 0 0\n",
        "2\n1\nP 1\n\n1 2 3\n",
        "2\n4\nP 1\n1 2",
        "2\n5\nP 1\n5 5 5 90 90 90\n0 0.5\n",
        "3\n1\nP 1\n0 0\n",
        "3\n2\n",
        "4\n1\nFe\n",
        "5\n1\n1\nA\n",
        "5\n1\n1\nC\n4 4 4 90 90 90\n\n0\n9\n0 0 1\n2\n90\n",
        "5\n1\n1\nC\n4 4 4 90 90 90\n\n0\n10\n0 0 1\n45\n",
        "5\n1\n1\nC\n4 4 4 90 90 90\n\n0\n12\n0 0 0\n1 0 0\n",
    };
    for (const std::string &s : scripts) {
        const std::string out = run_with_input(s);
        EXPECT_EQ(count_of(out, Close), 1) << s;
    }
}

TEST(TabulonProgram, RunsAsAProcessAndEndsWithStatusZero) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tabulon_process_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto r =
        lkrn_test::run_process(TABULON_PATH, {}, dir, "2\n3\nP 1 21 1\n0 1 0\n0 0 0\n0\n\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(" This reflexion IS a Systematic Absence"), std::string::npos);
    // No escape sequence of a clearing reaches a transcript.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(count_of(r.out, Close), 1);
    // A closed standard input ends the run too.
    const auto closed = lkrn_test::run_process(TABULON_PATH, {}, dir, "1\n");
    EXPECT_EQ(closed.status, 0);
    std::filesystem::remove_all(dir);
}

} // namespace

// Answers of the console that hold a NaN, an infinity or a number past the range of a real
// are refused, and nothing is made of them: no cell is taken, no list is written.
TEST(TabulonProgram, NonFiniteAnswersAreRefused) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string keys, said;
    };
    const Case cases[] = {
        // The geometry menu's cell, then its show: none was given.
        {"5\n1\n1\nA\n5 NaN 5 90 90 90\n1\n2\n\n0\n0\n\n", " -> Not a finite number: NaN"},
        {"5\n1\n1\nA\n5 5 5 90 1e999 90\n1\n2\n\n0\n0\n\n", " -> Not a finite number: 1e999"},
        // The cell of the list of unique reflections.
        {"2\n5\nP 1\n5 5 Inf 90 90 90\n\n0\n0\n\n", " -> Not a finite number in the answer"},
        // A reflection and its phase.
        {"2\n2\nP 1\n1 2 3 NaN\n0 0 0\n0\n0\n\n", " -> Not a finite number in the answer"},
    };
    for (const Case &c : cases) {
        const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(), c.keys);
        EXPECT_EQ(r.status, 0) << c.keys;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.keys << r.out;
        EXPECT_EQ(r.out.find("NaN", r.out.find(c.said) + c.said.size()), std::string::npos)
            << c.keys << r.out;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.keys;
    }
}

// An answer that is not the numbers a question asks for is named and the question comes
// again; the answers after it are not taken for menu choices.
TEST(TabulonProgram, UnreadableNumbersAreNamedAndAskedAgain) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string keys, said, then;
    };
    const Case cases[] = {
        {"2\n3\nP 1 21 1\nabc\n\n0 1 0\n\n0 0 0\n0\n0\n\n", " -> Error in the indices ... retry!",
         " This reflexion IS a Systematic Absence"},
        {"2\n6\nP m -3 m\n1 0 q\n\n1 0 0\n\n0 0 0\n0\n0\n\n", " -> Error in the indices ... retry!",
         "Multiplicity of reflection:    1   0   0 :      6"},
        {"2\n4\nP 1 21 1\n1 x 0 0\n\n1 1 0 0\n\n0 0 0 0\n0\n0\n\n",
         " -> Error in the indices or the phase ... retry!",
         "       1   1   0     0.0            -1   1   0   180.0"},
        {"2\n2\nI 4/m\n1 2 3 deg\n\n1 2 3 0\n\n0 0 0 0\n0\n0\n\n",
         " -> Error in the indices or the phase ... retry!", " Reflection in asymmetric unit: "},
        {"2\n5\nF m -3 m\n4 4 four 90 90 90\n\n4 4 4 90 90 90\n0 0.3\nlist.txt\n0 0\n0\n0\n\n",
         " -> Error in the unit cell parameters ... retry!", " INTERVAL in Sin_Theta/Lambda"},
        {"2\n5\nP 1\n5 5 5 90 90 90\nlow high\n\n0 0.1\nlist.txt\n0 0\n0\n0\n\n",
         " -> Error in the interval ... retry!", " Name of the output file: "},
        {"1\n3\nn\nthree\n\nn\n0\n0\n0\n\n", " -> Error in the number of generators ... retry!",
         " Give the number of generators (max 10): "},
        {"1\n7\nn\n2.5\n\nn\n0\n0\n0\n\n", " -> Error in the number of generators ... retry!",
         " Give the number of generators (max 10): "},
    };
    for (const Case &c : cases) {
        const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(), c.keys);
        EXPECT_EQ(r.status, 0) << c.keys;
        const std::size_t at = r.out.find(c.said);
        ASSERT_NE(at, std::string::npos) << c.keys << r.out;
        EXPECT_NE(r.out.find(c.then, at), std::string::npos) << c.keys << r.out;
        EXPECT_EQ(count_of(r.out, Close), 1) << c.keys << r.out;
    }
    // The lists asked for after a refused cell or interval are written.
    std::ifstream list(dir.path() / "list.txt");
    EXPECT_TRUE(list.good());
}

// A number that names an entry of a table (an atomic number, an International Tables number)
// is its value whichever way it is written: 1E1 is ten, not the 1 before its exponent.
TEST(TabulonProgram, NumbersWithAnExponentNameTheEntryOfTheirValue) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string keys, said;
    };
    const Case cases[] = {
        // The chemical table: neon, iron, uranium; none past the table.
        {"4\n1\n1E1\n\n\n0\n\n", "                 Name: Neon        \n"},
        {"4\n1\n0.26E2\n\n\n0\n\n", "                 Name: Iron        \n"},
        {"4\n1\n9.2e1\n\n\n0\n\n", "                 Name: Uranium     \n"},
        // The group of a number: P 2/m, I 2 2 2, P 63/m m c; 1000 is past the tables.
        {"1\n1\n1E1\n\n\n0\n\n", " =>  Hermann-Mauguin Symbol: P 1 2/m 1\n"},
        {"1\n1\n2.3e1\n\n\n0\n\n", " =>  Hermann-Mauguin Symbol: I 2 2 2\n"},
        {"1\n1\n1.94E2\n\n\n0\n\n", " =>  Hermann-Mauguin Symbol: P 63/m m c\n"},
        {"1\n1\n1E3\n\n\n0\n\n", " Number of Space Group out of limits\n"},
        // Set 2 of a comparison taken from the tables by its number.
        {"1\n5\n2\ny\nP 2/m\n1E1\n\n\n0\n\n", "   These Space Groups are EQUAL\n"},
        {"1\n5\n2\ny\nP 63/m m c\n0.194E3\n\n\n0\n\n", "   These Space Groups are EQUAL\n"},
    };
    for (const Case &c : cases) {
        const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(), c.keys);
        EXPECT_EQ(r.status, 0) << c.keys;
        EXPECT_EQ(count_of(r.out, c.said), 1) << c.keys << r.out;
    }
    // Without an exponent the number is read as before.
    const auto iron = lkrn_test::run_process(TABULON_PATH, {}, dir.path(), "4\n1\n26.9\n\n\n0\n\n");
    EXPECT_EQ(count_of(iron.out, "                 Name: Iron        \n"), 1);
}
