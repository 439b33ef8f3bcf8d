// The excluded-regions dialog and the thresholds of the automatic peak and background
// searches. All three keep their texts from one opening to the next: the user sees what was
// typed last, not the globals.
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;

namespace {

using Kind = seam::Item_Kind;

struct Region_Texts {
    std::string low, high;
};

struct Kept {
    // An item count cannot be negative, so -1 makes the first opening build the texts.
    int region_items = -1; // the item count of the last build; -1 before the first
    std::vector<Region_Texts> regions;
    bool peak_built = false;
    std::string peak, shoulder, background, smoothing;
    // The mode is the number of the radio button, 1 to 5; the other two are check boxes held as 0
    // or 1.
    int mode = 1, noisy = 0, positions = 0;
    bool background_built = false;
    std::string bg_threshold, bg_smoothing;
    int bg_noisy = 0;
};
Kept &kept() {
    static Kept k;
    return k;
}

void default_if_blank(std::string &field, std::string_view text) {
    if (lkrn_text::trim(field).empty())
        field = std::string(text);
}

// The wavelength each doublet mode gives the pattern (Cu's is cleared); the doublet filter
// keeps its own sin(theta) ratios.
constexpr float Doublet_Wavelength[6] = {0.0f, 0.0f, 0.0f, 0.71354f, 1.79278f, 1.94002f};

// A count outside 0 to 10 goes to the default and not to the nearer end: 11 and -1 both give 3,
// while 0 and 10 stay.
int clamped_smoothing(int n) {
    return n < 0 || n > 10 ? 3 : n;
}

} // namespace

void reset_search_dialog_states() {
    kept() = Kept{};
}

bool dialog_box_excluded_regions() {
    Kept &k = kept();
    // Held to the size of the ALOW array and to at least 0, so the loops and the vector below stay
    // in bounds whatever the stored count says.
    const int n = std::max(0, std::min(cp::nb_excluded_regions, cp::ALOW.size()));
    // Three items a region, its number and two fields, plus two headings and two buttons: two
    // regions make 10. It must agree with the list built below.
    const int item_count = 3 * n + 4;
    // While the count stays the same, the typed texts are shown again, even if the limits were
    // changed elsewhere.
    if (k.region_items != item_count) {
        k.region_items = item_count;
        k.regions.assign(static_cast<std::size_t>(n), {});
        for (int i = 1; i <= n; ++i)
            k.regions[static_cast<std::size_t>(i - 1)] = {detail::shown(cp::ALOW(i)),
                                                          detail::shown(cp::AHIGH(i))};
    }
    std::vector<std::string> numbers;
    for (int i = 1; i <= n; ++i)
        numbers.push_back(detail::shown(static_cast<float>(i)));
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "Lower limit"},
                                         {Kind::Bold_Text, "Upper limit"}};
    for (int i = 0; i < n; ++i) {
        // The fields edit the kept texts themselves, not a copy, so the regions vector must not be
        // resized while the dialog is open.
        Region_Texts &r = k.regions[static_cast<std::size_t>(i)];
        items.push_back({Kind::Text, numbers[static_cast<std::size_t>(i)]});
        items.push_back({Kind::Edit, "", &r.low, nullptr, 0, 16});
        items.push_back({Kind::Edit, "", &r.high, nullptr, 0, 16});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Enter excluded regions limits:") != seam::Dialog_Ok)
        return false;
    // Set before the limits are read, so it tells that OK was pressed; the return value tells
    // whether all the limits were read.
    cp::dialog_ok = true;
    for (Region_Texts &r : k.regions) {
        default_if_blank(r.low, "0.0");
        default_if_blank(r.high, "0.0");
    }
    for (int i = 1; i <= n; ++i) {
        const Region_Texts &r = k.regions[static_cast<std::size_t>(i - 1)];
        // A limit that does not read ends the reading as before, and is named.
        const auto refused = [i](const char *which) {
            // Gives a message such as "Region 2, upper limit: a number is needed"; its false
            // result lets the caller report and leave in one statement.
            detail::message("Region " + lkrn_runtime::int_text(i) + ", " + which +
                            ": a number is needed");
            return false;
        };
        const auto low = detail::read_real(r.low, "0.0");
        if (!low)
            return refused("lower limit");
        // Stored as soon as it reads: when a later limit is refused, this one and the earlier
        // regions keep their new values.
        cp::ALOW(i) = *low;
        const auto high = detail::read_real(r.high, "0.0");
        if (!high)
            return refused("upper limit");
        cp::AHIGH(i) = *high;
        // An upper limit below the lower is raised to it, so 40 and 30 become 40 and 40, and a
        // region never runs backwards.
        if (cp::AHIGH(i) < cp::ALOW(i))
            cp::AHIGH(i) = cp::ALOW(i);
    }
    return true;
}

void dialog_box_peak_thresholds() {
    Kept &k = kept();
    if (!k.peak_built) {
        k.peak_built = true;
        // The help opens with the first use of the dialog and not again until the states are
        // reset.
        if (cp::help_files)
            curvista_hooks::call("show_help_text", show_help_text, "4.1 Automatic peak search",
                                 "4.4 Select background");
        k.peak = detail::shown(cp::peak_threshold);
        k.shoulder = detail::shown(cp::shoulder_threshold);
        k.background = detail::shown(cp::background_threshold);
        // The global is set together with its text, so both start at 3; this holds even if the
        // dialog is then cancelled.
        cp::smoothing_iterations = 3;
        k.smoothing = "3";
        // A stored kind outside 1 to 5 matches no button, so the dialog starts on single peaks.
        k.mode =
            cp::searched_peak_kind >= 1 && cp::searched_peak_kind <= 5 ? cp::searched_peak_kind : 1;
    }
    // Working copies: Cancel discards them, and the next opening shows the last accepted entries.
    int mode = k.mode, noisy = k.noisy, positions = k.positions;
    std::string peak = k.peak, shoulder = k.shoulder, background = k.background,
                smoothing = k.smoothing;
    std::vector<seam::Dialog_Item> items{
        {Kind::Text, "Peak threshold: [default= 0.02]:"},
        {Kind::Edit, "", &peak, nullptr, 0, 16},
        {Kind::Text, "Shoulder threshold: [default= 2.]:"},
        {Kind::Edit, "", &shoulder, nullptr, 0, 16},
        {Kind::Text, "Background threshold: [default= 0.05]:"},
        {Kind::Edit, "", &background, nullptr, 0, 16},
        {Kind::Radio, "Search single peaks", nullptr, &mode, 1, 150},
        {Kind::Radio, "Search Cu Ka1/Ka2 doublets", nullptr, &mode, 2, 150},
        {Kind::Radio, "Search Mo Ka1/Ka2 doublets", nullptr, &mode, 3, 150},
        {Kind::Radio, "Search Co Ka1/Ka2 doublets", nullptr, &mode, 4, 150},
        {Kind::Radio, "Search Fe Ka1/Ka2 doublets", nullptr, &mode, 5, 150},
        {Kind::Text, "Iterations num. for smoothing [0-10 /default= 3]:"},
        {Kind::Edit, "", &smoothing, nullptr, 0, 16},
        {Kind::Check_Box, "Noisy data", nullptr, &noisy, 0, 250},
        {Kind::Check_Box, "Display Bragg peaks positions", nullptr, &positions, 0, 250},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "") != seam::Dialog_Ok)
        return;
    default_if_blank(peak, "0.02");
    default_if_blank(shoulder, "2.");
    default_if_blank(background, "0.05");
    // Kept before any number is read, so that a text that does not read is there to correct at the
    // next opening.
    k.peak = peak;
    k.shoulder = shoulder;
    k.background = background;
    k.smoothing = smoothing;
    k.mode = mode;
    k.noisy = noisy;
    k.positions = positions;

    const auto p = detail::read_real(peak, "0.02");
    if (!p)
        return;
    // The thresholds are stored in turn. If the shoulder does not read, the new peak threshold
    // stays, the rest is left alone and dialog_ok remains false.
    cp::peak_threshold = *p;
    const auto s = detail::read_real(shoulder, "2.");
    if (!s)
        return;
    cp::shoulder_threshold = *s;
    const auto b = detail::read_real(background, "0.05");
    if (!b)
        return;
    cp::background_threshold = *b;
    cp::searched_peak_kind = mode;
    const int c = first_selected();
    // Mode 1 leaves the wavelength as it is. The index test is needed because the selected pattern
    // may lie outside the array; mode 3 stores 0.71354 for a pattern inside it.
    if (mode >= 2 && mode <= 5 && c >= 1 && c <= cp::longueur_d_onde.size())
        cp::longueur_d_onde(c) = Doublet_Wavelength[mode];
    // No default for the smoothing field: an empty one is refused.
    int n = 0;
    if (lkrn_text::trim(smoothing).empty())
        return;
    const auto iterations = detail::read_integer(smoothing, "");
    if (!iterations)
        return;
    n = clamped_smoothing(*iterations);
    // Noisy data overrides the typed count with 50, beyond the 10 a user can enter, and raises low
    // thresholds: a peak threshold of 0.02 becomes 0.05 and a shoulder threshold of 2 becomes 10,
    // while 6 stays 6. The kept texts still show what was typed.
    if (noisy) {
        n = 50;
        if (cp::peak_threshold < 0.05f)
            cp::peak_threshold = 0.05f;
        if (cp::shoulder_threshold < 5.0f)
            cp::shoulder_threshold = 10.0f;
    }
    cp::smoothing_iterations = n;
    curvista_render::write_positions = positions != 0;
    // Set last, so true means that the thresholds, the mode and the smoothing are all in place.
    cp::dialog_ok = true;
}

// Has its own kept texts but writes the same background threshold and smoothing count as the peak
// dialog, so the later OK of the two decides the values.
void dialog_box_background_threshold() {
    Kept &k = kept();
    if (!k.background_built) {
        k.background_built = true;
        k.bg_threshold = detail::shown(cp::background_threshold);
        cp::smoothing_iterations = 3;
        k.bg_smoothing = "3";
    }
    int noisy = k.bg_noisy;
    std::string threshold = k.bg_threshold, smoothing = k.bg_smoothing;
    std::vector<seam::Dialog_Item> items{
        {Kind::Text, "Background threshold: [default= 0.05]:"},
        {Kind::Edit, "", &threshold, nullptr, 0, 16},
        {Kind::Text, "Iterations num. for smoothing [0-10 / default= 3]:"},
        {Kind::Edit, "", &smoothing, nullptr, 0, 16},
        {Kind::Check_Box, "Noisy data", nullptr, &noisy, 0, 200},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "") != seam::Dialog_Ok)
        return;
    default_if_blank(threshold, "0.05");
    k.bg_threshold = threshold;
    k.bg_smoothing = smoothing;
    k.bg_noisy = noisy;
    const auto b = detail::read_real(threshold, "0.05");
    if (!b)
        return;
    cp::background_threshold = *b;
    // An empty count is refused rather than given a default; the threshold has already been stored
    // by then, and dialog_ok stays false.
    if (lkrn_text::trim(smoothing).empty())
        return;
    const auto iterations = detail::read_integer(smoothing, "");
    if (!iterations)
        return;
    // The typed count has to read even for noisy data, where 50 replaces it; otherwise 12 gives 3
    // and 7 stays 7. Unlike the peak dialog, noisy data does not change the threshold here.
    cp::smoothing_iterations = noisy ? 50 : clamped_smoothing(*iterations);
    cp::dialog_ok = true;
}

} // namespace curvista_dialogs
