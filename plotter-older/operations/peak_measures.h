// The measures of a peak on the current pattern: the centroid of the zoomed region
// (centroid.cpp), the integrated intensity between two clicked limits (integration.cpp), the
// crystallinity rate of a polymer over picked background points (crystallinity.cpp) and the
// straight-line fit of a microstructure plot (linear_fit.cpp). Each computes its numbers,
// writes its window and log lines through the seam and returns the lines the plot draws over
// itself (data coordinates).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace curvista_operations {

inline constexpr int Red = 255, Green = 65280, Black = 0, Kit_Default = -1;

struct Plot_Line {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int colour = Black;
};
// A result-window line and its colour (Kit_Default, Red, Green or Black).
struct Window_Line {
    std::string text;
    int colour = Black;
};

// The text followed by the value in the edit descriptor fmt ("(F10.4)").
std::string value_line(std::string_view text, const char *fmt, float v);
// A measure's window replaced by a new one holding the lines, each also logged.
void write_result_window(const std::vector<Window_Line> &lines, int &window,
                         const std::string &title, float x, float y, float width, float height);

// ---- Centroid ------------------------------------------------------------------------------
// Kept from run to run: a value a run does not reach shows the previous run's.
struct Centroid_Values {
    float maximum = 0, max_position = 0, max_background = 0;
    float position = 0, intensity = 0, integrated = 0, fwhm = 0;
};
inline Centroid_Values centroid;
inline int centroid_window = 0;
inline std::vector<Window_Line> centroid_lines;

// The peak of the current pattern between x_min and x_max (the plotted x range): the
// construction lines into lines (cleared first). False, with a box and no line, when the
// region cannot give a centroid.
bool calcul_centroide(float x_min, float x_max, std::vector<Plot_Line> &lines);

// ---- Integration ---------------------------------------------------------------------------
inline constexpr int Integration_Unit = 33;
struct Integration_Values {
    float intensity = 0, esd = 0, positive = 0, negative = 0, centroid = 0, maximum = 0,
          breadth = 0;
    int n = 0;
};
inline Integration_Values integration;
inline int integration_window = 0;
inline std::vector<Window_Line> integration_lines;
// The plot's shading of the integrated area (pattern, n, i1, i2), installed by the program.
inline std::function<void(int k, int n, int i1, int i2)> shade_integration;

// The results file of the data file on screen: its name up to its first "." and "_INT", next
// to the data file.
std::string integration_file_name();
// The command's opening of the results file on unit 33 (append), the header written; the
// status goes to ios.
void open_integration_file();
// The mode's end: unit 33 and the result window closed.
void close_integration();
// Integrates between the point indices i1 and i2 (put in order in place) above the line
// through the clicked levels of the limits pattern NPAT + 1.
void calcul_integration(int &i1, int &i2);

// ---- Crystallinity -------------------------------------------------------------------------
// The rate from pattern 1 and the sorted background points; the line is added to the picked
// points' window when it is open.
void crystallinity_rate(int background_window);

// ---- Linear fit ----------------------------------------------------------------------------
inline int linear_fit_window = 0;
struct Line_Fit {
    float intercept = 0, slope = 0, chi2 = 0;
    bool ok = false; // two distinct abscissae among the selected points
};
// The unweighted straight line through the points whose fit_point is set.
Line_Fit line_fit(const std::vector<float> &x, const std::vector<float> &y, int n);
void affichage_info_linear_fit(const Line_Fit &fit);
// The selection, the fit, its window block and the fitted curve in slot NPAT + 1.
void linear_fit();

} // namespace curvista_operations
