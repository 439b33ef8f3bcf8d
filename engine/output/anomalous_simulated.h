// How a resonant pattern would look with the structure factors of the
// reference pattern: the recomputed profile with counting noise, written as a
// profile file of differences and a four-curve plot graphics file.
#pragma once

#include <span>

namespace lkrn_anomalous_simulated {

// Pattern p (Anm 2) against the reference q (Anm -1), n = NPTS(p): writes
// <code>_<p><q>.prf and <code>_<p><q>.cgf. A pattern without positive
// observed intensity above background gives no files and one listing line.
void Write_Anomalous_Simulated_Difference_Patterns(int p, int q, int n);

// out(1..n) := the calculated profile of p with, for every reflection of p,
// the squared structure factor of the same reflection in q; no background.
// Reflections without a counterpart in q add nothing.
void Nonresonant_Profile(int p, int q, std::span<float> out);

} // namespace lkrn_anomalous_simulated
