// Refinable values of a pattern or of a phase in a pattern as the dialogs read them from
// their grids, stored back all at once with no window.
#pragma once

#include <optional>
#include <vector>

namespace lkrn_vosil {

// One value and its codeword; an empty value is a cell that did not read as a number.
struct Coded_Slot {
    int slot = 0;
    std::optional<float> value;
    float code = 0.0f;
};

// Slot s of pattern p's values as the model holds it.
Coded_Slot Pattern_Slot(int p, int s);
bool All_Slots_Read(const std::vector<Coded_Slot> &slots);
// Nothing is stored unless every value is there: false when one is not.
bool Store_Pattern_Slots(int p, const std::vector<Coded_Slot> &slots);
bool Store_Phase_Slots(int ph, int p, const std::vector<Coded_Slot> &slots);

} // namespace lkrn_vosil
