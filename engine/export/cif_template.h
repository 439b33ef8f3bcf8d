// The fixed text of the structure CIF: a submission template cut into blocks
// T1 to T36 that the structure CIF writer puts between its value lines. Each
// block is a list of whole lines, trailing blanks included.
#pragma once

#include <span>
#include <string_view>

namespace lkrn_cif_template {

inline constexpr int Block_Count = 36;

// Lines of block n (1..36); an empty list for any other n.
std::span<const std::string_view> Cif_Template_Block(int n);

} // namespace lkrn_cif_template
