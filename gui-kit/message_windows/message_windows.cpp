/*
 * Shows the programs' messages in modal boxes, keeps a running text window for progress lines, and
 * writes information, warnings and errors to a unit as well when the caller gives one. Each box
 * drops the text's trailing blanks and goes through WMessageBox. Info_Window_State is shared by
 * the calls: it holds the title buffers and the text window's handle and open flag, which
 * Write_Info_Window and Close_Info_Window keep in step. A fatal error leaves by an exception,
 * after its records are written.
 */
#include "gui-kit/message_windows/message_windows.h"

#include <cmath>
#include <initializer_list>

#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_gui_messages {

namespace w = lkrn_winteracter;

namespace {

// Each echo line is one blank followed by its text.
void echo(int unit, std::initializer_list<std::string> lines) {
    for (const std::string &l : lines)
        lkrn_runtime::write_record(unit, " " + l);
}

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim_right(s));
}

// The 80-character title buffer, and the title the box shows (its trailing blanks dropped).
std::string fill_title(std::string &buffer, std::optional<std::string_view> title) {
    // Refilled with blanks at each call, so nothing of a longer earlier title remains and the
    // buffer stays 80 long. "Save" is stored with 76 blanks and returned as "Save"; a title of 100
    // characters loses its last 20; no title gives an empty one.
    buffer.assign(80, ' ');
    if (title)
        buffer.replace(0, std::min<std::size_t>(title->size(), 80), title->substr(0, 80));
    return trimmed(buffer);
}

} // namespace

void Info_Message(std::string_view mess, std::optional<int> iunit) {
    w::WMessageBox(w::OKOnly, w::InformationIcon, 1, trimmed(mess), "Information Message");
    // With echo's own blank the text starts in the third column, between two blank records.
    if (iunit)
        echo(*iunit, {" ", " " + trimmed(mess), " "});
}

void Warning_Message(std::string_view mess, std::optional<int> iunit) {
    w::WMessageBox(w::OKOnly, w::ExclamationIcon, 1, trimmed(mess), "Warning Message");
    if (iunit)
        echo(*iunit, {"****", "**** WARNING: " + trimmed(mess), "****"});
}

void Error_Message(std::string_view mess, std::optional<int> iunit,
                   std::optional<std::string_view> routine, std::optional<bool> fatal) {
    w::WMessageBox(w::OKOnly, w::ExclamationIcon, 1, trimmed(mess), "Error Message");
    if (!iunit)
        return;
    echo(*iunit, {"****", "**** ERROR: " + trimmed(mess), "****", " "});
    if (routine)
        echo(*iunit, {"**** Subroutine: " + trimmed(*routine)});
    if (fatal && *fatal) {
        lkrn_runtime::write_record(*iunit, "");
        echo(*iunit, {"**** The Program Will Stop Here."});
        // Ends the program through its main, which closes the windows.
        throw lkrn_runtime::Program_Stop(trimmed(mess), 1);
    }
}

void Question_Message(std::string_view mess, std::optional<std::string_view> title) {
    const std::string t = fill_title(Info_Window_State.question_title, title);
    w::WMessageBox(w::YesNo, w::QuestionIcon, 1, trimmed(mess), t);
}

void Titled_Message(std::string_view mess, std::optional<std::string_view> title) {
    const std::string t = fill_title(Info_Window_State.titled_title, title);
    w::WMessageBox(w::YesNo, w::StopIcon, 1, trimmed(mess), t);
}

void Write_Info_Window(std::string_view mess, std::optional<int> mode) {
    Info_Window_State_Type &s = Info_Window_State;
    // The window may have gone without Close_Info_Window; the flag is then stale and a new window
    // is opened.
    if (s.open && !w::WindowExists(s.handle))
        s.open = false;
    if (!s.open) {
        const int width = static_cast<int>(std::lround(w::WInfoScreen(w::ScreenWidth) / 2.0));
        w::WindowOpenChild(s.handle, -1, -1, width, 0, "Info Window");
        // Modes other than 0 and 1 would leave the window without an editor and lose the
        // line: they get mode 0's.
        w::WEditString(mode.value_or(0) == 1 ? 1 : 0, "");
        s.open = true;
    }
    // The edit calls below take no handle and work on the selected window.
    w::WindowSelect(s.handle);
    const int length = w::WEditTextLength();
    // Positions count from 1, so length + 1 appends: an empty editor has length 0 and is written
    // at 1.
    w::WEditPutTextPart(trimmed(mess) + "\r\n", length + 1);
    w::WindowSelect(0);
}

void Close_Info_Window() {
    if (Info_Window_State.open)
        w::WindowCloseChild(Info_Window_State.handle);
    // Reset even when nothing was open, so a repeated call changes nothing.
    Info_Window_State.handle = -1;
    Info_Window_State.open = false;
}

bool Run_Ended_Well(const lkrn_gui_kit::Kit_Answer &a, std::string_view program,
                    std::string_view stopped, const std::vector<std::string> &reasons) {
    // Asked before the exit status, which is -1 after a failed start and would be reported as a
    // stopped run.
    if (a.error != 0) {
        Error_Message("The program " + std::string(program) +
                      " could not be started: " + lkrn_runtime::file_error_message(a.error));
        return false;
    }
    if (a.exit_status != 0) {
        std::string text(stopped);
        for (const std::string &l : reasons)
            text += "\n" + l;
        Error_Message(text);
        return false;
    }
    return true;
}

} // namespace lkrn_gui_messages
