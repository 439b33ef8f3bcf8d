// The cycle loop's own cost: the normal-equation solution, the point loop with
// routines that do nothing, a 24-term Chebyshev background, and a cycle of the
// size of a laboratory refinement (3000 points, 35 parameters).
// The replaced allocation pair is malloc and free; GCC cannot see that they
// match where it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "engine/driver/cycle_background.h"
#include "engine/driver/cycle_normal_equations.h"
#include "engine/driver/refinement_cycles.h"
#include "engine/front_end/front_end.h"
#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"

#include "support/counting_new.h"

using lkrn_bench::allocations;

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

// Installs front-end callbacks that do nothing, so that no output or plotting enters the timings.
// The console reader returns false, meaning no line was read.
void quiet_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view, int) {};
    r.Read_Console_Line = [](std::string &) { return false; };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = [](int, int, int) {};
    lkrn_front_end::install_roles(r);
}

// Sizes the shared work arrays for one pattern. The dimensions are set before the allocation, and
// arrays left by an earlier benchmark are released first. The run state is reset last, so callers
// fill the tables and arrays only after this call.
void allocate(int maxpoint, int maxreflx, int maxparam) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.NPATT = 1;
    d.MaxPOINT = maxpoint;
    d.MaxREFLX = maxreflx;
    d.MaxPARAM = maxparam;
    d.MaxOVERL = 8;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
}

// The test systems of the cycle tests: a = M^T M + 0.5 n I from a fixed LCG.
struct Lcg {
    // The fixed seed makes every run draw the same numbers.
    unsigned long long s = 12345;
    double next() {
        // The state stays below 2^32, so the product fits in 64 bits and the result lies in [-0.5,
        // 0.5). From the seed 12345 the first state is 87628868, which gives about 0.0204 - 0.5 =
        // -0.4796.
        s = (1664525ULL * s + 1013904223ULL) % (1ULL << 32);
        return static_cast<double>(s) / static_cast<double>(1ULL << 32) - 0.5;
    }
};
void spd_system(int n, std::vector<float> &a, std::vector<float> &b) {
    Lcg g;
    const std::size_t N = static_cast<std::size_t>(n);
    std::vector<double> m(N * N);
    for (auto &v : m)
        v = g.next();
    b.resize(N);
    for (auto &v : b)
        v = static_cast<float>(g.next());
    a.assign(N * N, 0.0f);
    for (std::size_t j = 0; j < N; ++j)
        for (std::size_t i = 0; i <= j; ++i) {
            double s = i == j ? 0.5 * n : 0.0;
            for (std::size_t k = 0; k < N; ++k)
                s += m[k + N * i] * m[k + N * j];
            // Only i <= j is computed and then mirrored. Storage is by columns: with n = 35,
            // element (2, 3) sits at 2 + 35 * 3 = 107 and its mirror at 3 + 35 * 2 = 73.
            a[i + N * j] = a[j + N * i] = static_cast<float>(s);
        }
}

// Copies the upper triangle with its diagonal into RJAC and the right-hand side into VX. The
// elements of RJAC below the diagonal are left as they were.
void load(const std::vector<float> &a, const std::vector<float> &b, int n) {
    auto &w = wa::Work_Arrays;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i)
            w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) =
                a[static_cast<std::size_t>(i + n * j)];
    for (int i = 0; i < n; ++i)
        w.VX(static_cast<std::size_t>(i)) = b[static_cast<std::size_t>(i)];
}

void BM_Solve_Normal_Equations(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    quiet_roles();
    allocate(10, 10, n);
    // The work space for order n is reserved before timing starts.
    lkrn_normal_matrix_inversion::Reserve_Inversion_Work(n);
    std::vector<float> a, b;
    spd_system(n, a, b);
    std::vector<double> kept(static_cast<std::size_t>(n));
    for (auto _ : state) {
        // The solver leaves its solution in VX, over the right-hand side, so the system is loaded
        // again before each solve, with the clock stopped.
        state.PauseTiming();
        load(a, b, n);
        std::fill(kept.begin(), kept.end(), 0.0f);
        state.ResumeTiming();
        lkrn_cycle_normal_equations::Solve_Normal_Equations(n, 0.5f, kept);
    }
    // Relative residual of the stored solution against the single-precision system.
    double rn = 0.0, bn = 0.0;
    for (int i = 0; i < n; ++i) {
        // Starting from -b and adding the row times the solution gives one component of Ax - b.
        // The local a and b are still the original system, as the solver worked on the copy in the
        // shared arrays.
        double s = -b[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j)
            s += static_cast<double>(a[static_cast<std::size_t>(i + n * j)]) *
                 wa::Work_Arrays.VX(static_cast<std::size_t>(j));
        rn += s * s;
        bn += static_cast<double>(b[static_cast<std::size_t>(i)]) * b[static_cast<std::size_t>(i)];
    }
    state.counters["rel_residual"] = std::sqrt(rn / bn);
}
BENCHMARK(BM_Solve_Normal_Equations)
    ->Arg(32)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void no_peaks(int, int, int &, int &) {}
void no_point(int, int, float) {}
void no_order(int, int) {}
void no_scor(int, int, int) {}
void no_results(int, int) {}

// One pattern of npts points whose reflections advance evenly up to nrefl.
void point_pattern(int npts, int nrefl) {
    // MaxREFLX is read here to pack the reflection ranges, so allocate must have run first.
    auto &pa = wa::Point_Arrays;
    const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = npts;
    t::Pattern_Flag[0] = 1;
    t::W_PAT[0] = 1.0f;
    t::Job[0] = 0;
    t::Nba[0] = 2; // fixed points: no background work
    t::NCY = 1;
    t::Eps = 0.1f;
    for (int i = 0; i < npts; ++i) {
        const std::size_t ii = static_cast<std::size_t>(i);
        // Grows evenly from 1: with 70 000 points and 20 000 reflections the last point gets 1 +
        // 69999 * 19999 / 70000 = 19999. The product is taken in long long so that larger sizes do
        // not overflow an int.
        const int last = 1 + static_cast<int>(static_cast<long long>(i) * (nrefl - 1) / npts);
        // At most seven reflections touch a point, fewer at the start, where the range is cut at
        // 1.
        const int first = std::max(1, last - 6);
        pa.TXV(ii, 0) = 5.0f + 0.002f * static_cast<float>(i);
        // Two indices share one integer. With MaxREFLX = 251, first 1 and last 7 give 1 + 251 * 7
        // = 1758, and 1758 % 251 and 1758 / 251 return them. This needs first below MaxREFLX,
        // which is why the callers allocate one reflection more than they use.
        pa.KR(ii, 0) = first + maxreflx * last;
    }
}

lkrn_refinement_cycles::Cycle_Routines no_op_routines() {
    lkrn_refinement_cycles::Cycle_Routines r;
    r.Order_Reflections = no_order;
    r.Scor_Factor = no_scor;
    r.Write_Cycle_Results = no_results;
    r.CW_General = {no_peaks, no_point};
    return r;
}

// One cycle (P = 0) over 70 000 points and 20 000 reflections, routines empty.
void BM_Cycle_Loop_Per_Point(benchmark::State &state) {
    quiet_roles();
    allocate(70000, 20001, 10);
    point_pattern(70000, 20000);
    const auto r = no_op_routines();
    // Kept equal to the parameter count passed to Refinement_Cycles, here zero.
    lkrn_run_globals::Refined_Parameter_Count = 0;
    for (auto _ : state) {
        int abnormal = 0;
        lkrn_refinement_cycles::Refinement_Cycles(abnormal, 0, &r);
    }
    // kIsRate divides the points by the elapsed time and kInvert turns that over, leaving the time
    // per point.
    state.counters["ns_per_point"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 70000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Cycle_Loop_Per_Point)->Unit(benchmark::kMicrosecond);

void BM_Chebyshev_Background(benchmark::State &state) {
    quiet_roles();
    allocate(70000, 10, 10);
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 70000;
    t::Nba[0] = 5;
    t::Background_Sign[0] = -1;
    t::Job[0] = 0;
    t::Thmin[0] = 5.0f;
    t::Thmax[0] = 145.0f;
    t::Ymax_Observed[0] = 1.0e6f;
    // Slots 14 to 37 are the 24 coefficients, all nonzero, falling from about 7.14 to 2.70.
    for (int s = 14; s <= 37; ++s)
        t::Pattern_Globals.value(1, s) = 100.0f / static_cast<float>(s);
    // The positions run from 5 to 144.998, inside the limits 5 and 145 set above.
    for (int i = 0; i < 70000; ++i)
        wa::Point_Arrays.TXV(static_cast<std::size_t>(i), 0) =
            5.0f + 0.002f * static_cast<float>(i);
    for (auto _ : state) {
        lkrn_cycle_background::Evaluate_Background(1);
        benchmark::DoNotOptimize(wa::Point_Arrays.BK.data());
    }
}
BENCHMARK(BM_Chebyshev_Background)->Unit(benchmark::kMicrosecond);

// A laboratory-sized cycle: 3000 points, 250 reflections, 35 parameters; the
// normal matrix comes in whole at the first point.
std::vector<float> lab_a, lab_b;
// Stands in for the summing over points: the complete system is loaded at point 1 and the other
// points return at once. The arguments carry no system, so it is taken from the two vectors above.
void lab_point(int i, int, float) {
    if (i == 1)
        load(lab_a, lab_b, 35);
}
void BM_Cycle_Lab_Size(benchmark::State &state) {
    quiet_roles();
    allocate(3000, 251, 500);
    point_pattern(3000, 250);
    spd_system(35, lab_a, lab_b);
    t::Eps = 1.0e-12f; // never converged: every iteration is a plain cycle
    auto r = no_op_routines();
    // Replaces the empty point routine, so that each cycle has a real system of 35 to solve.
    r.CW_General.Calc_Yi = lab_point;
    lkrn_run_globals::Refined_Parameter_Count = 35;
    for (auto _ : state) {
        int abnormal = 0;
        lkrn_refinement_cycles::Refinement_Cycles(abnormal, 35, &r);
    }
    // Allocations of four more cycles than one: the cost of the cycles alone.
    auto count = [&](int ncy) {
        // The number of cycles is a shared setting, changed here for one call and put back to 1 at
        // the end.
        t::NCY = ncy;
        const long long before = allocations;
        int abnormal = 0;
        lkrn_refinement_cycles::Refinement_Cycles(abnormal, 35, &r);
        return allocations - before;
    };
    const long long one = count(1), five = count(5);
    // Costs that occur once per call are in both counts and cancel, which leaves four cycles.
    state.counters["allocs_per_cycle"] = static_cast<double>(five - one) / 4.0;
    t::NCY = 1;
}
BENCHMARK(BM_Cycle_Lab_Size)->Unit(benchmark::kMicrosecond);

} // namespace
