/*
 * Checks the dispersion table Delta_Fp and the tube lines Anode_Wavelengths, first against values
 * written out here and then against number files of xraylib values. The tests index Delta_Fp
 * directly, so each one that reads rows calls Set_Delta_Fp_Table beforehand; after a remove the
 * vector is empty. Rows count from 1 by atomic number, so row n sits at index n - 1. Dfp and Dfpp
 * hold five columns each, which the number file also counts from 1.
 */
#include "library/scattering_tables/scattering_tables.h"

#include "tests/library/scattering_tables/scattering_test_util.h"
#include "tests/support/number_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace lkrn_scattering_tables;
using scattering_test::text;

// gtest builds a new fixture for every test, so fresh_ is constructed before each test body and
// destroyed after it.
class DeltaFp : public ::testing::Test {
    scattering_test::Fresh_Tables fresh_;
};

TEST_F(DeltaFp, FillsOnceAndRemovesTwice) {
    Remove_Delta_Fp_Table();
    Remove_Delta_Fp_Table();
    EXPECT_TRUE(Delta_Fp.empty());
    Set_Delta_Fp_Table();
    ASSERT_EQ(Delta_Fp.size(), 98u);
    const auto *storage = Delta_Fp.data();
    // Index 25 is iron's row, whose third column is -1.179. Spoiling it shows that a second fill
    // writes the values again, while the unchanged data pointer shows that it does so in place.
    Delta_Fp[25].Dfp[2] = 0.0f;
    Set_Delta_Fp_Table();
    EXPECT_EQ(Delta_Fp.data(), storage);
    EXPECT_EQ(Delta_Fp[25].Dfp[2], -1.179f);
    Remove_Delta_Fp_Table();
    EXPECT_TRUE(Delta_Fp.empty());
}

// Expected row: row counts from 1 and symbol is blank-padded to two characters. Both arrays are
// compared whole, so a {} asks for five zeros.
struct Printed_Dispersion {
    int row;
    const char *symbol;
    std::array<float, 5> fp, fpp;
};

const Printed_Dispersion printed_dispersion[] = {
    {1, "h ", {}, {}},
    {2, "he", {}, {}},
    {3, "li", {0.002f, 0.002f, 0.001f, 0, 0}, {0.001f, 0.001f, 0, 0, 0}},
    {23, "v ", {-3.841f, -0.896f, 0.035f, 0.267f, 0.194f}, {0.459f, 3.07f, 2.11f, 0.53f, 0.338f}},
    {24,
     "cr",
     {-2.161f, -1.973f, -0.198f, 0.284f, 0.213f},
     {0.548f, 3.533f, 2.443f, 0.624f, 0.399f}},
    {26,
     "fe",
     {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f},
     {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
    {29,
     "cu",
     {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f},
     {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
    {42,
     "mo",
     {-0.063f, -0.012f, -0.191f, -1.825f, -1.416f},
     {5.353f, 4.043f, 2.735f, 0.688f, 3.103f}},
    {64,
     "gd",
     {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f},
     {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
    {92,
     "u ",
     {-10.93f, -7.126f, -5.359f, -10.673f, -6.735f},
     {23.121f, 18.879f, 13.409f, 9.654f, 10.637f}},
    {97,
     "bk",
     {-14.827f, -10.539f, -6.498f, -7.99f, -7.485f},
     {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
    {98, "ze", {}, {}},
};

TEST_F(DeltaFp, PrintedRowsHoldExactly) {
    Set_Delta_Fp_Table();
    for (const auto &p : printed_dispersion) {
        SCOPED_TRACE(p.row);
        const auto &r = Delta_Fp[p.row - 1];
        EXPECT_EQ(text(r.Symbol), p.symbol);
        EXPECT_EQ(r.Dfp, p.fp);
        EXPECT_EQ(r.Dfpp, p.fpp);
    }
}

TEST_F(DeltaFp, RowIsTheAtomicNumberOfTheXrayRow) {
    Set_Delta_Fp_Table();
    // Two steps: the form-factor row gives Z, and Z gives the dispersion row. For "fe+3" that is Z
    // 26, index 25, so the ion's charge plays no part in the dispersion.
    const auto &fe = Delta_Fp[Xray_Form[find_xray_form_row("fe+3") - 1].Z - 1];
    EXPECT_EQ(fe.Dfp[2], -1.179f);
    EXPECT_EQ(fe.Dfpp[2], 3.204f);
    // Californium (Z 98) reads the zero scatterer's row; "ze" and "d" (Z 1) hydrogen's.
    for (auto key : {"cf", "ze", "d"}) {
        const auto &r = Delta_Fp[Xray_Form[find_xray_form_row(key) - 1].Z - 1];
        EXPECT_EQ(r.Dfp, (std::array<float, 5>{})) << key;
        EXPECT_EQ(r.Dfpp, (std::array<float, 5>{})) << key;
    }
    // The direct look-up knows only the table's own lower-case symbols and answers 0 for no match,
    // so test for 0 before subtracting 1. "cf" has no row under its name, although its Z leads to
    // row 98.
    EXPECT_EQ(find_delta_fp_row("cf"), 0);
    EXPECT_EQ(find_delta_fp_row("Fe"), 0);
    EXPECT_EQ(find_delta_fp_row("fe"), 26);
    EXPECT_EQ(find_delta_fp_row("v"), 23);
    EXPECT_EQ(find_delta_fp_row("ze"), 98);
}

// Independent values: xraylib's f' and f'' at the same lines. Cells within 0.05 A of an absorption
// edge of the element are skipped: there the tabulations differ by more than any tolerance.
TEST_F(DeltaFp, AgreesWithXraylibAwayFromEdges) {
    Set_Delta_Fp_Table();
    const auto cells = test_support::read_number_table("scattering_tables/xraylib_dispersion.txt");
    ASSERT_EQ(cells.size(), 81u * 5u);
    int compared = 0;
    for (const auto &c : cells) {
        // Column 4 marks the cells near an edge; columns 0 to 3 are Z, the line's column from 1,
        // f' and f''.
        if (c[4] != 0)
            continue;
        const int z = static_cast<int>(c[0]), k = static_cast<int>(c[1]);
        const auto &r = Delta_Fp[z - 1];
        // The f'' tolerance grows with the value: at 3.2 it is 0.1 + 0.16 = 0.26. For f', which
        // passes through zero, it is a flat 1.0.
        EXPECT_NEAR(r.Dfpp[k - 1], c[3], 0.1 + 0.05 * std::fabs(c[3])) << z << " column " << k;
        EXPECT_NEAR(r.Dfp[k - 1], c[2], 1.0) << z << " column " << k;
        ++compared;
    }
    // Of the 405 cells at most 24 may be skipped; without this bound a file with every cell marked
    // would pass.
    EXPECT_GT(compared, 380);
}

// The tube lines against xraylib's: each line within 1e-4 A, and the K-alpha2/K-alpha1 quotient,
// which sets the doublet's splitting (2 tan(theta) (q - 1) in 2theta), within 3e-5.
TEST_F(DeltaFp, AnodeWavelengthsAgreeWithXraylib) {
    // Table, number file and this list are paired by index alone, so all three must keep this
    // order.
    const char *anodes[] = {"CR", "FE", "CU", "MO", "AG", "CO", "NI"};
    const auto rows = test_support::read_number_table("scattering_tables/xraylib_anode_lines.txt");
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const auto &w = Anode_Wavelengths[i];
        const auto &x = rows[i];
        EXPECT_EQ(text(w.Anode), anodes[i]);
        EXPECT_NEAR(w.Kalpha1, x[2], 1e-4) << anodes[i];
        EXPECT_NEAR(w.Kalpha2, x[3], 1e-4) << anodes[i];
        EXPECT_NEAR(w.Kbeta, x[4], 1e-4) << anodes[i];
        // Tighter than the line checks above: two lines near 1.5 A, each off by 1e-4 in opposite
        // directions, would pass those but shift the quotient by about 1.3e-4.
        EXPECT_NEAR(double(w.Kalpha2) / double(w.Kalpha1), x[3] / x[2], 3e-5) << anodes[i];
    }
}

} // namespace
