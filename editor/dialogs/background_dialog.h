// Dialog 118 "Background Information": the background kind of a pattern (its Nba with the
// sign the file gives it), the origin of the polynomial and the Fourier-filtering window.
#pragma once

#include "editor/model/sections/background.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Background_Info_Dialog = 118;
inline constexpr int Bkg_Poly6 = 1171, Bkg_Poly12 = 1176, Bkg_Debye = 1177, Bkg_Fourier_Cos = 1181,
                     Bkg_Filter = 1174, Bkg_File = 1172, Bkg_Linear = 1173, Bkg_Splines = 1175,
                     Bkg_Origin = 1180, Bkg_Window = 1112, Bkg_File_Name = 1178, Bkg_Browse = 1105,
                     Bkg_Chebyshev = 1183;

// Dialog 118 for pattern p with its loop, until OK or Cancel.
void Pattern_Background_Dialog(int p);
void Open_Background_Dialog(int p);
bool Background_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
