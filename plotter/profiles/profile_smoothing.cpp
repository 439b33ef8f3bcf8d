/*
 * Smooths profile intensities with a five-point filter or a Fourier filter, either on the first
 * profile or on all of them. Both commands open the same dialog through ask, which returns a
 * checked Smoothing_Choice, and then test the kind of each profile before changing it. For the
 * first profile the result can go into a copy appended to Profile_List, which leaves the original
 * intact. The Fourier command can then also write the raw to smoothed ratios to the efficiency
 * file.
 */
#include "plotter/profiles/profile_smoothing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/operations/efficiency.h"
#include "plotter/operations/smoothing.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

constexpr int Smoothing_Dialog = 140, Window_Field = 1282, Window_Label = 1329,
              First_Profile = 1020, All_Profiles = 1021, New_Profile = 1330, Efficiency_Box = 1647;
constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr const char *Not_Permitted = "Operation not permitted over this profile type";

// The defaults describe the simplest run: first profile, in place, no efficiency file. ask
// overwrites them only after the width has passed its check.
struct Smoothing_Choice {
    int width = 5;
    bool all = false;
    bool new_profile = false;
    bool efficiency = false;
};

// Dialog 140 for polynomial (fourier false) or Fourier filtering; false when cancelled or
// refused (the refusal already shown).
bool ask(bool fourier, Smoothing_Choice &choice) {
    w::WDialogLoad(Smoothing_Dialog);
    w::WDialogPutString(Window_Label,
                        fourier ? "No. points for Fourier window" : "Select order polynomial");
    w::WDialogPutInteger(Window_Field, 5);
    w::WDialogPutRadioButton(First_Profile);
    // In single plot mode both radio buttons are locked with the first profile chosen, so the run
    // cannot be extended to all profiles.
    const int radio_state = trim(Plot_State.PlotMode) == "single" ? w::Disabled : w::Enabled;
    w::WDialogFieldState(First_Profile, radio_state);
    w::WDialogFieldState(All_Profiles, radio_state);
    // The five-point filter takes no width, so the field is locked at the 5 set above, which
    // passes the range check below.
    if (!fourier)
        w::WDialogFieldState(Window_Field, w::Disabled);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
    bool ok = false;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Smoothing_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button))
            break;
        if (itype == w::PushButton && m.value1 == Ok_Button) {
            ok = true;
            break;
        }
        w::WDialogSelect(Smoothing_Dialog);
        // Equal values mark a change within one field, as opposed to the focus moving from one
        // field to another. A new profile can be made from the first profile alone, so choosing
        // all profiles disables that box.
        if (itype == w::FieldChanged && m.value1 == m.value2 &&
            (m.value1 == First_Profile || m.value1 == All_Profiles))
            w::WDialogFieldState(New_Profile, m.value1 == First_Profile ? w::Enabled : w::Disabled);
    }
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogSelect(Smoothing_Dialog);
    if (ok) {
        w::WDialogGetInteger(Window_Field, choice.width);
        // The accepted range is 1 to 250 for the Fourier window and 1 to 20 otherwise, limits
        // included. A width of 251 shows the message, and the command ends as if cancelled.
        if (choice.width < 1 || choice.width > (fourier ? 250 : 20)) {
            Error_Message("Incorrect value of parameter ");
            ok = false;
        } else {
            int which = First_Profile, state = 0;
            w::WDialogGetRadioButton(First_Profile, which);
            choice.all = which == All_Profiles;
            // The box may still be ticked when all profiles are chosen, since disabling it does
            // not untick it. Both commands therefore look at new_profile only in their
            // first-profile branch.
            w::WDialogGetCheckBox(New_Profile, state);
            choice.new_profile = state != 0;
            // Left false for the five-point filter, which writes no ratios.
            if (fourier) {
                w::WDialogGetCheckBox(Efficiency_Box, state);
                choice.efficiency = state != 0;
            }
        }
    }
    w::WDialogUnload(Smoothing_Dialog);
    return ok;
}

bool refinement_kind(const Profile_Info &info) {
    const auto kind = trim(info.kind);
    return kind == "PRF" || kind == "MONO";
}

// A stricter test than refinement_kind: it lists the kinds accepted, so any other kind is refused.
// SMOO is included, which lets a smoothed copy be filtered again.
bool fourier_kind(const Profile_Info &info) {
    const auto kind = trim(info.kind);
    return kind == "DATA" || kind == "SMOO";
}

// A copy of profile 1 appended to the list, marked as smoothed (its intensities still
// those of profile 1); nullptr, with the refusal shown, when the list is full.
Diffraction_Pattern *append_smoothed_copy() {
    auto &l = Profile_List;
    if (l.nperfiles >= Max_Profiles) {
        Error_Message(Max_Profiles_Message);
        return nullptr;
    }
    // The old count is also the zero-based index of the new slot: with 3 profiles loaded, the copy
    // goes into element 3 and the count becomes 4.
    const auto n = static_cast<std::size_t>(l.nperfiles);
    auto &p = l.Profiles[n];
    auto &info = l.ProfileInfos[n];
    Clear_Profile(p);
    Clear_Profile_Info(info);
    Copy_Profile(l.Profiles[0], p);
    Copy_Profile_Info(l.ProfileInfos[0], info);
    l.ProfileVisible[n] = true;
    l.nperfiles = static_cast<int>(n) + 1;
    info.kind = "SMOO";
    // The title is built from the file name copied from profile 1, so this must come before the
    // name is replaced by the marker below.
    p.title = lkrn_text::trimmed_right(
        lkrn_text::fit("Smoothing Fourier of " + lkrn_text::fit(info.file_name, 250), 180));
    info.file_name = "<smoothing>";
    return &p;
}

// The smaller of the stated point count and the actual length of y, so the filter stays inside the
// array.
int filtered_points(const Diffraction_Pattern &p) {
    return std::min(p.npts, static_cast<int>(p.y.size()));
}

void write_ratios(const Diffraction_Pattern &raw, const Diffraction_Pattern &smoothed) {
    std::vector<Efficiency_Record> records;
    // Limited by both patterns, because each index is read from the two of them.
    const int n = std::min(filtered_points(raw), static_cast<int>(smoothed.y.size()));
    records.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const float s = smoothed.y[static_cast<std::size_t>(i)];
        // Points are numbered from 1 in the records. Raw 120 over smoothed 100 gives 1.2; where
        // the smoothed value is zero or negative the ratio is set to 1, which avoids dividing by
        // zero.
        records.push_back({i + 1, 0.0f, s <= 0 ? 1.0f : raw.y[static_cast<std::size_t>(i)] / s});
    }
    if (!Write_Efficiency_File(records))
        Error_Message(Efficiency_Write_Failed);
}

} // namespace

void Smooth_Profiles() {
    auto &l = Profile_List;
    Smoothing_Choice choice;
    // The count is tested before the dialog opens, so the branches below can rely on profile 1
    // being there.
    if (l.nperfiles < 1 || !ask(false, choice))
        return;
    if (!choice.all) {
        if (refinement_kind(l.ProfileInfos[0])) {
            Error_Message(Not_Permitted);
            return;
        }
        Diffraction_Pattern *target = &l.Profiles[0];
        // A null result means the list was full and the user has been told, so the command ends
        // without touching profile 1.
        if (choice.new_profile && !(target = append_smoothed_copy()))
            return;
        Smooth_5_Points(target->y);
        return;
    }
    // In this branch smoothing is done in place; a profile of a refused kind is reported and the
    // loop goes on with the next.
    for (int i = 0; i < l.nperfiles; ++i) {
        const auto &info = l.ProfileInfos[static_cast<std::size_t>(i)];
        if (refinement_kind(info))
            Error_Message("Profile " + std::string(trim(info.file_name)) +
                          "\ris of PRF type. It will be ignored");
        else
            Smooth_5_Points(l.Profiles[static_cast<std::size_t>(i)].y);
    }
}

void Fourier_Filter_Profiles() {
    auto &l = Profile_List;
    Smoothing_Choice choice;
    if (l.nperfiles < 1 || !ask(true, choice))
        return;
    const auto pts = static_cast<float>(choice.width);
    if (!choice.all) {
        if (!fourier_kind(l.ProfileInfos[0])) {
            Error_Message(Not_Permitted);
            return;
        }
        // Filtering in place overwrites the raw intensities, so no ratio could be formed
        // afterwards; the efficiency choice takes effect only with a new profile.
        if (!choice.new_profile) {
            Fourier_Smooth(l.Profiles[0].y, filtered_points(l.Profiles[0]), pts);
            return;
        }
        Diffraction_Pattern *copy = append_smoothed_copy();
        if (!copy)
            return;
        // The copy still holds the intensities of profile 1 until this call. Profile 1 itself
        // stays raw, which is what the ratios are taken from next.
        Fourier_Smooth(copy->y, filtered_points(*copy), pts);
        if (choice.efficiency)
            write_ratios(l.Profiles[0], *copy);
        return;
    }
    for (int i = 0; i < l.nperfiles; ++i) {
        auto &info = l.ProfileInfos[static_cast<std::size_t>(i)];
        auto &p = l.Profiles[static_cast<std::size_t>(i)];
        if (fourier_kind(info))
            Fourier_Smooth(p.y, filtered_points(p), pts);
        else
            Error_Message("Profile " + std::string(trim(info.file_name)) +
                          "\ris not of DATA type. It will be ignored");
    }
}

void Register_Smoothing_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Smoothing_Dialog;
    d.caption = "Smoothing / filtering";
    // The label text given here is a starting value; ask replaces it at each opening to suit the
    // chosen filter.
    d.fields = {{Window_Label, K::Label, "No. points for Fourier window"},
                {Window_Field, K::Spin, ""},
                {Window_Label + 100, K::Label, "Apply over"},
                {First_Profile, K::Radio, "First profile"},
                {All_Profiles, K::Radio, "All profiles"},
                {New_Profile, K::Check_Box, "Create a new smoothed profile"},
                {Efficiency_Box, K::Check_Box, "Efficiency file: Raw/Smoothed"},
                {Ok_Button, K::Push_Button, "OK"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    d.companion.rows = {{{Window_Label, Window_Field}}};
    kit::register_dialog(d);
}

} // namespace lkrn_plotter
