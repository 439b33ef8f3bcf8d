// The instrumental resolution file as the editor writes and reads it: the values of its
// keyword blocks, the text of the file they make, and the reading of a file back into them
// (irf_file.cpp). No Qt: the dialog of irf_editor.h shows and collects the values.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_vosil {

inline constexpr int Irf_Max_Points = 60;
inline constexpr int Irf_Max_Rows = 2;

// One flag a keyword: whether its block is written (its box ticked).
struct Irf_Ticks {
    bool JOBT = false, PROF = false, WAVE = false, GEOM = false, THRG = false, CTHM = false,
         RKK = false, ASYM = false, UVW = false, TWOTH = false, TOFRG = false, D2TOF = false,
         SIGMA = false, GAMMA = false, D2TOT = false, ALFBE = false, ALFBT = false;
};

struct Irf_Values {
    std::string Title;
    int Ireso = 0;
    Irf_Ticks Ticked;
    int Job = 0;          // option 1 to 6 of the job list, 0 none
    int Profile_Code = 0; // the code written after PROF
    std::array<float, 3> Shape{}, Wave{}, Range{};
    int Geometry = 0; // option 1 to 6 of the geometry list, 0 none
    float Geometry_Value = 0, Cthm = 0, Rkk = 0, Twoth = 0;
    std::array<float, 2> Asym{}, D2tof{};
    std::array<std::array<float, 6>, Irf_Max_Rows> Uvw{};
    int Uvw_Rows = 0;
    std::array<float, 3> Sigma{}, Gamma{};
    std::array<float, 4> D2tot{}, Alfbe{}, Alfbt{};
    int Points = 0;
    std::array<std::array<float, 3>, Irf_Max_Points> Point{};
};

// The lines of the job and geometry lists, and the profile codes of the profile list (in
// the order of the lists, options from 1).
extern const std::array<const char *, 6> Irf_Job_Words;
extern const std::array<int, 13> Irf_Profile_Codes;

// The IRESO of a first line: the one number after the word "ireso" (lower case); 0 without
// the word or without exactly one number.
int Irf_Ireso_Of(const std::string &first_line);

// False when the job type is one of the other kind of data than IRESO's.
bool Irf_Job_Fits(const Irf_Values &v);

// The fixed-point format "(fW.D)" of at least the decimals of `base` (same form) whose text
// reads back to x, the field widened by the decimals added: a value keeps the float the
// engine reads from its line, whatever its magnitude (a beta1 of 0.0061234 cut to 0.00612).
std::string Irf_Format(float x, std::string_view base);

// The whole file.
std::string Irf_File_Text(const Irf_Values &v);

struct Irf_Read {
    bool ok = false;
    std::string error;                // the box to show, blank when none
    std::vector<std::string> dropped; // what a full table left out
};
// Reads name (with its extension) with the IRESO the caller found in its first line.
Irf_Read Read_Irf_File(const std::string &name, int ireso, Irf_Values &v);

} // namespace lkrn_vosil
