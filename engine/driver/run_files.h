// The run files: every file of a run is named from the file code, the data-file
// names and the pattern and phase numbers, and opened on its fixed channel by
// option code. A failure raises Open_Error_Flag (run globals) with a ready
// message; the caller stops the run with it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lkrn_run_files {

// Set by option 1000: every later name that carries the pattern suffix gets it.
// The run driver clears it at the start of each run.
inline bool Pattern_Suffix_Mode = false;
// "_" + the pattern number when the mode is on ("_" alone for pattern 0).
inline std::string Pattern_Suffix;
inline constexpr std::array<std::string_view, 16> Phase_Number_Text{
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};
// The window program's rule for options 1 and -1: a control-file code whose
// first eight characters are "starting" names a control file made afresh.
inline bool Starting_Code_Created = false;
// The last name tried and its channel.
inline std::string Current_File_Name;
inline int Current_File_Unit = 0;
// Set by option 6 before its fallback names; option 10 then writes "hkl_out". The reset of
// the run state clears it.
inline int Hkl_Fallback_Used = 0;

// Opens the file of option nopf for pattern and phase (see the option table in
// run_files.cpp). Never writes to the user.
void Open_Run_Files(int nopf, int pattern, int phase);
// The general failure text for the last name tried on unit.
void Error_Opening_File(int unit);

} // namespace lkrn_run_files
