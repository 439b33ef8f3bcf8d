/*
 * Turns mouse messages over the contour map and the 3D views into a zoom or a rotation and redraws
 * the plot. Both handlers take the current message from Kit_Message and carry a gesture from press
 * to release in Mouse_State, enabling button-up messages on the press and disabling them on the
 * release. On the map the release converts both box corners to plot units, turns the y span into
 * profile numbers, rebuilds the grid and then draws. In the 3D views a move with the button held
 * changes the angles in Plot_State by one step and draws at once.
 */
#include "plotter/window/mouse_graphs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/drawing/plot_graph3d.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Colours are packed as red + 256 * green + 65536 * blue, so this is full red and full green,
// 65535.
constexpr int Yellow = 255 + 256 * 255;

// The map's units: x as drawn, y over the profiles of its grid.
Plot_Window contour_window() {
    const auto &s = Plot_State;
    const auto &g = Profile_Grid;
    Plot_Window d{s.DrawnXmin, s.DrawnXmax, static_cast<float>(s.DrawnFirstProfile),
                  static_cast<float>(s.DrawnLastProfile)};
    // With fewer than two grid points in either direction there is no span to convert with, so the
    // drawn x range and the profile numbers stand in.
    if (g.nx >= 2 && g.ny >= 2) {
        d.xmin = *std::min_element(g.GridX.begin(), g.GridX.end());
        d.xmax = *std::max_element(g.GridX.begin(), g.GridX.end());
        d.ymin = *std::min_element(g.GridY.begin(), g.GridY.end());
        d.ymax = *std::max_element(g.GridY.begin(), g.GridY.end());
    }
    return d;
}

void status(int part, const std::string &text) {
    w::WindowOutStatusBar(part, text);
}

void draw_contour(float xmin, float xmax, int first, int last) {
    Plot_Contour(xmin, xmax, first, last);
}

} // namespace

void Contour_Profile_Range(float y1, float y2, int &first, int &last) {
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    // The box may be dragged upwards or downwards, so the two edges are put in order first.
    const float lo = std::min(y1, y2), hi = std::max(y1, y2);
    // On a pattern axis adding a half and truncating rounds to the nearest number: a box from 1.4
    // to 3.6 gives profiles 1 to 4.
    if (s.SurfaceAxisText.find("Patt") != std::string::npos) {
        first = static_cast<int>(lo + 0.5f);
        last = static_cast<int>(hi + 0.5f);
        return;
    }
    std::vector<float> t(static_cast<std::size_t>(l.nperfiles));
    for (int k = 0; k < l.nperfiles; ++k)
        t[static_cast<std::size_t>(k)] = l.Profiles[static_cast<std::size_t>(k)].sample_temperature;
    // The lower edge is raised to profile 1 when the search returns less; an upper index below 1
    // is replaced by the last profile, so the range then runs to the end of the list.
    first = std::max(1, mg::locate_r(t, l.nperfiles, lo));
    last = mg::locate_r(t, l.nperfiles, hi);
    if (last < 1)
        last = l.nperfiles;
}

void Turn_Step(float prev_gx, float prev_gy, float gx, float gy, float &rotation,
               float &elevation) {
    // The limits are tested before the step, so angles that start in whole degrees stop exactly at
    // 180, -180, 45 and 0.
    if (gx > prev_gx) {
        if (rotation < 180)
            rotation += 1;
    } else if (rotation > -180) {
        rotation -= 1;
    }
    if (gy > prev_gy) {
        if (elevation < 45)
            elevation += 1;
    } else if (elevation > 0) {
        elevation -= 1;
    }
}

void MouseMovement_graph2dcontour() {
    auto &m = Mouse_State;
    auto &s = Plot_State;
    const auto &l = Profile_List;
    const int kind = Kit_Message.kind;
    const int button = Kit_Message.message.value1;
    float gx = 0, gy = 0, x = 0, y = 0;
    Cursor_Graphics(gx, gy);
    const Plot_Window d = contour_window();
    Graphics_To_Plot(d, gx, gy, x, y);
    if (kind == w::MouseMove) {
        if (x < s.DrawnXmin || x > s.DrawnXmax || y < 1.0f || y > static_cast<float>(l.nperfiles)) {
            m.cursor_in_plot = false;
            status(3, " ");
            status(4, " ");
        } else {
            m.cursor_in_plot = true;
            status(3, std::string(trim_right(" X= " + rt::write_fmt("(f12.4)", {x}))));
            status(4, std::string(trim_right(" Pattern: " +
                                             rt::write_fmt("(i3)", {static_cast<int>(y + 0.5f)}))));
        }
        if (m.band_state == 1) {
            // In XOR mode a second drawing of the same rectangle restores the pixels: the first
            // call erases the old band and the second draws the new one. This works only while
            // band_prev_x and band_prev_y hold the corner drawn last.
            w::IGrColourN(Yellow);
            w::IGrPlotMode(w::PlotXOR);
            w::IGrRectangle(m.band_start_x, m.band_start_y, m.band_prev_x, m.band_prev_y);
            w::IGrRectangle(m.band_start_x, m.band_start_y, gx, gy);
            m.band_prev_x = gx;
            m.band_prev_y = gy;
        }
        return;
    }
    if (kind == w::MouseButDown && button == 1) {
        w::WMessageEnable(w::MouseButUp, 1);
        m.band_state = 1;
        w::IGrColourN(Yellow);
        // The band starts with both corners on the cursor and is drawn once here, so that the
        // first move has a rectangle to erase.
        m.band_start_x = m.band_prev_x = gx;
        m.band_start_y = m.band_prev_y = gy;
        w::IGrPlotMode(w::PlotXOR);
        w::IGrFillPattern(w::FillOutline);
        w::IGrRectangle(m.band_start_x, m.band_start_y, m.band_prev_x, m.band_prev_y);
        return;
    }
    if (kind == w::MouseButDown && button == 3) {
        if (trim(s.PlotMode) != "graph2dcontour")
            Plot_Fault("Fault : /vuviz_graphics/MouseMovement_graph2dcontour/013");
        Reset_X_Extent();
        bool failed = false;
        std::string message;
        // The full-range grid is built before the zoom limits are stored, so a failed build does
        // not write the full range into Plot_State.
        Build_Profile_Grid(s.DataXmin, s.DataXmax, 1, l.nperfiles, failed, message);
        if (!failed) {
            s.Xmin = s.DataXmin;
            s.Xmax = s.DataXmax;
            s.FirstContourProfile = 1;
            s.LastContourProfile = l.nperfiles;
        } else {
            Error_Message("ERROR: " + std::string(trim_right(message)));
        }
        draw_contour(s.Xmin, s.Xmax, 1, l.nperfiles);
        return;
    }
    if (kind != w::MouseButUp || button != 1)
        return;
    m.band_state = 0;
    w::WMessageEnable(w::MouseButUp, 0);
    w::IGrColourN(Yellow);
    w::IGrFillPattern(w::FillOutline);
    w::IGrPlotMode(w::PlotXOR);
    // The last band is erased while XOR is still on; only then does the mode return to normal,
    // because later drawing would otherwise be combined with the pixels below it.
    w::IGrRectangle(m.band_start_x, m.band_start_y, m.band_prev_x, m.band_prev_y);
    w::IGrPlotMode(w::PlotNormal);
    w::IGrRectangle(m.band_start_x, m.band_start_y, gx, gy);
    m.band_prev_x = gx;
    m.band_prev_y = gy;
    float x1 = 0, y1 = 0;
    // The start corner goes through the same window as the end corner did above, so the two are in
    // the same units.
    Graphics_To_Plot(d, m.band_start_x, m.band_start_y, x1, y1);
    const float x2 = x, y2 = y;
    s.Xmin = std::min(x1, x2);
    s.Xmax = std::max(x1, x2);
    int first = 0, last = 0;
    Contour_Profile_Range(y1, y2, first, last);
    // A gesture that Is_Click accepts is no box: the drawn window is put back and redrawn without
    // building a new grid.
    if (Is_Click(x1, x2, 0.02f)) {
        s.Xmin = s.DrawnXmin;
        s.Xmax = s.DrawnXmax;
        first = s.DrawnFirstProfile;
        last = s.DrawnLastProfile;
        s.FirstContourProfile = first;
        s.LastContourProfile = last;
        draw_contour(s.Xmin, s.Xmax, first, last);
        return;
    }
    // A box can reach past the map, so its x is cut to the drawn range and its profiles to
    // 1..nperfiles before the grid is built.
    first = std::max(first, 1);
    s.Xmin = std::max(s.DrawnXmin, s.Xmin);
    last = std::min(last, l.nperfiles);
    s.Xmax = std::min(s.Xmax, s.DrawnXmax);
    bool failed = false;
    std::string message;
    Build_Profile_Grid(s.Xmin, s.Xmax, first, last, failed, message);
    if (failed) {
        Error_Message("ERROR: " + message.substr(0, 100));
        // After a failed build the limits return to the drawn window, so the draw below does not
        // use the range that could not be gridded.
        s.Xmin = s.DrawnXmin;
        s.Xmax = s.DrawnXmax;
        first = s.DrawnFirstProfile;
        last = s.DrawnLastProfile;
    }
    s.FirstContourProfile = first;
    s.LastContourProfile = last;
    draw_contour(s.Xmin, s.Xmax, first, last);
}

void MouseMovement_graph3d() {
    auto &m = Mouse_State;
    auto &s = Plot_State;
    const int kind = Kit_Message.kind;
    float gx = 0, gy = 0;
    Cursor_Graphics(gx, gy);
    // The button number is not tested, so any button starts a turn.
    if (kind == w::MouseButDown) {
        w::WMessageEnable(w::MouseButUp, 1);
        m.turning = true;
        m.turn_prev_x = gx;
        m.turn_prev_y = gy;
    } else if (kind == w::MouseButUp) {
        w::WMessageEnable(w::MouseButUp, 0);
        m.turning = false;
    } else if (kind == w::MouseMove && m.turning) {
        // A move message turns by one degree whatever its length, so the speed follows the number
        // of messages; the previous position is renewed below to give the next move its direction.
        Turn_Step(m.turn_prev_x, m.turn_prev_y, gx, gy, s.Rotation, s.Elevation);
        status(3, std::string(trim_right(" Rotation : " + rt::write_fmt("(f8.2)", {s.Rotation}))));
        status(4,
               std::string(trim_right(" Elevation : " + rt::write_fmt("(f8.2)", {s.Elevation}))));
        m.turn_prev_x = gx;
        m.turn_prev_y = gy;
        const auto &l = Profile_List;
        if (trim(s.PlotMode) == "graph3d")
            Plot_Stacked3D(l.nperfiles, s.DataXmin, s.DataXmax, s.DataYmin, s.DataYmax, s.Rotation,
                           s.Elevation);
        else if (trim(s.PlotMode) == "graph3dsurf")
            Plot_Surface3D(s.Rotation, s.Elevation);
    }
}

} // namespace lkrn_plotter
