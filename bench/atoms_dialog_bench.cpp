// Opening the atoms dialog on a model of 16 phases and 830 atoms: every value of the phase
// shown is coloured by its code status, counted over all the model's codewords.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/resize/resize.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"

namespace {

namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
namespace t = lkrn_engine_tables;
namespace w = lkrn_winteracter;

// Drives the editor the way a session would: it starts the GUI kit, runs the editor on a scratch
// copy of an example, then reshapes the global engine tables before the timed loop. The loop opens
// the dialog on the last phase and unloads it again, so its time covers both steps. The setup
// order matters, because the tables are enlarged only after Start_Vosil has run on the example.
void BM_Open_Atoms_Dialog_830_Atoms(benchmark::State &state) {
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static storage keeps the argument array valid after this function returns.
    static char name[] = "atoms_dialog_bench";
    static char *argv[] = {name, nullptr};
    kit::kit_start(1, argv);
    const fs::path dir =
        fs::temp_directory_path() / ("atoms_dialog_bench." + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n" / f,
                      dir / f, fs::copy_options::overwrite_existing);
    ::setenv("KESTRAND", (dir / "kss").c_str(), 1);
    fs::current_path(dir);
    const std::vector<std::string> args = {"pbso4n"};
    lkrn_vosil::Start_Vosil(args);
    for (int ph = 2; ph <= t::Max_Phases; ++ph) {
        lkrn_resize::Copy_Phase(1);
        t::Nph = ph;
    }
    // 830 atoms, every value refined, every tenth number shared.
    for (int ph = 1; ph <= t::Max_Phases; ++ph)
        t::Phase_Header(ph).Nat = ph <= 14 ? 52 : 51;
    // The index a * 32 + s runs through consecutive values, so codes repeat every 2000 entries: a
    // = 1, s = 1 gives 33 and code 331.
    for (int a = 1; a <= t::Max_Atoms; ++a)
        for (int s = 1; s <= 32; ++s)
            t::Atom_Param_Table.code(a, s) = 10.0f * static_cast<float>((a * 32 + s) % 2000) + 1;
    for (auto _ : state) {
        lkrn_vosil::Open_Atoms_Dialog(t::Max_Phases);
        w::WDialogUnload(lkrn_vosil::Atoms_Info_Dialog);
    }
    w::WindowClose();
    fs::remove_all(dir);
}
BENCHMARK(BM_Open_Atoms_Dialog_830_Atoms)->Unit(benchmark::kMillisecond);

} // namespace
