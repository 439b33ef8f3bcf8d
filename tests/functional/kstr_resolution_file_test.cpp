// Hand-edited instrumental resolution files given to kstr with measured data (X-ray and
// neutron constant wavelength, time of flight). A data line of widths cut short or holding
// a letter, first or second (the widths of the second wavelength), stops the run naming the
// file and the line; the control file stays as it was. A keyword line whose values do not
// read, and a file that ends before its line of widths, are read as the format has it, with
// a line naming the file, the line and what is missing. Intact files run.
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

const fs::path Irf_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using Irf_Edits = std::vector<std::pair<std::string, std::string>>;

const Irf_Edits Xray_Irf = {
    {"   0   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
     "   0   7  -5   1   0   0   0   0   1   0   0   0   0   0  !-> Patt#: 1"},
    {"PBSO4.XRA\n!\n", "PBSO4.XRA\n!\n!  Resolution file for Pattern#   1\npbso4x.irf\n"}};
const Irf_Edits Neutron_Irf = {
    {"   1   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
     "   1   7  -5   1   0   0   0   0   1   0   0   0   0   0  !-> Patt#: 1"},
    {"PBSO4.CWN\n!\n", "PBSO4.CWN\n!\n!  Resolution file for Pattern#   1\npbso4n.irf\n"}};
// The calibration moves from the control file to the resolution file (Res 5).
const Irf_Edits Tof_Irf = {
    {"  -1   9  -5   2   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1",
     "  -1   9  -5   2   0   0   0   0   5   0   1   0   0   0  !-> Patt#: 1"},
    {"PG3_17541.xye\n!\n", "PG3_17541.xye\n!\n!  Resolution file for Pattern#   1\nlab6tof.irf\n"},
    {"     1.200    0.00 22591.860    0.00     0.000    0.00",
     "     0.000    0.00     0.000    0.00     0.000    0.00"}};

// The calibration stays in the control file; the bank angle comes from the file (Res 1).
const Irf_Edits Tof_Irf_Res1 = {
    {"  -1   9  -5   2   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1",
     "  -1   9  -5   2   0   0   0   0   1   0   1   0   0   0  !-> Patt#: 1"},
    {"PG3_17541.xye\n!\n", "PG3_17541.xye\n!\n!  Resolution file for Pattern#   1\nlab6tof.irf\n"}};

const std::string Widths = "  0.001109 -0.001109  0.002773  0.000000  0.000000  0.000000\n";
const std::string Tof_Head = "LaB6 POWGEN bank 1\nZD2TOF 1.200 22591.860 0.0\nTWOTH 90.0\n";

struct Irf_Case {
    std::string name, example;
    const Irf_Edits *edits;
    std::string irf;
    std::string said; // what the run must print about the file
    bool stops;
    friend void PrintTo(const Irf_Case &c, std::ostream *os) { *os << c.name; }
};

const Irf_Case Irf_Cases[] = {
    {"XrayIntact", "pbso4x", &Xray_Irf, "title\n" + Widths + Widths, "", false},
    {"XrayFirstLineCutShort", "pbso4x", &Xray_Irf,
     "title\n  0.001109 -0.001109  0.002773  0.000000  0.000000\n",
     "Instrumental Resolution File: pbso4x.irf, line 2", true},
    {"XrayLetterInFirstLine", "pbso4x", &Xray_Irf,
     "title\n  0.001109 -0.001109  0.0O2773  0.000000  0.000000  0.000000\n",
     "Instrumental Resolution File: pbso4x.irf, line 2", true},
    {"XraySecondLineCutShort", "pbso4x", &Xray_Irf, "title\n" + Widths + "  0.001109 -0.001109\n",
     "Instrumental Resolution File: pbso4x.irf, line 3", true},
    {"XrayLetterInSecondLine", "pbso4x", &Xray_Irf,
     "title\n" + Widths + "  0.001109 -0.0O1109  0.002773  0.000000  0.000000  0.000000\n",
     "Instrumental Resolution File: pbso4x.irf, line 3", true},
    {"XrayNoWidthsLine", "pbso4x", &Xray_Irf, "title\nWAVE 1.5405 1.5443 0.5\n",
     "pbso4x.irf ends at line 2 before its line of the six instrumental widths U V W X Y Z: "
     "it adds none",
     false},
    {"XrayLetterInWave", "pbso4x", &Xray_Irf, "title\nWAVE 1.54O5 1.5443 0.5\n" + Widths,
     "pbso4x.irf, line 2: the values of WAVE do not read; the line is ignored", false},
    {"NeutronSecondLineCutShort", "pbso4n", &Neutron_Irf,
     "title\n" + Widths + "  0.001109 -0.001109  0.002773\n",
     "Instrumental Resolution File: pbso4n.irf, line 3", true},
    {"NeutronNoWidthsLine", "pbso4n", &Neutron_Irf, "title\nGEOM brag\n! widths to come\n",
     "pbso4n.irf ends at line 3 before its line of the six instrumental widths U V W X Y Z: "
     "it adds none",
     false},
    {"TofIntact", "lab6tof", &Tof_Irf, Tof_Head + "SIGMA 0.0 0.0 0.0\nEND\n", "", false},
    {"TofLetterInSigma", "lab6tof", &Tof_Irf, Tof_Head + "SIGMA 0.0 1O.0 0.0\nEND\n",
     "lab6tof.irf, line 4: the values of SIGMA do not read; the line is ignored", false},
    // Res 1, 5 and 6 take the bank angle from the file: without it the bank stood at 0.
    {"TofNoTwoTheta", "lab6tof", &Tof_Irf,
     "LaB6 POWGEN bank 1\nZD2TOF 1.200 22591.860 0.0\nSIGMA 0.0 0.0 0.0\nEND\n",
     "Resolution file lab6tof.irf: no TWOTH line gives 2theta of the bank", true},
    {"TofTwoThetaZero", "lab6tof", &Tof_Irf,
     "LaB6 POWGEN bank 1\nZD2TOF 1.200 22591.860 0.0\nTWOTH 0.0\nEND\n",
     "Pattern 1 (Res = 5) takes the bank angle from that file: TWOTH and 2theta in degrees", true},
    {"TofRes1NoTwoTheta", "lab6tof", &Tof_Irf_Res1, "LaB6 POWGEN bank 1\nSIGMA 0.0 0.0 0.0\nEND\n",
     "Pattern 1 (Res = 1) takes the bank angle from that file", true},
    {"TofRes1Intact", "lab6tof", &Tof_Irf_Res1, "LaB6 POWGEN bank 1\nTWOTH 90.0\nEND\n", "", false},
};

class KstrResolutionFile : public testing::TestWithParam<Irf_Case> {};

TEST_P(KstrResolutionFile, ADamagedLineIsNamed) {
    const Irf_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Irf_Examples / c.example))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / (c.example + ".pcr");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, *c.edits, lacking)) << lacking;
    lkrn_test::write_file(dir.path() / (c.example + ".irf"), c.irf);
    const std::string before = lkrn_test::read_file(pcr);
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), c.example);
    if (c.said.empty())
        EXPECT_EQ(r.out.find("Resolution File"), std::string::npos) << r.out;
    else
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    if (c.stops) {
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(lkrn_test::read_file(pcr), before);
    } else {
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KstrResolutionFile, testing::ValuesIn(Irf_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
