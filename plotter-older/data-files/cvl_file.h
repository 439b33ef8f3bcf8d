// The older plotter's way in for every pattern file: the dispatcher by format number, its
// comment-line and header handling, the buffer-file list, the state its readers and writers
// share, and (through the headers below, one a file) the readers and writers themselves.
// Everything reports through the store's success_flag.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter-older/data-files/cvl_file_cpi.h"
#include "plotter-older/data-files/cvl_file_format1.h"
#include "plotter-older/data-files/cvl_file_gsas.h"
#include "plotter-older/data-files/cvl_file_instrm.h"
#include "plotter-older/data-files/cvl_file_zlt.h"
#include "plotter-older/data-files/cvl_fout.h"
#include "plotter-older/data-files/cvl_kept_store.h"
#include "plotter-older/data-files/cvl_mic.h"
#include "plotter-older/data-files/cvl_pan.h"
#include "plotter-older/data-files/cvl_raw.h"
#include "plotter-older/data-files/cvl_uxd.h"
#include "plotter-older/data-files/cvl_x_space.h"
#include "plotter-older/data-files/cvl_xyy.h"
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
// What the readers keep about the files held back to its start-up state, for a store emptied
// and set to its defaults: kept, an earlier file's fixed legends, detector mean or pattern 1
// went into the next file read.
void reset_read_state();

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

// The peaks of the last single-peak fit result read (cvl_file_zlt.h).
struct profile_parameter_record {
    float intensity = 0.0f, fwhm = 0.0f, eta = 0.0f;
};
inline std::vector<profile_parameter_record> Profile_parameter;

// The microstructure points carry their indices.
inline bool mic_indices = false;

// The first and last 2θ and the step of the last step scan, its point count as the file
// gives it, and the mean number of counters a point of the last INSTRM=1 or 6 file.
inline float scan_end = 0.0f, scan_step = 0.0f;
inline int file_npts = 0;
inline float mean_detector_count = 1.0f;
// The question of variable-time data: 1 normalised, 2 raw counts, 0 cancelled; the dialogs'
// one, installed at start-up (not asked on the command line).
inline std::function<int()> instrm11_data_type;

// The last .xyy file had "sig(" columns.
inline bool file_has_sigma_columns = false;

// The measurement date of the last UXD file, and the report window of the constant-time
// normalisation (cvl_uxd.h).
inline std::string date_measured;
inline int normalization_window = 0;

// The plotter's own range, column and counts dialogs, installed at start-up in place of the
// plain questions of the writers and the counts question (cvl_fout.h, cvl_pan.h), which ask
// when none is installed.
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

// The peak-search results go to a .PRN file in place of an .APS one.
inline bool peak_file_prn = false;
// The text editor the saved background file is offered to, installed at start-up.
inline std::function<void(std::string_view file)> edition_fichier;

// Constant-step GSAS abscissae: 0 not yet known, 1 centidegrees, -1 time of flight.
inline int gsas_x_unit = 0;
// The question of the first constant-step bank: 1 constant wavelength, 2 time of flight, 0
// refused (the dialog has said why); the dialogs' one, installed at start-up.
inline std::function<int()> dialog_box_2theta_tof;

} // namespace curvista_data_files
