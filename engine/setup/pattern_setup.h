// The pattern side of the run set-up, which the driver runs in order: one
// routine per block of the report. Patterns are numbered from 1. Every routine
// reads and writes the run store and the listing (unit 7) and summary (unit 8)
// itself; fatal input errors end the run through Stop_Warning.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_run_setup {

// Output helpers: one record on the listing, the summary, or both.
void out7(std::string_view record);
void out8(std::string_view record);
void both(std::string_view record);
// Formatted record(s) on a unit.
void fmt7(std::string_view fmt, const lkrn_runtime::OutList &items);
void fmt8(std::string_view fmt, const lkrn_runtime::OutList &items);
// Stops the run with the front end's message when the last open failed.
void Stop_On_Open_Error();

// The title as every title line shows it: without a leading "COMM", trimmed.
std::string Title_Text();
// Nba with the sign the control file wrote it with.
int Nba_Written(int p);
// Pattern calculation: |Job| 2 or more, except the electron refinement Job 4.
bool Pattern_Calculation(int p);
bool Any_Pattern_Calculation();

// Pattern conditions header: data-file lines, summary title, per-pattern header.
void Write_Data_File_Lines();
void Write_Summary_Title();
void Pattern_Conditions_Header(int p);

// Run options report.
void Write_Linear_Restraints();
void Open_Run_Summary_Files();
void Write_Output_Options();
void Cycle_Control();
void Background_Points_And_Regions();
void Scattering_Factors_Report();
void Write_Parameter_Count();

// Run summary and symmetry files (opened by Open_Run_Summary_Files).
void Write_Symmetry_Title();
void Write_Rpa_Header();

// Pattern block: separator, global parameters, observed data, point check.
void Pattern_Block(int p);
// Wavelengths of columns 1-4 of the anomalous-dispersion table (Cr, Fe, Cu,
// Mo K-alpha1); column 5 serves every shorter wavelength.
inline constexpr std::array<float, 4> Anomalous_Wavelengths{2.28962f, 1.93597f, 1.54051f, 0.70926f};
// The anomalous-dispersion column for a wavelength (1..5): the first table
// wavelength below lambda1 + 0.1.
int Anomalous_Column(float lambda1);
void Set_Anomalous_Indices();

// Instrument constants and background parameters of a pattern.
void Microabsorption_Lines(int p);
void Background_Model_Lines(int p);
void Instrument_Constant_Lines(int p);

// Observed data of a pattern: generated grid or Read_Powder_Data, with the
// post-read corrections and the range lines; then the sample temperature.
void Pattern_Data(int p);
void Read_Sample_Temperature(int p);
// The point check against MaxPOINT (stops the run).
void Check_Point_Count(int p, int npts);
// The stop of a calculated pattern whose range and step give no point.
void No_Calculated_Points(int p);

// Intensity-correction file (unit 25) and the analytic correction of the data.
void Read_Correction_File(int p);
void Correct_Observed_Data(int p);

// Variance-correction file.
void Modify_Variances(int &p, int &n);

// Backgrounds.
void Fourier_Size_Check(int p);
void Read_Background_Profiles();
void Initial_Background(int p);

// The pattern side of the set-up: everything before the phase report.
void Setup_Pattern_Steps();

} // namespace lkrn_run_setup
