#pragma once
// The built-in rows of the bond-valence tables, written by the generator scripts, and the key
// helper their initialisers use. Private to the folder.

#include "library/bond_valence_tables/bond_valence_tables.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace lkrn_bond_valence_tables::detail {

// A key of N characters: the text cut or blank-padded on the right.
template <std::size_t N> constexpr std::array<char, N> key(std::string_view s) {
    std::array<char, N> k{};
    for (std::size_t i = 0; i < N; ++i)
        k[i] = i < s.size() ? s[i] : ' ';
    return k;
}

extern const std::span<const BVS_Table_Row, 246> BVS_Rows;
// 1-based rows marked "not transcribed", ascending.
extern const std::span<const int> BVS_Marked_Rows;
extern const std::span<const Soft_BVS_Table_Row, 168> Soft_BVS_Rows;
extern const std::span<const int> Soft_BVS_Marked_Rows;
extern const std::span<const Ion_Properties_Type, 183> Ion_Rows;
extern const std::span<const int> Ion_Marked_Rows;
extern const std::span<const BVEL_Par_Type, 132> BVEL_Rows;
extern const std::span<const int> BVEL_Marked_Rows;

} // namespace lkrn_bond_valence_tables::detail
