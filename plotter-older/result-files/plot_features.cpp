/*
 * Copies the look of curve n into the store's current_ values, usually together with its file
 * name. Tables for special plots are tried first, profile, then ZLT, then microstructure, and the
 * first that fits ends the call; otherwise the pattern's own row is merged with the settings row.
 * The results sit in shared variables, so the next call overwrites them.
 */
#include "plotter-older/result-files/plot_features.h"

#include <string>

#include "plotter-older/core/curvista_params.h"

namespace curvista_features {

namespace cp = curvista_params;

namespace {

void take(const cp::pattern_features &f) {
    cp::current_color = f.color;
    cp::current_marker = f.marker_type;
    cp::current_size = f.marker_size;
    cp::current_style = f.style;
    cp::current_pen_width = f.pen_width;
}

// Name and folder of the slot's data file, split at its last "/".
void name_from_file(int n) {
    const std::string &path = cp::data_file(n).full_name;
    const std::size_t slash = path.rfind('/');
    cp::current_name = slash == std::string::npos ? path : path.substr(slash + 1);
    cp::working_directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

void get_plot_features(int n) {
    const bool upwards = cp::plot_step > 0;
    const bool four_curves = cp::kestrand_prf_read || cp::jana_prf_read || cp::rietan_pat_read ||
                             cp::powder_cif_read || (cp::xnd_prf_read && cp::xnd_hkl_file);
    const bool three_curves = cp::debvin_gra_read || (cp::xnd_prf_read && !cp::xnd_hkl_file);
    // A slot beyond the profile's own curves, such as n = 5 with four, falls through to the tests
    // below.
    if (upwards && ((four_curves && n <= 4) || (three_curves && n <= 3))) {
        cp::current_name = cp::prf_file_short_name;
        take(cp::PRF_pattern(n));
        return;
    }
    if (upwards && cp::zlt_file_read && n <= 5) {
        cp::current_name = cp::data_file_short_name;
        take(cp::ZLT_pattern(n));
        return;
    }
    if (upwards && cp::microstructure_plot && !cp::linear_fit_curve) {
        name_from_file(n);
        take(cp::MIC_pattern(n));
        return;
    }
    // When this is skipped, current_name keeps the value it had before the call.
    if (!cp::cgf_shown && !cp::raw_file_added)
        name_from_file(n);
    cp::pattern_features f = cp::pattern(n);
    if (cp::nb_extra_patterns == 0) {
        const cp::pattern_features &s = cp::set_pattern(n);
        // The settings row supplies an attribute until its own changed flag is set; then the
        // pattern's value stands.
        if (!cp::marker_changed) {
            f.marker_type = s.marker_type;
            f.marker_size = s.marker_size;
        }
        if (!cp::color_changed)
            f.color = s.color;
        if (!cp::style_changed)
            f.style = s.style;
        if (!cp::pen_width_changed)
            f.pen_width = s.pen_width;
    }
    take(f);
}

} // namespace curvista_features
