#include "engine/profiles/least_squares/normal_matrix_inversion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_normal_matrix_inversion {

namespace {

// Work copies: the matrix by rows (a row operation walks contiguous memory),
// the vector, the row scales and the pivot positions.
struct Work {
    std::size_t dim = 0;
    std::vector<double> A, B, s;
    std::vector<int> ip;
    // The dependence tests: a parameter's root set, the null vector of a
    // dependent column, and which columns were found dependent.
    std::vector<int> root;
    std::vector<double> x;
    std::vector<char> dep;
};
Work work;

void reserve(std::size_t n) {
    if (work.dim >= n)
        return;
    work.A.assign(n * n, 0.0);
    work.B.assign(n, 0.0);
    work.s.assign(n, 0.0);
    work.ip.assign(n, 0);
    work.root.assign(n, 0);
    work.x.assign(n, 0.0);
    work.dep.assign(n, 0);
    work.dim = n;
}

// Sets by union of their members, the smaller root kept so that a set is named by
// its first parameter.
int root_of(int i) {
    int *r = work.root.data();
    while (r[i] != i) {
        r[i] = r[r[i]];
        i = r[i];
    }
    return i;
}
void join(int i, int j) {
    const int a = root_of(i), b = root_of(j);
    if (a != b)
        work.root[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
}
void start_sets(std::size_t n) {
    reserve(std::max<std::size_t>(
        n, static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxPARAM)));
    for (std::size_t i = 0; i < n; ++i)
        work.root[i] = static_cast<int>(i);
}
// The sets of more than one member.
std::vector<std::vector<int>> collect_sets(std::size_t n) {
    std::vector<std::vector<int>> sets;
    std::vector<int> slot(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto r = static_cast<std::size_t>(root_of(static_cast<int>(i)));
        if (slot[r] < 0) {
            slot[r] = static_cast<int>(sets.size());
            sets.emplace_back();
        }
        sets[static_cast<std::size_t>(slot[r])].push_back(static_cast<int>(i));
    }
    std::erase_if(sets, [](const std::vector<int> &s) { return s.size() < 2; });
    return sets;
}

// Pivots below this, on the unit diagonal, are rounding of an exact dependence:
// summed in double precision from single-precision derivatives, a scale beside
// every occupancy leaves 1e-9 at times. Six Chebyshev terms over a third of
// their domain, a fit the data fix, keep 4e-5.
constexpr double Dependent_Pivot = 1e-8;
// The same for the members of a set the correlations name: summed from a matrix that
// single precision rounds, the pivot of a scale beside every occupancy lies anywhere from
// 1e-9 to 5e-7 of either sign, cycle by cycle, and a pivot above the limit, missed, left
// the set solved free, or tied it to another through the missed pivot. The correlations
// tell it from a fit the data fix: U, V and W started from widths far off keep 7e-7 with
// no correlation that names them.
constexpr double Correlated_Pivot = 1e-6;
// A member of a null vector: a coefficient of at least this share of the largest.
constexpr double Null_Member = 1e-3;
// Summed in double precision, a correlation short of this is a fit the data fix:
// six Chebyshev terms over a third of their domain reach 0.99998 and refine
// as they do on the file cut to that range. A repeated parameter whose
// derivative carries its own rounding stays above it.
constexpr double Dependent_Correlation = 1.0 - 1e-6;

// Without restraints a pair at the dependent correlation has each variance at least
// 1 / (1 - r^2), 5e5 times that the data give the parameter alone; a fifth of that leaves
// room for the rounding of a correlation found just at the limit.
constexpr double Dependent_Inflation = 0.2 / (1.0 - Dependent_Correlation * Dependent_Correlation);

// The diagonal that scales parameter i: the data's own when given and positive (a parameter
// that only restraints reach keeps the matrix's).
double data_scale(const lkrn_dense_matrix::Dense_Matrix<double> &a, std::span<const double> data,
                  std::size_t i) {
    const double full = static_cast<double>(a(i, i));
    if (i < data.size() && data[i] > 0.0 && data[i] <= full)
        return data[i];
    return full;
}

// Whether the variance of parameter i, in the inverse, is inflated against the data's own
// curvature as a free combination inflates it; always so without the data's diagonal.
bool inflated(const lkrn_dense_matrix::Dense_Matrix<double> &inverse, std::span<const double> data,
              std::size_t i, double inflation = Dependent_Inflation) {
    if (i >= data.size() || !(data[i] > 0.0))
        return true;
    return static_cast<double>(inverse(i, i)) * data[i] >= inflation;
}

// The same fifth of the least inflation for a pair that nearly ties.
constexpr double Nearly_Dependent_Inflation =
    0.2 / (1.0 - Nearly_Dependent_Correlation * Nearly_Dependent_Correlation);

// row -= f * pivot_row over every column; column k is set by the caller
// afterwards, so that the loop stays one straight pass the compiler can
// vectorise (the rows never overlap).
// Two columns at a time in SSE2 lanes: a separate multiply and subtract, so
// every element is rounded exactly as the scalar form rounds it.
using Pair = double __attribute__((vector_size(16)));
void subtract_row(double *__restrict ri, const double *__restrict rp, double f, std::size_t n) {
    const Pair ff = {f, f};
    std::size_t j = 0;
    for (; j + 2 <= n; j += 2) {
        Pair a, b;
        std::memcpy(&a, ri + j, sizeof a);
        std::memcpy(&b, rp + j, sizeof b);
        const Pair prod = b * ff;
        a = a - prod;
        std::memcpy(ri + j, &a, sizeof a);
    }
    for (; j < n; ++j)
        ri[j] = ri[j] - rp[j] * f;
}

// Single-precision 1.0E-37 as the elimination compares it.
constexpr double Pivot_Limit = static_cast<double>(1.0E-37f);

// The stop role ends the run; nothing is handed back. Column k found no
// pivot: its parameter depends linearly on those eliminated before it.
void singular(std::size_t k) {
    constexpr int Listing_Unit = 7;
    const auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    const std::string name = k < names.size() ? std::string(lkrn_text::trim(names(k))) : "";
    lkrn_runtime::write_unit(Listing_Unit, "(a)", {" ==> Singular matrix!!, fix some parameters!"});
    lkrn_runtime::write_unit(Listing_Unit, "(a,i5,a,a)",
                             {" ==> Singular matrix!!, problem with parameter no.:",
                              static_cast<int>(k) + 1, " ->", name});
    lkrn_front_end::Write_Message_Value(" ==> Singular matrix!!, problem with " +
                                            (name.empty() ? std::string("parameter") : name) +
                                            " no.:",
                                        static_cast<int>(k) + 1, 0.0f, 1);
    lkrn_front_end::Write_Message(" Singular matrix!!, fix some parameters!");
    lkrn_front_end::Stop_Warning(" Singular Matrix!! ", 1);
}

} // namespace

std::vector<std::vector<int>>
dependent_sets_by_pivots(const lkrn_dense_matrix::Dense_Matrix<double> &a, int n,
                         std::span<const double> data_diagonal, std::span<const char> correlated) {
    if (n < 2)
        return {};
    const std::size_t N = static_cast<std::size_t>(n);
    start_sets(N);
    double *L = work.A.data(); // row i: L(i, j) for j < i, the pivot d(i) at j = i
    double *x = work.x.data();
    char *dep = work.dep.data();
    for (std::size_t i = 0; i < N; ++i)
        work.s[i] = 1.0 / std::sqrt(data_scale(a, data_diagonal, i));
    const double *s = work.s.data();
    bool any = false;
    for (std::size_t k = 0; k < N; ++k) {
        double *rk = L + k * N;
        // Row k of L: L(k, j) = (C(k, j) - sum_m L(k, m) L(j, m) d(m)) / d(j).
        for (std::size_t j = 0; j < k; ++j) {
            if (dep[j]) {
                rk[j] = 0.0;
                continue;
            }
            const double *rj = L + j * N;
            double v = static_cast<double>(a(k, j)) * s[k] * s[j];
            for (std::size_t m = 0; m < j; ++m)
                v -= rk[m] * rj[m] * L[m * N + m];
            rk[j] = v / rj[j];
        }
        double d = static_cast<double>(a(k, k)) * s[k] * s[k];
        for (std::size_t m = 0; m < k; ++m)
            d -= rk[m] * rk[m] * L[m * N + m];
        rk[k] = d;
        dep[k] = d < (k < correlated.size() && correlated[k] ? Correlated_Pivot : Dependent_Pivot);
        if (!dep[k])
            continue;
        any = true;
        // The combination column k repeats: L^T x = -l(k) over the earlier columns.
        double biggest = 1.0;
        for (std::size_t jj = k; jj-- > 0;) {
            if (dep[jj]) {
                x[jj] = 0.0;
                continue;
            }
            double v = -rk[jj];
            for (std::size_t m = jj + 1; m < k; ++m)
                v -= L[m * N + jj] * x[m];
            x[jj] = v;
            biggest = std::max(biggest, std::fabs(v));
        }
        for (std::size_t j = 0; j < k; ++j)
            if (!dep[j] && std::fabs(x[j]) >= Null_Member * biggest)
                join(static_cast<int>(j), static_cast<int>(k));
    }
    return any ? collect_sets(N) : std::vector<std::vector<int>>{};
}

std::vector<std::vector<int>>
dependent_sets_by_correlations(const lkrn_dense_matrix::Dense_Matrix<double> &inverse, int n,
                               std::span<const double> data_diagonal) {
    if (n < 2)
        return {};
    const std::size_t N = static_cast<std::size_t>(n);
    start_sets(N);
    bool any = false;
    for (std::size_t j = 1; j < N; ++j) {
        const double djj = static_cast<double>(inverse(j, j));
        for (std::size_t i = 0; i < j; ++i) {
            const double p = static_cast<double>(inverse(i, i)) * djj;
            if (!(p > 0.0))
                continue;
            const double r = static_cast<double>(inverse(i, j)) / std::sqrt(p);
            if (std::isfinite(r) && std::fabs(r) >= Dependent_Correlation &&
                inflated(inverse, data_diagonal, i) && inflated(inverse, data_diagonal, j)) {
                join(static_cast<int>(i), static_cast<int>(j));
                any = true;
            }
        }
    }
    return any ? collect_sets(N) : std::vector<std::vector<int>>{};
}

std::vector<Nearly_Dependent_Pair>
nearly_dependent_pairs(const lkrn_dense_matrix::Dense_Matrix<double> &inverse, int n,
                       std::span<const double> data_diagonal) {
    std::vector<Nearly_Dependent_Pair> pairs;
    const std::size_t N = static_cast<std::size_t>(std::max(n, 0));
    for (std::size_t i = 0; i + 1 < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j) {
            const double p =
                static_cast<double>(inverse(i, i)) * static_cast<double>(inverse(j, j));
            if (!(p > 0.0))
                continue;
            const double r = static_cast<double>(inverse(i, j)) / std::sqrt(p);
            if (std::isfinite(r) && std::fabs(r) >= Nearly_Dependent_Correlation &&
                inflated(inverse, data_diagonal, i, Nearly_Dependent_Inflation) &&
                inflated(inverse, data_diagonal, j, Nearly_Dependent_Inflation))
                pairs.push_back({static_cast<int>(i), static_cast<int>(j), r});
        }
    return pairs;
}

std::vector<int> repeated_by_pivots(int n) {
    std::vector<int> out;
    const std::size_t N = static_cast<std::size_t>(std::max(n, 0));
    for (std::size_t k = 0; k < N && k < work.dep.size(); ++k)
        if (work.dep[k])
            out.push_back(static_cast<int>(k));
    return out;
}

namespace {
std::vector<int> held_last_cycle;
std::vector<Nearly_Dependent_Pair> nearly_last_cycle;
} // namespace

void Record_Nearly_Dependent(std::vector<Nearly_Dependent_Pair> pairs) {
    nearly_last_cycle = std::move(pairs);
}

const std::vector<Nearly_Dependent_Pair> &Nearly_Dependent_Last_Cycle() {
    return nearly_last_cycle;
}

void Record_Held(std::span<const int> held) {
    held_last_cycle.assign(held.begin(), held.end());
}

const std::vector<int> &Held_Last_Cycle() {
    return held_last_cycle;
}

void Reserve_Inversion_Work(int max_param) {
    if (max_param > 0)
        reserve(static_cast<std::size_t>(max_param));
}

void invert_normal_matrix(lkrn_dense_matrix::Dense_Matrix<double> &a, std::span<double> b, int n,
                          float &cond) {
    if (n == 1) {
        a(0, 0) = 1.0 / a(0, 0);
        b[0] = b[0] * a(0, 0);
        cond = 1.0f;
        return;
    }
    if (n < 1) {
        cond = 0.0f;
        return;
    }
    const std::size_t N = static_cast<std::size_t>(n);
    reserve(std::max<std::size_t>(
        N, static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxPARAM)));
    double *A = work.A.data();
    double *B = work.B.data();
    double *s = work.s.data();
    int *ip = work.ip.data();
    auto row = [&](std::size_t i) { return A + i * N; };

    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j)
            row(i)[j] = a(i, j);
        B[i] = b[i];
    }

    // The condition figure of the matrix scaled to a unit diagonal: the raw
    // one mostly measures the spread of the parameters' units.
    double *d = work.x.data();
    for (std::size_t i = 0; i < N; ++i)
        d[i] = a(i, i) > 0.0 ? 1.0 / std::sqrt(a(i, i)) : 1.0;
    double anorm = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < N; ++j)
            sum += std::fabs(a(i, j)) * d[i] * d[j];
        anorm = std::max(anorm, sum);
    }
    for (std::size_t j = 0; j < N; ++j) {
        double *r = row(j);
        double big = 0.0;
        for (std::size_t k = 0; k < N; ++k)
            big = std::max(big, std::fabs(r[k]));
        s[j] = big;
        ip[j] = static_cast<int>(j);
        B[j] = B[j] / big;
        for (std::size_t k = 0; k < N; ++k)
            r[k] = r[k] / big;
    }

    for (std::size_t k = 0; k < N; ++k) {
        if (k + 1 < N) {
            std::size_t chosen = k;
            float big = static_cast<float>(std::fabs(row(ip[k])[k]));
            for (std::size_t m = k + 1; m < N; ++m) {
                const double v = std::fabs(row(ip[m])[k]);
                if (v > static_cast<double>(big)) {
                    big = static_cast<float>(v);
                    chosen = m;
                }
            }
            std::swap(ip[k], ip[chosen]);
        }
        const std::size_t p = static_cast<std::size_t>(ip[k]);
        double *rp = row(p);
        if (std::fabs(rp[k]) < Pivot_Limit) {
            singular(k);
            return;
        }
        const double piv = 1.0 / rp[k];
        B[p] = B[p] * piv;
        for (std::size_t j = 0; j < N; ++j)
            rp[j] = rp[j] * piv;
        rp[k] = piv;
        for (std::size_t r = 0; r < N; ++r) {
            if (r == k)
                continue;
            const std::size_t i = static_cast<std::size_t>(ip[r]);
            double *ri = row(i);
            const double f = ri[k];
            B[i] = B[i] - B[p] * f;
            subtract_row(ri, rp, f, N);
            ri[k] = -rp[k] * f;
        }
    }

    for (std::size_t k = 0; k < N; ++k) {
        const double *rk = row(static_cast<std::size_t>(ip[k]));
        b[k] = B[ip[k]];
        for (std::size_t c = 0; c < N; ++c) {
            const std::size_t col = static_cast<std::size_t>(ip[c]);
            a(k, col) = rk[c] / s[col];
        }
    }

    double ainvnorm = 0.0;
    for (std::size_t k = 0; k < N; ++k) {
        double sum = 0.0;
        for (std::size_t c = 0; c < N; ++c)
            sum += std::fabs(a(k, c)) / (d[k] * d[c]);
        ainvnorm = std::max(ainvnorm, sum);
    }
    cond = static_cast<float>(std::min(anorm * ainvnorm, 1.0e38));
}

} // namespace lkrn_normal_matrix_inversion
