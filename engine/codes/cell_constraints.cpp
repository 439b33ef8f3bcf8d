/*
 * Imposes a phase's crystal system on the shared Working_Cell, whose first six entries must
 * already hold the cell, and on the phase's cell codewords in one pattern. Dependent values are
 * overwritten; their codewords are copied, so that they share a parameter, or set to 0, which
 * fixes them. This needs codewords in composed form, ten times the number plus the multiplier.
 */
#include "engine/codes/cell_constraints.h"

#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "library/crystal/crystal_metrics.h"

namespace lkrn_cell_constraints {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;

// A codeword without a parameter number gets the next one.
void number_code(float &code, int *counter) {
    // With the counter at 7, a code of 1 has number 0 and becomes 81, and the counter 8; 21
    // already has number 2 and stays. Below 0.01 a code counts as fixed.
    if (counter != nullptr && static_cast<int>(std::abs(code) / 10.0f) == 0 &&
        std::abs(code) >= 0.01f) {
        const int n = *counter + 1;
        code = 10.0f * static_cast<float>(n) + 1.0f;
        *counter = n;
    }
}

// The unique axis of a monoclinic setting ("b1", "-c1" ...), or ' '.
char unique_axis(const std::string &setting) {
    if (setting.empty())
        return ' ';
    // "-c1" gives 'c'; a lone "-" gives a blank, which constrains nothing.
    const char c = setting[0] == '-' ? (setting.size() > 1 ? setting[1] : ' ') : setting[0];
    return c;
}

} // namespace

void Set_Cell_Constraints(int phase, int pattern, int *counter) {
    auto &w = t::Working_Cell;
    auto &tab = t::Phase_Param_Table;
    auto code = [&](int k) -> float & { return tab.code(phase, Phase_Slot::Cell_A + k, pattern); };
    // Numbered before the switch, because the cases copy this codeword to the tied lengths.
    number_code(code(0), counter);
    float &a = w[0], &b = w[1], &c = w[2], &alpha = w[3], &beta = w[4], &gamma = w[5];
    switch (t::Phase_Symmetry(phase).Laue) {
    case 2:
        switch (unique_axis(t::Phase_Symmetry(phase).Space_Group.Setting_Choice)) {
        case 'b':
            alpha = gamma = 90.0f;
            code(3) = code(5) = 0.0f;
            break;
        case 'c':
            alpha = beta = 90.0f;
            code(3) = code(4) = 0.0f;
            break;
        case 'a':
            beta = gamma = 90.0f;
            code(4) = code(5) = 0.0f;
            break;
        default:
            break;
        }
        break;
    case 3:
        alpha = beta = gamma = 90.0f;
        code(3) = code(4) = code(5) = 0.0f;
        break;
    case 4:
    case 5:
        b = a;
        alpha = beta = gamma = 90.0f;
        code(1) = code(0);
        code(3) = code(4) = code(5) = 0.0f;
        break;
    case 6:
    case 7:
        // Alpha needs its number before beta and gamma copy it.
        number_code(code(3), counter);
        b = c = a;
        beta = gamma = alpha;
        code(1) = code(2) = code(0);
        code(4) = code(5) = code(3);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        b = a;
        alpha = beta = 90.0f;
        gamma = 120.0f;
        code(1) = code(0);
        code(3) = code(4) = 0.0f;
        // With a = b and gamma 120 the reciprocal angle is 60 degrees, so the cross term 2a*b*cos
        // 60 equals a*a*: for 0.04 in w[6], w[9] is 2 x 0.02 = 0.04. It varies with a, so it takes
        // a's codeword and not 0.
        code(5) = code(0);
        break;
    case 13:
    case 14:
        b = c = a;
        alpha = beta = gamma = 90.0f;
        code(1) = code(2) = code(0);
        code(3) = code(4) = code(5) = 0.0f;
        break;
    default:
        break;
    }
    // A numbering call ends here with the six cell values already constrained but the metric
    // entries untouched.
    if (counter != nullptr)
        return;
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({a, b, c}, {alpha, beta, gamma}, cell, 'A');
    w[6] = cell.GR[0][0];
    w[7] = cell.GR[1][1];
    w[8] = cell.GR[2][2];
    // The off-diagonal terms are doubled because the symmetric tensor holds each twice; 1/d² is
    // then a plain sum over hh, kk, ll, hk, hl and kl.
    w[9] = 2.0f * cell.GR[0][1];
    w[10] = 2.0f * cell.GR[0][2];
    w[11] = 2.0f * cell.GR[1][2];
    // The first pattern to get here sets the phase's record; later calls change only Working_Cell
    // until the flag is cleared.
    if (!t::Cell_Constraint_Flag(phase)) {
        t::Phase_Cell_Type(phase) = cell;
        t::Cell_Constraint_Flag(phase) = true;
    }
}

} // namespace lkrn_cell_constraints
