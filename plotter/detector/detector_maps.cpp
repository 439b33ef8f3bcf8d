// The map of the frame-image display: one frame or the sum of all frames of the shown
// numor, or a cut or projection of the reciprocal-space grid, on the mode's intensity
// scale, titled and handed to the frame drawing.
#include "plotter/detector/detector_mode.h"

#include <cmath>

#include "library/runtime/format.h"
#include "plotter/state/plot_preferences.h"

namespace lkrn_plotter::detector {

namespace {

// Fixed to eight characters with three decimals, so 1.5 is padded with three blanks on the left.
std::string coordinate(float value) {
    return lkrn_runtime::write_fmt("(f8.3)", {value});
}

// The map of a section along one axis: (columns, rows) of the image and the grid index of
// image cell (a, b) at section c.
struct Section_Axes {
    int columns, rows, depth;
    // These point to the axis vectors inside the view and own nothing, so they must not be used
    // after the view is gone.
    const std::vector<float> *x, *y;
};

// A view along L wins if both flags are set, and neither flag means a view along H. section_value
// tests in the same order and must stay in step, or the image would be read along the wrong axes.
Section_Axes section_axes(const Detector_View_State &v) {
    if (v.View_Along_L)
        return {v.NH, v.NK, v.NL, &v.H_Values, &v.K_Values};
    if (v.View_Along_K)
        return {v.NH, v.NL, v.NK, &v.H_Values, &v.L_Values};
    return {v.NK, v.NL, v.NH, &v.K_Values, &v.L_Values};
}

// Puts the section number c in the place of the viewed axis; all indices count from 1. Along K,
// the call with 2, 5, 3 reads the grid at h = 2, k = 3, l = 5.
float section_value(Detector_View_State &v, int a, int b, int c) {
    if (v.View_Along_L)
        return v.grid(a, b, c);
    if (v.View_Along_K)
        return v.grid(a, c, b);
    return v.grid(c, a, b);
}

} // namespace

// Works in place, so it must run once for each freshly built map. Scale 1 is the natural
// logarithm, with values below 1 set to 0 to avoid negative or infinite results; scale 2 is the
// square root, with negative values set to 0. A count of 100 becomes about 4.6 or 10. Other scales
// leave the map unchanged.
void Apply_Intensity_Scale(lkrn_dense_matrix::Dense_Matrix<float> &map, int scale) {
    const std::size_t n = map.rows() * map.cols();
    float *d = map.data();
    if (scale == 1) {
        for (std::size_t e = 0; e < n; ++e)
            d[e] = d[e] >= 1.0f ? std::log(d[e]) : 0.0f;
    } else if (scale == 2) {
        for (std::size_t e = 0; e < n; ++e)
            d[e] = d[e] > 0.0f ? std::sqrt(d[e]) : 0.0f;
    }
}

void Build_Reciprocal_Section() {
    auto &v = Detector_View;
    const Section_Axes s = section_axes(v);
    const int nx = std::max(s.columns, 0), ny = std::max(s.rows, 0);
    v.Detector_Image.assign(static_cast<std::size_t>(nx), static_cast<std::size_t>(ny), 0.0f);
    // The copy stops at the end of a shorter axis. The lengths then differ from the image, and
    // Plot_Detector_Frame leaves the map out.
    v.X_Pixels.assign(s.x->begin(), s.x->begin() + std::min<std::size_t>(nx, s.x->size()));
    v.Y_Pixels.assign(s.y->begin(), s.y->begin() + std::min<std::size_t>(ny, s.y->size()));
    // The grid must have exactly the size that NH, NK and NL claim before it is indexed by them;
    // otherwise the image stays at zero.
    const bool grid_ok =
        static_cast<long long>(v.Recip_Grid.size()) == static_cast<long long>(v.NH) * v.NK * v.NL;
    if (grid_ok && nx > 0 && ny > 0) {
        const int c = v.Cur_Frame;
        for (int b = 1; b <= ny; ++b)
            for (int a = 1; a <= nx; ++a) {
                float &cell = v.Detector_Image(static_cast<std::size_t>(a - 1),
                                               static_cast<std::size_t>(b - 1));
                // A projection sums all sections along the viewed axis. A cut takes the one
                // numbered Cur_Frame, and a number outside the depth leaves zeros.
                if (v.Show_Projection) {
                    for (int k = 1; k <= s.depth; ++k)
                        cell += section_value(v, a, b, k);
                } else if (c >= 1 && c <= s.depth) {
                    cell = section_value(v, a, b, c);
                }
            }
    }
    v.Pixels_Per_Frame = nx * ny;
    // The range runs from the first to the last axis value. An empty axis gives 0 to 0, which
    // Plot_Detector_Frame does not draw as a map.
    v.Pixel_Range = {v.X_Pixels.empty() ? 0.0f : v.X_Pixels.front(),
                     v.X_Pixels.empty() ? 0.0f : v.X_Pixels.back(),
                     v.Y_Pixels.empty() ? 0.0f : v.Y_Pixels.front(),
                     v.Y_Pixels.empty() ? 0.0f : v.Y_Pixels.back()};
    // Scaled after the sum, so a projection shows the logarithm of the sum and not a sum of
    // logarithms.
    Apply_Intensity_Scale(v.Detector_Image, v.Intensity_Scale);
}

void Build_Frame_Image() {
    auto &v = Detector_View;
    const int nx = v.Nx_Pixels, ny = v.Ny_Pixels;
    if (static_cast<int>(v.Detector_Image.rows()) != nx ||
        static_cast<int>(v.Detector_Image.cols()) != ny)
        v.Detector_Image.assign(static_cast<std::size_t>(std::max(nx, 0)),
                                static_cast<std::size_t>(std::max(ny, 0)), 0.0f);
    // The counts are added to the image below, so an image kept from the last call must be cleared
    // first.
    std::fill(v.Detector_Image.data(), v.Detector_Image.data() + v.Detector_Image.size(), 0.0f);
    const lkrn_raw_data::SXTAL_Numor_Type *num = v.current_numor();
    if (num && nx > 0 && ny > 0) {
        const std::size_t pixels = static_cast<std::size_t>(nx) * ny;
        // The projection covers frames 1 to frame_count, a single image only Cur_Frame. The loop
        // limits keep to the stored frames, so a frame out of range leaves the image at zero.
        const int first = v.Show_Projection ? 1 : v.Cur_Frame;
        const int last = v.Show_Projection ? num->frame_count : v.Cur_Frame;
        float *image = v.Detector_Image.data();
        for (int f = std::max(first, 1); f <= std::min(last, static_cast<int>(num->counts.cols()));
             ++f) {
            const auto counts = num->counts.col(static_cast<std::size_t>(f - 1));
            // Counts and image are matched element by element, so both must store their pixels in
            // the same order. The smaller size limits the copy.
            const std::size_t n = std::min(pixels, counts.size());
            for (std::size_t p = 0; p < n; ++p)
                image[p] += counts[p];
        }
    }
    Apply_Intensity_Scale(v.Detector_Image, v.Intensity_Scale);
}

// Sets the title, builds the image and then draws it. The order matters: the drawing reads the
// title, the image and the pixel range from shared state.
void Plot_Contour_Map() {
    auto &v = Detector_View;
    std::string &title = Plot_Preferences.contour_title;
    if (v.Recip_View) {
        const char axis = v.View_Along_L ? 'L' : v.View_Along_K ? 'K' : 'H';
        if (v.Show_Projection) {
            title = std::string("Reciprocal Space contour plot projection along ") + axis + ":";
        } else {
            const std::vector<float> &values = v.View_Along_L   ? v.L_Values
                                               : v.View_Along_K ? v.K_Values
                                                                : v.H_Values;
            // Cur_Frame is the number of the section here and is turned into its coordinate on the
            // viewed axis; a number outside the axis shows as 0.
            const float at = v.Cur_Frame >= 1 && v.Cur_Frame <= static_cast<int>(values.size())
                                 ? values[static_cast<std::size_t>(v.Cur_Frame - 1)]
                                 : 0.0f;
            title =
                std::string("Reciprocal Space contour plot cut at q") + axis + ":" + coordinate(at);
        }
        Build_Reciprocal_Section();
    } else {
        const lkrn_raw_data::SXTAL_Numor_Type *num = v.current_numor();
        if (v.Show_Projection)
            title = "2D contour plot of projection for all frames";
        else
            title = "2D contour plot, Numor: " +
                    lkrn_runtime::write_fmt("(i7)", {num ? num->numor : 0}) +
                    "  Frame: " + lkrn_runtime::write_fmt("(i3)", {v.Cur_Frame});
        Build_Frame_Image();
    }
    // Build_Reciprocal_Section has just set this range for the reciprocal view. Build_Frame_Image
    // does not touch it, so for detector frames it must already be right on entry.
    Plot_Detector_Frame(v.Pixel_Range[0], v.Pixel_Range[1], v.Pixel_Range[2], v.Pixel_Range[3]);
    v.Image_Shown = true;
}

} // namespace lkrn_plotter::detector
