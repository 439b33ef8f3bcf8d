// The stacked 3D plot: every profile a line in a box, one behind the other, seen under the
// rotation and elevation of the plot state.
#include "plotter/plot_graph3d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/plot_canvas.h"
#include "plotter/plot_graphics.h"
#include "plotter/plot_preferences.h"
#include "plotter/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_text::trim;

// A full turn or more is not wrapped but dropped: -30 becomes 330, while 400 becomes 0.
float Drawn_Rotation(float rotation) {
    if (std::abs(rotation) >= 360)
        return 0;
    return rotation < 0 ? rotation + 360 : rotation;
}

float Drawn_Elevation(float elevation) {
    return std::clamp(elevation, 0.0f, 45.0f);
}

// The number of points that all of the first n profiles have in both x and y, so one index range
// is valid for each of them. Profiles of 5000 and 4800 points give 4800.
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

// The box's corners are 0 .. 1 on each axis (profile, x, intensity); projected onto the
// plot area of the page, orthographically, turned about the vertical axis and tilted.
struct Projection {
    double cr = 1, sr = 0, ce = 1, se = 0;
    // Page position of the box centre, then page units per unit of box across and up.
    double x0 = 0, y0 = 0, scale_x = 1, scale_y = 1;

    Projection(float rotation, float elevation) {
        const double r = Drawn_Rotation(rotation) * M_PI / 180;
        const double e = Drawn_Elevation(elevation) * M_PI / 180;
        cr = std::cos(r);
        sr = std::sin(r);
        ce = std::cos(e);
        se = std::sin(e);
        const auto &s = Plot_State;
        // Half the diagonal of the unit base is the farthest a corner can swing sideways, and
        // half_h is the matching bound upwards. The box therefore fits the plot area at every
        // rotation, and its scale does not change while it turns.
        const double half_w = std::sqrt(0.5), half_h = 0.5 * ce + half_w * se;
        x0 = 0.5 * (s.AreaXlow + s.AreaXhigh) * s.PageXmax;
        y0 = 0.5 * (s.AreaYlow + s.AreaYhigh) * s.PageYmax;
        scale_x = 0.5 * (s.AreaXhigh - s.AreaXlow) * s.PageXmax / half_w;
        scale_y = 0.5 * (s.AreaYhigh - s.AreaYlow) * s.PageYmax / half_h;
    }

    // u is the place among the profiles, v that along x and h the intensity. At rotation 90,
    // across is -a and depth is b, so the profiles run from right to left. At elevation 0, se is 0
    // and depth no longer shows.
    void page(double u, double v, double h, float &px, float &py) const {
        // Unturned, x runs across and the profiles go back, the later ones behind.
        const double a = u - 0.5, b = v - 0.5;
        const double across = b * cr - a * sr, depth = b * sr + a * cr;
        px = static_cast<float>(x0 + scale_x * across);
        py = static_cast<float>(y0 + scale_y * ((h - 0.5) * ce + depth * se));
    }
};

// The two line buffers live on between calls, so their memory is reused from profile to profile
// and from drawing to drawing; whoever fills them clears them first.
std::vector<float> &line_x() {
    static std::vector<float> v;
    return v;
}
std::vector<float> &line_y() {
    static std::vector<float> v;
    return v;
}

// The projection keeps straight lines straight, so projecting the two ends is enough.
void edge(const Projection &pr, double u1, double v1, double h1, double u2, double v2, double h2) {
    float x1, y1, x2, y2;
    pr.page(u1, v1, h1, x1, y1);
    pr.page(u2, v2, h2, x2, y2);
    w::IGrJoin(x1, y1, x2, y2);
}

std::string number(double v, double step) {
    // Adding the step repeatedly can leave a tiny remainder where zero is meant, which could print
    // with a minus sign.
    if (std::abs(v) < 1e-6 * step)
        v = 0;
    if (step >= 1)
        return std::string(
            trim(lkrn_runtime::write_fmt("(i20)", {static_cast<int>(std::lround(v))})));
    return std::string(trim(lkrn_runtime::write_fmt("(f30.2)", {v})));
}

// Rounds a fifth of the range to 1, 2, 5 or 10 times a power of ten. A range of 130 gives raw =
// 26, m = 2.6 and a step of 20. A zero or NaN range gives 1, which keeps the logarithm away from
// it.
double step_of(double range) {
    const double raw = std::abs(range) / 5;
    if (!(raw > 0))
        return 1;
    const double e = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / e;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * e;
}

// Ticks and numbers along the box edge from (u, 0, h) to (u, 1, h) (x) or (u, v, 0) to
// (u, v, 1) (intensity).
void scale(const Projection &pr, bool x_axis, float lo, float hi) {
    if (!(hi > lo))
        return;
    const double step = step_of(hi - lo);
    w::IGrCharJustify(x_axis ? 'C' : 'R');
    // Starts at the first multiple of the step inside the range: from 12 to 40 with step 5 the
    // ticks run from 15 to 40. The small tolerance keeps a tick that rounding puts just outside
    // either end.
    for (double v = std::ceil(lo / step - 1e-6) * step; v <= hi + 1e-6 * step; v += step) {
        const double f = (v - lo) / (hi - lo);
        float px, py;
        if (x_axis)
            pr.page(0, f, 0, px, py);
        else
            pr.page(0, 0, f, px, py);
        float tx, ty;
        if (x_axis)
            pr.page(-0.03, f, 0, tx, ty);
        else
            pr.page(-0.03, -0.03, f, tx, ty);
        // The tick ends where its number is placed: intensities are right-justified there, and x
        // numbers are centred and lowered further.
        w::IGrJoin(px, py, tx, ty);
        w::IGrCharOut(tx, ty - (x_axis ? 0.035f * Plot_State.PageYmax : 0), number(v, step));
    }
    w::IGrCharJustify('L');
}

} // namespace

void Plot_Stacked3D(int n, float xmin, float xmax, float zmin, float zmax, float rotation,
                    float elevation) {
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    const auto &pref = Plot_Preferences;
    // Keeps the profile index below within the loaded list.
    n = std::clamp(n, 0, l.nperfiles);
    New_Backing_Bitmap();
    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(pref.graph3d_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrFillPattern(w::FillOutline);
    const Projection pr(rotation, elevation);
    const int m = Stacked3D_Points(n);

    w::IGrColourN(1);
    w::IGrLineWidth(1);
    w::WGrTextFont(w::FfHelvetica, w::FontNormal, 0.0133f, 0.04f);
    w::IGrCharJustify('C');
    w::IGrCharOut(0.5f * s.PageXmax, 0.92f * s.PageYmax, trim(pref.graph3d_title.substr(0, 50)));
    w::WGrTextFont(w::FfHelvetica, w::FontNormal, 0.008f, 0.025f);
    float px, py;
    pr.page(0.6, -0.12, 0, px, py);
    w::IGrCharOut(px, py, "Patterns");
    pr.page(-0.12, 0.6, 0, px, py);
    w::IGrCharOut(px, py - 0.06f * s.PageYmax, trim(s.XLegend));
    pr.page(-0.1, -0.1, 0.8, px, py);
    w::IGrCharRotate(90);
    w::IGrCharOut(px - 0.06f * s.PageXmax, py, "Intensity (arb. units)");
    // The rotation stays in force for later text, so it is set back before the axis numbers are
    // written.
    w::IGrCharRotate(0);
    w::IGrCharJustify('L');

    // The box.
    for (double a : {0.0, 1.0})
        for (double b : {0.0, 1.0}) {
            // Each of the four pairs (a, b) gives one edge along each axis, twelve in all.
            edge(pr, a, b, 0, a, b, 1);
            edge(pr, a, 0, b, a, 1, b);
            edge(pr, 0, a, b, 1, a, b);
        }
    scale(pr, true, xmin, xmax);
    scale(pr, false, zmin, zmax);
    w::WGrTextFontReset();

    // One line a profile; beyond two points a column, each run of points gives its lowest
    // and highest value.
    const double dx = xmax > xmin ? xmax - xmin : 1, dz = zmax > zmin ? zmax - zmin : 1;
    // Width of the plot area in window pixels; the minimum of 1 keeps the division below valid.
    const int columns = static_cast<int>(
        std::max(1.0f, (s.AreaXhigh - s.AreaXlow) * static_cast<float>(w::WInfoWindowWidth(0))));
    // With 20000 points and 800 columns a run is 20000 / 1600 = 12 points, reduced to at most two.
    // Short profiles get a run of 1 and are drawn point by point.
    const int run = std::max(1, m / (2 * columns));
    auto &lx = line_x();
    auto &ly = line_y();
    for (int i = 1; i <= n; ++i) {
        const auto &p = l.Profiles[i - 1];
        // Three profiles stand at 0, 0.5 and 1. A single one stands in the middle, which also
        // avoids a division by zero.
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
            // The two extremes are added in point order, so the line does not double back, and
            // narrow peaks survive the thinning. If both are the same point it is added once.
            for (int k : {std::min(lo, hi), std::max(lo, hi)}) {
                // Intensities outside the range are drawn on the floor or the top of the box.
                pr.page(u, (p.x[k] - xmin) / dx, std::clamp((p.y[k] - zmin) / dz, 0.0, 1.0), px,
                        py);
                lx.push_back(px);
                ly.push_back(py);
                if (lo == hi)
                    break;
            }
        }
        // Colours repeat after Profile_Slots profiles.
        w::IGrColourN(pref.curves[(i - 1) % Profile_Slots].line_colour);
        w::IGrPolyLine(lx, ly, static_cast<int>(lx.size()));
    }
    w::IGrColourN(1);
    Show_Backing_Bitmap();
}

} // namespace lkrn_plotter
