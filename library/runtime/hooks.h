// The calls a lower folder makes up into a higher one, through a function the window installs
// once at start-up (a link the other way would close a cycle). Two forms:
// - a hook without which the program cannot go on: left empty, it is a fault of the program's
//   assembly and stops the program naming the hook, rather than do nothing;
// - a message hook: left empty (a console run, a test), its text goes to the console, so that
//   no error is dropped without a trace.
// Hooks that stand for an optional drawing or event are plain std::function checks and say so
// where they are declared.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace lkrn_runtime {

// Stops the program: "PROGRAM: the hook NAME is not installed".
[[noreturn]] void hook_missing(std::string_view program, std::string_view name);

template <class R, class... P, class... A>
R call_hook(std::string_view program, std::string_view name, const std::function<R(P...)> &hook,
            A &&...args) {
    if (!hook)
        hook_missing(program, name);
    return hook(std::forward<A>(args)...);
}

// The message's lines on standard output.
void write_console_message(std::string_view text);

// `hook(args...)` when installed; else `text` on the console.
template <class... P, class... A>
void show_message(const std::function<void(P...)> &hook, std::string_view text, A &&...args) {
    if (hook)
        hook(std::forward<A>(args)...);
    else
        write_console_message(text);
}

} // namespace lkrn_runtime
