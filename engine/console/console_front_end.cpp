// Console roles.
#include "engine/console/console_front_end.h"

#include <string>

#include "engine/driver/run_files.h"
#include "engine/front_end/run_clock.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_console_front_end {

namespace {
namespace g = lkrn_run_globals;

// True when the text brings its own arrow, at the start or after one character, so that no second
// one is put before it.
bool prefix_free(std::string_view text) {
    return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

constexpr int Keyboard_Unit = 5;

// The unit is looked up at each call, so messages move to the log as soon as Message_Unit is
// switched.
void to_message_unit(std::string_view record) {
    lkrn_runtime::write_record(g::Message_Unit, record);
}
} // namespace

// Trailing blanks go first, so a text of blanks gives a record of two blanks without an arrow, and
// "END " gives " => END".
std::string message_record(std::string_view text) {
    const std::string_view t = lkrn_text::trim_right(text);
    if (t.empty())
        return "  ";
    if (prefix_free(t))
        return std::string(t);
    return " => " + std::string(t);
}

void Write_Message(std::string_view text) {
    to_message_unit(message_record(text));
}

// Unlike message_record, no blank follows the arrow here, so the text has to bring its own: "
// Cycle" with kind 1 and value 12 gives " => Cycle" and 12 in eight columns. Kind 1 prints the
// integer, 2 the real, 3 both, and other kinds print neither.
void Write_Message_Value(std::string_view text, int int_value, float real_value, int kind) {
    const char *prefix = prefix_free(text) ? "   " : " =>";
    const std::string t(lkrn_text::trim_right(text));
    switch (kind) {
    case 1:
        to_message_unit(lkrn_runtime::write_fmt("(a,a,i8)", {prefix, t, int_value}));
        break;
    // A value past the 16 columns (the Chi2 of a start far from the fit) takes a wider field,
    // a blank still before it.
    case 2:
        to_message_unit(
            lkrn_runtime::write_fmt("(a,a,1x," + lkrn_runtime::widened_f(15, 4, real_value) + ")",
                                    {prefix, t, real_value}));
        break;
    case 3:
        to_message_unit(lkrn_runtime::write_fmt(
            "(a,a,i8,a,1x," + lkrn_runtime::widened_f(15, 4, real_value) + ")",
            {prefix, t, int_value, "and ", real_value}));
        break;
    default:
        to_message_unit(std::string(prefix) + t);
        break;
    }
}

// The message is written before the throw, so it is on record however the stop is handled. With
// stop 0 the function returns and the caller goes on.
void Stop_Warning(std::string_view text, int stop) {
    Write_Message(text);
    if (stop != 0)
        throw lkrn_runtime::Program_Stop(std::string(lkrn_text::trim(text)), 1);
}

// The result tells end of input from an empty line: both leave reply blank, but the empty line
// returns true.
bool Read_Console_Line(std::string &reply) {
    reply.clear();
    // End of input, or a read error, leaves the reply blank.
    if (lkrn_runtime::read_record(Keyboard_Unit, reply) != 0) {
        reply.clear();
        return false;
    }
    return true;
}

void Write_Screen_Record(std::string_view record, bool advance) {
    if (advance)
        lkrn_runtime::write_record(g::Screen_Unit, record);
    else
        lkrn_runtime::write_no_advance(g::Screen_Unit, record);
    // A question must show before its reply is typed, and a series' progress
    // line as each file is done.
    lkrn_runtime::flush_unit(g::Screen_Unit);
}

void Plot_Cycle(int) {}
// Leaves the cycle number as it is, so the console form never asks for a stop.
void Check_Stop_Request(int &) {}

// Callers reach these forms through lkrn_front_end, so the table must be installed before the
// first message for them to be used.
lkrn_front_end::Front_End_Roles Console_Roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = Write_Message;
    r.Write_Message_Value = Write_Message_Value;
    r.Stop_Warning = Stop_Warning;
    r.Read_Console_Line = Read_Console_Line;
    r.Write_Screen_Record = Write_Screen_Record;
    r.Cpu_Time = lkrn_run_clock::Cpu_Time;
    r.Set_Random_Seed = lkrn_run_clock::Set_Random_Seed;
    r.Plot_Cycle = Plot_Cycle;
    r.Check_Stop_Request = Check_Stop_Request;
    r.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    return r;
}

} // namespace lkrn_console_front_end
