// The profile-parameter block of a phase in a pattern: values, shape lines,
// the codeword listing, size and strain models and the peak-shift model.
#pragma once

#include <string_view>

namespace lkrn_setup_phases {

// Everything of the phase's profile block in the pattern up to (not
// including) the cell-constraint line.
void Phase_Profile_Parameters(int iph, int ipat);

// The codeword listing of the phase's profile parameters in the pattern.
void Write_Profile_Codewords(int iph, int ipat);

// The 5-character symbol of Laue class n (1..14) of the generalized strain;
// blank outside the table.
std::string_view Strain_Laue_Symbol(int n);

} // namespace lkrn_setup_phases
