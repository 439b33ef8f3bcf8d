// The steps of the "Patterns" section's buttons on the model, with no window: Add and Delete
// on the current pattern, and the position shown.
#pragma once

#include <string>

namespace lkrn_vosil {

// On the current pattern c (0: none). Each returns the new current pattern.
int Patterns_Add(int c);    // a new last pattern of weight 1.0; nothing at the limit
int Patterns_Delete(int c); // pattern c leaves; the following one takes its place
// "Pattern: 2/3".
std::string Patterns_Position_Text(int c);

} // namespace lkrn_vosil
