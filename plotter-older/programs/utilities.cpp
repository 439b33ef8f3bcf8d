#include "plotter-older/programs/utilities.h"

#include <string_view>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

std::string last_extension = "*.dat";

} // namespace

void create_buffer_file() {
    std::string pattern = last_extension;
    curvista_dialogs::get_extension_box(pattern);
    if (cp::success_flag == 0)
        return;
    pattern = text(trim(pattern));
    last_extension = pattern;
    const std::string buffer =
        in_current_folder("data_" + (pattern.size() > 2 ? pattern.substr(2) : "") + ".buf");
    // The folder listed by the filesystem, never by a shell line built from typed text.
    const std::vector<std::string> names = rt::files_matching(text(cp::working_directory), pattern);
    std::string message;
    if (names.empty()) {
        rt::remove_file(buffer);
        message = " no data file with " + pattern + " extension in the current folder !";
    } else {
        std::string all;
        for (const std::string &n : names)
            all += n + "\n";
        cp::ios = rt::replace_file_text(buffer, all);
        if (cp::ios != 0) {
            macros::gestion_des_erreurs(buffer, "The buffer file cannot be written");
            return;
        }
        message = " data.buf buffer file has been created (" +
                  rt::write_fmt("(i4)", {static_cast<int>(names.size())}) +
                  " with files extension = " + pattern + ").";
    }
    curvista_seam::message_box(message, "Curvista", curvista_seam::MB_ICONINFORMATION);
    if (curvista_seam::message_box("Edit buffer file ?", "",
                                   curvista_seam::MB_YESNO | curvista_seam::MB_ICONQUESTION) ==
        curvista_seam::IDYES)
        edition_fichier(buffer);
}

void remove_empty_lines() {
    const curvista_seam::File_Filter filter{"All files", "*.*"};
    std::string chosen;
    if (curvista_seam::open_file_name(chosen, "Select a particular file:", cp::working_directory,
                                      {&filter, 1}, curvista_seam::OFN_FILEMUSTEXIST) == 0)
        return;
    chosen = text(chosen);
    if (!rt::file_exists(chosen))
        return;
    std::string name, folder;
    macros::get_name_directory(chosen, name, folder);
    const std::size_t dot = name.rfind('.');
    const std::string target =
        folder + (dot == std::string::npos
                      ? name + "_noemptylines"
                      : name.substr(0, dot) + "_noemptylines" + name.substr(dot));
    const int unit = rt::free_unit(60, 99);
    cp::ios = unit > 0 ? rt::open_unit(unit, chosen, {rt::Status::Old, rt::Action::Read}) : 1;
    std::string all, line;
    if (cp::ios == 0) {
        while ((cp::ios = rt::read_record(unit, line)) == 0)
            if (!trim(line).empty())
                all += text(line) + "\n";
        rt::close_unit(unit);
    }
    if (cp::ios > 0 || unit <= 0) {
        curvista_seam::message_box(chosen + " could not be read: nothing has been written.",
                                   "Curvista", curvista_seam::MB_ICONEXCLAMATION);
        return;
    }
    cp::ios = rt::replace_file_text(target, all);
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(target, "The file cannot be written");
        return;
    }
    curvista_seam::message_box(target + " has been created (all empty lines have been removed).",
                               "Curvista", curvista_seam::MB_ICONINFORMATION);
}

void get_time(float &seconds) {
    const rt::Date_Time t = rt::date_and_time();
    seconds = static_cast<float>(t.hour * 3600 + t.minute * 60 + t.second) +
              static_cast<float>(t.millisecond) * 0.001f;
}

} // namespace curvista_programs
