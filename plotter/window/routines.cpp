#include "plotter/window/routines.h"

#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/drawing/plot_graph3d.h"
#include "plotter/drawing/plot_print.h"
#include "plotter/files/data_files.h"
#include "plotter/files/numor_files.h"
#include "plotter/files/pattern_export.h"
#include "plotter/files/prf_open.h"
#include "plotter/files/raw_data_files.h"
#include "plotter/files/xspace.h"
#include "plotter/fitting/fit_pik.h"
#include "plotter/fitting/fit_start_dialogs.h"
#include "plotter/fitting/peak_files.h"
#include "plotter/fitting/peak_fit_runs.h"
#include "plotter/fitting/search_dialogs.h"
#include "plotter/profiles/profile_efficiency.h"
#include "plotter/profiles/profile_order.h"
#include "plotter/profiles/profile_regions.h"
#include "plotter/profiles/profile_shifts.h"
#include "plotter/profiles/profile_smoothing.h"
#include "plotter/profiles/profile_sums.h"
#include "plotter/profiles/profile_views.h"
#include "plotter/window/external_programs.h"
#include "plotter/window/generic_window.h"
#include "plotter/window/hkl_gen.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/mouse_edit.h"
#include "plotter/window/mouse_graphs.h"
#include "plotter/window/preferences_dialog.h"
#include "plotter/window/quick_view.h"

namespace lkrn_plotter {

void Install_Plotter_Routines() {
    // One line a routine, as its part lands: Routines.Open_Data_Files = &Open_Data_Files;
    Routines.Open_Data_Files = &Open_Data_Files;
    Routines.Load_Buffer_File = &Load_Buffer_File;
    Routines.Save_Buffer_File = &Save_Buffer_File;
    Routines.Export_Free_Format_File = &Export_Free_Format_File;
    Routines.Export_Xys_File = &Export_Xys_File;
    Routines.Save_Peaks_File = &Save_Peaks_File;
    Routines.Save_Background_Points = &Save_Background_Points;
    Routines.Run_External_Command = &Run_External_Command;
    Routines.Open_Raw_Data_File = &Open_Raw_Data_File;
    Routines.Open_Numor_Files = &Open_Numor_Files;
    Routines.Load_Numors_By_Options = &Load_Numors_By_Options;
    Routines.Show_Numor_Headers = &Show_Numor_Headers;
    Routines.Open_Prf_File = &Open_Prf_File;
    Routines.Open_File_By_Extension = &Open_File_By_Extension;
    Routines.Open_QuickView_Window = &Open_QuickView_Window;
    Routines.Generic_Graphics_Mode = &Generic_Graphics_Main;
    Routines.Model3D_Main = &vuviz_3dmodel::Model3D_Main;
    Routines.ihand_winqvprf = &ihand_winqvprf;
    Routines.plot_graph2d = &plot_graph2d;
    Routines.Plot_Graph3d = &Plot_Stacked3D;
    Routines.Plot_Graph3d_Surface = &Plot_Surface3D;
    Routines.Prepare_Contour_Grid = &Build_Profile_Grid;
    Routines.Draw_Contour_Plot = &Plot_Contour;
    Routines.Print_Plot = &Print_Plot;
    Routines.Export_Plot_Graphics = &Export_Plot_Graphics;
    Routines.Sum_Average_Profiles = &Sum_Average_Profiles;
    Routines.Difference_Profiles = &Difference_Profiles;
    Routines.Delete_Profiles = &Delete_Profiles;
    Routines.Sort_Profiles = &Sort_Profiles;
    Routines.Offset_Align_Profiles = &Offset_Align_Profiles;
    Routines.Scale_X_Profiles = &Scale_X_Profiles;
    Routines.Scale_Y_Profiles = &Scale_Y_Profiles;
    Routines.Shift_Profiles = &Shift_Profiles;
    Routines.Normalize_Profiles = &Normalize_Profiles;
    Routines.Excluded_Regions_Dialog = &Excluded_Regions_Dialog;
    Routines.Add_Excluded_Region = &Add_Excluded_Region;
    Routines.Focus_Dialog = &Focus_Dialog;
    Routines.ShowProfile_Config = &ShowProfile_Config;
    Routines.Spectral_Lines_Dialog = &Spectral_Lines_Dialog;
    Routines.Play_Profiles = &Play_Profiles;
    Routines.Convert_Xspace = &Convert_Xspace;
    Routines.Xspace_Wavelength_Grid = &Xspace_Wavelength_Grid;
    Routines.Xspace_Dtt_Grid = &Xspace_Dtt_Grid;
    Routines.HKLGen_Setup_Dialog = &HKLGen_Setup_Dialog;
    Routines.HKLGen_Show_Dialog = &HKLGen_Show_Dialog;
    Routines.HKLGen_Dialog_Handler = &HKLGen_Dialog_Handler;
    Routines.Preferences_Dialog = &Preferences_Dialog;
    Routines.MouseMovement_Default = &MouseMovement_Default;
    Routines.MouseMovement_DragPlot = &MouseMovement_DragPlot;
    Routines.MouseMovement_SelExclReg = &MouseMovement_SelExclReg;
    Routines.MouseMovement_OffsetAlign = &MouseMovement_OffsetAlign;
    Routines.MouseMovement_ScalingY = &MouseMovement_ScalingY;
    Routines.MouseMovement_ScalingX = &MouseMovement_ScalingX;
    Routines.MouseMovement_graph2dcontour = &MouseMovement_graph2dcontour;
    Routines.MouseMovement_graph3d = &MouseMovement_graph3d;
    Routines.Smooth_Profiles = &Smooth_Profiles;
    Routines.Fourier_Filter_Profiles = &Fourier_Filter_Profiles;
    Routines.Efficiency_Correction = &Efficiency_Correction;
    Routines.Multiply_Y_Shift_X_Dialog = &Multiply_Y_Shift_X_Dialog;
    Routines.Peak_Search_In_Range = &Peaks_Search_In_Range;
    Routines.Auto_Peak_Search = &Auto_Peaks_Search;
    Routines.Auto_Satellite_Search = &Auto_Satellite_Search;
    Routines.Auto_Background_Search = &Auto_Background_Search;
    Routines.Read_Pik_File = &Read_Pik_File;
    Routines.Cwl_Fit_Start_Dialog = &Cwl_Fit_Start_Dialog;
    Routines.Cwl_Profile_Fitting = [](int, int &failed) {
        auto &l = Profile_List;
        Cwl_Profile_Fitting(l.ProfileInfos[0].file_name, l.Profiles[0], failed);
    };
    Routines.Tof_Fit_Start_Dialog = &Tof_Fit_Start_Dialog;
    Routines.Tof_Profile_Fitting = [](int &failed) {
        auto &l = Profile_List;
        Tof_Profile_Fitting(l.ProfileInfos[0].file_name, l.Profiles[0], failed);
    };
}

} // namespace lkrn_plotter
