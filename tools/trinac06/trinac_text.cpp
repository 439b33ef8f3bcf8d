// Text utilities, the file error report, the listing writes that keep the listing mark, and
// the console copies of the section lines.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <string>

#include "library/foundation/messages.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_main.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

// Trailing blanks are cut before the record goes out, so a line of blanks is written as an empty
// one. The console writers below all pass through here.
void Write_Console_Line(Trinac_Run &run, std::string_view text) {
    rt::write_record(run.console_unit, lkrn_text::trim_right(text));
}

// One format may yield several records. Each goes through listing_line, so that the byte mark
// counts every one of them.
void write_listing(Trinac_Run &run, std::string_view fmt, const rt::OutList &items) {
    for (const std::string &r : rt::write_records(fmt, items))
        listing_line(run, r);
}

// The mark grows by the text and one byte for the line end: a record of 45 characters adds 46.
// Listing text written by another way would leave listing_bytes behind the real size.
void listing_line(Trinac_Run &run, std::string_view text) {
    rt::write_record(listing_unit, text);
    run.listing_bytes += static_cast<long>(text.size()) + 1;
}

// Puts one blank before the text, as a list-directed write does.
void listing_free(Trinac_Run &run, std::string_view text) {
    listing_line(run, " " + std::string(text));
}

void listing_separator(Trinac_Run &run) {
    listing_line(run, std::string(36, ' ') + "---------");
    listing_line(run, "");
}

void listing_flush(Trinac_Run &) {
    // Each block whole on the disk: a search stopped from outside keeps the blocks written,
    // and the old files stay until the first block is.
    rt::commit_rewritten_file(listing_unit);
    // The second output file is committed along with the listing, so the two stay in step on the
    // disk.
    rt::commit_rewritten_file(ucp_unit);
}

// The folder separator of this system is "/".
void Split_File_Path(std::string_view path, std::string &file_name, std::string &directory) {
    // Only the first 256 characters count, and trailing blanks are cut. The slash stays with the
    // directory, so directory + file_name gives the path back: "data/run/x.dat" parts into
    // "data/run/" and "x.dat". A path that ends in a slash gives an empty name.
    const std::string_view p = lkrn_text::trim_right(path.substr(0, 256));
    const std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) {
        directory.clear();
        file_name = std::string(p);
    } else {
        directory = std::string(p.substr(0, slash + 1));
        file_name = std::string(p.substr(slash + 1));
    }
}

// Counts the values on a line and shifts the caller's string to the left on the way. A new field
// starts where a non-blank follows a blank, so "10.0  5.2 7.1" gives 3. The count starts at 1 for
// the first field, hence an empty or blank line also gives 1.
int Count_Fields(std::string &line) {
    line = lkrn_text::adjust_left(line);
    int count = 1;
    // Tabs part the values as blanks do: the list-directed read of the line takes them so.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // On a line without any value the find gives npos; the min turns it into the line size, so
    // first + 1 cannot wrap to zero and the loop does not run.
    const std::size_t first = std::min(line.find_first_not_of(" \t"), line.size());
    for (std::size_t i = first + 1; i < line.size(); ++i)
        if (!blank(line[i]) && blank(line[i - 1]))
            ++count;
    return count;
}

// Line number 0 means that the file could not be opened; any other value means a failed read at
// that line. The content is optional and may be null. The function does not return: it leaves by a
// Program_Stop with status 1.
void Report_File_Error(Trinac_Run &run, std::string_view file, int line_number,
                       const std::string *content) {
    std::string msg;
    if (line_number != 0)
        msg = " ! ERROR READING THE " + std::string(lkrn_text::trim_right(file)) +
              " FILE AT LINE " + rt::write_fmt("(i2)", {line_number}) + "!";
    else
        msg = " ! ERROR OPENING THE " + std::string(lkrn_text::trim_right(file)) + " FILE !";
    // The cut at 256 characters is for the console only; the exception carries the whole message.
    Write_Console_Line(run, msg.substr(0, 256));
    if (content)
        Write_Console_Line(run, " => Line content: " + *content);
    // The message names the file and its line; where the two-digit field cannot show the line,
    // the console line gives it whole.
    if (line_number > 99)
        lkrn_console_messages::write_file_failure(file, line_number, "the line cannot be read");
    throw rt::Program_Stop(msg, 1);
}

// The opening message of Report_File_Error for an output file, where there is no line to name. It
// too leaves by the exception.
void Report_Output_Error(Trinac_Run &run, std::string_view file) {
    const std::string msg =
        " ! ERROR OPENING THE " + std::string(lkrn_text::trim_right(file)) + " FILE !";
    Write_Console_Line(run, msg.substr(0, 256));
    throw rt::Program_Stop(msg, 1);
}

// Unlike the two reports above, the caller chooses the status. The message is copied into the
// exception, so the view need not outlive the call.
void Stop_Run(Trinac_Run &run, std::string_view message, int status) {
    Write_Console_Line(run, message);
    throw rt::Program_Stop(std::string(message), status);
}

// Console section lines.

void Write_Search_Heading(Trinac_Run &run, std::string_view name) {
    const std::string_view n = lkrn_text::trim_right(name);
    Write_Console_Line(run, "");
    Write_Console_Line(run, std::string(18, ' ') + "SEARCH OF " + std::string(n) + " SOLUTION(S)");
    Write_Console_Line(run, "");
    // The 22 covers "SEARCH OF " (10) and " SOLUTION(S)" (12), so the stars are as long as the
    // title; a name of 5 letters gives 27.
    Write_Console_Line(run, std::string(18, ' ') + std::string(n.size() + 22, '*'));
}

void Write_System_Heading(Trinac_Run &run, std::string_view name) {
    const std::string_view n = lkrn_text::trim_right(name);
    Write_Console_Line(run, std::string(8, ' ') + std::string(n) + " SYSTEM");
    // The 7 is the length of " SYSTEM", which keeps the rule as wide as the heading.
    Write_Console_Line(run, std::string(8, ' ') + std::string(n.size() + 7, '-'));
}

void Write_Search_Time(Trinac_Run &run, float seconds, std::string_view name) {
    Write_Console_Line(run, "");
    Write_Console_Line(run, rt::write_fmt("(2x,3a,f10.3,a)", {"--- TIME FOR SEARCH DOWN TO ",
                                                              lkrn_text::trim_right(name),
                                                              " SYMMETRY:", seconds, " SEC."}));
    Write_Console_Line(run, "");
}

void Write_Volume_Domain(Trinac_Run &run, float lower, float higher) {
    Write_Console_Line(run, "");
    Write_Console_Line(run, "  VOLUME DOMAIN BEING SCANNED :");
    // The 27 signs underline the words of the title and leave out the " :" at its end.
    Write_Console_Line(run, "  " + std::string(27, '='));
    Write_Console_Line(run, "");
    Write_Console_Line(
        run, rt::write_fmt("(15x,a,f10.2,a,5x,a,f10.2,a)",
                           {"LOWER BOUND = ", lower, " A**3", "HIGHER BOUND = ", higher, " A**3"}));
    Write_Console_Line(run, "");
}

void Write_Monoclinic_Limits(Trinac_Run &run, float a, float b, float c) {
    Write_Console_Line(run, "");
    Write_Console_Line(run, "   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR "
                            "PARAMETERS");
    // The 71 stars match the length of the title text; a change of its wording needs a new count.
    Write_Console_Line(run, "   " + std::string(71, '*'));
    Write_Console_Line(
        run, rt::write_fmt("(3x,a,f7.3,a,f7.3,a,f7.3)", {"(SLIGHT TOLERANCE ACCEPTED): A MAX=", a,
                                                         "   B MAX=", b, "   C MAX=", c}));
}

void Write_Monoclinic_Extension(Trinac_Run &run, float a, float b, float c) {
    Write_Console_Line(run, "");
    Write_Console_Line(run, std::string(12, ' ') +
                                "====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTIONS(S)");
    Write_Console_Line(run, "");
    Write_Console_Line(run, std::string(20, ' ') + "WITHIN THE LIMITS ON LINEAR PARAMETERS :");
    Write_Console_Line(run, "");
    // The f8.3 fields hold edges up to 9999.999, one digit more than the f7.3 fields of
    // Write_Monoclinic_Limits.
    Write_Console_Line(run, rt::write_fmt("(14x,a,f8.3,6x,a,f8.3,6x,a,f8.3)",
                                          {"A MAX =", a, "B MAX =", b, "C MAX =", c}));
}

// Levels are counted from 1, so first must be at least 1 and last at most 7. With first = 2 and
// last = 7 the line holds counts[1] to counts[6] in six columns of 8 characters. When last is
// below first the line is empty.
void Write_Iteration_Counts(Trinac_Run &run, const std::array<int, 7> &counts, int first,
                            int last) {
    Write_Console_Line(run, std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL:");
    std::string line;
    for (int i = first; i <= last && i - first < 7; ++i)
        line += rt::write_fmt("(i8)", {counts[i - 1]});
    Write_Console_Line(run, line);
}

// The line count n is printed twice, once for each figure of merit. With n = 20, m = 35.2, f =
// 60.1, mean = 0.008 and nposs = 33 the tail reads M(20)=  35.2  F(20)=  60.1( 0.0080; 33).
void Write_Cell_Merit_Line(Trinac_Run &run, float volume, int n, float m, float f, float mean,
                           int nposs) {
    Write_Console_Line(run,
                       rt::write_fmt("(2x,a,f9.1,a,a,i2,a,f6.1,a,i2,a,f6.1,a,f7.4,a,i3,a)",
                                     {"=====>  CELL VOLUME = ", volume, " A**3", "   M(", n,
                                      ")=", m, "  F(", n, ")=", f, "(", mean, ";", nposs, ")"}));
}

} // namespace lkrn_trinac
