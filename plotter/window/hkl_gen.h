// The HKL generation window: a space group and a cell give the reflections inside the
// visible x range as marks over the plot, in the plot's x-space; six track bars stretch the
// cell while the marks follow. The marks are Plot_State's HklMarks and HklLabels.
#pragma once

#include <array>
#include <string>

#include "library/crystal/crystal_metrics.h"

namespace lkrn_plotter {

inline constexpr int HklGen_Setup = 157;

struct HKLGen_State_Type {
    std::string spgr_symbol = "P b m n"; // 30
    std::string crystal_system;          // 30
    float a = 5, b = 5, c = 5, alpha = 90, beta = 90, gamma = 90;
    std::array<float, 6> base{};
    std::array<float, 6> divisor{};
    lkrn_crystal_metrics::Cell_Type cell;
};
inline HKLGen_State_Type HKLGen_State;

// Dialog 157: the space group and the wavelength or dtt1/dtt2 of profile 1.
void HKLGen_Setup_Dialog(bool &failed, std::string &message);
// The marks from the window's cell, the space group and the visible x range; a failure
// keeps the old ones.
void HKLGen_Generate(bool &failed, std::string &message);
// Loads window 156 and fills it (the marks emptied).
void HKLGen_Show_Dialog();
void HKLGen_Dialog_Handler();
void HKLGen_Set_Crystal_System();
void HKLGen_Put_Cell();
void HKLGen_Set_Trackbar_Labels();

void Register_HklGen_Resources();

} // namespace lkrn_plotter
