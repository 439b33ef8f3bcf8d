/*
 * Saves the current peak fit as fixed-column text input, one layout for constant wavelength data
 * and one for time of flight data. Each saver opens unit 12 on a fixed file name, writes a title,
 * a control record and the parameters with their refinement flags, then closes the unit. The
 * values come straight from the shared state of the two fit namespaces, so the fit has to be
 * loaded there first. The time of flight body is split in two: one function builds the parameter
 * lines, another writes the whole content to a unit that its caller opens and closes.
 */
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace tofd = tof_diffraction;
namespace rt = lkrn_runtime;

namespace {

constexpr int Unit_Zolta = 12;

void put(int unit, std::string_view fmt, const rt::OutList &items) {
    rt::write_record(unit, rt::write_fmt(fmt, items));
}

// The suite code of the last loaded pattern, the job's own when no pattern is loaded.
int last_pattern_code(int fallback) {
    // KS_format is read with an index from 1. With NPAT at 0, or beyond the size of KS_format, the
    // index would be out of range, so the job's own code is used.
    if (cp::NPAT >= 1 && cp::NPAT <= cp::KS_format.size())
        return cp::KS_format(cp::NPAT);
    return fallback;
}

std::string title_of(const std::string &file) {
    std::string name, dir;
    macros::get_name_directory(file, name, dir);
    return "TITLE: " + std::string(lkrn_text::trim(name));
}

bool open_replacing(const std::string &file) {
    // A result of 0 means the unit is open. On failure the user is told here, so callers just
    // return, with no record written and no unit to close.
    if (rt::open_unit_replacing(Unit_Zolta, file) == 0)
        return true;
    curvista_seam::message_box(" ! Problem creating the " + file + " file !", "Curvista message:");
    return false;
}

} // namespace

void save_as_zolta_cwl_file() {
    const int u = Unit_Zolta;
    if (!open_replacing("old_zolta_CWL.pik"))
        return;
    const auto &c = cwpv::cwl_fit_conditions;
    rt::write_record(u, title_of(cp::data_file_name));
    // Only job types 2 and 4 give mode 2; job type 3, for example, gives 1.
    const int wave_mode = cwpv::jobt == 2 || cwpv::jobt == 4 ? 2 : 1;
    put(u, "(2f10.4,8i6)",
        {cwpv::ain, cwpv::afin, cwpv::nbac, cwpv::npeak, c.max_cycles, cwpv::inte,
         last_pattern_code(cwpv::inst), wave_mode, cwpv::cont, c.weight_mode});
    float mean = 0.0f;
    for (int j = 1; j <= cwpv::npeak; ++j) {
        // Each peak takes four consecutive parameters. If the first peak starts at 20, peak 3
        // starts at 20 + 4 * 2 = 28.
        const int k = cwpv::first_peak_cw() + 4 * (j - 1);
        float h = 0;
        calcul_fwhm(cwpv::param(k), k, h);
        mean += h;
    }
    // With no peaks the division is skipped and the mean width is written as 0.
    if (cwpv::npeak > 0)
        mean /= float(cwpv::npeak);
    put(u, "(8f12.6)",
        {cwpv::lambda1, cwpv::lambda2, cwpv::param(4), cwpv::param(5), cwpv::param(6),
         cwpv::param(7), mean, cwpv::param(8)});
    // The 24 blanks span the two 12-wide wavelength fields of the record above, which have no
    // flag.
    put(u, "(24x,2i10,4i8)",
        {int(cwpv::code(4)), int(cwpv::code(5)), int(cwpv::code(6)), int(cwpv::code(7)),
         c.max_cycles, int(cwpv::code(8))});
    // The four values of a peak are followed by their four flags in the same order, so both must
    // use the same k.
    for (int j = 1; j <= cwpv::npeak; ++j) {
        const int k = cwpv::first_peak_cw() + 4 * (j - 1);
        put(u, "(f14.6,f14.2,2f14.6,4i3)",
            {cwpv::param(k), cwpv::param(k + 1), cwpv::param(k + 2), cwpv::param(k + 3),
             int(cwpv::code(k)), int(cwpv::code(k + 1)), int(cwpv::code(k + 2)),
             int(cwpv::code(k + 3))});
    }
    rt::close_unit(u);
}

std::vector<std::string> tof_parameter_lines() {
    std::vector<std::string> l;
    auto put_line = [&](std::string_view fmt, const rt::OutList &items) {
        l.push_back(rt::write_fmt(fmt, items));
    };
    put_line("(F14.6,A)", {tofd::dtt1, "  <=  d to T.O.F. coefficient"});
    l.push_back("!  Global Profile Parameters:");
    // Label i - 1 belongs to parameter i; the order here must follow that of parameters 1 to 6.
    static const char *const labels[6] = {
        " <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ", " <= Sig-2        &   ''   ",
        " <= Sig-1        &   ''   ", " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   "};
    for (int i = 1; i <= 6; ++i)
        put_line("(F14.4,4X,I2,5X,A)", {tofd::param(i), int(tofd::code(i)), labels[i - 1]});
    l.push_back("!  Background Parameters:");
    l.push_back("!       TOF        Background   Flag ");
    // Positions sit in an array counted from 0, while intensities follow the six global
    // parameters: point 1 pairs bac_pos_tof[0] with param(7).
    for (int j = 1; j <= tofd::nbac_tof; ++j)
        put_line("(2F14.4,I6)", {tofd::bac_pos_tof[std::size_t(j - 1)], tofd::param(6 + j),
                                 int(tofd::code(6 + j))});
    l.push_back("!  Reflection Parameters:");
    l.push_back("!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     "
                "Shift-Eta   Flags");
    for (int j = 1; j <= tofd::npeak_tof; ++j) {
        // Peaks start after the six global and nbac_tof background parameters, six values each.
        // With 10 background points, peak 1 takes 17 to 22 and peak 2 starts at 23.
        const int k = tofd::nbac_tof + 7 + 6 * (j - 1);
        put_line("(6F14.4,2X,6I2)",
                 {tofd::param(k), tofd::param(k + 1), tofd::param(k + 2), tofd::param(k + 3),
                  tofd::param(k + 4), tofd::param(k + 5), int(tofd::code(k)),
                  int(tofd::code(k + 1)), int(tofd::code(k + 2)), int(tofd::code(k + 3)),
                  int(tofd::code(k + 4)), int(tofd::code(k + 5))});
    }
    return l;
}

void write_tof_parameter_file(int unit, int jobt, int constr) {
    const int u = unit;
    const auto &c = tofd::tof_fit_conditions;
    rt::write_record(u, "TITLE: " + std::string(lkrn_text::trim(short_file_name)));
    rt::write_record(u, "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont "
                        "Weight Corr Constr Percent ");
    // The percentage is rounded to an integer because its column is an I6 field: 12.5 is written
    // as 13.
    put(u, "(2F15.4,11I6)",
        {tofd::tof_init, tofd::tof_fin, tofd::nbac_tof, tofd::npeak_tof, c.max_cycles,
         last_pattern_code(tofd::inst_tof), jobt, tofd::cont_tof, c.weight_mode, c.corr_limit_pct,
         constr, int(std::lround(c.max_change_pct))});
    for (const auto &l : tof_parameter_lines())
        rt::write_record(u, l);
}

void save_as_zolta_tof_file() {
    if (!open_replacing("old_zolta_TOF.pik"))
        return;
    write_tof_parameter_file(Unit_Zolta, 1, 0);
    rt::close_unit(Unit_Zolta);
}

} // namespace curvista_fit
