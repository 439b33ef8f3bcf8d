// The control file and the dialogue through whole runs: keyword rules, the argument of
// TRANS, the Friedel item and question, the stops with their texts and the safe stops on
// unreadable items, unknown groups and scale factors that would divide by zero.
#include "library/runtime/fixed_text.h"
#include "tests/tools/siftora/siftora_test_util.h"

namespace {

using namespace siftora_test;

// Three reflections of a cubic crystal, free format.
const std::string Three = "1 0 0 10 1\n0 1 0 12 1\n1 1 0 20 2\n";
const std::string Cubic_Control = "CELL 5 5 5 90 90 90\nWAVE 1.0\nSPGR P m -3 m\nHKL_T 1\n";

TEST(SiftoraControl, KeywordsWithLeadingBlanksAndOtherCapitals) {
    // CELLS is accepted as CELL, so letters after the keyword do not spoil the match. The other
    // items vary too: blanks before WAVE and HKL_T, and an indented comment line between them.
    for (const std::string cell : {"   CELL 5 5 5 90 90 90", "cell 5 5 5 90 90 90",
                                   "Cell 5 5 5 90 90 90", "  CELLS 5 5 5 90 90 90"}) {
        Run_Dir dir;
        dir.write("in.hkl", Three);
        const auto r = dir.red(red_head("in.hkl", cell + "\n   WAVE 1.0\n  ! a comment\n"
                                                         "  SPGR P m -3 m\n   HKL_T 1\n"));
        EXPECT_EQ(r.status, 0) << cell << "\n" << r.out;
        // Three reflections give two: in P m -3 m the indices 1 0 0 and 0 1 0 are equivalent and
        // are averaged, while 1 1 0 stays by itself.
        EXPECT_TRUE(contains(r.out, " => Number of valid independent   reflections:          2"))
            << cell;
        EXPECT_TRUE(has_line(dir.file("out.out"), "        Metric information:")) << cell;
    }
}

TEST(SiftoraControl, TransfAndTransWithTwoBlanksReadFromColumnSeven) {
    // "TRANSF " and "TRANS" with two blanks are both seven characters long, so the first number
    // stands in column 8 in both lines and a reader that starts at column 7 meets a blank first.
    for (const std::string line : {"TRANSF 1 0 0 0 1 0 0 0 1", "TRANS  1 0 0 0 1 0 0 0 1"}) {
        Run_Dir dir;
        dir.write("in.hkl", Three);
        ASSERT_EQ(dir.red(red_head("in.hkl", Cubic_Control + line + "\n")).status, 0) << line;
        const auto out = dir.file("out.out");
        EXPECT_TRUE(has_line(out, "         (Hnew)     (   1.00   0.00   0.00 )   (Hold)"));
        EXPECT_TRUE(has_line(out, "         (Knew)  =  (   0.00   1.00   0.00 )   (Kold)"));
        EXPECT_TRUE(has_line(out, "         (Lnew)     (   0.00   0.00   1.00 )   (Lold)"));
    }
}

TEST(SiftoraControl, NfrdlSeparatesFriedelMatesWithoutAQuestion) {
    // The first two are Friedel mates, which P 1 itself does not relate. The third has no partner,
    // so the count is 2 with the mates merged and 3 with NFRDL.
    const std::string pairs = "1 2 3 10 1\n-1 -2 -3 12 1\n2 0 0 20 2\n";
    for (bool nfrdl : {false, true}) {
        Run_Dir dir;
        dir.write("in.hkl", pairs);
        const auto r = dir.red(red_head("in.hkl", std::string("CELL 5 5 5 90 90 90\nWAVE 1.0\n"
                                                              "SPGR P 1\nHKL_T 1\n") +
                                                      (nfrdl ? "NFRDL\n" : "")));
        ASSERT_EQ(r.status, 0) << r.out;
        // With a control file, the presence or absence of NFRDL settles the matter. The dialogue's
        // question must not appear in either case, as no answer is supplied.
        EXPECT_FALSE(contains(r.out, "Friedel law obeyed"));
        // The count is right-justified in ten columns, so both alternatives carry nine blanks
        // before the digit.
        EXPECT_TRUE(contains(r.out, std::string(" => Number of valid independent   reflections: ") +
                                        (nfrdl ? "         3" : "         2")));
    }
}

TEST(SiftoraControl, KindOutsideTheTableReadsNothing) {
    Run_Dir dir;
    dir.write("in.hkl", Three);
    // Cell, wavelength and group are all valid here, which leaves the kind 12 as the only reason
    // for the stop. It is also the last line of the control file, hence the "Last read line"
    // expected below.
    const auto r = dir.red(red_head("in.hkl", "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\nHKL_T 12\n"));
    EXPECT_NE(r.status, 0);
    const auto l = lines(r.out);
    EXPECT_TRUE(has_line(l, " => Total number of reflections read:      0"));
    EXPECT_TRUE(has_line(l, " => The number of reflections is TOO LOW! ... there is a problem!"));
    EXPECT_TRUE(has_line(l, " => Last read line: HKL_T 12"));
}

TEST(SiftoraControl, CodeAndFileNames) {
    Run_Dir dir;
    dir.write("in.hkl", Three);
    dir.write("abc.red", red_head("in.hkl", Cubic_Control));
    // The argument is the code without its extension: ".red" is appended to find the control file,
    // and the .out file shows the completed name.
    auto r = dir.run({"abc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(dir.text("out.out"), " Control file: abc.red\n"));
    // A name that ends in ".red" gets a second one.
    r = dir.run({"abc.red"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_line(lines(r.out), " => File: abc.red.red not found!"));
    // This control file exists, but the reflection file it names does not, so the message has to
    // give x.hkl and not m.red.
    dir.write("m.red", red_head("x.hkl", Cubic_Control));
    r = dir.run({"m"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_line(lines(r.out), " => File: x.hkl not found!"));
}

TEST(SiftoraControl, UnreadableArgumentsNameTheItemAndTheLine) {
    // The whole line and the name in the message are kept apart because they can differ: a TRANSF
    // line is reported as TRANS, while the line itself is quoted as written.
    struct Case {
        std::string line, item;
    };
    // Besides words in place of numbers there are lists one number short (eight of nine for
    // TRANSF, five of six for CELL) and a kind that is not an integer. CELL, WAVE and HKL_T repeat
    // items that Cubic_Control already gave correctly; the bad repeat must still stop the run.
    for (const Case &c : std::vector<Case>{{"SCALE two", "SCALE"},
                                           {"TRANSF 1 0 0 0 1 0 0 0", "TRANS"},
                                           {"EPSIL x", "EPSIL"},
                                           {"CELL 5 5 5 90 90", "CELL"},
                                           {"WAVE ?", "WAVE"},
                                           {"HKL_T 1.5", "HKL_T"},
                                           {"WARN high", "WARN"}}) {
        Run_Dir dir;
        dir.write("in.hkl", Three);
        const auto r = dir.red(red_head("in.hkl", Cubic_Control + c.line + "\n"));
        EXPECT_NE(r.status, 0) << c.line;
        // The message must be the last line of the output, so nothing may be printed after it.
        EXPECT_EQ(lines(r.out).back(),
                  " => x.red, line 8: the argument of " + c.item + " cannot be read: " + c.line)
            << r.out;
        // One mention of the control file in the whole output means that the stop is reported
        // once.
        EXPECT_EQ(count(r.out, "x.red"), 1) << r.out;
    }
    Run_Dir dir;
    // No in.hkl is written in this directory. The message on the vector is expected all the same,
    // so the vector has to be read before the missing file can end the run.
    const auto r = dir.red(red_head("in.hkl", Cubic_Control + "KVEC 0.5 x 0\n"));
    EXPECT_TRUE(has_line(lines(r.out), " => Error reading the propagation vector"));
}

// A singular matrix sent different reflections to the same indices, which were averaged
// together; one that changes the setting, a supercell's or the hexagonal to rhombohedral one,
// is taken.
TEST(SiftoraControl, SingularTransformationMatrixIsRefused) {
    struct Case {
        std::string matrix;
        bool taken;
    };
    // The determinants in order are 0 (the third row is the sum of the others), 0 (a row of
    // zeros), 1 (a cyclic exchange of axes), 1/3 and 8. A test for a determinant of 1 would
    // wrongly refuse the last two; only zero is refused.
    for (const Case &c : std::vector<Case>{{"1 0 0 0 1 0 1 1 0", false},
                                           {"1 0 0 0 1 0 0 0 0", false},
                                           {"0 1 0 0 0 1 1 0 0", true},
                                           {"1 0 0 0 1 0 0 0 0.333333", true},
                                           {"2 0 0 0 2 0 0 0 2", true}}) {
        SCOPED_TRACE(c.matrix);
        Run_Dir dir;
        dir.write("in.hkl", Three);
        const auto r = dir.red(red_head("in.hkl", Cubic_Control + "TRANSF " + c.matrix + "\n"));
        if (c.taken) {
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(lines(r.out).back(), " => x.red, line 8: the transformation matrix is singular");
        EXPECT_EQ(count(r.out, "x.red"), 1) << r.out;
    }
    Run_Dir dir;
    dir.write("in.hkl", Three);
    // The same check through the dialogue: "n" declines the propagation vector, "y" announces the
    // matrix, and 3 is the data kind. The first two rows of the matrix are equal, so its
    // determinant is 0. There is no control file, hence no line number in the expected text.
    const auto r = dir.run({}, "in.hkl\nout\nn\ny\n1 1 0 1 1 0 0 0 1\n3\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "the transformation matrix is singular")) << r.out;
}

TEST(SiftoraControl, ScaleFactorMustBePositive) {
    // Both values are readable numbers, so they must get past the "cannot be read" stop and be
    // refused for their size.
    for (const std::string s : {"SCALE 0", "SCALE -1.5"}) {
        Run_Dir dir;
        dir.write("in.hkl", Three);
        const auto r = dir.red(red_head("in.hkl", Cubic_Control + s + "\n"));
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(lines(r.out).back(), " => x.red, line 8: the scale factor must be positive");
        EXPECT_EQ(count(r.out, "x.red"), 1) << r.out;
        // A refused run must leave no reflections behind that a later program could take for a
        // result.
        EXPECT_EQ(dir.text("out.int"), "");
    }
}

TEST(SiftoraControl, UnknownSpaceGroupStopsWithTheBuildersMessage) {
    Run_Dir dir;
    dir.write("in.hkl", Three);
    const auto r =
        dir.red(red_head("in.hkl", "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR Q 7 z\nHKL_T 1\n"));
    EXPECT_NE(r.status, 0);
    // Only the start of the message is compared here, up to the colon; the builder's own words
    // follow it and are checked in the next test.
    EXPECT_TRUE(contains(r.out, " => Error building the space group 'Q 7 z': ")) << r.out;
    EXPECT_EQ(dir.text("out.int"), "");
}

// A group that cannot be built, or a reflection format with no layout, is named at its line
// of the control file (counted by hand: TITLE, INPFIL and OUTFIL come first), in several
// groups, orders of the items and data kinds; nothing is written to the .int file.
TEST(SiftoraControl, RefusedGroupAndFormatNameTheirLine) {
    struct Case {
        // The last line; the builder's message, said once before it.
        std::string items, last, said;
        bool nacl = false;
    };
    const std::vector<Case> cases{
        {"CELL 5 5 5 90 90 90\nWAVE 1\nSPGR Q 7 z\nHKL_T 1\n", "line 6",
         " => Error building the space group 'Q 7 z': Wrong space-group symbol: Q 7 z"},
        {"SPGR P 4/q\nCELL 5 5 5 90 90 90\nWAVE 1\nHKL_T 1\n", "line 4",
         " => Error building the space group 'P 4/q': The symbol: Q is not allowed"},
        {"CELL 5.641087 5.641087 5.641087 90 90 90\nWAVE 0.71073\n! the group\nSPGR F m -3 q\n"
         "HKL_T 1\n",
         "line 7", " => Error building the space group 'F m -3 q': The symbol: Q is not allowed",
         true},
        {"CELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\nHKL_T 12\n",
         "line 7: HKL_T 12 is not a reflection format (0 to 9)", ""},
        {"HKL_T -3\nCELL 5.641087 5.641087 5.641087 90 90 90\nWAVE 0.71073\nSPGR F m -3 m\n",
         "line 4: HKL_T -3 is not a reflection format (0 to 9)", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items);
        Run_Dir dir;
        if (c.nacl)
            dir.copy(data("siftora/NaCl_free.hkl"), "in.hkl");
        else
            dir.write("in.hkl", Three);
        const auto r = dir.red(red_head("in.hkl", c.items));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines(r.out).back(), " => x.red, " + c.last) << r.out;
        // If the first and last places found are equal, the message occurs at most once. Both are
        // also equal when it is absent, so the check below has to prove that it is there. An empty
        // text is skipped because find gives 0 and rfind the length of the output.
        if (!c.said.empty())
            EXPECT_EQ(r.out.find(c.said), r.out.rfind(c.said)) << r.out;
        EXPECT_TRUE(contains(r.out, c.said)) << r.out;
        EXPECT_EQ(dir.text("out.int"), "");
    }
}

// The second and third lines name the reflection file and the output code by position: a
// control file without them is refused at that line, before a file of no name is sought or
// ".out", ".int" and ".rej" are written.
TEST(SiftoraControl, ControlFileWithoutItsNamesIsRefusedAtTheLine) {
    const std::string items = Nacl_Items + "HKL_T 1\n";
    const std::string no_file = "line 2: no reflection file is named (INPFIL)";
    const std::string no_code = "line 3: no output code is given (OUTFIL)";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", no_file},
        {"TITLE NaCl\n", no_file},
        {"TITLE NaCl\nINPFIL\nOUTFIL nacl\n" + items, no_file},
        {"TITLE NaCl\nINPFIL      \nOUTFIL nacl\n" + items, no_file},
        {"TITLE NaCl\nINPFIL NaCl_free.hkl\n", no_code},
        {"TITLE NaCl\nINPFIL NaCl_free.hkl\nOUTFIL\n" + items, no_code},
    };
    for (const auto &[text, last] : cases) {
        SCOPED_TRACE(text);
        Run_Dir dir;
        dir.copy(data("siftora/NaCl_free.hkl"), "NaCl_free.hkl");
        // The text is passed as it stands, not through red_head, which would supply the very names
        // that are left out.
        const auto r = dir.red(text);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines(r.out).back(), " => x.red, " + last) << r.out;
        for (const std::string f : {".out", ".int", ".rej"})
            EXPECT_FALSE(std::filesystem::exists(dir.path() / f)) << f;
    }
}

TEST(SiftoraDialogue, KindOneNeedsTheCellThatOnlyAControlFileGives) {
    Run_Dir dir;
    dir.write("in.hkl", Three);
    // The answers end after the kind: the dialogue does not ask for a cell, so the run has to stop
    // by itself at that point.
    const auto r = dir.run({}, "in.hkl\nout\nn\nn\n1\n");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(contains(r.out, " => Give the name of the input file: "));
    EXPECT_TRUE(contains(r.out, " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 "
                                "sigma twotheta, .. -2): "));
    EXPECT_TRUE(contains(r.out, " => UNIT CELL not GIVEN! Modify your input file.\n"));
    // The reflection file lacks nothing: the stop does not name it.
    EXPECT_FALSE(contains(r.out, "\n => in.hkl")) << r.out;
}

TEST(SiftoraDialogue, WholeRunWithTheFriedelQuestion) {
    // Kind 4 needs no cell: the keys are read.
    const std::string col =
        "     1   1   2   3     10.00      1.00   20.00   10.00    0.00    0.00\n"
        "     2  -1  -2  -3     12.00      1.00   20.00   10.00    0.00    0.00\n"
        "     3   2   0   0     20.00      2.00   30.00   15.00    0.00    0.00\n";
    for (const std::string friedel : {"y", "n"}) {
        Run_Dir dir;
        dir.write("in.col", col);
        // The answers in order: file, output code, no vector, no matrix, kind 4, space group,
        // Friedel law, and an empty line for the closing "Press <cr>".
        const auto r = dir.run({}, "in.col\nres\nn\nn\n4\nP 1\n" + friedel + "\n\n");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(contains(r.out, " => Give the symbol (H-M,Hall,number) of the space group: "));
        EXPECT_TRUE(contains(r.out, " => Non-centrosymmetric group, is the Friedel law obeyed? "
                                    "(y/n): "));
        // "y" merges 1 2 3 with -1 -2 -3 and leaves two reflections; "n" keeps all three.
        // Answering "n" thus matches NFRDL in a control file.
        EXPECT_TRUE(contains(r.out, std::string(" => Number of valid independent   reflections: ") +
                                        (friedel == "y" ? "         2" : "         3")));
        EXPECT_TRUE(contains(r.out, "  => Press <cr> to finish ...."));
        const auto out = dir.file("res.out");
        EXPECT_TRUE(has_line(out, " Control file: interactive"));
        // The title line holds no file name, and the blanks that fill it to 132 columns belong to
        // the comparison.
        EXPECT_EQ(dir.file("res.int")[0], lkrn_text::fit(" Data reduction on the file: ", 132));
    }
}

TEST(SiftoraDialogue, UnreadableAnswerIsNamed) {
    Run_Dir dir;
    dir.write("in.hkl", Three);
    // "y" to the first yes/no question calls for the vector; its second number is a word, so the
    // run must stop there.
    const auto r = dir.run({}, "in.hkl\nout\ny\n0.5 zero 0\n");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(
        contains(r.out, " => Unreadable answer: the propagation vector needs three numbers"));
}

} // namespace
