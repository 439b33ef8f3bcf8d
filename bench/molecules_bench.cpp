// Cartesian to Z-matrix with the connectivity built, on zig-zag chains.
#include <benchmark/benchmark.h>

#include <cmath>

#include "library/molecules/molecules.h"

namespace {

using namespace lkrn_molecules;

Molecule_Type chain(int n) {
    Molecule_Type m;
    Reset_Molecule(m, n);
    m.Coordinates_Type = 'C';
    for (int i = 0; i < n; ++i) {
        const float t = 0.3f * static_cast<float>(i);
        // y alternates between 0 and 0.8, so neighbours are about 1.48 to 1.49 apart, a plausible
        // bond length for carbon. The sine in z bends the chain out of one plane.
        m.Atom_Coord[static_cast<std::size_t>(i)] =
            Vec3{1.25f * static_cast<float>(i), (i % 2) * 0.8f, 0.4f * std::sin(t)};
        m.Atom_Symbol[static_cast<std::size_t>(i)] = "C";
    }
    return m;
}

void BM_Cartesian_to_Zmatrix(benchmark::State &state) {
    const Molecule_Type base = chain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The conversion changes the molecule in place, so each iteration needs a fresh copy,
        // whose cost is part of the measured time.
        Molecule_Type m = base;
        // Clears the global error flag, so that the test below speaks for this conversion alone.
        init_err_molec();
        Cartesian_to_Zmatrix(m);
        if (ERR_Molec)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(m.Atom_Coord.data());
    }
}
BENCHMARK(BM_Cartesian_to_Zmatrix)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
