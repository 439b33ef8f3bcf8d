// The Hermann-Mauguin symbol that the suite's CIF writers put in
// "_symmetry_space_group_name_H-M". Shared by the writers, not by the readers.
#pragma once

#include <string>
#include <string_view>

#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_crystallographic_symmetry::detail {

// The table's symbol of an origin-choice-2 setting carries no suffix ("F d -3 m"), which CIF
// readers that go by the symbol take for origin choice 1 (gemmi read the cell shifted by
// 1/8,1/8,1/8): such a setting is written with ":2", as the operators and the Hall symbol have it.
inline std::string cif_hm_symbol(const Space_Group_Type &g) {
    std::string hm(lkrn_text::trim(g.HM_Symbol));
    const std::string_view setting = lkrn_text::trim(g.Setting_Choice);
    if (!hm.empty() && hm.find(':') == std::string::npos && !setting.empty() &&
        setting.front() == '2')
        hm += ":2";
    return hm;
}

} // namespace lkrn_crystallographic_symmetry::detail
