// Private to tools/tabulon/: the derived list of the Wyckoff comparison, for its tests.
#pragma once

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_tabulon::detail {

// The special positions of the group found from its operators alone (at most 26, each with
// at most 48 orbit texts).
lkrn_crystallographic_symmetry::Wyckoff_Type
derived_wyckoff_positions(const lkrn_crystallographic_symmetry::Space_Group_Type &SpG);

} // namespace lkrn_tabulon::detail
