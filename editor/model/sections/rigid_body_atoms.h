// The atoms of a rigid-body phase (atom model 4) as their labels group them: free atoms and
// rigid blocks ("C1", "C2", ... form block "C").
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/sections/atoms.h"

namespace lkrn_vosil {

// The phase's atoms split by their labels: free atoms and blocks (atom numbers, 1-based over
// all phases). False when a label continues a block before any began ("Bad Format").
struct Rigid_Block {
    std::string name;
    std::vector<int> atoms;
};
bool Classify_Rigid_Atoms(int phase, std::vector<int> &free_atoms,
                          std::vector<Rigid_Block> &blocks);

// The atom parameter slots a block's row holds for every atom of the block (X0, Y0, Z0, THETA,
// PHI, CHI), and those each block atom holds of its own (r, theta, phi, B, Occ).
inline constexpr std::array<int, 6> Rigid_Block_Slots = {12, 13, 14, 7, 8, 15};
inline constexpr std::array<int, 5> Rigid_Internal_Slots = {9, 10, 11, 4, 5};

// The row atom `position` of the phase (from 1: its free atoms, then its blocks' atoms) is
// read into: the kind, species and codewords of the phase's atom there, none past its atoms.
Atom_Row Rigid_Row_Start(int phase, int position);
// The label of atom j of a block: its name (3 characters) and j, "C" and 2 giving "C2".
std::string Rigid_Block_Atom_Label(std::string_view name, int j);

} // namespace lkrn_vosil
