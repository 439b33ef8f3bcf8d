/*
 * Runs a whole Fourier-map calculation, from the command-line arguments to the exit code. One
 * Fourier_Settings object travels through the stages (file names, opening, commands, reflections,
 * density, peaks, listing), and each stage after the command line starts only while its Error is
 * still 0. Failures reported through detail::fail set that field and keep the first message with
 * the file and line being read, from which the last steps choose how to end. The arrays are then
 * freed, the closing lines written and the units closed, in that order, whether or not the run
 * failed.
 */
#include "tools/fourier/fourier.h"

#include <cstddef>
#include <string>
#include <vector>

#include "library/foundation/messages.h"
#include "library/geometry/grid_files.h"
#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;
using lkrn_console_messages::Error_Message;

namespace detail {

// Later failures still print and set Error, but the stored message, file and line stay those of
// the first one. The position is copied from Reading_File and Reading_Line, so callers set these
// beforehand. Nothing is thrown: the caller has to return by itself.
void fail(Fourier_Settings &F, std::string_view message, int unit) {
    Error_Message(message, unit);
    F.Error = -1;
    if (F.Failure.empty()) {
        F.Failure = message;
        F.Failed_File = F.Reading_File;
        F.Failed_Line = F.Reading_Line;
        // True only when the console has just shown a message that contains the file's name;
        // fourier_main then does not print the failure a second time.
        F.Failure_Told = unit == Console && !F.Failed_File.empty() &&
                         message.find(F.Failed_File) != std::string_view::npos;
    }
}

std::string asterisk_line() {
    // 1 + 1 + 75 + 1 = 78 columns, the width that the framed lines must match.
    return " !" + std::string(75, '*') + "!";
}

std::string date_time_line() {
    const rt::Date_Time t = rt::date_and_time();
    std::string field =
        rt::write_fmt("(a,i2.2,a,i2.2,a,i4.4)", {"Date: ", t.day, "/", t.month, "/", t.year});
    // The date part is 16 characters long and is widened to 49; the 14 characters of the time then
    // fill the field to exactly 63.
    field =
        lkrn_text::fit(field, 49) +
        rt::write_fmt("(a,i2.2,a,i2.2,a,i2.2)", {"Time: ", t.hour, ":", t.minute, ":", t.second});
    return " !****  " + lkrn_text::fit(field, 63) + "  ****!";
}

} // namespace detail

namespace {

std::string framed(std::string_view field) {
    // 8 characters before the field, 63 in it and 7 after give the 78 columns of asterisk_line; a
    // change to one width needs the others changed too.
    return " !****  " + lkrn_text::fit(field, 63) + "  ****!";
}

// Where the file name starts: a "." in a folder's name is no extension.
std::size_t file_name_start(const std::string &s) {
    const std::size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool has_dot(const std::string &s) {
    return s.find('.', file_name_start(s)) != std::string::npos;
}

// The name up to its file name's first "." (that "." included when with_dot).
std::string stem(const std::string &s, bool with_dot) {
    // For "maps.v2/run.a.inp" the search starts at "run", so the result is "maps.v2/run", or
    // "maps.v2/run." with the dot.
    const std::size_t dot = s.find('.', file_name_start(s));
    // A name without a dot gets one when with_dot is set, so a caller can append a bare extension
    // in either case.
    if (dot == std::string::npos)
        return with_dot ? s + "." : s;
    return s.substr(0, with_dot ? dot + 1 : dot);
}

// Reads one answer from the console, left-adjusted and trimmed.
std::string ask(std::string_view prompt) {
    rt::write_no_advance(Console, prompt);
    std::string answer;
    // A failed read, end of input included, gives the same empty string as a blank answer;
    // Fourier_Command_Line ends the run on both.
    if (rt::read_record(5, answer) != 0)
        return {};
    return std::string(lkrn_text::trim(answer));
}

} // namespace

void Init_Fourier(Fourier_Settings &F) {
    // The fresh value replaces the atom vector as well, so the reserve has to come after this
    // assignment.
    F = Fourier_Settings{};
    F.Atoms.Atom.reserve(Max_Atoms);
}

void Write_Fourier_Banner(int unit) {
    const std::string stars = detail::asterisk_line();
    rt::write_record(unit, stars);
    rt::write_record(unit, " !****  FOURIER MAPS CALCULATION PROGRAM " + std::string(Version_Text) +
                               "****!");
    rt::write_record(unit, framed(lkrn_text::fit("Copyright (C) 1999-2005", 48) +
                                  "Release:  " + std::string(Release_Text)));
    rt::write_record(unit, framed("Latkern diffraction suite developers"));
    rt::write_record(unit, detail::date_time_line());
    rt::write_record(unit, stars);
    rt::write_record(unit, " ");
}

// Derives the file names from the input name: "quartz" becomes quartz.inp, with File_Code "quartz"
// and quartz.fout, quartz.pks, quartz.bin and quartz.fou beside it. With no argument, or a blank
// first one, both names are asked for and a second argument is not used.
void Fourier_Command_Line(Fourier_Settings &F, const std::vector<std::string> &args) {
    std::string input, listing;
    // A blank first argument counts as none.
    const bool blank_first = !args.empty() && lkrn_text::trim(args[0]).empty();
    if (args.size() > 2) {
        detail::fail(F, "Wrong arguments in command line", Console);
        return;
    }
    if (args.empty() || blank_first) {
        Write_Fourier_Banner(Console);
        input = ask(" Input Data File (.inp): ");
        if (input.empty()) {
            // Error is set without detail::fail, so no failed file is recorded and fourier_main
            // returns 1 without a file message.
            F.Error = -1;
            return;
        }
        listing = ask(" Output Data File (.out): ");
        if (listing.empty()) {
            F.Error = -1;
            return;
        }
    } else {
        input = std::string(lkrn_text::trim(args[0]));
        if (args.size() == 2)
            listing = std::string(lkrn_text::trim(args[1]));
    }
    if (!has_dot(input))
        input += ".inp";
    F.Input_File = input;
    // Kept without the trailing dot, because the users of File_Code add extensions such as ".vts"
    // with their own dot.
    F.File_Code = stem(input, false);
    const std::string code = stem(input, true);
    if (listing.empty())
        F.Listing_File = code + "fout";
    else
        F.Listing_File = has_dot(listing) ? listing : listing + ".fout";
    F.Peaks_File = code + "pks";
    F.Binary_File = code + "bin";
    F.Reflection_File = code + "fou";
}

void Open_Fourier_Files(Fourier_Settings &F) {
    // What a killed run left beside the outputs; a run still writing keeps its own.
    const std::string code(lkrn_text::trim_right(F.File_Code));
    for (const std::string &f : {F.Listing_File, F.Peaks_File, F.Binary_File, code + ".vts",
                                 code + ".pdb", code + ".pgrid"})
        rt::remove_stale_replacements(f);
    // Set before the checks below so that fail finds this name inside their messages and marks the
    // failure as already told.
    F.Reading_File = F.Input_File;
    if (!rt::file_exists(F.Input_File)) {
        detail::fail(F, "Input Control File does not exist: " + F.Input_File, Console);
        return;
    }
    if (rt::open_unit(Unit_Input, F.Input_File, {rt::Status::Old, rt::Action::Read}) != 0) {
        detail::fail(F, "Opening the Input Control File: " + F.Input_File, Console);
        return;
    }
    // The listing is opened only once the input is open, so a mistyped input name does not touch a
    // listing.
    if (rt::open_unit(Unit_Listing, F.Listing_File, {rt::Status::Replace, rt::Action::Write}) !=
        0) {
        detail::fail(F, "Opening the Output File: " + F.Listing_File, Console);
        return;
    }
    Write_Fourier_Banner(Unit_Listing);
}

void Free_Fourier_Arrays(Fourier_Settings &F) {
    F.Rho.clear();
    // clear() alone keeps the capacity; this asks for the memory of the map to be given back. The
    // exports read Rho, so they have to be done by now.
    F.Rho.shrink_to_fit();
    F.Peaks.assign(0, 0);
}

// Has to run before Close_Fourier_Files: once the listing unit is closed, these lines would go to
// the console instead.
void Fourier_Finish(Fourier_Settings &F, double cpu_seconds) {
    // A run that failed before its listing was opened closes on the console.
    const int unit = rt::unit_opened(Unit_Listing) ? Unit_Listing : Console;
    if (F.Error != 0)
        Write_Fourier_Banner(unit);
    rt::write_record(unit, " ");
    rt::write_unit(unit, "(7x,a,f8.2,a)", {"Cpu Time: ", static_cast<float>(cpu_seconds), " secs"});
    rt::write_record(unit, " ");
    rt::write_record(unit, std::string(7, ' ') + (F.Error != 0 ? "Fourier Program finished in Error"
                                                               : "Fourier Program finished OK"));
    rt::write_record(unit, " ");
    rt::write_record(unit, detail::asterisk_line());
    rt::write_record(
        unit, framed(F.Short_Title.substr(0, std::min<std::size_t>(63, F.Short_Title.size()))));
    rt::write_record(unit, detail::date_time_line());
    rt::write_record(unit, " !****" + std::string(67, ' ') + "****!");
    rt::write_record(unit, detail::asterisk_line());
}

void Close_Fourier_Files(Fourier_Settings &F) {
    // Units that were not opened are skipped, so this can follow a failure at any stage.
    for (int u : {Unit_Input, Unit_Reflections, Unit_Atoms, Unit_Peaks, Unit_Binary, Unit_Mem,
                  Unit_Listing})
        if (rt::unit_opened(u)) {
            // The listing of a failed run takes the place of no earlier one: the failure is
            // on the console too. Its peaks take the place of none.
            if (u == Unit_Listing && F.Error != 0)
                rt::close_unit_keeping_earlier(u);
            else if (u == Unit_Peaks && F.Error != 0)
                rt::close_unit_abandoning(u);
            else
                rt::close_unit(u);
        }
}

namespace {

// An output named as one of the run's inputs would replace it.
void refuse_input_as_output(Fourier_Settings &F) {
    const std::string code(lkrn_text::trim_right(F.File_Code));
    // These four are checked in each run, while the peaks and binary files count only when their
    // flags are set. The flags must therefore be final, which is why fourier_main calls this after
    // the commands are read.
    std::vector<std::string> outputs{F.Listing_File, code + ".vts", code + ".pdb", code + ".pgrid"};
    if (F.Flags[Flag_Scan] != 0)
        outputs.push_back(F.Peaks_File);
    if (F.Flags[Flag_Bin] != 0)
        outputs.push_back(F.Binary_File);
    for (const std::string *in : {&F.Input_File, &F.Reflection_File, &F.Atom_File})
        for (const std::string &out : outputs)
            if (rt::same_file(*in, out)) {
                // Makes fail record the endangered input as the failed file. The message itself
                // does not give the name, so fourier_main can still add it at the end.
                F.Reading_File = *in;
                F.Reading_Line = 0;
                detail::fail(F,
                             "The run would write its output over this input: nothing is "
                             "written",
                             Console);
                return;
            }
}

} // namespace

int fourier_main(const std::vector<std::string> &args) {
    Fourier_Settings F;
    Init_Fourier(F);
    Fourier_Command_Line(F, args);
    // Taken after the command line, so the reported time leaves out the handling of arguments and
    // questions.
    const double start = rt::cpu_time();
    if (F.Error == 0) {
        Open_Fourier_Files(F);
        if (F.Error == 0)
            Read_Fourier_Commands(F);
        if (F.Error == 0)
            refuse_input_as_output(F);
        if (F.Error == 0)
            Read_Fourier_Reflections(F);
        // With Mem set the density is read from a file and no reflections are needed;
        // Read_Fourier_Reflections returns early in that case.
        if (F.Error == 0)
            F.Mem ? Read_Mem_Density(F) : Calc_Density_FFT(F);
        if (F.Error == 0 && F.Flags[Flag_Scan] != 0)
            Write_Peaks_File(F);
        if (F.Error == 0)
            Write_Fourier_Listing(F, Unit_Listing);
        if (F.Error == 0 && F.Flags[Flag_Bin] != 0)
            Write_Binary_Map(F);
    }
    // Exports only of a run that ended well: a refused run leaves those of an earlier run as
    // they were.
    bool export_lost = false;
    if (F.Error == 0 && !F.Rho.empty()) {
        namespace gf = lkrn_grid_files;
        // An export that could not be opened is named, and the run fails.
        const auto checked = [&export_lost] {
            // Reports and clears the flag after each export, so one that fails is reported once
            // and the next is still tried.
            if (gf::ERR_Grid_Files) {
                rt::write_record(Console, " => " + gf::ERR_Grid_Files_Mess);
                gf::ERR_Grid_Files = false;
                // Kept apart from F.Error: the listing is still closed as that of a good run, and
                // only the exit code becomes 1.
                export_lost = true;
            }
        };
        gf::ERR_Grid_Files = false;
        gf::Write_Grid_VTS(F.Rho, F.nx, F.ny, F.nz, F.Cell, F.Box[0], F.Box[1], F.Box[2], F.Box[3],
                           F.Box[4], F.Box[5], F.File_Code);
        checked();
        gf::Write_PDB_File(F.Cell, F.SpG, F.Atoms, F.File_Code);
        checked();
        gf::Write_Grid_File(F.Rho, F.nx, F.ny, F.nz, F.Cell, F.Title, F.File_Code, "P");
        checked();
    }
    Free_Fourier_Arrays(F);
    Fourier_Finish(F, rt::cpu_time() - start);
    Close_Fourier_Files(F);
    if (F.Error == 0)
        return export_lost ? 1 : 0;
    // A failure of the command line has no file to name; its message is on the console, as is
    // that of a command file that cannot be opened, with its name.
    if (!F.Failed_File.empty() && !F.Failure_Told)
        lkrn_console_messages::write_file_failure(F.Failed_File, F.Failed_Line, F.Failure);
    return 1;
}

} // namespace lkrn_fourier
