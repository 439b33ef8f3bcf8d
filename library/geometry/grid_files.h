// Grid and structure files for outside viewers: binary grid files (".pgrid",
// ".ggrid"), VTK structured grids (".vts") and PDB files (".pdb"). Grids are
// given as their values with i fastest, then j, then k: value (i, j, k),
// 0-based, is grid[i + nx * (j + ny * k)]; a negative extent counts as 0.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_grid_files {

using lkrn_atoms::Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;

// Module error state: set by a failing writer, cleared by nothing.
inline bool ERR_Grid_Files = false;
inline std::string ERR_Grid_Files_Mess;

// Fractional limits: the grid covers [min, max) along each axis.
void Write_Grid_VTS(std::span<const float> grid, int nx, int ny, int nz, const Cell_Type &cell,
                    float xmin, float xmax, float ymin, float ymax, float zmin, float zmax,
                    std::string_view filecode);
// Mode "P" or "p": ".pgrid" (kind 1); anything else ".ggrid" (kind 0).
void Write_Grid_File(std::span<const float> grid, int nx, int ny, int nz, const Cell_Type &cell,
                     std::string_view title, std::string_view filecode, std::string_view mode);
void Write_Grid_File_2(std::span<const double> grid, int nx, int ny, int nz, const Cell_Type &cell,
                       std::string_view title, std::string_view filecode, std::string_view mode);
// One ATOM record per distinct image of every atom in the cell.
void Write_PDB_File(const Cell_Type &cell, const Space_Group_Type &spg, const Atom_List_Type &atoms,
                    std::string_view filecode);

} // namespace lkrn_grid_files
