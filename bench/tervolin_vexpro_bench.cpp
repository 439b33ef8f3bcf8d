// Tervolin's load of the magnetic space-group database from its text file and from the
// binary copy; vexpro's search over the default grid of 201^3 k-vectors with the ten
// satellites of MnO (the grid phase is nearly all of it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/runtime/units.h"
#include "tools/tervolin/magnetic_database.h"
#include "tools/vexpro/vexpro.h"

namespace db = lkrn_magnetic_database;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

namespace {

// lexically_normal removes the ".." parts from the text of the path without looking at the disk:
// x/y/../../tools becomes tools.
const std::string Database = (fs::path(LATKERN_TEST_DATA) / ".." / ".." / "tools" / "tervolin" /
                              "data" / "magnetic_data.txt")
                                 .lexically_normal()
                                 .string();

void BM_TervolinLoadText(benchmark::State &state) {
    for (auto _ : state) {
        bool ok = false;
        std::string message;
        db::Read_Magnetic_Database_File(Database, ok, message);
        if (!ok)
            state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_TervolinLoadText)->Unit(benchmark::kMillisecond);

// The text database has to be read first: that load fills the tables which are then written out as
// the binary copy. Both steps lie outside the timed loop, which reads only the binary file.
void BM_TervolinLoadBinary(benchmark::State &state) {
    bool ok = false;
    std::string message;
    db::Read_Magnetic_Database_File(Database, ok, message);
    const std::string bin = (fs::temp_directory_path() / "tervolin_bench.bin").string();
    db::Write_Magnetic_Database_Bin(message, bin);
    for (auto _ : state)
        if (!db::Read_Magnetic_Database_Bin(message, bin))
            state.SkipWithError(message.c_str());
    fs::remove(bin);
}
BENCHMARK(BM_TervolinLoadBinary)->Unit(benchmark::kMillisecond);

void BM_VexproDefaultGrid(benchmark::State &state) {
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "vexpro" / "mno.sat");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // Takes out the coarse K_DIV division so that the search falls back to its default grid. The
    // 11 is the length of the text replaced; if mno.sat no longer held exactly this text, find
    // would return npos and replace would throw.
    text.replace(text.find("K_DIV 4 4 4"), 11, "NO-OUTPUT");
    const fs::path dir = fs::temp_directory_path();
    const std::string sat = (dir / "vexpro_bench.sat").string();
    const std::string kup = (dir / "vexpro_bench.kup").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Read_Sat_File opens it.
    std::ofstream(sat) << text;
    for (auto _ : state) {
        lkrn_vexpro::Sat_File_Name = sat;
        // The output unit is opened before the input is read and closed at the end of each
        // iteration, and Replace starts the file anew each time.
        rt::open_unit(lkrn_vexpro::Kup_Unit, kup, {rt::Status::Replace, rt::Action::Write});
        int error = 0;
        lkrn_vexpro::Read_Sat_File(error);
        lkrn_vexpro::Search_K_Vectors();
        rt::close_unit(lkrn_vexpro::Kup_Unit);
    }
    // One iteration covers 201^3 = 8120601 points; the flag multiplies this by the iterations
    // before dividing by the time.
    state.counters["points/s"] =
        benchmark::Counter(201.0 * 201.0 * 201.0, benchmark::Counter::kIsIterationInvariantRate);
    fs::remove(sat);
    fs::remove(kup);
}
// A single pass is fixed because the search is long; otherwise the library would choose the count
// itself.
BENCHMARK(BM_VexproDefaultGrid)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
