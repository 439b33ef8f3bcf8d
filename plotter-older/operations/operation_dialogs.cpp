/*
 * Asks for the wavelength or p1 of a pattern and supplies helpers for number fields, file names,
 * sigma columns and data extrema. Both questions first give way to an installed hook; otherwise
 * they pass the stored value to ask_value, parse the answer with read_field and write it back to
 * the shared parameters. Their ok flags are cleared before the dialog opens, so an early return
 * reports failure.
 */
#include "plotter-older/operations/operation_dialogs.h"

#include <algorithm>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;

namespace {

// One prompt and one field; the field's text after OK, empty after Cancel.
std::optional<std::string> ask_value(std::string_view prompt, float proposed) {
    std::string field;
    macros::transf_variable_text_formate(proposed, field);
    std::vector<seam::Dialog_Item> items(4);
    items[0].kind = seam::Item_Kind::Text;
    items[0].text = std::string(prompt);
    items[1].kind = seam::Item_Kind::Edit;
    // The dialog edits this local string through the pointer, so field must outlive the dialog_box
    // call.
    items[1].buffer = &field;
    items[2].kind = seam::Item_Kind::Ok;
    items[2].text = "OK";
    items[3].kind = seam::Item_Kind::Cancel;
    items[3].text = "Cancel";
    if (seam::dialog_box(items, "") != seam::Dialog_Ok)
        return std::nullopt;
    return field;
}

bool blank(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

std::string pattern_file_name(int k) {
    if (k < 1 || k > cp::data_file.size())
        return {};
    std::string name, folder;
    macros::get_name_directory(lkrn_text::trim_right(cp::data_file(k).name), name, folder);
    return name;
}

std::optional<float> read_field(std::string_view field, float blank_value) {
    if (blank(field))
        return blank_value;
    float v = 0.0f;
    if (rt::read_list(field, {v}) != 0)
        return std::nullopt;
    return v;
}

void select_longueurdonde(int k) {
    if (dialog_hooks.select_longueurdonde)
        return dialog_hooks.select_longueurdonde(k);
    // The mode changes the wording of the prompt alone; the value is stored in slot k either way.
    const bool new_one = k != cp::selected_pattern && cp::new_wavelength_mode;
    const std::string prompt =
        std::string(new_one ? " Enter new wavelength (" : " Enter wavelength (") +
        pattern_file_name(k) + "): ";
    cp::wavelength_ok = cp::dialog_ok = false;
    const auto field = ask_value(prompt, cp::longueur_d_onde(k));
    // A blank answer counts as a refusal here, so the blank value of 0 given to read_field below
    // never comes into play.
    if (!field || blank(*field))
        return;
    const auto v = read_field(*field, 0.0f);
    // Written as a negated comparison so that a NaN is refused along with values up to 0.1.
    if (!v || !(*v > 0.1f))
        return;
    cp::longueur_d_onde(k) = *v;
    cp::wavelength_ok = cp::dialog_ok = true;
}

void coefficient_passage(int k) {
    if (dialog_hooks.coefficient_passage)
        return dialog_hooks.coefficient_passage(k);
    const std::string prompt =
        std::string(cp::data_tof ? "Enter p1 coefficient: t.o.f. = p1 . d("
                                 : "Enter p1 coefficient: energy (KeV) = p1 / d(") +
        pattern_file_name(k);
    cp::p1_ok = false;
    const auto field = ask_value(prompt, cp::p1(k));
    if (!field || blank(*field))
        return;
    const auto v = read_field(*field, 0.0f);
    if (!v)
        return;
    // The value is stored before it is judged: an entry of 0 replaces the old p1 while p1_ok stays
    // false.
    cp::p1(k) = *v;
    cp::p1_ok = *v > 1.0E-6f;
}

void recompute_extrema() {
    if (calcul_extrema) {
        calcul_extrema();
        return;
    }
    // Without a traced point these start values are stored as they stand, leaving each minimum
    // above its maximum.
    float xmin = 1.0E9f, xmax = -1.0E9f, ymin = 1.0E9f, ymax = -1.0E9f;
    for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns; ++k) {
        if (!cp::trace_pattern(k))
            continue;
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            xmin = std::min(xmin, cp::X(i, k));
            xmax = std::max(xmax, cp::X(i, k));
            ymin = std::min(ymin, cp::Y(i, k));
            ymax = std::max(ymax, cp::Y(i, k));
        }
    }
    cp::x_min_data = xmin;
    cp::x_max_data = xmax;
    cp::y_min_data = ymin;
    cp::y_max_data = ymax;
}

// With sigma_arrays set and three sigY columns, pattern 2 gives 2 and pattern 4 gives 0. Without
// it, pattern NPAT gives 1 and the others 0. Callers must test for 0 before indexing sigY.
int own_sigma_column(int k) {
    if (k < 1 || k > cp::sigma.size() || !cp::sigma(k) || !cp::sigY.allocated())
        return 0;
    if (cp::sigma_arrays)
        return k <= cp::sigY.extent2() ? k : 0;
    return k == cp::NPAT ? 1 : 0;
}

} // namespace curvista_operations
