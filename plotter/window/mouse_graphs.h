// The mouse over the contour map (a box zooms over an x range and a range of profiles, the
// right button shows everything) and over the 3D views (a held button turns them).
#pragma once

namespace lkrn_plotter {

// The profiles a box from y1 to y2 covers: on a "Pattern" axis the nearest profile numbers,
// on a temperature axis by the profiles' sample temperatures.
void Contour_Profile_Range(float y1, float y2, int &first, int &last);
// One degree of rotation and of elevation per move, by the directions of the move in
// graphics units; rotation within -180..180, elevation 0..45.
void Turn_Step(float prev_gx, float prev_gy, float gx, float gy, float &rotation, float &elevation);

void MouseMovement_graph2dcontour();
void MouseMovement_graph3d();

} // namespace lkrn_plotter
