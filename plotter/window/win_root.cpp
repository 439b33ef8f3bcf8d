#include "plotter/window/win_root.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/dialogs/numor_files.h"
#include "plotter/dialogs/pattern_export.h"
#include "plotter/dialogs/prf_open.h"
#include "plotter/dialogs/raw_data_open.h"
#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/drawing/plot_graph3d.h"
#include "plotter/drawing/plot_print.h"
#include "plotter/files/xspace.h"
#include "plotter/fitting/fit_pik_window.h"
#include "plotter/fitting/fit_start_dialogs.h"
#include "plotter/fitting/peak_files.h"
#include "plotter/fitting/peak_fit_runs.h"
#include "plotter/fitting/search_dialogs.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/profiles/profile_efficiency.h"
#include "plotter/profiles/profile_order.h"
#include "plotter/profiles/profile_regions.h"
#include "plotter/profiles/profile_shifts.h"
#include "plotter/profiles/profile_smoothing.h"
#include "plotter/profiles/profile_sums.h"
#include "plotter/profiles/profile_views.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/external_programs.h"
#include "plotter/window/generic_window.h"
#include "plotter/window/hkl_gen.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/mouse_edit.h"
#include "plotter/window/mouse_graphs.h"
#include "plotter/window/plot_menus.h"
#include "plotter/window/preferences_dialog.h"
#include "plotter/window/quick_view.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

auto &S = Plot_State;
auto &L = Profile_List;

using Plain_Operation = void (*)();
// An operation that reports an error flag and a message ("Cancelled" for a dialog the user
// cancelled).
using Checked_Operation = void (*)(bool &error, std::string &message);
// A dialog that fills the selection of profiles and may ask for a pick.
using Pick_Dialog = void (*)(bool &pick, std::vector<int> &selection, bool &error,
                             std::string &message);

// ---- Conventions of the command tables -----------------------------------------------------

// Errors that end the command: shown unless the dialog was cancelled.
bool ended(bool error, const std::string &message) {
    if (!error)
        return false;
    if (trim(message) != "Cancelled")
        Error_Message(trim(message));
    return true;
}

// Errors that are shown and the command goes on.
void shown(bool error, const std::string &message) {
    if (error)
        Error_Message(trim(message));
}

void status(int part, std::string_view text) {
    w::WindowOutStatusBar(part, text);
}

bool mode_is(std::string_view m) {
    return trim(S.PlotMode) == m;
}

// The file dialog of one file to open; the current folder follows the chosen file.
bool choose_file(std::string_view filter, std::string_view title, std::string &name) {
    name.clear();
    w::WSelectFile(filter, w::LoadDialog, name, title);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return false;
    if (const auto slash = name.rfind(Plot_Config.PathSeparator); slash != std::string::npos)
        w::IOsDirChange(name.substr(0, slash == 0 ? 1 : slash));
    return true;
}

// The profile grid of the plots of several profiles over the view's x range.
bool grid_checked() {
    bool failed = false;
    std::string message;
    Build_Profile_Grid(S.Xmin, S.Xmax, S.FirstContourProfile, S.LastContourProfile, failed,
                       message);
    if (failed) {
        Error_Message("ERROR: " + std::string(trim(message)));
        return false;
    }
    return true;
}

void show_angles() {
    status(3, " Rotation : " + std::string(trim(rt::write_fmt("(f8.2)", {S.Rotation}))));
    status(4, " Elevation : " + std::string(trim(rt::write_fmt("(f8.2)", {S.Elevation}))));
}

void numor_folder_step() {
    if (S.NumorFolderSet)
        return;
    std::string here;
    w::IOsDirName(here);
    if (here.empty() || here.back() != Plot_Config.PathSeparator)
        here += Plot_Config.PathSeparator;
    Plot_Config.NumorFolder = here;
    S.NumorFolderSet = true;
}

// ---- File menu ---------------------------------------------------------------------------

void Cmd_Open_Pattern() {
    Open_Data_Files(std::string(), 0);
    Plot_ReMake();
}

void Cmd_Open_Prf() {
    std::string name;
    if (choose_file("Input PRF File (*.prf)|*.prf;*.zlt|", "Select PRF files to open", name))
        Open_Prf_File(name, static_cast<int>(trim(name).size()));
    Plot_ReMake();
}

void Cmd_Open_Buffer() {
    Load_Buffer_File(std::string());
    Plot_ReMake();
}

void Cmd_Open_Raw_Data() {
    std::string name;
    if (choose_file("Input RawData File (*.tq2,*.hq4,*.tq2o)|*.tq2;*.hq4|",
                    "Select RawData file to open", name))
        Open_Raw_Data_File(name);
    Plot_ReMake();
}

void Cmd_Open_Numors() {
    numor_folder_step();
    Open_Numor_Files();
    Plot_ReMake();
}

void Cmd_Numors_By_Options() {
    numor_folder_step();
    Load_Numors_By_Options();
    Plot_ReMake();
}

void Cmd_Numor_Headers() {
    numor_folder_step();
    Show_Numor_Headers();
}

void Cmd_Export_Free() {
    Export_Free_Format_File();
}
void Cmd_Export_Xys() {
    Export_Xys_File();
}
void Cmd_Save_Buffer() {
    Save_Buffer_File();
}
void Cmd_Export_Graphics() {
    Export_Plot_Graphics();
}
void Cmd_Print() {
    Print_Plot();
}

void Cmd_Quick_View() {
    w::WMenuSetState(40030, w::ItemEnabled, 0);
    Open_QuickView_Window();
    S.QuickViewOpen = true;
}

void Cmd_Curvista_2D() {
    if (!Detector_Mode_Hook)
        Plot_Fault(Detector_Mode_Missing);
    Detector_Mode_Hook();
    S.DetectorModeUsed = true;
}

void Cmd_Generic_Graphs() {
    Generic_Graphics_Main(0);
    w::WindowSelect(0);
    Plot_ReMake();
}

void Cmd_Reset() {
    Close_All_Profiles();
    Set_Menus_Initial();
    Plot_Empty();
}

void open_recent(int k) {
    Open_File_By_Extension(Plot_Config.RecentFiles[k]);
    Plot_ReMake();
}
void Cmd_Recent_1() {
    open_recent(0);
}
void Cmd_Recent_2() {
    open_recent(1);
}
void Cmd_Recent_3() {
    open_recent(2);
}
void Cmd_Recent_4() {
    open_recent(3);
}
void Cmd_Recent_5() {
    open_recent(4);
}

// ---- Plot menu ---------------------------------------------------------------------------

void Cmd_Focus() {
    Autoscale_Y_Window();
    if (!mode_is("single") && !mode_is("multi") && !mode_is("calculation"))
        Plot_Fault("Fault: vuviz_win_root/ihand_win_root/017 focus no permited");
    Plot_Draw();
}

void Cmd_View_Centred() {
    S.ViewTargetCentred = !S.ViewTargetCentred;
    w::WMenuSetState(40111, w::ItemChecked, S.ViewTargetCentred ? 1 : 0);
    Plot_Draw();
}

void Cmd_Graph_2D() {
    Set_Menus_Multi();
    plot_graph2d(L.nperfiles, S.Xmin, S.Xmax, S.Ymin, S.Ymax);
}

void Cmd_Graph_3D() {
    Set_Menus_Graph3D();
    S.Rotation = 0.0f;
    S.Elevation = 22.0f;
    Plot_Stacked3D(L.nperfiles, S.Xmin, S.Xmax, S.DataYmin, S.DataYmax, S.Rotation, S.Elevation);
    show_angles();
}

void Cmd_Graph_Contour() {
    if (!grid_checked())
        return;
    Set_Menus_Graph2DContour();
    Plot_Contour(S.Xmin, S.Xmax, S.FirstContourProfile, S.LastContourProfile);
}

void Cmd_Graph_Surface() {
    if (!grid_checked())
        return;
    Set_Menus_Graph3DSurf();
    S.Rotation = 0.0f;
    S.Elevation = 22.0f;
    Plot_Surface3D(S.Rotation, S.Elevation);
    show_angles();
}

void Cmd_OpenGL_Model() {
    if (!grid_checked())
        return;
    vuviz_3dmodel::Model3D_Main();
}

// ---- Profiles menu -----------------------------------------------------------------------

void Cmd_Shift() {
    bool error = false;
    std::string message;
    Shift_Profiles(error, message);
    if (ended(error, message))
        return;
    Plot_ReMake();
}

// The offset and scaling commands: a dialog fills the selection and may ask for a pick.
void pick_command(Pick_Dialog dialog, int move_mode, const char *prompt) {
    S.SelectedProfiles.assign(static_cast<std::size_t>(L.nperfiles), 0);
    bool pick = false, error = false;
    std::string message;
    dialog(pick, S.SelectedProfiles, error, message);
    if (error && trim(message) != "Cancelled")
        Error_Message(trim(message));
    if (pick) {
        S.MoveMode = move_mode;
        if (prompt)
            status(1, prompt);
    }
    Plot_Draw();
}

void Cmd_Offset_Align() {
    pick_command(Offset_Align_Profiles, 3, nullptr);
}
void Cmd_Scaling_X() {
    pick_command(Scale_X_Profiles, 5, "Select pivot reference point to scaling X");
}
void Cmd_Scaling_Y() {
    pick_command(Scale_Y_Profiles, 4, "Select pivot reference point to scaling Y");
}

// An operation with error flag and message: errors end the command, else the redraw.
void checked(Checked_Operation op, void (*redraw)()) {
    bool error = false;
    std::string message;
    op(error, message);
    if (ended(error, message))
        return;
    redraw();
}

void Cmd_Focus_Profile() {
    checked(Focus_Dialog, Plot_Draw);
}
void Cmd_Normalize() {
    checked(Normalize_Profiles, Plot_ReMake);
}

void Cmd_Copy_Profile() {
    const int n = L.nperfiles;
    // The list is full: the copy has no slot to go to.
    if (n >= Max_Profiles) {
        Error_Message(Max_Profiles_Message);
        return;
    }
    Diffraction_Pattern &copy = L.Profiles[n];
    Profile_Info &info = L.ProfileInfos[n];
    Clear_Profile(copy);
    Clear_Profile_Info(info);
    Copy_Profile(L.Profiles[0], copy);
    Copy_Profile_Info(L.ProfileInfos[0], info);
    copy.title = ("Copy of " + std::string(trim(L.ProfileInfos[0].file_name))).substr(0, 180);
    info.file_name = "<copy>";
    info.kind = "COPY";
    L.nperfiles = n + 1;
    Plot_ReMake();
}

void draw_after(Plain_Operation op) {
    op();
    Plot_Draw();
}
void remake_after(Plain_Operation op) {
    op();
    Plot_ReMake();
}

void Cmd_Show() {
    draw_after(ShowProfile_Config);
}
void Cmd_Sorting() {
    draw_after(Sort_Profiles);
}
void Cmd_Delete() {
    remake_after(Delete_Profiles);
}

// ---- Options menu ------------------------------------------------------------------------

void Cmd_Select_Excluded() {
    S.MoveMode = 2;
    w::WMenuSetState(40110, w::ItemEnabled, 0);
}

void Cmd_Insert_Excluded() {
    bool failed = false;
    std::string message;
    Add_Excluded_Region(0.0f, 0.0f, failed, message);
    if (ended(failed, message))
        return;
    Plot_ReMake();
}

void Cmd_Admin_Excluded() {
    remake_after(Excluded_Regions_Dialog);
}
void Cmd_Playing() {
    draw_after(Play_Profiles);
}
void Cmd_Preferences() {
    Preferences_Dialog(0);
}

// ---- X space menu ------------------------------------------------------------------------

void convert_to(const char *target, bool refused_when_mixed) {
    if (refused_when_mixed && S.MixedScatVar) {
        Error_Message("Profiles with diferent scat_var were loaded." + std::string("\r") +
                      "Unable to converter xspace to scar_var of origin.");
        return;
    }
    bool error = false;
    std::string message;
    Convert_Xspace(target, error, message);
    shown(error, message);
    Plot_ReMake();
}

void Cmd_To_2theta() {
    convert_to("2theta", true);
}
void Cmd_To_TOF() {
    convert_to("TOF", true);
}
void Cmd_To_D() {
    convert_to("d-space", false);
}
void Cmd_To_Q() {
    convert_to("q-space", false);
}
void Cmd_To_S() {
    convert_to("s-space", false);
}
void Cmd_Wavelength() {
    bool error = false;
    Xspace_Wavelength_Grid(error);
}
void Cmd_Dtt() {
    bool error = false;
    Xspace_Dtt_Grid(error);
}

// ---- Calculations menu -------------------------------------------------------------------

void Cmd_Summation() {
    bool error = false;
    std::string message;
    Sum_Average_Profiles(0, error, message);
    if (ended(error, message))
        return;
    Plot_ReMake();
}

void Cmd_Average() {
    bool error = false;
    std::string message;
    Sum_Average_Profiles(1, error, message);
    if (error && trim(message) != "Cancelled")
        Error_Message(trim(message));
    Plot_Draw();
}

void Cmd_Difference() {
    checked(Difference_Profiles, Plot_ReMake);
}
void Cmd_Multiply() {
    checked(Multiply_Y_Shift_X_Dialog, Plot_Draw);
}
void Cmd_Efficiency() {
    checked(Efficiency_Correction, Plot_Draw);
}

void smoothing(Plain_Operation op) {
    op();
    if (L.nperfiles > 1)
        Set_Menus_Multi();
    Plot_Draw();
}
void Cmd_Fourier() {
    smoothing(Fourier_Filter_Profiles);
}
void Cmd_Polynomial() {
    smoothing(Smooth_Profiles);
}

// Profile fitting.
constexpr const char *Fit_Range_Prompt =
    "Select the range for fitting procedure on two Background points";

void Cmd_Fit_Enable() {
    if (S.FitResetPending) {
        Reset_Fit_Model();
        S.FitResetPending = false;
    }
    Set_Menus_Mouse_Mode(1);
    status(1, Fit_Range_Prompt);
    Plot_Draw();
}

void uncheck_auto_fit() {
    if (w::WMenuGetState(40194, w::ItemChecked) != 0)
        w::WMenuSetState(40194, w::ItemChecked, 0);
}

void Cmd_Fit_Disable() {
    uncheck_auto_fit();
    Set_Menus_Mouse_Mode(0);
    Set_Menus_Single(-1);
    Fit_Model.fit_done = false;
    L.PrfLoaded = false;
    lkrn_gui_messages::Close_Info_Window();
    status(1, " ");
    Plot_Draw();
}

void Cmd_Fit_Auto() {
    w::WMenuSetState(40194, w::ItemChecked, 1);
    status(1, "Insert or delete peaks can be done before fitting procedure");
    Peaks_Search_In_Range();
    S.FitRangeSearched = true;
    S.PeaksAutoDetected = true;
    Plot_Draw();
}

// The fit of profile 1 by its scattering variable; its files go beside the pattern.
void run_fit() {
    const Profile_Info &info = L.ProfileInfos[0];
    const std::string file = trim(info.file_folder).empty()
                                 ? std::string(trim(info.file_name))
                                 : std::string(trim(info.file_folder)) + Plot_Config.PathSeparator +
                                       std::string(trim(info.file_name));
    const std::string var = lkrn_string_utilities::l_case(
        std::string(trim(L.Profiles[0].scattering_variable)).substr(0, 20));
    int failed = 0;
    bool error = true;
    if (var == "2theta" || var == "distance") {
        Cwl_Fit_Start_Dialog(error);
        if (!error)
            Cwl_Profile_Fitting(file, L.Profiles[0], failed);
    } else if (var == "tof") {
        Tof_Fit_Start_Dialog(error);
        if (!error)
            Tof_Profile_Fitting(file, L.Profiles[0], failed);
    } else {
        Error_Message("Fitting procedure is not available for this type of data");
    }
}

void Cmd_Fit_Run() {
    const auto &f = Fit_Model;
    if (!S.FitRangeSearched && f.n_bg_points >= 2 && f.n_picked >= 1) {
        Peaks_Search_In_Range();
        S.FitRangeSearched = true;
    }
    run_fit();
}

void Cmd_Fit_From_Pik() {
    std::string name;
    if (!choose_file("Input PIK/NEW File (*.pik,*.new)|*.pik;*.new|", "Select PIK/NEW file to open",
                     name))
        return;
    bool error = true;
    Read_Pik_File(name, error);
    if (error) {
        Error_Message("Error Reading the PIK file!");
        return;
    }
    S.FitRangeSearched = true;
    run_fit();
}

void Cmd_Fit_Clear() {
    uncheck_auto_fit();
    L.nperfiles = 1;
    L.PrfLoaded = false;
    S.PeaksAutoDetected = false;
    Fit_Model.n_bg_points = 0;
    lkrn_gui_messages::Close_Info_Window();
    Reset_Fit_Model();
    S.FitResetPending = true;
    status(1, Fit_Range_Prompt);
    Plot_Draw();
}

// Peak detection and background points.
void Cmd_Peaks_Enable() {
    S.InsertPeak = S.DeletePeak = false;
    Set_Menus_Mouse_Mode(2);
    status(1, "Peaks allocation: ");
    Plot_Draw();
}

void Cmd_Edit_Disable() {
    Set_Menus_Mouse_Mode(0);
    Set_Menus_Single();
    w::WCursorShape(w::CurArrow);
    status(1, " ");
    Plot_Draw();
}

void Cmd_Peaks_Auto() {
    bool error = false;
    std::string message;
    Auto_Peaks_Search(error, message);
    S.PeaksAutoDetected = true;
    if (ended(error, message))
        return;
    Plot_Draw();
}

void Cmd_Satellites() {
    checked(Auto_Satellite_Search, Plot_Draw);
}

void Cmd_Peaks_Clear() {
    Fit_Model.n_picked = 0;
    S.PeaksAutoDetected = false;
    Plot_Draw();
}

void Cmd_Insert_Peak() {
    S.InsertPeak = true;
    S.DeletePeak = false;
    w::WCursorShape(w::CurCrossHair);
    status(1, "Peaks allocation: Insert peak");
}

void Cmd_Delete_Peak() {
    S.DeletePeak = true;
    S.InsertPeak = false;
    w::WCursorShape(w::CurCrossHair);
    status(1, "Peaks allocation: Delete peak");
}

void Cmd_Peaks_Free_Format() {
    bool error = false;
    std::string message, written;
    Save_Peaks_File("FreeFormat", error, message, written);
    ended(error, message);
}

void Cmd_Background_Enable() {
    S.InsertBackgroundPoint = S.DeleteBackgroundPoint = false;
    Set_Menus_Mouse_Mode(3);
    status(1, "Background allocation: ");
    Plot_Draw();
}

void Cmd_Background_Auto() {
    checked(Auto_Background_Search, Plot_Draw);
}

void Cmd_Background_Clear() {
    Fit_Model.n_bg_points = 0;
    Plot_Draw();
}

void Cmd_Insert_Point() {
    S.InsertBackgroundPoint = true;
    S.DeleteBackgroundPoint = false;
    w::WCursorShape(w::CurCrossHair);
    status(1, "Background allocation: Insert point");
}

void Cmd_Delete_Point() {
    S.DeleteBackgroundPoint = true;
    S.InsertBackgroundPoint = false;
    w::WCursorShape(w::CurCrossHair);
    status(1, "Background allocation: Delete point");
}

void Cmd_Save_Background() {
    bool error = false;
    std::string message;
    Save_Background_Points(error, message);
    ended(error, message);
}

// ---- Outside programs, documents, tools ----------------------------------------------------

void Cmd_External() {
    Run_External_Command(Kit_Message.message.value1);
}

void Cmd_Hkl_Gen() {
    bool error = false;
    std::string message;
    HKLGen_Setup_Dialog(error, message);
    if (ended(error, message))
        return;
    if (S.HklDialogOpen)
        return;
    Set_Menus_Mouse_Mode(4);
    HKLGen_Show_Dialog();
    S.HklDialogOpen = true;
}

constexpr int Line_Items[4] = {40216, 40217, 40218, 40219};

void Cmd_Lines_Enable() {
    S.SpectralLines = true;
    w::WMenuSetState(40220, w::ItemEnabled, 0);
    w::WMenuSetState(40221, w::ItemEnabled, 1);
    for (int id : Line_Items)
        w::WMenuSetState(id, w::ItemEnabled, 1);
    w::WMenuSetState(40215, w::ItemChecked, 1);
    const auto &c = L.Profiles[0].conversion;
    if (c[0] < 0.1f || c[1] < 0.1f || c[3] < 0.1f)
        Spectral_Lines_Dialog();
}

void Cmd_Lines_Disable() {
    S.SpectralLines = false;
    w::WMenuSetState(40220, w::ItemEnabled, 1);
    w::WMenuSetState(40221, w::ItemEnabled, 0);
    for (int id : Line_Items) {
        w::WMenuSetState(id, w::ItemChecked, 0);
        w::WMenuSetState(id, w::ItemEnabled, 0);
    }
    w::WMenuSetState(40215, w::ItemChecked, 0);
    S.SpectralLineFlags.fill(0);
}

void Cmd_Line_Toggle() {
    const int id = Kit_Message.message.value1;
    const int now = w::WMenuGetState(id, w::ItemChecked) != 0 ? 0 : 1;
    w::WMenuSetState(id, w::ItemChecked, now);
    S.SpectralLineFlags[id - Line_Items[0]] = now;
}

void Cmd_Lines_Settings() {
    Spectral_Lines_Dialog();
}

constexpr int About_Name = 1230, About_Version = 1231, About_Icon = 1288;

void register_about_dialog() {
    using K = lkrn_gui_kit::Field_Kind;
    lkrn_gui_kit::Dialog_Resource about;
    about.number = About_Dialog;
    about.caption = "About";
    about.fields = {{About_Icon, K::Picture, ""},
                    {About_Name, K::Label, ""},
                    {About_Version, K::Label, ""},
                    {1, K::Push_Button, "OK"}};
    about.companion.rows = {{{About_Icon, About_Name}}};
    about.companion.default_button = 1;
    lkrn_gui_kit::register_dialog(about);
}

// Icon 2001, the program's picture: a powder pattern of three peaks with its reflection
// ticks, drawn once into a bitmap of its own.
int program_icon() {
    static int icon = 0;
    if (icon != 0)
        return icon;
    w::WBitmapCreate(icon, 32, 32);
    w::IGrSelect(w::DrawBitmap, icon);
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 32, 32);
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(16777215);
    w::IGrRectangle(0, 0, 32, 32);
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(0);
    w::IGrRectangle(0, 0, 31, 31);
    constexpr float centres[3] = {9, 17, 24}, heights[3] = {20, 12, 16};
    std::array<float, 29> x{}, y{};
    for (int k = 0; k < 29; ++k) {
        x[k] = 2.0f + static_cast<float>(k);
        y[k] = 7;
        for (int p = 0; p < 3; ++p)
            y[k] += heights[p] * std::exp(-std::pow((x[k] - centres[p]) / 1.3f, 2.0f));
    }
    w::IGrColourN(65536 * 255);
    w::IGrPolyLine(x, y, 29);
    w::IGrColourN(256 * 160);
    for (float c : centres)
        w::IGrJoin(c, 2, c, 5);
    // The main window's drawing continues on its own target.
    w::IGrSelect(w::DrawWin, 0);
    return icon;
}

} // namespace

void Plotter_About_Dialog() {
    const auto &c = Plot_Config;
    if (!lkrn_gui_kit::find_dialog(About_Dialog))
        register_about_dialog();
    const int icon = program_icon();
    w::WDialogLoad(About_Dialog);
    w::WDialogPutString(About_Name, lkrn_text::fit(c.ProgramName, 30));
    w::WDialogPutString(About_Version,
                        lkrn_text::fit(c.VersionText, 30) + lkrn_text::fit(c.DateText, 30));
    w::WDialogPutBitmap(About_Icon, icon);
    w::WDialogShow(-1, -1, 0, w::Modal);
    w::WDialogUnload(About_Dialog);
}

namespace {

// ---- Tool-bar commands -----------------------------------------------------------------------

void Cmd_Drag_On() {
    w::WCursorShape(w::CurMove);
    w::WMenuSetState(40113, w::ItemEnabled, 1);
    w::WMenuSetState(40105, w::ItemEnabled, 0);
    S.MoveMode = 1;
}

void Cmd_Drag_Off() {
    w::WCursorShape(w::CurArrow);
    w::WMenuSetState(40113, w::ItemEnabled, 0);
    w::WMenuSetState(40105, w::ItemEnabled, 1);
    S.MoveMode = 0;
}

// The navigation buttons act on the 2D plot only.
void navigation_allowed(bool permitted_spelling) {
    if (mode_is("single") || mode_is("multi") || mode_is("calculation"))
        return;
    Plot_Fault(permitted_spelling ? "/Fault: /vuviz_win_root/ihand_winroot/035 Op. not permitted"
                                  : "/Fault: /vuviz_win_root/ihand_winroot/035 Op. not permited");
}

void shift_x(float dx) {
    S.Xmin += dx;
    S.Xmax += dx;
    Plot_Draw();
}

void Cmd_Left() {
    navigation_allowed(true);
    shift_x(-0.1f * (S.Xmax - S.Xmin));
}
void Cmd_Right() {
    navigation_allowed(true);
    shift_x(0.1f * (S.Xmax - S.Xmin));
}
void Cmd_All_Left() {
    navigation_allowed(true);
    shift_x(S.DataXmin - S.Xmin);
}
void Cmd_All_Right() {
    navigation_allowed(true);
    shift_x(S.DataXmax - S.Xmax);
}

void shift_y(float dy) {
    S.Ymin += dy;
    S.Ymax += dy;
    Plot_Draw();
}
void Cmd_Go_Up() {
    navigation_allowed(false);
    shift_y(-0.05f * (S.Ymax - S.Ymin));
}
void Cmd_Go_Down() {
    navigation_allowed(false);
    shift_y(0.05f * (S.Ymax - S.Ymin));
}

void widen_x(float fraction) {
    const float d = fraction * (S.Xmax - S.Xmin);
    S.Xmax += d;
    S.Xmin -= d;
    Plot_Draw();
}
void Cmd_Contract() {
    navigation_allowed(false);
    widen_x(0.05f);
}
void Cmd_Expand() {
    navigation_allowed(false);
    widen_x(-0.05f);
}

void Cmd_Sequential_Results() {
    Generic_Graphics_Main(-1);
}

void Cmd_Exit() {
    Exit_Sequence();
}

// ---- The table -------------------------------------------------------------------------------

struct Command_Row {
    int command;
    Command_Action action;
};

// Every command with an action, by menu.
constexpr Command_Row Command_Rows[] = {
    // File
    {40014, Cmd_Open_Pattern},      // "Open Pattern file (*.dat)"
    {40016, Cmd_Open_Prf},          // "Open Rietveld/Profile file (*.prf)"
    {40015, Cmd_Open_Buffer},       // "Open Buffer file (*.buf)"
    {40157, Cmd_Open_Raw_Data},     // raw-data file
    {40212, Cmd_Open_Numors},       // numor files
    {40211, Cmd_Numors_By_Options}, // instrument and numors
    {40210, Cmd_Numor_Headers},     // "View Header Numor..."
    {40208, Cmd_Export_Free},       // "Free Format File (.dat)"
    {40209, Cmd_Export_Xys},        // "XY / XYS Data File (.xys)"
    {40009, Cmd_Save_Buffer},       // "Save Buffer file..."
    {40044, Cmd_Export_Graphics},   // "Save Graphic into file..."
    {40030, Cmd_Quick_View},        // "Quick View PRF"
    {40169, Cmd_Curvista_2D},       // "Curvista 2D"
    {40179, Cmd_Generic_Graphs},    // "Curvista Generic Graphs"
    {40122, Cmd_Print},             // "Print..."
    {40019, Cmd_Reset},             // "Reset"
    {40038, Cmd_Recent_1},          // recent file 1
    {40067, Cmd_Recent_2},
    {40068, Cmd_Recent_3},
    {40069, Cmd_Recent_4},
    {40070, Cmd_Recent_5},
    {40005, Cmd_Exit}, // "E&xit"
    // Plot
    {40021, Cmd_Focus},         // "Focus"
    {40111, Cmd_View_Centred},  // "View target at centre"
    {40027, Cmd_Graph_2D},      // "Graph 2D"
    {40028, Cmd_Graph_3D},      // "Graph 3D"
    {40031, Cmd_Graph_Contour}, // "Graph 2D Contour"
    {40125, Cmd_Graph_Surface}, // "Graph 3D Surface"
    {40022, Cmd_OpenGL_Model},  // "OpenGL 3D model"
    // Profiles
    {40141, Cmd_Shift},         // "Shift"
    {40149, Cmd_Offset_Align},  // "Offset/Align"
    {40124, Cmd_Scaling_X},     // "Scaling X"
    {40115, Cmd_Scaling_Y},     // "Scaling Y"
    {40036, Cmd_Focus_Profile}, // "Focus Profile"
    {40026, Cmd_Normalize},     // "Normalize(Monitor)"
    {40102, Cmd_Copy_Profile},  // "Copy profile"
    {40023, Cmd_Show},          // "Show"
    {40025, Cmd_Sorting},       // "Sorting"
    {40037, Cmd_Delete},        // "Delete"
    // Options
    {40110, Cmd_Select_Excluded}, // "Select excluded regions"
    {40151, Cmd_Insert_Excluded}, // "Insert excluded regions"
    {40034, Cmd_Admin_Excluded},  // "Admin excluded regions"
    {40158, Cmd_Playing},         // "Playing"
    {40033, Cmd_Preferences},     // "Preferences..."
    // X space
    {40042, Cmd_To_2theta},  // "2theta"
    {40043, Cmd_To_TOF},     // "Time (TOF)"
    {40017, Cmd_To_D},       // "d-space"
    {40089, Cmd_To_Q},       // "Q-space"
    {40081, Cmd_To_S},       // "s-space"
    {40087, Cmd_Wavelength}, // "Change wavelength"
    {40088, Cmd_Dtt},        // "Change ddt1/dtt2"
    // Calculations
    {40100, Cmd_Summation},         // "Summation"
    {40101, Cmd_Difference},        // "Difference"
    {40162, Cmd_Multiply},          // "Multiply Y / Shift X / Normalize"
    {40123, Cmd_Average},           // "Average"
    {40163, Cmd_Efficiency},        // "Apply Eff. Corr."
    {40020, Cmd_Fourier},           // "Fourier filtering"
    {40090, Cmd_Polynomial},        // "Polynomial filtering"
    {40095, Cmd_Fit_Enable},        // "Enable" (fitting)
    {40099, Cmd_Fit_Disable},       // "Disabled" (fitting)
    {40194, Cmd_Fit_Auto},          // "Auto detection" (fitting)
    {40225, Cmd_External},          // "Edit PIK-file"
    {40224, Cmd_Fit_From_Pik},      // "Load PIK/NEW file"
    {40146, Cmd_Fit_Clear},         // "Clear all" (fitting)
    {40150, Cmd_Fit_Run},           // "Start/Repeat Refinement"
    {40096, Cmd_Peaks_Enable},      // "Enable" (peaks)
    {40097, Cmd_Edit_Disable},      // "Disabled" (peaks)
    {40092, Cmd_Peaks_Auto},        // "Auto detection" (peaks)
    {40180, Cmd_Satellites},        // "Satellites detection"
    {40147, Cmd_Peaks_Clear},       // "Clear all" (peaks)
    {40093, Cmd_Insert_Peak},       // "Insert peak"
    {40094, Cmd_Delete_Peak},       // "Delete peak"
    {40010, Cmd_Peaks_Free_Format}, // "Free Format"
    {40098, Cmd_External},          // "Trinac Format"
    {40160, Cmd_External},          // "Ito Format"
    {40177, Cmd_External},          // "Vexpro Format"
    {40191, Cmd_External},          // "Treor Format"
    {40138, Cmd_Background_Enable}, // "Enable" (background)
    {40139, Cmd_Edit_Disable},      // "Disabled" (background)
    {40159, Cmd_Background_Auto},   // "Auto detection" (background)
    {40148, Cmd_Background_Clear},  // "Clear all" (background)
    {40144, Cmd_Insert_Point},      // "Insert point"
    {40145, Cmd_Delete_Point},      // "Delete point"
    {40002, Cmd_Save_Background},   // "Save background"
    // Ext. Applications
    {40128, Cmd_External}, // "Open Cmd window"
    {40132, Cmd_External}, // "Explorer"
    {40107, Cmd_External}, // "Text editor"
    {40213, Cmd_External}, // "Prepare a LKF file for Pairon"
    {40135, Cmd_External}, // "Run Kestrand"
    {40117, Cmd_External}, // "Run Vosil"
    {40129, Cmd_External}, // "Run GQueVALT"
    {40142, Cmd_External}, // "Run Orbisect"
    {40134, Cmd_External}, // "Run Denscope"
    {40108, Cmd_External}, // "Run Kestrand Studio"
    {40188, Cmd_External}, // "Run Trinac"
    {40192, Cmd_External}, // "Run Ito"
    {40178, Cmd_External}, // "Run Vexpro"
    {40193, Cmd_External}, // "Run Treor"
    {40197, Cmd_External}, // data-extraction program
    {40207, Cmd_External}, // "Run Pairon"
    // Tools
    {40154, Cmd_Hkl_Gen},        // "HKL Gen"
    {40220, Cmd_Lines_Enable},   // "Enable" (Spectral Lines)
    {40221, Cmd_Lines_Disable},  // "Disabled" (Spectral Lines)
    {40216, Cmd_Line_Toggle},    // "K-alpha1"
    {40217, Cmd_Line_Toggle},    // "K-alpha2"
    {40218, Cmd_Line_Toggle},    // "K-beta"
    {40219, Cmd_Line_Toggle},    // "L-alpha1 (W)"
    {40222, Cmd_Lines_Settings}, // "Settings"
    // Help
    {40082, Cmd_External},         // "Kestrand user's guide (ASCII)"
    {40085, Cmd_External},         // "PDF file"
    {40084, Cmd_External},         // "HTML format"
    {40086, Cmd_External},         // "Kestrand Studio user's guide"
    {40076, Cmd_External},         // "Curvista-2006 news?"
    {40121, Cmd_External},         // "KSnews Text Editor"
    {40156, Cmd_External},         // "KSnews HTML"
    {40130, Cmd_External},         // "Curvista-2006/Kestrand Web Site"
    {40080, Cmd_External},         // "Download Curvista-2006"
    {40079, Cmd_External},         // "Download Kestrand Suite"
    {40018, Plotter_About_Dialog}, // "About"
    // Tool-bar buttons
    {40104, Cmd_External},           // "Edit a PCR file"
    {40105, Cmd_Drag_On},            // "Shift all profiles graphically"
    {40113, Cmd_Drag_Off},           // end of dragging
    {40106, Cmd_Left},               // "Left"
    {40109, Cmd_Right},              // "Right"
    {40133, Cmd_All_Left},           // "All left"
    {40116, Cmd_All_Right},          // "Right" (to the end)
    {40118, Cmd_Go_Up},              // "Go Up"
    {40119, Cmd_Go_Down},            // "Go Down"
    {40136, Cmd_Contract},           // "Contract graph"
    {40137, Cmd_Expand},             // "Expand graph"
    {40155, Cmd_Sequential_Results}, // "View result of sequential refinements"
    {40161, Cmd_External},           // "Run Kestrand sequential refinement"
};

std::array<Command_Action, Command_Count> build_table() {
    std::array<Command_Action, Command_Count> t{};
    for (const Command_Row &r : Command_Rows)
        t[static_cast<std::size_t>(r.command - First_Command)] = r.action;
    return t;
}

const std::array<Command_Action, Command_Count> &table() {
    static const auto t = build_table();
    return t;
}

// ---- Mouse --------------------------------------------------------------------------------

void mouse_dispatch() {
    if (mode_is("single") || mode_is("multi")) {
        Plain_Operation const modes[6] = {MouseMovement_Default,    MouseMovement_DragPlot,
                                          MouseMovement_SelExclReg, MouseMovement_OffsetAlign,
                                          MouseMovement_ScalingY,   MouseMovement_ScalingX};
        if (S.MoveMode < 0 || S.MoveMode > 5)
            Plot_Fault(Unknown_MoveMode_Fault);
        modes[S.MoveMode]();
    } else if (mode_is("calculation")) {
        MouseMovement_Default();
    } else if (mode_is("graph2dcontour")) {
        MouseMovement_graph2dcontour();
    } else if (mode_is("graph3d") || mode_is("graph3dsurf")) {
        MouseMovement_graph3d();
    }
}

} // namespace

Command_Action Command_Of(int command) {
    if (command < First_Command || command > Last_Command)
        return nullptr;
    return table()[static_cast<std::size_t>(command - First_Command)];
}

int Command_Actions() {
    int n = 0;
    for (Command_Action a : table())
        n += a != nullptr;
    return n;
}

void Ihand_WinRoot() {
    switch (Kit_Message.kind) {
    case w::MenuSelect:
        if (Command_Action a = Command_Of(Kit_Message.message.value1))
            a();
        break;
    case w::MouseButDown:
    case w::MouseButUp:
    case w::MouseMove:
        mouse_dispatch();
        break;
    case w::Expose:
        Plot_Refresh();
        break;
    case w::Resize:
        Plot_Draw();
        break;
    case w::CloseRequest:
        Exit_Sequence();
        break;
    default:
        break;
    }
}

void Ihand_WinEditor() {
    auto &s = Plot_State;
    w::WindowSelect(s.EditorWindow);
    if ((Kit_Message.kind == w::PushButton && Kit_Message.message.value1 == 2) ||
        Kit_Message.kind == w::CloseRequest) {
        w::WindowCloseChild(s.EditorWindow);
        s.EditorWindow = 0;
    }
}

void Ihand_WinClipboard() {
    const bool close = (Kit_Message.kind == w::PushButton && Kit_Message.message.value1 == 1267) ||
                       Kit_Message.kind == w::CloseRequest;
    if (close) {
        w::WDialogSelect(Clipboard_Dialog);
        w::WDialogUnload();
        Plot_State.ClipboardDialogOpen = false;
    } else if (Kit_Message.kind == w::PushButton && Kit_Message.message.value1 == 1266) {
        w::WDialogSelect(Clipboard_Dialog);
        w::WDialogPutString(1264, " ");
    }
}

void Exit_Sequence() {
    std::string folder;
    w::IOsDirName(folder);
    Plot_Config.LastDirectory = std::string(trim(folder)).substr(0, 512);
    // Replaced only when complete: a failed write keeps the previous file; nothing is said.
    if (!trim(Plot_Config.SettingsFolder).empty())
        rt::replace_file_text(Settings_File("curvista.dir"),
                              std::string(trim(Plot_Config.LastDirectory)) + "\n");
    Write_Recent_Files();
    w::WindowClose();
    Program_Ends = true;
}

} // namespace lkrn_plotter
