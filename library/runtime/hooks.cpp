/*
 * Raises the stop for an absent hook, and cuts a message at its line feeds into records written to
 * unit 6.
 */
#include "library/runtime/hooks.h"

#include <string>

#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_runtime {

void hook_missing(std::string_view program, std::string_view name) {
    throw Program_Stop(std::string(program) + ": the hook " + std::string(name) +
                       " is not installed");
}

void write_console_message(std::string_view text) {
    // "a\nb" gives the records "a" and "b"; an empty text, or the end of a text after a final line
    // feed, gives an empty record.
    while (true) {
        const std::size_t end = text.find('\n');
        write_record(6, text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

} // namespace lkrn_runtime
