// The per-reflection values of a flipping-ratio file (Itypdata 2) that the
// flipping ratio and its extinction need, and the run's beam settings, taken
// from what the integrated-intensity reader stored for the phase.
//
// Columns after h k l R sR icod of a flipping-ratio line:
//   a1  q = sin^2 of the angle between the scattering vector and the field
//       (from the orientation matrix instead when the file gives one), the
//       column where the data reduction writes it; a simulation's file has
//       its y there, 1 for flipping ratios: the q of a list without a matrix,
//   a2  not used (a simulation's file writes its q there too),
//   a3  T, the mean path length of the Becker-Coppens models,
//   a4, a5  Re FN, Im FN, the nuclear structure factor used when the header's
//       nuclear flag is set.
// icod is the scale index (1..6). A and B of the Becker-Coppens models are those
// of the single-crystal data, at cos 2theta with its sign.
#pragma once

namespace lkrn_flipping_ratio_data {

// Fills Flipping_Ratio_Data of the pattern for the phase's block and the beam
// settings; sets GAM to q, the value the calculated-intensity file writes. A
// file of another data kind changes nothing. `generated`: the list that a
// calculation-only run makes instead of reading a file, whose q is GAM (from
// the orientation matrix, else 1) and which has no path lengths.
void Fill_Flipping_Ratio_Data(int pattern, int phase, bool generated = false);

} // namespace lkrn_flipping_ratio_data
