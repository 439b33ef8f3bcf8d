// A phase observed as integrated intensities in a pattern as its dialog edits it (its cell,
// six scale factors and seven extinction parameters), read from the model and stored back
// with no window.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/sections/coded_slots.h"

namespace lkrn_vosil {

// The sixth scale factor lives in slot 12: slots 6 to 11 hold the cell's codewords.
inline constexpr std::array<int, 6> Intensity_Scale_Slots = {1, 2, 3, 4, 5, 12};
inline constexpr std::array<int, 7> Intensity_Extinction_Slots = {13, 14, 15, 16, 17, 18, 19};

// Empty values are cells that did not read as numbers; the slots in the orders above.
struct Integrated_Intensities {
    std::array<std::optional<float>, 6> cell;
    std::vector<Coded_Slot> scales, extinction;
};

// "Integrate Intensities: Phase  3    Pattern  2".
std::string Integrated_Intensities_Title(int phase, int pattern);
Integrated_Intensities Load_Integrated_Intensities(int phase, int pattern);
// Nothing is stored unless every value is there: false when one is not.
bool Store_Integrated_Intensities(int phase, int pattern, const Integrated_Intensities &typed);

} // namespace lkrn_vosil
