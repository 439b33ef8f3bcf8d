// The .smb file of gorbisect: its lines as written, the reader with its asymmetries, and
// orbisect reading what gorbisect writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tools/gorbisect/smb_file.h"

namespace gb = lkrn_gorbisect;

namespace {

// Splits a text into lines without their newlines. Empty lines are kept, and an empty text gives
// no lines at all.
std::vector<std::string> record_lines(const std::string &text) {
    std::vector<std::string> out;
    for (std::size_t b = 0, e; b < text.size(); b = e + 1) {
        e = text.find('\n', b);
        // A last line without a newline still counts: its end is set to the end of the text, and b
        // then passes the size, which ends the loop.
        if (e == std::string::npos)
            e = text.size();
        out.push_back(text.substr(b, e - b));
    }
    return out;
}

// The base record that the tests alter. Its coordinates are exact in binary, so they can be
// compared without a tolerance. The double blank in the title shows whether blanks are preserved,
// polar = 0 stands for axial vectors, and code gives the saved file its name, iron.smb.
gb::Smb_Input iron_record() {
    gb::Smb_Input in;
    in.title = "Fe on a  monoclinic cell";
    in.space_group = "P 21/c";
    in.zone_label = "X";
    in.kvec = {0.5f, 0, 0.5f};
    in.polar = 0;
    in.natoms = 2;
    in.atoms[0] = {"Fe1", {0.125f, 0.25f, 0}};
    in.atoms[1] = {"Fe2", {0.375f, -0.25f, 0.5f}};
    in.code = "iron";
    return in;
}

// Reads on top of a given record, so a test can see which fields a line leaves as they were. The
// messages are dropped; tests that check them call Read_Smb_Lines themselves.
gb::Smb_Input read_lines(const std::vector<std::string> &lines, gb::Smb_Input in = {}) {
    gb::Smb_Messages m;
    gb::Read_Smb_Lines(lines, in, m);
    return in;
}

} // namespace

TEST(SmbFile, LinesAsWritten) {
    gb::Smb_Input in = iron_record();
    // Components of k are written with four decimals and atom coordinates with five. The label is
    // padded to two characters, hence the blank after X, and the atom's label is repeated in the
    // place of its species.
    EXPECT_EQ(gb::Smb_Lines(in),
              (std::vector<std::string>{"TITLE Fe on a  monoclinic cell", "SPGR  P 21/c",
                                        "KVEC   0.5000  0.0000  0.5000 X ", "BASIR AXIAL",
                                        "ATOM Fe1  Fe1   0.12500  0.25000  0.00000",
                                        "ATOM Fe2  Fe2   0.37500 -0.25000  0.50000"}));
    // Changes every optional part at once: without atoms no ATOM lines follow, a list of operators
    // in place of a symbol is written as GEN instead of SPGR, polar vectors drop the word AXIAL,
    // and cell = 1 adds CEL.
    in.natoms = 0;
    in.space_group = "x,y,z;-x,y+1/2,-z+1/2";
    in.polar = 1;
    in.cell = 1;
    EXPECT_EQ(gb::Smb_Lines(in), (std::vector<std::string>{
                                     "TITLE Fe on a  monoclinic cell", "GEN  x,y,z;-x,y+1/2,-z+1/2",
                                     "KVEC   0.5000  0.0000  0.5000 X ", "BASIR CEL"}));
}

TEST(SmbFile, SublatticesGroupConsecutiveLabels) {
    // The group name is the part of a label before the underscore. Only neighbours are joined, so
    // Fe_1, Fe_2, Mn_1, Fe_3 gives three groups of 2, 1 and 1, and not one Fe group of 3.
    gb::Smb_Input in = iron_record();
    in.sublattice = 1;
    in.natoms = 4;
    in.atoms[0] = {"Fe_1", {0.125f, -0.25f, 0}};
    in.atoms[1] = {"Fe_2", {0.5f, 0.5f, 0.5f}};
    in.atoms[2] = {"Mn_1", {0, 0, 0}};
    in.atoms[3] = {"Fe_3", {0.25f, 0.25f, 0.25f}};
    const std::vector<std::string> lines = gb::Smb_Lines(in);
    // Skips the TITLE, SPGR, KVEC and BASIR lines, which come before the atoms.
    const std::vector<std::string> atoms(lines.begin() + 4, lines.end());
    EXPECT_EQ(atoms,
              (std::vector<std::string>{"SUBL Fe       2", "At     0.12500 -0.25000  0.00000",
                                        "At     0.50000  0.50000  0.50000", "SUBL Mn       1",
                                        "At     0.00000  0.00000  0.00000", "SUBL Fe       1",
                                        "At     0.25000  0.25000  0.25000"}));
    // Read back: labels are rebuilt per group, so the second Fe group restarts at 1.
    const gb::Smb_Input back = read_lines(lines);
    ASSERT_EQ(back.natoms, 4);
    EXPECT_EQ(back.sublattice, 1);
    EXPECT_EQ(back.atoms[1].label, "Fe_2");
    EXPECT_EQ(back.atoms[3].label, "Fe_1");
    EXPECT_EQ(back.atoms[0].x, (std::array<float, 3>{0.125f, -0.25f, 0}));
    // A group of zero positions adds no atom but still switches the record to sublattices.
    EXPECT_EQ(read_lines({"SUBL Fe 0"}).natoms, 0);
    EXPECT_EQ(read_lines({"SUBL Fe 0"}).sublattice, 1);
}

TEST(SmbFile, ReaderKeysAndOptions) {
    // The starting k is unlike any vector in the cases, so a line that is refused or has nothing
    // to do with k can be seen to leave it alone.
    gb::Smb_Input start;
    start.kvec = {0.1f, 0.2f, 0.3f};
    // The expected state after a single line. Some outcomes are easy to break: a fraction such as
    // 1/3 is not taken as a number and leaves k unchanged, AXIAL counts only in capitals, and
    // LITTLE_GROUP sets the same flag as FULL_GROUP_IR.
    struct Case {
        const char *line;
        std::array<float, 3> k;
        const char *label;
        int polar, cell, full;
    };
    // A file without a BASIR line is one of polar vectors, as orbisect reads it.
    const Case cases[] = {
        {"kvec 0.5 0 0.5 x", {0.5f, 0, 0.5f}, "x", 1, 0, 0},
        // Without a label the vector is read as orbisect reads it, and the label is blank.
        {"KVEC 0.5 0 0.5", {0.5f, 0, 0.5f}, "", 1, 0, 0},
        {"KVEC 1/3 1/3 0 K", {0.1f, 0.2f, 0.3f}, "", 1, 0, 0},
        {"basir axial", {0.1f, 0.2f, 0.3f}, "", 1, 0, 0},
        {"BASIR AXIAL CEL", {0.1f, 0.2f, 0.3f}, "", 0, 1, 0},
        {"BASIR", {0.1f, 0.2f, 0.3f}, "", 1, 0, 0},
        {"   FULL_GROUP_IR   2  1", {0.1f, 0.2f, 0.3f}, "", 1, 0, 1},
        {"LITTLE_GROUP", {0.1f, 0.2f, 0.3f}, "", 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The comment and the empty line around the tested one must be passed over without any
        // effect.
        const gb::Smb_Input r = read_lines({"! comment", c.line, ""}, start);
        EXPECT_EQ(r.kvec, c.k);
        EXPECT_EQ(r.zone_label, c.label);
        EXPECT_EQ(r.polar, c.polar);
        EXPECT_EQ(r.cell, c.cell);
        EXPECT_EQ(r.full_pir, c.full);
    }
    // An ATOM line without three numbers is left out, and said so with its line; one with a
    // Biso after them is read.
    gb::Smb_Messages m;
    // Starts empty, so the atom that is accepted must land in the first place: a refused line
    // leaves no gap in the list.
    gb::Smb_Input r;
    gb::Read_Smb_Lines({"ATOM Fe1 Fe 0.1 0.2", "ATOM Fe2 Fe 0.1 0.2 0.3 0.45"}, r, m, "a.smb");
    EXPECT_EQ(r.natoms, 1);
    EXPECT_EQ(r.atoms[0].label, "Fe2");
    EXPECT_EQ(m.errors, (std::vector<std::string>{
                            "The file a.smb, line 1: the atom Fe1 needs three coordinates (ATOM "
                            "Fe1 Fe 0.1 0.2); the line is left out"}));
}

TEST(SmbFile, SaveThenOpenGivesBackTheRecord) {
    lkrn_test::Scratch_Dir dir;
    gb::Smb_Input in = iron_record();
    // A long title, to check that it comes back whole.
    in.title = std::string(74, 't');
    // These numbers have more digits than the file keeps, so the later comparisons allow half a
    // unit of the last decimal: 5e-5 for k with four decimals and 5e-6 for the atoms with five.
    // For example 0.123456 is written as 0.12346, off by 4e-6.
    in.kvec = {0.33333f, 0.12344f, -0.5f};
    in.atoms[1].x = {0.123456f, 0.5f, -0.987654f};
    in.cell = 1;
    gb::Smb_Messages m;
    ASSERT_TRUE(gb::Save_Smb_File(in, nullptr, m));
    gb::Smb_Input back;
    // The name is given without an extension; opening has to arrive at the same iron.smb that
    // saving made from code.
    back.file_name = "iron";
    ASSERT_TRUE(gb::Open_Smb_File(back, m));
    EXPECT_TRUE(m.errors.empty());
    EXPECT_EQ(back.title, in.title);
    EXPECT_EQ(back.space_group, in.space_group);
    EXPECT_EQ(back.zone_label, "X");
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back.kvec[i], in.kvec[i], 5e-5);
    EXPECT_EQ(back.polar, 0);
    EXPECT_EQ(back.cell, 1);
    EXPECT_EQ(back.full_pir, 0);
    // Fatal, because the loop below would otherwise compare atoms that were not read.
    ASSERT_EQ(back.natoms, 2);
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(back.atoms[a].label, in.atoms[a].label);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back.atoms[a].x[i], in.atoms[a].x[i], 5e-6);
    }
}

// The block writer's failure leaves the warning line after the space group; the full-PIR
// option then comes back off on reading.
TEST(SmbFile, FailedBlockWritesTheWarningLine) {
    lkrn_test::Scratch_Dir dir;
    gb::Smb_Input in = iron_record();
    // Asks for the representation block, which makes saving call the writer. Leaving out the atoms
    // keeps the file down to five lines.
    in.full_pir = 1;
    in.natoms = 0;
    // Given without a final slash, which saving must add before it hands the folder to the writer.
    in.suite_folder = "/suite";
    std::string folder_seen;
    gb::Smb_Messages m;
    ASSERT_TRUE(gb::Save_Smb_File(
        in,
        [&](int, std::string_view folder, std::string_view spg, const std::array<float, 3> &,
            bool &, std::string &) {
            folder_seen = folder;
            // The space group reaches the writer padded to 80 characters, not at its own length.
            EXPECT_EQ(spg.size(), 80u);
            return false;
        },
        m));
    EXPECT_EQ(folder_seen, "/suite/");
    const auto lines = record_lines(lkrn_test::read_file(dir.path() / "iron.smb"));
    // Title, space group, warning, k and BASIR. Saving still reports success when the writer
    // returns false: the failure is told only by the warning line in the file.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "! Warning! The writing of the Irreps from the database PIR_data failed! ");
    EXPECT_EQ(lines[3], "KVEC   0.5000  0.0000  0.5000 X ");
}

// A file opened and saved again writes its numbers as it read them, whatever the digits' float,
// and a zone label of digits stays the label.
TEST(SmbFile, OpenThenSaveWritesTheLinesRead) {
    lkrn_test::Scratch_Dir dir;
    const gb::PIR_Block_Writer no_block = [](int, std::string_view, std::string_view,
                                             const std::array<float, 3> &, bool &,
                                             std::string &) { return false; };
    struct Case {
        const char *kvec, *atom, *kvec_written, *atom_written; // the atom's coordinates
    };
    // Covers labels made of digits, which must not be taken as numbers, and decimals that have no
    // exact float. A component that needs five decimals gets them within the same eight columns:
    // 0.33333 keeps all its digits, while 0.5 is filled up to 0.5000.
    const Case cases[] = {
        {"KVEC 0.5 0.0615 0.5 X", "ATOM Fe1 Fe 0.0615 0.12345 0.3",
         "KVEC   0.5000  0.0615  0.5000 X ", "  0.06150  0.12345  0.30000"},
        {"KVEC 0.5 0 0 05", "ATOM Mn Mn 0.7071 0.0333 -0.0615", "KVEC   0.5000  0.0000  0.0000 05",
         "  0.70710  0.03330 -0.06150"},
        {"KVEC 0.1234 0.3333 0.0615 1", "ATOM O1 O 0.33333 0.66667 0.0999",
         "KVEC   0.1234  0.3333  0.0615 1 ", "  0.33333  0.66667  0.09990"},
        {"KVEC 0.33333 0.33333 0 K", "ATOM Co Co 0.1 0.2 0.3", "KVEC  0.33333 0.33333  0.0000 K ",
         "  0.10000  0.20000  0.30000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kvec);
        lkrn_test::write_file(dir.path() / "a.smb", std::string("TITLE t\nSPGR P 1\n") + c.kvec +
                                                        "\nBASIR\n" + c.atom + "\n");
        gb::Smb_Input in;
        in.file_name = "a";
        gb::Smb_Messages m;
        ASSERT_TRUE(gb::Open_Smb_File(in, m));
        // Saved under another name, so the text checked below can only come from the save and not
        // from the file written by the test.
        in.code = "b";
        ASSERT_TRUE(gb::Save_Smb_File(in, no_block, m));
        const std::string text = lkrn_test::read_file(dir.path() / "b.smb");
        // The newline is part of the search, so nothing may follow the label or the last
        // coordinate on the line.
        EXPECT_NE(text.find(std::string(c.kvec_written) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(c.atom_written) + "\n"), std::string::npos) << text;
    }
}

TEST(SmbFile, FileErrors) {
    lkrn_test::Scratch_Dir dir;
    gb::Smb_Messages m;
    gb::Smb_Input in;
    // An empty file name fails silently, whereas a name without a file, tried next, gives an
    // error. In that second case the record has to stay as it was, which the title shows.
    EXPECT_FALSE(gb::Open_Smb_File(in, m));
    EXPECT_TRUE(m.errors.empty());
    in.file_name = "none";
    in.title = "kept";
    EXPECT_FALSE(gb::Open_Smb_File(in, m));
    EXPECT_EQ(m.errors, std::vector<std::string>{"File not exists"});
    EXPECT_EQ(in.title, "kept");

    // Messages pile up in m, so it is emptied before the next count.
    m = {};
    in = iron_record();
    // The folder in this name does not exist, so the file cannot be created. The error must name
    // the file.
    in.code = (dir.path() / "no_such_folder" / "iron").string();
    EXPECT_FALSE(gb::Save_Smb_File(in, nullptr, m));
    ASSERT_EQ(m.errors.size(), 1u);
    EXPECT_NE(m.errors[0].find("iron.smb"), std::string::npos) << m.errors[0];

    // More than ten atoms: the first ten are kept and the user is told.
    std::vector<std::string> lines{"SUBL Fe 8"};
    // Eight positions of a sublattice and three single atoms make eleven, one over the limit. The
    // tenth, at index 9, is Mn2, and Mn3 is dropped with a single message. Both kinds of line
    // count towards the same limit.
    for (int i = 0; i < 8; ++i)
        lines.push_back("At   0.1 0.2 0.3");
    lines.push_back("ATOM Mn1 Mn 0 0 0");
    lines.push_back("ATOM Mn2 Mn 0 0 0");
    lines.push_back("ATOM Mn3 Mn 0.5 0 0");
    m = {};
    gb::Smb_Input many;
    gb::Read_Smb_Lines(lines, many, m);
    EXPECT_EQ(many.natoms, 10);
    EXPECT_EQ(many.atoms[9].label, "Mn2");
    EXPECT_EQ(m.infos, std::vector<std::string>{"Only the first 10 atoms of the file are kept"});
}

// orbisect reads the file gorbisect writes: title, group, k with its label, the vector kind
// and the atoms, as single atoms and as sublattices.
// A sublattice count is the number written, with or without an exponent: getnum's integer of
// 1E1 is 1, which took one position of ten and passed over the other nine.
TEST(SmbFile, SublatticeCountsAreTheNumberWritten) {
    const std::string at = "At     0.12500  0.25000  0.00000";
    struct Case {
        const char *count;
        int given, atoms;
    };
    // 1E1 must give ten atoms, which is also the most a record holds, and 0.2E1 gives two. A count
    // that is not whole, 2.5, takes two positions.
    for (const Case c : {Case{"1E1", 10, 10}, Case{"0.2E1", 2, 2}, Case{"3e0", 3, 3},
                         Case{"2.0", 2, 2}, Case{"2.5", 2, 2}, Case{"0.3E1", 3, 3}}) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> lines{"SPGR  P 1", std::string("SUBL A ") + c.count};
        for (int j = 0; j < c.given; ++j)
            lines.push_back(at);
        // Placed after the positions on purpose: reading it correctly, seen in polar = 0, shows
        // that the reader goes on at the right line after the group.
        lines.push_back("BASIR AXIAL");
        const gb::Smb_Input r = read_lines(lines);
        // Fatal, because the next line uses the expected count as an index.
        ASSERT_EQ(r.natoms, c.atoms);
        EXPECT_EQ(r.atoms[static_cast<std::size_t>(c.atoms - 1)].label,
                  "A_" + std::to_string(c.atoms));
        EXPECT_EQ(r.polar, 0);
    }
}

TEST(SmbFile, OrbisectReadsTheWrittenFile) {
    lkrn_test::Scratch_Dir dir;
    gb::Smb_Input in = iron_record();
    gb::Smb_Messages m;
    ASSERT_TRUE(gb::Save_Smb_File(in, nullptr, m));
    // Runs in the scratch folder with the bare name, so orbisect finds iron.smb there and leaves
    // iron.obr beside it.
    auto r = lkrn_test::run_process(ORBISECT_PATH, {"iron"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::string obr = lkrn_test::read_file(dir.path() / "iron.obr");
    EXPECT_NE(obr.find(" => Title:Fe on a  monoclinic cell"), std::string::npos);
    EXPECT_NE(obr.find(" => Propagation vector:   0.5000  0.0000  0.5000"), std::string::npos);
    EXPECT_NE(obr.find(" => BZ-point labelled as  X"), std::string::npos) << obr;
    EXPECT_NE(obr.find("Fe1"), std::string::npos);
    EXPECT_NE(obr.find("Fe2"), std::string::npos);
    // The report must not say that anything was omitted, since both atoms have to be taken.
    EXPECT_EQ(obr.find("omitted"), std::string::npos);

    in.sublattice = 1;
    // Sublattice labels need the underscore form, because the name before it decides the group.
    // Fe_1 and Fe_2 thus form one group of two positions.
    in.atoms[0].label = "Fe_1";
    // The second position is the image of the first by -x,y+1/2,-z+1/2.
    in.atoms[1] = {"Fe_2", {-0.125f, 0.75f, 0.5f}};
    // A new name keeps the second run apart from the files of the first.
    in.code = "subl";
    ASSERT_TRUE(gb::Save_Smb_File(in, nullptr, m));
    r = lkrn_test::run_process(ORBISECT_PATH, {"subl"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    obr = lkrn_test::read_file(dir.path() / "subl.obr");
    EXPECT_NE(obr.find("Fe_2"), std::string::npos) << obr;
    EXPECT_EQ(obr.find("ERROR"), std::string::npos) << obr;
}
