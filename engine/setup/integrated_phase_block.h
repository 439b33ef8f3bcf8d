// The per-pattern block of an integrated-intensity phase (scale factors or
// scale and domain fractions, extinction, cell and lambda/2 parameters) in
// place of the profile parameters, and the multiple-cell transformation
// matrix of the phase data block.
#pragma once

namespace lkrn_setup_phases {

// The values lines of the phase in the pattern (the heading is the caller's).
void Integrated_Phase_Block(int iph, int ipat);

// The codewords of the same block (scale factors or scale and fractions,
// extinction), in place of the profile codewords.
void Integrated_Codeword_Lines(int iph, int ipat);

// The transformation matrix lines of a phase with a multiple-cell
// transformation (Jdi 2 or -2); nothing for the others.
void Transformation_Matrix_Lines(int iph);

} // namespace lkrn_setup_phases
