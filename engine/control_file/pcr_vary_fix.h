// The VARY and FIX lines of a pattern: kept as read, keywords applied later.
#pragma once

namespace lkrn_pcr_vary_fix {

// Reads the optional VARY line, then the optional FIX line of pattern p
// (comment lines before each are skipped); a line without the keyword is
// given back to the next section. An end of file means the line is absent.
void Read_Vary_Fix(int p);
// "!" and the VARY line, then the FIX line, for those that were read.
void Write_Vary_Fix(int unit, int p);

} // namespace lkrn_pcr_vary_fix
