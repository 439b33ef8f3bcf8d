// The size and strain files along every direction and their diagrams: file
// names, values and deviations against numpy, the grid and its normalisation,
// the voxel cube against numpy, and the byte layout of the density map.
#include "engine/results/microstructure/size_strain_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/results/microstructure/microstructure_diagram.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/results/microstructure_reference_values.h"
#include "tests/engine/results/results_test_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace results_test;
namespace ssf = lkrn_size_strain_files;
namespace md = lkrn_microstructure_diagram;
namespace mref = microstructure_reference;
namespace fs = std::filesystem;

constexpr std::size_t Lines = 91 * 361;
constexpr std::size_t Cube = 61 * 61 * 61;

class Size_Strain_Files : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        cubic_cell();
        t::Phase_Cell[0][0] = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
        lkrn_crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f},
                                               t::Phase_Cell_Type[0], 'A');
        rg::Run_File_Names[0] = "abc";
        t::Title = "A test run";
        lkrn_test::Captured_Messages.clear();
    }
    void TearDown() override {
        rg::Run_File_Names[0].clear();
        Results_Test::TearDown();
    }
    // The direction lines of a file (its header left out).
    static std::vector<std::string> directions(const std::string &file, std::size_t header) {
        const auto l = lines_of(lkrn_test::read_file(file));
        if (l.size() < header)
            return {};
        return {l.begin() + static_cast<long>(header), l.end()};
    }
    static float value(const std::string &line) { return std::stof(line.substr(16, 10)); }
    static float sigma(const std::string &line) { return std::stof(line.substr(26, 10)); }
    lkrn_test::Scratch_Dir dir;
};

constexpr std::size_t Size_Header = 26, Strain_Header = 33;

TEST_F(Size_Strain_Files, StemsByPhaseNumber) {
    set_phase_slot(16, 0.1f);
    for (int ph : {3, 10}) {
        t::Phase_Cell[static_cast<std::size_t>(ph - 1)][0] = t::Phase_Cell[0][0];
        t::Phase_Cell_Type[static_cast<std::size_t>(ph - 1)] = t::Phase_Cell_Type[0];
        int p = 1, q = ph;
        ssf::Write_Size_File(q, p);
    }
    for (const char *f : {"abc_size_3.siz", "abc_size_3.bin", "abc_size_3.vts", "abc_size_3.ggrid",
                          "abc_size_10.siz"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(ssf::Size_Stem, "abc_size_10");
}

TEST_F(Size_Strain_Files, IsotropicSizeOnEveryDirection) {
    set_phase_slot(16, 0.1f, 7, 1.0f);
    work().SVALX(7) = 0.01f;
    work().NAMPAR.set(6, "Y-ph1_pat1");
    int ph = 1, p = 1;
    ssf::Write_Size_File(ph, p);
    const auto all = lines_of(lkrn_test::read_file("abc_size_1.siz"));
    ASSERT_EQ(all.size(), Size_Header + Lines);
    EXPECT_EQ(all[0], "  FILE containing size/correlation length (Angstroms) along any direction "
                      "in space");
    EXPECT_EQ(all[1], "  " + std::string(80, '-'));
    EXPECT_EQ(all[4], "    5.0000    5.0000    5.0000   90.0000   90.0000   90.0000");
    EXPECT_EQ(all[7], "        Isotropic Lorentzian size parameter:   0.100000   +/-  0.010000");
    EXPECT_EQ(all[9],
              "             P( 1)  :     0.000000   +/-    0.000000" + std::string(24, ' '));
    EXPECT_EQ(all[19], "    Matrix converting Cartesian to Reciprocal components : ");
    EXPECT_EQ(all[20], "           5.000000      0.000000      0.000000");
    EXPECT_EQ(all[24], "  Theta     Phi    Size       Sigma      h       k       l             Hc"
                       "       Kc       Lc");
    const auto d = directions("abc_size_1.siz", Size_Header);
    for (std::size_t i = 0; i < d.size(); i += 997) {
        EXPECT_NEAR(value(d[i]), mref::Size_Y, 0.01) << d[i];
        EXPECT_NEAR(sigma(d[i]), mref::Size_Y_Sigma, 0.01) << d[i];
    }
    // theta 0: every phi is the direction (0, 0, 1).
    for (std::size_t i = 0; i < 361; ++i)
        EXPECT_EQ(d[i].substr(16, 44), d[0].substr(16, 44));
    EXPECT_EQ(d[0].substr(0, 16), "    0.00    0.00");
    EXPECT_EQ(d[0].substr(36), "   0.000   0.000   5.000        0.00000  0.00000  1.00000");
    EXPECT_EQ(d[Lines - 1].substr(0, 16), "   90.00  360.00");
    // The grid is normalised so that its largest value is 1/1.05.
    for (float g : ssf::Size_Grid)
        ASSERT_FLOAT_EQ(g, 1.0f / 1.05f);
}

TEST_F(Size_Strain_Files, DeviationsAgainstNumericalPropagation) {
    set_phase_slot(34, 0.004f, 5, 1.0f);
    set_phase_slot(16, 0.1f, 6, 1.0f);
    work().SVALX(5) = 0.0005f;
    work().SVALX(6) = 0.01f;
    int ph = 1, p = 1;
    ssf::Write_Size_File(ph, p);
    auto d = directions("abc_size_1.siz", Size_Header);
    ASSERT_EQ(d.size(), Lines);
    // The deviations take H and eta as independent; with both widths refined
    // that is an approximation, so only the values are compared here.
    EXPECT_NEAR(value(d[5000]), mref::Size_Mixed, 0.02);

    set_phase_slot(3, 0.01f, 3, 1.0f);
    set_phase_slot(15, 0.05f, 4, 1.0f);
    work().SVALX(3) = 0.001f;
    work().SVALX(4) = 0.005f;
    ssf::Write_Strain_File(ph, p);
    const auto all = lines_of(lkrn_test::read_file("abc_strain_1.str"));
    ASSERT_EQ(all.size(), Strain_Header + Lines);
    EXPECT_EQ(all[1], "  " + std::string(51, '-'));
    EXPECT_EQ(all[6], "        Isotropic   Gaussian strain:   0.010000   +/-  0.001000");
    d = directions("abc_strain_1.str", Strain_Header);
    EXPECT_NEAR(value(d[100]), mref::Strain_Mixed, 1e-4);
    // U alone: the value of the micro-structural file.
    set_phase_slot(15, 0.0f);
    ssf::Write_Strain_File(ph, p);
    d = directions("abc_strain_1.str", Strain_Header);
    EXPECT_NEAR(value(d[30000]), mref::Strain_U, 1e-4);
    EXPECT_NEAR(sigma(d[30000]), mref::Strain_U_Sigma, 1e-4);
}

TEST_F(Size_Strain_Files, OtherDataKinds) {
    set_phase_slot(3, 0.01f);
    int ph = 1, p = 1;
    // Neither constant wavelength nor time of flight: no strain, grid left at 0.
    t::Uni[0] = 2;
    ssf::Write_Strain_File(ph, p);
    const auto d = directions("abc_strain_1.str", Strain_Header);
    ASSERT_EQ(d.size(), Lines);
    EXPECT_EQ(d[123].substr(16, 20), "    0.0000    0.0000");
    EXPECT_EQ(*std::max_element(ssf::Strain_Grid.begin(), ssf::Strain_Grid.end()), 0.0f);
    // Sizes need a constant wavelength: one line, no file.
    t::Uni[0] = 1;
    ssf::Write_Size_File(ph, p);
    EXPECT_FALSE(fs::exists("abc_size_1.siz"));
    EXPECT_TRUE(has_message(" => File not written (apparent sizes need a constant-wavelength "
                            "pattern): abc_size_1.siz"));
}

// One strain seen by constant-wavelength and time-of-flight data: widths of d that are the
// same relative widths (an isotropic part, and S_HKL terms mixed by Xi) give one maximum
// strain along every direction, the constant-wavelength one of the numpy reference.
TEST_F(Size_Strain_Files, TimeOfFlightStrainIsTheConstantWavelengthOne) {
    t::Phase_Header[0].Str = 1;
    t::Phase_Header[0].Strain_Model = 14;
    set_phase_slot(18, 0.05f);
    set_phase_slot(19, 0.03f);
    set_phase_slot(33, 0.5f);
    int ph = 1, p = 1;
    struct Kind {
        int uni;
        float difc, gauss, lorentz; // U and X, or Sig-1 and Gam-1
    };
    // A relative FWHM of d is pi/360 times the tan(theta) coefficient in 2theta, and
    // 2.35482 sqrt(Sig-1) / DIFC or Gam-1 / DIFC in time of flight.
    const float difc = 20000.0f, k = 3.14159265f / 360.0f;
    const float sg = k * 0.1f * difc / 2.35482f;
    const Kind kinds[] = {{0, 0.0f, 0.01f, 0.05f}, {1, difc, sg * sg, k * 0.05f * difc}};
    std::vector<std::vector<std::string>> files;
    for (const Kind &c : kinds) {
        t::Uni[0] = c.uni;
        t::Dtt1_Effective[0] = c.difc;
        set_phase_slot(c.uni == 0 ? 3 : 4, c.gauss);
        set_phase_slot(c.uni == 0 ? 15 : 47, c.lorentz);
        ssf::Write_Strain_File(ph, p);
        files.push_back(directions("abc_strain_1.str", Strain_Header));
        set_phase_slot(c.uni == 0 ? 3 : 4, 0.0f);
        set_phase_slot(c.uni == 0 ? 15 : 47, 0.0f);
    }
    ASSERT_EQ(files[0].size(), Lines);
    ASSERT_EQ(files[1].size(), Lines);
    for (std::size_t i = 0; i < Lines; i += 331)
        EXPECT_NEAR(value(files[1][i]), value(files[0][i]), 2e-4 * value(files[0][i])) << i;
    // Without the S_HKL terms both are the isotropic reference.
    set_phase_slot(18, 0.0f);
    set_phase_slot(19, 0.0f);
    set_phase_slot(4, sg * sg);
    set_phase_slot(47, k * 0.05f * difc);
    ssf::Write_Strain_File(ph, p);
    EXPECT_NEAR(value(directions("abc_strain_1.str", Strain_Header)[4000]), mref::Strain_Mixed,
                1e-3);
    t::Uni[0] = 0;
    t::Dtt1_Effective[0] = 0.0f;
}

TEST_F(Size_Strain_Files, FileThatCannotBeOpenedIsNamed) {
    rg::Run_File_Names[0] = "no_such_folder/abc";
    set_phase_slot(16, 0.1f);
    int ph = 1, p = 1;
    ssf::Write_Size_File(ph, p);
    EXPECT_TRUE(has_message(" => Error opening the file: no_such_folder/abc_size_1.siz"));
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

// ---------------------------------------------------------------- diagram

std::string bytes_of(const std::string &file) {
    return lkrn_test::read_file(file);
}
template <class T> T at(const std::string &b, std::size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof(T));
    return v;
}

TEST_F(Size_Strain_Files, BallDiagramAndItsByteLayout) {
    std::vector<float> grid(Lines, 1.0f / 1.05f);
    int ph = 1;
    md::Write_Microstructure_Diagram(ph, grid, "abc_size_1", "size");
    const std::string b = bytes_of("abc_size_1.bin");
    // From the end: voxels, scalars, grid, variables, files, then the atoms.
    ASSERT_GT(b.size(), 4 * Cube + 8 + 56 + 28 + 652);
    const std::size_t vox = b.size() - 4 * Cube, scal = vox - 8, grd = scal - 56;
    const std::size_t var = grd - 28, files = var - 652;
    EXPECT_EQ(b.substr(0, 80), std::string("Average-Size Diagram") + std::string(60, ' '));
    EXPECT_EQ(b.substr(80, 5), "04.06");
    EXPECT_EQ(b.substr(files, 600), std::string(600, ' '));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(at<std::int32_t>(b, files + 600 + 4 * static_cast<std::size_t>(i)), 0);
    EXPECT_EQ(at<float>(b, files + 640), 2.0f);
    EXPECT_EQ(at<float>(b, files + 648), 0.0f);
    EXPECT_EQ(at<std::int32_t>(b, var + 8), 1);
    EXPECT_EQ(at<float>(b, var + 20), 2.0f);
    EXPECT_EQ(at<std::int32_t>(b, var + 24), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(at<std::int32_t>(b, grd + 4 * static_cast<std::size_t>(i)), 61);
    EXPECT_EQ(at<float>(b, grd + 16), 20.0f);
    EXPECT_EQ(at<float>(b, grd + 24), 1.0f);
    EXPECT_EQ(at<float>(b, grd + 40), 1.0f);
    EXPECT_FLOAT_EQ(at<float>(b, grd + 52), 1.0f / 60.0f);
    EXPECT_EQ(at<float>(b, scal), 5.0f);
    // The atom list just before the files block: one atom labelled Fedum.
    EXPECT_EQ(at<std::int32_t>(b, files - 603), 1);
    EXPECT_NE(b.substr(files - 599, 599).find("Fedum"), std::string::npos);
    // numpy counts the voxels within 1/1.05 of the centre.
    int inside = 0;
    for (std::size_t i = 0; i < Cube; ++i)
        inside += at<float>(b, vox + 4 * i) == 20.0f;
    EXPECT_EQ(inside, mref::Ball_Voxels);
    EXPECT_EQ(at<float>(b, vox), 0.0f);                   // a corner
    EXPECT_EQ(at<float>(b, vox + 4 * (Cube / 2)), 20.0f); // the centre
    // The grid file: kind 0, the run title, 61 points a side, the 5 A cube, i fastest.
    const std::string g = bytes_of("abc_size_1.ggrid");
    ASSERT_EQ(g.size(), 152 + 4 * Cube);
    EXPECT_EQ(g.substr(16, 80), lkrn_text::fit("A test run", 79) + "\n");
    EXPECT_EQ(at<std::int32_t>(g, 96), 0);
    for (std::size_t o : {112u, 116u, 120u})
        EXPECT_EQ(at<std::int32_t>(g, o), 61);
    EXPECT_EQ(at<float>(g, 128), 5.0f);
    EXPECT_EQ(at<float>(g, 152 + 4 * (Cube / 2)), 20.0f);
    EXPECT_EQ(at<float>(g, 152), 0.0f);
    // The VTK grid: 61 points a side and the voxels as appended data.
    const std::string v = bytes_of("abc_size_1.vts");
    EXPECT_NE(v.find("<StructuredGrid WholeExtent=\"0 60 0 60 0 60\">"), std::string::npos);
    EXPECT_NE(v.find("Name=\"density\" format=\"appended\"/>"), std::string::npos);
    EXPECT_GT(v.size(), 4 * Cube);
}

TEST_F(Size_Strain_Files, LowerHemisphereMirrorsAndTheStrainTitle) {
    // Long along z, short elsewhere.
    std::vector<float> grid(Lines, 0.1f);
    for (std::size_t ph = 0; ph < 361; ++ph)
        for (std::size_t th = 0; th <= 10; ++th)
            grid[th + 91 * ph] = 0.9f;
    int phase = 1;
    md::Write_Microstructure_Diagram(phase, grid, "abc_strain_1", "strain");
    const std::string b = bytes_of("abc_strain_1.bin");
    EXPECT_EQ(b.substr(0, 21), " Micro-Strain Diagram");
    const std::size_t vox = b.size() - 4 * Cube;
    auto voxel = [&](std::size_t i, std::size_t j, std::size_t k) {
        return at<float>(b, vox + 4 * (i + 61 * (j + 61 * k)));
    };
    EXPECT_EQ(voxel(30, 30, 30 + 24), 20.0f); // z = +0.8
    EXPECT_EQ(voxel(30, 30, 30 - 24), 20.0f); // z = -0.8, mirrored
    EXPECT_EQ(voxel(30 + 24, 30, 30), 0.0f);  // x = +0.8
    EXPECT_EQ(voxel(30, 30 - 24, 30), 0.0f);  // y = -0.8
}

TEST_F(Size_Strain_Files, NegativeModelValueRepeatsTheLastOne) {
    // Quadratic form h^2 - l^2: negative up to theta 45 along phi 0.
    t::Phase_Header[0].Size_Model = 30;
    set_phase_slot(51, 1.0f);
    set_phase_slot(53, -1.0f);
    int ph = 1, p = 1;
    ssf::Write_Size_File(ph, p);
    const auto d = directions("abc_size_1.siz", Size_Header);
    ASSERT_EQ(d.size(), Lines);
    auto line = [&](int theta, int phi) { return d[static_cast<std::size_t>(361 * theta + phi)]; };
    // Before any non-negative value: 10.0, that is lambda / (k 10 pi).
    const double first = 1.5406 / (0.008726646 * 10.0 * 3.14159265);
    EXPECT_NEAR(value(line(0, 0)), first, 1e-3);
    EXPECT_NEAR(value(line(30, 200)), first, 1e-3);
    // At theta 60 the form turns negative beyond phi 54.7: phi 90 repeats phi 54.
    EXPECT_EQ(line(60, 90).substr(16, 20), line(60, 54).substr(16, 20));
    EXPECT_NE(line(60, 54).substr(16, 10), line(60, 53).substr(16, 10));
}

} // namespace
