// The rules of the "Restraints Information" dialog that need no window: the rotation parts of
// the soft restraints, their translations as shown, and the row labels of the relations.
#pragma once

#include <array>
#include <string>
#include <vector>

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

} // namespace lkrn_vosil
