// The plot as an HP-GL pen-plotter file: one pen, plotter units, the frame before the curves,
// and no fills, masks, colours or line widths.
#include <algorithm>
#include <cmath>
#include <string>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/export_points.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Turns the current plot into HP-GL text, written record by record to one fixed file unit.
// create_hpgl_file takes the plot's geometry from frame(), asks for a file name, opens the unit,
// then has the frame, the curves, the optional straight lines and the texts drawn in that order.
// The drawing helpers convert data values to plotter units through the same Frame and send their
// instructions through put, so they need the unit to be open. Pen position, label direction and
// character size carry over from one record to the next, which makes the order of the calls
// matter.
constexpr int Unit = 36;

void put(std::string_view line) {
    rt::write_record(Unit, line);
}

// The fixed field holds six characters with the decimal point among them, so five are left for
// digits and sign. The frame's own coordinates, such as 10500 or 6500, fit.
std::string f60(double v) {
    return rt::write_fmt("(F6.0)", {v});
}

void positionnement_hp(double x, double y) {
    put(" PU" + f60(x) + "," + f60(y));
}
void ligne_hp(double x, double y) {
    put(" PD" + f60(x) + "," + f60(y));
}
// LB prints characters up to the ETX character, code 3, so the text needs no quoting. The escape
// ends before the semicolon because that is no hexadecimal digit.
void ecrire_hp(std::string_view text) {
    put(" LB " + std::string(trim(text)) + "\x03;");
}

// The edges are in plotter units, and sx and sy are plotter units per unit of data. x() and y() do
// not limit their result, so a value outside the plotted range lands outside the edges; drawable
// does the limiting for curve points.
struct Frame {
    double w, h, xl, xr, yb, yt, sx, sy;
    double x(float v) const { return (v - x_min_plot) * sx + xl; }
    double y(float v) const { return (v - y_min_plot) * sy + yb; }
};

// The height is fixed and the width follows the screen frame, centred on 6000. A frame_x_width of
// 0.7 gives w near 9000, so xl is about 1500 and xr about 10500.
Frame frame() {
    Frame f{};
    // The single-precision 1/0.7 of the original arithmetic, in a wider product.
    f.w = 9000.0 * static_cast<double>(frame_x_width) * static_cast<double>(Inverse_Frame_Size);
    f.h = 5300.0;
    f.xl = 6000.0 - 0.5 * f.w;
    f.xr = f.xl + f.w;
    f.yb = 1200.0;
    f.yt = 6500.0;
    // Dividing by the screen frame's width turns the screen scale into a share of the frame. With
    // x_scale 0.007 and a width of 0.7, one data unit is a hundredth of the frame, 90 units when w
    // is 9000.
    f.sx = static_cast<double>(x_scale) / static_cast<double>(frame_x_width) * f.w;
    f.sy = static_cast<double>(y_scale) / static_cast<double>(cp::frame_size_y) * 5300.0;
    return f;
}

// Point i of pattern k when it is drawn: not excluded and inside the frame's x, its y clamped.
bool drawable(const Frame &f, int i, int k, double &X, double &Y) {
    if (detail::export_point_hidden(i, k, true))
        return false;
    X = f.x(cp::X(i, k));
    Y = f.y(cp::Y(i, k));
    // A window of no width gives no number, and the plotter reads none.
    if (!(X >= f.xl && X <= f.xr) || std::isnan(Y))
        return false;
    // A point above or below the frame is kept and moved to the edge, so a peak that would reach
    // 7000 is drawn at 6500 and its line runs along the border.
    Y = std::clamp(Y, f.yb, f.yt);
    return true;
}

// s is half the symbol's extent: size 1.5 gives s = 30 and two_s = 60.00. Unknown kinds draw
// nothing. The crosses and the bar end away from the centre, while CI and WG work around the
// current pen position and leave the pen there, which is why these two return early.
void trace_symbole_hp(double X, double Y, int kind, float size, int style) {
    const double s = 20.0 * static_cast<double>(size);
    auto plus = [&] {
        positionnement_hp(X - s, Y), ligne_hp(X + s, Y);
        positionnement_hp(X, Y - s), ligne_hp(X, Y + s);
    };
    auto cross = [&] {
        positionnement_hp(X - s, Y - s), ligne_hp(X + s, Y + s);
        positionnement_hp(X - s, Y + s), ligne_hp(X + s, Y - s);
    };
    const std::string two_s = rt::write_fmt("(F6.2)", {2.0 * s});
    switch (kind) {
    case 1:
        plus();
        break;
    case 2:
        cross();
        break;
    case 3:
        plus();
        cross();
        break;
    case 4:
        positionnement_hp(X, Y);
        put(" CI " + rt::write_fmt("(F6.2)", {s}) + ";");
        return;
    case 5:
        positionnement_hp(X, Y);
        put(" WG " + rt::write_fmt("(F6.2)", {s}) + ", 0, 360; ");
        return;
    // ER and RR take the opposite corner relative to the pen, so the pen first goes to the lower
    // left corner and the side is 2s.
    case 6:
        positionnement_hp(X - s, Y - s);
        put(" ER" + two_s + "," + two_s);
        break;
    case 7:
        positionnement_hp(X - s, Y - s);
        put(" RR" + two_s + "," + two_s);
        break;
    case 8:
        positionnement_hp(X, Y - 2.0 * s), ligne_hp(X, Y + 2.0 * s);
        break;
    default:
        return;
    }
    // For curves joined by a line the pen goes back to the point itself after the symbol.
    if (style == 1)
        positionnement_hp(X, Y);
}

// Adds the minor tics that trace_cadre_hp cannot place, those before the first graduation and
// after the last. s is the distance between two graduations in plotter units. With n = 5 and s =
// 900 the tics lie 180, 360, 540 and 720 units beyond the outer graduation, as far as the frame
// reaches.
void extra_minor_tics(const Frame &f, char axis, double s) {
    const bool x = axis == 'x';
    const int n = x ? cp::nb_minor_x_intervals : cp::nb_minor_y_intervals;
    const float start = x ? x_grad_start : y_grad_start, end = x ? x_grad_end : y_grad_end;
    const float lo = x ? cp::x_min_user : cp::y_min_user, range = x ? cp::x_range : cp::y_range;
    const double base = x ? f.xl : f.yb, size = x ? f.w : f.h, top = x ? f.xr : f.yt;
    auto tick = [&](double p) {
        // The second loop stops only on p > top, which is false for a NaN, so such a position gets
        // this far and has to be dropped here.
        if (!std::isfinite(p))
            return;
        if (x) {
            if (cp::frame_bottom_side)
                positionnement_hp(p, f.yb), ligne_hp(p, f.yb + 40);
            if (cp::frame_top_side)
                positionnement_hp(p, f.yt), ligne_hp(p, f.yt - 40);
        } else {
            if (cp::frame_left_side)
                positionnement_hp(f.xl, p), ligne_hp(f.xl + 80, p);
            if (cp::frame_right_side)
                positionnement_hp(f.xr, p), ligne_hp(f.xr - 80, p);
        }
    };
    // Positions of the first and last graduation as fractions of the axis: start 20 on an axis
    // from 10 with range 100 gives 0.1, or 900 units into a frame 9000 wide.
    const double a = (start - lo) / range, b = (end - lo) / range;
    for (int m = 1; m <= n - 1; ++m) {
        const double p = base + a * size - static_cast<double>(m) / n * s;
        if (p >= base)
            tick(p);
    }
    for (int m = 1; m <= n - 1; ++m) {
        const double p = base + b * size + static_cast<double>(m) / n * s;
        // p grows with m, so once one tic is past the edge the rest are too.
        if (p > top)
            return;
        tick(p);
    }
}

// Draws the border, then each axis with its graduations, labels and minor tics. The label
// direction and character size set here stay in force for the labels that follow, until another DI
// changes the direction.
void trace_cadre_hp(const Frame &f) {
    positionnement_hp(f.xl, f.yb);
    ligne_hp(f.xl, f.yt);
    ligne_hp(f.xr, f.yt);
    ligne_hp(f.xr, f.yb);
    ligne_hp(f.xl, f.yb);
    put(" DI1.0000, 0.0000; ");
    put(" SI 0.285, 0.375");

    // With both ends automatic the graduations split the frame evenly; otherwise each is placed by
    // its value within the user's range.
    const bool x_auto = cp::x_grad_min_auto && cp::x_grad_max_auto;
    // One number of decimals serves the whole axis, so its labels agree in form.
    const int ndx = export_label_decimals(x_grad_start, x_grad_step, cp::nb_x_grad, 4);
    double s = 0, X0 = 0;
    for (int j = 0; j <= cp::nb_x_grad; ++j) {
        const float v = x_grad_start + static_cast<float>(j) * x_grad_step;
        const double X = x_auto ? f.xl + f.w / cp::nb_x_grad * j
                                : f.xl + (v - cp::x_min_user) / cp::x_range * f.w;
        if (j == 0)
            X0 = X;
        // The spacing is known from the second graduation on, just in time for the minor tics,
        // which start at j = 1.
        if (j == 1)
            s = X - X0;
        // No graduation interval (nothing drawn) places no tick.
        if (!std::isfinite(X))
            continue;
        if (!cp::grid_x) {
            positionnement_hp(X, f.yb), ligne_hp(X, f.yb + 80);
            positionnement_hp(X, f.yt), ligne_hp(X, f.yt - 80);
        } else {
            positionnement_hp(X, f.yb), ligne_hp(X, f.yt);
        }
        if (cp::write_x_grad) {
            const std::string label = export_tick_label(v, ndx);
            // The label starts 100 units further left for each character, so five characters begin
            // 500 units left of the graduation.
            positionnement_hp(X - 100.0 * static_cast<double>(label.size()), f.yb - 500);
            ecrire_hp(label);
        }
        const int nm = cp::nb_minor_x_intervals;
        if (nm != 1 && j > 0)
            for (int m = 1; m <= nm - 1; ++m) {
                // Minor tics fill the interval behind graduation j, which is why j = 0 has none.
                // With nm = 5 they sit at 1/5 to 4/5 of s before X.
                const double p = X - static_cast<double>(m) / nm * s;
                positionnement_hp(p, f.yb), ligne_hp(p, f.yb + 40);
                positionnement_hp(p, f.yt), ligne_hp(p, f.yt - 40);
            }
    }
    if (cp::nb_minor_x_intervals != 1 && x_extra_minor && cp::minor_x_tics_thickness != 0)
        extra_minor_tics(f, 'x', s);

    const bool y_auto = cp::y_grad_min_auto && cp::y_grad_max_auto;
    const int ndy = export_label_decimals(y_grad_start, y_grad_step, cp::nb_y_grad, 8);
    double t = 0, Y0 = 0;
    for (int j = 0; j <= cp::nb_y_grad; ++j) {
        const float w = y_grad_start + static_cast<float>(j) * y_grad_step;
        const double Y = y_auto ? f.yb + f.h / cp::nb_y_grad * j
                                : f.yb + (w - cp::y_min_user) / cp::y_range * f.h;
        if (j == 0)
            Y0 = Y;
        if (j == 1)
            t = Y - Y0;
        if (!std::isfinite(Y))
            continue;
        if (!cp::grid_y) {
            positionnement_hp(f.xl, Y), ligne_hp(f.xl + 80, Y);
            positionnement_hp(f.xr - 80, Y), ligne_hp(f.xr, Y);
        } else {
            positionnement_hp(f.xl, Y), ligne_hp(f.xr, Y);
        }
        // A suppressed negative label leaves its graduation and minor tics in place.
        if (cp::write_y_grad && !(w < 0 && !cp::write_y_negative_graduations)) {
            const std::string label = export_tick_label(w, ndy);
            positionnement_hp(f.xl - 250 - 100.0 * static_cast<double>(label.size()), Y - 50);
            ecrire_hp(label);
        }
        const int nm = cp::nb_minor_y_intervals;
        if (nm != 1 && j > 0)
            for (int m = 1; m <= nm - 1; ++m) {
                const double p = Y - static_cast<double>(m) / nm * t;
                positionnement_hp(f.xl, p), ligne_hp(f.xl + 40, p);
                positionnement_hp(f.xr - 40, p), ligne_hp(f.xr, p);
            }
    }
    if (cp::nb_minor_y_intervals != 1 && y_extra_minor && cp::minor_y_tics_thickness != 0)
        extra_minor_tics(f, 'y', t);
}

// Draws each pattern's symbols first and its line or bars after them, then the error bars once all
// curves are done. export_curve_features(k) has to stay ahead of the reads of current_size,
// current_marker and current_style.
void plot_hp(const Frame &f) {
    for_each_drawn_pattern([&](int k) {
        detail::export_curve_features(k);
        const int n = detail::export_points_of(k);
        double X = 0, Y = 0;
        if (std::fabs(cp::current_size) > 1.0E-5f)
            for (int i = 1; i <= n; ++i)
                if (drawable(f, i, k, X, Y))
                    trace_symbole_hp(X, Y, cp::current_marker, cp::current_size, cp::current_style);
        if (cp::current_style == 1) {
            // Only the first drawable point lifts the pen. A point skipped later leaves no gap: if
            // point 3 of 4 is hidden, the line goes straight from 2 to 4.
            bool first = true;
            for (int i = 1; i <= n; ++i)
                if (drawable(f, i, k, X, Y)) {
                    first ? positionnement_hp(X, Y) : ligne_hp(X, Y);
                    first = false;
                }
        } else if (cp::current_style == 4) {
            for (int i = 1; i <= n; ++i)
                if (drawable(f, i, k, X, Y))
                    positionnement_hp(X, Y), ligne_hp(X, f.yb);
        }
    });
    if (!cp::error_bars_on || !cp::sigY.allocated())
        return;
    const int step = cp::plot_step > 0 ? 1 : -1;
    // Without a sigma column per pattern the loop starts at its own end and so visits just the
    // last drawn pattern.
    for (int k = cp::sigma_arrays ? cp::first_drawn_pattern : cp::last_drawn_pattern;
         step > 0 ? k <= cp::last_drawn_pattern : k >= cp::last_drawn_pattern; k += step) {
        if (k < 1 || k > cp::trace_pattern.size() || !cp::trace_pattern(k) ||
            k > cp::sigma.size() || !cp::sigma(k))
            continue;
        // The single column holds the sigmas of the last pattern read, whatever the drawing
        // order makes last.
        const int column = cp::sigma_arrays ? k : 1;
        if (column > cp::sigY.extent2() || (!cp::sigma_arrays && k != cp::NPAT))
            continue;
        // The smaller of the two counts keeps i within the rows of sigY.
        for (int i = 1, n = std::min(detail::export_points_of(k), cp::sigY.extent1()); i <= n;
             ++i) {
            double X = 0, Y = 0;
            if (!drawable(f, i, k, X, Y))
                continue;
            // A sigma is a length, so it is scaled without the axis offset: 10 at sy = 2 reaches
            // 20 units to each side of Y.
            const double e = cp::sigY(i, column) * f.sy;
            positionnement_hp(X, Y - e), ligne_hp(X, Y + e);
            positionnement_hp(X - 25, Y + e), ligne_hp(X + 25, Y + e);
            positionnement_hp(X - 25, Y - e), ligne_hp(X + 25, Y - e);
        }
    }
}

// Each text depends on its own switch or on not being blank. The Y legend turns the label
// direction upright and turns it back, so that the title and file names stay horizontal.
void ecrire_texte_hp(const Frame &f) {
    if (!trim(cp::x_legend_text).empty()) {
        positionnement_hp(f.xl + 0.75 * f.w, f.yb - 1000);
        ecrire_hp(cp::x_legend_text);
    }
    if (!trim(cp::y_legend_text).empty()) {
        const double L = static_cast<double>(trim(cp::y_legend_text).size());
        positionnement_hp(cp::write_x_grad ? f.xl - 1500 : f.xl - 500, f.yb + 0.9 * f.h - 75 * L);
        put(" DI0.0000, 1.0000; ");
        ecrire_hp(cp::y_legend_text);
        put(" DI1.0000, 0.0000; ");
    }
    if (!trim(cp::title_text).empty()) {
        put(" DI1.0000, 0.0000; ");
        // The cut to 48 characters comes before the trim, so blanks exposed at the cut do not
        // count in the centring.
        const std::string title(trim(std::string_view(cp::title_text).substr(0, 48)));
        const double L = static_cast<double>(title.size());
        // Centring allows 125 units a character: 20 characters start 1250 units left of the
        // frame's middle.
        positionnement_hp(f.xl + 0.5 * f.w - std::floor(125 * L / 2), f.yt + 0.075 * f.h);
        ecrire_hp(title);
    }
    if (cp::write_file_names) {
        if (cp::rietveld_file_loaded) {
            positionnement_hp(f.xr - 2200, f.yt - 400);
            ecrire_hp(std::string(trim(cp::rietveld_file_name)) + ":");
        } else if (cp::zlt_file) {
            positionnement_hp(f.xr - 2200, f.yt - 400);
            ecrire_hp(std::string(trim(cp::data_file_short_name)) + ":");
        }
        // Counts the patterns visited, not their numbers, so the list has no holes. The first name
        // is 750 units below the top edge and the second 1000.
        int n = 0;
        for_each_drawn_pattern([&](int k) {
            ++n;
            positionnement_hp(f.xr - 2000, f.yt - 500 - 250.0 * n);
            ecrire_hp(cp::data_file(k).name);
        });
    }
    // This block must remain the last to write text, since it leaves the label direction upright.
    if (cp::reflexion_texts_from_file || write_positions) {
        auto inside = [&f](float x) {
            const double X = f.x(x);
            return X >= f.xl && X <= f.xr;
        };
        // The direction stays upright after the last label.
        for (const Export_Label &l : export_reflection_labels(inside)) {
            positionnement_hp(f.x(l.x), f.y(l.y));
            put(" DI0.0000, 1.0000; ");
            ecrire_hp(l.text);
        }
    }
}

} // namespace

std::string export_tick_label(float v, int nd) {
    std::string f;
    macros::format_ecriture(v, nd, f);
    const std::string t = f.size() > 1 && f[1] == 'I'
                              ? rt::write_fmt(f, {static_cast<long long>(std::lround(v))})
                              : rt::write_fmt(f, {v});
    return std::string(trim(t));
}

// Takes the largest count that determ_format reports over the n + 1 graduations, limited to most.
// If 0, 0.25 and 0.5 need 0, 2 and 1 decimals, the result is 2.
int export_label_decimals(float start, float step, int n, int most) {
    int nd = 0;
    for (int j = 0; j <= n; ++j) {
        int d = 0;
        macros::determ_format(start + static_cast<float>(j) * step, d, most);
        nd = std::max(nd, std::min(d, most));
    }
    return nd;
}

// Lives outside the function, so the name stays available to the next export's dialog.
std::string hgl_file_name;

void create_hpgl_file() {
    const Frame f = frame();
    const curvista_seam::File_Filter filter{"HPGL file", "*.HGL;*.HPGL"};
    if (!curvista_seam::save_file_name(hgl_file_name, "Select a file name to save as .HGL file:",
                                       cp::working_directory, {&filter, 1}))
        return;
    cp::data_file_name = cp::current_file_name = std::string(trim(hgl_file_name));
    if (cp::data_file_name.empty())
        return;
    // Done before the name is split, so that the folder, the messages and the opened file all
    // follow from the same name.
    macros::test_extension(cp::data_file_name, ".HGL");
    std::string name, folder;
    macros::get_name_directory(cp::data_file_name, name, folder);
    cp::working_directory = folder;
    cp::ios = rt::open_unit_replacing(Unit, cp::data_file_name);
    if (cp::ios != 0) {
        cp::message_text = "! Error opening the " + name + " file !";
        cp::message_answer = curvista_seam::message_box(cp::message_text, "Curvista message:");
        return;
    }
    // IN resets the plotter and so has to come first; SP1 takes up pen 1 and RO 0 sets no
    // rotation.
    put(" IN; PS4;SP1;RO 0;");
    trace_cadre_hp(f);
    plot_hp(f);
    if (draw_zero_difference && cp::X.extent2() >= 3 && first_drawn_point >= 1 &&
        last_drawn_point >= 1 && last_drawn_point <= cp::X.extent1()) {
        // This is f.y(-diff_offset) written out: offset 200, y_min_plot -500 and sy 2 give 1200 +
        // 600 = 1800.
        const double Y = f.yb - (cp::diff_offset + y_min_plot) * f.sy;
        positionnement_hp(f.x(cp::X(first_drawn_point, 3)), Y);
        ligne_hp(f.x(cp::X(last_drawn_point, 3)), Y);
    }
    if (draw_horizontal_line) {
        const double Y = f.y(cp::horizontal_line_position);
        positionnement_hp(f.xl, Y);
        ligne_hp(f.xl + (x_max_plot - x_min_plot) * f.sx, Y);
    }
    if (draw_vertical_line) {
        const double X = f.x(cp::vertical_line_position);
        positionnement_hp(X, f.yb);
        ligne_hp(X, f.yb + (y_max_plot - y_min_plot) * f.sy);
    }
    if (cp::prf_on_screen && !cp::plot_intensity_stl && cp::draw_diagonal) {
        positionnement_hp(f.xl, f.yb);
        ligne_hp(f.xr, f.yt);
    }
    ecrire_texte_hp(f);
    // Nothing checks a status while drawing; the result of closing decides whether success is
    // reported.
    cp::ios = rt::close_unit(Unit);
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(name);
        return;
    }
    cp::message_text = ("HPGL " + name + " file has been created").substr(0, 64);
    cp::message_answer = curvista_seam::message_box(cp::message_text, "Curvista message:");
    if (cp::write_log) {
        cp::log_text = " > Save current plot as a HPGL file: " + name;
        curvista_log::write_log_file(trim_right(cp::log_text));
    }
    // Called after the unit is closed, so the file is complete by then.
    curvista_hooks::call("launch_appli", hooks().launch_appli, "HGL");
}

} // namespace curvista_render
