/*
 * Combines drawn patterns into one result curve and rescales patterns by coefficients typed in a
 * dialog. The sum and the average share one loop that works directly in slot NPAT + 1 of the
 * curvista_params arrays; the average then divides that slot by the count. The difference pairs
 * points itself and writes the same slot, so room for it has to be checked before anything is
 * written. Rescaling instead changes the stored patterns in place, once the questions have been
 * answered.
 */
#include "plotter-older/operations/arithmetic.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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
using lkrn_text::trim_right;

namespace {

// Tolerance of the sum and the average, in axis units; the difference derives its own from the
// point spacing.
constexpr float X_Tolerance = 0.005f;

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(trim_right(text));
}

// Searches strictly after the given slot, so feeding a result back in gives the next drawn
// pattern: with 2 and 5 drawn, the calls return 2, then 5, then 0 for none.
int first_on_screen(int after = 0) {
    for (int k = after + 1; k <= cp::NPAT; ++k)
        if (cp::trace_pattern(k))
            return k;
    return 0;
}

bool result_slot_free() {
    return cp::NPAT + 1 <= cp::nombre_de_points.size();
}

void not_identical(std::string_view operation) {
    cp::message_answer = seam::message_box("! X values are not identical !",
                                           "Curvista message: " + std::string(operation));
    log(" => WARNING: X values are not identical !");
    log(" ");
    // Withdraws the result slot, so a caller may already have set the count to 1.
    cp::nb_extra_patterns = 0;
}

// The sigma flags exist once the settings have been read.
void sigmas_of(bool has, int r) {
    if (r <= cp::sigma.size())
        cp::sigma(r) = has;
}
bool has_sigmas(int k) {
    return cp::sigma_arrays && k <= cp::sigma.size() && cp::sigma(k);
}

// The loop the sum and the average share: the counted patterns and, for the average, those
// counted with their sigmas.
struct Summed {
    int first = 0, count = 0, with_sigma = 0, points = 0;
    bool any_sigma = false;
};

// Count is 0 only when no pattern is drawn. Otherwise the first drawn pattern matches its own
// point count, so count is at least 1, and 1 means no other drawn pattern has as many points.
Summed sum_into_result(bool average) {
    Summed s;
    const int r = cp::NPAT + 1;
    s.first = first_on_screen();
    if (s.first == 0)
        return s;
    const int f = s.first, n = cp::nombre_de_points(f);
    s.points = n;
    const bool sig = cp::sigma_arrays;
    // Running sums of sigma squared are kept apart from sigY, which gets the root after each
    // pattern: sigmas 3 and 4 give 9 + 16 = 25, hence 5.
    std::vector<float> squares(sig ? static_cast<std::size_t>(n) : 0, 0.0f);
    for (int i = 1; i <= n; ++i)
        cp::Y(i, r) = 0.0f;
    for (int k = f; k <= cp::NPAT; ++k) {
        if (!cp::trace_pattern(k) || cp::nombre_de_points(k) != n)
            continue;
        ++s.count;
        const bool with = has_sigmas(k);
        if (with) {
            s.any_sigma = true;
            ++s.with_sigma;
        }
        if (average)
            cp::computed_curve_title = pattern_file_name(k) + " \\ ";
        for (int i = 1; i <= n; ++i) {
            // The negated form also skips a NaN abscissa.
            if (!(std::fabs(cp::X(i, k) - cp::X(i, f)) < X_Tolerance))
                continue;
            cp::Y(i, r) += cp::Y(i, k);
            if (with) {
                const float e = cp::sigY(i, k);
                squares[static_cast<std::size_t>(i - 1)] += e * e;
                cp::sigY(i, r) = std::sqrt(squares[static_cast<std::size_t>(i - 1)]);
            }
        }
    }
    return s;
}

// Relies on NPAT not having changed since the sum was made, because it addresses the result
// through NPAT + 1 again. The abscissas come from the first counted pattern.
void finish_result(const Summed &s, std::string_view name) {
    const int r = cp::NPAT + 1;
    cp::nombre_de_points(r) = s.points;
    for (int i = 1; i <= s.points; ++i)
        cp::X(i, r) = cp::X(i, s.first);
    cp::data_file(r).name = std::string(name);
}

} // namespace

void addition() {
    cp::nb_extra_patterns = 0;
    if (!result_slot_free())
        return;
    const Summed s = sum_into_result(false);
    if (s.count == 0)
        return;
    const int r = cp::NPAT + 1;
    sigmas_of(s.any_sigma && cp::sigma_arrays, r);
    cp::nb_extra_patterns = 1;
    if (s.count == 1) {
        not_identical("Summed curve");
        return;
    }
    finish_result(s, "summed_curve");
}

void moyenne() {
    cp::nb_extra_patterns = 0;
    if (!result_slot_free())
        return;
    const Summed s = sum_into_result(true);
    if (s.count == 0)
        return;
    const int r = cp::NPAT + 1;
    // The sigmas are those of the patterns averaged: valid when every one of them had some,
    // whatever other patterns are loaded but not averaged.
    sigmas_of(s.with_sigma == s.count && cp::sigma_arrays, r);
    if (s.count == 1) {
        not_identical("Averaged curve");
        return;
    }
    cp::nb_extra_patterns = 1;
    // The cut at 113 characters plus the 15 of the prefix keeps the title within 128.
    const std::string previous = cp::computed_curve_title.substr(0, 113);
    cp::computed_curve_title = "Average curve: " + previous;
    const float c = static_cast<float>(s.count);
    for (int i = 1; i <= s.points; ++i) {
        cp::Y(i, r) *= 1.0f / c;
        // Reads the flag set by sigmas_of above. sigY holds the root of the summed squares here,
        // so 5 over 2 patterns becomes 2.5.
        if (has_sigmas(r))
            cp::sigY(i, r) /= c;
    }
    finish_result(s, "averaged_curve");
    log("          " + cp::computed_curve_title);
}

void soustraction(std::string_view mode) {
    int k1 = first_on_screen();
    int k2 = k1 ? first_on_screen(k1) : 0;
    if (k1 == 0 || k2 == 0 || !result_slot_free()) {
        cp::nb_extra_patterns = 0;
        return;
    }
    if (mode.substr(0, 3) != "CMD") {
        const std::string a = (pattern_file_name(k1) + " - " + pattern_file_name(k2)).substr(0, 64);
        const std::string b = (pattern_file_name(k2) + " - " + pattern_file_name(k1)).substr(0, 64);
        int choice = 1;
        std::vector<seam::Dialog_Item> items(4);
        items[0].kind = items[1].kind = seam::Item_Kind::Radio;
        items[0].text = a;
        items[1].text = b;
        items[0].value = items[1].value = &choice;
        items[0].id = 1;
        items[1].id = 2;
        items[2].kind = seam::Item_Kind::Ok;
        items[2].text = "OK";
        items[3].kind = seam::Item_Kind::Cancel;
        items[3].text = "Cancel";
        if (seam::dialog_box(items, "- Difference curve -") != seam::Dialog_Ok) {
            cp::nb_extra_patterns = 0;
            return;
        }
        if (choice == 2) {
            // Swapping the slots here lets the loop below compute k1 minus k2 in either case.
            std::swap(k1, k2);
            cp::computed_curve_title = std::string(trim_right(b));
        } else {
            cp::computed_curve_title = std::string(trim_right(a));
        }
        cp::nb_extra_patterns = 1;
    }
    const int r = cp::NPAT + 1;
    const int n1 = cp::nombre_de_points(k1), n2 = cp::nombre_de_points(k2);
    const bool sig = has_sigmas(k1) && has_sigmas(k2);
    // The flag of a former result in this slot is cleared first and set again only when a pair
    // with sigmas is stored.
    sigmas_of(false, r);
    int c = 0;
    // Every point of the first pattern is tried: when the second starts later, the points
    // of the first past the second's count still have partners.
    for (int i = 1; i <= n1; ++i) {
        // The spacing is taken to the point before, or to the next one for the first point. A
        // pattern of one point gets step 0 and tolerance 0, which the strict comparison can never
        // meet.
        const float step = i == 1 ? (n1 >= 2 ? cp::X(2, k1) - cp::X(1, k1) : 0.0f)
                                  : cp::X(i, k1) - cp::X(i - 1, k1);
        // A quarter of the spacing: with points every 0.02 the abscissas must agree to better than
        // 0.005.
        const float tolerance = std::fabs(0.25f * step);
        const float x = cp::X(i, k1);
        int j = 0;
        float abscissa = x;
        if (i <= n2 && std::fabs(x - cp::X(i, k2)) < tolerance) {
            j = i;
        } else {
            // The same index failed, so the second pattern is searched from just after the number
            // of pairs made so far. With X 1, 2, 3, 4 against 3, 4, points 1 and 2 find nothing,
            // point 3 pairs with j = 1, and point 4, starting at t = 2, pairs with j = 2.
            for (int t = c + 1; t <= n2; ++t)
                if (std::fabs(x - cp::X(t, k2)) < tolerance) {
                    j = t;
                    abscissa = cp::X(t, k2);
                    break;
                }
        }
        if (j == 0)
            continue;
        ++c;
        cp::X(c, r) = abscissa;
        cp::Y(c, r) = cp::Y(i, k1) - cp::Y(j, k2);
        if (sig) {
            const float e1 = cp::sigY(i, k1), e2 = cp::sigY(j, k2);
            cp::sigY(c, r) = std::sqrt(e2 * e2 + e1 * e1);
            sigmas_of(true, r);
        }
    }
    if (c == 0) {
        not_identical("Difference curve");
    } else {
        cp::nb_extra_patterns = 1;
        cp::nombre_de_points(r) = c;
        cp::data_file(r).name = "difference_curve";
    }
    log("          " + cp::computed_curve_title);
}

void enter_coef(int k) {
    std::string fx, fy;
    macros::transf_variable_text_formate(cp::coef_mult_X(k), fx);
    macros::transf_variable_text_formate(cp::coef_mult_Y(k), fy);
    std::vector<seam::Dialog_Item> items(6);
    items[0].text = "X multiplying coefficient:";
    items[1].kind = seam::Item_Kind::Edit;
    items[1].buffer = &fx;
    items[2].text = "Y multiplying coefficient:";
    items[3].kind = seam::Item_Kind::Edit;
    items[3].buffer = &fy;
    items[4].kind = seam::Item_Kind::Ok;
    items[4].text = "OK";
    items[5].kind = seam::Item_Kind::Cancel;
    items[5].text = "Cancel";
    const std::string title = rt::write_fmt("(I3)", {k}) + "- " + pattern_file_name(k);
    // Stays false on the early returns below; multiply_patterns reads it to know whether to stop.
    cp::dialog_ok = false;
    if (seam::dialog_box(items, title) != seam::Dialog_Ok)
        return;
    const auto x = read_field(fx, 1.0f);
    const auto y = read_field(fy, 1.0f);
    if (!x || !y)
        return;
    // Zero, negative and tiny entries become 1, which leaves the data as they are.
    cp::coef_mult_X(k) = *x < 1.0E-6f ? 1.0f : *x;
    cp::coef_mult_Y(k) = *y < 1.0E-6f ? 1.0f : *y;
    cp::total_coef_mult_X(k) *= cp::coef_mult_X(k);
    cp::total_coef_mult_Y(k) *= cp::coef_mult_Y(k);
    cp::dialog_ok = true;
    log("          " + rt::write_fmt("(I3,2F8.4)", {k, cp::coef_mult_X(k), cp::coef_mult_Y(k)}));
}

void multiply_patterns(int only) {
    auto chosen = [only](int k) { return cp::trace_pattern(k) && (only == 0 || k == only); };
    // The totals go into saved plot files: a refusal puts back those of the patterns asked.
    std::vector<std::pair<float, float>> totals;
    for (int k = 1; k <= cp::NPAT; ++k)
        totals.emplace_back(cp::total_coef_mult_X(k), cp::total_coef_mult_Y(k));
    // The questions are all asked before the second loop touches a point, so a refusal on the
    // third pattern leaves the first two unscaled.
    for (int k = 1; k <= cp::NPAT; ++k)
        if (chosen(k)) {
            enter_coef(k);
            if (!cp::dialog_ok) {
                for (int j = 1; j <= cp::NPAT; ++j) {
                    cp::total_coef_mult_X(j) = totals[static_cast<std::size_t>(j - 1)].first;
                    cp::total_coef_mult_Y(j) = totals[static_cast<std::size_t>(j - 1)].second;
                }
                return;
            }
        }
    for (int k = 1; k <= cp::NPAT; ++k) {
        if (!chosen(k))
            continue;
        // Column 0 stands for no sigmas to scale. Sigmas are errors on Y and so take the Y
        // coefficient alone.
        const int column = own_sigma_column(k);
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            cp::X(i, k) *= cp::coef_mult_X(k);
            cp::Y(i, k) *= cp::coef_mult_Y(k);
            if (column)
                cp::sigY(i, column) *= cp::coef_mult_Y(k);
        }
    }
}

} // namespace curvista_operations
