// The last lines of a phase's parameter block: the further (TLS) parameters
// and special reflections of each pattern, then the propagation vectors of the
// phase and, for a magnetic phase whose vectors are not equivalent to their
// opposites, the chiral fraction of each pattern.
#pragma once

namespace lkrn_pcr_special {

// Further parameters of phase j in pattern p (|Jbt| 4 with Furth not 0): one
// name, value and code per line into slots 97 + i. False on failure, with
// FindFMT_State set.
bool Read_Pcr_Further_Parameters(int j, int p);
// The Nsp_Ref special-reflection lines of phase j in pattern p.
bool Read_Pcr_Special_Reflections(int j, int p);
// After the patterns: the vectors and their codes, the -k test, the
// chirality lines and the Irf 0 -> -1 rule of a magnetic phase.
bool Read_Pcr_Propagation_Vectors(int j);

// The further-parameter and special-reflection blocks of phase j in pattern p.
void Write_Pcr_Special_Lines(int unit, int j, int p);
// The propagation vectors (the first half of a doubled list) and the chiral
// fractions of phase j.
void Write_Pcr_Propagation_Vectors(int unit, int j);

} // namespace lkrn_pcr_special
