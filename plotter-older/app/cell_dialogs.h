// The unit-cell volume of the Tools menu and the McMaille input dialog of the points menu
// (cell_dialogs.cpp).
#pragma once

namespace curvista_app {

// The menu command: the cell asked, its volume shown.
void uc_volume();
// ok 1 when a complete cell that admits a volume was entered and confirmed; the cell then
// also becomes the reflection generation's.
void get_unit_cell_parameters(int &ok);
void volume_calculation();
void dialog_box_mcmaille();

} // namespace curvista_app
