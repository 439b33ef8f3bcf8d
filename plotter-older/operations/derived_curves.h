// Curves derived from the current pattern into the result slot NPAT + 1: its first derivative,
// a smoothed copy and a Fourier-filtered copy (derived_curves.cpp). Each leaves
// nb_extra_patterns at 1 when it made its curve; a cancelled dialog leaves it as it was.
#pragma once

#include <functional>
#include <string_view>

namespace curvista_operations {

// The integer prompt of the dialogs folder, installed at start-up (key "iterations" or
// "points in window"); dialog_ok tells whether it was validated.
inline std::function<void(std::string_view key, int &value)> enter_integer;

// The window width of the last Fourier filtering, proposed by the next one.
inline int fourier_window_width = 0;

// n - 1 points of the spline derivative; fewer than three points make no curve.
void calcul_derivative();
// smoothing_iterations passes of the fixed weights; fewer than six points make no curve.
void calcul_smoothing();
// The low-pass filter of a window of w points, padded to at most 2 n.
void calcul_fourier_filtering();

} // namespace curvista_operations
