// Pieces of the fitting runs that the tests reach.
#pragma once

namespace lkrn_plotter::detail {

// The Gaussian and Lorentzian widths of a pseudo-Voigt of the given FWHM and mixing; false
// when the FWHM or the mixing is out of range.
bool Pv_Voigt_Widths(float fwhm, float eta, float &hg, float &hl);

} // namespace lkrn_plotter::detail
