// The programs and documents that the plotter starts from its menus: the suite's other
// programs, the outside indexing programs after their input file is written, the editor,
// the browser, the PDF reader, the file manager and the console. Every command is an
// argument list handed to the kit's process call; no shell ever reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lkrn_plotter {

void Run_External_Command(int command);

// The last control file up to its last "." followed by ending, when that file exists;
// blank otherwise.
std::string Derived_Control_Argument(std::string_view ending);

// A settings command split into its words, then the arguments; blank arguments are left
// out.
std::vector<std::string> Command_Line(std::string_view setting,
                                      const std::vector<std::string> &arguments);

} // namespace lkrn_plotter
