// Timing of the two PbSO4 round-robin refinements of examples/ (neutron and
// X-ray), each a whole run in a scratch folder with its listing, summary,
// profile file and written-back control file, as kstr runs it. The iteration
// time is the wall time of the whole run; the counters split the
// least-squares cycles after the first (the set-up is done by then) into the
// reflection pass (ordering and per-reflection widths, structure factors and
// derivatives), the point pass with the normal matrix, the agreement sums and
// solution, and the results writer, each the median over the cycles of all
// iterations (thread CPU time), with the listing short (Sho 1) or full (Sho 0).
// The X-ray refinement written as P 1 supercells (tests/data/pbso4_supercells,
// 24 to 384 atoms with data to 90 degrees and 816 to 60, the atoms held) gives the growth of
// the cycle with the cell: its counters add the reflections, the atoms and
// the cycle's time per reflection x atom.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/driver/refinement_cycles.h"
#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace {

namespace fs = std::filesystem;
namespace rcyc = lkrn_refinement_cycles;
// The splits are taken in the thread's CPU time: on a shared machine the wall
// time of a 20 ms step is mostly other programs' time.
struct Clock {
    using time_point = double;
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
    }
};

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// Time stamps of one cycle: start (ordering of the reflections, called at the
// start of every cycle with Ias 1), the first agreement sum (the point pass is
// over), start and end of the results writer; the time inside Calc_Peaks and
// the ordering.
struct Cycle_Marks {
    Clock::time_point start = 0, sums = 0, results = 0, end = 0;
    bool sums_seen = false;
    double peaks = 0, ordering = 0;
};

std::vector<Cycle_Marks> marks;
rcyc::Cycle_Routines engine_routines;

double seconds(Clock::time_point a, Clock::time_point b) {
    return b - a;
}

void timed_order(int pattern, int npts) {
    marks.emplace_back();
    marks.back().start = Clock::now();
    engine_routines.Order_Reflections(pattern, npts);
    marks.back().ordering += seconds(marks.back().start, Clock::now());
}

void timed_scor(int pattern, int cycle, int code) {
    if (!marks.empty() && !marks.back().sums_seen) {
        marks.back().sums = Clock::now();
        marks.back().sums_seen = true;
    }
    engine_routines.Scor_Factor(pattern, cycle, code);
}

void timed_results(int cycle, int code) {
    if (!marks.empty())
        marks.back().results = Clock::now();
    engine_routines.Write_Cycle_Results(cycle, code);
    if (!marks.empty())
        marks.back().end = Clock::now();
}

// One trampoline per constant-wavelength profile pair.
template <int Which> struct Peaks {
    static lkrn_profile_pass::Profile_Routines &pair(rcyc::Cycle_Routines &r) {
        return Which == 0 ? r.CW_General : Which == 1 ? r.CW_PV : r.CW_Asym;
    }
    static void call(int k, int q, int &ng, int &nl) {
        const Clock::time_point a = Clock::now();
        pair(engine_routines).Calc_Peaks(k, q, ng, nl);
        if (!marks.empty())
            marks.back().peaks += seconds(a, Clock::now());
    }
};

rcyc::Cycle_Routines timed_routines() {
    engine_routines = rcyc::Default_Cycle_Routines();
    rcyc::Cycle_Routines r = engine_routines;
    r.Order_Reflections = timed_order;
    r.Scor_Factor = timed_scor;
    r.Write_Cycle_Results = timed_results;
    if (r.CW_General.Calc_Peaks != nullptr)
        r.CW_General.Calc_Peaks = Peaks<0>::call;
    if (r.CW_PV.Calc_Peaks != nullptr)
        r.CW_PV.Calc_Peaks = Peaks<1>::call;
    if (r.CW_Asym.Calc_Peaks != nullptr)
        r.CW_Asym.Calc_Peaks = Peaks<2>::call;
    return r;
}

lkrn_front_end::Front_End_Roles quiet_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view t, int stop) {
        if (stop != 0)
            throw lkrn_runtime::Program_Stop(std::string(t), 1);
    };
    r.Read_Console_Line = [](std::string &reply) {
        reply.clear();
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

// The example's control file with its Sho field set.
std::string with_sho(const fs::path &pcr, int sho) {
    std::ifstream in(pcr, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "!Mat Pcr NLI Rpa Sym Sho\n";
    const std::size_t at = s.find(head);
    if (at != std::string::npos) {
        const std::size_t line = at + head.size();
        const std::size_t end = s.find('\n', line);
        s[end - 1] = static_cast<char>('0' + sho);
    }
    return s;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The run of control file pcr (written as code.pcr, its Sho field set) on
// the data file data, with the dimension file dim when it is not empty.
void run_pcr(benchmark::State &state, const fs::path &pcr, const char *code, const fs::path &data,
             int sho, const std::string &dim) {
    // One folder per process: other benchmark runs on the machine use their own.
    const fs::path work = fs::temp_directory_path() /
                          ("latkern_bench_" + std::string(code) + "_" + std::to_string(getpid()));
    fs::create_directories(work);
    const fs::path here = fs::current_path();
    fs::current_path(work);
    const rcyc::Cycle_Routines routines = timed_routines();
    lkrn_run_driver::Cycle_Routines_Override = &routines;
    std::vector<double> cycle, refl, point, solve, results;
    int cycles = 0, params = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto &e : fs::directory_iterator(work))
            fs::remove(e.path());
        fs::copy_file(data, work / data.filename());
        {
            std::ofstream out(work / (std::string(code) + ".pcr"), std::ios::binary);
            out << with_sho(pcr, sho);
        }
        if (!dim.empty())
            std::ofstream(work / "kestrand.dim", std::ios::binary) << dim;
        marks.clear();
        lkrn_front_end::install_roles(quiet_roles());
        lkrn_run_globals::Run_File_Names = {};
        lkrn_run_globals::Run_File_Names[0] = code;
        lkrn_run_globals::Run_File_Names[1] = code;
        state.ResumeTiming();
        try {
            lkrn_run_driver::Run_Refinement(0);
        } catch (const lkrn_runtime::Program_Stop &) {
        }
        for (int u : {1, 7, 8})
            lkrn_runtime::close_unit(u);
        state.PauseTiming();
        params = lkrn_run_globals::Refined_Parameter_Count;
        lkrn_work_arrays::Deallocate_Work_Arrays();
        cycles = static_cast<int>(marks.size());
        for (std::size_t c = 1; c < marks.size(); ++c) {
            const Cycle_Marks &m = marks[c];
            const Clock::time_point next = c + 1 < marks.size() ? marks[c + 1].start : m.end;
            cycle.push_back(seconds(m.start, next));
            refl.push_back(m.peaks + m.ordering);
            point.push_back(seconds(m.start, m.sums) - m.peaks - m.ordering);
            solve.push_back(seconds(m.sums, m.results));
            results.push_back(seconds(m.results, m.end));
        }
        state.ResumeTiming();
    }
    lkrn_run_driver::Cycle_Routines_Override = nullptr;
    fs::current_path(here);
    fs::remove_all(work);
    state.counters["cycles_per_run"] = cycles;
    state.counters["parameters"] = params;
    state.counters["cycles_timed"] = static_cast<double>(cycle.size());
    state.counters["cycle_ms"] = 1e3 * median(cycle);
    state.counters["reflection_pass_ms"] = 1e3 * median(refl);
    state.counters["point_pass_ms"] = 1e3 * median(point);
    state.counters["sums_and_solution_ms"] = 1e3 * median(solve);
    state.counters["results_writer_ms"] = 1e3 * median(results);
}

void run_example(benchmark::State &state, const char *folder, const char *code, const char *data) {
    run_pcr(state, Examples / folder / (std::string(code) + ".pcr"), code, Examples / folder / data,
            static_cast<int>(state.range(0)), "");
}

// The supercells of tests/data/pbso4_supercells; the last reads the data to
// 60 degrees (816 atoms: the most that a run holds).
struct Supercell {
    const char *cell, *data;
};
constexpr Supercell Supercells[] = {{"1x1x1", ""}, {"2x1x1", ""}, {"2x2x1", ""},
                                    {"2x2x2", ""}, {"4x2x2", ""}, {"17x2x1", "PBSO4_60.XRA"}};

// Argument: the index of the supercell.
void BM_Pbso4_Xray_P1_Supercell(benchmark::State &state) {
    const Supercell &c = Supercells[state.range(0)];
    const fs::path folder = fs::path(LATKERN_TEST_DATA) / "pbso4_supercells";
    const fs::path pcr = folder / ("pbso4x_p1_" + std::string(c.cell) + ".pcr");
    const fs::path data = *c.data != 0 ? folder / c.data : Examples / "pbso4x" / "PBSO4.XRA";
    // The reflections are generated over the data's whole range.
    const std::string dim = "MaxPOINT = 70000 !\nMaxREFLX = 46000 !\nMaxPARAM = 500 !\n"
                            "MaxOVERL = 2024 !\n";
    run_pcr(state, pcr, "pbso4p1", data, 1, dim);
    const double refl = lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH;
    const double atoms = lkrn_engine_tables::Phase_Header[0].Nat;
    state.SetLabel(c.cell);
    state.counters["reflections"] = refl;
    state.counters["atoms"] = atoms;
    state.counters["cycle_ns_per_refl_atom"] =
        refl * atoms > 0 ? 1e6 * state.counters["cycle_ms"] / (refl * atoms) : 0.0;
}

void BM_Pbso4_Neutron_Run(benchmark::State &state) {
    run_example(state, "pbso4n", "pbso4n", "PBSO4.CWN");
}
void BM_Pbso4_Xray_Run(benchmark::State &state) {
    run_example(state, "pbso4x", "pbso4x", "PBSO4.XRA");
}

} // namespace

BENCHMARK(BM_Pbso4_Neutron_Run)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Pbso4_Xray_Run)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Pbso4_Xray_P1_Supercell)
    ->DenseRange(0, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
