// Structure factors per reflection: Sf_Nuclear on FOX's cases (P1, 20 atoms x
// 100 reflections; P2(1)/n and P n m a, 100 atoms x 500), P1 at their size
// (100 atoms x 500) and PbSO4 X-ray, with and without derivatives, acentric and
// centric sums (and F m -3 m, 24 listed operators, for the cost of one operator
// term); the magnetic sum, full and fast, 2000 reflections x 20 atoms x 192
// operators. Counters: "terms/s" counts reflection x cell-atom terms (atoms x
// listed operators x Cen x NLAT), the count FOX reports; "ns/op-term" is the
// time per reflection x atom x listed operator. The searches' sums of a whole
// range of reflections on the same cases.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
using lkrn_vec3::Vec3;

struct Case {
    const char *group;
    int nat, nref;
    std::array<float, 6> cell;
};

std::vector<Vec3> g_refl;
std::vector<float> g_ss;

void setup(const Case &c, bool aniso) {
    lkrn_crystallographic_symmetry::Set_SpaceGroup(c.group, t::Phase_Symmetry[0].Space_Group);
    const auto &g = t::Phase_Symmetry[0].Space_Group;
    t::Phase_Symmetry[0].Nsym = g.Num_Reduced_Ops;
    t::Phase_Symmetry[0].Cen = g.Centre_Kind == 2 ? 2 : 1;
    const int nlat = std::max(g.Num_Centring, 1);
    t::Nfact[0] = t::Phase_Symmetry[0].Cen * nlat * t::Phase_Symmetry[0].Cen * nlat;
    t::Afact[0] = static_cast<float>(t::Phase_Symmetry[0].Cen * nlat);
    t::Phase_Header[0].Nat = c.nat;
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{c.cell[0], c.cell[1], c.cell[2]},
                                           Vec3{c.cell[3], c.cell[4], c.cell[5]}, cell, 'A');
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto &at = t::Atom_Param_Table;
    auto &rec = t::Form_Factor_Tables[0][0];
    rec.f = {8.0f, 15.0f, 5.0f, 4.0f, 3.0f, 1.0f, 1.0f, 0.3f, 0.5f, 17.5f, 17.0f};
    t::Dfp[0][0] = 0.3f;
    t::Dfpp[0][0] = 0.6f;
    for (int a = 1; a <= c.nat; ++a) {
        for (int k = 1; k <= 3; ++k)
            at.value(a, k) = u(rng);
        at.value(a, 4) = 0.5f;
        at.value(a, 5) = 1.0f;
        for (int k = 13; k <= 18; ++k)
            at.value(a, k) = aniso ? (k <= 15 ? 0.004f : 0.0005f) : 0.0f;
        t::N_t[static_cast<std::size_t>(a - 1)] = aniso ? 2 : 0;
        t::Species_Index[0][static_cast<std::size_t>(a - 1)][0] = 1;
        for (int k = 1; k <= 18; ++k) {
            at.param_number(a, k) = 0;
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, k)] = 1.0f;
        }
    }
    g_refl.clear();
    g_ss.clear();
    for (int h = -12; h <= 12 && static_cast<int>(g_refl.size()) < c.nref; ++h)
        for (int k = 0; k <= 12 && static_cast<int>(g_refl.size()) < c.nref; ++k)
            for (int l = 1; l <= 12 && static_cast<int>(g_refl.size()) < c.nref; ++l) {
                const Vec3 v{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
                double s = 0;
                for (std::size_t i = 0; i < 3; ++i)
                    for (std::size_t j = 0; j < 3; ++j)
                        s += static_cast<double>(v[i] * cell.GR(i, j) * v[j]);
                g_refl.push_back(v);
                g_ss.push_back(static_cast<float>(0.25 * s));
            }
    auto &ra = wa::Reflection_Arrays;
    for (auto *a : {&ra.ASFA, &ra.BSFA, &ra.PHASEN}) {
        a->release();
        a->allocate({static_cast<std::size_t>(c.nref) + 1, 1, 1});
    }
    ra.Mhv.release();
    ra.Mhv.allocate({3, static_cast<std::size_t>(c.nref) + 1, 1});
    ra.IHKL.release();
    ra.IHKL.allocate({static_cast<std::size_t>(c.nref) + 1, 1, 1});
    ra.IHKL.fill(0);
    wa::Work_Arrays.DERIV.release();
    wa::Work_Arrays.DERIV.allocate({2000, 1, 1});
}

void refine_all(int nat) {
    int np = 0;
    for (int a = 1; a <= nat; ++a)
        for (int k : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18})
            t::Atom_Param_Table.param_number(a, k) = ++np;
    lkrn_run_globals::Refined_Parameter_Count = np;
}

const std::array<Case, 6> Cases{{
    {"P 1", 20, 100, {10.1f, 11.3f, 12.7f, 91, 96, 102}},
    {"P 21/n", 100, 500, {12.1f, 9.3f, 15.7f, 90, 98, 90}},
    {"P n m a", 5, 365, {8.4647f, 5.388f, 6.9468f, 90, 90, 90}},
    // Many listed operators: the cost of one operator term without the per-atom work.
    {"F m -3 m", 20, 200, {8.4f, 8.4f, 8.4f, 90, 90, 90}},
    // FOX's orthorhombic case: 100 atoms in general positions.
    {"P n m a", 100, 500, {12.4f, 9.6f, 15.2f, 90, 90, 90}},
    // The triclinic case at the size of the other two: 100 atoms x 500 reflections.
    {"P 1", 100, 500, {12.1f, 9.3f, 15.7f, 91, 98, 102}},
}};

// range(0): case, range(1): ICENT, range(2): derivatives, range(3): every atom moves (1 along
// x, 2 along x, y and z)
void BM_Sf_Nuclear(benchmark::State &state) {
    const Case &c = Cases[static_cast<std::size_t>(state.range(0))];
    const int icent = static_cast<int>(state.range(1));
    const bool deriv = state.range(2) != 0;
    // FOX's cases and PbSO4 are isotropic; the cubic case carries the beta.
    const bool aniso = state.range(0) == 3;
    setup(c, aniso);
    lkrn_run_globals::Refined_Parameter_Count = 0;
    if (deriv)
        refine_all(c.nat);
    const auto &g = t::Phase_Symmetry[0].Space_Group;
    const int nlat = std::max(g.Num_Centring, 1);
    // Each repetition a refinement's cycle: the atoms have moved (the first
    // atom's x between two values), so that the rows of phases, where they
    // serve, are formed again in every repetition. With range(3) every atom's x
    // moves, as in FOX's test, so that no kept sum of an unmoved atom serves; with
    // range(3) 2 its y and z too, so that no axis keeps its positions.
    const bool all = state.range(3) != 0;
    const int nmove = all ? c.nat : 1;
    const int naxes = state.range(3) == 2 ? 3 : 1;
    std::vector<float> x0(static_cast<std::size_t>(3 * nmove));
    for (int a = 1; a <= nmove; ++a)
        for (int k = 1; k <= naxes; ++k)
            x0[static_cast<std::size_t>(3 * (a - 1) + k - 1)] = t::Atom_Param_Table.value(a, k);
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        for (int a = 1; a <= nmove; ++a)
            for (int k = 1; k <= naxes; ++k)
                t::Atom_Param_Table.value(a, k) =
                    x0[static_cast<std::size_t>(3 * (a - 1) + k - 1)] + (moved ? 1e-4f : 0.0f);
        float sum = 0;
        // As the cycle's profile pass: the atoms stay put over the reflections.
        const lkrn_structure_factors::Nuclear_Sweep sweep;
        for (std::size_t r = 0; r < g_refl.size(); ++r) {
            float F2 = 0;
            lkrn_structure_factors::Sf_Nuclear(1, static_cast<int>(r) + 1, 1,
                                               t::Phase_Symmetry[0].Nsym, c.nat, 0, icent,
                                               g_refl[r], g_ss[r], F2);
            sum += F2;
        }
        benchmark::DoNotOptimize(sum);
    }
    for (int a = 1; a <= nmove; ++a)
        for (int k = 1; k <= naxes; ++k)
            t::Atom_Param_Table.value(a, k) = x0[static_cast<std::size_t>(3 * (a - 1) + k - 1)];
    const double per_call = static_cast<double>(g_refl.size());
    const double op_terms = per_call * c.nat * t::Phase_Symmetry[0].Nsym;
    state.counters["terms/s"] = benchmark::Counter(op_terms * t::Phase_Symmetry[0].Cen * nlat,
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns/op-term"] =
        benchmark::Counter(op_terms * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    state.SetLabel(std::string(c.group) + (aniso ? " aniso" : "") + (deriv ? " deriv" : "") +
                   (icent == 1 ? " acentric" : " centric") +
                   (naxes == 3 ? " all moved xyz"
                    : all      ? " all moved"
                               : ""));
    lkrn_run_globals::Refined_Parameter_Count = 0;
}
BENCHMARK(BM_Sf_Nuclear)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 2}, {0, 1}, {0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sf_Nuclear)
    ->ArgsProduct({{0, 1, 4, 5}, {1, 2}, {0}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The searches' derivative-free sums of a whole range on the same cases: range(2) 1 the
// range at once (rows of phases along each index where the processor has AVX2), 0 the
// same reflections one by one through Sf_Nuclear_Fast. The factor table is filled first.
void BM_Fast_Nuclear_Range(benchmark::State &state) {
    const Case &c = Cases[static_cast<std::size_t>(state.range(0))];
    const int icent = static_cast<int>(state.range(1));
    const bool range = state.range(2) != 0;
    const bool aniso = state.range(0) == 3;
    setup(c, aniso);
    lkrn_run_globals::Refined_Parameter_Count = 0;
    const int nref = static_cast<int>(g_refl.size());
    auto &table = lkrn_structure_factors::Fast_Atom_Table;
    table.f.assign(static_cast<std::size_t>(nref * c.nat), 0.0f);
    table.rows = nref * c.nat;
    const auto &ff = t::Form_Factor_Tables[0][0].f;
    for (int i = 0; i < nref; ++i) {
        const float ss = g_ss[static_cast<std::size_t>(i)];
        float f = ff[8] + t::Dfp[0][0];
        for (std::size_t k = 0; k < 4; ++k)
            f += ff[2 * k] * std::exp(-ff[2 * k + 1] * ss);
        for (int a = 0; a < c.nat; ++a)
            table.f[static_cast<std::size_t>(i * c.nat + a)] = f;
    }
    const int nsym = t::Phase_Symmetry[0].Nsym;
    std::vector<float> F2(static_cast<std::size_t>(nref));
    for (auto _ : state) {
        if (range) {
            lkrn_structure_factors::fast_nuclear_range(1, nref, 1, 1, nsym, c.nat, 0, icent,
                                                       g_refl.data(), g_ss.data(), F2.data());
        } else {
            for (int i = 0; i < nref; ++i)
                lkrn_structure_factors::Sf_Nuclear_Fast(1, nref, nref - i, 1, nsym, c.nat, 0, icent,
                                                        g_refl[static_cast<std::size_t>(i)],
                                                        g_ss[static_cast<std::size_t>(i)],
                                                        F2[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(F2.data());
    }
    const auto &g = t::Phase_Symmetry[0].Space_Group;
    const double op_terms = static_cast<double>(nref) * c.nat * nsym;
    state.counters["terms/s"] =
        benchmark::Counter(op_terms * t::Phase_Symmetry[0].Cen * std::max(g.Num_Centring, 1),
                           benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::string(c.group) + (aniso ? " aniso" : "") +
                   (range ? " range" : " one by one") + (icent == 1 ? " acentric" : " centric"));
}
BENCHMARK(BM_Fast_Nuclear_Range)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// 2000 reflections x 20 atoms x 192 operators (the whole list of F m -3 m).
// range(0): 0 full form, 1 fast form, 2 full form with derivatives of slots 1-12.
void BM_Magnetic(benchmark::State &state) {
    const bool fast = state.range(0) == 1;
    const bool deriv = state.range(0) == 2;
    const Case c{"F m -3 m", 20, 2000, {8.4f, 8.4f, 8.4f, 90, 90, 90}};
    setup(c, false);
    const int nops = 192;
    t::Phase_Header[0].Jbt = 1;
    t::Phase_Symmetry[0].MagMat = 1;
    t::Propagation_Vectors[0] = {};
    for (int n = 0; n < nops; ++n)
        t::Magnetic_Matrices[0].code[0][static_cast<std::size_t>(n)] = 1 + n % 24;
    auto &rec = t::Form_Factor_Tables[0][1];
    rec.f = {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f};
    for (int a = 1; a <= c.nat; ++a) {
        const auto i = static_cast<std::size_t>(a - 1);
        t::N_t[i] = 1;
        t::Mag[i] = 1;
        t::Species_Index[0][i][1] = 2;
        t::Atom_Param_Table.value(a, 6) = 1.0f;
        t::Atom_Param_Table.value(a, 8) = 2.0f;
    }
    // The fast forms read the form factors from the searches' own table.
    auto &table = lkrn_structure_factors::Fast_Atom_Table;
    const auto rows = static_cast<std::size_t>((c.nref + 1) * c.nat);
    table.f.assign(rows, 0.8f);
    table.fm.assign(rows, 0.8f);
    table.rows = static_cast<int>(rows);
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    lkrn_run_globals::Refined_Parameter_Count = 0;
    if (deriv) {
        int np = 0;
        for (int a = 1; a <= c.nat; ++a)
            for (int k = 1; k <= 12; ++k)
                t::Atom_Param_Table.param_number(a, k) = ++np;
        lkrn_run_globals::Refined_Parameter_Count = np;
    }
    for (auto _ : state) {
        float sum = 0;
        for (std::size_t r = 0; r < g_refl.size(); ++r) {
            float F2 = 0;
            const int iref = static_cast<int>(r) + 1;
            if (fast)
                lkrn_structure_factors::Magnetic_Sf_Components_Fast(
                    1, c.nref + 1, iref, 1, nops, c.nat, 0, 1, g_refl[r], g_ss[r], F2);
            else
                lkrn_structure_factors::Magnetic_Sf_Components(1, iref, 1, nops, c.nat, 0, 1,
                                                               g_refl[r], g_ss[r], F2);
            sum += F2;
        }
        benchmark::DoNotOptimize(sum);
    }
    const double op_terms = static_cast<double>(g_refl.size()) * c.nat * nops;
    state.counters["ns/op-term"] =
        benchmark::Counter(op_terms * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    state.SetLabel(fast ? "fast form" : deriv ? "full form, derivatives" : "full form");
    lkrn_run_globals::Refined_Parameter_Count = 0;
    for (int a = 1; a <= c.nat; ++a)
        for (int k = 1; k <= 12; ++k)
            t::Atom_Param_Table.param_number(a, k) = 0;
}
BENCHMARK(BM_Magnetic)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
