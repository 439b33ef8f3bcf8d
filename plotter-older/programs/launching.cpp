#include "plotter-older/programs/launching.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "gui-kit/kit_seam.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Caption = "Curvista message:";

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

void log(std::string_view line) {
    if (cp::write_log)
        curvista_log::write_log_file(line);
}

bool is_user_program(int program_number) {
    return program_number > cp::Nb_Built_In_Programs &&
           program_number <= cp::Nb_Built_In_Programs + cp::Nb_User_Programs;
}

bool starts_with(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

} // namespace

Hooks &hooks() {
    static Hooks h;
    return h;
}

std::string unquoted_program(std::string_view setting) {
    std::string_view s = trim(setting);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = trim(s.substr(1, s.size() - 2));
    return std::string(s);
}

std::string quoted_command(std::string_view program, std::optional<std::string_view> file) {
    std::string c = "\"" + text(program) + "\"";
    if (file)
        c += " \"" + text(*file) + "\"";
    return c;
}

bool program_exists(std::string_view setting) {
    const std::string name = unquoted_program(setting);
    if (name.empty())
        return false;
    std::error_code ec;
    if (name.find('/') != std::string::npos)
        return fs::is_regular_file(name, ec);
    const char *path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        dirs.remove_prefix(colon + 1);
    }
}

std::string in_current_folder(std::string_view name) {
    const std::string folder = text(cp::working_directory);
    if (folder.empty())
        return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

bool start_program(const std::vector<std::string> &arguments, bool wait,
                   std::string_view command_text) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Process;
    r.arguments = arguments;
    r.wait = wait;
    std::error_code ec;
    const std::string folder = text(cp::working_directory);
    if (!folder.empty() && fs::is_directory(folder, ec))
        r.working_folder = folder;
    const kit::Kit_Answer a = kit::kit_ask(r);
    if (a.error == 0)
        return true;
    curvista_seam::message_box("Unable to spawn process: " + std::string(command_text), Caption,
                               curvista_seam::MB_ICONSTOP);
    return false;
}

void set_run_redo(std::string_view command_text, const std::vector<std::string> &arguments,
                  bool wait) {
    cp::redo_command = std::string(command_text.substr(0, 256));
    redo_arguments = arguments;
    redo_wait = wait;
    curvista_hooks::call("update_toolbar_redo", hooks().update_toolbar_redo,
                         trim_right(cp::redo_command));
}

void set_redo(std::string_view command_text, const std::vector<std::string> &arguments, bool wait) {
    set_run_redo(command_text, arguments, wait);
    cp::redo_after_run = false;
    redo_copy_new = false;
}

void redo() {
    if (redo_arguments.empty() || trim(cp::redo_command).empty())
        return;
    start_program(redo_arguments, redo_wait, trim_right(cp::redo_command));
}

void get_dos_arguments(int program_number, std::string &command, std::vector<std::string> &words,
                       Arguments &arguments) {
    for (std::string &a : arguments)
        a.clear();
    int n = cp::nb_dos_arg(program_number);
    if (n == 0) {
        cp::dialog_ok = true;
        return;
    }
    const std::string program = words.empty() ? std::string() : words.front();
    const bool inel = starts_with(program, "inel");
    if (inel) {
        cp::nb_dos_arg(program_number) = 2;
        n = 2;
    }
    const bool peacok = program == "peacok" || starts_with(program, "peacok ");
    std::string user_name;
    if (is_user_program(program_number))
        user_name =
            macros::u_case(trim(cp::user_progr_name(program_number - cp::Nb_Built_In_Programs)));
    const bool cut_at_dot = starts_with(user_name, "INEL") || starts_with(user_name, "MCMAILLE");
    for (int k = 1; k <= n && k <= 3; ++k) {
        const std::string title = "Select argument " + lkrn_runtime::write_fmt("(i1)", {k}) +
                                  " for " + text(command) + ": ";
        std::vector<curvista_seam::File_Filter> filter;
        if (inel)
            filter.push_back(k == 1 ? curvista_seam::File_Filter{"Raw INEL data file", "*.dat"}
                                    : curvista_seam::File_Filter{"INEL calibration file", "*.cal"});
        else if (peacok)
            filter.push_back({"Raw INEL data file", "*.dat"});
        std::string chosen;
        if (curvista_seam::open_file_name(chosen, title, cp::working_directory, filter) == 0) {
            cp::dialog_ok = false;
            for (std::string &a : arguments)
                a.clear();
            return;
        }
        cp::dialog_ok = true;
        std::string name, folder;
        macros::get_name_directory(trim_right(chosen), name, folder);
        cp::working_directory = folder;
        if (cut_at_dot && name.find('.') != std::string::npos)
            name.erase(name.find('.'));
        arguments[static_cast<std::size_t>(k - 1)] = name;
    }
    std::string joined;
    for (int k = 1; k <= n && k <= 3; ++k) {
        const std::string &a = arguments[static_cast<std::size_t>(k - 1)];
        joined = text(joined) + " " + text(a);
        words.push_back(text(a));
    }
    command = (text(command) + " " + joined.substr(0, 256)).substr(0, 512);
}

bool execute_dos_progr(const std::vector<std::string> &words, std::string &script_path) {
    const bool in_plotter_folder = cp::curvista_env_set && !trim(cp::curvista_directory).empty();
    script_path = in_plotter_folder ? text(cp::curvista_directory).substr(0, 256) + "/cvl_temp.sh"
                                    : in_current_folder("cvl_temp.sh");
    std::string script;
    if (in_plotter_folder) {
        std::string folder = text(cp::working_directory);
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (!folder.empty())
            script += "cd " + lkrn_runtime::shell_quoted(folder) + "\n";
    }
    std::string line;
    for (const std::string &w : words)
        line += (line.empty() ? "" : " ") + lkrn_runtime::shell_quoted(w);
    script += line + "\n";
    // Written whole or not at all: a half script, or the previous run's, must never run.
    cp::ios = lkrn_runtime::replace_file_text(script_path, script);
    if (cp::ios == 0)
        return true;
    curvista_seam::message_box(
        "Define an environment variable for Curvista in the Curvista.set file",
        "Curvista message: ! Problem to create cvl_temp.sh file !",
        curvista_seam::MB_ICONEXCLAMATION);
    log(" => WARNING: Problem to create cvl_temp.sh file ! ");
    log("             Please Define an environment variable for Curvista in the Curvista.set file");
    log("");
    return false;
}

bool start_console_program(int program_number, std::string &command,
                           std::vector<std::string> &words, Arguments &arguments, bool wait) {
    get_dos_arguments(program_number, command, words, arguments);
    std::string script;
    if (!execute_dos_progr(words, script))
        return false;
    return start_program({"/bin/sh", script}, wait, text(command));
}

void execute(int program_number, std::string_view program, Arguments &arguments,
             std::optional<std::string_view> file) {
    std::string command = quoted_command(program, file).substr(0, 512);
    std::vector<std::string> words{unquoted_program(program)};
    if (file)
        words.push_back(text(*file));
    set_redo(command, words);
    const std::string mode = cp::version(program_number);
    if (!mode.empty() && mode[0] == 'D') {
        // Run even after a cancelled argument dialog: the command then has no argument.
        start_console_program(program_number, command, words, arguments);
        return;
    }
    start_program(words, false, command);
}

void select_exe_file_to_run(std::string_view kind) {
    curvista_seam::File_Filter filter{"executable file", "*"};
    std::string title = "Select an .EXE file to run";
    std::string log_line = "> Selected and launch .EXE file:";
    if (kind == "bat") {
        filter = {"script file", "*.sh;*.bat"};
        title = "Select a script .bat file to run";
        log_line = "> Selected and launch .bat file:";
    } else if (kind == "cmd") {
        filter = {"Curvista command file", "*.cmd"};
        title = "Select a Curvista .CMD command file to run";
        log_line = "> Selected and run Curvista command file .CMD:";
    }
    std::string chosen;
    if (curvista_seam::open_file_name(chosen, title, cp::working_directory, {&filter, 1}) == 0)
        return;
    chosen = text(chosen);
    std::string name, folder;
    macros::get_name_directory(chosen, name, folder);
    cp::working_directory = folder;
    std::vector<std::string> words;
    std::string command = "\"" + chosen + "\"";
    if (kind == "cmd") {
        words = {"curvista", chosen};
        command = "curvista " + command;
    } else if (kind == "bat") {
        words = {"/bin/sh", chosen};
    } else {
        words = {chosen};
    }
    start_program(words, false, command);
    log(log_line);
    log("          " + chosen);
}

namespace {

// A system application of the settings split into its words once; refused, naming the
// setting, while it is blank: there is no system default to guess on this system.
void start_system_application(const std::string &setting, std::string_view what,
                              std::string_view key) {
    const std::vector<std::string> words = lkrn_runtime::command_words(setting);
    if (words.empty()) {
        const std::string message = "! No " + std::string(what) + " defined: set \"" +
                                    std::string(key) +
                                    " =\" in the [SYSTEM APPLICATIONS] section of Curvista.set !";
        curvista_seam::message_box(message,
                                   "Curvista message: ", curvista_seam::MB_ICONEXCLAMATION);
        log(" => " + message);
        log("");
        return;
    }
    start_program(words, false, text(trim(setting)));
}

} // namespace

void open_dos_window() {
    start_system_application(curvista_settings::terminal_program, "terminal", "Terminal");
}

void run_calculator() {
    start_system_application(curvista_settings::calculator_program, "calculator", "Calculator");
}

void get_environment_variables() {
    auto line = [](std::string_view name, std::string &folder, bool &defined) {
        std::string value = text(lkrn_runtime::get_environment(name).value_or(""));
        value = std::string(trim(value));
        if (value.empty()) {
            defined = false;
            return " " + std::string(name) + ":  not defined";
        }
        if (value.size() > 1 && value.back() == '/')
            value.pop_back();
        folder = value;
        defined = true;
        return " " + std::string(name) + ":   " + value;
    };
    const std::string line1 = line("CURVISTA", cp::curvista_directory, cp::curvista_env_set);
    const std::string line2 = line("KESTRAND", cp::kestrand_directory, cp::kestrand_env_set);
    curvista_seam::message_box(
        ("\n     " + line1 + "\n     " + line2).substr(0, 1024),
        "Curvista message: Environment variables:", curvista_seam::MB_ICONINFORMATION);
}

} // namespace curvista_programs
