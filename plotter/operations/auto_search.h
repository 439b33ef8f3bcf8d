// The automatic search of the first profile between two x limits: a cubic-spline resampling
// at half the mean step, its smoothed derivatives, background points on flat stretches, and
// in the peak modes the peaks and shoulders with their background, written to
// "background.xy" or "peak.aps" in the folder given (the pattern's: the current one when
// blank). No window is touched, so the dialogs that call it and the tests share one road.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

struct Search_Settings_Type {
    float peak_threshold = 0.02f;
    float shoulder_threshold = 2.0f;
    float bkg_threshold = 0.05f;
    int Iterations = 3;
    int peak_type = 1; // 1 single peaks, 2 Cu, 3 Mo, 4 Co K-alpha doublets
};
inline Search_Settings_Type Search_Settings;

struct Search_Result {
    int count = 0;
    std::vector<float> position;
    std::vector<float> intensity;
    std::vector<float> background; // peak modes only
};

inline bool search_failed = false;
inline std::string search_message; // 120

inline constexpr const char *Too_Few_Background_Points =
    " The number of determined background points is too low, peak search impossible!";

// The resampling of the window's n points: 2n - 1 points at half the mean step, the last
// one the last measured point.
void Resample_Window(std::span<const float> xw, std::span<const float> yw, int n,
                     std::vector<float> &xs, std::vector<float> &ys);
// The first derivative of the resampling (2n - 2 points) smoothed with `iterations` passes,
// and the second derivatives of the resampling's spline (2n - 1 values, unsmoothed).
void Search_Derivatives(std::span<const float> xs, std::span<const float> ys, int iterations,
                        std::vector<float> &dy, std::vector<float> &d2);
// Background points: at most one in each of int(sqrt(n)) intervals, the lowest measured
// point 2..n-1 of the interval where the derivative is flat, its value the mean of three.
void Select_Background_Points(std::span<const float> xw, std::span<const float> yw, int n,
                              std::span<const float> dy, int m, std::vector<float> &bx,
                              std::vector<float> &by, int &nbg);

// mode "background", "satellites" (on y - calculated + background, negatives 0) or any
// other text for peaks. On failure search_failed and search_message, count 0. A file that
// cannot be written leaves the points in the result and its message in search_message with
// search_failed false.
void Auto_Search_Profile(const Diffraction_Pattern &pattern, float xmin, float xmax,
                         std::string_view mode, Search_Result &result,
                         const std::string &folder = {});

} // namespace lkrn_plotter
