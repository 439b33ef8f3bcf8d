// The older plotter's way in for every pattern file: the dispatcher by format number, its
// comment-line and header handling, the buffer-file list, and the readers it calls
// (cvl_file.cpp, cvl_file_format1.cpp). Everything reports through the store's success_flag.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_data_files {

// What the last read was, and what the dispatcher keeps between reads.
inline bool is_multi_column_file = false;
inline bool replace_last_pattern = false;
inline bool is_7m5_file = false, is_xkd_file = false, is_4h9_file = false,
            is_esrf_multi_file = false, is_instrm14_file = false, is_socabim_file = false,
            is_baxs_file = false;
inline bool several_patterns_read = false;
// The axis legends were fixed by the user or a reader (kept with the result files).
using curvista_result_files::legends_fixed;
inline bool keep_plot_texts = false;
inline bool same_wavelength = true;
inline float common_wavelength = 0.0f;
// The first X the step-scan readers record: above 180 the data are time of flight.
inline float scan_start = 0.0f;
// The saved copy of pattern 1 has tmp_npts points.
inline int tmp_npts = 0;
inline bool pattern1_2theta = true, pattern1_tof = false;
inline std::string pattern1_title, pattern1_file_name;
inline int current_file_format = 0;
// The list title of the last buffer file.
inline std::string buffer_title;

// Reads data_file_name in format current_format into the store.
void lecture_fichier();

// The patterns held and what the readers and the dispatcher set beside them (counts, flags,
// texts, wavelengths, the readers' own switches), as they stand when it is made: restore()
// puts them back after a file that did not read, so that the plot and every pattern on it,
// the computed curves after the patterns included, are as they were.
class Kept_Store {
public:
    Kept_Store();
    ~Kept_Store();
    Kept_Store(const Kept_Store &) = delete;
    Kept_Store &operator=(const Kept_Store &) = delete;
    void restore() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
// Lists the data files of the buffer file data_file_name in data_file(i).full_name.
void lecture_fichier_tampon();
// Skips the comment lines ("!", "#", blank) at the head of the file on the unit, leaving it
// on the first data line.
void lecture_lignes_commentaires(int unit, std::string_view file_name);
// Diffractometer name and wavelengths of a comment line.
void get_header_info(std::string_view line);
void definition_legendes();
// The saved pattern 1 becomes the only pattern again.
void get_data_file_features();
// A file with more points than the store holds: the message, success_flag 0.
void increase_maxpoints(int nb_points);

// The single-peak fit result (format 100), the file open on unit 1: the profiles in curves
// 1-4, the peaks in curve 5 and Profile_parameter.
void lecture_fichier_zlt();
struct profile_parameter_record {
    float intensity = 0.0f, fwhm = 0.0f, eta = 0.0f;
};
inline std::vector<profile_parameter_record> Profile_parameter;

// The line-broadening plots (cvl_mic.cpp): data_file_name in format current_format (201 the
// refinement's .mic, 202 .WHP, 203 .ASS, 204 .IPC) as a new pattern, transformed to the plot
// mode (whp_plot, ass_plot) for 201 and 204; the conversions of every pattern held between
// the two plots; the current pattern saved in the plot's layout.
void lecture_mic_file();
void lecture_fichier_kstrmic();
void lecture_fichier_whp_ass();
void lecture_fichier_ipc();
void change_from_whp_to_ass();
void change_from_ass_to_whp();
void save_as_mic_file();
// The microstructure points carry their indices.
inline bool mic_indices = false;

// The free-format reader of formats 1 and 16 (the file open on unit 1).
void lecture_fichier_format1();

// The readers of the instrument codes (INSTRM=0 to 14), the file open on unit 1.
void lecture_fichier_instrm0();
void lecture_fichier_instrm1();
void lecture_fichier_instrm3();
void lecture_fichier_instrm4();
void lecture_fichier_instrm5();
void lecture_fichier_instrm6();
void lecture_fichier_instrm8();
void lecture_fichier_instrm11();
void lecture_fichier_instrm14();

// The first and last 2θ and the step of the last step scan, its point count as the file
// gives it, and the mean number of counters a point of the last INSTRM=1 or 6 file.
inline float scan_end = 0.0f, scan_step = 0.0f;
inline int file_npts = 0;
inline float mean_detector_count = 1.0f;
// The question of variable-time data: 1 normalised, 2 raw counts, 0 cancelled; the dialogs'
// one, installed at start-up (not asked on the command line).
inline std::function<int()> instrm11_data_type;

// The plotter's own multi-pattern .xyy files: the store is rebuilt to 1000 patterns of 1000
// points and holds the file's patterns alone (cvl_xyy.cpp).
void lecture_fichier_xyy();
// The tab characters of a line.
void get_tab_nb(std::string_view line, int &nb_tabs);
// The last .xyy file had "sig(" columns.
inline bool file_has_sigma_columns = false;

// The X of every pattern held from one space to another ("2theta", "tof", "energy", "q",
// "d", "stl", "1sd"), and the X legend to match; other names or pairs do nothing. Each
// pattern uses its own wavelength (lambda1 when it has none). Time of flight and energy
// need the instrument's coefficients, which nothing here holds yet: they stay as they are.
void transf_x_space(std::string_view from, std::string_view to);

// PANalytical and Philips scans (cvl_pan.cpp), the file open on unit 1. The XRDML reader in
// mode "multi" makes every scan of the file a pattern, numbered from 1; the old Philips file
// may hold several blocks, one pattern each.
void data_panalytical_udf();
void data_panalytical_jcp();
void data_panalytical_csv();
void data_panalytical_xrdml(std::string_view mode);
void data_old_philips();
// The choice of counts or counts per second for the file being read: sets data_cps; 0 when
// cancelled.
int dialog_box_cps(std::string_view title);

// Bruker scans (cvl_uxd.cpp), the file open on unit 1: the Socabim .UXD reader in mode
// "single" reads the first scan, in mode "multi" every scan as a pattern numbered from 1.
void data_socabim(std::string_view mode);
void data_baxs_dql();
// The measurement date of the last UXD file.
inline std::string date_measured;
// The scans of a multi-scan file (formats 56 and 58) brought to their mean counting time per
// point and merged into "<base>_INSTRM10.dat" beside the data file, which is then read in
// their place (not with mode "CMD"). The report window stays until the next call.
void constant_time_normalization(std::string_view mode);
inline int normalization_window = 0;

// Raw neutron and multi-analyser files (cvl_raw.cpp), the file open on unit 1: one pattern an
// analyser column (ESRF), a detector (4H9: n of 50 or 20 on return; XKD: 70) or the current
// pattern (T51/T71, 7M2).
void data_esrf_multi_analysers();
void read_4h9(int &n);
void read_xkd();
void data_t51_t71();
void read_7m2();
// 7M5 scans (format 57): one scan into the current pattern; several, the store rebuilt for
// twice their number and twice the largest scan, a pattern each, legend "#p ( h k l)".
void read_7m5();

// The pattern writers (cvl_fout.cpp). mode "CMD" asks nothing and shows no final message;
// option "SUBSTRACT" saves the difference of patterns 1 and 2 the subtraction has built;
// factor multiplies every Y and sigma written. Files without a save dialog are written under
// bare names, into the working folder.
void save_as_xy_file(std::string_view mode, std::string_view option, float factor);
void save_as_instrm_0_file(std::string_view mode);
void save_as_xyy_file();
void save_as_multi_file();
void save_as_single_scans();
// The F descriptor of the difference layout for a factor: F18.8 below 1 or above 1e8.
void get_yformat(float value, std::string &format);
// The range dialogs of the .XY and INSTRM=0 savers and the column choices of the
// multi-pattern ones (one int a pattern, 1 selected); false when cancelled or refused.
bool dialog_box_2theta_limits_xy(bool &header, bool &with_sigma);
bool dialog_box_2theta_limits(int &layout);
bool save_colonnes_yy_dialog_box(std::vector<int> &selected);
bool save_colonnes_dialog_box(std::vector<int> &x_selected, std::vector<int> &y_selected);
// The plotter's own range, column and counts dialogs, installed at start-up in place of the
// plain questions above (which ask when none is installed).
struct Dialog_Hooks {
    std::function<bool(bool &header, bool &with_sigma)> limits_xy;
    std::function<bool(int &layout)> limits;
    std::function<bool(std::vector<int> &selected)> columns_yy;
    std::function<bool(std::vector<int> &x_selected, std::vector<int> &y_selected)> columns;
    std::function<int(std::string_view title)> cps;
    // After a file whose columns became patterns: the columns to draw (a kept hook).
    std::function<void()> select_columns;
};
inline Dialog_Hooks dialog_hooks;
// What the range dialogs leave for the next save.
inline float x_range_min = 0.0f, x_range_step = 0.0f, x_range_max = 0.0f;
inline bool xy_header = true, xy_sigma = true;
// The names the .xyy and .xyn save dialogs propose, once set.
inline std::string proposed_xyy_name, proposed_xyn_name;

// The point lists and the plain export (cvl_fout.cpp): the peak-search results (.APS, or
// .PRN with peak_file_prn), the picked background points (.BGR) and selected points (.PIC),
// each appended to the chosen file, and pattern p as a plain X, Y (sigma) file.
void save_peak_search_results();
void save_background_points();
void save_selected_points();
void save_as_sup_file(int p);
inline bool peak_file_prn = false;
// The text editor the saved background file is offered to, installed at start-up.
inline std::function<void(std::string_view file)> edition_fichier;

// CPI scans and the Rigaku RINT text (.txt) and ASCII (.asc) files (cvl_file_cpi.cpp).
void data_cpi();
void data_rigaku_txt();
void data_rigaku_asc();

// GSAS files, one pattern a bank.
void read_gsas();
// Constant-step GSAS abscissae: 0 not yet known, 1 centidegrees, -1 time of flight.
inline int gsas_x_unit = 0;
// The question of the first constant-step bank: 1 constant wavelength, 2 time of flight, 0
// refused (the dialog has said why); the dialogs' one, installed at start-up.
inline std::function<int()> dialog_box_2theta_tof;

} // namespace curvista_data_files
