// vexpro, the propagation-vector search: the satellite file (.sat) it reads
// (vexpro_sat.cpp), the search over special vectors and a grid of the Brillouin zone with
// its result file (.kup) (vexpro_search.cpp), and the program (vexpro_main.cpp).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace lkrn_vexpro {

enum class Output_Level { Long, Short, None };

struct Sat_Search_Type {
    std::string Title;
    int Lattice_Type = 1; // 1 P, 2 R, 3 F, 4 I, 5 C, 6 A, 7 B
    int Harmonic = 0;
    int Nsol = 10;
    float Lambda = 1.0f;
    float Dtt1 = 0.0f;
    float Tolerance = 0.3f; // degrees 2theta, or microseconds of time of flight
    bool Cw_Mode = true;
    bool Tof_Mode = false;
    std::array<float, 6> Cell{};
    bool Commensurate = false;
    Output_Level Output = Output_Level::Short;
    std::array<float, 6> K_Range{0, 1, 0, 1, 0, 1};
    std::array<int, 3> K_Div{200, 200, 200};
    // What the grid search does with the range and divisions given, when it is not plain.
    std::vector<std::string> Grid_Notes;
    int Nsat = 0;
    std::vector<float> S; // d*, 1/angstrom
    std::vector<float> P; // position: 2theta or time of flight
    std::vector<float> E; // tolerance window on d*
    float Expected_R = 0.0f;
    float Max_R = 0.0f;
};

inline Sat_Search_Type Sat_Search;
inline std::string Sat_File_Name;
inline std::string Kup_File_Name;
// Why the last Read_Sat_File failed (its console message without " => ") and the line of the
// file at fault (0 for the whole file), for the console line that names them.
inline std::string Sat_Failure;
inline int Sat_Failure_Line = 0;

// Most solutions the list keeps.
inline constexpr int Max_Solutions = 6000;

// Divisions of each axis of the k grid: none on an empty range.
std::array<int, 3> grid_divisions(const Sat_Search_Type &T);
// Unit of the result file, open for the whole run.
inline constexpr int Kup_Unit = 21;

// Reads Sat_File_Name into Sat_Search; error 0 when the file is complete, 1 otherwise. On
// success the header of the result file is written.
void Read_Sat_File(int &error);

// The search, once Read_Sat_File succeeded.
void Search_K_Vectors();

// The two file names from the command-line word, as the program takes them.
void file_names_from_word(const std::string &word);

int vexpro_main(const std::vector<std::string> &args);

} // namespace lkrn_vexpro
