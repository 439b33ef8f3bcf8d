// quevalt: the energy landscape of Li+ on a 40^3 grid in hematite (302 A^3), a whole run of
// the program from its structure file; and whole runs of distances and bond-valence sums on
// P 1 blocks of rock salt of 216 to 10,648 atoms, how the run grows with the atoms.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/quevalt/quevalt.h"

namespace {

namespace fs = std::filesystem;

void BM_Quevalt_BVEL_40(benchmark::State &state) {
    const fs::path dir = fs::temp_directory_path() / "latkern_quevalt_bench";
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    std::stringstream text;
    text << std::ifstream(std::string(LATKERN_TEST_DATA) + "/quevalt/hematite.lkf").rdbuf();
    fs::current_path(dir);
    std::ofstream(dir / "fe.lkf") << text.str() << "BVEL 40 40 40 LI+1 8.0 1.5\n";
    // The console listing of every run would drown the figures.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state)
        lkrn_quevalt::quevalt_main({"fe"});
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_Quevalt_BVEL_40)->Unit(benchmark::kMillisecond);

// Rock salt (a 5.64 A) as a P 1 block of n x n x n cells: 8 n^3 atoms, each ion with its six
// neighbours at 2.82 A.
std::string rock_salt_p1(int n) {
    const double a = 5.64 * n;
    std::string t = "Title rock salt P 1\nCell " + std::to_string(a) + " " + std::to_string(a) +
                    " " + std::to_string(a) + " 90 90 90\nSpgr P 1\n";
    const double base[8][3] = {{0, 0, 0},   {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5},
                               {0.5, 0, 0}, {0, 0.5, 0},   {0, 0, 0.5},   {0.5, 0.5, 0.5}};
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l)
                for (int b = 0; b < 8; ++b, ++k) {
                    const bool na = b < 4;
                    t += std::string("Atom ") + (na ? "Na" : "Cl") + std::to_string(k) +
                         (na ? " Na+1 " : " Cl-1 ") + std::to_string((base[b][0] + i) / n) + " " +
                         std::to_string((base[b][1] + j) / n) + " " +
                         std::to_string((base[b][2] + l) / n) + " 0.5\n";
                }
    return t;
}

void BM_Quevalt_RockSalt_P1(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / "latkern_quevalt_bench";
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    std::ofstream(dir / "rs.lkf") << rock_salt_p1(n);
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state)
        lkrn_quevalt::quevalt_main({"rs"});
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    fs::current_path(old);
    fs::remove_all(dir);
    state.counters["atoms"] = 8.0 * n * n * n;
}
BENCHMARK(BM_Quevalt_RockSalt_P1)->Arg(3)->Arg(6)->Arg(8)->Arg(11)->Unit(benchmark::kSecond);

} // namespace
