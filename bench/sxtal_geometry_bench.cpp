// Scattering vectors of every pixel of a 256 x 256 frame (Z1_From_Pixel), for the three
// detector kinds of an omega scan; the counter gives pixels per second.
#include <benchmark/benchmark.h>

#include "library/raw_data/raw_data.h"
#include "library/sxtal_geometry/sxtal_geometry.h"

namespace {

namespace sg = lkrn_sxtal_geometry;

void BM_Z1_From_Pixel_256x256(benchmark::State &state) {
    constexpr int n = 256;
    sg::Set_Detector_Params(488.0f, 1.0f, 1.0f, n, n, static_cast<int>(state.range(0)));
    lkrn_raw_data::Current_Orient.wave = 1.25f;
    lkrn_raw_data::SXTAL_Numor_Type numor;
    numor.scan_type = "omega";
    numor.angles = {15.0f, 35.0f, 20.0f, 40.0f, 0.0f};
    numor.frame_values = lkrn_dense_matrix::Dense_Matrix<float>(4, 1, 22.5f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const lkrn_vec3::Vec3 z = sg::Z1_From_Pixel(r, c, 1, numor);
                sum += z[0] + z[1] + z[2];
            }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(n) * n * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Z1_From_Pixel_256x256)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
