#include "engine/profiles/least_squares/general_linear_restraints.h"

#include <algorithm>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/linear_restraints.h"
#include "engine/model/printed_units.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_linear_restraints {

namespace {

// Coefficient j of a restraint on the values as the control file gives them: a rigid group's
// angle, held in radians, enters in the degrees its target and the file use.
float coeff(const lkrn_engine_tables::Linear_Restraint_Type &lr, int j) {
    return lr.LR_Coeff[static_cast<std::size_t>(j)] *
           lkrn_printed_units::Printed_Factor(lr.LR_Param[static_cast<std::size_t>(j)]);
}

} // namespace

void Linear_Restraints(float chi2, int n_refined) {
    namespace t = lkrn_engine_tables;
    auto &w = lkrn_work_arrays::Work_Arrays;
    const int nli = std::min(t::NLI, t::Max_Linear_Restraints);
    if (nli < 1) {
        Restraint_Sum_LR = 0.0f;
        return;
    }
    // VALX holds indices 0..P; the normal equations hold the refined ones.
    const int nvalx = static_cast<int>(w.VALX.size()) - 1;
    const int nref =
        std::min({n_refined, static_cast<int>(w.VX.size()), static_cast<int>(w.RJAC.rows())});
    auto &a = w.RJAC;
    float sum = 0.0f;
    for (int i = 0; i < nli; ++i) {
        auto &lr = t::Linear_Restraint_Table[static_cast<std::size_t>(i)];
        const int m = std::clamp(lr.LR_N_Coeff, 0, t::Max_Linear_Terms);
        float calc = 0.0f;
        for (int j = 0; j < m; ++j) {
            const int p = lr.LR_Param[static_cast<std::size_t>(j)];
            if (p >= 1 && p <= nvalx)
                calc += coeff(lr, j) * w.VALX(static_cast<std::size_t>(p));
        }
        lr.LR_Calc_Value = calc;
        if (!(lr.LR_Sigma != 0.0f))
            continue; // refused when read; never an infinite weight
        const float wt = chi2 / (lr.LR_Sigma * lr.LR_Sigma);
        const float d = lr.LR_Value - calc;
        // In the matrix's double precision: w c c^T rounded term by term in single precision
        // is no longer of rank one, and at a weight of 1e14 the rounding outweighs the data.
        const double wd = wt;
        for (int j = 0; j < m; ++j) {
            const int pj = lr.LR_Param[static_cast<std::size_t>(j)];
            if (pj < 1 || pj > nref || pj > nvalx)
                continue;
            const double cj = coeff(lr, j);
            w.VX(static_cast<std::size_t>(pj - 1)) += cj * wd * d;
            for (int k = 0; k < m; ++k) {
                const int pk = lr.LR_Param[static_cast<std::size_t>(k)];
                if (pk < 1 || pk > nref || pk > nvalx || pk < pj)
                    continue;
                a(static_cast<std::size_t>(pj - 1), static_cast<std::size_t>(pk - 1)) +=
                    static_cast<double>(coeff(lr, k)) * (wd * cj);
            }
        }
        sum += d * (wt * d);
    }
    Restraint_Sum_LR = sum;
}

} // namespace lkrn_linear_restraints
