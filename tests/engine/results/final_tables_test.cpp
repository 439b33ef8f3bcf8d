// The end-of-run tables: weight fractions with their deviations, the final
// Bragg R-factor table, the symbolic names, the sequential summary and the
// monitor rescaling of a data file with monitor counts.
#include "engine/results/final_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/results/final_tables_reference_values.h"
#include "tests/engine/results/results_test_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace results_test;
namespace ft = lkrn_final_tables;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

// Reads a text file line by line. A file that cannot be opened yields an empty vector and no
// error, so the line count has to be asserted before indexing. A newline at the end of the file
// adds no empty element.
std::vector<std::string> file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Sets up two phases of equal weight: scale times ATZ is 2 * 50 = 100 and 1 * 100 = 100 at the
// same volume, hence 50% each. Both scales have a relative deviation of 1% (0.02 / 2 and 0.01 /
// 1). Tests reach other situations by changing the number or the type of the phases.
class Final_Tables : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        t::Nph = 2;
        t::Phase_Header[0].Name = "Phase one";
        t::Phase_Header[1].Name = "Phase two";
        // (scale 2, V 100, ATZ 50, sigma(S) 0.02) and (1, 100, 100, 0.01).
        phase(1, 2.0f, 100.0f, 50.0f, 0.02f);
        phase(2, 1.0f, 100.0f, 100.0f, 0.01f);
        rs::Phase_Agreement_Tables.R_Bragg[0][0] = 5.12f;
        rs::Phase_Agreement_Tables.RF[0][0] = 3.0f;
    }
    // `ph` counts from 1, as Phase_Param_Table.value does, while the other tables are indexed with
    // ph - 1. The third entry of Phase_Volume_Table takes the variance of the scale, so the
    // deviation is squared: 0.02 is stored as 0.0004.
    static void phase(int ph, float S, float V, float atz, float sigma_s) {
        const std::size_t i = static_cast<std::size_t>(ph - 1);
        t::Phase_Param_Table.value(ph, 1, 1) = S;
        rs::Phase_Volume_Table[i][0] = {V, 0.0f, sigma_s * sigma_s};
        t::Phase_Header[i].ATZ = atz;
        t::Phase_Pattern[i][0].Contr = 1;
        t::Phase_Pattern[i][0].Brind = 0.0f; // below 1.0E-4: taken as 1
    }
};

TEST_F(Final_Tables, BraggTableLineWithTheWeightFractionAndItsDeviation) {
    t::Rpa = 1;
    // Has to run before Write_Bragg_Table, which prints the results left in Weight_Fractions. It
    // also stores the replaced Brind in the phase table, which is why the Brindley column shows
    // 1.0000.
    EXPECT_EQ(ft::Compute_Weight_Fractions(1), 0);
    EXPECT_FLOAT_EQ(t::Phase_Pattern[0][0].Brind, 1.0f);
    EXPECT_NEAR(ft::Weight_Fractions.w[0], 50.0f, 1.0e-4f);
    // The deviation propagated with the covariance of the phase and the sum
    // (numpy): 0.354, not the 0.61 of sqrt(r_p + T/N^2).
    EXPECT_NEAR(ft::Weight_Fractions.sw[0], final_tables_ref::Two_Phase_Sigma_1, 1.0e-4f);
    // For a fraction w of 0.5 the deviation is 100 * w * (1 - w) * sqrt(0.01^2 + 0.01^2) = 100 *
    // 0.25 * 0.0141421 = 0.3536. It is the same for both phases because two fractions that sum to
    // 100% can only shift against each other.
    EXPECT_NEAR(ft::Weight_Fractions.sw[1], final_tables_ref::Two_Phase_Sigma_2, 1.0e-4f);
    ft::Write_Bragg_Table(1);
    for (int u : {7, 8}) {
        const auto l = unit_lines(u);
        ASSERT_GE(l.size(), 8u) << u;
        EXPECT_EQ(l[0], "");
        EXPECT_EQ(l[1], "     -----------------------------------------------------");
        EXPECT_EQ(l[2], "     BRAGG R-Factors and weight fractions for Pattern #  1");
        EXPECT_EQ(l[3], l[1]);
        EXPECT_EQ(l[4], "");
        EXPECT_EQ(l[5], " => Phase:  1     Phase one");
        EXPECT_EQ(
            l[6],
            " => Bragg R-factor:  0.512E+01   Vol:  100.000( 0.000)  Fract(%):   50.00( 0.35)");
        EXPECT_EQ(l[7],
                  " => Rf-factor= 0.300E+01         ATZ:          50.000   Brindley:  1.0000");
    }
    // Unit 2 receives a compact record in place of the worded table, with the same values as bare
    // numbers after a label.
    const auto r = unit_lines(2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], "BRAG1    5.120    3.000     100.000      50.000      50.000       1.000");
}

TEST_F(Final_Tables, ANonNumberShowsAsAsterisks) {
    t::Nph = 1;
    // The field keeps its ten columns, filled with asterisks, so the ATZ and Brindley columns that
    // follow stay in place.
    rs::Phase_Agreement_Tables.RF[0][0] = std::numeric_limits<float>::quiet_NaN();
    ft::Compute_Weight_Fractions(1);
    ft::Write_Bragg_Table(1);
    const auto l = unit_lines(8);
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[7], " => Rf-factor=**********         ATZ:          50.000   Brindley:  1.0000");
}

TEST_F(Final_Tables, OnePhaseMakesUpTheWholePatternWithoutDeviation) {
    // Lowering Nph hides phase 2, although its table entries stay filled. With w at 1 the factor w
    // * (1 - w) is zero, so the scale's own deviation of 0.02 drops out.
    t::Nph = 1;
    ft::Compute_Weight_Fractions(1);
    EXPECT_FLOAT_EQ(ft::Weight_Fractions.w[0], 100.0f);
    EXPECT_NEAR(ft::Weight_Fractions.sw[0], final_tables_ref::One_Phase_Sigma, 1.0e-5f);
}

TEST_F(Final_Tables, MagneticPhasesGetTheirRFactorAndIntegratedOnesAreLeftOut) {
    t::Nph = 3;
    // Jbt 1 makes phase 2 magnetic: it is left out of the weight sum, and its R_Bragg entry is
    // printed as the magnetic R-factor.
    t::Phase_Header[1].Jbt = 1;
    t::Phase_Header[2].Name = "Phase three";
    t::Phase_Pattern[2][0].Irf = -4;
    rs::Phase_Agreement_Tables.R_Bragg[1][0] = 10.0f;
    ft::Compute_Weight_Fractions(1);
    // The magnetic phase weighs nothing: phase 1 is the whole (third absent).
    EXPECT_NEAR(ft::Weight_Fractions.w[0], 100.0f, 1.0e-4f);
    ft::Write_Bragg_Table(1);
    const auto l = unit_lines(7);
    // Five heading lines, three for phase 1 and three for phase 2 make 11, so an extra line for
    // phase 3 would already fail here.
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[8], "");
    EXPECT_EQ(l[9], " => Phase:  2     Phase two");
    EXPECT_EQ(l[10], " => Magnetic R-factor:  0.100E+02");
    for (const auto &x : l)
        EXPECT_EQ(x.find("Phase three"), std::string::npos);
}

TEST_F(Final_Tables, SymbolicNamesAndTheSequentialSummary) {
    const lkrn_test::Scratch_Dir dir;
    rg::Run_File_Names[0] = "run";
    rg::Run_File_Names[1] = "data";
    rg::Data_File_Extension[0] = ".dat";
    rg::Refined_Parameter_Count = 2;
    rg::Global_Chi2 = 1.56f;
    auto &w = work();
    // NAMPAR counts parameters from 0 but VALX and SVALX from 1, so name 0 goes with value 1.
    w.NAMPAR.set(0, "Scale_ph1_pat1");
    w.NAMPAR.set(1, "Zero_pat1");
    w.VALX(1) = 2.0f;
    w.SVALX(1) = 0.02f;
    // Half the deviation is 0.01 / 2 = 0.005, and 0.002 lies below it, which triggers the zeroing
    // in the summary.
    w.VALX(2) = 0.002f;
    w.SVALX(2) = 0.01f;
    t::Sample_Temperature[0] = 295.5f;
    t::Numor[0] = 12;
    // The summary prints the weight fractions too, so they must be computed before it is written.
    ft::Compute_Weight_Fractions(1);
    ft::Write_Symbolic_Names();
    const auto l = unit_lines(7);
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[1], "     " + std::string(65, '-'));
    EXPECT_EQ(l[2], "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
    EXPECT_EQ(l[5],
              "      ->  Parameter number    1 : Scale_ph1_pat1          0.20000000E+01( +/-    "
              "0.20000000E-01 )");
    // The first call finds Rpa at -3 and leaves it at -2; the second, at -2, adds its block after
    // the first. A block has 14 lines here, so the file ends up with 28 and s[14] repeats s[0].
    t::Rpa = -3;
    ft::Write_Sequential_Summary();
    EXPECT_EQ(t::Rpa, -2);
    t::Rpa = -2;
    ft::Write_Sequential_Summary();
    const auto s = file_lines("run.seq");
    ASSERT_EQ(s.size(), 2u * 14u);
    EXPECT_EQ(s[0], "NEW_REFINEMENT       data.dat");
    EXPECT_EQ(s[1], "NUMPAR     2");
    EXPECT_EQ(s[2], "N_PATT     1");
    EXPECT_EQ(s[3], "NPHASE     2");
    EXPECT_EQ(s[4], "PARVAL     0    295.5000       12");
    EXPECT_EQ(s[5], "GLOBAL_CHI_2      0.156000E+01");
    EXPECT_EQ(s[6], "     1         R_Bragg(%):    0.51199999E+01    0.30000000E+01");
    EXPECT_EQ(s[8], "     1    Weight_Fraction:    0.50000000E+02    0.35355338E+00");
    // A value below half its deviation: 0 with the value as deviation.
    EXPECT_EQ(s[13], "     2Zero_pat1               0.00000000E+00    0.20000001E-02");
    EXPECT_EQ(s[14], s[0]);
}

// The pattern has five points, but seven elements of each array are filled, so a write past the
// end of the pattern shows up as a changed value in elements 5 and 6.
class Monitor_Rescaling : public Final_Tables {
protected:
    void SetUp() override {
        Final_Tables::SetUp();
        rg::Run_File_Names[1] = "mon";
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 5;
        auto &pa = lkrn_work_arrays::Point_Arrays;
        for (std::size_t i = 0; i < 7; ++i) {
            pa.YC(i, 0) = 10.0f;
            pa.Y(i, 0) = 5.0f;
            pa.VAR(i, 0) = 5.0f;
        }
    }
    // Four title lines, the range, then the pairs five to a line.
    static void write_dat(const std::string &range, const std::vector<float> &monitor) {
        std::ofstream f("mon.dat");
        f << "t1\nt2\nt3\nt4\n" << range << "\n";
        // Each pair is a monitor count in six columns and a fixed 1000 in ten. A line ends after
        // five pairs or after the last one, so seven values give lines of five and two. An empty
        // vector leaves the header alone.
        for (std::size_t i = 0; i < monitor.size(); ++i) {
            f << rt::write_fmt("(f6.0,f10.0)", {monitor[i], 1000.0f});
            if (i % 5 == 4 || i + 1 == monitor.size())
                f << "\n";
        }
    }
    // As a fixture member it exists before SetUp runs and until the test is over, so mon.dat can
    // be written and read by its bare name.
    lkrn_test::Scratch_Dir dir;
};

TEST_F(Monitor_Rescaling, ScalesBoundedByThePatternAndLeavesTheObservedData) {
    // Seven points announced, the pattern has five.
    write_dat("1.0, 1.0, 7.0", {100, 200, 300, 400, 500, 600, 700});
    // The range 1 to 7 in steps of 1 announces (7 - 1) / 1 + 1 = 7 points, of which five are used.
    // Each YC is multiplied by its monitor over the mean of those five, 1500 / 5 = 300, where all
    // seven would give 400. Element 0 goes from 10 to 3.33, element 4 to 16.67, and element 5
    // keeps its 10.
    ft::Rescale_To_Monitor(1);
    EXPECT_TRUE(has_message(" => Pattern#1: the monitor file mon.dat announces 7 points, the "
                            "pattern has 5: only those are used"));
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // The mean of the five monitors read is 300.
    EXPECT_FLOAT_EQ(pa.YC(0, 0), 10.0f * 100.0f / 300.0f);
    EXPECT_FLOAT_EQ(pa.YC(4, 0), 10.0f * 500.0f / 300.0f);
    EXPECT_FLOAT_EQ(pa.YC(5, 0), 10.0f);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(pa.Y(i, 0), 5.0f);
        EXPECT_FLOAT_EQ(pa.VAR(i, 0), 5.0f);
    }
    EXPECT_FALSE(rt::unit_opened(4));
}

TEST_F(Monitor_Rescaling, AZeroMonitorOrAnUnreadableHeaderIsRefused) {
    // The mean is the divisor of the rescaling, so a zero is reported and the routine returns with
    // YC as it was. The range is separated by blanks here and by commas in the test above; both
    // forms are read.
    write_dat("1.0 1.0 3.0", {0, 0, 0});
    ft::Rescale_To_Monitor(1);
    EXPECT_TRUE(has_message(" => Pattern#1: the mean monitor count of mon.dat is zero: the "
                            "calculated profile is not rescaled"));
    EXPECT_FLOAT_EQ(lkrn_work_arrays::Point_Arrays.YC(0, 0), 10.0f);
    // A header without numbers is refused in the same way, without a stop, and the reason goes to
    // the listing as well as to the messages.
    write_dat("one two", {});
    ft::Rescale_To_Monitor(1);
    EXPECT_TRUE(has_message(" => Pattern#1: the header of the monitor file mon.dat cannot be "
                            "read: the calculated profile is not rescaled"));
    EXPECT_TRUE(has_line(unit_lines(7), " => Pattern#1: the header of the monitor file mon.dat "
                                        "cannot be read: the calculated profile is not rescaled"));
    fs::remove("mon.dat");
    // A missing file is treated more strictly than unusable contents: the routine reports the name
    // and throws Program_Stop where the earlier cases returned normally.
    EXPECT_THROW(ft::Rescale_To_Monitor(1), rt::Program_Stop);
    EXPECT_TRUE(has_message(" => Error opening the file: mon.dat"));
}

} // namespace
