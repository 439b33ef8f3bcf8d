// Dialog 302 "Pattern Diffraction Geometry": the geometry (Ilo), the resolution function
// (Res) with its file, and the corrections of a pattern, on two tab pages. A resolution
// file accepted for a model the editor made is read into the model at once.
#pragma once

#include <functional>

#include "editor/model/sections/geometry.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Geometry_Info_Dialog = 302;
inline constexpr int Geo_Kind = 1114, Geo_Tabs = 1487, Geo_Irf_Page = 121,
                     Geo_Corrections_Page = 301;
// Page 121.
inline constexpr int Geo_None = 1108, Geo_Ireso1 = 1295, Geo_Ireso2 = 20001, Geo_Ireso3 = 1296,
                     Geo_Ireso4 = 20002, Geo_Ireso_Minus1 = 1297, Geo_Tof = 1298,
                     Geo_Tof_Varnholt = 1299, Geo_Irf_Name = 1185, Geo_Browse = 1105;
// Page 301.
inline constexpr int Geo_Cor_None = 1291, Geo_Nor_Exponential = 1110, Geo_Sent0 = 1183,
                     Geo_Cthm = 1096, Geo_Rpolarz = 1095, Geo_Rpolarz_Label = 1184, Geo_MuR = 1036,
                     Geo_AsyLim = 1037, Geo_Absorption = 1109;

// Whether the model open in the editor is one the editor made (new file, import, template);
// installed by the shell.
inline std::function<bool()> Dialog_New_Model;

void Geometry_Dialog(int p);
void Open_Geometry_Dialog(int p);
bool Geometry_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
