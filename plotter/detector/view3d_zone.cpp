/*
 * Shows part of an image as a shaded surface that the user turns and zooms until its window
 * closes. The dragged limits become a 1-based pixel range, the range becomes vertices and facets
 * in the kit, and a message loop then changes only the eye's position and redraws. The model is
 * therefore built once per call, and a turn or zoom touches nothing but Zone_View. The kit draws
 * into the window selected last, so the window is selected before the model is built. The overload
 * without arguments takes its input from Detector_View and Zone_Limits.
 */
#include "plotter/detector/view3d_zone.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/w3d.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "plotter/detector/detector_state.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;

namespace {

int nint(float v) {
    return static_cast<int>(std::lround(v));
}

// The zone cut to the image; limits given the other way round are ordered first, so that
// a zone dragged from right to left keeps its vertices.
Zone_Range ordered(int i1, int i2, int j1, int j2, const Zone_Image &image) {
    Zone_Range r;
    // Only the lower limit is raised to 1 and only the upper one cut to the image, so a zone
    // wholly outside comes back inverted: 120 to 130 on 100 columns gives i1 = 120, i2 = 100 and a
    // count of -19. Callers must allow for counts below 1.
    r.i1 = std::max(std::min(i1, i2), 1);
    r.i2 = std::min(std::max(i1, i2), image.columns);
    r.j1 = std::max(std::min(j1, j2), 1);
    r.j2 = std::min(std::max(j1, j2), image.rows);
    return r;
}

} // namespace

Zone_Range Zone_Pixels(const Zone_Rect &zone, int nx_pixels, int ny_pixels,
                       const Zone_Image &image) {
    Zone_Range r = ordered(nint(zone.x1), nint(zone.x2), nint(zone.y1), nint(zone.y2), image);
    r.i2 = std::min(r.i2, nx_pixels);
    r.j2 = std::min(r.j2, ny_pixels);
    return r;
}

Zone_Range Zone_Section(const Zone_Rect &zone, const Section_Axes &axes, const Zone_Image &image) {
    namespace mg = lkrn_math_general;
    // span::first needs a count within the span, hence the smaller of the axis length and the
    // image's extent. It also keeps the search off axis values that have no pixel.
    const auto ax = axes.x.first(std::min<std::size_t>(axes.x.size(), image.columns));
    const auto ay = axes.y.first(std::min<std::size_t>(axes.y.size(), image.rows));
    return ordered(mg::locate_rb(ax, zone.x1), mg::locate_rb(ax, zone.x2),
                   mg::locate_rb(ay, zone.y1), mg::locate_rb(ay, zone.y2), image);
}

bool Build_Zone_Model(const Zone_Image &image, const Zone_Range &range) {
    // An inverted range counts as 0, which leaves the arrays empty. The loops below then run no
    // pass, so k stays inside them.
    const int c = std::max(range.columns(), 0), r = std::max(range.rows(), 0);
    const std::size_t n = static_cast<std::size_t>(c) * r;
    std::vector<float> x(n), y(n), z(n);
    std::size_t k = 0;
    for (int j = range.j1; j <= range.j2; ++j)
        for (int i = range.i1; i <= range.i2; ++i, ++k) {
            x[k] = static_cast<float>(i);
            y[k] = static_cast<float>(j);
            // From 1-based (i, j) to a 0-based offset: with 100 columns, pixel (3, 2) is at 1 *
            // 100 + 2 = 102. A pixel past the end of the values gets height 0.
            const std::size_t p = static_cast<std::size_t>(j - 1) * image.columns + (i - 1);
            z[k] = p < image.values.size() ? image.values[p] : 0;
        }
    // A grid of c x r vertices has (c - 1)(r - 1) cells, fewer than its n vertices, so n is enough
    // for both: 4 x 3 gives 12 vertices and 6 cells.
    w::W3dModelNew(static_cast<int>(n), static_cast<int>(n), 1);
    w::W3dReset();
    w::W3dVertices(x, y, z, static_cast<int>(n));
    if (c <= 2 || r <= 2)
        return false;
    for (int row = 1; row < r; ++row)
        for (int col = 1; col < c; ++col) {
            // Vertices are numbered from 1 in the order filled above. The four corners go round
            // the cell, since a crossed order would fold the facet: with c = 4, row 2 and col 3
            // give 7, 8, 12, 11.
            const int v = (row - 1) * c + col;
            const int f[4] = {v, v + 1, v + 1 + c, v + c};
            w::W3dFacet(f, 4, 1);
        }
    w::W3dMaterial(1, 65536 * 255);
    return true;
}

float Zone_Start_Distance(const Zone_Image &image) {
    float zmax = -FLT_MAX;
    for (float v : image.values)
        zmax = std::max(zmax, v);
    return 3 * zmax;
}

// The limit wins over the step: button 4 at 12 gives 10, not 7. Any other button returns the
// distance unchanged.
float Zone_Distance(float distance, int button) {
    if (button == 4)
        return std::max(distance - 5, 10.0f);
    if (button == 5)
        return std::min(distance + 5, 500.0f);
    return distance;
}

// Turns by the movement since the last pointer position, so that position is stored only after
// both differences are taken. In a window 600 wide, 100 pixels to the right add 30 degrees of
// spin. A zero width or height leaves its angle alone instead of dividing by zero. Spin may grow
// without limit because only its sine and cosine are used.
void Zone_Turn(Zone_View &view, int x, int y, int width, int height) {
    if (width > 0)
        view.spin += static_cast<float>(x - view.last_x) * 180 / static_cast<float>(width);
    if (height > 0)
        view.tilt += static_cast<float>(view.last_y - y) * 180 / static_cast<float>(height);
    // The image plane's normal is the eye's up direction; the eye stays off it.
    view.tilt = std::clamp(view.tilt, -89.9f, 89.9f);
    view.last_x = x;
    view.last_y = y;
}

// Places the eye on a sphere of radius distance about the zone's centre and looks at that centre.
// At spin 0, tilt 30 and distance 100 the eye is offset by about (0, -86.6, 50).
void Render_Zone(const Zone_View &view) {
    const double deg = std::numbers::pi / 180;
    const double ct = std::cos(view.tilt * deg), st = std::sin(view.tilt * deg);
    const double cs = std::cos(view.spin * deg), ss = std::sin(view.spin * deg);
    const float d = view.distance;
    // The absolute value keeps the light above the centre whatever the sign of the distance, and
    // the 1 keeps it off the centre at distance 0.
    w::W3dLight(view.cx, view.cy, view.cz + 2 * std::abs(d) + 1);
    w::W3dEye(view.cx + static_cast<float>(d * ct * ss), view.cy - static_cast<float>(d * ct * cs),
              view.cz + static_cast<float>(d * st), view.cx, view.cy, view.cz, 0, 0, 1);
    w::W3dRender(w::W3dGouraud);
    w::W3dSwapBuffers();
}

void View3D_Zone(const Zone_Image &image, int nx_pixels, int ny_pixels, const Zone_Rect &zone,
                 const Section_Axes *section, int &window, int draw_pane) {
    const auto back_to_pane = [draw_pane] {
        w::WindowSelect(draw_pane);
        w::IGrSelect(w::DrawWin, draw_pane);
    };
    w::W3dSelectWindow(window);
    const int width = w::WInfoWindowWidth(window), height = w::WInfoWindowHeight(window);
    const Zone_Range range = section ? Zone_Section(zone, *section, image)
                                     : Zone_Pixels(zone, nx_pixels, ny_pixels, image);
    if (!Build_Zone_Model(image, range)) {
        lkrn_gui_messages::Info_Message("You need to increase the zone to PLOT");
        back_to_pane();
        return;
    }
    Zone_View view;
    view.distance = Zone_Start_Distance(image);
    view.cx = (static_cast<float>(range.i1) + static_cast<float>(range.i2)) / 2;
    view.cy = (static_cast<float>(range.j1) + static_cast<float>(range.j2)) / 2;
    // The limits start reversed so that the first value replaces both. A built model has at least
    // 3 x 3 pixels, so the loop does run. Missing pixels count as 0 here as in the model, which
    // keeps the centre in line with the heights drawn.
    float zlo = FLT_MAX, zhi = -FLT_MAX;
    for (int j = range.j1; j <= range.j2; ++j)
        for (int i = range.i1; i <= range.i2; ++i) {
            const std::size_t p = static_cast<std::size_t>(j - 1) * image.columns + (i - 1);
            const float z = p < image.values.size() ? image.values[p] : 0;
            zlo = std::min(zlo, z);
            zhi = std::max(zhi, z);
        }
    view.cz = (zlo + zhi) / 2;
    Render_Zone(view);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // Messages for other windows are taken from the queue and dropped, so nothing else handles
        // them while this loop runs.
        if (m.win != window)
            continue;
        if (itype == w::MouseButDown && m.value1 == 1) {
            w::WMessageEnable(w::MouseButUp, 1);
            w::WMessageEnable(w::MouseMove, 1);
            // The drag is measured from the point of the press; otherwise the first move would
            // jump from wherever the last drag ended.
            view.last_x = m.x;
            view.last_y = m.y;
            view.turning = true;
        } else if (itype == w::MouseButDown && (m.value1 == 4 || m.value1 == 5)) {
            view.distance = Zone_Distance(view.distance, m.value1);
            Render_Zone(view);
        } else if (itype == w::MouseButUp) {
            // Move messages stay enabled after the first press, so it is the turning flag that
            // makes later moves do nothing.
            w::WMessageEnable(w::MouseButUp, 0);
            view.turning = false;
        } else if (itype == w::MouseMove && view.turning) {
            Zone_Turn(view, m.x, m.y, width, height);
            Render_Zone(view);
        } else if (itype == w::Expose || itype == w::Resize) {
            Render_Zone(view);
        } else if (itype == w::CloseRequest) {
            // The OpenGL target is let go before its window is closed. window is the caller's
            // variable, so -1 also tells the caller that the view is gone.
            w::W3dSelectWindow(0);
            w::WindowCloseChild(window);
            window = -1;
            back_to_pane();
            return;
        }
    }
}

void View3D_Zone() {
    auto &v = Detector_View;
    if (v.View3D_Window <= 0)
        return;
    const auto &img = v.Detector_Image;
    // The array's first index runs along the image's columns, so its rows() is passed as columns.
    // The span only refers to the frame's storage, which must stay in place until the loop ends.
    const Zone_Image image{std::span<const float>(img.data(), img.size()),
                           static_cast<int>(img.rows()), static_cast<int>(img.cols())};
    const Zone_Rect zone{Zone_Limits[0], Zone_Limits[1], Zone_Limits[2], Zone_Limits[3]};
    const Section_Axes axes{v.X_Pixels, v.Y_Pixels};
    View3D_Zone(image, v.Nx_Pixels, v.Ny_Pixels, zone, v.Recip_View ? &axes : nullptr,
                v.View3D_Window, v.Draw_Pane);
}

// Follows the same order as the loop's own closing. Since -1 marks a closed window, a second call
// does nothing.
void Close_View3D_Window() {
    auto &v = Detector_View;
    if (v.View3D_Window <= 0)
        return;
    w::W3dSelectWindow(0);
    w::WindowCloseChild(v.View3D_Window);
    v.View3D_Window = -1;
}

} // namespace lkrn_plotter::detector
