// A value the run does not refine comes back as typed also where its field shows more figures
// than single precision holds: the write-back printed the binary's own digits, so that a
// time-of-flight DIFC of 22591.860 came back as 22591.859, a monoclinic beta of 104.300000 as
// 104.300003 and a cell length of 16.960000 as 16.959999; and where it has more decimals than
// its field (a time-of-flight Zero of 1.20345 came back 1.203, a Gam-0 of 0.12345 as 0.123, a U
// of 0.00110945 as 0.001109, a Cthm of 0.42857 as 0.4286). Constant wavelength, time of flight,
// energy-dispersive and single-crystal data; the reference is the user's own line.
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

const fs::path Tv_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Tv_Examples = Tv_Data / ".." / ".." / "examples";

struct Tv_Case {
    std::string name, code;
    std::vector<fs::path> files; // copied into the run folder; a folder is copied whole
    std::vector<std::pair<std::string, std::string>> edits;
    std::string heading; // the line under it holds the typed value
    std::size_t field;
    std::string typed;
    friend void PrintTo(const Tv_Case &c, std::ostream *os) { *os << c.name; }
};

const Tv_Case Tv_Cases[] = {
    // Dtt1 of the zero-point line, not refined, in a field of three decimals.
    {"TimeOfFlightDifc",
     "lab6tof",
     {Tv_Examples / "lab6tof"},
     {},
     "!    Zero    Code      Dtt1    Code",
     2,
     "22591.860"},
    // Zero and Dtt2 of the same line given finer than its three decimals (1.203 and -0.283
    // came back).
    {"TimeOfFlightZero",
     "lab6tof",
     {Tv_Examples / "lab6tof"},
     {{"     1.200    0.00 22591.860    0.00     0.000",
       "   1.20345    0.00 22591.860    0.00  -0.28345"}},
     "!    Zero    Code      Dtt1    Code",
     0,
     "1.20345"},
    {"TimeOfFlightDtt2",
     "lab6tof",
     {Tv_Examples / "lab6tof"},
     {{"     1.200    0.00 22591.860    0.00     0.000",
       "   1.20345    0.00 22591.860    0.00  -0.28345"}},
     "!    Zero    Code      Dtt1    Code",
     4,
     "-0.28345"},
    // StE2 of an energy-dispersive pattern given finer than the five decimals of the layout.
    {"EnergyDispersiveStE2",
     "nacl_eds",
     {Tv_Data / "energy_dispersive" / "nacl_eds.pcr",
      Tv_Data / "energy_dispersive" / "nacl_eds.dat"},
     {{"   0.50000    0.00    10.000", "  0.500012    0.00    10.000"}},
     "!    Zero    Code      StE1    Code",
     4,
     "0.500012"},
    // Profile terms of an instrument given finer than their layout: Sig-1 and Gam-0 of a
    // time-of-flight bank (three decimals), U of constant wavelength (six).
    {"TimeOfFlightSig1",
     "lab6tof",
     {Tv_Examples / "lab6tof"},
     {{"    513.682     10.000      0.000", "    513.682    10.0005      0.000"}},
     "!     Sig-2      Sig-1      Sig-0",
     1,
     "10.0005"},
    {"TimeOfFlightGam0",
     "lab6tof",
     {Tv_Examples / "lab6tof"},
     {{"    0.0000   10.7486    0.0000", "    0.0000   10.7486   0.12345"}},
     "!    Gam-2     Gam-1     Gam-0",
     2,
     "0.12345"},
    {"ConstantWavelengthU",
     "pbso4x",
     {Tv_Examples / "pbso4x"},
     {{"   0.001109  -0.001109   0.002773", " 0.00110945  -0.001109   0.002773"}},
     "!       U         V          W",
     0,
     "0.00110945"},
    // A Cthm of the wavelength line and a Cp of the microabsorption line given finer than their
    // four decimals.
    {"ConstantWavelengthCthm",
     "pbso4x",
     {Tv_Examples / "pbso4x"},
     {{"  0.4286  0.0000  180.00", " 0.42857  0.0000  180.00"}},
     "! Lambda1  Lambda2    Ratio",
     5,
     "0.42857"},
    {"ConstantWavelengthMicroabsorption",
     "pbso4x",
     {Tv_Examples / "pbso4x"},
     {{"1.540500    0.00   0\n", "1.540500    0.00   1\n!   P0    Cod_P0    Cp   Cod_Cp     Tau  "
                                 "Cod_Tau\n  0.0000    0.00 0.12345    0.00  0.5000    0.00\n"}},
     "!   P0    Cod_P0    Cp",
     2,
     "0.12345"},
    // Bov of the scale line given finer than its four decimals of time of flight and five of
    // constant wavelength.
    {"TimeOfFlightBov",
     "lab6tof",
     {Tv_Examples / "lab6tof"},
     {{"   100.00000  0.0000   0.0000", "   100.00000  0.0000  0.12345"}},
     "!  Scale       Extinc      Bov",
     2,
     "0.12345"},
    {"ConstantWavelengthBov",
     "pbso4x",
     {Tv_Examples / "pbso4x"},
     {{"     1.0000     0.00000   0.00000", "     1.0000     0.00000  0.123456"}},
     "!  Scale        Shape1      Bov",
     2,
     "0.123456"},
    // The cell of a single-crystal set, not refined, in fields of six decimals.
    {"SingleCrystalMonoclinicBeta",
     "mono_l2",
     {Tv_Data / "single_crystal" / "lambda_half" / "mono_l2.pcr",
      Tv_Data / "single_crystal" / "lambda_half" / "mono_l2.int"},
     {},
     "!     a          b         c",
     4,
     "104.300000"},
    // A supercell length beyond 16 that the run leaves, its number given to SyCos.
    {"ConstantWavelengthSupercellA",
     "pbso4x_p1_2x1x1",
     {Tv_Data / "pbso4_supercells" / "pbso4x_p1_2x1x1.pcr", Tv_Examples / "pbso4x" / "PBSO4.XRA"},
     {{"     131.00     141.00     151.00", "       0.00     141.00     151.00"},
      {"  0.00000   11.0  0.00000    0.0  0.00000", "  0.00000   11.0  0.00000  131.0  0.00000"}},
     "!     a          b         c",
     0,
     "16.960000"},
};

std::string field_under(const fs::path &pcr, const std::string &heading, std::size_t field) {
    const std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(pcr));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with(heading)) {
            const std::vector<std::string> w = lkrn_test::words_of(lines[i + 1]);
            return field < w.size() ? w[field] : "";
        }
    return "";
}

class KstrTypedValues : public testing::TestWithParam<Tv_Case> {};

TEST_P(KstrTypedValues, UnrefinedValueComesBackAsTyped) {
    const Tv_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, c.edits, lacking)) << lacking;
    ASSERT_EQ(field_under(pcr, c.heading, c.field), c.typed);
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), c.code);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_NE(r.out.find("Normal end"), std::string::npos) << r.out;
    EXPECT_EQ(field_under(pcr, c.heading, c.field), c.typed);
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrTypedValues, testing::ValuesIn(Tv_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
