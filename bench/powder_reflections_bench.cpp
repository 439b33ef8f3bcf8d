// Generation, sorting and ordering of powder reflections, the agreement sums
// and the normal-matrix inversion at the sizes a large refinement reaches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/sort_reflections.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"
#include "engine/profiles/order_reflections.h"
#include "engine/reflections/generate_reflections.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
constexpr int Max_Reflx = 46000;
constexpr int Points = 70000;

// Replaces the front end's callbacks with ones that do nothing, so that neither messages nor
// screen output enter the timings. Reading a console line reports failure with an empty string, so
// no caller can wait for a keyboard.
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

// One pattern of 70 000 points, 2theta 5..145, the listing units on /dev/null.
void start_run() {
    // The benchmarks share global tables and this set-up takes effect once per process. A
    // benchmark that changes a value the others depend on has to put it back itself, as
    // BM_Generate_Reflections does with Thmax.
    static bool started = false;
    if (started)
        return;
    started = true;
    install_silent_roles();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    // The limits are filled in before Allocate_Work_Arrays, which takes no sizes as arguments.
    d.MaxREFLX = Max_Reflx;
    d.MaxPOINT = Points;
    d.MaxPARAM = 500;
    d.MaxOVERL = 2024;
    d.NPATT = 1;
    lkrn_work_arrays::Allocate_Work_Arrays();
    for (int u : {7, 8, 2})
        lkrn_runtime::open_unit(u, "/dev/null");
    t::Nph = 1;
    t::Uni[0] = 0;
    t::Constant_Step[0] = 1;
    t::Thmin[0] = 5.0f;
    t::Step[0] = 0.002f;
    // The last point lies Points - 1 steps after the first: 5 + 0.002 * 69999 = 144.998.
    t::Thmax[0] = 5.0f + 0.002f * (Points - 1);
    t::Wdt[0] = 10.0f;
    t::Lambda[0] = {1.5406f, 0.0f};
    t::Lambda_Weight[0] = {1.0f, 0.5f};
    d.NPTS[0] = Points;
    auto &p = lkrn_work_arrays::Point_Arrays;
    // The fixed seed gives the same intensities in every run, so timings can be compared.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(50.0f, 500.0f);
    for (std::size_t i = 0; i < Points; ++i) {
        p.TXV(i, 0) = 5.0f + 0.002f * static_cast<float>(i);
        p.Y(i, 0) = u(rng);
        // The variance equals the count, as for counting statistics.
        p.VAR(i, 0) = p.Y(i, 0);
        p.BK(i, 0) = 40.0f;
        // YC leaves out the background of 40. The noise is centred, since 275 is the middle of
        // 50..500, and scaled to at most 11.25 either way, so YC + BK stays within 11.25 of Y.
        p.YC(i, 0) = p.Y(i, 0) - 40.0f + (u(rng) - 275.0f) * 0.05f;
    }
}

// Describes phase 1 as a triclinic-group cell with axes a, 1.1a and 1.2a and nvk propagation
// vectors. P 1 has no symmetry operators beyond the identity, so no reflections are merged or
// extinguished by symmetry, and the cell size governs their number.
void p1_phase(float a, int nvk) {
    auto &s = refl::phase_symmetry(1);
    s.SpaceGroup_Symbol = "P 1";
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", s.SpG);
    lkrn_crystal_metrics::set_crystal_cell({a, a * 1.1f, a * 1.2f}, {90, 95, 90}, s.Cell);
    t::Phase_Header[0].Nat = 1;
    t::Phase_Header[0].Nvk = nvk;
    // Each vector is different, so satellites do not coincide through repeated vectors: j = 2
    // gives (0.026, 0.5, 0.014) and j = 24 gives (0.312, 0.5, 0.168).
    for (int j = 1; j <= nvk; ++j) {
        t::Kvec_Param_Table.value(1, j, 1) = 0.013f * static_cast<float>(j);
        t::Kvec_Param_Table.value(1, j, 2) = 0.5f;
        t::Kvec_Param_Table.value(1, j, 3) = 0.007f * static_cast<float>(j);
    }
    refl::phase_in_pattern(1, 1).Npr = 7;
    // The same 0.0004 is written to the parameter table and to both triples of UVW, which keeps
    // the two places in agreement.
    t::Phase_Param_Table.value(1, 5, 1) = 0.0004f;
    refl::Pattern_Working[0].UVW = {{{0, 0, 0.0004f}, {0, 0, 0.0004f}}};
}

// The argument is the number of propagation vectors, 0 or 24. With 24 the cell is (20.6 / 4.5)^3,
// about 96 times, smaller in volume, and the satellites make up for the lost lattice reflections.
void BM_Generate_Reflections(benchmark::State &state) {
    start_run();
    const int nvk = static_cast<int>(state.range(0));
    // Cell and range chosen for about 20 000 stored reflections.
    p1_phase(nvk == 0 ? 20.6f : 4.5f, nvk);
    t::Thmax[0] = nvk == 0 ? 92.0f : 140.0f;
    for (auto _ : state) {
        lkrn_generate_reflections::Generate_Reflections(1, Max_Reflx, 1);
        benchmark::DoNotOptimize(refl::phase_in_pattern(1, 1).NREF_PH);
    }
    // Reports the count really reached, which shows whether a changed cell or range still gives a
    // list of the intended size.
    state.counters["reflections"] = refl::phase_in_pattern(1, 1).NREF_PH;
    // Puts back the range and the vector count, because start_run returns at once for the
    // benchmarks that follow.
    t::Thmax[0] = 5.0f + 0.002f * (Points - 1);
    t::Phase_Header[0].Nvk = 0;
}
BENCHMARK(BM_Generate_Reflections)->Arg(0)->Arg(24)->Unit(benchmark::kMillisecond);

// 20 000 reflections of one phase, positions random (0) or reversed (1).
void fill_positions(int kind) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(5.0f, 145.0f);
    refl::phase_in_pattern(1, 1).NREF_PH = 20000;
    for (std::size_t k = 0; k < 20000; ++k) {
        // The reversed case falls in equal steps from 145 to 145 - 0.007 * 19999 = 5.007, which
        // covers the same range as the random case.
        r.REFS(k, 1, 0) = kind == 0 ? u(rng) : 145.0f - 0.007f * static_cast<float>(k);
        r.REFS(k, 0, 0) = 0.05f;
        r.IREFS(k, 0) = lkrn_packed_hkl::Pack_Hkl(1, 0, 0, 1, 1);
    }
}

void BM_Sort_Reflections(benchmark::State &state) {
    start_run();
    for (auto _ : state) {
        // The list is refilled outside the timed part before every sort. Otherwise the second
        // iteration would start from the order the first one left, not from random or reversed
        // positions.
        state.PauseTiming();
        fill_positions(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        lkrn_sort_reflections::Sort_Reflections(1, Max_Reflx, 1);
    }
}
BENCHMARK(BM_Sort_Reflections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Order_Reflections(benchmark::State &state) {
    start_run();
    fill_positions(0);
    // The positions from fill_positions are random, so they are sorted once, untimed, before the
    // ordering is measured.
    lkrn_sort_reflections::Sort_Reflections(1, Max_Reflx, 1);
    refl::phase_in_pattern(1, 1).NREF_PH = 4000; // about 6 per degree, 10 widths each
    for (auto _ : state) {
        lkrn_order_reflections::Order_Reflections(1, Points);
        benchmark::DoNotOptimize(lkrn_work_arrays::Point_Arrays.KR.data());
    }
}
BENCHMARK(BM_Order_Reflections)->Unit(benchmark::kMillisecond);

void BM_Pattern_Agreement_Sums(benchmark::State &state) {
    start_run();
    auto &kr = lkrn_work_arrays::Point_Arrays.KR;
    // Writes KR directly, so this benchmark does not depend on an earlier Order_Reflections.
    // Points 0, 7, 14 and so on get 0, the rest get 1 + 46000 = 46001.
    for (std::size_t i = 0; i < Points; ++i)
        kr(i, 0) = i % 7 == 0 ? 0 : 1 + Max_Reflx;
    t::NCY = 10;
    for (auto _ : state) {
        lkrn_agreement_factors::Pattern_Agreement_Sums(1, 1, 0);
        benchmark::DoNotOptimize(lkrn_agreement_factors::agreement_of(1).All.Rwp);
    }
}
BENCHMARK(BM_Pattern_Agreement_Sums)->Unit(benchmark::kMillisecond);

// Builds the matrix I + X'X from a random X of n + 5 rows and n columns. Such a matrix is
// symmetric and positive definite, like a damped normal matrix, so the inversion runs on a regular
// case at each size.
void BM_Invert_Normal_Matrix(benchmark::State &state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    lkrn_dense_matrix::Dense_Matrix<double> m(n, n);
    std::mt19937 rng(3);
    std::normal_distribution<float> g;
    std::vector<float> x(n * (n + 5));
    for (float &v : x)
        v = g(rng);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            // Starting the diagonal at 1 keeps the eigenvalues at 1 or above, apart from rounding.
            double s = i == j ? 1.0 : 0.0;
            // Elements (i, j) and (j, i) add the same products in the same order, so the matrix is
            // exactly symmetric even after the rounding to float.
            for (std::size_t k = 0; k < n + 5; ++k)
                s += static_cast<double>(x[k * n + i]) * x[k * n + j];
            m(i, j) = static_cast<float>(s);
        }
    std::vector<double> b(n, 1.0);
    // Called once before the loop, so its cost stays out of the figures.
    lkrn_normal_matrix_inversion::Reserve_Inversion_Work(static_cast<int>(n));
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh copies of the matrix and the right-hand side, made while the clock is stopped,
        // give each iteration the same input.
        auto a = m;
        auto v = b;
        state.ResumeTiming();
        float cond = 0;
        lkrn_normal_matrix_inversion::invert_normal_matrix(a, v, static_cast<int>(n), cond);
        benchmark::DoNotOptimize(cond);
    }
}
BENCHMARK(BM_Invert_Normal_Matrix)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
