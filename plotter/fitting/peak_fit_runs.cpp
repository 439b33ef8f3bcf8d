/*
 * Runs a least-squares fit of the included peaks and the background over a range of one profile,
 * for constant-wavelength and for time-of-flight data. Both runs expect Fit_Vector to be packed
 * beforehand: global parameters first, then background values, then a block of parameters for each
 * included peak; the helpers find a value by its place in that order. A run opens the listing,
 * prints the starting values, collects the observations and calls lm_der through run_lm. Only a
 * usable result goes on to the profile, the plot, Fit_Model and the .pik file. The data pass
 * through shared global state, so two runs must not overlap.
 */
#include "plotter/fitting/peak_fit_runs.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/operations/fit_models.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;
namespace fcj = lkrn_powderprofiles_finger;
namespace msg = lkrn_gui_messages;
namespace lsq = lkrn_optimization_lsq;
using lkrn_text::trim;

namespace {

// Open from start_fit_run until refused_tail or listing_tail closes it; put writes to it in
// between, so each way out of a run after the opening has to pass through one of those two.
constexpr int Listing_Unit = 7;
constexpr int Stdout_Unit = 6;
// With more fitted peaks than this the plot shows profile 1 alone and no curve file is written.
constexpr int Max_Peak_Curves = 15;

#ifdef _WIN32
constexpr const char *Line_Break = "\r\n";
#else
constexpr const char *Line_Break = "\n";
#endif

// Parameter numbers count from 1 here and in sigma and code, while the arrays count from 0:
// value(3) is Fit_Vector.value[2]. Number 0 would wrap to a huge index.
float value(int i) {
    return Fit_Vector.value[static_cast<std::size_t>(i - 1)];
}
float sigma(int i) {
    return Fit_Vector.sigma[static_cast<std::size_t>(i - 1)];
}
int code(int i) {
    return Fit_Vector.code[static_cast<std::size_t>(i - 1)];
}

// This overload edits items through a Fortran-style format; the one below writes its text as it
// stands, so a "(" in a plain heading is not taken for a format.
void put(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(Listing_Unit, fmt, items);
}
void put(std::string_view text) {
    rt::write_record(Listing_Unit, text);
}

std::string with_sigma(int i) {
    std::string s;
    lkrn_string_utilities::setnum_std(value(i), sigma(i), s);
    return std::string(trim(s));
}

// The whole text of an existing file, one line a record.
std::string file_text(const std::string &name) {
    rt::Open_Options read_only;
    read_only.status = rt::Status::Old;
    read_only.action = rt::Action::Read;
    // Stays empty when no unit is free or the file does not open, so the caller cannot tell that
    // from an empty file.
    std::string text, record;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, name, read_only) != 0)
        return text;
    // Each record gets its own line end, the last one too, so rows appended to the text start on a
    // new line.
    while (rt::read_record(unit, record) == 0)
        text += record + '\n';
    rt::close_unit(unit);
    return text;
}

// The count has to follow the same in_fit test as included_entries, because the peak blocks in
// Fit_Vector are numbered by included peaks and not by table rows.
int included_peaks() {
    const auto &f = Fit_Model;
    int npk = 0;
    for (int k = 0; k < f.n_peaks; ++k)
        if (f.peaks[static_cast<std::size_t>(k)].in_fit > 0)
            ++npk;
    return npk;
}

// Table index (0-based) of the k-th included peak.
std::vector<std::size_t> included_entries() {
    std::vector<std::size_t> e;
    for (int k = 0; k < Fit_Model.n_peaks; ++k)
        if (Fit_Model.peaks[static_cast<std::size_t>(k)].in_fit > 0)
            e.push_back(static_cast<std::size_t>(k));
    return e;
}

void head_lines(int blank_lines, const std::string &program, const std::string &version,
                const Diffraction_Pattern &profile, const std::string &range) {
    for (int i = 0; i < blank_lines; ++i)
        put(" ");
    put("            ------------------------------------ ");
    put(program);
    put("                      (the Latkern suite)");
    put(version);
    put("            ------------------------------------ ");
    put("");
    put(" => TITLE: " + std::string(trim(profile.title)));
    put("");
    put(range);
}

// The argument first is the number of the last global parameter, 9 for constant wavelength and 6
// for time of flight, so background point j is parameter first + j.
void background_lines(int first) {
    put("");
    put(" => Background parameters");
    put("      Scatt. Variable     Background  Flag");
    for (int j = 1; j <= Fit_Model.n_bac; ++j)
        put("(2f18.4,i4)", {Fit_Model.bg_points[static_cast<std::size_t>(j - 1)].x,
                            value(first + j), code(first + j)});
}

// Observations strictly inside the range; a variance that is not positive counts as 1.
bool collect_observations(const Diffraction_Pattern &profile, std::vector<float> &w) {
    const auto &f = Fit_Model;
    auto &obs = Fit_Observations;
    int n = 0;
    // This pass only counts, so that the arrays can be sized once. Its test must stay the same as
    // the one in the filling loop, or k would run past the end or leave zeros behind. Points
    // exactly on a limit are left out: x of 10, 11, 12, 13 with the range 10 to 13 gives two
    // observations.
    for (int i = 0; i < profile.npts; ++i)
        if (profile.x[i] > f.x_ini && profile.x[i] < f.x_fin)
            ++n;
    const auto count = static_cast<std::size_t>(n);
    obs.x.assign(count, 0);
    obs.y.assign(count, 0);
    obs.sw.assign(count, 0);
    obs.yc.assign(count, 0);
    bg_at_points.assign(count, 0);
    w.assign(count, 0);
    std::size_t k = 0;
    // A sigma array shorter than the profile is ignored as a whole, and each point then gets
    // variance 1.
    const bool has_sigma = profile.sigma.size() >= static_cast<std::size_t>(profile.npts);
    for (int i = 0; i < profile.npts; ++i) {
        if (!(profile.x[i] > f.x_ini && profile.x[i] < f.x_fin))
            continue;
        float var = has_sigma ? profile.sigma[i] : 1.0f;
        // Standard deviations are squared to variances first: a sigma of 3 gives var 9, weight 1/9
        // and sw 3.
        if (has_sigma && !profile.sigma_is_variance)
            var *= var;
        // Written as a negated test so that a NaN variance is caught as well as zero and negative
        // ones; otherwise the division below would give a weight that is infinite, negative or
        // NaN.
        if (!(var > 0))
            var = 1.0f;
        obs.x[k] = profile.x[i];
        obs.y[k] = profile.y[i];
        obs.sw[k] = std::sqrt(var);
        w[k] = 1.0f / var;
        ++k;
    }
    obs.n_obs = n;
    return true;
}

// A fit that lm_der refused (too few points for its free parameters, none at all) or that
// ended on a non-finite chi-square has no result: its parameters are the starting values or
// meaningless.
bool fit_ran(float chi2, const std::string &info) {
    // Only a message that begins with this text counts as a refusal; find gives another position,
    // or npos, for the rest.
    return std::isfinite(chi2) && trim(info).find("Improper input") != 0;
}

// Runs lm_der, then again while the user asks for more and the fit has not converged; false
// when there is no result to show.
bool run_lm(const lsq::Lm_Der_Model &model, float &chi2, std::string &info) {
    Fit_Progress_Line = [](std::string_view line) { msg::Write_Info_Window(line); };
    auto &c = Fit_Conditions;
    lsq::lm_der(model, Fit_Observations.n_obs, c, Fit_Vector, chi2, true, info);
    if (!fit_ran(chi2, info))
        return false;
    if (c.converged)
        return true;
    // The huge starting value lets the first pass through the loop, so the user is asked at least
    // once after an unconverged run. Later passes go on only while the last run changed chi-square
    // by more than the tolerance: from 4.2 to 4.2 again, the loop ends without another question.
    float previous = 1.0e8f;
    while (std::fabs(previous - chi2) > c.tolerance) {
        previous = chi2;
        msg::Question_Message("Convergence not reached!. Do you want continue?");
        // An answer other than 1 ends the loop but still counts as a result: the values reached so
        // far are shown and stored.
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            break;
        // Passes the same Fit_Vector again, so the run goes on from the values in it rather than
        // from those first printed in the listing.
        lsq::lm_der(model, Fit_Observations.n_obs, c, Fit_Vector, chi2, true, info);
        if (!fit_ran(chi2, info))
            return false;
        if (c.converged)
            break;
    }
    return true;
}

void report_chi2(float chi2, const std::string &info) {
    const std::string final_line = rt::write_fmt("(a,f15.5)", {" => Final   Chi2:", chi2});
    msg::Info_Message(std::string(trim(info)) + Line_Break + final_line);
    // substr throws when its start lies past the end of the string, so a short message has to be
    // lengthened before the cut at 30.
    const std::string padded = lkrn_text::fit(info, 256);
    rt::write_record(Stdout_Unit, " => " + padded.substr(0, 26));
    rt::write_record(Stdout_Unit, " => " + std::string(trim(padded.substr(30))));
}

// The listing of a fit without result ends on the reason, and neither the profile, the
// model nor the .pik file takes the starting values as fitted.
void refused_tail(const std::string &info) {
    put(" => " + std::string(trim(info)));
    rt::close_unit(Listing_Unit);
}

// The listing's tail: the final chi-square and the least-squares listing; then closed.
void listing_tail(float chi2, const std::vector<float> &w) {
    const std::string final_line = rt::write_fmt("(a,f15.5)", {" => Final   Chi2:", chi2});
    rt::write_record(Stdout_Unit, final_line);
    put(final_line);
    const auto &o = Fit_Observations;
    // Writes to the listing unit itself, so the unit may be closed only after this call. The
    // weights must be those collect_observations made for these same observations, point for
    // point.
    lsq::info_lsq_output(chi2, 0.0f, o.n_obs, o.x, o.y, o.yc, w, Listing_Unit, Fit_Conditions,
                         Fit_Vector);
    rt::close_unit(Listing_Unit);
}

// Calculated values into the profile: the fit inside the range, the observations outside.
void store_calculated(Diffraction_Pattern &profile) {
    const auto &f = Fit_Model;
    const auto n = static_cast<std::size_t>(profile.npts);
    // An array that is already long enough is kept, since the loop below overwrites its first n
    // values anyway.
    if (profile.calculated.size() < n)
        profile.calculated.assign(n, 0.0f);
    profile.calculated_allocated = true;
    profile.calculated_in_use = true;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Has to be the same strict test as in collect_observations: k steps through yc once for
        // each inside point, and a different test would shift the calculated curve against its x
        // values.
        const bool inside = profile.x[i] > f.x_ini && profile.x[i] < f.x_fin;
        profile.calculated[i] =
            inside && k < Fit_Observations.yc.size() ? Fit_Observations.yc[k++] : profile.y[i];
    }
}

// The plot of profile 1 as a refinement profile with one tick per fitted peak.
void prepare_plot(const std::vector<float> &positions, bool background_off, float &ylow,
                  float &yhigh) {
    const auto &o = Fit_Observations;
    float ymax = 0, ymin = 0;
    // Without observations max_element would return the end iterator, which must not be
    // dereferenced; the limits then stay 0.
    if (o.n_obs > 0) {
        ymax = std::max(*std::max_element(o.y.begin(), o.y.end()),
                        *std::max_element(o.yc.begin(), o.yc.end()));
        ymin = std::min(*std::min_element(o.y.begin(), o.y.end()),
                        *std::min_element(o.yc.begin(), o.yc.end()));
    }
    const float r = ymax - ymin;
    auto &l = Profile_List;
    auto &s = Plot_State;
    l.PrfLoaded = true;
    l.ProfilePRFactive = 1;
    // Leaves room below the data for the difference curve and the ticks. With ymin 100 and ymax
    // 1100, r is 1000, the plot runs from -200 to 1150, d is 140 and DiffBase is -40.
    ylow = ymin - 0.3f * r;
    yhigh = ymax + 0.05f * r;
    const float d = 0.14f * r;
    s.DiffBase = ymin - d;
    s.DiffSpan = d;
    s.PhaseCount = 1;
    Set_Tick_Rows(d, 1);
    s.ShowYcalc = s.ShowDifference = s.ShowReflections = true;
    // Switches the background off but never on: a false argument leaves the present setting as it
    // is.
    if (background_off)
        s.ShowBackground = false;
    auto &info = l.ProfileInfos[0];
    const auto npk = positions.size();
    info.nphases = 1;
    info.nref = static_cast<int>(npk);
    info.phase.assign(npk, 1);
    info.position = positions;
    // The arrays of a reflection list run in parallel, so each gets one entry per peak even where
    // it holds only zeros.
    info.hkl_code.assign(npk, 0);
    info.kvec_index.assign(npk, 0);
    info.label.resize(npk);
    for (std::size_t k = 0; k < npk; ++k)
        info.label[k] = rt::write_fmt("(a,i4)", {"Peak #", static_cast<int>(k + 1)});
}

// One curve per fitted peak after profile 1, and the curve file beside them.
void single_peak_curves(int npk) {
    auto &l = Profile_List;
    const auto &f = Fit_Model;
    const auto &o = Fit_Observations;
    l.nperfiles = npk + 1;
    std::vector<float> shape(o.x.size());
    for (int k = 1; k <= npk; ++k) {
        auto &pr = l.Profiles[static_cast<std::size_t>(k)];
        Copy_Profile(l.Profiles[0], pr);
        Copy_Profile_Info(l.ProfileInfos[0], l.ProfileInfos[static_cast<std::size_t>(k)]);
        l.ProfileInfos[static_cast<std::size_t>(k)].file_name =
            rt::write_fmt("(a,i2)", {"Peak_number: ", k});
        Cwl_Peak_Line ka1, ka2;
        Cwl_Peak_Lines(k, ka1, ka2);
        std::vector<float> y(o.x.size(), 0.0f);
        fcj::calc_pseudo_voigt(o.x, shape, ka1.pos, ka1.eta, ka1.fwhm, value(2), value(3));
        // bg_at_points must hold the background at the observations by now; collect_observations
        // only sizes and zeroes it. Each curve therefore stands on the background instead of
        // starting from zero.
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = ka1.intensity * shape[i] + bg_at_points[i];
        // The second line reuses the shape buffer, so the first line must already have been added
        // into y. A zero intensity means there is no second line to add.
        if (ka2.intensity != 0) {
            fcj::calc_pseudo_voigt(o.x, shape, ka2.pos, ka2.eta, ka2.fwhm, value(2), value(3));
            for (std::size_t i = 0; i < y.size(); ++i)
                y[i] += ka2.intensity * shape[i];
        }
        // Here j moves on only at points inside the range; outside it the copy keeps the observed
        // counts of profile 1.
        for (int i = 0, j = 0; i < pr.npts; ++i)
            if (pr.x[i] > f.x_ini && pr.x[i] < f.x_fin && static_cast<std::size_t>(j) < y.size())
                pr.y[i] = y[static_cast<std::size_t>(j++)];
    }
    std::string text;
    const auto &p1 = l.Profiles[0];
    // The curves' counts keep six figures of the largest of them: two decimals, and one more
    // for each power of ten it lies below 1000 (counts normalised to a monitor); each value
    // after a blank however large.
    const auto curve = [&](int k, int i) {
        return k == 0 ? p1.y[i] : k == 1 ? p1.calculated[i] : l.Profiles[k - 1].y[i];
    };
    float largest = 0.0f;
    for (int i = 0; i < p1.npts; ++i)
        for (int k = 0; k <= npk + 1; ++k)
            largest = std::max(largest, std::fabs(curve(k, i)));
    const int decimals = 2 + rt::count_decimals(largest, 1000.0f);
    for (int i = 0; i < p1.npts; ++i) {
        text += rt::write_fmt("(f12.4)", {p1.x[i]});
        for (int k = 0; k <= npk + 1; ++k)
            text += rt::spaced_f(12, decimals, curve(k, i));
        text += '\n';
    }
    const std::string &folder = l.ProfileInfos[0].file_folder;
    const std::string name = std::string(trim(folder)).empty()
                                 ? std::string("zolta_obscalc.xyy")
                                 : std::string(trim(folder)) + "/zolta_obscalc.xyy";
    // A failed write is only reported; the curves are already in the profile list and are still
    // plotted.
    if (rt::replace_file_text(name, text) != 0)
        msg::Error_Message("Unable to write the file zolta_obscalc.xyy");
}

// 1, or 10000 / the largest intensity when that exceeds 10000 (then shown); intensity k at
// parameter first + stride (k - 1).
float intensity_scale(int first, int stride, int npk) {
    float largest = 0;
    for (int k = 1; k <= npk; ++k)
        largest = std::max(largest, value(first + stride * (k - 1)));
    if (largest <= 10000)
        return 1;
    const float scale = 10000 / largest;
    msg::Write_Info_Window(" ");
    msg::Write_Info_Window(rt::write_fmt(
        "(a,f12.7)", {"  Scale factor applied to all integrated intensities:", scale}));
    msg::Write_Info_Window(" ");
    return scale;
}

void final_list_head() {
    for (const char *l :
         {"  ----------------------------------------",
          "  Final parameters and Standard Deviations",
          "  ----------------------------------------", "  ", "  Global Profile Parameters:  "})
        msg::Write_Info_Window(l);
}

void final_background(int first, const char *heading) {
    const auto &f = Fit_Model;
    msg::Write_Info_Window(" ");
    msg::Write_Info_Window("  Background Parameters:");
    msg::Write_Info_Window(heading);
    for (int j = 1; j <= f.n_bac; ++j)
        msg::Write_Info_Window(
            rt::write_fmt("(f14.4,a18)",
                          {f.bg_points[static_cast<std::size_t>(j - 1)].x, with_sigma(first + j)}));
}

} // namespace

// Reads just Fit_Model and Fit_Vector, so it shows whatever fit they hold at the time of the call.
void Show_Cwl_Final_Parameters() {
    const auto &f = Fit_Model;
    const auto info = [](const std::string &s) { msg::Write_Info_Window(s); };
    final_list_head();
    static constexpr std::array<const char *, 9> labels{
        "Kalph2/Kalph1 ratio: ", "Asymmetry-1(S_L)   : ", "Asymmetry-2(D_L)   : ",
        "  U-Caglioti       : ", "  V-Caglioti       : ", "  W-Caglioti       : ",
        "  Z-(Z/cosTheta)   : ", "  Eta0(PV-function): ", "X(Eta=Eta0+X 2Theta: "};
    for (int i = 1; i <= 9; ++i)
        info(labels[static_cast<std::size_t>(i - 1)] + with_sigma(i));
    final_background(9, "       2Theta        Background ");
    // Taken from the length of the packed vector and not from the in_fit flags, so the list still
    // matches the fitted values if a flag has changed since. With n_par 20 and 3 background points
    // it is (20 - 3 - 9) / 4 = 2.
    const int npk = (Fit_Vector.n_par - f.n_bac - 9) / 4;
    const float scale = intensity_scale(f.n_bac + 11, 4, npk);
    info(" ");
    info("  Reflection Parameters:");
    info("            2Theta         Intensity        Shift-FWHM         Shift-Eta");
    for (int k = 1; k <= npk; ++k) {
        const int p = f.n_bac + 10 + 4 * (k - 1);
        std::string inten;
        // Value and sigma take the same factor, which leaves the relative error unchanged.
        lkrn_string_utilities::setnum_std(scale * value(p + 1), scale * sigma(p + 1), inten);
        info(rt::write_fmt("(4a18)", {with_sigma(p), std::string(trim(inten)), with_sigma(p + 2),
                                      with_sigma(p + 3)}));
    }
    Fit_Model.final_shown = true;
}

// What both runs do first: the conditions, the background ends on the range, the listing.
static bool start_fit_run(const std::string &file_name, int &npk, std::string &root, int &error) {
    auto &f = Fit_Model;
    auto &c = Fit_Conditions;
    // run_lm reads this flag after lm_der, so one left over from an earlier fit must not survive
    // into this run.
    c.converged = false;
    c.corr_limit_pct = 70;
    c.tolerance = 1.0e-5f;
    npk = included_peaks();
    // The end points are moved onto the range limits, so the observations, which lie strictly
    // inside, always fall between the first and the last background point. Without any points the
    // index n_bac - 1 would be invalid, hence the test.
    if (f.n_bac >= 1) {
        f.bg_points[0].x = f.x_ini;
        f.bg_points[static_cast<std::size_t>(f.n_bac - 1)].x = f.x_fin;
    }
    root = Fit_File_Root(file_name);
    if (rt::open_unit_replacing(Listing_Unit, root + "_pf.out") != 0) {
        msg::Error_Message("Unable to write the listing " + root + "_pf.out");
        // The caller returns at once on false, before any fit; Fit_Vector and the profile are
        // still untouched then.
        error = 1;
        return false;
    }
    return true;
}

void Cwl_Profile_Fitting(const std::string &file_name, Diffraction_Pattern &profile, int &error) {
    auto &f = Fit_Model;
    auto &c = Fit_Conditions;
    auto &vs = Fit_Vector;
    float chi2 = 0;
    int npk = 0;
    std::string root;
    if (!start_fit_run(file_name, npk, root, error))
        return;
    head_lines(2, "     --- PROGRAM: Zolta (Embedded in Curvista-2006 ---",
               "                (version 1.0 December - 2026) ", profile,
               " => 2Theta range, peaks and cycles read ");
    put("(a,1x,f12.6)", {" => 2Theta(init)    :", f.x_ini});
    put("(a,1x,f12.6)", {" => 2Theta(fin )    :", f.x_fin});
    put("(a,1x,i5)", {" => Number of peaks :", npk});
    put("(a,1x,i5)", {" => Number of background points :", f.n_bac});
    put("(a,1x,i5)", {" => Number of cycles:", c.max_cycles});

    // Nine globals, the background values and four parameters per peak: 3 background points and 2
    // peaks give 20, with the peaks starting at parameters 13 and 17.
    vs.n_par = f.n_bac + 9 + 4 * npk;
    // These jobs take the second line out by zeroing its ratio and clearing its flag. This must
    // come before the count below, or a flag left set would be counted as a free parameter.
    if (f.job == 0 || f.job == 2) {
        vs.value[0] = 0;
        vs.code[0] = 0;
    }
    c.n_free = 0;
    for (int i = 1; i <= vs.n_par; ++i)
        if (code(i) != 0)
            ++c.n_free;
    // Decided before a tiny D_L is set to zero below. With S_L 0.02 and D_L 0 both flags are true:
    // asymmetry is used, with S_L as its only term.
    f.use_asym = value(2) + value(3) >= 1.0e-5f;
    f.asym_single = value(3) <= 1.0e-5f;
    if (f.asym_single)
        vs.value[2] = 0;

    put("(a,2f14.6)", {" => Wave (A)               :", f.lambda[0], f.lambda[1]});
    put("");
    put(" => Global parameters                 Flag");
    static constexpr std::array<const char *, 9> names{
        " => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:",
        " => Asymmetry parameter D_L:", " => Parameter  U           :",
        " => Parameter  V           :", " => Parameter  W           :",
        " => Parameter  Z           :", " => Parameter Eta0         :",
        " => Parameter  X           :"};
    for (int i = 1; i <= 9; ++i) {
        // Parameters 4 to 9 are the width and mixing terms, so their formulas are printed just
        // before the first of them.
        if (i == 4) {
            put("");
            put("      Profile Parameters for Pseudo-Voigt");
            put("        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
            put("    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
            put("    ETA  = Eta0 + X * 2T ");
            put("");
        }
        put("(a,f14.6,i3)", {names[static_cast<std::size_t>(i - 1)], value(i), code(i)});
    }
    background_lines(9);
    put("");
    put("      Position      Intensity      D-Gamma         D-Eta          Flags");
    put("");
    for (int k = 1; k <= npk; ++k) {
        const int p = f.n_bac + 10 + 4 * (k - 1);
        put("(f14.6,f14.2,2f14.6,5x,4i3)", {value(p), value(p + 1), value(p + 2), value(p + 3),
                                            code(p), code(p + 1), code(p + 2), code(p + 3)});
    }
    put("");
    put("(a,i4)", {" => Total number of refined parameters: ", c.n_free});
    put("");

    std::vector<float> w;
    collect_observations(profile, w);
    if (!fcj::Tables_Ready)
        fcj::init_prof_val();
    fcj::Asymmetry_Slopes = true;
    std::string info;
    const bool fitted = run_lm(Cwl_Model_Residuals, chi2, info);
    report_chi2(chi2, info);
    // Returning here keeps the calculated curve, the plot and the peak table as they were before
    // the run.
    if (!fitted) {
        refused_tail(info);
        return;
    }
    Show_Cwl_Final_Parameters();
    listing_tail(chi2, w);

    if (f.write_irf) {
        const std::string irf = root + "_pf.irf";
        std::string text, rows;
        // Has to be settled before the write below, after which the file exists in either case. An
        // existing table is read whole and written back with the new rows after it.
        const bool created = !rt::file_exists(irf);
        if (!created)
            text = file_text(irf);
        // Counts only rows that hold widths; the commented ones are left out. The rows are built
        // first because the heading of a new file needs the finished count.
        int points = 0;
        for (int k = 1; k <= npk; ++k) {
            const float pos = value(f.n_bac + 10 + 4 * (k - 1));
            float hg = 0, hl = 0;
            if (detail::Pv_Voigt_Widths(Cwl_Peak_Fwhm(k), Cwl_Peak_Eta(k), hg, hl)) {
                rows += rt::write_fmt("(1x,f12.6,1x,4f12.6)", {pos, hg, hl, value(2), value(3)});
                ++points;
            } else {
                // No widths to tabulate: a comment, which the readers of the table pass over,
                // rather than a point whose widths are asterisks.
                rows += rt::write_fmt("(a,f12.6,1x,2a,2f12.6)",
                                      {"!", pos, "    ******", "    ******", value(2), value(3)});
            }
            rows += '\n';
        }
        // A reader takes as many points after the count as it says: those the table holds.
        if (created) {
            text = "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   "
                   "D_L\n";
            text += rt::write_fmt(
                "(5x,i3,a)", {points, "    <<<< Include number of points in the following list"});
            text += '\n';
        }
        text += rows;
        if (rt::replace_file_text(irf, text) != 0)
            msg::Error_Message("Unable to write the resolution file " + irf);
    }

    // The order from here on matters: the calculated curve, then the tick list, then the peak
    // curves that copy both, and the plot once nperfiles is set.
    store_calculated(profile);
    std::vector<float> positions;
    for (int k = 1; k <= npk; ++k)
        positions.push_back(value(f.n_bac + 10 + 4 * (k - 1)));
    float ylow = 0, yhigh = 0;
    prepare_plot(positions, true, ylow, yhigh);
    if (f.plot_peaks && npk <= Max_Peak_Curves)
        single_peak_curves(npk);
    else
        Profile_List.nperfiles = 1;
    plot_graph2d(Profile_List.nperfiles, f.x_ini, f.x_fin, ylow, yhigh);

    f.ka2_ratio = value(1);
    f.asym = {value(2), value(3)};
    // The six slots take parameters 4 to 9 here but 1 to 6 in the time-of-flight run, so what
    // global_par means depends on which model was fitted.
    for (int i = 0; i < 6; ++i)
        f.global_par[static_cast<std::size_t>(i)] = value(4 + i);
    f.fit_done = true;
    for (int j = 1; j <= f.n_bac; ++j)
        f.bg_points[static_cast<std::size_t>(j - 1)].y = value(9 + j);
    f.y_ini = value(10);
    f.y_fin = value(9 + f.n_bac);
    const auto entries = included_entries();
    // The k-th included entry takes the k-th block of four; rows left out of the fit keep their
    // old values.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        auto &pk = f.peaks[entries[k]];
        const int p = f.n_bac + 10 + 4 * static_cast<int>(k);
        pk.pos = value(p);
        pk.intensity = value(p + 1);
        pk.shift_width = value(p + 2);
        pk.shift_eta = value(p + 3);
    }
    // Called after the write-back, so that Fit_Model already holds the fitted values when the file
    // is written.
    Write_Cwl_Pik_File(chi2, Cwl_Pik_File_Name(file_name), profile.title);
}

void Show_Tof_Final_Parameters() {
    const auto &f = Fit_Model;
    final_list_head();
    static constexpr std::array<const char *, 6> labels{
        "     Global-Alpha  : ", "     Global-Beta   : ", "        Sig-2      : ",
        "        Sig-1      : ", "        Sig-0      : ", "  Eta (PV-function): "};
    for (int i = 1; i <= 6; ++i)
        msg::Write_Info_Window(labels[static_cast<std::size_t>(i - 1)] + with_sigma(i));
    final_background(6, "        TOF        Background ");
    // The subtraction leaves 6 npk + 5, and the integer division drops the rest: 3 background
    // points and 2 peaks give n_par 21, then 17 / 6 = 2.
    const int npk = (Fit_Vector.n_par - f.n_bac - 1) / 6;
    const float scale = intensity_scale(f.n_bac + 8, 6, npk);
    msg::Write_Info_Window(" ");
    msg::Write_Info_Window("  Reflection Parameters:");
    msg::Write_Info_Window("         TOF-Bragg         Intensity       Shift-sigma       "
                           "Shift-alpha        Shift-beta         Shift-eta");
    for (int k = 1; k <= npk; ++k) {
        const int p = f.n_bac + 7 + 6 * (k - 1);
        std::string inten;
        lkrn_string_utilities::setnum_std(scale * value(p + 1), scale * sigma(p + 1), inten);
        msg::Write_Info_Window(
            rt::write_fmt("(6a18)", {with_sigma(p), std::string(trim(inten)), with_sigma(p + 2),
                                     with_sigma(p + 3), with_sigma(p + 4), with_sigma(p + 5)}));
    }
    Fit_Model.final_shown = true;
}

// Follows the same course as the constant-wavelength run, with six globals and six parameters per
// peak, but writes no resolution file and draws no single-peak curves. The error flag is set only
// when the listing cannot be opened; a refused fit returns with 0, its reason having been shown by
// report_chi2.
void Tof_Profile_Fitting(const std::string &file_name, Diffraction_Pattern &profile, int &error) {
    auto &f = Fit_Model;
    auto &c = Fit_Conditions;
    auto &vs = Fit_Vector;
    error = 0;
    float chi2 = 0;
    int npk = 0;
    std::string root;
    if (!start_fit_run(file_name, npk, root, error))
        return;
    head_lines(1, "                  --- PROGRAM: Fliqtor ---",
               "                 (version 1.0 December - 2026) ", profile,
               " => TOF range, peaks and cycles read ");
    put("(a,f14.3)", {" => TOF(init)       : ", f.x_ini});
    put("(a,f14.3)", {" => TOF(fin )       : ", f.x_fin});
    put("(a,i5)", {" => Number of peaks : ", npk});
    put("(a,i5)", {" => Number of background points : ", f.n_bac});
    put("(a,i5)", {" => Number of cycles: ", c.max_cycles});

    // With 3 background points and 2 peaks this is 21, and the peak blocks start at parameters 10
    // and 16.
    vs.n_par = f.n_bac + 6 + 6 * npk;
    c.n_free = 0;
    for (int i = 1; i <= vs.n_par; ++i)
        if (code(i) != 0)
            ++c.n_free;

    put("");
    put(" => Global parameters          Flag");
    static constexpr std::array<const char *, 6> names{" => Global-Alpha", " => Global-Beta ",
                                                       " => Sig-2       ", " => Sig-1       ",
                                                       " => Sig-0       ", " => Global-Eta  "};
    for (int i = 1; i <= 6; ++i)
        put("(a,f14.6,i3)", {names[static_cast<std::size_t>(i - 1)], value(i), code(i)});
    background_lines(6);
    put("");
    put("    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta    "
        "   Flags");
    put("");
    for (int k = 1; k <= npk; ++k) {
        const int p = f.n_bac + 7 + 6 * (k - 1);
        // The format takes six reals and then six integers, so all the values must be added before
        // the first flag.
        rt::OutList items;
        for (int q = 0; q < 6; ++q)
            items.add(value(p + q));
        for (int q = 0; q < 6; ++q)
            items.add(code(p + q));
        put("(f14.6,f14.2,4f14.6,5x,6i2)", items);
    }
    put("");
    put("(a,i4)", {" => Total number of refined parameters: ", c.n_free});
    put("");

    std::vector<float> w;
    collect_observations(profile, w);
    std::string info;
    const bool fitted = run_lm(Tof_Model_Residuals, chi2, info);
    report_chi2(chi2, info);
    if (!fitted) {
        refused_tail(info);
        return;
    }
    Show_Tof_Final_Parameters();
    listing_tail(chi2, w);

    store_calculated(profile);
    std::vector<float> positions;
    for (int k = 1; k <= npk; ++k)
        positions.push_back(value(f.n_bac + 7 + 6 * (k - 1)));
    float ylow = 0, yhigh = 0;
    // The false leaves the background display as the user had it, unlike in the
    // constant-wavelength run.
    prepare_plot(positions, false, ylow, yhigh);
    plot_graph2d(1, f.x_ini, f.x_fin, ylow, yhigh);

    for (int i = 0; i < 6; ++i)
        f.global_par[static_cast<std::size_t>(i)] = value(1 + i);
    f.fit_done = true;
    for (int j = 1; j <= f.n_bac; ++j)
        f.bg_points[static_cast<std::size_t>(j - 1)].y = value(6 + j);
    f.y_ini = value(7);
    f.y_fin = value(6 + f.n_bac);
    const auto entries = included_entries();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        auto &pk = f.peaks[entries[k]];
        // Must match the packing used in the listing loop above. With 3 background points the
        // second included peak reads parameters 16 to 21: position, intensity, then the shifts of
        // sigma, alpha, beta and eta.
        const int p = f.n_bac + 7 + 6 * static_cast<int>(k);
        pk.pos = value(p);
        pk.intensity = value(p + 1);
        pk.shift_width = value(p + 2);
        pk.shift_alpha = value(p + 3);
        pk.shift_beta = value(p + 4);
        pk.shift_eta = value(p + 5);
    }
    Write_Tof_Pik_File(chi2, Tof_Pik_File_Name(file_name), profile.title);
}

} // namespace lkrn_plotter
