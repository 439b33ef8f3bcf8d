// quevalt: the energy landscape of Li+ on a 40^3 grid in hematite (302 A^3), a whole run of
// the program from its structure file.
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

} // namespace
