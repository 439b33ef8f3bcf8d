// Cost evaluations of the annealing per second: 500 reflections x 20 atoms
// x 8 operators (P m m m is 8 operators with the inversion, taken acentric
// here so that every operator is summed), for a nuclear, a magnetic and a
// rigid-body phase (two free atoms, a rigid group and a TLS group of nine),
// each evaluation preceded by a move (an atom's x, or the rigid group's
// origin) and followed by its undo. As in the annealing, every evaluation is
// a new cycle, so the groups are rebuilt each time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"

#include "engine/global_opt/search_cost.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace gs = lkrn_global_searches;

constexpr int Nat = 20, Nref = 500, Maxr = 1000;

// Atoms 1-2 free, 3-11 a rigid group (A1..A9), 12-20 a TLS group (B1..B9),
// the members at Cartesian internal coordinates.
void rigid_groups() {
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto &at = t::Atom_Param_Table;
    for (int a = 1; a <= Nat; ++a) {
        const auto i = static_cast<std::size_t>(a - 1);
        if (a <= 2) {
            t::Atom[i] = "O";
            t::KIND[i] = 0;
            continue;
        }
        const int g = a <= 11 ? 0 : 1, m = a - (g == 0 ? 2 : 11);
        t::Atom[i] = std::string(1, static_cast<char>('A' + g)) + static_cast<char>('0' + m);
        t::KIND[i] = 1;
        for (int k = 9; k <= 11; ++k)
            at.value(a, k) = 1.5f * (u(rng) - 0.5f);
        if (m == 1) {
            at.value(a, 6) = g == 0 ? 1.0f : 5.0f;
            for (int k : {7, 8, 15})
                at.value(a, k) = u(rng);
            for (int k : {12, 13, 14})
                at.value(a, k) = u(rng);
        }
    }
    for (int k = 0; k < 2; ++k)
        for (int m = 1; m <= 21; ++m)
            t::Phase_Param_Table.value(1, 97 + 21 * k + m, 1) =
                m <= 3 ? 0.01f : (m <= 9 ? 0.001f : 0.0001f);
    // No banner, listing or .ort file from a benchmark; silent roles.
    lkrn_rigid_bodies::Ort_Written = true;
    lkrn_rigid_bodies::Banner_Written = true;
    lkrn_run_globals::Run_File_Names[0] = "global_opt_bench_";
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

void setup(int jbt) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.MaxREFLX = Maxr;
    d.MaxPOINT = 20000;
    d.MaxPARAM = 10;
    auto &ra = wa::Reflection_Arrays;
    for (auto *a : {&ra.ASFA, &ra.BSFA, &ra.FF, &ra.FOBS, &ra.SIGM, &ra.CORR, &ra.PHASEN}) {
        a->release();
        a->allocate({Maxr, 1, 1});
        a->fill(0.0f);
    }
    for (auto *a : {&ra.IHKL, &ra.ICOD, &ra.IREFS}) {
        a->release();
        a->allocate({Maxr, 1, 1});
        a->fill(0);
    }
    ra.REFS.release();
    ra.REFS.allocate({Maxr, 6, 1});
    ra.REFS.fill(0.0f);
    ra.Mhv.release();
    ra.Mhv.allocate({3, Maxr, 1});
    ra.WGHT.release();
    ra.WGHT.allocate({1, 1, 1});
    wa::Point_Arrays.BK.release();
    wa::Point_Arrays.BK.allocate({20000, 1, 1});
    auto &w = wa::Work_Arrays;
    for (auto *a : {&w.DERIV, &w.DVX, &w.SHF, &w.VLIM1, &w.VLIM2}) {
        a->release();
        a->allocate({10, 1, 1});
        a->fill(0.0f);
    }
    w.VX.release();
    w.VX.allocate({10, 1, 1});
    w.VX.fill(0.0);
    for (auto *a : {&w.ILI, &w.NUMPAR, &w.IANA, &w.JPOUT}) {
        a->release();
        a->allocate({10, 1, 1});
        a->fill(0);
    }
    w.ILI(0) = 1;
    w.NUMPAR(0) = 1;
    auto &sy = t::Phase_Symmetry[0];
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P m m m", sy.Space_Group);
    sy.Nsym = 8;
    sy.Cen = 1;
    // One magnetic matrix set: the identity on every operator.
    sy.MagMat = jbt == 0 ? 0 : 1;
    t::Magnetic_Matrices[0].code[0].fill(1);
    t::Magnetic_Matrices[0].phase[0].fill(0.0f);
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    t::Phase_Header[0].Nat = Nat;
    t::Phase_Header[0].Jbt = jbt;
    t::Phase_Pattern[0][0].Irf = 4;
    t::Nph = 1;
    t::Nre = 1;
    const lkrn_vec3::Vec3 cell{9.1f, 10.3f, 11.7f};
    lkrn_crystal_metrics::set_crystal_cell(cell, lkrn_vec3::Vec3{90, 90, 90}, t::Phase_Cell_Type[0],
                                           'A');
    t::Phase_Cell[0][0] = {9.1f, 10.3f, 11.7f, 90, 90, 90};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto &at = t::Atom_Param_Table;
    t::Form_Factor_Tables[0][0] = {};
    t::Dfp[0][0] = 0.6f;
    t::Form_Factor_Tables[0][1].f = {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f};
    for (int a = 1; a <= Nat; ++a) {
        const auto i = static_cast<std::size_t>(a - 1);
        for (int k = 1; k <= 3; ++k)
            at.value(a, k) = u(rng);
        at.value(a, 4) = 0.5f;
        at.value(a, 5) = 1.0f;
        at.value(a, 6) = 1.0f;
        at.value(a, 7) = 0.5f;
        at.value(a, 8) = 2.0f;
        t::Mag[i] = 1;
        t::Species_Index[0][i] = {1, jbt == 0 ? 0 : 2};
    }
    if (jbt == 4)
        rigid_groups();
    // The searched parameter: x of atom 1, or the origin x of the rigid group.
    const int moved = jbt == 4 ? 3 : 1, slot = jbt == 4 ? 12 : 1;
    at.param_number(moved, slot) = 1;
    at.code(moved, slot) = 1.0f;
    w.VLIM1(0) = 0;
    w.VLIM2(0) = 1;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    int n = 0;
    for (int h = 0; n < Nref; ++h)
        for (int k = 0; k <= 7 && n < Nref; ++k)
            for (int l = 1; l <= 9 && n < Nref; ++l, ++n) {
                const auto j = static_cast<std::size_t>(Maxr - Nref + n);
                ra.IREFS(j, 0) = lkrn_packed_hkl::Pack_Hkl(h, k, l, 0, 1);
                ra.FOBS(j, 0) = 10.0f;
                ra.SIGM(j, 0) = 0.1f;
                ra.ICOD(j, 0) = 1;
                const float ss = 0.25f * (h * h / (9.1f * 9.1f) + k * k / (10.3f * 10.3f) +
                                          l * l / (11.7f * 11.7f));
                ra.REFS(j, 3, 0) = std::sqrt(ss);
                ra.CORR(j, 0) = 1.0f;
            }
    t::Nref_Int[0][0] = Nref;
    lkrn_vec3::Mat3 G{};
    G(0, 0) = 1 / (9.1f * 9.1f);
    G(1, 1) = 1 / (10.3f * 10.3f);
    G(2, 2) = 1 / (11.7f * 11.7f);
    lkrn_structure_factors::Fast_Sf_Atom_Tables(1, 1, 0, Maxr, Maxr - Nref + 1, G);
}

void run(benchmark::State &state, int jbt) {
    setup(jbt);
    std::vector<gs::Parameter_Places> where;
    gs::Locate_Search_Parameters(1, 1, 0, Nat, 1, where);
    float cost = 0;
    auto &cycle = lkrn_run_globals::Cycle_Number;
    cycle = 1;
    for (auto _ : state) {
        ++cycle;
        float d = 0.01f;
        gs::Apply_Annealing_Shift(1, 1, where[0], false, d);
        gs::Simulated_Annealing_Cost(1, 1, 0, Maxr, Maxr - Nref + 1, 5000.0f, cost);
        d = -d;
        gs::Apply_Annealing_Shift(1, 1, where[0], false, d);
        benchmark::DoNotOptimize(cost);
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Cost_Nuclear(benchmark::State &s) {
    run(s, 0);
}
void BM_Cost_Magnetic(benchmark::State &s) {
    run(s, 1);
}
void BM_Cost_Rigid_Body(benchmark::State &s) {
    run(s, 4);
}
BENCHMARK(BM_Cost_Nuclear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cost_Magnetic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cost_Rigid_Body)->Unit(benchmark::kMicrosecond);

} // namespace
