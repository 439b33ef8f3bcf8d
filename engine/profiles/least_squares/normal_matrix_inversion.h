// Inversion of the least-squares normal matrix, solving the normal equations
// for the shifts in the same pass.
#pragma once

#include <span>
#include <vector>

#include "library/foundation/dense_matrix.h"

namespace lkrn_normal_matrix_inversion {

// Gauss-Jordan elimination in double precision with row scaling and partial
// pivoting. a (n x n in its leading block, both triangles read) receives the
// inverse, b the solution of a x = b, cond the condition number in the infinity
// norm. A pivot below 1.0E-37 reports the singular matrix and stops the run.
// Every row must hold a non-zero entry.
void invert_normal_matrix(lkrn_dense_matrix::Dense_Matrix<double> &a, std::span<double> b, int n,
                          float &cond);

// Parameters that depend linearly on others, as sets of 0-based parameter numbers in
// ascending order, the sets in the order of their first member. The scaled test reads
// the normal matrix before inversion (both triangles of its leading n x n block): with
// unit diagonal, a pivot of its LDLt factorisation below 1e-8 puts the parameter with
// those of the combination it repeats. The correlation test reads the inverse: a
// correlation of 1 - 1e-6 or more joins the two parameters. Scaling first makes both
// blind to the parameters' units, which the raw condition number is not.
// data_diagonal, when it holds n values, is the diagonal of the data's matrix before the
// restraints: the scale of the pivot test, and in the correlation test a pair joins only
// when the variance of each is inflated, against that of the data alone, as far as the
// correlation implies without restraints. A restraint stiff enough to tie two parameters
// together (weight 1e14 beside data of 1e3) fixes their combination rather than leaving it
// free, and its weight on the diagonal would otherwise make the data's share look like
// rounding.
// correlated, when it holds n flags, marks the members of sets the correlation test named
// in a solution of the same matrix: their pivots are tested against 1e-6, the rounding of
// an exact dependence in a matrix summed from single-precision values.
std::vector<std::vector<int>>
dependent_sets_by_pivots(const lkrn_dense_matrix::Dense_Matrix<double> &a, int n,
                         std::span<const double> data_diagonal = {},
                         std::span<const char> correlated = {});
std::vector<std::vector<int>>
dependent_sets_by_correlations(const lkrn_dense_matrix::Dense_Matrix<double> &inverse, int n,
                               std::span<const double> data_diagonal = {});

// Pairs of parameters (0-based, i < j) that the correlations of a solution (its inverse)
// tie at Nearly_Dependent_Correlation or more in magnitude, with that correlation: the data
// fix the pair's combination and hardly tell its members apart. With data_diagonal as in
// dependent_sets_by_correlations, a pair counts only when the variance of each is inflated
// against that of the data alone as far as such a correlation implies, so that a pair a
// stiff restraint ties is not taken for one the data cannot split. A parameter held out of
// the solution (diagonal 0) is in no pair.
inline constexpr double Nearly_Dependent_Correlation = 1.0 - 1e-5;
struct Nearly_Dependent_Pair {
    int first = 0, second = 0;
    double correlation = 0.0;
};
std::vector<Nearly_Dependent_Pair>
nearly_dependent_pairs(const lkrn_dense_matrix::Dense_Matrix<double> &inverse, int n,
                       std::span<const double> data_diagonal = {});

// The parameters the last call of dependent_sets_by_pivots found to repeat a
// combination of those before them (0-based, ascending; n as in that call).
std::vector<int> repeated_by_pivots(int n);

// The parameters (0-based) the last cycle held out of its solution as repeating the
// others: they took no shift, and their standard deviation of 0 is not a result. The
// cycle records them; the end-of-run list names them.
void Record_Held(std::span<const int> held);
const std::vector<int> &Held_Last_Cycle();

// The pairs the last cycle's solution left free at a correlation that nearly ties them; the
// end-of-run list names them.
void Record_Nearly_Dependent(std::vector<Nearly_Dependent_Pair> pairs);
const std::vector<Nearly_Dependent_Pair> &Nearly_Dependent_Last_Cycle();

// Sizes the double-precision work copies for systems up to max_param, once per
// run, so that no cycle allocates; a larger n grows them on demand.
void Reserve_Inversion_Work(int max_param);

} // namespace lkrn_normal_matrix_inversion
