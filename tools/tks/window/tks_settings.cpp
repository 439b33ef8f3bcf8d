/*
 * Loads the toolbar settings from a text file of keyed lines and writes them back. Init_Toolbar
 * resets the shared Toolbar_State and Toolbar_Settings, works out the folders and then reads the
 * file, each line going through read_line. Write_Toolbar_Settings builds the whole text anew from
 * memory, so comments and unknown keys added by hand do not survive a save. Reading and writing
 * both use the path that Init_Toolbar sets.
 */
#include "tools/tks/window/tks.h"

#include <filesystem>
#include <string_view>

#include "gui-kit/message_windows/message_windows.h"
#include "library/foundation/settings_value.h"
#include "library/foundation/string_util.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/units.h"

namespace lkrn_tks {

namespace rt = lkrn_runtime;

namespace {

std::string left_trimmed(std::string_view s) {
    const auto at = s.find_first_not_of(' ');
    return at == std::string_view::npos ? std::string() : std::string(s.substr(at));
}

std::string trimmed(std::string_view s) {
    std::string t = left_trimmed(s);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r'))
        t.pop_back();
    return t;
}

// The text after the first "=", without leading blanks; the whole line without one.
std::string value_of(const std::string &line, std::size_t width) {
    const auto eq = line.find('=');
    std::string v = eq == std::string::npos ? line : trimmed(line.substr(eq + 1));
    // The width is counted in bytes; std::string::npos as width means no cut.
    if (v.size() > width)
        v.resize(width);
    return v;
}

// An empty folder stays empty, so names appended to it are relative and do not start at the root
// "/".
std::string with_separator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void read_tool(const std::string &line) {
    auto &s = Toolbar_Settings;
    const auto eq = line.find('=');
    // Tool lines after the third are skipped, as are those without "=".
    if (s.tool_count >= 3 || eq == std::string::npos)
        return;
    Tool_Record t;
    const auto tool =
        lkrn_settings_value::read_tool_line(std::string_view(line).substr(eq + 1), 80, 20);
    t.command = tool.command;
    t.label = tool.name;
    s.tools[s.tool_count++] = t;
}

// Expects a line without leading blanks, since keys are compared from its first character, with
// case significant. A few letters decide, so "Editor" is known by "Edito". When a key other than
// "Tools" is repeated, the later non-empty value wins.
void read_line(const std::string &line) {
    auto &s = Toolbar_Settings;
    auto starts = [&](std::string_view p) { return line.compare(0, p.size(), p) == 0; };
    // For the r_ switches the presence of the line is the value; nothing here turns one off, which
    // is left to the reset in Init_Toolbar.
    if (starts("r_fou")) {
        s.r_fourier = true;
    } else if (starts("r_c20")) {
        s.r_c2006 = true;
    } else if (starts("r_cur")) {
        // The test for "r_kstr" that follows must stay ahead of the one for "r_kst", because a
        // line with "r_kstr" also starts with "r_kst" and would set the wrong switch.
        s.r_cur = true;
    } else if (starts("r_kstr")) {
        s.r_kstr = true;
        Toolbar_State.refinement_program = "kstr";
    } else if (starts("r_kst")) {
        s.r_kst = true;
    } else if (starts("r_ves")) {
        s.r_vesta = true;
    } else if (starts("Prefi")) {
        // An empty value keeps the preset prefix; the behaviour and the browser are treated the
        // same way.
        if (auto v = value_of(line, 512); !v.empty())
            s.prefix = v;
    } else if (starts("Behav")) {
        if (auto v = value_of(line, 10); !v.empty())
            s.behaviour = v;
    } else if (starts("Edito")) {
        // Empty is a meaningful value here and is stored: Edit_File then uses the built-in editor
        // window. Likewise an empty VESTA makes Run_Vesta do nothing, and an empty PDF viewer
        // leads to xdg-open.
        s.editor = value_of(line, 512);
    } else if (starts("VESTA")) {
        s.vesta = value_of(line, 512);
    } else if (starts("Brows")) {
        if (auto v = value_of(line, 512); !v.empty())
            s.browser = v;
    } else if (starts("PDFVi")) {
        s.pdf_viewer = value_of(line, 512);
    } else if (starts("PSVie")) {
        s.ps_viewer = value_of(line, 512);
    } else if (starts("LastD")) {
        // The quoted form undone before the name is cut to its width.
        s.last_directory =
            lkrn_settings_value::settings_name_read(value_of(line, std::string::npos));
        if (s.last_directory.size() > 512)
            s.last_directory.resize(512);
        // Reading this key also moves the whole process to the folder, so relative file names
        // resolve there afterwards.
        if (!s.last_directory.empty()) {
            s.last_directory = with_separator(s.last_directory);
            Toolbar_State.working_directory = s.last_directory;
            std::error_code ec;
            std::filesystem::current_path(s.last_directory, ec);
        }
    } else if (starts("Tools")) {
        read_tool(line);
    }
}

} // namespace

void Init_Toolbar() {
    auto &st = Toolbar_State;
    // The reset must come before the reading, because read_line stores the refinement program and
    // working directory in this state and appends to the tools.
    st = Toolbar_State_Type{};
    Toolbar_Settings = Toolbar_Settings_Type{};
    // Set first, as the dimension file, help folder and documentation folder are all built from
    // it.
    st.suite_folder = with_separator(rt::suite_folder().value_or(""));
    st.dimension_file = st.suite_folder + "kestrand.dim";
    // Every reader of the settings looks in the settings folder of the GUI programs.
    st.settings_file = rt::settings_folder().value_or("") + "tks.set";
    Read_Toolbar_Settings();
    st.help_folder = st.suite_folder + "Html/";
    st.docs_folder = st.suite_folder + "Docs/";
}

void Read_Toolbar_Settings() {
    const std::string &file = Toolbar_State.settings_file;
    // With no file, or one that does not open, the values already in Toolbar_Settings stand.
    if (!rt::file_exists(file))
        return;
    int lun = 0;
    lkrn_string_utilities::get_logunit(lun);
    if (lun < 0 || rt::open_unit(lun, file, {rt::Status::Old, rt::Action::Read}) != 0)
        return;
    // Whole lines, each value cut to its setting's width: the lines written here put a key
    // before a value that may fill that width.
    std::string record;
    while (rt::read_record(lun, record) == 0) {
        // Trimming removes the two blanks that the writer puts before keys, which read_line could
        // not match otherwise, and lets an indented "!" count as a comment.
        const std::string line = trimmed(record);
        if (line.empty() || line[0] == '!')
            continue;
        read_line(line);
    }
    rt::close_unit(lun);
}

void Write_Toolbar_Settings(const std::string &caller) {
    const auto &s = Toolbar_Settings;
    const std::string &file = Toolbar_State.settings_file;
    std::error_code ec;
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // The settings folder may not exist yet, for example at the first save.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    // The folder saved is the one the process is in now, not the last_directory that was read at
    // the start.
    const std::string cwd = left_trimmed(std::filesystem::current_path(ec).string());

    std::string t;
    // An empty line is written as one blank; other lines lose their trailing blanks.
    auto line = [&t](std::string_view l) {
        std::string r(l);
        while (!r.empty() && r.back() == ' ')
            r.pop_back();
        t += r.empty() ? std::string(" ") : r;
        t += '\n';
    };
    // An empty editor is written as "  Editor =", which value_of reads back as empty. Without the
    // "=" it would return the whole line as the value.
    auto keyed = [&](std::string_view comment, std::string_view key, const std::string &value) {
        line(comment);
        line(std::string("  ") + std::string(key) + " = " + trimmed(value));
    };
    line("! Behaviour of programs after running Kestrand from the Toolbar");
    // A switch that is off is left out, since the reader takes any line starting with its key as
    // on. The note after "!" is not read.
    if (s.r_fourier)
        line("r_fourier     !Run Fourier after Kestrand");
    if (s.r_kst)
        line("r_kst         !Run KS_Studio after Kestrand");
    if (s.r_cur)
        line("r_cur         !Run Curvista after Kestrand");
    if (s.r_c2006)
        line("r_c2006       !Run Curvista -2006 after Kestrand");
    if (s.r_vesta)
        line("r_vesta       !Run VESTA after Kestrand");
    if (s.r_kstr)
        line("r_kstr        !Run kstr (Kestrand console) instead of wkstr");
    line(" ");
    keyed("! External ASCII Editor for the Toolbar", "Editor", s.editor);
    line(" ");
    keyed("! Executable VESTA program", "VESTA", s.vesta);
    line(" ");
    keyed("! Browser program version", "Browser", s.browser);
    line(" ");
    keyed("! PDF Viewer program", "PDFViewer", s.pdf_viewer);
    line(" ");
    keyed("! PS Viewer program version", "PSViewer", s.ps_viewer);
    line(" ");
    keyed("! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "Behaviour",
          s.behaviour);
    line(" ");
    keyed("! Prefix for launching console programs", "Prefix", s.prefix);
    line(" ");
    if (s.tool_count > 0) {
        line("! External Programs");
        for (int i = 0; i < s.tool_count; ++i) {
            const Tool_Record &tool = s.tools[i];
            // Command "plot" with label "Plot data" gives "  Tools Defined = plot Text= Plot
            // data"; read_tool passes on what follows the first "=".
            line("  Tools Defined = " + trimmed(tool.command) + " Text= " + trimmed(tool.label));
        }
        line(" ");
    }
    // A folder name stays one value whatever it holds.
    line("! Last Working Directory");
    line("  LastDirectory = " + lkrn_settings_value::settings_name_text(cwd));
    line(" ");
    rt::replace_file_text(file, t);

    const std::string c = trimmed(caller);
    // Callers whose name starts with "dialog_box" get the confirmation; for others the save is
    // silent.
    if (c.size() >= 10 && c.compare(0, 10, "dialog_box") == 0)
        lkrn_gui_messages::Info_Message(" Preferences have been saved in " + file +
                                        " setting file");
}

} // namespace lkrn_tks
