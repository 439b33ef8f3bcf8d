// Command line, banner, prompt and the loop of runs.
#include "engine/console/console_main.h"

#include <algorithm>
#include <string>

#include "engine/driver/run_driver.h"
#include "engine/driver/sequential.h"
#include "engine/front_end/front_end.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_console_main {

namespace {

namespace g = lkrn_run_globals;
using lkrn_front_end::Write_Message;

constexpr std::size_t Max_Argument = 512;
constexpr std::size_t Extension_Length = 6;

std::string adjusted(std::string_view s) {
    return lkrn_text::adjust_left(s);
}

// Only the first three letters count, in either case, so a code that merely begins with them also
// selects the sequential mode. Text shorter than three letters, or empty, gives false.
bool chooses_sequential(std::string_view text) {
    const std::string head = lkrn_text::lower(text.substr(0, 3));
    return head == "cyc" || head == "seq";
}

// A prompt answered on the same line.
std::string ask(std::string_view prompt) {
    lkrn_runtime::write_no_advance(g::Screen_Unit, prompt);
    lkrn_runtime::flush_unit(g::Screen_Unit);
    std::string reply;
    // End of input counts as an empty reply. The code prompt then stops with a warning and the
    // continue question takes its default, no, so the session cannot ask forever.
    if (lkrn_runtime::read_record(5, reply) != 0)
        reply.clear();
    return reply;
}

// Ends the session by throwing, so nothing after a call runs. A failed run overrides the given
// status with 1, and the <Enter> prompt comes before the END message.
[[noreturn]] void end_program(bool final_prompt, int status = 0) {
    if (g::Run_Failed)
        status = 1;
    if (final_prompt)
        ask("  ==> Please press <Enter> to finish ...  ");
    Write_Message("END ");
    throw lkrn_runtime::Program_Stop("END", status);
}

// The mode and the multi-pattern flag are set before the series starts. The word "multi_pattern"
// is searched in the whole text and must be in lower case.
[[noreturn]] void sequential(std::string_view text, std::string_view series) {
    g::Sequential_Mode = 1;
    if (text.find("multi_pattern") != std::string_view::npos)
        g::Sequential_Multi_Pattern = true;
    // A series that refined nothing is a failure for the script that ran it.
    const int processed = lkrn_sequential::Sequential_Refinement(series);
    end_program(false, processed > 0 ? 0 : 1);
}

void open_log(const detail::Command_Line &cl, std::string rest) {
    if (rest.find('\n') != std::string::npos) {
        const std::size_t last = rest.find_last_not_of(' ');
        if (last != std::string::npos)
            rest.erase(last, 1);
    }
    const std::string log = std::string(lkrn_text::trim_right(rest)) + ".log";
    // The banner and the file names go to the screen first. The message unit is switched only once
    // the log is open, so a failed opening is still reported on the screen; the second banner then
    // heads the log.
    Write_Banner();
    Write_Message("                       PCR file: " + cl.code + ".pcr");
    Write_Message("                       DAT file: " + cl.data_name +
                  (cl.extension.empty() ? std::string(".dat")
                   : cl.extension.size() > Extension_Length
                       ? cl.extension
                       : lkrn_text::fit(cl.extension, Extension_Length)));
    Write_Message("    Kestrand log-output in file: " + log);
    // Written in place: a log is read while the run goes on.
    const lkrn_runtime::Open_Options opt{lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write,
                                         lkrn_runtime::Position::Rewind,
                                         lkrn_runtime::Form::Formatted, true};
    if (lkrn_runtime::open_unit(g::Log_Unit, log, opt) != 0)
        lkrn_front_end::Stop_Warning(" => Error opening file: " + log + " Unit:34", 1);
    g::Message_Unit = g::Log_Unit;
    Write_Banner();
}

// Slot 0 of Run_File_Names is the code, so the first pattern's data name is in slot 1. The
// extensions have no slot for the code, so the same pattern's extension is at [0].
void set_names(const detail::Command_Line &cl) {
    g::Run_File_Names[0] = cl.code;
    g::Run_File_Names[1] = cl.data_name;
    g::Data_File_Extension[0] = cl.extension;
}

} // namespace

namespace detail {

// Joins the arguments into one line, with quotes round those that contain a blank: my run and
// lprompt give "my run" lprompt. The line serves to detect a sequential run and to see whether
// anything was given; split_arguments reads the arguments themselves, so names with blanks stay
// whole there.
std::string command_text(std::span<const std::string> args) {
    std::string text;
    for (const std::string &a : args) {
        std::string arg = a.substr(0, Max_Argument);
        if (lkrn_text::trim_right(arg).find(' ') != std::string_view::npos)
            arg = "\"" + std::string(lkrn_text::trim_right(arg)) + "\"";
        text = adjusted(std::string(lkrn_text::trim_right(text)) + " " + arg);
    }
    return std::string(lkrn_text::trim_right(text));
}

// The first argument is the code, the second the data file, and the others are joined into rest.
// With abc.pcr, x.dat and log1, and no file abc.pcr.pcr, the code is abc, the data name x and the
// rest log1.
Command_Line split_arguments(std::span<const std::string> args) {
    Command_Line cl;
    // An extension is what follows the last point of the name itself, not of a folder.
    auto extension_at = [](const std::string &name) {
        // In "../run/abc" the last point is at 1 and the last slash at 6, so the name has no
        // extension.
        const std::size_t dot = name.rfind('.');
        const std::size_t slash = name.rfind('/');
        return dot == std::string::npos || (slash != std::string::npos && slash > dot)
                   ? std::string::npos
                   : dot;
    };
    auto word = [&args](std::size_t k) {
        return k < args.size() ? std::string(lkrn_text::trim_right(args[k].substr(0, Max_Argument)))
                               : std::string();
    };
    cl.code = word(0);
    // A code whose control file exists is taken whole: a point in it (a structure file's
    // name, LaMnO3_0.1) is no extension.
    if (const std::size_t dot = extension_at(cl.code);
        dot != std::string::npos && !lkrn_runtime::file_exists(cl.code + ".pcr"))
        cl.code.erase(dot);
    // Without a data-file name the code is used with no extension: its points are its own.
    cl.data_name = args.size() > 1 ? word(1) : cl.code;
    if (const std::size_t dot = extension_at(cl.data_name);
        args.size() > 1 && dot != std::string::npos) {
        const std::string whole = cl.data_name.substr(dot);
        cl.data_name.erase(dot);
        cl.extension = lkrn_runtime::data_file_extension(cl.data_name, whole, Extension_Length);
    }
    for (std::size_t k = 2; k < args.size(); ++k)
        cl.rest += (cl.rest.empty() ? "" : " ") + word(k);
    cl.rest = std::string(lkrn_text::trim(cl.rest));
    return cl;
}

// Counts on a three-letter keyword and one blank: "cyc abc" gives "abc", and a text of four
// characters or fewer gives an empty series.
std::string sequential_series(std::string_view text) {
    return text.size() > 4 ? std::string(text.substr(4)) : std::string();
}

} // namespace detail

void Write_Banner() {
    using lkrn_run_driver::Star_Line;
    Write_Message(Star_Line);
    Write_Message(lkrn_run_driver::Version_Line);
    Write_Message(Star_Line);
    Write_Message("                       M U L T I -- P A T T E R N                ");
    Write_Message("            Rietveld, Profile Matching & Integrated Intensity");
    Write_Message("                 Refinement of X-ray and/or Neutron Data");
    const std::string &tag = g::Os_Tag;
    if (tag == "WIN")
        Write_Message("                 (Multi_Pattern: WindowsConsole-version)");
    else if (tag == "LIN")
        Write_Message("                     (Multi_Pattern: Linux-version)");
    else if (tag == "MAC")
        Write_Message("                     (Multi_Pattern: MacIntosh-version)");
    else if (tag == "SOL")
        Write_Message("                     (Multi_Pattern: Solaris-version)");
    else
        Write_Message("                     (Multi_Pattern: generic-version)");
    Write_Message(" ");
}

// The order matters: closing comes first so that the report can cover what the closing wrote, and
// Run_Failed is read last so that it includes what the report finds. A failure turns status 0 into
// 1 but keeps a higher status.
int Close_Session(int status) {
    // A stop leaves the run's files open: they are closed, and checked, here.
    lkrn_runtime::close_all_units();
    // The log is closed by now, so the report has to go to the screen.
    g::Message_Unit = g::Screen_Unit;
    lkrn_run_driver::Report_Write_Failures();
    return g::Run_Failed ? std::max(status, 1) : status;
}

// Leaves only by an exception, as a rule the Program_Stop of end_program or Stop_Warning; closing
// the files is left to Close_Session. Arguments serve the first pass, and a further problem is
// asked for at the prompt.
void Console_Main(std::span<const std::string> args) {
    g::Message_Unit = g::Screen_Unit;
    g::Run_Failed = false;
    bool final_prompt = false;
    std::string text = detail::command_text(args);
    bool given = !text.empty();
    detail::Command_Line cl;

    if (given && chooses_sequential(text))
        sequential(text, detail::sequential_series(text));

    for (;;) {
        if (given) {
            cl = detail::split_arguments(args);
            set_names(cl);
            if (!cl.rest.empty()) {
                // Only the word lprompt alone asks for the final prompt; any other rest, even one
                // that contains it, names the log.
                if (cl.rest == "lprompt")
                    final_prompt = true;
                else
                    open_log(cl, cl.rest);
            }
            // open_log has already written the banner to both units, so it is written here only
            // when there is no log.
            if (g::Message_Unit == g::Screen_Unit)
                Write_Banner();
            text = cl.rest;
        } else {
            Write_Banner();
            std::string code(
                lkrn_text::trim(ask("  ==> Give the code of the files (xx for xx.pcr): ")));
            if (code.empty())
                lkrn_front_end::Stop_Warning("  No input file has been provided! ", 1);
            // Only the control-file extension is dropped: "abc.pcr" means abc.
            if (code.size() > 4 && code.compare(code.size() - 4, 4, ".pcr") == 0)
                code.erase(code.size() - 4);
            // Data name and extension are emptied too, so an earlier problem leaves nothing in the
            // first pattern's slots.
            cl = {code, "", "", ""};
            set_names(cl);
            text.clear();
        }

        // A code typed at the prompt can select the sequential mode too; text is empty then, and
        // so is the series.
        if (chooses_sequential(cl.code)) {
            final_prompt = false;
            sequential(text, text);
        }
        g::Sequential_Mode = 0;
        g::Sequential_File_Counter = 0;

        // Starting at 's' makes the first run unconditional; a later 's' repeats it with the names
        // already set.
        char reply = 's';
        while (reply == 's' || reply == 'S') {
            lkrn_run_driver::Run_Refinement(0);
            Write_Message(" ");
            Write_Message(" => Data Files : ");
            for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p)
                Write_Message("            - " +
                              std::string(lkrn_text::trim_right(g::Run_File_Names[p])) +
                              std::string(lkrn_text::trim_right(g::Data_File_Extension(p))));
            Write_Message(" => PCR  File  : " + cl.code);
            // A run started from the command line ends after one refinement and is never asked to
            // continue.
            if (given)
                end_program(final_prompt, g::Run_Abnormal_End ? 1 : 0);
            lkrn_runtime::write_record(g::Screen_Unit, " => Do you want to continue (<cr>=N)? ");
            const std::string r = ask("         (s:same, a:another problem): ");
            // Only the first character counts. An empty reply means no, and any letter other than
            // s or a ends the session as well.
            reply = r.empty() ? 'n' : r[0];
            if (reply == 'a' || reply == 'A')
                break;
        }
        if (reply != 'a' && reply != 'A')
            end_program(final_prompt, g::Run_Abnormal_End ? 1 : 0);
        given = false;
        text.clear();
    }
}

} // namespace lkrn_console_main
