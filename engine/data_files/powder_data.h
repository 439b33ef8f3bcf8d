// The observed-pattern reader: Read_Powder_Data(n) reads the data file of
// pattern n into the point columns, by the pattern's instrument code, then
// puts every pattern through one tail (keep or close the file, thinning, the
// largest intensity, the x one step beyond the last point). Consecutive
// patterns that name one file read its banks or blocks in turn: the file stays
// open on unit 4 between them. Every failure ends the run through
// Stop_Warning.
//
// Instrument codes: 0, 1, 5, 8, 11/-11 step scans; 2, 3, 6, 7 fixed-column
// counter files; 4, -4 and 14/-14 time of flight; 9 UXD; 10 free x, y,
// sigma; 12 GSAS; 13 the PANalytical family chosen by the extension (XRDML,
// UDF, CSV, JCP).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lkrn_powder_data {

inline constexpr int Data_Unit = 4;

// State kept between patterns.
inline bool Data_File_Open = false;
inline int Bank_Number = 0;
inline bool Ralf_Binning = false;
// y factor of the multi-bank time-of-flight file, kept from bank to bank.
inline float Multi_Bank_Y_Factor = 1000.0f;

void Read_Powder_Data(int n);
// One bank of a GSAS file, with the data file open (pattern p).
void Read_GSAS_Data(int p);
// The vendor files, each with the data file open at its first line.
void Read_UXD_Data(int p);
void Read_XRDML_Data(int p);
void Read_UDF_Data(int p);
// Blank-separated words of a line (a blank line counts 1).
void Count_Words(std::string_view line, int &count);

// The GSAS BANK-line items that a BANK line leaves unsaid keep the values of
// the previous one read in the run.
struct Gsas_Bank_State {
    std::string BINTYP;
    std::array<float, 4> COEFFS{};
    std::string DATTYP = "STD";
};
inline Gsas_Bank_State Gsas_Bank;

// Back to the state of a new process (the reader's module data only).
void Reset_Powder_Data_State();

// The pattern file that a reader stopped the run on, and why: set by the
// readers' stops, kept until the caller clears it. The sequential mode leaves
// such a file out of its series.
struct Data_File_Fault_Type {
    std::string file, reason;
};
inline Data_File_Fault_Type Data_File_Fault;

} // namespace lkrn_powder_data
