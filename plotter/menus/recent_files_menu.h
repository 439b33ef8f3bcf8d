// The File menu's list of recent files, shown from the configuration's list.
#pragma once

namespace lkrn_plotter {

void Update_Recent_Files_Menu();

} // namespace lkrn_plotter
