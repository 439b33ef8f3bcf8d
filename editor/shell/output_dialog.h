// The output options of the "Output" section: dialog 326 with its general, pattern and phase
// pages, each handled by one routine with a mode letter ("F" fill from the model, "S" store
// into it, "M" react to a changed grid cell) (output_dialog.cpp, output_phase_page.cpp).
#pragma once

#include <string>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Output_Info_Dialog = 326, Out_General_Page = 108, Out_Pattern_Page = 327,
                     Out_Phase_Page = 328;
inline constexpr int Out_Pcr_Update = 1016, Out_Classical = 1299, Out_Rpa = 1019, Out_Cif = 1020,
                     Out_Sym = 1018, Out_Tabs = 1550;
// Sub-pages and their grids.
inline constexpr int Out_Page_Out = 332, Out_Page_Sim = 340, Out_Page_Sum = 335, Out_Page_Bac = 156,
                     Out_Page_Fou = 288, Out_Page_Hkl = 157, Out_Page_Prf = 141, Out_Page_Sub = 155,
                     Out_Page_Sav = 315, Out_Page_Plot = 352, Out_Page_Sch = 350,
                     Out_Page_Int = 250, Out_Page_Dis = 318, Out_Page_Atm = 317;
inline constexpr int Out_Sho = 1031, Out_Mat = 1032, Grid_Out = 1514, Grid_Sim = 1515,
                     Grid_Sum = 1516, Grid_Bac = 1517, Grid_Fou = 1518, Grid_Hkl = 1519,
                     Grid_Prf = 1520, Grid_Sub = 1521, Grid_Sav = 1525, Grid_Plot = 1526,
                     Grid_Sch = 1523, Grid_Int = 1513, Grid_Dis = 1524, Grid_Atm = 1522;

void Register_Output_Dialogs();

// The dialog and its loop until OK or Cancel.
void Output_Dialog_Loop();
void Open_Output_Dialog();
bool Output_Message(int itype, const lkrn_winteracter::Win_Message &message);

// The pages: mode "F", "S" or "M" (upper or lower case); for "M" the grid and the cell
// changed (column, row).
void Output_General_Page(char mode, int grid = 0, int column = 0, int row = 0);
void Output_Pattern_Page(char mode, int grid = 0, int column = 0, int row = 0);
void Output_Phase_Page(char mode, int grid = 0, int column = 0, int row = 0);
// The columns of the distance grid defined afresh ("ini") or for new cation and anion
// counts, keeping what the grid holds ("modify").
void Rebuild_Distance_Grid(int phases, const std::string &mode = "ini");

} // namespace lkrn_vosil
