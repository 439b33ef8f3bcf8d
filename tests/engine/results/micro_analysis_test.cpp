// The micro-structural analysis of one reflection and the micro-structural
// file of a phase: the resolution-limited test, integral breadths, apparent
// size and maximum strain against hand formulas and scipy, the header by data
// kind and the averages with their spread.
#include "engine/results/micro_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/driver/run_files.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/resolution_tables.h"
#include "engine/results/final_output.h"
#include "engine/results/resolution_limited.h"
#include "library/runtime/text_units.h"
#include "tests/engine/results/microstructure_reference_values.h"
#include "tests/engine/results/results_test_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace results_test;
namespace ma = lkrn_micro_analysis;
namespace rl = lkrn_resolution_limited;
namespace mref = microstructure_reference;
namespace fs = std::filesystem;

constexpr double Pi = 3.14159265358979;

// Returns a reference, so that writes through it land in the shared reflection arrays that the
// analysis reads.
auto &ra() {
    return lkrn_work_arrays::Reflection_Arrays;
}

// Reflection k of phase 1 in pattern 1 with its position, widths and code.
struct Reflection {
    // The indices are the integer ones; ivk picks the propagation vector to be added to them, with
    // 0 for none.
    int k = 1, h = 1, kk = 1, l = 1, ivk = 0;
    float H = 0.1f, two_theta = 40.0f, d = 2.0f, eta = 0.5f;
    // HGo and HLo are the total Gaussian and Lorentzian widths. GGI is the square of the
    // instrument's Gaussian width, whereas CCI is its Lorentzian width itself. With the defaults
    // the instrument is 0, so a reflection counts as broadened unless a test says otherwise.
    float HGo = 0.1f, GGI = 0.0f, HLo = 0.1f, CCI = 0.0f;
    void store() const {
        // Rows and patterns count from 0 in the arrays, so reflection 1 of pattern 1 is row 0,
        // column 0. Nothing reaches the analysis before this call: a field changed afterwards
        // needs a new store.
        const std::size_t r = static_cast<std::size_t>(k - 1);
        ra().IREFS(r, 0) = lkrn_packed_hkl::Pack_Hkl(h, kk, l, 1, 1);
        ra().IHKL(r, 0) = ivk;
        ra().REFS(r, 0, 0) = H;
        ra().REFS(r, 1, 0) = two_theta;
        ra().REFS(r, 3, 0) = d;
        ra().GAM(r, 0) = eta;
        ra().HALFG(r, 0) = HGo;
        ra().GGI(r, 0) = GGI;
        ra().HALFL(r, 0) = HLo;
        ra().CCI(r, 0) = CCI;
    }
};

// d of a reflection at 2theta for the pattern's wavelength.
float d_at(double two_theta) {
    // Bragg's law with theta as half of two_theta, hence 360 rather than 180 in the conversion to
    // radians: 40 degrees gives 1.5406 / (2 x 0.34202) = 2.2522.
    return static_cast<float>(1.5406 / (2.0 * std::sin(two_theta * Pi / 360.0)));
}

struct Outcome {
    std::vector<std::string> lines;
    double sums[4] = {0, 0, 0, 0};
    // The flags start at -1, which is neither of their two results, so a call that leaves them
    // alone cannot pass for one that sets 0 or 1.
    int no_size = -1, no_strain = -1;
};
// Stores the reflection, opens unit 29 afresh and runs the analysis once, so the lines returned
// belong to this call. The sums start at 0 as well: sums[0] is then the size of this single
// reflection and sums[2] its square.
Outcome analyse(const Reflection &r) {
    r.store();
    lkrn_runtime::open_text_unit(29);
    Outcome o;
    rl::Resolution_Limited(1, r.k, 123.4f, 120.5f, o.sums[0], o.sums[1], o.sums[2], o.sums[3],
                           o.no_size, o.no_strain);
    o.lines = unit_lines(29);
    return o;
}
// Reads a number from a fixed field of the line. Leading blanks are skipped, but a field without a
// number makes stof throw, so the columns have to follow the print format exactly.
float column(const std::string &line, std::size_t at, std::size_t width) {
    return std::stof(line.substr(at, width));
}

// Sets up a profile code that is analysed (7) and a pattern with a resolution function, with the
// resolution tables and the collected sums cleared. Single tests change Npr, Res or the data kind
// from there.
class Micro_Analysis : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        cubic_cell();
        t::Phase_Pattern[0][0].Npr = 7;
        t::Res[0] = 1;
        lkrn_resolution_tables::Reset_Resolution_Tables();
        ma::Mic_Sums = {};
    }
    void TearDown() override {
        lkrn_runtime::close_unit(29);
        Results_Test::TearDown();
    }
};

// The Gaussian part decides here: 0.08 squared less 0.01 is -0.0036, so the reflection is narrower
// than the instrument even though the Lorentzian rest, 0.05 - 0.03 = 0.02, is positive. Such a
// reflection still gets a line, but a short one with a remark, sets both flags and adds nothing to
// the sums.
TEST_F(Micro_Analysis, ResolutionLimitedLineAndFlags) {
    Reflection r;
    r.d = 2.0f;
    r.HGo = 0.08f;
    r.GGI = 0.01f;
    r.HLo = 0.05f;
    r.CCI = 0.03f;
    const Outcome o = analyse(r);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0],
              "  0.5000  0.0800  0.1000  0.0500  0.0300 -0.0036  0.0200     1     1     1"
              "     0 <- Resolution limited");
    EXPECT_EQ(o.no_size, 1);
    EXPECT_EQ(o.no_strain, 1);
    for (float s : o.sums)
        EXPECT_EQ(s, 0.0f);
    // A Lorentzian below the instrument alone is enough; equal widths are broadened.
    struct Case {
        float HGo, GGI, HLo, CCI;
        bool limited;
    };
    // In the first case the Gaussian rest is 0.04 - 0.01 = 0.03 and the Lorentzian one 0.02 - 0.03
    // = -0.01. In the other two one of the rests is 0, which must not count as limited: the
    // comparison is strict.
    for (Case c : {Case{0.2f, 0.01f, 0.02f, 0.03f, true}, Case{0.1f, 0.01f, 0.05f, 0.03f, false},
                   Case{0.2f, 0.01f, 0.03f, 0.03f, false}}) {
        r.HGo = c.HGo;
        r.GGI = c.GGI;
        r.HLo = c.HLo;
        r.CCI = c.CCI;
        const Outcome e = analyse(r);
        ASSERT_EQ(e.lines.size(), 1u);
        EXPECT_EQ(e.lines[0].find("<- Resolution limited") != std::string::npos, c.limited);
    }
}

// The expected numbers are built up from the breadth formulas in the test itself and then held
// against the printed columns, the sums and the reference file.
TEST_F(Micro_Analysis, SizeAndStrainOfIsotropicBroadening) {
    Reflection r;
    r.two_theta = 40.0f;
    r.d = d_at(40.0);
    const double theta = 20.0 * Pi / 180.0;
    // Y alone: a Lorentzian FWHM Y/cos(theta); size = lambda / (beta cos theta).
    set_phase_slot(16, 0.1f);
    Outcome o = analyse(r);
    ASSERT_EQ(o.lines.size(), 1u);
    const double beta_y = Pi / 2.0 * (0.1 / std::cos(theta)) * Pi / 180.0;
    const double size = 1.5406 / (beta_y * std::cos(theta));
    EXPECT_NEAR(size, 561.94, 0.005);
    EXPECT_NEAR(column(o.lines[0], 90, 10), size, 0.01);
    EXPECT_NEAR(o.sums[0], size, 0.01);
    // The square is near 315777, so a tolerance of 5 corresponds to about 0.004 in the size.
    EXPECT_NEAR(o.sums[2], size * size, 5.0);
    EXPECT_EQ(o.no_size, 0);
    EXPECT_EQ(o.no_strain, 1);
    EXPECT_EQ(o.lines[0].substr(100, 10), "    0.0000");
    // U alone: a Gaussian FWHM sqrt(U) tan(theta); strain = beta / (4 tan theta) x 1e4.
    set_phase_slot(16, 0.0f);
    set_phase_slot(3, 0.01f);
    o = analyse(r);
    // The factor 0.5 sqrt(pi / ln 2) = 1.0645 turns a Gaussian full width into an integral
    // breadth, where the Lorentzian above needs pi/2. Here tan(theta) cancels and 4.6446 remains.
    const double beta_u = 0.5 * std::sqrt(Pi / std::log(2.0)) * 0.1 * std::tan(theta) * Pi / 180.0;
    const double strain = beta_u / (4.0 * std::tan(theta)) * 1.0e4;
    EXPECT_NEAR(strain, 4.6446, 5e-5);
    EXPECT_NEAR(column(o.lines[0], 100, 10), strain, 1e-4);
    // Without size broadening there is no finite size; the field then shows 99999.00 and the flag
    // keeps this number out of the average. A missing strain is printed as 0 instead, as checked
    // above.
    EXPECT_EQ(o.lines[0].substr(90, 10), "  99999.00");
    EXPECT_EQ(o.no_size, 1);
    EXPECT_EQ(o.no_strain, 0);
    // Both routines agree with the direction model of the size and strain files.
    EXPECT_NEAR(mref::Size_Y, size, 0.01);
    EXPECT_NEAR(mref::Strain_U, strain, 1e-4);
    // Icalc and Iobs are printed after 2theta, H and eta.
    EXPECT_EQ(o.lines[0].substr(128, 26), "   40.0000  0.1000  0.5000");
    EXPECT_EQ(o.lines[0].substr(154, 20), "    123.40    120.50");
}

TEST_F(Micro_Analysis, TotalBreadthApproximatesTheVoigt) {
    // betaG = betaL = 1 (x 1000 in reciprocal angstroms).
    Reflection r;
    r.two_theta = 40.0f;
    r.d = d_at(40.0);
    const double f = std::cos(20.0 * Pi / 180.0) / 1.5406;
    // Works backwards from the wanted breadth. The constants are the breadth factors 1.0645 and
    // pi/2, each times pi/180, and cos(theta) / lambda = 0.60995 takes the angle to reciprocal
    // angstroms. This gives HGo 0.0882 and HLo 0.0598 degrees.
    r.HGo = static_cast<float>(0.001 / (0.018578455 * f));
    r.HLo = static_cast<float>(0.001 / (0.027415568 * f));
    const Outcome o = analyse(r);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_NEAR(column(o.lines[0], 50, 10), 1.0, 1e-4);
    EXPECT_NEAR(column(o.lines[0], 60, 10), 1.0, 1e-4);
    const float beta = column(o.lines[0], 70, 10);
    // The total breadth comes from an approximate formula, so it is pinned closely to that
    // formula's own value and then, to within one percent, to the exact Voigt breadth.
    EXPECT_NEAR(beta, 1.72606, 2e-4);
    EXPECT_NEAR(beta / mref::Voigt_Unit_Breadth, 1.0, 0.01);
    // With the Gaussian part gone the total is the Lorentzian breadth.
    r.HGo = 0.0f;
    // A Gaussian width of 0 against an instrument of 0 is equal and not below, so the reflection
    // is still analysed in full.
    EXPECT_NEAR(column(analyse(r).lines[0], 70, 10), 1.0, 1e-4);
}

TEST_F(Micro_Analysis, SatelliteIndicesAndOtherDataKinds) {
    auto &hd = t::Phase_Header[0];
    hd.Nvk = 1;
    // The satellite indices are the sums 1 + 0.5, 1 + 0 and 1 + 0.25, printed with decimals;
    // without a vector the same columns hold plain integers.
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(1, 1, 3) = 0.25f;
    Reflection r;
    r.d = d_at(40.0);
    r.ivk = 1;
    std::string line = analyse(r).lines.at(0);
    EXPECT_EQ(line.substr(110, 18), "  1.50  1.00  1.25");
    r.ivk = 0;
    line = analyse(r).lines.at(0);
    EXPECT_EQ(line.substr(110, 18), "     1     1     1");
    // Time of flight: nothing unless limited, then the widths from the
    // resolution function.
    t::Uni[0] = 1;
    auto &ip = lkrn_resolution_tables::Irf_Parameters[0];
    ip.Sig0_i = 4.0f; // HGi = 2.35482 x 2
    r.d = 1.0f;
    // For time of flight the Gaussian entries are variances and not widths: 16 and 4 become
    // 2.35482 x 4 = 9.4193 and 2.35482 x 2 = 4.7096, and the difference of their squares is
    // 66.5421.
    r.HGo = 16.0f; // sigma^2: HGo = 2.35482 x 4
    r.HLo = 1.0f;
    Outcome o = analyse(r);
    EXPECT_TRUE(o.lines.empty());
    EXPECT_EQ(o.no_size, 0);
    EXPECT_EQ(o.no_strain, 0);
    // With an instrument Gamma of 2 against an HLo of 1 the Lorentzian rest turns to -1, and the
    // line that was left out before is now written.
    ip.Gamma0_i = 2.0f;
    o = analyse(r);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0].substr(0, 56), "  1.0000  9.4193  4.7096  1.0000  2.0000 66.5421 -1.0000");
    // Another kind: no instrument, so only a negative Lorentzian is limited.
    t::Uni[0] = 2;
    r.HLo = 0.01f;
    EXPECT_TRUE(analyse(r).lines.empty());
    r.HLo = -0.01f;
    EXPECT_EQ(analyse(r).lines.size(), 1u);
}

// ---------------------------------------------------------------- the file

TEST_F(Micro_Analysis, HeaderByDataKind) {
    t::Phase_Header[0].Name = "Corundum Al2O3 from a long name of more than thirty";
    rg::Run_File_Names[0] = "abc";
    lkrn_runtime::open_text_unit(29);
    ma::Write_Mic_Header(1, 1);
    const auto l = unit_lines(29);
    // The 51 header lines are counted on further down, where the lines after the header are cut
    // out by number; a change in the header text has to be carried over there.
    ASSERT_EQ(l.size(), 51u);
    EXPECT_EQ(l[0], "!  MICRO-STRUCTURAL ANALYSIS FROM KESTRAND (still under development!)");
    EXPECT_EQ(l[1], "!  " + std::string(66, '='));
    // The phase name is cut after 30 characters.
    EXPECT_EQ(l[2], "!  Pattern No:  1 Phase No:   1 Corundum Al2O3 from a long nam");
    // The file code is written at its full length of 512 characters, blanks included, after a
    // label of 21.
    EXPECT_EQ(l[3].size(), 21u + 512u);
    EXPECT_EQ(l[3].substr(0, 24), "!  Code of PCR-file: abc");
    // Just the label is compared, as the rest of the line changes from run to run.
    EXPECT_EQ(l[4].substr(0, 21), "!  Date and Time   : ");
    EXPECT_EQ(l[7], "!  In some cases the comment \"<- Resolution limited\" appears, this means "
                    "that the reflection is not broadened");
    EXPECT_EQ(l[26], "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. "
                     "1982, 15, 308-31)  ");
    EXPECT_EQ(l[50], "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      "
                     "beta    betaVo  App-size Max-strain    h     k     l     twtet/TOF       "
                     "HpVo     eta     Icalc     Iobs   Beta_TCH");
    t::Uni[0] = 1;
    lkrn_runtime::open_text_unit(29);
    ma::Write_Mic_Header(1, 1);
    EXPECT_EQ(unit_lines(29),
              std::vector<std::string>{
                  "!   Microstructural analysis not available at present for T.O.F."});
    t::Uni[0] = 2;
    lkrn_runtime::open_text_unit(29);
    ma::Write_Mic_Header(1, 1);
    EXPECT_TRUE(unit_lines(29).empty());
}

// The file on disk through the run files of the driver.
class Mic_File : public Micro_Analysis {
protected:
    void SetUp() override {
        Micro_Analysis::SetUp();
        auto roles = lkrn_test::capture_roles();
        // Puts the driver's real routine into the captured set of roles, so that opening the
        // analysis file creates abc1.mic on disk: the run name, then the phase number.
        roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
        lkrn_front_end::install_roles(roles);
        lkrn_run_files::Pattern_Suffix_Mode = false;
        rg::Run_File_Names[0] = "abc";
    }
    void TearDown() override {
        rg::Run_File_Names[0].clear();
        Micro_Analysis::TearDown();
    }
    // Opens abc1.mic, takes the sums given and closes it: the lines after the header.
    static std::vector<std::string> close_with(const ma::Mic_Sums_Type &sums) {
        ma::Open_Mic_File(1, 1);
        // The sums are put in after the opening, so the averages written at the close rest on the
        // given numbers whatever the opening did to them.
        ma::Mic_Sums = sums;
        ma::Close_Mic_File(1, 1);
        auto l = lines_of(lkrn_test::read_file("abc1.mic"));
        // The header has 51 lines for data kind 0, one for kind 1 and none for others. The min
        // below keeps the start of the range within a file that turns out shorter.
        const std::size_t header = t::Uni[0] == 0 ? 51 : t::Uni[0] == 1 ? 1 : 0;
        return {l.begin() + static_cast<long>(std::min(header, l.size())), l.end()};
    }
    // As a member of the fixture the directory exists before SetUp and is removed after TearDown,
    // so the file can be written, closed and read in between.
    lkrn_test::Scratch_Dir dir;
};

TEST_F(Mic_File, AveragesAndTheirSpread) {
    ma::Mic_Sums_Type s;
    s.size_sum = 1100.0f;
    // The mean is 1100 / 2 = 550 and the mean square 610000 / 2 = 305000; less 550 squared,
    // 302500, this leaves 2500 and a spread of 50. The division is by the count and not by the
    // count less one, which also lets a single strain value give 0.
    s.size_square_sum = 500.0f * 500.0f + 600.0f * 600.0f;
    s.size_count = 2;
    s.strain_sum = 4.6446f;
    // The product is formed in double from the float value, so that mean square and squared mean
    // agree and the spread prints as 0.0000.
    s.strain_square_sum = static_cast<double>(4.6446f) * 4.6446f;
    s.strain_count = 1;
    EXPECT_EQ(close_with(s),
              (std::vector<std::string>{
                  "",
                  "  Average apparent size   and standard deviation (anisotropy):    550.00 (    "
                  "50.00)",
                  "  Average maximum strain and standard deviation (anisotropy):    4.6446 (   "
                  "0.0000)"}));
}

TEST_F(Mic_File, NoBroadeningGivesBothReasonBlocks) {
    const std::vector<std::string> expect = {
        "",
        "  Average apparent size cannot be calculated (no size broadening)! ",
        "  Possible reasons: (1) The broadening of reflections is resolution limited",
        "                    (2) No size parameter has been refined",
        "                    (3) The resolution function is not properly given",
        "",
        "  Average apparent strain cannot be calculated! ",
        "  Possible reasons: (1) The broadening of reflections is resolution limited",
        "                    (2) No strain parameter has been refined",
        "                    (3) The resolution function is not properly given"};
    EXPECT_EQ(close_with({}), expect);
    // The other analysed codes end with their last reflection; a pattern that
    // is not of constant wavelength adds nothing to the sums and gets no averages.
    for (int npr : {9, 10, 13}) {
        t::Phase_Pattern[0][0].Npr = npr;
        EXPECT_TRUE(close_with({}).empty());
    }
    t::Phase_Pattern[0][0].Npr = 7;
    t::Uni[0] = 1;
    ma::Mic_Sums_Type s;
    // The counts are set on purpose: even with three reflections in the sums a time-of-flight file
    // must end after its one header line.
    s.size_count = s.strain_count = 3;
    EXPECT_TRUE(close_with(s).empty());
}

TEST_F(Mic_File, ReflectionsAreCountedByTheirFlags) {
    Reflection r;
    r.two_theta = 40.0f;
    r.d = d_at(40.0);
    ma::Open_Mic_File(1, 1);
    // Doubling Y halves the size, 561.94 and then 280.97, which is why the sum is expected at 1.5
    // times the first value. Y broadens by size alone, so the strain count stays at 0.
    for (float y : {0.1f, 0.2f}) {
        set_phase_slot(16, y);
        r.store();
        ma::Analyse_Reflection(1, 1, 1, 1.0f, 1.0f);
    }
    // Y is still 0.2 at this point, but the width of 0 below the instrument's 0.01 decides first.
    r.HLo = 0.0f;
    r.CCI = 0.01f; // limited: counted in neither
    r.store();
    ma::Analyse_Reflection(1, 1, 1, 1.0f, 1.0f);
    EXPECT_EQ(ma::Mic_Sums.size_count, 2);
    EXPECT_EQ(ma::Mic_Sums.strain_count, 0);
    EXPECT_NEAR(ma::Mic_Sums.size_sum, 561.94f * 1.5f, 0.05f);
    // A profile code without the analysis is not looked at.
    t::Phase_Pattern[0][0].Npr = 5;
    ma::Analyse_Reflection(1, 1, 1, 1.0f, 1.0f);
    EXPECT_EQ(ma::Mic_Sums.size_count, 2);
    ma::Close_Mic_File(1, 1);
    const auto l = lines_of(lkrn_test::read_file("abc1.mic"));
    // Three analysed reflections give three lines, the limited one being the last. The call with
    // code 5 adds none, and as the file is closed with that code, no averages follow either.
    ASSERT_EQ(l.size(), 51u + 3u);
    EXPECT_NE(l[53].find("<- Resolution limited"), std::string::npos);
}

TEST_F(Mic_File, EndOfRunWritesOneFilePerPhaseWithAResolutionFunction) {
    // No reflection is listed with Ioc 0: header and both reason blocks.
    t::Nph = 1;
    t::Phase_Pattern[0][0].Contr = 1;
    t::Ioc.fill(0);
    t::Pcr = 0;
    // The order matters: the pass without a resolution function must come first, since a file
    // written by the other pass would still be on disk.
    for (int r : {0, 1}) {
        t::Res[0] = r;
        lkrn_final_output::Final_Output(16);
        EXPECT_EQ(fs::exists("abc1.mic"), r == 1);
    }
    const auto l = lines_of(lkrn_test::read_file("abc1.mic"));
    ASSERT_EQ(l.size(), 51u + 10u);
    // The closing text starts with an empty line at index 51, so the size block is at 52 and the
    // strain block, five lines on, at 57.
    EXPECT_EQ(l[52], "  Average apparent size cannot be calculated (no size broadening)! ");
    EXPECT_EQ(l[57], "  Average apparent strain cannot be calculated! ");
}

} // namespace
