/*
 * Carries the engine's messages and stop boxes to the window program, through the table of
 * functions that Gui_Roles fills. A message gets its arrow prefix first and then goes to the text
 * pane or to a file, as g::Message_Unit says. A stop is shown in a box and then thrown as
 * Program_Stop, which Gui_Main turns into the exit status. Stop_Box_Words wraps the installed
 * functions while it lives, so that a stop's box can also show the last messages.
 */
#include "gui-engine/gui_roles.h"

#include <chrono>
#include <cstdint>

#include "engine/driver/run_files.h"
#include "engine/front_end/run_clock.h"
#include "engine/model/run_globals.h"
#include "gui-engine/live_plot.h"
#include "gui-engine/stop_request.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_gui_roles {

namespace {

namespace g = lkrn_run_globals;
namespace w = lkrn_winteracter;

// Looks for "=" in the first two characters, so that "=> x" and " => x" get no second arrow.
bool prefix_free(std::string_view text) {
    return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

// The pane is shown as the run goes on, but not after every line: painting is far
// dearer than a line.
void show_now_and_then() {
    using clock = std::chrono::steady_clock;
    static clock::time_point last{};
    const clock::time_point now = clock::now();
    // Calls at 0, 40 and 120 ms paint at 0 and 120; the line held back at 40 is in the pane's text
    // already and shows with the next painting.
    if (now - last < std::chrono::milliseconds(100))
        return;
    last = now;
    lkrn_gui_kit::kit_update_windows();
}

// A box shown during a run waits on the user: the run's clock leaves that wait out, so that
// its time line tells what the run took.
template <class F> void off_the_run_clock(F &&show) {
    const std::int64_t before = lkrn_runtime::system_clock().count;
    show();
    // The start moves forward by the wait: from 1000, with a box open from 5000 to 8000, it
    // becomes 4000.
    lkrn_front_end::Run_Clock.start_count += lkrn_runtime::system_clock().count - before;
}

void to_messages(const std::string &line) {
    if (g::Message_Unit == Pane_Unit)
        Write_Text_Pane_Line(line);
    else
        lkrn_runtime::write_record(g::Message_Unit, lkrn_text::trim_right(line));
}

} // namespace

namespace detail {

std::string message_line(std::string_view text) {
    const std::string_view t = lkrn_text::trim_right(text);
    if (t.empty())
        return {};
    if (prefix_free(t))
        return std::string(t);
    return " =>" + std::string(t);
}

// Kind 1 adds the integer, 2 the real, 3 both, and any other value neither: "Cycle" with 12 and
// kind 1 gives " =>Cycle      12".
std::string message_value_line(std::string_view text, int int_value, float real_value, int kind) {
    const char *prefix = prefix_free(text) ? "   " : " =>";
    const std::string t(lkrn_text::trim_right(text));
    std::string line;
    switch (kind) {
    case 1:
        line = lkrn_runtime::write_fmt("(a,a,i8)", {prefix, t, int_value});
        break;
    case 2:
        line = lkrn_runtime::write_fmt("(a,a,g14.6)", {prefix, t, real_value});
        break;
    case 3:
        line =
            lkrn_runtime::write_fmt("(a,a,i8,a,g14.6)", {prefix, t, int_value, "and ", real_value});
        break;
    default:
        line = std::string(prefix) + t;
        break;
    }
    return std::string(lkrn_text::trim_right(line));
}

} // namespace detail

void Write_Text_Pane_Line(std::string_view text) {
    w::WindowSelect(Text_Pane);
    const int length = w::WEditTextLength();
    // Positions count from 1, so length + 1 puts the line after the last character.
    w::WEditPutTextPart(std::string(lkrn_text::trim_right(text)) + "\r\n", length + 1);
    show_now_and_then();
}

void Write_Message(std::string_view text) {
    const std::string line = detail::message_line(text);
    if (g::Message_Unit == Pane_Unit)
        Write_Text_Pane_Line(line);
    else
        // A record on a file is never empty: two blanks stand for a blank line.
        lkrn_runtime::write_record(g::Message_Unit, line.empty() ? std::string("  ") : line);
}

void Write_Message_Value(std::string_view text, int int_value, float real_value, int kind) {
    to_messages(detail::message_value_line(text, int_value, real_value, kind));
}

void Stop_Warning(std::string_view text, int stop) {
    off_the_run_clock([&] {
        w::WMessageBox(w::OKOnly, w::StopIcon, 1, lkrn_text::trim_right(text), "Stop/Warning Box");
    });
    // The throw stands outside the timed box, so the clock is corrected first; with stop 0 the
    // caller simply goes on.
    if (stop != 0)
        throw lkrn_runtime::Program_Stop(std::string(lkrn_text::trim(text)), 1);
}

bool Read_Console_Line(std::string &reply) {
    reply.clear();
    return false;
}

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
    off_the_run_clock([&] {
        if (!title)
            return lkrn_gui_messages::Error_Message(text);
        w::WMessageBox(w::OKOnly, w::ExclamationIcon, 1, lkrn_text::trim_right(text),
                       lkrn_text::trim_right(title->substr(0, 80)));
    });
}

// The wrappers hold copies of the saved functions, so they do not call themselves. They also hold
// this, so the destructor must put the saved table back, and nested objects must end in reverse
// order.
Stop_Box_Words::Stop_Box_Words(bool echo) : saved(lkrn_front_end::installed_roles()) {
    auto roles = saved;
    roles.Write_Message = [this, f = saved.Write_Message](std::string_view text) {
        keep(text);
        f(text);
    };
    roles.Stop_Warning = [this, echo, f = saved.Stop_Warning,
                          m = saved.Write_Message](std::string_view text, int stop) {
        if (echo)
            m(text);
        std::string box;
        // Only a real stop gets the kept lines, one to a row above its text; a warning shows its
        // text alone.
        if (stop != 0)
            for (const std::string &l : lines)
                box += l + "\n";
        // Alone, the text stands as given.
        f(box.empty() ? std::string(text) : box + std::string(lkrn_text::trim(text)), stop);
    };
    lkrn_front_end::install_roles(roles);
}

Stop_Box_Words::~Stop_Box_Words() {
    lkrn_front_end::install_roles(saved);
}

void Stop_Box_Words::keep(std::string_view text) {
    std::string_view t = lkrn_text::trim(text);
    // A prefix is no part of what a message says.
    if (t.starts_with("=>"))
        t = lkrn_text::trim(t.substr(2));
    if (t.empty())
        return;
    // When Count lines are kept, the oldest makes room.
    if (lines.size() == Count)
        lines.erase(lines.begin());
    lines.emplace_back(t);
}

lkrn_front_end::Front_End_Roles Gui_Roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = Write_Message;
    r.Write_Message_Value = Write_Message_Value;
    r.Stop_Warning = Stop_Warning;
    r.Read_Console_Line = Read_Console_Line;
    // Goes to the pane whatever g::Message_Unit holds, and without an added arrow.
    r.Write_Screen_Record = [](std::string_view record, bool) { Write_Text_Pane_Line(record); };
    r.Cpu_Time = lkrn_run_clock::Cpu_Time;
    r.Set_Random_Seed = lkrn_run_clock::Set_Random_Seed;
    r.Plot_Cycle = lkrn_live_plot::Plot_Cycle;
    r.Check_Stop_Request = lkrn_stop_request::Check_Stop_Request;
    r.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    return r;
}

} // namespace lkrn_gui_roles
