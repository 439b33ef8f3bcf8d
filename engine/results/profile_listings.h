// The listings of one phase in one pattern after its profile and phase
// parameters moved: the further parameters, the block heading, the profile (or
// scale and extinction) parameters with value, shift and standard deviation,
// the domain fractions or scale factors of integrated-intensity phases, the
// second-wavelength and further-shape parameters, the propagation vectors and
// the cell, on the listing (unit 7, under the listing switch), the summary
// (unit 8) and the parameter records (unit 2, Rpa > 0), both under the
// summary switch. Pattern and phase are 1-based.
#pragma once

#include <array>

namespace lkrn_profile_listings {

// The further parameters (TLS or symmetry-mode amplitudes), pattern 1 only.
void Write_Further_Parameters(int pattern, int phase, bool listing, bool summary);
// The heading of the phase's block.
void Write_Profile_Heading(int pattern, int phase, bool listing, bool summary);
// The profile, scale and extinction, propagation-vector and cell blocks.
void Write_Profile_Listings(int pattern, int phase, bool listing, bool summary);

// The domain fractions of the last call (the derived last one included) with
// their standard deviations, for the blocks that follow.
struct Domain_Fraction_List {
    int count = 0;
    std::array<float, 24> value{}, sigma{};
};
inline Domain_Fraction_List Domain_Fractions;

} // namespace lkrn_profile_listings
