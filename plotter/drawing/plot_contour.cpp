/*
 * Loaded profiles become a grid of intensities, one row for each pattern, which is drawn as a map
 * of levels. Build_Profile_Grid checks that the profiles share their x values and fills
 * Profile_Grid and the kind of the y axis; it has to succeed before Plot_Contour can show new
 * data. Plot_Contour takes its axes and levels from the extent of that grid, draws into a new
 * backing bitmap and shows it at the end. Depending on the contour type, cells are filled or only
 * the borders between levels are drawn.
 */
#include "plotter/drawing/plot_contour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_graphics.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_text::trim;

void Build_Profile_Grid(float xmin, float xmax, int first, int last, bool &failed,
                        std::string &message) {
    const auto &l = Profile_List;
    auto &s = Plot_State;
    // Failure is assumed until the last line, and the grid is written only after the checks pass,
    // so a refused request leaves the previous grid as it was.
    failed = true;
    const std::string space(trim(s.xspace));
    if (space != "2theta" && space != "TOF" && space != "mono" && space != "Distance" &&
        space != "Lambda") {
        message = "Graphic type not permitted in present xspace";
        return;
    }
    // Neighbours are compared over the whole list, also outside first to last; equality carries
    // along the chain, so this covers every pair.
    for (int i = 0; i + 1 < l.nperfiles; ++i)
        if (l.Profiles[i].x.size() != l.Profiles[i + 1].x.size() ||
            l.Profiles[i].npts != l.Profiles[i + 1].npts) {
            message = "X Size mismatch data";
            return;
        }
    // The numbers first and last count from 1 and are both included. This check also stops an
    // empty list before Profiles[0] is read.
    if (l.nperfiles < 1 || first < 1 || last > l.nperfiles) {
        message = "Data points along Y < 4";
        return;
    }
    const auto &p1 = l.Profiles[0];
    const int n = std::min(p1.npts, static_cast<int>(p1.x.size()));
    // The comparison is exact, without tolerance: the slightest difference in one x value refuses
    // the plot.
    for (int i = 0; i + 1 < l.nperfiles; ++i)
        for (int j = 0; j < n; ++j)
            if (l.Profiles[i].x[j] != l.Profiles[i + 1].x[j]) {
                message = "X-values of different patterns are not equal ";
                return;
            }
    // With x ascending, i1 becomes the first point above xmin and i2 the last below xmax; points
    // exactly on a limit stay out. If neither search finds a point, the starting values give nx =
    // 2 - n, which the minimum of 10 refuses.
    int i1 = n - 1, i2 = 0;
    for (int j = 0; j < n; ++j)
        if (p1.x[j] > xmin) {
            i1 = j;
            break;
        }
    for (int j = n - 1; j >= 0; --j)
        if (p1.x[j] < xmax) {
            i2 = j;
            break;
        }
    const int nx = i2 - i1 + 1, ny = last - first + 1;
    if (ny < 4) {
        message = "Data points along Y < 4";
        return;
    }
    if (nx < 10) {
        message = "Data points along X < 10";
        return;
    }
    auto &g = Profile_Grid;
    g.nx = nx;
    g.ny = ny;
    g.GridX.assign(p1.x.begin() + i1, p1.x.begin() + i2 + 1);
    g.GridY.assign(ny, 0);
    // The cast comes before the multiplication, so the product is not formed in int.
    g.GridZ.assign(static_cast<std::size_t>(nx) * ny, 0);

    auto t = [&](int i) { return l.Profiles[i - 1].sample_temperature; };
    // Temperatures serve as the y axis only if they run in one direction over all loaded profiles,
    // not just the chosen ones. The first two set the direction and later ones must keep to it
    // strictly: 100, 120, 120 falls back to pattern numbers.
    bool monotonic = l.nperfiles >= 2;
    if (monotonic) {
        const bool rising = t(2) > t(1);
        for (int i = 3; i <= l.nperfiles && monotonic; ++i)
            monotonic = rising ? t(i) > t(i - 1) : t(i) < t(i - 1);
    }
    for (int r = 1; r <= ny; ++r) {
        g.GridY[r - 1] = monotonic ? t(first + r - 1) : static_cast<float>(first + r - 1);
        // Both first and r count from 1, hence the 2: with first 3, row 1 is Profiles[2]. Rows lie
        // one after another in GridZ, nx values each, and a profile with too few y values is
        // filled up with 0.
        const auto &p = l.Profiles[first + r - 2];
        for (int i = 0; i < nx; ++i)
            g.GridZ[static_cast<std::size_t>(r - 1) * nx + i] =
                i1 + i < static_cast<int>(p.y.size()) ? p.y[i1 + i] : 0;
    }
    // Plot_Contour looks for "Patt" in this text to choose its y legend.
    s.SurfaceAxisText = monotonic ? "Temperature" : "Pattern";
    failed = false;
}

void Contour_Levels(int &levels, int &granularity) {
    auto &pref = Plot_Preferences;
    // The integer division rounds down to a multiple of 4 after the clamp: 3 becomes 4, 10 becomes
    // 8 and 19 becomes 16. The corrected values are stored in the preferences as well as returned.
    pref.contour_levels = std::clamp(pref.contour_levels, 4, 20) / 4 * 4;
    pref.contour_granularity = std::clamp(pref.contour_granularity, 3, 50);
    levels = pref.contour_levels;
    granularity = pref.contour_granularity;
}

std::vector<std::string> Contour_Key_Labels(int levels) {
    std::vector<std::string> labels;
    // Eight levels give "1 Min", "2" and so on up to "8 Max"; the entry at index j belongs to
    // level j counted from 0.
    for (int j = 1; j <= levels; ++j) {
        std::string t(trim(lkrn_runtime::write_fmt("(i3)", {j})));
        if (j == 1)
            t += " Min";
        else if (j == levels)
            t += " Max";
        labels.push_back(t);
    }
    return labels;
}

namespace {

// Levels 3 to 10 of the line types.
constexpr std::array<int, 8> line_colours = {65280,    16711680, 65535, 16711935,
                                             16776960, 8421376,  32896, 8388736};

} // namespace

void Plot_Contour(float xmin, float xmax, int first, int last) {
    auto &s = Plot_State;
    const auto &pref = Plot_Preferences;
    const auto &g = Profile_Grid;
    // The limits are recorded as requested, while the axes below follow the grid, whose extent can
    // differ.
    s.DrawnXmin = xmin;
    s.DrawnXmax = xmax;
    s.DrawnFirstProfile = first;
    s.DrawnLastProfile = last;
    New_Backing_Bitmap();
    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(pref.contour_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrColourN(pref.contour_foreground);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);

    // These ranges let the frame, texts and scales be drawn when there is no usable grid.
    float gx1 = 0, gx2 = 1, gy1 = 0, gy2 = 1, zmin = 0, zmax = 1;
    const bool grid = g.nx >= 2 && g.ny >= 2;
    if (grid) {
        gx1 = *std::min_element(g.GridX.begin(), g.GridX.end());
        gx2 = *std::max_element(g.GridX.begin(), g.GridX.end());
        // The extremes are searched for because the rows may run from high to low temperature.
        gy1 = *std::min_element(g.GridY.begin(), g.GridY.end());
        gy2 = *std::max_element(g.GridY.begin(), g.GridY.end());
        zmin = *std::min_element(g.GridZ.begin(), g.GridZ.end());
        zmax = *std::max_element(g.GridZ.begin(), g.GridZ.end());
    }
    // A range of zero width would leave the units and scales nothing to divide, so it is widened
    // to 1.
    if (!(gx2 > gx1))
        gx2 = gx1 + 1;
    if (!(gy2 > gy1))
        gy2 = gy1 + 1;
    // In a flat grid the divisor becomes 1 and every cell falls into level 0.
    const float dz = zmax > zmin ? zmax - zmin : 1;
    const int type = pref.contour_type;
    // Ten levels serve the line types 1 and 2, 16 or 64 the blended fills 3 and 4, and the
    // preferences decide for type 5.
    int levels = 10, granularity = 0;
    if (type == 5)
        Contour_Levels(levels, granularity);
    else if (type == 3 || type == 4)
        levels = type == 3 ? 16 : 64;
    auto level_of = [&](float z) {
        // The clamp is needed for the maximum itself: with z from 0 to 100 and 10 levels, 37 gives
        // level 3, but 100 gives 10 and is put into level 9.
        return std::clamp(static_cast<int>(std::floor((z - zmin) / dz * levels)), 0, levels - 1);
    };
    auto fill_colour = [&](int level) {
        // Type 5 takes its colours from the list in the preferences, starting again at its end.
        // The other fills blend from the zmin colour at level 0 to the zmax colour at the top;
        // level 5 of 16 lies a third of the way.
        if (type == 5)
            return pref.contour_colours[level % Contour_Colours];
        return Mix_Colour(pref.contour_zmin, pref.contour_zmax,
                          levels > 1 ? static_cast<double>(level) / (levels - 1) : 0);
    };
    auto line_colour = [&](int level) {
        return level == 0   ? pref.contour_zmin
               : level == 1 ? pref.contour_zmax
                            : line_colours[(level - 2) % line_colours.size()];
    };

    if (grid && type >= 1 && type <= 5) {
        Select_Plot_Area(gx1, gx2, gy1, gy2);
        w::IGrClipRectangle(gx1, gy1, gx2, gy2);
        // Cells about the grid points; one column of cells a few pixels wide at most.
        const int columns = Plot_Columns(gx1, gx2);
        // A grid of 5000 points on 800 columns gives step 6, and each cell then shows the value of
        // its first point. The inner max prevents a division by zero.
        const int step = std::max(1, g.nx / std::max(1, columns));
        // Cells meet halfway between neighbouring points, and the outermost ones end at the grid's
        // limits. For x values 10, 10.2 and 10.4 the middle cell runs from 10.1 to 10.3.
        auto edge_x = [&](int i) {
            if (i <= 0)
                return g.GridX.front();
            if (i >= g.nx)
                return g.GridX.back();
            return 0.5f * (g.GridX[i - 1] + g.GridX[i]);
        };
        auto edge_y = [&](int r) {
            if (r <= 0)
                return g.GridY.front();
            if (r >= g.ny)
                return g.GridY.back();
            return 0.5f * (g.GridY[r - 1] + g.GridY[r]);
        };
        auto z = [&](int i, int r) { return g.GridZ[static_cast<std::size_t>(r) * g.nx + i]; };
        const bool filled = type >= 3;
        for (int r = 0; r < g.ny; ++r)
            for (int i = 0; i < g.nx; i += step) {
                const int lv = level_of(z(i, r));
                // The last cell is cut off at nx when step does not divide the row evenly.
                const float x1 = edge_x(i), x2 = edge_x(std::min(g.nx, i + step));
                const float y1 = edge_y(r), y2 = edge_y(r + 1);
                if (filled) {
                    w::IGrFillPattern(w::FillSolid);
                    w::IGrColourN(fill_colour(lv));
                    w::IGrRectangle(x1, y1, x2, y2);
                    continue;
                }
                // Lines: the borders between cells of different levels.
                w::IGrLineWidth(type == 2 ? 2.0f : 1.0f);
                // Each cell looks only at the next column and the next row, so a shared border is
                // drawn once. It takes the colour of the higher level: between levels 3 and 5 that
                // of level 5.
                if (i + step < g.nx && level_of(z(i + step, r)) != lv) {
                    w::IGrColourN(line_colour(std::max(lv, level_of(z(i + step, r)))));
                    w::IGrJoin(x2, y1, x2, y2);
                }
                if (r + 1 < g.ny && level_of(z(i, r + 1)) != lv) {
                    w::IGrColourN(line_colour(std::max(lv, level_of(z(i, r + 1)))));
                    w::IGrJoin(x1, y2, x2, y2);
                }
            }
        w::IGrFillPattern(w::FillOutline);
        w::IGrLineWidth(1);
        // The title, legends and scales lie outside the area, so clipping must end and page units
        // return before they are drawn.
        w::IGrClipOff();
        Select_Page();
    }

    // Texts, scales and the border.
    const int tpos = pref.title_style.position;
    // Position 1 means no title; 2 aligns it with the left edge of the area, 4 with the right
    // edge, and other values centre it.
    if (tpos != 1) {
        Select_Text_Style(pref.title_style);
        const float x = tpos == 2   ? s.AreaXlow * s.PageXmax
                        : tpos == 4 ? s.AreaXhigh * s.PageXmax
                                    : 0.5f * (s.AreaXlow + s.AreaXhigh) * s.PageXmax;
        Draw_Fitted_Title(x, s.AreaYhigh * s.PageYmax + 0.03f * s.PageYmax,
                          tpos == 2   ? 'L'
                          : tpos == 4 ? 'R'
                                      : 'C',
                          trim(pref.contour_title.substr(0, 120)),
                          Get_Font_Width(pref.title_style.size),
                          Get_Font_Height(pref.title_style.size));
    }
    w::IGrLineWidth(1);
    Select_Text_Style(pref.xlabel_style);
    w::IGrCharJustify('C');
    w::IGrCharOut(0.5f * (s.AreaXlow + s.AreaXhigh) * s.PageXmax,
                  s.AreaYlow * s.PageYmax - 0.1f * s.PageYmax, trim(s.XLegend));
    Select_Text_Style(pref.ylabel_style);
    // Rotation stays in force for later text, so it is set back to 0 right after the legend.
    w::IGrCharRotate(90);
    w::IGrCharOut(s.AreaXlow * s.PageXmax - 0.09f * s.PageXmax,
                  0.5f * (s.AreaYlow + s.AreaYhigh) * s.PageYmax,
                  s.SurfaceAxisText.find("Patt") != std::string::npos ? "Pattern" : "Temperature");
    w::IGrCharRotate(0);
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
    // The scales get the same limits as the cells, which keeps the ticks in line with the data.
    Draw_X_Scale(gx1, gx2, pref.xscale_style);
    Draw_Y_Scale(gy1, gy2, pref.yscale_style);

    if (grid && type == 5) {
        // The key of the levels, beside the plot.
        const auto labels = Contour_Key_Labels(levels);
        Text_Style key = pref.yscale_style;
        const float x = s.AreaXhigh * s.PageXmax + 0.02f * s.PageXmax;
        // The key fills the height of the area with one box per level, the lowest at the bottom:
        // an area from 0.2 to 0.8 on a page 1 high gives 8 boxes of 0.075.
        const float h = (s.AreaYhigh - s.AreaYlow) * s.PageYmax / static_cast<float>(levels);
        for (int j = 0; j < levels; ++j) {
            const float y = s.AreaYlow * s.PageYmax + h * static_cast<float>(j);
            w::IGrFillPattern(w::FillSolid);
            w::IGrColourN(fill_colour(j));
            w::IGrRectangle(x, y, x + 0.02f * s.PageXmax, y + h);
            w::IGrFillPattern(w::FillOutline);
            // Key text is 80% of the y scale's size: 20 gives 0.016 by 0.032.
            w::WGrTextFont(w::FfHelvetica, 0, 0.8f * static_cast<float>(key.size) / 1000.0f,
                           1.6f * static_cast<float>(key.size) / 1000.0f);
            w::IGrColourN(key.colour);
            w::IGrCharOut(x + 0.025f * s.PageXmax, y + 0.3f * h, labels[j]);
        }
        w::WGrTextFontReset();
    }
    // The border comes after the cells, which would otherwise cover the inner half of its thick
    // line.
    w::IGrLineWidth(2);
    w::IGrColourN(0);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    w::IGrLineWidth(1);
    Show_Backing_Bitmap();
}

} // namespace lkrn_plotter
