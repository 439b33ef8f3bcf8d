/*
 * Checks the readers of single CIF items, each on a few lines written in the test. A reader gets
 * the lines, the number of the line to start from and that of the last one, both counted from 1,
 * and writes its result through a reference. The start is passed by reference too and can be moved
 * by the search, so it is set to 1 before each call. An absent item does not keep the caller's
 * value: it gets a default or becomes empty.
 */
#include <gtest/gtest.h>

#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::lines_of;

TEST(ReadCifCell, ValuesStandardDeviationsDefaultsAndOrder) {
    const auto lines = lines_of({"_cell_angle_gamma 120", "_cell_length_a 5.4309(2)",
                                 "_cell_length_b ?", "_cell_length_c 7.1", "_cell_angle_alpha 91"});
    std::array<float, 6> cell{}, sd{};
    int first = 1;
    sf::Read_Cif_Cell(lines, first, 5, cell, &sd);
    // Gamma stands on the first line and is still found after the others. The order is a, b, c,
    // alpha, beta, gamma: b, written as ?, becomes 1 and the missing beta 90, while 5.4309(2)
    // gives a deviation of 0.0002, the 2 counting in the last decimal.
    EXPECT_EQ(cell, (std::array<float, 6>{5.4309f, 1, 7.1f, 91, 90, 120}));
    EXPECT_FLOAT_EQ(sd[0], 0.0002f);
    EXPECT_EQ(sd[4], 0.0f);
    EXPECT_EQ(first, 1); // where the gamma search left it
}

TEST(ReadCifHM, SymbolsQuotesAndSettingLetters) {
    struct Case {
        std::vector<std::string> lines;
        const char *hm;
    };
    // A symbol with blanks needs quotes; without them P 21/c gives nothing. A ? under the first
    // name ends the search, so the P 1 under the other name is not taken. A closing H is dropped,
    // R becomes :R, and a setting already written with a colon stays. In the last case the closing
    // quote lies past the cut at 20 characters, so the value counts as unquoted.
    const Case cases[] = {
        {lines_of({"_symmetry_space_group_name_H-M 'P 21/c'"}), "P 21/c"},
        {lines_of({"_symmetry_space_group_name_H-M \"P n m a\""}), "P n m a"},
        {lines_of({"_symmetry_space_group_name_H-M P21/c"}), "P21/c"},
        {lines_of({"_symmetry_space_group_name_H-M P 21/c"}), ""},
        {lines_of({"_symmetry_space_group_name_H-M ?", "_space_group_name_H-M_alt 'P 1'"}), ""},
        {lines_of({"_space_group_name_H-M_alt", "'R -3 m H'"}), "R -3 m"},
        {lines_of({"_space_group_name_H-M_alt 'R -3 m R'"}), "R -3 m :R"},
        // ICSD's origin letters: Z origin choice 2, S origin choice 1.
        {lines_of({"_space_group_name_H-M_alt 'F d -3 m Z'"}), "F d -3 m :2"},
        {lines_of({"_space_group_name_H-M_alt 'F d -3 m S'"}), "F d -3 m :1"},
        {lines_of({"_space_group_name_H-M_alt 'P n n n Z1'"}), "P n n n :1"},
        {lines_of({"_space_group_name_H-M_alt 'R -3 m :H'"}), "R -3 m :H"},
        {lines_of({"_space_group_name_H-M_alt 'R -3 m :R'"}), "R -3 m :R"},
        // Held in 20 characters before its quotes are taken.
        {lines_of({"_symmetry_space_group_name_H-M '    P 21/c          '"}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines[0]);
        // A value from before makes an empty result visible as the reader's own work.
        std::string hm = "old";
        int first = 1;
        sf::Read_Cif_HM(c.lines, first, static_cast<int>(c.lines.size()), hm);
        EXPECT_EQ(hm, c.hm);
    }
}

TEST(ReadCifHall, BothNamesAndFollowingLine) {
    std::string hall = "old";
    int first = 1;
    sf::Read_Cif_Hall(lines_of({"_cell_length_a 5", "'-P 2ybc'"}), first, 2, hall);
    EXPECT_EQ(hall, "");
    first = 1;
    sf::Read_Cif_Hall(lines_of({"_space_group_name_Hall", "'-P 2ybc'"}), first, 2, hall);
    EXPECT_EQ(hall, "-P 2ybc");
    first = 1;
    sf::Read_Cif_Hall(lines_of({"_symmetry_space_group_name_Hall '-I 4bd 2'"}), first, 1, hall);
    EXPECT_EQ(hall, "-I 4bd 2");
}

TEST(ReadCifFormula, ElementsAndCounts) {
    struct Case {
        const char *line;
        std::vector<std::string> symbols;
        std::vector<float> counts;
    };
    // An element without a number counts as 1. The value ends at the quote kind that opened it,
    // and what follows is ignored; a quote that is not closed, or none at all, gives 0 elements.
    const Case cases[] = {
        {"_chemical_formula_sum 'C12 H10 N2 O'", {"C", "H", "N", "O"}, {12, 10, 2, 1}},
        {"_chemical_formula_sum 'Fe2 O3'", {"Fe", "O"}, {2, 3}},
        {"_chemical_formula_sum 'Fe O'", {"Fe", "O"}, {1, 1}},
        {"_chemical_formula_sum 'Ca3 Al2 Si3 O12'", {"Ca", "Al", "Si", "O"}, {3, 2, 3, 12}},
        // Either quote kind encloses a CIF value, as other programs write it.
        {"_chemical_formula_sum \"Pb O4 S\"", {"Pb", "O", "S"}, {1, 4, 1}},
        {"_chemical_formula_sum \"C2 H6 O\" # ethanol", {"C", "H", "O"}, {2, 6, 1}},
        {"_chemical_formula_sum 'Ca3 Al2 Si3 O12' \"x\"", {"Ca", "Al", "Si", "O"}, {3, 2, 3, 12}},
        {"_chemical_formula_sum \"Fe O", {}, {}},
        {"_chemical_formula_sum C12H10", {}, {}},
        {"_chemical_formula_sum ?", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::array<std::string, 15> symbols;
        std::array<float, 15> counts{};
        int n = -1;
        int first = 1;
        sf::Read_Cif_Formula(lines_of({c.line}), first, 1, n, symbols, counts);
        ASSERT_EQ(n, static_cast<int>(c.symbols.size()));
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(symbols[static_cast<std::size_t>(k)], c.symbols[static_cast<std::size_t>(k)]);
            EXPECT_FLOAT_EQ(counts[static_cast<std::size_t>(k)],
                            c.counts[static_cast<std::size_t>(k)]);
        }
    }
}

TEST(ReadCifSymm, QuotedRowsUpToABlankLine) {
    const auto lines = lines_of({
        "loop_",
        "_symmetry_equiv_pos_id",
        "_symmetry_equiv_pos_as_xyz",
        "1 'x, y, z'",
        "# a comment",
        "2 '-x, -y, -z'",
        "3 x,y,z",
        "",
        "4 'x+1/2, y, z'",
    });
    std::array<std::string, 192> ops;
    int n = 0;
    int first = 1;
    sf::Read_Cif_Symm(lines, first, 9, n, ops);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ops[0], "x, y, z");
    EXPECT_EQ(ops[1], "-x, -y, -z");
    EXPECT_EQ(first, 9);

    first = 1;
    sf::Read_Cif_Symm(lines_of({"loop_", "_space_group_symop_operation_xyz", "x,y,z", "-x,-y,-z"}),
                      first, 4, n, ops);
    EXPECT_EQ(n, 0);

    // At most 192 operators are kept.
    std::vector<std::string> many{"_symmetry_equiv_pos_as_xyz"};
    for (int k = 0; k < 200; ++k)
        many.push_back("'x,y,z'");
    // Room for 300 shows that the limit is 192 itself and not the space offered. 192 is the number
    // of operators of the largest space groups, such as F m -3 m.
    std::vector<std::string> room(300);
    first = 1;
    sf::Read_Cif_Symm(many, first, 201, n, room);
    EXPECT_EQ(n, 192);
}

TEST(ReadCifItems, TitleNameWavelengthZ) {
    std::string title;
    int first = 1;
    sf::Read_Cif_Title(lines_of({"_publ_section_title", ";", " The structure of X", ";"}), first, 4,
                       title);
    EXPECT_EQ(title, "The structure of X");

    std::string name;
    first = 1;
    sf::Read_Cif_Chemical_Name(lines_of({"_chemical_name_common ?"}), first, 1, name);
    EXPECT_EQ(name, "?");
    first = 1;
    sf::Read_Cif_Chemical_Name(lines_of({"_chemical_name_common '; ?'"}), first, 1, name);
    EXPECT_EQ(name, "; ?");
    first = 1;
    // The common name has no value on its line and the next line is another item, so the
    // systematic name is used.
    sf::Read_Cif_Chemical_Name(
        lines_of({"_chemical_name_common", "_chemical_name_systematic 'lead sulfate'"}), first, 2,
        name);
    EXPECT_EQ(name, "lead sulfate");

    float lambda = 0;
    first = 1;
    sf::Read_Cif_Wavelength(lines_of({"_diffrn_radiation_wavelength 1.5406"}), first, 1, lambda);
    EXPECT_FLOAT_EQ(lambda, 1.5406f);
    first = 1;
    // A wavelength inside a loop is not read: the result is the default 0.71073, that of Mo
    // K-alpha, and the 1.5406 of the call before is overwritten.
    sf::Read_Cif_Wavelength(lines_of({"loop_", "_diffrn_radiation_wavelength_id",
                                      "_diffrn_radiation_wavelength", "1 1.5406"}),
                            first, 4, lambda);
    EXPECT_FLOAT_EQ(lambda, 0.71073f);

    int z = -1;
    first = 1;
    sf::Read_Cif_Z(lines_of({"_cell_formula_units_Z 4"}), first, 1, z);
    EXPECT_EQ(z, 4);
    first = 1;
    sf::Read_Cif_Z(lines_of({"_cell_length_a 4"}), first, 1, z);
    EXPECT_EQ(z, 0);
}

} // namespace
