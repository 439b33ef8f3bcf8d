// Entry of the control-file writer: writes the refined state of the run back
// as a control file in the layout it was read in (Pcr 1: replaces code.pcr,
// Pcr 2: writes code.new). The new text goes to a temporary file beside the
// target, which replaces the target only after a complete write and close;
// a failure leaves the old file as it was and sets code 100 with the file name.
#pragma once

namespace lkrn_write_pcr {

void Write_Pcr();

} // namespace lkrn_write_pcr
