/*
 * Collects background points, interpolates a curve through them and subtracts it from the first
 * selected pattern. The points come from an automatic search or from mouse clicks, and
 * automatic_background remembers which, because clicked points must first be copied out of the
 * last pattern into the background lists. interpolate_background_points then overwrites that last
 * pattern with the curve, and data_moins_background reads the curve back to fill the next slot, so
 * the two must run in that order. background_points_count ties the steps together: zero means no
 * points are held. Screen, menus and mouse are reached through background_hooks.
 */
#include "plotter-older/peak-fitting/background_removal.h"
#include "plotter-older/core/hooks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace seam = curvista_seam;

namespace {

void log(std::string_view line) {
    if (cp::write_log)
        curvista_log::write_log_file(line);
}

void redraw() {
    if (background_hooks().dessin)
        background_hooks().dessin();
    else
        seam::redraw();
}

// Returns 0 when nothing is selected; slots start at 1, so callers reject it with c < 1. The
// second bound keeps the scan inside the selection array.
int first_selected() {
    for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns && k <= cp::trace_pattern.size(); ++k)
        if (cp::trace_pattern(k))
            return k;
    return 0;
}

// Two radio buttons, the first proposed; the choice on OK.
void two_choices(std::string_view title, const char *first, const char *second, int &choice) {
    // Both radio items share this variable and differ by their values 1 and 2. It starts at 1, so
    // OK without a click means the first choice, while the caller's value is left alone on Cancel.
    int chosen = 1;
    std::vector<seam::Dialog_Item> items{{seam::Item_Kind::Radio, first, nullptr, &chosen, 1, 150},
                                         {seam::Item_Kind::Radio, second, nullptr, &chosen, 2, 150},
                                         {seam::Item_Kind::Ok, "OK"},
                                         {seam::Item_Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, title) != seam::Dialog_Ok)
        return;
    choice = chosen;
    cp::dialog_ok = true;
}

void automatic_points() {
    // Cleared before the search so that a count from an earlier selection cannot pass for a
    // result; remove_background_contribution tests it afterwards.
    cp::background_points_count = 0;
    curvista_hooks::call("automatic_search", background_hooks().automatic_search);
    if (cp::NPAT == 2)
        redraw();
    curvista_hooks::call("enable_add_points", background_hooks().enable_add_points);
    log("   . automatic background points selection");
}

// Starts from a copy of the slot's settings so that the fields not listed here survive, then
// stores the result in both set_pattern and pattern to keep the two alike.
void set_features(int k, int colour) {
    cp::pattern_features f = cp::set_pattern(k);
    f.color = colour;
    f.marker_type = 5;
    f.marker_size = 0.0f;
    f.style = 1;
    cp::set_pattern(k) = f;
    cp::pattern(k) = f;
}

} // namespace

Background_Hooks &background_hooks() {
    // Built on the first call and shared from then on, so start-up code in any other source file
    // can install hooks without depending on the order of static initialisation.
    static Background_Hooks h;
    return h;
}

void background_type_box(int &choice) {
    two_choices("Select your background selection:", "automatic background",
                "select background points", choice);
}

void interpolation_type_box(int &kind) {
    two_choices("Select your interpolation type:", "Linear interpolation", "Spline interpolation",
                kind);
}

void background_points_selection() {
    if (cp::background_points_count != 0)
        return;
    int choice = 0;
    background_type_box(choice);
    if (!cp::dialog_ok)
        return;
    if (choice == 1) {
        cp::peaks_present = false;
        cp::dialog_ok = false;
        cp::dialog_ok =
            background_hooks().threshold_dialog ? background_hooks().threshold_dialog() : true;
        // Refused thresholds leave the background marked as absent, and no search is run.
        if (!cp::dialog_ok) {
            cp::background_present = false;
            automatic_background = false;
            return;
        }
        cp::background_present = true;
        automatic_background = true;
        automatic_points();
        return;
    }
    // This branch ends with the picker started and no points yet. The clicks arrive later, and
    // remove_background_contribution picks them up when it is called.
    curvista_hooks::call("start_mouse_selection", background_hooks().start_mouse_selection);
    cp::peaks_present = false;
    cp::background_present = true;
    automatic_background = false;
    log("   . background points selection");
}

// Runs the whole removal. With no points held it falls back on the automatic search without
// showing the selection or threshold dialogs, and it gives up with a message if the count is still
// zero.
void remove_background_contribution() {
    if (cp::background_points_count == 0) {
        cp::background_present = true;
        automatic_background = true;
        automatic_points();
    }
    if (cp::background_points_count == 0) {
        seam::message_box(" You have to select background points before !", "Curvista message: ");
        return;
    }
    // Clicked points are held as the last pattern, so they are copied into the background lists
    // before the interpolation overwrites that slot. The view then returns to the full data range
    // and the mouse picker is removed.
    if (!automatic_background) {
        const int k = cp::background_points_count, L = cp::NPAT;
        cp::background_X.free();
        cp::background_Y.free();
        cp::background_X.allocate(k, 0.0f);
        cp::background_Y.allocate(k, 0.0f);
        for (int i = 1; i <= k && L >= 1; ++i) {
            cp::background_X(i) = cp::X(i, L);
            cp::background_Y(i) = cp::Y(i, L);
        }
        cp::x_min_user = cp::x_min_data;
        cp::x_max_user = cp::x_max_data;
        cp::y_min_user = cp::y_min_data;
        cp::y_max_user = cp::y_max_data;
        cp::zoom_active = false;
        curvista_hooks::call("stop_mouse_selection", background_hooks().stop_mouse_selection);
        curvista_hooks::call("general_status_bar", background_hooks().general_status_bar);
    }
    int kind = 0;
    interpolation_type_box(kind);
    // Cancelling here leaves the count and the last pattern as they are, so the removal can be
    // called again with the same points.
    if (!cp::dialog_ok)
        return;
    // The curve must be in the last slot before the subtraction reads it.
    interpolate_background_points(kind);
    data_moins_background();
    redraw();
    if (background_hooks().modification_menus)
        background_hooks().modification_menus();
    else
        seam::update_menus();
}

void interpolate_background_points(int kind) {
    const int c = first_selected(), L = cp::NPAT;
    // The smallest of the three sizes, so that a count larger than either list cannot read past
    // its end.
    const int k =
        std::min({cp::background_points_count, cp::background_X.size(), cp::background_Y.size()});
    // The background curve takes the last slot: it must not be the data itself.
    if (c < 1 || c >= L || k < 1)
        return;
    // Clicked points come in click order; both rules need them by increasing x.
    std::vector<std::pair<float, float>> points;
    for (int i = 1; i <= k; ++i)
        points.emplace_back(cp::background_X(i), cp::background_Y(i));
    // Stable, so points with the same x keep the order in which they were held.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<float> xb, yb;
    for (const auto &p : points) {
        xb.push_back(p.first);
        yb.push_back(p.second);
    }
    const auto at = [](int i) { return static_cast<std::size_t>(i - 1); };
    // Flat beyond the first and last points, a straight line between neighbours. For points (10,
    // 100), (20, 200), (30, 100), x = 25 selects j = 2 and gives 200 - 100 * 5 / 10 = 150. The
    // strict comparison picks the last point below x, so the next one is at or above x and the
    // divisor stays positive even when two points share an x.
    auto linear = [&](float x) {
        if (x <= xb[0])
            return yb[0];
        if (x > xb[at(k)])
            return yb[at(k)];
        int j = 1;
        for (int m = 1; m < k; ++m)
            if (xb[at(m)] < x)
                j = m;
        return yb[at(j)] +
               (yb[at(j + 1)] - yb[at(j)]) * (x - xb[at(j)]) / (xb[at(j + 1)] - xb[at(j)]);
    };
    std::vector<float> y2;
    // A spline needs at least two points; with one, y2 stays empty and the loop below keeps the
    // constant value from linear.
    if (kind == 2 && k >= 2) {
        y2.assign(static_cast<std::size_t>(k), 0.0f);
        math::derivee_seconde(xb, yb, k, y2);
    }
    const int n = cp::nombre_de_points(c);
    for (int i = 1; i <= n; ++i) {
        const float x = cp::X(i, c);
        float y = linear(x);
        if (!y2.empty())
            math::splint(xb, yb, k, y2, x, y);
        cp::X(i, L) = x;
        cp::Y(i, L) = y;
    }
    if (kind == 2) {
        log("   . background points determination by Spline interpolation");
        cp::data_file(L).name = cp::data_file(L).legend = "background (spline interpol.)";
    } else {
        log("   . background points determination by linear interpolation");
        cp::data_file(L).name = cp::data_file(L).legend = "background (linear interpol.)";
    }
    cp::nombre_de_points(L) = n;
    cp::trace_pattern(L) = true;
    cp::data_file(L).format_number = 1;
    set_features(L, 32768);
    // The points count as used up: the next removal searches afresh, and
    // background_points_selection is willing to ask again.
    cp::background_points_count = 0;
}

void data_moins_background() {
    // c is the data, L the background curve and D the slot for the difference. Both c < L and room
    // for D are checked before any count changes.
    const int c = first_selected(), L = cp::NPAT, D = L + 1;
    if (c < 1 || c >= L || D > cp::X.extent2() || D > cp::trace_pattern.size())
        return;
    // NPAT is not raised for the difference; counting it as one extra pattern is what brings slot
    // D into loops that run to NPAT + nb_extra_patterns.
    cp::nb_extra_patterns = 1;
    ++cp::nb_data_files;
    const int n = cp::nombre_de_points(c);
    // Errors are carried over when the source has them and both arrays reach slot D. They add in
    // quadrature: a sigma of 3 over a background of 16 gives sqrt(9 + 16) = 5.
    const bool errors = cp::sigma_arrays && c <= cp::sigma.size() && cp::sigma(c) &&
                        D <= cp::sigY.extent2() && D <= cp::sigma.size();
    for (int i = 1; i <= n; ++i) {
        cp::X(i, D) = cp::X(i, c);
        cp::Y(i, D) = cp::Y(i, c) - cp::Y(i, L);
        // The background counted as Poisson counts; |B| keeps the variance positive where a
        // spline swings below zero.
        if (errors)
            cp::sigY(i, D) = std::sqrt(cp::sigY(i, c) * cp::sigY(i, c) + std::fabs(cp::Y(i, L)));
    }
    if (errors)
        cp::sigma(D) = true;
    else if (D <= cp::sigma.size())
        cp::sigma(D) = false;
    cp::nombre_de_points(D) = n;
    cp::data_file(D).name = cp::data_file(D).legend = "data - background";
    cp::trace_pattern(D) = true;
    cp::data_file(D).format_number = 1;
    set_features(D, 8388608);
    cp::computed_curve_title = "data - background";
    log("   . data - background calculation");
}

} // namespace curvista_fit
