// The keyword files of the Superflip charge-flipping program (<code>.spf) and
// of the EDMA density analysis (edma.input) for phase 1.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_charge_flip_inputs {

// Replaces every search (its trimmed length) by replacement in text, whose
// length stays as it was; an occurrence after the last non-blank character of
// text is left alone.
void Replace_All(std::string &text, std::string_view search, std::string_view replacement);

// The composition record of phase 1 in pattern n ("composition   Fe8  O12").
std::string Composition_Record(int n);

// Write the files for pattern n (options 25 and 26 of the run files).
void Write_Charge_Flip_Input(int n);
void Write_Edma_Input(int n);

} // namespace lkrn_charge_flip_inputs
