// The 2D profile plot: the loaded profiles in their style slots, with the calculated,
// difference and background curves and the reflection ticks of a refinement profile, the
// excluded regions in their colour, title, scales, axis titles and the legend.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/drawing/plot_graphics.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_text::trim;

namespace {

constexpr std::array<int, 20> distance_colours = {
    65280,   255, 16711680, 65535, 16711935, 16776960, 0,      12092191, 12517376, 60138,
    4079359, 255, 612345,   22222, 4444444,  5555,     111111, 33321,    667211,   88822};

// Reused by every redraw: the difference curve and the error bars.
std::vector<float> &work_values() {
    // One buffer serves both uses, so each caller resizes and refills it before drawing, and
    // nothing in it may be relied on after another caller has run.
    static std::vector<float> v;
    return v;
}

// A view of at most n values, shorter when the vector is, and empty for a negative n. It copies
// nothing, so the vector must not be resized while the view is in use.
std::span<const float> values(const std::vector<float> &v, int n) {
    return {v.data(), std::min(v.size(), static_cast<std::size_t>(std::max(0, n)))};
}

// The points of region k inside it: first and last 0-based index, or skipped.
bool excluded_segment(const Diffraction_Pattern &p, const Profile_Info &info, int k, float xmin,
                      float xmax, int &j1, int &j2) {
    const int n = std::min(p.npts, static_cast<int>(p.x.size()));
    const float lo = info.excl_low[k], hi = info.excl_high[k];
    // Rejects a reversed region and one wholly outside the window or the data, before the searches
    // below.
    if (n < 1 || lo > hi || lo >= xmax || hi <= xmin || lo > p.x[n - 1] || hi < p.x[0])
        return false;
    const auto begin = p.x.begin(), end = p.x.begin() + n;
    // Both searches need ascending x. For x = 10, 11, 12, 13, 14 and a region from 11 to 13 they
    // give j1 = 1 and j2 = 3. A region from 11.2 to 11.8 gives j1 = 2 and j2 = 1, a count of 0,
    // and is skipped like any segment of fewer than two points.
    j1 = static_cast<int>(std::lower_bound(begin, end, lo) - begin);
    j2 = static_cast<int>(std::upper_bound(begin, end, hi) - begin) - 1;
    return j2 - j1 + 1 >= 2;
}

// Paints over the curve already drawn, with the same markers and line width but in the excluded
// colour, so it must come after the normal drawing of the profile.
void draw_excluded_regions(const Diffraction_Pattern &p, const Profile_Info &info,
                           const Curve_Style &slot, float xmin, float xmax) {
    const auto &pref = Plot_Preferences;
    const bool mono = trim(info.kind) == "MONO";
    const int n = std::clamp(info.nexcl, 0, Max_Excluded_Regions);
    for (int k = 0; k < n; ++k) {
        int j1 = 0, j2 = 0;
        if (!excluded_segment(p, info, k, xmin, xmax, j1, j2))
            continue;
        const std::span<const float> x(p.x.data() + j1, j2 - j1 + 1);
        const std::span<const float> y(p.y.data() + j1, j2 - j1 + 1);
        w::IGrColourN(pref.excluded_colour);
        w::IGrLineWidth(1);
        Draw_Curve_Markers(x, y, j2 - j1 + 1, xmin, xmax, slot.marker_type, slot.marker_size);
        if (!mono && slot.line_style >= 0) {
            w::IGrLineWidth(static_cast<float>(slot.line_width));
            Draw_Curve_Line(x, y, j2 - j1 + 1, xmin, xmax);
        }
    }
}

void draw_profile(int i, float xmin, float xmax) {
    const auto &l = Profile_List;
    const auto &pref = Plot_Preferences;
    const auto &p = l.Profiles[i - 1];
    const auto &info = l.ProfileInfos[i - 1];
    // Style slots repeat: the profile after the last slot takes the first style again.
    const Curve_Style &slot = pref.curves[(i - 1) % Profile_Slots];
    // The shortest of the stated count and the two arrays bounds every loop and curve below.
    const int n = std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
    if (n <= 0)
        return;
    const bool mono = trim(info.kind) == "MONO";
    w::IGrLineWidth(1);
    w::IGrColourN(slot.marker_colour);
    Draw_Curve_Markers(p.x, p.y, n, xmin, xmax, slot.marker_type, slot.marker_size);
    // Profiles of kind MONO get error bars in place of a joining line. Stored variances are turned
    // into deviations by the root, with negative ones taken as 0 to avoid a NaN. A sigma array
    // shorter than the points gives no bars.
    if (mono && static_cast<int>(p.sigma.size()) >= n) {
        auto &e = work_values();
        e.resize(n);
        for (int j = 0; j < n; ++j)
            e[j] = p.sigma_is_variance ? std::sqrt(std::max(0.0f, p.sigma[j])) : p.sigma[j];
        w::IGrColourN(slot.line_colour);
        Draw_Error_Bars(p.x, p.y, e, n, xmin, xmax);
    }
    // A negative line style means markers only.
    if (!mono && slot.line_style >= 0) {
        w::IGrColourN(slot.line_colour);
        w::IGrLineWidth(static_cast<float>(slot.line_width));
        Draw_Curve_Line(p.x, p.y, n, xmin, xmax);
    }
    if (l.ProfileIsRietveld[i - 1] && !p.calculated.empty()) {
        w::IGrLineWidth(static_cast<float>(pref.ycalc.line_width));
        w::IGrColourN(pref.ycalc.colour);
        Draw_Curve_Line(p.x, values(p.calculated, n), n, xmin, xmax);
    }
    if (pref.show_excluded && info.nexcl > 0)
        draw_excluded_regions(p, info, slot, xmin, xmax);
    w::IGrLineWidth(1);
}

int tick_colour(const Diffraction_Pattern &p, const Profile_Info &info, int r, bool magnetic) {
    const int base = Plot_Preferences.reflection_colour;
    if (trim(p.scattering_variable) == "Distance" && p.legend_x.find("ixel") == std::string::npos) {
        // Codes pick a colour from 1 upwards and wrap at 20, so code 23 takes the third entry. A
        // missing code, or a remainder below 1, takes the first.
        int c = r < static_cast<int>(info.hkl_code.size()) ? info.hkl_code[r] % 20 : 0;
        if (c < 1)
            c = 1;
        return distance_colours[c - 1];
    }
    if (!magnetic || r >= static_cast<int>(info.label.size()))
        return base;
    // The longer text is tested first because it contains the shorter one; in the other order the
    // combined label would never be recognised.
    const std::string &label = info.label[r];
    if (label.find("Nuc.+Mag.") != std::string::npos)
        return 65536 * 255;
    if (label.find("Mag.") != std::string::npos)
        return 255;
    return base;
}

void draw_refinement(int n, float xmin, float xmax) {
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    const auto &pref = Plot_Preferences;
    // The active profile is a 1-based number and has to lie among the n profiles being drawn.
    const int active = l.ProfilePRFactive;
    if (active < 1)
        Plot_Fault("Fault /vuviz_graphics/plot_graph2d/034");
    if (active > n)
        Plot_Fault("Fault /vuviz_graphics/plot_graph2d/035");
    const auto &p = l.Profiles[active - 1];
    const auto &info = l.ProfileInfos[active - 1];
    const bool mono = trim(info.kind) == "MONO";
    const int npts = std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
    const bool magnetic = std::any_of(info.label.begin(), info.label.end(), [](const auto &t) {
        return t.find("Mag.") != std::string::npos;
    });
    // The calculated values are cut to the observed count, so the subtraction further down can
    // index both arrays up to ncalc. With no calculated values, both that curve and the difference
    // are left out.
    const auto ycalc = values(p.calculated, npts);
    const int ncalc = static_cast<int>(ycalc.size());
    if (s.ShowYcalc && ncalc > 0) {
        w::IGrColourN(pref.ycalc.colour);
        if (!mono) {
            w::IGrLineWidth(static_cast<float>(pref.ycalc.line_width));
            Draw_Curve_Line(p.x, ycalc, ncalc, xmin, xmax);
        } else {
            w::IGrLineWidth(1);
            Draw_Curve_Markers(p.x, ycalc, ncalc, xmin, xmax, pref.ycalc.marker_type,
                               pref.ycalc.marker_size);
        }
    }
    if (s.ShowDifference && ncalc > 0) {
        // The differences are stored around 0; DiffBase, passed as the last argument of the
        // drawing call, moves them down to their own row below the data.
        auto &d = work_values();
        d.resize(ncalc);
        for (int j = 0; j < ncalc; ++j)
            d[j] = p.y[j] - ycalc[j];
        w::IGrColourN(pref.ydiff.colour);
        if (mono) {
            w::IGrLineWidth(1);
            Draw_Curve_Markers(p.x, d, ncalc, xmin, xmax, pref.ydiff.marker_type,
                               pref.ydiff.marker_size, s.DiffBase);
        } else {
            const int regions = std::clamp(info.nexcl, 0, Max_Excluded_Regions);
            for (int k = 0; k < regions; ++k) {
                const float lo = std::trunc(info.excl_low[k]), hi = std::trunc(info.excl_high[k]);
                for (int j = 0; j < ncalc; ++j)
                    if (lo <= p.x[j] && p.x[j] <= hi)
                        d[j] = 0;
            }
            w::IGrLineWidth(static_cast<float>(pref.ydiff.line_width));
            Draw_Curve_Line(p.x, d, ncalc, xmin, xmax, s.DiffBase);
        }
    }
    // The background has no style of its own here and borrows the colour and markers of the
    // difference curve.
    if (s.ShowBackground) {
        const auto bg = values(p.background, npts);
        w::IGrColourN(pref.ydiff.colour);
        w::IGrLineWidth(1);
        Draw_Curve_Markers(p.x, bg, static_cast<int>(bg.size()), xmin, xmax, pref.ydiff.marker_type,
                           pref.ydiff.marker_size);
    }
    w::IGrLineWidth(static_cast<float>(pref.reflection_width));
    if (s.ShowReflections && info.nphases >= 1) {
        // The stated reflection count is limited by the shorter of the two arrays read in the
        // loop.
        const int nref = std::min(
            info.nref, static_cast<int>(std::min(info.position.size(), info.phase.size())));
        for (int r = 0; r < nref; ++r) {
            const int q = info.phase[r];
            // Rows exist for the first 16 phases only.
            if (q < 1 || q > std::min(info.nphases, Max_Tick_Phases))
                continue;
            const float x = info.position[r];
            if (x < xmin || x > xmax)
                continue;
            w::IGrColourN(tick_colour(p, info, r, magnetic));
            // The row offsets count upwards from DiffBase. With DiffBase -140, a span of 140 and
            // one phase, the tick runs from -50 to -85.
            w::IGrJoin(x, s.DiffBase + s.TickTop[q - 1], x, s.DiffBase + s.TickBottom[q - 1]);
        }
    }
    w::IGrLineWidth(1);
}

void draw_title(int n) {
    const auto &l = Profile_List;
    const auto &pref = Plot_Preferences;
    if (n < 1)
        return;
    // The fallback title is that of the last profile drawn, without anything from "CELL:" onwards.
    std::string fallback(trim(l.Profiles[n - 1].title));
    if (const auto cut = fallback.find("CELL:"); cut != std::string::npos)
        fallback = std::string(trim(fallback.substr(0, cut)));
    std::string text;
    // Several profiles share the multi title, cut to 50 characters. A single profile uses the
    // preference title only if it has at least 5 characters after trimming; "Run" would give way
    // to the profile's own title.
    if (n > 1)
        text = pref.multi_title.substr(0, 50);
    else
        text =
            trim(pref.single_title).size() >= 5 ? std::string(trim(pref.single_title)) : fallback;
    Draw_Plot_Title(text);
}

void draw_axis_titles() {
    auto &s = Plot_State;
    const auto &l = Profile_List;
    const int yplace = Plot_Preferences.ylabel_style.position;
    // The first profile's own legend replaces the shared one in Plot_State and stays there after
    // this redraw. A loaded refinement profile keeps the present text.
    if (yplace >= 2 && yplace <= 10) {
        const std::string own(trim(l.Profiles[0].legend_y));
        if (!own.empty() && !l.PrfLoaded)
            s.YLegend = own.substr(0, 30);
    }
    Draw_Axis_Titles(s.XLegend, s.YLegend);
}

void draw_legend(int n) {
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    const auto &pref = Plot_Preferences;
    const int position = pref.legend_style.position;
    // Only positions 2 to 4 show a legend, and more than 32 loaded profiles suppress it.
    if (position < 2 || position > 4 || l.nperfiles > 32)
        return;
    const float x = (position == 2 ? 0.18f : position == 3 ? 0.7f : 0.87f) * s.PageXmax;
    for (int i = 1; i <= n; ++i) {
        const Curve_Style &slot = pref.curves[(i - 1) % Profile_Slots];
        // Entries go down by 0.02 of the page height: the first stands at 0.8, the 32nd at 0.18.
        const float y = (0.8f - 0.02f * static_cast<float>(i - 1)) * s.PageYmax;
        Draw_Legend_Key(x, y, slot);
        Text_Style style = pref.legend_style;
        style.colour = slot.line_colour;
        Select_Text_Style(style);
        // Lowering the text by half its height centres it on the key.
        w::IGrCharOut(x + 0.04f * s.PageXmax, y - 0.5f * Get_Font_Height(style.size) * s.PageYmax,
                      trim(l.ProfileInfos[i - 1].file_name));
    }
    w::WGrTextFontReset();
}

} // namespace

void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax) {
    auto &s = Plot_State;
    const auto &l = Profile_List;
    const auto &pref = Plot_Preferences;
    n = std::clamp(n, 0, l.nperfiles);
    New_Backing_Bitmap();
    // The window is recorded as requested, before an empty one is widened below.
    s.DrawnXmin = xmin;
    s.DrawnXmax = xmax;
    s.DrawnYmin = ymin;
    s.DrawnYmax = ymax;
    // A window of no width or height cannot be drawn: keep it finite for the kit.
    if (!(xmax > xmin))
        xmax = xmin + 1;
    if (!(ymax > ymin))
        ymax = ymin + 1;

    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(pref.frame_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrColourN(pref.frame_foreground);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    // Back to outlines, so that the frame rectangles drawn later do not fill over the plot.
    w::IGrFillPattern(w::FillOutline);

    Select_Plot_Area(xmin, xmax, ymin, ymax);
    // From here coordinates are data units, and clipping keeps curves and ticks inside the frame.
    // It is switched off before the page is selected again, as titles and scales stand outside the
    // plot area.
    w::IGrClipRectangle(xmin, ymin, xmax, ymax);
    for (int i = 1; i <= n; ++i)
        if (l.ProfileVisible[i - 1])
            draw_profile(i, xmin, xmax);
    // The refinement curves come last and so lie over the profiles. They do not depend on
    // ProfileVisible: hiding the active profile leaves its ticks and difference on show.
    if (l.PrfLoaded)
        draw_refinement(n, xmin, xmax);
    w::IGrClipOff();
    Select_Page();

    draw_title(n);
    w::IGrLineWidth(1);
    Draw_Y_Scale(ymin, ymax, pref.yscale_style);
    // Covers the part of the y scale below zero with the page background, so it has to follow
    // Draw_Y_Scale and precede Draw_X_Scale, whose numbers it could otherwise cover. For a window
    // from -200 to 1050, zero lies 200 / 1250 = 0.16 of the way up the plot area. A window
    // starting at or above zero needs no cover.
    if (l.PrfLoaded && pref.hide_negative) {
        const float bottom = s.AreaYlow * s.PageYmax;
        const float v =
            bottom + (0 - ymin) / (ymax - ymin) * (s.AreaYhigh - s.AreaYlow) * s.PageYmax;
        if (v > bottom) {
            w::IGrFillPattern(w::FillSolid);
            w::IGrColourN(pref.frame_background);
            w::IGrRectangle(0, 0.9f * bottom, s.AreaXlow * s.PageXmax, 0.9f * v);
            w::IGrFillPattern(w::FillOutline);
        }
    }
    Draw_X_Scale(xmin, xmax, pref.xscale_style);
    draw_axis_titles();

    if (s.ViewTargetCentred) {
        w::IGrLineWidth(1);
        w::IGrColourN(0);
        w::IGrJoin(0.5f * s.PageXmax, s.AreaYlow * s.PageYmax, 0.5f * s.PageXmax,
                   s.AreaYhigh * s.PageYmax);
        w::IGrJoin(s.AreaXlow * s.PageXmax, 0.5f * s.PageYmax, s.AreaXhigh * s.PageXmax,
                   0.5f * s.PageYmax);
        w::IGrRectangle(500, 320, 700, 480);
        w::IGrRectangle(400, 240, 800, 560);
    }
    // The frame is drawn again as a thicker outline after the curves, which may have run over its
    // edge.
    w::IGrLineWidth(2);
    w::IGrColourN(0);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    w::IGrLineWidth(1);
    draw_legend(n);
    Show_Backing_Bitmap();
}

} // namespace lkrn_plotter
