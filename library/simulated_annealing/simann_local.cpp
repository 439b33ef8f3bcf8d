/*
 * Keeps parameter vectors within their limits, seeds the random generator and runs a
 * random-direction descent on a cost function. Local_Optimize sends its trial points through
 * Apply_Parameter_Limits before the cost sees them and draws directions from the generator that
 * Set_SimAnn_Seed starts, so a repeatable search needs a fixed seed set beforehand.
 */
#include "library/simulated_annealing/simulated_annealing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/random_source.h"

namespace lkrn_simulated_annealing {

void Apply_Parameter_Limits(int n, std::span<float> v, std::span<const float> low,
                            std::span<const float> high, std::span<const int> bcond) {
    const auto m = std::min({static_cast<std::size_t>(std::max(n, 0)), v.size(), low.size(),
                             high.size(), bcond.size()});
    for (std::size_t i = 0; i < m; ++i) {
        // Condition 0 clamps to the nearer limit; other values treat the range as periodic. With
        // limits 0 and 360, 370 becomes 10 and -20 becomes 340. The shift is one width at most, so
        // a value is expected within one width of the range.
        if (bcond[i] == 0) {
            v[i] = std::min(high[i], std::max(low[i], v[i]));
        } else {
            const float w = high[i] - low[i];
            if (v[i] < low[i])
                v[i] += w;
            if (v[i] > high[i])
                v[i] -= w;
        }
    }
}

void Set_SimAnn_Seed(std::span<const int> seed) {
    if (seed.empty() || seed[0] == 0) {
        const lkrn_runtime::Clock_Count t = lkrn_runtime::system_clock();
        // The count is split into two non-negative 31-bit halves: 2^31 + 5 gives the pair 5, 1.
        const auto c = static_cast<std::uint64_t>(t.count);
        const int pair[2] = {static_cast<int>(c & 0x7fffffffu),
                             static_cast<int>((c >> 31) & 0x7fffffffu)};
        lkrn_runtime::random_seed(pair);
        return;
    }
    const int pair[2] = {seed[0], seed.size() > 1 ? seed[1] : 0};
    lkrn_runtime::random_seed(pair);
}

void Local_Optimize(const SimAnn_Cost_Function &Model_Funct, int n, std::span<float> x, float &cost,
                    std::span<const float> low, std::span<const float> high,
                    std::span<const int> bcond) {
    constexpr int Batch = 100;
    constexpr int Max_Evaluations = 10000;
    constexpr float Tolerance = 1.0e-5f;
    const auto np = static_cast<std::size_t>(std::max(n, 0));
    if (np == 0 || x.size() < np)
        return;
    // The cost passed in is overwritten, so callers need not evaluate x first.
    Model_Funct(x, cost);
    float h = 0.001f, gain = 1.0f;
    int count = 0, fails = 0;
    std::vector<float> dirs(np * Batch), y(np);
    const auto trial = [&](const float *d) {
        for (std::size_t i = 0; i < np; ++i)
            y[i] = x[i] + h * d[i];
        Apply_Parameter_Limits(n, y, low, high, bcond);
        float f = 0.0f;
        Model_Funct(y, f);
        ++count;
        return f;
    };
    const auto improve = [&](float f) {
        std::copy(y.begin(), y.end(), x.begin());
        gain = (cost - f) / std::abs(f);
        cost = f;
    };
    for (;;) {
        for (float &r : dirs)
            r = lkrn_runtime::random_number();
        for (int k = 0; k < Batch; ++k) {
            float *d = dirs.data() + static_cast<std::size_t>(k) * np;
            float s = 0.0f;
            for (std::size_t i = 0; i < np; ++i) {
                d[i] -= 0.5f;
                s += d[i] * d[i];
            }
            // A zero vector has no direction and would divide by zero below.
            if (s <= 0.0f)
                continue;
            const float norm = std::sqrt(s);
            for (std::size_t i = 0; i < np; ++i)
                d[i] /= norm;
            float f = trial(d);
            // The negated test also treats a NaN cost as a failure. The evaluation limit is tested
            // only after failures, so a run of improvements may pass it.
            if (!(f < cost)) {
                if (count > Max_Evaluations)
                    return;
                h = -h;
                f = trial(d);
                if (!(f < cost)) {
                    if (count > Max_Evaluations)
                        return;
                    if (++fails == 2) {
                        // Two failed directions, not necessarily in a row, halve the step. If
                        // nothing ever improves, seven halvings take 0.001 to about 0.0000078,
                        // below Tolerance, and the search ends.
                        h *= 0.5f;
                        if (gain < Tolerance || std::abs(h) < Tolerance)
                            return;
                        fails = 0;
                    }
                    continue;
                }
            }
            // Improvement: go on along d with a doubled step while the cost keeps falling.
            improve(f);
            for (;;) {
                h *= 2.0f;
                f = trial(d);
                if (f < cost) {
                    improve(f);
                    continue;
                }
                if (count > Max_Evaluations)
                    return;
                // The last step that paid off is kept: if 0.002 improved and 0.004 did not, h
                // returns to 0.002.
                h = std::abs(h) / 2.0f;
                break;
            }
        }
    }
}

} // namespace lkrn_simulated_annealing
