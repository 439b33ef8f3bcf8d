/*
 * Turns mouse messages over the 2D plot into edits of the fit model and of the loaded profiles.
 * The handlers read the current message, convert the cursor to plot units through the last drawn
 * window and keep the gesture in shared state between messages: the press records the start, moves
 * redraw an XOR figure, and the release computes the result. The click functions take plot
 * coordinates instead and edit the fit range, peaks and background points directly. Button-up
 * messages are switched on by a press and off again when the gesture ends, and MoveMode = 0 leaves
 * the mode.
 */
#include "plotter/window/mouse_edit.h"

#include <algorithm>
#include <cmath>

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/profiles/profile_regions.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
using lkrn_gui_messages::Error_Message;
using lkrn_gui_messages::Info_Message;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Red 255 in the low byte and green 255 in the next one, 65535 in all.
constexpr int Yellow = 255 + 256 * 255;
// Lower and upper ends of the vertical guides and of the band, in graphics units, whatever the y
// window is.
constexpr float Guide_Low = 120, Guide_High = 680;

// Trimmed first, so blanks around the stored mode do not spoil the comparison.
bool mode_is(const char *m) {
    return trim(Plot_State.PlotMode) == m;
}

void status(int part, const std::string &text) {
    w::WindowOutStatusBar(part, text);
}

// The plot area's left and right edges in graphics units.
float area_left() {
    // The area limits are fractions of the page width: a page from 0 to 1200 with a low limit of
    // 0.1 has its left edge at 120.
    const auto &s = Plot_State;
    return s.PageXmin + s.AreaXlow * (s.PageXmax - s.PageXmin);
}
float area_right() {
    const auto &s = Plot_State;
    return s.PageXmin + s.AreaXhigh * (s.PageXmax - s.PageXmin);
}

// Points on the limits count as inside. The test is negated, so a NaN coordinate, which fails each
// comparison, counts as inside too.
bool inside_drawn(float x, float y) {
    const auto &s = Plot_State;
    return !(x < s.DrawnXmin || x > s.DrawnXmax || y < s.DrawnYmin || y > s.DrawnYmax);
}

// Only x and y are shown, in parts 3 and 4 of the status bar; part 1 is left for the prompts.
void readout(float x, float y) {
    const Readout r = Cursor_Readout(x, y);
    status(3, r.x);
    status(4, r.y);
}

// Colour, fill and plot mode are the caller's. In XOR mode a second call with the same edges takes
// the band off again.
void band(float gx1, float gx2) {
    w::IGrRectangle(gx1, Guide_Low, gx2, Guide_High);
}

// A shaft with two head strokes, each going 12 units back and 6 to the side: from (0, 0) to (100,
// 0) they end at (88, 6) and (88, -6). The strokes depend on the end points alone, so repeating a
// call in XOR mode erases exactly what the first one drew.
void arrow(float x1, float y1, float x2, float y2) {
    w::IGrJoin(x1, y1, x2, y2);
    const float dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    // An arrow of no length has no direction, and the division below would be by 0. Each drag
    // starts with such an arrow.
    if (len <= 0)
        return;
    const float ux = dx / len * 12, uy = dy / len * 12;
    w::IGrJoin(x2, y2, x2 - ux - 0.5f * uy, y2 - uy + 0.5f * ux);
    w::IGrJoin(x2, y2, x2 - ux + 0.5f * uy, y2 - uy - 0.5f * ux);
}

// k counts profiles from 1. A selection shorter than the profile list leaves the remaining
// profiles unchosen.
bool chosen(const std::vector<int> &selection, int k) {
    return k >= 1 && k <= static_cast<int>(selection.size()) &&
           selection[static_cast<std::size_t>(k - 1)] == 1;
}

// Asks with OK and Cancel and waits for the answer; anything but exit code 1 counts as a refusal.
bool confirmed(const std::string &text) {
    w::WMessageBox(w::OKCancel, w::QuestionIcon, 1, text.substr(0, 500), "Confirmation");
    return w::WInfoDialog(w::ExitButtonCommon) == 1;
}

// Called at the end of a scaling or offset drag whether or not the change was confirmed.
void redraw_2d() {
    if (!mode_is("single") && !mode_is("multi"))
        Plot_Fault("Fault /vuviz_win_root/MouseMovement_OffsetAlign/029 mode invalid for this "
                   "subroutine");
    Plot_Draw();
}

// Moves the leading blanks to the end, so the text keeps its 12 characters: "      1.5000" becomes
// "1.5000      ".
std::string left_adjusted(float v) {
    std::string t = rt::write_fmt("(f12.4)", {v});
    const std::size_t lead = t.find_first_not_of(' ');
    if (lead != std::string::npos)
        t = t.substr(lead) + std::string(lead, ' ');
    return t;
}

// One handler for both axes, working in two gestures. The first press and release fixes the
// reference and sets st.reference; the second drags from a start value to an end value, and end /
// start is the factor. st must outlive the call, since each message is a separate call.
void scaling(char axis, Scaling_State &st) {
    auto &s = Plot_State;
    const bool on_x = axis == 'X';
    const std::string a(1, axis);
    const int kind = Kit_Message.kind;
    const int button = Kit_Message.message.value1;
    float gx = 0, gy = 0, x = 0, y = 0;
    Cursor_Graphics(gx, gy);
    const Plot_Window d = Drawn_Window();
    Graphics_To_Plot(d, gx, gy, x, y);
    // A line across the plot at one value of the scaled axis, given in graphics units: vertical
    // for X, horizontal for Y.
    const auto guide = [&](float at) {
        if (on_x)
            w::IGrJoin(at, Guide_Low, at, Guide_High);
        else
            w::IGrJoin(area_left(), at, area_right(), at);
    };
    // Converts one coordinate of the scaled axis; the other is a filler whose result is dropped.
    const auto plot_of = [&](float g) {
        float px = 0, py = 0;
        Graphics_To_Plot(d, on_x ? g : 0, on_x ? 0 : g, px, py);
        return on_x ? px : py;
    };
    const auto graphics_of = [&](float v) {
        float qx = 0, qy = 0;
        Plot_To_Graphics(d, on_x ? v : d.xmin, on_x ? d.ymin : v, qx, qy);
        return on_x ? qx : qy;
    };
    if (kind == w::MouseMove) {
        if (!inside_drawn(x, y)) {
            st.cursor_in_plot = false;
            status(1, "Warning, out of plotting zone.");
            status(3, " ");
            status(4, " ");
        } else {
            // Presses and releases test this flag rather than their own position, so they rely on
            // the last move.
            st.cursor_in_plot = true;
            status(1, st.reference ? "Select multiply factor to scaling " + a + "."
                                   : "Select pivot reference point to scaling " + a + ".");
            readout(x, y);
        }
        // XOR drawing: the old arrow and guide are drawn once more to erase them, before any of
        // the stored positions changes. Changing a position first would leave the old figure on
        // the plot.
        if (st.drag_state == 1 && st.reference) {
            arrow(st.start_x, st.start_y, st.current_x, st.current_y);
            guide(st.previous_end);
            float end = on_x ? x : y;
            if (!inside_drawn(x, y))
                end = on_x ? std::clamp(x, s.Xmin, s.Xmax) : std::clamp(y, s.Ymin, s.Ymax);
            // The end may reach 0 but not cross it, so the factor is never negative. With a start
            // at 20, a cursor at -5 is held at 0 and the factor becomes 0.
            if (st.start_positive && end <= 0) {
                end = 0;
                status(1, "Warning, " + a + " final value can't be lower that " + a +
                              " ref selected.");
            } else if (!st.start_positive && end >= 0) {
                end = 0;
                status(1, "Warning, " + a + " final value can't be upper that " + a +
                              " ref selected.");
            }
            // Taken from the limited value, not from the cursor, so the guide stops where the
            // value stops.
            const float g = graphics_of(end);
            // The other coordinate stays at the start, which keeps the arrow parallel to the
            // scaled axis.
            if (on_x) {
                st.current_x = g;
                st.current_y = st.start_y;
            } else {
                st.current_y = g;
                st.current_x = st.start_x;
            }
            st.previous_end = g;
            arrow(st.start_x, st.start_y, st.current_x, st.current_y);
            guide(g);
        }
        return;
    }
    // The right button gives up at either stage: the reference is dropped and no profile is
    // changed.
    if (kind == w::MouseButDown && button == 3) {
        st.drag_state = 0;
        s.MoveMode = 0;
        st.reference = false;
        status(1, " ");
        w::WMessageEnable(w::MouseButUp, 0);
        w::IGrPlotMode(w::PlotNormal);
        return;
    }
    if (kind == w::MouseButDown && button == 1) {
        if (!st.cursor_in_plot)
            return;
        // The reference press only notes the place; the release decides whether it is accepted.
        if (!st.reference) {
            w::WMessageEnable(w::MouseButUp, 1);
            st.drag_state = 1;
            st.start_x = st.current_x = gx;
            st.start_y = st.current_y = gy;
            status(1, "Select multiply factor to scaling " + a + ".");
            return;
        }
        // The factor is end / start about 0: a start at 0 has none.
        if ((on_x ? x : y) == 0) {
            Error_Message("Error selecting " + a + " ref. Try again!");
            return;
        }
        st.start_x = st.current_x = gx;
        st.start_y = st.current_y = gy;
        st.previous_end = on_x ? gx : gy;
        st.start_positive = (on_x ? x : y) > 0;
        w::WMessageEnable(w::MouseButUp, 1);
        st.drag_state = 1;
        // The guide is first drawn in normal mode and then covered in XOR mode. When the first
        // move takes the XOR line off, the plain one is still there and marks the start.
        w::IGrPlotMode(w::PlotNormal);
        w::IGrColourN(0);
        guide(st.previous_end);
        w::IGrColourN(Yellow);
        w::IGrPlotMode(w::PlotXOR);
        arrow(st.start_x, st.start_y, st.current_x, st.current_y);
        guide(st.previous_end);
        return;
    }
    // After the cursor has left the plot a release is passed over with drag_state still 1: the
    // drag goes on until a release inside or the right button.
    if (kind != w::MouseButUp || button != 1 || !st.cursor_in_plot)
        return;
    st.drag_state = 0;
    if (!st.reference) {
        w::WMessageEnable(w::MouseButUp, 0);
        float px = 0, py = 0;
        Graphics_To_Plot(d, st.start_x, st.start_y, px, py);
        const float moved = on_x ? std::fabs(py - y) : std::fabs(px - x);
        if (moved <= 0.02f) {
            // Normal mode, so this line is not erased by the XOR drawing of the second gesture.
            w::IGrPlotMode(w::PlotNormal);
            w::IGrColourN(0);
            guide(on_x ? gx : gy);
            st.reference = true;
        } else {
            Error_Message("Error selecting " + a + " ref. Try again!");
        }
        return;
    }
    // The gesture is closed before the question is asked, so the mode is left whatever the answer
    // is.
    s.MoveMode = 0;
    st.reference = false;
    status(1, " ");
    w::WMessageEnable(w::MouseButUp, 0);
    w::IGrPlotMode(w::PlotNormal);
    const float start = plot_of(on_x ? st.start_x : st.start_y);
    float end = plot_of(on_x ? st.current_x : st.current_y);
    // An end held at 0 stays 0, whatever the way back from graphics units rounds it to.
    if (st.start_positive ? end <= 0 : end >= 0)
        end = 0;
    // A start at 20 and an end at 30 give 1.5. The start cannot be 0 here, because the press
    // refuses it.
    const float factor = end / start;
    const std::string head = "The following profiles will be scaling at " + a + " according\r" +
                             "to following equation: " + Scaling_Equation(axis, factor);
    if (confirmed(Chosen_Profiles_Text(head, s.SelectedProfiles)))
        Scale_Profiles(axis, factor, s.SelectedProfiles);
    redraw_2d();
}

} // namespace

// ---- Mouse-edit modes ----------------------------------------------------------------------

void Select_Fit_Range_And_Peaks(float x, float y, bool with_width) {
    // Each click is one step, chosen by the two flags: the first sets the lower limit, the second
    // the upper one, and later clicks add a peak or delete the one they hit.
    auto &f = Fit_Model;
    if (!f.ini_set) {
        f.x_ini = x;
        f.y_ini = y;
        f.ini_set = true;
        status(1, "Select now the upper limit on background points");
        return;
    }
    if (!f.fin_set) {
        f.x_fin = x;
        f.y_fin = y;
        f.fin_set = true;
        if (x <= f.x_ini) {
            Error_Message("ERROR: The maximal X-value CANNOT\r       be lower than the minimal "
                          "X-value");
            // Taken back so that a finished range has x_fin > x_ini; the background line below
            // divides by their difference.
            f.fin_set = false;
            // The next click picks the end again: the line asks for it.
            status(1, "Select now the upper limit on background points");
            return;
        }
        status(1, "From now, you only need add/delete peaks into the range defined previously");
        return;
    }
    if (f.n_peaks >= Max_Fit_Points) {
        Info_Message("The maximum number of peaks to fit was reached!");
        return;
    }
    // Clicks outside the range are ignored without a message.
    if (x < f.x_ini || x > f.x_fin)
        return;
    // Background at x on the straight line between the two limits: from (10, 100) to (20, 200), x
    // = 15 gives 150.
    const float b = f.y_ini + (x - f.x_ini) / (f.x_fin - f.x_ini) * (f.y_fin - f.y_ini);
    float width = 0;
    if (with_width) {
        // Measured on the first profile. A negative width drops the click before the delete
        // search, so nothing is added or removed.
        width = lkrn_patterns::Peak_Width_At_Half_Height(Profile_List.Profiles[0], x, y, b);
        if (width < 0)
            return;
    }
    // A thousandth of the range counts as the same peak: 0.01 for a range from 10 to 20.
    const float t = 0.001f * (f.x_fin - f.x_ini);
    for (int i = 0; i < f.n_peaks; ++i) {
        if (std::fabs(f.peaks[static_cast<std::size_t>(i)].pos - x) <= t) {
            // Closes the gap and resets the freed last slot, so the entries up to n_peaks stay
            // contiguous.
            std::move(f.peaks.begin() + i + 1, f.peaks.begin() + f.n_peaks, f.peaks.begin() + i);
            f.peaks[static_cast<std::size_t>(--f.n_peaks)] = {};
            status(1, "A peak was deleted");
            return;
        }
    }
    Fit_Peak &p = f.peaks[static_cast<std::size_t>(f.n_peaks)];
    p = {};
    p.pos = x;
    p.intensity = y;
    p.marked = true;
    if (with_width) {
        // The width, the point half a width left of the peak, and the half-height level: x = 15, y
        // = 250, background 150 and width 2 give 2, 14 and 200.
        p.shift_width = width;
        p.shift_alpha = x - 0.5f * width;
        p.shift_beta = b + 0.5f * (y - b);
        p.fwhm_estimated = true;
    }
    ++f.n_peaks;
    f.new_peaks = true; // the TOF start re-estimates its widths from these
    status(1, "A peak was added");
}

void Edit_Peak_List(float x, float y) {
    auto &f = Fit_Model;
    const auto &s = Plot_State;
    // Works only when exactly one of the two switches is on; with both or neither the click does
    // nothing.
    if (s.InsertPeak == s.DeletePeak)
        return;
    const int n = f.n_picked;
    if (s.InsertPeak) {
        if (n >= Max_Fit_Points) {
            Error_Message("The limit number of peaks has been attained!");
            return;
        }
        // An empty list has no neighbour to take the background from.
        float background = 0;
        if (n > 0) {
            std::vector<float> positions(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                positions[static_cast<std::size_t>(i)] =
                    f.picked[static_cast<std::size_t>(i)].position;
            // j counts from 1, so the new background is the mean of entries j and j + 1, or that
            // of the last entry once j reaches n. With backgrounds 4, 6 and 8, j = 2 gives 7.
            const int j = mg::locate_r(positions, n, x);
            background = j < n ? 0.5f * (f.picked[static_cast<std::size_t>(j - 1)].background +
                                         f.picked[static_cast<std::size_t>(j)].background)
                               : f.picked[static_cast<std::size_t>(n - 1)].background;
        }
        f.picked[static_cast<std::size_t>(n)] = {x, y, background};
        f.n_picked = n + 1;
        f.pik_loaded = false; // the peaks are picked on the plot from now on
        // Keeps the list in rising position, as the neighbour search above expects. Peaks at equal
        // positions are all kept, in the order they were picked.
        std::stable_sort(
            f.picked.begin(), f.picked.begin() + f.n_picked,
            [](const Picked_Peak &a, const Picked_Peak &b) { return a.position < b.position; });
        return;
    }
    // The reach is 1 % of the view width on each side: a view from 10 to 110 gives 1. The first
    // peak within reach is removed, which need not be the nearest.
    const float t = 0.01f * (s.Xmax - s.Xmin);
    for (int i = 0; i < n; ++i) {
        const float p = f.picked[static_cast<std::size_t>(i)].position;
        if (x - t < p && p < x + t) {
            std::move(f.picked.begin() + i + 1, f.picked.begin() + n, f.picked.begin() + i);
            f.picked[static_cast<std::size_t>(n - 1)] = {};
            f.n_picked = n - 1;
            return;
        }
    }
    Error_Message("No peaks found in this position for removing");
}

// The same scheme as the peak list: one switch on, points kept sorted by x, and a fixed capacity
// checked before inserting.
void Edit_Background_Points(float x, float y) {
    auto &f = Fit_Model;
    const auto &s = Plot_State;
    if (s.InsertBackgroundPoint == s.DeleteBackgroundPoint)
        return;
    const int n = f.n_bg_points;
    if (s.InsertBackgroundPoint) {
        if (n >= Max_Fit_Points) {
            Error_Message("The limit number of background points has been attained!");
            return;
        }
        f.bg_points[static_cast<std::size_t>(n)] = {x, y};
        f.n_bg_points = n + 1;
        std::stable_sort(f.bg_points.begin(), f.bg_points.begin() + f.n_bg_points,
                         [](const Fit_Point &a, const Fit_Point &b) { return a.x < b.x; });
        return;
    }
    // A point must be near in both directions, within 1 % of the view's width and height, so
    // points with close x but different y can be told apart.
    const float tx = 0.01f * (s.Xmax - s.Xmin), ty = 0.01f * (s.Ymax - s.Ymin);
    for (int i = 0; i < n; ++i) {
        const Fit_Point &p = f.bg_points[static_cast<std::size_t>(i)];
        if (x - tx < p.x && p.x < x + tx && y - ty < p.y && p.y < y + ty) {
            std::move(f.bg_points.begin() + i + 1, f.bg_points.begin() + n,
                      f.bg_points.begin() + i);
            f.bg_points[static_cast<std::size_t>(n - 1)] = {};
            f.n_bg_points = n - 1;
            return;
        }
    }
    Error_Message("No background point found in this position for removing");
}

// ---- Excluded-region band -------------------------------------------------------------------

float Band_Edge_X(float gx) {
    // Limits a band edge in graphics units. Below x = 0 it goes to the place of 0, even if the
    // window starts lower: in a window from -5 to 50, x = -2 gives 0. Otherwise a cursor beyond a
    // side of the window goes to that edge of the plot area.
    const Plot_Window d = Drawn_Window();
    float x = 0, y = 0;
    Graphics_To_Plot(d, gx, 0, x, y);
    float edge = gx;
    if (x < 0) {
        float gy = 0;
        Plot_To_Graphics(d, 0, d.ymin, edge, gy);
    } else if (x < d.xmin) {
        edge = area_left();
    }
    if (x > d.xmax)
        edge = area_right();
    return edge;
}

void Add_Band_Region(float x1, float x2) {
    auto &l = Profile_List;
    // With a single profile the region goes straight into its list. With several,
    // Add_Excluded_Region takes over and reports through failed and message.
    if (l.nperfiles == 1) {
        Profile_Info &info = l.ProfileInfos[0];
        if (info.nexcl < Max_Excluded_Regions) {
            // Ordered here, so a band drawn from 30 back to 20 is stored as 20 to 30.
            info.excl_low[static_cast<std::size_t>(info.nexcl)] = std::min(x1, x2);
            info.excl_high[static_cast<std::size_t>(info.nexcl)] = std::max(x1, x2);
            ++info.nexcl;
        } else {
            Error_Message("Profile No " + std::string(trim_right(info.file_name)) +
                          " has too much number of Excluded Regions");
        }
        return;
    }
    bool failed = false;
    std::string message;
    Add_Excluded_Region(x1, x2, failed, message);
    // A cancelled request also comes back as failed, but it is no error to report.
    if (failed && trim_right(message) != "Cancelled")
        Error_Message(trim_right(message));
}

void MouseMovement_SelExclReg() {
    auto &m = Mouse_State;
    auto &s = Plot_State;
    const int kind = Kit_Message.kind;
    const int button = Kit_Message.message.value1;
    float gx = 0, gy = 0;
    Cursor_Graphics(gx, gy);
    if (kind == w::MouseButDown && button == 1) {
        w::WMessageEnable(w::MouseButUp, 1);
        m.band_state = 1;
        w::IGrColourN(Yellow);
        // Both edges start at the same place, and this first band is drawn so that the first move
        // has something to erase.
        m.band_start_x = m.band_prev_x = Band_Edge_X(gx);
        w::IGrPlotMode(w::PlotXOR);
        w::IGrFillPattern(w::FillSolid);
        band(m.band_start_x, m.band_prev_x);
    } else if (kind == w::MouseMove) {
        float x = 0, y = 0;
        Graphics_To_Plot(Drawn_Window(), gx, gy, x, y);
        if (!inside_drawn(x, y)) {
            status(3, " ");
            status(4, " ");
        } else {
            readout(x, y);
        }
        if (m.band_state == 1) {
            w::IGrColourN(Yellow);
            w::IGrPlotMode(w::PlotXOR);
            w::IGrFillPattern(w::FillSolid);
            // Erases the old band; it has to come before band_prev_x changes.
            band(m.band_start_x, m.band_prev_x);
            m.band_prev_x = Band_Edge_X(gx);
            band(m.band_start_x, m.band_prev_x);
        }
    } else if (kind == w::MouseButDown && button == 3) {
        // The right button drops the band without adding a region.
        m.band_state = 0;
        w::WMenuSetState(40110, w::ItemEnabled, 1);
        w::WMessageEnable(w::MouseButUp, 0);
        s.MoveMode = 0;
        w::IGrPlotMode(w::PlotNormal);
    } else if (kind == w::MouseButUp && button == 1) {
        m.band_state = 0;
        w::WMenuSetState(40110, w::ItemEnabled, 1);
        w::WMessageEnable(w::MouseButUp, 0);
        s.MoveMode = 0;
        w::IGrFillPattern(w::FillOutline);
        w::IGrPlotMode(w::PlotNormal);
        const Plot_Window d = Drawn_Window();
        float x1 = 0, x2 = 0, y = 0;
        // The region comes from the stored edges, already limited by Band_Edge_X, not from the
        // cursor of the release.
        Graphics_To_Plot(d, m.band_start_x, 0, x1, y);
        Graphics_To_Plot(d, m.band_prev_x, 0, x2, y);
        Add_Band_Region(x1, x2);
        if (!mode_is("single") && !mode_is("multi"))
            Plot_Fault("Fault /vuviz_win_root/MouseMovement_SelExclReg/028 mode invalid for this "
                       "subroutine");
        if (Plot_Preferences.ignore_excluded_sides)
            Plot_ReMake();
        else
            Plot_Draw();
    }
}

// ---- Scaling and offset ---------------------------------------------------------------------

std::string Scaling_Equation(char axis, float factor) {
    const std::string a(1, axis);
    return std::string(trim_right(a + "' = " + left_adjusted(factor) + a + left_adjusted(0)));
}

// Multiplies the data in place, so repeated scalings build up: 2 and then 3 give 6. The factor
// should not be negative, or the minima and maxima would change places; the drag yields none.
void Scale_Profiles(char axis, float factor, const std::vector<int> &selection) {
    auto &l = Profile_List;
    for (int k = 1; k <= l.nperfiles; ++k) {
        if (!chosen(selection, k))
            continue;
        auto &p = l.Profiles[static_cast<std::size_t>(k - 1)];
        auto &info = l.ProfileInfos[static_cast<std::size_t>(k - 1)];
        // A negative point count becomes 0, and the loops also stop at the vector's own size.
        const auto n = static_cast<std::size_t>(std::max(0, p.npts));
        if (axis == 'X') {
            for (std::size_t i = 0; i < n && i < p.x.size(); ++i)
                p.x[i] *= factor;
            p.x_min *= factor;
            p.x_max *= factor;
            // Excluded regions lie along x, so they are scaled with it and still cover the same
            // points.
            for (int r = 0; r < std::min(info.nexcl, Max_Excluded_Regions); ++r) {
                info.excl_low[static_cast<std::size_t>(r)] *= factor;
                info.excl_high[static_cast<std::size_t>(r)] *= factor;
            }
        } else {
            for (std::size_t i = 0; i < n && i < p.y.size(); ++i)
                p.y[i] *= factor;
            p.y_min *= factor;
            p.y_max *= factor;
        }
    }
}

std::string Offset_Text(float dx, float dy) {
    // Rounded for the question only, x to 3 decimals and y to 1; the shift itself uses the full
    // values.
    return std::string(trim_right(rt::write_fmt("(f8.3)", {dx}))) + " , " +
           std::string(trim_right(rt::write_fmt("(f8.1)", {dy})));
}

void Offset_Profiles(float dx, float dy, const std::vector<int> &selection) {
    auto &l = Profile_List;
    for (int k = 1; k <= l.nperfiles; ++k) {
        if (!chosen(selection, k))
            continue;
        auto &p = l.Profiles[static_cast<std::size_t>(k - 1)];
        auto &info = l.ProfileInfos[static_cast<std::size_t>(k - 1)];
        // Shifts the whole vectors, not just the first npts entries.
        for (float &v : p.x)
            v += dx;
        for (float &v : p.y)
            v += dy;
        p.x_min += dx;
        p.x_max += dx;
        p.y_min += dy;
        p.y_max += dy;
        // The regions follow dx only, having no extent in y.
        for (int r = 0; r < std::min(info.nexcl, Max_Excluded_Regions); ++r) {
            info.excl_low[static_cast<std::size_t>(r)] += dx;
            info.excl_high[static_cast<std::size_t>(r)] += dx;
        }
    }
}

std::string Chosen_Profiles_Text(const std::string &head, const std::vector<int> &selection) {
    const auto &l = Profile_List;
    // Each "\r" starts a new line in the message box. The cut at 500 characters shortens the
    // question only: profiles whose names fall off are still changed.
    std::string text = head + "\r";
    for (int k = 1; k <= l.nperfiles; ++k)
        if (chosen(selection, k))
            text +=
                std::string(trim_right(l.ProfileInfos[static_cast<std::size_t>(k - 1)].file_name)) +
                "\r";
    return text.substr(0, 500);
}

void MouseMovement_ScalingX() {
    scaling('X', Scaling_X_State);
}

void MouseMovement_ScalingY() {
    scaling('Y', Scaling_Y_State);
}

// A single drag whose arrow is the shift. Unlike scaling it needs no reference and moves freely in
// both directions.
void MouseMovement_OffsetAlign() {
    auto &st = Offset_Drag_State;
    auto &s = Plot_State;
    const int kind = Kit_Message.kind;
    const int button = Kit_Message.message.value1;
    float gx = 0, gy = 0, x = 0, y = 0;
    Cursor_Graphics(gx, gy);
    const Plot_Window d = Drawn_Window();
    Graphics_To_Plot(d, gx, gy, x, y);
    if (kind == w::MouseMove) {
        if (!inside_drawn(x, y)) {
            st.cursor_in_plot = false;
            status(3, " ");
            status(4, " ");
        } else {
            st.cursor_in_plot = true;
            readout(x, y);
        }
        if (st.drag_state == 1) {
            // Drawn again at the old end to erase it before the end moves.
            arrow(st.start_x, st.start_y, st.current_x, st.current_y);
            st.current_x = gx;
            st.current_y = gy;
            if (!inside_drawn(x, y))
                Plot_To_Graphics(d, std::clamp(x, s.Xmin, s.Xmax), std::clamp(y, s.Ymin, s.Ymax),
                                 st.current_x, st.current_y);
            arrow(st.start_x, st.start_y, st.current_x, st.current_y);
        }
    } else if (kind == w::MouseButDown && button == 1) {
        if (!st.cursor_in_plot)
            return;
        w::WMessageEnable(w::MouseButUp, 1);
        st.drag_state = 1;
        w::IGrColourN(Yellow);
        st.start_x = st.current_x = gx;
        st.start_y = st.current_y = gy;
        w::IGrPlotMode(w::PlotXOR);
        arrow(st.start_x, st.start_y, st.current_x, st.current_y);
    } else if (kind == w::MouseButDown && button == 3) {
        st.drag_state = 0;
        s.MoveMode = 0;
        w::WMessageEnable(w::MouseButUp, 0);
        w::IGrPlotMode(w::PlotNormal);
    } else if (kind == w::MouseButUp && button == 1) {
        st.drag_state = 0;
        s.MoveMode = 0;
        w::WMessageEnable(w::MouseButUp, 0);
        w::IGrPlotMode(w::PlotNormal);
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Both ends are converted before subtracting: a drag from (10, 100) to (12, 80) in plot
        // units gives dx = 2 and dy = -20.
        Graphics_To_Plot(d, st.start_x, st.start_y, x1, y1);
        Graphics_To_Plot(d, st.current_x, st.current_y, x2, y2);
        const float dx = x2 - x1, dy = y2 - y1;
        const std::string head =
            "The following profiles will be shift to\rthe relative position: " +
            Offset_Text(dx, dy);
        if (confirmed(Chosen_Profiles_Text(head, s.SelectedProfiles)))
            Offset_Profiles(dx, dy, s.SelectedProfiles);
        redraw_2d();
    }
}

} // namespace lkrn_plotter
