// The four Y scales, applied to the stored values in place.
#include "plotter-older/render/curvista_render.h"

#include <cmath>
#include <limits>
#include <vector>

#include "plotter-older/core/seam.h"
#include "plotter-older/operations/refinement_plot.h"

namespace curvista_render {

namespace cp = curvista_params;

namespace {

// The points the log step floored to 0, with what they held: leaving the log scale gives
// them back rather than e^0 = 1 (zero counts would otherwise return, and be saved, as 1).
struct Floored {
    // Both indices count from 1, as in cp::Y.
    int point, curve;
    float value;
};
// Lives from one scale change to the next: into_log fills it and out_of_log empties it.
std::vector<Floored> &floored() {
    static std::vector<Floored> f;
    return f;
}

// Gives f a reference to each stored Y, so the scales overwrite the data. The temporary patterns
// are included, and both loops stop at the array bounds if the counts exceed them.
template <class F> void each_point(F &&f) {
    const int curves = std::min(cp::NPAT + cp::nb_extra_patterns, cp::Y.extent2());
    for (int c = 1; c <= curves; ++c)
        for (int i = 1, n = std::min(cp::nombre_de_points(c), cp::Y.extent1()); i <= n; ++i)
            f(cp::Y(i, c), cp::X(i, c), i, c);
}

// The sign is kept so that the step can be undone: -9 becomes -3, and out_of_sqrt turns -3 back
// into -9.
void into_sqrt() {
    each_point(
        [](float &y, float, int, int) { y = y > 0 ? std::sqrt(y) : -std::sqrt(std::fabs(y)); });
}
void out_of_sqrt() {
    each_point([](float &y, float, int, int) { y = y > 0 ? y * y : -(y * y); });
}
void into_log() {
    floored().clear();
    each_point([](float &y, float, int i, int c) {
        // Natural logarithm. Values up to 1.0E-5, negative ones included, become 0 and are noted
        // first, since exp could not recover them.
        if (y > 1.0E-5f) {
            y = std::log(y);
        } else {
            floored().push_back({i, c, y});
            y = 0;
        }
    });
}
void out_of_log() {
    each_point([](float &y, float, int, int) { y = std::exp(y); });
    // exp(0) is exactly 1, so a floored point that nobody touched now reads 1 and gets its old
    // value back. A point with another value was changed meanwhile and is left alone, as is one
    // beyond the present point count.
    for (const Floored &f : floored())
        if (f.curve <= cp::Y.extent2() && f.point <= cp::nombre_de_points(f.curve) &&
            cp::Y(f.point, f.curve) == 1.0f)
            cp::Y(f.point, f.curve) = f.value;
    floored().clear();
}
void into_q2() {
    // With x = 2, a Y of 3 is stored as 12, and out_of_q2 divides by 4 to get 3 again.
    each_point([](float &y, float x, int, int) { y = x * x * y; });
}
void out_of_q2() {
    // Y Q**2 is 0 at Q = 0 whatever Y was: the point keeps that 0 rather than 0/0.
    each_point([](float &y, float x, int, int) {
        if (x != 0)
            y = y / (x * x);
    });
}

// The arguments say which scales may be undone, the flags which one is in force; a step runs only
// when both agree. The flags must therefore still describe the stored values, so finish comes
// after this.
void undo(bool sqrt, bool log, bool q2) {
    if (sqrt && cp::y_scale_sqrt)
        out_of_sqrt();
    if (log && cp::y_scale_log)
        out_of_log();
    if (q2 && cp::y_scale_q2)
        out_of_q2();
}

enum Scale { Linear, Sqrt, Log, Q2 };

std::string bracketed(std::string_view head, std::size_t room) {
    std::string legend = y_legend_saved;
    while (!legend.empty() && legend.back() == ' ')
        legend.pop_back();
    // For the square root the parts can reach 5 + 251 + 1 = 257 characters, one more than the
    // legend holds.
    std::string t = std::string(head) + legend.substr(0, room) + "]";
    // The legend is 256 characters: a legend filling its room loses the bracket.
    if (t.size() > 256)
        t.resize(256);
    return t;
}

void finish(Scale s, std::string_view mode) {
    // Exactly one flag is true after these four lines.
    cp::y_scale_linear = s == Linear;
    cp::y_scale_sqrt = s == Sqrt;
    cp::y_scale_log = s == Log;
    cp::y_scale_q2 = s == Q2;
    switch (s) {
    case Linear:
        cp::y_legend_text = y_legend_saved;
        break;
    case Sqrt:
        cp::y_legend_text = bracketed("SQRT[", 251);
        break;
    case Log:
        cp::y_legend_text = bracketed("log[", 252);
        break;
    case Q2:
        cp::y_legend_text = "Y(Q).Q**2";
        break;
    }
    if (cp::kestrand_prf_read)
        curvista_operations::position_y3y4();
    // The extrema are taken from the converted values, after position_y3y4 and before the drawing
    // that needs them.
    get_ymin_ymax();
    // Only the first four characters count; any other mode, an empty one included, converts
    // without drawing.
    if (mode.substr(0, 4) == "plot")
        dessin();
}

// The legend on screen is the linear one while the linear scale is in force.
void remember_linear_legend() {
    if (cp::y_scale_linear)
        y_legend_saved = cp::y_legend_text;
}

} // namespace

void linear_y_scale(std::string_view mode) {
    undo(true, true, true);
    finish(Linear, mode);
}

void sqrt_y_scale(std::string_view mode) {
    remember_linear_legend();
    undo(false, true, true);
    into_sqrt();
    finish(Sqrt, mode);
}

void log_y_scale(std::string_view mode) {
    // Tested before anything is converted, so a refusal leaves values, flags and legend as they
    // were. Kestrand profiles pass with negative values, which into_log floors to 0.
    if (cp::y_min_data < 0 && !cp::kestrand_prf_read) {
        cp::message_answer = curvista_seam::message_box(
            " >> At least one point has a negative Y value: LOG(Y) can not be calculated !",
            "Curvista message: From linear to LOG scale:",
            curvista_seam::MB_OK | curvista_seam::MB_ICONEXCLAMATION);
        return;
    }
    // Must precede finish, which replaces both the legend and the flag this reads.
    remember_linear_legend();
    undo(true, false, true);
    into_log();
    finish(Log, mode);
}

void y_q2_scale(std::string_view mode) {
    remember_linear_legend();
    undo(true, true, false);
    into_q2();
    finish(Q2, mode);
}

void get_ymin_ymax() {
    calcul_yextrema_range();
    // Each bound starts at the opposite end of the float range, so the first value replaces both;
    // with no values lo stays above hi.
    float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
    for (float y : cp::Y.all()) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    cp::y_min_data = lo;
    cp::y_max_data = hi;
    cp::y_min_ref = lo;
    cp::y_max_ref = hi;
}

} // namespace curvista_render
