// The Wyckoff table: rows, finds and the reference positions.
#include "library/symmetry_tables/sym_table.h"

#include "library/symmetry_tables/sym_table_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/text_table.h"

namespace tab = lkrn_symmetry_tables;
namespace tabd = lkrn_symmetry_tables::detail;

namespace {

// Fills two global tables before each test and releases them afterwards, so no test sees rows that
// another has altered. The space-group table is filled too because the key checks look up each
// Wyckoff key there. Row pointers returned by the finders are used within the test body, while the
// tables are still filled.
class WyckoffInfo : public ::testing::Test {
protected:
    void SetUp() override {
        tab::set_wyckoff_info();
        tab::set_spgr_info();
    }
    void TearDown() override {
        tab::remove_wyckoff_info();
        tab::remove_spgr_info();
    }
};

// Cuts at each separator and keeps empty parts, so "0,,0" gives three parts and an empty string
// gives one empty part. That lets the caller reject a triplet by its part count alone. The parts
// are views into the caller's characters and must not outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        // When no separator is left, p is npos and substr(0, npos) takes the whole remainder, so
        // the last part needs no separate case.
        const auto p = s.find(sep);
        out.push_back(s.substr(0, p));
        if (p == std::string_view::npos)
            return out;
        s.remove_prefix(p + 1);
    }
}

// The triplet grammar of the table: constants, variable terms and variable terms plus a
// fraction; x introduced in the first component, y in the second, z only in the third.
bool triplet_ok(std::string_view t, std::set<char> *vars) {
    static const std::set<std::string_view> constants{"0",   "1/2", "1/3", "2/3", "1/4", "3/4",
                                                      "1/6", "5/6", "1/8", "3/8", "5/8", "7/8"};
    static const std::set<std::string_view> terms{"x", "y", "z", "-x", "-y", "2x"};
    static const std::set<std::string_view> plus{"x+1/2",  "x+1/4",  "y+1/2", "y+1/4",
                                                 "-x+1/2", "-y+1/2", "-y+1/4"};
    const auto comps = split(t, ',');
    if (comps.size() != 3 || t.size() > 15 || t.find(' ') != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto c = comps[i];
        if (constants.count(c))
            continue;
        if (!terms.count(c) && !plus.count(c))
            return false;
        // Indexing is in range because every string in terms and plus contains one of x, y or z;
        // "-y+1/4" gives 'y' and "2x" gives 'x'.
        const char var = c[c.find_first_of("xyz")];
        // A letter seen for the first time must belong to this component. "x,2x,z" passes, since
        // the second component reuses x and z first appears third. "0,z,0" fails, because z would
        // be introduced where y belongs.
        if (!vars->count(var) && var != "xyz"[i])
            return false;
        vars->insert(var);
    }
    return true;
}

std::vector<std::vector<std::string>> read_wyckoff_tsv(const std::string &name) {
    return test_support::read_text_table("symmetry_tables/" + name, '\t');
}

} // namespace

// Runs without the fixture because it drives the filling and releasing itself. It starts with a
// release so that rows left by earlier code cannot hide a lookup that should fail on an empty
// table.
TEST(WyckoffInfoLifecycle, FillOnceReleaseAndRefill) {
    tab::remove_wyckoff_info();
    EXPECT_TRUE(tab::Wyckoff_Info.empty());
    EXPECT_EQ(tab::find_wyckoff_info("P 1"), nullptr);
    tab::set_wyckoff_info();
    ASSERT_EQ(tab::Wyckoff_Info.size(), 273u);
    const auto *storage = tab::Wyckoff_Info.data();
    // Spoils one count on purpose. The second fill must put 26 back while data() stays the same,
    // which shows that a repeated fill rewrites the rows in place and does not append or
    // reallocate.
    tab::Wyckoff_Info[58].Num_Orbits = 0;
    tab::set_wyckoff_info();
    EXPECT_EQ(tab::Wyckoff_Info.data(), storage);
    EXPECT_EQ(tab::Wyckoff_Info[58].Num_Orbits, 26);
    tab::remove_wyckoff_info();
    EXPECT_TRUE(tab::Wyckoff_Info.empty());
    tab::set_wyckoff_info();
    EXPECT_EQ(tab::Wyckoff_Info[58].Orbit_Rep[25], "x,y,1/2");
    tab::remove_wyckoff_info();
}

// Walks the rows in table order against the space-group table. The order matters: group numbers
// may not fall, and settings of one group must be adjacent for the per-group count to work.
TEST_F(WyckoffInfo, KeysCountsAndOrder) {
    std::set<std::string_view> keys;
    std::map<int, int> count_of_group;
    int previous_it = 0, special = 0, zero = 0;
    for (std::size_t n = 0; n < tab::Wyckoff_Info.size(); ++n) {
        const auto &w = tab::Wyckoff_Info[n];
        SCOPED_TRACE(std::string(w.HM_Symbol));
        EXPECT_TRUE(keys.insert(w.HM_Symbol).second) << "duplicate key";
        EXPECT_GE(w.HM_Symbol.size(), 3u);
        EXPECT_LE(w.HM_Symbol.size(), 12u);
        const auto *setting = tab::find_spgr_info_hm(w.HM_Symbol);
        ASSERT_NE(setting, nullptr) << "key is no setting";
        // Finding a setting is not enough; its symbol must be the key itself, so a match through
        // some other spelling would show up here.
        EXPECT_EQ(setting->HM_Symbol, w.HM_Symbol);
        EXPECT_GE(setting->IT_Num, previous_it);
        // The first setting of a group adds to the total, and later settings must have the same
        // number of positions. "P N N N:1" and "P N N N" both list 12, which are counted once.
        if (setting->IT_Num != previous_it) {
            special += w.Num_Orbits;
            count_of_group[setting->IT_Num] = w.Num_Orbits;
        } else {
            EXPECT_EQ(count_of_group[setting->IT_Num], w.Num_Orbits);
        }
        previous_it = setting->IT_Num;
        EXPECT_LE(w.Num_Orbits, 26);
        zero += w.Num_Orbits == 0;
        // Filled slots must be contiguous from the start: with 9 positions, slots 0 to 8 hold text
        // and 9 to 25 are empty. Readers can therefore stop at Num_Orbits.
        for (int k = 0; k < 26; ++k)
            EXPECT_EQ(w.Orbit_Rep[static_cast<std::size_t>(k)].empty(), k >= w.Num_Orbits);
        // ":1" stands directly before origin choice 2, ":R" directly after hexagonal axes.
        const auto hm = w.HM_Symbol;
        // The length test keeps size() - 2 from wrapping below zero. Using at() makes a suffixed
        // key at the wrong end of the table throw instead of reading outside it, including n - 1
        // at n = 0, which wraps to a huge index.
        if (hm.size() > 2 && hm.substr(hm.size() - 2) == ":1") {
            EXPECT_EQ(tab::Wyckoff_Info.at(n + 1).HM_Symbol, hm.substr(0, hm.size() - 2));
        }
        if (hm.size() > 2 && hm.substr(hm.size() - 2) == ":R") {
            EXPECT_EQ(tab::Wyckoff_Info.at(n - 1).HM_Symbol, hm.substr(0, hm.size() - 2));
        }
    }
    // Numbers that do not fall, end at 230 and have 230 distinct values leave no group out.
    EXPECT_EQ(previous_it, 230);
    EXPECT_EQ(count_of_group.size(), 230u);
    EXPECT_EQ(special, 1501);
    EXPECT_EQ(zero, 13);
}

TEST_F(WyckoffInfo, TripletGrammar) {
    // free_count is indexed by the number of distinct letters in a triplet, 0 to 3. The last entry
    // must stay zero: three free variables would be the general position, which the table leaves
    // out.
    int free_count[4] = {0, 0, 0, 0}, minus_x_first = 0, total = 0;
    std::size_t longest = 0;
    for (const auto &w : tab::Wyckoff_Info) {
        for (int k = 0; k < w.Num_Orbits; ++k) {
            const auto t = w.Orbit_Rep[static_cast<std::size_t>(k)];
            std::set<char> vars;
            EXPECT_TRUE(triplet_ok(t, &vars)) << w.HM_Symbol << " " << char('a' + k) << " " << t;
            ++free_count[vars.size()];
            ++total;
            longest = std::max(longest, t.size());
            minus_x_first += t.substr(0, 3) == "-x,";
        }
    }
    EXPECT_EQ(total, 1783);
    EXPECT_EQ(free_count[0], 767);
    EXPECT_EQ(free_count[1], 832);
    EXPECT_EQ(free_count[2], 184);
    EXPECT_EQ(free_count[3], 0);
    // Twelve characters is the length of "1/8,y,-y+1/4", one more than "1/2,1/2,1/2".
    EXPECT_EQ(longest, 12u);
    EXPECT_EQ(minus_x_first, 1);
}

TEST_F(WyckoffInfo, PrintedRows) {
    struct Row {
        std::string_view key;
        std::vector<std::string_view> reps;
    };
    const Row rows[] = {
        {"P 1", {}},
        {"P -1",
         {"0,0,0", "0,0,1/2", "0,1/2,0", "1/2,0,0", "1/2,1/2,0", "1/2,0,1/2", "0,1/2,1/2",
          "1/2,1/2,1/2"}},
        {"P 2/M",
         {"0,0,0", "0,1/2,0", "0,0,1/2", "1/2,0,0", "1/2,1/2,0", "0,1/2,1/2", "1/2,0,1/2",
          "1/2,1/2,1/2", "0,y,0", "1/2,y,0", "0,y,1/2", "1/2,y,1/2", "x,0,z", "x,1/2,z"}},
        {"C 2/M",
         {"0,0,0", "0,1/2,0", "0,0,1/2", "0,1/2,1/2", "1/4,1/4,0", "1/4,1/4,1/2", "0,y,0",
          "0,y,1/2", "x,0,z"}},
        {"A 2/M",
         {"0,0,0", "0,1/2,0", "1/2,0,1/2", "1/2,1/2,1/2", "0,1/4,1/4", "1/2,1/4,3/4", "0,y,0",
          "1/2,y,1/2", "x,0,z"}},
        {"I 2/M",
         {"0,0,0", "0,1/2,0", "1/2,0,0", "1/2,1/2,0", "3/4,1/4,3/4", "1/4,1/4,3/4", "0,y,0",
          "1/2,y,0", "x,0,z"}},
        {"P M M M",
         {"0,0,0",       "1/2,0,0",   "0,0,1/2", "1/2,0,1/2", "0,1/2,0",   "1/2,1/2,0", "0,1/2,1/2",
          "1/2,1/2,1/2", "x,0,0",     "x,0,1/2", "x,1/2,0",   "x,1/2,1/2", "0,y,0",     "0,y,1/2",
          "1/2,y,0",     "1/2,y,1/2", "0,0,z",   "0,1/2,z",   "1/2,0,z",   "1/2,1/2,z", "0,y,z",
          "1/2,y,z",     "x,0,z",     "x,1/2,z", "x,y,0",     "x,y,1/2"}},
        {"P N N N:1",
         {"0,0,0", "1/2,0,0", "0,0,1/2", "0,1/2,0", "1/4,1/4,1/4", "3/4,3/4,3/4", "x,0,0",
          "x,0,1/2", "0,y,0", "1/2,y,0", "0,0,z", "0,1/2,z"}},
        {"P N N N",
         {"1/4,1/4,1/4", "3/4,1/4,1/4", "1/4,1/4,3/4", "1/4,3/4,1/4", "1/2,1/2,1/2", "0,0,0",
          "x,1/4,1/4", "x,1/4,3/4", "1/4,y,1/4", "3/4,y,1/4", "1/4,1/4,z", "1/4,3/4,z"}},
        {"R 3", {"0,0,z"}},
        {"R 3:R", {"x,x,x"}},
        {"R 3 2", {"0,0,0", "0,0,1/2", "0,0,z", "x,0,0", "x,0,1/2"}},
        {"R 3 2:R", {"0,0,0", "1/2,1/2,1/2", "x,x,x", "0,y,-y", "1/2,y,-y"}},
        {"P 6/M M M",
         {"0,0,0", "0,0,1/2", "1/3,2/3,0", "1/3,2/3,1/2", "0,0,z", "1/2,0,0", "1/2,0,1/2",
          "1/3,2/3,z", "1/2,0,z", "x,0,0", "x,0,1/2", "x,2x,0", "x,2x,1/2", "x,0,z", "x,2x,z",
          "x,y,0", "x,y,1/2"}},
        {"P M -3 M",
         {"0,0,0", "1/2,1/2,1/2", "0,1/2,1/2", "1/2,0,0", "x,0,0", "x,1/2,1/2", "x,x,x", "x,1/2,0",
          "0,y,y", "1/2,y,y", "0,y,z", "1/2,y,z", "x,x,z"}},
        {"F M -3 M",
         {"0,0,0", "1/2,1/2,1/2", "1/4,1/4,1/4", "0,1/4,1/4", "x,0,0", "x,x,x", "x,1/4,1/4",
          "0,y,y", "1/2,y,y", "0,y,z", "x,x,z"}},
        {"F D -3 M:1",
         {"0,0,0", "1/2,1/2,1/2", "1/8,1/8,1/8", "5/8,5/8,5/8", "x,x,x", "x,0,0", "x,x,z",
          "1/8,y,-y+1/4"}},
        {"F D -3 M",
         {"1/8,1/8,1/8", "3/8,3/8,3/8", "0,0,0", "1/2,1/2,1/2", "x,x,x", "x,1/8,1/8", "x,x,z",
          "0,y,-y"}},
        {"I A -3 D",
         {"0,0,0", "1/8,1/8,1/8", "1/8,0,1/4", "3/8,0,1/4", "x,x,x", "x,0,1/4", "1/8,y,-y+1/4"}},
    };
    for (const auto &r : rows) {
        const auto *w = tab::find_wyckoff_info(r.key);
        ASSERT_NE(w, nullptr) << r.key;
        // Stops the test on a count mismatch, so the loop below compares slots that both sides
        // have.
        ASSERT_EQ(w->Num_Orbits, static_cast<int>(r.reps.size())) << r.key;
        for (std::size_t k = 0; k < r.reps.size(); ++k)
            EXPECT_EQ(w->Orbit_Rep[k], r.reps[k]) << r.key << " " << char('a' + k);
    }
    // Row numbers counted from 1, hence the + 1 after the pointer subtraction. "P M M M" is entry
    // 59, the row that the lifecycle test reaches as index 58.
    const std::pair<std::string_view, int> entries[] = {
        {"P 1", 1},         {"P -1", 2},       {"P 2/M", 14},    {"C 2/M", 16},
        {"P M M M", 59},    {"P N N N:1", 60}, {"R 3", 176},     {"R 3:R", 177},
        {"P 6/M M M", 228}, {"P M -3 M", 260}, {"I A -3 D", 273}};
    for (const auto &[key, n] : entries)
        EXPECT_EQ(tab::find_wyckoff_info(key) - tab::Wyckoff_Info.data() + 1, n) << key;
}

TEST_F(WyckoffInfo, Lookup) {
    // Only the first 12 characters count, compared exactly.
    for (std::string_view key : {"P 42/N B C:1", "P 42/N N M:1", "P 42/N M C:1", "P 42/N C M:1",
                                 "I 41/A M D:1", "I 41/A C D:1"}) {
        ASSERT_NE(tab::find_wyckoff_info(key), nullptr) << key;
        EXPECT_EQ(tab::find_wyckoff_info(std::string(key) + "  trailing"),
                  tab::find_wyckoff_info(key));
    }
    // Near misses: lower case, a lost blank, longer monoclinic spellings, and empty or blank keys.
    // The finder must not normalise its input.
    for (std::string_view miss :
         {"p 21/c", "P21/C", "P 1 2/M 1", "P 1 1 2", "B 21/M", "A B A A:1", "", "            "})
        EXPECT_EQ(tab::find_wyckoff_info(miss), nullptr) << "'" << miss << "'";
    // These 13 groups have a row but no special position. A caller must tell a null result,
    // meaning an unknown key, from a row whose count is 0.
    for (std::string_view none : {"P 1", "P 21", "P C", "C C", "P 21 21 21", "P C A 21", "P N A 21",
                                  "P 41", "P 43", "P 31", "P 32", "P 61", "P 65"}) {
        const auto *w = tab::find_wyckoff_info(none);
        ASSERT_NE(w, nullptr) << none;
        EXPECT_EQ(w->Num_Orbits, 0) << none;
    }
    EXPECT_EQ(tab::find_wyckoff_info("P M M M")->Orbit_Rep[25], "x,y,1/2");
    EXPECT_EQ(tab::find_wyckoff_info("P N N N")->Orbit_Rep[0], "1/4,1/4,1/4");
    EXPECT_EQ(tab::find_wyckoff_info("P N N N:1")->Orbit_Rep[0], "0,0,0");
}

namespace {

// Both reference tests treat these 12 settings apart: one compares their letters by another
// column, the other skips their triplets.
const std::set<std::string> &cell_choices_2_and_3() {
    static const std::set<std::string> keys{"A 2",   "I 2",   "A M",    "I M",    "A 2/M", "I 2/M",
                                            "P 2/N", "P 2/A", "P 21/N", "P 21/A", "A 2/N", "I 2/A"};
    return keys;
}

} // namespace

// Every triplet placed in its setting by cctbx and spglib: the point lies on a position of the
// listed letter for at least one of them, its free variables span that position, its site
// symmetry is the one of that letter, and the multiplicities never decrease. In the monoclinic
// cell choices 2 and 3 the letter is the one cctbx gives the point carried back to cell
// choice 1 by the Tables' change of cell, as the Tables keep it (I 1 2/a 1 c is 3/4,1/4,3/4);
// cctbx's and spglib's own letters there come from other changes of basis and may differ.
TEST_F(WyckoffInfo, AgreesWithCctbxAndSpglib) {
    const auto ref = read_wyckoff_tsv("wyckoff_reference.tsv");
    ASSERT_EQ(ref.size(), 1783u);
    std::map<std::string, int> last_multiplicity;
    std::set<std::string> cell_choice_keys;
    std::size_t k = 0;
    std::string key;
    for (const auto &f : ref) {
        ASSERT_EQ(f.size(), 10u);
        // The slot index restarts when the key changes, so the fixture must keep the rows of one
        // setting together and in letter order.
        if (f[0] != key) {
            key = f[0];
            k = 0;
        }
        SCOPED_TRACE(f[0] + " " + f[1]);
        const auto *w = tab::find_wyckoff_info(f[0]);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Orbit_Rep[k], f[2]) << "fixture out of date";
        EXPECT_EQ(f[1], std::string(1, char('a' + k)));
        const int mult = std::stoi(f[3]);
        // The map yields 0 for a setting not met before, so its first multiplicity passes.
        EXPECT_GE(mult, last_multiplicity[f[0]]);
        last_multiplicity[f[0]] = mult;
        EXPECT_EQ(f[6], "yes") << "the triplet does not span its position";
        EXPECT_EQ(f[8], f[9]) << "site symmetry";
        if (cell_choices_2_and_3().count(f[0])) {
            cell_choice_keys.insert(f[0]);
            EXPECT_EQ(f[1], f[7]) << "cell choice 1 has " << f[7];
        } else {
            EXPECT_TRUE(f[1] == f[4] || f[1] == f[5]) << "cctbx " << f[4] << ", spglib " << f[5];
        }
        ++k;
    }
    // Shows that each of the 12 names occurs in the fixture; a misspelt one would otherwise go
    // unnoticed.
    EXPECT_EQ(cell_choice_keys.size(), 12u);
}

// The representative of each position is the first triplet the Tables print, which spglib's
// database keeps for every setting of its own listing (origin choices and rhombohedral axes
// included). Two departures: spglib makes the first free variable positive, where the Tables
// write I 41 2 2 e as "-x,x,0"; and the monoclinic cell choices 2 and 3, which the Tables derive
// from cell choice 1 and spglib does not, are checked by the printed rows and by cell
// choice 1's letters instead.
TEST_F(WyckoffInfo, FirstTripletsAsSpglib) {
    const auto ref = read_wyckoff_tsv("wyckoff_first_triplets.tsv");
    ASSERT_EQ(ref.size(), 1783u);
    int compared = 0;
    for (const auto &f : ref) {
        ASSERT_EQ(f.size(), 5u);
        SCOPED_TRACE(f[0] + " " + f[2]);
        const auto *w = tab::find_wyckoff_info(f[0]);
        ASSERT_NE(w, nullptr);
        // The slot comes from the letter, 'e' giving 4, so this fixture does not depend on row
        // order. The bound is checked before the slot is read.
        const auto k = static_cast<std::size_t>(f[2][0] - 'a');
        ASSERT_LT(static_cast<int>(k), w->Num_Orbits);
        // Skipped rows have already had their key and letter checked; just the triplet comparison
        // and the tally are left out.
        if (cell_choices_2_and_3().count(f[0]))
            continue;
        if (f[0] == "I 41 2 2" && f[2] == "e") {
            EXPECT_EQ(f[4], "x,-x,0");
            EXPECT_EQ(w->Orbit_Rep[k], "-x,x,0");
        } else {
            EXPECT_EQ(w->Orbit_Rep[k], f[4]);
        }
        ++compared;
    }
    // Guards against the skip above taking in so many rows that the test would pass while
    // comparing little.
    EXPECT_GT(compared, 1700);
}
