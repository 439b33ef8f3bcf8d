// The calculated profile of one phase rebuilt point by point from the stored
// reflection list, for the outputs that need a phase's share of the pattern or
// the pattern recomputed with other squared structure factors.
#pragma once

#include <span>

namespace lkrn_phase_profile {

// The two users differ in a few set-ups: the anomalous simulation takes the
// time-of-flight position T0 by the pattern's profile code and sets code 7 up
// as on constant wavelength; the phase contributions take T0 by the phase's
// own code and give code 7 of a time-of-flight pattern the widths of codes 9,
// 10 and 13 with zero extra values.
enum class Rules { Anomalous, Contributions };

// Phase of a packed reflection code: the quotient by 2^27, 8 - quotient for
// the negative codes of phases 9 to 16.
int reflection_phase(int code);

// Adds to out[i - 1] (points i = 1..out.size() of pattern p) the contribution
// of phase ph: every reflection k of the phase between the point's first and
// last reflection with use[k - 1] set, with the squared structure factor
// f2[k - 1]. Reflections beyond the spans add nothing. Leaves the profile
// module's current-reflection state at the last reflection treated.
void add_phase(int p, int ph, Rules rules, std::span<const float> f2,
               std::span<const unsigned char> use, std::span<float> out);

// One reflection k (1-based) of phase ph in pattern p at abscissa x:
// P1 * REFS(k,3) * CORR(k) * f2 * shape * asymmetry, or 0 outside the
// reflection's range.
float reflection_contribution(int p, int ph, int k, float x, float f2, Rules rules);

} // namespace lkrn_phase_profile
