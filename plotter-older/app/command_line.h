// Start-up arguments: a data file shown at once, a list of files, the last plot, or a
// command file run without a window (command_line.cpp).
#pragma once

#include <string>
#include <vector>

namespace curvista_app {

// Reads the program's arguments (after the program name) and does what they ask; leaves
// command_line_mode off when the normal start is to follow.
void ligne_commande(const std::vector<std::string> &words);
// Reads data_file_name (or the .buf list) with the reader of this format; stop 1 when the
// number names no reader.
void lecture_fichier_cmd(int format_number, int &stop);
// The main window on what was read, until the user closes it.
void plot_from_cmd(bool loaded);

} // namespace curvista_app
