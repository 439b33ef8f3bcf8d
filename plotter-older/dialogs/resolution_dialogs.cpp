// The instrumental resolution: the diffractometer presets of the single-peak fits, the free
// U, V, W, Z entry, and the parameters and 2theta limits of the FWHM and IRF curves. Every
// dialog keeps its texts and choice from one opening to the next.
#include <array>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/resolution.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;

namespace {

using Kind = seam::Item_Kind;

// The label is text for the list and the log and is not parsed; the three numbers are what reaches
// the fit. There is no Z, so choosing a preset leaves Z as it was.
struct Preset {
    const char *label;
    float u, v, w;
};
// The INEL entry stores 0.015 under the 0.016 of its label, as the instrument files have it.
constexpr std::array<Preset, 7> Presets = {{
    {"  conventionnal diffractometer (U=0.008; V=-0.008; W=0.009)", 0.008f, -0.008f, 0.009f},
    {"  INEL CPS120 (U=0.016; V=-0.01; W=0.008)", 0.015f, -0.01f, 0.008f},
    {"  synchrotron radiation (U=0.0; V=0.0; W=0.002)", 0.0f, 0.0f, 0.002f},
    {"  neutron #1 l=2.343A (U=0.113; V=-0.208; W=0.223)", 0.113f, -0.208f, 0.223f},
    {"  neutron #2 l=2.42A (U=0.81 ; V=-0.28 ; W=0.08)", 0.81f, -0.28f, 0.08f},
    {"  neutron #3 l=1.225A (U=0.306; V=-0.468; W=0.236)", 0.306f, -0.468f, 0.236f},
    {"  neutron #4 l=1.59A (U=0.086; V=-0.229; W=0.254)", 0.086f, -0.229f, 0.254f},
}};
// Choice 8 stands outside the table because it has no values of its own; they come from
// dialog_box_u_v_w.
constexpr const char *Other_Label = "  other diffractometer (enter your own U,V,W values)";

// Each built flag guards the texts declared after it: they are filled from the parameters at the
// first opening of their dialog and then carry what was last accepted, until
// reset_resolution_states.
struct Kept {
    // Counted from 1 as the radio buttons are: 1 to 7 for the table, 8 for the user's own values.
    int preset = 1;
    bool uvw_built = false;
    std::array<std::string, 4> uvw;
    bool caglioti_built = false;
    std::array<std::string, 6> caglioti; // U, V, W, Z, 2theta min, max
    bool irf_built = false;
    std::array<std::string, 8> irf; // slots U ... Z, 2theta min, max
    bool ireso_built = false;
    std::array<std::string, 2> ireso;
};
Kept &kept() {
    static Kept k;
    return k;
}

// Slots 0 to 5 are U, V, W, X, Y, Z, with no bounds check. Z sits at 5, which is why the dialogs
// with four fields map their fourth, i == 3, to slot 5.
float &irf_slot(int i) {
    float *slots[6] = {&cp::resolution_u, &cp::resolution_v, &cp::resolution_w,
                       &cp::resolution_x, &cp::resolution_y, &cp::resolution_z};
    return *slots[i];
}
// The fit's U, V, W, Z: its parameters 4 to 7.
float &fit_uvwz(int i) {
    // Valid for i from 0 to 3; the reference lets the dialogs write straight into the fit.
    return op::cw_param(4 + i);
}

// A field of blanks counts as empty; any other text stays, readable or not.
void blank_to(std::string &field, std::string_view text) {
    if (lkrn_text::trim(field).empty())
        field = std::string(text);
}

// Empty U, V, W, Z read 0.0; when all four are 0.0, W takes 0.05 so that a width remains.
void default_widths(std::string &u, std::string &v, std::string &w, std::string &z) {
    for (std::string *f : {&u, &v, &w, &z})
        blank_to(*f, "0.0");
    // This compares texts, after the blanks have been filled in: four empty fields end as 0.0,
    // 0.0, 0.05 and 0.0. W alone gives a width that does not depend on the angle.
    if (lkrn_text::trim(u) == "0.0" && lkrn_text::trim(v) == "0.0" && lkrn_text::trim(w) == "0.0" &&
        lkrn_text::trim(z) == "0.0")
        w = "0.05";
}

// Puts the 2theta limits into a usable range after they are read. The ends are corrected first, so
// that the span test sees the corrected values: -200 and 200 become 0 and 179.
void range_rule(float &low, float &high) {
    if (low < -179.0f)
        low = 0.0f;
    if (high > 179.0f)
        high = 179.0f;
    // Reversed limits or a span under one degree give the full range: 30 and 30.5 become 0 and
    // 179, while 30 and 31 stay.
    if (high < low || high - low < 1.0f) {
        low = 0.0f;
        high = 179.0f;
    }
}

// The fields in order into the targets; false at the first that does not read.
bool read_into(std::span<const std::string> fields, std::span<float *const> targets) {
    // The number of targets sets the length, so there must be at least as many fields. Targets
    // before the one that fails keep their new values.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto v = detail::read_real(fields[i], "0.0");
        if (!v)
            return false;
        *targets[i] = *v;
    }
    return true;
}

void row(std::vector<seam::Dialog_Item> &items, const char *label, std::string &field) {
    items.push_back({Kind::Text, label});
    // The item points at the caller's string, which must outlive the dialog and not move while it
    // is open.
    items.push_back({Kind::Edit, "", &field, nullptr, 0, 16});
}

void ok_cancel(std::vector<seam::Dialog_Item> &items) {
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
}

// The choice must be 1 to 8, since it indexes the table less one; the caller leaves out 0.
void log_preset(int choice) {
    if (!cp::write_log)
        return;
    const char *label =
        choice == 8 ? Other_Label : Presets[static_cast<std::size_t>(choice - 1)].label;
    detail::log(" => diffractometer: " + std::string(lkrn_text::trim_right(label)));
    detail::log("    => instrumental resolution parameters: ");
    const char *names[3] = {"U:", "V:", "W:"};
    // Read back from the fit and not from the table, so the user's own values of choice 8 are
    // logged too. A U of 0.008 prints as "U:   0.00800".
    for (int i = 0; i < 3; ++i)
        detail::log(std::string(17, ' ') + names[i] + rt::write_fmt("(f10.5)", {fit_uvwz(i)}));
}

} // namespace

void reset_resolution_states() {
    kept() = Kept{};
}

void dialog_box_diffractometer() {
    Kept &k = kept();
    int preset = k.preset;
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "X-Rays powder diffractometer:"}};
    // The buttons share one int, and i is the value that each stands for, so the dialog leaves the
    // number of the chosen button in preset.
    auto radio = [&](int i) {
        const char *label = i == 8 ? Other_Label : Presets[static_cast<std::size_t>(i - 1)].label;
        items.push_back({Kind::Radio, detail::fixed(label, 64), nullptr, &preset, i, 250});
        items.back().text = std::string(lkrn_text::trim_right(items.back().text));
    };
    // The table order carries the headings: entries 1 to 3 are listed under X-rays and 4 to 7
    // under neutrons. An entry added or moved in Presets needs these bounds, the 8 and the tests
    // below adjusted.
    for (int i = 1; i <= 3; ++i)
        radio(i);
    items.push_back({Kind::Text, ""});
    items.push_back({Kind::Bold_Text, "Neutron powder diffractometer:"});
    for (int i = 4; i <= 7; ++i)
        radio(i);
    items.push_back({Kind::Text, ""});
    radio(8);
    items.push_back({Kind::Text, ""});
    ok_cancel(items);
    // Cleared before the dialog opens, so that Cancel leaves 0, meaning no preset.
    op::diffractometer_preset = 0;
    if (seam::dialog_box(items, "      Select your diffractometer:      ") != seam::Dialog_Ok)
        return;
    // Kept at once, so button 8 is still selected next time even if the entry of U, V, W, Z is
    // then cancelled.
    k.preset = preset;
    int choice = 0;
    if (preset >= 1 && preset <= 7) {
        // Button 4 reads entry 3, the first neutron one.
        const Preset &p = Presets[static_cast<std::size_t>(preset - 1)];
        fit_uvwz(0) = p.u;
        fit_uvwz(1) = p.v;
        fit_uvwz(2) = p.w;
        choice = preset;
    } else if (preset == 8) {
        // The inner dialog stores the values itself and reports through dialog_ok; if it was
        // cancelled or a field did not read, the choice falls back to 0 and nothing is logged.
        dialog_box_u_v_w();
        choice = cp::dialog_ok ? 8 : 0;
    }
    op::diffractometer_preset = choice;
    if (choice != 0)
        log_preset(choice);
}

// Opens on the resolution slots, and on OK writes the values to the fit and to those slots, so
// both hold the same U, V, W, Z.
void dialog_box_u_v_w() {
    Kept &k = kept();
    if (!k.uvw_built) {
        k.uvw_built = true;
        for (int i = 0; i < 4; ++i)
            k.uvw[static_cast<std::size_t>(i)] = detail::shown(irf_slot(i == 3 ? 5 : i));
    }
    std::array<std::string, 4> f = k.uvw;
    std::vector<seam::Dialog_Item> items{
        {Kind::Bold_Text, "Enter U,V,W,Z instrumental parameters:"},
        {Kind::Text, "(Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W  + Z/cos(q))"}};
    const char *labels[4] = {"U: ", "V: ", "W: ", "Z: "};
    for (int i = 0; i < 4; ++i)
        row(items, labels[i], f[static_cast<std::size_t>(i)]);
    ok_cancel(items);
    const bool ok = seam::dialog_box(items, "Instrumental resolutions:") == seam::Dialog_Ok;
    // Cancel drops the edits by going back to the kept texts. The defaults then apply on both
    // paths, so the kept fields are not left blank.
    if (!ok)
        f = k.uvw;
    default_widths(f[0], f[1], f[2], f[3]);
    k.uvw = f;
    // Cleared after the dialog and set again once all four fields have read, so callers can take
    // true as values stored.
    cp::dialog_ok = false;
    if (!ok)
        return;
    float *targets[4] = {&fit_uvwz(0), &fit_uvwz(1), &fit_uvwz(2), &fit_uvwz(3)};
    if (!read_into(f, targets))
        return;
    // Reached after all four have read: a bad field leaves these slots untouched, although the fit
    // may already have the fields before it.
    for (int i = 0; i < 4; ++i)
        irf_slot(i == 3 ? 5 : i) = fit_uvwz(i);
    cp::dialog_ok = true;
}

// The two limits go in as the first proposal and come out as the accepted range. True means that
// the widths and both limits have read and the range rule has been applied.
bool dialog_box_caglioti_params(float &two_theta_min, float &two_theta_max) {
    Kept &k = kept();
    if (!k.caglioti_built) {
        k.caglioti_built = true;
        // Counts as refined when all four codes are nonzero; a single 0 makes the dialog start
        // from the resolution slots instead of the fit.
        bool refined = true;
        for (int i = 4; i <= 7; ++i)
            refined = refined && op::cw_code(i) != 0;
        // Copies, so that the range of the fit fills the fields without touching the caller's
        // limits before OK.
        float low = two_theta_min, high = two_theta_max;
        // The link may be unset, and is tested before the call; without it the caller's limits are
        // proposed.
        if (refined && op::resolution_link().fit_range)
            op::resolution_link().fit_range(low, high);
        for (int i = 0; i < 4; ++i)
            k.caglioti[static_cast<std::size_t>(i)] =
                detail::shown(refined ? fit_uvwz(i) : irf_slot(i == 3 ? 5 : i));
        k.caglioti[4] = detail::shown(low);
        k.caglioti[5] = detail::shown(high);
    }
    std::array<std::string, 6> f = k.caglioti;
    std::vector<seam::Dialog_Item> items{
        {Kind::Bold_Text, "Enter U,V,W,Z  instrumental parameters:"},
        {Kind::Text, "[Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W +Z/cos(q)]"}};
    const char *labels[6] = {
        "U: ", "V: ", "W: ", "Z: ", "2theta_min (deg.):", "2theta_max (deg.):"};
    for (int i = 0; i < 6; ++i)
        row(items, labels[i], f[static_cast<std::size_t>(i)]);
    ok_cancel(items);
    const bool ok = seam::dialog_box(items, "Instrumental resolutions:") == seam::Dialog_Ok;
    if (!ok)
        f = k.caglioti;
    default_widths(f[0], f[1], f[2], f[3]);
    blank_to(f[4], "0.0");
    blank_to(f[5], "179.");
    k.caglioti = f;
    cp::dialog_ok = false;
    if (!ok)
        return false;
    float *targets[4] = {&fit_uvwz(0), &fit_uvwz(1), &fit_uvwz(2), &fit_uvwz(3)};
    // The first four texts are the widths and the last two the limits. The widths are stored in
    // the fit and the slots before the limits are read, so they stay even if a limit fails.
    if (!read_into(std::span(f).first(4), targets))
        return false;
    for (int i = 0; i < 4; ++i)
        irf_slot(i == 3 ? 5 : i) = fit_uvwz(i);
    float *limits[2] = {&two_theta_min, &two_theta_max};
    if (!read_into(std::span(f).subspan(4), limits))
        return false;
    range_rule(two_theta_min, two_theta_max);
    cp::dialog_ok = true;
    return true;
}

// A form of -1 asks for the eta description, and any other value for HG and HL. This changes the
// formulas and labels; the storage is the same six slots.
bool dialog_box_irf_hg_hl(float &two_theta_min, float &two_theta_max, int form) {
    Kept &k = kept();
    if (!k.irf_built) {
        k.irf_built = true;
        for (int i = 0; i < 6; ++i)
            k.irf[static_cast<std::size_t>(i)] = detail::shown(irf_slot(i));
        k.irf[6] = detail::shown(two_theta_min);
        k.irf[7] = detail::shown(two_theta_max);
    }
    std::array<std::string, 8> f = k.irf;
    const bool hg_hl = form != -1;
    std::vector<seam::Dialog_Item> items{
        {Kind::Bold_Text, "Enter IRF parameters:"},
        {Kind::Text, hg_hl ? "  HG**2 = U.tan**2(theta) + V.tan(theta) + W"
                           : "  FWHM** = U.tan**2(theta) + V.tan(theta) + W"},
        {Kind::Text, hg_hl ? "  HL    = X.tan(theta) + Y/cos(theta) + Z"
                           : "  ETA    = Eta0 + X.2theta + Y.2theta**"}};
    const char *first_row[3] = {"U: ", "V: ", "W: "};
    const char *second_hg[3] = {"X: ", "Y: ", "Z: "};
    // In the eta form the labels shift against the slots: Eta0 is kept in the X slot, X in the Y
    // slot and Y in the Z slot. Code that reads the slots has to know the form.
    const char *second_eta[3] = {"Eta0: ", "X: ", "Y: "};
    for (int i = 0; i < 3; ++i)
        row(items, first_row[i], f[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i)
        row(items, hg_hl ? second_hg[i] : second_eta[i], f[static_cast<std::size_t>(3 + i)]);
    row(items, "2theta_min (deg.):", f[6]);
    row(items, "2theta_max (deg.):", f[7]);
    ok_cancel(items);
    const bool ok = seam::dialog_box(items, "Instrumental resolution:") == seam::Dialog_Ok;
    // After Cancel the kept texts come back, and just their blanks can change below.
    if (!ok)
        f = k.irf;
    default_widths(f[0], f[1], f[2], f[3]);
    blank_to(f[6], "0.0");
    blank_to(f[7], "179.");
    k.irf = f;
    cp::dialog_ok = false;
    if (!ok)
        return false;
    float *targets[6] = {&irf_slot(0), &irf_slot(1), &irf_slot(2),
                         &irf_slot(3), &irf_slot(4), &irf_slot(5)};
    // All six must read before the limits are tried; these values go to the slots alone and not to
    // the fit.
    if (!read_into(std::span(f).first(6), targets))
        return false;
    float *limits[2] = {&two_theta_min, &two_theta_max};
    if (!read_into(std::span(f).subspan(6), limits))
        return false;
    range_rule(two_theta_min, two_theta_max);
    cp::dialog_ok = true;
    return true;
}

// Asks for the limits and nothing else, so neither the fit nor the resolution slots change here.
bool dialog_box_irf_ireso_4(float &two_theta_min, float &two_theta_max) {
    Kept &k = kept();
    if (!k.ireso_built) {
        k.ireso_built = true;
        // Later openings show the kept texts, not the limits the caller passes in.
        k.ireso = {detail::shown(two_theta_min), detail::shown(two_theta_max)};
    }
    std::array<std::string, 2> f = k.ireso;
    std::vector<seam::Dialog_Item> items{
        {Kind::Bold_Text, "Enter 2theta limits for IRF calculation:"}};
    row(items, "2theta_min (deg.):", f[0]);
    row(items, "2theta_max (deg.):", f[1]);
    ok_cancel(items);
    const bool ok = seam::dialog_box(items, "Instrumental resolution:") == seam::Dialog_Ok;
    if (!ok)
        f = k.ireso;
    blank_to(f[0], "0.0");
    blank_to(f[1], "179.");
    k.ireso = f;
    cp::dialog_ok = false;
    if (!ok)
        return false;
    float *limits[2] = {&two_theta_min, &two_theta_max};
    if (!read_into(f, limits))
        return false;
    // Applied to the caller's variables after both have read, so 50 and 20 come back as 0 and 179.
    range_rule(two_theta_min, two_theta_max);
    cp::dialog_ok = true;
    return true;
}

} // namespace curvista_dialogs
