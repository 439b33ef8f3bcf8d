/*
 * Connects supercell_main to a scroll window through the callbacks of a Supercell_Io: messages
 * become window lines, a wait reads a line there and drops it, console answers come from unit 5,
 * and the input file is picked in an open-file dialog.
 */
#include "tools/supercell/window/supercell_window.h"

#include "gui-kit/realwin.h"
#include "library/runtime/units.h"
#include "tools/supercell/supercell_var.h"

namespace supercell_window {

namespace rw = lkrn_realwin;

int supercell_window_main(const std::vector<std::string> &args) {
    const rw::Window window =
        rw::create_window("Super Cell", 0.2f, 0.04f, 0.6f, 0.45f, "courier", 8);
    supercell_var::Supercell_Io io;
    io.mess = [window](std::string_view line) { rw::write_scroll_line(window, line); };
    io.wait = [window] {
        std::string typed;
        rw::read_scroll_line(window, typed);
    };
    io.read_console = []() -> std::optional<std::string> {
        std::string line;
        // A failed read becomes nullopt, which the tolerance question takes as the end of the
        // asking.
        if (lkrn_runtime::read_record(5, line) != 0)
            return std::nullopt;
        return line;
    };
    io.choose_file = [](const std::string &folder) -> std::optional<std::string> {
        std::string name;
        const rw::File_Filter filters[] = {{"Input Supercell files", "*.sat; *.pic"}};
        if (rw::get_open_file_name(name, "Select input Supercell file:", folder, filters,
                                   rw::OFN_FILEMUSTEXIST) == 0)
            return std::nullopt;
        return name;
    };
    const int status = supercell_var::supercell_main(args, io);
    // The window may already be gone when the run returns, hence the test.
    if (rw::window_exists(window))
        rw::destroy_window(window);
    return status;
}

} // namespace supercell_window
