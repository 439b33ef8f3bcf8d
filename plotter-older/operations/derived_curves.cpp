/*
 * Builds one extra curve from the selected pattern and stores it just after the NPAT loaded ones,
 * leaving the source untouched. Each public function finds the slot, copies the points into
 * zero-based work vectors, runs its numerical routine and hands the result to store_curve; the two
 * smoothing functions first ask for an integer. The curve title is left in shared state for the
 * plot, and the two smoothing functions also log it.
 */
#include "plotter-older/operations/derived_curves.h"

#include <cstddef>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/math.h"
#include "plotter-older/operations/fourier_smoothing.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_operations {

namespace cp = curvista_params;
using lkrn_text::trim_right;

namespace {

// The result slot, 0 when the store has no room for it.
int result_slot() {
    // Both the count array and the columns of X must reach the slot; callers treat 0 as nothing to
    // do.
    const int r = cp::NPAT + 1;
    return r <= cp::nombre_de_points.size() && r <= cp::X.extent2() ? r : 0;
}

// Derived curves carry no standard deviations.
void without_sigmas(int r, int n) {
    // The slot may still hold flags and values of an earlier curve, so both are cleared, each
    // within its own array's size.
    if (r <= cp::sigma.size())
        cp::sigma(r) = false;
    if (r <= cp::sigY.extent2())
        for (int i = 1; i <= n && i <= cp::sigY.extent1(); ++i)
            cp::sigY(i, r) = 0.0f;
}

void store_curve(int r, int k, const std::vector<float> &y, int n, std::string_view name) {
    // The abscissas come from pattern k, so y must match its first n points; n may be smaller than
    // the source count, as for the derivative.
    for (int i = 1; i <= n; ++i) {
        cp::X(i, r) = cp::X(i, k);
        cp::Y(i, r) = y[static_cast<std::size_t>(i - 1)];
    }
    cp::nombre_de_points(r) = n;
    without_sigmas(r, n);
    cp::data_file(r).name = std::string(name);
    cp::nb_extra_patterns = 1;
}

void title_and_log(int k, std::string_view middle, int value, std::string_view end) {
    cp::computed_curve_title = std::string(trim_right(pattern_file_name(k))) + std::string(middle) +
                               lkrn_runtime::write_fmt("(I2)", {value}) + std::string(end);
    if (cp::write_log)
        curvista_log::write_log_file(trim_right("          " + cp::computed_curve_title));
}

bool ask(std::string_view key, int &value) {
    // Cleared first, so that the answer is yes only if the prompt itself sets it, not because of
    // an earlier dialog.
    cp::dialog_ok = false;
    curvista_hooks::call("enter_integer", enter_integer, key, value);
    return cp::dialog_ok;
}

} // namespace

void calcul_derivative() {
    const int k = cp::selected_pattern, r = result_slot();
    if (r == 0 || k < 1)
        return;
    const int n = cp::nombre_de_points(k);
    if (n < 3) {
        cp::nb_extra_patterns = 0;
        return;
    }
    const auto count = static_cast<std::size_t>(n);
    // y2 receives the second derivatives, which the first-derivative routine then takes as input;
    // the two calls below cannot change places.
    std::vector<float> x(count), y(count), y2(count), dy(count);
    for (int i = 1; i <= n; ++i) {
        x[static_cast<std::size_t>(i - 1)] = cp::X(i, k);
        y[static_cast<std::size_t>(i - 1)] = cp::Y(i, k);
    }
    math::derivee_seconde(x, y, n, y2);
    math::derivee_premiere(x, y, n - 1, dy, y2);
    // The curve has one point less than its source: 100 points give 99.
    store_curve(r, k, dy, n - 1, "derivative_curve");
    cp::computed_curve_title = std::string(trim_right(pattern_file_name(k))) + " derivative_curve";
}

void calcul_smoothing() {
    // Zero iterations count as a cancel, before any slot or count is looked at.
    if (!ask("iterations", cp::smoothing_iterations) || cp::smoothing_iterations == 0)
        return;
    const int k = cp::selected_pattern, r = result_slot();
    if (r == 0 || k < 1)
        return;
    const int n = cp::nombre_de_points(k);
    if (n < 6) {
        cp::nb_extra_patterns = 0;
        return;
    }
    std::vector<float> work(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        work[static_cast<std::size_t>(i - 1)] = cp::Y(i, k);
    math::smoothing_proc(work, n, cp::smoothing_iterations);
    store_curve(r, k, work, n, "smoothed_curve");
    title_and_log(k, " smoothed_curve with ", cp::smoothing_iterations, " iterations:");
}

void calcul_fourier_filtering() {
    // The prompt edits a copy, so a cancelled or zero entry leaves the remembered width for the
    // next proposal.
    int w = fourier_window_width;
    if (!ask("points in window", w) || w == 0)
        return;
    fourier_window_width = w;
    const int k = cp::selected_pattern, r = result_slot();
    if (r == 0 || k < 1)
        return;
    const int n = cp::nombre_de_points(k);
    // The data fill the first quarter and the rest is zero; smooft needs the room because it pads
    // to a power of two.
    std::vector<float> work(static_cast<std::size_t>(4 * n), 0.0f);
    for (int i = 1; i <= n; ++i)
        work[static_cast<std::size_t>(i - 1)] = cp::Y(i, k);
    // Twice the data count with four times the room: the padding never passes 2 n.
    if (smooft(work, 2 * n, static_cast<float>(w), 4 * n) > 4 * n) {
        // The width was too large and smooft has already shown its message: n = 100 and w = 100
        // need 2 * 100 + 2 * 100 = 400 values, hence m = 512 against a limit of 400.
        cp::nb_extra_patterns = 0;
        return;
    }
    // smooft returns its result at half scale, so doubling restores the level of the data.
    for (int i = 0; i < n; ++i)
        work[static_cast<std::size_t>(i)] *= 2.0f;
    store_curve(r, k, work, n, "Fourier_smoothed_curve");
    title_and_log(k, " smoothed_curve with a window of ", w, " points");
}

} // namespace curvista_operations
