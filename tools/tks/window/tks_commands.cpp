/*
 * Turns numeric menu commands into actions. Toolbar_Command tries the launch table first, then the
 * document commands, then the file filters, and last a switch for the rest. Command_During_Wait
 * stands before it while a started program is waited for, and lets through only commands that
 * leave that run alone. Run_Refinement builds the refinement's arguments, waits for it and then
 * starts the follow-up programs chosen in the settings. They all work on Toolbar_State, above all
 * code_file, a path without extension to which each program's own extension is added.
 */
#include "tools/tks/window/tks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/units.h"

namespace lkrn_tks {

namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;

namespace {

// Strips blanks only, so tabs stay; a text of nothing but blanks gives an empty string.
std::string trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    const auto b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// Whether a program of that name is in a folder of PATH.
bool on_path(const std::string &program) {
    const char *path = std::getenv("PATH");
    // An unset PATH is read as empty, so the loop is skipped and the answer is false.
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        // Without a colon the count is npos and the whole rest is taken: "/usr/bin:/bin" gives
        // "/usr/bin", then "/bin".
        const std::string folder(rest.substr(0, colon));
        std::error_code ec;
        // Empty PATH entries are skipped, since they would otherwise test "/" + program. The
        // error_code form makes an unreadable folder count as no match instead of throwing.
        if (!folder.empty() && std::filesystem::is_regular_file(folder + "/" + program, ec))
            return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

bool code_blank() {
    return trimmed(Toolbar_State.code_file).empty();
}

// The programs started on code file + extension: program, extension, console form, refresh.
struct Launch {
    int command;
    const char *program;
    const char *extension; // blank: no argument
    bool console;
    // True when the file menu states are to be set again once the launch call has returned.
    bool refresh;
};

// Searched before every other command source, so a number entered here never reaches the document
// commands, the filters or the switch.
constexpr Launch Launches[] = {
    {40006, "gsiftora", ".red", false, true},  {40007, "absensor", "", false, false},
    {40102, "trinac06", ".qdx", true, true},   {40109, "treor90", ".inp", true, true},
    {40118, "vexpro", ".sat", true, true},     {40120, "Quellmark", ".lkf", true, true},
    {40123, "Phasmoro", ".mcif", true, true},  {40124, "CORPEX", ".lkf", true, true},
    {40125, "Tervolin", "", true, true},       {40103, "vosil", ".pcr", false, false},
    {40053, "Stackfel", ".stkf", true, true},  {40101, "gquevalt", ".lkf", false, true},
    {40110, "gorbisect", ".smb", false, true}, {40113, "tolvane", "", false, false},
};

struct Typed_Filter {
    int command;
    const char *filter;
};

// Each filter is a description, a bar, the patterns parted by semicolons and a closing bar; the
// text goes unchanged to Select_Typed_File.
constexpr Typed_Filter Typed_Filters[] = {
    {40035, "General Input File|*.lkf|"},
    {40126, "Trinac input Files|*.qdx|"},
    {40048, "Stackfel input File|*.stkf|"},
    {40051, "Kestrand Studio File|*.kst;*.lkf|"},
    {40031, "Input Fourier File|*.inp|"},
    {40018, "Input Control File|*.pcr|"},
    {40037, "Input Siftora File|*.red|"},
    {40065, "Input file for Vexpro|*.sat|"},
    {40033, "Input Orbisect File|*.smb|"},
    {40019, "Input Data File|*.dat|"},
    {40027, "Integrated Intensity File|*.int|"},
    {40021, "Numerical Profile File|*.shp|"},
    {40059, "XY/XYS File|*.xy; *.xys|"},
    {40029, "Atom List File|*.atm|"},
    {40017, "Background File|*.bac|"},
    {40032, "Output Orbisect File|*.obr|"},
    {40036, "Bond Valence Information File|*.bvs|"},
    {40030, "Geometric Calculations File|*.dis|"},
    {40023, "Microestructural Information File|*.mic|"},
    {40024, "Output General File|*.out|"},
    {40056, "Peaks from Fourier Maps|*.pks|"},
    {40052, "Profile Refinement File|*.prf|"},
    {40066, "Vexpro Output File|*.kup|"},
    {40026, "Profile Output File|*.sub|"},
    {40028, "Symmetry Output File|*.sym|"},
    {40034, "Crystallographic Information File|*.cif|"},
    {40022, "Intensity Correction File|*.cor|"},
    {40020, "Instrumental Resolution File|*.irf|"},
    {40025, "Summary Information File|*.sum|"},
    {40131, "Info to be Pasted in PCR Files|*.tpcr|"},
    {40039, "Reflection File|*.col|"},
    {40042, "Structure Factors File|*.fou|"},
    {40041, "Reflections Data File|*.fsq|"},
    {40038, "General Reflections File|*.hkl|"},
    {40057, "Merged reflection File|*.mrg|"},
    {40040, "Rejected Reflections File|*.rej|"},
};

void select_folder() {
    auto &st = Toolbar_State;
    // The dialog works on a copy, so a cancelled choice does not replace the working folder.
    std::string folder = st.working_directory;
    w::WSelectDir(0, folder, "Select Working Directory");
    const bool confirmed = w::WInfoDialog(w::ExitButtonCommon) == 1;
    if (confirmed) {
        st.working_directory = folder;
        std::error_code ec;
        std::filesystem::current_path(folder, ec);
    }
    // Done before the cancel test, so that a folder that isn't empty ends with the separator
    // either way: "/home/data" becomes "/home/data/". The test on empty also guards the call of
    // back().
    if (!st.working_directory.empty() && st.working_directory.back() != '/')
        st.working_directory += '/';
    if (!confirmed)
        return;
    // The process has changed folder by now, so the menu states are set for the new folder, not
    // the one just left.
    Set_File_Menu_States();
    w::WindowOutStatusBar(2, Shown_Folder(st.working_directory));
    // The empty caller text stores the new folder without the confirmation that "dialog_box" would
    // bring.
    Write_Toolbar_Settings("");
}

void run_tool(std::size_t n) {
    // n counts from 0 and must lie below tool_count, because later records may still hold old
    // text. With tool_count 1, run_tool(1) does nothing.
    if (static_cast<int>(n) < Toolbar_Settings.tool_count)
        Run_Suite_Program(Toolbar_Settings.tools[n].command, Wait_None);
}

void run_denscope() {
    // With a code file set, its .inp is preferred to its .bin; if neither exists the program
    // starts without an argument.
    const std::string code = trimmed(Toolbar_State.code_file);
    if (!code.empty() && rt::file_exists(code + ".inp"))
        Run_Suite_Program("denscope", Wait_None, {code + ".inp"});
    else if (!code.empty() && rt::file_exists(code + ".bin"))
        Run_Suite_Program("denscope", Wait_None, {code + ".bin"});
    else
        Run_Suite_Program("denscope", Wait_None);
}

} // namespace

void Toolbar_Command(int command) {
    auto &st = Toolbar_State;
    // Numbers outside 40003 to 40131 are dropped without a message.
    if (command < 40003 || command > 40131)
        return;
    for (const Launch &l : Launches) {
        if (l.command != command)
            continue;
        // A blank extension starts the program bare even when a code file is set.
        if (*l.extension == '\0')
            Run_Suite_Program(l.program, Wait_None, {}, l.console);
        else
            Run_On_Code_File(l.program, l.extension, l.console);
        if (l.refresh)
            Set_File_Menu_States();
        return;
    }
    // True means the command was a document one and is already dealt with, so nothing below may
    // run for it.
    if (Document_Command(command))
        return;
    for (const Typed_Filter &f : Typed_Filters) {
        if (f.command == command) {
            Select_Typed_File(f.filter);
            return;
        }
    }
    switch (command) {
    case 40003:
        Edit_File(st.current_file);
        break;
    case 40011: {
        // The terminal starts in the working folder.
        const std::vector<std::string> words{st.terminal_program};
        // A negative result means that the terminal did not start, and the user is told.
        if (w::IOsCommandArgs(words, false, st.working_directory) < 0)
            lkrn_gui_messages::Error_Message("The program " + st.terminal_program +
                                             " could not be started");
        break;
    }
    case 40122: {
        // gnome-open is gone from most desktops: xdg-open does its work.
        std::string manager = st.file_manager;
        // Only the exact name "gnome-open" is replaced, and only when PATH lacks it; another file
        // manager is started as set.
        if (manager == "gnome-open" && !on_path(manager))
            manager = "xdg-open";
        Run_Suite_Program(manager, Wait_None, {trimmed(st.working_directory)});
        break;
    }
    case 40119:
        // Looked for in the suite folder only; without it the user gets the message and nothing is
        // started.
        if (!rt::file_exists(st.suite_folder + "nvosil")) {
            lkrn_gui_messages::Info_Message("Sorry, this version of Vosil is not implemented yet!");
            return;
        }
        Run_On_Code_File("nvosil", ".pcr", false);
        break;
    case 40104:
        Run_Refinement();
        break;
    // This case and the next three share one pattern: with a blank code file the program starts
    // bare, otherwise its Run_ function is called with report true. Run_Refinement calls the same
    // functions with false.
    case 40108:
        // The older plotter is built for this system too: the Windows branch.
        if (code_blank())
            Run_Suite_Program("curvista", Wait_None);
        else
            Run_Curvista(true);
        break;
    case 40111:
        if (code_blank())
            Run_Suite_Program("curvista-2006", Wait_None);
        else
            Run_Curvista_2006(true);
        break;
    case 40107:
        if (code_blank())
            Run_Suite_Program("ks_studio", Wait_None);
        else
            Run_Ks_Studio(true);
        break;
    case 40116:
        if (code_blank())
            Run_Suite_Program(Toolbar_Settings.vesta, Wait_None);
        else
            Run_Vesta(true);
        break;
    case 40105:
        run_denscope();
        break;
    case 40117:
        run_tool(0);
        break;
    case 40112:
        run_tool(1);
        break;
    case 40114:
        run_tool(2);
        break;
    case 40005:
        Select_Suite_File();
        Write_Toolbar_Settings("");
        break;
    case 40043:
        select_folder();
        break;
    case 40055:
        // The code file is cleared first, so the menu states are set without it.
        Clear_Code_File();
        Set_File_Menu_States();
        break;
    case 40009:
        // Exit is only recorded here; no window is closed and no program is stopped.
        st.quit_request = 1;
        break;
    case 40010:
        Toolbar_Settings_Dialog();
        break;
    case 40070:
        Run_Script();
        break;
    case 40071:
        Write_Dimension_File();
        break;
    case 40014:
        Show_About_Box();
        break;
    default:
        break;
    }
}

bool Command_During_Wait(int command) {
    // Exit ends the wait; what only starts a program, or shows a page, runs now.
    if (command == 40009)
        return false;
    // Switch commands that may run during a wait. The refinement (40104) is not among them, so a
    // second one is refused while the first is waited for.
    constexpr int starts[] = {40003, 40011, 40122, 40119, 40108, 40111, 40107,
                              40116, 40105, 40117, 40112, 40114, 40014};
    bool now = std::find(std::begin(starts), std::end(starts), command) != std::end(starts);
    // Every entry of the launch table is allowed too, so a program added there needs no entry in
    // starts.
    for (const Launch &l : Launches)
        now = now || l.command == command;
    if (now) {
        Toolbar_Command(command);
        return true;
    }
    // Document_Command does the work itself as it answers, so true leaves nothing more to do.
    if (Document_Command(command))
        return true;
    // The rest changes the file, the folder or the settings that the run uses.
    lkrn_gui_messages::Info_Message("Sorry, this command cannot run while " +
                                    lkrn_gui_kit::waited_program() + " runs!");
    // A refusal also counts as answered: the wait goes on and the command is dropped, not kept for
    // later.
    return true;
}

namespace {

// Whether the control file's head says that no data file is needed: "NPATT" in the first
// 20 characters of one of the first five records, or "!Job" followed by a record whose
// first number exceeds 1 in magnitude. A head too short or a record that is no number
// leaves it unsaid.
bool head_needs_no_data_file(const std::string &pcr) {
    int lun = 0;
    lkrn_string_utilities::get_logunit(lun);
    // With no unit or a file that cannot be opened the answer is false, which makes Run_Refinement
    // ask for a data file.
    if (lun < 0 || rt::open_unit(lun, pcr, {rt::Status::Old, rt::Action::Read}) != 0)
        return false;
    bool flag = false;
    std::string record;
    // At most five passes. One that meets "!Job" also reads the record after it, and that record
    // is not searched for "NPATT".
    for (int pass = 0; pass < 5 && !flag; ++pass) {
        if (rt::read_record(lun, record) != 0)
            break;
        // A record shorter than 20 characters is taken whole; substr from 0 is valid even on an
        // empty one.
        const std::string head = record.substr(0, 20);
        if (head.find("NPATT") != std::string::npos) {
            flag = true;
        } else if (head.find("!Job") != std::string::npos) {
            if (rt::read_record(lun, record) != 0)
                break;
            const std::string first = trimmed(record);
            // The first character must be a digit or a sign, in addition to getnum finding a
            // number; otherwise the search ends with false.
            const bool number =
                !first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) ||
                                   first[0] == '-' || first[0] == '+');
            std::array<float, 10> v{};
            std::array<int, 10> iv{};
            int n = 0;
            lkrn_string_utilities::getnum(first, v, iv, n);
            if (!number || n < 1)
                break;
            // 2 or -3 sets the flag; 1, 0 and -1 do not, and the search goes on with the next
            // record.
            if (std::abs(iv[0]) > 1)
                flag = true;
        }
    }
    // Every break above lands here, so the unit is closed on each path that opened it.
    rt::close_unit(lun);
    return flag;
}

void run_fourier(const std::string &code) {
    // The plain code.inp wins, and the numbered files are then not looked at.
    if (rt::file_exists(code + ".inp")) {
        Run_Suite_Program("fourier", Wait_Hidden, {code + ".inp"});
        return;
    }
    // Takes code_1.inp to code_9.inp one after another and stops at the first gap: with _1 and _3
    // present, only _1 is run.
    for (char digit = '1'; digit <= '9'; ++digit) {
        const std::string file = code + "_" + digit + ".inp";
        if (!rt::file_exists(file))
            break;
        Run_Suite_Program("fourier", Wait_Hidden, {file});
    }
}

} // namespace

void Run_Refinement() {
    auto &st = Toolbar_State;
    const std::string program = trimmed(st.refinement_program);
    // The first letter decides: "wkstr" is a window program, "kstr" a console one, which needs the
    // prefix and other arguments below.
    const bool gui = !program.empty() && (program[0] == 'w' || program[0] == 'W');
    const std::string code = trimmed(st.code_file);
    if (code.empty()) {
        Run_Suite_Program(program, Wait_None, {}, !gui);
        Set_File_Menu_States();
        return;
    }
    // A code name without its .pcr cannot be refined, so it is forgotten and the program starts
    // without a file.
    if (!rt::file_exists(code + ".pcr")) {
        st.code_file.clear();
        Run_Suite_Program(program, Wait_None);
        Set_File_Menu_States();
        return;
    }
    bool code_only = false;
    // One data file named like the code is enough; the program then needs no data file argument.
    // The control file's head is read only when none of these exists.
    for (const char *e : {".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"})
        code_only = code_only || rt::file_exists(code + e);
    if (!code_only)
        code_only = head_needs_no_data_file(code + ".pcr");
    // With code "a", a window program gets {a} or {a, data file}; a console program gets {a, a,
    // lprompt} or {a, data file, lprompt}.
    std::vector<std::string> arguments{code};
    if (!code_only) {
        std::string path = st.data_file;
        w::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                       w::LoadDialog + 4096, path, "Select data file");
        // Cancelling the choice gives up the whole run before the folder or data_file has changed.
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
        const auto sep = path.rfind('/');
        if (sep != std::string::npos) {
            // The run takes place where the data file is, as the dialog leaves it.
            std::error_code ec;
            std::filesystem::current_path(path.substr(0, sep + 1), ec);
        }
        // Only the name is kept, as the folder part has become the current folder:
        // "/data/run1.dat" is stored and passed as "run1.dat".
        st.data_file = sep == std::string::npos ? path : path.substr(sep + 1);
        arguments.push_back(st.data_file);
    } else if (!gui) {
        arguments.push_back(code);
    }
    if (!gui)
        arguments.push_back("lprompt");
    // False covers both a program that did not start and one let go before its end; the follow-up
    // programs are skipped then, as they work on the finished run's files.
    if (!Run_Suite_Program(program, Wait_Shown, arguments, !gui))
        return;

    // Fourier comes first and is waited for, so the programs below start after it.
    if (Toolbar_Settings.r_fourier)
        run_fourier(code);
    if (Toolbar_Settings.r_c2006)
        Run_Curvista_2006(false);
    if (Toolbar_Settings.r_cur)
        Run_Curvista(false);
    if (Toolbar_Settings.r_kst)
        Run_Ks_Studio(false);
    if (Toolbar_Settings.r_vesta)
        Run_Vesta(false);
    // Set last, so that files written by the refinement and by Fourier are taken into account.
    Set_File_Menu_States();
}

} // namespace lkrn_tks
