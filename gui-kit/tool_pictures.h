// The suite's own tool-bar pictures: one SVG a command in gui-kit/pictures/, compiled into the
// kit as a Qt resource, looked up by a program's picture set and a command id. The set
// "standard" holds the system's standard small colour images by their 1-based numbers.
#pragma once

#include <QIcon>
#include <QImage>

#include <string_view>

namespace lkrn_gui_kit {

// The name of the picture (its file in gui-kit/pictures/ without ".svg") of a command of a
// set; empty when the set has none for it.
std::string_view tool_picture_name(std::string_view set, int command);
// The picture drawn at width x height pixels on a transparent ground; a null image when the
// set has none for the command.
QImage tool_picture(std::string_view set, int command, int width, int height);
// The picture at the usual tool-bar sizes; a null icon when the set has none.
QIcon tool_icon(std::string_view set, int command);

} // namespace lkrn_gui_kit
