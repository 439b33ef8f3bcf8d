// The automatic searches of the older plotter: background points (background_search.cpp),
// peaks from the smoothed derivatives and their filters (peak_detection.cpp), and the driver
// that builds the half-step grid, writes peak.aps and background.xy, adds the result pattern
// and prepares a fit job for the peaks found (automatic_search.cpp). The peak and background
// lists are the store's position_pic, intensite_pic, background_pic, background_X and
// background_Y; arrays are 1-based spans of at least the counts given.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace curvista_operations {

// Which search is on screen: set by the command, cleared when the search fails (peaks: also
// when it finds nothing).
inline bool peaks_search_mode = false;
inline bool background_search_mode = false;

// Kalpha1, Kalpha2 of the Cu, Mo, Co and Fe anodes of the doublet searches.
inline constexpr float anode_wavelengths[8] = {1.540598f, 1.54439f, 0.70926f, 0.71354f,
                                               1.78892f,  1.79285f, 1.93608f, 1.94002f};

// The single-peak fit job the peak search prepares, in the fit's parameter order: parameters
// 1 to 9, one height per background point, then position, height, FWHM shift and mixing shift
// per peak (codes beside the values).
struct Search_Fit_Job {
    float ain = 0, afin = 0;
    std::vector<float> bac_pos;
    std::vector<float> values;
    std::vector<int> codes;
    int nbac = 0, npeak = 0;
    int jobt = 2;
    float lambda1 = 0, lambda2 = 0, ratio_lambda = 1;
};
inline Search_Fit_Job search_fit_job;

// What the searches need of the program around them, installed at start-up; without
// plot_x_limits the plotted window is the user's x range, without threshold_dialog the
// thresholds stand as they are.
struct Search_Link {
    std::function<void(float &x_min, float &x_max)> plot_x_limits;
    // The threshold dialog of the mode: true when validated.
    std::function<bool(bool peak_mode)> threshold_dialog;
    // The job handed to the single-peak fit.
    std::function<void(const Search_Fit_Job &)> set_fit_job;
    // "&Profile fitting" and its tool-bar button greyed (more than 100 peaks).
    std::function<void()> disable_profile_fitting;
    // The plot's lists of the peaks and of the background points (the latter idle while a
    // peak search runs), and the handle of its peaks window, which the intensity check
    // appends to; without the last a window of this file is used.
    std::function<void(int n)> write_peaks_window, write_background_window;
    std::function<int &()> peaks_window;
};
Search_Link &search_link();
// The handle of the "Automatic peaks search results:" window.
int &peaks_window();

// Background points of the domain (n_dom points ascending in x) from the smoothed derivative
// d1 of its half-step grid (m points); nb segments in, points found out.
void recherche_du_bruit_de_fond(std::span<const float> xdom, std::span<const float> ydom, int n_dom,
                                std::span<const float> d1, int m, int &nb);

// Peaks at the zero crossings of d1 and shoulders from its shape, sorted by position.
void new_recherche_de_pics(std::span<const float> x, std::span<const float> y,
                           std::span<const float> d1, std::span<const float> d2, int m, int &n,
                           int nb);
// The background under each peak, the spline of the nb background points (-1 at or left of
// the first).
void bruit_de_fond_pic(int n, int nb);
// The peaks whose five profile points around them stand above (1 + peak_threshold) times
// their background.
void verif_intensite(std::span<const float> x, std::span<const float> y, int npts, int &n);
// The Kalpha2 companions of the anode of searched_peak_kind dropped.
void search_doublets(int &n);

// The grid of the searches: 2 n_dom - 1 points at half the mean step (left in the store's
// x_step), on the domain's spline, the last one the last domain point.
void half_step_grid(std::span<const float> xdom, std::span<const float> ydom, int n_dom,
                    std::vector<float> &x_inter, std::vector<float> &y_inter);

// The fit job of n peaks on nb background points (groups of five beyond ten), handed to the
// fit; heights less the lift of a refinement plot.
void fill_search_fit_job(int n, int nb, float x_first, float x_last, float lift);

// The search of the mode flag set, on the plotted part of the current pattern (the
// difference curve of a refinement plot).
void automatic_search();
// The menu command: the previous search result removed, the mode set, the threshold dialog,
// then the search; peak_mode false searches the background.
void search_command(bool peak_mode);

} // namespace curvista_operations
