// The normal equations of one cycle turned into shifts and a covariance
// matrix: the accumulated upper triangle of RJAC completed, the diagonal
// tested, the system inverted, the inverse scaled by Chi2 and the shifts
// that oscillate damped.
#pragma once

#include <span>
#include <vector>

namespace lkrn_cycle_normal_equations {

// n_params >= 1 refined parameters; RJAC holds the upper triangle and VX the
// right-hand side. On return VX holds the shifts, RJAC the covariance matrix
// and the condition number is stored. previous_shift holds, per parameter, the
// last shift accepted undamped (0: none yet). Returns false, after the
// singular-matrix report, when a diagonal element is below 1.0E-30; the
// cycles then end abnormally. solution, when it holds n_params values, gets
// the shifts as solved, before the damping. Of a set of linearly dependent
// parameters found on the matrix, the members that repeat the others are held.
// The last solution named a set of linearly dependent parameters; its members
// that repeat the others were then held for the cycle (a set found only by the
// correlations of the inverse is solved in full).
bool Dependent_Set_Named();
// Whether parameter n (1-based) belongs to a set named by the last solution.
bool In_Dependent_Set(int n);

// data_diagonal, when it holds n_params values, is the diagonal of the matrix before the
// restraints were added: the sets are judged on the data's own scale, so that a restraint
// whose weight dwarfs the data is not taken for a dependence it removes. to_limit, when it
// holds n_params values, gives for each parameter that stands where a guard put it the shift
// that takes it to the guard's limit (0 for none): one whose shift goes past it is held for
// the cycle, and the others are solved for the step the run can take.
bool Solve_Normal_Equations(int n_params, float chi2, std::span<double> previous_shift,
                            std::span<double> solution = {},
                            std::span<const double> data_diagonal = {},
                            std::span<const double> to_limit = {});

// The parameters (0-based) held at the limit of their guard this cycle, by name, on the
// console and in the listing; nothing when there are none.
void Report_Held_At_Limit(const std::vector<int> &held);

} // namespace lkrn_cycle_normal_equations
