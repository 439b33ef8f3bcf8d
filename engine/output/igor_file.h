// The IGOR text file of a pattern: the pattern and the reflection ticks as data
// waves, one wave pair per excluded region, and the command lines that build
// and style the graph.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_igor_file {

// Writes pattern ipat on unit 17, which the caller opened, and closes it.
// chi2 is the pattern's Chi2 over its non-excluded points, shown in the text
// box when the pattern has observations.
void Write_Igor_File(int ipat, int nref_total, int nph, int npts, float chi2);

namespace detail {
// A user text for a quoted command string: without '"' and '\', which would
// end the string or start an escape.
std::string command_text(std::string_view s);
} // namespace detail

} // namespace lkrn_igor_file
