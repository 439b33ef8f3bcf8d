// The two run files the reader itself needs, opened alike for the refinement's run driver and
// for the editor: the control file (option 1) and a pattern's resolution file (option 13).
#pragma once

#include <string>
#include <string_view>

namespace lkrn_pcr_openings {

// The open-error pair of the run globals set to text, cut to the pair's length.
void Set_Open_Error(std::string_view text);
// The control file name on unit 1 to read, or created for reading and writing when fresh; a
// failure sets the open-error pair (" => Error opening file: " name " Unit: 1"). True when open.
bool Open_Control_File(const std::string &name, bool fresh);
// The resolution file of pattern p on unit 13; a failure sets the open-error pair
// ("Error opening Instrumental Resolution File: " name). True when open.
bool Open_Resolution_File(int p);

} // namespace lkrn_pcr_openings
