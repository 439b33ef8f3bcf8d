/*
 * Searches a pattern for background points and, in peak mode, for peaks, then writes the results
 * to files, adds them as a plotted pattern and prepares a profile fit. search_command sets one of
 * the two mode flags and starts automatic_search, which copies the points within the X limits,
 * resamples them on a half-step grid and passes the derivatives to the background and peak
 * routines. The stages exchange results through the position, intensity and background arrays of
 * curvista_params, so their order matters. The flags outlive a completed search, and the next
 * command uses them to take its result back.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/searches.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Procedure = "Curvista message: Automatic peaks search procedure:";
constexpr std::string_view Results = "Curvista message: Automatic peaks search results:";
constexpr int Aps_Unit = 31, Background_Unit = 32;
constexpr int Green = 32768;

// Turns an index counted from 1 into a vector offset. Passing n + 1 yields n, which is how the
// grids below are sized.
std::size_t at(int i) {
    return static_cast<std::size_t>(i - 1);
}

void stop_both() {
    peaks_search_mode = background_search_mode = false;
}

// background.xy, the heights put back in the plotted coordinates; false when it could not be
// written (the box shown, both modes cleared).
bool write_background_file(int curve, int nb, float lift) {
    const std::string file = "background.xy";
    if (rt::open_unit_replacing(Background_Unit, file) != 0) {
        seam::message_box(
            " Problem opening the 'background.xy' file: please check file properties.", Procedure);
        stop_both();
        return false;
    }
    int status = rt::write_record(
        Background_Unit, "! Data file: " + std::string(trim_right(cp::data_file(curve).full_name)));
    if (status == 0) {
        rt::write_unit(Background_Unit, "(A,I4)",
                       {"! Format:    ", cp::data_file(curve).format_number});
        rt::write_record(Background_Unit, "! position      background_value");
        for (int i = 1; i <= nb; ++i)
            rt::write_unit(Background_Unit, "(2F15.5)",
                           {cp::background_X(i), cp::background_Y(i) - lift});
        status = rt::close_unit(Background_Unit);
    } else {
        rt::close_unit(Background_Unit, false);
    }
    if (status != 0) {
        seam::message_box(
            " Problem writing in the 'background.xy' file: please check file properties !",
            Procedure);
        stop_both();
        return false;
    }
    return true;
}

// Subtracts the lift from both heights itself, so it has to run while the arrays are still lifted.
// Unlike the background writer, it leaves the mode flags to the caller.
bool write_peak_file(int curve, int n, float lift) {
    const std::string file = "peak.aps";
    if (rt::open_unit_replacing(Aps_Unit, file) != 0) {
        seam::message_box(" Problem opening the 'peak.aps' file: please check the file properties.",
                          Procedure);
        return false;
    }
    int status =
        rt::write_record(Aps_Unit, "! " + std::string(trim_right(cp::data_file(curve).name)));
    if (status == 0) {
        rt::write_record(Aps_Unit, "! peak_position   peak_intensity   background");
        for (int i = 1; i <= n; ++i)
            rt::write_unit(
                Aps_Unit, "(3F15.5)",
                {cp::position_pic(i), cp::intensite_pic(i) - lift, cp::background_pic(i) - lift});
        status = rt::close_unit(Aps_Unit);
    } else {
        rt::close_unit(Aps_Unit, false);
    }
    if (status != 0) {
        seam::message_box(" Problem writing in the 'peak.aps' file: please check file properties !",
                          Procedure);
        return false;
    }
    return true;
}

// The next slot, when the store has one.
int new_result_slot() {
    if (cp::NPAT + 1 > cp::nombre_de_points.size())
        return 0;
    // Raising NPAT makes the result an ordinary pattern, unlike an extra curve, which sits at NPAT
    // + 1. That extra slot is the one taken here, hence the count going back to 0.
    cp::nb_extra_patterns = 0;
    return ++cp::NPAT;
}

void show_slot(int k, int n, const std::string &full_name, const std::string &name,
               cp::pattern_features look) {
    cp::nombre_de_points(k) = n;
    cp::data_file(k).format_number = 1;
    cp::data_file(k).full_name = full_name.substr(0, 256);
    cp::data_file(k).name = name;
    cp::trace_pattern(k) = true;
    if (k <= cp::sigma.size())
        cp::sigma(k) = false;
    cp::set_pattern(k) = look;
    cp::pattern(k) = look;
}

void no_peak_ending() {
    seam::message_box(" ! No peak detected !", Results);
    cp::nb_extra_patterns = 0;
    // No slot was added, so the flag must not stay set: the next search_command would drop a
    // pattern.
    peaks_search_mode = false;
    if (seam::window_exists(peaks_window()))
        seam::destroy_window(peaks_window());
    cp::background_X.free();
    cp::background_Y.free();
    cp::selected_points_count = 0;
}

} // namespace

// Builds the parameter list of the fit: nine leading values, one height per background point kept,
// then four values per peak. codes runs parallel to values and holds 1 only for the peak
// intensities. With 13 background points and 3 peaks that is 9 + 2 + 12 = 23 entries. The heights
// in background_Y are still lifted, so lift comes off each.
void fill_search_fit_job(int n, int nb, float x_first, float x_last, float lift) {
    Search_Fit_Job job;
    job.ain = x_first;
    job.afin = x_last;
    std::vector<float> heights;
    if (nb > 10) {
        // Each run of five background points gives its lowest one, for at most 100 runs, and an
        // incomplete run is left out: with 13 points, 1 to 5 and 6 to 10 are used. Up to 10
        // points, just the first and last serve.
        for (int g = 0; g < 100 && 5 * g + 5 <= nb; ++g) {
            int low = 5 * g + 1;
            for (int i = low + 1; i <= 5 * g + 5; ++i)
                if (cp::background_Y(i) < cp::background_Y(low))
                    low = i;
            job.bac_pos.push_back(cp::background_X(low));
            heights.push_back(cp::background_Y(low) - lift);
        }
    } else {
        for (int i : {1, nb}) {
            job.bac_pos.push_back(cp::background_X(i));
            heights.push_back(cp::background_Y(i) - lift);
        }
    }
    job.nbac = static_cast<int>(job.bac_pos.size());
    job.values = {0.0f, 0.0f, 0.0f, 0.2f, -0.1f, 0.2f, 0.0f, 0.1f, 0.0f};
    job.codes.assign(9, 0);
    for (float h : heights) {
        job.values.push_back(h);
        job.codes.push_back(0);
    }
    for (int i = 1; i <= n; ++i) {
        // Peak and background heights carry the same offset, so it cancels in the difference.
        job.values.insert(
            job.values.end(),
            {cp::position_pic(i), cp::intensite_pic(i) - cp::background_pic(i), 0.0f, 0.0f});
        job.codes.insert(job.codes.end(), {0, 1, 0, 0});
    }
    job.npeak = n;
    const int kind = cp::searched_peak_kind;
    if (kind >= 2 && kind <= 5) {
        job.values[0] = 0.5f;
        job.jobt = 1;
        job.lambda1 = anode_wavelengths[2 * (kind - 2)];
        job.lambda2 = anode_wavelengths[2 * (kind - 2) + 1];
        job.ratio_lambda = job.lambda2 / job.lambda1;
    } else {
        job.jobt = 2;
        job.ratio_lambda = 1.0f;
    }
    cp::nb_peaks = n;
    search_fit_job = job;
    curvista_hooks::call("set_fit_job", search_link().set_fit_job, search_fit_job);
}

// Lays 2n - 1 evenly spaced points over the range by spline, at half the mean spacing: X 0, 1, 2
// gives h = 0.5 and the grid 0, 0.5, 1, 1.5, 2. For evenly spaced data, point j falls on grid
// point 2j - 1, the relation the background search uses. Needs at least two points, since n_dom -
// 1 divides.
void half_step_grid(std::span<const float> xdom, std::span<const float> ydom, int n_dom,
                    std::vector<float> &x_inter, std::vector<float> &y_inter) {
    std::vector<float> y2dom(at(n_dom + 1));
    math::derivee_seconde(xdom, ydom, n_dom, y2dom);
    const float h = (xdom[at(n_dom)] - xdom[0]) / static_cast<float>(n_dom - 1) / 2.0f;
    cp::x_step = h;
    const int n_inter = 2 * n_dom - 1;
    x_inter.assign(at(n_inter + 1), 0.0f);
    y_inter.assign(at(n_inter + 1), 0.0f);
    for (int k = 1; k <= n_inter - 1; ++k) {
        x_inter[at(k)] = xdom[0] + static_cast<float>(k - 1) * h;
        math::splint(xdom, ydom, n_dom, y2dom, x_inter[at(k)], y_inter[at(k)]);
    }
    // The last measured point is copied, so rounding in the multiples of h cannot carry the grid
    // past the end of the data.
    x_inter[at(n_inter)] = xdom[at(n_dom)];
    y_inter[at(n_inter)] = ydom[at(n_dom)];
}

void automatic_search() {
    for (auto *a : {&cp::position_pic, &cp::intensite_pic, &cp::background_pic, &cp::background_X,
                    &cp::background_Y})
        a->free();
    const bool refinement = cp::kestrand_prf_read;
    const int curve = refinement ? 3 : cp::selected_pattern;
    if (curve < 1 || curve > cp::NPAT + cp::nb_extra_patterns) {
        stop_both();
        return;
    }
    float x_min = cp::x_min_user, x_max = cp::x_max_user;
    // Without the hook, user limits in reverse order mean no limits at all.
    if (search_link().plot_x_limits)
        search_link().plot_x_limits(x_min, x_max);
    else if (x_min > x_max) {
        x_min = -1.0e30f;
        x_max = 1.0e30f;
    }
    std::vector<float> xdom, ydom;
    for (int i = 1; i <= cp::nombre_de_points(curve); ++i) {
        const float x = cp::X(i, curve);
        if (x >= x_min && x <= x_max) {
            xdom.push_back(x);
            ydom.push_back(cp::Y(i, curve));
        }
    }
    const int n_dom = static_cast<int>(xdom.size());
    float lift = 0.0f;
    if (refinement && cp::nombre_de_points(1) > 0) {
        const auto y1 = cp::Y.column(1).first(static_cast<std::size_t>(cp::nombre_de_points(1)));
        // The whole curve is raised by the lowest height of pattern 1 plus diff_offset for the
        // search, and the outputs take the same lift off again. Outside refinement it stays 0.
        lift = *std::min_element(y1.begin(), y1.end()) + cp::diff_offset;
        for (float &y : ydom)
            y += lift;
    }
    // Goes in as the number of segments and comes back as the number of points found: 1000 points
    // give 31 segments. A root below 2 means fewer than 4 points, so past the check below n_dom -
    // 1 is at least 3 and can divide.
    int nb = static_cast<int>(std::sqrt(static_cast<double>(n_dom)));
    cp::position_pic.allocate(n_dom, 0.0f);
    cp::intensite_pic.allocate(n_dom, 0.0f);
    cp::background_X.allocate(nb, 0.0f);
    cp::background_Y.allocate(nb, 0.0f);
    if (nb < 2) {
        // No grid: the background search alone says why.
        std::vector<float> none;
        int found = 0;
        recherche_du_bruit_de_fond(xdom, ydom, n_dom, none, 0, found);
        stop_both();
        return;
    }
    // Points stored downwards are searched upwards: d of constant-wavelength data, and Q,
    // sin(theta)/lambda or 1/d of time-of-flight data.
    if (n_dom > 1 && xdom[0] > xdom[static_cast<std::size_t>(n_dom - 1)])
        math::classement_par_ordre_croissant(std::span<float>(xdom), std::span<float>(ydom), n_dom);

    // m equals 2 * n_dom - 2, the highest derivative index the background search reads.
    const int n_inter = 2 * n_dom - 1, m = n_inter - 1;
    std::vector<float> x_inter, y_inter;
    half_step_grid(xdom, ydom, n_dom, x_inter, y_inter);
    std::vector<float> y2(at(n_inter + 1)), y1(at(n_inter + 1));
    math::derivee_seconde(x_inter, y_inter, n_inter, y2);
    math::derivee_premiere(x_inter, y_inter, m, y1, y2);
    math::smoothing_proc(y1, m, cp::smoothing_iterations);

    recherche_du_bruit_de_fond(xdom, ydom, n_dom, y1, m, nb);
    if (nb < 2) {
        stop_both();
        return;
    }
    if (!write_background_file(curve, nb, lift))
        return;
    curvista_hooks::call("write_background_window", search_link().write_background_window, nb);

    if (!peaks_search_mode) {
        const int k = new_result_slot();
        if (k == 0)
            return;
        for (int i = 1; i <= nb; ++i) {
            cp::X(i, k) = cp::background_X(i);
            cp::Y(i, k) = cp::background_Y(i) - lift;
        }
        show_slot(k, nb, "background", "background", {Green, 5, 3.0f, 1, 1});
        return;
    }

    // Smoothed only now, because derivee_premiere above works from the unsmoothed second
    // derivative.
    math::smoothing_proc(y2, m, cp::smoothing_iterations);
    int n = 0;
    new_recherche_de_pics(x_inter, y_inter, y1, y2, m, n, nb);
    if (n > 0) {
        cp::background_pic.allocate(n, 0.0f);
        bruit_de_fond_pic(n, nb);
        if (refinement)
            verif_intensite(xdom, ydom, n_dom, n);
        else
            verif_intensite(x_inter, y_inter, m, n);
        if (n > 0 && cp::searched_peak_kind != 1)
            search_doublets(n);
    }
    if (n == 0) {
        no_peak_ending();
        return;
    }
    if (!write_peak_file(curve, n, lift)) {
        stop_both();
        cp::background_X.free();
        cp::background_Y.free();
        return;
    }
    // Done after peak.aps is written, as the writer subtracts the lift as well; the other order
    // would take it off twice. The plotted slot and the fit job read these lowered values.
    if (refinement)
        for (int i = 1; i <= n; ++i) {
            cp::intensite_pic(i) -= lift;
            cp::background_pic(i) -= lift;
        }
    // A full store only costs the plotted peaks; the window, the message and the fit job still
    // follow.
    const int k = new_result_slot();
    if (k != 0) {
        for (int i = 1; i <= n; ++i) {
            cp::X(i, k) = cp::position_pic(i);
            cp::Y(i, k) = cp::intensite_pic(i);
        }
        show_slot(k, n, std::string(trim_right(cp::working_directory)) + "peak.aps", "peaks.aps",
                  {Green, 1, 0.0f, 4, 1});
    }
    curvista_hooks::call("write_peaks_window", search_link().write_peaks_window, n);
    seam::message_box(rt::write_fmt("(I3)", {n}) + " peaks have been found", Results);
    if (n > 100) {
        seam::message_box(
            "! Number of peaks is greater than 100: automatic fit will not be allowed !",
            "Curvista Warning !");
        curvista_hooks::call("disable_profile_fitting", search_link().disable_profile_fitting);
        return;
    }
    fill_search_fit_job(n, nb, xdom[0], xdom[at(n_dom)], lift);
    cp::background_X.free();
    cp::background_Y.free();
    cp::selected_points_count = n;
}

void search_command(bool peak_mode) {
    // A completed search leaves its flag set and its result in the last slot, so that slot is
    // dropped and repeated searches do not pile up. Endings that call stop_both added no slot, and
    // with both flags clear nothing is dropped.
    if ((peaks_search_mode || background_search_mode) && cp::NPAT >= 1) {
        --cp::NPAT;
        cp::nb_extra_patterns = 0;
    }
    peaks_search_mode = peak_mode;
    background_search_mode = !peak_mode;
    cp::dialog_ok = true;
    if (search_link().threshold_dialog)
        cp::dialog_ok = search_link().threshold_dialog(peak_mode);
    if (!cp::dialog_ok) {
        stop_both();
        return;
    }
    automatic_search();
}

} // namespace curvista_operations
