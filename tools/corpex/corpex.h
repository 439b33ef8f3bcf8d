// CORPEX: the molecules of a structure file become rigid-body blocks for the control file.
// The program reads up to ten molecules, their XYZ_FRAME lines, the cell and the space group
// (corpex_main.cpp), orients and converts each molecule (corpex_convert.cpp) and writes its
// blocks in spherical, Cartesian and Z-matrix coordinates (corpex_blocks.cpp) into the
// .tpcr file. The state lives in the module data below for the one pass of the process.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/molecules/molecules.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_corpex {

using lkrn_molecules::Molecule_Type;
using lkrn_vec3::Vec3;

inline constexpr int Max_Molecules = 10;
inline constexpr std::size_t Line_Length = 132;
inline constexpr int Input_Unit = 21;
inline constexpr int Output_Unit = 22;

// Kinds of the work molecules; Failed_Kind names the one whose conversion failed last.
inline constexpr int Kind_None = 0, Kind_Fractional = 1, Kind_Spherical = 2, Kind_Cartesian = 3,
                     Kind_Zmatrix = 4;

inline std::string Input_File_Name;
inline std::string Output_File_Name;
inline bool File_Names_Error = false;

// Element n - 1 is molecule n.
inline std::array<Molecule_Type, Max_Molecules> Molecule_List;
inline int N_Molecules = 0;
inline std::array<Vec3, Max_Molecules> Xyz_Frame_P1{}, Xyz_Frame_P2{}, Xyz_Frame_P3{};
inline std::array<bool, Max_Molecules> Xyz_Frame_Given{};
inline bool Cell_Given = false;
inline lkrn_crystal_metrics::Cell_Type Crystal_Cell;
// The group of the file's "Spgr" line (P 1 without one): the blocks give each atom its share
// of the group's general position, as the control file counts occupancies.
inline bool Group_Given = false;
inline lkrn_crystallographic_symmetry::Space_Group_Type Crystal_Group;

inline Molecule_Type Mol_Fractional, Mol_Spherical, Mol_Cartesian, Mol_Zmatrix;
inline int Failed_Kind = Kind_None;

// Clears the module data, as at the start of the process.
void Reset_Corpex();

// The two file names from the command-line words, or from the prompts when there are none.
void Get_File_Names(const std::vector<std::string> &words);
// The molecules, their frames, the cell and the group; false (with a message naming the file)
// when the structure file cannot be opened, the output file cannot be created or the group's
// symbol is not understood.
bool read_molecule();
void Close_Files(bool keep_output = true);

// Returns how many molecules were converted: a molecule whose frame needs a cell that is not
// given, or gives no orientation, is not.
int Convert_Molecules();
void Write_Rigid_Body_Blocks(int &failed_kind);

// The program: args as on the command line, without the program's name; the exit status.
int corpex_main(const std::vector<std::string> &args);

} // namespace lkrn_corpex
