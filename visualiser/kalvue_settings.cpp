/*
 * Keeps the last working folder between runs and moves the process into it at start-up.
 * Kalvue_Settings holds what the functions share: reading records the start folder that writing
 * later returns to, and the path function sets the separator used to split the command-line
 * argument. The command-line step, run after the read, overrides the remembered folder because the
 * later change wins.
 */
#include "visualiser/kalvue_settings.h"

#include <filesystem>
#include <system_error>

#include "library/foundation/settings_value.h"
#include "library/foundation/string_util.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_visualiser {

namespace fs = std::filesystem;

namespace {

constexpr int Settings_Unit = 10;

void change_folder(const std::string &folder) {
    std::error_code ec;
    fs::current_path(folder, ec); // a folder that cannot be entered leaves us where we are
}

std::string working_folder() {
    std::error_code ec;
    const fs::path p = fs::current_path(ec);
    return ec ? std::string() : p.string();
}

} // namespace

std::string Kalvue_Settings_Path() {
    Kalvue_Settings_Type &s = Kalvue_Settings;
    // Refreshed at each call, so the test on suite_folder in Write_Kalvue_Settings sees the same
    // folder this path was built from.
    s.suite_folder = lkrn_runtime::suite_folder().value_or("");
    s.separator = lkrn_runtime::Path_Separator;
    s.os_tag = std::string(lkrn_runtime::Os_Tag);
    const std::string sep(1, s.separator);
    if (!s.suite_folder.empty())
        return lkrn_text::trimmed(s.suite_folder) + sep + "kalv.set";
    const std::string home = lkrn_runtime::home_folder().value_or("");
    return lkrn_text::trimmed(home) + sep + ".kss" + sep + "kalv.set";
}

void Read_Kalvue_Settings() {
    Kalvue_Settings_Type &s = Kalvue_Settings;
    s.settings_path = Kalvue_Settings_Path();
    s.start_folder = working_folder();
    std::error_code ec;
    if (!fs::is_regular_file(s.settings_path, ec))
        return;
    namespace rt = lkrn_runtime;
    if (rt::open_unit(Settings_Unit, s.settings_path,
                      {.status = rt::Status::Old, .action = rt::Action::Read}) != 0)
        return;
    // Whole lines: a long folder must come back as it was written.
    for (std::string line; rt::read_record(Settings_Unit, line) == 0;) {
        const std::string text(lkrn_text::trim(line));
        if (text.empty() || text[0] == '!')
            continue;
        // Five characters in either case are enough: LastDirectory = /data/run1 gives lastd, and
        // the text after the equals sign is the folder. If several lines match, they are followed
        // in turn and the last stays in last_folder.
        if (lkrn_string_utilities::l_case(text.substr(0, 5)) != "lastd")
            continue;
        const std::size_t eq = text.find('=');
        s.last_folder = lkrn_settings_value::settings_name_read(
            eq == std::string::npos ? text : lkrn_text::trimmed(text.substr(eq + 1)));
        if (!s.last_folder.empty())
            change_folder(s.last_folder);
    }
    rt::close_unit(Settings_Unit);
}

void Read_Kalvue_Command_Line(const std::vector<std::string> &arguments) {
    Kalvue_Settings_Type &s = Kalvue_Settings;
    s.command_line_folder.clear();
    if (arguments.empty())
        return;
    const std::string &arg = arguments.front();
    // With / as separator, /data/run1/a.lkf gives /data/run1, while a bare a.lkf leaves the
    // working folder alone.
    const std::size_t cut = arg.rfind(s.separator);
    if (cut != std::string::npos)
        s.command_line_folder = lkrn_text::trimmed(arg.substr(0, cut));
    if (!s.command_line_folder.empty())
        change_folder(s.command_line_folder);
}

int Write_Kalvue_Settings() {
    Kalvue_Settings_Type &s = Kalvue_Settings;
    s.settings_path = Kalvue_Settings_Path();
    // Only the folder under home may need creating. An error here is passed over, since the write
    // below returns its own status.
    if (s.suite_folder.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(s.settings_path).parent_path(), ec);
    }
    // Taken before the return to the start folder, which would otherwise be saved in its place.
    s.last_folder = working_folder();
    const std::string text = "! Last Working Directory \n  LastDirectory = " +
                             lkrn_settings_value::settings_name_text(s.last_folder) + "\n   \n";
    const int status = lkrn_runtime::replace_file_text(s.settings_path, text);
    if (!s.start_folder.empty())
        change_folder(s.start_folder);
    return status;
}

} // namespace lkrn_visualiser
