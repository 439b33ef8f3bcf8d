// The refinement results on the plot: the one entry for the result formats 100-106, the
// state and the array growth the readers share (cvl_prf_cif.cpp), and (through the headers
// below, one a file) the readers themselves. Curves 1-4 hold Yobs, Ycalc, the difference and
// one point a Bragg tick; everything reports through the store's success_flag.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/cvl_prf.h"
#include "plotter-older/result-files/cvl_prf_cif_profile.h"
#include "plotter-older/result-files/cvl_prf_igor.h"
#include "plotter-older/result-files/cvl_prf_others.h"
#include "plotter-older/result-files/cvl_prf_sx.h"

namespace curvista_result_files {

// The title line of the last profile file: before "CELL:", its cell text and its space group.
inline std::string profile_title, profile_cell_text, profile_spgr_text;
// Previous/next browsing of the working folder's files.
inline std::vector<std::string> prf_file_list;
inline int prf_file_count = 0, prf_file_index = 0;
inline bool prf_browsing = false;
// Diffractogram blocks of a powder CIF listed and read.
inline int cif_block_count = 0, cif_block_index = 0;
// Changes whenever the profile file on screen is rewritten.
inline std::string prf_file_time;
// The modification time of a file as prf_file_time holds it (blank when it has none).
std::string file_time(const std::string &name);
// The last verif_allocate_xy or verif_allocate_reflexions went through.
inline bool allocation_ok = true;
// The caller has the file open on the reading unit already.
inline bool unit_already_open = false;
// The points announced by the file at hand.
inline int file_npts = 0;
// The first and last angle and the step of a fixed-column profile file.
inline float scan_start = 0.0f, scan_end = 0.0f, scan_step = 0.0f;
// Single-crystal plot types besides prf_on_screen/plot_intensity_stl of the store.
inline bool sx_f2calc_vs_f2obs = false, sx_flipping_ratio = false, sx_sort_by_x = false;

// The axis legends were fixed by the user or a reader (the data-file folder's flag too): the
// result files then keep them.
inline bool legends_fixed = false;

// What this folder needs of the data-file folder, which links it: filled at start-up.
struct Hooks {
    // The single-peak fit result (format 100), the file open on unit 1; empty, the program
    // stops (core/hooks.h).
    std::function<void()> lecture_fichier_zlt;
};
Hooks &hooks();

// data_file_name in the result format current_format (100-106) into curves 1 onwards.
void lecture_rietveld_file();

// The reflections of a time-of-flight CIF set aside while x is the time.
inline int cif_hidden_reflections = 0;

// X and Y (with the sigma and work arrays) grown to n points, H_ref to n records, keeping
// what they hold. allocation_ok says whether it went through; after a failure the
// capacities still describe the arrays held and the box says so.
void verif_allocate_xy(int n);
void verif_allocate_reflexions(int n, std::string_view failure = " ! Error allocating arrays !");
// "! Erroneous format!" for data_file_name, success_flag 0.
void info_erroneous_format();
// The working folder's file names for previous/next browsing.
void dir_prf_files();
// The result-format dialog: current_format 100-106 and its filter; dialog_ok.
void select_rietveld_format(curvista_seam::File_Filter &filter);

namespace detail {
// Tests: the next growth fails as an exhausted memory would.
inline bool fail_next_growth = false;
// Shared by the readers of this folder.
void message(std::string_view text, std::string_view title);
void log_line(std::string_view text);
// A record of unit 1; false (with the handler's message) when it does not come.
bool read_line(std::string &line, std::string_view message);
} // namespace detail

} // namespace curvista_result_files
