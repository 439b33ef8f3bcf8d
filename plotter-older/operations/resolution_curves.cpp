/*
 * Tabulates instrument resolution widths at whole degrees of 2theta, writes them to .xy text files
 * and reads those files back for plotting. fwhm_calculation yields one curve from the modified
 * Caglioti formula; irf_calculation yields three, for the Gaussian, Lorentzian and combined
 * widths. Both take the same path: limits with an optional dialog, opening, heading lines, one row
 * per degree, closing, then read_back. select_irf_file leads into irf_calculation once a file has
 * been picked and read. Settings and outcomes travel through the shared curvista_params variables,
 * so the order of these steps matters.
 */
#include <cmath>
#include <string>

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/resolution.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;

namespace {

constexpr std::string_view Caption = "Curvista message: ";
constexpr int Hg_Unit = 41, Hl_Unit = 42, Hpv_Unit = 43, Caglioti_Unit = 44;

// Takes 2theta in degrees and gives theta in radians: 90 becomes 45 degrees, about 0.7854. The
// product is formed in double and rounded to float once, at the end.
float theta_of(float tth) {
    const double pi = 3.141592653589793, per_degree = 1.0 / 180.0;
    return static_cast<float>(0.5 * tth * pi * per_degree);
}

void data_line(int unit, float x, float width) {
    rt::write_unit(unit, "(1X,F6.2,1X,F8.4)", {x, width});
}
void problem_line(int unit, float x) {
    rt::write_unit(unit, "(1X,F6.2,1X,A)", {x, "problem"});
}
// Start, step and end of the rows that follow, as 10.0, 1.0 and 150.0 for the default limits. The
// fixed step of 1.0 must agree with the ++n of the loops that write the rows.
std::string range_line(const float limits[2]) {
    return rt::write_fmt("(A,3F6.1)", {"! ", limits[0], 1.0f, limits[1]});
}

// A chosen diffractometer keeps the last limits, but limits never set are asked for: a stale
// dialog_ok would otherwise draw one point at 2theta 0.
bool limits_wanted(float limits[2]) {
    return diffractometer_preset == 0 || (limits[0] == 0.0f && limits[1] == 0.0f);
}

// success_flag is cleared before each file, so after the loop it speaks for the last one, and the
// redraw and menu update hang on that. The files must be closed beforehand, since they are read
// again by name.
void read_back(std::initializer_list<const char *> files) {
    cp::current_format = 1;
    for (const char *f : files) {
        cp::data_file_name = f;
        cp::success_flag = 0;
        curvista_hooks::call("lecture_fichier", resolution_link().lecture_fichier);
    }
    if (cp::success_flag == 1) {
        if (resolution_link().dessin)
            resolution_link().dessin();
        else
            seam::redraw();
        if (resolution_link().modification_menus)
            resolution_link().modification_menus();
        else
            seam::update_menus();
    }
}

// Drops the fraction of a limit, at both ends of the row loops: limits of 10.7 and 20.9 give rows
// from 10 to 20.
int first_angle(float v) {
    return static_cast<int>(std::trunc(v));
}

} // namespace

// Squared width from parameters 4 to 7, then its root. With parameter 6 at 0.01 and the other
// three at 0, the width is 0.1 whatever the angle.
void caglioti_formula(float tth, float &fwhm) {
    const float th = theta_of(tth);
    const float t = std::tan(th);
    const float f2 =
        cw_param(4) * t * t + cw_param(5) * t + cw_param(6) + cw_param(7) / std::cos(th);
    // A negative square has no real root, so -0.1 goes back as a mark; fwhm_calculation recognises
    // it by its sign.
    if (f2 < 0) {
        seam::message_box("! Square of FWHM negative: check your U,V,W,Z parameters !", Caption);
        fwhm = -0.1f;
        return;
    }
    fwhm = std::sqrt(f2);
}

// Fifth root of a fifth-degree polynomial in both widths. With one width at 0 the result is the
// other one; with both at 1 the sum is 11.67 and the result about 1.635, less than their plain
// sum.
float tch_total_width(float hg, float hl) {
    const float s = hg * hg * hg * hg * hg + 2.69269f * hg * hg * hg * hg * hl +
                    2.42843f * hg * hg * hg * hl * hl + 4.47163f * hg * hg * hl * hl * hl +
                    0.07842f * hg * hl * hl * hl * hl + hl * hl * hl * hl * hl;
    return std::pow(s, 0.2f);
}

void fwhm_calculation() {
    // When the limits are kept, dialog_ok is not touched here and the test below uses the value
    // left by earlier code. Without an installed dialog the defaults of 10 and 150 count as
    // accepted.
    if (limits_wanted(fwhm_limits)) {
        fwhm_limits[0] = 10.0f;
        fwhm_limits[1] = 150.0f;
        cp::dialog_ok = resolution_link().caglioti_dialog
                            ? resolution_link().caglioti_dialog(fwhm_limits[0], fwhm_limits[1])
                            : true;
    }
    if (!cp::dialog_ok)
        return;
    const std::string file = "caglioti.xy";
    if (rt::open_unit_replacing(Caglioti_Unit, file) != 0) {
        seam::message_box("! Problem opening the " + file + " file !", Caption);
        return;
    }
    rt::write_unit(Caglioti_Unit, "(4(A,F7.4))",
                   {"! Instrumental resolution fonction: U = ", cp::resolution_u, " V = ",
                    cp::resolution_v, " W = ", cp::resolution_w, " Z = ", cp::resolution_z});
    rt::write_record(Caglioti_Unit, "! Modified Caglioti formula: (FWHM)2 = U*TAN2(theta) + "
                                    "V.TAN(theta) + W +Z/cos(theta)");
    rt::write_record(Caglioti_Unit, range_line(fwhm_limits));
    // Both ends are included: 10 to 150 makes 141 rows.
    for (int n = first_angle(fwhm_limits[0]); n <= first_angle(fwhm_limits[1]); ++n) {
        const float x = static_cast<float>(n);
        float fwhm = 0;
        caglioti_formula(x, fwhm);
        // The curve stops at the first angle without a real width. Rows already written stay, and
        // the file is still closed and read back.
        if (fwhm < 0) {
            problem_line(Caglioti_Unit, x);
            break;
        }
        data_line(Caglioti_Unit, x, fwhm);
    }
    seam::message_box("Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file",
                      Caption);
    // Closing comes before read_back so that the rows are in the file when it is read. A failed
    // close leaves fwhm_curve_shown as it was and skips the reading.
    if (rt::close_unit(Caglioti_Unit) != 0) {
        seam::message_box("! Problem writing the " + file + " file !", Caption);
        return;
    }
    cp::fwhm_curve_shown = true;
    read_back({"caglioti.xy"});
}

void irf_calculation() {
    const int kind = cp::irf_kind;
    if (kind != 1 && kind != -1 && kind != 4 && kind != 8)
        return;
    if (limits_wanted(irf_limits)) {
        irf_limits[0] = 10.0f;
        irf_limits[1] = 150.0f;
        Resolution_Link &l = resolution_link();
        // The tabulated kinds 4 and 8 share one dialog; the formula kinds 1 and -1 share the
        // other, which is also told the kind.
        if (kind == 4 || kind == 8)
            cp::dialog_ok =
                l.irf_ireso_4_dialog ? l.irf_ireso_4_dialog(irf_limits[0], irf_limits[1]) : true;
        else
            cp::dialog_ok =
                l.irf_hg_hl_dialog ? l.irf_hg_hl_dialog(irf_limits[0], irf_limits[1], kind) : true;
    }
    if (!cp::dialog_ok)
        return;
    const char *const names[3] = {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"};
    const int units[3] = {Hg_Unit, Hl_Unit, Hpv_Unit};
    for (int f = 0; f < 3; ++f)
        if (rt::open_unit_replacing(units[f], names[f]) != 0) {
            // All three files must open before a row is written. If the third fails, the first two
            // units are closed here, so none stays occupied.
            for (int g = 0; g < f; ++g)
                rt::close_unit(units[g], false);
            seam::message_box(std::string("! Problem opening the ") + names[f] + " file !",
                              Caption);
            return;
        }
    const std::string dashes = "!  " + std::string(65, '-');
    const std::string u_line =
        rt::write_fmt("(3(A,F7.4))", {"!      U = ", cp::resolution_u, ";  V = ", cp::resolution_v,
                                      ";  W = ", cp::resolution_w});
    const std::string x_line =
        rt::write_fmt("(3(A,F7.4))", {"!      X = ", cp::resolution_x, ";  Y = ", cp::resolution_y,
                                      ";  Z = ", cp::resolution_z});
    auto put = [](int unit, std::string_view line) { rt::write_record(unit, line); };
    put(Hg_Unit, "!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
    put(Hl_Unit, "!  LORENTZIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
    put(Hpv_Unit, "!  VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
    for (int u : units) {
        put(u, dashes);
        put(u, "!  Instrumental resolution fonction:");
    }
    // In the Gaussian and Lorentzian files, the formula in parentheses is the one belonging to the
    // companion file. Kinds 4 and 8 come from a table and get no formula lines.
    if (kind == 1) {
        put(Hg_Unit, "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W");
        put(Hg_Unit, "!   (HL    = X.tan(theta) + Y/cos(theta) + Z)");
        put(Hg_Unit, u_line);
        put(Hl_Unit, "!   (HG**2 = U.tan**2(theta) + V.tan(theta) + W)");
        put(Hl_Unit, "!   HL    = X.tan(theta) + Y/cos(theta) + Z");
        put(Hpv_Unit, "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W");
        put(Hpv_Unit, "!   HL    = X.tan(theta) + Y/cos(theta) + Z");
    } else if (kind == -1) {
        put(Hg_Unit, "!   FWHM**2 = U.tan**2(theta) + V.tan(theta) + W");
        put(Hg_Unit, "!   (ETA     = Eta_0 + X.2theta  + Y.2theta**2)");
        put(Hg_Unit, u_line);
        put(Hl_Unit, "!   (FWHM**2 = U.tan**2(theta) + V.tan(theta) + W)");
        put(Hl_Unit, "!   ETA     = Eta_0 + X.2theta  + Y.2theta**2");
        put(Hpv_Unit, "!   FWHM**2 = U.tan**2(theta) + V.tan(theta) + W");
        put(Hpv_Unit, "!   ETA     = Eta_0 + X.2theta  + Y.2theta**2");
    }
    put(Hl_Unit, x_line);
    put(Hpv_Unit, "!   T.C.H.: H = f(HG; HL)");
    for (int u : units)
        put(u, range_line(irf_limits));

    for (int n = first_angle(irf_limits[0]); n <= first_angle(irf_limits[1]); ++n) {
        const float x = static_cast<float>(n);
        float hg = 0, hl = 0;
        // Tabulated kinds interpolate both widths at x by cubic splines through the
        // nb_ireso_points rows that table_read stored.
        if (kind == 4 || kind == 8) {
            math::interpolation_cubic_spline(cp::X_IRESO_4.all(), cp::HG_IRESO_4.all(),
                                             nb_ireso_points, x, hg);
            math::interpolation_cubic_spline(cp::X_IRESO_4.all(), cp::HL_IRESO_4.all(),
                                             nb_ireso_points, x, hl);
        } else {
            // For kind -1 the mixing value follows 2theta in degrees and is handed over before the
            // widths are asked for. With X = 0.1, Y = 0.002 and Z = 0 it is 0.2 at 50 degrees.
            if (kind == -1 && resolution_link().set_current_eta)
                resolution_link().set_current_eta(cp::resolution_x + cp::resolution_y * x +
                                                  cp::resolution_z * static_cast<float>(n) *
                                                      static_cast<float>(n));
            // Preset to a negative width, so that without an installed calcul_hg_hl the loop ends
            // at its first angle with a problem row instead of writing zeros.
            hg = -0.1f;
            if (resolution_link().calcul_hg_hl)
                resolution_link().calcul_hg_hl(x, hg, hl);
            if (hg < 0) {
                problem_line(Hg_Unit, x);
                break;
            }
        }
        data_line(Hg_Unit, x, hg);
        data_line(Hl_Unit, x, hl);
        data_line(Hpv_Unit, x, tch_total_width(hg, hl));
    }
    seam::message_box("\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files "
                      "have been created",
                      "Curvista message:");
    int status = 0;
    // Each unit is closed even after a failure, and the first nonzero status is the one kept.
    for (int u : units) {
        const int s = rt::close_unit(u);
        status = status != 0 ? status : s;
    }
    if (status != 0) {
        seam::message_box("! Problem writing the IRF_HG.xy, IRF_HL.xy and IRF_Hpv.xy files !",
                          Caption);
        return;
    }
    cp::irf_curve_shown = true;
    cp::irf_loaded = true;
    read_back({"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"});
}

bool select_irf_file(std::string_view mode) {
    cp::dialog_ok = false;
    const seam::File_Filter filters[] = {{"IRF files", "*.IRF"}};
    std::string name = cp::irf_file_name;
    // The dialog works on a copy, so cancelling leaves the stored file name alone.
    if (seam::open_file_name(name, "Select an IRF file:", cp::working_directory, filters) == 0)
        return false;
    cp::irf_file_name = name;
    // Has to precede the reading: it sets irf_kind and the data type flags by which read_irf_file
    // picks its reader.
    select_ireso_value();
    if (!cp::dialog_ok)
        return false;
    read_irf_file("yes");
    const int kind = cp::irf_kind;
    // Taken before irf_calculation, whose read_back clears success_flag again; the returned value
    // thus tells of the IRF file and not of the curves.
    const bool read = cp::success_flag == 1;
    if (read && mode == "calc" && (kind == 1 || kind == -1 || kind == 4 || kind == 8))
        irf_calculation();
    return read;
}

} // namespace curvista_operations
