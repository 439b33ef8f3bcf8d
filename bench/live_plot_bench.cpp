// The window program's live plot: one drawing of a pattern of 10^5 points with 5,000
// reflections into the off-screen bitmap, and the PbSO4 neutron example refined through the
// window's roles with and without the plot after each cycle (the iteration is the whole
// run; the counters give the cycles and the drawing's median time per cycle).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/driver/run_driver.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "gui-engine/gui_roles.h"
#include "gui-engine/live_plot.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace {

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;
namespace w = lkrn_winteracter;
namespace live = lkrn_live_plot;

// The examples directory lies two levels above the test data directory, so LATKERN_TEST_DATA has
// to point into the source tree for the run below to find its input.
const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The main window's two panes, as wkstr opens them.
void open_window() {
    // Both benchmarks call this function, but the window opens once per process and later calls
    // return at once.
    static bool started = false;
    if (started)
        return;
    // Without a display the platform is forced to offscreen, replacing a value already set. This
    // has to come before kit_start, because Qt picks its platform when the application object is
    // made.
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static storage keeps the argument strings alive after this function returns.
    static char name[] = "live_plot_bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    w::WindowOpen(-1, -1, 1200, 900, 0, "Kestrand Program");
    const int sizes[] = {1024, 1024};
    w::WindowSplit(sizes);
    w::WindowSelect(lkrn_gui_roles::Text_Pane);
    w::WEditString(1, "");
    started = true;
}

void BM_Draw_Pattern_Plot(benchmark::State &state) {
    open_window();
    lkrn_run_state::Reset_Run_State();
    constexpr std::size_t Points = 100000, Reflections = 5000;
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (auto *a : {&pa.TXV, &pa.Y, &pa.YC})
        a->allocate({Points + 1, 1, 1});
    for (std::size_t i = 0; i < Points; ++i) {
        // The axis runs from 5 to just under 155 in steps of 0.0015; point 50000 lies at 80.
        const float x = 5 + 150.0f * static_cast<float>(i) / Points;
        // A single Lorentzian peak at 40, 1000 high. It falls to half at a distance of 0.05, where
        // 400 * 0.05 * 0.05 is 1.
        const float peak = 1000 / (1 + 400 * (x - 40) * (x - 40));
        pa.TXV(i, 0) = x;
        // The background of 200 carries a sawtooth of 13 points that rises from 0 to about 46, so
        // the curve has detail everywhere and not just at the peak.
        pa.YC(i, 0) = 200 + peak + 50 * static_cast<float>(i % 13) / 13;
        // Observed minus calculated cycles through -3 to 3 every 7 points, which gives the
        // difference curve a shape without random numbers.
        pa.Y(i, 0) = pa.YC(i, 0) + static_cast<float>(i % 7) - 3;
    }
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = static_cast<int>(Points);
    t::Plot_Range[0] = {5, 155};
    t::Nph = 2;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    ra.IREFS.allocate({Reflections, 1, 1});
    ra.REFS.allocate({Reflections, 6, 1});
    for (std::size_t k = 0; k < Reflections; ++k) {
        // The first 2500 reflections go to phase 1 and the rest to phase 2. The split has to agree
        // with the two NREF_PH counts set below.
        ra.IREFS(k, 0) = lkrn_packed_hkl::Pack_Hkl(1, 0, 0, 1, k < Reflections / 2 ? 1 : 2);
        // Positions run from 6 to about 153.9, inside the plotted range of 5 to 155. The modulo
        // restarts them at k = 2500, so both phases have marks at the same places.
        ra.REFS(k, 1, 0) = 6 + 148.0f * static_cast<float>(k % (Reflections / 2)) /
                                   static_cast<float>(Reflections / 2);
    }
    lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = Reflections / 2;
    lkrn_reflection_tables::phase_in_pattern(2, 1).NREF_PH = Reflections / 2;
    // One excluded region, from 60 to 65, so that the drawing also has this case to handle.
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 60;
    t::Excluded_High[0][0] = 65;
    lkrn_agreement_factors::agreement_of(1).All.Chi2 = 1.5f;
    // The plot state is emptied, then scaled, then given its area, all before the loop, so only
    // the drawing itself is timed.
    live::Plot_State = {};
    live::Scale_Plot_Data();
    live::Set_Plot_Area();
    for (auto _ : state)
        live::Draw_Pattern_Plot();
    // The arrays and tables are global, so they are given back here and do not carry over into the
    // next benchmark.
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
}
BENCHMARK(BM_Draw_Pattern_Plot)->Unit(benchmark::kMillisecond);

// One entry per plotted cycle, gathered over all iterations of a run and emptied when the next run
// starts.
std::vector<double> plot_seconds;

void timed_plot(int cycle) {
    const auto a = std::chrono::steady_clock::now();
    live::Plot_Cycle(cycle);
    plot_seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
}

// range(0): 1 with the live plot, 0 without.
void BM_Pbso4_Window_Run(benchmark::State &state) {
    open_window();
    const bool plot = state.range(0) != 0;
    // The process number and the letter p or n keep concurrent processes, and the runs with and
    // without the plot, in separate directories.
    const fs::path work = fs::temp_directory_path() /
                          ("latkern_bench_wkstr_" + std::to_string(getpid()) + (plot ? "p" : "n"));
    fs::create_directories(work);
    const fs::path here = fs::current_path();
    // The run is named by the bare name pbso4n, so its files are looked up in the current
    // directory. The old directory is restored after the loop, before the work directory is
    // deleted.
    fs::current_path(work);
    lkrn_front_end::Front_End_Roles roles = lkrn_gui_roles::Gui_Roles();
    roles.Plot_Cycle = plot ? timed_plot : [](int) {};
    int cycles = 0;
    plot_seconds.clear();
    for (auto _ : state) {
        // Emptying the directory, copying the example and resetting the globals stay outside the
        // measured time.
        state.PauseTiming();
        for (const auto &e : fs::directory_iterator(work))
            fs::remove(e.path());
        // copy_file throws when the target exists, so the files of the previous iteration have to
        // be gone by now.
        for (const auto &e : fs::directory_iterator(Examples / "pbso4n"))
            fs::copy_file(e.path(), work / e.path().filename());
        w::WindowSelect(lkrn_gui_roles::Text_Pane);
        w::WEditString(1, "");
        lkrn_front_end::install_roles(roles);
        lkrn_run_globals::Run_File_Names = {};
        lkrn_run_globals::Run_File_Names[0] = "pbso4n";
        lkrn_run_globals::Run_File_Names[1] = "pbso4n";
        live::Plot_State = {};
        const std::size_t before = plot_seconds.size();
        state.ResumeTiming();
        // A Program_Stop thrown by the run ends it here like a normal return, and the clean-up
        // below still takes place.
        try {
            lkrn_run_driver::Run_Refinement(0);
        } catch (const lkrn_runtime::Program_Stop &) {
        }
        for (int u : {1, 7, 8})
            lkrn_runtime::close_unit(u);
        state.PauseTiming();
        // Counts the plots of this iteration alone; after the loop the value is that of the last
        // one. Without the plot it stays 0.
        cycles = static_cast<int>(plot_seconds.size() - before);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        state.ResumeTiming();
    }
    fs::current_path(here);
    fs::remove_all(work);
    if (plot) {
        // A copy is sorted and its middle element taken as the median, the upper one for an even
        // count: of 4 times it is the third. The factor 1e3 turns seconds into milliseconds.
        std::vector<double> s = plot_seconds;
        std::sort(s.begin(), s.end());
        state.counters["plot_calls_per_run"] = cycles;
        state.counters["plot_ms_per_call"] = s.empty() ? 0.0 : 1e3 * s[s.size() / 2];
    }
}
BENCHMARK(BM_Pbso4_Window_Run)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
