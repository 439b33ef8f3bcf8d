// The unit-cell volume and its box, against hand values, python3-gemmi's volumes (committed
// fixture) and the library's own cell metrics; and the McMaille input file's layout.
#include "plotter-older/core/unit_cell.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "plotter-older/core/mcmaille.h"
#include "tests/support/test_paths.h"

namespace {

namespace core = curvista_core;

TEST(UnitCellVolume, HandValuesAndNoCell) {
    EXPECT_NEAR(*core::cell_volume({10, 10, 10, 90, 90, 90}), 1000.0f, 1e-3f);
    // Hexagonal: a^2 c sin(120).
    EXPECT_NEAR(*core::cell_volume({3, 3, 5, 90, 90, 120}), 9 * 5 * std::sqrt(3.0f) / 2, 1e-3f);
    // Angles whose Gram determinant is negative or zero describe no lattice.
    for (const core::Cell c : {core::Cell{5, 5, 5, 120, 120, 120}, core::Cell{5, 5, 5, 10, 10, 170},
                               core::Cell{5, 5, 5, 150, 150, 150}})
        EXPECT_FALSE(core::cell_volume(c)) << c.alpha << " " << c.gamma;
}

TEST(UnitCellVolume, AgreesWithGemmiAndTheLibrary) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/cell_volumes_gemmi.txt");
    ASSERT_TRUE(in) << "cell_volumes_gemmi.txt";
    int rows = 0;
    // A row holds the three lengths, the three angles and the expected volume; empty lines and
    // those starting with # are skipped.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        core::Cell c;
        double v = 0;
        s >> c.a >> c.b >> c.c >> c.alpha >> c.beta >> c.gamma >> v;
        const auto ours = core::cell_volume(c);
        ASSERT_TRUE(ours) << line;
        EXPECT_NEAR(*ours, v, 1e-3) << line;
        lkrn_crystal_metrics::Cell_Type cell;
        // The library computes the same cell on its own, as a second reference besides the
        // fixture. Its tolerance grows with the volume.
        lkrn_crystal_metrics::set_crystal_cell({c.a, c.b, c.c}, {c.alpha, c.beta, c.gamma}, cell);
        EXPECT_NEAR(*ours, cell.CellVol, 1e-3 * v) << line;
        ++rows;
    }
    // Without this count an empty or shortened fixture would pass unnoticed.
    EXPECT_EQ(rows, 4);
}

TEST(UnitCellVolume, TheBoxLayoutByteForByte) {
    const std::string b15(15, ' ');
    const std::string expected =
        std::string(25, ' ') + "--------- Unit cell volume calculation ---------------\n" + "\n" +
        b15 + "     a (A) =     10.00000" + b15 + "alpha (deg) =       90.000\n" + b15 +
        "     b (A) =     10.00000" + b15 + "beta  (deg) =       90.000\n" + b15 +
        "     c (A) =     10.00000" + b15 + "gamma (deg) =       90.000\n" + "\n" +
        std::string(30, ' ') + "           >>>> VOLUME (A3) =        1000.000";
    // The columns are lined up with blanks alone, so one blank more or less breaks the box. The
    // last line has no line end.
    EXPECT_EQ(core::volume_box_text({10, 10, 10, 90, 90, 90}, 1000.0f), expected);
    // F12.5 and F15.3 give asterisks rather than a wrong number.
    const std::string big = core::volume_box_text({1.0e7f, 1, 1, 90, 90, 90}, 1.0e13f);
    // 10000000.00000 needs 14 characters in a field of 12, and 1.0e13 with three decimals needs 18
    // in a field of 15.
    EXPECT_NE(big.find("     a (A) = ************"), std::string::npos);
    EXPECT_NE(big.find("= ***************"), std::string::npos);
}

// The line ends are dropped, so the comparisons cover the text of the lines. A file that cannot be
// opened gives an empty list.
std::vector<std::string> lines_of(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(McmailleFile, NamesAndLayout) {
    // The name is cut at its first dot, not the last, and outer blanks are dropped. Long names are
    // shortened so that the suffix still fits within 256 characters.
    EXPECT_EQ(core::mcmaille_file_name("scan.old.dat"), "scan_mcmy.dat");
    EXPECT_EQ(core::mcmaille_file_name("  nodot  "), "nodot_mcmy.dat");
    EXPECT_EQ(core::mcmaille_file_name(std::string(300, 'x')).size(), 256u);

    const std::string path = ::testing::TempDir() + "/mcmaille_layout_test_mcmy.dat";
    const float points[] = {20.1f, 25.3f, 31.9f};
    core::Mcmaille_Input in;
    // A blank title is replaced by a stock first line.
    in.title = "   ";
    in.wavelength = 1.5406f;
    in.positions = points;
    ASSERT_TRUE(core::write_mcmaille_file(path, in));
    // Without a peak list the intensities are not asked for and 100.0 is written for each
    // position.
    EXPECT_EQ(
        lines_of(path),
        (std::vector<std::string>{
            " McMaille input parameters: ",
            "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)", "  1.540600   0.000  3",
            "! List of 2theta positions, intensity (min.=20)", "       20.10000   100.0",
            "       25.30000   100.0", "       31.90000   100.0"}));

    const float positions[] = {12.5f, 1234567.0f};
    const float intensities[] = {1000.0f, 7.25f};
    in.title = "PbSO4 ";
    in.wavelength = 12345.0f; // beyond F10.6
    in.zero_shift = -0.025f;
    // With this set, the given intensities are written beside the positions, with five decimals
    // instead of one.
    in.peak_list = true;
    in.positions = positions;
    in.intensities = intensities;
    ASSERT_TRUE(core::write_mcmaille_file(path, in));
    const auto l = lines_of(path);
    // The earlier file had seven lines. Six now show that writing to the same path replaces the
    // old content and does not append to it.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "PbSO4");
    // 12345.000000 takes 12 characters where 10 are allowed, so the field is starred and the
    // fields after it keep their columns.
    EXPECT_EQ(l[2], "**********  -0.025  3");
    EXPECT_EQ(l[4], "      12.50000    1000.00000");
    // 1234567.00000 needs 13 characters in a field of 12. The row is still written, and the call
    // still returns true.
    EXPECT_EQ(l[5], "  ************       7.25000");
    std::filesystem::remove(path);
    // A folder that does not exist is reported by the result, not by an exception.
    EXPECT_FALSE(core::write_mcmaille_file("/nonexistent-folder/x_mcmy.dat", in));
}

} // namespace
