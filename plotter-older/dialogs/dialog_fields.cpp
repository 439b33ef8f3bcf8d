/*
 * Converts between what the dialogs show and what the program stores: typed text to numbers,
 * numbers and patterns to text, and plain values to dialog items. The two readers return an empty
 * optional when the text is refused, so a dialog can stop before it overwrites a setting. Edit
 * items hold a pointer to the caller's string, which must outlive the box and carries the typed
 * text back. The redraw, log and message helpers pass through to hooks and global switches, and
 * the selection helpers scan the trace flags of patterns 1 to NPAT.
 */
#include "plotter-older/dialogs/dialog_fields.h"

#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

// An empty std::function throws when called, so the hook is tested first and the seam's redraw
// serves until one is installed.
void redraw() {
    if (dessin)
        dessin();
    else
        curvista_seam::redraw();
}

// Extra patterns beyond NPAT are not counted, unlike in the colour and marker loops.
int nb_selected() {
    int n = 0;
    for (int k = 1; k <= cp::NPAT; ++k)
        n += cp::trace_pattern(k) ? 1 : 0;
    return n;
}

// Patterns count from 1, which leaves 0 free to mean that none is drawn.
int first_selected() {
    for (int k = 1; k <= cp::NPAT; ++k)
        if (cp::trace_pattern(k))
            return k;
    return 0;
}

namespace detail {

namespace {
// An empty string is blank too, since the search then finds nothing. Only spaces count: a tab
// makes the field non-blank.
bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// A comma in a field of one number is a decimal comma ("2,5"): refused, not read as the
// integer part that a free-format read takes before it.
bool decimal_comma(std::string_view text) {
    return text.find(',') != std::string_view::npos;
}
} // namespace

std::optional<float> read_real(std::string_view field, std::string_view blank_text) {
    const std::string_view text = blank(field) ? blank_text : field;
    float v = 0.0f;
    // The comma test must come before the read, which would accept "2,5" as 2. The last test
    // rejects infinities and NaN, so callers can compare and clamp without checking again.
    if (decimal_comma(text) || rt::read_list(text, {v}) != 0 || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> read_integer(std::string_view field, std::string_view blank_text) {
    const std::string_view text = blank(field) ? blank_text : field;
    int v = 0;
    if (decimal_comma(text) || rt::read_list(text, {v}) != 0)
        return std::nullopt;
    return v;
}

void log(std::string_view line) {
    if (cp::write_log)
        curvista_log::write_log_file(lkrn_text::trim_right(line));
}

void message(std::string_view text) {
    // The answer is kept in message_answer for code that needs to know how the box was closed.
    cp::message_answer = curvista_seam::message_box(text, "Curvista message: ");
}

std::string value_line(std::string_view name, float value) {
    return std::string(18, ' ') + std::string(name) + rt::write_fmt("(f10.4)", {value});
}

std::string pattern_label(int k) {
    // The name the reader gave the pattern (a column's, a bank's), else its file's.
    const std::string_view given =
        k >= 1 && k <= cp::data_file.size() ? lkrn_text::trim(cp::data_file(k).legend) : "";
    // Pattern 3 with the legend "Bank 1" gives "  3- Bank 1". A number outside data_file has no
    // legend and takes the file name instead.
    return rt::write_fmt("(i3)", {k}) + "- " +
           std::string(given.empty()
                           ? lkrn_text::trim_right(curvista_operations::pattern_file_name(k))
                           : given);
}

curvista_seam::Dialog_Item spin_field(std::string &text, double low, double high, double step,
                                      int decimals, int width) {
    // The limits describe the spin only; callers that need them enforced on typed text clamp the
    // number after reading it.
    curvista_seam::Dialog_Item item{curvista_seam::Item_Kind::Edit, "", &text, nullptr, 0, width};
    item.spin = true;
    item.spin_low = low;
    item.spin_high = high;
    item.spin_step = step;
    item.decimals = decimals;
    return item;
}

curvista_seam::Dialog_Item placed(curvista_seam::Item_Kind kind, std::string text, int x, int y,
                                  int width, int *value, int id) {
    curvista_seam::Dialog_Item it{kind, std::move(text), nullptr, value, id, width};
    it.x = x;
    it.y = y;
    return it;
}

std::string shown(float v) {
    std::string t;
    macros::transf_variable_text_formate(v, t);
    return std::string(lkrn_text::trim(t));
}

std::string fixed(std::string_view text, std::size_t n) {
    // A long text loses its end and a short one gains blanks: "Star" at 6 becomes "Star" and two
    // blanks, and at 2 becomes "St".
    std::string s(text.substr(0, std::min(n, text.size())));
    s.resize(n, ' ');
    return s;
}

} // namespace detail
} // namespace curvista_dialogs
