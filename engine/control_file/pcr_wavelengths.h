// The wavelength line of every powder pattern (or the time-of-flight and
// energy-dispersive line) with its VARY and FIX lines; read and written.
#pragma once

namespace lkrn_pcr_wavelengths {

bool Read_Pcr_Wavelengths();
// Negates Ratio (second wavelength) and muR (Iabscor 4) in place, as read.
void Write_Pcr_Wavelengths(int unit);

} // namespace lkrn_pcr_wavelengths
