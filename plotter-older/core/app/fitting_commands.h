// The menu commands of the single-peak fit (fitting_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool peak_fitting_command(int id);

// The fit of the jobs of a .pik file and the display of its result file.
void cwl_zolta_pik_procedure();

} // namespace curvista_app
