// The 3D-viewer file (.kst) and the library structure file (.lkf) as the structure viewer
// reads them, the viewer's own save, and the listing of the magnetic moments.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_viewer_file {

// Fills the scene from the file; view, when given, receives the view quaternion. With
// retry the open is tried 10 times (the refinement may hold the file). A file that is not
// there, cannot be opened or holds no line but blanks and comments leaves the scene as it
// was; the result then says why ("does not exist", "cannot be opened", "holds nothing"),
// and is empty after a read.
std::string Read_Studio_File(std::string_view file_name, std::array<float, 4> *view, bool retry);

// The lines of the last read that name a cell, box, atom or bond set whose numbers do not
// read, as "line N: " and the line: the scene has no such object, or the default cell or box.
const std::vector<std::string> &Lines_Not_Read();

// Every group from "(" to the next ")" blanked, until no complete pair is left.
void Remove_Parentheses(std::string &text);

// Writes the scene; on failure sets the scene's save-error flag and message.
void Save_Viewer_Scene(std::string_view file_name, const std::array<float, 4> &view);
void Write_Scene_Atoms(int unit);
void Write_Studio_Magnetic(int unit);

// The magnetic symmetry and the moment of every magnetic atom at every site and lattice
// translation inside the box, onto an open formatted unit.
void Show_Magnetic_Structure(int unit);

} // namespace lkrn_viewer_file
