/*
 * Checks the contents of the element table Chem_Info: its filling and removal, rows written out in
 * full, the order of the rows, the rules for empty slots and zeros, and agreement with outside
 * values from gemmi. Row n sits at index n - 1. For the first 105 rows n is also the atomic
 * number, while the last three, boron-11, the zero scatterer and deuterium, repeat lower numbers
 * and have to be found by row or symbol. Tests that index the vector call Set_Chem_Info first,
 * whereas the Get_ functions fill it on demand.
 */
#include "library/scattering_tables/scattering_tables.h"

#include "tests/library/scattering_tables/scattering_test_util.h"
#include "tests/support/number_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace lkrn_scattering_tables;
using scattering_test::text;

class ElementTable : public ::testing::Test {
    scattering_test::Fresh_Tables fresh_;
};

TEST_F(ElementTable, FillsOnceRemovesTwiceAndRefillsOnLookUp) {
    Remove_Chem_Info();
    // The second remove meets a table that is already empty and must do no harm.
    Remove_Chem_Info();
    EXPECT_TRUE(Chem_Info.empty());
    Set_Chem_Info();
    ASSERT_EQ(Chem_Info.size(), 108u);
    const auto *storage = Chem_Info.data();
    Chem_Info[25].Atomic_Weight = -1.0f; // a caller's change is lost on the next fill
    Set_Chem_Info();
    // The refill reuses the same storage and keeps 108 rows, so it overwrites rather than appends.
    EXPECT_EQ(Chem_Info.data(), storage);
    EXPECT_EQ(Chem_Info.size(), 108u);
    EXPECT_EQ(Chem_Info[25].Atomic_Weight, 55.847f);
    Remove_Chem_Info();
    EXPECT_TRUE(Chem_Info.empty());
    // No Set_Chem_Info comes between the remove and this call, so the look-up itself has to refill
    // the table.
    EXPECT_EQ(Get_Atomic_Mass("FE"), 55.847f);
    EXPECT_EQ(Chem_Info.size(), 108u);
}

// Expected row, with row counted from 1. ox and rion run in parallel: the radius in a slot belongs
// to the oxidation state in the same slot. Entries left out of either list are zero and are
// compared as zeros. The last three fields are matched with the scattering length and the
// incoherent and absorption cross sections.
struct Printed_Element {
    int row;
    const char *symbol, *name;
    int Z;
    float weight, cov, vdw, vol;
    std::array<int, 5> ox;
    std::array<float, 5> rion;
    float b, inc, abs;
};

// The rows the suite fixes in full.
const Printed_Element printed_elements[] = {
    {1,
     "H ",
     "Hydrogen    ",
     1,
     1.00797f,
     0.32f,
     1.33f,
     14.1f,
     {-1, 1},
     {2.08f, 0},
     -0.3739f,
     80.26f,
     0.3326f},
    {8,
     "O ",
     "Oxygen      ",
     8,
     15.9994f,
     0.73f,
     1.5f,
     14,
     {-2, 6},
     {1.4f, 0.09f},
     0.5803f,
     0,
     0.00019f},
    {25,
     "MN",
     "Manganese   ",
     25,
     54.938f,
     1.17f,
     2.45f,
     7.4f,
     {2, 3, 4, 6, 7},
     {0.8f, 0.72f, 0.53f, 0.46f, 0.46f},
     -0.373f,
     0.4f,
     13.3f},
    {26,
     "FE",
     "Iron        ",
     26,
     55.847f,
     1.17f,
     2.44f,
     7.1f,
     {2, 3},
     {0.76f, 0.64f},
     0.945f,
     0.4f,
     2.56f},
    {64, "GD", "Gadolinium  ", 64, 157.25f, 1.61f, 2.89f, 19.9f, {3}, {1.02f}, 0.65f, 0, 49700},
    {70,
     "YB",
     "Ytterbium   ",
     70,
     173.04f,
     0,
     3.04f,
     24.8f,
     {2, 3},
     {1.13f, 0.94f},
     1.243f,
     4,
     34.8f},
    {92,
     "U ",
     "Uranium     ",
     92,
     238.029f,
     1.42f,
     2.68f,
     12.5f,
     {3, 4, 5, 6},
     {1.11f, 0.97f},
     0.8417f,
     0.005f,
     7.57f},
    {104, "KU", "            ", 104, 261, 0, 0, 0, {4}, {0}, 0, 0, 0},
    {105, "HA", "            ", 105, 262, 0, 0, 0, {}, {}, 0, 0, 0},
    {106, "BS", "Boron-11    ", 5, 10.81f, 0.82f, 1.93f, 4.6f, {3}, {0.2f}, 0.665f, 1.7f, 767},
    {107, "ZE", "Zero-scatter", 1, 0, 0.82f, 1.93f, 4.6f, {}, {}, 0, 0, 0},
    {108,
     "D ",
     "Deuterium   ",
     1,
     2.00797f,
     0.32f,
     1.33f,
     14.1f,
     {-1, 1},
     {2.08f, 0},
     0.6671f,
     0,
     0},
};

TEST_F(ElementTable, PrintedRowsHoldExactly) {
    Set_Chem_Info();
    for (const auto &p : printed_elements) {
        SCOPED_TRACE(p.row);
        // The index comes from the row number, not from Z: row 106 has Z 5 and would otherwise be
        // checked against plain boron.
        const auto &e = Chem_Info[p.row - 1];
        // Symbols are stored in upper case and padded to two characters, names to twelve, so the
        // blanks in the expected texts count.
        EXPECT_EQ(text(e.Symbol), p.symbol);
        EXPECT_EQ(text(e.Name), p.name);
        EXPECT_EQ(e.Z, p.Z);
        EXPECT_EQ(e.Atomic_Weight, p.weight);
        EXPECT_EQ(e.Covalent_Radius, p.cov);
        EXPECT_EQ(e.Waals_Radius, p.vdw);
        EXPECT_EQ(e.Atomic_Volume, p.vol);
        // All five slots are compared: iron's {2, 3} also demands three zeros after them.
        EXPECT_EQ(e.Oxidation, p.ox);
        EXPECT_EQ(e.Ionic_Radius, p.rion);
        EXPECT_EQ(e.Scattering_Length, p.b);
        EXPECT_EQ(e.Incoherent_Xs, p.inc);
        EXPECT_EQ(e.Absorption_Xs, p.abs);
    }
}

TEST_F(ElementTable, RowOrderAndDerivedRows) {
    Set_Chem_Info();
    // This order is what lets code reach an element as Chem_Info[Z - 1]. It stops at 105, because
    // the three rows after that have Z 5, 1 and 1.
    for (int n = 1; n <= 105; ++n)
        EXPECT_EQ(Chem_Info[n - 1].Z, n) << n;
    EXPECT_EQ(text(Chem_Info[13].Symbol), "SI");
    EXPECT_EQ(text(Chem_Info[97].Symbol), "CF");
    EXPECT_EQ(text(Chem_Info[102].Name), "Lawrencium  ");
    // Boron-11 repeats boron except for name and length; the zero scatterer takes boron's radii
    // and volume; deuterium hydrogen's row except for name, weight and neutron constants.
    const auto &B = Chem_Info[4], &BS = Chem_Info[105], &ZE = Chem_Info[106];
    // Rows 1 and 108, hydrogen and deuterium; both carry Z 1, so an index made from Z reaches
    // hydrogen and never deuterium.
    const auto &H = Chem_Info[0], &D = Chem_Info[107];
    EXPECT_EQ(B.Atomic_Weight, BS.Atomic_Weight);
    EXPECT_EQ(B.Oxidation, BS.Oxidation);
    EXPECT_EQ(B.Ionic_Radius, BS.Ionic_Radius);
    EXPECT_EQ(B.Absorption_Xs, BS.Absorption_Xs);
    // The scattering length is where the isotope must part from the natural element: 0.665 is
    // expected for boron-11. A plain copy of boron's row would fail here.
    EXPECT_NE(B.Scattering_Length, BS.Scattering_Length);
    for (const auto *e : {&BS, &ZE}) {
        EXPECT_EQ(e->Covalent_Radius, B.Covalent_Radius);
        EXPECT_EQ(e->Waals_Radius, B.Waals_Radius);
        EXPECT_EQ(e->Atomic_Volume, B.Atomic_Volume);
    }
    EXPECT_EQ(D.Covalent_Radius, H.Covalent_Radius);
    EXPECT_EQ(D.Oxidation, H.Oxidation);
    EXPECT_EQ(D.Ionic_Radius, H.Ionic_Radius);
}

// The first zero oxidation state ends an element's list. Code that walks the slots may therefore
// stop there without missing a later state.
TEST_F(ElementTable, EverySlotAfterAZeroStateIsEmpty) {
    Set_Chem_Info();
    for (const auto &e : Chem_Info) {
        // Set at the first zero state; a nonzero state after it then fails the check below. Iron's
        // {2, 3, 0, 0, 0} passes, while {2, 0, 3, 0, 0} would not.
        bool ended = false;
        for (int j = 0; j < 5; ++j) {
            if (e.Oxidation[j] == 0) {
                ended = true;
                EXPECT_EQ(e.Ionic_Radius[j], 0.0f) << text(e.Symbol);
            } else {
                // Only the state marks the end, never the radius: hydrogen's state 1 is a real
                // entry with radius 0, so a nonzero state is not required to have a radius.
                EXPECT_FALSE(ended) << text(e.Symbol);
                EXPECT_GE(e.Oxidation[j], -4);
                EXPECT_LE(e.Oxidation[j], 8);
            }
        }
    }
}

TEST_F(ElementTable, ZerosWhereTheTablesGiveNoValue) {
    Set_Chem_Info();
    // Takes a symbol and returns a copy of its row. The result of the search is used unchecked, so
    // the lists below may hold only symbols that are in the table.
    auto row = [](std::string_view s) { return Chem_Info[find_element_row(s) - 1]; };
    for (auto s : {"PO", "AT", "RN", "FR", "AC", "BK", "CF"}) {
        EXPECT_EQ(row(s).Scattering_Length, 0.0f) << s;
        EXPECT_EQ(row(s).Incoherent_Xs, 0.0f) << s;
        EXPECT_EQ(row(s).Absorption_Xs, 0.0f) << s;
    }
    // The three lists differ, so a zero in one column says nothing about the others: ytterbium has
    // no covalent radius here but does have a volume of 24.8 and a scattering length.
    for (auto s : {"YB", "AT", "RN", "FR", "RA", "AC", "PA", "NP", "PU", "AM", "CM", "BK", "CF"})
        EXPECT_EQ(row(s).Covalent_Radius, 0.0f) << s;
    for (auto s : {"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM", "BK", "CF"})
        EXPECT_EQ(row(s).Atomic_Volume, 0.0f) << s;
    // Rows can be reached by number here because up to 105 the row equals the atomic number.
    for (int n = 99; n <= 105; ++n) {
        const auto &e = Chem_Info[n - 1];
        EXPECT_EQ(e.Covalent_Radius, 0.0f);
        EXPECT_EQ(e.Waals_Radius, 0.0f);
        EXPECT_EQ(e.Atomic_Volume, 0.0f);
        EXPECT_EQ(e.Scattering_Length, 0.0f);
        EXPECT_EQ(e.Absorption_Xs, 0.0f);
    }
    // Mass numbers of the elements without a stable isotope.
    const std::pair<const char *, float> mass_numbers[] = {
        {"TC", 97},  {"PM", 145}, {"PO", 209}, {"AT", 210}, {"RN", 222}, {"FR", 223},
        {"AC", 227}, {"PU", 244}, {"AM", 243}, {"CM", 247}, {"BK", 247}, {"CF", 251},
        {"ES", 254}, {"FM", 257}, {"MD", 258}, {"NO", 255}, {"LR", 260}};
    for (auto [s, m] : mass_numbers)
        EXPECT_EQ(row(s).Atomic_Weight, m) << s;
}

TEST_F(ElementTable, NamedValuesOfTheOlderTables) {
    // field is a pointer to a float member, so one list can check several columns of the table;
    // c.field picks the column and the symbol picks the row.
    struct Case {
        const char *sym;
        float value;
        float Chemical_Element_Type::*field;
    };
    const Case cases[] = {
        {"C", 12.011f, &Chemical_Element_Type::Atomic_Weight},
        {"NI", 58.70f, &Chemical_Element_Type::Atomic_Weight},
        {"PB", 207.2f, &Chemical_Element_Type::Atomic_Weight},
        {"C", 0.77f, &Chemical_Element_Type::Covalent_Radius},
        {"N", 0.75f, &Chemical_Element_Type::Covalent_Radius},
        {"C", 1.7f, &Chemical_Element_Type::Waals_Radius},
        {"F", 1.47f, &Chemical_Element_Type::Waals_Radius},
        {"LI", 13.1f, &Chemical_Element_Type::Atomic_Volume},
        {"NA", 23.7f, &Chemical_Element_Type::Atomic_Volume},
        {"K", 45.3f, &Chemical_Element_Type::Atomic_Volume},
    };
    Set_Chem_Info();
    for (const auto &c : cases)
        EXPECT_EQ(Chem_Info[find_element_row(c.sym) - 1].*c.field, c.value) << c.sym;
    // Here the oxidation state selects the radius, so its sign matters: fluorine and oxygen are
    // asked for as anions, sodium and potassium as cations.
    EXPECT_EQ(Get_Ionic_Radius("F", -1), 1.36f);
    EXPECT_EQ(Get_Ionic_Radius("NA", 1), 0.95f);
    EXPECT_EQ(Get_Ionic_Radius("K", 1), 1.33f);
    EXPECT_EQ(Get_Ionic_Radius("O", -2), 1.4f);
}

// Independent values: gemmi's Neutron92 lengths and standard atomic weights.
TEST_F(ElementTable, AgreesWithGemmiLengthsAndWeights) {
    Set_Chem_Info();
    const auto lengths = test_support::read_number_table("scattering_tables/neutron92.txt");
    ASSERT_EQ(lengths.size(), 83u);
    for (const auto &r : lengths) {
        const int z = static_cast<int>(r[0]);
        // Row 84, polonium, and several after it hold 0 for the length, so the comparison ends
        // with bismuth at 83.
        if (z >= 84)
            continue;
        // The tolerance is one unit in the fourth decimal, the last one given in lengths such as
        // 0.5803.
        EXPECT_NEAR(Chem_Info[z - 1].Scattering_Length, r[1], 1e-4) << z;
    }
    const auto weights = test_support::read_number_table("scattering_tables/weights.txt");
    ASSERT_EQ(weights.size(), 81u);
    for (const auto &r : weights) {
        const int z = static_cast<int>(r[0]);
        // The tolerance is absolute, so it is far stricter for heavy elements: 0.05 is about 5
        // percent of hydrogen's weight but only 0.02 percent of uranium's.
        EXPECT_NEAR(Chem_Info[z - 1].Atomic_Weight, r[1], 0.05) << z;
    }
}

} // namespace
