// kstr computes one reflection of each set of equivalents, so a size or strain term that
// is not the same on all of them makes the widths depend on which one was generated. Such
// a term, refined or not 0, stops the run at set-up with a message naming it, its
// parameter and the Laue class, and the control file stays as it was; the terms of the
// class's own model pass. Expected verdicts by hand: x^2-y^2 (Y22+) and 4xy(x^2-y^2)
// (Y44-) change sign under a four-fold axis or a mirror normal to x; K62 under a
// four-fold axis; 2xy(3x^4-10x^2y^2+3y^4) (Y66-) under the mirror of 6/mmm; h^4 alone
// (S_400 of mmm) is not kept by a six-fold axis or a three-fold one along [111]; the odd
// term (2h^3 + 3h^2k - 3hk^2 - 2k^3) l / 3 of -3m R is kept by R-3m (hexagonal axes), not
// by -31m, where (h,k,l) and (k,h,l) are equivalent;
// y(3x^2-y^2)z keeps its sign under the mirrors of one of -3m1 and -31m only, which lie 30
// degrees apart: in the engine's Cartesian frame (x along a*) those of -31m, so the -3m sets
// take their Y43- and Y63- about the two-fold axis a in -3m1 and -3m R, where the -3 set's
// Y43- (about a*) is refused and its Y43+ kept, and the other way round in -31m. A cell in
// rhombohedral axes keeps the trigonal sets and forms whole: they are referred to its obverse
// hexagonal axes, where the three-fold axis is c.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Sym_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Sym_Case {
    std::string name, example, group, cell;
    int size_model, str, strain_model;
    std::string lines;   // the model's lines, before the plot range
    std::string refused; // the term named, or "" when the run must pass the set-up
    friend void PrintTo(const Sym_Case &c, std::ostream *os) { *os << c.name; }
};

const std::string Sym_Tetragonal =
    "   6.000000   6.000000   7.000000  90.000000  90.000000  90.000000";
const std::string Sym_Cubic = "   6.000000   6.000000   6.000000  90.000000  90.000000  90.000000";
const std::string Sym_Hexagonal =
    "   6.000000   6.000000   7.000000  90.000000  90.000000 120.000000";
const std::string Sym_Rhombohedral =
    "   5.000000   5.000000  14.000000  90.000000  90.000000 120.000000";
const std::string Sym_Rhombohedral_Axes =
    "   6.000000   6.000000   6.000000  70.000000  70.000000  70.000000";
const std::string Sym_Own = "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000";
const std::string Sym_Zeros = "   0.0 0.0 0.0 0.0 0.0 0.0\n";

std::string sym_pair(const std::string &values) {
    return values + "\n" + Sym_Zeros;
}

const Sym_Case Sym_Cases[] = {
    // X-ray (K-alpha doublet) and constant-wavelength neutron data of PbSO4.
    {"XrayMmmOwnHarmonics", "pbso4x", "P n m a", Sym_Own, 18, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.1"), ""},
    {"XrayMmmTetragonalY44Minus", "pbso4x", "P n m a", Sym_Own, 21, 0, 0,
     sym_pair("1.0 0.0 0.0 0.0 0.1 0.0") + "0.0 0.0 0.0\n0.0 0.0 0.0\n", "Y44- (Size5_ph1_pat1)"},
    {"NeutronMmmTetragonalY64Minus", "pbso4n", "P n m a", Sym_Own, 21, 0, 0,
     sym_pair("1.0 0.0 0.0 0.0 0.0 0.0") + "0.0 0.1 0.0\n0.0 0.0 0.0\n", "Y64- (Size8_ph1_pat1)"},
    {"NeutronMmmTetragonalSetWithoutItsOddTerms", "pbso4n", "P n m a", Sym_Own, 21, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.0 0.1") + "0.1 0.0 0.0\n0.0 0.0 0.0\n", ""},
    {"XrayTetragonalOrthorhombicY22Plus", "pbso4x", "P 4/m m m", Sym_Tetragonal, 18, 0, 0,
     sym_pair("1.0 0.0 0.1 0.0 0.0 0.0"), "Y22+ (Size3_ph1_pat1)"},
    {"XrayTetragonal4mY44Minus", "pbso4x", "P 4/m", Sym_Tetragonal, 21, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.1") + "0.1 0.1 0.0\n0.0 0.0 0.0\n", ""},
    {"XrayCubicMm3mK62", "pbso4x", "P m -3 m", Sym_Cubic, 17, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.0"), "K62 (Size4_ph1_pat1)"},
    {"XrayCubicM3K62", "pbso4x", "P m -3", Sym_Cubic, 17, 0, 0, sym_pair("1.0 0.1 0.1 0.1 0.1 0.0"),
     ""},
    {"XrayHexagonal6mmmY66Minus", "pbso4x", "P 6/m m m", Sym_Hexagonal, 19, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.1"), "Y66- (Size6_ph1_pat1)"},
    {"XrayTrigonal31mY43Minus", "pbso4x", "P -3 1 m", Sym_Hexagonal, 16, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.1") + "0.1 0.0 0.0\n0.0 0.0 0.0\n", ""},
    {"XrayTrigonal3m1FullSet", "pbso4x", "P -3 m 1", Sym_Hexagonal, 16, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.1") + "0.1 0.0 0.0\n0.0 0.0 0.0\n", ""},
    {"XrayRhombohedralFullSet", "pbso4x", "R -3 m", Sym_Rhombohedral, 16, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.1") + "0.1 0.0 0.0\n0.0 0.0 0.0\n", ""},
    {"XrayRhombohedralAxesFullSet", "pbso4x", "R -3 m :R", Sym_Rhombohedral_Axes, 16, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.1") + "0.1 0.0 0.0\n0.0 0.0 0.0\n", ""},
    {"XrayRhombohedralAxesTrigonalFullSet", "pbso4x", "R -3 :R", Sym_Rhombohedral_Axes, 20, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.0"), ""},
    {"XrayTrigonal3m1TrigonalY43Minus", "pbso4x", "P -3 m 1", Sym_Hexagonal, 20, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.1 0.0"), "Y43- (Size5_ph1_pat1)"},
    {"XrayTrigonal31mTrigonalY43Plus", "pbso4x", "P -3 1 m", Sym_Hexagonal, 20, 0, 0,
     sym_pair("1.0 0.1 0.1 0.1 0.0 0.0"), "Y43+ (Size4_ph1_pat1)"},
    {"XrayHexagonalTrigonalY43Minus", "pbso4x", "P 6/m m m", Sym_Hexagonal, 16, 0, 0,
     sym_pair("1.0 0.0 0.0 0.1 0.0 0.0") + "0.0 0.0 0.0\n0.0 0.0 0.0\n", "Y43- (Size4_ph1_pat1)"},
    // Strain: S_HKL terms (Str 1) and harmonics (Str 4), with the Lorentzian strain line.
    {"NeutronHexagonalOrthorhombicShkl", "pbso4n", "P 6/m m m", Sym_Hexagonal, 0, 1, 3,
     sym_pair("0.1 0.0 0.1 0.0 0.0 0.0") + "0.0 0.0\n", "S_400 (Strain1_ph1_pat1)"},
    {"NeutronCubicTetragonalShkl", "pbso4n", "P m -3 m", Sym_Cubic, 0, 1, 4,
     "0.1 0.1 0.0 0.0\n0.0 0.0 0.0 0.0\n0.0 0.0\n", "S_400 (Strain1_ph1_pat1)"},
    {"NeutronRhombohedralOddShkl", "pbso4n", "R -3 m", Sym_Rhombohedral, 0, 1, 7,
     "0.0 0.0 0.0 0.1\n0.0 0.0 0.0 0.0\n0.0 0.0\n", ""},
    {"NeutronTrigonal31mOddShkl", "pbso4n", "P -3 1 m", Sym_Rhombohedral, 0, 1, 7,
     "0.0 0.0 0.0 0.1\n0.0 0.0 0.0 0.0\n0.0 0.0\n", "S_211 (Strain4_ph1_pat1)"},
    {"NeutronRhombohedralAxesShkl", "pbso4n", "R -3 m :R", Sym_Rhombohedral_Axes, 0, 1, 7,
     "0.1 0.1 0.1 0.1\n0.0 0.0 0.0 0.0\n0.0 0.0\n", ""},
    {"NeutronRhombohedralAxesTrigonalShkl", "pbso4n", "R -3 :R", Sym_Rhombohedral_Axes, 0, 1, 6,
     "0.1 0.1 0.1 0.1\n0.0 0.0 0.0 0.0\n0.0 0.0\n", ""},
    {"NeutronRhombohedralAxesOrthorhombicShkl", "pbso4n", "R -3 m :R", Sym_Rhombohedral_Axes, 0, 1,
     3, sym_pair("0.1 0.0 0.0 0.0 0.0 0.0") + "0.0 0.0\n", "S_400 (Strain1_ph1_pat1)"},
    {"NeutronTrigonal3m1HarmonicStrain", "pbso4n", "P -3 m 1", Sym_Hexagonal, 0, 4, 9,
     "0.1 0.1 0.1 0.1\n0 0 0 0\n0.1 0.1 0.1 0.0\n0 0 0 0\n0.0 0.0\n", ""},
    {"NeutronTrigonal31mHarmonicStrain", "pbso4n", "P -3 1 m", Sym_Hexagonal, 0, 4, 10,
     "0.1 0.1 0.1 0.1\n0 0 0 0\n0.1 0.1 0.1 0.0\n0 0 0 0\n0.0 0.0\n", ""},
    {"NeutronRhombohedralHarmonicStrain", "pbso4n", "R -3 m", Sym_Rhombohedral, 0, 4, 7,
     "0.1 0.1 0.1 0.1\n0 0 0 0\n0.1 0.1 0.1 0.0\n0 0 0 0\n0.0 0.0\n", ""},
    {"NeutronRhombohedralAxesHarmonicStrain", "pbso4n", "R -3 m :R", Sym_Rhombohedral_Axes, 0, 4, 7,
     "0.1 0.1 0.1 0.1\n0 0 0 0\n0.1 0.1 0.1 0.0\n0 0 0 0\n0.0 0.0\n", ""},
    {"NeutronRhombohedralAxesTrigonalHarmonicStrain", "pbso4n", "R -3 :R", Sym_Rhombohedral_Axes, 0,
     4, 6, "0.1 0.1 0.1 0.1\n0 0 0 0\n0.1 0.0 0.0 0.0\n0 0 0 0\n0.0 0.0\n", ""},
    {"NeutronHexagonalTrigonalHarmonicStrain", "pbso4n", "P 6/m m m", Sym_Hexagonal, 0, 4, 9,
     "0.0 0.0 0.0 0.1\n0 0 0 0\n0.0 0.0 0.0 0.0\n0 0 0 0\n0.0 0.0\n", "Y43- (Strain4_ph1_pat1)"},
    {"XrayCubicOwnHarmonicStrain", "pbso4x", "P m -3 m", Sym_Cubic, 0, 4, 14,
     "0.1 0.1 0.1 0.1 0.0\n0.0 0.0 0.0 0.0 0.0\n0.0 0.0\n", ""},
    {"XrayCubicM3HarmonicStrainK62", "pbso4x", "P m -3 m", Sym_Cubic, 0, 4, 13,
     "0.1 0.0 0.0 0.0 0.0\n0.0 0.0 0.0 41.0 0.0\n0.0 0.0\n", "K62 (Strain4_ph1_pat1)"},
    {"NeutronMmmOwnHarmonicStrain", "pbso4n", "P n m a", Sym_Own, 0, 4, 3,
     sym_pair("0.1 0.1 0.1 0.1 0.1 0.1") + "0.0 0.0\n", ""},
};

class KstrBroadeningSymmetry : public testing::TestWithParam<Sym_Case> {};

TEST_P(KstrBroadeningSymmetry, ATermTheLaueClassDoesNotKeepStopsTheRun) {
    const Sym_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const fs::path from = Sym_Examples / c.example;
    for (const auto &e : fs::directory_iterator(from))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / (c.example + ".pcr");
    const std::string strain_flag =
        c.str == 0 ? "   0   0" : "   " + std::to_string(c.str) + "   0";
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        pcr,
        {{"   5   0   0   0   0   0   0       1213.0400",
          "   5   0   0   0   0" + strain_flag + "       1213.0400"},
         {"0.00000   0.00000   0.00000       0\n",
          "0.00000   0.00000   0.00000      " + lkrn_kstr_run_files::fmt("%2.0f", c.strain_model) +
              "\n"},
         {"   0.000000    0\n",
          "   0.000000   " + lkrn_kstr_run_files::fmt("%2.0f", c.size_model) + "\n"},
         {"P n m a                  <--Space group symbol",
          c.group + "                  <--Space group symbol"},
         {Sym_Own, c.cell},
         {"!  2Th1/TOF1", c.lines + "!  2Th1/TOF1"}},
        lacking))
        << lacking;
    const std::string before = lkrn_test::read_file(pcr);
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), c.example);
    const std::string refusal = "differs between reflections equivalent in the Laue class";
    if (c.refused.empty()) {
        EXPECT_EQ(r.out.find(refusal), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("End of preliminary calculations"), std::string::npos) << r.out;
        return;
    }
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("term " + c.refused + " " + refusal), std::string::npos) << r.out;
    EXPECT_EQ(lkrn_test::read_file(pcr), before);
}

INSTANTIATE_TEST_SUITE_P(Models, KstrBroadeningSymmetry, testing::ValuesIn(Sym_Cases),
                         [](const auto &info) { return info.param.name; });

// Time of flight: cubic LaB6 on POWGEN, the cubic harmonics with and without K62.
struct Tof_Sym_Case {
    std::string name, values, refused;
    friend void PrintTo(const Tof_Sym_Case &c, std::ostream *os) { *os << c.name; }
};

const Tof_Sym_Case Tof_Sym_Cases[] = {
    {"OwnCubicHarmonics", "0.1 0.1 0.1 0.0 0.1 0.0", ""},
    {"K62InM3m", "0.1 0.0 0.0 0.1 0.0 0.0", "K62 (Size4_ph1_pat1)"},
};

class KstrTofBroadeningSymmetry : public testing::TestWithParam<Tof_Sym_Case> {};

TEST_P(KstrTofBroadeningSymmetry, ATermTheLaueClassDoesNotKeepStopsTheRun) {
    const Tof_Sym_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Sym_Examples / "lab6tof"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / "lab6tof.pcr";
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        pcr,
        {{"      0.000      0.000   0\n", "      0.000      0.000  17\n"},
         {"!  2Th1/TOF1", sym_pair(c.values) + "!  2Th1/TOF1"}},
        lacking))
        << lacking;
    const std::string before = lkrn_test::read_file(pcr);
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), "lab6tof");
    const std::string refusal = "differs between reflections equivalent in the Laue class m-3m";
    if (c.refused.empty()) {
        EXPECT_EQ(r.out.find("differs between reflections"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("End of preliminary calculations"), std::string::npos) << r.out;
        return;
    }
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("term " + c.refused + " " + refusal), std::string::npos) << r.out;
    EXPECT_EQ(lkrn_test::read_file(pcr), before);
}

INSTANTIATE_TEST_SUITE_P(Models, KstrTofBroadeningSymmetry, testing::ValuesIn(Tof_Sym_Cases),
                         [](const auto &info) { return info.param.name; });

// The D2 and D4 peak-shift terms of a Laue class follow the same rule (neutron data).
struct Shift_Sym_Case {
    std::string name, group, cell;
    int mods;
    std::string d2, d4, refused;
    friend void PrintTo(const Shift_Sym_Case &c, std::ostream *os) { *os << c.name; }
};

const Shift_Sym_Case Shift_Sym_Cases[] = {
    {"OwnMmm", "P n m a", Sym_Own, 103, "0.1 0.1 0.1", "0.1 0.1 0.1 0.1 0.1 0.1", ""},
    {"MmmInTetragonal", "P 4/m m m", Sym_Tetragonal, 103, "0.1 0.0 0.0", "0 0 0 0 0 0",
     "D2_200 (D2_Shf1_ph1_pat1)"},
    {"RhombohedralOddTerm", "R -3 m", Sym_Rhombohedral, 107, "0.1 0.1", "0.1 0.1 0.1 0.1", ""},
    {"RhombohedralOddTermIn31m", "P -3 1 m", Sym_Rhombohedral, 107, "0.0 0.0", "0.0 0.0 0.0 0.1",
     "D4_211 (D4_Shf4_ph1_pat1)"},
    {"RhombohedralAxes", "R -3 m :R", Sym_Rhombohedral_Axes, 107, "0.1 0.1", "0.1 0.1 0.1 0.1", ""},
};

class KstrShiftSymmetry : public testing::TestWithParam<Shift_Sym_Case> {};

TEST_P(KstrShiftSymmetry, ATermTheLaueClassDoesNotKeepStopsTheRun) {
    const Shift_Sym_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Sym_Examples / "pbso4n"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / "pbso4n.pcr";
    // A codeword 0 for each value.
    auto zeros = [](const std::string &values) {
        std::istringstream in(values);
        std::string out, word;
        while (in >> word)
            out += " 0";
        return out;
    };
    const std::string lines = " 0.0 0.0 0.0 " + std::to_string(c.mods) + "\n 0 0 0\n" + c.d2 +
                              "\n" + zeros(c.d2) + "\n" + c.d4 + "\n" + zeros(c.d4) + "\n";
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        pcr,
        {{"   5   0   0   0   0   0   0       1213.0400   0   0",
          "   5   0   0   0   0   0   0       1213.0400   0   1\n   0   0   0   1   0   0   0"},
         {"P n m a                  <--Space group symbol",
          c.group + "                  <--Space group symbol"},
         {Sym_Own, c.cell},
         {"!  2Th1/TOF1", lines + "!  2Th1/TOF1"}},
        lacking))
        << lacking;
    const std::string before = lkrn_test::read_file(pcr);
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), "pbso4n");
    const std::string refusal = "differs between reflections equivalent in the Laue class";
    if (c.refused.empty()) {
        EXPECT_EQ(r.out.find(refusal), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("End of preliminary calculations"), std::string::npos) << r.out;
        return;
    }
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("peak-shift term " + c.refused + " " + refusal), std::string::npos)
        << r.out;
    EXPECT_EQ(lkrn_test::read_file(pcr), before);
}

INSTANTIATE_TEST_SUITE_P(Models, KstrShiftSymmetry, testing::ValuesIn(Shift_Sym_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
