#include "plotter/window/curvista_main.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/dialogs/prf_open.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/files/xspace.h"
#include "plotter/generic/generic_graphics.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/menus/recent_files_menu.h"
#include "plotter/menus/xspace_menus.h"
#include "plotter/operations/auto_search.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/generic_window.h"
#include "plotter/window/hkl_gen.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"
#include "plotter/window/plot_highlights.h"
#include "plotter/window/plot_menus.h"
#include "plotter/window/preferences_dialog.h"
#include "plotter/window/quick_view.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;

namespace {

// A window dimension from the command line; the default when it does not read as an integer.
int dimension(const std::string &text, int fallback) {
    int v = 0;
    const std::string t = std::string(trim(text)).substr(0, 30);
    if (t.empty() || rt::read_list(t, {v}) != 0)
        return fallback;
    // An integer only: "12.5" or "12abc" does not read.
    for (char c : t)
        if (!(c == '+' || c == '-' || (c >= '0' && c <= '9')))
            return fallback;
    return v;
}

std::string cleaned_name(std::string name) {
    name = name.substr(0, 256);
    if (!name.empty() && name[0] == '"')
        name[0] = ' ';
    const std::size_t n = lkrn_text::len_trim(name);
    if (n > 0 && name[n - 1] == '"')
        name[n - 1] = ' ';
    return std::string(trim(name));
}

// The surface plot of the pattern read five times, each a step higher, and the 3D model
// window opened from it by its command, then closed.
int model3d_pictures(const std::string &folder, const std::string &pattern) {
    auto &l = Profile_List;
    for (int j = 1; j < 5; ++j) {
        lkrn_patterns::Read_Pattern(pattern, l.Profiles[j], "GSAS");
        if (lkrn_patterns::ERR_Patterns)
            return 0;
        for (float &y : l.Profiles[j].y)
            y *= 1.0f + 0.25f * static_cast<float>(j);
        l.Profiles[j].y_max *= 1.0f + 0.25f * static_cast<float>(j);
        l.ProfileInfos[j] = l.ProfileInfos[0];
    }
    l.nperfiles = 5;
    Plot_ReMake();
    Main_Window_Command(40125);
    auto written =
        std::make_shared<int>(kit::save_window_pictures(folder, "curvista-2006-surface"));
    namespace v3 = vuviz_3dmodel;
    Run_In_Loop({[=] { *written += kit::save_window_pictures(folder, "curvista-2006-model3d"); },
                 [] { Post_Message(w::CloseRequest, v3::Model3D.window, 0); }});
    Main_Window_Command(40022);
    return *written;
}

// The single-peak fit of the pattern's peaks between 20 and 28 degrees, as "Auto detection"
// and "Start/Repeat Refinement" run it: the start dialog with its peak rows, then the fit.
// The search runs here with the settings dialog 148 would show.
int fit_pictures(const std::string &folder) {
    auto &l = Profile_List;
    auto &s = Plot_State;
    auto &f = Fit_Model;
    l.nperfiles = 1;
    l.PrfLoaded = false;
    Set_Menus_Single();
    Plot_ReMake();
    s.Xmin = 20;
    s.Xmax = 28;
    Main_Window_Command(40095);
    // The example is a Cu K-alpha pattern: the dialog's "doublets: (Cu-Ka)" and its wavelengths.
    Search_Settings.peak_type = 2;
    Search_Result r;
    Auto_Search_Profile(l.Profiles[0], s.Xmin, s.Xmax, " ", r);
    if (search_failed || r.count < 1 || r.count > Max_Fit_Points)
        return 0;
    f.lambda = {1.540599f, 1.54439f};
    f.ka2_ratio = 0.5f;
    f.n_picked = r.count;
    for (int i = 0; i < r.count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        f.picked[u] = {r.position[u], r.intensity[u], r.background[u]};
    }
    Main_Window_Command(40194);
    auto written = std::make_shared<int>(0);
    Run_In_Loop({[=] { *written += kit::save_window_pictures(folder, "curvista-2006-fit-start"); },
                 [] { Post_Message(w::PushButton, 170, 1); }});
    Main_Window_Command(40150);
    *written += kit::save_window_pictures(folder, "curvista-2006-fit");
    return *written;
}

} // namespace

void Configure_Plotter() {
    const int os = w::IOsOpSystem();
    // The system tag of this build.
    const std::string_view tag = os == w::OsLinux ? "LINU" : os == w::OsWindows ? "WIND" : "UNKN";
    if (!Known_Os_Tag(tag))
        lkrn_gui_messages::Error_Message(std::string(Unknown_Os_Message));
    std::string here;
    w::IOsDirName(here);
    init_configure(os, tag, here);
}

void Curvista_Start(const std::vector<std::string> &arguments) {
    auto &u = Start_Up;
    auto &p = Plot_Preferences;
    auto &c = Plot_Config;
    u = Start_Up_Type{};
    Program_Ends = false;
    if (!arguments.empty())
        u.command_line_file = cleaned_name(arguments[0]);
    Configure_Plotter();
    u.window_width = p.window_width;
    u.window_height = p.window_height;
    if (arguments.size() > 2) {
        u.window_width = dimension(arguments[1], u.window_width);
        u.window_height = dimension(arguments[2], u.window_height);
    }
    w::IOsDirName(u.start_folder);
    Init_Directories();
    Reset_Plot_Styles();

    const std::string path = Preferences_File_Path("global");
    const bool found = rt::file_exists(path);
    bool failed = false;
    std::string message;
    if (found) {
        failed = true;
        Read_Preferences_File(path, failed, message);
        if (failed) {
            Reset_Plot_Styles();
        } else {
            u.window_width = p.window_width;
            u.window_height = p.window_height;
        }
    } else {
        Reset_Plot_Styles();
    }

    Register_Plotter_Resources();
    w::WindowOpen(-1, -1, u.window_width, u.window_height, Main_Menu,
                  std::string(trim(c.ProgramName)) + " " + std::string(trim(c.VersionText)) +
                      "-2012",
                  Toolbar_Start);
    const std::array<int, 5> parts = {4500, 1500, 1500, 1500, 1000};
    w::WindowStatusBarParts(parts);
    Read_Recent_Files();
    Update_Recent_Files_Menu();
    const std::string cr = "\r";
    // A first start has no preferences file yet: that is no error, so the defaults come with a
    // note in the status bar, not a box. A file that cannot be read still has its box.
    if (found && failed)
        w::WMessageBox(w::OKOnly, w::StopIcon, 1,
                       "ERROR: loading preferences file." + cr + std::string(trim(message)) + cr +
                           "Default preferences will be used",
                       "Loading preferences file");
    Plot_Empty();
    Close_All_Profiles();
    Set_Menus_Initial();
    Plot_Empty();
    w::WindowSelect(0);
    if (!found)
        w::WindowOutStatusBar(1, "No preferences file: the defaults are used");
    Open_Command_Line_File(u.command_line_file);
}

void Open_Command_Line_File(const std::string &name) {
    if (trim(name).empty())
        return;
    // A relative name is the start folder's, not the last working folder's.
    w::IOsDirChange(Start_Up.start_folder);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        w::WMessageBox(w::OKOnly, w::StopIcon, 1, "ERROR: Unkown Data File format",
                       "Curvista-2006");
        return;
    }
    const std::string ext = lkrn_text::lower(std::string(trim(name.substr(dot + 1))).substr(0, 6));
    const int length = static_cast<int>(trim(name).size());
    if (ext == "prf" || ext == "zlt") {
        Open_Prf_File(name, length);
        Plot_ReMake();
        Start_Up.opened_from_command_line = false;
    } else {
        // Any other pattern goes where File > Open takes it, read in its extension's format
        // or the one the user picks; a name that is no file is refused with the reason.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::string(trim(name)), ec)) {
            const std::string whole =
                (std::filesystem::current_path(ec) / std::string(trim(name))).string();
            w::WMessageBox(w::OKOnly, w::StopIcon, 1,
                           "ERROR in file: " + std::string(trim(name)) + "\r The file " + whole +
                               " doesn't exist",
                           "Curvista-2006");
            return;
        }
        Open_Data_Files(name, length);
        Plot_ReMake();
    }
}

void Curvista_Message_Loop() {
    while (!Program_Ends) {
        w::WMessage(Kit_Message.kind, Kit_Message.message);
        const int win = Kit_Message.message.win;
        const auto &s = Plot_State;
        if (win == 0)
            Ihand_WinRoot();
        else if (s.QuickViewOpen && win == s.QuickViewWindow)
            ihand_winqvprf();
        else if (s.EditorWindow != 0 && win == s.EditorWindow)
            Ihand_WinEditor();
        else if (win == Clipboard_Dialog)
            Ihand_WinClipboard();
        else if (win == HklGen_Dialog)
            HKLGen_Dialog_Handler();
    }
}

void Main_Window_Command(int id) {
    Kit_Message.kind = w::MenuSelect;
    Kit_Message.message = {};
    Kit_Message.message.value1 = id;
    Ihand_WinRoot();
}

namespace {
void run_from(std::vector<std::function<void()>> steps, std::size_t k) {
    if (k >= steps.size())
        return;
    w::WMessageLater(300, [steps = std::move(steps), k]() mutable {
        steps[k]();
        run_from(std::move(steps), k + 1);
    });
}
} // namespace

void Run_In_Loop(std::vector<std::function<void()>> steps) {
    run_from(std::move(steps), 0);
}

void Post_Message(int itype, int win, int value1, int value2) {
    w::Win_Message m;
    m.win = win;
    m.value1 = value1;
    m.value2 = value2;
    w::WMessagePost(itype, m);
}

int curvista2006_main(int argc, char **argv) {
    return kit::kit_main(argc, argv, [argc, argv] {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        // "--screenshots FOLDER [GSAS-FILE [GDF-FILE ...]]": pictures of the window for review
        // by eye, the empty plotter, the pattern of the file and the generic plots of the
        // further files, then the end.
        if (arguments.size() >= 2 && arguments[0] == "--screenshots") {
            const std::string folder = arguments[1];
            const std::string pattern = arguments.size() >= 3 ? arguments[2] : "";
            if (!Detector_Pictures)
                Plot_Fault(Detector_Pictures_Missing);
            // Nobody answers boxes here: every one is taken as OK.
            kit::script_kit([](const kit::Kit_Request &) { return kit::Kit_Answer{}; },
                            [](const kit::Kit_Request &) {});
            Curvista_Start({});
            int written = kit::save_window_pictures(folder, "curvista-2006-start");
            written += Detector_Pictures(folder);
            if (!pattern.empty()) {
                auto &l = Profile_List;
                lkrn_patterns::Read_Pattern(pattern, l.Profiles[0], "GSAS");
                if (lkrn_patterns::ERR_Patterns) {
                    lkrn_gui_messages::Error_Message(lkrn_patterns::ERR_Patterns_Mess);
                    w::WindowClose();
                    return 1;
                }
                l.ProfileInfos[0].file_name = std::filesystem::path(pattern).filename().string();
                l.ProfileInfos[0].kind = "DATA";
                l.nperfiles = 1;
                // Its x space, as opening it from the File menu sets it.
                const std::string space(trim(l.Profiles[0].scattering_variable));
                Set_Axis_Labels(space.empty() ? "2theta" : space);
                Plot_ReMake();
                written += kit::save_window_pictures(folder, "curvista-2006-pattern");
                // The label box as the mouse draws it, line 1 at the bottom.
                const auto &s = Plot_State;
                const std::array<std::string, 3> lines = {"label of line 1", "label of line 2",
                                                          "label of line 3"};
                Draw_Info_Box(0.5f * (s.Xmin + s.Xmax), 0.5f * (s.Ymin + s.Ymax), 3, 30, lines);
                written += kit::save_window_pictures(folder, "curvista-2006-labels");
                Open_Preferences_Dialog();
                written += kit::save_window_pictures(folder, "curvista-2006-preferences");
                Close_Preferences_Dialog();
                written += model3d_pictures(folder, pattern);
                written += fit_pictures(folder);
            }
            // Further files: generic data files, each drawn in the generic window.
            if (arguments.size() >= 4) {
                Open_Generic_Window();
                for (std::size_t k = 3; k < arguments.size(); ++k) {
                    // The window laid out first.
                    for (int itype = 1; itype != 0;) {
                        w::Win_Message m;
                        w::WMessagePeek(itype, m);
                    }
                    int status = 0;
                    Read_Gdf_File(arguments[k], status);
                    if (status != 0)
                        continue;
                    Redraw_Generic_Plot();
                    written += kit::save_window_pictures(
                        folder, "curvista-2006-generic-" +
                                    std::filesystem::path(arguments[k]).stem().string());
                }
                w::WindowCloseChild(Generic_Graphics_State.window);
            }
            w::WindowClose();
            return written > 0 ? 0 : 1;
        }
        Curvista_Start(arguments);
        Curvista_Message_Loop();
        return 0;
    });
}

} // namespace lkrn_plotter
