// The run values that every engine floor shares: the message channel and the
// sequential-series flags of the main program, the names of the run's files and
// the open-failure report, the extinction warning and the cycle counters. They
// live here, below every reader and writer, so that no floor has to look up.
// Written by console/ and driver/ (run start), control_file/ and setup/ (read,
// set-up).
#pragma once

#include <array>
#include <string>

#include "engine/model/numbered.h"

namespace lkrn_run_globals {

using lkrn_numbered::Numbered;

// Fixed output channels of the console program.
inline constexpr int Screen_Unit = 6;
inline constexpr int Log_Unit = 34;
inline constexpr int Pcr_Unit = 1;
inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;

// Capacity of the per-pattern tables.
inline constexpr int Max_Patterns = 80;

// Channel of every message role: 6, or 34 once a log is open (never back to 6).
inline int Message_Unit = Screen_Unit;
// Operating-system tag: banner line and dimension-file separator.
inline std::string Os_Tag = "LIN";
inline int Sequential_Mode = 0;
inline bool Sequential_Multi_Pattern = false;
inline int Sequential_File_Counter = 0;
// Asked by a sequential series: each run also writes its calculated patterns.
inline bool Save_Calc_Files = false;

// Entry 0: the file code; entry p (1..80): data-file name of pattern p without
// extension. Stored trimmed; the writers pad where a width shows.
inline std::array<std::string, Max_Patterns + 1> Run_File_Names{};
// Per pattern, index p - 1: extension with its leading point, or empty.
inline Numbered<std::string, Max_Patterns> Data_File_Extension{};
inline Numbered<bool, Max_Patterns> Integrated_Intensity_Pattern{};
inline Numbered<std::string, Max_Patterns> Irf_File_Name{};

// The open-failure report that every caller of Open_Run_Files tests. The
// message is kept trimmed and cut at Open_Error_Message_Length.
inline constexpr std::size_t Open_Error_Message_Length = 512;
inline bool Open_Error_Flag = false;
inline std::string Open_Error_Message;

// Set by the extinction correction when it had to fix a correction to 1.0.
inline constexpr std::size_t Extinction_Warning_Length = 120;
inline bool Extinction_Warning_Flag = false;
inline std::string Extinction_Warning_Text;

// Size of the normal equations and the current cycle.
inline int Refined_Parameter_Count = 0;
inline int Cycle_Number = 0;
// Set when a front end's stop request has made the current cycle the last one: its agreement
// factors and results are then written whole, as those of cycle NCY are.
inline bool Last_Cycle_Asked = false;
// Current global Chi2 (Bragg contribution) of the cycle loop; 0 before a cycle.
inline float Global_Chi2 = 0.0f;
// Condition number of the cycle's normal matrix, printed with the agreement factors.
inline float Condition_Value = 0.0f;
// Set when the last run's cycles ended abnormally (a singular matrix, a
// divergence): the program then ends with a failure status.
inline bool Run_Abnormal_End = false;

} // namespace lkrn_run_globals
