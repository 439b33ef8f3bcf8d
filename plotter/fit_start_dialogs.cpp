/*
 * Lets the user edit the starting values of a constant-wavelength profile fit and packs them into
 * the parameter vector. Cwl_Fit_Start_Dialog first has Cwl_Start_Model settle the peak count and
 * background points, then fill_controls copies Fit_Model into the grids, and after OK accept reads
 * them back into Fit_Model, Fit_Conditions and Fit_Vector. The grids have no link to the model
 * beyond their control and column numbers, so Register_Fit_Start_Resources, fill_controls and
 * accept must agree on these.
 */
#include "plotter/fit_start_dialogs.h"

#include <cmath>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "gui-engine/message_windows/message_windows.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/format.h"
#include "plotter/fit_model.h"
#include "plotter/fit_pik.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;

namespace {

constexpr int Cw_Dialog = 170;
// Radio_None + 1 and + 2 belong to the other two radio buttons and Cycles + 100 to a label, so new
// controls must keep clear of 1622, 1623 and 1712.
constexpr int Cycles = 1612, Radio_None = 1621, Background_Grid = 1624, Wave_Grid = 1614,
              Profile_Grid = 1615, Asym_Grid = 1619, Peak_Grid = 1625, Save_Calc = 1737,
              Plot_Peaks = 1738, Ok_Button = 1, Cancel_Button = 2;
constexpr float Height_Fwhm_To_Area = 1.6064467f;

void put_real(int grid, int col, int row, float v) {
    w::WGridPutCellReal(grid, col, row, v);
}
// ok is only ever lowered, so one flag can gather a whole row of reads. The caller must set it
// true first.
float get_real(int grid, int col, int row, bool &ok) {
    float v = 0;
    w::WGridGetCellReal(grid, col, row, v);
    if (!std::isfinite(v))
        ok = false;
    return v;
}
int get_check(int grid, int col, int row) {
    int s = 0;
    w::WGridGetCellCheckBox(grid, col, row, s);
    return s != 0 ? 1 : 0;
}

void fill_controls() {
    const auto &f = Fit_Model;
    w::WDialogPutInteger(Cycles, f.n_cycles);
    w::WDialogPutRadioButton(Radio_None);
    // Grid rows and columns count from 1 and the model's arrays from 0, hence the j - 1 below.
    w::WGridRows(Background_Grid, std::max(f.n_bac, 2));
    for (int j = 1; j <= f.n_bac; ++j) {
        const auto &p = f.bg_points[static_cast<std::size_t>(j - 1)];
        put_real(Background_Grid, 1, j, p.x);
        put_real(Background_Grid, 2, j, p.y);
        w::WGridPutCellCheckBox(Background_Grid, 3, j, f.bg_code[static_cast<std::size_t>(j - 1)]);
    }
    for (int grid : {Wave_Grid, Profile_Grid, Asym_Grid})
        w::WGridRows(grid, 1);
    put_real(Wave_Grid, 1, 1, f.lambda[0]);
    put_real(Wave_Grid, 2, 1, f.lambda[1]);
    put_real(Wave_Grid, 3, 1, f.ka2_ratio);
    w::WGridPutCellCheckBox(Wave_Grid, 4, 1, f.ka2_ratio_code);
    // Values sit in the odd columns and their refinement ticks in the even ones: i = 0 uses
    // columns 1 and 2, i = 5 uses 11 and 12.
    for (int i = 0; i < 6; ++i) {
        put_real(Profile_Grid, 2 * i + 1, 1, f.global_par[static_cast<std::size_t>(i)]);
        w::WGridPutCellCheckBox(Profile_Grid, 2 * i + 2, 1,
                                f.global_code[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 2; ++i) {
        put_real(Asym_Grid, 2 * i + 1, 1, f.asym[static_cast<std::size_t>(i)]);
        w::WGridPutCellCheckBox(Asym_Grid, 2 * i + 2, 1, f.asym_code[static_cast<std::size_t>(i)]);
    }
    const int rows = std::max(f.n_peaks, 5);
    w::WGridRows(Peak_Grid, rows);
    for (int k = 1; k <= f.n_peaks; ++k) {
        const auto &p = f.peaks[static_cast<std::size_t>(k - 1)];
        // Unless the peaks came from a .pik file or a finished fit is shown, the stored intensity
        // is scaled for display by the width and the factor: 100 with a width of 0.2 appears as
        // about 32.13.
        const float inten = f.pik_loaded || f.final_shown
                                ? p.intensity
                                : p.intensity * p.shift_width * Height_Fwhm_To_Area;
        w::WGridPutCellCheckBox(Peak_Grid, 1, k, p.in_fit != 0 ? 1 : 0);
        const float values[] = {p.pos, inten, p.shift_width, p.shift_eta};
        for (int q = 0; q < 4; ++q) {
            put_real(Peak_Grid, 2 * q + 2, k, values[q]);
            w::WGridPutCellCheckBox(Peak_Grid, 2 * q + 3, k, p.codes[static_cast<std::size_t>(q)]);
        }
    }
    // Padding rows: with 3 peaks, rows 4 and 5 get this state in all nine columns. accept stops at
    // n_peaks and does not read them.
    for (int k = f.n_peaks + 1; k <= rows; ++k)
        for (int c = 1; c <= 9; ++c)
            w::WGridStateCell(Peak_Grid, c, k, 2);
    w::WDialogPutCheckBox(Save_Calc, f.save_calc ? 1 : 0);
    w::WDialogPutCheckBox(Plot_Peaks, f.plot_peaks ? 1 : 0);
}

// The OK steps: false with the message when a row closes the dialog.
bool accept(std::string &message) {
    // Values go into the model as they are read, and a false return does not undo those already
    // stored.
    auto &f = Fit_Model;
    auto &v = Fit_Vector;
    w::WDialogGetInteger(Cycles, f.n_cycles);
    Fit_Conditions.max_cycles = f.n_cycles;
    // The answer is the button's position in its group, 1 for None, 2 for .IRF and 3 for .IPC, not
    // its control number. The starting value therefore selects neither file.
    int radio = Radio_None;
    w::WDialogGetRadioButton(Radio_None, radio);
    f.write_irf = radio == 2;
    f.write_ipc = radio == 3;
    int box = 0;
    w::WDialogGetCheckBox(Save_Calc, box);
    f.save_calc = box != 0;
    w::WDialogGetCheckBox(Plot_Peaks, box);
    f.plot_peaks = box != 0;
    for (int j = 1; j <= f.n_bac; ++j) {
        auto &p = f.bg_points[static_cast<std::size_t>(j - 1)];
        bool ok = true;
        p.x = get_real(Background_Grid, 1, j, ok);
        p.y = get_real(Background_Grid, 2, j, ok);
        // A bad background row is reported and loses its refinement tick, but the loop goes on;
        // errors in the three one-row grids end accept instead.
        int flag = 0;
        if (ok)
            flag = get_check(Background_Grid, 3, j);
        else
            lkrn_gui_messages::Error_Message(rt::write_fmt(
                "(a,i4,a)", {" Error in the Background parameters on line: ", j, "!"}));
        // Layout of the vector: 0 the intensity ratio, 1 and 2 the asymmetry, 3 to 8 the profile
        // parameters, the background levels from 9 on, then four entries per fitted peak. The
        // first background point, j = 1, lands in 9.
        v.value[static_cast<std::size_t>(8 + j)] = p.y;
        v.code[static_cast<std::size_t>(8 + j)] = static_cast<std::int16_t>(flag);
        f.bg_code[static_cast<std::size_t>(j - 1)] = flag;
    }
    bool ok = true;
    f.lambda[0] = get_real(Wave_Grid, 1, 1, ok);
    f.lambda[1] = get_real(Wave_Grid, 2, 1, ok);
    f.ka2_ratio = get_real(Wave_Grid, 3, 1, ok);
    if (!ok) {
        message = " Error in the wavelength fields!";
        return false;
    }
    f.ka2_ratio_code = get_check(Wave_Grid, 4, 1);
    v.value[0] = f.ka2_ratio;
    v.code[0] = static_cast<std::int16_t>(f.ka2_ratio_code);
    // Equal wavelengths mean a single line. Otherwise the ratio is second over first: 1.5406 and
    // 1.5444 give about 1.0025.
    if (std::fabs(f.lambda[0] - f.lambda[1]) < 1.0e-6f) {
        f.job = 0;
        f.lambda_ratio = 1;
    } else {
        f.job = 1;
        f.lambda_ratio = f.lambda[1] / f.lambda[0];
    }
    for (int i = 0; i < 6; ++i)
        f.global_par[static_cast<std::size_t>(i)] = get_real(Profile_Grid, 2 * i + 1, 1, ok);
    if (!ok) {
        message = " Errors in the Profiles parameters!";
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        f.global_code[static_cast<std::size_t>(i)] = get_check(Profile_Grid, 2 * i + 2, 1);
        v.value[static_cast<std::size_t>(3 + i)] = f.global_par[static_cast<std::size_t>(i)];
        v.code[static_cast<std::size_t>(3 + i)] =
            static_cast<std::int16_t>(f.global_code[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 2; ++i)
        f.asym[static_cast<std::size_t>(i)] = get_real(Asym_Grid, 2 * i + 1, 1, ok);
    if (!ok) {
        message = " Errors in the Asymmetry parameters!";
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        f.asym_code[static_cast<std::size_t>(i)] = get_check(Asym_Grid, 2 * i + 2, 1);
        v.value[static_cast<std::size_t>(1 + i)] = f.asym[static_cast<std::size_t>(i)];
        v.code[static_cast<std::size_t>(1 + i)] =
            static_cast<std::int16_t>(f.asym_code[static_cast<std::size_t>(i)]);
    }
    int included = 0;
    for (int k = 1; k <= f.n_peaks; ++k) {
        auto &p = f.peaks[static_cast<std::size_t>(k - 1)];
        // The row is read into locals first, so a bad one leaves the peak's old values alone and
        // only drops it from the fit.
        bool row_ok = true;
        const float pos = get_real(Peak_Grid, 2, k, row_ok);
        const float inten = get_real(Peak_Grid, 4, k, row_ok);
        const float sw = get_real(Peak_Grid, 6, k, row_ok);
        const float se = get_real(Peak_Grid, 8, k, row_ok);
        if (!row_ok) {
            lkrn_gui_messages::Error_Message(
                rt::write_fmt("(a,i4,a)", {" Error in the Peak parameters on line: ", k, "!"}));
            p.in_fit = 0;
            p.codes.fill(0);
            continue;
        }
        p.pos = pos;
        p.intensity = inten;
        p.shift_width = sw;
        p.shift_eta = se;
        p.in_fit = get_check(Peak_Grid, 1, k);
        for (int q = 0; q < 4; ++q)
            p.codes[static_cast<std::size_t>(q)] = get_check(Peak_Grid, 2 * q + 3, k);
        if (p.in_fit == 0)
            continue;
        // Peaks are packed without gaps, by included and not by row. With 4 background points the
        // first fitted peak takes 13 to 16 and the next 17 to 20, even if an unticked row lies
        // between them.
        const auto at = static_cast<std::size_t>(f.n_bac + 9 + 4 * included);
        const float values[] = {p.pos, p.intensity, p.shift_width, p.shift_eta};
        for (std::size_t q = 0; q < 4; ++q) {
            v.value[at + q] = values[q];
            v.code[at + q] = static_cast<std::int16_t>(p.codes[q]);
        }
        ++included;
    }
    // One past the last entry in use: 4 background points and 2 fitted peaks give 21. Entries
    // beyond it are not cleared.
    v.n_par = f.n_bac + 9 + 4 * included;
    v.codes_are_numbers = false;
    Set_Cwl_Parameter_Names(v, f.n_bac, included);
    return true;
}

} // namespace

namespace detail {

bool Cwl_Start_Model(std::string &message) {
    auto &f = Fit_Model;
    if (f.n_bg_points < 1) {
        message = "ERROR: The background line is not yet selected!";
        return false;
    }
    // Only the count is taken over; the entries of f.peaks are not filled here. With nothing
    // picked, the existing n_peaks stands.
    if (f.n_picked != 0)
        f.n_peaks = f.n_picked;
    if (f.n_peaks == 0) {
        message = "ERROR: No peak has been selected!";
        return false;
    }
    if (!lkrn_powderprofiles_finger::Tables_Ready)
        lkrn_powderprofiles_finger::init_prof_val();
    // With more than two points the background is used as it is, and the range ends are taken from
    // its first and last point, which must therefore be the outermost ones.
    if (f.n_bg_points > 2) {
        f.n_bac = f.n_bg_points;
        f.x_ini = f.bg_points[0].x;
        f.y_ini = f.bg_points[0].y;
        f.x_fin = f.bg_points[static_cast<std::size_t>(f.n_bac - 1)].x;
        f.y_fin = f.bg_points[static_cast<std::size_t>(f.n_bac - 1)].y;
        return true;
    }
    // A background line only: the range ends and the levels under every other picked peak.
    // A .pik file's peaks were never picked on the plot (the picked list holds whatever an
    // earlier search left), so its line keeps just its own points.
    const int m = f.pik_loaded ? 0 : f.n_picked / 2;
    f.bg_points[0] = {f.x_ini, f.y_ini};
    // With 5 picked peaks m is 2: picked 0 and 2 supply the inner points, and with the two range
    // ends n_bac becomes 4.
    for (int q = 0; q < m; ++q) {
        const auto &pk = f.picked[static_cast<std::size_t>(std::min(2 * q, f.n_picked - 1))];
        f.bg_points[static_cast<std::size_t>(q + 1)] = {pk.position, pk.background};
    }
    f.bg_points[static_cast<std::size_t>(m + 1)] = {f.x_fin, f.y_fin};
    // n_bg_points rises too, so once inner points exist a later call takes the branch above and
    // keeps them.
    f.n_bac = f.n_bg_points = m + 2;
    return true;
}

} // namespace detail

void Cwl_Fit_Start_Dialog(bool &error) {
    // Stays true on every early way out; a cancel also ends as an error, though without a message.
    error = true;
    std::string message;
    if (!detail::Cwl_Start_Model(message)) {
        lkrn_gui_messages::Error_Message(message);
        return;
    }
    w::WDialogLoad(Cw_Dialog);
    fill_controls();
    w::WDialogShow(-1, -1, 0, w::Modal);
    const bool ok = w::WInfoDialog(w::ExitButton) == Ok_Button;
    bool accepted = false;
    // accept reads the controls, so it has to run before the dialog is unloaded. When it refuses,
    // the dialog still closes and the fit does not start.
    if (ok) {
        accepted = accept(message);
        if (!accepted)
            lkrn_gui_messages::Error_Message(message);
    }
    w::WDialogUnload(Cw_Dialog);
    error = !accepted;
}

void Register_Fit_Start_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Cw_Dialog;
    d.caption = "Starting parameters for CWL data profile fitting procedure";
    d.fields = {{Cycles + 100, K::Label, "Number of Cycles:"},
                {Cycles, K::Spin, ""},
                {Radio_None, K::Radio, "None"},
                {Radio_None + 1, K::Radio, "Create .IRF File"},
                {Radio_None + 2, K::Radio, "Create .IPC File"},
                {Background_Grid, K::Grid, "Background Information"},
                {Wave_Grid, K::Grid, "Wavelength"},
                {Profile_Grid, K::Grid, "General Profile Parameters"},
                {Asym_Grid, K::Grid, "Asymmetry Parameters"},
                {Peak_Grid, K::Grid, "Peaks Parameters"},
                {Save_Calc, K::Check_Box, "Save Calculated Pattern"},
                {Plot_Peaks, K::Check_Box, "Plot Individual Peaks"},
                {Ok_Button, K::Push_Button, "OK/Start Refinement"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    const auto real = [](const char *h) { return kit::Grid_Column{K::Real, 10, h, ""}; };
    const auto check = [] { return kit::Grid_Column{K::Check_Box, 3, "", ""}; };
    // The column order is what the cell numbers in fill_controls and accept rely on. In the peak
    // grid column 1 is the tick for taking part, and each value in columns 2, 4, 6 and 8 is
    // followed by its own tick.
    d.companion.grids = {
        {Background_Grid, 300, {real("2Theta"), real("Background"), check()}, 0, {}},
        {Wave_Grid, 1, {real("Lambda1"), real("Lambda2"), real("I (Ka2/Ka1)"), check()}, 0, {}},
        {Profile_Grid,
         1,
         {real("U"), check(), real("V"), check(), real("W"), check(), real("Z"), check(),
          real("Eta"), check(), real("X"), check()},
         0,
         {}},
        {Asym_Grid, 1, {real("S_L"), check(), real("D_L"), check()}, 0, {}},
        {Peak_Grid,
         300,
         {check(), real("2Theta"), check(), real("Intensity"), check(), real("Shift-FWHM"), check(),
          real("Shift-Eta"), check()},
         0,
         {}}};
    d.companion.rows = {{{Cycles + 100, Cycles}}};
    kit::register_dialog(d);
}

} // namespace lkrn_plotter
