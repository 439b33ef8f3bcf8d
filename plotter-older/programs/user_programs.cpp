#include "plotter-older/programs/user_programs.h"

#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/indexing.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/refinement.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

bool starts_with(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

std::string plotter_file(std::string_view name) {
    return text(cp::curvista_directory) + "/" + std::string(name);
}

// All lines of a text file; false when it cannot be read.
bool read_lines(const std::string &file, std::vector<std::string> &lines) {
    const int unit = rt::free_unit(60, 99);
    cp::ios = unit > 0 ? rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read}) : 1;
    if (cp::ios != 0)
        return false;
    std::string line;
    while ((cp::ios = rt::read_record(unit, line)) == 0)
        lines.push_back(text(line));
    rt::close_unit(unit);
    return cp::ios < 0;
}

// EXPO's configuration pointed at the working folder; every other line kept.
void rewrite_expo_configuration(const std::string &folder, bool expo2004) {
    const std::string file = folder + (expo2004 ? "expo2004.cfg" : "sirware.cfg");
    if (!rt::file_exists(file))
        return;
    std::vector<std::string> lines;
    if (!read_lines(file, lines)) {
        macros::gestion_des_erreurs(file, "Error reading the EXPO configuration file");
        return;
    }
    std::vector<std::string> out;
    const std::string work = text(cp::working_directory);
    if (expo2004) {
        for (std::size_t i = 0; i < 3 && i < lines.size(); ++i)
            out.push_back(lines[i]);
        out.push_back(work);
    } else {
        if (!lines.empty())
            out.push_back(lines[0]);
        out.insert(out.end(), {work, "expo.in", "expo.out"});
    }
    for (std::size_t i = 4; i < lines.size(); ++i)
        out.push_back(lines[i]);
    std::string all;
    for (const std::string &l : out)
        all += l + "\n";
    cp::ios = rt::replace_file_text(file, all);
    macros::gestion_des_erreurs(file, "The EXPO configuration file cannot be written");
}

void run_expo(const std::string &program, const std::string &folder, bool expo2004) {
    rewrite_expo_configuration(folder, expo2004);
    // EXPO runs from its own folder, so it needs one.
    if (program.empty() || program[0] != '/')
        return;
    std::vector<std::string> words{program};
    std::string script;
    std::string kept = cp::working_directory;
    cp::working_directory = folder;
    const bool written = execute_dos_progr(words, script);
    cp::working_directory = kept;
    if (!written)
        return;
    set_redo(script, {"/bin/sh", script});
    start_program({"/bin/sh", script}, false, script);
}

void load_after_run(const std::string &file, int format, bool menus) {
    curvista_seam::reinitialisation();
    cp::data_file_name = file;
    cp::current_format = format;
    cp::success_flag = 0;
    curvista_hooks::call("lecture_fichier", run_hooks().lecture_fichier);
    if (menus)
        curvista_seam::update_menus();
    if (!cp::success_flag)
        return;
    cp::zoom_active = false;
    curvista_seam::redraw();
}

// The summing programs name their result in sum_dat.tmp (tormix adds its format).
void load_summed_file(bool tormix) {
    if (trim(cp::curvista_directory).empty())
        return;
    const std::string exchange = plotter_file("sum_dat.tmp");
    std::vector<std::string> lines;
    if (!read_lines(exchange, lines) || lines.empty() || (tormix && lines.size() < 2)) {
        if (cp::ios <= 0)
            cp::ios = 1;
        macros::gestion_des_erreurs(exchange, "The file cannot be read");
        return;
    }
    int format = 7;
    if (tormix && rt::read_list(lines[1], {format}) != 0) {
        cp::ios = 1;
        macros::gestion_des_erreurs(exchange, "Line 2 does not hold a format number");
        return;
    }
    load_after_run(text(trim(lines[0])), format, true);
}

std::string before_last_dot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

} // namespace

Run_Hooks &run_hooks() {
    static Run_Hooks h;
    return h;
}

bool mpd_file_loaded() {
    return cp::NPAT > 0 && cp::current_format == cp::format_mpd;
}

void run_progr(int u) {
    if (u < 1 || u > cp::Nb_User_Programs)
        return;
    const int entry = cp::Nb_Built_In_Programs + u;
    const std::string path = text(cp::user_progr(u));
    std::string name, folder;
    macros::get_name_directory(path, name, folder);
    name = text(name);

    if (starts_with(name, "korvala") && !trim(cp::curvista_directory).empty()) {
        const std::string exchange = plotter_file("q17_mpd.tmp");
        cp::ios = rt::replace_file_text(exchange,
                                        mpd_file_loaded() ? text(cp::data_file_name) + "\n" : "");
        macros::gestion_des_erreurs(exchange, "The file cannot be written");
        if (!cp::success_flag)
            return;
    }
    if (starts_with(name, "expo") && !starts_with(name, "expo2009")) {
        run_expo(unquoted_program(path), folder, starts_with(name, "expo2004"));
        return;
    }

    std::string command = quoted_command(path, std::nullopt).substr(0, 256);
    std::vector<std::string> words{unquoted_program(path)};
    set_redo(command, words);
    Arguments arguments;
    const char mode = cp::version(entry).empty() ? ' ' : cp::version(entry)[0];
    if (mode == 'W') {
        get_dos_arguments(entry, command, words, arguments);
    } else if (mode == 'D') {
        get_dos_arguments(entry, command, words, arguments);
        if (!cp::dialog_ok)
            return;
        if (starts_with(macros::u_case(trim(cp::user_progr_name(u))), "MCMAILLE")) {
            test_mcmaille_files();
            if (!io_ok)
                return;
        }
        std::string script;
        if (!execute_dos_progr(words, script))
            return;
        command = script;
        words = {"/bin/sh", script};
    }

    if (cp::kestrand_progr(u) != 0) {
        if (!start_program(words, true, command))
            return;
        if (mode != 'D') {
            get_dernier_fichier_pcr();
        } else {
            if (trim(arguments[0]).empty() || !cp::dialog_ok)
                return;
            cp::data_file_name = in_current_folder(before_last_dot(text(arguments[0])) + ".PRF");
        }
        trace_dernier_fichier_prf();
        return;
    }
    const bool korvala = starts_with(name, "korvala"), tormix = starts_with(name, "tormix");
    if (korvala || tormix) {
        if (start_program(words, true, command))
            load_summed_file(name == "tormix");
        return;
    }
    if (starts_with(name, "inel")) {
        if (start_program(words, true, command))
            load_after_run(in_current_folder(text(arguments[0]) + ".uxd"), 9, true);
        return;
    }
    if (starts_with(name, "lunaref")) {
        if (start_program(words, true, command))
            load_after_run(in_current_folder(before_last_dot(text(arguments[0])) + ".txt"), 2,
                           false);
        return;
    }
    set_redo(command, words);
    start_program(words, false, command);
}

} // namespace curvista_programs
