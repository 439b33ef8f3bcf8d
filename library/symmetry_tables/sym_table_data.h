// Constant rows behind the module's tables. Private to the module and its tests.
#pragma once

#include "library/symmetry_tables/sym_table.h"

#include <array>
#include <string>
#include <string_view>

namespace lkrn_symmetry_tables::detail {

const std::array<Spgr_Info_Type, 612> &spgr_info_table();
const std::array<System_Equiv_Type, 230> &system_equiv_table();
const std::array<Wyckoff_Info_Type, 273> &wyckoff_info_table();

struct it_generator_row {
    std::string_view symbol;     // positions 1-10 of the text, trimmed
    std::string_view generators; // positions 13-120, trimmed
};
const std::array<it_generator_row, 230> &it_generator_table();

inline bool it_gen_filled = false;

} // namespace lkrn_symmetry_tables::detail
