/*
 * Carries out one time-of-flight fit on the job held in the shared tof_diffraction state, which a
 * job file or the dialog must have filled beforehand. The run names and opens the outputs, lists
 * the starting values, copies the points inside the range into plain vectors and repeats the
 * least-squares fit until it converges or continue_fit declines. The curves then go to the profile
 * file, the results window and, in an interactive fit, the final plot. fail is set to 1 when there
 * are no points or no usable chi2.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/optimization/optimization_lsq.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace tofd = tof_diffraction;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
namespace lsq = lkrn_optimization_lsq;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(text);
}

const std::string Dash_Line = std::string(12, ' ') + std::string(36, '-') + " ";

// A job file brings its own title; otherwise the name of the selected pattern serves, or nothing
// when the index lies outside the table.
std::string title_text() {
    if (fit_from_pik_file)
        return std::string(lkrn_text::trim_right(tofd::tof_title));
    const int k = cp::selected_pattern;
    if (k >= 1 && k <= cp::data_file.size())
        return std::string(lkrn_text::trim_right(cp::data_file(k).name));
    return "";
}

// The listing (with its empty records) or its log copy (without, its labels apart).
struct Sink {
    bool listing;
    // The log branch does not look at cp::write_log, so callers test it before they use a Sink
    // with listing false.
    void put(std::string_view s) const {
        if (listing)
            rt::write_record(Unit_Out, s);
        else
            curvista_log::write_log_file(s);
    }
};

void write_head(const Sink &s) {
    s.put(" ");
    s.put(" ");
    s.put(Dash_Line);
    s.put(s.listing ? "                  --- PROGRAM: Fliqtor ---"
                    : "                   --- PROGRAM: Fliqtor ---");
    s.put("        Time-of-flight single-peak fitting of Curvista");
    s.put(s.listing ? "                (version 0.1 January 2003) "
                    : "                 (version 0.1 January 2003) ");
    s.put(Dash_Line);
    if (s.listing)
        s.put("");
    s.put(" => TITLE: " + title_text());
    if (s.listing)
        s.put("");
    s.put(" => TOF range, peaks and cycles read ");
    // These are the limits as asked for; the run narrows them to the first and last measured
    // points after this is printed.
    s.put(rt::write_fmt("(A,F14.3)", {" => TOF(init)       : ", tofd::tof_init}));
    s.put(rt::write_fmt("(A,F14.3)", {" => TOF(fin )       : ", tofd::tof_fin}));
    s.put(rt::write_fmt("(A,I5)", {" => Number of peaks : ", cp::nb_peaks}));
    s.put(rt::write_fmt("(A,I5)", {" => Number of background points : ", tofd::nbac_tof}));
    s.put(rt::write_fmt("(A,I5)", {" => Number of cycles: ", tofd::tof_fit_conditions.max_cycles}));
}

void write_parameters(const Sink &s) {
    static const char *const labels[6] = {" => Global-Alpha", " => Global-Beta ",
                                          " => Sig-2       ", " => Sig-1       ",
                                          " => Sig-0       ", " => Global-Eta  "};
    if (s.listing)
        s.put("");
    s.put(s.listing ? " => Global parameters          Flag" : " => Global parameters        Flag");
    for (int i = 1; i <= 6; ++i)
        s.put(rt::write_fmt(s.listing ? "(A,F14.6,I3)" : "(A,F12.4,I3)",
                            {labels[i - 1], tofd::param(i), int(tofd::code(i))}));
    if (s.listing)
        s.put("");
    s.put(" => Background parameters");
    s.put("      Scatt. Variable     Background  Flag");
    for (int j = 1; j <= tofd::nbac_tof; ++j)
        s.put(rt::write_fmt("(2F18.4,I4)", {tofd::bac_pos_tof[std::size_t(j - 1)],
                                            tofd::param(6 + j), int(tofd::code(6 + j))}));
    if (s.listing)
        s.put("");
    s.put("    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta    "
          "   Flags");
    if (s.listing)
        s.put("");
    const char *fmt = s.listing ? "(F14.6,F14.2,4F14.6,5X,6I2)" : "(F14.4,F14.2,4F14.5,5X,6I2)";
    for (int j = 1; j <= cp::nb_peaks; ++j) {
        const int k = tofd::nbac_tof + 7 + 6 * (j - 1);
        s.put(rt::write_fmt(fmt, {tofd::param(k), tofd::param(k + 1), tofd::param(k + 2),
                                  tofd::param(k + 3), tofd::param(k + 4), tofd::param(k + 5),
                                  int(tofd::code(k)), int(tofd::code(k + 1)),
                                  int(tofd::code(k + 2)), int(tofd::code(k + 3)),
                                  int(tofd::code(k + 4)), int(tofd::code(k + 5))}));
    }
}

void write_total(const Sink &s) {
    if (s.listing)
        s.put("");
    s.put(rt::write_fmt(
        "(A,I4)", {" => Total number of refined parameters: ", tofd::tof_fit_conditions.n_free}));
    if (s.listing)
        s.put("");
}

// Cuts at the last dot, so run.01.dat gives run.01; a name without a dot gives an empty base.
// tof_zolta_procedure finds the profile file by the same rule, so the two must change together.
std::string base_of(const std::string &name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

// The data file of the fit: the one of the result file on screen, else that of the pattern
// in use. Chosen before the outputs are named, so that they carry this fit's name.
void choose_data_file() {
    choose_fit_data_file(base_of(fit_data_file_name));
}

int open_append(int unit, const std::string &file) {
    rt::Open_Options o;
    o.action = rt::Action::Write;
    o.position = rt::Position::Append;
    return rt::open_unit(unit, file, o);
}

// Each unit is tested first, so this serves the early exits as well as the normal end, where
// tof_output_files has already closed Unit_New.
void close_run_units() {
    for (int u : {Unit_Out, Unit_New, Unit_Ref})
        if (rt::unit_opened(u))
            rt::close_unit(u);
}

// The standard deviation of point i of pattern k: the file's when it gave them, else sqrt(Y)
// (1 below 1e-5).
float sigma_of(int i, int k) {
    // The allocation and size tests come first so that raw_sigma is not indexed outside its
    // bounds. A given deviation of zero or less counts as none.
    const bool given = cp::raw_sigma.allocated() && k <= cp::raw_sigma.size() && cp::raw_sigma(k) &&
                       cp::sigY.extent2() >= k;
    if (given && cp::sigY(i, k) > 0.0f)
        return cp::sigY(i, k);
    // Y = 400 gives 20, hence a weight of 0.0025; a zero or negative count gives 1, which keeps 1
    // / (s * s) finite.
    const float s = std::sqrt(std::max(cp::Y(i, k), 0.0f));
    return s <= 1e-5f ? 1.0f : s;
}

} // namespace

// This body sets fail to 1 but does not clear it, so the caller starts it at 0.
void tof_profile_fitting(int &fail) {
    auto &c = tofd::tof_fit_conditions;
    auto &v = tofd::tof_param_vector;
    // The conditions outlive a fit, so the flag of an earlier one is cleared.
    c.converged = false;
    choose_data_file();
    tofd::tof_base_name = base_of(fit_data_file_name);
    const std::string &b = tofd::tof_base_name;

    // The REF file is opened for appending and gathers successive fits, while the listing starts
    // afresh each time.
    open_append(Unit_Ref, b + "_PF.REF");
    rt::open_unit_replacing(Unit_Out, b + "_PF.OUT");
    // The refined job file, left empty when the fit gives no result.
    rt::open_unit_replacing(Unit_New, b + "_PF.new");
    write_head({true});
    // The dialog and the clicks change only cp::nb_peaks, whereas the profile writer reads
    // npeak_tof.
    tofd::npeak_tof = cp::nb_peaks;
    if (cp::write_log) {
        log("");
        log("");
        write_head({false});
    }
    if (!seam::window_exists(lsq_window))
        lsq_window =
            seam::create_text_window("L.S. refinement of T.O.F. data:", 0.5f, 0.45f, 0.45f, 0.35f);
    seam::text_window_line(lsq_window, " TITLE: " + title_text());

    // With 2 background points and 3 peaks this is 6 + 2 + 18 = 26. Codes past n_par may remain
    // from a larger job and are not counted.
    v.n_par = 6 + tofd::nbac_tof + 6 * cp::nb_peaks;
    c.n_free = int(std::count_if(v.code.begin(), v.code.begin() + v.n_par,
                                 [](std::int16_t k) { return k != 0; }));
    write_parameters({true});
    tofd::set_nampar(tofd::nbac_tof, cp::nb_peaks);
    write_total({true});
    if (cp::write_log) {
        write_parameters({false});
        write_total({false});
    }

    std::string name, dir;
    macros::get_name_directory(fit_data_file_name, name, dir);
    if (!fit_from_pik_file)
        short_file_name = name;
    // With nothing in memory the data file is read here; if NPAT is still 0 afterwards, the run
    // ends in the exit for an empty range below.
    if (cp::NPAT == 0) {
        cp::data_file_name = fit_data_file_name;
        cp::current_format = fit_data_file_format;
        curvista_data_files::lecture_fichier();
    }
    // The pattern the outputs are named after, also when several are held: the one selected.
    const int k = cp::NPAT >= 1 ? std::clamp(cp::selected_pattern, 1, cp::NPAT) : 0;
    // Points are counted first so that the vectors get their exact size; the copy loop below must
    // use the same inclusive test.
    int n = 0;
    if (k >= 1)
        for (int i = 1; i <= cp::nombre_de_points(k); ++i)
            n += tofd::tof_init <= cp::X(i, k) && cp::X(i, k) <= tofd::tof_fin;
    if (n == 0) {
        seam::message_box(" => No data point in the fitted range", "Curvista message: ");
        log(" => No data point in the fitted range !");
        log("");
        close_run_units();
        // No result: the caller must not show the result file an earlier fit left.
        fail = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    std::vector<float> t(un), yobs(un), w(un), ycalc(un, 0.0f);
    std::vector<float> sub;
    // The separate peak curves, n values for each peak, are computed only below 16 peaks; the call
    // in the fit loop repeats this test, as sub stays empty otherwise.
    if (cp::nb_peaks < 16)
        sub.assign(un * std::size_t(std::max(cp::nb_peaks, 0)), 0.0f);
    for (int i = 1, m = 0; i <= cp::nombre_de_points(k) && m < n; ++i) {
        const float x = cp::X(i, k);
        if (!(tofd::tof_init <= x && x <= tofd::tof_fin))
            continue;
        const float s = sigma_of(i, k);
        t[std::size_t(m)] = x;
        yobs[std::size_t(m)] = cp::Y(i, k);
        w[std::size_t(m)] = 1.0f / (s * s);
        ++m;
    }
    // The range shrinks to the points really used, for example from 5000 to 9000 down to 5003 to
    // 8998. Data stored with falling X yield reversed ends, which the swap puts in order.
    tofd::tof_init = t.front();
    tofd::tof_fin = t.back();
    if (tofd::tof_init > tofd::tof_fin)
        std::swap(tofd::tof_init, tofd::tof_fin);
    // The outer background points move onto the new ends and keep their values, so the background
    // still spans the whole range.
    tofd::bac_pos_tof[0] = tofd::tof_init;
    tofd::bac_pos_tof[std::size_t(tofd::nbac_tof - 1)] = tofd::tof_fin;

    std::vector<std::string> lines(std::size_t(std::max(c.max_cycles, 0) + 2));
    float chi2 = 0.0f, previous = std::numeric_limits<float>::max();
    const lsq::Marquardt_Model_V1 model = tofd::sum_jorgensen_vondreele_peaks;
    for (;;) {
        // Cleared for every pass, since the first blank line ends the display and text of a longer
        // earlier pass would otherwise show again.
        std::fill(lines.begin(), lines.end(), std::string());
        lsq::marquardt_fit_v1(model, t, yobs, w, ycalc, n, c, v, Unit_Out, chi2, &lines);
        for (const auto &l : lines) {
            if (lkrn_text::trim_right(l).empty())
                break;
            seam::text_window_line(lsq_window, lkrn_text::trim_right(l));
        }
        if (cp::nb_peaks < 16)
            tofd::tof_sub_profile_jorgensen_vondreele(n, t, cp::nb_peaks, sub);
        if (c.converged) {
            if (!cp::command_line_mode)
                seam::message_box(" Convergence Reached!", "Curvista message: Profile fitting");
            log(" => Profile fitting:  Convergence Reached !");
            log("");
            // A first converged fit adds its range to the excluded regions while the table has
            // room; with fit_done set, a refit does not add it again.
            if (!fit_done && nb_data_excluded_regions < cp::ALOW.size()) {
                ++nb_data_excluded_regions;
                cp::ALOW(nb_data_excluded_regions) = tofd::tof_init;
                cp::AHIGH(nb_data_excluded_regions) = tofd::tof_fin;
                excluded_regions_on = true;
            }
            break;
        }
        if (!continue_fit(chi2, previous))
            break;
    }
    // A chi2 this small is treated as no result: the profile file is not written and the new job
    // file stays empty as opened.
    if (chi2 < 1e-5f) {
        close_run_units();
        fail = 1;
        return;
    }
    tof_output_files(n, t, yobs, ycalc);
    tof_zlt_output_window(chi2, n, yobs, ycalc, w);
    close_run_units();
    // In job file and peak search runs the caller loads the profile file itself, so no plot is
    // made here.
    if (tofd::cont_tof != 1 && !fit_from_pik_file && !peaks_search_mode && !cp::command_line_mode)
        tof_fit_final_plot(t, yobs, ycalc, n, fail);
}

} // namespace curvista_fit
