// The plot as a one-page PostScript file: the page geometry, the backgrounds, the curves, the
// frame with its graduations and the texts, redrawn from the plot state (never from the
// screen) in points.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/export_points.h"
#include "plotter-older/render/postscript_export.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

// Returns a view of a static array, so the span stays valid after the call. The PostScript copies
// a font, puts new glyph names at octal codes 301 to 304 and registers the copy under a new name.
// postscript_show() writes those same codes, so the two must change together.
std::span<const std::string_view> postscript_prolog() {
    static constexpr std::string_view lines[] = {
        " /reencsmalldict 12 dict def",
        " /ReEncodeSmall",
        "  { reencsmalldict begin",
        "    /newcodesandnames exch def",
        "    /newfontname exch def",
        "    /basefontname exch def",
        "    /basefontdict basefontname findfont def",
        "    /newfont basefontdict maxlength dict def",
        "    basefontdict",
        "     { exch dup /FID ne",
        "        {dup /Encoding eq",
        "         { exch dup length array copy",
        "            newfont 3 1 roll put}",
        "         {exch newfont 3 1 roll put}",
        "         ifelse",
        "        }",
        "        {pop pop}",
        "        ifelse",
        "     } forall",
        "    newfont /Fontname newfontname put",
        "    newcodesandnames aload pop",
        "    newcodesandnames length 2 idiv",
        "     { newfont /Encoding get 3 1 roll put}",
        "     repeat",
        "    newfontname newfont definefont pop",
        "    end",
        "  } def",
        " /symbolvec [",
        "  8#301 /Aring",
        "  8#302 /eacute",
        "  8#303 /egrave",
        "  8#304 /agrave",
        " ] def",
        " /Times-Roman /Times-Roman-Symbol symbolvec",
        "  ReEncodeSmall",
        " /Times-Roman-Bold /Times-Roman-Symbol-Bold symbolvec",
        "  ReEncodeSmall",
        " /Times-Roman-Italic /Times-Roman-Symbol-Italic symbolvec",
        "  ReEncodeSmall",
        " /Times-Roman-BoldItalic /Times-Roman-Symbol-BoldItalic symbolvec",
        "  ReEncodeSmall"};
    return lines;
}

namespace {

// Marker sizes at or below this count as zero, and no marker is written.
constexpr float Epsilon = 1.0E-6f;

std::string f82(double v) {
    return rt::write_fmt("(F8.2)", {v});
}
std::string pair(double x, double y) {
    return " " + f82(x) + " " + f82(y);
}

// The page's lines, in order, and the frame they are drawn in.
struct Page {
    // One entry per output line; the newline is added when the file text is joined.
    std::vector<std::string> lines;
    // The frame's left, right, bottom and top edges, its width and height, then the points per
    // data unit along X and Y. All stay 0 until geometry() fills them, so x() and y() are
    // meaningless before that.
    double xl = 0, xr = 0, yb = 0, yt = 0, fw = 0, hi = 0, sx = 0, sy = 0;
    double x0 = 0, pw = 0; // the page's left edge and width, where texts must stay

    // x_min_plot falls on the left edge. With x_min_plot 10, sx 5 and xl 100, the value 30 gives
    // (30 - 10) * 5 + 100 = 200.
    double x(float v) const { return (v - x_min_plot) * sx + xl; }
    double y(float v) const { return (v - y_min_plot) * sy + yb; }

    void put(std::string line) { lines.push_back(std::move(line)); }
    void moveto(double x, double y) { put(pair(x, y) + " moveto"); }
    void lineto(double x, double y) { put(pair(x, y) + " lineto"); }
    // tail goes on the same line, which lets the last side of a closed shape carry its painting
    // operator.
    void rlineto(double x, double y, std::string_view tail = "") {
        put(pair(x, y) + " rlineto" + std::string(tail));
    }
    void colour(int c) { put(postscript_colour(c) + " setrgbcolor"); }
    // The size written is the product: 10 with scale 1.25 gives 12.50. The font stays current
    // until another is set.
    void font(std::string_view name, float size, float scale) {
        put("/" + std::string(trim(name)) + " findfont " + rt::write_fmt("(F5.2)", {size * scale}) +
            " scalefont setfont");
    }
    // A font of the kit, at three quarters of its point size.
    void font(int handle) {
        const curvista_seam::Font_Description f = curvista_seam::font_data(handle);
        font(postscript_font_name(f), static_cast<float>(f.points), 0.75f);
    }
    void show(std::string_view text, bool centred = false) {
        if (!centred) {
            put(postscript_show(text));
            return;
        }
        // postscript_show() ends in the four letters "show". Cutting them leaves the string on the
        // PostScript stack, where the operators that follow measure it, move back by half its
        // width and then show it.
        std::string l = postscript_show(text);
        put(l.substr(0, l.size() - 4));
        for (const char *s : {"dup stringwidth pop", "2 div", "0 exch sub", "0 rmoveto", "show"})
            put(s);
    }
    // Centred on the current point, in the current font made smaller where the text is wider
    // than room: a long title stays whole on the page.
    void show_within(std::string_view text, double room) {
        std::string l = postscript_show(text);
        put(l.substr(0, l.size() - 4));
        // The page itself does the fitting, since the width is known when the font is. For a room
        // of 400 and a text 500 wide, the font is scaled by 400 / 500 = 0.8; a text that fits
        // drops its width and keeps the font. The width is then measured again for centring, as
        // the scaling has changed it.
        put("dup stringwidth pop dup " + f82(room) + " gt {" + f82(room) +
            " exch div currentfont exch scalefont setfont} {pop} ifelse");
        for (const char *s : {"dup stringwidth pop", "2 div", "0 exch sub", "0 rmoveto", "show"})
            put(s);
    }
    void width(double w) { put(rt::write_fmt("(F4.1)", {w}) + " setlinewidth"); }
};

// Point i of pattern k when it is drawn: not excluded, its X inside the frame, its Y clamped.
bool drawable(const Page &p, int i, int k, double &X, double &Y, bool test_regions = true) {
    // test_regions is handed on to the exclusion test. On a false result X and Y must not be used:
    // they may be unset or unclamped.
    if (detail::export_point_hidden(i, k, test_regions))
        return false;
    X = p.x(cp::X(i, k));
    Y = p.y(cp::Y(i, k));
    // A plot window of no width gives no number: a NaN on the page stops every renderer.
    if (!(X >= p.xl && X <= p.xr) || std::isnan(Y))
        return false;
    // X outside the frame drops the point, but Y is moved to the nearest edge, so a peak taller
    // than the plot is drawn flat along the top. With yt 520, a Y of 700 becomes 520.
    Y = std::clamp(Y, p.yb, p.yt);
    return true;
}

// The colour of pattern k in the list of file names.
int name_colour(int k) {
    // The first matching case wins: the PRF colours, then the ZLT colours, then the default
    // colours when there is no extra pattern and the user has changed none, and last the pattern's
    // present colour.
    if ((detail::export_four_curve_plot() && k <= 4) ||
        ((cp::debvin_gra_read || cp::xnd_prf_read) && k <= 3))
        return cp::PRF_pattern(k).color;
    if (cp::zlt_file && k <= 5)
        return cp::ZLT_pattern(k).color;
    if (cp::nb_extra_patterns == 0 && !cp::color_changed)
        return cp::set_pattern(k).color;
    return cp::pattern(k).color;
}

// Fills the area between curve k and the bottom of the frame. The path follows the drawable
// points, runs along the base from right to left and returns to the first point, kept in X1 and
// Y1.
void hidden_parts(Page &p, int k) {
    int c = 0;
    double X1 = 0, Y1 = 0;
    for (int i = 1, n = detail::export_points_of(k); i <= n; ++i) {
        double X = 0, Y = 0;
        if (!drawable(p, i, k, X, Y, !show_excluded_points))
            continue;
        if (++c == 1) {
            // Style 5 fills with the curve's own colour. The other styles fill with the plot
            // background, which covers what earlier curves drew there.
            p.colour(cp::current_style == 5 ? cp::current_color : cp::plot_background_colour);
            X1 = X, Y1 = Y;
            p.moveto(X, Y);
        } else {
            p.lineto(X, Y);
        }
    }
    // Without a drawable point no path was begun, and a lineto with no current point is a
    // PostScript error.
    if (c == 0)
        return;
    p.lineto(p.xr, p.yb);
    p.lineto(p.xl, p.yb);
    p.put(pair(X1, Y1) + " lineto fill");
    p.put("stroke");
}

// Writes each drawn pattern in drawing order, then the error bars, so the bars lie above all the
// curves. Later patterns paint over earlier ones, which the hiding of covered parts depends on.
void plot_ps(Page &p) {
    for_each_drawn_pattern([&](int k) {
        // Comes first in the pass, because the width, colour, marker and style used below are read
        // from the current_ variables.
        detail::export_curve_features(k);
        if (!cp::hidden_parts_shown)
            hidden_parts(p, k);
        p.width(0.5 * cp::current_pen_width);
        p.colour(cp::current_color);
        const int n = detail::export_points_of(k);
        double X = 0, Y = 0;
        // Markers come before the line, so the joined line passes over them.
        if (cp::current_size > Epsilon) {
            p.put("newpath");
            for (int i = 1; i <= n; ++i)
                if (drawable(p, i, k, X, Y))
                    for (std::string &l : postscript_marker(cp::current_marker, cp::current_size,
                                                            cp::current_style, X, Y))
                        p.put(std::move(l));
            p.put("stroke");
        }
        if (cp::current_style == 1) {
            // Only the first drawable point starts the path. Points skipped later do not break it,
            // so the line runs straight from the last point before a gap to the first one after
            // it.
            bool first = true;
            for (int i = 1; i <= n; ++i)
                if (drawable(p, i, k, X, Y)) {
                    first ? p.moveto(X, Y) : p.lineto(X, Y);
                    first = false;
                }
            p.put("stroke");
        } else if (cp::current_style == 4) {
            // Style 4 draws one vertical line from each point down to the base of the frame.
            for (int i = 1; i <= n; ++i)
                if (drawable(p, i, k, X, Y))
                    p.moveto(X, Y), p.lineto(X, p.yb);
            p.put("stroke");
        } else if (cp::current_style == 5) {
            hidden_parts(p, k);
        }
    });
    if (!cp::error_bars_on)
        return;
    // Only the direction of plot_step is kept. Patterns 1 to 4 are walked upwards for a positive
    // step, and 4 to 1 for a negative one when the first and last are swapped.
    const int step = cp::plot_step > 0 ? 1 : -1;
    // With one sigma column per pattern every drawn pattern is visited; with a single shared
    // column the loop starts at the last drawn pattern and makes one pass.
    for (int k = cp::sigma_arrays ? cp::first_drawn_pattern : cp::last_drawn_pattern;
         step > 0 ? k <= cp::last_drawn_pattern : k >= cp::last_drawn_pattern; k += step) {
        if (k < 1 || k > cp::trace_pattern.size() || !cp::trace_pattern(k) ||
            k > cp::sigma.size() || !cp::sigma(k) || !cp::sigY.allocated())
            continue;
        // The single column holds the sigmas of the last pattern read, whatever the drawing
        // order makes last.
        const int column = cp::sigma_arrays ? k : 1;
        if (column > cp::sigY.extent2() || (!cp::sigma_arrays && k != cp::NPAT))
            continue;
        p.width(0.5 * cp::current_pen_width);
        // Stops at the shorter of the two counts, so a pattern with more points than sigma rows
        // never reads past the array.
        for (int i = 1, n = std::min(detail::export_points_of(k), cp::sigY.extent1()); i <= n;
             ++i) {
            double X = 0, Y = 0;
            if (!drawable(p, i, k, X, Y))
                continue;
            // A sigma is a length, so it is scaled without the offset: sigma 5 at 0.4 points per
            // unit gives a bar 2 points above and 2 below, with caps 4 points wide.
            const double e = cp::sigY(i, column) * p.sy;
            p.moveto(X, Y - e), p.lineto(X, Y + e);
            p.moveto(X - 2, Y + e), p.lineto(X + 2, Y + e);
            p.moveto(X - 2, Y - e), p.lineto(X + 2, Y - e);
        }
    }
    p.put("stroke");
}

// Draws the minor ticks that lie beyond the first and last main graduations, up to the frame
// edges. s is the distance in points between two main graduations, measured by the caller. One
// body serves both axes: base, size and top describe the axis along which the ticks move.
void extra_minor_tics(Page &p, char axis, double s) {
    const bool x = axis == 'x';
    const int n = x ? cp::nb_minor_x_intervals : cp::nb_minor_y_intervals;
    const float start = x ? x_grad_start : y_grad_start, end = x ? x_grad_end : y_grad_end;
    const float lo = x ? cp::x_min_user : cp::y_min_user, range = x ? cp::x_range : cp::y_range;
    const double base = x ? p.xl : p.yb, size = x ? p.fw : p.hi, top = x ? p.xr : p.yt;
    // Ticks are 4 points long and point inwards, on the frame sides that are switched on. A
    // position that is not a number comes from an empty range and is left out.
    auto tick = [&](double v) {
        if (!std::isfinite(v))
            return;
        if (x) {
            if (cp::frame_bottom_side)
                p.moveto(v, p.yb), p.lineto(v, p.yb + 4);
            if (cp::frame_top_side)
                p.moveto(v, p.yt), p.lineto(v, p.yt - 4);
        } else {
            if (cp::frame_left_side)
                p.moveto(p.xl, v), p.lineto(p.xl + 4, v);
            if (cp::frame_right_side)
                p.moveto(p.xr, v), p.lineto(p.xr - 4, v);
        }
    };
    p.put("1 setlinewidth");
    // The first and last graduations as fractions of the axis. For a start at 20 on an axis from
    // 10 with range 100, a is 0.1; on a size of 500 that is 50 points from the base. With s 100
    // and n 5, the ticks fall at 30 and 10, and those at -10 and -30 are refused.
    const double a = (start - lo) / range, b = (end - lo) / range;
    for (int m = 1; m <= n - 1; ++m) {
        const double v = base + a * size - static_cast<double>(m) / n * s;
        if (v >= base)
            tick(v);
    }
    p.put("stroke");
    for (int m = 1; m <= n - 1; ++m) {
        const double v = base + b * size + static_cast<double>(m) / n * s;
        // Positions grow with m, so the first one past the top ends the work. The ticks already
        // placed are stroked by the caller after the return.
        if (v > top)
            return;
        tick(v);
    }
}

// Draws the frame, then for each axis the main graduations, their labels and the minor ticks. It
// comes after the curves so that the frame and ticks stay visible over filled areas.
void trace_cadre_ps(Page &p) {
    p.colour(cp::plot_frame_colour);
    p.put("2 setlinewidth");
    p.moveto(p.xl, p.yb);
    p.lineto(p.xl, p.yt);
    p.lineto(p.xl + p.fw, p.yt);
    p.lineto(p.xl + p.fw, p.yb);
    p.lineto(p.xl, p.yb);
    p.put("closepath");
    p.put("stroke");
    p.font("Times-Roman-Symbol", 10, 1.25f);
    p.put("newpath");

    // Both ends automatic means the graduations divide the frame evenly: 5 intervals over 500
    // points put them 100 apart. If either end was given by the user, each is placed by its value
    // instead.
    const bool x_auto = cp::x_grad_min_auto && cp::x_grad_max_auto;
    // Worked out once for the whole axis, so every label is written with the same setting.
    const int ndx = export_label_decimals(x_grad_start, x_grad_step, cp::nb_x_grad, 4);
    double s = 0, X0 = 0;
    for (int j = 0; j <= cp::nb_x_grad; ++j) {
        const float v = x_grad_start + static_cast<float>(j) * x_grad_step;
        const double X = x_auto ? p.xl + p.fw / cp::nb_x_grad * j
                                : p.xl + (v - cp::x_min_user) / cp::x_range * p.fw;
        // The first two positions give the spacing s, which the minor ticks below and
        // extra_minor_tics() both use. They are taken before the test for a finite X.
        if (j == 0)
            X0 = X;
        if (j == 1)
            s = X - X0;
        // No graduation interval (nothing drawn) places no tick.
        if (!std::isfinite(X))
            continue;
        // Set again at each graduation, because the label of the one before left its own colour
        // current.
        p.colour(cp::plot_frame_colour);
        if (!cp::grid_x) {
            p.put("2 setlinewidth");
            p.moveto(X, p.yb), p.lineto(X, p.yb + 8);
            p.moveto(X, p.yt), p.lineto(X, p.yt - 8);
        } else {
            p.put("1 setlinewidth");
            p.moveto(X, p.yb), p.lineto(X, p.yt);
        }
        p.put("stroke");
        if (cp::write_x_grad) {
            const std::string label = export_tick_label(v, ndx);
            // An approximate centring that counts 5 points per character: "12.5" starts 20 points
            // left of its tick.
            p.moveto(X - 5.0 * static_cast<double>(label.size()), p.yb - 20);
            p.colour(cp::x_graduations_color);
            if (j == 0)
                p.font(cp::font_x_graduations);
            p.show(label);
        }
        const int nm = cp::nb_minor_x_intervals;
        // Minor ticks are counted back from this graduation to the one before, so the first has
        // none. With s 100 and nm 5 they lie 20, 40, 60 and 80 points to the left.
        if (nm != 1 && j > 0) {
            p.put("1 setlinewidth");
            for (int m = 1; m <= nm - 1; ++m) {
                const double v2 = X - static_cast<double>(m) / nm * s;
                p.moveto(v2, p.yb), p.lineto(v2, p.yb + 4);
                p.moveto(v2, p.yt), p.lineto(v2, p.yt - 4);
            }
            p.put("stroke");
        }
    }
    if (cp::nb_minor_x_intervals != 1 && x_extra_minor && cp::minor_x_tics_thickness != 0) {
        extra_minor_tics(p, 'x', s);
        p.put("stroke");
    }

    // The Y axis follows the same scheme, with t as its spacing.
    const bool y_auto = cp::y_grad_min_auto && cp::y_grad_max_auto;
    const int ndy = export_label_decimals(y_grad_start, y_grad_step, cp::nb_y_grad, 8);
    double t = 0, Y0 = 0;
    bool font_given = false;
    for (int j = 0; j <= cp::nb_y_grad; ++j) {
        const float w = y_grad_start + static_cast<float>(j) * y_grad_step;
        const double Y = y_auto ? p.yb + p.hi / cp::nb_y_grad * j
                                : p.yb + (w - cp::y_min_user) / cp::y_range * p.hi;
        if (j == 0)
            Y0 = Y;
        if (j == 1)
            t = Y - Y0;
        if (!std::isfinite(Y))
            continue;
        p.colour(cp::plot_frame_colour);
        if (!cp::grid_y) {
            p.put("2 setlinewidth");
            p.moveto(p.xl, Y), p.lineto(p.xl + 8, Y);
            p.moveto(p.xr, Y), p.lineto(p.xr - 8, Y);
        } else {
            p.put("1 setlinewidth");
            p.moveto(p.xl, Y), p.lineto(p.xr, Y);
        }
        p.put("stroke");
        if (cp::write_y_grad && !(w < 0 && !cp::write_y_negative_graduations)) {
            const double S = curvista_seam::font_data(cp::font_y_graduations).points;
            const std::string label = export_tick_label(w, ndy);
            // Labels are moved left by half the font size per character plus 10 points: "100" at
            // size 12 starts 28 points left of the frame. A lone "0" moves by one and a half font
            // sizes.
            double x = label == "0" ? p.xl - 1.5 * S
                                    : p.xl - 10 - 0.5 * static_cast<double>(label.size()) * S;
            // A label that would begin off the left of the page is brought back to 10 points from
            // its edge.
            if (x < 0)
                x = 10;
            p.moveto(x, Y - 5);
            p.colour(cp::y_graduations_color);
            // The font is set at the first label really written, not at j 0, since the lowest
            // graduations may be negative and left out.
            if (!font_given)
                p.font(cp::font_y_graduations);
            font_given = true;
            p.show(label);
        }
        const int nm = cp::nb_minor_y_intervals;
        if (nm != 1 && j > 0) {
            p.put("1 setlinewidth");
            for (int m = 1; m <= nm - 1; ++m) {
                const double v = Y - static_cast<double>(m) / nm * t;
                p.moveto(p.xl, v), p.lineto(p.xl + 4, v);
                p.moveto(p.xr, v), p.lineto(p.xr - 4, v);
            }
            p.put("stroke");
        }
    }
    if (cp::nb_minor_y_intervals != 1 && y_extra_minor && cp::minor_y_tics_thickness != 0) {
        extra_minor_tics(p, 'y', t);
        p.put("stroke");
    }
}

// The legends compared with a standard one over the typed length only.
bool begins(const std::string &standard, std::string_view legend) {
    // A legend "abc" matches the standard "abcdef"; a longer or different one does not. An empty
    // legend would match everything, hence the first test.
    return !legend.empty() && standard.compare(0, legend.size(), legend) == 0;
}

// Writes the texts last, over the drawing: axis legends, title, file names and reflection labels.
// Each sets its own colour and font, as nothing is kept from one block to the next.
void ecrire_texte_ps(Page &p) {
    const std::string x_legend(trim_right(cp::x_legend_text));
    if (!trim(x_legend).empty()) {
        p.colour(cp::x_legend_color);
        // The first element of x_legend_position is a fraction of the frame width: 0.5 starts the
        // legend at the middle.
        p.moveto(p.xl + p.fw * cp::x_legend_position[0], p.yb - 40);
        const char *bold_italic = "Times-Roman-Symbol-BoldItalic";
        // Each show leaves the current point at the end of its text, so the pieces follow one
        // another without a new moveto.
        auto piece = [&p](const char *font, std::string_view text) {
            p.font(font, 10, 1.5f);
            p.show(text);
        };
        // The standard legends need Greek letters, so they are split between fonts: in Symbol, q
        // prints theta, m prints mu and l prints lambda. Octal escapes typed in the pieces pass
        // through postscript_show() unchanged, as a backslash is copied like any other character.
        if (begins(cp::legend_2theta, x_legend)) {
            piece(bold_italic, "2");
            piece("Symbol", "q");
            piece("Times-Roman-Symbol", " (\\353)");
        } else if (begins(cp::legend_tof, x_legend)) {
            piece(bold_italic, "t.o.f. \\50");
            piece("Symbol", "m");
            piece(bold_italic, "sec.\\51");
        } else if (begins(cp::legend_stl, x_legend)) {
            piece(bold_italic, "sin");
            piece("Symbol", "q");
            piece(bold_italic, " /");
            piece("Symbol", "l");
            // Byte C5 is 197, which postscript_show() turns into code 301, the one the prolog
            // assigns to Aring.
            piece(bold_italic, " (\xC5-1)");
        } else {
            p.font(cp::font_x_legend);
            p.show(x_legend);
        }
    }
    const std::string y_legend(trim_right(cp::y_legend_text));
    if (!trim(y_legend).empty()) {
        p.colour(cp::y_legend_color);
        p.font(cp::font_y_legend);
        p.moveto(cp::write_x_grad ? p.xl - 75 : p.xl - 25,
                 p.yb + 0.9 * p.hi - 5.0 * static_cast<double>(y_legend.size()));
        // The legend is shown upwards from the current point, and the opposite rotation afterwards
        // restores the axes for what follows.
        p.put("90 rotate");
        p.show(y_legend);
        p.put("-90 rotate");
    }
    if (!trim(cp::title_text).empty()) {
        p.colour(cp::title_colour);
        p.font(cp::title_font);
        // The frame is not centred on the page, so the room is twice the distance from the title's
        // centre to the nearer page edge, less a margin on both sides. On a page 792 wide with the
        // centre at 430, that is 2 * 362 - 20 = 704.
        const double centre = p.xl + 0.5 * p.fw, margin = 10;
        p.moveto(centre, p.yt + 0.075 * p.hi);
        p.show_within(trim_right(cp::title_text),
                      2 * std::min(centre - p.x0, p.x0 + p.pw - centre) - 2 * margin);
    }
    if (cp::write_file_names) {
        p.font(cp::font_file_name);
        if (cp::rietveld_file_loaded) {
            p.colour(0);
            p.moveto(p.xr - 110, p.yt - 25);
            p.show(std::string(trim(cp::rietveld_file_name)) + ":");
        } else if (cp::zlt_file) {
            p.colour(0);
            p.moveto(p.xr - 150, p.yt - 25);
            p.show(std::string(trim(cp::data_file_short_name)) + ":");
        }
        // Counts the names written, not the pattern numbers, so the list has no holes: the first
        // is 40 points below the top of the frame and each next one 10 lower.
        int n = 0;
        for_each_drawn_pattern([&](int k) {
            ++n;
            p.colour(name_colour(k));
            p.moveto(p.xr - 100, p.yt - 30 - 10.0 * n);
            p.show(cp::data_file(k).name);
        });
    }
    if (cp::reflexion_texts_from_file || write_positions) {
        p.colour(cp::indices_color);
        p.font(cp::font_hkl);
        // Passed to export_reflection_labels() as the test of what to keep, so labels whose X is
        // outside the frame are not written.
        auto inside = [&p](float x) {
            const double X = p.x(x);
            return X >= p.xl && X <= p.xr;
        };
        for (const Export_Label &l : export_reflection_labels(inside)) {
            p.moveto(p.x(l.x), p.y(l.y));
            p.put("90 rotate");
            p.show(trim(l.text));
            p.put("-90 rotate");
        }
    }
}

void header(Page &p, std::string_view box) {
    const rt::Date_Time t = rt::date_and_time();
    // Pads with a zero, so 7 is written 07 in the date and time.
    auto two = [](int v) { return rt::write_fmt("(I2.2)", {v}); };
    p.put("%!PS-Adobe-1.0");
    p.put("%%Title: Plot file from Curvista (Latkern suite - " + rt::write_fmt("(I4)", {t.year}) +
          ")");
    p.put("%%CreationDate: " + two(t.day) + "-" + two(t.month) + "-" +
          rt::write_fmt("(I4.4)", {t.year}) + "  at " + two(t.hour) + ":" + two(t.minute) + ":" +
          two(t.second));
    p.put("%%Pages: (atend)");
    p.put("%%DocumentFonts: (atend)");
    p.put("%%BoundingBox: " + lkrn_text::fit(box, 32));
    p.put("%%EndComments");
    p.put("%%EndProlog");
    p.put("%%Pageresources: (atend)");
}

void prolog(Page &p) {
    for (std::string_view l : postscript_prolog())
        p.put(std::string(l));
}

// Frame edges in points from the page's working size, with the single-precision constants
// in wider products.
void geometry(Page &p, double x0, double y0, double page_w, double page_h, double W, double H) {
    // Works out the frame from the page edges (x0, y0, page_w, page_h) and the size of the area
    // used (W, H). The single-precision 0.7 is widened, not retyped as a double, so the
    // truncations below give the same whole points.
    const double seven = static_cast<double>(0.7f),
                 inverse = static_cast<double>(Inverse_Frame_Size);
    const int f = cp::write_y_grad ? 1 : 0;
    // Adding 0.5 before the cut to int rounds to the nearest: 0.7 of 792 is about 554.4 and gives
    // 554.
    const int Wi = static_cast<int>(seven * W + 0.5);
    // The total width: the frame, 25 points, and 50 more when Y graduations are written. What is
    // left is shared between the two sides. For T 592 on 792, M is 100, and with graduations xl is
    // 175, xr 692 and fw 517.
    const double T = static_cast<double>(frame_x_width) * Wi * inverse + 50.0 * f + 25.0;
    const int M = static_cast<int>((W - T) * 0.5 + 0.5);
    p.x0 = x0;
    p.pw = page_w - x0;
    p.xl = x0 + M + 50.0 * f + 25.0;
    p.xr = page_w - M;
    p.fw = p.xr - p.xl;
    const int Hi = static_cast<int>(seven * H + 0.5);
    p.hi = Hi;
    // For H 612, Hi is 428 and N is 92, so in landscape the frame runs from 92 to 520.
    const int N = static_cast<int>((H - Hi) * 0.5 + 0.5);
    p.yb = y0 + N;
    p.yt = page_h - N;
    // The screen scale divided by the screen frame's size is the share of the frame per data unit,
    // and the page size turns it into points: 5 / 1000 * 517 gives 2.585 points per unit.
    p.sx = static_cast<double>(x_scale) / static_cast<double>(frame_x_width) * p.fw;
    p.sy = Hi * static_cast<double>(y_scale) / static_cast<double>(cp::frame_size_y);
}

// Starts at the lower left corner and goes round by relative sides. The fill on the last line also
// clears the path, so two rectangles in a row do not join.
void rectangle(Page &p, double x, double y, double w, double h) {
    p.moveto(x, y);
    p.rlineto(0, h);
    p.rlineto(w, 0);
    p.rlineto(0, -h);
    p.rlineto(-w, 0, " fill");
}

} // namespace

// Outlives the call, so the dialog is handed the name chosen the time before.
std::string ps_file_name;

// Splits the integer into bytes, red lowest and blue highest, and writes each as a fraction of
// 255. Blue is taken off before green, and green before red, or the higher bytes would still be in
// the remainder. 255 gives 1.00 0.00 0.00, and 32768 has green 128, so 0.00 0.50 0.00.
std::string postscript_colour(int c) {
    // Removes whole multiples of 2 to the 24th, so bits above the three colour bytes do not spill
    // into blue.
    while (c > 16777215)
        c -= 16777216;
    const int b = c / 65536;
    if (b > 0)
        c -= 65536 * b;
    const int g = c / 256;
    if (g > 0)
        c -= 256 * g;
    const float k = 0.003921569f;
    return rt::write_fmt("(3F5.2)", {c * k, g * k, b * k}) + " ";
}

// Builds a PostScript string followed by show. Blanks and parentheses become octal escapes,
// because a bare blank would be trimmed while the text is built and a bare parenthesis could end
// the string early. "a b" becomes "( a\040b)  show". The result must end in "show", as Page cuts
// those four letters when it centres a text.
std::string postscript_show(std::string_view text) {
    std::string buffer;
    for (const char ch : trim_right(text)) {
        std::string piece;
        switch (static_cast<unsigned char>(ch)) {
        case 197:
            piece = "\\301 ";
            break;
        case 233:
            piece = "\\302 ";
            break;
        case 232:
            piece = "\\303 ";
            break;
        case 224:
            piece = "\\304 ";
            break;
        case 176:
            piece = "\\353 ";
            break;
        case ' ':
            piece = "\\040 ";
            break;
        case '(':
            piece = "\\050 ";
            break;
        case ')':
            piece = "\\051 ";
            break;
        default:
            piece = std::string(1, ch);
        }
        // The trim removes the blank that ends an escape piece before the next character is added.
        // A real blank survives, since it is already written as \040.
        buffer = std::string(trim_right(buffer)) + piece;
    }
    // Whole: every blank takes four characters escaped, and a cut would drop the end of a
    // long title (a profile's SPGR and TEMP); a PostScript string holds 65535.
    return "( " + std::string(trim_right(buffer)) + ")  show";
}

// Adds a suffix for each style in a fixed order, then takes out the blanks: "Times New Roman" in
// bold italic becomes "TimesNewRoman-Italic-Bold".
std::string postscript_font_name(const curvista_seam::Font_Description &f) {
    std::string name(trim(f.typeface));
    if (f.italic)
        name += "-Italic";
    if (f.bold)
        name += "-Bold";
    if (f.underline)
        name += "-Underline";
    if (f.strikeout)
        name += "-Strikeout";
    if (macros::l_case(trim_right(name)) == "calibri")
        name = "Arial";
    // A PostScript name holds no blank: "Times New Roman" would stop the page at "New".
    std::erase(name, ' ');
    return name;
}

// Returns the lines that draw one symbol centred on X, Y, already in page points. 1 is a plus, 2 a
// cross, 3 both, 4 a circle, 5 a disc, 6 an open square, 7 a filled one and 8 a vertical bar; any
// other kind gives no lines.
std::vector<std::string> postscript_marker(int kind, float size, int style, double X, double Y) {
    // Used just to collect lines: its frame values stay 0, so only calls that take page points may
    // be made on it.
    Page p;
    const double s = size;
    auto segment = [&p](double x1, double y1, double x2, double y2) {
        p.moveto(x1, y1), p.lineto(x2, y2), p.put("stroke");
    };
    auto plus = [&] { segment(X - s, Y, X + s, Y), segment(X, Y - s, X, Y + s); };
    auto cross = [&] { segment(X - s, Y - s, X + s, Y + s), segment(X - s, Y + s, X + s, Y - s); };
    switch (kind) {
    case 1:
        plus();
        break;
    case 2:
        cross();
        break;
    case 3:
        plus(), cross();
        break;
    case 4:
    case 5:
        // size is the radius here, so 2.5 gives a circle 5 points across.
        p.put(rt::write_fmt("(3(1X,F8.2))", {X, Y, s}) + " 0.00 360.00  arc " +
              (kind == 4 ? "stroke" : "fill"));
        return p.lines;
    case 6:
    case 7:
        // From the lower left corner, with sides of twice the size: 3 gives a square of 6 points.
        p.moveto(X - s, Y - s);
        p.rlineto(0, 2 * s);
        p.rlineto(2 * s, 0);
        p.rlineto(0, -2 * s);
        if (kind == 6) {
            p.rlineto(-2 * s, 0);
            p.put("stroke");
        } else {
            p.rlineto(-2 * s, 0, " fill");
        }
        break;
    case 8:
        segment(X, Y - 2 * s, X, Y + 2 * s);
        break;
    default:
        return p.lines;
    }
    if (style == 1) {
        p.moveto(X, Y);
        p.put("stroke");
    }
    return p.lines;
}

// An empty mode asks for the file, reports the result, logs it and launches the viewer hook. With
// any other mode the name comes from the data file and a message appears only on failure. The page
// is built in memory first, in painting order, and then written in one go.
void create_postscript_file(std::string_view mode) {
    std::string path, name;
    if (mode.empty()) {
        const curvista_seam::File_Filter filter{"PostScript file", "*.PS;*.EPS"};
        // Cancelling returns before the data file name, the current name and the working directory
        // are changed.
        if (!curvista_seam::save_file_name(ps_file_name,
                                           "Select a file name to save as PostScript file:",
                                           cp::working_directory, {&filter, 1}))
            return;
        cp::data_file_name = cp::current_file_name = std::string(trim(ps_file_name));
        if (cp::data_file_name.empty())
            return;
        macros::test_extension(cp::data_file_name, ".EPS");
        std::string folder;
        macros::get_name_directory(cp::data_file_name, name, folder);
        // The folder chosen becomes the working directory, which is also where this dialog opens
        // next time.
        cp::working_directory = folder;
        path = cp::data_file_name;
    } else {
        const std::string data(trim(cp::data_file_name));
        // The text after the last dot is replaced: "scan.dat" gives "scan.EPS". A name with no dot
        // gives the fixed name instead.
        const std::size_t dot = data.rfind('.');
        path = dot == std::string::npos ? "curvista_eps.EPS" : data.substr(0, dot) + ".EPS";
        std::string folder;
        macros::get_name_directory(path, name, folder);
    }

    Page p;
    header(p, "0  0  612  792");
    // Sizes in points, 72 to the inch. page_w and page_h are the right and top edges of the area,
    // while W and H are its width and height; in landscape the two pairs are equal.
    double x0 = 0, y0 = 0, page_w = 792, page_h = 612, W = 792, H = 612;
    if (cp::ps_orientation != 0) {
        p.put("%%landscape orientation");
        p.put("90 rotate");
        // After the quarter turn this shift brings the drawing back onto the sheet: a point x, y
        // lands at 612 - y, x, so the corner 792, 612 falls at 0, 792.
        p.put("0.00 -612.00 translate");
    } else {
        p.put("%%portrait orientation");
        // Portrait uses the upper half of the sheet, from 396 to 792, so the top edge is 792 but
        // the height is 396.
        y0 = 396, page_w = 612, page_h = 792, W = 612, H = 396;
    }
    // Has to precede the texts, which select the re-encoded fonts it defines.
    prolog(p);
    p.colour(cp::background_colour);
    rectangle(p, x0, y0, page_w, page_h);
    // Fills the frame edges and scales that the plot background and everything after it rely on;
    // the page background above needs just the page size.
    geometry(p, x0, y0, page_w, page_h, W, H);
    p.colour(cp::plot_background_colour);
    rectangle(p, p.xl, p.yb, p.fw, p.yt - p.yb);
    plot_ps(p);
    trace_cadre_ps(p);
    // The line for zero difference runs between the first and last drawn points of pattern 3, so
    // the column and both indices are checked before X is read.
    if (draw_zero_difference && cp::X.extent2() >= 3 && first_drawn_point >= 1 &&
        last_drawn_point >= 1 && last_drawn_point <= cp::X.extent1()) {
        p.colour(cp::PRF_pattern(3).color);
        p.put("1 setlinewidth");
        // This is the height of the data value -diff_offset, the same as p.y(-diff_offset). With
        // an offset of -200 and y_min_plot of -500 it lies 700 units above the base.
        const double Y = p.yb - (cp::diff_offset + y_min_plot) * p.sy;
        p.moveto(p.x(cp::X(first_drawn_point, 3)), Y);
        p.lineto(p.x(cp::X(last_drawn_point, 3)), Y);
        p.put("stroke");
    }
    if (cp::prf_on_screen && !cp::plot_intensity_stl && cp::draw_diagonal) {
        p.colour(255);
        p.put("1 setlinewidth");
        p.moveto(p.xl, p.yb);
        p.lineto(p.xr, p.yt);
        p.put("stroke");
    }
    ecrire_texte_ps(p);
    p.put("showpage");
    p.put("%%EOF");

    std::string text;
    for (const std::string &l : p.lines)
        text += l + "\n";
    // Written whole or not at all: an older file of that name stays when the write fails.
    cp::ios = rt::replace_file_text(path, text);
    if (cp::ios != 0) {
        cp::message_text = "! Error opening the " + path + " file !";
        cp::message_answer = curvista_seam::message_box(cp::message_text, "Curvista message:");
        return;
    }
    // A call with a mode given ends here, with no message, log line or viewer.
    if (!mode.empty())
        return;
    // The message is cut at 64 characters, so a long file name may lose its end and the words
    // after it.
    cp::message_text = ("PostScript " + name + " file has been created").substr(0, 64);
    cp::message_answer = curvista_seam::message_box(cp::message_text, "Curvista message:");
    if (cp::write_log) {
        curvista_log::write_log_file(" ");
        cp::log_text = " > Save current plot as a PostScript file: " + name;
        curvista_log::write_log_file(trim_right(cp::log_text));
    }
    curvista_hooks::call("launch_appli", hooks().launch_appli, "PS");
}

} // namespace curvista_render
