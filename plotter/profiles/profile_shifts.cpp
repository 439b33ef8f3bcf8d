/*
 * Runs the commands that offset, scale, shift and normalise the loaded profiles; the arithmetic
 * itself is left to the operations these functions call. Offsetting and the two scalings share one
 * dialog loop, run_selection, driven by a table row that supplies numbers, texts and axis. That
 * loop either applies typed values to the ticked profiles or hands the selection back for work on
 * the graphic. Shift and normalise check the list first, then show a modal dialog and read its
 * fields before unloading it. Each command reports through error and message, and message is
 * written on refusal or cancel but not on success.
 */
#include "plotter/profiles/profile_shifts.h"

#include <algorithm>
#include <array>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/operations/shifts.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;

namespace {

constexpr int Ok_Button = 1, Cancel_Button = 2, Select_All = 1332, Deselect_All = 1333;
constexpr int Shift_Dialog = 143, New_X = 1334, New_Y = 1335, Last_X = 1336, Last_Y = 1337;
constexpr int Normalize_Dialog = 146, Average_Field = 1345, Monitor_Field = 1346;
constexpr const char *Prf_Refused = "Profile PRF in memory. Operation not permitted";

// One of the three selection dialogs.
struct Selection_Dialog {
    int number;
    const char *caption, *heading;
    int grid, manual;
    const char *manual_text;
    // Number of entries used in fields and labels. The offset dialog has two, and its third entry
    // is a filler that the loops must not reach.
    int nfields;
    std::array<int, 3> fields;
    std::array<const char *, 3> labels;
    const char *format;
    const char *none_ticked;
    // Also chooses the operation on OK: 0 calls Offset_Profile, while 1 and 2 are passed on to
    // Scale_Profile as its axis.
    int axis; // 0 offset, 1 scale x, 2 scale y
};

// The position in this table matters: the public functions pick row 0 for offset, 1 for scaling X
// and 2 for scaling Y.
constexpr std::array<Selection_Dialog, 3> Selection_Dialogs = {{
    {105,
     "Offset/Align profiles",
     "Select profiles to offset/align",
     1340,
     1343,
     "Align manually from graphic",
     2,
     {1341, 1342, 0},
     {"Offset X", "Offset Y", ""},
     "(f12.4)",
     "No files have been selected for offset/align. Operation cancelled",
     0},
    {154,
     "Scaling X profiles",
     "Select profiles to scaling X axe",
     1416,
     1417,
     "Scaling X manually from graphic",
     3,
     {1418, 1419, 1420},
     {"X reference (fixe) :", "Present X value :", "New X value :"},
     "(f12.1)",
     "No files have been selected for scaling X. Operation cancelled",
     1},
    {152,
     "Scaling Y profiles",
     "Select profiles to scaling Y axe",
     1412,
     1411,
     "Scaling Y manually from graphic",
     3,
     {1413, 1414, 1415},
     {"Y reference (fixe) :", "Present Y value :", "New Y value :"},
     "(f12.1)",
     "No files have been selected for scaling Y. Operation cancelled",
     2},
}};

// Compares the trimmed kind exactly, capitals included. Profiles of these two kinds cannot be
// selected in the dialogs of this table.
bool refinement_kind(const Profile_Info &info) {
    const auto kind = trim(info.kind);
    return kind == "PRF" || kind == "MONO";
}

// The selection dialog d: loaded, filled and run until OK or Cancel.
void run_selection(const Selection_Dialog &d, bool &pick, std::vector<int> &selection, bool &error,
                   std::string &message) {
    const auto &l = Profile_List;
    const int n = l.nperfiles;
    pick = true;
    w::WDialogLoad(d.number);
    w::WGridRows(d.grid, n);
    // The value fields start disabled to agree with the manual box, which starts ticked just
    // below.
    for (int k = 0; k < d.nfields; ++k) {
        w::WDialogPutReal(d.fields[k], 0.0f, d.format);
        w::WDialogFieldState(d.fields[k], w::Disabled);
    }
    w::WDialogPutCheckBox(d.manual, 1);
    for (int i = 1; i <= n; ++i) {
        const auto &info = l.ProfileInfos[i - 1];
        w::WGridLabelRow(d.grid, i, lkrn_runtime::write_fmt("(i4)", {i}));
        w::WGridPutCellString(d.grid, 1, i, trim(info.file_name));
        w::WGridPutCellString(d.grid, 2, i, trim(info.kind));
        w::WGridPutCellCheckBox(d.grid, 3, i, 0);
        // A read-only cell keeps the user from ticking the profile; the Select all button and the
        // final reading of the grid apply the same test themselves.
        if (refinement_kind(info))
            w::WGridStateCell(d.grid, 3, i, w::ReadOnly);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field-change messages are needed to enable or disable the value fields as the manual box
    // changes. They are switched off again once the loop has ended.
    w::WMessageEnable(w::FieldChanged, 1);
    error = true;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(d.number, itype, m);
        // The box is read again on every field change, whichever field caused it, so the state of
        // the value fields follows the box itself.
        if (itype == w::FieldChanged) {
            int ticked = 0;
            w::WDialogGetCheckBox(d.manual, ticked);
            pick = ticked != 0;
            for (int k = 0; k < d.nfields; ++k)
                w::WDialogFieldState(d.fields[k], pick ? w::Disabled : w::Enabled);
            continue;
        }
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button)) {
            message = "Cancelled";
            break;
        }
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Select_All || m.value1 == Deselect_All) {
            // Select all passes over the refused kinds, while Deselect all clears every row.
            for (int i = 1; i <= n; ++i)
                if (m.value1 == Deselect_All || !refinement_kind(l.ProfileInfos[i - 1]))
                    w::WGridPutCellCheckBox(d.grid, 3, i, m.value1 == Select_All ? 1 : 0);
            continue;
        }
        if (m.value1 != Ok_Button)
            continue;
        // Starts from zeros and has one flag per profile, so a profile of a refused kind keeps 0
        // without its cell being read.
        selection.assign(static_cast<std::size_t>(n), 0);
        for (int i = 1; i <= n; ++i)
            if (!refinement_kind(l.ProfileInfos[i - 1]))
                w::WGridGetCellCheckBox(d.grid, 3, i, selection[i - 1]);
        if (std::none_of(selection.begin(), selection.end(), [](int t) { return t != 0; })) {
            message = d.none_ticked;
            break;
        }
        // Read afresh at OK, so the decision does not depend on a field-change message having
        // arrived.
        int ticked = 0;
        w::WDialogGetCheckBox(d.manual, ticked);
        pick = ticked != 0;
        // In manual mode the typed values are neither read nor checked; the ticked flags are the
        // whole result.
        if (pick) {
            error = false;
            break;
        }
        std::array<float, 3> v{};
        int unread = -1;
        // Stops at the first field that cannot be read, and that field's label goes into the
        // message. For an offset only v[0] and v[1] are filled, and v[2] stays 0.
        for (int k = 0; k < d.nfields && unread < 0; ++k) {
            const auto typed = detail::read_real_field(d.fields[k]);
            if (typed)
                v[k] = *typed;
            else
                unread = k;
        }
        if (unread >= 0) {
            message = detail::unread_field_message(d.labels[unread]);
            break;
        }
        // For a scaling, v holds the reference, the present value and the new value in that order.
        // A reference of 10 with a present value of 10 is refused. Offsets are exempt, because
        // equal X and Y offsets such as 5 and 5 are valid.
        if (d.axis != 0 && v[1] == v[0]) {
            // A present value at the reference has no scale to give.
            message = "ERROR: present value equal to the reference value";
            break;
        }
        // Reached when every value has been read and accepted, so a bad field never leaves some
        // profiles changed and others not. Profile numbers count from 1, flags from 0.
        for (int i = 1; i <= n; ++i) {
            if (selection[i - 1] == 0)
                continue;
            if (d.axis == 0)
                Offset_Profile(i, v[0], v[1]);
            else
                Scale_Profile(i, d.axis, v[0], v[1], v[2]);
        }
        error = false;
        break;
    }
    // The flag may still be true from the ticked box, so it is cleared here; a caller that looks
    // at pick does not start manual work after a cancel or refusal.
    if (error)
        pick = false;
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(d.number);
}

// Shows the loaded dialog modal; true when OK ended it.
bool shown_with_ok() {
    w::WDialogShow(-1, -1, 0, w::Modal);
    return w::WInfoDialog(w::ExitButton) == Ok_Button;
}

} // namespace

void Offset_Align_Profiles(bool &pick, std::vector<int> &selection, bool &error,
                           std::string &message) {
    run_selection(Selection_Dialogs[0], pick, selection, error, message);
}

void Scale_X_Profiles(bool &pick, std::vector<int> &selection, bool &error, std::string &message) {
    run_selection(Selection_Dialogs[1], pick, selection, error, message);
}

void Scale_Y_Profiles(bool &pick, std::vector<int> &selection, bool &error, std::string &message) {
    run_selection(Selection_Dialogs[2], pick, selection, error, message);
}

void Shift_Profiles(bool &error, std::string &message) {
    const auto &s = Plot_State;
    error = true;
    // Tested before the dialog is loaded, so the refusal has nothing to unload.
    if (Profile_List.PrfLoaded) {
        message = Prf_Refused;
        return;
    }
    w::WDialogLoad(Shift_Dialog);
    // The last shift fills the editable fields as a proposal and the read-only ones for
    // comparison, so OK without editing asks for the same shift again.
    w::WDialogPutReal(New_X, s.LastXShift);
    w::WDialogPutReal(New_Y, s.LastYShift);
    w::WDialogPutReal(Last_X, s.LastXShift);
    w::WDialogPutReal(Last_Y, s.LastYShift);
    w::WDialogFieldState(Last_X, w::ReadOnly);
    w::WDialogFieldState(Last_Y, w::ReadOnly);
    if (!shown_with_ok()) {
        message = "Cancelled";
        w::WDialogUnload(Shift_Dialog);
        return;
    }
    // The fields must be read while the dialog is still loaded; the results are examined after it
    // has gone, which leaves a single unload for both outcomes.
    const auto sx = detail::read_real_field(New_X), sy = detail::read_real_field(New_Y);
    w::WDialogUnload(Shift_Dialog);
    if (!sx || !sy) {
        message = detail::unread_field_message(!sx ? "Shift X" : "Shift Y");
        return;
    }
    Shift_Profiles_By(*sx, *sy);
    error = false;
}

void Normalize_Profiles(bool &error, std::string &message) {
    const auto &l = Profile_List;
    error = true;
    if (l.PrfLoaded) {
        message = Prf_Refused;
        return;
    }
    if (!l.ProfilesUniform) {
        message = "Normalization impossible: non-uniform profiles";
        return;
    }
    // Every monitor must be at least 1 before any profile is changed, so one bad count refuses the
    // whole operation. The sum is kept in double to lose less precision over many large counts.
    double sum = 0;
    for (int i = 0; i < l.nperfiles; ++i) {
        if (l.Profiles[i].monitor < 1) {
            message = "Normalization impossible: some profile has no valid monitor";
            return;
        }
        sum += l.Profiles[i].monitor;
    }
    // The inner limit avoids a division by zero on an empty list, and the outer one keeps the
    // proposal at 1 or more. Monitors of 1000, 2000 and 3000 propose 2000.
    const float average = std::max(1.0f, static_cast<float>(sum / std::max(1, l.nperfiles)));
    w::WDialogLoad(Normalize_Dialog);
    w::WDialogPutReal(Average_Field, average);
    w::WDialogPutReal(Monitor_Field, average);
    if (!shown_with_ok()) {
        message = "Cancelled";
        w::WDialogUnload(Normalize_Dialog);
        return;
    }
    const auto m = detail::read_real_field(Monitor_Field);
    w::WDialogUnload(Normalize_Dialog);
    if (!m) {
        message = detail::unread_field_message("Normalization Monitor");
        return;
    }
    // A typed monitor below 1 is replaced by the average instead of being refused: with an average
    // of 2000, entering 0 normalises to 2000.
    Normalize_Profiles_To(*m >= 1 ? *m : average);
    error = false;
}

void Register_Shift_Resources() {
    using K = kit::Field_Kind;
    // Label numbers are derived from the field they belong to by adding 100. In dialog 105, grid
    // 1340 gives heading 1440 and field 1341 gives label 1441.
    for (const Selection_Dialog &d : Selection_Dialogs) {
        kit::Dialog_Resource r;
        r.number = d.number;
        r.caption = d.caption;
        r.fields = {{d.grid + 100, K::Label, d.heading}, {d.grid, K::Grid, ""}};
        if (d.axis != 0)
            r.fields.push_back({d.grid + 101, K::Label, "PRF type profiles can't be selected"});
        r.fields.push_back({d.manual, K::Check_Box, d.manual_text});
        for (int k = 0; k < d.nfields; ++k) {
            r.fields.push_back({d.fields[k] + 100, K::Label, d.labels[k]});
            r.fields.push_back({d.fields[k], K::Real, ""});
        }
        r.fields.push_back({Ok_Button, K::Push_Button, "OK"});
        r.fields.push_back({Cancel_Button, K::Push_Button, "Cancel"});
        r.fields.push_back({Select_All, K::Push_Button, "Select all"});
        r.fields.push_back({Deselect_All, K::Push_Button, "Deselect all"});
        // File name, kind and tick must stay columns 1, 2 and 3, as run_selection addresses them
        // by number.
        r.companion.grids = {{d.grid,
                              Max_Profiles,
                              {{K::String, 30, "File name", ""},
                               {K::String, 6, "Kind", ""},
                               {K::Check_Box, 4, "Select", ""}},
                              4,
                              {}}};
        kit::register_dialog(r);
    }

    kit::Dialog_Resource shift;
    shift.number = Shift_Dialog;
    shift.caption = "Shift profiles";
    // Some numbers are reused between dialogs: 1340 and 1341 are plain labels here but the grid
    // and a value field in dialog 105.
    shift.fields = {{1338, K::Label, "Shift X :"},
                    {New_X, K::Real, ""},
                    {Last_X, K::Real, ""},
                    {1339, K::Label, "Shift Y :"},
                    {New_Y, K::Real, ""},
                    {Last_Y, K::Real, ""},
                    {1340, K::Label, "New value"},
                    {1341, K::Label, "Last value"},
                    {Ok_Button, K::Push_Button, "OK"},
                    {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(shift);

    kit::Dialog_Resource normalize;
    normalize.number = Normalize_Dialog;
    normalize.caption = "Normalize Profiles (Same Monitor)";
    normalize.fields = {
        {1347, K::Label, "Average Monitor:"},       {Average_Field, K::Real, ""},
        {1348, K::Label, "Normalization Monitor:"}, {Monitor_Field, K::Real, ""},
        {Ok_Button, K::Push_Button, "OK"},          {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(normalize);
}

} // namespace lkrn_plotter
