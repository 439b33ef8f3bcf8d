// Removal of one pattern from the engine's run: the static per-pattern tables
// close the gap, then the per-pattern work arrays lose its column.
#pragma once

namespace lkrn_delete_pattern {

// Pattern n (1..NPATT) is removed; NPATT is left for the caller to lower after
// the call. A number out of range is refused with one message.
void Delete_Pattern(int n);

} // namespace lkrn_delete_pattern
