/*
 * Runs the automatic searches on the first loaded profile and turns their results into the start
 * of a single-peak fit. Each search command shows its dialog, copies the accepted values into
 * Search_Settings, searches between Plot_State.Xmin and Plot_State.Xmax, and replaces a list in
 * Fit_Model only once the search has succeeded. Peaks_Search_In_Range then works from those lists:
 * it fixes the fit range, searches for peaks if none is picked, and builds the peak table with its
 * width estimates. Register_Search_Resources describes the two dialogs that the commands load by
 * number.
 */
#include "plotter/fitting/search_dialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/operations/auto_search.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

constexpr int Peak_Dialog = 148, Background_Dialog = 149;
// A field's label carries the field's number plus 100. The four peak-type buttons run from
// Single_Peaks to Single_Peaks + 3 in the order of peak_type 1 to 4; the code converts by adding
// and subtracting, so their numbers must stay consecutive.
constexpr int Peak_Field = 1356, Shoulder_Field = 1357, Background_Field = 1358,
              Iterations_Field = 1359, Single_Peaks = 1020;
constexpr int Ok_Button = 1, Cancel_Button = 2;

// The three thresholds of the settings, all read or none taken; false (the field named in
// message) when one reads as no number.
bool read_thresholds(int count, std::string &message) {
    auto &s = Search_Settings;
    // Background comes first because the background dialog asks with count 1 and has no other
    // threshold; the peak dialog asks with count 3. A new order here needs the same change in the
    // indexes of typed below.
    const std::array<std::pair<int, const char *>, 3> fields = {
        {{Background_Field, "bkg_threshold"},
         {Peak_Field, "peak_threshold"},
         {Shoulder_Field, "shoulder_threshold"}}};
    // Values wait here until the last field has read: with a good background but an unreadable
    // peak threshold, the loop returns early and all the settings keep their old values.
    std::array<float, 3> typed{};
    for (int k = 0; k < count; ++k) {
        const auto v = detail::read_real_field(fields[static_cast<std::size_t>(k)].first);
        if (!v) {
            message = detail::unread_field_message(fields[static_cast<std::size_t>(k)].second);
            return false;
        }
        typed[static_cast<std::size_t>(k)] = *v;
    }
    s.bkg_threshold = typed[0];
    if (count == 3) {
        s.peak_threshold = typed[1];
        s.shoulder_threshold = typed[2];
    }
    return true;
}

// Dialog 148 filled from the settings; false when left by any way but OK ("Cancelled") or
// when a threshold does not read, else the settings read back.
bool ask_peak_settings(std::string &message) {
    auto &s = Search_Settings;
    w::WDialogLoad(Peak_Dialog);
    w::WDialogPutReal(Peak_Field, s.peak_threshold);
    w::WDialogPutReal(Shoulder_Field, s.shoulder_threshold);
    w::WDialogPutReal(Background_Field, s.bkg_threshold);
    w::WDialogPutInteger(Iterations_Field, s.Iterations);
    // A type outside 2 to 4 selects the single-peak button. Type 3 selects 1020 + 2 = 1022, and
    // the way back below gives 1022 - 1020 + 1 = 3.
    const bool doublet = s.peak_type >= 2 && s.peak_type <= 4;
    w::WDialogPutRadioButton(Single_Peaks + (doublet ? s.peak_type - 1 : 0));
    w::WDialogShow(-1, -1, 0, w::Modal);
    std::string refusal = "Cancelled";
    // The fields are read only after OK, because && stops at any other exit and refusal then still
    // says "Cancelled". A threshold that does not read puts its own message there instead.
    bool ok = w::WInfoDialog(w::ExitButton) == Ok_Button && read_thresholds(3, refusal);
    if (!ok)
        message = refusal;
    // Iterations and the peak type are taken only when the thresholds were, so a refused dialog
    // changes none of the settings.
    if (ok) {
        w::WDialogGetInteger(Iterations_Field, s.Iterations);
        int which = Single_Peaks;
        w::WDialogGetRadioButton(Single_Peaks, which);
        s.peak_type = which - Single_Peaks + 1;
    }
    // Unloaded on both paths, and only after the last field is read, since the values are fetched
    // from the loaded dialog.
    w::WDialogUnload(Peak_Dialog);
    return ok;
}

// The search of the first profile inside the plot window; a message left by a search that
// still found its points (a file it could not write) is shown here.
bool run_search(std::string_view mode, Search_Result &r, std::string &message) {
    if (Profile_List.nperfiles < 1) {
        message = "No profile loaded";
        return false;
    }
    // Its files go beside the pattern searched, whatever folder was entered since.
    Auto_Search_Profile(Profile_List.Profiles[0], Plot_State.Xmin, Plot_State.Xmax, mode, r,
                        Profile_List.ProfileInfos[0].file_folder);
    // The search reports through search_failed and search_message, not through a return value.
    // After a failure the text goes to the caller, which decides whether to show it.
    if (search_failed) {
        message = search_message;
        return false;
    }
    if (!trim(search_message).empty())
        Error_Message(trim(search_message));
    return true;
}

// Dialog 148 and the peak search (peak or satellite mode); the wavelengths of the fit only
// in peak mode.
void peak_search(bool satellites, bool &error, std::string &message) {
    // Set first so that every early return counts as a failure; only the last line clears it. The
    // picked list is not touched before the search has succeeded and its count fits, so a
    // cancelled or failed search keeps the earlier picks.
    error = true;
    message = " ";
    if (!ask_peak_settings(message))
        return;
    // Must follow the dialog, because the wavelengths depend on the peak type just accepted. They
    // are set before the search runs, so they stay changed even when it fails.
    if (!satellites)
        Set_Fit_Wavelengths();
    Search_Result r;
    if (!run_search(satellites ? "satellites" : " ", r, message))
        return;
    // Exactly Max_Fit_Points peaks are still accepted. A longer result is refused whole, not
    // shortened.
    if (r.count > Max_Fit_Points) {
        message = "Maximum number of peaks reached!";
        return;
    }
    auto &f = Fit_Model;
    f.n_picked = r.count;
    f.pik_loaded = false; // the peaks are picked on the plot from now on
    for (int i = 0; i < r.count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        f.picked[u] = {r.position[u], r.intensity[u], r.background[u]};
    }
    error = false;
}

} // namespace

void Set_Fit_Wavelengths() {
    auto &f = Fit_Model;
    const auto &l = Profile_List;
    // Types 2, 3 and 4 are the Cu, Mo and Co doublets of the dialog's buttons, each with the fixed
    // ratio 0.5. A single wavelength is expressed as the same value twice with the ratio 1.
    switch (Search_Settings.peak_type) {
    case 1: {
        // The file's wavelengths: its Ka2 and ratio too when it gives them (a laboratory
        // pattern's peaks are doublets whatever the search looked for).
        const auto c = l.nperfiles > 0 ? l.Profiles[0].conversion : std::array<float, 5>{};
        // A second wavelength or ratio that is not above 0 counts as not given. For example
        // {1.5406, 0, 0} gives 1.5406 twice and ratio 1, {1.5406, 1.5444, 0} gives both
        // wavelengths and ratio 0.5, and a third value of 0.48 would be kept as the ratio. With no
        // profile loaded, both wavelengths are 0 and the ratio is 1.
        const float second = c[1] > 0 ? c[1] : c[0];
        f.lambda = {c[0], second};
        f.ka2_ratio = std::fabs(second - c[0]) < 1.0e-6f ? 1.0f : c[2] > 0 ? c[2] : 0.5f;
        break;
    }
    case 2:
        f.lambda = {1.540599f, 1.54439f};
        f.ka2_ratio = 0.5f;
        break;
    case 3:
        f.lambda = {0.70926f, 0.71354f};
        f.ka2_ratio = 0.5f;
        break;
    case 4:
        f.lambda = {1.78892f, 1.79285f};
        f.ka2_ratio = 0.5f;
        break;
    default:
        f.lambda = {1.540599f, 1.540599f};
        f.ka2_ratio = 1.0f;
    }
}

void Auto_Peaks_Search(bool &error, std::string &message) {
    peak_search(false, error, message);
}

void Auto_Satellite_Search(bool &error, std::string &message) {
    peak_search(true, error, message);
}

void Auto_Background_Search(bool &error, std::string &message) {
    auto &s = Search_Settings;
    error = true;
    message = " ";
    w::WDialogLoad(Background_Dialog);
    w::WDialogPutReal(Background_Field, s.bkg_threshold);
    w::WDialogPutInteger(Iterations_Field, s.Iterations);
    w::WDialogShow(-1, -1, 0, w::Modal);
    std::string refusal = "Cancelled";
    // Count 1 reads the background threshold alone, so the peak and shoulder thresholds and the
    // peak type stay as they are. The threshold and the iterations are shared with the peak
    // search: a value accepted here is the one dialog 148 shows next.
    const bool ok = w::WInfoDialog(w::ExitButton) == Ok_Button && read_thresholds(1, refusal);
    if (!ok)
        message = refusal;
    if (ok)
        w::WDialogGetInteger(Iterations_Field, s.Iterations);
    w::WDialogUnload(Background_Dialog);
    if (!ok)
        return;
    Search_Result r;
    if (!run_search("background", r, message))
        return;
    if (r.count > Max_Fit_Points) {
        message = "Max num. points for background";
        return;
    }
    auto &f = Fit_Model;
    // The new points replace the whole list. As with the peaks, this happens only after the count
    // check, so a refused result leaves the previous background in place.
    f.n_bg_points = r.count;
    for (int i = 0; i < r.count; ++i)
        f.bg_points[static_cast<std::size_t>(i)] = {r.position[static_cast<std::size_t>(i)],
                                                    r.intensity[static_cast<std::size_t>(i)]};
    error = false;
}

void Peaks_Search_In_Range() {
    auto &f = Fit_Model;
    const auto &l = Profile_List;
    if (l.nperfiles < 1)
        return;
    const auto &p = l.Profiles[0];
    // Cut to the shorter of x and y, so that an index below npts is valid in both.
    const int npts = std::min(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
    // Existing background points decide the range: the first and last entries in list order become
    // its ends, and the plot window is not consulted.
    if (f.n_bg_points >= 1) {
        f.x_ini = f.bg_points[0].x;
        f.y_ini = f.bg_points[0].y;
        f.x_fin = f.bg_points[static_cast<std::size_t>(f.n_bg_points - 1)].x;
        f.y_fin = f.bg_points[static_cast<std::size_t>(f.n_bg_points - 1)].y;
    } else if (npts > 0) {
        // The last point at or before x (the first when none is): the intensity at an
        // abscissa that is a point is that point's.
        auto y_at = [&](float x) {
            // Needs x in ascending order. With points at 10, 11 and 12, x = 11.5 and x = 11 both
            // give the intensity at 11, while x = 9 falls back to the point at 10.
            const auto end = p.x.begin() + npts;
            const auto i = std::max(std::upper_bound(p.x.begin(), end, x) - p.x.begin(), 1L);
            return p.y[static_cast<std::size_t>(i - 1)];
        };
        f.x_ini = Plot_State.Xmin;
        f.x_fin = Plot_State.Xmax;
        f.y_ini = y_at(f.x_ini);
        f.y_fin = y_at(f.x_fin);
        // The window's ends become background points themselves. A later call therefore takes the
        // first branch and keeps this range, even if the plot window has changed, until the list
        // is replaced or emptied.
        f.bg_points[0] = {f.x_ini, f.y_ini};
        f.bg_points[1] = {f.x_fin, f.y_fin};
        f.n_bg_points = 2;
    }
    f.ini_set = f.fin_set = true;

    // Peaks already picked are used as they stand; the search runs only for an empty list. A
    // cancel ends quietly, but the range and background points set above remain.
    if (f.n_picked <= 0) {
        bool error = false;
        std::string message;
        peak_search(false, error, message);
        message = lkrn_text::fit(message, 80);
        if (error) {
            if (trim(message) != "Cancelled")
                Error_Message(trim(message));
            return;
        }
    }
    // peak_search refuses a longer list, so this limit concerns picks that came from elsewhere.
    // Here the surplus is dropped and the set-up goes on.
    if (f.n_picked > Max_Fit_Points) {
        lkrn_gui_messages::Info_Message("The maximum number of peaks to fit was reached!");
        f.n_picked = Max_Fit_Points;
    }
    if (f.n_picked > 0) {
        // Ten steps of the pattern, for example 0.2 for a step of 0.02. Without a stored step the
        // distance between the first two points serves, and with fewer than two points the window
        // is 0.
        const float window = 10.0f * (p.step > 0 ? p.step : (npts > 1 ? p.x[1] - p.x[0] : 0.0f));
        const std::string var = lkrn_text::lower(trim(p.scattering_variable));
        for (int i = 0; i < f.n_picked; ++i) {
            const auto &pick = f.picked[static_cast<std::size_t>(i)];
            auto &peak = f.peaks[static_cast<std::size_t>(i)];
            peak.pos = pick.position;
            peak.intensity = pick.intensity;
            peak.marked = true;
            // Every peak found is fitted: a row unticked for an earlier table (or a record a
            // click left) says nothing about the peak now in it.
            peak.in_fit = 1;
            const float width = lkrn_patterns::Peak_Width_At_Half_Height(
                p, pick.position, pick.intensity, pick.background, window);
            if (var == "2theta") {
                peak.shift_width = width;
                peak.fwhm_estimated = true;
                // Stores the point halfway up the peak's left side. A peak at 30 with width 0.2,
                // intensity 110 and background 10 gives 29.9 and 60.
                peak.shift_alpha = pick.position - width * 0.5f;
                peak.shift_beta = (pick.intensity - pick.background) * 0.5f + pick.background;
            } else if (var == "tof") {
                peak.shift_width = width;
                peak.shift_alpha = 0;
                peak.shift_beta = 0;
                peak.fwhm_estimated = true;
            }
        }
        f.n_peaks = f.n_picked;
        f.new_peaks = true; // the TOF start re-estimates its widths from these
    }
    // A width that could not be estimated takes the mean of those that could.
    float sum = 0;
    int counted = 0;
    for (int i = 0; i < f.n_peaks; ++i)
        if (f.peaks[static_cast<std::size_t>(i)].shift_width > 0) {
            sum += f.peaks[static_cast<std::size_t>(i)].shift_width;
            ++counted;
        }
    // A second pass, so that filled-in widths do not enter the mean: 0.1, 0 and 0.3 become 0.1,
    // 0.2 and 0.3. If no width could be estimated, the divisor is held at 1 and the widths become
    // 0.
    for (int i = 0; i < f.n_peaks; ++i)
        if (f.peaks[static_cast<std::size_t>(i)].shift_width <= 0)
            f.peaks[static_cast<std::size_t>(i)].shift_width =
                sum / static_cast<float>(std::max(counted, 1));
}

void Register_Search_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource peaks;
    peaks.number = Peak_Dialog;
    peaks.caption = "Peaks detection condition";
    // These numbers must match the ones ask_peak_settings fills and reads. The companion rows
    // below pair each input with its label.
    peaks.fields = {{Peak_Field, K::Real, ""},
                    {Peak_Field + 100, K::Label, ": peak_threshold"},
                    {Shoulder_Field, K::Real, ""},
                    {Shoulder_Field + 100, K::Label, ": shoulder_threshold"},
                    {Background_Field, K::Real, ""},
                    {Background_Field + 100, K::Label, ": bkg_threshold"},
                    {Iterations_Field, K::Spin, ""},
                    {Iterations_Field + 100, K::Label, ": Iterations"},
                    {Single_Peaks + 100, K::Label, "Peak type"},
                    {Single_Peaks, K::Radio, "Single peaks"},
                    {Single_Peaks + 1, K::Radio, "doublets: (Cu-Ka)"},
                    {Single_Peaks + 2, K::Radio, "doublets: (Mo-Ka)"},
                    {Single_Peaks + 3, K::Radio, "doublets: (Co-Ka)"},
                    {Ok_Button, K::Push_Button, "OK"},
                    {Cancel_Button, K::Push_Button, "Cancel"}};
    peaks.companion.rows = {{{Peak_Field, Peak_Field + 100}},
                            {{Shoulder_Field, Shoulder_Field + 100}},
                            {{Background_Field, Background_Field + 100}},
                            {{Iterations_Field, Iterations_Field + 100}}};
    kit::register_dialog(peaks);

    kit::Dialog_Resource background;
    background.number = Background_Dialog;
    background.caption = "Background detect condition";
    // Reuses the field numbers of the peak dialog, which is what lets read_thresholds serve both.
    background.fields = {
        {Background_Field, K::Real, ""},   {Background_Field + 100, K::Label, ": bkg_threshold"},
        {Iterations_Field, K::Spin, ""},   {Iterations_Field + 100, K::Label, ": Iterations"},
        {Ok_Button, K::Push_Button, "OK"}, {Cancel_Button, K::Push_Button, "Cancel"}};
    background.companion.rows = {{{Background_Field, Background_Field + 100}},
                                 {{Iterations_Field, Iterations_Field + 100}}};
    kit::register_dialog(background);
}

} // namespace lkrn_plotter
