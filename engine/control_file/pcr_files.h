// The file names of every pattern (data, resolution, profile points) and the
// output flags with the overrides of the run mode; read and written.
#pragma once

#include <optional>

namespace lkrn_pcr_files {

// Single-pattern layout: asks for the data file when none was given.
void Ask_Data_File_Name();
// Multi-pattern layout: one data-file line per pattern; the file must exist.
bool Read_Data_File_Names();
// The resolution-file line of every pattern with Res not 0; the file must exist.
bool Read_Resolution_File_Names();
// The output-flag lines and the .spr names.
bool Read_Output_Flags();
// The mode argument, then the overrides of Cry and of the sequential mode.
void Apply_Output_Overrides(std::optional<int> mode);

// Names advanced for the next file of a numbered series (sequential runs with
// "multi_pattern"), then the names, resolution files and output flags.
void Write_Pcr_Files(int unit);

} // namespace lkrn_pcr_files
