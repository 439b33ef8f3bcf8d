// The one seam between the powder profiles and the structure factors, which sit
// above this folder: the run installs the routine that gives F^2 of a
// reflection (with the derivatives of its phase's own parameters added to
// DERIV), and every profile family asks it through Powder_F2. A profile pass
// without one stops the run: it never goes on with F^2 = 0.
#pragma once

namespace lkrn_powder_f2 {

// Pattern q, reflection k, phase ph (1-based), the real indices, (sin theta /
// lambda)^2 and the result.
using Powder_F2_Routine = void (*)(int q, int k, int ph, const float h[3], float s2, float &F2);

// Installs the routine (nullptr removes it).
void Install_Powder_F2(Powder_F2_Routine routine);
bool Powder_F2_Installed();

// F^2 through the installed routine; stops the run when there is none.
void Powder_F2(int q, int k, int ph, const float h[3], float s2, float &F2);

} // namespace lkrn_powder_f2
