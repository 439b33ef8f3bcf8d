// The atoms of one phase after a cycle: the phase headers of the listing and
// the summary, the phase and atom records, and the update and listing of the
// positions, isotropic B, occupancies, rigid-body angles and displacement waves.
#pragma once

namespace lkrn_atom_results {

// The classification of a phase by its type and switches.
struct Phase_Kind {
    bool magnetic = false, atoms_listed = false, waves = false, rigid = false,
         negative_magnetic = false;
};
Phase_Kind Classify_Phase(int phase);

// Some pattern of the run is refined (its pattern flag is set).
bool Any_Pattern_Refined();

// Phase (1-based) with the offset of its first atom; count: the list of
// parameters fixed at a limit (in/out).
void Write_Atom_Results(int phase, int atom_offset, int &count, bool listing, bool full);

} // namespace lkrn_atom_results
