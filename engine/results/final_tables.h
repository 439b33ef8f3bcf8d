// The tables of the end of a run: the weight fractions of the phases, the
// final table of Bragg R-factors and weight fractions of each pattern, the
// header and terminator of the saved-reflections file, the rescaling of the
// calculated profile to the data file's monitor, the symbolic names with their
// final values, and the sequential summary file. Pattern and phase are 1-based.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"

namespace lkrn_final_tables {

// Per phase (index ph - 1): weight fraction in percent and its standard
// deviation; after the main pass they hold the last pattern's values.
struct Weight_Fraction_Work {
    std::array<float, lkrn_engine_tables::Max_Phases> w{}, sw{};
};
inline Weight_Fraction_Work Weight_Fractions;

// Fills Weight_Fractions for the pattern (a Brindley coefficient below 1.0E-4
// is stored back as 1.0) and returns the pattern's reflection count over the
// phases that are not idle.
int Compute_Weight_Fractions(int pattern);

// The final table on the listing and the summary, and the BRAG records.
void Write_Bragg_Table(int pattern);

// Header of the .sav file (unit 11) and its terminator, which closes the unit.
void Write_Sav_Header(int pattern);
void Write_Sav_Terminator();

// Ins -11: the calculated profile rescaled to the monitor counts of the data
// file <data file>.dat. The values are read into scratch arrays of their own,
// never beyond the pattern's points; an unreadable header or a zero monitor
// leaves the profile as it is, with one message. Returns the factor applied to
// each point from the first (none when nothing was rescaled).
std::vector<float> Rescale_To_Monitor(int pattern);

// The symbolic names with final values and standard deviations (listing).
void Write_Symbolic_Names();

// The line that names the parameters the last least-squares cycle held out of its
// solution as linearly dependent, whose standard deviation of 0 is no result; empty
// when it held none.
std::string Held_Parameters_Line();

// One line for each pair of refined parameters that the last least-squares solution left
// free at a correlation that nearly ties them, with that correlation: the data fix their
// combination, and each alone only through what little tells them apart, so the values and
// sigmas of the two say little (Y beside an isotropic Lorentzian size on a K-alpha doublet,
// told apart by the wavelengths alone). Empty when there is none.
std::vector<std::string> Nearly_Dependent_Lines();

// The sequential summary block, appended to <code>.seq (Rpa -3 starts it
// afresh and becomes -2).
void Write_Sequential_Summary();

} // namespace lkrn_final_tables
