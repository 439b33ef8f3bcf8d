// The input file: NaCl against SHELXL's Fc^2, the generated list, the keywords and the data
// files they name, and each failure's box.
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/sxtal_geometry/sxtal_geometry.h"
#include "tests/visualiser/visualiser_fixture.h"

namespace {

namespace kv = lkrn_visualiser;
using lkrn_test_visualiser::Visualiser_Test;

using Kalvue_Input = Visualiser_Test;

// Both strings end with a newline so that a case can append its keyword lines directly. The
// crystal alone gives an empty reflection list; the atoms are needed for one to be generated.
constexpr const char *Crystal = "Cell 5.641087 5.641087 5.641087 90 90 90\nSpgr F m -3 m\n";
constexpr const char *Atoms = "Atom Cl1 Cl 0 0 0 1.4157\nAtom Na1 Na 0.5 0 0 1.681\n";

TEST_F(Kalvue_Input, NaClReflectionFileGetsSquaredModuliInProportionToShelxl) {
    copy_data("nacl_hkl.lkf");
    copy_data("nacl_fcf.hkl");
    read("nacl_hkl.lkf");
    ASSERT_FALSE(kv::Vis_Data.data_error);
    EXPECT_TRUE(errors.empty());
    const auto &d = kv::Vis_Data;
    EXPECT_EQ(d.space_group.HM_Symbol.substr(0, 8), "F m -3 m");
    EXPECT_FLOAT_EQ(d.wavelength, 0.71073f);
    ASSERT_EQ(d.reflections.NRef, 111);
    // Keyed by the indices, so the two lists may differ in order. A reflection that SHELXL's list
    // lacks makes at() throw, which fails the test.
    std::map<std::array<int, 3>, float> shelx;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/visualiser/nacl_fc2.txt");
    for (int h, k, l; in >> h >> k >> l;)
        in >> shelx[{h, k, l}];
    ASSERT_EQ(shelx.size(), 111u);
    std::vector<double> ratio;
    for (const auto &r : d.reflections.Ref) {
        const float fc2 = shelx.at({r.H[0], r.H[1], r.H[2]});
        ratio.push_back(r.Fc / fc2);
        // S is sin(theta)/lambda = 1/(2d), which for a cubic cell is sqrt(h^2 + k^2 + l^2)/(2a).
        // For 1 1 1 that is 1.73205 / 11.28217 = 0.1535.
        EXPECT_NEAR(r.S,
                    0.5 * std::sqrt(r.H[0] * r.H[0] + r.H[1] * r.H[1] + r.H[2] * r.H[2]) / 5.641087,
                    1e-5);
    }
    // The two lists may differ by one common scale factor. Dividing by the mean ratio removes it,
    // and each reflection must then agree within 1 %.
    double mean = 0;
    for (double x : ratio)
        mean += x / static_cast<double>(ratio.size());
    for (std::size_t i = 0; i < ratio.size(); ++i)
        EXPECT_NEAR(ratio[i] / mean, 1.0, 0.01) << i;
    EXPECT_EQ(console()[2], "-----  Output screen of the program Kalvue  -----");
}

TEST_F(Kalvue_Input, NaClWithoutReflectionFileGeneratesModuliToTwiceTheResolution) {
    copy_data("nacl.lkf");
    read("nacl.lkf");
    ASSERT_FALSE(kv::Vis_Data.data_error);
    const auto &d = kv::Vis_Data;
    // Every h but 000 with h^2 + k^2 + l^2 <= (2 a / d_min)^2 = 127.3 that the F lattice allows
    // (all even or all odd); the library's generator leaves the absent ones out.
    int expected = 0;
    // Indices up to 12 are enough, since 12^2 = 144 already exceeds 127. The sum is an integer, so
    // the bound 127.3 becomes 127. The test of the lowest bit gives the parity of negative indices
    // too.
    for (int h = -12; h <= 12; ++h)
        for (int k = -12; k <= 12; ++k)
            for (int l = -12; l <= 12; ++l)
                expected += (h * h + k * k + l * l > 0 && h * h + k * k + l * l <= 127 &&
                             (h & 1) == (k & 1) && (k & 1) == (l & 1));
    EXPECT_EQ(d.reflections.NRef, expected);
    float smax = 0;
    std::map<std::array<int, 3>, float> fc;
    for (int i = 0; i < d.reflections.NRef; ++i) {
        const auto &r = d.reflections.Ref[static_cast<std::size_t>(i)];
        smax = std::max(smax, r.S);
        fc[{r.H[0], r.H[1], r.H[2]}] = r.Fc;
    }
    // The list reaches down to half of d_min = 1, that is d = 0.5, where S = 1/(2 * 0.5) = 1.
    EXPECT_LE(smax, 1.0f);
    // No allowed sum lies between 123 and the bound of 127. Three odd squares add up to 3 modulo
    // 8, which rules out 124 to 127, and three even ones to a multiple of 4, which leaves 124 = 4
    // * 31, but 31 is not a sum of three squares.
    EXPECT_NEAR(smax, 0.5f * std::sqrt(123.0f) / 5.641087f, 1e-5); // 11 1 1, the last allowed
    // |F|, not |F|^2, as cctbx gives it without dispersion (it1992 form factors).
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/visualiser/nacl_f_generated.txt");
    // Counts the reference lines, so that a missing or shortened data file cannot pass with few or
    // no comparisons.
    int n = 0;
    for (int h, k, l; in >> h >> k >> l; ++n) {
        float f = 0;
        in >> f;
        EXPECT_NEAR(fc.at({h, k, l}), f, 2e-4 * f) << h << k << l;
    }
    EXPECT_EQ(n, 58);
}

// One input file and the check to run after it has been read. The check gets the messages of the
// boxes and looks up everything else in the global state.
struct Keyword_Case {
    const char *what;
    std::string text;
    std::function<void(const std::vector<std::string> &errors)> check;
};

TEST_F(Kalvue_Input, KeywordsAndTheirFailures) {
    write("eld.txt", "camera_constant 1.0\nreciprocal_bases\n0.25 0.25 90 0 P\n");
    write("angles.txt", "10 20 30\n11 21 31\n");
    // Neither line has exactly four numbers, so this file yields no measured point. In points4.txt
    // the three-number line is passed over and the two others count, as h, k, l and intensity; the
    // indices may be fractions.
    write("points3.txt", "1 2 3\n1 2 3 4 5\n");
    write("points4.txt", "1 2 3\n0.5 0 0 100\n1 0 0 200\n");
    // References to the globals, not copies: the checks run after the loop below has cleared and
    // refilled the data, and must see the new values.
    const auto &d = kv::Vis_Data;
    const auto &det = lkrn_sxtal_geometry::Current_Detector;
    const auto no_error = [](const std::vector<std::string> &e) { EXPECT_TRUE(e.empty()); };
    // Builds a check for one box with exactly this message and the error flag set. The size is
    // asserted first because e[0] does not exist when no box came up.
    const auto only = [](const char *m) {
        return [m](const std::vector<std::string> &e) {
            ASSERT_EQ(e.size(), 1u);
            EXPECT_EQ(e[0], m);
            EXPECT_TRUE(kv::Vis_Data.data_error);
        };
    };
    const std::vector<Keyword_Case> cases = {
        {"defaults", std::string(Crystal) + Atoms,
         [&](const auto &e) {
             no_error(e);
             EXPECT_FLOAT_EQ(d.d_min, 1.0f);
             EXPECT_FLOAT_EQ(d.d_max, 50.0f);
             EXPECT_FLOAT_EQ(d.wavelength, 1.54056f);
             EXPECT_EQ(d.geometry, -1);
             // The index limits follow the resolution as 1/d_min, here 1/1.0; the dmin case below
             // gives 1/0.8 = 1.25.
             EXPECT_FLOAT_EQ(d.xyz_min[2], -1.0f);
             EXPECT_FLOAT_EQ(d.xyz_max[0], 1.0f);
             EXPECT_EQ(d.n_cells, 1);
             EXPECT_GT(d.reflections.NRef, 0);
         }},
        {"no atoms, no list", Crystal,
         [&](const auto &e) {
             no_error(e);
             EXPECT_EQ(d.reflections.NRef, 0);
         }},
        {"four cells",
         std::string(Crystal) + "CELL 4 5 6 90 90 90\nCELL 7 8 9 90 90 120\nCELL 1 1 1 90 90 90\n",
         [&](const auto &e) {
             no_error(e);
             // The cell of the crystal takes the first place and the next two CELL lines the
             // others. The fourth cell is dropped without a box.
             EXPECT_EQ(d.n_cells, 3);
             EXPECT_FLOAT_EQ(d.cells[1].cell[0], 4.0f);
             EXPECT_FLOAT_EQ(d.cells[2].ang[2], 120.0f);
         }},
        {"a title with the word first", std::string("TITLE a cell test\n") + Crystal,
         [&](const auto &e) {
             no_error(e);
             EXPECT_EQ(d.n_cells, 0);
         }},
        {"five cell numbers", "Cell 5 5 5 90 90\nSpgr P 1\n",
         only("The number of items for defining the Cell Parameters is wrong")},
        {"dmin", std::string(Crystal) + "DMIN 0.8\n",
         [&](const auto &e) {
             no_error(e);
             EXPECT_FLOAT_EQ(d.d_min, 0.8f);
             EXPECT_FLOAT_EQ(d.xyz_min[1], -1.25f);
             EXPECT_FLOAT_EQ(d.xyz_max[1], 1.25f);
         }},
        {"d_min before dmin", std::string(Crystal) + "DMIN 0.5\nD_MIN 0.8 2.0\n",
         [&](const auto &) { EXPECT_FLOAT_EQ(d.d_min, 0.8f); }},
        {"a resolution limit of zero", std::string(Crystal) + Atoms + "DMIN 0\n",
         only("The resolution limit d_min must be positive")},
        // 10^13 reflections to generate, past the memory (and an int).
        {"a resolution limit no list can hold", std::string(Crystal) + Atoms + "DMIN 0.0005\n",
         only("The resolution limit d_min asks for more reflections than this machine can hold")},
        {"wave with two numbers", std::string(Crystal) + "WAVE 0.71 0.72\n",
         only("Error reading the Wavelength")},
        {"lambda takes the first", std::string(Crystal) + "LAMBDA 0.71 0.72\n",
         [&](const auto &e) {
             no_error(e);
             EXPECT_FLOAT_EQ(d.wavelength, 0.71f);
         }},
        {"measured points without a four-number line",
         std::string(Crystal) + "REFFIL points3.txt\n",
         only("No valid reflections information could be read for points3.txt")},
        {"measured points", std::string(Crystal) + "REFFIL points4.txt\n",
         [&](const auto &e) {
             no_error(e);
             ASSERT_EQ(d.n_obs, 2);
             EXPECT_FLOAT_EQ(d.measured_points[0].hkl[0], 0.5f);
             EXPECT_FLOAT_EQ(d.measured_points[1].intensity, 200.0f);
         }},
        {"missing reflection file", std::string(Crystal) + "HKLFIL none.hkl\n",
         only("Reflection file not found. Please check it!")},
        {"psd block",
         std::string(Crystal) +
             "psd_data\n  name_inst D19Wide\n pixel_mm_hv 1.0 0.5\nnh_nv_pixels 512 512\n",
         [&](const auto &e) {
             // The keywords are found with or without leading blanks, and the instrument name
             // keeps its capitals. The distance and ipsd checked below are not given in the block.
             no_error(e);
             EXPECT_EQ(det.name_inst, "D19Wide");
             EXPECT_FLOAT_EQ(det.h_spacing, 1.0f);
             EXPECT_FLOAT_EQ(det.v_spacing, 0.5f);
             EXPECT_EQ(det.n_horizontal, 512);
             EXPECT_EQ(det.n_vertical, 512);
             EXPECT_FLOAT_EQ(det.distance, 764.0f);
             EXPECT_EQ(det.ipsd, 3);
         }},
        {"psd pixels with one number", std::string(Crystal) + "PSD_DATA\nnh_nv_pixels 512\n",
         [&](const auto &) {
             // Two numbers are required. With one, neither count is changed, so the 512 does not
             // end up in the horizontal count alone.
             EXPECT_EQ(det.n_horizontal, 640);
             EXPECT_EQ(det.n_vertical, 256);
             EXPECT_EQ(det.name_inst, kv::Default_Psd_Instrument);
         }},
        {"planes then angles", std::string(Crystal) + "ELDFIL eld.txt\nANGFIL angles.txt\n",
         [&](const auto &e) {
             no_error(e);
             // There is no DIFGEOM line: the plane file itself brings geometry 5. Without it the
             // angle file would be refused, as in the next case.
             EXPECT_EQ(d.geometry, 5);
             EXPECT_TRUE(d.ed_loaded);
             EXPECT_TRUE(d.angles_loaded);
             ASSERT_EQ(d.angle_sets.size(), 2u);
             // The second line of the file is 11 21 31, yet slot 0 holds 0, so the angles are not
             // stored from the first slot on. The bisecting case finds 11 in v[2] and 31 in v[4].
             EXPECT_FLOAT_EQ(d.angle_sets[1].v[0], 0.0f);
             // The angle file is named after the plane file, and its name is the one that remains
             // here.
             EXPECT_EQ(d.hkl_file, "angles.txt");
         }},
        {"angles without a geometry", std::string(Crystal) + "ANGFIL angles.txt\n",
         only("Diffractometer Geometry not known!")},
        {"angles of the bisecting geometry",
         std::string(Crystal) + "DIFGEOM 0\nANGFIL angles.txt\n",
         [&](const auto &e) {
             no_error(e);
             EXPECT_EQ(d.n_obs, 2);
             EXPECT_FLOAT_EQ(d.angle_sets[1].v[2], 11.0f);
             EXPECT_FLOAT_EQ(d.angle_sets[1].v[4], 31.0f);
         }},
        {"angles of the wrong count", std::string(Crystal) + "DIFGEOM 1\nANGFIL angles.txt\n",
         only("Error reading the angles for (4C+0D)")},
        {"geometry with two numbers", std::string(Crystal) + "DIFGEOM 1 2\n",
         only("Error reading the Diffractometer Geometry")},
        {"missing plane file", std::string(Crystal) + "ELDFIL none.txt\n",
         only("Electron diffraction file not found. Please check it!")},
    };
    for (const Keyword_Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // A file that fails leaves the earlier data in place, so without clearing them a case
        // could pass or fail on the values of the one before it.
        kv::Vis_Data = {};
        kv::Reset_Kalvue_State();
        write("case.lkf", c.text);
        read("case.lkf");
        c.check(errors);
    }
    // A blank name fails without a box.
    errors.clear();
    read("");
    EXPECT_TRUE(kv::Vis_Data.data_error);
    EXPECT_TRUE(errors.empty());
}

// Input files that cannot be read, opened over a file read before: the box names the file
// and the reason, and everything of the last file stays (with the detector block).
TEST_F(Kalvue_Input, AFileThatCannotBeReadKeepsTheLastOne) {
    copy_data("nacl.lkf");
    read("nacl.lkf");
    ASSERT_FALSE(kv::Vis_Data.data_error) << (errors.empty() ? "" : errors[0]);
    // A full copy, taken before the failures. The cases below are compared with it and not with
    // each other, so a change that creeps in during one of them also shows in those that follow.
    const kv::Visualiser_Data before = kv::Vis_Data;
    const int pixels = lkrn_sxtal_geometry::Current_Detector.n_horizontal;
    ASSERT_GT(before.reflections.NRef, 0);
    write("empty.lkf", "");
    write("blank.lkf", "\n\n");
    // The detector block is sound and stands before the faulty cell, so its 5 pixels may already
    // have been read when the file is refused. The detector lives outside Vis_Data and has to be
    // kept as well.
    write("psd.lkf", "psd_data\nnh_nv_pixels 5 5\nCell 5 5 5 90 90\n");
    struct Case {
        std::string file, message;
    };
    // The four files fail at different stages: no file, a file of no length, a file with lines but
    // no cell, and a cell line with five numbers instead of six.
    const Case cases[] = {
        {"none.lkf", "Input file none.lkf not found. Please check it!"},
        {"empty.lkf",
         "The crystal of empty.lkf could not be read: The file empty.lkf contains nothing"},
        {"blank.lkf", "The crystal of blank.lkf could not be read: Bad Cell Parameters..."},
        {"psd.lkf", "The number of items for defining the Cell Parameters is wrong"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        errors.clear();
        read(c.file);
        kv::Vis_Data.input_file = before.input_file;
        EXPECT_TRUE(kv::Vis_Data.data_error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.message);
        const auto &d = kv::Vis_Data;
        EXPECT_EQ(d.cells[0].cell, before.cells[0].cell);
        EXPECT_EQ(d.space_group.HM_Symbol, before.space_group.HM_Symbol);
        EXPECT_EQ(d.atoms.Natoms, before.atoms.Natoms);
        EXPECT_EQ(d.reflections.NRef, before.reflections.NRef);
        EXPECT_EQ(d.title, before.title);
        EXPECT_EQ(d.n_cells, before.n_cells);
        EXPECT_EQ(lkrn_sxtal_geometry::Current_Detector.n_horizontal, pixels);
    }
}

// Neutron moduli of the rock-salt lattice by hand, F = 4 (b1 exp(-B1 s^2) + (-1)^h b2 exp(-B2
// s^2)), with the bound coherent lengths of Sears' table (cctbx, periodictable; 1e-12 cm): the
// negative length of Ti, deuterium, the near-zero vanadium. A species whose length cannot be
// found (an isotope written "7Li", Po without a tabulated length, an unknown X-ray symbol) left
// every modulus 0, and the reading went on as if it had worked: such a file is now refused,
// naming the species, and the last file's data stay.
TEST_F(Kalvue_Input, NeutronModuliFollowTheLengthsAndAMissingOneIsRefused) {
    struct Case {
        const char *second, *radiation;
        double b1, b2;       // 0 and 0: refused with the message
        const char *message; // the box, after "The structure factors of j.lkf ..."
    };
    const Case cases[] = {
        {"Na", "neutrons", 0.9577, 0.363, ""},
        {"Ti", "neutrons", 0.9577, -0.3438, ""},
        {"D", "neutrons", 0.9577, 0.6671, ""},
        {"V", "neutron", 0.9577, -0.03824, ""},
        {"7Li", "neutrons", 0, 0,
         "The structure factors of j.lkf could not be calculated: The Fermi Length of Species "
         "7L   was not found"},
        {"Po", "neutrons", 0, 0,
         "The structure factors of j.lkf could not be calculated: The Fermi Length of Species "
         "PO   was not found"},
        {"Xx", "x-rays", 0, 0,
         "The structure factors of j.lkf could not be calculated: The Species xx   was not found"},
    };
    copy_data("nacl.lkf");
    // Needed by the second round, where the input file names it after HKLFIL.
    copy_data("nacl_fcf.hkl");
    read("nacl.lkf");
    ASSERT_FALSE(kv::Vis_Data.data_error);
    const double a = 5.641087, B1 = 1.4157, B2 = 1.681;
    // Each case on the generated list, then on the reflections of a file (squared moduli).
    for (const bool listed : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.second) + (listed ? ", reflection file" : ""));
            errors.clear();
            // Taken anew for each case, since nothing is reset here: a refused file must leave
            // what the last good one brought.
            const kv::Visualiser_Data before = kv::Vis_Data;
            write("j.lkf", std::string(Crystal) + "Atom Cl1 Cl 0 0 0 1.4157\nAtom M1 " + c.second +
                               " 0.5 0 0 1.681\nRADIATION " + c.radiation + "\n" +
                               (listed ? "HKLFIL nacl_fcf.hkl\n" : ""));
            read("j.lkf");
            const auto &d = kv::Vis_Data;
            if (*c.message) {
                EXPECT_TRUE(d.data_error);
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0], c.message);
                EXPECT_EQ(d.reflections.NRef, before.reflections.NRef);
                // Atom 1 is M1, the one atom that changes from case to case, so its symbol would
                // betray a refused file. After 7Li, Po and Xx it must still be that of the
                // vanadium case.
                EXPECT_EQ(d.atoms.Atom[1].Chem_Symbol, before.atoms.Atom[1].Chem_Symbol);
                continue;
            }
            ASSERT_FALSE(d.data_error) << (errors.empty() ? "" : errors[0]);
            // Without this an almost empty list would pass the loop below with hardly a
            // comparison.
            ASSERT_GT(d.reflections.NRef, 50);
            for (int i = 0; i < d.reflections.NRef; ++i) {
                const auto &r = d.reflections.Ref[static_cast<std::size_t>(i)];
                // The square of sin(theta)/lambda, (h^2 + k^2 + l^2)/(4 a^2); for 2 0 0 it is 4 /
                // 127.287 = 0.03142.
                const double s2 =
                    (r.H[0] * r.H[0] + r.H[1] * r.H[1] + r.H[2] * r.H[2]) / (4 * a * a);
                // The parity is tested against 0 because the remainder of a negative odd index is
                // -1, not 1. The absolute value is needed since the sum can turn negative, as it
                // does for even h when a negative length outweighs the other.
                double f = 4 * std::abs(c.b1 * std::exp(-B1 * s2) +
                                        (r.H[0] % 2 == 0 ? 1 : -1) * c.b2 * std::exp(-B2 * s2));
                if (listed)
                    f *= f;
                // The tolerance is relative, with a small fixed part so that it does not shrink to
                // nothing for a very weak reflection.
                EXPECT_NEAR(r.Fc, f, 4e-4 * f + 1e-5) << r.H[0] << r.H[1] << r.H[2];
            }
        }
}

TEST_F(Kalvue_Input, PlaneFileIsListedOnTheConsole) {
    write("eld.txt", "camera_constant 2.0\nreciprocal_bases\n0.1 0.2 60.0 15.0 P\n");
    write("case.lkf", std::string(Crystal) + "ELDFIL eld.txt\n");
    read("case.lkf");
    ASSERT_FALSE(kv::Vis_Data.data_error);
    const auto lines = console();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[5],
              " => List of processed Electron Diffraction reciprocal experimental planes");
    EXPECT_EQ(lines[6], "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
    // The table shows the moduli after scaling: 0.1 and 0.2 times the camera constant 2.0.
    EXPECT_EQ(lines[7], "       0.2000       0.4000      60.0000      15.0000          P");
}

} // namespace
