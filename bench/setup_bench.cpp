// The pattern half of the run set-up: the PbSO4 X-ray pattern (GSAS file, 6000
// points, polynomial background), and a synthetic 70 000-point pattern whose
// background is read from a .bac file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data_files/powder_data.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/pattern_setup.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace fs = std::filesystem;

// Fills the front-end callbacks for a run without a user. Messages, screen records, timing and
// plotting do nothing, so they add next to nothing to the measured time.
void install_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    // A non-zero stop becomes a Program_Stop, which leaves the set-up at once and is caught in
    // run_setup. With stop = 0 the text is dropped and the run goes on.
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
    // The real opener stays in place, because the set-up has to read actual pattern and background
    // files.
    r.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    lkrn_front_end::install_roles(r);
}

// A run of one X-ray pattern, nothing else set.
void prepare_run(const fs::path &dir) {
    // The working directory moves here for the whole process, and later file names are relative to
    // it. Callers save the old directory first and put it back at the end.
    fs::create_directories(dir);
    fs::current_path(dir);
    install_roles();
    // The old arrays go before the dimensions change, and the new ones are allocated only once
    // NPATT is set. The values assigned further down come after Reset_Run_State, so the reset
    // cannot undo them.
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_run_dimensions::Run_Dimensions = {};
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    lkrn_work_arrays::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
    g::Run_File_Names = {};
    g::Run_File_Names[0] = "run";
    g::Data_File_Extension = {};
    t::Pattern_Flag.fill(1);
    t::Nph = 1;
    t::Job[0] = 0;
    t::Npr[0] = 5;
    t::Lambda[0] = {1.5405f, 1.5443f};
    t::Lambda_Weight[0] = {1.0f, 0.5f};
    t::Bkpos[0] = 40.0f;
    t::NCY = 10;
    lkrn_runtime::Open_Options w{lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write};
    // Units 7 and 8 stay open through all iterations. run_setup closes them after its loop, so
    // each prepare_run needs one run_setup to follow.
    lkrn_runtime::open_unit(7, "run.out", w);
    lkrn_runtime::open_unit(8, "run.sum", w);
}

void run_setup(benchmark::State &state) {
    for (auto _ : state) {
        // Done inside the loop, so that a pass does not start from the powder-data state of the
        // pass before. Its cost is part of the timing.
        lkrn_powder_data::Reset_Powder_Data_State();
        try {
            lkrn_run_setup::Setup_Pattern_Steps();
        } catch (const lkrn_runtime::Program_Stop &s) {
            // The loop must be left after SkipWithError. The break still leads to the code below,
            // so the units are closed after a failure too.
            state.SkipWithError(s.what());
            break;
        }
        benchmark::DoNotOptimize(lkrn_work_arrays::Point_Arrays.BK.data());
    }
    state.counters["points"] = static_cast<double>(lkrn_run_dimensions::Run_Dimensions.NPTS[0]);
    lkrn_runtime::close_unit(7);
    lkrn_runtime::close_unit(8);
}

void BM_Setup_PbSO4_Xray(benchmark::State &state) {
    const fs::path old = fs::current_path();
    prepare_run(fs::temp_directory_path() / "lkrn_setup_bench_xra");
    // The target directory may remain from an earlier run, hence the overwrite. The working
    // directory has already changed, so a relative LATKERN_TEST_DATA would be resolved from the
    // new one.
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "setup" / "PBSO4.XRA", "PBSO4.XRA",
                  fs::copy_options::overwrite_existing);
    g::Run_File_Names[1] = "PBSO4";
    g::Data_File_Extension[0] = ".XRA";
    t::Ins[0] = 12;
    t::Nba[0] = 0;
    run_setup(state);
    fs::current_path(old);
}
BENCHMARK(BM_Setup_PbSO4_Xray)->Unit(benchmark::kMillisecond);

void BM_Setup_70000_Points_With_Bac(benchmark::State &state) {
    const fs::path old = fs::current_path();
    prepare_run(fs::temp_directory_path() / "lkrn_setup_bench_bac");
    const int n = 70000;
    {
        // The inner block ends the life of both streams, which flushes and closes the files before
        // run_setup reads them.
        std::ofstream dat("big.dat"), bac("run.bac");
        // First position, step and last position: (70.999 - 1.0) / 0.001 + 1 = 70000 points, equal
        // to n. Change them together.
        dat << "1.0 0.001 70.999\n";
        bac << "background\n";
        for (int i = 0; i < n; ++i) {
            // Counts run from 100 to 196, ten to a line, and the background from 50 to 62, eight
            // to a line. That makes 7000 and 8750 full lines.
            dat << lkrn_runtime::write_fmt("(i6)", {100 + i % 97}) << ((i % 10 == 9) ? "\n" : "");
            bac << lkrn_runtime::write_fmt("(f9.2)", {50.0f + static_cast<float>(i % 13)})
                << ((i % 8 == 7) ? "\n" : "");
        }
        dat << "\n";
        bac << "\n";
    }
    g::Run_File_Names[1] = "big";
    t::Ins[0] = 0;
    t::Nba[0] = 1;
    t::Background_Sign[0] = 1;
    run_setup(state);
    fs::current_path(old);
}
BENCHMARK(BM_Setup_70000_Points_With_Bac)->Unit(benchmark::kMillisecond);

} // namespace
