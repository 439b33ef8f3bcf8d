// The comment lines a user wrote into a control file, kept across its write-back. The writer
// regenerates every record and its own heading comments; the user's remarks would otherwise
// be lost when the file is replaced. A comment line is the writer's when the new text holds a
// comment of its shape (its words, numbers aside) or when it begins with a heading the writer
// writes in any configuration of a file; every other one is the user's. Each goes back after
// the data line it followed, beside the heading it stood beside, the data lines of the old and
// new text matched by their shapes, so that records added or dropped move nothing else. A
// remark after the values of a data line (a "!" after a blank, which the reader does not
// read) goes back after the same fields of the matched line, unless the writer ends that line
// with a remark of its own. Blank lines hold nothing and are not kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lkrn_pcr_comments {

// Takes every record of unit from its start, then rewinds it; a unit already read from
// keeps nothing. Called by the reader at its start.
void Keep_Input_Lines(int unit);
// A model that was not read from a file (a new one, an import) has no comments of its own.
void Forget_Input_Lines();
const std::vector<std::string> &Input_Lines();
// The kept records themselves, for a caller that reads another file meanwhile and gives the
// model's back.
std::vector<std::string> &Kept_Input_Lines();
// Whether a comment line is one the writer writes, in this file or another (a heading of
// another peak shape, another layout): never a remark of the user's.
bool Writer_Comment(std::string_view line);

// The records the writer wrote, with the user's comment lines of the kept input put back.
std::vector<std::string> With_User_Comments(const std::vector<std::string> &written);

} // namespace lkrn_pcr_comments
