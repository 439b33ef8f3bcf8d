// The two 3D views of several profiles: the stacked plot of the loaded profiles and the
// surface of the profile grid, as seen under the rotation and elevation of the plot state.
#pragma once

#include "plotter/drawing/plot_graphics.h"

namespace lkrn_plotter {

// Points of every line of the stacked plot of profiles 1 to n: the fewest of any of them.
int Stacked3D_Points(int n);
// Profiles 1 to n as lines one behind the other: x from xmin to xmax, intensity from zmin to
// zmax, into a new backing bitmap.
void Plot_Stacked3D(int n, float xmin, float xmax, float zmin, float zmax, float rotation,
                    float elevation);
// The kit's drawing option of surface type 1 to 5 (the first for any other).
int Surface_Option(int type);
// The present profile grid as a surface over x and its rows, into a new backing bitmap.
void Plot_Surface3D(float rotation, float elevation);

} // namespace lkrn_plotter
