/*
 * Fills, frees and searches the process-wide scattering tables. The Set_ routines copy the
 * constant rows into vectors, and the find_ routines call them when the vector they test is empty,
 * then scan for a fixed-width key. Rows are returned 1-based, so 0 can mean that nothing matched.
 * The vectors are shared and no lock is taken here, so a first look-up is also a write.
 */
#include "library/scattering_tables/scattering_tables.h"

#include "library/runtime/fixed_text.h"
#include "library/scattering_tables/scattering_tables_data.h"

#include <algorithm>

namespace lkrn_scattering_tables {

namespace {

// Allocates the table once, then rewrites every row: a second fill keeps the allocation and
// drops whatever a caller changed.
template <typename Row, std::size_t N>
void fill(std::vector<Row> &table, std::span<const Row, N> rows) {
    // A table that is not empty is taken to have N rows already; the copy below does not check its
    // length.
    if (table.empty())
        table.resize(N);
    std::copy(rows.begin(), rows.end(), table.begin());
}

// Swapping with an empty vector gives up the storage, which clear() need not do, and makes the
// table empty so that the next look-up fills it again.
template <typename Row> void release(std::vector<Row> &table) {
    std::vector<Row>().swap(table);
}

// 1-based row of the first key equal in all N characters, 0 when none.
template <typename Row, std::size_t N>
int first_row(const std::vector<Row> &table, std::array<char, N> Row::*field,
              const std::array<char, N> &k, std::size_t limit) {
    // The smaller of the two lengths keeps the scan inside the table whatever limit is passed.
    const std::size_t n = std::min(limit, table.size());
    for (std::size_t i = 0; i < n; ++i)
        if (table[i].*field == k)
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace

void Set_Chem_Info() {
    fill(Chem_Info, detail::Element_Rows);
}
void Remove_Chem_Info() {
    release(Chem_Info);
}

void Set_Xray_Form() {
    fill(Xray_Form, detail::Xray_Form_Rows);
}
void Remove_Xray_Form() {
    release(Xray_Form);
}

void Set_Delta_Fp_Table() {
    fill(Delta_Fp, detail::Delta_Fp_Rows);
}
void Remove_Delta_Fp_Table() {
    release(Delta_Fp);
}

// The four tables are filled and released together, because find_magnetic_form_rows tests only
// Magnetic_j0 before it relies on the set.
void Set_Magnetic_Form() {
    fill(Magnetic_j0, detail::Magnetic_j0_Rows);
    fill(Magnetic_j2, detail::Magnetic_j2_Rows);
    fill(Magnetic_j4, detail::Magnetic_j4_Rows);
    fill(Magnetic_j6, detail::Magnetic_j6_Rows);
}
void Remove_Magnetic_Form() {
    release(Magnetic_j0);
    release(Magnetic_j2);
    release(Magnetic_j4);
    release(Magnetic_j6);
}

int find_element_row(std::string_view Key) {
    if (Chem_Info.empty())
        Set_Chem_Info();
    return first_row(Chem_Info, &Chemical_Element_Type::Symbol, detail::key<2>(Key), 108);
}

int find_xray_form_row(std::string_view Typ) {
    if (Xray_Form.empty())
        Set_Xray_Form();
    auto k = detail::key<4>(Typ);
    for (char &ch : k)
        ch = lkrn_text::lower(ch);
    return first_row(Xray_Form, &Xray_Form_Factor_Type::Key, k, 214);
}

int find_delta_fp_row(std::string_view Symbol) {
    if (Delta_Fp.empty())
        Set_Delta_Fp_Table();
    return first_row(Delta_Fp, &Anomalous_Scatt_Type::Symbol, detail::key<2>(Symbol), 98);
}

Magnetic_Form_Rows find_magnetic_form_rows(std::string_view Key) {
    if (Magnetic_j0.empty())
        Set_Magnetic_Form();
    Magnetic_Form_Rows r;
    r.j0 = first_row(Magnetic_j0, &Magnetic_Form_Factor_Type::Key, detail::key<4>(Key), 119);
    // Only the <j0> key is searched; the other rows follow from its position. Row 60 gives j2 = j4
    // = 60 and j6 = 2, row 20 gives no j6, and row 100 has <j0> alone.
    if (r.j0 >= 1 && r.j0 <= 97) {
        r.j2 = r.j0;
        r.j4 = r.j0;
    }
    if (r.j0 >= 59 && r.j0 <= 97)
        r.j6 = r.j0 - 58;
    return r;
}

std::string magnetic_key_element(std::string_view word) {
    const std::string key = lkrn_text::upper(lkrn_text::trim(word));
    // The length is tested first, so key[0] to key[2] exist wherever they are read.
    if (key.size() < 3 || key.size() > 4 || (key[0] != 'M' && key[0] != 'J') ||
        find_magnetic_form_rows(key).j0 == 0)
        return {};
    std::string element(1, key[1]);
    if (key[2] >= 'A' && key[2] <= 'Z')
        element += lkrn_text::lower(std::string_view(&key[2], 1));
    return element;
}

} // namespace lkrn_scattering_tables
