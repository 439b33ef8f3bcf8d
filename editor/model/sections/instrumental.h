// The instrumental parameters of a pattern as their dialog edits them (what places its peaks
// on its scale, by data kind), stored back with no window.
#pragma once

#include <array>
#include <vector>

#include "editor/model/sections/coded_slots.h"

namespace lkrn_vosil {

// The slots of the four upper values for pattern p's data kind (0: the bank angle, no code).
std::array<int, 4> Instrumental_Upper_Slots(int p);
// The epithermal/thermal form of time of flight (Npr 10), with its five values in slots 5..9.
bool Instrumental_Thermal(int p);
// Slot s as the model holds it; slot 0 is the bank angle, with no code.
Coded_Slot Instrumental_Slot(int p, int s);
// Slot 0 is the bank angle. Nothing is stored unless every value is there: false when one is
// not.
bool Store_Instrumental_Parameters(int p, const std::vector<Coded_Slot> &slots);

} // namespace lkrn_vosil
