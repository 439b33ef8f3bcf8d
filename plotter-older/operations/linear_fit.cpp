/*
 * Fits a straight line y = a x + b to chosen points of the selected pattern, shows the result and
 * stores the line as an extra curve. The choice lives in the shared cp::fit_point flags:
 * linear_fit sets them all to 1, the dialog clears the unticked ones, and line_fit skips the
 * points at 0. Display and curve are made only after a successful fit. When cp::ass_plot is set,
 * the window also turns slope and intercept into apparent size and strain.
 */
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/operations/peak_measures.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using lkrn_text::trim_right;

namespace {

using Sum = long double;

// Below it a slope or an intercept counts as none.
constexpr float Eps_Zero = 1.0e-6f;

bool fit_all_points_dialog_box() {
    // An installed hook replaces the built-in box here, and likewise for the selection of points
    // below.
    if (dialog_hooks.fit_all_points)
        return dialog_hooks.fit_all_points();
    return seam::message_box("Fit all points ?",
                             "Curvista message:", seam::MB_YESNO | seam::MB_ICONQUESTION) ==
           seam::IDYES;
}

// Every point offered ticked; on OK the unticked ones leave the fit.
void fit_points_dialog_box(int n) {
    if (dialog_hooks.fit_points)
        return dialog_hooks.fit_points(n);
    // Sized once and never resized, because each check box keeps a pointer to its own element.
    std::vector<int> ticked(static_cast<std::size_t>(n), 1);
    std::vector<seam::Dialog_Item> items;
    items.reserve(static_cast<std::size_t>(n) + 2);
    for (int i = 1; i <= n; ++i) {
        std::string label = rt::write_fmt("(I3)", {i}) + ": ";
        // There may be fewer reflection labels than points; the others show their number alone.
        if (i <= cp::H_ref.size())
            label += std::string(trim_right(cp::H_ref(i).hkl_label));
        items.push_back({seam::Item_Kind::Check_Box, label, nullptr,
                         &ticked[static_cast<std::size_t>(i - 1)], i, 20});
    }
    items.push_back({seam::Item_Kind::Ok, "OK"});
    items.push_back({seam::Item_Kind::Cancel, "Cancel"});
    // Cancel leaves the flags as linear_fit set them, so all points are fitted.
    if (seam::dialog_box(items, "Select points for the linear fit") != seam::Dialog_Ok)
        return;
    for (int i = 1; i <= n; ++i)
        if (ticked[static_cast<std::size_t>(i - 1)] == 0)
            cp::fit_point(i) = 0;
}

} // namespace

// Least squares without weights, in two passes: the first finds the mean of x, the second sums
// around it, which loses fewer digits than raw squares. The vectors count from 0 and the flags
// from 1, and cp::fit_point must hold at least n entries. On failure the default Line_Fit is
// returned and ok is not set.
Line_Fit line_fit(const std::vector<float> &x, const std::vector<float> &y, int n) {
    Line_Fit f;
    Sum sx = 0, sy = 0;
    int m = 0;
    for (int i = 1; i <= n; ++i)
        if (cp::fit_point(i) != 0) {
            sx += x[static_cast<std::size_t>(i - 1)];
            sy += y[static_cast<std::size_t>(i - 1)];
            ++m;
        }
    // One point fixes no line, and m = 0 would divide by zero in the mean.
    if (m < 2)
        return f;
    const Sum mean = sx / m;
    Sum st2 = 0, sxy = 0;
    for (int i = 1; i <= n; ++i)
        if (cp::fit_point(i) != 0) {
            const Sum t = x[static_cast<std::size_t>(i - 1)] - mean;
            st2 += t * t;
            sxy += t * y[static_cast<std::size_t>(i - 1)];
        }
    // All chosen points share the same x, so the slope is undefined.
    if (st2 == 0)
        return f;
    // Points (1, 3), (2, 5), (3, 7): the mean of x is 2, st2 = 2 and sxy = -3 + 0 + 7 = 4, so the
    // slope is 2 and the intercept (15 - 6 * 2) / 3 = 1.
    f.slope = static_cast<float>(sxy / st2);
    f.intercept = static_cast<float>((sy - sx * f.slope) / m);
    Sum chi2 = 0;
    for (int i = 1; i <= n; ++i)
        if (cp::fit_point(i) != 0) {
            // Uses the slope and intercept as rounded to float, so chi2 describes the line that is
            // shown and drawn. It is the plain sum of squared residuals, not divided by the number
            // of points.
            const Sum r = Sum(y[static_cast<std::size_t>(i - 1)]) - f.intercept -
                          Sum(f.slope) * x[static_cast<std::size_t>(i - 1)];
            chi2 += r * r;
        }
    f.chi2 = static_cast<float>(chi2);
    f.ok = true;
    return f;
}

void affichage_info_linear_fit(const Line_Fit &fit) {
    // The window is created once and used again while it exists.
    if (!seam::window_exists(linear_fit_window))
        linear_fit_window = seam::create_text_window("", 0.2f, 0.0f, 0.6f, 0.3f, "courier", 8);
    std::vector<std::string> lines = {" ",
                                      " Microstructural data: linear fit",
                                      " --------------------------------",
                                      " ",
                                      "    Data file: " +
                                          std::string(trim_right(cp::data_file_name)),
                                      " ",
                                      "      y = a.x + b",
                                      " ",
                                      value_line("      a = ", "(F10.5)", fit.slope),
                                      value_line("      b = ", "(F10.5)", fit.intercept),
                                      " ",
                                      value_line("   Chi2 = ", "(F10.6)", fit.chi2),
                                      " "};
    if (cp::ass_plot) {
        lines.push_back("    Apparent size and apparent strains are calculated from the "
                        "Halder-Wagner approximation:");
        lines.push_back("    beta_f_star**2 = beta_f_star/app_size + 0.25*(app_strain*d_star)**2");
        lines.push_back(" ");
        // A slope of 2 gives 1000 / 2 = 500.00. The limit keeps a zero or negative slope out of
        // the division.
        lines.push_back(fit.slope >= Eps_Zero
                            ? value_line(" ===> Apparent size (A) = 1000./a   : ", "(F8.2)",
                                         1000.0f / fit.slope)
                            : " ===> Apparent size is not calculated: no size broadening");
        // An intercept of 4 gives 2 * 2 = 4.00, printed with E-04 behind it. Negative intercepts
        // take the other branch, so the square root never sees them.
        lines.push_back(fit.intercept >= Eps_Zero
                            ? value_line(" ===> Apparent strain   = 2.sqrt(b) : ", "(F8.2)",
                                         2.0f * std::sqrt(fit.intercept)) +
                                  " E-04"
                            : " ===> Apparent strain   = 2.sqrt(b) : not calculated !");
        lines.push_back(" ");
    }
    for (const std::string &l : lines)
        seam::text_window_line(linear_fit_window, l);
    seam::set_foreground(linear_fit_window);
}

void linear_fit() {
    if (cp::NPAT == 0)
        return;
    const int k = cp::selected_pattern, c = cp::NPAT + 1;
    // The line goes to the column after the last pattern, which must exist in both X and the point
    // counts.
    if (k < 1 || c > cp::X.extent2() || c > cp::nombre_de_points.size())
        return;
    const int n = cp::nombre_de_points(k);
    // The stored line has one point more than the pattern, for x = 0, and must fit the rows of X.
    if (n + 1 > cp::X.extent1())
        return;
    // One flag a point of the pattern, whatever the store sized it for.
    if (cp::fit_point.size() < n)
        cp::fit_point.allocate(n, 1);
    const bool all = fit_all_points_dialog_box();
    // Flags cleared by an earlier fit must not carry over to this one, whichever answer was given.
    for (int i = 1; i <= n; ++i)
        cp::fit_point(i) = 1;
    if (!all)
        fit_points_dialog_box(n);

    std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        x[static_cast<std::size_t>(i - 1)] = cp::X(i, k);
        y[static_cast<std::size_t>(i - 1)] = cp::Y(i, k);
    }
    // All n points are passed, since line_fit applies the flags itself.
    const Line_Fit fit = line_fit(x, y, n);
    if (!fit.ok) {
        seam::message_box("! At least two points of different X are needed for a linear fit !",
                          "Curvista message:");
        return;
    }
    affichage_info_linear_fit(fit);

    // The line is evaluated at every abscissa, also at those left out of the fit, and once more at
    // x = 0, where its value is the intercept. This lets the drawn line reach the y axis.
    std::vector<float> fx(static_cast<std::size_t>(n) + 1), fy(fx.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        fx[i] = x[i];
        fy[i] = fit.slope * x[i] + fit.intercept;
    }
    fx.back() = 0.0f;
    fy.back() = fit.intercept;
    std::vector<int> order(fx.size());
    // The added x = 0 stands last and may belong elsewhere, so the points are put in order of x.
    // The order array holds positions from 1, hence the - 1 below: abscissas 1, 2, 3 and the added
    // 0 give the order 4, 1, 2, 3.
    lkrn_math_general::sort_r(fx, n + 1, order);
    for (int i = 1; i <= n + 1; ++i) {
        const auto from = static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)] - 1);
        cp::X(i, c) = fx[from];
        cp::Y(i, c) = fy[from];
    }
    // The count includes the added point; the new curve is announced only after its values are in
    // place.
    cp::nombre_de_points(c) = n + 1;
    cp::nb_extra_patterns = 1;
    // The slot may keep the sigma flag of an earlier curve, and a computed line has no deviations.
    if (c <= cp::sigma.size())
        cp::sigma(c) = false;
    // The marker comes from the fourth pattern setting if there is one, else 0; the pen width
    // follows the source pattern.
    const int marker = cp::set_pattern.size() >= 4 ? cp::set_pattern(4).marker_type : 0;
    cp::pattern(c) = {Red, marker, 0.0f, 1, cp::pattern(k).pen_width};
    cp::trace_pattern(c) = true;
    cp::data_file(c).name = "linear fit";
    // The source pattern gets its MIC_pattern style, where one exists for it. This has to come
    // after the line above has read its pen width.
    if (k <= cp::MIC_pattern.size())
        cp::pattern(k) = cp::MIC_pattern(k);
    cp::linear_fit_curve = true;
}

} // namespace curvista_operations
