// The atomistics menu through its options: real CIFs, the current structure's lifetime,
// multiplicities against cctbx and the ionic polarisation against a numpy evaluation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/tabulon/tabulon_calculations_util.h"

namespace {

using namespace tabulon_test;
namespace tabu = lkrn_tabulon;

std::string data(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/" + name;
}

// Atomistics menu answers: read a file, then whatever follows.
std::string read_then(const std::string &file, const std::string &more = "") {
    return "2\n" + file + "\n\n" + more + "0\n";
}

constexpr const char *Refusal = " => A CIF or LKF file must read before using this option! ";

TEST(TabulonAtomistics, RealCifsAreReadAndShown) {
    struct Case {
        std::string file, group;
        std::vector<std::string> labels;
        int natoms;
    };
    const Case cases[] = {
        {"structure_files/cif/PbSO4-Wyckoff.cif", "P n m a", {"Pb", "S", "O1", "O2", "O3"}, 5},
        {"structure_files/cif/NaCl.cif", "F m -3 m", {"Cl1", "Na1"}, 2},
    };
    for (const Case &c : cases) {
        fresh_run();
        const std::string path = data(c.file);
        const std::string out = run_with_input(read_then(path, "3\n\n\n\n"), tabu::Atomistics_Menu);
        EXPECT_EQ(count_of(out, " => File: " + path + " successfully read!"), 1) << c.file;
        EXPECT_EQ(count_of(out, " => UNIT CELL information: "), 1);
        EXPECT_EQ(count_of(out, " => SPACE GROUP information: "), 1);
        EXPECT_EQ(count_of(out, "Hermann-Mauguin Symbol: " + c.group), 1) << c.file;
        EXPECT_EQ(count_of(out, " => ATOMS information: "), 1);
        for (const std::string &l : c.labels)
            EXPECT_GE(lines_with(out, "    " + l + " ").size(), 1u) << c.file << " " << l;
        EXPECT_EQ(tabu::Current_Structure.atoms.Natoms, c.natoms);
        EXPECT_EQ(count_of(out, " => Total positive charge per unit cell: "), 1);
    }
}

// The program reads a structure named through folders whose names hold ".cif" or ".lkf", given
// relative or absolute, with the reader of the file's own kind; a name whose only ".cif" is a
// folder's is no structure file's.
TEST(TabulonAtomistics, AFolderNamedWithCifOrLkfChoosesNoReader) {
    lkrn_test::Scratch_Dir dir;
    namespace fs = std::filesystem;
    for (const char *folder : {"my.cifs", "run.lkf.d", "work"})
        fs::create_directory(folder);
    fs::copy_file(data("tabulon/batio3_p4mm.lkf"), "my.cifs/batio3.lkf");
    fs::copy_file(data("structure_files/cif/NaCl.cif"), "run.lkf.d/NaCl.cif");
    fs::copy_file(data("structure_files/cif/NaCl.cif"), "my.cifs/NaCl");
    for (const std::string &file :
         {std::string("../my.cifs/batio3.lkf"), (dir.path() / "my.cifs" / "batio3.lkf").string(),
          std::string("../run.lkf.d/NaCl.cif")}) {
        SCOPED_TRACE(file);
        const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path() / "work",
                                              "3\n2\n" + file + "\n\n0\n0\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(count_of(r.out, " => File: " + file + " successfully read!"), 1) << r.out;
    }
    const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path() / "work",
                                          "3\n2\n../my.cifs/NaCl\n\n\n0\n0\n");
    EXPECT_EQ(count_of(r.out, " => Illegal File name: ../my.cifs/NaCl"), 1) << r.out;
}

TEST(TabulonAtomistics, FileNamesAndAFailedReadKeepTheStructure) {
    fresh_run();
    lkrn_test::Scratch_Dir dir;
    // The name test is case-sensitive; ".cif" anywhere selects the CIF reader.
    const std::filesystem::path both = dir.path() / "a.lkf.cif";
    std::filesystem::copy_file(data("structure_files/cif/NaCl.cif"), both);
    const std::filesystem::path bad = dir.path() / "bad.lkf";
    std::ofstream(bad) << "Cell 4 4\nAtom\n";
    const std::string missing = (dir.path() / "missing.cif").string();
    std::string out =
        run_with_input("2\nx.CIF\n\nx.LKF\n\n" + missing + "\n\n" + both.string() + "\n\n0\n",
                       tabu::Atomistics_Menu);
    EXPECT_EQ(count_of(out, " => Illegal File name: x.CIF"), 1);
    EXPECT_EQ(count_of(out, " => Illegal File name: x.LKF"), 1);
    EXPECT_EQ(count_of(out, " => File: " + missing + "  does not exist!"), 1);
    EXPECT_EQ(count_of(out, " => File: " + both.string() + " successfully read!"), 1);
    EXPECT_EQ(tabu::Current_Structure.atoms.Natoms, 2);

    // A good read, then a failed one: the first structure and its totals stay.
    out = run_with_input("2\n" + data("tabulon/batio3_p4mm.lkf") + "\n\n" +
                             read_then(bad.string(), "\n3\n\n\n\n"),
                         tabu::Atomistics_Menu);
    EXPECT_EQ(count_of(out, " Bad Cell Parameters..."), 1);
    EXPECT_EQ(count_of(out, " successfully read!"), 1);
    EXPECT_EQ(tabu::Current_Structure.atoms.Natoms, 4);
    EXPECT_EQ(count_of(out, " => Total positive charge per unit cell:   6.0000"), 1);
    EXPECT_EQ(count_of(out, " => Total negative charge per unit cell:  -6.0000"), 1);
    EXPECT_EQ(lines_with(out, "    Ti1 ").size(), 1u);
}

TEST(TabulonAtomistics, ShowRefusesWithoutAStructure) {
    fresh_run();
    const std::string out = run_with_input("3\n\n4\n\n0\n", tabu::Atomistics_Menu);
    // Option [4] gives option [3]'s refusal: without a structure there is nothing to average.
    EXPECT_EQ(count_of(out, Refusal), 2);
}

TEST(TabulonAtomistics, MultiplicitiesAgreeWithCctbx) {
    std::map<std::string, std::string> input;
    std::map<std::string, std::vector<std::vector<std::string>>> expected;
    for (const auto &r : calculation_records("mult")) {
        input[r[1]] += r[2] + "\n\n";
        expected[r[1]].push_back(r);
    }
    ASSERT_EQ(expected.size(), 3u);
    for (const auto &[group, records] : expected) {
        const std::string out =
            run_with_input(group + "\n" + input[group] + "\n\n", tabu::Position_Multiplicity);
        const auto lines = lines_with(out, " Multiplicity: ");
        ASSERT_EQ(lines.size(), records.size()) << group;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(
                lines[i],
                " Multiplicity: " + lkrn_runtime::write_fmt("(i4)", {std::stoi(records[i][3])}) +
                    "     Occupancy(SHELX/Kestrand) proportional to:  " + records[i][4])
                << group << " " << records[i][2];
    }
    // Two or four numbers ask for the position again, without an answer.
    const std::string out =
        run_with_input("P m -3 m\n0 0\n0 0 0 0\n0 0 0\n\n\n\n", tabu::Position_Multiplicity);
    EXPECT_EQ(count_of(out, " Position: "), 4);
    EXPECT_EQ(lines_with(out, " Multiplicity: "),
              (std::vector<std::string>{
                  " Multiplicity:    1     Occupancy(SHELX/Kestrand) proportional to:  0.0208"}));
}

TEST(TabulonAtomistics, PolarisationOfCornerAndCentredCharges) {
    fresh_run();
    // +2 on the corner of a P 1 cell: eight corners of a quarter each, one sign only. A
    // charged cell has no polarisation (its dipole moves with the origin): refused after the
    // listing of its points.
    std::string out =
        run_with_input(read_then(data("tabulon/corner_p1.lkf"), "4\n\n"), tabu::Atomistics_Menu);
    // The label and its text in 15 characters: a label of five loses the final blank.
    EXPECT_EQ(count_of(out, " => Atom: Fe123,  Charge:    2.00     Modified Multiplicity:  8"), 1);
    EXPECT_EQ(count_of(out, "  Qeff=  0.25000"), 8);
    EXPECT_EQ(count_of(out, " => (x,y,z):   1.00000  1.00000  1.00000  Qeff=  0.25000"), 1);
    EXPECT_EQ(count_of(out, " => Calculation of P impossible. The charges of the cell sum to "
                            "     2.000 and not to zero! "),
              1);
    EXPECT_EQ(count_of(out, "Geometric centre"), 0);
    EXPECT_EQ(count_of(out, "Ionic Dipolar Moment"), 0);

    // Rock salt with charges +1 and -1: both centres at the middle, no moment, no angles.
    out =
        run_with_input(read_then(data("tabulon/nacl_charged.lkf"), "4\n\n"), tabu::Atomistics_Menu);
    EXPECT_EQ(numbers_after(out, "Geometric centre of Q+ (fract. coordinates):"),
              (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(numbers_after(out, "Geometric centre of Q- (fract. coordinates):"),
              (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(count_of(out, " => Ionic Dipolar Moment (electron.Angstrom):       0.0000"), 1);
    EXPECT_EQ(count_of(out, "Angle of Polarisation"), 0);
}

// Only Ti is moved, by 0.02 c: the point-charge dipole of the neutral cell gives 8.0 uC/cm2.
TEST(TabulonAtomistics, PolarisationOfATetragonalCellAgreesWithNumpy) {
    fresh_run();
    const std::string out =
        run_with_input(read_then(data("tabulon/batio3_p4mm.lkf"), "4\n\n"), tabu::Atomistics_Menu);
    std::map<std::string, std::vector<double>> ref;
    for (const auto &r : calculation_records("polar"))
        ref[r[1]] = numbers(r[2]);
    const auto near = [](const std::vector<double> &got, const std::vector<double> &want,
                         double tol) {
        if (got.size() != want.size())
            return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > tol)
                return false;
        return true;
    };
    EXPECT_TRUE(near(numbers_after(out, "Geometric centre of Q+ (fract. coordinates):"),
                     ref["centre+"], 6e-5));
    EXPECT_TRUE(near(numbers_after(out, "Geometric centre of Q- (fract. coordinates):"),
                     ref["centre-"], 6e-5));
    EXPECT_TRUE(near(numbers_after(out, "Distance between  Q+  and  Q- (Angstrom):"),
                     ref["distance"], 6e-5));
    EXPECT_TRUE(
        near(numbers_after(out, "Ionic Dipolar Moment (electron.Angstrom):"), ref["moment"], 6e-5));
    EXPECT_TRUE(near(numbers_after(out, "Ionic Dipolar Moment (Coulomb.Metre):"),
                     ref["coulomb_metre"], 6e-34));
    // The G form: exponent form for a magnitude below 0.1.
    EXPECT_EQ(count_of(out, " => Ionic Dipolar Moment (Coulomb.Metre):   0.5383E-29"), 1);
    EXPECT_TRUE(
        near(numbers_after(out, "Ionic Polarisation (Coulomb/m^2)  :"), ref["c_per_m2"], 6e-5));
    EXPECT_TRUE(
        near(numbers_after(out, "Ionic Polarisation (uCoulomb/cm^2):"), ref["uc_per_cm2"], 6e-5));
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string axis = std::string(1, "abc"[k]) + "-axis:";
        EXPECT_TRUE(near(numbers_after(out, "Angle of Polarisation vector with " + axis),
                         {ref["angles"][k]}, 6e-4))
            << axis;
    }
    EXPECT_EQ(count_of(out, " => Angle of Polarisation vector with c-axis:      0.000 degrees"), 1);
    // The label and its text right-aligned in 15 characters.
    EXPECT_EQ(count_of(out, " => Atom:   O1,  Charge:    -2.00     Modified Multiplicity:  2"), 1);
    EXPECT_EQ(count_of(out, " => Atom:   O2,  Charge:    -2.00     Modified Multiplicity:  4"), 1);
}

// One structure written with two origins (the second moved so that an atom sits at z < 0):
// every point is completed inside the closed cell, and the two give one dipole. PbTiO3 is
// the hand value: the sum of q dz over the displacements from the ideal perovskite positions
// (centrosymmetric, P = 0), Ti +0.038, O1 +0.112, two O2 +0.117: 4(0.038) - 2(0.112) -
// 4(0.117) = -0.540 e c. The quantum is printed along each edge: e a/V, e b/V, e c/V by hand.
TEST(TabulonAtomistics, PolarisationOfTwoOriginsIsOne) {
    struct Case {
        std::string name;
        std::array<double, 3> edges;
        std::optional<double> dp_c; // the hand value along c, in e c
    };
    const Case cases[] = {
        {"pbtio3_p4mm", {3.904, 3.904, 4.152}, -0.540},
        {"knbo3_amm2", {3.973, 5.695, 5.721}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<double, 3>> frac;
        for (const char *origin : {"_origin1", "_origin2"}) {
            fresh_run();
            const std::string out =
                run_with_input(read_then(data("tabulon/" + c.name + origin + ".lkf"), "4\n\n"),
                               tabu::Atomistics_Menu);
            for (const std::string &l : lines_with(out, " => (x,y,z): ")) {
                const std::vector<double> x = numbers_after(l, " => (x,y,z): ");
                ASSERT_EQ(x.size(), 4u) << l; // x, y, z and Qeff
                for (std::size_t k = 0; k < 3; ++k)
                    EXPECT_TRUE(x[k] >= 0.0 && x[k] <= 1.0) << l;
            }
            const std::vector<double> dc =
                numbers_after(out, "Cartesian Dipolar Moment vector   :(");
            ASSERT_EQ(dc.size(), 3u);
            frac.push_back({dc[0] / c.edges[0], dc[1] / c.edges[1], dc[2] / c.edges[2]});
            EXPECT_NEAR(frac.back()[0], 0.0, 1e-4);
            EXPECT_NEAR(frac.back()[1], 0.0, 1e-4);
            if (c.dp_c) {
                EXPECT_NEAR(frac.back()[2], *c.dp_c, 1e-4);
            }
            const double volume = c.edges[0] * c.edges[1] * c.edges[2];
            const std::vector<double> quantum =
                numbers_after(out, "Polarisation quantum e.R/V along a, b, c (uCoulomb/cm^2):(");
            ASSERT_EQ(quantum.size(), 3u);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(quantum[k], 1602.1765 * c.edges[k] / volume, 1e-3) << k;
        }
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(frac[0][k], frac[1][k], 1e-4) << k;
    }
}

// Polar structures made from a centrosymmetric parent (scripts/fixtures/
// tabulon_polarisation_reference.py, checked with spglib), each read as given, with its
// origin shifted and with one atom a lattice vector away, through the program: one
// polarisation, that of numpy's sum of q (r - r_parent) / V over the whole ions (the
// smallest branch the point group allows where no inversion pairs the ions), and only the
// components the point group allows (the angles with the edges).
TEST(TabulonAtomistics, PolarisationIsOneWhateverTheOriginAndTheImages) {
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import cctbx, spglib, numpy"},
                               std::filesystem::current_path())
                .status != 0)
        GTEST_SKIP() << "python3-cctbx, spglib or numpy is missing "
                        "(scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    const auto ref = lkrn_test::run_process(
        python,
        {(std::filesystem::path(LATKERN_TEST_DATA).parent_path().parent_path() /
          "scripts/fixtures/tabulon_polarisation_reference.py")
             .string(),
         dir.path().string()},
        dir.path());
    ASSERT_EQ(ref.status, 0) << ref.out;
    std::istringstream lines(ref.out);
    int cases = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream w(line);
        std::string name;
        double p = 0;
        std::array<std::string, 3> angles;
        w >> name >> p >> angles[0] >> angles[1] >> angles[2];
        ++cases;
        for (const char *variant : {"_1", "_2", "_3"}) {
            SCOPED_TRACE(name + variant);
            const std::string file = (dir.path() / (name + variant + ".lkf")).string();
            const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(),
                                                  "3\n2\n" + file + "\n\n4\n\n0\n0\n");
            ASSERT_EQ(r.status, 0);
            const std::vector<double> got =
                numbers_after(r.out, " => Ionic Polarisation (uCoulomb/cm^2):");
            ASSERT_EQ(got.size(), 1u) << r.out;
            EXPECT_NEAR(got[0], p, 2e-3);
            const std::vector<std::string> said = lines_with(r.out, "Angle of Polarisation");
            if (angles[0] == "-") {
                EXPECT_TRUE(said.empty());
                continue;
            }
            ASSERT_EQ(said.size(), 3u);
            for (std::size_t k = 0; k < 3; ++k) {
                const std::vector<double> a = numbers_after(said[k], "-axis:");
                ASSERT_EQ(a.size(), 1u);
                EXPECT_NEAR(a[0], std::stod(angles[k]), 2e-3) << k;
            }
        }
    }
    EXPECT_GE(cases, 3);
}

TEST(TabulonAtomistics, AnUnchargedAtomIsRefusedEveryTime) {
    fresh_run();
    const std::string refusal = " => Calculation of P impossible. No charges have been provided! ";
    std::string out = run_with_input(read_then(data("tabulon/uncharged.lkf"), "4\n\n4\n\n"),
                                     tabu::Atomistics_Menu);
    EXPECT_EQ(count_of(out, refusal), 2);
    EXPECT_EQ(count_of(out, "Geometric centre"), 0);
    // A structure whose atoms all carry charges then computes.
    out =
        run_with_input(read_then(data("tabulon/nacl_charged.lkf"), "4\n\n"), tabu::Atomistics_Menu);
    EXPECT_EQ(count_of(out, refusal), 0);
    EXPECT_EQ(count_of(out, "Geometric centre of Q+"), 1);
}

} // namespace
