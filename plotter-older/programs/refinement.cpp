#include "plotter-older/programs/refinement.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "gui-kit/kit_seam.h"
#include "library/runtime/clock.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/folders.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/sequential.h"
#include "plotter-older/programs/sequential_plots.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Message = "Curvista message: ";
constexpr std::string_view Warning = "Curvista warning :";

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

std::string before_last_dot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
}

std::string with_separator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool is_shortcut(std::string_view program) {
    return program.find(".lnk") != std::string_view::npos;
}

// A name as the refinement program, started in the working folder, will see it.
std::string here(std::string_view name) {
    return name.find('/') == 0 ? std::string(name) : in_current_folder(name);
}

int open_for_reading(const std::string &file) {
    const int unit = rt::free_unit(60, 99);
    if (unit < 0) {
        cp::ios = 1;
        return -1;
    }
    cp::ios = rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read});
    return cp::ios == 0 ? unit : -1;
}

// Reads the two lines of the last-run file; false when it is missing or unreadable, with
// the report of a failed read.
bool read_last_run(std::string &folder, std::string &code, bool report) {
    const std::string file = last_run_file();
    if (!rt::file_exists(file))
        return false;
    const int unit = open_for_reading(file);
    if (unit < 0) {
        if (report)
            macros::gestion_des_erreurs(file);
        return false;
    }
    std::string first, second;
    cp::ios = rt::read_record(unit, first);
    if (cp::ios == 0)
        cp::ios = rt::read_record(unit, second);
    rt::close_unit(unit);
    if (cp::ios != 0) {
        if (report && cp::ios > 0)
            macros::gestion_des_erreurs(file);
        return false;
    }
    folder = std::string(trim(first));
    code = std::string(trim(second));
    return true;
}

// The job line of the control file; false (after the report, or quietly at its end) when
// there is none.
bool read_job(const std::string &control, int &job) {
    const int unit = open_for_reading(control);
    if (unit < 0) {
        macros::gestion_des_erreurs(control, "\"OPEN file\" error");
        return false;
    }
    std::string line;
    cp::ios = rt::read_record(unit, line);
    if (cp::ios != 0) {
        if (cp::ios > 0)
            macros::gestion_des_erreurs(control, "\"READ line\" error");
        rt::close_unit(unit);
        return false;
    }
    bool found = false;
    while ((cp::ios = rt::read_record(unit, line)) == 0) {
        if (line.starts_with("!") || line.starts_with("W_PAT"))
            continue;
        if (line.starts_with("NPATT")) {
            pcr_multi_pattern = true;
            int n = 0;
            cp::ios = rt::read_list(std::string_view(line).substr(5), {n});
            if (cp::ios != 0) {
                cp::ios = 1;
                macros::gestion_des_erreurs(control, "\"NPATT\" count");
                rt::close_unit(unit);
                return false;
            }
            pcr_pattern_count = n;
            continue;
        }
        cp::ios = rt::read_list(line, {job});
        if (cp::ios != 0) {
            cp::ios = 1;
            macros::gestion_des_erreurs(control);
            rt::close_unit(unit);
            return false;
        }
        found = true;
        break;
    }
    rt::close_unit(unit);
    return found;
}

std::string hashes() {
    return "!" + std::string(80, '#');
}

void append_history(const std::string &code, const std::string &control) {
    const std::string file = in_current_folder(code + "_pcr_history.lst");
    const int out = rt::free_unit(60, 99);
    if (out < 0 ||
        rt::open_unit(out, file, {rt::Status::Unknown, rt::Action::Write, rt::Position::Append}) !=
            0)
        return;
    const rt::Date_Time t = rt::date_and_time();
    rt::write_record(out, hashes());
    rt::write_record(out, rt::write_fmt("(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)",
                                        {"! Date: ", t.day, "/", t.month, "/", t.year,
                                         "     Time: ", t.hour, ":", t.minute, ":", t.second}));
    rt::write_record(out, hashes());
    const int in = open_for_reading(control);
    if (in < 0) {
        macros::gestion_des_erreurs(control, "\"OPEN PCR file\" error");
    } else {
        std::string line;
        while ((cp::ios = rt::read_record(in, line)) == 0)
            rt::write_record(out, trim_right(line));
        if (cp::ios > 0)
            macros::gestion_des_erreurs(control, "\"OPEN PCR file\" error");
        rt::close_unit(in);
    }
    rt::write_record(out, hashes());
    rt::close_unit(out);
}

void update_redo_tip() {
    curvista_hooks::call("update_toolbar_redo", hooks().update_toolbar_redo,
                         trim_right(cp::redo_command));
}

void copy_new_onto_pcr() {
    rt::copy_file(here(redo_copy_source), here(redo_copy_target));
    if (cp::copy_new_to_pcr_box)
        curvista_seam::message_box(
            "Kestrand input file .NEW is copied to .PCR file before launching Kestrand", Message);
}

} // namespace

bool spawn_quietly(const std::vector<std::string> &words, bool wait) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Process;
    r.arguments = words;
    r.wait = wait;
    std::error_code ec;
    const std::string folder = text(cp::working_directory);
    if (!folder.empty() && fs::is_directory(folder, ec))
        r.working_folder = folder;
    return kit::kit_ask(r).error == 0;
}

Refinement_Hooks &refinement_hooks() {
    static Refinement_Hooks h;
    return h;
}

std::string last_run_file() {
    return text(cp::kestrand_directory) + "/.kestrand_dir";
}

int lecture_kestrand_tmp() {
    std::string file = rt::stop_request_file();
    if (file.find('/') == std::string::npos)
        file = in_current_folder(file);
    if (!rt::file_exists(file))
        return 0;
    const int unit = open_for_reading(file);
    if (unit < 0)
        return 0;
    std::string line;
    const int r = rt::read_record(unit, line);
    rt::close_unit(unit);
    if (r != 0)
        return 0;
    line.resize(std::min<std::size_t>(line.size(), 256));
    const std::string_view t = trim(line);
    if (t == "WAITING COMMAND")
        return 0;
    if (t == "NORMAL END OF KESTRAND")
        return 1;
    return -1;
}

void working_folder_from_last_run() {
    if (!cp::kestrand_env_set) {
        curvista_seam::message_box("No KESTRAND environment variable has been defined: ", Message);
    } else if (rt::file_exists(last_run_file())) {
        const int unit = open_for_reading(last_run_file());
        if (unit >= 0) {
            std::string first;
            cp::ios = rt::read_record(unit, first);
            if (cp::ios > 0)
                macros::gestion_des_erreurs(last_run_file());
            else if (cp::ios == 0 && !trim(first).empty())
                cp::working_directory = with_separator(std::string(trim(first)));
            rt::close_unit(unit);
        }
    }
}

void run_kestrand(const std::function<void()> &before_run) {
    working_folder_from_last_run();
    if (cp::follow_tks_folder)
        curvista_folders::get_tks_working_directory();
    std::string program = unquoted_program(cp::kestrand_program);
    bool shortcut = is_shortcut(program);

    const curvista_seam::File_Filter filter{"PCR files", "*.PCR;*.NEW"};
    std::string chosen;
    if (curvista_seam::open_file_name(chosen, "Select Kestrand input file", cp::working_directory,
                                      {&filter, 1}) == 0)
        return;
    std::string name = text(chosen);
    if (!shortcut) {
        std::string folder;
        macros::get_name_directory(text(chosen), name, folder);
        cp::working_directory = folder;
    }
    // The name keeps its case: Linux file names are case-sensitive.
    chosen_path = name;
    redo_copy_source.clear();
    redo_copy_target.clear();

    const std::string extension =
        macros::l_case(name.size() >= 3 ? std::string_view(name).substr(name.size() - 3) : name);
    const std::size_t dot = name.rfind('.');
    const std::string up_to_dot = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    if (extension == "new") {
        redo_copy_source = name;
        redo_copy_target = up_to_dot + "pcr";
        redo_copy_new = true;
        name = redo_copy_target;
        copy_new_onto_pcr();
    } else if (extension != "pcr") {
        const std::string stem = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0);
        curvista_seam::message_box(("Incorrect Kestrand input file: the corresponding " +
                                    stem.substr(0, 207) + "PCR file will be used")
                                       .substr(0, 256),
                                   Message);
        redo_copy_new = false;
        name = up_to_dot + "pcr";
    } else {
        redo_copy_new = false;
    }
    cp::pcr_file_name = name;
    const std::string code = before_last_dot(name);

    pcr_multi_pattern = false;
    pcr_pattern_count = 0;
    int job = 0;
    if (!read_job(here(name), job))
        return;

    std::string data_file;
    if (job != 2 && job != 3 && job != -3 && !pcr_multi_pattern) {
        static constexpr const char *endings[] = {".dat", ".uxd", ".int", "1.int",
                                                  ".acq", ".udf", ".csv", ".xrdml"};
        bool found = false;
        for (const char *e : endings) {
            if (rt::file_exists(here(code + e))) {
                found = true;
                if (std::string_view(e) != "1.int")
                    data_file = code + e;
                break;
            }
        }
        if (!found) {
            const curvista_seam::File_Filter data{
                "data files", "*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml"};
            std::string picked;
            if (curvista_seam::open_file_name(picked, "Select Kestrand data file",
                                              cp::working_directory, {&data, 1}) == 0)
                return;
            data_file = text(picked);
            if (!shortcut) {
                std::string folder;
                macros::get_name_directory(text(picked), data_file, folder);
                cp::working_directory = folder;
            }
        }
    }
    if (before_run) {
        // The reset reads the settings again: the program is the one they name now.
        before_run();
        program = unquoted_program(cp::kestrand_program);
        shortcut = is_shortcut(program);
    }

    if (cp::kestrand_env_set && rt::file_exists(last_run_file())) {
        cp::ios = rt::replace_file_text(last_run_file(),
                                        text(cp::working_directory) + "\n" + code + "\n");
        if (cp::ios != 0) {
            macros::gestion_des_erreurs(last_run_file());
            return;
        }
    }
    if (cp::pcr_history)
        append_history(code, here(name));

    std::string command = "\"" + text(cp::kestrand_program) + "\" " + code;
    std::vector<std::string> words{program, code};
    if (!data_file.empty()) {
        command += " " + data_file;
        words.push_back(data_file);
    }
    cp::redo_after_run = true;
    const std::string mode = cp::version(cp::kestrand_entry);
    if (!mode.empty() && mode[0] == 'D') {
        Arguments arguments;
        get_dos_arguments(cp::kestrand_entry, command, words, arguments);
        std::string script;
        if (!execute_dos_progr(words, script))
            return;
        words = {"/bin/sh", script};
        set_run_redo(command, words, true);
        if (!spawn_quietly(words, true)) {
            curvista_seam::message_box(
                "Kestrand can not be launched : Is " + script + " really exists?", Warning);
            return;
        }
    } else {
        set_run_redo(command, words, true);
        if (!spawn_quietly(words, true)) {
            curvista_seam::message_box(
                "Kestrand can not be launched : Is " + program + " really exists?", Warning);
            return;
        }
    }
    after_kestrand();
}

void get_dernier_fichier_pcr() {
    refinement_io_ok = false;
    std::string folder, code;
    if (!read_last_run(folder, code, false) || folder.size() >= 256)
        return;
    folder = with_separator(folder);
    if (!is_shortcut(cp::kestrand_program))
        cp::pcr_file_name = folder + code + ".pcr";
    refinement_io_ok = true;
    const std::string stem = before_last_dot(text(cp::pcr_file_name));
    cp::data_file_name = stem + (pcr_pattern_count < 2 || !pcr_multi_pattern ? ".PRF" : "_1.PRF");
    cp::last_profile_file_name = cp::data_file_name;
}

void trace_dernier_fichier_prf() {
    // The refinement program writes its profile file as code.prf, where the name asked for
    // says .PRF.
    if (const std::string named = text(cp::data_file_name);
        !rt::file_exists(named) && named.ends_with(".PRF") &&
        rt::file_exists(named.substr(0, named.size() - 4) + ".prf")) {
        cp::data_file_name = named.substr(0, named.size() - 4) + ".prf";
        if (text(cp::last_profile_file_name) == named)
            cp::last_profile_file_name = cp::data_file_name;
    }
    refinement_io_ok = false;
    if (rt::file_exists(text(cp::data_file_name))) {
        const std::string data = cp::data_file_name, control = cp::pcr_file_name,
                          profile = cp::last_profile_file_name, redo = cp::redo_command;
        const int count = pcr_pattern_count;
        const bool multi = pcr_multi_pattern, after = cp::redo_after_run,
                   box = cp::copy_new_to_pcr_box;
        const std::vector<std::string> redo_words = redo_arguments;
        const bool wait = redo_wait;
        curvista_seam::reinitialisation();
        cp::data_file_name = data;
        cp::pcr_file_name = control;
        cp::last_profile_file_name = profile;
        cp::redo_command = redo;
        cp::redo_after_run = after;
        cp::copy_new_to_pcr_box = box;
        redo_arguments = redo_words;
        redo_wait = wait;
        pcr_pattern_count = count;
        pcr_multi_pattern = multi;
        cp::current_format = 101;
        update_redo_tip();
        cp::NPAT = 0;
        curvista_result_files::lecture_rietveld_file();
        cp::room_for_extra = cp::NPAT + 1 != cp::Max_Patterns;
        refinement_io_ok = cp::success_flag == 1;
        if (refinement_io_ok) {
            cp::zoom_active = false;
            if (pcr_pattern_count > 1) {
                cp::prf_button_state = 0;
                curvista_hooks::call("modif_toolbar", refinement_hooks().modif_toolbar, "prf");
            }
            curvista_seam::redraw();
        }
        curvista_seam::update_menus();
    }
    curvista_hooks::call("menu_enable", refinement_hooks().menu_enable, Reload_Rietveld_Entry,
                         false);
}

void launch_ks_studio(std::string_view mode) {
    std::string folder = text(cp::working_directory), code;
    if (cp::kestrand_env_set) {
        std::string f;
        if (read_last_run(f, code, true))
            folder = f;
    }
    const std::string m(mode.substr(0, 4));
    const std::string proposed = with_separator(folder) + code + "1.kst";
    if (m == "auto") {
        if (trim(viewer_file).empty()) {
            viewer_file = proposed;
            if (!rt::file_exists(viewer_file))
                return;
        }
    } else {
        if (trim(viewer_file).empty())
            viewer_file = proposed;
        if (!rt::file_exists(text(viewer_file))) {
            if (!spawn_quietly({"ks_studio"}, false))
                curvista_seam::message_box(
                    "Program can not be launched : Is 'ks_studio' really exists?", Warning);
            return;
        }
        const curvista_seam::File_Filter filter{"KST files for KS_studio", "*.KST"};
        std::string picked = viewer_file;
        if (curvista_seam::open_file_name(picked, "Select Ks_studio file", with_separator(folder),
                                          {&filter, 1}) == 0)
            return;
        viewer_file = text(picked);
    }
    const std::vector<std::string> words{"ks_studio", text(viewer_file)};
    // After a run, Redo repeats the viewer and then the after-run actions again.
    if (m == "auto")
        set_run_redo("ks_studio " + text(viewer_file), words);
    else
        set_redo("ks_studio " + text(viewer_file), words);
    spawn_quietly(words, false);
}

void after_kestrand() {
    bool search_failed = false;
    if (cp::plot_prf_after_run) {
        if (!cp::kestrand_env_set) {
            curvista_seam::message_box(
                "No KESTRAND environment variable defined : PRF file cannot be displayed !",
                Message);
        } else {
            get_dernier_fichier_pcr();
            if (refinement_io_ok)
                trace_dernier_fichier_prf();
            search_failed = !refinement_io_ok;
        }
    }
    if (!search_failed) {
        const std::string control = text(cp::pcr_file_name);
        std::vector<std::string> words;
        std::string command;
        const std::string editor = unquoted_program(cp::editor_program);
        auto existing = [](const std::string &name) {
            if (rt::file_exists(here(name)))
                return true;
            curvista_seam::message_box("! " + name + " doesn't exist !", "Curvista_message");
            return false;
        };
        if (!cp::edit_pcr_after_run && !cp::edit_new_after_run && cp::vosil_after_run) {
            const std::string vosil = unquoted_program(cp::vosil_program);
            if (!spawn_quietly({vosil, control}, false)) {
                curvista_seam::message_box(
                    "Program can not be launched : Is " + vosil + " really exists?", Warning);
                return;
            }
        }
        if (cp::edit_pcr_after_run) {
            if (control.empty() || !existing(control))
                return;
            command = "\"" + text(cp::editor_program) + "\" " + control;
            words = {editor, control};
        }
        if (cp::edit_new_after_run) {
            const std::string new_file = before_last_dot(control) + ".new";
            if (control.empty() || !existing(new_file))
                return;
            command = "\"" + text(cp::editor_program) + "\" " + new_file;
            words = {editor, new_file};
        }
        if (!words.empty()) {
            const std::string mode = cp::version(cp::editor_entry);
            bool started = false;
            if (!mode.empty() && mode[0] == 'D') {
                Arguments arguments;
                get_dos_arguments(cp::editor_entry, command, words, arguments);
                std::string script;
                started =
                    execute_dos_progr(words, script) && spawn_quietly({"/bin/sh", script}, false);
                if (!script.empty())
                    command = script;
            } else {
                started = spawn_quietly(words, false);
            }
            if (!started) {
                curvista_seam::message_box(
                    "Program can not be launched : Is " + command + " command correct ?", Warning);
                return;
            }
        }
    }
    if (cp::draw_kst_after_run)
        launch_ks_studio("auto");
}

void redo_run() {
    if (trim(cp::redo_command).empty())
        return;
    if (redo_copy_new)
        copy_new_onto_pcr();
    if (redo_arguments.empty() || !spawn_quietly(redo_arguments, redo_wait)) {
        curvista_seam::message_box("Program can not be launched : Is " + text(cp::redo_command) +
                                       " command correct ?",
                                   Warning);
        return;
    }
    if (cp::redo_after_run)
        after_kestrand();
}

namespace {

// The full reset before a run, which keeps the control file, the folder and the history
// option.
void reset_keeping_run_state() {
    const std::string control = cp::pcr_file_name, folder = cp::working_directory;
    const bool history = cp::pcr_history;
    curvista_seam::reinitialisation();
    cp::pcr_file_name = control;
    cp::working_directory = folder;
    cp::pcr_history = history;
}

} // namespace

bool refinement_command(int id) {
    if (sequential_plot_command(id))
        return true;
    switch (id) {
    // The reset before a run comes once its files are chosen: a dialog left by Escape or
    // Cancel leaves the plot as it was.
    case Run_Command:
        viewer_file.clear();
        run_kestrand(reset_keeping_run_state);
        return true;
    case Sequential_Command:
        // The run's settings start blank.
        sequential = {};
        run_ks_seq(reset_keeping_run_state);
        return true;
    case Ks_Studio_Button:
        launch_ks_studio("manu");
        cp::redo_after_run = false;
        redo_wait = false;
        return true;
    default:
        return false;
    }
}

} // namespace curvista_programs
