// F^2 of a powder reflection by its phase's type, the routine the run installs
// as the profiles' structure factor (engine/profiles/powder_f2.h), and the
// structure factors' own copies of model tables it reads: the operators of each
// phase, the magnetic matrices and time-reversal signs, the species of each atom
// and their scattering, the atom multipliers. The run makes the copies once
// after its set-up; a window that edits the model calls
// Refresh_Structure_Factor_Tables again before the next profile.
#pragma once

namespace lkrn_powder_phase_f2 {

// Remakes every copy from the model tables as they stand.
void Refresh_Structure_Factor_Tables();

// Pattern q, reflection k, phase ph (1-based), the real indices, (sin theta /
// lambda)^2 and the result: nuclear and rigid-body phases directly, the
// magnetic, mode, P1 and modulated types through the dispatch of the integrated
// intensities (their magnetic part into BK).
void Powder_Phase_F2(int q, int k, int ph, const float h[3], float s2, float &F2);

} // namespace lkrn_powder_phase_f2
