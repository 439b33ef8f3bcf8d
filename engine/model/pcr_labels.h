// Label tests of the control file's atom lines and the format that writes a number with just
// its digits after a text.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_pcr_labels {

// True when no character up to the last non-blank one is a digit 1-9.
bool Only_Zero_Digits(std::string_view text);
// True when the number after the first one or two characters is 1 (C1, C01).
bool Label_Number_Is_One(std::string_view label);
// "(a,iK)" with K the digits of n; a number below 1 takes its digits plus the
// sign (0: one digit), so that the text and the number join without blanks.
void Integer_Format(int n, std::string &format, int *width = nullptr);

} // namespace lkrn_pcr_labels
