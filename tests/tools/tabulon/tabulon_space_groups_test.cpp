// The space-group menu through its options, against cctbx and gemmi (the references file) and
// the texts of the listings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/tabulon/tabulon_test_util.h"

namespace {

using namespace tabulon_test;
namespace tabu = lkrn_tabulon;

// The value after a label of write_spacegroup's listing, trimmed.
std::string listed(const std::string &out, const std::string &label) {
    const std::size_t at = out.find(label);
    if (at == std::string::npos)
        return "<no " + label + ">";
    const std::size_t from = at + label.size(), end = out.find('\n', from);
    std::string v = out.substr(from, end - from);
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    return v;
}

// The Jones texts of the " => SYMM(n): op  Symbol: ..." lines of a listing.
std::set<std::string> symm_ops(const std::string &out) {
    std::set<std::string> ops;
    for (const std::string &l : lines_of(out)) {
        for (std::size_t at = l.find("SYMM("); at != std::string::npos;
             at = l.find("SYMM(", at + 1)) {
            const std::size_t from = l.find("): ", at) + 3;
            const std::size_t end = l.find(' ', from);
            ops.insert(op_key(l.substr(from, end - from)));
        }
    }
    return ops;
}

const char *const Groups[] = {"P n m a",    "I 41/a m d", "R -3 c",
                              "P 63/m m c", "F d -3 m",   "P 21/c"};

TEST(TabulonSpaceGroups, InformationGivesOrderAndCentringOfCctbx) {
    for (const char *g : Groups) {
        const std::string out =
            run_with_input(std::string(g) + "\n\n\n", tabu::Space_Group_Information);
        const auto ref = split(reference(std::string("info|") + g), '|');
        ASSERT_EQ(ref.size(), 2u) << g;
        EXPECT_EQ(listed(out, " =>    General multiplicity: "), ref[0]) << g;
        EXPECT_EQ(listed(out, " =>         Bravais Lattice: "), ref[1]) << g;
        EXPECT_EQ(
            count_of(out, "     Space Groups Information (Complete information on the Screen)"), 2);
    }
    // A rejected symbol shows the library's message and asks again.
    const std::string out = run_with_input("X 9\n\n", tabu::Space_Group_Information);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 1);
    EXPECT_EQ(count_of(out, " Space Group (HM/Hall/Num): "), 2);
}

TEST(TabulonSpaceGroups, LaueClassFieldsMatchGemmi) {
    for (const char *g : Groups) {
        const auto lines =
            lines_of(run_with_input(std::string(g) + "\n\n\n", tabu::Laue_Class_Point_Group));
        std::size_t row = 0;
        while (row < lines.size() &&
               lines[row] != "   =========================================================")
            ++row;
        ASSERT_LT(row + 1, lines.size()) << g;
        const std::string &l = lines[row + 1];
        ASSERT_EQ(l.size(), 59u) << g;
        const auto ref = split(reference(std::string("laue|") + g), '|');
        auto field = [&](std::size_t col) {
            std::string f = l.substr(col - 1, 5);
            return f.erase(f.find_last_not_of(' ') + 1);
        };
        // gemmi names the trigonal class -3m whichever way its two-fold axes lie; ours keeps
        // the orientation (-3m1 or -31m) in the table's fields.
        auto gemmi_name = [](std::string s) { return s == "-3m1" || s == "-31m" ? "-3m" : s; };
        EXPECT_EQ(gemmi_name(field(7)), ref[0]) << g;
        EXPECT_EQ(gemmi_name(field(22)), ref[1]) << g;
        EXPECT_EQ(gemmi_name(field(40)), ref[0]) << g;
        EXPECT_EQ(gemmi_name(field(55)), ref[1]) << g;
        EXPECT_EQ(l.substr(0, 6), "      ");
    }
}

TEST(TabulonSpaceGroups, ConversionsListFiveTimesWithWaits) {
    const std::string out = run_with_input("P n m a\n\n\n\n\n\n", tabu::Convert_Symmetry_Operators);
    EXPECT_EQ(count_of(out, "        Information on Space Group: "), 5);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 5);
    int lines35 = 0;
    for (const std::string &l : lines_of(out))
        if (l.rfind("             Applied Transformation: ", 0) == 0 ||
            l.rfind("  Inverse of Applied Transformation: ", 0) == 0) {
            EXPECT_EQ(l.size(), 37u + 35u) << l;
            ++lines35;
        }
    EXPECT_EQ(lines35, 8);
    for (const char *code : {"  IT -> ML", "  IT -> KO", "  IT -> ZA", "  IT -> BC"})
        EXPECT_EQ(count_of(out, code), 1) << code;
    // An empty answer returns at once.
    EXPECT_EQ(count_of(run_with_input("\n", tabu::Convert_Symmetry_Operators), "Information"), 0);
}

TEST(TabulonSpaceGroups, OperatorFileOfFd3mHoldsGemmiOperators) {
    lkrn_test::Scratch_Dir dir;
    const std::string out = run_with_input("F d -3 m\nf\n", tabu::List_Symmetry_Operators);
    EXPECT_EQ(count_of(out, " => Press <enter>"), 0);
    const auto lines = lines_of(lkrn_test::read_file("symoper.dat"));
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[0], " Full list of Symmetry Operators for space group: F d -3 m");
    EXPECT_EQ(lines[1], " " + std::string(60, '='));
    EXPECT_EQ(lines[2], " General Multiplicity:  192");
    EXPECT_EQ(lines[3], "");
    std::set<std::string> ops;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 80u) << i;
        for (const std::size_t col : {0u, 39u}) {
            ASSERT_EQ(lines[i].substr(col, 9), " => SYMM(") << i;
            const std::string entry = lines[i].substr(col + 15, col ? 26 : 24);
            ops.insert(op_key(entry.substr(0, entry.find(' '))));
        }
    }
    EXPECT_EQ(ops, reference_ops("F d -3 m"));
}

TEST(TabulonSpaceGroups, OperatorListingGoesWhereTheAnswerSays) {
    lkrn_test::Scratch_Dir dir;
    // Blank: the screen, then the wait.
    std::string out = run_with_input("P 21/c\n\n\n", tabu::List_Symmetry_Operators);
    const auto lines = lines_of(out);
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.rfind(" => SYMM(  1)", 0) == 0;
    });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(first->size(), 80u);
    EXPECT_EQ(first->substr(39, 13), " => SYMM(  2)");
    EXPECT_EQ((first + 1)->substr(0, 13), " => SYMM(  3)");
    EXPECT_EQ(count_of(out, " => SYMM("), 4);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 1);
    EXPECT_FALSE(std::filesystem::exists("symoper.dat"));
    // Any other letter: the error stream.
    testing::internal::CaptureStderr();
    out = run_with_input("P 21/c\nx\n\n", tabu::List_Symmetry_Operators);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(out, " => SYMM("), 0);
    EXPECT_EQ(count_of(err, " => SYMM("), 4);
    EXPECT_EQ(count_of(err, " General Multiplicity:    4"), 1);
}

TEST(TabulonSpaceGroups, OperatorFileThatCannotBeWrittenIsReported) {
    lkrn_test::Scratch_Dir dir;
    std::filesystem::create_directory("symoper.dat");
    const std::string out = run_with_input("P 21/c\nF\n\n\n", tabu::List_Symmetry_Operators);
    EXPECT_EQ(count_of(out, " => The file symoper.dat c"), 1);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 1);
    // The option starts again, and leaves on the blank answer.
    EXPECT_EQ(count_of(out, "     List of the full list of Symmetry Operators (File/Screen) "), 2);
    EXPECT_TRUE(std::filesystem::is_directory("symoper.dat"));
}

TEST(TabulonSpaceGroups, TableGeneratorsAndTypedCounts) {
    // Option 3 from the tables: seven generators of F m -3 m, then the group.
    std::string out = run_with_input("y\nF m -3 m\n\n", tabu::Space_Group_From_Generators);
    EXPECT_EQ(count_of(out, "  => Generator #"), 7);
    EXPECT_EQ(count_of(out, "  => Generator #  7: "), 1);
    EXPECT_EQ(listed(out, " =>    General multiplicity: "), "192");
    // Twelve asked: ten prompts, the last numbered 10.
    std::string answers = "n\n12\n";
    for (int i = 0; i < 10; ++i)
        answers += "x,y,z\n";
    out = run_with_input(answers + "\n", tabu::Space_Group_From_Generators);
    EXPECT_EQ(count_of(out, " -> Give the generator number "), 10);
    EXPECT_EQ(count_of(out, " -> Give the generator number 10: "), 1);
    // A symbol the table does not hold: the error line and the option again.
    out = run_with_input("y\nQ 7\nn\n0\n", tabu::Space_Group_From_Generators);
    EXPECT_EQ(count_of(out, " =>  Error in the symbol or number of the space group"), 1);
    EXPECT_EQ(count_of(out, "     Space Group from Generators (Jones Faithful representation)"), 2);
    // A negative count leaves like 0.
    out = run_with_input("n\n-2\n", tabu::Hall_Symbol_From_Generators);
    EXPECT_EQ(count_of(out, " -> Give the generator number"), 0);
    EXPECT_EQ(count_of(out, " => Press <enter>"), 0);
}

TEST(TabulonSpaceGroups, GroupFromTypedGeneratorsIsCctbxGroup) {
    const std::string out = run_with_input("n\n3\n-x,-y,z\nx+1/2,y+1/2,-z\n-x,-y,-z\n\n",
                                           tabu::Space_Group_From_Generators);
    EXPECT_EQ(symm_ops(out), reference_ops("generators -x,-y,z;x+1/2,y+1/2,-z;-x,-y,-z"));
    // A generator with a non-integral matrix: the library's message and the option again.
    const std::string bad =
        run_with_input("n\n1\nx/2,y,z\n\nn\n0\n", tabu::Space_Group_From_Generators);
    EXPECT_EQ(count_of(bad, "The matrix corresponding to a generator"), 1);
    EXPECT_EQ(count_of(bad, "     Space Group from Generators (Jones Faithful representation)"), 2);
}

// Our Hall symbol read back by cctbx gives the group of the same generators.
TEST(TabulonSpaceGroups, HallSymbolReadBackByCctbx) {
    const std::string out = run_with_input("n\n3\n-x,-y,z\nx+1/2,y+1/2,-z\n-x,-y,-z\n\n",
                                           tabu::Hall_Symbol_From_Generators);
    const std::string label = "   Calculated Hall Symbol : ";
    const std::size_t at = out.find(label);
    ASSERT_NE(at, std::string::npos);
    const std::string line = out.substr(at, out.find('\n', at) - at);
    ASSERT_EQ(line.size(), label.size() + 16);
    std::string hall = line.substr(label.size());
    hall.erase(hall.find_last_not_of(' ') + 1);
    if (std::system("/usr/bin/python3 -c 'import cctbx.sgtbx' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys; from cctbx import sgtbx\n"
        "g = sgtbx.space_group(sys.argv[1])\n"
        "print(';'.join(sorted(' '.join(str(v) for v in o.r().num()) + ' ' + "
        "' '.join(str(int(round(x * 24)) % 24) for x in o.t().as_double()) for o in "
        "g.all_ops())))\" '" +
        hall + "' > ops.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << hall;
    std::string ops = lkrn_test::read_file("ops.txt");
    ops.erase(ops.find_last_not_of('\n') + 1);
    EXPECT_EQ(ops, reference("ops|generators -x,-y,z;x+1/2,y+1/2,-z;-x,-y,-z")) << hall;
}

TEST(TabulonSpaceGroups, OperatorSymbolsGiveCctbxKindsAndAxes) {
    const std::string out =
        run_with_input("n\n2\n-x,y+1/2,-z\n-x,-y,-z\n\nn\n0\n", tabu::Symmetry_Operator_Symbols);
    std::vector<std::string> symbols;
    for (const std::string &l : lines_of(out))
        if (l.rfind("    Symbol:       ", 0) == 0)
            symbols.push_back(l.substr(18));
    ASSERT_EQ(symbols.size(), 2u);
    // cctbx: type 2 along (0 1 0), a screw here; type -1 at the origin.
    EXPECT_EQ(split(reference("rtmx|-x,y+1/2,-z"), '|'), (std::vector<std::string>{"2", "0 1 0"}));
    EXPECT_EQ(symbols[0], "-x,y+1/2,-z   2 (0,1/2,0) 0,y,0");
    EXPECT_EQ(split(reference("rtmx|-x,-y,-z"), '|'), (std::vector<std::string>{"-1", "0 0 0"}));
    EXPECT_EQ(symbols[1], "-x,-y,-z   -1 0,0,0");
    EXPECT_EQ(count_of(out, " Generator: 1     : -x,y+1/2,-z"), 1);
    // A generator the reader rejects is reported, not listed.
    const std::string bad =
        run_with_input("n\n1\nx,y,w\n\nn\n0\n", tabu::Symmetry_Operator_Symbols);
    EXPECT_EQ(count_of(bad, " Generator: "), 0);
    EXPECT_EQ(count_of(bad, " => Press <enter> to continue ..."), 1);
}

TEST(TabulonSpaceGroups, ComparisonWithTheTables) {
    // Set 1: the tables' generators of P n m a; set 2 by number, lower-case HM and Hall symbol.
    for (const char *set2 : {"62", "p n m a", "-P 2ac 2n"}) {
        const std::string out = run_with_input("2\ny\nP n m a\n" + std::string(set2) + "\n\n\n",
                                               tabu::Compare_Space_Groups);
        EXPECT_EQ(count_of(out, "   These Space Groups are EQUAL"), 1) << set2;
    }
    const std::string other =
        run_with_input("2\ny\nP n m a\nP 21/c\n\n\n", tabu::Compare_Space_Groups);
    EXPECT_EQ(count_of(other, "   These Space Groups are NOT EQUAL"), 1);
    // Way A with two typed sets of the same group.
    const std::string a =
        run_with_input("1\nn\n1\n-x,-y,-z\nn\n1\n-x,-y,-z\n\n\n", tabu::Compare_Space_Groups);
    EXPECT_EQ(count_of(a, "   These Space Groups are EQUAL"), 1);
    // Set 2 rejected in way A: the message, not a comparison.
    const std::string bad =
        run_with_input("1\nn\n1\n-x,-y,-z\nn\n1\nx/2,y,z\n\n\n", tabu::Compare_Space_Groups);
    EXPECT_EQ(count_of(bad, "These Space Groups"), 0);
    EXPECT_EQ(count_of(bad, "The matrix corresponding to a generator"), 1);
    // Only a blank answer leaves the sub-menu.
    const std::string wrong = run_with_input("3\n0\n\n", tabu::Compare_Space_Groups);
    EXPECT_EQ(count_of(wrong, "  Wrong Option\n"), 2);
    EXPECT_EQ(count_of(wrong, "       Comparison of Two Space Groups"), 3);
}

TEST(TabulonSpaceGroups, NonConventionalSettingIsCctbxChangeOfBasis) {
    const std::string ref = "setting -x,-y,z;x+1/2,y+1/2,z a-b,a+b,c";
    for (const char *line : {"-x,-y,z;x+1/2,y+1/2,z", "-x,-y,z;x+1/2,y+1/2,z;"}) {
        const std::string out = run_with_input(std::string(line) + "\n\na-b,a+b,c;0,0,0\n\n",
                                               tabu::Non_Conventional_Space_Group);
        std::set<std::string> ops;
        int centring = 0;
        for (const std::string &l : lines_of(out)) {
            if (l.rfind("SymmOp", 0) == 0) {
                EXPECT_EQ(l.substr(61, 8), "Symbol: ") << l;
                const std::string op = l.substr(13, 48);
                ops.insert(op_key(op.substr(0, op.find(' '))));
            }
            centring += l.rfind("   Lattice centring vector #   ", 0) == 0;
        }
        EXPECT_EQ(ops, reference_ops(ref)) << line;
        EXPECT_EQ(centring, 3) << line;
        EXPECT_EQ(count_of(out, "   Lattice centring vector #   2   (1/2,1/2,0)"), 1);
        EXPECT_EQ(count_of(out, " =>  Generators (exc. -1&L): "), 1);
    }
    // The identity, blank or with blanks, only waits; eleven generators keep ten.
    for (const char *identity : {"", " a , b, c ; 0,0,0"}) {
        const std::string out = run_with_input("-x,-y,z\n\n" + std::string(identity) + "\n\n",
                                               tabu::Non_Conventional_Space_Group);
        EXPECT_EQ(count_of(out, " => Setting: "), 0) << identity;
        EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 2) << identity;
    }
    std::string eleven = "-x,-y,z";
    for (int i = 0; i < 10; ++i)
        eleven += ";x,y,z";
    eleven += ";x/2,y,z";
    const std::string kept = run_with_input(eleven + "\n\n\n", tabu::Non_Conventional_Space_Group);
    EXPECT_EQ(count_of(kept, "The matrix corresponding"), 0);
    // A bad transformation text: the module's message and the option again.
    const std::string bad =
        run_with_input("-x,-y,z\n\na-b,a+b\n\n\n", tabu::Non_Conventional_Space_Group);
    EXPECT_EQ(count_of(bad, "                Generation of Non-standard Space Groups     "), 2);
    EXPECT_EQ(count_of(bad, " => Setting: "), 0);
}

TEST(TabulonSpaceGroups, NewBasisIsCctbxChangeOfBasis) {
    // The matrix in columns (a' = a - b, b' = a + b); a row of two numbers takes 0 third.
    const std::string out =
        run_with_input("P 4/m m m\n1 1 0\n-1 1\n0 0 1\n0 0 0\n\n\n", tabu::Space_Group_New_Basis);
    EXPECT_EQ(symm_ops(out), reference_ops("basis P 4/m m m a-b,a+b,c"));
    // A singular matrix is reported, and no group is listed.
    const std::string bad =
        run_with_input("P 4/m m m\n1 1 0\n1 1 0\n0 0 1\n0 0 0\n\n\n", tabu::Space_Group_New_Basis);
    EXPECT_EQ(count_of(bad, "Information on Space Group"), 0);
    EXPECT_EQ(count_of(bad, "Inversion Matrix Failed on: Setting_Change_NonConv"), 1);
    // A cell of 216 old ones has more centring vectors than a group keeps: refused (a
    // determinant of thousands searched for minutes and kept a part of them).
    const std::string large =
        run_with_input("P 4/m m m\n6 0 0\n0 6 0\n0 0 6\n0 0 0\n\n\n", tabu::Space_Group_New_Basis);
    EXPECT_EQ(count_of(large, "Information on Space Group"), 0);
    EXPECT_EQ(count_of(large, "The new cell holds more than 192 points of the old lattice on: "
                              "Setting_Change_NonConv"),
              1);
}

// A group in a new basis has no table's asymmetric unit: its listing gives the whole cell,
// for a cell change, an axis permutation, an origin shift and a centred supercell.
TEST(TabulonProgram, GroupInANewBasisListsTheWholeCellAsItsUnit) {
    lkrn_test::Scratch_Dir dir;
    const std::vector<std::string> cases{
        "P 21/c\n0 0 -1\n0 1 0\n1 0 -1\n0 0 0\n", "P n m a\n0 0 1\n1 0 0\n0 1 0\n0 0 0\n",
        "P 63/m m c\n1 0 0\n0 1 0\n0 0 1\n0 0 1/4\n", "I 4/m m m\n2 0 0\n0 2 0\n0 0 1\n0 0 0\n"};
    for (const std::string &c : cases) {
        SCOPED_TRACE(c);
        const auto r =
            lkrn_test::run_process(TABULON_PATH, {}, dir.path(), "1\n10\n" + c + "\n\n0\n0\n\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(count_of(r.out, " =>         Asymmetric unit:  0.000 <= x <=  1.000\n"
                                  "                              0.000 <= y <=  1.000\n"
                                  "                              0.000 <= z <=  1.000\n"),
                  1)
            << r.out;
    }
}

// A Hall symbol made from generators keeps its sixteen characters besides the leading blank of
// an acentric one: the two of sixteen lost their closing parenthesis ("P 32 2c (0 0 -1"), in
// option 4's line and in the group's listing.
TEST(TabulonSpaceGroups, LongHallSymbolsFromGeneratorsAreWhole) {
    struct Case {
        const char *generators, *hall;
    };
    for (const Case &c : {Case{"-y,x-y,z+2/3\n-y,-x,-z+1/3\n", " P 32 2c (0 0 -1)"},
                          Case{"x-y,x,z+2/3\nx-y,-y,-z\n", " P 64 2c (0 0 -1)"},
                          Case{"-x,y+1/2,-z\n", " P 2yb          "}}) {
        SCOPED_TRACE(c.hall);
        const std::string n = std::to_string(count_of(c.generators, "\n"));
        const std::string four = run_with_input("n\n" + n + "\n" + c.generators + "\n",
                                                tabu::Hall_Symbol_From_Generators);
        EXPECT_EQ(count_of(four, std::string("   Calculated Hall Symbol : ") + c.hall + "\n"), 1)
            << four;
        const std::string three = run_with_input("n\n" + n + "\n" + c.generators + "\n",
                                                 tabu::Space_Group_From_Generators);
        std::string hall = c.hall;
        hall.erase(hall.find_last_not_of(' ') + 1);
        EXPECT_EQ(count_of(three, " =>             Hall Symbol: " + hall + "\n"), 1) << three;
    }
}

// Operators of a new basis are real matrices: a coefficient left within 0.0002 of zero by a
// matrix typed in decimals is no term (R 3 on rhombohedral axes wrote "z,x+0y+0z,0x+y0z"),
// and a plane that no coordinate follows alone is located by every free coordinate of each
// component (the mirrors of the primitive cell of I m -3 m were located at ",,").
TEST(TabulonSpaceGroups, NewBasisOperatorsAndPlanesAreWrittenWhole) {
    const std::string r3 = run_with_input("R 3\n0.6666667 -0.3333333 -0.3333333\n"
                                          "0.3333333 0.3333333 -0.6666667\n"
                                          "0.3333333 0.3333333 0.3333333\n0 0 0\n\n\n",
                                          tabu::Space_Group_New_Basis);
    EXPECT_EQ(symm_ops(r3),
              (std::set<std::string>{op_key("x,y,z"), op_key("z,x,y"), op_key("y,z,x")}));
    EXPECT_EQ(count_of(r3, " => SYMM(  2): z,x,y                             Symbol: 3+ x,x,x"), 1);
    const std::string im3m = run_with_input("I m -3 m\n-0.5 0.5 0.5\n0.5 -0.5 0.5\n"
                                            "0.5 0.5 -0.5\n0 0 0\n\n\n",
                                            tabu::Space_Group_New_Basis);
    EXPECT_EQ(count_of(im3m, "Symbol: m ,,"), 0);
    EXPECT_EQ(count_of(im3m, " => SYMM( 27): y-z,y,-x+y                        Symbol: m x,y,-x+y"),
              1);
    // With a glide part and an origin: the plane x - y - z = 7/8 (z = x - y - 7/8 + 1).
    const std::string p4 = run_with_input("P 4/m m m\n-1 0 1\n0 1 0\n-1 0 0\n0 0.125 0.5\n\n\n",
                                          tabu::Space_Group_New_Basis);
    EXPECT_EQ(count_of(p4, "Symbol: m x,y,x-y+7/8"), 1);
    EXPECT_EQ(count_of(p4, "Symbol: n (0,1/2,1/2) x,y,x+y-3/8"), 1);
}

// The sweeps of scripts/fixtures/tabulon_group_sweep.py through the program, against cctbx and
// spglib at test time: the script names each disagreement, and counts apart what differs by
// our tables' conventions. Empty when the references are not installed.
std::string group_sweep(const std::vector<std::string> &mode) {
    if (!lkrn_test::references_installed("cctbx, spglib", std::filesystem::current_path()))
        return "";
    lkrn_test::Scratch_Dir dir;
    std::vector<std::string> args = {TABULON_PATH};
    for (const std::string &m : mode)
        args.push_back(m == "DIR" ? dir.path().string() : m);
    const auto r = lkrn_test::run_fixture_script("tabulon_group_sweep.py", args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out.empty() ? "<no output>" : r.out;
}

// Every number, and every Hermann-Mauguin and Hall symbol of cctbx's 530 settings: what the
// information option prints (symbols, classes, centring, operators and their element symbols,
// special positions with their letters).
TEST(TabulonProgram, EveryGroupAndSettingIsDescribedAsByCctbx) {
    const std::string out = group_sweep({});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("1264 queries, 0 disagreements"), std::string::npos) << out;
}

// The unique reflections of every group and setting: absences, multiplicities, one of each
// orbit, sin(theta)/lambda.
TEST(TabulonProgram, UniqueReflectionsOfEveryGroupAndSettingAreCctbxs) {
    const std::string out = group_sweep({"--reflections", "DIR"});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("760 groups and settings, 0 disagreements"), std::string::npos) << out;
}

// Options 3 and 6 of the reflections menu for every reflection with indices -2..2 in every
// group and setting: absent or not, and the multiplicity.
TEST(TabulonProgram, AbsencesAndMultiplicitiesOfEveryGroupAndSettingAreCctbxs) {
    const std::string out = group_sweep({"--absences"});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("760 groups and settings x 124 reflections, 0 disagreements"),
              std::string::npos)
        << out;
}

// Option 4 on a few operators of each of cctbx's 530 settings: the Hall symbol it prints is
// that group for cctbx.
TEST(TabulonProgram, HallSymbolsFromGeneratorsOfEverySettingAreCctbxs) {
    const std::string out = group_sweep({"--hall"});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("530 settings, 0 disagreements"), std::string::npos) << out;
}

// Option 1 of the reflections menu for every reflection with indices -2..2 in every group and
// setting: the reflection it puts in the asymmetric unit is an equivalent, the same for all
// equivalents (but in -3m1, whose class test is known to take two members of some sets).
TEST(TabulonProgram, AsymmetricUnitEquivalentsOfEveryGroupAndSettingAreOneASet) {
    const std::string out = group_sweep({"--asu"});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("760 groups and settings x 124 reflections, 0 disagreements"),
              std::string::npos)
        << out;
}

// Option 9 on a few generators of every group, in the same bases typed as setting texts: the
// centring vectors, operators and element symbols of cctbx's change of basis.
TEST(TabulonProgram, EveryGroupFromGeneratorsInNewSettingsIsCctbxChangeOfBasis) {
    const std::string out = group_sweep({"--non-conventional"});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("1227 basis changes, 0 disagreements"), std::string::npos) << out;
}

// Option 6 for every number, Hermann-Mauguin and Hall symbol: the Laue class and point group
// of the table and those worked out from the operators are cctbx's.
TEST(TabulonProgram, LaueClassesAndPointGroupsOfEveryGroupAndSettingAreCctbxs) {
    const std::string out = group_sweep({"--laue"});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("1264 queries, 0 disagreements"), std::string::npos) << out;
}

// Every group in new bases: supercells, an origin shift, axis permutations, a change of
// monoclinic cell, the primitive cell of each centred lattice and rhombohedral axes.
TEST(TabulonProgram, EveryGroupInNewBasesIsCctbxChangeOfBasis) {
    const std::string out = group_sweep({"--new-basis"});
    if (out.empty())
        GTEST_SKIP() << "python3-cctbx or spglib is missing (scripts/fixtures/install-references)";
    EXPECT_NE(out.find("1227 basis changes, 0 disagreements"), std::string::npos) << out;
}

} // namespace

namespace {

// An operator of a listing's " => SYMM(n): x-y,x,z+1/2" line: rows of the rotation and the
// translation.
struct Listed_Op {
    int r[3][3]{};
    double t[3]{};
};

Listed_Op parse_jones(const std::string &text) {
    Listed_Op op;
    int row = 0;
    std::size_t i = 0;
    while (i <= text.size() && row < 3) {
        if (i == text.size() || text[i] == ',') {
            ++row, ++i;
            continue;
        }
        int sign = 1;
        if (text[i] == '+' || text[i] == '-')
            sign = text[i++] == '-' ? -1 : 1;
        if (text[i] >= 'x' && text[i] <= 'z') {
            op.r[row][text[i++] - 'x'] += sign;
            continue;
        }
        std::size_t used = 0;
        const double num = std::stod(text.substr(i), &used);
        i += used;
        double den = 1.0;
        if (i < text.size() && text[i] == '/') {
            den = std::stod(text.substr(++i), &used);
            i += used;
        }
        op.t[row] += sign * num / den;
    }
    return op;
}

double listed_limit(const std::string &line, bool upper) {
    const std::size_t le = line.find(" <= ");
    return std::stod(upper ? line.substr(line.rfind(" <= ") + 4) : line.substr(le - 6, 6));
}

} // namespace

// The asymmetric unit a listing gives is where the suite looks for map peaks: every point of
// the cell has a symmetry image inside it (by the listing's own operators, centred ones
// included), in every family, setting and origin of the table.
TEST(TabulonProgram, AsymmetricUnitHoldsAnImageOfEveryPoint) {
    lkrn_test::Scratch_Dir dir;
    const char *const symbols[] = {"P 63 2 2",   "P -4 n 2",  "P 42/m c m", "I m 2 a",
                                   "B m m b:1",  "I c m a:1", "C 4 2 21",   "P n m a",
                                   "P 41 21 2",  "R -3 c",    "R -3 c:R",   "F d -3 m:1",
                                   "I 41/a m d", "P 21/c",    "P 31 2 1",   "P 6/m c c"};
    for (const char *g : symbols) {
        SCOPED_TRACE(g);
        const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(),
                                              std::string("1\n1\n") + g + "\n\n\n\n0\n0\n\n");
        ASSERT_EQ(r.status, 0);
        const auto lines = lines_of(r.out);
        double lo[3] = {}, hi[3] = {};
        std::vector<Listed_Op> ops;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].rfind(" =>         Asymmetric unit: ", 0) == 0) {
                ASSERT_LT(k + 2, lines.size());
                for (int d = 0; d < 3; ++d) {
                    lo[d] = listed_limit(lines[k + std::size_t(d)], false);
                    hi[d] = listed_limit(lines[k + std::size_t(d)], true);
                }
            }
            if (lines[k].rfind(" => SYMM(", 0) == 0) {
                const std::size_t from = lines[k].find("): ") + 3;
                ops.push_back(parse_jones(lines[k].substr(from, lines[k].find(' ', from) - from)));
            }
        }
        ASSERT_FALSE(ops.empty());
        // A grid off every special plane, so that no image falls on a face by accident.
        int outside = 0;
        const int n = 23;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int c = 0; c < n; ++c) {
                    const double p[3] = {(a + 0.37) / n, (b + 0.61) / n, (c + 0.29) / n};
                    bool found = false;
                    for (const Listed_Op &op : ops) {
                        bool inside = true;
                        for (int d = 0; d < 3 && inside; ++d) {
                            double q = op.t[d];
                            for (int e = 0; e < 3; ++e)
                                q += op.r[d][e] * p[e];
                            q -= std::floor(q - lo[d]);
                            inside = q <= hi[d] + 1e-3;
                        }
                        if (inside) {
                            found = true;
                            break;
                        }
                    }
                    outside += found ? 0 : 1;
                }
        EXPECT_EQ(outside, 0) << lo[0] << " " << hi[0] << ", " << lo[1] << " " << hi[1] << ", "
                              << lo[2] << " " << hi[2];
    }
}
