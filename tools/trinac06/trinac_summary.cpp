// The condensed results read back at the end of a run: the console table of the
// solutions, and the cell summary and cell files that an outside indexing suite reads.
#include "tools/trinac06/trinac06.h"

#include <cctype>
#include <string>

#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Reads the solution lines of a .ucp file twice over, once to show them on the console and once to
// turn them into a summary file and one cell file per solution. Both passes skip the same header,
// use the shared ucp_unit and close it when done, so that the other can open it. In the second
// pass each line is parsed into run.out.ucp, from which the cell file and the summary record are
// then written. The results therefore depend on parsing a line before either output is made.
constexpr int summary_unit = 24;
constexpr int cry_unit = 25;

// The label is the spelling expected in a solution line and serves as the search key; the other
// texts are what the system is called in output.
struct System_Names {
    std::string_view label, group, code, compact;
};
constexpr System_Names system_names[] = {
    {"Cubic", "P m 3 m", "CUBI", "Pm3m"},      {"Tetrag.", "P 4/m m m", "TETR", "P4/mmm"},
    {"Hexag.", "P 6/m m m", "HEXA", "P6/mmm"}, {"Orthorh.", "P m m m", "ORTH", "Pmmm"},
    {"Monocl.", "P 2/m", "MONO", "P2/m"},      {"Tricl.", "P -1", "TRIC", "P-1"},
};

// Trailing blanks are ignored, but case and the final dot must match: "Cubic" is found, "cubic" is
// not. The pointer refers to the constant table and is null for an unknown system.
const System_Names *names_of(std::string_view system) {
    for (const System_Names &n : system_names)
        if (lkrn_text::trim_right(system) == n.label)
            return &n;
    return nullptr;
}

// A given wavelength line adds one header line. A wrong count would make a header pass for a
// solution or lose the first solution.
int header_lines(const Trinac_Run &run) {
    return run.in.wave_line_given ? 7 : 6;
}

} // namespace

// The order of the items is the column order of the file. After a failed read s may hold a mix of
// old and new values, so the result must be tested before s is used.
bool Read_Ucp_Solution(std::string_view line, Ucp_Solution &s) {
    auto &c = s.cell;
    return rt::read_list(line, {c[0], c[1], c[2], c[3], c[4], c[5], s.system, s.volume,
                                s.zero_shift, s.m, s.f, s.n}) == 0;
}

std::string Default_Space_Group(std::string_view system) {
    const System_Names *n = names_of(system);
    return n ? std::string(n->group) : std::string();
}

// The base ends at the first dot, so "quartz.a.dat" with number 3 and ".cry" gives "quartz_3.cry".
// The directory is joined as it stands and must bring its own trailing separator.
std::string Solution_File_Name(std::string_view directory, std::string_view file_part, int n,
                               std::string_view suffix) {
    const std::string_view base = file_part.substr(0, file_part.find('.'));
    return std::string(lkrn_text::trim_right(directory)) + std::string(base) + "_" +
           rt::int_text(n) + std::string(suffix);
}

// Returns the number of records after the header; they are echoed without being parsed.
int Print_Condensed_Results(Trinac_Run &run) {
    const std::string name = run.run_code + ".ucp";
    Write_Console_Line(run, "");
    auto fail = [&] { Stop_Run(run, "ERROR IN READING THE " + name + " FILE !"); };
    if (rt::open_unit(ucp_unit, name, {rt::Status::Old, rt::Action::Read}) != 0)
        fail();
    std::string line;
    for (int i = 0; i < header_lines(run); ++i)
        if (rt::read_record(ucp_unit, line) != 0)
            fail();
    int count = 0;
    while (rt::read_record(ucp_unit, line) == 0) {
        // The heading waits for the first record, so a run without solutions shows only the
        // message below.
        if (count == 0) {
            Write_Console_Line(run, std::string(125, '='));
            Write_Console_Line(run, "");
            Write_Console_Line(run,
                               std::string(20, ' ') + " T R I N A C 0 4    S O L U T I O N (S)");
            Write_Console_Line(run, "");
            Write_Console_Line(run, "    a(A)    b(A)    c(A)    alfa    beta    gama"
                                    "   symmetry  Volume(A3)   zero_shift       M(N) "
                                    "      F(N)       N     IMP");
            Write_Console_Line(run, "");
        }
        Write_Console_Line(run, line.substr(0, 256));
        ++count;
    }
    if (count == 0) {
        Write_Console_Line(run, "                ! N O   S O L U T I O N !");
        Write_Console_Line(run, "");
    } else {
        Write_Console_Line(run, "");
        Write_Console_Line(run, "");
        Write_Console_Line(run, std::string(125, '='));
        Write_Console_Line(run, "");
    }
    rt::close_unit(ucp_unit);
    return count;
}

bool Write_Cry_File(Trinac_Run &run, const std::string &file) {
    const std::string_view name = lkrn_text::trim_right(file);
    // Steps over a four-character suffix and then back across the digits: in "quartz_12.cry" end
    // is 9 and start is 7, giving "12". A name without digits there gives an empty number.
    std::size_t end = name.size() >= 4 ? name.size() - 4 : 0, start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        --start;
    const std::string number(name.substr(start, end - start));
    if (rt::open_unit(cry_unit, name, {rt::Status::Replace, rt::Action::Write}) != 0)
        Report_Output_Error(run, name);
    // The caller must already have filled run.out.ucp and the default space group. An unknown
    // system gets an empty code line.
    const System_Names *n = names_of(run.out.ucp.system);
    std::string compact = run.out.default_space_group;
    // The cell file takes the group without blanks, so "P m 3 m" becomes "Pm3m".
    std::erase(compact, ' ');
    rt::write_record(cry_unit, "Trinac04 solution: " + number + " (Automatic generated CRY file)");
    rt::write_record(cry_unit, n ? n->code : "");
    rt::write_record(cry_unit, compact);
    const auto &c = run.out.ucp.cell;
    rt::write_unit(cry_unit, "(6f10.4)", {c[0], c[1], c[2], c[3], c[4], c[5]});
    return rt::close_unit(cry_unit) == 0;
}

void Write_Cell_Summary(Trinac_Run &run, const std::string &code) {
    if (!run.settings.create_CRY_input_file)
        return;
    const std::string sum = code + "_trinac_cell.sum", ucp = code + ".ucp";
    if (rt::open_unit(summary_unit, sum, {rt::Status::Replace, rt::Action::Write}) != 0)
        Report_Output_Error(run, sum);
    std::string file_part, dir_part;
    Split_File_Path(run.in.input_file_name, file_part, dir_part);
    if (rt::open_unit(ucp_unit, ucp, {rt::Status::Old, rt::Action::Read}) != 0)
        Report_File_Error(run, ucp, 0);
    std::string line;
    int line_no = 0;
    for (; line_no < header_lines(run); ++line_no)
        if (rt::read_record(ucp_unit, line) != 0)
            Report_File_Error(run, ucp, 0);
    // Here n is the position in the file and numbers the cell files, while the summary's first
    // column takes s.n, read from the line itself.
    for (int n = 1; rt::read_record(ucp_unit, line) == 0; ++n) {
        ++line_no;
        if (!Read_Ucp_Solution(line, run.out.ucp))
            Report_File_Error(run, ucp, line_no);
        const Ucp_Solution &s = run.out.ucp;
        const std::string cry = Solution_File_Name(dir_part, file_part, n, ".cry");
        // An unknown system leaves the space group already in run.out in force.
        if (const std::string g = Default_Space_Group(s.system); !g.empty())
            run.out.default_space_group = g;
        const bool cry_written = Write_Cry_File(run, cry);
        const rt::Date_Time t = rt::date_and_time();
        const std::string when =
            rt::write_fmt("(1x,i2.2,'/',i2.2,'/',i2.2,1x,i2.2,':',i2.2,':',i2.2)",
                          {t.day, t.month, t.year % 100, t.hour, t.minute, t.second});
        const auto &c = s.cell;
        // The columns are fixed: 41 characters of results, 18 of date and time and 7 blanks put
        // the cell at column 67.
        rt::write_record(summary_unit,
                         rt::write_fmt("(i2,f8.2,f11.3,f6.2,a2,a12)",
                                       {s.n, s.m, s.volume, 1.0f, "P", "TRINA04C"}) +
                             when + std::string(7, ' ') +
                             rt::write_fmt("(3f9.4,3f8.3)", {c[0], c[1], c[2], c[3], c[4], c[5]}));
        std::string cry_name, cry_dir;
        Split_File_Path(cry, cry_name, cry_dir);
        // A file that could not be written is named at the run's end, not announced.
        if (cry_written) {
            Write_Console_Line(run, "");
            Write_Console_Line(run, " ==> " + cry_name + " file has been created (CELREF format)");
        }
    }
    rt::close_unit(ucp_unit);
    std::string sum_name, sum_dir;
    Split_File_Path(sum, sum_name, sum_dir);
    // The summary is announced only after a successful close, and also when it holds no solutions.
    if (rt::close_unit(summary_unit) == 0) {
        Write_Console_Line(run, "");
        Write_Console_Line(run,
                           " ==> " + sum_name + " file has been created (Crysfire summary file)");
        Write_Console_Line(run, "");
    }
}

} // namespace lkrn_trinac
