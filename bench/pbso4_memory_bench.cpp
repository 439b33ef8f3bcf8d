// Memory of a whole PbSO4 neutron run (examples/pbso4n) as kstr runs it: the
// peak resident size of the process and the bytes the phase-parameter tables
// hold. Arg 0 holds the tables for the patterns the control file has; arg 1
// holds them for all 80 patterns first, as every process did when the tables
// had their declared size from the start. The peak is the process's, so run
// each argument in a process of its own (--benchmark_filter=.../0, .../1).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace {

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

lkrn_front_end::Front_End_Roles quiet_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view text, int stop) {
        if (stop != 0)
            throw lkrn_runtime::Program_Stop(std::string(text), 1);
    };
    r.Read_Console_Line = [](std::string &s) {
        s.clear();
        return false;
    };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    return r;
}

double phase_table_bytes() {
    const auto &p = t::Phase_Param_Table;
    return static_cast<double>(sizeof(float) *
                                   (p.values.capacity() + p.codes.capacity() + p.third.capacity()) +
                               sizeof(int) * t::Phase_Param_Numbers.capacity());
}

void BM_Pbso4_Neutron_Memory(benchmark::State &state) {
    if (state.range(0) == 1)
        t::Hold_Phase_Patterns(t::Max_Patterns);
    const fs::path work = fs::temp_directory_path() / "latkern_bench_memory";
    fs::create_directories(work);
    const fs::path here = fs::current_path();
    fs::current_path(work);
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto &e : fs::directory_iterator(work))
            fs::remove(e.path());
        fs::copy_file(Example / "pbso4n.pcr", work / "pbso4n.pcr");
        fs::copy_file(Example / "PBSO4.CWN", work / "PBSO4.CWN");
        lkrn_front_end::install_roles(quiet_roles());
        lkrn_run_globals::Run_File_Names = {};
        lkrn_run_globals::Run_File_Names[0] = "pbso4n";
        lkrn_run_globals::Run_File_Names[1] = "pbso4n";
        state.ResumeTiming();
        try {
            lkrn_run_driver::Run_Refinement(0);
        } catch (const lkrn_runtime::Program_Stop &) {
        }
        for (int u : {1, 7, 8})
            lkrn_runtime::close_unit(u);
        state.PauseTiming();
        lkrn_work_arrays::Deallocate_Work_Arrays();
        state.ResumeTiming();
    }
    fs::current_path(here);
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["peak_rss_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
    state.counters["phase_tables_MB"] = phase_table_bytes() / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_Pbso4_Neutron_Memory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
