// The input file of the supercell program, written from the points picked on the plot, and
// the two dialogs that fill it (supercell_input.cpp). The file is the line-format .sat: a
// title, then each data line after a "!" comment line.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace curvista_programs {

// What the dialogs last accepted, offered again at their next opening.
struct Supercell_Module {
    std::string title; // 80
    int NOBS = 0;
    int NSOL = 0;
    int IDAT = 0; // 1 2theta, 2 1/d
    int IND = 0;  // 1 triclinic, 2 monoclinic, 3 orthorhombic
    int KVT = 0;  // 0 commensurate, 1 incommensurate
    std::array<float, 6> cell{};
    float wavelength = 0;
    int i_Amax = 0, i_Bmax = 0, i_Cmax = 0;
    int NTRIALS = 0;
    int CSYSTEM = 0;
    // delta_A, delta_B, delta_C, delta_Alfa, delta_Beta, delta_Gamma.
    std::array<float, 6> deltas{};
    int ILAT = 0;
    int N_harmonic = 0;
    // IAXE, IXY, IZ0, IYZ, IX0, IXZ, IY0, ICOND: the order of the file.
    std::array<int, 8> conditions{};
    float TOL = 0.3f;
    // Kx_min, Kx_max, Ky_min, Ky_max, Kz_min, Kz_max.
    std::array<float, 6> k_ranges{0, 1, 0, 1, 0, 1};
    std::array<int, 3> divisions{}; // N_div_a, N_div_b, N_div_c
    float R_admis = 0;
    std::string header_text; // 80
};
inline Supercell_Module supercell_module;

// Indices of the conditions.
inline constexpr int IAXE = 0, IXY = 1, IZ0 = 2, IYZ = 3, IX0 = 4, IXZ = 5, IY0 = 6, ICOND = 7;

// The menu command: refused without picked points or peaks, then both dialogs and the file.
void save_supercell_points();
// Both dialogs, then the file.
void save_as_supercell_file();
void dialog_box_supercell();
void dialog_box_kvt_0();
void dialog_box_kvt_1();
// error 1 when the text is blank, does not read as a real or reads below 0.0001.
void verif_edit_box(std::string_view text, int &error);
// Asks the name and writes the file from the record and the last pattern held.
void create_sat_file();

// The file's text: the observations are the first NOBS values of the X column of pattern p,
// at most its points, and line 3 counts those written.
std::string sat_file_text(const Supercell_Module &m, int p);

} // namespace curvista_programs
