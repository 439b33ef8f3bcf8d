// The atom tables and extension lines of the phase data block: the lines under
// an atom's row (anisotropic terms, form factors, spherical harmonics), the
// site information of the symmetry file, the symmetry-mode listing, and the
// tables of crystal-and-magnetic, modulated and rigid-body phases.
#pragma once

#include <array>

#include "engine/model/engine_tables.h"

namespace lkrn_setup_phases::detail {

// Site occupation factor of each atom of the current phase (index i - 1 of the
// phase's atom i): Occ M / m while the table is listed, divided by the
// first-site occupancy afterwards.
inline std::array<float, lkrn_engine_tables::Max_Atoms> Site_Factor{};

// Multiplicity and site factor of atom i (global atom k) of phase iph.
void Set_Site_Factor(int iph, int i, int k);

// "Betas: " with its "Codes: " line.
void Betas_Lines(int k);
// count pairs of "Formf: " (seven values from slot 19 on) and "Codes: " lines.
void Formf_Lines(int k, int count);
// The spherical-harmonics lines of a "SASH" atom.
void Sash_Lines(int k);
// By |N_t| of the nuclear table: 2, 5 the betas; 4 two form-factor pairs and
// the spherical harmonics of a "SASH" atom.
void Atom_Extension_Lines(int k);

// The site information of atom k of phase iph on the symmetry file (unit 3).
void Site_Information(int iph, int k);
// The head of the symmetry file of a phase: its symmetry and full group listing.
void Symmetry_File_Head(int iph);

// Polarisation vectors and amplitudes of a symmetry-mode phase.
void Symmetry_Mode_Listing(int iph);

// The tables of |Jbt| 10, 15 and 4; the first also writes the site
// information when Sym is 1.
void Crystal_Magnetic_Table(int iph);
void Modulated_Table(int iph);
void Rigid_Body_Table(int iph);

} // namespace lkrn_setup_phases::detail
