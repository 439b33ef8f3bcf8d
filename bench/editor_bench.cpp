// The editor's model operations and its read and save of a control file: the deletion of the
// first of 16 full phases, the copy of pattern 1 into slot 7 at six patterns, reading
// pbso4n.pcr through the editor's entry and saving it (together under 50 ms). The read runs
// first alone and again after the larger models, which must leave it as fast; the save's
// read-back and the model held aside meanwhile are timed apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/control_file/editor_read.h"
#include "editor/control_file/editor_save.h"
#include "editor/control_file/read_back.h"
#include "editor/model/editor_model.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_copy.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"

namespace {

namespace wa = lkrn_work_arrays;
namespace rd = lkrn_run_dimensions;
namespace t = lkrn_engine_tables;
namespace tr = lkrn_table_registry;
namespace fs = std::filesystem;

void editor() {
    lkrn_editor_model::Set_Editor_Limits();
    lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
}

// A scratch folder with the shipped PbSO4 neutron example.
struct Pbso4_Folder {
    fs::path old = fs::current_path();
    fs::path dir = fs::temp_directory_path() / "lkrn_editor_bench";
    Pbso4_Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path src = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";
        for (const auto &f : fs::directory_iterator(src))
            fs::copy_file(f.path(), dir / f.path().filename());
        fs::current_path(dir);
    }
    ~Pbso4_Folder() {
        fs::current_path(old);
        fs::remove_all(dir);
    }
};

// The read in a process that has read nothing larger: the figure the read after the larger
// models is held to.
void BM_Editor_Read_Pbso4n_Alone(benchmark::State &state) {
    editor();
    Pbso4_Folder folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(lkrn_editor_save::Load_Control_File("pbso4n").error_code);
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Editor_Read_Pbso4n_Alone)->Unit(benchmark::kMillisecond);

void BM_Editor_Delete_Phase_1_Of_16(benchmark::State &state) {
    editor();
    const auto tables = tr::Phase_Tables();
    for (std::size_t k = 0; k < tables.size(); ++k)
        for (std::size_t e = 0; e < tables[k].entries; ++e)
            tables[k].stamp(e, static_cast<std::uint32_t>(1000 * k + e));
    for (auto &h : t::Phase_Header)
        h.Nat = t::Max_Atoms / t::Max_Phases; // 51 atoms each, 816 in all
    t::Nph = 16;
    for (auto _ : state)
        lkrn_resize::Delete_Phase(1);
}
BENCHMARK(BM_Editor_Delete_Phase_1_Of_16)->Unit(benchmark::kMillisecond);

void BM_Editor_Copy_Pattern_At_6(benchmark::State &state) {
    editor();
    wa::Deallocate_Work_Arrays();
    rd::Run_Dimensions = {};
    rd::Run_Dimensions.NPATT = 6;
    wa::Allocate_Work_Arrays();
    for (auto _ : state)
        lkrn_resize::Copy_Pattern(1); // NPATT stays 6: each copy grows the arrays again
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Editor_Copy_Pattern_At_6)->Unit(benchmark::kMillisecond);

void BM_Editor_Read_Pbso4n(benchmark::State &state) {
    editor();
    Pbso4_Folder folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(lkrn_editor_save::Load_Control_File("pbso4n").error_code);
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Editor_Read_Pbso4n)->Unit(benchmark::kMillisecond);

void BM_Editor_Save_Pbso4n(benchmark::State &state) {
    editor();
    Pbso4_Folder folder;
    lkrn_editor_save::Load_Control_File("pbso4n");
    for (auto _ : state)
        benchmark::DoNotOptimize(lkrn_editor_save::Save_Control_File("saved.pcr").error_code);
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Editor_Save_Pbso4n)->Unit(benchmark::kMillisecond);

// The save's read-back of its text alone: the model held aside, the text read, the model
// given back.
void BM_Editor_Read_Back_Pbso4n(benchmark::State &state) {
    editor();
    Pbso4_Folder folder;
    lkrn_editor_save::Load_Control_File("pbso4n");
    lkrn_editor_save::Save_Control_File("saved.pcr");
    for (auto _ : state)
        benchmark::DoNotOptimize(lkrn_editor_save::detail::Read_Back("saved", "").size());
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Editor_Read_Back_Pbso4n)->Unit(benchmark::kMillisecond);

// The model held aside and given back, nothing read meanwhile.
void BM_Editor_Hold_Model_Pbso4n(benchmark::State &state) {
    editor();
    Pbso4_Folder folder;
    lkrn_editor_save::Load_Control_File("pbso4n");
    for (auto _ : state) {
        const lkrn_model_copy::Held_Model held;
    }
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Editor_Hold_Model_Pbso4n)->Unit(benchmark::kMillisecond);

} // namespace
