// The older plotter's automatic peak search over the whole 11-BM NAC pattern (59 497 points,
// x = centidegrees / 100): grid, derivatives, background points, peaks, filters, peak.aps
// and the fit job, as the menu command runs it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/operations/searches.h"

namespace {

namespace cp = curvista_params;
namespace op = curvista_operations;

// Reads the pattern into local vectors first, because the store's size depends on the number of
// points, then allocates the store and copies them in. Blank lines, lines starting with # or BANK,
// and lines without two leading numbers are left out.
void load_nac() {
    std::ifstream in("/work/shared/realdata/nac_tof_xray/11BM_NAC.fxye");
    std::vector<float> x, y;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("BANK", 0) == 0)
            continue;
        std::istringstream s(line);
        float a = 0, b = 0;
        if (s >> a >> b) {
            x.push_back(a / 100.0f);
            y.push_back(b);
        }
    }
    cp::Max_Patterns = 4;
    // Ten places are kept beyond the points read: 59 497 points give a limit of 59 507.
    cp::Max_Points = static_cast<int>(x.size()) + 10;
    cp::Max_Refl = 10;
    cp::allocate_arrays();
    curvista_defaults::init_param();
    cp::sigma.allocate(cp::Max_Patterns, false);
    // The store counts points from 1, the vectors from 0, hence the shift.
    for (std::size_t i = 0; i < x.size(); ++i) {
        cp::X(static_cast<int>(i) + 1, 1) = x[i];
        cp::Y(static_cast<int>(i) + 1, 1) = y[i];
    }
    cp::nombre_de_points(1) = static_cast<int>(x.size());
    cp::data_file(1).name = "11BM_NAC.fxye";
    cp::NPAT = 1;
    cp::selected_pattern = 1;
    cp::x_min_user = x.front();
    cp::x_max_user = x.back();
    cp::smoothing_iterations = 3;
}

void BM_PeakSearchNac(benchmark::State &state) {
    // The search writes its files into the current folder, so the run moves to a scratch folder
    // and keeps the old path to return to.
    const auto here = std::filesystem::current_path();
    const auto scratch = std::filesystem::temp_directory_path() / "curvista_search_bench";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    load_nac();
    if (cp::nombre_de_points(1) == 0)
        state.SkipWithError("11BM_NAC.fxye of the shared real data is not on this machine");
    // The window's side of the search (its peaks and background lists, the fit it hands on).
    op::Search_Link &link = op::search_link();
    // With no window present, the callbacks the search may reach are replaced by empty ones.
    link.set_fit_job = [](const op::Search_Fit_Job &) {};
    link.disable_profile_fitting = [] {};
    link.write_peaks_window = link.write_background_window = [](int) {};
    int found = 0;
    for (auto _ : state) {
        // Both mode flags are cleared before each search so that every iteration enters the
        // command in the same state.
        op::peaks_search_mode = op::background_search_mode = false;
        op::search_command(true);
        // Read through NPAT as it stands after the command, while the points counter below reads
        // pattern 1 directly.
        found = cp::nombre_de_points(cp::NPAT);
    }
    state.counters["points"] = cp::nombre_de_points(1);
    state.counters["peaks"] = found;
    cp::deallocate_arrays();
    // The old folder is restored before the scratch one is removed, so the process is not left in
    // a deleted folder.
    std::filesystem::current_path(here);
    std::filesystem::remove_all(scratch);
}
BENCHMARK(BM_PeakSearchNac)->Unit(benchmark::kMillisecond);

} // namespace
