// The plot's x-space in the window: the check of a new profile with the constants' dialog and
// a box for each excluded region its conversion deletes, the grids of every profile's
// wavelengths or dtt1/dtt2, and the X space menu's command that converts every loaded profile.
#pragma once

#include <cstddef>
#include <string>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

// Dialogs of the conversion constants.
inline constexpr int Lambda_Dialog = 124, Dtt_Dialog = 134;
inline constexpr int Lambda_Grid_Dialog = 129, Dtt_Grid_Dialog = 135;

// Check_Xspace_Records with dialog 124 or 134 for the missing constants (read back also
// after Cancel), a box for each notice, and the X space menu of the x-space it stored.
void Check_Profile_Xspace(Diffraction_Pattern &pattern, const Profile_Info &info, int &flag,
                          std::string &message, std::size_t length = 200);
// Every loaded profile converted to target, then the plot's x-space; error with the reason.
void Convert_Xspace(const std::string &target, bool &error, std::string &message);
// Status 0 when every profile's wavelength (dtt1) is above 0, after the grid when one is not.
void Check_All_Lambdas(int &status, std::string &message);
void Check_All_Dtt1(int &status, std::string &message);
// "Change wavelength" and "Change ddt1/dtt2": the grid of every profile; error after Cancel.
void Xspace_Wavelength_Grid(bool &error);
void Xspace_Dtt_Grid(bool &error);
// The dialogs above, registered with the kit.
void Register_Xspace_Resources();

} // namespace lkrn_plotter
