// The phase side of the run set-up, as the set-up driver calls it. Phases and
// patterns are numbered from 1. Every routine reads and writes the run store
// and the listing and summary units itself; fatal input errors end the run
// through Stop_Warning.
#pragma once

namespace lkrn_setup_phases {

// Per phase, in this order for iph = 1 .. Nph.

// Phase header and, per pattern the phase contributes to, its job, model and
// magnetic-domain lines, own profile function and preferred-orientation vector.
void Phase_Header_Block(int iph);

// Phase data block, symmetry echo, atom counts and the initial atom tables
// with their extension lines.
void Phase_Data_Block(int iph);

// Occupancies, unit-cell content, ATZ and density.
void Phase_Cell_Content(int iph);

// The ATZ of the phase's cell content as its atoms stand now (the computation of the cell
// content, nothing listed or kept); a phase without cell content keeps its own ATZ.
float Write_Atom_Element_Mass(int iph);

// Called for every pattern ipat = 1 .. NPATT; does nothing where the phase
// does not contribute. Scale factors (or the integrated-intensity scale,
// extinction and cell block), shape and broadening lines, codeword listing,
// size and strain models, peak-shift models, the cell constraints and, once
// per phase, the cell and the local frames of atoms.
void Phase_Profile_Block(int iph, int ipat);

// Propagation vectors and the constraints on distances, angles and moments.
void Phase_Constraint_Listings(int iph);

// Called for every pattern ipat = 1 .. NPATT: hand-over of the profile values,
// the reflections of the phase in the pattern and its scattering factors.
void Phase_Reflections_And_Scattering(int iph, int ipat);

// After the second codeword decoding succeeded: marks phases without codes,
// parameter limits (with the cell limits in metric form), Monte Carlo and
// annealing settings and the names of the refined parameters. The closing
// blank line and " => End of preliminary calculations !" are the driver's.
void Limits_Settings_And_Names();

// Only when no pattern is a pattern calculation: the hole check of the normal
// matrix, the zero-count fix, the storage checks and the flipping-ratio
// simulation. Closing the symmetry file and freeing the scattering tables
// are the driver's, after this call.
void End_Of_Setup_Checks();

// Last step of the set-up: the calculation mode of every pattern.
void Set_Calculation_Modes();

} // namespace lkrn_setup_phases
