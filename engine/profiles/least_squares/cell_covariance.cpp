/*
 * Turns the covariances of the six metric coefficients into cell edges and angles with standard
 * deviations, and into the deviation of the volume. Metric_Covariance gathers the coefficients and
 * their covariances, and Cell_From_Metric carries them to the cell by first-order error
 * propagation. V changes meaning on the way: Cell_From_Metric replaces its diagonal with the
 * deviations of the cell, so Volume_Sigma needs V as Metric_Covariance left it.
 */
#include "engine/profiles/least_squares/cell_covariance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/work_arrays.h"

namespace lkrn_cell_covariance {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float To_Degrees = 180.0f / Pi;

// Index of the cross coefficient of axes p and q (0 a, 1 b, 2 c): D for b,c,
// E for a,c, F for a,b.
constexpr int cross(int p, int q) {
    // The two axes must differ; 1 and 2 give 3, the place of D in the vector of six.
    return 3 + (3 - p - q);
}

} // namespace

// Forms g V g over the upper triangle and doubles the cross terms, so V has to be symmetric.
// Rounding can leave a sum slightly below zero, which is cut to 0 before the root.
float Sigma_From_Covariance(const Covariance_6 &V, const Vector_6 &g) {
    float s = 0.0f;
    for (std::size_t i = 0; i < 6; ++i) {
        s += g[i] * g[i] * V[i][i];
        for (std::size_t j = i + 1; j < 6; ++j)
            s += 2.0f * g[i] * g[j] * V[i][j];
    }
    return std::sqrt(std::max(0.0f, s));
}

void Cell_From_Metric(const Vector_6 &x, Covariance_6 &V, Vector_6 &cell) {
    const float A = x[0], B = x[1], C = x[2], D = x[3], E = x[4], F = x[5];
    // Four times the determinant of the metric matrix, since D, E and F are the full cross
    // coefficients and thus twice the matrix elements.
    const float den = 4.0f * A * B * C - A * D * D - B * E * E - C * F * F + D * E * F;
    const Vector_6 dden{4.0f * B * C - D * D,  4.0f * A * C - E * E,  4.0f * A * B - F * F,
                        -2.0f * A * D + E * F, -2.0f * B * E + D * F, -2.0f * C * F + D * E};
    Vector_6 sig{};
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const std::size_t di = static_cast<std::size_t>(i), dj = static_cast<std::size_t>(j),
                          dk = static_cast<std::size_t>(k);
        const std::size_t cjk = static_cast<std::size_t>(cross(j, k)),
                          cij = static_cast<std::size_t>(cross(i, j)),
                          cik = static_cast<std::size_t>(cross(i, k));
        // Axis length: a_i^2 = num / den.
        const float num = 4.0f * x[dj] * x[dk] - x[cjk] * x[cjk];
        // With A = B = C = 0.01 and no cross terms, num is 0.0004 and den 0.000004, so r is 100
        // and the edge 10.
        const float r = num / den;
        const float a = std::sqrt(std::fabs(r));
        Vector_6 dnum{};
        dnum[dj] += 4.0f * x[dk];
        dnum[dk] += 4.0f * x[dj];
        dnum[cjk] += -2.0f * x[cjk];
        Vector_6 g{};
        for (std::size_t m = 0; m < 6; ++m)
            g[m] = (dnum[m] * den - num * dden[m]) / (den * den);
        cell[di] = a;
        // The propagated deviation is that of the squared edge; dividing by 2a brings it to the
        // edge itself.
        sig[di] = a > 0.0f ? Sigma_From_Covariance(V, g) / (2.0f * a) : 0.0f;

        // The angle opposite the axis: t = cos^2.
        const float P = x[cik] * x[cij] - 2.0f * x[di] * x[cjk];
        const float Q1 = 4.0f * x[di] * x[dk] - x[cik] * x[cik];
        const float Q2 = 4.0f * x[di] * x[dj] - x[cij] * x[cij];
        const float t = P * P / (Q1 * Q2);
        float angle = 90.0f, sa = 0.0f;
        // A cosine of practically zero keeps the preset 90 degrees and zero deviation, which
        // avoids the division by t.
        if (std::fabs(t) > 1.0E-10f) {
            angle = std::atan(std::sqrt(std::fabs(1.0f - t) / t)) * To_Degrees;
            // Squaring lost the sign of the cosine, and P still has it. For a hexagonal metric
            // with A = B = F and D = E = 0, the third angle has t = 0.25 and a negative P, so 60
            // becomes 120.
            if (P < 0.0f)
                angle = 180.0f - angle;
            Vector_6 dP{}, dQ1{}, dQ2{};
            dP[cik] += x[cij];
            dP[cij] += x[cik];
            dP[di] += -2.0f * x[cjk];
            dP[cjk] += -2.0f * x[di];
            dQ1[di] += 4.0f * x[dk];
            dQ1[dk] += 4.0f * x[di];
            dQ1[cik] += -2.0f * x[cik];
            dQ2[di] += 4.0f * x[dj];
            dQ2[dj] += 4.0f * x[di];
            dQ2[cij] += -2.0f * x[cij];
            const float QQ = Q1 * Q2;
            Vector_6 gt{};
            for (std::size_t m = 0; m < 6; ++m)
                gt[m] = (2.0f * P * dP[m] * QQ - P * P * (dQ1[m] * Q2 + Q1 * dQ2[m])) / (QQ * QQ);
            // The angle changes with t by 1 / (2 sqrt(t (1 - t))) in magnitude; the sign does not
            // matter for a deviation.
            const float w = std::sqrt(std::fabs(t * (1.0f - t)));
            sa = w > 0.0f ? Sigma_From_Covariance(V, gt) / (2.0f * w) * To_Degrees : 0.0f;
        }
        // The angle's cross coefficient is not refined: no deviation.
        if (std::fabs(V[cjk][cjk]) <= 1.0E-30f)
            sa = 0.0f;
        cell[3 + di] = angle;
        sig[3 + di] = sa;
    }
    // Edges that come out equal report one common deviation, that of the second.
    if (std::fabs(cell[0] - cell[1]) < 1.0E-9f)
        sig[0] = sig[1];
    // This has to wait until the loop is done, because the loop reads V as the metric covariance.
    // The diagonal now holds deviations, not variances, and the other elements keep their metric
    // values.
    for (std::size_t i = 0; i < 6; ++i)
        V[i][i] = sig[i];
}

// Gives the same quantity as den in Cell_From_Metric and its gradient, in double precision to
// limit the loss when the products cancel.
double Metric_Determinant(const std::array<double, 6> &x, std::array<double, 6> &dden) {
    const double A = x[0], B = x[1], C = x[2], D = x[3], E = x[4], F = x[5];
    dden = {4.0 * B * C - D * D,  4.0 * A * C - E * E,  4.0 * A * B - F * F,
            -2.0 * A * D + E * F, -2.0 * B * E + D * F, -2.0 * C * F + D * E};
    return 4.0 * A * B * C - A * D * D - B * E * E - C * F * F + D * E * F;
}

float Volume_Sigma(const Covariance_6 &V, const Vector_6 &x) {
    std::array<double, 6> dden{};
    const double den = Metric_Determinant({x[0], x[1], x[2], x[3], x[4], x[5]}, dden);
    // The negated test also catches NaN; a metric without a positive determinant gets deviation 0
    // instead of reaching the root.
    if (!(den > 0.0))
        return 0.0f;
    // dV/dx = -den^(-3/2) dden/dx.
    const double f = -1.0 / (den * std::sqrt(den));
    double s = 0.0;
    // Runs over the full matrix, so a cross term comes in twice by itself and needs no factor 2.
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j)
            s += f * dden[i] * f * dden[j] * static_cast<double>(V[i][j]);
    return static_cast<float>(std::sqrt(std::max(0.0, s)));
}

void Metric_Covariance(int pattern, Covariance_6 &V, Vector_6 &x, int phase) {
    namespace t = lkrn_engine_tables;
    auto &rj = lkrn_work_arrays::Work_Arrays.RJAC;
    Vector_6 m{};
    std::array<int, 6> n{};
    for (std::size_t i = 0; i < 6; ++i) {
        const int s = lkrn_model_slots::Phase_Slot::Cell_A + static_cast<int>(i);
        const auto &table = t::Phase_Param_Table;
        x[i] = table.value(phase, s, pattern);
        m[i] = table.multiplier(phase, s, pattern);
        n[i] = table.number(phase, s, pattern);
        // A number that RJAC cannot hold is treated like 0, not refined, which gives the
        // coefficient a zero row and column in V.
        if (n[i] < 0 || static_cast<std::size_t>(n[i]) > rj.rows() ||
            static_cast<std::size_t>(n[i]) > rj.cols())
            n[i] = 0;
    }
    // Coefficients that share a parameter number come out fully correlated. If A, B and C share
    // one number with multiplier 1, their nine elements all equal that parameter's diagonal
    // element in RJAC.
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j)
            V[i][j] = (n[i] != 0 && n[j] != 0) ? m[i] * m[j] *
                                                     rj(static_cast<std::size_t>(n[i] - 1),
                                                        static_cast<std::size_t>(n[j] - 1))
                                               : 0.0f;
}

void Cell_Covariance(int pattern, Covariance_6 &V, Vector_6 &cell, int phase) {
    Vector_6 x{};
    Metric_Covariance(pattern, V, x, phase);
    Cell_From_Metric(x, V, cell);
}

} // namespace lkrn_cell_covariance
