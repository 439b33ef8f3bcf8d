// Pattern files opened as new profiles: one format for a whole selection (from the
// extension of the last listed name, or chosen in dialog 104), each file read by the
// library into the next free slot, checked, its x-space checked, and entered into the
// recent list; and buffer files, lists of such files loaded in one go and written back.
// None of them draws: the caller remakes the plot.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lkrn_plotter {

inline constexpr int Format_Dialog = 104;

// The format words by position of the button in dialog 104 (not by instrument number).
inline constexpr std::array<std::string_view, 14> Data_Formats = {
    "FreeFormat", "R5M",     "NLS",  "H63",     "R5K",         "R5KOLD",       "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS", "GSASTOF", "PANALYTICAL", "TIMEVARIABLE", "ISIS"};
// The format chosen last, 1 to 14.
inline int Data_Format_Index = 1;

// name blank: asks for files; length is the caller's count of its characters.
void Open_Data_Files(const std::string &name, int length = 0);
// name blank: asks for the buffer file.
void Load_Buffer_File(const std::string &name);
void Save_Buffer_File();

// Dialog 104 shown on its first button; the position chosen, or 0 after Cancel.
int Choose_Data_Format();

void Register_Data_File_Resources();

} // namespace lkrn_plotter
