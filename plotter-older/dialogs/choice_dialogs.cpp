// The integer prompt, the GSAS data kind, the graduation switches and the export orientation.
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
using detail::log;

namespace {

using Kind = seam::Item_Kind;

// The states of the dialogs built at their first call: the next opening shows the last OK's.
struct Kept {
    // The kind last accepted with OK; it is separate from data_tof, so the radio button shown and
    // the kind of the data held can differ.
    int gsas_kind = 1; // 1 constant wavelength, 2 time of flight
    int write_x = 1, write_y = 1;
    int orientation = 0; // 0 not built yet, 1 landscape, 2 portrait
};
// Built on first use and returned by reference, so the dialogs write straight into it. A reset
// assigns a fresh Kept to the same object, which keeps earlier references valid.
Kept &kept() {
    static Kept k;
    return k;
}

// One row of the prompt table: the prompt is before, the key itself and after joined, and upper is
// the largest value let through. "iterations" gives "Number of iterations for smoothing
// procedure:" with a limit of 100.
struct Integer_Key {
    std::string_view key, before, after;
    int upper; // -1: the patterns held
};
constexpr Integer_Key integer_keys[] = {
    {"iterations", "Number of ", " for smoothing procedure:", 100},
    {"excluded regions", "Number of ", " (<10):", 10},
    {"points in window", "Number of ", " for Fourier filtering:", 1000},
    {"only_one_file", "", "", -1},
};

// The box and the log get separate texts. success_flag is cleared here, and the caller returns 0
// to match.
void mixed_kinds(std::string_view shown, std::string_view logged) {
    detail::message(shown);
    log(logged);
    if (cp::write_log)
        log("");
    cp::success_flag = 0;
}

} // namespace

void reset_kept_states() {
    kept() = Kept{};
    reset_range_states();
    reset_reflexion_states();
    reset_frame_states();
    reset_selection_states();
    reset_format_states();
    reset_x_space_states();
    reset_search_dialog_states();
    reset_resolution_states();
}

// Only an upper limit is applied: zero and negative numbers pass as typed. dialog_ok becomes true
// only after OK with a number that reads, so a caller can tell that from a cancelled box even
// though value may change in both cases.
void dialog_box_enter_integer(std::string_view key, int &value) {
    const std::string_view written = lkrn_text::trim_right(key);
    const Integer_Key *k = nullptr;
    for (const Integer_Key &c : integer_keys)
        if (c.key == written)
            k = &c;
    std::string prompt;
    // The negative limit is tested first because that key has no text around it and takes a whole
    // prompt of its own.
    if (k && k->upper < 0)
        prompt = "Select the numor of file:";
    else if (k)
        prompt = std::string(k->before) + std::string(written) + std::string(k->after);
    prompt = std::string(lkrn_text::trim_right(detail::fixed(prompt, 64)));
    // NPAT is read at each call, so the file limit follows the patterns now held. The -1 of an
    // unknown key is never applied, because the final test also asks for a row.
    const int upper = !k ? -1 : k->upper < 0 ? cp::NPAT : k->upper;

    std::string field = lkrn_runtime::write_fmt("(i0)", {value});
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, prompt},
                                         {Kind::Edit, "", &field, nullptr, 0, 6},
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "") == seam::Dialog_Ok) {
        // An emptied field counts as 0. Text that does not read leaves before the limit is
        // applied, with value untouched and dialog_ok false.
        const auto v = detail::read_integer(field, "0");
        if (!v)
            return;
        value = *v;
        cp::dialog_ok = true;
    }
    // Reached after Cancel too: a value of 150 passed in for "iterations" comes back as 100 even
    // when the box is dismissed.
    if (k && value > upper)
        value = upper;
}

int dialog_box_2theta_tof() {
    int choice = kept().gsas_kind;
    std::vector<seam::Dialog_Item> items{
        {Kind::Radio, "Constant Wavelength data", nullptr, &choice, 1, 110},
        {Kind::Radio, "Time of flight data", nullptr, &choice, 2, 110},
        {Kind::Ok, "OK"}};
    // The kind in force comes from the data, not from the last choice, and it is what a closed
    // window returns.
    const int held = cp::data_tof ? 2 : 1;
    if (seam::dialog_box(items, detail::fixed("      Type of GSAS data", 30)) != seam::Dialog_Ok)
        return held;
    // Stored before the mixing test, so a choice refused below is still the one shown at the next
    // opening.
    kept().gsas_kind = choice;
    // With one pattern or none there is nothing to mix with, and either kind is accepted. With
    // three constant wavelength patterns held, choosing 2 falls through to the message and returns
    // 0.
    if (cp::NPAT <= 1 || choice == held)
        return choice;
    if (choice == 1)
        mixed_kinds("! Constant wavelength data can not be midex with time of flight data !",
                    " => ! Constant wavelength data cannot be mixed with time of flight data !");
    else
        mixed_kinds("! Time of flight data cannot be mixed with constant wavelength data !",
                    " => ! Time of flight data cannot be mixed with constant wavelength data !");
    return 0;
}

void dialog_box_write_grad() {
    Kept &s = kept();
    // The check boxes work on copies, so Cancel leaves both the kept states and the drawing
    // switches as they were.
    int x = s.write_x, y = s.write_y;
    std::vector<seam::Dialog_Item> items{
        {Kind::Check_Box, "Write X graduations", nullptr, &x, 0, 100},
        {Kind::Check_Box, "Write Y graduations", nullptr, &y, 0, 100},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    if (seam::dialog_box(items, "- Write graduations - ") != seam::Dialog_Ok)
        return;
    s.write_x = x;
    s.write_y = y;
    cp::write_x_grad = x != 0;
    cp::write_y_grad = y != 0;
    redraw();
}

void orientation_box() {
    Kept &s = kept();
    // ps_orientation is consulted only while the state is 0, at the first opening or after a
    // reset; later openings show the last OK.
    if (s.orientation == 0)
        s.orientation = cp::ps_orientation == 1 ? 1 : 2;
    int choice = s.orientation;
    std::vector<seam::Dialog_Item> items{{Kind::Radio, "Lanscape", nullptr, &choice, 1, 100},
                                         {Kind::Radio, "Portrait (Half)", nullptr, &choice, 2, 100},
                                         {Kind::Ok, "OK"}};
    if (seam::dialog_box(items, detail::fixed("      Orientation", 24)) != seam::Dialog_Ok)
        return;
    s.orientation = choice;
    // The radio numbers are 1 and 2 but the export setting is 1 and 0, so portrait is stored as 0.
    cp::ps_orientation = choice == 1 ? 1 : 0;
}

} // namespace curvista_dialogs
