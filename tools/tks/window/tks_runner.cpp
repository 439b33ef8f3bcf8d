#include "tools/tks/window/tks.h"

#include <string_view>

#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/process.h"

namespace lkrn_tks {

namespace rt = lkrn_runtime;
namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

namespace {

std::string trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    const auto b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

std::string without_quotes(std::string s) {
    std::erase(s, '"');
    return s;
}

} // namespace

bool Run_Suite_Program(const std::string &program, int wait_flags,
                       const std::vector<std::string> &arguments, bool console) {
    const std::string name = trimmed(program);
    if (name.empty())
        return false;
    const auto &st = Toolbar_State;
    const bool quoted = name.find('"') != std::string::npos;
    std::string joined;
    for (const std::string &a : arguments)
        joined += (joined.empty() ? "" : " ") + a;

    // The command text is kept for the status line; the start itself is an argument list,
    // so that no blank or quote of a file name can split or add words.
    std::vector<std::string> words;
    std::string text;
    // A name in quotes is a path with the options that follow it ("/opt/my ed/ed" -w), taken
    // word by word; a name without quotes is one path, blanks and all.
    std::vector<std::string> path{without_quotes(name)};
    if (quoted)
        path = rt::command_words(name);
    if (path.empty())
        return false;
    if (console) {
        // From the suite folder when it holds the program, else found on the search path,
        // where an installed suite keeps its programs.
        const std::string folder =
            rt::file_exists(st.suite_folder + path.front()) ? st.suite_folder : "";
        words = rt::command_words(Toolbar_Settings.prefix);
        words.push_back(folder + path.front());
        text = trimmed(Toolbar_Settings.prefix) + " " +
               (quoted ? folder + name : "\"" + folder + name + "\"");
    } else {
        words.push_back(path.front());
        text = quoted ? name : "\"" + name + "\"";
    }
    words.insert(words.end(), path.begin() + 1, path.end());
    if (!joined.empty())
        text += "  " + joined;
    if (text.size() > 1024)
        text.resize(1024);
    Toolbar_State.last_command = text;
    words.insert(words.end(), arguments.begin(), arguments.end());

    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Process;
    r.arguments = words;
    r.wait = wait_flags == Wait_Shown || wait_flags == Wait_Hidden;
    const kit::Kit_Answer a = kit::kit_ask(r);
    if (a.error != 0) {
        lkrn_gui_messages::Error_Message(
            "The program " + words.front() +
            " could not be started: " + rt::file_error_message(a.error));
        return false;
    }
    // Let go while it still runs (Exit was asked): whatever follows its end does not come.
    return !a.abandoned;
}

namespace {

void start_first_of(const std::string &program, std::initializer_list<const char *> suffixes,
                    bool report, const char *message) {
    const std::string code = trimmed(Toolbar_State.code_file);
    for (const char *suffix : suffixes) {
        const std::string file = code + suffix;
        if (rt::file_exists(file)) {
            Run_Suite_Program(program, Wait_None, {file});
            return;
        }
    }
    if (!report)
        return;
    if (message)
        lkrn_gui_messages::Error_Message(message);
    Run_Suite_Program(program, Wait_None);
}

} // namespace

void Run_Curvista(bool report) {
    start_first_of("curvista", {".prf", "_1.prf", ".dat"}, report,
                   "Sorry, good file for Curvista not found!");
}

void Run_Curvista_2006(bool report) {
    start_first_of("curvista-2006", {".prf", "_1.prf", ".dat", ".xys", ".xy", "1.prf"}, report,
                   "Sorry, good file for Curvista-2006 not found!");
}

void Run_Ks_Studio(bool report) {
    start_first_of("ks_studio", {".kst", "1.kst", ".lkf"}, report, nullptr);
}

void Run_Vesta(bool report) {
    if (trimmed(Toolbar_Settings.vesta).empty())
        return;
    start_first_of(Toolbar_Settings.vesta, {".vesta", ".cif", ".pgrid"}, report, nullptr);
}

void Run_On_Code_File(const std::string &program, const std::string &extension, bool console) {
    const std::string code = trimmed(Toolbar_State.code_file);
    if (!code.empty() && rt::file_exists(code + extension))
        Run_Suite_Program(program, Wait_None, {code + extension}, console);
    else
        Run_Suite_Program(program, Wait_None, {}, console);
}

void Edit_File(const std::string &file) {
    auto &st = Toolbar_State;
    if (trimmed(Toolbar_Settings.editor).empty()) {
        if (st.editor_window > 0 && w::WindowExists(st.editor_window))
            return;
        st.editor_window = w::WEditFile(trimmed(file), 0, "Kestrand Suite Editor");
        return;
    }
    Run_Suite_Program(Toolbar_Settings.editor, Wait_None, {trimmed(file)});
}

void Open_Browser(const std::string &target) {
    if (trimmed(Toolbar_Settings.browser).empty())
        return;
    // The browser setting may carry options: its words, then the page.
    std::vector<std::string> words = rt::command_words(Toolbar_Settings.browser);
    const std::string program = words.front();
    words.erase(words.begin());
    words.push_back(trimmed(target));
    Run_Suite_Program(program, Wait_None, words);
}

} // namespace lkrn_tks
