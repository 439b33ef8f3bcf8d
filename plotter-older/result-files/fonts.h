// The font and legend-position lines that the settings, plot-layout and plot graphics files
// share (fonts.cpp). Fonts are the kit's, reached through the core's seam.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curvista_fonts {

// The block of eight font lines with its header, for kind "set", "cgf" or another (the
// plot-layout file), appended to lines.
void write_text_fonts(std::string_view kind, std::vector<std::string> &lines);
// One font line of the given label (the kind's row, 17 or 18 characters).
std::string font_line(std::string_view label, std::string_view typeface, int points, bool italic,
                      bool underline, bool strikeout, bool bold);
// The slot replaced by the font the line describes; unchanged when it does not read.
void read_font_params(std::string_view line, int &font);
// One legend-position line (nothing: the file ended): ok false when it does not read, all
// unchanged when nothing follows its colon.
void read_legende_positions(std::optional<std::string_view> line, float &x, float &y, float &angle,
                            bool &ok);
// The legend-position line as the writers put it: label, then (2(1X,F6.3),1X,F5.1).
std::string legend_line(std::string_view label, const float position[3]);
// font_dialog_box re-created from itself, and its bold twin.
void font_for_dialog_box();

} // namespace curvista_fonts
