// The frame image: a part of Detector_Image drawn as a coloured contour map with title,
// axis labels, numbered axes and a frame, off screen and then copied to the drawing pane.
#include "plotter/detector/detector_mode.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_graphics.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;
using lkrn_math_general::locate_rb;
using lkrn_math_general::nint;

// The id counts from 1 and picks slot id - 1 without a check, so a caller must keep it between 1
// and the number of plot regions; id 0 would wrap to a huge index.
void Set_Plot_Region(int id, const Plot_Region &region) {
    Detector_View.Plot_Regions[static_cast<std::size_t>(id - 1)] = region;
}

// The reference points into the shared view state, so a later Set_Plot_Region or
// Plot_Detector_Frame changes what it shows. Copy the region to keep its old values.
const Plot_Region &Get_Plot_Region(int id) {
    return Detector_View.Plot_Regions[static_cast<std::size_t>(id - 1)];
}

// Turns axis limits into image indices that count from 1 and include both ends. In the pixel view
// a coordinate is itself an index and is rounded, so 2.6 gives 3; in the reciprocal view the
// limits are looked up in the axis values of the section.
void Frame_Index_Range(float xmin, float xmax, float ymin, float ymax, int &i1, int &i2, int &j1,
                       int &j2) {
    const auto &v = Detector_View;
    if (!v.Recip_View) {
        i1 = nint(xmin);
        i2 = nint(xmax);
        j1 = nint(ymin);
        j2 = nint(ymax);
    } else {
        // This choice of axes must agree with section_axes, which shapes the image: H and K for a
        // view along L, H and L along K, otherwise K and L.
        const std::vector<float> &x = v.View_Along_L || v.View_Along_K ? v.H_Values : v.K_Values;
        const std::vector<float> &y = v.View_Along_L ? v.K_Values : v.L_Values;
        i1 = locate_rb(x, xmin);
        i2 = locate_rb(x, xmax);
        j1 = locate_rb(y, ymin);
        j2 = locate_rb(y, ymax);
    }
    // The limits come from the mouse and the panel inside the image; keep it so.
    const int nx = static_cast<int>(v.Detector_Image.rows());
    const int ny = static_cast<int>(v.Detector_Image.cols());
    // The first index is clamped before the second because it is the lower bound of the second, so
    // reversed limits give a range of one cell. With 640 columns, -3 to 900 becomes 1 to 640. The
    // upper bound is at least 1, as std::clamp needs ordered bounds; an empty image therefore
    // yields 1 to 1, and the caller must test for an image itself.
    i1 = std::clamp(i1, 1, std::max(nx, 1));
    i2 = std::clamp(i2, i1, std::max(nx, 1));
    j1 = std::clamp(j1, 1, std::max(ny, 1));
    j2 = std::clamp(j2, j1, std::max(ny, 1));
}

namespace {

// The fill colour of a value among the levels of the graph type.
struct Level_Colours {
    // Ten levels hold for types 1 and 2; Plot_Detector_Frame sets other counts for types 3, 4 and
    // 5. The level vector is filled for type 5 alone and holds rising upper bounds, one for each
    // level.
    int type = 0, levels = 10;
    float zmin = 0, zmax = 0;
    std::vector<float> level;
    // Returns a level from 0 to levels - 1. Type 5 takes the first bound that is not below z, so
    // with bounds 25, 50, 75, 100 a value of 25 is level 0 and 26 is level 1. The other types
    // divide the span evenly: from 0 to 100 in ten levels, 37 gives 3, and 100 gives 10, which the
    // clamp brings back to 9.
    int level_of(float z) const {
        if (type == 5) {
            for (int i = 0; i < levels; ++i)
                if (z <= level[static_cast<std::size_t>(i)])
                    return i;
            // Rounding can leave the last bound slightly below zmax, so a value above it still
            // belongs to the top level.
            return levels - 1;
        }
        const float dz = zmax - zmin;
        // A flat image has no span to divide by. The negated test also catches a span that is not
        // a number.
        if (!(dz > 0.0f))
            return 0;
        return std::clamp(static_cast<int>(std::floor((z - zmin) / dz * levels)), 0, levels - 1);
    }
    // Type 5 walks through the preference colours and starts again after the last. Types 1 and 2
    // use the two preference colours for levels 0 and 1 and the fixed list after that, so level 9
    // takes its eighth entry. The rest blend between the two preference colours.
    int colour(int lv) const {
        const auto &p = Plot_Preferences;
        if (type == 5)
            return p.contour_colours[static_cast<std::size_t>(lv % Contour_Colours)];
        if (type == 1 || type == 2) {
            static constexpr std::array<int, 8> others = {65280,    16711680, 65535, 16711935,
                                                          16776960, 8421376,  32896, 8388736};
            return lv == 0   ? p.contour_zmin
                   : lv == 1 ? p.contour_zmax
                             : others[static_cast<std::size_t>((lv - 2) % 8)];
        }
        // Dividing by levels - 1 lets the top level reach the second colour fully: with 16 levels,
        // level 0 gives 0 and level 15 gives 1. A single level would divide by zero and takes 0
        // instead.
        return Mix_Colour(p.contour_zmin, p.contour_zmax,
                          levels > 1 ? static_cast<double>(lv) / (levels - 1) : 0.0);
    }
};

// Cell edges of an axis: halfway between neighbouring values, the ends at the values.
float cell_edge(const std::vector<float> &axis, int i1, int k) {
    // k = 0 .. n: the left edge of sub-image column k + 1
    const int n = static_cast<int>(axis.size());
    // With axis values 1, 2, 3, 4 and i1 = 2, k = 0 gives 1.5 and k = 3 gives the end value 4.
    // Neighbouring cells share an edge, so the map has no gaps. The axis must not be empty.
    const int a = i1 - 1 + k; // 0-based index of the value right of the edge
    if (a <= 0)
        return axis.front();
    if (a >= n)
        return axis.back();
    return 0.5f * (axis[static_cast<std::size_t>(a - 1)] + axis[static_cast<std::size_t>(a)]);
}

// Draws in axis units, so the plot area must be selected first. The index ranges count from 1,
// include both ends and must lie inside the image, which Frame_Index_Range sees to.
void draw_map(const Level_Colours &lc, const std::vector<float> &xa, const std::vector<float> &ya,
              int i1, int i2, int j1, int j2) {
    const auto &img = Detector_View.Detector_Image;
    const int nx = i2 - i1 + 1, ny = j2 - j1 + 1;
    const bool lines = lc.type == 1 || lc.type == 2;
    w::IGrLineWidth(lc.type == 2 ? 2.0f : 1.0f);
    for (int b = 0; b < ny; ++b) {
        const float y1 = cell_edge(ya, j1, b), y2 = cell_edge(ya, j1, b + 1);
        const auto row = static_cast<std::size_t>(j1 - 1 + b);
        if (!lines) {
            // One rectangle for each run of cells of one level along the row.
            w::IGrFillPattern(w::FillSolid);
            // A run is kept as its first cell and its level, and is drawn when the level changes.
            // For levels 3, 3, 5 the first two cells are drawn at a = 2 and the third at a = 3.
            // The -1 past the end of the row equals no level, so the last run is drawn too.
            int start = 0, level = lc.level_of(img(static_cast<std::size_t>(i1 - 1), row));
            for (int a = 1; a <= nx; ++a) {
                const int lv =
                    a < nx ? lc.level_of(img(static_cast<std::size_t>(i1 - 1 + a), row)) : -1;
                if (lv == level)
                    continue;
                w::IGrColourN(lc.colour(level));
                w::IGrRectangle(cell_edge(xa, i1, start), y1, cell_edge(xa, i1, a), y2);
                start = a;
                level = lv;
            }
            continue;
        }
        for (int a = 0; a < nx; ++a) {
            const auto col = static_cast<std::size_t>(i1 - 1 + a);
            const int lv = lc.level_of(img(col, row));
            const float x1 = cell_edge(xa, i1, a), x2 = cell_edge(xa, i1, a + 1);
            // Lines: the borders between cells of different levels.
            if (a + 1 < nx) {
                // Only the right and upper neighbours are compared, so each border inside the
                // range is drawn once. The border takes the colour of the higher level, whichever
                // side that is on.
                const int right = lc.level_of(img(col + 1, row));
                if (right != lv) {
                    w::IGrColourN(lc.colour(std::max(lv, right)));
                    w::IGrJoin(x2, y1, x2, y2);
                }
            }
            if (b + 1 < ny) {
                const int up = lc.level_of(img(col, row + 1));
                if (up != lv) {
                    w::IGrColourN(lc.colour(std::max(lv, up)));
                    w::IGrJoin(x1, y2, x2, y2);
                }
            }
        }
    }
    // Back to outlines and thin lines: the closing frame in Plot_Detector_Frame is a rectangle as
    // well and would cover the map if it were filled.
    w::IGrFillPattern(w::FillOutline);
    w::IGrLineWidth(1);
}

// The y label by its placing code: top, centre or bottom; vertical or turned either way.
void draw_y_label(std::string_view text, int placing) {
    const auto &s = Plot_State;
    // Codes 2 to 10 place the label, the others hide it. Code 6 gives where = 1 and turn = 1, a
    // label at the centre turned by -90 degrees.
    if (placing <= 1 || placing > 10)
        return;
    const int where = (placing - 2) / 3; // 0 top, 1 centre, 2 bottom
    const int turn = (placing - 2) % 3;  // 0 vertical, 1 turned clockwise, 2 anticlockwise
    const float y = where == 0   ? s.AreaYhigh * s.PageYmax
                    : where == 1 ? 0.5f * (s.AreaYlow + s.AreaYhigh) * s.PageYmax
                                 : s.AreaYlow * s.PageYmax;
    const float x = s.AreaXlow * s.PageXmax - 0.07f * s.PageXmax;
    w::IGrCharJustify('C');
    w::IGrCharRotate(turn == 0 ? 0.0f : turn == 1 ? -90.0f : 90.0f);
    w::IGrCharOut(x, y, text);
    // Rotation and justification stay in force for later text, so both are put back.
    w::IGrCharRotate(0);
    w::IGrCharJustify('L');
}

// Serves the title and the x label; y is in page units. Position 2 is left, 4 is right, 1 or less
// hides the text and other codes centre it. The justification follows the anchor, so the text
// grows inward from either end of the plot area.
void draw_x_text(std::string_view text, int position, float y) {
    const auto &s = Plot_State;
    if (position <= 1)
        return;
    w::IGrCharJustify(position == 2 ? 'L' : position == 4 ? 'R' : 'C');
    const float x = position == 2   ? s.AreaXlow * s.PageXmax
                    : position == 4 ? s.AreaXhigh * s.PageXmax
                                    : 0.5f * (s.AreaXlow + s.AreaXhigh) * s.PageXmax;
    w::IGrCharOut(x, y, text);
    w::IGrCharJustify('L');
}

} // namespace

// Entry 0 names the axis across and entry 1 the axis upward. The order of the tests must match
// Frame_Index_Range, or the labels would name the wrong axes.
std::array<std::string, 2> Frame_Axis_Labels() {
    const auto &v = Detector_View;
    if (!v.Recip_View)
        return {"X-Horizontal PIXEL", "Y-Vertical PIXEL"};
    if (v.View_Along_L)
        return {" H-(r.l.u.)", " K-(r.l.u.)"};
    if (v.View_Along_K)
        return {" H-(r.l.u.)", " L-(r.l.u.)"};
    return {" K-(r.l.u.)", " L-(r.l.u.)"};
}

void Plot_Detector_Frame(float xmin, float xmax, float ymin, float ymax) {
    auto &v = Detector_View;
    auto &s = Plot_State;
    auto &pref = Plot_Preferences;
    Plot_Limits = {xmin, xmax, ymin, ymax};
    int i1 = 1, i2 = 1, j1 = 1, j2 = 1;
    Frame_Index_Range(xmin, xmax, ymin, ymax, i1, i2, j1, j2);

    // Off screen, at the pane's size.
    w::WindowSelect(v.Draw_Pane);
    // The window becomes the drawing target before the old bitmap goes, so the bitmap being
    // destroyed is not the one drawn on. Handle 0 means that there is none yet.
    w::IGrSelect(w::DrawWin, v.Draw_Pane);
    if (s.BackingBitmap != 0)
        w::WBitmapDestroy(s.BackingBitmap);
    // A pane that reports no width or height still gets a bitmap of at least one pixel each way.
    w::WBitmapCreate(s.BackingBitmap, std::max(w::WInfoWindowWidth(v.Draw_Pane), 1),
                     std::max(w::WInfoWindowHeight(v.Draw_Pane), 1));
    w::IGrSelect(w::DrawBitmap, s.BackingBitmap);
    Select_Page();
    Plot_Region &r1 = v.Plot_Regions[0];
    r1.area_x1 = 0, r1.area_x2 = 1, r1.area_y1 = 0, r1.area_y2 = 1;
    r1.units_xmin = s.PageXmin, r1.units_xmax = s.PageXmax;
    r1.units_ymin = s.PageYmin, r1.units_ymax = s.PageYmax;
    // Side margins as wide as the bottom one.
    s.AreaXlow = s.AreaYlow;
    // The area is a fraction of the page: a bottom margin of 0.15 gives 0.15 to 0.85 across. The
    // values stay in Plot_State after the call.
    s.AreaXhigh = 1.0f - s.AreaYlow;

    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(pref.contour_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrColourN(pref.contour_foreground);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    w::IGrFillPattern(w::FillOutline);

    const auto &img = v.Detector_Image;
    const bool have_image = img.rows() > 0 && img.cols() > 0;
    float zmin = 0, zmax = 0;
    if (have_image) {
        // Starting from the first cell shown keeps a false zero out of the range. Only the cells
        // within the limits count, so zooming in spreads the colours over the visible part.
        zmin = zmax = img(static_cast<std::size_t>(i1 - 1), static_cast<std::size_t>(j1 - 1));
        for (int j = j1; j <= j2; ++j)
            for (int i = i1; i <= i2; ++i) {
                const float z =
                    img(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1));
                zmin = std::min(zmin, z);
                zmax = std::max(zmax, z);
            }
    }
    r1.pg_x1 = s.AreaXlow, r1.pg_x2 = s.AreaXhigh, r1.pg_y1 = s.AreaYlow, r1.pg_y2 = s.AreaYhigh;
    r1.pg_xmin = xmin, r1.pg_xmax = xmax, r1.pg_ymin = ymin, r1.pg_ymax = ymax;
    r1.pg_zmin = zmin, r1.pg_zmax = zmax;

    Level_Colours lc;
    lc.type = pref.contour_type;
    lc.zmin = zmin;
    lc.zmax = zmax;
    if (lc.type == 5) {
        int granularity = 0;
        Contour_Levels(lc.levels, granularity);
        // The bounds are upper ends: from 0 to 200 with four levels they are 50, 100, 150 and 200.
        for (int i = 1; i <= lc.levels; ++i)
            lc.level.push_back(zmin + static_cast<float>(i) * (zmax - zmin) /
                                          static_cast<float>(lc.levels));
    } else if (lc.type == 3 || lc.type == 4) {
        lc.levels = lc.type == 3 ? 16 : 64;
    }
    const bool recip = v.Recip_View;
    std::vector<float> xa, ya;
    if (recip) {
        xa = v.X_Pixels;
        ya = v.Y_Pixels;
    } else {
        for (int i = 1; i <= static_cast<int>(img.rows()); ++i)
            xa.push_back(static_cast<float>(i));
        for (int j = 1; j <= static_cast<int>(img.cols()); ++j)
            ya.push_back(static_cast<float>(j));
    }
    // cell_edge indexes the axes by image cell, so their lengths must match the image. If a
    // condition fails, the map is left out but the labels, scales and frame are still drawn.
    if (have_image && lc.type >= 1 && lc.type <= 5 && xmax > xmin && ymax > ymin &&
        xa.size() == img.rows() && ya.size() == img.cols()) {
        Select_Plot_Area(xmin, xmax, ymin, ymax);
        // Border cells reach past the limits: for pixels 10 to 20 of a larger image the outer
        // edges are 9.5 and 20.5. Clipping keeps them inside the frame.
        w::IGrClipRectangle(xmin, ymin, xmax, ymax);
        draw_map(lc, xa, ya, i1, i2, j1, j2);
        w::IGrClipOff();
        Select_Page();
    }
    if (have_image && lc.type == 5) {
        const auto labels = Contour_Key_Labels(lc.levels);
        const Text_Style &key = pref.yscale_style;
        const float x = s.AreaXhigh * s.PageXmax + 0.02f * s.PageXmax;
        // The boxes share the height of the plot area equally and are stacked upward from level 0.
        const float h = (s.AreaYhigh - s.AreaYlow) * s.PageYmax / static_cast<float>(lc.levels);
        for (int j = 0; j < lc.levels; ++j) {
            const float y = s.AreaYlow * s.PageYmax + h * static_cast<float>(j);
            w::IGrFillPattern(w::FillSolid);
            w::IGrColourN(lc.colour(j));
            w::IGrRectangle(x, y, x + 0.02f * s.PageXmax, y + h);
            w::IGrFillPattern(w::FillOutline);
            Select_Text_Style(key);
            w::IGrCharSize(0.8f * Get_Font_Width(key.size), 0.8f * Get_Font_Height(key.size));
            w::IGrCharOut(x + 0.025f * s.PageXmax, y + 0.3f * h,
                          labels[static_cast<std::size_t>(j)]);
        }
        w::WGrTextFontReset();
    }
    Select_Text_Style(pref.title_style);
    // The shortened copy of the title lives until the call ends, so a view of it stays valid while
    // it is drawn.
    draw_x_text(lkrn_text::trim_right(pref.contour_title.substr(0, 120)), pref.title_style.position,
                s.AreaYhigh * s.PageYmax + 0.03f * s.PageYmax);
    const auto labels = Frame_Axis_Labels();
    Select_Text_Style(pref.xlabel_style);
    draw_x_text(labels[0], pref.xlabel_style.position, s.AreaYlow * s.PageYmax - 0.1f * s.PageYmax);
    Select_Text_Style(pref.ylabel_style);
    draw_y_label(labels[1], pref.ylabel_style.position);
    w::WGrTextFontReset();
    Draw_X_Scale(xmin, xmax, pref.xscale_style);
    Draw_Y_Scale(ymin, ymax, pref.yscale_style);
    // The frame corners are in page units, so the page is selected again after the scales. Drawn
    // last, the outline lies on top of the map edges.
    Select_Page();
    w::IGrColourN(0);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    // Units of the plot, so that the mouse converts positions against it.
    Select_Plot_Area(xmin, xmax, ymin, ymax);
    w::WindowSelect(v.Draw_Pane);
    w::IGrSelect(w::DrawWin, v.Draw_Pane);
    w::WBitmapPut(s.BackingBitmap);
    // The plot units are set once more because the target is now the window and no longer the
    // bitmap.
    Select_Plot_Area(xmin, xmax, ymin, ymax);
}

} // namespace lkrn_plotter::detector
