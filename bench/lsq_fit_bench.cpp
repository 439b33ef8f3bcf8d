// lm_der over 2000 points with 60 free parameters (twenty Gaussian peaks of position, width
// and height): the time of a whole fit and per Jacobian pass (the model's derivatives, the
// QR factorisation and the parameter search of one outer iteration), beside the model's
// own Jacobian alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/optimization/optimization_lsq.h"

namespace {

namespace lsq = lkrn_optimization_lsq;
using lkrn_dense_matrix::Dense_Matrix;

// Each peak takes three consecutive parameters, position, width and height, so peak k starts at
// index 3 * k and 20 peaks make 60.
constexpr int points = 2000, peaks = 20, free_par = 3 * peaks;

// Holds the synthetic pattern and the displaced start values, and serves as the model function.
// The constructor computes the data with the same value() that the residuals use, so the true
// parameters fit up to the added ripple.
struct Peaks {
    std::vector<float> x, y;
    std::vector<float> start;
    Peaks() {
        // The axis covers 0 to 99.95, which holds the peak centres from 2.5 to 97.5.
        for (int i = 0; i < points; ++i)
            x.push_back(0.05f * float(i));
        std::vector<float> truth;
        for (int k = 0; k < peaks; ++k) {
            truth.push_back(2.5f + 5.0f * float(k));   // position
            // Widths grow from 0.30 to 0.49 while the centres are 5 apart, so neighbours are at
            // least ten widths away and hardly overlap.
            truth.push_back(0.3f + 0.01f * float(k));  // width
            truth.push_back(100.0f + 3.0f * float(k)); // height
        }
        y.assign(x.size(), 0.0f);
        // A sine ripple of amplitude 0.5 stands in for noise. It is the same in every run and
        // keeps the residuals from reaching zero.
        for (int i = 0; i < points; ++i)
            y[std::size_t(i)] =
                value(truth.data(), x[std::size_t(i)]) + 0.5f * std::sin(float(i) * 1.7f);
        start = truth;
        // The start is moved off the truth: peak 0 begins at position 2.55, width 0.33 and height
        // 90 instead of 2.5, 0.3 and 100.
        for (int k = 0; k < peaks; ++k) {
            start[std::size_t(3 * k)] += 0.05f;
            start[std::size_t(3 * k + 1)] *= 1.1f;
            start[std::size_t(3 * k + 2)] *= 0.9f;
        }
    }
    static float value(const float *p, float x) {
        float s = 0;
        for (int k = 0; k < peaks; ++k) {
            const float d = (x - p[3 * k]) / p[3 * k + 1];
            s += p[3 * k + 2] * std::exp(-0.5f * d * d);
        }
        return s;
    }
    // Residuals y - yc and their Jacobian; each point sees the peaks within 6 widths.
    void operator()(int m, int, std::span<const float> p, std::span<float> f,
                    Dense_Matrix<float> &jac, int iflag) const {
        // Flag 1 fills the residuals and flag 2 the Jacobian; any other value leaves both as they
        // were.
        if (iflag == 1) {
            for (int i = 0; i < m; ++i)
                f[std::size_t(i)] = y[std::size_t(i)] - value(p.data(), x[std::size_t(i)]);
        } else if (iflag == 2) {
            for (int k = 0; k < peaks; ++k) {
                const float c = p[std::size_t(3 * k)], w = p[std::size_t(3 * k + 1)],
                            h = p[std::size_t(3 * k + 2)];
                for (int i = 0; i < m; ++i) {
                    const auto ui = std::size_t(i);
                    const float d = (x[ui] - c) / w;
                    const float e = std::exp(-0.5f * d * d);
                    // The derivatives are negative because the residual is observed minus
                    // calculated. One width from the centre d is 1 and e about 0.607, so h = 100
                    // and w = 0.3 give about -202 here.
                    jac(ui, std::size_t(3 * k)) = -h * e * d / w;
                    jac(ui, std::size_t(3 * k + 1)) = -h * e * d * d / w;
                    jac(ui, std::size_t(3 * k + 2)) = -e;
                }
            }
        }
    }
};

const Peaks &data() {
    // Built on the first call and shared by both benchmarks, so the set-up is not repeated for
    // each run.
    static const Peaks p;
    return p;
}

void BM_LmDerFit(benchmark::State &state) {
    const Peaks &pk = data();
    int jacobians = 0, fits = 0;
    for (auto _ : state) {
        // Conditions and parameters are made anew for each fit, so that every fit begins from the
        // same displaced start and not from the last result.
        lsq::Lsq_Run_Conditions c;
        c.n_free = free_par;
        c.tolerance = 1.0e-5f;
        c.max_cycles = 200;
        lsq::Lsq_Parameter_Vector vs;
        vs.n_par = free_par;
        for (std::size_t j = 0; j < std::size_t(free_par); ++j) {
            vs.code[j] = 1;
            vs.value[j] = pk.start[j];
        }
        auto model = [&](int m, int n, std::span<const float> p, std::span<float> f,
                         Dense_Matrix<float> &j, int &iflag) {
            // The comparison adds 1 for a Jacobian call and 0 for a residual call.
            jacobians += iflag == 2;
            pk(m, n, p, f, j, iflag);
        };
        float chi2 = 0;
        std::string text;
        lsq::lm_der(model, points, c, vs, chi2, false, text);
        benchmark::DoNotOptimize(chi2);
        // A fit that did not converge would give a meaningless time, so the benchmark is reported
        // as failed with the text of the fit.
        if (!c.converged)
            state.SkipWithError(text.c_str());
        ++fits;
    }
    // An average over the fits: 10 passes in 2 fits give 5.
    state.counters["jacobian_passes"] = double(jacobians) / double(fits);
    // Seconds per Jacobian pass.
    state.counters["per_pass"] = benchmark::Counter(
        double(jacobians), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LmDerFit)->Unit(benchmark::kMillisecond);

// The model's Jacobian alone, for its share of a pass.
void BM_ModelJacobian(benchmark::State &state) {
    const Peaks &pk = data();
    Dense_Matrix<float> jac(points, free_par);
    std::vector<float> f(points);
    for (auto _ : state) {
        // With flag 2 the model does not touch f; the vector is there because the call needs one.
        pk(points, free_par, pk.start, f, jac, 2);
        benchmark::DoNotOptimize(jac.data());
    }
}
BENCHMARK(BM_ModelJacobian)->Unit(benchmark::kMillisecond);

} // namespace
