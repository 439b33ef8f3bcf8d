// The storage step of every control file (release, dimension file, allocation,
// reset) at the default dimensions, for one pattern and for 80.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "engine/front_end/front_end.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"

namespace {

// Each role gets a stub, so the engine's messages, console reads, clock and file requests cost
// next to nothing inside the timed loop. The console stub clears its string and returns false.
void install_silent_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view, int) {};
    r.Read_Console_Line = [](std::string &s) {
        s.clear();
        return false;
    };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = [](int, int, int) {};
    lkrn_front_end::install_roles(r);
}

void BM_Control_File_Storage_Step(benchmark::State &state) {
    install_silent_roles();
    const int patterns = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The pattern count goes in before both the dimension read and the allocation. Releasing
        // first matters from the second pass on, because the previous pass left its arrays
        // allocated.
        lkrn_run_dimensions::Run_Dimensions.NPATT = patterns;
        lkrn_work_arrays::Deallocate_Work_Arrays();
        lkrn_run_dimensions::Read_Dimension_File();
        lkrn_work_arrays::Allocate_Work_Arrays();
        lkrn_run_state::Reset_Run_State();
        benchmark::DoNotOptimize(lkrn_work_arrays::Point_Arrays.Y.data());
    }
    rusage ru{};
    // ru_maxrss is the peak of the whole process and never falls, so a run also reports memory
    // that an earlier, larger benchmark reached.
    getrusage(RUSAGE_SELF, &ru);
    state.counters["dynamic_MB"] = static_cast<double>(lkrn_work_arrays::Allocated_Bytes -
                                                       lkrn_work_arrays::Static_Table_Bytes) /
                                   1.0e6;
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    // Released only now, since the counters above read Allocated_Bytes while the arrays are still
    // held.
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

} // namespace

BENCHMARK(BM_Control_File_Storage_Step)->Arg(1)->Arg(80)->Unit(benchmark::kMillisecond);
