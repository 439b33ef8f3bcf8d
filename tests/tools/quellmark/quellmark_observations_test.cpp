// The single-crystal observation reader (.int and plain lists) and the resolution cut of a run.
#include "tools/quellmark/quellmark.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/text_table.h"

namespace {

using namespace lkrn_quellmark;
namespace ru = lkrn_reflections_utilities;

// Holds what the structure file reader fills in; the observation reader needs the cell and the
// space group of it.
struct Structure {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

// Writes s.lkf into the current folder, so a test sets up its Scratch_Dir before calling this. The
// right-angled cell with edges 5, 6 and 7 keeps s easy to check by hand: h 0 0 has s = h / 10.
Structure structure(const std::string &group) {
    lkrn_test::write_file("s.lkf", "Title reader\nCell 5.0 6.0 7.0 90 90 90\nSpgr " + group +
                                       "\nAtom Na Na 0.1 0.2 0.3 0.5\n");
    Structure s;
    // The error flag is global and is cleared first, so that the check below speaks of this
    // reading alone.
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File("s.lkf", s.cell, s.spg, s.atoms, "LKF");
    EXPECT_FALSE(lkrn_structure_files::ERR_Form);
    return s;
}

// Returns the reflections, while the sums, angles and errors stay in Optimiser_Observations for
// the caller to inspect. Resetting that global on entry keeps one reading's error from showing up
// in the next. The line naming the logical unit is expected on standard output even when the file
// cannot be opened.
ru::Reflection_List_Type read(const std::string &file, const Structure &s) {
    Optimiser_Observations = Optimiser_Observations_Type{};
    ru::Reflection_List_Type r;
    testing::internal::CaptureStdout();
    Read_SX_Observations(file, s.cell, s.spg, true, r);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("  Logical unit "), std::string::npos);
    return r;
}

TEST(QuellmarkObservations, IntFileKeepsFileOrder) {
    lkrn_test::Scratch_Dir dir;
    const Structure s = structure("P 1");
    // Three header lines come first: title, format, and a line that begins with the wavelength.
    // The records below are separated by single blanks and do not follow the columns of the
    // format.
    std::string text = "title\n(3i4,2f8.2,3f8.2,f8.3)\n  1.5400  0 0\n";
    // The angles are deliberately out of order: had the reader sorted by s, as it does for a plain
    // list, the indices 1 to 10 would no longer match their positions.
    const float tth[10] = {40, 10, 30, 20, 50, 60, 15, 25, 35, 45};
    for (int i = 0; i < 10; ++i)
        text += std::to_string(i + 1) + " 0 0 " + (i == 3 ? "-5.0" : "10.0") + " 1.0 0 0 0 " +
                std::to_string(tth[i]) + "\n";
    lkrn_test::write_file("obs.int", text);
    const auto r = read("obs.int", s);
    const auto &O = Optimiser_Observations;
    ASSERT_EQ(r.NRef, 10);
    ASSERT_EQ(O.Obs_Two_Theta.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto &ref = r.Ref[static_cast<std::size_t>(i)];
        EXPECT_EQ(ref.H[0], i + 1);
        EXPECT_FLOAT_EQ(O.Obs_Two_Theta[static_cast<std::size_t>(i)], tth[i]);
        // With a .int file s comes from the angle and the wavelength, not from the cell: 2theta 40
        // gives sin(20) / 1.54 = 0.2221, where the cell would give 0.1 for 1 0 0.
        EXPECT_NEAR(ref.S, std::sin(tth[i] / 2 * M_PI / 180) / 1.54, 1e-6);
    }
    // The negative observation, -5.0 in the fourth record, is raised to 1e-5 and not dropped. The
    // sum takes the raised value: nine times 10 plus 0.00001, where the raw value would give 85.
    EXPECT_FLOAT_EQ(r.Ref[3].Fo, 1.0e-5f);
    EXPECT_NEAR(O.Obs_Sum, 90.00001f, 1e-3);
}

TEST(QuellmarkObservations, PlainListInAscendingSinThetaOverLambda) {
    lkrn_test::Scratch_Dir dir;
    // No header and no angle here, so s follows from the cell: 0.1 for 1 0 0, about 0.181 for 0 2
    // 1, 0.2 for 2 0 0 and 0.3 for 3 0 0. The file order differs from this, so the sort has work
    // to do.
    lkrn_test::write_file("obs.hkl", "3 0 0 30 1\n1 0 0 10 1\n0 2 1 20 1\n2 0 0 15 1\n");
    const auto r = read("obs.hkl", structure("P 1"));
    ASSERT_EQ(r.NRef, 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_LE(r.Ref[static_cast<std::size_t>(i - 1)].S, r.Ref[static_cast<std::size_t>(i)].S);
    // In P 1 a reflection has no equivalent but its Friedel mate, hence 2.
    for (const auto &ref : r.Ref)
        EXPECT_EQ(ref.Mult, 2);
    EXPECT_EQ(r.Ref[0].H[0], 1);
    EXPECT_NEAR(r.Ref[0].S, 0.5 / 5.0, 1e-6);
    EXPECT_FLOAT_EQ(Optimiser_Observations.Obs_Sum, 75.0f);
}

// Multiplicities with Friedel mates counted, as python3-cctbx gives them (anomalous_flag
// False) in P n m a.
TEST(QuellmarkObservations, PlainListMultiplicitiesAgainstCctbx) {
    lkrn_test::Scratch_Dir dir;
    const auto table = test_support::read_text_table("quellmark/scan_references.txt", '|');
    std::string text;
    std::vector<std::array<int, 4>> expected;
    for (const auto &row : table)
        if (row.size() == 2 && row[0] == "mult_pnma") {
            // The second field holds h k l and the expected multiplicity, separated by blanks.
            std::istringstream in(row[1]);
            std::array<int, 4> e{};
            in >> e[0] >> e[1] >> e[2] >> e[3];
            expected.push_back(e);
            // Cuts the multiplicity off at the last blank and puts an observation and its sigma in
            // its place. Each line goes in front of the earlier ones, so the file runs opposite to
            // the table.
            text = row[1].substr(0, row[1].rfind(' ')) + " 10 1\n" + text;
        }
    ASSERT_EQ(expected.size(), 9u);
    lkrn_test::write_file("obs.hkl", text);
    const auto r = read("obs.hkl", structure("P n m a"));
    ASSERT_EQ(r.NRef, 9);
    // The reader sorts a plain list, so reflections are matched by their indices. The count of
    // exactly one catches a reflection lost, changed to an equivalent or listed twice.
    for (const auto &e : expected) {
        int found = 0;
        for (const auto &ref : r.Ref)
            if (ref.H == ru::Vec3i{e[0], e[1], e[2]}) {
                ++found;
                EXPECT_EQ(ref.Mult, e[3]) << e[0] << e[1] << e[2];
            }
        EXPECT_EQ(found, 1);
    }
}

TEST(QuellmarkObservations, FailuresNameTheFile) {
    lkrn_test::Scratch_Dir dir;
    const Structure s = structure("P 1");
    read("none.hkl", s);
    EXPECT_TRUE(Optimiser_Observations.Err_Obs);
    EXPECT_EQ(Optimiser_Observations.Err_Obs_Mess, "  Error opening the file: none.hkl");
    // The third line gives a wavelength of zero, by which sin(theta) cannot be divided. The
    // reading fails with an empty list, although the reflection line itself is whole.
    lkrn_test::write_file("zero.int", "t\nf\n0.0\n1 0 0 10 1 0 0 0 20\n");
    const auto r = read("zero.int", s);
    EXPECT_TRUE(Optimiser_Observations.Err_Obs);
    EXPECT_NE(Optimiser_Observations.Err_Obs_Mess.find("zero.int"), std::string::npos);
    EXPECT_EQ(r.NRef, 0);
    // A .int record short of its 2theta is the line that stops the reading (line 5: three
    // header lines, then one whole reflection).
    lkrn_test::write_file("cut.int", "t\nf\n1.54\n1 0 0 10 1 0 0 0 20\n2 0 0 10 1 0 0\n");
    read("cut.int", s);
    EXPECT_TRUE(Optimiser_Observations.Err_Obs);
    EXPECT_EQ(Optimiser_Observations.Err_Obs_Line, 5);
    EXPECT_EQ(Optimiser_Observations.Err_Obs_Mess,
              "  Error reading the reflection (h k l F sigma and three numbers, then 2theta) at "
              "line 5 of the file: cut.int");
}

// s = 0.30 ... 0.70 with MIN-DSPACING 1.0 (limit 0.505): the first beyond the limit stays.
TEST(QuellmarkObservations, ResolutionCutThroughTheProgram) {
    lkrn_test::Scratch_Dir dir;
    // With a = 5, h 0 0 has s = h / 10. The limit is 1 / (2 * 1.0) plus one per cent, 0.505: 0.3,
    // 0.4 and 0.5 lie within it, 0.6 is kept as the first beyond and 0.7 is dropped, which leaves
    // 4.
    lkrn_test::write_file("obs.hkl", "3 0 0 10 1\n4 0 0 10 1\n5 0 0 10 1\n6 0 0 10 1\n"
                                     "7 0 0 10 1\n");
    lkrn_test::write_file("abc.lkf", "Title resolution\nCell 5.0 5.0 5.0 90 90 90\nSpgr P 1\n"
                                     "Atom Na Na 0 0 0 0.5\nOPTI fobs-fcal\nHKL-OBS obs.hkl\n"
                                     "MIN-DSPACING 1.0\n");
    const auto p =
        lkrn_test::run_process(QUELLMARK_PATH, {"abc"}, std::filesystem::current_path(), "\n");
    EXPECT_NE(p.out.find("\n => Number of reflections to consider:     4\n"
                         "    Resolution:   1.0000\n"),
              std::string::npos)
        << p.out;

    // A limit written but not read would take every reflection: the run stops at its line.
    for (const std::string limit : {"one", "1.0.0", "0.8A"}) {
        SCOPED_TRACE(limit);
        lkrn_test::write_file("abc.lkf", "Title resolution\nCell 5.0 5.0 5.0 90 90 90\nSpgr P 1\n"
                                         "Atom Na Na 0 0 0 0.5\nOPTI fobs-fcal\nHKL-OBS obs.hkl\n"
                                         "MIN-DSPACING " +
                                             limit + " ! the cut\n");
        const auto q =
            lkrn_test::run_process(QUELLMARK_PATH, {"abc"}, std::filesystem::current_path(), "\n");
        EXPECT_EQ(q.status, 1) << q.out;
        EXPECT_NE(q.out.find(" => MIN-DSPACING: the minimum d-spacing does not read: " + limit +
                             "\n => abc.lkf, line 7\n"),
                  std::string::npos)
            << q.out;
    }
}

// The job and its observations named through folders whose names hold ".lkf" or ".int", from
// another folder: the job is found, and a plain list is read as one, not as a .int file whose
// header lines are skipped.
TEST(QuellmarkObservations, FoldersNamedWithLkfOrIntNameNoKind) {
    lkrn_test::Scratch_Dir dir;
    namespace fs = std::filesystem;
    // The folder work is where the program is started; the other two carry the misleading names.
    for (const char *folder : {"work", "my.lkfs", "run.int.d"})
        fs::create_directory(folder);
    lkrn_test::write_file("run.int.d/obs.hkl", "3 0 0 10 1\n4 0 0 10 1\n5 0 0 10 1\n6 0 0 10 1\n"
                                               "7 0 0 10 1\n");
    // Both a relative and an absolute path are tried. The relative one leads to the same file from
    // work as from the job's own folder, since the three folders lie side by side.
    for (const std::string &hkl :
         {std::string("../run.int.d/obs.hkl"), (dir.path() / "run.int.d" / "obs.hkl").string()}) {
        SCOPED_TRACE(hkl);
        lkrn_test::write_file("my.lkfs/abc.lkf",
                              "Title resolution\nCell 5.0 5.0 5.0 90 90 90\nSpgr P 1\n"
                              "Atom Na Na 0 0 0 0.5\nOPTI fobs-fcal\nHKL-OBS " +
                                  hkl + "\nMIN-DSPACING 1.0\n");
        // With or without its extension the job has to resolve to the same file, so .lkf is
        // neither added twice nor taken as present because of the folder name.
        for (const std::string &job :
             {std::string("../my.lkfs/abc"), std::string("../my.lkfs/abc.lkf")}) {
            SCOPED_TRACE(job);
            const auto p = lkrn_test::run_process(QUELLMARK_PATH, {job}, dir.path() / "work", "\n");
            // The job read (it holds no annealing conditions: the run stops there, naming it).
            EXPECT_NE(p.out.find("\n => ../my.lkfs/abc.lkf\n"), std::string::npos) << p.out;
            // The same five reflections and limit as in the test above give 4 again. Taken as a
            // .int file, the list would lose three lines as header and could not reach that count.
            EXPECT_NE(p.out.find("\n => Number of reflections to consider:     4\n"),
                      std::string::npos)
                << p.out;
        }
    }
}

} // namespace
