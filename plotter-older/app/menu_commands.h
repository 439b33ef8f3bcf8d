// The actions of the Plot, Options, Points selection and X space menus (plot_commands.cpp),
// of the Calculations, Rietveld plot options and Text menus (calculation_commands.cpp), and of
// the External applications, Tools and Help menus and the tool-bar-only buttons
// (external_commands.cpp): true for an id handled there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace curvista_app {

bool plot_options_command(int id);
bool calculation_text_command(int id);
bool external_tools_command(int id);

// The X legend font was chosen by the user; the refinement output is being read again.
inline bool x_legend_font_set = false, prf_reload = false;

// A program setting split into words once, double-quoted runs kept together.
std::vector<std::string> setting_words(std::string_view setting);

} // namespace curvista_app
