// The sums of the last cycle that the linear restraints enter, beside the
// restraint table the control-file reader fills (restraint_tables.h).
// Written by profiles/ (cycle); results/ reads them (results).
#pragma once

#include "engine/model/restraint_tables.h"

namespace lkrn_linear_restraints {

// The weighted restraint sum LR (Chi2 x Sum{W(Vobs - Vcal)^2}). The profile
// sum S2 (Sum{w(yobs - ycal)^2}) of the cycle is
// lkrn_cycle_state::Weighted_Residual_Total.
inline float Restraint_Sum_LR = 0.0f;

inline void Reset_Linear_Restraints() {
    lkrn_engine_tables::Linear_Restraint_Table.fill({});
    Restraint_Sum_LR = 0.0f;
}

} // namespace lkrn_linear_restraints
