// The plot graphics file (.cgf) that the older pattern plotter opens as a
// ready-made plot, and the measured anomalous difference of a resonant and a
// reference pattern on a common reciprocal scale.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace lkrn_anomalous_plots {

// Writes <code>_<p><q>.cgf for pattern p (Anm 1) against the reference q
// (Anm -1): observed and calculated differences and their difference, after
// the Lorentz-polarisation correction and normalisation of p to q. A pattern
// without calculated intensity, a grid of one point or patterns without a
// common range give no file and one listing line naming it.
void Write_Anomalous_Difference_Patterns(int p, int q, int n_p, int n_q);

// Replaces y by its linear interpolation on x0 + (j - 1) dx, j = 1..m; y holds
// at least max(n, m) values, all set to 0 before y(1..m) receive the values.
// A target beyond the input takes the value of the nearer end.
void Resample_On_Grid(int n, std::span<const float> x, std::span<float> y, float x0, float dx,
                      int m);

namespace detail {

// The run's code, "_" and the two pattern numbers: one digit each while both
// are below 10 (an_21), separated by "_" otherwise (an_12_1).
std::string anomalous_file(int p, int q, const char *extension);

// The Lorentz-polarisation factor at Bragg angle theta (degrees) for the
// pattern's polarisation K.
float lorentz_polarisation(float theta, float K);

// One curve block of a .cgf file.
struct Cgf_Curve {
    std::string file_text, title, size_line, colour_line;
    int style = 0;
    std::span<const float> x, y;
};
struct Cgf_Header {
    std::string main_legend, x_legend, y_legend;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
// Writes the whole file on an open unit.
void write_cgf(int unit, const Cgf_Header &h, std::span<const Cgf_Curve> curves);

// A file that is not written because its values are undefined: one message
// and one listing line.
void not_written(const std::string &file, const std::string &why);

// Opens a file for writing with status replace on a free unit; an open
// failure ends the run. Returns the unit.
int open_replace(const std::string &file);

// Closes the unit; a write that failed on the way is reported, naming the file.
void close_checked(int unit, const std::string &file);

} // namespace detail

} // namespace lkrn_anomalous_plots
