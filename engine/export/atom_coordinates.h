// The atom-coordinates file of a phase, <code><k>.atm: the cell, the group and
// every image of each atom of the asymmetric unit, with the propagation
// vectors and the moment of every image for magnetic phases.
#pragma once

#include "library/foundation/vec3.h"

namespace lkrn_atom_coordinates {

// x reduced to [0, 1) (values within 1e-5 below 1 become 0) and the lattice
// translation L with x_red = x + L (up to that snap).
void Reduce_To_Cell(const lkrn_vec3::Vec3 &x, lkrn_vec3::Vec3 &x_red, lkrn_vec3::Vec3 &L);

// Writes the file of phase k whose atoms follow atom_offset atoms (option 18 of
// the run files, unit 22). A file that cannot be opened is told and skipped.
void Write_Atom_Coordinates_File(int k, int atom_offset);

// The magnetic records: the header after the SPGR record, and the records of
// image j (position x_red, lattice translation L) of atom a.
void Write_Magnetic_Atm_Header(int unit, int k);
void Write_Magnetic_Atm_Image(int unit, int k, int a, int j, const lkrn_vec3::Vec3 &x_red,
                              const lkrn_vec3::Vec3 &L);

} // namespace lkrn_atom_coordinates
