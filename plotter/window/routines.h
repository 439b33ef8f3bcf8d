// The routines that the plotter's other parts provide to the main-window handler, the
// start-up and the mouse dispatch: file openers, profile tools, searches, fitting runs,
// dialogs, the detector, generic-graphics and 3D modes, and the mouse modes. Each is a
// pointer that stays empty (the command does nothing) until its part is built; that part
// sets it in Install_Plotter_Routines, and a test may set its own.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

// An operation that reports an error flag and a message ("Cancelled" for a dialog the user
// cancelled).
using Checked_Operation = void (*)(bool &error, std::string &message);
using Plain_Operation = void (*)();

struct Plotter_Routines {
    // Opening files (a blank name asks by the opener's own dialog).
    void (*Open_Data_Files)(const std::string &name, int length) = nullptr;
    void (*Open_Prf_File)(const std::string &name, int length) = nullptr;
    void (*Open_File_By_Extension)(const std::string &name) = nullptr;
    void (*Load_Buffer_File)(const std::string &name) = nullptr;
    void (*Open_Raw_Data_File)(const std::string &name) = nullptr;
    Plain_Operation Open_Numor_Files = nullptr;
    Plain_Operation Load_Numors_By_Options = nullptr;
    Plain_Operation Show_Numor_Headers = nullptr;
    // Saving and exporting.
    Plain_Operation Export_Free_Format_File = nullptr;
    Plain_Operation Export_Xys_File = nullptr;
    Plain_Operation Save_Buffer_File = nullptr;
    Plain_Operation Export_Plot_Graphics = nullptr;
    Plain_Operation Print_Plot = nullptr;
    void (*Save_Peaks_File)(const std::string &format, bool &error, std::string &message,
                            std::string &written) = nullptr;
    Checked_Operation Save_Background_Points = nullptr;
    // Windows and modes of their own.
    Plain_Operation Open_QuickView_Window = nullptr;
    Plain_Operation Graphics_2D_Mode = nullptr;
    // 0 the banner, -1 the open dialog at once, 1 neither.
    void (*Generic_Graphics_Mode)(int mode) = nullptr;
    Plain_Operation Model3D_Main = nullptr;
    void (*Preferences_Dialog)(int owner) = nullptr;
    // Plots of several profiles: the profile grid and its drawings.
    void (*Prepare_Contour_Grid)(float xmin, float xmax, int first, int last, bool &failed,
                                 std::string &message) = nullptr;
    void (*Draw_Contour_Plot)(float xmin, float xmax, int first, int last) = nullptr;
    void (*Plot_Graph3d)(int n, float xmin, float xmax, float ymin, float ymax, float rotation,
                         float elevation) = nullptr;
    void (*Plot_Graph3d_Surface)(float rotation, float elevation) = nullptr;
    void (*plot_graph2d)(int n, float xmin, float xmax, float ymin, float ymax) = nullptr;
    // Profile tools.
    Checked_Operation Shift_Profiles = nullptr;
    void (*Offset_Align_Profiles)(bool &pick, std::vector<int> &selection, bool &error,
                                  std::string &message) = nullptr;
    void (*Scale_X_Profiles)(bool &pick, std::vector<int> &selection, bool &error,
                             std::string &message) = nullptr;
    void (*Scale_Y_Profiles)(bool &pick, std::vector<int> &selection, bool &error,
                             std::string &message) = nullptr;
    Checked_Operation Focus_Dialog = nullptr;
    Checked_Operation Normalize_Profiles = nullptr;
    Plain_Operation ShowProfile_Config = nullptr;
    Plain_Operation Sort_Profiles = nullptr;
    Plain_Operation Delete_Profiles = nullptr;
    void (*Add_Excluded_Region)(float x1, float x2, bool &failed, std::string &message) = nullptr;
    Plain_Operation Excluded_Regions_Dialog = nullptr;
    Plain_Operation Play_Profiles = nullptr;
    void (*Convert_Xspace)(const std::string &target, bool &error, std::string &message) = nullptr;
    void (*Xspace_Wavelength_Grid)(bool &error) = nullptr;
    void (*Xspace_Dtt_Grid)(bool &error) = nullptr;
    void (*Sum_Average_Profiles)(int mode, bool &error, std::string &message) = nullptr;
    Checked_Operation Difference_Profiles = nullptr;
    Checked_Operation Multiply_Y_Shift_X_Dialog = nullptr;
    Checked_Operation Efficiency_Correction = nullptr;
    Plain_Operation Fourier_Filter_Profiles = nullptr;
    Plain_Operation Smooth_Profiles = nullptr;
    // Searches and the single-peak fit.
    Plain_Operation Peak_Search_In_Range = nullptr;
    Checked_Operation Auto_Peak_Search = nullptr;
    Checked_Operation Auto_Satellite_Search = nullptr;
    Checked_Operation Auto_Background_Search = nullptr;
    void (*Read_Pik_File)(const std::string &name, bool &error) = nullptr;
    void (*Cwl_Fit_Start_Dialog)(bool &error) = nullptr;
    void (*Tof_Fit_Start_Dialog)(bool &error) = nullptr;
    void (*Cwl_Profile_Fitting)(int mode, int &failed) = nullptr;
    void (*Tof_Profile_Fitting)(int &failed) = nullptr;
    // The HKL generation window.
    Checked_Operation HKLGen_Setup_Dialog = nullptr;
    Plain_Operation HKLGen_Show_Dialog = nullptr; // loads dialog 156 and fills it
    Plain_Operation HKLGen_Dialog_Handler = nullptr;
    Plain_Operation Spectral_Lines_Dialog = nullptr;
    // The commands that start outside programs or open documents, by command number.
    void (*Run_External_Command)(int command) = nullptr;
    // Mouse modes: each reads the current message itself.
    Plain_Operation MouseMovement_Default = nullptr;
    Plain_Operation MouseMovement_DragPlot = nullptr;
    Plain_Operation MouseMovement_SelExclReg = nullptr;
    Plain_Operation MouseMovement_OffsetAlign = nullptr;
    Plain_Operation MouseMovement_ScalingY = nullptr;
    Plain_Operation MouseMovement_ScalingX = nullptr;
    Plain_Operation MouseMovement_graph2dcontour = nullptr;
    Plain_Operation MouseMovement_graph3d = nullptr;
    // The quick-view window's messages.
    Plain_Operation ihand_winqvprf = nullptr;
};
inline Plotter_Routines Routines;

// Sets every routine that is built; called once at start-up.
void Install_Plotter_Routines();

// Calls a routine when it is built.
template <class F, class... A> void call(F f, A &&...args) {
    if (f)
        f(std::forward<A>(args)...);
}

} // namespace lkrn_plotter
