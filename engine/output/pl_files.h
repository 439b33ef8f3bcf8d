// The plain column files of a pattern for other plotting programs: <code>.pl1
// with one line per point and <code>.pl2 with one line per reflection tick
// (<code>_<n> in a multi-pattern run).
#pragma once

#include <string>

namespace lkrn_pl_files {

// Output codes 4, 5 and 6. ymin is the smallest background of the pattern,
// ymax the largest observed or calculated value. Both files are closed on
// return. Code 4 writes nothing when ymax <= ymin, and zeroes the observed and
// calculated values of excluded points in its own copy only.
void Write_Pl_Files_Code4(int ipat, int nref_total, float ymin, float ymax);
void Write_Pl_Files_Code5(int ipat, int nref_total, float ymin, float ymax);
void Write_Pl_Files_Code6(int ipat, int nref_total, float ymin, float ymax);

namespace detail {
// The run code, the pattern suffix of a multi-pattern run and the extension.
std::string pl_file(int ipat, const char *extension);
} // namespace detail

} // namespace lkrn_pl_files
