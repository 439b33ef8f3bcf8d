// The blocks that close the profile results of one phase in one pattern after
// the main listing: the overall parameters of integrated-intensity phases (or
// the second-wavelength widths and further shape parameters), the
// phase-dependent shifts, the multi-axial March-Dollase model with its guards,
// the hkl-dependent peak shifts, the strain and size models and the special
// reflections. Listing lines (unit 7) under the listing switch; summary lines
// (unit 8) and parameter records (unit 2, Rpa > 0) under the summary switch.
// Pattern and phase are 1-based.
#pragma once

namespace lkrn_phase_model_results {

// All of them, in their order.
void Write_Phase_Model_Results(int pattern, int phase, bool listing, bool summary);

// The pieces, in the order the whole calls them.
void Write_Overall_Parameters(int pattern, int phase, bool summary);
void Write_Phase_Shifts(int pattern, int phase, bool listing, bool summary);
// Guards the refined directions and fractions (slots 85 to 94) and lists them.
void Write_Multiaxial_Orientation(int pattern, int phase, bool listing, bool summary);
void Write_Peak_Shift_Results(int pattern, int phase, bool listing, bool summary);
void Write_Strain_Size_Results(int pattern, int phase, bool listing, bool summary);

} // namespace lkrn_phase_model_results
