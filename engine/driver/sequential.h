// The sequential mode: one control file refined against a numbered series of
// pattern files.
#pragma once

#include <string_view>

namespace lkrn_sequential {

// text: the command line after the word that chose the mode.
void Sequential_Refinement(std::string_view text);

} // namespace lkrn_sequential
