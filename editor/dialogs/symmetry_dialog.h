// Dialog 148 "Symmetry Information": the space-group symbol of a phase, how its operators
// are given (Isy), and the listed operators with their magnetic and displacement matrices,
// basis functions and time-reversal signs. Stored on OK only, all or nothing.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Symmetry_Info_Dialog = 148;
inline constexpr int Sym_Operators_Page = 145, Sym_Matrices_Page = 149, Sym_Irreps_Page = 150;
inline constexpr int Sym_Symbol = 1233, Sym_Source = 1236, Sym_Automatic = 1246, Sym_Tabs = 1216;
// Page 145.
inline constexpr int Sym_Laue = 1235, Sym_Count = 1234, Sym_Centric = 1238, Sym_Grid = 1237,
                     Sym_Inversion_Tr = 1248;
// Page 149.
inline constexpr int Sym_Mag_Count = 1240, Sym_Mag_Grid = 1241, Sym_Dep_Count = 1249,
                     Sym_Dep_Grid = 1242;
// Page 150.
inline constexpr int Sym_Irreps = 1250, Sym_Complex = 1252, Sym_Basis_Grid = 1243,
                     Sym_Bas_Count = 1251, Sym_Kind_Grid = 1244;

void Symmetry_Dialog(int p, int jbt);
void Open_Symmetry_Dialog(int p, int jbt);
bool Symmetry_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
