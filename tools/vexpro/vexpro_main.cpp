/*
 * Takes the two file names from the first argument or from the keyboard, then reads the satellite
 * file and runs the search with the result file open around both. Names and the reason for a
 * failure travel through the globals of vexpro.h. The names are compared before the result file is
 * opened, because opening replaces it, and it must be open before the reading, which writes its
 * header. A refused input skips the search and makes the program return 1.
 */
#include "tools/vexpro/vexpro.h"

#include <string_view>

#include "library/foundation/messages.h"
#include "library/runtime/clock.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_vexpro {

namespace rt = lkrn_runtime;

namespace {

constexpr int Console = 6;
constexpr int Keyboard = 5;

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// End of input or a read error counts as an empty answer, so the default names apply.
std::string answer() {
    std::string line;
    if (rt::read_record(Keyboard, line) != 0)
        line.clear();
    return line;
}

void time_block(int u, double t) {
    put(u, "");
    put(u, "                  Total CPU-Time ");
    put(u, "");
    put(u, rt::write_fmt("(a,f14.2)", {"             CPU-seconds: ", t}));
    put(u, rt::write_fmt("(a,f14.2)", {"             CPU-minutes: ", t / 60.0}));
    put(u, rt::write_fmt("(a,f14.2)", {"             CPU-hours  : ", t / 3600.0}));
}

} // namespace

// A word with an extension is the input name as it stands: mno.dat gives mno.dat and mno.kup.
// Without one, mno gives mno.sat and mno.kup.
void file_names_from_word(const std::string &word) {
    // A point of a folder (run.1/mno) is no extension.
    const std::size_t dot = rt::last_extension_point(word);
    if (dot != std::string::npos) {
        Sat_File_Name = word;
        Kup_File_Name = word.substr(0, dot) + ".kup";
    } else {
        const std::string stem = trimmed(word);
        Sat_File_Name = stem + ".sat";
        Kup_File_Name = stem + ".kup";
    }
}

int vexpro_main(const std::vector<std::string> &args) {
    for (std::string_view s : {"", "", "   *******************************************",
                               "   *             PROGRAM VEXPRO              *",
                               "   *******************************************",
                               "   (LDS, Latkern diffraction suite, December 2026)", ""})
        put(Console, s);
    if (!args.empty()) {
        file_names_from_word(args[0]);
    } else {
        rt::write_no_advance(Console, " => Name of the  input file: ");
        Sat_File_Name = answer();
        if (trimmed(Sat_File_Name).empty())
            Sat_File_Name = "vexpro.sat";
        rt::write_no_advance(Console, " => Name of the output file: ");
        Kup_File_Name = answer();
        if (trimmed(Kup_File_Name).empty())
            Kup_File_Name = "vexpro.kup";
    }
    const double start = rt::cpu_time();
    // The word mno.kup would name the same file twice, and opening it for output would destroy the
    // input.
    if (rt::same_file(Sat_File_Name, Kup_File_Name)) {
        lkrn_console_messages::write_file_failure(
            Sat_File_Name, 0, "the run would write its output over this input: nothing is written");
        return 1;
    }
    // What a killed run left beside its outputs; a run still writing keeps its own.
    rt::remove_stale_replacements(Kup_File_Name);
    if (rt::open_unit(Kup_Unit, Kup_File_Name, {rt::Status::Replace, rt::Action::Write}) != 0) {
        put(Console, " => The result file " + trimmed(Kup_File_Name) + " cannot be created");
        return 1;
    }
    int error = 0;
    Read_Sat_File(error);
    // Sat_Failure may be empty here, and then only the general line below is written.
    if (error != 0) {
        // The reason once, with the file and the line; a missing file was said by its warning.
        if (!Sat_Failure.empty())
            lkrn_console_messages::write_file_failure(Sat_File_Name, Sat_Failure_Line, Sat_Failure);
        put(Console, " => Some errors have been found ");
    } else {
        Search_K_Vectors();
        const double t = rt::cpu_time() - start;
        time_block(Console, t);
        time_block(Kup_Unit, t);
    }
    // A refused input keeps the results of the run before it.
    error != 0 ? rt::close_unit_keeping_earlier(Kup_Unit) : rt::close_unit(Kup_Unit);
    put(Console, "");
    // Keeps the console window open until a key is pressed; the answer itself is not used.
    rt::write_no_advance(Console, " => Press <enter> to finish ");
    answer();
    return error != 0 ? 1 : 0;
}

} // namespace lkrn_vexpro
