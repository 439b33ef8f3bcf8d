// The stacked 3D plot (every profile a line in a box, one behind the other) and the surface
// of the profile grid, seen under the rotation and elevation of the plot state.
#include "plotter/drawing/plot_graph3d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_graphics.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_text::trim;

int Stacked3D_Points(int n) {
    const auto &l = Profile_List;
    n = std::clamp(n, 0, l.nperfiles);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const auto &p = l.Profiles[i];
        const int own =
            std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
        m = i == 0 ? own : std::min(m, own);
    }
    return std::max(0, m);
}

namespace {

std::vector<float> &line_x() {
    static std::vector<float> v;
    return v;
}
std::vector<float> &line_y() {
    static std::vector<float> v;
    return v;
}

// Where the numbers of a scale along the floor stand: set off from the edge at 30 degrees to
// the horizontal, away from the middle of the box (sx, sy break ties), and centred under an
// edge that runs across the page or justified away from one that runs up it.
struct Axis_Place {
    float dx = 0, dy = 0;
    char justify = 'C';
};

Axis_Place axis_place(const Box3D_View &view, int axis, double u0, double v0, float sx, float sy) {
    const auto &s = Plot_State;
    float ax, ay, bx, by, cx, cy;
    view.page(axis == 0 ? 0 : u0, axis == 1 ? 0 : v0, 0, ax, ay);
    view.page(axis == 0 ? 1 : u0, axis == 1 ? 1 : v0, 0, bx, by);
    view.page(0.5, 0.5, 0, cx, cy);
    const float mx = 0.5f * (ax + bx) - cx, my = 0.5f * (ay + by) - cy;
    const float tie = 1e-3f * s.PageXmax;
    if (std::abs(mx) > tie)
        sx = mx > 0 ? 1 : -1;
    if (std::abs(my) > tie)
        sy = my > 0 ? 1 : -1;
    const float off = 0.045f * s.PageYmax;
    Axis_Place a;
    a.dx = sx * off * std::cos(static_cast<float>(M_PI) / 6);
    a.dy = sy * off * std::sin(static_cast<float>(M_PI) / 6);
    a.justify = std::abs(bx - ax) > std::abs(by - ay) ? 'C' : sx > 0 ? 'L' : 'R';
    return a;
}

} // namespace

void Plot_Stacked3D(int n, float xmin, float xmax, float zmin, float zmax, float rotation,
                    float elevation) {
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    const auto &pref = Plot_Preferences;
    n = std::clamp(n, 0, l.nperfiles);
    New_Backing_Bitmap();
    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(pref.graph3d_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrFillPattern(w::FillOutline);
    const Box3D_View pr(rotation, elevation);
    const int m = Stacked3D_Points(n);

    w::IGrColourN(1);
    w::IGrLineWidth(1);
    w::WGrTextFont(w::FfHelvetica, w::FontNormal, 0.0133f, 0.04f);
    Draw_Fitted_Title(0.5f * s.PageXmax, 0.92f * s.PageYmax, 'C',
                      trim(pref.graph3d_title.substr(0, 50)), 0.0133f, 0.04f);
    w::WGrTextFont(w::FfHelvetica, w::FontNormal, 0.008f, 0.025f);
    float px, py;
    pr.page(0.6, -0.12, 0, px, py);
    w::IGrCharOut(px, py, "Patterns");
    pr.page(-0.12, 0.6, 0, px, py);
    w::IGrCharOut(px, py - 0.06f * s.PageYmax, trim(s.XLegend));
    pr.page(-0.1, -0.1, 0.8, px, py);
    w::IGrCharRotate(90);
    w::IGrCharOut(px - 0.06f * s.PageXmax, py, "Intensity (arb. units)");
    w::IGrCharRotate(0);
    w::IGrCharJustify('L');

    Draw_Box3D_Edges(pr);
    const double u0 = pr.front_u(), v0 = pr.left_v();
    Draw_Box3D_Scale(pr, 1, u0, 0, 0, xmin, xmax, 0, -0.035f * s.PageYmax, 'C');
    Draw_Box3D_Scale(pr, 2, u0, v0, 0, zmin, zmax, -0.015f * s.PageXmax, -0.01f * s.PageYmax, 'R');
    w::WGrTextFontReset();

    // One line a profile; beyond two points a column, each run of points gives its lowest
    // and highest value.
    const double dx = xmax > xmin ? xmax - xmin : 1, dz = zmax > zmin ? zmax - zmin : 1;
    const int columns = static_cast<int>(
        std::max(1.0f, (s.AreaXhigh - s.AreaXlow) * static_cast<float>(w::WInfoWindowWidth(0))));
    const int run = std::max(1, m / (2 * columns));
    auto &lx = line_x();
    auto &ly = line_y();
    for (int i = 1; i <= n; ++i) {
        const auto &p = l.Profiles[i - 1];
        const double u = n > 1 ? static_cast<double>(i - 1) / (n - 1) : 0.5;
        lx.clear();
        ly.clear();
        for (int j = 0; j < m; j += run) {
            const int end = std::min(m, j + run);
            int lo = j, hi = j;
            for (int k = j + 1; k < end; ++k) {
                lo = p.y[k] < p.y[lo] ? k : lo;
                hi = p.y[k] > p.y[hi] ? k : hi;
            }
            for (int k : {std::min(lo, hi), std::max(lo, hi)}) {
                pr.page(u, (p.x[k] - xmin) / dx, std::clamp((p.y[k] - zmin) / dz, 0.0, 1.0), px,
                        py);
                lx.push_back(px);
                ly.push_back(py);
                if (lo == hi)
                    break;
            }
        }
        w::IGrColourN(pref.curves[(i - 1) % Profile_Slots].line_colour);
        w::IGrPolyLine(lx, ly, static_cast<int>(lx.size()));
    }
    w::IGrColourN(1);
    Show_Backing_Bitmap();
}

int Surface_Option(int type) {
    static constexpr std::array<int, 5> options = {2065, 513, 33, 17, 5};
    return type >= 1 && type <= 5 ? options[type - 1] : options[0];
}

void Plot_Surface3D(float rotation, float elevation) {
    const auto &s = Plot_State;
    const auto &pref = Plot_Preferences;
    const auto &g = Profile_Grid;
    New_Backing_Bitmap();
    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(pref.surface_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrFillPattern(w::FillOutline);
    const Box3D_View view(rotation, elevation);
    const bool grid =
        g.nx >= 2 && g.ny >= 2 && g.GridZ.size() >= static_cast<std::size_t>(g.nx) * g.ny;
    float x1 = 0, x2 = 1, y1 = 0, y2 = 1, z1 = 0, z2 = 1;
    if (grid) {
        const auto [xa, xb] = std::minmax_element(g.GridX.begin(), g.GridX.end());
        const auto [ya, yb] = std::minmax_element(g.GridY.begin(), g.GridY.end());
        const auto [za, zb] = std::minmax_element(g.GridZ.begin(), g.GridZ.end());
        x1 = *xa, x2 = *xb, y1 = *ya, y2 = *yb, z1 = *za, z2 = *zb;
    }

    w::IGrLineWidth(1);
    Draw_Box3D_Walls(view, {0xC0C0C0, 0xA0A0A0, 0x808080}); // greys 192, 160, 128
    if (grid)
        Draw_Surface3D(view, g.GridX, g.GridY, g.GridZ, g.nx, g.ny, z1, z2,
                       Surface_Look_Of(Surface_Option(pref.surface_type)), pref.surface_zmin,
                       pref.surface_zmax, pref.surface_lattice, pref.surface_background);

    w::WGrTextFont(w::FfTimes, w::FontNormal, 0.02f, 0.04f);
    w::IGrColourN(65536 * 255); // blue
    Draw_Fitted_Title(0.5f * s.PageXmax, 0.92f * s.PageYmax, 'C',
                      trim(pref.surface_title.substr(0, 50)), 0.02f, 0.04f);

    // The x axis along the front edge, the row axis along the front side edge, the vertical
    // axis at the other end of the x axis. Numbers are set off at 30 degrees to the
    // horizontal, away from the middle of the box: -30 for the x axis and 30 for the row axis
    // as the plot first opens.
    const double u0 = view.front_u(), v0 = view.front_v(), vz = 1 - v0;
    const Axis_Place xa = axis_place(view, 1, u0, v0, 1, -1);
    const Axis_Place ya = axis_place(view, 0, u0, v0, 1, 1);
    float px, py, cx, cy;
    view.page(0.5, 0.5, 0, cx, cy);
    view.page(u0, vz, 0, px, py);
    const float zside = px < cx ? -1.0f : 1.0f;
    const float lift = -0.01f * s.PageYmax; // from the middle of a number to its foot
    w::WGrTextFont(w::FfCourier, w::FontNormal, 0.015f, 0.03f);
    w::IGrColourN(0);
    Draw_Box3D_Scale(view, 1, u0, 0, 0, x1, x2, xa.dx, xa.dy + lift, xa.justify);
    Draw_Box3D_Scale(view, 0, 0, v0, 0, y1, y2, ya.dx, ya.dy + lift, ya.justify);
    Draw_Box3D_Scale(view, 2, u0, vz, 0, z1, z2, zside * 0.015f * s.PageXmax, lift,
                     zside > 0 ? 'L' : 'R');

    w::WGrTextFont(w::FfCourier, w::FontNormal, 0.02f, 0.04f);
    w::IGrColourN(0);
    view.page(u0, 0.5, 0, px, py);
    w::IGrCharJustify(xa.justify);
    w::IGrCharOut(px + 3 * xa.dx, py + 3 * xa.dy + 2 * lift, trim(s.XLegend));
    // The row axis title at the placement of the 2D plot's y-axis title: top, centre or
    // bottom of the axis, upright or turned.
    const int place = pref.ylabel_style.position;
    if (place >= 2 && place <= 10) {
        const int where = (place - 2) / 3, turn = (place - 2) % 3;
        view.page(where == 0 ? 0.9 : where == 1 ? 0.5 : 0.1, v0, 0, px, py);
        w::IGrCharRotate(turn == 1 ? -90.0f : turn == 2 ? 90.0f : 0.0f);
        w::IGrCharJustify(turn != 0 ? 'C' : ya.justify);
        w::IGrCharOut(px + 3.5f * ya.dx, py + 3.5f * ya.dy + lift, trim(s.SurfaceAxisText));
        w::IGrCharRotate(0);
    }
    // Over the top of the vertical axis, running in over the box.
    view.page(u0, vz, 1, px, py);
    w::IGrCharJustify(zside > 0 ? 'R' : 'L');
    w::IGrCharOut(px + zside * 0.02f * s.PageXmax, py + 0.03f * s.PageYmax,
                  "Intensity (arb. units)");
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
    w::IGrColourN(1);
    Show_Backing_Bitmap();
}

} // namespace lkrn_plotter
