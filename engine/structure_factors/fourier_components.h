// The Fourier components of the magnetic moments of a spherical-form phase
// along the cell axes, on the listing.
#pragma once

namespace lkrn_fourier_components {

// ipat selects the cell lengths; the phase's atoms are iat0 + 1 .. iat0 + Nat.
void Write_Fourier_Components(int ipat, int iph, int iat0);

} // namespace lkrn_fourier_components
