// Buffer files: lists of pattern files loaded in one go. A header of comment lines ("!" or
// "#") and title lines ("COMMENT text", "TITLE text"), then one file a line, as a path or a
// bare name beside the buffer file, up to the first blank line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lkrn_plotter {

struct Buffer_Entry {
    std::string
        folder;       // before the last separator, blanks at its end removed; empty for a bare name
    std::string file; // after it, blanks before it removed
    std::string path; // the line, or the buffer file's folder and the name for a bare name
};

struct Buffer_File_Type {
    bool titled = false;
    std::string title; // of the last title line, at most 50 characters
    std::vector<Buffer_Entry> entries;
};

// Status 0 after the file was read into buffer (emptied first), -1 with the message when it
// cannot be opened. Lines keep at most 256 characters.
void Read_Buffer_File(const std::string &name, char separator, Buffer_File_Type &buffer,
                      int &status, std::string &message);

} // namespace lkrn_plotter
