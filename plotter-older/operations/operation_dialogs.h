// The questions the pattern operations put: the wavelength and the TOF/energy coefficient of
// a pattern, and the reading of a typed number (operation_dialogs.cpp). Every dialog goes
// through the core's seam.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace curvista_operations {

// The wavelength of slot k; on a readable value above 0.1 it is stored and wavelength_ok and
// dialog_ok are set, otherwise both are cleared and the wavelength stays.
void select_longueurdonde(int k);
// p1 of slot k (TOF = p1 d, or E = p1 / d); p1_ok set when the value reads and exceeds 1e-6.
void coefficient_passage(int k);

// The plotter's own wavelength, p1 and linear-fit point dialogs, installed at start-up in
// place of the plain questions here.
struct Dialog_Hooks {
    std::function<void(int k)> select_longueurdonde, coefficient_passage;
    std::function<bool()> fit_all_points;
    std::function<void(int n)> fit_points;
};
inline Dialog_Hooks dialog_hooks;

// The file name of slot k without its folder, as the dialogs and titles show it.
std::string pattern_file_name(int k);

// A dialog field read as one real in free format; a blank field reads as blank_value. Empty
// when it does not read.
std::optional<float> read_field(std::string_view field, float blank_value);

// The sigY column that holds the sigmas of pattern k, 0 when it has none there: its own
// column with sigma arrays, else the single column, which the readers fill for the last
// pattern read.
int own_sigma_column(int k);

// The extrema of the patterns on screen, recomputed by the plot; until the plot installs its
// own, the data extrema are taken here.
inline std::function<void()> calcul_extrema;
void recompute_extrema();

} // namespace curvista_operations
