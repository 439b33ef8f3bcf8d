// Where a time-of-flight peak lies and which times it reaches: one answer for the ordering
// of the reflections, the point sum, the agreement factors, the intensities and the files
// that list per-point contributions.
#pragma once

namespace lkrn_tof_peak_span {

struct Tof_Span {
    float centre = 0.0f; // the time the shape is centred on (us)
    float left = 0.0f;   // reach below the centre
    float right = 0.0f;  // reach above the centre
    bool holds(float t) const { return t >= centre - left && t <= centre + right; }
};

// Reflection k (1-based) of time-of-flight pattern q (1-based), profile code npr of its phase.
// The crossover code stores its whole position; the others lack the pattern's zero, the
// resolution file's zero and the quadratic term, which are added here. The reach is Wdt times
// the FWHM, plus each side's half-decay length where the shape has exponentials.
Tof_Span Tof_Peak_Span(int q, int k, int npr);

} // namespace lkrn_tof_peak_span
