/*
 * Keeps the shared Vosil_Settings record in step with a text file of "key = value" lines. Reading
 * resets the record, sets the values that depend on the system, lets the file's lines fill in the
 * rest and then derives the help folder. Writing builds the whole file from the record, so lines
 * with unknown keys and comments added by hand do not survive it. Reading has to come first, since
 * the system marker it sets decides whether the browser line is written.
 */
#include "editor/shell/vosil_settings.h"

#include <algorithm>

#include "gui-kit/winteracter.h"
#include "library/foundation/settings_value.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;

// Longest value kept, in bytes; a longer one is cut without a message.
constexpr std::size_t Line_Length = 80;
constexpr std::size_t Name_Length = 20;

std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(n, s.size())));
}

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}

// A value cut to its length may end at a carriage return that the line's end would drop
// when the file is read again: it goes with the trailing blanks.
std::string cut_clean(std::string_view s, std::size_t n) {
    std::string v = cut(s, n);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\r'))
        v.pop_back();
    return v;
}

// The text after the first "=", left-adjusted; the whole text without one.
std::string text_of(const std::string &line) {
    // Only the first "=" separates, so a value may contain others: "Editor = ed -x=1" gives "ed
    // -x=1".
    const std::size_t eq = line.find('=');
    return trimmed(eq == std::string::npos ? line : line.substr(eq + 1));
}

// A setting's 80 characters: the value is cut, not the line, since the file's own lines put a
// key before them.
std::string value_of(const std::string &line) {
    return cut_clean(text_of(line), Line_Length);
}

// False when the eleventh tool ends the reading.
bool add_tool(const std::string &line) {
    Vosil_Settings_Type &s = Vosil_Settings;
    const std::size_t eq = line.find('=');
    // A tool line without "=" is passed over and the reading goes on.
    if (eq == std::string::npos)
        return true;
    // With the table full the caller stops at this line, so settings after it are not read either.
    // The writer puts the tools last, which leaves nothing behind them to lose.
    if (s.Tool_Count + 1 > Max_Tools) {
        s.Tool_Count = Max_Tools;
        return false;
    }
    User_Tool &t = s.Tools[static_cast<std::size_t>(s.Tool_Count++)];
    // The text goes on from the first "=" with the second one still in it: "Tools Defined = prog
    // Text= Name" hands over " prog Text= Name".
    const auto tool = lkrn_settings_value::read_tool_line(std::string_view(line).substr(eq + 1),
                                                          Line_Length, Name_Length);
    t.Command = tool.command;
    t.Name = tool.name;
    return true;
}

void read_lines(const std::string &file) {
    Vosil_Settings_Type &s = Vosil_Settings;
    const int unit = rt::free_unit();
    const rt::Open_Options old{rt::Status::Old, rt::Action::Read, rt::Position::Rewind};
    if (rt::open_unit(unit, file, old) != 0)
        return;
    std::string record;
    while (rt::read_record(unit, record) == 0) {
        // Trimming removes the two blanks the writer puts before each key and turns its " "
        // separator lines into empty ones, which are skipped.
        const std::string line = trimmed(record);
        if (line.empty() || line[0] == '!')
            continue;
        // Five characters decide, case included: "LastDirectory" is known by "LastD". When a key
        // other than Tools is repeated, the last line wins; each Tools line adds an entry.
        const std::string key = cut(line, 5);
        if (key == "Edito")
            s.Editor = value_of(line);
        else if (key == "Kestr")
            s.Kestrand = value_of(line);
        else if (key == "Brows")
            s.Browser = value_of(line);
        else if (key == "LastD")
            s.Last_Directory =
                cut(lkrn_settings_value::settings_name_read(text_of(line)), Line_Length);
        else if (key == "Tools" && !add_tool(line))
            break;
    }
    // The break for a full tool table also ends here, so an opened unit is closed either way.
    rt::close_unit(unit);
}

} // namespace

// The file name is joined on directly, so the folder must arrive with its trailing separator.
std::string Settings_File_Path() {
    const std::optional<std::string> folder = rt::settings_folder();
    return folder ? *folder + "vosil.set" : std::string("vosil.set");
}

void Read_Vosil_Settings() {
    Vosil_Settings_Type &s = Vosil_Settings;
    // A fresh record keeps a second read from adding its tools to those of the first.
    s = Vosil_Settings_Type{};
    // Every system other than Windows counts as UNIX.
    s.Os_Marker = w::IOsOpSystem() == w::OsWindows ? "WIND" : "UNIX";
    s.Path_Separator = w::IOsPathSeparator();
    s.Suite_Folder = rt::settings_folder().value_or("");
    const std::string file = Settings_File_Path();
    if (rt::file_exists(file))
        read_lines(file);
    else
        s.Kestrand = "wkstr"; // the run shows in its window: a console run would show nothing
    std::string folder = s.Suite_Folder;
    if (folder.empty() || folder.back() != s.Path_Separator)
        folder += s.Path_Separator;
    s.Help_Folder = folder + "vosil_htman" + s.Path_Separator;
}

bool Write_Vosil_Settings() {
    Vosil_Settings_Type &s = Vosil_Settings;
    // An empty "Kestrand =" line reads as a blank name; it gets the name used when there is no
    // file, in the record as well as in the file.
    if (trimmed(s.Kestrand).empty())
        s.Kestrand = "wkstr";
    std::string cwd;
    w::IOsDirName(cwd);
    // This replaces the directory that was read at the start, so whoever needs that one must use
    // it before the first write.
    s.Last_Directory = cut(cwd, Line_Length);
    std::string text;
    auto line = [&text](std::string_view l) {
        text += l;
        text += '\n';
    };
    line("! External ASCII Editor for Vosil");
    line("  Editor = " + s.Editor);
    line(" ");
    line("! Executable Kestrand program");
    line("  Kestrand = " + s.Kestrand);
    line(" ");
    // On Windows a browser read from the file is left out here and is gone after the next write.
    if (s.Os_Marker == "UNIX") {
        line("! Browser for Linux version");
        line("  Browser = " + s.Browser);
        line(" ");
    }
    line("! Last Directory Worked");
    // Reading passes this text through settings_name_read, so the two forms must change together.
    line("  LastDirectory = " + lkrn_settings_value::settings_name_text(s.Last_Directory));
    line(" ");
    line("! External Programs");
    for (int i = 0; i < std::min(s.Tool_Count, Max_Tools); ++i) {
        const User_Tool &t = s.Tools[static_cast<std::size_t>(i)];
        line("  Tools Defined = " + trimmed(t.Command) + " Text= " + trimmed(t.Name));
    }
    line(" ");
    return rt::replace_file_text(Settings_File_Path(), text) == 0;
}

} // namespace lkrn_vosil
