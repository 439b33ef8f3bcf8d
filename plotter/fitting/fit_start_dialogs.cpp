/*
 * Opens the start dialogs of single-peak fits for constant-wavelength and time-of-flight data. The
 * opening steps turn the picked peaks and background points in Fit_Model into starting values, the
 * fill functions draw these into the grids, and run_start_dialog serves the buttons until the
 * dialog closes. The column buttons change grid cells only; the cells reach Fit_Model and the
 * parameter vector Fit_Vector when OK is pressed. Both dialogs go through the same loop, with what
 * differs between them carried by Start_Dialog. Their resources have to be registered before a
 * dialog is loaded.
 */
#include "plotter/fitting/fit_start_dialogs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/files/irf_reader.h"
#include "plotter/fitting/search_dialogs.h"
#include "plotter/operations/auto_search.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;

namespace {

// The check boxes, the IRF button, OK and Cancel have the same numbers in both dialogs, so the
// fill, accept and loop code uses one set of constants for the two.
constexpr int Cw_Dialog = 170, Tof_Dialog = 178;
constexpr int Cycles = 1612, Radio_None = 1621, Radio_Irf = 1622, Radio_Ipc = 1623,
              Background_Grid = 1624, Wave_Grid = 1614, Profile_Grid = 1615, Asym_Grid = 1619,
              Peak_Grid = 1625, Cw_Irf_Field = 1632, Irf_Button = 1050, Save_Calc = 1737,
              Plot_Peaks = 1738, Ok_Button = 1, Cancel_Button = 2;
constexpr int Tof_Cycles = 1051, D_To_Tof_Field = 1631, Tof_Background_Grid = 1052,
              Tof_Global_Grid = 1053, Tof_Peak_Grid = 1630, Tof_Irf_Field = 1035;
constexpr float Height_Fwhm_To_Area = 1.6064467f;

// The buttons that set a flag column on or off, or a value column to 0, on the rows in use.
enum class Column_Action { On, Off, Zero };
struct Grid_Action {
    int button;
    bool background; // the background grid, else the peak grid
    // Grid columns counted from 1. In the peak grids column 1 is the in-fit box, even columns hold
    // values and the odd ones from 3 on hold the refine flag of the value to their left.
    std::vector<int> columns;
    Column_Action action;
};
const std::vector<Grid_Action> Cw_Actions = {
    {1718, true, {3}, Column_Action::On},      {1719, true, {3}, Column_Action::Off},
    {1727, false, {3}, Column_Action::On},     {1728, false, {3}, Column_Action::Off},
    {1729, false, {7}, Column_Action::On},     {1730, false, {7}, Column_Action::Off},
    {1731, false, {9}, Column_Action::On},     {1732, false, {9}, Column_Action::Off},
    {1733, false, {7, 9}, Column_Action::Off}, {1726, false, {6, 8}, Column_Action::Zero}};
// Button 1725 has two entries because it clears flags in both grids; the message loop runs every
// entry whose number matches. Buttons 1718, 1719 and 1726 also occur in the CW table, where 1726
// zeroes two shift columns instead of four.
const std::vector<Grid_Action> Tof_Actions = {
    {1718, true, {3}, Column_Action::On},
    {1719, true, {3}, Column_Action::Off},
    {1723, false, {3}, Column_Action::On},
    {1724, false, {3}, Column_Action::Off},
    {1720, false, {7}, Column_Action::On},
    {1721, false, {7}, Column_Action::Off},
    {1722, false, {7, 9, 11, 13}, Column_Action::Off},
    {1725, true, {3}, Column_Action::Off},
    {1725, false, {3, 5, 7, 9, 11, 13}, Column_Action::Off},
    {1726, false, {6, 8, 10, 12}, Column_Action::Zero}};

// Refused and Stay both show the message. Refused then closes the dialog as failed, while Stay
// leaves it open so that the field can be corrected and OK pressed again. The CW dialog uses Done
// and Refused, the TOF dialog Done and Stay.
enum class Accept { Done, Refused, Stay };

struct Start_Dialog {
    int number;
    int background_grid;
    int peak_grid;
    int irf_field;
    // Held by reference, so the table must outlive the dialog; both tables are constants at
    // namespace scope.
    const std::vector<Grid_Action> &actions;
    // Has to fill the message whenever it returns anything but Done, as the loop shows that text
    // without looking at it.
    std::function<Accept(std::string &)> accept;
    std::function<void()> take_irf; // the blocks of Irf_Data into the model and the grids
};

void put_real(int grid, int col, int row, float v) {
    w::WGridPutCellReal(grid, col, row, v);
}
// An unreadable cell is reported through the kit's error state.
float get_real(int grid, int col, int row, bool &ok) {
    float v = 0;
    // The result is dropped on purpose: this call clears an error left by earlier kit calls, which
    // would otherwise be counted against this cell.
    w::WInfoError();
    w::WGridGetCellReal(grid, col, row, v);
    if (w::WInfoError() != 0 || !std::isfinite(v))
        ok = false;
    // ok is lowered here but never raised, so one flag can cover a whole row of cells. With ok
    // lowered the returned number means nothing.
    return v;
}
int get_check(int grid, int col, int row) {
    int s = 0;
    w::WGridGetCellCheckBox(grid, col, row, s);
    return s != 0 ? 1 : 0;
}

// Writes the value cells and leaves the flag cells alone, so it serves both the first filling and
// the redraw after an IRF file, which must not undo the user's choice of refined parameters.
void put_cw_globals() {
    const auto &f = Fit_Model;
    put_real(Wave_Grid, 1, 1, f.lambda[0]);
    put_real(Wave_Grid, 2, 1, f.lambda[1]);
    put_real(Wave_Grid, 3, 1, f.ka2_ratio);
    // Parameter i sits in column 2i + 1 with its flag in 2i + 2: the fifth one, i = 4, is in
    // column 9 and its flag in column 10.
    for (int i = 0; i < 6; ++i)
        put_real(Profile_Grid, 2 * i + 1, 1, f.global_par[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 2; ++i)
        put_real(Asym_Grid, 2 * i + 1, 1, f.asym[static_cast<std::size_t>(i)]);
}

void put_tof_globals() {
    const auto &f = Fit_Model;
    for (int i = 0; i < 6; ++i)
        put_real(Tof_Global_Grid, 2 * i + 1, 1, f.global_par[static_cast<std::size_t>(i)]);
}

void fill_background(int grid) {
    const auto &f = Fit_Model;
    // The grid keeps at least two rows, even with fewer points. Rows count from 1 and the arrays
    // from 0, hence the j - 1 below.
    w::WGridRows(grid, std::max(f.n_bac, 2));
    for (int j = 1; j <= f.n_bac; ++j) {
        const auto &p = f.bg_points[static_cast<std::size_t>(j - 1)];
        put_real(grid, 1, j, p.x);
        put_real(grid, 2, j, p.y);
        w::WGridPutCellCheckBox(grid, 3, j, f.bg_code[static_cast<std::size_t>(j - 1)]);
    }
}

// The background rows into the points and into the vector from parameter first + 1 on.
void read_background(int grid, int first) {
    auto &f = Fit_Model;
    auto &v = Fit_Vector;
    for (int j = 1; j <= f.n_bac; ++j) {
        auto &p = f.bg_points[static_cast<std::size_t>(j - 1)];
        // A cell that does not read keeps the point's value, fixed: the kit's -999 for it
        // would be a background point far off the pattern.
        bool x_ok = true, y_ok = true;
        // Each cell has its own flag, so a row with a bad x still takes over its y, and the other
        // way round.
        const float x = get_real(grid, 1, j, x_ok), y = get_real(grid, 2, j, y_ok);
        if (x_ok)
            p.x = x;
        if (y_ok)
            p.y = y;
        const bool ok = x_ok && y_ok;
        // A row with an unread cell is held fixed whatever its check box says, and it does not
        // stop OK: the user sees a message for that row and the loop goes on.
        int flag = 0;
        if (ok)
            flag = get_check(grid, 3, j);
        else
            lkrn_gui_messages::Error_Message(rt::write_fmt(
                "(a,i4,a)", {" Error in the Background parameters on line: ", j, "!"}));
        // The caller gives the first free slot: 9 for CW, 6 for TOF. With 9, row 1 goes to slot 9
        // and row 4 to slot 12. Only y enters the vector; x stays in the point list.
        v.value[static_cast<std::size_t>(first + j - 1)] = p.y;
        v.code[static_cast<std::size_t>(first + j - 1)] = static_cast<std::int16_t>(flag);
        f.bg_code[static_cast<std::size_t>(j - 1)] = flag;
    }
}

void fill_controls() {
    const auto &f = Fit_Model;
    w::WDialogPutInteger(Cycles, f.n_cycles);
    // The file choice starts at None at each opening; the earlier write_irf and write_ipc are not
    // shown again.
    w::WDialogPutRadioButton(Radio_None);
    fill_background(Background_Grid);
    for (int grid : {Wave_Grid, Profile_Grid, Asym_Grid})
        w::WGridRows(grid, 1);
    put_cw_globals();
    w::WGridPutCellCheckBox(Wave_Grid, 4, 1, f.ka2_ratio_code);
    for (int i = 0; i < 6; ++i)
        w::WGridPutCellCheckBox(Profile_Grid, 2 * i + 2, 1,
                                f.global_code[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 2; ++i)
        w::WGridPutCellCheckBox(Asym_Grid, 2 * i + 2, 1, f.asym_code[static_cast<std::size_t>(i)]);
    const int rows = std::max(f.n_peaks, 5);
    w::WGridRows(Peak_Grid, rows);
    for (int k = 1; k <= f.n_peaks; ++k) {
        const auto &p = f.peaks[static_cast<std::size_t>(k - 1)];
        // Peaks from a .pik file or a finished fit show their intensity as stored. For a fresh
        // pick the stored number is a height, and the product with the width turns it into an
        // area, so a peak still without a width shows 0 here. That is one reason why
        // cwl_start_values looks for widths first.
        const float inten = f.pik_loaded || f.final_shown
                                ? p.intensity
                                : p.intensity * p.shift_width * Height_Fwhm_To_Area;
        w::WGridPutCellCheckBox(Peak_Grid, 1, k, p.in_fit != 0 ? 1 : 0);
        // The order of position, intensity, width and eta is also the order of codes, of the grid
        // columns and of the four vector slots in accept. A change to one needs the same change in
        // the others.
        const float values[] = {p.pos, inten, p.shift_width, p.shift_eta};
        for (int q = 0; q < 4; ++q) {
            put_real(Peak_Grid, 2 * q + 2, k, values[q]);
            w::WGridPutCellCheckBox(Peak_Grid, 2 * q + 3, k, p.codes[static_cast<std::size_t>(q)]);
        }
    }
    // The grid has at least five rows. With 3 peaks, rows 4 and 5 belong to no peak and are set to
    // another cell state; accept stops at n_peaks and does not read them.
    for (int k = f.n_peaks + 1; k <= rows; ++k)
        for (int c = 1; c <= 9; ++c)
            w::WGridStateCell(Peak_Grid, c, k, 2);
    w::WDialogPutCheckBox(Save_Calc, f.save_calc ? 1 : 0);
    w::WDialogPutCheckBox(Plot_Peaks, f.plot_peaks ? 1 : 0);
}

// The OK steps: false with the message when a row closes the dialog.
bool accept(std::string &message) {
    // Slot 0 of the vector is the Ka2 ratio, 1 and 2 the asymmetry, 3 to 8 the profile row, then
    // come the background from 9 and four slots for each peak in the fit. With 4 background points
    // and 2 such peaks the background takes 9 to 12, the peaks 13 to 16 and 17 to 20, and n_par is
    // 21.
    auto &f = Fit_Model;
    auto &v = Fit_Vector;
    w::WDialogGetInteger(Cycles, f.n_cycles);
    // The count is kept twice: n_cycles fills the spin field at the next opening, max_cycles
    // belongs to the run conditions.
    Fit_Conditions.max_cycles = f.n_cycles;
    int radio = Radio_None;
    w::WDialogGetRadioButton(Radio_None, radio);
    // The kit names the button that is on by its field number.
    f.write_irf = radio == Radio_Irf;
    f.write_ipc = radio == Radio_Ipc;
    int box = 0;
    w::WDialogGetCheckBox(Save_Calc, box);
    f.save_calc = box != 0;
    w::WDialogGetCheckBox(Plot_Peaks, box);
    f.plot_peaks = box != 0;
    read_background(Background_Grid, 9);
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
    // Two wavelengths closer than 1e-6 count as one: job 0 and ratio 1. Otherwise job is 1, and
    // 1.54056 with 1.54439 gives a ratio of about 1.00249.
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
    // The flags and vector slots are written in a second pass, after the whole row has been read
    // without an error.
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
    // Counts the peaks that enter the vector, which may be fewer than the rows of the grid.
    int included = 0;
    for (int k = 1; k <= f.n_peaks; ++k) {
        auto &p = f.peaks[static_cast<std::size_t>(k - 1)];
        bool row_ok = true;
        const float pos = get_real(Peak_Grid, 2, k, row_ok);
        const float inten = get_real(Peak_Grid, 4, k, row_ok);
        const float sw = get_real(Peak_Grid, 6, k, row_ok);
        const float se = get_real(Peak_Grid, 8, k, row_ok);
        // Unlike the wavelength or profile fields, a bad peak row does not refuse OK. The peak
        // keeps its old numbers, leaves the fit with all its codes cleared, and the next row is
        // read.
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
        // A peak left out of the fit still has its edited values and flags stored in the model,
        // but gets no vector slots.
        if (p.in_fit == 0)
            continue;
        // The slot follows the number of peaks taken so far, not the row, so peaks left out make
        // no gap. With 3 background points and rows 1 and 3 checked, row 1 goes to slots 12 to 15
        // and row 3 to 16 to 19.
        const auto at = static_cast<std::size_t>(f.n_bac + 9 + 4 * included);
        const float values[] = {p.pos, p.intensity, p.shift_width, p.shift_eta};
        for (std::size_t q = 0; q < 4; ++q) {
            v.value[at + q] = values[q];
            v.code[at + q] = static_cast<std::int16_t>(p.codes[q]);
        }
        ++included;
    }
    v.n_par = f.n_bac + 9 + 4 * included;
    // The codes stored above are plain flags of 0 or 1, not parameter numbers.
    v.codes_are_numbers = false;
    Set_Cwl_Parameter_Names(v, f.n_bac, included);
    return true;
}

void take_cw_irf() {
    auto &f = Fit_Model;
    const auto &r = Irf_Data;
    // Only the blocks marked present replace model values, so a file with nothing but wavelengths
    // leaves profile and asymmetry as they were.
    if (r.present[Irf_WAVE] != 0) {
        f.lambda = {r.wave[0], r.wave[1]};
        f.ka2_ratio = r.wave[2];
    }
    if (r.present[Irf_ASYM] != 0)
        f.asym = r.asym;
    if (r.present[Irf_Six_Numbers] != 0) {
        // The file's row is U V W X Eta0 Z; the model keeps U V W Z Eta0 X.
        const auto &u = r.six[0];
        // Positions 3 and 5 change places: a file row of 1 2 3 4 5 6 is stored as 1 2 3 6 5 4.
        f.global_par = {u[0], u[1], u[2], u[5], u[4], u[3]};
    }
    put_cw_globals();
}

void take_tof_irf() {
    auto &f = Fit_Model;
    const auto &r = Irf_Data;
    if (r.present[Irf_D2TOF] != 0) {
        f.d_to_tof = r.d2tof[0];
        // The coefficient has to go into the field as well as the model, because accept_tof takes
        // it from the field and would otherwise overwrite the file's value.
        w::WDialogPutReal(D_To_Tof_Field, f.d_to_tof);
    }
    // The three sigma numbers go to slots 2 to 4, the columns headed Sig_2, Sig_1 and Sig_0.
    if (r.present[Irf_SIGMA] != 0)
        for (std::size_t i = 0; i < 3; ++i)
            f.global_par[2 + i] = r.sigma[i];
    // Both kinds of row fill the same two slots. If a file has both, the alfbt row is handled last
    // and its numbers stay.
    for (const auto &[flag, row] : {std::pair{Irf_ALFBE, &r.alfbe}, std::pair{Irf_ALFBT, &r.alfbt}})
        if (r.present[flag] != 0) {
            f.global_par[0] = (*row)[2];
            f.global_par[1] = (*row)[1];
        }
    put_tof_globals();
}

// The coefficient comes as an argument because Tof_Start_Model may already have replaced the one
// in the model.
void fill_tof_controls(float shown_d_to_tof) {
    const auto &f = Fit_Model;
    w::WDialogPutInteger(Tof_Cycles, f.n_cycles);
    w::WDialogPutReal(D_To_Tof_Field, shown_d_to_tof);
    fill_background(Tof_Background_Grid);
    w::WGridRows(Tof_Global_Grid, 1);
    put_tof_globals();
    for (int i = 0; i < 6; ++i)
        w::WGridPutCellCheckBox(Tof_Global_Grid, 2 * i + 2, 1,
                                f.global_code[static_cast<std::size_t>(i)]);
    const int rows = std::max(f.n_peaks, 5);
    w::WGridRows(Tof_Peak_Grid, rows);
    for (int k = 1; k <= f.n_peaks; ++k) {
        const auto &p = f.peaks[static_cast<std::size_t>(k - 1)];
        w::WGridPutCellCheckBox(Tof_Peak_Grid, 1, k, p.in_fit != 0 ? 1 : 0);
        // Six values per peak here, with eta last: in codes it is entry 5, while in the CW dialog
        // entry 3 belongs to eta. accept_tof reads the columns back in this same order.
        const float values[] = {p.pos,         p.intensity,  p.shift_width,
                                p.shift_alpha, p.shift_beta, p.shift_eta};
        for (int q = 0; q < 6; ++q) {
            put_real(Tof_Peak_Grid, 2 * q + 2, k, values[q]);
            w::WGridPutCellCheckBox(Tof_Peak_Grid, 2 * q + 3, k,
                                    p.codes[static_cast<std::size_t>(q)]);
        }
    }
    // Same padding to five rows as in the CW grid, over this grid's 13 columns.
    for (int k = f.n_peaks + 1; k <= rows; ++k)
        for (int c = 1; c <= 13; ++c)
            w::WGridStateCell(Tof_Peak_Grid, c, k, 2);
    w::WDialogPutCheckBox(Save_Calc, f.save_calc ? 1 : 0);
    w::WDialogPutCheckBox(Plot_Peaks, f.plot_peaks ? 1 : 0);
}

Accept accept_tof(std::string &message) {
    auto &f = Fit_Model;
    auto &v = Fit_Vector;
    // Read before anything is stored, so an unreadable coefficient leaves the model and the vector
    // untouched and the dialog open.
    const auto d_to_tof = detail::read_real_field(D_To_Tof_Field);
    if (!d_to_tof) {
        message = detail::unread_field_message("d to TOF Coeff:");
        return Accept::Stay;
    }
    w::WDialogGetInteger(Tof_Cycles, f.n_cycles);
    Fit_Conditions.max_cycles = f.n_cycles;
    f.d_to_tof = *d_to_tof;
    // Anything below 10, such as an empty start of 0, becomes 6000. Tof_Start_Model uses the same
    // limit and default for its Sig-1 estimate; if the two differed, the estimate would belong to
    // another d scale than the fit.
    if (f.d_to_tof < 10)
        f.d_to_tof = 6000;
    int box = 0;
    w::WDialogGetCheckBox(Save_Calc, box);
    f.save_calc = box != 0;
    w::WDialogGetCheckBox(Plot_Peaks, box);
    f.plot_peaks = box != 0;
    // In the TOF vector the six profile parameters take slots 0 to 5, so the background starts at
    // 6.
    read_background(Tof_Background_Grid, 6);
    bool ok = true;
    for (int i = 0; i < 6; ++i)
        f.global_par[static_cast<std::size_t>(i)] = get_real(Tof_Global_Grid, 2 * i + 1, 1, ok);
    // The dialog stays open here, and the next OK reads all the fields again from the start.
    if (!ok) {
        message = "Profiles values were undefined! Please check it!";
        return Accept::Stay;
    }
    for (int i = 0; i < 6; ++i) {
        const auto u = static_cast<std::size_t>(i);
        f.global_code[u] = get_check(Tof_Global_Grid, 2 * i + 2, 1);
        v.value[u] = f.global_par[u];
        v.code[u] = static_cast<std::int16_t>(f.global_code[u]);
    }
    int included = 0;
    for (int k = 1; k <= f.n_peaks; ++k) {
        auto &p = f.peaks[static_cast<std::size_t>(k - 1)];
        bool row_ok = true;
        // The row is collected here first, so a cell that does not read leaves all of the peak's
        // stored numbers as they were.
        std::array<float, 6> values{};
        for (int q = 0; q < 6; ++q)
            values[static_cast<std::size_t>(q)] = get_real(Tof_Peak_Grid, 2 * q + 2, k, row_ok);
        if (!row_ok) {
            lkrn_gui_messages::Error_Message(
                rt::write_fmt("(a,i4,a)", {" Error in the Peak parameters on line: ", k, "!"}));
            p.in_fit = 0;
            p.codes.fill(0);
            continue;
        }
        p.pos = values[0];
        p.intensity = values[1];
        p.shift_width = values[2];
        p.shift_alpha = values[3];
        p.shift_beta = values[4];
        p.shift_eta = values[5];
        p.in_fit = get_check(Tof_Peak_Grid, 1, k);
        for (int q = 0; q < 6; ++q)
            p.codes[static_cast<std::size_t>(q)] = get_check(Tof_Peak_Grid, 2 * q + 3, k);
        if (p.in_fit == 0)
            continue;
        // Six slots per included peak. With 4 background points the first such peak has slots 10
        // to 15 and the second 16 to 21, which makes n_par 22.
        const auto at = static_cast<std::size_t>(f.n_bac + 6 + 6 * included);
        for (std::size_t q = 0; q < 6; ++q) {
            v.value[at + q] = values[q];
            v.code[at + q] = static_cast<std::int16_t>(p.codes[q]);
        }
        ++included;
    }
    v.n_par = f.n_bac + 6 + 6 * included;
    v.codes_are_numbers = false;
    Set_Tof_Parameter_Names(v, f.n_bac, included);
    return Accept::Done;
}

// Changes what the grid shows and nothing else: the model learns of it when OK reads the cells,
// and Cancel drops it.
void apply_action(const Start_Dialog &d, const Grid_Action &a) {
    const auto &f = Fit_Model;
    const int grid = a.background ? d.background_grid : d.peak_grid;
    // Limits the change to rows that hold a point or a peak, so the padding rows stay as they are.
    const int rows = a.background ? f.n_bac : f.n_peaks;
    for (int row = 1; row <= rows; ++row)
        for (int col : a.columns)
            if (a.action == Column_Action::Zero)
                put_real(grid, col, row, 0.0f);
            else
                w::WGridPutCellCheckBox(grid, col, row, a.action == Column_Action::On ? 1 : 0);
}

// "Load IRF file": the chosen name into the edit field, then the blocks the file has.
void load_irf(const Start_Dialog &d) {
    std::string name;
    w::WSelectFile("Instrumental Resolution Files|*.irf|", w::LoadDialog, name,
                   "Curvista: TOF Fitting Procedure");
    const bool chosen = w::WInfoDialog(w::ExitButtonCommon) == 1;
    // The file selector is a dialog of its own, so this one is made current again before its
    // fields are written. The same is done below after the message box.
    w::WDialogSelect(d.number);
    if (!chosen) {
        // Cancelling the selector also empties the name shown from an earlier load; values already
        // taken from that file stay.
        w::WDialogPutString(d.irf_field, "");
        return;
    }
    w::WDialogPutString(d.irf_field, name);
    if (lkrn_text::trim(name).empty())
        return;
    int error = 0;
    std::string message;
    Read_Irf_File(name, Irf_Data, error, message);
    if (error != 0)
        lkrn_gui_messages::Error_Message(message);
    w::WDialogSelect(d.number);
    // Irf_Data is used only after a clean read; on an error the model and the grids keep what they
    // had.
    if (error == 0)
        d.take_irf();
}

// Runs the loaded dialog until OK is accepted, a value closes it, or Cancel; true when accepted.
bool run_start_dialog(const Start_Dialog &d) {
    // The caller has to load and fill the dialog first; this function shows it and also unloads
    // it, whichever way the loop ends.
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    bool accepted = false;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(d.number, itype, m);
        // Closing the window ends the loop like Cancel, with accepted still false.
        if (itype == w::CloseRequest)
            break;
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Cancel_Button)
            break;
        if (m.value1 == Irf_Button) {
            load_irf(d);
            continue;
        }
        if (m.value1 == Ok_Button) {
            std::string message;
            const Accept r = d.accept(message);
            if (r != Accept::Done)
                lkrn_gui_messages::Error_Message(message);
            // The message box may have become the current dialog, and after Stay the loop goes on
            // reading fields of this one.
            w::WDialogSelect(d.number);
            if (r == Accept::Stay)
                continue;
            accepted = r == Accept::Done;
            break;
        }
        // No break at the first match, since one button may have an entry for each grid. Buttons
        // without an entry do nothing.
        for (const auto &a : d.actions)
            if (a.button == m.value1)
                apply_action(d, a);
    }
    w::WDialogUnload(d.number);
    return accepted;
}

// The opening steps both dialogs share: the refusals and the background points.
bool start_model(std::string &message) {
    auto &f = Fit_Model;
    if (f.n_bg_points < 1) {
        message = "ERROR: The background line is not yet selected!";
        return false;
    }
    // New picks take precedence over the peak count left in the model; without picks the earlier
    // count stands.
    if (f.n_picked != 0)
        f.n_peaks = f.n_picked;
    if (f.n_peaks == 0) {
        message = "ERROR: No peak has been selected!";
        return false;
    }
    // With three or more points the user's own background is used, and the range of the fit runs
    // from the first point to the last, so the points are expected in rising x.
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
    // Takes picks 0, 2, 4 and so on. With 5 picks m is 2, so picks 0 and 2 give the inner points
    // and the background has 4 points with the range ends.
    for (int q = 0; q < m; ++q) {
        const auto &pk = f.picked[static_cast<std::size_t>(std::min(2 * q, f.n_picked - 1))];
        f.bg_points[static_cast<std::size_t>(q + 1)] = {pk.position, pk.background};
    }
    f.bg_points[static_cast<std::size_t>(m + 1)] = {f.x_fin, f.y_fin};
    // n_bg_points is raised too, so once inner points exist the next opening finds more than two
    // points and takes the branch above instead of building them again.
    f.n_bac = f.n_bg_points = m + 2;
    // The levels under the peaks are the search's guesses (a spline through points that may
    // lie on a flank): held, they put a wrong floor under every peak, which the fit then
    // meets with a negative mixing and low intensities.
    if (m > 0)
        std::fill_n(f.bg_code.begin(), f.n_bac, 1);
    return true;
}

// A laboratory peak's fit starts from real wavelengths and widths: the model's wavelength
// when one was set, else the file's (with its Ka2 and ratio), else the search settings' kind
// of peaks; a peak picked without a width gets its width at half height (the mean of the
// others' when it has none); a profile row never set starts as a pseudo-Voigt of Eta0 0.5.
void cwl_start_values() {
    auto &f = Fit_Model;
    const auto &l = Profile_List;
    // A wavelength already in the model is kept, so reopening the dialog does not undo one that
    // was typed or loaded from an IRF file.
    if (!(f.lambda[0] > 0) && l.nperfiles > 0) {
        const auto &c = l.Profiles[0].conversion;
        if (c[0] > 0) {
            // A missing second wavelength repeats the first, which gives ratio 1. With two
            // different wavelengths the file's ratio is used if it is above 0, else 0.5, about the
            // usual Ka2 to Ka1 intensity ratio.
            f.lambda = {c[0], c[1] > 0 ? c[1] : c[0]};
            f.ka2_ratio = std::fabs(f.lambda[1] - f.lambda[0]) < 1.0e-6f ? 1.0f
                          : c[2] > 0                                     ? c[2]
                                                                         : 0.5f;
        } else if (Search_Settings.peak_type >= 2) {
            Set_Fit_Wavelengths();
        }
    }
    // Peaks from a .pik file or a finished fit already have their values, and without a loaded
    // pattern there is nothing to measure. The wavelengths above are still set in these cases.
    if (f.pik_loaded || f.final_shown || l.nperfiles < 1)
        return;
    const auto &p = l.Profiles[0];
    float sum = 0;
    int known = 0;
    for (int k = 0; k < f.n_peaks; ++k) {
        auto &peak = f.peaks[static_cast<std::size_t>(k)];
        // The test on the range also keeps the division below away from zero.
        if (!(peak.shift_width > 0) && f.x_fin > f.x_ini) {
            // Background under the peak on the straight line between the range ends: from 100 at x
            // = 20 to 200 at x = 30, a peak at 25 gets 150.
            const float b =
                f.y_ini + (peak.pos - f.x_ini) / (f.x_fin - f.x_ini) * (f.y_fin - f.y_ini);
            const float w =
                lkrn_patterns::Peak_Width_At_Half_Height(p, peak.pos, peak.intensity, b);
            if (w > 0) {
                peak.shift_width = w;
                peak.fwhm_estimated = true;
            }
        }
        if (peak.shift_width > 0) {
            sum += peak.shift_width;
            ++known;
        }
    }
    // With widths of 0.1 and 0.3 known, a peak without one gets 0.2. If no width is known the loop
    // does not run, which also avoids a division by zero.
    for (int k = 0; k < f.n_peaks && known > 0; ++k)
        if (auto &peak = f.peaks[static_cast<std::size_t>(k)]; !(peak.shift_width > 0))
            peak.shift_width = sum / static_cast<float>(known);
    // Eta0 and the peaks' own shifts of eta move the model alike: refined together, the fit
    // wanders along their sum (Eta0 in the tens of thousands, shifts the same below zero).
    if (std::all_of(f.global_par.begin(), f.global_par.end(), [](float v) { return v == 0; })) {
        f.global_par[4] = 0.5f;
        bool shifts_refined = false;
        for (int k = 0; k < f.n_peaks; ++k) {
            const auto &peak = f.peaks[static_cast<std::size_t>(k)];
            shifts_refined = shifts_refined || (peak.in_fit != 0 && peak.codes[3] != 0);
        }
        // Eta0 is refined only if no peak in the fit has its own eta shift refined; one such peak
        // is enough to hold it.
        f.global_code[4] = shifts_refined ? 0 : 1;
    }
}

} // namespace

namespace detail {

bool Cwl_Start_Model(std::string &message) {
    if (!start_model(message))
        return false;
    // Has to follow start_model, which sets the peak count and the range ends used here.
    cwl_start_values();
    // The profile tables are built once, at the first start that finds them not ready.
    if (!lkrn_powderprofiles_finger::Tables_Ready)
        lkrn_powderprofiles_finger::init_prof_val();
    return true;
}

bool Tof_Start_Model(std::string &message) {
    auto &f = Fit_Model;
    if (!start_model(message))
        return false;
    // This block must run once per set of picks: it turns heights into areas in place, and a
    // second run would multiply them again. new_peaks is cleared at its end for that reason.
    if (f.new_peaks) {
        // Freshly picked peaks: their FWHM estimates give a starting Sig-1, sigma^2 over d^2
        // at the coefficient the fit will take from the field (the earlier one, else 6000).
        // A window-wide guess started peaks several times too wide, and the fit then walked
        // them off the window or left Sig-1 below zero.
        const double coefficient = f.d_to_tof < 10 ? 6000.0 : f.d_to_tof;
        f.d_to_tof = 5000;
        double sum = 0;
        int known = 0;
        // A pick holds the peak's top; the fit refines its area, a Gaussian's height above the
        // background line times its FWHM times 1.064467.
        const auto line = [](float x) {
            const auto &g = Fit_Model;
            // Finds the background segment that holds x. With points at 10, 20 and 40, x = 25
            // gives j = 1, the segment from 20 to 40. An x outside the points is extended along
            // the first or last segment. At least two points are needed.
            int j = 0;
            while (j + 2 < g.n_bac && x > g.bg_points[static_cast<std::size_t>(j + 1)].x)
                ++j;
            const auto &a = g.bg_points[static_cast<std::size_t>(j)];
            const auto &b = g.bg_points[static_cast<std::size_t>(j + 1)];
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : a.y;
        };
        // A peak picked by the mouse has no width: its width at half height within the range,
        // as a CW pick's (without one Sig-1 stays 0, and a peak of no width leaves the fit
        // nothing to move).
        for (int k = 0; k < f.n_peaks && Profile_List.nperfiles > 0 && f.n_bac >= 2; ++k) {
            auto &pk = f.peaks[static_cast<std::size_t>(k)];
            if (pk.shift_width > 0)
                continue;
            const float w = lkrn_patterns::Peak_Width_At_Half_Height(
                Profile_List.Profiles[0], pk.pos, pk.intensity, line(pk.pos), f.x_fin - f.x_ini);
            if (w > 0) {
                pk.shift_width = w;
                pk.fwhm_estimated = true;
            }
        }
        for (int k = 0; k < f.n_peaks; ++k) {
            auto &pk = f.peaks[static_cast<std::size_t>(k)];
            // A peak without a width or a positive position tells nothing about Sig-1; it is
            // skipped and keeps its intensity as picked.
            if (!(pk.shift_width > 0) || !(pk.pos > 0))
                continue;
            // 2.35482 is the FWHM of a Gaussian in units of sigma. A width of 23.5482 at 12000
            // with coefficient 6000 gives sigma 10 and d 2, so this peak adds 100 / 4 = 25 to the
            // sum.
            const double sigma = pk.shift_width / 2.35482, d = pk.pos / coefficient;
            sum += sigma * sigma / (d * d);
            ++known;
            // A top of 500 over a background of 100 is a height of 400, and with a width of
            // 23.5482 the area is about 10027. If the top is not above the line, the full
            // intensity is used, so the area does not turn negative.
            const float height = pk.intensity - (f.n_bac >= 2 ? line(pk.pos) : 0.0f);
            pk.intensity = (height > 0 ? height : pk.intensity) * pk.shift_width * 1.064467f;
        }
        // A pick's fourth flag is the constant-wavelength shift of eta; here it would refine
        // the peak's own shift of alpha, which a Gaussian-wide peak leaves undetermined: the
        // fit then wanders (alpha in the thousands, Sig-1 below zero) or stalls.
        for (auto &p : f.peaks) {
            // The width now lives in Sig-1, and this field is a shift added to it; leaving the
            // FWHM here would count the width twice. The reset must come after the loop above,
            // which still reads the widths.
            p.shift_width = 0;
            p.codes[2] = 0;
            p.codes[3] = 0;
        }
        // The mean over the measured peaks, or 0 when there were none. It is set free to refine in
        // either case.
        f.global_par[3] = known > 0 ? static_cast<float>(sum / known) : 0.0f;
        f.global_code[3] = 1;
        f.new_peaks = false;
    }
    // Done at each opening, not just for new peaks: flags the user switched off in an earlier TOF
    // dialog are on again.
    f.bg_code.fill(1);
    // Alpha and Beta that are zero, negative or tiny get a usable start; larger values from an IRF
    // file or an earlier fit are kept.
    if (f.global_par[0] < 1.0e-4f)
        f.global_par[0] = 0.7f;
    if (f.global_par[1] < 1.0e-4f)
        f.global_par[1] = 0.3f;
    return true;
}

} // namespace detail

void Cwl_Fit_Start_Dialog(bool &error) {
    // Set first, so that an early return and a cancelled dialog both report failure; only an
    // accepted OK clears it.
    error = true;
    std::string message;
    if (!detail::Cwl_Start_Model(message)) {
        lkrn_gui_messages::Error_Message(message);
        return;
    }
    // Loaded only after the opening steps pass, so a refusal shows just its message and leaves no
    // dialog to unload.
    w::WDialogLoad(Cw_Dialog);
    fill_controls();
    const Start_Dialog d{
        Cw_Dialog,  Background_Grid,
        Peak_Grid,  Cw_Irf_Field,
        Cw_Actions, [](std::string &m) { return accept(m) ? Accept::Done : Accept::Refused; },
        take_cw_irf};
    error = !run_start_dialog(d);
}

void Tof_Fit_Start_Dialog(bool &error) {
    error = true;
    std::string message;
    // The field shows the coefficient as it was before the opening steps.
    const float shown_d_to_tof = Fit_Model.d_to_tof;
    if (!detail::Tof_Start_Model(message)) {
        lkrn_gui_messages::Error_Message(message);
        return;
    }
    w::WDialogLoad(Tof_Dialog);
    fill_tof_controls(shown_d_to_tof);
    const Start_Dialog d{Tof_Dialog,  Tof_Background_Grid, Tof_Peak_Grid, Tof_Irf_Field,
                         Tof_Actions, accept_tof,          take_tof_irf};
    error = !run_start_dialog(d);
}

// Describes both dialogs to the kit under the numbers that WDialogLoad asks for, so it has to run
// before either is opened.
void Register_Fit_Start_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Cw_Dialog;
    d.caption = "Starting parameters for CWL data profile fitting procedure";
    d.fields = {{Cycles + 100, K::Label, "Number of Cycles:"},
                {Cycles, K::Spin, ""},
                {Radio_None, K::Radio, "None"},
                {Radio_Irf, K::Radio, "Create .IRF File"},
                {Radio_Ipc, K::Radio, "Create .IPC File"},
                {Background_Grid, K::Grid, "Background Information"},
                {Wave_Grid, K::Grid, "Wavelength"},
                {Profile_Grid, K::Grid, "General Profile Parameters"},
                {Asym_Grid, K::Grid, "Asymmetry Parameters"},
                {Peak_Grid, K::Grid, "Peaks Parameters"},
                {Cw_Irf_Field + 100, K::Label, "IRF  File"},
                {Cw_Irf_Field, K::String, ""},
                {Irf_Button, K::Push_Button, "Load IRF file"},
                {1718, K::Push_Button, "Vary all backg. points"},
                {1719, K::Push_Button, "Fix all backg. points"},
                {1727, K::Push_Button, "Vary all 2Theta_Positions"},
                {1728, K::Push_Button, "Fix all 2Theta_Positions"},
                {1729, K::Push_Button, "Vary all Shift-FWHM"},
                {1730, K::Push_Button, "Fix all Shift-FWHM"},
                {1731, K::Push_Button, "Vary all Shift-ETA"},
                {1732, K::Push_Button, "Fix all Shift-ETA"},
                {1733, K::Push_Button, "Fix all Shifts"},
                {1726, K::Push_Button, "Nullify all Shifts"},
                {Save_Calc, K::Check_Box, "Save Calculated Pattern"},
                {Plot_Peaks, K::Check_Box, "Plot Individual Peaks"},
                {Ok_Button, K::Push_Button, "OK/Start Refinement"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    const auto real = [](const char *h) { return kit::Grid_Column{K::Real, 10, h, ""}; };
    const auto check = [] { return kit::Grid_Column{K::Check_Box, 3, "", ""}; };
    // The place of a column in these lists is the column number the fill, accept and button code
    // uses, counted from 1. Inserting or moving a column here means changing those numbers too.
    // Profile_Grid follows the model's order U V W Z Eta X, not the IRF file's.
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
    d.companion.rows = {{{Cycles + 100, Cycles}}, {{Cw_Irf_Field + 100, Cw_Irf_Field, Irf_Button}}};
    kit::register_dialog(d);

    kit::Dialog_Resource t;
    t.number = Tof_Dialog;
    t.caption = "Starting parameters for TOF data profile fitting procedure";
    t.fields = {{Tof_Cycles + 100, K::Label, "Number of Cycles:"},
                {Tof_Cycles, K::Spin, ""},
                {D_To_Tof_Field + 100, K::Label, "d to TOF Coeff:"},
                {D_To_Tof_Field, K::Real, ""},
                {Tof_Background_Grid, K::Grid, "Background Information"},
                {Tof_Global_Grid, K::Grid, "Global Profile Parameters"},
                {Tof_Peak_Grid, K::Grid, "Peaks Parameters"},
                {Tof_Irf_Field + 100, K::Label, "IRF  File"},
                {Tof_Irf_Field, K::String, ""},
                {Irf_Button, K::Push_Button, "Load IRF file"},
                {1718, K::Push_Button, "Vary all backg. points"},
                {1719, K::Push_Button, "Fix all backg. points"},
                {1723, K::Push_Button, "Vary all TOF_Positions"},
                {1724, K::Push_Button, "Fix all TOF_Positions"},
                {1720, K::Push_Button, "Vary all Shift-Sigma"},
                {1721, K::Push_Button, "Fix all Shift-Sigma"},
                {1722, K::Push_Button, "Fix all Shifts"},
                {1725, K::Push_Button, "Fix All Parameters"},
                {1726, K::Push_Button, "Nullify all Shifts"},
                {Save_Calc, K::Check_Box, "Save Calculated Pattern"},
                {Plot_Peaks, K::Check_Box, "Plot Individual Peaks"},
                {Ok_Button, K::Push_Button, "OK/Start Refinement"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    // The global columns follow global_par: entries 0 and 1 are Alpha and Beta, 2 to 4 the sigma
    // terms and 5 Eta. take_tof_irf and the starting values in Tof_Start_Model write to these
    // positions by index.
    t.companion.grids = {
        {Tof_Background_Grid, 300, {real("TOF"), real("Background"), check()}, 0, {}},
        {Tof_Global_Grid,
         1,
         {real("Alpha"), check(), real("Beta"), check(), real("Sig_2"), check(), real("Sig_1"),
          check(), real("Sig_0"), check(), real("Eta"), check()},
         0,
         {}},
        {Tof_Peak_Grid,
         300,
         {check(), real("TOF"), check(), real("Intensity"), check(), real("Shift-Sigma"), check(),
          real("Shift-Alpha"), check(), real("Shift-Beta"), check(), real("Shift-Eta"), check()},
         0,
         {}}};
    t.companion.rows = {{{Tof_Cycles + 100, Tof_Cycles, D_To_Tof_Field + 100, D_To_Tof_Field}},
                        {{Tof_Irf_Field + 100, Tof_Irf_Field, Irf_Button}}};
    kit::register_dialog(t);
}

} // namespace lkrn_plotter
