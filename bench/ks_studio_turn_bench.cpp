// The structure viewer turning a scene of 10^4 atoms with the mouse: one frame per move, the
// spheres in their coarse form as during a drag (frames per second in the counter). Needs an
// X server with OpenGL: run under xvfb-run with QT_QPA_PLATFORM=xcb (llvmpipe here).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <random>

#include "gui-kit/kit_app.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/window/studio_window.h"

namespace {

namespace ksw = lkrn_ks_studio_window;
namespace sr = lkrn_studio_render;

// 10^4 atoms at random places of a P 1 cell, the box the cell itself.
std::string write_scene() {
    const std::string file =
        (std::filesystem::temp_directory_path() / "ks_studio_turn_bench.kst").string();
    std::ofstream out(file);
    out << "CELL 60 60 60 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.01f, 0.99f);
    for (int i = 0; i < 10000; ++i)
        out << "ATOM O" << i << " O " << u(rng) << " " << u(rng) << " " << u(rng) << "\n";
    return file;
}

void BM_TurnTenThousandAtoms(benchmark::State &state) {
    static char name[] = "ks_studio_turn_bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    ksw::Splash_Milliseconds = 0;
    const std::string file = write_scene();
    ksw::Studio_Window w(file);
    const int width = w.view()->width(), height = w.view()->height();
    w.view()->makeCurrent();
    sr::View.Mouse_Mode = 1;
    sr::Mouse_Press(width / 2, height / 2, width, height);
    w.view()->doneCurrent();
    int x = width / 2;
    for (auto _ : state) {
        x += 3;
        sr::Mouse_Move(x, height / 2 + (x % 7), width, height);
        benchmark::DoNotOptimize(w.picture());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    w.view()->makeCurrent();
    sr::Mouse_Release();
    w.view()->doneCurrent();
    std::filesystem::remove(file);
}

} // namespace

BENCHMARK(BM_TurnTenThousandAtoms)->Unit(benchmark::kMillisecond)->UseRealTime();
