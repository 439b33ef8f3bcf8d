// The front-end roles of the window program: message lines into the main window's text
// pane (or the open unit the messages go to), the stop warning as a box, no console to read
// from, and the error box the window program's own code uses (gui_roles.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/front_end/front_end.h"

namespace lkrn_gui_roles {

// Handles of the main window's two panes, as the split gives them.
inline constexpr int Text_Pane = 1;
inline constexpr int Plot_Pane = 2;
// Message_Unit 6 is the text pane.
inline constexpr int Pane_Unit = 6;

// The table wkstr installs: these roles, the shared run clock and seed, the live plot,
// the stop request and the driver's run files.
lkrn_front_end::Front_End_Roles Gui_Roles();

// Appends the text without trailing blanks and a line end to the text pane.
void Write_Text_Pane_Line(std::string_view text);
void Write_Message(std::string_view text);
void Write_Message_Value(std::string_view text, int int_value, float real_value, int kind);
// The box "Stop/Warning Box"; a non-zero stop then ends the program (the stop exception).
void Stop_Warning(std::string_view text, int stop);
// No console: the reply is blank.
bool Read_Console_Line(std::string &reply);
// "Error Message" unless a title is given; OK and the exclamation icon.
void Error_Message_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);

// For the life of a run: the box of a stop that ends the program shows the run's last
// messages above its own text, for the window that held them closes with it and a stop's
// text alone (" Program interrupted") names neither the file nor the line. With echo, the
// stop's text also goes where the messages go (the series' log).
class Stop_Box_Words {
public:
    static constexpr std::size_t Count = 5;
    explicit Stop_Box_Words(bool echo);
    ~Stop_Box_Words();
    Stop_Box_Words(const Stop_Box_Words &) = delete;
    Stop_Box_Words &operator=(const Stop_Box_Words &) = delete;

private:
    void keep(std::string_view text);
    lkrn_front_end::Front_End_Roles saved;
    std::vector<std::string> lines;
};

namespace detail {
// The line Write_Message gives for a text: empty for a blank text, the text itself when
// its first or second character is "=", otherwise " =>" and the text (both trimmed).
std::string message_line(std::string_view text);
// The line of Write_Message_Value, trailing blanks cut.
std::string message_value_line(std::string_view text, int int_value, float real_value, int kind);
} // namespace detail

} // namespace lkrn_gui_roles
