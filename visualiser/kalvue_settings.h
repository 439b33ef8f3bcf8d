// Kalvue's settings file kalv.set (the last working folder), its place, and the start-up
// folder from the command line.
#pragma once

#include <string>
#include <vector>

namespace lkrn_visualiser {

struct Kalvue_Settings_Type {
    std::string os_tag = "UNIX";
    char separator = '/';
    std::string suite_folder;
    std::string settings_path;
    std::string start_folder;
    std::string last_folder;
    std::string command_line_folder;
};

inline Kalvue_Settings_Type Kalvue_Settings;

// $KESTRAND/kalv.set when the suite folder is set, else $HOME/.kss/kalv.set.
std::string Kalvue_Settings_Path();
// Records the start folder, reads the file when it exists and moves to its last folder.
void Read_Kalvue_Settings();
// The folder of the first argument (text before its last separator) becomes the working
// folder; the file part opens nothing.
void Read_Kalvue_Command_Line(const std::vector<std::string> &arguments);
// Writes the working folder as the last folder (creating $HOME/.kss when needed) and goes
// back to the start folder. Returns 0, or the error of the write.
int Write_Kalvue_Settings();

} // namespace lkrn_visualiser
