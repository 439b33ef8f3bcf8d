// The wavelength change of the PbSO4 pattern against numpy, and its .NWL file.
#include "plotter-older/operations/wavelength_change.h"

#include <cstdio>
#include <numbers>

#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace op = curvista_operations;
namespace cp = curvista_params;
namespace fs = std::filesystem;
using Wavelength = lkrn_test_support::Operations;

// The binary stream leaves line ends untranslated, so a carriage return written to the file would
// stay in the string and fail the exact comparisons. A file that can't be opened gives an empty
// vector.
std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST_F(Wavelength, Pbso4ToMolybdenumEqualsNumpyAndWritesTheNwlFile) {
    const int k = add_pbso4();
    cp::new_wavelength_mode = true;
    answer({"0.70926"});
    op::change_wave_length();
    ASSERT_TRUE(cp::dialog_ok);
    ASSERT_EQ(cp::NPAT, 2);
    ASSERT_EQ(cp::nombre_de_points(2), 6000);
    EXPECT_EQ(stub.dialogs[0].texts[0], " Enter new wavelength (): ");
    EXPECT_EQ(cp::data_file(2).name, "new_wave_length");
    EXPECT_EQ(cp::data_file(2).format_number, 1);
    // The references are keyed by zero-based point index, while `cp::X` counts from 1, hence `i +
    // 1`. The size check keeps a short reference set from passing the loop unnoticed.
    const auto r = refs("nwl");
    ASSERT_GT(r.size(), 60u);
    for (const auto &[i, v] : r)
        ASSERT_NEAR(cp::X(i + 1, 2), v[0], 1e-4) << i;
    EXPECT_EQ(cp::Y(6000, 2), cp::Y(6000, k));

    const fs::path nwl = root / "PBSO4_XRA.NWL";
    ASSERT_TRUE(fs::exists(nwl));
    const auto lines = lines_of(nwl);
    // Three header lines, then one line for each of the 6000 points.
    ASSERT_EQ(lines.size(), 6003u);
    EXPECT_EQ(lines[0], "! Powder Diffraction Pattern calculated from : " +
                            (root / "PBSO4_XRA.xye").string());
    // The unit is the single Latin-1 byte C5; a two-byte UTF-8 letter would fail here.
    EXPECT_EQ(lines[1], "! Old wavelength:    1.54060 \xC5");
    EXPECT_EQ(lines[2], "! New wavelength:    0.70926 \xC5");
    char expected[64];
    std::snprintf(expected, sizeof expected, "%15.5f%15.5f", cp::X(1, 2), cp::Y(1, 2));
    EXPECT_EQ(lines[3], expected);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, nwl.string() + " has been created");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message:");
}

// Since sin(theta) doubles with the wavelength, a point has an image only while 2 sin(theta) < 1,
// that is below 2theta = 60. The first point, at 10 degrees, moves to 2 asin(2 sin 5), about
// 20.08.
TEST_F(Wavelength, DoublingTheWavelengthDropsTheHighAngles) {
    add_pbso4();
    answer({"3.0812"});
    op::change_wave_length();
    ASSERT_TRUE(cp::dialog_ok);
    int below_60 = 0;
    for (float x : pbso4().x)
        below_60 += x < 60.0f ? 1 : 0;
    EXPECT_EQ(cp::nombre_de_points(2), below_60);
    EXPECT_NEAR(cp::X(1, 2),
                360 / std::numbers::pi * std::asin(2 * std::sin(std::numbers::pi / 36)), 1e-4);
}

TEST_F(Wavelength, FileNamesAndRefusals) {
    // The name is cut at its last dot, so `a.b.dat` keeps `a.b`; without a dot the suffix is
    // simply appended.
    EXPECT_EQ(op::nwl_file_name("/data/a.b.dat"), "/data/a.b.NWL");
    EXPECT_EQ(op::nwl_file_name("/data/sample.dat"), "/data/sample.NWL");
    EXPECT_EQ(op::nwl_file_name("/da.ta/sample"), "/da.NWL");
    EXPECT_EQ(op::nwl_file_name("/data/sample"), "/data/sample.NWL");

    add({10, 20}, {1, 2}, {}, "nodot");
    answer({"1.2"});
    op::change_wave_length();
    EXPECT_TRUE(fs::exists(root / "nodot.NWL"));
    EXPECT_EQ(cp::NPAT, 2);

    cancel();
    op::change_wave_length();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(cp::NPAT, 2) << "a cancelled second dialog";

    // A current pattern without wavelength asks it first; refused, nothing changes.
    cp::longueur_d_onde(1) = 0.0f;
    // One answer is enough: the refusal of 0.05 ends the call before the new wavelength is asked,
    // so the last dialog is still the question about the old one.
    answer({"0.05"});
    op::change_wave_length();
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(stub.dialogs.back().texts[0], " Enter wavelength (nodot): ");
}

} // namespace
