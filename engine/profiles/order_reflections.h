// The reflections that can contribute to each point of a powder pattern: for
// every point the first and the last of them, packed into the point code KR.
#pragma once

namespace lkrn_order_reflections {

// Sorts the pattern's reflections of all phases by position (several phases),
// writes KR for points 1..npts, the optional reflection (Ls3) and point (Ls2)
// listings, and stops the run on excessive overlap, on no reflection at all and
// on asymmetry or preferred orientation refined where they cannot act.
void Order_Reflections(int pattern, int npts);

// The highest 2theta at which reflections are generated.
inline constexpr float Generated_Two_Theta_Limit = 179.0f;
// True when a constant-wavelength reflection at 2theta tt (its shifts in, 180
// or more for none) lies, with the pattern's zero and displacement, past that
// limit: a generation would not keep it, so it gets no point range and adds
// nothing. Phases with propagation vectors keep theirs up to 180.
bool Beyond_Generation_Limit(int pattern, int phase, float tt);
// Called by the reflection routines with what they found this cycle; a change
// from what the last ordering saw asks for a new ordering.
void Note_Reflection_Place(int pattern, int k, bool beyond);
// Reflections were left out by the last ordering or crossed the limit since.
bool Any_Beyond(int pattern);
// True, once, when a reflection crossed the limit since the last ordering.
bool Take_Crossing(int pattern);

} // namespace lkrn_order_reflections
