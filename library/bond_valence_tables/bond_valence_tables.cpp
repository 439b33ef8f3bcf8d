/*
 * Holds four parameter tables as process-wide vectors, copies their rows in from constant data on
 * request and finds rows by ion key. The calls have an order: a Set_ routine fills a table, a
 * find_ routine turns a key into a 1-based row, and the matching _row_transcribed query tells
 * whether the numbers of that row may be used. A lookup in a table that is not set, or has been
 * removed, scans no rows and gives 0. The anion and reference lists are constants and need no
 * setting up.
 */
#include "library/bond_valence_tables/bond_valence_tables.h"

#include "library/bond_valence_tables/bond_valence_tables_data.h"

#include "library/runtime/fixed_text.h"

#include <algorithm>
#include <cstddef>

namespace lkrn_bond_valence_tables {

using detail::key;

// The position in this list is the column index into d0, B0, R0 and the other per-anion arrays, so
// moving an entry would pair every later lookup with the wrong column.
const std::array<std::array<char, 4>, 14> BV_Anion_List = {
    key<4>("O-2"),  key<4>("F-1"),  key<4>("CL-1"), key<4>("BR-1"), key<4>("I-1"),
    key<4>("S-2"),  key<4>("SE-2"), key<4>("TE-2"), key<4>("N-3"),  key<4>("P-3"),
    key<4>("AS-3"), key<4>("H-1"),  key<4>("O-1"),  key<4>("SE-1")};

// Citations as the IUCr accumulated table of bond-valence parameters (bvparm2011.cif) lists them,
// misspelt author names mended; 33 to 35 cite the soft bond-valence literature.
// clang-format off
const std::array<std::array<char, 80>, 36> BV_Reference_List = {
    key<80>("Unknown"), // 0
    key<80>("Brown and Altermatt (1985) Acta Cryst. B41, 244-247 (empirical)"), // 1
    key<80>("Brese and O'Keeffe (1991) Acta Cryst. B47, 192-197 (extrapolated)"), // 2
    key<80>("Adams (2001) Acta Cryst. B57, 278-287 (includes second neighbours)"), // 3
    key<80>("Hu et al. (1995) Inorg. Chim. Acta 232, 161-165"), // 4
    key<80>("I. D. Brown, private communication"), // 5
    key<80>("Brown et al. (1984) Inorg. Chem. 23, 4506-4508"), // 6
    key<80>("Palenik (1997) Inorg. Chem. 36, 4888-4890"), // 7
    key<80>("Kanowitz and Palenik (1998) Inorg. Chem. 37, 2086-2088"), // 8
    key<80>("Wood and Palenik (1998) Inorg. Chem. 37, 4149-4151"), // 9
    key<80>("Liu and Thorp (1993) Inorg. Chem. 32, 4102-4105"), // 10
    key<80>("Palenik (1997) Inorg. Chem. 36, 3394-3397"), // 11
    key<80>("Shields, Raithby, Allen and Motherwell (1999) Acta Cryst. B56, 455-465"), // 12
    key<80>("Chen, Zhou and Hu (2002) Chinese Sci. Bul. 47, 978-980"), // 13
    key<80>("Kihlborg (1963) Ark. Kemi 21, 471; and Schroeder (1975) Acta Cryst. B31, 2294"), // 14
    key<80>("Allmann (1975) Monatshefte Chem. 106, 779"), // 15
    key<80>("Zachariasen (1978) J. Less Common Metals 62, 1"), // 16
    key<80>("Krivovichev and Brown (2001) Z. Krist. 216, 245"), // 17
    key<80>("Burns, Ewing and Hawthorne (1997) Can. Miner. 35, 1551-1570"), // 18
    key<80>("Garcia-Rodriguez et al. (2000) Acta Cryst. B56, 565-569"), // 19
    key<80>("Mahapatra et al. (1996) J. Amer. Chem. Soc. 118, 11555"), // 20
    key<80>("Wood and Palenik (1999) Inorg. Chem. 38, 1031-1034"), // 21
    key<80>("Wood and Palenik (1999) Inorg. Chem. 38, 3926-3930"), // 22
    key<80>("Wood, Abboud, Palenik and Palenik (2000) Inorg. Chem. 39, 2065-2068"), // 23
    key<80>("Tytko, Mehmke and Kurz (1999) Structure and Bonding 93, 1-66"), // 24
    key<80>("Gruendemann et al. (1999) J. Phys. Chem. A 103, 4752-4754"), // 25
    key<80>("Zocchi (2000) Solid State Sci. 2, 383-387"), // 26
    key<80>("Jensen, Palenik and Tiekink (2001) Polyhedron 20, 2137"), // 27
    key<80>("Roulhac and Palenik (2002) Inorg. Chem. 42, 118-121"), // 28
    key<80>("Holsa et al. (2002) J. Solid State Chem. 165, 48-55"), // 29
    key<80>("Trzesowska, Kruszynski and Bartczak (2004) Acta Cryst. B60, 174-178"), // 30
    key<80>("Locock and Burns (2004) Z. Krist. 219, 267-271"), // 31
    key<80>("Private communication"), // 32
    key<80>("Adams and Rao (2011) Phys. Status Solidi A 208, no. 8, 1746-1753"), // 33
    key<80>("Adams (2013) Structure and Bonding 158, 91-128"), // 34
    key<80>("Adams, Moretsky and Canadell (2004) Solid State Ionics 168, 281-290"), // 35
};
// clang-format on

namespace {

// Allocates the table once, then rewrites every row: a second fill keeps the allocation and
// drops whatever a caller changed.
template <typename Row, std::size_t N>
void fill(std::vector<Row> &table, std::span<const Row, N> rows) {
    // The copy branch writes over the rows in place and so relies on the table still having N
    // rows: callers may change values in a row but not the number of rows. Pointers to rows stay
    // valid across a second fill.
    if (table.empty())
        table.assign(rows.begin(), rows.end());
    else
        std::copy(rows.begin(), rows.end(), table.begin());
}

// Swapping with an empty temporary gives the memory back, which clear() alone would not do.
// References to rows of the table end here.
template <typename Row> void release(std::vector<Row> &table) {
    std::vector<Row>().swap(table);
}

// The key Symb stands for when compared in all N characters: a shorter text padded with
// blanks; false for a longer one, which equals no key.
template <std::size_t N> bool exact_key(std::string_view Symb, std::array<char, N> &k) {
    // The length test has to come before key, which cuts a long text: "CL-12" would become "CL-1"
    // and match chlorine. On false, k is left unset and must not be read.
    if (Symb.size() > N)
        return false;
    k = key<N>(Symb);
    return true;
}

// 1-based position of the first element whose key field equals k, 0 when none.
template <typename Seq, typename Proj, typename Key>
int first_match(const Seq &seq, Proj proj, const Key &k) {
    // With duplicate keys the earliest one wins, so the order of the rows decides the answer.
    for (std::size_t i = 0; i < std::size(seq); ++i)
        if (proj(seq[i]) == k)
            return static_cast<int>(i) + 1;
    return 0;
}

// First row whose key equals Symb when the shorter of the two is extended with blanks.
template <typename Row>
int first_match_padded(const std::vector<Row> &table, std::string_view Symb) {
    // Both sides lose their trailing blanks before the comparison, so neither length matters:
    // "B+3", "B+3 " and "B+3  " all find the key "B+3 ". The text is trimmed once, each key as it
    // is reached.
    const std::string_view s = lkrn_text::trim_right(Symb);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string_view k(table[i].Symb.data(), table[i].Symb.size());
        if (lkrn_text::trim_right(k) == s)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// The binary search needs the row list in ascending order. A number that is not in the list, such
// as the 0 of a failed lookup, counts as unmarked, so the _row_transcribed queries answer true for
// it; test for 0 first.
bool marked(std::span<const int> rows, int row) {
    return std::binary_search(rows.begin(), rows.end(), row);
}

} // namespace

int find_bv_anion(std::string_view Symb) {
    std::array<char, 4> k;
    if (!exact_key(Symb, k))
        return 0;
    // The list elements are themselves the keys, hence the projection that returns its argument.
    // "CL-1" is element 2 and gives column 3; "F-1" is padded to "F-1 " and gives column 2.
    return first_match(
        BV_Anion_List, [](const auto &a) { return a; }, k);
}

void Set_BVS_Table() {
    fill(BVS_Table, detail::BVS_Rows);
}
void Remove_BVS_Table() {
    release(BVS_Table);
}

int find_bvs_row(std::string_view Symb) {
    std::array<char, 4> k;
    if (!exact_key(Symb, k))
        return 0;
    // The result is a row number, not an index: the caller reads BVS_Table[result - 1], and only
    // after ruling out 0.
    return first_match(
        BVS_Table, [](const BVS_Table_Row &r) { return r.Symb; }, k);
}

bool bvs_row_transcribed(int row) {
    return !marked(detail::BVS_Marked_Rows, row);
}

void Set_Soft_BVS_Table() {
    fill(Soft_BVS_Table, detail::Soft_BVS_Rows);
}
void Remove_Soft_BVS_Table() {
    release(Soft_BVS_Table);
}

int find_soft_bvs_row(std::string_view Symb) {
    std::array<char, 4> k;
    if (!exact_key(Symb, k))
        return 0;
    // Soft_BVS_Table has its own row order and length, so a row number found here does not carry
    // over to BVS_Table.
    return first_match(
        Soft_BVS_Table, [](const Soft_BVS_Table_Row &r) { return r.Symb; }, k);
}

bool soft_bvs_row_transcribed(int row) {
    return !marked(detail::Soft_BVS_Marked_Rows, row);
}

void Set_Ion_Properties_Table() {
    fill(Ion_Properties_Table, detail::Ion_Rows);
}
void Remove_Ion_Properties_Table() {
    release(Ion_Properties_Table);
}

int find_ion_row(std::string_view Symb) {
    // Shorter texts are refused here instead of padded, unlike in find_bvs_row: "B+3" gives 0
    // while "B+3 " can match. Callers with trimmed keys need find_ion_row_padded.
    if (Symb.size() != 4)
        return 0;
    return first_match(
        Ion_Properties_Table, [](const Ion_Properties_Type &r) { return r.Symb; }, key<4>(Symb));
}

int find_ion_row_padded(std::string_view Symb) {
    return first_match_padded(Ion_Properties_Table, Symb);
}

bool ion_row_transcribed(int row) {
    return !marked(detail::Ion_Marked_Rows, row);
}

const std::array<std::array<char, 4>, 1> BVEL_Anions = {key<4>("O-2")};

void Set_BVEL_Table() {
    fill(BVEL_Table, detail::BVEL_Rows);
}
void Remove_BVEL_Table() {
    release(BVEL_Table);
}

// These keys are five characters wide, not four, so the four-character cation keys of the other
// tables match only because trailing blanks are ignored.
int find_bvel_row(std::string_view Symb) {
    return first_match_padded(BVEL_Table, Symb);
}

bool bvel_row_transcribed(int row) {
    return !marked(detail::BVEL_Marked_Rows, row);
}

} // namespace lkrn_bond_valence_tables
