/*
 * Fills the plot patterns for a finished peak fit and writes each curve to a text file as it goes.
 * Two public entry points, one per data kind, pass their arrays, range limits and a peak-position
 * function to one shared routine. That routine restarts the pattern count at 1 and adds the
 * observed points, optional per-peak curves, the calculated curve, the shifted difference and the
 * peak marks, in that order. Later curves use the observed pattern and the plot limits gathered
 * while storing it, so the order matters.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace tofd = tof_diffraction;
namespace rt = lkrn_runtime;

namespace {

// The curve files share this one unit number, so the points of one are all written before the next
// is opened.
constexpr int Unit_Curve = 23;
// Red sits in the lowest byte, then green, then blue: 32768 is 128 * 256 and 16711680 is 255 *
// 65536.
constexpr int Red = 255, Black = 0, Blue = 16711680, Green = 32768;

// One curve file: its title line, its second line when there is one, then the points.
class Curve_File {
public:
    Curve_File(const std::string &file, const std::string &second) {
        ok_ = rt::open_unit_replacing(Unit_Curve, file) == 0;
        if (!ok_)
            return;
        rt::write_record(Unit_Curve, "! TITLE: " + cp::data_file(1).name);
        if (!second.empty())
            rt::write_record(Unit_Curve, second);
    }
    ~Curve_File() {
        if (ok_)
            rt::close_unit(Unit_Curve);
    }
    // A copy going out of scope would close the unit while the original was still writing.
    Curve_File(const Curve_File &) = delete;
    Curve_File &operator=(const Curve_File &) = delete;
    void point(float x, float y) {
        // After a failed open the points are dropped silently; the plot arrays are still filled by
        // the caller.
        if (ok_)
            rt::write_record(Unit_Curve, rt::write_fmt("(2(2X,F12.5))", {x, y}));
    }

private:
    bool ok_ = false;
};

// Index Max_Patterns itself is never handed out. Testing for inequality is enough because NPAT
// restarts at 1 and grows by one.
bool room() {
    return cp::NPAT + 1 != cp::Max_Patterns;
}

// Pattern NPAT + 1 becomes a plotted curve of n points with its file and name.
int new_curve(const std::string &file, const std::string &name, int n) {
    const int i = ++cp::NPAT;
    cp::nombre_de_points(i) = n;
    cp::trace_pattern(i) = true;
    cp::data_file(i).full_name = file;
    cp::data_file(i).name = name;
    return i;
}

void look(int i, int colour, int marker, float size, int style) {
    cp::pattern(i).color = colour;
    cp::pattern(i).marker_type = marker;
    cp::pattern(i).marker_size = size;
    cp::pattern(i).style = style;
}

// File names are appended to this directly, so a non-empty working directory must already end with
// its separator.
std::string folder() {
    return std::string(lkrn_text::trim(cp::working_directory));
}

// The curves of an earlier fit with more peaks, in the folder the curves go to.
void remove_peak_curves(const std::string &dir) {
    auto curve_name = [](const std::string &s) {
        // Nine characters are the prefix, one digit and the suffix: peak_1.xy passes, peak_.xy and
        // peak_1a.xy do not.
        if (s.size() < 9 || s.compare(0, 5, "peak_") != 0 || s.compare(s.size() - 3, 3, ".xy") != 0)
            return false;
        return std::all_of(s.begin() + 5, s.end() - 3, [](char c) { return c >= '0' && c <= '9'; });
    };
    std::error_code ec;
    const std::filesystem::path where = dir.empty() ? "." : dir;
    for (const auto &e : std::filesystem::directory_iterator(where, ec))
        if (e.is_regular_file(ec) && curve_name(e.path().filename().string()))
            std::filesystem::remove(e.path(), ec);
}

// Steps common to both twins; peak(k) is the position of peak k, sub the per-peak curves
// (empty for none).
void final_plot(std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                std::span<const float> sub, int n, int fail, float lo, float hi,
                float (*peak)(int)) {
    const std::string f = folder();
    const int npk = cp::nb_peaks;
    cp::NPAT = 1;
    {
        // Written before pattern 1 is renamed, so this title holds the former name, while later
        // files are titled Yobs.
        Curve_File dom("cvl_fit.dom", "");
        for (int i = 1; i <= n; ++i) {
            const float xi = x[std::size_t(i - 1)], yi = yobs[std::size_t(i - 1)];
            cp::X(i, 1) = xi;
            cp::Y(i, 1) = yi;
            // The limits are widened here, not reset, so they must hold suitable starting values
            // before the call.
            fit_plot_ymin = std::min(fit_plot_ymin, yi);
            fit_plot_ymax = std::max(fit_plot_ymax, yi);
            dom.point(xi, yi);
        }
    }
    fit_plot_yspan = fit_plot_ymax - fit_plot_ymin;
    cp::data_file(1).name = "Yobs";
    cp::nombre_de_points(1) = n;
    cp::trace_pattern(1) = true;
    look(1, Red, 4, 1.5f, 0);

    // A failed fit shows the observed points and the marks only.
    if (fail == 0 && !sub.empty() && npk > 1 && npk + 4 < cp::Max_Patterns) {
        // The count allows for npk curves plus observed, calculated, difference and marks: 3 peaks
        // use patterns 1 to 7.
        remove_peak_curves(f);
        for (int k = 1; k <= npk; ++k) {
            const float p = peak(k);
            // Peaks on or outside the limits get no curve, and a NaN position fails the test too.
            if (!(lo < p && p < hi) || !room())
                continue;
            // The number is that of the peak, not the pattern, so skipped peaks leave gaps. Peak 7
            // gives peak_7.xy and peak 12 gives peak_12.xy.
            const std::string name = "peak_" + rt::write_fmt(k < 10 ? "(I1)" : "(I2)", {k}) + ".xy";
            const int i = new_curve(f + name, name, n);
            Curve_File file(f + name, rt::write_fmt("(A,I2)", {"! Peak: ", k}));
            for (int j = 1; j <= n; ++j) {
                // The curves lie one after another, n values each: with n = 500, point 1 of peak 3
                // is at index 1000.
                const float v = sub[std::size_t(j - 1) + std::size_t(n) * std::size_t(k - 1)];
                cp::X(j, i) = x[std::size_t(j - 1)];
                cp::Y(j, i) = v;
                file.point(cp::X(j, i), v);
            }
            // The colour is not set here, so the pattern keeps the one it already has.
            cp::pattern(i).marker_type = 1;
            cp::pattern(i).marker_size = 0.0f;
            cp::pattern(i).style = 1;
        }
    }

    if (fail == 0) {
        if (room()) {
            const int c = new_curve(f + "cvl_fit.cal", "cvl_fit.cal", n);
            const std::string second = rt::write_fmt(
                "(A,I2,A)", {"! Calculated profile with ", npk, npk == 1 ? " peak" : " peaks"});
            Curve_File file(f + "cvl_fit.cal", second);
            for (int i = 1; i <= n; ++i) {
                cp::X(i, c) = x[std::size_t(i - 1)];
                cp::Y(i, c) = ycalc[std::size_t(i - 1)];
                file.point(cp::X(i, c), cp::Y(i, c));
            }
            look(c, Black, 1, 0.0f, 1);
            if (room()) {
                const int d = new_curve(f + "obs_calc.xy", "Yobs-Ycalc", n);
                Curve_File diff(f + "obs_calc.xy", "! Yobs - Ycalc ");
                for (int i = 1; i <= n; ++i) {
                    cp::X(i, d) = x[std::size_t(i - 1)];
                    // The shift puts a zero difference below the data: with limits 100 and 1100 it
                    // lies at -100, and the marks at 0. The file receives these shifted values
                    // too.
                    cp::Y(i, d) = cp::Y(i, 1) - cp::Y(i, c) + fit_plot_ymin - 0.2f * fit_plot_yspan;
                    diff.point(cp::X(i, d), cp::Y(i, d));
                }
                look(d, Blue, 1, 0.0f, 1);
            }
        }
    }

    if (room()) {
        // Starts with no points, because the number of peaks inside the limits is known only after
        // the loop.
        const int m = new_curve(f + "peaks.xy", "peaks positions", 0);
        cp::last_drawn_pattern = m;
        Curve_File file(f + "peaks.xy", "! peaks position");
        int count = 0;
        for (int k = 1; k <= npk; ++k) {
            const float p = peak(k);
            if (!(lo < p && p < hi))
                continue;
            ++count;
            cp::X(count, m) = p;
            cp::Y(count, m) = fit_plot_ymin - 0.1f * fit_plot_yspan;
            file.point(p, cp::Y(count, m));
        }
        cp::nombre_de_points(m) = count;
        look(m, Green, 8, 2.5f, 0);
        cp::color_changed = cp::marker_changed = cp::style_changed = cp::pen_width_changed = true;
    }
    nb_selected = cp::NPAT;
}

float cw_peak(int k) {
    // Nine general parameters and nbac backgrounds come first, then four per peak: with nbac = 5,
    // peaks 1 and 2 are at 15 and 19.
    return cwpv::param(cwpv::nbac + 10 + 4 * (k - 1));
}
float tof_peak(int k) {
    // Six general parameters come first here, and each peak has six: with nbac_tof = 4, peaks 1
    // and 2 are at 11 and 17.
    return tofd::param(tofd::nbac_tof + 7 + 6 * (k - 1));
}

} // namespace

void cwl_fit_final_plot(std::span<const float> x, std::span<const float> yobs,
                        std::span<const float> ycalc, std::span<const float> sub, int n, int fail) {
    final_plot(x, yobs, ycalc, sub, n, fail, cwpv::ain, cwpv::afin, cw_peak);
}

void tof_fit_final_plot(std::span<const float> t, std::span<const float> yobs,
                        std::span<const float> ycalc, int n, int fail) {
    // The empty span passed below means no per-peak curves are drawn and earlier peak files stay
    // in place.
    tofd::first_peak_tof = tofd::nbac_tof + 7;
    final_plot(t, yobs, ycalc, {}, n, fail, tofd::tof_init, tofd::tof_fin, tof_peak);
}

} // namespace curvista_fit
