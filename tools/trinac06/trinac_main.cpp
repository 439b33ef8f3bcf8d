// The run frame: input name, banner, files of the run, input, search schedule, the end of the
// run with its total time and references.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/foundation/messages.h"
#include "library/runtime/clock.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Seconds since midnight with the milliseconds as a fraction: 01:02:03.500 gives 3723.5. The date
// is left out, so the value drops back to zero at midnight and a difference of two readings needs
// the correction made in elapsed_time.
double wall_seconds() {
    const rt::Date_Time t = rt::date_and_time();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

// The inner text takes 42 columns; with the two pairs of stars that makes 46, the width of the
// star rows write_banner draws above and below.
std::string box_line(std::string_view inner) {
    return "       **" + lkrn_text::fit(inner, 42) + "**";
}

void write_banner(Trinac_Run &run) {
    const std::string stars = "       " + std::string(46, '*');
    Write_Console_Line(run, "");
    Write_Console_Line(run, stars);
    Write_Console_Line(run, "       **    Program Trinac06 (ver. 10 Nov. 2007)  **");
    Write_Console_Line(run, "       **   POWDER PATTERN INDEXING WITH THE       **");
    Write_Console_Line(run, "       **            DICHOTOMY METHOD              **");
    Write_Console_Line(run, "       **                                          **");
    Write_Console_Line(run, box_line("      Latkern diffraction suite"));
    Write_Console_Line(run, box_line("      powder indexing program"));
    Write_Console_Line(run, "       **                                          **");
    Write_Console_Line(run, stars);
    Write_Console_Line(run, "");
    Write_Console_Line(run, "   The cell parameters are searched by successive dichotomy:");
    Write_Console_Line(run, "   each domain of parameters is kept only when every line to");
    Write_Console_Line(run, "   index (but the tolerated ones) can fall inside it; kept");
    Write_Console_Line(run, "   domains are halved down to a last level, whose cells are");
    Write_Console_Line(run, "   refined by least squares and rated by M(N) and F(N).");
    Write_Console_Line(run, "");
    Write_Console_Line(run, "   Searched systems: cubic, tetragonal, hexagonal,");
    Write_Console_Line(run, "   orthorhombic, monoclinic and triclinic, in volume shells,");
    Write_Console_Line(run, "   with an optional zero-point shift of the 2-theta scale.");
    Write_Console_Line(run, "   The method is described in the references of the listing.");
    Write_Console_Line(run, "");
    Write_Console_Line(run, "   Please cite the references of the method in your work.");
    Write_Console_Line(run, "                         November 2007               ");
    Write_Console_Line(run, "");
}

} // namespace

// The order matters: the input is opened first, for reading, then the output names are compared
// with it, and only after that are the listing and the condensed results opened with Replace. The
// .ord name is compared here but its unit is not opened here.
void Open_Run_Files(Trinac_Run &run) {
    const std::string &name = run.in.input_file_name;
    // A point of a folder (run.2/sample) is no extension's: the code keeps the folder whole.
    const std::size_t dot = rt::last_extension_point(name);
    // The run code is the input name less its extension, folder included: data/sample.dat gives
    // data/sample, and run.2/sample stays as it is. Each output name is this code plus its own
    // extension.
    run.run_code = dot == std::string::npos ? name : name.substr(0, dot);
    if (rt::open_unit(input_unit, name, {rt::Status::Old, rt::Action::Read}) != 0)
        Report_File_Error(run, name, 0);
    const std::string ind = run.run_code + ".ind", ucp = run.run_code + ".ucp";
    // An input named sample.ind has sample as its run code, so the listing would take its place.
    // The test has to come before the first open with Replace, as after it the input could already
    // be gone.
    for (const std::string &out : {ind, ucp, run.run_code + ".ord"})
        if (rt::same_file(name, out)) {
            const std::string why = "the run would write its output over this input: nothing "
                                    "is written";
            Write_Console_Line(run, " => " + why);
            lkrn_console_messages::write_file_failure(name, 0, why);
            throw rt::Program_Stop(why, 1);
        }
    // What a killed run left beside its outputs; a run still writing keeps its own.
    rt::remove_stale_replacements_beside(run.run_code);
    if (rt::open_unit(listing_unit, ind, {rt::Status::Replace, rt::Action::Write}) != 0)
        Report_Output_Error(run, ind);
    // The count starts with the new listing; trinac_main later copies it to mark where the
    // references begin and end.
    run.listing_bytes = 0;
    if (rt::open_unit(ucp_unit, ucp, {rt::Status::Replace, rt::Action::ReadWrite}) != 0)
        Report_Output_Error(run, ucp);
    rt::write_record(ucp_unit, " Trinac CONDENSED RESULTS: ");
    rt::write_record(ucp_unit, "   . input  file: " + std::string(lkrn_text::trim_right(name)));
    rt::write_record(ucp_unit, "   . output file: " + ind);
}

namespace {

// Also runs at the normal end of a run, when the input and condensed results units have already
// been closed one by one.
void close_all() {
    for (int u : {input_unit, listing_unit, ordered_unit, ucp_unit})
        rt::close_unit(u);
}

// A run stopped before its first block reached the disk (an input refused) keeps the listing
// and condensed results of the run before it; where there were none, its own stay.
void close_stopped() {
    // The stop may have come before either unit was opened, hence the test. These two must be
    // closed here first: close_all would close them in the ordinary way and the earlier run's
    // files would not be kept.
    for (int u : {listing_unit, ucp_unit})
        if (rt::unit_opened(u))
            rt::close_unit_keeping_earlier(u);
    close_all();
}

} // namespace

// Rounds to the nearest second, so in the last half second of a day the result is 86400 and not 0.
// elapsed_time copes with such a start: 0.1 s after midnight gives -86399.9, and adding a day
// makes 0.2 s or so.
int wall_seconds_now() {
    return static_cast<int>(std::lround(wall_seconds()));
}

float elapsed_time(const Trinac_Run &run) {
    // The start is rounded to the second, so a run of less than half a second may come out
    // below zero without having passed midnight.
    double t = wall_seconds() - run.start_time;
    // Half a second is the most that rounding can put the start ahead of the clock, so a lower
    // value means that midnight has passed. A start at 86390 and an end at 20 give -86370,
    // corrected to 30 s. One day at most is added back, so a run longer than 24 hours is shown
    // without its full days.
    if (t < -0.5)
        t += 86400.0;
    return static_cast<float>(std::max(t, 0.0));
}

void Write_References(Trinac_Run &run) {
    listing_line(run, "");
    listing_line(run, "        Trinac04 : USEFUL REFERENCES");
    listing_line(run, "        --------");
    listing_line(run, "          * D. Louer and M. Louer, J. Appl. Cryst. 5 (1972) 271-275.");
    listing_line(run, "          * A. Boultif and D. Louer, J. Appl. Cryst. 24 (1991) 987-993.");
    listing_line(run, "          * A. Boultif and D. Louer, J. Appl. Cryst. 37 (2004) 724-731.");
}

// Runs the whole program on a state owned by the caller, who can look at it afterwards. Whatever
// is thrown on the way, a Program_Stop included, passes through the catch block, which closes the
// units and throws it again for the caller to handle.
void trinac_main(const std::vector<std::string> &args, Trinac_Run &run) {
    try {
        std::string name;
        if (!args.empty()) {
            // Taken whole: a cut name is another file.
            name = args[0];
            // A name that arrives with its quotes loses them: "my run.dat" becomes my run.dat. A
            // single quote alone leaves an empty name.
            if (!name.empty() && (name.front() == '"' || name.back() == '"'))
                name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
        }
        Locate_Trinac_Settings(run);
        write_banner(run);
        // The question is put only when there is no argument; an argument that is empty goes on as
        // an empty name. A failed read from the keyboard also gives an empty name, which
        // Open_Run_Files then tries to open like another.
        if (args.empty()) {
            rt::write_no_advance(run.console_unit, " => Please enter the name of the input file: ");
            if (rt::read_record(run.keyboard_unit, name) != 0)
                name.clear();
        }
        name = std::string(lkrn_text::trim(name));
        run.in.input_file_name = name;
        run.name_copy = name;
        Open_Run_Files(run);
        Write_Console_Line(run, " . input file        : " + name);
        Write_Console_Line(run, " . output file       : " + run.run_code + ".ind");
        Write_Console_Line(run, "");
        Write_Console_Line(run, std::string(80, '-'));
        Write_Console_Line(run, "");
        Write_Console_Line(run, "");
        run.store.solution_count = 0;
        run.use_level7_lists = true;
        run.not_refined = false;
        Read_Indexing_Input(run);
        Run_Search_Schedule(run);

        // Read once, so that the listing and the console show the same time.
        const float t = elapsed_time(run);
        write_listing(run, "(2x,a,f10.3,a)", {"--- T O T A L   CALCULATION TIME : ", t, " SEC"});
        Write_Console_Line(run, "");
        Write_Console_Line(run, rt::write_fmt("(2x,a,f10.3,a)",
                                              {"--- T O T A L   CALCULATION TIME : ", t, " SEC"}));
        // The two marks enclose the references: the listing's byte count just before they are
        // written and just after. Nothing else may be written to the listing between them.
        run.store.closing_marks[0] = run.listing_bytes;
        Write_References(run);
        run.store.closing_marks[1] = run.listing_bytes;
        Write_Ordered_Solutions(run);
        rt::close_unit(ucp_unit);
        rt::close_unit(input_unit);
        std::string file_part, dir_part;
        Split_File_Path(run.name_copy, file_part, dir_part);
        Write_Console_Line(run, "");
        Write_Console_Line(run, "");
        // A listing that could not be written is named at the run's end, not pointed to.
        if (run.listing_written)
            Write_Console_Line(run, std::string(10, ' ') +
                                        " >>>>> PLEASE READ THE Trinac OUTPUT FILE: " +
                                        file_part.substr(0, file_part.find('.')) + ".ind <<<<<");
        Write_Console_Line(run, "");
        Write_Console_Line(run, "");
        const int solutions = Print_Condensed_Results(run);
        if (solutions > 0) {
            // A negative instrument code turns off the PCR files; the cell summary needs only that
            // there are solutions.
            if (run.in.instrument_code >= 0)
                Create_PCR_Files(run, run.run_code);
            Write_Cell_Summary(run, run.run_code);
        }
        close_all();
        // Comes last, after the units are closed, so a run that throws earlier never gets to write
        // its settings.
        Write_Trinac_Settings(run);
    } catch (...) {
        close_stopped();
        throw;
    }
}

// For callers that need nothing from the run's state: it lives for this one call and is dropped at
// the end.
void trinac_main(const std::vector<std::string> &args) {
    Trinac_Run run;
    trinac_main(args, run);
}

} // namespace lkrn_trinac
