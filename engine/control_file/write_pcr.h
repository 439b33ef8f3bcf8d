// Entry of the control-file writer: writes the refined state of the run back
// as a control file in the layout it was read in (Pcr 1: replaces code.pcr,
// Pcr 2: writes code.new). The new text goes to a temporary file beside the
// target, which replaces the target only after a complete write and close;
// a failure leaves the old file as it was and sets code 100 with the file name.
#pragma once

#include <string>

namespace lkrn_write_pcr {

void Write_Pcr();
// The same into the file target (a path with its extension), whatever Pcr says; the file
// names inside are still the run's. A scratch target is a file of the caller's own that is
// read and removed again (the editor's save, which copies the text into the user's file): it
// is written in place and not forced to the disk, and removed when a record is refused.
void Write_Pcr(const std::string &target, bool scratch = false);

} // namespace lkrn_write_pcr
