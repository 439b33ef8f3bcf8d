// fourier: Fourier, difference and Patterson maps of a crystal from a list of reflections with
// their phases, by one FFT over the symmetry-equivalent indices; peak search, listing, peaks
// file, binary map for the density-map GUI and VTK, PDB and grid exports.
//
// The whole run state is one Fourier_Settings record; each step is a routine on it that
// leaves Error at -1 when it fails. Files are named from the command file x.inp: the listing
// x.fout, the reflections x.fou, the peaks x.pks, the binary map x.bin.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/dense_matrix.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_fourier {

using lkrn_atoms::Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_dense_matrix::Dense_Matrix;
using lkrn_reflections_utilities::Reflection_Type;

inline constexpr int Max_Atoms = 800;
inline constexpr int Max_Reflections = 100000;
// The largest index a reflection line may give: twice it and three of its products with a
// rotation stay within an integer.
inline constexpr int Max_Index = 1 << 28;
// sin(theta)/lambda of the finest reflection a file may hold, 1/A (d = 0.1 A).
inline constexpr float Max_Sin_Theta_Over_Lambda = 5.0f;
inline constexpr std::string_view Version_Text = "(Version: Windows XP/Vista/7)   ";
inline constexpr std::string_view Release_Text = "04.06";

// The command flags, in their stored order.
enum Command_Flag {
    Flag_Titl,
    Flag_Cell,
    Flag_Spgr,
    Flag_Grid,
    Flag_Atom,
    Flag_Four,
    Flag_Tran,
    Flag_Refl,
    Flag_Scan,
    Flag_File_State, // 0 none, 1 reflection file, 2 atom file, 3 both
    Flag_Bin,
    Flag_Form,
    Flag_List_State, // 0 none, 1 atoms, 2 distances, 3 both
};

// Positions (1-based, 0 absent) of the quantities of a reflection line.
enum Column { Col_H, Col_K, Col_L, Col_Fo, Col_Fc, Col_Sigma, Col_Phase, Col_A, Col_B };

// Units of the run's files.
inline constexpr int Unit_Input = 11;
inline constexpr int Unit_Listing = 12;
inline constexpr int Unit_Reflections = 13;
inline constexpr int Unit_Atoms = 14;
inline constexpr int Unit_Peaks = 15;
inline constexpr int Unit_Binary = 16;
inline constexpr int Unit_Mem = 17;
inline constexpr int Console = 6;

struct Fourier_Settings {
    int Error = 0;
    std::string Input_File;
    std::string Listing_File = "fourier.out";
    std::string Reflection_File;
    std::string Atom_File;
    std::string Peaks_File;
    std::string Binary_File;
    std::string Mem_File;
    std::string File_Code;
    std::string Title;
    std::string Short_Title;
    std::array<int, 13> Flags{};
    std::array<int, 9> Columns{};
    Cell_Type Cell;
    Space_Group_Type SpG;
    Atom_List_Type Atoms;
    std::vector<Reflection_Type> Reflections;
    int NRef = 0;
    int hmin = 0, hmax = 0, kmin = 0, kmax = 0, lmin = 0, lmax = 0;
    float smin = 0.0f, smax = 0.0f, Sigma_Cut = 0.0f;
    // Which limits a "refl" command set; an unset one takes the data's value.
    bool Smin_Given = false, Smax_Given = false;
    int Map_Kind = 1;
    bool Msf = false, Sflist = false, Mem = false;
    int nx = 0, ny = 0, nz = 0;
    int Reflections_Used = 0, Coefficients_Placed = 0;
    float F000 = 0.0f, Scale = 1.0f;
    float Rho_Min = 0.0f, Rho_Max = 0.0f, Rho_Average = 0.0f, Rho_Sigma = 0.0f;
    std::array<float, 6> Box{}; // xmin, xmax, ymin, ymax, zmin, zmax
    std::array<float, 3> Steps{};
    lkrn_vec3::Mat3 Transformation{};
    int Peaks_Requested = 0, Peaks_Found = 0;
    // The command-file lines of "scan", "grid" and "cell", for a peak count the search cannot
    // take and a grid no memory can hold: the grid's line is the "cell" line when the grid
    // follows from the cell's edges.
    int Scan_Line = 0, Grid_Line = 0, Cell_Line = 0;
    float dmin = 1.0f, dmax = 2.5f, Angle_Limit = 0.0f;
    // nx x ny x nz, x index fastest; empty until a density exists.
    std::vector<float> Rho;
    // 5 rows (x, y, z, occupancy, density), one column a requested peak.
    Dense_Matrix<float> Peaks;
    // The file being read and its line (0 for none), and the first failure of the run with
    // where it happened: the console names them when the run ends in error.
    std::string Reading_File;
    int Reading_Line = 0;
    std::string Failed_File, Failure;
    int Failed_Line = 0;
    // Whether that failure was said on the console with its file already.
    bool Failure_Told = false;
};

// Run flow and frames (fourier_run.cpp) ------------------------------------------

void Init_Fourier(Fourier_Settings &F);
// args: the command line without the program name.
void Fourier_Command_Line(Fourier_Settings &F, const std::vector<std::string> &args);
void Open_Fourier_Files(Fourier_Settings &F);
void Write_Fourier_Banner(int unit);
void Free_Fourier_Arrays(Fourier_Settings &F);
void Fourier_Finish(Fourier_Settings &F, double cpu_seconds);
void Close_Fourier_Files(Fourier_Settings &F);
// The whole run: the exit status, 1 when the run ended in error (the listing tells how, the
// console names the file and the reason).
int fourier_main(const std::vector<std::string> &args);

// The command file (fourier_commands.cpp) ---------------------------------------------

int Read_Fourier_Commands(Fourier_Settings &F);
// The name of map kind 1..6, 15 characters.
std::string Map_Kind_Name(int kind);

// Reflections, atoms and grid (fourier_reflections.cpp) -------------------------------

int Read_Fourier_Reflections(Fourier_Settings &F);

// Synthesis (fourier_density.cpp) and maximum-entropy input (fourier_mem.cpp) -----------

void Set_Fourier_Coefficients(Fourier_Settings &F);
void Calc_Density_FFT(Fourier_Settings &F);
void Read_Mem_Density(Fourier_Settings &F);

// Peaks, binary map, listing (fourier_peaks.cpp, fourier_binary.cpp, fourier_listing.cpp)

void Write_Peaks_File(Fourier_Settings &F);
void Write_Peaks_List(const Fourier_Settings &F, int unit);
void Write_Binary_Map(Fourier_Settings &F);
void Write_Fourier_Listing(Fourier_Settings &F, int unit);
void Write_FFT_Information(const Fourier_Settings &F, int unit);

} // namespace lkrn_fourier
