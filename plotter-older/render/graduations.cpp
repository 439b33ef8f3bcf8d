// The graduations of both axes, the axis limits and scales they give, and the frame with its
// ticks and labels.
#include "plotter-older/render/curvista_render.h"

#include <cmath>

#include "library/runtime/format.h"
#include "plotter-older/core/macros.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;

namespace {

// Halves away from zero.
int nearest(float v) {
    return static_cast<int>(std::lround(v));
}

float power_of_ten(int e) {
    return std::pow(10.0f, static_cast<float>(e));
}

// Steps 1 to 3 of both graduations: the step scaled up by c decades until its exponent is at
// least 1, then rounded up to a whole multiple of its power of ten p. False when the range
// is empty (the window has been validated, so only a caller's slip gets here).
bool scaled_step(float &a, float &b, float &step, float &p, int &c, bool rounded_exponent) {
    // On success a, b and step come back multiplied by 10^c, and the caller must divide them by it
    // again. For 0 to 1 the step 0.1 grows to 10 with c = 2, and p = 10.
    c = 0;
    auto exponent = [&] {
        const float l = std::log10(step);
        // The two roundings give different steps: for 3.7 the logarithm is about 0.57, which
        // rounds to 1 but truncates to 0.
        return rounded_exponent ? nearest(l) : static_cast<int>(std::trunc(l));
    };
    // Written as !(b > a) so that a NaN limit fails as well. It returns before any scaling, so a
    // and b are unchanged.
    if (!(b > a) || !std::isfinite(a) || !std::isfinite(b))
        return false;
    // A tenth of the range aims at about ten intervals before the step is rounded up.
    step = 0.1f * (b - a);
    int e = exponent();
    // The step is computed afresh from the scaled limits on each turn; the bound of 40 ends the
    // loop for extremely small ranges.
    while (e < 1 && c < 40) {
        ++c;
        a *= 10.0f;
        b *= 10.0f;
        step = 0.1f * (b - a);
        e = exponent();
    }
    p = power_of_ten(e);
    float m = std::trunc(step / p);
    // Rounds up unless the step is already a whole multiple of p within epsilon: step 37 with p =
    // 10 gives 3.7, so m becomes 4 and the step 40.
    if (std::fabs(m - step / p) > cp::epsilon)
        m += 1.0f;
    step = m * p;
    return true;
}

// The least n >= 0 with start + n step >= b.
int intervals_to(float start, float step, float b) {
    // Each position is found by multiplication, so rounding errors do not add up from step to
    // step. The cap ends the loop when the step is too small to reach b; a start at or beyond b
    // gives 0.
    int n = 0;
    while (start + static_cast<float>(n) * step < b && n < 100000)
        ++n;
    return n;
}

} // namespace

// Chooses start, step and end freely so that they enclose the range. For 3 to 37 the step 3.4 has
// a rounded exponent of 1, so p and step are 10, start is 0, n is 4 and end is 40.
void graduations_automatiques(float &a, float &b, float &step, int &n, float &start, float &end) {
    float p = 1;
    int c = 0;
    if (!scaled_step(a, b, step, p, c, true)) {
        // An empty range gives no intervals, and the limits themselves serve as start and end.
        step = 0;
        n = 0;
        start = a;
        end = b;
        return;
    }
    // floor, not truncation, keeps start at or below a when a is negative: -3 with p = 10 gives
    // -10. The multiple is of p, not of step.
    start = p * std::floor(a / p);
    n = intervals_to(start, step, b);
    end = start + static_cast<float>(n) * step;
    // start and end were worked out from the scaled limits, so they are divided back with the
    // rest; n is a count and stays.
    if (c > 0) {
        const float f = power_of_ten(c);
        a /= f;
        b /= f;
        step /= f;
        start /= f;
        end /= f;
    }
}

// Here start is given by the caller in axis units and kept; only the step, the count and the end
// are worked out.
void new_graduations_automatiques(float &a, float &b, float &step, int &n, float start,
                                  float &end) {
    float p = 1;
    int c = 0;
    if (!scaled_step(a, b, step, p, c, false)) {
        step = 0;
        n = 0;
        end = b;
        return;
    }
    // Scaling back has to come before intervals_to, because start was never scaled;
    // graduations_automatiques counts first since its start is scaled too.
    if (c > 0) {
        const float f = power_of_ten(c);
        a /= f;
        b /= f;
        step /= f;
    }
    n = intervals_to(start, step, b) - 2;
    end = start + static_cast<float>(n) * step;
}

namespace {

// The references bind one axis's variables, so graduate writes straight into them although it
// takes the struct by value. The user limits are copies and the user window is not changed.
struct Axis {
    bool grad_auto, min_auto, max_auto;
    float &grad_min_user, &grad_max_user, &start, &end, &step;
    int &nb;
    float user_min, user_max;
    float &plot_min, &plot_max;
};

void graduate(Axis g) {
    // Working copies: the graduation functions scale a and b up and down again, which may alter
    // their last digits, and the exact user limits are needed below.
    float a = g.user_min, b = g.user_max, end = 0;
    if (g.grad_auto) {
        // The minimum is tested first, so this branch is also taken when both limits are fixed.
        if (!g.min_auto) {
            new_graduations_automatiques(a, b, g.step, g.nb, g.grad_min_user, end);
            g.end = end;
        } else if (!g.max_auto) {
            new_graduations_automatiques(a, b, g.step, g.nb, g.start, end);
            g.grad_max_user = end;
        } else {
            graduations_automatiques(a, b, g.step, g.nb, g.start, g.end);
        }
    } else {
        // Without automatic graduations nb is an input and must not be 0. The step follows from
        // it, so start and end come first: 0 to 50 with nb = 5 gives 10.
        g.start = g.min_auto ? g.user_min : g.grad_min_user;
        g.end = g.max_auto ? g.user_max : g.grad_max_user;
        g.step = (g.end - g.start) / static_cast<float>(g.nb);
    }
    // An automatic side moves out to its graduation, a fixed side stays at the user limit. A
    // window of 3 to 37, both sides automatic, is plotted from 0 to 40.
    g.plot_min = g.min_auto ? g.start : g.user_min;
    g.plot_max = g.max_auto ? g.end : g.user_max;
}

} // namespace

// Has to run before new_trace_cadre, which draws from the starts, steps and counts set here.
void new_graduations() {
    // The order must match the fields of Axis: neighbouring entries share a type, so a swapped
    // pair would still compile.
    graduate({cp::x_grad_auto, cp::x_grad_min_auto, cp::x_grad_max_auto, x_grad_min_user,
              x_grad_max_user, x_grad_start, x_grad_end, x_grad_step, cp::nb_x_grad, cp::x_min_user,
              cp::x_max_user, x_min_plot, x_max_plot});
    graduate({cp::y_grad_auto, cp::y_grad_min_auto, cp::y_grad_max_auto, y_grad_min_user,
              y_grad_max_user, y_grad_start, y_grad_end, y_grad_step, cp::nb_y_grad, cp::y_min_user,
              cp::y_max_user, y_min_plot, y_max_plot});
    // Window length per data unit: a frame 0.8 wide over 0 to 40 gives 0.02. Both divisions need a
    // plot range that is not empty.
    x_scale = frame_x_width / (x_max_plot - x_min_plot);
    y_scale = cp::frame_size_y / (y_max_plot - y_min_plot);
}

std::string graduation_label(float v, int d) {
    std::string format;
    macros::format_ecriture(v, d, format);
    std::string text =
        format.size() > 1 && format[1] == 'I'
            ? lkrn_runtime::write_fmt(format, {static_cast<long long>(std::trunc(v))})
            : lkrn_runtime::write_fmt(format, {v});
    // Padding blanks are removed because new_trace_cadre places labels by their length. A text of
    // blanks only becomes empty.
    const auto first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

namespace {

int label_decimals(float start, float step, int n) {
    // Takes the largest result over all the graduations, so that the labels of one axis share one
    // format setting.
    int d = 0;
    for (int i = 0; i <= n; ++i) {
        int di = 0;
        macros::determ_format(start + static_cast<float>(i) * step, di, 4);
        d = std::max(d, di);
    }
    return d;
}

float pen_fraction_width(int units) {
    return 0.001f * static_cast<float>(units);
}

// A pen of width given as a fraction of the window width. The kit widens pens by the
// resolution, so the page's width counts in screen pixels: scaled once, as on the screen.
void frame_pen(Context &gc, float fraction) {
    int w = 0, h = 0;
    rw::context_size(gc, w, h);
    // Brings the width to 96 dots per inch: 2400 pixels at 300 per inch count as 768, so a
    // fraction of 0.002 gives 1.5 and a pen of 2. The pen is at least 1 pixel wide.
    const double screen_w = w * 96.0 / rw::context_resolution(gc);
    const int px = std::max(1, static_cast<int>(std::lround(fraction * screen_w)));
    rw::select_pen(gc, pen(cp::plot_frame_colour, px));
}

// Ticks of a given length at window x along the drawn bottom and top sides.
void x_ticks_at(Context &gc, float x, float length) {
    // Window y grows downward, so subtracting at the bottom and adding at the top makes both ticks
    // point into the frame.
    if (cp::frame_bottom_side)
        rw::draw_line(gc, x, frame_y_bottom, x, frame_y_bottom - length);
    if (cp::frame_top_side)
        rw::draw_line(gc, x, frame_y_top, x, frame_y_top + length);
}

void y_ticks_at(Context &gc, float y, float length) {
    if (cp::frame_left_side)
        rw::draw_line(gc, cp::frame_x_left, y, cp::frame_x_left + length, y);
    if (cp::frame_right_side)
        rw::draw_line(gc, frame_x_right, y, frame_x_right - length, y);
}

} // namespace

// A thickness of 0 switches off the sides, the major or the minor ticks, each on its own. Every
// group selects its own pen before drawing, since the previous one is still in force.
void new_trace_cadre(Context &gc) {
    frame_pen(gc, pen_fraction_width(cp::frame_line_thickness));
    if (cp::frame_line_thickness != 0) {
        if (cp::frame_top_side)
            rw::draw_line(gc, frame_x_right, frame_y_top, cp::frame_x_left, frame_y_top);
        if (cp::frame_right_side)
            rw::draw_line(gc, frame_x_right, frame_y_bottom, frame_x_right, frame_y_top);
        if (cp::frame_bottom_side)
            rw::draw_line(gc, cp::frame_x_left, frame_y_bottom, frame_x_right, frame_y_bottom);
        if (cp::frame_left_side)
            rw::draw_line(gc, cp::frame_x_left, frame_y_top, cp::frame_x_left, frame_y_bottom);
    }
    const float x_range = cp::x_max_user - cp::x_min_user;
    const float y_range = cp::y_max_user - cp::y_min_user;
    const float frame_y_height = cp::frame_size_y;

    const int dx = label_decimals(x_grad_start, x_grad_step, cp::nb_x_grad);
    rw::select_font(gc, cp::font_x_graduations);
    // With a fixed limit the graduations need not meet the frame's edges, so they are placed by
    // value against the user window. With both limits automatic they span the frame and are spread
    // evenly by index: 4 intervals over 0.8 fall 0.2 apart.
    const bool x_mixed = !cp::x_grad_min_auto || !cp::x_grad_max_auto;
    auto px = [&](int i) {
        return x_mixed ? ((x_grad_start + static_cast<float>(i) * x_grad_step) - cp::x_min_user) /
                             x_range * frame_x_width
                       : static_cast<float>(i) * frame_x_width / static_cast<float>(cp::nb_x_grad);
    };
    // Distance between major graduations in window units, from which the minor ticks are spaced.
    const float sx = px(1) - px(0);
    const int nx_minor = cp::nb_minor_x_intervals;
    for (int i = 0; i <= cp::nb_x_grad; ++i) {
        const float x = cp::frame_x_left + px(i);
        if (cp::major_x_tics_thickness != 0) {
            frame_pen(gc, pen_fraction_width(cp::major_x_tics_thickness));
            // Grid lines replace the major ticks and cross the whole frame, whichever sides are
            // drawn.
            if (cp::grid_x)
                rw::draw_line(gc, x, frame_y_bottom, x, frame_y_bottom - frame_y_height);
            else
                x_ticks_at(gc, x, 0.0025f * static_cast<float>(cp::major_x_tics_length));
        }
        // Minor ticks fill the interval to the left of graduation i, so the first one has none.
        // The setting counts intervals: 5 gives 4 ticks, and 1 gives none.
        if (i >= 1 && nx_minor != 1 && cp::minor_x_tics_thickness != 0) {
            frame_pen(gc, pen_fraction_width(cp::minor_x_tics_thickness));
            for (int j = 1; j <= nx_minor - 1; ++j)
                x_ticks_at(gc, x - static_cast<float>(j) / static_cast<float>(nx_minor) * sx,
                           0.0025f * static_cast<float>(cp::minor_x_tics_length));
        }
        if (cp::write_x_grad) {
            const std::string t =
                graduation_label(x_grad_start + static_cast<float>(i) * x_grad_step, dx);
            // The text starts further left the longer it is, 0.02 for 4 characters, to bring its
            // middle near the tick.
            rw::draw_text(gc, t, x - 0.005f * static_cast<float>(t.size()), frame_y_bottom + 0.02f,
                          cp::x_graduations_color);
        }
    }
    if (nx_minor != 1 && x_extra_minor && cp::minor_x_tics_thickness != 0)
        draw_extra_minor_tics(gc, 'x', sx);

    const int dy = label_decimals(y_grad_start, y_grad_step, cp::nb_y_grad);
    const int points = rw::font_data(cp::font_y_graduations).points;
    // The font must be selected before the loop, because text_extent measures the labels through
    // this context.
    rw::select_font(gc, cp::font_y_graduations);
    const bool y_mixed = !cp::y_grad_min_auto || !cp::y_grad_max_auto;
    auto qy = [&](int i) {
        return y_mixed ? ((y_grad_start + static_cast<float>(i) * y_grad_step) - cp::y_min_user) /
                             y_range * frame_y_height
                       : static_cast<float>(i) * frame_y_height / static_cast<float>(cp::nb_y_grad);
    };
    const float sy = qy(1) - qy(0);
    const int ny_minor = cp::nb_minor_y_intervals;
    for (int i = 0; i <= cp::nb_y_grad; ++i) {
        // q is a height above the frame's bottom, so it is subtracted from frame_y_bottom to get
        // window y.
        const float q = qy(i);
        const float v = y_grad_start + static_cast<float>(i) * y_grad_step;
        // A negative graduation can lose its label this way, but its tick or grid line is still
        // drawn.
        if (cp::write_y_grad && (v >= 0 || cp::write_y_negative_graduations)) {
            const std::string t = graduation_label(v, dy);
            float x = 0;
            // Labels end left of the frame, using either the measured width or an estimate from
            // length and point size: 4 characters at 10 points give 0.02, plus the gap of 0.02.
            if (y_label_extent) {
                float w = 0, h = 0;
                rw::text_extent(gc, t, w, h);
                x = cp::frame_x_left - 0.01f - w;
            } else {
                x = cp::frame_x_left - 0.02f -
                    0.0005f * static_cast<float>(t.size()) * static_cast<float>(points);
            }
            rw::draw_text(gc, t, x, frame_y_bottom - q - 0.015f, cp::y_graduations_color);
        }
        const float y = frame_y_bottom - q;
        if (cp::major_y_tics_thickness != 0) {
            frame_pen(gc, pen_fraction_width(cp::major_y_tics_thickness));
            if (cp::grid_y)
                rw::draw_line(gc, cp::frame_x_left + frame_x_width, y, cp::frame_x_left, y);
            else
                y_ticks_at(gc, y, 0.0025f * static_cast<float>(cp::major_y_tics_length));
        }
        if (i >= 1 && ny_minor != 1 && cp::minor_y_tics_thickness != 0) {
            frame_pen(gc, pen_fraction_width(cp::minor_y_tics_thickness));
            // As on the x axis, these fill the interval before graduation i, which here lies below
            // it.
            for (int j = 1; j <= ny_minor - 1; ++j)
                y_ticks_at(gc,
                           frame_y_bottom -
                               (q - static_cast<float>(j) / static_cast<float>(ny_minor) * sy),
                           0.0025f * static_cast<float>(cp::minor_y_tics_length));
        }
    }
    if (ny_minor != 1 && y_extra_minor && cp::minor_y_tics_thickness != 0)
        draw_extra_minor_tics(gc, 'y', sy);
}

// Continues the minor ticks outward from the first and last graduations, where the loops of
// new_trace_cadre draw none. spacing is the major distance in window units; an axis other than x
// or y draws nothing.
void draw_extra_minor_tics(Context &gc, char axis, float spacing) {
    const float x_range = cp::x_max_user - cp::x_min_user;
    const float y_range = cp::y_max_user - cp::y_min_user;
    if (axis == 'x') {
        const int n = cp::nb_minor_x_intervals;
        const float length = 0.0025f * static_cast<float>(cp::minor_x_tics_length);
        frame_pen(gc, pen_fraction_width(cp::minor_x_tics_thickness));
        const float first =
            cp::frame_x_left + (x_grad_start - cp::x_min_user) / x_range * frame_x_width;
        const float last =
            cp::frame_x_left + (x_grad_end - cp::x_min_user) / x_range * frame_x_width;
        for (int j = 1; j <= n - 1; ++j) {
            const float f = static_cast<float>(j) / static_cast<float>(n) * spacing;
            // Ticks beyond the frame's edge are dropped. With the edge at 0.1, first at 0.2,
            // spacing 0.2 and n = 5, those at 0.16 and 0.12 are drawn and the one at 0.08 is not.
            if (first - f >= cp::frame_x_left)
                x_ticks_at(gc, first - f, length);
            if (last + f <= frame_x_right)
                x_ticks_at(gc, last + f, length);
        }
    } else if (axis == 'y') {
        const int n = cp::nb_minor_y_intervals;
        const float length = 0.0025f * static_cast<float>(cp::minor_y_tics_length);
        frame_pen(gc, pen_fraction_width(cp::minor_y_tics_thickness));
        // Measured down from the top, where y_max_user lies, so the first graduation has the
        // larger window y. The signs below are therefore the reverse of the x case.
        const float first =
            frame_y_top - (y_grad_start - cp::y_max_user) / y_range * cp::frame_size_y;
        const float last = frame_y_top - (y_grad_end - cp::y_max_user) / y_range * cp::frame_size_y;
        for (int j = 1; j <= n - 1; ++j) {
            const float f = static_cast<float>(j) / static_cast<float>(n) * spacing;
            if (first + f <= frame_y_bottom)
                y_ticks_at(gc, first + f, length);
            if (last - f >= frame_y_top)
                y_ticks_at(gc, last - f, length);
        }
    }
}

} // namespace curvista_render
