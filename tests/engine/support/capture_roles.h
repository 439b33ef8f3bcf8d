// A front end for tests: every message role appends the text it was given (as
// given, no prefix) to Captured_Messages, and so does the screen role; a fatal
// stop throws the stop exception; replies come from Console_Replies.
#pragma once

#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "library/runtime/program_stop.h"

namespace lkrn_test {

inline std::vector<std::string> Captured_Messages;
inline std::vector<std::string> Console_Replies; // answers to Read_Console_Line

inline lkrn_front_end::Front_End_Roles capture_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view t) { Captured_Messages.emplace_back(t); };
    r.Write_Message_Value = [](std::string_view t, int, float, int) {
        Captured_Messages.emplace_back(t);
    };
    r.Stop_Warning = [](std::string_view t, int stop) {
        Captured_Messages.emplace_back(t);
        if (stop != 0)
            throw lkrn_runtime::Program_Stop(std::string(t), 1);
    };
    r.Read_Console_Line = [](std::string &reply) {
        reply.clear();
        if (Console_Replies.empty())
            return false;
        reply = Console_Replies.front();
        Console_Replies.erase(Console_Replies.begin());
        return true;
    };
    // A question (no advance) is kept with a trailing "|", so a test sees where
    // the reply was asked for.
    r.Write_Screen_Record = [](std::string_view t, bool advance) {
        Captured_Messages.push_back(std::string(t) + (advance ? "" : "|"));
    };
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = [](int, int, int) {};
    return r;
}

// What the roles captured since the last clear, one line each.
inline std::string captured_text() {
    std::string text;
    for (const auto &m : Captured_Messages)
        text += m + "\n";
    return text;
}

inline void install_capture_roles() {
    Captured_Messages.clear();
    Console_Replies.clear();
    lkrn_front_end::install_roles(capture_roles());
}

} // namespace lkrn_test
