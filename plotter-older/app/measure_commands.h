// The menu commands of the derived curves and peak measures: derivative, smoothing, Fourier
// filtering, centroid, linear fit and crystallinity rate, and the hooks through which the plot
// and its mouse modes reach the measures (measure_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool measure_command(int id);

// The centroid of the repaint, the integration and crystallinity of the mouse modes and the
// integer prompt of the derived curves.
void install_measure_hooks();

} // namespace curvista_app
