// The older plotter's one store: every pattern, reflection, setting and flag of a run, read and
// written directly by the readers, drawings, mouse modes, operations and exports
// (curvista_params.cpp). Arrays are 1-based as the users' pattern and point numbers are:
// Array1/Array2 convert the index in this one place. Texts are Windows-1252 bytes, kept
// without their trailing blanks; the kit converts them at its text calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace curvista_params {

namespace detail {
// Storage of the arrays: a block and its size, so that logicals are plain bools (no
// std::vector<bool> proxies) and spans can be taken of every kind.
template <class T> class Block {
public:
    void assign(std::size_t n, const T &value) {
        p_ = n ? std::make_unique<T[]>(n) : nullptr;
        n_ = n;
        std::fill_n(p_.get(), n_, value);
    }
    void clear() {
        p_.reset();
        n_ = 0;
    }
    void fill(const T &value) { std::fill_n(p_.get(), n_, value); }
    T &operator[](std::size_t i) { return p_[i]; }
    const T &operator[](std::size_t i) const { return p_[i]; }
    std::size_t size() const { return n_; }
    std::span<T> span() { return {p_.get(), n_}; }
    std::span<const T> span() const { return {p_.get(), n_}; }

private:
    std::unique_ptr<T[]> p_;
    std::size_t n_ = 0;
};
} // namespace detail

// A 1-based array sized at allocation. Freed, it holds nothing and reports so.
template <class T> class Array1 {
public:
    T &operator()(int i) { return v_[static_cast<std::size_t>(i - 1)]; }
    const T &operator()(int i) const { return v_[static_cast<std::size_t>(i - 1)]; }
    int size() const { return static_cast<int>(v_.size()); }
    bool allocated() const { return allocated_; }
    void allocate(int n, const T &value = T()) {
        v_.assign(static_cast<std::size_t>(n > 0 ? n : 0), value);
        allocated_ = true;
    }
    void free() {
        v_.clear();
        allocated_ = false;
    }
    void fill(const T &value) { v_.fill(value); }
    std::span<T> all() { return v_.span(); }
    std::span<const T> all() const { return v_.span(); }

private:
    detail::Block<T> v_;
    bool allocated_ = false;
};

// A 1-based (n1, n2) array stored with the first index fastest: the points of one pattern
// are contiguous, so column(k) is pattern k.
template <class T> class Array2 {
public:
    T &operator()(int i, int j) {
        return v_[static_cast<std::size_t>(j - 1) * n1_ + static_cast<std::size_t>(i - 1)];
    }
    const T &operator()(int i, int j) const {
        return v_[static_cast<std::size_t>(j - 1) * n1_ + static_cast<std::size_t>(i - 1)];
    }
    int extent1() const { return static_cast<int>(n1_); }
    int extent2() const { return n1_ ? static_cast<int>(v_.size() / n1_) : 0; }
    std::size_t size() const { return v_.size(); }
    bool allocated() const { return allocated_; }
    void allocate(int n1, int n2, const T &value = T()) {
        n1_ = static_cast<std::size_t>(n1 > 0 ? n1 : 0);
        v_.assign(n1_ * static_cast<std::size_t>(n2 > 0 ? n2 : 0), value);
        allocated_ = true;
    }
    void free() {
        v_.clear();
        n1_ = 0;
        allocated_ = false;
    }
    void fill(const T &value) { v_.fill(value); }
    std::span<T> column(int j) {
        return v_.span().subspan(static_cast<std::size_t>(j - 1) * n1_, n1_);
    }
    std::span<const T> column(int j) const {
        return v_.span().subspan(static_cast<std::size_t>(j - 1) * n1_, n1_);
    }
    std::span<T> all() { return v_.span(); }

private:
    detail::Block<T> v_;
    std::size_t n1_ = 0;
    bool allocated_ = false;
};

// ---- Records ---------------------------------------------------------------------------------

struct data_file_features {
    int format_number = 0;
    std::string full_name;
    std::string name;
    std::string legend;
};

// The look of one curve; the plot files keep its fields in this order.
struct pattern_features {
    int color = 0; // r + 256 g + 65536 b
    int marker_type = 0;
    float marker_size = 0.0f;
    int style = 0;
    int pen_width = 0;
    bool operator==(const pattern_features &) const = default;
};

// One reflection of the refinement output or one point of a microstructure file.
struct reflexion_record {
    int packed_code = 0;
    int kvec_index = 0;
    int tick_row = 0;
    int wave_index = 0;
    float wave_value = 0.0f;
    std::string hkl_label; // 256
    int h = 0, k = 0, l = 0;
    float f2_meas = 0.0f;
    float f2_calc = 0.0f;
    float phase_calc = 0.0f;
};

// One readable data format: its file filter ("*.XY;*.DAT") and its label in the open dialogs.
struct format_entry {
    std::string filter;
    std::string label;
};

// ---- Dimensions ------------------------------------------------------------------------------

inline int Max_Patterns = 15;
inline int Max_Points = 50000;
inline int Max_Refl = 6000;

// Entries of the fixed tables.
inline constexpr int Nb_Run_Entries = 22; // built-in programs 1-10, user program u at 10 + u
inline constexpr int Nb_User_Programs = 12;
inline constexpr int Nb_Links = 5;
inline constexpr int Nb_Web_Sites = 5;
inline constexpr int Nb_User_Files = 4;
inline constexpr int Nb_Excluded = 100;
inline constexpr int Nb_Phases_Max = 16;

// ---- Arrays of allocate_arrays, in its order ---------------------------------------------------

inline Array1<data_file_features> data_file;
inline Array1<format_entry> curvista_data_file;     // 16, formats 1-16
inline Array1<format_entry> curvista_raw_data_file; // 8, formats 51-58
inline Array1<format_entry> prof_fit_file;          // 7, formats 100-106
inline Array1<format_entry> MIC_file;               // 4, formats 201-204
inline Array1<int> MIC_Format_Fichier;
inline Array1<int> KS_format;
inline Array1<int> nombre_de_points;
inline Array2<float> X;
inline Array2<float> Y;
inline Array1<float> coef_mult_X, coef_mult_Y;
inline Array1<float> total_coef_mult_X, total_coef_mult_Y;
inline Array1<float> offset_X, offset_Y;
inline Array1<float> total_offset_X, total_offset_Y;
inline Array1<int> fit_point;
inline Array1<int> code;
inline Array1<float> Xmin, Xmax, Ymin, Ymax;
inline Array1<std::string> diffractometer;
inline Array1<float> Moniteur;
inline Array1<float> step_size;
inline Array1<float> longueur_d_onde;
inline Array1<float> p1, p2;
inline Array1<float> temperature;
inline Array1<pattern_features> pattern;
inline Array1<pattern_features> set_pattern;
inline Array1<pattern_features> PRF_pattern;
inline Array1<pattern_features> set_PRF_pattern;
inline Array1<pattern_features> ZLT_pattern;
inline Array1<pattern_features> set_ZLT_pattern;
inline Array1<pattern_features> MIC_pattern;
inline Array1<pattern_features> set_MIC_pattern;
inline Array1<bool> trace_pattern;
inline Array1<bool> trace_section; // 7
inline Array1<reflexion_record> H_ref;
inline Array1<float> ALOW;                      // 100
inline Array1<float> AHIGH;                     // 100
inline Array2<std::string> vecteur_k;           // (16, 64) of 32
inline Array1<bool> write_indices_reflexion;    // 16
inline Array1<bool> write_position_reflexion;   // 16
inline Array1<bool> write_d_reflexion;          // 16
inline Array1<std::string> version;             // Nb_Run_Entries of 256
inline Array1<int> nb_dos_arg;                  // Nb_Run_Entries
inline Array1<int> kestrand_progr;              // 12
inline Array1<std::string> user_progr_name;     // 12 of 16
inline Array1<std::string> user_progr;          // 12 of 256
inline Array1<std::string> user_progr_help;     // 12 of 256
inline Array1<int> user_progr_link;             // 12
inline Array1<std::string> link_exe;            // 5 of 256
inline Array1<std::string> link_exe_help;       // 5 of 256
inline Array1<bool> link_exe_log;               // 5
inline Array1<std::string> web_site_name;       // 5 of 32
inline Array1<std::string> web_site_address;    // 5 of 256
inline Array1<std::string> web_site_comment;    // 5 of 256
inline Array1<std::string> user_file_extension; // 4 of 256
inline Array1<std::string> user_file_name;      // 4 of 256

// ---- Work arrays of allocate_tmp_arrays
// ----------------------------------------------------------

inline Array1<float> tmp_ALOW, tmp_AHIGH;
inline Array1<float> tmp_X, tempo_X, tmp_Y, tempo_Y, tmp_sigY;
inline Array1<int> tmp_int;

// ---- Arrays that other routines allocate when they need them
// --------------------------------------

inline Array2<float> sigY;
inline Array1<bool> sigma, raw_sigma;
inline Array1<std::string> XRDML_line, XRDML_intensities_line;
inline Array1<float> X_IRESO_4, HG_IRESO_4, HL_IRESO_4;
inline Array1<float> position_pic, intensite_pic, background_pic;
inline Array1<float> background_X, background_Y;
inline Array1<float> select_point_X, select_point_Y;

// ---- Folders, files and the log ----------------------------------------------------------------

inline std::string working_directory;
inline std::string curvista_directory;
inline std::string kestrand_directory;
inline std::string curvista_dir_file;
inline std::string kestrand_dir_file;
inline std::string setting_file;
inline std::string trinac_ini_file, treor_ini_file;
inline bool curvista_env_set = false, kestrand_env_set = false;
inline bool command_line_mode = false;
inline bool command_file_mode = false;
inline std::string command_file_extension = ".cmd"; // 16
inline bool write_log = false;
inline std::string log_file;
inline std::string log_text;
inline int log_window = 0;
inline int main_cursor = 0;
inline bool skip_exit_message = false;

// ---- Status of the last operation and the message boxes
// -------------------------------------------

inline int success_flag = 1;
inline int ios = 0;
inline bool dialog_ok = true;
inline std::string message_text;
inline int message_answer = 0;

// ---- Patterns held ------------------------------------------------------------------------------

inline int NPAT = 0;
inline int nb_data_files = 0;
inline int selected_pattern = 0;
inline int nb_extra_patterns = 0;
inline bool room_for_extra = false;
inline int colour_pattern = 1;
inline std::string current_file_name;
inline int current_format = 1;
inline std::string data_file_name;
inline std::string data_file_short_name;
inline std::string recent_file_name;
inline std::string cgf_file_name;
inline std::string pcr_file_name;
inline std::string bmp_file_name;
inline std::string seq_file_name;
inline std::string fit_output_file_name;
inline std::string rietveld_file_name;

// ---- Main window --------------------------------------------------------------------------------

inline float main_window_x = 0.1f, main_window_y = 0.1f;
inline float main_window_width = 0.8f, main_window_height = 0.8f;
inline int background_colour = 0xFFFFFF;
inline int intro_text_colour = 16711680;

// ---- Y scales, x space and data kind ------------------------------------------------------------

inline bool y_scale_linear = true, y_scale_sqrt = false, y_scale_log = false, y_scale_q2 = false;
inline bool set_y_scale_linear = true, set_y_scale_sqrt = false, set_y_scale_log = false,
            set_y_scale_q2 = false;
inline int x_space = 1;
inline bool data_2theta = true, data_tof = false, data_energy = false;
inline float instrm_factor = 1.0f;
inline float epsilon = 1.0E-6f;
inline bool error_bars_on = false;
inline bool ascending_plot_order = true;
inline int smoothing_iterations = 1;
inline float wave_length = 0.0f;
inline bool wave_length_known = false;

// ---- Sequential results -----------------------------------------------------------------------

inline int seq_switch_1 = 1, seq_switch_2 = 1;
inline int seq_background_switch = 1;
inline int seq_selection_1 = -1, seq_selection_2 = -1;
inline int seq_plot_index_hkl = 0, seq_plot_index_dist = 0, seq_plot_index_mic = 0;

// ---- Format numbers and ranges ----------------------------------------------------------------

inline int format_xyy = -2, format_seq = -10, format_cgf = -1, format_xy = 1, format_free = 2,
           format_dql = 9, format_gsas = 11, format_cpi = 12, format_panalytical = 13,
           format_isis = 14, format_rigaku = 15, format_diffax = 16, format_3t2 = 52,
           format_mpd = 53, format_00 = 54, format_uxd_multi = 56, format_multi_scan = 57,
           format_xrdml_multi = 58, format_mic_1 = 201, format_mic_2 = 202, format_mic_3 = 203,
           format_mic_4 = 204;
inline int first_data_format = 1, last_data_format = 16, first_raw_format = 51,
           last_raw_format = 58, first_prf_format = 100, last_prf_format = 106,
           first_mic_format = 201, last_mic_format = 204;
inline bool uxd_file = false, dql_file = false, udf_file = false, csv_file = false,
            jcp_file = false, xrdml_file = false, txt_file = false, asc_file = false,
            zlt_file = false, rietveld_file_loaded = false, microstructure_plot = false,
            zlt_file_read = false, kestrand_prf_read = false, jana_prf_read = false,
            rietan_pat_read = false, debvin_gra_read = false, powder_cif_read = false,
            xnd_prf_read = false, multi_scan_flag = false;
inline bool uxd_reading = false;

// ---- Cell, wavelengths, excluded regions --------------------------------------------------------

inline float cell_a = 10.0f, cell_b = 10.0f, cell_c = 10.0f;
inline float cell_alpha = 90.0f, cell_beta = 90.0f, cell_gamma = 90.0f;
inline float cell_volume = 1000.0f;
inline float default_wavelength = 1.54060f, cu_ka2_wavelength = 1.54439f;
inline float mo_ka1_wavelength = 0.70926f, mo_ka2_wavelength = 0.71354f;
inline float co_ka1_wavelength = 1.78892f, co_ka2_wavelength = 1.79285f;
inline float fe_ka1_wavelength = 1.93608f, fe_ka2_wavelength = 1.94002f;
inline int nb_excluded_regions = 0;

// ---- Plot window, shifts and offsets ---------------------------------------------------------

inline float tics_shift = 20.0f, tics_interval = 1.0f, prf_diff_shift = 0.1875f;
inline float x_shift_value = 0.0f, y_shift_value = 0.0f;
inline float x_offset_value = 0.0f, y_offset_value = 0.0f;
inline float vertical_line_position = 0.0f, horizontal_line_position = 0.0f;
inline float x_min_data = 1.0E9f, y_min_data = 1.0E9f, x_max_data = -1.0E9f, y_max_data = -1.0E9f;
inline float x_min_user = 1.0E9f, y_min_user = 1.0E9f, x_max_user = -1.0E9f, y_max_user = -1.0E9f;
inline float x_min_ref = 1.0E9f, y_min_ref = 1.0E9f, x_max_ref = -1.0E9f, y_max_ref = -1.0E9f;
inline float x_min_fit = 1.0E9f, x_max_fit = -1.0E9f;
inline float sigma_max = -1.0E9f;
inline float x_range = -1.0f, y_range = -1.0f;
inline float offset_3d_x = -1.0f, offset_3d_y = -1.0f;
inline int lines_3d_pen_width = 1, lines_3d_step = 0, lines_3d_colour = 0;
inline bool zoom_active = false;
// The x range written by the exports and savers, and the step of the last pattern read.
inline float x_limit_min = 0.0f, x_limit_max = 0.0f, x_step = 0.0f;
inline bool fixed_limits = false;
inline int ps_orientation = 0; // 0 portrait, 1 landscape

// ---- Toolbars and mouse modes --------------------------------------------------------------

inline bool powder_toolbar_active = true;
inline int powder_navigation_buttons = 0;
inline int prf_button_state = 0;
inline int hkl_button_state = 0, dist_button_state = 0;
// The command the Redo button runs again, and whether it is run after a program.
inline std::string redo_command;
inline bool redo_after_run = false;
inline int background_points_count = 0;
inline int selected_points_count = 0;
inline int nb_peaks = 0;
inline bool peaks_present = false, background_present = false;
inline bool mode_peak_fit = false;

// ---- What the plot holds, as the menus and the File actions see it -----------------------------

inline bool sections_present = false;
inline int detector_mode = 0;
inline bool prf_on_screen = false, plot_intensity_stl = false;
inline bool whp_plot = false, ass_plot = false, xyy_plot = false;
inline bool convert_before_fit = false;
inline bool reflexions_file_loaded = false, reflexion_texts_from_file = false;
inline bool file_names_window = false;
inline std::string mcmaille_file_name;
inline bool fwhm_curve_shown = false, irf_curve_shown = false;
inline bool raw_data_read = false, scan_series_data = false, scan_axis_data = false;
inline bool buffer_file_mode = false, keep_plot_window = false, cgf_loaded = false;
inline bool text_points_loaded = false, multi_bank_data = false, files_chosen = false,
            multi_pattern_profile = false;
inline int bank_number = 0;
inline std::string raw_file_name, prf_file_name, mic_file_name, whp_file_name, ass_file_name,
    ipc_file_name, xyy_file_name, buffer_file_name, cvl_file_name, cvl_title, cgf_directory;
inline std::string kept_file_name, reload_file_name, bank_data_file_name;
inline int kept_format = 0, reload_format = 0;
inline int searched_peak_kind = 1;

// ---- Drawing switches ------------------------------------------------------------------------

inline bool write_file_names = true;
inline bool write_x_grad = true, write_y_grad = true;
inline bool x_grad_auto = true, y_grad_auto = true;
inline bool x_grad_min_auto = true, x_grad_max_auto = true;
inline bool y_grad_min_auto = true, y_grad_max_auto = true;
inline int zoom_dialog_flags[4] = {1, 1, 1, 1};
inline bool frame_bottom_side = true, frame_top_side = true, frame_left_side = true,
            frame_right_side = true;
inline bool draw_diagonal = true;
inline bool hidden_parts_shown = true;

// ---- Legends -----------------------------------------------------------------------------------

inline std::string x_legend_text, y_legend_text, title_text;
inline std::string lines_3d_colour_text, legend_extra_1, legend_extra_2;
inline std::string legend_2theta, legend_tof, legend_energy, legend_q, legend_d, legend_stl,
    legend_s, legend_f2obs, legend_f2calc, legend_reflection_number, legend_file_order,
    legend_external_parameter, legend_phi, legend_omega, legend_neutron_count, legend_intensity,
    legend_intensity_per_second, legend_bragg_position, legend_fwhm, legend_distance, legend_size,
    legend_strain, legend_flipping_ratio, legend_pdf_distance, legend_pdf, legend_d_star,
    legend_beta_star, legend_beta_over_d_star2, legend_beta_over_d_star_squared;

// ---- Settings of curvista.set that the settings reader alone sets ------------------------------

inline bool help_files = false;
inline std::string help_viewer = "xdg-open";
inline bool sigma_arrays = false;
inline bool pcr_history = false, locked_cursor = false, follow_tks_folder = false;
inline bool peak_search_write_d = false, peak_search_write_2t = false;
inline bool copy_new_to_pcr_box = true;
inline bool data_cps = false, data_cps_given = false;
inline int max_write_filenames = 15;
inline float screen_width = 1024.0f, screen_height = 768.0f;
inline float peak_threshold = 0.02f, shoulder_threshold = 2.0f, background_threshold = 0.05f;
inline int default_pattern_format = 1, default_raw_format = 56, default_profile_format = 101;
inline int cmdline_format_dat = 1, cmdline_format_uxd = 56, cmdline_format_prf = 101;
inline int cmdline_sc_prf_value = 1, cmdline_mic_value = 1;
inline bool sc_prf_value_1 = true, sc_prf_value_2 = false, sc_prf_value_3 = false,
            sc_prf_value_negative = false;
inline int format_range_min[4] = {1, 51, 100, 201};
inline int format_range_max[4] = {16, 58, 106, 204};
inline int default_raw_format_number = 56;
inline float resolution_u = 0, resolution_v = 0, resolution_w = 0, resolution_x = 0,
             resolution_y = 0, resolution_z = 0;
inline bool irf_loaded = false;
inline int irf_kind = 0;
inline std::string irf_file_name;
inline bool create_ipc_file = false;
inline float wave[4] = {1.540598f, 1.54439f, 0.5f, 0.0f}; // lambda1, lambda2, ratio, fourth
inline std::string last_file_name, last_raw_file_name, last_profile_file_name, last_list_file_name;
inline int last_file_format = 0;

// Programs the plotter starts. Entry b of version/nb_dos_arg is built-in program b of
// Program_Key (1-10), entry 10 + u user program u.
enum Program_Key {
    Prog_Kestrand = 1,
    Prog_Ks_Console,
    Prog_Editor,
    Prog_Trinac,
    Prog_Treor,
    Prog_Ito,
    Prog_Supercell,
    Prog_Vosil,
    Prog_Gquevalt,
    Prog_Denscope
};
inline constexpr int Nb_Built_In_Programs = 10;
inline std::string kestrand_program, kestrand_console_program, editor_program, trinac_program,
    treor_program, ito_program, supercell_program, vosil_program, gquevalt_program,
    denscope_program;
inline int kestrand_entry = Prog_Kestrand, kestrand_console_entry = Prog_Ks_Console,
           editor_entry = Prog_Editor, trinac_entry = Prog_Trinac, treor_entry = Prog_Treor,
           ito_entry = Prog_Ito, supercell_entry = Prog_Supercell, vosil_entry = Prog_Vosil,
           gquevalt_entry = Prog_Gquevalt, denscope_entry = Prog_Denscope;
inline int nb_programs = 0, nb_user_programs = 0, nb_link_programs = 0;
inline std::string browser_program, postscript_viewer, pdf_reader, bmp_viewer, hgl_viewer,
    cif_viewer;
inline int nb_web_sites = 0;
inline bool plot_prf_after_run = true, edit_pcr_after_run = false, edit_new_after_run = false,
            vosil_after_run = false, draw_kst_after_run = false;
inline int nb_user_files = 0;
// The refinement program's name in the menu's "Run " … " Rietveld program".
inline std::string rietveld_program_name = "Kestrand";

// ---- Plot appearance of curvista.set ----------------------------------------------------------

inline bool write_y_negative_graduations = false, write_prf_filename = false,
            exclude_cell_from_title = false, colored_tics = false;
inline int plot_3d_color = 255, plot_3d_style = 1, plot_3d_marker = 1, plot_3d_pen_width = 2;
inline float plot_3d_size = 0.0f;
inline bool lines_3d = false;
inline int plot_background_colour = 0xFFFFFF, plot_frame_colour = 0;
inline int excluded_region_colour = 0;
inline float frame_width_setting = 0.7f, frame_size_y = 0.7f, frame_top = 0.85f,
             frame_bottom = 0.15f, frame_x_left = 0.15f;
inline int frame_line_thickness = 3, major_x_tics_thickness = 3, major_y_tics_thickness = 3,
           minor_x_tics_thickness = 1, minor_y_tics_thickness = 1, major_x_tics_length = 4,
           major_y_tics_length = 4, minor_x_tics_length = 3, minor_y_tics_length = 3;
inline int nb_x_grad = 0, nb_y_grad = 0, nb_minor_x_intervals = 5, nb_minor_y_intervals = 5;
inline bool grid_x = false, grid_y = false;
inline int title_colour = 0, x_legend_color = 0, y_legend_color = 0, x_graduations_color = 0,
           y_graduations_color = 0, indices_color = 0;
// x and y as fractions of the plot window, the angle in degrees; a negative x centres the
// title.
inline float x_legend_position[3] = {0.6f, 0.92f, 0.0f};
inline float y_legend_position[3] = {0.07f, 0.5f, 90.0f};
inline float main_legend_position[3] = {-1.0f, 0.05f, 0.0f};
inline float file_names_position[3] = {0.7f, 0.25f, 0.0f};
inline float hkl_angle = 90.0f;
// Font handles of the kit.
inline int title_font = 0, font_x_legend = 0, font_y_legend = 0, font_x_graduations = 0,
           font_y_graduations = 0, font_file_name = 0, font_hkl = 0, font_symbol = 0,
           font_dialog_box = 0, font_dialog_box_bold = 0;

// ---- The curve being drawn (get_plot_features) ------------------------------------------------

inline int plot_step = 1; // +1 drawn from slot 1 upwards, -1 downwards
inline int first_drawn_pattern = 1, last_drawn_pattern = 1;
inline bool xnd_hkl_file = false, linear_fit_curve = false, raw_file_added = false,
            cgf_shown = false;
inline bool color_changed = false, marker_changed = false, style_changed = false,
            pen_width_changed = false;
inline std::string prf_file_short_name;
inline int current_color = 0, current_marker = 0, current_style = 0, current_pen_width = 0;
inline float current_size = 0.0f;
inline std::string current_name;

// ---- Refinement-plot geometry, x-space questions and the computed curve ----------------------

// 2theta zero, displacement and transparency terms; for time of flight Zero, Dtt1, Dtt2.
inline float Zero = 0.0f, SyCos = 0.0f, SySin = 0.0f;
// Where the difference curve of a refinement plot is centred: at -diff_offset.
inline float diff_offset = 0.0f;
inline int nb_phases = 0;
// The wavelength or the TOF/energy coefficient was given; p1_ok lasts until the full reset.
inline bool wavelength_ok = false, p1_ok = false;
// The wavelength dialog asks for a new wavelength (the wavelength change).
inline bool new_wavelength_mode = false;
// A G(r) profile file is on screen: every tick goes to the first row.
inline bool pdf_plot = false;
// Layout of the suite's own profile file on screen: 1 the old fixed columns ("3111").
inline int prf_layout = 0;
inline std::string computed_curve_title; // 128

// ---- Results of the small dialogs ------------------------------------------------------------

// The apply-to-all answer, the pattern typed for "for a particular file", and the multiply
// command's choice.
inline bool same_for_all = false, particular_file = false, multiply_particular = false;
inline int chosen_pattern = 1;
// Sums of the staggering shifts entered, and whether the last dialog applied one per axis.
inline float total_shift_X = 0.0f, total_shift_Y = 0.0f;
inline bool shift_X_done = false, shift_Y_done = false;
// The colour and pen width last set for all curves at once.
inline int common_colour = 0, common_pen_width = 1;
// The one section chosen of sectioned data, and whether the patterns held are the columns of
// one file (the selection dialog's title says so).
inline int selected_section = 0;
inline bool columns_mode = false;

// ---- Routines ----------------------------------------------------------------------------------

// Every array of the first table to the current dimensions, each freed first when allocated;
// X and Y zero, the program and link texts blank.
void allocate_arrays();
// The eight work arrays, freed first when allocated.
void allocate_tmp_arrays();
// Every array of the first table and those the readers allocate, each only if allocated.
void deallocate_arrays();
// A failed allocation: the message, every array freed, then the stop exception (status 1).
[[noreturn]] void write_err(std::string_view name);

namespace detail {
// Tests: the allocation of the array that the message names with this text fails.
inline std::string fail_allocation_of;
} // namespace detail

} // namespace curvista_params
