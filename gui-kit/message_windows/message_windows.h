// The message boxes and the info window that every windowed program of the suite shares:
// information, warning, error and yes/no boxes with an optional echo of the message to an
// open text unit, and the "Info Window", a child window holding a text editor to which lines
// are appended (message_windows.cpp). The console programs use the console forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/kit_seam.h"

namespace lkrn_gui_messages {

// Module state, one per program.
struct Info_Window_State_Type {
    int handle = -1; // the info window's child window; -1 while it is closed
    bool open = false;
    std::string question_title = std::string(80, ' ');
    std::string titled_title = std::string(80, ' ');
};
inline Info_Window_State_Type Info_Window_State;

// "Information Message", OK, information icon; echo " ", " " + message, " " (each line
// one blank and the text).
void Info_Message(std::string_view mess, std::optional<int> iunit = std::nullopt);
// "Warning Message", OK, exclamation icon; echo "****", "**** WARNING: " + message, "****".
void Warning_Message(std::string_view mess, std::optional<int> iunit = std::nullopt);
// "Error Message", OK, exclamation icon. With a unit: "****", "**** ERROR: " + message,
// "****", " ", then "**** Subroutine: " + routine when one is given; with the fatal flag
// too, an empty line and "**** The Program Will Stop Here.", and the program ends (the
// suite's stop exception, caught by the program's main). Without a unit the flag does
// nothing: the box only.
void Error_Message(std::string_view mess, std::optional<int> iunit = std::nullopt,
                   std::optional<std::string_view> routine = std::nullopt,
                   std::optional<bool> fatal = std::nullopt);
// After a waited run of a console program (the kit's run_keeping_reasons): true when it ended
// with status 0. Otherwise an error box says why, "The program P could not be started: ..." or
// `stopped` followed by the program's reasons, and false: what an earlier run left is not its
// result.
bool Run_Ended_Well(const lkrn_gui_kit::Kit_Answer &a, std::string_view program,
                    std::string_view stopped, const std::vector<std::string> &reasons);
// Yes and No, question icon (Titled_Message: stop icon); the title cut at 80 characters, a
// blank one when absent. The caller asks the kit which button closed the box (Yes first).
void Question_Message(std::string_view mess, std::optional<std::string_view> title = std::nullopt);
void Titled_Message(std::string_view mess, std::optional<std::string_view> title = std::nullopt);
// Appends the trimmed text and a line end to the info window, opening it first when it is
// closed: mode 0 an editable editor, 1 a read-only one, any other mode as 0.
void Write_Info_Window(std::string_view mess, std::optional<int> mode = std::nullopt);
void Close_Info_Window();

} // namespace lkrn_gui_messages
