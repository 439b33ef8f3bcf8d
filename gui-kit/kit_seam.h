// The one place through which every modal question of the windowed programs passes: message
// boxes, file and folder dialogs, colour and font choice, the print dialog, help pages and
// every program started (kit_seam.cpp). A program sees the real Qt dialogs; a test installs a
// script that answers each request and reads back what was asked, so that no test waits on a modal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lkrn_gui_kit {

enum class Ask_Kind {
    Message_Box,
    Open_File,
    Save_File,
    Select_Folder,
    Colour,
    Font,
    Help,
    Process,
    Print
};

// Buttons and icons of a message box, in both faces' meaning.
enum class Box_Buttons { Ok, Yes_No, Ok_Cancel, Yes_No_Cancel };
enum class Box_Icon { None, Information, Question, Exclamation, Stop };

struct Font_Choice {
    std::string typeface;
    int points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int colour = 0; // r + 256 g + 65536 b
};

struct Kit_Request {
    Ask_Kind kind = Ask_Kind::Message_Box;
    std::string title;
    // The box's message; for a help request, the page.
    std::string text;
    Box_Buttons buttons = Box_Buttons::Ok;
    Box_Icon icon = Box_Icon::None;
    // File dialogs: the filter as the programs give it ("PCR files|*.pcr;*.new|"), the
    // proposed name or folder, and the face's flags (4096 must exist, 8192 may be created).
    std::string filter;
    std::string initial;
    int flags = 0;
    // Colour and font choice: the colour or font shown first.
    int colour = 0;
    Font_Choice font;
    // Started programs (and the browser of a help page): the argument list, the wait flag
    // and the folder it starts in.
    std::vector<std::string> arguments;
    bool wait = false;
    std::string working_folder;
    // A waited program's standard output and error, both, into this file (blank: the
    // terminal's), so that the caller can show why it stopped.
    std::string output_file;
};

struct Kit_Answer {
    // Message boxes: 1 the first button (OK or Yes), 2 the second (No or Cancel), 3 the third.
    int button = 1;
    // Dialogs closed without a choice.
    bool cancelled = false;
    // File and folder dialogs: the choice. A print a test answers: the PDF file that takes
    // the pages (blank: nothing is printed).
    std::string path;
    int colour = 0;
    Font_Choice font;
    // Started programs: 0 when started, else a system error number, and the exit status
    // of a waited one.
    int error = 0;
    int exit_status = 0;
    // A waited program that the wait let go while it still ran (the user asked to close).
    bool abandoned = false;
    // Open dialogs that allow several files: the chosen full paths (path is the first).
    std::vector<std::string> paths;
};

// One line that tells a request: kind, title, text, filter, arguments and wait flag.
std::string describe(const Kit_Request &request);

// Asks: the script's answer when a script is installed, otherwise the real dialog, box or
// program. Every modal of the kit and every started program comes through here.
Kit_Answer kit_ask(const Kit_Request &request);

// Tests. The script returns an answer, or nothing for a request it did not expect; that
// request then goes to on_unanswered (which fails the test) and is answered as cancelled
// (button 2, no path, colour -1, error ENOENT), so that nothing waits.
using Kit_Script = std::function<std::optional<Kit_Answer>(const Kit_Request &)>;
void script_kit(Kit_Script script, std::function<void(const Kit_Request &)> on_unanswered);
void unscript_kit();
bool kit_scripted();
// Every request since the script was installed, in order.
const std::vector<Kit_Request> &kit_requests();

// The kit's own start of a program, what an unscripted Process or Help request does; a
// script that wants a start to happen for real answers with it. A waited program is waited
// for through the event loop, so that the windows repaint and answer meanwhile, until it ends
// or ends_wait says that the user asked for something that cannot wait (the program is then
// left running: abandoned). One not waited for starts on its own, so that no ended child is
// left to reap.
Kit_Answer start_program(const Kit_Request &request);
// Asked at each turn of a wait's loop; blank: only the program's end ends the wait.
void set_wait_interrupt(std::function<bool()> ends_wait);
// The name (first argument, without its folder) of the program waited for now, the innermost
// of nested waits; blank when none is.
std::string waited_program();

// A waited run of a console program of the suite that keeps what the program says: the
// answer, and in reasons the trimmed lines of its output that give a reason ("=>"), so that
// a caller can say why a run stopped instead of showing what an earlier run left.
Kit_Answer run_keeping_reasons(const std::vector<std::string> &arguments,
                               std::vector<std::string> &reasons);

// The program that shows help pages (the Browser setting, split into words once); blank
// for xdg-open.
void set_help_browser(const std::string &command);
// The program that shows help pages: the first of those words, else xdg-open.
std::string help_browser_program();
// Shows an HTML page in that program, without waiting: a Help request whose arguments are
// the browser's words and the page; error set when the program could not be started.
Kit_Answer show_help_page(const std::string &page);

} // namespace lkrn_gui_kit
