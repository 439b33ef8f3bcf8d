// The plot's x-space: the check that lets a new profile join the plot (kept, converted on
// load or refused), the single-step converters between 2theta, TOF, d, Q and s, the axis
// legends and X space menu states that follow the x-space, and the command that converts
// every loaded profile with the grids of their wavelengths or dtt1/dtt2.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

// Dialogs of the conversion constants.
inline constexpr int Lambda_Dialog = 124, Dtt_Dialog = 134;
inline constexpr int Lambda_Grid_Dialog = 129, Dtt_Grid_Dialog = 135;

// Flag 0 when a new profile may join the plot (converted into the plot's x-space where it
// is d, Q or s), -1 with the reason; the message is cut at length.
void Check_Profile_Xspace(Diffraction_Pattern &pattern, const Profile_Info &info, int &flag,
                          std::string &message, std::size_t length = 200);

// Status 0 when the first conversion constant is above 0 (the message is then left as it
// was), -1 with the reason.
void Check_Lambda(const Diffraction_Pattern &pattern, const Profile_Info &info, int &status,
                  std::string &message);
void Check_Dtt1(const Diffraction_Pattern &pattern, const Profile_Info &info, int &status,
                std::string &message);

// Reverses every allocated per-point list of the first npts points.
void Reverse_Profile_Points(Diffraction_Pattern &pattern);

// One profile rewritten in place: points (kept ascending), extents, reflection positions and
// excluded regions; 2theta -> d and TOF -> d delete, with a box each, the regions they
// cannot map.
void Convert_2Theta_D(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_D_2Theta(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_TOF_D(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_D_TOF(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_D_S(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_S_D(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_D_Q(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_Q_D(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_S_Q(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_Q_S(Diffraction_Pattern &pattern, Profile_Info &info);

// The d of a time of flight t: the positive root of dtt2 d^2 + dtt1 d = t; where none is
// real, the quadratic's vertex.
float Tof_To_D(float t, float dtt1, float dtt2);

// Stores the x-space, sets the X space menu's ticks and offered items, and the legends of
// a known x-space (legend, when given, in place of the x one).
void Set_Axis_Labels(const std::string &xspace, std::optional<std::string> marker = std::nullopt,
                     std::optional<std::string> legend = std::nullopt);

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
