// The one callback of every menu entry, tool-bar button and accelerator, with the File menu
// and the quit command (dispatcher.cpp).
#pragma once

#include <string>

#include "plotter-older/core/seam.h"

namespace curvista_app {

// 1 when the command was handled here (also after a cancel or a refused guard), 0 when the
// kit carries it out itself.
int rw_control(int &command_id, int &, int &, int &);

// The filter that the last format dialog chose, for the open dialog that follows it.
inline curvista_seam::File_Filter open_filter;

} // namespace curvista_app
