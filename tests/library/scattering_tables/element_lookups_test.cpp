/*
 * Checks the look-ups that turn an atom label, element symbol or isotope type into a symbol,
 * atomic number, radius, mass or cross section. Most tests run a list of cases through one
 * function and compare exactly, floats included. The look-ups read the shared table Chem_Info and
 * fill it themselves when it is empty, so no test here calls a fill first. What counts as a valid
 * key, and what an unknown one yields, differs between functions, and the cases pin this down.
 */
#include "library/scattering_tables/scattering_tables.h"

#include "tests/library/scattering_tables/scattering_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace lkrn_scattering_tables;

// The test that expects Chem_Info to be empty after a plain symbol look-up holds only if fresh_
// leaves the table empty at the start.
class ElementLookups : public ::testing::Test {
    scattering_test::Fresh_Tables fresh_;
};

TEST_F(ElementLookups, ChemSymbolOfLabels) {
    struct Case {
        const char *label, *symbol;
        int Z; // -7: left as the caller set it
    };
    // Leading blanks are dropped, the first letter is raised and the second lowered; a digit or
    // sign in second place becomes a blank, but "_" and "(" stay and spoil the match. Z comes from
    // the matched row's field, not its position: "Bs" gives 5.
    const Case cases[] = {
        {" Fe3+", "Fe", 26}, {"CA", "Ca", 20},  {"O1", "O ", 8},    {"Cl-", "Cl", 17},
        {"D1", "D ", 1},     {"ZE", "Ze", 1},   {"BS", "Bs", 5},    {"C_1", "C_", -7},
        {"1H", "1h", -7},    {"   ", "  ", -7}, {"", "  ", -7},     {"fe", "Fe", 26},
        {"Si.2", "Si", 14},  {"O2-", "O ", 8},  {"u(1)", "U(", -7}, {"K", "K ", 19},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::string symbol;
        // -7 is no atomic number, so finding it afterwards proves that a failed match does not
        // write Z. Callers must set Z themselves beforehand.
        int Z = -7;
        Get_Chem_Symbol(c.label, symbol, &Z);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(Z, c.Z);
    }
}

TEST_F(ElementLookups, ChemSymbolTakesTheLengthOfItsOutput) {
    // The string's length on entry sets the length of the answer: four characters are padded, one
    // is cut. An empty string, as in the test above, comes back with two.
    std::string four = "xxxx", one = "x";
    Get_Chem_Symbol("Fe3+", four);
    Get_Chem_Symbol("Fe3+", one);
    EXPECT_EQ(four, "Fe  ");
    EXPECT_EQ(one, "F");
}

TEST_F(ElementLookups, ChemSymbolWithoutAtomicNumberLeavesTheTableUnfilled) {
    std::string symbol;
    Get_Chem_Symbol(" Fe3+", symbol);
    EXPECT_EQ(symbol, "Fe");
    // Without a Z pointer only the text is worked on; the call below passes one, and that fills
    // the table.
    EXPECT_TRUE(Chem_Info.empty());
    int Z = 0;
    Get_Chem_Symbol(" Fe3+", symbol, &Z);
    EXPECT_EQ(Z, 26);
    EXPECT_EQ(Chem_Info.size(), 108u);
}

TEST_F(ElementLookups, ValueLookUps) {
    using F = std::function<float(std::string_view)>;
    struct Case {
        const char *name;
        F f;
        const char *symbol;
        float value;
    };
    // Covalent radius, Fermi length and the cross sections accept labels such as "o2-"; mass and
    // volume want the bare symbol in either case, so "O2" and " O" give 0. An unknown element has
    // covalent radius 1.4, while 0 for "Yb" is the value stored in its row.
    const Case cases[] = {
        {"covalent", Get_Covalent_Radius, "Xx", 1.4f},
        {"covalent", Get_Covalent_Radius, "Yb", 0.0f},
        {"covalent", Get_Covalent_Radius, "o2-", 0.73f},
        {"covalent", Get_Covalent_Radius, "O2", 0.73f},
        {"covalent", Get_Covalent_Radius, "C", 0.77f},
        {"mass", Get_Atomic_Mass, "O", 15.9994f},
        {"mass", Get_Atomic_Mass, "O2", 0.0f},
        {"mass", Get_Atomic_Mass, " O", 0.0f},
        {"mass", Get_Atomic_Mass, "fe", 55.847f},
        {"mass", Get_Atomic_Mass, "D", 2.00797f},
        {"volume", Get_Atomic_Volume, "Li", 13.1f},
        {"volume", Get_Atomic_Volume, "K1", 0.0f},
        {"fermi", Get_Fermi_Length, "H", -0.3739f},
        {"fermi", Get_Fermi_Length, "D", 0.6671f},
        {"fermi", Get_Fermi_Length, "ZE", 0.0f},
        {"fermi", Get_Fermi_Length, "Fe3+", 0.945f},
        {"fermi", Get_Fermi_Length, "Xx", 0.0f},
        {"incoherent", Get_Inc_Xs, "H", 80.26f},
        {"incoherent", Get_Inc_Xs, "Mn2", 0.4f},
        {"absorption", Get_Abs_Xs, "Gd", 49700.0f},
        {"absorption", Get_Abs_Xs, "gd3+", 49700.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.f(c.symbol), c.value) << c.name << " " << c.symbol;
}

TEST_F(ElementLookups, IonicRadiusBySlot) {
    struct Case {
        const char *symbol;
        int state;
        float radius;
    };
    // The radius is taken from the slot whose oxidation state equals the one asked for, and is 0
    // if none does. Zero can also be a listed state without a radius: uranium has state 5 but only
    // two radii.
    const Case cases[] = {
        {"Fe", 2, 0.76f}, {"Fe", 3, 0.64f}, {"Fe", 4, 0.0f},   {"Fe", 0, 0.0f},
        {"H", -1, 2.08f}, {"Mn", 7, 0.46f}, {"Mn", 6, 0.46f},  {"Mn", 0, 0.0f},
        {"U", 5, 0.0f},   {"Xx", 2, 0.0f},  {"O2-", -2, 1.4f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Get_Ionic_Radius(c.symbol, c.state), c.radius) << c.symbol << " " << c.state;
}

// A scattering type written with the isotope's mass number first names that element; any other
// text names none (a type of the element first, "Li7", is the look-ups' own business).
TEST_F(ElementLookups, IsotopeElementOfMassNumberTypes) {
    struct Case {
        const char *type, *element;
        int mass_number;
    };
    const Case cases[] = {
        {"7Li", "LI", 7},   {"62Ni", "NI", 62}, {"36Ar", "AR", 36}, {"11B", "B ", 11},
        {"2H", "H ", 2},    {"3He", "HE", 3},   {"13C", "C ", 13},  {" 15N ", "N ", 15},
        {"62ni", "NI", 62}, {"Li7", "", 0},     {"7Xq", "", 0},     {"0Li", "", 0},
        {"157G", "", 0},    {"62", "", 0},      {"", "", 0},        {"D", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Starting from -1 shows that a failed call sets the mass number to 0 rather than leaving
        // it alone. Found elements come back in upper case, padded to two characters.
        int a = -1;
        EXPECT_EQ(Isotope_Element(c.type, a), c.element);
        EXPECT_EQ(a, c.mass_number);
    }
}

TEST_F(ElementLookups, AnswerAgainAfterRemove) {
    const float before = Get_Abs_Xs("Gd");
    Remove_Chem_Info();
    EXPECT_EQ(Get_Abs_Xs("Gd"), before);
    Remove_Chem_Info();
    // Ytterbium is a telling key: its stored radius is 0, whereas an unknown symbol gives 1.4, so
    // a search that failed to refill the table would show.
    EXPECT_EQ(Get_Covalent_Radius("Yb"), 0.0f);
    Remove_Chem_Info();
    int Z = 0;
    std::string s;
    Get_Chem_Symbol("Gd", s, &Z);
    EXPECT_EQ(Z, 64);
}

} // namespace
