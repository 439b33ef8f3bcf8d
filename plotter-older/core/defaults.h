// The start values of the plot state and the copy of the settings' curve features into the
// working ones (defaults.cpp). Both need the arrays allocated; the settings reader runs between
// them, so that the settings file overrides every default it names.
#pragma once

namespace curvista_defaults {

// Every default, in order: folders and log, start values, axis legends, the reflection list,
// the characteristic wavelengths and the first 30 excluded regions.
void init_param();
// pattern and MIC_pattern from the settings for every pattern, PRF_pattern 1-4, ZLT_pattern 1-5.
void definition_couleurs();
// The data extrema as the plot window, zoom off, graduations automatic.
void init_grad();

} // namespace curvista_defaults
