// The whole set-up of the PbSO4 neutron run (examples/pbso4n), against the
// control file read alone: the difference is the set-up.
// The hole check of the normal matrix at the end of the set-up: 1000 refined
// parameters over 80 patterns and 16 phases, numbers carried by the atoms (the
// last values of the scan). One presence map against the scan of every slot
// for every parameter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "engine/control_file/read_pcr.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/limits_and_checks.h"
#include "engine/setup/run_setup.h"
#include "library/foundation/string_util.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace {

namespace t = lkrn_engine_tables;
constexpr int Params = 1000;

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

void set_up_numbers() {
    install_silent_roles();
    // The tables sized for 80 patterns, as a run of that many has them.
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_run_dimensions::Run_Dimensions.NPATT = 80;
    lkrn_run_dimensions::Read_Dimension_File();
    lkrn_work_arrays::Allocate_Work_Arrays();
    t::Nph = 16;
    lkrn_run_globals::Refined_Parameter_Count = Params;
    std::fill(t::Pattern_Param_Numbers.begin(), t::Pattern_Param_Numbers.end(), 0);
    std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.end(), 0);
    for (auto &h : t::Phase_Header)
        h.Nat = 50;
    // 16 x 50 atoms with 64 slots; numbers 1..1000 on the first slots.
    int n = 1;
    for (int a = 1; a <= 800 && n <= Params; ++a)
        for (int s = 1; s <= 2 && n <= Params; ++s)
            t::Atom_Param_Table.param_number(a, s) = n++;
}

// The scan of the listing order for every number, stopping at the first find.
bool naive_holes() {
    const int n = lkrn_run_globals::Refined_Parameter_Count;
    bool hole = false;
    for (int k = 1; k <= n; ++k) {
        bool found = false;
        for (int p = 1; p <= 80 && !found; ++p) {
            for (int s = 1; s <= t::Pattern_Slots && !found; ++s)
                found = t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(p, s)] == k;
            for (int ph = 1; ph <= 16 && !found; ++ph)
                for (int s = 1; s <= t::Phase_Slots && !found; ++s)
                    found = t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(ph, s, p)] == k;
        }
        for (int a = 1; a <= 800 && !found; ++a)
            for (int s = 1; s <= t::Atom_Slots && !found; ++s)
                found = t::Atom_Param_Table.param_number(a, s) == k;
        hole = hole || !found;
    }
    return hole;
}

void BM_Hole_Check_Presence_Map(benchmark::State &state) {
    set_up_numbers();
    for (auto _ : state)
        benchmark::DoNotOptimize(lkrn_setup_phases::Report_Normal_Matrix_Holes());
}

void BM_Hole_Check_Scan_Per_Parameter(benchmark::State &state) {
    set_up_numbers();
    for (auto _ : state)
        benchmark::DoNotOptimize(naive_holes());
}

} // namespace

BENCHMARK(BM_Hole_Check_Presence_Map)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hole_Check_Scan_Per_Parameter)->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {

namespace fs = std::filesystem;

struct PbSO4_Dir {
    fs::path old = fs::current_path();
    fs::path dir = fs::temp_directory_path() / "lkrn_setup_phase_bench";
    PbSO4_Dir() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n" / f,
                          dir / f);
        fs::current_path(dir);
        install_silent_roles();
        auto roles = lkrn_front_end::installed_roles();
        roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
        lkrn_front_end::install_roles(roles);
    }
    ~PbSO4_Dir() {
        fs::current_path(old);
        fs::remove_all(dir);
    }
};

// Lines of the listing of the last run, to show that the set-up went through.
int Listing_Lines = 0;

void read_pbso4(bool set_up) {
    namespace rt = lkrn_runtime;
    lkrn_run_globals::Run_File_Names = {};
    lkrn_run_globals::Run_File_Names[0] = "pbso4n";
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    rt::open_unit(1, "pbso4n.pcr", opt);
    for (int u : {7, 8})
        rt::open_text_unit(u);
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 0;
    st.message_lines.line_count = 0;
    try {
        lkrn_control_file::Read_Pcr();
        rt::close_unit(1);
        if (set_up)
            lkrn_run_setup::Run_Conditions_Setup();
    } catch (const rt::Program_Stop &) {
    }
    const std::string text = rt::unit_text(7).value_or("");
    Listing_Lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    for (int u : {1, 7, 8})
        rt::close_unit(u);
}

void BM_PbSO4_Read_Pcr(benchmark::State &state) {
    PbSO4_Dir d;
    for (auto _ : state)
        read_pbso4(false);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

void BM_PbSO4_Read_Pcr_And_Setup(benchmark::State &state) {
    PbSO4_Dir d;
    for (auto _ : state)
        read_pbso4(true);
    state.counters["listing_lines"] = Listing_Lines;
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

} // namespace

BENCHMARK(BM_PbSO4_Read_Pcr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbSO4_Read_Pcr_And_Setup)->Unit(benchmark::kMillisecond);
