// kstr's calculation of single-crystal intensities (Cry 4), the file it writes and its refinement,
// for centred and primitive, centric and acentric groups and the special phase types.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace calculated_intensities {

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The NaCl one-pattern file turned into a calculation to 2theta 60 degrees, with the
// structure it refines from (B 1.0, scale 200, no extinction).
std::string nacl_calculation() {
    std::string text = lkrn_test::read_file(Data / "nacl_one_pattern.pcr");
    replace_once(text,
                 "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
                 "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0");
    replace_once(text, "  0.0000 0.0000  0.0000 0.000 0.000",
                 "  0.0000 0.0000 60.0000 0.000 0.000");
    return text + "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n 0.71073   0   0   0.0000   "
                  "0.0000   0\n";
}

struct Calculation {
    const char *structure, *code;
    std::string pcr;
};

// The calculated intensities summed the nuclear structure factor over every operator and
// then multiplied it by (centre x lattice points)^2 as well: |F|^2 came out 64 times too
// large for F m -3 m and 4 times for P n m a, so that a file calculated from a structure
// did not refine back to it (the scale ran from 150 to 12550, then the matrix was singular).
// They are now cctbx's scale |F|^2, and the file refines back to the structure.
TEST(Calculated_Intensities_Run, TheFileHoldsCctbxsIntensitiesAndRefinesBackToItsStructure) {
    lkrn_test::Scratch_Dir dir;
    const Calculation cases[] = {
        {"nacl", "nacl_one_pattern", nacl_calculation()},
        {"pbso4", "pbso4_simulation", lkrn_test::read_file(Data / "pbso4_simulation.pcr")},
    };
    const bool cctbx = lkrn_test::references_installed("cctbx", dir.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.structure);
        const fs::path folder = dir.path() / c.structure;
        fs::create_directories(folder);
        lkrn_test::write_file(folder / (std::string(c.code) + ".pcr"), c.pcr);
        const auto run = lkrn_test::run_process(KSTR_PATH, {c.code}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const fs::path written = folder / (std::string(c.code) + ".int");
        ASSERT_TRUE(fs::exists(written));
        if (cctbx) {
            const auto ref = lkrn_test::run_fixture_script(
                "calculated_int_check.py", {c.structure, written.filename().string()}, folder);
            ASSERT_EQ(ref.status, 0) << ref.out;
            std::istringstream s(ref.out);
            std::string kn, kr;
            int n = 0;
            double worst = 1;
            s >> kn >> n >> kr >> worst;
            EXPECT_GT(n, 20);
            EXPECT_LT(worst, 0.005) << ref.out;
        }
        // Refined back from a start off the structure: NaCl from scale 150 and B of Cl 1.5
        // (one-pattern layout), PbSO4 from pbso4_sx.pcr (pattern layout).
        const fs::path back = dir.path() / (std::string(c.structure) + "_back");
        fs::create_directories(back);
        std::string code;
        if (std::string(c.structure) == "nacl") {
            code = "nacl_one_pattern";
            std::string text = lkrn_test::read_file(Data / "nacl_one_pattern.pcr");
            replace_once(text, " 200.0000   0.0000", " 150.0000   0.0000");
            replace_once(text, "0.00000  0.00000  0.00000  1.00000   0.020833",
                         "0.00000  0.00000  0.00000  1.50000   0.020833");
            lkrn_test::write_file(back / "nacl_one_pattern.pcr", text);
            fs::copy_file(written, back / "nacl_one_pattern.int");
        } else {
            code = "pbso4_sx";
            fs::copy_file(Data / "pbso4_sx.pcr", back / "pbso4_sx.pcr");
            fs::copy_file(written, back / "PbSO4_sim.int");
        }
        const auto refined = lkrn_test::run_process(KSTR_PATH, {code}, back);
        ASSERT_EQ(refined.status, 0) << refined.out;
        const std::string pcr = lkrn_test::read_file(back / (code + ".pcr"));
        const auto sf = pcr.find("!  Scale Factors");
        ASSERT_NE(sf, std::string::npos);
        std::istringstream block(pcr.substr(pcr.find('\n', pcr.find('\n', sf) + 1)));
        double scale = 0;
        block >> scale;
        const double expected = std::string(c.structure) == "nacl" ? 200.0 : 2.5;
        EXPECT_NEAR(scale, expected, 0.003 * expected);
        const auto first = pcr.find(std::string(c.structure) == "nacl" ? "\nCl " : "\nPb ");
        ASSERT_NE(first, std::string::npos);
        std::istringstream atom(pcr.substr(first + 1));
        std::string name, type;
        double x = 0, y = 0, z = 0, b = 0;
        atom >> name >> type >> x >> y >> z >> b;
        EXPECT_NEAR(b, 1.0, 0.01);
    }
}

} // namespace calculated_intensities

namespace calculated_intensities {

struct Atom_Line {
    const char *name, *type;
    double x, y, z, b, occ;
};

struct Structure {
    const char *name, *symbol;
    double scale;
    std::array<double, 6> cell;
    std::vector<Atom_Line> atoms;
};

// The structures of calculated_int_check.py; occupancies are site over general multiplicity.
const std::vector<Structure> &structures() {
    static const std::vector<Structure> s = {
        {"nacl",
         "F m -3 m",
         200.0,
         {5.641087, 5.641087, 5.641087, 90, 90, 90},
         {{"Cl", "Cl", 0, 0, 0, 1.0, 1.0 / 48}, {"Na", "Na", 0.5, 0, 0, 1.0, 1.0 / 48}}},
        {"zns",
         "F -4 3 m",
         100.0,
         {5.4093, 5.4093, 5.4093, 90, 90, 90},
         {{"Zn", "Zn", 0, 0, 0, 0.6, 1.0 / 24}, {"S", "S", 0.25, 0.25, 0.25, 0.5, 1.0 / 24}}},
        {"pbso4",
         "P n m a",
         2.5,
         {8.48, 5.398, 6.958, 90, 90, 90},
         {{"Pb", "Pb", 0.1882, 0.25, 0.167, 1.0, 0.5},
          {"S", "S", 0.063, 0.25, 0.686, 0.6, 0.5},
          {"O1", "O", -0.095, 0.25, 0.6, 1.2, 0.5},
          {"O2", "O", 0.181, 0.25, 0.543, 1.2, 0.5},
          {"O3", "O", 0.085, 0.026, 0.806, 1.2, 1.0}}},
        {"p212121",
         "P 21 21 21",
         10.0,
         {5.1, 6.2, 7.3, 90, 90, 90},
         {{"Cu", "Cu", 0.1, 0.2, 0.3, 0.8, 1.0}, {"O", "O", 0.35, 0.05, 0.15, 1.2, 1.0}}},
    };
    return s;
}

std::string fixed(double v, int width, int decimals) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(decimals) << std::setw(width) << v;
    return o.str();
}

// A one-pattern control file of the structure as phase type jbt (0, 6 with a mode of zero
// amplitude, 10 without moments, 15 without waves): a calculation (Cry 4) to 2theta 50 degrees at
// Mo K-alpha, or a refinement (Cry 1) of the scale alone from the given start; x is the lambda/2
// fraction.
std::string control_file(const Structure &s, int jbt, bool calculate, double scale,
                         double x = 0.0) {
    std::ostringstream o;
    o << s.name << " as phase type " << jbt << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   " << (calculate ? 4 : 1)
      << "   0   0   0   0\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << "   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl   Thmin   Step   Thmax   PSD  Sent0\n"
      << " 20  0.01  1.00  1.00  1.00  1.00  0.0000 0.0000 " << (calculate ? "50.0000" : " 0.0000")
      << " 0.000 0.000\n"
      << "      " << (calculate ? 0 : 1) << "    !Number of refined parameters\n"
      << "!-------------------------------------------------------------------------------\n"
      << "!  Data for PHASE number:   1\n"
      << "!-------------------------------------------------------------------------------\n"
      << s.name << "\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ    Nvk Npr More\n"
      << std::setw(4) << s.atoms.size() << "   0   0 0.0 0.0 1.0" << std::setw(4) << jbt
      << "   4   0   0   0       0.000   0   0   0\n!\n"
      << s.symbol << "   <--Space group symbol\n"
      << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    for (const auto &a : s.atoms) {
        // Types 10 and 15 give each atom its moment and vector flags (0: none).
        const bool flags = jbt == 10 || jbt == 15;
        o << a.name << "  " << a.type << (flags ? "  0   0" : "") << fixed(a.x, 10, 5)
          << fixed(a.y, 10, 5) << fixed(a.z, 10, 5) << fixed(a.b, 10, 5) << fixed(a.occ, 11, 7)
          << (flags ? "  0    0\n" : "   0   0   0    0\n")
          << "                   0.00     0.00     0.00     0.00     0.00\n";
    }
    if (jbt == 6)
        o << "V_MODES    1\n"
          << "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n"
          << "   1  " << s.atoms[0].name << "      GM1     0.000000  0.000000  0.010000  1.000000\n"
          << "A_MODES    1\n"
          << "      A1                  0.000000      0.000000\n";
    o << "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n"
      << "!  Scale Factors\n"
      << fixed(scale, 10, 4) << "   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
      << (calculate ? "     0.00" : "    11.00")
      << "     0.00     0.00     0.00     0.00     0.00\n"
      << "!  Extinction Parameters\n"
      << "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
      << "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
      << "     0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
      << "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
    for (double c : s.cell)
        o << fixed(c, 11, 6);
    o << "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "! x-Lambda/2  +          Not yet used parameters\n"
      << fixed(x, 11, 5) << "     0.00000     0.00000     0.00000     0.00000\n"
      << "       0.00        0.00        0.00        0.00        0.00\n";
    if (calculate)
        o << "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n"
          << " 0.71073   0   0   0.0000   0.0000   0\n";
    return o.str();
}

double refined_scale(const fs::path &pcr_file) {
    const std::string pcr = lkrn_test::read_file(pcr_file);
    const auto sf = pcr.find("!  Scale Factors");
    if (sf == std::string::npos)
        return 0;
    std::istringstream block(pcr.substr(sf));
    std::string line;
    std::getline(block, line);
    while (std::getline(block, line) && line.rfind('!', 0) == 0) {
    }
    return std::stod(line);
}

// Compares the folder's calculated file with cctbx through the fixture script: at least
// min_reflections checked, the worst relative difference under 0.005.
void expect_cctbx_intensities(const fs::path &folder, const std::vector<std::string> &args,
                              int min_reflections) {
    const auto ref = lkrn_test::run_fixture_script("calculated_int_check.py", args, folder);
    ASSERT_EQ(ref.status, 0) << ref.out;
    std::istringstream r(ref.out);
    std::string kn, kr;
    int n = 0;
    double worst = 1;
    r >> kn >> n >> kr >> worst;
    EXPECT_GT(n, min_reflections);
    EXPECT_LT(worst, 0.005) << ref.out;
}

// Refines the scale alone from fit_pcr against the calculated file and expects the scale the
// file was calculated with.
void expect_refit_scale(const fs::path &folder, const fs::path &calculated,
                        const std::string &fit_pcr, double scale) {
    fs::copy_file(calculated, folder / "fit.int");
    lkrn_test::write_file(folder / "fit.pcr", fit_pcr);
    const auto fit = lkrn_test::run_process(KSTR_PATH, {"fit"}, folder);
    ASSERT_EQ(fit.status, 0) << fit.out;
    EXPECT_NEAR(refined_scale(folder / "fit.pcr"), scale, 0.003 * scale);
}

// The symmetry-mode (6) and modulated (15) phases of a group built from its symbol summed
// every operator and then counted the centre and the centrings again, in the calculation and
// in the refinement of integrated intensities alike (not in the powder pass): |F|^2 came out
// (centre x lattice points)^2 too large, 64 times for F m -3 m, 16 for F -4 3 m, 4 for P n m a,
// and a refined scale that much too small. Every type now gives cctbx's intensities and the
// scale the file was calculated with, centred or primitive, centric or not.
TEST(Calculated_Intensities_Run, SpecialPhaseTypesCountTheCentreAndTheCentringsOnce) {
    lkrn_test::Scratch_Dir dir;
    const bool cctbx = lkrn_test::references_installed("cctbx", dir.path());
    for (const auto &s : structures()) {
        SCOPED_TRACE(s.name);
        fs::path reference;
        for (int jbt : {0, 6}) {
            SCOPED_TRACE("calculation, Jbt " + std::to_string(jbt));
            const fs::path folder =
                dir.path() / (std::string(s.name) + "_calc" + std::to_string(jbt));
            fs::create_directories(folder);
            lkrn_test::write_file(folder / "calc.pcr", control_file(s, jbt, true, s.scale));
            const auto run = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
            ASSERT_EQ(run.status, 0) << run.out;
            ASSERT_TRUE(fs::exists(folder / "calc.int"));
            if (jbt == 0)
                reference = folder / "calc.int";
            if (cctbx)
                expect_cctbx_intensities(folder, {s.name, "calc.int"}, 15);
        }
        for (int jbt : {0, 6, 15}) {
            SCOPED_TRACE("refinement, Jbt " + std::to_string(jbt));
            const fs::path folder =
                dir.path() / (std::string(s.name) + "_fit" + std::to_string(jbt));
            fs::create_directories(folder);
            expect_refit_scale(folder, reference, control_file(s, jbt, false, 0.75 * s.scale),
                               s.scale);
        }
    }
}

// Rule: a calculation-only run (Cry 4) gives every reflection the lambda/2 contamination that a
// refinement of the same control file gives it, x |F(2h)|^2 of the double the group allows. The
// calculation left x out: the file held scale |F(h)|^2 alone, and read back with the same x
// it refined to a smaller scale. Against cctbx, centred and primitive, centric and acentric,
// as a crystal phase and as a crystal and magnetic one (whose doubles had no nuclear part).
TEST(Calculated_Intensities_Run, TheCalculationCarriesTheLambdaHalfContamination) {
    lkrn_test::Scratch_Dir dir;
    const bool cctbx = lkrn_test::references_installed("cctbx", dir.path());
    const double x = 0.05;
    for (const auto &s : structures())
        for (const int jbt : {0, 10}) {
            SCOPED_TRACE(std::string(s.name) + " as Jbt " + std::to_string(jbt));
            const fs::path folder = dir.path() / (std::string(s.name) + std::to_string(jbt));
            fs::create_directories(folder);
            lkrn_test::write_file(folder / "calc.pcr", control_file(s, jbt, true, s.scale, x));
            const auto run = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
            ASSERT_EQ(run.status, 0) << run.out;
            ASSERT_TRUE(fs::exists(folder / "calc.int"));
            if (cctbx)
                expect_cctbx_intensities(folder, {s.name, "calc.int", "0.05"}, 15);
            expect_refit_scale(folder, folder / "calc.int",
                               control_file(s, jbt, false, 0.75 * s.scale, x), s.scale);
        }
}

// Rule: a calculation-only run of powder peak clusters (iPow 2) gives each reflection the whole
// correction jLP a refinement reads for it, and writes the absorption and the X-ray powder line
// that refinement reads back. The generated reflections had a jLP of 0 and every calculated
// intensity was 0; the file kept neither muR nor the powder line, without which a refinement
// took the first reflection for it. Against cctbx's |F|^2 and multiplicities and the jLP of
// the reader's formula, without and with absorption, at 1E-2 of the structure's scale (the
// reference script's).
TEST(Calculated_Intensities_Run, CalculatedClustersCarryTheirCorrectionAndReadBack) {
    lkrn_test::Scratch_Dir dir;
    const bool cctbx = lkrn_test::references_installed("cctbx", dir.path());
    for (const auto &s : structures())
        for (const char *mur : {"0.0000", "0.4000"}) {
            SCOPED_TRACE(std::string(s.name) + " muR " + mur);
            const fs::path folder = dir.path() / (std::string(s.name) + mur);
            fs::create_directories(folder);
            const double scale = 1e-2 * s.scale;
            std::string pcr = control_file(s, 0, true, scale);
            replace_once(pcr, " 0.71073   0   0   0.0000   0.0000   0",
                         std::string(" 0.71073   0   2   ") + mur + "   0.0000   0");
            lkrn_test::write_file(folder / "calc.pcr", pcr);
            const auto run = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
            ASSERT_EQ(run.status, 0) << run.out;
            ASSERT_TRUE(fs::exists(folder / "calc.int"));
            if (cctbx)
                expect_cctbx_intensities(folder, {s.name, "calc.int", "clusters"}, 10);
            expect_refit_scale(folder, folder / "calc.int", control_file(s, 0, false, 0.75 * scale),
                               scale);
        }
}

// The Laue pass had the same fault for the symmetry-mode type: NaCl's measured Laue intensities
// refined to a scale 64 times too small as type 6. It now refines as type 0 does.
TEST(Calculated_Intensities_Run, LaueSymmetryModePhaseRefinesAsTheNuclearOne) {
    lkrn_test::Scratch_Dir dir;
    double scales[2] = {0, 0};
    for (int jbt : {0, 6}) {
        SCOPED_TRACE(jbt);
        std::string text = lkrn_test::read_file(Data / "nacl_laue_one_pattern.pcr");
        if (jbt == 6) {
            replace_once(text, "   2   0   0 0.0 0.0 1.0   0   4",
                         "   2   0   0 0.0 0.0 1.0   6   4");
            replace_once(text, "!-------> Scale",
                         "V_MODES    1\n"
                         "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n"
                         "   1  Na      GM1     0.000000  0.000000  0.010000  1.000000\n"
                         "A_MODES    1\n"
                         "      A1                  0.000000      0.000000\n"
                         "!-------> Scale");
        }
        const fs::path folder = dir.path() / ("laue" + std::to_string(jbt));
        fs::create_directories(folder);
        lkrn_test::write_file(folder / "laue.pcr", text);
        fs::copy_file(Data / "NaCl_laue.int", folder / "NaCl_laue.int");
        const auto run = lkrn_test::run_process(KSTR_PATH, {"laue"}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        scales[jbt == 6] = refined_scale(folder / "laue.pcr");
    }
    EXPECT_GT(scales[0], 100.0);
    EXPECT_NEAR(scales[1], scales[0], 0.001 * scales[0]);
}

} // namespace calculated_intensities

namespace calculated_intensities {

std::string with_cycle_range(std::string pcr, const char *thmax) {
    replace_once(pcr, "0.0000 0.0000 50.0000 0.000",
                 std::string("0.0000 0.0000 ") + thmax + " 0.000");
    return pcr;
}

// The structure with occupancies the atom line keeps as written (five decimals), so that a
// rewrite changes nothing the intensities depend on.
Structure with_written_occupancies(Structure s) {
    for (auto &a : s.atoms)
        a.occ = std::round(a.occ * 1e5) / 1e5;
    return s;
}

// A one-pattern calculation (Cry 4) was written back in the pattern layout, which has no range
// line for an integrated-intensity pattern: the second run computed to 2theta 150 (sin(theta)/
// lambda 1.36 at Mo K-alpha) in place of the limit read (0.59 for 50 degrees). Whatever layout
// it is read in, a rewritten calculation now computes the reflections and intensities of the
// first run.
TEST(Calculated_Intensities_Run, TheRewrittenFileCalculatesTheSameReflections) {
    struct Case {
        std::string name, code, pcr;
        std::size_t least;       // reflections of the first run, at least
        bool named_data = false; // the pattern layout names a data file, which must exist
    };
    std::vector<Case> cases;
    for (const auto &s : structures())
        for (const char *thmax : {"50.0000", "35.0000"})
            cases.push_back(
                {std::string(s.name) + " to " + thmax, s.name,
                 with_cycle_range(control_file(with_written_occupancies(s), 0, true, s.scale),
                                  thmax),
                 3});
    std::string nacl = nacl_calculation();
    replace_once(nacl, "1.00000   0.020833", "1.00000   0.02083");
    replace_once(nacl, "1.00000   0.020833", "1.00000   0.02083");
    cases.push_back({"nacl_one_pattern to 60", "nacl_one_pattern", nacl, 20});
    cases.push_back({"pbso4_simulation to 50", "pbso4_simulation",
                     lkrn_test::read_file(Data / "pbso4_simulation.pcr"), 200});
    // The pattern layout has no range for the pattern: both runs take the default one.
    std::string sx = lkrn_test::read_file(Data / "pbso4_sx.pcr");
    replace_once(sx, "   1   0   0   0   0   0   0\n", "   1   0   0   0   4   0   0\n");
    replace_once(sx, "PbSO4_sim.int", "pbso4_sx");
    cases.push_back({"pbso4_sx in the pattern layout", "pbso4_sx",
                     sx + "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n 0.71070   0   0   "
                          "0.0000   0.0000   0\n",
                     200, true});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / (c.code + ".pcr"), c.pcr);
        const fs::path written = dir.path() / (c.code + ".int");
        if (c.named_data)
            fs::copy_file(Data / "PbSO4_sim.int", written);
        std::string first_run;
        for (int run = 1; run <= 2; ++run) {
            const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            ASSERT_TRUE(fs::exists(written));
            if (run == 1)
                first_run = lkrn_test::read_file(written);
        }
        const auto lines = [](const std::string &s) {
            return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
        };
        const std::string second_run = lkrn_test::read_file(written);
        EXPECT_GE(lines(first_run), c.least + 5);
        EXPECT_EQ(lines(second_run), lines(first_run));
        EXPECT_TRUE(second_run == first_run);
    }
}

} // namespace calculated_intensities

namespace calculated_intensities {

// A one-pattern calculation (Cry 4) is written back in that layout, with its cycle line's
// range as it was read.
TEST(Calculated_Intensities_Run, TheOnePatternRangeIsWrittenBackAsRead) {
    std::string pcr = nacl_calculation();
    replace_once(pcr, "  0.0000 0.0000 60.0000 0.000 0.000", "  3.0000 0.0200 45.0000 0.500 1.500");
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file(dir.path() / "nacl1.pcr", pcr);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl1"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string written = lkrn_test::read_file(dir.path() / "nacl1.pcr");
    EXPECT_EQ(written.find("NPATT"), std::string::npos);
    const auto at = written.find("Thmin       Step       Thmax    PSD    Sent0\n");
    ASSERT_NE(at, std::string::npos) << written;
    std::istringstream line(written.substr(written.find('\n', at) + 1));
    std::vector<double> v(11);
    for (double &x : v)
        line >> x;
    ASSERT_TRUE(line) << written.substr(at, 200);
    EXPECT_EQ(std::vector<double>(v.begin() + 6, v.end()),
              (std::vector<double>{3.0, 0.02, 45.0, 0.5, 1.5}));
}

} // namespace calculated_intensities

namespace calculated_intensities {

// Rule: every intensity and correction a calculation (Cry 4) writes reads back as that number
// by the reader of integrated intensities, however large. The file's F13.4 and F8.4 columns
// took intensities below 1E8 and jLP below 1000 only: beyond them they were asterisks, and
// the refinement's reading of the file ended at the first such line. The file now declares
// columns wide enough for its values. Single-crystal intensities of 1E6 times the structure's
// scale, and peak clusters at 0.2 A whose low-angle jLP run to thousands, each refined back to
// the scale they were calculated with from all their reflections.
TEST(Calculated_Intensities_Run, LargeIntensitiesAndCorrectionsReadBackWhole) {
    struct Kind {
        const char *name, *lambda_line, *thmax;
        double scale_factor;
    };
    const Kind kinds[] = {
        {"single crystal", " 0.71073   0   0   0.0000   0.0000   0", "50.0000", 1e6},
        {"peak clusters", " 0.20000   0   2   0.0000   0.0000   0", "15.0000", 1e-2},
    };
    for (const auto &s : structures())
        for (const auto &k : kinds) {
            SCOPED_TRACE(std::string(s.name) + ", " + k.name);
            lkrn_test::Scratch_Dir dir;
            const double scale = k.scale_factor * s.scale;
            std::string pcr = with_cycle_range(control_file(s, 0, true, scale), k.thmax);
            replace_once(pcr, " 0.71073   0   0   0.0000   0.0000   0", k.lambda_line);
            lkrn_test::write_file(dir.path() / "calc.pcr", pcr);
            const auto run = lkrn_test::run_process(KSTR_PATH, {"calc"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            const std::string written = lkrn_test::read_file(dir.path() / "calc.int");
            EXPECT_EQ(written.find('*'), std::string::npos) << written;
            fs::copy_file(dir.path() / "calc.int", dir.path() / "fit.int");
            lkrn_test::write_file(dir.path() / "fit.pcr", control_file(s, 0, false, 0.75 * scale));
            const auto fit = lkrn_test::run_process(KSTR_PATH, {"fit"}, dir.path());
            EXPECT_EQ(fit.out.find("cannot be read"), std::string::npos) << fit.out;
            if (fit.status != 0) {
                ADD_FAILURE() << fit.out;
                continue;
            }
            EXPECT_NEAR(refined_scale(dir.path() / "fit.pcr"), scale, 0.003 * scale);
        }
}

} // namespace calculated_intensities

namespace calculated_intensities {

// Rule: a calculation lists every reflection of a phase with a propagation vector once: each
// lattice point G and each satellite G + k within the range, one of each set of the same
// intensity. A satellite's set is its Friedel mate and, when every rotation of the group keeps k
// or turns it into -k, its images; a phase of time reversals is seen by its lattice alone, as
// the powder generation does. One Fe with a moment in P 41, I 41, F d d 2, C 1 2 1 and R 3
// (scripts/fixtures/make_lambda_half_group_fixtures.py, the sets by cctbx's centrings and
// rotations) at lambda 2.5: the satellites of G came only from the unique G of the whole group,
// so that with k = (1/2 0 0) in P 41 (7.5 0 0) was missing beside (0.5 7 0), and no G that a
// screw axis or a glide forbids, as (0 0 2) in I 41, had a satellite or was listed itself.
TEST(Calculated_Intensities_Run, ASatellitePhaseListsEachReflectionOnce) {
    const fs::path data = Data / "lambda_half";
    for (const char *code :
         {"grp_p41_l2", "grp_i41_l2", "grp_i41_c_l2", "grp_fdd2_l2", "grp_c2_l2", "grp_r3_l2"}) {
        SCOPED_TRACE(code);
        // The sets by their members, rounded to 1e-3.
        auto key = [](double x, double y, double z) {
            return std::array<long, 3>{std::lround(x * 1000), std::lround(y * 1000),
                                       std::lround(z * 1000)};
        };
        std::map<std::array<long, 3>, int> set_of;
        std::map<int, double> s_of;
        for (const std::string &l :
             lkrn_test::lines_of(lkrn_test::read_file(data / (std::string(code) + ".gen")))) {
            std::istringstream in(l);
            int n = 0;
            double s = 0, x = 0, y = 0, z = 0;
            if (l.rfind('#', 0) != 0 && in >> n >> s >> x >> y >> z) {
                set_of[key(x, y, z)] = n;
                s_of[n] = s;
            }
        }
        std::string pcr = lkrn_test::read_file(data / (std::string(code) + ".pcr"));
        replace_once(pcr, "   1   0   0   0   0   0   0\n", "   1   0   0   0   4   0   0\n");
        pcr += "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n"
               " 2.50000   0   0   0.0000   0.0000   0\n";
        // The propagation vector of the file: "1 kx ky kz".
        const std::string int_text = lkrn_test::read_file(data / (std::string(code) + ".int"));
        std::array<double, 3> k{};
        std::istringstream kline(lkrn_test::lines_of(int_text).at(4));
        int one = 0;
        ASSERT_TRUE(kline >> one >> k[0] >> k[1] >> k[2]);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(std::string(code) + ".int", int_text);
        lkrn_test::write_file(std::string(code) + ".pcr", pcr);
        const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string out = lkrn_test::read_file(std::string(code) + ".out");
        // The range the generation reports, 1/d = 2 s.
        const std::string head = "S(1/d)min:";
        const auto at = out.find(head);
        ASSERT_NE(at, std::string::npos);
        double smin = 0, smax = 0;
        std::string a_1, word;
        std::istringstream range(out.substr(at + head.size()));
        ASSERT_TRUE(range >> smin >> a_1 >> word >> word >> smax);
        smin /= 2;
        smax /= 2;
        ASSERT_LT(smax, 0.5); // the reach of the table
        const std::size_t from = out.rfind("=> F2cal= scale*Corr*F2");
        const std::size_t to = out.find("R-Factors and Chi2 for Integrated", from);
        ASSERT_NE(from, std::string::npos);
        std::map<int, std::string> listed;
        for (const std::string &l : lkrn_test::lines_of(out.substr(from, to - from))) {
            std::istringstream in(l);
            int h = 0, kk = 0, ll = 0, n = 0, cod = 0;
            double obs = 0, cal = 0;
            if (!(in >> h >> kk >> ll >> n >> cod >> obs >> cal))
                continue;
            const double m = n != 0 ? 1.0 : 0.0;
            const std::string at_row = std::to_string(h) + " " + std::to_string(kk) + " " +
                                       std::to_string(ll) + " " + std::to_string(n);
            const auto it = set_of.find(key(h + m * k[0], kk + m * k[1], ll + m * k[2]));
            if (it == set_of.end()) {
                ADD_FAILURE() << at_row << " is no reflection of the phase";
                continue;
            }
            EXPECT_TRUE(listed.emplace(it->second, at_row).second)
                << at_row << " lists the reflection of " << listed[it->second] << " again";
        }
        int missing = 0;
        for (const auto &[n, s] : s_of)
            if (s >= smin && s <= smax && listed.count(n) == 0)
                ++missing;
        EXPECT_EQ(missing, 0) << "of " << s_of.size() << " sets, " << listed.size() << " listed";
    }
}

} // namespace calculated_intensities
