// The rules of the "Profile Data Information" dialog that need no window: the anode of a
// wavelength and the data-file name as typed.
#pragma once

#include <string_view>

namespace lkrn_vosil {

// Entry of the anode combo for a Lambda1: 2-8 the anode whose Kalpha1 lies within 0.0001,
// 1 "User Defined".
int Anode_Entry_For(float lambda1);
// Whether the file name of a path (after its last "/") holds a ".".
bool Data_File_Has_Extension(std::string_view name);
// A data-file name as typed into the pattern's base name and extension: split at the last
// "." of its file name, the extension cut to 6 characters; without one the extension stays.
void Store_Data_File_Name(int p, std::string_view typed);

} // namespace lkrn_vosil
