// Helpers shared by the source files of the bond-valence module.
#pragma once

#include <string>
#include <string_view>

#include "library/bond_valence/bond_valence.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_bond_valence::detail {

void set_error(std::string_view text);
inline std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}
inline std::string rtrimmed(std::string_view s) {
    return std::string(lkrn_text::trim_right(s));
}
// The key blank-padded or cut to four characters.
std::string key4(std::string_view s);
// A cation has a charge that is not negative.
inline bool is_cation(const Atom_Type &a) {
    return !(a.Charge < 0.0f);
}
// 1 + t, t the bond tolerance fraction (0.2 when it is 0.001 or less), formed in
// double and stored single.
float bond_factor(float Tolerance);
// x^18 by squaring.
inline float pow18(float x) {
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float x8 = x4 * x4;
    return x2 * x8 * x8;
}
// The pair table of the report and of the sum map (three lines per cation-anion pair).
void write_pair_table(const BV_Atom_List_Type &A, int Lun);

} // namespace lkrn_bond_valence::detail
