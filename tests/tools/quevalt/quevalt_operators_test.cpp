// quevalt on structure files that give their group as SYMM lines, the whole list in any
// order: the multiplicities of the listing are those of International Tables.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/quevalt/quevalt_test_util.h"

namespace {

using namespace quevalt_test;

struct Operator_Case {
    const char *group;
    const char *cell;
    std::vector<std::string> ops; // International Tables order, the identity first
    std::vector<std::string> atoms;
    std::vector<int> mult; // Wyckoff multiplicities
};

const std::vector<Operator_Case> &cases() {
    static const std::vector<Operator_Case> c = {
        {"P 21 21 21",
         "9.1 10.2 11.3 90 90 90",
         {"x,y,z", "-x+1/2,-y,z+1/2", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2"},
         {"Si1 Si 0.1 0.2 0.3 0.5 1.0", "O1 O 0.3 0.45 0.1 0.5 1.0"},
         {4, 4}},
        // The centring written out, as a CIF loop gives it.
        {"C 1 2/c 1",
         "9.1 10.2 11.3 90 101 90",
         {"x,y,z", "-x,y,-z+1/2", "-x,-y,-z", "x,-y,z+1/2", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z+1/2",
          "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z+1/2"},
         {"Si1 Si 0 0.3 0.25 0.5 1.0", "O1 O 0.15 0.1 0.4 0.5 1.0"},
         {4, 8}},
        {"P 63/m m c",
         "9.1 9.1 11.3 90 90 120",
         {"x,y,z",        "x-y,x,z+1/2",  "-y,x-y,z",      "-x,-y,z+1/2",    "-x+y,-x,z",
          "y,-x+y,z+1/2", "-y,-x,-z+1/2", "-x,-x+y,-z",    "-x+y,y,-z+1/2",  "y,x,-z",
          "x,x-y,-z+1/2", "x-y,-y,-z",    "-x,-y,-z",      "-x+y,-x,-z+1/2", "y,-x+y,-z",
          "x,y,-z+1/2",   "x-y,x,-z",     "-y,x-y,-z+1/2", "y,x,z+1/2",      "x,x-y,z",
          "x-y,-y,z+1/2", "-y,-x,z",      "-x,-x+y,z+1/2", "-x+y,y,z"},
         {"Mg1 Mg 0 0 0 0.5 1.0", "O1 O 0.33333 0.66667 0.06 0.5 1.0",
          "O2 O 0.12 0.33 0.07 0.5 1.0"},
         {2, 4, 24}},
    };
    return c;
}

// The Mult column of the listing's atom table, in the order of the atoms.
std::vector<int> listed_multiplicities(const std::string &listing, std::size_t n) {
    std::vector<int> m;
    const std::vector<std::string> rows = block(listing, "    Atom      Chem", n + 2);
    for (std::size_t i = 2; i < rows.size(); ++i) {
        std::istringstream in(rows[i]);
        std::string label, chem;
        double x = 0;
        int mult = 0;
        in >> label >> chem;
        for (int k = 0; k < 5; ++k)
            in >> x;
        in >> mult;
        m.push_back(mult);
    }
    return m;
}

TEST(QuevaltOperators, SymmLinesInAnyOrderGiveTheWyckoffMultiplicities) {
    lkrn_test::Scratch_Dir dir;
    for (const Operator_Case &c : cases()) {
        // The identity first, second and last; the others in their order.
        for (std::size_t at : {std::size_t{0}, std::size_t{1}, c.ops.size() - 1}) {
            SCOPED_TRACE(std::string(c.group) + ", identity at " + std::to_string(at + 1));
            std::vector<std::string> ops(c.ops.begin() + 1, c.ops.end());
            ops.insert(ops.begin() + static_cast<std::ptrdiff_t>(at), c.ops.front());
            std::string text = "Title ops\nCell " + std::string(c.cell) + "\n";
            for (const std::string &o : ops)
                text += "SYMM " + o + "\n";
            for (const std::string &a : c.atoms)
                text += "Atom " + a + "\n";
            lkrn_test::write_file("ops.lkf", text);
            run({"ops"});
            EXPECT_EQ(listed_multiplicities(lkrn_test::read_file("ops.bvs"), c.atoms.size()),
                      c.mult);
        }
    }
}

// A symbol beside the SYMM lines: the symbol of their own group reads as before; that of
// another group (a subgroup, another centring, another setting) is refused naming the first
// SYMM line, exit status 1 and no listing: the symbol won without a word.
TEST(QuevaltOperators, SymbolBesideSymmLinesOfAnotherGroupIsRefused) {
    lkrn_test::Scratch_Dir dir;
    const char *others[] = {"P 21 21 2", "C 1 2/m 1", "P 63/m"};
    std::size_t k = 0;
    for (const Operator_Case &c : cases()) {
        for (const char *symbol : {c.group, others[k++]}) {
            SCOPED_TRACE(std::string(c.group) + " with Spgr " + symbol);
            std::string text = "Title ops\nCell " + std::string(c.cell) + "\nSpgr " + symbol + "\n";
            for (const std::string &o : c.ops)
                text += "SYMM " + o + "\n";
            for (const std::string &a : c.atoms)
                text += "Atom " + a + "\n";
            lkrn_test::write_file("ops.lkf", text);
            std::filesystem::remove("ops.bvs");
            const auto p = lkrn_test::run_process(QUEVALT_PATH, {"ops"}, dir.path());
            if (symbol == c.group) {
                // These few atoms make no bond; the listing is still written.
                EXPECT_FALSE(has(p.out, "another group")) << p.out;
                EXPECT_EQ(listed_multiplicities(lkrn_test::read_file("ops.bvs"), c.atoms.size()),
                          c.mult);
                continue;
            }
            EXPECT_EQ(p.status, 1) << p.out;
            EXPECT_TRUE(has(p.out, std::string("ops.lkf, line 4: The SYMM lines give another "
                                               "group than the symbol ") +
                                       symbol))
                << p.out;
            EXPECT_FALSE(std::filesystem::exists("ops.bvs"));
        }
    }
}

// The listing names each operator's element as International Tables print it: a mirror or a
// glide through the long diagonal of a hexagonal cell is "2x,x,z", its free z not doubled
// with the x it follows at half rate. Groups of the trigonal, hexagonal and orthorhombic
// systems, rhombohedral on hexagonal axes among them.
TEST(QuevaltOperators, ListedElementsReadAsInInternationalTables) {
    lkrn_test::Scratch_Dir dir;
    struct Element_Case {
        const char *group, *cell;
        std::vector<std::pair<std::string, std::string>> ops; // operator, its element
    };
    const std::vector<Element_Case> element_cases = {
        {"P -3 m 1",
         "4.1 4.1 5.2 90 90 120",
         {{"y,x,-z", "2 x,x,0"},
          {"-x,-x+y,-z", "2 0,y,0"},
          {"-y,-x,z", "m x,-x,z"},
          {"-x+y,y,z", "m x,2x,z"},
          {"x,x-y,z", "m 2x,x,z"}}},
        {"P 63 m c",
         "3.2 3.2 5.2 90 90 120",
         {{"x,x-y,z", "m 2x,x,z"},
          {"-x+y,y,z", "m x,2x,z"},
          {"y,x,z+1/2", "c x,x,z"},
          {"x-y,-y,z+1/2", "c x,0,z"},
          {"-x,-x+y,z+1/2", "c 0,y,z"}}},
        {"R -3 c",
         "4.76 4.76 12.99 90 90 120",
         {{"x,x-y,z+1/2", "c 2x,x,z"}, {"-x+y,y,z+1/2", "c x,2x,z"}, {"y,x,-z+1/2", "2 x,x,1/4"}}},
        {"P n m a",
         "5.1 6.2 7.3 90 90 90",
         {{"x,-y+1/2,z", "m x,1/4,z"}, {"x+1/2,y,-z+1/2", "a x,y,1/4"}}},
    };
    for (const Element_Case &c : element_cases) {
        SCOPED_TRACE(c.group);
        lkrn_test::write_file("els.lkf", "Title elements\nCell " + std::string(c.cell) + "\nSpgr " +
                                             c.group + "\nAtom O O 0.1 0.2 0.3 0.5 1.0\n");
        run({"els"});
        const std::string listing = lkrn_test::read_file("els.bvs");
        for (const auto &[op, element] : c.ops) {
            std::string found;
            for (const std::string &line : lkrn_test::lines_of(listing)) {
                const std::size_t at = line.find("): " + op + " ");
                if (line.rfind(" => SYMM(", 0) == 0 && at != std::string::npos &&
                    line.find("Symbol: ") != std::string::npos)
                    found = line.substr(line.find("Symbol: ") + 8);
            }
            EXPECT_EQ(found, element) << op;
        }
    }
}

} // namespace
