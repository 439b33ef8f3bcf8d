// The basis-function magnetic structure factor (full, fast, full with
// derivatives) and the nuclear + magnetic sum over a magnetic space group
// (with and without derivatives), 2000 reflections x 20 atoms x 192
// operators (the whole list of F m -3 m). "ns/op-term" is the time per
// reflection x atom x operator.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
using lkrn_vec3::Vec3;

// 192 is the 48 point operations of F m -3 m times its 4 lattice centrings.
constexpr int Nat = 20, Nref = 2000, Nops = 192;
std::vector<Vec3> g_refl;
std::vector<float> g_ss;

// Fills the shared engine tables for phase 1. They outlive a benchmark, so whatever an earlier run
// left in the fields used here has to be overwritten, and refine() may only be called afterwards
// because the parameter numbers are zeroed here.
void setup() {
    auto &sy = t::Phase_Symmetry[0];
    lkrn_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", sy.Space_Group);
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    t::Phase_Header[0].Nat = Nat;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{8.4f, 8.4f, 8.4f}, Vec3{90, 90, 90},
                                           t::Phase_Cell_Type[0], 'A');
    t::Phase_Cell[0][0] = {8.4f, 8.4f, 8.4f, 90, 90, 90};
    t::Propagation_Vectors[0] = {};
    t::Minus_K_Equivalent[0].clear();
    t::Time_Reversal_Symbols[0].fill(1);
    // The fixed seed gives the same atom positions in every run, which keeps timings comparable.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto &at = t::Atom_Param_Table;
    t::Form_Factor_Tables[0][0] = {};
    t::Dfp[0][0] = 0.945f;
    t::Form_Factor_Tables[0][1].f = {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f};
    // Atoms count from 1 in the parameter table but from 0 in the per-atom arrays, hence the
    // separate index i.
    for (int a = 1; a <= Nat; ++a) {
        const auto i = static_cast<std::size_t>(a - 1);
        for (int k = 1; k <= 3; ++k)
            at.value(a, k) = u(rng);
        at.value(a, 4) = 0.5f;
        at.value(a, 5) = 1.0f;
        at.value(a, 6) = 1.0f;
        at.value(a, 7) = 0.5f;
        at.value(a, 8) = 2.0f;
        t::N_t[i] = 1;
        t::Mag[i] = 1;
        // The two entries count from 1 and match the two form-factor records filled above, [0] and
        // [1].
        t::Species_Index[0][i] = {1, 2};
        for (int k = 1; k <= 18; ++k) {
            // Number 0 leaves a slot unrefined; refine() later numbers the slots that a derivative
            // run needs.
            at.param_number(a, k) = 0;
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, k)] = 1.0f;
        }
    }
    g_refl.clear();
    g_ss.clear();
    // The size test stands in all three loops so that reaching Nref ends them together. One h
    // gives 13 x 12 = 156 reflections, so h = -12 to -1 give 1872 and the last 128 come from h =
    // 0, ending at (0, 10, 8). Since l starts at 1, (0, 0, 0) never occurs.
    for (int h = -12; h <= 12 && static_cast<int>(g_refl.size()) < Nref; ++h)
        for (int k = 0; k <= 12 && static_cast<int>(g_refl.size()) < Nref; ++k)
            for (int l = 1; l <= 12 && static_cast<int>(g_refl.size()) < Nref; ++l) {
                const Vec3 v{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
                g_refl.push_back(v);
                // (sin theta / lambda)^2 = |h|^2 / (4 a^2), which holds in this short form only
                // for a cubic cell. For (0, 10, 8) it is 0.25 x 164 / 70.56 = 0.581. The edge 8.4
                // must agree with the cell set above.
                g_ss.push_back(0.25f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / (8.4f * 8.4f));
            }
    auto &ra = wa::Reflection_Arrays;
    // The arrays are released first because setup runs again for every benchmark argument. The
    // extent Nref + 1 leaves room for reflection numbers 1 to Nref used directly as indices.
    for (auto *a : {&ra.ASFA, &ra.BSFA, &ra.PHASEN}) {
        a->release();
        a->allocate({Nref + 1, 1, 1});
    }
    ra.Mhv.release();
    ra.Mhv.allocate({3, Nref + 1, 1});
    ra.IHKL.release();
    ra.IHKL.allocate({Nref + 1, 1, 1});
    ra.IHKL.fill(2);
    wa::Work_Arrays.DERIV.release();
    // Room for 2000 derivatives; the largest case here, refine(12), numbers 20 x 12 = 240.
    wa::Work_Arrays.DERIV.allocate({2000, 1, 1});
    // The fast forms read the form factors from the searches' own table.
    auto &fast = lkrn_structure_factors::Fast_Atom_Table;
    // 2001 x 20 = 40020 rows, in step with the Nref + 1 that the fast form is given as its
    // reflection limit.
    const auto rows = static_cast<std::size_t>((Nref + 1) * Nat);
    fast.f.assign(rows, 0.8f);
    fast.fm.assign(rows, 0.8f);
    fast.rows = static_cast<int>(rows);
    // These marks also persist between benchmarks, so they are zeroed whenever the tables change.
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// Numbers slots 1 to last of each atom consecutively from 1, so slot k of atom a gets (a - 1) x
// last + k. With last = 12, slot 3 of atom 2 becomes parameter 15. The total must be stored as
// well, as the count of refined parameters.
void refine(int last) {
    int np = 0;
    for (int a = 1; a <= Nat; ++a)
        for (int k = 1; k <= last; ++k)
            t::Atom_Param_Table.param_number(a, k) = ++np;
    lkrn_run_globals::Refined_Parameter_Count = np;
}

// Clears all 18 slots, whatever range refine() numbered, so that the next benchmark starts without
// derivatives.
void unrefine() {
    lkrn_run_globals::Refined_Parameter_Count = 0;
    for (int a = 1; a <= Nat; ++a)
        for (int k = 1; k <= 18; ++k)
            t::Atom_Param_Table.param_number(a, k) = 0;
}

// The rate is billions of terms per second, and kInvert turns it into nanoseconds per term. One
// iteration has 2000 x 20 x 192 = 7.68 million terms, so 76.8 ms per iteration shows as 10.
void counters(benchmark::State &state) {
    const double op_terms = static_cast<double>(g_refl.size()) * Nat * Nops;
    state.counters["ns/op-term"] =
        benchmark::Counter(op_terms * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

// range(0): 0 full form, 1 fast form, 2 full form with derivatives of slots 1-12.
void BM_Magnetic_Basis(benchmark::State &state) {
    setup();
    auto &sy = t::Phase_Symmetry[0];
    t::Phase_Header[0].Jbt = 1;
    t::Phase_Header[0].Isy = -2;
    sy.MagMat = 1;
    sy.N_Bas = 3;
    sy.Basis_Place = 0;
    sy.Basis_Indicator.fill(0);
    auto &bf = t::Basis_Functions;
    // Zeroing the whole table first leaves no coefficients from an earlier argument in the entries
    // that the loop below does not write.
    bf.re.assign(bf.Entries, 0.0f);
    bf.im.assign(bf.Entries, 0.0f);
    for (int o = 1; o <= Nops; ++o) {
        const auto &R = sy.Space_Group.SymOp[static_cast<std::size_t>(o - 1)].Rot;
        for (int j = 1; j <= 3; ++j)
            for (int c = 1; c <= 3; ++c) {
                // The real part of function j is column j of the operator's rotation. The
                // imaginary part is 0.1 (c - j): zero for c = j, and 0.2 for c = 3, j = 1. The
                // sums therefore run on truly complex coefficients.
                bf.re[bf.index(c, j, 1, o)] = static_cast<float>(
                    R(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(j - 1)));
                bf.im[bf.index(c, j, 1, o)] = 0.1f * static_cast<float>(c - j);
            }
    }
    const bool fast = state.range(0) == 1;
    if (state.range(0) == 2)
        refine(12);
    for (auto _ : state) {
        float sum = 0;
        for (std::size_t r = 0; r < g_refl.size(); ++r) {
            float F2 = 0;
            const int iref = static_cast<int>(r) + 1;
            if (fast)
                lkrn_structure_factors::Magnetic_Sf_Basis_Fast(1, Nref + 1, iref, 1, Nops, Nat, 0,
                                                               1, g_refl[r], g_ss[r], F2);
            else
                lkrn_structure_factors::Magnetic_Sf_Basis(1, iref, 1, Nops, Nat, 0, 1, g_refl[r],
                                                          g_ss[r], F2);
            sum += F2;
        }
        benchmark::DoNotOptimize(sum);
    }
    counters(state);
    state.SetLabel(fast                  ? "fast form"
                   : state.range(0) == 2 ? "full form, derivatives"
                                         : "full form");
    unrefine();
}
BENCHMARK(BM_Magnetic_Basis)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// range(0): 0 values, 1 derivatives of slots 1-8.
void BM_Magnetic_Space_Group(benchmark::State &state) {
    setup();
    t::Phase_Header[0].Jbt = 10;
    t::Phase_Header[0].Isy = 2;
    auto &g = t::Phase_Symmetry[0].Magnetic_Group;
    // The group is emptied before the push_back calls below; otherwise the second argument would
    // append another 192 operators to the first one's list.
    g = {};
    const auto &ops = t::Phase_Symmetry[0].Space_Group.SymOp;
    g.Multip = Nops;
    g.NumOps = 48;
    for (int o = 0; o < Nops; ++o) {
        const auto &op = ops[static_cast<std::size_t>(o)];
        const auto &R = op.Rot;
        // The determinant is +1 for a proper rotation and -1 for an improper one.
        const int det = R(0, 0) * (R(1, 1) * R(2, 2) - R(1, 2) * R(2, 1)) -
                        R(0, 1) * (R(1, 0) * R(2, 2) - R(1, 2) * R(2, 0)) +
                        R(0, 2) * (R(1, 0) * R(2, 1) - R(1, 1) * R(2, 0));
        lkrn_vec3::Mat3i M{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t k = 0; k < 3; ++k)
                M(i, k) = det * R(i, k);
        // Both lists grow in the same pass, so entry o of MSymOp belongs to entry o of SymOp.
        g.SymOp.push_back(op);
        g.MSymOp.push_back({M, 1.0f});
    }
    if (state.range(0) == 1)
        refine(8);
    for (auto _ : state) {
        float sum = 0;
        for (std::size_t r = 0; r < g_refl.size(); ++r) {
            float F2 = 0, FM2 = 0;
            lkrn_structure_factors::Sf_Nuclear_Magnetic_Mode2(1, static_cast<int>(r) + 1, 1, Nat, 0,
                                                              1, g_refl[r], g_ss[r], F2, FM2);
            sum += F2 + FM2;
        }
        // Keeps the sum observable, so the optimiser cannot drop the calls that produced it.
        benchmark::DoNotOptimize(sum);
    }
    counters(state);
    state.SetLabel(state.range(0) == 1 ? "derivatives" : "values");
    unrefine();
}
BENCHMARK(BM_Magnetic_Space_Group)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
