// Smoothing of the loaded profiles: the five-point smoothing of "Polynomial filtering" and
// the Fourier low-pass filter of "Fourier filtering", on the first profile (in place or on a
// new copy) or on all of them, chosen in dialog 140; the Fourier command can also write the
// raw-to-smoothed ratios as an efficiency file.
#pragma once

namespace lkrn_plotter {

// "Polynomial filtering" and "Fourier filtering"; they report their errors themselves.
void Smooth_Profiles();
void Fourier_Filter_Profiles();
void Register_Smoothing_Resources();

} // namespace lkrn_plotter
