// The plot's x-space on the records: the check that lets a new profile join the plot (kept,
// converted on load or refused), the single-step converters between 2theta, TOF, d, Q and s,
// and the axis legends that follow the x-space. What the window shows of them (the boxes, the
// constants' dialogs, the X space menu) is done by plotter/dialogs/xspace_dialogs.h and
// plotter/menus/xspace_menus.h.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

// Asked for the conversion constants of a profile whose first one is not above 0: they are
// read into the pattern; true when they were given (OK), false when the load is cancelled.
using Ask_Xspace_Constants =
    std::function<bool(Diffraction_Pattern &pattern, const Profile_Info &info, bool tof)>;

// Flag 0 when a new profile may join the plot (converted into the plot's x-space where it
// is d, Q or s), -1 with the reason; the message is cut at length. A plot with no x-space
// yet takes the profile's, with its legends. A profile to convert whose constant is not
// above 0 is given to ask once (no ask: cancelled); notices gets a text for each excluded
// region the conversion deletes.
void Check_Xspace_Records(Diffraction_Pattern &pattern, const Profile_Info &info,
                          const Ask_Xspace_Constants &ask, int &flag, std::string &message,
                          std::vector<std::string> &notices, std::size_t length = 200);

// Status 0 when the first conversion constant is above 0 (the message is then left as it
// was), -1 with the reason.
void Check_Lambda(const Diffraction_Pattern &pattern, const Profile_Info &info, int &status,
                  std::string &message);
void Check_Dtt1(const Diffraction_Pattern &pattern, const Profile_Info &info, int &status,
                std::string &message);

// Reverses every allocated per-point list of the first npts points.
void Reverse_Profile_Points(Diffraction_Pattern &pattern);

// One profile rewritten in place: points (kept ascending), extents, reflection positions and
// excluded regions; 2theta -> d and TOF -> d delete the regions they cannot map, with a
// notice each.
void Convert_2Theta_D(Diffraction_Pattern &pattern, Profile_Info &info,
                      std::vector<std::string> &notices);
void Convert_D_2Theta(Diffraction_Pattern &pattern, Profile_Info &info);
void Convert_TOF_D(Diffraction_Pattern &pattern, Profile_Info &info,
                   std::vector<std::string> &notices);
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

// Stores the x-space and the legends of a known x-space (legend, when given, in place of the
// x one; marker: the y legend of a pair-distribution profile).
void Set_Axis_Legends(const std::string &xspace, std::optional<std::string> marker = std::nullopt,
                      std::optional<std::string> legend = std::nullopt);

} // namespace lkrn_plotter
