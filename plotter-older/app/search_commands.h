// The menu commands of the automatic searches, the resolution curves and the ITO input, and
// the links that give those operations the fit job, the plot window and the data reader
// (search_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool search_command(int id);
// The operations' links to the fit and the plot, installed with the kit's seam.
void install_search_links();
// A search result on screen ends with the full reset: left set, the first search after it
// dropped the pattern just read as if it were the earlier result and searched nothing.
void end_search_result();

} // namespace curvista_app
