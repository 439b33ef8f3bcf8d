// The reflections of a phase in a pattern during the run set-up: the source
// chosen by the reflection-source code, the optional listing and the
// multiplicity folded into the Lorentz factor.
#pragma once

namespace lkrn_setup_phases {

// Copies what the reflection generator reads of a phase (symbol, group, cell,
// layer axis, per-pattern source and profile codes) from the control-file
// tables into the reflection tables.
void Fill_Reflection_Tables(int iph);

// Generates or reads the reflections of the phase in the pattern by Cry and
// Irf; " Illegal IRF value " stops the run. Sources not built in this suite
// yet stop the run with a line naming them.
void Phase_Reflection_Source(int iph, int ipat);

// With Ls1 1 lists the phase's reflections (headers at pattern reflections
// 1, 61, 121 ...); then multiplies every Lorentz factor of the range by its
// multiplicity, once.
void List_Phase_Reflections(int iph, int ipat);

} // namespace lkrn_setup_phases
