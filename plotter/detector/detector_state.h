// The 2D-detector mode's shared state: one record that lives as long as the program (the
// mode keeps instrument, numors, images and grid between two visits), the saved graphics
// settings of its four plots, the limits of the plot drawn last and of the last zoom, and
// the site's instrument list. Images are indexed (column, row) from 1 and stored with the
// column fastest, so pixel p = (row - 1) x columns + column of a frame is element p - 1.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "library/foundation/dense_matrix.h"
#include "library/raw_data/raw_data.h"

namespace lkrn_plotter::detector {

// One plot's graphics area and units, presentation area and units, and z range.
struct Plot_Region {
    float area_x1 = 0, area_x2 = 1, area_y1 = 0, area_y2 = 1;
    float units_xmin = 0, units_xmax = 1, units_ymin = 0, units_ymax = 1;
    float pg_x1 = 0, pg_x2 = 1, pg_y1 = 0, pg_y2 = 1;
    float pg_xmin = 0, pg_xmax = 1, pg_ymin = 0, pg_ymax = 1, pg_zmin = 0, pg_zmax = 1;
};

// x-min, x-max, y-min, y-max in data units.
using Limits = std::array<float, 4>;

struct Detector_View_State {
    // Windows (-1 when closed).
    int Mode_Window = 0, Panel_Pane = 0, Draw_Pane = 0;
    int Cut_Window = -1, View3D_Window = -1;
    // Modes and flags.
    int Display_Mode = 0;    // 0 frame image or section, 1 omega-scan curve
    int Mouse_Mode = 0;      // 0 zoom, 1 cross-section line, 2 region for the 3D view
    int Band_Shape = 0;      // 0 rectangle, 1 line
    int Intensity_Scale = 0; // 0 counts, 1 natural logarithm, 2 square root
    bool Image_Shown = false;
    bool Recip_View = false;
    bool View_Along_L = false, View_Along_K = false, View_Along_H = false;
    bool Show_Projection = false;
    bool User_UB_Set = false;
    std::array<std::array<float, 3>, 3> User_UB{}; // [row][column]
    bool UB_Ready = false;
    bool Instr_Known = false;
    bool Load_Instr_Settings = false;
    // Instrument and detector.
    std::string Instr_Name; // 12, kept trimmed
    int Nx_Pixels = 0, Ny_Pixels = 0, Pixels_Per_Frame = 0;
    Limits Pixel_Range{};
    // Numors and frames.
    int First_Numor = 0, Last_Numor = 0, N_Numors = 0;
    std::vector<lkrn_raw_data::SXTAL_Numor_Type> Numor_List;
    std::vector<lkrn_raw_data::Powder_Numor_Type> Powder_Numor_List;
    int Max_Pixel = 0, Max_Frame = 0;
    std::array<int, 3> Max_Grid_Index{};
    int Cur_Numor_Index = 0, Cur_Numor = 0;
    int N_Frames = 0, Cur_Frame = 0;
    int N_Dir_Files = 0;
    std::vector<std::string> Dir_File_Names; // 60 each
    std::vector<int> Dir_File_Numors;        // -1 for a name that is no number
    bool Dir_Listed = false;                 // the two lists above are allocated
    std::array<std::string, 100> Year_List{};
    int N_Years = 0;
    // Images, axes and curves.
    lkrn_dense_matrix::Dense_Matrix<float> Detector_Image; // (columns, rows)
    std::vector<float> X_Pixels, Y_Pixels;
    std::vector<float> H_Values, K_Values, L_Values;
    int NH = 0, NK = 0, NL = 0;
    std::vector<float> Recip_Grid; // (NH, NK, NL), h fastest
    std::vector<float> Omega_Curve;
    std::array<std::array<float, 2>, 50> Cut_Points{}; // (x, y)
    std::array<float, 50> Cut_Values{};
    bool Omega_Computed = false, Cut_Computed = false;
    // Mouse.
    int Band_Active = 0;
    std::array<float, 2> Band_Start{}, Band_End{};
    std::array<float, 3> Last_HKL{};
    // Plot regions 1 frame image, 2 omega curve, 3 cross-section, 4 spare.
    std::array<Plot_Region, 4> Plot_Regions{};

    float &grid(int ih, int ik, int il) {
        return Recip_Grid[static_cast<std::size_t>((ih - 1) + NH * ((ik - 1) + NK * (il - 1)))];
    }
    const lkrn_raw_data::SXTAL_Numor_Type *current_numor() const {
        if (Cur_Numor_Index < 1 || Cur_Numor_Index > static_cast<int>(Numor_List.size()))
            return nullptr;
        return &Numor_List[static_cast<std::size_t>(Cur_Numor_Index - 1)];
    }
};
inline Detector_View_State Detector_View;

// The limits of the plot drawn last, against which every mouse position is tested, and
// the limits asked for by the last zoom, whole-image reset or region selection (the 3D
// zone view shows that region).
inline Limits Plot_Limits{};
inline Limits Zone_Limits{};

void Set_Plot_Region(int id, const Plot_Region &region);
const Plot_Region &Get_Plot_Region(int id);

// The site's instruments: the instrument list's entries 2 to 7 and the names the curves,
// the powder reader and the detector presets know. Names are the raw-data reader's codes.
struct Instrument_Entry {
    const char *list_text;
    const char *name;
    int columns, rows;
    bool known;
};
inline constexpr std::array<Instrument_Entry, 8> Instrument_List{{
    {"*** Select Instrument ***", "", 0, 0, false},         // 1
    {"R92 (powder, 3200 x 128)", "R92", 3200, 128, true},   // 2
    {"Q2 (single crystal)", "Q2", 32, 32, true},            // 3
    {"Q2_New_Det (128 x 128)", "Q2", 128, 128, true},       // 4
    {"Q13 (single crystal)", "Q13", 32, 32, true},          // 5
    {"Q58 (large area, 640 x 256)", "Q58", 640, 256, true}, // 6
    {"Q47 (Laue)", "Q47", 0, 0, false},                     // 7
    {"2D_MATRIX", "2DMatrix", 0, 0, false},                 // 8
}};
// The powder instrument, read into Powder_Numor_List.
inline constexpr const char *Powder_Instrument = "R92";
// The instruments whose omega-scan and cross-section curves are computed: entries 3 to 5
// and the name of entry 4's newer detector, which an instrument file gives.
inline constexpr std::array<const char *, 3> Curve_Instruments{"Q2", "Q13", "Q2_New_Det"};

} // namespace lkrn_plotter::detector
