// The pattern block of an integrated-intensity (single-crystal or Laue)
// pattern: its data-set files, the sin(theta)/lambda range and the incident
// spectrum, absorption and detector-efficiency models with their coefficients;
// a fixed spectrum histogram is read from its file here.
#pragma once

namespace lkrn_run_setup {

// Unit of the histogram file.
inline constexpr int Histogram_Unit = 12;

void Integrated_Pattern_Report(int p);

} // namespace lkrn_run_setup
