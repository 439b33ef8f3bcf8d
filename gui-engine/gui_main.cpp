/*
 * Runs the window program from its start to its exit status. Gui_Main installs the roles, start_up
 * fills Gui_State and opens the window, command_line starts a run or a series when there are
 * arguments, and the message loop then hands messages to dispatch until Exit, the closing of the
 * main window or a fatal stop. A normal run goes through Run_Refinement_Gui; the file names,
 * extension and mode lie in lkrn_run_globals and must be set first. The run opens files by bare
 * name, so choosing a control file also changes the current folder. Handlers run inside guarded,
 * which turns a Program_Stop into a status.
 */
#include "gui-engine/gui_main.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "gui-engine/gui_roles.h"
#include "gui-engine/live_plot.h"
#include "gui-engine/sequential_gui.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/environment.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_gui_main {

namespace {

namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;
namespace live = lkrn_live_plot;
using lkrn_gui_roles::Error_Message_Box;
using lkrn_gui_roles::Plot_Pane;
using lkrn_gui_roles::Text_Pane;
using lkrn_gui_roles::Write_Message;

constexpr int Scan_Unit = 73;
// The widest message lines: a series' Chi2 line is 92 characters.
constexpr std::size_t Message_Columns = 96;
// Pixels below which the live plot's numbers and captions crowd each other.
constexpr int Plot_Least_Width = 480;
// Passed with an extension to data_file_extension; the longest kind that find_data_file knows,
// ".xrdml", has exactly 6 characters.
constexpr std::size_t Extension_Length = 6;
constexpr int Red = 255;

Gui_State_Type &S() {
    return Gui_State;
}

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}

bool contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// Needs Path_Separator to be set. "/data" becomes "/data/", "/data/" stays as it is, and a blank
// folder stays blank, since a lone separator would name the root.
std::string with_separator(std::string folder) {
    folder = trimmed(folder);
    if (!folder.empty() && folder.back() != S().Path_Separator)
        folder += S().Path_Separator;
    return folder;
}

const rt::Open_Options Old_Read{rt::Status::Old, rt::Action::Read, rt::Position::Rewind};

// Mode carries 0 in place of a command because it only holds the two entries below it. start_up
// calls this before WindowOpen names Main_Menu.
void register_menu() {
    lkrn_gui_kit::register_menu({Main_Menu,
                                 {{Cmd_Load, "Load", "", false, true, {}},
                                  {Cmd_Edit_Pcr, "Edit PCR", "", false, true, {}},
                                  {0,
                                   "Mode",
                                   "",
                                   false,
                                   true,
                                   {{Cmd_Sequential, "Sequential", "", false, true, {}},
                                    {Cmd_Normal, "Normal", "", true, true, {}}}},
                                  {Cmd_Run, "Run", "", false, true, {}},
                                  {Cmd_Exit, "Exit", "", false, true, {}}}});
}

// Changes the mode and both check marks together, so that the marked entry agrees with what Load
// and Run will do.
void set_mode(int mode) {
    g::Sequential_Mode = mode;
    w::WMenuSetState(Cmd_Normal, w::ItemChecked, mode == 0 ? 1 : 0);
    w::WMenuSetState(Cmd_Sequential, w::ItemChecked, mode == 1 ? 1 : 0);
}

// The text between the first and the last double quote, when there is one.
std::string unquoted(std::string text) {
    const std::size_t a = text.find('"');
    if (a == std::string::npos)
        return text;
    const std::size_t b = text.rfind('"');
    // A lone quote is both the first and the last, and gives an empty text.
    return b > a ? text.substr(a + 1, b - a - 1) : std::string();
}

// The first line with "shorten" decides and ends the reading: "shorten = 0.5" asks for a window of
// half the screen's width and height. Without the file, such a line or its "=", the fraction keeps
// its default.
void read_dimension_file() {
    if (!rt::file_exists(S().Dimension_File))
        return;
    const int unit = rt::free_unit();
    if (rt::open_unit(unit, S().Dimension_File, Old_Read) != 0)
        return;
    std::string line;
    while (rt::read_record(unit, line) == 0) {
        if (!contains(line, "shorten"))
            continue;
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            float f = 0;
            S().Window_Size_Fraction = rt::read_list(line.substr(eq + 1), {f}) == 0 ? f : 0.7f;
        }
        break;
    }
    rt::close_unit(unit);
}

// The file is opened for each write only: the engine closes every unit but its log at the
// end of a run.
void open_working_directory_file(bool keep) {
    // The flag is the leave to write later: it is set once the file could be opened here, and
    // write_working_directory_file does nothing without it.
    S().Working_File_Open = false;
    const std::string &file = S().Working_Directory_File;
    if (keep && rt::file_exists(file)) {
        if (rt::open_unit(Working_Directory_Unit, file, Old_Read) != 0)
            return;
        S().Working_File_Open = true;
        std::string line;
        // The first record is the folder of the last session; the second, the control file's name,
        // is not read here. An empty file leaves Working_Directory as it was.
        if (rt::read_record(Working_Directory_Unit, line) == 0)
            S().Working_Directory = with_separator(line);
        rt::close_unit(Working_Directory_Unit);
        return;
    }
    const rt::Open_Options opt{rt::Status::Replace, rt::Action::Write, rt::Position::Rewind};
    S().Working_File_Open = rt::open_unit(Working_Directory_Unit, file, opt) == 0;
    rt::close_unit(Working_Directory_Unit);
}

// Replaces the file with two records, the folder and the control file's name without its
// extension. It is called ahead of the Run command's run and when the program ends by Exit or the
// closing of the main window.
void write_working_directory_file() {
    if (!S().Working_File_Open)
        return;
    const rt::Open_Options opt{rt::Status::Replace, rt::Action::Write, rt::Position::Rewind};
    if (rt::open_unit(Working_Directory_Unit, S().Working_Directory_File, opt) != 0)
        return;
    rt::write_record(Working_Directory_Unit, trimmed(S().Working_Directory));
    rt::write_record(Working_Directory_Unit, trimmed(g::Run_File_Names[0]));
    rt::close_unit(Working_Directory_Unit);
}

// The data file named after the control-file code, in the order of the known kinds; the
// file dialog when there is none. False when the dialog was cancelled (the names blank).
bool find_data_file(const std::string &code) {
    // The first file found wins, so si.dat goes before si.uxd. For "1.int" the suffix and the
    // extension differ: si1.int is found, but the name stays si and the extension becomes .int.
    static const std::pair<const char *, const char *> kinds[] = {
        {".dat", ".dat"}, {".uxd", ".uxd"}, {".int", ".int"},     {"1.int", ".int"},
        {".udf", ".udf"}, {".csv", ".csv"}, {".xrdml", ".xrdml"}, {".xys", ".xys"}};
    for (const auto &[suffix, ext] : kinds)
        if (rt::file_exists(code + suffix)) {
            g::Run_File_Names[1] = code;
            g::Data_File_Extension[0] = ext;
            return true;
        }
    std::string name = trimmed(g::Run_File_Names[1]);
    w::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                   w::LoadDialog, name, "Select data file");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        g::Run_File_Names[1].clear();
        g::Data_File_Extension[0].clear();
        return false;
    }
    std::string file, folder;
    Split_Path(name, file, folder);
    S().Working_Directory = folder;
    // The run opens its files by bare name from the current folder: a data file from
    // another folder keeps its folder.
    std::string here;
    w::IOsDirName(here);
    // Both folders get their separator before they are compared, so that "/data" and "/data/"
    // count as one. With si.xys chosen in /data/b, the name is "/data/b/si" when the current
    // folder is /data/a and "si" when it is /data/b.
    const std::string prefix = with_separator(folder) == with_separator(here) ? "" : folder;
    if (const std::size_t dot = file.rfind('.'); dot != std::string::npos) {
        g::Data_File_Extension[0] = rt::data_file_extension(prefix + file.substr(0, dot),
                                                            file.substr(dot), Extension_Length);
        g::Run_File_Names[1] = prefix + file.substr(0, dot);
    } else {
        g::Run_File_Names[1] = prefix + file;
    }
    return true;
}

// The first ten lines of the control file given on the command line: "NPATT", or a Job
// of 2 or 3 (either sign), means that no data file is looked for.
void scan_command_line_control_file(const std::string &code) {
    // The flag does double duty here: true makes command_line start the run without looking for a
    // data file, for a Job of 2 or 3 as for NPATT.
    g::Sequential_Multi_Pattern = false;
    if (rt::open_unit(Scan_Unit, code + ".pcr", Old_Read) != 0) {
        Error_Message_Box("! Error opening the " + code + ".pcr file !");
        return;
    }
    std::string line;
    bool job_next = false;
    for (int i = 0; i < 10 && rt::read_record(Scan_Unit, line) == 0; ++i) {
        // A "!Job" line is a heading; the number is the first on the line after it. "!Job Npr"
        // followed by "-3 5" matches as 3 and ends the scan, while a Job of 0 lets it go on, in
        // case NPATT still comes.
        if (job_next) {
            int job = 0;
            if (rt::read_list(line, {job}) == 0 && (std::abs(job) == 2 || std::abs(job) == 3)) {
                g::Run_File_Names[1] = code;
                g::Sequential_Multi_Pattern = true;
                break;
            }
            job_next = false;
        }
        if (contains(line, "NPATT")) {
            g::Sequential_Multi_Pattern = true;
            break;
        }
        if (contains(line, "!Job"))
            job_next = true;
    }
    rt::close_unit(Scan_Unit);
}

// The run of a handler: the stop exception of a fatal error ends the program here, after
// its box, and never reaches Qt's event loop.
template <class F> bool guarded(F &&f, int &status) {
    try {
        f();
        return true;
    } catch (const rt::Program_Stop &stop) {
        // A stop that carries 0 still counts as a failure and becomes 1, so that the exit status
        // cannot pass for success.
        status = stop.status != 0 ? stop.status : 1;
        return false;
    }
}

// Run_Done is set only when the run returns; until then dispatch ignores the plot pane's messages
// and Edit PCR.
void normal_run() {
    set_mode(0);
    Run_Refinement_Gui();
    S().Run_Done = true;
}

// Takes one of two paths: a series, with the words after the first as its command line, or a
// control file with an optional data file. start_up must have set Working_Directory, since a
// relative path is joined to it.
void command_line(std::span<const std::string> args) {
    const std::string first = args[0];
    const std::string head = lkrn_string_utilities::l_case(first.substr(0, 3));
    if (head == "cyc" || head == "seq") {
        std::string text;
        for (std::size_t i = 1; i < args.size(); ++i)
            text += " " + args[i];
        S().Sequential_Command_Line = trimmed(text);
        set_mode(1);
        if (contains(S().Sequential_Command_Line, "multi_pattern"))
            g::Sequential_Multi_Pattern = true;
        lkrn_sequential_gui::Run_Sequential_Gui(S().Sequential_Command_Line);
        S().Run_Done = true;
        return;
    }
    const std::string arg = trimmed(unquoted(first));
    // An absolute path stands as it is given.
    const std::string path =
        !arg.empty() && arg[0] == S().Path_Separator ? arg : trimmed(S().Working_Directory) + arg;
    std::string name, folder;
    Split_Path(path, name, folder);
    S().Working_Directory = folder;
    // From here on the control file goes by its bare name, so its folder must be the current one
    // before the scan opens it.
    if (!folder.empty())
        w::IOsDirChange(folder);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        // Only a control-file ending is cut off: si.pcr gives si, while si.v2 stays whole and the
        // file sought is si.v2.pcr.
        const std::string ext = name.substr(dot + 1, 3);
        if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr")
            name.erase(dot);
    }
    g::Run_File_Names[0] = name;
    scan_command_line_control_file(name);
    if (g::Sequential_Multi_Pattern)
        return normal_run();
    bool found = false;
    if (args.size() > 1) {
        const std::string data = trimmed(unquoted(args[1]));
        // A folder's point (../, d.1/) is no extension.
        if (const std::size_t dot = rt::last_extension_point(data); dot != std::string::npos) {
            g::Run_File_Names[1] = data.substr(0, dot);
            g::Data_File_Extension[0] =
                rt::data_file_extension(data.substr(0, dot), data.substr(dot), Extension_Length);
        } else {
            g::Run_File_Names[1] = data;
            g::Data_File_Extension[0] = ".dat";
        }
        const std::string d = trimmed(g::Run_File_Names[1]);
        found =
            rt::file_exists(d + trimmed(g::Data_File_Extension[0])) || rt::file_exists(d + ".int");
    }
    // A data file that is not there falls back on the search by the control file's name, with the
    // dialog as the last resort.
    if (!(found && !trimmed(g::Run_File_Names[1]).empty()))
        find_data_file(name);
    normal_run();
}

// Calls the Write_Message of gui_roles directly and not through the installed roles, so
// Stop_Box_Words does not collect these lines for its box.
void write_banner() {
    const std::string star = "  " + std::string(58, '*');
    Write_Message(" ");
    Write_Message(star);
    Write_Message("  ** PROGRAM Kestrand (Version 1.00 - Dec2026) **");
    Write_Message(star);
    Write_Message("                  M U L T I -- P A T T E R N                ");
    Write_Message("       Rietveld, Profile Matching & Integrated Intensity");
    Write_Message("           Refinement of X-ray and/or Neutron Data");
    // Two tags are asked because the one in Gui_State holds UNIX for any system but Windows; only
    // the globals' tag can tell a Mac.
    if (S().Os_Tag == "WIND")
        Write_Message("              (Multi_Pattern: Windows-version)");
    else if (g::Os_Tag == "MAC")
        Write_Message("              (Multi_Pattern:  MAC OS-version)");
    else
        Write_Message("              (Multi_Pattern:  Linux-version)");
    Write_Message(" ");
}

// ---- The plot pane's zoom -----------------------------------------------------------------

void xor_rectangle(float x, float y) {
    // The corner at (x0, y0) stays fixed. Drawn a second time in XOR mode, the same rectangle
    // vanishes and what lay under it comes back, which the three zoom steps rely on.
    w::IGrRectangle(S().x0, S().y0, x, y);
}

void zoom_start(const w::Win_Message &m) {
    w::WindowSelect(Plot_Pane);
    w::IGrSelect(w::DrawWin, Plot_Pane);
    // A run of several patterns zooms the pattern whose band the drag starts in.
    live::Select_Band(m.gy);
    w::WMessageEnable(w::MouseMove, 1);
    w::WMessageEnable(w::MouseButUp, 1);
    w::IGrColourN(Red);
    w::IGrFillPattern(w::FillOutline);
    // Both corners start at the press, and a rectangle without size is drawn, so that the first
    // zoom_move has one to erase.
    S().x0 = S().xl = m.gx;
    S().y0 = S().yl = m.gy;
    w::IGrPlotMode(w::PlotXOR);
    xor_rectangle(S().xl, S().yl);
    S().dragging = true;
}

void zoom_move(const w::Win_Message &m) {
    w::IGrSelect(w::DrawWin, Plot_Pane);
    w::IGrColourN(Red);
    w::IGrPlotMode(w::PlotXOR);
    // The first call erases the rectangle drawn last and the second draws the new one; xl and yl
    // must then take the new corner, or the next erasure would miss.
    xor_rectangle(S().xl, S().yl);
    xor_rectangle(m.gx, m.gy);
    S().xl = m.gx;
    S().yl = m.gy;
}

void zoom_end(const w::Win_Message &m) {
    w::WMessageEnable(w::MouseMove, 0);
    w::WMessageEnable(w::MouseButUp, 0);
    w::IGrSelect(w::DrawWin, Plot_Pane);
    w::IGrColourN(Red);
    w::IGrPlotMode(w::PlotXOR);
    // Still in XOR mode, this erases the last moving rectangle; the final one is then drawn in
    // normal mode.
    xor_rectangle(S().xl, S().yl);
    w::IGrPlotMode(w::PlotNormal);
    xor_rectangle(m.gx, m.gy);
    S().xl = m.gx;
    S().yl = m.gy;
    S().dragging = false;
    // A press and release on one spot, within 0.001 in both directions, is no zoom and leaves the
    // plot's limits alone.
    if (std::abs(m.gx - S().x0) <= 0.001f && std::abs(m.gy - S().y0) <= 0.001f)
        return;
    float px0, py0, px1, py1;
    w::IPgUnitsFromGrUnits(S().x0, S().y0, px0, py0);
    w::IPgUnitsFromGrUnits(m.gx, m.gy, px1, py1);
    live::Plot_State_Type &p = live::Plot_State;
    // The drag may go in any direction: from x = 40 back to x = 20 still gives xmin 20 and xmax
    // 40.
    p.xmin = std::min(px0, px1);
    p.xmax = std::max(px0, px1);
    p.ymin = std::min(py0, py1);
    p.ymax = std::max(py0, py1);
    p.m = 0.08f * (p.ymax - p.ymin);
    live::Set_Plot_Area();
    live::Draw_Pattern_Plot(1);
}

// One message of the main loop; false when the program is to end.
bool dispatch(int itype, const w::Win_Message &m) {
    Gui_State_Type &s = S();
    switch (itype) {
    case w::MenuSelect:
        switch (m.value1) {
        case Cmd_Load:
            if (g::Sequential_Mode == 0) {
                Run_File_Choice choice;
                Select_Run_Files(choice);
                if (!choice.cancelled) {
                    Run_Refinement_Gui();
                    s.Run_Done = true;
                }
            } else {
                s.Sequential_Command_Line.clear();
                lkrn_sequential_gui::Run_Sequential_Gui(s.Sequential_Command_Line);
                s.Run_Done = true;
            }
            break;
        case Cmd_Run:
            // Written ahead of the run, because a fatal stop ends the program without passing the
            // write that Exit makes.
            write_working_directory_file();
            Run_Refinement_Gui();
            s.Run_Done = true;
            break;
        case Cmd_Exit:
            return false;
        case Cmd_Sequential:
            set_mode(1);
            break;
        case Cmd_Normal:
            set_mode(0);
            break;
        case Cmd_Edit_Pcr:
            if (s.Run_Done) {
                const std::vector<std::string> editor{"vosil",
                                                      trimmed(g::Run_File_Names[0]) + ".pcr"};
                // Not waited for: the start is the only failure there is to tell.
                if (w::IOsCommandArgs(editor, false) < 0)
                    Error_Message_Box("The program vosil could not be started (is it on the "
                                      "PATH?): the control file is " +
                                      editor[1]);
            }
            break;
        default:
            break;
        }
        return true;
    case w::CloseRequest:
        return m.win != 0;
    case w::Expose:
        // An uncovered pane gets the stored bitmap back without a new drawing; a bitmap of 0 means
        // that there is none to put.
        if (s.Run_Done && m.win == Plot_Pane && live::Plot_State.bitmap != 0) {
            w::WindowSelect(Plot_Pane);
            w::WBitmapPut(live::Plot_State.bitmap);
        }
        return true;
    case w::Resize:
        if (s.Run_Done && m.win == Plot_Pane) {
            live::Set_Plot_Area();
            live::Draw_Pattern_Plot(1);
        }
        return true;
    case w::MouseButDown:
        if (!s.Run_Done || m.win != Plot_Pane)
            return true;
        if (m.value1 == 1) {
            zoom_start(m);
        } else if (m.value1 == 3) {
            live::Scale_Plot_Data();
            live::Set_Plot_Area();
            live::Draw_Pattern_Plot(1);
        }
        return true;
    case w::MouseMove:
        // Without a drag there is no rectangle on the pane, and zoom_move's erasing call would
        // draw one.
        if (s.Run_Done && s.dragging)
            zoom_move(m);
        return true;
    case w::MouseButUp:
        if (s.Run_Done && s.dragging && m.value1 == 1)
            zoom_end(m);
        return true;
    default:
        return true;
    }
}

// The order counts here: the separator comes before any folder is joined, the folders before the
// files read from them, and the window fraction before the window's size.
void start_up(std::span<const std::string> args) {
    Gui_State_Type &s = S();
    s = Gui_State_Type{};
    g::Message_Unit = lkrn_gui_roles::Pane_Unit;
    for (std::string &e : g::Data_File_Extension)
        e.clear();
    s.Os_Tag = w::IOsOpSystem() == w::OsWindows ? "WIND" : "UNIX";
    g::Os_Tag = w::IOsOpSystem() == w::OsWindows ? "WIN" : std::string(rt::Os_Word);
    s.Path_Separator = w::IOsPathSeparator();
    s.Suite_Folder = with_separator(rt::settings_folder().value_or(""));
    s.Working_Directory_File =
        s.Suite_Folder + (s.Os_Tag == "WIND" ? "kestrand.dir" : ".kestrand_dir");
    s.Dimension_File = s.Suite_Folder + "kestrand.dim";
    read_dimension_file();
    // Without arguments the folder of the last session is taken up again. With them the current
    // folder holds, because a relative path is joined to it, and the old record is emptied.
    if (args.empty()) {
        open_working_directory_file(true);
    } else {
        std::string here;
        w::IOsDirName(here);
        s.Working_Directory = with_separator(here);
        open_working_directory_file(false);
    }
    if (!trimmed(s.Working_Directory).empty())
        w::IOsDirChange(trimmed(s.Working_Directory));

    register_menu();
    lkrn_sequential_gui::Register_Options_Dialog();
    const int screen = w::WInfoScreen(w::ScreenWidth);
    int width = static_cast<int>(std::lround(screen * s.Window_Size_Fraction));
    const int height =
        static_cast<int>(std::lround(w::WInfoScreen(w::ScreenHeight) * s.Window_Size_Fraction));
    // The message pane shows its widest lines whole (the R-factors, a series' Chi2 values),
    // and the plot keeps a width at which its texts stay readable: the window is widened
    // for them where the screen allows, and the two share what there is where it does not.
    const int text = w::WInfoEditTextWidth(std::string(Message_Columns, '0'));
    // With 768 pixels of text, a 1920-pixel screen at 0.7 gives a window of 1344 and panes of 768
    // and 576. A 1024-pixel screen gives 717, raised to 1248 and cut to 1024; the plot then gets
    // 480 and the text 544.
    width = std::min(std::max(width, text + Plot_Least_Width), screen);
    const int plot = std::max(width - text, std::min(Plot_Least_Width, width / 2));
    w::WindowOpen(-1, -1, width, height, Main_Menu, "Kestrand Program");
    const int sizes[] = {width - plot, plot};
    w::WindowSplit(sizes);
    w::WindowSelect(Text_Pane);
    w::WEditString(1, "");
    g::Run_File_Names[1].clear();
    g::Data_File_Extension[0].clear();
}

} // namespace

void Split_Path(std::string_view path_in, std::string &name, std::string &folder) {
    const std::string path(lkrn_text::trim_right(path_in));
    // Before start_up has set the separator it is a blank, and the runtime's own takes its place.
    // "/data/si.pcr" gives "/data/" and "si.pcr"; a path that ends in a separator gives an empty
    // name.
    const std::size_t sep =
        path.rfind(S().Path_Separator == ' ' ? rt::Path_Separator : S().Path_Separator);
    if (sep == std::string::npos) {
        folder.clear();
        name = path;
        return;
    }
    folder = path.substr(0, sep + 1);
    name = path.substr(sep + 1);
}

void Run_Refinement_Gui() {
    w::IGrSelect(w::DrawWin, Plot_Pane);
    w::IGrAreaClear();
    if (g::Sequential_Mode == 1) {
        if (contains(S().Sequential_Command_Line, "multi_pattern"))
            g::Sequential_Multi_Pattern = true;
        lkrn_sequential_gui::Run_Sequential_Gui(S().Sequential_Command_Line);
    } else {
        write_banner();
        g::Sequential_File_Counter = 0;
        // Lives until the run ends, also by a stop, and adds the last messages to a stop's box;
        // the earlier roles are back afterwards.
        const lkrn_gui_roles::Stop_Box_Words words(false);
        lkrn_run_driver::Run_Refinement(0);
    }
    live::Plot_State.rescale = true;
}

void Select_Run_Files(Run_File_Choice &choice) {
    Gui_State_Type &s = S();
    g::Sequential_Mode = 0;
    g::Run_File_Names[1].clear();
    g::Run_File_Names[0] = trimmed(s.Working_Directory);
    choice = Run_File_Choice{};
    std::string chosen = g::Run_File_Names[0];
    w::WSelectFile("PCR files|*.pcr;*.new|", w::LoadDialog, chosen, "Select input PCR file");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        choice.cancelled = true;
        return;
    }
    std::string name, folder;
    Split_Path(chosen, name, folder);
    s.Working_Directory = folder;
    choice.dot = name.rfind('.');
    if (choice.dot != std::string::npos) {
        const std::string ext = name.substr(choice.dot);
        // A .new file is copied to the .pcr of the same name and the run uses that copy: si.new
        // becomes si.pcr in its own folder.
        if (contains(ext, "new") || contains(ext, "NEW")) {
            const std::string pcr = name.substr(0, choice.dot) + ".pcr";
            choice.status = rt::copy_file(folder + name, folder + pcr);
            name = pcr;
        }
    }
    // The run opens its files by bare name: the chosen file's folder becomes the current one.
    if (!folder.empty())
        w::IOsDirChange(folder);

    g::Sequential_Multi_Pattern = false;
    if (rt::open_unit(Scan_Unit, name, Old_Read) != 0) {
        Error_Message_Box("! error opening the " + name + " file !");
    } else {
        std::string line;
        // The first record is passed over whatever it holds. Then comment, W_PAT and NPATT lines
        // are skipped, and the next line's first number is the job: after a title, "NPATT 2" and
        // "!Job", the line "0 7 1" gives 0.
        if (rt::read_record(Scan_Unit, line) == 0) {
            for (;;) {
                if (rt::read_record(Scan_Unit, line) != 0) {
                    Error_Message_Box("! Error reading the " + name + " file !");
                    break;
                }
                if (line.starts_with("!") || line.starts_with("W_PAT"))
                    continue;
                if (line.starts_with("NPATT")) {
                    g::Sequential_Multi_Pattern = true;
                    continue;
                }
                if (rt::read_list(line, {choice.job}) != 0)
                    Error_Message_Box("! Error reading the " + name + " file !");
                break;
            }
        } else {
            Error_Message_Box("! Error reading the " + name + " file !");
        }
        rt::close_unit(Scan_Unit);
    }
    const std::size_t dot = name.rfind('.');
    g::Run_File_Names[0] = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string code = trimmed(g::Run_File_Names[0]);
    if (choice.job == 2 || std::abs(choice.job) == 3 || g::Sequential_Multi_Pattern ||
        g::Sequential_Mode == 1) {
        g::Run_File_Names[1] = code;
        g::Data_File_Extension[0].clear();
        return;
    }
    if (!find_data_file(code))
        choice.cancelled = true;
}

int Gui_Main(std::span<const std::string> args) {
    lkrn_front_end::install_roles(lkrn_gui_roles::Gui_Roles());
    lkrn_run_files::Starting_Code_Created = true;
    g::Run_Failed = false;
    int status = 0;
    detail::Handling = true;
    // A stop during start-up or the command line's run skips both the hook and the loop and goes
    // straight to closing the window.
    const bool alive = guarded(
        [&] {
            start_up(args);
            if (!args.empty())
                command_line(args);
        },
        status);
    detail::Handling = false;
    bool ended = false;
    if (alive && detail::Start_Hook && !guarded([&] { ended = detail::Start_Hook(); }, status))
        ended = true;
    if (alive && !ended) {
        for (;;) {
            int itype = 0;
            w::Win_Message m;
            w::WMessage(itype, m);
            bool go_on = true;
            detail::Handling = true;
            // There are two ways out: dispatch clears go_on for a wanted end, and handled is false
            // after a stop, which leaves without writing the working-directory file.
            const bool handled = guarded([&] { go_on = dispatch(itype, m); }, status);
            detail::Handling = false;
            if (!handled)
                break;
            if (!go_on) {
                write_working_directory_file();
                break;
            }
        }
    }
    S().Working_File_Open = false;
    w::WindowClose();
    // A run or a series that lost a file says so in the status too.
    return g::Run_Failed ? std::max(status, 1) : status;
}

} // namespace lkrn_gui_main
