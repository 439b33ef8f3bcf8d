// The further parameters of a phase in a pattern as their dialog edits them (a name, a value
// and its codeword each), read from the model and stored back with no window.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"

namespace lkrn_vosil {

// Every further parameter a saved file can give back: the phase line writes Furth in four
// columns touching the one before, so 999 at most, fewer than the phase's slots after the
// fixed ones hold. A shorter grid would drop the parameters beyond it on OK.
inline constexpr int Max_Further_Shown =
    std::min(999, lkrn_engine_tables::Phase_Slots - lkrn_engine_tables::Fixed_Phase_Slots);
// The model's: a shorter name would cut "T11_RGB1".
inline constexpr int Further_Name_Length = 14;

// An empty value is a cell that did not read as a number.
struct Further_Parameter {
    std::string name;
    std::optional<float> value;
    float code = 0.0f;
};

// "Futher Parameters: Phase  1   Pattern 1".
std::string Further_Parameters_Title(int phase, int pattern);
// Parameter k as the phase's slots hold it, within its count or beyond.
Further_Parameter Further_Parameter_Slot(int phase, int pattern, int k);
// The phase's count (at most the dialog's 100), names trimmed.
std::vector<Further_Parameter> Load_Further_Parameters(int phase, int pattern);
// The rows become the phase's count and parameters; names beyond the count are kept with their
// slots, so that a later raise shows them again. Nothing is stored unless every value is
// there: false when one is not.
bool Store_Further_Parameters(int phase, int pattern, const std::vector<Further_Parameter> &rows);

} // namespace lkrn_vosil
