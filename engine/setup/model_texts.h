// Fixed descriptions of the size- and strain-broadening models for the
// listing (unit 7).
#pragma once

namespace lkrn_run_setup {

// Lines describing Size-Model size_model; values outside the table write nothing.
void Write_Size_Model_Text(int size_model);

// Lines describing Strain-Model strain_model followed by one blank line;
// values outside 1..11 write nothing.
void Write_Strain_Model_Text(int strain_model);

} // namespace lkrn_run_setup
