// The menu commands of the automatic searches, the resolution curves and the ITO input, and
// the links that give those operations the fit job, the plot window and the data reader
// (search_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool search_command(int id);
// The operations' links to the fit and the plot, installed with the kit's seam.
void install_search_links();

} // namespace curvista_app
