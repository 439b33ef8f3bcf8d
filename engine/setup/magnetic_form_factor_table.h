// The set-up report's table of the initial magnetic form factor of every
// multipolar atom of a phase in a pattern.
#pragma once

namespace lkrn_setup_phases {

// For each atom of phase iph whose scattering type is "MULT", "DIPO", "QUAD",
// "HXAP", "DISP" or "MPOL": its form factor at sin(theta)/lambda = 0.01 ..
// 1.00 along (1, 0, 0), ten values a line, on the listing. An "OCTU" atom gets
// one line saying that no model serves it.
void Magnetic_Form_Factor_Tables(int iph, int ipat);

} // namespace lkrn_setup_phases
