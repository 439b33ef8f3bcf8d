/*
 * Asks what the X values mean, for the wavelength or p1 coefficient a conversion needs, for the
 * points of a linear fit and for the two spaces of an X transformation. Each dialog edits local
 * copies and stores them in the shared parameters after OK. The wavelength and p1 dialogs report
 * through flags that are true only for an accepted value, so callers must test those before using
 * it. The transformation itself is left to transf_x_space, which gets the short names from the
 * Spaces table.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using Kind = seam::Item_Kind;
using detail::placed;
using lkrn_text::trim_right;

namespace {

// Values given to the two buttons, and compared with what dialog_box returns.
constexpr int Yes = 6, No = 7;

// True for an empty string too; only spaces count as blank, so a tab does not.
bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The value's start text: the dialogs' number form in 16 characters.
std::string start_text(float v) {
    std::string t;
    macros::transf_variable_text_formate(v, t);
    return detail::fixed(trim_right(t), 16);
}

// Keeps the radio choice of the last OK: 1 for 2theta, 2 for time of flight, 3 for energy.
struct X_Space_State {
    bool built = false;
    int choice = 1;
};
X_Space_State &x_space_state() {
    static X_Space_State s;
    return s;
}

// The label is shown to the user and the name goes to transf_x_space. In the labels \xC5 is the
// angstrom sign as a single Latin-1 byte; a hex digit right after it would be read as part of the
// escape.
struct Space {
    const char *label, *name;
};
// Space 1 is the X as read.
constexpr Space Spaces[5] = {{"2theta/tof/Energy", "2theta"},
                             {"Q (\xC5-1)", "q"},
                             {"d (\xC5)", "d"},
                             {"SinTheta/l (\xC5-1)", "stl"},
                             {"s=1/d (\xC5-1)", "1sd"}};

} // namespace

// The next opening of the X space dialog starts again from 2theta.
void reset_x_space_states() {
    x_space_state() = {};
}

void dialog_box_x_space() {
    X_Space_State &st = x_space_state();
    if (!st.built) {
        st.choice = 1;
        st.built = true;
    }
    // The buttons change this copy, so Cancel keeps both the stored choice and the data flags.
    int choice = st.choice;
    std::vector<seam::Dialog_Item> items{
        {Kind::Radio, "2Theta (deg.)", nullptr, &choice, 1, 200},
        {Kind::Radio, "t.o.f. (microsec.)", nullptr, &choice, 2, 200},
        {Kind::Radio, "Energy (KeV)", nullptr, &choice, 3, 200},
        {Kind::Text, ""},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    if (seam::dialog_box(items, "Select the X data space:", 100) != seam::Dialog_Ok)
        return;
    st.choice = choice;
    // One choice sets all three flags, so they cannot be true together, and the legend follows the
    // same choice.
    cp::data_2theta = choice == 1;
    cp::data_tof = choice == 2;
    cp::data_energy = choice == 3;
    cp::x_legend_text = choice == 1   ? cp::legend_2theta
                        : choice == 2 ? cp::legend_tof
                                      : cp::legend_energy;
}

// Asks for the wavelength of one pattern and stores it only when the entry is readable and above
// 0.1; both flags tell the caller the outcome.
void select_longueurdonde(int pat) {
    std::string field = start_text(cp::longueur_d_onde(pat));
    const std::string header = cp::kestrand_prf_read && cp::reflexions_file_loaded
                                   ? curvista_operations::pattern_file_name(1)
                                   : detail::pattern_label(pat);
    std::vector<seam::Dialog_Item> items{{Kind::Text, header},
                                         {Kind::Edit, "", &field, nullptr, 0, 16},
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    const bool first = pat == cp::selected_pattern || !cp::new_wavelength_mode;
    const int pressed = seam::dialog_box(
        items, first ? " Enter wavelength (\xC5): " : " Enter new wavelength (\xC5): ", 100);
    // Cleared before the checks, so each early return below reports failure.
    cp::wavelength_ok = cp::dialog_ok = false;
    if (blank(field) || pressed != seam::Dialog_Ok)
        return;
    // Starts at 0, so a read that sets nothing is refused as well. The negated test also refuses
    // NaN: 1.54 passes, 0.1 does not.
    float v = 0.0f;
    if (rt::read_list(field, {v}) != 0 || !(v > 0.1f))
        return;
    cp::longueur_d_onde(pat) = v;
    cp::wavelength_ok = cp::dialog_ok = true;
}

// Asks for p1, the factor between d and the time of flight or energy of one pattern.
void coefficient_passage(int pat) {
    std::string field = start_text(cp::p1(pat));
    std::vector<seam::Dialog_Item> items{
        {Kind::Text, detail::pattern_label(pat), nullptr, nullptr, 0, 100},
        {Kind::Edit, "", &field, nullptr, 0, 16},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    // Only time of flight and energy ask for p1; anything else is taken as energy.
    const char *title = cp::data_tof ? "Enter p1 coefficient: t.o.f. = p1 . d(\xC5):"
                                     : "Enter p1 coefficient: energy (KeV) = p1 / d(\xC5):";
    const int pressed = seam::dialog_box(items, title, 100);
    cp::p1_ok = false;
    if (blank(field) || pressed != seam::Dialog_Ok)
        return;
    float v = 0.0f;
    if (rt::read_list(field, {v}) != 0)
        return;
    cp::p1(pat) = v;
    // Any readable number is stored, but only one above epsilon sets the flag: an entry of 0 is
    // kept in p1 and leaves p1_ok false.
    cp::p1_ok = v > cp::epsilon;
}

// Anything but the YES button counts as no.
bool fit_all_points_dialog_box() {
    std::vector<seam::Dialog_Item> items{placed(Kind::Button, "YES", 10, 10, 50, nullptr, Yes),
                                         placed(Kind::Button, "NO", 70, 10, 50, nullptr, No)};
    return seam::dialog_box(items, "Fit all points ?", 150) == Yes;
}

// Lets the user untick points of the selected pattern, leaving 1 in fit_point for those in the fit
// and 0 for the others.
void fit_points_dialog_box() {
    const int k = cp::selected_pattern;
    if (k < 1 || k > cp::nombre_de_points.size())
        return;
    const int n = cp::nombre_de_points(k);
    // Must come before the loop, which writes fit_point(1) to fit_point(n); a table that is
    // already large enough is kept.
    if (cp::fit_point.size() < n)
        cp::fit_point.allocate(n, 1);
    std::vector<int> ticks(static_cast<std::size_t>(std::max(n, 0)), 1);
    std::vector<seam::Dialog_Item> items;
    items.reserve(ticks.size() + 2);
    int x = 10, y = 0;
    for (int i = 1; i <= n; ++i) {
        if ((i - 1) % 20 == 0 && i > 1) {
            x += 100;
            y = 0;
        }
        y += 10;
        std::string label = rt::write_fmt("(I3)", {i}) + ": ";
        // Points past the end of H_ref show their number alone.
        if (i <= cp::H_ref.size())
            label += std::string(trim_right(cp::H_ref(i).hkl_label));
        items.push_back(
            placed(Kind::Check_Box, label, x, y, 100, &ticks[static_cast<std::size_t>(i - 1)]));
        // Set before the dialog opens, so after Cancel all the points take part in the fit.
        cp::fit_point(i) = 1;
    }
    y += 15;
    items.push_back(placed(Kind::Ok, "OK", x, y, 30));
    items.push_back(placed(Kind::Cancel, "Cancel", x + 50, y, 30));
    // Rounded up to whole columns of 20: 45 points make 3 columns and a width of 450.
    const int columns = std::max(1, (n + 19) / 20);
    if (seam::dialog_box(items, "Select points for the linear fit", 150 * columns) !=
            seam::Dialog_Ok ||
        n <= 0)
        return;
    // Only the unticked points need a change, as the loop above has set the rest to 1.
    for (int i = 1; i <= n; ++i)
        if (ticks[static_cast<std::size_t>(i - 1)] == 0)
            cp::fit_point(i) = 0;
}

void change_x_space_from_x1_to_x2() {
    // Brings an x_space outside 1 to 5 into range so that one of the initial buttons is on.
    const int current = std::clamp(cp::x_space, 1, 5);
    int initial = current;
    // Proposes the next space in the list, and the first one from space 4 on: 2 proposes 3, while
    // 4 and 5 propose 1.
    int final_space = cp::x_space >= 4 ? 1 : current + 1;
    std::vector<seam::Dialog_Item> items;
    items.push_back(placed(Kind::Text, "Initial space:", 5, 10, 90));
    // Each column is bound to its own variable, which makes two separate radio groups; the last
    // row is at 65, above the buttons at 87.
    for (int s = 1; s <= 5; ++s)
        items.push_back(placed(Kind::Radio, Spaces[s - 1].label, 10, 10 + 11 * s, 80, &initial, s));
    items.push_back(placed(Kind::Text, "Final space:", 105, 10, 90));
    for (int s = 1; s <= 5; ++s)
        items.push_back(
            placed(Kind::Radio, Spaces[s - 1].label, 110, 10 + 11 * s, 80, &final_space, s));
    items.push_back(placed(Kind::Ok, "OK", 30, 87, 30));
    items.push_back(placed(Kind::Cancel, "Cancel", 130, 87, 30));
    if (seam::dialog_box(items, "X space transformation", 220) != seam::Dialog_Ok)
        return;
    // Equal spaces leave nothing to convert, and the range tests keep both indices into Spaces
    // valid.
    if (initial == final_space || initial < 1 || initial > 5 || final_space < 1 || final_space > 5)
        return;
    curvista_data_files::transf_x_space(Spaces[initial - 1].name, Spaces[final_space - 1].name);
    redraw();
}

} // namespace curvista_dialogs
