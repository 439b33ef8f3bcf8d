#pragma once
// The built-in rows of the scattering tables, written by the generator script, and the key
// helper their initialisers use. Private to the folder.

#include "library/scattering_tables/scattering_tables.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace lkrn_scattering_tables::detail {

// A key of N characters: the text cut or blank-padded on the right.
template <std::size_t N> constexpr std::array<char, N> key(std::string_view s) {
    std::array<char, N> k{};
    for (std::size_t i = 0; i < N; ++i)
        k[i] = i < s.size() ? s[i] : ' ';
    return k;
}

extern const std::span<const Chemical_Element_Type, 108> Element_Rows;
extern const std::span<const Xray_Form_Factor_Type, 214> Xray_Form_Rows;
extern const std::span<const Anomalous_Scatt_Type, 98> Delta_Fp_Rows;
extern const std::span<const Magnetic_Form_Factor_Type, 119> Magnetic_j0_Rows;
extern const std::span<const Magnetic_Form_Factor_Type, 97> Magnetic_j2_Rows;
extern const std::span<const Magnetic_Form_Factor_Type, 97> Magnetic_j4_Rows;
extern const std::span<const Magnetic_Form_Factor_Type, 39> Magnetic_j6_Rows;

} // namespace lkrn_scattering_tables::detail
