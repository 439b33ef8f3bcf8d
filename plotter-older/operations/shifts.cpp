/*
 * Adds constants to the stored X or Y values in place, so repeated calls add up; an unrecognised
 * axis name changes nothing.
 */
#include "plotter-older/operations/shifts.h"

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"

namespace curvista_operations {

namespace cp = curvista_params;

namespace {
// The axis named exactly "X" or "Y" (trailing blanks aside); 0 for anything else.
char axis_of(std::string_view axis) {
    const std::string_view a = lkrn_text::trim_right(axis);
    return a == "X" ? 'X' : a == "Y" ? 'Y' : 0;
}

void move(char axis, float by, int k) {
    auto &values = axis == 'X' ? cp::X : cp::Y;
    for (int i = 1; i <= cp::nombre_de_points(k); ++i)
        values(i, k) += by;
}
} // namespace

void shift_calc(std::string_view axis_text, float step) {
    const char axis = axis_of(axis_text);
    const int last = cp::NPAT + cp::nb_extra_patterns;
    // Pattern 1 stays put, so fewer than two patterns leave nothing to do.
    if (!axis || last - 1 <= 0)
        return;
    float m = 1.0f;
    for (int k = 2; k <= last; ++k) {
        if (cp::trace_pattern(k))
            move(axis, m * step, k);
        // Grows for hidden patterns too: with a step of 5, pattern 4 moves by 15 whether or not
        // pattern 3 is plotted.
        m += 1.0f;
    }
}

void offset_calc(std::string_view axis_text, float offset, int k) {
    const char axis = axis_of(axis_text);
    if (!axis || k < 1 || k > cp::nombre_de_points.size())
        return;
    move(axis, offset, k);
}

} // namespace curvista_operations
