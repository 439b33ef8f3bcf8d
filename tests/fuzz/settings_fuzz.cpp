// The settings files of the windowed programs: the launcher's tks.set, Kalvue's kalv.set, the
// editor's vosil.set and curvista-2006's preferences (cvplt050.set), each read as its program
// reads it at start, written back as at exit and read again; and the quoted form of a name that
// every one of them writes.
// Input: the first byte chooses the file; the rest is the file (or, for the quoted form, the
// name).
// A name comes back whole from its quoted form, which holds no line end; a file read and
// written once reads back to the same settings, so that a second write is the first byte for
// byte, and its last folder is the folder it was written from. The last folder the file
// names is entered as the programs enter it, then a folder inside the scratch folder with that
// name's bytes, so that the odd names go through the writers.
//
// LATKERN_FUZZ_SEEDS=DIR makes the harness add to DIR each file as its program writes it from
// its defaults (scripts/fuzz seeds the corpus with them).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "editor/shell/shell_state.h"
#include "editor/shell/vosil_settings.h"
#include "library/foundation/settings_value.h"
#include "library/runtime/files.h"
#include "library/runtime/units.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/kit_fuzz_support.h"
#include "tools/tks/window/tks.h"
#include "visualiser/kalvue_settings.h"

namespace fs = std::filesystem;

namespace {

void write_file(const std::string &file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string cwd() {
    std::error_code ec;
    return fs::current_path(ec).string();
}

// A folder in the scratch folder named by the bytes of a name read (no separator, no NUL),
// entered; the scratch folder itself for a name with none of them.
void enter_folder_named(std::string_view name) {
    std::string leaf = "d";
    for (char c : name.substr(0, 120))
        if (c != '/' && c != '\0')
            leaf += c;
    std::error_code ec;
    const fs::path d = lkrn_fuzz::scratch() / leaf;
    fs::create_directories(d, ec);
    fs::current_path(ec ? lkrn_fuzz::scratch() : d, ec);
}

void quoted_name(std::string_view name) {
    const std::string text = lkrn_settings_value::settings_name_text(name);
    for (char c : text)
        lkrn_fuzz::check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                         "a quoted name on one line", text);
    lkrn_fuzz::check(lkrn_settings_value::settings_name_read(text) == name,
                     "a name back from its quoted form", text);
    // What a file holds is read as it stands or as a quoted form, never past its end.
    (void)lkrn_settings_value::settings_name_read(name);
}

void toolbar(std::string_view file_text) {
    namespace tks = lkrn_tks;
    const std::string file = lkrn_fuzz::scratch_file("tks.set");
    write_file(file, file_text);
    const auto read = [&file] {
        tks::Toolbar_Settings = {};
        tks::Toolbar_State = {};
        tks::Toolbar_State.settings_file = file;
        tks::Read_Toolbar_Settings();
    };
    read();
    enter_folder_named(tks::Toolbar_Settings.last_directory);
    const std::string folder = cwd();
    tks::Write_Toolbar_Settings("exit");
    const std::string first = lkrn_fuzz::slurp(file);
    read();
    lkrn_fuzz::check(tks::Toolbar_Settings.last_directory == folder + "/",
                     "tks.set: the last folder as written", first);
    fs::current_path(folder);
    tks::Write_Toolbar_Settings("exit");
    lkrn_fuzz::check(lkrn_fuzz::slurp(file) == first, "tks.set: written twice the same", first);
}

void kalvue(std::string_view file_text) {
    namespace vis = lkrn_visualiser;
    const std::string file = lkrn_fuzz::scratch_file("kalv.set");
    write_file(file, file_text);
    vis::Kalvue_Settings = {};
    vis::Read_Kalvue_Settings();
    enter_folder_named(vis::Kalvue_Settings.last_folder);
    const std::string folder = cwd();
    vis::Kalvue_Settings.start_folder = folder;
    lkrn_fuzz::check(vis::Write_Kalvue_Settings() == 0, "kalv.set written");
    const std::string first = lkrn_fuzz::slurp(file);
    vis::Kalvue_Settings = {};
    vis::Read_Kalvue_Settings();
    lkrn_fuzz::check(vis::Kalvue_Settings.last_folder == folder && cwd() == folder,
                     "kalv.set: the last folder as written", first);
}

void vosil(std::string_view file_text) {
    namespace e = lkrn_vosil;
    const std::string file = e::Settings_File_Path();
    write_file(file, file_text);
    e::Read_Vosil_Settings();
    enter_folder_named(e::Vosil_Settings.Last_Directory);
    const std::string folder = cwd();
    lkrn_fuzz::check(e::Write_Vosil_Settings(), "vosil.set written");
    const std::string first = lkrn_fuzz::slurp(file);
    e::Read_Vosil_Settings();
    lkrn_fuzz::check(e::Vosil_Settings.Last_Directory == folder.substr(0, 80),
                     "vosil.set: the last folder as written", first);
    lkrn_fuzz::check(e::Write_Vosil_Settings(), "vosil.set written again");
    lkrn_fuzz::check(lkrn_fuzz::slurp(file) == first, "vosil.set: written twice the same", first);
}

void preferences(std::string_view file_text) {
    namespace p = lkrn_plotter;
    const std::string file = p::Preferences_File_Path("global");
    write_file(file, file_text);
    p::Plot_Preferences = {};
    bool failed = false;
    std::string message;
    p::Read_Preferences_File(file, failed, message);
    if (failed)
        return;
    p::Write_Preferences_File(failed, message, "global");
    lkrn_fuzz::check(!failed, "cvplt050.set written", message);
    const std::string first = lkrn_fuzz::slurp(file);
    p::Plot_Preferences = {};
    p::Read_Preferences_File(file, failed, message);
    lkrn_fuzz::check(!failed, "cvplt050.set: what was written reads back", message);
    p::Write_Preferences_File(failed, message, "global");
    lkrn_fuzz::check(!failed && lkrn_fuzz::slurp(file) == first,
                     "cvplt050.set: written twice the same", first);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Every program finds its settings in the suite folder, here the scratch folder.
    ::setenv("KESTRAND", lkrn_fuzz::scratch().c_str(), 1);
    lkrn_plotter::Plot_Config.SettingsFolder = lkrn_fuzz::scratch().string();
    lkrn_plotter::Plot_Config.PathSeparator = '/';
    lkrn_plotter::Plot_Config.SettingsFileName = "cvplt050.set";
    if (const char *dir = std::getenv("LATKERN_FUZZ_SEEDS")) {
        if (::chdir(lkrn_fuzz::scratch().c_str()) != 0)
            lkrn_fuzz::broken("cannot enter the scratch folder");
        const auto add = [dir](char selector, const std::string &file) {
            std::ofstream(fs::path(dir) / ("written-" + std::to_string(selector)), std::ios::binary)
                << selector << lkrn_fuzz::slurp(file);
        };
        lkrn_tks::Toolbar_State.settings_file = lkrn_fuzz::scratch_file("tks.set");
        lkrn_tks::Toolbar_Settings.r_fourier = lkrn_tks::Toolbar_Settings.r_kstr = true;
        lkrn_tks::Toolbar_Settings.tools[0] = {"gnuplot -persist", "Gnuplot"};
        lkrn_tks::Toolbar_Settings.tool_count = 1;
        lkrn_tks::Write_Toolbar_Settings("exit");
        add('\1', lkrn_tks::Toolbar_State.settings_file);
        if (lkrn_visualiser::Write_Kalvue_Settings() == 0)
            add('\2', lkrn_visualiser::Kalvue_Settings.settings_path);
        lkrn_vosil::Read_Vosil_Settings();
        lkrn_vosil::Vosil_Settings.Editor = "gedit";
        lkrn_vosil::Vosil_Settings.Tool_Count = 1;
        lkrn_vosil::Vosil_Settings.Tools[0].Command = "xterm -e kstr";
        lkrn_vosil::Vosil_Settings.Tools[0].Name = "Console";
        if (lkrn_vosil::Write_Vosil_Settings())
            add('\3', lkrn_vosil::Settings_File_Path());
        lkrn_plotter::Reset_Plot_Styles();
        bool failed = false;
        std::string message;
        lkrn_plotter::Write_Preferences_File(failed, message, "global");
        if (!failed)
            add('\4', lkrn_plotter::Preferences_File_Path("global"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 16384)
        return 0;
    if (::chdir(lkrn_fuzz::scratch().c_str()) != 0)
        lkrn_fuzz::broken("cannot enter the scratch folder");
    lkrn_fuzz::answer_kit_quietly();
    const std::string_view text = lkrn_fuzz::as_text(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        quoted_name(text);
        break;
    case 1:
        toolbar(text);
        break;
    case 2:
        kalvue(text);
        break;
    case 3:
        vosil(text);
        break;
    default:
        preferences(text);
        break;
    }
    lkrn_runtime::close_all_units();
    std::error_code ec;
    fs::current_path(lkrn_fuzz::scratch(), ec);
    for (const auto &e : fs::directory_iterator(lkrn_fuzz::scratch(), ec))
        fs::remove_all(e.path(), ec);
    return 0;
}
