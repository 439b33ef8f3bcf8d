// The operator line of a distance or angle constraint of a phase.
#pragma once

#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_setup_phases {

// "     (n) symbol + {t1 t2 t3}" for the signed operator code of a constraint:
// codes 1..24 and -1..-24 name the cubic table, 25..48 and -25..-36 the
// hexagonal one. Any other code stops the run naming the constraint.
void Write_Constraint_Operator(int unit, int code, const lkrn_vec3::Vec3 &tr,
                               std::string_view constraint);

} // namespace lkrn_setup_phases
