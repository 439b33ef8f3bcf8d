// A simple peak detector over an x window of one profile: the intensities smoothed twice
// with the five-point smoothing, a five-point derivative and a counting-statistics test;
// the peaks found are appended to the fit model's picked-peak list.
#pragma once

#include <span>
#include <string>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

// d(k) = (8 (w(k+1) - w(k-1)) + w(k-2) - w(k+2)) / 12 for k = first..last (1-based), the
// five-point derivative per point step.
void Five_Point_Derivative(std::span<const float> w, int first, int last, std::span<float> d);

// status 0 on success, -1 with the message on failure ("Max num. peaks" keeps what was
// appended before the list filled).
void Detect_Peaks_In_Zone(const Diffraction_Pattern &pattern, float x_low, float x_high,
                          int &status, std::string &message);

} // namespace lkrn_plotter
