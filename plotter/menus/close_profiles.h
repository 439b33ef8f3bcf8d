// The closing of every profile as the main window shows it: the records reset, then the
// centred-view check, the status-bar parts of the profiles, the modeless dialogs of the
// profiles and the information window cleared.
#pragma once

namespace lkrn_plotter {

// Callers follow it with Set_Menus_Initial.
void Close_All_Profiles();

} // namespace lkrn_plotter
