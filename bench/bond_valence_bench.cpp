// Benchmarks of the bond-valence cost term and the energy map.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "library/bond_valence/bond_valence.h"
#include "library/geometry/geometry.h"

using namespace lkrn_bond_valence;
using lkrn_vec3::Vec3;

namespace {

// Times two bond-valence calculations on structures built in memory. Both benchmarks make atoms
// with the helper here, copy them into a bond-valence atom list, then derive the species and the
// matching parameter tables from that list before timing starts. The cost benchmark also prepares
// the coordination information, while the map benchmark works from a space group, a cell and a
// scratch directory.
lkrn_atoms::Atom_Type atom(const std::string &label, const std::string &sym, float q, Vec3 x) {
    lkrn_atoms::Atom_Type a;
    lkrn_atoms::Init_Atom(a);
    a.Label = label;
    a.Chem_Symbol = sym;
    a.Scatt_Symbol = sym;
    a.Charge = q;
    a.X = x;
    a.Mult = 1;
    a.Occ = 1.0f;
    return a;
}

// Rutile, ten cells along c, in P1: 60 atoms.
void BM_Cost_BVS(benchmark::State &st) {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{4.5937f, 4.5937f, 29.587f}, Vec3{90, 90, 90}, cell,
                                           'A');
    lkrn_crystallographic_symmetry::Space_Group_Type p1;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", p1);
    lkrn_atoms::Atom_List_Type L;
    const float u = 0.30478f;
    const Vec3 ti[2] = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    const Vec3 o[4] = {
        {u, u, 0}, {1 - u, 1 - u, 0}, {0.5f + u, 0.5f - u, 0.5f}, {0.5f - u, 0.5f + u, 0.5f}};
    // The cell is ten times as long in c, so a site moves to (z + c) / 10: z = 0.5 in copy 3 lands
    // at 0.35. Two Ti and four O per copy give the 60 atoms.
    for (int c = 0; c < 10; ++c) {
        for (const auto &x : ti)
            L.Atom.push_back(atom("Ti", "Ti", 4, Vec3{x[0], x[1], (x[2] + c) / 10}));
        for (const auto &x : o)
            L.Atom.push_back(atom("O", "O", -2, Vec3{x[0], x[1], (x[2] + c) / 10}));
    }
    L.Natoms = static_cast<int>(L.Atom.size());
    // The list is initialised with the atom count first, because the copy below writes by index
    // and does not append.
    BV_Atom_List_Type A;
    Init_BV_Atom_List(L.Natoms, A);
    for (int k = 0; k < L.Natoms; ++k)
        A.Atom[k] = L.Atom[k];
    Set_Species_From_Atoms(A);
    Set_Species_Tables_BVS(A);
    int maxn = 0;
    lkrn_geometry::Allocate_Coordination_Info(L.Natoms, 1, 3.0f, maxn);
    lkrn_geometry::Set_Coordination_Info(maxn, 3.0f, cell, p1, L);
    float cost = 0;
    for (auto _ : st) {
        Cost_BVS(A, cost);
        benchmark::DoNotOptimize(cost);
    }
    st.counters["atoms"] = L.Natoms;
}
BENCHMARK(BM_Cost_BVS)->Iterations(100000);

void BM_Calc_BVEL_Map(benchmark::State &st) {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{10, 10, 10}, Vec3{90, 90, 90}, cell, 'A');
    lkrn_crystallographic_symmetry::Space_Group_Type p1;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", p1);
    // The fixed seed repeats the same random sequence on each run, so timings compare like with
    // like.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> U(0, 1);
    std::vector<lkrn_atoms::Atom_Type> atoms;
    for (int k = 0; k < 200; ++k)
        atoms.push_back(k < 80 ? atom("Fe", "Fe", 3, Vec3{U(rng), U(rng), U(rng)})
                               : atom("O", "O", -2, Vec3{U(rng), U(rng), U(rng)}));
    // One lithium joins the 80 iron and 120 oxygen atoms, making 201, so the species named in the
    // map call is present in the list.
    atoms.push_back(atom("Li", "Li", 1, Vec3{0.5f, 0.5f, 0.5f}));
    BV_Atom_List_Type A;
    Init_BV_Atom_List(static_cast<int>(atoms.size()), A);
    for (std::size_t k = 0; k < atoms.size(); ++k)
        A.Atom[k] = atoms[k];
    Set_Species_From_Atoms(A);
    Set_Species_Tables_BVEL(A);
    const auto dir = std::filesystem::temp_directory_path() / "lkrn_bv_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    for (auto _ : st)
        Calc_BVEL_Map(A, p1, cell, "bench", 64, 64, 64, "LI+1", 8.0f);
    // Puts the module's error flag in the results: err = 1 marks a time that belongs to a failed
    // call.
    st.counters["err"] = ERR_BVS ? 1 : 0;
}
BENCHMARK(BM_Calc_BVEL_Map)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
