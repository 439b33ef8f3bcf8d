// The viewer's own pictures for its tool-bar buttons and for the mode, centre and READ
// CONTINUOUS buttons of the view, drawn in code at 16 x 16 pixels.
#pragma once

#include <QIcon>
#include <QImage>

namespace lkrn_ks_studio_window {

inline constexpr int Tool_Icon_Size = 16;

// The picture of a tool-bar command (40101 .. 40121) or of a button of the view (1002 ..
// 1005, 1208); a null image for any other number.
QImage Tool_Picture(int id);
QIcon Tool_Icon(int id);

} // namespace lkrn_ks_studio_window
