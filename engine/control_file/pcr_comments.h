// The comment lines a user wrote into a control file, kept across its write-back. The writer
// regenerates every record and its own heading comments; the user's remarks would otherwise
// be lost when the file is replaced. A comment line counts as the user's when the writer
// writes no comment of its shape (its words, numbers aside) in the new text. Each one goes
// back after the data line it followed, behind the heading comment it followed, matched by
// the data lines' shapes, so that added or dropped records move nothing else.
#pragma once

#include <string>
#include <vector>

namespace lkrn_pcr_comments {

// Takes every record of unit from its start, then rewinds it; a unit already read from
// keeps nothing. Called by the reader at its start.
void Keep_Input_Lines(int unit);
// A model that was not read from a file (a new one, an import) has no comments of its own.
void Forget_Input_Lines();
const std::vector<std::string> &Input_Lines();

// The records the writer wrote, with the user's comment lines of the kept input put back.
std::vector<std::string> With_User_Comments(const std::vector<std::string> &written);

} // namespace lkrn_pcr_comments
