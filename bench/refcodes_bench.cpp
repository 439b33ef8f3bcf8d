// Copy of the refinable vector into 100 atoms of 11 refined fields each, in shift
// mode: the structure optimiser makes this call once per trial move.
#include <benchmark/benchmark.h>

#include "library/refcodes/refcodes.h"

namespace {
using namespace lkrn_refcodes;

void BM_Atoms_Params_From_Vector_Shift(benchmark::State &state) {
    constexpr int n_atoms = 100;
    Refinable_Vector = {};
    Allocate_Refinable_Vector(11 * n_atoms);
    lkrn_atoms::Atom_List_Type atoms;
    atoms.Natoms = n_atoms;
    atoms.Atom.resize(n_atoms);
    int k = 0;
    for (auto &a : atoms.Atom) {
        for (int i = 0; i < 3; ++i) {
            a.X_Code[i] = ++k;
            a.X_Multiplier[i] = 1.0f;
        }
        a.Occ_Code = ++k;
        a.Occ_Multiplier = 1.0f;
        a.Biso_Code = ++k;
        a.Biso_Multiplier = 1.0f;
        for (int j = 0; j < 6; ++j) {
            a.U_Code[j] = ++k;
            a.U_Multiplier[j] = 1.0f;
        }
    }
    Refinable_Vector.param_count = k;
    for (int i = 0; i < k; ++i)
        Refinable_Vector.shift[i] = 1e-7f;
    for (auto _ : state) {
        Atoms_Params_From_Vector(atoms);
        benchmark::DoNotOptimize(atoms.Atom[0].X[0]);
    }
}
BENCHMARK(BM_Atoms_Params_From_Vector_Shift);

} // namespace
