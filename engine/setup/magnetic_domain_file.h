// The magnetic-domain contribution file (<code>_mdom.hkl, unit 30): its header
// per qualifying phase; the structure-factor calculation appends one row per
// reflection in the first cycle.
#pragma once

namespace lkrn_magnetic_domain_file {

inline constexpr int Magnetic_Domain_Unit = 30;

// For phase iph with a magnetic-domain set: opens the file (replacing an old
// one) unless this run has it open already, then writes the phase's header.
// A phase without a set writes nothing and opens nothing.
void Magnetic_Domain_File_Header(int iph);

} // namespace lkrn_magnetic_domain_file
