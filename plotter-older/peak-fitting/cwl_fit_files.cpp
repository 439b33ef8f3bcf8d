/*
 * Writes what a finished fit leaves on disk: the refined job in the input layout, and a table of
 * the fitted points with observed, calculated, difference and background values. Both writers take
 * parameters, flags and wavelengths from the job's module data, so they must run after the fit and
 * before another job overwrites it. The table also needs the per-peak widths and mixings of the
 * last pass. A file that cannot be opened is skipped without telling the caller.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace rt = lkrn_runtime;

namespace {

// Entry i - 1 labels global parameter i, so the order here must follow parameters 1 to 9 of the
// vector.
const char *const Global_Labels[9] = {
    " <= Kalph2/Kalph1 ratio      &  Flag ", " <= Asymmetry parameter(S_L) &",
    " <= Asymmetry parameter(D_L) &",        " <= Parameter  U             &",
    " <= Parameter  V             &",        " <= Parameter  W             &",
    " <= Parameter  Z             &",        " <= Parameter Eta0           &",
    " <= Parameter  X             &"};

void put(int unit, std::string_view fmt, const rt::OutList &items) {
    rt::write_record(unit, rt::write_fmt(fmt, items));
}

void write_refined_input(const std::string &file, int inst_code, float chi2) {
    const int u = Unit_New;
    if (rt::open_unit_replacing(u, file) != 0)
        return;
    std::string name, dir;
    macros::get_name_directory(fit_data_file_name, name, dir);
    const auto &c = cwpv::cwl_fit_conditions;
    rt::write_record(u, " => TITLE: " + std::string(lkrn_text::trim_right(name)));
    rt::write_record(u, "! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight "
                        "Corr Constr  Percent   IRF");
    // The values follow the heading above: nbac to corr_limit_pct fill the nine I6 fields, then
    // come the constraint switch, the percentage and the IRF switch. max_change_pct is rounded to
    // a whole number, so 12.6 is written as 13.
    put(u, "(2F10.4,9I6,1X,I6,3X,I6,I6)",
        {cwpv::ain, cwpv::afin, cwpv::nbac, cwpv::npeak, c.max_cycles, cwpv::inte, inst_code,
         cwpv::jobt, cwpv::cont, c.weight_mode, c.corr_limit_pct, c.box_constrained ? 1 : 0,
         int(std::lround(c.max_change_pct)), create_irf_file ? 1 : 0});
    put(u, "(2F12.6,A)", {cwpv::lambda1, cwpv::lambda2, "  <=  Lambda1 & Lambda2"});
    rt::write_record(u, "!  Global Profile Parameters:");
    for (int i = 1; i <= 9; ++i) {
        const std::string label = std::string(Global_Labels[i - 1]) + "    \"  ";
        put(u, "(F16.6,4X,I2,5X,A)", {cwpv::param(i), int(cwpv::code(i)), label});
    }
    rt::write_record(u, "!  Background Parameters:");
    rt::write_record(u, "!    2Theta/TOF/Energy   Background    Flag");
    // Background heights follow the nine globals in the vector: point 1 is parameter 10, point 2
    // is parameter 11. Their positions are held apart in bac_pos.
    for (int j = 1; j <= cwpv::nbac; ++j)
        put(u, "(2F14.4,I6)",
            {cwpv::bac_pos[std::size_t(j - 1)], cwpv::param(9 + j), int(cwpv::code(9 + j))});
    rt::write_record(u, "!  Reflection Parameters:");
    rt::write_record(u, "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
    for (int j = 1; j <= cwpv::npeak; ++j) {
        // Each peak takes four parameters in a row. With two background points the first peak
        // holds 12 to 15 and the second starts at 16.
        const int k = cwpv::first_peak_cw() + 4 * (j - 1);
        put(u, "(F14.6,F14.2,2F14.6,4I3)",
            {cwpv::param(k), cwpv::param(k + 1), cwpv::param(k + 2), cwpv::param(k + 3),
             int(cwpv::code(k)), int(cwpv::code(k + 1)), int(cwpv::code(k + 2)),
             int(cwpv::code(k + 3))});
    }
    put(u, "(A,E14.6)", {"!  Chi2 = ", chi2});
    rt::close_unit(u);
}

void write_result_file(const std::string &file, int n, std::span<const float> x,
                       std::span<const float> yobs, std::span<const float> ycalc) {
    float ymin = 1e9f, ymax = -1e9f;
    for (int i = 0; i < n; ++i) {
        ymin = std::min(ymin, yobs[std::size_t(i)]);
        ymax = std::max(ymax, yobs[std::size_t(i)]);
    }
    const float r = ymax - ymin;
    // Levels below the data, scaled to the observed span. Counts from 100 to 1100 give r = 1000,
    // so the Bragg marks sit at 0 and the zero of the difference curve at -100.
    const float bragg = ymin - 0.1f * r;
    const float diff = ymin - 0.2f * r;
    const int u = Unit_Zlt;
    if (rt::unit_opened(u))
        rt::close_unit(u);
    if (rt::open_unit_replacing(u, file) != 0)
        return;
    const std::string title(lkrn_text::trim_right(cwpv::fit_title));
    // A title that already carries the heading is written as it is, so that the heading does not
    // appear twice.
    if (fit_from_pik_file && title.find("=> TITLE:") != std::string::npos)
        rt::write_record(u, title);
    else if (fit_from_pik_file)
        rt::write_record(u, " => TITLE: " + title);
    else
        rt::write_record(u, " => TITLE: " + std::string(lkrn_text::trim_right(cp::title_text)));
    std::string name, dir;
    macros::get_name_directory(fit_data_file_name, name, dir);
    // choose_fit_data_file reads this second record and the Instrm record after it back by
    // position, taking the text after the first colon. A line added before or between them would
    // break that.
    rt::write_record(u, " => Data file name: " + std::string(lkrn_text::trim_right(dir)) +
                            std::string(lkrn_text::trim_right(name)));
    put(u, "(A,I4)", {" => Instrm        : ", cp::current_format});
    put(u, "(A,2F9.5)", {" => Lambda(1&2)   : ", cwpv::lambda1, cwpv::lambda2});
    put(u, "(A,I9)", {" => Numb.of.points: ", n});
    put(u, "(A,I9)", {" => Numb.of.peaks : ", cwpv::npeak});
    rt::write_record(u, "    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  "
                        "Intensity   FWHM    Eta");
    // Peak values share the rows of the first points, with no link between a row's point and its
    // peak: three peaks fill rows 0 to 2. With fewer points than peaks, the peaks beyond n are
    // left out.
    const int with_peak = std::min(cwpv::npeak, n);
    for (int i = 0; i < n; ++i) {
        const auto ui = std::size_t(i);
        const float b = cwpv::backa_cwl(x[ui]);
        if (i < with_peak) {
            const int k = cwpv::first_peak_cw() + 4 * i;
            put(u, "(F10.4,4F10.2,F10.4,F10.2,1X,F10.2,2F8.4)",
                {x[ui], yobs[ui], ycalc[ui], yobs[ui] - ycalc[ui] + diff, b, cwpv::param(k), bragg,
                 cwpv::param(k + 1), cwpv::fwhm_peak[ui], cwpv::eta_peak[ui]});
        } else {
            put(u, "(F10.4,4F10.2)", {x[ui], yobs[ui], ycalc[ui], yobs[ui] - ycalc[ui] + diff, b});
        }
    }
    rt::close_unit(u);
}

} // namespace

void cwl_output_files(int n, std::span<const float> x, std::span<const float> yobs,
                      std::span<const float> ycalc, int inst_code, float chi2) {
    write_refined_input(cwpv::file_code + "_PF.new", inst_code, chi2);
    write_result_file(file_code_of(fit_data_file_name) + "_PF.ZLT", n, x, yobs, ycalc);
}

} // namespace curvista_fit
