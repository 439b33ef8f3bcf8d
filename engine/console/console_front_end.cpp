// Console roles.
#include "engine/console/console_front_end.h"

#include <cstdint>
#include <string>

#include "engine/driver/run_files.h"
#include "engine/model/run_globals.h"
#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"

namespace lkrn_console_front_end {

namespace {
namespace g = lkrn_run_globals;

bool prefix_free(std::string_view text) {
    return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

constexpr int Keyboard_Unit = 5;

void to_message_unit(std::string_view record) {
    lkrn_runtime::write_record(g::Message_Unit, record);
}
} // namespace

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

void Write_Message_Value(std::string_view text, int int_value, float real_value, int kind) {
    const char *prefix = prefix_free(text) ? "   " : " =>";
    const std::string t(lkrn_text::trim_right(text));
    switch (kind) {
    case 1:
        to_message_unit(lkrn_runtime::write_fmt("(a,a,i8)", {prefix, t, int_value}));
        break;
    case 2:
        to_message_unit(lkrn_runtime::write_fmt("(a,a,f16.4)", {prefix, t, real_value}));
        break;
    case 3:
        to_message_unit(lkrn_runtime::write_fmt("(a,a,i8,a,f16.4)",
                                                {prefix, t, int_value, "and ", real_value}));
        break;
    default:
        to_message_unit(std::string(prefix) + t);
        break;
    }
}

void Stop_Warning(std::string_view text, int stop) {
    Write_Message(text);
    if (stop != 0)
        throw lkrn_runtime::Program_Stop(std::string(lkrn_text::trim(text)), 1);
}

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

void Set_Random_Seed(std::span<const int> seed) {
    if (seed.empty() || seed[0] == 0) {
        // No seed asked: a different stream each run, from the clocks.
        const lkrn_runtime::Clock_Count c = lkrn_runtime::system_clock();
        const lkrn_runtime::Date_Time d = lkrn_runtime::date_and_time();
        const int from_time[2] = {static_cast<int>(c.count & 0x7fffffff),
                                  ((d.hour * 60 + d.minute) * 60 + d.second) * 1000 +
                                      d.millisecond};
        lkrn_runtime::random_seed(from_time);
        return;
    }
    lkrn_runtime::random_seed(seed.subspan(0, seed.size() < 2 ? seed.size() : 2));
}

void Plot_Cycle(int) {}
void Check_Stop_Request(int &) {}

void Cpu_Time(int kind) {
    auto &clock = lkrn_front_end::Run_Clock;
    if (kind == 1) {
        const lkrn_runtime::Clock_Count c = lkrn_runtime::system_clock();
        clock.start_count = c.count;
        clock.rate = c.rate;
        return;
    }
    if (kind != 2)
        return;
    const lkrn_runtime::Date_Time d = lkrn_runtime::date_and_time();
    clock.Date_Values = {d.year, d.month,  d.day,    d.utc_offset_minutes,
                         d.hour, d.minute, d.second, d.millisecond};
    const lkrn_runtime::Clock_Count c = lkrn_runtime::system_clock();
    clock.last_count = c.count;
    // A monotonic clock runs on across midnight: no day correction.
    const std::int64_t rate = clock.rate > 0 ? clock.rate : 1;
    float t = static_cast<float>(static_cast<double>(c.count - clock.start_count) /
                                 static_cast<double>(rate));
    const std::string seconds =
        lkrn_runtime::write_fmt("(a,f10.3,a)", {"              CPU Time:", t, " seconds"});
    Write_Message(" ");
    Write_Message(" ");
    Write_Message(seconds);
    for (int unit : {g::Listing_Unit, g::Summary_Unit}) {
        lkrn_runtime::write_record(unit, "");
        lkrn_runtime::write_record(unit, " ");
        lkrn_runtime::write_record(unit, seconds);
    }
    t = t / 60.0f;
    const std::string minutes =
        lkrn_runtime::write_fmt("(a,f10.3,a)", {"                       ", t, " minutes"});
    Write_Message(minutes);
    lkrn_runtime::write_record(g::Listing_Unit, minutes);
    lkrn_runtime::write_record(g::Summary_Unit, minutes);
}

lkrn_front_end::Front_End_Roles Console_Roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = Write_Message;
    r.Write_Message_Value = Write_Message_Value;
    r.Stop_Warning = Stop_Warning;
    r.Read_Console_Line = Read_Console_Line;
    r.Write_Screen_Record = Write_Screen_Record;
    r.Cpu_Time = Cpu_Time;
    r.Set_Random_Seed = Set_Random_Seed;
    r.Plot_Cycle = Plot_Cycle;
    r.Check_Stop_Request = Check_Stop_Request;
    r.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    return r;
}

} // namespace lkrn_console_front_end
