// The pattern half of the set-up report: data-file lines, pattern headers,
// run options, cycles, the .rpa header, general fields and the model texts.
#include <string>

#include "engine/setup/model_texts.h"
#include "tests/engine/setup/setup_test_support.h"

namespace lkrn_test {
namespace {

namespace rsetup = lkrn_run_setup;
namespace g = lkrn_run_globals;

using Report = Setup_Test;

// Fills the engine tables by hand, calls one or two steps of the pattern set-up and checks the
// lines they write, and in several tests the table entries they change. Output is read back from
// the start of the listing files, so a test with several cases calls open_listing to empty them in
// between. That call leaves the tables as they are, so values set by an earlier case or step carry
// over unless they are set again. The plain table arrays count patterns from 0, while the steps
// and Pattern_Globals count them from 1.
TEST_F(Report, DataFileLineIsPaddedAndOverwrittenFromColumn40) {
    g::Run_File_Names[1] = "nacl";
    t::W_PAT[0] = 1.0f;
    rsetup::Write_Data_File_Lines();
    // The heading takes 19 columns and "nacl" 4, so 16 blanks fill the line up to column 39 and
    // the contribution starts in column 40. Comparison is exact, so the blanks up to column 132
    // count too.
    std::string expected =
        " => DAT file code: nacl" + std::string(16, ' ') + " -> Relative contribution: 1.0000";
    expected.resize(132, ' ');
    EXPECT_EQ(out(), (std::vector<std::string>{expected}));
    EXPECT_EQ(sum(), (std::vector<std::string>{expected}));
    // A long code is overwritten from column 40 on.
    open_listing();
    g::Run_File_Names[1] = "a_very_long_data_file_code";
    g::Data_File_Extension[0] = ".xy";
    rsetup::Write_Data_File_Lines();
    // After the 19 columns of the heading only 20 characters of the code fit before column 40, so
    // "e_code" is lost.
    std::string longer = " => DAT file code: a_very_long_data_fil -> Relative contribution: 1.0000";
    longer.resize(132, ' ');
    EXPECT_EQ(out(), (std::vector<std::string>{longer}));
}

TEST_F(Report, HeaderStopsAndFlagsByCodes) {
    t::Job[0] = 5;
    EXPECT_EQ(stop_of([] { rsetup::Pattern_Conditions_Header(1); }), " Invalid JOBTYP ");

    // The sign and the size of nba go into separate tables. With points given, a negative sign
    // selects splines (-7) and a positive one linear interpolation (8); -2 is a case of its own,
    // Fourier filtering, and 0 means a polynomial.
    struct Case {
        int nba;
        std::string line;
    } cases[] = {
        {-7, " => Background interpolated by cubic splines between the    7 points given"},
        {8, " => Background linearly interpolated between the    8 points given"},
        {-2, " => Background adjusted by Fourier filtering "},
        {0, " => Background refined by polynomial function"},
    };
    for (const Case &c : cases) {
        open_listing();
        t::Job[0] = 0;
        t::Nba[0] = std::abs(c.nba);
        t::Background_Sign[0] = c.nba < 0 ? -1 : 1;
        // Must be cleared for each case: the -2 case leaves Ppl at 2, and the case after it
        // expects 0.
        t::Ppl[0] = 0;
        rsetup::Pattern_Conditions_Header(1);
        EXPECT_TRUE(has(out(), c.line)) << c.nba;
        EXPECT_EQ(lkrn_setup_tables::Background_File[0], c.nba == -2) << c.nba;
        EXPECT_EQ(t::Ppl[0], c.nba == -2 ? 2 : 0) << c.nba;
        // Emptying the listing here makes sure that a line about the background file comes from
        // Write_Output_Options, which runs on the tables the header step has just left.
        open_listing();
        rsetup::Write_Output_Options();
        EXPECT_EQ(has(out(), " => Generate bacground file *.bac"), c.nba == -2) << c.nba;
    }
}

TEST_F(Report, HeaderOfAnXrayPatternInOrder) {
    t::Title = "COMMNaCl test";
    t::Job[0] = 0;
    t::Npr[0] = 5;
    t::Nph = 1;
    t::Nex[0] = 1;
    t::Nsc[0] = -2;
    t::Iwg[0] = 0;
    t::Ilo[0] = 0;
    rsetup::Pattern_Conditions_Header(1);
    // The whole listing is compared, so an extra, missing or moved line fails. The title loses its
    // first four characters ("COMM"), and Nsc = -2 is listed as 2 scattering factors.
    EXPECT_EQ(out(), (std::vector<std::string>{
                         "", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1", "",
                         " => Global Refinement of X-ray powder diffraction data",
                         "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)",
                         " => Title:NaCl test", "", " => Number of phases:    1",
                         " => Number of excluded regions:    1",
                         " => Number of scattering factors supplied:    2",
                         " => Conventional weights: w=1.0/Variance(yobs)",
                         " => Asymmetry correction as in the low-angle peak-asymmetry model of "
                         "the profile",
                         " => Background refined by polynomial function",
                         " => The    5th default profile function was selected",
                         " => Pseudo-Voigt function (ETA variable)",
                         "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                         "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"}));
    // The summary gets a shorter selection: the title, the counts, the weights and the background
    // appear in the listing alone.
    EXPECT_EQ(sum(), (std::vector<std::string>{
                         "", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1", "",
                         " => Global Refinement of X-ray powder diffraction data",
                         "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)",
                         " => The    5th default profile function was selected"}));
    EXPECT_TRUE(lkrn_setup_tables::Xray_Pattern[0]);
}

TEST_F(Report, CyclesAndPhaseCountRules) {
    struct Case {
        int cry, job, ncy, expected;
    } cases[] = {{2, 0, 20, 1}, {0, 2, 20, 1}, {0, 4, 20, 20}, {0, 0, 20, 20}, {0, -3, 7, 1}};
    for (const Case &c : cases) {
        open_listing();
        t::Cry = c.cry;
        t::Job[0] = c.job;
        t::NCY = c.ncy;
        rsetup::Cycle_Control();
        EXPECT_EQ(t::NCY, c.expected) << c.cry << " " << c.job;
        EXPECT_TRUE(
            has(out(), " => Number of cycles: " + lkrn_runtime::write_fmt("(i4)", {c.expected})));
    }
    t::Cry = 0;
    t::Nph = 1;
    // With a single phase and Cry = 0, the request in Ls3 is not just left unprinted but cleared
    // in the table.
    t::Ls3[0] = 1;
    rsetup::Write_Output_Options();
    EXPECT_EQ(t::Ls3[0], 0);
    EXPECT_FALSE(has(out(), " => Print merged reflection list"));
}

TEST_F(Report, RelaxationBlockByRunMode) {
    t::R_at = 1.0f;
    t::R_an = 0.5f;
    rsetup::Cycle_Control();
    const auto lines = out();
    EXPECT_TRUE(has(lines, " => Relaxation factors ==>    for coordinates:  1.00"));
    // Nothing in this test sets the lattice factor or the EPS value, so the zeros expected here
    // and below are those of the reset tables.
    EXPECT_TRUE(has(lines, " => for lattice constants and propagation vectors:  0.00"));
    EXPECT_TRUE(has(lines, " => EPS-value for convergence:    0.0"));
}

TEST_F(Report, BackgroundPointsInExcludedRegionsAreFixed) {
    t::Nba[0] = 8;
    t::Background_Sign[0] = 1;
    t::Nex[0] = 1;
    t::Background_Refined[0] = true;
    t::Excluded_Low[0][0] = 0.0f;
    t::Excluded_High[0][0] = 20.0f;
    // Point j stands at 10 * j, with its height and code in entry 13 + j. The codes are 21, 31, 41
    // and so on, so an entry that was cleared or mixed up with its neighbour shows at once.
    for (int j = 1; j <= 8; ++j) {
        t::Background_Position[0][std::size_t(j - 1)] = 10.0f * static_cast<float>(j);
        t::Pattern_Globals.value(1, 13 + j) = 100.0f;
        t::Pattern_Globals.code(1, 13 + j) = 10.0f * static_cast<float>(j + 1) + 1.0f;
    }
    rsetup::Background_Points_And_Regions();
    EXPECT_EQ(t::Pattern_Globals.code(1, 14), 0.0f);
    EXPECT_EQ(t::Pattern_Globals.code(1, 15), 0.0f); // exactly at the upper limit
    // Point 3 at 30.0 lies outside the region from 0 to 20 and keeps its code, 10 * 4 + 1 = 41.
    EXPECT_EQ(t::Pattern_Globals.code(1, 16), 41.0f);
    const auto lines = out();
    EXPECT_EQ(lines[0], " => Background ==> ");
    // The point is listed with the code it was given, 21.00, although its table entry ends up as
    // 0.
    EXPECT_EQ(lines[2], "       10.00      100.00       21.00");
    EXPECT_TRUE(has(lines, " => Background height fixed to      100.00 at point (in excluded "
                           "region):        20.00"));
    EXPECT_TRUE(has(lines, " => Excluded regions for Pattern#  1"));
    EXPECT_TRUE(has(lines, "      0.0000     20.0000"));
}

TEST_F(Report, GeneralFieldsOfTheBackgroundBlock) {
    t::Nba[0] = 0;
    t::Job[0] = 2;
    t::Step[0] = 1.0f;
    t::Bkpos[0] = 40.0f;
    t::Pattern_Globals.value(1, 14) = 0.1f;
    // Chosen at the edge of G12.5: rounded to five digits it becomes 100000, which no longer fits
    // the fixed form and is written with an exponent, whereas 0.1 stays fixed.
    t::Pattern_Globals.value(1, 15) = 99999.5f;
    rsetup::Pattern_Block(1);
    const auto lines = out();
    std::size_t at = 0;
    // Pattern_Block writes other lines first, so the block is found by the start of its first
    // line. If it is absent, at reaches the end and the assertion below stops the test before any
    // line is indexed.
    while (at < lines.size() && lines[at].find(" => Origin of polynomial") != 0)
        ++at;
    ASSERT_LT(at + 2, lines.size());
    EXPECT_EQ(lines[at], " => Origin of polynomial at 2theta/TOF/E(KeV):   40.000");
    // G12.5 as gfortran edits it: blanks replace the exponent of a fixed form.
    EXPECT_EQ(lines[at + 1].substr(0, 24), " 0.10000     0.10000E+06");
    EXPECT_EQ(lines[at + 2].substr(0, 12), "        0.00");
}

TEST_F(Report, RunSummaryHeaderIsAppended) {
    t::Nph = 1;
    t::Rpa = 1;
    g::Run_File_Names[1] = "p1";
    rsetup::Open_Run_Summary_Files();
    // The step leaves unit 2 open; it is closed so that the second call opens the file afresh and
    // finds the first header in it.
    lkrn_runtime::close_unit(2);
    rsetup::Open_Run_Summary_Files();
    lkrn_runtime::close_unit(2);
    const std::string rpa = read_file("run.rpa");
    int headers = 0;
    for (std::size_t at = 0; (at = rpa.find("TITL ", at)) != std::string::npos; ++at)
        ++headers;
    // Two headers prove that the second opening appended; a replaced file would hold one.
    EXPECT_EQ(headers, 2);
    EXPECT_NE(rpa.find("\nGLB1     1       0       0       0       0\n"), std::string::npos);
    EXPECT_NE(rpa.find("\nFILES => PCR-file : run\n"), std::string::npos);
    EXPECT_NE(rpa.find("\nFILES => DAT-files: p1\n"), std::string::npos);
}

TEST_F(Report, ModelTexts) {
    rsetup::Write_Size_Model_Text(14);
    rsetup::Write_Size_Model_Text(0);
    rsetup::Write_Size_Model_Text(23);
    // Three calls but one line: models 0 and 23 must write nothing.
    EXPECT_EQ(out(), (std::vector<std::string>{
                         " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size "
                         "effects"}));
    open_listing();
    rsetup::Write_Strain_Model_Text(11);
    auto lines = out();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], " => Strain in Monoclinic lattices (001-> 2-fold axis)");
    EXPECT_EQ(lines[10], "");
    open_listing();
    rsetup::Write_Strain_Model_Text(12);
    rsetup::Write_Size_Model_Text(-5);
    lines = out();
    // The count covers both calls, the strain text for 12 and the size text for -5.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7], "");
}

} // namespace
} // namespace lkrn_test
