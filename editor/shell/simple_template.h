// The template for simple calculations: dialog 213, which completes an imported structure (or
// starts a one-pattern, one-phase model) with the radiation and the instrumental resolution
// of a pattern computed without refinement (simple_template.cpp).
#pragma once

#include <string>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Template_Dialog = 213, Template_Cell_Page = 252, Template_Atoms_Page = 259;
inline constexpr int Tpl_Xray = 1377, Tpl_Neutron = 1379, Tpl_Tof = 1384, Tpl_Ascii = 1456,
                     Tpl_Cif = 1452, Tpl_Shelx = 1451, Tpl_Default = 1245, Tpl_Irf = 1450,
                     Tpl_Irf_Name = 1370, Tpl_Browse = 1105, Tpl_Tabs = 1388, Tpl_Cell_Grid = 1372,
                     Tpl_Group = 1373, Tpl_Magnetic = 1375, Tpl_Operators = 1390,
                     Tpl_Operator_Grid = 1376, Tpl_Atom_Grid = 1374, Tpl_Moment_Grid = 1395;

// The IRESO written in a resolution file's first line; 0 without one (or without the file).
int Read_Irf_Ireso(const std::string &file);

// The dialog and its loop until OK or Cancel; import mode for any kind given ("cif",
// "shelx"), shown from the model.
void Simple_Calculation_Template(const std::string &kind = {});
void Open_Template_Dialog(bool import_mode);
// One message; false once the dialog is closed.
bool Template_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
