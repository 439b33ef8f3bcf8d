// The density map that denscope shows: its record, the binary map file (.bin) that fourier
// writes, the conversion of ascii maps (.map) and the opening of files. Qt-free but for the
// message boxes, which go through the kit's seam.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_denscope {

// The unit through which a binary map is read or written.
inline constexpr int Map_Unit = 32;

struct Density_Map_Type {
    std::string title;
    std::string version;
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    std::string input_file, binary_file, reflection_file, atom_file;
    std::array<int, 9> columns{};
    int list_mode = 0;
    std::array<float, 3> distances{};
    float f000 = 0.0f, scale = 1.0f;
    int kind = 1;
    std::array<float, 3> s_limits{};
    int npeaks = 0;
    std::array<int, 3> ngrid{};
    float rho_min = 0.0f, rho_max = 0.0f;
    std::array<float, 2> xlim{}, ylim{}, zlim{};
    std::array<float, 3> step{};
    float rho_mean = 0.0f, rho_sigma = 0.0f;
    // First index fastest; rho_box has one point more per axis.
    std::vector<float> rho;
    std::vector<float> rho_box;
    std::array<int, 3> oblique{};
};

Density_Map_Type &density_map();

// The pieces, on the open Map_Unit; each sets the error flag (with the block's message)
// on failure.
void Read_Binary_Map_Header();
void Allocate_Map_Arrays();
void Read_Binary_Map_Density();
void Read_Binary_Map_Peaks();
void Build_Map_Box();
// The grid cell p (1-based) of a fractional coordinate along an axis of n intervals, and
// the fraction t in it: the first p with |x - (p-1)/n| <= 1e-4 or (p-1)/n < x <= p/n.
void Locate_Grid_Cell(float x, int n, int &p, float &t);

// Writes the map record as a whole binary map through write-then-replace: the old file
// stays as it was when any write fails. False on failure.
bool Write_Binary_Map_File(const Density_Map_Type &m, const std::string &file);

// Converts the ascii map named by the state's ascii-file name into the binary map named by
// its binary-file name; no binary map is written on failure.
void Read_Ascii_Map();

// The Open command and the name given on the command line (in the state's code).
void Open_Input_File();
void Open_Command_Line_File();
// Splits the name in the code into folder, code and input file and sets the source kind;
// false (and the error flag) when the file is not there or its kind is unknown.
bool Split_Input_Name();

} // namespace lkrn_denscope
