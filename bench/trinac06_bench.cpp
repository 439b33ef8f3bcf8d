// trinac06: the whole LaB6 run (20 lines, zero-shift pre-search, cubic search, review, files)
// and the cubic search alone on 50 lines with a_max 25 A; the whole runs of PbSO4
// (orthorhombic), of a monoclinic and of a triclinic cell of 20 lines, and the monoclinic and
// triclinic searches alone on the latter two.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tools/trinac06/trinac06.h"

namespace {

namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

// A private working folder with a copy of one input file, for as long as the object lives. The
// name holds the process number, so parallel processes do not meet; two objects alive in one
// process would share the folder.
struct Folder {
    // The old folder is noted here, before the constructor body changes the current one.
    fs::path old = fs::current_path(), path;
    explicit Folder(const std::string &file) {
        path = fs::temp_directory_path() / ("trinac06_bench_" + std::to_string(::getpid()));
        fs::create_directories(path);
        // The copy comes before the change of folder, so a relative test data path is still
        // resolved from the place where the benchmark was started.
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/trinac06/" + file, path / file,
                      fs::copy_options::overwrite_existing);
        fs::current_path(path);
    }
    ~Folder() {
        // Leaves the folder before deleting it and everything the runs wrote there.
        fs::current_path(old);
        fs::remove_all(path);
    }
};

// Times the complete program, reading and file output included, with a new Trinac_Run in every
// iteration so that no solutions carry over.
void whole_run(benchmark::State &state, const std::string &file) {
    Folder f(file);
    for (auto _ : state) {
        lkrn_trinac::Trinac_Run run;
        // Text units take the place of console and keyboard. No text is given for the keyboard, so
        // the run gets no typed answers. Both are closed after the run, which frees the numbers
        // for the next iteration.
        rt::open_text_unit(61);
        rt::open_text_unit(62);
        run.console_unit = 61;
        run.keyboard_unit = 62;
        lkrn_trinac::trinac_main({file}, run);
        rt::close_unit(61);
        rt::close_unit(62);
        benchmark::DoNotOptimize(run.store.solution_count);
    }
}

void BM_Trinac06_Lab6Run(benchmark::State &state) {
    whole_run(state, "lab6.qdx");
}
BENCHMARK(BM_Trinac06_Lab6Run)->Unit(benchmark::kMillisecond);

void BM_Trinac06_PbSO4Run(benchmark::State &state) {
    whole_run(state, "pbso4.qdx");
}
BENCHMARK(BM_Trinac06_PbSO4Run)->Unit(benchmark::kMillisecond);

void BM_Trinac06_MonoclinicRun(benchmark::State &state) {
    whole_run(state, "monoclinic.qdx");
}
BENCHMARK(BM_Trinac06_MonoclinicRun)->Unit(benchmark::kMillisecond);

void BM_Trinac06_TriclinicRun(benchmark::State &state) {
    whole_run(state, "triclinic.qdx");
}
BENCHMARK(BM_Trinac06_TriclinicRun)->Unit(benchmark::kMillisecond);

// One search from a freshly read input each time; reading is not timed.
template <class Search>
void search_alone(benchmark::State &state, const std::string &file, Search search) {
    // Declared outside the loop, so the input is copied once and the folder is deleted only after
    // the last iteration has closed its units.
    Folder f(file);
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<lkrn_trinac::Trinac_Run>();
        rt::open_text_unit(61);
        run->console_unit = 61;
        // The name is set by hand because trinac_main, which takes it as an argument, is not used
        // here.
        run->in.input_file_name = file;
        // The steps before a search depend on this order: the files are opened, the input is read
        // from them, and then the schedule and its first pass are started.
        lkrn_trinac::Open_Run_Files(*run);
        lkrn_trinac::Read_Indexing_Input(*run);
        lkrn_trinac::Start_Schedule(*run);
        lkrn_trinac::Start_Pass(*run);
        state.ResumeTiming();
        search(*run);
        state.PauseTiming();
        benchmark::DoNotOptimize(run->store.solution_count);
        // Closes the console unit and the three run files, so that the next iteration can open the
        // same units again.
        for (int u :
             {61, lkrn_trinac::input_unit, lkrn_trinac::listing_unit, lkrn_trinac::ucp_unit})
            rt::close_unit(u);
        state.ResumeTiming();
    }
}

void BM_Trinac06_MonoclinicSearch(benchmark::State &state) {
    search_alone(state, "monoclinic.qdx",
                 [](lkrn_trinac::Trinac_Run &run) { lkrn_trinac::Monoclinic_Schedule(run); });
}
BENCHMARK(BM_Trinac06_MonoclinicSearch)->Unit(benchmark::kMillisecond);

void BM_Trinac06_TriclinicSearch(benchmark::State &state) {
    search_alone(state, "triclinic.qdx", [](lkrn_trinac::Trinac_Run &run) {
        // Bounds 0 and 400 for the search, set anew for each call.
        float lo = 0, hi = 400;
        lkrn_trinac::Triclinic_Search(run, lo, hi);
    });
}
BENCHMARK(BM_Trinac06_TriclinicSearch)->Unit(benchmark::kMillisecond);

// Here the input is read only once; the loop puts back the search state itself instead of building
// a new run each time.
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
        // Without this reset an iteration would start with the solutions and the volume limits
        // left by the one before. The limits return to those of the input.
        run.store.solution_count = 0;
        run.volume_ceiling = run.in.volume_max;
        run.shell_volume_min = run.in.volume_min;
        run.shell_volume_max = run.in.volume_max;
        lkrn_trinac::Cubic_Search(run, run.longest_edge_min, 25.0f, run.n_a);
        benchmark::DoNotOptimize(run.level_counts);
    }
    // The units are closed before f goes out of scope and deletes the folder with their files.
    for (int u : {61, lkrn_trinac::input_unit, lkrn_trinac::listing_unit, lkrn_trinac::ucp_unit})
        rt::close_unit(u);
}
BENCHMARK(BM_Trinac06_CubicSearch50Lines)->Unit(benchmark::kMillisecond);

} // namespace
