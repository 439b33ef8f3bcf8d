// The model of the embedded single-peak fit: background points and picked peaks chosen with
// the mouse or the automatic search, the fit range, the peak table, the profile parameters
// with their refinement flags and the run's state flags. One instance for the whole run; the
// plotter core resets it, the mouse modes and the searches fill it, the fitting runs read it.
#pragma once

#include <array>
#include <string>

namespace lkrn_plotter {

inline constexpr int Max_Fit_Points = 300;

struct Fit_Point {
    float x = 0;
    float y = 0;
};

struct Picked_Peak {
    float position = 0;
    float intensity = 0;
    float background = 0;
};

struct Fit_Peak {
    float pos = 0;
    float intensity = 0;
    bool marked = false;
    float shift_alpha = 0;
    float shift_beta = 0;
    float shift_width = 0;
    float shift_eta = 0;
    bool fwhm_estimated = false;
    // A new record is in the fit with its position, intensity and shifts refined, as a reset
    // leaves every record: a peak clicked on the plot is fitted unless the user unticks it.
    int in_fit = 1;
    std::array<int, 6> codes{1, 1, 1, 1, 0, 0};
    std::string label; // 10
};

struct Fit_Model_Type {
    int n_bg_points = 0;
    std::array<Fit_Point, Max_Fit_Points> bg_points{};
    int n_picked = 0;
    std::array<Picked_Peak, Max_Fit_Points> picked{};
    float x_ini = 0, y_ini = 0;
    bool ini_set = false;
    float x_fin = 0, y_fin = 0;
    bool fin_set = false;
    int n_peaks = 0;
    std::array<Fit_Peak, Max_Fit_Points> peaks{};
    std::array<float, 2> lambda{};
    float lambda_ratio = 0;
    int job = 0;
    float ka2_ratio = 0;
    int ka2_ratio_code = 0;
    std::array<float, 2> asym{};
    std::array<int, 2> asym_code{};
    std::array<float, 6> global_par{};
    std::array<int, 6> global_code{};
    float d_to_tof = 0;
    int n_bac = 0;
    std::array<int, Max_Fit_Points> bg_code{};
    std::string title; // 150
    int n_cycles = 0;
    int inst = 0, cont = 0;
    bool pik_loaded = false;
    bool final_shown = false;
    bool new_peaks = false;
    bool fit_done = false;
    bool write_irf = false, write_ipc = false;
    bool plot_peaks = false, save_calc = false;
    bool use_asym = false, asym_single = false;
};
inline Fit_Model_Type Fit_Model;

// Back to the empty model of a new fit: 30 cycles, no range, no peaks, the profile
// parameters and their codes 0; the selections are kept. Clears fit_done too, and the
// handler's fit-range-searched flag.
void Reset_Fit_Model();

} // namespace lkrn_plotter
