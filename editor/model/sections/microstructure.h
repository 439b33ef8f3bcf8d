// The anisotropic size and strain broadening as its dialog edits it: the parameter names of
// each Laue class of the quartic strain and of the spherical-harmonic size models, their list
// entries, and the dialog's title, with no window.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lkrn_vosil {

// The codes of the Laue-class lists' entries (1392 strain, 1393 size), from entry 1.
inline constexpr std::array<int, 15> Strain_Code_Of_Entry = {1, 2, -2, 3,  4,  5,  6, 7,
                                                             8, 9, 10, 11, 12, 13, 14};
inline constexpr std::array<int, 11> Size_Code_Of_Entry = {22, 15, 16, 17, 17, 18,
                                                           19, 19, 20, 21, 21};

// Names of the quartic-form strain parameters of a Strain-Model (none outside the classes)
// and the list 1392 entry of that class (0: none).
const std::vector<std::string> &Strain_Class_Names(int strain_model);
int Strain_Class_Entry(int strain_model);
// The spherical-harmonic size coefficients of a Size-Model 15..22 and its list 1393 entry.
const std::vector<std::string> &Size_Class_Names(int size_model);
int Size_Class_Entry(int size_model);

// "Phase  1   Pattern  1": the two 10-character fields of the titles of dialogs 198 and 199.
std::string Phase_Pattern_Fields(int phase, int pattern);
// "Size / Strain Information: Phase  1   Pattern  1".
std::string Microstructure_Title(int phase, int pattern);
} // namespace lkrn_vosil
