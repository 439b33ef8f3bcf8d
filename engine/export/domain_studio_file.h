// The viewer files of the magnetic domains of a phase: one file per domain of
// its MAGDOM or MAGDOMT set, holding the magnetic atoms with their moments
// (and, with MAGDOMT, their positions) transformed by the domain.
#pragma once

#include <string>

namespace lkrn_domain_studio_file {

// The file of domain d of phase ph: <run code>_ph<ph>_dom<d>.kst.
std::string Domain_File_Name(int phase, int domain);

// Writes one file per domain of the phase's domain set (none for a TWIN set
// or a phase without one).
void Write_Domain_Studio_File(int phase);

} // namespace lkrn_domain_studio_file
