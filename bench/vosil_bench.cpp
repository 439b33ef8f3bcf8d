// The editor's Open then Save of the PbSO4 control file through the menu handlers, the file
// dialog answered through the kit's seam (the figure asked: under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/shell/vosil_main.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/winteracter.h"

namespace {

namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

void BM_Vosil_Open_Save(benchmark::State &state) {
    // Must precede kit_start, since Qt picks its platform when the application is created. Without
    // a display the benchmark then runs with no screen.
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static, because Qt needs the argument strings for the application's whole life.
    static char name[] = "vosil_bench";
    static char *argv[] = {name, nullptr};
    kit::kit_start(1, argv);
    // The process id keeps simultaneous runs in separate folders.
    const fs::path dir = fs::temp_directory_path() / ("vosil_bench." + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Works on copies, so that Save leaves the example files as they are.
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n" / f,
                      dir / f, fs::copy_options::overwrite_existing);
    ::setenv("KESTRAND", (dir / "kss").c_str(), 1);
    fs::current_path(dir);
    const std::string pcr = (dir / "pbso4n.pcr").string();
    // Every request gets the same path. The lambda holds pcr by reference, so pcr must live until
    // unscript_kit.
    kit::script_kit(
        [&pcr](const kit::Kit_Request &) {
            kit::Kit_Answer a;
            a.path = pcr;
            return std::optional<kit::Kit_Answer>(a);
        },
        nullptr);
    lkrn_vosil::Start_Vosil({});
    // One timed pass is an Open and a Save together.
    for (auto _ : state) {
        lkrn_vosil::Menu_Command(lkrn_vosil::Cmd_Open);
        lkrn_vosil::Menu_Command(lkrn_vosil::Cmd_Save);
    }
    w::WindowClose();
    kit::unscript_kit();
    fs::remove_all(dir);
}
BENCHMARK(BM_Vosil_Open_Save)->Unit(benchmark::kMillisecond);

} // namespace
