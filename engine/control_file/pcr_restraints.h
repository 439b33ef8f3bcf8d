// The restraint lines of the control file: the soft distance, angle and moment
// restraints that close each phase, the single-crystal conditions and the
// linear restraints between refinable parameters that close the parameter
// block.
#pragma once

namespace lkrn_pcr_restraints {

// The Dis distance lines, then the Ang angle or Mom moment lines of phase j,
// with the labels resolved to the atom numbers of the phase. Failure through
// FindFMT_State.
void Read_Pcr_Soft_Restraints(int j);
// Their blocks, each with its comment line, for the counts that are not 0.
void Write_Pcr_Soft_Restraints(int unit, int j);

// The single-crystal line (Cry 4) and the UB matrix when it gives one; false
// on failure, with FindFMT_State set.
bool Read_Pcr_Sxtal_Conditions();
void Write_Pcr_Sxtal_Conditions(int unit);

// The NLI sets of linear restraints; false on failure.
bool Read_Pcr_Linear_Restraints();
void Write_Pcr_Linear_Restraints(int unit);

} // namespace lkrn_pcr_restraints
