// The reflection-contribution file: the points at the peaks of a profile-
// matching phase, their lines and contributions against hand values of a
// Gaussian peak, the limits that drop peaks, the layouts by x unit, the file
// name rules and the read-back by the control-file reader.
#include "engine/export/spr_file.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/control_file/pcr_parameters.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/peak_shape.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
using Lines = std::vector<std::string>;

// Checks the writer of the reflection-contribution file on one pattern of 101 points, whose data,
// peaks and settings sit in global tables that the writer reads directly. The fixture allocates
// and fills those tables, reflections() adds peaks, range() tells a point which peaks reach it,
// and then Write_Spr_File runs and the text is read back with file(). reflections() adds to the
// phase's peak count, so a test that loads peaks twice has to zero NREF_PH in between. File names
// are relative, so the tests that write hold a Scratch_Dir. Expected figures are hand values, or
// the results of the profile pass for the same peaks.
struct Refl {
    float tt, H = 0.2f, jlp = 3.0f, corr = 1.5f, ff = 10.0f;
    int phase = 1, component = 1;
};

class SprFile : public ::testing::Test {
protected:
    // 101 points run from 10 to 20 in steps of 0.1, both ends included. Nref is the room in the
    // reflection arrays; a test that loads more than 16 peaks must raise it.
    static constexpr int Npts = 101, Nref = 16;
    void SetUp() override {
        lkrn_test::install_capture_roles();
        auto &pa = wa::Point_Arrays;
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&pa.TXV, &pa.Y, &pa.VAR, &pa.YC, &pa.BK}) {
            a->allocate({Npts + 1, 1, 1});
            a->fill(0.0f);
        }
        // KR holds integers, the packed peak range of a point, so it cannot join the list of float
        // arrays above. Zero means that no range was set.
        pa.KR.allocate({Npts + 1, 1, 1});
        pa.KR.fill(0);
        // Of the six columns, reflections() fills 0 (width), 1 (position) and 2 (jlp). The
        // time-of-flight position test fills 3 to 5 itself.
        ra.REFS.allocate({Nref, 6, 1});
        ra.REFS.fill(0.0f);
        ra.IREFS.allocate({Nref, 1, 1});
        ra.IREFS.fill(0);
        for (auto *a : {&ra.FF, &ra.CORR, &ra.GAM, &ra.SL_I, &ra.DL_I, &ra.HALFL}) {
            a->allocate({Nref, 1, 1});
            a->fill(0.0f);
        }
        auto &dim = lkrn_run_dimensions::Run_Dimensions;
        dim.NPATT = 1;
        dim.NPTS[0] = Npts;
        t::Nph = 1;
        t::Phase_Header[0] = {};
        // Jbt 2 makes phase 1 a profile-matching phase. With Jbt 0 the writer finds no phase to
        // report and gives a header of zeros, as UnitsNamesAndRefusals checks.
        t::Phase_Header[0].Jbt = 2;
        t::Phase_Header[1] = {};
        t::Phase_Pattern[0][0] = {};
        t::Phase_Pattern[1][0] = {};
        t::Uni[0] = 0;
        t::Job[0] = 0;
        t::Ilo[0] = 0;
        // These limits must agree with the TXV values filled below, because a peak position is
        // turned into a point number by (x - 10) / 0.1 + 1: 11.0 gives point 11 and 12.5 gives
        // point 26.
        t::Thmin[0] = 10.0f;
        t::Step[0] = 0.1f;
        t::Thmax[0] = 20.0f;
        t::Constant_Step[0] = 1;
        t::Dtt2_Effective[0] = 0.0f;
        // A window of 40 FWHM holds every peak of these tests.
        t::Wdt[0] = 40.0f;
        // The resolution file's zero moves time-of-flight peaks: none here.
        lkrn_resolution_tables::Reset_Resolution_Tables();
        // One excluded region, 15 to 16, sits inside the pattern so that a peak placed on its
        // lower bound can be seen to drop out.
        t::Nex[0] = 1;
        t::Excluded_Low[0][0] = 15.0f;
        t::Excluded_High[0][0] = 16.0f;
        // A limit of 0 keeps the asymmetry correction away from these peaks, which leaves plain
        // Gaussians. Tests that want the correction raise the limit to 90.
        t::AsyLim[0] = 0.0f;
        t::Nba[0] = 0;
        for (int s = 1; s <= 3; ++s)
            t::Pattern_Globals.value(1, s) = 0.0f;
        for (int s : {14, 35, 36, 37, 41, 42, 95, 96, 97})
            t::Phase_Param_Table.value(1, s, 1) = 0.0f;
        t::Phase_Param_Table.value(1, 1, 1) = 2.0f; // scale
        t::Spr_File_Name[0] = "run1";
        lkrn_run_globals::Run_File_Names = {};
        // Entry 0 is the name of the run and entry 1 that of pattern 1. With the extension below
        // they stand for run.pcr and run1.dat, the files the writer must refuse to replace.
        lkrn_run_globals::Run_File_Names[0] = "run";
        lkrn_run_globals::Run_File_Names[1] = "run1";
        lkrn_run_globals::Data_File_Extension[0] = ".dat";
        // reflections() increments these counts instead of setting them, so they have to start
        // from zero in each test.
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 0;
        lkrn_reflection_tables::phase_in_pattern(2, 1).NREF_PH = 0;
        for (int i = 1; i <= Npts; ++i) {
            pa.TXV(static_cast<std::size_t>(i - 1), 0) = 10.0f + 0.1f * static_cast<float>(i - 1);
            // The observed value depends on the point number, so a wrong point shows up in the
            // output: point 11 has 111 and, less the background of 50, prints 61.000, while point
            // 26 prints 76.000.
            pa.Y(static_cast<std::size_t>(i - 1), 0) = 100.0f + static_cast<float>(i);
            pa.BK(static_cast<std::size_t>(i - 1), 0) = 50.0f;
            pa.VAR(static_cast<std::size_t>(i - 1), 0) = 7.0f;
            pa.YC(static_cast<std::size_t>(i - 1), 0) = 60.0f;
        }
    }
    void TearDown() override {
        auto &pa = wa::Point_Arrays;
        auto &ra = wa::Reflection_Arrays;
        // The arrays are global and outlive the fixture object, so they are given back here,
        // before the next SetUp allocates them again.
        for (auto *a : {&pa.TXV, &pa.Y, &pa.VAR, &pa.YC, &pa.BK})
            a->release();
        pa.KR.release();
        ra.REFS.release();
        ra.IREFS.release();
        for (auto *a : {&ra.FF, &ra.CORR, &ra.GAM, &ra.SL_I, &ra.DL_I, &ra.HALFL})
            a->release();
        t::Nph = 0;
        t::Nex[0] = 0;
        t::Wdt[0] = 0.0f;
        t::Spr_File_Name[0].clear();
    }
    // Stores the peaks from index 0 on in the order given, so peak j of the list is reflection j +
    // 1 in range() and in the file. A second call overwrites the same entries but still adds to
    // NREF_PH.
    static void reflections(const std::vector<Refl> &refs) {
        auto &ra = wa::Reflection_Arrays;
        for (std::size_t j = 0; j < refs.size(); ++j) {
            const Refl &r = refs[j];
            // The list index serves as the third Miller index, which gives peaks at the same
            // position different packed values.
            ra.IREFS(j, 0) =
                lkrn_packed_hkl::Pack_Hkl(1, 0, static_cast<int>(j), r.component, r.phase);
            ra.REFS(j, 0, 0) = r.H;
            ra.REFS(j, 1, 0) = r.tt;
            ra.REFS(j, 2, 0) = r.jlp;
            ra.FF(j, 0) = r.ff;
            ra.CORR(j, 0) = r.corr;
            ++lkrn_reflection_tables::phase_in_pattern(r.phase, 1).NREF_PH;
        }
    }
    // Reflections first..last contribute to point i.
    static void range(int i, int first, int last) {
        // Both 1-based peak numbers share one integer: first is the remainder and last the
        // quotient by MaxREFLX, so first must stay below MaxREFLX. range(11, 1, 3) stores 1 + 3 *
        // MaxREFLX.
        wa::Point_Arrays.KR(static_cast<std::size_t>(i - 1), 0) =
            first + lkrn_run_dimensions::Run_Dimensions.MaxREFLX * last;
    }
    // Runs the whole comparison for one window width. It is a member so that it can use the
    // fixture's helpers, and the test calls it once per width.
    void sums_agree_with_the_profile_pass(float wdt);
    // A file that does not exist gives an empty list, so a comparison with expected lines fails
    // instead of stopping the test.
    static Lines file(const std::string &name) {
        std::ifstream in(name);
        Lines l;
        for (std::string s; std::getline(in, s);)
            l.push_back(s);
        return l;
    }
};

const std::string Head3 = "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)"
                          "      2theta     2theta1     2theta2";
const std::string Head4 =
    "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions";

TEST_F(SprFile, PeakPointsAndGaussianContributions) {
    lkrn_test::Scratch_Dir dir;
    // S in single precision: 833.9335 in double, 833.933 here.
    // Two peaks on point 11, one on point 26; an excluded peak (bound
    // included), one above Thmax and one below the first point add no point.
    reflections({{11.0f}, {11.02f}, {12.5f}, {15.0f}, {21.0f}, {9.0f}});
    range(11, 1, 3);
    range(26, 2, 3);
    lkrn_spr_file::Write_Spr_File(1, Npts);
    // Neff is 3 because three of the six peaks are kept. The last three columns are the position
    // of the point's peak and those of the first and last reflection of its range: 12.500, 11.020
    // and 12.500 for point 26.
    EXPECT_EQ(file("run1.spr"),
              (Lines{"! Npoi  Neff x-unit", "     2     3     0", Head3, Head4,
                     "     1    11     1     3     833.933       7.000      61.000      50.000"
                     "      11.000      11.000      12.500",
                     "                             21.1373     20.5593      0.0000",
                     "     2    26     2     3     422.747       7.000      76.000      50.000"
                     "      12.500      11.020      12.500",
                     "                              0.0000     21.1373"}));
    // The last 30 characters are the three position titles, the part that the time-of-flight
    // layout replaces with titles of equal width.
    EXPECT_EQ(Head3.size(), 78u + 30u);
    // Read back by the control-file reader: two points and their clusters.
    t::Num_Ref = 6;
    // Reading the file back ties the writer's columns to the reader's: the 76.000 in the seventh
    // column of the second point has to arrive as its ycal, and the block length has to follow
    // from NRef1 and NRef2.
    lkrn_pcr_parameters::Read_Profile_Intensity_File(1);
    const auto &d = t::Profile_Point_Data;
    ASSERT_EQ(d.Point_Count, 2);
    EXPECT_EQ(d.points[0].N_Contrib, 3);
    EXPECT_FLOAT_EQ(d.points[0].Contrib[1], 20.5593f);
    EXPECT_FLOAT_EQ(d.points[1].ycal, 76.0f);
    EXPECT_EQ(d.points[1].N_Contrib, 2);
}

// Nine equal peaks fall on one point, so the file has a single point with nine contributions. That
// is one more than a line holds: four header lines, one point line and two contribution lines make
// seven.
TEST_F(SprFile, NineContributionsAndAsymmetryFloor) {
    lkrn_test::Scratch_Dir dir;
    std::vector<Refl> refs(9, Refl{11.02f});
    reflections(refs);
    range(11, 1, 9);
    // An asymmetry that would make A negative gives 0.0001.
    t::AsyLim[0] = 90.0f;
    t::Phase_Param_Table.value(1, 14, 1) = -1000.0f;
    t::Spr_File_Name[0] = "peaks.out";
    lkrn_spr_file::Write_Spr_File(1, Npts);
    const Lines l = file("peaks.out");
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[1], "     1     9     0");
    EXPECT_EQ(l[4].substr(0, 24), "     1    11     1     9");
    // 4.5687 x 4.5 x 0.0001, eight then one.
    const std::string v = "      0.0021";
    // Contribution lines start with 24 blanks and give each value 12 columns; the continuation
    // line has the same indent.
    std::string eight = std::string(24, ' ');
    for (int k = 0; k < 8; ++k)
        eight += v;
    EXPECT_EQ(l[5], eight);
    EXPECT_EQ(l[6], std::string(24, ' ') + v);
}

TEST_F(SprFile, UnitsNamesAndRefusals) {
    lkrn_test::Scratch_Dir dir;
    reflections({{11.0f}, {12.5f}});
    range(11, 1, 1);
    range(26, 2, 2);
    // Energy: the first two lines only.
    t::Uni[0] = 2;
    lkrn_spr_file::Write_Spr_File(1, Npts);
    EXPECT_EQ(file("run1.spr"), (Lines{"! Npoi  Neff x-unit", "     2     2     2"}));
    // No profile-matching phase: the header with zeros.
    t::Uni[0] = 0;
    t::Phase_Header[0].Jbt = 0;
    lkrn_spr_file::Write_Spr_File(1, Npts);
    EXPECT_EQ(file("run1.spr"), (Lines{"! Npoi  Neff x-unit", "     0     0     0", Head3, Head4}));
    // Names: a point keeps the name as given.
    EXPECT_EQ(lkrn_spr_file::Spr_File_Name_Of(1), "run1.spr");
    t::Spr_File_Name[0] = "  out.v2  ";
    EXPECT_EQ(lkrn_spr_file::Spr_File_Name_Of(1), "out.v2");
    // Only a point of the file's own name is its extension.
    for (const auto &[given, named] :
         {std::pair<std::string, std::string>{"../peaks", "../peaks.spr"},
          {"run.1/peaks", "run.1/peaks.spr"},
          {"./run.1/peaks.v2", "./run.1/peaks.v2"}}) {
        // The names are only computed here and nothing is written, so the directories need not
        // exist. A dot in a directory name must not count: run.1/peaks still gets .spr.
        t::Spr_File_Name[0] = given;
        EXPECT_EQ(lkrn_spr_file::Spr_File_Name_Of(1), named) << given;
    }
    t::Spr_File_Name[0] = "  out.v2  ";
    // The run's control file and data files are never replaced.
    for (const std::string name : {"run.pcr", "run1.dat", "./run1.dat"}) {
        {
            // The file exists beforehand with known text, so that a replaced or emptied file would
            // show. ./run1.dat names the same file as run1.dat with another spelling and must be
            // refused too.
            std::ofstream keep(name);
            keep << "data\n";
        }
        t::Spr_File_Name[0] = name;
        lkrn_test::Captured_Messages.clear();
        lkrn_spr_file::Write_Spr_File(1, Npts);
        EXPECT_EQ(file(name), (Lines{"data"})) << name;
        ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(lkrn_test::Captured_Messages.back(),
                  " => The .spr file " + name +
                      " would replace a file of the run: it is not written");
    }
}

TEST_F(SprFile, TimeOfFlightWithoutAShapeWritesZero) {
    lkrn_test::Scratch_Dir dir;
    t::Uni[0] = 1;
    t::Phase_Pattern[0][0].Npr = 7;
    reflections({{11.0f}});
    range(11, 1, 1);
    lkrn_test::Captured_Messages.clear();
    lkrn_spr_file::Write_Spr_File(1, Npts);
    const Lines l = file("run1.spr");
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[2].substr(l[2].size() - 30), "   TOF        TOF1        TOF2");
    // One phase: observed minus background fifth, the calculated value seventh.
    EXPECT_EQ(l[4], "     1    11     1     1      61.000       7.000      60.000      50.000"
                    "      11.000      11.000      11.000");
    EXPECT_EQ(l[5], std::string(24, ' ') + "      0.0000");
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    // Starting from -1 shows that the routine itself sets the result to zero and does not just
    // leave the argument alone.
    float c = -1.0f;
    lkrn_spr_file::Tof_Reflection_Contribution(11, 1, 1, c);
    EXPECT_EQ(c, 0.0f);
}

// The points of time-of-flight peaks are those at their calculated positions: the stored
// time with the pattern's zero, the resolution file's zero and the quadratic term, or the
// stored time alone for the crossover code, whose position holds its zero.
TEST_F(SprFile, TimeOfFlightPeakPointsLieAtTheCalculatedPositions) {
    t::Uni[0] = 1;
    t::Wdt[0] = 4.0f;
    t::Pattern_Globals.value(1, 1) = 0.2f;
    lkrn_resolution_tables::Irf_Parameters[0].Zero_i = -0.52f;
    t::Dtt2_Effective[0] = 0.01f;
    struct Case {
        int code;
        int points[2]; // int((x - 10)/0.1 + 1.5) of the first two positions
    };
    // d = 1: 0.2 - 0.52 + 0.01 = -0.31 on 12.0 and 13.0.
    for (const Case &c : {Case{9, {18, 28}}, Case{13, {18, 28}}, Case{10, {21, 31}}}) {
        // Codes 9 and 13 move the stored 12.0 to 11.69, and int(1.69 / 0.1 + 1.5) = int(18.4) =
        // 18. Code 10 keeps 12.0, and int(21.5) = 21.
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        t::Phase_Pattern[0][0].Npr = c.code;
        // Each case loads the same three peaks again; without this the count would grow to 6 and
        // then 9.
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 0;
        reflections({{12.0f}, {13.0f}, {17.0f}});
        auto &ra = wa::Reflection_Arrays;
        for (std::size_t j = 0; j < 3; ++j) {
            // Column 3 is the d of the quadratic term, so d = 1 makes that term equal to the
            // coefficient, 0.01.
            ra.REFS(j, 3, 0) = 1.0f;
            ra.REFS(j, 4, 0) = ra.REFS(j, 5, 0) = 5.0f;
        }
        // Each point gets a valid range, so a peak placed on a wrong point still prints a line and
        // the test reports the wrong number.
        for (int i = 1; i <= Npts; ++i)
            range(i, 1, 3);
        lkrn_spr_file::Write_Spr_File(1, Npts);
        const Lines l = file("run1.spr");
        ASSERT_GE(l.size(), 6u);
        for (int k = 0; k < 2; ++k) {
            int n = 0, i = 0;
            // Point lines begin at index 4, after the four header lines, and stand two apart
            // because three contributions fit on one line.
            ASSERT_EQ(std::sscanf(l[4 + 2 * static_cast<std::size_t>(k)].c_str(), "%d %d", &n, &i),
                      2);
            EXPECT_EQ(i, c.points[k]);
        }
    }
    lkrn_resolution_tables::Reset_Resolution_Tables();
}

// S at every written point is the profile pass's value of the peaks there, with windows that
// hold every peak and with windows that leave the neighbours out.
TEST_F(SprFile, SumsAgreeWithTheProfilePass) {
    for (const float wdt : {40.0f, 1.5f}) {
        SCOPED_TRACE(wdt);
        sums_agree_with_the_profile_pass(wdt);
    }
}

void SprFile::sums_agree_with_the_profile_pass(float wdt) {
    lkrn_test::Scratch_Dir dir;
    lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 0;
    t::AsyLim[0] = 90.0f;
    t::Wdt[0] = wdt;
    t::Job[0] = 2; // no derivatives
    t::Pattern_Globals.value(1, 1) = 0.02f;
    t::Pattern_Globals.value(1, 2) = 0.01f;
    t::Pattern_Globals.value(1, 3) = 0.005f;
    t::Phase_Param_Table.value(1, 14, 1) = 0.05f;
    t::Phase_Param_Table.value(1, 35, 1) = 0.02f;
    t::Phase_Param_Table.value(1, 36, 1) = 0.01f;
    std::vector<Refl> refs;
    // Eight overlapping peaks from 11.00 to 13.59 with widths from 0.15 to 0.29 and ff from 5 to
    // 54. They lie below the excluded region and round to eight different points, which the count
    // at the end relies on.
    for (int k = 0; k < 8; ++k)
        refs.push_back({11.0f + 0.37f * static_cast<float>(k),
                        0.15f + 0.02f * static_cast<float>(k), 2.0f + static_cast<float>(k), 1.1f,
                        5.0f + static_cast<float>(k * k)});
    reflections(refs);
    auto &w = wa::Work_Arrays;
    const std::size_t O = static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxOVERL);
    for (auto *a : {&w.TANN, &w.TANN2}) {
        a->allocate({O, 1, 1});
        a->fill(0.0f);
    }
    w.DERIV.allocate({4, 1, 1});
    wa::Point_Arrays.IWW.allocate({Npts + 1, 1, 1});
    wa::Point_Arrays.IWW.fill(1);
    for (std::size_t k = 0; k < refs.size(); ++k) {
        const double th = refs[k].tt / 2.0 * 3.14159265358979 / 180.0;
        // The tangents are kept in a ring indexed by the 1-based reflection number modulo
        // MaxOVERL, hence k + 1 here. TANN holds tan(theta) and TANN2 tan(2 theta), with tt as 2
        // theta in degrees.
        w.TANN((k + 1) % O) = static_cast<float>(std::tan(th));
        w.TANN2((k + 1) % O) = static_cast<float>(std::tan(2.0 * th));
    }
    for (int i = 1; i <= Npts; ++i)
        range(i, 1, static_cast<int>(refs.size()));
    lkrn_spr_file::Write_Spr_File(1, Npts);
    const Lines l = file("run1.spr");
    ASSERT_GE(l.size(), 4u + 8u * 2u);
    int checked = 0;
    for (std::size_t k = 4; k < l.size(); k += 2) {
        int n = 0, i = 0, r1 = 0, r2 = 0;
        float S = 0, var = 0, net = 0, b = 0;
        ASSERT_EQ(std::sscanf(l[k].c_str(), "%d %d %d %d %f %f %f %f", &n, &i, &r1, &r2, &S, &var,
                              &net, &b),
                  8);
        // The range has to be set before the call, since Calc_Yi_CW takes the point, pattern and
        // position but no peak numbers. Its result replaces the 60 that SetUp put in YC; the file
        // is already written by then, so it is not affected.
        lkrn_cw_profiles::Current_Range = {1, static_cast<int>(refs.size())};
        const float x = wa::Point_Arrays.TXV(static_cast<std::size_t>(i - 1), 0);
        lkrn_cw_profiles::Calc_Yi_CW(i, 1, x);
        const float yc = wa::Point_Arrays.YC(static_cast<std::size_t>(i - 1), 0);
        // The background cancels in the difference and only widens the tolerance: with b = 50 it
        // is at least 0.005, which leaves room for S being printed to three decimals.
        EXPECT_NEAR(S + b, yc + b, 1e-4f * (yc + b)) << "point " << i;
        // The same sum from the contribution routine, reflection by reflection.
        float sum = 0.0f;
        for (int j = 1; j <= static_cast<int>(refs.size()); ++j) {
            float c = 0.0f;
            lkrn_spr_file::Cw_Reflection_Contribution(i, j, 1, c);
            // The routine returns a contribution without the scale and without ff, so both are
            // multiplied in before the sum is compared with the profile pass.
            sum += t::Phase_Param_Table.value(1, 1, 1) *
                   wa::Reflection_Arrays.FF(static_cast<std::size_t>(j - 1), 0) * c;
        }
        EXPECT_NEAR(sum, yc, 1e-4f * (yc + b)) << "point " << i;
        ++checked;
    }
    // Makes sure that the loop above met one point per peak; a shorter file would otherwise leave
    // peaks unchecked.
    EXPECT_EQ(checked, 8);
    for (auto *a : {&w.TANN, &w.TANN2, &w.DERIV})
        a->release();
    wa::Point_Arrays.IWW.release();
}

} // namespace
