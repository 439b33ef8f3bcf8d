// Dialog 119 "Pattern_Exclude Regions": the excluded regions of a pattern (Nex and the
// limits of each region).
#pragma once

#include <optional>
#include <vector>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Excluded_Regions_Dialog = 119;
inline constexpr int Exc_Count = 1181, Exc_Grid = 1182;

// The limits typed for pattern p, one low and one high per region (empty: the cell did not
// read as a number); nothing is stored unless every one is there. False when one is not.
bool Store_Excluded_Regions(int p, const std::vector<std::optional<float>> &low,
                            const std::vector<std::optional<float>> &high);

void Pattern_Excluded_Regions_Dialog(int p);
void Open_Excluded_Regions_Dialog(int p);
bool Excluded_Regions_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
