// The restraints as their dialog edits them (range limits, linear restraints, and the soft
// distance, angle and moment restraints of phase 1), read from the model and stored back with
// no window; the rotation parts of the soft restraints, their translations as shown, and the
// row labels of the relations.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/model/restraint_tables.h"

namespace lkrn_vosil {

// Rotation part code (signed, 1..36) to its option of the "Rotation Part" lists (1: none),
// and back (false for the options that name no rotation).
int Rotation_Option(int code);
bool Rotation_Code(int option, int &code);
const std::string &Rotation_Option_Text(int option);
const std::vector<std::string> &Rotation_Options(); // every option's text, in order

// A translation as shown: three fields of width w and d decimals (9/4 distances, 11/5
// angles).
std::string Translation_Text(const std::array<float, 3> &t, int width, int decimals);

// "Relation #1 ": the row labels of the limits and linear grids.
std::string Relation_Row_Label(int row);

// The range limits the model can hold, and whether a phase keeps moment restraints (|Jbt| 1
// or 5) rather than angles.
int Limit_Capacity();
bool Moments_Kept(int phase);

// A range limit on parameter n (0: none chosen), under the name of that number.
struct Limit_Row {
    int n = 0;
    float lo = 0, hi = 0, step = 0;
    int bound = 0;
    std::string name;
};
struct Restraints {
    std::vector<Limit_Row> limits;
    std::vector<lkrn_engine_tables::Linear_Restraint_Type> linear;
    // Phase 1's counts, each within what the model holds, and its restraints.
    int dis = 0, ang = 0, mom = 0;
    lkrn_engine_tables::Soft_Restraint_Set_Type soft;
};
Restraints Load_Restraints();
// What linear restraint `row` (from 1) read from its grid row starts from: the model's
// restraint at that row, held or left past the count, with what the grid does not show (the
// computed value) kept.
lkrn_engine_tables::Linear_Restraint_Type Linear_Row_Start(int row);
// Replaces the limits and linear restraints, and phase 1's soft restraints when there is a
// phase; every limit row names a parameter within Limit_Capacity().
void Store_Restraints(const Restraints &restraints);

} // namespace lkrn_vosil
