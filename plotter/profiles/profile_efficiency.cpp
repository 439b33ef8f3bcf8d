/*
 * Corrects the loaded profiles in two ways: by an efficiency file, or by shifts and multipliers
 * typed into the grid of dialog 159. The file path finds the longest profile, reads the records
 * and hands them on to be applied. The dialog path runs its own message loop, where the buttons
 * fill grid columns, and Apply reads the ticked rows and changes the profiles. Save writes the
 * cumulative shifts and multipliers, not the cells of the grid. Failures that end a command go
 * back through error and message; an unreadable field is reported at once and the dialog stays
 * open.
 */
#include "plotter/profiles/profile_efficiency.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/operations/efficiency.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

constexpr int Multiply_Dialog = 159, Multiply_Grid = 1527;
constexpr int Select_All = 1332, Deselect_All = 1333, Set_Shift = 1528, Set_Multiplier = 1529,
              Shift_Field = 1530, Multiplier_Field = 1531, Normalize = 1665, Normalize_Field = 1666,
              Apply = 1532, Close = 1533, Save = 1534;

// Tells the dialog loop how to go on: None_Ticked closes it with an error, Unread keeps it open
// without a redraw, Done redraws the plot.
enum class Applied { None_Ticked, Unread, Done };

// Apply of dialog 159. Every ticked row's cells are read before any profile changes: a cell
// that reads as no number is named by its column and file, and nothing is applied.
Applied apply_grid(int n) {
    auto &l = Profile_List;
    std::vector<int> ticked(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        w::WGridGetCellCheckBox(Multiply_Grid, 2, i, ticked[static_cast<std::size_t>(i - 1)]);
    if (std::none_of(ticked.begin(), ticked.end(), [](int t) { return t != 0; }))
        return Applied::None_Ticked;
    std::vector<std::array<float, 2>> typed(static_cast<std::size_t>(n));
    // n is the row count from when the dialog opened. The second bound keeps the index inside the
    // list should it hold fewer profiles by now.
    for (int i = 1; i <= n && i <= l.nperfiles; ++i) {
        if (ticked[static_cast<std::size_t>(i - 1)] == 0)
            continue;
        for (int k = 0; k < 2; ++k) {
            // The result is dropped on purpose: the call clears an earlier error, so that the
            // check after the read speaks of this cell alone.
            w::WInfoError();
            // k = 0 reads column 3, the shift, and k = 1 column 4, the multiplier.
            w::WGridGetCellReal(Multiply_Grid, 3 + k, i, typed[static_cast<std::size_t>(i - 1)][k]);
            if (w::WInfoError() != 0) {
                lkrn_gui_messages::Error_Message(detail::unread_field_message(
                    std::string(k == 0 ? "X shift" : "Y multiplier") + " of " +
                    std::string(trim(l.ProfileInfos[static_cast<std::size_t>(i - 1)].file_name))));
                return Applied::Unread;
            }
        }
    }
    // A separate pass, so that an unreadable cell in row 5 cannot leave rows 1 to 4 already
    // changed.
    for (int i = 1; i <= n && i <= l.nperfiles; ++i)
        if (ticked[static_cast<std::size_t>(i - 1)] != 0)
            Multiply_Shift_Profile(i, typed[static_cast<std::size_t>(i - 1)][0],
                                   typed[static_cast<std::size_t>(i - 1)][1]);
    return Applied::Done;
}

// Efficiencies divide y, so the reciprocal is stored: a multiplier of 2 is written as 0.5, and
// dividing by 0.5 doubles y again. The record's first value is the profile number.
void save_cumulative(int n) {
    std::vector<Efficiency_Record> records;
    for (int i = 1; i <= n && i <= Max_Profiles; ++i)
        records.push_back({i, Cumulative_X_Shift[static_cast<std::size_t>(i - 1)],
                           1.0f / Cumulative_Y_Multiplier[static_cast<std::size_t>(i - 1)]});
    if (!Write_Efficiency_File(records))
        lkrn_gui_messages::Error_Message(Efficiency_Write_Failed);
}

} // namespace

void Efficiency_Correction(bool &error, std::string &message) {
    auto &l = Profile_List;
    error = false;
    // N is the point count of the longest profile; both the reader and the correction are given
    // it.
    int N = 0;
    for (int i = 0; i < l.nperfiles; ++i)
        N = std::max(N, static_cast<int>(l.Profiles[static_cast<std::size_t>(i)].y.size()));
    if (l.nperfiles > 0 && N == 0) {
        error = true;
        message = "ERROR zero points in profiles!";
        return;
    }
    std::string name;
    w::WSelectFile("Input Efficiency File |*.eff;*.xy|", w::LoadDialog, name,
                   "Select Eff files to open");
    // Leaving the file dialog without a choice returns with error false and the profiles as they
    // were.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    std::vector<Efficiency_Record> records;
    if (!Read_Efficiency_File(name, N, records)) {
        error = true;
        message = "ERROR opening the file " + std::string(trim(name));
        return;
    }
    Apply_Efficiency_Records(records, N);
}

// The row count n is fixed on opening, while the dialog is modeless, so steps that touch profiles
// limit themselves to the present list. Both ways out of the loop set error: closing gives
// "Cancelled", and Apply with nothing ticked gives its own message.
void Multiply_Y_Shift_X_Dialog(bool &error, std::string &message) {
    const auto &l = Profile_List;
    const int n = l.nperfiles;
    w::WDialogLoad(Multiply_Dialog);
    w::WGridRows(Multiply_Grid, n);
    for (int i = 1; i <= n; ++i) {
        w::WGridLabelRow(Multiply_Grid, i, rt::write_fmt("(i4)", {i}));
        w::WGridPutCellString(Multiply_Grid, 1, i,
                              trim(l.ProfileInfos[static_cast<std::size_t>(i - 1)].file_name));
        w::WGridPutCellCheckBox(Multiply_Grid, 2, i, 0);
        // Shift 0 and multiplier 1 are neutral, so a ticked row left as it is keeps its values.
        w::WGridPutCellReal(Multiply_Grid, 3, i, 0.0f);
        w::WGridPutCellReal(Multiply_Grid, 4, i, 1.0f);
    }
    w::WDialogShow(-1, -1, 0, w::Modeless);
    error = false;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Multiply_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Close)) {
            error = true;
            message = "Cancelled";
            break;
        }
        if (itype != w::PushButton)
            continue;
        // The grid and field calls below act on the current dialog, so this one is selected again
        // after the wait.
        w::WDialogSelect(Multiply_Dialog);
        const int rows = std::min(n, Profile_List.nperfiles);
        if (m.value1 == Select_All || m.value1 == Deselect_All) {
            // Ticks touch grid rows and no profile, so this runs over n rather than rows.
            for (int i = 1; i <= n; ++i)
                w::WGridPutCellCheckBox(Multiply_Grid, 2, i, m.value1 == Select_All ? 1 : 0);
        } else if (m.value1 == Set_Shift || m.value1 == Set_Multiplier) {
            const bool shift = m.value1 == Set_Shift;
            const auto v = detail::read_real_field(shift ? Shift_Field : Multiplier_Field);
            if (!v) {
                lkrn_gui_messages::Error_Message(
                    detail::unread_field_message(shift ? "X-Shift" : "Y-Multiplier"));
                continue;
            }
            // Fills the column for ticked and unticked rows alike; the ticks count when Apply is
            // pressed. The profiles do not change here.
            for (int i = 1; i <= rows; ++i)
                w::WGridPutCellReal(Multiply_Grid, shift ? 3 : 4, i, *v);
        } else if (m.value1 == Normalize) {
            const auto v = detail::read_real_field(Normalize_Field);
            if (!v) {
                lkrn_gui_messages::Error_Message(
                    detail::unread_field_message("Normalized maximum"));
                continue;
            }
            // The multiplier that brings the profile's maximum to the wanted value: 100 wanted
            // with a maximum of 250 gives 0.4. It goes into column 4 and takes effect with Apply.
            for (int i = 1; i <= rows; ++i)
                w::WGridPutCellReal(
                    Multiply_Grid, 4, i,
                    *v / Profile_List.Profiles[static_cast<std::size_t>(i - 1)].y_max);
        } else if (m.value1 == Apply) {
            error = false;
            const Applied done = apply_grid(n);
            // Ends the dialog, unlike an unreadable cell, which matches neither test and leaves
            // the grid open for correction.
            if (done == Applied::None_Ticked) {
                error = true;
                message = "ERROR: No profile selected to multiply";
                break;
            }
            if (done == Applied::Done)
                Plot_Draw();
        } else if (m.value1 == Save) {
            save_cumulative(n);
        }
    }
    w::WDialogUnload(Multiply_Dialog);
}

// Describes dialog 159 under the field numbers the message loop tests, so the two must stay in
// step.
void Register_Efficiency_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Multiply_Dialog;
    d.caption = "Multiply Y / Shift X";
    d.fields = {
        {Multiply_Grid, K::Grid, ""},
        {Select_All, K::Push_Button, "Selec. All"},
        {Deselect_All, K::Push_Button, "Deselec. All"},
        {Shift_Field, K::Real, "0.0000"},
        {Set_Shift, K::Push_Button, "Set X-Shift"},
        {Multiplier_Field, K::Real, "1.0000"},
        {Set_Multiplier, K::Push_Button, "Set Y-Multiplier"},
        {Normalize_Field, K::Real, "0.0000"},
        {Normalize, K::Push_Button, "Set Y-Multipliers to normalize maxima to the given value"},
        {Apply, K::Push_Button, "Apply"},
        {Save, K::Push_Button, "Save Shifts/Mult"},
        {Close, K::Push_Button, "Close"}};
    // The order of these columns fixes the numbers 1 to 4 used in the grid calls; inserting one
    // means renumbering those calls. The grid has room for Max_Profiles rows.
    d.companion.grids = {{Multiply_Grid,
                          Max_Profiles,
                          {{K::String, 30, "File name", ""},
                           {K::Check_Box, 4, "Use", ""},
                           {K::Real, 10, "X shift", ""},
                           {K::Real, 12, "Y multiplier", ""}},
                          4,
                          {}}};
    // Puts each value field in a row with the button that reads it.
    d.companion.rows = {{{Shift_Field, Set_Shift}},
                        {{Multiplier_Field, Set_Multiplier}},
                        {{Normalize_Field, Normalize}}};
    kit::register_dialog(d);
}

} // namespace lkrn_plotter
