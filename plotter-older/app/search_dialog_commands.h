// The menu commands whose action is a data or search dialog: the excluded regions, the
// background removal, the scan stepping and the HKL panorama; and the links that hand the
// searches, the resolution curves and the fits their threshold, limits and preset dialogs
// (search_dialog_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel). The scan
// commands are these only while single-crystal scans are held.
bool search_dialogs_command(int id);
// Installed with the kit's seam.
void install_data_dialog_links();

} // namespace curvista_app
