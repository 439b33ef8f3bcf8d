// What follows from the instrumental resolution file of a pattern (read by
// engine/control_file/resolution_file.h): the instrumental widths, asymmetry,
// decay coefficients and shift of one reflection, and the resolution report of
// the run listing. Patterns, wavelength components and reflections are 1-based.
#pragma once

namespace lkrn_resolution {

// Instrumental values of reflection r of a constant-wavelength (s = 2theta in
// degrees, t2 = tan^2 theta, t = tan theta, c = cos theta) or energy-dispersive
// (s = energy, t = s, t2 = s^2, c = 1) pattern, wavelength component i: GGI,
// CCI, SL_I and DL_I by the pattern's Res.
void Resolution_Values_CW(int p, int i, int r, float s, float t2, float t, float c);
// Instrumental sigma^2, gamma, alpha, beta and shift of reflection r of a
// time-of-flight pattern at d-spacing d, from the pattern's lookup lists.
void Resolution_Values_TOF(int p, int r, float d);
// The shift of a time-of-flight reflection at d-spacing d from the shift list of pattern p, as
// Resolution_Values_TOF gives it; 0 without one.
float Tof_Listed_Shift(int p, float d);

// Writes what the resolution file of pattern p supplied into the run listing;
// for a time-of-flight pattern with lookup lists it also clears the
// coefficients the lists replace, so it runs before the first cycle.
void Write_Resolution_Info(int p);

} // namespace lkrn_resolution
