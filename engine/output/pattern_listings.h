// Two plain outputs of one pattern's calculated profile: the ".calc" file
// beside each data file of a sequential series, and the point-by-point
// profile listing of the run's listing file.
#pragma once

namespace lkrn_pattern_listings {

// Writes <data file code>.calc with YC (background included) over the plot
// range: constant-step data as intensities eight to a line, other data as an
// XYDATA file. ymax chooses the decimals of the constant-step layout.
void Write_Xy_Calc_File(int pattern, float ymax);

// Lists x, Y, YC and VAR of every point on unit 7, in pages of 240 points
// four column groups wide.
void Write_Profile_Listing(int pattern);

} // namespace lkrn_pattern_listings
