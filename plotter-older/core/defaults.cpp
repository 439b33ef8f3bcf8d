/*
 * Puts the shared store of curvista_params back to its starting state, and copies groups of its
 * values onto one another when the plot needs them. The functions take no arguments and return
 * nothing: they read and write the store's globals directly. init_param runs the three private
 * helpers and then resets the reflections, wavelengths and region limits; definition_couleurs and
 * init_grad serve later moments, copying the set curve looks and the data limits into the values
 * in use. The per-pattern arrays are indexed without a bounds check, so allocate_arrays must have
 * run before init_param or definition_couleurs.
 */
#include "plotter-older/core/defaults.h"

#include <algorithm>
#include <string>

#include "library/runtime/environment.h"
#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"

namespace curvista_defaults {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

namespace {

// Prepares a folder for the joins below, which add their own "/". "/opt/k//" becomes "/opt/k",
// while an empty text comes back unchanged.
std::string without_trailing_slash(std::string s) {
    // Stopping at one character keeps the root folder "/" from becoming empty, and also means
    // back() is not called on an empty string.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

void folders_and_log() {
    // The result converts to false when no folder is found, so it is dereferenced only inside this
    // branch. The flag set here lets other code tell a missing folder from an empty name.
    if (auto suite = rt::settings_folder()) {
        cp::kestrand_directory = without_trailing_slash(*suite);
        cp::kestrand_env_set = true;
        cp::kestrand_dir_file = cp::kestrand_directory + "/kestrand.dir";
    } else {
        cp::kestrand_directory.clear();
        cp::kestrand_env_set = false;
    }
    // From CURVISTA alone: without it the log goes to the current folder.
    if (auto own = rt::get_environment("CURVISTA")) {
        // Trimming has to come before the slash is removed: the loop looks only at the last
        // character, so a blank after the slash would stop it at once.
        cp::curvista_directory = without_trailing_slash(std::string(lkrn_text::trim(*own)));
        cp::curvista_env_set = true;
        cp::log_file = cp::curvista_directory + "/curvista.log";
    } else {
        cp::curvista_directory.clear();
        cp::curvista_env_set = false;
        cp::log_file = "curvista.log";
    }
}

// Many of these values repeat the initialisers in curvista_params.h. They are assigned again so
// that a later call undoes what a session changed, and a default altered only in the header is
// overwritten here as soon as init_param runs.
void start_values() {
    // Of the four scale flags exactly one is true afterwards, and the set_ group starts with the
    // same choice. A new scale needs its flag cleared here in both groups.
    cp::y_scale_linear = true;
    cp::y_scale_sqrt = cp::y_scale_log = cp::y_scale_q2 = false;
    cp::set_y_scale_linear = true;
    cp::set_y_scale_sqrt = cp::set_y_scale_log = cp::set_y_scale_q2 = false;
    cp::command_line_mode = cp::command_file_mode = false;
    cp::command_file_extension = ".cmd";
    cp::instrm_factor = 1.0f;
    cp::epsilon = 1.0E-6f;
    cp::x_space = 1;
    cp::colour_pattern = 1;
    cp::NPAT = cp::nb_data_files = cp::selected_pattern = cp::nb_extra_patterns = 0;
    cp::room_for_extra = false;
    cp::error_bars_on = false;
    cp::seq_switch_1 = cp::seq_switch_2 = 1;
    cp::seq_background_switch = 1;
    cp::seq_selection_1 = cp::seq_selection_2 = -1;
    cp::seq_plot_index_hkl = cp::seq_plot_index_dist = cp::seq_plot_index_mic = 0;

    // These are variables, not constants, so they are restored too. The negative numbers lie
    // outside the four ranges assigned below.
    cp::format_xyy = -2;
    cp::format_seq = -10;
    cp::format_cgf = -1;
    cp::format_xy = 1;
    cp::format_free = 2;
    cp::format_dql = 9;
    cp::format_gsas = 11;
    cp::format_cpi = 12;
    cp::format_panalytical = 13;
    cp::format_isis = 14;
    cp::format_rigaku = 15;
    cp::format_diffax = 16;
    cp::format_3t2 = 52;
    cp::format_mpd = 53;
    cp::format_00 = 54;
    cp::format_uxd_multi = 56;
    cp::format_multi_scan = 57;
    cp::format_xrdml_multi = 58;
    cp::format_mic_1 = 201;
    cp::format_mic_2 = 202;
    cp::format_mic_3 = 203;
    cp::format_mic_4 = 204;
    // Each range has as many numbers as its table of format entries: 58 - 51 + 1 = 8 for
    // curvista_raw_data_file and 106 - 100 + 1 = 7 for prof_fit_file. Extending a range means
    // enlarging its table as well.
    cp::first_data_format = 1;
    cp::last_data_format = 16;
    cp::first_raw_format = 51;
    cp::last_raw_format = 58;
    cp::first_prf_format = 100;
    cp::last_prf_format = 106;
    cp::first_mic_format = 201;
    cp::last_mic_format = 204;
    cp::uxd_file = cp::dql_file = cp::udf_file = cp::csv_file = cp::jcp_file = false;
    cp::xrdml_file = cp::txt_file = cp::asc_file = cp::zlt_file = false;
    cp::rietveld_file_loaded = cp::microstructure_plot = cp::zlt_file_read = false;
    cp::kestrand_prf_read = cp::jana_prf_read = cp::rietan_pat_read = false;
    cp::debvin_gra_read = cp::powder_cif_read = cp::xnd_prf_read = cp::multi_scan_flag = false;
    cp::uxd_reading = false;
    cp::current_format = 1;

    // The volume is stored, not computed here, so it must agree with the edges and angles: 10 x 10
    // x 10 with right angles gives 1000.
    cp::cell_a = cp::cell_b = cp::cell_c = 10.0f;
    cp::cell_alpha = cp::cell_beta = cp::cell_gamma = 90.0f;
    cp::cell_volume = 1000.0f;
    cp::data_2theta = true;
    cp::data_tof = cp::data_energy = false;
    cp::ascending_plot_order = true;
    cp::smoothing_iterations = 1;
    // Factors of 1 and offsets of 0 leave the data unchanged. fill covers the size the array was
    // allocated with and does nothing on a freed one, unlike the indexed loop further down.
    cp::coef_mult_X.fill(1.0f);
    cp::coef_mult_Y.fill(1.0f);
    cp::total_coef_mult_X.fill(1.0f);
    cp::total_coef_mult_Y.fill(1.0f);
    cp::offset_X.fill(0.0f);
    cp::offset_Y.fill(0.0f);
    cp::total_offset_X.fill(0.0f);
    cp::total_offset_Y.fill(0.0f);
    cp::tics_shift = 20.0f;
    cp::tics_interval = 1.0f;
    cp::prf_diff_shift = 0.1875f;
    cp::nb_phases = cp::nb_excluded_regions = 0;
    cp::diff_offset = 0.0f;
    cp::wavelength_ok = cp::p1_ok = cp::new_wavelength_mode = cp::pdf_plot = false;
    cp::computed_curve_title.clear();
    cp::prf_layout = 0;
    cp::x_shift_value = cp::y_shift_value = 0.0f;
    cp::x_offset_value = cp::y_offset_value = 0.0f;
    cp::vertical_line_position = cp::horizontal_line_position = 0.0f;
    // An empty range is held inverted, minimum above maximum. Comparing a first value such as 12.5
    // with both ends then replaces both, with no separate test for the first point.
    cp::x_min_data = cp::y_min_data = cp::x_min_user = cp::y_min_user = 1.0E9f;
    cp::x_min_ref = cp::y_min_ref = cp::x_min_fit = 1.0E9f;
    cp::x_max_data = cp::y_max_data = cp::x_max_user = cp::y_max_user = -1.0E9f;
    cp::x_max_ref = cp::y_max_ref = cp::x_max_fit = cp::sigma_max = -1.0E9f;
    cp::x_range = cp::y_range = cp::offset_3d_x = cp::offset_3d_y = -1.0f;
    cp::lines_3d_pen_width = 1;
    cp::lines_3d_step = cp::lines_3d_colour = 0;
    cp::zoom_active = false;
    cp::powder_toolbar_active = true;
    cp::powder_navigation_buttons = cp::prf_button_state = 0;
    cp::hkl_button_state = cp::dist_button_state = 0;
    cp::mode_peak_fit = cp::sections_present = false;
    cp::detector_mode = 0;
    cp::selected_section = 0;
    cp::columns_mode = false;
    cp::prf_on_screen = cp::plot_intensity_stl = cp::whp_plot = cp::ass_plot = false;
    cp::xyy_plot = cp::convert_before_fit = false;
    cp::reflexions_file_loaded = cp::reflexion_texts_from_file = cp::file_names_window = false;
    cp::fwhm_curve_shown = cp::irf_curve_shown = false;
    cp::raw_data_read = cp::scan_series_data = cp::scan_axis_data = false;
    cp::buffer_file_mode = cp::keep_plot_window = cp::cgf_loaded = false;
    cp::text_points_loaded = cp::multi_bank_data = cp::multi_pattern_profile = false;

    cp::data_file_name.clear();
    cp::data_file_short_name.clear();
    cp::current_file_name.clear();
    cp::recent_file_name.clear();
    cp::cgf_file_name.clear();
    cp::pcr_file_name.clear();
    cp::bmp_file_name.clear();
    cp::seq_file_name.clear();
    cp::fit_output_file_name.clear();
    cp::rietveld_file_name.clear();
    cp::background_points_count = cp::selected_points_count = cp::nb_peaks = 0;
    cp::peaks_present = cp::background_present = false;
    cp::searched_peak_kind = 1;

    // Max_Patterns can change at run time, so the arrays must have been allocated for its current
    // value. The points in X and Y are not cleared; only their counts go to zero.
    for (int i = 1; i <= cp::Max_Patterns; ++i) {
        cp::data_file(i) = cp::data_file_features{};
        cp::MIC_Format_Fichier(i) = 0;
        cp::KS_format(i) = -99;
        cp::nombre_de_points(i) = 0;
        cp::diffractometer(i).clear();
        cp::Moniteur(i) = cp::step_size(i) = cp::longueur_d_onde(i) = 0.0f;
        cp::p1(i) = cp::temperature(i) = 0.0f;
        cp::Xmin(i) = cp::Ymin(i) = 1.0E9f;
        cp::Xmax(i) = cp::Ymax(i) = -1.0E9f;
        cp::trace_pattern(i) = true;
    }
    cp::wave_length = 0.0f;
    cp::wave_length_known = false;
    cp::trace_section.fill(true);
    cp::write_file_names = true;
    cp::write_x_grad = cp::write_y_grad = true;
    cp::x_grad_auto = cp::y_grad_auto = true;
    cp::x_grad_min_auto = cp::x_grad_max_auto = cp::y_grad_min_auto = cp::y_grad_max_auto = true;
    // A plain C array, counted from 0, hence the standard iterators instead of the fill member of
    // Array1.
    std::fill(std::begin(cp::zoom_dialog_flags), std::end(cp::zoom_dialog_flags), 1);
    cp::frame_bottom_side = cp::frame_top_side = cp::frame_left_side = cp::frame_right_side = true;
    cp::draw_diagonal = true;
    cp::hidden_parts_shown = true;
    cp::x_legend_text.clear();
    cp::y_legend_text.clear();
    cp::title_text.clear();
    cp::lines_3d_colour_text.clear();
    cp::legend_extra_1.clear();
    cp::legend_extra_2.clear();
}

// Windows-1252: 0xC5 is "Å", 0xB0 "°".
void axis_legends() {
    cp::legend_2theta = "2 Theta (deg.)";
    cp::legend_tof = "t.o.f. (microsec.)";
    cp::legend_energy = "Energy (Kev)";
    // A hex escape takes in every hex digit that follows it. Here "-" ends it; a digit or a letter
    // from a to f directly after \xC5 would need the literal split in two.
    cp::legend_q = "Q (\xC5-1)";
    cp::legend_d = "d (\xC5)";
    cp::legend_stl = "sinTheta / lambda (\xC5-1)";
    cp::legend_s = "s=1/d (\xC5-1)";
    cp::legend_f2obs = "F2obs";
    cp::legend_f2calc = "F2calc";
    cp::legend_reflection_number = "reflection number";
    cp::legend_file_order = "File order";
    cp::legend_external_parameter = "External parameter";
    cp::legend_phi = "Phi (deg.)";
    cp::legend_omega = "Omega (deg.)";
    cp::legend_neutron_count = "Neutrons count (a.u.)";
    cp::legend_intensity = "Intensity (arb. units)";
    cp::legend_intensity_per_second = "Intensity (arb. units /s)";
    cp::legend_bragg_position = "Bragg position";
    cp::legend_fwhm = "FWHM (\xB0)";
    cp::legend_distance = "distance (\xC5)";
    cp::legend_size = "size (\xC5)";
    cp::legend_strain = "strain (%% x10000)";
    cp::legend_flipping_ratio = "Flipping ratio I+/I-";
    cp::legend_pdf_distance = "Distance (r) (\xC5)";
    cp::legend_pdf = "G(r) * 1000";
    cp::legend_d_star = "d* (A-1)";
    cp::legend_beta_star = "Beta* x1000 (A-1)";
    cp::legend_beta_over_d_star2 = "beta* / d*2 (A)";
    cp::legend_beta_over_d_star_squared = "(beta* / d*)2 ";
}

} // namespace

// Discards the session's patterns, limits and file names, so it belongs before settings or data
// are read, not after.
void init_param() {
    folders_and_log();
    start_values();
    axis_legends();
    // Overwrites every record with a blank label and zeros but keeps the array's size.
    cp::H_ref.fill(cp::reflexion_record{});
    cp::default_wavelength = 1.54060f;
    cp::cu_ka2_wavelength = 1.54439f;
    cp::mo_ka1_wavelength = 0.70926f;
    cp::mo_ka2_wavelength = 0.71354f;
    cp::co_ka1_wavelength = 1.78892f;
    cp::co_ka2_wavelength = 1.79285f;
    cp::fe_ka1_wavelength = 1.93608f;
    cp::fe_ka2_wavelength = 1.94002f;
    // Indexed without a check, so both arrays must already hold at least 30 entries.
    for (int i = 1; i <= 30; ++i)
        cp::ALOW(i) = cp::AHIGH(i) = 0.0f;
}

// Copies the set looks over the ones in use, so the set_ arrays must be filled first, and changes
// made only to the looks in use are lost.
void definition_couleurs() {
    for (int i = 1; i <= cp::Max_Patterns; ++i) {
        cp::pattern(i) = cp::set_pattern(i);
        cp::MIC_pattern(i) = cp::set_MIC_pattern(i);
    }
    // Only the first four looks are copied, or fewer when Max_Patterns is smaller: with 3 the loop
    // ends at 3 and stays inside arrays of that size. The next loop does the same with five.
    for (int i = 1; i <= std::min(4, cp::Max_Patterns); ++i)
        cp::PRF_pattern(i) = cp::set_PRF_pattern(i);
    for (int i = 1; i <= std::min(5, cp::Max_Patterns); ++i)
        cp::ZLT_pattern(i) = cp::set_ZLT_pattern(i);
}

// Returns the view to the full data. With data from 10 to 120 and a zoom on 30 to 40, the user
// limits become 10 and 120 again. The data limits must be up to date first: before any data they
// are still inverted, and are copied that way.
void init_grad() {
    cp::x_min_user = cp::x_min_data;
    cp::x_max_user = cp::x_max_data;
    cp::y_min_user = cp::y_min_data;
    cp::y_max_user = cp::y_max_data;
    cp::zoom_active = false;
    // The graduations go back to automatic along with the limits, so steps chosen for the zoomed
    // range are not kept for the full one.
    cp::x_grad_auto = cp::y_grad_auto = true;
    cp::x_grad_min_auto = cp::x_grad_max_auto = true;
    cp::y_grad_min_auto = cp::y_grad_max_auto = true;
}

} // namespace curvista_defaults
