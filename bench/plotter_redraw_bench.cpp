// The pattern plotter's 2D plot of one profile of 10^6 points while the view pans by 1 % of
// its width a frame: the whole redraw into the backing bitmap and its copy to the window,
// in frames a second (run under a virtual X server for the figure of the window).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/curvista_main.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace p = lkrn_plotter;

constexpr int Points = 1000000;

void start_once() {
    static bool started = false;
    if (started)
        return;
    started = true;
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto settings = std::filesystem::temp_directory_path() / "plotter_redraw_bench";
    std::filesystem::create_directories(settings);
    ::setenv("KESTRAND", settings.c_str(), 1);
    static char name[] = "plotter_redraw_bench";
    static char *argv[] = {name, nullptr};
    kit::kit_start(1, argv);
    kit::script_kit([](const kit::Kit_Request &) { return kit::Kit_Answer{}; },
                    [](const kit::Kit_Request &) {});
    p::Curvista_Start({});
    auto &l = p::Profile_List;
    auto &pat = l.Profiles[0];
    lkrn_patterns::Allocate_Diffraction_Pattern(pat, Points);
    for (int j = 0; j < Points; ++j) {
        const float x = 5 + 0.00015f * j;
        pat.x[j] = x;
        pat.y[j] = 200 + 50 * std::sin(0.37f * j) +
                   5000 * std::exp(-0.5f * std::pow(std::fmod(x, 7.0f) - 3.5f, 2.0f) / 0.01f);
    }
    pat.x_min = pat.x.front();
    pat.x_max = pat.x.back();
    pat.y_min = 150;
    pat.y_max = 5250;
    pat.scattering_variable = "2theta";
    l.ProfileInfos[0].file_name = "million.dat";
    l.ProfileInfos[0].kind = "DATA";
    l.nperfiles = 1;
    p::Plot_ReMake();
}

void BM_Pan_Million_Points(benchmark::State &state) {
    start_once();
    auto &s = p::Plot_State;
    const float lo = s.DataXmin, hi = s.DataXmax;
    const float width = 0.5f * (hi - lo);
    float xmin = lo;
    for (auto _ : state) {
        xmin += 0.01f * width;
        if (xmin + width > hi)
            xmin = lo;
        s.Xmin = xmin;
        s.Xmax = xmin + width;
        p::Plot_Draw();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pan_Million_Points)->Unit(benchmark::kMillisecond);

} // namespace
