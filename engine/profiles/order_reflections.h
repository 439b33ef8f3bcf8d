// The reflections that can contribute to each point of a powder pattern: for
// every point the first and the last of them, packed into the point code KR.
#pragma once

namespace lkrn_order_reflections {

// Sorts the pattern's reflections of all phases by position (several phases),
// writes KR for points 1..npts, the optional reflection (Ls3) and point (Ls2)
// listings, and stops the run on excessive overlap, on no reflection at all and
// on asymmetry or preferred orientation refined where they cannot act.
void Order_Reflections(int pattern, int npts);

} // namespace lkrn_order_reflections
