// The atoms of a rigid-body phase (atom model 4) as their labels group them: free atoms and
// rigid blocks ("C1", "C2", ... form block "C").
#pragma once

#include <string>
#include <vector>

namespace lkrn_vosil {

// The phase's atoms split by their labels: free atoms and blocks (atom numbers, 1-based over
// all phases). False when a label continues a block before any began ("Bad Format").
struct Rigid_Block {
    std::string name;
    std::vector<int> atoms;
};
bool Classify_Rigid_Atoms(int phase, std::vector<int> &free_atoms,
                          std::vector<Rigid_Block> &blocks);

} // namespace lkrn_vosil
