// Structure factors of a reflection list: the full calculation and the update after one atom
// moved, as the structure optimiser calls them at every trial move. Counters give
// reflection x operator x atom terms per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "library/structure_factors/structure_factors.h"

namespace {
namespace sfac = lkrn_structure_factors;

struct Problem {
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    lkrn_atoms::Atom_List_Type atoms;
    lkrn_reflections_utilities::Reflection_List_Type refs;
    double terms = 0;
};

// Atoms of O, Fe, Pb at random positions and reflections h, k, l >= 0 of an orthorhombic
// cell up to d_min, or the first nref of them.
Problem problem(const char *group, int natoms, float d_min, int nref, bool pbso4) {
    Problem p;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(group, p.g);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const char *kinds[] = {"O", "Fe", "Pb", "S"};
    for (int j = 0; j < natoms; ++j) {
        lkrn_atoms::Atom_Type a;
        a.Label = "A" + std::string(1, char('a' + j % 26));
        a.Chem_Symbol = a.Scatt_Symbol = kinds[j % 4];
        a.X = {u(rng), u(rng), u(rng)};
        a.Occ = 1.0f;
        a.Biso = 0.5f;
        p.atoms.Atom.push_back(a);
    }
    p.atoms.Natoms = natoms;
    const float a = 8.48f, b = 5.398f, c = 6.958f;
    const float smax = 0.5f / d_min;
    for (int h = 0; h <= 20; ++h)
        for (int k = 0; k <= 20; ++k)
            for (int l = 0; l <= 20; ++l) {
                const float s =
                    0.5f * std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
                if (s == 0.0f || s > smax || (nref > 0 && p.refs.NRef >= nref))
                    continue;
                lkrn_reflections_utilities::Reflection_Type r;
                r.H = {h, k, l};
                r.S = s;
                p.refs.Ref.push_back(r);
                ++p.refs.NRef;
            }
    if (pbso4) {
        // The PbSO4 model: Pb, S, O1, O2 on the mirror, O3 general.
        const float xyz[5][3] = {{0.1882f, 0.25f, 0.167f},
                                 {0.063f, 0.25f, 0.686f},
                                 {-0.095f, 0.25f, 0.6f},
                                 {0.181f, 0.25f, 0.543f},
                                 {0.085f, 0.026f, 0.806f}};
        const char *chem[5] = {"Pb", "S", "O", "O", "O"};
        p.atoms.Atom.resize(5);
        for (int j = 0; j < 5; ++j) {
            p.atoms.Atom[j].Chem_Symbol = p.atoms.Atom[j].Scatt_Symbol = chem[j];
            p.atoms.Atom[j].X = {xyz[j][0], xyz[j][1], xyz[j][2]};
            p.atoms.Atom[j].Occ = j == 4 ? 1.0f : 0.5f;
        }
        p.atoms.Natoms = 5;
    }
    p.terms = double(p.refs.NRef) * p.g.Num_Reduced_Ops * p.atoms.Natoms;
    return p;
}

Problem make(int which) {
    switch (which) {
    case 0:
        return problem("P n m a", 5, 0.8f, 0, true);
    case 1:
        return problem("P 1", 20, 0.3f, 100, false);
    default:
        return problem("P 21/n", 100, 0.3f, 500, false);
    }
}

void BM_Calc_Structure_Factors(benchmark::State &state) {
    Problem p = make(static_cast<int>(state.range(0)));
    sfac::Init_Structure_Factors(p.refs, p.atoms, p.g, "XRA", 1.5406f);
    for (auto _ : state) {
        // Every atom moves, so that every phase sum is computed again.
        for (auto &a : p.atoms.Atom)
            a.X[0] += 1e-4f;
        sfac::Calc_Structure_Factors(p.atoms, p.g, p.refs, "XRA");
        benchmark::DoNotOptimize(p.refs.Ref.data());
    }
    state.counters["terms/s"] =
        benchmark::Counter(p.terms, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["nref"] = p.refs.NRef;
}

void BM_Update_Structure_Factors_CO(benchmark::State &state) {
    Problem p = make(static_cast<int>(state.range(0)));
    sfac::Init_Structure_Factors(p.refs, p.atoms, p.g, "XRA", 1.5406f);
    sfac::Calc_Structure_Factors(p.atoms, p.g, p.refs, "XRA");
    int j = 0;
    for (auto _ : state) {
        const int list[] = {j + 1};
        p.atoms.Atom[j].X[0] += 0.001f;
        sfac::Update_Structure_Factors(p.refs, p.atoms, p.g, list, 1, "CO", "XRA");
        benchmark::DoNotOptimize(p.refs.Ref.data());
        j = (j + 1) % p.atoms.Natoms;
    }
    // The terms of one moved atom: reflections x operators.
    state.counters["moved-atom terms/s"] =
        benchmark::Counter(p.terms / p.atoms.Natoms, benchmark::Counter::kIsIterationInvariantRate);
}

// A whole configuration in which one atom moved, as the optimiser evaluates it after copying
// its parameter vector into the atoms.
void BM_Calc_Structure_Factors_One_Moved(benchmark::State &state) {
    Problem p = make(static_cast<int>(state.range(0)));
    sfac::Init_Structure_Factors(p.refs, p.atoms, p.g, "XRA", 1.5406f);
    sfac::Calc_Structure_Factors(p.atoms, p.g, p.refs, "XRA");
    int j = 0;
    for (auto _ : state) {
        p.atoms.Atom[j].X[1] += 0.001f;
        sfac::Calc_Structure_Factors(p.atoms, p.g, p.refs, "XRA");
        benchmark::DoNotOptimize(p.refs.Ref.data());
        j = (j + 1) % p.atoms.Natoms;
    }
    state.counters["full-equivalent terms/s"] =
        benchmark::Counter(p.terms, benchmark::Counter::kIsIterationInvariantRate);
}

// 0: PbSO4 Pnma, Cu, d >= 0.8; 1: P1, 20 atoms x 100 reflections; 2: P21/n, 100 x 500.
BENCHMARK(BM_Calc_Structure_Factors)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Update_Structure_Factors_CO)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Calc_Structure_Factors_One_Moved)->Arg(0)->Arg(1)->Arg(2);

} // namespace
