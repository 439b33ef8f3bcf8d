// The Laue classes of the general formulation of the hkl-dependent shifts (ModS 101 to 114):
// the names of their D2 and D4 parameters and their entries in the dialog's list.
#pragma once

#include <string>
#include <vector>

namespace lkrn_vosil {

// The D2 and D4 names of the general formulation of a ModS, in grid order, with the shift
// position of each (D2 from 1, D4 from 7); empty for a ModS of no class.
struct Shift_Class_Name {
    std::string name;
    int position;
};
std::vector<Shift_Class_Name> Shift_Class_Names(int mods);
int Shift_Class_Entry(int mods); // list 1284 entry, 0 none
int Shift_Class_Mods(int entry); // the ModS of list 1284 entry, 0 none

} // namespace lkrn_vosil
