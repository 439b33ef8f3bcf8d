/*
 * Takes a run from its command text or file dialog to its exit status. supercell_main settles the
 * file names, opens the input, tries it in refuse_unreadable_input, and only then replaces the
 * result file, reads the input for good and calls the search that Kvt selects. Window lines go
 * through mess and file lines through out, and both depend on the run record, which carries the
 * callbacks and the open units. A fatal error anywhere below reaches stop_run, whose exception is
 * caught in supercell_main and gives the status. Units still open after that are closed on the
 * common way out.
 */
#include "tools/supercell/supercell_var.h"

#include "library/foundation/settings_value.h"
#include "library/runtime/clock.h"
#include "library/runtime/environment.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace supercell_var {

namespace rt = lkrn_runtime;

namespace {

constexpr char Sep = rt::Path_Separator;

std::string trim_right(std::string_view s) {
    auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string trim_left(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

void banner(Supercell_Run &run) {
    mess(run, "   *******************************************");
    mess(run, "   *            PROGRAM SUPERCELL            *");
    mess(run, "   *******************************************");
    mess(run, "     Supercells and propagation vectors from");
    mess(run, "     superstructure reflections (Latkern)");
}

} // namespace

void mess(Supercell_Run &run, std::string_view line) {
    lkrn_runtime::show_message(run.io.mess, trim_right(line), trim_right(line));
}

// A unit of 0 means that no result file is open. The trial read of the input relies on this to
// write nothing.
void out(Supercell_Run &run, std::string_view line) {
    if (run.lun_out > 0)
        rt::write_record(run.lun_out, line);
}

void both(Supercell_Run &run, std::string_view line) {
    mess(run, line);
    out(run, line);
}

std::string stop_reason(std::string_view message) {
    // When the call to press Enter is absent, find gives npos and substr keeps the whole message.
    std::string why = trim_left(message.substr(0, message.find("press <enter>")));
    if (why.rfind("=>", 0) == 0)
        why = trim_left(why.substr(2));
    // If nothing but blanks and dots is left, find_last_not_of gives npos, which plus one is 0,
    // and the text becomes empty. " => No solution ... press <enter> to close" comes out as "No
    // solution".
    why.erase(why.find_last_not_of(" .") + 1);
    return why;
}

void stop_run(Supercell_Run &run, std::string_view message, int status, std::string_view reason) {
    mess(run, message);
    if (status != 0 && !run.In_File.empty()) {
        const std::string why = reason.empty() ? stop_reason(message) : std::string(reason);
        std::string line = " => " + trim_right(run.In_File);
        if (run.line_no > 0)
            line += ", line " + rt::int_text(run.line_no);
        mess(run, line + ": " + why);
    }
    if (run.io.wait)
        run.io.wait();
    throw rt::Program_Stop(std::string(message), status);
}

void get_name_directory(const std::string &path, std::string &name, std::string &directory) {
    const auto p = path.rfind(Sep);
    if (p == std::string::npos) {
        directory.clear();
        name = trim_right(path);
    } else {
        // Because the separator stays with the folder, folder and name can simply be joined to
        // give the path again.
        directory = path.substr(0, p + 1);
        name = trim_right(path.substr(p + 1));
    }
}

// "run" gives run.sat and run.sup, and "data/run.sat" gives data/run.sat and data/run.sup. A
// folder stays inside both names and Last_Dir stays empty, unlike in names_from_choice, which is
// why supercell_main adds no folder to names from the command.
Run_Names names_from_command(const std::string &text) {
    Run_Names n;
    // Only the file's own name ends in ".sat": a folder's (my.satellite/, run.sat/) does not.
    const auto slash = text.find_last_of("/\\");
    auto p = text.rfind(".sat");
    if (p != std::string::npos && slash != std::string::npos && p < slash)
        p = std::string::npos;
    if (p == std::string::npos) {
        n.In_File = text + ".sat";
        n.Out_File = text + ".sup";
    } else {
        n.In_File = text;
        n.Out_File = text.substr(0, p) + ".sup";
    }
    return n;
}

Run_Names names_from_choice(const std::string &path) {
    Run_Names n;
    get_name_directory(path, n.In_File, n.Last_Dir);
    // "run.sat" gives "run.sup". A name without a dot is kept whole, since substr then gets npos
    // as its length.
    n.Out_File = n.In_File.substr(0, n.In_File.find('.')) + ".sup";
    return n;
}

// A file that is absent, cannot be opened or lacks the entry gives an empty text, never a stop,
// since the folder is just a starting point for the dialog. The search ends after 40 records or at
// the first entry found.
std::string read_last_dir(const std::string &set_file) {
    std::string last;
    if (!rt::file_exists(set_file))
        return last;
    const int lun = rt::free_unit();
    if (rt::open_unit(lun, set_file, {rt::Status::Old, rt::Action::Read}) != 0)
        return last;
    std::string line;
    for (int n = 0; n < 40 && rt::read_record(lun, line) == 0; ++n) {
        const auto k = line.find("LastDirectory");
        if (k == std::string::npos)
            continue;
        // The key is 13 characters long and the next character that is not blank must be "=". A
        // longer key that merely begins the same way is passed over.
        const auto after = line.find_first_not_of(' ', k + 13);
        if (after == std::string::npos || line[after] != '=')
            continue;
        // tks writes a folder that a line cannot carry plainly in its quoted form.
        last = lkrn_settings_value::settings_name_read(
            trim_right(trim_left(line.substr(line.find('=') + 1))));
        break;
    }
    rt::close_unit(lun);
    // A text of three characters or fewer, such as a drive root like C:\, is left as it is. Longer
    // ones get a separator at the end so that a file name can follow directly.
    if (last.size() > 3 && last.back() != Sep)
        last += Sep;
    return last;
}

// The factor is 1/60, used twice: 5400 seconds show as 90.00 minutes and 1.50 hours.
void show_cpu_times(Supercell_Run &run, float seconds) {
    const float minutes = seconds * 0.016666668f;
    const float hours = minutes * 0.016666668f;
    // Once: the block shown a second time read as a second run.
    mess(run, "                  Total CPU-Time ");
    mess(run, rt::write_fmt("(a,f14.2)", {"             CPU-seconds: ", seconds}));
    mess(run, rt::write_fmt("(a,f14.2)", {"             CPU-minutes: ", minutes}));
    mess(run, rt::write_fmt("(a,f14.2)", {"             CPU-hours  : ", hours}));
    mess(run, "");
}

namespace {

// The input is read once before the result file is touched, its lines said only if it fails:
// a .sat that is empty or cannot be read is refused and an existing .sup stays whole.
void refuse_unreadable_input(Supercell_Run &run) {
    // The trial works on a copy, so the values it reads do not stay in the real run, which starts
    // its own read from the defaults. The unit number is shared, though, and the file position
    // moves with it, hence the rewind at the end.
    Supercell_Run dry = run;
    dry.lun_out = 0;
    std::vector<std::string> said;
    dry.io.mess = [&said](std::string_view line) { said.emplace_back(line); };
    // Without this the user would be asked for Enter before the reason had been shown, as the
    // lines are still being collected at that point. The wait is made up for below, after they
    // appear.
    dry.io.wait = nullptr;
    try {
        input_data(dry);
    } catch (const rt::Program_Stop &) {
        for (const std::string &line : said)
            mess(run, line);
        if (run.io.wait)
            run.io.wait();
        // The same exception goes on to supercell_main, so its status becomes the exit status.
        throw;
    }
    rt::rewind_unit(run.lun_in);
}

} // namespace

int supercell_main(const std::vector<std::string> &args, const Supercell_Io &io) {
    Supercell_Run run;
    run.io = io;
    // The whole argument text: paths longer than a line stay whole.
    std::string text;
    // The arguments are joined with single blanks, so a path that arrives as "my" and "run.sat" is
    // taken as one file, "my run.sat".
    for (const auto &a : args) {
        if (!text.empty())
            text += ' ';
        text += a;
    }
    text = trim_right(text);
    int status = 0;
    try {
        banner(run);
        std::string last_dir;
        if (auto folder = rt::get_environment("KESTRAND")) {
            std::string f = trim_right(*folder);
            if (f.empty() || f.back() != Sep)
                f += Sep;
            last_dir = read_last_dir(f + "tks.set");
        }
        Run_Names names;
        // A cancelled dialog, or none at all, leaves the input name empty. The test before the
        // open catches that and ends the run with the "not found" message.
        if (text.empty()) {
            std::optional<std::string> chosen;
            if (io.choose_file)
                chosen = io.choose_file(last_dir);
            if (chosen)
                names = names_from_choice(*chosen);
            else
                names.Last_Dir = last_dir;
        } else {
            names = names_from_command(text);
        }
        // Both files lie in the chosen folder: nothing here changes the working folder.
        const std::string dir = text.empty() ? names.Last_Dir : std::string();
        // The run keeps the names without the folder chosen in a dialog; they serve the messages,
        // while the opens put the folder in front.
        run.In_File = names.In_File;
        run.Out_File = names.Out_File;
        run.lun_in = rt::free_unit();
        if (names.In_File.empty() || rt::open_unit(run.lun_in, dir + names.In_File,
                                                   {rt::Status::Old, rt::Action::Read}) != 0) {
            // Back to 0 because the open failed, so that the common way out does not close a unit
            // that was never opened. The result unit is treated alike below.
            run.lun_in = 0;
            stop_run(run,
                     " => Warning! ... File: " + trim_right(names.In_File) +
                         " not found! ... press <enter> to close",
                     1, "not found");
        }
        // Must come before the result file is opened, because that open replaces an existing file.
        refuse_unreadable_input(run);
        run.lun_out = rt::free_unit();
        if (rt::open_unit(run.lun_out, dir + names.Out_File,
                          {rt::Status::Replace, rt::Action::Write}) != 0) {
            run.lun_out = 0;
            stop_run(run,
                     " => Error! ... the result file " + dir + names.Out_File +
                         " cannot be written ... press <enter> to close",
                     1, "the result file " + dir + names.Out_File + " cannot be written");
        }
        // The clock starts after the dialog and the trial read, so the times shown cover the real
        // read and the search.
        const double start = rt::cpu_time();
        input_data(run);
        if (run.Kvt == 0)
            superlattice(run);
        else if (run.Kvt == 1)
            vexpro(run);
        else
            mess(run, " => Invalid KV parameter!");
        show_cpu_times(run, static_cast<float>(rt::cpu_time() - start));
        // Stored before the wait for Enter, so that a window left open or killed holds the
        // results in the file, and said only once the file is whole in its place.
        const int closed = rt::close_unit(run.lun_out);
        // Cleared at once, whether or not the close worked, so that the stop below does not lead
        // to a second close on the way out.
        run.lun_out = 0;
        if (closed != 0)
            stop_run(run,
                     " => Error! ... the result file " + dir + names.Out_File +
                         " cannot be written ... press <enter> to close",
                     1, "the result file " + dir + names.Out_File + " cannot be written");
        mess(run, " ==> Results stored in the " + trim_right(run.Out_File) +
                      " file ... press <enter> to close");
        if (run.io.wait)
            run.io.wait();
    } catch (const rt::Program_Stop &s) {
        status = s.status;
    }
    if (run.lun_in > 0)
        rt::close_unit(run.lun_in);
    // Reached with an open unit when a stop ended the run early. A failed close turns a status of
    // 0 into 1, but the status of a real error is kept.
    if (run.lun_out > 0 && rt::close_unit(run.lun_out) != 0 && status == 0)
        status = 1;
    return status;
}

} // namespace supercell_var
