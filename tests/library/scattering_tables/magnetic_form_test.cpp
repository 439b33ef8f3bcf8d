/*
 * Checks the four magnetic form factor tables, which are global vectors: their sizes, keys and
 * coefficients, the row lookup, and the values the coefficients give. The fixture empties the
 * tables around each case, since the vectors outlive a single test. A case then fills them with
 * Set_Magnetic_Form or leaves that to the lookup, and evaluates rows through radial. Rows count
 * from 1 while the vectors are indexed from 0, so 1 is subtracted at each access, and a looked-up
 * row of 0 means that the table has no such key.
 */
#include "library/scattering_tables/scattering_tables.h"

#include "tests/library/scattering_tables/scattering_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace lkrn_scattering_tables;
using scattering_test::text;

// Holding the guard as a member ties the clearing to the fixture's construction and destruction,
// so it also happens when an ASSERT ends a case early.
class MagneticForm : public ::testing::Test {
    scattering_test::Fresh_Tables fresh_;
};

using Coefficients = std::array<float, 7>;

// Coefficients alternate amplitude and exponent, with the constant last. At s = 0 the exponentials
// are 1 and the result is c[0] + c[2] + c[4] + c[6]. The sum is taken in double, so the float
// coefficients add no further single-precision rounding.
double radial(const Coefficients &c, double s) {
    const double s2 = s * s;
    return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) +
           c[6];
}

TEST_F(MagneticForm, FillsOnceAndRemovesTwice) {
    Remove_Magnetic_Form();
    Remove_Magnetic_Form();
    EXPECT_TRUE(Magnetic_j0.empty() && Magnetic_j2.empty() && Magnetic_j4.empty() &&
                Magnetic_j6.empty());
    Set_Magnetic_Form();
    ASSERT_EQ(Magnetic_j0.size(), 119u);
    ASSERT_EQ(Magnetic_j2.size(), 97u);
    ASSERT_EQ(Magnetic_j4.size(), 97u);
    ASSERT_EQ(Magnetic_j6.size(), 39u);
    // The addresses are taken before the second fill, to show that filling a full table rewrites
    // it in place and does not allocate again.
    const auto *j0 = Magnetic_j0.data(), *j6 = Magnetic_j6.data();
    // Index 8 is row 9, the GD3 row of the j6 table. The spoiled value must be gone after the next
    // call, so a repeated Set restores the contents and does not return early on a full table.
    Magnetic_j6[8].Coeff[0] = 5.0f;
    Set_Magnetic_Form();
    EXPECT_EQ(Magnetic_j0.data(), j0);
    EXPECT_EQ(Magnetic_j6.data(), j6);
    EXPECT_EQ(Magnetic_j6[8].Coeff[0], -0.0662f);
    Remove_Magnetic_Form();
    EXPECT_TRUE(Magnetic_j0.empty() && Magnetic_j6.empty());
}

// The j0 keys carry a leading letter that the other tables drop, with a blank added to keep four
// characters: MFE3 becomes "FE3 ". Rows 1 to 97 correspond one to one in j0, j2 and j4.
TEST_F(MagneticForm, KeysOfTheFourTablesCorrespond) {
    Set_Magnetic_Form();
    const char *j0_keys[] = {"MSC0", "MV0 ", "MMN5", "MFE3", "MY0 ", "MCE2", "MU3 ", "MAM7",
                             "MPR3", "MO1 ", "MXX1", "MXX2", "JCE2", "JHO2", "JO1 "};
    // Runs parallel to j0_keys: entry i of one belongs to entry i of the other.
    const int j0_rows[] = {1, 8, 23, 27, 44, 59, 80, 96, 97, 98, 99, 100, 101, 111, 119};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(text(Magnetic_j0[j0_rows[i] - 1].Key), j0_keys[i]);
    // Index 111 is row 112, which repeats the key of row 111. A lookup of JHO2 has to settle on
    // one of the two.
    EXPECT_EQ(text(Magnetic_j0[111].Key), "JHO2");
    for (int i = 1; i <= 97; ++i) {
        const std::string k = text(Magnetic_j0[i - 1].Key).substr(1) + " ";
        EXPECT_EQ(text(Magnetic_j2[i - 1].Key), k) << i;
        EXPECT_EQ(text(Magnetic_j4[i - 1].Key), k) << i;
        // The j6 table starts at the element of row 59, so its row is i - 58: row 59 maps to index
        // 0, and row 97 to index 38, the last of its 39 entries.
        if (i >= 59) {
            EXPECT_EQ(text(Magnetic_j6[i - 59].Key), k) << i;
        }
    }
}

// Points at the vector itself, not at its storage, so an entry stays valid when the table is
// filled or cleared.
struct Printed_Magnetic {
    const std::vector<Magnetic_Form_Factor_Type> *table;
    int row;
    const char *key;
    Coefficients c;
};

TEST_F(MagneticForm, PrintedRowsHoldExactly) {
    Set_Magnetic_Form();
    const auto *j0 = &Magnetic_j0, *j2 = &Magnetic_j2, *j4 = &Magnetic_j4, *j6 = &Magnetic_j6;
    // Both sides are float literals of the same decimals, so the comparison can be exact. The
    // empty braces for MXX1 and MXX2 give seven zeros. NI3 and NI4 share one set of j2
    // coefficients, and both JHO2 rows share one set in j0, so these repeats are expected.
    const Printed_Magnetic rows[] = {
        {j0, 1, "MSC0", {0.2512f, 90.0296f, 0.329f, 39.4021f, 0.4235f, 14.3222f, -0.0043f}},
        {j0, 27, "MFE3", {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}},
        {j2, 27, "FE3 ", {1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}},
        {j4, 27, "FE3 ", {-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}},
        {j0, 67, "MGD3", {0.0186f, 25.3867f, 0.2895f, 11.1421f, 0.7135f, 3.752f, -0.0217f}},
        {j2, 67, "GD3 ", {0.3347f, 18.476f, 1.2465f, 6.877f, 0.9537f, 2.318f, 0.0217f}},
        {j4, 67, "GD3 ", {-0.3621f, 10.353f, 0.1016f, 5.31f, 0.2649f, 1.219f, 0.0147f}},
        {j6, 9, "GD3 ", {-0.0662f, 6.031f, -0.085f, 2.154f, 0.1323f, 0.891f, 0.0048f}},
        {j2, 37, "NI3 ", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}},
        {j2, 38, "NI4 ", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}},
        {j0, 23, "MMN5", {0.7405f, 5.07409f, 0.29237f, 11.66547f, -1.78834f, 0.00593f, 1.75568f}},
        {j2, 23, "MN5 ", {-0.11904f, 6.59893f, -0.23941f, 10.73086f, 0.35048f, 1.49116f, 0.00776f}},
        {j4, 23, "MN5 ", {0.19236f, 0.32487f, 1.67062f, 6.65663f, -1.82036f, 6.19424f, -0.04334f}},
        {j0, 97, "MPR3", {0.0504f, 24.9989f, 0.2572f, 12.0377f, 0.7142f, 5.0039f, -0.0219f}},
        {j2, 97, "PR3 ", {0.8734f, 18.9876f, 1.5594f, 6.0872f, 0.8142f, 2.415f, 0.0111f}},
        {j4, 97, "PR3 ", {-0.397f, 10.9919f, 0.0818f, 5.9897f, 0.3656f, 1.5021f, 0.011f}},
        {j6, 39, "PR3 ", {-0.0224f, 7.9931f, -0.1202f, 3.9406f, 0.1299f, 0.8938f, 0.0051f}},
        {j0,
         98,
         "MO1 ",
         {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
        {j0, 99, "MXX1", {}},
        {j0, 100, "MXX2", {}},
        {j0,
         101,
         "JCE2",
         {0.031972f, 8.926222f, 0.265792f, 7.67851f, 0.682151f, 2.329783f, 0.020578f}},
        {j0,
         102,
         "JCE3",
         {0.051183f, 6.115375f, 0.277738f, 7.952485f, 0.654079f, 2.287f, 0.016355f}},
        {j0,
         103,
         "JPR3",
         {0.023288f, 0.582954f, 0.349391f, 5.601756f, 0.615363f, 1.932779f, 0.011454f}},
        {j0,
         104,
         "JND2",
         {0.089354f, 2.282004f, 0.206157f, 1.708607f, 0.669916f, 2.297662f, 0.04839f}},
        {j0,
         105,
         "JND3",
         {0.073287f, 4.412361f, 0.371485f, 4.019648f, 0.539459f, 1.557985f, 0.017335f}},
        {j0,
         106,
         "JGD3",
         {0.060537f, 10.775218f, 0.271475f, 13.097898f, 0.665241f, 3.162837f, 0.001566f}},
        {j0,
         107,
         "JTB2",
         {0.049801f, 18.734161f, 0.277437f, 10.084129f, 0.661194f, 2.745624f, 0.010774f}},
        {j0,
         108,
         "JTB3",
         {0.049792f, 15.112189f, 0.270644f, 9.158312f, 0.679388f, 2.88026f, -0.000131f}},
        {j0,
         109,
         "JDY2",
         {0.175586f, 5.938148f, 0.228867f, 11.464046f, 0.583298f, 2.167554f, 0.011186f}},
        {j0,
         110,
         "JDY3",
         {0.146536f, 12.639305f, 0.375822f, 5.511785f, 0.515731f, 2.090789f, 0.093576f}},
        {j0,
         111,
         "JHO2",
         {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
        {j0,
         112,
         "JHO2",
         {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
        {j0,
         113,
         "JHO3",
         {0.043204f, 0.910121f, 0.279392f, 8.683387f, 0.668537f, 2.417518f, 0.008207f}},
        {j0,
         114,
         "JER2",
         {0.037734f, 6.081446f, 0.256447f, 9.598846f, 0.679204f, 2.139296f, 0.025543f}},
        {j0,
         115,
         "JER3",
         {0.038871f, 5.311772f, 0.259781f, 8.173226f, 0.678414f, 2.082836f, 0.022169f}},
        {j0,
         116,
         "JTM2",
         {0.03767f, 4.455198f, 0.254184f, 9.151058f, 0.677308f, 2.021746f, 0.029718f}},
        {j0,
         117,
         "JTM3",
         {0.028279f, 2.291633f, 0.265583f, 7.7767f, 0.67572f, 2.018924f, 0.029883f}},
        {j0,
         118,
         "JYB3",
         {0.09238f, 2.046342f, 0.258408f, 7.471918f, 0.609716f, 1.913869f, 0.038824f}},
        {j0,
         119,
         "JO1 ",
         {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
    };
    for (const auto &p : rows) {
        // Names the row in a failure message, which would otherwise show the same source line for
        // each entry.
        SCOPED_TRACE(std::string(p.key) + " row " + std::to_string(p.row));
        const auto &r = (*p.table)[p.row - 1];
        EXPECT_EQ(text(r.Key), p.key);
        EXPECT_EQ(r.Coeff, p.c);
    }
}

// <j0>(0) = A + B + C + D is 1 for a normalised radial density: a shifted row or a swapped
// column breaks it. JND2 and JDY3 are kept as published although they are not normalised.
TEST_F(MagneticForm, J0IsOneAtZeroAngle) {
    Set_Magnetic_Form();
    for (int i = 1; i <= 119; ++i) {
        // Rows 99 and 100 are all zeros and sum to 0. Rows 104 and 110 miss the 0.003 tolerance:
        // JND2 gives 0.089354 + 0.206157 + 0.669916 + 0.04839 = 1.013817, and JDY3 gives about
        // 1.1317.
        if (i == 99 || i == 100 || i == 104 || i == 110)
            continue;
        EXPECT_NEAR(radial(Magnetic_j0[i - 1].Coeff, 0.0), 1.0, 0.003)
            << i << " " << text(Magnetic_j0[i - 1].Key);
    }
    // The printed decimals do not sum to exactly 1: 0.2512 + 0.329 + 0.4235 - 0.0043 = 0.9994. The
    // tight tolerance pins these two rows to their own sums.
    EXPECT_NEAR(radial(Magnetic_j0[0].Coeff, 0.0), 0.9994, 1e-6);
    EXPECT_NEAR(radial(Magnetic_j0[26].Coeff, 0.0), 0.9997, 1e-6);
    // Row 99 has zero amplitudes and a zero constant, so the result is exactly 0 at each angle.
    for (double s : {0.0, 0.4, 1.0})
        EXPECT_EQ(radial(Magnetic_j0[98].Coeff, s), 0.0);
}

// The fixture leaves the tables empty and Set_Magnetic_Form is not called here, so the lookup has
// to fill them itself.
TEST_F(MagneticForm, FindsRowsOfTheFourTables) {
    struct Case {
        const char *key;
        Magnetic_Form_Rows rows;
    };
    // Short keys match with or without the trailing blank, but case counts and the leading letter
    // is required: mfe3 and FE3 are not found. JHO2 returns 111, the first of its two rows. A j6
    // row appears from j0 row 59 on, as in 67 - 58 = 9 for MGD3; MPD1 in row 58 has none.
    const Case cases[] = {
        {"MFE3", {27, 27, 27, 0}},  {"MGD3", {67, 67, 67, 9}}, {"JHO2", {111, 0, 0, 0}},
        {"MV0", {8, 8, 8, 0}},      {"MV0 ", {8, 8, 8, 0}},    {"MCE2", {59, 59, 59, 1}},
        {"MPR3", {97, 97, 97, 39}}, {"MO1", {98, 0, 0, 0}},    {"mfe3", {0, 0, 0, 0}},
        {"FE3", {0, 0, 0, 0}},      {"MPD1", {58, 58, 58, 0}}, {"MXX1", {99, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const auto r = find_magnetic_form_rows(c.key);
        EXPECT_EQ(r.j0, c.rows.j0) << c.key;
        EXPECT_EQ(r.j2, c.rows.j2) << c.key;
        EXPECT_EQ(r.j4, c.rows.j4) << c.key;
        EXPECT_EQ(r.j6, c.rows.j6) << c.key;
    }
}

TEST_F(MagneticForm, RadialIntegralsAtOneAngle) {
    const auto fe = find_magnetic_form_rows("MFE3");
    // With s squared = 0.25 the terms are 0.014489 + 0.184763 - 0.028772 + 0.0044 = 0.174880. The
    // tables are filled by the lookup just before, so it must run first.
    EXPECT_NEAR(radial(Magnetic_j0[fe.j0 - 1].Coeff, 0.5), 0.174880, 1e-6);
    const auto gd = find_magnetic_form_rows("MGD3");
    // For orders above zero the expansion has a factor s squared outside the sum, which radial
    // leaves out. It is applied here as 0.25: 0.782616 * 0.25 = 0.195654.
    EXPECT_NEAR(0.25 * radial(Magnetic_j2[gd.j2 - 1].Coeff, 0.5), 0.195654, 1e-6);
}

} // namespace
