/*
 * Measures the centroid, interpolated height and width of a peak within an X range, above a
 * straight background drawn between the two ends of that range. The results go to the shared
 * centroid values, to the lines returned for drawing and to a text window, which is also logged
 * when write_log is on. Both refusals come before the shared values are written, so these keep
 * their former contents when the function returns false.
 */
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/peak_measures.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
using lkrn_text::trim_right;

namespace {

using Sum = long double;

} // namespace

std::string value_line(std::string_view text, const char *fmt, float v) {
    return std::string(text) + lkrn_runtime::write_fmt(fmt, {v});
}

// window receives the new identifier, so the next call can close this window before opening
// another.
void write_result_window(const std::vector<Window_Line> &lines, int &window,
                         const std::string &title, float x, float y, float width, float height) {
    if (seam::window_exists(window))
        seam::destroy_window(window);
    window = seam::create_text_window(title, x, y, width, height);
    for (const Window_Line &l : lines) {
        const std::string_view text = trim_right(l.text);
        seam::text_window_line(window, text);
        if (cp::write_log)
            curvista_log::write_log_file(text);
    }
}

bool calcul_centroide(float x_min, float x_max, std::vector<Plot_Line> &lines) {
    lines.clear();
    const int k = cp::selected_pattern;
    // An invalid selection gives n = 0, leaves i1 at 0 and ends in the refusal below.
    const int n = k >= 1 && k <= cp::nombre_de_points.size() ? cp::nombre_de_points(k) : 0;
    auto X = [k](int i) { return cp::X(i, k); };
    auto Y = [k](int i) { return cp::Y(i, k); };

    float maximum = 1.0e-9f, max_position = centroid.max_position;
    int i1 = 0, i2 = 0;
    for (int i = 1; i <= n; ++i) {
        if (!(x_min <= X(i) && X(i) <= x_max))
            continue;
        if (i1 == 0)
            i1 = i;
        i2 = i;
        if (Y(i) > maximum) {
            maximum = Y(i);
            max_position = X(i);
        }
    }
    auto refuse = [] {
        seam::message_box("! Not enough points in the plot window for a centroid !",
                          "Curvista message:");
        return false;
    };
    // Three points at each end for the background, and two distinct end positions.
    if (i1 == 0 || i2 - i1 < 2 || i1 + 2 > n || i2 - 2 < 1 || X(i1) == X(i2))
        return refuse();

    constexpr float third = 0.33333334f;
    const float y1 = static_cast<float>(Sum(Y(i1)) + Y(i1 + 1) + Y(i1 + 2)) * third;
    const float y2 = static_cast<float>(Sum(Y(i2)) + Y(i2 - 1) + Y(i2 - 2)) * third;
    // Straight line through the mean of three heights at each end: y1 = 100 at X 10 and y2 = 50 at
    // X 20 give a = -5 and b = 150, so bg(15) = 75. Equal end positions were refused above because
    // their difference divides here.
    const float a = (y1 - y2) / (X(i1) - X(i2));
    const float b = y1 - a * X(i1);
    auto bg = [a, b](float x) { return a * x + b; };
    auto net = [&](int i) { return Y(i) - bg(X(i)); };

    Sum s0 = 0, s1 = 0;
    for (int i = i1; i <= i2; ++i) {
        s0 += net(i);
        s1 += Sum(X(i)) * net(i);
    }
    // Points below the line count negatively, so the sum can cancel to 0, and the centroid divides
    // by it.
    if (s0 == 0)
        return refuse();
    const float xc = static_cast<float>(s1 / s0);

    Centroid_Values &c = centroid;
    c.maximum = maximum;
    c.max_position = max_position;
    c.max_background = bg(max_position);
    c.position = xc;
    // The walk towards the centroid follows the points, not the axis: d of a TOF pattern runs
    // upwards, and its Q downwards.
    const bool decreasing = X(i1) > X(i2);
    for (int j = i1; j <= i2; ++j) {
        if (!(decreasing ? X(j) <= xc : X(j) >= xc))
            continue;
        // The point before may lie just before the region, not before the pattern.
        if (j >= 2 && X(j) != X(j - 1))
            c.intensity = net(j - 1) + (xc - X(j - 1)) * (net(j) - net(j - 1)) / (X(j) - X(j - 1));
        break;
    }
    Sum integrated = 0, s2 = 0;
    for (int i = i1; i <= i2; ++i) {
        if (Y(i) > bg(X(i)))
            integrated += Y(i);
        const Sum dx = Sum(X(i)) - xc;
        s2 += dx * dx * net(i);
    }
    c.integrated = static_cast<float>(integrated);
    // 2 * sqrt(2 ln 2), about 2.355, turns the standard deviation of a Gaussian into its full
    // width at half maximum: a variance of 0.04 gives 0.2 and then 0.471. fabs is needed because
    // negative net heights can make s2 / s0 negative.
    const float gauss = 2.0f * std::sqrt(2.0f * std::log(2.0f));
    c.fwhm = gauss * std::sqrt(std::fabs(static_cast<float>(s2 / s0)));

    const float bgc = bg(xc);
    // In order: the maximum above the background, the background line, the centroid height, and
    // the width drawn at half height, centred on the centroid.
    lines = {{max_position, c.max_background, max_position, maximum, Green},
             {X(i1), y1, X(i2), y2, Red},
             {xc, bgc, xc, bgc + c.intensity, Red},
             {xc - c.fwhm / 2, bgc + c.intensity / 2, xc + c.fwhm / 2, bgc + c.intensity / 2, Red}};

    centroid_lines = {
        {"", Kit_Default},
        {"=> CENTROID:", Red},
        {value_line("   . position             = ", "(F10.4)", c.position), Black},
        {value_line("   . intensity            = ", "(F10.0)", c.intensity), Black},
        {value_line("   . integrated intensity = ", "(F10.0)", c.integrated), Black},
        {value_line("   . estimated FWHM       = ", "(F10.4)", c.fwhm), Black},
        {"", Black},
        {"=> MAX. INTENSITY:", Green},
        {value_line("   . position   = ", "(F10.4)", c.max_position), Black},
        {value_line("   . intensity  = ", "(F10.0)", c.maximum), Black},
        {value_line("   . background = ", "(F10.0)", c.max_background), Black},
        {value_line("   . Int. - BG  = ", "(F10.0)", c.maximum - c.max_background), Black}};
    write_result_window(centroid_lines, centroid_window, cp::data_file(k).full_name, 0.5f, 0.0f,
                        0.5f, 0.3f);
    return true;
}

} // namespace curvista_operations
