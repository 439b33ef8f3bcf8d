// The background of each refined powder pattern as the cycles recompute it:
// polynomials, Debye-like terms, Fourier cosine and Chebyshev series from the
// current global parameters, or the interpolation between background points
// whose heights are refined. Pattern numbers are 1-based.
#pragma once

namespace lkrn_cycle_background {

// The signed background kind of the pattern (Nba with its sign).
int Signed_Nba(int pattern);
// Heights of the background points are refined (the pattern reads points).
bool Bkg_Points_Refined(int pattern);

// Bkg_Recalc and Debye_Bkg of every refined pattern, and the background
// switches of the profile routines (BKG_MODE, BKG_POINTS, BKG_FILE_TRANSFORM)
// of every pattern, once per call of the cycles.
void Set_Background_Flags();

// Overwrites BK(1..NPTS) of the pattern; a refinement job (|Job| <= 1) then
// sets every value below 0 or above the largest observed intensity to 0.
void Evaluate_Background(int pattern);

} // namespace lkrn_cycle_background
