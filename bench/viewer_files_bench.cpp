// The viewer files of one cycle at the engine's capacity: 16 phases of 830
// atoms in all (the last phase magnetic, drawn in the first phase's file), each
// atom with a display note, written to files as the cycle loop writes them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/export/studio_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;

// Fills the engine's global tables directly, so no control file has to be read first. Phases and
// atoms are numbered from 1, the C++ arrays from 0, hence the "- 1" in each index.
void set_up_phases() {
    t::Nph = 16;
    // Counts atoms across all phases, while i restarts in each: atom 1 of phase 2 has a = 53.
    int a = 0;
    for (int ph = 1; ph <= 16; ++ph) {
        auto &h = t::Phase_Header[static_cast<std::size_t>(ph - 1)];
        // 14 phases of 52 atoms and 2 of 51 give 728 + 102 = 830.
        h.Nat = ph <= 14 ? 52 : 51;
        h.Jbt = ph == 16 ? 1 : 0;
        h.Name = ph == 1 ? "Host phase magph16 VIEW 1 0 0 BKG WHITE" : "Phase";
        auto &s = t::Phase_Symmetry[static_cast<std::size_t>(ph - 1)];
        s.Spg_Symbol = "P n m a";
        lkrn_crystallographic_symmetry::Set_SpaceGroup("P n m a", s.Space_Group);
        s.Cen = 2;
        lkrn_crystal_metrics::set_crystal_cell(
            {8.48f, 5.397f, 6.958f}, {90, 90, 90},
            t::Phase_Cell_Type[static_cast<std::size_t>(ph - 1)]);
        t::Cell_Info[static_cast<std::size_t>(ph - 1)] =
            "# DISPLAY MULTIPLE BOX -0.1 1.1 -0.1 1.1 0 1";
        for (int i = 1; i <= h.Nat; ++i) {
            ++a;
            const auto ai = static_cast<std::size_t>(a - 1);
            t::Atom[ai] = "A" + std::to_string(i);
            t::Typ[ai] = ph == 16 ? "MFE3" : "PB";
            t::Atom_Comment[ai] = "# COLOR DARKGREEN RADIUS 0.4 BOND A1 A2 0 3.0";
            t::N_t[ai] = ph == 16 ? 1 : 0;
            t::Mag[ai] = 1;
            // The table accessor takes the 1-based atom number a, not ai. Values run from 0.02 (i
            // = 1, sl = 1) to 0.64 (i = 52, sl = 12).
            for (int sl = 1; sl <= 12; ++sl)
                t::Atom_Param_Table.value(a, sl) = 0.01f * static_cast<float>(i + sl);
        }
    }
}

void BM_ViewerFilesOfOneCycle(benchmark::State &state) {
    // Set-up and folder creation stay outside the state loop, so only the writing is timed.
    set_up_phases();
    const auto dir = std::filesystem::temp_directory_path() / "lkrn_viewer_bench";
    std::filesystem::create_directories(dir);
    const std::string code = (dir / "run").string();
    for (auto _ : state)
        lkrn_studio_file::Write_Viewer_Files(code, [](int) { return false; });
    // Runs after the last timed pass, so the deletion does not count either.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ViewerFilesOfOneCycle)->Unit(benchmark::kMillisecond);

} // namespace
