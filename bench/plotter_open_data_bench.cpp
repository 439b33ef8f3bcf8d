// The pattern plotter opening a 10^5-point x-y-sigma file: the read through the data-file
// opener and the remade plot, per open.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/curvista_main.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace p = lkrn_plotter;
namespace fs = std::filesystem;

// Sets both the number of points written and the number the benchmark expects to read back.
constexpr int Points = 100000;

// The static path doubles as the started flag: it is empty until the first call has started the
// plotter, and later calls return the file already written.
fs::path start_once() {
    static fs::path file;
    if (!file.empty())
        return file;
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto folder = fs::temp_directory_path() / "plotter_open_data_bench";
    fs::create_directories(folder);
    ::setenv("KESTRAND", folder.c_str(), 1);
    static char name[] = "plotter_open_data_bench";
    static char *argv[] = {name, nullptr};
    kit::kit_start(1, argv);
    kit::script_kit([](const kit::Kit_Request &) { return kit::Kit_Answer{}; },
                    [](const kit::Kit_Request &) {});
    p::Curvista_Start({});
    file = folder / "hundred_thousand.xye";
    // The stream is local, so its destructor flushes and closes the file on return, before the
    // benchmark opens it.
    std::ofstream out(file);
    out << "# 10^5 points: x (2theta), y, sigma\n";
    for (int j = 0; j < Points; ++j) {
        const double x = 5 + 0.0015 * j;
        // The background swings between 150 and 250, so the square root below stays real. A peak
        // 5000 high with a standard deviation of 0.1 stands where x mod 7 is 3.5: 10.5, 17.5 and
        // so on to 150.5, as x ends at 154.9985.
        const double y = 200 + 50 * std::sin(0.37 * j) +
                         5000 * std::exp(-0.5 * std::pow(std::fmod(x, 7.0) - 3.5, 2.0) / 0.01);
        out << x << ' ' << y << ' ' << std::sqrt(y) << '\n';
    }
    return file;
}

void BM_Open_Xye_100k(benchmark::State &state) {
    const fs::path file = start_once();
    for (auto _ : state) {
        // Closing the profiles first makes each iteration start from an empty list; without it the
        // count checked below could pass 1 from the second open on.
        p::Close_All_Profiles();
        p::Open_Data_Files(file.string());
        p::Plot_ReMake();
        if (p::Profile_List.nperfiles != 1 || p::Profile_List.Profiles[0].npts != Points)
            state.SkipWithError(
                ("the file did not load whole: " + std::to_string(p::Profile_List.nperfiles) + " " +
                 std::to_string(p::Profile_List.Profiles[0].npts))
                    .c_str());
    }
}
BENCHMARK(BM_Open_Xye_100k)->Unit(benchmark::kMillisecond);

} // namespace
