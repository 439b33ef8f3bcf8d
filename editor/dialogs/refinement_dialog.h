// Dialog 104 "Refinement Information": the cycle settings, and one page per pattern and per
// phase (phases 1 to 8) with the buttons that open the dialogs of what is refined there.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Refinement_Info_Dialog = 104;
inline constexpr int Ref_Cycles = 1045, Ref_Eps = 1049, Ref_Stop = 1041, Ref_Bragg_Excl = 1059,
                     Ref_R_at = 1052, Ref_R_an = 1054, Ref_R_pr = 1053, Ref_R_gl = 1055,
                     Ref_Order_First = 1212, Ref_Order_Each = 1213, Ref_Pattern_Tabs = 1051,
                     Ref_Phase_Tabs = 1093;
// Fields of every pattern page.
inline constexpr int Ref_Least_Squares = 1209, Ref_Max_Likelihood = 1210, Ref_Unit_Weights = 1211,
                     Ref_Reduction = 1094, Ref_Background = 1125, Ref_Instrumental = 1127,
                     Ref_Microabsorption = 1126;
// Fields of every phase page; the pattern radios are 1190 to 1196.
inline constexpr int Ref_Atoms = 1034, Ref_Kvectors = 1273, Ref_Profile = 1271,
                     Ref_Microstructure = 1346, Ref_Hkl_Shifts = 1383, Ref_Further = 1396,
                     Ref_Pattern_Radio = 1190;
inline constexpr int Refinement_Pattern_Pages[7] = {124, 125, 151, 272, 273, 274, 275};
inline constexpr int Refinement_Phase_Pages[8] = {263, 262, 264, 290, 298, 306, 314, 322};

// The dialog the Background button opens for a signed Nba: 127 points, 128 definition, 0 none.
int Background_Dialog_For(int nba);

void Refinement_Dialog_Loop();
void Open_Refinement_Dialog();
bool Refinement_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
