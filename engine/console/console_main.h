// The program entry of kstr: the command line (or a prompt) gives the file code
// of a run, an optional data-file name and an option word; then one run, a
// sequential series, or runs again on request.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lkrn_console_main {

// args: the process arguments without the program name. Ends through the stop
// exception: status 0 after " => END", 1 for every other stop.
[[noreturn]] void Console_Main(std::span<const std::string> args);
// After Console_Main: closes what is still open, names every file that could not be
// written and gives the exit status (at least 1 when a file was lost).
int Close_Session(int status);

// The banner lines, without the message prefix.
void Write_Banner();

namespace detail {

// The command-line text of the arguments: each appended behind one blank, an
// argument holding a blank between double quotes.
std::string command_text(std::span<const std::string> args);

struct Command_Line {
    std::string code;      // file code, extension dropped
    std::string data_name; // data-file name without extension
    std::string extension; // with its point, or empty
    std::string rest;      // "lprompt", a log-file name, or empty
};
// The arguments of a run that does not choose the sequential mode, each name taken
// whole as the user gave it (blanks, quotes and all): code, data-file name, the rest.
Command_Line split_arguments(std::span<const std::string> args);
// What the sequential mode receives of a text that chose it: the text from
// its fifth character on.
std::string sequential_series(std::string_view text);

} // namespace detail

} // namespace lkrn_console_main
