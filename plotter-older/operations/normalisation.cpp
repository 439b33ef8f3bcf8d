/*
 * Rescales the patterns drawn on screen so that their highest points share one typed rate. The
 * dialog's text goes through read_field, then one factor per pattern multiplies its intensities
 * and, where own_sigma_column finds a column, its sigmas. Cancel and success both end in
 * extrema(), which refreshes the data range before copying its y limits into the reference range;
 * dialog_ok tells the two apart.
 */
#include "plotter-older/operations/normalisation.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;

namespace {

void extrema() {
    recompute_extrema();
    cp::y_min_ref = cp::y_min_data;
    cp::y_max_ref = cp::y_max_data;
}

} // namespace

void data_normalization() {
    float rate = 100.0f;
    std::string field;
    macros::transf_variable_text_formate(rate, field);
    std::vector<seam::Dialog_Item> items(4);
    items[0].text = "Enter normalization rate: [100]:";
    items[1].kind = seam::Item_Kind::Edit;
    items[1].buffer = &field;
    items[2].kind = seam::Item_Kind::Ok;
    items[2].text = "OK";
    items[3].kind = seam::Item_Kind::Cancel;
    items[3].text = "Cancel";
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "") != seam::Dialog_Ok) {
        extrema();
        return;
    }
    const auto typed = read_field(field, 1.0f);
    // Text that does not read leaves the patterns and their extrema as they were, with dialog_ok
    // still false.
    if (!typed)
        return;
    // Zero, negative and tiny rates fall back to 100, since they would flatten or invert the
    // curves.
    rate = *typed < 1.0E-6f ? 100.0f : *typed;
    for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns; ++k) {
        const int n = cp::nombre_de_points(k);
        if (!cp::trace_pattern(k) || n <= 0)
            continue;
        float ymax = -std::numeric_limits<float>::max();
        for (int i = 1; i <= n; ++i)
            ymax = std::max(ymax, cp::Y(i, k));
        // No factor brings a maximum of zero or below to the rate.
        if (!(ymax > 0.0f))
            continue;
        // With a maximum of 250 and a rate of 100 the factor is 0.4: a point of 50 becomes 20 and
        // its sigma of 5 becomes 2, so relative errors are kept.
        const float factor = rate / ymax;
        const int column = own_sigma_column(k);
        for (int i = 1; i <= n; ++i) {
            cp::Y(i, k) *= factor;
            if (column)
                cp::sigY(i, column) *= factor;
        }
    }
    if (cp::write_log)
        curvista_log::write_log_file(lkrn_text::trim_right("           ===> normalization_rate: " +
                                                           rt::write_fmt("(F10.4)", {rate})));
    cp::dialog_ok = true;
    extrema();
}

} // namespace curvista_operations
