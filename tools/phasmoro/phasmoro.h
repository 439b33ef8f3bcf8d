// Phasmoro: a CIF, or a buffer file that lists structure files, becomes a starting control
// file of one pattern and one phase per structure file, written through the editor's model
// and writer.
#pragma once

#include <string>
#include <vector>

#include "engine/front_end/front_end.h"

namespace lkrn_phasmoro {

// Phasmoro's own error state, set by Load_Phase_From_File.
inline constexpr std::size_t Phasmoro_Message_Length = 180;
inline bool ERR_Phasmoro = false;
inline std::string ERR_Phasmoro_Mess;
void init_err_phasmoro();

// The phase files a control file may hold.
inline constexpr int Max_Phase_Files = 16;

// Label modes of the loader: the labels kept as the file gives them.
inline constexpr int Labels_As_Read = 0;

// Loads the structure file name as phase `phase` of the model, its atoms after those of the
// phases before it; the extension chooses the reader. A failure sets the error state and
// stores nothing.
void Load_Phase_From_File(int phase, const std::string &name, int label_mode = Labels_As_Read);

// Phasmoro's front-end roles: messages dropped, a stop ends the run without a file.
lkrn_front_end::Front_End_Roles Phasmoro_Roles();

// The program: args as on the command line, without the program's name; the exit status.
int phasmoro_main(const std::vector<std::string> &args);

} // namespace lkrn_phasmoro
