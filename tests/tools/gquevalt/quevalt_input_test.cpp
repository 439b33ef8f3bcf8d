// gquevalt's record without a window: its .lkf written and read back, and read by quevalt's
// own keyword scan; the record's checks, and a failed write that keeps the old file.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/support/scratch_dir.h"
#include "tools/gquevalt/quevalt_input.h"
#include "tools/quevalt/quevalt.h"

namespace {

namespace fs = std::filesystem;
namespace gq = lkrn_gquevalt;

// A file that cannot be opened gives an empty vector, the same as an empty file, so a wrong name
// shows up as a failed comparison and not as an error. Line ends are dropped; trailing blanks stay
// and count in comparisons.
std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text can be read back by the next one.
void write_file(const fs::path &p, const std::string &text) {
    std::ofstream(p) << text;
}

// The reset comes first, and the fields not assigned after it keep its values: the distance limits
// and the tolerance that the tests expect are set nowhere here. Each count must agree with the
// length of its vector, such as atom_count 2 with two atom strings.
gq::Quevalt_Input two_atom_job() {
    gq::Quevalt_Input in;
    gq::Reset_Quevalt_Record(in);
    in.title = "Rutile test";
    in.cell = "4.5937 4.5937 2.9587 90 90 90";
    in.space_group = "P 42/m n m";
    in.atom_count = 2;
    in.atoms = {"Ti Ti+4 0 0 0 0.5 1", "O O-2 0.30478 0.30478 0 0.5 1"};
    in.distances = 1;
    in.map_kind = 3;
    in.output_kind = 1;
    in.parameter_count = 1;
    in.parameters = {"TI+4 O-2 1.815 0.37"};
    in.parameters_present = -1;
    in.command_count = 1;
    in.commands = {"conn Ti O 0.0 2.4"};
    in.commands_present = -1;
    return in;
}

// Each test in a folder of its own, the working one while it runs.
class Record_Test : public ::testing::Test {
protected:
    // Built anew with the fixture object of each test, so the relative names used below, such as
    // job.lkf, never meet a file of another test.
    lkrn_test::Scratch_Dir dir;
};

TEST_F(Record_Test, WritesTheJobLineByLineAndQuevaltReadsIt) {
    const auto in = two_atom_job();
    std::string msg;
    ASSERT_TRUE(gq::Write_Quevalt_LKF("job.lkf", in, msg)) << msg;
    const auto l = lines_of("job.lkf");
    const std::vector<std::string> expected{
        "Title Rutile test",
        "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma",
        "Cell  4.5937 4.5937 2.9587 90 90 90",
        "!     Space Group",
        "Spgr  P 42/m n m",
        "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
        "Atom Ti Ti+4 0 0 0 0.5 1",
        "Atom O O-2 0.30478 0.30478 0 0.5 1",
        "!   QueVALT instructions ",
        "DISTANCE ",
        "BVPARM TI+4 O-2 1.815 0.37",
        "DMAX " + lkrn_text::fit("  3.200  0.000", 130),
        "TOL  " + lkrn_text::fit("   30.00", 130),
        "KST_CMD conn Ti O 0.0 2.4"};
    // The whole list is compared, so the order of the lines, the "!" headings and the trailing
    // blanks are all part of the format. With map_kind 3 no MAP, SOFTBVS or OUTMAP line is
    // expected, even though output_kind is 1.
    EXPECT_EQ(l, expected);

    // quevalt's own scan of the same file.
    lkrn_structure_files::File_List_Type list;
    lkrn_structure_files::File_To_FileList("job.lkf", list);
    lkrn_quevalt::Quevalt_Settings s;
    // Checks that the written keywords mean the same to the program that runs the job: one BVPARM
    // line and one KST_CMD line must give counts of 1, and no MAP line must leave bvs_map false.
    lkrn_quevalt::Scan_Quevalt_Keywords(list, s);
    EXPECT_TRUE(s.list_distances);
    EXPECT_FLOAT_EQ(s.dmax, 3.2f);
    EXPECT_FLOAT_EQ(s.tol, 30.0f);
    EXPECT_EQ(s.n_bvpar, 1);
    EXPECT_EQ(s.n_viewer_cmd, 1);
    EXPECT_FALSE(s.bvs_map);
}

TEST_F(Record_Test, MapKindOneWritesSoftBvsAndMapWithoutDistances) {
    auto in = two_atom_job();
    in.map_kind = 1;
    // The box is off, yet map_kind 1 still writes SOFTBVS, and the record read back below has
    // soft_bvs 1. This field therefore does not return as it was given.
    in.soft_bvs = 0;
    in.map_text = "50 50 70 Li+1 8.0 0.2";
    in.output_kind = 3;
    std::string msg;
    // Reads the file again on each call, so the same lambda serves both writes. It matches the
    // start of a line only.
    auto has = [&](const std::string &p) {
        const auto l = lines_of("map.lkf");
        return std::any_of(l.begin(), l.end(),
                           [&](const std::string &x) { return x.starts_with(p); });
    };
    // Beside a map a ticked Distances box still asks quevalt for the distances and their
    // limits.
    ASSERT_TRUE(gq::Write_Quevalt_LKF("map.lkf", in, msg));
    EXPECT_TRUE(has("DISTANCE"));
    EXPECT_TRUE(has("DMAX"));
    // Writing over the same name must leave nothing of the first job: DISTANCE, DMAX and TOL all
    // go with the one box.
    in.distances = 0;
    ASSERT_TRUE(gq::Write_Quevalt_LKF("map.lkf", in, msg));
    EXPECT_TRUE(has("SOFTBVS"));
    EXPECT_TRUE(has("MAP 50 50 70 Li+1 8.0 0.2"));
    EXPECT_TRUE(has("OUTMAP DSCP"));
    EXPECT_FALSE(has("DISTANCE"));
    EXPECT_FALSE(has("DMAX"));
    EXPECT_FALSE(has("TOL"));

    // Read back after New: the map, the soft-BVS box and the output kind return.
    gq::Quevalt_Input back;
    // The record starts from a kind other than the 1 that the file must bring back.
    back.map_kind = 3;
    gq::Reset_Quevalt_Record(back);
    gq::Quevalt_Structure st;
    ASSERT_EQ(gq::Read_Quevalt_LKF("map.lkf", back, st, msg), 2) << msg;
    EXPECT_EQ(back.map_kind, 1);
    EXPECT_EQ(back.soft_bvs, 1);
    EXPECT_EQ(back.map_text, in.map_text);
    EXPECT_EQ(back.output_kind, 3);

    lkrn_structure_files::File_List_Type list;
    lkrn_structure_files::File_To_FileList("map.lkf", list);
    lkrn_quevalt::Quevalt_Settings s;
    lkrn_quevalt::Scan_Quevalt_Keywords(list, s);
    EXPECT_TRUE(s.bvs_map);
    EXPECT_TRUE(s.soft_bvs);
    EXPECT_TRUE(s.out_map);
    EXPECT_TRUE(s.denscope_format);
}

TEST_F(Record_Test, ReadBackAfterNewRestoresEveryField) {
    auto in = two_atom_job();
    in.restraints = 1;
    in.restraints_file = "mine.tpcr";
    std::string msg;
    ASSERT_TRUE(gq::Write_Quevalt_LKF("job.lkf", in, msg));
    gq::Quevalt_Input back;
    // A separate record, reset and not copied from the first, so the job's own values can reach it
    // only through the file.
    gq::Reset_Quevalt_Record(back);
    gq::Quevalt_Structure st;
    ASSERT_EQ(gq::Read_Quevalt_LKF("job.lkf", back, st, msg), 2) << msg;
    EXPECT_EQ(back.title, in.title);
    EXPECT_EQ(back.space_group, in.space_group);
    EXPECT_EQ(back.cell, in.cell);
    EXPECT_EQ(back.atoms, in.atoms);
    EXPECT_EQ(back.parameters, in.parameters);
    EXPECT_EQ(back.commands, in.commands);
    EXPECT_EQ(back.distances, 1);
    EXPECT_EQ(back.restraints, 1);
    EXPECT_EQ(back.restraints_file, "mine.tpcr");
    // Limits are compared with literals because their text is laid out anew on reading: the 3.200
    // and 0.000 of the DMAX line return with two decimals.
    EXPECT_EQ(back.distance_limits, "  3.20  0.00");
    EXPECT_EQ(back.tolerance, "    30.0");
    // The test sets no restraint limits, so 95.00 goes back to the reset record. A bare RESTDA
    // line, as in odd.lkf below, gives 45.00 instead.
    EXPECT_EQ(back.restraint_limits, "    2.50   95.00");
    EXPECT_TRUE(gq::Check_Quevalt_Record("job", back).empty());
}

TEST_F(Record_Test, FallbacksIndentsShortKeywordsAndOutmapCase) {
    // Two title lines compete here. The later "TITLES last" wins, and dropping its first five
    // characters, TITLE, leaves "S last".
    write_file("odd.lkf", "Title odd\n"
                          "Cell 4 4 4 90 90 90\n"
                          "Spgr P m -3 m\n"
                          "Atom Na Na+1 0 0 0 0.5 1\n"
                          "DMAX 3.5\n"
                          "TOL\n"
                          "RESTDA\n"
                          "   BVPARM na+1 cl-1 2.15 0.37\n"
                          "BVPAR\n"
                          "outmap dscp\n"
                          "TITLES last\n");
    gq::Quevalt_Input in;
    gq::Reset_Quevalt_Record(in);
    gq::Quevalt_Structure st;
    std::string msg;
    ASSERT_EQ(gq::Read_Quevalt_LKF("odd.lkf", in, st, msg), 1) << msg;
    // As quevalt reads them: the last line beginning TITL gives the title from column 6 on,
    // one DMAX number is the distance limit, a TOL without a number is 30 per cent.
    EXPECT_EQ(in.title, "S last");
    EXPECT_EQ(in.distance_limits, "  3.50  0.00");
    EXPECT_EQ(in.tolerance, "    30.0");
    EXPECT_EQ(in.restraint_limits, "    2.50   45.00");
    // The bare BVPAR line still counts as a parameter, with an empty string. The indented line
    // loses its leading blanks and its species are put in capitals, na+1 becoming NA+1.
    ASSERT_EQ(in.parameter_count, 2);
    EXPECT_EQ(in.parameters[0], "NA+1 CL-1 2.15 0.37");
    EXPECT_EQ(in.parameters[1], "");
    EXPECT_EQ(in.output_kind, 3);
    // The empty second parameter alone causes the one message: reading accepts the line, and the
    // check reports it.
    const auto m = gq::Check_Quevalt_Record("odd", in);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], "Maybe some cells of the BVS parameters grids are not defined");
}

TEST_F(Record_Test, ChecksNameEachFault) {
    gq::Quevalt_Input in;
    gq::Reset_Quevalt_Record(in);
    // Counts are set along with the strings, one blank entry each for atoms and commands. The
    // parameter count is left as reset, and no message about parameters is expected.
    in.atom_count = 1;
    in.atoms = {""};
    in.command_count = 1;
    in.commands = {" "};
    // A code of one blank counts as undefined, just as the blank command does. The messages are
    // compared in order.
    const auto m = gq::Check_Quevalt_Record(" ", in);
    const std::vector<std::string> expected{
        "Codefil is not defined", "Space Group is not defined",
        "Maybe some cells of the Atom information lines are not defined",
        "Maybe some cells of the KST commands grids are not defined"};
    EXPECT_EQ(m, expected);
}

TEST_F(Record_Test, UnwritableFileIsReportedAndTheOldOneKept) {
    write_file("keep.lkf", "old\n");
    // Armed after the old file is in place and just before the call under test, so that the job's
    // write is the one that meets the disk-full error.
    lkrn_runtime::fail_next_write(ENOSPC);
    std::string msg;
    EXPECT_FALSE(gq::Write_Quevalt_LKF("keep.lkf", two_atom_job(), msg));
    EXPECT_NE(msg.find("keep.lkf"), std::string::npos);
    // The old content must survive whole: a writer that emptied the target before failing would
    // leave no line here.
    EXPECT_EQ(lines_of("keep.lkf"), std::vector<std::string>{"old"});
}

} // namespace
