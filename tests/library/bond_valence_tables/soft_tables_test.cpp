/*
 * Checks three more tables of the library, soft bond valences, ion properties and bond-valence
 * energies, first for their fill and removal and then for their contents. Each table is a global
 * vector that its fixture fills before a test and releases after it; a test that compares two
 * tables fills and removes the second one itself. Some rows are compared with printed values,
 * others through rules that tie fields together: a key with its valence, an atomic number with its
 * group, a softness with a minimum distance. Row numbers count from one and 0 means no match.
 */
#include "library/bond_valence_tables/bond_valence_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace lkrn_bond_valence_tables;

// Keeps the padding. Keys have four characters in the soft and ion tables but five in the energy
// table, so "H+1 " and "H+1  " are different texts.
std::string soft_field_text(const auto &chars) {
    return std::string(chars.begin(), chars.end());
}

// Every table's Set_/Remove_ pair: one allocation across fills, a fill rewrites what a caller
// changed, removal twice is harmless, a fill after removal fills again.
template <typename Row>
void check_lifecycle(std::vector<Row> &table, void (*set)(), void (*remove)(), std::size_t rows,
                     float Row::*probe) {
    // Start from an empty table, whatever an earlier test left behind.
    remove();
    set();
    // A failed ASSERT leaves only this helper; the calling test goes on with its next table.
    ASSERT_EQ(table.size(), rows);
    const Row *storage = table.data();
    // The probe of the first row is remembered from a fresh fill, then spoiled with -1, a value
    // the table does not hold there, so that the second fill has to restore it.
    const float want = table[0].*probe;
    table[0].*probe = -1.0f;
    set();
    EXPECT_EQ(table.data(), storage);
    EXPECT_EQ(table[0].*probe, want);
    remove();
    EXPECT_TRUE(table.empty());
    // An empty vector may still own memory; zero capacity shows that removal released it.
    EXPECT_EQ(table.capacity(), 0u);
    remove();
    set();
    ASSERT_EQ(table.size(), rows);
    EXPECT_EQ(table[0].*probe, want);
    remove();
}

// Runs without a fixture, because the calls under test are the ones a fixture would make. The
// table is left removed after each check.
TEST(BondValenceLifecycle, EveryTableFillsOnceAndRemovesTwice) {
    check_lifecycle(Ion_Properties_Table, Set_Ion_Properties_Table, Remove_Ion_Properties_Table,
                    183, &Ion_Properties_Type::Radius);
    // A pointer to a float member can name Radius or R0 here, but not one element of an array
    // member.
    check_lifecycle(BVEL_Table, Set_BVEL_Table, Remove_BVEL_Table, 132, &BVEL_Par_Type::R0);
    // The soft table's probe is an array element: check it by hand.
    Set_Soft_BVS_Table();
    ASSERT_EQ(Soft_BVS_Table.size(), 168u);
    const auto *storage = Soft_BVS_Table.data();
    Soft_BVS_Table[0].R0[0] = -1.0f;
    Set_Soft_BVS_Table();
    EXPECT_EQ(Soft_BVS_Table.data(), storage);
    EXPECT_EQ(Soft_BVS_Table[0].R0[0], 1.78239f);
    Remove_Soft_BVS_Table();
    Remove_Soft_BVS_Table();
    EXPECT_TRUE(Soft_BVS_Table.empty());
    // A lookup in a removed table reports no row instead of reading it; the AG+1 row is found
    // again only after a fill.
    EXPECT_EQ(find_soft_bvs_row("AG+1"), 0);
    Set_Soft_BVS_Table();
    EXPECT_EQ(Soft_BVS_Table[0].R0[0], 1.78239f);
    Remove_Soft_BVS_Table();
}

// ---- Soft bond-valence table --------------------------------------------------------------

class SoftBvsTable : public ::testing::Test {
protected:
    void SetUp() override { Set_Soft_BVS_Table(); }
    void TearDown() override { Remove_Soft_BVS_Table(); }
};

// The strict comparison also rules out duplicate keys. The numbered keys pin the positions, so a
// row added or lost in between is noticed as well.
TEST_F(SoftBvsTable, KeysInByteOrder) {
    for (std::size_t i = 1; i < Soft_BVS_Table.size(); ++i) {
        EXPECT_LT(soft_field_text(Soft_BVS_Table[i - 1].Symb),
                  soft_field_text(Soft_BVS_Table[i].Symb))
            << i + 1;
    }
    const std::map<int, std::string> keys = {{1, "AG+1"},  {9, "B+3 "},   {10, "BA+2"},
                                             {48, "GE+2"}, {50, "H+1 "},  {55, "HX+1"},
                                             {87, "NH+1"}, {131, "TA+2"}, {168, "ZR+4"}};
    for (const auto &[n, k] : keys)
        EXPECT_EQ(soft_field_text(Soft_BVS_Table[n - 1].Symb), k);
    EXPECT_EQ(find_soft_bvs_row("B+3 "), 9);
    // A wrong last character, lower case, and a cation without a row in this table all give 0.
    for (const char *none : {"B+3x", "B+3-", "Ag+1", "ag+1", "AC+3"})
        EXPECT_EQ(find_soft_bvs_row(none), 0) << none;
}

// One filled entry, named by its anion rather than by a column number. Nc = 0 means that no value
// is given; the entry itself is filled, as its nonzero reference shows.
struct SoftCell {
    const char *anion;
    float R0, b, Nc, Rcut;
    int ref;
};

// As with the classical rows, the listed cells are spread over 14 columns and the rest must be
// empty. The five rows are the ones that the table marks as transcribed.
TEST_F(SoftBvsTable, PrintedRowsExact) {
    const std::map<int, std::vector<SoftCell>> rows = {
        {1,
         {{"O-2 ", 1.78239f, 0.394f, 4.438f, 5.0f, 33},
          {"F-1 ", 1.58298f, 0.498f, 9.0f, 5.0f, 34},
          {"CL-1", 1.98819f, 0.429f, 5.667f, 5.0f, 34},
          {"BR-1", 2.03699f, 0.47f, 5.0f, 5.5f, 34},
          {"I-1 ", 2.08036f, 0.53f, 4.692f, 6.0f, 34},
          {"S-2 ", 2.11006f, 0.365f, 3.308f, 5.0f, 34},
          {"SE-2", 2.17409f, 0.385f, 0.0f, 5.0f, 34},
          {"TE-2", 2.34487f, 0.42f, 0.0f, 5.0f, 34}}},
        {9,
         {{"O-2 ", 1.35761f, 0.385f, 3.417f, 4.5f, 33},
          {"F-1 ", 1.19909f, 0.542f, 0.0f, 5.0f, 34},
          {"CL-1", 1.675f, 0.669f, 0.0f, 6.0f, 34},
          {"BR-1", 1.821f, 0.709f, 0.0f, 6.5f, 33},
          {"I-1 ", 2.007f, 0.77f, 0.0f, 7.0f, 34},
          {"S-2 ", 1.78195f, 0.573f, 3.0f, 6.0f, 34},
          {"SE-2", 1.9187f, 0.607f, 0.0f, 6.0f, 34},
          {"TE-2", 2.0982f, 0.659f, 0.0f, 6.5f, 34},
          {"N-3 ", 1.46869f, 0.315f, 0.0f, 4.0f, 34}}},
        {48,
         {{"CL-1", 2.07494f, 0.49f, 0.0f, 5.5f, 34},
          {"I-1 ", 2.29129f, 0.591f, 0.0f, 7.0f, 34},
          {"TE-2", 2.26937f, 0.585f, 0.0f, 7.0f, 34}}},
        {50,
         {{"O-2 ", 0.87045f, 0.457f, 1.923f, 4.0f, 33},
          {"F-1 ", 0.70779f, 0.558f, 2.0f, 4.5f, 35},
          {"CL-1", 1.0104f, 0.685f, 6.333f, 5.5f, 34},
          {"BR-1", 1.2f, 0.725f, 0.0f, 6.0f, 34},
          {"I-1 ", 1.29f, 0.786f, 0.0f, 6.5f, 34},
          {"S-2 ", 1.19164f, 0.591f, 1.0f, 5.5f, 35},
          {"SE-2", 1.2975f, 0.625f, 0.0f, 6.0f, 34},
          {"TE-2", 1.4039f, 0.678f, 0.0f, 6.5f, 34},
          {"N-3 ", 0.91281f, 0.54f, 0.0f, 5.0f, 34}}},
        {168,
         {{"O-2 ", 1.84505f, 0.49f, 6.765f, 5.5f, 33},
          {"F-1 ", 1.83174f, 0.388f, 7.146f, 5.5f, 34},
          {"CL-1", 2.18437f, 0.608f, 6.0f, 6.5f, 34},
          {"BR-1", 2.32815f, 0.648f, 6.0f, 7.0f, 34},
          {"S-2 ", 2.26265f, 0.626f, 6.333f, 7.0f, 34}}}};
    for (const auto &[n, cells] : rows) {
        const Soft_BVS_Table_Row &r = Soft_BVS_Table.at(n - 1);
        EXPECT_TRUE(soft_bvs_row_transcribed(n)) << n;
        // Value initialization sets each number to zero, which is the empty entry of this table;
        // unlike in the classical table, the empty b is 0 and not 0.37.
        std::array<SoftCell, 14> want{};
        // The anion has to be a listed one: an unknown name would give the index -1.
        for (const SoftCell &c : cells)
            want[find_bv_anion(c.anion) - 1] = c;
        for (int j = 0; j < 14; ++j) {
            EXPECT_EQ(r.R0[j], want[j].R0) << n << " column " << j + 1;
            EXPECT_EQ(r.b[j], want[j].b) << n << " column " << j + 1;
            EXPECT_EQ(r.Nc[j], want[j].Nc) << n << " column " << j + 1;
            EXPECT_EQ(r.Rcut[j], want[j].Rcut) << n << " column " << j + 1;
            EXPECT_EQ(r.Refnum[j], want[j].ref) << n << " column " << j + 1;
        }
    }
}

// Walks over all 168 rows and holds each filled entry to the ranges of the table, so a slip such
// as a misplaced decimal point shows without a printed value to compare with.
TEST_F(SoftBvsTable, TranscribedRowsKeepTheTableRules) {
    std::vector<int> kept;
    for (int n = 1; n <= 168; ++n) {
        const Soft_BVS_Table_Row &r = Soft_BVS_Table[n - 1];
        int in_row = 0;
        for (int j = 0; j < 14; ++j) {
            const bool filled = r.Refnum[j] != 0;
            in_row += filled;
            if (!filled) {
                EXPECT_EQ(r.R0[j] + r.b[j] + r.Nc[j] + r.Rcut[j], 0.0f) << n;
                // The ranges below apply to filled entries; zeros would fail them.
                continue;
            }
            EXPECT_LT(j, 9) << n; // P-3 to SE-1 are empty everywhere
            EXPECT_TRUE(r.Refnum[j] >= 33 && r.Refnum[j] <= 35) << n;
            EXPECT_TRUE(r.R0[j] >= 0.66653f && r.R0[j] <= 2.82304f) << n;
            EXPECT_TRUE(r.b[j] >= 0.315f && r.b[j] <= 0.786f) << n;
            // Either no value is given or it lies between 1 and 12.75; a number between 0 and 1 is
            // an error.
            EXPECT_TRUE(r.Nc[j] == 0.0f || (r.Nc[j] >= 1.0f && r.Nc[j] <= 12.75f)) << n;
            // Cutoffs come in steps of 0.5. Halves are exact in binary, so the remainder can be
            // compared with zero: 5.5 leaves 0, while 5.3 would not.
            EXPECT_TRUE(r.Rcut[j] >= 4.0f && r.Rcut[j] <= 8.0f &&
                        std::fmod(r.Rcut[j], 0.5f) == 0.0f)
                << n;
        }
        // The mark and the contents must agree in both directions: a transcribed row has an entry,
        // a marked one has none.
        if (soft_bvs_row_transcribed(n)) {
            kept.push_back(n);
            EXPECT_GE(in_row, 1) << n;
        } else {
            EXPECT_EQ(in_row, 0) << n; // a marked row holds its key and zeros only
        }
    }
    // Transcribing a further row means extending this list, and the printed rows above should then
    // gain it too.
    EXPECT_EQ(kept, (std::vector<int>{1, 9, 48, 50, 168}));
}

// A caller must not take Nc = 0 for an empty entry: SE-2 of AG+1 has R0 = 2.17409 and no Nc, and
// GE+2 has filled entries without any Nc at all.
TEST_F(SoftBvsTable, EntriesAsTheBuildersReadThem) {
    const Soft_BVS_Table_Row &ag1 = Soft_BVS_Table[find_soft_bvs_row("AG+1") - 1];
    const int se2 = find_bv_anion("SE-2") - 1;
    EXPECT_GT(ag1.R0[se2], 0.0f); // filled, with Nc not given
    EXPECT_EQ(ag1.Nc[se2], 0.0f);
    const Soft_BVS_Table_Row &ge2 = Soft_BVS_Table[find_soft_bvs_row("GE+2") - 1];
    for (int j = 0; j < 14; ++j)
        EXPECT_EQ(ge2.Nc[j], 0.0f);
    // A cation only the classical table holds.
    EXPECT_EQ(find_soft_bvs_row("AC+3"), 0);
    // The fixture fills the soft table alone, so the classical one is filled and removed here.
    Set_BVS_Table();
    EXPECT_GT(find_bvs_row("AC+3"), 0);
    Remove_BVS_Table();
}

// ---- Ion properties -----------------------------------------------------------------------

class IonTable : public ::testing::Test {
protected:
    void SetUp() override { Set_Ion_Properties_Table(); }
    void TearDown() override { Remove_Ion_Properties_Table(); }
};

// This table is ordered by atomic number and not by key: H+1, HX+1 and D+1 come first, and the two
// pseudo rows NH+1 and DU-1 stand at the end.
TEST_F(IonTable, KeysInTableOrder) {
    const std::map<int, std::string> keys = {
        {1, "H+1 "},   {2, "HX+1"},   {3, "D+1 "},   {6, "B+3 "},   {13, "OX-2"},
        {29, "AR-0"},  {77, "KR-0"},  {125, "LA+3"}, {142, "LU+3"}, {180, "TH+4"},
        {181, "U+6 "}, {182, "NH+1"}, {183, "DU-1"}};
    for (const auto &[n, k] : keys)
        EXPECT_EQ(soft_field_text(Ion_Properties_Table[n - 1].Symb), k) << n;
    // Atomic number never decreases before the pseudo rows; keys are unique and upper case.
    for (int n = 2; n <= 181; ++n)
        EXPECT_LE(Ion_Properties_Table[n - 2].Z, Ion_Properties_Table[n - 1].Z) << n;
    // Looking up a row's own key has to return that row. Two rows with one key could not both
    // pass, since the search gives a single answer.
    for (int n = 1; n <= 183; ++n)
        EXPECT_EQ(find_ion_row(soft_field_text(Ion_Properties_Table[n - 1].Symb)), n);
}

// Compares whole rows, chosen to include neutral atoms, anions, both iron states, lanthanides and
// the pseudo rows. FE+2 has Valence 2 but Element_Valence 3, which shows that the second belongs
// to the element and not to the ion.
TEST_F(IonTable, PrintedRowsExact) {
    struct Printed {
        int n;
        const char *key;
        int Z, Valence, Element_Valence;
        float Mass;
        int Principal_N, Group, Block_Kind;
        float Radius, Softness;
    };
    const Printed rows[] = {{1, "H+1 ", 1, 1, 1, 1.0079f, 1, 1, 0, 0.37f, 0.0f},
                            {3, "D+1 ", 1, 1, 1, 2.0141f, 1, 1, 0, 0.37f, 0.0f},
                            {4, "LI+1", 3, 1, 1, 6.941f, 1, 1, 1, 1.31f, 0.02847f},
                            {6, "B+3 ", 5, 3, 3, 10.811f, 1, 3, 1, 0.71f, 0.00903f},
                            {12, "O-2 ", 8, -2, -2, 15.9994f, 2, 6, 1, 1.33f, 0.14752f},
                            {14, "O+6 ", 8, 6, -2, 15.9994f, 2, 6, 1, 0.74f, 0.00333f},
                            {29, "AR-0", 18, 0, 0, 39.948f, 3, 8, 1, 0.0f, 0.99999f},
                            {51, "FE+3", 26, 3, 3, 55.845f, 4, 8, 2, 1.26f, 0.08271f},
                            {52, "FE+2", 26, 2, 3, 55.845f, 4, 8, 2, 1.26f, 0.13832f},
                            {125, "LA+3", 57, 3, 3, 138.906f, 6, 0, 3, 1.81f, 0.065f},
                            {135, "TB+4", 65, 4, 3, 158.9254f, 6, 0, 3, 1.61f, 0.99999f},
                            {142, "LU+3", 71, 3, 3, 174.967f, 6, 3, 2, 1.61f, 0.0822f},
                            {181, "U+6 ", 92, 6, 6, 238.03f, 7, 0, 3, 1.61f, 0.03f},
                            {182, "NH+1", -1, 1, 1, 18.04f, 4, 1, 0, 2.1f, 0.06993f},
                            {183, "DU-1", -1, -1, -1, 1.0079f, 1, 1, 0, 0.0f, 0.0f}};
    for (const Printed &p : rows) {
        const Ion_Properties_Type &r = Ion_Properties_Table.at(p.n - 1);
        EXPECT_EQ(soft_field_text(r.Symb), p.key);
        EXPECT_EQ(r.Z, p.Z) << p.key;
        EXPECT_EQ(r.Valence, p.Valence) << p.key;
        EXPECT_EQ(r.Element_Valence, p.Element_Valence) << p.key;
        EXPECT_EQ(r.Mass, p.Mass) << p.key;
        EXPECT_EQ(r.Principal_N, p.Principal_N) << p.key;
        EXPECT_EQ(r.Group, p.Group) << p.key;
        EXPECT_EQ(r.Block_Kind, p.Block_Kind) << p.key;
        EXPECT_EQ(r.Radius, p.Radius) << p.key;
        EXPECT_EQ(r.Softness, p.Softness) << p.key;
        EXPECT_TRUE(ion_row_transcribed(p.n)) << p.key;
    }
    // Rows that repeat another: OX-2 is O-2, HX+1 differs from H+1 in its mass alone.
    const auto &o = Ion_Properties_Table[11], &ox = Ion_Properties_Table[12];
    const auto &h = Ion_Properties_Table[0], &hx = Ion_Properties_Table[1];
    EXPECT_EQ(ox.Radius, o.Radius);
    EXPECT_EQ(ox.Softness, o.Softness);
    EXPECT_EQ(ox.Principal_N, o.Principal_N);
    // 1.008 here against the 1.0079 of H+1.
    EXPECT_EQ(hx.Mass, 1.008f);
    EXPECT_EQ(hx.Radius, h.Radius);
    EXPECT_EQ(hx.Softness, h.Softness);
    EXPECT_EQ(hx.Block_Kind, h.Block_Kind);
}

// Period, eight-group number and block of an element by its atomic number, written from the
// periodic table independently of the generator.
struct Element_Class {
    int period, group, block;
};
// Gives group 0 and block 3 to the f elements, block 2 to columns 3 to 12 and block 1 to the rest.
// Fe, Z = 26, is in period 4 and column 26 - 19 + 1 = 8, so it becomes group 8, block 2.
Element_Class classify(int Z) {
    const int starts[] = {1, 3, 11, 19, 37, 55, 87};
    int period = 0;
    // Counts the periods that begin at or before Z: 26 is past 1, 3, 11 and 19, which makes 4.
    for (int s : starts)
        period += Z >= s;
    // The f elements have to return first, as the column arithmetic has no place for them. Lu, 71,
    // is not among them and goes on to column 3.
    if ((Z >= 57 && Z <= 70) || Z == 90 || Z == 92)
        return {period, 0, 3};
    // Position in the period's 18 columns.
    const int first[] = {0, 1, 3, 11, 19, 37, 55, 87};
    // The leading 0 in the list lets the period serve as the index directly. For O this gives 8 -
    // 3 + 1 = 6, which the short-period branch moves to column 16.
    int col = Z - first[period] + 1;
    // Helium goes to the last column, next to the other noble gases, and not to column 2.
    if (period == 1)
        col = Z == 1 ? 1 : 18;
    else if (period <= 3 && col > 2)
        col += 10;
    else if (period >= 6 && Z >= 71)
        col = Z - 71 + 3; // Lu in column 3
    if (col >= 3 && col <= 12) {
        // Folds the columns into eight groups: 3 to 7 keep their number, 8, 9 and 10 share group
        // 8, and 11 and 12 start again at 1 and 2.
        const int g8[] = {0, 0, 0, 3, 4, 5, 6, 7, 8, 8, 8, 1, 2};
        return {period, g8[col], 2};
    }
    // Columns 13 to 18 become groups 3 to 8, so O in column 16 is in group 6.
    return {period, col <= 2 ? col : col - 10, 1};
}

// Derives the valence from the key and the period, group and block from Z, then compares them with
// the stored fields, so the rows not printed above are covered too.
TEST_F(IonTable, EveryRowFollowsTheRules) {
    std::map<int, int> element_valence;
    for (int n = 1; n <= 183; ++n) {
        const Ion_Properties_Type &r = Ion_Properties_Table[n - 1];
        const std::string k = soft_field_text(r.Symb);
        const std::size_t sign = k.find_first_of("+-");
        ASSERT_NE(sign, std::string::npos) << k;
        // Reads one digit after the sign: "FE+3" gives 3 and "O-2 " gives -2. For "AR-0" the sign
        // makes no difference.
        const int digit = k[sign + 1] - '0';
        EXPECT_EQ(r.Valence, k[sign] == '-' ? -digit : digit) << k;
        for (char c : k)
            EXPECT_FALSE(c >= 'a' && c <= 'z') << k;
        if (n >= 182) {
            EXPECT_EQ(r.Z, -1) << k;
            // The pseudo rows have Z = -1, for which classify has no answer, so they skip the
            // element rules.
            continue;
        }
        const Element_Class c = classify(r.Z);
        const bool hydrogen = r.Z == 1;
        // Hydrogen has its own block number 0, where classify would give 1.
        EXPECT_EQ(r.Block_Kind, hydrogen ? 0 : c.block) << k;
        EXPECT_EQ(r.Group, c.group) << k;
        // Two exceptions are held in the table: LI+1 and B+3 have Principal_N = 1 although their
        // elements are in period 2.
        EXPECT_EQ(r.Principal_N, (k == "LI+1" || k == "B+3 ") ? 1 : c.period) << k;
        // Keeps the valence of an element's first row; later rows do not replace it. FE+3 comes
        // before FE+2, so both must show 3, and O-2 before O+6, so both must show -2.
        element_valence.try_emplace(r.Z, r.Valence);
        const int want = (r.Z == 17 || r.Z == 35 || r.Z == 53) ? -1
                         : r.Z == 54                           ? 0
                                                               : element_valence[r.Z];
        EXPECT_EQ(r.Element_Valence, want) << k;
        EXPECT_TRUE(r.Mass > 1.0f && r.Mass < 240.0f) << k;
    }
    // One map entry per atomic number, hence 82 different elements; the pseudo rows do not count.
    EXPECT_EQ(element_valence.size(), 82u);
}

// The radius depends on the element and the sign of the charge, not on the oxidation state: FE+3
// and FE+2 both have 1.26.
TEST_F(IonTable, RadiiSharedByAnElementsCations) {
    std::map<int, float> cation, anion;
    for (int n = 1; n <= 181; ++n) {
        const Ion_Properties_Type &r = Ion_Properties_Table[n - 1];
        // A zero radius, as for AR-0, stands for no value and would break the comparison.
        if (r.Radius < 0.01f)
            continue;
        EXPECT_TRUE(r.Radius >= 0.37f && r.Radius <= 2.46f) << n;
        auto &seen = r.Valence > 0 ? cation : anion;
        // The first row of an element stores its radius and is compared with itself; each later
        // row is compared with that stored value.
        const auto [it, first] = seen.try_emplace(r.Z, r.Radius);
        EXPECT_EQ(it->second, r.Radius) << n;
    }
    for (const auto &[z, ra] : anion)
        if (cation.count(z)) {
            // An element with both kinds of ion must have the larger anion, as O with 1.33 against
            // 0.74.
            EXPECT_GT(ra, cation[z]) << z;
        }
    const std::pair<const char *, float> given[] = {
        {"O+6 ", 0.74f}, {"O-2 ", 1.33f}, {"S+6 ", 1.04f}, {"S-2 ", 1.77f}};
    for (const auto &[k, ra] : given)
        EXPECT_EQ(Ion_Properties_Table[find_ion_row(k) - 1].Radius, ra) << k;
}

// There are two searches: find_ion_row wants the full four characters, find_ion_row_padded also
// takes a key without its blanks. Neither accepts mixed case.
TEST_F(IonTable, Lookups) {
    EXPECT_EQ(find_ion_row("LI+1"), 4);
    EXPECT_EQ(Ion_Properties_Table[3].Radius, 1.31f);
    EXPECT_EQ(find_ion_row("Li+1"), 0);
    EXPECT_EQ(find_ion_row_padded("Li+1"), 0);
    EXPECT_EQ(find_ion_row_padded("B+3"), 6);
    EXPECT_EQ(find_ion_row_padded("B+3 "), 6);
    EXPECT_EQ(find_ion_row("B+3"), 0); // the four-character match needs "B+3 "
    EXPECT_EQ(find_ion_row("B+3 "), 6);
    for (const char *k : {"AR-0", "KR-0", "DU-1"})
        EXPECT_EQ(Ion_Properties_Table[find_ion_row(k) - 1].Radius, 0.0f) << k;
}

// ---- Bond-valence energy table --------------------------------------------------------------

class BvelTable : public ::testing::Test {
protected:
    void SetUp() override { Set_BVEL_Table(); }
    void TearDown() override { Remove_BVEL_Table(); }
};

// Expected values of one row of the energy table; the key has five characters, blanks included.
struct BvelPrinted {
    int n;
    const char *key;
    float Av_Coord, R0, Rcutoff, D0, Rmin, Alpha;
};
const BvelPrinted bvel_printed[] = {
    {1, "H+1  ", 1.923f, 0.87045f, 4.0f, 1.8858f, 1.12768f, 2.188184f},
    {2, "LI+1 ", 5.021f, 1.17096f, 5.5f, 0.98816f, 1.94001f, 1.937984f},
    {6, "C+2  ", 1.0f, 1.41368f, 5.0f, 2.40553f, 1.03098f, 2.409639f},
    {7, "N+5  ", 3.0f, 1.46267f, 5.0f, 6.27677f, 1.16142f, 2.222222f},
    {9, "NH4+1", 3.467f, 2.0338f, 6.0f, 0.40537f, 2.45364f, 2.262443f},
    {33, "MN+7 ", 4.0f, 1.87362f, 6.5f, 4.9163f, 1.48171f, 1.923077f},
    {40, "FE+3 ", 5.733f, 1.7084f, 5.0f, 1.66681f, 1.86647f, 2.380952f},
    {111, "CS+1 ", 11.79f, 2.25899f, 6.5f, 0.23307f, 3.13121f, 2.386635f},
    {132, "W+6  ", 5.688f, 1.90641f, 5.0f, 1.84267f, 1.77713f, 2.493766f}};

// Nine rows are compared in full, while the reference number is checked on all 132, marked rows
// included.
TEST_F(BvelTable, PrintedRowsExactAndEveryRowCitesThirtyThree) {
    ASSERT_EQ(BVEL_Table.size(), 132u);
    for (const BvelPrinted &p : bvel_printed) {
        const BVEL_Par_Type &r = BVEL_Table.at(p.n - 1);
        EXPECT_EQ(soft_field_text(r.Symb), p.key);
        EXPECT_EQ(r.Av_Coord, p.Av_Coord) << p.key;
        EXPECT_EQ(r.R0, p.R0) << p.key;
        EXPECT_EQ(r.Rcutoff, p.Rcutoff) << p.key;
        EXPECT_EQ(r.D0, p.D0) << p.key;
        EXPECT_EQ(r.Rmin, p.Rmin) << p.key;
        EXPECT_EQ(r.Alpha, p.Alpha) << p.key;
        EXPECT_TRUE(bvel_row_transcribed(p.n)) << p.key;
        // Alpha is the reciprocal of a softness of three decimals.
        const double b = 1.0 / r.Alpha;
        // H+1 has 1 / 2.188184 = 0.457000, close to three decimals. The tolerance leaves room for
        // the rounding of the stored Alpha.
        EXPECT_NEAR(b, std::round(b * 1000.0) / 1000.0, 2e-6) << p.key;
    }
    int transcribed = 0;
    for (int n = 1; n <= 132; ++n) {
        EXPECT_EQ(BVEL_Table[n - 1].Ref, 33) << n;
        transcribed += bvel_row_transcribed(n);
    }
    // The nine printed rows are each shown to be transcribed above, so a count of nine means that
    // no other row is.
    EXPECT_EQ(transcribed, 9);
    EXPECT_EQ(soft_field_text(BVEL_Anions[0]), "O-2 ");
}

// A check across two tables: an error in R0, Alpha, Av_Coord, Rmin or in a softness breaks the
// relation even if the printed values were copied with the same error.
TEST_F(BvelTable, RminFollowsFromTheIonSoftness) {
    // Rmin = R0 (0.9185 + 0.2285 |s_cation - s_O|) - (1/Alpha) ln(V / Av_Coord), with the
    // softness of the ion table (NH4+1 takes NH+1).
    Set_Ion_Properties_Table();
    const double s_o = Ion_Properties_Table[find_ion_row("O-2 ") - 1].Softness;
    const std::pair<int, const char *> rows[] = {
        {1, "H+1 "}, {2, "LI+1"}, {9, "NH+1"}, {40, "FE+3"}};
    for (const auto &[n, ion] : rows) {
        const BVEL_Par_Type &r = BVEL_Table[n - 1];
        const Ion_Properties_Type &c = Ion_Properties_Table[find_ion_row(ion) - 1];
        // For H+1: 0.87045 x (0.9185 + 0.2285 x 0.14752) = 0.82885, and ln(1 / 1.923) / 2.188184 =
        // -0.29883, so the result is 1.12768 as stored. The valence is below the mean coordination
        // in these rows, which makes the logarithm negative and Rmin larger.
        const double rmin = r.R0 * (0.9185 + 0.2285 * std::abs(c.Softness - s_o)) -
                            std::log(c.Valence / double(r.Av_Coord)) / r.Alpha;
        EXPECT_NEAR(rmin, r.Rmin, 2e-5) << ion;
    }
    Remove_Ion_Properties_Table();
}

// Column 0 of the soft table is O-2, the anion of the energy table, so the two H+1 rows describe
// the same pair and must agree exactly.
TEST_F(BvelTable, AgreesWithTheSoftTableOnHydrogen) {
    Set_Soft_BVS_Table();
    const Soft_BVS_Table_Row &h = Soft_BVS_Table[find_soft_bvs_row("H+1 ") - 1];
    const BVEL_Par_Type &e = BVEL_Table[find_bvel_row("H+1") - 1];
    EXPECT_EQ(h.Nc[0], e.Av_Coord);
    EXPECT_EQ(h.R0[0], e.R0);
    EXPECT_EQ(h.Rcut[0], e.Rcutoff);
    // A tolerance is needed here alone, because Alpha is a rounded reciprocal of b.
    EXPECT_NEAR(1.0 / e.Alpha, h.b[0], 1e-6);
    EXPECT_EQ(h.Refnum[0], e.Ref);
    Remove_Soft_BVS_Table();
}

// The search fills up short keys, so "FE+3" finds "FE+3 ", but it does not accept a part of a key:
// "NH4+" fails where "NH4+1" gives 9. The ion table's name NH+1 is unknown here, so a caller that
// uses both tables has to translate it.
TEST_F(BvelTable, Lookups) {
    EXPECT_EQ(find_bvel_row("FE+3"), 40);
    EXPECT_EQ(find_bvel_row("LI+1"), 2);
    EXPECT_EQ(find_bvel_row("Fe+3"), 0);
    EXPECT_EQ(find_bvel_row("NH+1"), 0);
    EXPECT_EQ(find_bvel_row("NH4+"), 0);
    EXPECT_EQ(find_bvel_row("NH4+1"), 9);
}

} // namespace
