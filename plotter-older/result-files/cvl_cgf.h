// The plot graphics file (.cgf) and its template (.TPL): the whole plot saved as text
// (cvl_cgf.cpp) and read back (cvl_cgf_reader.h), and the plot-layout file (cvl_layout.h).
// The engine writes a reduced form that the reader takes as well.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "plotter-older/result-files/cvl_cgf_reader.h"
#include "plotter-older/result-files/cvl_layout.h"

namespace curvista_result_files {

// The template file name that "PRF_template" stores and the "TPL" reading opens.
inline std::string tpl_file_name;

// What the plot files need of the drawing folder, which links this one: its graduations as
// drawn and typed, the extra minor ticks, and the reflection labels it draws. Start-up points
// these at the drawing folder's values; until then they point at values of their own.
struct Cgf_Links {
    float *x_grad_start, *x_grad_end, *y_grad_start, *y_grad_end;
    float *x_min_plot, *x_max_plot, *y_min_plot, *y_max_plot;
    float *x_grad_min_user, *x_grad_max_user, *y_grad_min_user, *y_grad_max_user;
    bool *x_extra_minor, *y_extra_minor;
    bool *write_positions;
    bool *cgf_reflections;
    int *cgf_reflection_curve;
    bool *plot_f2calc_f2obs, *plot_flipping_ratio, *single_crystal_data;
    // A plot-file line of a pattern before any PATTERN line: 0 refuses it with a message and
    // clears success_flag.
    std::function<void(int n)> check_pat_number;
    // The store grown to hold n points per pattern (success_flag 0 when it cannot).
    std::function<void(int n)> increase_maxpoints;
};
Cgf_Links &cgf_links();

// The limits, shifts, factors and offsets of the plot and layout files, each after `gap` in
// the layout's F15.5 while those decimals give the value back, else with the fewest more
// that do: the plot they set again is the one saved (a normalising factor of 6.4E-5 was
// written 0.00006 and the layout opened its pattern 6 % off, one of 4E-6 as zero).
std::string kept_numbers(std::initializer_list<float> values, std::string_view gap);

// mode "last" (the plotter folder's last.cgf, no dialog, no message), "save" or
// "PRF_template" (a save dialog, then the plot file or the template).
void save_as_cgf(std::string_view mode);

} // namespace curvista_result_files
