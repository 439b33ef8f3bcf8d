// The stacked 3D plot of the loaded profiles, and the viewing angles as it draws them.
#pragma once

namespace lkrn_plotter {

// The rotation drawn: 360 degrees or more in magnitude count as 0, a negative one gets 360
// added. The stored angle stays as the mouse left it.
float Drawn_Rotation(float rotation);
// The elevation drawn, 0 to 45 degrees.
float Drawn_Elevation(float elevation);
// Points of every line of the stacked plot of profiles 1 to n: the fewest of any of them.
int Stacked3D_Points(int n);
// Profiles 1 to n as lines one behind the other: x from xmin to xmax, intensity from zmin to
// zmax, into a new backing bitmap.
void Plot_Stacked3D(int n, float xmin, float xmax, float zmin, float zmax, float rotation,
                    float elevation);

} // namespace lkrn_plotter
