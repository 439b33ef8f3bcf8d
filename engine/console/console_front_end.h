// The console forms of the front-end roles: messages to the message channel
// with the " => " prefix, the run time on the message channel, listing and
// summary, replies from standard input, screen records on standard output.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/front_end/front_end.h"

namespace lkrn_console_front_end {

// The table kstr installs: these forms and the driver's Open_Run_Files.
lkrn_front_end::Front_End_Roles Console_Roles();

void Write_Message(std::string_view text);
void Write_Message_Value(std::string_view text, int int_value, float real_value, int kind);
void Stop_Warning(std::string_view text, int stop);
bool Read_Console_Line(std::string &reply);
void Write_Screen_Record(std::string_view record, bool advance);
void Cpu_Time(int kind);
void Set_Random_Seed(std::span<const int> seed);
void Plot_Cycle(int cycle);
void Check_Stop_Request(int &cycle);

// The record Write_Message writes for text.
std::string message_record(std::string_view text);

} // namespace lkrn_console_front_end
