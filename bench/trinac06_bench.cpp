// trinac06: the whole LaB6 run (20 lines, zero-shift pre-search, cubic search, review, files)
// and the cubic search alone on 50 lines with a_max 25 A.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tools/trinac06/trinac06.h"

namespace {

namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

struct Folder {
    fs::path old = fs::current_path(), path;
    explicit Folder(const std::string &file) {
        path = fs::temp_directory_path() / ("trinac06_bench_" + std::to_string(::getpid()));
        fs::create_directories(path);
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/trinac06/" + file, path / file,
                      fs::copy_options::overwrite_existing);
        fs::current_path(path);
    }
    ~Folder() {
        fs::current_path(old);
        fs::remove_all(path);
    }
};

void BM_Trinac06_Lab6Run(benchmark::State &state) {
    Folder f("lab6.qdx");
    for (auto _ : state) {
        lkrn_trinac::Trinac_Run run;
        rt::open_text_unit(61);
        run.console_unit = 61;
        lkrn_trinac::trinac_main({"lab6.qdx"}, run);
        rt::close_unit(61);
        benchmark::DoNotOptimize(run.store.solution_count);
    }
}
BENCHMARK(BM_Trinac06_Lab6Run)->Unit(benchmark::kMillisecond);

void BM_Trinac06_CubicSearch50Lines(benchmark::State &state) {
    Folder f("cubic50.qdx");
    lkrn_trinac::Trinac_Run run;
    rt::open_text_unit(61);
    run.console_unit = 61;
    run.in.input_file_name = "cubic50.qdx";
    lkrn_trinac::Open_Run_Files(run);
    lkrn_trinac::Read_Indexing_Input(run);
    lkrn_trinac::Start_Schedule(run);
    lkrn_trinac::Start_Pass(run);
    for (auto _ : state) {
        run.store.solution_count = 0;
        run.volume_ceiling = run.in.volume_max;
        run.shell_volume_min = run.in.volume_min;
        run.shell_volume_max = run.in.volume_max;
        lkrn_trinac::Cubic_Search(run, run.longest_edge_min, 25.0f, run.n_a);
        benchmark::DoNotOptimize(run.level_counts);
    }
    for (int u : {61, lkrn_trinac::input_unit, lkrn_trinac::listing_unit, lkrn_trinac::ucp_unit})
        rt::close_unit(u);
}
BENCHMARK(BM_Trinac06_CubicSearch50Lines)->Unit(benchmark::kMillisecond);

} // namespace
