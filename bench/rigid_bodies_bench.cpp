// Sf_Rigid_Body per reflection: 100 atoms (ten free atoms, five rigid groups
// and five TLS groups of nine atoms) under 48 listed operators (P n -3 m,
// origin choice 1, summed acentric), with and without derivatives, and the fast form. The
// groups are built once (one cycle); every iteration is one reflection.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rb = lkrn_rigid_bodies;
using lkrn_vec3::Vec3;

// Miller indices and their (sin(theta)/lambda)^2, in step: entry r of one belongs to entry r of
// the other.
std::vector<Vec3> g_refl;
std::vector<float> g_ss;
// The number of parameters set up, which run takes as the refined count when derivatives are
// wanted.
int g_npar = 0;

// Fills phase 1 and pattern 1 of the engine's tables from nothing, so that every run starts from
// the same model. The engine's atoms, slots and parameter numbers count from 1, the plain arrays
// from 0.
void setup() {
    auto &sy = t::Phase_Symmetry[0];
    // All 48 operators of P n -3 m (origin choice 1) summed as listed, acentric.
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P n -3 m:1", sy.Space_Group);
    // The count is taken from the listed operators, and Cen = 1 goes with it: the inversion is
    // already among the 48, so it must not be counted again.
    sy.Nsym = static_cast<int>(sy.Space_Group.SymOp.size());
    sy.Cen = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1.0f;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{20.5f, 20.5f, 20.5f}, Vec3{90, 90, 90},
                                           t::Phase_Cell_Type[0], 'A');
    t::Phase_Header[0].Jbt = 4;
    t::Phase_Header[0].Nat = 100;
    for (auto &p : t::Phase_Pattern[0])
        p.Irf = 0;
    t::Dfp[0][0] = 0.66f;
    t::Dfpp[0][0] = 0.0f;
    // A fixed seed gives the same atoms at each set-up. The values depend on the order of the
    // draws, so a draw added or moved changes all that follow.
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto &at = t::Atom_Param_Table;
    int a = 0, np = 0;
    // Gives a slot the next parameter number, starting at 1, with multiplier 1.
    auto number = [&](int atom, int slot) {
        at.param_number(atom, slot) = ++np;
        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(atom, slot)] = 1.0f;
    };
    // Each free atom has four parameters, slots 1 to 4, which makes 40 in all.
    for (int i = 0; i < 10; ++i) {
        ++a;
        t::Atom[static_cast<std::size_t>(a - 1)] = "O";
        for (int k = 1; k <= 3; ++k) {
            at.value(a, k) = u(rng);
            number(a, k);
        }
        at.value(a, 4) = 0.5f;
        at.value(a, 5) = 1.0f;
        number(a, 4);
    }
    for (int g = 0; g < 10; ++g) {
        // The groups are lettered A to J, so their atoms are labelled A1 to J9.
        const std::string prefix(1, static_cast<char>('A' + g));
        for (int m = 1; m <= 9; ++m) {
            ++a;
            t::Atom[static_cast<std::size_t>(a - 1)] = prefix + std::to_string(m);
            t::KIND[static_cast<std::size_t>(a - 1)] = 1;
            at.value(a, 5) = 1.0f;
            at.value(a, 4) = 0.4f;
            // Each of these three lies between -0.75 and 0.75.
            at.value(a, 9) = 1.5f * (u(rng) - 0.5f);
            at.value(a, 10) = 1.5f * (u(rng) - 0.5f);
            at.value(a, 11) = 1.5f * (u(rng) - 0.5f);
            // The first atom of a group carries the data of the whole group. Slot 6 selects its
            // kind: 1 for the first five groups, 5 for the five TLS groups.
            if (m == 1) {
                at.value(a, 6) = g < 5 ? 1.0f : 5.0f;
                for (int k : {7, 8, 15})
                    at.value(a, k) = u(rng);
                for (int k : {12, 13, 14})
                    at.value(a, k) = u(rng);
                for (int k : {7, 8, 15, 12, 13, 14})
                    number(a, k);
            }
            // Every atom of a group has these three numbered, the first one after its six group
            // parameters: 6 + 27 = 33 per group, 330 for the ten.
            for (int k : {9, 10, 11})
                number(a, k);
        }
    }
    for (int k = 0; k < 5; ++k)
        for (int m = 1; m <= 21; ++m) {
            // Each TLS group has a block of 21 slots in the phase table: 98 to 118 for the first,
            // 182 to 202 for the fifth.
            const int slot = 97 + 21 * k + m;
            t::Phase_Param_Table.value(1, slot, 1) = m <= 3 ? 0.01f : (m <= 9 ? 0.001f : 0.0001f);
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, slot, 1)] = ++np;
        }
    for (int i = 0; i < 100; ++i)
        t::Species_Index[0][static_cast<std::size_t>(i)][0] = 1;
    // 40 + 330 + 105 = 475 parameters.
    g_npar = np;
    auto &ra = wa::Reflection_Arrays;
    // The arrays are released first because setup runs again for each benchmark call.
    for (auto *x : {&ra.ASFA, &ra.BSFA, &ra.PHASEN}) {
        x->release();
        x->allocate({8, 1, 1});
    }
    auto &w = wa::Work_Arrays;
    w.DERIV.release();
    // One row more than there are parameters, 476 here.
    w.DERIV.allocate({static_cast<std::size_t>(np) + 1, 1, 1});
    g_refl.clear();
    g_ss.clear();
    // With h >= k >= l >= 1 and h up to 9, this lists 165 reflections.
    for (int h = 1; h <= 9; ++h)
        for (int k = 1; k <= h; ++k)
            for (int l = 1; l <= k; ++l) {
                g_refl.push_back(
                    Vec3{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)});
                // (h^2 + k^2 + l^2) / (4 a^2) for the cubic cell: 1 1 1 gives 3 / 1681, about
                // 0.00178. The 20.5 must agree with the cell set above.
                g_ss.push_back(static_cast<float>(h * h + k * k + l * l) / (4.0f * 20.5f * 20.5f));
            }
    lkrn_run_globals::Run_File_Names[0] = "rigid_bodies_bench_";
    // No banner, listing or .ort file from a benchmark; silent roles.
    rb::Ort_Written = true;
    rb::Banner_Written = true;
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
    lkrn_run_globals::Cycle_Number = 1;
}

void run(benchmark::State &state, bool deriv, bool fast) {
    setup();
    // A refined count of 0 is what turns the derivatives off.
    lkrn_run_globals::Refined_Parameter_Count = deriv ? g_npar : 0;
    const int nsym = t::Phase_Symmetry[0].Nsym;
    // The timings are quoted for 48 operators, so another count is reported as an error and the
    // timed loop does not run.
    if (nsym != 48)
        state.SkipWithError(("not 48 listed operators: " + std::to_string(nsym) + " " +
                             t::Phase_Symmetry[0].Space_Group.HM_Symbol)
                                .c_str());
    std::size_t r = 0;
    float F2 = 0;
    // The set-up runs at the first call of the cycle, outside the timing.
    rb::Sf_Rigid_Body(1, 1, 1, nsym, 100, 0, 1, g_refl[0], g_ss[0], F2);
    for (auto _ : state) {
        if (fast)
            rb::Sf_Rigid_Body_Fast(1, 1, 1, nsym, 100, 0, 1, g_refl[r], g_ss[r], F2);
        else
            rb::Sf_Rigid_Body(1, 1, 1, nsym, 100, 0, 1, g_refl[r], g_ss[r], F2);
        benchmark::DoNotOptimize(F2);
        // Goes round the list, so the mean covers low and high angles alike once there are many
        // iterations.
        r = (r + 1) % g_refl.size();
    }
    // The rate is iterations x 1e-6 per second and kInvert turns it over, giving microseconds per
    // reflection: a million iterations in 20 s make 0.05, shown as 20.
    state.counters["us/refl"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SfRigidBody_Derivatives(benchmark::State &s) {
    run(s, true, false);
}
void BM_SfRigidBody_NoDerivatives(benchmark::State &s) {
    run(s, false, false);
}
// The fast form is timed with no refined parameters, so its figure compares with the one without
// derivatives.
void BM_SfRigidBody_Fast(benchmark::State &s) {
    run(s, false, true);
}
BENCHMARK(BM_SfRigidBody_Derivatives);
BENCHMARK(BM_SfRigidBody_NoDerivatives);
BENCHMARK(BM_SfRigidBody_Fast);

} // namespace
