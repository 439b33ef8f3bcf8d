// What a mouse drag does to the 3D view (turn, shift, zoom the points and cell axes in place),
// and the pick of a plane reflection under the pointer.
#pragma once

#include "library/foundation/vec3.h"

namespace lkrn_visualiser {

// Move state s: 4 left button, 5 with Ctrl, 6 with Shift (sum of 1 Ctrl, 2 Shift, 4 left ...).
// dx, dy: the move in pixels since the last one; width, height: the window in pixels; x, y:
// the pointer in drawing units (press_x, press_y hold the last one).
void Drag_3D_View(int state, int dx, int dy, int width, int height, float x, float y);

// The first plane reflection within 5 drawing units of (x, y); the fixed index of the views
// along a*, b* and c* is the current layer.
bool Pick_Plane_Reflection(float x, float y, lkrn_vec3::Vec3i &hkl);

} // namespace lkrn_visualiser
