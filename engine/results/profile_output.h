// The profile output of one pattern at the end of a run: the pattern's
// output-format code chooses the file and its writer.
#pragma once

namespace lkrn_profile_output {

// Writes the pattern file of pattern (1-based) by its output-format code Prf:
// 1 the fixed-column .prf, 3 and -3 the tabbed .prf (both on unit 17, opened
// here through Open_Run_Files option 11 and closed afterwards), codes without a
// writer yet a message and listing line naming the file not written, any other
// non-zero code an empty .prf; 0, a pattern with its integrated-intensity flag
// or a run with Cry non-zero write nothing. nref_total is the pattern's
// reflection count over the phases not skipped, nvk_total the propagation
// vectors of all phases, zero the pattern's Glb(1), ymin the smallest
// background, ymax the largest observed or calculated value (YC already holds
// the background), npts the pattern's points. An open failure stops the run.
void Profile_Output(int pattern, int nref_total, int nvk_total, float zero, float ymin, float ymax,
                    int npts);

} // namespace lkrn_profile_output
