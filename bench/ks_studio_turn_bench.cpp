// The structure viewer turning a scene with the mouse: one frame per move, the spheres,
// bonds and arrows in their coarse form as during a drag (frames per second in the counter).
// 10^4 atoms at random places of a P 1 cell; and rutile in 8 x 8 x 12 cells (4608 atoms),
// its Ti-O bonds and its octahedra with their edges. Each from merged vertex buffers (the
// spheres as instances of one mesh, and as merged triangles like the rest) and by calling
// every display list. Needs an X server with OpenGL: run under xvfb-run with
// QT_QPA_PLATFORM=xcb (llvmpipe here).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include "gui-kit/kit_app.h"
#include "tools/ks_studio/studio_draw.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/window/gl_drawing.h"
#include "tools/ks_studio/window/studio_window.h"

namespace {

namespace ksw = lkrn_ks_studio_window;
namespace sr = lkrn_studio_render;

enum class Scene { Random_Atoms, Rutile };
enum class Way { Instances, Merged_Triangles, Display_Lists };

std::string write_scene(Scene scene) {
    const std::string file =
        // One file a process: two runs at once overwrote each other's scene.
        (std::filesystem::temp_directory_path() /
         ("ks_studio_turn_bench-" + std::to_string(::getpid()) + ".kst"))
            .string();
    std::ofstream out(file);
    if (scene == Scene::Rutile) {
        out << "CELL 4.5937 4.5937 2.9587 90 90 90\nSPACEG P 42/m n m\nBOX 0 8 0 8 0 12\n"
               "ATOM Ti Ti 0.0 0.0 0.0 RADIUS 0.6\nATOM O O 0.30478 0.30478 0.0 RADIUS 0.4\n"
               "BOND Ti O 1.8 2.1 RADIUS 1.5\nCONN Ti O 1.8 2.1 NODISPLAY\n"
               "POLY Ti COLOR 0.2 0.6 0.9 1 EDGE\n";
        return file;
    }
    out << "CELL 60 60 60 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.01f, 0.99f);
    for (int i = 0; i < 10000; ++i)
        out << "ATOM O" << i << " O " << u(rng) << " " << u(rng) << " " << u(rng) << "\n";
    return file;
}

void turn(benchmark::State &state, Scene scene, Way way) {
    static char name[] = "ks_studio_turn_bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    ksw::Splash_Milliseconds = 0;
    const std::string file = write_scene(scene);
    ksw::Studio_Window w(file);
    auto *drawing = dynamic_cast<ksw::Gl_Drawing *>(&lkrn_studio_draw::Draw());
    if (!drawing) {
        state.SkipWithError("no drawing of the window's");
        return;
    }
    drawing->set_merged(way != Way::Display_Lists);
    drawing->set_instanced(way == Way::Instances);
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

void BM_TurnTenThousandAtoms(benchmark::State &state) {
    turn(state, Scene::Random_Atoms, Way::Instances);
}
void BM_TurnTenThousandAtoms_MergedTriangles(benchmark::State &state) {
    turn(state, Scene::Random_Atoms, Way::Merged_Triangles);
}
void BM_TurnTenThousandAtoms_DisplayLists(benchmark::State &state) {
    turn(state, Scene::Random_Atoms, Way::Display_Lists);
}
void BM_TurnRutileBondsAndOctahedra(benchmark::State &state) {
    turn(state, Scene::Rutile, Way::Instances);
}
void BM_TurnRutileBondsAndOctahedra_MergedTriangles(benchmark::State &state) {
    turn(state, Scene::Rutile, Way::Merged_Triangles);
}
void BM_TurnRutileBondsAndOctahedra_DisplayLists(benchmark::State &state) {
    turn(state, Scene::Rutile, Way::Display_Lists);
}

} // namespace

BENCHMARK(BM_TurnTenThousandAtoms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnTenThousandAtoms_MergedTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnTenThousandAtoms_DisplayLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnRutileBondsAndOctahedra)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnRutileBondsAndOctahedra_MergedTriangles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TurnRutileBondsAndOctahedra_DisplayLists)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
