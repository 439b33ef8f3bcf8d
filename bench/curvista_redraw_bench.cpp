// curvista's redraw of one pattern of 10^6 points (solid line, no markers) while the window
// pans by 1 % of its width a frame, painted into an 1000 x 750 bitmap, in frames a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "gui-kit/kit_app.h"
#include "gui-kit/realwin.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/render/curvista_render.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;

constexpr int Points = 1000000;

rw::Graphics_Context start_once() {
    static rw::Graphics_Context gc;
    static bool started = false;
    if (started)
        return gc;
    started = true;
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "curvista_redraw_bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    cp::Max_Patterns = 3;
    cp::Max_Points = Points;
    cp::allocate_arrays();
    curvista_defaults::init_param();
    cp::NPAT = 1;
    cp::nombre_de_points(1) = Points;
    cp::trace_pattern(1) = true;
    for (int j = 1; j <= Points; ++j) {
        const float x = 5 + 0.00015f * static_cast<float>(j);
        cp::X(j, 1) = x;
        cp::Y(j, 1) = 200 + 50 * std::sin(0.37f * static_cast<float>(j)) +
                      5000 * std::exp(-0.5f * std::pow(std::fmod(x, 7.0f) - 3.5f, 2.0f) / 0.01f);
    }
    cp::pattern(1) = cp::set_pattern(1) = {255, 0, 0.0f, 1, 1};
    cp::write_file_names = false;
    gc = rw::bitmap_context(rw::create_bitmap(1000, 750));
    return gc;
}

void pan(benchmark::State &state, bool by_column) {
    rw::Graphics_Context gc = start_once();
    r::column_extent_lines = by_column;
    cp::zoom_active = true;
    cp::y_min_user = 0;
    cp::y_max_user = 5300;
    const float lo = 5, hi = 5 + 0.00015f * Points, width = 0.5f * (hi - lo);
    float xmin = lo;
    for (auto _ : state) {
        xmin += 0.01f * width;
        if (xmin + width > hi)
            xmin = lo;
        cp::x_min_user = xmin;
        cp::x_max_user = xmin + width;
        r::dessin();
        r::plot_patterns(gc);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Pan_Million_Points_By_Column(benchmark::State &state) {
    pan(state, true);
}
void BM_Pan_Million_Points_Every_Segment(benchmark::State &state) {
    pan(state, false);
}
BENCHMARK(BM_Pan_Million_Points_By_Column)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pan_Million_Points_Every_Segment)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
