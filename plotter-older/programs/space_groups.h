// The space groups of the older plotter: the symbol table by number, the record that the
// control-file reader, the space-group windows and the hkl generation share, and the
// space-group information windows (space_groups.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "library/symmetry/crystallographic_symmetry.h"

namespace curvista_programs {

// The short symbols of the standard settings, in the older upper-case notation; element n-1
// is group n.
inline std::array<std::string, 230> list_space_groups;
void definition_space_groups();

// Cell, wavelength and space group of the hkl generation, which the control-file reader and
// the space-group windows set too; the dialog shows the last values again.
struct Hkl_Gen_Module {
    std::array<float, 3> cell_lengths{};
    std::array<float, 3> cell_angles{};
    float hkl_wavelength = 0;
    float two_theta_min = 0, two_theta_max = 0;
    float stl_min = 0, stl_max = 0;
    std::string spg_text; // 20
    int spg_number = 0;
    int ref_count = 0;
    int list_window = 0;
    int hkl_initialized = 0;
    std::string hkl_out_file, hkl_txt_file;
    std::string hkl_title;                                            // 32
    lkrn_crystallographic_symmetry::Space_Group_Type hkl_space_group; // Number 0 until set
};
inline Hkl_Gen_Module hkl_gen_module;

// "PCR": the module's group described in a window; otherwise groups typed one after the
// other in an input window, each described.
void get_spg_info(std::string_view mode);
// The window handles (0 when none).
inline int spg_result_window = 0, spg_input_window = 0;

} // namespace curvista_programs
