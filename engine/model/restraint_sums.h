// What the soft-restraint step of a cycle leaves per phase for the listings:
// the calculated value of every distance and angle restraint, whether the
// cycle applied it, and the statistic of the applied ones (count, weighted
// mean square, r.m.s. deviation), also for the moment restraints. The
// restraints themselves are the tables of restraint_tables.h; the profile sum
// S2 of the cycle is Weighted_Residual_Total of cycle_state.h. Phase ph at ph - 1,
// restraint r at r - 1.
// Written by profiles/ (cycle); results/ reads them (results).
#pragma once

#include <array>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/numbered.h"

namespace lkrn_restraint_sums {

using lkrn_numbered::Numbered;

// Applied restraints of one kind: Used (Nd, Na, n), Mean = Sum{W(obs - cal)^2} / Used,
// Rms = sqrt(Sum{(obs - cal)^2} / Used).
struct Restraint_Statistic {
    int Used = 0;
    float Mean = 0.0f, Rms = 0.0f;
};

struct Phase_Restraint_Sums_Type {
    std::vector<float> Dis_Calc, Ang_Calc;     // one per restraint of the phase's table
    std::vector<int> Dis_Applied, Ang_Applied; // 1: the cycle applied the restraint
    Restraint_Statistic Distances, Angles, Moments;
};
inline Numbered<Phase_Restraint_Sums_Type, lkrn_engine_tables::Max_Phases> Phase_Restraint_Sums;

inline void Reset_Restraint_Sums() {
    for (auto &s : Phase_Restraint_Sums)
        s = {};
}

} // namespace lkrn_restraint_sums
