/*
 * Integrates the selected pattern between two limits above a straight background, and reports
 * area, error, centroid, maximum and breadth. The background runs through two levels held in the
 * slot after the last pattern, while the limits arrive as point indices. Results go to the shared
 * integration record, the shading hook and the result window, and also to a file when
 * open_integration_file succeeded beforehand. That function leaves its status in cp::ios, which
 * the calculation checks before writing; close_integration ends the session by closing both file
 * and window.
 */
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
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

constexpr std::string_view Header = "        Xlow       Xhigh    centroid     left BG  right BG   "
                                    "Integr. int.      pos. part      neg. part ";

// The name up to and including its first ".", then "_INT"; empty without a ".".
std::string int_name(std::string_view name) {
    // The cut is at the first dot, not the last: "scan.01.dat" becomes "scan._INT".
    const auto dot = name.find('.');
    return dot == std::string_view::npos ? std::string()
                                         : std::string(name.substr(0, dot + 1)) + "_INT";
}

} // namespace

std::string integration_file_name() {
    const int k = cp::selected_pattern;
    if (k < 1 || k > cp::data_file.size())
        return "cvl_integration.int";
    const cp::data_file_features &f = cp::data_file(k);
    const std::filesystem::path full(std::string(trim_right(f.full_name)));
    std::string name = int_name(trim_right(full.filename().string()));
    // A file name without a dot falls back to the pattern's short name, and then to the fixed
    // name, which has no folder.
    if (name.empty())
        name = int_name(trim_right(f.name));
    if (name.empty())
        return "cvl_integration.int";
    return (full.parent_path() / name).string();
}

void open_integration_file() {
    rt::Open_Options o;
    o.action = rt::Action::Write;
    // Appending keeps the results of earlier sessions; each opening adds a new header line below
    // them.
    o.position = rt::Position::Append;
    cp::ios = rt::open_unit(Integration_Unit, integration_file_name(), o);
    if (cp::ios != 0)
        return;
    rt::write_record(Integration_Unit, Header);
    if (cp::write_log)
        curvista_log::write_log_file(Header);
}

void close_integration() {
    rt::close_unit(Integration_Unit);
    if (seam::window_exists(integration_window))
        seam::destroy_window(integration_window);
}

void calcul_integration(int &i1, int &i2) {
    const int k = cp::selected_pattern, limits = cp::NPAT + 1;
    if (k < 1 || limits > cp::X.extent2())
        return;
    // Each clicked level stays with its own limit.
    float ya = cp::Y(1, limits), yb = cp::Y(2, limits);
    // The indices are references, so the caller also gets them back in ascending order.
    if (i1 > i2) {
        std::swap(i1, i2);
        std::swap(ya, yb);
    }
    auto X = [k](int i) { return cp::X(i, k); };
    auto Y = [k](int i) { return cp::Y(i, k); };
    const float xa = X(i1), xb = X(i2);
    // Equal abscissas would divide by zero in the slope below; this also catches both limits on
    // the same point.
    if (xa == xb) {
        seam::message_box("! The two integration limits are equal !", "Curvista message:");
        return;
    }
    // Levels 10 at x = 2 and 30 at x = 4 give a = 10 and b = -10, so the background at x = 3 is
    // 20.
    const float a = (yb - ya) / (xb - xa);
    const float b = ya - a * xa;
    auto bg = [a, b](float x) { return a * x + b; };

    // The pattern's own sigmas only: the single column may hold another pattern's.
    const int column = own_sigma_column(k);
    // Without usable sigmas the error stays 0 and its line is left out of the window.
    const bool with_sigma =
        column != 0 && k <= cp::raw_sigma.size() && cp::raw_sigma(k) && cp::sigY.extent1() > 0;
    // Squared in long double, so that large sigmas neither overflow nor lose digits in float.
    auto s2 = [column](int i) {
        const float s = cp::sigY(i, column);
        return Sum(s) * s;
    };
    // The background's variance at x, taken on a straight line between the variances of the two
    // limit points; xa != xb was checked above.
    auto variance = [&](float x) {
        return s2(i1) + (Sum(x) - xa) * (s2(i2) - s2(i1)) / (Sum(xb) - xa);
    };
    Sum total = 0, positive = 0, negative = 0;
    for (int j = i1 + 1; j <= i2; ++j) {
        // An area over x, whichever way the points run (d runs downwards).
        const Sum dx = std::fabs(Sum(X(j)) - X(j - 1));
        // Trapezoid of the data minus trapezoid of the background: dx = 0.1 with data 10 and 14
        // over background 2 and 4 gives 0.1 * (12 - 3) = 0.9. The whole interval goes to the
        // positive or the negative part by its sign, so the two parts add up to the total.
        const Sum area = dx * ((Sum(Y(j - 1)) + Y(j)) / 2 - (Sum(bg(X(j - 1))) + bg(X(j))) / 2);
        total += area;
        (area >= 0 ? positive : negative) += area;
    }
    // The points are independent: each variance enters once, through the square of the
    // trapezoid weight of its point (half of the two intervals it closes).
    Sum var = 0;
    if (with_sigma)
        for (int i = i1; i <= i2; ++i) {
            // The end points have one interval only. Abscissas 0, 1 and 3 get the weights 0.5, 1.5
            // and 1, which sum to the full width of 3.
            const Sum w =
                ((i < i2 ? Sum(X(i + 1)) - X(i) : 0) + (i > i1 ? Sum(X(i)) - X(i - 1) : 0)) / 2;
            // Data and background variances add, as for the difference of two independent values.
            var += w * w * (s2(i) + variance(X(i)));
        }
    const Sum esd = std::sqrt(var);
    Sum moment = 0, weight = 0;
    // Starts at the lowest float rather than 0, so that a range of negative values still yields
    // its true maximum.
    float maximum = -std::numeric_limits<float>::max();
    for (int i = i1; i <= i2; ++i) {
        // The centroid weighs each abscissa by its height above the background; heights below it
        // count as negative.
        const Sum d = Sum(Y(i)) - bg(X(i));
        moment += Sum(X(i)) * d;
        weight += d;
        if (Y(i) > maximum)
            maximum = Y(i);
    }
    Integration_Values &v = integration;
    v.n = i2 - i1 + 1;
    v.intensity = static_cast<float>(total);
    v.positive = static_cast<float>(positive);
    v.negative = static_cast<float>(negative);
    v.esd = static_cast<float>(esd);
    // Heights that cancel out exactly have no centroid, and 0 stands for it.
    v.centroid = weight != 0 ? static_cast<float>(moment / weight) : 0.0f;
    v.maximum = maximum;
    // The width of a rectangle of this height with the same area: intensity 50 and maximum 200
    // give 0.25.
    v.breadth = maximum != 0 ? v.intensity / maximum : 0.0f;

    curvista_hooks::call("shade_integration", shade_integration, k, v.n, i1, i2);

    integration_lines = {
        {"", Kit_Default},
        {" INTEGRATION:", Red},
        {" ", Red},
        {value_line("   . low limit            = ", "(F12.4)", xa), Black},
        {value_line("   . up limit             = ", "(F12.4)", xb), Black},
        {value_line("   . left background      = ", "(F12.4)", Y(i1)), Black},
        {value_line("   . right background     = ", "(F12.4)", Y(i2)), Black},
        {value_line("   . integrated intensity = ", "(F12.2)", v.intensity), Black}};
    // The error line has to follow the intensity directly, which is why the remaining lines are
    // added separately.
    if (with_sigma)
        integration_lines.push_back(
            {value_line("                        +/-", "(F12.2)", v.esd), Black});
    const std::vector<Window_Line> rest = {
        {value_line("   . positive part        = ", "(F12.2)", v.positive), Black},
        {value_line("   . negative part        = ", "(F12.2)", v.negative), Black},
        {"", Black},
        {value_line("   . Centroid position    = ", "(F12.2)", v.centroid), Black},
        {"", Black},
        {value_line("   . Max. of intensity    = ", "(F12.2)", v.maximum), Black},
        {"", Black},
        {value_line("   . Estimated integral breath = ", "(F8.4)", v.breadth), Black}};
    integration_lines.insert(integration_lines.end(), rest.begin(), rest.end());
    write_result_window(integration_lines, integration_window, cp::data_file(k).full_name, 0.6f,
                        0.05f, 0.35f, 0.3f);

    // Needs both a successful opening and a unit still open, since integrations may run without a
    // file. The eight values follow the column order of Header.
    if (cp::ios == 0 && rt::unit_opened(Integration_Unit))
        rt::write_unit(Integration_Unit, "(5F10.2,3F15.2)",
                       {xa, xb, v.centroid, Y(i1), Y(i2), v.intensity, v.positive, v.negative});
}

} // namespace curvista_operations
