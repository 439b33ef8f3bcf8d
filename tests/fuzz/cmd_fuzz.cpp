// The older plotter's command files (.cmd), run as "curvista run.cmd" runs them with nobody at
// the desk: every keyword on its line, the data files its FILE and SUBSTRACT lines read, the
// conversions, shifts and saves; its messages written, not shown. The lines that open a window
// are left out: PLOT, the bitmap and PostScript exports, and the fits, which show their
// results in one.
// Input: the command file; a line "@@ name" starts a data file it may name. An input that
// names a folder ("/" or "..") is passed over, so that nothing is read or written outside the
// scratch folder.
// After a run no unit is left open, and the patterns held stay inside the store.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "gui-kit/kit_app.h"
#include "gui-kit/realwin.h"
#include "library/runtime/files.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "plotter-older/app/command_file.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/kit_fuzz_support.h"

namespace cp = curvista_params;
namespace fs = std::filesystem;

namespace {

// A line that opens a window: a word of it names a plot, an export of one or a fit.
bool draws(std::string_view line) {
    std::string up(line);
    std::transform(up.begin(), up.end(), up.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const char *word : {"PLOT", "BMP", "BITMAP", "PS", "POSTSCRIPT", "FIT"})
        if (up.find(word) != std::string::npos)
            return true;
    return false;
}

// The command file without its drawing lines, then the data files.
void write_input(std::string_view text) {
    std::string kept;
    bool command_file = true;
    for (std::string_view line : lkrn_fuzz::lines(text)) {
        if (lkrn_fuzz::is_file_marker(line))
            command_file = false;
        if (command_file && draws(line))
            continue;
        kept.append(line).append("\n");
    }
    lkrn_fuzz::write_files(kept, "run.cmd");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (::chdir(lkrn_fuzz::scratch().c_str()) != 0)
        lkrn_fuzz::broken("cannot enter the scratch folder");
    // The off-screen platform, as the program takes it with no display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "curvista";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    curvista_app::no_screen = true;
    cp::allocate_arrays();
    cp::allocate_tmp_arrays();
    curvista_app::install_kit_seam();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text = lkrn_fuzz::as_text(data, size);
    if (size > 65536 || text.find('/') != std::string_view::npos ||
        text.find("..") != std::string_view::npos)
        return 0;
    lkrn_fuzz::answer_kit_quietly();
    // What the program has at the start of a run: the defaults and no pattern.
    curvista_defaults::init_param();
    cp::sigma_arrays = false;
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    cp::curvista_directory = lkrn_fuzz::scratch().string();
    cp::command_line_mode = cp::command_file_mode = true;
    cp::buffer_file_mode = false;
    // The messages go to a console that keeps nothing.
    lkrn_runtime::open_text_unit(6);
    write_input(text);
    const int free_before = lkrn_runtime::free_unit(60, 99);
    curvista_app::run_command_file("run.cmd");
    lkrn_fuzz::check(lkrn_runtime::free_unit(60, 99) == free_before, "no unit left open");
    lkrn_fuzz::check(cp::NPAT >= 0 && cp::NPAT <= cp::Max_Patterns, "the pattern count");
    for (int p = 1; p <= cp::NPAT; ++p)
        lkrn_fuzz::check(cp::nombre_de_points(p) >= 0 && cp::nombre_de_points(p) <= cp::Max_Points,
                         "a pattern's points inside the store");
    lkrn_fuzz::check(!lkrn_realwin::window_exists(curvista_app::main_window), "no window opened");
    lkrn_runtime::close_all_units();
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(lkrn_fuzz::scratch(), ec))
        fs::remove_all(e.path(), ec);
    return 0;
}
