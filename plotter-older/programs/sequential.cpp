/*
 * Runs the refinement program over a numbered series of data files and gathers its per-file,
 * per-phase outputs into merged files for the plots. run_ks_seq drives the whole course: file
 * choice, dialog, check of the series on disk, optional script, spawn, merging, then the plot
 * reader that was asked for. The run's settings travel in the shared object sequential, the save
 * flags and plot choice in Sequential_Answers. Names of data files and outputs all come from stem,
 * so the zero-padding width must be settled from the lowest number before the series is counted or
 * merged.
 */
#include "plotter-older/programs/sequential.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "gui-kit/kit_seam.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/programs/sequential_plots.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Message = "Curvista message: ";
constexpr std::string_view Sequential_Title = "Curvista message: Sequential Kestrand:";

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

// The cut is at the first mark, not the last: lab.v2.pcr with "." gives lab, with ".pcr" it gives
// lab.v2. A name without the mark comes back whole, and the search is case-sensitive.
std::string before_first(std::string_view name, std::string_view mark) {
    const std::size_t at = name.find(mark);
    return std::string(at == std::string_view::npos ? name : name.substr(0, at));
}

// Right-justifies in eight columns, so 12 becomes six blanks and 12.
std::string eight(int n) {
    return rt::write_fmt("(i8)", {n});
}

// The data file's stem for number n: plain (width 0) or zero-padded to the width.
std::string stem(int n, int width) {
    const std::string code = text(sequential.data_code);
    // Width 0 writes the number in its own digits: for code run and n = 7, forma gives (a,i1,a)
    // and the stem is run7.
    if (width == 0) {
        std::string fmt;
        int digits = 0;
        forma(n, fmt, digits);
        return rt::write_fmt(fmt, {code, n, std::string()});
    }
    // The form iW.W sets a minimum of W digits, so width 3 gives (i3.3) and n = 7 becomes run007.
    const std::string w = rt::int_text(width);
    return code + rt::write_fmt("(i" + w + "." + w + ")", {n});
}

std::string data_name(int n, int width) {
    return stem(n, width) + text(sequential.extension);
}

bool exists_here(const std::string &name) {
    return rt::file_exists(in_current_folder(name));
}

// The numbers from first to last, in that direction.
std::vector<int> numbers() {
    std::vector<int> out;
    // A first number above the last is allowed and walks the series downwards.
    const int step = sequential.first > sequential.last ? -1 : 1;
    // The end test comes after the push, so both ends are included and first == last yields one
    // number: 5 to 3 gives 5, 4, 3.
    for (int n = sequential.first;; n += step) {
        out.push_back(n);
        if (n == sequential.last)
            break;
    }
    return out;
}

// Writes one merged file of a kind and phase; false when it could not be written.
bool merge(const std::string &merged, const std::string &kind_label, const std::string &suffix,
           int width) {
    // The output unit stays open during the whole merge; the input files are opened one after the
    // other on a second unit from the same range.
    const int unit = rt::free_unit(60, 99);
    if (unit < 0 || rt::open_unit_replacing(unit, in_current_folder(merged)) != 0)
        return false;
    rt::write_record(unit, "# Sequential Kestrand: ");
    // This must stay the second record: the plot readers look for the count there, after the words
    // "Number of data files:". The value is the number of data files run_ks_seq found, not the
    // number of blocks written below.
    rt::write_record(unit,
                     rt::write_fmt("(a,i5)", {"# Number of data files: ", sequential.files_found}));
    for (int n : numbers()) {
        const std::string data = data_name(n, width);
        const std::string phase_file = stem(n, width) + suffix;
        const std::string path = in_current_folder(phase_file);
        // A number without an output for this phase gets no block at all, not even the header
        // records.
        if (!rt::file_exists(path))
            continue;
        rt::write_record(unit, "#");
        rt::write_record(unit, "#  PCR file: " + text(sequential.control_file));
        rt::write_record(unit, "#  DAT file: " + data);
        rt::write_record(unit, "#  " + kind_label + " file: " + phase_file);
        // Temperatures are indexed by the file number itself, not by its place in the series,
        // hence the range check. Values up to 0.01 count as not given and write no record.
        if (n >= 1 && n <= cp::temperature.size() && cp::temperature(n) > 0.01f)
            rt::write_record(unit,
                             rt::write_fmt("(a,f7.2)", {"#  TEMPERATURE: ", cp::temperature(n)}));
        const int in = rt::free_unit(60, 99);
        if (in >= 0 && rt::open_unit(in, path, {rt::Status::Old, rt::Action::Read}) == 0) {
            std::string line;
            // Records are cut to 256 characters, the same length the plot readers keep, and lose
            // their trailing blanks.
            while (rt::read_record(in, line) == 0)
                rt::write_record(
                    unit, trim_right(line.substr(0, std::min<std::size_t>(line.size(), 256))));
            rt::close_unit(in);
        }
    }
    // The close is part of the result: a failure there counts as a failed merge, like a failed
    // open.
    return rt::close_unit(unit) == 0;
}

} // namespace

// The table is built on the first call with the plot readers as defaults and handed out by
// reference, so an entry replaced by a caller stays replaced for later runs.
Sequential_Hooks &sequential_hooks() {
    static Sequential_Hooks h{lecture_seq_file, lecture_ksseq_hkl_list, lecture_seq_dist,
                              lecture_seq_mic};
    return h;
}

void forma(int n, std::string &fmt, int &digits) {
    // Nine digits is the fallback for whatever the loop does not match: zero, negative numbers and
    // numbers of nine digits or more.
    digits = 9;
    // Each turn tests one decade: n = 42 fails 1..9, matches 10..99 at d = 2, and the format
    // becomes (a,i2,a). The limit ends at 10^9, which still fits an int.
    for (int d = 1, limit = 10; d <= 8; ++d, limit *= 10)
        if (n >= limit / 10 && n < limit) {
            digits = d;
            break;
        }
    fmt = "(a,i" + rt::int_text(digits) + ",a)";
}

namespace detail {

// The order is positional: program, mode, control code, data file, first, last, five save flags,
// then the optional temperatures pair. run_ks_seq takes the data file name as words[3] for its
// script, so inserting a word before it would break that.
std::vector<std::string> sequential_words(std::string_view program, std::string_view code,
                                          const Sequential_Answers &answers) {
    std::vector<std::string> w{std::string(program),
                               "cyc",
                               std::string(code),
                               text(sequential.data_code) + text(sequential.extension),
                               rt::int_text(sequential.first),
                               rt::int_text(sequential.last)};
    for (char a : answers.save)
        w.emplace_back(1, a);
    if (!trim(sequential.temperatures_file).empty()) {
        w.push_back("-temp");
        w.push_back(text(sequential.temperatures_file));
    }
    return w;
}

// The one-line form of the same command, used for the redo entry and the error message; the spawn
// itself takes the separate words, so the quoting and the cut to 512 characters here do not touch
// what is run.
std::string sequential_text(std::string_view program, std::string_view code,
                            const Sequential_Answers &answers, std::string_view mode_word) {
    std::string t = "\"" + text(program) + "\" " + std::string(mode_word) + " " +
                    std::string(code) + " " + text(sequential.data_code) +
                    text(sequential.extension) + " " + eight(sequential.first) + " " +
                    eight(sequential.last);
    for (char a : answers.save)
        t += std::string(" ") + a;
    if (!trim(sequential.temperatures_file).empty())
        t += " -temp " + text(sequential.temperatures_file);
    return t.substr(0, 512);
}

} // namespace detail

bool get_ksseq_arguments(Sequential_Answers &answers) {
    using curvista_seam::Item_Kind;
    // Must equal the number given to the Browse item below, since the dialog's result is compared
    // with it.
    constexpr int Browse = 24;
    std::string control = text(sequential.control_file), data, legend = text(cp::x_legend_text),
                temperatures = text(sequential.temperatures_file);
    // Zero stands for a number not yet set, and the dialog then offers 1 and 2.
    std::string first = rt::int_text(sequential.first == 0 ? 1 : sequential.first);
    std::string last = rt::int_text(sequential.last == 0 ? 2 : sequential.last);
    std::array<int, 5> save{};
    // The plot radios share one variable that holds the number of the chosen item, 14 to 17; 14
    // preselects the sequential results.
    int plot = 14, run = 1, script = 0;
    for (;;) {
        // The items point at the locals declared before the loop. Rebuilding the list on each turn
        // therefore shows again what was typed before a Browse or a refused number.
        std::vector<curvista_seam::Dialog_Item> items = {
            {Item_Kind::Text, "Enter PCR file: "},
            {Item_Kind::Edit, "", &control, nullptr, 2},
            {Item_Kind::Text, "Enter data file code [.extension]: "},
            {Item_Kind::Edit, "", &data, nullptr, 4},
            {Item_Kind::Text, "Enter first numor  : "},
            {Item_Kind::Edit, "", &first, nullptr, 6, 6},
            {Item_Kind::Text, "Enter last numor   : "},
            {Item_Kind::Edit, "", &last, nullptr, 8, 6},
            {Item_Kind::Check_Box, "Save .PRF files", nullptr, &save[0], 9},
            {Item_Kind::Check_Box, "Save .HKL files", nullptr, &save[1], 10},
            {Item_Kind::Check_Box, "Save .MIC/SIZ/STR files", nullptr, &save[2], 11},
            {Item_Kind::Check_Box, "Save .DIS files", nullptr, &save[3], 12},
            {Item_Kind::Check_Box, "Generate .CALC files", nullptr, &save[4], 13},
            {Item_Kind::Radio, "Plot sequential Kestrand results", nullptr, &plot, 14},
            {Item_Kind::Radio, "Plot interatomic distances", nullptr, &plot, 15},
            {Item_Kind::Radio, "Plot HKL features", nullptr, &plot, 16},
            {Item_Kind::Radio, "Plot microstructural feastures", nullptr, &plot, 17},
            {Item_Kind::Check_Box, "Run Kestrand", nullptr, &run, 18},
            {Item_Kind::Check_Box, "Create script .bat file for sequential mode (for wkstr)",
             nullptr, &script, 19},
            {Item_Kind::Text, "Variable external parameter (Temperature. ...): "},
            {Item_Kind::Edit, "", &legend, nullptr, 21},
            {Item_Kind::Text, "Temperatures file: "},
            {Item_Kind::Edit, "", &temperatures, nullptr, 23},
            {Item_Kind::Button, "Browse", nullptr, nullptr, Browse},
            {Item_Kind::Ok, ""},
            {Item_Kind::Cancel, ""},
        };
        const int pressed = curvista_seam::dialog_box(items, "Sequential mode of Kestrand: ");
        if (pressed == Browse) {
            // The dialog comes back with what was typed; the chosen file fills its field.
            const curvista_seam::File_Filter filter{"temperatures file", "*.*"};
            std::string chosen = temperatures;
            if (curvista_seam::open_file_name(chosen, "Select temperature file",
                                              cp::working_directory, {&filter, 1}) != 0) {
                // The folder part is dropped: the field receives the bare file name.
                std::string name, folder;
                macros::get_name_directory(text(chosen), name, folder);
                temperatures = name;
            }
            continue;
        }
        // Leaving here keeps the shared settings as they were, since nothing has been stored in
        // sequential yet.
        if (pressed != curvista_seam::Dialog_Ok)
            return false;
        int f = 0, l = 0;
        // Both fields are parsed into f and l first, so a bad entry reopens the dialog without
        // changing the stored range.
        const bool numbers_read = rt::read_list(first, {f}) == 0 && rt::read_list(last, {l}) == 0;
        if (!numbers_read || f < 1 || f > 9999 || l < 1 || l > 9999) {
            curvista_seam::message_box(" ! The file numbers must lie between 1 and 9999 !",
                                       Message);
            continue;
        }
        sequential.control_file = std::string(trim(control));
        if (sequential.control_file.empty()) {
            curvista_seam::message_box(" ! Please fill the PCR input file !", Message);
            return false;
        }
        const std::string code = std::string(trim(data));
        // Only a point of the file's own name starts the extension: a folder's (../, d.1/) does
        // not.
        if (const std::size_t dot = rt::extension_point(code); dot != std::string::npos) {
            // run.xye splits into run and .xye; the point stays with the extension, which is cut
            // to ten characters including it.
            sequential.data_code = code.substr(0, dot);
            sequential.extension = std::string(trim(code.substr(dot))).substr(0, 10);
        } else {
            sequential.data_code = code;
            // A code without an extension of its own falls back to .dat, even if an earlier run
            // had used another one.
            sequential.extension = ".dat";
        }
        if (sequential.data_code.empty()) {
            curvista_seam::message_box(" ! Please fill the data file code !", Message);
            return false;
        }
        sequential.first = f;
        sequential.last = l;
        // The boxes and the flags share one order: PRF, HKL, MIC/SIZ/STR, DIS, CALC. Both the
        // command line and the merge step in run_ks_seq index the flags by it.
        for (std::size_t k = 0; k < 5; ++k)
            answers.save[k] = save[k] != 0 ? 'y' : 'n';
        answers.plot_seq = plot == 14;
        answers.plot_dis = plot == 15;
        answers.plot_hkl = plot == 16;
        answers.plot_mic = plot == 17;
        sequential.run = run != 0;
        sequential.script = script != 0;
        cp::x_legend_text = std::string(trim(legend));
        sequential.temperatures_file = std::string(trim(temperatures));
        return true;
    }
}

// Works in a fixed order: choose and save the control file, ask for the arguments, run the
// caller's hook, settle the padding width, write the script, spawn, restore the control file,
// merge, plot. An early return leaves out all later steps, so a cancelled dialog neither spawns
// nor removes results.
void run_ks_seq(const std::function<void()> &before_run) {
    if (sequential.first == -1)
        sequential.first = 1;
    if (sequential.last == -1)
        sequential.last = 2;
    working_folder_from_last_run();
    std::string program = unquoted_program(cp::kestrand_program);
    const curvista_seam::File_Filter filter{"PCR files", "*.PCR"};
    std::string chosen;
    if (curvista_seam::open_file_name(chosen, "Select Kestrand input file", cp::working_directory,
                                      {&filter, 1}) == 0)
        return;
    std::string name = text(chosen);
    // A program reached through a .lnk shortcut keeps the chosen path whole and leaves the working
    // folder alone; otherwise the path is split and its folder becomes the working folder.
    if (program.find(".lnk") == std::string::npos) {
        std::string folder;
        macros::get_name_directory(text(chosen), name, folder);
        cp::working_directory = folder;
    }
    // The name keeps its case: Linux file names are case-sensitive.
    if (name.size() < 3 ||
        macros::l_case(std::string_view(name).substr(name.size() - 3)) != "pcr") {
        curvista_seam::message_box("Incorrect Kestrand input file !", Message);
        return;
    }
    sequential.control_file = name;
    const std::string code = before_first(name, ".");
    // The starting control file is copied aside before the dialog and the run, so that it can be
    // put back afterwards.
    rt::copy_file(in_current_folder(name), in_current_folder(code + "_save.pcr"));
    cp::seq_file_name = before_first(name, ".pcr") + ".SEQ";

    Sequential_Answers answers;
    if (!get_ksseq_arguments(answers))
        return;
    if (before_run) {
        // The hook may reset the shared parameters, so the .SEQ name worked out above is carried
        // across the call.
        const std::string seq = cp::seq_file_name;
        before_run();
        cp::seq_file_name = seq;
        // The reset reads the settings again: the program is the one they name now.
        program = unquoted_program(cp::kestrand_program);
    }
    // get_ksseq_arguments may have changed the control file's name.
    const std::string control = text(sequential.control_file);

    // The smaller number stands for the whole series when the name format is sought, whichever way
    // the series runs.
    const int low = std::min(sequential.first, sequential.last);
    std::string fmt;
    int digits = 0;
    forma(low, fmt, digits);
    int width = 0;
    if (!exists_here(data_name(low, 0))) {
        // -1 means no format found yet. The plain name was tried first, so unpadded files win over
        // padded ones.
        width = -1;
        std::string candidate;
        // Tries the widest padding first and stops above the number's own digits: for 7 it tests
        // run00000007 down to run07. The width that matches is then used for all numbers of the
        // series.
        for (int w = 8; w > digits; --w) {
            candidate = stem(low, w);
            if (exists_here(candidate + text(sequential.extension))) {
                width = w;
                break;
            }
        }
        if (width < 0) {
            const std::string shortened =
                candidate.empty() ? candidate : candidate.substr(0, candidate.size() - 1);
            curvista_seam::message_box("! Illegal format for names of data files! -> " + shortened +
                                           text(sequential.extension),
                                       Sequential_Title);
            curvista_seam::message_box(" Initial Datafile -> " + data_name(low, 0),
                                       Sequential_Title);
            return;
        }
    }
    // Missing files are only counted out and reported; the run goes on. The count ends up in the
    // second record of the merged files.
    sequential.files_found = 0;
    bool lacking = false;
    for (int n : numbers()) {
        if (exists_here(data_name(n, width)))
            ++sequential.files_found;
        else
            lacking = true;
    }
    if (lacking)
        curvista_seam::message_box("Some sequential data files are lacking ... continuing!",
                                   Sequential_Title);

    // The last-run file is updated only if it already exists: first the working folder, then the
    // control file's name without .pcr. A failed write ends the command before anything is
    // spawned.
    if (cp::kestrand_env_set && rt::file_exists(last_run_file())) {
        cp::ios = rt::replace_file_text(last_run_file(), text(cp::working_directory) + "\n" +
                                                             before_first(control, ".pcr") + "\n");
        if (cp::ios != 0) {
            macros::gestion_des_erreurs(last_run_file());
            return;
        }
    }

    const bool temperatures = !trim(sequential.temperatures_file).empty();
    const std::string command = detail::sequential_text(cp::kestrand_program, code, answers, "cyc");
    if (sequential.script) {
        const std::string script_name = "SEQ_" + code + ".sh";
        std::vector<std::string> words = detail::sequential_words(program, code, answers);
        // The shell would split names at blanks, so program, code and file names are quoted; the
        // flags and padded numbers need no quoting.
        std::string line = lkrn_runtime::shell_quoted(program) +
                           (temperatures ? " cyc " : " seq ") + lkrn_runtime::shell_quoted(code) +
                           " " + lkrn_runtime::shell_quoted(words[3]) + " " +
                           eight(sequential.first) + " " + eight(sequential.last);
        for (char a : answers.save)
            line += std::string(" ") + a;
        if (temperatures)
            line += " -temp " + lkrn_runtime::shell_quoted(text(sequential.temperatures_file));
        if (rt::replace_file_text(in_current_folder(script_name), line + "\n") != 0)
            curvista_seam::message_box(script_name + " script file could not be written.",
                                       Sequential_Title);
        else
            curvista_seam::message_box(script_name + " script file has been created.",
                                       Sequential_Title);
    }
    // With the run box off the command ends here, after the script if one was asked for, and
    // earlier results stay untouched.
    if (!sequential.run)
        return;

    const std::vector<std::string> words = detail::sequential_words(program, code, answers);
    set_redo(command.substr(0, 256), words, true);
    // Removed only now: a cancelled dialog keeps the previous run's results. The refinement
    // program appends to code.seq, as it spells it.
    rt::remove_file(in_current_folder(cp::seq_file_name));
    // Both spellings, .SEQ and .seq, have to go: on a case-sensitive file system they are two
    // files, and records appended to an old one would mix two runs.
    rt::remove_file(in_current_folder(before_first(control, ".pcr") + ".seq"));
    if (!spawn_quietly(words, true))
        curvista_seam::message_box("Unable to spawn process: " + command, Message,
                                   curvista_seam::MB_ICONSTOP);
    // The order matters: the control file as it stands after the run is kept as _final.pcr first,
    // and then the copy saved at the start overwrites it.
    rt::copy_file(in_current_folder(control), in_current_folder(code + "_final.pcr"));
    rt::copy_file(in_current_folder(code + "_save.pcr"), in_current_folder(control));

    // answer is the index into the save flags; merged_name points at the shared name through which
    // the plot readers find the merged file.
    struct Kind {
        int answer;
        std::string extension, label;
        std::string *merged_name;
    };
    const std::string datacode = text(sequential.data_code);
    // The positions 0, 1, 2 (HKL, DIS, MIC) are also those of first_suffix, which the plot calls
    // below read by number; the save flags follow another order, hence 1, 3, 2.
    const Kind kinds[] = {{1, "hkl", "HKL", &seq_hkl_file},
                          {3, "dis", "DIS", &seq_dis_file},
                          {2, "mic", "MIC", &seq_mic_file}};
    std::array<std::string, 3> first_suffix;
    for (std::size_t k = 0; k < 3; ++k) {
        const Kind &kind = kinds[k];
        if (answers.save[static_cast<std::size_t>(kind.answer)] != 'y')
            continue;
        for (int p = 1; p <= 9; ++p) {
            const std::string suffix = "_" + rt::int_text(p) + "." + kind.extension;
            // The lowest number decides which phases exist: a phase for which it has no file is
            // passed over for the whole series.
            if (!exists_here(stem(low, width) + suffix))
                continue;
            if (first_suffix[k].empty())
                first_suffix[k] = suffix;
            // Each phase has its own merged file: one file for all would keep the last
            // phase only.
            const std::string phase = p == 1 ? "" : "_" + rt::int_text(p);
            // For data code run, phase 2 gives run_2_ksseq.hkl, run_2_seq.dis and run_2_seq.mic.
            // Phase 1 carries its digit in the DIS name alone. The endings are those the file
            // choice of the plots filters on.
            std::string merged;
            if (kind.extension == "hkl")
                merged = datacode + phase + "_ksseq.hkl";
            else if (kind.extension == "dis")
                merged = datacode + "_" + rt::int_text(p) + "_seq.dis";
            else
                merged = datacode + phase + "_seq.mic";
            if (!merge(merged, kind.label, suffix, width)) {
                curvista_seam::message_box("! Problem writing the " + merged + " file !",
                                           Sequential_Title);
                continue;
            }
            // Phase 1 takes the shared name whenever it is merged; a later phase takes it only
            // while it is still empty.
            if (p == 1 || kind.merged_name->empty())
                *kind.merged_name = in_current_folder(merged);
        }
    }
    Sequential_Hooks &h = sequential_hooks();
    // A plot needs three things: it was chosen, at least one phase file was found for the kind,
    // and the hook is filled. The suffix, such as _1.hkl, lets the reader name the phase in its
    // caption.
    if (answers.plot_hkl && !first_suffix[0].empty() && h.lecture_ksseq_hkl_list)
        h.lecture_ksseq_hkl_list(first_suffix[0]);
    if (answers.plot_dis && !first_suffix[1].empty() && h.lecture_seq_dist)
        h.lecture_seq_dist(first_suffix[1]);
    if (answers.plot_mic && !first_suffix[2].empty() && h.lecture_seq_mic)
        h.lecture_seq_mic(first_suffix[2]);
    if (answers.plot_seq) {
        cp::seq_file_name = code + ".SEQ";
        // The upper-case spelling is preferred; the lower-case one serves when only that file
        // exists.
        if (!exists_here(cp::seq_file_name) && exists_here(code + ".seq"))
            cp::seq_file_name = code + ".seq";
        if (exists_here(cp::seq_file_name) && h.lecture_seq_file) {
            // The reader opens this name as it stands, so it is turned into a full path first.
            cp::seq_file_name = in_current_folder(cp::seq_file_name);
            h.lecture_seq_file();
        }
    }
}

} // namespace curvista_programs
