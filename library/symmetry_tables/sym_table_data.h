#pragma once
// Constant rows behind the module's tables, and the finds over them. Private to the module and
// its tests.

#include "library/symmetry_tables/sym_table.h"

#include <array>
#include <optional>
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

std::string upper_ascii(std::string_view text);

// Finds over the filled tables; null (or empty) when the table is absent or nothing matches.
// HM: the first 12 characters of the upper-cased symbol against HM_Symbol, first row wins.
const Spgr_Info_Type *find_spgr_info_hm(std::string_view symbol);
// Hall: upper-cased first 16 characters against the upper-cased Hall_Symbol, first row wins.
const Spgr_Info_Type *find_spgr_info_hall(std::string_view symbol);
// Number: the first row of the IT number, the group's default setting.
const Spgr_Info_Type *find_spgr_info_num(int it_num);
// Wyckoff: the first 12 characters of the symbol compared exactly with the key.
const Wyckoff_Info_Type *find_wyckoff_info(std::string_view symbol);
// Equivalent symbols: the row of an IT number.
const System_Equiv_Type *find_system_equiv(int it_num);
// Generators: the IT number (1-based) whose generator text the symbol or number selects, by the
// rules of get_generators; a number outside 1..230 is returned as it was read.
struct it_generator_hit {
    int number; // 1..230 on a hit by symbol; as read for a number
    bool by_number;
};
std::optional<it_generator_hit> find_it_generators(std::string_view symbol);

} // namespace lkrn_symmetry_tables::detail
