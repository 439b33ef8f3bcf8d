// One pair of direction files with their diagrams: the size file and the
// strain file of a phase (32851 directions each, with deviations), each with
// its 61^3 voxel cube written as density map, VTK grid and grid file. The
// phase has an S_HKL strain model of a cubic class and a refined Y and U.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/results/microstructure/microstructure_diagram.h"
#include "engine/results/microstructure/size_strain_files.h"
#include "library/crystal/crystal_metrics.h"

namespace {

namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;

// Fills the front end's roles with functions that do nothing, so that neither screen output nor
// console input takes part in the timing.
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

// Sets parameter s of phase 1, pattern 1, and its number n. The default 0 is used for values
// without a number; numbers 1 to 4 match the entries of SVALX filled in build_phase.
void slot(int s, float v, int n = 0) {
    const auto i = t::Phase_Param_Table_Type::index(1, s, 1);
    t::Phase_Param_Table.values[i] = v;
    t::Phase_Param_Numbers[i] = n;
}

void build_phase() {
    install_silent_roles();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    // The order matters: old arrays are released, the dimensions set, new arrays allocated for
    // them, and the run state reset. The phase values come last so that the reset does not undo
    // them.
    lkrn_work_arrays::Deallocate_Work_Arrays();
    d = {};
    d.NPATT = 1;
    d.MaxPARAM = 20;
    d.MaxPOINT = 100;
    d.MaxREFLX = 100;
    lkrn_work_arrays::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
    t::Nph = 1;
    t::Uni[0] = 0;
    t::Lambda[0] = {1.5406f, 1.5406f};
    t::Phase_Header[0].Str = 1;
    t::Phase_Header[0].Strain_Model = 14;
    t::Phase_Cell[0][0] = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
    lkrn_crystal_metrics::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f},
                                           t::Phase_Cell_Type[0], 'A');
    for (int s = 6; s <= 8; ++s)
        slot(s, 1.0f / 16.0f);
    // These four parameters carry the numbers 1 to 4, which tie them to the deviations stored
    // below.
    slot(3, 0.01f, 1);
    slot(16, 0.05f, 2);
    slot(18, 0.2f, 3);
    slot(19, -0.1f, 4);
    auto &w = lkrn_work_arrays::Work_Arrays;
    // SVALX is counted from 1 here, like the parameter numbers: entry 1 gets 0.001 and entry 4
    // gets 0.004.
    for (std::size_t n = 1; n <= 4; ++n)
        w.SVALX(n) = 0.001f * static_cast<float>(n);
    lkrn_run_globals::Run_File_Names[0] = "bench";
}

void BM_Size_And_Strain_Files(benchmark::State &state) {
    // The files are written to the current directory, so the benchmark moves into a temporary one.
    // It has to move back before that directory is deleted.
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "lkrn_microstructure_bench";
    fs::create_directories(dir);
    fs::current_path(dir);
    // The phase is built once, before the loop, so the timing covers just the calculation and
    // writing of the two files.
    build_phase();
    int phase = 1, pattern = 1;
    for (auto _ : state) {
        lkrn_size_strain_files::Write_Size_File(phase, pattern);
        lkrn_size_strain_files::Write_Strain_File(phase, pattern);
        benchmark::DoNotOptimize(lkrn_size_strain_files::Strain_Grid.data());
    }
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_Size_And_Strain_Files)->Unit(benchmark::kMillisecond);

// The diagram alone: the voxel cube and its three files.
void BM_Diagram(benchmark::State &state) {
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "lkrn_microstructure_bench";
    fs::create_directories(dir);
    fs::current_path(dir);
    build_phase();
    // 91 * 361 = 32851 directions, as in the direction files. All hold the same value, about
    // 0.952, so the diagram shows a body equal in every direction, and its cost does not depend on
    // the strain model.
    std::vector<float> grid(91 * 361, 1.0f / 1.05f);
    int phase = 1;
    // Each iteration writes under the same names, so the directory does not fill up however many
    // iterations the library chooses.
    for (auto _ : state)
        lkrn_microstructure_diagram::Write_Microstructure_Diagram(phase, grid, "bench", "size");
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_Diagram)->Unit(benchmark::kMillisecond);

} // namespace
