/*
 * Starts the refinement and PDF programs from the plotter and loads the profile they write. The
 * single runs pass through refine_and_load, which calls the run, checks the profile in the first
 * slot and remakes the plot. A sequential run instead collects its arguments in a dialog, starts
 * the program and loads nothing. Status 0 means success throughout, and the message Cancelled
 * marks a user's choice that is not reported as an error. The loaded profiles are closed only once
 * a single run is certain to start.
 */
#include "plotter/window/refinement_runs.h"

#include <cstdlib>
#include <filesystem>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/files/prf_reader.h"
#include "plotter/files/xspace.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/menus/xspace_menus.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"
#include "plotter/window/plot_menus.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using lkrn_gui_messages::Error_Message;

namespace {

constexpr int Ok_Button = 1, Cancel_Button = 2;
// The first four check boxes are numbered from Save_Prf, 1403 to 1406. Since 1407 is the code
// field, the fifth box has a number of its own, Calc_Box.
constexpr int Pcr_Field = 1326, Pcr_Button = 1400, Code_Field = 1407, First_Field = 1401,
              Last_Field = 1402, Save_Prf = 1403, Calc_Box = 1710, Temp_Field = 1674,
              Temp_Button = 1711, Script_Box = 1736;
// Callers compare the message with this text to tell a cancelled dialog from a failure, so it must
// not be used for a real error.
constexpr const char *Cancelled = "Cancelled";

std::string trim(std::string_view s) {
    return lkrn_text::trimmed(s);
}

// "/data/run/a.pcr" gives "a.pcr"; a name without a separator comes back unchanged.
std::string without_folder(const std::string &name) {
    const auto sep = name.rfind(Plot_Config.PathSeparator);
    return sep == std::string::npos ? name : name.substr(sep + 1);
}

// The name up to its last "." (a point in a folder name does not count).
std::string without_extension(const std::string &name) {
    const auto dot = name.rfind('.');
    const auto sep = name.rfind(Plot_Config.PathSeparator);
    // In "/data.v2/sample" the last point lies before the last separator, so the name is returned
    // whole.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return name;
    return name.substr(0, dot);
}

// The script is put beside the control file, as the base still has its folder: "/data/a" gives
// "/data/a_KSseq.sh" where the system tag is not "WIND".
std::string script_name(const std::string &pcr_base) {
    return pcr_base + (trim(Plot_Config.OsTag) == "WIND" ? "_KSseq.bat" : "_KSseq.sh");
}

bool open_dialog(std::string_view filter, std::string_view title, std::string &name) {
    w::WSelectFile(filter, w::LoadDialog, name, title);
    name = trim(name);
    // Both a confirmed dialog and a name that is not blank are needed. name may have changed even
    // when the result is false.
    return w::WInfoDialog(w::ExitButtonCommon) == 1 && !name.empty();
}

// Reads a profile file into the next slot; status 0 when read, else the slot given back
// and the reason shown.
void load_profile(const std::string &file, int &status, bool set_labels) {
    auto &l = Profile_List;
    status = -1;
    // With a full list the status stays -1 and no slot is touched.
    if (l.nperfiles >= Max_Profiles) {
        Error_Message(Max_Profiles_Message);
        return;
    }
    // The slot is counted before the read and k counts from 1, so its records are at k - 1.
    const int k = ++l.nperfiles;
    Diffraction_Pattern &p = l.Profiles[static_cast<std::size_t>(k - 1)];
    Profile_Info &info = l.ProfileInfos[static_cast<std::size_t>(k - 1)];
    std::string message;
    int read = -1;
    Read_Prf_File(file, p, info, read, message, 500);
    if (set_labels)
        Set_Axis_Labels(p.scattering_variable, std::string("PRF"));
    if (read != 0) {
        // The search is tied to position 0, so only a message that begins with "ERROR 00" means a
        // missing file.
        Error_Message(message.rfind("ERROR 00", 0) == 0 ? "PRF File not found"
                                                        : "Unknown PRF Format");
        // A failed read may leave half-filled records, so both are cleared before the slot is
        // given back for the next load.
        Clear_Profile(p);
        Clear_Profile_Info(info);
        --l.nperfiles;
        return;
    }
    status = 0;
}

// The profile list is emptied only once a run is certain, so that a cancelled dialog
// keeps every loaded profile.
void empty_profile_list() {
    Close_All_Profiles();
    Set_Menus_Initial();
}

// The run, then the refinement profile checked and the plot remade.
template <class Run> void refine_and_load(Run run) {
    // run must empty the profile list itself and load its result, which then stands in slot 0. It
    // reports through status and message.
    int status = -1;
    std::string message;
    run(status, message);
    auto &l = Profile_List;
    if (status != 0) {
        // A cancelled dialog stays silent, as the user knows about it.
        if (message != Cancelled)
            Error_Message("Error loading PRF file ...");
    } else {
        Set_Menus_Single();
        l.PrfLoaded = true;
        int flag = 0;
        std::string why;
        Check_Profile_Xspace(l.Profiles[0], l.ProfileInfos[0], flag, why);
        // A profile that does not pass the check puts the menus and the PRF mark back, undoing the
        // two steps above.
        if (flag != 0) {
            Error_Message(trim(why));
            Set_Menus_Initial();
            l.PrfLoaded = false;
        }
    }
    // The plot is remade in every case, also after a cancelled or failed run.
    Plot_ReMake();
}

} // namespace

// Looks into the head of a control file to decide whether a run has to be given a data file. false
// is the cautious answer: the caller then looks for one or asks.
bool Control_File_Needs_No_Data(const std::string &file) {
    // The first lines of the file; a shorter file ends the scan at its end.
    std::vector<std::string> lines;
    const int unit = rt::free_unit(500, 999);
    rt::Open_Options o;
    o.status = rt::Status::Old;
    o.action = rt::Action::Read;
    // A file that cannot be opened counts as needing data.
    if (unit < 0 || rt::open_unit(unit, file, o) != 0)
        return false;
    std::string line;
    // Seven lines are enough, because "!Job" is looked for in the first six and its value stands
    // on the line after.
    while (lines.size() < 7 && rt::read_record(unit, line) == 0)
        lines.push_back(line);
    rt::close_unit(unit);
    // The mark "NPATT" in the first four lines settles the answer before any job number is read.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, lines.size()); ++i)
        if (lines[i].find("NPATT") != std::string::npos)
            return true;
    for (std::size_t i = 0; i < std::min<std::size_t>(6, lines.size()); ++i) {
        if (lines[i].find("!Job") == std::string::npos)
            continue;
        int job = 0;
        // The first number under the heading line is the job. A heading with no line after it, or
        // with no readable number there, gives false.
        if (i + 1 >= lines.size() || rt::read_list(lines[i + 1], {job}) != 0)
            return false;
        // The sign does not matter: -2 and 2 both give true, 0 and 1 give false. The first heading
        // found decides.
        return std::abs(job) == 2 || std::abs(job) == 3;
    }
    return false;
}

// Runs the dialog until OK or Cancel and returns the arguments twice, as one text in args and as
// separate words. status becomes 0 only when OK went through, including the script if one was
// asked for.
void Sequential_Refinement_Dialog(std::string &args, std::vector<std::string> &words, int &status,
                                  std::string &message) {
    status = -1;
    message.clear();
    args.clear();
    words.clear();
    std::string script;
    w::WDialogLoad(Sequential_Dialog);
    // The upper limit is the largest 32-bit integer, so only numbers below 1 are ruled out.
    w::WDialogRangeInteger(First_Field, 1, 2147483647);
    w::WDialogRangeInteger(Last_Field, 1, 2147483647);
    w::WDialogPutInteger(First_Field, 1);
    w::WDialogPutInteger(Last_Field, 2);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Sequential_Dialog, itype, m);
        // Closing the window and the Cancel button are treated alike, and the unloading after the
        // loop is still reached.
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button)) {
            message = Cancelled;
            break;
        }
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Pcr_Button) {
            std::string name;
            if (open_dialog("Input PCR File (*.pcr)|*.pcr|", "Select PCR file", name)) {
                const std::string base = without_extension(name);
                // The script name is fixed from the full path here, and the field receives the
                // same path without its extension.
                script = script_name(base);
                w::WDialogSelect(Sequential_Dialog);
                w::WDialogPutString(Pcr_Field, base);
            }
            w::WDialogSelect(Sequential_Dialog);
            continue;
        }
        if (m.value1 == Temp_Button) {
            std::string name;
            if (open_dialog("Input temp File |*.*|", "Select Temperature file", name)) {
                w::WDialogSelect(Sequential_Dialog);
                // Only the file name is kept, without its folder.
                w::WDialogPutString(Temp_Field, without_folder(name));
            }
            w::WDialogSelect(Sequential_Dialog);
            continue;
        }
        if (m.value1 != Ok_Button)
            continue;
        std::string pcr, code, temp;
        int first = 1, last = 2;
        w::WDialogGetString(Pcr_Field, pcr);
        w::WDialogGetString(Code_Field, code);
        w::WDialogGetString(Temp_Field, temp);
        w::WDialogGetInteger(First_Field, first);
        w::WDialogGetInteger(Last_Field, last);
        pcr = trim(pcr);
        code = trim(code);
        temp = trim(temp);
        // Separate words keep a name with spaces as one argument, which the single text in args
        // cannot do.
        words = {"seq", pcr, code, rt::int_text(first), rt::int_text(last)};
        args = "seq " + pcr + " " + code + rt::write_fmt("(1x,i6,1x,i6)", {first, last});
        // Five boxes are read in a fixed order, four from Save_Prf on and Calc_Box last. With only
        // the first and last ticked the words end in Y N N N Y, so the order must stay as it is.
        for (int box = Save_Prf; box <= Save_Prf + 4; ++box) {
            int state = 0;
            w::WDialogGetCheckBox(box == Save_Prf + 4 ? Calc_Box : box, state);
            words.push_back(state ? "Y" : "N");
            args += state ? " Y" : " N";
        }
        // The temperature option is added only with a name, as a pair of words at the end.
        if (!temp.empty()) {
            words.push_back("-temp");
            words.push_back(temp);
            args += " -temp " + temp;
        }
        int ticked = 0;
        w::WDialogGetCheckBox(Script_Box, ticked);
        if (ticked) {
            // A name typed instead of chosen names the script too.
            if (script.empty() && !pcr.empty())
                script = script_name(pcr);
            std::string line = "kstr";
            // Each word is quoted for the shell, so spaces in a name survive when the script is
            // run.
            for (const std::string &word : words)
                line += " " + rt::shell_quoted(word);
            // Without a control file name there is nowhere to write the script. This and a failed
            // write leave the loop with status still -1, so the run is not started.
            if (script.empty() || rt::replace_file_text(script, line + "\n") != 0) {
                message = "Unable to write the script file " + script;
                break;
            }
        }
        status = 0;
        break;
    }
    w::WDialogUnload(Sequential_Dialog);
}

void Run_Refinement_Program(int &status, std::string &message) {
    status = -1;
    // The message is preset, so that leaving either file dialog counts as cancelled without
    // further code.
    message = Cancelled;
    auto &c = Plot_Config;
    std::string chosen = c.LastControlFile;
    if (!open_dialog("Input PCR File|*.pcr;*.new|", "Kestrand Program", chosen))
        return;
    // The chosen file itself is examined, before a possible copy to the .pcr name.
    const bool no_data = Control_File_Needs_No_Data(chosen);
    const std::string base = without_extension(chosen);
    // The ending includes its point: "a.new" has the base "a" and the ending ".new".
    const std::string ending = chosen.substr(base.size());
    if (ending.find("new") != std::string::npos || ending.find("NEW") != std::string::npos) {
        // The program gets the name without an ending, so a .new file is first copied over the
        // .pcr file of the same base.
        if (rt::copy_file(chosen, base + ".pcr") != 0) {
            message = "Unable to copy " + chosen + " to " + base + ".pcr";
            Error_Message(message);
            return;
        }
    }
    std::string data;
    if (!no_data) {
        // A .dat file beside the control file is preferred, then an .int file, and only without
        // either is the user asked. A file found this way is passed without its ending, a chosen
        // one with it.
        if (rt::file_exists(base + ".dat")) {
            data = base;
            Plot_State.LastDataFile = base + ".dat";
        } else if (rt::file_exists(base + ".int")) {
            data = base;
            Plot_State.LastDataFile = base + ".int";
        } else {
            std::string name = Plot_State.LastDataFile;
            if (!open_dialog("Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; "
                             "*.udf; *.csv; *.xrdml|",
                             "Kestrand Program", name))
                return;
            data = name;
            Plot_State.LastDataFile = name;
        }
    }
    // Folders are dropped from both names, since the program is started in the folder of the
    // control file.
    const std::string code = without_folder(base);
    data = without_folder(data);
    const fs::path folder = fs::path(base).parent_path();
    c.LastControlFile = base + ".pcr";

    // From here the run goes ahead. The cancel text is removed so that a failed load is reported.
    message.clear();
    empty_profile_list();
    const auto &p = Plot_Preferences;
    const std::string exe = trim(p.refinement_exe);
    std::vector<std::string> line;
    // A program whose name starts with "w" is started directly. Any other name gets the console
    // prefix in front and "lprompt" as the last word.
    if (exe.empty() || exe[0] != 'w')
        line = rt::command_words(trim(p.console_prefix));
    line.push_back(exe);
    line.push_back(code);
    if (!data.empty())
        line.push_back(data);
    if (exe.empty() || exe[0] != 'w')
        line.push_back("lprompt");
    if (w::IOsCommandArgs(line, true, folder.string()) < 0)
        Error_Message("Unable to start the program: " + line.front());

    fs::path prf = folder / (code + ".prf");
    // When there is no profile under the plain name, the one ending in "_1" is tried.
    if (!fs::exists(prf))
        prf = folder / (code + "_1.prf");
    load_profile(prf.string(), status, false);
}

void Run_PDF_And_Load_Prf(std::string &name, int &status) {
    status = -1;
    // The caller's name loses its folder too, as it is passed by reference. The profile is then
    // looked for in the current folder: "a.ext" leads to "a.prf".
    name = without_folder(trim(name));
    const std::string prf = without_extension(name) + ".prf";
    const auto &p = Plot_Preferences;
    std::vector<std::string> line = rt::command_words(trim(p.console_prefix));
    const std::string folder = trim(p.suite_folder);
    // Without a suite folder the bare program name is used and left to the system to find.
    line.push_back(folder.empty() ? trim(p.pdf_exe)
                                  : folder + Plot_Config.PathSeparator + trim(p.pdf_exe));
    line.push_back(name);
    if (w::IOsCommandArgs(line, true) < 0)
        Error_Message("Unable to start the program: " + line.front());
    // Unlike the refinement run, this one also sets the axis labels from the profile.
    load_profile(prf, status, true);
}

void Run_Kestrand_Command() {
    refine_and_load(
        [](int &status, std::string &message) { Run_Refinement_Program(status, message); });
}

void Run_Pairon_Command(std::string name) {
    refine_and_load([&name](int &status, std::string &message) {
        message.clear();
        // No dialog can be cancelled on this path, so the list is emptied at once.
        empty_profile_list();
        Run_PDF_And_Load_Prf(name, status);
    });
}

void Run_Sequential_Command() {
    std::string args, message;
    std::vector<std::string> words;
    int status = -1;
    Sequential_Refinement_Dialog(args, words, status, message);
    if (status != 0) {
        if (message != Cancelled)
            Error_Message(trim(message));
        return;
    }
    const auto &p = Plot_Preferences;
    const std::string folder = trim(p.suite_folder);
    const std::string exe = trim(p.refinement_exe);
    std::vector<std::string> line{folder.empty() ? exe : folder + Plot_Config.PathSeparator + exe};
    // The words from the dialog go on as separate arguments and need no quoting here, unlike in
    // the script.
    line.insert(line.end(), words.begin(), words.end());
    if (w::IOsCommandArgs(line, true) < 0)
        Error_Message("Unable to start the program: " + line.front());
}

void Register_Refinement_Run_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource r;
    r.number = Sequential_Dialog;
    r.caption = "Sequential mode of Kestrand:";
    // A label has the number of its field plus 1000, so a new field must not use a number already
    // taken that way.
    r.fields = {{Pcr_Field + 1000, K::Label, "Enter PCR filename :"},
                {Pcr_Field, K::String, ""},
                {Pcr_Button, K::Push_Button, "Select PCR file"},
                {Code_Field + 1000, K::Label, "Data file code [.ext] :"},
                {Code_Field, K::String, ""},
                {First_Field + 1000, K::Label, "Enter first number :"},
                {First_Field, K::Spin, ""},
                {Last_Field + 1000, K::Label, "Enter last number :"},
                {Last_Field, K::Spin, ""},
                {Save_Prf, K::Check_Box, "Save PRF files"},
                {Save_Prf + 1, K::Check_Box, "Save HKL files"},
                {Save_Prf + 2, K::Check_Box, "Save MIC/SIZ/STR files"},
                {Save_Prf + 3, K::Check_Box, "Save DIS files"},
                {Calc_Box, K::Check_Box, "Generate CALC files"},
                {Temp_Field + 1000, K::Label, "File with temperatures (if needed)"},
                {Temp_Field, K::String, ""},
                {Temp_Button, K::Push_Button, "Select Temperature file"},
                {Script_Box, K::Check_Box, "Generate Script for KS-Seq"},
                {Ok_Button, K::Push_Button, "OK"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(r);
}

} // namespace lkrn_plotter
