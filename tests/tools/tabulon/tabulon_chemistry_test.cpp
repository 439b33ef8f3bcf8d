// The chemical-information menu: look-ups by symbol and by atomic number, their two layouts,
// and the weights against python3-periodictable.
#include <gtest/gtest.h>

#include "tests/tools/tabulon/tabulon_calculations_util.h"

namespace {

using namespace tabulon_test;
namespace tabu = lkrn_tabulon;

// The answer goes in with two blank lines after it: one answers the wait, the other ends the
// option at its next prompt.
std::string lookup(const std::string &answer) {
    return run_with_input(answer + "\n\n\n", tabu::Chemical_Table_Lookup);
}

TEST(TabulonChemistry, IronBySymbolAndByNumber) {
    const std::vector<std::string> by_symbol = {"                 Name: Iron        ",
                                                "               Symbol: FE",
                                                "        Atomic Number:  26",
                                                "        Atomic Weight:  55.8470",
                                                "      Covalent Radius:    1.170",
                                                "         Waals Radius:    2.440",
                                                "     Oxidation States:   2  3              "};
    // Case, a leading blank and the charge after the symbol do not change the record found.
    for (const std::string answer : {"fe", "Fe", "FE", " Fe", "Fe2+"}) {
        const auto lines = lines_of(lookup(answer));
        const auto at = std::find(lines.begin(), lines.end(), by_symbol[0]);
        // The checks below step back and forward from at, so the test must stop here when the name
        // line is absent.
        ASSERT_NE(at, lines.end()) << answer;
        // Two blank lines before, two after.
        EXPECT_EQ(*(at - 1), " ");
        // The seven lines are compared as one block, which also fixes their order.
        EXPECT_EQ(std::vector<std::string>(at, at + 7), by_symbol) << answer;
        EXPECT_EQ(*(at + 7), " ");
        EXPECT_EQ(*(at + 8), " ");
    }
    // One number before the symbol: by number, with the other widths.
    for (const std::string answer : {"26", "26.9", "26 Fe"}) {
        // The fraction of 26.9 is dropped. The layout tells the two paths apart: the weight is
        // 55.84700 here but 55.8470 by symbol.
        const std::string out = lookup(answer);
        EXPECT_EQ(count_of(out, "                 Name: Iron        "), 1) << answer;
        EXPECT_EQ(count_of(out, "        Atomic Weight:   55.84700\n"), 1) << answer;
        EXPECT_EQ(count_of(out, "      Covalent Radius:  1.170\n"), 1) << answer;
        EXPECT_EQ(count_of(out, "         Waals Radius:  2.440\n"), 1) << answer;
    }
}

TEST(TabulonChemistry, KeysNumbersAndTheSpecialRecords) {
    struct Case {
        std::string answer, name;
    };
    // C next to Ca, and BS next to element 5, show that the whole symbol is matched and not just
    // its first letter.
    const Case cases[] = {
        {"C", "Carbon      "},  {"Ca", "Calcium     "}, {"1", "Hydrogen    "},
        {"5", "Boron       "},  {"D", "Deuterium   "},  {"BS", "Boron-11    "},
        {"ZE", "Zero-scatter"},
    };
    for (const Case &c : cases) {
        const auto names = lines_with(lookup(c.answer), "Name: ");
        // Comparing the whole list also requires that one answer shows exactly one record.
        EXPECT_EQ(names, (std::vector<std::string>{"Name: " + c.name})) << c.answer;
    }
    EXPECT_EQ(count_of(lookup("1"), "     Oxidation States:  -1  1              \n"), 1);
    // Nothing is shown for these, only the wait.
    for (const std::string answer : {"-26", "0", "109", "26 27", "Xx"}) {
        // These are numbers out of range, two numbers in one answer, and an unknown symbol.
        const std::string out = lookup(answer);
        EXPECT_EQ(count_of(out, "Name: "), 0) << answer;
        EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 1) << answer;
    }
}

TEST(TabulonChemistry, WeightsAgreeWithPeriodictable) {
    std::string input;
    const auto refs = calculation_records("weight");
    // calculation_records returns an empty list when its file cannot be opened, and the loops
    // below would then pass without checking anything.
    ASSERT_EQ(refs.size(), 83u);
    for (const auto &r : refs)
        input += r[1] + "\n\n";
    // All look-ups run in one call, so the i-th weight line belongs to the i-th record. The sizes
    // must agree before they are paired.
    const auto weights =
        lines_with(run_with_input(input + "\n", tabu::Chemical_Table_Lookup), "Atomic Weight:");
    ASSERT_EQ(weights.size(), refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // Technetium has no stable isotope: the table gives 97, periodictable the mass number
        // 98 of the other long-lived isotope.
        const double tol = refs[i][2] == "Tc" ? 1.01 : 0.05;
        EXPECT_NEAR(numbers_after(weights[i], "Atomic Weight:").at(0), std::stod(refs[i][3]), tol)
            << refs[i][2];
    }
}

TEST(TabulonChemistry, MenuRunsTheLookupAndReturns) {
    const std::string out = run_with_input("1\nFe\n\n\n0\n", tabu::Chemical_Menu);
    // The menu is printed once on entry and once more after the look-up returns to it.
    EXPECT_EQ(count_of(out, " [1] International Table"), 2);
    EXPECT_EQ(count_of(out, "Name: Iron"), 1);
}

} // namespace
