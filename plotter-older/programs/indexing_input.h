// The input files of the indexing programs, trinac06 (.qdx) and TREOR (.inp), written from
// the plot's peak list through one dialog each, then offered to the editor and to a run
// (indexing_input.cpp).
#pragma once

#include <functional>
#include <string>

namespace curvista_programs {

// The dialog's values, kept for the whole run.
struct Trinac_Parameters {
    int N = 0, ITYPE = 0;
    int JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;
    float AMAX = 25, BMAX = 25, CMAX = 25;
    float VOLMIN = 0, VOLMAX = 2500;
    float BEMIN = 90, BEMAX = 125;
    float WAVE = 1.540598f;
    float POIMOL = 0, DENS = 0, DELDEN = 0;
    float EPS = 0, FOM = 10;
    int N_IMP = 0;
    int ZERO_search = 0, ZERO_refinement = 0, TN06_option = 0;
    std::string title; // 64
};
inline Trinac_Parameters trinac_parameters;
inline bool trinac_first_call = true;

// The menu commands, refused without peaks or selected points; each first copies the
// automatic search's background.xy to background_copy_name (<data file>_background.xy),
// the copy's error in copy_status (0 when copied).
inline std::string background_copy_name;
inline int copy_status = 0;
void save_trinac_points();
void dialog_box_trinac06();
// TREOR's input (.inp): only the spacing data type outlives a call.
inline int treor_choice = 0;
inline std::string treor_title;
void save_treor_points();
void dialog_box_treor();

// A program's guide beside its dialog when the help option is on, and the guide's window;
// start-up installs the plotter's guide windows (install_kit_seam).
struct Guide_Window {
    std::function<void()> show;
    std::function<int &()> window;
};
inline Guide_Window trinac_guide, treor_guide;

// The data file name without folder, cut before its first ".", with the extension.
std::string input_file_name(const std::string &data_file, const std::string &extension);

} // namespace curvista_programs
