// The annealers' own cost per cost evaluation (one trial move), with a cost routine that does
// almost nothing: what the optimiser pays on top of its structure factors at every move.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing.h"

namespace {
namespace sa = lkrn_simulated_annealing;

constexpr int Npar = 20;

sa::SimAnn_Conditions_Type conditions(int nconf) {
    sa::SimAnn_Conditions_Type c;
    c.T_ini = 1;
    c.anneal = 0.95f;
    c.num_temps = 20;
    c.nm_cycl = 50;
    c.nalgor = 2; // constant steps: every temperature runs
    c.accept = 1e-9f;
    c.seed = 1;
    c.num_conf = nconf;
    return c;
}

long Calls = 0;

// Positive, so that no threshold test fires; the calls are what the counters count.
void trivial(std::span<const float> x, float &c) {
    ++Calls;
    c = 2.0f + x[0] * x[1];
}

void BM_Simanneal_Gen_Move(benchmark::State &state) {
    std::vector<int> bc(Npar, 0);
    std::vector<std::array<float, 3>> bounds(Npar, {-1.0f, 1.0f, 0.1f});
    std::vector<std::string> names(Npar, "p");
    std::vector<float> values(Npar, 0.0f);
    lkrn_runtime::open_text_unit(90);
    Calls = 0;
    for (auto _ : state) {
        sa::SimAnn_State_Vector v;
        sa::Set_State_Vector(Npar, bc, bounds, names, values, v);
        auto c = conditions(1);
        sa::Simanneal_Gen(trivial, c, v, 90);
        lkrn_runtime::open_text_unit(90);
    }
    state.counters["ns/move"] = benchmark::Counter(double(Calls), benchmark::Counter::kIsRate |
                                                                      benchmark::Counter::kInvert);
    lkrn_runtime::close_unit(90);
}

void BM_SimAnneal_MultiConf_Move(benchmark::State &state) {
    std::vector<int> bc(Npar, 0);
    std::vector<std::array<float, 3>> bounds(Npar, {-1.0f, 1.0f, 0.1f});
    std::vector<std::string> names(Npar, "p");
    std::vector<float> values(Npar, 0.0f);
    lkrn_runtime::open_text_unit(90);
    Calls = 0;
    for (auto _ : state) {
        sa::SimAnn_Multistate_Vector v;
        sa::Set_Multistate_Vector(Npar, 30, bc, bounds, names, values, v);
        auto c = conditions(30);
        sa::SimAnneal_MultiConf(trivial, c, v, 90);
        lkrn_runtime::open_text_unit(90);
    }
    state.counters["ns/move"] = benchmark::Counter(double(Calls), benchmark::Counter::kIsRate |
                                                                      benchmark::Counter::kInvert);
    lkrn_runtime::close_unit(90);
}

BENCHMARK(BM_Simanneal_Gen_Move)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimAnneal_MultiConf_Move)->Unit(benchmark::kMillisecond);

} // namespace
