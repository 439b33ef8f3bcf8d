// Parameters of the series, the log, the name rule of the numbered files, one
// run per file with its report line, and the per-run files kept under names of
// their own.
#include "engine/driver/sequential.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/data_files/agreement_factors.h"
#include "engine/data_files/powder_data.h"
#include "engine/driver/run_driver.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "engine/model/setup_tables.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_sequential {

namespace {

namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

// The number of leading characters of an extension that series_width tries when no file has the
// whole one: ".xrdmlx" is then read as ".xrdml".
constexpr std::size_t Extension_Length = 6;
constexpr std::size_t Code_Width = 17;

std::string adjusted(std::string_view s) {
    return lkrn_text::adjust_left(s);
}
std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}
// The text from its next blank on, adjusted; empty without a blank.
std::string after_blank(std::string_view s) {
    // The cut starts at the blank itself and the adjusting drops it, so the next word comes first.
    // A text that is one word gives an empty result.
    const std::size_t b = s.find(' ');
    return b == std::string_view::npos ? std::string() : adjusted(s.substr(b));
}

void screen(std::string_view record) {
    lkrn_front_end::Write_Screen_Record(record);
}
void log(std::string_view record) {
    rt::write_record(g::Log_Unit, record);
}

// A stop before the log is open: the text goes to the screen only.
[[noreturn]] void stop(std::string_view text) {
    screen(text);
    throw rt::Program_Stop(trimmed(text), 1);
}

// A question answered on the same line; the end of input ends the program.
std::string ask(std::string_view prompt) {
    lkrn_front_end::Write_Screen_Record(prompt, false);
    std::string reply;
    if (!lkrn_front_end::Read_Console_Line(reply)) {
        // Ends the line the prompt left open, so that the stop text starts on a line of its own.
        screen("");
        stop(" => End of input: the question is not answered, the sequential mode stops");
    }
    // A bare <Enter> comes back as an empty string; ask_series and ask_yes read their defaults
    // from that.
    return trimmed(reply);
}

int ask_number(std::string_view prompt) {
    const std::string reply = ask(prompt);
    int n = 0;
    // The whole reply is read as a list of one number. A status other than 0 ends the program; the
    // question is not put again.
    if (rt::read_list(reply, {n}) != 0)
        stop("  ==> Error in the number given: " + reply);
    return n;
}

bool ask_yes(std::string_view prompt) {
    const std::string reply = ask(prompt);
    // Only the first character counts, so "yes" and "Y" both agree, and an empty reply means no.
    return !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
}

// One reply line; the end of input ends the wait as the line would.
void wait_for_enter() {
    std::string reply;
    lkrn_front_end::Read_Console_Line(reply);
}

// Collects by questions what parse_series takes from a command line. The counter, the temperature
// file, the closing prompt and the Save_Calc flag are not asked for and keep the defaults of
// Series.
detail::Series ask_series() {
    detail::Series s;
    s.code = ask("  ==> Code of the starting *.pcr file (xx for xx.pcr): ");
    if (s.code.empty())
        stop("  No input file has been provided! ");
    screen("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
    const std::string shown =
        s.code.size() < Code_Width ? lkrn_text::fit(s.code, Code_Width) : s.code;
    std::string data = ask("                               (<cr> =" + shown + "): ");
    if (data.empty())
        data = s.code;
    // The default goes through the same split as a typed code: a starting code "lab" gives the
    // root "lab" with ".dat".
    detail::split_data_code(data, s.root, s.extension);
    s.first = ask_number("  ==> Number of the starting *.dat file: ");
    s.last = ask_number("  ==> Number of the     last *.dat file: ");
    s.save[detail::Save_Prf] = ask_yes("  ==> Do you want to save PRF files (<cr>=n)?: ");
    s.save[detail::Save_Hkl] =
        ask_yes("  ==> Do you want to save HKL files of each phase (<cr>=n)?: ");
    s.save[detail::Save_Mic] =
        ask_yes("  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ");
    s.save[detail::Save_Dis] =
        ask_yes("  ==> Do you want to save DIS files of each phase (<cr>=n)?: ");
    return s;
}

void open_log(const detail::Series &s) {
    const std::string file = s.code + ".log";
    // A fresh file, written beside the old log, which stays whole until the series ends and
    // its new log is complete.
    const rt::Open_Options opt{rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                               rt::Form::Formatted};
    // The log cannot take the text of its own failure, so this goes through stop, which needs only
    // the screen.
    if (rt::open_unit(g::Log_Unit, file, opt) != 0)
        stop(" => Error opening file: " + file + " Unit:34");
    log("");
    log("");
    const std::string &tag = g::Os_Tag;
    const char *platform = tag == "WIN"   ? "           (WindowsConsole-version - Sequential mode)"
                           : tag == "LIN" ? "            (LinuxConsole-version - Sequential mode)"
                           : tag == "MAC" ? "           (MacOS Console-version - Sequential mode)"
                                          : "                (Console-version - Sequential mode)";
    const std::string star = "   **********************************************************";
    for (std::string_view line : {std::string_view(star),
                                  std::string_view("   ** PROGRAM Kestrand (Version 1.00 - "
                                                   "Dec2026) **"),
                                  std::string_view(star),
                                  std::string_view("                  M U L T I -- P A T T E R "
                                                   "N                "),
                                  std::string_view("       Rietveld, Profile Matching & "
                                                   "Integrated Intensity"),
                                  std::string_view("            Refinement of X-ray and/or "
                                                   "Neutron Data"),
                                  std::string_view(platform)})
        log("     " + std::string(line));
    log("");
    log("                       L O G   F I L E");
    log("");
    log("");
    log(" => Analysis of data files of code: " + s.root);
    // The numbers stand as they were given, so a descending series shows the higher one first.
    log(rt::write_fmt("(a,i4,a,i4)", {"    between  numbers ", s.first, " and ", s.last}));
    log(" => The code of the starting *.pcr file is:" + s.code);
}

// A kept file that could not be copied, or a run file that could not be
// removed, is told in the log and on the screen; the series goes on.
void warn(const std::string &text, int error) {
    const std::string line = " => Warning: " + text + ": " + rt::file_error_message(error);
    log(line);
    screen(line);
}

// Tells whether the last run named this file among those it could not write. The test is for a
// line that starts with the message, the name and " (": the bracket keeps "a.out" from matching a
// line about "a.out2". It depends on the exact wording of the failure lines.
bool lost_by_last_run(const std::string &file) {
    for (const std::string &l : lkrn_run_driver::Last_Run_Write_Failures)
        if (l.rfind(" => Error writing file: " + file + " (", 0) == 0)
            return true;
    return false;
}

void remove_listing_and_summary(const detail::Series &s) {
    for (const char *ext : {".out", ".sum"}) {
        const std::string file = s.code + ext;
        // A file the run could not write is named already.
        if (lost_by_last_run(file))
            continue;
        // Needs both files closed, which holds after a finished run and after refine_file has
        // closed the units of a stopped one.
        if (const int e = rt::remove_file(file); e != 0)
            warn("the file " + file + " could not be deleted", e);
    }
}

// Files that could not be written, each a line naming it with the reason: on the screen as
// in the log, and kept for the series' end.
void report_lost(const std::vector<std::string> &lines, std::vector<std::string> &lost) {
    for (const std::string &l : lines) {
        screen(l);
        lost.push_back(l);
    }
}

// To be called only after a run that ended well, with the stamps taken before it started, and
// before the next run writes over the files named from the code. A failed copy does not end the
// loop: the remaining files are still tried.
void after_run(const detail::Series &s, const detail::Source_Stamps &before,
               std::vector<std::string> &lost) {
    remove_listing_and_summary(s);
    // NPATT and Nph index fixed tables, so both are held within the table sizes. At least one
    // pattern is kept because kept_files takes the name of the first for its single form.
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 1, g::Max_Patterns);
    std::vector<std::string> names;
    for (int k = 1; k <= npatt; ++k)
        names.push_back(trimmed(g::Run_File_Names[static_cast<std::size_t>(k)]));
    const int nph = std::clamp(lkrn_engine_tables::Nph, 0, lkrn_engine_tables::Max_Phases);
    for (const detail::File_Copy &c :
         detail::kept_files(s.save, s.code, names, nph, g::Sequential_Multi_Pattern)) {
        // A file the run could not write is the last run's: it is no copy of this one.
        if (!rt::file_exists(c.from) || lost_by_last_run(c.from))
            continue;
        // Being there is not enough: a file left by an earlier run, say for a phase this run wrote
        // nothing for, would be kept under this data file's name as if it were its result.
        if (!detail::written_by_run(before, c.from)) {
            log(" => The file " + c.from + " was not written by this run: no copy " + c.to);
            continue;
        }
        if (const int e = rt::copy_file_replacing(c.from, c.to); e != 0) {
            warn("the file " + c.from + " could not be copied to " + c.to, e);
            // A copy that never began (its place is a folder, say) is lost all the same.
            auto lines = lkrn_run_driver::Report_Write_Failures();
            // The line made up here has the same form as the reported ones, because the end of the
            // series cuts the common start off each line it lists.
            if (lines.empty())
                lines.push_back(" => Error writing file: " + c.to + " (" +
                                rt::file_error_message(e) + ")");
            report_lost(lines, lost);
        }
    }
    log(std::string(80, '-'));
}

// The last messages of a run, kept while it lasts: the roles are wrapped and given back.
struct Last_Words {
    static constexpr std::size_t Count = 3;
    // Declared before the constructor body runs, so it holds the roles as they were before the
    // wrapping. The wrappers call copies of these and the destructor puts them back.
    lkrn_front_end::Front_End_Roles saved = lkrn_front_end::installed_roles();
    std::vector<std::string> lines;
    Last_Words() {
        auto roles = saved;
        const auto keep = [this](std::string_view text) {
            // At most three lines stay: after messages A, B, C and D the list holds B, C and D.
            if (lines.size() == Count)
                lines.erase(lines.begin());
            lines.emplace_back("    " + trimmed(text));
        };
        roles.Write_Message = [keep, f = saved.Write_Message](std::string_view text) {
            keep(text);
            f(text);
        };
        // The text is kept before the call is passed on, since the wrapped role may leave by an
        // exception and not come back here.
        roles.Stop_Warning = [keep, f = saved.Stop_Warning](std::string_view text, int stop) {
            keep(text);
            f(text, stop);
        };
        lkrn_front_end::install_roles(roles);
    }
    // The installed wrappers point to this object, so they have to be taken out before it dies.
    // This also happens when an exception leaves refine_file.
    ~Last_Words() { lkrn_front_end::install_roles(saved); }
    // A copy would leave the wrappers writing to the first object, and its destructor would give
    // the roles back a second time.
    Last_Words(const Last_Words &) = delete;
    Last_Words &operator=(const Last_Words &) = delete;
};

// One run of the series. A run that its pattern reader stopped gives the
// reader's file and reason: it stopped before its write-back, so the control
// file is still the one the last good file wrote, and the run's units and the
// reader's state are left as a new run finds them. A run whose cycles ended
// abnormally wrote nothing back either: it gives its data files and that
// reason. Any other stop ends the program.
std::optional<lkrn_powder_data::Data_File_Fault_Type> refine_file(const detail::Series &s) {
    namespace powder = lkrn_powder_data;
    // All three results are cleared before the run, since they are globals: a fault, a lost file
    // or an abnormal end of the previous data file would otherwise be charged to this one.
    powder::Data_File_Fault = {};
    lkrn_run_driver::Last_Run_Write_Failures.clear();
    g::Run_Abnormal_End = false;
    // Stands outside the try block so that the handler can still read the kept lines.
    Last_Words last_words;
    try {
        // When Run_Hook is set it takes the place of the whole refinement. Otherwise source 0
        // makes the run read code.pcr, the file each good run writes back, so every data file
        // starts from the last good result.
        if (detail::Run_Hook)
            detail::Run_Hook();
        else
            lkrn_run_driver::Run_Refinement(0);
    } catch (const rt::Program_Stop &) {
        // The reason tells the two kinds of stop apart: it is filled when the pattern reader gave
        // up on the data file, and empty for any other stop, which is thrown on.
        if (powder::Data_File_Fault.reason.empty()) {
            // The stop ends the series, its messages going to the log only: the screen tells
            // where it stopped, and the run's last words.
            const std::string files = detail::run_data_files(
                lkrn_run_dimensions::Run_Dimensions.NPATT, g::Sequential_Multi_Pattern);
            screen(" => The series stops at " + files + ", its run ending with:");
            for (const std::string &l : last_words.lines)
                screen(l);
            screen(" => Details in " + s.code + ".log file");
            throw;
        }
        // The log belongs to the series and must stay open for the files still to come. The other
        // units are closed because each run opens its files on the same fixed channels.
        const int session_units[] = {g::Log_Unit};
        rt::close_all_units(session_units);
        powder::Reset_Powder_Data_State();
        // The fault is read after the reset above, so that reset has to leave Data_File_Fault as
        // it is.
        return powder::Data_File_Fault;
    }
    // No value means a good run, which the caller counts and keeps files for; a value means the
    // data file is left out.
    if (!g::Run_Abnormal_End)
        return std::nullopt;
    const std::string files = detail::run_data_files(lkrn_run_dimensions::Run_Dimensions.NPATT,
                                                     g::Sequential_Multi_Pattern);
    return powder::Data_File_Fault_Type{files, detail::abnormal_end_reason(files, s.code)};
}

// The console line of a file left out (where its Chi2 would stand), then its
// reason.
void report_left_out(const std::string &line, const lkrn_powder_data::Data_File_Fault_Type &f) {
    screen(line);
    screen(" " + f.reason);
    log(" => Data file left out of the series: " + f.file);
}

} // namespace

namespace detail {

// The extension keeps its point: "yy.uxd" gives "yy" and ".uxd", and "yy" alone gives "yy" and
// ".dat". In "run.1/yy" the point is the folder's, so the root is the whole text and the extension
// ".dat".
void split_data_code(std::string_view code, std::string &root, std::string &extension) {
    // The point of the file's own name: a folder's (../, run.1/) stays in the root.
    const std::size_t dot = lkrn_runtime::extension_point(code);
    if (dot == std::string_view::npos) {
        root = std::string(code);
        extension = ".dat";
        return;
    }
    root = std::string(code.substr(0, dot));
    // Whole: the files decide whether its first six characters are meant (series_width).
    extension = std::string(code.substr(dot));
}

// Reads code, data code, first and last number, five save flags, the prompt flag and the counter,
// in that order, with "-temp" and a file name last. For "lab yy.uxd 1 20 y n n n n n 5" the first
// save flag is on, the closing prompt is off and the counter starts at 5. No value is returned
// when the codes or the two numbers are missing; whatever follows them may be left out.
std::optional<Series> parse_series(std::string_view text_in) {
    Series s;
    std::string text = adjusted(lkrn_text::trim_right(text_in));
    std::size_t b = text.find(' ');
    if (b == std::string::npos)
        return std::nullopt;
    s.code = text.substr(0, b);
    text = adjusted(text.substr(b));
    b = text.find(' ');
    if (b == std::string::npos)
        return std::nullopt;
    const std::string data = text.substr(0, b);
    text = adjusted(text.substr(b));
    // The read does not move the text on, so the two numbers are skipped as words just below. They
    // must therefore be parted by a blank for the flags to be found.
    if (rt::read_list(text, {s.first, s.last}) != 0)
        return std::nullopt;
    split_data_code(data, s.root, s.extension);
    text = after_blank(after_blank(text));
    // Taken before the flags, so that a series without flags keeps its file.
    if (const std::size_t t = text.find("-temp"); t != std::string::npos) {
        // Everything after the five characters of "-temp" is the file name, blanks within it
        // included, so no flag can follow it.
        s.temperature = true;
        s.temperature_file = trimmed(text.substr(t + 5));
        text = text.substr(0, t);
    }
    // Each flag uses up one character, and blanks between flags are optional: "ynnnn" reads like
    // "y n n n n". Flags missing at the end come out as no.
    for (bool &flag : s.save) {
        flag = !text.empty() && (text[0] == 'y' || text[0] == 'Y');
        text = text.empty() ? std::string() : adjusted(text.substr(1));
    }
    text = trimmed(text);
    if (!text.empty()) {
        // Any other character here is used up too but changes nothing; it only holds the place
        // before the counter.
        if (text[0] == 'n' || text[0] == 'N')
            s.final_prompt = false;
        text = adjusted(text.substr(1));
    }
    // A counter that cannot be read becomes 0 and does not make the command line invalid.
    if (!text.empty() && rt::read_list(text, {s.counter}) != 0)
        s.counter = 0;
    return s;
}

// With root "yy" and number 7, width 3 builds the format "(a,i3.3)" and gives "yy007"; width 0
// gives "yy7".
std::string numbered_name(std::string_view root, int m, int width) {
    std::string format;
    int digits = 0;
    lkrn_pcr_labels::Integer_Format(m, format, &digits);
    // A number with more digits than the width keeps its plain form, so 1234 at width 3 is
    // "yy1234"; a Fortran field too narrow for its number shows asterisks. Negative numbers are
    // not padded.
    if (width > 0 && m >= 0 && digits <= width) {
        const std::string w = rt::int_text(width);
        format = "(a,i" + w + "." + w + ")";
    }
    return rt::write_fmt(format, {std::string(root), m});
}

// Finds how the numbers in the file names are padded by looking for the file of number nmin. A
// result of 0 means plain numbers and no value means no such file, so callers must test for the
// value being there and not for zero.
std::optional<int> padded_width(std::string_view root, std::string_view extension, int nmin,
                                bool multi_pattern) {
    const std::string ext(lkrn_text::trim(extension));
    // The plain name goes first and wins over padded ones. A multi-pattern series is not probed at
    // all.
    if (multi_pattern || rt::file_exists(numbered_name(root, nmin, 0) + ext))
        return 0;
    std::string format;
    int digits = 0;
    lkrn_pcr_labels::Integer_Format(nmin, format, &digits);
    if (nmin < 0 || digits >= 8)
        return std::nullopt;
    // From the widest form down to one digit more than the number has: for 7 the names tried run
    // from "yy00000007" to "yy07".
    for (int w = 8; w > digits; --w)
        if (rt::file_exists(numbered_name(root, nmin, w) + ext))
            return w;
    return std::nullopt;
}

// The extension is changed only when its shortened form finds the file, so after a failure the
// caller still has the text as given.
std::optional<int> series_width(std::string_view root, std::string &extension, int nmin,
                                bool multi_pattern) {
    const std::optional<int> width = padded_width(root, extension, nmin, multi_pattern);
    if (width || extension.size() <= Extension_Length)
        return width;
    const std::string cut = extension.substr(0, Extension_Length);
    const std::optional<int> cut_width = padded_width(root, cut, nmin, multi_pattern);
    if (cut_width)
        extension = cut;
    return cut_width;
}

// Chi2 starts at column 60. The fixed text fills columns 6 to 29, which leaves 30 characters for
// the file name. left_out_line uses the same columns so that the lines of a series stand under
// each other.
std::string report_line(std::string_view data_file, float chi2) {
    return rt::write_fmt("(t6,a,t60,a,f12.3)",
                         {" ## Kestrand processing " + std::string(data_file), ": Chi2 = ", chi2});
}

std::string left_out_line(std::string_view data_file) {
    return rt::write_fmt("(t6,a,t60,a)",
                         {" ## Kestrand processing " + std::string(data_file), ": left out"});
}

// The fixed text fills columns 6 to 67 and the number 68 to 70, hence the tab to 72, which
// report_line_multi shares.
std::string left_out_line_multi(int file_number) {
    return rt::write_fmt("(t6,a,i3,t72,a)",
                         {" ## Kestrand processing sequential multi_pattern file number: ",
                          file_number, ": left out"});
}

std::string report_line_multi(int file_number, float chi2) {
    return rt::write_fmt("(t6,a,i3,t72,a,f12.3)",
                         {" ## Kestrand processing sequential multi_pattern file number: ",
                          file_number, ": Chi2 = ", chi2});
}

std::string run_data_files(int npatt, bool multi_pattern) {
    const int n = multi_pattern ? std::clamp(npatt, 1, g::Max_Patterns) : 1;
    std::string files;
    for (int k = 1; k <= n; ++k) {
        // Slot 0 of Run_File_Names holds the code, so pattern k has its name at k but its
        // extension at k - 1.
        const auto i = static_cast<std::size_t>(k);
        // The single form names every pattern by the series' file.
        const std::string ext = trimmed(g::Data_File_Extension[multi_pattern ? i - 1 : 0]);
        files += (k > 1 ? ", " : "") + trimmed(g::Run_File_Names[i]) + ext;
    }
    return files;
}

std::string abnormal_end_reason(std::string_view files, std::string_view code) {
    return "=> The refinement of " + std::string(files) +
           " ended abnormally: nothing is written back (details in " + std::string(code) + ".log)";
}

// Only builds pairs of names and does not look at the disk. The first name of a pair must be
// spelled as the run spells its file: for code "lab", phase 1 and pattern 2 the reflection file is
// "lab1_2.hkl", and its copy is the second data name with "_1.hkl". source_stamps and after_run
// both rely on this list, so a new kind of kept file has to be added here.
std::vector<File_Copy> kept_files(const std::array<bool, 5> &save, std::string_view code,
                                  const std::vector<std::string> &data_names, int nph,
                                  bool multi_pattern) {
    std::vector<File_Copy> out;
    if (data_names.empty())
        return out;
    const std::string c(code), d = data_names[0];
    const auto n = [](int i) { return rt::int_text(i); };
    const int npatt = static_cast<int>(data_names.size());
    const auto dk = [&](int k) { return data_names[static_cast<std::size_t>(k - 1)]; };
    if (save[Save_Prf]) {
        if (!multi_pattern)
            out.push_back({c + ".prf", d + ".prf"});
        else
            for (int k = 1; k <= npatt; ++k)
                out.push_back({c + "_" + n(k) + ".prf", dk(k) + ".prf"});
    }
    if (save[Save_Hkl]) {
        if (!multi_pattern)
            for (int i = 1; i <= nph; ++i)
                out.push_back({c + n(i) + ".hkl", d + "_" + n(i) + ".hkl"});
        else
            for (int k = 1; k <= npatt; ++k)
                for (int i = 1; i <= nph; ++i)
                    out.push_back({c + n(i) + "_" + n(k) + ".hkl", dk(k) + "_" + n(i) + ".hkl"});
    }
    // One flag covers three files a phase. Their names carry no pattern number, so in a
    // multi-pattern series too the copies are named from the first data file alone.
    if (save[Save_Mic])
        for (int i = 1; i <= nph; ++i) {
            out.push_back({c + n(i) + ".mic", d + "_" + n(i) + ".mic"});
            out.push_back({c + "_strain_" + n(i) + ".str", d + "_strain_" + n(i) + ".str"});
            out.push_back({c + "_size_" + n(i) + ".siz", d + "_size_" + n(i) + ".siz"});
        }
    if (save[Save_Dis])
        for (int i = 1; i <= nph; ++i)
            out.push_back({c + "_" + n(i) + ".dis", d + "_" + n(i) + ".dis"});
    return out;
}

float first_pattern_chi2() {
    namespace t = lkrn_engine_tables;
    // The overall agreement factor serves unless pattern 1 holds integrated intensities; a Uni of
    // 10 keeps it in use even then.
    if (!g::Integrated_Intensity_Pattern[0] || t::Uni[0] == 10)
        return lkrn_agreement_factors::agreement_of(1).All.Chi2;
    // The cycles' Chi2 of a pattern of integrated intensities: that of its phases.
    float chi2 = 0.0f;
    for (int ph = 1; ph <= std::clamp(t::Nph, 0, t::Max_Phases); ++ph) {
        const auto i = static_cast<std::size_t>(ph - 1);
        const auto &pp = t::Phase_Pattern[i][0];
        // Only phases that contribute to pattern 1 and have an Irf of 4 or -4 enter the sum.
        // Without such a phase the result is 0.
        if (pp.Contr != 0 && std::abs(pp.Irf) == 4)
            chi2 += t::Chi2_Intens[0][i];
    }
    return chi2;
}

// Taken before a run, when its numbers of patterns and phases are not known yet, so it covers the
// largest counts the tables allow. A file that is not there gets an empty stamp, which
// written_by_run reads as absent before.
Source_Stamps source_stamps(const std::array<bool, 5> &save, std::string_view code,
                            bool multi_pattern) {
    Source_Stamps out;
    // The names only fill the copy side of each pair, which is not used here; their count sets how
    // many patterns are covered.
    const std::vector<std::string> names(static_cast<std::size_t>(g::Max_Patterns), "x");
    for (const File_Copy &c :
         kept_files(save, code, names, lkrn_engine_tables::Max_Phases, multi_pattern))
        out[c.from] = rt::file_stamp(c.from);
    return out;
}

bool written_by_run(const Source_Stamps &before, const std::string &file) {
    const auto now = rt::file_stamp(file);
    if (!now)
        return false;
    const auto was = before.find(file);
    // A file that is new since the stamps counts as written, and an older one only if its stamp
    // has changed. The test for an empty old stamp must come before the comparison that reads it.
    return was == before.end() || !was->second || *was->second != *now;
}

} // namespace detail

int Sequential_Refinement(std::string_view text_in) {
    g::Run_File_Names[0].clear();
    // Messages of the runs go to the series' log from here on, although open_log opens that unit
    // only further down; until then failures are told through stop.
    g::Message_Unit = g::Log_Unit;
    g::Data_File_Extension[0].clear();
    g::Sequential_File_Counter = 0;

    const std::string text(lkrn_text::trim_right(text_in));
    detail::Series s;
    // A blank command line leads to the questions, any other text has to be complete.
    if (!lkrn_text::trim(text).empty()) {
        const std::optional<detail::Series> parsed = detail::parse_series(text);
        if (!parsed)
            stop("  ==> Error in command line! cmd_line=" + text);
        s = *parsed;
    } else {
        s = ask_series();
    }
    g::Run_File_Names[0] = s.code;
    g::Sequential_File_Counter = s.counter;
    g::Save_Calc_Files = s.save[detail::Save_Calc];
    if (s.temperature) {
        lkrn_setup_tables::Temperature_From_File = true;
        lkrn_setup_tables::Temperature_File = s.temperature_file;
    }

    // What a killed series left beside its own files and the copies it keeps.
    rt::remove_stale_replacements_beside(s.code);
    // The data root may lie in another folder than the code, so both places are cleared. This
    // comes before open_log, which starts a replacement file of its own.
    rt::remove_stale_replacements_beside(s.root);
    open_log(s);
    screen(" ");
    screen("");

    // The lowest number shows the padding best. For 12 down to 8 with files yy08 to yy12, number 8
    // finds width 2, which fits yy12 as well; number 12 would find its plain name and give width
    // 0, and yy8 would then be missed.
    const std::optional<int> width = detail::series_width(
        s.root, s.extension, std::min(s.first, s.last), g::Sequential_Multi_Pattern);
    // Set after the search, which may have shortened the extension.
    g::Data_File_Extension[0] = s.extension;
    if (!width) {
        screen(" => Abnormal end... Illegal format of names of data files! ");
        screen(" => Press <Enter> to close this session ....");
        wait_for_enter();
        return 0;
    }

    const std::string dashes = "    " + std::string(76, '-');
    screen("");
    screen(dashes);
    screen("    -- Running Kestrand (Version 1.00 - Dec2026) in sequential mode ... ");
    screen(dashes);
    screen("");

    const int step = s.last >= s.first ? 1 : -1;
    // Both ends count: from 5 down to 2 the step is -1 and (2 - 5 - 1) / -1 gives 4 files. The
    // wider type keeps the difference of two far apart numbers from overflowing.
    const long long count = (static_cast<long long>(s.last) - s.first + step) / step;
    // The counter may start from a preset; the report counts the files of this series.
    int processed = 0;
    std::vector<lkrn_powder_data::Data_File_Fault_Type> left_out;
    std::vector<std::string> lost_files;
    for (long long i = 0; i < count; ++i) {
        const int m = static_cast<int>(s.first + i * step);
        g::Run_File_Names[1] = detail::numbered_name(s.root, m, *width);
        // Given anew for every run, since the slot is a global that the run works with as well.
        g::Data_File_Extension[0] = s.extension;
        const std::string data_file = trimmed(g::Run_File_Names[1]) + trimmed(s.extension);
        // A gap in the numbers is passed over without a message and counts neither as processed
        // nor as left out. In a multi-pattern series the control file names the data, so this name
        // is not tested.
        if (!g::Sequential_Multi_Pattern && !rt::file_exists(data_file))
            continue;
        // Must come before the run: the comparison in after_run tells by these stamps which files
        // the run itself wrote.
        const detail::Source_Stamps before =
            detail::source_stamps(s.save, s.code, g::Sequential_Multi_Pattern);
        const auto fault = refine_file(s);
        // Done for a run with a fault too, so its lost files still appear in the closing list.
        report_lost(lkrn_run_driver::Last_Run_Write_Failures, lost_files);
        if (fault) {
            left_out.push_back(*fault);
            // The counter moves on only after a good run, so one more is the number this file
            // would have had.
            report_left_out(g::Sequential_Multi_Pattern
                                ? detail::left_out_line_multi(g::Sequential_File_Counter + 1)
                                : detail::left_out_line(data_file),
                            *fault);
            // after_run is skipped for a file left out: no copies are kept, but the listing and
            // summary still have to go.
            remove_listing_and_summary(s);
            log(std::string(80, '-'));
            // The control file names the data files of the next run: it would
            // name this one again.
            if (g::Sequential_Multi_Pattern) {
                screen(" => The series stops: its control file names this file for the next run");
                break;
            }
            // The next number starts from the control file of the last good run, as this one wrote
            // nothing back.
            continue;
        }
        ++g::Sequential_File_Counter;
        ++processed;
        // Read before the next run fills the same tables again.
        const float chi2 = detail::first_pattern_chi2();
        if (g::Sequential_Multi_Pattern)
            screen(detail::report_line_multi(g::Sequential_File_Counter, chi2));
        else
            screen(detail::report_line(
                trimmed(g::Run_File_Names[1]) + trimmed(g::Data_File_Extension[0]), chi2));
        after_run(s, before, lost_files);
    }

    screen("");
    screen("");
    screen("    ");
    if (processed == 0)
        screen(" => No file processed! Check the input code for data files! ");
    if (!left_out.empty()) {
        // Files left out or lost mark the session as failed even when others were processed, so
        // the returned count alone does not show success.
        g::Run_Failed = true;
        screen(rt::write_fmt(
            "(a,i5)", {" => Data files left out:       ", static_cast<int>(left_out.size())}));
        for (const auto &f : left_out)
            screen("    " + f.file);
    }
    if (!lost_files.empty()) {
        g::Run_Failed = true;
        screen(rt::write_fmt(
            "(a,i5)", {" => Files not written:         ", static_cast<int>(lost_files.size())}));
        // Cuts off the start common to all these lines. Every entry of lost_files must begin with
        // it, whether it came from the run's report or was made in after_run.
        for (const std::string &l : lost_files)
            screen("   " + l.substr(std::string_view(" => Error writing file:").size()));
    }
    screen(rt::write_fmt("(a,i5)", {" => Number of processed files: ", processed}));
    // Lost files take precedence over left-out ones in the closing line, and a normal end is told
    // only when there are neither.
    const char *end = !lost_files.empty() ? " => Files not written"
                      : left_out.empty()  ? " => Normal end"
                                          : " => Data files left out";
    screen(std::string(end) + "...Details in " + s.code + ".log file");
    if (s.final_prompt) {
        screen(" => Press <Enter> to close this session ....");
        wait_for_enter();
    }
    // The good runs of this series only, without the preset that the global counter may have
    // started from.
    return processed;
}

} // namespace lkrn_sequential
