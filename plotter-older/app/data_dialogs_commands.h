// The data dialogs reached from the menus, the readers, the savers and the x-space
// conversions: format, selection, column, range, counts, wavelength and x-space questions, and
// the reading box (data_dialogs_commands.cpp).
#pragma once

namespace curvista_app {

// The dialogs put in the place of the readers', savers' and operations' plain questions, and
// into the services the File menu calls; the readers show the reading box.
void install_data_dialog_hooks();
// True when the id is one of the x-space commands that open a dialog here.
bool data_dialogs_command(int id);

} // namespace curvista_app
