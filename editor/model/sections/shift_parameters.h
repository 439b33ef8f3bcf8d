// The hkl-dependent shifts of one phase in one pattern as their dialog edits them, and the
// Laue classes of their general formulation (ModS 101 to 114): the names of their D2 and D4
// parameters and their entries in the dialog's list.
#pragma once

#include <array>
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

inline constexpr int Max_Shift_Rules = 10, Max_Shift_Positions = 21;

struct Shift_Entry {
    float value = 0, code = 0;
};
// What the dialog shows and reads: the three coefficients, the model (ModS: 1 or -1 an axis,
// -2 to -10 that many rules, 101 to 114 a Laue class) and the values of all three models; the
// shift positions are shared by the rules (1 to 10) and the classes (1 to 21).
struct Shift_Parameters {
    bool in_use = false; // Sol
    std::array<Shift_Entry, 3> coefficients{};
    int mods = 0;
    std::array<float, 3> axis{};
    std::array<std::array<int, 5>, Max_Shift_Rules> rules{};
    std::array<Shift_Entry, Max_Shift_Positions> shifts{};
};
Shift_Parameters Load_Shift_Parameters(int phase, int pattern);
// Unused shifts store only the switch. In use, More is raised to carry Sol, and what the
// model in use holds is stored: the axis, the first -ModS rules and their shifts, or the
// shifts of the class's names.
void Store_Shift_Parameters(int phase, int pattern, const Shift_Parameters &shifts);

} // namespace lkrn_vosil
