// The engine's front-end roles: every message, stop, reply, run clock, random
// seed and per-cycle hook of the engine goes through one table of functions
// that the program's main installs (the console forms in kstr, a capturing set
// in tests, the GUI forms in the window build). The engine calls the roles by
// name and never talks to its user otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace lkrn_front_end {

struct Front_End_Roles {
    // One line of text for the user.
    std::function<void(std::string_view text)> Write_Message;
    // One line of text followed by a number, by kind (1 integer, 2 real, 3 both).
    std::function<void(std::string_view text, int int_value, float real_value, int kind)>
        Write_Message_Value;
    // The line of Write_Message; a non-zero stop then ends the run (throws the
    // stop exception and never returns).
    std::function<void(std::string_view text, int stop)> Stop_Warning;
    // One reply line from the user, without its line end; false when no line
    // came (end of input, or a front end that has no console), the reply blank.
    std::function<bool(std::string &reply)> Read_Console_Line;
    // One record on the user's screen as given, without the message prefix and
    // whatever channel the messages go to; advance false leaves the line open
    // for the reply (a question). The sequential mode's dialogue and the few
    // lines that go to the screen in every run mode use it.
    std::function<void(std::string_view record, bool advance)> Write_Screen_Record;
    // Kind 1 starts the run clock, kind 2 reports the time the run took.
    std::function<void(int kind)> Cpu_Time;
    std::function<void(std::span<const int> seed)> Set_Random_Seed;
    std::function<void(int cycle)> Plot_Cycle;
    // A front end may raise the counter above the cycle count to finish the cycles.
    std::function<void(int &cycle)> Check_Stop_Request;
    // Opens one file of the run by option code (run files of the driver).
    std::function<void(int nopf, int pattern, int phase)> Open_Run_Files;
};

// Installs a complete table; a missing role is a programming error (asserted).
void install_roles(Front_End_Roles roles);
const Front_End_Roles &installed_roles();

// The roles by name.
void Write_Message(std::string_view text);
void Write_Message_Value(std::string_view text, int int_value, float real_value, int kind);
void Stop_Warning(std::string_view text, int stop);
// Stop_Warning with a stop: the run ends with text and this never returns.
[[noreturn]] void Stop_Run(std::string_view text);
bool Read_Console_Line(std::string &reply);
void Write_Screen_Record(std::string_view record, bool advance = true);
void Cpu_Time(int kind);
void Set_Random_Seed(std::span<const int> seed);
void Plot_Cycle(int cycle);
void Check_Stop_Request(int &cycle);
void Open_Run_Files(int nopf, int pattern, int phase);

// The run clock and the last calendar query, kept for the process.
struct Run_Clock_Type {
    std::int64_t start_count = 0; // ticks at the kind-1 call
    std::int64_t rate = 10000;    // ticks per second
    std::int64_t last_count = 0;  // ticks at the last kind-2 call
    // year, month, day, minutes from UTC, hour, minute, second, millisecond
    std::array<int, 8> Date_Values{};
};
inline Run_Clock_Type Run_Clock;

// The date and time line of the last Write_Run_Date_Time call, 70 characters.
inline constexpr std::size_t Run_Date_Line_Length = 70;
inline std::string Run_Date_Line(Run_Date_Line_Length, ' ');

// Fills date ("ccyymmdd" and two blanks), time ("hhmmss.sss"), Date_Values and
// Run_Date_Line from the calendar; writes nothing.
void Write_Run_Date_Time(std::string &date, std::string &time);

} // namespace lkrn_front_end
