// The live plot: the pattern to plot of the running refinement, redrawn into the plot pane
// after every cycle: observed points, calculated and difference curves, the reflections'
// ticks per phase, the excluded regions blanked, axes, captions and a title with the cycle
// and Chi2 (live_plot.cpp). Everything is drawn into an off-screen bitmap first and copied
// to the pane in one step.
#pragma once

#include <optional>
#include <string>

namespace lkrn_live_plot {

// The plotted ranges (plot units) and the margin m = 0.08 (ymax - ymin); the two flags and
// the bitmap of the last drawing (0 before the first).
struct Plot_State_Type {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, m = 0;
    bool set_up = false;
    bool rescale = false;
    int bitmap = 0;
};
inline Plot_State_Type Plot_State;

// The engine's per-cycle plot hook: the ranges at the first call of the program and after
// each run (the rescale flag), then a drawing when cycle >= 1.
void Plot_Cycle(int cycle);
// A run of several patterns plots each of them, in a band of the pane of its own, top to
// bottom in the order of the patterns; a run of one fills the pane. Plot_State holds the
// ranges of one of them, the selected pattern (the pattern to plot at first).

// The ranges of every plotted pattern: its whole points for integrated intensities,
// otherwise its plot window less the excluded regions.
void Scale_Plot_Data();
// The plot pane as graphics area (units 0 to 1); the selected pattern's plot from 0.15 to
// 0.85 of its band, in plot units xmin..xmax and ymin - 3m..ymax + m; clears the pane.
void Set_Plot_Area();
// Selects the pattern whose band holds the height gy of the pane (graphics units), for the
// window's zoom: its ranges become Plot_State's, its plot area and units the current ones.
// Returns its number.
int Select_Band(float gy);
// The drawing of every plotted pattern; the redraw mark (the main window's handlers) draws
// the calculated curve without the background that the drawings of a run add to it. The
// selected pattern's plot area and units are the current ones after it.
void Draw_Pattern_Plot(std::optional<int> mark = std::nullopt);

namespace detail {
// The ranges of one pattern into s (its ranges only).
void scale_pattern(int pattern, Plot_State_Type &s);
// The title line: "Function evaluations: " for Cry 3, else the temperature (when above
// 1e-6), the cycle and Chi2 in general editing (G10.3), then the data file's name.
std::string plot_title(int cry, float temperature, int cycle, float chi2, const std::string &name);
// The title of the last drawing (of its last pattern).
const std::string &last_title();
// Where the tick of a reflection at x stands, for the pattern's units and shift terms.
struct Tick_Terms {
    int uni = 0;
    bool cos_two_theta = false;
    float zero = 0, sycos = 0, sysin = 0;
    float phase_zero = 0, phase_cos = 0, phase_sin = 0;
    float further = 0;       // the time-of-flight and energy coefficient
    bool zero_shift = false; // a time-of-flight phase of profile code 10
};
float tick_position(const Tick_Terms &t, float x, float q);
} // namespace detail

} // namespace lkrn_live_plot
