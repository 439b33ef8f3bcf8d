// The data-reduction program: the NaCl list repeated to 400000 observations (the same 111
// groups of equivalents, about 3600 members each), read as data kind 0, ordered by two-theta
// and averaged with the detailed listing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/units.h"
#include "tools/siftora/siftora.h"

namespace {

using namespace lkrn_siftora;
namespace fs = std::filesystem;
namespace rt = lkrn_runtime;

constexpr int Observations = 400000;

std::string big_file() {
    const fs::path p = fs::temp_directory_path() / "siftora_bench_400000.hkl";
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/single_crystal/NaCl.hkl");
    std::vector<std::string> rec;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 12, "   0   0   0") != 0)
            rec.push_back(line);
    std::ofstream out(p);
    for (int i = 0; i < Observations; ++i)
        out << rec[i % rec.size()] << '\n';
    return p.string();
}

void BM_Read_Order_Average_400000(benchmark::State &state) {
    const std::string file = big_file();
    const fs::path listing = fs::temp_directory_path() / "siftora_bench.out";
    const fs::path reject = fs::temp_directory_path() / "siftora_bench.rej";
    lkrn_math_general::set_epsg(0.01f);
    int independent = 0;
    for (auto _ : state) {
        Siftora_Run R;
        R.S.Data_Kind = 0;
        R.S.Wave_Given = true;
        R.S.Lambda = 0.71073f;
        R.S.Cell_Given = true;
        const float a = 5.641087f;
        lkrn_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, R.S.Cell);
        lkrn_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", R.SpG);
        rt::open_unit(Unit_Reflections, file, {rt::Status::Old, rt::Action::Read});
        rt::open_unit(Unit_Listing, listing.string(), {rt::Status::Replace, rt::Action::Write});
        rt::open_unit(Unit_Reject, reject.string(), {rt::Status::Replace, rt::Action::Write});
        Read_Reflections(R);
        Order_Reflections(R);
        Average_Equivalents(R);
        independent = static_cast<int>(R.Ind.size());
        for (int u : {Unit_Reflections, Unit_Listing, Unit_Reject})
            rt::close_unit(u);
    }
    state.counters["independent"] = independent;
    state.counters["observations"] = Observations;
    fs::remove(file);
    fs::remove(listing);
    fs::remove(reject);
}
BENCHMARK(BM_Read_Order_Average_400000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
