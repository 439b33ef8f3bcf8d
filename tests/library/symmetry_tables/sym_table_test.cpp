// The settings, generators, equivalent-symbols and constant tables and their finds.
#include "library/symmetry_tables/sym_table.h"

#include "library/symmetry_tables/sym_table_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tab = lkrn_symmetry_tables;
namespace tabd = lkrn_symmetry_tables::detail;

namespace {

// The position comes from pointer arithmetic on the table's storage, so the pointer must come from
// the currently filled table. Null gives 0, which no real row has because rows count from 1.
int row_number(const tab::Spgr_Info_Type *row) {
    return row ? static_cast<int>(row - tab::Spgr_Info.data()) + 1 : 0;
}

// Takes the one-based row number: row(125) reads index 124. For 0 the index wraps to the largest
// size_t, and at() throws instead of reading outside the table.
const tab::Spgr_Info_Type &row(int n) {
    return tab::Spgr_Info.at(static_cast<std::size_t>(n) - 1);
}

// The settings table is global, so each test here gets it freshly filled and leaves it empty for
// the next. A test may also release it itself, since a second removal does nothing.
class SpgrInfo : public ::testing::Test {
protected:
    void SetUp() override { tab::set_spgr_info(); }
    void TearDown() override { tab::remove_spgr_info(); }
};

} // namespace

// ---- Settings table ---------------------------------------------------------------------------

TEST(SpgrInfoLifecycle, FillOnceReleaseAndRefill) {
    tab::remove_spgr_info(); // absent table: nothing happens
    EXPECT_TRUE(tab::Spgr_Info.empty());
    tab::remove_spgr_info();
    EXPECT_TRUE(tab::Spgr_Info.empty());

    tab::set_spgr_info();
    ASSERT_EQ(tab::Spgr_Info.size(), 612u);
    // Kept to show that a fill of a full table reuses its storage. The pointer is valid only until
    // remove_spgr_info.
    const auto *storage = tab::Spgr_Info.data();
    tab::Spgr_Info[124].IT_Num = 0; // a stray write is undone by the next fill
    tab::set_spgr_info();
    EXPECT_EQ(tab::Spgr_Info.data(), storage) << "a second fill must not reallocate";
    EXPECT_EQ(tab::Spgr_Info[124].IT_Num, 14);

    tab::remove_spgr_info();
    EXPECT_TRUE(tab::Spgr_Info.empty());
    // A plain clear() would leave the capacity in place; 0 shows that the memory itself is given
    // back.
    EXPECT_EQ(tab::Spgr_Info.capacity(), 0u);
    tab::set_spgr_info();
    ASSERT_EQ(tab::Spgr_Info.size(), 612u);
    EXPECT_EQ(row(612).HM_Symbol, "I A 3 D");
    tab::remove_spgr_info();
}

TEST_F(SpgrInfo, LookupsOfTheReaders) {
    struct Case {
        int number;
        int row;
        std::string_view hm, hall, setting;
    };
    const Case by_number[] = {
        {1, 1, "P 1", "P 1", ""},
        {14, 125, "P 1 21/C 1", "-P 2ybc", "b1"},
        {48, 283, "P N N N:1", "P 2 2 -1n", "1"},
        {146, 498, "R 3", "R 3", "H"},
        {230, 611, "I A -3 D", "-I 4bd 2c 3", ""},
    };
    // Asserting the row number first guards the dereferences below: a failed lookup gives row 0,
    // which equals no expected row, and the test stops there.
    for (const auto &c : by_number) {
        const auto *r = tab::find_spgr_info_num(c.number);
        ASSERT_EQ(row_number(r), c.row) << c.number;
        EXPECT_EQ(r->HM_Symbol, c.hm);
        EXPECT_EQ(r->Hall_Symbol, c.hall);
        EXPECT_EQ(r->Setting_Info, c.setting);
    }
    // Laue_Num counts from 1, so the 6 of row 499 is Laue_Class_Names[5], "-3 R". The neighbouring
    // rows 498 and 499 thus carry different Laue numbers.
    EXPECT_EQ(row(498).Laue_Num, 8);
    EXPECT_EQ(row(499).Laue_Num, 6);

    // First equal row wins: row 113 repeats row 111 and is never found.
    EXPECT_EQ(row_number(tab::find_spgr_info_hm("P 1 2/C 1")), 111);
    EXPECT_EQ(row_number(tab::find_spgr_info_hm("p 1 2/c 1")), 111);
    // The other fields compared here agree as well, so a caller who gets row 111 reads the same
    // Hall symbol, setting and box as in row 113.
    const auto &r111 = row(111), &r113 = row(113);
    EXPECT_EQ(r111.HM_Symbol, r113.HM_Symbol);
    EXPECT_EQ(r111.Hall_Symbol, r113.Hall_Symbol);
    EXPECT_EQ(r111.Setting_Info, r113.Setting_Info);
    EXPECT_EQ(r111.Asu_Box, r113.Asu_Box);

    // The spellings with and without the bar have rows of their own: "P M 3" must land on 560 and
    // not on the "P M -3" of row 559.
    const auto *pm3 = tab::find_spgr_info_hm("P M 3");
    EXPECT_EQ(row_number(pm3), 560);
    EXPECT_EQ(pm3->IT_Num, 200);
    EXPECT_EQ(row(559).HM_Symbol, "P M -3");
    // Only the first 12 characters of a symbol count.
    EXPECT_EQ(row_number(tab::find_spgr_info_hm("P 42/N B C:1 and more")), 478);

    // Hall lookups land on the full or barred symbol and ignore case.
    EXPECT_EQ(row_number(tab::find_spgr_info_hall("-P 2ybc")), 125);
    EXPECT_EQ(row_number(tab::find_spgr_info_hall("-p 2YBC")), 125);
    EXPECT_EQ(row_number(tab::find_spgr_info_hall("C 2 2 -1bc")), 382);
    EXPECT_EQ(row_number(tab::find_spgr_info_hm("C C C B:1")), 384);
    EXPECT_EQ(row_number(tab::find_spgr_info_hall("A 2 2 -1ac")), 386);
    EXPECT_EQ(row_number(tab::find_spgr_info_hall("B 2 2 -1bc")), 390);
    // The backslash only escapes the quote in the literal. The symbol looked up is six characters
    // long and ends in a double quote, which has to take part in the comparison.
    EXPECT_EQ(row_number(tab::find_spgr_info_hall("P 3 2\"")), 504);
    EXPECT_EQ(tab::find_spgr_info_hm("P 1 2/Q 1"), nullptr);
    EXPECT_EQ(tab::find_spgr_info_num(231), nullptr);
}

// Spellings: blanks, "_" and case ignored, suffixes select a choice, the older name of an
// 'e' glide; several settings under one spelling or a choice the setting lacks give none.
TEST_F(SpgrInfo, RowsBySpelling) {
    // The number is the wanted row when positive. With 0 a row must be found but its number is
    // left open, and with -1 the lookup must return null.
    const std::pair<const char *, int> cases[] = {
        {"pnma", 347},  {"P 2_1/c", 0},       {"P12/c1", 111}, {"Pnnn", 0},      {"Pnnn:1", 0},
        {"pnnn :2", 0}, {"Cmce", 0},          {"R-3c:r", 0},   {"R -3 c :H", 0}, {"P n m a:1", -1},
        {"P1:2", -1},   {"P 42/m n m:3", -1}, {"R3:1", -1},    {"PN3:1", 0},     {"", -1},
    };
    for (const auto &[text, want] : cases) {
        const tab::Spgr_Info_Type *r = tab::find_spgr_info_spelling(text);
        if (want < 0) {
            EXPECT_EQ(r, nullptr) << text;
            continue;
        }
        ASSERT_NE(r, nullptr) << text;
        if (want > 0) {
            EXPECT_EQ(row_number(r), want) << text;
        }
    }
    // These pin the rows left open above by their symbol. The suffixes :2 and :H lead to rows
    // stored without a suffix, "P N N N" and "R -3 C", whereas :1 and :r lead to rows that carry
    // theirs. "PN3:1" also gains the bar it lacks.
    EXPECT_EQ(tab::find_spgr_info_spelling("Pnnn:1")->HM_Symbol, "P N N N:1");
    EXPECT_EQ(tab::find_spgr_info_spelling("pnnn :2")->HM_Symbol, "P N N N");
    EXPECT_EQ(tab::find_spgr_info_spelling("Cmce")->HM_Symbol, "C M C A");
    EXPECT_EQ(tab::find_spgr_info_spelling("R-3c:r")->HM_Symbol, "R -3 C:R");
    EXPECT_EQ(tab::find_spgr_info_spelling("R -3 c :H")->HM_Symbol, "R -3 C");
    EXPECT_EQ(tab::find_spgr_info_spelling("PN3:1")->HM_Symbol, "P N -3:1");
    EXPECT_EQ(tab::find_spgr_info_spelling("P 2_1/c")->IT_Num, 14);
    // With the table released, even a good spelling finds nothing. TearDown then removes the
    // absent table once more, which is harmless.
    tab::remove_spgr_info();
    EXPECT_EQ(tab::find_spgr_info_spelling("Pnma"), nullptr);
}

// Ties symbols to absolute row numbers. A row inserted or moved ahead of them shifts the numbers
// and fails here, as it would for the other tests that address rows by number.
TEST_F(SpgrInfo, FixedRowsOfTheBuilder) {
    const std::pair<int, std::string_view> fixed[] = {
        {211, "P N M 21"}, {213, "P 21 N M"}, {215, "P M 21 N"}, {375, "B A M B"},
        {429, "C 4 2 21"}, {457, "C -4 B 2"}, {463, "F -4 D 2"}};
    for (const auto &[n, hm] : fixed)
        EXPECT_EQ(row(n).HM_Symbol, hm) << n;
    // Kept as stored, though they differ from the International Tables.
    EXPECT_EQ(row(375).IT_Num, 66);
    // Rows 457 and 463 are also the exceptions in the reference test, which expects their point
    // group to differ from the computed one. Changing either number means changing both tests.
    EXPECT_EQ(row(457).PG_Num, 17);
    EXPECT_EQ(row(463).PG_Num, 16);
}

// A box holds three lower limits followed by the three upper limits, all in 24ths. For row 526,
// {6, 6, 6, 30, 30, 18} runs from 0.25 to 1.25 on the first two axes and from 0.25 to 0.75 on the
// third.
TEST_F(SpgrInfo, BoxesAndSymbolFields) {
    EXPECT_EQ(row(526).HM_Symbol, "R -3 C:R");
    EXPECT_EQ(row(526).Asu_Box, (std::array<int, 6>{6, 6, 6, 30, 30, 18}));
    EXPECT_FLOAT_EQ(row(526).Asu_Box[3] / 24.0f, 1.25f);
    EXPECT_EQ(row(284).Asu_Box, (std::array<int, 6>{0, -6, 0, 6, 6, 24}));
    EXPECT_EQ(row(604).HM_Symbol, "F D -3 M");
    EXPECT_EQ(row(604).Asu_Box, (std::array<int, 6>{-3, -3, -6, 9, 0, 0}));

    std::set<std::string_view> hall16, hm12;
    int previous_it = 0;
    for (const auto &r : tab::Spgr_Info) {
        // Rows of one group stay together and the groups ascend; equal neighbours are allowed
        // because a group can have several settings. The check after the loop makes the last row
        // belong to group 230.
        EXPECT_GE(r.IT_Num, previous_it) << r.HM_Symbol;
        previous_it = r.IT_Num;
        EXPECT_LE(r.HM_Symbol.size(), 12u);
        EXPECT_LE(r.Hall_Symbol.size(), 16u);
        EXPECT_LE(r.Setting_Info.size(), 5u);
        EXPECT_EQ(r.HM_Symbol.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos);
        EXPECT_EQ(r.HM_Symbol.find("  "), std::string_view::npos);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(r.Asu_Box[k], r.Asu_Box[k + 3]) << r.HM_Symbol;
            // In 24ths the limits are -12 and 30, so no box starts below -0.5 or ends above 1.25.
            EXPECT_GE(r.Asu_Box[k], -12);
            EXPECT_LE(r.Asu_Box[k + 3], 30);
        }
        EXPECT_GE(r.Laue_Num, 1);
        // The name lists run on past the numbers used here. Laue number 14 is index 13, while "m3"
        // and "m3m" follow at 14 and 15; likewise point group 39 is index 38, "m-3m", with another
        // "m3m" at 40.
        EXPECT_LE(r.Laue_Num, 14);
        EXPECT_GE(r.PG_Num, 1);
        EXPECT_LE(r.PG_Num, 39);
        if (r.Hall_Symbol.size() == 16)
            hall16.insert(r.Hall_Symbol);
        if (r.HM_Symbol.size() == 12)
            hm12.insert(r.HM_Symbol);
    }
    EXPECT_EQ(previous_it, 230);
    // Sets count a repeated symbol once, so this lists the distinct Hall symbols that fill all 16
    // characters.
    EXPECT_EQ(hall16, (std::set<std::string_view>{"P 32 2c (0 0 -1)", "P 64 2c (0 0 -1)"}));
    EXPECT_EQ(hm12.size(), 6u);

    // The mm2 groups take their point group from the twofold axis.
    EXPECT_EQ(tab::find_spgr_info_hm("P M M 2")->PG_Num, 7);
    // The numbers are one-based places in Point_Group_Names: 7 is "mm2", 8 is "m2m" and 9 is
    // "2mm", so the axis along the first direction gives 9.
    EXPECT_EQ(tab::find_spgr_info_hm("P 2 M M")->PG_Num, 9);
    EXPECT_EQ(tab::find_spgr_info_hm("P M 2 M")->PG_Num, 8);
}

// ---- Generators ---------------------------------------------------------------------------------

namespace {

// Fills with blanks up to n characters, and would cut a longer text down to n.
std::string padded(std::string_view s, std::size_t n) {
    std::string out(s);
    out.resize(n, ' ');
    return out;
}

} // namespace

TEST(GetGenerators, NumbersAndSymbols) {
    const std::string p21c = padded(" -x,y+1/2,-z+1/2; -x,-y,-z", 130);
    // A number may have leading blanks and ends at the comma, so "14, 15" means 14. A symbol may
    // not start with a blank, as the failure test shows.
    for (std::string_view symbol : {"14", "   14", "p 21/c", "P 21/C", "14, 15"}) {
        // The caller's string sets the length of the result. Starting from '#' shows that all 130
        // characters are overwritten, with blanks after the last generator.
        std::string gen(130, '#');
        tab::get_generators(symbol, gen);
        EXPECT_FALSE(tab::ERR_SymTables) << symbol;
        EXPECT_EQ(gen, p21c) << symbol;
    }
    std::string gen;
    tab::get_generators(padded("P 21/c", 20), gen);
    EXPECT_EQ(gen, padded(" -x,y+1/2,-z+1/2; -x,-y,-z", 109)) << "an empty text takes all 109";

    // Compared over the length of the given text.
    tab::get_generators("C 2 2", gen);
    EXPECT_EQ(gen, padded(" x+1/2,y+1/2,z; -x,-y,z+1/2; -x,y,-z+1/2", 109));
    // The five characters of "C 2 2" also begin longer symbols, and the first match is the group
    // with -x,-y,z+1/2. Blanks up to 20 characters make the end of the symbol count, which selects
    // the group with -x,-y,z.
    tab::get_generators(padded("C 2 2 2", 20), gen);
    EXPECT_EQ(gen, padded(" x+1/2,y+1/2,z; -x,-y,z; -x,y,-z", 109));

    tab::get_generators("F d -3 m", gen);
    EXPECT_EQ(gen, padded(" x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,"
                          "-z+3/4;z,x,y;y+3/4,x+1/4,-z+1/2;-x,-y,-z",
                          109));

    std::string short_text(10, ' ');
    // A string too short for the list is not extended: the result is cut after 10 characters, in
    // the middle of an operation, and no more is written.
    tab::get_generators("230", short_text);
    EXPECT_EQ(short_text, " x+1/2,y+1");
}

TEST(GetGenerators, Failures) {
    const std::string mess = " Error in the symbol or number of the space group";
    // A number outside 1 to 230 still overwrites the text, with the identity. "-3" is read as a
    // number here and not as a symbol.
    for (std::string_view number : {"0", "231", "-3"}) {
        std::string gen(130, '#');
        tab::get_generators(number, gen);
        EXPECT_TRUE(tab::ERR_SymTables) << number;
        EXPECT_EQ(tab::ERR_SymTables_Mess, mess);
        EXPECT_EQ(gen, padded(" x,y,z", 130)) << number;
    }
    // An unmatched symbol, unlike a bad number, leaves the text as it was. Callers must therefore
    // look at the flag, since the text alone doesn't tell failure from success.
    for (std::string_view symbol : {"P 1 21/c 1", "", "          ", "P  21/c", " P 21/c", "Q 1"}) {
        std::string gen = "unchanged";
        tab::get_generators(symbol, gen);
        EXPECT_TRUE(tab::ERR_SymTables) << "'" << symbol << "'";
        EXPECT_EQ(gen, "unchanged");
    }
    // A success clears the flag and keeps the last message.
    std::string gen;
    // Relies on the failures above having set the message. Because the message outlives a success,
    // only the flag says whether the last call worked.
    tab::get_generators("1", gen);
    EXPECT_FALSE(tab::ERR_SymTables);
    EXPECT_EQ(tab::ERR_SymTables_Mess, mess);
}

TEST(GetGenerators, TableLayout) {
    tab::set_it_gen();
    std::size_t longest_text = 0, longest_gen = 0, full_symbols = 0;
    for (std::size_t n = 0; n < tab::IT_Generators.size(); ++n) {
        const std::string &t = tab::IT_Generators[n];
        // Each text has a fixed layout: the symbol in characters 0 to 9, ": " at 10 and 11, and
        // the generators from 12 on, padded to 120.
        ASSERT_EQ(t.size(), 120u);
        EXPECT_EQ(t.substr(10, 2), ": ") << n + 1;
        // A non-blank tenth character means that the symbol fills its whole field.
        if (t[9] != ' ')
            ++full_symbols;
        longest_text = std::max(longest_text, t.find_last_not_of(' ') + 1);
        std::string_view list(t);
        list = list.substr(12);
        std::size_t count = 0;
        // Takes one operation per pass, without its one leading blank and any trailing blanks, so
        // that the lengths measured are those of the bare text. For group 14, " -x,y+1/2,-z+1/2;
        // -x,-y,-z" counts as two.
        while (!list.empty()) {
            auto end = list.find(';');
            auto op = list.substr(0, end);
            if (!op.empty() && op.front() == ' ')
                op.remove_prefix(1);
            op = op.substr(0, op.find_last_not_of(' ') + 1);
            longest_gen = std::max(longest_gen, op.size());
            ++count;
            // The last operation has no ';'. There end is npos and end + 1 wraps to 0, so substr
            // would return the whole list again and the loop would never finish; hence the
            // explicit empty view.
            list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        }
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, 7u);
    }
    EXPECT_EQ(full_symbols, 14u);
    EXPECT_EQ(longest_text, 114u);
    // An operation such as -x+3/4,-y+1/4,z+1/2 reaches this length.
    EXPECT_EQ(longest_gen, 19u);
    EXPECT_EQ(tab::IT_Generators[13].substr(0, 12), "P 21/c    : ");
}

// ---- Equivalent symbols -------------------------------------------------------------------------

TEST(SystemEquiv, LifecycleAndContents) {
    tab::remove_system_equiv();
    EXPECT_TRUE(tab::System_Equiv.empty());
    tab::set_system_equiv();
    ASSERT_EQ(tab::System_Equiv.size(), 230u);
    const auto *storage = tab::System_Equiv.data();
    tab::System_Equiv[13].BC_Transf = "x,y,z"; // a stray write is undone by the next fill
    tab::set_system_equiv();
    EXPECT_EQ(tab::System_Equiv.data(), storage);
    EXPECT_EQ(tab::System_Equiv[13].BC_Transf, " z-1/4,-x,-y+1/4");

    // A reference to the global vector itself, not a copy, so its elements may be read only until
    // remove_system_equiv below.
    const auto &e = tab::System_Equiv;
    EXPECT_EQ(e[0].Schoenflies_Symbol, "C1_1");
    EXPECT_EQ(e[1].Schoenflies_Symbol, "C1_i");
    // Groups 1 and 2 have the identity in all four columns. Only the ML text comes without the
    // leading blank, which matters as these are exact string comparisons.
    for (const auto *r : {&e[0], &e[1]}) {
        EXPECT_EQ(r->ML_Transf, "x,y,z");
        EXPECT_EQ(r->KO_Transf, " x,y,z");
        EXPECT_EQ(r->BC_Transf, " x,y,z");
        EXPECT_EQ(r->ZA_Transf, " x,y,z");
    }
    const std::pair<int, std::string_view> symbols[] = {
        {11, "C2_2h"},   {74, "D28_2h"}, {82, "S2_4"}, {131, "D9_4h"}, {132, "D10_4h"},
        {142, "D20_4h"}, {174, "C1_3h"}, {199, "T5"},  {214, "O8"},    {230, "O10_h"}};
    // find_system_equiv takes the group number, while e is indexed from 0: number 230 is e[229].
    for (const auto &[n, s] : symbols)
        EXPECT_EQ(tab::find_system_equiv(n)->Schoenflies_Symbol, s) << n;

    // The longest texts fill their fields.
    EXPECT_EQ(e[47].ML_Transf, "x-1/4,y-1/4,z-1/4");
    EXPECT_EQ(e[47].KO_Transf, " x-1/4,y-1/4,z-1/4");
    EXPECT_EQ(e[69].BC_Transf, " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
    EXPECT_EQ(e[69].BC_Transf.size(), 32u);
    EXPECT_EQ(e[47].ZA_Transf, " x-1/4,y-1/4,z-1/4");
    // A minus sign takes the leading blank's place, except in KO of 38-41 and 57.
    EXPECT_EQ(e[2].KO_Transf, "-z,x,-y");
    EXPECT_EQ(e[37].KO_Transf, " -z,y,x");
    EXPECT_EQ(e[40].KO_Transf, " -z,y,x");
    EXPECT_EQ(e[56].KO_Transf, " -z,-y-1/4,-x");
    EXPECT_EQ(e[37].ZA_Transf, "-y,-z,x");
    EXPECT_EQ(e[4].BC_Transf, " z,-x+y,-x-y");
    for (const auto &r : e) {
        // The limits are the field widths. "x-1/4,y-1/4,z-1/4" has 17 characters, and the leading
        // blank of KO and ZA makes it 18.
        EXPECT_LE(r.Schoenflies_Symbol.size(), 6u);
        EXPECT_LE(r.ML_Transf.size(), 17u);
        EXPECT_LE(r.KO_Transf.size(), 18u);
        EXPECT_LE(r.BC_Transf.size(), 32u);
        EXPECT_LE(r.ZA_Transf.size(), 18u);
        EXPECT_NE(r.ML_Transf.front(), ' ');
    }
    // Null here comes from the number, as the table is still full. After the removal below even
    // the valid number 1 gives null.
    EXPECT_EQ(tab::find_system_equiv(0), nullptr);
    tab::remove_system_equiv();
    EXPECT_TRUE(tab::System_Equiv.empty());
    EXPECT_EQ(tab::find_system_equiv(1), nullptr);
    tab::set_system_equiv();
    EXPECT_EQ(tab::System_Equiv.size(), 230u);
    tab::remove_system_equiv();
}

// ---- Constant lists -----------------------------------------------------------------------------

TEST(SymLists, NamesAndCentrings) {
    EXPECT_EQ(tab::Laue_Class_Names[5], "-3 R");
    EXPECT_EQ(tab::Laue_Class_Names[14], "m3");
    EXPECT_EQ(tab::Laue_Class_Names[15], "m3m");
    EXPECT_EQ(tab::Point_Group_Names[6], "mm2");
    EXPECT_EQ(tab::Point_Group_Names[7], "m2m");
    EXPECT_EQ(tab::Point_Group_Names[8], "2mm");
    EXPECT_EQ(tab::Point_Group_Names[23], "312");
    EXPECT_EQ(tab::Point_Group_Names[34], "23");
    EXPECT_EQ(tab::Point_Group_Names[38], "m-3m");
    EXPECT_EQ(tab::Point_Group_Names[40], "m3m");
    EXPECT_EQ(tab::Crystal_System_Names[2], "Orthorhombic");
    EXPECT_EQ(tab::Centring_Texts[6].size(), 51u);
    EXPECT_EQ(tab::Centring_Texts[0], "  P: { 000 }");
    // Compared exactly, so the stored values must round as these float quotients do; a decimal
    // such as 0.6667f would fail.
    EXPECT_EQ(tab::Centring_Vectors_R[1][0], 2.0f / 3.0f);
    EXPECT_EQ(tab::Centring_Vectors_R[1][1], 1.0f / 3.0f);
    EXPECT_EQ(tab::Centring_Vectors_F[3], (tab::Centring_Vector{0.5f, 0.5f, 0.0f}));
}

// The lists are parallel: index 14 is operation 15 in each of them, and the checks on it read one
// operation in several notations. Reordering a single list breaks that link.
TEST(SymLists, CubicAndHexagonalOperations) {
    EXPECT_EQ(tab::Cubic_Jones_Ops[14], "( y,-x, z)");
    EXPECT_EQ(tab::Cubic_BC_Symbols[14], "C-_4z");
    EXPECT_EQ(tab::Cubic_Element_Symbols[14], " 4- ( 0, 0, z)");
    EXPECT_EQ(tab::Cubic_Kovalev_Labels[14], "h15");
    EXPECT_EQ(tab::Cubic_To_Second[14], "15");
    EXPECT_EQ(tab::Cubic_Seitz_Symbols[14], "4z-1    ");
    EXPECT_EQ(tab::Cubic_To_Second[0], " 1");
    EXPECT_EQ(tab::Cubic_Jones_Ops[24], "(-x,-y,-z)");
    EXPECT_EQ(tab::Cubic_Magnetic_Ops[24], "(-Mx,-My,-Mz)      ");
    EXPECT_EQ(tab::Cubic_Magnetic_Ops[1], "(-Mx,-My, Mz)      ");
    EXPECT_EQ(tab::Cubic_Displacement_Ops[4], "( Dz, Dx, Dy)      ");
    EXPECT_EQ(tab::Cubic_Second_XYZ[1], "x,-y,-z ");

    EXPECT_EQ(tab::Hex_Jones_Ops[6], "(   y, x  ,-z)");
    // The hexagonal label isn't built from the second position: operation 7 has h11 but position
    // 9. The label rule below is therefore checked for the cubic list only.
    EXPECT_EQ(tab::Hex_Kovalev_Labels[6], "h11");
    EXPECT_EQ(tab::Hex_To_Second[6], " 9");
    EXPECT_EQ(tab::Hex_Seitz_Symbols[8], "2xy  ");
    EXPECT_EQ(tab::Hex_Second_XYZ[1], "x-y,x,z   ");
    EXPECT_EQ(tab::Hex_Displacement_Ops[1], "(   -Dy, Dx-Dy, Dz)");

    // The Kovalev label of operation i is "h" and its second position, in 3 characters.
    for (std::size_t i = 0; i < 48; ++i) {
        // stoi skips the leading blank of " 1", so the label becomes "h1" and is then padded to "
        // h1"; "15" gives "h15" without padding. Positions up to 48 keep the label within 3
        // characters.
        std::string label = "h" + std::to_string(std::stoi(std::string(tab::Cubic_To_Second[i])));
        label.insert(0, 3 - label.size(), ' ');
        EXPECT_EQ(tab::Cubic_Kovalev_Labels[i], label) << i + 1;
    }
    // Tests for a permutation of 1 to n: a set as large as the list rules out duplicates, and a
    // smallest value of 1 with a largest of n leaves no gap. The list must not be empty.
    auto each_once = [](const auto &positions) {
        std::set<int> seen;
        for (auto p : positions)
            seen.insert(std::stoi(std::string(p)));
        return seen.size() == positions.size() && *seen.begin() == 1 &&
               *seen.rbegin() == static_cast<int>(positions.size());
    };
    EXPECT_TRUE(each_once(tab::Cubic_To_Second));
    EXPECT_TRUE(each_once(tab::Hex_To_Second));
    // Trailing blanks belong to the entries, as in "4z-1    " with its 8 characters, so trimming
    // one would fail here.
    auto widths = [](const auto &list, std::size_t w) {
        for (auto s : list)
            if (s.size() != w)
                return false;
        return true;
    };
    EXPECT_TRUE(widths(tab::Cubic_Jones_Ops, 10));
    EXPECT_TRUE(widths(tab::Cubic_Op_Symbols, 11));
    EXPECT_TRUE(widths(tab::Cubic_Element_Symbols, 14));
    EXPECT_TRUE(widths(tab::Cubic_Seitz_Symbols, 8));
    EXPECT_TRUE(widths(tab::Cubic_Magnetic_Ops, 19));
    EXPECT_TRUE(widths(tab::Hex_Jones_Ops, 14));
    EXPECT_TRUE(widths(tab::Hex_Magnetic_Ops, 19));
    EXPECT_TRUE(widths(tab::Hex_Seitz_Symbols, 5));
    EXPECT_TRUE(widths(tab::Hex_Second_XYZ, 10));
}

TEST(SymLists, ProperRotations) {
    const tab::Rotation_Matrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(tab::Proper_Rotations[0], identity);
    // The identity occurs twice because a second run of rotations starts at index 24. Index 25
    // maps x,y,z to -y,x-y,z, a threefold rotation on hexagonal axes.
    EXPECT_EQ(tab::Proper_Rotations[24], identity);
    EXPECT_EQ(tab::Proper_Rotations[25],
              (tab::Rotation_Matrix{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}));
    // The first index after the operation is the row, the second the column: row 0 has its 1 in
    // column 2, so the new x is the old z. A transposed table would fail here.
    EXPECT_EQ(tab::Proper_Rotations[4][0][2], 1); // ( z, x, y)
    // Proper: determinant +1 for all 36.
    for (const auto &m : tab::Proper_Rotations) {
        // Expanded along the first row. For index 25 only the middle term is left, -(-1) * (1 * 1
        // - 0 * 0) = 1; an inversion or mirror would give -1.
        const int det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                        m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                        m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        EXPECT_EQ(det, 1);
    }
}
