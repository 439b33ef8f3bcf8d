// The propagation vectors of a phase and the micro-absorption coefficients of a pattern as
// their two small dialogs edit them, read from the model and stored back with no window.
#pragma once

#include <array>
#include <vector>

#include "engine/model/engine_tables.h"

namespace lkrn_vosil {

// Every vector the model and kstr hold: a shorter grid would drop vectors on OK. With -k
// added the model holds each twice.
inline constexpr int Max_Shown_Kvectors = lkrn_engine_tables::Max_Kvectors;

// One row per vector shown (with -k ticked the model holds twice as many): X, Y, Z and the
// codeword of each.
struct Propagation_Vectors {
    bool minus_k = false;
    std::vector<std::array<float, 3>> values, codes;
};
Propagation_Vectors Load_Propagation_Vectors(int phase);
// The rows beyond what the dialog shows are dropped.
void Store_Propagation_Vectors(int phase, const Propagation_Vectors &vectors);

// P0, Cp and Tau with their codewords; active is MORE 1 or 3.
struct Microabsorption {
    bool active = false;
    std::array<float, 3> values{}, codes{};
};
Microabsorption Load_Microabsorption(int pattern);
// Switched off, only MORE changes; the coefficients stay.
void Store_Microabsorption(int pattern, const Microabsorption &m);

} // namespace lkrn_vosil
