// The molecular-weight calculator from the menu, typed into as a user would, and its weight
// table against python3-periodictable.
#include "plotter-older/programs/molecular_weight.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/plotter-older/programs/text_window_typing.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace app = curvista_app;
namespace pr = curvista_programs;
using Weight_Lines = std::vector<std::string>;
using Typed_Fields = std::vector<std::optional<std::string>>;

class Molecular_Weight : public lkrn_test_support::Kit_Test {
protected:
    curvista_programs_test::Typist typist{"Molecular weight calculation:"};

    void SetUp() override {
        Kit_Test::SetUp();
        app::install_kit_seam();
        pr::molecular_weight_window = 0;
    }
    // The dialogue typed whole; the window's lines before the last answer.
    Weight_Lines run(Typed_Fields typed) {
        typist.shown.clear();
        typist.type(std::move(typed));
        int a = 0, b = 0, c = 0, id = 1008;
        EXPECT_EQ(app::rw_control(id, a, b, c), 1);
        Weight_Lines lines;
        if (typist.shown.empty())
            return lines;
        std::istringstream s(typist.shown.back());
        for (std::string l; std::getline(s, l);)
            lines.push_back(l);
        return lines;
    }
    static bool has(const Weight_Lines &lines, const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(Molecular_Weight, IronOxide) {
    // A word where the number of types is asked is asked again.
    const Weight_Lines l = run({"two", "2", "fe", "", "2", "O", "0", "3", ""});
    EXPECT_TRUE(has(l, "    Atom   Atomic weight   Stoechiometry        % atomic        % weight"));
    // The rows and totals as gfortran writes them with the same edit descriptors.
    EXPECT_TRUE(has(l, "    Fe             55.8470          2.00           40.00           69.94"));
    EXPECT_TRUE(has(l, "    O              15.9994          3.00           60.00           30.06"));
    EXPECT_TRUE(has(l, " >> Molecular formula   :                   Fe2O3"));
    EXPECT_TRUE(has(l, " >> Molecular weight (g):                  159.69"));
    EXPECT_TRUE(has(l, "   Press [return] key to exit"));
    EXPECT_EQ(pr::molecular_weight_window, 0);
}

TEST_F(Molecular_Weight, CasesOfTheDialogue) {
    struct Case {
        const char *what;
        Typed_Fields typed;
        std::vector<std::string> lines;
    };
    const std::string formula = " >> Molecular formula   :  ";
    const Case cases[] = {
        {"deuterium, a count of 2.5 shown 2",
         {"2", "D", "2.5", "o", "1", ""},
         {"    D               2.0158          2.50           71.43           23.95",
          formula + std::string(18, ' ') + "D2O1"}},
        {"an unknown label ends",
         {"1", "Xx", "1", ""},
         {" >>> incorrect atomic symbol !!", " Press [return] key to continue"}},
        // Longer than the 22 columns: written whole.
        {"a long formula",
         {"6", "C", "100", "H", "200", "N", "100", "O", "500", "Cl", "500", "S", "100", ""},
         {formula + "C100H200N100O500Cl500S100"}},
    };
    for (const Case &c : cases) {
        const Weight_Lines l = run(c.typed);
        for (const std::string &line : c.lines)
            EXPECT_TRUE(has(l, line)) << c.what << ": " << line;
        EXPECT_EQ(pr::molecular_weight_window, 0) << c.what;
    }
    // 0, a negative count and 11 close the window at once; so does closing it.
    for (const Typed_Fields &t : {Typed_Fields{"0"}, Typed_Fields{"-3"}, Typed_Fields{"11"},
                                  Typed_Fields{""}, Typed_Fields{std::nullopt}}) {
        run(t);
        EXPECT_EQ(pr::molecular_weight_window, 0);
    }
}

TEST_F(Molecular_Weight, TableAgreesWithPeriodictable) {
    pr::definition_data();
    EXPECT_EQ(pr::element_symbol[200], "D");
    EXPECT_EQ(pr::element_symbol[102], "LW");
    for (int z = 104; z <= 200; ++z)
        EXPECT_TRUE(pr::element_symbol[z - 1].empty()) << z;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/periodictable_weights.txt");
    int rows = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream s(l);
        int z = 0;
        std::string symbol;
        double w = 0;
        s >> z >> symbol >> w;
        ++rows;
        std::string upper = symbol;
        for (char &ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Lawrencium has no standard weight: the table keeps the mass number 260.
        if (z == 103)
            continue;
        EXPECT_EQ(pr::element_symbol[z - 1], upper) << z;
        // Ge is 72.59 in the table, 72.64 there: 0.05 apart, which single precision rounds up.
        EXPECT_NEAR(pr::element_weight[z - 1], w, 0.0501) << symbol;
    }
    EXPECT_EQ(rows, 104);
}

} // namespace
