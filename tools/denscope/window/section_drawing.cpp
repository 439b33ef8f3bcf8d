// A section of the map as the window draws it: contour lines, filled bands or a 3D surface,
// with axes, atoms and legend.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/foundation/dense_matrix.h"
#include "library/foundation/string_util.h"
#include "library/maps/maps.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"

namespace lkrn_denscope {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
namespace tx = lkrn_text;

namespace {

// Tolerance in the units of whatever is compared: it tells slanted edges from straight ones,
// admits atoms just past an upper limit, and decides when an atom counts as lying on the section.
constexpr float Zero = 1.0e-4f;

// The index is clamped to the palette's 0 to 255, so a high level such as 196 + 60 = 256 takes
// entry 255 instead of reading past the end.
int colour_of(int index) {
    return state().Palette[static_cast<std::size_t>(std::clamp(index, 0, 255))];
}

// The plot units of modes 1 and 2: x1, y1, x2, y2.
std::array<float, 4> plot_units() {
    // plane_limits holds minimum and maximum per axis, hence the order 0, 2, 1, 3 to get two
    // corner points. An oblique view uses the Cartesian bounding box, the others the fractional
    // limits of the section.
    const Map_View_State &v = map_view();
    if (v.general_plane)
        return {v.plane_limits[0], v.plane_limits[2], v.plane_limits[1], v.plane_limits[3]};
    if (oblique_view())
        return {v.cart_min[0], v.cart_min[1], v.cart_max[0], v.cart_max[1]};
    return {v.sect_min[0], v.sect_min[1], v.sect_max[0], v.sect_max[1]};
}

// The grid origin and steps of the section values in plot units.
// Sutherland-Hodgman clip of a polygon with values against value >= level (keep_above) or
// value <= level.
int clip_polygon(const std::array<float, 10> &xs, const std::array<float, 10> &ys,
                 const std::array<float, 10> &vs, int n, float level, bool keep_above,
                 std::array<float, 10> &xo, std::array<float, 10> &yo, std::array<float, 10> &vo) {
    // Each edge a-b yields a itself if it is inside, then the crossing point if the two ends
    // differ. Values 1, 3, 5 kept above 2 give four points: the crossing at t = 0.5 on the first
    // edge, the corners 3 and 5, and the crossing at t = 0.75 on the last edge.
    int m = 0;
    const auto inside = [&](float v) { return keep_above ? v >= level : v <= level; };
    for (int a = 0; a < n; ++a) {
        const int b = (a + 1) % n;
        const std::size_t ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
        const bool ia = inside(vs[ua]), ib = inside(vs[ub]);
        // The bound keeps writes inside the arrays. A triangle cut at a lower and an upper level
        // has at most five corners, so it does not bite for the fills here.
        if (ia && m < 10) {
            xo[static_cast<std::size_t>(m)] = xs[ua];
            yo[static_cast<std::size_t>(m)] = ys[ua];
            vo[static_cast<std::size_t>(m++)] = vs[ua];
        }
        if (ia != ib && m < 10) {
            // One end is inside and the other is not, so the two values differ and the divisor is
            // not zero.
            const float t = (level - vs[ua]) / (vs[ub] - vs[ua]);
            xo[static_cast<std::size_t>(m)] = xs[ua] + t * (xs[ub] - xs[ua]);
            yo[static_cast<std::size_t>(m)] = ys[ua] + t * (ys[ub] - ys[ua]);
            vo[static_cast<std::size_t>(m++)] = level;
        }
    }
    return m;
}

// Counts the levels not above value, which needs them in ascending order. With levels 1, 2, 3 the
// value 0.5 gives band 0, 1 gives 1, 2.5 gives 2 and 5 gives 3; band b therefore starts at
// levels[b - 1].
int band_of(float value, const float *levels, int nlevels) {
    return static_cast<int>(std::upper_bound(levels, levels + nlevels, value) - levels);
}

void fill_rect(float x1, float y1, float x2, float y2, int rgb) {
    w::IGrColourN(rgb);
    w::IGrRectangle(x1, y1, x2, y2);
}

// Pixels per plot unit along each axis of the area drawn on.
struct Pixel_Scale {
    float x0 = 0, y0 = 0, sx = 1, sy = 1;
};

// Measures the scale by converting the two plot corners to pixels, so the area and units of the
// section must already be set on the target.
Pixel_Scale pixel_scale() {
    const std::array<float, 4> u = plot_units();
    int ix1, iy1, ix2, iy2;
    w::IGrUnitsToPixels(u[0], u[1], ix1, iy1);
    w::IGrUnitsToPixels(u[2], u[3], ix2, iy2);
    Pixel_Scale s;
    s.x0 = u[0];
    s.y0 = u[1];
    // The sign of the pixel difference is kept, since an axis may run the other way in pixels. An
    // empty span or a zero scale becomes 1, because styled_join divides by both scales.
    s.sx = u[2] != u[0] ? static_cast<float>(ix2 - ix1) / (u[2] - u[0]) : 1.0f;
    s.sy = u[3] != u[1] ? static_cast<float>(iy2 - iy1) / (u[3] - u[1]) : 1.0f;
    if (s.sx == 0.0f)
        s.sx = 1.0f;
    if (s.sy == 0.0f)
        s.sy = 1.0f;
    return s;
}

// A segment in the line type of its level: 1 (and 0) solid, 2 dots, 3 dashes, 4 dot/dash.
// The pattern is laid along the segment's direction from a fixed origin, so that the
// segments of one contour line keep its phase.
void styled_join(float x1, float y1, float x2, float y2, int type, const Pixel_Scale &s) {
    // Lengths in pixels of a drawn stretch and the gap after it. A {0, 0} entry adds nothing to
    // the period and draws nothing.
    struct Piece {
        float on, off;
    };
    static constexpr std::array<Piece, 2> Dots{{{2, 3}, {0, 0}}};
    static constexpr std::array<Piece, 2> Dashes{{{8, 4}, {0, 0}}};
    static constexpr std::array<Piece, 2> Dot_Dash{{{8, 3}, {2, 3}}};
    const std::array<Piece, 2> *pattern = type == 2   ? &Dots
                                          : type == 3 ? &Dashes
                                          : type == 4 ? &Dot_Dash
                                                      : nullptr;
    if (!pattern) {
        w::IGrJoin(x1, y1, x2, y2);
        return;
    }
    // The pattern is measured in pixels, so dashes keep their length whatever the plot units of
    // the two axes are; at() turns each end back into plot units.
    const float px1 = (x1 - s.x0) * s.sx, py1 = (y1 - s.y0) * s.sy;
    const float px2 = (x2 - s.x0) * s.sx, py2 = (y2 - s.y0) * s.sy;
    const float len = std::hypot(px2 - px1, py2 - py1);
    // A segment without length has no direction, and the division below would fail.
    if (len <= 0.0f)
        return;
    const float dx = (px2 - px1) / len, dy = (py2 - py1) / len;
    float period = 0.0f;
    for (const Piece &p : *pattern)
        period += p.on + p.off;
    // s0 is the start point's distance along the segment's direction, counted from the plot origin
    // and not from the segment itself.
    const float s0 = px1 * dx + py1 * dy, s1 = s0 + len;
    const auto at = [&](float t, float &x, float &y) {
        x = s.x0 + (px1 + (t - s0) * dx) / s.sx;
        y = s.y0 + (py1 + (t - s0) * dy) / s.sy;
    };
    // Starts at the last whole period at or before s0 and clips each stretch to the segment.
    // Dashes have a period of 12: a horizontal segment from pixel 30 to 50 starts at 24, so the
    // dash 24-32 is drawn as 30-32, then 36-44, and 48-56 as 48-50.
    for (float start = std::floor(s0 / period) * period; start < s1; start += period) {
        float t = start;
        for (const Piece &p : *pattern) {
            const float a = std::max(t, s0), b = std::min(t + p.on, s1);
            if (b > a) {
                float xa, ya, xb, yb;
                at(a, xa, ya);
                at(b, xb, yb);
                w::IGrJoin(xa, ya, xb, yb);
            }
            t += p.on + p.off;
        }
    }
}

void draw_contour_lines() {
    const Map_View_State &v = map_view();
    const int n1 = v.section_n1, n2 = v.section_n2, nl = v.n_levels;
    // A contour needs at least one full cell and one level. The level test is written negated so
    // that a NaN in the first or last level also ends here.
    if (n1 < 2 || n2 < 2 || nl < 1 || !(v.level_values[0] <= v.level_values[std::size_t(nl - 1)]))
        return;
    float x0, y0, dx, dy;
    section_grid(x0, y0, dx, dy);
    // The section is a flat array with the first axis running fastest; the contouring call takes a
    // matrix, so the values are copied over index by index.
    lkrn_dense_matrix::Dense_Matrix<float> d(static_cast<std::size_t>(n1),
                                             static_cast<std::size_t>(n2));
    for (int j = 0; j < n2; ++j)
        for (int i = 0; i < n1; ++i)
            d(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) =
                v.section[static_cast<std::size_t>(i) +
                          static_cast<std::size_t>(n1) * static_cast<std::size_t>(j)];
    std::vector<float> xs(static_cast<std::size_t>(n1)), ys(static_cast<std::size_t>(n2));
    for (int i = 0; i < n1; ++i)
        xs[static_cast<std::size_t>(i)] = x0 + static_cast<float>(i) * dx;
    for (int j = 0; j < n2; ++j)
        ys[static_cast<std::size_t>(j)] = y0 + static_cast<float>(j) * dy;
    lkrn_dense_matrix::Dense_Matrix<float> points(3, lkrn_maps::Max_Map_Points);
    int npts = 0;
    lkrn_maps::Contour_Section(
        d, 1, n1, 1, n2, xs, ys,
        std::span<const float>(v.level_values.data(), static_cast<std::size_t>(nl)), nl, npts,
        points);
    const Denscope_State &st = state();
    const Pixel_Scale scale = pixel_scale();
    for (int level = 1; level <= nl; ++level) {
        // Level 1 takes palette entry 197, the same entry as its band in the filled modes and its
        // box in the legend.
        w::IGrColourN(colour_of(196 + level));
        w::IGrLineWidth(
            static_cast<float>(std::max(1, st.Level_Width[static_cast<std::size_t>(level - 1)])));
        const int type = st.Level_Type[static_cast<std::size_t>(level - 1)];
        // The points come in pairs, one pair per segment, with the level number in row 2. The
        // bound p + 1 < npts ignores a last point without a partner.
        for (int p = 0; p + 1 < npts; p += 2)
            if (static_cast<int>(points(2, static_cast<std::size_t>(p))) == level)
                styled_join(points(0, static_cast<std::size_t>(p)),
                            points(1, static_cast<std::size_t>(p)),
                            points(0, static_cast<std::size_t>(p + 1)),
                            points(1, static_cast<std::size_t>(p + 1)), type, scale);
    }
    // Puts the width back so that the frame and axes drawn next do not inherit that of the last
    // level.
    w::IGrLineWidth(1.0f);
}

// The 3D contour surface: each cell a quadrilateral coloured by its band, projected with
// the view's rotation and tilt and drawn from the back.
void draw_surface(float zmin, float zmax) {
    const Map_View_State &v = map_view();
    const int n1 = v.section_n1, n2 = v.section_n2, nl = v.n_levels;
    if (n1 < 2 || n2 < 2)
        return;
    const float rot = v.view_rotation * 3.14159265f / 180.0f;
    const float tilt = std::clamp(v.view_tilt, 0.0f, 45.0f) * 3.14159265f / 180.0f;
    // A flat section has no range; dividing by 1 instead puts the whole surface at height 0.
    const float range = zmax > zmin ? zmax - zmin : 1.0f;
    const auto value = [&](int i, int j) {
        return v.section[static_cast<std::size_t>(i) +
                         static_cast<std::size_t>(n1) * static_cast<std::size_t>(j)];
    };
    // The transposed section: the second axis runs across, the first along.
    const auto project = [&](int i, int j, float &px, float &py, float &depth) {
        // Both axes are scaled to -0.5 to 0.5 and the density to 0 to 0.5. The rotation turns X
        // and Y into a screen position and a depth, and the tilt lifts deeper points higher on the
        // screen.
        const float X = static_cast<float>(j) / static_cast<float>(n2 - 1) - 0.5f;
        const float Y = static_cast<float>(i) / static_cast<float>(n1 - 1) - 0.5f;
        const float Z = std::clamp((value(i, j) - zmin) / range, 0.0f, 1.0f) * 0.5f;
        px = std::cos(rot) * X - std::sin(rot) * Y;
        depth = std::sin(rot) * X + std::cos(rot) * Y;
        py = Z * std::cos(tilt) + depth * std::sin(tilt);
    };
    // Cells are sorted by negated depth, so the deepest are painted first and nearer ones cover
    // them. The cell is packed as i + n1 * j: with n1 = 5, cell (3, 2) becomes 13, and 13 % 5 and
    // 13 / 5 give back 3 and 2.
    std::vector<std::pair<float, int>> order;
    order.reserve(static_cast<std::size_t>((n1 - 1) * (n2 - 1)));
    for (int j = 0; j + 1 < n2; ++j)
        for (int i = 0; i + 1 < n1; ++i) {
            float px, py, d;
            project(i, j, px, py, d);
            order.emplace_back(-d, i + n1 * j);
        }
    std::sort(order.begin(), order.end());
    // These units hold the surface at every rotation and permitted tilt: a corner reaches at most
    // 0.71 sideways, and at 45 degrees of tilt the height lies between about -0.5 and 0.85.
    w::IGrUnits(-0.8f, -0.6f, 0.8f, 0.9f);
    for (const auto &[depth, cell] : order) {
        const int i = cell % n1, j = cell / n1;
        std::array<float, 4> qx{}, qy{};
        float d;
        project(i, j, qx[0], qy[0], d);
        project(i + 1, j, qx[1], qy[1], d);
        project(i + 1, j + 1, qx[2], qy[2], d);
        project(i, j + 1, qx[3], qy[3], d);
        // One colour per cell, chosen by the mean of its four corners. A mean below the first
        // level takes entry 0, which is also the background.
        const float mean =
            0.25f * (value(i, j) + value(i + 1, j) + value(i + 1, j + 1) + value(i, j + 1));
        const int band = band_of(mean, v.level_values.data(), nl);
        w::IGrFillPattern(w::FillSolid);
        w::IGrColourN(band > 0 ? colour_of(196 + band) : colour_of(0));
        w::IGrPolygon(qx, qy, 4);
        // The outline follows its own fill at once, so that nearer cells hide the outlines of
        // those behind them.
        w::IGrFillPattern(w::FillOutline);
        w::IGrColourN(colour_of(120));
        w::IGrPolygon(qx, qy, 4);
    }
}

} // namespace

// Paints the bands between levels over a grid whose first index runs fastest. levels must ascend,
// and colours holds one entry per level, colours[b - 1] for band b. Values under the first level
// are left unpainted.
void Fill_Contour_Grid(const std::vector<float> &values, int n1, int n2, float x0, float y0,
                       float dx, float dy, const float *levels, int nlevels, const int *colours) {
    if (n1 < 2 || n2 < 2 || nlevels < 1)
        return;
    w::IGrFillPattern(w::FillSolid);
    const auto val = [&](int i, int j) {
        return values[static_cast<std::size_t>(i) +
                      static_cast<std::size_t>(n1) * static_cast<std::size_t>(j)];
    };
    std::array<float, 10> xa{}, ya{}, va{}, xb{}, yb{}, vb{};
    for (int j = 0; j + 1 < n2; ++j) {
        const float ya0 = y0 + static_cast<float>(j) * dy, ya1 = ya0 + dy;
        // A run of whole cells in one band is one rectangle.
        int run_band = -1;
        float run_x = 0.0f;
        // Paints the pending run up to x_end and forgets it. Band 0 lies under the first level and
        // -1 means no run, so neither is painted.
        const auto flush = [&](float x_end) {
            if (run_band > 0)
                fill_rect(run_x, ya0, x_end, ya1, colours[run_band - 1]);
            run_band = -1;
        };
        for (int i = 0; i + 1 < n1; ++i) {
            const float xa0 = x0 + static_cast<float>(i) * dx, xa1 = xa0 + dx;
            const std::array<float, 4> c{val(i, j), val(i + 1, j), val(i + 1, j + 1),
                                         val(i, j + 1)};
            const int b0 = band_of(*std::min_element(c.begin(), c.end()), levels, nlevels);
            const int b1 = band_of(*std::max_element(c.begin(), c.end()), levels, nlevels);
            // All four corners are in one band, so the cell joins the run or starts a new one.
            // Cells in bands 2, 2, 2, 3 become one rectangle three cells wide and the start of
            // another.
            if (b0 == b1) {
                if (b0 != run_band) {
                    flush(xa0);
                    run_band = b0;
                    run_x = xa0;
                }
                continue;
            }
            // The run has to end at this cell's left edge; left open, it would later be painted
            // across the mixed cell as well.
            flush(xa0);
            // Two triangles, each cut into the bands it crosses.
            const std::array<std::array<int, 3>, 2> tri{{{0, 1, 2}, {0, 2, 3}}};
            // The corners go round the cell in the same order as the values in c, and both
            // triangles share the diagonal from corner 0 to corner 2.
            const std::array<float, 4> cx{xa0, xa1, xa1, xa0}, cy{ya0, ya0, ya1, ya1};
            for (const auto &t : tri) {
                // Band 0 is skipped as unpainted. With levels 1, 2, 3 and corners from 0.5 to 2.5,
                // b0 is 0 and b1 is 2, so bands 1 and 2 are cut out.
                for (int b = std::max(b0, 1); b <= b1; ++b) {
                    std::array<float, 10> xs{}, ys{}, vs{};
                    for (std::size_t q = 0; q < 3; ++q) {
                        xs[q] = cx[static_cast<std::size_t>(t[q])];
                        ys[q] = cy[static_cast<std::size_t>(t[q])];
                        vs[q] = c[static_cast<std::size_t>(t[q])];
                    }
                    // Keeps the part above the band's lower level, then the part below its upper
                    // one. The top band has no upper level, and levels[b] would lie past the end,
                    // so the first cut is taken as it is.
                    int n = clip_polygon(xs, ys, vs, 3, levels[b - 1], true, xa, ya, va);
                    if (b < nlevels && n >= 3)
                        n = clip_polygon(xa, ya, va, n, levels[b], false, xb, yb, vb);
                    else {
                        xb = xa;
                        yb = ya;
                    }
                    if (n < 3)
                        continue;
                    w::IGrColourN(colours[b - 1]);
                    w::IGrPolygon(std::span<const float>(xb.data(), static_cast<std::size_t>(n)),
                                  std::span<const float>(yb.data(), static_cast<std::size_t>(n)),
                                  n);
                }
            }
        }
        // A run still open at the end of the row reaches the right edge of the last cell.
        flush(x0 + static_cast<float>(n1 - 1) * dx);
    }
    w::IGrFillPattern(w::FillOutline);
}

void Draw_Oblique_Axes(const std::array<std::array<float, 2>, 4> &corners) {
    const Map_View_State &v = map_view();
    w::IGrColourN(colour_of(120));
    for (std::size_t c = 0; c < 4; ++c)
        w::IGrJoin(corners[c][0], corners[c][1], corners[(c + 1) % 4][0], corners[(c + 1) % 4][1]);
    // Ticks of 4 pixels, across each edge in pixel directions.
    const auto tick = [&](float x, float y, int dxp, int dyp) {
        int ix, iy;
        w::IGrUnitsToPixels(x, y, ix, iy);
        float x2, y2;
        w::IGrUnitsFromPixels(ix + dxp, iy + dyp, x2, y2);
        w::IGrJoin(x, y, x2, y2);
    };
    // Eleven ticks divide each of two edges into tenths: corner 0 to 3 follows the first section
    // axis and corner 0 to 1 the second.
    for (int i = 0; i <= 10; ++i) {
        const float f = static_cast<float>(i) / 10.0f;
        tick(corners[0][0] + f * (corners[3][0] - corners[0][0]),
             corners[0][1] + f * (corners[3][1] - corners[0][1]), 0, 4);
        tick(corners[0][0] + f * (corners[1][0] - corners[0][0]),
             corners[0][1] + f * (corners[1][1] - corners[0][1]), -4, 0);
    }
    // The numbers below are the fractional limits of an axis section, which do not describe a
    // general plane.
    if (v.general_plane)
        return;
    const auto label = [&](const std::array<float, 2> &at, int dxp, int dyp, float value,
                           char just) {
        int ix, iy;
        w::IGrUnitsToPixels(at[0], at[1], ix, iy);
        float x, y;
        w::IGrUnitsFromPixels(ix + dxp, iy + dyp, x, y);
        w::IGrCharJustify(just);
        w::IGrCharOut(x, y, rt::write_fmt("(f4.1)", {value}));
    };
    label(corners[0], 0, 15, v.sect_min[0], 'C');
    label(corners[3], 0, 15, v.sect_max[0], 'C');
    label(corners[0], -15, 0, v.sect_min[1], 'R');
    label(corners[1], -15, 0, v.sect_max[1], 'R');
    // Text is left-justified again for whatever is drawn next.
    w::IGrCharJustify('L');
}

void Mask_Oblique_Frame(const std::array<std::array<float, 2>, 4> &c, int orientation) {
    // The orientation says which edges are slanted; the edges' own ends tell it as well.
    (void)orientation;
    // Covers what was drawn outside the slanted frame with the background colour, so it has to run
    // after the contours and atoms and before the axes.
    w::IGrColourN(colour_of(0));
    w::IGrFillPattern(w::FillSolid);
    const float cx = 0.25f * (c[0][0] + c[1][0] + c[2][0] + c[3][0]);
    const float cy = 0.25f * (c[0][1] + c[1][1] + c[2][1] + c[3][1]);
    // Each slanted edge cuts a right triangle off the bounding rectangle: the one whose
    // right-angle corner lies on the far side of the edge from the section.
    const auto side = [](const std::array<float, 2> &p, const std::array<float, 2> &q, float x,
                         float y) {
        // The sign tells on which side of the line p-q the point lies; two points on the same side
        // give a positive product.
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
    };
    for (std::size_t e = 0; e < 4; ++e) {
        const auto &p = c[e], &q = c[(e + 1) % 4];
        // An edge parallel to an axis lies on the bounding rectangle and cuts nothing off.
        if (std::fabs(p[0] - q[0]) <= Zero || std::fabs(p[1] - q[1]) <= Zero)
            continue;
        const float inside = side(p, q, cx, cy);
        // Of the two right-angle corners, the one across the edge from the centre is wanted. For
        // the edge (0, 0) to (2, 10) and centre (6, 5), inside is -50 and the corner (0, 10) gives
        // 20: the signs differ, so it is kept.
        std::array<float, 2> corner{p[0], q[1]};
        if (side(p, q, corner[0], corner[1]) * inside > 0.0f)
            corner = {q[0], p[1]};
        const std::array<float, 3> x{p[0], q[0], corner[0]}, y{p[1], q[1], corner[1]};
        w::IGrPolygon(x, y, 3);
    }
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(colour_of(120));
}

namespace {

bool is_peak(const lkrn_atoms::Atom_Type &atom) {
    // The label is put in upper case first, so Pk1 and PK1 both count as peaks.
    return tx::fit(lkrn_string_utilities::u_case(atom.Label), 2) == "PK";
}

// The atoms of the unit cell. The peaks of a Patterson map are images of each other by the
// Patterson group, not by the crystal's: P n m a's Pb-Pb vector (1/2, 0, 0.168) has no image
// at (0, 0, 0.668), where the crystal's operator -x+1/2, -y, z+1/2 drew one.
void expand_to_cell(const Density_Map_Type &m, lkrn_atoms::Atom_List_Type &cell) {
    lkrn_crystallographic_symmetry::Space_Group_Type patterson;
    bool by_patterson = false;
    if (m.kind == 4 || m.kind == 5) {
        // ERR_Symm is a shared flag: it is cleared first so that it reports on this call alone,
        // and cleared again so that a failure handled by the fallback below is not taken for a
        // later error.
        lkrn_crystallographic_symmetry::ERR_Symm = false;
        lkrn_maps::Patterson_Group(m.spg, patterson);
        by_patterson = !lkrn_crystallographic_symmetry::ERR_Symm;
        lkrn_crystallographic_symmetry::ERR_Symm = false;
    }
    // Without a Patterson group, atoms and peaks alike are expanded with the crystal's own group.
    if (!by_patterson) {
        lkrn_atoms::Expand_Atoms_To_Cell(m.spg, m.atoms, cell, false);
        return;
    }
    lkrn_atoms::Atom_List_Type atoms = m.atoms, peaks = m.atoms, out_atoms, out_peaks;
    const auto keep = [](lkrn_atoms::Atom_List_Type &l, bool want_peaks) {
        // Entries past Natoms are not part of the list; they are cut off first, or the filter
        // would count them as atoms.
        l.Atom.resize(static_cast<std::size_t>(std::max(l.Natoms, 0)));
        std::erase_if(l.Atom,
                      [&](const lkrn_atoms::Atom_Type &a) { return is_peak(a) != want_peaks; });
        l.Natoms = static_cast<int>(l.Atom.size());
    };
    keep(atoms, false);
    keep(peaks, true);
    lkrn_atoms::Expand_Atoms_To_Cell(m.spg, atoms, out_atoms, false);
    lkrn_atoms::Expand_Atoms_To_Cell(patterson, peaks, out_peaks, false);
    cell = out_atoms;
    cell.Atom.resize(static_cast<std::size_t>(std::max(out_atoms.Natoms, 0)));
    for (int i = 0; i < out_peaks.Natoms; ++i)
        cell.Atom.push_back(out_peaks.Atom[static_cast<std::size_t>(i)]);
    cell.Natoms = static_cast<int>(cell.Atom.size());
}

} // namespace

void Draw_Atoms_Near_Section() {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    // The expansion is done once and kept in the view. cell_atoms_ready must be false again after
    // the atoms or the space group change, or the old cell is drawn.
    if (!v.cell_atoms_ready) {
        expand_to_cell(m, v.cell_atoms);
        v.cell_atoms_ready = true;
    }
    const auto [h, a2, d] = view_axes(v.view_axis);
    const bool oblique = oblique_view();
    const int layer = v.layer[static_cast<std::size_t>(d)];
    std::array<float, 2> dlim;
    std::array<std::array<int, 2>, 3> tr{};
    if (v.general_plane) {
        // A general plane takes atoms within 0.1 of its depth, from the cell and its neighbours on
        // every side.
        dlim = {v.plane_depth - 0.1f, v.plane_depth + 0.1f};
        tr = {{{-1, 1}, {-1, 1}, {-1, 1}}};
    } else {
        // Without added layers the slab reaches one step to each side of the current layer, which
        // counts from 1. With sect_min 0, step 0.02 and layer 5 at 0.08, it runs from 0.06 to
        // 0.10.
        dlim = v.add_layers ? v.add_raw
                            : std::array<float, 2>{
                                  v.sect_min[2] + static_cast<float>(layer - 2) * v.sect_step[2],
                                  v.sect_min[2] + static_cast<float>(layer) * v.sect_step[2]};
        const std::array<const std::array<float, 2> *, 3> lims{&m.xlim, &m.ylim, &m.zlim};
        // Whole-cell shifts that cover the map's limits: limits of 0 to 1 give shifts of -1 to 1.
        for (std::size_t k = 0; k < 3; ++k)
            tr[k] = {static_cast<int>(std::lround((*lims[k])[0])) - 1,
                     static_cast<int>(std::lround((*lims[k])[1]))};
    }
    const std::array<float, 4> units = plot_units();
    int ix1, iy1, ix2, iy2;
    w::IGrUnitsToPixels(units[0], units[1], ix1, iy1);
    w::IGrUnitsToPixels(units[2], units[3], ix2, iy2);
    // Fifteen pixels expressed in horizontal plot units, so the circles keep their size on the
    // target at any zoom. The max avoids dividing by zero.
    const float radius = 15.0f * std::fabs(units[2] - units[0]) /
                         static_cast<float>(std::max(1, std::abs(ix2 - ix1)));
    for (std::size_t a = 0; a < v.cell_atoms.Atom.size() && a < std::size_t(v.cell_atoms.Natoms);
         ++a) {
        const lkrn_atoms::Atom_Type &atom = v.cell_atoms.Atom[a];
        if (!v.show_peaks && is_peak(atom))
            continue;
        for (int tx_ = tr[0][0]; tx_ <= tr[0][1]; ++tx_)
            for (int ty = tr[1][0]; ty <= tr[1][1]; ++ty)
                for (int tz = tr[2][0]; tz <= tr[2][1]; ++tz) {
                    const Vec3 f = atom.X + Vec3{static_cast<float>(tx_), static_cast<float>(ty),
                                                 static_cast<float>(tz)};
                    float px, py, depth;
                    if (v.general_plane) {
                        const Vec3 p = Rotate_To_View(Fract_To_Cart(f));
                        px = p[0];
                        py = p[1];
                        depth = p[2];
                        if (px < v.plane_limits[0] || px > v.plane_limits[1] + Zero ||
                            py < v.plane_limits[2] || py > v.plane_limits[3] + Zero)
                            continue;
                    } else {
                        px = f[static_cast<std::size_t>(h)];
                        py = f[static_cast<std::size_t>(a2)];
                        depth = f[static_cast<std::size_t>(d)];
                        if (px < v.sect_min[0] || px > v.sect_max[0] + Zero || py < v.sect_min[1] ||
                            py > v.sect_max[1] + Zero)
                            continue;
                    }
                    if (depth < dlim[0] || depth > dlim[1] + Zero)
                        continue;
                    // The limits and the depth are fractional, so the position becomes Cartesian
                    // only after those tests have passed.
                    if (oblique) {
                        const Vec3 c = Fract_To_Cart(f);
                        px = c[static_cast<std::size_t>(h)];
                        py = c[static_cast<std::size_t>(a2)];
                    }
                    const float dist = v.general_plane
                                           ? depth - v.plane_depth
                                           : depth - v.sect_min[2] -
                                                 static_cast<float>(layer - 1) * v.sect_step[2];
                    // Entry 16 marks an atom on the section, 128 one at a smaller depth and 192
                    // one at a greater depth.
                    const int colour = std::fabs(dist) <= Zero ? 16 : dist < 0 ? 128 : 192;
                    w::IGrColourN(colour_of(colour));
                    w::IGrFillPattern(w::FillSolid);
                    w::IGrCircle(px, py, radius);
                    w::IGrFillPattern(w::FillOutline);
                    w::IGrColourN(colour_of(120));
                    w::IGrCharJustify('L');
                    w::IGrCharOut(px, py, tx::trimmed_right(tx::fit(atom.Label, 20)));
                }
    }
}

void Draw_Level_Legend() {
    Map_View_State &v = map_view();
    const int nl = v.n_levels;
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrColourN(colour_of(120));
    w::IGrCharJustify('L');
    // The title stops short of the legend.
    constexpr float Char_Width = 0.0085f;
    w::WGrTextFont(w::FfHelvetica, 0, Char_Width, 0.025f);
    // The title is cut to the characters that fit before x = 0.84. With the plot starting at 0.1,
    // (0.84 - 0.1) / 0.0085 leaves room for 87.
    const std::string title = tx::trimmed_right(density_map().title);
    const std::size_t room =
        static_cast<std::size_t>(std::max(0.0f, (0.84f - v.plot_area[0]) / Char_Width));
    w::IGrCharOut(v.plot_area[0], v.plot_area[3] + 0.04f, title.substr(0, room));
    const float x1 = 0.85f, x2 = 0.98f, y1 = 0.10f, y2 = 0.90f;
    w::IGrFillPattern(w::FillOutline);
    w::IGrRectangle(x1, y1, x2, y2);
    w::WGrTextFont(w::FfCourier, 1, 0.008f, 0.022f);
    // The box height is shared among the levels; with none, the divisor is 1.
    const float row = (y2 - y1) / static_cast<float>(std::max(nl, 1));
    for (int i = 1; i <= nl; ++i) {
        // The formatted text is also kept in the view state, not just drawn.
        v.level_texts[static_cast<std::size_t>(i - 1)] = tx::fit(
            rt::write_fmt("(f10.3)", {v.level_values[static_cast<std::size_t>(i - 1)]}), 15);
        // Rows run upwards from the first level. Four levels give rows of 0.2, with centres at
        // 0.2, 0.4, 0.6 and 0.8.
        const float y = y1 + (static_cast<float>(i) - 0.5f) * row;
        w::IGrFillPattern(w::FillSolid);
        w::IGrColourN(colour_of(196 + i));
        w::IGrRectangle(x1 + 0.005f, y - 0.3f * row, x1 + 0.03f, y + 0.3f * row);
        w::IGrFillPattern(w::FillOutline);
        w::IGrColourN(colour_of(120));
        w::IGrCharOut(x1 + 0.035f, y - 0.2f * row,
                      tx::trimmed(v.level_texts[static_cast<std::size_t>(i - 1)]));
    }
}

// Draws on whichever target the caller has selected; width and height shape the plot area. The
// background comes first, then the section and its atoms, the mask, the axes and the legend, each
// over what came before.
void Draw_Section_On_Target(int width, int height) {
    Map_View_State &v = map_view();
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(colour_of(0));
    w::IGrRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrFillPattern(w::FillOutline);
    // The section has to be built before the plot area, the units and the drawing steps that read
    // the view.
    Build_Section();
    v.plot_area = Section_Plot_Area(width, height);
    const auto &pa = v.plot_area;
    const std::array<float, 4> u = plot_units();
    const int nl = v.n_levels;
    const bool oblique = oblique_view();
    const auto [h, a2, d] = view_axes(v.view_axis);
    if (v.plot_mode == 3) {
        w::IGrArea(pa[0], pa[1], pa[2], pa[3]);
        // The limits start reversed, so the first value of the section replaces both.
        float lo = std::numeric_limits<float>::max(), hi = -lo;
        for (float s : v.section) {
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        draw_surface(lo, hi);
        w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
        w::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
        w::IGrColourN(colour_of(120));
        w::WGrTextFont(w::FfCourier, 1, 0.01f, 0.025f);
        w::IGrCharJustify('C');
        // The axis names swap places compared with the flat plots, because draw_surface runs the
        // second axis across.
        w::IGrCharOut(0.5f * (pa[0] + pa[2]), pa[1] - 0.05f, v.general_plane ? "u" : axis_name(a2));
        w::IGrCharOut(pa[0] - 0.02f, 0.5f * (pa[1] + pa[3]), v.general_plane ? "v" : axis_name(h));
        w::IGrCharOut(0.5f * (pa[0] + pa[2]), pa[3] + 0.02f, "Density");
    } else {
        w::IGrArea(pa[0], pa[1], pa[2], pa[3]);
        w::IGrUnits(u[0], u[1], u[2], u[3]);
        float x0, y0, dx, dy;
        section_grid(x0, y0, dx, dy);
        if (v.plot_mode == 2) {
            std::array<int, Levels> colours{};
            // Index 0 belongs to level 1, so 197 + i matches the 196 + level of the contour lines
            // and the legend.
            for (int i = 0; i < nl; ++i)
                colours[static_cast<std::size_t>(i)] = colour_of(197 + i);
            Fill_Contour_Grid(v.section, v.section_n1, v.section_n2, x0, y0, dx, dy,
                              v.level_values.data(), nl, colours.data());
        } else {
            draw_contour_lines();
        }
        // Atoms go over the contours but under the mask, which trims circles and labels that spill
        // past a slanted frame.
        if (v.show_atoms)
            Draw_Atoms_Near_Section();
        if (oblique)
            Mask_Oblique_Frame(v.frame_corners, v.mask_orientation);
        w::IGrColourN(colour_of(120));
        w::WGrTextFont(w::FfCourier, 1, 0.01f, 0.025f);
        if (oblique || v.general_plane) {
            Draw_Oblique_Axes(v.frame_corners);
        }
        w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
        w::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
        // A straight frame gets its border and scales from the plotting calls; slanted and general
        // planes already had theirs from Draw_Oblique_Axes.
        if (!oblique && !v.general_plane) {
            w::IPgArea(pa[0], pa[1], pa[2], pa[3]);
            w::IPgUnits(u[0], u[1], u[2], u[3]);
            w::IGrColourN(colour_of(120));
            w::IPgBorder();
            w::IPgXScale("TN");
            w::IPgYScale("TN");
        }
        if (!v.general_plane) {
            w::IPgArea(pa[0], pa[1], pa[2], pa[3]);
            w::IGrColourN(colour_of(120));
            w::IPgXLabel(axis_name(h));
            w::IPgYLabel(axis_name(a2));
        }
    }
    if (v.show_legend)
        Draw_Level_Legend();
    w::WGrTextFontReset();
}

void Draw_Contour_Section() {
    Map_View_State &v = map_view();
    // Mode 4 draws its own view and uses none of the section bitmap steps below.
    if (v.plot_mode == 4) {
        Draw_Isosurface_View();
        return;
    }
    // The section is drawn into the bitmap and then put on the window in one go. The window must
    // be selected again first, or the bitmap would still be the drawing target.
    w::IGrSelect(w::DrawBitmap, v.map_bitmap);
    Draw_Section_On_Target(v.bitmap_width, v.bitmap_height);
    w::IGrSelect(w::DrawWin, 0);
    w::WBitmapPut(v.map_bitmap);
    Show_Section_Status();
}

} // namespace lkrn_denscope
