// The commands of the automatic search: peaks, satellites and background points of the first
// profile inside the plot window, after their settings dialogs (148 and 149), handed to the
// picked-peak and background lists of the fit model; and the set-up of a single-peak fit
// from those lists, with a width estimate for each peak.
#pragma once

#include <string>

namespace lkrn_plotter {

// "Peak detection" > "Auto detection" and "Satellites detection"; "Background" > "Auto
// detection". error with the message ("Cancelled" for a cancelled dialog) on failure.
void Auto_Peaks_Search(bool &error, std::string &message);
void Auto_Satellite_Search(bool &error, std::string &message);
void Auto_Background_Search(bool &error, std::string &message);
// "Profile fitting" > "Auto detection": the fit range from the background points, the peak
// search when no peak is picked, and the peak table; it shows its own errors.
void Peaks_Search_In_Range();
// The wavelengths and Ka2/Ka1 ratio of the fit for the search settings' kind of peaks (single
// peaks: profile 1's wavelengths, its Ka2 and ratio when its file gives them).
void Set_Fit_Wavelengths();
void Register_Search_Resources();

} // namespace lkrn_plotter
