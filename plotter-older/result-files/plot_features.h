// The look and file name of one drawn curve, from the table that fits the plot on screen
// (plot_features.cpp).
#pragma once

namespace curvista_features {

// current_color … current_name from slot n; may set working_directory from the slot's file.
void get_plot_features(int n);

} // namespace curvista_features
