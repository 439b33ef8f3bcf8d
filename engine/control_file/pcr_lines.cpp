/*
 * Feeds the control file to its readers, either as raw records or as data lines decoded against a
 * template, and reports what goes wrong. Three positions have to stay in step: the input unit, the
 * line counter in FindFMT_State, and the debug listing while it is open. A raw read moves them
 * here and Give_Back_Line undoes that one step; a template read hands the unit and the echo unit
 * to FindFMT. Failures end up in FindFMT_State, where Set_Pcr_Failure replaces whatever message
 * was there.
 */
#include "engine/control_file/pcr_lines.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_lines {

namespace {

namespace su = lkrn_string_utilities;
namespace rt = lkrn_runtime;

// Whether the last raw line went to the listing: a given-back line that never
// reached it must not take an earlier record with it.
bool last_line_listed = false;

void list_line(std::string_view line) {
    if (Debug_Unit > 0)
        rt::write_record(Debug_Unit, lkrn_text::trim_right(line));
}

// The number a field spells, when it spells one.
std::optional<double> number(std::string_view text) {
    double v = 0.0;
    if (!rt::read_number_field(text, v))
        return std::nullopt;
    return v;
}

// The numbers of a line before its first other word.
std::vector<double> line_values(std::string_view line) {
    std::vector<double> values;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        // One blank-separated word may hold several numbers run together ("1.0-2.0").
        std::size_t from = i;
        // k runs up to end itself, so the last number of a word is taken too. Starting at i + 1
        // keeps a leading sign with its number, and a sign after an exponent letter does not cut.
        // "1.0-2.0" is cut at k = 3 and gives 1.0 and -2.0, while "1.0e-3" stays one number.
        for (std::size_t k = i + 1; k <= end; ++k) {
            const bool sign = k < end && (line[k] == '-' || line[k] == '+');
            const char before = line[k - 1];
            const bool exponent = before == 'e' || before == 'E' || before == 'd' || before == 'D';
            if (k < end && !(sign && !exponent))
                continue;
            const auto v = number(line.substr(from, k - from));
            // The first piece that is no number ends the whole scan, not just its word: "1.0 2.0
            // abc 3" gives two values.
            if (!v)
                return values;
            values.push_back(*v);
            from = k;
        }
        i = end;
    }
    return values;
}

} // namespace

int Count_Values(std::string_view line) {
    return static_cast<int>(line_values(line).size());
}

bool Check_Value_Count(std::string_view line, int expected, std::string_view what,
                       bool zeros_pass) {
    const std::vector<double> values = line_values(line);
    const int n = static_cast<int>(values.size());
    // Too few values pass here, since only a surplus is tested. The early return also keeps
    // begin() + expected below within the vector. With expected = 3, "1 2 3 0 0" passes when
    // zeros_pass is true, and "1 2 3 0 4" fails with n = 5.
    if (n <= expected)
        return true;
    // Zeros beyond the count lose nothing: the layout of another code, with its own lines.
    if (zeros_pass &&
        std::all_of(values.begin() + expected, values.end(), [](double v) { return v == 0.0; }))
        return true;
    const std::string file(
        lkrn_text::trim(rt::unit_file(Pcr_Unit).value_or(std::string("the control file"))));
    // This must come before the lines below, because it clears every message line. Line number 0
    // keeps it from putting the pointer in the second line, which is needed for the counts.
    Set_Pcr_Failure(" => " + file + ": " + std::string(what), 0);
    auto &m = su::FindFMT_State.message_lines;
    m.lines[1] = "    holds " + rt::int_text(n) + " values where its code asks for " +
                 rt::int_text(expected);
    m.lines[2] = Line_Pointer(su::FindFMT_State.line_number);
    m.line_count = 3;
    return false;
}

void Open_Debug_Listing(std::string_view first_line) {
    // Stays true even when the open below fails; whether there is a listing to write to is told by
    // Debug_Unit alone.
    Print_Pcr_Flag = true;
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::ReadWrite;
    if (rt::open_unit(Debug_Listing_Unit, Debug_Listing_File, opt) != 0) {
        // A listing that cannot be created is no reason to refuse the run.
        Debug_Unit = 0;
        return;
    }
    // Set before list_line, which writes nothing while Debug_Unit is 0.
    Debug_Unit = Debug_Listing_Unit;
    list_line(first_line);
}

void Close_Debug_Listing() {
    if (Debug_Unit > 0)
        rt::close_unit(Debug_Unit);
    // With the unit at 0, later listing calls and a second close do nothing.
    Debug_Unit = 0;
}

int Read_Raw_Line(std::string &line, bool echo) {
    const int ios = rt::read_record(Pcr_Unit, line);
    // Cleared before the status is tested, so that a failed read does not leave the flag of an
    // earlier line standing.
    last_line_listed = false;
    if (ios != 0)
        return ios;
    if (line.size() > Line_Length)
        line.resize(Line_Length);
    // Only a record that was really read is counted; at the end of the file or on an error the
    // counter stays where it was.
    su::inc_linenum(1);
    if (echo && Debug_Unit > 0) {
        list_line(line);
        last_line_listed = true;
    }
    return 0;
}

void Give_Back_Line() {
    rt::backspace_unit(Pcr_Unit);
    su::inc_linenum(-1);
    if (last_line_listed && Debug_Unit > 0)
        rt::backspace_unit(Debug_Unit);
    // The listing has now stepped back over its record, so another call must not move it again.
    last_line_listed = false;
}

bool Read_Data_Line(std::string &line, std::string_view templ, std::span<const rt::In> targets) {
    // The format text is rebuilt for every line: its buffer is kept.
    static std::string fmt;
    auto echo = Debug_Unit > 0 ? std::optional<int>(Debug_Unit) : std::nullopt;
    su::FindFMT(Pcr_Unit, line, templ, fmt, echo);
    // The echo of a data line is left to FindFMT, so the flag does not vouch for it and
    // Give_Back_Line would leave the listing alone.
    last_line_listed = false;
    if (su::FindFMT_State.error_code != 0)
        return false;
    if (rt::read_fmt(line, fmt, targets) != 0) {
        Set_Pcr_Failure(" => Unreadable field in the line: \"" +
                            std::string(lkrn_text::trim_right(line)).substr(0, 110) + "\"",
                        su::FindFMT_State.line_number);
        return false;
    }
    return true;
}

bool Read_Data_Line(std::string &line, std::string_view templ, rt::InList targets) {
    return Read_Data_Line(line, templ, std::span<const rt::In>(targets.begin(), targets.size()));
}

bool Named_File_There(std::string_view file) {
    // With the check switched off, the answer is true without a look at the disk.
    return !Named_Files_Checked || rt::file_exists(file);
}

std::string Line_Pointer(int line_number) {
    return rt::write_fmt("(a,i6,a)",
                         {" => Please check your input file at line: ", line_number, " !"});
}

int Next_Line_Number() {
    return su::FindFMT_State.line_number + 1;
}

void Set_Pcr_Failure(std::string_view text, int line_number, int code) {
    auto &st = su::FindFMT_State;
    st.error_code = code;
    auto &m = st.message_lines;
    // All lines are emptied, not only the ones set below, so no text of an earlier failure remains
    // behind the new one.
    for (auto &l : m.lines)
        l.clear();
    m.lines[0] = lkrn_text::trim_right(text.substr(0, 132));
    m.line_count = 1;
    if (line_number > 0) {
        m.lines[1] = Line_Pointer(line_number);
        m.line_count = 2;
    }
}

} // namespace lkrn_pcr_lines
