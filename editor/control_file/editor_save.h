// Loading a control file into the editor and saving the edited model: the engine's reader,
// codeword routines, symmetry pass and writer in the order the editor needs them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/control_file/editor_read.h"

namespace lkrn_editor_save {

// The editor's read of file_code.pcr, then the codewords decoded (numbered) and composed
// again, with automatic numbering from then on.
lkrn_editor_read::Read_Outcome Load_Control_File(const std::string &file_code);

struct Save_Outcome {
    int error_code = 0; // 0: written
    std::vector<std::string> messages;
};

// Writes the model into target (the file code's ".pcr", or "Unsaved.pcr" for a view) with
// Pcr 1: the background signs restored, the doubled propagation vectors of "Y" phases
// halved, the symmetry pass (its automatic constraints when the file loaded asked for them),
// the codewords decoded, the file written beside the target, read back as a load reads it,
// and only then put in the target's place. A refusal, or a text that does not read back,
// writes nothing. The model holds afterwards what it held before, with the codewords rebuilt.
Save_Outcome Save_Control_File(const std::string &target);
// What Save_Control_File(target) would write, refusals and all, with target left as it is:
// text is empty unless the outcome is 0.
Save_Outcome Saved_Text(const std::string &target, std::string &text);

// The view command's steps: the model saved as "Unsaved.pcr", shown by view, then removed.
Save_Outcome View_Unsaved(const std::function<void(const std::string &path)> &view);

} // namespace lkrn_editor_save
