// The omega-scan curve of the shown numor and the cross-section profile along the line
// drawn on the frame: computed for the instruments of the configuration, drawn as a line
// graph into whatever target the caller selected.
#include "plotter/detector/detector_mode.h"

#include <algorithm>
#include <cmath>

#include "library/maps/maps.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;

namespace {

// Computes and draws two curves of the detector view: image values along the cut line in display
// mode 0, and one value per frame of the current numor in mode 1. Both steps share Detector_View:
// the first stores the values there and the second only plots what it finds, so computing must
// come first. The instrument list is checked only when computing.
bool curve_instrument(std::string_view name) {
    const std::string_view n = lkrn_text::trim(name);
    return std::any_of(Curve_Instruments.begin(), Curve_Instruments.end(),
                       [n](const char *c) { return n == c; });
}

// The interval j (1-based) of the ascending axis holding value, and the fraction in it.
void interval(const std::vector<float> &axis, float value, int &j, float &fraction) {
    const int n = static_cast<int>(axis.size());
    j = 1;
    // Both ends count as inside, so a value on a shared edge takes the lower interval: on 1, 2, 3
    // the value 2 gives j = 1 and fraction 1. Stopping at n - 1 keeps j + 1 on the axis.
    while (j < n - 1 && !(axis[static_cast<std::size_t>(j - 1)] <= value &&
                          value <= axis[static_cast<std::size_t>(j)]))
        ++j;
    if (n < 2) {
        fraction = 0;
        return;
    }
    const float a = axis[static_cast<std::size_t>(j - 1)], b = axis[static_cast<std::size_t>(j)];
    // Two equal neighbours give 0 instead of a division by zero.
    fraction = b > a ? (value - a) / (b - a) : 0.0f;
}

// True when all cut points have exactly the x of the first one.
bool vertical_cut() {
    const auto &p = Detector_View.Cut_Points;
    return std::all_of(p.begin(), p.end(), [&](const auto &q) { return q[0] == p[0][0]; });
}

} // namespace

void Compute_Scan_Curves() {
    auto &v = Detector_View;
    if (!curve_instrument(v.Instr_Name))
        return;
    if (v.Display_Mode == 0) {
        const auto &img = v.Detector_Image;
        // Image rows go with x pixels and columns with y pixels. The check ensures that the four
        // neighbours read below exist; when it fails, the earlier values and flag stay as they
        // are.
        if (v.X_Pixels.size() < 2 || v.Y_Pixels.size() < 2 || img.rows() != v.X_Pixels.size() ||
            img.cols() != v.Y_Pixels.size())
            return;
        for (std::size_t i = 0; i < 50; ++i) {
            int j = 1, k = 1;
            float fx = 0, fy = 0;
            interval(v.X_Pixels, v.Cut_Points[i][0], j, fx);
            interval(v.Y_Pixels, v.Cut_Points[i][1], k, fy);
            const auto c = static_cast<std::size_t>(j - 1), r = static_cast<std::size_t>(k - 1);
            v.Cut_Values[i] = lkrn_maps::Bilinear_Value(fx, fy, img(c, r), img(c, r + 1),
                                                        img(c + 1, r), img(c + 1, r + 1));
        }
        v.Cut_Computed = true;
    } else if (v.Display_Mode == 1) {
        const lkrn_raw_data::SXTAL_Numor_Type *num = v.current_numor();
        // A negative frame count is taken as 0 and gives an empty curve.
        v.Omega_Curve.assign(static_cast<std::size_t>(std::max(v.N_Frames, 0)), 0.0f);
        for (int f = 1; f <= v.N_Frames; ++f) {
            // Reads the third row, hence the test for at least three. Without a numor, or past its
            // last column, the frame counts as 0.
            const float c = num && num->frame_values.rows() >= 3 &&
                                    f <= static_cast<int>(num->frame_values.cols())
                                ? num->frame_values(2, static_cast<std::size_t>(f - 1))
                                : 0.0f;
            float &o = v.Omega_Curve[static_cast<std::size_t>(f - 1)];
            // Logarithm and root are taken only of positive values: 100 becomes about 4.6 or 10,
            // while 0 stays 0 and no infinity reaches the axis limits.
            if (v.Intensity_Scale == 1)
                o = c > 0.0f ? std::log(c) : 0.0f;
            else if (v.Intensity_Scale == 2)
                o = c > 0.0f ? std::sqrt(c) : 0.0f;
            else
                o = c;
        }
        v.Omega_Computed = true;
    }
}

void Plot_Scan_Curves() {
    auto &v = Detector_View;
    // The area is cleared before any return, so a missing curve leaves an empty plot, not the
    // previous one.
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
    w::IGrAreaClear();
    std::vector<float> x, y;
    bool cut = v.Display_Mode == 0;
    if (cut) {
        if (!v.Cut_Computed)
            return;
        // A vertical line is drawn against its y values.
        const bool vertical = vertical_cut();
        for (std::size_t i = 0; i < 50; ++i) {
            x.push_back(v.Cut_Points[i][vertical ? 1 : 0]);
            y.push_back(v.Cut_Values[i]);
        }
    } else if (v.Display_Mode == 1) {
        for (int f = 1; f <= static_cast<int>(v.Omega_Curve.size()); ++f) {
            x.push_back(static_cast<float>(f));
            y.push_back(v.Omega_Curve[static_cast<std::size_t>(f - 1)]);
        }
    } else {
        return;
    }
    if (x.empty())
        return;
    // Leaves room below and above: values from 100 to 200 get an axis from 90 to 220.
    const auto [ylo, yhi] = std::minmax_element(y.begin(), y.end());
    const float ymin = 0.9f * *ylo, ymax = 1.1f * *yhi;
    float xmin = *std::min_element(x.begin(), x.end()),
          xmax = *std::max_element(x.begin(), x.end());
    if (!cut) {
        xmin = 1;
        xmax = static_cast<float>(v.N_Frames);
    }
    Plot_Region r;
    r.pg_x1 = 0.15f, r.pg_x2 = 0.9f, r.pg_y1 = 0.15f, r.pg_y2 = 0.9f;
    r.pg_xmin = xmin, r.pg_xmax = xmax, r.pg_ymin = ymin, r.pg_ymax = ymax;
    // The region is stored under 3 for the cut and 2 for the omega scan, with the limits as they
    // are before an empty range is widened. Only the omega scan also sets Plot_Limits.
    if (cut) {
        Set_Plot_Region(3, r);
    } else {
        Set_Plot_Region(2, r);
        Plot_Limits = {1.0f, static_cast<float>(v.N_Frames), ymin, ymax};
    }
    // An empty range still gets a plot of unit width.
    const float ux = xmax > xmin ? xmax : xmin + 1, uy = ymax > ymin ? ymax : ymin + 1;
    w::IPgNewPlot(1);
    // These are the same fractions as in the stored region, so the two must change together.
    w::IPgArea(0.15f, 0.15f, 0.9f, 0.9f);
    w::IPgUnits(xmin, ymin, ux, uy);
    w::IPgStyle(1, 0, 1, 131);
    w::WGrTextFont(w::FfCourier, w::FontNormal, 0.0133f, 0.04f);
    w::IGrColourN(0);
    w::IPgTitle(cut ? "Cross Section" : "Omega Scan");
    w::IPgXLabel(cut ? "Pixels" : "Frames");
    w::IPgYLabel("Intensity");
    w::IPgBorder();
    w::IPgXScale("NT");
    w::IPgYScale("NT");
    w::IPgXYPairs(x, y);
    w::WGrTextFontReset();
}

} // namespace lkrn_plotter::detector
