// kstr's calculation of single-crystal neutron intensities (Cry 4) of a nuclear and magnetic
// phase given a Shubnikov group with centring and anti-centring translations, against the sums
// over every copy of the atom in the cell by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace shubnikov_calculation {

using V3 = std::array<double, 3>;
constexpr double Two_Pi = 6.283185307179586;
const V3 Cell{4.0, 4.0, 12.0};
const V3 Position{0.1, 0.2, 0.05};
const V3 Moment{3.0, 1.0, 0.5}; // along a, b, c

struct Copy {
    V3 x;
    double sign; // of the moment: -1 under time reversal
};
struct Case {
    const char *name;
    std::vector<std::string> block; // the group's lines after the symbol line
    std::vector<Copy> copies;       // every copy of the Mn of Position in the cell
    int reflections;                // at least
};

// <j0> of Mn2+, International Tables for Crystallography C, table 4.4.5.1.
double j0_mn2(double s2) {
    return 0.4220 * std::exp(-17.684 * s2) + 0.5948 * std::exp(-6.005 * s2) +
           0.0043 * std::exp(0.609 * s2) - 0.0219;
}

// |F_N|^2 + |F_M perpendicular|^2 of the cell, b(Mn) -0.373 (the run's table).
double by_hand(const Case &c, const std::array<int, 3> &h) {
    double s2 = 0;
    for (int m = 0; m < 3; ++m)
        s2 += h[m] / Cell[m] * h[m] / Cell[m];
    s2 /= 4.0;
    std::complex<double> FN = 0;
    std::array<std::complex<double>, 3> FM{};
    for (const Copy &k : c.copies) {
        const auto e = std::polar(1.0, Two_Pi * (h[0] * k.x[0] + h[1] * k.x[1] + h[2] * k.x[2]));
        FN += -0.3730 * e;
        for (int m = 0; m < 3; ++m)
            FM[m] += 0.2695420 * j0_mn2(s2) * k.sign * Moment[m] * e;
    }
    V3 u{h[0] / Cell[0], h[1] / Cell[1], h[2] / Cell[2]};
    const double q = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double &v : u)
        v /= q;
    const std::complex<double> along = u[0] * FM[0] + u[1] * FM[1] + u[2] * FM[2];
    double f2 = std::norm(FN);
    for (int m = 0; m < 3; ++m)
        f2 += std::norm(FM[m] - u[m] * along);
    return f2;
}

// The calculation to 2theta 60 degrees, or the refinement of the scale from 0.7.
const char *const Cell_Line = "   4.000000   4.000000  12.000000  90.000000  90.000000  90.000000";
// One Mn of Position with its moment.
const char *const Mn_Lines =
    "Mn     MMN2   1   0  0.10000  0.20000  0.05000  0.00000  1.00000   1    0\n"
    "                      0.00     0.00     0.00     0.00     0.00\n"
    "           3.00000  1.00000  0.50000  0.00000  0.00000  0.00000  0.00000\n"
    "              0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";

std::string control_file(const std::string &name, const std::vector<std::string> &block, int nat,
                         const std::string &atoms, const std::string &cell, bool calculate) {
    std::ostringstream o;
    o << name << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   " << (calculate ? 4 : 1)
      << "   0   0   0   0\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << "   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl   Thmin   Step   Thmax   PSD  Sent0\n"
      << " 10  0.01  1.00  1.00  1.00  1.00  0.0000 0.0000 " << (calculate ? "60.0000" : " 0.0000")
      << " 0.000 0.000\n"
      << "      " << (calculate ? 0 : 1) << "    !Number of refined parameters\n"
      << "!  Data for PHASE number:   1\n"
      << name << "\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ    Nvk Npr More\n"
      << "   " << nat << "   0   0 0.0 0.0 1.0  10   4   2   0   0       0.000   0   0   0\n!\n";
    for (const auto &l : block)
        o << l << "\n";
    o << "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_type Spc /Codes\n"
      << atoms << "!  Scale Factors\n"
      << (calculate ? "    1.0000" : "    0.7000")
      << "   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
      << (calculate ? "     0.00" : "    11.00")
      << "     0.00     0.00     0.00     0.00     0.00\n"
      << "!  Extinction Parameters\n"
      << "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
      << "     0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
      << "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      << cell << "\n"
      << "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "! x-Lambda/2  +          Not yet used parameters\n"
      << "    0.00000     0.00000     0.00000     0.00000     0.00000\n"
      << "       0.00        0.00        0.00        0.00        0.00\n";
    if (calculate)
        o << "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n"
          << " 1.54000   0   0   0.0000   0.0000   0\n";
    return o.str();
}

V3 plus(const V3 &a, const V3 &b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
V3 minus(const V3 &a) {
    return {-a[0], -a[1], -a[2]};
}

// A calculation for a phase given a Shubnikov group generated no reflection (its operators are
// not in the tables the single-crystal generation reads) and, once it had them, evaluated them
// by the path of the time-reversal description, which has no operators either: the file held
// nothing, or zeros, and the run ended normally. The group's reflections now take its nuclear
// and magnetic structure factor, and the file refines back to its scale.
TEST(Shubnikov_Calculation_Run, IntensitiesAreThoseOfEveryCopyInTheCell) {
    const V3 t{0, 0, 0.5}, L{0.5, 0.5, 0}, tl{0.5, 0.5, 0.5};
    const V3 &r = Position;
    const Case cases[] = {
        {"anti_translation",
         {"P_S1  number: 1.3   <--Magnetic Space group symbol", "!Nsym Cen N_Clat N_Ant",
          "  1   1   0   1", "Anti-Centring vectors", "  0.0 0.0 0.5", "SYMM x,y,z,+1"},
         {{r, 1}, {plus(r, t), -1}},
         100},
        {"centre_and_anti_translation",
         {"P_c-1  number: 2.7   <--Magnetic Space group symbol", "!Nsym Cen N_Clat N_Ant",
          "  1   2   0   1", "Anti-Centring vectors", "  0.0 0.0 0.5", "SYMM x,y,z,+1"},
         {{r, 1}, {minus(r), 1}, {plus(r, t), -1}, {plus(minus(r), t), -1}},
         100},
        {"centring_and_two_anti_translations",
         {"C_c1  number: 1.3   <--Magnetic Space group symbol", "!Nsym Cen N_Clat N_Ant",
          "  1   1   1   2", "Centring vectors", "  0.5 0.5 0.0", "Anti-Centring vectors",
          "  0.0 0.0 0.5", "  0.5 0.5 0.5", "SYMM x,y,z u,v,w"},
         {{r, 1}, {plus(r, L), 1}, {plus(r, t), -1}, {plus(r, tl), -1}},
         40},
    };
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        lkrn_test::write_file(folder / "calc.pcr",
                              control_file(c.name, c.block, 1, Mn_Lines, Cell_Line, true));
        const auto run = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        std::istringstream in(lkrn_test::read_file(folder / "calc.int"));
        std::string line;
        int n = 0;
        double worst = 0;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::array<int, 3> h{};
            double f2 = 0;
            if (line.empty() || line[0] == '!' || !(s >> h[0] >> h[1] >> h[2] >> f2))
                continue;
            if (line.find('(') != std::string::npos || line.find('.') > 20)
                continue;
            const double want = by_hand(c, h);
            worst = std::max(worst, std::fabs(f2 - want) / std::max(want, 0.05));
            ++n;
        }
        EXPECT_GE(n, c.reflections);
        // The file's four decimals.
        EXPECT_LT(worst, 2e-3);
        // The file read back as observations refines the scale to the one it was made with.
        lkrn_test::write_file(folder / "fit.pcr",
                              control_file(c.name, c.block, 1, Mn_Lines, Cell_Line, false));
        fs::copy_file(folder / "calc.int", folder / "fit.int");
        const auto fit = lkrn_test::run_process(KSTR_PATH, {"fit"}, folder);
        ASSERT_EQ(fit.status, 0) << fit.out;
        const std::string pcr = lkrn_test::read_file(folder / "fit.pcr");
        const auto at = pcr.find("Num_ScaleFact");
        ASSERT_NE(at, std::string::npos);
        std::istringstream scale_line(pcr.substr(pcr.find('\n', at) + 1));
        double scale = 0;
        scale_line >> scale;
        EXPECT_NEAR(scale, 1.0, 1e-3);
    }
}

// MnO below its Neel temperature as MAGNDATA 1.31 gives it: C_c2/c (BNS 15.90) in the cell
// 2a, 2b, 2c of the parent, four operators, 15 centring and 16 anti-centring translations. The
// group's block of the control file and the intensities by hand come from the file itself.
TEST(Shubnikov_Calculation_Run, MnOOfMagndataTakesTheIntensitiesOfItsFile) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy", dir.path()))
        GTEST_SKIP() << "numpy is not installed";
    const std::string mcif =
        (fs::path(LATKERN_TEST_DATA) / "magnetic_symmetry" / "MnO_MAGNDATA_1.31.mcif").string();
    const auto b =
        lkrn_test::run_fixture_script("shubnikov_mcif_check.py", {"block", mcif}, dir.path());
    ASSERT_EQ(b.status, 0) << b.out;
    std::vector<std::string> block;
    std::istringstream lines(b.out);
    for (std::string l; std::getline(lines, l);)
        block.push_back(l);
    ASSERT_GT(block.size(), 30u);
    // Mn and O at their sites of multiplicity 32 in the 128 operators: occupancy 1/4.
    const std::string atoms =
        "Mn     MMN2   1   0  0.00000  0.00000  0.00000  0.00000  0.25000   1    0\n"
        "                      0.00     0.00     0.00     0.00     0.00\n"
        "           2.31000  2.31000 -4.62000  0.00000  0.00000  0.00000  0.00000\n"
        "              0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
        "O      O      0   0  0.75000  0.50000  0.00000  0.00000  0.25000   0    0\n"
        "                      0.00     0.00     0.00     0.00     0.00\n";
    std::string text =
        control_file("MnO", block, 2, atoms,
                     "   8.892000   8.892000   8.892000  90.000000  90.000000  90.000000", true);
    const std::string flags = "   0   0   0   0   1   0   0   0   0   0   0   0   0";
    const auto at = text.find(flags);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, flags.size(),
                 "   0   0   0   0   1   0   0   0   0   0   0  -1   0"); // Rpa -1
    lkrn_test::write_file(dir.path() / "mno.pcr", text);
    const auto run = lkrn_test::run_process(KSTR_PATH, {"mno"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.out;
    // Its magnetic CIF names no parent group: the block's first line is not one.
    EXPECT_EQ(lkrn_test::count_lines(dir.path() / "mno1.mcif", "_parent_space_group_name_H-M  ?"),
              1);
    // Its structure CIF holds the nuclear structure of the magnetic cell, the block's operators
    // with its centrings (x,y,z, not the moment parts u,v,w) and no symbol where no table names
    // the group they make: cctbx finds 32 Mn and 32 O in the cell.
    if (lkrn_test::references_installed("iotbx.cif", dir.path())) {
        const auto py =
            lkrn_test::run_fixture_script("cif_cell_content_cctbx.py", {"mno.cif"}, dir.path());
        ASSERT_EQ(py.status, 0) << py.out;
        EXPECT_EQ(py.out, "MnO Mn 32.0000\nMnO O 32.0000\n");
    }
    const auto check = lkrn_test::run_fixture_script(
        "shubnikov_mcif_check.py", {"check", mcif, "mno.int", "-0.3730", "0.5803"}, dir.path());
    ASSERT_EQ(check.status, 0) << check.out;
    std::istringstream s(check.out);
    std::string kn, kw;
    int n = 0;
    double worst = 1;
    s >> kn >> n >> kw >> worst;
    // (1 1 1), (-3 1 1), (2 2 2) ... to 2theta 60 degrees at 1.54 A, of one domain.
    EXPECT_GE(n, 15);
    EXPECT_LT(worst, 1e-4) << check.out;
}

} // namespace shubnikov_calculation
