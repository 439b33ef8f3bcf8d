// Console messages of the suite's console programs: information, waiting for
// the user and error reports, with the " => " prefix of console messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lkrn_console_messages {

// " => " and the whole text, trailing blanks included.
void Info_Message(std::string_view mess, int iunit = 6);
// To standard output: two blanks for a blank text, the trimmed text when it
// starts with "=" in column 1 or 2, else " =>" and the trimmed text.
void Write_Info_Text(std::string_view mess);
// A line of one blank, the prompt (without ending the line), then one line of unit 5
// (standard input) is read and discarded; units 5 and 6 may be texts.
void Wait_Message(std::optional<std::string_view> mess = std::nullopt);
void Write_Text_Line(std::string_view mess);
// Error report to the unit; a fatal one ends the run by throwing
// lkrn_runtime::Program_Stop with a non-zero status.
void Error_Message(std::string_view mess, int iunit = 6,
                   std::optional<std::string_view> routine = std::nullopt, bool fatal = false);

// The console line of a console program that could not do its job, after its own messages:
// " => " and the file, ", line " and its number when one is known (above 0), ": " and the
// reason.
void write_file_failure(std::string_view file, int line, std::string_view reason);
// The same text without the " => ", for a program whose own message carries it.
std::string file_failure_text(std::string_view file, int line, std::string_view reason);

} // namespace lkrn_console_messages
