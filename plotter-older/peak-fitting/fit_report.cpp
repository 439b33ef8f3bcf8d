/*
 * Reports the result of a peak fit as tables, sent to a text window, to the log when logging is
 * on, and to whichever result units are open. One public routine serves constant-wavelength data
 * and one time-of-flight data; both print the parameters, a row per peak and the agreement
 * factors, then list the output files. Both split each peak width into Gaussian and Lorentzian
 * parts through shared variables read by the root-search functions. The constant-wavelength path
 * can also subtract the instrumental widths to give sample breadths, size and strain. A failed
 * root search can end a report early.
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
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace tofd = tof_diffraction;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

constexpr float Pi = 3.14159265f;
constexpr float Ln2 = 0.693147181f;
// Takes the place of each width in rows whose profile cannot be split.
const std::string Stars = "    ******";
// Cleared at the start of each constant-wavelength report and set at the end of intrinsic_report;
// the closing file list depends on it.
bool ipc_written = false; // the intrinsic-profile report of this run was written

// Every window line is also logged.
void window(std::string_view line) {
    seam::text_window_line(fit_window, line);
    if (cp::write_log)
        curvista_log::write_log_file(line);
}

// Lines for a unit that is not open are dropped, so the report code can write to every result file
// without checking which ones this run uses.
void to_unit(int unit, std::string_view line) {
    if (rt::unit_opened(unit))
        rt::write_record(unit, line);
}

std::string f(std::string_view fmt, const rt::OutList &items) {
    return rt::write_fmt(fmt, items);
}

// A resumed fit replaces the rows its previous run wrote for its peaks: the file loses its
// last n lines before the new ones are appended.
void drop_last_lines(int unit, int n) {
    if (!rt::unit_opened(unit) || n <= 0)
        return;
    // The name has to be fetched while the unit is still connected, since closing it ends the link
    // to the file.
    const auto file = rt::unit_file(unit);
    rt::close_unit(unit);
    if (!file)
        return;
    std::vector<std::string> lines;
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    if (rt::open_unit(unit, *file, in) == 0) {
        for (std::string l; rt::read_record(unit, l) == 0;)
            lines.push_back(l);
        rt::close_unit(unit);
    }
    // With 10 lines and n = 3 the first 7 stay; when n is at least the number of lines, none stay.
    lines.resize(lines.size() > std::size_t(n) ? lines.size() - std::size_t(n) : 0);
    std::string text;
    for (const auto &l : lines)
        text += l + "\n";
    rt::replace_file_text(*file, text);
    // Reopening the same unit at the end of the file lets later to_unit calls add the new rows as
    // if it had never been closed.
    rt::Open_Options app;
    app.action = rt::Action::Write;
    app.position = rt::Position::Append;
    rt::open_unit(unit, *file, app);
}

float wavelength() {
    return cwpv::lambda1;
}

// The intrinsic profile components of every peak; false when a root search failed and the
// whole report stops.
bool intrinsic_report(int npk) {
    // Returning true here means there is nothing to report, not a failure, so the caller goes on
    // to flush the files and list them.
    if (!cp::irf_loaded)
        return true;
    if (cp::create_ipc_file && cp::x_space != 1) {
        seam::message_box("!! Data are not angular dispersive: IRF corrections can not be "
                          "performed !!",
                          "Curvista message: ");
        return true;
    }
    if (!cp::create_ipc_file)
        return true;
    // A file that existed already has its heading, so the heading then goes to the window only,
    // while the peak rows go through both() and are added to the file in either case.
    const bool to_file = !ipc_file_existed;
    auto head = [&](std::string_view l) {
        window(l);
        if (to_file)
            to_unit(Unit_Ipc, l);
    };
    auto both = [&](std::string_view l) {
        window(l);
        to_unit(Unit_Ipc, l);
    };
    const float lambda = wavelength();
    // Without a usable wavelength the reciprocal quantities cannot be computed; their columns stay
    // zero and each normal row says so.
    const bool has_wave = lambda > cp::epsilon;
    head("! ");
    head("! => Data file name: " + std::string(lkrn_text::trim_right(fit_data_file_name)));
    head("! ");
    head("!" + std::string(94, '-'));
    head("!  Instrumental resolution function is defined : ");
    head("!  intrinsic profile components can be determined.      ");
    if (!lkrn_text::trim_right(cp::irf_file_name).empty()) {
        head("!  IRF file: " + std::string(lkrn_text::trim_right(cp::irf_file_name)));
        window(f("(A,I1)", {"!  IRESO = ", cp::irf_kind}));
    }
    head("!  ");
    // Only this kind prints its formula and coefficients; the others show at most the file name
    // and the kind number.
    if (cp::irf_kind == 1) {
        head("!  IRF: HGi**2 = U.tan**2(theta) + V.tan(theta) + W     ");
        head("!       HLi    = X.tan(theta) + Y/cos(theta) + Z        ");
        head(f("(3(A,F7.4))", {"!  with: U = ", cp::resolution_u, ";  V = ", cp::resolution_v,
                               ";  W = ", cp::resolution_w}));
        head(f("(3(A,F7.4))", {"!        X = ", cp::resolution_x, ";  Y = ", cp::resolution_y,
                               ";  Z = ", cp::resolution_z}));
    }
    head("! ");
    head("! The following items are output:");
    head("!  d* : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM");
    head("!                              HLo, HLi: observed and instrumental Lorentzian FWHM");
    head("!                    betaG*, betaL*, beta*: Gaussian, Lorentzian and total Sample "
         "Integral Breadth");
    head("!  \"beta*\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, "
         "308-31)");
    head("!  Integral breadths (Beta*) are given in reciprocal lattice units (1/angstroms) x "
         "1000");
    head("!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer "
         "Formula)");
    head("!  Apparent size     = 1/beta* ");
    head("!  Max_strain (%%)   = 1/2 beta*_strain * d(hkl)");
    head("! ");
    if (has_wave) {
        head(f("(A,F15.5)", {"! WAVE (\xC5) = ", lambda}));
        head("! ");
    }
    head("! Position        d*      HGo     HGi      HG     HLo     HLi      HL   BetaGo* "
         "BetaGi*  BetaG* BetaLo* BetaLi*  BetaL*    Beta*  beta*/(d*)**2  (beta*/d*)**2     "
         "app_size   max_strain");
    head("! ");

    double sum_size = 0, sum_size2 = 0, sum_strain = 0, sum_strain2 = 0;
    for (int k = 1; k <= npk; ++k) {
        // Each peak holds four consecutive parameters: position, intensity, width shift and eta
        // shift.
        const int j = cwpv::first_peak_cw() + 4 * (k - 1);
        const float x = cwpv::param(j);
        const float h = cwpv::fwhm_peak[std::size_t(k - 1)];
        const float eta = cwpv::eta_peak[std::size_t(k - 1)];
        // The position is 2theta in degrees, so dividing by 360 halves it and converts to radians
        // in one step. For x = 60 the angle is 30 degrees, and a wavelength of 1.54 gives d* = 2 *
        // 0.5 / 1.54 = 0.649.
        const float theta = x * Pi / 360.0f;
        const float dstar = has_wave ? 2.0f * std::sin(theta) / lambda : 0.0f;
        // Eta is the Lorentzian fraction of the profile, so outside 0 to 1 no Gaussian and
        // Lorentzian pair corresponds to it. The peak gets a message row and the loop moves on.
        if (h < 1.0e-6f || eta > 1.0f || eta < 0.0f) {
            const char *t = "   <<< problem: non Voigtian profile !";
            both(has_wave ? f("(2(1X,F9.4),A)", {x, dstar, t}) : f("(1X,F9.4,A)", {x, t}));
            continue;
        }
        Widths o;
        // With true as the last argument, failure of either root search stops the report.
        if (!split_widths(h, eta, o, true))
            return false;
        float beta_o = 0;
        calcul_beta(o.beta_g, o.beta_l, beta_o);
        float hgi = 0, hli = 0;
        // Kinds not handled by either branch leave both instrumental widths at zero, so the sample
        // widths equal the observed ones.
        if (cp::irf_kind == -2 || cp::irf_kind == -1 || cp::irf_kind == 1) {
            // split_widths left the eta of the peak in current_eta. Kind -1 replaces it with a
            // value linear in the position, and must do so before calcul_hg_hl runs.
            if (cp::irf_kind == -1)
                cwpv::current_eta = cp::resolution_x + cp::resolution_y * x;
            calcul_hg_hl(x, hgi, hli);
        } else if (cp::irf_kind == 4 || cp::irf_kind == 8) {
            // These kinds have a table of widths against position, so both parts are interpolated
            // at the peak.
            const int n = cp::X_IRESO_4.size();
            math::interpolation_cubic_spline(cp::X_IRESO_4.all(), cp::HG_IRESO_4.all(), n, x, hgi);
            math::interpolation_cubic_spline(cp::X_IRESO_4.all(), cp::HL_IRESO_4.all(), n, x, hli);
        }
        // The factors from FWHM to integral breadth must match those in split_widths, because
        // these breadths are subtracted from the ones computed there.
        const float beta_li = 0.5f * Pi * hli;
        const float beta_gi = 0.5f * std::sqrt(Pi / Ln2) * hgi;
        // Gaussian widths subtract as squares, so an instrument wider than the peak would put a
        // negative number under the roots below. Both differences are tested because each one is
        // passed to its own square root.
        if (o.hg * o.hg < hgi * hgi || o.beta_g * o.beta_g - beta_gi * beta_gi < 0.0f) {
            both(f("(1X,F9.4,A)", {x, "   <<< problem: HG_sample negative !!"}));
            continue;
        }
        // Observed 0.10 with instrumental 0.06 leaves sqrt(0.0100 - 0.0036) = 0.08.
        const float hg = std::sqrt(o.hg * o.hg - hgi * hgi);
        const float beta_g = std::sqrt(o.beta_g * o.beta_g - beta_gi * beta_gi);
        // Lorentzian widths add linearly, so a plain difference is used: 0.05 less 0.02 leaves
        // 0.03.
        const float hl = o.hl - hli;
        const float beta_l = o.beta_l - beta_li;
        // No Gaussian left: the sample breadth is the Lorentzian one.
        float beta = beta_l;
        if (beta_g > 0.0f)
            calcul_beta(beta_g, beta_l, beta);
        float star[7] = {};
        float ratio1 = 0, ratio2 = 0, size = 0, strain = 0;
        if (has_wave) {
            // Turns a breadth in degrees 2theta into 1000 * beta * cos(theta) / lambda, with beta
            // in radians. At theta = 30 degrees and lambda = 1.54 the factor is about 9.81, so a
            // breadth of 0.1 becomes about 0.98.
            const float s = std::cos(theta) * 1000.0f * (Pi / 180.0f) / lambda;
            // The order is observed, instrumental and sample Gaussian, the same three for
            // Lorentzian, then the total. The output row relies on it, and index 6 feeds the size
            // and strain.
            const float b[7] = {o.beta_g, beta_gi, beta_g, o.beta_l, beta_li, beta_l, beta};
            for (int m = 0; m < 7; ++m)
                star[m] = b[m] * s;
            ratio1 = star[6] / (dstar * dstar);
            ratio2 = (star[6] / dstar) * (star[6] / dstar);
            // The 1000 cancels the scale of beta*, so a value of 0.98 gives a size of about 1020
            // in the unit of the wavelength.
            size = 1000.0f / star[6];
            strain = 5.0f * star[6] / dstar;
            sum_size += size;
            sum_size2 += double(size) * size;
            sum_strain += strain;
            sum_strain2 += double(strain) * strain;
        }
        std::string line =
            f("(2(1X,F9.4),1X,6(1X,F7.4),4X,6(1X,F7.4),2X,F7.4,8X,F7.4,8X,F7.2,4X,F9.2,4X,F9.4)",
              {x, dstar, o.hg, hgi, hg, o.hl, hli, hl, star[0], star[1], star[2], star[3], star[4],
               star[5], star[6], ratio1, ratio2, size, strain});
        if (!has_wave)
            line += "   <<< no wavelength: d*, beta*, size and strain not computed";
        both(line);
    }
    if (npk > 1) {
        const double mean_size = sum_size / npk, mean_strain = sum_strain / npk;
        // The mean of the squares is never below the square of the mean, so this difference is
        // zero or negative before rounding and abs makes it usable. For sizes 100 and 200 it is
        // 22500 - 25000, giving a deviation of 50.
        const double sd_size = std::sqrt(std::abs(mean_size * mean_size - sum_size2 / npk));
        const double sd_strain = std::sqrt(std::abs(mean_strain * mean_strain - sum_strain2 / npk));
        both(" ");
        both(f("(A,F9.2,A,F9.2,A)", {"   >> Average apparent size and standard deviation "
                                     "(anisotropy): ",
                                     float(mean_size), " (", float(sd_size), ")"}));
        both(f("(A,F9.4,A,F9.4,A)", {"   >> Average max strain and standard deviation "
                                     "(anisotropy)   : ",
                                     float(mean_strain), " (", float(sd_strain), ")"}));
        to_unit(Unit_Ipc, "");
    }
    // Closed here rather than flushed with the other units, so the file is complete when the
    // message announces it.
    if (rt::unit_opened(Unit_Ipc))
        rt::close_unit(Unit_Ipc);
    seam::message_box(cwpv::file_code + "_PF.IPC" + " FILE has been created", "Curvista message:");
    ipc_written = true;
    return true;
}

// Rp, Rwp and Rexp over the n points (in double, S the sum of the counts), with Chi2; p the
// refined parameters.
void agreement_factors(float chi2, int n, std::span<const float> yobs, std::span<const float> ycalc,
                       std::span<const float> w, int p) {
    double s = 0, sabs = 0, sw = 0;
    for (int i = 0; i < n; ++i) {
        const auto ui = std::size_t(i);
        // The difference is formed in double, so the sums over many points do not build up
        // single-precision rounding.
        const double r = double(yobs[ui]) - ycalc[ui];
        s += yobs[ui];
        sabs += std::abs(r);
        sw += double(w[ui]) * r * r;
    }
    // Using s under the Rwp root equals the usual sum of w * yobs squared when w is 1 / yobs. For
    // yobs 100 and 200 with ycalc 90 and 210, Rp is 100 * 20 / 300 = 6.67 and, with those weights,
    // Rwp is 100 * sqrt(1.5 / 300) = 7.07. The sum of the counts must be positive and n must not
    // be below p.
    const float rp = float(100.0 * sabs / s), rwp = float(100.0 * std::sqrt(sw / s)),
                rexp = float(100.0 * std::sqrt(double(n - p) / s));
    window("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ");
    window(f("(2F10.1,2X,F10.4,2X,G14.6)", {rp, rwp, rexp, chi2}));
}

// The base name of the output-file list: the last file chosen up to its last ".".
std::string listed_base() {
    // Only the last dot counts, so run.a.pik gives run.a; a name without a dot gives an empty
    // base.
    const auto dot = short_file_name.rfind('.');
    return dot == std::string::npos ? "" : short_file_name.substr(0, dot);
}

std::string first_pattern_name() {
    // Patterns are numbered from 1, and a selection outside the list yields an empty title instead
    // of an invalid access.
    const int k = cp::selected_pattern;
    if (k >= 1 && k <= cp::data_file.size())
        return std::string(lkrn_text::trim_right(cp::data_file(k).name));
    return "";
}

} // namespace

// Gaussian and Lorentzian parts of a pseudo-Voigt of FWHM h and mixing eta; false when a
// root search found no bracket.
bool split_widths(float h, float eta, Widths &w, bool stop_on_second) {
    // The functions given to zbrent receive only the trial value, so the width and eta of this
    // peak have to be in the shared variables before the search. They keep these values after the
    // call.
    cwpv::tch_h = h;
    cwpv::current_eta = eta;
    // Finds the Lorentzian share of the total width, HL / H, between 0 and 1. With h = 0.2, a root
    // of 0.4 gives HL = 0.08.
    const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
    if (cp::success_flag == 0)
        return false;
    w.hl = q * h;
    // The Gaussian search depends on the Lorentzian width just found, so this must be stored
    // between the two searches.
    cwpv::tch_hl = w.hl;
    w.hg = zbrent(fgau, 0.0f, h, 1.0e-6f);
    // The time-of-flight report passes false and keeps its row with whatever the second search
    // returned. When the function does return false, w may be only partly filled.
    if (stop_on_second && cp::success_flag == 0)
        return false;
    w.beta_l = 0.5f * Pi * w.hl;
    w.beta_g = 0.5f * std::sqrt(Pi / Ln2) * w.hg;
    // The total breadth comes straight from h and eta. At eta = 1 it reduces to the Lorentzian
    // factor Pi / 2, and at eta = 0 to the Gaussian factor used for beta_g.
    w.beta = 0.5f * Pi * h / (eta + (1.0f - eta) * std::sqrt(Pi * Ln2));
    return true;
}

void cwl_zlt_output_window(float chi2, int n, std::span<const float> yobs,
                           std::span<const float> ycalc, std::span<const float> w) {
    // Keeps a result from an earlier fit from adding the intrinsic-profile file to the list of
    // this one.
    ipc_written = false;
    const int npk = cwpv::peak_count();
    const std::string data(lkrn_text::trim_right(fit_data_file_name));
    // An open window is reused, so successive fits follow one another in it, separated by the
    // dashed line below.
    if (!seam::window_exists(fit_window))
        fit_window = seam::create_text_window("Constant wavelength data profile refinement:", 0.5f,
                                              0.05f, 0.45f, 0.35f);
    to_unit(Unit_Ref, "");
    to_unit(Unit_Ref, " => TITLE: " + data);
    if (fit_done) {
        window("");
        window(std::string(120, '-'));
        window("");
    }
    window("");
    window(" Data file            : " + data);
    if (!fit_from_pik_file) {
        window(" => TITLE: " + data);
    } else {
        window(" Input parameters file: " + std::string(lkrn_text::trim_right(fit_input_file)));
        window(" ");
        window(" => TITLE: " + std::string(lkrn_text::trim_right(short_file_name)));
    }
    window("! 2Theta(in)    2Theta(fin)    No. of Peaks ");
    window(f("(2F12.4,I9)", {cwpv::ain, cwpv::afin, npk}));
    window(f("(A,2F14.6)", {" => Wave (A)                :", cwpv::lambda1, cwpv::lambda2}));
    // The order is that of parameters 1 to 9. The sigma indices used further down for U, V, W, Z,
    // Eta0 and X follow the same numbering.
    static const char *const labels[9] = {
        " => Kalph2/Kalph1 ratio     :", " => Asymmetry parameter(S_L):",
        " => Asymmetry parameter(D_L):", " => Parameter  U            :",
        " => Parameter  V            :", " => Parameter  W            :",
        " => Parameter  Z            :", " => Parameter Eta0          :",
        " => Parameter  X            :"};
    for (int i = 1; i <= 9; ++i)
        window(f("(A,2F14.6)", {labels[i - 1], cwpv::param(i), cwpv::sigma(i)}));
    window("   Scatt. Variable       Background           Sigma");
    // The background values follow the nine general parameters, so point i is parameter 9 + i.
    for (int i = 1; i <= cwpv::nbac; ++i)
        window(f("(3F18.4)",
                 {cwpv::bac_pos[std::size_t(i - 1)], cwpv::param(9 + i), cwpv::sigma(9 + i)}));
    to_unit(Unit_Ref, "!   Position      Sigma     Intensity       Sigma       FWHM        Sigma  "
                      "     Eta         Sigma       HG**2          HG        HL       Beta_G       "
                      "Beta_L       Beta        Imax");
    window("");
    window("!   Position      Sigma     Intensity       Sigma     Shf_FWHM       Sigma     Shf_Eta "
           "      Sigma        FWHM       Sigma         eta       Sigma       HG**2          HG    "
           "      HL      Beta_G      Beta_L        Beta        Imax");
    // Each peak writes exactly one row to these files, commented rows included, so removing npk
    // lines takes away the rows of the previous run when it had the same number of peaks. This has
    // to happen before the loop appends new ones.
    if (fit_done) {
        if (create_irf_file && previous_irf_file)
            drop_last_lines(Unit_Irf, npk);
        if (cp::x_space == 1)
            drop_last_lines(Unit_Rst, npk);
    }
    const float lambda = wavelength();
    for (int k = 1; k <= npk; ++k) {
        const int j = cwpv::first_peak_cw() + 4 * (k - 1);
        const auto uk = std::size_t(k - 1);
        const float x = cwpv::param(j), in = cwpv::param(j + 1);
        const float h = cwpv::fwhm_peak[uk], eta = cwpv::eta_peak[uk];
        // Combines the uncertainties of U, V, W and Z, each scaled by the derivative of the width
        // with respect to it, as a root of summed squares without covariances. The peak's own
        // width shift adds directly to the width, so its sigma needs no factor.
        const float sh = std::sqrt(std::pow(cwpv::sigma(4) * cwpv::dfwhm_du[uk], 2.0f) +
                                   std::pow(cwpv::sigma(5) * cwpv::dfwhm_dv[uk], 2.0f) +
                                   std::pow(cwpv::sigma(6) * cwpv::dfwhm_dw[uk], 2.0f) +
                                   std::pow(cwpv::sigma(7) * cwpv::dfwhm_dz[uk], 2.0f) +
                                   std::pow(cwpv::sigma(j + 2), 2.0f));
        // The same rule for eta: X is scaled by its derivative, while Eta0 and the peak's own
        // shift enter with a factor of 1.
        const float seta =
            std::sqrt(std::pow(cwpv::sigma(9) * cwpv::deta_dx[uk], 2.0f) +
                      std::pow(cwpv::sigma(8), 2.0f) + std::pow(cwpv::sigma(j + 3), 2.0f));
        float imax = 0;
        cwpv::sum_pv_peaks(2, x, imax, {}, nullptr);
        // Area divided by height: an intensity of 500 with a maximum of 2500 gives 0.2. It remains
        // in use only for rows that cannot be split; otherwise the breadth from split_widths
        // replaces it.
        float beta = in / imax;
        if (h < 1.0e-6f || eta > 1.0f || eta < 0.0f) {
            to_unit(Unit_Ref, f("(2F12.6,1X,2F12.2,1X,4F12.6,4A,F12.6,1X,F12.1)",
                                {x, cwpv::sigma(j), in, cwpv::sigma(j + 1), h, sh, eta, seta, Stars,
                                 Stars, Stars, Stars, beta, imax}));
            window(f("(2F12.6,1X,2F12.2,1X,8F12.6,4A,F12.6,1X,F12.2)",
                     {x, cwpv::sigma(j), in, cwpv::sigma(j + 1), cwpv::param(j + 2),
                      cwpv::sigma(j + 2), cwpv::param(j + 3), cwpv::sigma(j + 3), h, sh, eta, seta,
                      Stars, Stars, Stars, Stars, beta, imax}));
            // No Gaussian and Lorentzian widths to tabulate: the row stays for the eye as a
            // comment, which the readers of a resolution table pass over, instead of a point
            // whose widths are asterisks.
            if (create_irf_file)
                to_unit(Unit_Irf, f("(A,F12.6,1X,2A,2F12.6)",
                                    {"!", x, Stars, Stars, cwpv::param(2), cwpv::param(3)}));
        } else {
            Widths wd;
            // Leaving here ends the whole report: the remaining peaks, the agreement factors and
            // the file list are not written.
            if (!split_widths(h, eta, wd, true))
                return;
            beta = wd.beta;
            to_unit(Unit_Ref, f("(2F12.6,1X,2F12.2,1X,10F12.6,F12.2)",
                                {x, cwpv::sigma(j), in, cwpv::sigma(j + 1), h, sh, eta, seta,
                                 wd.hg * wd.hg, wd.hg, wd.hl, wd.beta_g, wd.beta_l, beta, imax}));
            window(f("(2F12.6,1X,2F12.2,1X,14F12.6,F12.2)",
                     {x, cwpv::sigma(j), in, cwpv::sigma(j + 1), cwpv::param(j + 2),
                      cwpv::sigma(j + 2), cwpv::param(j + 3), cwpv::sigma(j + 3), h, sh, eta, seta,
                      wd.hg * wd.hg, wd.hg, wd.hl, wd.beta_g, wd.beta_l, beta, imax}));
            if (create_irf_file)
                to_unit(Unit_Irf, f("(1X,F12.6,1X,4F12.6)",
                                    {x, wd.hg, wd.hl, cwpv::param(2), cwpv::param(3)}));
        }
        if (cp::x_space == 1) {
            if (lambda > cp::epsilon) {
                // Bragg's law with half the 2theta position in radians: 60 degrees and a
                // wavelength of 1.54 give d = 1.54.
                const float d = lambda / (2.0f * std::sin(x * Pi / 360.0f));
                to_unit(Unit_Rst,
                        f("(2F12.6,F12.5,2F12.2,1X,4F12.6)",
                          {x, cwpv::sigma(j), d, in, cwpv::sigma(j + 1), h, sh, eta, seta}));
            } else {
                // Without a wavelength the d column is left out entirely, so these rows have eight
                // values instead of nine.
                to_unit(Unit_Rst, f("(2F12.6,2F12.2,1X,4F12.6)",
                                    {x, cwpv::sigma(j), in, cwpv::sigma(j + 1), h, sh, eta, seta}));
            }
        }
    }

    agreement_factors(chi2, n, yobs, ycalc, w, cwpv::cwl_fit_conditions.n_free);

    // A failed root search inside the intrinsic report also skips the flush and the file list
    // below.
    if (!intrinsic_report(npk))
        return;
    // The units remain open after the report, so flushing makes the rows available on disk
    // already. The intrinsic-profile unit is closed by then if its report ran to the end.
    for (int u : {Unit_Ref, Unit_Irf, Unit_Rst, Unit_Ipc})
        if (rt::unit_opened(u))
            rt::flush_unit(u);

    const std::string fname = listed_base();
    window(" ");
    window(" Output files:");
    window("    . " + fname + "_PF.new:  input file with refined parameters ");
    window("    . " + fname + "_PF.out:  summary of the fitting procedure");
    window("    . " + fname +
           "_PF.ref:  refined profile parameters (positions, intensities, H ... and sigmas)");
    window("    . " + fname + "_PF.zlt:  calculated and observed profiles");
    // The two are alternatives in this list, and the resolution file is the one named when it is
    // being created.
    if (create_irf_file)
        window("    . " + fname + "_PF.IRF:  instrumental resolution file");
    else if (ipc_written)
        window("    . " + fname + "_PF.IPC:  intrinsic profile components");
    window(std::string(80, '*'));
}

void tof_zlt_output_window(float chi2, int n, std::span<const float> yobs,
                           std::span<const float> ycalc, std::span<const float> w) {
    const std::string data(lkrn_text::trim_right(fit_data_file_name));
    const auto dot = data.rfind('.');
    // Shared with other code through tof_diffraction; a data name without a dot leaves it empty.
    tofd::tof_base_name = dot == std::string::npos ? "" : data.substr(0, dot);
    if (!seam::window_exists(fit_window))
        fit_window = seam::create_text_window("Time of flight data profile refinement:", 0.5f,
                                              0.05f, 0.45f, 0.35f);
    // The result file takes its title from the input file when the fit came from one, and
    // otherwise from the selected pattern.
    const std::string title = fit_from_pik_file
                                  ? std::string(lkrn_text::trim_right(short_file_name))
                                  : first_pattern_name();
    to_unit(Unit_Ref, "");
    to_unit(Unit_Ref, " => TITLE: " + title);
    if (fit_done) {
        window("");
        window(std::string(120, '-'));
        window("");
    }
    window(" Data file            : " + data);
    if (!fit_from_pik_file) {
        window(" ");
        window(" => TITLE: " + first_pattern_name());
    } else {
        window(" Input parameters file: " + std::string(lkrn_text::trim_right(fit_input_file)));
        window(" ");
        window(" => TITLE: " + std::string(lkrn_text::trim_right(short_file_name)));
    }
    window("! TOF(init)    TOF(fin)    No. of Peaks ");
    window(f("(2F12.4,I9)", {tofd::tof_init, tofd::tof_fin, tofd::npeak_tof}));
    for (const auto &l : tof_parameter_lines())
        window(l);
    window("");
    const std::string head =
        "!    TOF-Bragg          d(A)     Intensity      Variance          FWHM"
        "         Alpha          Beta           Eta         HG**2            HG"
        "            HL        beta*G        beta*L         beta*";
    to_unit(Unit_Ref, head);
    window(head);
    // The three variance coefficients are stored from the highest power of d down: s2 is parameter
    // 3 and s0 is parameter 5.
    const float g1 = tofd::param(1), g2 = tofd::param(2), s2 = tofd::param(3), s1 = tofd::param(4),
                s0 = tofd::param(5), g6 = tofd::param(6);
    for (int k = 1; k <= tofd::npeak_tof; ++k) {
        // Six general parameters and the backgrounds come first, then six per peak: position,
        // intensity, and the shifts of variance, alpha, beta and eta.
        const int j = tofd::nbac_tof + 7 + 6 * (k - 1);
        // The spacing is taken as proportional to the flight time: 15000 with dtt1 = 7500 gives d
        // = 2.
        const float t = tofd::param(j), d = t / tofd::dtt1, in = tofd::param(j + 1);
        // The shared curve in d plus the peak's own shift: d = 2 with s2 = 1, s1 = 10, s0 = 5 and
        // no shift gives 16 + 40 + 5 = 61, and so a width of about 18.39.
        const float var = s2 * d * d * d * d + s1 * d * d + s0 + tofd::param(j + 2);
        // The model widens the peak by the variance's magnitude, so one below zero still
        // fitted a peak of that width: report it, not the NaN of a negative root.
        const float h = std::sqrt(8.0f * Ln2 * std::abs(var));
        // The general values apply to all peaks, and each peak adds its own shift to them.
        const float alpha = g1 + tofd::param(j + 3), beta = g2 + tofd::param(j + 4),
                    eta = g6 + tofd::param(j + 5);
        Widths wd;
        // Passing false means only the first root search can end the report here.
        if (!split_widths(h, eta, wd, false))
            return;
        const std::string line = f("(14F14.4)", {t, d, in, var, h, alpha, beta, eta, wd.hg * wd.hg,
                                                 wd.hg, wd.hl, wd.beta_g, wd.beta_l, wd.beta});
        to_unit(Unit_Ref, line);
        window(line);
        // The sigma vector counts from 0, so j - 1 is the position and j the intensity. The 14X
        // skips the d column, which puts each sigma under its own value.
        const std::string sigmas =
            f("(F14.4,14X,F14.4)", {tofd::tof_param_vector.sigma[std::size_t(j - 1)],
                                    tofd::tof_param_vector.sigma[std::size_t(j)]});
        to_unit(Unit_Ref, sigmas);
        window(sigmas);
    }
    window(" ");
    agreement_factors(chi2, n, yobs, ycalc, w, tofd::tof_fit_conditions.n_free);
    // This report writes peak rows to this one result unit, so no other needs flushing.
    if (rt::unit_opened(Unit_Ref))
        rt::flush_unit(Unit_Ref);
    const std::string fname = listed_base();
    window(" ");
    window(" Output files:");
    window("    . " + fname + "_PF.new:  input file with refined parameters ");
    window("    . " + fname + "_PF.out:  summary of the fitting procedure");
    window("    . " + fname +
           "_PF.ref:  refined profile parameters (positions, intensities, H ... )");
}

} // namespace curvista_fit
