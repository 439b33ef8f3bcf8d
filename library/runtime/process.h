// Starting another program: from an argument list, never through a shell, so that no
// blank or special character of an argument can split it or add a command (process.cpp).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_runtime {

struct Process_Result {
    // 0 when the program was started; otherwise a system error number (iostat_message
    // tells it): the program not found or not executable, the output file not created.
    int error = 0;
    // The program's exit status once it ended; -1 when it was not waited for, was not
    // started or was ended by a signal (then `signal` holds the signal's number).
    int exit_status = -1;
    int signal = 0;
    bool ok() const { return error == 0 && exit_status == 0; }
};

// Runs arguments[0] (searched on PATH when it holds no "/") with arguments[1..] as its
// arguments. With output_file, the program's standard output goes to that file, created
// anew with owner-only permissions: an existing entry of that name (a file or a symbolic
// link, which is not followed) is removed first, and the file is then created exclusively,
// so that in a shared folder nobody can redirect the output elsewhere. With wait, returns
// when the program has ended; otherwise at once, with exit_status -1 (a child not waited
// for is reaped by a later call once it has ended, so that ended children do not pile up). With
// working_folder, the program starts in that folder (a folder that cannot be entered is an error:
// ENOENT, EACCES ...).
Process_Result run_process(std::span<const std::string> arguments,
                           std::optional<std::string_view> output_file = std::nullopt,
                           bool wait = true,
                           std::optional<std::string_view> working_folder = std::nullopt);

// One word for a /bin/sh script, quoted so that the shell reads it back as it is: a word
// of letters, digits and "-_./:=+,%@" only stays bare, anything else (blanks, quotes, "$",
// "*", an empty word) goes in single quotes, a single quote as '\''.
std::string shell_quoted(std::string_view word);

// A command text, such as a program named in a settings file with its options, split into
// the words of an argument list once: blanks separate, double or single quotes group
// words (and are dropped), and nothing else is special, so that Windows-style paths keep
// their backslashes. No shell ever reads it.
std::vector<std::string> command_words(std::string_view text);

// Waits until the count of this process's threads has stayed the same for 20 ms (at most 1 s):
// threads the libraries are still ending when the process exits (Qt stops its own, the X event
// reader and the bus, from its exit handlers) leave the leak check at exit the record of a
// thread reachable only from the thread itself. Registered with atexit before the libraries'
// handlers, it runs after them.
void wait_for_ending_threads();

} // namespace lkrn_runtime
