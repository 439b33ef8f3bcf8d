/*
 * Checks the X-ray form factor table, a global vector of four Gaussians and a constant per atom or
 * ion, along with its lookup by type. The fixture empties the table around each case, which then
 * fills it through Set_Xray_Form or through the lookup. Coefficients are compared with literal
 * rows and with an independent data file, and then through sums that have a physical meaning. Rows
 * count from 1, and the lookup returns 0 for an unknown type, so its result may be used as row - 1
 * only for keys known to exist.
 */
#include "library/scattering_tables/scattering_tables.h"

#include "tests/library/scattering_tables/scattering_test_util.h"
#include "tests/support/number_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace lkrn_scattering_tables;
using scattering_test::text;

class XrayForm : public ::testing::Test {
    scattering_test::Fresh_Tables fresh_;
};

// Adds to the constant first, in float, so its last digits can differ from those of f_at_zero,
// which adds the constant last.
float f0(const Xray_Form_Factor_Type &r, float s) {
    float f = r.c;
    for (int i = 0; i < 4; ++i)
        f += r.a[i] * std::exp(-r.b[i] * s * s);
    return f;
}

float f_at_zero(const Xray_Form_Factor_Type &r) {
    return r.a[0] + r.a[1] + r.a[2] + r.a[3] + r.c; // summed as the engine does, in float
}

TEST_F(XrayForm, FillsOnceAndRemovesTwice) {
    Remove_Xray_Form();
    Remove_Xray_Form();
    EXPECT_TRUE(Xray_Form.empty());
    Set_Xray_Form();
    ASSERT_EQ(Xray_Form.size(), 214u);
    const auto *storage = Xray_Form.data();
    // Index 53 is row 54, fe+3. The second fill must bring back 0.9707 without moving the storage.
    Xray_Form[53].c = 99.0f;
    Set_Xray_Form();
    EXPECT_EQ(Xray_Form.data(), storage);
    EXPECT_EQ(Xray_Form[53].c, 0.9707f);
    Remove_Xray_Form();
    EXPECT_TRUE(Xray_Form.empty());
}

struct Printed_Xray {
    int row;
    const char *key;
    int Z;
    std::array<float, 4> a, b;
    float c;
};

// Keys are lower case and padded to four characters. The coefficients must match exactly, so they
// are written as float literals. An ion fitted with fewer Gaussians has zeros in the unused
// places, as mo+6 has in the fourth. Rows 212 to 214 come after the run ordered by atomic number.
const Printed_Xray printed_xray[] = {
    {1,
     "h   ",
     1,
     {0.493002f, 0.322912f, 0.140191f, 0.04081f},
     {10.5109f, 26.1257f, 3.14236f, 57.799698f},
     0.003038f},
    {2,
     "h-1 ",
     1,
     {0.897661f, 0.565616f, 0.415815f, 0.116973f},
     {53.1368f, 15.187f, 186.57599f, 3.56709f},
     0.002389f},
    {9,
     "c   ",
     6,
     {2.31f, 1.02f, 1.5886f, 0.865f},
     {20.843899f, 10.2075f, 0.5687f, 51.6512f},
     0.2156f},
    {10,
     "cv  ",
     6,
     {2.26069f, 1.56165f, 1.05075f, 0.839259f},
     {22.6907f, 0.656665f, 9.75618f, 55.5949f},
     0.286977f},
    {23,
     "si  ",
     14,
     {6.2915f, 3.0353f, 1.9891f, 1.541f},
     {2.4386f, 32.3337f, 0.6785f, 81.693695f},
     1.1407f},
    {24,
     "siv ",
     14,
     {5.66269f, 3.07164f, 2.62446f, 1.3932f},
     {2.6652f, 38.6634f, 0.916946f, 93.5458f},
     1.24707f},
    {52,
     "fe  ",
     26,
     {11.7695f, 7.3573f, 3.5222f, 2.3045f},
     {4.7611f, 0.3072f, 15.3535f, 76.8805f},
     1.0369f},
    {54,
     "fe+3",
     26,
     {11.1764f, 7.3863f, 3.3948f, 0.0724f},
     {4.6147f, 0.3005f, 11.6729f, 38.5566f},
     0.9707f},
    {89,
     "mo+6",
     42,
     {17.8871f, 11.175f, 6.57891f, 0},
     {1.03649f, 8.48061f, 0.058881f, 0},
     0.344941f},
    {199,
     "u+6 ",
     92,
     {34.8509f, 22.7584f, 14.0099f, 1.21457f},
     {0.507079f, 2.8903f, 13.1767f, 25.2017f},
     13.1665f},
    {211,
     "cf  ",
     98,
     {36.9185f, 25.1995f, 18.3317f, 4.24391f},
     {0.437533f, 3.00775f, 12.4044f, 83.7881f},
     13.2674f},
    {212, "o-2 ", 8, {4.758f, 3.637f, 0, 0}, {7.831f, 30.05f, 0, 0}, 1.594f},
    {213, "ze  ", 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {214,
     "d   ",
     1,
     {0.493002f, 0.322912f, 0.140191f, 0.04081f},
     {10.5109f, 26.1257f, 3.14236f, 57.799698f},
     0.003038f},
};

TEST_F(XrayForm, PrintedRowsHoldBitForBit) {
    Set_Xray_Form();
    for (const auto &p : printed_xray) {
        SCOPED_TRACE(p.row);
        const auto &r = Xray_Form[p.row - 1];
        EXPECT_EQ(text(r.Key), p.key);
        EXPECT_EQ(r.Z, p.Z);
        EXPECT_EQ(r.a, p.a);
        EXPECT_EQ(r.b, p.b);
        EXPECT_EQ(r.c, p.c);
    }
    // These ions also have an unused fourth Gaussian: amplitude and exponent must both be zero.
    for (auto key : {"pd+2", "ag+2", "cd+2", "in+3", "sb+5"}) {
        const auto &r = Xray_Form[find_xray_form_row(key) - 1];
        EXPECT_EQ(r.a[3], 0.0f) << key;
        EXPECT_EQ(r.b[3], 0.0f) << key;
    }
}

// Independent values: gemmi's copy of the same published coefficients.
TEST_F(XrayForm, NeutralAtomsAgreeWithGemmi) {
    Set_Xray_Form();
    // Columns of the file: row number, atomic number, four amplitudes, four exponents, constant.
    const auto rows = test_support::read_number_table("scattering_tables/it92_neutral.txt");
    ASSERT_EQ(rows.size(), 98u);
    for (const auto &g : rows) {
        const auto &r = Xray_Form[static_cast<int>(g[0]) - 1];
        SCOPED_TRACE(text(r.Key));
        EXPECT_EQ(r.Z, static_cast<int>(g[1]));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r.a[i], g[2 + i], 1e-5);
            // Exponents reach well above 1, so the tolerance grows with them: 76.8805 allows about
            // 7.7e-4, while values below 1 keep the plain 1e-5.
            EXPECT_NEAR(r.b[i], g[6 + i], 1e-5 * std::max(1.0, std::fabs(g[6 + i])));
        }
        EXPECT_NEAR(r.c, g[10], 1e-5);
    }
}

// f(0) counts the electrons: a shifted row or a swapped column would miss by far more.
TEST_F(XrayForm, ScatteringAtZeroAngleCountsTheElectrons) {
    Set_Xray_Form();
    // Stops at 211 because the last three rows break both rules: o-2 has Z = 8 after Z = 98, and
    // ze has Z = 1 but scatters nothing.
    for (int n = 1; n <= 211; ++n) {
        const auto &r = Xray_Form[n - 1];
        const std::string key = text(r.Key);
        int charge = 0;
        // The charge is the sign and the one digit after it. For fe+3 this gives 26 - 3 = 23
        // electrons against a sum of 23.0006; for h-1 it gives 1 + 1 = 2 against 1.998454. Keys
        // without a sign, such as siv, count as neutral.
        const auto sign = key.find_first_of("+-");
        if (sign != std::string::npos)
            charge = (key[sign] == '-' ? -1 : 1) * (key[sign + 1] - '0');
        EXPECT_NEAR(f_at_zero(r), static_cast<float>(r.Z - charge), 0.06f) << n << " " << key;
        // Equal neighbours are allowed, since an element and its ions share one atomic number.
        if (n > 1) {
            EXPECT_GE(r.Z, Xray_Form[n - 2].Z) << n;
        }
    }
    // Six decimals, as the 32-bit sum prints.
    EXPECT_NEAR(f_at_zero(Xray_Form[find_xray_form_row("o-2") - 1]), 9.989, 5e-7);
    // 0.493002 + 0.322912 + 0.140191 + 0.04081 + 0.003038 = 0.999953.
    EXPECT_NEAR(f_at_zero(Xray_Form[find_xray_form_row("h") - 1]), 0.999953, 5e-7);
}

TEST_F(XrayForm, FindsByTypeInAnyCase) {
    struct Case {
        const char *typ;
        int row;
    };
    // Case and trailing blanks do not matter, and characters after the fourth are ignored, so
    // Fe+3x finds fe+3. A leading blank or the charge written as 3+ does not match. The table
    // starts empty, so the lookup also has to fill it.
    const Case cases[] = {
        {"Fe+3", 54}, {"FE+3", 54}, {"Fe3+", 0},   {"Si", 23}, {"SIV", 24},
        {"si  ", 23}, {" fe", 0},   {"h", 1},      {"d", 214}, {"ze", 213},
        {"o-2", 212}, {"Cf", 211},  {"Fe+3x", 54}, {"xx", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(find_xray_form_row(c.typ), c.row) << c.typ;
}

// ze is a scatterer with zero amplitude that still carries Z = 1, and d repeats the hydrogen row
// because both have one electron.
TEST_F(XrayForm, ExtraRows) {
    Set_Xray_Form();
    const auto &ze = Xray_Form[find_xray_form_row("ze") - 1];
    for (float s : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(f0(ze, s), 0.0f);
    EXPECT_EQ(ze.Z, 1);
    // This reference is held across the next lookup, so a lookup must not move the storage of a
    // filled table.
    const auto &d = Xray_Form[find_xray_form_row("d") - 1];
    const auto &h = Xray_Form[find_xray_form_row("h") - 1];
    EXPECT_EQ(d.Z, h.Z);
    EXPECT_EQ(d.a, h.a);
    EXPECT_EQ(d.b, h.b);
    EXPECT_EQ(d.c, h.c);
}

} // namespace
