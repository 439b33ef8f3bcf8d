// The plot saved as a Windows bitmap, drawn off screen exactly as on screen.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace fs = std::filesystem;
namespace rw = lkrn_realwin;
namespace seam = curvista_seam;

namespace {

// The command files' name: the data file's, its extension replaced; a dot in a folder name
// is not an extension.
std::string command_file_bitmap() {
    const std::string name(lkrn_text::trim_right(cp::current_file_name));
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "curvista_bmp.BMP";
    return name.substr(0, dot) + ".BMP";
}

// A new file beside the target, so that the target is only replaced by a complete picture.
std::string scratch_name(const std::string &target) {
    return target + ".new" + lkrn_runtime::write_fmt("(i0)", {static_cast<int>(::getpid())});
}

} // namespace

void create_bmp_file(std::string_view mode) {
    const bool interactive = lkrn_text::trim_right(mode).empty();
    std::string path, shown_name;
    if (interactive) {
        std::string chosen;
        const seam::File_Filter filter{"Bitmap file", "*.BMP"};
        if (!seam::save_file_name(chosen, "Select a file name to save as Bitmap file:",
                                  cp::working_directory, {&filter, 1}))
            return;
        cp::bmp_file_name = cp::current_file_name = chosen;
        chosen = std::string(lkrn_text::trim_right(chosen));
        if (chosen.empty())
            return;
        // The extension is looked for in the file's name: a folder may hold a ".".
        std::string folder;
        macros::get_name_directory(chosen, shown_name, folder);
        if (shown_name.find('.') == std::string::npos) {
            chosen += ".BMP";
            shown_name += ".BMP";
        }
        if (!folder.empty())
            cp::working_directory = folder;
        path = chosen;
    } else {
        path = command_file_bitmap();
        std::string folder;
        macros::get_name_directory(path, shown_name, folder);
    }
    // Whether the folder takes the file is tried on a scratch file, never on the target.
    const std::string scratch = scratch_name(path);
    namespace rt = lkrn_runtime;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, scratch, {rt::Status::Replace, rt::Action::Write}) != 0) {
        detail::message("! Error opening the " + shown_name + " file !");
        return;
    }
    rt::close_unit(unit);
    const int width = static_cast<int>(
        std::lround(cp::screen_width * cp::main_window_width / cp::main_window_height));
    const int height = static_cast<int>(std::lround(cp::screen_height));
    const rw::Window bitmap = rw::create_bitmap(width, height);
    rw::Graphics_Context gc = rw::bitmap_context(bitmap);
    curvista_render::plot_patterns(gc);
    rw::end_direct_draw(gc);
    std::error_code ec;
    bool saved = rw::save_bitmap(bitmap, scratch);
    if (saved) {
        fs::rename(scratch, path, ec);
        saved = !ec;
    }
    if (!saved) {
        fs::remove(scratch, ec);
        detail::message("! Unable to save as Bitmap file !");
        return;
    }
    if (!interactive)
        return;
    detail::message("Bitmap " + shown_name + " file has been created");
    // The viewer opens the file just written, its extension included.
    cp::bmp_file_name = cp::current_file_name = path;
    curvista_hooks::call("launch_appli", launch_appli, "BMP");
}

} // namespace curvista_dialogs
