#include "engine/driver/cycle_normal_equations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/driver/parameter_check.h"
#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"
#include "library/foundation/dense_matrix.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_cycle_normal_equations {

namespace {

void report_singular(int i) {
    const std::string name(
        lkrn_text::trim(lkrn_work_arrays::Work_Arrays.NAMPAR(static_cast<std::size_t>(i - 1))));
    lkrn_runtime::write_unit(
        lkrn_run_globals::Listing_Unit, "(a,i5,a,a)",
        {" ==> Singular matrix!!, problem with parameter no.:", i, " ->", name});
    lkrn_front_end::Write_Message_Value(" ==> Singular matrix!!, problem with " + name + " no.:", i,
                                        0.0f, 1);
    lkrn_front_end::Stop_Warning(" Singular Matrix!!", 0);
}

// A value or a temperature factor that took the calculated pattern out of the numbers: the
// diagonals went with it (to 0 where the peaks vanished, past the numbers where they grew),
// and the first parameter is not the one at fault. Only the control file's values: after
// shifts, a value thrown out of the range is the work of the shifts, which the cycles name.
// The cause named in place of the parameter, the run ends as on any singular matrix; false
// when no cause is found.
bool report_cause(int n_params, bool finite) {
    if (lkrn_run_globals::Cycle_Number > 1)
        return false;
    std::string line = lkrn_parameter_check::Out_Of_Range_Value(n_params);
    if (line.empty() && !finite)
        line = lkrn_parameter_check::Overflowing_Thermal_Term();
    if (line.empty())
        return false;
    lkrn_runtime::write_record(lkrn_run_globals::Listing_Unit, line);
    lkrn_front_end::Write_Message(line);
    lkrn_front_end::Stop_Warning(" Singular Matrix!!", 0);
    return true;
}

// A head and the members' names, on the console and in the listing.
void report_names(std::string line, const std::vector<int> &members) {
    const auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    for (int i : members) {
        line += ' ';
        line += lkrn_text::trim(names(static_cast<std::size_t>(i)));
    }
    lkrn_runtime::write_unit(lkrn_run_globals::Listing_Unit, "(a)", {line});
    lkrn_front_end::Write_Message(line);
}

// One line a set, every cycle that has one: the shifts and standard deviations of its
// members mean nothing while it stands.
void report_dependent(const std::vector<std::vector<int>> &sets) {
    for (const auto &set : sets)
        report_names(" ==> Linearly dependent parameters:", set);
}

// The members held out of the cycle's solution, by name: the set line says which
// parameters trade off, this one which of them took no shift and carry no standard
// deviation.
void report_held(const std::vector<int> &held) {
    if (!held.empty())
        report_names(" ==> Held this cycle (no shift, no standard deviation):", held);
}

// The accumulated system, kept for a second solution; sized once for the largest.
lkrn_dense_matrix::Dense_Matrix<double> saved_matrix;
std::vector<double> saved_rhs;
std::vector<char> correlated;

bool dependent_named = false;
// Per parameter, whether a set named this cycle holds it.
std::vector<char> dependent_member;

void mark_members(const std::vector<std::vector<int>> &sets) {
    for (const auto &set : sets)
        for (int i : set)
            if (static_cast<std::size_t>(i) < dependent_member.size())
                dependent_member[static_cast<std::size_t>(i)] = 1;
}

} // namespace

bool Dependent_Set_Named() {
    return dependent_named;
}

bool In_Dependent_Set(int n) {
    return n >= 1 && static_cast<std::size_t>(n) <= dependent_member.size() &&
           dependent_member[static_cast<std::size_t>(n - 1)] != 0;
}

bool Solve_Normal_Equations(int n_params, float chi2, std::span<double> previous_shift,
                            std::span<double> solution, std::span<const double> data_diagonal,
                            std::span<const double> to_limit) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    auto &a = w.RJAC;
    const std::size_t n = static_cast<std::size_t>(n_params);
    dependent_named = false;
    dependent_member.assign(n, 0);
    lkrn_normal_matrix_inversion::Record_Held({});
    lkrn_normal_matrix_inversion::Record_Nearly_Dependent({});
    // Columns outside, so that the read of each column is contiguous.
    for (std::size_t j = 1; j < n; ++j)
        for (std::size_t i = 0; i < j; ++i)
            a(j, i) = a(i, j);
    // A diagonal that is not a finite number is as singular as a zero one:
    // its parameter no longer reaches the profile through finite values.
    for (std::size_t i = 0; i < n; ++i)
        if (!(a(i, i) >= 1.0E-30) || std::isinf(a(i, i))) {
            if (!report_cause(n_params, std::isfinite(a(i, i))))
                report_singular(static_cast<int>(i) + 1);
            return false;
        }

    namespace inv = lkrn_normal_matrix_inversion;
    double *vx = w.VX.data();
    // The system as accumulated, for a second solution.
    saved_matrix.assign(n, n);
    for (std::size_t j = 0; j < n; ++j)
        std::copy(&a(0, j), &a(0, j) + n, &saved_matrix(0, j));
    saved_rhs.assign(vx, vx + n);

    float cond = 0.0f;
    // While a set stands the full solution is a large move along a direction
    // the data do not see: each member that repeats the others is held for the
    // cycle (no shift, no standard deviation) and the rest solved without it.
    auto solve_holding = [&](const std::vector<int> &held) {
        for (int k : held) {
            const std::size_t kk = static_cast<std::size_t>(k);
            for (std::size_t i = 0; i < n; ++i)
                a(i, kk) = a(kk, i) = 0.0;
            a(kk, kk) = 1.0;
            vx[kk] = 0.0;
        }
        inv::invert_normal_matrix(a, std::span<double>(vx, n), n_params, cond);
        for (int k : held)
            a(static_cast<std::size_t>(k), static_cast<std::size_t>(k)) = 0.0;
    };
    std::vector<std::vector<int>> by_pivots =
        inv::dependent_sets_by_pivots(a, n_params, data_diagonal);
    std::vector<int> held =
        by_pivots.empty() ? std::vector<int>{} : inv::repeated_by_pivots(n_params);
    solve_holding(held);
    std::vector<std::vector<int>> by_correlations =
        inv::dependent_sets_by_correlations(a, n_params, data_diagonal);
    if (!by_correlations.empty()) {
        // The rounding of the matrix can leave an exact dependence a pivot above the
        // limit: the members of the sets the solution's correlations name are tested
        // again, at the limit of that rounding, and held as any other set.
        correlated.assign(n, 0);
        for (const auto *sets : {&by_pivots, &by_correlations})
            for (const auto &set : *sets)
                for (int i : set)
                    correlated[static_cast<std::size_t>(i)] = 1;
        auto again =
            inv::dependent_sets_by_pivots(saved_matrix, n_params, data_diagonal, correlated);
        if (!again.empty() && again != by_pivots) {
            by_pivots = std::move(again);
            held = inv::repeated_by_pivots(n_params);
            for (std::size_t j = 0; j < n; ++j)
                std::copy(&saved_matrix(0, j), &saved_matrix(0, j) + n, &a(0, j));
            std::copy(saved_rhs.begin(), saved_rhs.end(), vx);
            solve_holding(held);
        }
    }
    // A parameter whose shift would take it past its guard's limit again takes none: the
    // others, solved as if it moved, would take a step the run never makes, and from a start
    // where the data pull a width below 0 the cycles stalled above the minimum at the limit.
    std::vector<int> bound;
    if (to_limit.size() >= n) {
        for (bool more = true; more;) {
            more = false;
            for (std::size_t k = 0; k < n; ++k)
                if (to_limit[k] != 0.0 && vx[k] / to_limit[k] > 1.0 &&
                    std::find(held.begin(), held.end(), static_cast<int>(k)) == held.end() &&
                    std::find(bound.begin(), bound.end(), static_cast<int>(k)) == bound.end()) {
                    bound.push_back(static_cast<int>(k));
                    more = true;
                }
            if (!more)
                break;
            std::vector<int> all = held;
            all.insert(all.end(), bound.begin(), bound.end());
            for (std::size_t j = 0; j < n; ++j)
                std::copy(&saved_matrix(0, j), &saved_matrix(0, j) + n, &a(0, j));
            std::copy(saved_rhs.begin(), saved_rhs.end(), vx);
            solve_holding(all);
        }
    }
    report_dependent(by_pivots);
    mark_members(by_pivots);
    report_held(held);
    Report_Held_At_Limit(bound);
    inv::Record_Held(held);
    inv::Record_Nearly_Dependent(inv::nearly_dependent_pairs(a, n_params, data_diagonal));
    lkrn_run_globals::Condition_Value = cond;
    dependent_named = !by_pivots.empty();
    if (by_pivots.empty()) {
        report_dependent(by_correlations);
        mark_members(by_correlations);
        dependent_named = !by_correlations.empty();
    }

    if (solution.size() >= n)
        std::copy(vx, vx + n, solution.begin());

    const double scale = std::max(1.0f, chi2);
    for (std::size_t j = 0; j < n; ++j) {
        double *col = &a(0, j);
        for (std::size_t i = 0; i < n; ++i)
            col[i] *= scale;
    }

    // A shift that reverses at least three quarters of the last accepted one is
    // halved. Before any shift was accepted there is nothing to oscillate
    // against, so a parameter that only moves downwards is not damped.
    for (std::size_t i = 0; i < n; ++i) {
        const double kept = previous_shift[i];
        const bool reversed = (vx[i] < 0.0) != (kept < 0.0);
        if (kept != 0.0 && reversed && std::fabs(vx[i]) >= 0.75 * std::fabs(kept))
            vx[i] *= 0.5;
        else
            previous_shift[i] = vx[i];
    }
    return true;
}

void Report_Held_At_Limit(const std::vector<int> &held) {
    if (!held.empty())
        report_names(" ==> Held at the limit of its guard this cycle (no shift):", held);
}

} // namespace lkrn_cycle_normal_equations
