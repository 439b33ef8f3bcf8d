// Flipping ratios per reflection: 10 MULT atoms x 8 operators (P 4/m) with and
// without derivatives, and the spin-density map of a 20 A cell at the default
// 0.2 A step (128^3 points). Counters: "ns/refl"; "allocs/refl" counts the
// heap allocations made inside the calls.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/resource.h>

#include "engine/form_factors/form_factors.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

#include "support/counting_new.h"

using lkrn_bench::allocations;

namespace {

namespace t = lkrn_engine_tables;
namespace ff = lkrn_form_factors;
using lkrn_vec3::Vec3;

constexpr int Atoms = 10, Refl = 2000;

// Builds a tetragonal cell with c = 0.8 a and ten atoms that share one multipole record. Both the
// plain and the derivative run use the same tables.
void setup(float a) {
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 4/m", t::Phase_Symmetry[0].Space_Group);
    // All eight operators of P 4/m are listed, inversion included, so Cen stays 1 and the centre
    // is not counted twice.
    t::Phase_Symmetry[0].Nsym = 8;
    t::Phase_Symmetry[0].Cen = 1;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{a, a, a * 0.8f}, Vec3{90, 90, 90},
                                           t::Phase_Cell_Type[0], 'A');
    t::Phase_Header[0].Nat = Atoms;
    t::Multipole_Atom_Table.records.assign(1, {});
    t::Multipole_Atom_Table.records[0].exponents = {2, 4, 3, 4, 5, 6};
    t::Multipole_Atom_Table.records[0].angle = 30;
    t::Multipole_Atom_Table.records[0].axis = {0.2f, 0.3f, 0.9f};
    auto &at = t::Atom_Param_Table;
    for (int n = 1; n <= Atoms; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        t::Typ[i] = "MULT";
        t::N_t[i] = 4;
        t::Spc[i] = 1;
        t::Species_Index[0][i] = {-1, 0};
        at.value(n, 1) = 0.05f * n;
        at.value(n, 2) = 0.07f * n;
        at.value(n, 3) = 0.03f * n;
        at.value(n, 5) = 1.0f;
        for (int k = 19; k <= 50; ++k) {
            at.value(n, k) =
                (k == 20 || k == 22 || k == 26 || k == 32 || k == 40 || k == 50) ? 3.0f : 0.1f;
            // Every atom gets the same numbers, 19 to 50, so the atoms share their parameters. The
            // highest number equals the count of 50 set in run() and fits the 64 places of DERIV.
            at.param_number(n, k) = k;
        }
    }
    t::Dfp[0][0] = 0.5f;
    // One record per reflection; run() passes the numbers 1 to Refl.
    ff::Flipping_Ratio_Data[0].assign(Refl, {});
    for (auto &d : ff::Flipping_Ratio_Data[0]) {
        d.q = 0.8f;
        d.scale = 1;
    }
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    auto &D = lkrn_work_arrays::Work_Arrays.DERIV;
    D.release();
    D.allocate({64, 1, 1});
}

void run(benchmark::State &state, bool deriv) {
    setup(8.0f);
    // The parameter numbers are set in both runs, so this count alone tells them apart.
    lkrn_run_globals::Refined_Parameter_Count = deriv ? 50 : 0;
    long allocs = 0, calls = 0;
    double ns = 0;
    for (auto _ : state) {
        // The counter and clock are read once around the whole batch, which spreads their own cost
        // over 2000 calls.
        const long before = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < Refl; ++r) {
            // h runs over -3 to 3, k over -2 to 2 and l over 1 to 3. As 7, 5 and 3 are coprime,
            // 105 different reflections come up before the list repeats, and l >= 1 rules out (0,
            // 0, 0).
            const Vec3 h{static_cast<float>(r % 7 - 3), static_cast<float>(r % 5 - 2),
                         static_cast<float>(r % 3 + 1)};
            // The divisors are a^2 = 64 and c^2 = 6.4^2 = 40.96, so they depend on the setup(8.0f)
            // above and must change with it. The first reflection, (-3, -2, 1), gives 0.25 x (9/64
            // + 4/64 + 1/40.96) = 0.0569.
            const float s2 = 0.25f * (h[0] * h[0] / 64 + h[1] * h[1] / 64 + h[2] * h[2] / 40.96f);
            float R = 0;
            ff::Flipping_Ratio_Structure_Factor(1, r + 1, 1, 8, Atoms, 0, 1, h, s2, R);
            benchmark::DoNotOptimize(R);
        }
        ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        allocs += allocations.load() - before;
        calls += Refl;
    }
    // Totals over all passes are divided by all calls, so an allocation made only in the first
    // pass fades as iterations grow.
    state.counters["ns/refl"] = ns / static_cast<double>(calls);
    state.counters["allocs/refl"] = static_cast<double>(allocs) / static_cast<double>(calls);
}

void BM_FlippingRatio(benchmark::State &s) {
    run(s, false);
}
void BM_FlippingRatioDerivatives(benchmark::State &s) {
    run(s, true);
}

void BM_SpinDensityMap20A(benchmark::State &state) {
    setup(20.0f);
    // setup(20) leaves c = 16, so the cell is reset and replaced by a cubic one of 20 A along each
    // axis.
    t::Phase_Cell_Type[0] = {};
    lkrn_crystal_metrics::set_crystal_cell(Vec3{20, 20, 20}, Vec3{90, 90, 90},
                                           t::Phase_Cell_Type[0], 'A');
    for (auto _ : state) {
        // The grid sizes and map start empty in each pass, so the time includes allocating the
        // map.
        std::array<int, 3> n{};
        std::vector<float> rho;
        ff::Spin_Density_Grid(1, 1, 0, 1, n, rho);
        benchmark::DoNotOptimize(rho.data());
        state.counters["points"] = static_cast<double>(rho.size());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak MiB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_FlippingRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlippingRatioDerivatives)->Unit(benchmark::kMillisecond);
// Fixed at one iteration, so the library does not repeat the map to gather more time.
BENCHMARK(BM_SpinDensityMap20A)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
