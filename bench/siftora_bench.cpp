// The data-reduction program: the NaCl list repeated to 400000 observations (the same 111
// groups of equivalents, about 3600 members each), read as data kind 0, ordered by two-theta
// and averaged with the detailed listing; and lists of distinct reflections of a large P -1
// cell, 10^5 to 10^6 of them, where thousands share each two-theta window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/siftora/siftora.h"

namespace {

using namespace lkrn_siftora;
namespace fs = std::filesystem;
namespace rt = lkrn_runtime;

constexpr int Observations = 400000;

// Writes the enlarged list to the temporary directory and returns its path. The caller removes the
// file.
std::string big_file() {
    const fs::path p = fs::temp_directory_path() / "siftora_bench_400000.hkl";
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/single_crystal/NaCl.hkl");
    std::vector<std::string> rec;
    // Records with 0 0 0 in their three four-column index fields are left out. One that closes the
    // source list would otherwise turn up again and again in the middle of the long file.
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 12, "   0   0   0") != 0)
            rec.push_back(line);
    std::ofstream out(p);
    // The list is repeated from its start until the count is reached, so the last round may be cut
    // short. It must hold at least one record, since its size is the divisor.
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
        // A new run object per iteration, so that no reflections or averages are carried over. The
        // wavelength and cell are set directly, together with the flags that say they are given.
        Siftora_Run R;
        R.S.Data_Kind = 0;
        R.S.Wave_Given = true;
        R.S.Lambda = 0.71073f;
        R.S.Cell_Given = true;
        const float a = 5.641087f;
        lkrn_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, R.S.Cell);
        lkrn_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", R.SpG);
        // The three units are opened before the reading and closed at the end of each pass, which
        // lets the next pass open the same numbers again. The time of both is included.
        rt::open_unit(Unit_Reflections, file, {rt::Status::Old, rt::Action::Read});
        rt::open_unit(Unit_Listing, listing.string(), {rt::Status::Replace, rt::Action::Write});
        rt::open_unit(Unit_Reject, reject.string(), {rt::Status::Replace, rt::Action::Write});
        Read_Reflections(R);
        Order_Reflections(R);
        Average_Equivalents(R);
        // Copied out because R is destroyed at the end of the pass.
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

// n distinct indices of one half of a sphere (no Friedel mates), in a scrambled order.
std::string distinct_file(int n) {
    const fs::path p = fs::temp_directory_path() / ("siftora_bench_distinct.hkl");
    // Half a sphere of radius r holds about 2/3 pi r^3 = 2.0944 r^3 lattice points. The loop takes
    // the first r that reaches n: for 100000, r = 36 gives about 97700 and r = 37 about 106100.
    int r = 1;
    while (2.0944 * r * r * r < n)
        ++r;
    // Of each pair h k l and -h -k -l the test below keeps one: k > 0, or j > 0 at k = 0, or i > 0
    // when both are zero. So 1 0 0 stays, while -1 0 0 and 0 0 0 do not.
    std::vector<std::array<int, 3>> h;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j)
            for (int k = 0; k <= r; ++k)
                if (i * i + j * j + k * k <= r * r && (k > 0 || j > 0 || (j == 0 && i > 0)))
                    h.push_back({i, j, k});
    // A fixed seed and unsigned arithmetic that wraps at 2^32 give the same file in every run.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // Shuffles from the back, swapping each place with one at or before it. This must precede the
    // cut to n, which would otherwise drop only the highest first indices.
    for (std::size_t i = h.size(); i > 1; --i)
        std::swap(h[i - 1], h[next() % i]);
    // The volume is only an estimate of the count. The minimum keeps resize from padding a short
    // list with 0 0 0 entries.
    h.resize(std::min<std::size_t>(h.size(), static_cast<std::size_t>(n)));
    std::ofstream out(p);
    for (const auto &x : h) {
        // Intensities span 1.00 to 998.99 and sigmas 0.50 to 8.99, so both fit f8.2.
        const float inten = 1.0f + static_cast<float>(next() % 99800) / 100.0f;
        const float sigma = 0.5f + static_cast<float>(next() % 850) / 100.0f;
        out << rt::write_fmt("(3i4,2f8.2)", {x[0], x[1], x[2], inten, sigma}) << '\n';
    }
    return p.string();
}

void BM_Average_Distinct(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const std::string file = distinct_file(n);
    const fs::path listing = fs::temp_directory_path() / "siftora_bench_distinct.out";
    const fs::path reject = fs::temp_directory_path() / "siftora_bench_distinct.rej";
    lkrn_math_general::set_epsg(0.01f);
    int independent = 0;
    for (auto _ : state) {
        Siftora_Run R;
        R.S.Data_Kind = 0;
        R.S.Wave_Given = true;
        // The short wavelength keeps the large indices within reach: for n = 1000000 the radius is
        // 79, and 79 0 0 has d near 0.75 and sin(theta) near 0.2.
        R.S.Lambda = 0.3f;
        R.S.Cell_Given = true;
        lkrn_crystal_metrics::set_crystal_cell({60, 62, 64}, {80, 95, 100}, R.S.Cell);
        // P -1 makes only h k l and -h -k -l equivalent, and the file holds one of each pair, so
        // no two records belong together.
        lkrn_crystallographic_symmetry::Set_SpaceGroup("P -1", R.SpG);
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
    state.SetComplexityN(n);
    fs::remove(file);
    fs::remove(listing);
    fs::remove(reject);
}
// Each argument arrives as state.range(0). Complexity() fits a growth law over the four sizes,
// using the n given to SetComplexityN.
BENCHMARK(BM_Average_Distinct)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(460000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

} // namespace
