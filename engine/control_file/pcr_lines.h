// The control file as a line source: unit 1, the one line counter that every
// message quotes (FindFMT_State.line_number), the debug listing, and the two
// kinds of read: raw records that the reader tests itself, and data lines
// decoded against a template. Stepping back moves the unit and the counter
// together, and the listing only over a record it holds.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_pcr_lines {

inline constexpr int Pcr_Unit = 1;
inline constexpr int Debug_Listing_Unit = 111;
inline constexpr const char *Debug_Listing_File = "debug_PCR.lst";
inline constexpr std::size_t Line_Length = 512;

// Whether the data, resolution and Laue files a control file names must exist (a resolution
// file is then read as well); Read_Pcr sets it from its reading profile.
inline bool Named_Files_Checked = true;
// Whether a wavelength of 0 or less fails the read; Read_Pcr sets it from its profile.
inline bool Wavelengths_Checked = true;
// A file the control file names, as the reader tests it: there, or not looked for.
bool Named_File_There(std::string_view file);

// 111 while "debug_PCR.lst" is open, else 0.
inline bool Print_Pcr_Flag = false;
inline int Debug_Unit = 0;

// Opens the listing (status replace) and writes its first record.
void Open_Debug_Listing(std::string_view first_line);
void Close_Debug_Listing();

// Reads one record into line (cut at 512 characters), counts it and, when echo
// is true, lists it. Returns the iostat of the read (0, IOSTAT_END, an error).
int Read_Raw_Line(std::string &line, bool echo = true);
// Gives the last raw line back: the unit steps back one record, the counter
// goes back by one, the listing steps back when it holds that record.
void Give_Back_Line();

// The next data line through FindFMT against templ, then its fields read into
// targets in template order. False on failure, with FindFMT_State set (code
// and message lines).
bool Read_Data_Line(std::string &line, std::string_view templ,
                    std::span<const lkrn_runtime::In> targets);
bool Read_Data_Line(std::string &line, std::string_view templ, lkrn_runtime::InList targets);

// How many numbers the line holds before its first other word, its fields split as FindFMT
// splits them (blanks, tabs, a sign that is not a leading one or an exponent's).
int Count_Values(std::string_view line);
// False, with a failure that names the control file and the line last read, when line holds
// more than `expected` numbers and one of the surplus is not 0 (it would be dropped without a
// word), or any surplus at all when zeros_pass is false (the code reads those values on a
// line of their own, which would be read as the lines after it). what names the line and its
// code ("the asymmetry line of phase 1 (Npr = 12)").
bool Check_Value_Count(std::string_view line, int expected, std::string_view what,
                       bool zeros_pass = true);

// Sets a reading failure: code 100 (or the given code), the text as line 1
// and, for a line number above 0, Line_Pointer(line_number) as line 2.
void Set_Pcr_Failure(std::string_view text, int line_number, int code = 100);
// The number of the line that the next raw read gives.
int Next_Line_Number();
// " => Please check your input file at line: " + the line number (I6) + " !".
std::string Line_Pointer(int line_number);

} // namespace lkrn_pcr_lines
