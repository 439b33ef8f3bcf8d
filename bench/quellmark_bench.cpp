// Quellmark: evaluations of the cost callback on PbSO4 with C1 (|F| to d 1.0 A) and C2, along
// the incremental path (one parameter moved) and the full path (two moved), with a count of
// heap allocations per evaluation; and the wall time of a whole annealing run of the program.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "library/refcodes/refcodes.h"
#include "library/runtime/program_stop.h"
#include "library/structure_factors/structure_factors.h"
#include "tools/quellmark/quellmark.h"

#include "support/counting_new.h"

using lkrn_bench::allocations;

namespace {

namespace fs = std::filesystem;
namespace rc = lkrn_refcodes;
using namespace lkrn_quellmark;

// The trailing slash lets a file name be appended directly.
const std::string Data = std::string(LATKERN_TEST_DATA) + "/quellmark/";

// Later code picks lines by position: the annealing run takes entries 1 to 5, the VARY lines, and
// leaves out the weights in entry 0 and the distance restraint in entry 6. setup passes all seven.
// A line inserted or moved here changes what the run benchmark measures.
const std::vector<std::string> Instructions = {
    "OPTI fobs-fcal 1 dis-restr 1",
    "VARY X_Pb 0.16 0.22 0.005  Z_Pb 0.14 0.20 0.005",
    "VARY X_S 0.03 0.10 0.005  Z_S 0.65 0.72 0.005",
    "VARY X_O1 -0.13 -0.06 0.005  Z_O1 0.56 0.63 0.005",
    "VARY X_O2 0.15 0.22 0.005  Z_O2 0.51 0.58 0.005",
    "VARY X_O3 0.05 0.12 0.005  Y_O3 -0.01 0.06 0.005  Z_O3 0.77 0.84 0.005",
    "DFIX 1.47 0.02 S O1 S O2 S O3 S O3_7.555"};

// The run's set-up as far as the cost function needs it; the number of reflections.
int setup() {
    // The run's data live in namespace-level objects that outlast a benchmark, and the library may
    // call a benchmark function several times while it settles the iteration count. Resetting them
    // gives each call the same start.
    Run_Data = Optimiser_Run{};
    Cost_Function_Settings = Cost_Function_Settings_Type{};
    Optimiser_Observations = Optimiser_Observations_Type{};
    lkrn_structure_files::Read_Structure_File(Data + "pbso4_start.lkf", Run_Data.Opt_Cell,
                                              Run_Data.Opt_SpG, Run_Data.Opt_Atoms, "LKF");
    const File_List_Type lines{static_cast<int>(Instructions.size()), Instructions};
    rc::Refinable_Vector = rc::Refinable_Vector_Type{};
    rc::Restraint_Lists = rc::Restraint_Lists_Type{};
    // Room for 11 parameters per atom: three coordinates, occupancy, Biso and six U terms. The
    // atom count comes from the structure file, so this must follow its reading.
    rc::Allocate_Refinable_Vector(11 * Run_Data.Opt_Atoms.Natoms);
    Readn_Set_CostFunctPars(lines);
    rc::Allocate_Restraints_Lists(lines);
    rc::Init_Refinement_Codes(&Run_Data.Opt_Atoms);
    rc::Read_Refinement_Codes(lines, 1, lines.nlines, Run_Data.Opt_Atoms, Run_Data.Opt_SpG);
    auto &O = Optimiser_Observations;
    std::fflush(stdout);
    Read_SX_Observations(Data + "pbso4_fobs.hkl", Run_Data.Opt_Cell, Run_Data.Opt_SpG, true,
                         O.Opt_Reflections);
    namespace sfac = lkrn_structure_factors;
    // Both calls work on the reflections just read, so the observations must be loaded first.
    sfac::Init_Structure_Factors(O.Opt_Reflections, Run_Data.Opt_Atoms, Run_Data.Opt_SpG, "NUC");
    sfac::Calc_Structure_Factors(Run_Data.Opt_Atoms, Run_Data.Opt_SpG, O.Opt_Reflections, "NUC");
    return O.Opt_Reflections.NRef;
}

// moved = 1: one parameter per evaluation (incremental path); 2: two (full path).
void evaluations(benchmark::State &state, int moved) {
    const int nref = setup();
    // A copy, so the loop's own moves leave the library's vector alone.
    std::vector<float> v = rc::Refinable_Vector.value;
    const auto npar = static_cast<std::size_t>(rc::Refinable_Vector.param_count);
    float cost = 0.0f;
    // One untimed evaluation first, which keeps the work of a first call out of the timing and the
    // allocation count.
    General_Cost_Function(v, cost);
    std::size_t k = 0;
    float sign = 1.0f;
    long allocs = 0;
    for (auto _ : state) {
        for (int m = 0; m < moved; ++m) {
            // The index walks the parameters in turn and the sign turns when it ends an evaluation
            // at 0, so the values stay near the start. With 11 parameters and one move, 11
            // evaluations add 0.001 to each and the next 11 take it off. With two moves the index
            // passes 0 inside an evaluation, so the sign turns after 22 moves, two per parameter.
            v[k] += sign * 0.001f;
            k = (k + 1) % npar;
        }
        if (k == 0)
            sign = -sign;
        // The counter is read right around the evaluation, so allocations made elsewhere in the
        // loop body are left out. Relaxed order is enough, as only the number itself is used.
        const long before = allocations.load(std::memory_order_relaxed);
        General_Cost_Function(v, cost);
        allocs += allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(cost);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reflections"] = nref;
    // A mean over the iterations; a fraction means that just some evaluations allocate.
    state.counters["allocs/eval"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void BM_Quellmark_Incremental(benchmark::State &state) {
    evaluations(state, 1);
}
BENCHMARK(BM_Quellmark_Incremental);

void BM_Quellmark_Full(benchmark::State &state) {
    evaluations(state, 2);
}
BENCHMARK(BM_Quellmark_Full);

// The PbSO4 run of the program tests: C1 only, 40 temperatures of 200 cycles.
void BM_Quellmark_Run_PbSO4(benchmark::State &state) {
    const fs::path dir = fs::temp_directory_path() / "latkern_quellmark_bench";
    fs::create_directories(dir);
    // Kept because the run changes the working directory of the whole process.
    const fs::path old = fs::current_path();
    fs::copy_file(Data + "pbso4_fobs.hkl", dir / "pbso4_fobs.hkl",
                  fs::copy_options::overwrite_existing);
    std::stringstream start;
    start << std::ifstream(Data + "pbso4_start.lkf").rdbuf();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program opens it. It names the reflection file without a path, hence the copy beside it.
    std::ofstream(dir / "pb.lkf") << start.str() << "OPTI fobs-fcal\nHKL-OBS pbso4_fobs.hkl\n"
                                  << Instructions[1] << "\n"
                                  << Instructions[2] << "\n"
                                  << Instructions[3] << "\n"
                                  << Instructions[4] << "\n"
                                  << Instructions[5] << "\n"
                                  << "SIM_ANN\nTEMPARM 2.0 0.9 40\nALGOR_T 0 1 200 10 0.1\n"
                                     "SEEDVAL 146\n";
    // The change comes after the test data have been read, so a relative data path still resolves
    // above.
    fs::current_path(dir);
    // The console of every run would drown the figures; the closing prompt reads an end.
    std::fflush(stdout);
    // Duplicates of the console descriptors, needed to put them back after the loop.
    const int saved_out = dup(1), saved_in = dup(0);
    const int null_out = open("/dev/null", O_WRONLY), null_in = open("/dev/null", O_RDONLY);
    dup2(null_out, 1);
    dup2(null_in, 0);
    for (auto _ : state) {
        try {
            // A Program_Stop thrown by the program is caught inside the loop, so it ends one
            // iteration and not the benchmark.
            quellmark_main({"pb"});
        } catch (const lkrn_runtime::Program_Stop &) {
        }
    }
    // Flushed while descriptor 1 still points at /dev/null; text left in the buffer would
    // otherwise reach the console after the next line.
    std::fflush(stdout);
    dup2(saved_out, 1);
    dup2(saved_in, 0);
    for (int fd : {null_out, null_in, saved_out, saved_in})
        close(fd);
    // The process leaves the directory before it is deleted.
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_Quellmark_Run_PbSO4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
