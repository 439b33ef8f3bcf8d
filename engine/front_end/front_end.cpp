// The table of installed roles and the date line.
#include "engine/front_end/front_end.h"

#include <cassert>
#include <string>
#include <utility>

#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"

namespace lkrn_front_end {

namespace {
// A function-local static is built at the first call, so installing roles does not depend on the
// order of static initialisation. Until install_roles has run its functions are empty, and calling
// one throws std::bad_function_call.
Front_End_Roles &table() {
    static Front_End_Roles roles;
    return roles;
}
} // namespace

// Replaces the whole table at once. The check is an assert, so with NDEBUG defined an incomplete
// table is accepted and an empty role throws only when it is called.
void install_roles(Front_End_Roles roles) {
    assert(roles.Write_Message && roles.Write_Message_Value && roles.Stop_Warning &&
           roles.Read_Console_Line && roles.Write_Screen_Record && roles.Cpu_Time &&
           roles.Set_Random_Seed && roles.Plot_Cycle && roles.Check_Stop_Request &&
           roles.Open_Run_Files);
    table() = std::move(roles);
}

const Front_End_Roles &installed_roles() {
    return table();
}

void Write_Message(std::string_view text) {
    table().Write_Message(text);
}
void Write_Message_Value(std::string_view text, int int_value, float real_value, int kind) {
    table().Write_Message_Value(text, int_value, real_value, kind);
}
void Stop_Warning(std::string_view text, int stop) {
    // The role runs before the check below, so the front end gets the text even when the run ends
    // here.
    table().Stop_Warning(text, stop);
    // Callers rely on a fatal stop never returning, whatever the front end does.
    if (stop != 0)
        throw lkrn_runtime::Program_Stop(std::string(lkrn_text::trim(text)), 1);
}
void Stop_Run(std::string_view text) {
    Stop_Warning(text, 1);
    // Not reached, since Stop_Warning throws for a stop of 1; it leaves no path that returns,
    // which [[noreturn]] forbids.
    throw lkrn_runtime::Program_Stop(std::string(lkrn_text::trim(text)), 1);
}
bool Read_Console_Line(std::string &reply) {
    return table().Read_Console_Line(reply);
}
void Write_Screen_Record(std::string_view record, bool advance) {
    table().Write_Screen_Record(record, advance);
}
void Cpu_Time(int kind) {
    table().Cpu_Time(kind);
}
void Set_Random_Seed(std::span<const int> seed) {
    table().Set_Random_Seed(seed);
}
void Plot_Cycle(int cycle) {
    table().Plot_Cycle(cycle);
}
void Check_Stop_Request(int &cycle) {
    table().Check_Stop_Request(cycle);
}
void Open_Run_Files(int nopf, int pattern, int phase) {
    table().Open_Run_Files(nopf, pattern, phase);
}

void Write_Run_Date_Time(std::string &date, std::string &time) {
    // One clock reading feeds Date_Values, date, time and the line, so they cannot disagree across
    // midnight.
    const lkrn_runtime::Date_Time d = lkrn_runtime::date_and_time();
    Run_Clock.Date_Values = {d.year, d.month,  d.day,    d.utc_offset_minutes,
                             d.hour, d.minute, d.second, d.millisecond};
    date =
        lkrn_text::fit(lkrn_runtime::write_fmt("(i4.4,i2.2,i2.2)", {d.year, d.month, d.day}), 10);
    time =
        lkrn_runtime::write_fmt("(3i2.2,a,i3.3)", {d.hour, d.minute, d.second, ".", d.millisecond});
    // Cuts the fields from fixed positions: day at 6, month at 4, year at 0 of date. A time of
    // "090503.042" becomes "09:05:03.042".
    Run_Date_Line = lkrn_text::fit("    Date: " + date.substr(6, 2) + "/" + date.substr(4, 2) +
                                       "/" + date.substr(0, 4) + "  Time: " + time.substr(0, 2) +
                                       ":" + time.substr(2, 2) + ":" + time.substr(4, 6),
                                   Run_Date_Line_Length);
}

} // namespace lkrn_front_end
