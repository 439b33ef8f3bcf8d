// Control files written by hand in the layout of another code, through kstr: a line whose
// count of values a code sets (profile function, data kind, strain model) given with values
// beyond that count that are not 0, the asymmetry line of Npr 7 under a code that reads S_L
// and D_L on a line of their own, and a place where the reader needs a comment line that is
// not there, stop the run with the file, the line and what was expected. Nothing after such
// a line is read as something else, and the control file stays as it was. The same files
// in their right layout, and the line of Npr 7 under the codes without S_L and D_L, run.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Layout_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using Edits = std::vector<std::pair<std::string, std::string>>;

// pbso4n (constant wavelength, Npr 7, Nba -5).
const std::string Phase_Flags = "   0   7    1      0      0";
const std::string Asymmetry =
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
const std::string Separator =
    "!-------------------------------------------------------------------------------\n"
    "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
    "!-------------------------------------------------------------------------------\n";
const std::string Six_Zeros = "  0.0  0.0  0.0  0.0  0.0  0.0\n";
// lab6tof (time of flight, Npr 9).
const std::string Gam = "    0.0000   10.7486    0.0000     0.000     0.000\n";
const std::string Tof_Asymmetry =
    "    0.000000    0.000000    0.000000    1.053870    0.306885    0.051006\n";

struct Layout_Case {
    std::string name, example;
    Edits edits;
    std::vector<std::string> said; // what the run prints; nothing for a run that goes
    friend void PrintTo(const Layout_Case &c, std::ostream *os) { *os << c.name; }
};

const Layout_Case Layout_Cases[] = {
    // The asymmetry line of Npr 7 under Npr 12: S_L and D_L take a line of their own there.
    {"Npr12WithTheLineOfNpr7",
     "pbso4n",
     {{Phase_Flags, "   0  12    1      0      0"}},
     {"pbso4n.pcr: the preferred orientation and asymmetry line of phase 1, pattern 1 (Npr = 12)",
      "holds 8 values where its code asks for 6", "check your input file at line:     82 !"}},
    // Y has no part in profiles 5 and 12: it is fixed and the parameters after it move up.
    {"Npr12InItsOwnLayout",
     "pbso4n",
     {{"      31    !Number", "      30    !Number"},
      {Phase_Flags, "   0  12    1      0      0"},
      {"    281.000", "      0.000"},
      {"  291.00000  301.00000  311.00000", "  281.00000  291.00000  301.00000"},
      {Asymmetry, Six_Zeros + Six_Zeros + "  0.02  0.0  0.02  0.0\n"}},
     {}},
    {"Npr12SlDlLineWithAFifthValue",
     "pbso4n",
     {{Phase_Flags, "   0  12    1      0      0"},
      {Asymmetry, Six_Zeros + Six_Zeros + "  0.02  0.0  0.02  0.0  0.5\n"}},
     {"pbso4n.pcr: the S_L Code D_L Code line of phase 1, pattern 1 (Npr = 12)",
      "holds 5 values where its code asks for 4", "line:     84 !"}},
    {"Npr7CodeLineOfNine",
     "pbso4n",
     {{"     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n",
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00    91.00\n"}},
     {"pbso4n.pcr: the code line of the preferred orientation and asymmetry line of phase 1, "
      "pattern 1 (Npr = 7)",
      "holds 9 values where its code asks for 8", "line:     83 !"}},
    // Under the codes that have no use for S_L and D_L, the line of Npr 7 keeps its layout.
    {"Npr5WithTheLineOfNpr7",
     "pbso4n",
     {{"      31    !Number", "      30    !Number"},
      {Phase_Flags, "   0   5    1      0      0"},
      {"    281.000", "      0.000"},
      {"  291.00000  301.00000  311.00000", "  281.00000  291.00000  301.00000"},
      {Asymmetry, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.02000\n"
                  "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"}},
     {}},
    // Strain of Laue class mmm (Strain-Model 3): one pair of six S_hkl.
    {"StrainOfMmmInItsLayout",
     "pbso4n",
     {{"   5   0   0   0   0   0   0       1213", "   5   0   0   0   0   1   0       1213"},
      {"   0.00000       0\n", "   0.00000       3\n"},
      {Asymmetry, Asymmetry + Six_Zeros + Six_Zeros + "  0.0  0.0\n"}},
     {}},
    // The six S_hkl of mmm under the class m3 (Strain-Model 13), which has five fields.
    {"StrainOfMmmUnderM3",
     "pbso4n",
     {{"   5   0   0   0   0   0   0       1213", "   5   0   0   0   0   1   0       1213"},
      {"   0.00000       0\n", "   0.00000      13\n"},
      {Asymmetry, Asymmetry + "  0.1  0.2  0.3  0.0  0.0  0.4\n" + Six_Zeros + "  0.0  0.0\n"}},
     {"the size or strain line of phase 1, pattern 1 (Str = 1, Size-Model = 0, Strain-Model = 13)",
      "holds 6 values where its code asks for 5", "line:     84 !"}},
    // Time of flight: the five Gam values, and the six values of the asymmetry line.
    {"TofGamLineOfSix",
     "lab6tof",
     {{Gam, "    0.0000   10.7486    0.0000     0.000     0.000     0.500\n"}},
     {"lab6tof.pcr: the Gam-2 Gam-1 Gam-0 LStr LSiz line of phase 1, pattern 1 (Uni = 1)",
      "holds 6 values where its code asks for 5", "line:     73 !"}},
    {"TofAsymmetryLineOfConstantWavelength",
     "lab6tof",
     {{Tof_Asymmetry, "    0.000000    0.000000    0.000000    1.053870    0.306885    0.051006"
                      "  0.0  0.0\n"}},
     {"lab6tof.pcr: the preferred orientation and asymmetry line of phase 1, pattern 1 (Npr = 9)",
      "holds 8 values where its code asks for 6", "line:     81 !"}},
    // A bank angle of 0 left every reflection without intensity: a singular matrix at Scale.
    {"TofBankAngleZero",
     "lab6tof",
     {{"    0.00    90.000   0\n", "    0.00     0.000   0\n"}},
     {"lab6tof.pcr: the 2ThetaBank of pattern 1 (time of flight) is 0.000",
      "2theta of the bank lies above 0 and below 180 degrees", "line:     34 !"}},
    // Chebyshev background (Nba -5): a third and fourth set, or a "!" line for each.
    {"ChebyshevWithoutTheSeparatorLines",
     "pbso4n",
     {{Separator, ""}},
     {"pbso4n.pcr: background of pattern 1 (Nba = -5)",
      "its third set of six coefficients, or a line beginning with '!' in its place, was "
      "expected",
      "'PbSO4'", "check your input file at line:     42 !"}},
    {"ChebyshevWithOneSeparatorLine",
     "pbso4n",
     {{Separator, "!  Data for PHASE number:   1\n"}},
     {"pbso4n.pcr: background of pattern 1 (Nba = -5)", "its fourth set of six coefficients",
      "'PbSO4'", "check your input file at line:     43 !"}},
    // A Fourier cosine series asks for a third set only.
    {"CosineSeriesWithOneSeparatorLine",
     "pbso4n",
     {{"   1   7  -5   1", "   1   7  -4   1"}, {Separator, "!  Data for PHASE number:   1\n"}},
     {}},
    {"PlotRangeWithoutItsLine",
     "pbso4n",
     {{"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n", ""}},
     {"Data after the last phase (Nph = 1) that no section reads: \"10.000     155.900       1\"",
      "(a plot range is read only after a line that holds \"Pattern to plot\")",
      "check your input file at line:     84 !"}},
};

class KstrLineLayout : public testing::TestWithParam<Layout_Case> {};

TEST_P(KstrLineLayout, ALineOfAnotherLayoutIsNamed) {
    const Layout_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Layout_Examples / c.example))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / (c.example + ".pcr");
    Edits edits = c.edits;
    // One cycle is enough for the layouts that run.
    edits.emplace_back(c.example == "pbso4n" ? " 30  0.10" : " 20  0.10", "  1  0.10");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, edits, lacking)) << lacking;
    const std::string before = lkrn_test::read_file(pcr);
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), c.example);
    for (const std::string &s : c.said)
        EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    if (c.said.empty()) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("Error reading the PCR file"), std::string::npos) << r.out;
    } else {
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(lkrn_test::read_file(pcr), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KstrLineLayout, testing::ValuesIn(Layout_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace

namespace {

// The zero-point line of a time-of-flight bank carries no code for the bank angle: its
// eighth value is MORE, and the microabsorption line it announces is read and written back.
TEST(KstrLineLayout, TheMoreFlagOfATimeOfFlightBankIsKept) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Layout_Examples / "lab6tof"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / "lab6tof.pcr";
    const std::string zero = "     1.200    0.00 22591.860    0.00     0.000    0.00    90.000";
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        pcr,
        {{zero + "   0\n", zero + "   1\n  0.2500    0.00  0.1000    0.00  0.0000    0.00\n"},
         {" 20  0.10", "  1  0.10"}},
        lacking))
        << lacking;
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), "lab6tof");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string after = lkrn_test::read_file(pcr);
    EXPECT_NE(after.find("0.00    90.000   1\n!\n! Microabsorption"), std::string::npos) << after;
    EXPECT_NE(after.find("! Microabsorption coefficients for Pattern#  1\n"
                         "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau\n"
                         "  0.2500    0.00  0.1000    0.00  0.0000    0.00\n"),
              std::string::npos)
        << after;
}

} // namespace
