// The plane view of the reciprocal lattice, the title screen and the fit of the drawing units.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gui-kit/winteracter.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "visualiser/reflection_lists.h"
#include "visualiser/visualiser_records.h"
#include "visualiser/window/kalvue_window.h"

namespace lkrn_kalvue {

namespace {

namespace w = lkrn_winteracter;
namespace kv = lkrn_visualiser;
namespace mg = lkrn_math_general;
namespace rt = lkrn_runtime;

constexpr int Black = 0;
constexpr int Blue = 16711680;
constexpr int Yellow = 255 + 256 * 255;
constexpr int White = 16777215;
constexpr int Family_101 = 101;
constexpr int Family_103 = 103;
// Drawing units are pixels in the plane view.
constexpr float Min_Spot_Radius = 2.0f;

// Outlives a draw: for a section kind outside 1 to 4 Draw_Section_View builds no new text and
// draws this one again.
std::string caption;

// Two opposite corners of the drawing area, in the order IGrUnits takes them.
struct Units {
    float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};
// The units last set by set_units, whichever target was selected then. Draw_Section_View and
// Apply_View_Units put them back into force after another window or bitmap has used its own.
Units units;

// Unit changes in the plane view go through here, so that the record and the library agree. A
// direct IGrUnits call would leave clear_to_black filling the wrong rectangle.
void set_units(const Units &u) {
    units = u;
    w::IGrUnits(u.x1, u.y1, u.x2, u.y2);
}

// The drawing's background is black, as the picture's spots and texts expect.
void clear_to_black() {
    // Works on the target selected at the moment. It leaves black as the current colour, so
    // callers set their own before drawing.
    w::IGrAreaClear();
    w::IGrColourN(Black);
    w::IGrFillPattern(w::FillSolid);
    w::IGrRectangle(units.x1, units.y1, units.x2, units.y2);
    w::IGrFillPattern(w::FillOutline);
}

// Both selections are needed before drawing: the profile window or the bitmap of the 3D view may
// have been the target last.
void select_main() {
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
}

// The indices of a plane reflection in the current layer (kinds 1 to 3 fix one index).
kv::Vec3i layer_indices(const lkrn_reflections_utilities::Reflection_Type &r) {
    // Works on a copy, so the stored plane reflection keeps its own indices. With kind 3 and
    // layer[2] = 2, (1, 1, 0) becomes (1, 1, 2).
    kv::Vec3i h = r.H;
    const int kind = kv::Vis_View.section_kind;
    if (kind >= 1 && kind <= 3)
        h[static_cast<std::size_t>(kind - 1)] =
            kv::Vis_View.layer[static_cast<std::size_t>(kind - 1)];
    return h;
}

bool absent(const kv::Vec3i &h) {
    return lkrn_reflections_utilities::hkl_absenti(h, kv::Vis_Data.space_group);
}

// The head's size is fixed in current drawing units, whatever the arrow's length, so it suits the
// small units of the axes key and not the pixel units of the plane.
void arrow(float x1, float y1, float x2, float y2) {
    w::IGrJoin(x1, y1, x2, y2);
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::hypot(dx, dy);
    // A zero length has no direction to divide out, so no head is drawn.
    if (len <= 0.0f)
        return;
    const float ux = dx / len, uy = dy / len, head = 0.015f;
    // The tip and two base corners, 0.015 back and 0.0075 to either side. An arrow along x ending
    // at (0.1, 0) has its base corners at (0.085, -0.0075) and (0.085, 0.0075).
    const float xs[3] = {x2, x2 - head * ux - 0.5f * head * uy, x2 - head * ux + 0.5f * head * uy};
    const float ys[3] = {y2, y2 - head * uy + 0.5f * head * ux, y2 - head * uy - 0.5f * head * ux};
    w::IGrFillPattern(w::FillSolid);
    w::IGrPolygon(xs, ys, 3);
    w::IGrFillPattern(w::FillOutline);
}

std::string vector_text(const kv::Vec3i &v) {
    // Each index takes four columns, so (1, 0, -1) becomes "   1   0  -1"; callers trim the right
    // end only and the leading blanks stay.
    return rt::write_fmt("(3i4)", {v[0], v[1], v[2]});
}

// "a*", "b*" or "c*" for a reciprocal axis, the indices for any other vector.
std::string axis_name(const kv::Vec3 &u) {
    // The match is exact and for the positive direction only: (0, 1, 0) gives "b*", while (0, -1,
    // 0) falls through to its indices.
    static const char *const names[3] = {"a*", "b*", "c*"};
    for (std::size_t i = 0; i < 3; ++i)
        if (u[i] == 1.0f && u[(i + 1) % 3] == 0.0f && u[(i + 2) % 3] == 0.0f)
            return names[i];
    return lkrn_text::trimmed_right(vector_text({kv::nint(u[0]), kv::nint(u[1]), kv::nint(u[2])}));
}

int plane_count() {
    const auto &pr = kv::Vis_Data.plane_reflections;
    // The reflections and their points are parallel lists read with one index. The smallest of the
    // count and the two sizes keeps that index inside both.
    return std::min(pr.NRef,
                    static_cast<int>(std::min(pr.Ref.size(), kv::Vis_Data.plane_points.size())));
}

} // namespace

// Replaces the fitted units with the 0 to 1 square, so Fit_View_Units has to run again before a
// plane is drawn.
void Clear_Graphics_Area() {
    select_main();
    w::WGrTextFontReset();
    w::IGrClipOff();
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    set_units({0.0f, 0.0f, 1.0f, 1.0f});
    clear_to_black();
}

// Like Clear_Graphics_Area it leaves the 0 to 1 units in force, so a view drawn afterwards needs a
// new fit.
void Draw_Title_Screen() {
    select_main();
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    set_units({0.0f, 0.0f, 1.0f, 1.0f});
    w::IGrColourN(Black);
    w::IGrFillPattern(w::FillSolid);
    w::IGrRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrColourN(Yellow);
    w::IGrCharJustify('C');
    w::WGrTextFont(Family_103, w::FontBold, 0.04f, 0.06f);
    w::IGrCharOut(0.5f, 0.65f, "Kalvuegraph");
    w::WGrTextFont(Family_101, w::FontBold, 0.015f, 0.03f);
    w::IGrCharOut(0.5f, 0.35f, std::string(Version) + "  " + Version_Date);
    w::WGrTextFont(Family_101, w::FontNormal, 0.015f, 0.03f);
    w::IGrFillPattern(w::FillOutline);
}

// Finds the extent of the current view, then chooses one scale for both axes and margins that make
// a drawing unit one pixel of the main window. Points are stored unscaled, so the drawing methods
// multiply them by the scale set here; a change of window size or of the points calls for a new
// fit.
void Fit_View_Units() {
    kv::Visualiser_View &v = kv::Vis_View;
    const kv::Visualiser_Data &d = kv::Vis_Data;
    v.scale = 1.0f;
    const float W = static_cast<float>(w::WInfoWindowWidth(0));
    const float H = static_cast<float>(w::WInfoWindowHeight(0));
    const float big = std::numeric_limits<float>::max();
    float x_min = big, x_max = -big, y_min = big, y_max = -big;
    bool have = false;
    if (v.view_2d) {
        const int n = plane_count();
        for (int i = 0; i < n; ++i) {
            const kv::Vec3 &p = d.plane_points[static_cast<std::size_t>(i)];
            x_min = std::min(x_min, p[0]);
            x_max = std::max(x_max, p[0]);
            y_min = std::min(y_min, p[1]);
            y_max = std::max(y_max, p[1]);
        }
        have = true;
    } else if (v.view_3d) {
        // With ed_loaded the extent is the square reaching 1 / d_min on each side of the origin,
        // and the spots are not looked at.
        if (d.ed_loaded) {
            x_min = y_min = -1.0f / d.d_min;
            x_max = y_max = 1.0f / d.d_min;
        } else {
            for (int i = 0; i < d.n_spots && i < static_cast<int>(d.spots.size()); ++i) {
                const kv::Spot &s = d.spots[static_cast<std::size_t>(i)];
                x_min = std::min(x_min, s[0]);
                x_max = std::max(x_max, s[0]);
                y_min = std::min(y_min, s[1]);
                y_max = std::max(y_max, s[1]);
            }
            // True only if a spot was seen. The extent is widened evenly about zero, which puts
            // the origin at the centre: x from -0.2 to 0.5 becomes -0.5 to 0.5.
            if (x_min <= x_max) {
                const float mx = std::max(std::abs(x_min), std::abs(x_max));
                const float my = std::max(std::abs(y_min), std::abs(y_max));
                x_min = -mx;
                x_max = mx;
                y_min = -my;
                y_max = my;
            }
        }
        have = true;
    }
    // With neither view on, the extent from the previous fit in Vis_View is used again.
    if (have) {
        // No points, or one line of them: the resolution limit on that axis.
        const float limit = d.d_min > 0.0f ? 1.0f / d.d_min : 1.0f;
        // Without points the minimum is still above the maximum and the difference is negative;
        // the negated test catches that case as well as zero.
        if (!(x_max - x_min > 0.0f)) {
            x_min = -limit;
            x_max = limit;
        }
        if (!(y_max - y_min > 0.0f)) {
            y_min = -limit;
            y_max = limit;
        }
        v.x_min = x_min;
        v.x_max = x_max;
        v.y_min = y_min;
        v.y_max = y_max;
    }
    const float dx = v.x_max - v.x_min, dy = v.y_max - v.y_min;
    if (!(dx > 0.0f) || !(dy > 0.0f))
        return; // no fit yet: the units stay
    // The tighter axis decides and fills nine tenths of the window. For 800 x 600 pixels and an
    // extent of 2 by 2 the scale is min(360, 270) = 270, the margins are 130 and 30, and with the
    // extent centred on zero the units run from -400 to 400 and from -300 to 300.
    v.scale = std::min(0.9f * W / dx, 0.9f * H / dy);
    const float mx = (W - dx * v.scale) / 2.0f;
    const float my = (H - dy * v.scale) / 2.0f;
    select_main();
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    set_units({v.x_min * v.scale - mx, v.y_min * v.scale - my, v.x_max * v.scale + mx,
               v.y_max * v.scale + my});
}

// Acts on the target already selected. Draw_3D_View calls it after choosing the bitmap, so that
// the bitmap takes the window's fit.
void Apply_View_Units() {
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    set_units(units);
}

// Fills the rectangle of the recorded units, so Apply_View_Units must come first on a newly
// selected target.
void Clear_To_Black() {
    clear_to_black();
}

// Repaints everything from the state in Vis_View and Vis_Data. The order is the stacking: the cell
// net lies lowest, then the spots, the origin marker, intensities, absences and circles, with the
// key and caption on top. It uses the existing fit and does not compute one.
void Draw_Section_View() {
    const kv::Visualiser_View &v = kv::Vis_View;
    select_main();
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    set_units(units);
    clear_to_black();
    w::IGrLineWidth(1.0f);
    if (v.show_cell_grid)
        Draw_Cell_Grid();
    Draw_Section_Spots();
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(Blue);
    w::IGrMarker(0.0f, 0.0f, 1);
    if (v.show_intensities)
        Draw_Intensity_Spots();
    if (v.show_absences)
        Draw_Absent_Spots();
    if (v.show_circles)
        Draw_Resolution_Circles();
    Draw_Axes_Key();
    const int kind = v.section_kind;
    if (kind >= 1 && kind <= 3) {
        static const char *const names[3] = {"H= ", "K= ", "L= "};
        // The number is trimmed because the format pads it to four columns: kind 3 with layer 1
        // gives "L= 1".
        caption = names[kind - 1] + lkrn_text::trimmed(rt::write_fmt(
                                        "(i4)", {v.layer[static_cast<std::size_t>(kind - 1)]}));
    } else if (kind == 4) {
        caption = "View [uvw]= " + lkrn_text::trimmed_right(vector_text(v.zone_uvw));
    }
    Draw_Caption(caption);
}

// Lays the first plane vector along x and the second at its angle in the reciprocal metric. The
// net has to follow the same convention as plane_points to pass through the spots.
void Draw_Cell_Grid() {
    const kv::Visualiser_View &v = kv::Vis_View;
    const kv::Visualiser_Data &d = kv::Vis_Data;
    const kv::Mat3 &G = d.cells[0].GR;
    const float a1 = mg::norm_r(v.plane_u1.e, G);
    const float a2 = mg::norm_r(v.plane_u2.e, G);
    // These lengths and d_min are divisors below; the negated tests also turn away values that are
    // not numbers.
    if (!(a1 > 0.0f) || !(a2 > 0.0f) || !(d.d_min > 0.0f))
        return;
    const float c = mg::scalar_r(v.plane_u1.e, v.plane_u2.e, G) / (a1 * a2);
    // Rounding can bring the squared cosine slightly above 1 for nearly parallel vectors, and the
    // root of a negative number would spoil every line of the net.
    const float s = std::sqrt(1.0f - std::min(1.0f, c * c));
    const float e1x = a1 * v.scale, e1y = 0.0f;
    const float e2x = a2 * c * v.scale, e2y = a2 * s * v.scale;
    // Steps needed to reach 1 / d_min along each vector, with one to spare: d_min 1 and a length
    // of 0.1 give 10 + 1 = 11, so i runs from -11 to 11.
    const int m1 = kv::nint(1.0f / (d.d_min * a1)) + 1;
    const int m2 = kv::nint(1.0f / (d.d_min * a2)) + 1;
    w::IGrLineWidth(1.0f);
    for (int i = -m1; i <= m1; ++i)
        for (int j = -m2; j <= m2; ++j) {
            const float px = static_cast<float>(i) * e1x + static_cast<float>(j) * e2x;
            const float py = static_cast<float>(i) * e1y + static_cast<float>(j) * e2y;
            // The two edges that start at the origin are blue and so show the plane's own vectors.
            w::IGrColourN(i == 0 && j == 0 ? Blue : v.grid_colour);
            // Each node draws its edges forward only. The last node of a row or column has none,
            // which closes the net at its border.
            if (i < m1)
                w::IGrJoin(px, py, px + e1x, py + e1y);
            if (j < m2)
                w::IGrJoin(px, py, px + e2x, py + e2y);
        }
}

// A change of layer does not move the points: it alters only the indices tested here, and so which
// spots are missing as absent.
void Draw_Section_Spots() {
    const kv::Visualiser_View &v = kv::Vis_View;
    const kv::Visualiser_Data &d = kv::Vis_Data;
    w::IGrColourN(v.spot_colour);
    w::IGrFillPattern(w::FillSolid);
    const int n = plane_count();
    for (int i = 0; i < n; ++i) {
        const auto &r = d.plane_reflections.Ref[static_cast<std::size_t>(i)];
        const kv::Vec3i h = layer_indices(r);
        // The origin of the plane is a reflection only in a layer off the origin.
        if (h == kv::Vec3i{} || absent(h))
            continue;
        const kv::Vec3 &p = d.plane_points[static_cast<std::size_t>(i)];
        // A tenth of a drawing unit is a tenth of a pixel, which draws nothing: a dot of a few
        // pixels instead.
        w::IGrCircle(p[0] * v.scale, p[1] * v.scale, std::max(0.1f, Min_Spot_Radius));
    }
    w::IGrFillPattern(w::FillOutline);
}

int Intensity_Level(float value, float v_min, float step) {
    // A zero step means that all values are equal; they share the lowest level.
    if (!(step > 0.0f))
        return 1;
    const float level = (value - v_min) / step;
    // Tested before the rounding, so that an infinite quotient or one that is not a number is
    // never converted to an integer. With v_min 0 and step 10, a value of 44 gives level 4, while
    // 3 rounds to 0 and is raised to 1.
    if (!(level < 18.0f))
        return 18;
    return std::clamp(kv::nint(level), 1, 18);
}

void Draw_Intensity_Spots() {
    kv::Visualiser_View &v = kv::Vis_View;
    kv::Visualiser_Data &d = kv::Vis_Data;
    const int n_obs = std::min(d.reflections.NRef, static_cast<int>(d.reflections.Ref.size()));
    if (n_obs <= 0)
        return;
    // Takes the reflection by writable reference because kind 2 also stores the difference in
    // Spare2.
    const auto value = [&](lkrn_reflections_utilities::Reflection_Type &r) {
        switch (v.intensity_kind) {
        case 1:
            return r.Fc;
        case 2:
            r.Spare2 = r.Fo - r.Fc;
            return r.Spare2;
        default:
            return r.Fo;
        }
    };
    float v_min = std::numeric_limits<float>::max(), v_max = -v_min;
    // The range covers the whole list, not just the current layer, so a colour stands for the same
    // value in every layer.
    for (int i = 0; i < n_obs; ++i) {
        const float x = value(d.reflections.Ref[static_cast<std::size_t>(i)]);
        v_min = std::min(v_min, x);
        v_max = std::max(v_max, x);
    }
    const float q = std::abs(v_max - v_min) / 18.0f;
    const int kind = v.section_kind;
    const int n = plane_count();
    w::IGrFillPattern(w::FillSolid);
    for (int o = 0; o < n_obs; ++o) {
        lkrn_reflections_utilities::Reflection_Type &ro =
            d.reflections.Ref[static_cast<std::size_t>(o)];
        // For kinds 1 to 3 the fixed index is checked here once against the layer, which spares
        // the inner loop for reflections of other layers.
        if (kind >= 1 && kind <= 3 &&
            ro.H[static_cast<std::size_t>(kind - 1)] != v.layer[static_cast<std::size_t>(kind - 1)])
            continue;
        const float vo = value(ro);
        for (int p = 0; p < n; ++p) {
            const auto &rp = d.plane_reflections.Ref[static_cast<std::size_t>(p)];
            bool match = false;
            // Only the two free indices are compared for kinds 1 to 3, as the plane list's own
            // fixed index need not be that of the layer. Kind 4 needs all three, and any other
            // kind matches nothing.
            switch (kind) {
            case 1:
                match = ro.H[1] == rp.H[1] && ro.H[2] == rp.H[2];
                break;
            case 2:
                match = ro.H[0] == rp.H[0] && ro.H[2] == rp.H[2];
                break;
            case 3:
                match = ro.H[0] == rp.H[0] && ro.H[1] == rp.H[1];
                break;
            case 4:
                match = ro.H == rp.H;
                break;
            default:
                break;
            }
            if (!match)
                continue;
            const int level = Intensity_Level(vo, v_min, q);
            w::IGrColourN(v.level_colours[static_cast<std::size_t>(level - 1)]);
            const kv::Vec3 &pp = d.plane_points[static_cast<std::size_t>(p)];
            // The radius grows with the level, from 1/36 of spot_unit at level 1 to half of it at
            // level 18, and is then scaled to pixels.
            w::IGrCircle(pp[0] * v.scale, pp[1] * v.scale,
                         static_cast<float>(level) * v.spot_unit / 36.0f * v.scale);
        }
    }
    w::IGrFillPattern(w::FillOutline);
}

void Draw_Absent_Spots() {
    const kv::Visualiser_View &v = kv::Vis_View;
    const kv::Visualiser_Data &d = kv::Vis_Data;
    // No fill pattern is set here: the circles come out hollow because the spot drawing before
    // this ends by restoring the outline pattern.
    w::IGrColourN(v.absence_colour);
    const int n = plane_count();
    for (int i = 0; i < n; ++i) {
        const auto &r = d.plane_reflections.Ref[static_cast<std::size_t>(i)];
        // The absence test uses the indices of the current layer, as Draw_Section_Spots does, so a
        // reflection skipped there as absent is the one marked here.
        if (r.S < d.d_min || !absent(layer_indices(r)))
            continue;
        const kv::Vec3 &p = d.plane_points[static_cast<std::size_t>(i)];
        w::IGrCircle(p[0] * v.scale, p[1] * v.scale, 0.15f * v.spot_unit * v.scale);
    }
}

// A circle is drawn through a plane point, not at a computed radius: the point is the one whose S
// comes closest to the requested value, so the circle can differ a little from that value.
void Draw_Resolution_Circles() {
    const kv::Visualiser_View &v = kv::Vis_View;
    const kv::Visualiser_Data &d = kv::Vis_Data;
    const int n = plane_count();
    if (n <= 0)
        return;
    for (int i = 0; i < std::min(v.n_circles, 10); ++i) {
        const float dc = v.circle_d[static_cast<std::size_t>(i)];
        if (dc < d.d_min)
            continue;
        int best = -1;
        float best_diff = std::numeric_limits<float>::max();
        for (int j = 0; j < n; ++j) {
            const float diff =
                std::abs(d.plane_reflections.Ref[static_cast<std::size_t>(j)].S - dc);
            // The first point within 0.001 ends the search; otherwise the nearest one is taken,
            // and the earlier of two equally near. For a circle of 2.0 and values of 2.3 and 1.9,
            // the second point sets the radius.
            if (diff <= 0.001f) {
                best = j;
                break;
            }
            if (diff < best_diff) {
                best_diff = diff;
                best = j;
            }
        }
        if (best < 0) // only the origin, whose spacing matches no circle
            continue;
        const kv::Vec3 &p = d.plane_points[static_cast<std::size_t>(best)];
        w::IGrColourN(v.circle_colour[static_cast<std::size_t>(i)]);
        w::IGrFillPattern(w::FillOutline);
        w::IGrCircle(0.0f, 0.0f, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * v.scale);
    }
}

void Draw_Axes_Key() {
    const kv::Visualiser_View &v = kv::Vis_View;
    const kv::Mat3 &G = kv::Vis_Data.cells[0].GR;
    const int kind = v.section_kind;
    if (kind < 1 || kind > 4)
        return;
    // The plane's units are square (a fit on pixels): the key is drawn in units of the drawing's
    // height on both axes, so that its angle is the plane's whatever the window's shape.
    const Units saved = units;
    const float span_x = saved.x2 - saved.x1, span_y = saved.y2 - saved.y1;
    // An 800 x 600 window gives an aspect of 1.333, so the key's units run from 0 to 1.333 across
    // and 0 to 1 up, and a length is the same in both directions.
    const float aspect = span_x > 0.0f && span_y > 0.0f ? span_x / span_y : 1.0f;
    set_units({0.0f, 0.0f, aspect, 1.0f});
    w::IGrColourN(White);
    w::IGrCharJustify('L');
    w::WGrTextFont(Family_101, w::FontBold + w::FontItalic, 0.008f, 0.02f);
    // The plane's first vector lies across, its second at their angle in the reciprocal metric,
    // as the plane is drawn.
    const float n1 = mg::norm_r(v.plane_u1.e, G), n2 = mg::norm_r(v.plane_u2.e, G);
    // The clamp keeps 1 - c * c from going negative in the root below; a vector of zero length
    // gives a right angle instead of a division by zero.
    const float c =
        n1 > 0.0f && n2 > 0.0f
            ? std::clamp(mg::scalar_r(v.plane_u1.e, v.plane_u2.e, G) / (n1 * n2), -1.0f, 1.0f)
            : 0.0f;
    std::string first, second;
    if (kind == 4) {
        first = lkrn_text::trimmed_right(vector_text(v.user_u1));
        second = lkrn_text::trimmed_right(vector_text(v.user_u2));
    } else {
        first = axis_name(v.plane_u1);
        second = axis_name(v.plane_u2);
    }
    constexpr float length = 0.08f;
    // An obtuse angle points the second arrow left: the key moves right to keep it whole.
    const float x0 = 0.02f * aspect + length * std::max(0.0f, -c), y0 = 0.02f;
    // With c = -0.5 the start moves right by 0.04 and the tip lies 0.04 to its left, back at the
    // margin of 0.02 * aspect; the tip's height is 0.02 + 0.08 * 0.866 = 0.089.
    const float tip_x = x0 + length * c, tip_y = y0 + length * std::sqrt(1.0f - c * c);
    arrow(x0, y0, x0 + length, y0);
    w::IGrCharOut(x0 + length + 0.01f, y0, first);
    arrow(x0, y0, tip_x, tip_y);
    w::IGrCharOut(kind == 4 ? tip_x : tip_x + 0.01f, tip_y, second);
    w::WGrTextFont(Family_101, w::FontNormal, 0.013333f, 0.033333f);
    // The fitted units must return, since the next redraw takes them from the record.
    set_units(saved);
}

// Positions the text as a fraction of the window in 0 to 1 units, whatever the current fit, then
// restores that fit. The justification stays at right, so later text has to set its own.
void Draw_Caption(std::string_view text) {
    const Units saved = units;
    set_units({0.0f, 0.0f, 1.0f, 1.0f});
    w::IGrCharJustify('R');
    w::WGrTextFont(Family_101, w::FontBold, 0.01f, 0.03f);
    w::IGrColourN(Yellow);
    w::IGrCharOut(0.95f, 0.95f, lkrn_text::trim_right(text));
    w::WGrTextFont(Family_101, w::FontNormal, 0.013333f, 0.033333f);
    set_units(saved);
}

// Holds the text built by Draw_Section_View; a text given directly to Draw_Caption is not recorded
// here.
const std::string &Section_Caption() {
    return caption;
}

} // namespace lkrn_kalvue
