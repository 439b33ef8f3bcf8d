// The plotter's 3D model of a 2000 x 50 grid (2000 points of 50 profiles): building the model
// (surface, rods, labels, materials), and drawing a frame of it lit with Gouraud shading in
// an 800 x 600 window, rebuilt first or turned by a drag. Needs an X server with OpenGL: run under
// xvfb-run with QT_QPA_PLATFORM=xcb (llvmpipe here).
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/w3d.h"
#include "gui-kit/w3d_detail.h"
#include "gui-kit/winteracter.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"

namespace {

namespace v3 = lkrn_plotter::vuviz_3dmodel;
namespace w = lkrn_winteracter;

constexpr int Points = 2000, Profiles = 50;

struct Grid {
    std::vector<float> z, x, p;
    Grid() : z(static_cast<std::size_t>(Points) * Profiles), x(Points), p(Profiles) {
        for (int i = 0; i < Points; ++i)
            x[i] = 10 + 0.05f * static_cast<float>(i);
        for (int j = 0; j < Profiles; ++j) {
            p[j] = 10 + 5.0f * static_cast<float>(j);
            for (int i = 0; i < Points; ++i)
                z[static_cast<std::size_t>(j) * Points + i] =
                    100 + 900 * std::exp(-std::pow(
                                    (static_cast<float>(i % 200) - 100 - static_cast<float>(j)) / 8,
                                    2.0f));
        }
    }
    v3::Surface_Input input() const {
        v3::Surface_Input in;
        in.z = z;
        in.npt = Points;
        in.npr = Profiles;
        in.x = x;
        in.p = p;
        in.x_legend = "2Theta";
        in.p_legend = "Temperature";
        in.loaded_profiles = Profiles;
        return in;
    }
};

void BM_BuildModel2000x50(benchmark::State &state) {
    const Grid g;
    for (auto _ : state) {
        v3::Build_Model(g.input());
        benchmark::DoNotOptimize(w::W3dInfo(2));
    }
}
BENCHMARK(BM_BuildModel2000x50)->Unit(benchmark::kMillisecond);

void BM_BuildAndRender2000x50(benchmark::State &state) {
    static char name[] = "curvista_model3d_bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    const Grid g;
    w::WindowOpen(-1, -1, 400, 300, 0, "bench");
    int window = 0;
    w::WindowOpenChild(window, 0, 0, 800, 600, "Model 3D");
    w::W3dSelectWindow(window);
    auto &s = v3::Model3D;
    s.window = window;
    v3::Update_Eye_Position();
    v3::Update_Light_Position();
    const bool rebuild = state.range(0) != 0;
    v3::Build_Model(g.input());
    for (auto _ : state) {
        if (rebuild)
            v3::Build_Model(g.input());
        else
            v3::Drag_View(s.last_x - 3, s.last_y, 1200, 800);
        v3::Render_Model3D();
        benchmark::DoNotOptimize(w::detail::w3d_picture());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    w::W3dSelectWindow(0);
    w::WindowCloseChild(window);
    w::WindowClose();
}
// Argument 1: built and drawn (a scale or colour change); 0: drawn turned (a drag).
BENCHMARK(BM_BuildAndRender2000x50)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
