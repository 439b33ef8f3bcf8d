// The pattern plotter's 2D-detector mode: the reciprocal-space grid of a numor (time per
// 10^6 pixel values) and one drawing of a 640 x 256 frame into the mode's drawing pane (run
// under a virtual X server for the figure of the window).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "library/raw_data/raw_data.h"
#include "library/runtime/units.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "plotter/detector/detector_mode.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/window/curvista_main.h"

namespace {

namespace det = lkrn_plotter::detector;
namespace raw = lkrn_raw_data;

// An omega scan of 61 frames of a 128 x 128 detector: 999 424 pixel values.
void grid_numor() {
    auto &v = det::Detector_View;
    // The assign drops whatever an earlier call left, so the list holds one numor however often
    // the benchmark function is entered.
    v.Numor_List.assign(1, {});
    auto &n = v.Numor_List[0];
    constexpr int Side = 128, Frames = 61;
    n.numor = 1;
    n.scan_type = "omega";
    n.frame_count = Frames;
    n.pixel_count = Side * Side;
    n.angles = {0.0f, 0.0f, 15.0f, 30.0f, 0.0f};
    n.hmin = {1, 0, 2};
    n.hmax = {1.5f, 0.5f, 2.5f};
    n.frame_values.assign(5, Frames, 0.0f);
    n.counts.assign(Side * Side, Frames, 0.0f);
    for (int f = 0; f < Frames; ++f) {
        // Only row 3 changes with the frame, from 14.00 at frame 0 to 17.00 at frame 60; the other
        // four rows keep the zero they were assigned.
        n.frame_values(3, static_cast<std::size_t>(f)) = 14.0f + 0.05f * static_cast<float>(f);
        // The counts follow a fixed pattern between 10 and 32, so every run grids the same data:
        // pixel 1 of frame 2 gets 10 + (7 + 6) % 23 = 23.
        for (int p = 0; p < Side * Side; ++p)
            n.counts(static_cast<std::size_t>(p), static_cast<std::size_t>(f)) =
                static_cast<float>(10 + (p * 7 + f * 3) % 23);
    }
    // The index counts from 1: the numor filled above as Numor_List[0] is number 1 here.
    v.Cur_Numor_Index = 1;
    v.N_Numors = 1;
    lkrn_vec3::Mat3 ub;
    ub.e = {{{0.2f, 0.01f, 0.0f}, {-0.01f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.2f}}};
    raw::Set_Current_Instrm_UB(1.5f, ub);
    lkrn_sxtal_geometry::Set_Detector_Params(488.0f, 1.0f, 1.0f, Side, Side, 2);
}

void BM_Set_Reciprocal_Grid(benchmark::State &state) {
    grid_numor();
    // The listing unit goes to /dev/null, which keeps disk writes out of the timed loop.
    lkrn_runtime::open_unit(99, "/dev/null");
    det::Grid_Listing_Unit = 99;
    const double values = 128.0 * 128.0 * 61.0;
    for (auto _ : state) {
        det::Set_Reciprocal_Grid();
        benchmark::DoNotOptimize(det::Detector_View.Recip_Grid.data());
    }
    // Items are pixel values, so 10^6 divided by the reported rate gives the seconds per million
    // values.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values));
}
BENCHMARK(BM_Set_Reciprocal_Grid)->Unit(benchmark::kMillisecond);

// The library may enter a benchmark function several times, for each argument and while it settles
// the iteration count; the static flag keeps the kit and the window to one start per process.
void start_once() {
    static bool started = false;
    if (started)
        return;
    started = true;
    // Qt picks its platform when the application is created, so this has to come before kit_start.
    // Without a display the drawing goes to an offscreen surface.
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto settings = std::filesystem::temp_directory_path() / "plotter_detector_bench";
    std::filesystem::create_directories(settings);
    ::setenv("KESTRAND", settings.c_str(), 1);
    // Static storage keeps the name and argv alive after this function returns, while the
    // application still runs.
    static char name[] = "plotter_detector_bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    // Requests get a default answer at once, so no dialog waits for a user during the timing.
    lkrn_gui_kit::script_kit(
        [](const lkrn_gui_kit::Kit_Request &) { return lkrn_gui_kit::Kit_Answer{}; },
        [](const lkrn_gui_kit::Kit_Request &) {});
    lkrn_plotter::Curvista_Start({});
    det::Open_Detector_Window();
}

void BM_Plot_Detector_Frame_640x256(benchmark::State &state) {
    start_once();
    auto &v = det::Detector_View;
    v.Recip_View = false;
    v.Nx_Pixels = 640;
    v.Ny_Pixels = 256;
    // A smooth wave between 50 and 150 replaces the zeros, giving the contour types varied levels
    // to draw.
    v.Detector_Image.assign(640, 256, 0.0f);
    for (std::size_t j = 0; j < 256; ++j)
        for (std::size_t i = 0; i < 640; ++i)
            v.Detector_Image(i, j) = 100.0f + 50.0f * std::sin(0.05f * static_cast<float>(i)) *
                                                  std::cos(0.07f * static_cast<float>(j));
    lkrn_plotter::Plot_Preferences.contour_type = static_cast<int>(state.range(0));
    // The pixel bounds count from 1 and include both ends, so this draws the whole 640 x 256
    // image.
    for (auto _ : state)
        det::Plot_Detector_Frame(1, 640, 1, 256);
}
BENCHMARK(BM_Plot_Detector_Frame_640x256)->Arg(4)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
