// The excluded regions of a pattern as its dialog edits them (Nex and the limits of each
// region), read from the model and stored back with no window.
#pragma once

#include <optional>
#include <vector>

namespace lkrn_vosil {

// One low and one high limit per region; an empty limit is a cell that did not read as a
// number.
struct Excluded_Regions {
    std::vector<std::optional<float>> low, high;
};

Excluded_Regions Load_Excluded_Regions(int pattern);

// Nothing is stored unless every limit is there: false when one is not. Regions beyond what
// the model holds are dropped.
bool Store_Excluded_Regions(int pattern, const Excluded_Regions &regions);

} // namespace lkrn_vosil
