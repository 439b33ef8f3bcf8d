// The calculator's console layer: clearing, lines, prompts, answers and waits, all through
// units 5 and 6. At the end of input every read gives a blank answer, so that every menu
// and option returns and the program always reaches its end.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_tabulon {

// The clearing command, kept as data; clearing itself runs the system's "clear".
inline std::string Clear_Screen_Command = "clear";

// Clears the console, only when standard output is a terminal.
void clear_screen();
void put(std::string_view line);
void put_lines(std::initializer_list<std::string_view> lines);
// A free-format line: one blank before the text.
void free_line(std::string_view text = {});
// A prompt left open for the answer.
void prompt(std::string_view text);
// One line of the console cut to width characters; blank at the end of input.
std::string read_answer(std::size_t width);
// A menu choice: the first two characters, then leading blanks removed. 0 to leave (blank
// or "0"), the option's number, or nullopt for anything else (the menu shows again).
std::optional<int> read_menu_choice(int last_option);
// Free-format read of numbers, over as many lines as they need: read, refused (the targets
// as they were) or the end of input (the targets as they were). A refused answer is named:
// " -> Error in " what " ... retry!" when it is not the numbers asked for.
enum class Numbers { Read, Refused, Ended };
Numbers read_numbers(lkrn_runtime::InList targets, std::string_view what = {});
// read_numbers, true when the numbers were read.
bool read_free(lkrn_runtime::InList targets);
// " => Press <enter> to continue ..." after a result.
void wait_continue();
// A yes/no question: only "Y" or "y" means yes.
bool ask_yes(std::string_view question);
// A library module's message as the options show it: trimmed, on a line of its own.
void put_message(std::string_view message);
// An integer as Iw edits it: right-aligned in w columns, asterisks when it does not fit.
std::string int_field(int value, int w);

} // namespace lkrn_tabulon
