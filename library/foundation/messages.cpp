// Console messages of the library: information, wait and error texts written to the screen or a
// unit.
#include "library/foundation/messages.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_console_messages {

namespace {

// Standard output itself, whatever unit 6 is connected to. The run-time's
// preconnected units share the same C streams, so the order of lines holds.
void to_stdout(std::string_view text, bool end_line = true) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (end_line)
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

void read_and_discard_line() {
    int c;
    do
        c = std::getc(stdin);
    while (c != '\n' && c != EOF);
}

} // namespace

void Info_Message(std::string_view mess, int iunit) {
    std::string line(" => ");
    line.append(mess);
    lkrn_runtime::write_record(iunit, line);
}

void Write_Info_Text(std::string_view mess) {
    std::string_view t = lkrn_text::trim_right(mess);
    if (t.empty()) {
        to_stdout("  ");
    } else if (t[0] == '=' || (t.size() > 1 && t[1] == '=')) {
        to_stdout(t);
    } else {
        std::string line(" =>");
        line.append(t);
        to_stdout(line);
    }
}

// Through units 5 and 6, so that a console program driven by texts on those units waits on
// them too; at the end of input it returns at once.
void Wait_Message(std::optional<std::string_view> mess) {
    lkrn_runtime::write_record(6, " ");
    if (mess)
        lkrn_runtime::write_no_advance(6, *mess);
    std::string line;
    lkrn_runtime::read_record(5, line);
}

void Write_Text_Line(std::string_view mess) {
    to_stdout(lkrn_text::trim_right(mess));
}

void Error_Message(std::string_view mess, int iunit, std::optional<std::string_view> routine,
                   bool fatal) {
    if (routine)
        lkrn_runtime::write_record(iunit, " => Error in Subroutine: " +
                                              std::string(lkrn_text::trim_right(*routine)));
    lkrn_runtime::write_record(iunit,
                               " => Message Error: " + std::string(lkrn_text::trim_right(mess)));
    if (!fatal)
        return;
    lkrn_runtime::write_record(iunit, " => Fatal error: the program stops here.");
    to_stdout("");
    to_stdout(" => Press <enter> to finish ");
    // Nobody can press Enter on a pipe or a file: do not hang a batch run.
    if (isatty(fileno(stdin)))
        read_and_discard_line();
    throw lkrn_runtime::Program_Stop("", 1);
}

std::string file_failure_text(std::string_view file, int line, std::string_view reason) {
    std::string text(lkrn_text::trim(file));
    if (line > 0)
        text += ", line " + lkrn_runtime::int_text(line);
    return text + ": " + std::string(lkrn_text::trim(reason));
}

void write_file_failure(std::string_view file, int line, std::string_view reason) {
    lkrn_runtime::write_record(6, " => " + file_failure_text(file, line, reason));
}

} // namespace lkrn_console_messages
