// The head of the control file: title, header comments, the pattern count
// with flags and weights, the job lines and the "WGHT" lines; read and written.
#pragma once

#include <string>

namespace lkrn_pcr_header {

inline constexpr const char *Chi2_Marker = "! Current global Chi2 (Bragg contrib.) = ";

// Reads line 1 into Title and opens the debug listing when the title holds
// "print_pcr" (any case). False: code -2, "  Error reading the *.PCR at the first line".
bool Read_Pcr_Title();
// Reads the header comment lines (first character '!' after left adjustment),
// taking Initial_Chi2 from the Chi2 comment; line gets the first other line,
// left-adjusted. False at an end of file or an unreadable line.
bool Read_Pcr_Header_Comments(std::string &line);
// The layout from that line: "NPATT"/"npatt" reads the count, the flags and
// the W_PAT line; otherwise the line is given back. False on a failure.
bool Read_Pcr_Pattern_Count(const std::string &line);
// Divides the weights of the patterns by the sum over the refined ones.
// False when no pattern is refined or the weights sum to zero.
bool Normalise_Pattern_Weights();
// The job lines of the layout read and the WGHT lines that follow them.
bool Read_Pcr_Job_Lines();
// True, with the failure set and the line shown, when npr is a
// time-of-flight peak shape (9, 10, 13) on constant-wavelength pattern p of a
// powder run: its shape parameters would mean nothing there.
bool Tof_Shape_On_Constant_Wavelength(int p, int npr, const std::string &line);
// Cry 1 or more: pattern 1 holds integrated intensities; Cry 3: the second
// observed-pattern column. Applied right after the job lines.
void Apply_Cry_Pattern_Kind();
// Cry not 0, Dum 3 and Nph 0 on the pattern tables (after the file names).
void Apply_Job_Consequences();

// Writes the head of the file back in the layout it was read in.
void Write_Pcr_Header(int unit);

} // namespace lkrn_pcr_header
