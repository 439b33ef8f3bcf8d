/*
 * Checks the classical bond-valence table, its anion list and its reference list against values
 * written out here. The fixture fills the global BVS_Table before a test and releases it
 * afterwards, so the tests read shared state and depend on that pair of calls. Lookups give
 * positions counted from one, with 0 for no match, and the tests subtract 1 before they index a
 * row or column. Single rows are compared exactly, while counts over the whole table catch a stray
 * or lost entry in the rows not written out.
 */
#include "library/bond_valence_tables/bond_valence_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace {

using namespace lkrn_bond_valence_tables;

// The padding blanks stay in the result, so expected keys must carry them too: "B+3 " and not
// "B+3".
std::string field_text(const auto &chars) {
    return std::string(chars.begin(), chars.end());
}

// The reference number decides, not B0: an empty entry still holds B0 = 0.37, but its reference is
// 0.
bool filled(const BVS_Table_Row &r, int j) {
    return r.Refnum[j] != 0;
}

// Fills the table anew for each test, so a test may overwrite or remove it without affecting the
// next one.
class BvsTable : public ::testing::Test {
protected:
    void SetUp() override { Set_BVS_Table(); }
    void TearDown() override { Remove_BVS_Table(); }
    // A missing key gives n = 0: the expectation records the failure, and at() then throws on the
    // wrapped index instead of reading outside the table. The reference is valid until the table
    // is removed.
    static const BVS_Table_Row &row(std::string_view symb) {
        const int n = find_bvs_row(symb);
        EXPECT_GT(n, 0) << symb;
        return BVS_Table.at(n - 1);
    }
};

// The data pointer taken after the first fill shows whether a second fill reuses the storage, and
// the capacity shows whether removal gives the memory back. The last fill leaves a complete table
// for TearDown.
TEST_F(BvsTable, FillKeepsOneAllocationAndRemoveIsHarmlessTwice) {
    ASSERT_EQ(BVS_Table.size(), 246u);
    const BVS_Table_Row *storage = BVS_Table.data();
    // Index 70 is row 71, FE+3, and column 0 is O-2, whose d0 is 1.759. The 9.0 must be gone after
    // the next fill.
    BVS_Table[70].d0[0] = 9.0f; // a second fill writes every row again
    Set_BVS_Table();
    EXPECT_EQ(BVS_Table.data(), storage);
    EXPECT_EQ(BVS_Table[70].d0[0], 1.759f);
    Remove_BVS_Table();
    EXPECT_TRUE(BVS_Table.empty());
    EXPECT_EQ(BVS_Table.capacity(), 0u);
    Remove_BVS_Table();
    EXPECT_EQ(find_bvs_row("FE+3"), 0); // absent table: no row
    Set_BVS_Table();
    ASSERT_EQ(BVS_Table.size(), 246u);
    EXPECT_EQ(BVS_Table[70].d0[0], 1.759f);
}

// A strict comparison of neighbours proves both the order and that no key occurs twice.
TEST_F(BvsTable, KeysInByteOrderWithTheNineRows) {
    int nines = 0;
    for (std::size_t i = 0; i < BVS_Table.size(); ++i) {
        const std::string k = field_text(BVS_Table[i].Symb);
        if (i > 0) {
            EXPECT_LT(field_text(BVS_Table[i - 1].Symb), k) << "row " << i + 1;
        }
        EXPECT_TRUE(k[0] >= 'A' && k[0] <= 'Z') << k;
        // The two tests cover the two symbol lengths: "AG+9" matches from position 2, "V+9 "
        // matches three characters from position 1. The bool result adds 0 or 1.
        nines += k.substr(2) == "+9" || k.substr(1, 3) == "+9 ";
    }
    EXPECT_EQ(nines, 41);
    // An element with a "+9" row also has rows of real oxidation states.
    for (const BVS_Table_Row &r : BVS_Table) {
        // The text before the sign is compared whole, so a row of NA does not count as a row of N.
        const std::string k = field_text(r.Symb), el = k.substr(0, k.find('+'));
        if (k.find("+9") == std::string::npos)
            continue;
        const auto real_state =
            std::count_if(BVS_Table.begin(), BVS_Table.end(), [&](const auto &o) {
                const std::string ok = field_text(o.Symb);
                return ok.substr(0, ok.find('+')) == el && ok.find("+9") == std::string::npos;
            });
        EXPECT_GT(real_state, 0) << k;
    }
    // Row numbers count from one. B+3 comes before BA+2 because the plus sign sorts below the
    // letters.
    const std::map<int, std::string> keys = {{1, "AC+3"},  {18, "B+3 "},  {19, "BA+2"},
                                             {83, "H+1 "}, {128, "NH+1"}, {223, "U+2 "},
                                             {246, "ZR+4"}};
    for (const auto &[n, k] : keys)
        EXPECT_EQ(field_text(BVS_Table[n - 1].Symb), k);
}

// The order of this list defines the column index j of d0, B0 and Refnum, so a changed order would
// attach the parameters to other anions.
TEST_F(BvsTable, AnionList) {
    const char *want[] = {"O-2 ", "F-1 ", "CL-1", "BR-1", "I-1 ", "S-2 ", "SE-2",
                          "TE-2", "N-3 ", "P-3 ", "AS-3", "H-1 ", "O-1 ", "SE-1"};
    for (int j = 0; j < 14; ++j) {
        EXPECT_EQ(field_text(BV_Anion_List[j]), want[j]);
        // The lookup counts from one, which leaves 0 free to mean not found.
        EXPECT_EQ(find_bv_anion(want[j]), j + 1);
    }
    EXPECT_EQ(find_bv_anion("SE-1"), 14);
    EXPECT_EQ(find_bv_anion("O-2"), 1); // padded to "O-2 "
    // No match for an unlisted charge, for lower case, or for five characters, even when the fifth
    // is only a blank.
    EXPECT_EQ(find_bv_anion("CL-2"), 0);
    EXPECT_EQ(find_bv_anion("cl-1"), 0);
    EXPECT_EQ(find_bv_anion("O-2x"), 0);
    EXPECT_EQ(find_bv_anion("O-2  "), 0);
}

// The rows printed in full with the table: (row, key, {anion column, d0, B0, reference}...);
// every other entry of these rows is empty.
struct Cell {
    // Column counted from one as in the anion list: 1 is O-2, 14 is SE-1.
    int j;
    float d0, B0;
    int ref;
};
struct PrintedRow {
    int n;
    const char *key;
    std::vector<Cell> cells;
};

// Each short list of cells is spread over all 14 columns before the comparison, so an entry that
// should be empty is checked as strictly as a filled one. AC+3 lists columns 1 to 4, hence columns
// 5 to 14 must be empty.
TEST_F(BvsTable, PrintedRowsExact) {
    const PrintedRow rows[] = {
        {1,
         "AC+3",
         {{1, 2.24f, 0.37f, 2}, {2, 2.13f, 0.37f, 2}, {3, 2.63f, 0.37f, 2}, {4, 2.75f, 0.40f, 16}}},
        {5,
         "AG+9",
         {{4, 2.22f, 0.37f, 2},
          {5, 2.38f, 0.37f, 2},
          {7, 2.26f, 0.37f, 2},
          {8, 2.51f, 0.37f, 2},
          {9, 1.85f, 0.37f, 2},
          {10, 2.22f, 0.37f, 2},
          {11, 2.30f, 0.37f, 2},
          {12, 1.50f, 0.37f, 2}}},
        {6,
         "AL+3",
         {{1, 1.62f, 0.37f, 5},
          {2, 1.545f, 0.37f, 1},
          {3, 2.032f, 0.37f, 1},
          {4, 2.20f, 0.37f, 2},
          {5, 2.41f, 0.37f, 2},
          {6, 2.21f, 0.37f, 5},
          {7, 2.27f, 0.37f, 2},
          {8, 2.48f, 0.37f, 2},
          {9, 1.79f, 0.37f, 2},
          {10, 2.24f, 0.37f, 2},
          {11, 2.30f, 0.37f, 2},
          {12, 1.45f, 0.37f, 2}}},
        {71,
         "FE+3",
         {{1, 1.759f, 0.37f, 1},
          {2, 1.679f, 0.37f, 1},
          {3, 2.09f, 0.37f, 2},
          {6, 2.149f, 0.37f, 1},
          {9, 1.815f, 0.37f, 10}}},
        {83, "H+1 ", {{1, 0.569f, 0.94f, 5}, {2, 0.70779f, 0.558f, 34}}},
        {157,
         "PR+3",
         {{1, 2.138f, 0.37f, 1},
          {2, 2.022f, 0.37f, 2},
          {3, 2.50f, 0.37f, 2},
          {4, 2.67f, 0.37f, 2},
          {5, 2.89f, 0.37f, 2},
          {6, 2.60f, 0.37f, 2},
          {8, 2.90f, 0.37f, 2},
          {9, 2.30f, 0.37f, 2},
          {10, 2.68f, 0.37f, 2},
          {11, 2.75f, 0.37f, 2},
          {12, 2.02f, 0.37f, 2},
          {14, 2.72f, 0.37f, 2}}},
        {223, "U+2 ", {{13, 2.08f, 0.37f, 5}}},
        {227,
         "U+6 ",
         {{1, 2.051f, 0.519f, 18},
          {2, 1.98f, 0.40f, 16},
          {3, 2.42f, 0.40f, 16},
          {9, 1.93f, 0.35f, 5}}},
        {246,
         "ZR+4",
         {{1, 1.928f, 0.37f, 1},
          {2, 1.846f, 0.37f, 1},
          {3, 2.33f, 0.37f, 2},
          {4, 2.48f, 0.37f, 2},
          {5, 2.69f, 0.37f, 2},
          {6, 2.41f, 0.37f, 2},
          {7, 2.53f, 0.37f, 2},
          {8, 2.67f, 0.37f, 2},
          {9, 2.11f, 0.37f, 2},
          {10, 2.52f, 0.37f, 2},
          {11, 2.57f, 0.37f, 2},
          {12, 1.79f, 0.37f, 2}}},
    };
    for (const PrintedRow &p : rows) {
        const BVS_Table_Row &r = BVS_Table.at(p.n - 1);
        EXPECT_EQ(field_text(r.Symb), p.key);
        std::array<Cell, 14> want{};
        // Start from empty entries, which have B0 = 0.37 and zeros elsewhere; the listed cells
        // then replace theirs.
        for (int j = 0; j < 14; ++j)
            want[j] = {j + 1, 0.0f, 0.37f, 0};
        for (const Cell &c : p.cells)
            want[c.j - 1] = c;
        for (int j = 0; j < 14; ++j) {
            // Exact equality is meant: the table has to hold the same float as the literal here,
            // without a tolerance.
            EXPECT_EQ(r.d0[j], want[j].d0) << p.key << " column " << j + 1;
            EXPECT_EQ(r.B0[j], want[j].B0) << p.key << " column " << j + 1;
            EXPECT_EQ(r.Refnum[j], want[j].ref) << p.key << " column " << j + 1;
        }
    }
}

// Each of the 246 x 14 = 3444 entries is counted once as filled or empty, so the two expected
// totals, 1300 and 2144, must add up to 3444 whenever one of them is changed.
TEST_F(BvsTable, EntriesFilledOrEmptyAndAtMostTwelveARow) {
    int n_filled = 0, n_empty = 0;
    for (std::size_t i = 0; i < BVS_Table.size(); ++i) {
        const BVS_Table_Row &r = BVS_Table[i];
        int in_row = 0;
        for (int j = 0; j < 14; ++j) {
            EXPECT_GT(r.B0[j], 0.0f);
            if (filled(r, j)) {
                ++in_row;
                EXPECT_GT(r.d0[j], 0.0f);
                EXPECT_LE(r.Refnum[j], 35);
            } else {
                // An empty entry has a fixed form, d0 = 0 with B0 = 0.37, so code that reads it
                // without looking at the reference still gets a nonzero B0 to divide by.
                EXPECT_EQ(r.d0[j], 0.0f);
                EXPECT_EQ(r.B0[j], 0.37f);
            }
        }
        EXPECT_LE(in_row, 12) << field_text(r.Symb);
        // A row marked as not transcribed may be empty; the others need at least one entry.
        if (bvs_row_transcribed(static_cast<int>(i) + 1)) {
            EXPECT_GE(in_row, 1) << field_text(r.Symb);
        }
        n_filled += in_row;
        n_empty += 14 - in_row;
    }
    // 1311 and 2133 in the suite's table; the eleven entries of the source's earlier edition
    // that the 2011 edition no longer gives are empty here (see the generator's log).
    EXPECT_EQ(n_filled, 1311 - 11);
    EXPECT_EQ(n_empty, 2133 + 11);
}

// The same 1300 filled entries are split in three ways: by anion, by reference and by B0. The
// expected numbers of each split have to stay consistent with that total.
TEST_F(BvsTable, CountsPerAnionReferenceAndB0) {
    // Suite counts and, second, the entries the 2011 edition does not give.
    const std::array<std::array<int, 2>, 14> per_anion = {{{182, 4},
                                                           {169, 0},
                                                           {142, 2},
                                                           {125, 1},
                                                           {99, 0},
                                                           {128, 2},
                                                           {78, 0},
                                                           {70, 0},
                                                           {109, 2},
                                                           {68, 0},
                                                           {68, 0},
                                                           {68, 0},
                                                           {1, 0},
                                                           {4, 0}}};
    // For O-2 the check reads 182 - 4 = 178. The first numbers add up to 1311 and the second to
    // 11, which gives the 1300 of the previous test.
    for (int j = 0; j < 14; ++j) {
        int n = 0;
        for (const BVS_Table_Row &r : BVS_Table)
            n += filled(r, j);
        EXPECT_EQ(n, per_anion[j][0] - per_anion[j][1]) << field_text(BV_Anion_List[j]);
    }
    // The corrections cancel in part: -3 for reference 1, +2 for 2, -9 for 5 and -1 for 32 make
    // -11 together.
    const std::map<int, int> per_ref = {
        {1, 131 - 3}, {2, 794 + 2}, {3, 0},   {4, 2},      {5, 267 - 9}, {6, 0},  {7, 1},
        {8, 0},       {9, 1},       {10, 19}, {11, 2},     {12, 7},      {13, 1}, {14, 0},
        {15, 6},      {16, 68},     {17, 1},  {18, 1},     {19, 3},      {20, 1}, {21, 0},
        {22, 0},      {23, 1},      {24, 0},  {25, 0},     {26, 1},      {27, 2}, {28, 0},
        {29, 0},      {30, 0},      {31, 0},  {32, 1 - 1}, {33, 0},      {34, 1}, {35, 0}};
    std::map<int, int> got;
    std::map<float, int> b0;
    for (const BVS_Table_Row &r : BVS_Table)
        for (int j = 0; j < 14; ++j)
            if (filled(r, j)) {
                // Operator [] starts a new key at zero, so a reference that no entry uses compares
                // equal to an expected 0 below.
                ++got[r.Refnum[j]];
                ++b0[r.B0[j]];
            }
    for (const auto &[ref, n] : per_ref)
        EXPECT_EQ(got[ref], n) << "reference " << ref;
    // 1171 + 63 + 57 = 1291 entries have one of the three common values; the nine that remain are
    // listed in the next test.
    EXPECT_EQ(b0[0.37f], 1180 - 9);
    EXPECT_EQ(b0[0.35f], 66 - 3);
    EXPECT_EQ(b0[0.40f], 56 + 1);
}

// The count finds exactly nine entries outside 0.37, 0.35 and 0.40, and the list names nine
// different ones, so together they show that the list is complete.
TEST_F(BvsTable, TheNineOtherB0Entries) {
    struct Odd {
        const char *key, *anion;
        float d0, B0;
        int ref;
    };
    const Odd odd[] = {{"CO+9", "O-2 ", 1.655f, 0.42f, 15},    {"CR+9", "O-2 ", 1.79f, 0.34f, 15},
                       {"FE+9", "O-2 ", 1.74f, 0.38f, 15},     {"H+1 ", "O-2 ", 0.569f, 0.94f, 5},
                       {"H+1 ", "F-1 ", 0.70779f, 0.558f, 34}, {"MO+9", "O-2 ", 1.879f, 0.30f, 26},
                       {"PB+2", "O-2 ", 1.963f, 0.49f, 17},    {"U+6 ", "O-2 ", 2.051f, 0.519f, 18},
                       {"V+9 ", "O-2 ", 1.81f, 0.34f, 15}};
    int others = 0;
    for (const BVS_Table_Row &r : BVS_Table)
        for (int j = 0; j < 14; ++j)
            others += filled(r, j) && r.B0[j] != 0.37f && r.B0[j] != 0.35f && r.B0[j] != 0.40f;
    EXPECT_EQ(others, 9);
    for (const Odd &o : odd) {
        const BVS_Table_Row &r = row(o.key);
        const int j = find_bv_anion(o.anion) - 1;
        // Key and anion are looked up rather than numbered, so these checks also exercise both
        // search functions.
        EXPECT_EQ(r.d0[j], o.d0) << o.key;
        EXPECT_EQ(r.B0[j], o.B0) << o.key;
        EXPECT_EQ(r.Refnum[j], o.ref) << o.key;
    }
}

// Collects the cations that fill the O-1 and SE-1 columns; the results come in table order, which
// is byte order of the keys.
TEST_F(BvsTable, RareColumnsOnlyInTheirRows) {
    const int o1 = find_bv_anion("O-1 ") - 1, se1 = find_bv_anion("SE-1") - 1,
              se2 = find_bv_anion("SE-2") - 1;
    std::vector<std::string> with_o1, with_se1;
    for (const BVS_Table_Row &r : BVS_Table) {
        if (filled(r, o1))
            with_o1.push_back(field_text(r.Symb));
        if (filled(r, se1))
            with_se1.push_back(field_text(r.Symb));
    }
    EXPECT_EQ(with_o1, std::vector<std::string>{"U+2 "});
    EXPECT_EQ(with_se1, (std::vector<std::string>{"GA+1", "MN+9", "PR+3", "RH+9"}));
    // These rows give SE-1 and leave SE-2 empty, so a reader that tries only SE-2 finds nothing
    // for them.
    for (const char *k : {"MN+9", "PR+3", "RH+9"})
        EXPECT_FALSE(filled(row(k), se2)) << k;
}

// Pairs a cation and an anion the way a caller does, including pairs whose row exists but whose
// entry is empty. BR-1 is empty for AG+1 although AG+9 has it.
TEST_F(BvsTable, LookupsAsTheBuildersReadThem) {
    struct Case {
        const char *cation, *anion;
        float d0, B0;
        int ref;
    };
    const Case cases[] = {{"FE+3", "O-2 ", 1.759f, 0.37f, 1},
                          {"FE+3", "BR-1", 0.0f, 0.37f, 0},
                          {"AG+9", "BR-1", 2.22f, 0.37f, 2},
                          {"AG+1", "BR-1", 0.0f, 0.37f, 0},
                          {"U+2 ", "O-1 ", 2.08f, 0.37f, 5}};
    for (const Case &c : cases) {
        const BVS_Table_Row &r = row(c.cation);
        const int j = find_bv_anion(c.anion) - 1;
        // Stops before an unknown anion could turn into the index -1.
        ASSERT_GE(j, 0);
        EXPECT_EQ(r.d0[j], c.d0) << c.cation << c.anion;
        EXPECT_EQ(r.B0[j], c.B0) << c.cation << c.anion;
        EXPECT_EQ(r.Refnum[j], c.ref) << c.cation << c.anion;
    }
    EXPECT_EQ(find_bvs_row("B+3 "), 18);
    EXPECT_EQ(find_bvs_row("B+3"), 18);
    // The key must match as a whole and in upper case. "B+3x" and "B+3." differ in the fourth
    // character alone, "B+3  " is one blank too long, and AG+4 and FE+5 have no row.
    for (const char *none : {"B+3x", "B+3.", "b+3 ", "Fe+3", "AG+4", "FE+5", "B+3  "})
        EXPECT_EQ(find_bvs_row(none), 0) << none;
    EXPECT_EQ(find_bvs_row("AG+1"), 2);
    EXPECT_EQ(find_bvs_row("AG+9"), 5);
}

// A marked row still has its place and key in the table, so the row numbers after it do not shift.
TEST_F(BvsTable, RowsTheSourceDoesNotGiveAreMarked) {
    const std::vector<std::string> want = {"BI+2", "MO+3", "MO+4", "O+2 ", "SN+3", "TC+7", "W+5 "};
    std::vector<std::string> marked;
    for (int n = 1; n <= 246; ++n)
        if (!bvs_row_transcribed(n))
            marked.push_back(field_text(BVS_Table[n - 1].Symb));
    EXPECT_EQ(marked, want);
    // Compared exactly, with the leading and the trailing blank.
    EXPECT_EQ(not_transcribed_text, " Bond-valence parameters not transcribed for: ");
}

// No fixture is needed, since the reference list is read here without any fill. The reference
// number of an entry is the index itself, with no 1 subtracted.
TEST(BvReferenceList, EntriesCiteTheirPublications) {
    // Index 0 belongs to the reference 0 of empty entries. The 7 letters and 73 blanks make a
    // field of 80 characters.
    EXPECT_EQ(field_text(BV_Reference_List[0]), std::string("Unknown") + std::string(73, ' '));
    // Year and volume/pages of each publication, as the reports must cite them.
    const std::map<int, std::array<const char *, 2>> cite = {
        {1, {"1985", "B41, 244-247 (empirical)"}},
        {2, {"1991", "B47, 192-197 (extrapolated)"}},
        {3, {"2001", "B57, 278-287 (includes second neighbours)"}},
        {4, {"1995", "Inorg. Chim. Acta 232, 161-165"}},
        {5, {"", "private communication"}},
        {6, {"1984", "Inorg. Chem. 23, 4506-4508"}},
        {7, {"1997", "Inorg. Chem. 36, 4888-4890"}},
        {8, {"1998", "Inorg. Chem. 37, 2086-2088"}},
        {9, {"1998", "Inorg. Chem. 37, 4149-4151"}},
        {10, {"1993", "Inorg. Chem. 32, 4102-4105"}},
        {11, {"1997", "Inorg. Chem. 36, 3394-3397"}},
        {12, {"1999", "Acta Cryst. B56, 455-465"}},
        {13, {"2002", "Chinese Sci. Bul. 47, 978-980"}},
        {14, {"1963", "Ark. Kemi 21, 471"}},
        {15, {"1975", "Monatshefte Chem. 106, 779"}},
        {16, {"1978", "J. Less Common Metals 62, 1"}},
        {17, {"2001", "Z. Krist. 216, 245"}},
        {18, {"1997", "Can. Miner. 35, 1551-1570"}},
        {19, {"2000", "Acta Cryst. B56, 565-569"}},
        {20, {"1996", "J. Amer. Chem. Soc. 118, 11555"}},
        {21, {"1999", "Inorg. Chem. 38, 1031-1034"}},
        {22, {"1999", "Inorg. Chem. 38, 3926-3930"}},
        {23, {"2000", "Inorg. Chem. 39, 2065-2068"}},
        {24, {"1999", "Structure and Bonding 93, 1-66"}},
        {25, {"1999", "J. Phys. Chem. A 103, 4752-4754"}},
        {26, {"2000", "Solid State Sci. 2, 383-387"}},
        {27, {"2001", "Polyhedron 20, 2137"}},
        {28, {"2002", "Inorg. Chem. 42, 118-121"}},
        {29, {"2002", "J. Solid State Chem. 165, 48-55"}},
        {30, {"2004", "Acta Cryst. B60, 174-178"}},
        {31, {"2004", "Z. Krist. 219, 267-271"}},
        {32, {"", "rivate communication"}},
        {33, {"2011", "Phys. Status Solidi A 208, no. 8, 1746-1753"}},
        {34, {"2013", "Structure and Bonding 158, 91-128"}},
        {35, {"2004", "Solid State Ionics 168, 281-290"}}};
    for (const auto &[n, c] : cite) {
        const std::string e = field_text(BV_Reference_List[n]);
        // An empty year is found at position 0 of any text, so references 5 and 32 are checked by
        // their second string alone.
        EXPECT_NE(e.find(c[0]), std::string::npos) << n << ": " << e;
        EXPECT_NE(e.find(c[1]), std::string::npos) << n << ": " << e;
        // The text has to start in the first character, with padding at the end only.
        EXPECT_NE(e[0], ' ') << n;
    }
    // Reference 14 holds two publications in one entry; the map above covers the first of them.
    EXPECT_NE(field_text(BV_Reference_List[14]).find("(1975) Acta Cryst. B31, 2294"),
              std::string::npos);
}

} // namespace
